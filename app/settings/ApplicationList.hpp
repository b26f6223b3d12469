#pragma once

#include <QStringList>
#include <QWidget>

#include <optional>
#include <vector>

class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace grellan {

// The identifier of the application the desktop knows by this name; nothing when it knows none or
// the application has no identifier.
std::optional<QString> bundleIdentifier(const QString& appName);

// A list of application identifiers, each with a delete button, and a last row whose button asks
// the user for an application to add. Every change is announced with the whole list. The rows are
// widgets of their own, so the keyboard reaches every button in the order shown and a screen reader
// meets a list whose items carry the identifiers and their buttons; the list takes the name its
// label gives it.
class ApplicationList final : public QWidget {
  Q_OBJECT

public:
  explicit ApplicationList(QWidget* parent = nullptr);

  void setIdentifiers(const QStringList& identifiers);
  const QStringList& identifiers() const { return identifiers_; }

  // Removes every entry equal to `item`, keeping the others' order.
  void deleteItem(const QString& item);
  // Runs the open panel on the applications folder and appends the chosen application's identifier,
  // also when it is already listed. A cancelled panel, an unknown application or a blank identifier
  // change nothing.
  void addApplication();

  // Names the list as `label` shows.
  void setLabel(QLabel& label);

  QPushButton* addButton() const { return addButton_; }
  // The delete button of the row at `row`; null when there is no such row.
  QPushButton* deleteButton(int row) const;

signals:
  // An application was appended; `changed` follows.
  void added(const QStringList& identifiers);
  void changed(const QStringList& identifiers);

private:
  void rebuild();

  QStringList identifiers_;
  QScrollArea* scrollArea_;
  // The rows inside the scroll area, under the list's name.
  QWidget* content_;
  QVBoxLayout* rows_ = nullptr;
  std::vector<QPushButton*> deleteButtons_;
  QPushButton* addButton_ = nullptr;
};

} // namespace grellan
