#include "hbd/constants.hpp"
#include "libhbd.h"
#include "platform/preferences/preferences.hpp"
#include "support/c_callback_recorder.hpp"
#include "support/files.hpp"
#include "support/log_capture.hpp"
#include "support/temporary_directory.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <deque>
#include <filesystem>
#include <ostream>
#include <string>

namespace {

using hbd_test::c_callback_recorder;

// The grabber client's callbacks take no context.
std::atomic<c_callback_recorder*> grabber_recorder{nullptr};

void grabber_connect_failed() { c_callback_recorder::context_callback(grabber_recorder.load()); }

// Null for a member whose callbacks nobody watches.
template <typename Callback>
Callback when_watched(const c_callback_recorder* recorder, Callback callback) {
  return recorder != nullptr ? callback : nullptr;
}

template <void (*Enable)(libhbd_file_monitor_callback, void*)>
void enable_file_monitor(c_callback_recorder* recorder) {
  Enable(when_watched(recorder, &c_callback_recorder::path_callback), recorder);
}

// A member whose first callback may come before its enable returns: the files' first reports, the
// first device list, the first lines of the logs, the first reading of the preferences, the first
// failed connection to a missing grabber.
struct member {
  const char* name;
  const char* destroyed_text;
  void (*enable)(c_callback_recorder* recorder);
  void (*disable)();
};

void PrintTo(const member& m, std::ostream* stream) { *stream << m.name; }

const member members[] = {
    {"observer state file", "~libhbd_file_monitor", enable_file_monitor<libhbd_enable_observer_state_json_file_monitor>,
     libhbd_disable_observer_state_json_file_monitor},
    {"grabber state file", "~libhbd_file_monitor", enable_file_monitor<libhbd_enable_grabber_state_json_file_monitor>,
     libhbd_disable_grabber_state_json_file_monitor},
    {"device details file", "~libhbd_file_monitor", enable_file_monitor<libhbd_enable_device_details_json_file_monitor>,
     libhbd_disable_device_details_json_file_monitor},
    {"manipulator environment file", "~libhbd_file_monitor",
     enable_file_monitor<libhbd_enable_manipulator_environment_json_file_monitor>,
     libhbd_disable_manipulator_environment_json_file_monitor},
    {"notification message file", "~libhbd_file_monitor",
     enable_file_monitor<libhbd_enable_notification_message_json_file_monitor>,
     libhbd_disable_notification_message_json_file_monitor},
    {"connected devices", "~libhbd_connected_devices_monitor",
     [](c_callback_recorder* r) {
       libhbd_enable_connected_devices_monitor(when_watched(
                                                   r,
                                                   +[](void* list, void* context) {
                                                     libhbd_connected_devices_terminate(&list);
                                                     c_callback_recorder::context_callback(context);
                                                   }),
                                               r);
     },
     libhbd_disable_connected_devices_monitor},
    {"log", "~libhbd_log_monitor",
     [](c_callback_recorder* r) {
       libhbd_enable_log_monitor(when_watched(
                                     r, +[](void*, void* context) { c_callback_recorder::context_callback(context); }),
                                 r);
     },
     libhbd_disable_log_monitor},
    {"system preferences", "~libhbd_system_preferences_monitor",
     [](c_callback_recorder* r) {
       libhbd_enable_system_preferences_monitor(
           when_watched(
               r, +[](const libhbd_system_preferences_properties*,
                      void* context) { c_callback_recorder::context_callback(context); }),
           r);
     },
     libhbd_disable_system_preferences_monitor},
    {"grabber client", "~libhbd_grabber_client",
     [](c_callback_recorder* r) {
       if (r != nullptr) {
         grabber_recorder = r;
       }
       libhbd_enable_grabber_client(nullptr, when_watched(r, &grabber_connect_failed), nullptr);
     },
     libhbd_disable_grabber_client},
};

// Every member has something to report at once: its files exist (or are reported missing), a log
// has a line, the preferences are read from a folder of the test's own, and no grabber listens.
class libhbd_member_start_test : public testing::TestWithParam<member> {
protected:
  void SetUp() override {
    std::filesystem::create_directories(hbd::constants::get_observer_state_json_file_path().parent_path());
    std::filesystem::create_directories(hbd::constants::get_devices_json_file_path().parent_path());
    std::filesystem::create_directories(hbd::constants::get_system_log_directory());
    hbd_test::replace_file(hbd::constants::get_system_log_directory() / "grabber.log",
                           "[2024-01-01 00:00:00.000] grabber\n");
    platform::preferences::set_folder(preferences_.path());
    libhbd_initialize();
  }

  void TearDown() override {
    libhbd_terminate();
    grabber_recorder = nullptr;
    platform::preferences::set_folder({});
    std::filesystem::remove_all(hbd::constants::get_observer_state_json_file_path().parent_path());
    std::filesystem::remove_all(hbd::constants::get_devices_json_file_path().parent_path());
    std::filesystem::remove_all(hbd::constants::get_system_log_directory());
  }

  std::size_t destroyed_count() const {
    const auto texts = log_.texts();
    return static_cast<std::size_t>(std::count(texts.begin(), texts.end(), GetParam().destroyed_text));
  }

  // Recorders outlive the test body: members calling them stop only in TearDown.
  c_callback_recorder& make_recorder() { return recorders_.emplace_back(); }

  hbd_test::temporary_directory preferences_;
  hbd_test::log_capture log_;

private:
  std::deque<c_callback_recorder> recorders_;
};

// The first callback comes on the library's thread, before or after the enable returns; the
// disable inside it ends the member that called, and not the one it replaced. Repeated, since
// either side of the return comes by chance.
TEST_P(libhbd_member_start_test, a_disable_inside_the_first_callback_ends_the_member_that_called) {
  const auto& m = GetParam();
  constexpr int rounds = 40;
  for (const bool replacing : {false, true}) {
    for (int round = 0; round < rounds; ++round) {
      SCOPED_TRACE(testing::Message() << (replacing ? "replacing, " : "") << "round " << round);
      if (replacing) {
        m.enable(nullptr);
      }
      const auto destroyed_before = destroyed_count();
      auto& recorder = make_recorder();
      recorder.set_action(m.disable);
      m.enable(&recorder);
      ASSERT_TRUE(recorder.wait_for(1));
      // The member replaced went in the enable, the one that called in its callback.
      ASSERT_EQ(destroyed_count(), destroyed_before + (replacing ? 2 : 1));
      m.disable();
      ASSERT_EQ(destroyed_count(), destroyed_before + (replacing ? 2 : 1));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(members, libhbd_member_start_test, testing::ValuesIn(members),
                         [](const testing::TestParamInfo<member>& member_info) {
                           std::string name = member_info.param.name;
                           std::replace(name.begin(), name.end(), ' ', '_');
                           return name;
                         });

} // namespace
