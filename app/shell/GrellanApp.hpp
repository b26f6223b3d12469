#pragma once

#include "platform/ObservationToken.hpp"
#include "services/IconStylePair.hpp"
#include "shell/AfterFirstFrame.hpp"
#include "shell/AppDelegate.hpp"
#include "shell/AppMenu.hpp"
#include "shell/StartupWarmUp.hpp"
#include "shell/StatusNotifierItem.hpp"

#include <QSystemTrayIcon>

#include <future>
#include <iosfwd>
#include <memory>

namespace grellan {

// The application: starts the engine, owns the delegate and builds the menu-bar extra.
// Needs a QApplication.
class GrellanApp final {
public:
  // Starts the engine's container and creates the delegate (which starts the backend control). Once the
  // first window is drawn (or a second has passed without one), the windows take the installed icon and
  // the menu-bar extra, with its calls on the session bus, is built; a change of "menuBarEnabled" before
  // then builds or removes it at once.
  GrellanApp(std::ostream& output, const std::shared_future<void>& fontConfigurationLoaded);
  ~GrellanApp();

  GrellanApp(const GrellanApp&) = delete;
  GrellanApp& operator=(const GrellanApp&) = delete;

  AppDelegate& appDelegate() { return *appDelegate_; }

  // The menu-bar extra, inserted while "menuBarEnabled" (default true) holds.
  bool menuBarEnabled() const { return menuBarEnabled_; }
  // Shown means asked to be shown (false until it is built): offered to StatusNotifierItem panels and, while none holds
  // it, to the system tray; it appears when either does.
  bool menuBarExtraShown() const { return statusNotifierItem_ != nullptr; }
  // The extra's menu while it is shown, else null.
  AppMenu* appMenu() const { return appMenu_.get(); }
  // The extra on StatusNotifierItem panels while it is shown, else null.
  StatusNotifierItem* statusNotifierItem() const { return statusNotifierItem_.get(); }
  // The extra in the system tray while it is shown and no StatusNotifierItem panel holds it, else null. A
  // click on it opens the menu, as a right click does.
  QSystemTrayIcon* menuBarExtra() const { return menuBarExtra_.get(); }

private:
  void setMenuBarEnabled(bool enabled);
  void showTrayIcon(bool shown);

  // First, so that it starts before anything else and is joined last. Only the menu-bar extra
  // waits for it, for its icon; the windows need not, since the font database and painting on
  // images are thread-safe.
  StartupWarmUp warmUp_;
  bool menuBarEnabled_ = true;
  ObservationToken menuBarEnabledObservation_;
  // "iconStyle" follows an outside change of "menuBarEnabled", and the other way round.
  IconStylePair iconStylePair_;
  std::unique_ptr<AppDelegate> appDelegate_;
  std::unique_ptr<AppMenu> appMenu_;
  std::unique_ptr<StatusNotifierItem> statusNotifierItem_;
  std::unique_ptr<QSystemTrayIcon> menuBarExtra_;
  // Gives the windows the installed icon and builds the menu-bar extra once the first window is drawn.
  std::unique_ptr<AfterFirstFrame> afterFirstFrame_;
};

} // namespace grellan
