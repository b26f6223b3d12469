#include "platform/UserDefaults.hpp"

#include "platform/EnvironmentPaths.hpp"
#include "platform/Installed.hpp"
#include "platform/ReplaceableFile.hpp"
#include "platform/SettingsFile.hpp"
#include "platform/SettingsText.hpp"
#include "platform/files/regular_file.hpp"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QLoggingCategory>
#include <QMap>
#include <QSet>
#include <QTimer>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <memory>
#include <utility>
#include <vector>

namespace grellan {
namespace {

// Never destroyed: the process-wide store is destroyed among the statics at exit, and says then what it
// could not save.
const QLoggingCategory& logger() {
  static const auto* const category = new QLoggingCategory("org.grellan.settings");
  return *category;
}

// Values in memory only; the settings file's storage keeps its values in one between saves.
class MemoryStorage final : public UserDefaultsStorage {
public:
  std::optional<QVariant> read(const QString& key) const override {
    const auto found = values_.constFind(key);
    if (found == values_.constEnd()) {
      return std::nullopt;
    }
    return found.value();
  }

  void write(const QString& key, const QVariant& value) override { values_.insert(key, value); }
  void remove(const QString& key) override { values_.remove(key); }
  bool storedAsText(const QString&) const override { return true; }

  const QMap<QString, QVariant>& values() const { return values_; }

private:
  QMap<QString, QVariant> values_;
};

bool sameTime(const timespec& one, const timespec& other) {
  return one.tv_sec == other.tv_sec && one.tv_nsec == other.tv_nsec;
}

// What tells one state of the settings file from another: a replacement changes the identity, a change in
// place the size or the times.
struct FileState {
  bool exists = false;
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec modified{};
  timespec changed{};

  static FileState of(const struct stat& status) {
    return {true, status.st_dev, status.st_ino, status.st_size, status.st_mtim, status.st_ctim};
  }

  // The file at `path` now; nothing when that cannot be told.
  static std::optional<FileState> at(const QString& path) {
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) == 0) {
      return of(status);
    }
    return errno == ENOENT || errno == ENOTDIR ? std::optional(FileState{}) : std::nullopt;
  }

  friend bool operator==(const FileState& one, const FileState& other) {
    return one.exists == other.exists && one.device == other.device && one.inode == other.inode &&
           one.size == other.size && sameTime(one.modified, other.modified) && sameTime(one.changed, other.changed);
  }
};

// Taken, without waiting, while this program re-reads the settings file and writes its changes, so two
// grellan processes never write over each other's change. Editors and scripts take no lock: a write checks
// before its rename that they changed nothing. No lock while the folder is missing: there is no file to keep
// yet.
class FolderLock final {
public:
  explicit FolderLock(const QString& folder)
      : fd_(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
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
  ~FolderLock() {
    if (fd_ >= 0) {
      ::close(fd_);
    }
  }
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  bool held() const { return held_; }

private:
  int fd_;
  bool held_ = true;
};

// The settings file, shared with the programs that edit it while this one runs (an editor, a script, another
// grellan): a change takes effect here at once and is written once the folder's lock is free, over what the
// file holds then, as an edit of its own key's line; every other line stays as its program wrote it. A change
// made elsewhere is taken in once the file or its folder reports it, as if made here. The file is opened
// through ReplaceableFile and read by SettingsFile, which also tells a change which line to edit. With no
// room for a file, the values set in this run still hold for it.
class SettingsStorage final : public UserDefaultsStorage {
public:
  SettingsStorage() : path_(configurationFolder() + "/grellan/grellan.conf"), folder_(QFileInfo(path_).absolutePath()) {
    reload();
    retry_.setSingleShot(true);
    retry_.setInterval(250);
    QObject::connect(&retry_, &QTimer::timeout, &retry_, [this] { save(); });
    replacedCheck_.setSingleShot(true);
    replacedCheck_.setInterval(replacedWatch);
    QObject::connect(&replacedCheck_, &QTimer::timeout, &replacedCheck_, [this] { save(); });
    // The watches need the main thread's event loop: a store made before it follows no changes from elsewhere.
    // The timers start only once there is one.
    if (QCoreApplication::instance() != nullptr) {
      startFollowing();
    }
  }

  ~SettingsStorage() override {
    // Nobody is left to tell of changes found now.
    changedElsewhere_ = nullptr;
    for (Replaced& file : replaced_) {
      file.due = {};
    }
    save();
    for (const Replaced& file : replaced_) {
      ::close(file.fd);
    }
    if (waitingForLock_) {
      qCWarning(logger, "%s stayed locked by another program; the last changes of the settings were not saved",
                qUtf8Printable(path_));
    } else if ((!pending_.isEmpty() || !recovered_.isEmpty()) && !saveFailing_) {
      // Another program kept changing the file at each try. A failed write told of itself already.
      qCWarning(logger, "The last changes of the settings were not saved to %s", qUtf8Printable(path_));
    }
  }

  SettingsStorage(const SettingsStorage&) = delete;
  SettingsStorage& operator=(const SettingsStorage&) = delete;

  std::optional<QVariant> read(const QString& key) const override { return values_.read(key); }

  void write(const QString& key, const QVariant& value) override { change(key, value); }

  void remove(const QString& key) override { change(key, std::nullopt); }

  bool storedAsText(const QString& key) const override { return !scalarKeys_.contains(key); }

  void onChangedElsewhere(const std::function<void(const QStringList&)>& changed) override {
    changedElsewhere_ = changed;
  }

private:
  // Editors write a file in several steps: it is read once they are done. Watches the file and its folder.
  void startFollowing() {
    watcher_.emplace();
    settle_.setSingleShot(true);
    settle_.setInterval(100);
    QObject::connect(&*watcher_, &QFileSystemWatcher::fileChanged, &settle_, qOverload<>(&QTimer::start));
    QObject::connect(&*watcher_, &QFileSystemWatcher::directoryChanged, &settle_, qOverload<>(&QTimer::start));
    QObject::connect(&settle_, &QTimer::timeout, &settle_, [this] {
      follow();
      announce(reload());
      save();
    });
    follow();
  }

  void change(const QString& key, const std::optional<QVariant>& value) {
    pending_.insert(key, value);
    overlay(values_, scalarKeys_, key, value);
    save();
  }

  static void overlay(MemoryStorage& values, QSet<QString>& scalarKeys, const QString& key,
                      const std::optional<QVariant>& value) {
    if (value) {
      values.write(key, *value);
    } else {
      values.remove(key);
    }
    scalarKeys.remove(key);
  }

  // Writes the changes not yet written, unless another program holds the lock: they then wait, in this
  // program's values already, for the lock's next try. Changes found in the file reach their observers once
  // the lock is let go, since an observer may change a key in turn.
  void save() {
    if (pending_.isEmpty() && recovered_.isEmpty() && replaced_.empty()) {
      return;
    }
    QStringList changed;
    {
      const FolderLock lock(folder_);
      // Held: whatever waited for it gets its turn now, also when that leaves nothing to write.
      if (lock.held()) {
        waitingForLock_ = false;
        takeOverReplaced();
      }
      if (lock.held() && pending_.isEmpty() && recovered_.isEmpty()) {
        return;
      }
      if (!lock.held()) {
        if (!waitingForLock_) {
          qCInfo(logger, "Another program holds %s locked; the change is saved once it lets go",
                 qUtf8Printable(folder_));
        }
        waitingForLock_ = true;
        if (QCoreApplication::instance() != nullptr) {
          retry_.start();
        }
        return;
      }
      // A program that keeps changing the file in place between each re-read and rename gets the next try.
      std::optional<QString> error;
      bool superseded = true;
      for (int attempt = 0; attempt < 10 && superseded; ++attempt) {
        changed += reload();
        superseded = false;
        error = writePending(superseded);
      }
      if (superseded) {
        if (QCoreApplication::instance() != nullptr) {
          retry_.start();
        }
      } else {
        // Once until a save succeeds again: a slider's drag writes many times.
        if (error && !saveFailing_) {
          qCWarning(logger, "Cannot save the settings to %s: %s", qUtf8Printable(path_), qUtf8Printable(*error));
        }
        saveFailing_ = error.has_value();
      }
    }
    if (watcher_) {
      follow();
    }
    changed.removeDuplicates();
    announce(changed);
  }

  // The pending changes over the file's text as last read; `superseded` when the file changed since.
  std::optional<QString> writePending(bool& superseded) {
    if (unreadable_) {
      const auto aside = ReplaceableFile::keepAside(path_, ".unreadable");
      if (!aside) {
        return QString("it cannot be read and could not be kept aside");
      }
      qCWarning(logger, "%s could not be read; it is kept as %s", qUtf8Printable(path_), qUtf8Printable(*aside));
      unreadable_ = false;
      readFailing_ = false;
      seen_ = QByteArray();
      state_ = FileState{};
    }
    QByteArray text = text_;
    // What the swap below finds goes to recovered_ anew.
    const auto takingOver = std::exchange(recovered_, {});
    for (auto entry = takingOver.constBegin(); entry != takingOver.constEnd(); ++entry) {
      text = withSetting(text, entry.key(), entry.value());
    }
    for (auto change = pending_.constBegin(); change != pending_.constEnd(); ++change) {
      text = withSetting(text, change.key(),
                         change.value() ? std::optional(settingsValueText(*change.value(), false)) : std::nullopt);
    }
    const QByteArray readText = text_;
    auto error = ReplaceableFile::write(
        path_, text,
        [&] {
          superseded = FileState::at(path_) != state_;
          return !superseded;
        },
        [&](int old, bool swapped) {
          superseded = !isAsRead(old, readText);
          // One put back is read anew; from one replaced for good, what its program changed is taken over.
          if (superseded && !swapped) {
            takeOver(old, readText);
          }
          return !superseded || !swapped;
        });
    if (error) {
      for (auto entry = takingOver.constBegin(); entry != takingOver.constEnd(); ++entry) {
        if (!recovered_.contains(entry.key())) {
          recovered_.insert(entry.key(), entry.value());
        }
      }
      return error;
    }
    // Entries taken over from elsewhere reach this program's values when the file is read next, as a change
    // made elsewhere.
    seen_ = takingOver.isEmpty() && recovered_.isEmpty() ? std::optional(text) : std::nullopt;
    text_ = text;
    // Written over another program's file, they are written once more over the entries it changed.
    if (!superseded) {
      pending_.clear();
    }
    return std::nullopt;
  }

  // Whether the file just replaced is the one read, as it was read, holding `readText`. If so, it is watched a
  // while longer.
  bool isAsRead(int old, const QByteArray& readText) {
    struct stat status {};
    if (::fstat(old, &status) != 0) {
      return true;
    }
    const FileState was = FileState::of(status);
    // The swap itself changed the change time.
    if (state_ && state_->exists && was.device == state_->device && was.inode == state_->inode &&
        was.size == state_->size && sameTime(was.modified, state_->modified)) {
      if (const int kept = ::fcntl(old, F_DUPFD_CLOEXEC, 0); kept >= 0) {
        replaced_.push_back({kept, was, readText, std::chrono::steady_clock::now() + replacedWatch});
        if (QCoreApplication::instance() != nullptr && !replacedCheck_.isActive()) {
          replacedCheck_.start();
        }
      }
      return true;
    }
    return false;
  }

  // Takes over the entries another program changed in `fd`, a file that held `readText` when this program read it.
  // With `appendedOnly`, only what was added after that text: a file rewritten in place may be caught half written.
  void takeOver(int fd, const QByteArray& readText, bool appendedOnly = false) {
    if (::lseek(fd, 0, SEEK_SET) != 0) {
      return;
    }
    if (const auto text = platform::files::read_all(fd, static_cast<std::size_t>(ReplaceableFile::maximumSize))) {
      const QByteArray now = QByteArray::fromStdString(*text);
      if (appendedOnly && !now.startsWith(readText)) {
        return;
      }
      const auto changed = changedEntries(readText, now);
      for (auto entry = changed.constBegin(); entry != changed.constEnd(); ++entry) {
        recovered_.insert(entry.key(), entry.value());
      }
    }
  }

  // Takes over what others wrote to replaced files once they were watched long enough, or all of them when
  // too many are held. Under the lock.
  void takeOverReplaced() {
    const auto now = std::chrono::steady_clock::now();
    while (!replaced_.empty() && (replaced_.size() > maximumReplaced || replaced_.front().due <= now)) {
      const Replaced file = replaced_.front();
      replaced_.erase(replaced_.begin());
      struct stat status {};
      // Only an append is taken over: a writer that opened the file before the swap and rewrites it in place may
      // be caught with it cut short, which is no removal of its keys.
      if (::fstat(file.fd, &status) == 0 && status.st_size > file.state.size) {
        takeOver(file.fd, file.text, true);
      }
      ::close(file.fd);
    }
    if (!replaced_.empty() && QCoreApplication::instance() != nullptr && !replacedCheck_.isActive()) {
      replacedCheck_.start();
    }
  }

  // Takes in what the file holds now, with the changes not yet written over it, unless it cannot be read:
  // the values then stay, and a regular file is kept aside before the next save. The keys whose values
  // changed.
  QStringList reload() {
    std::optional<QByteArray> bytes;
    MemoryStorage values;
    QSet<QString> scalarKeys;
    state_.reset();
    const auto contents = ReplaceableFile::parse(
        path_, [&](int fd) { return readSettings(fd, bytes, values, scalarKeys); }, !readFailing_);
    readFailing_ = contents.status == ReplaceableFile::Contents::Status::unreadable;
    unreadable_ = readFailing_ && contents.regularFile;
    if (readFailing_) {
      seen_.reset();
      return {};
    }
    // A missing file holds no settings, as an empty one.
    if (contents.status == ReplaceableFile::Contents::Status::absent) {
      bytes = QByteArray();
      state_ = FileState{};
    }
    if (bytes == seen_) {
      return {};
    }
    seen_ = bytes;
    text_ = *bytes;
    for (auto change = pending_.constBegin(); change != pending_.constEnd(); ++change) {
      overlay(values, scalarKeys, change.key(), change.value());
    }
    QStringList changed;
    const auto textOf = [](const MemoryStorage& storage, const QSet<QString>& scalar, const QString& key) {
      const auto value = storage.read(key);
      return value ? std::optional(settingsValueText(*value, scalar.contains(key))) : std::nullopt;
    };
    QStringList keys = values_.values().keys() + values.values().keys();
    keys.removeDuplicates();
    for (const QString& key : keys) {
      if (textOf(values_, scalarKeys_, key) != textOf(values, scalarKeys, key)) {
        changed.append(key);
      }
    }
    values_ = std::move(values);
    scalarKeys_ = std::move(scalarKeys);
    return changed;
  }

  // Reads the open file into `values`, unless its bytes are those seen last; hands the bytes out.
  bool readSettings(int fd, std::optional<QByteArray>& bytes, MemoryStorage& values, QSet<QString>& scalar) {
    struct stat opened {};
    if (::fstat(fd, &opened) != 0) {
      return false;
    }
    const auto text = platform::files::read_all(fd, static_cast<std::size_t>(ReplaceableFile::maximumSize));
    if (!text) {
      return false;
    }
    state_ = FileState::of(opened);
    bytes = QByteArray::fromStdString(*text);
    if (bytes == seen_) {
      return true;
    }
    const SettingsFile file(*bytes);
    const auto read = file.values();
    for (auto entry = read.constBegin(); entry != read.constEnd(); ++entry) {
      values.write(entry.key(), entry.value());
    }
    // The text itself tells what the values do not: whether a value was written as text.
    scalar = scalarKeys(*bytes, read.keys());
    return file.readable();
  }

  // Watches the file and its folder, or the folder above while there is none. Renewed after each change: a
  // watch ends when its file is replaced by a rename or removed, and with its folder.
  void follow() {
    QStringList wanted;
    if (QFileInfo(folder_).isDir()) {
      wanted.append(folder_);
      if (QFileInfo::exists(path_)) {
        wanted.append(path_);
      }
    } else if (const QString above = QFileInfo(folder_).absolutePath(); QFileInfo(above).isDir()) {
      wanted.append(above);
    }
    QStringList watched = watcher_->files() + watcher_->directories();
    for (const QString& path : watched) {
      if (!wanted.contains(path)) {
        watcher_->removePath(path);
      }
    }
    for (const QString& path : wanted) {
      if (!watched.contains(path)) {
        watcher_->addPath(path);
      }
    }
  }

  void announce(const QStringList& changed) const {
    if (!changed.isEmpty() && changedElsewhere_) {
      changedElsewhere_(changed);
    }
  }

  const QString path_;
  const QString folder_;
  MemoryStorage values_;
  // Keys whose value the file holds as a number or a Boolean, though it reads as text.
  QSet<QString> scalarKeys_;
  // Changes set here and not yet written, by key: nothing for a removal.
  QMap<QString, std::optional<QVariant>> pending_;
  // The file's bytes as last read or written, empty for a missing file; nothing while it cannot be read.
  std::optional<QByteArray> seen_;
  // The text the pending changes are written over: the file's as last read or written, kept while it cannot be
  // read.
  QByteArray text_;
  // The file as last read; nothing when it could not be.
  std::optional<FileState> state_;
  // A file this program replaced, held for a while: a program that opened it just before the rename (echo >>)
  // may write to it just after, and what it wrote then is taken over into the file.
  struct Replaced {
    int fd;
    FileState state; // when it was checked before the rename
    QByteArray text; // what it held then
    std::chrono::steady_clock::time_point due;
  };
  static constexpr std::chrono::milliseconds replacedWatch{250};
  static constexpr std::size_t maximumReplaced = 32;
  std::vector<Replaced> replaced_;
  // Entries others wrote to replaced files, by key, not yet written.
  QMap<QString, std::optional<QString>> recovered_;
  bool unreadable_ = false;
  bool readFailing_ = false;
  bool saveFailing_ = false;
  bool waitingForLock_ = false;
  std::function<void(const QStringList&)> changedElsewhere_;
  QTimer replacedCheck_;
  QTimer retry_;
  QTimer settle_;
  std::optional<QFileSystemWatcher> watcher_;
};

} // namespace

std::unique_ptr<UserDefaultsStorage> makeSettingsStorage() { return std::make_unique<SettingsStorage>(); }
std::unique_ptr<UserDefaultsStorage> makeMemoryStorage() { return std::make_unique<MemoryStorage>(); }

UserDefaults::UserDefaults(std::unique_ptr<UserDefaultsStorage> storage) : storage_(std::move(storage)) {
  storage_->onChangedElsewhere([this](const QStringList& keys) {
    for (const QString& key : keys) {
      observers_.deliver(key, value(key));
      elsewhereObservers_.deliver(key, value(key));
    }
  });
}

UserDefaults& UserDefaults::standard() {
  return Installed<UserDefaults>::get([] { return std::make_unique<UserDefaults>(makeSettingsStorage()); });
}

std::unique_ptr<UserDefaults> UserDefaults::setStandard(std::unique_ptr<UserDefaults> replacement) {
  return Installed<UserDefaults>::replace(std::move(replacement));
}

std::optional<QVariant> UserDefaults::value(const QString& key) const { return storage_->read(key); }

// The settings file keeps text, so each typed read also accepts the text form of its type.
std::optional<bool> UserDefaults::boolValue(const QString& key) const {
  const auto stored = value(key);
  if (!stored) {
    return std::nullopt;
  }
  if (stored->typeId() == QMetaType::Bool) {
    return stored->toBool();
  }
  const QString text = stored->toString();
  if (text == "true" || text == "false") {
    return text == "true";
  }
  bool ok = false;
  const double number = stored->toDouble(&ok);
  return ok ? std::optional<bool>(number != 0.0) : std::nullopt;
}

std::optional<qint64> UserDefaults::integerValue(const QString& key) const {
  const auto stored = value(key);
  if (!stored) {
    return std::nullopt;
  }
  bool ok = false;
  const qlonglong number = stored->toLongLong(&ok);
  return ok ? std::optional<qint64>(number) : std::nullopt;
}

std::optional<double> UserDefaults::doubleValue(const QString& key) const {
  const auto stored = value(key);
  if (!stored) {
    return std::nullopt;
  }
  bool ok = false;
  const double number = stored->toDouble(&ok);
  return ok ? std::optional<double>(number) : std::nullopt;
}

std::optional<QString> UserDefaults::stringValue(const QString& key) const {
  const auto stored = value(key);
  if (!stored || !stored->canConvert<QString>() || stored->typeId() == QMetaType::QStringList) {
    return std::nullopt;
  }
  return stored->toString();
}

std::optional<QStringList> UserDefaults::stringListValue(const QString& key) const {
  const auto stored = value(key);
  if (!stored) {
    return std::nullopt;
  }
  if (stored->typeId() == QMetaType::QStringList || stored->typeId() == QMetaType::QVariantList) {
    return stored->toStringList();
  }
  // The settings file reads a one-element list back as plain text, and an empty one as "".
  if (stored->typeId() == QMetaType::QString && storage_->storedAsText(key)) {
    const QString text = stored->toString();
    return text.isEmpty() ? QStringList() : QStringList{text};
  }
  return std::nullopt;
}

void UserDefaults::setValue(const QString& key, const QVariant& value) {
  storage_->write(key, value);
  observers_.deliver(key, value);
}

void UserDefaults::remove(const QString& key) {
  storage_->remove(key);
  observers_.deliver(key, std::nullopt);
}

ObservationToken UserDefaults::observeChangesElsewhere(const QString& key, Observer observer) {
  return elsewhereObservers_.add(key, std::move(observer));
}

ObservationToken UserDefaults::observe(const QString& key, bool initial, Observer observer) {
  if (initial) {
    observer(value(key));
  }
  return observers_.add(key, std::move(observer));
}

} // namespace grellan
