#pragma once

#include "platform/files/opened_folder.hpp"

#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

// Replacing a file that other processes may write too: a new file beside it, written and renamed
// over it, then the folder synced. The library's writers and the application's share the naming, so
// each recognises what a writer killed part way left.
namespace platform::files {

// Makes a new file beside `target`, named as the target with ".tmp.<pid>.<n>" appended, with no more
// than `mode` (less the umask). O_EXCL: two writes of one target (threads or processes) never share
// one, and nothing already at the name is written through. The file is exclusively flock'ed on the
// returned descriptor: the writer keeps the lock (that descriptor or a dup of it open) until its
// rename is done, which tells every other writer that the file is in use. A name whose new file
// someone else has locked already is given up for the next one, never waited on. The descriptor,
// which the caller closes, with its name in `path`; -1 with errno set when no file could be made
// (EEXIST when every name was taken), with the last name tried in `path`.
int create_temporary_file_beside(const std::string& target, mode_t mode, std::string& path);

// As create_temporary_file_beside, beside the file `target_name` of an opened folder; `name` is the
// new file's name in that folder.
int create_temporary_file_in(const opened_folder& folder, const std::string& target_name, mode_t mode,
                             std::string& name);

// Removes from `directory` the temporary files (named as above) of the targets whose names
// `is_target_name` accepts and that no writer holds any more: what a process killed in the middle of
// a write left. A file stays while its lock is held, also by a writer in another pid namespace or on
// another machine, where its pid means nothing here; and while a process of its pid is running, for
// writers that took no lock. So another program's write under way is never cut short.
void remove_stale_temporary_files(const std::string& directory,
                                  const std::function<bool(std::string_view)>& is_target_name);
void remove_stale_temporary_files(const opened_folder& folder,
                                  const std::function<bool(std::string_view)>& is_target_name);

// Syncs the folder, so that a rename into it survives a power cut. True also where the file system
// cannot sync a folder (it has nothing to make durable there); false, with errno set, otherwise.
bool sync_directory(const std::string& path);

// The parent of a path, found on its text alone: one trailing "/" is ignored, then the part before
// the last "/" is taken ("/" when that is the first character); "." when there is no "/" or the
// path is empty. "/" is its own parent.
std::string parent_directory(std::string_view path);

// After a rename into `directory`: syncs it and, where folders were made for the file, the folder
// above each of them up to the one above `outermost_made`, so that neither the rename nor a new
// folder is lost to a power cut. The new file is in place already: a folder that cannot be opened
// (write and search permission without read) or synced is no failure of the write, it is handed to
// `warn` with its errno and the others are still synced.
void sync_directories_after_rename(const std::string& directory, const std::optional<std::string>& outermost_made,
                                   const std::function<void(const std::string& folder, int error)>& warn);

} // namespace platform::files
