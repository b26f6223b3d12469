#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

namespace grellan {

// Where the tray menu of grellan's own opens for a panel's click at `click` on `screen`, whose part free of
// panels is `available` (the whole screen where the desktop does not tell): clear of the icon and the
// panel, so a second click on the icon lands on the icon, never on an entry. The panel is taken to lie
// along the screen edge nearest the click (near a corner, along either) and to reach at least twice as far
// from it, since a panel centres its icons; the menu opens past that strip and past `available`'s edge,
// inside the screen.
QPoint trayMenuPosition(QPoint click, QSize menu, const QRect& screen, const QRect& available);

// A screen as Qt places it: `geometry` in Qt's scaled coordinates, and the display pixels to each of them.
struct ScaledScreen {
  QRect geometry;
  qreal pixelRatio = 1.0;
};

// A panel's click, which the panel gives in the display's own pixels, in Qt's scaled coordinates: a screen
// keeps its top-left and spans its geometry's size times its pixel ratio there. A click past every screen
// comes from a desktop scaled by a factor Qt does not see (KWin scaling X11 windows itself at 2x leaves Qt a
// ratio of 1): it is divided by the factor that puts it at the far edge of a screen, rounded up to a usual
// factor close above. As given where nothing places it.
QPoint scaledClick(QPoint click, const QList<ScaledScreen>& screens);

} // namespace grellan
