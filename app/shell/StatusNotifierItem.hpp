#pragma once

#include "shell/AppMenu.hpp"
#include "shell/DBusMenuExporter.hpp"

#include <QDBusContext>
#include <QDBusServiceWatcher>
#include <QIcon>
#include <QObject>
#include <QPoint>
#include <QSet>
#include <QTimer>

#include <chrono>
#include <memory>

namespace grellan {

// The menu-bar extra on StatusNotifierItem panels (KDE Plasma, waybar and the like): an object on the
// session bus that every StatusNotifierWatcher is asked to take as it appears, also one started after
// grellan. Qt's own tray picks its protocol once, when its first icon is made, and drops the position a
// panel gives with a click; this item keeps both. The item is a menu: it exports its menu for the panel to
// draw and place, and asks for the menu of grellan's own only for a panel that clicks it without showing
// the exported one. Each item has a bus name of its own, given back when it goes, so that panels drop it
// then.
//
// Whether a panel shows the exported menu is learnt from what it does. Some call Activate on a plain click
// although the item says it is a menu (Plasma), and show the exported menu when Activate fails. So Activate
// fails, and the menu of grellan's own opens only when the panel makes no call on the exported menu within
// `exportedMenuWait`: such a panel only passes on clicks, and from then on, until it leaves the bus, its
// Activate succeeds and opens grellan's menu at once. ContextMenu asks for grellan's menu outright. A click
// while grellan's menu is open, or that closed it a moment ago, closes it.
class StatusNotifierItem final : public QObject, public QDBusContext {
  Q_OBJECT

public:
  static constexpr const char* watcherService = "org.kde.StatusNotifierWatcher";
  static constexpr const char* objectPath = "/StatusNotifierItem";
  static constexpr const char* menuPath = "/MenuBar";
  // A panel that shows the exported menu asks for it within milliseconds of Activate's failure.
  static constexpr std::chrono::milliseconds exportedMenuWait{500};

  // Exports `menu`, which must outlive the item.
  StatusNotifierItem(const QIcon& icon, const QString& title, AppMenu& menu);
  ~StatusNotifierItem() override;

  // The item's own bus name, "org.kde.StatusNotifierItem-<pid>-<n>", new for each item of the process.
  const QString& serviceName() const { return serviceName_; }

  // Whether a watcher has taken the item; false until the first watcher answers.
  bool heldByWatcher() const { return heldByWatcher_; }

signals:
  // After every answer of a watcher and when the watcher goes away, whether one holds the item now.
  void heldByWatcherAnswered(bool held);
  // A click on the item, primary or for its menu, at the panel's screen position, from a panel that does not
  // show the exported menu.
  void menuRequested(const QPoint& position);
  // A panel is about to show the exported menu.
  void exportedMenuShowing();

private:
  friend class StatusNotifierItemAdaptor;

  // Puts the item on the bus: its objects, then its name (asked without waiting), then the offer to the
  // watcher once the name is granted.
  void publish();
  void offerToWatcher();
  void setHeldByWatcher(bool held);
  void activate(const QPoint& position);
  void contextMenu(const QPoint& position);
  // Ends the wait for a panel to show the exported menu, and stops watching that panel unless it only clicks.
  void stopWaiting();
  // The panel named calls on the exported menu: it draws the menu itself.
  void panelReadsMenu(const QString& panel);

  AppMenu& menu_;
  QString serviceName_;
  QDBusServiceWatcher watcher_;
  std::unique_ptr<DBusMenuExporter> menuExporter_;
  bool objectRegistered_ = false;
  bool nameRequested_ = false;
  bool nameOwned_ = false;
  bool heldByWatcher_ = false;
  // Only the answer to the latest offer counts: a watcher that went away meanwhile answers an older one.
  quint64 offers_ = 0;
  // The panels known to pass on clicks only, by their names on the bus, for as long as they are on it.
  QSet<QString> clickOnlyPanels_;
  // Those panels, and the one waited for, leaving the bus.
  QDBusServiceWatcher panelsLeaving_;
  // The last Activate that failed, until its panel calls on the exported menu or the wait ends.
  QString waitingPanel_;
  QPoint waitingPosition_;
  QTimer exportedMenuWait_;
};

} // namespace grellan
