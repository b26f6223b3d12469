#include "support/sync_recorder.hpp"

#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <mutex>

namespace hbd_test {
namespace {

std::mutex mutex;
bool recording = false;
std::vector<file_identity> recorded;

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
}

sync_recorder::~sync_recorder() {
  const std::lock_guard lock(mutex);
  recording = false;
}

std::vector<file_identity> sync_recorder::synced() const {
  const std::lock_guard lock(mutex);
  return recorded;
}

} // namespace hbd_test

// Defined in the test program, this fsync() is the one its statically linked code calls; the shared
// libraries keep the C library's.
extern "C" int fsync(int fd) {
  {
    const std::lock_guard lock(hbd_test::mutex);
    if (struct stat status{}; hbd_test::recording && ::fstat(fd, &status) == 0) {
      hbd_test::recorded.emplace_back(status.st_dev, status.st_ino);
    }
  }
  return static_cast<int>(::syscall(SYS_fsync, fd));
}
