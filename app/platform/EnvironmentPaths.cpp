#include "platform/EnvironmentPaths.hpp"

#include <QDir>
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

} // namespace

QString configurationFolder() {
  const QByteArray value = qgetenv("XDG_CONFIG_HOME");
  const char* reason = unusableFolderReason(value);
  if (reason == nullptr) {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
  }
  const QString fallback = QDir::homePath() + "/.config";
  // Every file asks again; once a value is enough.
  static QMutex mutex;
  static QByteArray warnedFor;
  if (const QMutexLocker lock(&mutex); warnedFor != value) {
    warnedFor = value;
    qCWarning(logger, "XDG_CONFIG_HOME=%s is %s; grellan keeps its own files in %s", value.constData(), reason,
              qUtf8Printable(fallback));
  }
  return fallback;
}

void dropUnusableTemporaryFolder() {
  struct stat status {};
  if (const char* value = std::getenv("TMPDIR");
      value != nullptr && *value != '\0' &&
      (*value != '/' || ::stat(value, &status) != 0 || !S_ISDIR(status.st_mode))) {
    qCWarning(logger, "TMPDIR=%s is not a folder; it is ignored", value);
    ::unsetenv("TMPDIR");
  }
}

} // namespace grellan
