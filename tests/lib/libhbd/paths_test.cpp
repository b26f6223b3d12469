/*
 * Checks that the library's fixed names and user and system paths follow HBD_SYSTEM_ROOT,
 * XDG_CONFIG_HOME and XDG_DATA_HOME, and that the pid directory's writability probe and
 * single-application lock behave as expected. The probe should write a "doctor" file and report
 * false on refused bytes, on a file where the directory belongs, or on a link owned by another
 * user. The lock takes flock locks on pid files under the pid directory, refuses names that climb
 * out with "..", and releases every lock on one unlock. The pid tests share one directory, so each
 * removes it before and after use.
 */
#include "libhbd.h"
#include "support/file_size_limit.hpp"
#include "support/files.hpp"
#include "support/log_capture.hpp"
#include "support/permission_checks.hpp"
#include "support/temporary_directory.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Rebuilt from the environment on each call, so the expected paths come from the same variables
// the library reads.
std::filesystem::path system_root() { return std::getenv("HBD_SYSTEM_ROOT"); }
// The pid folder the library uses, under hobbard/pid in the user data folder.
std::filesystem::path pid_directory() { return std::filesystem::path(std::getenv("XDG_DATA_HOME")) / "hobbard/pid"; }

} // namespace

TEST(libhbd_paths, names_and_paths) {
  EXPECT_STREQ(libhbd_get_distributed_notification_observed_object(), "org.zunto.hobbard");
  EXPECT_STREQ(libhbd_get_distributed_notification_console_user_server_is_disabled(),
               "console_user_server_is_disabled");

  const auto configuration_directory = std::filesystem::path(std::getenv("XDG_CONFIG_HOME")) / "hobbard";
  // Wrapped in std::string so the contents are compared; the last check below compares the raw
  // pointers instead.
  EXPECT_EQ(std::string(libhbd_get_user_configuration_directory()), configuration_directory.string());
  EXPECT_EQ(std::string(libhbd_get_user_complex_modifications_assets_directory()),
            (configuration_directory / "assets/complex_modifications").string());
  EXPECT_EQ(std::string(libhbd_get_system_app_icon_configuration_file_path()),
            system_root().string() + "/Library/Application Support/org.zunto/config/hobbard_app_icon.json");
  // The same storage every time: callers may keep the pointer.
  EXPECT_EQ(libhbd_get_user_configuration_directory(), libhbd_get_user_configuration_directory());
}

TEST(libhbd_paths, system_core_configuration_file_path_exists_follows_the_file) {
  const auto directory = system_root() / "Library/Application Support/org.zunto/config";
  const auto file = directory / "hobbard.json";
  std::filesystem::create_directories(directory);
  // A leftover file would make the first check fail for a reason outside the library.
  ASSERT_FALSE(std::filesystem::exists(file));

  // The answer follows the disk on each call: absent, present, then absent again.
  EXPECT_FALSE(libhbd_system_core_configuration_file_path_exists());
  hbd_test::write_file(file, "{}");
  EXPECT_TRUE(libhbd_system_core_configuration_file_path_exists());
  std::filesystem::remove(file);
  EXPECT_FALSE(libhbd_system_core_configuration_file_path_exists());
}

TEST(libhbd_pid_file, writable_probe_leaves_a_doctor_file) {
  // Removed first, so the probe must make the folder itself, and the 0755 mode checked is the one
  // it gave.
  std::filesystem::remove_all(pid_directory());

  ASSERT_TRUE(libhbd_user_pid_directory_writable());
  EXPECT_EQ(hbd_test::read_file(pid_directory() / "doctor"), "writable");
  EXPECT_EQ(hbd_test::mode_of(pid_directory()), 0755u);
  // A second probe replaces the old file.
  hbd_test::write_file(pid_directory() / "doctor", "stale content");
  ASSERT_TRUE(libhbd_user_pid_directory_writable());
  EXPECT_EQ(hbd_test::read_file(pid_directory() / "doctor"), "writable");

  std::filesystem::remove_all(pid_directory());
}

TEST(libhbd_pid_file, a_probe_whose_bytes_cannot_be_written_is_not_writable) {
  std::filesystem::remove_all(pid_directory());
  {
    // As on a full disk: the probe file is made, its bytes are refused.
    hbd_test::scoped_file_size_limit limit(0);
    EXPECT_FALSE(libhbd_user_pid_directory_writable());
  }
  // Once the limit ends with its scope, the same probe succeeds, so the earlier false came from
  // the refused write alone.
  EXPECT_TRUE(libhbd_user_pid_directory_writable());

  std::filesystem::remove_all(pid_directory());
}

// The user folders are computed once a process, so the child of a death test tries them afresh.
TEST(libhbd_pid_file_death_test, relative_xdg_folders_are_ignored_so_the_lock_holds_across_working_folders) {
  // This process holds the lock through the absolute folders; so does the child's own attempt
  // before its check, which this process has already won.
  std::filesystem::create_directories(pid_directory());
  const int holder = ::open((pid_directory() / "app.pid").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  // Taken through a description of its own; held is checked only after the death test, so the
  // child's outcome is judged against a lock this process really held.
  const bool held = holder >= 0 && ::flock(holder, LOCK_EX | LOCK_NB) == 0;

  const auto check = [] {
    const hbd_test::temporary_directory working_folder;
    std::filesystem::current_path(working_folder.path());
    const std::string home = std::getenv("HOME");
    // Neither value is absolute ("~" is not expanded), so both should be ignored for folders under
    // HOME.
    setenv("XDG_CONFIG_HOME", "~/.config", 1);
    setenv("XDG_DATA_HOME", "rel/data", 1);
    if (std::string(libhbd_get_user_configuration_directory()) != home + "/.config/hobbard") {
      std::exit(1);
    }
    // Exit code 2 would mean the child locked a pid file somewhere other than the absolute folder
    // this process holds.
    if (libhbd_lock_single_application_with_user_pid_file("app.pid")) {
      std::exit(2);
    }
    // An empty working folder shows that nothing was made under the relative names.
    std::exit(std::filesystem::is_empty(working_folder.path()) ? 0 : 3);
  };
  EXPECT_EXIT(check(), testing::ExitedWithCode(0), "")
      << "1: configuration folder not under HOME, 2: lock taken, 3: files in the working folder";

  EXPECT_TRUE(held);
  ::close(holder);
  std::filesystem::remove_all(pid_directory());
}

TEST(libhbd_pid_file, a_file_where_the_directory_belongs_makes_the_probe_false) {
  std::filesystem::remove_all(pid_directory());
  std::filesystem::create_directories(pid_directory().parent_path());
  // A plain file at the pid directory's path, so the folder can be neither made nor used.
  hbd_test::write_file(pid_directory(), "not a directory");

  EXPECT_FALSE(libhbd_user_pid_directory_writable());
  // The lock cannot be taken either, and says so without throwing.
  EXPECT_FALSE(libhbd_lock_single_application_with_user_pid_file("app.pid"));

  std::filesystem::remove(pid_directory());
}

TEST(libhbd_pid_file, a_pid_folder_that_is_a_link_of_another_user_makes_both_false) {
  if (::geteuid() != 0) {
    GTEST_SKIP() << "giving a link to another user needs the superuser";
  }
  const hbd_test::temporary_directory directory;
  const auto roots = directory.path() / "roots";
  std::filesystem::create_directory(roots);
  // This mode is checked afterwards to show the link was not followed to change it.
  ASSERT_EQ(::chmod(roots.c_str(), 0700), 0);
  std::filesystem::remove_all(pid_directory());
  std::filesystem::create_directories(pid_directory().parent_path());
  std::filesystem::create_symlink(roots, pid_directory());
  // lchown changes the owner of the link itself, not of the folder it points to.
  ASSERT_EQ(::lchown(pid_directory().c_str(), hbd_test::another_user, hbd_test::another_group), 0);

  hbd_test::log_capture log;
  EXPECT_FALSE(libhbd_user_pid_directory_writable());
  EXPECT_FALSE(libhbd_lock_single_application_with_user_pid_file("app.pid"));
  EXPECT_TRUE(hbd_test::entry_names(roots).empty());
  EXPECT_EQ(hbd_test::mode_of(roots), 0700u);
  const auto refusal = pid_directory().string() + " is a symbolic link of another user, which is not followed";
  // Each function logs its refusal once, prefixed with its own name, in the order called.
  EXPECT_EQ(log.texts(), std::vector<std::string>({"libhbd_user_pid_directory_writable: " + refusal,
                                                   "libhbd_lock_single_application_with_user_pid_file: " + refusal}));

  std::filesystem::remove(pid_directory());
}

TEST(libhbd_pid_file, lock_and_unlock) {
  std::filesystem::remove_all(pid_directory());
  const auto file = pid_directory() / "app.pid";

  // A null name is refused without creating anything.
  EXPECT_FALSE(libhbd_lock_single_application_with_user_pid_file(nullptr));
  // Unlocking without a lock does nothing.
  libhbd_unlock_single_application();

  ASSERT_TRUE(libhbd_lock_single_application_with_user_pid_file("app.pid"));
  // The pid file holds this process's pid and a newline, readable only by its owner.
  EXPECT_EQ(hbd_test::read_file(file), std::to_string(::getpid()) + "\n");
  EXPECT_EQ(hbd_test::mode_of(file), 0600u);
  {
    // Another open file description sees the lock held.
    const int other = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(other, 0);
    // flock locks belong to open file descriptions, so a second open in the same process still
    // sees the lock taken.
    EXPECT_NE(::flock(other, LOCK_EX | LOCK_NB), 0);
    ::close(other);
  }

  libhbd_unlock_single_application();
  {
    const int other = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(other, 0);
    EXPECT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
    // While this description holds it, the library cannot take it.
    EXPECT_FALSE(libhbd_lock_single_application_with_user_pid_file("app.pid"));
    ::close(other);
  }

  // Two locks at once, one in a folder of the pid directory; unlocking releases both.
  ASSERT_TRUE(libhbd_lock_single_application_with_user_pid_file("app.pid"));
  // A name with a folder makes that folder under the pid directory; both locks are held together.
  ASSERT_TRUE(libhbd_lock_single_application_with_user_pid_file("sub/app.pid"));
  EXPECT_EQ(hbd_test::read_file(pid_directory() / "sub/app.pid"), std::to_string(::getpid()) + "\n");
  // A name reaching outside the pid directory is refused.
  EXPECT_FALSE(libhbd_lock_single_application_with_user_pid_file("../app.pid"));
  libhbd_unlock_single_application();
  // One unlock released both files, so a fresh description can lock each.
  for (const auto& released : {file, pid_directory() / "sub/app.pid"}) {
    const int other = ::open(released.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(other, 0);
    EXPECT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0) << released;
    ::close(other);
  }

  std::filesystem::remove_all(pid_directory());
}
