#include "zunto/filesystem/temporary_file.hpp"

#include <fcntl.h>

#include <utility>

namespace zunto::filesystem {

temporary_file temporary_file::create_beside(const std::string& target, mode_t mode) {
  std::string path;
  const int fd = platform::files::create_temporary_file_beside(target, mode, path);
  const int lock = fd < 0 ? -1 : ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  return temporary_file{scoped_descriptor(fd), scoped_descriptor(lock), std::move(path)};
}

} // namespace zunto::filesystem
