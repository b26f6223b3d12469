/*
 * Builds the engine facade on its store file and pushes the stored Vim key into it, once at
 * construction and again whenever that default changes elsewhere.
 */
#include "services/GrellanKit_.hpp"

#include "platform/UserDefaults.hpp"
#include "services/DefaultsKeys.hpp"

namespace grellan {

GrellanKit_::GrellanKit_(const QString& engineFile)
    : kit_(engineFile),
      vimKeyElsewhere_(UserDefaults::standard().observeChangesElsewhere(
          DefaultsKeys::vimKey, [this](const auto&) { kit_.setVimKeyVimKey(storedVimKey()); })) {
  kit_.setVimKeyVimKey(storedVimKey());
}

QString GrellanKit_::storedVimKey() {
  return UserDefaults::standard().stringValue(DefaultsKeys::vimKey).value_or(defaultVimKey);
}

} // namespace grellan
