/*
 * Implements the steps of a path walk: splitting a path into a stack of components, joining and
 * climbing path text, deciding whether a link may be followed, reading a link's target, and
 * syncing a folder before closing it. The functions share no state.
 */
#include "walk.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

namespace platform::files::walk {

// Components are gathered first and then added reversed, so the first one ends on top: "a/./b"
// adds "b" then "a", and pending.back() is "a".
void push_components(std::vector<std::string>& pending, std::string_view path) {
  std::vector<std::string> components;
  while (!path.empty()) {
    const auto slash = path.find('/');
    const auto component = path.substr(0, slash);
    if (!component.empty() && component != ".") {
      components.emplace_back(component);
    }
    path.remove_prefix(slash == std::string_view::npos ? path.size() : slash + 1);
  }
  pending.insert(pending.end(), components.rbegin(), components.rend());
}

void append(std::string& path, std::string_view name) {
  if (!path.empty() && path.back() != '/') {
    path += '/';
  }
  path += name;
}

void go_up(std::string& path) {
  if (path == "/") {
    return;
  }
  // Such text cannot be shortened, so ".." is added instead: "" becomes "..", and ".." becomes
  // "../..".
  if (path.empty() || path == ".." || path.ends_with("/..")) {
    append(path, "..");
    return;
  }
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) {
    path.clear();
  } else {
    // "/a" keeps "/", and "a/b" becomes "a".
    path.resize(slash == 0 ? 1 : slash);
  }
}

bool may_follow(const struct stat& link) { return link.st_uid == ::geteuid() || link.st_uid == 0; }

std::optional<std::string> read_link(int directory_fd, const char* name) {
  std::string target(PATH_MAX, '\0');
  const ssize_t length = ::readlinkat(directory_fd, name, target.data(), target.size());
  if (length < 0) {
    return std::nullopt;
  }
  // A length that fills the whole buffer may be cut short, so it is refused.
  if (length == 0 || static_cast<std::size_t>(length) >= target.size()) {
    errno = length == 0 ? ENOENT : ENAMETOOLONG;
    return std::nullopt;
  }
  target.resize(static_cast<std::size_t>(length));
  return target;
}

bool sync_and_close(int directory_fd) {
  const bool synced = ::fsync(directory_fd) == 0 || errno == EINVAL || errno == ENOTSUP;
  // Saved because close may change errno.
  const int error = errno;
  ::close(directory_fd);
  errno = error;
  return synced;
}

} // namespace platform::files::walk
