#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

namespace grellan {

// The keys and values of the "Desktop Entry" group of a desktop entry file's text, each key's first
// value; empty when the text has no such group.
QHash<QString, QString> desktopEntryKeys(const QByteArray& text);

// Whether a key comes twice in that group (two groups of that name count as one), where launchers
// differ on which value counts.
bool desktopEntryRepeatsAKey(const QByteArray& text);

// The Exec= value of a desktop entry that starts the program at this path: the path as one quoted
// argument, escaped so that no character of it ends the line, the quote or the value, or reads as a
// field code. A path holding "%" is started through /bin/sh.
QString desktopEntryExec(const QString& program);

} // namespace grellan
