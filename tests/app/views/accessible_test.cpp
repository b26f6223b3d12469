/*
 * Checks what a screen reader gets from the app's widgets once Accessible::install() has put its
 * factory in place: roles, names, values, text and actions. Most tests build real Qt widgets and
 * ask QAccessible for their interface through accessible(). They then compare what the interface
 * reports with what the widget shows. Several tests also change the widget, or act through the
 * interface, and check that both sides follow. The fixture installs the factory before any widget
 * exists. The last test covers plainText(), which turns markdown or rich text into the words a
 * reader speaks.
 */
#include "views/Accessible.hpp"

#include "support/app/platform/url_recorder.hpp"
#include "support/app/platform/widgets.hpp"
#include "views/AboutView.hpp"
#include "views/IndicatorLocationPicker.hpp"
#include "views/Link.hpp"
#include "views/PercentageRing.hpp"

#include <QAbstractItemView>
#include <QAccessible>
#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <limits>
#include <utility>

namespace {

// Qt builds the interface on the first query and keeps it for the object, so a reader pointer held
// by a test follows the widget's later changes.
QAccessibleInterface* accessible(QObject& object) { return QAccessible::queryAccessibleInterface(&object); }

// Interfaces are made at a widget's first event: the factory comes first.
class AccessibleTest : public testing::Test {
protected:
  AccessibleTest() { grellan::Accessible::install(); }
};

TEST_F(AccessibleTest, a_slider_is_named_by_its_label_and_tells_its_position_as_a_percentage_of_its_range) {
  // Each row gives a range, a position and the percentage expected: (position - minimum) /
  // (maximum - minimum) * 100. For example -10..10 at 0 gives 10 / 20 = 50%. The empty range 5..5
  // reports 0% rather than dividing by zero.
  const struct {
    int minimum;
    int maximum;
    int position;
    double percent;
    const char* spoken;
  } cases[] = {
      {0, 1000, 250, 25.0, "25%"},
      {0, 1000, 1000, 100.0, "100%"},
      {-10, 10, 0, 50.0, "50%"},
      {5, 5, 5, 0.0, "0%"},
  };
  for (const auto& slider : cases) {
    SCOPED_TRACE(slider.spoken);
    QWidget row;
    auto* label = new QLabel("Alpha:", &row);
    auto* control = new QSlider(Qt::Horizontal, &row);
    control->setRange(slider.minimum, slider.maximum);
    control->setValue(slider.position);
    // The buddy label is where the slider's name comes from, colon included.
    label->setBuddy(control);
    QAccessibleInterface* reader = accessible(*control);
    EXPECT_EQ(reader->role(), QAccessible::Slider);
    EXPECT_EQ(reader->text(QAccessible::Name), "Alpha:");
    EXPECT_EQ(reader->text(QAccessible::Value), slider.spoken);
    ASSERT_NE(reader->valueInterface(), nullptr);
    // The value interface speaks percent too, on a 0 to 100 scale whatever the slider's own range.
    EXPECT_DOUBLE_EQ(reader->valueInterface()->currentValue().toDouble(), slider.percent);
    EXPECT_DOUBLE_EQ(reader->valueInterface()->minimumValue().toDouble(), 0.0);
    EXPECT_DOUBLE_EQ(reader->valueInterface()->maximumValue().toDouble(), 100.0);
  }

  QSlider slider(Qt::Horizontal);
  slider.setRange(0, 1000);
  // Setting goes the other way: 60% of 0..1000 is 600 in the slider's own units.
  accessible(slider)->valueInterface()->setCurrentValue(60.0);
  EXPECT_EQ(slider.value(), 600);
}

TEST_F(AccessibleTest, a_pop_up_is_named_by_its_label_and_its_value_is_the_chosen_entry) {
  QWidget row;
  auto* label = new QLabel("Top widget", &row);
  auto* labelled = new QComboBox(&row);
  labelled->addItems({"Time", "None"});
  label->setBuddy(labelled);
  // A second box in the same row, with no buddy, checks the fallback naming at the end.
  auto* unlabelled = new QComboBox(&row);
  unlabelled->addItems({"Menu bar", "Hidden"});

  QAccessibleInterface* reader = accessible(*labelled);
  EXPECT_EQ(reader->role(), QAccessible::ComboBox);
  EXPECT_EQ(reader->text(QAccessible::Name), "Top widget");
  EXPECT_EQ(reader->text(QAccessible::Value), "Time");
  labelled->setCurrentIndex(1);
  EXPECT_EQ(reader->text(QAccessible::Value), "None");
  // The entry is also the one selected in the pop-up's list, where a reader finds it.
  EXPECT_EQ(labelled->view()->selectionModel()->selectedIndexes(), QModelIndexList{labelled->model()->index(1, 0)});
  // Index -1 leaves no entry chosen: the value becomes empty, but the label still names the box.
  labelled->setCurrentIndex(-1);
  EXPECT_EQ(reader->text(QAccessible::Name), "Top widget");
  EXPECT_EQ(reader->text(QAccessible::Value), "");
  EXPECT_TRUE(labelled->view()->selectionModel()->selectedIndexes().isEmpty());
  // The pop-up's list view is the box's only accessible child, and the box finds it again at index
  // 0.
  ASSERT_EQ(reader->childCount(), 1);
  EXPECT_EQ(reader->child(0)->object(), static_cast<QObject*>(labelled->view()));
  EXPECT_EQ(reader->indexOfChild(reader->child(0)), 0);
  // Without a label, the entry names it, as Qt does.
  EXPECT_EQ(accessible(*unlabelled)->text(QAccessible::Name), "Menu bar");
}

// Qt's AT-SPI bridge offers a reader no selection of a pop-up: a reader reads the chosen entry from the
// pop-up's text, selected whole.
TEST_F(AccessibleTest, a_pop_up_s_text_is_its_chosen_entry_selected_whole) {
  QComboBox box;
  box.addItems({"left_control", "right_control"});
  // A combo box gets a text interface here, whose text is the chosen entry.
  QAccessibleTextInterface* text = accessible(box)->textInterface();
  ASSERT_NE(text, nullptr);
  const struct {
    int index;
    QString shown;
  } choices[] = {{0, "left_control"}, {1, "right_control"}, {-1, ""}};
  // The last row, index -1, clears the choice, so every call is also checked on an empty text.
  for (const auto& choice : choices) {
    SCOPED_TRACE(choice.shown.toStdString());
    box.setCurrentIndex(choice.index);
    EXPECT_EQ(text->characterCount(), choice.shown.size());
    // An end offset of -1 means the end of the text, giving the same as the explicit length on the
    // next line.
    EXPECT_EQ(text->text(0, -1), choice.shown);
    EXPECT_EQ(text->text(0, text->characterCount()), choice.shown);
    // Offsets form a half-open range: 2..5 gives three characters, ft_ for the first entry and
    // nothing for the empty one.
    EXPECT_EQ(text->text(2, 5), choice.shown.mid(2, 3));
    ASSERT_EQ(text->selectionCount(), choice.shown.isEmpty() ? 0 : 1);
    // Both start at -1 so the check sees whether selection() writes them: for the empty entry it
    // still reports 0..0 although selectionCount() is 0.
    int start = -1;
    int end = -1;
    text->selection(0, &start, &end);
    EXPECT_EQ(std::pair(start, end), std::pair(0, static_cast<int>(choice.shown.size())));
  }
}

// A reader may ask for the item at any offset, the end of the text (-1 or its length) included: each
// question is answered, and at once.
TEST_F(AccessibleTest, a_pop_up_s_text_answers_for_every_offset_and_boundary) {
  // The entries are no text, plain ASCII, characters beyond Latin-1 with one that UTF-16 stores as
  // a surrogate pair, and a 5000-character run.
  const QString entries[] = {"", "left_control", "\u00c4 \u65e5\u672c \U0001f600", QString(5000, 'w')};
  const QAccessible::TextBoundaryType boundaries[] = {QAccessible::CharBoundary,     QAccessible::WordBoundary,
                                                      QAccessible::SentenceBoundary, QAccessible::ParagraphBoundary,
                                                      QAccessible::LineBoundary,     QAccessible::NoBoundary};
  for (const QString& entry : entries) {
    SCOPED_TRACE(entry.left(20).toStdString());
    QComboBox box;
    box.addItem(entry);
    QAccessibleTextInterface* text = accessible(box)->textInterface();
    ASSERT_NE(text, nullptr);
    // The offsets reach past both ends of the text and both int limits; with the empty entry,
    // count - 1 is -1 again.
    const int count = text->characterCount();
    for (const QAccessible::TextBoundaryType boundary : boundaries) {
      for (const int offset :
           {std::numeric_limits<int>::min(), -2, -1, 0, count - 1, count, count + 1, std::numeric_limits<int>::max()}) {
        SCOPED_TRACE(testing::Message() << "boundary " << boundary << " offset " << offset);
        int start = 0;
        int end = 0;
        // Only that each answer is a piece of the entry is checked, not start or end, which each
        // call overwrites.
        const QString at = text->textAtOffset(offset, boundary, &start, &end);
        EXPECT_TRUE(entry.contains(at));
        const QString before = text->textBeforeOffset(offset, boundary, &start, &end);
        EXPECT_TRUE(entry.contains(before));
        const QString after = text->textAfterOffset(offset, boundary, &start, &end);
        EXPECT_TRUE(entry.contains(after));
      }
    }
  }
}

TEST_F(AccessibleTest, a_link_is_one_stop_for_tab_and_enter_space_or_a_reader_s_press_follows_it) {
  // The recorder collects the URLs the link opens, so the test can count them.
  const grellan_test::UrlRecorder browser;
  QWidget window;
  auto* layout = new QHBoxLayout(&window);
  auto* before = new QPushButton("Before", &window);
  layout->addWidget(before);
  grellan::Link* link = grellan::makeLink("Hobbard", QUrl("https://hobbard.org/"), &window);
  layout->addWidget(link);
  // From the button, the one tab stop listed is the link, by its name.
  EXPECT_EQ(grellan_test::tabStops(*before), QStringList{"Hobbard"});

  QAccessibleInterface* reader = accessible(*link);
  EXPECT_EQ(reader->role(), QAccessible::Link);
  EXPECT_EQ(reader->text(QAccessible::Name), "Hobbard");
  EXPECT_TRUE(reader->state().focusable);
  link->setFocus();
  // Return, Enter and Space each follow the link once; with the reader's press below that makes
  // the four opens counted.
  for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
    QTest::keyClick(link, key);
  }
  ASSERT_NE(reader->actionInterface(), nullptr);
  reader->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_EQ(browser.opened(), QList<QUrl>(4, QUrl("https://hobbard.org/")));
  // Another key is ignored: the count stays at four.
  QTest::keyClick(link, Qt::Key_A);
  EXPECT_EQ(browser.opened().size(), 4);
}

TEST_F(AccessibleTest, the_progress_ring_is_a_progress_bar_whose_value_is_its_percentage) {
  // The second argument is a fraction: 0.4 is heard as 40%.
  grellan::PercentageRing ring(8.0, 0.4, Qt::gray, {Qt::blue});
  QAccessibleInterface* reader = accessible(ring);
  EXPECT_EQ(reader->role(), QAccessible::ProgressBar);
  EXPECT_EQ(reader->text(QAccessible::Value), "40%");
  // setPercent() also takes a fraction: 1.0 reads back as 100.
  ring.setPercent(1.0);
  ASSERT_NE(reader->valueInterface(), nullptr);
  EXPECT_DOUBLE_EQ(reader->valueInterface()->currentValue().toDouble(), 100.0);
}

TEST_F(AccessibleTest, grellan_s_windows_are_frames_and_plain_widgets_take_the_role_given_them) {
  grellan::AboutView about;
  QWidget window;
  auto* row = new QWidget(&window);
  auto* container = new QWidget(&window);
  grellan::Accessible::setRole(*row, QAccessible::ListItem);
  QDialog dialog;
  auto* label = new QLabel("text", &window);
  grellan::Accessible::setRole(*label, QAccessible::ListItem);

  // About is a dialog, whose texts a reader reads when it opens.
  EXPECT_EQ(accessible(about)->role(), QAccessible::Dialog);
  // GRELLAN_VERSION is a string literal joined at compile time, so the expected name is one
  // string.
  EXPECT_EQ(accessible(about)->text(QAccessible::Name), "About: Version " GRELLAN_VERSION);
  // A top-level plain widget reads as a window; a child of the same class with no role given reads
  // as Client.
  EXPECT_EQ(accessible(window)->role(), QAccessible::Window);
  EXPECT_EQ(accessible(*row)->role(), QAccessible::ListItem);
  // What Qt already gives a role keeps it.
  EXPECT_EQ(accessible(*container)->role(), QAccessible::Client);
  EXPECT_EQ(accessible(dialog)->role(), QAccessible::Dialog);
  EXPECT_EQ(accessible(*label)->role(), QAccessible::StaticText);
}

// What holds widgets for layout only is no stop for a reader: a tab widget's stack of pages, which Qt
// makes a layered pane; a titled group of options, whose title Qt also makes each option's label, so
// that a reader would say it at every option.
TEST_F(AccessibleTest, containers_for_layout_only_are_not_told_and_a_group_s_title_is_told_once) {
  QTabWidget tabs;
  tabs.addTab(new QWidget, "General");
  tabs.addTab(new QWidget, "Indicator");
  auto* stack = tabs.findChild<QStackedWidget*>();
  ASSERT_NE(stack, nullptr);
  // The tab widget's page stack reads as a plain client with no name, not as a layered pane.
  EXPECT_EQ(accessible(*stack)->role(), QAccessible::Client);
  EXPECT_EQ(accessible(*stack)->text(QAccessible::Name), "");

  // The getter always returns 1 and the setter drops its value, so nothing is stored during the
  // test.
  grellan::IndicatorLocationPicker picker("location: ", {[] { return qint64{1}; }, [](const qint64&) {}});
  EXPECT_EQ(accessible(picker)->text(QAccessible::Name), "location: ");
  const auto options = picker.findChildren<QRadioButton*>();
  // The picker holds six radio buttons; the loop below checks each.
  ASSERT_EQ(options.size(), 6);
  for (QRadioButton* option : options) {
    SCOPED_TRACE(option->text().toStdString());
    // No option is labelled by the group's title, so the title is spoken once, as the picker's own
    // name.
    EXPECT_TRUE(accessible(*option)->relations(QAccessible::Label).isEmpty());
    // Between the group and its options nothing bears a name.
    for (QAccessibleInterface* parent = accessible(*option)->parent(); parent->object() != &picker;
         parent = parent->parent()) {
      EXPECT_EQ(parent->text(QAccessible::Name), "");
    }
  }
}

TEST_F(AccessibleTest, plain_text_drops_the_marks_of_markdown_and_rich_text_and_keeps_plain_text_as_it_is) {
  const struct {
    QString text;
    Qt::TextFormat format;
    QString plain;
  } cases[] = {
      {"The default mode is **insert** mode.", Qt::MarkdownText, "The default mode is insert mode."},
      {"Press **v** to enter **visual mode**", Qt::MarkdownText, "Press v to enter visual mode"},
      {"Use <b>left_control</b> &amp; more", Qt::RichText, "Use left_control & more"},
      {"Security & Privacy **as is**", Qt::PlainText, "Security & Privacy **as is**"},
      {"Security & Privacy", Qt::AutoText, "Security & Privacy"},
  };
  for (const auto& text : cases) {
    // Markdown and rich text lose their markup and entities; PlainText keeps even its ** marks,
    // and AutoText with no tags keeps its &.
    EXPECT_EQ(grellan::Accessible::plainText(text.text, text.format), text.plain) << text.text.toStdString();
  }
}

} // namespace
