/*
 * Keeps the stored icon style and the stored menu-bar flag in agreement. chooseIconStyle writes
 * both for a choice made in this program. IconStylePair watches each key for changes made
 * elsewhere and posts a correction through context_, which runs after the store has finished its
 * delivery.
 */
#include "services/IconStylePair.hpp"

#include "platform/UserDefaults.hpp"
#include "services/DefaultsKeys.hpp"
#include "services/IndicatorTypes.hpp"

namespace grellan {
namespace {

// Only the "Menu bar" style shows the extra; every other stored string counts as hidden.
bool showsExtra(const QString& style) { return style == rawValue(IconStyle::MenuBar); }

} // namespace

QString storedIconStyle() {
  return UserDefaults::standard().stringValue(DefaultsKeys::iconStyle).value_or(rawValue(IconStyle::MenuBar));
}

bool storedMenuBarEnabled() { return UserDefaults::standard().boolValue(DefaultsKeys::menuBarEnabled).value_or(true); }

void chooseIconStyle(const QString& style) {
  UserDefaults& defaults = UserDefaults::standard();
  if (storedIconStyle() != style) {
    defaults.setValue(DefaultsKeys::iconStyle, style);
    defaults.setValue(DefaultsKeys::menuBarEnabled, showsExtra(style));
  } else if (storedMenuBarEnabled() != showsExtra(style)) {
    defaults.setValue(DefaultsKeys::menuBarEnabled, showsExtra(style));
  }
}

IconStylePair::IconStylePair()
    : iconStyleElsewhere_(UserDefaults::standard().observeChangesElsewhere(
          DefaultsKeys::iconStyle, [this](const auto&) { follow(DefaultsKeys::iconStyle); })),
      menuBarEnabledElsewhere_(UserDefaults::standard().observeChangesElsewhere(
          DefaultsKeys::menuBarEnabled, [this](const auto&) { follow(DefaultsKeys::menuBarEnabled); })) {}

void IconStylePair::follow(const QString& changedKey) {
  // Once the store has told everyone of the change: a write in the middle of its delivery would go out
  // between its announcements.
  QMetaObject::invokeMethod(
      &context_,
      [changedKey] {
        const QString style = storedIconStyle();
        const bool enabled = storedMenuBarEnabled();
        // A correction's own write makes them agree, so when it is reported back this returns
        // without writing.
        if (showsExtra(style) == enabled) {
          return;
        }
        if (changedKey == DefaultsKeys::iconStyle) {
          UserDefaults::standard().setValue(DefaultsKeys::menuBarEnabled, showsExtra(style));
        } else {
          UserDefaults::standard().setValue(DefaultsKeys::iconStyle,
                                            rawValue(enabled ? IconStyle::MenuBar : IconStyle::Hidden));
        }
      },
      Qt::QueuedConnection);
}

} // namespace grellan
