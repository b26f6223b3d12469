/*
 * Tests the library's complex-modifications assets manager, driven only through the libhbd C
 * functions. The fixture writes an example file under HBD_SYSTEM_ROOT and two user asset files
 * under XDG_CONFIG_HOME. It then initializes the library, takes one configuration handle from a
 * monitor that is enabled and at once disabled, and enables the assets manager. TearDown releases
 * that handle, terminates the library and deletes the files. The listing changes only on a reload,
 * and the tests check its order and write times, copying rules into a profile, erasing, the
 * member's lifetime, reloading beside readers, and erasing through links as the superuser.
 */
#include "libhbd.h"
#include "support/files.hpp"
#include "support/link_swapper.hpp"
#include "support/log_capture.hpp"
#include "support/permission_checks.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

// The test run must set XDG_CONFIG_HOME, and each call reads it again; every helper path below is
// built from it.
std::filesystem::path user_directory() { return std::filesystem::path(std::getenv("XDG_CONFIG_HOME")) / "hobbard"; }
std::filesystem::path assets_directory() { return user_directory() / "assets/complex_modifications"; }
// The example file sits under HBD_SYSTEM_ROOT, apart from the user folder, so TearDown removes it
// on its own.
std::filesystem::path example_file() {
  return std::filesystem::path(std::getenv("HBD_SYSTEM_ROOT")) /
         "Library/Application Support/org.zunto/Hobbard-Suite/complex_modifications_rules_example.json";
}

// Builds an asset's JSON text with one rule per description, each holding the same basic
// manipulator from key "a". Titles and descriptions are pasted in unescaped, so they must hold no
// quotes or backslashes; asset("B user", {"b first", "b second"}) gives a file with two rules.
std::string asset(const std::string& title, const std::vector<std::string>& descriptions) {
  std::string rules;
  for (const auto& description : descriptions) {
    // The comma goes before every rule but the first, since rules is still empty when the first
    // one is appended.
    rules += std::string(rules.empty() ? "" : ",") + R"({"description": ")" + description +
             R"(", "manipulators": [{"type": "basic", "from": {"key_code": "a"}}]})";
  }
  return R"({"title": ")" + title + R"(", "rules": [)" + rules + "]}";
}

class libhbd_complex_modifications_assets_manager_test : public testing::Test {
protected:
  void SetUp() override {
    std::filesystem::create_directories(assets_directory());
    std::filesystem::create_directories(example_file().parent_path());
    // The files are all written before libhbd_initialize and the enable calls, so the first reload
    // in any test finds all three.
    hbd_test::write_file(example_file(), asset("Example", {"example rule"}));
    hbd_test::write_file(assets_directory() / "b.json", asset("B user", {"b first", "b second"}));
    hbd_test::write_file(assets_directory() / "a.json", asset("A user", {"a only"}));
    libhbd_initialize();
    // The callback stores the handle it is given into handle_. The monitor is disabled at once, so
    // no later file change calls back, and the handle stays for the tests that add rules to a
    // profile.
    libhbd_enable_configuration_monitor([](void* handle, void* context) { *static_cast<void**>(context) = handle; },
                                        &handle_);
    libhbd_disable_configuration_monitor();
    libhbd_enable_complex_modifications_assets_manager();
  }

  void TearDown() override {
    // Takes the variable's address so the handle is released and the variable can be set to null.
    libhbd_core_configuration_terminate(&handle_);
    libhbd_terminate();
    // Removing the whole user folder also takes any links and outside files the tests made there.
    std::filesystem::remove_all(user_directory());
    std::filesystem::remove(example_file());
  }

  void* handle_ = nullptr;
};

} // namespace

// Expects three entries in the order "A user", "B user", "Example", each with its rules, and
// a.json's write time read back in whole seconds.
TEST_F(libhbd_complex_modifications_assets_manager_test, lists_the_example_and_the_user_files_by_title) {
  // 2021-01-01T00:00:00Z, and half a second more that is cut away.
  const timespec times[2] = {{1609459200, 500000000}, {1609459200, 500000000}};
  // With flags 0 the call follows links and sets both access and modification time. The half
  // second must be dropped so that exactly 1609459200 comes back.
  ASSERT_EQ(::utimensat(AT_FDCWD, (assets_directory() / "a.json").c_str(), times, 0), 0);

  // Needed after changing the time: the list is read only on reload, not when the file changes.
  libhbd_complex_modifications_assets_manager_reload();
  ASSERT_EQ(libhbd_complex_modifications_assets_manager_get_files_size(), 3u);
  const struct {
    const char* title;
    bool user_file;
    std::vector<std::string> descriptions;
  } expected[] = {
      {"A user", true, {"a only"}},
      {"B user", true, {"b first", "b second"}},
      {"Example", false, {"example rule"}},
  };
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(expected[i].title);
    EXPECT_STREQ(libhbd_complex_modifications_assets_manager_get_file_title(i), expected[i].title);
    EXPECT_EQ(libhbd_complex_modifications_assets_manager_user_file(i), expected[i].user_file);
    ASSERT_EQ(libhbd_complex_modifications_assets_manager_get_rules_size(i), expected[i].descriptions.size());
    for (std::size_t j = 0; j < expected[i].descriptions.size(); ++j) {
      EXPECT_EQ(libhbd_complex_modifications_assets_manager_get_rule_description(i, j), expected[i].descriptions[j]);
    }
    // A rule index equal to the count is one past the end and must give null rather than text.
    EXPECT_EQ(libhbd_complex_modifications_assets_manager_get_rule_description(i, expected[i].descriptions.size()),
              nullptr);
    // The other two files keep the time they were written at, so only a positive value is checked
    // for them.
    EXPECT_GT(libhbd_complex_modifications_assets_manager_get_file_last_write_time(i), 0);
  }
  // Index 0 is a.json ("A user"), the one file whose time was set above.
  EXPECT_EQ(libhbd_complex_modifications_assets_manager_get_file_last_write_time(0), 1609459200);
}

// Whole seconds rounded down, before 1970 and after 2262 alike.
TEST_F(libhbd_complex_modifications_assets_manager_test, last_write_times_are_whole_seconds_of_any_date) {
  // Each case rewrites a.json's time and reloads, so the answer for index 0 always comes from the
  // latest case.
  const auto path = assets_directory() / "a.json";
  const struct {
    const char* name;
    timespec time;
    std::int64_t seconds;
  } cases[] = {
      {"half a second before 1970", {-1, 500000000}, -1},
      {"1906", {-2000000000, 1}, -2000000000},
      {"a second into 2262-04-11 23:47:17", {9223372037, 0}, 9223372037},
      {"2381", {13000000000, 999999999}, 13000000000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // GTEST_SKIP returns from the whole test, so a time the file system refuses also skips the
    // cases after it.
    if (!hbd_test::set_modification_time(path, c.time)) {
      GTEST_SKIP() << "the file system of " << path << " does not keep the time " << c.name;
    }
    libhbd_complex_modifications_assets_manager_reload();
    // Confirms that index 0 is still a.json, since the time is read by index.
    ASSERT_STREQ(libhbd_complex_modifications_assets_manager_get_file_title(0), "A user");
    EXPECT_EQ(libhbd_complex_modifications_assets_manager_get_file_last_write_time(0), c.seconds);
  }
}

TEST_F(libhbd_complex_modifications_assets_manager_test, adds_copies_of_a_rule_to_the_front_of_the_selected_profile) {
  // The new profile is selected, so rules go to profile 1 while profile 0 stays empty, as checked
  // at the end.
  libhbd_core_configuration_push_back_profile(handle_);
  libhbd_core_configuration_select_profile(handle_, 1);
  libhbd_complex_modifications_assets_manager_reload();

  // Arguments are file index, then rule index; (1, 1) is "b second" of "B user". Each copy goes to
  // the front, so the order read back is the reverse of the calls: the two (0, 0) copies of "a
  // only", then "b second".
  libhbd_complex_modifications_assets_manager_add_rule_to_core_configuration_selected_profile(1, 1, handle_);
  libhbd_complex_modifications_assets_manager_add_rule_to_core_configuration_selected_profile(0, 0, handle_);
  libhbd_complex_modifications_assets_manager_add_rule_to_core_configuration_selected_profile(0, 0, handle_);
  // Out of range either way.
  libhbd_complex_modifications_assets_manager_add_rule_to_core_configuration_selected_profile(0, 1, handle_);
  libhbd_complex_modifications_assets_manager_add_rule_to_core_configuration_selected_profile(3, 0, handle_);

  const std::vector<std::string> expected{"a only", "a only", "b second"};
  ASSERT_EQ(libhbd_core_configuration_get_selected_profile_complex_modifications_rules_size(handle_), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(libhbd_core_configuration_get_selected_profile_complex_modifications_rule_description(handle_, i),
              expected[i]);
  }
  libhbd_core_configuration_select_profile(handle_, 0);
  EXPECT_EQ(libhbd_core_configuration_get_selected_profile_complex_modifications_rules_size(handle_), 0u);
}

TEST_F(libhbd_complex_modifications_assets_manager_test, erases_only_user_files_and_the_list_waits_for_a_reload) {
  // A user file may reach outside the folder through a link; the link goes, not its target.
  hbd_test::write_file(user_directory() / "outside.json", asset("C linked", {"c"}));
  // The link is listed as a user file, and its title sorts it to index 2, between "B user" and
  // "Example".
  std::filesystem::create_symlink(user_directory() / "outside.json", assets_directory() / "c.json");
  libhbd_complex_modifications_assets_manager_reload();
  ASSERT_EQ(libhbd_complex_modifications_assets_manager_get_files_size(), 4u);
  ASSERT_STREQ(libhbd_complex_modifications_assets_manager_get_file_title(2), "C linked");

  // Indexes refer to the list as last loaded, which erasing does not refresh, so 0 and 2 still
  // mean a.json and c.json. Index 3 is the example file, which must stay, and index 4 is past the
  // end.
  libhbd_complex_modifications_assets_manager_erase_file(3); // the example file
  libhbd_complex_modifications_assets_manager_erase_file(0);
  libhbd_complex_modifications_assets_manager_erase_file(2);
  libhbd_complex_modifications_assets_manager_erase_file(4);
  EXPECT_TRUE(std::filesystem::exists(example_file()));
  EXPECT_FALSE(std::filesystem::exists(assets_directory() / "a.json"));
  // symlink_status looks at the link itself, so this passes only if the link is gone, not merely
  // left dangling.
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(assets_directory() / "c.json")));
  EXPECT_TRUE(std::filesystem::exists(user_directory() / "outside.json"));
  // The list still holds four entries with their old titles until the reload below.
  EXPECT_EQ(libhbd_complex_modifications_assets_manager_get_files_size(), 4u);
  EXPECT_STREQ(libhbd_complex_modifications_assets_manager_get_file_title(0), "A user");

  libhbd_complex_modifications_assets_manager_reload();
  // After the reload only b.json and the example file are left.
  ASSERT_EQ(libhbd_complex_modifications_assets_manager_get_files_size(), 2u);
  EXPECT_STREQ(libhbd_complex_modifications_assets_manager_get_file_title(0), "B user");
  EXPECT_STREQ(libhbd_complex_modifications_assets_manager_get_file_title(1), "Example");
}

TEST_F(libhbd_complex_modifications_assets_manager_test, the_member_logs_and_ends_with_the_library) {
  hbd_test::log_capture log;
  // Replaces the member that SetUp enabled.
  libhbd_enable_complex_modifications_assets_manager();
  libhbd_complex_modifications_assets_manager_reload();
  ASSERT_EQ(libhbd_complex_modifications_assets_manager_get_files_size(), 3u);
  libhbd_disable_complex_modifications_assets_manager();
  // With no member, the getters answer as for an empty list.
  EXPECT_EQ(libhbd_complex_modifications_assets_manager_get_files_size(), 0u);
  libhbd_enable_complex_modifications_assets_manager();
  libhbd_complex_modifications_assets_manager_reload();
  libhbd_terminate();
  EXPECT_EQ(libhbd_complex_modifications_assets_manager_get_files_size(), 0u);
  // After terminate a title lookup gives null rather than failing.
  EXPECT_EQ(libhbd_complex_modifications_assets_manager_get_file_title(0), nullptr);
  // The constructor's line comes before the old destructor's, so a replacing enable builds the new
  // member before the old one goes. Terminate logs itself before destroying the member it still
  // holds.
  const std::vector<std::string> expected{
      "libhbd_complex_modifications_assets_manager",
      "~libhbd_complex_modifications_assets_manager",
      "~libhbd_complex_modifications_assets_manager",
      "libhbd_complex_modifications_assets_manager",
      "libhbd_terminate",
      "~libhbd_complex_modifications_assets_manager",
  };
  EXPECT_EQ(log.texts(), expected);
}

TEST_F(libhbd_complex_modifications_assets_manager_test, one_thread_reloads_while_another_lists) {
  libhbd_complex_modifications_assets_manager_reload();
  constexpr int rounds = 200;
  std::atomic<bool> start{false};
  std::thread reloader([&] {
    // Blocks until start is set, so the reloads begin only when the listing loop is about to run.
    start.wait(false);
    for (int i = 0; i < rounds; ++i) {
      libhbd_complex_modifications_assets_manager_reload();
    }
  });
  start = true;
  start.notify_all();
  // Every reload finds the same three files, so every answer is whole; texts are not read, since
  // they end with the next reload.
  for (int i = 0; i < rounds; ++i) {
    // The test thread reads counts and pointers while the other thread reloads; any answer from a
    // half-built list would show as a wrong size or a null.
    EXPECT_EQ(libhbd_complex_modifications_assets_manager_get_files_size(), 3u);
    for (std::size_t file = 0; file < 3; ++file) {
      EXPECT_NE(libhbd_complex_modifications_assets_manager_get_file_title(file), nullptr);
      EXPECT_NE(libhbd_complex_modifications_assets_manager_get_rule_description(file, 0), nullptr);
      EXPECT_GT(libhbd_complex_modifications_assets_manager_get_rules_size(file), 0u);
    }
  }
  // Joined before the fixture's TearDown terminates the library under the reloading thread.
  reloader.join();
}

// As under "sudo -E": the superuser's own files, listed through a link another user made.
TEST_F(libhbd_complex_modifications_assets_manager_test, the_superuser_erases_nothing_through_a_link_of_another_user) {
  if (::geteuid() != 0) {
    GTEST_SKIP() << "giving a link to another user needs the superuser";
  }
  const auto roots = user_directory() / "roots";
  // The real folder is moved aside and its old path becomes a link to it, whose owner is changed
  // below.
  std::filesystem::rename(assets_directory(), roots);
  std::filesystem::create_symlink(roots, assets_directory());
  // lchown changes the owner of the link itself, not of the folder it points to.
  ASSERT_EQ(::lchown(assets_directory().c_str(), hbd_test::another_user, hbd_test::another_group), 0);
  // The reload still lists through the other user's link; only erasing is checked.
  libhbd_complex_modifications_assets_manager_reload();
  ASSERT_STREQ(libhbd_complex_modifications_assets_manager_get_file_title(0), "A user");

  hbd_test::log_capture log;
  libhbd_complex_modifications_assets_manager_erase_file(0);
  EXPECT_TRUE(std::filesystem::exists(roots / "a.json"));
  // The erase leaves a.json and logs one line naming the path and the link it would not follow.
  EXPECT_EQ(log.texts(), std::vector<std::string>({"failed to erase " + (assets_directory() / "a.json").string() +
                                                   ": " + assets_directory().string() +
                                                   " is a symbolic link of another user, which is not followed"}));
}

// As under "sudo -E", while the owner of the home swaps the assets folder for a link of theirs to the
// superuser's own folder and back again and again: an erase removes the file from the folder it
// opened, never one of the superuser's files of the same name.
TEST_F(libhbd_complex_modifications_assets_manager_test,
       the_superuser_erases_nothing_through_a_folder_swapped_for_a_link) {
  if (::geteuid() != 0) {
    GTEST_SKIP() << "acting as another user needs the superuser";
  }
  const auto roots = user_directory() / "roots";
  // The superuser's own folder holds files named like the user's assets, with mode 0700.
  std::filesystem::create_directory(roots);
  hbd_test::write_file(roots / "a.json", "the superuser's");
  hbd_test::write_file(roots / "b.json", "the superuser's");
  ASSERT_EQ(::chmod(roots.c_str(), 0700), 0);
  libhbd_complex_modifications_assets_manager_reload();
  ASSERT_STREQ(libhbd_complex_modifications_assets_manager_get_file_title(0), "A user");
  // The user's folder as it is, whatever its name leads to: the file erased is put back through it.
  const int assets = ::open(assets_directory().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(assets, 0);

  hbd_test::log_capture capture;
  {
    // The swapper keeps exchanging the assets path between the real folder and a link to roots
    // while the loop runs; the loop ends when swapping() turns false.
    hbd_test::link_swapper swapper(assets_directory(), roots, std::chrono::milliseconds(2000));
    while (swapper.swapping()) {
      // O_NOFOLLOW with O_CREAT puts a.json back in the real folder, so each erase has a file
      // there to remove.
      const int file = ::openat(assets, "a.json", O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
      ASSERT_GE(file, 0);
      ::close(file);
      // Index 0 is still a.json from the reload before the swapping began.
      libhbd_complex_modifications_assets_manager_erase_file(0);
    }
    EXPECT_TRUE(swapper.finished());
  }
  ::close(assets);
  // roots must end with exactly its two files and their contents, whichever path the erases met.
  EXPECT_EQ(hbd_test::entry_contents(roots),
            (std::map<std::string, std::string>{{"a.json", "the superuser's"}, {"b.json", "the superuser's"}}));
}
