/*
 * Gives the process id and a fresh upper-case UUID string, and counts calls that disable or enable
 * sudden termination. Each such call also reaches one installed observer, with true for disabling
 * and false for enabling. The observer is copied out under its mutex and called after the lock is
 * released, so it may install a new observer without deadlocking. The counters are relaxed
 * atomics: they give totals, with no ordering against the observer's calls.
 */
#include "platform/process_info/process_info.hpp"

#include <unistd.h>
#include <uuid/uuid.h>

#include <atomic>
#include <mutex>
#include <utility>

namespace platform::process_info {
namespace {

std::atomic<std::uint64_t> disable_calls{0};
std::atomic<std::uint64_t> enable_calls{0};

// Never freed: a library thread may call out while the process exits.
struct installed_observer {
  std::mutex mutex;
  std::function<void(bool)> observer;
};

installed_observer& get_installed_observer() {
  static auto* const instance = new installed_observer();
  return *instance;
}

void notify(bool disabled) {
  std::function<void(bool)> current;
  {
    auto& installed = get_installed_observer();
    std::lock_guard lock(installed.mutex);
    current = installed.observer;
  }
  if (current) {
    current(disabled);
  }
}

} // namespace

std::string globally_unique_string() {
  uuid_t value;
  uuid_generate(value);
  // 36 characters for the hyphenated form, plus the terminating null.
  char text[37];
  uuid_unparse_upper(value, text);
  return text;
}

int process_identifier() { return static_cast<int>(getpid()); }

void disable_sudden_termination() {
  disable_calls.fetch_add(1, std::memory_order_relaxed);
  notify(true);
}

void enable_sudden_termination() {
  enable_calls.fetch_add(1, std::memory_order_relaxed);
  notify(false);
}

void set_sudden_termination_observer(std::function<void(bool disabled)> value) {
  auto& installed = get_installed_observer();
  std::lock_guard lock(installed.mutex);
  installed.observer = std::move(value);
}

std::uint64_t sudden_termination_disable_calls() { return disable_calls.load(std::memory_order_relaxed); }

std::uint64_t sudden_termination_enable_calls() { return enable_calls.load(std::memory_order_relaxed); }

} // namespace platform::process_info
