/*
 * Builds the Rules tab around an ApplicationList of ignored applications. The list is filled from
 * the engine's JSON manager each time the tab is shown, and after every change it is written back
 * whole and then read again.
 */
#include "settings/RulesSettings.hpp"

#include "services/GrellanKit_.hpp"
#include "settings/ApplicationList.hpp"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace grellan {

RulesSettings::RulesSettings(GrellanKit_& kit, QWidget* parent) : QWidget(parent), kit_(kit) {
  auto* layout = new QVBoxLayout(this);
  layout->addStretch();
  // Made in the order shown, which a reader follows.
  auto* title = new QLabel(tr("Ignore Vim modifications in specific apps"), this);
  layout->addWidget(title, 0, Qt::AlignHCenter);
  ignoredApps_ = new ApplicationList(this);
  showActiveModificationsButton_ = new QPushButton(tr("Show active modifications"), this);
  ignoredApps_->setLabel(*title);
  auto* list = new QVBoxLayout;
  list->setContentsMargins(8, 8, 8, 8);
  list->addWidget(ignoredApps_);
  layout->addLayout(list);
  layout->addWidget(showActiveModificationsButton_, 0, Qt::AlignHCenter);

  // Shows the list as stored afterwards: a store that failed must not look like a change.
  connect(ignoredApps_, &ApplicationList::changed, this, [this](const QStringList& identifiers) {
    kit_.kit().jsonManager().setIgnoredAppsIgnoredApps(identifiers);
    ignoredApps_->setIdentifiers(kit_.kit().jsonManager().getIgnoredApps());
  });
  // The button only forwards a signal; SettingsWindow passes it on as its own.
  connect(showActiveModificationsButton_, &QPushButton::clicked, this, &RulesSettings::activeModificationsWanted);
}

// Reloads before the base handler runs, so the tab appears with the engine's current entries,
// including edits made elsewhere while it was hidden.
void RulesSettings::showEvent(QShowEvent* event) {
  ignoredApps_->setIdentifiers(kit_.kit().jsonManager().getIgnoredApps());
  QWidget::showEvent(event);
}

} // namespace grellan
