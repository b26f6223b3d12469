#pragma once

#include <sys/types.h>

#include <utility>
#include <vector>

namespace hbd_test {

// A file or folder by its identity: device and inode.
using file_identity = std::pair<dev_t, ino_t>;

file_identity identity_of(const char* path);

// While it exists, every fsync() of the code in this test program is recorded, in order,
// by the identity of what it synced (it still syncs): what a power cut would find on the disk. One
// at a time.
class sync_recorder final {
public:
  sync_recorder();
  ~sync_recorder();

  sync_recorder(const sync_recorder&) = delete;
  sync_recorder& operator=(const sync_recorder&) = delete;

  std::vector<file_identity> synced() const;
};

} // namespace hbd_test
