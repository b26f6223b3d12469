#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <string_view>

// Replacing a file that other processes may write too: a new file beside it, written and renamed
// over it, then the folder synced. The library's writers and the application's share the naming, so
// each recognises what a writer killed part way left.
namespace platform::files {

// Makes a new file beside `target`, named as the target with ".tmp.<pid>.<n>" appended, with no more
// than `mode` (less the umask). O_EXCL: two writes of one target (threads or processes) never share
// one, and nothing already at the name is written through; the pid tells a later write whose file a
// leftover is. The descriptor, which the caller closes, with its name in `path`; -1 with errno set
// when no file could be made.
int create_temporary_file_beside(const std::string& target, mode_t mode, std::string& path);

// Removes from `directory` the temporary files (named as above) of the targets whose names
// `is_target_name` accepts and whose process is no longer running: what a process killed in the
// middle of a write left. A running process's file stays, so another program's write under way is
// never cut short.
void remove_stale_temporary_files(const std::string& directory,
                                  const std::function<bool(std::string_view)>& is_target_name);

// Syncs the folder, so that a rename into it survives a power cut. True also where the file system
// cannot sync a folder (it has nothing to make durable there); false, with errno set, otherwise.
bool sync_directory(const std::string& path);

} // namespace platform::files
