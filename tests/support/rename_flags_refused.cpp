/*
 * Makes renameat2() with flags fail while a rename_flags_refused lives, and holds a one-time
 * action for the plain rename() hook. The constructor and destructor set the shared `refusing`
 * flag and `action` under a mutex. refuses_rename() and before_plain_rename() read them from the
 * wrapped calls on any thread.
 */
#include "support/rename_flags_refused.hpp"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <mutex>
#include <utility>

namespace hbd_test {
namespace {

std::atomic<bool> refusing = false;
std::mutex action_mutex;
std::function<void()> action;

bool exists(int folder, const char* name) {
  struct stat status {};
  return ::fstatat(folder, name, &status, AT_SYMLINK_NOFOLLOW) == 0;
}

} // namespace

rename_flags_refused::rename_flags_refused(std::function<void()> before_rename) {
  const std::lock_guard lock(action_mutex);
  action = std::move(before_rename);
  // The action is stored before refusing turns on.
  refusing = true;
}

rename_flags_refused::~rename_flags_refused() {
  // Refusing turns off first, so no new refusal begins while the action is cleared.
  refusing = false;
  const std::lock_guard lock(action_mutex);
  action = nullptr;
}

void before_plain_rename() {
  std::function<void()> once;
  {
    const std::lock_guard lock(action_mutex);
    // Exchange takes the action and leaves null behind, so it runs once; it runs outside the lock,
    // so an action that itself renames can take the lock again.
    once = std::exchange(action, nullptr);
  }
  if (once) {
    once();
  }
}

bool refuses_rename(int old_folder, const char* old_name, int new_folder, const char* new_name, unsigned flags) {
  // Renames without flags always go through to the real call.
  if (!refusing || flags == 0) {
    return false;
  }
  // A RENAME_EXCHANGE whose target is missing gives ENOENT; RENAME_NOREPLACE with both names
  // present gives EINVAL.
  const bool missing =
      !exists(old_folder, old_name) || ((flags & RENAME_EXCHANGE) != 0 && !exists(new_folder, new_name));
  errno = missing ? ENOENT : EINVAL;
  return true;
}

} // namespace hbd_test
