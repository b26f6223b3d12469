#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>

namespace grellan {

// One reading of an INI text such as grellan.conf: its sections and entries with the bytes each occupies,
// and the values they hold. Values and keys read as QSettings reads them (quotes, escapes, lists, typed
// "@" values, "%XX" in names, [General], a byte order mark, CRLF), with one exception that keeps other
// INI readers (configparser) and this one in step: a line that starts at its first column with "[", or
// with a key and "=", always starts anew, never continues an open quote or a value ending in "\" above it.
// Lines it does not understand are no entries; the text keeps them as they are.
class SettingsFile final {
public:
  struct Section {
    QString prefix;  // what its keys start with: the group and "/"; empty for [General] and the lines before any
    qsizetype begin; // the header's first byte; 0 and no header for the lines before any section
    qsizetype tail;  // after the header's line and its line end
  };
  struct Entry {
    QString key;          // with its group and "/" unless it is of [General]
    QByteArray name;      // the key as the line holds it
    QByteArray valueText; // after "=", without the spaces around it or a comment after it
    qsizetype section;    // in sections()
    qsizetype begin;      // the line's first byte, after its indent
    qsizetype value;      // after "="
    qsizetype end;        // after the value's last byte
    qsizetype tail;       // after the line's comment, its line end and the indented lines that go on its value
  };

  // A line configparser takes for an entry and QSettings does not: "name: value".
  struct Option {
    QByteArray name;   // before ":", without the spaces around it
    qsizetype section; // in sections()
    qsizetype begin;   // the line's first byte, after its indent
    qsizetype tail;    // after its line end and the indented lines that go on its value
  };

  explicit SettingsFile(QByteArray text);

  const QByteArray& text() const { return text_; }
  // Where the text starts after a byte order mark.
  qsizetype start() const { return start_; }
  // The lines before any section come first; later sections in the order of their headers.
  const QList<Section>& sections() const { return sections_; }
  const QList<Entry>& entries() const { return entries_; }
  const QList<Option>& options() const { return options_; }
  // The entry that gives each key its value: of a key held twice, the later one, where sections of one name
  // read as one, in the order of their names.
  QMap<QString, const Entry*> latest() const;
  // Each key's value, from its latest entry.
  QMap<QString, QVariant> values() const;
  // An entry's value as QSettings reads it.
  QVariant value(const Entry& entry) const;
  // Whether anything in the text can be read: empty, or with a section, an entry or a comment, and no
  // zero byte. A file that cannot is binary or something else than settings.
  bool readable() const { return readable_; }
  // The line end the text uses, "\n" where it has none.
  QByteArray lineEnd() const;

  // An entry's value text as QSettings reads it.
  static QVariant decode(QByteArrayView valueText);
  // A key or section name as the file holds it: "%XX", "%UXXXX", "\" for "/".
  static QString decodedName(QByteArrayView name);

private:
  QByteArray text_;
  qsizetype start_ = 0;
  QList<Section> sections_;
  QList<Entry> entries_;
  QList<Option> options_;
  bool readable_ = true;
};

} // namespace grellan
