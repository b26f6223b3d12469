#pragma once

#include "shell/DBusMenuExporter.hpp"

#include <QDBusServiceWatcher>
#include <QIcon>
#include <QObject>
#include <QPoint>

#include <memory>

class QMenu;

namespace grellan {

// The menu-bar extra on StatusNotifierItem panels (KDE Plasma, waybar and the like): an object on the
// session bus that every StatusNotifierWatcher is asked to take as it appears, also one started after
// grellan. Qt's own tray picks its protocol once, when its first icon is made, and drops the position a
// panel gives with a click; this item keeps both. The item is a menu: it exports its menu for the panel to
// draw and place, and asks for the menu of grellan's own only from a panel that clicks it (Activate,
// ContextMenu) without showing the exported one. Each item has a bus name of its own, given back when it
// goes, so that panels drop it then.
class StatusNotifierItem final : public QObject {
  Q_OBJECT

public:
  static constexpr const char* watcherService = "org.kde.StatusNotifierWatcher";
  static constexpr const char* objectPath = "/StatusNotifierItem";
  static constexpr const char* menuPath = "/MenuBar";

  // Exports `menu`, which must outlive the item.
  StatusNotifierItem(const QIcon& icon, const QString& title, QMenu& menu);
  ~StatusNotifierItem() override;

  // The item's own bus name, "org.kde.StatusNotifierItem-<pid>-<n>", new for each item of the process.
  const QString& serviceName() const { return serviceName_; }

  // Whether a watcher has taken the item; false until the first watcher answers.
  bool heldByWatcher() const { return heldByWatcher_; }

signals:
  // After every answer of a watcher and when the watcher goes away, whether one holds the item now.
  void heldByWatcherAnswered(bool held);
  // A click on the item, primary or for its menu, at the panel's screen position, while no panel shows the
  // exported menu.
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
  void requestMenu(const QPoint& position);

  QString serviceName_;
  QDBusServiceWatcher watcher_;
  std::unique_ptr<DBusMenuExporter> menuExporter_;
  bool objectRegistered_ = false;
  bool nameRequested_ = false;
  bool nameOwned_ = false;
  bool heldByWatcher_ = false;
  // Only the answer to the latest offer counts: a watcher that went away meanwhile answers an older one.
  quint64 offers_ = 0;
};

} // namespace grellan
