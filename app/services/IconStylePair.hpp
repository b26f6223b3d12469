#pragma once

#include "platform/ObservationToken.hpp"

#include <QObject>
#include <QString>

namespace grellan {

// "iconStyle" and "menuBarEnabled" say one thing twice: the menu-bar extra shows exactly while the style
// is "Menu bar".

// The style as stored, "Menu bar" while absent.
QString storedIconStyle();
// Whether the menu-bar extra shows, as stored; true while absent or unreadable.
bool storedMenuBarEnabled();

// A choice of style: stores it and, in the same step, whether the extra shows. Choosing the style already
// stored writes only what is out of step, so the choice always shows or hides the extra as it says.
void chooseIconStyle(const QString& style);

// Keeps the pair in step after another program changed one of them, whatever window is open: the other key
// follows the one that changed. Nothing is written while they agree, so the pair never chases itself.
class IconStylePair final {
public:
  IconStylePair();

private:
  void follow(const QString& changedKey);

  // Drops what is still to follow when the pair goes.
  QObject context_;
  ObservationToken iconStyleElsewhere_;
  ObservationToken menuBarEnabledElsewhere_;
};

} // namespace grellan
