// An accessibility library in place of libatspi that answers with a fixed desktop: a shell whose
// inactive window holds a focused element, as GNOME Shell's stage does, and an editor with a
// focused text in an inactive window and another, with a selection, in its active window. It records
// how it was started, opens a connection of its own to the editor when it is first handed out, on GLib's
// default context, as AT-SPI does with an application's private bus, and on request adds an application
// whose active window holds a large tree that answers slowly, as a busy application does.
#include <atspi/atspi.h>

enum { node_count = 8, editor = 3 };

struct node {
  int parent;
  guint process;
  guint states;
  const char* text;
  gint selection_start;
  gint selection_end;
};

#define STATE(name) (1u << ATSPI_STATE_##name)

static const struct node nodes[node_count] = {
    {-1, 0, 0, NULL, 0, 0},                                                   // the desktop
    {0, 100, 0, NULL, 0, 0},                                                  // the shell
    {1, 100, STATE(SHOWING) | STATE(FOCUSED), NULL, 0, 0},                    // its stage
    {0, 200, 0, NULL, 0, 0},                                                  // the editor
    {3, 200, STATE(SHOWING), NULL, 0, 0},                                     // a window left behind
    {4, 200, STATE(SHOWING) | STATE(FOCUSED), "left behind", 0, 4},           // its last focus
    {3, 200, STATE(SHOWING) | STATE(ACTIVE), NULL, 0, 0},                     // the window in use
    {6, 200, STATE(SHOWING) | STATE(FOCUSED), "hello\nworld, again", 0, 11}}; // its focus

// The large tree, when asked for: an application, its active window and that many elements in it,
// none focused, each answering after the delay.
static int large_tree_size;
static gulong large_tree_delay;
static int large_tree_calls;
enum { large_application = node_count, large_window, large_first_element };

// What the library was started with.
static GMainContext* default_context_at_init;
static GMainContext* thread_default_context_at_init;
static GMainContext* main_context;
static gint timeout;
static gint startup_timeout;

// The editor's connection of the latest start: the context it was attached to, the thread that opened it
// and where it was dispatched. Each start opens its own.
static GMutex connection_mutex;
static int connection_start;
static GMainContext* connection_context;
static GThread* connection_thread;
enum { not_dispatched, dispatched_on_opening_thread, dispatched_elsewhere };
static int connection_dispatch = not_dispatched;

static void forget_connection(void) {
  g_mutex_lock(&connection_mutex);
  ++connection_start;
  connection_context = NULL;
  connection_thread = NULL;
  connection_dispatch = not_dispatched;
  g_mutex_unlock(&connection_mutex);
}

static gboolean connection_dispatched(gpointer start) {
  g_mutex_lock(&connection_mutex);
  if (GPOINTER_TO_INT(start) == connection_start) {
    connection_dispatch = g_thread_self() == connection_thread ? dispatched_on_opening_thread : dispatched_elsewhere;
  }
  g_mutex_unlock(&connection_mutex);
  return G_SOURCE_REMOVE;
}

// A message waits on it already, so it is dispatched at the next iteration of its context.
static void open_connection(void) {
  g_mutex_lock(&connection_mutex);
  const gboolean opened = connection_context != NULL;
  if (!opened) {
    connection_context = g_main_context_default();
    connection_thread = g_thread_self();
  }
  const int start = connection_start;
  g_mutex_unlock(&connection_mutex);
  if (!opened) {
    GSource* source = g_idle_source_new();
    g_source_set_callback(source, connection_dispatched, GINT_TO_POINTER(start), NULL);
    // Named, as AT-SPI names it: GLib's own functions given no context reach GLib's default directly.
    g_source_attach(source, g_main_context_default());
    g_source_unref(source);
  }
}

GMainContext* desktop_atspi_connection_context(void) {
  g_mutex_lock(&connection_mutex);
  GMainContext* context = connection_context;
  g_mutex_unlock(&connection_mutex);
  return context;
}

// 0 while not dispatched, 1 when dispatched on the thread that opened it, 2 elsewhere.
int desktop_atspi_connection_dispatch(void) {
  g_mutex_lock(&connection_mutex);
  const int dispatch = connection_dispatch;
  g_mutex_unlock(&connection_mutex);
  return dispatch;
}

void desktop_atspi_add_large_tree(int size, unsigned delay_microseconds) {
  large_tree_size = size;
  large_tree_delay = delay_microseconds;
  large_tree_calls = 0;
}

int desktop_atspi_large_tree_calls(void) { return large_tree_calls; }

GMainContext* desktop_atspi_default_context_at_init(void) { return default_context_at_init; }
GMainContext* desktop_atspi_thread_default_context_at_init(void) { return thread_default_context_at_init; }
GMainContext* desktop_atspi_main_context(void) { return main_context; }
gint desktop_atspi_timeout(void) { return timeout; }
gint desktop_atspi_startup_timeout(void) { return startup_timeout; }

static struct node node_at(int index) {
  if (index < node_count) {
    return nodes[index];
  }
  if (index == large_application) {
    return (struct node){0, 300, 0, NULL, 0, 0};
  }
  if (index == large_window) {
    return (struct node){large_application, 300, STATE(SHOWING) | STATE(ACTIVE), NULL, 0, 0};
  }
  return (struct node){large_window, 300, STATE(SHOWING), NULL, 0, 0};
}

static GObject* objects[node_count];

static GObject* object_of(int index) {
  if (index >= node_count) {
    GObject* object = g_object_new(G_TYPE_OBJECT, NULL);
    g_object_set_data(object, "node", GINT_TO_POINTER(index + 1));
    return object;
  }
  if (objects[index] == NULL) {
    objects[index] = g_object_new(G_TYPE_OBJECT, NULL);
    g_object_set_data(objects[index], "node", GINT_TO_POINTER(index + 1));
  }
  return g_object_ref(objects[index]);
}

static int index_of(gpointer object) { return GPOINTER_TO_INT(g_object_get_data(G_OBJECT(object), "node")) - 1; }

// As the library does, it asks GLib for the default context to attach its bus to.
int atspi_init(void) {
  forget_connection();
  default_context_at_init = g_main_context_default();
  thread_default_context_at_init = g_main_context_get_thread_default();
  return 0;
}

void atspi_set_timeout(gint value, gint startup_time) {
  timeout = value;
  startup_timeout = startup_time;
}

void atspi_set_main_context(GMainContext* cnx) { main_context = cnx; }

// Stands for a reached accessibility bus: callers only check that there is one.
DBusConnection* atspi_get_a11y_bus(void) {
  static char bus;
  return (DBusConnection*)&bus;
}

AtspiAccessible* atspi_get_desktop(gint i) { return i == 0 ? (AtspiAccessible*)object_of(0) : NULL; }

gint atspi_accessible_get_child_count(AtspiAccessible* obj, GError** error) {
  (void)error;
  const int parent = index_of(obj);
  if (parent == large_application) {
    return 1;
  }
  if (parent == large_window) {
    return large_tree_size;
  }
  gint count = parent == 0 && large_tree_size > 0;
  for (int index = 0; index < node_count; ++index) {
    count += nodes[index].parent == parent;
  }
  return count;
}

AtspiAccessible* atspi_accessible_get_child_at_index(AtspiAccessible* obj, gint child_index, GError** error) {
  (void)error;
  const int parent = index_of(obj);
  if (parent >= large_application) {
    ++large_tree_calls;
    g_usleep(large_tree_delay);
    if (parent == large_application) {
      return child_index == 0 ? (AtspiAccessible*)object_of(large_window) : NULL;
    }
    return parent == large_window && child_index >= 0 && child_index < large_tree_size
               ? (AtspiAccessible*)object_of(large_first_element + child_index)
               : NULL;
  }
  for (int index = 0; index < node_count; ++index) {
    if (nodes[index].parent == parent && child_index-- == 0) {
      if (index == editor) {
        open_connection();
      }
      return (AtspiAccessible*)object_of(index);
    }
  }
  return parent == 0 && child_index == 0 && large_tree_size > 0 ? (AtspiAccessible*)object_of(large_application) : NULL;
}

AtspiStateSet* atspi_accessible_get_state_set(AtspiAccessible* obj) {
  GObject* set = g_object_new(G_TYPE_OBJECT, NULL);
  g_object_set_data(set, "states", GUINT_TO_POINTER(node_at(index_of(obj)).states));
  return (AtspiStateSet*)set;
}

gboolean atspi_state_set_contains(AtspiStateSet* set, AtspiStateType state) {
  return (GPOINTER_TO_UINT(g_object_get_data(G_OBJECT(set), "states")) & (1u << state)) != 0;
}

guint atspi_accessible_get_process_id(AtspiAccessible* accessible, GError** error) {
  (void)error;
  return node_at(index_of(accessible)).process;
}

AtspiText* atspi_accessible_get_text_iface(AtspiAccessible* obj) {
  const int index = index_of(obj);
  return node_at(index).text != NULL ? (AtspiText*)object_of(index) : NULL;
}

gint atspi_text_get_n_selections(AtspiText* obj, GError** error) {
  (void)error;
  return node_at(index_of(obj)).selection_end > node_at(index_of(obj)).selection_start ? 1 : 0;
}

AtspiRange* atspi_text_get_selection(AtspiText* obj, gint selection_num, GError** error) {
  (void)error;
  if (selection_num != 0) {
    return NULL;
  }
  AtspiRange* range = g_new(AtspiRange, 1);
  range->start_offset = node_at(index_of(obj)).selection_start;
  range->end_offset = node_at(index_of(obj)).selection_end;
  return range;
}

gchar* atspi_text_get_text(AtspiText* obj, gint start_offset, gint end_offset, GError** error) {
  (void)error;
  return g_utf8_substring(node_at(index_of(obj)).text, start_offset, end_offset);
}
