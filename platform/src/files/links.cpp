/*
 * Resolves a path's symbolic links on its text alone, taking components off a stack. Each
 * component is checked with lstat, and a link is followed only when walk::may_follow accepts its
 * owner; its target's components then take its place on the stack. foreign_link_on reports only
 * the link that stopped the resolution, if there is one.
 */
#include "platform/files/links.hpp"

#include "walk.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>
#include <vector>

namespace platform::files {

using walk::append;
using walk::go_up;
using walk::maximum_links;
using walk::may_follow;
using walk::push_components;

link_resolution resolve_links(const std::string& path) {
  std::vector<std::string> pending;
  push_components(pending, path);
  std::string walked = path.starts_with('/') ? "/" : "";
  bool exists = true;
  int links = 0;
  while (!pending.empty()) {
    const auto name = std::move(pending.back());
    pending.pop_back();
    // ".." drops the last resolved component, so it leaves the place a link led to, not the link's
    // own folder.
    if (name == "..") {
      go_up(walked);
      continue;
    }
    auto next = walked;
    append(next, name);
    struct stat status {};
    // Past a missing component nothing is followed: the rest is made, or the path fails.
    exists = exists && ::lstat(next.c_str(), &status) == 0;
    if (!exists || !S_ISLNK(status.st_mode)) {
      walked = std::move(next);
      continue;
    }
    if (!may_follow(status)) {
      errno = EACCES;
      // No path is returned, only the link that stopped the way.
      return {std::nullopt, std::move(next)};
    }
    if (++links > maximum_links) {
      errno = ELOOP;
      return {};
    }
    auto target = walk::read_link(AT_FDCWD, next.c_str());
    if (!target) {
      return {};
    }
    // A relative target goes on from the link's folder, which walked still holds; an absolute one
    // starts again at "/".
    if (target->starts_with('/')) {
      walked.assign(1, '/');
    }
    push_components(pending, *target);
  }
  // An empty result stands for the current folder.
  return {walked.empty() ? std::string(".") : std::move(walked), {}};
}

std::optional<std::string> foreign_link_on(const std::string& path) {
  auto resolution = resolve_links(path);
  if (resolution.foreign_link.empty()) {
    return std::nullopt;
  }
  return std::move(resolution.foreign_link);
}

} // namespace platform::files
