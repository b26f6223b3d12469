#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

namespace grellan {

// Where the user defaults keep their values.
class UserDefaultsStorage {
public:
  virtual ~UserDefaultsStorage() = default;
  virtual std::optional<QVariant> read(const QString& key) const = 0;
  virtual void write(const QString& key, const QVariant& value) = 0;
  virtual void remove(const QString& key) = 0;
  // Whether a value that reads as text was stored as text: the settings file keeps numbers and
  // Booleans bare and texts quoted, and both read back as text.
  virtual bool storedAsText(const QString& key) const = 0;
  // `changed` is called with the keys whose values another program changed, once the storage holds the new
  // values. A storage nothing else writes never calls it.
  virtual void onChangedElsewhere(const std::function<void(const QStringList& keys)>& changed) { (void)changed; }
};

// The settings file $XDG_CONFIG_HOME/grellan/grellan.conf, shared with the programs that edit it
// (SettingsStore.cpp).
std::unique_ptr<UserDefaultsStorage> makeSettingsStorage();
// Values held in memory only, for tests.
std::unique_ptr<UserDefaultsStorage> makeMemoryStorage();

} // namespace grellan
