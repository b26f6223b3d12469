/*
 * Holds the one armed rename action, shared behind a mutex. before_renaming_onto runs it at most
 * once per before_rename, when the new path's last component equals the armed name exactly.
 */
#include "support/before_rename.hpp"

#include <cerrno>
#include <mutex>
#include <string_view>
#include <utility>

namespace hbd_test {
namespace {

std::mutex mutex;
std::string armed_name;
std::function<void()> armed_action;
bool action_ran = false;
thread_local bool in_action = false;

} // namespace

void before_renaming_onto(const char* new_path) {
  if (in_action || new_path == nullptr) {
    return;
  }
  std::function<void()> action;
  {
    const std::lock_guard lock(mutex);
    const std::string_view path(new_path);
    const auto slash = path.rfind('/');
    // A path with no slash is its own last component, so "file.json" and "dir/file.json" both
    // match "file.json".
    const auto last = slash == std::string_view::npos ? path : path.substr(slash + 1);
    if (!armed_action || action_ran || last != armed_name) {
      return;
    }
    action = armed_action;
    action_ran = true;
  }
  // errno is saved and restored, and the thread-local guard stops renames inside the action from
  // firing again.
  const int error = errno;
  in_action = true;
  action();
  in_action = false;
  errno = error;
}

before_rename::before_rename(std::string name, std::function<void()> action) {
  const std::lock_guard lock(mutex);
  armed_name = std::move(name);
  armed_action = std::move(action);
  action_ran = false;
}

before_rename::~before_rename() {
  const std::lock_guard lock(mutex);
  armed_action = nullptr;
}

bool before_rename::ran() const {
  const std::lock_guard lock(mutex);
  return action_ran;
}

} // namespace hbd_test
