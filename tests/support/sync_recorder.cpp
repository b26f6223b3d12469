#include "support/sync_recorder.hpp"

#include "support/before_rename.hpp"
#include "support/rename_flags_refused.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>

namespace hbd_test {
namespace {

std::mutex mutex;
bool recording = false;
std::vector<sync_recorder::step> recorded;
std::vector<file_identity> unlocked;

// Whether someone holds a flock on the file about to be renamed; true when not recording.
bool held(int directory_fd, const char* path) {
  {
    const std::lock_guard lock(mutex);
    if (!recording) {
      return true;
    }
  }
  const int error = errno;
  const int fd = ::openat(directory_fd, path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  // A lock of this open file would conflict with any other, also this process's own.
  const bool locked = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  if (fd >= 0) {
    ::close(fd);
  }
  errno = error;
  return locked;
}

// Records what now stands at `path` as put in place, when `result` tells the call worked.
int record_rename(int result, int directory_fd, const char* path, bool was_held) {
  const int error = errno;
  {
    const std::lock_guard lock(mutex);
    if (struct stat status{};
        recording && result == 0 && ::fstatat(directory_fd, path, &status, AT_SYMLINK_NOFOLLOW) == 0) {
      recorded.push_back({sync_recorder::step::kind::rename, {status.st_dev, status.st_ino}});
      if (!was_held) {
        unlocked.push_back({status.st_dev, status.st_ino});
      }
    }
  }
  errno = error;
  return result;
}

} // namespace

file_identity identity_of(const char* path) {
  struct stat status {};
  ::stat(path, &status);
  return {status.st_dev, status.st_ino};
}

sync_recorder::sync_recorder() {
  const std::lock_guard lock(mutex);
  recording = true;
  recorded.clear();
  unlocked.clear();
}

sync_recorder::~sync_recorder() {
  const std::lock_guard lock(mutex);
  recording = false;
}

std::vector<file_identity> sync_recorder::synced() const {
  std::vector<file_identity> synced;
  for (const auto& each : steps()) {
    if (each.what == step::kind::sync) {
      synced.push_back(each.identity);
    }
  }
  return synced;
}

std::vector<sync_recorder::step> sync_recorder::steps() const {
  const std::lock_guard lock(mutex);
  return recorded;
}

std::vector<file_identity> sync_recorder::renamed_unlocked() const {
  const std::lock_guard lock(mutex);
  return unlocked;
}

} // namespace hbd_test

// Defined in the test program, these (as fsync() below) are the ones its statically linked code calls; renameat2()
// also refuses flags while a rename_flags_refused exists, and rename() runs its action.
extern "C" int rename(const char* from, const char* to) {
  hbd_test::before_plain_rename();
  hbd_test::before_renaming_onto(to);
  const bool held = hbd_test::held(AT_FDCWD, from);
  return hbd_test::record_rename(static_cast<int>(::syscall(SYS_renameat, AT_FDCWD, from, AT_FDCWD, to)), AT_FDCWD, to,
                                 held);
}

extern "C" int renameat(int from_directory, const char* from, int to_directory, const char* to) {
  hbd_test::before_renaming_onto(to);
  const bool held = hbd_test::held(from_directory, from);
  return hbd_test::record_rename(static_cast<int>(::syscall(SYS_renameat, from_directory, from, to_directory, to)),
                                 to_directory, to, held);
}

extern "C" int renameat2(int from_directory, const char* from, int to_directory, const char* to, unsigned flags) {
  if (hbd_test::refuses_rename(from_directory, from, to_directory, to, flags)) {
    return -1;
  }
  hbd_test::before_renaming_onto(to);
  const bool held = hbd_test::held(from_directory, from);
  return hbd_test::record_rename(
      static_cast<int>(::syscall(SYS_renameat2, from_directory, from, to_directory, to, flags)), to_directory, to,
      held);
}

extern "C" int link(const char* from, const char* to) {
  const bool held = hbd_test::held(AT_FDCWD, from);
  return hbd_test::record_rename(::linkat(AT_FDCWD, from, AT_FDCWD, to, 0), AT_FDCWD, to, held);
}

// Defined in the test program, this fsync() is the one its statically linked code calls; the shared
// libraries keep the C library's.
extern "C" int fsync(int fd) {
  {
    const std::lock_guard lock(hbd_test::mutex);
    if (struct stat status{}; hbd_test::recording && ::fstat(fd, &status) == 0) {
      hbd_test::recorded.push_back({hbd_test::sync_recorder::step::kind::sync, {status.st_dev, status.st_ino}});
    }
  }
  return static_cast<int>(::syscall(SYS_fsync, fd));
}
