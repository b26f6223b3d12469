#include "platform/DesktopEntry.hpp"

#include <QStringList>

#include <functional>

namespace grellan {
namespace {

// Calls `use` with each key and value of the "Desktop Entry" group, in the order of the text.
void forEachDesktopEntryKey(const QByteArray& text, const std::function<void(const QString&, const QString&)>& use) {
  bool inGroup = false;
  for (const QString& rawLine : QString::fromUtf8(text).split('\n')) {
    const QString line = rawLine.trimmed();
    if (line.startsWith('[')) {
      inGroup = line == "[Desktop Entry]";
      continue;
    }
    const qsizetype equals = line.indexOf('=');
    if (!inGroup || line.startsWith('#') || equals <= 0) {
      continue;
    }
    use(line.left(equals).trimmed(), line.mid(equals + 1).trimmed());
  }
}

// One argument of an Exec= value, quoted: escaped so that no character ends the line, the quote or the
// value, or reads as a field code.
QString quotedArgument(const QString& argument) {
  QString value = "\"";
  for (const QChar character : argument) {
    switch (character.unicode()) {
      // Escaped inside the quotes with a backslash, which the string value then doubles.
      case '"':
      case '`':
      case '$':
        value += "\\\\" + QString(character);
        break;
      case '\\':
        value += "\\\\\\\\";
        break;
      case '%':
        value += "%%";
        break;
      // String escapes: a raw line break would end the entry's line.
      case '\n':
        value += "\\n";
        break;
      case '\r':
        value += "\\r";
        break;
      case '\t':
        value += "\\t";
        break;
      default:
        value += character;
    }
  }
  return value + "\"";
}

} // namespace

std::optional<QHash<QString, QString>> desktopEntryKeys(const QByteArray& text) {
  QHash<QString, QString> keys;
  bool repeated = false;
  forEachDesktopEntryKey(text, [&keys, &repeated](const QString& key, const QString& value) {
    repeated = repeated || keys.contains(key);
    keys.insert(key, value);
  });
  if (repeated) {
    return std::nullopt;
  }
  return keys;
}

QString desktopEntryExec(const QString& program) {
  // A launcher looks for the program before it expands "%%" to "%", so a path holding "%" would name
  // no program there: the shell, found as it is, starts it once the value is expanded.
  if (program.contains('%')) {
    return "/bin/sh -c " + quotedArgument("exec \"$0\"") + " " + quotedArgument(program);
  }
  return quotedArgument(program);
}

} // namespace grellan
