#include "platform/UserDefaults.hpp"

#include "platform/EnvironmentPaths.hpp"
#include "platform/Installed.hpp"
#include "platform/ReplaceableFile.hpp"
#include "platform/SettingsText.hpp"
#include "platform/files/regular_file.hpp"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QLoggingCategory>
#include <QMap>
#include <QSet>
#include <QSettings>
#include <QTimer>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

namespace grellan {
namespace {

Q_LOGGING_CATEGORY(logger, "org.grellan.settings")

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

// Held while this program re-reads the settings file and writes its change, so two grellan processes never
// write over each other's change. Editors and scripts take no lock: what they write is read before the next
// change. No lock while the folder is missing: there is no file to keep yet.
class FolderLock final {
public:
  explicit FolderLock(const QString& folder) {
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      fd_ = fd;
      return;
    }
    // Another grellan holds it from its re-read to its rename only, but one stopped there must not hold
    // the main thread: the wait goes to a thread of its own, and past the bound the change goes on unlocked.
    // An abandoned wait lets the lock go as soon as it gets it.
    struct Wait {
      std::mutex mutex;
      std::condition_variable done;
      bool taken = false;
      bool abandoned = false;
    };
    auto wait = std::make_shared<Wait>();
    std::thread([wait, fd] {
      while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
      }
      const std::lock_guard lock(wait->mutex);
      if (wait->abandoned) {
        ::close(fd);
        return;
      }
      wait->taken = true;
      wait->done.notify_one();
    }).detach();
    std::unique_lock lock(wait->mutex);
    if (wait->done.wait_for(lock, std::chrono::seconds(2), [&] { return wait->taken; })) {
      fd_ = fd;
    } else {
      wait->abandoned = true;
      qCWarning(logger, "Another grellan has held %s locked for 2 seconds; the change is written without the lock",
                qUtf8Printable(folder));
    }
  }
  ~FolderLock() {
    if (fd_ >= 0) {
      ::close(fd_);
    }
  }
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

private:
  int fd_ = -1;
};

// The settings file, shared with the programs that edit it while this one runs (an editor, a script): a
// change re-reads the file and writes its key over what the file holds now, keeping every other key, and a
// change made elsewhere is taken in once the file or its folder reports it, as if made here. The file is read
// through ReplaceableFile (QSettings would open a FIFO at the path blocking, and read the file again whenever
// it changed). With no room for a file, the values set in this run still hold for it.
class SettingsStorage final : public UserDefaultsStorage {
public:
  SettingsStorage() : path_(configurationFolder() + "/grellan/grellan.conf"), folder_(QFileInfo(path_).absolutePath()) {
    reload();
    // The watches need the main thread's event loop; a store made before it follows no changes from elsewhere.
    if (QCoreApplication::instance() != nullptr) {
      watcher_.emplace();
      // Editors write a file in several steps: it is read once they are done.
      settle_.setSingleShot(true);
      settle_.setInterval(100);
      QObject::connect(&*watcher_, &QFileSystemWatcher::fileChanged, &settle_, qOverload<>(&QTimer::start));
      QObject::connect(&*watcher_, &QFileSystemWatcher::directoryChanged, &settle_, qOverload<>(&QTimer::start));
      QObject::connect(&settle_, &QTimer::timeout, &settle_, [this] {
        follow();
        announce(reload());
      });
      follow();
    }
  }

  std::optional<QVariant> read(const QString& key) const override { return values_.read(key); }

  void write(const QString& key, const QVariant& value) override {
    change(key, [&] { values_.write(key, value); });
  }

  void remove(const QString& key) override {
    change(key, [&] { values_.remove(key); });
  }

  bool storedAsText(const QString& key) const override { return !scalarKeys_.contains(key); }

  void onChangedElsewhere(std::function<void(const QStringList&)> changed) override {
    changedElsewhere_ = std::move(changed);
  }

private:
  // The key's change over what the file holds now. Changes found in the file reach their observers once the
  // lock is let go, since an observer may change a key in turn.
  void change(const QString& key, const std::function<void()>& edit) {
    QStringList changed;
    {
      const FolderLock lock(folder_);
      changed = reload();
      changed.removeAll(key);
      edit();
      scalarKeys_.remove(key);
      save();
    }
    if (watcher_) {
      follow();
    }
    announce(changed);
  }

  // Takes in what the file holds now, unless it cannot be read: the values then stay, and a regular file is
  // kept aside before the next save. The keys whose values changed.
  QStringList reload() {
    std::optional<QByteArray> bytes;
    MemoryStorage values;
    QSet<QString> scalarKeys;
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
    }
    if (bytes == seen_) {
      return {};
    }
    seen_ = bytes;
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
  // QSettings opens a path, here the one that names the open file, and takes what it read as a whole.
  bool readSettings(int fd, std::optional<QByteArray>& bytes, MemoryStorage& values, QSet<QString>& scalar) {
    const auto text = platform::files::read_all(fd, static_cast<std::size_t>(ReplaceableFile::maximumSize));
    if (!text) {
      return false;
    }
    bytes = QByteArray::fromStdString(*text);
    if (bytes == seen_) {
      return true;
    }
    const QString openFile = QString("/proc/self/fd/%1").arg(fd);
    // Without /proc that name leads nowhere, and QSettings would read no settings at all from it.
    struct stat opened {};
    struct stat named {};
    if (::fstat(fd, &opened) != 0 || ::stat(QFile::encodeName(openFile).constData(), &named) != 0 ||
        opened.st_dev != named.st_dev || opened.st_ino != named.st_ino) {
      return false;
    }
    bool read = false;
    {
      const QSettings settings(openFile, QSettings::IniFormat);
      const QStringList keys = settings.allKeys();
      for (const QString& key : keys) {
        values.write(key, settings.value(key));
      }
      // The text itself tells what QSettings does not: whether a value was written as text.
      scalar = scalarKeys(*bytes, keys);
      read = settings.status() == QSettings::NoError;
    }
    // QSettings remembers a file by its name and trusts that while its size and time stay: a later file
    // at the same descriptor number could read as this one. An empty file under the name ends that.
    if (const int empty = ::open("/dev/null", O_RDONLY | O_CLOEXEC); empty >= 0) {
      ::dup3(empty, fd, O_CLOEXEC);
      ::close(empty);
      const QSettings forget(openFile, QSettings::IniFormat);
    }
    return read;
  }

  void save() {
    std::optional<QString> error;
    if (unreadable_) {
      if (const auto aside = ReplaceableFile::keepAside(path_, ".unreadable")) {
        qCWarning(logger, "%s could not be read; it is kept as %s", qUtf8Printable(path_), qUtf8Printable(*aside));
        unreadable_ = false;
        readFailing_ = false;
        seen_ = QByteArray();
      } else {
        error = QString("it cannot be read and could not be kept aside");
      }
    }
    if (!unreadable_) {
      const QByteArray text = settingsText(values_.values(), scalarKeys_);
      error = ReplaceableFile::write(path_, text);
      if (!error) {
        seen_ = text;
      }
    }
    // Once until a save succeeds again: a slider's drag writes many times.
    if (error && !saveFailing_) {
      qCWarning(logger, "Cannot save the settings to %s: %s", qUtf8Printable(path_), qUtf8Printable(*error));
    }
    saveFailing_ = error.has_value();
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
  // The file's bytes as last read or written, empty for a missing file; nothing while it cannot be read.
  std::optional<QByteArray> seen_;
  bool unreadable_ = false;
  bool readFailing_ = false;
  bool saveFailing_ = false;
  std::function<void(const QStringList&)> changedElsewhere_;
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

ObservationToken UserDefaults::observe(const QString& key, bool initial, Observer observer) {
  if (initial) {
    observer(value(key));
  }
  return observers_.add(key, std::move(observer));
}

} // namespace grellan
