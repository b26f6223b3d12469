/*
 * A combo box that lists the names `keyNames_` supplies, selects the stored name `vimKey_` gives,
 * and passes each name the user picks to `setVimKey_`. It refills itself each time its popup
 * opens.
 */
#include "views/VimKeyPicker.hpp"

#include "platform/engine/GRKGrellanKit.hpp"
#include "views/Accessible.hpp"

namespace grellan {

VimKeyPicker::VimKeyPicker(std::function<QString()> vimKey, std::function<void(const QString&)> setVimKey,
                           KeyNames keyNames, QWidget* parent)
    : QComboBox(parent), vimKey_(std::move(vimKey)), setVimKey_(std::move(setVimKey)), keyNames_(std::move(keyNames)) {
  Accessible::install();
  setMaximumWidth(200);
  setSizeAdjustPolicy(QComboBox::AdjustToContents);
  // `activated` fires only when the user picks an item, not on the `setCurrentIndex` in `reload`,
  // so reloading never writes the setting back.
  connect(this, &QComboBox::activated, this, [this](int index) { setVimKey_(itemText(index)); });
  reload();
}

VimKeyPicker::KeyNames VimKeyPicker::defaultKeyNames() {
  return [] { return GRKGrellanKitKt::modifierKeys(); };
}

void VimKeyPicker::reload() {
  {
    // The blocker keeps the clear and refill from emitting index-change signals.
    const QSignalBlocker blocker(this);
    clear();
    addItems(keyNames_());
    // A stored name the engine does not list selects nothing; it stays stored until the user picks.
    setCurrentIndex(findText(vimKey_(), Qt::MatchExactly | Qt::MatchCaseSensitive));
  }
  Accessible::showChoiceInList(*this);
}

void VimKeyPicker::showPopup() {
  // Refilling first shows the names and stored key as they are now.
  reload();
  QComboBox::showPopup();
}

} // namespace grellan
