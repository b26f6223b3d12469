#pragma once

#include <glib.h>

namespace grellan {

// While alive, GLib's default context, as any library asks for it on this thread, is `context`, which is
// also the thread-default one. AT-SPI's client attaches its bus to the default context when it starts,
// whatever the thread-default one is; Qt's main thread dispatches that context, so AT-SPI's filters
// would run there beside the thread that started it.
class ThreadOwnDefaultContext final {
public:
  using PushFunction = void (*)(GMainContext*);

  // `push` and `pop` are GLib's g_main_context_push_thread_default and g_main_context_pop_thread_default.
  ThreadOwnDefaultContext(GMainContext* context, PushFunction push, PushFunction pop);
  ~ThreadOwnDefaultContext();

  ThreadOwnDefaultContext(const ThreadOwnDefaultContext&) = delete;
  ThreadOwnDefaultContext& operator=(const ThreadOwnDefaultContext&) = delete;

private:
  GMainContext* context_;
  GMainContext* previous_;
  PushFunction pop_;
};

} // namespace grellan
