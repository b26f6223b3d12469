// The files grellan writes (its settings, the engine's file, the autostart entry) on a full disk and
// under a careless umask.

#include "platform/UserDefaults.hpp"
#include "platform/engine/GRKGrellanKit.hpp"
#include "services/LaunchAtLogin.hpp"
#include "support/app/platform/file_size_limit.hpp"
#include "support/app/platform/message_capture.hpp"
#include "support/environment_guard.hpp"
#include "support/files.hpp"

#include <QStandardPaths>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <string>

namespace {

namespace fs = std::filesystem;

// One file the application writes. `before` is the content that must survive a failed write, and
// `change` rewrites the file.
struct WrittenFile {
  const char* name;
  fs::path path;
  std::string before;
  // Changes the file as the application does.
  std::function<void()> change;
};

// Qt's generic config location; the settings path and the folders that clear() removes are built
// on it.
fs::path configFolder() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation).toStdString();
}

// The list is built anew on each call, so each path reflects the environment at the moment of the
// call.
std::vector<WrittenFile> writtenFiles() {
  return {
      {"settings", configFolder() / "grellan/grellan.conf", "[General]\ntutorialPassed=true\nvimKey=fn\n",
       [] { grellan::UserDefaults(grellan::makeSettingsStorage()).setValue("vimKey", "caps_lock"); }},
      {"engine", grellan::GRKJsonManager::filePath().toStdString(), R"({"vimKey":"caps_lock","ignoredApps":["vim"]})",
       [] { grellan::GRKJsonManager().setIgnoredAppsIgnoredApps({"org.example"}); }},
      {"autostart entry", grellan::LaunchAtLogin::entryPath().toStdString(),
       "[Desktop Entry]\nType=Application\nX-Grellan-LoginItem=true\nHidden=true\n",
       [] { grellan::LaunchAtLogin::setEnabled(true); }},
  };
}

class ApplicationFilesTest : public testing::Test {
protected:
  // Clearing in both the constructor and the destructor means each test starts and ends without
  // the grellan and autostart folders.
  ApplicationFilesTest() { clear(); }
  ~ApplicationFilesTest() override { clear(); }

  static void clear() {
    fs::remove_all(configFolder() / "grellan");
    fs::remove_all(configFolder() / "autostart");
  }
};

TEST_F(ApplicationFilesTest, a_write_that_finds_no_room_keeps_the_old_file_and_says_so_once) {
  // A limit of 0 bytes allows nothing to be written. A limit of 5 bytes is less than any `before`
  // content, so a write that has started fails part way.
  for (const rlim_t limit : {rlim_t{0}, rlim_t{5}}) {
    for (const auto& file : writtenFiles()) {
      SCOPED_TRACE(std::string(file.name) + ", room for " + std::to_string(limit) + " bytes");
      fs::create_directories(file.path.parent_path());
      hbd_test::write_file(file.path, file.before);
      // The change runs under the limit, and the lambda's return comes back as the status: here,
      // the number of messages captured during the change.
      const int warnings = grellan_test::exitStatusUnderFileSizeLimit(limit, [&file] {
        const grellan_test::MessageCapture messages;
        file.change();
        return static_cast<int>(messages.messages().size());
      });
      // A failed write gives exactly one message.
      EXPECT_EQ(warnings, 1);
      EXPECT_EQ(hbd_test::read_file(file.path), file.before);
      // No half-written file is left beside it.
      EXPECT_EQ(hbd_test::entry_names(file.path.parent_path()), std::set<std::string>{file.path.filename().string()});
      clear();
    }
  }
}

TEST_F(ApplicationFilesTest, files_and_folders_are_made_for_the_user_alone_whatever_the_umask) {
  // Umask 0 would let new files be group- and world-writable unless the code sets the modes
  // itself.
  const hbd_test::scoped_umask umask(0);
  for (const auto& file : writtenFiles()) {
    SCOPED_TRACE(file.name);
    file.change();
    ASSERT_TRUE(fs::exists(file.path));
    // The group and other write bits must be clear even under umask 0.
    EXPECT_EQ(hbd_test::mode_of(file.path) & (S_IWGRP | S_IWOTH), 0u);
    // The containing folder must be exactly 0700.
    EXPECT_EQ(hbd_test::mode_of(file.path.parent_path()), 0700u);

    // Replacing a file others may write takes that right away.
    ::chmod(file.path.c_str(), 0666);
    // This second change writes over a file that others may write.
    file.change();
    EXPECT_EQ(hbd_test::mode_of(file.path) & (S_IWGRP | S_IWOTH), 0u);
    clear();
  }
}

TEST_F(ApplicationFilesTest, a_write_killed_part_way_leaves_a_file_that_the_next_write_removes) {
  for (const auto& file : writtenFiles()) {
    SCOPED_TRACE(file.name);
    fs::create_directories(file.path.parent_path());
    hbd_test::write_file(file.path, file.before);
    // Past the limit, the file-size signal ends the writer inside its write, as a kill would.
    EXPECT_EQ(grellan_test::exitStatusUnderFileSizeLimit(5,
                                                         [&file] {
                                                           // Restoring the default action makes exceeding the
                                                           // limit end the writer with SIGXFSZ instead of
                                                           // failing the write. A writer killed by a signal
                                                           // reports -1.
                                                           std::signal(SIGXFSZ, SIG_DFL);
                                                           file.change();
                                                           return 0;
                                                         }),
              -1);
    EXPECT_EQ(hbd_test::read_file(file.path), file.before);
    // Two entries remain: the original file and the partly written one beside it.
    EXPECT_EQ(hbd_test::entry_names(file.path.parent_path()).size(), 2u);

    // The next change, with no limit, must leave only the file itself.
    file.change();
    EXPECT_EQ(hbd_test::entry_names(file.path.parent_path()), std::set<std::string>{file.path.filename().string()});
    clear();
  }
}

TEST_F(ApplicationFilesTest, a_config_home_qt_cannot_name_stays_in_the_environment_and_the_files_go_under_home) {
  const fs::path root = std::getenv("HBD_TEST_ROOT");
  // Where the files go by default here, and so where they fall back to.
  ASSERT_EQ(configFolder(), fs::path(std::getenv("HOME")) / ".config");
  // The entries under the test root are recorded so the test can check that no fallback write
  // lands there.
  const auto rootEntries = hbd_test::entry_names(root);
  // Two values: a path ending in a byte that is not valid UTF-8, and a relative path.
  for (const std::string& value : {(root / "caf\xe9").string(), std::string("config")}) {
    SCOPED_TRACE(value);
    // The paths are taken before XDG_CONFIG_HOME is set, so they name the default locations under
    // HOME where the files must land.
    const auto files = writtenFiles();
    {
      // The guard puts back the variable's earlier state when the block ends.
      const hbd_test::environment_guard guard("XDG_CONFIG_HOME");
      ::setenv("XDG_CONFIG_HOME", value.c_str(), 1);
      const grellan_test::MessageCapture messages;
      for (const auto& file : files) {
        file.change();
        EXPECT_TRUE(fs::exists(file.path)) << file.path;
      }
      // Across all three writes, exactly one message mentions XDG_CONFIG_HOME.
      EXPECT_EQ(messages.count("XDG_CONFIG_HOME"), 1);
      // The variable keeps the value the test set; it is not rewritten.
      EXPECT_EQ(std::getenv("XDG_CONFIG_HOME"), value);
    }
    // Nothing was created under the test root.
    EXPECT_EQ(hbd_test::entry_names(root), rootEntries);
    clear();
  }
}

} // namespace
