/*
 * Checks the indicator settings view against the defaults kept by SettingsFixture. It covers which
 * location option is chosen and where the alpha and size sliders stand for missing, malformed and
 * valid stored values, how the slider rows are laid out, how keys move a slider and what a screen
 * reader hears, and where Tab enters the location options. The view is a fixture member built
 * before each test. tab() shows it, and every check expects the view to follow each setValue on
 * the defaults without being rebuilt.
 */
#include "settings/IndicatorSettingsView.hpp"

#include "services/DefaultsKeys.hpp"
#include "support/app/platform/widgets.hpp"
#include "support/app/services/settings_fixture.hpp"

#include <QAbstractButton>
#include <QAccessible>
#include <QButtonGroup>
#include <QCoreApplication>
#include <QLayout>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

namespace keys = grellan::DefaultsKeys;

class IndicatorSettingsTest : public grellan_test::SettingsFixture {
protected:
  // Shows the view on every call, so each check runs against a visible widget.
  grellan::IndicatorSettingsView& tab() {
    view_.show();
    return view_;
  }

  // The raw value of the one chosen option; -1 when none is.
  int chosenLocation() { return view_.locationGroup()->checkedId(); }

  // Members are built after the SettingsFixture base, so the view's first reading of the defaults
  // sees what the base set up.
  grellan::IndicatorSettingsView view_;
};

// With nothing stored, raw value 1 is chosen, alpha stands at its maximum and size at half its
// range. Merely showing the view must write none of the three keys.
TEST_F(IndicatorSettingsTest, without_stored_values_top_middle_is_chosen_and_the_sliders_stand_at_their_defaults) {
  QStringList labels;
  for (QAbstractButton* option : tab().locationGroup()->buttons()) {
    labels.append(option->text());
  }
  EXPECT_EQ(labels,
            (QStringList{"top left", "top middle", "top right", "bottom left", "bottom middle", "bottom right"}));
  EXPECT_EQ(chosenLocation(), 1);
  EXPECT_EQ(tab().alphaSlider()->value(), tab().alphaSlider()->maximum());
  // Integer division: a maximum of 100 gives 50, and an odd maximum such as 99 rounds down to 49.
  EXPECT_EQ(tab().sizeSlider()->value(), tab().sizeSlider()->maximum() / 2);
  // An empty result means the key is still absent.
  EXPECT_FALSE(defaults().value(keys::indicatorLocation));
  EXPECT_FALSE(defaults().value(keys::indicatorAlpha));
  EXPECT_FALSE(defaults().value(keys::indicatorSize));
}

TEST_F(IndicatorSettingsTest, stored_values_of_the_wrong_type_or_range_show_the_defaults_or_the_nearest_end) {
  // Each row stores all three keys. chosenLocation is the expected checkedId, and alphaShown and
  // sizeShown are fractions of each slider's maximum. Traced: 99 chooses nothing and 7.5 and -3.0
  // go to the nearest ends, 1.0 and 0.0; -1 chooses nothing and NaN falls back to the defaults 1.0
  // and 0.5; the texts "4", "0.25" and "0.75" are taken as their numbers.
  const struct {
    const char* name;
    QVariant location;
    QVariant alpha;
    QVariant size;
    int chosenLocation;
    double alphaShown;
    double sizeShown;
  } cases[] = {
      {"text", QVariant("somewhere"), QVariant("opaque"), QVariant("large"), 1, 1.0, 0.5},
      {"list", QVariant(QStringList{"1"}), QVariant(QStringList{}), QVariant(QVariantMap{}), 1, 1.0, 0.5},
      {"out of range", QVariant(99), QVariant(7.5), QVariant(-3.0), -1, 1.0, 0.0},
      {"not a number", QVariant(-1), QVariant(std::nan("")), QVariant(std::nan("")), -1, 1.0, 0.5},
      {"text of a number", QVariant("4"), QVariant("0.25"), QVariant("0.75"), 4, 0.25, 0.75},
  };
  // Rows run one after another on the same view, so each row also checks that the new value
  // replaces the previous row's display.
  for (const auto& stored : cases) {
    defaults().setValue(keys::indicatorLocation, stored.location);
    defaults().setValue(keys::indicatorAlpha, stored.alpha);
    defaults().setValue(keys::indicatorSize, stored.size);
    EXPECT_EQ(chosenLocation(), stored.chosenLocation) << stored.name;
    // The expected position is the fraction times the maximum, rounded. With a maximum of 100,
    // 0.25 gives 25.
    EXPECT_EQ(tab().alphaSlider()->value(), std::lround(stored.alphaShown * tab().alphaSlider()->maximum()))
        << stored.name;
    EXPECT_EQ(tab().sizeSlider()->value(), std::lround(stored.sizeShown * tab().sizeSlider()->maximum()))
        << stored.name;
  }
}

// At 500 wide the rows should take 250. At 200 they shrink to what the layout's left and right
// margins leave. In both cases the rows stay centred within two pixels.
TEST_F(IndicatorSettingsTest, the_slider_rows_take_up_to_250_wide_in_the_middle) {
  for (const int width : {500, 200}) {
    SCOPED_TRACE(width);
    tab().resize(width, 450);
    // Lets the resize and the layout work it posts take effect before geometry is read.
    QCoreApplication::processEvents();
    for (const QString& key : {keys::indicatorAlpha, keys::indicatorSize}) {
      // Rows are found by object name: the defaults key followed by "Row".
      const auto* row = tab().findChild<QWidget*>(key + "Row");
      ASSERT_NE(row, nullptr);
      // mapTo gives the row's origin in the view's coordinates, so its centre can be compared with
      // half the view's width even if the row sits inside nested widgets.
      const QRect geometry(row->mapTo(&tab(), QPoint(0, 0)), row->size());
      // With margins of 9 and 9, a 200-wide view leaves 182, which is below 250 and so is the
      // expected width.
      const int margins = tab().layout()->contentsMargins().left() + tab().layout()->contentsMargins().right();
      EXPECT_NEAR(geometry.width(), std::min(250, width - margins), 2);
      EXPECT_NEAR(geometry.center().x(), width / 2, 2);
    }
  }
}

// From the size default of 0.5: Left gives 0.49, PageDown 0.39, Right 0.40, PageUp 0.50 and Home
// 0. Each key stores the new fraction at once, and the accessible value reads as a whole
// percentage.
TEST_F(IndicatorSettingsTest, a_key_moves_a_slider_one_percent_and_a_page_ten_and_a_reader_hears_percentages) {
  const struct {
    Qt::Key key;
    double stored;
    const char* spoken;
  } steps[] = {
      {Qt::Key_Left, 0.49, "49%"},  {Qt::Key_PageDown, 0.39, "39%"}, {Qt::Key_Right, 0.4, "40%"},
      {Qt::Key_PageUp, 0.5, "50%"}, {Qt::Key_Home, 0.0, "0%"},
  };
  QSlider* size = tab().sizeSlider();
  for (const auto& step : steps) {
    SCOPED_TRACE(step.spoken);
    // The steps build on each other, since the slider keeps its position between keys.
    QTest::keyClick(size, step.key);
    // Asserted first so that the dereference below never touches an empty result.
    ASSERT_TRUE(defaults().doubleValue(keys::indicatorSize));
    EXPECT_DOUBLE_EQ(*defaults().doubleValue(keys::indicatorSize), step.stored);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(size)->text(QAccessible::Value), step.spoken);
  }
  // Each slider is heard by its label with a colon. Alpha was never moved and still reads 100%.
  EXPECT_EQ(grellan_test::spoken(size), "Size:");
  EXPECT_EQ(grellan_test::spoken(tab().alphaSlider()), "Alpha:");
  EXPECT_EQ(QAccessible::queryAccessibleInterface(tab().alphaSlider())->text(QAccessible::Value), "100%");
}

TEST_F(IndicatorSettingsTest, tab_enters_the_location_options_at_the_chosen_one) {
  // Raw value 4, bottom middle: from the size slider, the stops reach the chosen option and then
  // the alpha slider, so the group takes a single Tab stop at its chosen button.
  defaults().setValue(keys::indicatorLocation, 4);
  EXPECT_EQ(grellan_test::tabStops(*tab().sizeSlider()), (QStringList{"bottom middle", "Alpha:"}));
  // Chosen elsewhere, or with the arrow keys: Tab enters at that one.
  defaults().setValue(keys::indicatorLocation, 0);
  EXPECT_EQ(grellan_test::tabStops(*tab().sizeSlider()), (QStringList{"top left", "Alpha:"}));
  tab().locationGroup()->button(0)->setFocus();
  // Down on the first option moves the choice to id 1, and Tab then enters at that option.
  QTest::keyClick(tab().locationGroup()->button(0), Qt::Key_Down);
  EXPECT_EQ(chosenLocation(), 1);
  EXPECT_EQ(grellan_test::tabStops(*tab().sizeSlider()), (QStringList{"top middle", "Alpha:"}));
}

} // namespace
