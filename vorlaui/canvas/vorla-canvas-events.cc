// The canvas's event dispatch and picking: the item under the pointer is
// picked again after every change that may move it (at the idle update,
// at button and motion events), receives the leave and enter events of a
// change, and gets the events of the widget before its groups do, unless
// an item holds the pointer grab or, for keys, the focus.

#include "vorla-canvas.h"

#include <string.h>

#include "canvas/vorla-canvas-private.h"
#include "vorla-check.h"
#include "vorla-destroy.h"
#include "vorla-pointer-grab.h"

namespace {

using vorla_canvas::emit_event;
using vorla_canvas::grab_ended;
using vorla_canvas::invoke_point;
using vorla_canvas::is_descendant;
using vorla_canvas::is_visible;
using vorla_canvas::pick_current_item;
using vorla_canvas::within_tolerance;

guint event_mask_for(GdkEventType type) {
  switch (type) {
    case GDK_MOTION_NOTIFY: return GDK_POINTER_MOTION_MASK;
    case GDK_BUTTON_PRESS:
    case GDK_2BUTTON_PRESS:
    case GDK_3BUTTON_PRESS: return GDK_BUTTON_PRESS_MASK;
    case GDK_BUTTON_RELEASE: return GDK_BUTTON_RELEASE_MASK;
    case GDK_KEY_PRESS: return GDK_KEY_PRESS_MASK;
    case GDK_KEY_RELEASE: return GDK_KEY_RELEASE_MASK;
    case GDK_ENTER_NOTIFY: return GDK_ENTER_NOTIFY_MASK;
    case GDK_LEAVE_NOTIFY: return GDK_LEAVE_NOTIFY_MASK;
    default: return 0;
  }
}

int button_mask(guint button) {
  return button >= 1 && button <= 5 ? (GDK_BUTTON1_MASK << (button - 1)) : 0;
}

bool button_down(VorlaCanvas *canvas) { return (canvas->modifier_state & 0x1F00) != 0; }

}  // namespace

gboolean vorla_canvas::emit_event(VorlaCanvas *canvas, GdkEvent *event) {
  if (canvas->grab_item) {
    if (!is_descendant(canvas->pointer_item, canvas->grab_item)) return FALSE;
    if (!(event_mask_for(event->type) & canvas->grab_mask)) return FALSE;
  }
  GdkEvent ev = *event;
  switch (ev.type) {
    case GDK_MOTION_NOTIFY:
      vorla_canvas_window_to_world(canvas, ev.motion.x, ev.motion.y, &ev.motion.x, &ev.motion.y);
      break;
    case GDK_BUTTON_PRESS:
    case GDK_2BUTTON_PRESS:
    case GDK_3BUTTON_PRESS:
    case GDK_BUTTON_RELEASE:
      vorla_canvas_window_to_world(canvas, ev.button.x, ev.button.y, &ev.button.x, &ev.button.y);
      break;
    case GDK_ENTER_NOTIFY:
    case GDK_LEAVE_NOTIFY:
      vorla_canvas_window_to_world(canvas, ev.crossing.x, ev.crossing.y, &ev.crossing.x,
                                   &ev.crossing.y);
      break;
    default: break;
  }
  VorlaCanvasItem *item = canvas->pointer_item;
  if ((ev.type == GDK_KEY_PRESS || ev.type == GDK_KEY_RELEASE || ev.type == GDK_FOCUS_CHANGE) &&
      canvas->focus_item)
    item = canvas->focus_item;
  gboolean finished = FALSE;
  while (item && !finished) {
    g_object_ref(item);
    g_signal_emit(item, vorla_canvas::item_event_signal(), 0, &ev, &finished);
    if (vorla::destroyed(GTK_OBJECT(item))) finished = TRUE;
    VorlaCanvasItem *parent = item->parent;
    g_object_unref(item);
    item = parent;
  }
  return finished;
}

void vorla_canvas::grab_ended(VorlaCanvas *canvas, VorlaCanvasItem *grab_item) {
  // While the grab held, the enter of any item outside it was dropped.
  if (!canvas->pointer_item || is_descendant(canvas->pointer_item, grab_item)) return;
  canvas->pointer_item = nullptr;
  canvas->repick_pending = TRUE;
}

namespace {

bool is_press(GdkEventType type) {
  return type == GDK_BUTTON_PRESS || type == GDK_2BUTTON_PRESS || type == GDK_3BUTTON_PRESS;
}

// An enter event at the place of a motion or button event: same window,
// send-event flag, position and state, no subwindow and no time.
GdkEvent crossing_at(const GdkEvent &event) {
  GdkEvent e;
  memset(&e, 0, sizeof e);
  e.crossing.type = GDK_ENTER_NOTIFY;
  e.crossing.window = event.any.window;
  e.crossing.send_event = event.any.send_event;
  e.crossing.subwindow = nullptr;
  if (event.type == GDK_MOTION_NOTIFY) {
    e.crossing.x = event.motion.x;
    e.crossing.y = event.motion.y;
    e.crossing.x_root = event.motion.x_root;
    e.crossing.y_root = event.motion.y_root;
    e.crossing.state = event.motion.state;
  } else {
    e.crossing.x = event.button.x;
    e.crossing.y = event.button.y;
    e.crossing.x_root = event.button.x_root;
    e.crossing.y_root = event.button.y_root;
    e.crossing.state = event.button.state;
  }
  e.crossing.mode = GDK_CROSSING_NORMAL;
  e.crossing.detail = GDK_NOTIFY_NONLINEAR;
  e.crossing.focus = FALSE;
  return e;
}

// An enter or leave event from the remembered pointer event. A press is
// remembered as it came, and its record lays out the place otherwise than
// a crossing's: it is read as a button event.
GdkEvent crossing_from_last(VorlaCanvas *canvas, GdkEventType type) {
  const GdkEvent &last = canvas->last_pointer_event;
  GdkEvent ev = is_press(last.type) ? crossing_at(last) : last;
  ev.crossing.type = type;
  ev.crossing.subwindow = nullptr;
  ev.crossing.detail = GDK_NOTIFY_ANCESTOR;
  return ev;
}

// Where the drawing window lay in the canvas's window when the remembered
// pointer event came. GTK 2's layout scrolls by moving its drawing window,
// and the event's place is one in that window: after a scroll or a zoom
// under a pointer that stayed still, the place is moved by as much as the
// window moved, so that it names the pixel under the pointer again.
struct EventWindowPlace {
  int x = 0, y = 0;
};

GQuark event_window_place_quark() {
  static const GQuark quark = g_quark_from_static_string("vorla-canvas-event-window-place");
  return quark;
}

EventWindowPlace &event_window_place(VorlaCanvas *canvas) {
  auto *place = static_cast<EventWindowPlace *>(
      g_object_get_qdata(G_OBJECT(canvas), event_window_place_quark()));
  if (!place) {
    place = new EventWindowPlace;
    g_object_set_qdata_full(G_OBJECT(canvas), event_window_place_quark(), place,
                            [](gpointer data) { delete static_cast<EventWindowPlace *>(data); });
  }
  return *place;
}

void note_event_window_place(VorlaCanvas *canvas) {
  GdkWindow *bin = GTK_LAYOUT(canvas)->bin_window;
  if (!bin) return;
  EventWindowPlace &place = event_window_place(canvas);
  gdk_window_get_position(bin, &place.x, &place.y);
}

void follow_event_window(VorlaCanvas *canvas) {
  GdkWindow *bin = GTK_LAYOUT(canvas)->bin_window;
  if (!bin) return;
  EventWindowPlace &place = event_window_place(canvas);
  int x, y;
  gdk_window_get_position(bin, &x, &y);
  double dx = place.x - x, dy = place.y - y;
  place.x = x;
  place.y = y;
  GdkEvent &last = canvas->last_pointer_event;
  switch (last.type) {
    case GDK_ENTER_NOTIFY:
      last.crossing.x += dx;
      last.crossing.y += dy;
      break;
    case GDK_BUTTON_PRESS:
    case GDK_2BUTTON_PRESS:
    case GDK_3BUTTON_PRESS:
      last.button.x += dx;
      last.button.y += dy;
      break;
    default: break;
  }
}

}  // namespace

gboolean vorla_canvas::pick_current_item(VorlaCanvas *canvas, GdkEvent *event) {
  if (!button_down(canvas)) canvas->grab_item_left = FALSE;
  if (event != &canvas->last_pointer_event) {
    if (event->type == GDK_MOTION_NOTIFY || event->type == GDK_BUTTON_RELEASE)
      canvas->last_pointer_event = crossing_at(*event);
    else
      canvas->last_pointer_event = *event;
    note_event_window_place(canvas);
  } else {
    follow_event_window(canvas);
  }
  if (canvas->repicking) return FALSE;

  const GdkEvent &last = canvas->last_pointer_event;
  canvas->candidate_item = nullptr;
  if (last.type != GDK_LEAVE_NOTIFY) {
    double x, y;
    if (last.type == GDK_ENTER_NOTIFY) {
      x = last.crossing.x;
      y = last.crossing.y;
    } else {
      x = last.motion.x;
      y = last.motion.y;
    }
    x -= canvas->center_x_offset;
    y -= canvas->center_y_offset;
    int cx = static_cast<int>(x + 0.5), cy = static_cast<int>(y + 0.5);
    if (canvas->root && is_visible(canvas->root)) {
      VorlaCanvasItem *hit = nullptr;
      invoke_point(canvas->root, cx, cy, &hit);
      canvas->candidate_item = hit;
    }
  }
  if (canvas->candidate_item == canvas->pointer_item && !canvas->grab_item_left) return FALSE;

  gboolean retval = FALSE;
  if (canvas->pointer_item && !canvas->grab_item_left) {
    GdkEvent leave = crossing_from_last(canvas, GDK_LEAVE_NOTIFY);
    canvas->repicking = TRUE;
    retval = emit_event(canvas, &leave);
    canvas->repicking = FALSE;
  }
  if (canvas->candidate_item != canvas->pointer_item && button_down(canvas)) {
    canvas->grab_item_left = TRUE;
    return retval;
  }
  canvas->grab_item_left = FALSE;
  canvas->pointer_item = canvas->candidate_item;
  if (canvas->pointer_item) {
    GdkEvent enter = crossing_from_last(canvas, GDK_ENTER_NOTIFY);
    retval = emit_event(canvas, &enter);
  }
  return retval;
}

namespace {

// The first checks of the widget's event slots, made in each slot so that
// the message names it.
// clang-format off
#define CHECK_CANVAS_AND_EVENT()                                \
  vorla_return_val_if_fail(widget != NULL, FALSE);              \
  vorla_return_val_if_fail(VORLA_IS_CANVAS (widget), FALSE);    \
  vorla_return_val_if_fail(event != NULL, FALSE)
// clang-format on

bool on_drawing_window(GtkWidget *widget, GdkWindow *window) {
  return window == GTK_LAYOUT(widget)->bin_window;
}

gboolean canvas_button(GtkWidget *widget, GdkEventButton *event) {
  CHECK_CANVAS_AND_EVENT();
  VorlaCanvas *canvas = VORLA_CANVAS(widget);
  if (!on_drawing_window(widget, event->window)) return FALSE;
  int mask = button_mask(event->button);
  auto *ev = reinterpret_cast<GdkEvent *>(event);
  gboolean retval = FALSE;
  if (event->type == GDK_BUTTON_RELEASE) {
    canvas->modifier_state = event->state;
    retval = emit_event(canvas, ev);
    event->state ^= mask;
    canvas->modifier_state = event->state;
    pick_current_item(canvas, ev);
    event->state ^= mask;
  } else {
    canvas->modifier_state = event->state;
    pick_current_item(canvas, ev);
    canvas->modifier_state ^= mask;
    retval = emit_event(canvas, ev);
  }
  return retval;
}

// GTK 2 brings the wheel as scroll events; the canvas's items hear it as
// presses and releases of its buttons (4 up, 5 down, 6 left, 7 right),
// as they heard the wheel before. What no item takes goes on to the
// widgets around the canvas (a scrolled window scrolls).
gboolean canvas_scroll(GtkWidget *widget, GdkEventScroll *event) {
  CHECK_CANVAS_AND_EVENT();
  if (!on_drawing_window(widget, event->window)) return FALSE;
  GdkEvent press;
  memset(&press, 0, sizeof press);
  press.button.type = GDK_BUTTON_PRESS;
  press.button.window = event->window;
  press.button.send_event = event->send_event;
  press.button.time = event->time;
  press.button.x = event->x;
  press.button.y = event->y;
  press.button.state = event->state;
  press.button.button = 4 + static_cast<guint>(event->direction);
  press.button.device = event->device;
  press.button.x_root = event->x_root;
  press.button.y_root = event->y_root;
  GdkEvent release = press;
  release.button.type = GDK_BUTTON_RELEASE;
  release.button.state |= button_mask(press.button.button);
  // A handler of the press may destroy the canvas: then no release.
  g_object_ref(widget);
  gboolean handled = canvas_button(widget, &press.button);
  if (!vorla::destroyed(GTK_OBJECT(widget))) handled |= canvas_button(widget, &release.button);
  g_object_unref(widget);
  return handled;
}

gboolean canvas_motion(GtkWidget *widget, GdkEventMotion *event) {
  CHECK_CANVAS_AND_EVENT();
  VorlaCanvas *canvas = VORLA_CANVAS(widget);
  if (!on_drawing_window(widget, event->window)) return FALSE;
  canvas->modifier_state = event->state;
  pick_current_item(canvas, reinterpret_cast<GdkEvent *>(event));
  return emit_event(canvas, reinterpret_cast<GdkEvent *>(event));
}

gboolean canvas_crossing(GtkWidget *widget, GdkEventCrossing *event) {
  CHECK_CANVAS_AND_EVENT();
  VorlaCanvas *canvas = VORLA_CANVAS(widget);
  if (!on_drawing_window(widget, event->window)) return FALSE;
  canvas->modifier_state = event->state;
  return pick_current_item(canvas, reinterpret_cast<GdkEvent *>(event));
}

// GTK 2 delivers key events through the toplevel, so their window is the
// toplevel's, never the drawing window: they are not filtered by window.
gboolean canvas_key(GtkWidget *widget, GdkEventKey *event) {
  CHECK_CANVAS_AND_EVENT();
  return emit_event(VORLA_CANVAS(widget), reinterpret_cast<GdkEvent *>(event));
}

gboolean canvas_focus(GtkWidget *widget, GdkEventFocus *event) {
  CHECK_CANVAS_AND_EVENT();
  VorlaCanvas *canvas = VORLA_CANVAS(widget);
  if (!canvas->focus_item) return FALSE;
  return emit_event(canvas, reinterpret_cast<GdkEvent *>(event));
}

// The X server ends the pointer grab when the drawing window is hidden
// with its toplevel, and another grab ends it too: the item that held it
// holds it no more, and the canvas's events go to the items again.
gboolean canvas_grab_broken(GtkWidget *widget, GdkEventGrabBroken *event) {
  CHECK_CANVAS_AND_EVENT();
  VorlaCanvas *canvas = VORLA_CANVAS(widget);
  if (event->keyboard || event->implicit || !canvas->grab_item) return FALSE;
  VorlaCanvasItem *grab_item = canvas->grab_item;
  canvas->grab_item = nullptr;
  grab_ended(canvas, grab_item);
  return FALSE;
}

// An item's grab that the canvas can serve no more: another widget's GTK
// grab (a modal window, a popup menu) takes the canvas's input, or the
// canvas is made insensitive and given no events. The item's release
// would never come, and the pointer would stay with the canvas for every
// other window: the grab ends, and a grab taken meanwhile by a popup menu
// stays with it.
void give_up_grab(VorlaCanvas *canvas) {
  VorlaCanvasItem *grab_item = canvas->grab_item;
  if (!grab_item) return;
  canvas->grab_item = nullptr;
  grab_ended(canvas, grab_item);
  vorla::release_pointer_grab(GTK_LAYOUT(canvas)->bin_window);
}

void canvas_grab_notify(GtkWidget *widget, gboolean was_grabbed) {
  if (!was_grabbed) give_up_grab(VORLA_CANVAS(widget));
}

void canvas_state_changed(GtkWidget *widget, GtkStateType) {
  if (!GTK_WIDGET_IS_SENSITIVE(widget)) give_up_grab(VORLA_CANVAS(widget));
}

}  // namespace

void vorla_canvas::install_event_slots(GtkWidgetClass *widget_class) {
  widget_class->button_press_event = canvas_button;
  widget_class->button_release_event = canvas_button;
  widget_class->motion_notify_event = canvas_motion;
  widget_class->scroll_event = canvas_scroll;
  widget_class->key_press_event = canvas_key;
  widget_class->key_release_event = canvas_key;
  widget_class->enter_notify_event = canvas_crossing;
  widget_class->leave_notify_event = canvas_crossing;
  widget_class->focus_in_event = canvas_focus;
  widget_class->focus_out_event = canvas_focus;
  widget_class->grab_broken_event = canvas_grab_broken;
  widget_class->grab_notify = canvas_grab_notify;
  widget_class->state_changed = canvas_state_changed;
}

VorlaCanvasItem *vorla_canvas_get_item_at(VorlaCanvas *canvas, double x, double y) {
  vorla_return_val_if_fail(canvas != NULL, NULL);
  vorla_return_val_if_fail(VORLA_IS_CANVAS (canvas), NULL);
  if (!canvas->root) return nullptr;  // destroyed, and still held
  int cx, cy;
  vorla_canvas_w2c(canvas, x, y, &cx, &cy);
  VorlaCanvasItem *hit = nullptr;
  double d = invoke_point(canvas->root, cx, cy, &hit);
  if (hit && within_tolerance(d, canvas->pixels_per_unit, canvas->pick_tolerance)) return hit;
  return nullptr;
}
