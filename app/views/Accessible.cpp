#include "views/Accessible.hpp"

#include "views/Link.hpp"
#include "views/PercentageRing.hpp"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QPainter>
#include <QPainterPath>
#include <QSlider>
#include <QTextDocument>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace grellan::Accessible {
namespace {

const char* const roleProperty = "grellanAccessibleRole";

QString percentText(double percent) { return QString("%1%").arg(std::lround(percent)); }

void selectChoiceInList(QComboBox& box) {
  QItemSelectionModel* selection = box.view()->selectionModel();
  if (selection == nullptr) {
    return;
  }
  const QModelIndex entry = box.model()->index(box.currentIndex(), box.modelColumn(), box.rootModelIndex());
  if (entry.isValid()) {
    selection->select(entry, QItemSelectionModel::ClearAndSelect);
  } else {
    selection->clearSelection();
  }
}

// A value from 0 to 100 that a reader announces as a percentage.
class PercentValue : public QAccessibleWidget, public QAccessibleValueInterface {
public:
  PercentValue(QWidget* widget, QAccessible::Role role) : QAccessibleWidget(widget, role) {}

  virtual double percent() const = 0;

  void* interface_cast(QAccessible::InterfaceType type) override {
    return type == QAccessible::ValueInterface ? static_cast<QAccessibleValueInterface*>(this)
                                               : QAccessibleWidget::interface_cast(type);
  }
  QString text(QAccessible::Text type) const override {
    return type == QAccessible::Value ? percentText(percent()) : QAccessibleWidget::text(type);
  }
  QVariant currentValue() const override { return percent(); }
  QVariant maximumValue() const override { return 100.0; }
  QVariant minimumValue() const override { return 0.0; }
};

// A slider's position as a percentage of its range, whatever its own scale.
class PercentSlider final : public PercentValue {
public:
  explicit PercentSlider(QSlider* slider) : PercentValue(slider, QAccessible::Slider) {}

  double percent() const override { return toPercent(slider()->value()); }
  void setCurrentValue(const QVariant& value) override {
    const int span = slider()->maximum() - slider()->minimum();
    slider()->setValue(slider()->minimum() + static_cast<int>(std::lround(value.toDouble() / 100.0 * span)));
  }
  QVariant minimumStepSize() const override { return toPercent(slider()->minimum() + slider()->singleStep()); }

private:
  QSlider* slider() const { return static_cast<QSlider*>(widget()); }
  double toPercent(int position) const {
    const int span = slider()->maximum() - slider()->minimum();
    return span <= 0 ? 0.0 : 100.0 * (position - slider()->minimum()) / span;
  }
};

class RingProgress final : public PercentValue {
public:
  explicit RingProgress(PercentageRing* ring) : PercentValue(ring, QAccessible::ProgressBar) {}

  double percent() const override { return static_cast<PercentageRing*>(widget())->percent(); }
  // Progress is shown, not set.
  void setCurrentValue(const QVariant&) override {}
  QVariant minimumStepSize() const override { return 0.0; }
};

// A pop-up named by its label, as its other controls are; the chosen entry is its value, the
// selected child of its list, and its text. Without a label it is named by the entry, as Qt names it.
//
// Readers find a pop-up's choice through a selection interface that Qt's AT-SPI bridge (6.4) does not
// offer: Orca reads it from the pop-up's text instead, when focus comes, and speaks each new choice
// as text that arrives selected.
class LabelledComboBox final : public QAccessibleWidget, public QAccessibleTextInterface {
public:
  explicit LabelledComboBox(QComboBox* box) : QAccessibleWidget(box, QAccessible::ComboBox), told_(box->currentText()) {
    QObject::connect(box, &QComboBox::currentIndexChanged, box, [box] { showChoiceInList(*box); });
    selectChoiceInList(*box);
  }

  // Tells a reader of a choice other than the last one told.
  void tellChoice() {
    const QString choice = comboBox()->currentText();
    if (choice == told_) {
      return;
    }
    told_ = choice;
    if (!choice.isEmpty()) {
      QAccessibleTextInsertEvent event(comboBox(), 0, choice);
      QAccessible::updateAccessibility(&event);
    }
  }

  void* interface_cast(QAccessible::InterfaceType type) override {
    return type == QAccessible::TextInterface ? static_cast<QAccessibleTextInterface*>(this)
                                              : QAccessibleWidget::interface_cast(type);
  }
  QString text(QAccessible::Text type) const override {
    if (type == QAccessible::Value) {
      return comboBox()->currentText();
    }
    const QString text = QAccessibleWidget::text(type);
    return type == QAccessible::Name && text.isEmpty() ? comboBox()->currentText() : text;
  }
  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    state.expandable = true;
    state.expanded = comboBox()->view()->isVisible();
    return state;
  }
  int childCount() const override { return 1; }
  QAccessibleInterface* child(int index) const override {
    return index == 0 ? QAccessible::queryAccessibleInterface(comboBox()->view()) : nullptr;
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    return child != nullptr && child->object() == comboBox()->view() ? 0 : -1;
  }
  QStringList actionNames() const override {
    return QStringList{showMenuAction(), pressAction()} + QAccessibleWidget::actionNames();
  }
  void doAction(const QString& action) override {
    if (action == showMenuAction() || action == pressAction()) {
      comboBox()->view()->isVisible() ? comboBox()->hidePopup() : comboBox()->showPopup();
    } else {
      QAccessibleWidget::doAction(action);
    }
  }

  // The text is the chosen entry, selected whole; it cannot be edited.
  QString text(int startOffset, int endOffset) const override {
    const QString choice = comboBox()->currentText();
    const auto start = std::clamp<qsizetype>(startOffset, 0, choice.size());
    const qsizetype end = endOffset < 0 ? choice.size() : std::clamp<qsizetype>(endOffset, start, choice.size());
    return choice.mid(start, end - start);
  }
  int characterCount() const override { return static_cast<int>(comboBox()->currentText().size()); }
  // Qt's own search for the word, sentence, line or paragraph at the end of a text never ends: there is
  // no such item, as there is no character there.
  QString textAtOffset(int offset, QAccessible::TextBoundaryType boundary, int* startOffset,
                       int* endOffset) const override {
    const int count = characterCount();
    if (boundary != QAccessible::NoBoundary && count > 0 && (offset == -1 || offset == count)) {
      *startOffset = count;
      *endOffset = count;
      return {};
    }
    return QAccessibleTextInterface::textAtOffset(offset, boundary, startOffset, endOffset);
  }
  int selectionCount() const override { return characterCount() > 0 ? 1 : 0; }
  void selection(int selectionIndex, int* startOffset, int* endOffset) const override {
    *startOffset = 0;
    *endOffset = selectionIndex == 0 ? characterCount() : 0;
  }
  int cursorPosition() const override { return 0; }
  QRect characterRect(int) const override { return {}; }
  int offsetAtPoint(const QPoint&) const override { return -1; }
  QString attributes(int offset, int* startOffset, int* endOffset) const override {
    *startOffset = std::clamp(offset, 0, characterCount());
    *endOffset = *startOffset;
    return {};
  }
  void addSelection(int, int) override {}
  void removeSelection(int) override {}
  void setSelection(int, int, int) override {}
  void setCursorPosition(int) override {}
  void scrollToSubstring(int, int) override {}

private:
  QComboBox* comboBox() const { return static_cast<QComboBox*>(widget()); }

  QString told_;
};

// A plain widget in the role given it, named only by the name given it (a window also by its title):
// Qt would name it after a label buddied to it or the titled group it sits in.
class NamedWidget final : public QAccessibleWidget {
public:
  NamedWidget(QWidget* widget, QAccessible::Role role) : QAccessibleWidget(widget, role) {}

  QString text(QAccessible::Text type) const override {
    return type == QAccessible::Name && !widget()->isWindow() ? widget()->accessibleName()
                                                              : QAccessibleWidget::text(type);
  }
};

class LinkInterface final : public QAccessibleWidget {
public:
  explicit LinkInterface(Link* link) : QAccessibleWidget(link, QAccessible::Link) {}

  QString text(QAccessible::Text type) const override {
    return type == QAccessible::Value ? static_cast<Link*>(widget())->url().toString() : QAccessibleWidget::text(type);
  }
  QStringList actionNames() const override { return QStringList{pressAction()} + QAccessibleWidget::actionNames(); }
  void doAction(const QString& action) override {
    if (action == pressAction()) {
      static_cast<Link*>(widget())->activate();
    } else {
      QAccessibleWidget::doAction(action);
    }
  }
};

// Whether `widget` is a QWidget itself or grellan's own class made directly on it: Qt gives those
// no role of their own.
bool isPlainWidget(const QWidget& widget) {
  const QMetaObject* type = widget.metaObject();
  while (type != nullptr && QByteArray(type->className()).startsWith("grellan::")) {
    type = type->superClass();
  }
  return type == &QWidget::staticMetaObject;
}

QAccessibleInterface* factory(const QString& key, QObject* object) {
  auto* widget = qobject_cast<QWidget*>(object);
  if (widget == nullptr) {
    return nullptr;
  }
  if (key == "QSlider") {
    return new PercentSlider(static_cast<QSlider*>(widget));
  }
  if (key == "QComboBox") {
    return new LabelledComboBox(static_cast<QComboBox*>(widget));
  }
  if (auto* ring = qobject_cast<PercentageRing*>(widget); ring != nullptr && key == "grellan::PercentageRing") {
    return new RingProgress(ring);
  }
  if (auto* link = qobject_cast<Link*>(widget); link != nullptr && key == "grellan::Link") {
    return new LinkInterface(link);
  }
  // Pages are stacked for layout only; a reader need not hear of the stack.
  if (key == "QStackedWidget") {
    return new QAccessibleWidget(widget, QAccessible::Client);
  }
  // Only once, for the most derived class, and only where Qt would show a role-less filler.
  if (key != QLatin1String(widget->metaObject()->className()) || !isPlainWidget(*widget)) {
    return nullptr;
  }
  if (const QVariant role = widget->property(roleProperty); role.isValid()) {
    return new NamedWidget(widget, static_cast<QAccessible::Role>(role.toInt()));
  }
  if (widget->isWindow() && (widget->windowType() == Qt::Window || widget->windowType() == Qt::Tool)) {
    return new QAccessibleWidget(widget, QAccessible::Window);
  }
  return nullptr;
}

} // namespace

void install() {
  static const bool installed = [] {
    QAccessible::installFactory(factory);
    return true;
  }();
  (void)installed;
}

void showChoiceInList(QComboBox& box) {
  selectChoiceInList(box);
  if (auto* reader = dynamic_cast<LabelledComboBox*>(QAccessible::queryAccessibleInterface(&box))) {
    reader->tellChoice();
  }
}

void setRole(QWidget& widget, QAccessible::Role role) {
  install();
  widget.setProperty(roleProperty, static_cast<int>(role));
}

QString plainText(const QString& text, Qt::TextFormat format) {
  if (format == Qt::PlainText || (format == Qt::AutoText && !Qt::mightBeRichText(text))) {
    return text;
  }
  QTextDocument document;
  if (format == Qt::MarkdownText) {
    document.setMarkdown(text);
  } else {
    document.setHtml(text);
  }
  return document.toPlainText().trimmed();
}

void drawFocusRing(QPainter& painter, const QWidget& widget) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  QPen pen(widget.palette().color(QPalette::Highlight), 2.0);
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  painter.drawRoundedRect(QRectF(widget.rect()).adjusted(1.0, 1.0, -1.0, -1.0), 4.0, 4.0);
  painter.restore();
}

} // namespace grellan::Accessible
