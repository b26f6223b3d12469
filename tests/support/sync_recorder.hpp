#pragma once

#include <sys/types.h>

#include <compare>
#include <utility>
#include <vector>

namespace hbd_test {

// A file or folder by its identity: device and inode.
using file_identity = std::pair<dev_t, ino_t>;

file_identity identity_of(const char* path);

// While it exists, every fsync() of the code in this test program is recorded, in order,
// by the identity of what it synced (it still syncs): what a power cut would find on the disk. So is
// every rename, renameat, renameat2 or link that worked, by the identity of the file it put in place: a sync
// that must make a rename durable comes after it. One at a time.
class sync_recorder final {
public:
  struct step {
    enum class kind { sync, rename };
    kind what;
    file_identity identity;
    auto operator<=>(const step&) const = default;
  };

  sync_recorder();
  ~sync_recorder();

  sync_recorder(const sync_recorder&) = delete;
  sync_recorder& operator=(const sync_recorder&) = delete;

  // The syncs alone.
  std::vector<file_identity> synced() const;
  // Syncs and renames, in the order they happened.
  std::vector<step> steps() const;
  // Of the files renamed into place, those nobody held flock'ed as they were renamed: a writer that let go
  // of its lock before its rename, when another writer may take its file for a dead one's and remove it.
  std::vector<file_identity> renamed_unlocked() const;
};

inline sync_recorder::step synced_step(file_identity identity) { return {sync_recorder::step::kind::sync, identity}; }
inline sync_recorder::step renamed_step(file_identity identity) {
  return {sync_recorder::step::kind::rename, identity};
}

} // namespace hbd_test
