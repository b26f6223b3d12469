#include "platform/files/new_name.hpp"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace platform::files {
namespace {

bool refused_by_file_system(int error) { return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP; }

} // namespace

bool rename_without_replacing(int from_folder, const std::string& from, int to_folder, const std::string& to) {
  if (::renameat2(from_folder, from.c_str(), to_folder, to.c_str(), RENAME_NOREPLACE) == 0) {
    return true;
  }
  if (!refused_by_file_system(errno)) {
    return false;
  }
  if (::linkat(from_folder, from.c_str(), to_folder, to.c_str(), 0) == 0) {
    // The file has its new name; an old name that stays is a second name of it, no loss.
    ::unlinkat(from_folder, from.c_str(), 0);
    return true;
  }
  if (errno != EPERM && !refused_by_file_system(errno)) {
    return false;
  }
  // No hard links here: the name is checked, then taken, with only the rename's own moment between.
  if (struct stat status{}; ::fstatat(to_folder, to.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0) {
    errno = EEXIST;
    return false;
  }
  if (errno != ENOENT) {
    return false;
  }
  return ::renameat(from_folder, from.c_str(), to_folder, to.c_str()) == 0;
}

} // namespace platform::files
