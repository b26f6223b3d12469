#include "shell/GrellanApp.hpp"

#include "platform/UserDefaults.hpp"
#include "platform/engine/GRKGrellanKit.hpp"
#include "services/DefaultsKeys.hpp"
#include "services/IconStylePair.hpp"
#include "shell/TrayMenuPlacement.hpp"
#include "views/Accessible.hpp"

#include <QApplication>
#include <QCursor>
#include <QScreen>

#include <algorithm>
#include <chrono>

namespace grellan {
namespace {

// The installed desktop entry's name, without ".desktop", and the installed icon's.
constexpr auto desktopEntryName = "org.grellan.Grellan";
// What waits for the first frame of a start whose first window is not drawn by then.
constexpr std::chrono::seconds afterFirstFrameBound{1};

// Shows the tray menu for a panel's click at `click`, away from the icon and the panel, on the click's
// screen; a second click closes it.
void popUpClearOfPanel(AppMenu& menu, const QPoint& panelClick) {
  QList<ScaledScreen> screens;
  for (const QScreen* each : QGuiApplication::screens()) {
    screens.append({each->geometry(), each->devicePixelRatio()});
  }
  const QPoint click = scaledClick(panelClick, screens);
  const QScreen* screen = QGuiApplication::screenAt(click);
  if (screen == nullptr) {
    screen = QGuiApplication::primaryScreen();
  }
  if (screen == nullptr) {
    menu.popUpOrClose(click);
    return;
  }
  menu.ensurePolished();
  menu.popUpOrClose(trayMenuPosition(click, menu.sizeHint(), screen->geometry(), screen->availableGeometry()));
}

// The installed icon, or `mark` while the icon theme has none or only files that draw nothing (empty, cut short),
// which would leave the windows without an icon.
QIcon installedIconOr(const QIcon& mark) {
  const QIcon installed = QIcon::fromTheme(desktopEntryName);
  const auto sizes = installed.availableSizes();
  const bool draws = std::any_of(sizes.begin(), sizes.end(),
                                 [&installed](const QSize& size) { return !installed.pixmap(size).isNull(); });
  return draws ? installed : mark;
}

} // namespace

GrellanApp::GrellanApp(std::ostream& output, const std::shared_future<void>& fontConfigurationLoaded)
    : warmUp_(fontConfigurationLoaded) {
  // Before the first window, so every widget meets a reader through grellan's interfaces.
  Accessible::install();
  // The desktop matches the windows to the installed entry through it (Wayland's application id).
  QGuiApplication::setDesktopFileName(desktopEntryName);
  menuBarEnabledObservation_ =
      UserDefaults::standard().observe(DefaultsKeys::menuBarEnabled, false, [this](const std::optional<QVariant>&) {
        setMenuBarEnabled(storedMenuBarEnabled());
      });
  GRKKoinKt::doInitKoin();
  appDelegate_ = std::make_unique<AppDelegate>(output);
  // Text, from here on, would have Qt read the font configuration beside a load still running.
  fontConfigurationLoaded.wait();
  // Windows carry the menu-bar mark for the desktop's task list from their first frame on, and the installed
  // icon once the icon theme was searched for it (milliseconds on a desktop), after that frame.
  QApplication::setWindowIcon(warmUp_.menuBarIcon());
  // The scenes are built once the delegate exists; the menu-bar extra, with its calls on the session bus, once
  // the first window is drawn.
  menuBarEnabled_ = storedMenuBarEnabled();
  afterFirstFrame_ = std::make_unique<AfterFirstFrame>(
      [this] {
        QApplication::setWindowIcon(installedIconOr(warmUp_.menuBarIcon()));
        setMenuBarEnabled(storedMenuBarEnabled());
      },
      afterFirstFrameBound);
}

GrellanApp::~GrellanApp() {
  afterFirstFrame_.reset();
  menuBarEnabledObservation_.cancel();
  menuBarExtra_.reset();
  statusNotifierItem_.reset();
  appMenu_.reset();
  appDelegate_.reset();
}

void GrellanApp::setMenuBarEnabled(bool enabled) {
  menuBarEnabled_ = enabled;
  if (!enabled) {
    menuBarExtra_.reset();
    statusNotifierItem_.reset();
    appMenu_.reset();
  } else if (!statusNotifierItem_) {
    appMenu_ = std::make_unique<AppMenu>();
    statusNotifierItem_ = std::make_unique<StatusNotifierItem>(warmUp_.menuBarIcon(), "grellan", *appMenu_);
    QObject::connect(statusNotifierItem_.get(), &StatusNotifierItem::menuRequested, appMenu_.get(),
                     [menu = appMenu_.get()](const QPoint& position) { popUpClearOfPanel(*menu, position); });
    // One menu at a time: the panel's own drawing of it wins.
    QObject::connect(statusNotifierItem_.get(), &StatusNotifierItem::exportedMenuShowing, appMenu_.get(), &QMenu::hide);
    // Qt's tray icon only while no watcher holds the item, made once the first watcher answered: Qt picks its
    // tray's protocol when it makes the first one, and would offer a second item to the watcher.
    QObject::connect(statusNotifierItem_.get(), &StatusNotifierItem::heldByWatcherAnswered, appMenu_.get(),
                     [this](bool held) { showTrayIcon(!held); });
  }
}

void GrellanApp::showTrayIcon(bool shown) {
  if (!shown) {
    menuBarExtra_.reset();
    return;
  }
  if (menuBarExtra_) {
    return;
  }
  menuBarExtra_ = std::make_unique<QSystemTrayIcon>(warmUp_.menuBarIcon());
  menuBarExtra_->setToolTip("grellan");
  menuBarExtra_->setContextMenu(appMenu_.get());
  // Qt opens the menu only on a right click; a plain click is the usual way to a tray menu. The system
  // tray is a program on the X display, which has seen the click.
  QObject::connect(menuBarExtra_.get(), &QSystemTrayIcon::activated, appMenu_.get(),
                   [menu = appMenu_.get()](QSystemTrayIcon::ActivationReason reason) {
                     if (reason == QSystemTrayIcon::Trigger) {
                       menu->popUpOrClose(QCursor::pos());
                     }
                   });
  // Shown even while no tray exists: Qt places it once one appears (a tray started after grellan).
  menuBarExtra_->show();
}

} // namespace grellan
