#pragma once

#include <QProcessEnvironment>
#include <QStringList>

namespace grellan {

// Which of Qt's display platforms grellan starts on. A platform the user names, in QT_QPA_PLATFORM or
// with Qt's -platform option, is the user's. Otherwise X comes first wherever DISPLAY is set, also in a
// Wayland session through XWayland: only there can the indicator sit at its frame and above the other
// windows, since a Wayland client can neither place nor stack its window. Wayland follows, and is the
// one platform of a session without DISPLAY.
struct DisplayPlatform {
  enum class Source { user, grellan, none };

  Source source = Source::none;
  // The plugins Qt tries, in order: the user's or grellan's choice; none without a display.
  QStringList plugins;

  // As Qt's -platform option takes them.
  QString option() const { return plugins.join(';'); }
  bool operator==(const DisplayPlatform&) const = default;
};

// `arguments` are the command line's, the program's name first.
DisplayPlatform chooseDisplayPlatform(const QProcessEnvironment& environment, const QStringList& arguments);

} // namespace grellan
