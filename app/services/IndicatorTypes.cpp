/*
 * Gives the badge's modes and locations their colors, letters, names, stored raw values and
 * labels, and places the badge. position and animatedAwayPosition work in screen coordinates with
 * the origin at the bottom left. toQtGeometry turns such a frame into Qt's top-left geometry. The
 * overloads without a screen size use widestScreen.
 */
#include "services/IndicatorTypes.hpp"

#include "services/CamelCase.hpp"
#include "services/WidestScreen.hpp"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>

namespace grellan {
namespace {

constexpr double margin = 3.0;
// What stays visible of a badge moved away, beyond the margin.
constexpr double visibleStrip = 5.0;

// Raw values 0 to 2 are the three top cases.
bool atTop(IndicatorLocation location) { return rawValue(location) <= 2; }

} // namespace

QColor color(IndicatorState state) {
  switch (state) {
    case IndicatorState::Insert:
      return QColor::fromRgbF(65.0f / 255, 134.0f / 255, 246.0f / 255, 1.0f);
    case IndicatorState::Vim:
      return QColor::fromRgbF(214.0f / 255, 132.0f / 255, 66.0f / 255, 1.0f);
    case IndicatorState::Visual:
      break;
  }
  // Visual breaks out of the switch to this purple, as would any value outside the three cases.
  return QColor::fromRgbF(172.0f / 255, 76.0f / 255, 247.0f / 255, 1.0f);
}

QString character(IndicatorState state) {
  // Indexed by the enum's order, so these arrays must follow its declaration.
  static const std::array<QString, 3> letters = {"i", "n", "v"};
  return letters[static_cast<std::size_t>(state)];
}

QString name(IndicatorState state) {
  static const std::array<QString, 3> names = {"Insert", "Vim", "Visual"};
  return names[static_cast<std::size_t>(state)];
}

int rawValue(IndicatorLocation location) { return static_cast<int>(location); }

std::optional<IndicatorLocation> indicatorLocationFromRawValue(qint64 raw) {
  if (raw < 0 || raw > 5) {
    return std::nullopt;
  }
  return static_cast<IndicatorLocation>(raw);
}

QString caseName(IndicatorLocation location) {
  static const std::array<QString, 6> names = {"topLeft",    "topMiddle",    "topRight",
                                               "bottomLeft", "bottomMiddle", "bottomRight"};
  return names[static_cast<std::size_t>(location)];
}

QString text(IndicatorLocation location) { return camelCaseToWords(caseName(location)); }

QPointF position(IndicatorLocation location, QSizeF size, QSizeF screen) {
  // Example: a 40×40 badge on a 1440×900 screen sits at y 857 at the top and 3 at the bottom; in
  // the middle, x is 720 − 20 = 700.
  const double y = atTop(location) ? screen.height() - size.height() - margin : margin;
  switch (location) {
    case IndicatorLocation::topLeft:
    case IndicatorLocation::bottomLeft:
      return {margin, y};
    case IndicatorLocation::topMiddle:
    case IndicatorLocation::bottomMiddle:
      return {screen.width() * 0.5 - size.width() * 0.5, y};
    case IndicatorLocation::topRight:
    case IndicatorLocation::bottomRight:
      break;
  }
  return {screen.width() - size.width() - margin, y};
}

QPointF animatedAwayPosition(IndicatorLocation location, QSizeF size, QSizeF screen) {
  const QPointF origin = position(location, size, screen);
  // Pushed outward by the size less visibleStrip: top left moves from (3, 857) to (−32, 892),
  // leaving 8 points on screen counting the margin.
  const double y =
      atTop(location) ? origin.y() + size.height() - visibleStrip : origin.y() - size.height() + visibleStrip;
  switch (location) {
    case IndicatorLocation::topLeft:
    case IndicatorLocation::bottomLeft:
      return {origin.x() - size.width() + visibleStrip, y};
    case IndicatorLocation::topMiddle:
    case IndicatorLocation::bottomMiddle:
      return {origin.x(), y};
    case IndicatorLocation::topRight:
    case IndicatorLocation::bottomRight:
      break;
  }
  return {origin.x() + size.width() - visibleStrip, y};
}

QPointF position(IndicatorLocation location, QSizeF size) { return position(location, size, widestScreen().size()); }

QPointF animatedAwayPosition(IndicatorLocation location, QSizeF size) {
  return animatedAwayPosition(location, size, widestScreen().size());
}

QRect toQtGeometry(const QRectF& frame, const QRect& screen) {
  // The flip: a frame at y 857, 40 high, on a 900-high screen gives top 3; the screen's origin is
  // then added and each value rounded with lround.
  const double top = screen.height() - frame.y() - frame.height();
  return {static_cast<int>(std::lround(screen.x() + frame.x())), static_cast<int>(std::lround(screen.y() + top)),
          static_cast<int>(std::lround(frame.width())), static_cast<int>(std::lround(frame.height()))};
}

QString rawValue(IconStyle style) { return style == IconStyle::MenuBar ? "Menu bar" : "Hidden"; }

std::optional<IconStyle> iconStyleFromRawValue(const QString& raw) {
  // A reverse lookup through rawValue, so an unknown string gives nothing.
  for (const IconStyle style : {IconStyle::MenuBar, IconStyle::Hidden}) {
    if (rawValue(style) == raw) {
      return style;
    }
  }
  return std::nullopt;
}

double scale() {
  // Computed on the first call only; a later change of the primary screen or its ratio is not
  // seen.
  static const double value = [] {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->devicePixelRatio() : 1.0;
  }();
  return value;
}

} // namespace grellan
