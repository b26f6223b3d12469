#pragma once

#include "platform/ObservationToken.hpp"
#include "platform/ObserverRegistry.hpp"
#include "platform/UserDefaultsStorage.hpp"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

namespace grellan {

// The application's settings: typed reads that tell an absent key from a stored value, writes, and
// observation of a key. Every write or removal notifies that key's observers synchronously, and a change
// another program made to the storage notifies the observers of each key whose value it changed, as a write
// would. Main thread only.
class UserDefaults final {
public:
  // Called with the stored value, or nothing when the key is absent.
  using Observer = std::function<void(const std::optional<QVariant>&)>;

  explicit UserDefaults(std::unique_ptr<UserDefaultsStorage> storage);
  UserDefaults(const UserDefaults&) = delete;
  UserDefaults& operator=(const UserDefaults&) = delete;

  // The process's defaults: the settings file unless another one was installed.
  static UserDefaults& standard();
  // Installs the process's defaults (null: back to the settings file); returns the previous one.
  static std::unique_ptr<UserDefaults> setStandard(std::unique_ptr<UserDefaults> replacement);

  std::optional<QVariant> value(const QString& key) const;
  std::optional<bool> boolValue(const QString& key) const;
  std::optional<qint64> integerValue(const QString& key) const;
  std::optional<double> doubleValue(const QString& key) const;
  std::optional<QString> stringValue(const QString& key) const;
  std::optional<QStringList> stringListValue(const QString& key) const;

  void setValue(const QString& key, const QVariant& value);
  void remove(const QString& key);

  // With `initial`, the observer is called once at once with the current value; then after every
  // write or removal of the key, here or elsewhere.
  ObservationToken observe(const QString& key, bool initial, Observer observer);
  // Called with the new value after the key's observers whenever another program changed it; never for a
  // change made here. For what a change made in a window does where that window is not open.
  ObservationToken observeChangesElsewhere(const QString& key, Observer observer);
  // How many observers follow the key.
  std::size_t observerCount(const QString& key) const { return observers_.count(key); }

private:
  std::unique_ptr<UserDefaultsStorage> storage_;
  ObserverRegistry<std::optional<QVariant>> observers_;
  ObserverRegistry<std::optional<QVariant>> elsewhereObservers_;
};

} // namespace grellan
