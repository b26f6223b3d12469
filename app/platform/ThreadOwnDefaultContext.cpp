#include "platform/ThreadOwnDefaultContext.hpp"

#include <dlfcn.h>

namespace grellan {
namespace {

thread_local GMainContext* ownDefault = nullptr;

using DefaultFunction = GMainContext* (*)();

DefaultFunction glibDefault() {
  static const auto function = reinterpret_cast<DefaultFunction>(dlsym(RTLD_NEXT, "g_main_context_default"));
  return function;
}

} // namespace

ThreadOwnDefaultContext::ThreadOwnDefaultContext(GMainContext* context, PushFunction push, PushFunction pop)
    : context_(context), previous_(ownDefault), pop_(pop) {
  push(context);
  ownDefault = context;
}

ThreadOwnDefaultContext::~ThreadOwnDefaultContext() {
  ownDefault = previous_;
  pop_(context_);
}

} // namespace grellan

// Stands in for GLib's own, which every library of the process reaches through the program's exported
// symbol (see the link options of grellan_platform): the thread's own context while one is set, else
// GLib's.
extern "C" GMainContext* g_main_context_default() {
  if (grellan::ownDefault != nullptr) {
    return grellan::ownDefault;
  }
  return grellan::glibDefault()();
}
