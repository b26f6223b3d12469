/*
 * Checks the listed log files' sizes on a dispatcher timer. When any size differs from the last
 * one seen, or is seen for the first time, all files are merged again through the log_files kept
 * across checks and handed to log_file_updated.
 */
#include "zunto/spdlog/monitor.hpp"

#include <filesystem>
#include <system_error>

namespace zunto::spdlog {

monitor::monitor(std::weak_ptr<dispatcher::dispatcher> weak_dispatcher, const std::vector<std::string>& log_file_paths,
                 std::size_t max_line_count)
    : dispatcher_client(std::move(weak_dispatcher)),
      log_file_paths_(log_file_paths),
      timer_(*this),
      log_files_(max_line_count) {}

monitor::~monitor() {
  detach_from_dispatcher([this] { timer_.stop(); });
}

void monitor::async_start(std::chrono::milliseconds interval) {
  enqueue_to_dispatcher([this, interval] { timer_.start([this] { check(); }, interval); }, dispatcher::time_point(1));
}

void monitor::check() {
  bool changed = false;
  for (const auto& path : log_file_paths_) {
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    // A file that cannot be sized keeps its last size and counts as unchanged.
    if (error) {
      continue;
    }
    auto it = last_sizes_.find(path);
    if (it == last_sizes_.end() || it->second != size) {
      last_sizes_[path] = size;
      changed = true;
    }
  }
  if (changed) {
    log_file_updated(log_files_.merge(log_file_paths_));
  }
}

} // namespace zunto::spdlog
