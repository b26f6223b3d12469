// grellan's platform layer in a program that keeps its g_main_context_default from export, as a build with
// hidden symbols did: the libraries reach GLib's, so AT-SPI is neither loaded nor asked, and that is told
// once. Given the path of an accessibility library, it exits with status 0 when all of that holds, while
// the session announces an accessibility bus.
#include "platform/Accessibility.hpp"

#include <QCoreApplication>

#include <dlfcn.h>

#include <cstdio>

namespace {

int warnings = 0;

void countWarnings(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type == QtWarningMsg && message.contains("g_main_context_default")) {
    ++warnings;
  }
  std::fprintf(stderr, "%s\n", qPrintable(message));
}

} // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s ACCESSIBILITY-LIBRARY\n", argv[0]);
    return 2;
  }
  const QCoreApplication application(argc, argv);
  qInstallMessageHandler(countWarnings);
  // Two trees, each asked twice: the warning is the process's, once.
  std::size_t applications = 0;
  for (int tree = 0; tree < 2; ++tree) {
    auto atspi = grellan::AccessibilityTree::atspi(argv[1]);
    applications += atspi->applications().size() + atspi->applications().size();
  }
  const bool loaded = dlopen(argv[1], RTLD_NOW | RTLD_NOLOAD) != nullptr;
  std::fprintf(stderr, "applications: %zu, library loaded: %d, warnings: %d\n", applications, loaded, warnings);
  return applications == 0 && !loaded && warnings == 1 ? 0 : 1;
}
