#include "shell/TrayMenuPlacement.hpp"

#include <QPointF>
#include <QSizeF>

#include <algorithm>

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

QPoint scaledClick(QPoint click, const QList<ScaledScreen>& screens) {
  for (const ScaledScreen& screen : screens) {
    const QPoint origin = screen.geometry.topLeft();
    const QRect pixels(origin, (QSizeF(screen.geometry.size()) * screen.pixelRatio).toSize());
    if (screen.pixelRatio > 0 && pixels.contains(click)) {
      return origin + (QPointF(click - origin) / screen.pixelRatio).toPoint();
    }
  }
  return click;
}

} // namespace grellan
