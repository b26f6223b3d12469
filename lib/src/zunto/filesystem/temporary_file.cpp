/*
 * Creates a temporary file, either beside a target path or inside an already opened folder,
 * through the platform helpers. Its descriptor is paired with a close-on-exec duplicate kept as
 * the lock, along with the path or name that the file got.
 */
#include "zunto/filesystem/temporary_file.hpp"

#include <fcntl.h>

#include <utility>

namespace zunto::filesystem {

namespace {

temporary_file with_lock(int fd, std::string path) {
  // A failed creation (negative fd) gets no duplicate, so both descriptors of the result hold -1.
  const int lock = fd < 0 ? -1 : ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  return temporary_file{scoped_descriptor(fd), scoped_descriptor(lock), std::move(path)};
}

} // namespace

temporary_file temporary_file::create_beside(const std::string& target, mode_t mode) {
  std::string path;
  const int fd = platform::files::create_temporary_file_beside(target, mode, path);
  return with_lock(fd, std::move(path));
}

temporary_file temporary_file::create_in(const platform::files::opened_folder& folder, const std::string& target_name,
                                         mode_t mode) {
  std::string name;
  const int fd = platform::files::create_temporary_file_in(folder, target_name, mode, name);
  return with_lock(fd, std::move(name));
}

} // namespace zunto::filesystem
