#pragma once

// GLib's own declaration, so that including this header needs no GLib headers.
typedef struct _GMainContext GMainContext; // NOLINT(modernize-use-using,bugprone-reserved-identifier)

namespace grellan {

// GLib's default context, as every library of the process asks for it, made a thread's own. AT-SPI's
// client attaches its bus when it starts, and the private connection to each application it asks when it
// first asks it, to the default context, whatever the thread-default one is; Qt's main thread dispatches
// GLib's, so those would run there beside the thread that uses the client, and take its replies.
namespace ThreadOwnDefaultContext {

using PushFunction = void (*)(GMainContext*);

// From now on, for the rest of the calling thread's life, the default context on it is `context`, which
// also becomes its thread-default one (`push` is GLib's g_main_context_push_thread_default). Every other
// thread keeps GLib's.
void adopt(GMainContext* context, PushFunction push);
// The calling thread's own context; null while it has none.
GMainContext* current();
// Whether the process's libraries reach the program's g_main_context_default. A build that does not
// export it leaves them GLib's, and a thread's own context then holds for the program's calls alone.
// Says so once when they do not.
bool reachedByLibraries();

} // namespace ThreadOwnDefaultContext
} // namespace grellan
