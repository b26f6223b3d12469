#include "platform/files/checked_replacement.hpp"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>

namespace platform::files {
namespace {

// Tries, and time, before giving up to programs that keep replacing the file: a saver that keeps each
// version aside before it replaces it may need many tries while another saves back to back.
constexpr int maximum_attempts = 10;
constexpr std::chrono::seconds patience{2};

bool same_inode(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// The same file, unchanged in content as far as its size and times tell. A rename changes the change
// time, so it is compared only where no rename came between.
bool unchanged(const struct stat& now, const struct stat& judged, bool with_change_time) {
  return same_inode(now, judged) && now.st_size == judged.st_size && now.st_mtim.tv_sec == judged.st_mtim.tv_sec &&
         now.st_mtim.tv_nsec == judged.st_mtim.tv_nsec &&
         (!with_change_time ||
          (now.st_ctim.tv_sec == judged.st_ctim.tv_sec && now.st_ctim.tv_nsec == judged.st_ctim.tv_nsec));
}

bool flags_refused(int error) { return error == EINVAL || error == ENOSYS || error == EPERM || error == EOPNOTSUPP; }

class held_descriptor final {
public:
  explicit held_descriptor(int fd) : fd_(fd) {}
  ~held_descriptor() {
    if (fd_ >= 0) {
      ::close(fd_);
    }
  }
  held_descriptor(const held_descriptor&) = delete;
  held_descriptor& operator=(const held_descriptor&) = delete;
  int get() const { return fd_; }

private:
  int fd_;
};

// The regular file held by `path_fd` opened for reading, the very same inode whatever its name is
// now; -1 for anything else or where it cannot be read.
int open_for_reading(int path_fd, const struct stat& status) {
  if (!S_ISREG(status.st_mode)) {
    return -1;
  }
  const auto link = "/proc/self/fd/" + std::to_string(path_fd);
  return ::open(link.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
}

} // namespace

replacement replace_checked(int folder_fd, const std::string& temporary_name, const std::string& target_name,
                            const std::function<bool(const struct stat&, int)>& replaceable) {
  const char* const temporary = temporary_name.c_str();
  const char* const target = target_name.c_str();
  const auto move_in = [&](unsigned flags) { return ::renameat2(folder_fd, temporary, folder_fd, target, flags) == 0; };
  // The plain rename of the fallback: a filter that refuses renameat2 may refuse it without flags too.
  const auto plain_rename = [&] { return ::renameat(folder_fd, temporary, folder_fd, target) == 0; };
  const auto give_up_at = std::chrono::steady_clock::now() + patience;
  for (int attempt = 0; attempt < maximum_attempts || std::chrono::steady_clock::now() < give_up_at; ++attempt) {
    // O_PATH: nothing at the name is opened for reading, not even a FIFO, and a link is held as itself.
    const held_descriptor held(::openat(folder_fd, target, O_PATH | O_NOFOLLOW | O_CLOEXEC));
    if (held.get() < 0) {
      if (errno != ENOENT) {
        return replacement::failed;
      }
      if (move_in(RENAME_NOREPLACE)) {
        return replacement::placed;
      }
      if (errno == EEXIST) {
        continue; // made meanwhile: judged on the next attempt
      }
      if (!flags_refused(errno)) {
        return replacement::failed;
      }
      struct stat status {};
      if (::fstatat(folder_fd, target, &status, AT_SYMLINK_NOFOLLOW) == 0) {
        continue;
      }
      return errno == ENOENT && plain_rename() ? replacement::placed : replacement::failed;
    }

    struct stat judged {};
    if (::fstat(held.get(), &judged) != 0) {
      return replacement::failed;
    }
    if (const held_descriptor readable(open_for_reading(held.get(), judged)); !replaceable(judged, readable.get())) {
      continue;
    }
    if (move_in(RENAME_EXCHANGE)) {
      // What came out sits under this writer's temporary name now, where no other writer touches it.
      const held_descriptor out_held(::openat(folder_fd, temporary, O_PATH | O_NOFOLLOW | O_CLOEXEC));
      struct stat out {};
      bool replaced = out_held.get() >= 0 && ::fstat(out_held.get(), &out) == 0;
      if (replaced && !unchanged(out, judged, false)) {
        // Another version took the target's place after it was judged: it is judged where it is, and
        // goes back only when it may not be replaced.
        try {
          const held_descriptor readable(open_for_reading(out_held.get(), out));
          replaced = replaceable(out, readable.get());
        } catch (...) {
          (void)move_in(RENAME_EXCHANGE);
          throw;
        }
      }
      if (replaced) {
        ::unlinkat(folder_fd, temporary, 0);
        return replacement::placed;
      }
      // Should going back fail, the new file stays in place and nothing is removed.
      if (!move_in(RENAME_EXCHANGE)) {
        return replacement::placed;
      }
      continue;
    }
    if (errno == ENOENT) {
      continue; // gone meanwhile
    }
    if (!flags_refused(errno)) {
      return replacement::failed;
    }
    struct stat now {};
    if (::fstatat(folder_fd, target, &now, AT_SYMLINK_NOFOLLOW) != 0 || !unchanged(now, judged, true)) {
      continue;
    }
    return plain_rename() ? replacement::placed : replacement::failed;
  }
  errno = EAGAIN;
  return replacement::changed;
}

} // namespace platform::files
