#include "shell/TrayMenuPlacement.hpp"

#include <gtest/gtest.h>

namespace {

using grellan::ScaledScreen;

// A panel gives its click in display pixels; Qt places windows in scaled coordinates.
TEST(TrayMenuPlacement, a_panel_s_click_in_display_pixels_is_placed_on_the_screen_that_holds_it) {
  const QList<ScaledScreen> twoScaled{{QRect(0, 0, 640, 512), 2.0}, {QRect(1280, 0, 960, 540), 2.0}};
  const QList<ScaledScreen> mixed{{QRect(0, 0, 1280, 1024), 1.0}, {QRect(1280, 0, 800, 600), 1.5}};
  const struct {
    const char* name;
    QList<ScaledScreen> screens;
    QPoint click;
    QPoint scaled;
  } cases[] = {
      {"unscaled", {{QRect(0, 0, 1280, 1024), 1.0}}, QPoint(200, 1010), QPoint(200, 1010)},
      {"bottom panel, twice scaled", twoScaled, QPoint(200, 1010), QPoint(100, 505)},
      {"right edge, twice scaled", twoScaled, QPoint(1270, 500), QPoint(635, 250)},
      {"second screen, twice scaled", twoScaled, QPoint(3000, 1000), QPoint(2140, 500)},
      {"second screen, one and a half", mixed, QPoint(1880, 890), QPoint(1680, 593)},
      {"first screen of mixed ones", mixed, QPoint(1270, 10), QPoint(1270, 10)},
      {"outside every screen", twoScaled, QPoint(-5, 4000), QPoint(-5, 4000)},
      {"no screen", {}, QPoint(7, 9), QPoint(7, 9)},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    EXPECT_EQ(grellan::scaledClick(test.click, test.screens), test.scaled);
  }
}

} // namespace
