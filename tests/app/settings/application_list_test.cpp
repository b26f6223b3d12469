/*
 * Tests the settings list of application identifiers. Each row shows an identifier with a delete
 * button, and an add button follows the rows. The add button takes the file given through the
 * fixture's chosen or choose and adds the identifier of the installed desktop entry with that file
 * name. The fixture's installApplication places entries where they count as installed, and panels_
 * records one entry each time the add button is pressed. The tests cover choices that add nothing,
 * how names resolve, the layout of a very long identifier, odd files, what an accessibility reader
 * is told, and presses made from the keyboard together with where focus ends up.
 */
#include "settings/ApplicationList.hpp"

#include "support/app/platform/message_capture.hpp"
#include "support/app/platform/odd_files.hpp"
#include "support/app/services/settings_fixture.hpp"
#include "support/temporary_directory.hpp"
#include "support/watchdog.hpp"

#include <QAccessible>
#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

using ApplicationListTest = grellan_test::SettingsFixture;

TEST_F(ApplicationListTest, a_choice_that_gives_no_new_identifier_changes_nothing) {
  hbd_test::temporary_directory elsewhere;
  // Each case below points at one of these files: an installed entry, an installed link, an
  // installed entry with a blank name, or one of two files outside the installed folders.
  const auto installed = installApplication("org.example.Editor.desktop");
  installApplication("org.example.Link.desktop", "Link");
  installApplication("   .desktop");
  std::ofstream(elsewhere.path() / "org.example.Unknown.desktop") << "[Desktop Entry]\nType=Application\n";
  std::ofstream(elsewhere.path() / "notes.txt") << "text\n";

  const struct {
    const char* name;
    std::optional<QUrl> chosen;
  } cases[] = {
      {"cancelled", std::nullopt},
      {"no file name", QUrl("file:///")},
      {"not installed by that name",
       QUrl::fromLocalFile(QString::fromStdString((elsewhere.path() / "org.example.Unknown.desktop").string()))},
      {"not an application", QUrl::fromLocalFile(QString::fromStdString((elsewhere.path() / "notes.txt").string()))},
      {"a link, not an application", QUrl::fromLocalFile(QString::fromStdString(installed).replace("Editor", "Link"))},
      {"a blank identifier",
       QUrl::fromLocalFile(QString::fromStdString(installed).replace("org.example.Editor", "   "))},
  };
  // Starts the list with one identifier, so any addition would show. The spy must count zero
  // changes across all six cases.
  grellan::ApplicationList list;
  list.setIdentifiers({"org.example.Editor"});
  QSignalSpy changes(&list, &grellan::ApplicationList::changed);
  for (const auto& step : cases) {
    chosen = step.chosen;
    list.addApplication();
    EXPECT_EQ(list.identifiers(), QStringList{"org.example.Editor"}) << step.name;
  }
  EXPECT_EQ(changes.count(), 0);
}

TEST_F(ApplicationListTest,
       a_name_resolves_to_the_installed_application_of_that_name_wherever_it_was_chosen_and_may_repeat) {
  hbd_test::temporary_directory elsewhere;
  installApplication("org.example.Editor.desktop");
  const auto copy = elsewhere.path() / "org.example.Editor.desktop";
  // The chosen copy is not even a desktop entry. Only its file name counts, and it resolves to the
  // installed entry of that name.
  std::ofstream(copy) << "not a desktop entry\n";
  EXPECT_EQ(grellan::bundleIdentifier("org.example.Editor.desktop"), "org.example.Editor");
  // A name with no installed entry, and the empty name, give no identifier.
  EXPECT_EQ(grellan::bundleIdentifier("missing.desktop"), std::nullopt);
  EXPECT_EQ(grellan::bundleIdentifier(""), std::nullopt);

  grellan::ApplicationList list;
  choose(copy.string());
  list.addApplication();
  EXPECT_EQ(list.identifiers(), QStringList{"org.example.Editor"});

  // Chosen again: a second, equal entry.
  QSignalSpy changes(&list, &grellan::ApplicationList::changed);
  list.addApplication();
  EXPECT_EQ(list.identifiers(), (QStringList{"org.example.Editor", "org.example.Editor"}));
  EXPECT_EQ(changes.count(), 1);
}

TEST_F(ApplicationListTest, a_long_identifier_takes_at_most_two_lines_and_leaves_every_button_in_view) {
  // 300 characters, far wider than the 360-pixel list, so the label has to wrap and be cut.
  const QString longIdentifier = "org.example." + QString(300, 'x');
  grellan::ApplicationList list;
  list.setIdentifiers({"org.example.Editor", longIdentifier});
  list.resize(360, 300);
  list.show();
  QCoreApplication::processEvents();
  const auto* view = list.findChild<QScrollArea*>("applications");
  ASSERT_NE(view, nullptr);
  // Rows fit the viewport width, so no horizontal scrolling is needed to reach a button.
  EXPECT_FALSE(view->horizontalScrollBar()->isVisible());
  for (int row = 0; row < 2; ++row) {
    SCOPED_TRACE(row);
    const QPushButton* remove = list.deleteButton(row);
    const int right = remove->mapTo(view->viewport(), QPoint(remove->width(), 0)).x();
    EXPECT_LE(right, view->viewport()->width());
    // Each delete button lies in the right half of the viewport, to the right of its label.
    EXPECT_GT(remove->mapTo(view->viewport(), QPoint(0, 0)).x(), view->viewport()->width() / 2);
  }
  const auto* shortLabel = list.deleteButton(0)->parentWidget()->findChild<QLabel*>();
  EXPECT_EQ(shortLabel->text(), "org.example.Editor");
  const auto* longLabel = list.deleteButton(1)->parentWidget()->findChild<QLabel*>();
  // Exactly one line break: the identifier is cut to two lines, and the second line ends in an
  // ellipsis (U+2026).
  EXPECT_EQ(longLabel->text().count('\n'), 1);
  EXPECT_TRUE(longLabel->text().startsWith("org.example.x"));
  EXPECT_TRUE(longLabel->text().endsWith(QChar(0x2026)));
  // The tooltip keeps the full identifier that the label cuts.
  EXPECT_EQ(longLabel->toolTip(), longIdentifier);
  EXPECT_GE(longLabel->height(), 2 * longLabel->fontMetrics().lineSpacing());
  EXPECT_LE(list.addButton()->mapTo(view->viewport(), QPoint(list.addButton()->width(), 0)).x(),
            view->viewport()->width());
}

TEST_F(ApplicationListTest, a_desktop_entry_that_is_no_regular_file_names_no_application_at_once) {
  const hbd_test::watchdog watchdog("reading odd desktop entries");
  const hbd_test::temporary_directory folder;
  const auto entry = folder.path() / "org.example.Odd.desktop";
  for (const auto kind : grellan_test::oddFiles) {
    SCOPED_TRACE(grellan_test::name(kind));
    grellan_test::plant(entry, kind);
    const grellan_test::MessageCapture messages;
    // Every odd kind yields no identifier. The check runs inside the loop, so a kind that blocked
    // or returned late would fail here.
    EXPECT_EQ(grellan::bundleIdentifierOfApplication(QString::fromStdString(entry.string())), std::nullopt);
  }
}

// What a reader is told of the list: its name, then each item's name with its children's names.
QStringList readerTree(QWidget& list) {
  QAccessibleInterface* view = nullptr;
  // Keeps the last child widget whose accessible role is List. That widget's children are the rows
  // and the add button.
  for (QWidget* widget : list.findChildren<QWidget*>()) {
    if (QAccessibleInterface* candidate = QAccessible::queryAccessibleInterface(widget);
        candidate->role() == QAccessible::List) {
      view = candidate;
    }
  }
  if (view == nullptr) {
    return {"(no list)"};
  }
  QStringList tree{view->text(QAccessible::Name)};
  for (int index = 0; index < view->childCount(); ++index) {
    QAccessibleInterface* item = view->child(index);
    QStringList children;
    for (int child = 0; child < item->childCount(); ++child) {
      children.append(item->child(child)->text(QAccessible::Name));
    }
    // A child whose role is not ListItem gets the "(no item) " prefix, and the expected trees
    // below show the add button with it.
    tree.append(QString("%1%2: %3")
                    .arg(item->role() == QAccessible::ListItem ? "" : "(no item) ", item->text(QAccessible::Name),
                         children.join(", ")));
  }
  return tree;
}

TEST_F(ApplicationListTest, a_reader_meets_a_named_list_whose_items_carry_the_identifiers_and_their_buttons) {
  QWidget window;
  auto* label = new QLabel("Ignore Vim modifications in specific apps", &window);
  auto* list = new grellan::ApplicationList(&window);
  // Links the caption to the list, so the reader names the list by the label's text.
  list->setLabel(*label);
  list->setIdentifiers({"org.example.One", "org.example.Two"});
  EXPECT_EQ(readerTree(*list),
            (QStringList{"Ignore Vim modifications in specific apps", "org.example.One: org.example.One, Delete",
                         "org.example.Two: org.example.Two, Delete", "(no item) : Add"}));
  // The add button is no item: an empty list has none.
  list->setIdentifiers({});
  EXPECT_EQ(readerTree(*list), (QStringList{"Ignore Vim modifications in specific apps", "(no item) : Add"}));
}

TEST_F(ApplicationListTest, enter_and_space_press_the_focused_button_and_the_focus_stays_on_the_same_place) {
  installApplication("org.example.Three.desktop");
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* list = new grellan::ApplicationList(&window);
  layout->addWidget(list);
  list->setIdentifiers({"org.example.One", "org.example.Two"});
  window.show();
  QApplication::setActiveWindow(&window);
  // A press is handled, the list rebuilt and its new rows shown, each at a later turn of the event loop.
  const auto settle = [] {
    for (int turn = 0; turn < 3; ++turn) {
      QCoreApplication::processEvents();
    }
  };

  // Space on the first row's delete button removes org.example.One. Focus must then sit on the
  // delete button that has moved into first place.
  list->deleteButton(0)->setFocus();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
  settle();
  EXPECT_EQ(list->identifiers(), QStringList{"org.example.Two"});
  EXPECT_EQ(QApplication::focusWidget(), list->deleteButton(0));

  // Return deletes the only row left. With no rows, focus moves to the add button.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  settle();
  EXPECT_EQ(list->identifiers(), QStringList{});
  EXPECT_EQ(QApplication::focusWidget(), list->addButton());

  // Passes the path that installApplication returns, so every press of add resolves to
  // org.example.Three.
  choose(installApplication("org.example.Three.desktop"));
  // Keypad Enter and Space each press the add button once. That gives two equal entries and two
  // panels, and focus stays on the add button.
  for (const Qt::Key key : {Qt::Key_Enter, Qt::Key_Space}) {
    QTest::keyClick(QApplication::focusWidget(), key);
    settle();
  }
  EXPECT_EQ(list->identifiers(), (QStringList{"org.example.Three", "org.example.Three"}));
  EXPECT_EQ(panels_.size(), 2u);
  EXPECT_EQ(QApplication::focusWidget(), list->addButton());
}

} // namespace
