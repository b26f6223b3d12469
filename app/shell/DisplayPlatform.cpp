#include "shell/DisplayPlatform.hpp"

#include <optional>

namespace grellan {
namespace {

// A platform as Qt takes it: "name:argument,argument", several separated by ';'.
QStringList pluginsOf(const QString& platforms) {
  QStringList plugins;
  for (const QString& platform : platforms.split(';', Qt::SkipEmptyParts)) {
    plugins.append(platform.section(':', 0, 0));
  }
  return plugins;
}

} // namespace

DisplayPlatform chooseDisplayPlatform(const QProcessEnvironment& environment, const QStringList& arguments) {
  // Qt's option wins over the variable, its last use over earlier ones.
  std::optional<QString> named;
  for (qsizetype index = 1; index < arguments.size(); ++index) {
    if (arguments.at(index) == "-platform" || arguments.at(index) == "--platform") {
      named = index + 1 < arguments.size() ? arguments.at(index + 1) : QString();
    }
  }
  if (!named && !environment.value("QT_QPA_PLATFORM").isEmpty()) {
    named = environment.value("QT_QPA_PLATFORM");
  }
  if (named) {
    return {DisplayPlatform::Source::user, pluginsOf(*named)};
  }
  QStringList plugins;
  if (!environment.value("DISPLAY").isEmpty()) {
    plugins.append("xcb");
  }
  if (!environment.value("WAYLAND_DISPLAY").isEmpty()) {
    plugins.append("wayland");
  }
  return {plugins.isEmpty() ? DisplayPlatform::Source::none : DisplayPlatform::Source::grellan, plugins};
}

} // namespace grellan
