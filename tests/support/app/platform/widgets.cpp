/*
 * Drives and reads Qt widget trees the way a user meets them. Each helper looks only at
 * descendants seen relative to the given root, found with findChildren, which searches
 * recursively. It acts through QTest input or signals, not by calling slots.
 */
#include "support/app/platform/widgets.hpp"

#include "support/app/platform/url_recorder.hpp"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace grellan_test {
namespace {

template <typename Widget>
QStringList shown(const QWidget& root) {
  QStringList result;
  for (const Widget* widget : root.findChildren<Widget*>()) {
    // isVisibleTo judges visibility relative to root, so texts can be collected while the window
    // itself is not shown.
    if (widget->isVisibleTo(&root)) {
      result.append(widget->text());
    }
  }
  return result;
}

} // namespace

void pick(QComboBox& picker, const QString& text) {
  const int index = picker.findText(text);
  // A failed ASSERT returns only from this function, so the calling test goes on after the failure
  // is recorded.
  ASSERT_GE(index, 0) << text.toStdString();
  picker.showPopup();
  QAbstractItemView* view = picker.view();
  // The entry's rectangle is in the coordinates of the list's viewport, which is where the click
  // lands, at its centre.
  const QRect entry = view->visualRect(view->model()->index(index, picker.modelColumn()));
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, entry.center());
}

QStringList buttons(const QWidget& root) { return shown<QPushButton>(root); }
QStringList texts(const QWidget& root) { return shown<QLabel>(root); }

bool showsImage(const QWidget& root, const QString& name) {
  const auto images = root.findChildren<QWidget*>(name);
  return std::any_of(images.begin(), images.end(), [&root](const QWidget* image) { return image->isVisibleTo(&root); });
}

void click(QWidget& root, const QString& title) {
  for (QPushButton* button : root.findChildren<QPushButton*>()) {
    if (button->isVisibleTo(&root) && button->text() == title) {
      QTest::mouseClick(button, Qt::LeftButton);
      return;
    }
  }
  ADD_FAILURE() << "no button " << title.toStdString() << " among " << buttons(root).join(", ").toStdString();
}

QUrl follow(QWidget& root, const QString& title) {
  UrlRecorder recorder;
  for (QLabel* label : root.findChildren<QLabel*>()) {
    // Only the first anchor of exactly this form in a label is read: group 1 is the address and
    // group 2 the shown title.
    const auto link = QRegularExpression("<a href=\"([^\"]+)\">([^<]+)</a>").match(label->text());
    if (label->isVisibleTo(&root) && link.hasMatch() && link.captured(2) == title) {
      emit label->linkActivated(link.captured(1));
    }
  }
  // The recorder keeps every address opened while it lives. When two seen labels carry a link with
  // this title, two open and the result is empty, as it is when none opens.
  return recorder.opened().size() == 1 ? recorder.opened().front() : QUrl();
}

QString spoken(QObject* object, bool withRole) {
  QAccessibleInterface* accessible = object != nullptr ? QAccessible::queryAccessibleInterface(object) : nullptr;
  if (accessible == nullptr) {
    return "(nothing)";
  }
  const QString name = accessible->text(QAccessible::Name);
  return withRole ? QString("%1 (%2)").arg(name).arg(static_cast<int>(accessible->role())) : name;
}

QStringList tabStops(QWidget& start) {
  QWidget* window = start.window();
  window->show();
  QApplication::setActiveWindow(window);
  // Widgets added to a shown window show at the next turn of the event loop.
  QCoreApplication::processEvents();
  start.setFocus(Qt::TabFocusReason);
  QStringList stops;
  for (int count = 0; count < 50; ++count) {
    QWidget* focused = QApplication::focusWidget();
    if (focused == nullptr) {
      stops.append("(no focus)");
      break;
    }
    QTest::keyClick(focused, Qt::Key_Tab);
    if (QApplication::focusWidget() == &start) {
      break;
    }
    stops.append(spoken(QApplication::focusWidget()));
  }
  return stops;
}

} // namespace grellan_test
