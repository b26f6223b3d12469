#pragma once

#include "platform/files/links.hpp"
#include "platform/files/opened_folder.hpp"
#include "platform/files/regular_file.hpp"
#include "platform/files/temporary_file.hpp"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace zunto::filesystem {

// The parent of a path, found on its text alone: see platform/files/temporary_file.hpp.
using platform::files::parent_directory;

// Creates the directory and its missing parents with `mode` (less the umask), then sets the
// directory itself to exactly `mode`. True when, on return, the path is a directory with that mode;
// false, with errno set by the step that failed, otherwise. A path through a symbolic link of another
// user is refused (EACCES, nothing made), and an existing folder of another user keeps its mode
// (EPERM), even for the superuser.
bool create_directory_with_intermediate_directories(const std::string& path, std::uint16_t mode);

// Writes every byte to the descriptor, going on after short writes and interrupted calls.
// False, with errno set, when a write failed.
bool write_all(int fd, std::string_view data);

// Reading to the end of a descriptor, and reading a regular file of bounded size without waiting
// on a FIFO or device at the path: see platform/files/regular_file.hpp.
using platform::files::read_all;
using platform::files::read_regular_file;

// Replaces the destination with a copy of the source's bytes. The copy goes to a temporary file
// beside the destination and is renamed over it, so a failed copy leaves the destination as it was
// and nothing beside it, and copying a file onto itself keeps it whole; until it has its owner and
// mode, the temporary file is the copier's alone (0600). A destination that is a symbolic link stays
// one: the file it leads to gets the bytes. An existing destination keeps its owner and mode,
// set-user-ID and set-group-ID bits included; a new one is 0666 less the umask. Where no file of the copier's can
// take its place (the folder takes no new file, the temporary name is too long, the folder is
// sticky, the owner cannot be given to the copy), the destination is rewritten in place. The source
// is opened as read_regular_file opens it: never waited on, and refused (errno EINVAL) when it is
// no regular file. Both ways follow only the links of the effective user and of root (errno EACCES
// at another user's link), each is walked once and its folder opened, and the files are made,
// renamed and removed in the folders opened: a component swapped for a link meanwhile leads nowhere
// else. False when anything failed.
bool copy(const std::string& source, const std::string& destination);

// Copies the source's bytes, at most `max_size` of them (errno EFBIG for a larger source), to a new
// file `name` of the opened folder with exactly `mode`. An existing file of that name is never
// replaced, not even one that appears during the copy (false, errno EEXIST). The source is opened as
// copy opens it. True once the copy has its name: the file is on the disk then, and so is its entry
// in the folder unless the folder cannot be synced (no read permission, a file system without folder
// syncs).
bool copy_to_new_file(const std::string& source, const platform::files::opened_folder& folder, const std::string& name,
                      std::uint16_t mode, std::size_t max_size);

// As copy_to_new_file, from the open file `source_fd` from its start: the copy is of that very file,
// whatever its name leads to meanwhile.
bool copy_descriptor_to_new_file(int source_fd, const platform::files::opened_folder& folder, const std::string& name,
                                 std::uint16_t mode, std::size_t max_size);

using platform::files::folder_making;
using platform::files::folder_opening;
using platform::files::foreign_link_on;
using platform::files::open_folder;
using platform::files::open_folder_of;
using platform::files::opened_folder;
using platform::files::resolve_links;
using platform::files::sync_after_rename;
using platform::files::sync_directory;

// The path that the symbolic links at the end of `path` lead to (relative targets are taken from
// the link's folder), or `path` itself when it is no link; a target need not exist. Empty when the
// links loop or a link cannot be read.
std::optional<std::string> resolve_symbolic_links(const std::string& path);

} // namespace zunto::filesystem
