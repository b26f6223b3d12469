#include "platform/UserDefaults.hpp"

#include "platform/ReplaceableFile.hpp"
#include "support/app/platform/file_size_limit.hpp"
#include "support/app/platform/message_capture.hpp"
#include "support/app/platform/odd_files.hpp"
#include "support/app/platform/wait.hpp"
#include "support/files.hpp"
#include "support/watchdog.hpp"

#include <QFile>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using grellan::UserDefaults;
using grellan_test::OddFile;

QString settingsFile() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/grellan/grellan.conf";
}

void writeSettingsFile(const std::string& content) {
  const std::filesystem::path file = settingsFile().toStdString();
  std::filesystem::create_directories(file.parent_path());
  hbd_test::write_file(file, content);
}

void writeAndReadBack(UserDefaults& writer, const UserDefaults& reader) {
  EXPECT_FALSE(reader.value("tutorialPassed"));
  EXPECT_FALSE(reader.boolValue("tutorialPassed"));
  EXPECT_FALSE(reader.doubleValue("indicatorAlpha"));
  EXPECT_FALSE(reader.stringListValue("enabledElectronApps"));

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
  EXPECT_FALSE(reader.stringValue("topWidget"));
  EXPECT_FALSE(reader.integerValue("vimKey"));

  writer.remove("vimKey");
  EXPECT_FALSE(writer.stringValue("vimKey"));
}

TEST(UserDefaults, the_memory_store_reads_back_typed_values_and_tells_absent_keys) {
  UserDefaults defaults(grellan::makeMemoryStorage());
  writeAndReadBack(defaults, defaults);
}

TEST(UserDefaults, the_settings_file_keeps_typed_values_for_the_next_start) {
  const QString file =
      QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/grellan/grellan.conf";
  {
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
  const QStringList lists[] = {{"a", "b"}, {"one, two", "three;four", " five "}, {"@x", "", "y"}};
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
    defaults.setValue("double", 0.1);
    defaults.setValue("bool", true);
  }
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
    writeSettingsFile(std::string("[General]\n") + c.line + "\n[Other]\nenabledElectronApps=6\n");
    UserDefaults defaults(grellan::makeSettingsStorage());
    EXPECT_EQ(defaults.stringListValue("enabledElectronApps"), c.list);
  }
  // The other reads of such a value stay as they were; a save of another key keeps it a number, and a
  // list written over it is one.
  writeSettingsFile("[General]\nenabledElectronApps=5 ; by hand\n");
  UserDefaults defaults(grellan::makeSettingsStorage());
  EXPECT_EQ(defaults.stringValue("enabledElectronApps"), "5");
  EXPECT_EQ(defaults.integerValue("enabledElectronApps"), 5);
  defaults.setValue("vimKey", "fn");
  EXPECT_FALSE(UserDefaults(grellan::makeSettingsStorage()).stringListValue("enabledElectronApps"));
  defaults.setValue("enabledElectronApps", QStringList{"5"});
  EXPECT_EQ(defaults.stringListValue("enabledElectronApps"), QStringList{"5"});
  EXPECT_EQ(UserDefaults(grellan::makeSettingsStorage()).stringListValue("enabledElectronApps"), QStringList{"5"});
  defaults.setValue("enabledElectronApps", 5);
  EXPECT_FALSE(UserDefaults(grellan::makeSettingsStorage()).stringListValue("enabledElectronApps"));
  QFile::remove(settingsFile());
}

TEST(UserDefaults, the_settings_are_read_where_no_other_file_can_be_written) {
  const std::filesystem::path file = settingsFile().toStdString();
  writeSettingsFile("[General]\ntutorialPassed=true\nvimKey=fn\n");
  const auto temporary = std::filesystem::path(std::getenv("TMPDIR"));
  hbd_test::write_file(temporary / "a file", "");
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
      {"malformed", "[General\ntutorialPassed=true\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    writeSettingsFile(c.content);
    const grellan_test::MessageCapture messages;
    UserDefaults defaults(grellan::makeSettingsStorage());
    EXPECT_FALSE(defaults.value("tutorialPassed"));
    EXPECT_EQ(messages.count(settingsFile()), 1);

    defaults.setValue("vimKey", "fn");
    defaults.setValue("indicatorSize", 0.5);
    EXPECT_EQ(hbd_test::read_file(file.string() + ".unreadable"), c.content);
    EXPECT_EQ(messages.count("it is kept as " + settingsFile() + ".unreadable"), 1);
    EXPECT_EQ(UserDefaults(grellan::makeSettingsStorage()).stringValue("vimKey"), "fn");
    EXPECT_EQ(hbd_test::entry_names(file.parent_path()),
              (std::set<std::string>{"grellan.conf", "grellan.conf.unreadable"}));
    std::filesystem::remove_all(file.parent_path());
  }
}

TEST(UserDefaults, without_proc_the_settings_file_counts_as_unreadable_and_is_kept_aside) {
  const std::filesystem::path file = settingsFile().toStdString();
  const std::string settings = "[General]\ntutorialPassed=true\nvimKey=fn\n";
  writeSettingsFile(settings);
  constexpr int cannotHideProc = 77;
  const int status = grellan_test::exitStatusUnderFileSizeLimit(RLIM_INFINITY, [] {
    // An empty /proc in a mount namespace of the child's own.
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("none", "/proc", "tmpfs", 0, nullptr) != 0) {
      return cannotHideProc;
    }
    UserDefaults defaults(grellan::makeSettingsStorage());
    if (defaults.value("tutorialPassed")) {
      return 1;
    }
    defaults.setValue("vimKey", "left_control");
    return 0;
  });
  if (status == cannotHideProc) {
    std::filesystem::remove(file);
    GTEST_SKIP() << "no mount namespace for this user";
  }
  EXPECT_EQ(status, 0);
  EXPECT_EQ(hbd_test::read_file(file.string() + ".unreadable"), settings);
  EXPECT_EQ(UserDefaults(grellan::makeSettingsStorage()).stringValue("vimKey"), "left_control");
  std::filesystem::remove_all(file.parent_path());
}

TEST(UserDefaults, a_settings_file_that_is_no_regular_file_reads_as_empty_at_once_and_stays_as_it_is) {
  const hbd_test::watchdog watchdog("starting on an odd settings file");
  const QString file =
      QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/grellan/grellan.conf";
  for (const OddFile kind : grellan_test::oddFiles) {
    SCOPED_TRACE(grellan_test::name(kind));
    grellan_test::plant(file, kind);
    const grellan_test::MessageCapture messages;
    UserDefaults defaults(grellan::makeSettingsStorage());
    EXPECT_EQ(messages.count(file), 1);
    EXPECT_FALSE(defaults.value("tutorialPassed"));
    if (kind != OddFile::linkToDevice) {
      // The value holds for this run; the save is refused, reported once.
      defaults.setValue("tutorialPassed", true);
      defaults.setValue("indicatorSize", 0.5);
      EXPECT_EQ(defaults.boolValue("tutorialPassed"), true);
      EXPECT_EQ(messages.count("Cannot save the settings"), 1);
      EXPECT_TRUE(grellan_test::stillThere(file.toStdString(), kind));
    }
  }
  std::filesystem::remove_all(file.toStdString());
}

// What the observers of some keys were handed, as text; nothing for a removal.
class Deliveries final {
public:
  Deliveries(UserDefaults& defaults, std::initializer_list<const char*> keys) {
    for (const char* key : keys) {
      tokens_.push_back(defaults.observe(key, false, [this, key](const std::optional<QVariant>& value) {
        seen_[key].push_back(value ? std::optional(value->toString()) : std::nullopt);
      }));
    }
  }

  std::vector<std::optional<QString>> of(const QString& key) const {
    const auto found = seen_.find(key);
    return found == seen_.end() ? std::vector<std::optional<QString>>() : found->second;
  }
  std::size_t total() const {
    std::size_t total = 0;
    for (const auto& [key, values] : seen_) {
      total += values.size();
    }
    return total;
  }
  void clear() { seen_.clear(); }

private:
  std::map<QString, std::vector<std::optional<QString>>> seen_;
  std::vector<grellan::ObservationToken> tokens_;
};

// Edits of other programs, made as editors and scripts make them, reach the observers of the keys whose values
// they changed, and only those; the file stays followed once it was replaced, removed, or its folder was.
TEST(UserDefaults, a_change_another_program_makes_reaches_the_observers_of_each_key_it_changed) {
  const std::filesystem::path file = settingsFile().toStdString();
  std::filesystem::remove_all(file.parent_path());
  writeSettingsFile("[General]\nindicatorLocation=1\nindicatorAlpha=0.5\n");
  UserDefaults defaults(grellan::makeSettingsStorage());
  Deliveries deliveries(defaults, {"indicatorLocation", "indicatorSize", "vimKey", "indicatorAlpha"});
  using Seen = std::map<QString, std::optional<QString>>;
  const auto inPlace = [&file](const std::string& content) { hbd_test::write_file(file, content); };
  const auto byRename = [&file](const std::string& content) { hbd_test::replace_file(file, content); };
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
    deliveries.clear();
    step.edit(step.content);
    EXPECT_TRUE(grellan_test::waitUntil([&] { return deliveries.total() >= step.seen.size(); }));
    for (const auto& [key, value] : step.seen) {
      EXPECT_EQ(deliveries.of(key), std::vector{value}) << key.toStdString();
    }
    EXPECT_EQ(deliveries.total(), step.seen.size());
  }

  // A change made here is no change made elsewhere when the file reports it: a later edit of another program
  // fences its report.
  deliveries.clear();
  defaults.setValue("indicatorAlpha", 0.25);
  byRename("[General]\nindicatorAlpha=0.25\nindicatorSize=0.75\nvimKey=left_shift\n");
  EXPECT_TRUE(grellan_test::waitUntil([&] { return !deliveries.of("vimKey").empty(); }));
  EXPECT_EQ(deliveries.of("indicatorAlpha"), std::vector<std::optional<QString>>{"0.25"});
  EXPECT_EQ(deliveries.total(), 2u);
  std::filesystem::remove_all(file.parent_path());
}

// Another program's edit may not have been reported yet when a change is made here.
TEST(UserDefaults, a_change_here_writes_its_key_over_what_the_file_holds_now_and_keeps_every_other_key) {
  const std::filesystem::path file = settingsFile().toStdString();
  writeSettingsFile("[General]\nvimKey=fn\nindicatorSize=0.5\n");
  UserDefaults defaults(grellan::makeSettingsStorage());
  Deliveries deliveries(defaults, {"indicatorLocation", "indicatorSize", "vimKey"});
  hbd_test::replace_file(file, "[General]\nvimKey=fn\nindicatorSize=0.5\nindicatorLocation=5\nnotGrellans=\"theirs\"\n"
                               "[Other]\nkey=1\n");
  defaults.setValue("indicatorSize", 0.75);
  // The other program's change was made as if here.
  EXPECT_EQ(deliveries.of("indicatorLocation"), std::vector<std::optional<QString>>{"5"});
  EXPECT_EQ(deliveries.of("indicatorSize"), std::vector<std::optional<QString>>{"0.75"});
  EXPECT_EQ(defaults.integerValue("indicatorLocation"), 5);

  hbd_test::write_file(file, hbd_test::read_file(file) + "vimKey=right_command\n");
  defaults.remove("indicatorLocation");
  const UserDefaults nextStart(grellan::makeSettingsStorage());
  EXPECT_FALSE(nextStart.value("indicatorLocation"));
  EXPECT_EQ(nextStart.doubleValue("indicatorSize"), 0.75);
  EXPECT_EQ(nextStart.stringValue("vimKey"), "right_command");
  EXPECT_EQ(nextStart.stringValue("notGrellans"), "theirs");
  EXPECT_EQ(nextStart.integerValue("Other/key"), 1);
  // Still a number, as the other program wrote it: no text.
  EXPECT_FALSE(nextStart.stringListValue("Other/key"));
  EXPECT_EQ(deliveries.of("vimKey"), std::vector<std::optional<QString>>{"right_command"});
  std::filesystem::remove(file);
}

// Whether someone waited for a lock on the folder within the deadline: /proc/locks lists each waiter.
bool lockWaitedFor(const std::filesystem::path& folder) {
  struct stat status {};
  if (::stat(folder.c_str(), &status) != 0) {
    return false;
  }
  const std::string inode = ":" + std::to_string(status.st_ino) + " ";
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline) {
    std::istringstream locks(hbd_test::read_file("/proc/locks"));
    for (std::string line; std::getline(locks, line);) {
      if (line.find("-> FLOCK") != std::string::npos && line.find(inode) != std::string::npos) {
        return true;
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

// Another grellan process writing the file holds its folder's lock: a change here waits for it, then writes
// its key over what that process wrote.
TEST(UserDefaults, a_change_waits_while_another_grellan_process_writes_and_keeps_what_it_wrote) {
  const std::filesystem::path file = settingsFile().toStdString();
  writeSettingsFile("[General]\nvimKey=fn\n");
  UserDefaults defaults(grellan::makeSettingsStorage());
  const int folder = ::open(file.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(folder, 0);
  ASSERT_EQ(::flock(folder, LOCK_EX), 0);
  bool waited = false;
  std::thread otherWriter([&] {
    waited = lockWaitedFor(file.parent_path());
    hbd_test::replace_file(file, "[General]\nvimKey=fn\nindicatorLocation=5\n");
    ::close(folder);
  });
  defaults.setValue("indicatorSize", 0.75);
  otherWriter.join();
  EXPECT_TRUE(waited);
  const UserDefaults nextStart(grellan::makeSettingsStorage());
  EXPECT_EQ(nextStart.integerValue("indicatorLocation"), 5);
  EXPECT_EQ(nextStart.doubleValue("indicatorSize"), 0.75);
  std::filesystem::remove(file);
}

// One that never lets it go (stopped in the middle of its write) holds up the change only for a while.
TEST(UserDefaults, a_grellan_process_that_never_lets_the_lock_go_does_not_hold_a_change_up) {
  const std::filesystem::path file = settingsFile().toStdString();
  writeSettingsFile("[General]\nvimKey=fn\n");
  UserDefaults defaults(grellan::makeSettingsStorage());
  const int folder = ::open(file.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(folder, 0);
  ASSERT_EQ(::flock(folder, LOCK_EX), 0);
  defaults.setValue("indicatorSize", 0.75);
  const UserDefaults nextStart(grellan::makeSettingsStorage());
  EXPECT_EQ(nextStart.doubleValue("indicatorSize"), 0.75);
  EXPECT_EQ(nextStart.stringValue("vimKey"), QString("fn"));
  ::close(folder);
  std::filesystem::remove(file);
}

TEST(UserDefaults, observers_get_the_initial_value_then_every_write_and_removal_until_their_token_goes) {
  UserDefaults defaults(grellan::makeMemoryStorage());
  defaults.setValue("indicatorSize", 0.75);
  std::vector<std::optional<QVariant>> seen;
  std::vector<std::optional<QVariant>> seenLater;
  auto token = defaults.observe("indicatorSize", true, [&](const auto& value) { seen.push_back(value); });
  auto later = defaults.observe("indicatorSize", false, [&](const auto& value) { seenLater.push_back(value); });
  auto other = defaults.observe("indicatorAlpha", false, [&](const auto&) { ADD_FAILURE() << "wrong key"; });

  defaults.setValue("indicatorSize", 1.0);
  defaults.remove("indicatorSize");
  token.cancel();
  defaults.setValue("indicatorSize", 0.5);

  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0], QVariant(0.75));
  EXPECT_EQ(seen[1], QVariant(1.0));
  EXPECT_FALSE(seen[2]);
  ASSERT_EQ(seenLater.size(), 3u);
  EXPECT_EQ(seenLater[2], QVariant(0.5));
}

TEST(UserDefaults, an_observer_ended_by_another_during_a_delivery_is_not_called) {
  UserDefaults defaults(grellan::makeMemoryStorage());
  grellan::ObservationToken second;
  int secondCalls = 0;
  auto first = defaults.observe("key", false, [&](const auto&) { second.cancel(); });
  second = defaults.observe("key", false, [&](const auto&) { ++secondCalls; });
  defaults.setValue("key", 1);
  EXPECT_EQ(secondCalls, 0);
}

TEST(UserDefaults, a_token_may_outlive_its_store) {
  grellan::ObservationToken token;
  {
    UserDefaults defaults(grellan::makeMemoryStorage());
    token = defaults.observe("key", false, [](const auto&) {});
  }
  token.cancel();
}

} // namespace
