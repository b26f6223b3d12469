#include "platform/ReplaceableFile.hpp"

#include "platform/files/new_name.hpp"
#include "platform/files/regular_file.hpp"
#include "platform/files/temporary_file.hpp"

#include <QFileInfo>
#include <QLoggingCategory>
#include <QScopeGuard>

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>

namespace grellan::ReplaceableFile {
namespace {

Q_LOGGING_CATEGORY(logger, "org.grellan.files")

Contents unreadable(const QString& path, const QString& reason, bool regularFile, bool warn = true) {
  if (warn) {
    qCWarning(logger, "Cannot read %s: %s", qUtf8Printable(path), qUtf8Printable(reason));
  }
  return {Contents::Status::unreadable, {}, regularFile};
}

QString tooLarge() { return QString("it is larger than %1 bytes").arg(maximumSize); }

QString errorText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// Creates the folder and those above it that are missing, each for its owner only, whatever the umask.
// Adds each folder it made to `made`, outermost first.
bool makeFolder(const QByteArray& folder, QList<QByteArray>& made) {
  if (struct stat status{}; ::stat(folder.constData(), &status) == 0) {
    errno = ENOTDIR;
    return S_ISDIR(status.st_mode);
  }
  const qsizetype slash = folder.lastIndexOf('/');
  if (slash > 0 && !makeFolder(folder.left(slash), made)) {
    return false;
  }
  if (::mkdir(folder.constData(), S_IRWXU) != 0) {
    return errno == EEXIST;
  }
  made.append(folder);
  return ::chmod(folder.constData(), S_IRWXU) == 0;
}

// Leftovers of mkstemp's ".<name>.XXXXXX", through which earlier versions wrote: a writer killed part
// way left them, and no running writer uses the name any more.
void removeEarlierTemporaryFiles(const QByteArray& folder, const QByteArray& name) {
  DIR* entries = ::opendir(folder.constData());
  if (entries == nullptr) {
    return;
  }
  const QByteArray earlier = "." + name + ".";
  while (const dirent* entry = ::readdir(entries)) {
    const QByteArray entryName(entry->d_name);
    if (entryName.startsWith(earlier) && entryName.size() == earlier.size() + 6 &&
        std::all_of(entryName.begin() + earlier.size(), entryName.end(),
                    [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; })) {
      ::unlinkat(::dirfd(entries), entry->d_name, 0);
    }
  }
  ::closedir(entries);
}

// What killed writes of the file left in its folder; a running writer's file stays.
void removeStaleTemporaryFiles(const QByteArray& folder, const QByteArray& name) {
  const std::string targetName = name.toStdString();
  platform::files::remove_stale_temporary_files(folder.toStdString(),
                                                [&](std::string_view target) { return target == targetName; });
  removeEarlierTemporaryFiles(folder, name);
}

// Goes on after short and interrupted writes; false, with errno set, at the first failure.
bool writeAll(int fd, const QByteArray& bytes) {
  const char* next = bytes.constData();
  auto left = static_cast<std::size_t>(bytes.size());
  while (left > 0) {
    const ssize_t written = ::write(fd, next, left);
    if (written < 0) {
      if (errno == EINTR) {
        continue;
      }
      return false;
    }
    next += written;
    left -= static_cast<std::size_t>(written);
  }
  return true;
}

// What read() answers when opening or reading the file failed with `error`.
Contents failed(const QString& path, int error, bool warn = true) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
      return {};
    case EINVAL:
      return unreadable(path, "it is not a regular file", false, warn);
    case EFBIG:
      return unreadable(path, tooLarge(), true, warn);
    default: {
      struct stat status {};
      return unreadable(path, errorText(error),
                        ::stat(QFile::encodeName(path).constData(), &status) == 0 && S_ISREG(status.st_mode), warn);
    }
  }
}

enum class Placed { yes, refused, failed };

// Whether the file at `path` is the one open as `fd`.
bool isOpenAs(const std::string& path, int fd) {
  struct stat named {};
  struct stat opened {};
  return ::lstat(path.c_str(), &named) == 0 && ::fstat(fd, &opened) == 0 && named.st_dev == opened.st_dev &&
         named.st_ino == opened.st_ino;
}

bool refusedByFileSystem(int error) { return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP; }

// After the new file and the old one changed places: the old one, now at the temporary name, goes to
// `replaced`, which keeps the new file in place or puts the old one back. A program that saved between the
// two swaps made the newest file: it is put in place too, never left at the temporary name.
Placed afterSwap(const std::string& temporary, const QByteArray& target, int ours,
                 const std::function<bool(int fd, bool swapped)>& replaced, const std::function<bool()>& exchange) {
  const int old = ::open(temporary.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
  const auto closeOld = qScopeGuard([old] {
    if (old >= 0) {
      ::close(old);
    }
  });
  struct stat status {};
  const bool regular = old >= 0 && ::fstat(old, &status) == 0 && S_ISREG(status.st_mode);
  if (regular && replaced(old, true)) {
    ::unlink(temporary.c_str());
    return Placed::yes;
  }
  // Something else than a regular file had taken the old one's place, or the writer refused the file it
  // found: it goes back. Should that fail, nothing is removed.
  if (!exchange()) {
    return Placed::yes;
  }
  if (ours >= 0 && !isOpenAs(temporary, ours)) {
    // The file that came back is the newest save; what it swaps with is the one refused, now stale. Whatever
    // else ends at the temporary name is kept aside, never left for the next write to remove.
    if (exchange() && old >= 0 && isOpenAs(temporary, old)) {
      ::unlink(temporary.c_str());
    } else {
      keepAside(QFile::decodeName(target), ".kept", QFile::decodeName(QByteArray::fromStdString(temporary)));
    }
  }
  errno = regular ? 0 : EINVAL;
  return regular ? Placed::refused : Placed::failed;
}

// Puts the new file, open as `ours`, in the target's place. With `replaced`, the two change places where the
// file system can, so that the file replaced is the one at the path at that very moment, whoever put it
// there: `replaced` gets it and may refuse it, which puts it back. Without a swap it gets the file at the
// path just before the rename, and cannot. A missing file is made only where none appeared meanwhile (one
// that did is swapped on the next attempt). errno is set on failure.
Placed putInPlace(const std::string& temporary, const QByteArray& target, int ours,
                  const std::function<bool(int fd, bool swapped)>& replaced) {
  if (!replaced) {
    return ::rename(temporary.c_str(), target.constData()) == 0 ? Placed::yes : Placed::failed;
  }
  const auto exchange = [&] {
    return ::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, target.constData(), RENAME_EXCHANGE) == 0;
  };
  const auto create = [&] {
    return platform::files::rename_without_replacing(AT_FDCWD, temporary, AT_FDCWD, target.toStdString());
  };
  for (int attempt = 0; attempt < 3; ++attempt) {
    if (exchange()) {
      return afterSwap(temporary, target, ours, replaced, exchange);
    }
    if (errno != ENOENT && !refusedByFileSystem(errno)) {
      return Placed::failed;
    }
    // No swap on this file system: the file at the path just before the rename.
    const int old = errno == ENOENT ? -1 : ::open(target.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (old < 0 && errno == ENOENT) {
      if (create()) {
        return Placed::yes;
      }
      if (errno != EEXIST) {
        return Placed::failed;
      }
      continue;
    }
    const bool renamed = ::rename(temporary.c_str(), target.constData()) == 0;
    const int error = errno;
    if (old >= 0) {
      if (renamed) {
        replaced(old, false);
      }
      ::close(old);
    }
    errno = error;
    return renamed ? Placed::yes : Placed::failed;
  }
  return Placed::failed;
}

} // namespace

Contents read(const QString& path) {
  // Without blocking: a FIFO with no writer would hold the open for ever.
  const auto bytes =
      platform::files::read_regular_file(QFile::encodeName(path).toStdString(), static_cast<std::size_t>(maximumSize));
  if (bytes) {
    return {Contents::Status::read, QByteArray::fromStdString(*bytes), true};
  }
  return failed(path, errno);
}

Contents parse(const QString& path, const std::function<bool(int fd)>& parser, bool warn) {
  const int fd = platform::files::open_regular_file(QFile::encodeName(path).toStdString());
  if (fd < 0) {
    return failed(path, errno, warn);
  }
  int error = 0;
  if (struct stat status{}; ::fstat(fd, &status) != 0) {
    error = errno;
  } else if (status.st_size > maximumSize) {
    error = EFBIG;
  }
  const bool parsed = error == 0 && parser(fd);
  ::close(fd);
  if (error != 0) {
    return failed(path, error, warn);
  }
  if (!parsed) {
    return unreadable(path, "its contents cannot be read", true, warn);
  }
  return {Contents::Status::read, {}, true};
}

std::optional<QString> write(const QString& path, const QByteArray& bytes, const std::function<bool()>& stillCurrent,
                             const std::function<bool(int fd, bool swapped)>& replaced) {
  const QFileInfo entry(path);
  QString target = path;
  if (entry.exists()) {
    // A link (a dotfiles setup) stays a link: the file it leads to is replaced, only if it is one.
    target = entry.canonicalFilePath();
    if (!QFileInfo(target).isFile()) {
      return QString("%1 is not a regular file").arg(path);
    }
  } else if (entry.isSymLink()) {
    return QString("the link %1 leads nowhere").arg(path);
  }
  const QString folder = QFileInfo(target).absolutePath();
  const QByteArray folderName = QFile::encodeName(folder);
  QList<QByteArray> madeFolders;
  if (!makeFolder(folderName, madeFolders)) {
    return QString("cannot create the folder %1: %2").arg(folder, errorText(errno));
  }
  const QByteArray targetName = QFile::encodeName(target);
  removeStaleTemporaryFiles(folderName, QFile::encodeName(QFileInfo(target).fileName()));
  // The old file's mode stays, but never writable by others: a login entry they could edit would run
  // their code as this user.
  mode_t mode = S_IRUSR | S_IWUSR;
  if (struct stat old{}; ::stat(targetName.constData(), &old) == 0) {
    mode = old.st_mode & (ALLPERMS & ~(S_IWGRP | S_IWOTH));
  }
  std::string temporary;
  const int fd = platform::files::create_temporary_file_beside(targetName.toStdString(), S_IRUSR | S_IWUSR, temporary);
  if (fd < 0) {
    return QString("cannot create a file in %1: %2").arg(folder, errorText(errno));
  }
  // The lock on the file, which tells other writers that it is in use, stays until the rename is done.
  const int lock = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  // Every byte must be on the disk before the rename: a full disk would otherwise leave an empty file.
  const bool written = ::fchmod(fd, mode) == 0 && writeAll(fd, bytes) && ::fsync(fd) == 0;
  const int error = errno;
  const bool closed = ::close(fd) == 0;
  const int closeError = errno;
  // Checked last, after the slow sync: the time left for a change to slip in is the rename's own.
  bool current = !written || !closed || !stillCurrent || stillCurrent();
  const Placed placed =
      closed && written && current ? putInPlace(temporary, targetName, lock, replaced) : Placed::failed;
  current = current && placed != Placed::refused;
  const bool renamed = placed == Placed::yes;
  const int failure = !written ? error : !closed ? closeError : errno;
  // Only this write's own file goes: another program's save may have ended under its name.
  if (!renamed && (lock < 0 || isOpenAs(temporary, lock))) {
    ::unlink(temporary.c_str());
  }
  if (lock >= 0) {
    ::close(lock);
  }
  if (!current) {
    return QString("%1 changed while it was being written").arg(target);
  }
  if (!renamed) {
    return QString("cannot write %1: %2").arg(target, errorText(failure));
  }

  // The file is in place: a folder that cannot be synced is a warning, not a failed write.
  const auto outermostMade =
      madeFolders.isEmpty() ? std::nullopt : std::optional<std::string>(madeFolders.front().toStdString());
  platform::files::sync_directories_after_rename(
      folderName.toStdString(), outermostMade, [](const std::string& changed, int syncError) {
        qCWarning(logger, "Cannot sync the folder %s: %s", changed.c_str(), qUtf8Printable(errorText(syncError)));
      });
  return std::nullopt;
}

std::optional<QString> keepAside(const QString& path, const QString& suffix, const QString& from) {
  const std::string source = QFile::encodeName(from.isEmpty() ? path : from).toStdString();
  for (int attempt = 1; attempt <= 100; ++attempt) {
    const QString aside = attempt == 1 ? path + suffix : QString("%1%2.%3").arg(path, suffix).arg(attempt);
    // Never over an existing name, also when one appears between two attempts.
    if (platform::files::rename_without_replacing(AT_FDCWD, source, AT_FDCWD, QFile::encodeName(aside).toStdString())) {
      return aside;
    }
    if (errno != EEXIST) {
      return std::nullopt;
    }
  }
  return std::nullopt;
}

} // namespace grellan::ReplaceableFile
