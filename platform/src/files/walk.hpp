#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct stat;

// The steps of a walk along a path, link by link: links.cpp resolves a path so, and opened_folder.cpp
// opens one, alike.
namespace platform::files::walk {

// As many links as the kernel follows in one path before it gives up.
inline constexpr int maximum_links = 40;

// Puts the components of `path` on the stack of those still to walk, the next one last; "." and
// empty components are left out.
void push_components(std::vector<std::string>& pending, std::string_view path);

// Appends a component with one "/" between.
void append(std::string& path, std::string_view name);

// Goes to the parent of a path that holds no link any more, on its text.
void go_up(std::string& path);

// Whether a link of this status is followed: the effective user's and root's are, as the kernel
// follows in a sticky folder only the links of the folder's owner or of the follower.
bool may_follow(const struct stat& link);

// What the link `name` in the folder `directory_fd` holds (an empty name reads the link that
// `directory_fd` itself is). Empty, with errno set, when it cannot be read; ENOENT when it holds
// nothing, ENAMETOOLONG when it holds more than a path can.
std::optional<std::string> read_link(int directory_fd, const char* name);

// Syncs the folder read through `directory_fd` and closes it. True also where the file system cannot
// sync a folder (it has nothing to make durable there); false, with errno set, otherwise.
bool sync_and_close(int directory_fd);

} // namespace platform::files::walk
