/*
 * Builds the Indicator tab: a location picker and two sliders, each tied to a user-defaults key.
 * sliderRow maps the key's 0.0 to 1.0 value onto integer positions 0 to sliderSteps and back. It
 * writes the key on every slider move and resets the slider from an observer of the key. centred
 * places each row, and every observation token ends up in the view's observations_.
 */
#include "settings/IndicatorSettingsView.hpp"

#include "platform/UserDefaults.hpp"
#include "services/DefaultsKeys.hpp"
#include "views/Accessible.hpp"
#include "views/IndicatorLocationPicker.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace grellan {
namespace {

constexpr int rowMaximumWidth = 250;

// Clamps, then rounds: 0.1234 gives 123, 1.7 gives 1000, and -0.2 gives 0. A NaN passes std::clamp
// unchanged, which is why the observer replaces non-finite values before calling this.
int toSlider(double value) {
  return static_cast<int>(std::lround(std::clamp(value, 0.0, 1.0) * IndicatorSettingsView::sliderSteps));
}

// The inverse on positions: 500 gives 0.5, and 123 gives 0.123.
double fromSlider(int position) { return static_cast<double>(position) / IndicatorSettingsView::sliderSteps; }

// A titled slider over 0.0 to 1.0 bound to a user-defaults key, with its two end marks under it.
QWidget* sliderRow(const QString& title, const QString& low, const QString& high, const QString& key, double fallback,
                   QSlider*& slider, std::vector<ObservationToken>& observations) {
  auto* row = new QWidget;
  row->setObjectName(key + "Row");
  row->setMaximumWidth(rowMaximumWidth);
  // Takes the width it is offered up to the maximum, as a slider row does; not only its small hint.
  row->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  auto* layout = new QVBoxLayout(row);
  auto* label = new QLabel(title, row);
  layout->addWidget(label, 0, Qt::AlignHCenter);
  // The new slider is also handed back through `slider`, so the view's field points at it.
  slider = new QSlider(Qt::Horizontal, row);
  slider->setObjectName(key);
  slider->setRange(0, IndicatorSettingsView::sliderSteps);
  slider->setSingleStep(IndicatorSettingsView::singleStep);
  slider->setPageStep(IndicatorSettingsView::pageStep);
  label->setBuddy(slider);
  layout->addWidget(slider);
  auto* marks = new QHBoxLayout;
  marks->addWidget(new QLabel(low, row));
  marks->addStretch();
  marks->addWidget(new QLabel(high, row));
  layout->addLayout(marks);

  QObject::connect(slider, &QSlider::valueChanged, row,
                   [key](int position) { UserDefaults::standard().setValue(key, fromSlider(position)); });
  // A copy of the pointer, because the lambda outlives the `slider` reference parameter.
  QSlider* bound = slider;
  observations.push_back(UserDefaults::standard().observe(key, true, [bound, key, fallback](const auto&) {
    // Without the blocker, setting the position would fire valueChanged and store the rounded
    // value back; a stored 0.1234 would be overwritten by 0.123.
    const QSignalBlocker blocker(bound);
    // A missing key uses the fallback: alpha 1.0 shows at position 1000, and size 0.5 at 500.
    const double stored = UserDefaults::standard().doubleValue(key).value_or(fallback);
    bound->setValue(toSlider(std::isfinite(stored) ? stored : fallback));
  }));
  return row;
}

// The row in the middle of the width; an alignment would shrink it to its size hint.
QHBoxLayout* centred(QWidget* row) {
  // The row's stretch factor of 250 far outweighs the side stretches' 1 each. The row therefore
  // takes extra width first, up to its maximum, and the rest splits evenly on both sides.
  auto* layout = new QHBoxLayout;
  layout->addStretch(1);
  layout->addWidget(row, rowMaximumWidth);
  layout->addStretch(1);
  return layout;
}

} // namespace

IndicatorSettingsView::IndicatorSettingsView(QWidget* parent) : QWidget(parent) {
  Accessible::install();
  auto* layout = new QVBoxLayout(this);

  // The picker starts from the stored location; the observer refreshes it on later writes.
  auto* picker = new IndicatorLocationPicker(tr("Location: "), IndicatorLocationPicker::storedLocation(), this);
  locationGroup_ = picker->group();
  auto* locationRow = new QHBoxLayout;
  locationRow->addWidget(picker, 0, Qt::AlignHCenter);
  layout->addLayout(locationRow);
  observations_.push_back(UserDefaults::standard().observe(DefaultsKeys::indicatorLocation, false,
                                                           [picker](const auto&) { picker->refresh(); }));

  layout->addLayout(centred(sliderRow(tr("Alpha:"), tr("0%"), tr("100%"), DefaultsKeys::indicatorAlpha, defaultAlpha,
                                      alphaSlider_, observations_)));
  layout->addLayout(centred(sliderRow(tr("Size:"), tr("small"), tr("big"), DefaultsKeys::indicatorSize, defaultSize,
                                      sizeSlider_, observations_)));
}

} // namespace grellan
