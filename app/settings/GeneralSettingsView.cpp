/*
 * Builds the General tab and its icon-style pop-up, wiring each control either to a user-defaults
 * key or to a backend service. The Vim-key picker writes its key, and an observer of that key
 * reloads the picker and passes a real change on to the engine through kit_. The icon-style pop-up
 * stores through chooseIconStyle and follows its key back. Each widget keeps the observation
 * tokens it registers in its constructor in its own fields.
 */
#include "settings/GeneralSettingsView.hpp"

#include "platform/UserDefaults.hpp"
#include "services/DefaultsKeys.hpp"
#include "services/GrellanKit_.hpp"
#include "services/Hobbard.hpp"
#include "services/IconStylePair.hpp"
#include "services/IndicatorTypes.hpp"
#include "services/LaunchAtLogin.hpp"
#include "services/Updater.hpp"
#include "views/Accessible.hpp"
#include "views/VimKeyPicker.hpp"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace grellan {
namespace {

constexpr int pickerMaximumWidth = 200;

// A centred caption over its control.
QWidget* row(const QString& caption, QWidget* control, bool padded) {
  // From here on the row owns the control, because the control is reparented to it. With `padded`
  // false the row adds no margins of its own. An empty caption leaves out the label, as for the
  // login toggle, whose checkbox carries its own text.
  auto* row = new QWidget;
  auto* layout = new QVBoxLayout(row);
  if (!padded) {
    layout->setContentsMargins(0, 0, 0, 0);
  }
  if (!caption.isEmpty()) {
    auto* text = new QLabel(caption, row);
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignCenter);
    // As buddy, the control receives focus through the caption's mnemonic.
    text->setBuddy(control);
    layout->addWidget(text);
  }
  control->setParent(row);
  layout->addWidget(control, 0, Qt::AlignHCenter);
  return row;
}

} // namespace

IconStylePicker::IconStylePicker(QWidget* parent) : QComboBox(parent) {
  Accessible::install();
  setObjectName(DefaultsKeys::iconStyle);
  setMaximumWidth(pickerMaximumWidth);
  addItems({rawValue(IconStyle::MenuBar), rawValue(IconStyle::Hidden)});
  // activated fires only for the user's choices, not for setCurrentIndex, so following the stored
  // value never stores it again.
  connect(this, &QComboBox::activated, this, [this](int index) { chooseIconStyle(itemText(index)); });
  observation_ = UserDefaults::standard().observe(DefaultsKeys::iconStyle, true, [this](const auto&) {
    {
      // Keeps the pop-up's own signals quiet while it is set from the store. findText gives -1 for
      // a stored style that is no entry, which clears the selection.
      const QSignalBlocker blocker(this);
      setCurrentIndex(findText(storedIconStyle()));
    }
    Accessible::showChoiceInList(*this);
  });
}

// hobbard and updater are captured by reference in the button handlers, so both must outlive the
// view, as kit_ must. vimKey_ starts as the stored key, so an observer call for that same key
// sends nothing to the engine.
GeneralSettingsView::GeneralSettingsView(GrellanKit_& kit, Hobbard& hobbard, Updater& updater, QWidget* parent)
    : QWidget(parent), kit_(kit), settingsGroup_(new QWidget(this)), vimKey_(GrellanKit_::storedVimKey()) {
  Accessible::install();
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(20, 20, 20, 20);

  auto* settings = new QVBoxLayout(settingsGroup_);
  settings->setContentsMargins(0, 0, 0, 0);

  vimKeyPicker_ = new VimKeyPicker(&GrellanKit_::storedVimKey, [](const QString& key) {
    // Choosing the entry already shown is no change.
    if (GrellanKit_::storedVimKey() != key) {
      UserDefaults::standard().setValue(DefaultsKeys::vimKey, key);
    }
  });
  vimKeyPicker_->setObjectName(DefaultsKeys::vimKey);
  observations_.push_back(UserDefaults::standard().observe(DefaultsKeys::vimKey, false, [this](const auto&) {
    vimKeyPicker_->reload();
    // Every change of the stored key while the row is shown reaches the engine, as stored; a write of the
    // same key is no change.
    const QString key = GrellanKit_::storedVimKey();
    if (key == vimKey_) {
      return;
    }
    vimKey_ = key;
    // vimKey_ is updated whether or not the picker is visible; the engine is told only when it is.
    if (vimKeyPicker_->isVisible()) {
      kit_.kit().setVimKeyVimKey(key);
    }
  }));
  settings->addWidget(row(tr("Vim mode key"), vimKeyPicker_, false));

  launchAtLoginToggle_ = new LaunchAtLogin::Toggle(tr("Launch grellan at login"));
  connect(launchAtLoginToggle_, &QCheckBox::toggled, this, &GeneralSettingsView::launchAtLoginToggled);
  settings->addWidget(row(QString(), launchAtLoginToggle_, true));

  iconStylePicker_ = new IconStylePicker;
  settings->addWidget(row(tr("Icon style"), iconStylePicker_, true));

  checkForUpdatesButton_ = new QPushButton(tr("Check for updates"));
  // The updater starts its check first; the signal tells the owner afterwards.
  connect(checkForUpdatesButton_, &QPushButton::clicked, this, [this, &updater] {
    updater.checkForUpdates();
    emit checkForUpdatesRequested();
  });
  settings->addWidget(row(tr("App updates"), checkForUpdatesButton_, true));

  restartButton_ = new QPushButton(tr("Restart Hobbard daemon"));
  connect(restartButton_, &QPushButton::clicked, this, [&hobbard] { hobbard.restart(); });
  settings->addWidget(
      row(tr("Restart the daemon that is responsible for intercepting keyboard events"), restartButton_, true));

  layout->addWidget(settingsGroup_);

  uninstallButton_ = new QPushButton(tr("Uninstall"));
  connect(uninstallButton_, &QPushButton::clicked, this, [&hobbard] { hobbard.uninstall(); });
  layout->addWidget(row(tr("Uninstall grellan app and Hobbard daemons"), uninstallButton_, true));
  layout->addStretch();

  observations_.push_back(UserDefaults::standard().observe(DefaultsKeys::tutorialPassed, true, [this](const auto&) {
    // A missing tutorialPassed value counts as false and hides the group; the uninstall row was
    // added outside the group and stays.
    settingsGroup_->setVisible(UserDefaults::standard().boolValue(DefaultsKeys::tutorialPassed).value_or(false));
  }));
}

} // namespace grellan
