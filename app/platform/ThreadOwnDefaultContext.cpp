#include "platform/ThreadOwnDefaultContext.hpp"

#include <QLoggingCategory>

#include <glib.h>

#include <dlfcn.h>

namespace grellan {
namespace {

Q_LOGGING_CATEGORY(logger, "org.grellan.accessibility")

thread_local GMainContext* ownDefault = nullptr;

using DefaultFunction = GMainContext* (*)();

DefaultFunction glibDefault() {
  static const auto function = reinterpret_cast<DefaultFunction>(dlsym(RTLD_NEXT, "g_main_context_default"));
  return function;
}

} // namespace

void ThreadOwnDefaultContext::adopt(GMainContext* context, PushFunction push) {
  push(context);
  ownDefault = context;
}

GMainContext* ThreadOwnDefaultContext::current() { return ownDefault; }

bool ThreadOwnDefaultContext::reachedByLibraries() {
  static const bool reached = [] {
    const bool ours =
        dlsym(RTLD_DEFAULT, "g_main_context_default") == reinterpret_cast<void*>(&::g_main_context_default);
    if (!ours) {
      qCWarning(logger, "This grellan does not export its g_main_context_default, so AT-SPI would run on the main "
                        "thread: the count widgets count no selected text");
    }
    return ours;
  }();
  return reached;
}

} // namespace grellan

// Stands in for GLib's own, which every library of the process reaches through the program's exported
// symbol (see the link options of grellan_platform): the thread's own context once it has one, else
// GLib's. Visible whatever the build's default visibility, which would otherwise keep it from export.
extern "C" __attribute__((visibility("default"))) GMainContext* g_main_context_default() {
  if (grellan::ownDefault != nullptr) {
    return grellan::ownDefault;
  }
  return grellan::glibDefault()();
}
