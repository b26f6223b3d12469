/*
 * Tests the selection grabber and the enhanced-UI activator against the fake accessibility tree
 * that the fixture supplies, and the real tree when the session has no accessibility bus. Each
 * grabber test installs a callback that stores the delivered text, then calls get() repeatedly
 * until the expected text comes back. The fixture's tree() lets a test set the focused element,
 * hold queries, and inspect which process ids were asked and which attributes were set.
 */
#include "services/AccessibilityHelpers.hpp"

#include "support/app/platform/indicator_fixture.hpp"
#include "support/app/platform/wait.hpp"
#include "support/watchdog.hpp"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <atomic>

namespace {

using grellan::UserSelectedTextGrabber;
using Set = grellan::FakeAccessibilityTree::AttributeSet;

class AccessibilityHelpersTest : public grellan_test::IndicatorFixture {};

// Reads until the grabber hands `expected` (it hands the last reading at once, and reads anew).
bool readsUntil(UserSelectedTextGrabber& grabber, const std::optional<QString>& delivered, const QString& expected) {
  // Each poll calls get() again, so it sees the reading that the previous call started.
  // `delivered` is read by reference, so the callback's writes show up here.
  return grellan_test::waitUntil([&] {
    grabber.get();
    return delivered == expected;
  });
}

TEST_F(AccessibilityHelpersTest, the_grabber_hands_the_focused_selection_or_an_empty_text) {
  const struct {
    const char* name;
    bool focused;
    std::optional<QString> selection;
    QString expected;
  } cases[] = {
      {"no focused element", false, std::nullopt, ""},
      {"an element without text", true, std::nullopt, ""},
      {"an empty selection", true, QString(""), ""},
      {"a selection", true, QString("two\nlines"), "two\nlines"},
  };
  // Each case first moves the focus to "before", which differs from every expected text. A reading
  // left over from an earlier step therefore cannot pass the final check.
  for (const auto& focus : cases) {
    SCOPED_TRACE(focus.name);
    std::optional<QString> delivered;
    UserSelectedTextGrabber grabber;
    grabber.callback = [&](const QString& text) { delivered = text; };
    // Before the first reading there is no selection.
    grabber.get();
    // The first get() already calls the callback, with an empty string rather than leaving
    // `delivered` unset.
    EXPECT_EQ(delivered, "");
    tree().setFocusedElement(true, QString("before"));
    ASSERT_TRUE(readsUntil(grabber, delivered, "before"));
    // No focus, an element without text (nullopt) and an empty selection all must come out as "".
    tree().setFocusedElement(focus.focused, focus.selection);
    EXPECT_TRUE(readsUntil(grabber, delivered, focus.expected));
  }
  // Without a callback nothing happens.
  UserSelectedTextGrabber().get();
}

TEST_F(AccessibilityHelpersTest, an_application_that_does_not_answer_never_holds_the_caller_and_is_asked_once) {
  const hbd_test::watchdog guard("a selection read on the thread that asks for it");
  tree().setFocusedElement(true, QString("picked"));
  // Held queries keep the fake application from answering. Delivering "" on the next line shows
  // that get() returned without waiting for the answer.
  tree().holdQueries(true);
  std::optional<QString> delivered;
  UserSelectedTextGrabber grabber;
  grabber.callback = [&](const QString& text) { delivered = text; };
  grabber.get();
  EXPECT_EQ(delivered, "");
  // Exactly one application is asked for the held query.
  ASSERT_TRUE(grellan_test::waitUntil([&] { return tree().askedApplications().size() == 1; }));
  // Refreshes while it waits hand the last reading and ask nothing more.
  for (int refresh = 0; refresh < 3; ++refresh) {
    // Resetting before each refresh makes the check below prove that the callback ran again in
    // this refresh.
    delivered.reset();
    grabber.get();
    EXPECT_EQ(delivered, "");
  }
  EXPECT_EQ(tree().askedApplications().size(), 1u);
  // Releasing the hold lets the pending query finish, so the next readings deliver "picked".
  tree().holdQueries(false);
  EXPECT_TRUE(readsUntil(grabber, delivered, "picked"));
}

TEST_F(AccessibilityHelpersTest, the_focus_in_this_process_is_never_asked_for) {
  std::optional<QString> delivered;
  UserSelectedTextGrabber grabber;
  grabber.callback = [&](const QString& text) { delivered = text; };
  // This focused element belongs to this test's own process id.
  tree().setFocusedElement(true, QString("ours"), QCoreApplication::applicationPid());
  grabber.get();
  // Readings run in order, so once another application's selection arrives, ours was passed over.
  tree().setFocusedElement(true, QString("theirs"));
  ASSERT_TRUE(readsUntil(grabber, delivered, "theirs"));
  // No recorded query may name this process.
  for (const qint64 asked : tree().askedApplications()) {
    EXPECT_NE(asked, QCoreApplication::applicationPid());
  }
}

TEST_F(AccessibilityHelpersTest, an_attribute_that_is_not_an_element_gives_no_element) {
  tree().setFocusedElement(true, QString("x"));
  const auto applications = tree().applications();
  ASSERT_EQ(applications.size(), 1u);
  // The focused-element attribute yields an element; the title attribute does not, so element()
  // returns null for it.
  EXPECT_NE(applications[0].element->element("AXFocusedUIElement"), nullptr);
  EXPECT_EQ(applications[0].element->element("AXTitle"), nullptr);
}

TEST_F(AccessibilityHelpersTest, the_activator_switches_applications_and_deactivates_every_running_one) {
  grellan::Workspace::applicationDidActivate({"com.example.one", 11});
  grellan::Workspace::applicationDidActivate({"com.example.two", 12});
  // Activation sets the attribute to true only on pid 11. deactivateAll then sets it to false on
  // both registered pids, in the order shown below.
  grellan::AXEnhancedUserInterfaceActivator::activate(grellan::RunningApplication{"com.example.one", 11});
  grellan::AXEnhancedUserInterfaceActivator::deactivateAll();
  EXPECT_EQ(tree().attributeSets(), (std::vector<Set>{{11, "AXEnhancedUserInterface", true},
                                                      {11, "AXEnhancedUserInterface", false},
                                                      {12, "AXEnhancedUserInterface", false}}));
}

TEST(AccessibilityWithoutBus, a_session_without_an_accessibility_bus_gives_no_value) {
  // The tests' session bus has no accessibility bus, so the real tree answers nothing.
  auto previous = grellan::AccessibilityTree::setShared(nullptr);
  std::atomic<bool> asked = false;
  // `found` starts true, so only a callback that actually ran and found nothing can pass. Both
  // flags are atomics because the query answers later, read through waitUntil.
  std::atomic<bool> found = true;
  ASSERT_TRUE(grellan::AccessibilityTree::query([&](grellan::AccessibilityTree& tree) {
    found = grellan::focusedElement(tree) != nullptr;
    asked = true;
  }));
  EXPECT_TRUE(grellan_test::waitUntil([&] { return asked.load(); }));
  EXPECT_FALSE(found);
  // Deactivating with no bus must simply return.
  grellan::AXEnhancedUserInterfaceActivator::deactivate(grellan::RunningApplication{"com.example.one", 1});
  grellan::AccessibilityTree::setShared(std::move(previous));
}

} // namespace
