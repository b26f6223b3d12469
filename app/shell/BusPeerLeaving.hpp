#pragma once

#include <QString>

class QDBusServiceWatcher;

namespace grellan {

// Adds `peer` to what `watcher` watches leave the bus, also when the peer left before the watch took hold
// (it called and went at once): the bus is then asked whether the peer is still there, an answer that comes
// after the watch is in place, and `watcher` tells of a peer gone as if it had seen it go.
void watchLeaving(QDBusServiceWatcher& watcher, const QString& peer);

} // namespace grellan
