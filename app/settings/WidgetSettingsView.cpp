/*
 * Builds the Widgets tab: two MyPicker pop-ups bound to the top and bottom widget keys, a note,
 * and an ApplicationList of Electron applications. Each picker writes its key when the user picks
 * and follows the key through an observer. The application list is seeded from enabledElectronApps
 * at construction and writes the whole list back on every change.
 */
#include "settings/WidgetSettingsView.hpp"

#include "platform/UserDefaults.hpp"
#include "services/DefaultsKeys.hpp"
#include "services/Widget.hpp"
#include "settings/ApplicationList.hpp"
#include "views/Accessible.hpp"
#include "views/Link.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <iostream>

namespace grellan {
namespace {

constexpr int pickerMaximumWidth = 200;

// The raw values of allWidgets, in that order; both pickers offer this same list.
QStringList widgetNames() {
  QStringList names;
  for (const Widget widget : allWidgets) {
    names.append(rawValue(widget));
  }
  return names;
}

} // namespace

MyPicker::MyPicker(const QString& key, const QStringList& options, QWidget* parent) : QComboBox(parent) {
  Accessible::install();
  setObjectName(key);
  setMaximumWidth(pickerMaximumWidth);
  addItems(options);
  connect(this, &QComboBox::activated, this,
          [this, key](int index) { UserDefaults::standard().setValue(key, itemText(index)); });
  observation_ = UserDefaults::standard().observe(key, true, [this, key](const auto&) {
    {
      // Keeps the pop-up's own signals quiet while it follows the stored text.
      const QSignalBlocker blocker(this);
      setCurrentIndex(findText(UserDefaults::standard().stringValue(key).value_or(QString()), Qt::MatchExactly));
    }
    Accessible::showChoiceInList(*this);
  });
}

WidgetSettingsView::WidgetSettingsView(QWidget* parent) : QWidget(parent) {
  Accessible::install();
  auto* layout = new QVBoxLayout(this);

  auto* pickers = new QVBoxLayout;
  // Adds a titled block with margins to `pickers` and returns its picker, with the label as the
  // picker's buddy. `pickers` joins the view's layout only further down, inside pickerRow, between
  // two stretches that centre it.
  const auto pickerBlock = [this, pickers](const QString& title, const QString& key) {
    auto* block = new QVBoxLayout;
    block->setContentsMargins(8, 8, 8, 8);
    auto* label = new QLabel(title, this);
    block->addWidget(label, 0, Qt::AlignHCenter);
    auto* picker = new MyPicker(key, widgetNames(), this);
    label->setBuddy(picker);
    block->addWidget(picker, 0, Qt::AlignHCenter);
    pickers->addLayout(block);
    return picker;
  };
  topPicker_ = pickerBlock(tr("Top widget"), DefaultsKeys::topWidget);
  bottomPicker_ = pickerBlock(tr("Bottom widget"), DefaultsKeys::bottomWidget);
  auto* pickerRow = new QHBoxLayout;
  pickerRow->addStretch();
  pickerRow->addLayout(pickers);
  pickerRow->addStretch();
  layout->addLayout(pickerRow);

  auto* note = new QLabel(
      tr("Accessibility is used to get the selected text. Check that it is enabled in Privacy settings"), this);
  note->setWordWrap(true);
  note->setAlignment(Qt::AlignCenter);
  layout->addWidget(note);
  layout->addSpacing(10);

  auto* electron = new QVBoxLayout;
  electron->setContentsMargins(8, 8, 8, 8);
  auto* electronTitle = new QLabel(tr("Enable selection observing in Electron apps"), this);
  electron->addWidget(electronTitle, 0, Qt::AlignHCenter);
  // Made after the pickers: the focus chain follows the order on screen.
  electronApps_ = new ApplicationList(this);
  electronApps_->setLabel(*electronTitle);
  // Seeded from the stored list; a missing key gives an empty list.
  electronApps_->setIdentifiers(
      UserDefaults::standard().stringListValue(DefaultsKeys::enabledElectronApps).value_or(QStringList()));
  electron->addWidget(electronApps_);
  auto* performance = new QHBoxLayout;
  performance->addWidget(new QLabel(tr("Observing selection in Electron apps requires more performance."), this));
  auto* info = makeLink(tr("Info"), QUrl(electronAccessibilityUrl), this);
  info->setObjectName("info");
  performance->addWidget(info);
  electron->addLayout(performance);
  electron->addWidget(new QLabel(tr("Removing app from the list requires a re-login"), this), 0, Qt::AlignHCenter);
  layout->addLayout(electron);

  connect(electronApps_, &ApplicationList::added, this,
          [](const QStringList& identifiers) { std::cout << identifiers.join("").toStdString() << std::endl; });
  // Stores the whole list as announced, replacing whatever the key held before.
  connect(electronApps_, &ApplicationList::changed, this, [](const QStringList& identifiers) {
    UserDefaults::standard().setValue(DefaultsKeys::enabledElectronApps, identifiers);
  });
}

} // namespace grellan
