#include "support/before_lock.hpp"

#include <sys/file.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <filesystem>
#include <mutex>
#include <utility>

namespace hbd_test {
namespace {

std::mutex mutex;
std::string armed_prefix;
std::function<void(const std::string&)> armed_action;
thread_local bool in_action = false;

// The path the descriptor was opened with, as the kernel keeps it; empty when it cannot be told.
std::string path_of(int fd) {
  std::array<char, 4096> buffer{};
  const auto link = "/proc/self/fd/" + std::to_string(fd);
  const ssize_t length = ::readlink(link.c_str(), buffer.data(), buffer.size());
  return length > 0 && static_cast<std::size_t>(length) < buffer.size()
             ? std::string(buffer.data(), static_cast<std::size_t>(length))
             : std::string();
}

// The action for a lock of `fd` with `operation`, when one is armed for its path.
std::function<void(const std::string&)> action_for(int fd, int operation, std::string& path) {
  if (in_action || (operation & LOCK_EX) == 0) {
    return {};
  }
  const std::lock_guard lock(mutex);
  if (!armed_action) {
    return {};
  }
  path = path_of(fd);
  return path.starts_with(armed_prefix) ? armed_action : nullptr;
}

} // namespace

before_lock::before_lock(const std::string& prefix, std::function<void(const std::string& path)> action) {
  const std::lock_guard lock(mutex);
  // The kernel tells a descriptor's path with its links resolved.
  armed_prefix = std::filesystem::weakly_canonical(prefix).string();
  armed_action = std::move(action);
}

before_lock::~before_lock() {
  const std::lock_guard lock(mutex);
  armed_action = nullptr;
}

} // namespace hbd_test

// Defined in the test program, this flock() is the one its statically linked code calls.
extern "C" int flock(int fd, int operation) {
  const int error = errno;
  std::string path;
  if (const auto action = hbd_test::action_for(fd, operation, path)) {
    hbd_test::in_action = true;
    action(path);
    hbd_test::in_action = false;
  }
  errno = error;
  return static_cast<int>(::syscall(SYS_flock, fd, operation));
}
