/*
 * Tests Hobbard, which watches two JSON state files, derives three flags from them, prints each
 * update to a given stream and issues launch agent and activation commands. The fixture creates
 * the state folder, builds Hobbard on `output_` and waits for the two start-up reports. Updates
 * are counted by the "on hobbard update: " lines in that output. Teardown destroys Hobbard before
 * removing the state folder and the Applications folder under the system root.
 */
#include "services/Hobbard.hpp"

#include "support/app/platform/message_capture.hpp"
#include "support/app/platform/odd_files.hpp"
#include "support/app/platform/wait.hpp"
#include "support/app/services/backend_files.hpp"
#include "support/environment_guard.hpp"
#include "support/file_writer_process.hpp"
#include "support/launch_agents.hpp"
#include "support/watchdog.hpp"

#include "platform/command/command.hpp"

#include <QSignalSpy>
#include <QThread>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

namespace {

using grellan::Hobbard;
using grellan_test::activationArgument;
using grellan_test::installActivationApp;
using grellan_test::OddFile;
using grellan_test::stateFile;
using grellan_test::waitUntil;

// The root under which the activation app is installed and removed.
std::filesystem::path systemRoot() { return std::getenv("HBD_SYSTEM_ROOT"); }

// Counts non-overlapping occurrences, because the search resumes after each match; for example,
// "aa" occurs twice in "aaaa".
std::size_t count(const std::string& text, const std::string& part) {
  std::size_t found = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) {
    ++found;
  }
  return found;
}

class HobbardTest : public testing::Test {
protected:
  void SetUp() override { std::filesystem::create_directories(stateFile("").parent_path()); }

  void TearDown() override {
    // Hobbard is destroyed first, so its monitors stop before their folder is removed.
    hobbard_.reset();
    std::filesystem::remove_all(stateFile("").parent_path());
    std::filesystem::remove_all(systemRoot() / "Applications");
  }

  Hobbard& start() {
    // Every line Hobbard prints goes into `output_`.
    hobbard_.emplace(output_);
    // Each monitor reports its file once when it starts.
    EXPECT_TRUE(waitUntil([this] { return updates() == 2; }));
    return *hobbard_;
  }

  std::size_t updates() const { return count(output_.str(), "on hobbard update: "); }

  std::ostringstream output_;
  std::optional<Hobbard> hobbard_;
};

struct Flags {
  bool driverNotLoaded;
  bool driverVersionNotMatched;
  bool inputMonitoringNotPermitted;
};

struct StateFileCase {
  const char* name;
  // Written by another process; null removes the file.
  const char* content;
  Flags flags;
};

TEST_F(HobbardTest, each_state_file_sets_the_three_flags_from_that_file_alone) {
  // For an object whose values are Booleans or null, a missing or null driver_loaded counts as not
  // loaded, and a missing or null hid_device_open_permitted counts as not permitted. Only an
  // explicit false in driver_version_matched counts as not matched. A value of another type, a
  // non-object, broken JSON or a missing file clears all three flags.
  const StateFileCase cases[] = {
      {"all true",
       R"({"driver_loaded": true, "driver_version_matched": true, "hid_device_open_permitted": true})",
       {false, false, false}},
      {"driver not loaded", R"({"driver_loaded": false})", {true, false, true}},
      {"empty object", "{}", {true, false, true}},
      {"version null", R"({"driver_version_matched": null, "driver_loaded": true})", {false, false, true}},
      {"version false, extra keys",
       R"({"driver_loaded": true, "driver_version_matched": false,
        "hid_device_open_permitted": true, "other": [1, 2]})",
       {false, true, false}},
      {"all null",
       R"({"driver_loaded": null, "driver_version_matched": null, "hid_device_open_permitted": null})",
       {true, false, true}},
      {"a string where a Boolean belongs", R"({"driver_loaded": "true"})", {false, false, false}},
      {"back to not loaded", R"({"driver_loaded": false, "driver_version_matched": false})", {true, true, true}},
      {"a number where a Boolean belongs",
       R"({"driver_loaded": false, "hid_device_open_permitted": 1})",
       {false, false, false}},
      {"not an object", R"([{"driver_loaded": false}])", {false, false, false}},
      {"not JSON", R"({"driver_loaded": fal)", {false, false, false}},
      {"not loaded again", R"({"hid_device_open_permitted": true})", {true, false, false}},
      {"no file", nullptr, {false, false, false}},
  };

  Hobbard& hobbard = start();
  const std::string observer = stateFile("hobbard_observer_state.json").string();
  const std::string grabber = stateFile("hobbard_grabber_state.json").string();
  // The count starts at the two start-up reports, and each write below adds one.
  std::size_t expected = 2;
  for (const char* path : {observer.c_str(), grabber.c_str()}) {
    for (const auto& stateCase : cases) {
      SCOPED_TRACE(std::string(path) + ": " + stateCase.name);
      if (stateCase.content != nullptr) {
        // Another process does the writing, so the monitor sees an outside change.
        ASSERT_TRUE(hbd_test::file_writer_process::run({"replace", path, stateCase.content}));
      } else {
        ASSERT_TRUE(hbd_test::file_writer_process::run({"remove", path}));
      }
      ++expected;
      ASSERT_TRUE(waitUntil([&] { return updates() == expected; }));
      EXPECT_EQ(hobbard.driverNotLoaded(), stateCase.flags.driverNotLoaded);
      EXPECT_EQ(hobbard.driverVersionNotMatched(), stateCase.flags.driverVersionNotMatched);
      EXPECT_EQ(hobbard.inputMonitoringNotPermitted(), stateCase.flags.inputMonitoringNotPermitted);
    }
  }
}

TEST_F(HobbardTest, a_state_file_that_is_no_regular_file_clears_the_flags_at_once) {
  Hobbard& hobbard = start();
  const auto observer = stateFile("hobbard_observer_state.json");
  // The watchdog bounds the test if reading an odd file never returns.
  const hbd_test::watchdog watchdog("reading an odd state file");
  for (const OddFile kind : grellan_test::oddFiles) {
    SCOPED_TRACE(grellan_test::name(kind));
    std::ofstream(observer) << R"({"driver_loaded": false})";
    // Calling update directly sets the flag before the odd file replaces the state file.
    hobbard.update(QString::fromStdString(observer.string()));
    ASSERT_TRUE(hobbard.driverNotLoaded());
    grellan_test::plant(observer, kind);
    // Messages are captured only from here, so the count covers the odd file's update alone.
    const grellan_test::MessageCapture messages;
    hobbard.update(QString::fromStdString(observer.string()));
    EXPECT_FALSE(hobbard.driverNotLoaded());
    EXPECT_FALSE(hobbard.inputMonitoringNotPermitted());
    EXPECT_EQ(messages.count(QString::fromStdString(observer.string())), 1);
    std::filesystem::remove_all(observer);
  }
}

TEST_F(HobbardTest, an_update_prints_its_lines_and_publishes_only_flags_that_changed) {
  Hobbard& hobbard = start();
  const std::string path = stateFile("hobbard_observer_state.json").string();
  std::ofstream(path) << R"({"driver_loaded": false, "driver_version_matched": null})";

  QSignalSpy notLoaded(&hobbard, &Hobbard::driverNotLoadedChanged);
  QSignalSpy notMatched(&hobbard, &Hobbard::driverVersionNotMatchedChanged);
  QSignalSpy notPermitted(&hobbard, &Hobbard::inputMonitoringNotPermittedChanged);
  // Clearing the stream leaves only this update's lines to compare.
  output_.str("");
  hobbard.update(QString::fromStdString(path));
  // Both null and a missing key print as nil.
  EXPECT_EQ(output_.str(), "on hobbard update: [\"" + path +
                               "\": State(driver_loaded: false, driver_version_matched: nil, "
                               "hid_device_open_permitted: nil)] \n driverNotLoaded: true\n "
                               "driverVersionNotMatched: false\n inputMonitoringNotPermitted: true\n");
  EXPECT_EQ(notLoaded.count(), 1);
  // The version flag stays false, so its signal is not emitted.
  EXPECT_EQ(notMatched.count(), 0);
  EXPECT_EQ(notPermitted.count(), 1);

  // The same content again assigns nothing.
  hobbard.update(QString::fromStdString(path));
  EXPECT_EQ(notLoaded.count(), 1);
  EXPECT_EQ(notPermitted.count(), 1);

  output_.str("");
  // A missing file prints an empty map and clears both set flags, so each of their signals fires a
  // second time.
  hobbard.update(QString::fromStdString(stateFile("missing.json").string()));
  EXPECT_EQ(output_.str(), "on hobbard update: [:] \n driverNotLoaded: false\n driverVersionNotMatched: false\n "
                           "inputMonitoringNotPermitted: false\n");
  EXPECT_EQ(notLoaded.count(), 2);
  EXPECT_EQ(notPermitted.count(), 2);

  output_.str("");
  hobbard.onHobbardNotificationReceived("driver is not loaded");
  EXPECT_EQ(output_.str(), "onHobbardNotificationReceived `driver is not loaded`\n");
}

TEST_F(HobbardTest, the_activation_app_s_status_sets_driver_not_loaded_on_the_main_thread_before_the_completion) {
  struct ActivationCase {
    const char* name;
    std::optional<int> exitStatus; // none: no activation app installed
    bool activate;
    std::int32_t status;
    bool driverNotLoaded;
  };
  const ActivationCase cases[] = {
      {"status 0", 0, true, 0, false},
      {"status 3", 3, true, 3, true},
      {"deactivate, status 0", 0, false, 0, false},
      {"missing executable", std::nullopt, true, 127, true},
  };
  Hobbard& hobbard = start();
  for (const auto& activation : cases) {
    SCOPED_TRACE(activation.name);
    // Any app left from the previous case is removed first.
    std::filesystem::remove_all(systemRoot() / "Applications");
    if (activation.exitStatus) {
      installActivationApp(*activation.exitStatus);
    }
    std::optional<std::int32_t> status;
    // The flag starts opposite to the expected value, so a completion that never reads it fails.
    bool flagAtCompletion = !activation.driverNotLoaded;
    bool onMainThread = false;
    const auto completion = [&](std::int32_t result) {
      status = result;
      flagAtCompletion = hobbard.driverNotLoaded();
      onMainThread = QThread::currentThread() == hobbard.thread();
    };
    if (activation.activate) {
      hobbard.activateDriver(completion);
    } else {
      hobbard.deactivateDriver(completion);
    }
    ASSERT_TRUE(waitUntil([&] { return status.has_value(); }));
    EXPECT_EQ(*status, activation.status);
    EXPECT_EQ(flagAtCompletion, activation.driverNotLoaded);
    EXPECT_TRUE(onMainThread);
    if (activation.exitStatus) {
      // The fake app records the argument it was run with.
      EXPECT_EQ(activationArgument(), activation.activate ? "activate" : "deactivate");
    }
  }
}

TEST(HobbardPaths, the_activation_app_lies_under_an_absolute_system_root_only) {
  // The guard restores the variable after the test.
  hbd_test::environment_guard root("HBD_SYSTEM_ROOT");
  const std::string app =
      "/Applications/.Hobbard-VirtualHIDDevice-Manager.app/Contents/MacOS/Hobbard-VirtualHIDDevice-Manager";
  const struct {
    const char* root;
    std::string expected;
  } cases[] = {
      {"/srv/root", "/srv/root" + app},
      {"", app},
      // Relative: another folder in every working folder, so it counts as unset.
      {"srv/root", app},
      {".", app},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.root);
    ::setenv("HBD_SYSTEM_ROOT", c.root, 1);
    // Only an absolute root is prefixed; an empty or relative root gives the bare path.
    EXPECT_EQ(Hobbard::activationAppPath().toStdString(), c.expected);
  }
}

TEST_F(HobbardTest, agents_restart_uninstall_and_terminate_run_their_exact_commands) {
  Hobbard& hobbard = start();
  // The recorder collects each command line that Hobbard issues while the recorder lives.
  platform::command::recorder commands;
  const std::string server = hbd_test::console_user_server;

  hobbard.startServerAndMonitor();
  // Start lines for the console user server come first, then those for the session monitor.
  auto expected = hbd_test::launch_agent_start_lines(server);
  for (const auto& line : hbd_test::launch_agent_start_lines(hbd_test::session_monitor)) {
    expected.push_back(line);
  }
  EXPECT_EQ(commands.commands(), expected);

  hobbard.restart();
  // The kickstart line, with its doubled space and trailing " & ", must match exactly.
  expected.push_back("/bin/launchctl kickstart  -k " + hbd_test::gui_domain() + server + " & ");
  hobbard.uninstall();
  expected.push_back("/usr/bin/nohup osascript '/Library/Application Support/org.zunto/Hobbard-Suite/scripts/"
                     "uninstaller.applescript' >/dev/null 2>&1 &");
  hobbard.terminate();
  // Terminating adds the stop lines for the server only.
  for (const auto& line : hbd_test::launch_agent_stop_lines(server)) {
    expected.push_back(line);
  }
  EXPECT_EQ(commands.commands(), expected);
}

TEST_F(HobbardTest, an_update_queued_for_a_destroyed_object_does_nothing) {
  start();
  // The monitors are stopped by the destructor; a report already on its way finds no object.
  ASSERT_TRUE(hbd_test::file_writer_process::run(
      {"replace", stateFile("hobbard_observer_state.json").string(), R"({"driver_loaded": false})"}));
  // Destroying Hobbard right after the write can leave the report still queued.
  hobbard_.reset();
  const auto printed = output_.str();
  // Delivering all pending events must print nothing more.
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(output_.str(), printed);
}

} // namespace
