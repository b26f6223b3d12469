/*
 * Tests IndicatorWindow through the fixture's defaults() and screens(). Writing the location, size
 * and alpha settings changes the window at once: its target frame moves and it animates there.
 * Frames are in bottom-left coordinates on a 1920x1080 screen and are compared after conversion to
 * Qt's top-left geometry. Other tests cover the changeIndicator notification, hiding on mouse
 * entry with a delayed return, window flags, dragging, the letter's first layout, screen changes,
 * and windows that are destroyed while observers could still call them.
 */
#include "indicator/IndicatorWindow.hpp"

#include "platform/NotificationCenter.hpp"
#include "services/DefaultsKeys.hpp"
#include "support/app/platform/indicator_fixture.hpp"
#include "support/app/platform/wait.hpp"

#include <QAccessible>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QWindow>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

namespace {

using grellan::IndicatorLocation;
using grellan::IndicatorWindow;
using grellan_test::waitUntil;
namespace keys = grellan::DefaultsKeys;

class IndicatorWindowTest : public grellan_test::IndicatorFixture {
protected:
  // The window where it is once any animation has finished, in bottom-left screen coordinates.
  static bool settledAt(const IndicatorWindow& window, const QRectF& frame) {
    // Converts with a fixed 1920x1080 screen, so callers must keep the fixture's default screen.
    return waitUntil([&] { return !window.animating(); }) && window.targetFrame() == frame &&
           window.geometry() == grellan::toQtGeometry(frame, QRect(0, 0, 1920, 1080));
  }
};

TEST_F(IndicatorWindowTest, each_location_and_size_gives_its_frame) {
  IndicatorWindow window;
  window.show();
  // A size of 0.5 gives 32.5x60, half of 65x120. At 0.5, left is x=3, middle is
  // (1920-32.5)/2=943.75 and right is 1920-3-32.5=1884.5. Top is y=1080-3-60=1017 and bottom is
  // y=3. At size 1.0, the middle top case gives (1920-65)/2=927.5 and 1080-3-120=957.
  const struct {
    int location;
    double size;
    QRectF frame;
  } cases[] = {
      {0, 0.5, {3.0, 1017.0, 32.5, 60.0}},    {1, 0.5, {943.75, 1017.0, 32.5, 60.0}},
      {2, 0.5, {1884.5, 1017.0, 32.5, 60.0}}, {3, 0.5, {3.0, 3.0, 32.5, 60.0}},
      {4, 0.5, {943.75, 3.0, 32.5, 60.0}},    {5, 0.5, {1884.5, 3.0, 32.5, 60.0}},
      {3, 1.0, {3.0, 3.0, 65.0, 120.0}},      {1, 1.0, {927.5, 957.0, 65.0, 120.0}},
  };
  for (const auto& placement : cases) {
    SCOPED_TRACE(testing::Message() << placement.location << " at " << placement.size);
    // Both writes come before the checks, so the frame reflects size and location together.
    defaults().setValue(keys::indicatorSize, placement.size);
    defaults().setValue(keys::indicatorLocation, placement.location);
    // The window moves at once, animated.
    EXPECT_EQ(window.targetFrame(), placement.frame);
    EXPECT_TRUE(settledAt(window, placement.frame));
    // The image view's bounds follow the frame's size.
    EXPECT_EQ(window.imageView()->bounds(), placement.frame.size());
  }
}

TEST_F(IndicatorWindowTest, absent_or_unusable_settings_keep_the_window_s_own_values) {
  // Location 9 is outside 0 to 5, so the window's own topMiddle is used. That gives the same frame
  // as location 1 in the first test.
  defaults().setValue(keys::indicatorLocation, 9);
  IndicatorWindow window;
  EXPECT_EQ(window.indicatorLocation(), IndicatorLocation::topMiddle);
  EXPECT_EQ(window.scale(), 0.5);
  EXPECT_EQ(window.windowOpacity(), 1.0);
  EXPECT_EQ(window.targetFrame(), QRectF(943.75, 1017.0, 32.5, 60.0));

  // 3 is taken as bottomLeft. The -1, the text and the removal that follow each leave it as it is.
  defaults().setValue(keys::indicatorLocation, 3);
  defaults().setValue(keys::indicatorLocation, -1);
  defaults().setValue(keys::indicatorLocation, "left");
  defaults().remove(keys::indicatorLocation);
  EXPECT_EQ(window.indicatorLocation(), IndicatorLocation::bottomLeft);

  defaults().setValue(keys::indicatorAlpha, 0.4);
  EXPECT_NEAR(window.windowOpacity(), 0.4, 0.01);
  // Removing the alpha keeps the last opacity rather than resetting it.
  defaults().remove(keys::indicatorAlpha);
  EXPECT_NEAR(window.windowOpacity(), 0.4, 0.01);
}

TEST_F(IndicatorWindowTest, a_stored_size_scales_the_window_unless_it_would_hide_it_or_cover_the_screen) {
  IndicatorWindow window;
  // As a hand-edited settings file holds them (text read as numbers), and as numbers; a refused size
  // keeps the scale before it.
  constexpr double infinity = std::numeric_limits<double>::infinity();
  // On the narrow screen, 5.0 gives a width of 325, which is more than 300, so it is refused. 4.0
  // gives 260 and is taken.
  const QRect wide(0, 0, 1920, 1080);
  const QRect narrow(0, 0, 300, 1080);
  const struct {
    QRect screen;
    QVariant stored;
    double scale;
  } cases[] = {
      {wide, "1.5", 1.5},    {wide, 2.0, 2.0},       {wide, "20", 2.0},  {wide, 9.0, 9.0},          {wide, 9.01, 9.0},
      {wide, 29.0, 9.0},     {wide, 0.3, 0.3},       {wide, "nan", 0.3}, {wide, std::nan(""), 0.3}, {wide, "inf", 0.3},
      {wide, infinity, 0.3}, {wide, -infinity, 0.3}, {wide, "-1", 0.3},  {wide, -0.5, 0.3},         {wide, 0.0, 0.0},
      {wide, "0.6", 0.6},    {wide, 1e308, 0.6},     {narrow, 5.0, 0.6}, {narrow, 4.0, 4.0},
  };
  for (const auto& setting : cases) {
    SCOPED_TRACE(setting.stored.toString().toStdString() + " on a screen " + std::to_string(setting.screen.width()) +
                 " wide");
    screens().setFrames({setting.screen});
    defaults().setValue(keys::indicatorSize, setting.stored);
    EXPECT_DOUBLE_EQ(window.scale(), setting.scale);
    // The frame is always the 65x120 base times the scale.
    EXPECT_EQ(window.targetFrame().size(), QSizeF(65.0 * setting.scale, 120.0 * setting.scale));
  }
}

TEST_F(IndicatorWindowTest, alpha_stays_within_0_and_1_and_a_non_finite_number_counts_as_absent) {
  IndicatorWindow window;
  constexpr double infinity = std::numeric_limits<double>::infinity();
  const struct {
    QVariant stored;
    double opacity;
  } cases[] = {
      {"20", 1.0},  {"0.3", 0.3},    {1e308, 1.0}, {"nan", 1.0},     {std::nan(""), 1.0}, {"-1", 0.0},
      {"0.6", 0.6}, {infinity, 0.6}, {"inf", 0.6}, {-infinity, 0.6}, {-0.5, 0.0},
  };
  for (const auto& setting : cases) {
    SCOPED_TRACE(setting.stored.toString().toStdString());
    defaults().setValue(keys::indicatorAlpha, setting.stored);
    // The tolerance allows for the opacity being stored with less precision than a double.
    EXPECT_NEAR(window.windowOpacity(), setting.opacity, 0.01);
  }
}

TEST_F(IndicatorWindowTest, change_indicator_shows_only_the_integers_0_1_and_2_and_names_the_window_after_the_mode) {
  IndicatorWindow window;
  auto& view = *window.imageView();
  EXPECT_EQ(view.indicatorText().string, "i");
  EXPECT_EQ(QAccessible::queryAccessibleInterface(&window)->text(QAccessible::Name), "Insert");
  const struct {
    QVariant object;
    QString letter;
    QColor color;
    QString name;
  } cases[] = {
      {1, "v", QColor(172, 76, 247), "Visual"},
      {QVariant(), "v", QColor(172, 76, 247), "Visual"},
      {3, "v", QColor(172, 76, 247), "Visual"},
      {QString("0"), "v", QColor(172, 76, 247), "Visual"},
      {2.0, "v", QColor(172, 76, 247), "Visual"},
      {2, "n", QColor(214, 132, 66), "Vim"},
      {-1, "n", QColor(214, 132, 66), "Vim"},
      {QVariant(qlonglong(0)), "i", QColor(65, 134, 246), "Insert"},
      {QVariant(uint(1)), "v", QColor(172, 76, 247), "Visual"},
  };
  for (const auto& change : cases) {
    SCOPED_TRACE(change.object.toString().toStdString());
    grellan::NotificationCenter::defaultCenter().post("changeIndicator", change.object);
    EXPECT_EQ(view.indicatorText().string, change.letter);
    EXPECT_EQ(view.backgroundColor(), change.color);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&window)->text(QAccessible::Name), change.name);
  }
  // The window is exposed to accessibility with the Window role.
  EXPECT_EQ(QAccessible::queryAccessibleInterface(&window)->role(), QAccessible::Window);
}

TEST_F(IndicatorWindowTest, entering_twice_moves_away_once_and_leaving_brings_it_back_after_two_seconds) {
  // Location 5 is bottom right, on screen at (1884.5, 3).
  defaults().setValue(keys::indicatorLocation, 5);
  IndicatorWindow window;
  window.show();
  const QRectF onScreen(1884.5, 3.0, 32.5, 60.0);
  // The away frame is moved by 27.5 right and 55 down. That leaves 1920-1912=8 points across and
  // 60-52=8 up still on screen.
  const QRectF away(1912.0, -52.0, 32.5, 60.0);
  ASSERT_TRUE(settledAt(window, onScreen));

  window.mouseEntered();
  EXPECT_TRUE(window.animatedAway());
  EXPECT_EQ(window.targetFrame(), away);
  // A second entry while already away changes nothing, and the animation still settles on the same
  // frame.
  window.mouseEntered();
  EXPECT_TRUE(settledAt(window, away));

  QElapsedTimer timer;
  timer.start();
  window.mouseExited();
  EXPECT_TRUE(window.animatedAway());
  // The return is delayed by about two seconds, so the wait allows well beyond that.
  ASSERT_TRUE(waitUntil([&] { return !window.animatedAway(); }, std::chrono::seconds(10)));
  // 1990 rather than 2000 leaves room for the timer's granularity.
  EXPECT_GE(timer.elapsed(), 1990);
  EXPECT_TRUE(settledAt(window, onScreen));

  // Leaving while on screen schedules nothing.
  window.mouseExited();
  EXPECT_FALSE(window.animatedAway());
}

TEST_F(IndicatorWindowTest, no_window_manager_places_or_stacks_it_and_it_asks_for_no_focus) {
  // Qt's offscreen platform activates every window it shows, so whether the focus stays where it was is
  // seen on a desktop, not here.
  const Qt::WindowFlags wanted = Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus |
                                 Qt::X11BypassWindowManagerHint;
  IndicatorWindow window;
  // Masking checks that these four flags are set and allows any others.
  EXPECT_EQ(window.windowFlags() & wanted, wanted);
  EXPECT_TRUE(window.testAttribute(Qt::WA_TranslucentBackground));
  EXPECT_TRUE(window.testAttribute(Qt::WA_ShowWithoutActivating));
  window.show();
  ASSERT_TRUE(settledAt(window, window.onScreenFrame()));
  // After show, the same flags must also reach the native window.
  EXPECT_EQ(window.windowHandle()->flags() & wanted, wanted);

  // The pointer entering it still sends it away.
  QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
  QCoreApplication::sendEvent(&window, &enter);
  EXPECT_TRUE(window.animatedAway());
  EXPECT_EQ(window.targetFrame(), window.offscreenFrame());
}

TEST_F(IndicatorWindowTest, pressing_and_dragging_the_badge_moves_the_window_where_no_window_manager_does) {
  IndicatorWindow window;
  window.show();
  ASSERT_TRUE(settledAt(window, window.onScreenFrame()));
  auto& view = *window.imageView();
  const QPoint start = window.pos();
  // The local position is mapped from the global one, as a real event would carry both.
  const auto send = [&view](QEvent::Type type, QPoint global, Qt::MouseButtons buttons, Qt::MouseButton button) {
    QMouseEvent event(type, QPointF(view.mapFromGlobal(global)), QPointF(global), button, buttons, {});
    QCoreApplication::sendEvent(&view, &event);
  };
  const QPoint pressed = start + QPoint(5, 10);
  send(QEvent::MouseButtonPress, pressed, Qt::LeftButton, Qt::LeftButton);
  send(QEvent::MouseMove, pressed + QPoint(-100, -200), Qt::LeftButton, Qt::NoButton);
  // The window moves by the pointer's global movement, keeping the pressed point under the
  // pointer.
  EXPECT_EQ(window.pos(), start + QPoint(-100, -200));
  send(QEvent::MouseButtonRelease, pressed + QPoint(-100, -200), Qt::NoButton, Qt::LeftButton);
  // After release, moving the pointer no longer drags.
  send(QEvent::MouseMove, pressed, Qt::NoButton, Qt::NoButton);
  EXPECT_EQ(window.pos(), start + QPoint(-100, -200));

  // Another button drags nothing.
  send(QEvent::MouseButtonPress, pressed, Qt::RightButton, Qt::RightButton);
  send(QEvent::MouseMove, pressed + QPoint(50, 50), Qt::RightButton, Qt::NoButton);
  EXPECT_EQ(window.pos(), start + QPoint(-100, -200));
}

TEST_F(IndicatorWindowTest, the_letter_is_laid_out_at_its_size_before_the_window_is_first_shown) {
  IndicatorWindow window;
  const auto& letter = window.imageView()->indicatorText();
  // The letter as it is when the window is about to be shown, after its content was.
  struct ShownLetter : QObject {
    explicit ShownLetter(const grellan::TextLayer& watched) : watched_(watched) {}
    // The copy is taken at the first Show event only, and returning false lets the show go on.
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() == QEvent::Show && !shown) {
        shown = watched_;
      }
      return false;
    }
    std::optional<grellan::TextLayer> shown;

  private:
    const grellan::TextLayer& watched_;
  } shownLetter(letter);
  window.installEventFilter(&shownLetter);
  window.show();
  ASSERT_TRUE(shownLetter.shown);
  // Both widgets none, as the refresh half a second on lays it out.
  const double fontSize = 32.5 / 0.7;
  EXPECT_NEAR(shownLetter.shown->fontSize, fontSize, 1e-9);
  EXPECT_NEAR(shownLetter.shown->frame.y(), (60.0 - fontSize) * 0.5 - fontSize / 7.0, 1e-9);
  window.imageView()->refreshWidgets();
  // The explicit refresh leaves the layer as it was at show, so the first layout already matches
  // the refresh's.
  EXPECT_EQ(*shownLetter.shown, letter);
}

TEST_F(IndicatorWindowTest, a_screen_change_re_places_the_window_at_once) {
  IndicatorWindow window;
  window.show();
  screens().setFrames({QRect(0, 0, 1280, 800)});
  EXPECT_FALSE(window.animating());
  // On 1280x800, x=(1280-32.5)/2=623.75 and y=800-3-60=737.
  EXPECT_EQ(window.targetFrame(), QRectF(623.75, 737.0, 32.5, 60.0));
  // In Qt's coordinates y=800-737-60=3, and x and width are rounded to whole pixels: 624 and 33.
  EXPECT_EQ(window.geometry(), QRect(624, 3, 33, 60));
}

TEST_F(IndicatorWindowTest, a_window_that_is_gone_leaves_no_observer_behind) {
  for (int round = 0; round < 3; ++round) {
    auto window = std::make_unique<IndicatorWindow>();
    window->show();
    window->mouseEntered();
    // mouseExited while away schedules the delayed return, which outlives the window.
    window->mouseExited();
    window.reset();
  }
  // Nothing of the windows is called any more.
  defaults().setValue(keys::indicatorLocation, 2);
  defaults().setValue(keys::indicatorSize, 1.0);
  grellan::NotificationCenter::defaultCenter().post("changeIndicator", 1);
  screens().setFrames({QRect(0, 0, 800, 600)});
  // Runs any queued events. The test passes when nothing reaches the destroyed windows.
  QCoreApplication::processEvents();
}

} // namespace
