#include "shell/AppMenu.hpp"

#include "shell/AppDelegate.hpp"
#include "shell/SharedMenuItems.hpp"

#include <QMouseEvent>
#include <QWindow>

#include <chrono>

namespace grellan {
namespace {

// From the press that closes the menu to the icon's news of the click: the release, then the panel's call.
constexpr std::chrono::milliseconds sameClick{500};
// How long the menu tries to take the pointer and the keyboard that a panel held as it opened, and how often.
constexpr std::chrono::milliseconds grabBound{2000};
constexpr std::chrono::milliseconds grabInterval{50};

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
  grabRetry_.setInterval(grabInterval);
  // Qt tells a grab that another program holds as taken, so the menu asks again and again: once the panel
  // lets go, the next ask takes it, and the ones after it change nothing.
  connect(&grabRetry_, &QTimer::timeout, this, [this] {
    QWindow* window = windowHandle();
    if (window == nullptr || !isVisible() || sinceShown_.elapsed() > grabBound.count()) {
      grabRetry_.stop();
      return;
    }
    window->setKeyboardGrabEnabled(true);
    window->setMouseGrabEnabled(true);
  });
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

// Opened for a panel's click, the menu finds the pointer (X11) held by the panel, until the button is released:
// Qt's grab then fails, and neither Escape nor a click outside would reach the menu.
void AppMenu::showEvent(QShowEvent* event) {
  QMenu::showEvent(event);
  sinceShown_.start();
  grabRetry_.start();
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
