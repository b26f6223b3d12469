/*
 * Shared base and layout helpers for the tutorial pages. Each helper makes a new unparented
 * widget, and the layout the caller puts it into adopts it; text labels get their plain text as
 * accessible name. Pages keep stored-value observations and backend connections in two vectors,
 * which leave() empties when the frame moves to another step. nameAfterHeading and startingControl
 * read the finished widget tree to give screen readers a name and the keyboard a starting point.
 */
#include "tutorial/Page.hpp"

#include "views/Accessible.hpp"

#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace grellan {
namespace {

// Marks the labels made by status(), which nameAfterHeading adds to the page's name.
const char* const statusProperty = "grellanStatusLine";

// Scaled to fit, aspect kept, centred.
class ScaledImage final : public QWidget {
public:
  explicit ScaledImage(const ImageResource& resource) : image_(toImage(resource)) {
    setObjectName(resource.name);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  }

  QSize sizeHint() const override { return image_.size(); }
  // A zero minimum lets the image shrink below its natural size in a small window.
  QSize minimumSizeHint() const override { return {0, 0}; }

protected:
  void paintEvent(QPaintEvent*) override {
    if (image_.isNull()) {
      return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Fitted inside the widget and centred: an 800×600 image in a 400×400 widget becomes 400×300,
    // drawn from (0, 50).
    const QSize fitted = image_.size().scaled(size(), Qt::KeepAspectRatio);
    painter.drawImage(QRect(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted), image_);
  }

private:
  QImage image_;
};

} // namespace

Tutorial::Page::Page(Binding<int> tutorialStep, QWidget* parent)
    : QWidget(parent), tutorialStep_(std::move(tutorialStep)) {
  Accessible::setRole(*this, QAccessible::Pane);
}

void Tutorial::Page::nameAfterHeading() {
  QStringList name;
  for (const QLabel* label : findChildren<QLabel*>()) {
    // The first visible label is the heading; after it only visible status labels count, joined as
    // "heading: status". isVisibleTo checks against the page, so this works while the page itself
    // is still hidden.
    if (label->isVisibleTo(this) && (name.isEmpty() || label->property(statusProperty).toBool())) {
      name.append(label->accessibleName());
    }
  }
  setAccessibleName(name.join(": "));
}

void Tutorial::Page::leave() {
  // Dropping the tokens ends the observations; each backend connection is cut before the list is
  // emptied.
  observations_.clear();
  for (const auto& connection : connections_) {
    QObject::disconnect(connection);
  }
  connections_.clear();
}

QWidget* Tutorial::Page::firstControl() const {
  // Walks the focus chain from the page until it wraps back to the page, taking the first
  // descendant that is shown, enabled and reachable by Tab.
  for (QWidget* widget = nextInFocusChain(); widget != this; widget = widget->nextInFocusChain()) {
    if (isAncestorOf(widget) && widget->isVisibleTo(this) && widget->isEnabled() &&
        (widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus) {
      return widget;
    }
  }
  return nullptr;
}

QWidget* Tutorial::Page::startingControl() const {
  for (QPushButton* button : findChildren<QPushButton*>()) {
    // Only a visible, enabled default button counts; otherwise the Tab order decides.
    if (button->isDefault() && button->isVisibleTo(this) && button->isEnabled()) {
      return button;
    }
  }
  return firstControl();
}

void Tutorial::Page::setText(QLabel& label, const QString& text) {
  label.setText(text);
  // The reader gets the text stripped of rich or Markdown marks, so it hears the words, not the
  // tags.
  label.setAccessibleName(Accessible::plainText(text, label.textFormat()));
}

QLabel* Tutorial::Page::status(const QString& text) {
  QLabel* label = Page::text(text, false);
  label->setProperty(statusProperty, true);
  return label;
}

QLabel* Tutorial::Page::text(const QString& text, bool padded, Qt::TextFormat format) {
  auto* label = new QLabel;
  label->setTextFormat(format);
  setText(*label, text);
  label->setWordWrap(true);
  label->setAlignment(Qt::AlignCenter);
  if (padded) {
    label->setContentsMargins(defaultPadding, defaultPadding, defaultPadding, defaultPadding);
  }
  return label;
}

QWidget* Tutorial::Page::lines(const QStringList& lines, int spacing, Qt::TextFormat format) {
  auto* box = new QWidget;
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(spacing);
  for (const QString& line : lines) {
    layout->addWidget(text(line, false, format));
  }
  box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  return box;
}

QWidget* Tutorial::Page::row(std::initializer_list<QWidget*> widgets) {
  auto* box = new QWidget;
  auto* layout = new QHBoxLayout(box);
  layout->setContentsMargins(0, 0, 0, 0);
  for (QWidget* widget : widgets) {
    if (auto* label = qobject_cast<QLabel*>(widget)) {
      // Labels in a row stay on one line, so the pieces of a sentence around a link do not wrap
      // separately.
      label->setWordWrap(false);
    }
    layout->addWidget(widget, 0, Qt::AlignVCenter);
  }
  return box;
}

QWidget* Tutorial::Page::padded(QWidget* child) {
  auto* box = new QWidget;
  auto* layout = new QHBoxLayout(box);
  layout->setContentsMargins(defaultPadding, defaultPadding, defaultPadding, defaultPadding);
  layout->addWidget(child, 0, Qt::AlignCenter);
  return box;
}

QWidget* Tutorial::Page::image(const ImageResource& resource) { return new ScaledImage(resource); }

QWidget* Tutorial::Page::buttonRow(std::initializer_list<QPushButton*> buttons) {
  auto* box = new QWidget;
  auto* layout = new QHBoxLayout(box);
  layout->setContentsMargins(defaultPadding, defaultPadding, defaultPadding, defaultPadding);
  for (QPushButton* button : buttons) {
    layout->addWidget(button, 0, Qt::AlignVCenter);
  }
  return box;
}

QPushButton* Tutorial::Page::button(const QString& title, std::function<void()> action) {
  auto* button = new QPushButton(title);
  // Enter presses the focused button, as Space does.
  button->setAutoDefault(true);
  // The button is the connection's context, so the action goes with it.
  QObject::connect(button, &QPushButton::clicked, button, [action = std::move(action)] { action(); });
  return button;
}

QPushButton* Tutorial::Page::defaultButton(const QString& title, std::function<void()> action) {
  QPushButton* made = button(title, std::move(action));
  made->setDefault(true);
  return made;
}

void Tutorial::Page::stack(QVBoxLayout& layout, std::initializer_list<QWidget*> children) {
  for (QWidget* child : children) {
    if (child == nullptr) {
      // A null child is a stretch that shares the spare height with the other nulls.
      layout.addStretch();
    } else if (qobject_cast<QLabel*>(child) != nullptr ||
               child->sizePolicy().horizontalPolicy() == QSizePolicy::Expanding) {
      // Wrapped text and images take the whole width and centre themselves.
      layout.addWidget(child);
    } else {
      layout.addWidget(child, 0, Qt::AlignHCenter);
    }
  }
}

QWidget* Tutorial::Page::column(std::initializer_list<QWidget*> children) {
  auto* box = new QWidget;
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(0, 0, 0, 0);
  stack(*layout, children);
  // Expanding, so a column nested in a stack takes the whole width, as a label does.
  box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  return box;
}

} // namespace grellan
