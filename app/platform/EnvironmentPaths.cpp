#include "platform/EnvironmentPaths.hpp"

#include <QDir>
#include <QHash>
#include <QLoggingCategory>
#include <QMutex>
#include <QStandardPaths>

#include <sys/stat.h>

#include <cstdlib>

namespace grellan {
namespace {

Q_LOGGING_CATEGORY(logger, "org.grellan.main")

// Why a Qt path cannot take the folder as given, or null when it can.
const char* unusableFolderReason(const QByteArray& value) {
  if (value.isEmpty()) {
    return nullptr;
  }
  if (!value.startsWith('/')) {
    return "not an absolute path";
  }
  if (QFile::encodeName(QFile::decodeName(value)) != value) {
    return "not UTF-8";
  }
  return nullptr;
}

// Whether the variable's value differs from the one last warned of: every file asks again, and once
// a value is enough.
bool firstWarningFor(const QByteArray& name, const QByteArray& value) {
  static QMutex mutex;
  static QHash<QByteArray, QByteArray> warnedFor;
  const QMutexLocker lock(&mutex);
  if (const auto warned = warnedFor.constFind(name); warned != warnedFor.constEnd() && *warned == value) {
    return false;
  }
  warnedFor.insert(name, value);
  return true;
}

} // namespace

QString configurationFolder() {
  const QByteArray value = qgetenv("XDG_CONFIG_HOME");
  const char* reason = unusableFolderReason(value);
  if (reason == nullptr) {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
  }
  QString fallback = QDir::homePath() + "/.config";
  if (firstWarningFor("XDG_CONFIG_HOME", value)) {
    qCWarning(logger, "XDG_CONFIG_HOME=%s is %s; grellan keeps its own files in %s", value.constData(), reason,
              qUtf8Printable(fallback));
  }
  return fallback;
}

QString temporaryFolder() {
  const QByteArray value = qgetenv("TMPDIR");
  struct stat status {};
  if (value.isEmpty() ||
      (value.startsWith('/') && ::stat(value.constData(), &status) == 0 && S_ISDIR(status.st_mode))) {
    return QDir::tempPath();
  }
  if (firstWarningFor("TMPDIR", value)) {
    qCWarning(logger, "TMPDIR=%s is not a folder; grellan keeps its temporary files in /tmp", value.constData());
  }
  return "/tmp";
}

} // namespace grellan
