// The menu-bar extra on a StatusNotifierItem panel: a watcher of the test's own on the private session
// bus, started before or after the application, takes the item and drops it when its name leaves the bus;
// the panel draws the exported menu, and a click of a panel that does not opens grellan's own menu away
// from the icon.

#include "shell/GrellanApp.hpp"

#include "platform/FontConfiguration.hpp"
#include "services/DefaultsKeys.hpp"
#include "shell/DBusMenuTypes.hpp"
#include "support/app/platform/scoped_defaults.hpp"
#include "support/app/platform/wait.hpp"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVirtualObject>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <sstream>

namespace {

using grellan_test::waitUntil;

// The part of a panel's StatusNotifierWatcher that items talk to, on a connection of its own; like a
// panel's, it drops an item whose name leaves the bus.
class Watcher final : public QDBusVirtualObject {
public:
  Watcher()
      : bus_(QDBusConnection::connectToBus(QDBusConnection::SessionBus, "test watcher")),
        leaving_({}, bus_, QDBusServiceWatcher::WatchForUnregistration) {
    EXPECT_TRUE(bus_.registerVirtualObject("/StatusNotifierWatcher", this));
    EXPECT_TRUE(bus_.registerService(grellan::StatusNotifierItem::watcherService));
    QObject::connect(&leaving_, &QDBusServiceWatcher::serviceUnregistered, [this](const QString& service) {
      items_.removeAll(service);
      leaving_.removeWatchedService(service);
    });
  }
  ~Watcher() override {
    bus_.unregisterService(grellan::StatusNotifierItem::watcherService);
    bus_.unregisterObject("/StatusNotifierWatcher");
    QDBusConnection::disconnectFromBus("test watcher");
  }

  // The services that registered an item, in order.
  const QStringList& items() const { return items_; }

  // Calls a method of the last registered item as a panel does, without waiting for the answer.
  void callItem(const QString& method, int x, int y) {
    bus_.asyncCall(QDBusMessage::createMethodCall(items_.last(), grellan::StatusNotifierItem::objectPath,
                                                  "org.kde.StatusNotifierItem", method)
                   << x << y);
  }

  // The same, waiting for the answer: its error, or none.
  std::optional<QDBusError> clickItem(const QString& method, int x, int y) {
    QDBusPendingCallWatcher answer(
        bus_.asyncCall(QDBusMessage::createMethodCall(items_.last(), grellan::StatusNotifierItem::objectPath,
                                                      "org.kde.StatusNotifierItem", method)
                       << x << y));
    if (!waitUntil([&] { return answer.isFinished(); })) {
      ADD_FAILURE() << method.toStdString() << " got no answer";
    }
    return answer.isError() ? std::optional<QDBusError>(answer.error()) : std::nullopt;
  }

  // A property of the last registered item; empty until it answers.
  std::optional<QVariant> itemProperty(const QString& name) {
    const auto answer = call(QDBusMessage::createMethodCall(items_.last(), grellan::StatusNotifierItem::objectPath,
                                                            "org.freedesktop.DBus.Properties", "Get")
                             << "org.kde.StatusNotifierItem" << name);
    if (!answer) {
      return std::nullopt;
    }
    return answer->value(0).value<QDBusVariant>().variant();
  }

  // Calls a method of the last registered item's exported menu, at the path the item names, and waits
  // for the answer's arguments; empty on an error.
  std::optional<QVariantList> callMenu(const QString& method, const QVariantList& arguments) {
    const auto menu = itemProperty("Menu");
    if (!menu) {
      return std::nullopt;
    }
    QDBusMessage message = QDBusMessage::createMethodCall(items_.last(), menu->value<QDBusObjectPath>().path(),
                                                          "com.canonical.dbusmenu", method);
    message.setArguments(arguments);
    return call(message);
  }

  // The whole exported menu, as a panel reads it before it draws.
  std::optional<grellan::DBusMenuLayout> menuLayout() {
    const auto answer = callMenu("GetLayout", {0, -1, QStringList()});
    if (!answer || answer->size() != 2) {
      return std::nullopt;
    }
    grellan::DBusMenuLayout layout;
    answer->at(1).value<QDBusArgument>() >> layout;
    return layout;
  }

  QString introspect(const QString&) const override {
    return R"(<interface name="org.kde.StatusNotifierWatcher">
  <method name="RegisterStatusNotifierItem"><arg name="service" type="s" direction="in"/></method>
</interface>
)";
  }
  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    if (message.member() != "RegisterStatusNotifierItem" || message.arguments().size() != 1) {
      return false;
    }
    const QString service = message.arguments().constFirst().toString();
    items_.append(service);
    leaving_.addWatchedService(service);
    connection.send(message.createReply());
    return true;
  }

private:
  std::optional<QVariantList> call(const QDBusMessage& message) {
    QDBusPendingCallWatcher answer(bus_.asyncCall(message));
    if (!waitUntil([&] { return answer.isFinished(); }) || answer.isError()) {
      return std::nullopt;
    }
    return answer.reply().arguments();
  }

  QDBusConnection bus_;
  QDBusServiceWatcher leaving_;
  QStringList items_;
};

// The labels of the entries under `layout`, "-" for a separator.
QStringList labelsOf(const grellan::DBusMenuLayout& layout) {
  QStringList labels;
  for (const auto& child : layout.children) {
    labels.append(child.properties.value("type") == "separator" ? "-" : child.properties.value("label").toString());
  }
  return labels;
}

int idOf(const grellan::DBusMenuLayout& layout, const QString& label) {
  for (const auto& child : layout.children) {
    if (child.properties.value("label") == label) {
      return child.id;
    }
  }
  return -1;
}

// Runs the event loop until the item's wait for a panel to show the exported menu is over: a timer started
// after that wait's, due later, goes off after it.
void waitPastTheExportedMenuWait() {
  bool over = false;
  QTimer::singleShot(grellan::StatusNotifierItem::exportedMenuWait + std::chrono::milliseconds(300), Qt::PreciseTimer,
                     [&over] { over = true; });
  ASSERT_TRUE(waitUntil([&] { return over; }));
}

class StatusNotifierItemTest : public testing::Test {
protected:
  grellan::GrellanApp& start() {
    app_ = std::make_unique<grellan::GrellanApp>(output_, grellan::loadFontConfiguration());
    return *app_;
  }

  grellan::GrellanApp& startHeld(Watcher& watcher) {
    auto& app = start();
    EXPECT_TRUE(waitUntil([&] {
      return app.statusNotifierItem() != nullptr && app.statusNotifierItem()->heldByWatcher() &&
             !watcher.items().isEmpty();
    }));
    return app;
  }

  grellan_test::ScopedMemoryDefaults defaults_;
  std::ostringstream output_;
  std::unique_ptr<grellan::GrellanApp> app_;
};

TEST_F(StatusNotifierItemTest,
       a_watcher_started_before_or_after_the_application_takes_the_item_and_the_tray_icon_goes) {
  for (const bool watcherFirst : {true, false}) {
    SCOPED_TRACE(watcherFirst ? "watcher first" : "application first");
    std::optional<Watcher> watcher;
    if (watcherFirst) {
      watcher.emplace();
    }
    auto& app = start();
    if (!watcherFirst) {
      // Without a watcher, Qt's tray icon stands in.
      ASSERT_TRUE(waitUntil([&] { return app.menuBarExtra() != nullptr; }));
      watcher.emplace();
    }
    ASSERT_TRUE(waitUntil([&] { return watcher->items().size() == 1 && app.menuBarExtra() == nullptr; }));
    EXPECT_EQ(watcher->items().constFirst(), app.statusNotifierItem()->serviceName());
    EXPECT_EQ(watcher->itemProperty("Title"), QVariant("grellan"));
    EXPECT_EQ(watcher->itemProperty("ItemIsMenu"), QVariant(true));
    const auto pixmaps = watcher->itemProperty("IconPixmap");
    ASSERT_TRUE(pixmaps.has_value());
    EXPECT_TRUE(pixmaps->value<QDBusArgument>().currentSignature() == "a(iiay)");

    // A panel that ends leaves the tray icon to stand in again.
    watcher.reset();
    EXPECT_TRUE(waitUntil([&] { return app.menuBarExtra() != nullptr; }));
    app_.reset();
  }
}

TEST_F(StatusNotifierItemTest, each_item_has_a_bus_name_of_its_own_that_goes_when_the_icon_is_hidden) {
  Watcher watcher;
  start();
  ASSERT_TRUE(waitUntil([&] { return watcher.items().size() == 1; }));
  const QString first = watcher.items().constFirst();
  const QRegularExpression name(
      QString("^org\\.kde\\.StatusNotifierItem-%1-\\d+$").arg(QCoreApplication::applicationPid()));
  EXPECT_TRUE(name.match(first).hasMatch()) << first.toStdString();

  // Hidden, the item leaves the panel with its name; the connection stays on the bus.
  defaults_.defaults().setValue(grellan::DefaultsKeys::menuBarEnabled, false);
  ASSERT_TRUE(waitUntil([&] { return watcher.items().isEmpty(); }));
  EXPECT_TRUE(QDBusConnection::sessionBus().isConnected());

  // Shown again, it comes back under a new name that answers.
  defaults_.defaults().setValue(grellan::DefaultsKeys::menuBarEnabled, true);
  ASSERT_TRUE(waitUntil([&] { return watcher.items().size() == 1; }));
  EXPECT_NE(watcher.items().constFirst(), first);
  EXPECT_TRUE(name.match(watcher.items().constFirst()).hasMatch());
  EXPECT_EQ(watcher.itemProperty("Title"), QVariant("grellan"));
}

TEST_F(StatusNotifierItemTest, the_panel_draws_the_exported_menu_and_a_second_click_activates_no_entry) {
  Watcher watcher;
  auto& app = start();
  app.appDelegate().applicationDidFinishLaunching();
  ASSERT_TRUE(
      waitUntil([&] { return app.statusNotifierItem() != nullptr && app.statusNotifierItem()->heldByWatcher(); }));

  // A panel's first click: it asks the menu to get ready, reads it and draws it itself.
  const auto needsUpdate = watcher.callMenu("AboutToShow", {0});
  ASSERT_TRUE(needsUpdate.has_value());
  auto layout = watcher.menuLayout();
  ASSERT_TRUE(layout.has_value());
  EXPECT_EQ(labelsOf(*layout), (QStringList{"Settings", "Show indicator", "-", "About", "Quit"}));
  ASSERT_TRUE(watcher.callMenu("Event", {0, "opened", QVariant::fromValue(QDBusVariant(0)), 0u}).has_value());

  // The second click on the icon, while the panel shows the menu: grellan shows no menu of its own and
  // nothing is chosen.
  watcher.callItem("Activate", 700, 590);
  ASSERT_TRUE(watcher.callMenu("Event", {0, "closed", QVariant::fromValue(QDBusVariant(0)), 0u}).has_value());
  EXPECT_FALSE(app.appMenu()->isVisible());
  EXPECT_EQ(app.appDelegate().windowManager().indicatorWindow(), nullptr);

  // An entry the panel's user chooses does what it does in grellan's menu, and the menu follows.
  ASSERT_TRUE(
      watcher.callMenu("Event", {idOf(*layout, "Show indicator"), "clicked", QVariant::fromValue(QDBusVariant(0)), 0u})
          .has_value());
  ASSERT_TRUE(waitUntil([&] { return app.appDelegate().windowManager().indicatorWindow() != nullptr; }));
  ASSERT_TRUE(watcher.callMenu("AboutToShow", {0}).has_value());
  layout = watcher.menuLayout();
  ASSERT_TRUE(layout.has_value());
  EXPECT_EQ(labelsOf(*layout), (QStringList{"Settings", "Hide indicator", "-", "About", "Quit"}));

  // An id the menu never gave is an error, not a crash.
  EXPECT_FALSE(watcher.callMenu("Event", {9999, "clicked", QVariant::fromValue(QDBusVariant(0)), 0u}).has_value());
  EXPECT_FALSE(watcher.callMenu("GetLayout", {9999, -1, QStringList()}).has_value());
}

TEST_F(StatusNotifierItemTest, a_panel_that_only_clicks_gets_grellans_menu_clear_of_the_icon_and_the_panel) {
  Watcher watcher;
  auto& app = start();
  ASSERT_TRUE(
      waitUntil([&] { return app.statusNotifierItem() != nullptr && app.statusNotifierItem()->heldByWatcher(); }));
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  // Clicks on icons of panels along each edge, as Activate and as ContextMenu. A panel reaches at least
  // twice as far from its edge as its icon's centre.
  const int bottom = screen.bottom() - 12;
  const int top = screen.top() + 10;
  const int left = screen.left() + 14;
  const int right = screen.right() - 14;
  const struct {
    const char* method;
    QPoint position;
    // Whether the menu lies clear of that panel.
    std::function<bool(const QRect&)> clearOfPanel;
  } clicks[] = {
      {"Activate", {screen.right() - 40, bottom}, [&](const QRect& m) { return m.bottom() < bottom - 12; }},
      {"ContextMenu", {screen.right() - 40, bottom}, [&](const QRect& m) { return m.bottom() < bottom - 12; }},
      {"Activate", {screen.left() + 60, top}, [&](const QRect& m) { return m.top() > top + 10; }},
      {"ContextMenu", {left, screen.center().y()}, [&](const QRect& m) { return m.left() > left + 14; }},
      {"Activate", {right, screen.top() + 100}, [&](const QRect& m) { return m.right() < right - 14; }},
      // In a corner, the panel may lie along either edge.
      {"Activate",
       {right + 3, bottom},
       [&](const QRect& m) { return m.bottom() < bottom - 12 && m.right() < right + 3 - 11; }},
  };
  for (const auto& click : clicks) {
    SCOPED_TRACE(testing::Message() << click.method << " at " << click.position.x() << "," << click.position.y());
    watcher.callItem(click.method, click.position.x(), click.position.y());
    ASSERT_TRUE(waitUntil([&] { return app.appMenu()->isVisible(); }));
    const QRect menu = app.appMenu()->geometry();
    SCOPED_TRACE(testing::Message() << "menu " << menu.x() << "," << menu.y() << " " << menu.width() << "x"
                                    << menu.height());
    EXPECT_TRUE(screen.contains(menu));
    EXPECT_FALSE(menu.contains(click.position));
    EXPECT_TRUE(click.clearOfPanel(menu));
    app.appMenu()->hide();
  }
}

// Plasma calls Activate on a plain click although the item is a menu, and shows the exported menu when it
// fails. A second menu of grellan's own, which that panel cannot close, never opens.
TEST_F(StatusNotifierItemTest, activate_fails_for_a_panel_that_then_shows_the_exported_menu_and_no_other_menu_opens) {
  Watcher watcher;
  auto& app = startHeld(watcher);
  for (const int click : {1, 2}) {
    SCOPED_TRACE(click);
    const auto error = watcher.clickItem("Activate", 700, 590);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->type(), QDBusError::NotSupported);
    // The panel falls back to the exported menu.
    ASSERT_TRUE(watcher.callMenu("AboutToShow", {0}).has_value());
    ASSERT_TRUE(watcher.menuLayout().has_value());
    ASSERT_TRUE(watcher.callMenu("Event", {0, "opened", QVariant::fromValue(QDBusVariant(0)), 0u}).has_value());
    waitPastTheExportedMenuWait();
    EXPECT_FALSE(app.appMenu()->isVisible());
    ASSERT_TRUE(watcher.callMenu("Event", {0, "closed", QVariant::fromValue(QDBusVariant(0)), 0u}).has_value());
  }
}

// A panel that passes on the click and nothing more gets grellan's menu, a moment late the first time and at once
// from then on; a second click closes it. A panel that reads the exported menu later is asked to show it again.
TEST_F(StatusNotifierItemTest, a_panel_that_only_passes_on_clicks_opens_and_closes_grellan_s_menu) {
  Watcher watcher;
  auto& app = startHeld(watcher);
  const QPoint click(700, 590);
  ASSERT_TRUE(watcher.clickItem("Activate", click.x(), click.y()).has_value());
  EXPECT_FALSE(app.appMenu()->isVisible());
  ASSERT_TRUE(waitUntil([&] { return app.appMenu()->isVisible(); }));

  const struct {
    const char* method;
    bool open;
  } clicks[] = {
      {"Activate", false}, {"Activate", true}, {"ContextMenu", false}, {"ContextMenu", true}, {"Activate", false}};
  for (const auto& second : clicks) {
    SCOPED_TRACE(second.method);
    // Answered once the menu was opened or closed.
    EXPECT_EQ(watcher.clickItem(second.method, click.x(), click.y()), std::nullopt);
    EXPECT_EQ(app.appMenu()->isVisible(), second.open);
  }

  ASSERT_TRUE(watcher.menuLayout().has_value());
  ASSERT_TRUE(watcher.clickItem("Activate", click.x(), click.y()).has_value());
}

// A panel that leaves the bus while grellan waits for it to show the exported menu (it ended or restarted after
// the click) gets no menu of grellan's own, and its name is not kept as a panel that only passes on clicks.
TEST_F(StatusNotifierItemTest, a_panel_that_leaves_the_bus_during_the_wait_opens_no_menu) {
  Watcher watcher;
  auto& app = startHeld(watcher);
  {
    QDBusConnection panel = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "leaving panel");
    QDBusPendingCallWatcher answer(
        panel.asyncCall(QDBusMessage::createMethodCall(watcher.items().last(), grellan::StatusNotifierItem::objectPath,
                                                       "org.kde.StatusNotifierItem", "Activate")
                        << 700 << 590));
    ASSERT_TRUE(waitUntil([&] { return answer.isFinished(); }));
    EXPECT_TRUE(answer.isError());
  }
  QDBusConnection::disconnectFromBus("leaving panel");
  waitPastTheExportedMenuWait();
  EXPECT_FALSE(app.appMenu()->isVisible());
}

// A panel that shows the exported menu and leaves the bus before grellan heard of it (ended as it opened the menu)
// leaves no menu shown behind: another panel's click still opens grellan's own.
TEST_F(StatusNotifierItemTest, a_panel_gone_before_its_menu_opening_was_heard_does_not_keep_grellan_s_menu_shut) {
  Watcher watcher;
  auto& app = startHeld(watcher);
  const auto menu = watcher.itemProperty("Menu");
  ASSERT_TRUE(menu.has_value());
  {
    QDBusConnection panel = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "vanishing panel");
    QDBusMessage opened = QDBusMessage::createMethodCall(watcher.items().last(), menu->value<QDBusObjectPath>().path(),
                                                         "com.canonical.dbusmenu", "Event");
    opened.setArguments({0, "opened", QVariant::fromValue(QDBusVariant(0)), 0u});
    EXPECT_TRUE(panel.send(opened));
  }
  QDBusConnection::disconnectFromBus("vanishing panel");
  // Clicked until grellan has learnt that the panel went: a click before that asks for no menu.
  EXPECT_TRUE(waitUntil([&] {
    watcher.clickItem("ContextMenu", 700, 590);
    return app.appMenu()->isVisible();
  }));
}

// Wherever grellan's menu opens, Escape and a click outside close it; that click reaching the icon too does not
// open it again.
TEST_F(StatusNotifierItemTest, escape_and_a_click_outside_close_grellan_s_menu_for_good) {
  Watcher watcher;
  auto& app = startHeld(watcher);
  const QPoint click(700, 590);
  watcher.callItem("ContextMenu", click.x(), click.y());
  ASSERT_TRUE(waitUntil([&] { return app.appMenu()->isVisible(); }));
  QTest::keyClick(app.appMenu(), Qt::Key_Escape);
  EXPECT_FALSE(app.appMenu()->isVisible());

  for (const char* method : {"ContextMenu", "Activate"}) {
    SCOPED_TRACE(method);
    watcher.callItem("ContextMenu", click.x(), click.y());
    ASSERT_TRUE(waitUntil([&] { return app.appMenu()->isVisible(); }));
    QTest::mouseClick(app.appMenu(), Qt::LeftButton, {}, QPoint(-30, app.appMenu()->height() / 2));
    EXPECT_FALSE(app.appMenu()->isVisible());
    EXPECT_EQ(watcher.clickItem(method, click.x(), click.y()), std::nullopt);
    EXPECT_FALSE(app.appMenu()->isVisible());
    waitPastTheExportedMenuWait();
    EXPECT_FALSE(app.appMenu()->isVisible());
  }
}

} // namespace
