#pragma once

#include <QDBusServiceWatcher>
#include <QIcon>
#include <QObject>
#include <QPoint>

namespace grellan {

// The menu-bar extra on StatusNotifierItem panels (KDE Plasma, waybar and the like): an object on the
// session bus that every StatusNotifierWatcher is asked to take as it appears, also one started after
// grellan. Qt's own tray picks its protocol once, when its first icon is made, and drops the position a
// panel gives with a click; this item keeps both. It has no exported menu, so a panel asks it to show the
// menu (ContextMenu), as it does for a plain click (Activate), each with the position to show it at.
class StatusNotifierItem final : public QObject {
  Q_OBJECT

public:
  static constexpr const char* watcherService = "org.kde.StatusNotifierWatcher";
  static constexpr const char* objectPath = "/StatusNotifierItem";

  StatusNotifierItem(const QIcon& icon, const QString& title);
  ~StatusNotifierItem() override;

  // Whether a watcher has taken the item; false until the first watcher answers.
  bool heldByWatcher() const { return heldByWatcher_; }

signals:
  // After every answer of a watcher and when the watcher goes away, whether one holds the item now.
  void heldByWatcherAnswered(bool held);
  // A click on the item, primary or for its menu, at the panel's screen position.
  void menuRequested(const QPoint& position);

private:
  void offerToWatcher();
  void setHeldByWatcher(bool held);

  QDBusServiceWatcher watcher_;
  bool objectRegistered_ = false;
  bool heldByWatcher_ = false;
  // Only the answer to the latest offer counts: a watcher that went away meanwhile answers an older one.
  quint64 offers_ = 0;
};

} // namespace grellan
