#include "platform/ReplaceableFile.hpp"

#include "platform/files/regular_file.hpp"

#include <QFileInfo>
#include <QLoggingCategory>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstring>

namespace grellan::ReplaceableFile {
namespace {

Q_LOGGING_CATEGORY(logger, "org.grellan.files")

Contents unreadable(const QString& path, const QString& reason, bool regularFile) {
  qCWarning(logger, "Cannot read %s: %s", qUtf8Printable(path), qUtf8Printable(reason));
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

QByteArray parentOf(const QByteArray& folder) {
  const qsizetype slash = folder.lastIndexOf('/');
  return slash > 0 ? folder.left(slash) : QByteArray("/");
}

// Makes a renamed entry survive a power cut. A file system that cannot sync a folder has nothing to
// make durable there.
bool syncFolder(const QByteArray& folder) {
  const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    return false;
  }
  const bool synced = ::fsync(fd) == 0 || errno == EINVAL || errno == ENOTSUP;
  const int error = errno;
  ::close(fd);
  errno = error;
  return synced;
}

// A writer's temporary file is "<target>.tmp.<pid>.<n>", as the library's writer names its own: the pid
// tells a later write whether the writer still runs. O_EXCL: two writes never share one, and nothing
// already at the name is written through.
int createTemporaryFile(const QByteArray& target, QByteArray& name) {
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = target + ".tmp." + QByteArray::number(::getpid()) + "." + QByteArray::number(counter++);
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd >= 0 || errno != EEXIST) {
      return fd;
    }
  }
  return -1;
}

bool allDigits(const QByteArray& text) {
  return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A process of another user still counts: it is there, only not ours to signal.
bool running(const QByteArray& pid) {
  bool parsed = false;
  const int number = pid.toInt(&parsed);
  return !parsed || number <= 0 || ::kill(number, 0) == 0 || errno == EPERM;
}

// Whether `entry` is a temporary file of `name` whose writer was killed part way: one of a process
// that no longer runs, or one of mkstemp's ".<name>.XXXXXX" that earlier versions wrote through.
bool staleTemporaryFile(const QByteArray& entry, const QByteArray& name) {
  const QByteArray earlier = "." + name + ".";
  if (entry.startsWith(earlier) && entry.size() == earlier.size() + 6) {
    return std::all_of(entry.begin() + earlier.size(), entry.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
  }
  const QByteArray prefix = name + ".tmp.";
  if (!entry.startsWith(prefix)) {
    return false;
  }
  const QList<QByteArray> parts = entry.mid(prefix.size()).split('.');
  return parts.size() == 2 && allDigits(parts[0]) && allDigits(parts[1]) && !running(parts[0]);
}

// What killed writes of the file left in its folder; a running writer's file stays.
void removeStaleTemporaryFiles(const QByteArray& folder, const QByteArray& name) {
  DIR* entries = ::opendir(folder.constData());
  if (entries == nullptr) {
    return;
  }
  while (const dirent* entry = ::readdir(entries)) {
    if (staleTemporaryFile(entry->d_name, name)) {
      ::unlinkat(::dirfd(entries), entry->d_name, 0);
    }
  }
  ::closedir(entries);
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
Contents failed(const QString& path, int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
      return {};
    case EINVAL:
      return unreadable(path, "it is not a regular file", false);
    case EFBIG:
      return unreadable(path, tooLarge(), true);
    default: {
      struct stat status {};
      return unreadable(path, errorText(error),
                        ::stat(QFile::encodeName(path).constData(), &status) == 0 && S_ISREG(status.st_mode));
    }
  }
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

Contents parse(const QString& path, const std::function<bool(int fd)>& parser) {
  const int fd = platform::files::open_regular_file(QFile::encodeName(path).toStdString());
  if (fd < 0) {
    return failed(path, errno);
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
    return failed(path, error);
  }
  if (!parsed) {
    return unreadable(path, "its contents cannot be read", true);
  }
  return {Contents::Status::read, {}, true};
}

std::optional<QString> write(const QString& path, const QByteArray& bytes) {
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
  QByteArray temporary;
  const int fd = createTemporaryFile(targetName, temporary);
  if (fd < 0) {
    return QString("cannot create a file in %1: %2").arg(folder, errorText(errno));
  }
  // Every byte must be on the disk before the rename: a full disk would otherwise leave an empty file.
  const bool written = ::fchmod(fd, mode) == 0 && writeAll(fd, bytes) && ::fsync(fd) == 0;
  const int error = errno;
  if (::close(fd) != 0 || !written || ::rename(temporary.constData(), targetName.constData()) != 0) {
    const int failure = written ? errno : error;
    ::unlink(temporary.constData());
    return QString("cannot write %1: %2").arg(target, errorText(failure));
  }
  // Until the folders are synced, a power cut can take back the rename, or the new folders with it.
  QList<QByteArray> entriesIn{folderName};
  for (const QByteArray& made : madeFolders) {
    entriesIn.append(parentOf(made));
  }
  for (const QByteArray& changed : entriesIn) {
    if (!syncFolder(changed)) {
      return QString("cannot sync the folder %1: %2").arg(QFile::decodeName(changed), errorText(errno));
    }
  }
  return std::nullopt;
}

std::optional<QString> keepAside(const QString& path, const QString& suffix) {
  const QByteArray from = QFile::encodeName(path);
  for (int attempt = 1; attempt <= 100; ++attempt) {
    const QString aside = attempt == 1 ? path + suffix : QString("%1%2.%3").arg(path, suffix).arg(attempt);
    // Never over an existing name, also when one appears between two attempts.
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, QFile::encodeName(aside).constData(), RENAME_NOREPLACE) ==
        0) {
      return aside;
    }
    if (errno != EEXIST) {
      return std::nullopt;
    }
  }
  return std::nullopt;
}

} // namespace grellan::ReplaceableFile
