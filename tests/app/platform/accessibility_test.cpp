#include "platform/Accessibility.hpp"

#include "support/environment_guard.hpp"
#include "support/temporary_directory.hpp"

#include <QDBusConnection>
#include <QLibrary>

#include <glib.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>

namespace {

// What the stand-in library recorded of its start, and its large, slow tree.
struct StandIn {
  template <typename Function>
  Function* function(const char* name) {
    library.setFileName(GRELLAN_DESKTOP_ATSPI);
    auto* function = reinterpret_cast<Function*>(library.resolve(name));
    EXPECT_NE(function, nullptr) << name;
    return function;
  }

  QLibrary library;
  GMainContext* (*defaultContextAtInit)() = function<GMainContext*()>("desktop_atspi_default_context_at_init");
  GMainContext* (*threadDefaultContextAtInit)() =
      function<GMainContext*()>("desktop_atspi_thread_default_context_at_init");
  GMainContext* (*mainContext)() = function<GMainContext*()>("desktop_atspi_main_context");
  gint (*timeout)() = function<gint()>("desktop_atspi_timeout");
  void (*addLargeTree)(int, unsigned) = function<void(int, unsigned)>("desktop_atspi_add_large_tree");
  int (*largeTreeCalls)() = function<int()>("desktop_atspi_large_tree_calls");
};

// Each application's focused element's selection, or what it lacks.
std::map<qint64, std::string> selectionsByProcess(grellan::AccessibilityTree& tree) {
  std::map<qint64, std::string> selections;
  for (const auto& application : tree.applications()) {
    const auto focused = application.element->element("AXFocusedUIElement");
    selections[application.processIdentifier] =
        focused ? focused->selectedText().value_or("no text").toStdString() : "no focus";
  }
  return selections;
}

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
  const std::map<qint64, std::string> expected = {{100, "no focus"}, {200, "hello\nworld"}};
  EXPECT_EQ(selectionsByProcess(*tree), expected);
  bus.unregisterService("org.a11y.Bus");
}

// Qt's main thread dispatches GLib's default context: nothing of AT-SPI may ever be attached to it, or
// its filters would run there. Each call waits half a second at most for an application's answer.
TEST(AtspiTree, the_library_starts_on_the_accessibility_thread_s_own_context_with_a_bound_on_each_call) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  ASSERT_TRUE(bus.isConnected()) << "run under dbus-run-session";
  ASSERT_TRUE(bus.registerService("org.a11y.Bus"));
  GMainContext* const processDefault = g_main_context_default();
  StandIn standIn;
  auto tree = grellan::AccessibilityTree::atspi(GRELLAN_DESKTOP_ATSPI);
  ASSERT_FALSE(tree->applications().empty());

  ASSERT_NE(standIn.mainContext(), nullptr);
  EXPECT_NE(standIn.mainContext(), processDefault);
  EXPECT_EQ(standIn.defaultContextAtInit(), standIn.mainContext());
  EXPECT_EQ(standIn.threadDefaultContextAtInit(), standIn.mainContext());
  EXPECT_EQ(standIn.timeout(), 500);
  // Once started, the thread and every other one see GLib's contexts as before.
  EXPECT_EQ(g_main_context_default(), processDefault);
  EXPECT_EQ(g_main_context_get_thread_default(), nullptr);
  bus.unregisterService("org.a11y.Bus");
}

// An application whose tree is large and slow to answer holds the search for its focus a second at most,
// well before the search's limit of elements, while the others are still asked.
TEST(AtspiTree, the_focus_search_in_a_large_slow_tree_ends_at_its_deadline) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  ASSERT_TRUE(bus.isConnected()) << "run under dbus-run-session";
  ASSERT_TRUE(bus.registerService("org.a11y.Bus"));
  StandIn standIn;
  // Each element takes 2 ms: a second reaches 500 of them at most, the search's limit 4000.
  standIn.addLargeTree(20000, 2000);
  auto tree = grellan::AccessibilityTree::atspi(GRELLAN_DESKTOP_ATSPI);
  const std::map<qint64, std::string> expected = {{100, "no focus"}, {200, "hello\nworld"}, {300, "no focus"}};
  EXPECT_EQ(selectionsByProcess(*tree), expected);
  EXPECT_GT(standIn.largeTreeCalls(), 0);
  EXPECT_LT(standIn.largeTreeCalls(), 1000);
  standIn.addLargeTree(0, 0);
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
