/*
 * Checks the setup tutorial built on the application's services alone: the progress ring's percent
 * and geometry, which page each step shows, the backend pages' reaction to reported flags, the
 * location and Vim key pages' ties to stored defaults, the last page's sound and text, and
 * keyboard and screen reader use. `tutorialAt` starts the services on first use, builds one
 * tutorial window and shows it, and only moves it to a step on later calls. Backend state comes in
 * through `report` with JSON flags, settings through `defaults()`, and the effects are read back
 * from the engine, the played sounds and the widgets.
 */
#include "tutorial/Tutorial.hpp"

#include "services/DefaultsKeys.hpp"
#include "services/LaunchAtLogin.hpp"
#include "support/app/platform/url_recorder.hpp"
#include "support/app/platform/wait.hpp"
#include "support/app/platform/widgets.hpp"
#include "support/app/services/app_services.hpp"
#include "support/app/services/backend_files.hpp"
#include "support/app/services/fresh_launch_fixture.hpp"
#include "support/app/tutorial/tutorial_pages.hpp"
#include "tutorial/ChooseIndicatorLocation.hpp"
#include "tutorial/ChooseVimKey.hpp"
#include "tutorial/EnableHobbardDaemons.hpp"
#include "tutorial/EnableVirtualHIDDevice.hpp"
#include "tutorial/Finished.hpp"
#include "tutorial/FirstStep.hpp"
#include "views/IndicatorLocationPicker.hpp"
#include "views/PercentageRing.hpp"
#include "views/VimKeyPicker.hpp"

#include "platform/command/command.hpp"

#include <QAccessible>
#include <QApplication>
#include <QButtonGroup>
#include <QLabel>
#include <QLayout>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace {

using grellan::Tutorial;
using grellan_test::buttons;
using grellan_test::click;
using grellan_test::pageAs;
using grellan_test::settledPercent;
using grellan_test::showsImage;
using grellan_test::texts;
using grellan_test::waitUntil;
namespace keys = grellan::DefaultsKeys;

// A tutorial of its own on the application's services, without the application.
class TutorialTest : public grellan_test::FreshLaunchFixture {
protected:
  // The fixture's stop and launch hooks drop and rebuild the services; `kit` and `hobbard` need a
  // started fixture.
  void stop() override { services_.reset(); }
  void launch(std::ostream& output) override { services_ = std::make_unique<grellan_test::AppServices>(output); }
  grellan::GrellanKit_& kit() override { return services_->kit; }
  grellan::Hobbard& hobbard() override { return services_->hobbard; }

  // The tutorial, shown on the given step.
  Tutorial& tutorialAt(int step) {
    // Services are started lazily so tests that did not call `start` still get them.
    if (!services_) {
      start();
    }
    // The tutorial is made and shown once; later calls reuse the same window and only change its
    // step.
    if (!tutorial_) {
      tutorial_ = std::make_unique<Tutorial>(kit(), hobbard());
      tutorial_->show();
    }
    tutorial_->setTutorialStep(step);
    return *tutorial_;
  }

private:
  // Declared before `tutorial_`, so the tutorial, built on the kit and Hobbard held here, is
  // destroyed first.
  std::unique_ptr<grellan_test::AppServices> services_;
  std::unique_ptr<Tutorial> tutorial_;
};

// The ring shows step × 20, e.g. 3 → 60 and -1 → -20; only steps 0 to 5 have a page, others show
// none and no buttons, and going back to 3 or 0 brings the right page again.
TEST_F(TutorialTest, the_ring_shows_the_step_over_five_and_only_steps_0_to_5_have_a_page) {
  const struct {
    int step;
    double percent;
    const std::type_info* page; // null: no page
  } cases[] = {
      {0, 0.0, &typeid(Tutorial::FirstStep)},
      {1, 20.0, &typeid(Tutorial::EnableVirtualHIDDevice)},
      {2, 40.0, &typeid(Tutorial::EnableHobbardDaemons)},
      {3, 60.0, &typeid(Tutorial::ChooseIndicatorLocation)},
      {4, 80.0, &typeid(Tutorial::ChooseVimKey)},
      {5, 100.0, &typeid(Tutorial::Finished)},
      {6, 120.0, nullptr},
      {-1, -20.0, nullptr},
      {3, 60.0, &typeid(Tutorial::ChooseIndicatorLocation)},
      {7, 140.0, nullptr},
      {0, 0.0, &typeid(Tutorial::FirstStep)},
  };
  Tutorial& tutorial = tutorialAt(0);
  for (const auto& stepCase : cases) {
    SCOPED_TRACE(stepCase.step);
    tutorial.setTutorialStep(stepCase.step);
    EXPECT_DOUBLE_EQ(settledPercent(tutorial), stepCase.percent);
    if (stepCase.page == nullptr) {
      EXPECT_EQ(tutorial.page(), nullptr);
      EXPECT_TRUE(buttons(tutorial).isEmpty());
    } else {
      ASSERT_NE(tutorial.page(), nullptr);
      EXPECT_EQ(typeid(*tutorial.page()), *stepCase.page);
    }
  }

  // Ring width, ring size, margins and the window's size are fixed values.
  EXPECT_DOUBLE_EQ(tutorial.ring()->ringWidth(), 8.0);
  EXPECT_EQ(tutorial.ring()->size(), grellan::PercentageRing::sizeFor(QSize(45, 45)));
  EXPECT_EQ(tutorial.layout()->contentsMargins(), QMargins(10, 20, 10, 20));
  EXPECT_EQ(tutorial.size(), QSize(520, 540));
}

// The ring's widget is its 45×45 place plus `shadowMargin` on every side; the place starts at the
// top padding and is centred within one pixel.
TEST_F(TutorialTest, the_ring_takes_45_points_above_the_page_and_its_shadow_reaches_past_them_uncut) {
  Tutorial& tutorial = tutorialAt(5);
  ASSERT_TRUE(waitUntil([&] { return !tutorial.animating(); }));
  const auto* ring = tutorial.ring();
  const int margin = grellan::PercentageRing::shadowMargin;
  const QRect drawn(ring->mapTo(&tutorial, QPoint()), ring->size());
  const QRect place = drawn.marginsRemoved({margin, margin, margin, margin});
  EXPECT_EQ(place.size(), QSize(45, 45));
  EXPECT_EQ(place.top(), Tutorial::padding.top());
  EXPECT_LE(std::abs(place.center().x() - tutorial.rect().center().x()), 1);

  // The page follows the 45 points at the layout's spacing.
  auto* page = tutorial.page();
  ASSERT_NE(page, nullptr);
  const int spacing = page->parentWidget()->layout()->spacing();
  const int pageTop = page->mapTo(&tutorial, QPoint()).y();
  // QRect's bottom is inclusive, hence the +1 before the spacing.
  EXPECT_EQ(pageTop, place.bottom() + 1 + spacing);

  // No widget between the ring and the frame cuts off what the ring draws around its place.
  for (const QWidget* outer = ring->parentWidget(); outer != nullptr; outer = outer->parentWidget()) {
    // Each ancestor up to the tutorial must hold the ring's whole drawn rect, shadow included.
    EXPECT_TRUE(outer->rect().contains(QRect(ring->mapTo(outer, QPoint()), ring->size())))
        << outer->metaObject()->className();
    if (outer == &tutorial) {
      break;
    }
  }
  // Where the shadow's room lies over the page, the pointer reaches the page.
  ASSERT_GT(drawn.bottom(), pageTop);
  // Probed one pixel below the page top at the ring's centre, inside the shadow's room.
  const QWidget* pointed = tutorial.childAt(QPoint(place.center().x(), pageTop + 1));
  EXPECT_TRUE(pointed == page || page->isAncestorOf(pointed));
}

// Each state is reported while on the welcome page, then the step is entered, so the page must
// show flags that came before it; an empty image means neither picture is shown.
TEST_F(TutorialTest, the_backend_pages_show_what_its_flags_say_when_they_come) {
  const struct {
    const char* name;
    int step;
    const char* state;
    QStringList buttons;
    QString text;
    QString image;
  } cases[] = {
      {"driver not loaded",
       1,
       R"({"driver_loaded": false})",
       {"Activate VirtualHIDDevice-Manager", "Back"},
       "First, \".Hobbard-VirtualHIDDevice-Manager\" needs to be activated",
       ""},
      {"driver loaded",
       1,
       R"({"driver_loaded": true})",
       {"Continue", "Back"},
       "\".Hobbard-VirtualHIDDevice-Manager\" enabled",
       ""},
      {"input monitoring not permitted",
       2,
       R"({"driver_loaded": true})",
       {"Back"},
       "Enable \"hobbard_grabber\" and \"hobbard_observer\" processes in Input Monitoring",
       "input_monitoring"},
      {"input monitoring permitted",
       2,
       R"({"driver_loaded": true, "hid_device_open_permitted": true})",
       {"Continue", "Back"},
       "\"hobbard_grabber\" and \"hobbard_observer\" enabled",
       ""},
  };
  for (const auto& pageCase : cases) {
    SCOPED_TRACE(pageCase.name);
    tutorialAt(0);
    report(pageCase.state);
    Tutorial& tutorial = tutorialAt(pageCase.step);
    EXPECT_EQ(buttons(tutorial), pageCase.buttons);
    EXPECT_TRUE(texts(tutorial).contains(pageCase.text));
    for (const char* image : {"dext-allow", "input_monitoring"}) {
      EXPECT_EQ(showsImage(tutorial, image), pageCase.image == image) << image;
    }
  }
}

TEST_F(TutorialTest, the_driver_instructions_outlast_flag_changes_and_back_leaves_every_layout_for_the_welcome) {
  // An activation helper is installed before start; after Activate, the test waits for
  // driverNotLoadedChanged twice before reading the page.
  grellan_test::installActivationApp(3);
  start();
  QSignalSpy activated(&hobbard(), &grellan::Hobbard::driverNotLoadedChanged);
  report(R"({"driver_loaded": false})");
  Tutorial& tutorial = tutorialAt(1);
  click(tutorial, "Activate VirtualHIDDevice-Manager");
  ASSERT_TRUE(waitUntil([&] { return activated.count() == 2; }));
  EXPECT_EQ(buttons(tutorial), QStringList{"Back"});

  report(R"({"driver_loaded": true})");
  // A loaded driver gives Continue and Back.
  EXPECT_EQ(buttons(tutorial), (QStringList{"Continue", "Back"}));
  // Unloaded again: the instructions come back as they were, not the activate button.
  report(R"({"driver_loaded": false})");
  EXPECT_EQ(buttons(tutorial), QStringList{"Back"});
  // The pressed state survives the flag change and brings back the instructions.
  EXPECT_TRUE(pageAs<Tutorial::EnableVirtualHIDDevice>(tutorial)->activatePressed());

  const struct {
    const char* name;
    const char* state;
    bool activate;
  } layouts[] = {
      {"instructions", R"({"driver_loaded": false})", true},
      {"activation", R"({"driver_loaded": false})", false},
      {"enabled", R"({"driver_loaded": true})", false},
  };
  // From each of the three layouts of step 1, Back returns to step 0 and the welcome page.
  for (const auto& layout : layouts) {
    SCOPED_TRACE(layout.name);
    report(layout.state);
    tutorial.setTutorialStep(1);
    if (layout.activate) {
      pageAs<Tutorial::EnableVirtualHIDDevice>(tutorial)->setActivatePressed(true);
    }
    click(tutorial, "Back");
    EXPECT_EQ(tutorial.tutorialStep(), 0);
    EXPECT_NE(pageAs<Tutorial::FirstStep>(tutorial), nullptr);
  }
  // Coming back starts the page afresh.
  report(R"({"driver_loaded": false})");
  tutorial.setTutorialStep(1);
  // Returning to step 1 clears the pressed state and shows the activate button again.
  EXPECT_FALSE(pageAs<Tutorial::EnableVirtualHIDDevice>(tutorial)->activatePressed());
  EXPECT_EQ(buttons(tutorial), (QStringList{"Activate VirtualHIDDevice-Manager", "Back"}));
}

TEST_F(TutorialTest, the_location_page_shows_the_stored_choice_and_follows_other_writers) {
  Tutorial& tutorial = tutorialAt(3);
  auto* group = pageAs<Tutorial::ChooseIndicatorLocation>(tutorial)->picker()->group();
  EXPECT_EQ(pageAs<Tutorial::ChooseIndicatorLocation>(tutorial)->picker()->title(), "location: ");
  QStringList labels;
  for (const QAbstractButton* option : group->buttons()) {
    labels.append(option->text());
  }
  EXPECT_EQ(labels,
            (QStringList{"top left", "top middle", "top right", "bottom left", "bottom middle", "bottom right"}));
  // With nothing stored, option 1 is checked.
  EXPECT_EQ(group->checkedId(), 1);
  EXPECT_FALSE(defaults().value(keys::indicatorLocation));

  const struct {
    qint64 stored;
    int checked;
  } cases[] = {{3, 3}, {0, 0}, {9, -1}, {(qint64{1} << 32) + 2, -1}};
  for (const auto& stored : cases) {
    SCOPED_TRACE(stored.stored);
    defaults().setValue(keys::indicatorLocation, stored.stored);
    EXPECT_EQ(group->checkedId(), stored.checked);
  }
  // Clicking option 4 writes 4 to the defaults.
  QTest::mouseClick(group->button(4), Qt::LeftButton);
  EXPECT_EQ(defaults().integerValue(keys::indicatorLocation), 4);
}

// Arriving at step 4 sends the stored key, here the "left_control" default, to the engine,
// replacing "marker"; later changes send it again, but re-picking the same key does not.
TEST_F(TutorialTest, the_vim_key_page_hands_the_engine_the_stored_key_on_each_arrival_and_each_change) {
  start();
  engine().setVimKeyVimKey("marker");
  Tutorial& tutorial = tutorialAt(4);
  EXPECT_EQ(engine().vimKey(), "left_control");
  auto* page = pageAs<Tutorial::ChooseVimKey>(tutorial);
  EXPECT_EQ(page->picker()->currentText(), "left_control");
  EXPECT_EQ(page->launchAtLoginToggle()->text(), "Launch grellan at login");
  EXPECT_TRUE(texts(tutorial).contains("WARNING: Setting this key will disable its native funtionality."));
  EXPECT_FALSE(defaults().value(keys::vimKey));

  // Picking the key already stored is no change.
  grellan_test::pick(*page->picker(), "caps_lock");
  EXPECT_EQ(engine().vimKey(), "caps_lock");
  engine().setVimKeyVimKey("marker");
  grellan_test::pick(*page->picker(), "caps_lock");
  EXPECT_EQ(engine().vimKey(), "marker");

  // Another writer of the key reaches the engine and the pop-up.
  defaults().setValue(keys::vimKey, "fn");
  // A write from outside reaches both the engine and the picker.
  EXPECT_EQ(engine().vimKey(), "fn");
  EXPECT_EQ(page->picker()->currentText(), "fn");

  // Back and forward again sends the stored key once more; the page that was left sends nothing.
  click(tutorial, "Back");
  engine().setVimKeyVimKey("marker");
  defaults().setValue(keys::vimKey, "right_option");
  // While on another page the stored change is not sent; Continue back to step 4 sends
  // "right_option".
  EXPECT_EQ(engine().vimKey(), "marker");
  click(tutorial, "Continue");
  EXPECT_EQ(engine().vimKey(), "right_option");
}

// "Hero" plays once on arrival at step 5; reports, a stored location and setting the same step
// again do not replay it, but leaving and coming back does.
TEST_F(TutorialTest, the_last_page_plays_its_sound_once_per_arrival_and_names_the_stored_key_verbatim) {
  start();
  Tutorial& tutorial = tutorialAt(5);
  EXPECT_EQ(sounds(), QStringList{"Hero"});

  // Nothing that only redraws the page plays it again.
  report(R"({"driver_loaded": false})");
  report(R"({"driver_loaded": true, "hid_device_open_permitted": true})");
  defaults().setValue(keys::indicatorLocation, 2);
  tutorial.setTutorialStep(5);

  const struct {
    const char* stored; // null: unset
    QString shown;
  } keysShown[] = {
      {nullptr, "Use <b>left_control</b> to switch between normal/insert modes."},
      {"right_shift", "Use <b>right_shift</b> to switch between normal/insert modes."},
      {"<i>%1&", "Use <b>&lt;i&gt;%1&amp;</b> to switch between normal/insert modes."},
  };
  for (const auto& key : keysShown) {
    SCOPED_TRACE(key.shown.toStdString());
    if (key.stored == nullptr) {
      defaults().remove(keys::vimKey);
    } else {
      defaults().setValue(keys::vimKey, key.stored);
    }
    EXPECT_TRUE(texts(tutorial).contains(key.shown));
  }
  EXPECT_EQ(sounds(), QStringList{"Hero"});

  click(tutorial, "Back");
  EXPECT_EQ(tutorial.tutorialStep(), 4);
  click(tutorial, "Continue");
  EXPECT_EQ(sounds(), (QStringList{"Hero", "Hero"}));

  // Finish outside the application's window still records the tutorial and starts over.
  defaults().setValue(keys::tutorialPassed, false);
  // Finish records the tutorial as passed and returns to step 0.
  click(tutorial, "Finish");
  EXPECT_EQ(defaults().boolValue(keys::tutorialPassed), true);
  EXPECT_EQ(tutorial.tutorialStep(), 0);
}

// Walks steps 0 to 4 by keyboard, checking each page's spoken heading and that focus moves into
// the new page; then the last page's focus, label texts, the ring's role and value, and Finish by
// Enter.
TEST_F(TutorialTest, by_keyboard_each_new_page_takes_the_focus_and_a_reader_hears_it_in_plain_words) {
  start();
  // The driver page's Continue starts the backend's agents.
  platform::command::recorder commands;
  // Both flags set lets the backend pages show their enabled text and Continue.
  report(R"({"driver_loaded": true, "hid_device_open_permitted": true})");
  Tutorial& tutorial = tutorialAt(0);
  QApplication::setActiveWindow(&tutorial);
  tutorial.page()->firstControl()->setFocus();
  // A status line is heard with the page's heading: a reader leaves a panel's short texts unread.
  const QStringList pages{"Welcome to grellan!",
                          "Enable Hobbard daemons: \".Hobbard-VirtualHIDDevice-Manager\" enabled",
                          "Enable Hobbard daemons: \"hobbard_grabber\" and \"hobbard_observer\" enabled",
                          "Choose the Vim mode indicator location",
                          "Choose the Vim mode key",
                          "Setup is finished"};
  for (int step = 0; step < 5; ++step) {
    SCOPED_TRACE(step);
    // The expected text is the page's name followed by its accessible role in parentheses.
    EXPECT_EQ(grellan_test::spoken(tutorial.page(), true), QString("%1 (%2)").arg(pages[step]).arg(QAccessible::Pane));
    // Enter on the focused control, or on Continue found with Tab.
    for (int tab = 0; tab < 10 && grellan_test::spoken(QApplication::focusWidget()) != "Continue"; ++tab) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(tutorial.tutorialStep(), step + 1);
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_TRUE(tutorial.page()->isAncestorOf(QApplication::focusWidget()));
  }
  // The last page's own button has the focus, not the link before it.
  EXPECT_EQ(grellan_test::spoken(QApplication::focusWidget(), true), QString("Finish (%1)").arg(QAccessible::Button));

  QStringList heard;
  // Label names must read as plain words, without the "*" or "<" of markup.
  for (const QLabel* label : tutorial.page()->findChildren<QLabel*>()) {
    heard.append(QAccessible::queryAccessibleInterface(const_cast<QLabel*>(label))->text(QAccessible::Name));
  }
  for (const char* words :
       {"Use left_control to switch between normal/insert modes.",
        "The default mode is insert mode. In here, MacOS handles normally.", "Normal mode is used for navigating text.",
        "Press v in normal mode, to enter visual mode. Visual mode is used for selecting text"}) {
    EXPECT_TRUE(heard.contains(QString(words))) << words;
  }
  EXPECT_FALSE(heard.join("").contains("*"));
  EXPECT_FALSE(heard.join("").contains("<"));

  QAccessibleInterface* ring = QAccessible::queryAccessibleInterface(tutorial.ring());
  EXPECT_EQ(ring->role(), QAccessible::ProgressBar);
  settledPercent(tutorial);
  EXPECT_EQ(ring->text(QAccessible::Value), "100%");

  // Enter again finishes, without a side trip to the browser.
  const grellan_test::UrlRecorder browser;
  defaults().setValue(keys::tutorialPassed, false);
  // Enter on the focused Finish records the tutorial and opens no URL.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  EXPECT_EQ(defaults().boolValue(keys::tutorialPassed), true);
  EXPECT_TRUE(browser.opened().isEmpty());
}

} // namespace
