#include "zunto/filesystem/temporary_file.hpp"

#include "zunto/filesystem/filesystem.hpp"

#include "platform/command/command.hpp"
#include "support/files.hpp"
#include "support/permission_checks.hpp"
#include "support/temporary_directory.hpp"
#include "support/watchdog.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>

namespace {

using hbd_test::entry_names;
using hbd_test::write_file;

} // namespace

TEST(temporary_file, two_files_beside_one_target_are_two_files) {
  hbd_test::temporary_directory directory;
  const auto target = (directory.path() / "target.json").string();
  auto first = zunto::filesystem::temporary_file::create_beside(target, 0600);
  auto second = zunto::filesystem::temporary_file::create_beside(target, 0600);
  ASSERT_TRUE(first.descriptor);
  ASSERT_TRUE(second.descriptor);
  EXPECT_NE(first.path, second.path);
  EXPECT_EQ(first.path.rfind(target + ".tmp." + std::to_string(::getpid()) + ".", 0), 0u);
  EXPECT_EQ(hbd_test::mode_of(first.path), 0600u);
}

// The lock tells writers elsewhere, whose pids mean nothing here, that the file is in use.
TEST(temporary_file, a_new_file_is_locked_until_its_writer_lets_go) {
  hbd_test::temporary_directory directory;
  auto file = zunto::filesystem::temporary_file::create_beside((directory.path() / "target.json").string(), 0600);
  ASSERT_TRUE(file.descriptor);
  const auto try_lock = [&] {
    const int other = ::open(file.path.c_str(), O_RDONLY | O_CLOEXEC);
    EXPECT_GE(other, 0);
    const bool locked = ::flock(other, LOCK_EX | LOCK_NB) == 0;
    ::close(other);
    return locked;
  };
  EXPECT_FALSE(try_lock());
  // Closed to hear a delayed write error, the file stays locked until the rename is done.
  EXPECT_TRUE(file.descriptor.reset());
  EXPECT_FALSE(try_lock());
  file.lock.reset();
  EXPECT_TRUE(try_lock());
}

// Whatever stands at the next names (a link planted by someone who can write the folder) is
// passed over, never written through.
TEST(temporary_file, names_taken_already_are_passed_over_and_never_followed) {
  hbd_test::temporary_directory directory;
  const auto target = (directory.path() / "target.json").string();
  const auto outside = directory.path() / "outside";
  write_file(outside, "outside");
  const auto first = zunto::filesystem::temporary_file::create_beside(target, 0600);
  ASSERT_TRUE(first.descriptor);
  // The counter follows the last dot; the next names are the following numbers.
  const auto prefix = first.path.substr(0, first.path.rfind('.') + 1);
  const auto counter = std::stoul(first.path.substr(prefix.size()));
  std::set<std::string> planted;
  for (unsigned long next = counter + 1; next <= counter + 3; ++next) {
    const auto link = prefix + std::to_string(next);
    std::filesystem::create_symlink(outside, link);
    planted.insert(link);
  }

  auto second = zunto::filesystem::temporary_file::create_beside(target, 0600);
  ASSERT_TRUE(second.descriptor);
  EXPECT_EQ(planted.count(second.path), 0u);
  EXPECT_FALSE(std::filesystem::is_symlink(second.path));
  ASSERT_TRUE(zunto::filesystem::write_all(second.descriptor.get(), "written"));
  EXPECT_EQ(hbd_test::read_file(outside), "outside");
  EXPECT_EQ(hbd_test::read_file(second.path), "written");
}

// Only what is surely a killed writer's file goes: a name that merely looks like one stays. A FIFO
// at a killed writer's name goes too, without waiting for a writer to open it.
TEST(temporary_file, only_stale_files_of_the_chosen_targets_are_removed) {
  const hbd_test::watchdog watchdog("removing stale temporary files");
  hbd_test::temporary_directory directory;
  const auto stale = hbd_test::stale_temporary_file(directory.path() / "target.json").filename().string();
  const std::string prefix = "target.json.tmp.";
  const auto dead_pid = stale.substr(prefix.size(), stale.rfind('.') - prefix.size());
  const std::set<std::string> staying = {
      "target.json",
      "target.json.tmp." + std::to_string(::getpid()) + ".0", // a running process's
      "target.json.tmp." + dead_pid,                          // no counter
      "target.json.tmp." + dead_pid + ".x",
      "target.json.tmp.x.0",
      "target.json.tmp.0.0",  // pid 0 would ask about this process group
      "target.json.tmp.-1.0", // -1 would ask about every process
      "target.json.bak." + dead_pid + ".0",
      "other.json.tmp." + dead_pid + ".0", // another target's
  };
  for (const auto& name : staying) {
    write_file(directory.path() / name, "kept");
  }
  write_file(directory.path() / stale, "left by a killed writer");
  hbd_test::make_hostile_file(directory.path() / (stale.substr(0, stale.rfind('.')) + ".1"),
                              hbd_test::hostile_file::fifo);

  zunto::filesystem::remove_stale_temporary_files(directory.path().string(),
                                                  [](std::string_view name) { return name == "target.json"; });
  EXPECT_EQ(entry_names(directory.path()), staying);
}

// A leftover named with the pid of another user's running process is that user's write under way,
// though this process may not signal it; nothing else tells, since a writer that predates the lock
// holds none. Only an unprivileged caller meets that refusal: the check drops to another user in a
// death test's child.
TEST(temporary_file_death_test, a_leftover_of_another_users_running_process_stays) {
  if (::geteuid() != 0) {
    GTEST_SKIP() << "becoming another user needs the superuser";
  }
  const auto check = [] {
    const hbd_test::temporary_directory directory;
    const auto running = "target.json.tmp." + std::to_string(::getppid()) + ".0";
    const auto killed = hbd_test::stale_temporary_file(directory.path() / "target.json").filename().string();
    for (const auto& name : {running, killed}) {
      write_file(directory.path() / name, "part of a write");
      // Open to all, so only the pid keeps it.
      ::chmod((directory.path() / name).c_str(), 0666);
    }
    ::chmod(directory.path().c_str(), 0777);
    // The folders above are this user's alone; the folder itself is reached from within.
    if (::chdir(directory.path().c_str()) != 0 || !hbd_test::become_another_user()) {
      std::exit(1);
    }
    zunto::filesystem::remove_stale_temporary_files("", [](std::string_view name) { return name == "target.json"; });
    const bool kept = ::access(running.c_str(), F_OK) == 0;
    const bool removed = ::access(killed.c_str(), F_OK) != 0;
    std::exit(kept ? (removed ? 0 : 3) : 2);
  };
  EXPECT_EXIT(check(), testing::ExitedWithCode(0), "")
      << "1: could not become another user, 2: the running process's file went, 3: the killed one's stayed";
}

// A program started while a file is written (by another thread of the process) holds neither the
// file nor its lock, which would keep the file locked for as long as that program runs.
TEST(temporary_file, a_program_started_meanwhile_holds_neither_the_file_nor_its_lock) {
  hbd_test::temporary_directory directory;
  auto file = zunto::filesystem::temporary_file::create_beside((directory.path() / "target.json").string(), 0600);
  ASSERT_TRUE(file.descriptor);
  ASSERT_TRUE(file.lock);
  const auto listing = directory.path() / "descriptors";
  ASSERT_EQ(platform::command::run_in_shell("ls -l /proc/self/fd > " + listing.string()), 0);
  const auto held = hbd_test::read_file(listing);
  ASSERT_NE(held.find("/proc/"), std::string::npos);
  EXPECT_EQ(held.find(file.path), std::string::npos) << held;
}
