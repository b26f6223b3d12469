/*
 * Checks that SettingsFile reads INI text as QSettings does. The same bytes are written to a
 * temporary file and read by QSettings in IniFormat, and the two readings are compared key by key,
 * type included. The tables cover files written by hand, by other tools and by QSettings itself.
 * Further tests cover lines the parser must treat as new entries rather than a continued value, a
 * deeply nested typed value, and the readable() verdict. readByQSettings and readByParser both
 * return a sorted map, so expectSameReading can compare the key sets first and then each value.
 */
#include "platform/SettingsFile.hpp"

#include "support/files.hpp"
#include "support/temporary_directory.hpp"

#include <QColor>
#include <QDateTime>
#include <QPoint>
#include <QRect>
#include <QSettings>
#include <QSize>
#include <QStringList>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using grellan::SettingsFile;

// Renders a QVariant through QDebug, so a failure message shows the type along with the value.
std::string shown(const QVariant& value) {
  QString text;
  QDebug(&text) << value;
  return text.toStdString();
}

// What QSettings reads from `text`: each key with its value.
std::map<QString, QVariant> readByQSettings(const std::string& text) {
  // Values are copied out of QSettings before the folder and its file are removed on return.
  const hbd_test::temporary_directory folder;
  const auto file = folder.path() / "read.conf";
  hbd_test::write_file(file, text);
  const QSettings settings(QString::fromStdString(file.string()), QSettings::IniFormat);
  std::map<QString, QVariant> values;
  for (const QString& key : settings.allKeys()) {
    values[key] = settings.value(key);
  }
  return values;
}

std::map<QString, QVariant> readByParser(const std::string& text) {
  std::map<QString, QVariant> values;
  // The std::map sorts the keys, so the parser's order need not match the order QSettings gives.
  for (const auto& [key, value] : SettingsFile(QByteArray::fromStdString(text)).values().asKeyValueRange()) {
    values[key] = value;
  }
  return values;
}

// Keys and values alike, with their types: a number read as text stays text.
void expectSameReading(const std::map<QString, QVariant>& expected, const std::map<QString, QVariant>& read) {
  std::vector<QString> expectedKeys;
  std::vector<QString> readKeys;
  for (const auto& [key, value] : expected) {
    expectedKeys.push_back(key);
  }
  for (const auto& [key, value] : read) {
    readKeys.push_back(key);
  }
  // Both key lists are compared whole first. ASSERT ends the function on a mismatch, so the loop
  // below can use at() without it throwing.
  ASSERT_EQ(readKeys, expectedKeys);
  for (const auto& [key, value] : expected) {
    const QVariant& got = read.at(key);
    // Type and value must both match, and the message prints both readings side by side.
    EXPECT_TRUE(got.metaType() == value.metaType() && got == value)
        << key.toStdString() << ": " << shown(got) << " where QSettings reads " << shown(value);
  }
}

// Files by hand, by Python's configparser and by earlier grellan versions: every value reads as QSettings reads
// it, whether or not QSettings reports a format error for a line it skips.
TEST(SettingsFile, reads_every_key_and_value_as_qsettings_reads_them) {
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"empty", ""},
      {"earlier grellan",
       "[General]\ntutorialPassed=true\nindicatorLocation=3\nindicatorAlpha=0.25\nvimKey=\"right_command\"\n"
       "enabledElectronApps=\"com.example.one\"\ntopWidget=\"a\", \"b\"\nempty=\"\"\nat=\"@@at\"\n"
       "escaped=\"say \\\"hi\\\" back\\\\slash two\\nlines tab\\there\"\ngroup\\key=\"v\"\n\n[group]\nkey=\"w\"\n"},
      {"configparser", "[DEFAULT]\nbase = 1\n\n[General]\nvim_key = fn\nempty = \nmulti = first\n\tsecond\n\n\tthird\n"
                       "percent = 100%%\ncolon: value\n\n[Other Program]\npath = C:\\Temp\\x\nlist = a, b , c\n"},
      {"comments", "; by hand\n# vimKey=commented\n#plain comment\n[General] ; grellan's\nvimKey=fn ; was caps_lock\n"
                   "  ; indented\nalpha = 0.5;no space\nquoted=\"a;b\" ; c\n"},
      {"quotes", "a=\" spaced \"  \nb=x\"y\"z\nc=\"a\" \"b\"\nd=\"a,b\", c\ne=\"\"\"\"\nf= \"x\" y \ng=\"\\\"\"\n"},
      {"escapes",
       "a=\\x41\\x4a\\x\nb=\\101\\0x\\q\\?\\'\\a\\b\\f\\v\nc=\\xD83D\\xDE00\nd=\\x10041\nf=\\x\nh=\\1\ni=\\xg\n"
       "j=ends \\x4\nk=ends \\1\nl=ends \\"},
      {"lists", "a=a, b\nb= a , b \nc=a,\nd=,\ne=\"a,b\", c\nf=@Invalid(), x\ng=@@x, y\nh=\"\", \"\"\ni=x , \"y\" \n"},
      {"typed", "a=@ByteArray(abc)\nb=@ByteArray()\nc=@String(x)\nd=@Invalid()\ne=@Rect(1 2 3 4)\nf=@Size(1 2)\n"
                "g=@Size(1 2 3)\nh=@Point(1)\ni=@Variant(garbage)\nj=@unknown\nk=@\nl=@@\nm=\"@Invalid()\"\n"
                "n=@Variant(\\0\\0\\0\\x2\\0\\0\\0\\0\\x5)\no=@Point(-1 7)\np=@Rect(1 2)3 4)\n"},
      {"keys", "%20a=1\n%U00e9=2\n%zz=3\n%4=4\na\\b=5\n k =6\nK=7\nk=8\n%41b=9\n%+f=10\n%=12\n%U00=13\n"},
      {"sections",
       "before=0\n[general]\ng=1\n[ General ]\nh=2\n[%General]\ni=3\n[%general]\nj=4\n[a\\b]\nk=5\n[a%20b]\nl=6\n"
       "[c] trailing=9\nm=7\n[noclose\nn=8\n[A]\no=9\n[a]\no=10\n[c]\nm=11\n"},
      {"later sections of one name read with the first", "[b]\nx=1\n[General]\nb\\x=2\n[b]\ny=3\n"},
      {"continued lines", "a=x\\\n  y\nb=\"a\", \\\n  \"b\"\nc=x\\\r\n  y\r\nd=x\\\n\r  y\ne=\"a\n  b\"\nf=1\n"},
      {"CRLF", "[General]\r\nvimKey=fn\r\nlist=a, b\r\n\r\n[Other]\r\nx=\"y\"\r\n"},
      {"lone CR", "[General]\rvimKey=fn\rlist=a, b\r[Other]\rx=1"},
      {"byte order mark", "\xEF\xBB\xBF[General]\nvimKey=fn\n"},
      {"byte order mark before a key", "\xEF\xBB\xBFvimKey=fn\n"},
      {"no last line end", "[General]\nvimKey=fn"},
      {"text in several encodings", "a=caf\xC3\xA9 \xE6\x97\xA5\nb=\xC3\"\xA9\"\nc=\xFF\xFE\nd=\"\xF0\x9F\x98\x80\"\n"},
      {"lines that are no entries", "[General]\njust text\nvimKey=fn\n\"quoted\"\nkey: value\n"},
      {"an open quote that closes lines later", "a=\"x\n  y\n  z\"\nb=1\n"},
      {"an open quote that never closes", "a=\"x\n  y\n"},
      {"spaces and tabs", "a=  x  y  \nb=\tx\t\nc=\" x \"\t\nd=x\\t \ne=x \\\n"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    // QSettings's reading of each text is the expectation, whatever it makes of odd lines.
    expectSameReading(readByQSettings(test.text), readByParser(test.text));
  }
}

// What QSettings writes reads back alike: each value written by QSettings into a file of its own.
TEST(SettingsFile, reads_what_qsettings_writes_as_qsettings_reads_it) {
  // Keys with slashes become groups in QSettings. Keys with spaces, percent signs, INI punctuation
  // or non-ASCII letters exercise the escaping QSettings applies to keys, and the values span
  // plain text, lists and typed values.
  const std::vector<std::pair<QString, QVariant>> values = {
      {"plain", "plain"},
      {"spaced", "  spaced  "},
      {"comma", "a, b"},
      {"semicolon", "semi;colon"},
      {"quotes", "say \"hi\""},
      {"backslash", "back\\slash"},
      {"lines", "two\nlines\r\n"},
      {"control", QString("\x01\x7f\ttab")},
      {"unicode", QString::fromUtf8("caf\xC3\xA9 \xE6\x97\xA5 \xF0\x9F\x98\x80")},
      {"at", "@at"},
      {"atat", "@@x"},
      {"invalid text", "@Invalid()"},
      {"empty", ""},
      {"empty list", QStringList{}},
      {"one item", QStringList{"a"}},
      {"list", QStringList{"a", "b, c", " d ", "\"e\"", ""}},
      {"typed list", QStringList{"@x", "y"}},
      {"variant list", QVariantList{1, "two", 3.5, true}},
      {"bytes", QByteArray("\0\xff\x01 (x)", 9)},
      {"integer", 42},
      {"negative", -7LL},
      {"double", 0.1},
      {"boolean", true},
      {"invalid", QVariant()},
      {"point", QPoint(1, -2)},
      {"size", QSize(3, 4)},
      {"rect", QRect(1, 2, 3, 4)},
      {"colour", QColor(10, 20, 30)},
      {"time", QDateTime(QDate(2024, 2, 29), QTime(12, 30), Qt::UTC)},
      {"map", QVariantMap{{"a", 1}, {"b", "x"}}},
      {"group/key", "grouped"},
      {"a/b/c", "deep"},
      {"General/x", "group named General"},
      {"with space", "k"},
      {"per%cent", "k"},
      {"#hash;semi=equals[", "k"},
      {QString::fromUtf8("\xD0\xBA\xD0\xBB"), "k"},
  };
  const hbd_test::temporary_directory folder;
  const QString file = QString::fromStdString((folder.path() / "written.conf").string());
  {
    // The settings object lives in its own block, so its destructor has written the file before
    // the file is read back.
    QSettings settings(file, QSettings::IniFormat);
    for (const auto& [key, value] : values) {
      settings.setValue(key, value);
    }
  }
  // The written text, not the values, is the input, so both readers parse exactly what QSettings
  // produced.
  const std::string text = hbd_test::read_file(file.toStdString());
  expectSameReading(readByQSettings(text), readByParser(text));
}

// Where other INI readers see a section header or a new entry, so does this one: a change never lands inside
// another program's value, and a new key never goes where configparser has it already.
TEST(SettingsFile, a_line_that_starts_a_section_or_an_entry_is_never_part_of_the_value_above_it) {
  // These expectations are written out rather than taken from QSettings. Each fixes where a value
  // must stop: at a section header, at a key with an equals sign, or after an indented line that
  // still belongs to it.
  const struct {
    const char* name;
    std::string text;
    std::map<QString, QVariant> values;
  } cases[] = {
      {"an open quote before [General]",
       "[Other]\nnote=\"unbalanced\n[General]\nvimKey=fn\n",
       {{"Other/note", "unbalanced"}, {"vimKey", "fn"}}},
      {"an open quote before an entry", "note=\"unbalanced\nvimKey=fn\n", {{"note", "unbalanced"}, {"vimKey", "fn"}}},
      {"an open quote before an indented line and an entry",
       "note=\"unbalanced\n  more\nvimKey=fn\n",
       {{"note", "unbalanced\n  more"}, {"vimKey", "fn"}}},
      {"a backslash before a section header",
       "[General]\npath=C:\\\n[Other]\nvimKey=theirs\n",
       {{"path", "C:"}, {"Other/vimKey", "theirs"}}},
      {"a backslash before an entry", "path=C:\\\r\nvimKey=fn\r\n", {{"path", "C:"}, {"vimKey", "fn"}}},
      {"a backslash before a quoted or indented line",
       "a=x, \\\n\"y\"\nb=x\\\n  =y\n",
       {{"a", QStringList{"x", "y"}}, {"b", "x  =y"}}},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    expectSameReading(test.values, readByParser(test.text));
  }
}

// A value of lists nested deep enough to overflow the stack while it is read is read as no value; the
// file's other keys read.
TEST(SettingsFile, a_typed_value_nested_past_any_real_one_is_no_value) {
  // vimKey comes before the deep value, so the test can show that the rest of the file is still
  // read.
  QByteArray nested = "[General]\nvimKey=fn\ndeep=@Variant(";
  // One hundred thousand levels, far beyond any nesting a real settings value holds.
  for (int level = 0; level < 100000; ++level) {
    nested += "\\0\\0\\0\\t\\0\\0\\0\\x1"; // a list of one item
  }
  nested += "\\0\\0\\0\\0)\n";
  const auto values = SettingsFile(nested).values();
  EXPECT_EQ(values.value("vimKey"), QVariant("fn"));
  // The key must be present with an invalid QVariant, which differs from a missing key.
  ASSERT_TRUE(values.contains("deep"));
  EXPECT_FALSE(values.value("deep").isValid());
}

TEST(SettingsFile, a_file_is_unreadable_only_when_nothing_in_it_can_be_read) {
  // False is expected for two lines of plain text with no entry and for the two cases holding
  // control bytes such as NUL. Blanks, comments, headers, a lone byte order mark, an unclosed
  // header, and one stray line beside an entry or a comment all stay readable.
  const struct {
    std::string text;
    bool readable;
  } cases[] = {
      {"", true},
      {" \n\r\n\t", true},
      {"; only a comment", true},
      {"# only a comment", true},
      {"[Other]", true},
      {"[General\ntutorialPassed=true\n", true},
      {"some words\n# and a comment\n", true},
      {"vimKey=fn\njust text\n", true},
      {"note: a key configparser reads\n  and its second line\n", true},
      {"  # an indented comment\n", true},
      {"just text\nand more\n", false},
      {std::string("\x7f"
                   "ELF\x02\x01\x01\0\0\0=\n",
                   12),
       false},
      {std::string("[General]\nvimKey=fn\0\n", 21), false},
      {"\xEF\xBB\xBF", true},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.text);
    // fromStdString carries the full length, so the embedded NUL bytes of the last cases reach the
    // parser.
    EXPECT_EQ(SettingsFile(QByteArray::fromStdString(test.text)).readable(), test.readable);
  }
}

} // namespace
