#include "platform/ReplaceableFile.hpp"

#include "support/app/platform/message_capture.hpp"
#include "support/app/platform/odd_files.hpp"
#include "support/files.hpp"
#include "support/held_temporary_file.hpp"
#include "support/permission_checks.hpp"
#include "support/sync_recorder.hpp"
#include "support/temporary_directory.hpp"
#include "support/watchdog.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

namespace ReplaceableFile = grellan::ReplaceableFile;
using Status = ReplaceableFile::Contents::Status;
using grellan_test::OddFile;

QString text(const std::filesystem::path& path) { return QString::fromStdString(path.string()); }

std::string contentOf(const std::filesystem::path& path) {
  std::ifstream file(path);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

TEST(ReplaceableFile, reads_a_regular_file_and_tells_a_missing_one_from_an_unreadable_one_at_once) {
  const hbd_test::watchdog watchdog("reading odd files");
  const hbd_test::temporary_directory folder;
  grellan_test::MessageCapture messages;
  std::ofstream(folder.path() / "regular") << "bytes";
  const auto regular = ReplaceableFile::read(text(folder.path() / "regular"));
  EXPECT_EQ(regular.status, Status::read);
  EXPECT_EQ(regular.bytes, "bytes");
  EXPECT_TRUE(regular.regularFile);
  EXPECT_EQ(ReplaceableFile::read(text(folder.path() / "missing")).status, Status::absent);
  EXPECT_EQ(ReplaceableFile::read(text(folder.path() / "regular/below")).status, Status::absent);
  EXPECT_TRUE(messages.messages().isEmpty());

  for (const OddFile kind : grellan_test::oddFiles) {
    SCOPED_TRACE(grellan_test::name(kind));
    const auto path = folder.path() / "odd";
    grellan_test::plant(path, kind);
    const auto odd = ReplaceableFile::read(text(path));
    EXPECT_EQ(odd.status, Status::unreadable);
    EXPECT_TRUE(odd.bytes.isEmpty());
    EXPECT_FALSE(odd.regularFile);
    EXPECT_EQ(messages.count(text(path)), 1);
    messages.clear();
  }

  std::ofstream(folder.path() / "large") << std::string(ReplaceableFile::maximumSize + 1, 'x');
  const auto large = ReplaceableFile::read(text(folder.path() / "large"));
  EXPECT_EQ(large.status, Status::unreadable);
  EXPECT_TRUE(large.regularFile);
  EXPECT_EQ(messages.count("larger than"), 1);
}

TEST(ReplaceableFile, a_write_replaces_only_a_regular_file_and_follows_links_to_one) {
  const hbd_test::watchdog watchdog("writing over odd files");
  const hbd_test::temporary_directory folder;
  const auto path = folder.path() / "sub/file";
  EXPECT_EQ(ReplaceableFile::write(text(path), "first"), std::nullopt);
  EXPECT_EQ(contentOf(path), "first");
  EXPECT_EQ(ReplaceableFile::write(text(path), "second"), std::nullopt);
  EXPECT_EQ(contentOf(path), "second");

  // A dotfiles link stays a link.
  const auto link = folder.path() / "link";
  std::filesystem::create_symlink(path, link);
  EXPECT_EQ(ReplaceableFile::write(text(link), "through"), std::nullopt);
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(contentOf(path), "through");

  // Never a device: a link to a FIFO stands for one here.
  const auto fifo = folder.path() / "fifo";
  grellan_test::plant(fifo, OddFile::fifo);
  std::filesystem::create_symlink(fifo, folder.path() / "to fifo");
  std::filesystem::create_symlink(folder.path() / "nowhere", folder.path() / "dangling");
  for (const auto& odd : {fifo, folder.path() / "sub", folder.path() / "to fifo", folder.path() / "dangling"}) {
    SCOPED_TRACE(odd.string());
    EXPECT_NE(ReplaceableFile::write(text(odd), "x"), std::nullopt);
  }
  EXPECT_TRUE(grellan_test::stillThere(fifo, OddFile::fifo));
  EXPECT_TRUE(std::filesystem::is_symlink(folder.path() / "to fifo"));
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "nowhere"));
}

// A writer that merged its change into what it read: the file it replaces is the one at the path at the very
// moment of the swap, also when another program put it there after the last check.
TEST(ReplaceableFile, a_merging_writer_sees_the_file_it_replaces_and_may_put_it_back) {
  const hbd_test::temporary_directory folder;
  const auto path = folder.path() / "settings";
  const struct {
    const char* name;
    bool before;       // the file stands there first
    bool current;      // what the check before the swap answers
    bool replacedLate; // another program replaces the file right after that check
    bool keep;         // what the writer answers the file it replaced
    bool savedBetween; // another program saves the file while the writer looks at the one it replaced
    const char* seen;  // what it found there; nothing when it was not asked
    const char* after;
  } cases[] = {
      {"kept", true, true, false, true, false, "old", "new"},
      {"put back", true, true, false, false, false, "old", "old"},
      {"changed before the check", true, false, false, true, false, nullptr, "old"},
      {"replaced after the check and put back", true, true, true, false, false, "late", "late"},
      {"replaced after the check and kept", true, true, true, true, false, "late", "new"},
      {"no file yet", false, true, false, true, false, nullptr, "new"},
      // Its save is the newest: put in place, not left under the writer's temporary name.
      {"saved by another program between the swap and the swap back", true, true, false, false, true, "old", "theirs"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(path);
    if (c.before) {
      hbd_test::write_file(path, "old");
    }
    std::optional<std::string> seen;
    const auto error = ReplaceableFile::write(
        text(path), "new",
        [&] {
          if (c.replacedLate) {
            hbd_test::replace_file(path, "late");
          }
          return c.current;
        },
        [&](int fd, bool swapped) {
          EXPECT_TRUE(swapped);
          char bytes[16] = {};
          seen = std::string(bytes, static_cast<std::size_t>(std::max<ssize_t>(0, ::read(fd, bytes, sizeof bytes))));
          if (c.savedBetween) {
            hbd_test::replace_file(path, "theirs");
          }
          return c.keep;
        });
    EXPECT_EQ(error.has_value(), std::string(c.after) != "new");
    EXPECT_EQ(seen, c.seen ? std::optional<std::string>(c.seen) : std::nullopt);
    EXPECT_EQ(contentOf(path), c.after);
    EXPECT_EQ(hbd_test::entry_names(folder.path()), std::set<std::string>{"settings"});
  }
}

TEST(ReplaceableFile, a_file_kept_aside_takes_the_first_free_name_and_never_replaces_one) {
  const hbd_test::temporary_directory folder;
  const auto path = folder.path() / "entry";
  for (const char* expected : {"entry.user", "entry.user.2", "entry.user.3"}) {
    std::ofstream(path) << expected;
    const auto aside = ReplaceableFile::keepAside(text(path), ".user");
    ASSERT_EQ(aside, text(folder.path() / expected));
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(contentOf(folder.path() / expected), expected);
  }
  EXPECT_EQ(ReplaceableFile::keepAside(text(path), ".user"), std::nullopt);
}

// What writers of the file killed part way left goes; a running writer's file, another file's and
// names that only look alike stay.
TEST(ReplaceableFile, a_write_removes_what_killed_writers_of_the_file_left_and_nothing_else) {
  const hbd_test::temporary_directory folder;
  const auto path = folder.path() / "grellan.conf";
  const std::string killed = hbd_test::stale_temporary_file(path).filename().string();
  const std::string running = "grellan.conf.tmp." + std::to_string(::getpid()) + ".7";
  const std::string otherFile = hbd_test::stale_temporary_file(folder.path() / "other.conf").filename().string();
  const struct {
    std::string name;
    bool removed;
  } cases[] = {
      {killed, true},
      // mkstemp's names, which earlier versions wrote through.
      {".grellan.conf.Ab12Cd", true},
      {running, false},
      {otherFile, false},
      {".other.conf.Ab12Cd", false},
      {".grellan.conf.Ab12C", false},
      {"grellan.conf.tmp", false},
      {"grellan.conf.tmp.x.0", false},
      {"grellan.conf.user", false},
  };
  std::set<std::string> expected{"grellan.conf"};
  for (const auto& c : cases) {
    std::ofstream(folder.path() / c.name) << "part of a write";
    if (!c.removed) {
      expected.insert(c.name);
    }
  }
  EXPECT_EQ(ReplaceableFile::write(text(path), "new"), std::nullopt);
  EXPECT_EQ(contentOf(path), "new");
  EXPECT_EQ(hbd_test::entry_names(folder.path()), expected);
}

TEST(ReplaceableFile, a_write_syncs_the_file_then_its_folder_and_the_parents_of_the_folders_it_made) {
  const hbd_test::temporary_directory folder;
  const auto path = folder.path() / "a/b/file";
  const auto identity = [](const std::filesystem::path& each) { return hbd_test::identity_of(each.c_str()); };
  using hbd_test::renamed_step;
  using hbd_test::synced_step;
  {
    const hbd_test::sync_recorder recorder;
    ASSERT_EQ(ReplaceableFile::write(text(path), "first"), std::nullopt);
    // The file before it takes its place, the folders once the rename is done.
    const auto steps = recorder.steps();
    ASSERT_EQ(steps.size(), 5u);
    EXPECT_EQ(steps[0], synced_step(identity(path)));
    EXPECT_EQ(steps[1], renamed_step(identity(path)));
    EXPECT_EQ(std::set(steps.begin() + 2, steps.end()),
              (std::set{synced_step(identity(folder.path() / "a/b")), synced_step(identity(folder.path() / "a")),
                        synced_step(identity(folder.path()))}));
  }
  const hbd_test::sync_recorder recorder;
  ASSERT_EQ(ReplaceableFile::write(text(path), "second"), std::nullopt);
  EXPECT_EQ(recorder.steps(), (std::vector{synced_step(identity(path)), renamed_step(identity(path)),
                                           synced_step(identity(folder.path() / "a/b"))}));
}

// The lock tells every other writer, whatever this pid means to it, that the file is in use: let go before
// the rename, another writer could remove the file as a killed writer's before it is in place.
TEST(ReplaceableFile, a_write_holds_its_file_locked_until_it_is_renamed_into_place) {
  const hbd_test::temporary_directory folder;
  const auto path = folder.path() / "grellan.conf";
  for (const char* content : {"new", "replacing"}) {
    SCOPED_TRACE(content);
    const hbd_test::sync_recorder recorder;
    ASSERT_EQ(ReplaceableFile::write(text(path), content), std::nullopt);
    const auto steps = recorder.steps();
    EXPECT_EQ(std::count(steps.begin(), steps.end(), hbd_test::renamed_step(hbd_test::identity_of(path.c_str()))), 1);
    EXPECT_TRUE(recorder.renamed_unlocked().empty());
  }
}

// A writer whose pid means nothing here (another pid namespace, another machine sharing the
// folder) still holds its file: a write beside it leaves it, and its own write goes through after.
TEST(ReplaceableFile, a_temporary_file_its_writer_holds_stays_whatever_its_pid) {
  const hbd_test::temporary_directory folder;
  const auto path = folder.path() / "grellan.conf";
  auto heldPath = hbd_test::stale_temporary_file(path);
  heldPath.replace_extension(".1");
  hbd_test::held_temporary_file holder(heldPath, path, "theirs");

  EXPECT_EQ(ReplaceableFile::write(text(path), "ours"), std::nullopt);
  EXPECT_EQ(contentOf(heldPath), "theirs");
  EXPECT_TRUE(holder.rename());
  EXPECT_EQ(contentOf(path), "theirs");
  EXPECT_EQ(hbd_test::entry_names(folder.path()), std::set<std::string>{"grellan.conf"});
}

// Once the new file is in place the write succeeded: a folder this process may write and enter but
// not read (another user's, mode 0733) cannot be opened to be synced. The superuser reads any
// folder, so the child of a death test gives up that override.
TEST(ReplaceableFile, a_folder_that_cannot_be_synced_after_the_rename_is_a_warning) {
  if (::geteuid() != 0) {
    GTEST_SKIP() << "giving a folder to another user needs the superuser";
  }
  for (const char* file : {"grellan.conf", "made/grellan.conf"}) {
    SCOPED_TRACE(file);
    const auto check = [file] {
      const hbd_test::temporary_directory folder;
      const auto unreadable = folder.path() / "unreadable";
      const auto path = unreadable / file;
      std::filesystem::create_directory(unreadable);
      if (::chown(unreadable.c_str(), hbd_test::another_user, hbd_test::another_group) != 0 ||
          ::chmod(unreadable.c_str(), 0733) != 0 || !hbd_test::obey_file_permissions()) {
        std::exit(3);
      }
      grellan_test::MessageCapture messages;
      if (ReplaceableFile::write(text(path), "new") != std::nullopt || contentOf(path) != "new") {
        std::exit(1);
      }
      std::exit(
          messages.messages().size() == 1 && messages.count("Cannot sync the folder " + text(unreadable)) == 1 ? 0 : 2);
    };
    EXPECT_EXIT(check(), testing::ExitedWithCode(0), "") << "1: the write failed, 2: not the one warning, 3: no setup";
  }
}

} // namespace
