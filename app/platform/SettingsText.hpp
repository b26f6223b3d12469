#pragma once

#include <QByteArray>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

namespace grellan {

// `text`, an INI file, with the key's entry set to `valueText` (nothing: removed) and every other line as
// it was: other sections, comments and the texts of other values stay for the programs that wrote them. A
// key it does not hold yet goes at the end of [General], made when missing; "/" in a key names a group.
QByteArray withSetting(const QByteArray& text, const QString& key, const std::optional<QString>& valueText);

// The same for an entry named as the file names it, with its section's name and "\\" before it unless that
// is [General]: what changedEntries hands out.
QByteArray withEntry(const QByteArray& text, const QString& name, const std::optional<QString>& valueText);

// The entries whose value text differs between two texts of a file, by name as withEntry takes it, with
// their value text in `after` (nothing: gone).
QMap<QString, std::optional<QString>> changedEntries(const QByteArray& before, const QByteArray& after);

// One value as withSetting takes it, bare when `scalar` (see below) and it reads as a number or a
// Boolean: two values the file holds alike are one setting.
QString settingsValueText(const QVariant& value, bool scalar);

// Of `keys`, those whose value the text holds bare, not quoted, as a number or a Boolean. QSettings
// reads them back as text, but settingsValueText writes every text in quotes and only numbers and
// Booleans bare.
QSet<QString> scalarKeys(const QByteArray& text, const QStringList& keys);

} // namespace grellan
