// A menu exported for panels to draw: a host of the test's own, on a connection of its own, reads it as a
// panel does, and the exported entries follow the menu's texts, shortcuts, states and submenus.

#include "shell/DBusMenuExporter.hpp"

#include "support/app/platform/wait.hpp"

#include <QAction>
#include <QActionGroup>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QMenu>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <utility>

namespace {

using grellan::DBusMenuLayout;
using grellan_test::waitUntil;

// A value with the D-Bus type it travels as. QVariant's own comparison takes a Boolean for the number 1,
// which a panel does not: libdbusmenu-glib shows a "toggle-state" of true as unchecked.
std::pair<QString, QVariant> typed(const QVariant& value) {
  if (value.metaType() == QMetaType::fromType<QDBusArgument>()) {
    return {value.value<QDBusArgument>().currentSignature(), {}};
  }
  return {QString::fromLatin1(QDBusMetaType::typeToSignature(value.metaType())), value};
}

std::map<QString, std::pair<QString, QVariant>> typed(const QVariantMap& properties) {
  std::map<QString, std::pair<QString, QVariant>> result;
  for (auto entry = properties.constBegin(); entry != properties.constEnd(); ++entry) {
    result.emplace(entry.key(), typed(entry.value()));
  }
  return result;
}

constexpr auto path = "/TestMenu";

class DBusMenuExporterTest : public testing::Test {
protected:
  DBusMenuExporterTest() : host_(QDBusConnection::connectToBus(QDBusConnection::SessionBus, "test host")) {
    grellan::registerDBusMenuTypes();
  }
  ~DBusMenuExporterTest() override { QDBusConnection::disconnectFromBus("test host"); }

  std::optional<QVariantList> call(const QString& method, const QVariantList& arguments) {
    return callFrom(host_, method, arguments);
  }

  static std::optional<QVariantList> callFrom(QDBusConnection& panel, const QString& method,
                                              const QVariantList& arguments) {
    QDBusMessage message = QDBusMessage::createMethodCall(QDBusConnection::sessionBus().baseService(), path,
                                                          grellan::DBusMenuExporter::interfaceName, method);
    message.setArguments(arguments);
    QDBusPendingCallWatcher answer(panel.asyncCall(message));
    if (!waitUntil([&] { return answer.isFinished(); }) || answer.isError()) {
      return std::nullopt;
    }
    return answer.reply().arguments();
  }

  DBusMenuLayout layout() {
    DBusMenuLayout result;
    const auto answer = call("GetLayout", {0, -1, QStringList()});
    EXPECT_TRUE(answer.has_value());
    if (answer && answer->size() == 2) {
      answer->at(1).value<QDBusArgument>() >> result;
    }
    return result;
  }

  QDBusConnection host_;
};

TEST_F(DBusMenuExporterTest, entries_carry_labels_shortcuts_states_and_submenus_as_the_protocol_writes_them) {
  QMenu menu;
  menu.addAction("&Open_file", QKeySequence("Ctrl+Shift+O"));
  menu.addAction("Salt && pepper")->setEnabled(false);
  menu.addSeparator();
  auto* check = menu.addAction("Check");
  check->setCheckable(true);
  check->setChecked(true);
  QActionGroup group(&menu);
  auto* radio = group.addAction(menu.addAction("Radio"));
  radio->setCheckable(true);
  menu.addAction("Hidden")->setVisible(false);
  QMenu* more = menu.addMenu("More");
  more->addAction("Inner", QKeySequence("Alt+F4"));
  const grellan::DBusMenuExporter exporter(menu, QDBusConnection::sessionBus(), path);
  ASSERT_TRUE(exporter.registered());

  const DBusMenuLayout top = layout();
  EXPECT_EQ(top.id, 0);
  EXPECT_EQ(top.properties.value("children-display"), "submenu");
  ASSERT_EQ(top.children.size(), 7);
  const struct {
    QVariantMap properties;
  } expected[] = {
      {{{"label", "_Open__file"},
        {"shortcut", QVariant::fromValue(grellan::DBusMenuShortcut{{"Control", "Shift", "O"}})}}},
      {{{"label", "Salt & pepper"}, {"enabled", false}}},
      {{{"type", "separator"}}},
      {{{"label", "Check"}, {"toggle-type", "checkmark"}, {"toggle-state", 1}}},
      {{{"label", "Radio"}, {"toggle-type", "radio"}, {"toggle-state", 0}}},
      {{{"label", "Hidden"}, {"visible", false}}},
      {{{"label", "More"}, {"children-display", "submenu"}}},
  };
  for (qsizetype index = 0; index < top.children.size(); ++index) {
    SCOPED_TRACE(index);
    QVariantMap properties = top.children.at(index).properties;
    // A shortcut comes back in its wire form.
    if (properties.contains("shortcut")) {
      grellan::DBusMenuShortcut shortcut;
      properties.value("shortcut").value<QDBusArgument>() >> shortcut;
      properties.insert("shortcut", QVariant::fromValue(shortcut));
    }
    EXPECT_EQ(typed(properties), typed(expected[index].properties));
  }
  ASSERT_EQ(top.children.at(6).children.size(), 1);
  EXPECT_EQ(top.children.at(6).children.at(0).properties.value("label"), "Inner");

  // A depth of 0 gives the entry alone; a subset of names gives only those.
  const auto shallow = call("GetLayout", {top.children.at(6).id, 0, QStringList{"label"}});
  ASSERT_TRUE(shallow.has_value());
  DBusMenuLayout more_;
  shallow->at(1).value<QDBusArgument>() >> more_;
  EXPECT_TRUE(more_.children.isEmpty());
  EXPECT_EQ(typed(more_.properties), typed(QVariantMap{{"label", "More"}}));
}

TEST_F(DBusMenuExporterTest, changes_are_announced_and_about_to_show_brings_the_menu_up_to_date) {
  QMenu menu;
  QAction* first = menu.addAction("First");
  grellan::DBusMenuExporter exporter(menu, QDBusConnection::sessionBus(), path);
  QSignalSpy properties(&exporter, &grellan::DBusMenuExporter::itemsPropertiesUpdated);
  QSignalSpy layouts(&exporter, &grellan::DBusMenuExporter::layoutUpdated);
  const int firstId = layout().children.at(0).id;

  // The menu changes its entry as it is about to show: the panel is told before AboutToShow answers.
  QObject::connect(&menu, &QMenu::aboutToShow, first, [first] {
    first->setText("First, renamed");
    first->setEnabled(false);
  });
  const auto needsUpdate = call("AboutToShow", {0});
  ASSERT_TRUE(needsUpdate.has_value());
  EXPECT_EQ(needsUpdate->value(0), QVariant(true));
  ASSERT_EQ(properties.size(), 1);
  const auto updated = properties.at(0).at(0).value<grellan::DBusMenuItems>();
  ASSERT_EQ(updated.size(), 1);
  EXPECT_EQ(updated.at(0).id, firstId);
  EXPECT_EQ(typed(updated.at(0).properties), typed(QVariantMap{{"label", "First, renamed"}, {"enabled", false}}));
  EXPECT_EQ(call("AboutToShow", {0})->value(0), QVariant(false));

  // Back to its default, a property is announced as removed.
  first->setEnabled(true);
  ASSERT_TRUE(waitUntil([&] { return properties.size() == 2; }));
  const auto removed = properties.at(1).at(1).value<grellan::DBusMenuItemKeysList>();
  ASSERT_EQ(removed.size(), 1);
  EXPECT_EQ(removed.at(0).names, QStringList{"enabled"});

  // An entry added or taken away changes the layout's revision.
  const uint revision = call("GetLayout", {0, -1, QStringList()})->value(0).toUInt();
  menu.addAction("Second");
  ASSERT_TRUE(waitUntil([&] { return layouts.size() == 1; }));
  EXPECT_GT(layouts.at(0).at(0).toUInt(), revision);
  EXPECT_EQ(layout().children.size(), 2);

  // A click on a disabled entry does nothing; on an enabled one it triggers it once the answer is sent.
  QSignalSpy triggered(first, &QAction::triggered);
  first->setEnabled(false);
  ASSERT_TRUE(call("Event", {firstId, "clicked", QVariant::fromValue(QDBusVariant(0)), 0u}).has_value());
  first->setEnabled(true);
  ASSERT_TRUE(call("Event", {firstId, "clicked", QVariant::fromValue(QDBusVariant(0)), 0u}).has_value());
  ASSERT_TRUE(waitUntil([&] { return triggered.size() == 1; }));

  // Opened and closed by the panel.
  ASSERT_TRUE(call("Event", {0, "opened", QVariant::fromValue(QDBusVariant(0)), 0u}).has_value());
  EXPECT_TRUE(exporter.shownByPanel());
  ASSERT_TRUE(call("Event", {0, "closed", QVariant::fromValue(QDBusVariant(0)), 0u}).has_value());
  EXPECT_FALSE(exporter.shownByPanel());

  // An entry that went is unknown from then on.
  delete first;
  EXPECT_FALSE(call("Event", {firstId, "clicked", QVariant::fromValue(QDBusVariant(0)), 0u}).has_value());
}

TEST_F(DBusMenuExporterTest, the_menu_counts_as_shown_while_a_panel_that_opened_it_and_is_on_the_bus_shows_it) {
  QMenu menu;
  menu.addAction("Entry");
  const grellan::DBusMenuExporter exporter(menu, QDBusConnection::sessionBus(), path);
  std::optional<QDBusConnection> second = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "second host");
  const auto event = [](QDBusConnection& panel, const char* name) {
    return callFrom(panel, "Event", {0, name, QVariant::fromValue(QDBusVariant(0)), 0u}).has_value();
  };

  // Two panels show the menu; one closing it leaves it shown by the other.
  ASSERT_TRUE(event(host_, "opened"));
  ASSERT_TRUE(event(*second, "opened"));
  ASSERT_TRUE(event(host_, "closed"));
  EXPECT_TRUE(exporter.shownByPanel());
  ASSERT_TRUE(event(*second, "closed"));
  EXPECT_FALSE(exporter.shownByPanel());

  // A panel that ends while it shows the menu never says "closed": its leaving the bus closes it.
  ASSERT_TRUE(event(*second, "opened"));
  EXPECT_TRUE(exporter.shownByPanel());
  // The connection closes with its last reference.
  second.reset();
  QDBusConnection::disconnectFromBus("second host");
  EXPECT_TRUE(waitUntil([&] { return !exporter.shownByPanel(); }));
}

TEST_F(DBusMenuExporterTest, a_property_asked_for_alone_has_its_value_also_when_the_layout_leaves_it_unsaid) {
  QMenu menu;
  menu.addAction("Plain");
  menu.addAction("Off")->setEnabled(false);
  menu.addSeparator();
  const grellan::DBusMenuExporter exporter(menu, QDBusConnection::sessionBus(), path);
  const auto entries = layout().children;
  ASSERT_EQ(entries.size(), 3);
  const int plain = entries.at(0).id;
  const int off = entries.at(1).id;
  const int separator = entries.at(2).id;
  const struct {
    int id;
    const char* name;
    // No value: the panel gets an error, and gets it at once.
    std::optional<QVariant> value;
  } cases[] = {
      {plain, "label", QVariant("Plain")},
      {plain, "enabled", QVariant(true)},
      {plain, "visible", QVariant(true)},
      {plain, "type", QVariant("standard")},
      {plain, "toggle-state", QVariant(-1)},
      {off, "enabled", QVariant(false)},
      {separator, "type", QVariant("separator")},
      {separator, "label", QVariant("")},
      {0, "children-display", QVariant("submenu")},
      {plain, "no-such-property", std::nullopt},
      {9999, "label", std::nullopt},
  };
  for (const auto& item : cases) {
    SCOPED_TRACE(testing::Message() << item.id << " " << item.name);
    QDBusMessage message = QDBusMessage::createMethodCall(QDBusConnection::sessionBus().baseService(), path,
                                                          grellan::DBusMenuExporter::interfaceName, "GetProperty");
    message << item.id << QString(item.name);
    QDBusPendingCallWatcher answer(host_.asyncCall(message));
    ASSERT_TRUE(waitUntil([&] { return answer.isFinished(); }));
    if (!item.value) {
      EXPECT_EQ(answer.error().type(), QDBusError::InvalidArgs) << answer.error().message().toStdString();
      continue;
    }
    ASSERT_FALSE(answer.isError()) << answer.error().message().toStdString();
    EXPECT_EQ(typed(answer.reply().arguments().value(0).value<QDBusVariant>().variant()), typed(*item.value));
  }
}

} // namespace
