#include "platform/files/temporary_file.hpp"

#include "walk.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <optional>
#include <utility>

namespace platform::files {
namespace {

constexpr std::string_view infix = ".tmp.";

std::optional<pid_t> parse_pid(std::string_view text) {
  pid_t pid = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), pid);
  if (error != std::errc() || end != text.data() + text.size() || pid <= 0) {
    return std::nullopt;
  }
  return pid;
}

bool all_digits(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// The target's name and the writer's pid, when `name` is "<target>.tmp.<pid>.<n>".
std::optional<std::pair<std::string_view, pid_t>> split_temporary_name(std::string_view name) {
  const auto last_dot = name.rfind('.');
  if (last_dot == std::string_view::npos || !all_digits(name.substr(last_dot + 1))) {
    return std::nullopt;
  }
  name = name.substr(0, last_dot);
  const auto infix_start = name.rfind(infix);
  if (infix_start == std::string_view::npos || infix_start == 0) {
    return std::nullopt;
  }
  const auto pid = parse_pid(name.substr(infix_start + infix.size()));
  if (!pid) {
    return std::nullopt;
  }
  return std::pair{name.substr(0, infix_start), *pid};
}

// A hint only: a pid names a process in this pid namespace alone. A process of another user still
// counts: it is there, only not ours to signal.
bool is_running(pid_t pid) { return ::kill(pid, 0) == 0 || errno == EPERM; }

bool same_file(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Removes the leftover at `name` in the open folder when no writer holds its lock. One that cannot
// be opened (another user's) or locked stays: nothing tells that its writer is gone.
void remove_if_unheld(int directory_fd, const char* name) {
  const int fd = ::openat(directory_fd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    // A link is no writer's file (writers make theirs with O_EXCL); removing it follows nothing.
    if (errno == ELOOP) {
      ::unlinkat(directory_fd, name, 0);
    }
    return;
  }
  struct stat held {};
  struct stat named {};
  // Only the file that was locked goes, not one that took its name meanwhile.
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &held) == 0 &&
      ::fstatat(directory_fd, name, &named, AT_SYMLINK_NOFOLLOW) == 0 && same_file(held, named)) {
    ::unlinkat(directory_fd, name, 0);
  }
  ::close(fd);
}

// Lists the folder read through `directory_fd` (which it closes) for leftovers, as
// remove_stale_temporary_files tells. A listing error keeps what went so far.
void remove_stale_temporary_files_and_close(int directory_fd,
                                            const std::function<bool(std::string_view)>& is_target_name) {
  DIR* const listing = ::fdopendir(directory_fd);
  if (listing == nullptr) {
    ::close(directory_fd);
    return;
  }
  while (const dirent* entry = ::readdir(listing)) {
    const std::string_view name = entry->d_name;
    const auto parts = split_temporary_name(name);
    if (parts && is_target_name(parts->first) && !is_running(parts->second)) {
      remove_if_unheld(::dirfd(listing), entry->d_name);
    }
  }
  ::closedir(listing);
}

// As create_temporary_file_beside, with `target` and `path` taken in the folder `directory_fd`.
int create_temporary_file_at(int directory_fd, const std::string& target, mode_t mode, std::string& path) {
  static std::atomic<unsigned> counter{0};
  const auto prefix = target + std::string(infix) + std::to_string(::getpid()) + ".";
  for (int attempt = 0; attempt < 100; ++attempt) {
    path = prefix + std::to_string(counter++);
    const int fd = ::openat(directory_fd, path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0) {
      if (errno == EEXIST) {
        continue;
      }
      return fd;
    }
    // Nobody has a claim on a file just made with O_EXCL, so the lock is never waited for: whoever
    // holds it (a process that opened the new name first, or a writer elsewhere that cannot see this
    // pid and takes the file for left over) costs this write the name alone.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      const int error = errno;
      // A file system without locks still takes the write: the pid then guards the file.
      if (error == ENOLCK || error == EOPNOTSUPP || error == EINVAL) {
        return fd;
      }
      // Only the file made here goes, not one that took its name meanwhile.
      if (struct stat made{}, named{}; ::fstat(fd, &made) == 0 &&
                                       ::fstatat(directory_fd, path.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
                                       same_file(made, named)) {
        ::unlinkat(directory_fd, path.c_str(), 0);
      }
      ::close(fd);
      if (error == EWOULDBLOCK) {
        continue;
      }
      errno = error;
      return -1;
    }
    // A writer elsewhere may have removed it for left over before the lock.
    if (struct stat status{}; ::fstat(fd, &status) != 0 || status.st_nlink > 0) {
      return fd;
    }
    ::close(fd);
  }
  errno = EEXIST;
  return -1;
}

} // namespace

int create_temporary_file_beside(const std::string& target, mode_t mode, std::string& path) {
  return create_temporary_file_at(AT_FDCWD, target, mode, path);
}

int create_temporary_file_in(const opened_folder& folder, const std::string& target_name, mode_t mode,
                             std::string& name) {
  return create_temporary_file_at(folder.fd(), target_name, mode, name);
}

void remove_stale_temporary_files(const std::string& directory,
                                  const std::function<bool(std::string_view)>& is_target_name) {
  // An unreadable or missing folder holds nothing to remove.
  const int directory_fd = ::open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (directory_fd >= 0) {
    remove_stale_temporary_files_and_close(directory_fd, is_target_name);
  }
}

void remove_stale_temporary_files(const opened_folder& folder,
                                  const std::function<bool(std::string_view)>& is_target_name) {
  const int directory_fd = folder.open_for_reading();
  if (directory_fd >= 0) {
    remove_stale_temporary_files_and_close(directory_fd, is_target_name);
  }
}

bool sync_directory(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    return false;
  }
  return walk::sync_and_close(fd);
}

std::string parent_directory(std::string_view path) {
  if (path.empty()) {
    return ".";
  }
  if (path == "/") {
    return "/";
  }
  if (path.back() == '/') {
    path.remove_suffix(1);
  }
  const auto slash = path.rfind('/');
  if (slash == std::string_view::npos) {
    return ".";
  }
  if (slash == 0) {
    return "/";
  }
  return std::string(path.substr(0, slash));
}

void sync_directories_after_rename(const std::string& directory, const std::optional<std::string>& outermost_made,
                                   const std::function<void(const std::string& folder, int error)>& warn) {
  const auto sync = [&](const std::string& folder) {
    if (!sync_directory(folder)) {
      warn(folder, errno);
    }
  };
  sync(directory);
  for (auto folder = directory; outermost_made;) {
    auto parent = parent_directory(folder);
    sync(parent);
    if (folder == *outermost_made || parent == folder) {
      break;
    }
    folder = std::move(parent);
  }
}

} // namespace platform::files
