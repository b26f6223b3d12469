/*
 * Records a file's device, inode, size and modification and status-change times to the nanosecond.
 * The descriptor and path overloads fill a stat and reuse the struct-based overload, and they
 * yield nothing when that call fails.
 */
#include "zunto/filesystem/file_identity.hpp"

#include <sys/stat.h>

namespace zunto::filesystem {

file_identity file_identity::of(const struct stat& status) {
  return file_identity{
      static_cast<std::uint64_t>(status.st_dev),         static_cast<std::uint64_t>(status.st_ino),
      static_cast<std::int64_t>(status.st_size),         static_cast<std::int64_t>(status.st_mtim.tv_sec),
      static_cast<std::int64_t>(status.st_mtim.tv_nsec), static_cast<std::int64_t>(status.st_ctim.tv_sec),
      static_cast<std::int64_t>(status.st_ctim.tv_nsec)};
}

std::optional<file_identity> file_identity::of(int fd) {
  struct stat status {};
  if (::fstat(fd, &status) != 0) {
    return std::nullopt;
  }
  return of(status);
}

std::optional<file_identity> file_identity::of(const std::string& path) {
  struct stat status {};
  // stat follows symbolic links, so a path that is a link yields the identity of the file it leads
  // to.
  if (::stat(path.c_str(), &status) != 0) {
    return std::nullopt;
  }
  return of(status);
}

} // namespace zunto::filesystem
