/*
 * Runs an open panel through a runner installed with setRunner, or else a Qt file dialog, and
 * keeps the chosen URL; also finds desktop entries by file name and gives an entry's base name as
 * its identifier when its type is Application.
 */
#include "platform/OpenPanel.hpp"

#include "platform/DesktopEntry.hpp"
#include "platform/ReplaceableFile.hpp"

#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

#include <utility>

namespace grellan {
namespace {

std::optional<QUrl> runFileDialog(const OpenPanel& panel) {
  QFileDialog dialog;
  dialog.setDirectoryUrl(panel.directoryURL);
  dialog.setFileMode(panel.allowsMultipleSelection ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedUrls().isEmpty()) {
    return std::nullopt;
  }
  // With several files chosen, only the last URL is kept.
  return dialog.selectedUrls().constLast();
}

OpenPanel::Runner& installedRunner() {
  static OpenPanel::Runner runner;
  return runner;
}

} // namespace

int OpenPanel::runModal() {
  const auto& runner = installedRunner();
  // Each run overwrites url_, so a cancelled run leaves no URL from an earlier one.
  url_ = runner ? runner(*this) : runFileDialog(*this);
  return url_ ? okResponse : cancelResponse;
}

OpenPanel::Runner OpenPanel::setRunner(Runner runner) { return std::exchange(installedRunner(), std::move(runner)); }

std::optional<QString> fullPathForApplication(const QString& appName) {
  // Only a plain file name is looked up, directly in the applications folders.
  if (appName.isEmpty() || appName.contains('/')) {
    return std::nullopt;
  }
  const QString path = QStandardPaths::locate(QStandardPaths::ApplicationsLocation, appName);
  if (path.isEmpty()) {
    return std::nullopt;
  }
  return path;
}

std::optional<QString> bundleIdentifierOfApplication(const QString& path) {
  const QFileInfo file(path);
  if (file.suffix() != "desktop") {
    return std::nullopt;
  }
  const auto entry = ReplaceableFile::read(path);
  if (entry.status != ReplaceableFile::Contents::Status::read) {
    return std::nullopt;
  }
  // An entry that gives its type twice may be an application to one desktop and not to another.
  const auto keys = desktopEntryKeys(entry.bytes);
  if (!keys || keys->value("Type") != "Application") {
    return std::nullopt;
  }
  const QString identifier = file.completeBaseName();
  // For org.example.App.desktop this gives org.example.App; an empty base name gives nothing.
  return identifier.isEmpty() ? std::nullopt : std::optional<QString>(identifier);
}

} // namespace grellan
