#pragma once

#include <QByteArray>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace grellan {

// The settings as the text of an INI file that QSettings reads back to the same values: keys under
// [General] ("/" in a key names a group), lists comma-separated, strings quoted. Made in memory, so
// a save needs no file but the settings file itself. The texts of `scalarKeys` (see below) stay bare.
QByteArray settingsText(const QMap<QString, QVariant>& values, const QSet<QString>& scalarKeys);

// One value as settingsText writes it, bare when `scalar` (see below) and it reads as a number or a
// Boolean: two values the file holds alike are one setting.
QString settingsValueText(const QVariant& value, bool scalar);

// Of `keys`, those whose value the text holds bare, not quoted, as a number or a Boolean. QSettings
// reads them back as text, but settingsText writes every text in quotes and only numbers and
// Booleans bare.
QSet<QString> scalarKeys(const QByteArray& text, const QStringList& keys);

} // namespace grellan
