#pragma once

#include "shell/DBusMenuTypes.hpp"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusServiceWatcher>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QTimer>

#include <optional>

class QAction;
class QMenu;

namespace grellan {

// Exports a menu on the session bus in the form panels draw themselves (com.canonical.dbusmenu), so a
// panel shows and places it as it does every other item's. The exported entries follow the menu: texts,
// shortcuts, enabled and visible states, check marks and submenus, each change announced to the panel;
// a panel's click triggers the entry's action. The menu is the top entry, id 0.
class DBusMenuExporter final : public QObject, public QDBusContext {
  Q_OBJECT

public:
  static constexpr const char* interfaceName = "com.canonical.dbusmenu";

  // Exports `menu`, which must outlive the exporter, at `path` on `bus` until the exporter goes.
  DBusMenuExporter(QMenu& menu, QDBusConnection bus, QString path);
  ~DBusMenuExporter() override;

  DBusMenuExporter(const DBusMenuExporter&) = delete;
  DBusMenuExporter& operator=(const DBusMenuExporter&) = delete;

  // Whether the object is on the bus.
  bool registered() const { return registered_; }
  // Whether a panel shows the exported menu now: between its "opened" and "closed" events, while it is on the
  // bus.
  bool shownByPanel() const { return !showingPanels_.isEmpty(); }

  // The protocol's operations, as the bus adaptor calls them. An unknown id gives no value.
  std::optional<DBusMenuLayout> layout(int parentId, int depth, const QStringList& names);
  uint revision() const { return revision_; }
  DBusMenuItems groupProperties(const QList<int>& ids, const QStringList& names);
  bool panelEvent(int id, const QString& eventId);
  std::optional<bool> aboutToShow(int id);

signals:
  // A panel is about to show the exported menu.
  void panelShowing();
  // A panel, by its name on the bus, called on the exported menu: it reads the menu to draw it itself.
  void calledBy(const QString& panel);
  // Announcements to the panels, sent by the adaptor.
  void layoutUpdated(uint revision, int parent);
  void itemsPropertiesUpdated(const grellan::DBusMenuItems& updated, const grellan::DBusMenuItemKeysList& removed);

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  // Tells of the panel whose call is being served.
  void noteCaller();
  int idOf(QAction* action);
  // The menu whose entries are the children of `id`: the top menu for 0, an entry's submenu, or null.
  QMenu* childrenOf(int id) const;
  int parentIdOf(const QMenu* menu) const;
  DBusMenuLayout layoutOf(int id, QMenu* children, int depth, const QStringList& names);
  QVariantMap propertiesOf(int id);
  void watch(QMenu& menu);
  // Sends what changed since the last announcement; whether there was anything.
  bool announce();

  QMenu& menu_;
  QDBusConnection bus_;
  QString path_;
  bool registered_ = false;
  // The panels that show the menu, by their names on the bus; one that leaves the bus shows it no more.
  QSet<QString> showingPanels_;
  QDBusServiceWatcher panelsLeaving_;
  uint revision_ = 1;
  int nextId_ = 1;
  QHash<QAction*, int> ids_;
  QHash<int, QPointer<QAction>> actions_;
  // What the panels were last told of each entry, to announce only changes and the keys that went.
  QHash<int, QVariantMap> told_;
  QSet<int> changedItems_;
  bool layoutChanged_ = false;
  int changedParent_ = 0;
  QTimer announcement_;
};

} // namespace grellan
