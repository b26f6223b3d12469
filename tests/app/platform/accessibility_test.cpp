#include "platform/Accessibility.hpp"

#include "platform/ThreadOwnDefaultContext.hpp"
#include "support/app/platform/wait.hpp"
#include "support/environment_guard.hpp"
#include "support/spawned_program.hpp"
#include "support/temporary_directory.hpp"

#include <QDBusConnection>
#include <QLibrary>

#include <glib.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <future>
#include <map>
#include <memory>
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
  GMainContext* (*connectionContext)() = function<GMainContext*()>("desktop_atspi_connection_context");
  // 0 while not dispatched, 1 when dispatched on the thread that opened the connection, 2 elsewhere.
  int (*connectionDispatch)() = function<int()>("desktop_atspi_connection_dispatch");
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

// Runs `work` on a thread of its own, as the accessibility thread asks a tree: the thread that starts
// AT-SPI keeps its own context as GLib's default, which this one, running Qt's loop, must not.
template <typename Work>
auto onOwnThread(Work work) {
  return std::async(std::launch::async, std::move(work)).get();
}

// The stand-in installed as the process's tree, asked on the accessibility thread.
class AtspiOnAccessibilityThread : public testing::Test {
protected:
  AtspiOnAccessibilityThread()
      : previous_(grellan::AccessibilityTree::setShared(grellan::AccessibilityTree::atspi(GRELLAN_DESKTOP_ATSPI))) {}
  ~AtspiOnAccessibilityThread() override { grellan::AccessibilityTree::setShared(std::move(previous_)); }

  void SetUp() override {
    ASSERT_TRUE(bus_.isConnected()) << "run under dbus-run-session";
    ASSERT_TRUE(bus_.registerService("org.a11y.Bus"));
  }
  void TearDown() override { bus_.unregisterService("org.a11y.Bus"); }

  // Runs `job` on the accessibility thread and waits for it.
  void onAccessibilityThread(const std::function<void(grellan::AccessibilityTree&)>& job) {
    auto done = std::make_shared<std::atomic<bool>>(false);
    ASSERT_TRUE(grellan::AccessibilityTree::query([job, done](grellan::AccessibilityTree& tree) {
      job(tree);
      *done = true;
    }));
    ASSERT_TRUE(grellan_test::waitUntil([&done] { return done->load(); }));
  }

  StandIn standIn_;

private:
  QDBusConnection bus_ = QDBusConnection::sessionBus();
  std::unique_ptr<grellan::AccessibilityTree> previous_;
};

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
  EXPECT_EQ(onOwnThread([&tree] { return selectionsByProcess(*tree); }), expected);
  bus.unregisterService("org.a11y.Bus");
}

// Qt's main thread dispatches GLib's default context: nothing of AT-SPI may ever be attached to it, or
// its filters would run there. From the library's start on, for the accessibility thread's whole life, its
// own context is the default one there, and only there. Each call waits half a second at most for an
// application's answer.
TEST_F(AtspiOnAccessibilityThread,
       the_library_runs_on_the_accessibility_thread_s_own_context_with_a_bound_on_each_call) {
  GMainContext* const processDefault = g_main_context_default();
  bool answered = false;
  ASSERT_NO_FATAL_FAILURE(onAccessibilityThread(
      [&answered](grellan::AccessibilityTree& tree) { answered = !tree.applications().empty(); }));
  ASSERT_TRUE(answered);

  ASSERT_NE(standIn_.mainContext(), nullptr);
  EXPECT_NE(standIn_.mainContext(), processDefault);
  EXPECT_EQ(standIn_.defaultContextAtInit(), standIn_.mainContext());
  EXPECT_EQ(standIn_.threadDefaultContextAtInit(), standIn_.mainContext());
  EXPECT_EQ(standIn_.timeout(), 500);
  GMainContext* defaultLater = nullptr;
  GMainContext* threadDefaultLater = nullptr;
  ASSERT_NO_FATAL_FAILURE(onAccessibilityThread([&](grellan::AccessibilityTree&) {
    defaultLater = g_main_context_default();
    threadDefaultLater = g_main_context_get_thread_default();
  }));
  EXPECT_EQ(defaultLater, standIn_.mainContext());
  EXPECT_EQ(threadDefaultLater, standIn_.mainContext());
  EXPECT_EQ(g_main_context_default(), processDefault);
  EXPECT_EQ(g_main_context_get_thread_default(), nullptr);
}

// AT-SPI opens a private connection to an application the first time it asks it, in the middle of a
// query, and attaches it to GLib's default context: it must be the accessibility thread's, dispatched by
// that thread between queries, while this thread runs Qt's event loop over GLib's.
TEST_F(AtspiOnAccessibilityThread, a_connection_opened_during_a_query_is_handled_on_the_accessibility_thread) {
  GMainContext* const processDefault = g_main_context_default();
  std::map<qint64, std::string> selections;
  ASSERT_NO_FATAL_FAILURE(onAccessibilityThread(
      [&selections](grellan::AccessibilityTree& tree) { selections = selectionsByProcess(tree); }));
  EXPECT_EQ(selections.at(200), "hello\nworld");
  EXPECT_EQ(standIn_.connectionContext(), standIn_.mainContext());
  EXPECT_NE(standIn_.connectionContext(), processDefault);
  EXPECT_TRUE(grellan_test::waitUntil([this] { return standIn_.connectionDispatch() != 0; }));
  EXPECT_EQ(standIn_.connectionDispatch(), 1);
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
  EXPECT_EQ(onOwnThread([&tree] { return selectionsByProcess(*tree); }), expected);
  EXPECT_GT(standIn.largeTreeCalls(), 0);
  EXPECT_LT(standIn.largeTreeCalls(), 1000);
  standIn.addLargeTree(0, 0);
  bus.unregisterService("org.a11y.Bus");
}

// AT-SPI reaches the accessibility thread's own context only through the program's exported
// g_main_context_default. This program exports it; one that does not leaves AT-SPI alone, with one warning,
// while an accessibility bus is announced.
TEST(AtspiTree, runs_only_where_the_libraries_reach_the_program_s_default_context) {
  EXPECT_TRUE(grellan::ThreadOwnDefaultContext::reachedByLibraries());
  QDBusConnection bus = QDBusConnection::sessionBus();
  ASSERT_TRUE(bus.isConnected()) << "run under dbus-run-session";
  ASSERT_TRUE(bus.registerService("org.a11y.Bus"));
  hbd_test::spawned_program unexported(GRELLAN_UNEXPORTED_DEFAULT_CONTEXT, {GRELLAN_DESKTOP_ATSPI});
  EXPECT_TRUE(unexported.wait());
  bus.unregisterService("org.a11y.Bus");
}

// GTK's accessibility bridge, which the GTK platform theme loads into the process, answers on AT-SPI's one
// connection to the bus: moved to the accessibility thread, GTK's handlers would run there beside GTK on the
// main thread. Where it is loaded, AT-SPI is left alone, with one warning.
TEST(AtspiTree, is_left_alone_beside_gtk_s_accessibility_bridge) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  ASSERT_TRUE(bus.isConnected()) << "run under dbus-run-session";
  ASSERT_TRUE(bus.registerService("org.a11y.Bus"));
  hbd_test::spawned_program beside(GRELLAN_BESIDE_TOOLKIT_BRIDGE, {GRELLAN_DESKTOP_ATSPI, GRELLAN_TOOLKIT_BRIDGE});
  EXPECT_TRUE(beside.wait());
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
  EXPECT_TRUE(onOwnThread([&tree] { return tree->applications().empty() && tree->applications().empty(); }));
  bus.unregisterService("org.a11y.Bus");
}

} // namespace
