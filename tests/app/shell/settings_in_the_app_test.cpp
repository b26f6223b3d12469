/*
 * Exercises the settings tabs inside a running GrellanApp: each test builds a tab or the settings
 * window, drives its controls, and checks both the stored defaults and the live indicator, menus
 * and tray icon. The app is created lazily on the first call of app(), so defaults written before
 * that call are in place when it starts. Every window is reached through the app delegate's window
 * manager, which also writes the settings snapshots checked in the last test.
 */
#include "shell/GrellanApp.hpp"

#include "indicator/IndicatorImageView.hpp"
#include "indicator/IndicatorWindow.hpp"
#include "platform/FontConfiguration.hpp"
#include "services/DefaultsKeys.hpp"
#include "services/Widget.hpp"
#include "settings/GeneralSettingsView.hpp"
#include "settings/IndicatorSettingsView.hpp"
#include "settings/RulesSettings.hpp"
#include "settings/SettingsWindow.hpp"
#include "settings/WidgetSettingsView.hpp"
#include "shell/Snapshot.hpp"
#include "support/app/platform/wait.hpp"
#include "support/app/platform/widgets.hpp"
#include "support/app/services/settings_fixture.hpp"
#include "support/temporary_directory.hpp"

#include <QButtonGroup>
#include <QCoreApplication>
#include <QImage>
#include <QMenuBar>
#include <QPushButton>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace {

namespace keys = grellan::DefaultsKeys;

// The settings in the running application (not launched), beside its indicator, menus and tray icon.
class SettingsInTheAppTest : public grellan_test::SettingsFixture {
protected:
  // Creates the app on first use with the fixture's output stream and the loaded font
  // configuration, then keeps returning that same app.
  grellan::GrellanApp& app() {
    if (!app_) {
      app_ = std::make_unique<grellan::GrellanApp>(output_, grellan::loadFontConfiguration());
    }
    return *app_;
  }
  grellan::AppDelegate& delegate() { return app().appDelegate(); }

  // Shows the settings window through the window manager and returns the one the manager holds
  // afterwards.
  grellan::SettingsWindow& open() {
    delegate().windowManager().showSettings();
    auto* window = delegate().windowManager().settingsWindow();
    EXPECT_NE(window, nullptr);
    return *window;
  }

private:
  std::unique_ptr<grellan::GrellanApp> app_;
};

TEST_F(SettingsInTheAppTest, the_icon_style_stores_both_keys_in_one_step_and_shows_or_hides_the_tray_icon) {
  // Written before app() first runs, so the app starts with the tutorial already passed.
  defaults().setValue(keys::tutorialPassed, true);
  // Shown while nothing is stored, once the start has left it for.
  ASSERT_TRUE(grellan_test::waitUntil([this] { return app().menuBarExtraShown(); }));
  grellan::GeneralSettingsView tab(delegate().kit(), delegate().hobbard(), delegate().updater());
  tab.show();
  const struct {
    const char* style;
    bool menuBarEnabled;
  } cases[] = {{"Hidden", false}, {"Menu bar", true}, {"Hidden", false}};
  for (const auto& step : cases) {
    // One pick writes both keys: the style's text and the menu-bar flag that goes with it.
    grellan_test::pick(*tab.iconStylePicker(), step.style);
    EXPECT_EQ(defaults().stringValue(keys::iconStyle), step.style);
    EXPECT_EQ(defaults().boolValue(keys::menuBarEnabled), step.menuBarEnabled) << step.style;
    EXPECT_EQ(app().menuBarExtraShown(), step.menuBarEnabled) << step.style;
  }
}

TEST_F(SettingsInTheAppTest, choosing_a_location_stores_its_number_and_the_indicator_moves_at_once) {
  grellan::IndicatorSettingsView tab;
  tab.show();
  delegate().windowManager().showIndicatorWindow();
  auto* indicator = delegate().windowManager().indicatorWindow();
  // Button id 5 is stored as the number 5, which the indicator reads as bottomRight.
  QTest::mouseClick(tab.locationGroup()->button(5), Qt::LeftButton);
  EXPECT_EQ(defaults().value(keys::indicatorLocation), QVariant(5));
  EXPECT_EQ(indicator->indicatorLocation(), grellan::IndicatorLocation::bottomRight);
  EXPECT_EQ(tab.locationGroup()->checkedId(), 5);
  // The tutorial's location page writes the same key: the tab follows.
  defaults().setValue(keys::indicatorLocation, 3);
  // Writing the key directly moves the checked button, so the tab follows the stored value and not
  // only its own clicks.
  EXPECT_EQ(tab.locationGroup()->checkedId(), 3);
}

TEST_F(SettingsInTheAppTest, the_sliders_store_values_within_zero_and_one_and_the_indicator_fades_and_resizes) {
  grellan::IndicatorSettingsView tab;
  tab.show();
  delegate().windowManager().showIndicatorWindow();
  auto* indicator = delegate().windowManager().indicatorWindow();
  // Frame size before any key is pressed, compared with the frame at the end.
  const QSizeF middle = indicator->frameSize();
  const struct {
    const char* name;
    Qt::Key key;
    double stored;
  } cases[] = {
      {"left end", Qt::Key_Home, 0.0},       {"right end", Qt::Key_End, 1.0},
      {"one step down", Qt::Key_Left, 0.99}, {"one page down", Qt::Key_PageDown, 0.89},
      {"one step up", Qt::Key_Right, 0.9},   {"one page up", Qt::Key_PageUp, 1.0},
  };
  for (const auto& step : cases) {
    QTest::keyClick(tab.alphaSlider(), step.key);
    QTest::keyClick(tab.sizeSlider(), step.key);
    const auto alpha = defaults().doubleValue(keys::indicatorAlpha);
    const auto size = defaults().doubleValue(keys::indicatorSize);
    // Both values must be present before they are dereferenced below.
    ASSERT_TRUE(alpha && size) << step.name;
    EXPECT_DOUBLE_EQ(*alpha, step.stored) << step.name;
    EXPECT_DOUBLE_EQ(*size, step.stored) << step.name;
    // Opacity is compared within 0.01, the scale exactly.
    EXPECT_NEAR(indicator->windowOpacity(), step.stored, 0.01) << step.name;
    EXPECT_DOUBLE_EQ(indicator->scale(), step.stored) << step.name;
  }
  QTest::keyClick(tab.sizeSlider(), Qt::Key_End);
  // At the right end of the size slider the frame is wider than it was before the first key.
  EXPECT_GT(indicator->frameSize().width(), middle.width());
}

TEST_F(SettingsInTheAppTest, a_chosen_widget_is_stored_as_its_text_and_the_indicator_shows_it) {
  grellan::WidgetSettingsView tab;
  tab.show();
  delegate().windowManager().showIndicatorWindow();
  // Widgets are picked by their shown text, which is also the value stored.
  grellan_test::pick(*tab.topPicker(), "Selected lines count");
  grellan_test::pick(*tab.bottomPicker(), "Time");
  EXPECT_EQ(defaults().value(keys::topWidget), QVariant("Selected lines count"));
  EXPECT_EQ(defaults().value(keys::bottomWidget), QVariant("Time"));
  EXPECT_EQ(tab.topPicker()->currentText(), "Selected lines count");
  auto& widgets = delegate().windowManager().indicatorWindow()->imageView()->widgets();
  // The indicator turns the stored texts into the matching Widget values.
  EXPECT_EQ(widgets.topWidget, grellan::Widget::LineCount);
  EXPECT_EQ(widgets.bottomWidget, grellan::Widget::Time);
}

TEST_F(SettingsInTheAppTest, the_button_of_the_settings_window_shows_the_active_modifications) {
  // Set before open() first starts the app.
  defaults().setValue(keys::tutorialPassed, true);
  auto* rules = open().findChild<grellan::RulesSettings*>();
  ASSERT_NE(rules, nullptr);
  EXPECT_EQ(rules->showActiveModificationsButton()->text(), "Show active modifications");
  QTest::mouseClick(rules->showActiveModificationsButton(), Qt::LeftButton);
  // Lets work queued by the click run before the window is looked up.
  QCoreApplication::processEvents();
  ASSERT_NE(delegate().windowManager().activeModificationsWindow(), nullptr);
  EXPECT_TRUE(delegate().windowManager().activeModificationsWindow()->isVisible());
}

TEST_F(SettingsInTheAppTest, settings_open_on_the_first_request_and_the_same_window_comes_back_after_closing) {
  auto& first = open();
  EXPECT_TRUE(first.isVisible());
  first.close();
  auto& again = open();
  // Closing keeps the window alive: the second request shows the very same object.
  EXPECT_EQ(&again, &first);
  EXPECT_TRUE(again.isVisible());
  // A reopen request is accepted and leaves that same settings window in place.
  EXPECT_TRUE(delegate().applicationShouldHandleReopen(false));
  EXPECT_EQ(delegate().windowManager().settingsWindow(), &first);
}

TEST_F(SettingsInTheAppTest, snapshots_include_every_settings_tab) {
  hbd_test::temporary_directory folder;
  const QString path = QString::fromStdString(folder.path().string());
  // Written through the window manager into a temporary folder; the result must hold a value
  // before its listed files are checked.
  const auto written = grellan::writeSnapshots(delegate().windowManager(), path);
  ASSERT_TRUE(written);
  for (const char* tab : {"general", "indicator", "widgets", "rules"}) {
    // For example the rules tab is expected at the folder's settings-rules.png.
    const QString file = path + "/settings-" + tab + ".png";
    EXPECT_TRUE(written->contains(file)) << tab;
    EXPECT_TRUE(std::filesystem::exists(file.toStdString())) << tab;
  }
  // With the main menu at the top, as settings show it.
  grellan::SettingsWindow window(delegate().kit(), delegate().hobbard(), delegate().updater());
  window.addMainMenu([this](QMenuBar& menuBar) { delegate().windowManager().menuItems().addTo(menuBar); });
  window.show();
  const QImage menuBar = window.menuBar()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  const QImage picture = QImage(path + "/settings-general.png").convertToFormat(QImage::Format_RGB32);
  // The snapshot's region under the menu bar's geometry must match the live menu bar pixel for
  // pixel, both converted to RGB32.
  EXPECT_EQ(picture.copy(window.menuBar()->geometry()), menuBar);
  // The menu bar comes on top of the tabs' room, not out of it.
  EXPECT_EQ(picture.size(), QSize(grellan::SettingsWindow::width, grellan::SettingsWindow::height + menuBar.height()));
  // The pictures leave the user's own settings alone.
  EXPECT_FALSE(defaults().value(keys::tutorialPassed));
}

} // namespace
