#pragma once

#include <optional>
#include <string>

// Paths that may lead through another user's folders, as for a root process given a user's HOME:
// only the symbolic links of the effective user or of root are followed, as the kernel follows in a
// sticky folder only the links of the folder's owner or of the follower. A user's own dotfiles links
// lead on as ever.
namespace platform::files {

// What walking a path, link by link, found.
struct link_resolution final {
  // The path with every link in it resolved and "." and ".." taken out; the part that does not
  // exist (yet) stays as written. Empty when the walk stopped (errno set).
  std::optional<std::string> path;
  // The link of another user that stopped the walk (errno EACCES); empty otherwise.
  std::string foreign_link;
};

link_resolution resolve_links(const std::string& path);

// The first symbolic link of another user than the effective user or root on the way to `path`;
// empty when there is none. A walk stopped otherwise (a loop, an unreadable link) finds none: the
// kernel refuses such a path itself.
std::optional<std::string> foreign_link_on(const std::string& path);

} // namespace platform::files
