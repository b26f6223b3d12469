#include "shell/TrayMenuPlacement.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace {

using grellan::ScaledScreen;

struct ScaledClick {
  const char* name;
  QList<ScaledScreen> screens;
  QPoint click;
  QPoint scaled;
};

void expectScaled(const std::vector<ScaledClick>& cases) {
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    EXPECT_EQ(grellan::scaledClick(test.click, test.screens), test.scaled);
  }
}

// A panel gives its click in display pixels; Qt places windows in scaled coordinates.
TEST(TrayMenuPlacement, a_panel_s_click_in_display_pixels_is_placed_on_the_screen_that_holds_it) {
  const QList<ScaledScreen> twoScaled{{QRect(0, 0, 640, 512), 2.0}, {QRect(1280, 0, 960, 540), 2.0}};
  const QList<ScaledScreen> mixed{{QRect(0, 0, 1280, 1024), 1.0}, {QRect(1280, 0, 800, 600), 1.5}};
  expectScaled({
      {"unscaled", {{QRect(0, 0, 1280, 1024), 1.0}}, QPoint(200, 1010), QPoint(200, 1010)},
      {"bottom panel, twice scaled", twoScaled, QPoint(200, 1010), QPoint(100, 505)},
      {"right edge, twice scaled", twoScaled, QPoint(1270, 500), QPoint(635, 250)},
      {"second screen, twice scaled", twoScaled, QPoint(3000, 1000), QPoint(2140, 500)},
      {"second screen, one and a half", mixed, QPoint(1880, 890), QPoint(1680, 593)},
      {"first screen of mixed ones", mixed, QPoint(1270, 10), QPoint(1270, 10)},
      {"outside every screen", twoScaled, QPoint(-5, 4000), QPoint(-5, 4000)},
      {"no screen", {}, QPoint(7, 9), QPoint(7, 9)},
  });
}

// KWin's two ways with X11 windows on a screen of 3840 x 2160 display pixels at 2x: drawn scaled up (the default),
// where X11 sees a screen of 1920 x 1080 and Qt a ratio of 1, and left to scale themselves, where X11 sees the
// display pixels and Qt a ratio of 2 or, without a font resolution to say so, of 1. Plasma gives its clicks in
// display pixels in each.
TEST(TrayMenuPlacement, a_click_of_a_desktop_scaled_behind_qt_s_back_lands_at_the_icon) {
  const QList<ScaledScreen> drawnScaled{{QRect(0, 0, 1920, 1080), 1.0}};
  const QList<ScaledScreen> twoDrawnScaled{{QRect(0, 0, 1920, 1080), 1.0}, {QRect(1920, 0, 1920, 1080), 1.0}};
  expectScaled({
      {"drawn scaled, tray at the right of a bottom panel", drawnScaled, QPoint(3700, 2116), QPoint(1850, 1058)},
      {"drawn scaled, icon near the panel's middle", drawnScaled, QPoint(2000, 2130), QPoint(1000, 1065)},
      {"drawn scaled, tray at the right of a top panel", drawnScaled, QPoint(3790, 22), QPoint(1895, 11)},
      {"drawn scaled, tray at the foot of a left panel", drawnScaled, QPoint(24, 2100), QPoint(12, 1050)},
      {"drawn scaled, tray at the foot of a right panel", drawnScaled, QPoint(3816, 2060), QPoint(1908, 1030)},
      {"drawn scaled at 1.5", drawnScaled, QPoint(2850, 1590), QPoint(1900, 1060)},
      {"drawn scaled at 1.1, no usual factor", drawnScaled, QPoint(2090, 1177), QPoint(1918, 1079)},
      {"drawn scaled, second screen's bottom right", twoDrawnScaled, QPoint(7600, 2130), QPoint(3800, 1065)},
      {"drawn scaled, second screen's bottom left", twoDrawnScaled, QPoint(3900, 2130), QPoint(1950, 1065)},
      {"scaling themselves, ratio 2", {{QRect(0, 0, 1920, 1080), 2.0}}, QPoint(3700, 2116), QPoint(1850, 1058)},
      {"scaling themselves, ratio 1", {{QRect(0, 0, 3840, 2160), 1.0}}, QPoint(3700, 2116), QPoint(3700, 2116)},
      {"unscaled, on the last pixel", drawnScaled, QPoint(1919, 1079), QPoint(1919, 1079)},
      {"one past the last pixel, as given", drawnScaled, QPoint(1920, 1079), QPoint(1920, 1079)},
  });
}

} // namespace
