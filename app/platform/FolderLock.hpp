#pragma once

#include <QString>

namespace grellan {

// An exclusive flock on a folder, taken without waiting, held while the object lives: grellan processes
// take their settings folder's while they re-read the settings file and write their changes, so none writes
// over another's change. No lock while the folder is missing: there is no file to keep yet.
class FolderLock final {
public:
  explicit FolderLock(const QString& folder);
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  // False while another process holds it.
  bool held() const { return held_; }

private:
  int fd_;
  bool held_ = true;
};

} // namespace grellan
