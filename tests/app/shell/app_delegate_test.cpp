/*
 * Checks the application's delegate and its GrellanApp host. It covers what a first or a later
 * launch starts, as seen by the command recorder, and which windows it opens; reopening; saving,
 * and sparing, the backend configuration under XDG_CONFIG_HOME; showing and hiding the indicator;
 * the choice of screen; and the app's icon, menu bar extra and engine start. Each test keeps its
 * defaults in memory through ScopedMemoryDefaults. The fixture removes the backend configuration
 * folder after each test, so the next one starts without it.
 */
#include "shell/AppDelegate.hpp"
#include "shell/GrellanApp.hpp"

#include "platform/FontConfiguration.hpp"
#include "platform/Screens.hpp"
#include "platform/engine/GRKGrellanKit.hpp"
#include "services/DefaultsKeys.hpp"
#include "support/app/platform/scoped_defaults.hpp"
#include "support/app/platform/wait.hpp"
#include "support/launch_agents.hpp"
#include "support/temporary_directory.hpp"

#include "libhbd.h"
#include "platform/command/command.hpp"

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QSystemTrayIcon>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

namespace {

using grellan::AppDelegate;
using grellan::DefaultsKeys::tutorialPassed;

// The backend's configuration file under XDG_CONFIG_HOME, which the test environment provides.
std::filesystem::path configurationFile() {
  return std::filesystem::path(std::getenv("XDG_CONFIG_HOME")) / "hobbard/hobbard.json";
}

// Reads the whole file in binary mode so the comparison is byte for byte. A file that cannot be
// opened gives an empty string.
std::string read(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

class AppDelegateTest : public testing::Test {
protected:
  // Removes the whole hobbard folder, so the next test starts with no saved configuration.
  void TearDown() override { std::filesystem::remove_all(configurationFile().parent_path()); }

  // Defaults held in memory for the fixture's life, so a tutorialPassed set in a test reaches the
  // delegate built after it.
  grellan_test::ScopedMemoryDefaults defaults_;
  std::ostringstream output_;
};

TEST_F(AppDelegateTest, a_first_launch_opens_the_tutorial_and_starts_no_agent) {
  // The recorder sees the commands run while it exists. A first launch, with tutorialPassed unset,
  // must run none, show the visible setup window and make no indicator.
  platform::command::recorder commands;
  AppDelegate delegate(output_);
  // Constructing the delegate makes it the one appDelegate() returns.
  EXPECT_EQ(grellan::appDelegate(), &delegate);
  delegate.applicationDidFinishLaunching();

  EXPECT_TRUE(commands.commands().empty());
  ASSERT_NE(delegate.windowManager().tutorialWindow(), nullptr);
  EXPECT_TRUE(delegate.windowManager().tutorialWindow()->isVisible());
  EXPECT_EQ(delegate.windowManager().tutorialWindow()->windowTitle(), "grellan setup");
  EXPECT_EQ(delegate.windowManager().indicatorWindow(), nullptr);
}

TEST_F(AppDelegateTest, a_later_launch_starts_the_server_and_the_session_monitor_then_the_indicator) {
  defaults_.defaults().setValue(tutorialPassed, true);
  platform::command::recorder commands;
  AppDelegate delegate(output_);
  delegate.applicationDidFinishLaunching();

  // The expected commands are the console user server's start lines followed by the session
  // monitor's, in that order.
  auto expected = hbd_test::launch_agent_start_lines(hbd_test::console_user_server);
  for (const auto& line : hbd_test::launch_agent_start_lines(hbd_test::session_monitor)) {
    expected.push_back(line);
  }
  EXPECT_EQ(commands.commands(), expected);
  EXPECT_EQ(delegate.windowManager().tutorialWindow(), nullptr);
  ASSERT_NE(delegate.windowManager().indicatorWindow(), nullptr);
  EXPECT_TRUE(delegate.windowManager().indicatorWindow()->isVisible());

  // Terminating adds only the server's stop lines; the session monitor's are not expected.
  delegate.applicationWillTerminate();
  for (const auto& line : hbd_test::launch_agent_stop_lines(hbd_test::console_user_server)) {
    expected.push_back(line);
  }
  EXPECT_EQ(commands.commands(), expected);
}

TEST_F(AppDelegateTest, reopening_shows_settings_and_answers_true_whatever_is_visible) {
  AppDelegate delegate(output_);
  // Both with and without visible windows, reopening answers true and shows the settings window.
  EXPECT_TRUE(delegate.applicationShouldHandleReopen(true));
  EXPECT_TRUE(delegate.applicationShouldHandleReopen(false));
  ASSERT_NE(delegate.windowManager().settingsWindow(), nullptr);
  EXPECT_TRUE(delegate.windowManager().settingsWindow()->isVisible());
  EXPECT_TRUE(delegate.applicationShouldOpenUntitledFile());
}

TEST_F(AppDelegateTest, start_up_saves_the_backend_configuration_once) {
  { AppDelegate delegate(output_); }
  EXPECT_TRUE(std::filesystem::exists(configurationFile()));
  EXPECT_STREQ(libhbd_core_configuration_get_save_error_message(), "");
}

TEST_F(AppDelegateTest, a_corrupt_configuration_file_stays_byte_for_byte_and_the_application_runs) {
  std::filesystem::create_directories(configurationFile().parent_path());
  // A JSON text cut off in the middle of an object.
  const std::string corrupt = "{\"profiles\": [ {\"name\": \"Default\", ";
  std::ofstream(configurationFile(), std::ios::binary) << corrupt;

  AppDelegate delegate(output_);
  delegate.applicationDidFinishLaunching();
  // The file must stay untouched after launch, and the launch still goes on to the tutorial.
  EXPECT_EQ(read(configurationFile()), corrupt);
  EXPECT_NE(delegate.windowManager().tutorialWindow(), nullptr);
}

TEST_F(AppDelegateTest, show_hide_closes_and_forgets_the_indicator_then_makes_a_new_one) {
  AppDelegate delegate(output_);
  auto& windows = delegate.windowManager();
  windows.showIndicatorWindow();
  const auto* first = windows.indicatorWindow();
  // A second show keeps the same window. Show/hide then closes it and clears the pointer, and the
  // next call makes a new, visible one.
  windows.showIndicatorWindow();
  EXPECT_EQ(windows.indicatorWindow(), first);
  windows.showHideIndicatorWindow();
  EXPECT_EQ(windows.indicatorWindow(), nullptr);
  windows.showHideIndicatorWindow();
  ASSERT_NE(windows.indicatorWindow(), nullptr);
  EXPECT_TRUE(windows.indicatorWindow()->isVisible());
}

TEST(AppDelegateScreen, the_widest_screen_first_listed_among_equals_and_an_empty_frame_without_screens) {
  struct ScreenCase {
    const char* name;
    std::vector<QRect> frames;
    QRect expected;
  };
  // Only width counts: 2560 beats 1440. With equal widths of 1920 the first listed wins, although
  // the second is taller. No screens give an empty QRect.
  const ScreenCase cases[] = {
      {"one", {QRect(0, 0, 1440, 900)}, QRect(0, 0, 1440, 900)},
      {"widest second", {QRect(0, 0, 1440, 900), QRect(1440, 0, 2560, 1440)}, QRect(1440, 0, 2560, 1440)},
      {"equal widths", {QRect(0, 0, 1920, 1080), QRect(1920, 0, 1920, 1200)}, QRect(0, 0, 1920, 1080)},
      {"none", {}, QRect()},
  };
  // setShared returns the screens it replaces, so the first call keeps the process's own to put
  // back at the end.
  auto previous = grellan::Screens::setShared(std::make_unique<grellan::FixedScreens>(std::vector<QRect>{}));
  for (const auto& screenCase : cases) {
    SCOPED_TRACE(screenCase.name);
    grellan::Screens::setShared(std::make_unique<grellan::FixedScreens>(screenCase.frames));
    EXPECT_EQ(AppDelegate::screen(), screenCase.expected);
  }
  grellan::Screens::setShared(std::move(previous));
}

TEST(GrellanApp, starts_the_engine_before_the_delegate_and_follows_menu_bar_enabled) {
  grellan_test::ScopedMemoryDefaults defaults;
  std::ostringstream output;
  defaults.defaults().setValue(grellan::DefaultsKeys::menuBarEnabled, false);
  // After construction the engine must be initialized and the registered delegate must be the
  // app's own. menuBarEnabled follows the stored key and is true again once the key is removed.
  grellan::GrellanApp app(output, grellan::loadFontConfiguration());
  EXPECT_TRUE(grellan::GRKKoinKt::initialized());
  EXPECT_EQ(grellan::appDelegate(), &app.appDelegate());
  EXPECT_FALSE(app.menuBarEnabled());
  EXPECT_FALSE(app.menuBarExtraShown());

  // Shown although the offscreen platform has no tray: a tray that starts later still gets the icon.
  ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable());
  defaults.defaults().setValue(grellan::DefaultsKeys::menuBarEnabled, true);
  EXPECT_TRUE(app.menuBarExtraShown());
  defaults.defaults().remove(grellan::DefaultsKeys::menuBarEnabled);
  EXPECT_TRUE(app.menuBarEnabled());
}

// An icon theme that holds the installed icon, in force while it exists; `broken`, when given, is the icon
// file's content in place of a picture.
class InstalledIconTheme final {
public:
  // Saves the current search paths and theme name before replacing them, so the destructor can
  // restore them. It then writes a minimal hicolor theme with one fixed 48-pixel folder holding a
  // dark green 48x48 picture, or the given bytes in its place.
  explicit InstalledIconTheme(const std::optional<std::string>& broken = std::nullopt)
      : searchPaths_(QIcon::themeSearchPaths()), name_(QIcon::themeName()) {
    const auto theme = folder_.path() / "hicolor";
    std::filesystem::create_directories(theme / "48x48/apps");
    std::ofstream(theme / "index.theme") << "[Icon Theme]\nName=hicolor\nDirectories=48x48/apps\n\n"
                                            "[48x48/apps]\nSize=48\nType=Fixed\n";
    const auto file = theme / "48x48/apps/org.grellan.Grellan.png";
    if (broken) {
      std::ofstream(file, std::ios::binary) << *broken;
    } else {
      QImage icon(48, 48, QImage::Format_ARGB32);
      icon.fill(Qt::darkGreen);
      EXPECT_TRUE(icon.save(QString::fromStdString(file.string())));
    }
    // Qt is pointed at the temporary folder alone, so only the icon written here can be found.
    QIcon::setThemeSearchPaths({QString::fromStdString(folder_.path().string())});
    QIcon::setThemeName("hicolor");
  }
  ~InstalledIconTheme() {
    QIcon::setThemeSearchPaths(searchPaths_);
    QIcon::setThemeName(name_);
  }
  InstalledIconTheme(const InstalledIconTheme&) = delete;
  InstalledIconTheme& operator=(const InstalledIconTheme&) = delete;

private:
  // Declared first, so it is destroyed last, after the destructor body has pointed Qt back at the
  // earlier paths.
  hbd_test::temporary_directory folder_;
  QStringList searchPaths_;
  QString name_;
};

// Until the first frame the window icon is the unnamed menu-bar mark. Once a window is drawn, or
// after a wait without one, the extra is built and the icon takes the theme's name.
TEST(GrellanApp, takes_the_installed_icon_and_builds_the_menu_bar_extra_once_the_first_window_is_drawn) {
  const InstalledIconTheme theme;
  for (const bool window : {true, false}) {
    SCOPED_TRACE(window ? "a window is drawn" : "no window: a little later");
    grellan_test::ScopedMemoryDefaults defaults;
    std::ostringstream output;
    grellan::GrellanApp app(output, grellan::loadFontConfiguration());
    EXPECT_TRUE(app.menuBarEnabled());
    EXPECT_FALSE(app.menuBarExtraShown());
    // The menu-bar mark until then.
    EXPECT_FALSE(QApplication::windowIcon().isNull());
    EXPECT_EQ(QApplication::windowIcon().name(), "");
    if (window) {
      QWidget first;
      first.show();
      ASSERT_TRUE(QTest::qWaitForWindowExposed(&first));
      // Right after the frame, long before the bound.
      QCoreApplication::sendPostedEvents();
      EXPECT_TRUE(app.menuBarExtraShown());
    } else {
      EXPECT_TRUE(grellan_test::waitUntil([&app] { return app.menuBarExtraShown(); }));
    }
    EXPECT_EQ(QApplication::windowIcon().name(), "org.grellan.Grellan");
  }
}

TEST(GrellanApp, an_installed_icon_that_draws_nothing_leaves_the_windows_the_menu_bar_mark) {
  const struct {
    const char* name;
    std::string content;
  } cases[] = {{"an empty file", ""}, {"no picture", "not a picture"}, {"a picture cut short", "\x89PNG\r\n\x1a\n"}};
  for (const auto& broken : cases) {
    SCOPED_TRACE(broken.name);
    const InstalledIconTheme theme(broken.content);
    grellan_test::ScopedMemoryDefaults defaults;
    std::ostringstream output;
    grellan::GrellanApp app(output, grellan::loadFontConfiguration());
    QWidget first;
    first.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&first));
    ASSERT_TRUE(grellan_test::waitUntil([&app] { return app.menuBarExtraShown(); }));
    EXPECT_FALSE(QApplication::windowIcon().pixmap(48).isNull());
  }
}

TEST(GrellanApp, names_its_desktop_entry_and_gives_its_windows_an_icon) {
  grellan_test::ScopedMemoryDefaults defaults;
  std::ostringstream output;
  grellan::GrellanApp app(output, grellan::loadFontConfiguration());
  // Constructing the app must set the desktop file name and give windows a non-null icon.
  EXPECT_EQ(QGuiApplication::desktopFileName(), "org.grellan.Grellan");
  EXPECT_FALSE(QApplication::windowIcon().isNull());
}

TEST(GrellanApp, a_click_on_the_menu_bar_extra_opens_its_menu) {
  grellan_test::ScopedMemoryDefaults defaults;
  std::ostringstream output;
  grellan::GrellanApp app(output, grellan::loadFontConfiguration());
  // No panel's watcher on the tests' bus: the tray icon stands in once that is known.
  ASSERT_TRUE(grellan_test::waitUntil([&app] { return app.menuBarExtra() != nullptr; }));
  const struct {
    QSystemTrayIcon::ActivationReason reason;
    bool opens;
  } cases[] = {
      {QSystemTrayIcon::DoubleClick, false}, {QSystemTrayIcon::MiddleClick, false}, {QSystemTrayIcon::Trigger, true}};
  for (const auto& entry : cases) {
    SCOPED_TRACE(entry.reason);
    emit app.menuBarExtra()->activated(entry.reason);
    EXPECT_EQ(app.appMenu()->isVisible(), entry.opens);
  }
  // Hidden so the open menu does not outlive the test.
  app.appMenu()->hide();
}

} // namespace
