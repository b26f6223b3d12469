#include "zunto/filesystem/temporary_file.hpp"

#include <utility>

namespace zunto::filesystem {

temporary_file temporary_file::create_beside(const std::string& target, mode_t mode) {
  std::string path;
  const int fd = platform::files::create_temporary_file_beside(target, mode, path);
  return temporary_file{scoped_descriptor(fd), std::move(path)};
}

} // namespace zunto::filesystem
