/*
 * Exercises the engine file through GRKJsonManager and the GRKGrellanKit facade. The tests cover
 * where the file lives, how the ignored applications list and the vim key are stored, and what
 * happens when the file is malformed, of the wrong kind, too large or not readable. Every test
 * works on the one real path returned by filePath and removes it at the end, so the tests rely on
 * that cleanup to start from nothing. Fresh manager and kit objects are built between steps, so a
 * value seen by a later object must have been stored in the file.
 */
#include "platform/engine/GRKGrellanKit.hpp"

#include "platform/ReplaceableFile.hpp"
#include "support/app/platform/message_capture.hpp"
#include "support/app/platform/odd_files.hpp"
#include "support/permission_checks.hpp"
#include "support/watchdog.hpp"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace {

using grellan::GRKJsonManager;

using grellan_test::OddFile;

// The path as std::filesystem wants it, for the permission and removal calls that take one.
std::filesystem::path path() { return GRKJsonManager::filePath().toStdString(); }

// Makes the configuration folder first, since nothing may have created it yet; a suffix writes a
// neighbour such as the .unreadable copy instead.
void writeEngineFile(const QByteArray& content, const QString& suffix = "") {
  QDir().mkpath(QFileInfo(GRKJsonManager::filePath()).path());
  QFile file(GRKJsonManager::filePath() + suffix);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(content);
}

// An empty array stands for both a missing file and one that cannot be opened, so callers cannot
// tell those from an empty file.
QByteArray readEngineFile(const QString& suffix) {
  QFile file(GRKJsonManager::filePath() + suffix);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(Engine, ignored_applications_live_in_the_engine_file_and_survive_a_new_facade) {
  QFile::remove(GRKJsonManager::filePath());
  // The file sits in a grellan folder directly below XDG_CONFIG_HOME.
  EXPECT_EQ(GRKJsonManager::filePath(), qEnvironmentVariable("XDG_CONFIG_HOME") + "/grellan/engine.json");
  EXPECT_TRUE(grellan::GRKGrellanKit().jsonManager().getIgnoredApps().isEmpty());

  grellan::GRKGrellanKit().jsonManager().setIgnoredAppsIgnoredApps({"com.example.term", "com.example.game"});
  // Order is kept: the list reads back exactly as written.
  EXPECT_EQ(grellan::GRKGrellanKit().jsonManager().getIgnoredApps(),
            (QStringList{"com.example.term", "com.example.game"}));
  QFile::remove(GRKJsonManager::filePath());
}

TEST(Engine, an_unreadable_engine_file_means_no_ignored_applications_and_other_keys_survive_a_write) {
  const struct {
    const char* name;
    QByteArray content;
  } cases[] = {
      {"not JSON", "{\"ignoredApps\": [\"a\""},
      {"not a list", R"({"ignoredApps": "a"})"},
      {"not an object", R"(["a"])"},
  };
  for (const auto& unreadable : cases) {
    SCOPED_TRACE(unreadable.name);
    writeEngineFile(unreadable.content);
    // Each malformed shape reads as an empty list rather than as an error.
    EXPECT_TRUE(GRKJsonManager().getIgnoredApps().isEmpty());
  }

  // Non-string items such as 3 are dropped, and the strings around them keep their order.
  writeEngineFile(R"({"ignoredApps": ["a", 3, "b"], "kept": true})");
  EXPECT_EQ(GRKJsonManager().getIgnoredApps(), (QStringList{"a", "b"}));
  // Storing an empty list merges into the existing object, so the unrelated key must survive the
  // write.
  GRKJsonManager().setIgnoredAppsIgnoredApps({});
  QFile file(GRKJsonManager::filePath());
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // Matching the text "kept": true relies on the writer putting a space after the colon.
  EXPECT_TRUE(file.readAll().contains("\"kept\": true"));
  QFile::remove(GRKJsonManager::filePath());
}

TEST(Engine, the_facade_keeps_the_vim_key_in_the_engine_file_beside_the_list_and_names_it_among_its_modifications) {
  QFile::remove(GRKJsonManager::filePath());
  grellan::GRKGrellanKit kit;
  // left_control is the vim key while the file holds none.
  EXPECT_EQ(kit.vimKey(), "left_control");
  kit.jsonManager().setIgnoredAppsIgnoredApps({"org.a"});
  // The key is set after the list, so both writes must land in the one file without either
  // dropping the other.
  kit.setVimKeyVimKey("right_command");
  EXPECT_EQ(kit.vimKey(), "right_command");
  EXPECT_TRUE(kit.getModificationNames().contains("Vim mode key: right_command"));
  EXPECT_TRUE(grellan::GRKGrellanKitKt::modifierKeys().contains("left_control"));

  // A second kit plays the next start of the program and sees only what the first one stored.
  const grellan::GRKGrellanKit nextStart;
  EXPECT_EQ(nextStart.vimKey(), "right_command");
  EXPECT_TRUE(nextStart.getModificationNames().contains("Vim mode key: right_command"));
  EXPECT_EQ(GRKJsonManager().getIgnoredApps(), QStringList{"org.a"});
  QFile::remove(GRKJsonManager::filePath());
}

TEST(Engine, an_engine_file_that_is_no_regular_file_reads_as_empty_at_once_and_is_not_replaced) {
  // The watchdog fails the test if a read blocks, as opening a FIFO or a device can.
  const hbd_test::watchdog watchdog("reading an odd engine file");
  for (const OddFile kind : grellan_test::oddFiles) {
    SCOPED_TRACE(grellan_test::name(kind));
    grellan_test::plant(GRKJsonManager::filePath(), kind);
    const grellan_test::MessageCapture messages;
    const grellan::GRKGrellanKit kit;
    EXPECT_EQ(kit.vimKey(), "left_control");
    // Building the kit reads the file once for the vim key, and getIgnoredApps reads it again, so
    // the path is reported once per read, raising the count to 2.
    EXPECT_EQ(messages.count(GRKJsonManager::filePath()), 1);
    EXPECT_TRUE(GRKJsonManager().getIgnoredApps().isEmpty());
    EXPECT_EQ(messages.count(GRKJsonManager::filePath()), 2);
    if (kind != OddFile::linkToDevice) {
      // A list that cannot be stored is reported, and nothing was stored.
      GRKJsonManager().setIgnoredAppsIgnoredApps({"org.a"});
      EXPECT_EQ(messages.count("Cannot store ignoredApps"), 1);
      EXPECT_TRUE(grellan_test::stillThere(path(), kind));
    }
  }
  std::filesystem::remove_all(path());
}

// A file that cannot be read holds the user's engine settings all the same: it is never taken for an empty
// one. The superuser reads any file, so the list is stored in a child that gives up that override.
TEST(Engine, an_engine_file_too_large_or_not_readable_is_kept_aside_not_taken_for_empty_and_written_over) {
  // Both cases carry the same user data, so the copy kept aside can be compared byte for byte.
  const QByteArray mine = R"({"ignoredApps": ["org.mine"], "vimKey": "fn"})";
  const struct {
    const char* name;
    QByteArray content;
    std::filesystem::perms permissions;
  } cases[] = {
      {"too large", mine + QByteArray(grellan::ReplaceableFile::maximumSize, ' '),
       std::filesystem::perms::owner_read | std::filesystem::perms::owner_write},
      {"not readable by its user", mine, std::filesystem::perms::owner_write},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The whole sequence runs in the death-test child, and its exit code says which step failed,
    // as the message on EXPECT_EXIT lists.
    const auto store = [&c] {
      QFile::remove(GRKJsonManager::filePath() + ".unreadable");
      writeEngineFile(c.content);
      std::filesystem::permissions(path(), c.permissions);
      // Exit code 3 means the child could not give up the superuser's override, so nothing was
      // checked.
      if (!hbd_test::obey_file_permissions()) {
        std::exit(3);
      }
      GRKJsonManager().setIgnoredAppsIgnoredApps({"org.a"});
      std::error_code error;
      // Owner read is added to the copy so it can be compared. The error_code overload keeps a
      // missing copy from throwing, and the comparison after it then exits with 1.
      std::filesystem::permissions(path().string() + ".unreadable", std::filesystem::perms::owner_read,
                                   std::filesystem::perm_options::add, error);
      if (readEngineFile(".unreadable") != c.content) {
        std::exit(1);
      }
      // org.a reads back only if the new file replaced the unreadable one.
      std::exit(GRKJsonManager().getIgnoredApps() == QStringList{"org.a"} ? 0 : 2);
    };
    EXPECT_EXIT(store(), testing::ExitedWithCode(0), "") << "1: not kept aside, 2: not stored, 3: no setup";
  }
  for (const char* suffix : {"", ".unreadable"}) {
    QFile::remove(GRKJsonManager::filePath() + suffix);
  }
}

TEST(Engine, an_engine_file_that_cannot_be_read_back_is_kept_aside_before_a_new_list_replaces_it) {
  const grellan_test::MessageCapture messages;
  // Truncated JSON: the file reads as bytes but not as an object.
  const QByteArray corrupt = "{\"ignoredApps\": [\"org.mine\"";
  writeEngineFile(corrupt);
  // An existing .unreadable copy pushes keepAside to the next free name, .unreadable.2, so the
  // earlier copy is not written over.
  writeEngineFile(corrupt, ".unreadable");
  GRKJsonManager().setIgnoredAppsIgnoredApps({"org.a"});
  EXPECT_EQ(GRKJsonManager().getIgnoredApps(), QStringList{"org.a"});
  EXPECT_EQ(readEngineFile(".unreadable"), corrupt);
  EXPECT_EQ(readEngineFile(".unreadable.2"), corrupt);
  EXPECT_EQ(messages.count("kept as " + GRKJsonManager::filePath() + ".unreadable.2"), 1);

  // An empty file holds nothing to keep.
  writeEngineFile("");
  GRKJsonManager().setIgnoredAppsIgnoredApps({"org.b"});
  EXPECT_EQ(GRKJsonManager().getIgnoredApps(), QStringList{"org.b"});
  // No .unreadable.3 appears, so the empty file was replaced without a copy.
  EXPECT_FALSE(QFile::exists(GRKJsonManager::filePath() + ".unreadable.3"));
  for (const char* suffix : {"", ".unreadable", ".unreadable.2"}) {
    QFile::remove(GRKJsonManager::filePath() + suffix);
  }
}

} // namespace
