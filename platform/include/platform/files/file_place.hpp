#pragma once

#include "platform/files/opened_folder.hpp"

#include <string>

// Where a file that may be a symbolic link (a dotfiles setup) is written: the folder that holds the
// file itself, opened, and the file's name in it. Each link on the way is read in the folder opened
// before it and followed as links.hpp tells, so no name is looked up again by path once checked.
namespace platform::files {

struct file_place final {
  // As open_folder tells; on success `name` is the file's name in `opening.folder`.
  folder_opening opening;
  std::string name;
};

// Opens the folder of `path` (making what is missing with `making`) and, while the name there is a
// symbolic link that may be followed, the folder of its target (making nothing: a link whose folder
// is missing leads nowhere, ENOENT). A link of another user stops the way (EACCES, `foreign_link` set
// in the opening); a name that is "", "." or ".." is refused (EISDIR); too many links give ELOOP.
file_place open_file_place(const std::string& path, const folder_making& making);

} // namespace platform::files
