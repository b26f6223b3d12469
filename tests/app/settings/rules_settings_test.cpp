/*
 * Checks the rules settings tab, whose ignored-applications list mirrors the ignoredApps list held
 * by the engine's JSON manager from the fixture's kit. The tab is built on first use and shown on
 * every tab() call. The tests expect it to reread the engine's list when shown again, to write the
 * whole list on each add or delete, and to show the list as stored when a write fails. The Tab
 * order from the list's buttons to the button below is checked as well.
 */
#include "settings/RulesSettings.hpp"

#include "settings/ApplicationList.hpp"
#include "support/app/platform/message_capture.hpp"
#include "support/app/platform/widgets.hpp"
#include "support/app/services/settings_fixture.hpp"

#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace {

class RulesSettingsTest : public grellan_test::SettingsFixture {
protected:
  // Built on the first call with the fixture's kit, then shown on each call. Hiding it and calling
  // again shows it anew, which is how a test makes it reread.
  grellan::RulesSettings& tab() {
    if (!view_) {
      view_ = std::make_unique<grellan::RulesSettings>(kit());
    }
    view_->show();
    return *view_;
  }

  // The engine-side list the tab reads and writes. Tests set and read it directly to play changes
  // made elsewhere.
  grellan::GRKJsonManager& engineList() { return kit().kit().jsonManager(); }

  // An ASSERT inside a void helper only returns from the helper, and the test goes on. Processing
  // events afterwards lets work queued by the click finish before the next check.
  void click(QPushButton* button) {
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
    QCoreApplication::processEvents();
  }

  std::unique_ptr<grellan::RulesSettings> view_;
};

TEST_F(RulesSettingsTest, showing_the_tab_reads_the_engine_list_and_deleting_removes_every_equal_entry) {
  engineList().setIgnoredAppsIgnoredApps({"org.a", "org.b", "org.a", "org.c"});
  EXPECT_EQ(tab().ignoredApps()->identifiers(), (QStringList{"org.a", "org.b", "org.a", "org.c"}));
  // Index 2 is the second org.a. Deleting it removes both org.a entries, not just that row, and
  // the engine receives the remaining two.
  click(tab().ignoredApps()->deleteButton(2));
  EXPECT_EQ(tab().ignoredApps()->identifiers(), (QStringList{"org.b", "org.c"}));
  EXPECT_EQ(engineList().getIgnoredApps(), (QStringList{"org.b", "org.c"}));

  // Changes made elsewhere show the next time the tab is shown.
  engineList().setIgnoredAppsIgnoredApps({"org.d"});
  // Hiding here and the show inside tab() make the tab read the engine's list again.
  tab().hide();
  EXPECT_EQ(tab().ignoredApps()->identifiers(), QStringList{"org.d"});
}

TEST_F(RulesSettingsTest, an_added_application_goes_to_the_engine_with_the_whole_list) {
  engineList().setIgnoredAppsIgnoredApps({"org.a"});
  // The identifier added is the desktop file's name without ".desktop", appended after the entries
  // already stored.
  choose(installApplication("org.example.Editor.desktop"));
  click(tab().ignoredApps()->addButton());
  EXPECT_EQ(engineList().getIgnoredApps(), (QStringList{"org.a", "org.example.Editor"}));
  EXPECT_EQ(tab().ignoredApps()->identifiers(), (QStringList{"org.a", "org.example.Editor"}));
}

TEST_F(RulesSettingsTest, a_list_the_engine_cannot_store_is_reported_and_the_tab_shows_the_list_as_stored) {
  const std::filesystem::path engineFile = grellan::GRKJsonManager::filePath().toStdString();
  // A directory where the engine's file belongs makes the store fail.
  std::filesystem::create_directories(engineFile);
  choose(installApplication("org.example.Editor.desktop"));
  // Captures messages for the rest of the test; exactly one report is expected.
  const grellan_test::MessageCapture messages;
  click(tab().ignoredApps()->addButton());
  // After the failure the tab shows what is stored, here nothing, rather than the entry it tried
  // to add.
  EXPECT_TRUE(tab().ignoredApps()->identifiers().isEmpty());
  EXPECT_EQ(messages.count("Cannot store ignoredApps"), 1);
  std::filesystem::remove(engineFile);

  // Added again: the same identifier twice.
  click(tab().ignoredApps()->addButton());
  // With the directory gone, two adds of the same application are both kept: an add does not merge
  // duplicates.
  click(tab().ignoredApps()->addButton());
  EXPECT_EQ(engineList().getIgnoredApps(), (QStringList{"org.example.Editor", "org.example.Editor"}));
  EXPECT_EQ(tab().ignoredApps()->identifiers(), (QStringList{"org.example.Editor", "org.example.Editor"}));
}

TEST_F(RulesSettingsTest, tab_goes_through_the_list_s_buttons_to_the_button_under_it) {
  engineList().setIgnoredAppsIgnoredApps({"org.example.Vim"});
  // With one stored entry, the stops from showActiveModificationsButton are expected to be that
  // entry's Delete button and then Add.
  EXPECT_EQ(grellan_test::tabStops(*tab().showActiveModificationsButton()), (QStringList{"Delete", "Add"}));
}

} // namespace
