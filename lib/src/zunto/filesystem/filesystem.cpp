#include "zunto/filesystem/filesystem.hpp"

#include "zunto/filesystem/scoped_descriptor.hpp"
#include "zunto/filesystem/temporary_file.hpp"

#include "platform/files/new_name.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdio>
#include <string_view>
#include <system_error>
#include <vector>

namespace zunto::filesystem {
namespace {

bool copy_content(int from, int to) {
  return platform::files::read_chunks(from, [to](std::string_view piece) { return write_all(to, piece); });
}

// The way to a source is walked once, following only the links of this user and of root.
scoped_descriptor open_source(const std::string& path) {
  return scoped_descriptor(platform::files::open_regular_file_without_foreign_links(path));
}

// The process's umask, read without setting it: umask() would change it for every thread meanwhile.
// Where it cannot be told, group and others are masked.
mode_t current_umask() {
  constexpr std::string_view key = "\nUmask:";
  const auto status = read_regular_file("/proc/self/status", std::size_t{64} * 1024);
  mode_t mask = 077;
  if (const auto at = status ? status->find(key) : std::string::npos; at != std::string::npos) {
    const auto digits = status->find_first_not_of(" \t", at + key.size());
    if (digits != std::string::npos &&
        std::from_chars(status->data() + digits, status->data() + status->size(), mask, 8).ec != std::errc()) {
      mask = 077;
    }
  }
  return mask & 0777;
}

// Where the folder takes no file of ours, or no name as long as the temporary file's.
bool temporary_file_refused(int error) { return error == EACCES || error == EPERM || error == ENAMETOOLONG; }

bool same_file(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Where no file of ours can take the destination's place, the destination itself is rewritten: a
// failure may then leave it cut short. Copying a file onto itself leaves it as it is.
bool copy_in_place(int from, const opened_folder& folder, const std::string& name) {
  if (::lseek(from, 0, SEEK_SET) != 0) {
    return false;
  }
  struct stat source_status {};
  struct stat destination_status {};
  if (::fstat(from, &source_status) == 0 &&
      ::fstatat(folder.fd(), name.c_str(), &destination_status, AT_SYMLINK_NOFOLLOW) == 0 &&
      same_file(source_status, destination_status)) {
    return true;
  }
  scoped_descriptor to(
      ::openat(folder.fd(), name.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW, 0666));
  if (!to || ::fstat(to.get(), &destination_status) != 0) {
    return false;
  }
  if (!S_ISREG(destination_status.st_mode)) {
    errno = EINVAL;
    return false;
  }
  bool ok = ::ftruncate(to.get(), 0) == 0 && copy_content(from, to.get()) && ::fsync(to.get()) == 0;
  return to.reset() && ok;
}

// The new name is in place: a folder that cannot be synced (no read permission, a file system
// without folder syncs) leaves it there, so the copy has succeeded.
bool synced_in_place(const opened_folder& folder) {
  (void)folder.sync();
  return true;
}

} // namespace

bool write_all(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t written = ::write(fd, data.data(), data.size());
    if (written < 0) {
      if (errno == EINTR) {
        continue;
      }
      return false;
    }
    data.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

bool create_directory_with_intermediate_directories(const std::string& path, std::uint16_t mode) {
  const auto opening = open_folder(path, folder_making{mode});
  if (!opening.folder) {
    return false;
  }
  errno = opening.mode_error;
  return opening.mode_error == 0;
}

bool copy(const std::string& source, const std::string& destination) {
  const auto from = open_source(source);
  if (!from) {
    return false;
  }
  // A link stays a link: the file it names gets the bytes. Its folder is then opened and the file
  // made, replaced or rewritten in it, so a link put on the way since leads nowhere else.
  const auto target = resolve_links(destination);
  if (!target.path) {
    return false;
  }
  std::string name;
  const auto opening = open_folder_of(*target.path, name);
  if (!opening.folder) {
    return false;
  }
  const auto& folder = *opening.folder;

  // The copy is the copier's alone until it has its final owner and mode: another user who opened
  // it while it is written would read the content.
  auto [to, lock, temporary_name] = temporary_file::create_in(folder, name, 0600);
  if (!to) {
    return temporary_file_refused(errno) && copy_in_place(from.get(), folder, name);
  }
  // Given to another user, the copy is beyond this process's removal in a sticky folder (without
  // CAP_FOWNER): it is taken back first, so a failed copy leaves nothing beside the destination.
  const auto remove_temporary = [&, &lock = lock, &temporary_name = temporary_name] {
    if (::unlinkat(folder.fd(), temporary_name.c_str(), 0) != 0 && errno == EPERM && lock &&
        ::fchown(lock.get(), ::geteuid(), ::getegid()) == 0) {
      ::unlinkat(folder.fd(), temporary_name.c_str(), 0);
    }
  };
  const auto write_in_place = [&] {
    remove_temporary();
    return copy_in_place(from.get(), folder, name);
  };

  // The copy takes the place of an existing destination with its owner and mode, as a rewrite would
  // keep them; an owner this process cannot give the copy (another user's file) is kept by writing
  // in place. The content goes first, then the owner, then the mode: a write without CAP_FSETID and
  // a change of owner each clear the set-user-ID and set-group-ID bits. A new destination gets the
  // mode a file made in its place would have. A link that took the name since it was resolved lends
  // the copy nothing.
  bool ok = copy_content(from.get(), to.get());
  if (struct stat existing{}; ok && ::fstatat(folder.fd(), name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0) {
    struct stat made {};
    if (S_ISLNK(existing.st_mode)) {
      errno = ELOOP;
      ok = false;
    } else if (::fstat(to.get(), &made) != 0) {
      ok = false;
    } else if ((made.st_uid != existing.st_uid || made.st_gid != existing.st_gid) &&
               ::fchown(to.get(), existing.st_uid, existing.st_gid) != 0) {
      return write_in_place();
    } else {
      ok = ::fchmod(to.get(), existing.st_mode & 07777) == 0;
    }
  } else if (ok) {
    ok = ::fchmod(to.get(), 0666 & ~current_umask()) == 0;
  }
  ok = ok && ::fsync(to.get()) == 0;
  ok = to.reset() && ok;
  if (ok && ::renameat(folder.fd(), temporary_name.c_str(), folder.fd(), name.c_str()) != 0) {
    // A sticky folder lets only the owner replace a file that others may still rewrite.
    if (errno == EPERM) {
      return write_in_place();
    }
    ok = false;
  }
  if (!ok) {
    const int error = errno;
    remove_temporary();
    errno = error;
  }
  return ok;
}

bool copy_to_new_file(const std::string& source, const opened_folder& folder, const std::string& name,
                      std::uint16_t mode, std::size_t max_size) {
  const auto from = open_source(source);
  return from && copy_descriptor_to_new_file(from.get(), folder, name, mode, max_size);
}

bool copy_descriptor_to_new_file(int source_fd, const opened_folder& folder, const std::string& name,
                                 std::uint16_t mode, std::size_t max_size) {
  if (struct stat source{}; ::fstat(source_fd, &source) != 0 || !S_ISREG(source.st_mode)) {
    errno = EINVAL;
    return false;
  }
  if (::lseek(source_fd, 0, SEEK_SET) != 0) {
    return false;
  }
  struct stat existing {};
  if (::fstatat(folder.fd(), name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0) {
    errno = EEXIST;
    return false;
  }

  auto [to, lock, temporary_name] = temporary_file::create_in(folder, name, mode);
  if (!to) {
    return false;
  }
  // Nothing past the bound is written: a source far larger than it was when checked (a sparse file
  // claims any size) would fill the disk.
  std::size_t size = 0;
  const auto bounded_copy = [&size, max_size, to_fd = to.get()](std::string_view piece) {
    size += piece.size();
    if (size > max_size) {
      errno = EFBIG;
      return false;
    }
    return write_all(to_fd, piece);
  };
  // The umask may have taken bits away at creation.
  bool ok =
      platform::files::read_chunks(source_fd, bounded_copy) && ::fchmod(to.get(), mode) == 0 && ::fsync(to.get()) == 0;
  ok = to.reset() && ok;
  int error = errno;
  // The final step refuses to replace: a destination made meanwhile by another process stays.
  if (ok && platform::files::rename_without_replacing(folder.fd(), temporary_name, folder.fd(), name)) {
    return synced_in_place(folder);
  }
  if (ok) {
    error = errno;
  }
  ::unlinkat(folder.fd(), temporary_name.c_str(), 0);
  errno = error;
  return false;
}

std::optional<std::string> resolve_symbolic_links(const std::string& path) {
  // As many links as the kernel follows in one path before it gives up.
  constexpr int maximum_links = 40;
  std::string current = path;
  for (int links = 0; links <= maximum_links; ++links) {
    struct stat status {};
    if (::lstat(current.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) {
      return current;
    }
    std::string target(PATH_MAX, '\0');
    const ssize_t length = ::readlink(current.c_str(), target.data(), target.size());
    if (length < 0 || static_cast<std::size_t>(length) >= target.size()) {
      return std::nullopt;
    }
    target.resize(static_cast<std::size_t>(length));
    if (target.empty()) {
      return std::nullopt;
    }
    if (target.front() != '/') {
      const auto slash = current.rfind('/');
      if (slash != std::string::npos) {
        target.insert(0, current, 0, slash + 1);
      }
    }
    current = std::move(target);
  }
  return std::nullopt;
}

} // namespace zunto::filesystem
