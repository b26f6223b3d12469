/*
 * Every read and write goes through the one storage given at construction. Typed reads convert
 * what it returns and give nothing when the key is absent or the value does not convert. Writes
 * and removals here notify only the plain observers. A change the storage reports from elsewhere
 * is read back once per registry and goes first to the plain observers, then to the elsewhere
 * ones. A removed key arrives as nothing, since value() finds it absent.
 */
#include "platform/UserDefaults.hpp"

#include "platform/Installed.hpp"

#include <QMap>

#include <memory>
#include <utility>

namespace grellan {
namespace {

// Values in memory only.
class MemoryStorage final : public UserDefaultsStorage {
public:
  std::optional<QVariant> read(const QString& key) const override {
    const auto found = values_.constFind(key);
    if (found == values_.constEnd()) {
      return std::nullopt;
    }
    return found.value();
  }

  void write(const QString& key, const QVariant& value) override { values_.insert(key, value); }
  void remove(const QString& key) override { values_.remove(key); }
  // Every key counts as text here, so stringListValue reads any stored QString as a list: "a"
  // gives {"a"} and "" gives {}.
  bool storedAsText(const QString&) const override { return true; }

private:
  QMap<QString, QVariant> values_;
};

} // namespace

std::unique_ptr<UserDefaultsStorage> makeMemoryStorage() { return std::make_unique<MemoryStorage>(); }

UserDefaults::UserDefaults(std::unique_ptr<UserDefaultsStorage> storage) : storage_(std::move(storage)) {
  // Runs once the storage holds the new values, so value(key) reads what the other program wrote.
  storage_->onChangedElsewhere([this](const QStringList& keys) {
    for (const QString& key : keys) {
      observers_.deliver(key, value(key));
      elsewhereObservers_.deliver(key, value(key));
    }
  });
}

UserDefaults& UserDefaults::standard() {
  return Installed<UserDefaults>::get([] { return std::make_unique<UserDefaults>(makeSettingsStorage()); });
}

std::unique_ptr<UserDefaults> UserDefaults::setStandard(std::unique_ptr<UserDefaults> replacement) {
  return Installed<UserDefaults>::replace(std::move(replacement));
}

std::optional<QVariant> UserDefaults::value(const QString& key) const { return storage_->read(key); }

// The settings file keeps text, so each typed read also accepts the text form of its type.
std::optional<bool> UserDefaults::boolValue(const QString& key) const {
  const auto stored = value(key);
  if (!stored) {
    return std::nullopt;
  }
  // A Bool is taken as it is. Otherwise the text "true" or "false" decides. Otherwise any number
  // decides, non-zero being true: "2" gives true, "0.0" gives false, and "yes" gives nothing.
  if (stored->typeId() == QMetaType::Bool) {
    return stored->toBool();
  }
  const QString text = stored->toString();
  if (text == "true" || text == "false") {
    return text == "true";
  }
  bool ok = false;
  const double number = stored->toDouble(&ok);
  return ok ? std::optional<bool>(number != 0.0) : std::nullopt;
}

std::optional<qint64> UserDefaults::integerValue(const QString& key) const {
  const auto stored = value(key);
  if (!stored) {
    return std::nullopt;
  }
  bool ok = false;
  // Text must read as a whole integer: "12" gives 12, while "1.5" or "abc" give nothing rather
  // than a truncated or zero value.
  const qlonglong number = stored->toLongLong(&ok);
  return ok ? std::optional<qint64>(number) : std::nullopt;
}

std::optional<double> UserDefaults::doubleValue(const QString& key) const {
  const auto stored = value(key);
  if (!stored) {
    return std::nullopt;
  }
  bool ok = false;
  const double number = stored->toDouble(&ok);
  return ok ? std::optional<double>(number) : std::nullopt;
}

std::optional<QString> UserDefaults::stringValue(const QString& key) const {
  const auto stored = value(key);
  // The list type is refused outright, so a stored list never comes back as a string even where
  // QVariant could convert it.
  if (!stored || !stored->canConvert<QString>() || stored->typeId() == QMetaType::QStringList) {
    return std::nullopt;
  }
  return stored->toString();
}

std::optional<QStringList> UserDefaults::stringListValue(const QString& key) const {
  const auto stored = value(key);
  if (!stored) {
    return std::nullopt;
  }
  if (stored->typeId() == QMetaType::QStringList || stored->typeId() == QMetaType::QVariantList) {
    return stored->toStringList();
  }
  // The settings file reads a one-element list back as plain text, and an empty one as "".
  if (stored->typeId() == QMetaType::QString && storage_->storedAsText(key)) {
    const QString text = stored->toString();
    return text.isEmpty() ? QStringList() : QStringList{text};
  }
  return std::nullopt;
}

void UserDefaults::setValue(const QString& key, const QVariant& value) {
  // The storage is written first, so an observer that calls value(key) sees the new value.
  // Observers get the value as passed, not as read back.
  storage_->write(key, value);
  observers_.deliver(key, value);
}

void UserDefaults::remove(const QString& key) {
  storage_->remove(key);
  observers_.deliver(key, std::nullopt);
}

ObservationToken UserDefaults::observeChangesElsewhere(const QString& key, Observer observer) {
  return elsewhereObservers_.add(key, std::move(observer));
}

ObservationToken UserDefaults::observe(const QString& key, bool initial, Observer observer) {
  if (initial) {
    // The initial call comes before the observer is registered, so it runs exactly once even when
    // the value is absent.
    observer(value(key));
  }
  return observers_.add(key, std::move(observer));
}

} // namespace grellan
