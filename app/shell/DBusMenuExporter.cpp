/*
 * Serves a QMenu over D-Bus through the adaptor below, which hands each protocol call to the
 * exporter and turns an unknown id into an InvalidArgs reply. Entries get ids when a layout first
 * reaches them; ids_ and actions_ map both ways, and told_ keeps the properties last handed out
 * per id. An event filter on every menu a layout has reached marks layout or item changes and
 * restarts a zero-interval single-shot timer, so all changes of one event-loop turn go out in one
 * announce(); aboutToShow announces at once. Panels that open the top menu are kept until they
 * close it or leave the bus.
 */
#include "shell/DBusMenuExporter.hpp"

#include "shell/BusPeerLeaving.hpp"

#include <QAction>
#include <QActionEvent>
#include <QActionGroup>
#include <QDBusAbstractAdaptor>
#include <QDBusError>
#include <QDBusMessage>
#include <QMenu>

#include <utility>

namespace grellan {
namespace {

// The exported menu itself; nextId_ starts at 1, so no action is ever given 0.
constexpr int topId = 0;

// Qt marks a mnemonic with "&" ("&&" for an ampersand); the protocol marks it with "_" ("__" for an
// underscore).
QString labelOf(const QString& text) {
  QString label;
  for (qsizetype index = 0; index < text.size(); ++index) {
    const QChar character = text.at(index);
    if (character == '_') {
      label += "__";
    } else if (character == '&' && index + 1 < text.size()) {
      ++index;
      // "&&" gives "&" and "&x" gives "_x"; a "&" as the last character goes to the else and
      // stays. Traced: "Save_&As && Quit" becomes "Save___As & Quit".
      label += text.at(index) == '&' ? QString("&") : QString('_') + text.at(index);
    } else {
      label += character;
    }
  }
  return label;
}

// Each key press becomes one list, modifiers in the fixed order Control, Alt, Shift, Super, then
// the key; Ctrl+Shift+S gives [["Control", "Shift", "S"]].
DBusMenuShortcut shortcutOf(const QKeySequence& sequence) {
  DBusMenuShortcut shortcut;
  for (int index = 0; index < sequence.count(); ++index) {
    const QKeyCombination combination = sequence[static_cast<uint>(index)];
    QStringList names;
    const Qt::KeyboardModifiers modifiers = combination.keyboardModifiers();
    const std::pair<Qt::KeyboardModifier, const char*> modifierNames[] = {{Qt::ControlModifier, "Control"},
                                                                          {Qt::AltModifier, "Alt"},
                                                                          {Qt::ShiftModifier, "Shift"},
                                                                          {Qt::MetaModifier, "Super"}};
    for (const auto& [modifier, name] : modifierNames) {
      if (modifiers.testFlag(modifier)) {
        names.append(name);
      }
    }
    // Built from the bare key, so its text carries no modifier prefix of its own.
    names.append(QKeySequence(combination.key()).toString(QKeySequence::PortableText));
    shortcut.append(names);
  }
  return shortcut;
}

// An empty list keeps every property; otherwise the copy loses each key not named.
QVariantMap onlyNamed(QVariantMap properties, const QStringList& names) {
  if (names.isEmpty()) {
    return properties;
  }
  for (auto entry = properties.begin(); entry != properties.end();) {
    // erase returns the next entry, so the loop advances in both branches.
    entry = names.contains(entry.key()) ? std::next(entry) : properties.erase(entry);
  }
  return properties;
}

// What an entry has when its properties leave `name` unsaid; nothing for a name the protocol does not know.
QVariant defaultOf(const QString& name) {
  static const QVariantMap defaults{{"type", "standard"},
                                    {"label", ""},
                                    {"enabled", true},
                                    {"visible", true},
                                    {"icon-name", ""},
                                    {"icon-data", QByteArray()},
                                    {"shortcut", QVariant::fromValue(DBusMenuShortcut())},
                                    {"toggle-type", ""},
                                    {"toggle-state", -1},
                                    {"children-display", ""},
                                    {"disposition", "normal"}};
  // An invalid QVariant for an unknown name, which GetProperty answers with an error.
  return defaults.value(name);
}

} // namespace

// The interface as panels call it; each call goes to the exporter, and an unknown id is an error.
class DBusMenuAdaptor final : public QDBusAbstractAdaptor {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "com.canonical.dbusmenu")
  Q_PROPERTY(uint Version READ version)
  Q_PROPERTY(QString TextDirection READ textDirection)
  Q_PROPERTY(QString Status READ status)
  Q_PROPERTY(QStringList IconThemePath READ iconThemePath)

public:
  // A child of the exporter, so QtDBus exports its slots, signals and properties at the exporter's
  // path and it is deleted with it; the two announcement signals are relayed as the bus signals.
  explicit DBusMenuAdaptor(DBusMenuExporter* exporter) : QDBusAbstractAdaptor(exporter), exporter_(exporter) {
    connect(exporter, &DBusMenuExporter::layoutUpdated, this, &DBusMenuAdaptor::LayoutUpdated);
    connect(exporter, &DBusMenuExporter::itemsPropertiesUpdated, this, &DBusMenuAdaptor::ItemsPropertiesUpdated);
  }

  static uint version() { return 3; }
  static QString textDirection() { return "ltr"; }
  static QString status() { return "normal"; }
  static QStringList iconThemePath() { return {}; }

public slots:
  // The layout goes out through the parameter; the revision is returned either way, with an error
  // reply queued for an unknown id.
  uint GetLayout(int parentId, int recursionDepth, const QStringList& propertyNames, grellan::DBusMenuLayout& layout) {
    if (auto found = exporter_->layout(parentId, recursionDepth, propertyNames)) {
      layout = std::move(*found);
    } else {
      refuse(parentId);
    }
    return exporter_->revision();
  }

  QList<grellan::DBusMenuItem> GetGroupProperties(const QList<int>& ids, const QStringList& propertyNames) {
    return exporter_->groupProperties(ids, propertyNames);
  }

  QDBusVariant GetProperty(int id, const QString& name) {
    const DBusMenuItems items = exporter_->groupProperties({id}, {name});
    if (items.isEmpty()) {
      refuse(id);
      return {};
    }
    // A value left unsaid is the default; an empty value cannot go on the bus.
    const QVariant value = items.constFirst().properties.value(name, defaultOf(name));
    // Only a bus call can be answered with an error; a direct call just gets the invalid value.
    if (!value.isValid() && exporter_->calledFromDBus()) {
      exporter_->sendErrorReply(QDBusError::InvalidArgs, QString("a menu entry has no property \"%1\"").arg(name));
    }
    return QDBusVariant(value);
  }

  void Event(int id, const QString& eventId, const QDBusVariant&, uint) {
    if (!exporter_->panelEvent(id, eventId)) {
      refuse(id);
    }
  }

  // Unknown ids are returned instead of refused, so one bad id does not fail the whole group.
  QList<int> EventGroup(const QList<grellan::DBusMenuEvent>& events) {
    QList<int> unknown;
    for (const DBusMenuEvent& event : events) {
      if (!exporter_->panelEvent(event.id, event.eventId)) {
        unknown.append(event.id);
      }
    }
    return unknown;
  }

  bool AboutToShow(int id) {
    const auto needsUpdate = exporter_->aboutToShow(id);
    if (!needsUpdate) {
      refuse(id);
    }
    // An unknown id is refused and still answered false.
    return needsUpdate.value_or(false);
  }

  // A known entry without a submenu gives false, so it lands in neither list.
  QList<int> AboutToShowGroup(const QList<int>& ids, QList<int>& idErrors) {
    QList<int> updatesNeeded;
    for (const int id : ids) {
      const auto needsUpdate = exporter_->aboutToShow(id);
      if (!needsUpdate) {
        idErrors.append(id);
      } else if (*needsUpdate) {
        updatesNeeded.append(id);
      }
    }
    return updatesNeeded;
  }

signals:
  // Spelled out: the bus knows the lists by these names, not by their aliases.
  void ItemsPropertiesUpdated(const QList<grellan::DBusMenuItem>& updatedProps,
                              const QList<grellan::DBusMenuItemKeys>& removedProps);
  void LayoutUpdated(uint revision, int parent);
  void ItemActivationRequested(int id, uint timestamp);

private:
  // The call's context is the exporter's, the object the adaptor serves.
  void refuse(int id) {
    // Outside a bus call there is no message to answer, so nothing is sent.
    if (exporter_->calledFromDBus()) {
      exporter_->sendErrorReply(QDBusError::InvalidArgs, QString("no menu entry has the id %1").arg(id));
    }
  }

  DBusMenuExporter* exporter_;
};

DBusMenuExporter::DBusMenuExporter(QMenu& menu, QDBusConnection bus, QString path)
    : menu_(menu),
      bus_(std::move(bus)),
      path_(std::move(path)),
      panelsLeaving_({}, bus_, QDBusServiceWatcher::WatchForUnregistration) {
  registerDBusMenuTypes();
  // A panel gone from the bus is dropped from the watch and from the showing set, so
  // shownByPanel() turns false without a "closed" event.
  connect(&panelsLeaving_, &QDBusServiceWatcher::serviceUnregistered, this, [this](const QString& panel) {
    panelsLeaving_.removeWatchedService(panel);
    showingPanels_.remove(panel);
  });
  new DBusMenuAdaptor(this);
  // Zero interval, single shot: each change restarts it, and all changes of one event-loop turn go
  // out in one announce().
  announcement_.setSingleShot(true);
  announcement_.setInterval(0);
  connect(&announcement_, &QTimer::timeout, this, &DBusMenuExporter::announce);
  // Only the top menu is watched now; a submenu is watched once a layout reaches it.
  watch(menu_);
  // After the adaptor exists, so QtDBus finds it on the object; when the path is taken,
  // registered_ stays false and the destructor unregisters nothing.
  registered_ = bus_.registerObject(path_, this);
}

DBusMenuExporter::~DBusMenuExporter() {
  if (registered_) {
    bus_.unregisterObject(path_);
  }
}

int DBusMenuExporter::idOf(QAction* action) {
  auto found = ids_.constFind(action);
  if (found != ids_.constEnd()) {
    return *found;
  }
  // The first three actions a layout reaches get 1, 2 and 3.
  const int id = nextId_++;
  ids_.insert(action, id);
  actions_.insert(id, action);
  // An id is never given again, so a panel that still holds an entry that went finds nothing under it.
  connect(action, &QObject::destroyed, this, [this, action, id] {
    ids_.remove(action);
    actions_.remove(id);
    told_.remove(id);
    changedItems_.remove(id);
  });
  return id;
}

QMenu* DBusMenuExporter::childrenOf(int id) const {
  if (id == topId) {
    return &menu_;
  }
  // Null for an unknown id and, through QPointer, for a destroyed action.
  const QAction* action = actions_.value(id);
  return action != nullptr ? action->menu() : nullptr;
}

int DBusMenuExporter::parentIdOf(const QMenu* menu) const {
  if (menu == &menu_) {
    return topId;
  }
  // A linear search for the action whose submenu is `menu`; no owner found, or a null from a
  // failed cast, counts as the top.
  for (auto entry = actions_.constBegin(); entry != actions_.constEnd(); ++entry) {
    if (*entry != nullptr && (*entry)->menu() == menu) {
      return entry.key();
    }
  }
  return topId;
}

void DBusMenuExporter::noteCaller() {
  if (calledFromDBus()) {
    emit calledBy(message().service());
  }
}

std::optional<DBusMenuLayout> DBusMenuExporter::layout(int parentId, int depth, const QStringList& names) {
  noteCaller();
  // Checked apart from childrenOf: a known entry without a submenu still gives a layout of itself,
  // with no children.
  if (parentId != topId && actions_.value(parentId) == nullptr) {
    return std::nullopt;
  }
  return layoutOf(parentId, childrenOf(parentId), depth, names);
}

DBusMenuLayout DBusMenuExporter::layoutOf(int id, QMenu* children, int depth, const QStringList& names) {
  DBusMenuLayout layout{id, onlyNamed(propertiesOf(id), names), {}};
  // A negative depth means every level and is passed down unchanged; depth 1 on the top gives the
  // top and its direct entries, each with depth 0 and so no children.
  if (children == nullptr || depth == 0) {
    return layout;
  }
  // From here on a change inside this submenu is announced.
  watch(*children);
  for (QAction* action : children->actions()) {
    layout.children.append(layoutOf(idOf(action), action->menu(), depth < 0 ? depth : depth - 1, names));
  }
  return layout;
}

DBusMenuItems DBusMenuExporter::groupProperties(const QList<int>& ids, const QStringList& names) {
  noteCaller();
  DBusMenuItems items;
  for (const int id : ids) {
    // Unknown ids are skipped, not refused.
    if (id == topId || actions_.value(id) != nullptr) {
      items.append({id, onlyNamed(propertiesOf(id), names)});
    }
  }
  return items;
}

QVariantMap DBusMenuExporter::propertiesOf(int id) {
  QVariantMap properties;
  const QAction* action = actions_.value(id);
  if (id == topId) {
    properties.insert("children-display", "submenu");
  } else if (action != nullptr) {
    // Default values (enabled, visible, a standard entry) go unsaid, as the protocol allows.
    if (action->isSeparator()) {
      properties.insert("type", "separator");
    } else {
      properties.insert("label", labelOf(action->text()));
    }
    // Qt disables a hidden action too; a hidden entry is only hidden.
    if (!action->isVisible()) {
      properties.insert("visible", false);
    } else if (!action->isEnabled()) {
      properties.insert("enabled", false);
    }
    if (!action->shortcut().isEmpty()) {
      properties.insert("shortcut", QVariant::fromValue(shortcutOf(action->shortcut())));
    }
    if (action->isCheckable()) {
      // Checkable actions in an exclusive group are radio entries; a non-exclusive group or none
      // gives a checkmark.
      const bool radio = action->actionGroup() != nullptr && action->actionGroup()->isExclusive();
      properties.insert("toggle-type", radio ? "radio" : "checkmark");
      properties.insert("toggle-state", action->isChecked() ? 1 : 0);
    }
    if (action->menu() != nullptr) {
      properties.insert("children-display", "submenu");
    }
  }
  // Every read, for a layout or a property call too, updates what the panels were told, so
  // announce() compares against the last handout.
  told_.insert(id, properties);
  return properties;
}

bool DBusMenuExporter::panelEvent(int id, const QString& eventId) {
  noteCaller();
  QAction* action = actions_.value(id);
  if (id != topId && action == nullptr) {
    return false;
  }
  // An empty name stands for a direct call: counted as showing, never watched.
  const QString panel = calledFromDBus() ? message().service() : QString();
  if (id == topId && eventId == "opened") {
    showingPanels_.insert(panel);
    if (!panel.isEmpty()) {
      watchLeaving(panelsLeaving_, panel);
    }
    emit panelShowing();
  } else if (id == topId && eventId == "closed") {
    showingPanels_.remove(panel);
    panelsLeaving_.removeWatchedService(panel);
  } else if (action != nullptr && eventId == "clicked" && action->isEnabled() && action->isVisible() &&
             !action->isSeparator() && action->menu() == nullptr) {
    // After the answer: the action may quit the application or open a window that waits for the panel.
    QTimer::singleShot(0, action, &QAction::trigger);
  }
  // A known id answers true whatever the event; a click on a disabled, hidden, separator or
  // submenu entry does nothing.
  return true;
}

std::optional<bool> DBusMenuExporter::aboutToShow(int id) {
  noteCaller();
  QMenu* menu = childrenOf(id);
  if (id != topId && actions_.value(id) == nullptr) {
    return std::nullopt;
  }
  if (menu == nullptr) {
    // A known entry without a submenu has nothing to show.
    return false;
  }
  if (id == topId) {
    emit panelShowing();
  }
  // The menu brings its entries up to date as it would before Qt shows it; the panel hears of the changes
  // before it reads the layout.
  emit menu->aboutToShow();
  // The panel takes a true as needing to reread, which is whether announce() sent anything.
  return announce();
}

void DBusMenuExporter::watch(QMenu& menu) { menu.installEventFilter(this); }

bool DBusMenuExporter::eventFilter(QObject* watched, QEvent* event) {
  const auto type = event->type();
  if (type == QEvent::ActionAdded || type == QEvent::ActionRemoved) {
    const int parent = parentIdOf(qobject_cast<QMenu*>(watched));
    // Changes under one parent keep it; changes under two parents before the announcement widen it
    // to the top. Adding to submenu 5 and then to submenu 7 announces parent 0.
    changedParent_ = layoutChanged_ && changedParent_ != parent ? topId : parent;
    layoutChanged_ = true;
    announcement_.start();
  } else if (type == QEvent::ActionChanged) {
    auto* action = static_cast<QActionEvent*>(event)->action();
    // Only entries that already have an id, those a panel was handed, are noted.
    if (const auto id = ids_.constFind(action); id != ids_.constEnd()) {
      changedItems_.insert(*id);
      announcement_.start();
    }
  }
  // Never swallows the event; the menu still handles it.
  return QObject::eventFilter(watched, event);
}

bool DBusMenuExporter::announce() {
  // Stopped so a direct call from aboutToShow is not followed by a second, empty announcement.
  announcement_.stop();
  if (layoutChanged_) {
    layoutChanged_ = false;
    // A new layout makes the panel reread everything, so pending item changes go with it.
    changedItems_.clear();
    // Starts at 1, so the first layout announcement carries revision 2.
    ++revision_;
    emit layoutUpdated(revision_, changedParent_);
    return true;
  }
  DBusMenuItems updated;
  DBusMenuItemKeysList removed;
  for (const int id : std::as_const(changedItems_)) {
    // An id never handed out compares against an empty map, so all its properties are sent.
    const QVariantMap before = told_.value(id);
    const QVariantMap now = propertiesOf(id);
    // An entry changed and changed back before the announcement is not sent.
    if (now == before) {
      continue;
    }
    updated.append({id, now});
    QStringList gone;
    // A key held before and absent now went back to its default: an action enabled again loses
    // "enabled": false, sent among the removed keys.
    for (auto entry = before.constBegin(); entry != before.constEnd(); ++entry) {
      if (!now.contains(entry.key())) {
        gone.append(entry.key());
      }
    }
    if (!gone.isEmpty()) {
      removed.append({id, gone});
    }
  }
  changedItems_.clear();
  if (updated.isEmpty()) {
    return false;
  }
  emit itemsPropertiesUpdated(updated, removed);
  return true;
}

} // namespace grellan

#include "DBusMenuExporter.moc"
