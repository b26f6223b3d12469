// The log monitor's merge of the backend's logs, each file and its rotated file of the given size
// in KiB with timestamped lines, down to its newest 250 lines: the first list, eight merges each
// after a one-line append to one of the logs, as the monitor's polls make them, and the two
// together. Against reading the same files line by line and keeping the last 250 lines read, which
// every merge of whole files has to do at least.
//
// What the monitor keeps between polls, for each file it watches (a log and its rotated file
// apiece): the newest 250 dated lines (their text and about 40 bytes each), the largest date of the
// earlier lines inside the read bound (one entry, and one more for each time the log's clock went
// back), the 64 bytes before where it reads on, and the file's size and times; of a last line still
// open, what a dated one holds anyway, or the few bytes of one too short for a date yet, and the 64
// bytes before where its reading ended. A read's 64 KiB
// buffer lives while the read runs.

#include "support/ratio.hpp"
#include "support/scratch_folder.hpp"
#include "zunto/spdlog/log_files.hpp"
#include "zunto/spdlog/read_log_files.hpp"

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <deque>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr std::size_t max_line_count = 250;

// A line of the log at the given millisecond; the logs' lines interleave in time.
std::string log_line(int millisecond, int i) {
  return fmt::format("[2024-01-01 {0:02}:{1:02}:{2:02}.{3:03}] [info] [grabber] device {4} is grabbed\n",
                     millisecond / 3'600'000 % 24, millisecond / 60'000 % 60, millisecond / 1000 % 60,
                     millisecond % 1000, i);
}

class log_folder final {
public:
  log_folder(int log_count, std::size_t kibibytes) : folder_("hbd_bench_log_monitor") {
    for (int log = 0; log < log_count; ++log) {
      const auto path = fmt::format("{0}/log{1}.log", folder_.path(), log);
      paths_.push_back(path);
      // The rotated file holds the older half of the lines.
      write(zunto::spdlog::rotated_log_file_path(path), log_count, log, 0, kibibytes);
      write(path, log_count, log, 1, kibibytes);
    }
  }

  const std::vector<std::string>& paths() const { return paths_; }

  std::vector<std::string> all_files() const {
    std::vector<std::string> files;
    for (const auto& path : paths_) {
      files.push_back(path);
      files.push_back(zunto::spdlog::rotated_log_file_path(path));
    }
    return files;
  }

private:
  static void write(const std::string& path, int log_count, int log, int half, std::size_t kibibytes) {
    std::ofstream stream(path, std::ios::binary);
    std::size_t written = 0;
    for (int i = 0; written < kibibytes * 1024; ++i) {
      const auto line = log_line((half * 10'000'000) + (i * log_count) + log, i);
      stream << line;
      written += line.size();
    }
  }

  hbd_bench::scratch_folder folder_;
  std::vector<std::string> paths_;
};

void log_files_merged(benchmark::State& state) {
  const log_folder folder(static_cast<int>(state.range(0)), static_cast<std::size_t>(state.range(1)));
  for (auto _ : state) {
    benchmark::DoNotOptimize(zunto::spdlog::read_log_files(folder.paths(), max_line_count));
  }
}

// One line appended to each log in turn, as a logger writes.
void append_line(const log_folder& folder, int& appended) {
  const auto& path = folder.paths()[static_cast<std::size_t>(appended) % folder.paths().size()];
  std::ofstream(path, std::ios::app | std::ios::binary) << log_line(20'000'000 + appended, appended);
  ++appended;
}

void log_files_appended_eight_times(benchmark::State& state) {
  const log_folder folder(static_cast<int>(state.range(0)), static_cast<std::size_t>(state.range(1)));
  zunto::spdlog::log_files files(max_line_count);
  files.merge(folder.paths());
  int appended = 0;
  for (auto _ : state) {
    for (int i = 0; i < 8; ++i) {
      append_line(folder, appended);
      benchmark::DoNotOptimize(files.merge(folder.paths()));
    }
  }
}

// Eight merges, each after a 100-byte append to a log whose last line is 8 MiB long: still being
// written (no line feed yet), so that each append adds to it, or finished, so that each append is a
// line of its own. The merge hands the long line over either way; reading it again costs the first
// form more.
void merges_after_a_long_line(benchmark::State& state, bool open) {
  const log_folder folder(static_cast<int>(state.range(0)), static_cast<std::size_t>(state.range(1)));
  const auto& path = folder.paths().front();
  std::ofstream(path, std::ios::app | std::ios::binary)
      << "[2024-01-01 06:00:00.000] [info] " << std::string(std::size_t{8} * 1024 * 1024, 'x') << (open ? "" : "\n");
  zunto::spdlog::log_files files(max_line_count);
  files.merge(folder.paths());
  int appended = 0;
  for (auto _ : state) {
    for (int i = 0; i < 8; ++i) {
      std::ofstream(path, std::ios::app | std::ios::binary)
          << (open ? std::string(100, 'y') : log_line(20'000'000 + appended, appended));
      ++appended;
      benchmark::DoNotOptimize(files.merge(folder.paths()));
    }
  }
}

void log_files_open_long_line_appended_eight_times(benchmark::State& state) { merges_after_a_long_line(state, true); }

void log_files_long_line_then_lines_appended_eight_times(benchmark::State& state) {
  merges_after_a_long_line(state, false);
}

void log_files_first_list_and_eight_appends(benchmark::State& state) {
  const log_folder folder(static_cast<int>(state.range(0)), static_cast<std::size_t>(state.range(1)));
  int appended = 0;
  for (auto _ : state) {
    zunto::spdlog::log_files files(max_line_count);
    benchmark::DoNotOptimize(files.merge(folder.paths()));
    for (int i = 0; i < 8; ++i) {
      append_line(folder, appended);
      benchmark::DoNotOptimize(files.merge(folder.paths()));
    }
  }
}

void log_files_read_line_by_line(benchmark::State& state) {
  const log_folder folder(static_cast<int>(state.range(0)), static_cast<std::size_t>(state.range(1)));
  const auto files = folder.all_files();
  for (auto _ : state) {
    std::deque<std::string> lines;
    for (const auto& file : files) {
      std::ifstream stream(file, std::ios::binary);
      for (std::string line; std::getline(stream, line);) {
        lines.push_back(std::move(line));
        if (lines.size() > max_line_count) {
          lines.pop_front();
        }
      }
    }
    benchmark::DoNotOptimize(lines);
  }
}

} // namespace

// Arguments: the number of logs, the size of each file in KiB.
BENCHMARK(log_files_merged)->Args({5, 64})->Args({5, 1024})->Args({4, 8192})->Unit(benchmark::kMillisecond);
BENCHMARK(log_files_appended_eight_times)->Args({4, 8192})->Unit(benchmark::kMillisecond);
BENCHMARK(log_files_open_long_line_appended_eight_times)->Args({1, 64})->Unit(benchmark::kMillisecond);
BENCHMARK(log_files_long_line_then_lines_appended_eight_times)->Args({1, 64})->Unit(benchmark::kMillisecond);
BENCHMARK(log_files_first_list_and_eight_appends)->Args({4, 8192})->Unit(benchmark::kMillisecond);
BENCHMARK(log_files_read_line_by_line)->Args({5, 64})->Args({5, 1024})->Args({4, 8192})->Unit(benchmark::kMillisecond);
// The first list: at most 2.5.
HBD_BENCH_RATIO("log_files_merged", "log_files_read_line_by_line");
HBD_BENCH_RATIO("log_files_appended_eight_times", "log_files_read_line_by_line");
// At most 4.
HBD_BENCH_RATIO("log_files_first_list_and_eight_appends", "log_files_read_line_by_line");
// A long line still being written costs each merge its new bytes, as a finished one does: at most 1.5.
HBD_BENCH_RATIO("log_files_open_long_line_appended_eight_times", "log_files_long_line_then_lines_appended_eight_times");
