#include "shell/TrayMenuPlacement.hpp"

#include <algorithm>

namespace grellan {
namespace {

// `start` moved so that `length` fits between `low` and `high`; at `low` when it cannot.
int within(int start, int length, int low, int high) { return std::max(low, std::min(start, high - length + 1)); }

} // namespace

QPoint trayMenuPosition(QPoint click, QSize menu, const QRect& screen, const QRect& available) {
  const QPoint point(std::clamp(click.x(), screen.left(), screen.right()),
                     std::clamp(click.y(), screen.top(), screen.bottom()));
  const int toLeft = point.x() - screen.left();
  const int toRight = screen.right() - point.x();
  const int toTop = point.y() - screen.top();
  const int toBottom = screen.bottom() - point.y();
  const int nearest = std::min({toLeft, toRight, toTop, toBottom});
  // The strip the panel may cover, from the edge to twice the click's distance from it.
  const int strip = 2 * nearest + 1;
  const int x = within(point.x(), menu.width(), screen.left(), screen.right());
  const int y = within(point.y(), menu.height(), screen.top(), screen.bottom());
  if (nearest == toBottom) {
    const int bottom = std::min(screen.bottom() - strip, available.bottom());
    return {x, std::max(screen.top(), bottom - menu.height() + 1)};
  }
  if (nearest == toTop) {
    return {x, std::min(std::max(screen.top() + strip, available.top()), screen.bottom() - menu.height() + 1)};
  }
  if (nearest == toLeft) {
    return {std::min(std::max(screen.left() + strip, available.left()), screen.right() - menu.width() + 1), y};
  }
  const int right = std::min(screen.right() - strip, available.right());
  return {std::max(screen.left(), right - menu.width() + 1), y};
}

} // namespace grellan
