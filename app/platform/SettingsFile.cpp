#include "platform/SettingsFile.hpp"

#include <QDataStream>
#include <QIODevice>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QStringDecoder>
#include <QStringList>

#include <algorithm>
#include <utility>

namespace grellan {
namespace {

bool isSpace(char character) { return character == ' ' || character == '\t' || character == '\n' || character == '\r'; }

bool isLineEnd(char character) { return character == '\n' || character == '\r'; }

// A line that other INI readers take for a section header or a new entry whatever came before it.
bool startsAnew(const QByteArray& text, qsizetype at) {
  if (at >= text.size() || text[at] == ' ' || text[at] == '\t' || text[at] == '"' || isLineEnd(text[at])) {
    return false;
  }
  const char wanted = text[at] == '[' ? ']' : '=';
  for (qsizetype index = at + 1; index < text.size() && !isLineEnd(text[index]); ++index) {
    if (text[index] == wanted) {
      return true;
    }
  }
  return false;
}

// Where a line break ends and the next line begins, for a break that starts at `at`: "\r\n" is one.
qsizetype afterLineEnd(const QByteArray& text, qsizetype at) {
  return text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n' ? at + 2 : at + 1;
}

struct Line {
  qsizetype begin;
  qsizetype end;
  qsizetype equals; // -1 without one
};

// The next line from `position` on, as QSettings splits its file: a line break in quotes or after a
// backslash goes on, and a semicolon outside quotes starts a comment to the end of the line (a whole line
// when first). Unlike there, a line that starts anew (see above) ends the one before it. False at the end.
bool nextLine(const QByteArray& text, qsizetype& position, Line& line, bool& commented) {
  const qsizetype size = text.size();
  qsizetype begin = position;
  while (begin < size && isSpace(text[begin])) {
    ++begin;
  }
  bool quoted = false;
  qsizetype equals = -1;
  qsizetype end = size;
  for (qsizetype at = begin; at < size;) {
    const char character = text[at++];
    if (character == '=') {
      if (!quoted && equals < 0) {
        equals = at - 1;
      }
    } else if (isLineEnd(character)) {
      if (!quoted) {
        end = at - 1;
        break;
      }
      if (const qsizetype next = afterLineEnd(text, at - 1); startsAnew(text, next)) {
        end = at - 1;
        break;
      }
    } else if (character == '\\') {
      if (at < size) {
        const qsizetype escaped = at++;
        if (at < size && ((text[escaped] == '\n' && text[at] == '\r') || (text[escaped] == '\r' && text[at] == '\n'))) {
          ++at;
        }
        if (isLineEnd(text[escaped]) && startsAnew(text, at)) {
          end = escaped;
          break;
        }
      }
    } else if (character == '"') {
      quoted = !quoted;
    } else if (character == ';') {
      if (at == begin + 1) {
        commented = true;
        while (at < size && !isLineEnd(text[at])) {
          ++at;
        }
        while (at < size && isSpace(text[at])) {
          ++at;
        }
        begin = at;
      } else if (!quoted) {
        end = at - 1;
        break;
      }
    }
  }
  position = end;
  line = {begin, end, equals};
  return end > begin;
}

// After a line's comment and its line break.
qsizetype tailOf(const QByteArray& text, qsizetype end) {
  while (end < text.size() && !isLineEnd(text[end])) {
    ++end;
  }
  return end < text.size() ? afterLineEnd(text, end) : end;
}

void chopTrailingSpaces(QString& text, qsizetype limit) {
  while (text.size() > limit && (text.back() == ' ' || text.back() == '\t')) {
    text.chop(1);
  }
}

char escapedCharacter(char code) {
  switch (code) {
    case 'a':
      return '\a';
    case 'b':
      return '\b';
    case 'f':
      return '\f';
    case 'n':
      return '\n';
    case 'r':
      return '\r';
    case 't':
      return '\t';
    case 'v':
      return '\v';
    case '"':
    case '?':
    case '\'':
    case '\\':
      return code;
    default:
      return 0;
  }
}

int hexDigit(char character) {
  if (character >= '0' && character <= '9') {
    return character - '0';
  }
  if (character >= 'a' && character <= 'f') {
    return character - 'a' + 10;
  }
  if (character >= 'A' && character <= 'F') {
    return character - 'A' + 10;
  }
  return -1;
}

// A value's text as one text, or a list when it holds a comma outside quotes: quotes keep spaces and
// commas, escapes as in C, "\x" with any number of hex digits, a backslash before a line break joins lines.
// Spaces before an unquoted item's end go, except where the value ends in a backslash.
bool unescapedList(QByteArrayView text, QString& result, QStringList& list) {
  QStringDecoder utf8(QStringDecoder::Utf8);
  bool isList = false;
  bool inQuotes = false;
  bool itemQuoted = false;
  qsizetype at = 0;
  const auto skipSpaces = [&] {
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) {
      ++at;
    }
  };
  skipSpaces();
  qsizetype chopLimit = 0;
  bool chop = true;
  while (at < text.size()) {
    const char character = text[at];
    if (character == '\\') {
      if (++at >= text.size()) {
        chop = false;
        break;
      }
      const char code = text[at++];
      if (const char escaped = escapedCharacter(code); escaped != 0) {
        result += QLatin1Char(escaped);
      } else if (const bool hex = code == 'x'; hex || (code >= '0' && code <= '7')) {
        if (hex && (at >= text.size() || hexDigit(text[at]) < 0)) {
          if (at >= text.size()) {
            chop = false;
            break;
          }
        } else {
          char16_t value = hex ? 0 : static_cast<char16_t>(code - '0');
          for (; at < text.size() && (hex ? hexDigit(text[at]) >= 0 : text[at] >= '0' && text[at] <= '7'); ++at) {
            value = static_cast<char16_t>(hex ? (value << 4) + hexDigit(text[at]) : (value << 3) + (text[at] - '0'));
          }
          result += QChar(value);
          if (at >= text.size()) {
            chop = false;
            break;
          }
        }
      } else if (isLineEnd(code) && at < text.size() && isLineEnd(text[at]) && text[at] != code) {
        ++at;
      }
      chopLimit = result.size();
    } else if (character == '"') {
      ++at;
      itemQuoted = true;
      inQuotes = !inQuotes;
      if (!inQuotes) {
        skipSpaces();
        chopLimit = result.size();
      }
    } else if (character == ',' && !inQuotes) {
      if (!itemQuoted) {
        chopTrailingSpaces(result, chopLimit);
      }
      isList = true;
      list.append(std::exchange(result, QString()));
      itemQuoted = false;
      ++at;
      skipSpaces();
      chopLimit = 0;
    } else {
      qsizetype next = at + 1;
      while (next < text.size() && text[next] != '\\' && text[next] != '"' && text[next] != ',') {
        ++next;
      }
      result += utf8(text.sliced(at, next - at));
      at = next;
    }
  }
  if (chop && !itemQuoted) {
    chopTrailingSpaces(result, chopLimit);
  }
  if (isList) {
    list.append(result);
  }
  return isList;
}

// The words of "@Rect(1 2 3 4)" and the like, from the "(" at `open`.
QStringList arguments(const QString& text, qsizetype open) {
  QStringList result;
  QString item;
  for (qsizetype at = open + 1; at < text.size(); ++at) {
    const QChar character = text[at];
    if (character == ')') {
      result.append(item);
    } else if (character == ' ') {
      result.append(std::exchange(item, QString()));
    } else {
      item.append(character);
    }
  }
  return result;
}

constexpr qsizetype maximumVariantSize = qsizetype{16} * 1024;

// A typed value: "@ByteArray(...)", "@Variant(...)" (a QDataStream of Qt 4's), "@Invalid()" and the others
// QSettings writes; "@@" for a text that starts with "@".
QVariant typedValue(const QString& text) {
  if (!text.startsWith('@')) {
    return text;
  }
  if (text.endsWith(')')) {
    if (text.startsWith(QLatin1String("@ByteArray("))) {
      return QStringView(text).sliced(11).chopped(1).toLatin1();
    }
    if (text.startsWith(QLatin1String("@String("))) {
      return QStringView(text).sliced(8).chopped(1).toString();
    }
    if (const bool dated = text.startsWith(QLatin1String("@DateTime(")); dated || text.startsWith("@Variant(")) {
      QByteArray bytes = QStringView(text).sliced(dated ? 10 : 9).toLatin1();
      // Lists in lists are read by recursion, a level for each 8 bytes: a file of them would overflow the
      // stack. Values saved by programs are far smaller than this.
      if (bytes.size() > maximumVariantSize) {
        return {};
      }
      QDataStream stream(&bytes, QIODevice::ReadOnly);
      stream.setVersion(dated ? QDataStream::Qt_5_6 : QDataStream::Qt_4_0);
      QVariant result;
      stream >> result;
      return result;
    }
    if (text.startsWith(QLatin1String("@Rect("))) {
      if (const QStringList words = arguments(text, 5); words.size() == 4) {
        return QRect(words[0].toInt(), words[1].toInt(), words[2].toInt(), words[3].toInt());
      }
    } else if (text.startsWith(QLatin1String("@Size("))) {
      if (const QStringList words = arguments(text, 5); words.size() == 2) {
        return QSize(words[0].toInt(), words[1].toInt());
      }
    } else if (text.startsWith(QLatin1String("@Point("))) {
      if (const QStringList words = arguments(text, 6); words.size() == 2) {
        return QPoint(words[0].toInt(), words[1].toInt());
      }
    } else if (text == QLatin1String("@Invalid()")) {
      return {};
    }
  }
  if (text.startsWith(QLatin1String("@@"))) {
    return text.sliced(1);
  }
  return text;
}

} // namespace

SettingsFile::SettingsFile(QByteArray text) : text_(std::move(text)) {
  if (text_.startsWith("\xEF\xBB\xBF")) {
    start_ = 3;
  }
  sections_.append({QString(), 0, start_});
  bool understood = false;
  bool commented = false;
  // Whose value indented lines go on, for configparser: the last entry or option, until a line of another kind.
  qsizetype* continued = nullptr;
  Line line{};
  for (qsizetype position = start_; nextLine(text_, position, line, commented);) {
    const QByteArrayView held = QByteArrayView(text_).sliced(line.begin, line.end - line.begin);
    if (held.startsWith('[')) {
      // The name ends at the first "]"; what follows on the line does not count.
      const qsizetype close = held.indexOf(']');
      const QByteArray name = (close < 0 ? held.sliced(1) : held.sliced(1, close - 1)).trimmed().toByteArray();
      QString prefix;
      if (name.compare("general", Qt::CaseInsensitive) != 0) {
        // "%General" is the group General, which [General] is not.
        prefix = (name.compare("%general", Qt::CaseInsensitive) == 0 ? QString::fromLatin1(name.sliced(1))
                                                                     : decodedName(name)) +
                 '/';
      }
      sections_.append({prefix, line.begin, tailOf(text_, line.end)});
      continued = nullptr;
      understood = true;
    } else if (line.equals >= 0) {
      const QByteArray name = text_.sliced(line.begin, line.equals - line.begin).trimmed();
      entries_.append({sections_.back().prefix + decodedName(name), name,
                       text_.sliced(line.equals + 1, line.end - line.equals - 1).trimmed(), sections_.size() - 1,
                       line.begin, line.equals + 1, line.end, tailOf(text_, line.end)});
      continued = &entries_.back().tail;
      understood = true;
    } else if (line.begin > start_ && (text_[line.begin - 1] == ' ' || text_[line.begin - 1] == '\t')) {
      // Indented lines go on the value above for configparser: they go with it.
      if (continued != nullptr) {
        *continued = tailOf(text_, line.end);
      }
      understood = understood || held.startsWith('#');
    } else if (held.startsWith('#')) {
      // A comment, which configparser passes over within a value.
      understood = true;
    } else if (const qsizetype colon = held.indexOf(':'); colon > 0) {
      options_.append(
          {held.first(colon).trimmed().toByteArray(), sections_.size() - 1, line.begin, tailOf(text_, line.end)});
      continued = &options_.back().tail;
      understood = true;
    } else {
      continued = nullptr;
    }
  }
  readable_ = !text_.contains('\0') && (understood || commented || text_.sliced(start_).trimmed().isEmpty());
}

QMap<QString, const SettingsFile::Entry*> SettingsFile::latest() const {
  QMap<QString, QList<const Entry*>> bySection;
  for (const Entry& entry : entries_) {
    bySection[sections_[entry.section].prefix].append(&entry);
  }
  QMap<QString, const Entry*> result;
  for (const QList<const Entry*>& entries : std::as_const(bySection)) {
    for (const Entry* entry : entries) {
      result.insert(entry->key, entry);
    }
  }
  return result;
}

QMap<QString, QVariant> SettingsFile::values() const {
  QMap<QString, QVariant> result;
  const auto entries = latest();
  for (auto entry = entries.constBegin(); entry != entries.constEnd(); ++entry) {
    result.insert(entry.key(), value(*entry.value()));
  }
  return result;
}

QVariant SettingsFile::value(const Entry& entry) const {
  return decode(QByteArrayView(text_).sliced(entry.value, entry.end - entry.value));
}

QByteArray SettingsFile::lineEnd() const {
  const auto end = std::find_if(text_.cbegin(), text_.cend(), isLineEnd);
  if (end == text_.cend() || *end == '\n') {
    return "\n";
  }
  return end + 1 != text_.cend() && end[1] == '\n' ? "\r\n" : "\r";
}

QVariant SettingsFile::decode(QByteArrayView valueText) {
  QString text;
  QStringList list;
  if (!unescapedList(valueText, text, list)) {
    return typedValue(text);
  }
  // A list is a list of texts unless an item holds a typed value.
  for (QString& item : list) {
    if (item.startsWith('@')) {
      if (item.size() < 2 || item[1] != '@') {
        QVariantList values;
        for (const QString& each : std::as_const(list)) {
          values.append(typedValue(each));
        }
        return values;
      }
      item.remove(0, 1);
    }
  }
  return list;
}

QString SettingsFile::decodedName(QByteArrayView name) {
  const QString text = QString::fromUtf8(name);
  QString result;
  for (qsizetype at = 0; at < text.size();) {
    const QChar character = text[at];
    if (character == '\\') {
      result += '/';
      ++at;
      continue;
    }
    if (character != '%' || at == text.size() - 1) {
      result += character;
      ++at;
      continue;
    }
    const bool wide = text[at + 1] == 'U';
    const qsizetype first = wide ? at + 2 : at + 1;
    const qsizetype digits = wide ? 4 : 2;
    bool ok = false;
    const ushort code = first + digits > text.size() ? 0 : QStringView(text).sliced(first, digits).toUShort(&ok, 16);
    if (!ok) {
      result += '%';
      ++at;
      continue;
    }
    result += QChar(code);
    at = first + digits;
  }
  return result;
}

} // namespace grellan
