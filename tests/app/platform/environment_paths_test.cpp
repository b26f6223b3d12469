/*
 * Checks that configurationFolder and temporaryFolder fall back when XDG_CONFIG_HOME or TMPDIR
 * holds a value they cannot use, say so once, and leave the variable itself unchanged. Each case
 * sets the variable under an environment_guard, which restores it when the case ends. Each case
 * asks twice, to show the message is not repeated.
 */
#include "platform/EnvironmentPaths.hpp"

#include "support/app/platform/message_capture.hpp"
#include "support/environment_guard.hpp"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

TEST(EnvironmentPaths, grellans_files_leave_a_config_home_qt_cannot_name_while_the_environment_keeps_it) {
  const std::string home = std::getenv("HOME");
  const QString fallback = QDir::homePath() + "/.config";
  const struct {
    std::string value;
    bool usable;
  } cases[] = {
      {home + "/caf\xe9", false}, {"~/.config", false}, {".", false}, {home + "/caf\xc3\xa9", true}, {"", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    const hbd_test::environment_guard guard("XDG_CONFIG_HOME");
    ::setenv("XDG_CONFIG_HOME", c.value.c_str(), 1);
    const grellan_test::MessageCapture messages;
    // An empty value falls back without counting as unusable, so no message is expected for it. A
    // usable value is decoded from local bytes as Qt decodes file names.
    const QString expected = c.value.empty() ? fallback : c.usable ? QFile::decodeName(c.value.c_str()) : fallback;
    EXPECT_EQ(grellan::configurationFolder(), expected);
    // Every file asks; the user hears of it once.
    EXPECT_EQ(grellan::configurationFolder(), expected);
    EXPECT_EQ(messages.count("XDG_CONFIG_HOME"), c.usable ? 0 : 1);
    EXPECT_EQ(std::getenv("XDG_CONFIG_HOME"), c.value);
  }
}

TEST(EnvironmentPaths, a_temporary_folder_that_is_none_gives_way_to_tmp_while_the_environment_keeps_it) {
  const std::string home = std::getenv("HOME");
  const struct {
    std::string value;
    bool usable;
  } cases[] = {{home + "/missing", false}, {"tmp", false}, {home, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    const hbd_test::environment_guard guard("TMPDIR");
    ::setenv("TMPDIR", c.value.c_str(), 1);
    const grellan_test::MessageCapture messages;
    // A missing folder and a relative name both give /tmp, while HOME itself is an existing
    // absolute folder and is kept.
    const QString expected = c.usable ? QString::fromStdString(c.value) : "/tmp";
    EXPECT_EQ(grellan::temporaryFolder(), expected);
    EXPECT_EQ(grellan::temporaryFolder(), expected);
    EXPECT_EQ(messages.count("TMPDIR"), c.usable ? 0 : 1);
    EXPECT_EQ(std::getenv("TMPDIR"), c.value);
  }
}

} // namespace
