// Window-manager hints: the _WIN_* properties on application windows and
// on the root window, and the client messages that ask a running window
// manager to change a mapped window.

#include "vorla-winhints.h"

#include <gdk/gdkx.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include "vorla-check.h"
#include "vorla-guard.h"
#include "vorla-utf8-text.h"

namespace {

struct HintAtoms {
  Atom protocols, state, workspace, workspace_count, workspace_names, layer, hints, icons,
      client_list, app_state, expanded_size, client_moving, supporting_wm_check;
};

HintAtoms atoms;
bool atoms_interned = false;

void intern_atoms() {
  if (atoms_interned) return;
  Display *display = GDK_DISPLAY();
  atoms.protocols = XInternAtom(display, "_WIN_PROTOCOLS", False);
  atoms.state = XInternAtom(display, "_WIN_STATE", False);
  atoms.workspace = XInternAtom(display, "_WIN_WORKSPACE", False);
  atoms.workspace_count = XInternAtom(display, "_WIN_WORKSPACE_COUNT", False);
  atoms.workspace_names = XInternAtom(display, "_WIN_WORKSPACE_NAMES", False);
  atoms.layer = XInternAtom(display, "_WIN_LAYER", False);
  atoms.hints = XInternAtom(display, "_WIN_HINTS", False);
  atoms.icons = XInternAtom(display, "_WIN_ICONS", False);
  atoms.client_list = XInternAtom(display, "_WIN_CLIENT_LIST", False);
  atoms.app_state = XInternAtom(display, "_WIN_APP_STATE", False);
  atoms.expanded_size = XInternAtom(display, "_WIN_EXPANDED_SIZE", False);
  atoms.client_moving = XInternAtom(display, "_WIN_CLIENT_MOVING", False);
  atoms.supporting_wm_check = XInternAtom(display, "_WIN_SUPPORTING_WM_CHECK", False);
  atoms_interned = true;
}

// X errors about windows that vanished meanwhile are expected here and are
// not reported: every call runs its X requests inside one of these.
class QuietXErrors {
 public:
  QuietXErrors() {
    intern_atoms();
    gdk_error_trap_push();
  }
  ~QuietXErrors() {
    gdk_flush();
    gdk_error_trap_pop();
  }
  QuietXErrors(const QuietXErrors &) = delete;
  QuietXErrors &operator=(const QuietXErrors &) = delete;
};

// An X window and the connection and root window it is reached by: the
// default display's root, or an application window on whatever display
// and screen it was put.
struct XTarget {
  Display *display;
  Window window, root;
};

XTarget root_target() { return {GDK_DISPLAY(), GDK_ROOT_WINDOW(), GDK_ROOT_WINDOW()}; }

XTarget target(GtkWidget *window) {
  GdkScreen *screen = gdk_drawable_get_screen(window->window);
  return {GDK_SCREEN_XDISPLAY(screen), GDK_WINDOW_XWINDOW(window->window),
          GDK_WINDOW_XID(gdk_screen_get_root_window(screen))};
}

// The atoms are interned on the default display; another display has
// numbers of its own for the same names. GDK keeps both mappings, so a
// name crosses the wire once per display rather than at every call.
Atom atom_on(Display *display, Atom atom) {
  if (display == GDK_DISPLAY()) return atom;
  return gdk_x11_atom_to_xatom_for_display(gdk_x11_lookup_xdisplay(display),
                                           gdk_x11_xatom_to_atom(atom));
}

void set_cardinals(const XTarget &w, Atom property, const long *values, int count) {
  XChangeProperty(w.display, w.window, atom_on(w.display, property), XA_CARDINAL, 32,
                  PropModeReplace, reinterpret_cast<const unsigned char *>(values), count);
}

void set_cardinal(GtkWidget *window, Atom property, long value) {
  set_cardinals(target(window), property, &value, 1);
}

// A message to the window manager about window w (the root window for the
// current workspace), sent to w's root; data holds up to five longs.
void send_message(const XTarget &w, Atom type, long l0, long l1, long l2 = 0) {
  XEvent event = {};
  event.xclient.type = ClientMessage;
  event.xclient.window = w.window;
  event.xclient.message_type = atom_on(w.display, type);
  event.xclient.format = 32;
  event.xclient.data.l[0] = l0;
  event.xclient.data.l[1] = l1;
  event.xclient.data.l[2] = l2;
  XSendEvent(w.display, w.root, False, SubstructureNotifyMask, &event);
}

long event_time() { return static_cast<long>(gtk_get_current_event_time()); }

// The hints a window manager owns once it maps the window: a mapped window
// asks the manager with a message (the mask of the bits asked for first,
// when there is one), an unmapped one carries the property for the manager
// to read when it maps it.
void ask_or_set(GtkWidget *window, Atom property, long value, const long *mask = NULL) {
  if (!GTK_WIDGET_MAPPED(window)) {
    set_cardinal(window, property, value);
  } else if (mask) {
    send_message(target(window), property, *mask, value, event_time());
  } else {
    send_message(target(window), property, value, event_time());
  }
}

// Reads count CARDINALs (any number when count is 0) of a property; the
// caller frees the result with XFree. NULL unless the property has exactly
// that type, format and count.
long *read_cardinals(const XTarget &w, Atom property, unsigned long count, unsigned long *n_read) {
  Atom type = None;
  int format = 0;
  unsigned long n_items = 0, bytes_after = 0;
  unsigned char *data = NULL;
  int status = XGetWindowProperty(w.display, w.window, atom_on(w.display, property), 0,
                                  count ? long(count) : 0x7fffffff, False, XA_CARDINAL, &type,
                                  &format, &n_items, &bytes_after, &data);
  bool ok = status == Success && data != NULL && type == XA_CARDINAL && format == 32 &&
            (count == 0 || (n_items == count && bytes_after == 0));
  if (!ok) {
    if (data) XFree(data);
    return NULL;
  }
  if (n_read) *n_read = n_items;
  return reinterpret_cast<long *>(data);
}

long read_cardinal(const XTarget &w, Atom property, long fallback) {
  long *data = read_cardinals(w, property, 1, NULL);
  if (!data) return fallback;
  long value = data[0];
  XFree(data);
  return value;
}

}  // namespace

void vorla_win_hints_init(void) {
  if (gdk_display_get_default() == NULL) {
    vorla_check_failed("GDK_DISPLAY()");
    return;
  }
  atoms_interned = false;
  intern_atoms();
}

#define CHECK_WINDOW(window)            \
  vorla_return_if_fail(window != NULL); \
  vorla_return_if_fail(GTK_WIDGET_REALIZED(window))
#define CHECK_WINDOW_VAL(window, val)            \
  vorla_return_val_if_fail(window != NULL, val); \
  vorla_return_val_if_fail(GTK_WIDGET_REALIZED(window), val)

void vorla_win_hints_set_layer(GtkWidget *window, VorlaWinLayer layer) {
  CHECK_WINDOW(window);
  QuietXErrors quiet;
  ask_or_set(window, atoms.layer, layer);
}

VorlaWinLayer vorla_win_hints_get_layer(GtkWidget *window) {
  CHECK_WINDOW_VAL(window, WIN_LAYER_NORMAL);
  QuietXErrors quiet;
  return static_cast<VorlaWinLayer>(read_cardinal(target(window), atoms.layer, WIN_LAYER_NORMAL));
}

void vorla_win_hints_set_state(GtkWidget *window, VorlaWinState state) {
  CHECK_WINDOW(window);
  QuietXErrors quiet;
  // Every state bit but minimized is asked for.
  const long mask = 0x3FD;
  ask_or_set(window, atoms.state, state, &mask);
}

VorlaWinState vorla_win_hints_get_state(GtkWidget *window) {
  CHECK_WINDOW_VAL(window, static_cast<VorlaWinState>(0));
  QuietXErrors quiet;
  return static_cast<VorlaWinState>(read_cardinal(target(window), atoms.state, 0));
}

void vorla_win_hints_set_hints(GtkWidget *window, VorlaWinHints skip) {
  CHECK_WINDOW(window);
  QuietXErrors quiet;
  // Skip focus, skip window list, skip task bar and group transient.
  const long mask = 0xF;
  ask_or_set(window, atoms.hints, skip, &mask);
}

VorlaWinHints vorla_win_hints_get_hints(GtkWidget *window) {
  CHECK_WINDOW_VAL(window, static_cast<VorlaWinHints>(0));
  QuietXErrors quiet;
  return static_cast<VorlaWinHints>(read_cardinal(target(window), atoms.hints, 0));
}

void vorla_win_hints_set_workspace(GtkWidget *window, gint workspace) {
  CHECK_WINDOW(window);
  QuietXErrors quiet;
  set_cardinal(window, atoms.workspace, workspace);
}

gint vorla_win_hints_get_workspace(GtkWidget *window) {
  CHECK_WINDOW_VAL(window, 0);
  QuietXErrors quiet;
  return static_cast<gint>(read_cardinal(target(window), atoms.workspace, 0));
}

void vorla_win_hints_set_current_workspace(gint workspace) {
  QuietXErrors quiet;
  send_message(root_target(), atoms.workspace, workspace, event_time());
}

gint vorla_win_hints_get_current_workspace(void) {
  QuietXErrors quiet;
  return static_cast<gint>(read_cardinal(root_target(), atoms.workspace, 0));
}

GList *vorla_win_hints_get_workspace_names(void) try {
  QuietXErrors quiet;
  XTextProperty text = {};
  GList *names = NULL;
  if (XGetTextProperty(GDK_DISPLAY(), GDK_ROOT_WINDOW(), &text, atoms.workspace_names)) {
    char **list = NULL;
    int count = 0;
    if (XTextPropertyToStringList(&text, &list, &count)) {
      // The names are shown in GTK 2, which takes UTF-8 only; a STRING
      // property holds Latin-1 or the window manager's locale text.
      for (int i = 0; i < count; ++i)
        names = g_list_append(names, g_strdup(vorla::utf8_text(list[i]).c_str()));
      XFreeStringList(list);
    }
  }
  if (text.value) XFree(text.value);
  return names;
} catch (...) {
  return vorla::caught(__func__, static_cast<GList *>(nullptr));
}

gint vorla_win_hints_get_workspace_count(void) {
  QuietXErrors quiet;
  return static_cast<gint>(read_cardinal(root_target(), atoms.workspace_count, 1));
}

void vorla_win_hints_set_expanded_size(GtkWidget *window, gint x, gint y, gint width, gint height) {
  CHECK_WINDOW(window);
  QuietXErrors quiet;
  const long values[4] = {x, y, width, height};
  set_cardinals(target(window), atoms.expanded_size, values, 4);
}

gboolean vorla_win_hints_get_expanded_size(GtkWidget *window, gint *x, gint *y, gint *width,
                                           gint *height) {
  CHECK_WINDOW_VAL(window, FALSE);
  QuietXErrors quiet;
  long *data = read_cardinals(target(window), atoms.expanded_size, 4, NULL);
  if (!data) return FALSE;
  // 32-bit items come back sign-extended in longs; the int casts keep the
  // values that were written.
  if (x) *x = static_cast<gint>(data[0]);
  if (y) *y = static_cast<gint>(data[1]);
  if (width) *width = static_cast<gint>(data[2]);
  if (height) *height = static_cast<gint>(data[3]);
  XFree(data);
  return TRUE;
}

void vorla_win_hints_set_moving(GtkWidget *window, gboolean moving) {
  CHECK_WINDOW(window);
  QuietXErrors quiet;
  set_cardinal(window, atoms.client_moving, moving ? 1 : 0);
}

void vorla_win_hints_set_app_state(GtkWidget *window, VorlaWinAppState state) {
  CHECK_WINDOW(window);
  QuietXErrors quiet;
  set_cardinal(window, atoms.app_state, state);
}

VorlaWinAppState vorla_win_hints_get_app_state(GtkWidget *window) {
  CHECK_WINDOW_VAL(window, WIN_APP_STATE_NONE);
  QuietXErrors quiet;
  return static_cast<VorlaWinAppState>(
      read_cardinal(target(window), atoms.app_state, WIN_APP_STATE_NONE));
}

gboolean vorla_win_hints_wm_exists(void) {
  QuietXErrors quiet;
  long *data = read_cardinals(root_target(), atoms.supporting_wm_check, 1, NULL);
  if (!data) return FALSE;
  Window check = static_cast<Window>(data[0]);
  XFree(data);
  // A manager that died leaves the root naming a window that is gone: the
  // second read fails then.
  XTarget named = root_target();
  named.window = check;
  long *again = read_cardinals(named, atoms.supporting_wm_check, 1, NULL);
  if (!again) return FALSE;
  XFree(again);
  return TRUE;
}

GList *vorla_win_hints_get_client_window_ids(void) {
  QuietXErrors quiet;
  unsigned long n = 0;
  long *data = read_cardinals(root_target(), atoms.client_list, 0, &n);
  if (!data) return NULL;
  GList *ids = NULL;
  for (unsigned long i = 0; i < n; ++i)
    ids = g_list_prepend(ids, GUINT_TO_POINTER(static_cast<guint>(data[i])));
  XFree(data);
  return g_list_reverse(ids);
}
