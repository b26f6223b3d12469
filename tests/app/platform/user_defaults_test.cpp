/*
 * Drives UserDefaults, a store of typed values, over a memory storage and over an INI settings
 * file that other programs may read and write at the same time. Most tests write the file
 * directly, make a store with makeSettingsStorage and change values. They then check the file's
 * exact bytes, what observers were handed, and what a new store reads, as the program would at its
 * next start. Helpers stand in for other programs: Deliveries records observer calls, LockHolder
 * takes the settings folder's flock, TemporaryFilesMade counts this process's temporary files
 * through inotify, and threads or spawned helpers rename, append to or rewrite the file in place.
 * Every file test shares the one path from settingsFile, so each cleans up after itself, and tests
 * that change TMPDIR, mounts or the file size limit do so in a child process.
 */
#include "platform/UserDefaults.hpp"

#include "platform/ReplaceableFile.hpp"
#include "support/app/platform/file_size_limit.hpp"
#include "support/app/platform/message_capture.hpp"
#include "support/app/platform/odd_files.hpp"
#include "support/app/platform/wait.hpp"
#include "support/before_create.hpp"
#include "support/files.hpp"
#include "support/process_counts.hpp"
#include "support/rename_flags_refused.hpp"
#include "support/spawned_program.hpp"
#include "support/watchdog.hpp"

#include <QFile>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using grellan::UserDefaults;
using grellan_test::OddFile;

// Every settings-file test works on this one path under the environment's writable config
// location, and the tests that use it remove it, or its folder, when they end. Each test therefore
// starts from a file it wrote itself.
QString settingsFile() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/grellan/grellan.conf";
}

// Makes the grellan folder first, since an earlier test may have removed it along with its
// contents, then writes the given bytes as the file.
void writeSettingsFile(const std::string& content) {
  const std::filesystem::path file = settingsFile().toStdString();
  std::filesystem::create_directories(file.parent_path());
  hbd_test::write_file(file, content);
}

// Runs the same checks against any store; writer and reader may be one store. Before any write,
// each typed getter gives an empty optional. After the writes, each value reads back through the
// getter of its own type.
void writeAndReadBack(UserDefaults& writer, const UserDefaults& reader) {
  EXPECT_FALSE(reader.value("tutorialPassed"));
  EXPECT_FALSE(reader.boolValue("tutorialPassed"));
  EXPECT_FALSE(reader.doubleValue("indicatorAlpha"));
  EXPECT_FALSE(reader.stringListValue("enabledElectronApps"));

  // A false is written so that a present false can be told from the absent key checked above:
  // boolValue must give an optional that holds false, not an empty one.
  writer.setValue("tutorialPassed", false);
  writer.setValue("indicatorLocation", 3);
  writer.setValue("indicatorAlpha", 0.25);
  writer.setValue("vimKey", "right_command");
  writer.setValue("enabledElectronApps", QStringList{"com.example.one"});
  writer.setValue("topWidget", QStringList{"a", "b"});

  EXPECT_EQ(reader.boolValue("tutorialPassed"), false);
  EXPECT_EQ(reader.integerValue("indicatorLocation"), 3);
  EXPECT_EQ(reader.doubleValue("indicatorAlpha"), 0.25);
  EXPECT_EQ(reader.stringValue("vimKey"), "right_command");
  EXPECT_EQ(reader.stringListValue("enabledElectronApps"), QStringList{"com.example.one"});
  // A getter of the wrong type gives nothing rather than a conversion: a two-item list has no text
  // reading, and "right_command" has no integer reading.
  EXPECT_FALSE(reader.stringValue("topWidget"));
  EXPECT_FALSE(reader.integerValue("vimKey"));

  // Read back through the writer, so the removal is seen by the store that made it.
  writer.remove("vimKey");
  EXPECT_FALSE(writer.stringValue("vimKey"));
}

TEST(UserDefaults, the_memory_store_reads_back_typed_values_and_tells_absent_keys) {
  // A memory storage, so the round trip is checked without any file.
  UserDefaults defaults(grellan::makeMemoryStorage());
  writeAndReadBack(defaults, defaults);
}

TEST(UserDefaults, the_settings_file_keeps_typed_values_for_the_next_start) {
  const QString file =
      QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/grellan/grellan.conf";
  {
    // The block ends this store before the file is looked for. A second store then reads the file,
    // as the program would at its next start.
    UserDefaults defaults(grellan::makeSettingsStorage());
    writeAndReadBack(defaults, defaults);
  }
  EXPECT_TRUE(QFile::exists(file));
  UserDefaults nextStart(grellan::makeSettingsStorage());
  EXPECT_EQ(nextStart.integerValue("indicatorLocation"), 3);
  EXPECT_EQ(nextStart.boolValue("tutorialPassed"), false);
  EXPECT_EQ(nextStart.stringListValue("enabledElectronApps"), QStringList{"com.example.one"});
  QFile::remove(file);
}

TEST(UserDefaults, texts_lists_and_keys_of_any_characters_come_back_from_the_file_as_they_were_written) {
  // The texts meet what an INI line treats specially: separators, quotes, backslashes, outer
  // spaces, line breaks, tabs, a leading @, equals, hash, a section-like text, non-ASCII letters,
  // a number as text and a control character. The control character is split into two literals
  // because a hex escape runs on over every following hex digit; written together, the c of
  // control would join the escape.
  const QString texts[] = {"",
                           "plain",
                           "a, b",
                           "semi;colon",
                           "say \"hi\"",
                           "back\\slash",
                           "  spaced  ",
                           "two\nlines",
                           "tab\there",
                           "@Invalid()",
                           "@at",
                           "x=y",
                           "#hash",
                           "[General]",
                           "caf\u00e9 \u65e5",
                           "3",
                           "\x01"
                           "control"};
  // List items that hold a comma, a semicolon, outer spaces or a leading @, and one that is empty.
  // Each must still come back as its own item, in order.
  const QStringList lists[] = {{"a", "b"}, {"one, two", "three;four", " five "}, {"@x", "", "y"}};
  // Keys with a slash (a group), a space, a percent sign and non-ASCII letters; each is also
  // written as its own value.
  const QString keys[] = {"group/key", "with space", "per%cent", "\u043a\u043b\u044e\u0447"};
  {
    UserDefaults defaults(grellan::makeSettingsStorage());
    for (int index = 0; index < std::ssize(texts); ++index) {
      defaults.setValue(QString("text%1").arg(index), texts[index]);
    }
    for (int index = 0; index < std::ssize(lists); ++index) {
      defaults.setValue(QString("list%1").arg(index), lists[index]);
    }
    for (const QString& key : keys) {
      defaults.setValue(key, key);
    }
    // 0.1 has no exact binary form, so the exact equality below holds only if the text written for
    // it reads back as the same double.
    defaults.setValue("double", 0.1);
    defaults.setValue("bool", true);
  }
  // A new store made after the writer's block ended, so everything below is read from the file.
  const UserDefaults nextStart(grellan::makeSettingsStorage());
  for (int index = 0; index < std::ssize(texts); ++index) {
    EXPECT_EQ(nextStart.stringValue(QString("text%1").arg(index)), texts[index]);
  }
  for (int index = 0; index < std::ssize(lists); ++index) {
    EXPECT_EQ(nextStart.stringListValue(QString("list%1").arg(index)), lists[index]);
  }
  for (const QString& key : keys) {
    EXPECT_EQ(nextStart.stringValue(key), key);
  }
  EXPECT_EQ(nextStart.doubleValue("double"), 0.1);
  EXPECT_EQ(nextStart.boolValue("bool"), true);
  QFile::remove(settingsFile());
}

TEST(UserDefaults, a_number_or_boolean_in_the_file_is_no_string_list_where_a_quoted_text_is_a_one_element_list) {
  // Lines put under [General], and the list stringListValue should give for them, or nullopt where
  // the value is no list.
  const struct {
    const char* line;
    std::optional<QStringList> list;
  } cases[] = {
      {"enabledElectronApps=5", std::nullopt},
      {"enabledElectronApps = -1.5 ", std::nullopt},
      {"enabledElectronApps=true", std::nullopt},
      {"enabledElectronApps=5 ; by hand", std::nullopt},
      {"[general]\nenabledElectronApps=5", std::nullopt},
      {"enabledElectronApps=\"5\"", QStringList{"5"}},
      {"enabledElectronApps=com.example.app", QStringList{"com.example.app"}},
      {"enabledElectronApps=\"a\", \"b\"", QStringList{"a", "b"}},
      {"enabledElectronApps=5, 6", QStringList{"5", "6"}},
      {"enabledElectronApps=\"\"", QStringList{}},
      {"enabledElectronApps=5\nenabledElectronApps=\"x\"", QStringList{"x"}},
      {"enabledElectronApps=\"x\"\nenabledElectronApps=5", std::nullopt},
      {"[Other]\nenabledElectronApps=5", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    // Each case's lines follow a [General] header and come before an [Other] section that holds
    // the same key as 6. A store that read the wrong section would answer with 6. In the last case
    // [General] holds no such key at all, and the answer is still nullopt.
    writeSettingsFile(std::string("[General]\n") + c.line + "\n[Other]\nenabledElectronApps=6\n");
    UserDefaults defaults(grellan::makeSettingsStorage());
    // Later entries win: 5 followed by "x" reads as the list x, and "x" followed by 5 reads as no
    // list.
    EXPECT_EQ(defaults.stringListValue("enabledElectronApps"), c.list);
  }
  // The other reads of such a value stay as they were; a save of another key keeps it a number, and a
  // list written over it is one.
  writeSettingsFile("[General]\nenabledElectronApps=5 ; by hand\n");
  UserDefaults defaults(grellan::makeSettingsStorage());
  // A number with a comment after it still reads as the text "5" and as the integer 5; only the
  // list reading is refused.
  EXPECT_EQ(defaults.stringValue("enabledElectronApps"), "5");
  EXPECT_EQ(defaults.integerValue("enabledElectronApps"), 5);
  // Saving another key leaves this line as it was. A fresh store, which reads the file again,
  // still finds a number and no list.
  defaults.setValue("vimKey", "fn");
  EXPECT_FALSE(UserDefaults(grellan::makeSettingsStorage()).stringListValue("enabledElectronApps"));
  // Writing a list over the number makes it a one-item list, both in this store and in the file.
  defaults.setValue("enabledElectronApps", QStringList{"5"});
  EXPECT_EQ(defaults.stringListValue("enabledElectronApps"), QStringList{"5"});
  EXPECT_EQ(UserDefaults(grellan::makeSettingsStorage()).stringListValue("enabledElectronApps"), QStringList{"5"});
  // Writing the integer 5 makes it a number in the file again.
  defaults.setValue("enabledElectronApps", 5);
  EXPECT_FALSE(UserDefaults(grellan::makeSettingsStorage()).stringListValue("enabledElectronApps"));
  QFile::remove(settingsFile());
}

TEST(UserDefaults, the_settings_are_read_where_no_other_file_can_be_written) {
  const std::filesystem::path file = settingsFile().toStdString();
  writeSettingsFile("[General]\ntutorialPassed=true\nvimKey=fn\n");
  // Relies on TMPDIR naming a writable folder; the cases derive a missing folder and a plain file
  // from it.
  const auto temporary = std::filesystem::path(std::getenv("TMPDIR"));
  hbd_test::write_file(temporary / "a file", "");
  // The TMPDIR given to the child and the file size limit it runs under. The three ways no
  // temporary file can be made are a missing folder, a plain file in place of a folder, and a
  // limit of 0 bytes.
  const struct {
    const char* name;
    std::string temporaryFolder;
    rlim_t fileSizeLimit;
  } cases[] = {
      {"temporary folder missing", (temporary / "missing").string(), RLIM_INFINITY},
      {"temporary folder a file", (temporary / "a file").string(), RLIM_INFINITY},
      {"no room for a file", temporary.string(), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The lambda runs in a child process under the given size limit, and its return becomes the
    // exit status, so the setenv reaches no other test. It returns 100 if either value was not
    // read, and otherwise the number of messages captured, so 0 means both values were read and
    // nothing was reported.
    const int status = grellan_test::exitStatusUnderFileSizeLimit(c.fileSizeLimit, [&c] {
      ::setenv("TMPDIR", c.temporaryFolder.c_str(), 1);
      const grellan_test::MessageCapture messages;
      const UserDefaults defaults(grellan::makeSettingsStorage());
      const bool read = defaults.boolValue("tutorialPassed") == true && defaults.stringValue("vimKey") == "fn";
      return read ? static_cast<int>(messages.messages().size()) : 100;
    });
    EXPECT_EQ(status, 0);
  }
  std::filesystem::remove(temporary / "a file");
  std::filesystem::remove(file);
}

TEST(UserDefaults, each_start_reads_the_file_as_it_is_now_also_when_only_its_bytes_changed) {
  const std::filesystem::path file = settingsFile().toStdString();
  // One time is taken once and set after each write, and both keys are three letters long. The two
  // files therefore match in modification time and size, and only their bytes tell them apart.
  const auto time = std::filesystem::file_time_type::clock::now();
  for (const char* key : {"aaa", "bbb"}) {
    writeSettingsFile(std::string("[General]\nvimKey=") + key + "\n");
    std::filesystem::last_write_time(file, time);
    EXPECT_EQ(UserDefaults(grellan::makeSettingsStorage()).stringValue("vimKey"), key);
  }
  std::filesystem::remove(file);
}

TEST(UserDefaults, a_settings_file_that_cannot_be_read_is_kept_aside_before_the_first_save) {
  const std::filesystem::path file = settingsFile().toStdString();
  const struct {
    const char* name;
    std::string content;
  } cases[] = {
      {"too large",
       "[General]\ntutorialPassed=true\n" + std::string(grellan::ReplaceableFile::maximumSize + 1, ';').append("\n")},
      {"binary", std::string("[General]\ntutorialPassed=true\0\n", 31)},
      {"not a line of settings", "tutorialPassed is true\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    writeSettingsFile(c.content);
    const grellan_test::MessageCapture messages;
    UserDefaults defaults(grellan::makeSettingsStorage());
    // Nothing is read from such a file, not even the tutorialPassed=true it holds.
    EXPECT_FALSE(defaults.value("tutorialPassed"));
    // One message names the file, at the start.
    EXPECT_EQ(messages.count(settingsFile()), 1);

    // Two saves, yet the file is kept aside only once and its message is given once.
    defaults.setValue("vimKey", "fn");
    defaults.setValue("indicatorSize", 0.5);
    // Judged unreadable once it stayed so a moment: it was written just now.
    EXPECT_TRUE(grellan_test::waitUntil([&] { return std::filesystem::exists(file.string() + ".unreadable"); }));
    // The kept copy holds the old bytes exactly.
    EXPECT_EQ(hbd_test::read_file(file.string() + ".unreadable"), c.content);
    EXPECT_EQ(messages.count("it is kept as " + settingsFile() + ".unreadable"), 1);
    EXPECT_EQ(UserDefaults(grellan::makeSettingsStorage()).stringValue("vimKey"), "fn");
    // No temporary file is left beside the two.
    EXPECT_EQ(hbd_test::entry_names(file.parent_path()),
              (std::set<std::string>{"grellan.conf", "grellan.conf.unreadable"}));
    // Removing the folder clears the .unreadable copy, so the next case starts without one.
    std::filesystem::remove_all(file.parent_path());
  }
}

TEST(UserDefaults, without_proc_the_settings_file_is_read_and_changed_all_the_same) {
  const std::filesystem::path file = settingsFile().toStdString();
  writeSettingsFile("[General]\ntutorialPassed=true\nvimKey=fn\n");
  // An exit status meaning the child could not hide /proc; the test is then skipped rather than
  // failed.
  constexpr int cannotHideProc = 77;
  const int status = grellan_test::exitStatusUnderFileSizeLimit(RLIM_INFINITY, [] {
    // An empty /proc in a mount namespace of the child's own.
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("none", "/proc", "tmpfs", 0, nullptr) != 0) {
      return cannotHideProc;
    }
    UserDefaults defaults(grellan::makeSettingsStorage());
    if (defaults.boolValue("tutorialPassed") != true) {
      // Exit status 1 means the value was not read without /proc.
      return 1;
    }
    defaults.setValue("vimKey", "left_control");
    return 0;
  });
  if (status == cannotHideProc) {
    // The file is removed before the skip, since GTEST_SKIP returns from the test body.
    std::filesystem::remove(file);
    GTEST_SKIP() << "no mount namespace for this user";
  }
  EXPECT_EQ(status, 0);
  // Only the vimKey line changed, and it is written as quoted text.
  EXPECT_EQ(hbd_test::read_file(file), "[General]\ntutorialPassed=true\nvimKey=\"left_control\"\n");
  // No temporary file was left in the folder.
  EXPECT_EQ(hbd_test::entry_names(file.parent_path()), std::set<std::string>{"grellan.conf"});
  std::filesystem::remove_all(file.parent_path());
}

// Lines other INI programs write and QSettings took for errors (comments, configparser's values of several
// lines and "key: value" lines, a section header without its end): every key around them reads, and a change
// keeps them.
TEST(UserDefaults, a_file_with_lines_it_does_not_understand_is_read_and_kept) {
  const std::filesystem::path file = settingsFile().toStdString();
  const struct {
    const char* name;
    std::string before;
    std::string after;
  } cases[] = {
      {"a hash comment", "# grellan's settings\n[General]\ntutorialPassed=true\nvimKey=fn\n",
       "# grellan's settings\n[General]\ntutorialPassed=true\nvimKey=\"right_shift\"\n"},
      {"configparser's lines",
       "[General]\ntutorialPassed = true\nvimKey = fn\n\n[Python]\nnote = first\n\tsecond\ncolon: value\n",
       "[General]\ntutorialPassed = true\nvimKey=\"right_shift\"\n\n[Python]\nnote = first\n\tsecond\ncolon: value\n"},
      {"a header without its end", "[General\ntutorialPassed=true\n",
       "[General\ntutorialPassed=true\nvimKey=\"right_shift\"\n"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    writeSettingsFile(test.before);
    const grellan_test::MessageCapture messages;
    UserDefaults defaults(grellan::makeSettingsStorage());
    // The key next to the lines not understood is read.
    EXPECT_EQ(defaults.boolValue("tutorialPassed"), true);
    defaults.setValue("vimKey", "right_shift");
    // Only vimKey's line is written. In the configparser case that line loses the spaces around
    // its equals sign while tutorialPassed = true keeps them. Under the unclosed header, the key
    // is added after the last line.
    EXPECT_EQ(hbd_test::read_file(file), test.after);
    EXPECT_EQ(hbd_test::entry_names(file.parent_path()), std::set<std::string>{"grellan.conf"});
    // No message names the file: such lines are no reason to report it or keep it aside.
    EXPECT_EQ(messages.count(settingsFile()), 0);
  }
  std::filesystem::remove_all(file.parent_path());
}

TEST(UserDefaults, a_settings_file_that_is_no_regular_file_reads_as_empty_at_once_and_stays_as_it_is) {
  // The guard is named for this step: starting on an odd file must come back at once rather than
  // wait on it.
  const hbd_test::watchdog watchdog("starting on an odd settings file");
  const QString file =
      QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/grellan/grellan.conf";
  // Each odd kind is planted where the settings file belongs and named in the trace.
  for (const OddFile kind : grellan_test::oddFiles) {
    SCOPED_TRACE(grellan_test::name(kind));
    grellan_test::plant(file, kind);
    const grellan_test::MessageCapture messages;
    UserDefaults defaults(grellan::makeSettingsStorage());
    // One message names the file, and nothing is read from it.
    EXPECT_EQ(messages.count(file), 1);
    EXPECT_FALSE(defaults.value("tutorialPassed"));
    if (kind != OddFile::linkToDevice) {
      // The value holds for this run; the save is refused, reported once.
      defaults.setValue("tutorialPassed", true);
      defaults.setValue("indicatorSize", 0.5);
      EXPECT_EQ(defaults.boolValue("tutorialPassed"), true);
      // Two saves are refused, with one message between them.
      EXPECT_EQ(messages.count("Cannot save the settings"), 1);
      // The planted thing is left as it was.
      EXPECT_TRUE(grellan_test::stillThere(file.toStdString(), kind));
    }
  }
  // remove_all takes whatever the last kind planted, file or folder.
  std::filesystem::remove_all(file.toStdString());
}

// What the observers of some keys were handed, as text; nothing for a removal.
class Deliveries final {
public:
  // Registers one observer per key with false as its second argument. Unlike an observer asked for
  // the initial value, it hears only later writes and removals. Each value is kept as
  // QVariant::toString text, so 0.3 becomes "0.3", and a removal is kept as nullopt. The callbacks
  // capture this, so a Deliveries must stay where it was made while it observes.
  Deliveries(UserDefaults& defaults, std::initializer_list<const char*> keys) {
    for (const char* key : keys) {
      tokens_.push_back(defaults.observe(key, false, [this, key](const std::optional<QVariant>& value) {
        seen_[key].push_back(value ? std::optional(value->toString()) : std::nullopt);
      }));
    }
  }

  // Every value delivered for the key, in order, or an empty vector for a key that heard nothing.
  std::vector<std::optional<QString>> of(const QString& key) const {
    const auto found = seen_.find(key);
    return found == seen_.end() ? std::vector<std::optional<QString>>() : found->second;
  }
  // Deliveries over all keys, used to wait until as many as expected have come.
  std::size_t total() const {
    std::size_t total = 0;
    for (const auto& [key, values] : seen_) {
      total += values.size();
    }
    return total;
  }
  // Forgets what was seen but keeps observing.
  void clear() { seen_.clear(); }

private:
  // What each key was handed, keyed by the key's text.
  std::map<QString, std::vector<std::optional<QString>>> seen_;
  // Declared after seen_, so it is destroyed first: whatever the tokens do as they go happens
  // while the map their callbacks write to still exists.
  std::vector<grellan::ObservationToken> tokens_;
};

// Edits of other programs, made as editors and scripts make them, reach the observers of the keys whose values
// they changed, and only those; the file stays followed once it was replaced, removed, or its folder was.
TEST(UserDefaults, a_change_another_program_makes_reaches_the_observers_of_each_key_it_changed) {
  const std::filesystem::path file = settingsFile().toStdString();
  // Starts with no folder, so the store meets the file as new.
  std::filesystem::remove_all(file.parent_path());
  // indicatorAlpha stays 0.5 through the first two steps, so it is reported only when the file is
  // removed.
  writeSettingsFile("[General]\nindicatorLocation=1\nindicatorAlpha=0.5\n");
  UserDefaults defaults(grellan::makeSettingsStorage());
  Deliveries deliveries(defaults, {"indicatorLocation", "indicatorSize", "vimKey", "indicatorAlpha"});
  using Seen = std::map<QString, std::optional<QString>>;
  // inPlace writes over the same file; byRename replaces it with another, as an editor does.
  const auto inPlace = [&file](const std::string& content) { hbd_test::write_file(file, content); };
  const auto byRename = [&file](const std::string& content) { hbd_test::replace_file(file, content); };
  // Each step gives how the edit is made, the content, and exactly which keys must be handed which
  // value. Steps run in order, each from the file the last one left. When the file is removed, all
  // four keys that had values hear nullopt. When it is made anew, only vimKey hears, since the
  // others stay absent.
  const struct {
    const char* name;
    std::function<void(const std::string&)> edit;
    std::string content;
    Seen seen;
  } steps[] = {
      {"replaced through a rename, as by sed -i or an editor",
       byRename,
       "[General]\nindicatorLocation=5\nindicatorAlpha=0.5\nindicatorSize=0.3\nvimKey=right_command\n",
       {{"indicatorLocation", "5"}, {"indicatorSize", "0.3"}, {"vimKey", "right_command"}}},
      {"written in place after that",
       inPlace,
       "[General]\nindicatorLocation=3\nindicatorAlpha=0.5\nindicatorSize=0.3\nvimKey=right_command\n",
       {{"indicatorLocation", "3"}}},
      {"removed",
       [&file](const std::string&) { std::filesystem::remove(file); },
       "",
       {{"indicatorLocation", std::nullopt},
        {"indicatorAlpha", std::nullopt},
        {"indicatorSize", std::nullopt},
        {"vimKey", std::nullopt}}},
      {"made anew", inPlace, "[General]\nvimKey=fn\n", {{"vimKey", "fn"}}},
      {"folder removed",
       [&file](const std::string&) { std::filesystem::remove_all(file.parent_path()); },
       "",
       {{"vimKey", std::nullopt}}},
      {"folder made anew", byRename, "[General]\nindicatorSize=0.75\n", {{"indicatorSize", "0.75"}}},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    // Cleared before each edit, so only that edit's deliveries are counted.
    deliveries.clear();
    step.edit(step.content);
    // Waits until as many deliveries as expected have come, then checks each key's single value,
    // and that no others arrived.
    EXPECT_TRUE(grellan_test::waitUntil([&] { return deliveries.total() >= step.seen.size(); }));
    for (const auto& [key, value] : step.seen) {
      EXPECT_EQ(deliveries.of(key), std::vector{value}) << key.toStdString();
    }
    EXPECT_EQ(deliveries.total(), step.seen.size());
  }

  // A change made here is no change made elsewhere when the file reports it: a later edit of another program
  // fences its report.
  deliveries.clear();
  // A change made here is handed to the observers once, with 0.25.
  defaults.setValue("indicatorAlpha", 0.25);
  // Another program's file then holds the same 0.25 and a new vimKey.
  byRename("[General]\nindicatorAlpha=0.25\nindicatorSize=0.75\nvimKey=left_shift\n");
  // vimKey's delivery shows the file's report was handled. indicatorAlpha must not be handed its
  // value again, so the total is 2: 0.25 from here and left_shift from elsewhere.
  EXPECT_TRUE(grellan_test::waitUntil([&] { return !deliveries.of("vimKey").empty(); }));
  EXPECT_EQ(deliveries.of("indicatorAlpha"), std::vector<std::optional<QString>>{"0.25"});
  EXPECT_EQ(deliveries.total(), 2u);
  std::filesystem::remove_all(file.parent_path());
}

// What grellan wrote itself, of every kind of value, reads back as the value it holds: an edit of another key
// elsewhere reports that key alone.
TEST(UserDefaults, values_written_here_are_no_change_when_the_file_is_read_again) {
  const std::filesystem::path file = settingsFile().toStdString();
  std::filesystem::remove_all(file.parent_path());
  UserDefaults defaults(grellan::makeSettingsStorage());
  // One value of each kind the store writes, including a number as text, an empty text, a one-item
  // list and an empty list. Each must read back as the same kind.
  const std::vector<std::pair<const char*, QVariant>> values = {
      {"integer", 3},
      {"double", 0.25},
      {"boolean", true},
      {"text", "fn"},
      {"numeric text", "5"},
      {"empty text", ""},
      {"list", QStringList{"a", "b"}},
      {"one item", QStringList{"a"}},
      {"empty list", QStringList{}},
  };
  Deliveries deliveries(defaults, {"integer", "double", "boolean", "text", "numeric text", "empty text", "list",
                                   "one item", "empty list", "vimKey"});
  // Observers of changes made elsewhere; any call to one would mean a value written here read back
  // as another.
  std::vector<grellan::ObservationToken> elsewhere;
  std::vector<QString> changedElsewhere;
  for (const auto& [key, value] : values) {
    defaults.setValue(key, value);
    elsewhere.push_back(
        defaults.observeChangesElsewhere(key, [&changedElsewhere, key = QString(key)](const std::optional<QVariant>&) {
          changedElsewhere.push_back(key);
        }));
  }
  deliveries.clear();
  // Another program appends a vimKey line to exactly what this store wrote, and puts the result in
  // place by rename.
  hbd_test::replace_file(file, hbd_test::read_file(file) + "vimKey=left_shift\n");
  EXPECT_TRUE(grellan_test::waitUntil([&] { return !deliveries.of("vimKey").empty(); }));
  // Only vimKey is handed a value, so every value written here read back equal to what the store
  // holds.
  EXPECT_EQ(deliveries.total(), 1u);
  EXPECT_EQ(changedElsewhere, std::vector<QString>{});
  std::filesystem::remove_all(file.parent_path());
}

// Another program's edit may not have been reported yet when a change is made here.
TEST(UserDefaults, a_change_here_writes_its_key_over_what_the_file_holds_now_and_keeps_every_other_key) {
  const std::filesystem::path file = settingsFile().toStdString();
  writeSettingsFile("[General]\nvimKey=fn\nindicatorSize=0.5\n");
  UserDefaults defaults(grellan::makeSettingsStorage());
  Deliveries deliveries(defaults, {"indicatorLocation", "indicatorSize", "vimKey"});
  // Another program's replacement adds indicatorLocation, a key of its own and a section. The
  // store is given no time to see it before the set below.
  hbd_test::replace_file(file, "[General]\nvimKey=fn\nindicatorSize=0.5\nindicatorLocation=5\nnotGrellans=\"theirs\"\n"
                               "[Other]\nkey=1\n");
  defaults.setValue("indicatorSize", 0.75);
  // The other program's change was made as if here.
  EXPECT_EQ(deliveries.of("indicatorLocation"), std::vector<std::optional<QString>>{"5"});
  EXPECT_EQ(deliveries.of("indicatorSize"), std::vector<std::optional<QString>>{"0.75"});
  EXPECT_EQ(defaults.integerValue("indicatorLocation"), 5);

  // An in-place edit of vimKey; 9 is the length of "vimKey=fn".
  std::string edited = hbd_test::read_file(file);
  edited.replace(edited.find("vimKey=fn"), 9, "vimKey=right_command");
  hbd_test::write_file(file, edited);
  // Removing indicatorLocation writes over the file with the edited vimKey already in it, and
  // keeps that edit.
  defaults.remove("indicatorLocation");
  const UserDefaults nextStart(grellan::makeSettingsStorage());
  // A fresh store finds the removed key gone and every other key as the last writer left it.
  EXPECT_FALSE(nextStart.value("indicatorLocation"));
  EXPECT_EQ(nextStart.doubleValue("indicatorSize"), 0.75);
  EXPECT_EQ(nextStart.stringValue("vimKey"), "right_command");
  EXPECT_EQ(nextStart.stringValue("notGrellans"), "theirs");
  EXPECT_EQ(nextStart.integerValue("Other/key"), 1);
  // Still a number, as the other program wrote it: no text.
  EXPECT_FALSE(nextStart.stringListValue("Other/key"));
  // The in-place edit was delivered by the time remove returned.
  EXPECT_EQ(deliveries.of("vimKey"), std::vector<std::optional<QString>>{"right_command"});
  std::filesystem::remove(file);
}

// Whether anyone waits for a lock on the folder now: /proc/locks lists each waiter.
bool lockWaitedFor(const std::filesystem::path& folder) {
  struct stat status {};
  // A folder that cannot be stat'ed has no waiter.
  if (::stat(folder.c_str(), &status) != 0) {
    return false;
  }
  const std::string inode = ":" + std::to_string(status.st_ino) + " ";
  std::istringstream locks(hbd_test::read_file("/proc/locks"));
  for (std::string line; std::getline(locks, line);) {
    if (line.find("-> FLOCK") != std::string::npos && line.find(inode) != std::string::npos) {
      return true;
    }
  }
  return false;
}

// Another program holding the settings folder's lock, as a grellan process does from its re-read to its rename.
class LockHolder final {
public:
  // Opens the folder read-only as a directory and takes an exclusive flock on it, first waiting
  // for any lock already held. A failure is recorded, and the holder goes on.
  explicit LockHolder(const std::filesystem::path& folder)
      : fd_(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    EXPECT_GE(fd_, 0);
    EXPECT_EQ(::flock(fd_, LOCK_EX), 0);
  }
  ~LockHolder() { release(); }
  LockHolder(const LockHolder&) = delete;
  LockHolder& operator=(const LockHolder&) = delete;

  // Closing the descriptor drops the flock, which belongs to the open file description. Setting
  // fd_ to -1 makes a second release, or the destructor after a release, do nothing.
  void release() {
    if (fd_ >= 0) {
      ::close(std::exchange(fd_, -1));
    }
  }

private:
  int fd_;
};

// One that never lets it go (stopped in the middle of its write) holds up neither the main thread nor the
// changes' observers, takes nothing that piles up, and no change is written without the lock.
TEST(UserDefaults, changes_made_while_another_program_holds_the_lock_wait_for_it_without_waiting_here) {
  const std::filesystem::path file = settingsFile().toStdString();
  writeSettingsFile("[General]\nvimKey=fn\n");
  UserDefaults defaults(grellan::makeSettingsStorage());
  Deliveries deliveries(defaults, {"indicatorSize"});
  // Held from before the first set until it is released below.
  LockHolder holder(file.parent_path());
  // Thread and descriptor counts before the sets, to show that the waiting which follows keeps
  // none of them.
  const std::size_t threads = hbd_test::thread_count();
  const std::size_t descriptors = hbd_test::descriptor_count();
  // Each set must return while the lock is held, with no thread of this process queued on the
  // folder's flock.
  for (const double size : {0.1, 0.2, 0.3, 0.4, 0.5}) {
    defaults.setValue("indicatorSize", size);
    EXPECT_FALSE(lockWaitedFor(file.parent_path()));
  }
  // All five values are delivered and held here, although none reached the file.
  EXPECT_EQ(deliveries.of("indicatorSize").size(), 5u);
  EXPECT_EQ(defaults.doubleValue("indicatorSize"), 0.5);
  // The thread count comes back down to where it was before the sets.
  EXPECT_EQ(hbd_test::thread_count_down_to(threads), threads);
  EXPECT_EQ(hbd_test::descriptor_count(), descriptors);
  // The retries go on while it holds the lock, and leave the file alone.
  const auto retried = std::chrono::steady_clock::now() + std::chrono::seconds(1);
  grellan_test::waitUntil([&] { return std::chrono::steady_clock::now() > retried; });
  EXPECT_EQ(hbd_test::read_file(file), "[General]\nvimKey=fn\n");
  EXPECT_EQ(hbd_test::descriptor_count(), descriptors);

  holder.release();
  // Once the lock is free, only the last value, 0.5, is written.
  EXPECT_TRUE(grellan_test::waitUntil(
      [&] { return hbd_test::read_file(file) == "[General]\nvimKey=fn\nindicatorSize=0.5\n"; }));
  // Writing it delivers nothing more.
  EXPECT_EQ(deliveries.of("indicatorSize").size(), 5u);
  std::filesystem::remove(file);
}

// At its end a store tells of the changes a lock kept from the file, and of none when nothing was left to
// write: a lock another program held only while a replaced file was looked at again loses no change.
TEST(UserDefaults, the_store_tells_at_its_end_only_of_changes_it_could_not_save) {
  const std::filesystem::path file = settingsFile().toStdString();
  const QString notSaved = "were not saved";
  {
    SCOPED_TRACE("still locked at the end, with a change to write");
    writeSettingsFile("[General]\nvimKey=fn\n");
    const grellan_test::MessageCapture messages;
    auto defaults = std::make_unique<UserDefaults>(grellan::makeSettingsStorage());
    // Taken after the store was made and before the set.
    LockHolder holder(file.parent_path());
    defaults->setValue("vimKey", "right_shift");
    // The store ends while the lock is still held: one message, and the file unchanged.
    defaults.reset();
    EXPECT_EQ(messages.count(notSaved), 1);
    EXPECT_EQ(hbd_test::read_file(file), "[General]\nvimKey=fn\n");
  }
  {
    SCOPED_TRACE("locked a while after a write, let go before the end");
    writeSettingsFile("[General]\nvimKey=fn\n");
    // Captures from the info level up, because the "locked" message waited for below is looked for
    // among these messages.
    const grellan_test::MessageCapture messages(QtInfoMsg);
    auto defaults = std::make_unique<UserDefaults>(grellan::makeSettingsStorage());
    // The descriptor count before the write.
    const std::size_t descriptors = hbd_test::descriptor_count();
    defaults->setValue("vimKey", "right_shift");
    // The file the write replaced is held a moment, then looked at again under the lock.
    LockHolder holder(file.parent_path());
    // The store has met the lock.
    EXPECT_TRUE(grellan_test::waitUntil([&] { return messages.count("locked") > 0; }));
    holder.release();
    // Once the lock is released, the descriptors are back to their count before the write: the
    // store let go of what it held of the replaced file.
    EXPECT_TRUE(grellan_test::waitUntil([&] { return hbd_test::descriptor_count() == descriptors; }));
    defaults.reset();
    EXPECT_EQ(messages.count(notSaved), 0);
    // Nothing was lost: the change is in the file and no message says otherwise.
    EXPECT_EQ(hbd_test::read_file(file), "[General]\nvimKey=\"right_shift\"\n");
  }
  {
    SCOPED_TRACE("changed by another program at every try until the end");
    writeSettingsFile("[General]\nvimKey=fn\n");
    const grellan_test::MessageCapture messages;
    auto defaults = std::make_unique<UserDefaults>(grellan::makeSettingsStorage());
    // Tells the appending thread to stop; atomic because two threads use it.
    std::atomic<bool> done = false;
    // Appends, which keep a line written here: the file holds the change if, and only if, it was saved.
    std::thread other([&] {
      for (int step = 0; !done; ++step) {
        const std::string line = "other" + std::to_string(step) + "=1\n";
        const int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
        // An ASSERT here returns from the lambda, which ends the thread's appends.
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, line.data(), line.size()), static_cast<ssize_t>(line.size()));
        ::close(fd);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    });
    // The set, and the store's end, come while the appends go on.
    defaults->setValue("vimKey", "right_shift");
    defaults.reset();
    done = true;
    other.join();
    // The message is required only when the change is missing from the file; if the change reached
    // it, no message is checked.
    if (hbd_test::read_file(file).find("vimKey=\"right_shift\"") == std::string::npos) {
      EXPECT_EQ(messages.count(notSaved), 1);
    }
  }
  std::filesystem::remove(file);
}

// Another grellan process holds the lock while it re-reads the file and writes its own change: a change here
// is written after it, over what it wrote.
TEST(UserDefaults, a_change_made_while_another_grellan_process_writes_keeps_what_it_wrote) {
  const std::filesystem::path file = settingsFile().toStdString();
  writeSettingsFile("[General]\nvimKey=fn\n");
  UserDefaults defaults(grellan::makeSettingsStorage());
  Deliveries deliveries(defaults, {"indicatorLocation", "indicatorSize"});
  // This test stands in for the other process: it takes the lock, then reads the file.
  LockHolder holder(file.parent_path());
  const std::string read = hbd_test::read_file(file);
  // The change here is made while the lock is held.
  defaults.setValue("indicatorSize", 0.75);
  // The other process writes its own change by rename before it lets go.
  hbd_test::replace_file(file, read + "indicatorLocation=5\n");
  holder.release();
  EXPECT_TRUE(grellan_test::waitUntil(
      [&] { return hbd_test::read_file(file) == "[General]\nvimKey=fn\nindicatorLocation=5\nindicatorSize=0.75\n"; }));
  EXPECT_EQ(defaults.doubleValue("indicatorSize"), 0.75);
  // The other process's key is delivered, and the change here is delivered once.
  EXPECT_EQ(deliveries.of("indicatorLocation"), std::vector<std::optional<QString>>{"5"});
  EXPECT_EQ(deliveries.of("indicatorSize"), std::vector<std::optional<QString>>{"0.75"});
  std::filesystem::remove(file);
}

// Programs that add their keys while changes are written here, by replacing the file (sed -i, an editor) or
// by appending to it (echo >>): each change here is written over the file it read, or read again.
TEST(UserDefaults, keys_other_programs_add_while_changes_are_written_here_are_all_kept) {
  const std::filesystem::path file = settingsFile().toStdString();
  const struct {
    const char* name;
    std::function<void(const std::string& line)> add;
  } writers[] = {
      {"replacing",
       [&file](const std::string& line) { hbd_test::replace_file(file, hbd_test::read_file(file) + line); }},
      {"appending",
       [&file](const std::string& line) {
         const int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
         ASSERT_GE(fd, 0);
         ASSERT_EQ(::write(fd, line.data(), line.size()), static_cast<ssize_t>(line.size()));
         ::close(fd);
       }},
  };
  // 150 keys, about 2 ms apart, so the writer runs for at least 0.3 s.
  constexpr int added = 150;
  for (const auto& writer : writers) {
    SCOPED_TRACE(writer.name);
    writeSettingsFile("[General]\nvimKey=fn\n");
    UserDefaults defaults(grellan::makeSettingsStorage());
    std::atomic<bool> done = false;
    std::thread other([&] {
      for (int key = 0; key < added; ++key) {
        writer.add("other" + std::to_string(key) + "=" + std::to_string(key) + "\n");
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
      done = true;
    });
    // Sets values as fast as the loop goes while the other program writes; step % 100 / 100.0 runs
    // 0, 0.01 … 0.99 and round again.
    for (int step = 0; !done; ++step) {
      defaults.setValue("indicatorAlpha", step % 100 / 100.0);
    }
    other.join();
    // 1.5 is none of the loop's values (the largest is 0.99), so reading it proves this last set
    // reached the file.
    defaults.setValue("indicatorAlpha", 1.5);
    // An append that came a moment after a rename here is taken over a moment later; a change made while a
    // replacement that left out its key settles is written once it has.
    const auto kept = [] {
      const UserDefaults nextStart(grellan::makeSettingsStorage());
      int count = 0;
      for (int key = 0; key < added; ++key) {
        count += nextStart.integerValue(QString("other%1").arg(key)) == key ? 1 : 0;
      }
      return count;
    };
    // Its result is not checked; the expectations after it report whatever is missing.
    grellan_test::waitUntil([&] {
      return kept() == added && UserDefaults(grellan::makeSettingsStorage()).doubleValue("indicatorAlpha") == 1.5;
    });
    EXPECT_EQ(kept(), added);
    const UserDefaults nextStart(grellan::makeSettingsStorage());
    EXPECT_EQ(nextStart.doubleValue("indicatorAlpha"), 1.5);
    // vimKey, written before the race, is kept.
    EXPECT_EQ(nextStart.stringValue("vimKey"), "fn");
  }
  std::filesystem::remove(file);
}

// A program that opened the file before a change here replaced it appends to the file it opened: what it appended
// is taken over into the new file, in the section it wrote it to.
TEST(UserDefaults, what_another_program_appends_to_the_file_a_change_replaced_is_taken_over_where_it_was_written) {
  const std::filesystem::path file = settingsFile().toStdString();
  const struct {
    const char* name;
    std::string appended;
    // The whole file expected. A line without its end gains one, a section goes after what the set
    // wrote, and a CRLF value of vimKey replaces that key's line in [General] with a plain line
    // end.
    std::string after;
  } cases[] = {
      {"a line without its end", "other=1", "[General]\nvimKey=fn\nindicatorSize=0.5\nother=1\n"},
      {"a section of its own", "[Other]\nkey=1\n", "[General]\nvimKey=fn\nindicatorSize=0.5\n[Other]\nkey=1\n"},
      {"a new value of a key, CRLF", "vimKey=caps_lock\r\n", "[General]\nvimKey=caps_lock\nindicatorSize=0.5\n"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    writeSettingsFile("[General]\nvimKey=fn\n");
    UserDefaults defaults(grellan::makeSettingsStorage());
    // Opened before the set, so it leads to the file the set replaces, and its append goes to that
    // replaced file, not the new one.
    const int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    defaults.setValue("indicatorSize", 0.5);
    EXPECT_EQ(::write(fd, test.appended.data(), test.appended.size()), static_cast<ssize_t>(test.appended.size()));
    ::close(fd);
    // Waits until the append has been taken over into the new file.
    EXPECT_TRUE(grellan_test::waitUntil([&] { return hbd_test::read_file(file) == test.after; }));
    EXPECT_EQ(hbd_test::read_file(file), test.after);
  }
  std::filesystem::remove(file);
}

// A program that opened the file before a change replaced it and rewrites it in place may be caught with it cut
// short, or past its old size but not yet as it began: that is not taken as the removal of every key.
TEST(UserDefaults, a_file_a_change_replaced_and_another_program_rewrites_in_place_removes_no_key) {
  const std::filesystem::path file = settingsFile().toStdString();
  // One text is shorter than the file it cuts down. The other is longer than that file but ends in
  // the middle of a header. Neither is the file as the other program would finish it.
  for (const std::string halfWritten : {"[General]\nvim", "[Other]\nlonger=a line of another program\n[Gen"}) {
    SCOPED_TRACE(halfWritten);
    writeSettingsFile("[General]\nvimKey=fn\n");
    UserDefaults defaults(grellan::makeSettingsStorage());
    // Opened without append or truncation, before the set replaced the file.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    defaults.setValue("indicatorSize", 0.5);
    // Cut to nothing, then written from the start, as an in-place rewrite begins.
    ASSERT_EQ(::ftruncate(fd, 0), 0);
    EXPECT_EQ(::write(fd, halfWritten.data(), halfWritten.size()), static_cast<ssize_t>(halfWritten.size()));
    ::close(fd);
    // Past the while a replaced file is watched, nothing of it was taken over.
    EXPECT_FALSE(grellan_test::waitUntil(
        [&] { return hbd_test::read_file(file) != "[General]\nvimKey=fn\nindicatorSize=0.5\n"; },
        std::chrono::seconds(4)));
    // The store still holds vimKey.
    EXPECT_EQ(defaults.stringValue("vimKey"), std::optional<QString>("fn"));
  }
  std::filesystem::remove(file);
}

// One that appends in two parts, its line cut between them: taken over once the line ends, not before.
TEST(UserDefaults, what_another_program_appends_in_parts_to_a_replaced_file_is_taken_over_once_whole) {
  const std::filesystem::path file = settingsFile().toStdString();
  writeSettingsFile("[General]\nvimKey=fn\n");
  UserDefaults defaults(grellan::makeSettingsStorage());
  Deliveries deliveries(defaults, {"indicatorLocation"});
  // Opened before the set, so both parts land in the replaced file.
  const int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  defaults.setValue("indicatorSize", 0.5);
  // The first part ends in the middle of a line, with no value and no line end.
  const std::string first = "indicatorLocation=";
  EXPECT_EQ(::write(fd, first.data(), first.size()), static_cast<ssize_t>(first.size()));
  // Longer than the while a replaced file was watched before it was taken over.
  grellan_test::waitUntil([] { return false; }, std::chrono::milliseconds(600));
  // The rest ends that line and adds another whole one.
  const std::string second = "5\ntutorialPassed=true\n";
  EXPECT_EQ(::write(fd, second.data(), second.size()), static_cast<ssize_t>(second.size()));
  ::close(fd);
  // Both lines are taken over after what the set wrote.
  const std::string whole = "[General]\nvimKey=fn\nindicatorSize=0.5\nindicatorLocation=5\ntutorialPassed=true\n";
  EXPECT_TRUE(grellan_test::waitUntil([&] { return hbd_test::read_file(file) == whole; }));
  EXPECT_EQ(hbd_test::read_file(file), whole);
  EXPECT_TRUE(grellan_test::waitUntil([&] { return !deliveries.of("indicatorLocation").empty(); }));
  // The key is delivered once, with 5; nothing was delivered for the first part alone.
  EXPECT_EQ(deliveries.of("indicatorLocation"), std::vector<std::optional<QString>>{"5"});
  std::filesystem::remove(file);
}

// A change writes its own key's line; other programs' sections, comments and values stay as they wrote them.
TEST(UserDefaults, a_change_rewrites_only_its_own_line_of_a_file_other_programs_share) {
  const std::filesystem::path file = settingsFile().toStdString();
  using Change = std::pair<QString, std::optional<QVariant>>;
  // Changes applied in order, nullopt meaning a removal. Where there is no [General], one is made
  // at the top, followed by a blank line before the next section. A new group without a section
  // gets its header, with an escaped space, at the end. A text written over a bare number or
  // Boolean is quoted.
  const struct {
    const char* name;
    std::string before;
    std::vector<Change> changes;
    std::string after;
  } cases[] = {
      {"Python's configparser, no [General] yet",
       "[Python]\nname = written by python\ncount = 3\n\n[Other]\nx = 1\n",
       {{"vimKey", "caps_lock"}, {"indicatorAlpha", 0.5}},
       "[General]\nvimKey=\"caps_lock\"\nindicatorAlpha=0.5\n\n[Python]\nname = written by python\ncount = 3\n\n"
       "[Other]\nx = 1\n"},
      {"QSettings, with a group of another program",
       "[General]\nindicatorAlpha=0.5\notherProgram=kept\nlist=a, b\n\n[QtApp]\ngeometry=@ByteArray(abc)\nnote=by Qt\n",
       {{"indicatorAlpha", 0.75}, {"vimKey", "fn"}, {"QtApp/note", "by grellan"}},
       "[General]\nindicatorAlpha=0.75\notherProgram=kept\nlist=a, b\nvimKey=\"fn\"\n\n[QtApp]\n"
       "geometry=@ByteArray(abc)\nnote=\"by grellan\"\n"},
      {"by hand, with comments, keys before any section and CRLF",
       "; grellan settings\r\n# vimKey=commented\r\nvimKey=fn\r\ntopWidget=\"a\", \\\r\n  \"b\"\r\n[Vimuser]\r\n"
       "note=\"written by vim\"\r\n",
       {{"vimKey", "right_shift"}, {"topWidget", std::nullopt}, {"indicatorSize", 1}},
       "; grellan settings\r\n# vimKey=commented\r\nvimKey=\"right_shift\"\r\nindicatorSize=1\r\n[Vimuser]\r\n"
       "note=\"written by vim\"\r\n"},
      {"a comment only, no last line end",
       "; nothing yet",
       {{"tutorialPassed", true}},
       "; nothing yet\n[General]\ntutorialPassed=true\n"},
      {"an empty [General] before another section",
       "[general]\n\n[Vimuser]\nnote=1\n",
       {{"vimKey", "fn"}},
       "[general]\nvimKey=\"fn\"\n\n[Vimuser]\nnote=1\n"},
      {"a [General] header with spaces inside and a comment after it",
       "[ General ] ; by hand\nvimKey=fn\n\n[Other]\nk=1\n",
       {{"vimKey", "right_shift"}, {"indicatorAlpha", 0.5}},
       "[ General ] ; by hand\nvimKey=\"right_shift\"\nindicatorAlpha=0.5\n\n[Other]\nk=1\n"},
      {"a value QSettings ends with an escaped backslash, then a section with a key of the same name",
       "[General]\npath=C:\\\\\n[Other]\nvimKey=theirs\n",
       {{"vimKey", "fn"}},
       "[General]\npath=C:\\\\\nvimKey=\"fn\"\n[Other]\nvimKey=theirs\n"},
      {"a comment ending in a backslash after a value",
       "[General]\nvimKey=fn ; was caps_lock \\\nindicatorSize=1\n",
       {{"indicatorSize", 2}},
       "[General]\nvimKey=fn ; was caps_lock \\\nindicatorSize=2\n"},
      {"new keys of groups, one with a section and one without",
       "[General]\nvimKey=fn\n\n[QtApp]\nnote=1\n\n[Last]\nx=1",
       {{"QtApp/size", 2}, {"New Group/key", "v"}},
       "[General]\nvimKey=fn\n\n[QtApp]\nnote=1\nsize=2\n\n[Last]\nx=1\n[New%20Group]\nkey=\"v\"\n"},
      {"a text over a bare number or Boolean, quoted",
       "[General]\nvimKey=5\ntopWidget=true\nindicatorSize=1\n",
       {{"vimKey", "6"}, {"topWidget", "false"}, {"indicatorSize", 2}},
       "[General]\nvimKey=\"6\"\ntopWidget=\"false\"\nindicatorSize=2\n"},
      {"a byte order mark before the first section",
       "\xEF\xBB\xBF[Other]\nvimKey=theirs\n",
       {{"vimKey", "fn"}},
       "\xEF\xBB\xBF[General]\nvimKey=\"fn\"\n\n[Other]\nvimKey=theirs\n"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    writeSettingsFile(test.before);
    UserDefaults defaults(grellan::makeSettingsStorage());
    // Each change is made as the program makes it.
    for (const auto& [key, value] : test.changes) {
      if (value) {
        defaults.setValue(key, *value);
      } else {
        defaults.remove(key);
      }
    }
    EXPECT_EQ(hbd_test::read_file(file), test.after);
    const UserDefaults nextStart(grellan::makeSettingsStorage());
    for (const auto& [key, value] : test.changes) {
      // Compared as text, so a value as set and as a fresh store reads it match even where their
      // types differ, as with the integer 1 against indicatorSize=1 read back. A removal gives
      // nullopt on both sides.
      const auto text = [](const std::optional<QVariant>& read) {
        return read ? std::optional(read->toString()) : std::nullopt;
      };
      EXPECT_EQ(text(nextStart.value(key)), text(value)) << key.toStdString();
    }
  }
  std::filesystem::remove(file);
}

// A program that saves by truncating the file and writing it in parts, beside a slider's moves here: a read that
// catches it empty or cut short is read again once the file settles, so none of its keys is taken for removed
// and its complete file is never kept aside as unreadable.
TEST(UserDefaults, a_program_rewriting_the_file_in_place_loses_none_of_its_keys_to_a_read_caught_half_way) {
  const std::filesystem::path file = settingsFile().toStdString();
  const std::string content =
      "[General]\ntutorialPassed=true\nvimKey=right_shift\nindicatorLocation=3\nindicatorAlpha=0.5\n";
  writeSettingsFile(content);
  UserDefaults defaults(grellan::makeSettingsStorage());
  Deliveries deliveries(defaults, {"tutorialPassed", "vimKey", "indicatorLocation"});
  {
    // A helper program is spawned with its arguments as they stand, to rewrite the file in place
    // while this test moves a slider.
    hbd_test::spawned_program writer(GRELLAN_IN_PLACE_WRITER, {"rewrite", file.string(), "150", content});
    // Forty sets about 10 ms apart, each of which may meet the file half written.
    for (int move = 0; move < 40; ++move) {
      defaults.setValue("indicatorSize", move / 40.0);
      grellan_test::waitUntil([] { return false; }, std::chrono::milliseconds(10));
    }
    // The helper exits successfully.
    EXPECT_TRUE(writer.wait());
  }
  // One more set after the helper is done, waited for until a fresh store reads it.
  defaults.setValue("indicatorSize", 1);
  EXPECT_TRUE(grellan_test::waitUntil([&] {
    const UserDefaults nextStart(grellan::makeSettingsStorage());
    return nextStart.integerValue("indicatorSize") == 1;
  }));
  // None of the three keys the helper writes was ever delivered, so none was taken as removed or
  // changed.
  EXPECT_EQ(deliveries.total(), 0u);
  // No .unreadable copy was made.
  EXPECT_EQ(hbd_test::entry_names(file.parent_path()), std::set<std::string>{"grellan.conf"});
  const UserDefaults nextStart(grellan::makeSettingsStorage());
  EXPECT_EQ(nextStart.boolValue("tutorialPassed"), true);
  EXPECT_EQ(nextStart.stringValue("vimKey"), "right_shift");
  EXPECT_EQ(nextStart.integerValue("indicatorLocation"), 3);
  std::filesystem::remove(file);
}

// On a file system that refuses rename flags (NFS, FUSE without rename2) a new user's file is still made, an
// unreadable one still kept aside, and a file another program put in place since it was read still kept.
TEST(UserDefaults, where_rename_flags_are_refused_the_file_is_made_kept_aside_and_never_replaced_unread) {
  const std::filesystem::path file = settingsFile().toStdString();
  // The same checks run with rename flags taken and with rename flags refused.
  for (const bool refused : {false, true}) {
    SCOPED_TRACE(refused ? "rename flags refused" : "rename flags taken");
    // The guard exists only in the refused pass; emplace builds it there, and it goes at the end
    // of the iteration.
    std::optional<hbd_test::rename_flags_refused> refusing;
    if (refused) {
      refusing.emplace();
    }
    // Starts with no folder, as for a new user.
    std::filesystem::remove_all(file.parent_path());
    {
      UserDefaults defaults(grellan::makeSettingsStorage());
      defaults.setValue("vimKey", "fn");
      // The first save makes the file.
      EXPECT_EQ(hbd_test::read_file(file), "[General]\nvimKey=\"fn\"\n");
    }

    // 21 bytes: 10 of header, 9 of vimKey=fn, then the NUL and the newline; the explicit length
    // keeps the NUL in the string.
    const std::string binary("[General]\nvimKey=fn\0\n", 21);
    writeSettingsFile(binary);
    {
      UserDefaults defaults(grellan::makeSettingsStorage());
      defaults.setValue("indicatorSize", 0.5);
      EXPECT_TRUE(grellan_test::waitUntil([&] { return std::filesystem::exists(file.string() + ".unreadable"); }));
      EXPECT_EQ(hbd_test::read_file(file.string() + ".unreadable"), binary);
      // The unreadable bytes are kept aside, and the new file holds only the new key.
      EXPECT_EQ(hbd_test::read_file(file), "[General]\nindicatorSize=0.5\n");
    }

    // Another program's save lands between the read here and the rename.
    writeSettingsFile("[General]\nvimKey=fn\n");
    UserDefaults defaults(grellan::makeSettingsStorage());
    // Before a file whose name begins with grellan.conf.tmp. is made, another program replaces the
    // file and adds indicatorLocation.
    const hbd_test::before_create between(
        "grellan.conf.tmp.", [&file] { hbd_test::replace_file(file, "[General]\nvimKey=fn\nindicatorLocation=5\n"); });
    defaults.setValue("indicatorSize", 0.75);
    // The hook ran during the set.
    EXPECT_TRUE(between.ran());
    // Both the other program's key and the change here must end up in the file.
    const std::string both = "[General]\nvimKey=fn\nindicatorLocation=5\nindicatorSize=0.75\n";
    EXPECT_TRUE(grellan_test::waitUntil([&] { return hbd_test::read_file(file) == both; }));
    EXPECT_EQ(hbd_test::read_file(file), both);
  }
  std::filesystem::remove_all(file.parent_path());
}

// Where there is no swap, a program rewriting the file in place between the last check and the rename is caught
// half way: what it has not written yet is no removal, and what it writes after is taken over.
TEST(UserDefaults, where_rename_flags_are_refused_a_file_rewritten_in_place_just_before_the_rename_loses_no_key) {
  const std::filesystem::path file = settingsFile().toStdString();
  writeSettingsFile("[General]\nvimKey=fn\nindicatorLocation=5\n");
  // The descriptor the other program writes through; it stays -1 until the guard's callback opens
  // it.
  int writer = -1;
  // True only if one write took all the bytes.
  const auto put = [&writer](const std::string& bytes) {
    return ::write(writer, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  };
  {
    UserDefaults defaults(grellan::makeSettingsStorage());
    // The callback given to the refusing guard truncates the file through a new descriptor, then
    // writes a first part cut inside a key name.
    const hbd_test::rename_flags_refused refusing([&] {
      writer = ::open(file.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
      EXPECT_TRUE(put("[General]\nvimKey=caps_lock\nindicatorLoc"));
    });
    defaults.setValue("indicatorSize", 0.75);
    // The callback ran.
    ASSERT_GE(writer, 0);
    // The rest of the line is written after the set returned.
    EXPECT_TRUE(put("ation=5\n"));
    ::close(writer);
    // The other program's whole file, with the change here added.
    const std::string all = "[General]\nvimKey=caps_lock\nindicatorLocation=5\nindicatorSize=0.75\n";
    EXPECT_TRUE(grellan_test::waitUntil([&] { return hbd_test::read_file(file) == all; }));
    EXPECT_EQ(hbd_test::read_file(file), all);
    // The store holds the other program's key.
    EXPECT_EQ(defaults.integerValue("indicatorLocation"), 5);
  }
  std::filesystem::remove(file);
}

// How many files this process's writes made in the folder since the watch began: a try of a write makes one.
class TemporaryFilesMade final {
public:
  // fd_, own_ and watch_ are initialised in declaration order, so fd_ is open before
  // inotify_add_watch uses it. own_ holds ".tmp.", the process id and a dot, so only files made by
  // this process count.
  explicit TemporaryFilesMade(const std::filesystem::path& folder)
      : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)),
        own_(".tmp." + std::to_string(::getpid()) + "."),
        watch_(::inotify_add_watch(fd_, folder.c_str(), IN_CREATE)) {}
  ~TemporaryFilesMade() { ::close(fd_); }
  TemporaryFilesMade(const TemporaryFilesMade&) = delete;
  TemporaryFilesMade& operator=(const TemporaryFilesMade&) = delete;

  // Reads every event queued so far without blocking and adds those for this process's files to a
  // running count, which it returns. A later call adds only the events since.
  int count() {
    // Aligned for inotify_event, so the casts below read whole events.
    alignas(inotify_event) char buffer[4096];
    for (ssize_t read = 0; (read = ::read(fd_, buffer, sizeof buffer)) > 0;) {
      for (ssize_t at = 0; at < read;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        // An event with len 0 carries no name and is not counted.
        if (event->len > 0 && std::string(event->name).find(own_) != std::string::npos) {
          ++count_;
        }
        // Each event is its header followed by len bytes of name, padding included, so the next
        // event starts there.
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
    return count_;
  }

private:
  int fd_;
  std::string own_;
  int watch_;
  int count_ = 0;
};

// A write that fails (a full disk) is tried again on a timer that backs off, not at each event of its own
// temporary files, and at once when another program changes the file.
TEST(UserDefaults, a_failing_write_is_retried_less_and_less_often_and_at_once_after_a_change_elsewhere) {
  const std::filesystem::path file = settingsFile().toStdString();
  writeSettingsFile("[General]\nvimKey=fn\n");
  // 8 bytes is less than the file's 20, so no write can succeed in the child.
  const int status = grellan_test::exitStatusUnderFileSizeLimit(8, [&file] {
    // Watching starts before the store is made, so the first try is counted too.
    TemporaryFilesMade made(file.parent_path());
    UserDefaults defaults(grellan::makeSettingsStorage());
    defaults.setValue("indicatorSize", 0.5);
    // Tries at 0, 0.25, 0.75, 1.75 and 3.75 s; at each event of its own files it would be 40.
    grellan_test::waitUntil([] { return false; }, std::chrono::seconds(4));
    // The five tries of a timer whose wait doubles from 0.25 s. The bounds 2 to 8 leave room for a
    // slow machine, while 40 tries would fail.
    const int tries = made.count();
    if (tries < 2 || tries > 8) {
      // Prints the count, so the failure shows it.
      std::fprintf(stderr, "%d tries in 4 s\n", tries);
      return 1;
    }
    // Room again, and another program's edit: the next try, long before the timer's at 7.75 s.
    rlimit unlimited{RLIM_INFINITY, RLIM_INFINITY};
    ::setrlimit(RLIMIT_FSIZE, &unlimited);
    // An edit by rename, which the store sees as a change made elsewhere.
    hbd_test::replace_file(file, "[General]\nvimKey=caps_lock\n");
    const auto saved = [&file] {
      return hbd_test::read_file(file) == "[General]\nvimKey=caps_lock\nindicatorSize=0.5\n";
    };
    // The 3 s ends before the timer's next try, which is about 3.75 s after this point, so a save
    // within it came from the change. The status 2 tells this failure apart from the one above.
    return grellan_test::waitUntil(saved, std::chrono::seconds(3)) ? 0 : 2;
  });
  EXPECT_EQ(status, 0);
  std::filesystem::remove(file);
}

// A grellan.conf that links into a dotfiles repository is followed also while its target is gone (a checkout,
// a restow); so is a configuration folder made after the start.
TEST(UserDefaults, edits_are_followed_through_a_linked_file_made_again_and_in_a_folder_made_after_the_start) {
  const std::filesystem::path file = settingsFile().toStdString();
  // The folder above grellan's, removed in the second half.
  const std::filesystem::path configuration = file.parent_path().parent_path();
  // Stands for the dotfiles repository, under TMPDIR.
  const std::filesystem::path dots = std::filesystem::path(std::getenv("TMPDIR")) / "dots";
  std::filesystem::remove_all(file.parent_path());
  std::filesystem::create_directories(dots);
  hbd_test::write_file(dots / "grellan.conf", "[General]\nvimKey=right_shift\n");
  std::filesystem::create_directories(file.parent_path());
  // The settings file is a link to the file in dots.
  std::filesystem::create_symlink(dots / "grellan.conf", file);
  {
    UserDefaults defaults(grellan::makeSettingsStorage());
    Deliveries deliveries(defaults, {"vimKey"});
    EXPECT_EQ(defaults.stringValue("vimKey"), "right_shift");
    // Removed and made again at once, then for a while.
    std::filesystem::remove(dots / "grellan.conf");
    hbd_test::write_file(dots / "grellan.conf", "[General]\nvimKey=caps_lock\n");
    EXPECT_TRUE(grellan_test::waitUntil([&] { return deliveries.total() > 0; }));
    // The remade target's value is delivered through the link.
    EXPECT_EQ(deliveries.of("vimKey"), std::vector<std::optional<QString>>{"caps_lock"});
    // With the folder gone too, the link leads nowhere, and a second delivery, a removal, follows.
    std::filesystem::remove_all(dots);
    EXPECT_TRUE(grellan_test::waitUntil([&] { return deliveries.total() > 1; }));
    std::filesystem::create_directories(dots);
    hbd_test::replace_file(dots / "grellan.conf", "[General]\nvimKey=fn\n");
    EXPECT_TRUE(grellan_test::waitUntil([&] { return deliveries.total() > 2; }));
    // All three values, in order: the new text, the removal, and the text of the folder made
    // again.
    EXPECT_EQ(deliveries.of("vimKey"), (std::vector<std::optional<QString>>{"caps_lock", std::nullopt, "fn"}));
  }
  std::filesystem::remove_all(dots);
  std::filesystem::remove_all(file.parent_path());

  // With the configuration folder gone, the store starts without even the folder it would watch.
  std::filesystem::remove_all(configuration);
  {
    UserDefaults defaults(grellan::makeSettingsStorage());
    Deliveries deliveries(defaults, {"vimKey"});
    // Made after the start, folder and all.
    writeSettingsFile("[General]\nvimKey=fn\n");
    EXPECT_TRUE(grellan_test::waitUntil([&] { return deliveries.total() > 0; }));
    EXPECT_EQ(deliveries.of("vimKey"), std::vector<std::optional<QString>>{"fn"});
  }
  std::filesystem::remove_all(file.parent_path());
  // The configuration folder is made again for the tests that follow.
  std::filesystem::create_directories(configuration);
}

// A dotfiles tool may link the whole settings folder instead of the file; a checkout removes the folder the link
// leads to and makes it again.
TEST(UserDefaults, edits_are_followed_through_a_linked_settings_folder_made_again) {
  const std::filesystem::path file = settingsFile().toStdString();
  const std::filesystem::path dots = std::filesystem::path(std::getenv("TMPDIR")) / "dots" / "grellan";
  std::filesystem::remove_all(file.parent_path());
  std::filesystem::create_directories(dots);
  hbd_test::write_file(dots / "grellan.conf", "[General]\nvimKey=right_shift\n");
  std::filesystem::create_directories(file.parent_path().parent_path());
  // The settings folder itself is the link.
  std::filesystem::create_directory_symlink(dots, file.parent_path());
  {
    UserDefaults defaults(grellan::makeSettingsStorage());
    Deliveries deliveries(defaults, {"vimKey"});
    EXPECT_EQ(defaults.stringValue("vimKey"), "right_shift");
    // Removing the linked folder removes the file behind the link, and a removal is delivered.
    std::filesystem::remove_all(dots);
    EXPECT_TRUE(grellan_test::waitUntil([&] { return deliveries.total() > 0; }));
    std::filesystem::create_directories(dots);
    hbd_test::replace_file(dots / "grellan.conf", "[General]\nvimKey=fn\n");
    EXPECT_TRUE(grellan_test::waitUntil([&] { return deliveries.total() > 1; }));
    EXPECT_EQ(deliveries.of("vimKey"), (std::vector<std::optional<QString>>{std::nullopt, "fn"}));
  }
  std::filesystem::remove_all(dots.parent_path());
  // Removes the link itself; the folder it led to went with dots' parent just before.
  std::filesystem::remove(file.parent_path());
}

// A change pending at the end while another process holds the lock a while is written once it lets go.
TEST(UserDefaults, a_change_pending_at_the_end_waits_a_while_for_a_lock_another_process_holds) {
  const std::filesystem::path file = settingsFile().toStdString();
  writeSettingsFile("[General]\nvimKey=fn\n");
  // A file the helper makes once it holds the lock, so the set below comes while the lock is held.
  const std::filesystem::path ready = std::filesystem::path(std::getenv("TMPDIR")) / "locked";
  std::filesystem::remove(ready);
  const grellan_test::MessageCapture messages;
  auto defaults = std::make_unique<UserDefaults>(grellan::makeSettingsStorage());
  hbd_test::spawned_program holder(GRELLAN_IN_PLACE_WRITER,
                                   {"lock", file.parent_path().string(), "500", ready.string()});
  ASSERT_TRUE(grellan_test::waitUntil([&] { return std::filesystem::exists(ready); }));
  defaults->setValue("vimKey", "right_shift");
  // While the lock is held, the set leaves the file as it was.
  EXPECT_EQ(hbd_test::read_file(file), "[General]\nvimKey=fn\n");
  // Ending the store waits for the lock and writes the change before reset returns.
  defaults.reset();
  EXPECT_EQ(hbd_test::read_file(file), "[General]\nvimKey=\"right_shift\"\n");
  EXPECT_EQ(messages.count("were not saved"), 0);
  // The helper exits successfully.
  EXPECT_TRUE(holder.wait());
  std::filesystem::remove(ready);
  std::filesystem::remove(file);
}

TEST(UserDefaults, observers_get_the_initial_value_then_every_write_and_removal_until_their_token_goes) {
  UserDefaults defaults(grellan::makeMemoryStorage());
  defaults.setValue("indicatorSize", 0.75);
  std::vector<std::optional<QVariant>> seen;
  std::vector<std::optional<QVariant>> seenLater;
  // true: the current 0.75 comes first, before any write.
  auto token = defaults.observe("indicatorSize", true, [&](const auto& value) { seen.push_back(value); });
  // false: only later writes and removals are heard.
  auto later = defaults.observe("indicatorSize", false, [&](const auto& value) { seenLater.push_back(value); });
  // An observer of another key must never be called.
  auto other = defaults.observe("indicatorAlpha", false, [&](const auto&) { ADD_FAILURE() << "wrong key"; });

  defaults.setValue("indicatorSize", 1.0);
  defaults.remove("indicatorSize");
  // After the cancel the first observer hears nothing, so seen stops at three: 0.75, 1.0 and the
  // removal.
  token.cancel();
  defaults.setValue("indicatorSize", 0.5);

  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0], QVariant(0.75));
  EXPECT_EQ(seen[1], QVariant(1.0));
  EXPECT_FALSE(seen[2]);
  ASSERT_EQ(seenLater.size(), 3u);
  // The later observer also had 1.0 and the removal, so the write after the cancel is its third.
  EXPECT_EQ(seenLater[2], QVariant(0.5));
}

TEST(UserDefaults, an_observer_ended_by_another_during_a_delivery_is_not_called) {
  UserDefaults defaults(grellan::makeMemoryStorage());
  // Declared empty first so the first observer's callback can refer to it; the assignment below
  // fills it.
  grellan::ObservationToken second;
  int secondCalls = 0;
  // The first observer, registered first, cancels the second during the delivery of the same
  // write.
  auto first = defaults.observe("key", false, [&](const auto&) { second.cancel(); });
  second = defaults.observe("key", false, [&](const auto&) { ++secondCalls; });
  defaults.setValue("key", 1);
  EXPECT_EQ(secondCalls, 0);
}

TEST(UserDefaults, a_token_may_outlive_its_store) {
  // Declared outside the store's block, so the token outlives the store.
  grellan::ObservationToken token;
  {
    UserDefaults defaults(grellan::makeMemoryStorage());
    token = defaults.observe("key", false, [](const auto&) {});
  }
  // Cancelled after the store is gone; the test passes if this returns.
  token.cancel();
}

} // namespace
