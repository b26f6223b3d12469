#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace grellan {

// An element of the desktop's accessibility tree.
class AccessibilityElement {
public:
  virtual ~AccessibilityElement() = default;
  // The attribute's value when it is an element ("AXFocusedUIElement"); null otherwise.
  virtual std::shared_ptr<AccessibilityElement> element(const QString& attribute) const = 0;
  // The "AXSelectedText" attribute when the element has text; "" for an empty selection.
  virtual std::optional<QString> selectedText() const = 0;
  // Sets a Boolean attribute; whether it took is not reported.
  virtual void setAttribute(const QString& attribute, bool value) = 0;
};

// An application on the accessibility desktop.
struct AccessibleApplication {
  qint64 processIdentifier;
  std::shared_ptr<AccessibilityElement> element;
};

// The platform's accessibility interface: AT-SPI where the session has an accessibility bus, else
// a tree without elements, so every query has no value. Asking an element waits for its application
// to answer: the tree is asked on the accessibility thread (`query`), never on the main thread.
class AccessibilityTree {
public:
  virtual ~AccessibilityTree() = default;
  // The applications on the desktop, in the desktop's order.
  virtual std::vector<AccessibleApplication> applications() = 0;
  // The application with that process id, for switching its attributes; null when it has none, or
  // when the tree has no attributes to switch.
  virtual std::shared_ptr<AccessibilityElement> application(qint64 processIdentifier) = 0;

  static AccessibilityTree& shared();
  // AT-SPI through `library`, loaded at the first query on a session with an accessibility bus;
  // tests name a missing one or a stand-in. An application's focused element is the one in its
  // active window.
  static std::unique_ptr<AccessibilityTree> atspi(const QString& library);
  // Installs the process's tree (null: back to AT-SPI) once no query runs; returns the previous one.
  static std::unique_ptr<AccessibilityTree> setShared(std::unique_ptr<AccessibilityTree> replacement);
  // Runs `job` with the process's tree on the accessibility thread, after the queries before it;
  // false, and the job dropped, while a few wait already.
  static bool query(std::function<void(AccessibilityTree&)> job);
};

// A tree that tests set up: one application with a focused element holding a selection (or none),
// and a record of what was asked of it. It may be asked from any thread.
class FakeAccessibilityTree final : public AccessibilityTree {
public:
  struct AttributeSet {
    qint64 processIdentifier;
    QString attribute;
    bool value;
    bool operator==(const AttributeSet&) const = default;
  };
  // The process of the application unless a test names another.
  static constexpr qint64 otherProcess = 4000000;

  FakeAccessibilityTree();
  ~FakeAccessibilityTree() override;

  // The application with that process id has no focused element while `focused` is false;
  // `selection` empty: the element has no text.
  void setFocusedElement(bool focused, std::optional<QString> selection = std::nullopt,
                         qint64 processIdentifier = otherProcess);
  // While held, asking the application for an element waits until it is released.
  void holdQueries(bool held);
  // The process ids of the applications asked for an element, in order.
  std::vector<qint64> askedApplications() const;
  std::vector<AttributeSet> attributeSets() const;

  std::vector<AccessibleApplication> applications() override;
  std::shared_ptr<AccessibilityElement> application(qint64 processIdentifier) override;

private:
  struct State;
  std::shared_ptr<State> state_;
};

} // namespace grellan
