#pragma once

#include <sys/types.h>

#include <filesystem>
#include <mutex>
#include <vector>

namespace hbd {

// A single-instance lock: an exclusively locked pid file holding the holder's process id and a
// line feed. The lock lasts until unlock_single_application or the end of the process.
class process_utility final {
public:
  process_utility() = delete;

  // True when this process now holds the lock on `pid_file_path` (also when it already did; the
  // file is then rewritten). Locks held on other files stay held. False when another process or
  // descriptor holds it (a child made by fork of the holder included); the file is left as it was. Throws
  // std::runtime_error: "failed to get user pid directory" (no parent directory), "failed to create pid directory",
  // "failed to create pid file" (also for anything but a regular file at the path, a symbolic link included),
  // "<link> is a symbolic link of another user, which is not followed" (a link on the way to the folder
  // owned by neither the effective user nor root). The file is made, or made again, 0600: whoever can
  // open a file can lock it.
  static bool lock_single_application(const std::filesystem::path& pid_file_path);

  // The same for a file of this name in the user pid directory; throws "failed to get user pid
  // directory" when that directory is unknown and "invalid pid file name" for a name that leads out
  // of it (absolute, with a ".." component, or through a link). Folders in the name are made as the
  // pid folder is.
  static bool lock_single_application_with_user_pid_file(const std::filesystem::path& pid_file_name);

  // Releases every held lock; the pid files stay on disk. Does nothing when no lock is held.
  static void unlock_single_application();

  // Guards the held descriptors.
  static std::mutex& get_mutex();

private:
  static std::vector<int>& get_single_application_lock_pid_file_descriptors();
  // The process that took the locks; a child made by fork inherits the descriptors, not the locks.
  static pid_t& get_single_application_lock_holder();
  static void forget_inherited_descriptors();
};

} // namespace hbd
