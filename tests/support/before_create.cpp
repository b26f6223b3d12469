/*
 * Replaces open() and openat() for this test program. While a before_create is armed, the first
 * creating open whose last path component starts with its prefix runs the test's action first. The
 * state is global behind one mutex. Every open then goes straight to the kernel.
 */
#include "support/before_create.hpp"

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <mutex>
#include <string_view>
#include <utility>

namespace hbd_test {
namespace {

std::mutex mutex;
std::string armed_prefix;
std::function<void()> armed_action;
bool action_ran = false;
thread_local bool in_action = false;

// Runs the armed action once, when `path` is its file's creation.
void before(const char* path, int flags) {
  // Opens without O_CREAT never fire, and neither do opens the action itself makes on this thread.
  if (in_action || (flags & O_CREAT) == 0 || path == nullptr) {
    return;
  }
  std::function<void()> action;
  {
    const std::lock_guard lock(mutex);
    const std::string_view name(path);
    const auto slash = name.rfind('/');
    if (!armed_action || action_ran ||
        !name.substr(slash == std::string_view::npos ? 0 : slash + 1).starts_with(armed_prefix)) {
      return;
    }
    // The action is copied and run after the lock is released, so opens on other threads do not
    // wait for it.
    action = armed_action;
    action_ran = true;
  }
  // errno is restored so that failures inside the action do not show in errno after the open.
  const int error = errno;
  in_action = true;
  action();
  in_action = false;
  errno = error;
}

mode_t mode_argument(int flags, va_list arguments) {
  // The mode is read only when the flags mean a third argument was passed. O_TMPFILE includes the
  // O_DIRECTORY bit, hence the full comparison.
  return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE ? static_cast<mode_t>(va_arg(arguments, int)) : 0;
}

} // namespace

before_create::before_create(const std::string& prefix, std::function<void()> action) {
  const std::lock_guard lock(mutex);
  armed_prefix = prefix;
  armed_action = std::move(action);
  action_ran = false;
}

before_create::~before_create() {
  const std::lock_guard lock(mutex);
  armed_action = nullptr;
}

bool before_create::ran() const {
  const std::lock_guard lock(mutex);
  return action_ran;
}

} // namespace hbd_test

// Defined in the test program, these are the ones its statically linked code calls.
extern "C" int open(const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = hbd_test::mode_argument(flags, arguments);
  va_end(arguments);
  hbd_test::before(path, flags);
  // Calling the kernel directly keeps this replacement from calling itself.
  return static_cast<int>(::syscall(SYS_openat, AT_FDCWD, path, flags, mode));
}

extern "C" int openat(int directory_fd, const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = hbd_test::mode_argument(flags, arguments);
  va_end(arguments);
  hbd_test::before(path, flags);
  return static_cast<int>(::syscall(SYS_openat, directory_fd, path, flags, mode));
}
