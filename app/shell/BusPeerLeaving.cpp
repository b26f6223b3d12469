/*
 * Puts `peer` under the watch first and only then asks the bus asynchronously whether the name
 * still has an owner. An answer of no makes the watcher emit serviceUnregistered itself, so a peer
 * that left in that gap reaches the same slots as one seen going.
 */
#include "shell/BusPeerLeaving.hpp"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>

namespace grellan {

void watchLeaving(QDBusServiceWatcher& watcher, const QString& peer) {
  watcher.addWatchedService(peer);
  const QDBusMessage ask = QDBusMessage::createMethodCall("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                          "org.freedesktop.DBus", "NameHasOwner")
                           << peer;
  // Parented to `watcher`, so a pending answer goes with the watcher; a finished one deletes
  // itself once control is back in the event loop.
  auto* answer = new QDBusPendingCallWatcher(watcher.connection().asyncCall(ask), &watcher);
  QObject::connect(answer, &QDBusPendingCallWatcher::finished, &watcher,
                   [&watcher, peer](QDBusPendingCallWatcher* call) {
                     call->deleteLater();
                     const QDBusPendingReply<bool> owned = *call;
                     // Still watched: its leaving was not told yet, nor was the watch dropped meanwhile.
                     if (!owned.isError() && !owned.value() && watcher.watchedServices().contains(peer)) {
                       emit watcher.serviceUnregistered(peer);
                     }
                   });
}

} // namespace grellan
