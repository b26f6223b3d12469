#pragma once

#include <QString>

#include <sys/stat.h>
#include <sys/types.h>

#include <chrono>
#include <optional>

namespace grellan {

// What tells one state of a file from another: a replacement changes the identity, a change in place the
// size or the times.
struct FileState {
  bool exists = false;
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec modified{};
  timespec changed{};

  static FileState of(const struct stat& status);
  // The file at `path` now (the one a link leads to); nothing when that cannot be told.
  static std::optional<FileState> at(const QString& path);
  // The file open as `fd`; nothing when that cannot be told.
  static std::optional<FileState> of(int fd);

  bool sameFile(const FileState& other) const { return device == other.device && inode == other.inode; }
  // Whether nothing changed the file for `quiet` by its own change time: one that stays so is no longer
  // written. A change time ahead of the clock (a clock set back) is never old.
  bool untouchedFor(std::chrono::milliseconds quiet) const;

  friend bool operator==(const FileState& one, const FileState& other);
};

} // namespace grellan
