/*
 * Swaps in a Qt message handler for the object's lifetime: other messages go on to the handler it
 * replaced, and a fatal one runs the cleanup, prints one line built by displayFailureMessage and
 * ends the process with status 1. The state sits in file-level variables the constructor fills and
 * the destructor resets, so only one object can be active at a time.
 */
#include "shell/DisplayFailureExit.hpp"

#include <QByteArray>
#include <QRegularExpression>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace grellan {

namespace {

QtMessageHandler previousHandler = nullptr;
std::function<void()> cleanUp;
QStringList triedPlugins;

void endOnFatal(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type != QtFatalMsg) {
    previousHandler(type, context, message);
    return;
  }
  if (cleanUp) {
    cleanUp();
  }
  std::fprintf(stderr, "grellan: %s\n",
               qPrintable(displayFailureMessage(message, triedPlugins, qEnvironmentVariable("DISPLAY"),
                                                qEnvironmentVariable("WAYLAND_DISPLAY"))));
  // _Exit runs no stdio flushing, so the line is flushed by hand.
  std::fflush(stderr);
  // Qt aborts once this handler returns; threads started beside Qt's start (the font configuration
  // load) may still run, so no exit handlers either.
  std::_Exit(1);
}

// The plugins Qt found, as its fatal message lists them; none when it lists none.
QStringList availablePlugins(const QString& qtMessage) {
  // Greedy up to the last "." on that line: "Available platform plugins are: xcb, wayland." gives
  // ["xcb", "wayland"].
  static const QRegularExpression list("Available platform plugins are: ([^\n]*)\\.");
  const QRegularExpressionMatch match = list.match(qtMessage);
  QStringList plugins;
  for (const QString& plugin : match.captured(1).split(',', Qt::SkipEmptyParts)) {
    plugins.append(plugin.trimmed());
  }
  return plugins;
}

QString packageOf(const QString& plugin) {
  // Any name starting with "wayland", such as "wayland-egl", gets the hint.
  if (plugin.startsWith("wayland")) {
    return " (Debian package qt6-wayland)";
  }
  return {};
}

} // namespace

DisplayFailureExit::DisplayFailureExit(QStringList plugins, std::function<void()> beforeExit) {
  triedPlugins = std::move(plugins);
  cleanUp = std::move(beforeExit);
  previousHandler = qInstallMessageHandler(endOnFatal);
}

DisplayFailureExit::~DisplayFailureExit() {
  // Restored so later messages go as before; the cleanup is dropped so it cannot run late.
  qInstallMessageHandler(previousHandler);
  cleanUp = nullptr;
  triedPlugins.clear();
}

QString displayFailureMessage(const QString& qtMessage, const QStringList& plugins, const QString& display,
                              const QString& waylandDisplay) {
  const QStringList available = availablePlugins(qtMessage);
  QStringList missing;
  for (const QString& plugin : plugins) {
    if (!available.contains(plugin)) {
      missing.append(QString("\"%1\"%2").arg(plugin, packageOf(plugin)));
    }
  }
  // Where one of them was there, its display is what failed.
  if (!available.isEmpty() && !plugins.isEmpty() && missing.size() == plugins.size()) {
    return QString(missing.size() == 1 ? "Qt's platform plugin %1 is not installed (installed: %2)."
                                       : "Qt's platform plugins %1 are not installed (installed: %2).")
        .arg(missing.join(", "), available.join(", "));
  }
  return QString("the display could not be opened (DISPLAY \"%1\", WAYLAND_DISPLAY \"%2\"). With neither set, "
                 "\"grellan --snapshot DIR\" writes pictures of its windows into DIR.")
      .arg(display, waylandDisplay);
}

} // namespace grellan
