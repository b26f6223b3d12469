#pragma once

#include "platform/Accessibility.hpp"
#include "platform/Workspace.hpp"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace grellan {

// Attribute names of the accessibility interface.
inline const QString focusedUIElementAttribute = "AXFocusedUIElement";
inline const QString enhancedUserInterfaceAttribute = "AXEnhancedUserInterface";

// The element with the keyboard focus in `tree`, if any, never one of this process: its own windows
// hold no selection of another application, and asking them from a thread would wait on its main
// thread.
std::shared_ptr<AccessibilityElement> focusedElement(AccessibilityTree& tree);

// Reads the focused element's selected text for the indicator's count widgets, on the accessibility
// thread: the focused application answers in its own time, or not at all.
class UserSelectedTextGrabber final {
public:
  UserSelectedTextGrabber();
  ~UserSelectedTextGrabber();

  UserSelectedTextGrabber(const UserSelectedTextGrabber&) = delete;
  UserSelectedTextGrabber& operator=(const UserSelectedTextGrabber&) = delete;

  std::function<void(const QString&)> callback;

  // Hands the selection last read, or "" when there was none (or none was read yet), to the
  // callback at once, and reads it anew unless a reading is still under way.
  void get();

private:
  struct Reading;
  std::shared_ptr<Reading> reading_;
};

// Switches the enhanced accessibility interface of applications on and off.
struct AXEnhancedUserInterfaceActivator final {
  static void activate(const RunningApplication& application);
  static void activate(AccessibilityElement& element);
  static void deactivate(const RunningApplication& application);
  static void deactivate(AccessibilityElement& element);
  static void deactivateAll();
};

} // namespace grellan
