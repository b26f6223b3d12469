// An accessibility library in place of libatspi that answers with a fixed desktop: a shell whose
// inactive window holds a focused element, as GNOME Shell's stage does, and an editor with a
// focused text in an inactive window and another, with a selection, in its active window.
#include <atspi/atspi.h>

enum { node_count = 8 };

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

static GObject* objects[node_count];

static GObject* object_of(int index) {
  if (objects[index] == NULL) {
    objects[index] = g_object_new(G_TYPE_OBJECT, NULL);
    g_object_set_data(objects[index], "node", GINT_TO_POINTER(index + 1));
  }
  return g_object_ref(objects[index]);
}

static int index_of(gpointer object) { return GPOINTER_TO_INT(g_object_get_data(G_OBJECT(object), "node")) - 1; }

int atspi_init(void) { return 0; }

void atspi_set_timeout(gint value, gint startup_time) {
  (void)value;
  (void)startup_time;
}

void atspi_set_main_context(GMainContext* cnx) { (void)cnx; }

// Stands for a reached accessibility bus: callers only check that there is one.
DBusConnection* atspi_get_a11y_bus(void) {
  static char bus;
  return (DBusConnection*)&bus;
}

AtspiAccessible* atspi_get_desktop(gint i) { return i == 0 ? (AtspiAccessible*)object_of(0) : NULL; }

gint atspi_accessible_get_child_count(AtspiAccessible* obj, GError** error) {
  (void)error;
  const int parent = index_of(obj);
  gint count = 0;
  for (int index = 0; index < node_count; ++index) {
    count += nodes[index].parent == parent;
  }
  return count;
}

AtspiAccessible* atspi_accessible_get_child_at_index(AtspiAccessible* obj, gint child_index, GError** error) {
  (void)error;
  const int parent = index_of(obj);
  for (int index = 0; index < node_count; ++index) {
    if (nodes[index].parent == parent && child_index-- == 0) {
      return (AtspiAccessible*)object_of(index);
    }
  }
  return NULL;
}

AtspiStateSet* atspi_accessible_get_state_set(AtspiAccessible* obj) {
  GObject* set = g_object_new(G_TYPE_OBJECT, NULL);
  g_object_set_data(set, "states", GUINT_TO_POINTER(nodes[index_of(obj)].states));
  return (AtspiStateSet*)set;
}

gboolean atspi_state_set_contains(AtspiStateSet* set, AtspiStateType state) {
  return (GPOINTER_TO_UINT(g_object_get_data(G_OBJECT(set), "states")) & (1u << state)) != 0;
}

guint atspi_accessible_get_process_id(AtspiAccessible* accessible, GError** error) {
  (void)error;
  return nodes[index_of(accessible)].process;
}

AtspiText* atspi_accessible_get_text_iface(AtspiAccessible* obj) {
  const int index = index_of(obj);
  return nodes[index].text != NULL ? (AtspiText*)object_of(index) : NULL;
}

gint atspi_text_get_n_selections(AtspiText* obj, GError** error) {
  (void)error;
  return nodes[index_of(obj)].selection_end > nodes[index_of(obj)].selection_start ? 1 : 0;
}

AtspiRange* atspi_text_get_selection(AtspiText* obj, gint selection_num, GError** error) {
  (void)error;
  if (selection_num != 0) {
    return NULL;
  }
  AtspiRange* range = g_new(AtspiRange, 1);
  range->start_offset = nodes[index_of(obj)].selection_start;
  range->end_offset = nodes[index_of(obj)].selection_end;
  return range;
}

gchar* atspi_text_get_text(AtspiText* obj, gint start_offset, gint end_offset, GError** error) {
  (void)error;
  return g_utf8_substring(nodes[index_of(obj)].text, start_offset, end_offset);
}
