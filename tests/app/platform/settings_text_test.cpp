/*
 * Checks two functions over the bytes of an INI file that other programs share: withSetting, which
 * sets or removes one key, and changedEntries, which tells which keys' values differ between two
 * versions of a file. Each test runs a table of cases in a loop, and SCOPED_TRACE names the case
 * so a failed expectation says which one. The withSetting cases compare the result byte for byte,
 * then parse both versions with SettingsFile, so the exact text and the values read from it are
 * checked together.
 */
#include "platform/SettingsText.hpp"

#include "platform/SettingsFile.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using grellan::withSetting;

// Byte for byte, what one change makes of a file other programs share: its own key's line, and nothing else.
TEST(SettingsText, a_change_edits_the_line_its_key_is_read_from_and_no_other) {
  // One case: the file's bytes before, the key as the store names it (a group's key as
  // "Group/key"), and the value text as it should stand after the equals sign, already quoted
  // where a text is meant. A nullopt value removes the key. The last field holds the exact bytes
  // expected after the change.
  const struct {
    const char* name;
    std::string before;
    const char* key;
    std::optional<QString> value;
    std::string after;
  } cases[] = {
      {"an open quote before [General]: the key below the header", "[Other]\nnote=\"unbalanced\n[General]\nvimKey=fn\n",
       "vimKey", "\"x\"", "[Other]\nnote=\"unbalanced\n[General]\nvimKey=\"x\"\n"},
      {"an open quote before [General]: a new key", "[Other]\nnote=\"unbalanced\n[General]\nvimKey=fn\n",
       "indicatorSize", "1", "[Other]\nnote=\"unbalanced\n[General]\nvimKey=fn\nindicatorSize=1\n"},
      {"an open quote that runs to the end: a new key after it", "[General]\nnote=\"unbalanced\n  more", "vimKey",
       "\"x\"", "[General]\nnote=\"unbalanced\n  more\nvimKey=\"x\"\n"},
      {"a value ending in a backslash before a section header: that value changed",
       "[General]\npath=C:\\\n[Other]\nvimKey=theirs\n", "path", "\"D:\"",
       "[General]\npath=\"D:\"\n[Other]\nvimKey=theirs\n"},
      {"a value ending in a backslash before a section header: a key of the section above",
       "[General]\npath=C:\\\n[Other]\nvimKey=theirs\n", "vimKey", "\"fn\"",
       "[General]\npath=C:\\\nvimKey=\"fn\"\n[Other]\nvimKey=theirs\n"},
      {"a value ending in a backslash before a key of that name", "[General]\npath=C:\\\nvimKey=fn\n", "vimKey",
       "\"x\"", "[General]\npath=C:\\\nvimKey=\"x\"\n"},
      {"a value ending in a backslash as the last line", "[General]\npath=C:\\", "vimKey", "\"x\"",
       "[General]\npath=C:\\\nvimKey=\"x\"\n"},
      {"a value QSettings goes on with in the next line, removed with it",
       "[General]\ntopWidget=\"a\", \\\n  \"b\"\nvimKey=fn\n", "topWidget", std::nullopt, "[General]\nvimKey=fn\n"},
      {"a configparser value of several lines, replaced whole",
       "[General]\nvimKey = first\n\tsecond\n\tthird\n\n[Other]\nx = 1\n", "vimKey", "\"fn\"",
       "[General]\nvimKey=\"fn\"\n\n[Other]\nx = 1\n"},
      {"a hash comment with an equals sign is no key of grellan's", "[General]\n# vimKey=commented\nvimKey=fn\n",
       "vimKey", "\"x\"", "[General]\n# vimKey=commented\nvimKey=\"x\"\n"},
      {"a comment after the value goes with it; an indented key stays",
       "[General]\n  vimKey = fn ; was caps_lock\nindicatorSize=1\n", "vimKey", "\"x\"",
       "[General]\n  vimKey=\"x\"\nindicatorSize=1\n"},
      {"a key held twice: both set, none added", "[General]\nvimKey=a\n[Other]\nx=1\n[General]\nvimKey=b\n", "vimKey",
       "\"c\"", "[General]\nvimKey=\"c\"\n[Other]\nx=1\n[General]\nvimKey=\"c\"\n"},
      {"a key held twice: both removed", "vimKey=a\n  vimKey = b\nx=1\n", "vimKey", std::nullopt, "x=1\n"},
      {"a key configparser wrote in lower case: the same option to it, set, not added twice",
       "[General]\nvimkey = fn\n\n[Other]\nvimKey = theirs\n", "vimKey", "\"x\"",
       "[General]\nvimKey=\"x\"\n\n[Other]\nvimKey = theirs\n"},
      {"a key configparser wrote in lower case after a value ending in a backslash",
       "[General]\npath=C:\\\nvimkey=fn\n", "vimKey", "\"x\"", "[General]\npath=C:\\\nvimKey=\"x\"\n"},
      {"a key of a group in a section named with an escape", "[General]\nvimKey=fn\n\n[New%20Group]\nkey=1\n",
       "New Group/other", "2", "[General]\nvimKey=fn\n\n[New%20Group]\nkey=1\nother=2\n"},
      {"a key of the group General", "[General]\nvimKey=fn\n", "General/key", "1",
       "[General]\nvimKey=fn\n[%General]\nkey=1\n"},
      {"a key of a group without a section", "[General]\nvimKey=fn\n", "Other/key", "1",
       "[General]\nvimKey=fn\n[Other]\nkey=1\n"},
      {"lone CR line ends", "[General]\rvimKey=fn\r[Other]\rx=1", "vimKey", std::nullopt, "[General]\r[Other]\rx=1"},
      {"lone CR line ends, a new key", "[General]\rvimKey=fn\r[Other]\rx=1", "alpha", "1",
       "[General]\rvimKey=fn\ralpha=1\r[Other]\rx=1"},
      {"CRLF, a new key", "[General]\r\nvimKey=fn\r\n[Other]\r\nx=1\r\n", "alpha", "1",
       "[General]\r\nvimKey=fn\r\nalpha=1\r\n[Other]\r\nx=1\r\n"},
      {"a byte order mark and keys before any section", "\xEF\xBB\xBFvimKey=fn\n[Other]\nx=1\n", "alpha", "1",
       "\xEF\xBB\xBFvimKey=fn\nalpha=1\n[Other]\nx=1\n"},
      {"a byte order mark, the first key removed", "\xEF\xBB\xBF  vimKey=fn\n", "vimKey", std::nullopt, "\xEF\xBB\xBF"},
      {"a line that is no entry stays", "[General]\njust text\nvimKey=fn\n", "vimKey", std::nullopt,
       "[General]\njust text\n"},
      {"the indented lines under a configparser key written with a colon stay with it when the key above goes",
       "[General]\nvimKey=fn\nnote: first\n  second\nx=1\n", "vimKey", std::nullopt,
       "[General]\nnote: first\n  second\nx=1\n"},
      {"the indented lines under a configparser key written with a colon stay with it when the key above is set",
       "[General]\nvimKey=fn\nnote: first\n\tsecond\n", "vimKey", "\"x\"",
       "[General]\nvimKey=\"x\"\nnote: first\n\tsecond\n"},
      {"a key configparser holds with a colon: set whole, not added twice",
       "[General]\nvimKey: fn\n  more\n\n[Other]\nx = 1\n", "vimKey", "\"x\"",
       "[General]\nvimKey=\"x\"\n\n[Other]\nx = 1\n"},
      {"a key configparser holds with a colon, in another case", "[Other]\nKEY : 3\ny=2\n", "Other/key", "1",
       "[Other]\nkey=1\ny=2\n"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    // fromStdString and toStdString carry every byte by the string's own length, so the byte order
    // mark and the lone carriage returns of some cases reach withSetting and come back unchanged
    // for the comparison.
    const QByteArray after = withSetting(QByteArray::fromStdString(test.before), test.key, test.value);
    EXPECT_EQ(after.toStdString(), test.after);
    // The change reads back as made, under the same parse, and every other key as it was.
    auto values = grellan::SettingsFile(after).values();
    auto valuesBefore = grellan::SettingsFile(QByteArray::fromStdString(test.before)).values();
    // The key is present after a set and absent after a removal, looked up under the key as the
    // case names it.
    EXPECT_EQ(values.contains(test.key), test.value.has_value());
    // The key in another case too: configparser's lower-case copy of it becomes the key.
    for (auto* read : {&values, &valuesBefore}) {
      // Entries that match the key in any letter case are dropped from both maps. In the
      // configparser case this drops both the old vimkey and the new vimKey, leaving only the keys
      // the change must not touch.
      read->removeIf([&test](const auto& entry) { return entry.key().compare(test.key, Qt::CaseInsensitive) == 0; });
    }
    // Equal maps mean the edit added no other key, lost none and gave none another value.
    EXPECT_EQ(values, valuesBefore);
  }
}

// What another program changed, by value: the same value written again in another form is no change.
TEST(SettingsText, changed_entries_are_those_whose_values_differ) {
  using Changes = QMap<QString, std::optional<QString>>;
  // changed maps each key whose value differs to its new value as text, or to nullopt when the key
  // is gone. An empty map means the two files hold the same values, however each one spells them.
  const struct {
    const char* name;
    std::string before;
    std::string after;
    Changes changed;
  } cases[] = {
      {"grellan's own write of a number, a text and a list",
       "[General]\nindicatorSize = 1\nvimKey=fn\nlist=a, b\n",
       "[General]\nindicatorSize=1\nvimKey=\"fn\"\nlist=\"a\", \"b\"\n",
       {}},
      {"a bare number written as a text", "vimKey=5\n", "vimKey=\"5\"\n", {{"vimKey", "\"5\""}}},
      {"a comment changed only", "vimKey=fn ; one\n", "vimKey=fn ; two\n", {}},
      {"a key moved to its group's section", "[General]\nOther\\x=1\n", "[Other]\nx=1\n", {}},
      {"a key of another section", "[Other]\nx=1\n", "[Other]\nx=2\n", {{"Other/x", "2"}}},
      {"a key removed and one added", "a=1\n", "b=\"2\"\n", {{"a", std::nullopt}, {"b", "\"2\""}}},
      {"a later entry of a key", "a=1\n", "a=1\na=2\n", {{"a", "2"}}},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    // Only values count. indicatorSize = 1 and indicatorSize=1 are the same value, as are fn and
    // "fn", and Other\x under [General] and x under [Other]. A bare 5 and a quoted "5" differ. A
    // key written twice counts by its last entry, so a=1 followed by a=2 reports a as "2".
    EXPECT_EQ(grellan::changedEntries(QByteArray::fromStdString(test.before), QByteArray::fromStdString(test.after)),
              test.changed);
  }
}

} // namespace
