/*
 * Tutorial page for activating and allowing the virtual HID driver. It has three states: a prompt
 * to activate, an instruction to allow the driver once activation was pressed, and an enabled
 * state once the backend reports the driver loaded. The first two sit inside notLoaded_, which
 * shows while the driver is not loaded. showLayout picks the state from the backend's flag and the
 * page's own pressed flag, and fades in a part that was hidden.
 */
#include "tutorial/EnableVirtualHIDDevice.hpp"

#include "services/Hobbard.hpp"
#include "views/AboutView.hpp"
#include "views/Animation.hpp"
#include "views/Link.hpp"

#include <QVBoxLayout>

#include <cstdint>

namespace grellan {

Tutorial::EnableVirtualHIDDevice::EnableVirtualHIDDevice(Binding<int> tutorialStep, Hobbard& hobbard, QWidget* parent)
    : Page(std::move(tutorialStep), parent), hobbard_(hobbard) {
  activate_ =
      column({row({text(Tutorial::tr("grellan runs on"), false),
                   makeLink(Tutorial::tr("Hobbard"), AboutView::backendHomePage()),
                   text(Tutorial::tr("daemons. They need to be allowed."), false)}),
              nullptr, text(Tutorial::tr("First, \".Hobbard-VirtualHIDDevice-Manager\" needs to be activated"), false),
              nullptr,
              buttonRow({button(Tutorial::tr("Activate VirtualHIDDevice-Manager"),
                                [this] {
                                  // The outcome shows through the backend's state, not here.
                                  hobbard_.activateDriver([](std::int32_t) {});
                                  // Switches to the allow instructions at once, whatever the
                                  // activation call later reports.
                                  setActivatePressed(true);
                                }),
                         button(Tutorial::tr("Back"), [this] { step(-1); })})});

  allow_ = column(
      {text(Tutorial::tr("This process needs to be allowed in Security & Privacy System Preferences"), false), nullptr,
       image(ImageResource::dextAllow()), nullptr, buttonRow({button(Tutorial::tr("Back"), [this] { step(-1); })})});

  notLoaded_ = new QWidget;
  auto* notLoadedLayout = new QVBoxLayout(notLoaded_);
  notLoadedLayout->setContentsMargins(defaultPadding, defaultPadding, defaultPadding, defaultPadding);
  notLoadedLayout->addWidget(activate_);
  notLoadedLayout->addWidget(allow_);

  enabled_ = column({text(Tutorial::tr("Enable Hobbard daemons"), true), nullptr,
                     status(Tutorial::tr("\".Hobbard-VirtualHIDDevice-Manager\" enabled")), nullptr,
                     buttonRow({button(Tutorial::tr("Continue"),
                                       [this] {
                                         step(+1);
                                         // The backend's server and monitor are started only when
                                         // the user moves on from this page.
                                         hobbard_.startServerAndMonitor();
                                       }),
                                button(Tutorial::tr("Back"), [this] { step(-1); })})});

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(notLoaded_);
  layout->addWidget(enabled_);
  // No fade for the state the page opens in.
  showLayout(false);
  connections_.push_back(connect(&hobbard_, &Hobbard::driverNotLoadedChanged, this, [this] { showLayout(true); }));
}

void Tutorial::EnableVirtualHIDDevice::setActivatePressed(bool pressed) {
  activatePressed_ = pressed;
  showLayout(true);
}

void Tutorial::EnableVirtualHIDDevice::showLayout(bool animated) {
  const bool notLoaded = hobbard_.driverNotLoaded();
  // Chosen before visibility changes, so `changed` reads the old state. For example, with the
  // driver not loaded, pressing activate makes allow_ the target while it is still hidden, so it
  // fades in.
  QWidget* shown = !notLoaded ? enabled_ : activatePressed_ ? allow_ : activate_;
  // The second term covers a move from enabled back to not loaded, where the inner part may
  // already be visible inside a hidden notLoaded_.
  const bool changed = shown->isHidden() || (notLoaded && notLoaded_->isHidden());
  notLoaded_->setVisible(notLoaded);
  enabled_->setVisible(!notLoaded);
  activate_->setVisible(!activatePressed_);
  allow_->setVisible(activatePressed_);
  nameAfterHeading();
  if (animated && changed) {
    DefaultAnimation::fadeIn(*shown);
  }
}

} // namespace grellan
