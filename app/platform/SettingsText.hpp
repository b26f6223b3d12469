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
// key held more than once has each of its entries set; a key it does not hold yet goes at the end of its
// section ([General], or the group a "/" in the key names), made when missing. No edit removes a section
// header or gives a section a second entry of a key.
QByteArray withSetting(const QByteArray& text, const QString& key, const std::optional<QString>& valueText);

// The keys whose value differs between two texts of a file, as withSetting takes them, with their value text
// in `after` (nothing: gone). Values compare as settingsValueText writes them: the same value written again
// in another form is no change.
QMap<QString, std::optional<QString>> changedEntries(const QByteArray& before, const QByteArray& after);

// One value as withSetting takes it, bare when `scalar` (see below) and it reads as a number or a
// Boolean: two values the file holds alike are one setting.
QString settingsValueText(const QVariant& value, bool scalar);

// Of `keys`, those whose value the text holds bare, not quoted, as a number or a Boolean. They read back
// as text, but settingsValueText writes every text in quotes and only numbers and Booleans bare.
QSet<QString> scalarKeys(const QByteArray& text, const QStringList& keys);

} // namespace grellan
