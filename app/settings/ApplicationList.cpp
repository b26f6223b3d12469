#include "settings/ApplicationList.hpp"

#include "platform/OpenPanel.hpp"
#include "views/Accessible.hpp"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTextLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace grellan {
namespace {

// A flat button showing a theme symbol, or its text where the theme has none. The style draws no
// focus on a flat button, so it draws its own; Enter presses it as Space does.
class SymbolButton final : public QPushButton {
public:
  SymbolButton(const QString& themeIcon, const QString& fallback, const QString& name, QWidget* parent)
      : QPushButton(parent) {
    const QIcon icon = QIcon::fromTheme(themeIcon);
    if (icon.isNull()) {
      setText(fallback);
    } else {
      setIcon(icon);
    }
    setObjectName(name);
    setAccessibleName(fallback);
    setFlat(true);
    setAutoDefault(true);
  }

protected:
  void paintEvent(QPaintEvent* event) override {
    QPushButton::paintEvent(event);
    if (hasFocus()) {
      QPainter painter(this);
      Accessible::drawFocusRing(painter, *this);
    }
  }
};

// An identifier in at most two lines: broken anywhere when it has no spaces, the rest elided, so a
// long one never widens the row past its buttons. The whole identifier is the tool tip.
class IdentifierLabel final : public QLabel {
public:
  IdentifierLabel(const QString& identifier, QWidget* parent) : QLabel(parent), identifier_(identifier) {
    setToolTip(identifier);
    setAccessibleName(identifier);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    setFixedHeight(2 * fontMetrics().lineSpacing());
    setText(identifier);
  }

  QSize sizeHint() const override {
    return {fontMetrics().horizontalAdvance(identifier_), 2 * fontMetrics().lineSpacing()};
  }
  QSize minimumSizeHint() const override { return {0, 2 * fontMetrics().lineSpacing()}; }

protected:
  void resizeEvent(QResizeEvent* event) override {
    QLabel::resizeEvent(event);
    setText(twoLines(contentsRect().width()));
  }

private:
  QString twoLines(int width) const {
    QTextLayout layout(identifier_, font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine first = layout.createLine();
    first.setLineWidth(width);
    QTextLine second = layout.createLine();
    if (second.isValid()) {
      second.setLineWidth(width);
    }
    layout.endLayout();
    if (!second.isValid()) {
      return identifier_;
    }
    const QString rest = identifier_.mid(second.textStart());
    return identifier_.left(first.textLength()).trimmed() + '\n' +
           fontMetrics().elidedText(rest, Qt::ElideRight, width);
  }

  QString identifier_;
};

} // namespace

std::optional<QString> bundleIdentifier(const QString& appName) {
  const auto path = fullPathForApplication(appName);
  if (!path) {
    return std::nullopt;
  }
  return bundleIdentifierOfApplication(*path);
}

ApplicationList::ApplicationList(QWidget* parent)
    : QWidget(parent), scrollArea_(new QScrollArea(this)), content_(new QWidget) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  scrollArea_->setObjectName("applications");
  scrollArea_->setWidgetResizable(true);
  scrollArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scrollArea_->setBackgroundRole(QPalette::Base);
  scrollArea_->setStyleSheet("QScrollArea { border-radius: 5px; }");
  // Tab goes to the rows' buttons, which follow the list in the focus chain; a click on the list's
  // empty space may still focus it, which is what lets the buttons be placed after it.
  scrollArea_->setFocusPolicy(Qt::ClickFocus);
  Accessible::setRole(*content_, QAccessible::List);
  rows_ = new QVBoxLayout(content_);
  rows_->setContentsMargins(0, 0, 0, 0);
  rows_->setSpacing(0);
  rows_->addStretch();
  scrollArea_->setWidget(content_);
  layout->addWidget(scrollArea_);
  rebuild();
}

void ApplicationList::setLabel(QLabel& label) { content_->setAccessibleName(label.text()); }

void ApplicationList::setIdentifiers(const QStringList& identifiers) {
  identifiers_ = identifiers;
  rebuild();
}

void ApplicationList::deleteItem(const QString& item) {
  identifiers_.removeAll(item);
  rebuild();
  emit changed(identifiers_);
}

void ApplicationList::addApplication() {
  OpenPanel panel;
  panel.allowsMultipleSelection = false;
  panel.canChooseDirectories = false;
  panel.directoryURL = QUrl::fromLocalFile(applicationsDirectory);
  if (panel.runModal() != OpenPanel::okResponse) {
    return;
  }
  const QString appName = panel.url() ? QFileInfo(panel.url()->path()).fileName() : QString();
  const auto identifier = bundleIdentifier(appName);
  // A blank entry would only be noise in the stored list; one already listed is appended again.
  if (!identifier || identifier->trimmed().isEmpty()) {
    return;
  }
  identifiers_.append(*identifier);
  rebuild();
  emit added(identifiers_);
  emit changed(identifiers_);
}

QPushButton* ApplicationList::deleteButton(int row) const {
  if (row < 0 || static_cast<std::size_t>(row) >= deleteButtons_.size()) {
    return nullptr;
  }
  return deleteButtons_[static_cast<std::size_t>(row)];
}

void ApplicationList::rebuild() {
  // The keyboard focus stays on the same place in the list: on the add button, or on the delete
  // button of the row that took the focused row's place (the add button when none did).
  const auto focused = std::find_if(deleteButtons_.begin(), deleteButtons_.end(),
                                    [](const QPushButton* button) { return button->hasFocus(); });
  const bool addFocused = addButton_ != nullptr && addButton_->hasFocus();
  const bool rowFocused = focused != deleteButtons_.end();
  const auto focusedRow = static_cast<std::size_t>(focused - deleteButtons_.begin());

  while (rows_->count() > 1) {
    QLayoutItem* item = rows_->takeAt(0);
    delete item->widget();
    delete item;
  }
  deleteButtons_.clear();

  const auto addRow = [this](QWidget* row) { rows_->insertWidget(rows_->count() - 1, row); };
  for (const QString& identifier : identifiers_) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->addWidget(new IdentifierLabel(identifier, row), 1);
    auto* remove = new SymbolButton("user-trash", tr("Delete"), "delete", row);
    remove->setAccessibleDescription(identifier);
    // Queued: the list is rebuilt, and the pressed button with it.
    connect(
        remove, &QPushButton::clicked, this, [this, identifier] { deleteItem(identifier); }, Qt::QueuedConnection);
    layout->addWidget(remove);
    deleteButtons_.push_back(remove);
    Accessible::setRole(*row, QAccessible::ListItem);
    row->setAccessibleName(identifier);
    addRow(row);
  }
  auto* last = new QWidget;
  auto* layout = new QHBoxLayout(last);
  layout->addStretch();
  addButton_ = new SymbolButton("list-add", tr("Add"), "add", last);
  connect(addButton_, &QPushButton::clicked, this, &ApplicationList::addApplication, Qt::QueuedConnection);
  layout->addWidget(addButton_);
  // Not an item: a reader counts the list's items.
  addRow(last);

  // New widgets join the end of the window's focus chain: put the buttons where the list is, in the
  // order shown.
  QWidget* previous = scrollArea_;
  for (QPushButton* button : deleteButtons_) {
    QWidget::setTabOrder(previous, button);
    previous = button;
  }
  QWidget::setTabOrder(previous, addButton_);

  if (addFocused || rowFocused) {
    QPushButton* next = rowFocused && focusedRow < deleteButtons_.size() ? deleteButtons_[focusedRow] : addButton_;
    // Once the new rows show, at the layout's next turn.
    QMetaObject::invokeMethod(
        this,
        [button = QPointer<QPushButton>(next)] {
          if (button) {
            button->setFocus(Qt::OtherFocusReason);
          }
        },
        Qt::QueuedConnection);
  }
}

} // namespace grellan
