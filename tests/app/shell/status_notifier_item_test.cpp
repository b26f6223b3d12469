// The menu-bar extra on a StatusNotifierItem panel: a watcher of the test's own on the private session
// bus, started before or after the application, takes the item; a panel's click opens the menu where the
// panel says.

#include "shell/GrellanApp.hpp"

#include "platform/FontConfiguration.hpp"
#include "support/app/platform/scoped_defaults.hpp"
#include "support/app/platform/wait.hpp"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDBusVirtualObject>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <sstream>

namespace {

using grellan_test::waitUntil;

// The part of a panel's StatusNotifierWatcher that items talk to, on a connection of its own.
class Watcher final : public QDBusVirtualObject {
public:
  Watcher() : bus_(QDBusConnection::connectToBus(QDBusConnection::SessionBus, "test watcher")) {
    EXPECT_TRUE(bus_.registerVirtualObject("/StatusNotifierWatcher", this));
    EXPECT_TRUE(bus_.registerService(grellan::StatusNotifierItem::watcherService));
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

  // A property of the last registered item; empty until it answers.
  std::optional<QVariant> itemProperty(const QString& name) {
    QDBusPendingCallWatcher answer(
        bus_.asyncCall(QDBusMessage::createMethodCall(items_.last(), grellan::StatusNotifierItem::objectPath,
                                                      "org.freedesktop.DBus.Properties", "Get")
                       << "org.kde.StatusNotifierItem" << name));
    if (!waitUntil([&] { return answer.isFinished(); }) || answer.isError()) {
      return std::nullopt;
    }
    return answer.reply().arguments().value(0).value<QDBusVariant>().variant();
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
    items_.append(message.arguments().constFirst().toString());
    connection.send(message.createReply());
    return true;
  }

private:
  QDBusConnection bus_;
  QStringList items_;
};

class StatusNotifierItemTest : public testing::Test {
protected:
  grellan::GrellanApp& start() {
    app_ = std::make_unique<grellan::GrellanApp>(output_, grellan::loadFontConfiguration());
    return *app_;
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
    EXPECT_EQ(watcher->items().constFirst(), QDBusConnection::sessionBus().baseService());
    EXPECT_EQ(watcher->itemProperty("Title"), QVariant("grellan"));
    EXPECT_EQ(watcher->itemProperty("ItemIsMenu"), QVariant(false));
    const auto pixmaps = watcher->itemProperty("IconPixmap");
    ASSERT_TRUE(pixmaps.has_value());
    EXPECT_TRUE(pixmaps->value<QDBusArgument>().currentSignature() == "a(iiay)");

    // A panel that ends leaves the tray icon to stand in again.
    watcher.reset();
    EXPECT_TRUE(waitUntil([&] { return app.menuBarExtra() != nullptr; }));
    app_.reset();
  }
}

TEST_F(StatusNotifierItemTest, a_click_or_a_context_click_on_the_panel_opens_the_menu_where_the_panel_says) {
  Watcher watcher;
  auto& app = start();
  ASSERT_TRUE(
      waitUntil([&] { return app.statusNotifierItem() != nullptr && app.statusNotifierItem()->heldByWatcher(); }));
  const struct {
    const char* method;
    QPoint position;
  } clicks[] = {{"Activate", {120, 90}}, {"ContextMenu", {40, 150}}};
  for (const auto& click : clicks) {
    SCOPED_TRACE(click.method);
    watcher.callItem(click.method, click.position.x(), click.position.y());
    ASSERT_TRUE(waitUntil([&] { return app.appMenu()->isVisible(); }));
    EXPECT_EQ(app.appMenu()->pos(), click.position);
    app.appMenu()->hide();
  }
}

} // namespace
