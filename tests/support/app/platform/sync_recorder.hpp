#pragma once

#include <sys/types.h>

#include <utility>
#include <vector>

namespace grellan_test {

// A file or folder by its identity: device and inode.
using FileIdentity = std::pair<dev_t, ino_t>;

FileIdentity identityOf(const char* path);

// While it exists, every fsync() of the application's code in this test program is recorded, in order,
// by the identity of what it synced (it still syncs): what a power cut would find on the disk. One at a
// time.
class SyncRecorder final {
public:
  SyncRecorder();
  ~SyncRecorder();

  SyncRecorder(const SyncRecorder&) = delete;
  SyncRecorder& operator=(const SyncRecorder&) = delete;

  std::vector<FileIdentity> synced() const;
};

} // namespace grellan_test
