/*
 * Checks the grabber client entry points of the library against a datagram peer bound at the
 * grabber socket path, whose received datagrams are sorted by type (0 for heartbeats, 1 for
 * requests). The fixture points the global event log at its own, creates the socket directory and
 * initializes the library before each test, then terminates it afterwards; the context-free
 * callbacks report through that global. The tests cover the bytes of each request, reconnection as
 * the socket appears, moves and vanishes, the bound on sync_set_variable, disabling from callbacks
 * and from other threads, and leftover descriptors and threads. They also cover which descriptors
 * a launched program inherits and the order in which terminate destroys members, with the captured
 * log texts compared as exact sequences.
 */
#include "libhbd.h"
#include "support/datagram_peer.hpp"
#include "support/event_log.hpp"
#include "support/files.hpp"
#include "support/hex.hpp"
#include "support/log_capture.hpp"
#include "support/process_counts.hpp"
#include "support/temporary_directory.hpp"

#include "hbd/constants.hpp"
#include "platform/command/command.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <future>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using hbd_test::datagram_peer;

// The grabber-client callbacks carry no context.
hbd_test::event_log* events = nullptr;

// Each callback records its name in whichever event log the fixture installed, so one may only run
// between SetUp and TearDown.
void connected_callback() { events->push("connected"); }
void connect_failed_callback() { events->push("connect_failed"); }
void closed_callback() { events->push("closed"); }

std::string grabber_socket(const char* name) {
  // The directory comes from the constants, and SetUp creates it before any peer binds a socket
  // there.
  return (hbd::constants::get_grabber_socket_directory_path() / name).string();
}

// Builds the expected hex of a request: the byte 01, then the MessagePack encoding of json;
// nlohmann::json objects keep their keys sorted, so for example {"a": 1} gives 81 a1 61 01 and
// thus "0181a16101".
std::string message(const nlohmann::json& json) { return "01" + hbd_test::to_hex(nlohmann::json::to_msgpack(json)); }

// The descriptors this process holds: their numbers with what each leads to.
std::set<std::pair<std::string, std::string>> open_descriptors() {
  std::set<std::pair<std::string, std::string>> result;
  // The error_code overload of read_symlink skips an entry that vanished or cannot be read instead
  // of throwing.
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code error;
    const auto target = std::filesystem::read_symlink(entry.path(), error);
    if (!error) {
      result.emplace(entry.path().filename().string(), target.string());
    }
  }
  return result;
}

// Runs `function` on a thread of its own and tells whether it finished within the watchdog time.
bool finishes_in_time(const std::function<void()>& function, std::chrono::seconds watchdog = 20s) {
  // std::launch::async puts the function on a new thread, so a hang shows as a timed-out wait
  // rather than a blocked test thread.
  auto done = std::async(std::launch::async, function);
  return done.wait_for(watchdog) == std::future_status::ready;
}

class libhbd_grabber_client_test : public testing::Test {
protected:
  // The global is set before libhbd_initialize so that no callback can run without a log to push
  // to.
  void SetUp() override {
    events = &events_;
    std::filesystem::create_directories(hbd::constants::get_grabber_socket_directory_path());
    libhbd_initialize();
  }

  // Terminating first stops all callbacks before the global is cleared.
  void TearDown() override {
    libhbd_terminate();
    events = nullptr;
  }

  // Unlike the tests that pass null callbacks, this passes all three, so every connect, failure
  // and close shows in events_.
  void enable() { libhbd_enable_grabber_client(connected_callback, connect_failed_callback, closed_callback); }

  // Only type-1 datagrams are kept, in arrival order; heartbeats of type 0 are left out.
  std::vector<std::string> user_data(const datagram_peer& peer) const {
    std::vector<std::string> result;
    for (const auto& d : peer.datagrams_of_type(1)) {
      result.push_back(hbd_test::to_hex(d.bytes));
    }
    return result;
  }

  // Capture starts at construction, before SetUp, so libhbd_initialize is the first captured text.
  hbd_test::log_capture log_;
  hbd_test::event_log events_;
};

TEST_F(libhbd_grabber_client_test, sends_each_request_as_one_messagepack_datagram) {
  datagram_peer peer(grabber_socket("grabber.sock"));
  enable();
  ASSERT_TRUE(events_.wait_for("connected"));

  libhbd_grabber_client_async_set_app_icon(3);
  libhbd_grabber_client_async_set_keyboard_type(45, 41);
  // Both calls with a null name send nothing: six calls yield the four expected datagrams.
  libhbd_grabber_client_async_set_variable(nullptr, 1);
  libhbd_grabber_client_async_set_variable("mode", -5);
  libhbd_grabber_client_sync_set_variable(nullptr, 2);
  libhbd_grabber_client_sync_set_variable("vim", 7);
  // Waits for four type-1 datagrams; fewer would fail here rather than at the comparison.
  ASSERT_TRUE(peer.wait_for_type(1, 4));

  // The sync and async set_variable calls encode the same set_variables operation and keep the
  // order of the calls.
  const std::vector<std::string> expected = {
      // {"number": 3, "operation_type": "set_app_icon"}, keys in byte order
      "0182a66e756d62657203ae6f7065726174696f6e5f74797065ac7365745f6170705f69636f6e",
      message({{"country_code", 45}, {"keyboard_type", 41}, {"operation_type", "set_keyboard_type"}}),
      message({{"operation_type", "set_variables"}, {"variables", {{"mode", -5}}}}),
      message({{"operation_type", "set_variables"}, {"variables", {{"vim", 7}}}}),
  };
  EXPECT_EQ(user_data(peer), expected);

  libhbd_disable_grabber_client();
  // Construction, start and the single connect come first; disabling then logs the destructor
  // before the stop.
  const std::vector<std::string> expected_log = {
      "libhbd_initialize",          "libhbd_grabber_client",
      "grabber_client is started.", "grabber_client is connected.",
      "~libhbd_grabber_client",     "grabber_client is stopped.",
  };
  EXPECT_EQ(log_.texts(), expected_log);
}

TEST_F(libhbd_grabber_client_test, follows_the_grabber_appearing_moving_and_vanishing) {
  // Null callbacks are skipped; the others still come.
  libhbd_enable_grabber_client(nullptr, connect_failed_callback, closed_callback);
  // No socket is bound yet, so the first attempt fails with ENOENT and the failure callback fires.
  ASSERT_TRUE(events_.wait_for("connect_failed"));
  EXPECT_TRUE(log_.wait_for_text("grabber_client connect_failed: No such file or directory", 5s));

  // The client retries on its own: binding the socket later is enough to connect, with no new
  // enable.
  auto peer = std::make_unique<datagram_peer>(grabber_socket("1.sock"));
  ASSERT_TRUE(log_.wait_for_text("grabber_client is connected.", 10s));

  // A request made before the move reaches the grabber under its new name.
  ASSERT_TRUE(peer->command("move " + grabber_socket("2.sock")));
  // The move drops the connection, which reports closed before the request is made.
  ASSERT_TRUE(events_.wait_for("closed"));
  libhbd_grabber_client_async_set_app_icon(1);
  ASSERT_TRUE(peer->wait_for_type(1, 1));

  // Destroying the peer closes its socket: a second close follows, then at least one more failed
  // attempt.
  peer = nullptr;
  ASSERT_TRUE(events_.wait_for_count("closed", 2));
  // The current count is read before the wait begins, so this waits for a failure beyond those
  // already seen.
  ASSERT_TRUE(events_.wait_for_count("connect_failed", events_.count("connect_failed") + 1));
}

TEST_F(libhbd_grabber_client_test, sync_set_variable_never_waits_for_ever) {
  // The grabber is unreachable: the wait ends after its bound.
  enable();
  ASSERT_TRUE(events_.wait_for("connect_failed"));
  // Bounded by the default twenty-second watchdog of finishes_in_time.
  EXPECT_TRUE(finishes_in_time([] { libhbd_grabber_client_sync_set_variable("a", 1); }));
  EXPECT_TRUE(log_.wait_for_text("libhbd_grabber_client_sync_set_variable: a was not sent in time", 1s));

  // Disabling the member releases a waiter at once, long before the bound.
  log_.clear();
  auto waiting = std::async(std::launch::async, [] { libhbd_grabber_client_sync_set_variable("b", 2); });
  // The pause lets the call start waiting before the disable arrives.
  std::this_thread::sleep_for(100ms);
  libhbd_disable_grabber_client();
  EXPECT_EQ(waiting.wait_for(2500ms), std::future_status::ready);
  waiting.wait();
  // No timeout message means the waiter was released by the disable, not by its own bound.
  for (const auto& text : log_.texts()) {
    EXPECT_EQ(text.find("not sent in time"), std::string::npos) << text;
  }

  // So does terminate.
  enable();
  waiting = std::async(std::launch::async, [] { libhbd_grabber_client_sync_set_variable("c", 3); });
  std::this_thread::sleep_for(100ms);
  // Terminate must itself return in time while a waiter is blocked, then release that waiter.
  EXPECT_TRUE(finishes_in_time([] { libhbd_terminate(); }));
  EXPECT_EQ(waiting.wait_for(2500ms), std::future_status::ready);
  waiting.wait();
  // Reinitializes so that TearDown's terminate finds a session again.
  libhbd_initialize();
}

// Run as a callback on the dispatcher thread, the sync call must return at once; the pushed event
// shows that it did.
void sync_set_variable_from_callback() {
  libhbd_grabber_client_sync_set_variable("inside", 1);
  events->push("returned");
}

// Disabling from inside a callback must not deadlock; the event is pushed only once the disable
// has returned.
void disable_from_callback() {
  libhbd_disable_grabber_client();
  events->push("disabled");
}

TEST_F(libhbd_grabber_client_test, a_callback_may_disable_the_grabber_client) {
  // No socket is bound, so the first attempt fails and its callback disables the client from the
  // dispatcher thread.
  libhbd_enable_grabber_client(nullptr, disable_from_callback, nullptr);
  ASSERT_TRUE(events_.wait_for("disabled"));
  ASSERT_TRUE(log_.wait_for_text("grabber_client is stopped.", 5s));
  // Gone for good: no further attempt reports a failure.
  libhbd_grabber_client_sync_set_variable("after", 1);
  // One disabled event means the failure callback never ran again after the disable.
  EXPECT_EQ(events_.count("disabled"), 1u);
}

TEST_F(libhbd_grabber_client_test, requests_on_another_thread_never_keep_the_client_past_its_disable) {
  std::atomic<bool> stop{false};
  // Floods async requests across every enable and disable cycle below.
  std::thread requests([&] {
    while (!stop) {
      libhbd_grabber_client_async_set_app_icon(1);
    }
  });
  // Ended within its disable, so no callback follows the disable's return; a request that held the
  // client meanwhile would end it later, on its own thread.
  std::size_t ended_late = 0;
  for (std::size_t cycle = 1; cycle <= 200; ++cycle) {
    enable();
    libhbd_disable_grabber_client();
    const auto texts = log_.texts();
    // After cycle n the destructor text must appear exactly n times; a lower count means a request
    // still held the client when the disable returned.
    if (static_cast<std::size_t>(std::count(texts.begin(), texts.end(), "~libhbd_grabber_client")) != cycle) {
      ++ended_late;
    }
  }
  stop = true;
  requests.join();
  EXPECT_EQ(ended_late, 0u);
}

TEST_F(libhbd_grabber_client_test, sync_set_variable_is_refused_on_the_dispatcher_thread) {
  libhbd_enable_grabber_client(nullptr, sync_set_variable_from_callback, nullptr);
  ASSERT_TRUE(events_.wait_for("returned"));
  EXPECT_TRUE(log_.wait_for_text("libhbd_grabber_client_sync_set_variable is refused on the dispatcher thread", 1s));
}

TEST_F(libhbd_grabber_client_test, disable_and_terminate_finish_while_heartbeats_flow_and_leave_nothing_behind) {
  datagram_peer peer(grabber_socket("grabber.sock"));
  // Baselines are taken after the peer exists, so only what the client opens counts.
  const auto descriptors = hbd_test::descriptor_count();
  const auto threads = hbd_test::thread_count();

  for (std::size_t cycle = 1; cycle <= 5; ++cycle) {
    enable();
    // Counts are cumulative, so cycle n waits for the n-th connect and the n-th heartbeat.
    ASSERT_TRUE(events_.wait_for_count("connected", cycle));
    // The first heartbeat goes out right after connecting.
    ASSERT_TRUE(peer.wait_for_type(0, cycle));
    libhbd_grabber_client_async_set_variable("cycle", static_cast<int32_t>(cycle));
    ASSERT_TRUE(finishes_in_time([] { libhbd_disable_grabber_client(); })) << cycle;
  }
  EXPECT_EQ(hbd_test::descriptor_count(), descriptors);
  // thread_count_down_to gives exiting threads time to finish before comparing.
  EXPECT_EQ(hbd_test::thread_count_down_to(threads), threads);

  enable();
  ASSERT_TRUE(events_.wait_for_count("connected", 6));
  ASSERT_TRUE(finishes_in_time([] { libhbd_terminate(); }));
  libhbd_initialize();
  // Terminating while connected gives no closed callback.
  EXPECT_EQ(events_.count("closed"), 0u);
}

// Without libhbd_initialize every entry point returns silently, logging nothing.
TEST(libhbd_grabber_client_uninitialized, entry_points_do_nothing_without_a_component_manager) {
  hbd_test::log_capture log;
  libhbd_enable_grabber_client(nullptr, nullptr, nullptr);
  libhbd_grabber_client_async_set_app_icon(1);
  libhbd_grabber_client_async_set_keyboard_type(1, 2);
  libhbd_grabber_client_async_set_variable("a", 1);
  libhbd_grabber_client_sync_set_variable("a", 1);
  libhbd_disable_grabber_client();
  EXPECT_TRUE(log.texts().empty());
}

} // namespace

namespace {

// Every descriptor of the library is closed in a program it starts (settings, launchctl): the
// grabber client's socket, the file monitors' descriptors.
TEST_F(libhbd_grabber_client_test, a_program_the_library_starts_holds_none_of_its_descriptors) {
  datagram_peer peer(grabber_socket("grabber.sock"));
  // Descriptors open before the library starts its file monitor and client.
  const auto before = open_descriptors();
  libhbd_enable_observer_state_json_file_monitor(nullptr, nullptr);
  enable();
  ASSERT_TRUE(events_.wait_for("connected"));
  std::set<std::pair<std::string, std::string>> library;
  // Any pair new since the baseline is taken to belong to the library.
  for (const auto& descriptor : open_descriptors()) {
    if (!before.contains(descriptor)) {
      library.insert(descriptor);
    }
  }
  ASSERT_FALSE(library.empty());

  // The started program lists the descriptors it holds.
  const hbd_test::temporary_directory directory;
  const auto listing = directory.path() / "descriptors";
  // set_runner swaps the command runner and returns the old one, restored right after the launch.
  const auto previous = platform::command::set_runner(
      [&](const std::string&) { return platform::command::run_in_shell("ls -l /proc/self/fd > " + listing.string()); });
  const int status = libhbd_launch_settings();
  platform::command::set_runner(previous);
  ASSERT_EQ(status, 0);

  std::set<std::pair<std::string, std::string>> held;
  std::istringstream lines(hbd_test::read_file(listing));
  for (std::string line; std::getline(lines, line);) {
    // Each ls -l line ends in the number, " -> " and the target: for "... 5 -> socket:[123]" the
    // search back from the arrow gives "5" and the target "socket:[123]".
    if (const auto arrow = line.find(" -> "); arrow != std::string::npos) {
      const auto number = line.rfind(' ', arrow - 1);
      held.emplace(line.substr(number + 1, arrow - number - 1), line.substr(arrow + 4));
    }
  }
  ASSERT_FALSE(held.empty());
  // Pairs are compared, so a number reused for another target does not count as held.
  for (const auto& descriptor : held) {
    EXPECT_FALSE(library.contains(descriptor)) << descriptor.first << " -> " << descriptor.second;
  }
}

TEST_F(libhbd_grabber_client_test, terminate_destroys_the_session_members_from_the_last_slot_down) {
  // A grabber to connect to: without one, a failed attempt (and each retry) could log in between.
  datagram_peer peer(grabber_socket("grabber.sock"));
  // Enables four members; connecting first leaves no retry log to interleave with the expected
  // texts.
  libhbd_enable_log_monitor(nullptr, nullptr);
  libhbd_enable_observer_state_json_file_monitor(nullptr, nullptr);
  libhbd_enable_grabber_client(nullptr, nullptr, nullptr);
  libhbd_enable_frontmost_application_monitor(nullptr, nullptr);
  ASSERT_TRUE(log_.wait_for_text("grabber_client is connected.", 10s));
  log_.clear();
  libhbd_terminate();
  // The destroy order follows the session slots, not the enable order: the log monitor was enabled
  // first yet goes second.
  EXPECT_EQ(log_.texts(), (std::vector<std::string>{"libhbd_terminate", "~libhbd_grabber_client",
                                                    "grabber_client is stopped.", "~libhbd_log_monitor",
                                                    "~libhbd_frontmost_application_monitor", "~libhbd_file_monitor"}));
  libhbd_initialize();
}

} // namespace
