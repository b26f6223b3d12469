/*
 * Creates each of grellan's windows on first request and brings it forward on every later one. The
 * windows are the tutorial, active modifications, about, settings and the indicator. All but the
 * indicator are held by plain pointers and deleted only when the manager goes, so closing one
 * keeps its state for the next show. One lazily made MenuItems gives every window its shortcuts
 * and the settings window its menu bar.
 */
#include "shell/WindowManager.hpp"

#include "settings/SettingsWindow.hpp"
#include "shell/AppDelegate.hpp"
#include "tutorial/Tutorial.hpp"
#include "views/AboutView.hpp"
#include "views/ActiveModifications.hpp"

#include <QMenuBar>
#include <QShortcut>

namespace grellan {
namespace {

void centre(QWidget& window) {
  const QRect screen = AppDelegate::screen();
  // Sized to its contents first, so the centring uses the real size: on a screen centred at (960,
  // 540), a 400×300 window, whose rect centre is (199, 149), moves to (761, 391).
  window.adjustSize();
  window.move(screen.center() - window.rect().center());
}

// Titled and closable, kept when the user closes it; Escape closes it, as it does a dialog.
void makeContentWindow(QWidget& window, const QString& title) {
  // CustomizeWindowHint drops the default decorations, leaving only the title and the close button
  // listed here.
  window.setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  centre(window);
  window.setWindowTitle(title);
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), &window);
  QObject::connect(escape, &QShortcut::activated, &window, &QWidget::close);
}

void bringToFront(QWidget& window) {
  // Shown and raised, a minimised window would stay iconic, out of reach without a taskbar.
  window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
  window.show();
  window.raise();
  window.activateWindow();
}

} // namespace

WindowManager::WindowManager(GrellanKit_& kit, Hobbard& hobbard) : kit_(kit), hobbard_(hobbard) {}

WindowManager::~WindowManager() {
  // The indicator is released through its unique_ptr; the windows held by plain pointers are
  // deleted here, and deleting one never made is a no-op on null.
  indicatorWindow_.reset();
  delete tutorialWindow_;
  delete activeModificationsWindow_;
  delete aboutWindow_;
  delete settingsWindow_;
}

MenuItems& WindowManager::menuItems() {
  // Made on first use and kept, so every window adds shortcuts from the same items.
  if (!menuItems_) {
    menuItems_ = std::make_unique<MenuItems>();
  }
  return *menuItems_;
}

void WindowManager::showTutorialWindow() {
  if (!tutorialWindow_) {
    auto* tutorial = new Tutorial(kit_, hobbard_);
    // The window manager outlives the tutorial window it deletes.
    QObject::connect(tutorial, &Tutorial::indicatorWindowWanted, tutorial, [this] { showIndicatorWindow(); });
    // Finishing goes through closeTutorialWindow, which does nothing when no tutorial window
    // exists.
    QObject::connect(tutorial, &Tutorial::finished, tutorial, [this] { closeTutorialWindow(); });
    tutorialWindow_ = tutorial;
    menuItems().addShortcutsTo(*tutorialWindow_);
    centre(*tutorialWindow_);
    tutorialWindow_->setWindowTitle("grellan setup");
  }
  bringToFront(*tutorialWindow_);
}

void WindowManager::closeTutorialWindow() {
  if (tutorialWindow_) {
    tutorialWindow_->close();
  }
}

void WindowManager::showActiveModificationsView() {
  if (!activeModificationsWindow_) {
    activeModificationsWindow_ = new ActiveModifications(kit_);
    menuItems().addShortcutsTo(*activeModificationsWindow_);
    makeContentWindow(*activeModificationsWindow_, "Active modifications");
  }
  bringToFront(*activeModificationsWindow_);
}

void WindowManager::showAboutWindow() {
  if (!aboutWindow_) {
    aboutWindow_ = new AboutView();
    menuItems().addShortcutsTo(*aboutWindow_);
    makeContentWindow(*aboutWindow_, "About");
  }
  bringToFront(*aboutWindow_);
}

void WindowManager::showIndicatorWindow() {
  if (!indicatorWindow_) {
    indicatorWindow_ = std::make_unique<IndicatorWindow>();
  }
  // Shown in front without taking the focus or activating the application.
  indicatorWindow_->show();
  indicatorWindow_->raise();
}

// A toggle: an existing indicator is closed and destroyed, so the next call builds a new one.
void WindowManager::showHideIndicatorWindow() {
  if (indicatorWindow_) {
    indicatorWindow_->close();
    indicatorWindow_.reset();
  } else {
    showIndicatorWindow();
  }
}

void WindowManager::showSettings() {
  if (!settingsWindow_) {
    auto* delegate = appDelegate();
    // Without an application delegate there is no updater for the settings window, so nothing is
    // made or shown, and a later call tries again.
    if (delegate == nullptr) {
      return;
    }
    settingsWindow_ = new SettingsWindow(kit_, hobbard_, delegate->updater());
    settingsWindow_->addMainMenu([this](QMenuBar& menuBar) { menuItems().addTo(menuBar); });
    QObject::connect(settingsWindow_, &SettingsWindow::activeModificationsWanted, settingsWindow_,
                     [this] { showActiveModificationsView(); });
  }
  bringToFront(*settingsWindow_);
}

} // namespace grellan
