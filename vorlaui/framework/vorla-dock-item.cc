// The dock item: a frame with a handle around one child, which can be
// dragged by its handle, float in a top-level window and come back.

#include "vorla-dock-item.h"

#include <string.h>

#include "root-origin.h"
#include "vorla-check.h"
#include "vorla-destroy.h"
#include "vorla-pointer-grab.h"
#include "vorla-type-register.h"
#include "vorlatypes.h"

namespace {

constexpr int kHandleSize = 10;

// A floating window's position as X takes it: 16 bits each way. A farther
// one is kept at the end of that range rather than wrapped round onto the
// screen.
int x_position(int v) { return CLAMP(v, G_MINSHORT, G_MAXSHORT); }

// A grab that another client holds is not let go while we wait, so the
// grab is requested a bounded number of times before the drag gives up.
constexpr int kGrabAttempts = 20;
constexpr gulong kGrabRetryMicroseconds = 5000;

enum { DOCK_DRAG_BEGIN, DOCK_DRAG_MOTION, DOCK_DRAG_END, DOCK_DETACH, LAST_SIGNAL };
enum { ARG_0, ARG_SHADOW, ARG_ORIENTATION };

guint klass_signals[LAST_SIGNAL] = {0};
GtkBinClass *parent_class = nullptr;

bool is_locked(const VorlaDockItem *item) {
  return (item->behavior & VORLA_DOCK_ITEM_BEH_LOCKED) != 0;
}

int handle_size(const VorlaDockItem *item) { return is_locked(item) ? 0 : kHandleSize; }

bool horizontal(const VorlaDockItem *item) {
  return item->orientation == GTK_ORIENTATION_HORIZONTAL;
}

// Asks for the pointer grab; TRUE once the server grants it. GDK 2 makes
// motion hints up on the client side and, after a grab is taken again in
// a running drag, swallows the next motion as an already reported hint;
// the handler reads the pointer's position anyway, so the grab asks for
// plain motion.
bool request_grab(VorlaDockItem *item) {
  GdkCursor *fleur =
      gdk_cursor_new_for_display(gtk_widget_get_display(GTK_WIDGET(item)), GDK_FLEUR);
  bool granted = false;
  for (int i = 0; i < kGrabAttempts && !granted; ++i) {
    if (i) g_usleep(kGrabRetryMicroseconds);
    granted = gdk_pointer_grab(
                  item->bin_window, FALSE,
                  static_cast<GdkEventMask>(GDK_BUTTON_RELEASE_MASK | GDK_BUTTON1_MOTION_MASK),
                  nullptr, fleur, GDK_CURRENT_TIME) == GDK_GRAB_SUCCESS;
  }
  gdk_cursor_unref(fleur);
  return granted;
}

// A grab that a popup menu took from the drag stays with the menu.
void end_drag(VorlaDockItem *item) {
  item->in_drag = 0;
  vorla::release_pointer_grab(item->bin_window);
  item->grab_lost = 0;
  gtk_signal_emit(GTK_OBJECT(item), klass_signals[DOCK_DRAG_END]);
}

void set_backgrounds(GtkWidget *widget) {
  VorlaDockItem *item = VORLA_DOCK_ITEM(widget);
  GtkStateType state = static_cast<GtkStateType>(GTK_WIDGET_STATE(widget));
  gtk_style_set_background(widget->style, widget->window, state);
  gtk_style_set_background(widget->style, item->bin_window, state);
  gtk_style_set_background(widget->style, item->float_window, state);
  // The item's own window shows its parent's background.
  gdk_window_set_back_pixmap(widget->window, nullptr, TRUE);
}

// The frame and the handle, where they meet area (in bin_window).
void paint(VorlaDockItem *item, const GdkRectangle *area) {
  GtkWidget *widget = GTK_WIDGET(item);
  GtkBin *bin = GTK_BIN(item);
  gtk_paint_box(widget->style, item->bin_window,
                static_cast<GtkStateType>(GTK_WIDGET_STATE(widget)), item->shadow_type,
                const_cast<GdkRectangle *>(area), widget, "dockitem_bin", 0, 0, -1, -1);
  if (is_locked(item)) return;
  int w = widget->allocation.width, h = widget->allocation.height;
  if (item->is_floating && bin->child) {
    int border = GTK_CONTAINER(item)->border_width;
    w = bin->child->allocation.width + 2 * border;
    h = bin->child->allocation.height + 2 * border;
  }
  GdkRectangle handle = {0, 0, horizontal(item) ? kHandleSize : w,
                         horizontal(item) ? h : kHandleSize};
  GdkRectangle dest;
  if (gdk_rectangle_intersect(const_cast<GdkRectangle *>(area), &handle, &dest))
    gtk_paint_handle(widget->style, item->bin_window, GTK_STATE_NORMAL, GTK_SHADOW_OUT, &dest,
                     widget, "dockitem", handle.x, handle.y, handle.width, handle.height,
                     GTK_ORIENTATION_VERTICAL);
}

void clear_if_drawn(GtkWidget *widget) {
  if (GTK_WIDGET_DRAWABLE(widget)) gtk_widget_queue_draw(widget);
}

// GTK 2 hides a window that is hidden or closed without unmapping the
// widgets in it, so a floating window, a top-level window of its own,
// would stay on the screen: it follows the item's top-level window being
// unmapped and mapped again instead.
void toplevel_unmapped(GtkWidget *toplevel, VorlaDockItem *item) {
  if (gtk_widget_get_toplevel(GTK_WIDGET(item)) != toplevel || !item->float_window_mapped) return;
  gdk_window_hide(item->float_window);
  item->float_window_mapped = 0;
}
void toplevel_mapped(GtkWidget *toplevel, VorlaDockItem *item) {
  if (gtk_widget_get_toplevel(GTK_WIDGET(item)) != toplevel) return;
  if (GTK_WIDGET_MAPPED(item) && item->is_floating && item->float_window &&
      !item->float_window_mapped) {
    gdk_window_show(item->float_window);
    item->float_window_mapped = 1;
  }
}
void follow_toplevel(VorlaDockItem *item, bool follow) {
  GtkWidget *toplevel = gtk_widget_get_toplevel(GTK_WIDGET(item));
  if (follow) {
    g_signal_connect_object(toplevel, "unmap", G_CALLBACK(toplevel_unmapped), item,
                            static_cast<GConnectFlags>(0));
    g_signal_connect_object(toplevel, "map", G_CALLBACK(toplevel_mapped), item,
                            static_cast<GConnectFlags>(0));
  } else {
    g_signal_handlers_disconnect_by_func(toplevel, reinterpret_cast<gpointer>(toplevel_unmapped),
                                         item);
    g_signal_handlers_disconnect_by_func(toplevel, reinterpret_cast<gpointer>(toplevel_mapped),
                                         item);
  }
}

void vorla_dock_item_class_init(VorlaDockItemClass *klass);
void vorla_dock_item_init(VorlaDockItem *item);

}  // namespace

VORLA_DEFINE_TYPE(vorla_dock_item_get_type, VorlaDockItem, VorlaDockItemClass, GTK_TYPE_BIN,
                  vorla_dock_item_class_init, vorla_dock_item_init)

namespace {

void vorla_dock_item_set_arg(GtkObject *object, GtkArg *arg, guint arg_id);
void vorla_dock_item_get_arg(GtkObject *object, GtkArg *arg, guint arg_id);
void vorla_dock_item_destroy(GtkObject *object);
void vorla_dock_item_finalize(GObject *object);
void vorla_dock_item_map(GtkWidget *widget);
void vorla_dock_item_unmap(GtkWidget *widget);
void vorla_dock_item_realize(GtkWidget *widget);
void vorla_dock_item_unrealize(GtkWidget *widget);
void vorla_dock_item_size_request(GtkWidget *widget, GtkRequisition *requisition);
void vorla_dock_item_size_allocate(GtkWidget *widget, GtkAllocation *allocation);
void vorla_dock_item_style_set(GtkWidget *widget, GtkStyle *previous);
gint vorla_dock_item_button_changed(GtkWidget *widget, GdkEventButton *event);
gint vorla_dock_item_motion(GtkWidget *widget, GdkEventMotion *event);
gint vorla_dock_item_grab_broken(GtkWidget *widget, GdkEventGrabBroken *event);
void vorla_dock_item_grab_notify(GtkWidget *widget, gboolean was_grabbed);
void vorla_dock_item_state_changed(GtkWidget *widget, GtkStateType previous);
gint vorla_dock_item_delete_event(GtkWidget *widget, GdkEventAny *event);
gint vorla_dock_item_expose(GtkWidget *widget, GdkEventExpose *event);
void vorla_dock_item_add(GtkContainer *container, GtkWidget *widget);
void vorla_dock_item_remove(GtkContainer *container, GtkWidget *widget);

void vorla_dock_item_class_init(VorlaDockItemClass *klass) {
  GObjectClass *gobject_class = G_OBJECT_CLASS(klass);
  GtkObjectClass *object_class = GTK_OBJECT_CLASS(klass);
  GtkWidgetClass *widget_class = GTK_WIDGET_CLASS(klass);
  GtkContainerClass *container_class = GTK_CONTAINER_CLASS(klass);

  parent_class = static_cast<GtkBinClass *>(gtk_type_class(GTK_TYPE_BIN));

  gtk_object_add_arg_type("VorlaDockItem::shadow", GTK_TYPE_SHADOW_TYPE, GTK_ARG_READWRITE,
                          ARG_SHADOW);
  gtk_object_add_arg_type("VorlaDockItem::orientation", GTK_TYPE_ORIENTATION, GTK_ARG_READWRITE,
                          ARG_ORIENTATION);

  GtkType type = GTK_CLASS_TYPE(object_class);
  klass_signals[DOCK_DRAG_BEGIN] = gtk_signal_new(
      "dock_drag_begin", GTK_RUN_LAST, type, GTK_SIGNAL_OFFSET(VorlaDockItemClass, dock_drag_begin),
      gtk_marshal_NONE__NONE, GTK_TYPE_NONE, 0);
  klass_signals[DOCK_DRAG_MOTION] =
      gtk_signal_new("dock_drag_motion", GTK_RUN_LAST, type,
                     GTK_SIGNAL_OFFSET(VorlaDockItemClass, dock_drag_motion),
                     gtk_marshal_NONE__INT_INT, GTK_TYPE_NONE, 2, GTK_TYPE_INT, GTK_TYPE_INT);
  klass_signals[DOCK_DRAG_END] = gtk_signal_new(
      "dock_drag_end", GTK_RUN_LAST, type, GTK_SIGNAL_OFFSET(VorlaDockItemClass, dock_drag_end),
      gtk_marshal_NONE__NONE, GTK_TYPE_NONE, 0);
  klass_signals[DOCK_DETACH] = gtk_signal_new("dock_detach", GTK_RUN_LAST, type,
                                              GTK_SIGNAL_OFFSET(VorlaDockItemClass, dock_detach),
                                              gtk_marshal_NONE__NONE, GTK_TYPE_NONE, 0);

  object_class->set_arg = vorla_dock_item_set_arg;
  object_class->get_arg = vorla_dock_item_get_arg;
  object_class->destroy = vorla_dock_item_destroy;
  gobject_class->finalize = vorla_dock_item_finalize;

  widget_class->map = vorla_dock_item_map;
  widget_class->unmap = vorla_dock_item_unmap;
  widget_class->realize = vorla_dock_item_realize;
  widget_class->unrealize = vorla_dock_item_unrealize;
  widget_class->size_request = vorla_dock_item_size_request;
  widget_class->size_allocate = vorla_dock_item_size_allocate;
  widget_class->style_set = vorla_dock_item_style_set;
  widget_class->button_press_event = vorla_dock_item_button_changed;
  widget_class->button_release_event = vorla_dock_item_button_changed;
  widget_class->motion_notify_event = vorla_dock_item_motion;
  widget_class->grab_broken_event = vorla_dock_item_grab_broken;
  widget_class->grab_notify = vorla_dock_item_grab_notify;
  widget_class->state_changed = vorla_dock_item_state_changed;
  widget_class->delete_event = vorla_dock_item_delete_event;
  widget_class->expose_event = vorla_dock_item_expose;

  container_class->add = vorla_dock_item_add;
  container_class->remove = vorla_dock_item_remove;

  klass->dock_drag_begin = nullptr;
  klass->dock_drag_motion = nullptr;
  klass->dock_drag_end = nullptr;
  klass->dock_detach = nullptr;
}

void vorla_dock_item_init(VorlaDockItem *item) {
  gtk_widget_set_has_window(GTK_WIDGET(item), TRUE);
  item->name = nullptr;
  item->bin_window = nullptr;
  item->float_window = nullptr;
  item->shadow_type = GTK_SHADOW_OUT;
  item->orientation = GTK_ORIENTATION_HORIZONTAL;
  item->behavior = VORLA_DOCK_ITEM_BEH_NORMAL;
  item->float_window_mapped = 0;
  item->is_floating = 0;
  item->in_drag = 0;
  item->grab_lost = 0;
  item->dragoff_x = item->dragoff_y = 0;
  item->float_x = item->float_y = 0;
}

void vorla_dock_item_set_arg(GtkObject *object, GtkArg *arg, guint arg_id) {
  VorlaDockItem *item = VORLA_DOCK_ITEM(object);
  switch (arg_id) {
    case ARG_SHADOW:
      vorla_dock_item_set_shadow_type(item, static_cast<GtkShadowType>(GTK_VALUE_ENUM(*arg)));
      break;
    case ARG_ORIENTATION:
      vorla_dock_item_set_orientation(item, static_cast<GtkOrientation>(GTK_VALUE_ENUM(*arg)));
      break;
    default: break;
  }
}

void vorla_dock_item_get_arg(GtkObject *object, GtkArg *arg, guint arg_id) {
  VorlaDockItem *item = VORLA_DOCK_ITEM(object);
  switch (arg_id) {
    case ARG_SHADOW: GTK_VALUE_ENUM(*arg) = vorla_dock_item_get_shadow_type(item); break;
    case ARG_ORIENTATION: GTK_VALUE_ENUM(*arg) = vorla_dock_item_get_orientation(item); break;
    default: arg->type = GTK_TYPE_INVALID; break;
  }
}

// Marks the item as gone: a program holding it past its destroy, which
// took its child and its windows (the floating one too), floats and
// attaches it no more.
void vorla_dock_item_destroy(GtkObject *object) {
  vorla_return_if_fail(object != NULL);
  vorla_return_if_fail(VORLA_IS_DOCK_ITEM (object));
  vorla::first_destroy(object);
  vorla::chain_destroy(GTK_OBJECT_CLASS(parent_class), object);
}

// The name outlives destroy: layouts and lookups may still read it.
void vorla_dock_item_finalize(GObject *object) {
  VorlaDockItem *item = VORLA_DOCK_ITEM(object);
  g_free(item->name);
  item->name = nullptr;
  G_OBJECT_CLASS(parent_class)->finalize(object);
}

void vorla_dock_item_map(GtkWidget *widget) {
  vorla_return_if_fail(widget != NULL);
  vorla_return_if_fail(VORLA_IS_DOCK_ITEM (widget));
  VorlaDockItem *item = VORLA_DOCK_ITEM(widget);
  GtkBin *bin = GTK_BIN(widget);

  GTK_WIDGET_SET_FLAGS(widget, GTK_MAPPED);
  gdk_window_show(item->bin_window);
  if (!item->is_floating) gdk_window_show(widget->window);
  if (item->is_floating && !item->float_window_mapped) {
    gdk_window_show(item->float_window);
    item->float_window_mapped = 1;
  }
  if (bin->child && GTK_WIDGET_VISIBLE(bin->child) && !GTK_WIDGET_MAPPED(bin->child))
    gtk_widget_map(bin->child);
}

void vorla_dock_item_unmap(GtkWidget *widget) {
  vorla_return_if_fail(widget != NULL);
  vorla_return_if_fail(VORLA_IS_DOCK_ITEM (widget));
  VorlaDockItem *item = VORLA_DOCK_ITEM(widget);

  GTK_WIDGET_UNSET_FLAGS(widget, GTK_MAPPED);
  gdk_window_hide(widget->window);
  if (item->float_window_mapped) {
    gdk_window_hide(item->float_window);
    item->float_window_mapped = 0;
  }
}

void vorla_dock_item_realize(GtkWidget *widget) {
  vorla_return_if_fail(widget != NULL);
  vorla_return_if_fail(VORLA_IS_DOCK_ITEM (widget));
  VorlaDockItem *item = VORLA_DOCK_ITEM(widget);

  GTK_WIDGET_SET_FLAGS(widget, GTK_REALIZED);

  GdkWindowAttr attributes;
  memset(&attributes, 0, sizeof attributes);
  attributes.x = widget->allocation.x;
  attributes.y = widget->allocation.y;
  attributes.width = widget->allocation.width;
  attributes.height = widget->allocation.height;
  attributes.window_type = GDK_WINDOW_CHILD;
  attributes.wclass = GDK_INPUT_OUTPUT;
  attributes.visual = gtk_widget_get_visual(widget);
  attributes.colormap = gtk_widget_get_colormap(widget);
  attributes.event_mask = gtk_widget_get_events(widget) | GDK_EXPOSURE_MASK;
  gint mask = GDK_WA_X | GDK_WA_Y | GDK_WA_VISUAL | GDK_WA_COLORMAP;
  widget->window = gdk_window_new(gtk_widget_get_parent_window(widget), &attributes, mask);
  gdk_window_set_user_data(widget->window, widget);

  attributes.x = 0;
  attributes.y = 0;
  attributes.event_mask = gtk_widget_get_events(widget) | GDK_EXPOSURE_MASK |
                          GDK_POINTER_MOTION_HINT_MASK | GDK_BUTTON1_MOTION_MASK |
                          GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK;
  item->bin_window = gdk_window_new(widget->window, &attributes, mask);
  gdk_window_set_user_data(item->bin_window, widget);
  // GDK 2 keeps child windows on the client side unless asked; the drag
  // grabs the pointer on this window and moves it between the item's
  // window and the floating window, which wants a window of the server's.
  gdk_window_ensure_native(item->bin_window);
  if (GTK_BIN(item)->child) gtk_widget_set_parent_window(GTK_BIN(item)->child, item->bin_window);

  GtkRequisition req = widget->requisition;
  attributes.width = MAX(req.width, 1);
  attributes.height = MAX(req.height, 1);
  attributes.window_type = GDK_WINDOW_TOPLEVEL;
  attributes.event_mask = gtk_widget_get_events(widget) | GDK_KEY_PRESS_MASK |
                          GDK_ENTER_NOTIFY_MASK | GDK_LEAVE_NOTIFY_MASK | GDK_FOCUS_CHANGE_MASK |
                          GDK_STRUCTURE_MASK;
  // The floating window goes on the item's own screen.
  item->float_window = gdk_window_new(gtk_widget_get_root_window(widget), &attributes, mask);
  gdk_window_set_transient_for(item->float_window, gdk_window_get_toplevel(widget->window));
  gdk_window_set_user_data(item->float_window, widget);
  gdk_window_set_decorations(item->float_window, static_cast<GdkWMDecoration>(0));
  follow_toplevel(item, true);

  widget->style = gtk_style_attach(widget->style, widget->window);
  set_backgrounds(widget);

  if (item->is_floating) vorla_dock_item_detach(item, item->float_x, item->float_y);
}

void vorla_dock_item_unrealize(GtkWidget *widget) {
  vorla_return_if_fail(widget != NULL);
  vorla_return_if_fail(VORLA_IS_DOCK_ITEM (widget));
  VorlaDockItem *item = VORLA_DOCK_ITEM(widget);

  if (item->in_drag) {
    gdk_display_pointer_ungrab(gtk_widget_get_display(widget), GDK_CURRENT_TIME);
    item->in_drag = 0;
  }
  gdk_window_set_user_data(item->bin_window, nullptr);
  gdk_window_destroy(item->bin_window);
  item->bin_window = nullptr;
  follow_toplevel(item, false);
  gdk_window_set_user_data(item->float_window, nullptr);
  gdk_window_destroy(item->float_window);
  item->float_window = nullptr;
  item->float_window_mapped = 0;

  if (GTK_WIDGET_CLASS(parent_class)->unrealize) GTK_WIDGET_CLASS(parent_class)->unrealize(widget);
}

void vorla_dock_item_size_request(GtkWidget *widget, GtkRequisition *requisition) {
  vorla_return_if_fail(widget != NULL);
  vorla_return_if_fail(VORLA_IS_DOCK_ITEM (widget));
  vorla_return_if_fail(requisition != NULL);
  VorlaDockItem *item = VORLA_DOCK_ITEM(widget);
  GtkBin *bin = GTK_BIN(widget);

  GtkRequisition child = {0, 0};
  if (bin->child) gtk_widget_size_request(bin->child, &child);
  if (horizontal(item)) {
    requisition->width = handle_size(item) + child.width;
    requisition->height = child.height;
  } else {
    requisition->width = child.width;
    requisition->height = handle_size(item) + child.height;
  }
  int border = GTK_CONTAINER(widget)->border_width;
  requisition->width += 2 * border;
  requisition->height += 2 * border;
}

void vorla_dock_item_size_allocate(GtkWidget *widget, GtkAllocation *allocation) {
  vorla_return_if_fail(widget != NULL);
  vorla_return_if_fail(VORLA_IS_DOCK_ITEM (widget));
  vorla_return_if_fail(allocation != NULL);
  VorlaDockItem *item = VORLA_DOCK_ITEM(widget);
  GtkBin *bin = GTK_BIN(widget);

  widget->allocation = *allocation;
  if (GTK_WIDGET_REALIZED(widget)) {
    gdk_window_move_resize(widget->window, allocation->x, allocation->y, allocation->width,
                           allocation->height);
    // The inner window, which the box and the handle are painted on and
    // the handle's presses come from, covers a docked item's allocation
    // also when no child shows.
    if (!item->is_floating)
      gdk_window_move_resize(item->bin_window, 0, 0, allocation->width, allocation->height);
  }
  if (!bin->child || !GTK_WIDGET_VISIBLE(bin->child)) return;

  int border = GTK_CONTAINER(widget)->border_width;
  GtkAllocation child;
  child.x = border;
  child.y = border;
  if (!is_locked(item)) {
    if (horizontal(item))
      child.x += kHandleSize;
    else
      child.y += kHandleSize;
  }

  if (item->is_floating) {
    GtkRequisition req;
    gtk_widget_get_child_requisition(bin->child, &req);
    child.width = req.width;
    child.height = req.height;
    // The handle strip is added even for a locked item.
    int float_w = req.width + 2 * border, float_h = req.height + 2 * border;
    if (horizontal(item))
      float_w += kHandleSize;
    else
      float_h += kHandleSize;
    if (GTK_WIDGET_REALIZED(widget)) {
      gdk_window_resize(item->float_window, float_w, float_h);
      gdk_window_move_resize(item->bin_window, 0, 0, float_w, float_h);
    }
  } else {
    // The floor comes after the handle is taken off, so a narrow
    // allocation never gives the child a negative size.
    int w = allocation->width - 2 * border, h = allocation->height - 2 * border;
    if (!is_locked(item)) {
      if (horizontal(item))
        w -= kHandleSize;
      else
        h -= kHandleSize;
    }
    child.width = MAX(1, w);
    child.height = MAX(1, h);
  }
  gtk_widget_size_allocate(bin->child, &child);
}

void vorla_dock_item_style_set(GtkWidget *widget, GtkStyle *) {
  vorla_return_if_fail(widget != NULL);
  vorla_return_if_fail(VORLA_IS_DOCK_ITEM (widget));
  if (GTK_WIDGET_REALIZED(widget) && gtk_widget_get_has_window(widget)) {
    set_backgrounds(widget);
    clear_if_drawn(widget);
  }
}

// The first checks of the item's event slots, made in each slot so that
// the message names it.
// clang-format off
#define CHECK_ITEM_AND_EVENT()                                   \
  vorla_return_val_if_fail(widget != NULL, FALSE);               \
  vorla_return_val_if_fail(VORLA_IS_DOCK_ITEM (widget), FALSE);  \
  vorla_return_val_if_fail(event != NULL, FALSE)
// clang-format on

gint vorla_dock_item_button_changed(GtkWidget *widget, GdkEventButton *event) {
  CHECK_ITEM_AND_EVENT();
  VorlaDockItem *item = VORLA_DOCK_ITEM(widget);

  if (event->window != item->bin_window) return FALSE;
  if (is_locked(item)) return FALSE;

  // GTK delivers a double click as press, release, press, 2BUTTON_PRESS;
  // only the plain presses start a drag.
  if (event->type == GDK_BUTTON_PRESS && event->button == 1) {
    bool on_handle = horizontal(item) ? event->x < kHandleSize : event->y < kHandleSize;
    if (!GTK_BIN(item)->child) return TRUE;
    if (!on_handle) return FALSE;
    item->dragoff_x = static_cast<gint>(event->x);
    item->dragoff_y = static_cast<gint>(event->y);
    if (!request_grab(item)) return TRUE;  // another client holds the pointer
    item->in_drag = 1;
    item->grab_lost = 0;
    gtk_signal_emit(GTK_OBJECT(item), klass_signals[DOCK_DRAG_BEGIN]);
    return TRUE;
  }
  if (event->type == GDK_BUTTON_RELEASE && item->in_drag) {
    end_drag(item);
    return TRUE;
  }
  return FALSE;
}

gint vorla_dock_item_motion(GtkWidget *widget, GdkEventMotion *event) {
  CHECK_ITEM_AND_EVENT();
  VorlaDockItem *item = VORLA_DOCK_ITEM(widget);

  if (event->window != item->bin_window || !item->in_drag) return FALSE;

  // The event is only a hint: read where the pointer is now.
  gint x, y;
  gdk_window_get_pointer(gtk_widget_get_root_window(widget), &x, &y, nullptr);
  gtk_signal_emit(GTK_OBJECT(item), klass_signals[DOCK_DRAG_MOTION], x - item->dragoff_x,
                  y - item->dragoff_y);
  // A move to another parent takes the grab away and asks for it again;
  // if that failed, the button release would never reach us.
  if (item->in_drag && item->grab_lost) end_drag(item);
  return TRUE;
}

// Moving the item to a new parent or into its floating window unmaps its
// windows for a moment, and GDK counts that as the end of the pointer
// grab, also of one taken after the move. The drag goes on, so the grab
// is taken back; when that fails, the drag ends here rather than never.
gint vorla_dock_item_grab_broken(GtkWidget *widget, GdkEventGrabBroken *event) {
  CHECK_ITEM_AND_EVENT();
  VorlaDockItem *item = VORLA_DOCK_ITEM(widget);
  if (!item->in_drag || event->keyboard) return FALSE;
  if (!item->bin_window || !request_grab(item)) end_drag(item);
  return TRUE;
}

// Another widget's GTK grab (a modal window, a popup menu) takes the
// item's input, and an insensitive item is given no events: the release
// would never come, and the pointer would stay grabbed.
void vorla_dock_item_grab_notify(GtkWidget *widget, gboolean was_grabbed) {
  VorlaDockItem *item = VORLA_DOCK_ITEM(widget);
  if (!was_grabbed && item->in_drag) end_drag(item);
}

void vorla_dock_item_state_changed(GtkWidget *widget, GtkStateType) {
  VorlaDockItem *item = VORLA_DOCK_ITEM(widget);
  if (!GTK_WIDGET_IS_SENSITIVE(widget) && item->in_drag) end_drag(item);
}

gint vorla_dock_item_delete_event(GtkWidget *widget, GdkEventAny *) {
  vorla_return_val_if_fail(widget != NULL, FALSE);
  vorla_return_val_if_fail(VORLA_IS_DOCK_ITEM (widget), FALSE);
  return TRUE;  // a floating item is not closed by the window manager
}

gint vorla_dock_item_expose(GtkWidget *widget, GdkEventExpose *event) {
  CHECK_ITEM_AND_EVENT();
  VorlaDockItem *item = VORLA_DOCK_ITEM(widget);

  if (GTK_WIDGET_DRAWABLE(widget) && event->window != widget->window) {
    paint(item, &event->area);
    GtkWidget *child = GTK_BIN(item)->child;
    if (child && event->window == item->bin_window)
      gtk_container_propagate_expose(GTK_CONTAINER(item), child, event);
  }
  return FALSE;
}

void vorla_dock_item_add(GtkContainer *container, GtkWidget *widget) {
  vorla_return_if_fail(container != NULL);
  vorla_return_if_fail(VORLA_IS_DOCK_ITEM (container));
  vorla_return_if_fail(GTK_BIN (container)->child == NULL);
  vorla_return_if_fail(widget != NULL);
  vorla_return_if_fail(widget->parent == NULL);
  VorlaDockItem *item = VORLA_DOCK_ITEM(container);

  if (item->bin_window) gtk_widget_set_parent_window(widget, item->bin_window);
  GTK_CONTAINER_CLASS(parent_class)->add(container, widget);
  if (GTK_IS_TOOLBAR(widget)) {
    gtk_toolbar_set_orientation(GTK_TOOLBAR(widget), item->orientation);
    // A GTK 2 toolbar asks only for room for its overflow arrow; in a
    // dock it takes the room of all its buttons, as bands expect.
    gtk_toolbar_set_show_arrow(GTK_TOOLBAR(widget), FALSE);
  }
}

void vorla_dock_item_remove(GtkContainer *container, GtkWidget *widget) {
  vorla_return_if_fail(container != NULL);
  vorla_return_if_fail(VORLA_IS_DOCK_ITEM (container));
  vorla_return_if_fail(GTK_BIN (container)->child == widget);
  VorlaDockItem *item = VORLA_DOCK_ITEM(container);

  if (item->is_floating) {
    if (GTK_WIDGET_REALIZED(item)) {
      gdk_window_hide(item->float_window);
      gdk_window_reparent(item->bin_window, GTK_WIDGET(item)->window, 0, 0);
      gdk_window_show(GTK_WIDGET(item)->window);
    }
    item->is_floating = 0;
    item->float_window_mapped = 0;
  }
  if (item->in_drag) {
    gdk_display_pointer_ungrab(gtk_widget_get_display(widget), GDK_CURRENT_TIME);
    item->in_drag = 0;
  }
  GTK_CONTAINER_CLASS(parent_class)->remove(container, widget);
}

}  // namespace

GtkWidget *vorla_dock_item_new(const gchar *name, VorlaDockItemBehavior behavior) {
  auto *item = VORLA_DOCK_ITEM(gtk_type_new(vorla_dock_item_get_type()));
  item->name = g_strdup(name);
  item->behavior = behavior;
  return GTK_WIDGET(item);
}

GtkWidget *vorla_dock_item_get_child(VorlaDockItem *dock_item) {
  vorla_return_val_if_fail(dock_item != NULL, NULL);
  vorla_return_val_if_fail(VORLA_IS_DOCK_ITEM (dock_item), NULL);
  return GTK_BIN(dock_item)->child;
}

gchar *vorla_dock_item_get_name(VorlaDockItem *dock_item) {
  vorla_return_val_if_fail(dock_item != NULL, NULL);
  vorla_return_val_if_fail(VORLA_IS_DOCK_ITEM (dock_item), NULL);
  return g_strdup(dock_item->name);
}

void vorla_dock_item_set_shadow_type(VorlaDockItem *dock_item, GtkShadowType type) {
  vorla_return_if_fail(dock_item != NULL);
  vorla_return_if_fail(VORLA_IS_DOCK_ITEM (dock_item));
  if (dock_item->shadow_type == type) return;
  dock_item->shadow_type = type;
  clear_if_drawn(GTK_WIDGET(dock_item));
  gtk_widget_queue_resize(GTK_WIDGET(dock_item));
}

GtkShadowType vorla_dock_item_get_shadow_type(VorlaDockItem *dock_item) {
  vorla_return_val_if_fail(dock_item != NULL, GTK_SHADOW_OUT);
  vorla_return_val_if_fail(VORLA_IS_DOCK_ITEM (dock_item), GTK_SHADOW_OUT);
  return dock_item->shadow_type;
}

gboolean vorla_dock_item_set_orientation(VorlaDockItem *dock_item, GtkOrientation orientation) {
  vorla_return_val_if_fail(dock_item != NULL, FALSE);
  vorla_return_val_if_fail(VORLA_IS_DOCK_ITEM (dock_item), FALSE);
  if (dock_item->orientation == orientation) return TRUE;
  if (orientation == GTK_ORIENTATION_VERTICAL &&
      (dock_item->behavior & VORLA_DOCK_ITEM_BEH_NEVER_VERTICAL))
    return FALSE;
  if (orientation == GTK_ORIENTATION_HORIZONTAL &&
      (dock_item->behavior & VORLA_DOCK_ITEM_BEH_NEVER_HORIZONTAL))
    return FALSE;
  dock_item->orientation = orientation;
  GtkWidget *child = GTK_BIN(dock_item)->child;
  if (child && GTK_IS_TOOLBAR(child)) gtk_toolbar_set_orientation(GTK_TOOLBAR(child), orientation);
  clear_if_drawn(GTK_WIDGET(dock_item));
  gtk_widget_queue_resize(GTK_WIDGET(dock_item));
  return TRUE;
}

GtkOrientation vorla_dock_item_get_orientation(VorlaDockItem *dock_item) {
  vorla_return_val_if_fail(dock_item != NULL, GTK_ORIENTATION_HORIZONTAL);
  vorla_return_val_if_fail(VORLA_IS_DOCK_ITEM (dock_item), GTK_ORIENTATION_HORIZONTAL);
  return dock_item->orientation;
}

VorlaDockItemBehavior vorla_dock_item_get_behavior(VorlaDockItem *dock_item) {
  vorla_return_val_if_fail(dock_item != NULL, VORLA_DOCK_ITEM_BEH_NORMAL);
  vorla_return_val_if_fail(VORLA_IS_DOCK_ITEM (dock_item), VORLA_DOCK_ITEM_BEH_NORMAL);
  return dock_item->behavior;
}

void vorla_dock_item_grab_pointer(VorlaDockItem *item) {
  vorla_return_if_fail(item != NULL);
  vorla_return_if_fail(VORLA_IS_DOCK_ITEM (item));
  if (!item->bin_window) return;
  // Called while a drag goes on in a new parent; the motion handler ends
  // the drag if the grab could not be had back.
  if (!request_grab(item) && item->in_drag) item->grab_lost = 1;
}

gboolean vorla_dock_item_detach(VorlaDockItem *item, gint x, gint y) {
  vorla_return_val_if_fail(item != NULL, FALSE);
  vorla_return_val_if_fail(VORLA_IS_DOCK_ITEM (item), FALSE);
  if (item->behavior & VORLA_DOCK_ITEM_BEH_NEVER_FLOATING) return FALSE;
  if (vorla::destroyed(GTK_OBJECT(item))) return FALSE;
  item->float_x = x;
  item->float_y = y;
  item->is_floating = 1;
  GtkWidget *widget = GTK_WIDGET(item);
  if (!GTK_WIDGET_REALIZED(widget)) return TRUE;

  GtkRequisition req;
  gtk_widget_size_request(widget, &req);
  gdk_window_move_resize(item->float_window, x_position(x), x_position(y), MAX(req.width, 1),
                         MAX(req.height, 1));
  gdk_window_reparent(item->bin_window, item->float_window, 0, 0);
  GdkGeometry geometry;
  memset(&geometry, 0, sizeof geometry);
  gdk_window_set_geometry_hints(item->float_window, &geometry, GDK_HINT_POS);
  // Of a hidden window the floating window shows once the window does.
  bool shown = GTK_WIDGET_MAPPED(widget) && GTK_WIDGET_MAPPED(gtk_widget_get_toplevel(widget));
  if (shown) gdk_window_show(item->float_window);
  GtkAllocation alloc = {0, 0, req.width, req.height};
  gtk_widget_size_allocate(widget, &alloc);
  item->float_window_mapped = shown;
  gdk_window_hide(widget->window);
  gdk_window_invalidate_rect(item->float_window, nullptr, TRUE);
  gdk_window_set_transient_for(item->float_window, gdk_window_get_toplevel(widget->window));
  return TRUE;
}

void vorla_dock_item_attach(VorlaDockItem *item, GtkWidget *parent, gint, gint) {
  vorla_return_if_fail(item != NULL);
  vorla_return_if_fail(VORLA_IS_DOCK_ITEM (item));
  vorla_return_if_fail(parent != NULL);
  vorla_return_if_fail(GTK_IS_CONTAINER (parent));
  GtkWidget *widget = GTK_WIDGET(item);
  if (widget->parent == parent || vorla::destroyed(GTK_OBJECT(item))) return;
  bool realized = GTK_WIDGET_REALIZED(widget);
  if (realized) gdk_window_move_resize(widget->window, -1, -1, 1, 1);
  gtk_widget_reparent(widget, parent);
  if (GTK_WIDGET_REALIZED(widget)) {
    gdk_window_hide(item->float_window);
    gdk_window_reparent(item->bin_window, widget->window, 0, 0);
    gdk_window_show(widget->window);
  }
  item->is_floating = 0;
  item->float_window_mapped = 0;
  gtk_widget_queue_resize(widget);
  // A running drag goes on in the new parent and wants its grab back;
  // outside a drag no button release would ever let go of one.
  if (item->in_drag) vorla_dock_item_grab_pointer(item);
}

void vorla_dock_item_drag_floating(VorlaDockItem *item, gint x, gint y) {
  vorla_return_if_fail(item != NULL);
  vorla_return_if_fail(VORLA_IS_DOCK_ITEM (item));
  if (!item->is_floating) return;
  if (item->float_window) {
    gdk_window_move(item->float_window, x_position(x), x_position(y));
    gdk_window_raise(item->float_window);
  }
  item->float_x = x;
  item->float_y = y;
}

void vorla_dock_item_handle_size_request(VorlaDockItem *item, GtkRequisition *requisition) {
  vorla_return_if_fail(item != NULL);
  vorla_return_if_fail(VORLA_IS_DOCK_ITEM (item));
  vorla_return_if_fail(requisition != NULL);
  GtkWidget *child = GTK_BIN(item)->child;
  if (child) gtk_widget_size_request(child, requisition);
  if (horizontal(item))
    requisition->width += kHandleSize;
  else
    requisition->height += kHandleSize;
  int border = GTK_CONTAINER(item)->border_width;
  requisition->width += 2 * border;
  requisition->height += 2 * border;
}

void vorla_dock_item_get_floating_position(VorlaDockItem *item, gint *x, gint *y) {
  vorla_return_if_fail(item != NULL);
  vorla_return_if_fail(VORLA_IS_DOCK_ITEM (item));
  vorla_return_if_fail(x != NULL);
  vorla_return_if_fail(y != NULL);
  // A window manager may hold the floating window in a frame of its own:
  // the frame's place on the screen is where detaching or dragging put it.
  if (GTK_WIDGET_REALIZED(item) && item->is_floating)
    vorla::held_root_origin(item->float_window, x, y);
  else {
    *x = item->float_x;
    *y = item->float_y;
  }
}
