#pragma once

#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

// Folders used through what was opened, not through their names: a process of root given a user's
// HOME makes and writes its files in the very folder whose way it checked, even when the owner of a
// folder on that way swaps a component for a link meanwhile. The way follows the symbolic links of
// the effective user and of root only, as links.hpp tells.
namespace platform::files {

// A folder reached and held open: its descriptor stays with it whatever becomes of its name.
class opened_folder final {
public:
  // Takes the descriptor; `path` is the way it was reached, for messages.
  opened_folder(int fd, std::string path) noexcept : fd_(fd), path_(std::move(path)) {}
  ~opened_folder();

  opened_folder(opened_folder&& other) noexcept;
  opened_folder& operator=(opened_folder&& other) noexcept;
  opened_folder(const opened_folder&) = delete;
  opened_folder& operator=(const opened_folder&) = delete;

  // For the *at calls only (O_PATH), so that a folder that may be entered but not read is held too.
  int fd() const { return fd_; }
  const std::string& path() const { return path_; }

  // A descriptor that reads the folder, which the caller closes; -1 with errno set.
  int open_for_reading() const;
  // Syncs the folder, so that a rename into it survives a power cut. True also where the file system
  // cannot sync a folder; false, with errno set, otherwise (one that cannot be read, for instance).
  bool sync() const;
  // The names of its entries, "." and ".." left out, in listing order: what could be read of them
  // (none, with errno set, from a folder that cannot be read).
  std::vector<std::string> names() const;

private:
  int fd_;
  std::string path_;
};

// Missing folders of the path itself are made with `mode` (less the umask); with `exact`, the folder
// opened is then given exactly `mode`, unless it is another user's. A link on the way whose target is
// missing is refused (ENOENT), as mkdir -p refuses it: nothing is made where a volume is not mounted.
struct folder_making final {
  mode_t mode;
  bool exact = true;
};

// What opening a folder found.
struct folder_opening final {
  // Empty when the way stopped; then `error` tells why: EACCES at another user's link, EXDEV where
  // the way leads out of the folder it must stay beneath, or the errno of the step that failed
  // (ENOTDIR, ENOENT, ELOOP, a refused mkdir, ...). errno is set to it too.
  std::optional<opened_folder> folder;
  int error = 0;
  // The link of another user that stopped the way; empty otherwise.
  std::string foreign_link;
  // The folders in which a folder was made, outermost first: their new entries are what a power cut
  // could lose.
  std::vector<opened_folder> made_in;
  // With an exact mode asked: 0 when the folder has it now, or why not (EPERM: another user's).
  int mode_error = 0;
};

// Opens the folder at `path`, component by component, so that no component changed meanwhile leads
// elsewhere. A relative path starts at `beneath` when one is given, and then the folder reached must
// lie beneath it (EXDEV otherwise; nothing is made outside it); at the current folder otherwise.
// Nothing is made before every existing component was passed.
folder_opening open_folder(const std::string& path, const std::optional<folder_making>& making = std::nullopt,
                           const opened_folder* beneath = nullptr);

// Opens the folder of the file at `path`, as open_folder opens it, and tells the file's name in it
// (the last component, a trailing "/" ignored; "." for a path that names no file in a folder).
folder_opening open_folder_of(const std::string& path, std::string& name);

// After a rename into the folder opened: syncs it and each folder in which one was made for it,
// innermost first, so that neither the rename nor a new folder is lost to a power cut. The new file
// is in place already: a folder that cannot be synced is no failure of the write, it is handed to
// `warn` with its errno and the others are still synced.
void sync_after_rename(const folder_opening& opening,
                       const std::function<void(const std::string& folder, int error)>& warn);

} // namespace platform::files
