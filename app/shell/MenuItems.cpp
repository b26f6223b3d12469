/*
 * Builds four menus (the application's, File, Edit and Help) once, and hands the same QMenu
 * objects to any menu bar through addTo and their shortcut actions to any window through
 * addShortcutsTo. Edit items act on whichever widget has focus when triggered, by calling a slot
 * of that name on it. The Help menu's items come only from the tutorialPassed observation, which
 * rebuilds them on each change.
 */
#include "shell/MenuItems.hpp"

#include "platform/UserDefaults.hpp"
#include "services/DefaultsKeys.hpp"
#include "shell/SharedMenuItems.hpp"
#include "shell/WindowManager.hpp"

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMetaObject>
#include <QWidget>

namespace grellan {

MenuItems::MenuItems()
    // Alt and the marked letter opens a menu; the marks are not shown.
    : application_(std::make_unique<QMenu>(tr("&grellan"))),
      file_(std::make_unique<QMenu>(tr("&File"))),
      edit_(std::make_unique<QMenu>(tr("&Edit"))),
      help_(std::make_unique<QMenu>(tr("&Help"))) {
  addAboutItem(*application_);
  addSettingsItem(*application_, settingsShortcut());
  addQuitItem(*application_, QKeySequence(Qt::CTRL | Qt::Key_Q));

  file_->addAction(tr("Close"), QKeySequence(Qt::CTRL | Qt::Key_W), [] {
    if (QWidget* window = QApplication::activeWindow()) {
      window->close();
    }
  });

  edit_->addAction(tr("Copy"), QKeySequence(Qt::CTRL | Qt::Key_C), [] { send("copy"); });
  edit_->addAction(tr("Paste"), QKeySequence(Qt::CTRL | Qt::Key_V), [] { send("paste"); });
  edit_->addAction(tr("Cut"), QKeySequence(Qt::CTRL | Qt::Key_X), [] { send("cut"); });
  edit_->addAction(tr("Select All"), QKeySequence(Qt::CTRL | Qt::Key_A), [] { send("selectAll"); });

  // A missing value counts as not passed, so only Run tutorial is offered.
  tutorialPassedObservation_ =
      UserDefaults::standard().observe(DefaultsKeys::tutorialPassed, true, [this](const std::optional<QVariant>&) {
        rebuildHelpMenu(UserDefaults::standard().boolValue(DefaultsKeys::tutorialPassed).value_or(false));
      });
}

MenuItems::~MenuItems() = default;

std::array<QMenu*, 4> MenuItems::menus() const { return {application_.get(), file_.get(), edit_.get(), help_.get()}; }

void MenuItems::addTo(QMenuBar& menuBar) const {
  for (QMenu* menu : menus()) {
    menuBar.addMenu(menu);
  }
}

// Only actions that have a shortcut are added, so those keys fire in this window.
void MenuItems::addShortcutsTo(QWidget& window) const {
  for (const QMenu* menu : menus()) {
    for (QAction* action : menu->actions()) {
      if (!action->shortcut().isEmpty()) {
        window.addAction(action);
      }
    }
  }
}

// The command names a no-argument slot, e.g. "copy" is looked up as "copy()" on the focused
// widget.
void MenuItems::send(const char* command) {
  QWidget* target = QApplication::focusWidget();
  // With no focus, or a widget that has no such slot, nothing is called.
  if (target == nullptr || target->metaObject()->indexOfMethod((QByteArray(command) + "()").constData()) < 0) {
    return;
  }
  QMetaObject::invokeMethod(target, command);
}

void MenuItems::rebuildHelpMenu(bool tutorialPassed) {
  // Cleared first, so a repeated change replaces the items rather than adding them twice.
  help_->clear();
  help_->addAction(tr("Run tutorial"), [] { withWindowManager(&WindowManager::showTutorialWindow); });
  if (tutorialPassed) {
    help_->addAction(tr("Show active modifications"),
                     [] { withWindowManager(&WindowManager::showActiveModificationsView); });
  }
}

} // namespace grellan
