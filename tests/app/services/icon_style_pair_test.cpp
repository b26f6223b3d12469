#include "services/IconStylePair.hpp"

#include "platform/UserDefaults.hpp"
#include "services/DefaultsKeys.hpp"
#include "support/app/platform/wait.hpp"
#include "support/files.hpp"

#include <QStandardPaths>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>

namespace {

namespace keys = grellan::DefaultsKeys;

// Another program (an editor, sed -i) edits one key of the pair while grellan runs, whatever window is open:
// the other key follows, so the icon and the icon style pop-up say the same again.
TEST(IconStylePair, the_other_key_follows_an_outside_change_of_either_key) {
  const std::filesystem::path file =
      (QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/grellan/grellan.conf").toStdString();
  std::filesystem::create_directories(file.parent_path());
  hbd_test::write_file(file, "[General]\n");
  auto previous =
      grellan::UserDefaults::setStandard(std::make_unique<grellan::UserDefaults>(grellan::makeSettingsStorage()));
  {
    const grellan::IconStylePair pair;
    // Each edit changes one key of what the file holds after the step before, and leaves the pair out of step.
    const struct {
      const char* name;
      std::string content;
      QString style;
      bool enabled;
    } edits[] = {
        {"icon switched off", "[General]\nmenuBarEnabled=false\n", "Hidden", false},
        {"icon switched on", "[General]\niconStyle=\"Hidden\"\nmenuBarEnabled=true\n", "Menu bar", true},
        {"style hidden", "[General]\niconStyle=\"Hidden\"\nmenuBarEnabled=true\n", "Hidden", false},
        {"a switch that is no Boolean reads as on", "[General]\niconStyle=\"Hidden\"\nmenuBarEnabled=maybe\n",
         "Menu bar", true},
        {"a style grellan does not know hides the icon", "[General]\niconStyle=\"Tray\"\nmenuBarEnabled=maybe\n",
         "Tray", false},
        {"style removed: the default shows the icon", "[General]\nmenuBarEnabled=false\n", "Menu bar", true},
    };
    for (const auto& edit : edits) {
      SCOPED_TRACE(edit.name);
      hbd_test::replace_file(file, edit.content);
      EXPECT_TRUE(grellan_test::waitUntil([&] {
        return grellan::storedIconStyle() == edit.style && grellan::storedMenuBarEnabled() == edit.enabled;
      })) << grellan::storedIconStyle().toStdString()
          << " " << grellan::storedMenuBarEnabled();
      // What follows is written to the file, for the next start.
      const grellan::UserDefaults nextStart(grellan::makeSettingsStorage());
      EXPECT_EQ(nextStart.stringValue(keys::iconStyle).value_or("Menu bar"), edit.style);
      EXPECT_EQ(nextStart.boolValue(keys::menuBarEnabled).value_or(true), edit.enabled);
    }
  }
  grellan::UserDefaults::setStandard(std::move(previous));
  std::filesystem::remove(file);
}

} // namespace
