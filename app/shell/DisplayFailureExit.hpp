#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace grellan {

// While it lives, a fatal error of Qt ends grellan with status 1 and a plain message instead of
// Qt's abort. It lives while the GUI application is made, when the only fatal error is a display
// platform that cannot start: a DISPLAY or WAYLAND_DISPLAY naming no display that answers, or a
// platform plugin that is not installed, for which Qt's own last words suggest reinstalling. Qt's
// warnings before it, which name the display, still print. `plugins` are the platform plugins Qt
// tries. `beforeExit` runs first, for what would otherwise outlive the process (a scratch folder).
// One at a time.
class DisplayFailureExit final {
public:
  DisplayFailureExit(QStringList plugins, std::function<void()> beforeExit);
  ~DisplayFailureExit();

  DisplayFailureExit(const DisplayFailureExit&) = delete;
  DisplayFailureExit& operator=(const DisplayFailureExit&) = delete;
};

// The message for Qt's fatal `qtMessage` when it tried `plugins`: a plugin that is missing is named as
// such; anything else is a display that could not be opened.
QString displayFailureMessage(const QString& qtMessage, const QStringList& plugins, const QString& display,
                              const QString& waylandDisplay);

} // namespace grellan
