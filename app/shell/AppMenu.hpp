#pragma once

#include <QElapsedTimer>
#include <QMenu>
#include <QTimer>

namespace grellan {

// The menu of the tray icon: settings, show/hide indicator, About and Quit.
class AppMenu final : public QMenu {
  Q_OBJECT

public:
  explicit AppMenu(QWidget* parent = nullptr);

  // "Hide indicator" while the indicator is shown, else "Show indicator"; brought up to date as the menu is
  // about to show and after the item's own action.
  QString toggleIndicatorTitle() const;

  // Whether a click on the tray icon now is a second one, which closes the menu rather than open it: while
  // the menu is open, and when a click outside closed it a moment ago (that click, which the menu sees before
  // the icon hears of it).
  bool clickClosesIt() const;
  // Opens the menu at `position` for a click on the tray icon, or closes it when the click is a second one.
  void popUpOrClose(const QPoint& position);

  QAction* settingsAction() const { return settings_; }
  QAction* toggleIndicatorAction() const { return toggleIndicator_; }
  QAction* aboutAction() const { return about_; }
  QAction* quitAction() const { return quit_; }

protected:
  void mousePressEvent(QMouseEvent* event) override;
  void showEvent(QShowEvent* event) override;

private:
  void showHideIndicatorWindow();
  void followIndicator();

  QAction* settings_;
  QAction* toggleIndicator_;
  QAction* about_;
  QAction* quit_;
  QElapsedTimer sinceClosedByClick_;
  // Takes the pointer and the keyboard for the open menu once another program lets them go.
  QTimer grabRetry_;
  QElapsedTimer sinceShown_;
};

} // namespace grellan
