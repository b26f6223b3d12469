/*
 * Tests the login-item service that writes, reads and removes grellan's autostart desktop entry.
 * The fixture empties the autostart folder before and after each test and captures logged
 * messages, so every test starts with no entry and can check exactly what was logged. The cases
 * cover switching on and off, which entries read as grellan's own and as starting this program,
 * how failures are logged, how a user's own entry is moved aside to a free name, entries that are
 * no regular file, toggles kept in step, and whether the written entry passes a desktop file
 * validator.
 */
#include "services/LaunchAtLogin.hpp"

#include "platform/DesktopEntry.hpp"
#include "platform/ReplaceableFile.hpp"
#include "support/app/platform/desktop_file_validator.hpp"
#include "support/app/platform/message_capture.hpp"
#include "support/app/platform/odd_files.hpp"
#include "support/watchdog.hpp"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

namespace LaunchAtLogin = grellan::LaunchAtLogin;

// The constructor and the destructor both remove the whole autostart folder, so an entry left by
// one test cannot change the status another test reads.
class LaunchAtLoginTest : public testing::Test {
protected:
  LaunchAtLoginTest() { std::filesystem::remove_all(autostart()); }
  ~LaunchAtLoginTest() override { std::filesystem::remove_all(autostart()); }

  const QStringList& loggedMessages() const { return messages_.messages(); }

  // The folder is taken from the entry path, so the tests follow wherever LaunchAtLogin places the
  // entry.
  static std::filesystem::path autostart() {
    return std::filesystem::path(LaunchAtLogin::entryPath().toStdString()).parent_path();
  }

  // Creates the folder first, because the fixture removed it. The text is written as given, so a
  // case can plant a malformed or foreign entry.
  static void writeEntry(const std::string& text) {
    std::filesystem::create_directories(autostart());
    std::ofstream(LaunchAtLogin::entryPath().toStdString()) << text;
  }

  // Reads the whole file. A file that cannot be opened yields an empty string, because the
  // stream's buffer reports end of file at once.
  static std::string contentOf(const std::filesystem::path& path) {
    std::ifstream file(path);
    return std::string(std::istreambuf_iterator<char>(file), {});
  }

  // Holds the messages logged during the test, in order. Tests compare them to exact text or count
  // them.
  grellan_test::MessageCapture messages_;
};

TEST_F(LaunchAtLoginTest, switching_writes_and_removes_the_autostart_entry) {
  EXPECT_TRUE(LaunchAtLogin::entryPath().endsWith("/autostart/grellan.desktop"));
  // The fixture removed the folder, so nothing is registered yet.
  EXPECT_FALSE(LaunchAtLogin::isEnabled());

  LaunchAtLogin::setEnabled(true);
  EXPECT_TRUE(LaunchAtLogin::isEnabled());
  QFile entry(LaunchAtLogin::entryPath());
  ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(entry.readAll());
  EXPECT_TRUE(text.startsWith("[Desktop Entry]\n"));
  EXPECT_TRUE(text.contains("Type=Application\n"));
  EXPECT_TRUE(text.contains("Exec="));

  // Switching on again re-registers and stays on.
  LaunchAtLogin::setEnabled(true);
  EXPECT_TRUE(LaunchAtLogin::isEnabled());

  LaunchAtLogin::setEnabled(false);
  EXPECT_FALSE(LaunchAtLogin::isEnabled());
  EXPECT_FALSE(QFileInfo::exists(LaunchAtLogin::entryPath()));
  // A plain switch on and off must log nothing, because any message here would be a reported
  // failure.
  EXPECT_TRUE(loggedMessages().isEmpty());
}

TEST_F(LaunchAtLoginTest, only_our_entry_that_starts_this_program_reads_as_on_and_switching_on_repairs_ours) {
  // The marker key makes an entry grellan's own. Without it, an entry reads as notFound, as the
  // Exec=other case shows. With it, an entry that does not start this program reads as
  // requiresApproval.
  const std::string ours = "[Desktop Entry]\nType=Application\nX-Grellan-LoginItem=true\n";
  // The Exec line as LaunchAtLogin would write it for the running test binary. An entry carrying
  // it starts this program.
  const std::string thisProgram =
      "Exec=" + grellan::desktopEntryExec(QCoreApplication::applicationFilePath()).toStdString() + "\n";
  const struct {
    std::string text;
    LaunchAtLogin::Status status;
  } cases[] = {
      {ours + thisProgram + "Hidden=false\nX-GNOME-Autostart-enabled=true\n", LaunchAtLogin::Status::enabled},
      {ours + thisProgram + "Hidden=true\n", LaunchAtLogin::Status::requiresApproval},
      {ours + thisProgram + "X-GNOME-Autostart-enabled=false\n", LaunchAtLogin::Status::requiresApproval},
      // Written by a copy of grellan at another path, since removed.
      {ours + "Exec=\"/removed/build/grellan\"\n", LaunchAtLogin::Status::requiresApproval},
      {ours, LaunchAtLogin::Status::requiresApproval},
      {"[Desktop Entry]\nType=Application\nExec=other\n", LaunchAtLogin::Status::notFound},
      // A key twice: launchers take the last Exec, or refuse the entry.
      {ours + thisProgram + "Exec=\"/other/program\"\n", LaunchAtLogin::Status::notFound},
      {ours + thisProgram + "Hidden=false\nHidden = false\n", LaunchAtLogin::Status::notFound},
      {ours + thisProgram + "[Desktop Entry]\nExec=\"/other/program\"\n", LaunchAtLogin::Status::notFound},
      // Keys of another group, and a key's translations, are other keys.
      {ours + thisProgram + "Name=grellan\nName[de]=grellan\n[Desktop Action quit]\nExec=\"/other/program\"\n",
       LaunchAtLogin::Status::enabled},
  };
  // For each case the status is read first. Switching on must then leave an entry that starts this
  // program and has no Hidden key, whatever was there before.
  for (const auto& entry : cases) {
    SCOPED_TRACE(entry.text);
    writeEntry(entry.text);
    EXPECT_EQ(LaunchAtLogin::status(), entry.status);
    EXPECT_EQ(LaunchAtLogin::isEnabled(), entry.status == LaunchAtLogin::Status::enabled);

    LaunchAtLogin::setEnabled(true);
    EXPECT_TRUE(LaunchAtLogin::isEnabled());
    const std::string written = contentOf(LaunchAtLogin::entryPath().toStdString());
    EXPECT_NE(written.find(thisProgram), std::string::npos);
    EXPECT_EQ(written.find("Hidden"), std::string::npos);
    // Only a user's own entry is kept aside.
    EXPECT_EQ(std::filesystem::exists(LaunchAtLogin::entryPath().toStdString() + ".user"),
              entry.status == LaunchAtLogin::Status::notFound);
    // Removes the entry and any .user copy, so the next case starts from an empty folder.
    std::filesystem::remove_all(autostart());
  }
}

TEST_F(LaunchAtLoginTest, failures_are_logged_with_the_requested_direction_and_the_reason) {
  // With no entry at all, switching off counts as a failure and logs the not-registered reason.
  LaunchAtLogin::setEnabled(false);
  ASSERT_EQ(loggedMessages().size(), 1);
  EXPECT_EQ(loggedMessages().at(0), "Failed to disable launch at login: The login item is not registered.");

  // A regular file where the autostart folder belongs.
  std::filesystem::create_directories(autostart().parent_path());
  // A file at the folder's path makes writing the entry fail. The reason comes from that failure,
  // so only the prefix is checked and that some text follows it.
  std::ofstream(autostart()) << "not a folder";
  LaunchAtLogin::setEnabled(true);
  ASSERT_EQ(loggedMessages().size(), 2);
  EXPECT_TRUE(loggedMessages().at(1).startsWith("Failed to enable launch at login: "));
  EXPECT_GT(loggedMessages().at(1).size(), QString("Failed to enable launch at login: ").size());
  EXPECT_FALSE(LaunchAtLogin::isEnabled());
}

TEST_F(LaunchAtLoginTest, a_user_s_own_entry_moves_aside_to_a_free_name_and_is_never_destroyed) {
  const std::filesystem::path entry = LaunchAtLogin::entryPath().toStdString();
  const std::string mine = "[Desktop Entry]\nType=Application\nExec=my-grellan --flag\n";
  writeEntry(mine);
  // Occupies the first aside name, so the user's entry must go to .user.2 while this older file
  // keeps its text.
  std::ofstream(entry.string() + ".user") << "an older file of that name";
  LaunchAtLogin::setEnabled(true);
  EXPECT_TRUE(LaunchAtLogin::isEnabled());
  EXPECT_EQ(contentOf(entry.string() + ".user.2"), mine);
  EXPECT_EQ(contentOf(entry.string() + ".user"), "an older file of that name");
  ASSERT_EQ(loggedMessages().size(), 1);
  EXPECT_EQ(
      loggedMessages().at(0),
      QString("The autostart entry %1 was not grellan's; it is kept as %1.user.2").arg(LaunchAtLogin::entryPath()));

  // A user's entry that cannot be read is theirs too.
  writeEntry(mine);
  // One byte over the limit makes the entry unreadable. It still moves aside, to .user.3 because
  // .user and .user.2 are taken, and it keeps its full size.
  std::filesystem::resize_file(entry, grellan::ReplaceableFile::maximumSize + 1);
  LaunchAtLogin::setEnabled(true);
  EXPECT_TRUE(LaunchAtLogin::isEnabled());
  EXPECT_EQ(std::filesystem::file_size(entry.string() + ".user.3"), grellan::ReplaceableFile::maximumSize + 1);
}

// Only grellan's own entry goes: one of the user's own by that name, or one that cannot be read, stays as it is.
TEST_F(LaunchAtLoginTest, switching_off_leaves_an_entry_of_the_user_s_own_as_it_is) {
  const std::string thisProgram =
      "Exec=" + grellan::desktopEntryExec(QCoreApplication::applicationFilePath()).toStdString() + "\n";
  // The first entry has no marker. The second has the marker but two Exec keys. The third is the
  // header plus maximumSize bytes, which is over the limit. Each must survive switching off byte
  // for byte.
  const std::string entries[] = {
      "[Desktop Entry]\nType=Application\n" + thisProgram,
      "[Desktop Entry]\nType=Application\nX-Grellan-LoginItem=true\n" + thisProgram + "Exec=\"/other/program\"\n",
      "[Desktop Entry]\n" + std::string(grellan::ReplaceableFile::maximumSize, '#'),
  };
  for (const auto& mine : entries) {
    SCOPED_TRACE(mine.substr(0, 100));
    writeEntry(mine);
    LaunchAtLogin::setEnabled(false);
    EXPECT_EQ(contentOf(LaunchAtLogin::entryPath().toStdString()), mine);
    EXPECT_FALSE(LaunchAtLogin::isEnabled());
  }
  // None of the three counts as grellan's own, so each switch off logs the not-registered failure
  // once.
  EXPECT_EQ(messages_.count("Failed to disable launch at login: The login item is not registered."), 3);
}

TEST_F(LaunchAtLoginTest, an_entry_that_is_no_regular_file_reads_as_off_at_once_and_stays_as_it_is) {
  const hbd_test::watchdog watchdog("reading an odd autostart entry");
  const std::filesystem::path entry = LaunchAtLogin::entryPath().toStdString();
  for (const auto kind : grellan_test::oddFiles) {
    SCOPED_TRACE(grellan_test::name(kind));
    grellan_test::plant(entry, kind);
    // Cleared for each kind, so the count below covers only this kind.
    messages_.clear();
    // An odd file reads as notRegistered, not notFound, and the single message names the entry's
    // path.
    EXPECT_EQ(LaunchAtLogin::status(), LaunchAtLogin::Status::notRegistered);
    EXPECT_EQ(messages_.count(LaunchAtLogin::entryPath()), 1);
    // The link to a device is left out of the switch-on step. For every other kind, switching on
    // must fail once and leave the planted file in place.
    if (kind != grellan_test::OddFile::linkToDevice) {
      LaunchAtLogin::setEnabled(true);
      EXPECT_EQ(messages_.count("Failed to enable launch at login: "), 1);
      EXPECT_TRUE(grellan_test::stillThere(entry, kind));
    }
  }
}

TEST_F(LaunchAtLoginTest, toggles_follow_every_switch) {
  // Both toggles follow one shared state: a click on either switches launch at login, and the
  // other one shows the new state.
  LaunchAtLogin::Toggle first;
  // Text passed to the constructor replaces the default label checked on the line below.
  LaunchAtLogin::Toggle second("Start with the session");
  EXPECT_EQ(first.text(), "Launch at login");
  EXPECT_EQ(second.text(), "Start with the session");
  EXPECT_FALSE(first.isChecked());

  first.click();
  EXPECT_TRUE(LaunchAtLogin::isEnabled());
  EXPECT_TRUE(second.isChecked());
  second.click();
  EXPECT_FALSE(LaunchAtLogin::isEnabled());
  EXPECT_FALSE(first.isChecked());
}

using LaunchAtLoginEntryTest = grellan_test::DesktopFileValidatorFixture;

TEST_F(LaunchAtLoginEntryTest, the_autostart_entry_is_valid_and_starts_this_program) {
  LaunchAtLogin::setEnabled(true);
  QFile entry(LaunchAtLogin::entryPath());
  ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
  // Whole lines are compared, so the Exec line must match exactly, with no extra arguments or
  // different quoting.
  const QStringList lines = QString::fromUtf8(entry.readAll()).split('\n');
  EXPECT_TRUE(lines.contains("Exec=" + grellan::desktopEntryExec(QCoreApplication::applicationFilePath())));
  // An empty string means the validator reported no problem.
  EXPECT_EQ(grellan_test::validationErrors(entry.fileName()), "");
  // Removes the entry here, because this fixture is not LaunchAtLoginTest, whose destructor clears
  // the folder.
  LaunchAtLogin::setEnabled(false);
}

} // namespace
