/*
 * Checks the widget settings view. It covers the top and bottom pickers and which stored names
 * they show, the Electron application list kept under enabledElectronApps as a string list, the
 * info link, the Tab order and what a screen reader hears. tab() builds and shows one view per
 * test, and later stored values are expected to show in it without a rebuild. One test instead
 * builds a fresh view for each stored value.
 */
#include "settings/WidgetSettingsView.hpp"

#include "services/DefaultsKeys.hpp"
#include "services/Widget.hpp"
#include "settings/ApplicationList.hpp"
#include "support/app/platform/url_recorder.hpp"
#include "support/app/platform/widgets.hpp"
#include "support/app/services/settings_fixture.hpp"

#include <QAbstractItemView>
#include <QAccessible>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

namespace keys = grellan::DefaultsKeys;

class WidgetSettingsTest : public grellan_test::SettingsFixture {
protected:
  // Built and shown on the first call; later calls return that same view.
  grellan::WidgetSettingsView& tab() {
    if (!view_) {
      view_ = std::make_unique<grellan::WidgetSettingsView>();
      view_->show();
    }
    return *view_;
  }

  std::unique_ptr<grellan::WidgetSettingsView> view_;
};

// The texts of all the picker's items in order; an empty picker gives an empty list.
QStringList entries(const QComboBox& picker) {
  QStringList texts;
  for (int index = 0; index < picker.count(); ++index) {
    texts.append(picker.itemText(index));
  }
  return texts;
}

TEST_F(WidgetSettingsTest, unset_pickers_choose_nothing_and_offer_the_five_widgets_in_order) {
  const QStringList widgets{"Time", "Selected character count", "Selected lines count", "Character and line count",
                            "None"};
  // A currentIndex of -1 means no entry is chosen, although all five are offered.
  for (grellan::MyPicker* picker : {tab().topPicker(), tab().bottomPicker()}) {
    EXPECT_EQ(picker->currentIndex(), -1);
    EXPECT_EQ(entries(*picker), widgets);
  }
}

TEST_F(WidgetSettingsTest, stored_values_that_name_no_widget_choose_nothing) {
  // A number, lower-case text, a list holding a valid name and an empty string all choose nothing.
  // A name must match an entry's text exactly, case included, as "None" does.
  for (const QVariant& stored : {QVariant(5), QVariant("time"), QVariant(QStringList{"Time"}), QVariant("")}) {
    defaults().setValue(keys::topWidget, stored);
    EXPECT_EQ(tab().topPicker()->currentIndex(), -1) << stored.toString().toStdString();
  }
  defaults().setValue(keys::topWidget, "None");
  EXPECT_EQ(tab().topPicker()->currentText(), "None");
}

TEST_F(WidgetSettingsTest, electron_apps_are_stored_as_a_string_list_in_the_order_added_and_deleting_stores_the_rest) {
  // Each add opens a file panel, which the fixture records in panels_. The chosen entry's name,
  // without ".desktop", is appended to the stored list.
  choose(installApplication("org.example.First.desktop"));
  QTest::mouseClick(tab().electronApps()->addButton(), Qt::LeftButton);
  QCoreApplication::processEvents();
  choose(installApplication("org.example.Second.desktop"));
  QTest::mouseClick(tab().electronApps()->addButton(), Qt::LeftButton);
  QCoreApplication::processEvents();
  EXPECT_EQ(defaults().value(keys::enabledElectronApps),
            QVariant(QStringList{"org.example.First", "org.example.Second"}));

  // Deleting the first row stores the rest in the same order.
  QTest::mouseClick(tab().electronApps()->deleteButton(0), Qt::LeftButton);
  QCoreApplication::processEvents();
  EXPECT_EQ(defaults().value(keys::enabledElectronApps), QVariant(QStringList{"org.example.Second"}));
  // Two adds give two panels. The first must allow one file and no folders and start at
  // applicationsDirectory.
  ASSERT_EQ(panels_.size(), 2u);
  EXPECT_FALSE(panels_.front().allowsMultipleSelection);
  EXPECT_FALSE(panels_.front().canChooseDirectories);
  EXPECT_EQ(panels_.front().directoryURL, QUrl::fromLocalFile(grellan::applicationsDirectory));
}

TEST_F(WidgetSettingsTest, the_electron_list_starts_from_the_stored_strings_and_empty_for_anything_else) {
  const struct {
    const char* name;
    QVariant stored;
    QStringList shown;
  } cases[] = {
      {"list", QVariant(QStringList{"b.app", "a.app"}), {"b.app", "a.app"}},
      {"number", QVariant(3), {}},
      {"map", QVariant(QVariantMap{{"a", 1}}), {}},
  };
  for (const auto& stored : cases) {
    defaults().setValue(keys::enabledElectronApps, stored.stored);
    // A fresh view for each case, built after the value is stored.
    grellan::WidgetSettingsView view;
    EXPECT_EQ(view.electronApps()->identifiers(), stored.shown) << stored.name;
  }
}

TEST_F(WidgetSettingsTest, the_info_link_opens_the_electron_accessibility_page) {
  const grellan_test::UrlRecorder browser;
  auto* info = tab().findChild<QLabel*>("info");
  ASSERT_NE(info, nullptr);
  EXPECT_TRUE(info->text().contains(">Info<"));
  // Emitting linkActivated plays a click on the link. The recorder is then expected to hold
  // exactly the info URL.
  emit info->linkActivated(grellan::WidgetSettingsView::electronAccessibilityUrl);
  EXPECT_EQ(browser.opened(), QList<QUrl>{QUrl(grellan::WidgetSettingsView::electronAccessibilityUrl)});
}

TEST_F(WidgetSettingsTest, tab_follows_the_order_on_screen_and_a_reader_hears_each_control_by_its_label) {
  defaults().setValue(keys::enabledElectronApps, QStringList{"org.example.One", "org.example.Two"});
  // With two stored applications, Tab from the top picker passes the bottom picker, one Delete per
  // application, Add and the info link.
  EXPECT_EQ(grellan_test::tabStops(*tab().topPicker()),
            (QStringList{"Bottom widget", "Delete", "Delete", "Add", "Info"}));
  EXPECT_EQ(grellan_test::spoken(tab().topPicker()), "Top widget");
  // The stored choice is the one selected in the pop-up's list, where a reader finds it.
  const auto selected = [this] {
    const QModelIndexList indexes = tab().topPicker()->view()->selectionModel()->selectedIndexes();
    return indexes.size() == 1 ? indexes.front().data().toString() : QString("%1 selected").arg(indexes.size());
  };
  EXPECT_EQ(selected(), "0 selected");
  defaults().setValue(keys::topWidget, "None");
  EXPECT_EQ(selected(), "None");
  auto* info = tab().findChild<QLabel*>("info");
  // Passing true also expects the role, shown as QAccessible::Link's number in parentheses.
  EXPECT_EQ(grellan_test::spoken(info, true), QString("Info (%1)").arg(QAccessible::Link));
}

} // namespace
