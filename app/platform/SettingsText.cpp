#include "platform/SettingsText.hpp"

#include <QHash>
#include <QStringList>

#include <optional>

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

// Whether an entry's line goes on in the next one, as QSettings reads it: it ends in a backslash that no
// other one escapes, outside a comment. `quoted` carries an open quote from line to line.
bool continues(const QByteArray& line, bool& quoted) {
  const qsizetype end = line.endsWith('\r') ? line.size() - 1 : line.size();
  for (qsizetype at = 0; at < end; ++at) {
    if (line[at] == '\\') {
      if (++at == end) {
        return true;
      }
    } else if (line[at] == '"') {
      quoted = !quoted;
    } else if (line[at] == ';' && !quoted) {
      return false;
    }
  }
  return false;
}

// An INI file's lines as QSettings reads them: the key of each entry as withSetting writes it, with its
// section's name unless the section is [General] (or the lines before any).
struct IniFile {
  struct Section {
    qsizetype header; // -1 for the lines before any section
    bool general;
    QString name; // as the header holds it
  };
  struct Entry {
    QString key;
    QString name; // the key as the line holds it, without its section's name
    QString value;
    qsizetype first;
    qsizetype last; // a line ending in a backslash goes on in the next one
    qsizetype section;
  };

  explicit IniFile(const QByteArray& text) : lines(text.split('\n')) {
    // QSettings skips a byte order mark; it stays first in the file.
    if (lines.front().startsWith(byteOrderMark)) {
      lines.front().remove(0, byteOrderMark.size());
      mark = byteOrderMark;
    }
    sections.append({-1, true, QString()});
    QString prefix;
    for (qsizetype index = 0; index < lines.size(); ++index) {
      const QString line = QString::fromUtf8(lines[index]).trimmed();
      if (line.startsWith(';') || line.startsWith('#')) {
        continue;
      }
      if (line.startsWith('[')) {
        // The name ends at the first "]", as QSettings reads it: a comment or spaces may follow.
        const QString section = line.mid(1, line.indexOf(']') - 1).trimmed();
        const bool general = section.compare("General", Qt::CaseInsensitive) == 0;
        prefix = general ? QString() : section + '\\';
        sections.append({index, general, section});
        continue;
      }
      const qsizetype first = index;
      for (bool quoted = false; index + 1 < lines.size() && continues(lines[index], quoted);) {
        ++index;
      }
      if (const qsizetype equals = line.indexOf('='); equals >= 0) {
        const QString name = line.left(equals).trimmed();
        entries.append({prefix + name, name, line.mid(equals + 1).trimmed(), first, index, sections.size() - 1});
      }
    }
  }

  // Where a new entry of the section goes: after the last entry of the first section of that name, else
  // after its header. Nothing when there is none.
  std::optional<qsizetype> endOf(const QString& name) const {
    for (qsizetype section = 1; section < sections.size(); ++section) {
      if (!sections[section].general && sections[section].name == name) {
        std::optional<qsizetype> end = sections[section].header + 1;
        for (const Entry& entry : entries) {
          if (entry.section == section) {
            end = entry.last + 1;
          }
        }
        return end;
      }
    }
    return std::nullopt;
  }

  // Where a new entry of [General] goes: after the last entry of its first section, else after that
  // header; without one, after the last entry before any section. Nothing when there is neither.
  std::optional<qsizetype> endOfGeneral() const {
    qsizetype general = 0;
    std::optional<qsizetype> end;
    for (qsizetype section = 1; section < sections.size(); ++section) {
      if (sections[section].general) {
        general = section;
        end = sections[section].header + 1;
        break;
      }
    }
    for (const Entry& entry : entries) {
      if (entry.section == general) {
        end = entry.last + 1;
      }
    }
    return end;
  }

  static inline const QByteArray byteOrderMark = "\xEF\xBB\xBF";
  QByteArray mark;
  QList<QByteArray> lines;
  QList<Section> sections;
  QList<Entry> entries;
};

} // namespace

QByteArray withSetting(const QByteArray& text, const QString& key, const std::optional<QString>& valueText) {
  return withEntry(text, escapedKey(key), valueText);
}

QByteArray withEntry(const QByteArray& text, const QString& name, const std::optional<QString>& valueText) {
  IniFile file(text);
  QList<QByteArray>& lines = file.lines;
  const QByteArray lineEnd = lines.front().endsWith('\r') ? "\r" : "";
  const auto line = [&](const QString& held) {
    return (held + '=' + valueText.value_or(QString())).toUtf8() + lineEnd;
  };
  bool found = false;
  // From the last entry back, so that the earlier ones keep their lines' places.
  for (auto held = file.entries.crbegin(); held != file.entries.crend(); ++held) {
    if (held->key != name) {
      continue;
    }
    found = true;
    lines.remove(held->first, held->last - held->first + 1);
    if (valueText) {
      lines.insert(held->first, line(held->name));
    }
  }
  if (found || !valueText) {
    return file.mark + lines.join('\n');
  }
  // A key of a group goes to the group's section, made at the end when missing, as QSettings writes it:
  // a program that reads sections (configparser) finds it there.
  if (const qsizetype group = name.indexOf('\\'); group > 0) {
    if (const auto end = file.endOf(name.left(group))) {
      lines.insert(*end, line(name.mid(group + 1)));
    } else {
      if (!lines.back().isEmpty()) {
        lines.append(QByteArray());
      }
      lines.insert(lines.size() - 1, ('[' + name.left(group) + ']').toUtf8() + lineEnd);
      lines.insert(lines.size() - 1, line(name.mid(group + 1)));
    }
    return file.mark + lines.join('\n');
  }
  if (const auto end = file.endOfGeneral()) {
    lines.insert(*end, line(name));
  } else if (file.sections.size() > 1) {
    // Before the first section, as QSettings writes [General]; configparser takes no key outside a section.
    lines.insert(file.sections[1].header, 3, lineEnd);
    lines[file.sections[1].header] = "[General]" + lineEnd;
    lines[file.sections[1].header + 1] = line(name);
  } else {
    // The last line ends, and the new ones come after it.
    if (!lines.back().isEmpty()) {
      lines.append(QByteArray());
    }
    lines.insert(lines.size() - 1, "[General]" + lineEnd);
    lines.insert(lines.size() - 1, line(name));
  }
  return file.mark + lines.join('\n');
}

QMap<QString, std::optional<QString>> changedEntries(const QByteArray& before, const QByteArray& after) {
  const auto entries = [](const QByteArray& text) {
    QMap<QString, QString> values;
    for (const IniFile::Entry& entry : IniFile(text).entries) {
      values.insert(entry.key, entry.value);
    }
    return values;
  };
  const auto was = entries(before);
  const auto now = entries(after);
  QMap<QString, std::optional<QString>> changed;
  for (auto entry = now.constBegin(); entry != now.constEnd(); ++entry) {
    if (was.value(entry.key(), QString()) != entry.value() || !was.contains(entry.key())) {
      changed.insert(entry.key(), entry.value());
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
  // Whether each key holds a bare scalar; the last line of a key counts, as in QSettings.
  QHash<QString, bool> scalar;
  for (const IniFile::Entry& entry : IniFile(text).entries) {
    // Outside quotes a semicolon starts a comment.
    scalar.insert(entry.key, !entry.value.startsWith('"') && isScalar(entry.value.section(';', 0, 0).trimmed()));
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
