// grellan's platform layer in a program where AT-SPI must be left alone: one that keeps its
// g_main_context_default from export, as a build with hidden symbols did (the libraries reach GLib's), or
// one that has GTK's accessibility bridge loaded, as the GTK platform theme brings it. AT-SPI is then
// neither loaded nor asked, and that is told once. Given the path of an accessibility library (and of a
// library to load first), it exits with status 0 when all of that holds, while the session announces an
// accessibility bus.
#include "platform/Accessibility.hpp"

#include <QCoreApplication>

#include <dlfcn.h>

#include <cstdio>

namespace {

int warnings = 0;

void countWarnings(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type == QtWarningMsg && qstrcmp(context.category, "org.grellan.accessibility") == 0) {
    ++warnings;
  }
  std::fprintf(stderr, "%s\n", qPrintable(message));
}

} // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: %s ACCESSIBILITY-LIBRARY [LIBRARY-LOADED-FIRST]\n", argv[0]);
    return 2;
  }
  if (argc == 3 && dlopen(argv[2], RTLD_NOW) == nullptr) {
    std::fprintf(stderr, "%s\n", dlerror());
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
