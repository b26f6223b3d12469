#include "platform/files/links.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <string_view>
#include <vector>

namespace platform::files {
namespace {

// As many links as the kernel follows in one path before it gives up.
constexpr int maximum_links = 40;

// Puts the components of `path` on the stack of those still to walk, the next one last.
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

// The walked part holds no link any more, so its parent is found on the text.
void go_up(std::string& path) {
  if (path == "/") {
    return;
  }
  if (path.empty() || path == ".." || path.ends_with("/..")) {
    append(path, "..");
    return;
  }
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) {
    path.clear();
  } else {
    path.resize(slash == 0 ? 1 : slash);
  }
}

bool may_follow(const struct stat& link) { return link.st_uid == ::geteuid() || link.st_uid == 0; }

} // namespace

link_resolution resolve_links(const std::string& path) {
  std::vector<std::string> pending;
  push_components(pending, path);
  std::string walked = path.starts_with('/') ? "/" : "";
  bool exists = true;
  int links = 0;
  while (!pending.empty()) {
    const auto name = std::move(pending.back());
    pending.pop_back();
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
      return {std::nullopt, std::move(next)};
    }
    if (++links > maximum_links) {
      errno = ELOOP;
      return {};
    }
    std::string target(PATH_MAX, '\0');
    const ssize_t length = ::readlink(next.c_str(), target.data(), target.size());
    if (length < 0) {
      return {};
    }
    if (length == 0 || static_cast<std::size_t>(length) >= target.size()) {
      errno = length == 0 ? ENOENT : ENAMETOOLONG;
      return {};
    }
    target.resize(static_cast<std::size_t>(length));
    if (target.starts_with('/')) {
      walked.assign(1, '/');
    }
    push_components(pending, target);
  }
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
