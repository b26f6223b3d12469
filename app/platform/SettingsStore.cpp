#include "platform/UserDefaultsStorage.hpp"

#include "platform/EnvironmentPaths.hpp"
#include "platform/FileState.hpp"
#include "platform/FolderLock.hpp"
#include "platform/ReplaceableFile.hpp"
#include "platform/SettingsFile.hpp"
#include "platform/SettingsText.hpp"
#include "platform/files/regular_file.hpp"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QLoggingCategory>
#include <QMap>
#include <QScopeGuard>
#include <QSet>
#include <QTimer>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

namespace grellan {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Never destroyed: the process-wide store is destroyed among the statics at exit, and says then what it
// could not save.
const QLoggingCategory& logger() {
  static const auto* const category = new QLoggingCategory("org.grellan.settings");
  return *category;
}

// Editors write a file in several steps: it is read once its events stop for this long.
constexpr milliseconds eventsSettle{100};
// A read that fails or loses keys is concluded only once the file stayed as it is for this long: a program
// that rewrites the file in place may have been caught between its truncation and its last write.
constexpr milliseconds changeSettles{250};
// Retries after a failed try (the lock held elsewhere, a failed write, a file changed at every try) wait this
// long, then twice as long each time, up to the most.
constexpr milliseconds firstRetry{250};
constexpr milliseconds longestRetry{8000};
// A program that keeps changing the file between each re-read and rename gets the next try this often in a row.
constexpr int triesInARow = 10;
// At exit, a change still pending waits this long for the lock and for the file to settle.
constexpr milliseconds exitWait{2000};
constexpr milliseconds exitPoll{20};
// A file replaced here is looked at again after this long, and up to this often while another program still
// writes to it.
constexpr milliseconds replacedWatch{250};
constexpr int replacedLooks = 10;
constexpr std::size_t maximumReplaced = 32;

using Values = QMap<QString, QVariant>;

// The settings file's text: what its bytes say, and the text with changes made. The only place that
// decodes or edits it.
namespace FileText {

// What a file's bytes say: its values, and the keys it holds as bare numbers or Booleans though they read as
// text. False when nothing in the file can be read.
bool decode(const QByteArray& bytes, Values& values, QSet<QString>& scalar) {
  const SettingsFile file(bytes);
  const auto read = file.values();
  for (auto entry = read.constBegin(); entry != read.constEnd(); ++entry) {
    values.insert(entry.key(), entry.value());
  }
  // The text itself tells what the values do not: whether a value was written as text.
  scalar = scalarKeys(bytes, read.keys());
  return file.readable();
}

// `text` with entries other programs wrote to replaced files (by key), then the changes made
// here (by key; nothing for a removal), each as an edit of its own lines.
QByteArray edited(QByteArray text, const QMap<QString, std::optional<QString>>& entries,
                  const QMap<QString, std::optional<QVariant>>& changes) {
  for (auto entry = entries.constBegin(); entry != entries.constEnd(); ++entry) {
    text = withSetting(text, entry.key(), entry.value());
  }
  for (auto change = changes.constBegin(); change != changes.constEnd(); ++change) {
    text = withSetting(text, change.key(),
                       change.value() ? std::optional(settingsValueText(*change.value(), false)) : std::nullopt);
  }
  return text;
}

// A value as the file would hold it: two values the file holds alike are one setting.
std::optional<QString> of(const Values& values, const QSet<QString>& scalar, const QString& key) {
  const auto found = values.constFind(key);
  return found == values.constEnd() ? std::nullopt : std::optional(settingsValueText(*found, scalar.contains(key)));
}

} // namespace FileText

// The settings file, shared with the programs that edit it while this one runs (an editor, a script, another
// grellan): a change takes effect here at once and is written once the folder's lock is free, over what the
// file holds then, as an edit of its own key's line; every other line stays as its program wrote it. A change
// made elsewhere is taken in once the file settles, as if made here. The file is opened through ReplaceableFile
// and read by SettingsFile, which also tells a change which line to edit. With no room for a file, the values
// set in this run still hold for it.
//
// A change reaches the file in one sequence, save():
//  1. the folder's lock is tried, never waited for: while another process holds it the change waits;
//  2. the file is read; a read that fails or loses keys while the file is changing waits for it to settle;
//  3. the pending changes are written over its text as edits of their own lines;
//  4. the new file is written beside it and synced;
//  5. just before the rename the file must still be the one read, and the file the swap replaced must be it
//     as read (else it is read again, from 2, a few times in a row);
//  6. the new file is put in place.
// Whatever did not succeed is tried again on one timer that backs off, and at once when the file or its
// folder changes otherwise than by this store's own temporary files.
class SettingsStore final : public UserDefaultsStorage {
public:
  SettingsStore() : path_(configurationFolder() + "/grellan/grellan.conf"), folder_(QFileInfo(path_).absolutePath()) {
    reload();
    retry_.setSingleShot(true);
    QObject::connect(&retry_, &QTimer::timeout, &retry_, [this] { save(); });
    replacedCheck_.setSingleShot(true);
    replacedCheck_.setInterval(replacedWatch);
    QObject::connect(&replacedCheck_, &QTimer::timeout, &replacedCheck_, [this] { save(); });
    reread_.setSingleShot(true);
    QObject::connect(&reread_, &QTimer::timeout, &reread_, [this] {
      if (watcher_) {
        follow();
      }
      if (const auto changed = reload()) {
        announce(*changed);
      }
      save();
    });
    // The watches need the main thread's event loop: a store made before it follows no changes from elsewhere.
    // The timers start only once there is one.
    if (hasEventLoop()) {
      watcher_.emplace();
      QObject::connect(&*watcher_, &QFileSystemWatcher::fileChanged, &reread_, [this] { noticed(); });
      QObject::connect(&*watcher_, &QFileSystemWatcher::directoryChanged, &reread_, [this] { noticed(); });
      follow();
      signature_ = signature();
    }
  }

  ~SettingsStore() override {
    // Nobody is left to tell of changes found now.
    changedElsewhere_ = nullptr;
    exiting_ = true;
    // A last try, and while another program holds the lock or rewrites the file, a few more for a while.
    const auto deadline = Clock::now() + exitWait;
    Outcome outcome = save();
    while (outcome != Outcome::done && outcome != Outcome::failed && Clock::now() < deadline) {
      std::this_thread::sleep_for(exitPoll);
      outcome = save();
    }
    for (const Replaced& file : replaced_) {
      ::close(file.fd);
    }
    if (outcome == Outcome::locked) {
      qCWarning(logger, "%s stayed locked by another program; the last changes of the settings were not saved",
                qUtf8Printable(path_));
    } else if ((!pending_.isEmpty() || !recovered_.isEmpty()) && !saveFailing_) {
      // Another program kept changing the file at each try. A failed write told of itself already.
      qCWarning(logger, "The last changes of the settings were not saved to %s", qUtf8Printable(path_));
    }
  }

  SettingsStore(const SettingsStore&) = delete;
  SettingsStore& operator=(const SettingsStore&) = delete;

  std::optional<QVariant> read(const QString& key) const override {
    const auto found = values_.constFind(key);
    return found == values_.constEnd() ? std::nullopt : std::optional(*found);
  }

  void write(const QString& key, const QVariant& value) override { change(key, value); }

  void remove(const QString& key) override { change(key, std::nullopt); }

  bool storedAsText(const QString& key) const override { return !scalarKeys_.contains(key); }

  void onChangedElsewhere(const std::function<void(const QStringList&)>& changed) override {
    changedElsewhere_ = changed;
  }

private:
  enum class Outcome { done, locked, unsettled, superseded, failed };

  static bool hasEventLoop() { return QCoreApplication::instance() != nullptr; }

  void change(const QString& key, const std::optional<QVariant>& value) {
    pending_.insert(key, value);
    overlay(values_, scalarKeys_, key, value);
    save();
  }

  static void overlay(Values& values, QSet<QString>& scalarKeys, const QString& key,
                      const std::optional<QVariant>& value) {
    if (value) {
      values.insert(key, *value);
    } else {
      values.remove(key);
    }
    scalarKeys.remove(key);
  }

  // The sequence above. Changes found in the file reach their observers once the lock is let go, since an
  // observer may change a key in turn.
  Outcome save() {
    if (pending_.isEmpty() && recovered_.isEmpty() && replaced_.empty()) {
      return Outcome::done;
    }
    QStringList changed;
    Outcome outcome = Outcome::locked;
    {
      const FolderLock lock(folder_);
      if (lock.held()) {
        // Whatever waited for the lock gets its turn now, also when that leaves nothing to write.
        waitingForLock_ = false;
        takeOverReplaced();
        outcome = writeUnderLock(changed);
      }
    }
    if (watcher_) {
      follow();
    }
    changed.removeDuplicates();
    announce(changed);
    retryAfter(outcome);
    return outcome;
  }

  Outcome writeUnderLock(QStringList& changed) {
    for (int attempt = 0; attempt < triesInARow; ++attempt) {
      if (pending_.isEmpty() && recovered_.isEmpty()) {
        return Outcome::done;
      }
      const auto read = reload();
      if (!read) {
        return Outcome::unsettled;
      }
      changed += *read;
      bool superseded = false;
      const auto error = writePending(superseded);
      if (!superseded) {
        // Once until a save succeeds again: a slider's drag writes many times.
        if (error && !saveFailing_) {
          qCWarning(logger, "Cannot save the settings to %s: %s", qUtf8Printable(path_), qUtf8Printable(*error));
        }
        saveFailing_ = error.has_value();
        return error ? Outcome::failed : Outcome::done;
      }
    }
    return Outcome::superseded;
  }

  // The one retry policy: a try that did not succeed is made again on a timer that backs off; a change here
  // tries at once without touching it, and a change of the file elsewhere rereads at once.
  void retryAfter(Outcome outcome) {
    if (outcome == Outcome::locked && !waitingForLock_) {
      qCInfo(logger, "Another program holds %s locked; the change is saved once it lets go", qUtf8Printable(folder_));
      waitingForLock_ = true;
    }
    if (outcome == Outcome::done || outcome == Outcome::unsettled) {
      retryDelay_ = firstRetry;
      retry_.stop();
      return;
    }
    if (!hasEventLoop() || exiting_ || retry_.isActive()) {
      return;
    }
    retry_.start(retryDelay_);
    retryDelay_ = std::min(retryDelay_ * 2, longestRetry);
  }

  // The pending changes over the file's text as last read; `superseded` when the file changed since.
  std::optional<QString> writePending(bool& superseded) {
    if (unreadable_) {
      // Only the file judged unreadable goes aside: one changed since is read again.
      const int fd = platform::files::open_regular_file(QFile::encodeName(path_).toStdString());
      const auto now = fd >= 0 ? FileState::of(fd) : std::nullopt;
      const auto closeFile = qScopeGuard([fd] {
        if (fd >= 0) {
          ::close(fd);
        }
      });
      if (!now || !(*now == *unreadable_)) {
        unreadable_.reset();
        superseded = true;
        return std::nullopt;
      }
      const auto aside = ReplaceableFile::keepAside(path_, ".unreadable");
      if (!aside) {
        return QString("it cannot be read and could not be kept aside");
      }
      qCWarning(logger, "%s could not be read; it is kept as %s", qUtf8Printable(path_), qUtf8Printable(*aside));
      unreadable_.reset();
      readFailing_ = false;
      seen_ = QByteArray();
      state_ = FileState{};
      fileKeys_.clear();
    }
    // What the swap below finds goes to recovered_ anew.
    const auto takingOver = std::exchange(recovered_, {});
    const QByteArray text = FileText::edited(text_, takingOver, pending_);
    const QByteArray readText = text_;
    auto error = ReplaceableFile::write(
        path_, text,
        [&] {
          superseded = FileState::at(path_) != state_;
          return !superseded;
        },
        [&](int old, bool swapped) {
          superseded = !isAsRead(old, readText);
          // One put back is read anew; from one replaced for good, what its program changed is taken over once
          // it stops changing: a program rewriting it in place may be caught half way.
          if (superseded && !swapped) {
            holdReplaced(old, state_.value_or(FileState{}), FileState::of(old).value_or(FileState{}), readText, true);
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
    for (auto change = pending_.constBegin(); change != pending_.constEnd(); ++change) {
      if (change.value()) {
        fileKeys_.insert(change.key());
      } else {
        fileKeys_.remove(change.key());
      }
    }
    // Written over another program's file, they are written once more over the entries it changed.
    if (!superseded) {
      pending_.clear();
    }
    return std::nullopt;
  }

  // Whether the file just replaced is the one read, as it was read, holding `readText`. If so, it is watched a
  // while longer.
  bool isAsRead(int old, const QByteArray& readText) {
    const auto was = FileState::of(old);
    if (!was) {
      return true;
    }
    // The swap itself changed the change time.
    if (state_ && state_->exists && was->sameFile(*state_) && was->size == state_->size &&
        was->modified.tv_sec == state_->modified.tv_sec && was->modified.tv_nsec == state_->modified.tv_nsec) {
      holdReplaced(old, *was, *was, readText, false);
      return true;
    }
    return false;
  }

  // Holds a replaced file a while, as it was when checked (`checked`, holding `text`) and is now: what its
  // program writes to it is taken over once it stops changing, all it changed when `rewritten`, else only what
  // it appended.
  void holdReplaced(int old, const FileState& checked, const FileState& now, const QByteArray& text, bool rewritten) {
    if (const int kept = ::fcntl(old, F_DUPFD_CLOEXEC, 0); kept >= 0) {
      replaced_.push_back({kept, checked, text, Clock::now() + replacedWatch, now, 0, rewritten});
      if (hasEventLoop() && !replacedCheck_.isActive()) {
        replacedCheck_.start();
      }
    }
  }

  // Takes over the entries another program changed in `fd`, a file that held `readText` when this program read
  // it. With `appendedOnly`, only what was added after that text: a file rewritten in place may be caught half
  // written.
  void takeOver(int fd, const QByteArray& readText, bool appendedOnly = false) {
    const auto now = contentOf(fd);
    if (!now || (appendedOnly && !now->startsWith(readText))) {
      return;
    }
    const auto changed = changedEntries(readText, *now);
    for (auto entry = changed.constBegin(); entry != changed.constEnd(); ++entry) {
      recovered_.insert(entry.key(), entry.value());
    }
  }

  static std::optional<QByteArray> contentOf(int fd) {
    if (::lseek(fd, 0, SEEK_SET) != 0) {
      return std::nullopt;
    }
    const auto text = platform::files::read_all(fd, static_cast<std::size_t>(ReplaceableFile::maximumSize));
    return text ? std::optional(QByteArray::fromStdString(*text)) : std::nullopt;
  }

  // Takes over what others appended to replaced files once they stopped writing to them: a file is decided
  // when it stayed as it was since the last look and ends a line, after its last look, when too many are
  // held, or at exit. Under the lock.
  void takeOverReplaced() {
    const auto now = Clock::now();
    for (auto file = replaced_.begin(); file != replaced_.end();) {
      const bool decideNow = exiting_ || replaced_.size() > maximumReplaced;
      if (!decideNow && file->due > now) {
        ++file;
        continue;
      }
      const auto state = FileState::of(file->fd);
      const auto content = state && !(*state == file->state) ? contentOf(file->fd) : std::nullopt;
      if (content && !decideNow && file->looks < replacedLooks &&
          (!(*state == file->looked) || !content->endsWith('\n'))) {
        // Still being written, or its last line not yet ended.
        file->looked = *state;
        ++file->looks;
        file->due = now + replacedWatch;
        ++file;
        continue;
      }
      // Only an append is taken over from a file replaced as read: a writer that opened it before the swap and
      // rewrites it in place may be caught with it cut short, which is no removal of its keys.
      if (content && (file->rewritten || state->size > file->state.size)) {
        takeOver(file->fd, file->text, !file->rewritten);
      }
      ::close(file->fd);
      file = replaced_.erase(file);
    }
    if (!replaced_.empty() && hasEventLoop() && !replacedCheck_.isActive()) {
      replacedCheck_.start();
    }
  }

  // Takes in what the file holds now, with the changes not yet written over it; the keys whose values changed.
  // A file that cannot be read leaves the values as they are, and a regular one is kept aside before the next
  // save. A read that fails or loses keys the file held is concluded only once the file stays so: nothing
  // then, and the file is read again.
  std::optional<QStringList> reload() {
    QByteArray bytes;
    std::optional<FileState> opened;
    Values values;
    QSet<QString> scalarKeys;
    bool decoded = false;
    const auto contents = ReplaceableFile::parse(
        path_,
        [&](int fd) {
          opened = FileState::of(fd);
          const auto text = platform::files::read_all(fd, static_cast<std::size_t>(ReplaceableFile::maximumSize));
          if (!opened || !text) {
            return false;
          }
          bytes = QByteArray::fromStdString(*text);
          // The bytes seen last say what they said then.
          decoded = bytes != seen_;
          return !decoded || FileText::decode(bytes, values, scalarKeys);
        },
        !readFailing_);
    const bool failed = contents.status == ReplaceableFile::Contents::Status::unreadable;
    readFailing_ = failed;
    if (failed && !contents.regularFile) {
      // Nothing another program is writing: no settings, never written over.
      doubt_.reset();
      unreadable_.reset();
      seen_.reset();
      state_.reset();
      return QStringList();
    }
    const bool absent = contents.status == ReplaceableFile::Contents::Status::absent;
    const FileState now = absent ? FileState{} : opened ? *opened : FileState::at(path_).value_or(FileState{});
    const bool losesKeys =
        !failed && (absent || decoded) &&
        std::any_of(fileKeys_.cbegin(), fileKeys_.cend(), [&](const QString& key) { return !values.contains(key); });
    if ((failed || losesKeys) && !settled(now)) {
      return std::nullopt;
    }
    doubt_.reset();
    if (failed) {
      unreadable_ = now;
      seen_.reset();
      state_.reset();
      return QStringList();
    }
    unreadable_.reset();
    state_ = now;
    if (bytes == seen_) {
      return QStringList();
    }
    seen_ = bytes;
    text_ = bytes;
    fileKeys_ = QSet<QString>(values.keyBegin(), values.keyEnd());
    for (auto change = pending_.constBegin(); change != pending_.constEnd(); ++change) {
      overlay(values, scalarKeys, change.key(), change.value());
    }
    QStringList changed;
    QStringList keys = values_.keys() + values.keys();
    keys.removeDuplicates();
    for (const QString& key : keys) {
      if (FileText::of(values_, scalarKeys_, key) != FileText::of(values, scalarKeys, key)) {
        changed.append(key);
      }
    }
    values_ = std::move(values);
    scalarKeys_ = std::move(scalarKeys);
    return changed;
  }

  // Whether a file found in doubt has settled: it stayed so since this store first found it so, for long enough,
  // or by its own change time. Not yet: it is read again when it may have.
  bool settled(const FileState& now) {
    const auto time = Clock::now();
    if (!doubt_ || !(doubt_->state == now)) {
      doubt_ = Doubt{now, time};
    }
    const auto waited = std::chrono::duration_cast<milliseconds>(time - doubt_->since);
    if (waited >= changeSettles || now.untouchedFor(changeSettles)) {
      return true;
    }
    if (hasEventLoop() && !exiting_) {
      reread_.start(std::max(changeSettles - waited, exitPoll));
    }
    return false;
  }

  // An event of the file or of a watched folder: read again soon, unless nothing changed but this store's own
  // temporary files, whose making and removal at each failed try would otherwise start the next one.
  void noticed() {
    auto now = signature();
    if (now == signature_) {
      return;
    }
    signature_ = std::move(now);
    reread_.start(eventsSettle);
  }

  // The watched folders' entries, less this process's temporary files, and the file's own state.
  QStringList signature() const {
    QStringList result;
    const QString own = QString(".tmp.%1.").arg(::getpid());
    for (const QString& folder : watcher_->directories()) {
      const QStringList names =
          QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
      for (const QString& name : names) {
        if (!name.contains(own)) {
          result.append(folder + '/' + name);
        }
      }
    }
    for (const bool followed : {false, true}) {
      struct stat status {};
      const QByteArray name = QFile::encodeName(path_);
      if ((followed ? ::stat(name.constData(), &status) : ::lstat(name.constData(), &status)) == 0) {
        result.append(QString("%1 %2 %3 %4.%5 %6.%7")
                          .arg(status.st_dev)
                          .arg(status.st_ino)
                          .arg(status.st_size)
                          .arg(status.st_mtim.tv_sec)
                          .arg(status.st_mtim.tv_nsec)
                          .arg(status.st_ctim.tv_sec)
                          .arg(status.st_ctim.tv_nsec));
      }
    }
    return result;
  }

  // The nearest folder of `path` that exists: a folder made later shows there.
  static QString nearestFolder(QString path) {
    while (!QFileInfo(path).isDir() && path != QFileInfo(path).absolutePath()) {
      path = QFileInfo(path).absolutePath();
    }
    return path;
  }

  // Watches the file, its folder (or the nearest one above while it is missing) and, where the file or its folder
  // is a link, the folder it leads to, which may be removed and made again (a checkout). Renewed after each
  // change: a watch ends when its file is replaced by a rename or removed, and with its folder.
  void follow() {
    QStringList wanted{nearestFolder(folder_)};
    if (QFileInfo::exists(path_)) {
      wanted.append(path_);
    }
    const auto followLinks = [&wanted](QString link, bool toFolder) {
      for (int links = 0; links < 40 && QFileInfo(link).isSymLink(); ++links) {
        link = QFileInfo(link).symLinkTarget();
        wanted.append(nearestFolder(toFolder ? link : QFileInfo(link).absolutePath()));
      }
    };
    followLinks(path_, false);
    followLinks(folder_, true);
    wanted.removeDuplicates();
    const QStringList watched = watcher_->files() + watcher_->directories();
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
  Values values_;
  // Keys whose value the file holds as a number or a Boolean, though it reads as text.
  QSet<QString> scalarKeys_;
  // Changes set here and not yet written, by key: nothing for a removal.
  QMap<QString, std::optional<QVariant>> pending_;
  // The file's bytes as last read or written, empty for a missing file; nothing while it cannot be read.
  std::optional<QByteArray> seen_;
  // The text the pending changes are written over: the file's as last read or written, kept while it cannot be
  // read.
  QByteArray text_;
  // The keys the file held as last read or written: a read without some of them is in doubt.
  QSet<QString> fileKeys_;
  // The file as last read; nothing when it could not be.
  std::optional<FileState> state_;
  // The file in doubt and since when it is so.
  struct Doubt {
    FileState state;
    Clock::time_point since;
  };
  std::optional<Doubt> doubt_;
  // The regular file judged unreadable, kept aside before the next save.
  std::optional<FileState> unreadable_;
  // A file this program replaced, held for a while: a program that opened it just before the rename (echo >>)
  // may write to it just after, and what it wrote then is taken over into the file.
  struct Replaced {
    int fd;
    FileState state; // when it was checked before the rename
    QByteArray text; // what it held then
    Clock::time_point due;
    FileState looked; // at the last look
    int looks;
    bool rewritten; // changed since it was read, before it was replaced
  };
  std::vector<Replaced> replaced_;
  // Entries others wrote to replaced files, by name in the file, not yet written.
  QMap<QString, std::optional<QString>> recovered_;
  bool readFailing_ = false;
  bool saveFailing_ = false;
  bool waitingForLock_ = false;
  bool exiting_ = false;
  milliseconds retryDelay_ = firstRetry;
  std::function<void(const QStringList&)> changedElsewhere_;
  QStringList signature_;
  QTimer replacedCheck_;
  QTimer retry_;
  QTimer reread_;
  std::optional<QFileSystemWatcher> watcher_;
};

} // namespace

std::unique_ptr<UserDefaultsStorage> makeSettingsStorage() { return std::make_unique<SettingsStore>(); }

} // namespace grellan
