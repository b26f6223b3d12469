/*
 * Drives the window manager through a live AppDelegate and the menus built on it: content windows
 * made once and reused, Escape and Ctrl+W closing them, minimised windows restored, the indicator
 * torn down and rebuilt with its observations, tray and main menus sharing About and Quit, and
 * shortcuts and mnemonics reaching every window. Each test gets a fresh delegate writing to
 * `output_`, and the fixture's destructor destroys it before removing the "hobbard" directory
 * under XDG_CONFIG_HOME. The `contentWindows` table pairs each show method with its accessor so
 * one loop covers all three windows. `exitCodeOf` lets a quit run inside a real event loop and
 * reports the code it ends with.
 */
#include "shell/AppDelegate.hpp"
#include "shell/AppMenu.hpp"
#include "shell/MenuItems.hpp"

#include "indicator/IndicatorImageView.hpp"
#include "platform/NotificationCenter.hpp"
#include "services/DefaultsKeys.hpp"
#include "support/app/platform/indicator_fixture.hpp"
#include "tutorial/Tutorial.hpp"

#include "platform/command/command.hpp"

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>

namespace {

using grellan::AppDelegate;
namespace DefaultsKeys = grellan::DefaultsKeys;

// Separators are skipped so expected lists name only the labelled items, in the menu's own order.
QStringList titles(const QMenu& menu) {
  QStringList result;
  for (const QAction* action : menu.actions()) {
    if (!action->isSeparator()) {
      result.append(action->text());
    }
  }
  return result;
}

// Returns the first action whose text matches exactly, or null when none does.
QAction* action(const QMenu& menu, const QString& title) {
  for (QAction* candidate : menu.actions()) {
    if (candidate->text() == title) {
      return candidate;
    }
  }
  return nullptr;
}

// The windows made on request that hold content, with their titles.
const struct {
  // Called as `(windowManager().*show)()` to make the window or bring the existing one forward.
  void (grellan::WindowManager::*show)();
  // Answers the window, or null before its first request.
  QWidget* (grellan::WindowManager::*field)() const;
  // The window title the test expects after showing it.
  const char* title;
} contentWindows[] = {
    {&grellan::WindowManager::showAboutWindow, &grellan::WindowManager::aboutWindow, "About"},
    {&grellan::WindowManager::showActiveModificationsView, &grellan::WindowManager::activeModificationsWindow,
     "Active modifications"},
    {&grellan::WindowManager::showTutorialWindow, &grellan::WindowManager::tutorialWindow, "grellan setup"},
};

// Quits when `quit` runs inside the event loop; a quit that does not come ends the loop with 1.
int exitCodeOf(const std::function<void()>& quit) {
  // The quit is queued rather than called here, since QCoreApplication::exit does nothing before
  // `exec` has started the loop.
  QTimer::singleShot(0, quit);
  // The guard turns a quit that never comes into exit code 1 after 30 seconds instead of a hung
  // test, so it can be told from a real quit's 0.
  QTimer guard;
  guard.setSingleShot(true);
  QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(1); });
  guard.start(30000);
  return QApplication::exec();
}

class WindowManagerTest : public grellan_test::IndicatorFixture {
protected:
  // The delegate goes first so nothing it owns outlives the removal of the settings directory;
  // XDG_CONFIG_HOME must be set for the path to be built.
  ~WindowManagerTest() override {
    delegate_.reset();
    std::filesystem::remove_all(std::filesystem::path(std::getenv("XDG_CONFIG_HOME")) / "hobbard");
  }

  // Valid only while `delegate_` holds a delegate; tests that reset it stop calling this.
  grellan::WindowManager& windowManager() { return delegate_->windowManager(); }

  // Declared before `delegate_`, so it is built before the delegate that writes to it and
  // destroyed after it.
  std::ostringstream output_;
  std::unique_ptr<AppDelegate> delegate_ = std::make_unique<AppDelegate>(output_);
};

// For each content window: null before any request, visible with its title after one, and the same
// object, visible again, after a close and a second request.
TEST_F(WindowManagerTest, each_content_window_is_made_once_and_brought_forward_on_every_request) {
  for (const auto& entry : contentWindows) {
    SCOPED_TRACE(entry.title);
    EXPECT_EQ((windowManager().*entry.field)(), nullptr);
    (windowManager().*entry.show)();
    QWidget* first = (windowManager().*entry.field)();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(first->windowTitle(), entry.title);

    // Closed by the user, the window is kept and comes back as it was.
    first->close();
    EXPECT_FALSE(first->isVisible());
    (windowManager().*entry.show)();
    EXPECT_EQ((windowManager().*entry.field)(), first);
    EXPECT_TRUE(first->isVisible());
  }
  // The About window keeps a close button in its title bar.
  EXPECT_TRUE(windowManager().aboutWindow()->windowFlags().testFlag(Qt::WindowCloseButtonHint));
}

// Only About and Active modifications are checked; the tutorial window is left out of this table
// slice.
TEST_F(WindowManagerTest, escape_closes_the_about_and_active_modifications_windows) {
  for (const auto& entry : {contentWindows[0], contentWindows[1]}) {
    SCOPED_TRACE(entry.title);
    (windowManager().*entry.show)();
    QWidget* window = (windowManager().*entry.field)();
    ASSERT_NE(window, nullptr);
    // Making the window active lets `focusWidget` answer a child of it; when nothing in it takes
    // focus, the key goes to the window itself.
    QApplication::setActiveWindow(window);
    QWidget* focused = QApplication::focusWidget();
    QTest::keyClick(focused != nullptr ? focused : window, Qt::Key_Escape);
    EXPECT_FALSE(window->isVisible());
  }
}

// `expectRestored` minimises the window, asks again, and needs the same object back, no longer
// minimised and visible; Settings is checked through its own show method.
TEST_F(WindowManagerTest, a_minimised_window_comes_back_restored_on_its_next_request) {
  // `request` asks for the window and answers it.
  const auto expectRestored = [](const char* title, const std::function<QWidget*()>& request) {
    SCOPED_TRACE(title);
    QWidget* window = request();
    ASSERT_NE(window, nullptr);
    window->showMinimized();
    ASSERT_TRUE(window->isMinimized());
    EXPECT_EQ(request(), window);
    EXPECT_FALSE(window->isMinimized());
    EXPECT_TRUE(window->isVisible());
  };
  for (const auto& entry : contentWindows) {
    expectRestored(entry.title, [this, &entry] {
      (windowManager().*entry.show)();
      return (windowManager().*entry.field)();
    });
  }
  expectRestored("Settings", [this]() -> QWidget* {
    windowManager().showSettings();
    return windowManager().settingsWindow();
  });
}

// A close before any show must not create the window; after a show, close hides it but keeps the
// object.
TEST_F(WindowManagerTest, closing_a_tutorial_window_that_does_not_exist_does_nothing) {
  windowManager().closeTutorialWindow();
  EXPECT_EQ(windowManager().tutorialWindow(), nullptr);

  windowManager().showTutorialWindow();
  windowManager().closeTutorialWindow();
  ASSERT_NE(windowManager().tutorialWindow(), nullptr);
  EXPECT_FALSE(windowManager().tutorialWindow()->isVisible());
}

// The observer counts taken before, while shown, and after each toggle prove that hiding drops
// every observation the indicator made and that showing again adds exactly as many as the first
// time, with no leftovers or doubles.
TEST_F(WindowManagerTest, show_hide_forgets_the_indicator_with_its_timer_and_observations_and_makes_a_new_one) {
  auto& center = grellan::NotificationCenter::defaultCenter();
  const auto changeIndicatorBefore = center.observerCount("changeIndicator");
  const auto locationBefore = defaults().observerCount(DefaultsKeys::indicatorLocation);

  windowManager().showIndicatorWindow();
  ASSERT_NE(windowManager().indicatorWindow(), nullptr);
  const auto changeIndicatorShown = center.observerCount("changeIndicator");
  const auto locationShown = defaults().observerCount(DefaultsKeys::indicatorLocation);
  EXPECT_GT(changeIndicatorShown, changeIndicatorBefore);
  // A QPointer turns null once the view is deleted, so the later `EXPECT_FALSE(oldView)` proves
  // the old view and its refresh timer are gone, not just hidden.
  QPointer<grellan::IndicatorImageView> oldView = windowManager().indicatorWindow()->imageView();
  ASSERT_TRUE(oldView);
  EXPECT_TRUE(oldView->refreshTimer().isActive());

  // The first toggle, with the indicator shown, destroys it.
  windowManager().showHideIndicatorWindow();
  EXPECT_EQ(windowManager().indicatorWindow(), nullptr);
  EXPECT_FALSE(oldView);
  EXPECT_EQ(center.observerCount("changeIndicator"), changeIndicatorBefore);
  EXPECT_EQ(defaults().observerCount(DefaultsKeys::indicatorLocation), locationBefore);

  // The second toggle builds a new indicator and shows it.
  windowManager().showHideIndicatorWindow();
  ASSERT_NE(windowManager().indicatorWindow(), nullptr);
  EXPECT_TRUE(windowManager().indicatorWindow()->isVisible());
  EXPECT_EQ(center.observerCount("changeIndicator"), changeIndicatorShown);
  EXPECT_EQ(defaults().observerCount(DefaultsKeys::indicatorLocation), locationShown);
}

// With the tutorial not passed, launch shows no indicator; each trigger of the menu item flips it,
// and the title then names the next action, e.g. shown → "Hide indicator".
TEST_F(WindowManagerTest, the_tray_menu_title_follows_the_first_launch_sequence) {
  delegate_->applicationDidFinishLaunching();
  ASSERT_EQ(windowManager().indicatorWindow(), nullptr);
  grellan::AppMenu menu;
  EXPECT_EQ(titles(menu), (QStringList{"Settings", "Show indicator", "About", "Quit"}));

  const struct {
    bool indicatorShown;
    const char* title;
  } steps[] = {{true, "Hide indicator"}, {false, "Show indicator"}, {true, "Hide indicator"}};
  for (const auto& step : steps) {
    menu.toggleIndicatorAction()->trigger();
    EXPECT_EQ(windowManager().indicatorWindow() != nullptr, step.indicatorShown);
    EXPECT_EQ(menu.toggleIndicatorTitle(), step.title);
  }

  menu.aboutAction()->trigger();
  ASSERT_NE(windowManager().aboutWindow(), nullptr);
  EXPECT_TRUE(windowManager().aboutWindow()->isVisible());
}

TEST_F(WindowManagerTest, the_tray_menu_names_what_its_item_will_do_to_the_indicator_each_time_it_opens) {
  const platform::command::recorder commands;
  for (const bool tutorialPassed : {false, true}) {
    SCOPED_TRACE(tutorialPassed ? "tutorial passed" : "first launch");
    // The old delegate is destroyed before the flag is written, so the new one reads the value on
    // its own launch.
    delegate_.reset();
    defaults().setValue(DefaultsKeys::tutorialPassed, tutorialPassed);
    delegate_ = std::make_unique<AppDelegate>(output_);
    grellan::AppMenu menu;
    delegate_->applicationDidFinishLaunching();
    ASSERT_EQ(windowManager().indicatorWindow() != nullptr, tutorialPassed);
    // Popping the menu up and hiding it again makes it refresh its title the way a user's opening
    // would, then reads it.
    const auto opened = [&menu] {
      menu.popup({0, 0});
      const QString title = menu.toggleIndicatorTitle();
      menu.hide();
      return title;
    };
    EXPECT_EQ(opened(), tutorialPassed ? "Hide indicator" : "Show indicator");
    // Shown or hidden by another way than the item (the tutorial, the launch road).
    windowManager().showHideIndicatorWindow();
    EXPECT_EQ(opened(), tutorialPassed ? "Show indicator" : "Hide indicator");
  }
}

// Both menus' About shows the About window and both Quits end the loop with 0; the main menu's
// About and Quit sit in the bar's first menu.
TEST_F(WindowManagerTest, about_and_quit_act_alike_in_the_tray_menu_and_the_main_menu) {
  grellan::AppMenu trayMenu;
  QMenuBar menuBar;
  const grellan::MenuItems items;
  items.addTo(menuBar);
  const struct {
    const char* name;
    QMenu* menu;
  } menus[] = {{"tray", &trayMenu}, {"main", menuBar.actions().front()->menu()}};
  for (const auto& entry : menus) {
    SCOPED_TRACE(entry.name);
    QAction* about = action(*entry.menu, "About");
    ASSERT_NE(about, nullptr);
    about->trigger();
    ASSERT_NE(windowManager().aboutWindow(), nullptr);
    EXPECT_TRUE(windowManager().aboutWindow()->isVisible());
    windowManager().aboutWindow()->close();

    QAction* quit = action(*entry.menu, "Quit");
    ASSERT_NE(quit, nullptr);
    EXPECT_EQ(exitCodeOf([quit] { quit->trigger(); }), 0);
  }

  // Menus that outlive the application's delegate do nothing.
  delegate_.reset();
  ASSERT_EQ(grellan::appDelegate(), nullptr);
  for (const auto& entry : menus) {
    action(*entry.menu, "About")->trigger();
  }
}

// `helpMenu()` is read again after each flag change, so its items follow the current value of
// `tutorialPassed`.
TEST_F(WindowManagerTest, the_help_menu_offers_active_modifications_only_once_the_tutorial_is_passed) {
  const grellan::MenuItems items;
  EXPECT_EQ(titles(*items.helpMenu()), (QStringList{"Run tutorial"}));

  defaults().setValue(DefaultsKeys::tutorialPassed, true);
  EXPECT_EQ(titles(*items.helpMenu()), (QStringList{"Run tutorial", "Show active modifications"}));
  action(*items.helpMenu(), "Show active modifications")->trigger();
  ASSERT_NE(windowManager().activeModificationsWindow(), nullptr);
  EXPECT_TRUE(windowManager().activeModificationsWindow()->isVisible());

  defaults().setValue(DefaultsKeys::tutorialPassed, false);
  EXPECT_EQ(titles(*items.helpMenu()), (QStringList{"Run tutorial"}));
  action(*items.helpMenu(), "Run tutorial")->trigger();
  EXPECT_NE(windowManager().tutorialWindow(), nullptr);
}

// Shortcuts are gathered from every menu in the bar keyed by item text; with the tutorial not
// passed, "Show active modifications" is absent from the expected set.
TEST_F(WindowManagerTest, main_menu_commands_have_their_shortcuts_and_edit_commands_reach_the_focused_field) {
  QMenuBar menuBar;
  const grellan::MenuItems items;
  items.addTo(menuBar);
  QHash<QString, QKeySequence> shortcuts;
  for (const QAction* menuAction : menuBar.actions()) {
    for (const QAction* item : menuAction->menu()->actions()) {
      shortcuts.insert(item->text(), item->shortcut());
    }
  }
  const QHash<QString, QKeySequence> expected{
      {"About", {}},
      {"Settings", QKeySequence(Qt::CTRL | Qt::Key_Comma)},
      {"Quit", QKeySequence(Qt::CTRL | Qt::Key_Q)},
      {"Close", QKeySequence(Qt::CTRL | Qt::Key_W)},
      {"Copy", QKeySequence(Qt::CTRL | Qt::Key_C)},
      {"Paste", QKeySequence(Qt::CTRL | Qt::Key_V)},
      {"Cut", QKeySequence(Qt::CTRL | Qt::Key_X)},
      {"Select All", QKeySequence(Qt::CTRL | Qt::Key_A)},
      {"Run tutorial", {}},
  };
  EXPECT_EQ(shortcuts, expected);

  // Nothing focused: the commands go nowhere and nothing breaks.
  grellan::MenuItems::send("copy");

  QWidget window;
  auto* field = new QLineEdit("modal", &window);
  window.show();
  QApplication::setActiveWindow(&window);
  field->setFocus();
  ASSERT_EQ(QApplication::focusWidget(), field);
  // Select All then Cut empties the field and leaves "modal" on the clipboard, so two pastes give
  // "modalmodal".
  grellan::MenuItems::send("selectAll");
  grellan::MenuItems::send("cut");
  EXPECT_EQ(field->text(), "");
  grellan::MenuItems::send("paste");
  grellan::MenuItems::send("paste");
  EXPECT_EQ(field->text(), "modalmodal");

  // Close sits in the bar's second menu and closes the active window.
  QAction* close = action(*menuBar.actions().at(1)->menu(), "Close");
  ASSERT_NE(close, nullptr);
  close->trigger();
  EXPECT_FALSE(window.isVisible());
  ASSERT_EQ(QApplication::activeWindow(), nullptr);
  // A second Close with no active window must do nothing.
  close->trigger();
}

// For each content window, Ctrl+, opens Settings from it and Ctrl+W closes it; Settings' own menu
// bar is then checked for plain accessible names, Alt mnemonics, a tutorial brought back at its
// step, and Ctrl+Q quitting from the tutorial window.
TEST_F(WindowManagerTest, the_main_menu_sits_on_settings_and_its_shortcuts_work_in_every_window) {
  // The window is made active before the click so the shortcut is matched in its context.
  const auto press = [](QWidget& window, QKeyCombination keys) {
    QApplication::setActiveWindow(&window);
    QTest::keyClick(&window, keys.key(), keys.keyboardModifiers());
  };
  for (const auto& entry : contentWindows) {
    SCOPED_TRACE(entry.title);
    (windowManager().*entry.show)();
    QWidget& window = *(windowManager().*entry.field)();
    press(window, Qt::CTRL | Qt::Key_Comma);
    ASSERT_NE(windowManager().settingsWindow(), nullptr);
    EXPECT_TRUE(windowManager().settingsWindow()->isVisible());
    windowManager().settingsWindow()->close();

    press(window, Qt::CTRL | Qt::Key_W);
    EXPECT_FALSE(window.isVisible());
  }

  // Settings carries the main menu, whose help menu brings back the tutorial closed half-way.
  windowManager().showSettings();
  grellan::SettingsWindow& settings = *windowManager().settingsWindow();
  // The titles read as they stand, to the eye and to a reader; Alt and a letter opens each.
  QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(settings.menuBar());
  ASSERT_NE(bar, nullptr);
  QStringList menus;
  for (int index = 0; index < bar->childCount(); ++index) {
    // Accessible names must carry no mnemonic ampersand.
    menus.append(bar->child(index)->text(QAccessible::Name));
  }
  EXPECT_EQ(menus, (QStringList{"grellan", "File", "Edit", "Help"}));
  const struct {
    Qt::Key letter;
    const char* title;
  } mnemonics[] = {{Qt::Key_G, "grellan"}, {Qt::Key_F, "File"}, {Qt::Key_E, "Edit"}, {Qt::Key_H, "Help"}};
  for (const auto& mnemonic : mnemonics) {
    SCOPED_TRACE(mnemonic.title);
    press(settings, Qt::ALT | mnemonic.letter);
    const auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(popup, nullptr);
    // The popup's title keeps its ampersand, so it is stripped before comparing.
    EXPECT_EQ(QString(popup->title()).remove('&'), mnemonic.title);
    QApplication::activePopupWidget()->close();
  }
  // The tutorial window exists already from the loop above, where showTutorialWindow made it.
  auto& tutorial = static_cast<grellan::Tutorial&>(*windowManager().tutorialWindow());
  tutorial.setTutorialStep(2);
  tutorial.close();
  // The Help menu is the bar's last; triggering Run tutorial shows the kept window, still on step
  // 2.
  action(*settings.menuBar()->actions().back()->menu(), "Run tutorial")->trigger();
  EXPECT_TRUE(tutorial.isVisible());
  EXPECT_EQ(tutorial.tutorialStep(), 2);

  press(settings, Qt::CTRL | Qt::Key_W);
  EXPECT_FALSE(settings.isVisible());
  // Ctrl+Q is pressed in the tutorial window and must still end the loop with 0.
  EXPECT_EQ(exitCodeOf([&] { press(tutorial, Qt::CTRL | Qt::Key_Q); }), 0);
}

} // namespace
