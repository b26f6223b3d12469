/*
 * Tests the General settings tab: the Vim key pop-up, the icon style pop-up, launch at login,
 * update checks, restart and uninstall. The fixture's tab() builds the view on its first call and
 * shows it, so each test stores tutorialPassed first when it needs the settings group. Values are
 * written and read through defaults(). The engine's vim key shows what the tab last sent, and a
 * marker value set on the engine shows that nothing was sent since.
 */
#include "settings/GeneralSettingsView.hpp"

#include "services/DefaultsKeys.hpp"
#include "services/LaunchAtLogin.hpp"
#include "support/app/platform/widgets.hpp"
#include "support/app/services/settings_fixture.hpp"
#include "support/launch_agents.hpp"
#include "views/VimKeyPicker.hpp"

#include "platform/command/command.hpp"

#include <QAccessible>
#include <QCheckBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <utility>

namespace {

namespace keys = grellan::DefaultsKeys;

class GeneralSettingsTest : public grellan_test::SettingsFixture {
protected:
  // Built lazily, so defaults stored before the first call are in place when the view is
  // constructed. Later calls return the same view.
  grellan::GeneralSettingsView& tab() {
    if (!view_) {
      view_ = std::make_unique<grellan::GeneralSettingsView>(kit(), hobbard(), updater());
      view_->show();
    }
    return *view_;
  }

  // The engine inside the kit. Its vim key is read back to see what the tab sent.
  grellan::GRKGrellanKit& engine() { return kit().kit(); }

  std::unique_ptr<grellan::GeneralSettingsView> view_;
};

TEST_F(GeneralSettingsTest, without_stored_values_the_tab_shows_the_defaults_and_writes_nothing) {
  defaults().setValue(keys::tutorialPassed, true);
  EXPECT_EQ(tab().vimKeyPicker()->currentText(), "left_control");
  EXPECT_EQ(tab().vimKeyPicker()->count(), grellan::GRKGrellanKitKt::modifierKeys().size());
  EXPECT_EQ(tab().iconStylePicker()->currentText(), "Menu bar");
  EXPECT_EQ(tab().iconStylePicker()->count(), 2);
  // The shown defaults come from fallbacks, not from stored values, because none of the three keys
  // has been written.
  EXPECT_FALSE(defaults().value(keys::menuBarEnabled));
  EXPECT_FALSE(defaults().value(keys::iconStyle));
  EXPECT_FALSE(defaults().value(keys::vimKey));
}

TEST_F(GeneralSettingsTest, a_fresh_installation_offers_only_uninstalling_until_the_tutorial_is_passed) {
  // tutorialPassed is not stored yet. Storing it afterwards shows the group on the tab that is
  // already built, so the tab follows the key while it is open.
  EXPECT_FALSE(tab().settingsGroup()->isVisible());
  EXPECT_TRUE(tab().uninstallButton()->isVisible());
  defaults().setValue(keys::tutorialPassed, true);
  EXPECT_TRUE(tab().settingsGroup()->isVisible());
  EXPECT_TRUE(tab().vimKeyPicker()->isVisible());
}

TEST_F(GeneralSettingsTest, a_chosen_vim_key_is_stored_and_sent_to_the_engine_once_and_reselecting_sends_nothing) {
  defaults().setValue(keys::tutorialPassed, true);
  grellan::VimKeyPicker& picker = *tab().vimKeyPicker();
  // The pop-up is kept narrow, no wider than 200 pixels.
  EXPECT_LE(picker.maximumWidth(), 200);
  grellan_test::pick(picker, "right_shift");
  EXPECT_EQ(defaults().stringValue(keys::vimKey), "right_shift");
  EXPECT_EQ(engine().vimKey(), "right_shift");

  // Anything the engine receives now would replace this marker.
  engine().setVimKeyVimKey("marker");
  // Picking the entry that is already selected, and storing the value already stored, are no
  // change, so the marker must survive both.
  grellan_test::pick(picker, "right_shift");
  defaults().setValue(keys::vimKey, "right_shift");
  EXPECT_EQ(engine().vimKey(), "marker");

  // Picking the default while nothing is stored is no change either.
  defaults().remove(keys::vimKey);
  engine().setVimKeyVimKey("marker");
  // left_control is what shows when nothing is stored, so picking it writes nothing and sends
  // nothing.
  grellan_test::pick(picker, "left_control");
  EXPECT_FALSE(defaults().value(keys::vimKey));
  EXPECT_EQ(engine().vimKey(), "marker");
}

TEST_F(GeneralSettingsTest, every_change_of_the_stored_vim_key_while_the_tab_is_shown_reaches_the_engine_as_stored) {
  defaults().setValue(keys::tutorialPassed, true);
  grellan::VimKeyPicker& picker = *tab().vimKeyPicker();

  // Another writer of the key moves the pop-up along and the engine gets the key.
  defaults().setValue(keys::vimKey, "caps_lock");
  EXPECT_EQ(picker.currentText(), "caps_lock");
  EXPECT_EQ(engine().vimKey(), "caps_lock");

  // A key the engine does not list stays stored and selects nothing; the engine gets it as stored.
  defaults().setValue(keys::vimKey, "hyper");
  // An index of -1 means no entry is selected.
  EXPECT_EQ(picker.currentIndex(), -1);
  EXPECT_EQ(engine().vimKey(), "hyper");
  QComboBox& popUp = picker;
  // Opening and closing the pop-up with nothing selected must not overwrite the stored key with
  // some entry.
  popUp.showPopup();
  popUp.hidePopup();
  EXPECT_EQ(defaults().stringValue(keys::vimKey), "hyper");

  // Removing the key is a change back to the default.
  defaults().remove(keys::vimKey);
  EXPECT_EQ(picker.currentText(), "left_control");
  EXPECT_EQ(engine().vimKey(), "left_control");

  // A hidden tab sends nothing, and shows the key stored meanwhile when it comes back.
  tab().hide();
  engine().setVimKeyVimKey("marker");
  defaults().setValue(keys::vimKey, "right_command");
  EXPECT_EQ(engine().vimKey(), "marker");
  tab().show();
  EXPECT_EQ(picker.currentText(), "right_command");
  // Coming back shows the stored key but does not send it again, so the marker stays.
  EXPECT_EQ(engine().vimKey(), "marker");
}

// The pair may disagree in a file that another program or an older grellan wrote: the pop-up shows the style,
// and choosing it shows or hides the icon as the style says.
TEST_F(GeneralSettingsTest, choosing_a_style_brings_the_menu_bar_switch_in_step_with_it) {
  defaults().setValue(keys::tutorialPassed, true);
  const struct {
    const char* name;
    std::optional<QString> storedStyle;
    std::optional<bool> storedEnabled;
    QString chosen;
    bool enabled;
  } cases[] = {
      {"default style, icon switched off", std::nullopt, false, "Menu bar", true},
      {"menu bar, icon switched off", "Menu bar", false, "Menu bar", true},
      {"hidden, icon switched on", "Hidden", true, "Hidden", false},
      {"hidden, icon on by default", "Hidden", std::nullopt, "Hidden", false},
      {"hidden, switched off, menu bar chosen", "Hidden", false, "Menu bar", true},
      {"menu bar, switched on, hidden chosen", "Menu bar", true, "Hidden", false},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    // Writes the stored pair for this case, removing a key where the case gives nullopt, before
    // the style is picked.
    for (const auto& [key, value] :
         {std::pair{keys::iconStyle, test.storedStyle ? QVariant(*test.storedStyle) : QVariant()},
          std::pair{keys::menuBarEnabled, test.storedEnabled ? QVariant(*test.storedEnabled) : QVariant()}}) {
      if (value.isValid()) {
        defaults().setValue(key, value);
      } else {
        defaults().remove(key);
      }
    }
    grellan_test::pick(*tab().iconStylePicker(), test.chosen);
    // A missing style reads as Menu bar. The switch must be written in every case: true for Menu
    // bar and false for Hidden.
    EXPECT_EQ(defaults().stringValue(keys::iconStyle).value_or("Menu bar"), test.chosen);
    EXPECT_EQ(defaults().boolValue(keys::menuBarEnabled), test.enabled);
    EXPECT_EQ(tab().iconStylePicker()->currentText(), test.chosen);
  }
}

TEST_F(GeneralSettingsTest, restart_and_uninstall_run_at_once_without_asking) {
  defaults().setValue(keys::tutorialPassed, true);
  // Builds the tab before the recorder exists, so only commands run after this point are recorded.
  tab();
  platform::command::recorder commands;
  QTest::mouseClick(tab().restartButton(), Qt::LeftButton);
  QTest::mouseClick(tab().uninstallButton(), Qt::LeftButton);
  // Each click runs its command at once, with no confirmation between the click and the command.
  // Both commands end in & and run in the background.
  EXPECT_EQ(commands.commands(),
            (std::vector<std::string>{
                "/bin/launchctl kickstart  -k " + hbd_test::gui_domain() + hbd_test::console_user_server + " & ",
                "/usr/bin/nohup osascript '/Library/Application Support/org.zunto/Hobbard-Suite/scripts/"
                "uninstaller.applescript' >/dev/null 2>&1 &"}));
}

TEST_F(GeneralSettingsTest, launch_at_login_and_update_checks_are_announced) {
  defaults().setValue(keys::tutorialPassed, true);
  QSignalSpy launchAtLogin(&tab(), &grellan::GeneralSettingsView::launchAtLoginToggled);
  QSignalSpy updates(&tab(), &grellan::GeneralSettingsView::checkForUpdatesRequested);
  EXPECT_EQ(tab().launchAtLoginToggle()->text(), "Launch grellan at login");
  QTest::mouseClick(tab().launchAtLoginToggle(), Qt::LeftButton);
  QTest::mouseClick(tab().checkForUpdatesButton(), Qt::LeftButton);
  ASSERT_EQ(launchAtLogin.count(), 1);
  // The signal carries the new checked state, which is true after one click from off.
  EXPECT_TRUE(launchAtLogin.front().front().toBool());
  EXPECT_TRUE(grellan::LaunchAtLogin::isEnabled());
  EXPECT_TRUE(tab().launchAtLoginToggle()->isChecked());
  EXPECT_EQ(updates.count(), 1);
}

TEST_F(GeneralSettingsTest, a_reader_hears_each_pop_up_by_its_caption_and_the_chosen_entry_as_its_value) {
  defaults().setValue(keys::tutorialPassed, true);
  EXPECT_EQ(grellan_test::spoken(tab().vimKeyPicker()), "Vim mode key");
  EXPECT_EQ(grellan_test::spoken(tab().iconStylePicker()), "Icon style");
  // The icon style pop-up reports its current entry as the accessible value.
  EXPECT_EQ(QAccessible::queryAccessibleInterface(tab().iconStylePicker())->text(QAccessible::Value), "Menu bar");
  EXPECT_EQ(grellan_test::spoken(tab().checkForUpdatesButton()), "Check for updates");
}

} // namespace
