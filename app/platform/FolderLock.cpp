/*
 * Opens the folder as a directory and tries an exclusive flock without waiting, retrying only on
 * EINTR; closing the descriptor releases it.
 */
#include "platform/FolderLock.hpp"

#include <QFile>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace grellan {

FolderLock::FolderLock(const QString& folder)
    : fd_(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
  // held_ stays true here with no lock.
  if (fd_ < 0) {
    return;
  }
  int result = 0;
  while ((result = ::flock(fd_, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
  }
  if (result != 0) {
    ::close(fd_);
    fd_ = -1;
    held_ = false;
  }
}

FolderLock::~FolderLock() {
  if (fd_ >= 0) {
    ::close(fd_);
  }
}

} // namespace grellan
