/*
 * Tutorial page that waits until the two Hobbard processes are allowed in Input Monitoring. It
 * builds one column for the not-permitted state and one for the permitted state, and shows exactly
 * one of them, chosen again on each change the backend signals.
 */
#include "tutorial/EnableHobbardDaemons.hpp"

#include "services/Hobbard.hpp"

#include <QVBoxLayout>

namespace grellan {

Tutorial::EnableHobbardDaemons::EnableHobbardDaemons(Binding<int> tutorialStep, Hobbard& hobbard,
                                                     std::function<void()> showIndicator, QWidget* parent)
    : Page(std::move(tutorialStep), parent), hobbard_(hobbard) {
  notPermitted_ = column(
      {text(Tutorial::tr("Enable \"hobbard_grabber\" and \"hobbard_observer\" processes in Input Monitoring"), false),
       nullptr, image(ImageResource::inputMonitoring()), nullptr,
       buttonRow({button(Tutorial::tr("Back"), [this] { step(-1); })})});

  permitted_ = column({text(Tutorial::tr("Enable Hobbard daemons"), true), nullptr,
                       status(Tutorial::tr("\"hobbard_grabber\" and \"hobbard_observer\" enabled")), nullptr,
                       buttonRow({button(Tutorial::tr("Continue"),
                                         [this, showIndicator = std::move(showIndicator)] {
                                           step(+1);
                                           // The next page's choice moves a visible indicator.
                                           showIndicator();
                                         }),
                                  button(Tutorial::tr("Back"), [this] { step(-1); })})});

  auto* layout = new QVBoxLayout(this);
  // Zero margins: the columns carry their own padding in their button rows and padded headings.
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(notPermitted_);
  layout->addWidget(permitted_);
  // Shown once for the state at construction; the connection kept in connections_ is cut when the
  // page leaves.
  showLayout();
  connections_.push_back(
      connect(&hobbard_, &Hobbard::inputMonitoringNotPermittedChanged, this, [this] { showLayout(); }));
}

void Tutorial::EnableHobbardDaemons::showLayout() {
  const bool notPermitted = hobbard_.inputMonitoringNotPermitted();
  // The two columns are always set opposite, and the page's accessible name is rebuilt from
  // whichever heading now shows.
  notPermitted_->setVisible(notPermitted);
  permitted_->setVisible(!notPermitted);
  nameAfterHeading();
}

} // namespace grellan
