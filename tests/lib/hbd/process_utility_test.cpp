#include "hbd/process_utility.hpp"

#include "hbd/constants.hpp"
#include "support/files.hpp"
#include "support/permission_checks.hpp"
#include "support/process_counts.hpp"
#include "support/swapped_folder.hpp"
#include "support/temporary_directory.hpp"
#include "support/watchdog.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>

namespace {

using hbd_test::mode_of;
using hbd_test::read_file;
using hbd_test::write_file;

std::string own_pid_line() { return std::to_string(::getpid()) + "\n"; }

// True when a fresh descriptor cannot take the lock, i.e. someone holds it.
bool is_held(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    return false;
  }
  const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
  ::close(fd);
  return held;
}

class process_utility_test : public testing::Test {
protected:
  void TearDown() override { hbd::process_utility::unlock_single_application(); }

  hbd_test::temporary_directory directory_;
};

} // namespace

TEST_F(process_utility_test, a_second_process_is_refused_and_the_holders_pid_stays) {
  const auto path = directory_.path() / "pid/app.pid";
  // A child forked by the holder inherits the descriptor that holds the lock, but not the lock: it
  // may neither take the lock through it nor release the parent's.
  const struct {
    const char* name;
    bool forked_by_the_holder;
    bool child_unlocks_first;
  } cases[] = {
      {"forked before the lock is taken, with no descriptor of its own", false, false},
      {"forked by the holder", true, false},
      {"forked by the holder, unlocking first", true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.forked_by_the_holder) {
      ASSERT_TRUE(hbd::process_utility::lock_single_application(path));
    }
    int go[2];
    ASSERT_EQ(::pipe(go), 0);

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(go[1]);
      char signal = 0;
      if (::read(go[0], &signal, 1) != 1) {
        ::_exit(10);
      }
      try {
        if (c.child_unlocks_first) {
          hbd::process_utility::unlock_single_application();
        }
        if (hbd::process_utility::lock_single_application(path)) {
          ::_exit(11);
        }
        ::_exit(read_file(path) == std::to_string(::getppid()) + "\n" ? 0 : 12);
      } catch (...) {
        ::_exit(13);
      }
    }
    ::close(go[0]);

    // Taken here when the child was forked first; taken again otherwise.
    ASSERT_TRUE(hbd::process_utility::lock_single_application(path));
    ASSERT_EQ(::write(go[1], "x", 1), 1);
    ::close(go[1]);

    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "10: no signal, 11: lock taken, 12: pid file changed, 13: threw";

    EXPECT_EQ(read_file(path), own_pid_line());
    EXPECT_TRUE(is_held(path));
    EXPECT_EQ(mode_of(path), 0600u);
    EXPECT_EQ(mode_of(path.parent_path()), 0755u);
    // The holder's own state is untouched by what the child did.
    EXPECT_TRUE(hbd::process_utility::lock_single_application(path));
    hbd::process_utility::unlock_single_application();
  }
}

TEST_F(process_utility_test, a_refused_attempt_keeps_the_file_and_leaks_no_descriptor) {
  const auto path = directory_.path() / "app.pid";
  std::ofstream(path) << "4711\n";
  const int other = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(other, 0);
  ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);

  const auto descriptors = hbd_test::descriptor_count();
  EXPECT_FALSE(hbd::process_utility::lock_single_application(path));
  EXPECT_FALSE(hbd::process_utility::lock_single_application(path));
  EXPECT_EQ(hbd_test::descriptor_count(), descriptors);
  EXPECT_EQ(read_file(path), "4711\n");

  // Once the other holder goes, the lock is ours and the file names us.
  ::close(other);
  EXPECT_TRUE(hbd::process_utility::lock_single_application(path));
  EXPECT_EQ(read_file(path), own_pid_line());
}

TEST_F(process_utility_test, the_holder_locks_again_and_can_lock_after_unlocking) {
  const auto path = directory_.path() / "app.pid";

  ASSERT_TRUE(hbd::process_utility::lock_single_application(path));
  std::ofstream(path, std::ios::trunc) << "garbage that is longer than a pid";
  // A repeat call by the holder keeps the lock and puts its pid back.
  EXPECT_TRUE(hbd::process_utility::lock_single_application(path));
  EXPECT_EQ(read_file(path), own_pid_line());
  EXPECT_TRUE(is_held(path));

  hbd::process_utility::unlock_single_application();
  EXPECT_FALSE(is_held(path));
  EXPECT_EQ(read_file(path), own_pid_line());        // the file stays
  hbd::process_utility::unlock_single_application(); // nothing held: nothing happens

  std::ofstream(path, std::ios::trunc) << "stale";
  EXPECT_TRUE(hbd::process_utility::lock_single_application(path));
  EXPECT_EQ(read_file(path), own_pid_line());
}

TEST_F(process_utility_test, holding_one_file_locks_another_and_unlocking_releases_both) {
  const auto first = directory_.path() / "first.pid";
  const auto second = directory_.path() / "other/second.pid";
  ASSERT_TRUE(hbd::process_utility::lock_single_application(first));

  EXPECT_TRUE(hbd::process_utility::lock_single_application(second));
  EXPECT_EQ(read_file(second), own_pid_line());
  EXPECT_EQ(mode_of(second.parent_path()), 0755u);
  EXPECT_TRUE(is_held(first));
  EXPECT_TRUE(is_held(second));
  // Either one again: still ours.
  EXPECT_TRUE(hbd::process_utility::lock_single_application(first));

  const auto descriptors = hbd_test::descriptor_count();
  hbd::process_utility::unlock_single_application();
  EXPECT_FALSE(is_held(first));
  EXPECT_FALSE(is_held(second));
  EXPECT_EQ(hbd_test::descriptor_count(), descriptors - 2);
}

// A link at the name is refused also when it leads to a pid file this process holds: the lock is
// taken on no link, and nothing is written through one.
TEST_F(process_utility_test, a_link_to_a_held_pid_file_is_refused_like_any_link) {
  const auto held = directory_.path() / "held.pid";
  ASSERT_TRUE(hbd::process_utility::lock_single_application(held));
  const auto link = directory_.path() / "link.pid";
  std::filesystem::create_symlink("held.pid", link);
  std::ofstream(held, std::ios::trunc) << "kept";

  try {
    hbd::process_utility::lock_single_application(link);
    ADD_FAILURE() << "no exception";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "failed to create pid file");
  }
  EXPECT_EQ(read_file(held), "kept");
  EXPECT_TRUE(is_held(held));
  EXPECT_TRUE(std::filesystem::is_symlink(link));
}

TEST_F(process_utility_test, failures_throw_their_message_and_change_no_lock_state) {
  const auto plain_file = directory_.path() / "plain";
  std::ofstream(plain_file) << "plain";
  std::filesystem::create_directory(directory_.path() / "folder");
  // Opening a FIFO to write waits for a reader; a device is no file to lock.
  const auto fifo = directory_.path() / "fifo.pid";
  hbd_test::make_hostile_file(fifo, hbd_test::hostile_file::fifo);
  const auto device = directory_.path() / "device.pid";
  std::filesystem::create_symlink("/dev/null", device);
  // A link is never written through, not even to a regular file.
  const auto link = directory_.path() / "link.pid";
  std::filesystem::create_symlink(plain_file, link);
  // A folder link into a volume not mounted yet: its mount point is there and empty, and stays so.
  const auto unmounted = directory_.path() / "unmounted";
  std::filesystem::create_directory(unmounted);
  const auto data = directory_.path() / "data";
  std::filesystem::create_symlink(unmounted / "dotfiles/data", data);

  const struct {
    std::filesystem::path path;
    const char* message;
  } cases[] = {
      {"app.pid", "failed to get user pid directory"},
      {plain_file / "app.pid", "failed to create pid directory"},
      {plain_file / "deeper/app.pid", "failed to create pid directory"},
      {directory_.path() / "folder", "failed to create pid file"},
      {fifo, "failed to create pid file"},
      {device, "failed to create pid file"},
      {link, "failed to create pid file"},
      {data / "pid/app.pid", "failed to create pid directory"},
      {data / "app.pid", "failed to create pid directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    hbd_test::watchdog watchdog(c.path.string());
    try {
      hbd::process_utility::lock_single_application(c.path);
      ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& error) {
      EXPECT_STREQ(error.what(), c.message);
    }
  }
  EXPECT_EQ(read_file(plain_file), "plain");
  EXPECT_TRUE(std::filesystem::is_empty(unmounted));

  const auto path = directory_.path() / "app.pid";
  EXPECT_TRUE(hbd::process_utility::lock_single_application(path));
}

TEST_F(process_utility_test, user_pid_file_lies_in_the_user_pid_directory) {
  const auto expected = hbd::constants::get_user_pid_directory() / "grellan.pid";
  ASSERT_FALSE(hbd::constants::get_user_pid_directory().empty());

  ASSERT_TRUE(hbd::process_utility::lock_single_application_with_user_pid_file("grellan.pid"));
  EXPECT_EQ(read_file(expected), own_pid_line());
  EXPECT_TRUE(is_held(expected));
}

TEST_F(process_utility_test, a_user_pid_file_name_that_leads_out_of_the_pid_directory_is_refused) {
  const auto victim = directory_.path() / "victim";
  write_file(victim, "keep me");
  const auto pid_directory = hbd::constants::get_user_pid_directory();
  const auto back_up = std::filesystem::relative(victim, pid_directory).string();
  ASSERT_EQ(back_up.substr(0, 3), "../");
  // A folder of the name that is a link to a folder outside.
  const auto outside = directory_.path() / "outside";
  std::filesystem::create_directory(outside);
  ASSERT_EQ(::chmod(outside.c_str(), 0700), 0);
  write_file(outside / "victim", "keep me too");
  std::filesystem::create_directories(pid_directory);
  std::filesystem::create_symlink(outside, pid_directory / "sub");
  std::filesystem::create_symlink("sub", pid_directory / "relative");
  // A folder beside it whose name begins with the pid folder's.
  auto sibling = pid_directory;
  sibling += "-other";
  std::filesystem::create_directory(sibling);
  write_file(sibling / "victim", "keep me as well");
  std::filesystem::create_symlink("../" + sibling.filename().string(), pid_directory / "sibling");

  for (const std::string& name :
       {victim.string(), back_up, std::string(".."), std::string("sub/../../victim"), std::string("sub/victim"),
        std::string("relative/victim"), std::string("sub/new/victim"), std::string("sibling/victim"),
        std::string("sibling/new/victim")}) {
    SCOPED_TRACE(name);
    EXPECT_THAT([&] { hbd::process_utility::lock_single_application_with_user_pid_file(name); },
                testing::ThrowsMessage<std::runtime_error>(testing::StrEq("invalid pid file name")));
  }
  EXPECT_EQ(read_file(victim), "keep me");
  EXPECT_FALSE(is_held(victim));
  EXPECT_EQ(read_file(outside / "victim"), "keep me too");
  EXPECT_FALSE(is_held(outside / "victim"));
  EXPECT_EQ(hbd_test::entry_names(outside), std::set<std::string>({"victim"}));
  EXPECT_EQ(mode_of(outside), 0700u);
  EXPECT_EQ(read_file(sibling / "victim"), "keep me as well");
  EXPECT_FALSE(is_held(sibling / "victim"));
  EXPECT_EQ(hbd_test::entry_names(sibling), std::set<std::string>({"victim"}));
  std::filesystem::remove_all(pid_directory);
  std::filesystem::remove_all(sibling);
}

TEST_F(process_utility_test, a_user_pid_file_name_with_folders_inside_the_pid_directory_locks) {
  const auto pid_directory = hbd::constants::get_user_pid_directory();
  // A link that stays inside leads on.
  std::filesystem::create_directories(pid_directory);
  std::filesystem::create_symlink("sub", pid_directory / "linked");
  for (const std::string name : {"sub/app.pid", "sub/deeper/app.pid", "./dot.pid", "linked/other.pid"}) {
    SCOPED_TRACE(name);
    const auto path = pid_directory / name;
    ASSERT_TRUE(hbd::process_utility::lock_single_application_with_user_pid_file(name));
    EXPECT_EQ(read_file(path), own_pid_line());
    EXPECT_TRUE(is_held(path));
    EXPECT_EQ(mode_of(path.parent_path()), 0755u);
  }
  hbd::process_utility::unlock_single_application();
  std::filesystem::remove_all(pid_directory);
}

TEST_F(process_utility_test, the_pid_file_is_its_users_alone_so_no_other_user_can_take_the_lock) {
  if (::geteuid() != 0) {
    GTEST_SKIP() << "trying as another user needs the superuser";
  }
  // Folders anyone may pass through, as many homes are.
  ASSERT_EQ(::chmod(directory_.path().c_str(), 0755), 0);
  const struct {
    const char* name;
    std::optional<mode_t> existing;
  } cases[] = {
      {"a new file", std::nullopt},
      {"a file an earlier version left readable by all", 0644},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto path = directory_.path() / "pid/app.pid";
    std::filesystem::remove_all(path.parent_path());
    if (c.existing) {
      std::filesystem::create_directories(path.parent_path());
      write_file(path, "4711\n");
      ASSERT_EQ(::chmod(path.c_str(), *c.existing), 0);
    }
    ASSERT_TRUE(hbd::process_utility::lock_single_application(path));
    EXPECT_EQ(mode_of(path), 0600u);
    // The holder is gone: another user now tries to take the lock before it starts again.
    hbd::process_utility::unlock_single_application();

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      if (::chdir(directory_.path().c_str()) != 0 || !hbd_test::become_another_user()) {
        ::_exit(10);
      }
      const int fd = ::open("pid/app.pid", O_RDONLY | O_CLOEXEC);
      if (fd >= 0) {
        ::_exit(::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 11 : 12);
      }
      ::_exit(errno == EACCES ? 0 : 13);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "10: no other user, 11: lock taken, 12: opened, 13: other error";
    EXPECT_TRUE(hbd::process_utility::lock_single_application(path));
    EXPECT_EQ(read_file(path), own_pid_line());
  }
}

// As under "sudo -E": the superuser locks a pid file in a home whose links another user made.
TEST_F(process_utility_test, the_superuser_follows_no_link_of_another_user_to_its_own_folder) {
  if (::geteuid() != 0) {
    GTEST_SKIP() << "giving a link to another user needs the superuser";
  }
  const auto roots = directory_.path() / "roots";
  const auto home = directory_.path() / "home";
  const struct {
    const char* name;
    std::filesystem::path link;
    std::filesystem::path target;
    uid_t owner;
    std::filesystem::path pid_file;
  } cases[] = {
      {"the pid folder, another user's", home / "pid", roots, hbd_test::another_user, home / "pid/app.pid"},
      {"a folder above, another user's", home / "data", roots, hbd_test::another_user, home / "data/pid/app.pid"},
      // A relative way stays beneath "/", which alone does not keep a link from being followed.
      {"the pid folder, another user's, by a relative way", home / "pid", "../roots", hbd_test::another_user,
       home / "pid/app.pid"},
      {"the pid folder, the superuser's own", home / "pid", roots, 0, home / "pid/app.pid"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    hbd::process_utility::unlock_single_application();
    std::filesystem::remove_all(roots);
    std::filesystem::remove_all(home);
    std::filesystem::create_directory(roots);
    ASSERT_EQ(::chmod(roots.c_str(), 0700), 0);
    std::filesystem::create_directory(home);
    std::filesystem::create_symlink(c.target, c.link);
    ASSERT_EQ(::lchown(c.link.c_str(), c.owner, c.owner), 0);

    if (c.owner == 0) {
      EXPECT_TRUE(hbd::process_utility::lock_single_application(c.pid_file));
      EXPECT_EQ(read_file(roots / "app.pid"), own_pid_line());
      continue;
    }
    EXPECT_THAT([&] { hbd::process_utility::lock_single_application(c.pid_file); },
                testing::ThrowsMessage<std::runtime_error>(
                    testing::StrEq(c.link.string() + " is a symbolic link of another user, which is not followed")));
    EXPECT_TRUE(hbd_test::entry_names(roots).empty());
    EXPECT_EQ(mode_of(roots), 0700u);
  }
}

// As under "sudo -E": the owner of a home swaps a folder of it for a link of theirs to the
// superuser's own folder after the lock checked the way and before it opens the pid file. The pid file
// is made in the folder that was checked, under that folder's new name, and nothing goes through the
// link; with openat2, and with the walk that stands in for it where the kernel has none.
TEST(process_utility_death_test, a_folder_swapped_for_a_link_after_the_check_is_not_followed) {
  if (::geteuid() != 0) {
    GTEST_SKIP() << "giving a link to another user needs the superuser";
  }
  for (const bool without_openat2 : {false, true}) {
    SCOPED_TRACE(without_openat2 ? "without openat2" : "with openat2");
    const auto check = [without_openat2] {
      hbd_test::swapped_folder folder("app.pid");
      if (without_openat2) {
        hbd_test::refuse_system_calls({__NR_openat2}, ENOSYS);
      }
      const bool locked = hbd::process_utility::lock_single_application(folder.data() / "app.pid");
      if (!folder.swapped()) {
        std::exit(3);
      }
      std::exit(locked && hbd_test::entry_names(folder.roots()).empty() &&
                        read_file(folder.moved() / "app.pid") == own_pid_line()
                    ? 0
                    : 1);
    };
    EXPECT_EXIT(check(), testing::ExitedWithCode(0), "") << "1: locked through the link, 3: no swap";
  }
}

// The user paths are computed once per process, so the unknown home is tried in a fresh child.
TEST(process_utility_death_test, no_user_data_directory_means_no_user_pid_file) {
  const auto check = [] {
    setenv("XDG_DATA_HOME", "", 1);
    try {
      hbd::process_utility::lock_single_application_with_user_pid_file("grellan.pid");
    } catch (const std::runtime_error& error) {
      std::exit(std::string(error.what()) == "failed to get user pid directory" ? 0 : 1);
    }
    std::exit(2);
  };
  EXPECT_EXIT(check(), testing::ExitedWithCode(0), "");
}
