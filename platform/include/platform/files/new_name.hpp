#pragma once

#include <string>

// Giving a file a name that must not be taken yet: a new file put in place, a copy kept aside.
namespace platform::files {

// Renames `from` in the folder `from_folder` to `to` in `to_folder` (a folder's descriptor, or AT_FDCWD
// for paths) only while nothing is named `to`: false with errno EEXIST when something is, and the file
// there stays. Where the file system refuses the rename flag (the NFS client, FUSE daemons without
// rename2: EINVAL, ENOSYS, EOPNOTSUPP), a hard link, which fails the same way on a taken name, then the
// old name's removal; where there are no hard links either (exfat), a rename once the name was found
// free. False, with errno set, on any other failure.
bool rename_without_replacing(int from_folder, const std::string& from, int to_folder, const std::string& to);

} // namespace platform::files
