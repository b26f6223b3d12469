/*
 * Paints a progress ring: a background track, an arc coloured by a conical gradient for the stored
 * percentage and, once the arc nearly closes, a round end cap over a soft shadow. The constructor
 * and `setPercent` both take a fraction from 0 to 1 and keep it times 100, so 0.4 is stored as 40.
 * `paintEvent` shrinks the widget to an inner frame, and `endCap` uses that frame's size to decide
 * whether the cap shows and where it sits.
 */
#include "views/PercentageRing.hpp"

#include "views/Accessible.hpp"
#include "views/RingShape.hpp"

#include <QConicalGradient>
#include <QPainter>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace grellan {
namespace {

double toRadians(double degrees) { return degrees * std::numbers::pi / 180.0; }

// Two gradient stops this close make a hard edge.
constexpr double hardEdge = 1e-6;

} // namespace

PercentageRing::PercentageRing(double ringWidth, double percent, QColor backgroundColor, QList<QColor> foregroundColors,
                               QWidget* parent)
    : QWidget(parent),
      ringWidth_(ringWidth),
      percent_(percent * 100.0),
      backgroundColor_(backgroundColor),
      foregroundColors_(std::move(foregroundColors)) {
  Accessible::install();
}

// Takes a fraction, not a percentage, and repaints.
void PercentageRing::setPercent(double fraction) {
  percent_ = fraction * 100.0;
  update();
}

std::optional<PercentageRing::EndCap> PercentageRing::endCap(QSizeF size) const {
  const double m = std::min(size.width(), size.height());
  // No cap while the open gap, measured along the circle at half the frame's smaller side, is
  // longer than the ring is wide; a full ring always gets one.
  if (percent_ < 100.0 && ringWidth_ < m * 0.5 * toRadians(360.0 - arc())) {
    return std::nullopt;
  }
  const double theta = toRadians(startAngle + arc());
  const double phi = toRadians(startAngle + 90.0 + arc());
  // With no foreground colours the cap falls back to black.
  return EndCap{foregroundColors_.isEmpty() ? QColor(Qt::black) : foregroundColors_.last(),
                QPointF(std::cos(theta) * m * 0.5, std::sin(theta) * m * 0.5),
                QPointF(std::cos(phi) * shadowOffsetMultiplier, std::sin(phi) * shadowOffsetMultiplier)};
}

void PercentageRing::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // The inset keeps half the stroke's width and the shadow's room inside the widget.
  const double padding = ringWidth_ * 0.5 + shadowMargin;
  const QRectF area = QRectF(rect()).adjusted(padding, padding, -padding, -padding);
  // A widget too small for the inset draws nothing at all.
  if (area.width() <= 0 || area.height() <= 0) {
    return;
  }
  painter.translate(area.topLeft());
  const QRectF frame(QPointF(0, 0), area.size());
  const QPointF centre(frame.width() * 0.5, frame.height() * 0.5);

  QPen background(backgroundColor_, ringWidth_, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
  background.setMiterLimit(10.0);
  painter.strokePath(RingShape{}.path(frame), background);

  // Qt's conical gradient turns the other way round from the ring, so the stops run backwards from
  // the gradient's start.
  const double span = gradientEnd() - gradientStart();
  QConicalGradient gradient(centre, -gradientStart());
  const auto count = foregroundColors_.size();
  for (qsizetype index = 0; index < count; ++index) {
    // Stops spread evenly over `span`. For example, two colours with a span of 270 put the first
    // at 1.0 and the last at 0.25.
    const double fraction = count == 1 ? 0.0 : static_cast<double>(index) / static_cast<double>(count - 1);
    gradient.setColorAt(std::clamp(1.0 - fraction * span / 360.0, 0.0, 1.0), foregroundColors_[index]);
  }
  // The round cap at the start reaches back into the gap that the gradient leaves, which would take
  // the last colour: the gap's half next to the start takes the first one.
  if (const double gap = 1.0 - span / 360.0; gap > 0.0 && count > 0) {
    // With that span the gap is 0.25: the first colour runs to 0.125 and the last colour starts
    // right after it.
    gradient.setColorAt(gap * 0.5, foregroundColors_.first());
    gradient.setColorAt(gap * 0.5 + hardEdge, foregroundColors_.last());
  }
  const QPen arcPen(QBrush(gradient), ringWidth_, Qt::SolidLine, Qt::RoundCap);
  // A zero percentage draws no arc, so no lone round cap shows at the start.
  if (percent_ > 0.0) {
    painter.strokePath(RingShape{percent_, startAngle, false}.path(frame), arcPen);
  }

  if (const auto cap = endCap(frame.size())) {
    const double radius = ringWidth_ * 0.5;
    const QPointF middle = centre + cap->offset;
    const QPointF shadowMiddle = middle + cap->shadowOffset;
    // The shadow stays solid out to the cap's radius, then fades to transparent over
    // `shadowRadius`.
    QRadialGradient shadow(shadowMiddle, radius + shadowRadius);
    shadow.setColorAt(radius / (radius + shadowRadius), shadowColor());
    shadow.setColorAt(1.0, Qt::transparent);
    painter.setPen(Qt::NoPen);
    painter.setBrush(shadow);
    painter.drawEllipse(shadowMiddle, radius + shadowRadius, radius + shadowRadius);
    // The cap goes on after its shadow so that it covers the shadow's solid centre.
    painter.setBrush(cap->color);
    painter.drawEllipse(middle, radius, radius);
  }
}

} // namespace grellan
