#include "shell/TrayMenuPlacement.hpp"

#include <QPointF>
#include <QSizeF>

#include <algorithm>
#include <cmath>

namespace grellan {
namespace {

// Where a menu of `length` starts along one axis of the screen (`low` to `high`) for a click at `at`. When
// `clear`, it keeps out of the strip from the nearer end to twice the click's distance from it, and out of
// what the desktop reserves there; else it starts at the click, moved back to fit.
int startAlong(int at, int length, int low, int high, int availableLow, int availableHigh, bool clear) {
  const int toLow = at - low;
  const int toHigh = high - at;
  if (!clear) {
    return std::max(low, std::min(at, high - length + 1));
  }
  if (toHigh <= toLow) {
    const int end = std::min(high - (2 * toHigh + 1), availableHigh);
    return std::max(low, end - length + 1);
  }
  return std::min(std::max(low + 2 * toLow + 1, availableLow), high - length + 1);
}

} // namespace

QPoint trayMenuPosition(QPoint click, QSize menu, const QRect& screen, const QRect& available) {
  const QPoint point(std::clamp(click.x(), screen.left(), screen.right()),
                     std::clamp(click.y(), screen.top(), screen.bottom()));
  const int horizontal = std::min(point.x() - screen.left(), screen.right() - point.x());
  const int vertical = std::min(point.y() - screen.top(), screen.bottom() - point.y());
  // The panel lies along the nearer edge. Near a corner it may lie along either, so the menu keeps clear
  // of both: within three times the nearer distance, the other edge counts too.
  const int nearest = std::min(horizontal, vertical);
  const bool clearHorizontally = horizontal <= 3 * nearest;
  const bool clearVertically = vertical <= 3 * nearest;
  return {startAlong(point.x(), menu.width(), screen.left(), screen.right(), available.left(), available.right(),
                     clearHorizontally),
          startAlong(point.y(), menu.height(), screen.top(), screen.bottom(), available.top(), available.bottom(),
                     clearVertically)};
}

namespace {

// The screen's rectangle in display pixels: its top-left as Qt places it, its size times its pixel ratio.
QRectF pixelsOf(const ScaledScreen& screen) {
  return {QPointF(screen.geometry.topLeft()), QSizeF(screen.geometry.size()) * screen.pixelRatio};
}

bool holds(const QRectF& pixels, QPoint click) {
  return click.x() >= pixels.left() && click.x() < pixels.right() && click.y() >= pixels.top() &&
         click.y() < pixels.bottom();
}

QPoint scaledOn(QPointF pixel, const ScaledScreen& screen) {
  const QPointF origin(screen.geometry.topLeft());
  const QPointF scaled = origin + (pixel - origin) / screen.pixelRatio;
  // Inside the screen, also where rounding or the panel's count of its own pixels ends past it.
  return {std::clamp(static_cast<int>(std::lround(scaled.x())), screen.geometry.left(), screen.geometry.right()),
          std::clamp(static_cast<int>(std::lround(scaled.y())), screen.geometry.top(), screen.geometry.bottom())};
}

// The factors by which desktops scale a screen; a factor found from a click near a screen's far edge lies a
// little below the true one, by the icon's distance from that edge.
constexpr double usualFactors[] = {1.25, 1.5, 1.75, 2.0, 2.25, 2.5, 2.75, 3.0, 3.5, 4.0};
constexpr double iconDistanceAllowance = 1.05;

} // namespace

QPoint scaledClick(QPoint click, const QList<ScaledScreen>& screens) {
  for (const ScaledScreen& screen : screens) {
    if (screen.pixelRatio > 0 && holds(pixelsOf(screen), click)) {
      return scaledOn(click, screen);
    }
  }
  if (click.x() <= 0 || click.y() <= 0) {
    return click;
  }
  // Past every screen: the panel counts in a desktop that the compositor scales by a factor Qt is not told
  // (KWin drawing X11 windows scaled up), about the desktop's origin. The smallest factor that brings the
  // click onto a screen puts it on that screen's far edge, where a panel lies or ends (a tray sits at the end
  // of its panel); a usual factor just above it is taken as the true one.
  const ScaledScreen* found = nullptr;
  double factor = 0;
  double largest = 0;
  for (const ScaledScreen& screen : screens) {
    const QRectF pixels = pixelsOf(screen);
    if (screen.pixelRatio <= 0 || pixels.isEmpty()) {
      continue;
    }
    const double smallest = std::max(click.x() / pixels.right(), click.y() / pixels.bottom());
    const double limit = std::min(pixels.left() > 0 ? click.x() / pixels.left() : HUGE_VAL,
                                  pixels.top() > 0 ? click.y() / pixels.top() : HUGE_VAL);
    if (smallest > 1 && smallest <= limit && (found == nullptr || smallest < factor)) {
      found = &screen;
      factor = smallest;
      largest = limit;
    }
  }
  if (found == nullptr) {
    return click;
  }
  for (const double usual : usualFactors) {
    if (usual >= factor && usual <= std::min(largest, factor * iconDistanceAllowance)) {
      factor = usual;
      break;
    }
  }
  return scaledOn(QPointF(click) / factor, *found);
}

} // namespace grellan
