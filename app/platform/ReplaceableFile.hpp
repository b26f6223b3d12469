#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

namespace grellan {

// Files another program or the user can replace (the settings file, engine.json, the backend's
// state files, desktop entries): one of them may turn into a FIFO, a folder or a link to a device.
// They are opened only when they are regular files, never blocking, and up to a size cap.
namespace ReplaceableFile {

// Far above any file the application reads.
inline constexpr qint64 maximumSize = qint64{1} << 20;

struct Contents {
  enum class Status { read, absent, unreadable };
  Status status = Status::absent;
  QByteArray bytes;
  // Whether a regular file stands at the path (read or not): what a save would replace.
  bool regularFile = false;
};

// The file's bytes. A missing file is absent without a word; anything else that cannot be read (no
// regular file, too large, no permission) is unreadable, with one warning naming the path.
Contents read(const QString& path);

// For a reader that wants the open file rather than its bytes: opens the file as read() does and hands
// `parser` the descriptor, which it must leave open. The status and warning read() would give, without
// the bytes; unreadable, with a warning, when `parser` answers false. Without `warn`, no warning: for a
// reader that told of this file already.
Contents parse(const QString& path, const std::function<bool(int fd)>& parser, bool warn = true);

// Replaces the file (the one a link leads to) with `bytes`, through a new file of this write's own,
// "<file>.tmp.<pid>.<n>", locked until it is renamed over the file once every byte reached the disk;
// then the folder (and the parent of each folder made for it) is synced, so the change survives a
// power cut. On any failure before the rename the old file stays; once the new file is in place the
// write succeeded, and a folder that cannot be synced is only a warning. First removes what writers killed part way
// left beside the file. Creates its missing folders for the user only; the file keeps the old one's mode (new: the
// user's only), never writable by others. Refuses when something else than a regular file stands
// there. The error's description on failure.
// For a writer that merged its change into what the file held: with `stillCurrent`, the rename waits for its
// answer and happens only when it is true (nobody replaced or changed the file meanwhile); on false the old
// file stays and the write fails. With `replaced`, the new file and the old one change places in one step
// where the file system can, and `replaced` gets the file thus replaced, open for reading (whoever put it
// there last), with `swapped` true: answering false puts it back, and the write fails as with
// `stillCurrent`; should another program have saved the file between the two swaps, its file is put in
// place (or kept aside as "<file>.kept"). Where no swap is possible it gets the file at the path just before
// the rename, with `swapped` false, and its answer is not heard. Nothing when there was no file. A missing
// file is made only where none appeared meanwhile.
std::optional<QString> write(const QString& path, const QByteArray& bytes,
                             const std::function<bool()>& stillCurrent = {},
                             const std::function<bool(int fd, bool swapped)>& replaced = {});

// Renames the file (or the one at `from` instead, beside it) to the first free name of `path` + `suffix`,
// then `.2`, `.3` ... appended; never over an existing file, also where the file system refuses a rename
// that replaces nothing. The new path, or nothing when no name was free or the rename failed.
std::optional<QString> keepAside(const QString& path, const QString& suffix, const QString& from = {});

} // namespace ReplaceableFile
} // namespace grellan
