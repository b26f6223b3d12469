#pragma once

#include <QDBusArgument>
#include <QDBusVariant>
#include <QList>
#include <QMetaType>
#include <QStringList>
#include <QVariantMap>

namespace grellan {

// The values of the exported-menu protocol (com.canonical.dbusmenu) as they travel on the bus.

// An entry with its children, as GetLayout gives it: (ia{sv}av), each child a variant holding a layout.
struct DBusMenuLayout {
  int id = 0;
  QVariantMap properties;
  QList<DBusMenuLayout> children;
};

// An entry's properties: (ia{sv}).
struct DBusMenuItem {
  int id = 0;
  QVariantMap properties;
};
using DBusMenuItems = QList<DBusMenuItem>;

// The names of an entry's properties that went back to their defaults: (ias).
struct DBusMenuItemKeys {
  int id = 0;
  QStringList names;
};
using DBusMenuItemKeysList = QList<DBusMenuItemKeys>;

// One event of EventGroup: (isvu).
struct DBusMenuEvent {
  int id = 0;
  QString eventId;
  QDBusVariant data;
  uint timestamp = 0;
};
using DBusMenuEvents = QList<DBusMenuEvent>;

// A shortcut: one list of names ("Control", "Alt", "Shift", "Super", then the key) per key press.
using DBusMenuShortcut = QList<QStringList>;

// Makes the types above known to Qt's D-Bus marshalling; safe to call more than once.
void registerDBusMenuTypes();

QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenuLayout& layout);
const QDBusArgument& operator>>(const QDBusArgument& argument, DBusMenuLayout& layout);
QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenuItem& item);
const QDBusArgument& operator>>(const QDBusArgument& argument, DBusMenuItem& item);
QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenuItemKeys& keys);
const QDBusArgument& operator>>(const QDBusArgument& argument, DBusMenuItemKeys& keys);
QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenuEvent& event);
const QDBusArgument& operator>>(const QDBusArgument& argument, DBusMenuEvent& event);

} // namespace grellan

Q_DECLARE_METATYPE(grellan::DBusMenuLayout)
Q_DECLARE_METATYPE(grellan::DBusMenuItem)
Q_DECLARE_METATYPE(grellan::DBusMenuItemKeys)
Q_DECLARE_METATYPE(grellan::DBusMenuEvent)
