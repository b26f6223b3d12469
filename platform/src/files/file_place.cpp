/*
 * Finds where a file at a path is to be written: its folder opened as open_folder opens it, with
 * missing folders made, and the file's name in it. When that name is a link that may be followed,
 * the link is read through the opened folder, and its target becomes the path for the next round.
 */
#include "platform/files/file_place.hpp"

#include "platform/files/temporary_file.hpp"
#include "walk.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <optional>
#include <string_view>
#include <utility>

namespace platform::files {
namespace {

// "a/b//" gives "b"; "/" and "" give "", which the caller refuses.
std::string last_component(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') {
    path.remove_suffix(1);
  }
  const auto slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

file_place stopped(int error, std::string foreign_link = {}) {
  file_place place;
  place.opening.error = error;
  place.opening.foreign_link = std::move(foreign_link);
  errno = error;
  return place;
}

} // namespace

file_place open_file_place(const std::string& path, const folder_making& making) {
  std::string current = path;
  std::optional<folder_making> make = making;
  // One round for the path itself and then one for each link followed, so more than
  // walk::maximum_links links end in ELOOP.
  for (int links = 0; links <= walk::maximum_links; ++links) {
    auto name = last_component(current);
    // A path that names no file, or one that ends in "/", names a folder, and no file can be put
    // there.
    if (name.empty() || name == "." || name == ".." || current.ends_with('/')) {
      return stopped(EISDIR);
    }
    const auto directory = parent_directory(current);
    file_place place{open_folder(directory, make), std::move(name)};
    if (!place.opening.folder) {
      return place;
    }
    const int folder_fd = place.opening.folder->fd();
    struct stat status {};
    if (::fstatat(folder_fd, place.name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISLNK(status.st_mode)) {
      return place;
    }
    // The link's way for messages, without a doubled slash under "/".
    const auto link = directory == "/" ? "/" + place.name : directory + "/" + place.name;
    if (!walk::may_follow(status)) {
      return stopped(EACCES, link);
    }
    auto target = walk::read_link(folder_fd, place.name.c_str());
    if (!target) {
      return stopped(errno);
    }
    // A relative target is taken from the link's folder; only folders on the way of `path` itself are
    // made, never where a link leads (a volume that is not mounted yet).
    current = target->starts_with('/') ? std::move(*target) : directory + "/" + *target;
    make = std::nullopt;
  }
  return stopped(ELOOP);
}

} // namespace platform::files
