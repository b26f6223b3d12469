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

#include <cmath>

namespace grellan::Accessible {
namespace {

const char* const roleProperty = "grellanAccessibleRole";

QString percentText(double percent) { return QString("%1%").arg(std::lround(percent)); }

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

// A pop-up named by its label, as its other controls are; the chosen entry is its value and the
// selected child of its list. Without a label it is named by the entry, as Qt names it.
class LabelledComboBox final : public QAccessibleWidget {
public:
  explicit LabelledComboBox(QComboBox* box) : QAccessibleWidget(box, QAccessible::ComboBox) {
    // A reader learns the chosen entry from the list's selection: Qt's bridge passes no value text.
    QObject::connect(box, &QComboBox::currentIndexChanged, box, [box] { showChoiceInList(*box); });
    showChoiceInList(*box);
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

private:
  QComboBox* comboBox() const { return static_cast<QComboBox*>(widget()); }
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
  // Only once, for the most derived class, and only where Qt would show a role-less filler.
  if (key != QLatin1String(widget->metaObject()->className()) || !isPlainWidget(*widget)) {
    return nullptr;
  }
  if (const QVariant role = widget->property(roleProperty); role.isValid()) {
    return new QAccessibleWidget(widget, static_cast<QAccessible::Role>(role.toInt()));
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
