#pragma once

#include <functional>
#include <string>

struct stat;

// Replacing a file that other programs replace too, so that no version that was ever in place is
// replaced unseen: the writer judges the very file its rename takes out, and may keep it aside first.
namespace platform::files {

enum class replacement {
  placed,
  // Other versions kept taking the target's place while it was judged (errno EAGAIN); the last of
  // them stays, the new file is still at its temporary name.
  changed,
  // A rename failed; errno tells why.
  failed,
};

// Puts the file `temporary_name` in the place of `target_name`, both in the folder `folder_fd`.
// `replaceable` gets the status (not following links) of the file found at the target, which is held
// open until the rename so that its inode cannot be reused meanwhile, and a descriptor that reads that
// very file (-1 when it is no regular file or cannot be read), so that it may keep it aside before it
// answers; false, when it cannot tell yet, has the target judged again, and an exception from it
// leaves everything as it was. The two names change places (RENAME_EXCHANGE); when the file that comes
// out is not the one judged, unchanged, another program put its version in place meanwhile: it is
// judged in turn where it came out, and goes back only when it may not be replaced. A target that is
// missing is made with a rename that never replaces. Where the file system or a filter refuses such
// renames (EINVAL on NFS or FUSE, ENOSYS or EPERM under seccomp), the target is looked at again just
// before a plain rename: only that rename's own moment stays open.
replacement replace_checked(int folder_fd, const std::string& temporary_name, const std::string& target_name,
                            const std::function<bool(const struct stat&, int)>& replaceable);

} // namespace platform::files
