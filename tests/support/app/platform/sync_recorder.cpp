#include "support/app/platform/sync_recorder.hpp"

#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <mutex>

namespace grellan_test {
namespace {

std::mutex mutex;
bool recording = false;
std::vector<FileIdentity> recorded;

} // namespace

FileIdentity identityOf(const char* path) {
  struct stat status {};
  ::stat(path, &status);
  return {status.st_dev, status.st_ino};
}

SyncRecorder::SyncRecorder() {
  const std::lock_guard lock(mutex);
  recording = true;
  recorded.clear();
}

SyncRecorder::~SyncRecorder() {
  const std::lock_guard lock(mutex);
  recording = false;
}

std::vector<FileIdentity> SyncRecorder::synced() const {
  const std::lock_guard lock(mutex);
  return recorded;
}

} // namespace grellan_test

// Defined in the test program, this fsync() is the one its statically linked code calls; the shared
// libraries keep the C library's.
extern "C" int fsync(int fd) {
  {
    const std::lock_guard lock(grellan_test::mutex);
    if (struct stat status{}; grellan_test::recording && ::fstat(fd, &status) == 0) {
      grellan_test::recorded.emplace_back(status.st_dev, status.st_ino);
    }
  }
  return static_cast<int>(::syscall(SYS_fsync, fd));
}
