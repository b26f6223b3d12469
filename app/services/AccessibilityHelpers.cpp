/*
 * Finds the focused element of the first other application that has one. UserSelectedTextGrabber
 * reads that element's selected text on the accessibility thread and hands the result to an object
 * on the thread that made the first grabber. get starts at most one reading at a time and reports
 * the last finished one at once, so a result shows up on the call after it was read. The activator
 * sets or clears the enhanced user interface attribute on one application, one element, or every
 * running application.
 */
#include "services/AccessibilityHelpers.hpp"

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>

namespace grellan {
namespace {

void setEnhanced(qint64 processIdentifier, bool value) {
  if (auto element = AccessibilityTree::shared().application(processIdentifier)) {
    element->setAttribute(enhancedUserInterfaceAttribute, value);
  }
}

// Where readings are handed back: an object of the main thread that is never destroyed, since a
// reading may end after everything else is gone.
QObject& mainThread() {
  static auto* const object = new QObject();
  return *object;
}

} // namespace

std::shared_ptr<AccessibilityElement> focusedElement(AccessibilityTree& tree) {
  const qint64 ownProcess = QCoreApplication::applicationPid();
  for (const auto& application : tree.applications()) {
    // The program's own windows are skipped, so its own focus never counts.
    if (application.processIdentifier == ownProcess) {
      continue;
    }
    // The first application in the tree's order that reports a focused element wins.
    if (auto focused = application.element->element(focusedUIElementAttribute)) {
      return focused;
    }
  }
  return nullptr;
}

// Touched on the main thread only; the accessibility thread holds it weakly.
struct UserSelectedTextGrabber::Reading {
  QString latest;
  bool underWay = false;
};

// Makes the hand-back object now. A QObject belongs to the thread that creates it, and the queued
// results run on that thread.
UserSelectedTextGrabber::UserSelectedTextGrabber() : reading_(std::make_shared<Reading>()) { mainThread(); }

UserSelectedTextGrabber::~UserSelectedTextGrabber() = default;

void UserSelectedTextGrabber::get() {
  if (!reading_->underWay) {
    std::weak_ptr<Reading> reading = reading_;
    // underWay keeps what query returns. When no reading could be started, the next get tries
    // again.
    reading_->underWay = AccessibilityTree::query([reading](AccessibilityTree& tree) {
      std::optional<QString> text;
      if (auto element = focusedElement(tree)) {
        text = element->selectedText();
      }
      // A missing element or selection arrives as "", which replaces the previous text.
      QMetaObject::invokeMethod(
          &mainThread(),
          [reading, text = text.value_or(QString())] {
            // A grabber destroyed meanwhile drops the result.
            if (auto current = reading.lock()) {
              current->latest = text;
              current->underWay = false;
            }
          },
          Qt::QueuedConnection);
    });
  }
  if (callback) {
    // Reports the previous reading: the first call gives "" because nothing has finished yet.
    callback(reading_->latest);
  }
}

void AXEnhancedUserInterfaceActivator::activate(const RunningApplication& application) {
  setEnhanced(application.processIdentifier, true);
}

void AXEnhancedUserInterfaceActivator::activate(AccessibilityElement& element) {
  element.setAttribute(enhancedUserInterfaceAttribute, true);
}

void AXEnhancedUserInterfaceActivator::deactivate(const RunningApplication& application) {
  setEnhanced(application.processIdentifier, false);
}

void AXEnhancedUserInterfaceActivator::deactivate(AccessibilityElement& element) {
  element.setAttribute(enhancedUserInterfaceAttribute, false);
}

void AXEnhancedUserInterfaceActivator::deactivateAll() {
  // Applications with no accessibility element are passed over by setEnhanced.
  for (const auto& application : Workspace::runningApplications()) {
    setEnhanced(application.processIdentifier, false);
  }
}

} // namespace grellan
