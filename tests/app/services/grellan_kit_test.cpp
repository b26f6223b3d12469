/*
 * Tests that GrellanKit_ hands the engine the vim key stored in the user's defaults, both at
 * construction and when another program edits the settings file. The engine's JSON file is removed
 * before and after each test, so a value left by another test cannot leak in.
 */
#include "services/GrellanKit_.hpp"

#include "platform/UserDefaults.hpp"
#include "platform/engine/GRKGrellanKit.hpp"
#include "services/DefaultsKeys.hpp"
#include "support/app/platform/scoped_defaults.hpp"
#include "support/app/platform/wait.hpp"
#include "support/files.hpp"

#include <QFile>
#include <QStandardPaths>

#include <filesystem>
#include <memory>

#include <gtest/gtest.h>

namespace {

TEST(EngineWrapper, the_wrapper_hands_the_engine_the_user_s_stored_vim_key_at_start) {
  QFile::remove(grellan::GRKJsonManager::filePath());
  // The engine's file is primed with a different key, so reading "fn" proves that the defaults win
  // over it.
  grellan::GRKGrellanKit().setVimKeyVimKey("right_shift");
  grellan_test::ScopedMemoryDefaults defaults;
  defaults.defaults().setValue(grellan::DefaultsKeys::vimKey, "fn");
  EXPECT_EQ(grellan::GrellanKit_().kit().vimKey(), "fn");
  // A fresh engine object also reads "fn", so the wrapper wrote the key through to the engine's
  // file.
  EXPECT_EQ(grellan::GRKGrellanKit().vimKey(), "fn");
  defaults.defaults().remove(grellan::DefaultsKeys::vimKey);
  // With no stored key, the engine gets "left_control".
  EXPECT_EQ(grellan::GrellanKit_().kit().vimKey(), "left_control");
  QFile::remove(grellan::GRKJsonManager::filePath());
}

// With the settings window closed, an edit of the settings file (sed -i) reaches the engine as a choice in it
// would; a change made here reaches it from where it was made.
TEST(EngineWrapper, a_vim_key_another_program_stores_reaches_the_engine_whatever_window_is_open) {
  QFile::remove(grellan::GRKJsonManager::filePath());
  const std::filesystem::path file =
      (QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/grellan/grellan.conf").toStdString();
  std::filesystem::create_directories(file.parent_path());
  hbd_test::write_file(file, "[General]\nvimKey=\"fn\"\n");
  // The standard defaults are replaced by ones backed by the settings file; the previous ones are
  // restored after the block.
  auto previous =
      grellan::UserDefaults::setStandard(std::make_unique<grellan::UserDefaults>(grellan::makeSettingsStorage()));
  {
    grellan::GrellanKit_ kit;
    EXPECT_EQ(kit.kit().vimKey(), "fn");
    // The file is replaced from outside the defaults object, as another program would do it.
    hbd_test::replace_file(file, "[General]\nvimKey=\"caps_lock\"\n");
    EXPECT_TRUE(grellan_test::waitUntil([&] { return kit.kit().vimKey() == "caps_lock"; }));
    EXPECT_EQ(grellan::GRKGrellanKit().vimKey(), "caps_lock");

    grellan::UserDefaults::standard().setValue(grellan::DefaultsKeys::vimKey, "right_shift");
    // A value set through the standard defaults in this process does not reach the engine through
    // the file watch.
    EXPECT_EQ(kit.kit().vimKey(), "caps_lock");
  }
  grellan::UserDefaults::setStandard(std::move(previous));
  std::filesystem::remove(file);
  QFile::remove(grellan::GRKJsonManager::filePath());
}

} // namespace
