#include "platform/SettingsText.hpp"

#include "platform/SettingsFile.hpp"

#include <QStringList>

#include <algorithm>
#include <optional>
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
      // An empty list is an empty text in quotes, which the typed reads take for one, and which reads back
      // as the text it was written as.
      QStringList items;
      for (const QString& item : value.toStringList()) {
        items.append(quoted(item));
      }
      return items.isEmpty() ? quoted(QString()) : items.join(", ");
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

bool isBareScalar(const SettingsFile::Entry& entry) {
  return !entry.valueText.startsWith('"') && isScalar(QString::fromUtf8(entry.valueText));
}

bool isBlank(char character) { return character == ' ' || character == '\t'; }

// The line break that ends the bytes before `tail`, empty where the text ends without one.
QByteArray lineBreakBefore(const QByteArray& text, qsizetype tail) {
  if (tail >= 2 && text[tail - 2] == '\r' && text[tail - 1] == '\n') {
    return "\r\n";
  }
  return tail >= 1 && (text[tail - 1] == '\n' || text[tail - 1] == '\r') ? text.sliced(tail - 1, 1) : QByteArray();
}

// Where the entry's last line ends: after the entry's value and whatever goes with it.
qsizetype entriesEnd(const SettingsFile& file, qsizetype section) {
  qsizetype end = file.sections()[section].tail;
  for (const SettingsFile::Entry& entry : file.entries()) {
    if (entry.section == section) {
      end = entry.tail;
    }
  }
  return end;
}

// `lines` placed at `at`, on lines of their own.
QByteArray inserted(const QByteArray& text, qsizetype at, QByteArray lines, const SettingsFile& file) {
  if (at > file.start() && lineBreakBefore(text, at).isEmpty()) {
    lines.prepend(file.lineEnd());
  }
  return QByteArray(text).insert(at, lines);
}

// Bytes from `begin` to `end` of a text, and what goes in their place.
struct Edit {
  qsizetype begin;
  qsizetype end;
  QByteArray with;
};

// `text` with `edits`, in the order of the text and apart, made in one pass: a file that holds a key on every
// line takes a change in the time of a copy.
QByteArray edited(const QByteArray& text, const QList<Edit>& edits) {
  QByteArray result;
  result.reserve(text.size());
  qsizetype at = 0;
  for (const Edit& edit : edits) {
    result.append(QByteArrayView(text).sliced(at, edit.begin - at)).append(edit.with);
    at = edit.end;
  }
  return result.append(QByteArrayView(text).sliced(at));
}

// The lines from `begin` to `tail` (an entry's line, with a comment after its value and the lines that go on
// it) as `name=valueText`.
Edit replacedLines(const QByteArray& text, qsizetype begin, qsizetype tail, const QByteArray& name,
                   const QString& valueText) {
  return {begin, tail, name + '=' + valueText.toUtf8() + lineBreakBefore(text, tail)};
}

// configparser takes names in lower case, and "name: value" for "name=value": a section's entry of `name` in
// another case, or its line with a colon, is the same option to it, and a second entry of it would make the file
// one it refuses. Those lines are set instead; nothing when there are none.
std::optional<QByteArray> withSameOption(const QByteArray& text, const SettingsFile& file, qsizetype section,
                                         const QByteArray& name, const QString& valueText) {
  const QString option = QString::fromUtf8(name).toLower();
  const auto same = [&](qsizetype in, const QByteArray& held) {
    return in == section && QString::fromUtf8(held).toLower() == option;
  };
  QList<Edit> edits;
  for (const SettingsFile::Entry& entry : file.entries()) {
    if (same(entry.section, entry.name)) {
      edits.append(replacedLines(text, entry.begin, entry.tail, name, valueText));
    }
  }
  for (const SettingsFile::Option& held : file.options()) {
    if (same(held.section, held.name)) {
      edits.append(replacedLines(text, held.begin, held.tail, name, valueText));
    }
  }
  if (edits.isEmpty()) {
    return std::nullopt;
  }
  std::sort(edits.begin(), edits.end(), [](const Edit& one, const Edit& other) { return one.begin < other.begin; });
  return edited(text, edits);
}

} // namespace

QByteArray withSetting(const QByteArray& text, const QString& key, const std::optional<QString>& valueText) {
  const SettingsFile file(text);
  const QByteArray lineEnd = file.lineEnd();
  QList<Edit> edits;
  for (const SettingsFile::Entry& entry : file.entries()) {
    if (entry.key != key) {
      continue;
    }
    if (valueText) {
      // The key as the line holds it.
      edits.append(replacedLines(text, entry.begin, entry.tail, entry.name, *valueText));
    } else {
      qsizetype head = entry.begin;
      while (head > file.start() && isBlank(text[head - 1])) {
        --head;
      }
      edits.append({head, entry.tail, {}});
    }
  }
  if (!edits.isEmpty() || !valueText) {
    return edited(text, edits);
  }
  // A key of a group goes to the group's section, made at the end when missing, as QSettings writes it: a
  // program that reads sections (configparser) finds it there. The first section of that name takes it.
  const qsizetype slash = key.indexOf('/');
  const QString group = slash > 0 ? key.left(slash) : QString();
  const QByteArray name = escapedKey(slash > 0 ? key.mid(slash + 1) : key).toUtf8();
  const QByteArray line = name + '=' + valueText->toUtf8() + lineEnd;
  const auto& sections = file.sections();
  const QString prefix = slash > 0 ? group + '/' : QString();
  for (qsizetype section = 1; section < sections.size(); ++section) {
    if (sections[section].prefix == prefix) {
      if (auto option = withSameOption(text, file, section, name, *valueText)) {
        return *option;
      }
      return inserted(text, entriesEnd(file, section), name + '=' + valueText->toUtf8() + lineEnd, file);
    }
  }
  if (slash > 0) {
    // "%General" names the group General: [General] is the section of keys without one.
    const QString header = group.compare("general", Qt::CaseInsensitive) == 0 ? '%' + group : escapedKey(group);
    return inserted(text, text.size(), '[' + header.toUtf8() + ']' + lineEnd + line, file);
  }
  const auto& entries = file.entries();
  const auto before =
      std::find_if(entries.cbegin(), entries.cend(), [](const auto& entry) { return entry.section == 0; });
  if (before != entries.cend()) {
    return inserted(text, entriesEnd(file, 0), line, file);
  }
  if (sections.size() > 1) {
    // Before the first section, as QSettings writes [General]; configparser takes no key outside a section.
    qsizetype head = sections[1].begin;
    while (head > file.start() && isBlank(text[head - 1])) {
      --head;
    }
    return QByteArray(text).insert(head, "[General]" + lineEnd + line + lineEnd);
  }
  return inserted(text, text.size(), "[General]" + lineEnd + line, file);
}

QMap<QString, std::optional<QString>> changedEntries(const QByteArray& before, const QByteArray& after) {
  // Each key's value as settingsValueText writes it, and its text in the file.
  const auto read = [](const SettingsFile& file) {
    QMap<QString, std::pair<QString, QString>> values;
    const auto entries = file.latest();
    for (auto entry = entries.constBegin(); entry != entries.constEnd(); ++entry) {
      values.insert(entry.key(), {settingsValueText(file.value(*entry.value()), isBareScalar(*entry.value())),
                                  QString::fromUtf8(entry.value()->valueText)});
    }
    return values;
  };
  const auto was = read(SettingsFile(before));
  const auto now = read(SettingsFile(after));
  QMap<QString, std::optional<QString>> changed;
  for (auto entry = now.constBegin(); entry != now.constEnd(); ++entry) {
    const auto held = was.constFind(entry.key());
    if (held == was.constEnd() || held->first != entry->first) {
      changed.insert(entry.key(), entry->second);
    }
  }
  for (auto entry = was.constBegin(); entry != was.constEnd(); ++entry) {
    if (!now.contains(entry.key())) {
      changed.insert(entry.key(), std::nullopt);
    }
  }
  return changed;
}

QString settingsValueText(const QVariant& value, bool scalar) {
  // A number or Boolean read from the file as text is written back as it came, or the next start
  // would read it as a text.
  return scalar && isScalar(value.toString()) ? value.toString() : valueText(value);
}

QSet<QString> scalarKeys(const QByteArray& text, const QStringList& keys) {
  const SettingsFile file(text);
  const auto entries = file.latest();
  QSet<QString> result;
  for (const QString& key : keys) {
    if (const auto entry = entries.constFind(key); entry != entries.constEnd() && isBareScalar(**entry)) {
      result.insert(key);
    }
  }
  return result;
}

} // namespace grellan
