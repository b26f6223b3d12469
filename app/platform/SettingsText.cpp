#include "platform/SettingsText.hpp"

#include <QHash>
#include <QStringList>

#include <utility>

namespace grellan {
namespace {

QString escapedKey(const QString& key) {
  QString result;
  for (const QChar character : key) {
    const char16_t code = character.unicode();
    if (code == '/') {
      result += '\\';
    } else if ((code >= 'a' && code <= 'z') || (code >= 'A' && code <= 'Z') || (code >= '0' && code <= '9') ||
               code == '_' || code == '-' || code == '.') {
      result += character;
    } else if (code <= 0xff) {
      result += QString("%%1").arg(code, 2, 16, QChar('0')).toUpper();
    } else {
      result += QString("%U%1").arg(code, 4, 16, QChar('0')).toUpper();
    }
  }
  return result;
}

// In quotes, so commas, semicolons and outer spaces stay part of the text; a leading "@" is doubled,
// or it would announce a typed value.
QString quoted(const QString& text) {
  QString result = text.startsWith('@') ? "\"@" : "\"";
  for (const QChar character : text) {
    switch (character.unicode()) {
      case '"':
      case '\\':
        result += '\\';
        result += character;
        break;
      case '\n':
        result += "\\n";
        break;
      case '\r':
        result += "\\r";
        break;
      case '\t':
        result += "\\t";
        break;
      default:
        result += character;
    }
  }
  return result + '"';
}

QString valueText(const QVariant& value) {
  switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
      return value.toString();
    case QMetaType::QStringList:
    case QMetaType::QVariantList: {
      // An empty list reads back as an empty text, which the typed reads take for one.
      QStringList items;
      for (const QString& item : value.toStringList()) {
        items.append(quoted(item));
      }
      return items.join(", ");
    }
    default:
      return value.isValid() ? quoted(value.toString()) : QString("@Invalid()");
  }
}

bool isScalar(const QString& text) {
  bool number = false;
  text.toDouble(&number);
  return number || text == "true" || text == "false";
}

} // namespace

QByteArray settingsText(const QMap<QString, QVariant>& values, const QSet<QString>& scalarKeys) {
  QString text = "[General]\n";
  for (auto entry = values.constBegin(); entry != values.constEnd(); ++entry) {
    text += escapedKey(entry.key()) + '=' + settingsValueText(entry.value(), scalarKeys.contains(entry.key())) + '\n';
  }
  return text.toUtf8();
}

QString settingsValueText(const QVariant& value, bool scalar) {
  // A number or Boolean read from the file as text is written back as it came, or the next start
  // would read it as a text.
  return scalar && isScalar(value.toString()) ? value.toString() : valueText(value);
}

QSet<QString> scalarKeys(const QByteArray& text, const QStringList& keys) {
  // Whether each key holds a bare scalar, by the key as settingsText writes it: a key of another section
  // than [General] (or the lines before any) comes with its section's name; the last line of a key counts,
  // as in QSettings.
  QHash<QString, bool> scalar;
  QString section;
  bool continued = false;
  for (const QByteArray& rawLine : text.split('\n')) {
    const QString line = QString::fromUtf8(rawLine).trimmed();
    // A line ending in a backslash goes on in the next one, which is no key of its own.
    const bool wasContinued = std::exchange(continued, line.endsWith('\\'));
    if (wasContinued) {
      continue;
    }
    if (line.startsWith('[')) {
      const bool general = line.compare("[General]", Qt::CaseInsensitive) == 0;
      section = general ? QString() : line.mid(1, line.indexOf(']') - 1).trimmed() + '\\';
      continue;
    }
    const qsizetype equals = line.indexOf('=');
    if (equals < 0) {
      continue;
    }
    // Outside quotes a semicolon starts a comment.
    const QString value = line.mid(equals + 1).trimmed();
    scalar.insert(section + line.left(equals).trimmed(),
                  !value.startsWith('"') && isScalar(value.section(';', 0, 0).trimmed()));
  }
  QSet<QString> result;
  for (const QString& key : keys) {
    if (scalar.value(escapedKey(key))) {
      result.insert(key);
    }
  }
  return result;
}

} // namespace grellan
