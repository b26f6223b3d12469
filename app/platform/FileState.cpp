/*
 * Snapshots a file's identity, size and times from stat or fstat, so that two snapshots compared
 * with == tell a replacement from a change in place, and a snapshot can say whether its change
 * time has gone quiet.
 */
#include "platform/FileState.hpp"

#include <QFile>

#include <time.h>

#include <cerrno>

namespace grellan {
namespace {

bool sameTime(const timespec& one, const timespec& other) {
  return one.tv_sec == other.tv_sec && one.tv_nsec == other.tv_nsec;
}

std::chrono::nanoseconds sinceEpoch(const timespec& time) {
  return std::chrono::seconds(time.tv_sec) + std::chrono::nanoseconds(time.tv_nsec);
}

} // namespace

FileState FileState::of(const struct stat& status) {
  return {true, status.st_dev, status.st_ino, status.st_size, status.st_mtim, status.st_ctim};
}

std::optional<FileState> FileState::at(const QString& path) {
  struct stat status {};
  if (::stat(QFile::encodeName(path).constData(), &status) == 0) {
    return of(status);
  }
  // A missing file or a non-folder on its path is a known answer, a state with exists false; any
  // other failure gives nothing.
  return errno == ENOENT || errno == ENOTDIR ? std::optional(FileState{}) : std::nullopt;
}

std::optional<FileState> FileState::of(int fd) {
  struct stat status {};
  if (::fstat(fd, &status) != 0) {
    return std::nullopt;
  }
  return of(status);
}

bool FileState::untouchedFor(std::chrono::milliseconds quiet) const {
  // The kernel stamps files with its coarse clock.
  timespec now{};
  if (!exists || ::clock_gettime(CLOCK_REALTIME_COARSE, &now) != 0) {
    return false;
  }
  // A change at 100.0 s with now at 100.4 s gives an age of 400 ms, under a quiet of 500 ms:
  // false.
  const auto age = sinceEpoch(now) - sinceEpoch(changed);
  return age >= quiet;
}

bool operator==(const FileState& one, const FileState& other) {
  return one.exists == other.exists && one.device == other.device && one.inode == other.inode &&
         one.size == other.size && sameTime(one.modified, other.modified) && sameTime(one.changed, other.changed);
}

} // namespace grellan
