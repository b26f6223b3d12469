#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <optional>

namespace grellan {

// The keys and values of the "Desktop Entry" group of a desktop entry file's text; empty when the text
// has no such group. Nothing when a key comes twice in that group (two groups of that name count as one):
// desktops differ on which of its values counts, so the entry says nothing certain.
std::optional<QHash<QString, QString>> desktopEntryKeys(const QByteArray& text);

// The Exec= value of a desktop entry that starts the program at this path: the path as one quoted
// argument, escaped so that no character of it ends the line, the quote or the value, or reads as a
// field code. A path holding "%" is started through /bin/sh.
QString desktopEntryExec(const QString& program);

} // namespace grellan
