#include "entry_point.hpp"
#include "hbd/constants.hpp"
#include "hbd/process_utility.hpp"
#include "libhbd.h"
#include "zunto/filesystem/filesystem.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

namespace {

constexpr const char* probe_name = "doctor";

} // namespace

bool libhbd_user_pid_directory_writable(void) {
  return libhbd::guard_entry_point("libhbd_user_pid_directory_writable", false, [] {
    const auto& directory = hbd::constants::get_user_pid_directory();
    if (directory.empty()) {
      return false;
    }
    // Every step is taken in the folder opened, not by its name.
    const auto opening = zunto::filesystem::open_folder(directory.string(), zunto::filesystem::folder_making{0755});
    if (!opening.foreign_link.empty()) {
      throw std::runtime_error(opening.foreign_link + " is a symbolic link of another user, which is not followed");
    }
    if (!opening.folder) {
      return false;
    }
    const int folder = opening.folder->fd();

    // A fresh probe proves that a new file can be written, not just that an old one is there.
    if (::unlinkat(folder, probe_name, 0) != 0 && errno != ENOENT &&
        !(errno == EISDIR && ::unlinkat(folder, probe_name, AT_REMOVEDIR) == 0)) {
      return false;
    }
    // Writable only when the bytes went in: on a full disk the file is made but stays empty.
    const int fd = ::openat(folder, probe_name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) {
      return false;
    }
    const bool written = zunto::filesystem::write_all(fd, "writable");
    return ::close(fd) == 0 && written;
  });
}

bool libhbd_lock_single_application_with_user_pid_file(const char* pid_file_name) {
  return libhbd::guard_entry_point("libhbd_lock_single_application_with_user_pid_file", false, [&] {
    if (pid_file_name == nullptr) {
      return false;
    }
    return hbd::process_utility::lock_single_application_with_user_pid_file(pid_file_name);
  });
}

void libhbd_unlock_single_application(void) {
  libhbd::guard_entry_point("libhbd_unlock_single_application",
                            [] { hbd::process_utility::unlock_single_application(); });
}
