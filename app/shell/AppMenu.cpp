#include "shell/AppMenu.hpp"

#include "shell/AppDelegate.hpp"
#include "shell/SharedMenuItems.hpp"

namespace grellan {

AppMenu::AppMenu(QWidget* parent)
    : QMenu(parent),
      settings_(addSettingsItem(*this, {})),
      toggleIndicator_(addAction(tr("Hide indicator"), [this] { showHideIndicatorWindow(); })),
      about_(nullptr),
      quit_(nullptr) {
  addSeparator();
  about_ = addAboutItem(*this);
  quit_ = addQuitItem(*this, {});
  // Before Qt or a panel shows it, the item names what it will do to the indicator as it is now.
  connect(this, &QMenu::aboutToShow, this, &AppMenu::followIndicator);
  followIndicator();
}

QString AppMenu::toggleIndicatorTitle() const { return toggleIndicator_->text(); }

void AppMenu::followIndicator() {
  const bool shown = appDelegate() == nullptr || appDelegate()->windowManager().indicatorWindow() != nullptr;
  toggleIndicator_->setText(shown ? tr("Hide indicator") : tr("Show indicator"));
}

void AppMenu::showHideIndicatorWindow() {
  if (appDelegate() == nullptr) {
    return;
  }
  appDelegate()->windowManager().showHideIndicatorWindow();
  followIndicator();
}

} // namespace grellan
