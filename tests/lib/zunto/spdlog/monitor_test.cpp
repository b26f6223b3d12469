#include "zunto/spdlog/monitor.hpp"

#include "support/temporary_directory.hpp"
#include "support/watchdog.hpp"
#include "zunto/dispatcher/dispatcher.hpp"
#include "zunto/dispatcher/hardware_time_source.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <spdlog/logger.h>
#include <spdlog/sinks/rotating_file_sink.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

// The message of the logger's line number `number`: its text tells a whole line from a torn one.
std::string message(int number) {
  return fmt::format("line {0:06} {1}", number, std::string(40, static_cast<char>('a' + number % 26)));
}

// What is wrong with a reported line, or nothing: each must be one the logger wrote, whole or, when
// the logger was still writing it, its beginning.
std::string check_line(const std::string& line) {
  // "[2024-01-01 00:00:00.000] [rotating] [info] line 000123 ddd..."
  constexpr std::size_t timestamp_size = 25;
  const std::string head = " [rotating] [info] line ";
  const auto text = line.substr(std::min(line.size(), timestamp_size));
  // The number of the line it begins, its missing digits taken as 0.
  auto digits = text.substr(std::min(text.size(), head.size()), 6);
  digits.resize(6, '0');
  const bool number = std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
  if (!number || !(" [rotating] [info] " + message(std::stoi(digits))).starts_with(text)) {
    return "not a line the logger wrote: " + line;
  }
  return {};
}

TEST(zunto_spdlog_monitor, reads_whole_lines_beside_a_rotating_logger_writing_as_fast_as_it_can) {
  hbd_test::watchdog watchdog("a monitor beside a rotating logger", 120s);
  hbd_test::temporary_directory directory;
  const auto path = (directory.path() / "grabber.log").string();
  constexpr int line_count = 600'000;

  const auto clock = std::make_shared<zunto::dispatcher::hardware_time_source>();
  const auto dispatcher = std::make_shared<zunto::dispatcher::dispatcher>(clock);
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<std::string> problems;
  // The number of the line the test waits for, and whether a report held it.
  int awaited = line_count;
  bool awaited_reported = false;
  {
    zunto::spdlog::monitor monitor(dispatcher, {path}, 250);
    monitor.log_file_updated.connect([&](std::shared_ptr<std::deque<std::string>> lines) {
      std::lock_guard lock(mutex);
      for (const auto& line : *lines) {
        if (auto problem = check_line(line); !problem.empty() && problems.size() < 10) {
          problems.push_back(std::move(problem));
        }
        awaited_reported = awaited_reported || line.ends_with(message(awaited));
      }
      changed.notify_all();
    });
    monitor.async_start(1ms);

    // Rotated at 32 KiB into grabber.1.log, as often as the lines come.
    ::spdlog::logger logger("rotating", std::make_shared<::spdlog::sinks::rotating_file_sink_mt>(path, 32 * 1024, 1));
    logger.flush_on(::spdlog::level::info);
    for (int i = 0; i < line_count; ++i) {
      logger.info(message(i));
    }
    // Lines of one length fill each file to one size, and a poll sees no change when the log was
    // rotated and written to its last seen size in between: each further line makes it larger.
    for (int tries = 0; tries < 3; ++tries) {
      logger.info(message(awaited));
      std::unique_lock lock(mutex);
      if (changed.wait_for(lock, 2s, [&] { return awaited_reported || !problems.empty(); })) {
        break;
      }
      ++awaited;
    }
  }
  EXPECT_TRUE(awaited_reported);
  dispatcher->terminate();
  EXPECT_EQ(problems, std::vector<std::string>());
}

} // namespace
