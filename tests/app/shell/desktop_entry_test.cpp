// The desktop entry that installing writes, against the program it starts: the desktop groups the
// program's windows under the entry (and shows its icon) only when the entry names their class.

#include "support/app/platform/message_capture.hpp"
#include "support/files.hpp"
#include "support/temporary_directory.hpp"

#include <QProcess>
#include <QString>
#include <QSvgRenderer>

#include <gtest/gtest.h>

namespace {

QString run(const QString& program, const QStringList& arguments) {
  QProcess process;
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.start(program, arguments);
  if (!process.waitForFinished(60000) || process.exitCode() != 0) {
    ADD_FAILURE() << program.toStdString() << " failed: " << process.readAll().toStdString();
  }
  return QString::fromUtf8(process.readAll());
}

TEST(DesktopEntry, names_the_class_of_the_installed_program_s_windows) {
  hbd_test::temporary_directory prefix;
  const QString entryFolder = QString::fromStdString((prefix.path() / "build").string());
  run(CMAKE_PROGRAM,
      {"-DCMAKE_INSTALL_PREFIX=" + QString::fromStdString(prefix.path().string()),
       "-DGRELLAN_ENTRY_TEMPLATE=" GRELLAN_DESKTOP_FOLDER "/org.grellan.Grellan.desktop.in",
       "-DGRELLAN_ENTRY_OUTPUT=" + entryFolder + "/org.grellan.Grellan.desktop", "-DGRELLAN_BINDIR=bin",
       "-DGRELLAN_APPLICATIONS_DIR=share/applications", "-P", GRELLAN_DESKTOP_FOLDER "/install_entry.cmake"});
  const QString entry =
      QString::fromStdString(hbd_test::read_file(prefix.path() / "share/applications/org.grellan.Grellan.desktop"));

  // Qt names an X11 window's class after the application's name, which --version shows first.
  const QString version = run(GRELLAN_PROGRAM, {"--version"});
  const QString applicationName = version.section(' ', 0, 0);
  ASSERT_FALSE(applicationName.isEmpty()) << version.toStdString();
  EXPECT_TRUE(entry.split('\n').contains("StartupWMClass=" + applicationName)) << entry.toStdString();
}

// On X11 every window carries the icon, read afresh from the theme as each window is made: a
// complaint there is printed once for every window.
TEST(DesktopEntry, the_icon_reads_without_complaint) {
  const grellan_test::MessageCapture messages(QtDebugMsg);
  const QSvgRenderer icon(QString(GRELLAN_ICON_SVG));
  EXPECT_TRUE(icon.isValid());
  EXPECT_EQ(messages.messages().join('\n').toStdString(), "");
}

} // namespace
