// The start-up token: a root-window property to which each starting client
// appends its id; the client whose id stands at its start came first.

#include "vorla-startup.h"

#include <string.h>

#include <gdk/gdkx.h>
#include <X11/Xatom.h>

#include "vorla-check.h"

gboolean vorla_startup_acquire_token(const gchar *property_name, const gchar *sm_id) {
  vorla_return_val_if_fail(property_name != NULL, FALSE);
  vorla_return_val_if_fail(sm_id != NULL, FALSE);
  // The server takes an atom's name with a 16-bit length.
  vorla_return_val_if_fail(strlen(property_name) <= G_MAXUINT16, FALSE);

  Display *display = GDK_DISPLAY();
  Window root = GDK_ROOT_WINDOW();
  Atom property = XInternAtom(display, property_name, False);
  size_t length = strlen(sm_id);

  // A property of that name that another client made in another type or
  // format refuses the append; the server's error must not end the caller,
  // and the read below then finds no id of ours at the start.
  gdk_error_trap_push();
  XChangeProperty(display, root, property, XA_STRING, 8, PropModeAppend,
                  reinterpret_cast<const unsigned char *>(sm_id), static_cast<int>(length));

  Atom actual_type;
  int actual_format;
  unsigned long n_items, bytes_after;
  unsigned char *data = NULL;
  // The length is counted in 32-bit units; as many units as the id has
  // bytes is more than enough to hold the id.
  int status =
      XGetWindowProperty(display, root, property, 0, static_cast<long>(length), False, XA_STRING,
                         &actual_type, &actual_format, &n_items, &bytes_after, &data);
  gdk_error_trap_pop();
  gboolean first = FALSE;
  if (status == Success && data != NULL && n_items > 0 && actual_type == XA_STRING &&
      actual_format == 8) {
    first = n_items >= length && memcmp(data, sm_id, length) == 0;
  }
  if (data) XFree(data);
  return first;
}
