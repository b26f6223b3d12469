#include "views/IndicatorLocationPicker.hpp"

#include "platform/UserDefaults.hpp"
#include "services/CamelCase.hpp"
#include "services/DefaultsKeys.hpp"
#include "services/IndicatorTypes.hpp"
#include "views/Accessible.hpp"

#include <QButtonGroup>
#include <QRadioButton>
#include <QVBoxLayout>

namespace grellan {

IndicatorLocationPicker::IndicatorLocationPicker(const QString& title, Binding<qint64> location, QWidget* parent)
    : QGroupBox(title, parent), location_(std::move(location)), group_(new QButtonGroup(this)) {
  // The options sit in a column of their own: Qt labels each button directly in a titled group by the
  // group, and a reader then says the title at every option besides once on entering the group.
  auto* column = new QWidget(this);
  Accessible::setRole(*column, QAccessible::Client);
  (new QVBoxLayout(this))->addWidget(column);
  auto* options = new QVBoxLayout(column);
  options->setContentsMargins(0, 0, 0, 0);
  for (const IndicatorLocation option : allIndicatorLocations) {
    auto* button = new QRadioButton(camelCaseToWords(caseName(option)), column);
    group_->addButton(button, rawValue(option));
    options->addWidget(button);
  }
  connect(group_, &QButtonGroup::idClicked, this, [this](int id) { location_.set(id); });
  // Tab enters the group at the chosen option; the arrow keys move between the options.
  connect(group_, &QButtonGroup::buttonToggled, this, [this](QAbstractButton* option, bool checked) {
    if (checked) {
      for (QAbstractButton* other : group_->buttons()) {
        other->setFocusPolicy(other == option ? Qt::StrongFocus : Qt::ClickFocus);
      }
    }
  });
  refresh();
}

Binding<qint64> IndicatorLocationPicker::storedLocation() {
  return {
      [] { return UserDefaults::standard().integerValue(DefaultsKeys::indicatorLocation).value_or(defaultLocation); },
      [](const qint64& location) { UserDefaults::standard().setValue(DefaultsKeys::indicatorLocation, location); }};
}

void IndicatorLocationPicker::refresh() {
  const auto location = indicatorLocationFromRawValue(location_.get());
  QAbstractButton* chosen = location ? group_->button(rawValue(*location)) : nullptr;
  group_->setExclusive(false);
  for (QAbstractButton* option : group_->buttons()) {
    option->setChecked(option == chosen);
  }
  group_->setExclusive(true);
}

} // namespace grellan
