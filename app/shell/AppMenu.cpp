#include "shell/AppMenu.hpp"

#include "shell/AppDelegate.hpp"
#include "shell/SharedMenuItems.hpp"

#include <QMouseEvent>

#include <chrono>

namespace grellan {
namespace {

// From the press that closes the menu to the icon's news of the click: the release, then the panel's call.
constexpr std::chrono::milliseconds sameClick{500};

} // namespace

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

bool AppMenu::clickClosesIt() const {
  return isVisible() || (sinceClosedByClick_.isValid() && sinceClosedByClick_.elapsed() < sameClick.count());
}

void AppMenu::popUpOrClose(const QPoint& position) {
  if (clickClosesIt()) {
    hide();
  } else {
    popup(position);
  }
}

void AppMenu::mousePressEvent(QMouseEvent* event) {
  if (!rect().contains(event->position().toPoint())) {
    sinceClosedByClick_.start();
  }
  QMenu::mousePressEvent(event);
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
