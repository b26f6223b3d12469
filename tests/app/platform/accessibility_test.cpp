#include "platform/Accessibility.hpp"

#include "support/environment_guard.hpp"
#include "support/temporary_directory.hpp"

#include <QDBusConnection>

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>

namespace {

TEST(AtspiTree, a_missing_accessibility_library_gives_no_value) {
  // An accessibility bus is announced, so only the missing library keeps the tree from answering.
  QDBusConnection bus = QDBusConnection::sessionBus();
  ASSERT_TRUE(bus.isConnected()) << "run under dbus-run-session";
  ASSERT_TRUE(bus.registerService("org.a11y.Bus"));
  auto tree = grellan::AccessibilityTree::atspi("libgrellan-missing-accessibility.so.0");
  EXPECT_TRUE(tree->applications().empty());
  EXPECT_EQ(tree->application(1), nullptr);
  // Asked again, it still answers nothing.
  EXPECT_TRUE(tree->applications().empty());
  bus.unregisterService("org.a11y.Bus");
}

// The shell's stage keeps a focused element while the user works in another application, and an
// application's inactive window keeps its last focus: only the focus in an active window counts.
TEST(AtspiTree, the_focus_is_looked_for_in_active_windows_only) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  ASSERT_TRUE(bus.isConnected()) << "run under dbus-run-session";
  ASSERT_TRUE(bus.registerService("org.a11y.Bus"));
  auto tree = grellan::AccessibilityTree::atspi(GRELLAN_DESKTOP_ATSPI);
  std::map<qint64, std::string> selections;
  for (const auto& application : tree->applications()) {
    const auto focused = application.element->element("AXFocusedUIElement");
    selections[application.processIdentifier] =
        focused ? focused->selectedText().value_or("no text").toStdString() : "no focus";
  }
  const std::map<qint64, std::string> expected = {{100, "no focus"}, {200, "hello\nworld"}};
  EXPECT_EQ(selections, expected);
  bus.unregisterService("org.a11y.Bus");
}

TEST(AtspiTree, an_accessibility_bus_that_cannot_be_reached_gives_no_value) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  ASSERT_TRUE(bus.isConnected()) << "run under dbus-run-session";
  ASSERT_TRUE(bus.registerService("org.a11y.Bus"));
  // The bus's address names a socket that nothing listens on.
  const hbd_test::temporary_directory folder;
  const hbd_test::environment_guard address("AT_SPI_BUS_ADDRESS");
  setenv("AT_SPI_BUS_ADDRESS", ("unix:path=" + (folder.path() / "bus").string()).c_str(), 1);
  auto tree = grellan::AccessibilityTree::atspi("libatspi.so.0");
  EXPECT_TRUE(tree->applications().empty());
  EXPECT_TRUE(tree->applications().empty());
  bus.unregisterService("org.a11y.Bus");
}

} // namespace
