#include "hbd/logger.hpp"

#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

#include <mutex>

namespace hbd {

namespace {

// Never freed: threads that outlive process exit (a dispatcher with queued jobs) still log.
struct loggers {
  std::mutex mutex;
  std::shared_ptr<spdlog::logger> stdout_logger;
};

loggers& get_loggers() {
  static auto* const instance = new loggers();
  return *instance;
}

} // namespace

std::shared_ptr<spdlog::logger> logger::get_logger() {
  auto& loggers = get_loggers();
  std::lock_guard lock(loggers.mutex);

  auto& stdout_logger = loggers.stdout_logger;
  if (!stdout_logger) {
    try {
      // The factory registers it, so it takes the registry's default pattern and level.
      stdout_logger = spdlog::stdout_logger_mt("hobbard");
    } catch (const spdlog::spdlog_ex&) {
      // Someone registered the name first: use theirs, or an unregistered one of our own.
      stdout_logger = spdlog::get("hobbard");
      if (!stdout_logger) {
        stdout_logger = std::make_shared<spdlog::logger>("hobbard", std::make_shared<spdlog::sinks::stdout_sink_mt>());
      }
    }
  }
  return stdout_logger;
}

} // namespace hbd
