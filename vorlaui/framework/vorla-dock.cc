// The dock: bands of dock items around a client area, floating items, and
// the rules that move an item while the user drags it.

#include "vorla-dock.h"

#include <string.h>

#include <initializer_list>

#include "vorla-check.h"
#include "vorla-destroy.h"
#include "vorla-type-register.h"

namespace {

// How far outside an edge a dragged item still opens a new band there.
constexpr int kNewBandZone = 20;

// LAST_SIGNAL is no signal but the length of klass_signals, so a new signal goes before it.
// vorla_dock_class_init fills in the ids.
enum { LAYOUT_CHANGED, LAST_SIGNAL };
guint klass_signals[LAST_SIGNAL] = {0};
GtkContainerClass *parent_class = nullptr;

// While set, adding to this dock makes the widget a floating child: a
// dragged item that goes floating is moved here with gtk_widget_reparent,
// which keeps its windows, and that ends in the container's add.
VorlaDock *floating_add_target = nullptr;

// A program may hold the dock past its destroy, which took its bands,
// items and client area: it takes no new ones.
bool gone(VorlaDock *dock) { return vorla::destroyed(GTK_OBJECT(dock)); }

// An item destroyed with the window it was in may still be held (by a
// layout, say): it has no child or windows left, and no dock takes it.
bool gone(GtkWidget *item) { return vorla::destroyed(GTK_OBJECT(item)); }

// The callers emit as their last step: a handler may destroy the dock, so nothing of the dock is
// touched after the emission.
void emit_layout_changed(VorlaDock *dock) {
  gtk_signal_emit(GTK_OBJECT(dock), klass_signals[LAYOUT_CHANGED]);
}

// Gives the address of the list head, not the head itself, so that a caller can store a new head
// after a prepend or a delete. The result is null for VORLA_DOCK_FLOATING and for values outside
// the four sides; vorla_dock_add_item turns floating away first and treats a null after that as
// fatal.
GList **side_list(VorlaDock *dock, VorlaDockPlacement placement) {
  switch (placement) {
    case VORLA_DOCK_TOP: return &dock->top_bands;
    case VORLA_DOCK_RIGHT: return &dock->right_bands;
    case VORLA_DOCK_BOTTOM: return &dock->bottom_bands;
    case VORLA_DOCK_LEFT: return &dock->left_bands;
    default: return nullptr;
  }
}

// Whatever is not top or bottom comes out vertical, floating included, so the caller has to rule
// that out beforehand.
GtkOrientation side_orientation(VorlaDockPlacement placement) {
  return placement == VORLA_DOCK_TOP || placement == VORLA_DOCK_BOTTOM ? GTK_ORIENTATION_HORIZONTAL
                                                                       : GTK_ORIENTATION_VERTICAL;
}

// Every band of the four sides, in the order the dock visits them.
template <typename F>
void for_each_band(VorlaDock *dock, F f) {
  // The four heads are copied before the walk. f may therefore unlink the band it is given, but
  // not the one after it, and a band that f puts at the front of a list is not visited.
  GList *lists[] = {dock->top_bands, dock->bottom_bands, dock->left_bands, dock->right_bands};
  for (GList *list : lists) {
    for (GList *l = list; l;) {
      GList *next = l->next;  // f may destroy the band
      f(VORLA_DOCK_BAND(l->data));
      l = next;
    }
  }
}

// Every band with its side and its number there, sides in the order top,
// bottom, left, right.
template <typename F>
void for_each_numbered_band(VorlaDock *dock, F f) {
  // Unlike for_each_band, this walk reads the next link after f has run, so f must leave the lists
  // as they are. The number starts again at 0 for each side and is the band_num that
  // vorla_dock_add_item takes.
  struct Side {
    GList *list;
    VorlaDockPlacement placement;
  } sides[] = {{dock->top_bands, VORLA_DOCK_TOP},
               {dock->bottom_bands, VORLA_DOCK_BOTTOM},
               {dock->left_bands, VORLA_DOCK_LEFT},
               {dock->right_bands, VORLA_DOCK_RIGHT}};
  for (const Side &side : sides) {
    guint num = 0;
    for (GList *l = side.list; l; l = l->next, ++num)
      f(VORLA_DOCK_BAND(l->data), side.placement, num);
  }
}

// The new band has the dock as its parent but stands in none of the side lists. The caller has to
// link it at once: size allocation, forall and remove find bands through those lists alone.
GtkWidget *new_band(VorlaDock *dock, GtkOrientation orientation) {
  GtkWidget *band = vorla_dock_band_new();
  vorla_dock_band_set_orientation(VORLA_DOCK_BAND(band), orientation);
  gtk_widget_set_parent(band, GTK_WIDGET(dock));
  gtk_widget_show(band);
  gtk_widget_queue_resize(GTK_WIDGET(dock));
  return band;
}

void drag_begin(VorlaDockItem *item, VorlaDock *dock);
void drag_motion(VorlaDockItem *item, gint x, gint y, VorlaDock *dock);
void drag_end(VorlaDockItem *item, VorlaDock *dock);

// The connections live as long as the dock; an item connected before is
// not connected twice.
void connect_item(VorlaDock *dock, GtkWidget *widget) {
  // vorla_dock_add_item checks only for a GtkWidget, so the test for a dock item is made here,
  // before connecting to signals that a plain widget does not have.
  if (!VORLA_IS_DOCK_ITEM(widget)) return;
  // Matching on the data alone finds the handlers of this dock whatever their function. Without
  // this step an item taken out and added again would run each drag handler twice per signal.
  g_signal_handlers_disconnect_matched(widget, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, dock);
  g_signal_connect_object(widget, "dock_drag_begin", G_CALLBACK(drag_begin), dock,
                          static_cast<GConnectFlags>(0));
  g_signal_connect_object(widget, "dock_drag_motion", G_CALLBACK(drag_motion), dock,
                          static_cast<GConnectFlags>(0));
  g_signal_connect_object(widget, "dock_drag_end", G_CALLBACK(drag_end), dock,
                          static_cast<GConnectFlags>(0));
}

// Moves item, which is in a band, into the floating children while
// keeping its windows (and so the running drag).
void make_floating_child(VorlaDock *dock, VorlaDockItem *item) {
  GtkWidget *widget = GTK_WIDGET(item);
  // The target is set just around the call and cleared right after. Left set, it would turn a
  // later plain gtk_container_add on this dock into a floating child instead of a top band.
  // gtk_widget_reparent needs a present parent, so an item without one takes the gtk_container_add
  // way; both end in vorla_dock_add.
  floating_add_target = dock;
  if (widget->parent)
    gtk_widget_reparent(widget, GTK_WIDGET(dock));
  else
    gtk_container_add(GTK_CONTAINER(dock), widget);
  floating_add_target = nullptr;
}

// Opens (or reuses) a band for the item: at the front of the side's list,
// or right after the hovered band.
bool place_in_new_band(VorlaDock *dock, VorlaDockItem *item, GList **list, GList *after,
                       GtkOrientation orientation, gint x, gint y) {
  // The band already standing at the wanted spot is reused when it is empty or holds nothing but
  // the dragged item. Motion events come in a stream: the first one in a zone opens a band, and
  // the next finds that band here with the item as its one child. Without the reuse, each event
  // would open another band.
  GList *candidate = after ? after->next : *list;
  VorlaDockBand *band = nullptr;
  if (candidate) {
    auto *c = VORLA_DOCK_BAND(candidate->data);
    if (c->num_children == 0 ||
        (c->num_children == 1 &&
         static_cast<VorlaDockBandChild *>(c->children->data)->widget == GTK_WIDGET(item)))
      band = c;
  }
  if (!band) {
    band = VORLA_DOCK_BAND(new_band(dock, orientation));
    // try_existing_bands passes over bands with this mark.
    band->new_for_drag = 1;
    // With the last band as after, after->next is null and g_list_insert_before appends. A
    // prepended band is the outermost one at the top and left, but the one next to the client area
    // at the bottom and right, because size allocation stacks those two sides from the end of the
    // list.
    if (after)
      *list = g_list_insert_before(*list, after->next, band);
    else
      *list = g_list_prepend(*list, band);
  }
  // The band's orientation wins; an item that refuses it stays where it is.
  if (!vorla_dock_item_set_orientation(item, band->orientation)) return false;
  vorla_dock_item_attach(item, GTK_WIDGET(band), x, y);
  // A band made during the drag missed the pass that drag_begin made over the bands, so its part
  // of the drag is started here.
  vorla_dock_band_drag_begin(band, item);
  // The offset counts from where the band starts: the dock's left edge for a horizontal band, the
  // top of the client rectangle for a vertical one. With client_rect.y at 40, a pointer at y 150
  // gives 110, and one at y 30 gives 0. The cut at 0 comes before the cast, which would turn -10
  // into a huge unsigned gap.
  guint offset = band->orientation == GTK_ORIENTATION_HORIZONTAL
                     ? static_cast<guint>(MAX(0, x - GTK_WIDGET(dock)->allocation.x))
                     : static_cast<guint>(MAX(0, y - dock->client_rect.y));
  vorla_dock_band_set_child_offset(band, GTK_WIDGET(item), offset);
  return true;
}

// The right and bottom edges are outside: x 10 with width 20 covers 10 to 29. Neighbouring bands
// thus never both hold a point, and an empty rectangle holds none.
bool contains(const GtkAllocation &a, gint x, gint y) {
  return x >= a.x && x < a.x + a.width && y >= a.y && y < a.y + a.height;
}

// Rule 3: the first band (not opened in this drag) whose allocation at
// drag begin holds the point.
bool try_existing_bands(VorlaDock *dock, VorlaDockItem *item, GList **list,
                        GtkOrientation orientation, gint x, gint y) {
  for (GList *l = *list; l; l = l->next) {
    auto *band = VORLA_DOCK_BAND(l->data);
    // The test uses the allocation kept from the start of the drag, not the current one. Bands
    // shift as the item moves between them, and testing against moving bands could make the item
    // jump back and forth under a still pointer.
    if (band->new_for_drag || !contains(band->drag_allocation, x, y)) continue;
    const GtkAllocation &a = band->drag_allocation;
    // The half nearer the start of the list means this band, the other half a band after it. For a
    // horizontal band at y 40 with height 30 the middle is 55: y 50 drags into the band, y 60
    // opens or reuses the next one. A band that refuses the item in its first half leads to the
    // band after it as well.
    bool first_half =
        orientation == GTK_ORIENTATION_HORIZONTAL ? y < a.y + a.height / 2 : x < a.x + a.width / 2;
    if (first_half && vorla_dock_band_drag_to(band, item, x, y)) return true;
    return place_in_new_band(dock, item, list, l, orientation, x, y);
  }
  return false;
}

// The bands of all four sides are told, not just the one holding the item, since the drag may take
// the item to another of them.
void drag_begin(VorlaDockItem *item, VorlaDock *dock) {
  for_each_band(dock, [item](VorlaDockBand *band) { vorla_dock_band_drag_begin(band, item); });
}

void drag_end(VorlaDockItem *item, VorlaDock *dock) {
  // Bands emptied by the drag are kept until now, so that the lists and the kept allocations hold
  // still while the pointer moves. Destroying a band ends in vorla_dock_remove, which unlinks it;
  // for_each_band has read the next link by then.
  for_each_band(dock, [item](VorlaDockBand *band) {
    vorla_dock_band_drag_end(band, item);
    if (band->num_children == 0) gtk_widget_destroy(GTK_WIDGET(band));
  });
  emit_layout_changed(dock);
}

void drag_motion(VorlaDockItem *item, gint screen_x, gint screen_y, VorlaDock *dock) {
  GtkWidget *widget = GTK_WIDGET(dock);
  // Before the dock is realized there is no window to convert the screen position against.
  if (!widget->window) return;
  gint ox, oy;
  gdk_window_get_origin(widget->window, &ox, &oy);
  // The dock has no window of its own, so widget->window is the one it shares with its parent, and
  // x and y are in that window's coordinates, as allocations are.
  gint x = screen_x - ox, y = screen_y - oy;
  const int w = widget->allocation.width, h = widget->allocation.height;
  const int client_top = dock->client_rect.y;
  const int client_bottom = dock->client_rect.y + dock->client_rect.height;
  const int client_right = dock->client_rect.x + dock->client_rect.width;
  const bool may_horizontal = !(item->behavior & VORLA_DOCK_ITEM_BEH_NEVER_HORIZONTAL);
  const bool may_vertical = !(item->behavior & VORLA_DOCK_ITEM_BEH_NEVER_VERTICAL);
  const GtkOrientation H = GTK_ORIENTATION_HORIZONTAL, V = GTK_ORIENTATION_VERTICAL;

  // The rules run from here down, and the first that takes the item ends the event. The top zone
  // lies above the dock, y -20 to -1; the bottom zone is the lowest strip of the client rectangle,
  // so y 280 to 299 when client_bottom is 300. If the item refuses the band's orientation, the
  // later rules still get their turn.
  if (may_horizontal && x >= 0 && x < w) {
    if (y >= -kNewBandZone && y < 0 &&
        place_in_new_band(dock, item, &dock->top_bands, nullptr, H, x, y))
      return;
    if (y >= client_bottom - kNewBandZone && y < client_bottom &&
        place_in_new_band(dock, item, &dock->bottom_bands, nullptr, H, x, y))
      return;
  }
  // Side bands reach only from the top bands to the bottom bands, so their zones are limited to
  // the height of the client rectangle.
  if (may_vertical && y >= client_top && y < client_bottom) {
    if (x >= -kNewBandZone && x < 0 &&
        place_in_new_band(dock, item, &dock->left_bands, nullptr, V, x, y))
      return;
    if (x >= client_right - kNewBandZone && x < client_right &&
        place_in_new_band(dock, item, &dock->right_bands, nullptr, V, x, y))
      return;
  }
  if (may_horizontal && (try_existing_bands(dock, item, &dock->top_bands, H, x, y) ||
                         try_existing_bands(dock, item, &dock->bottom_bands, H, x, y)))
    return;
  if (may_vertical && (try_existing_bands(dock, item, &dock->left_bands, V, x, y) ||
                       try_existing_bands(dock, item, &dock->right_bands, V, x, y)))
    return;

  // Reached when no band took the point. An item that already floats just follows the pointer, in
  // screen coordinates since its window is not placed inside the dock.
  if (dock->floating_items_allowed && !(item->behavior & VORLA_DOCK_ITEM_BEH_NEVER_FLOATING)) {
    if (item->is_floating) {
      vorla_dock_item_drag_floating(item, screen_x, screen_y);
      return;
    }
    // A docked item is torn off when the pointer leaves the dock or is over the client widget.
    // With no client area set, the empty middle does not count.
    bool over_client = dock->client_area && contains(dock->client_area->allocation, x, y);
    if (x < 0 || x >= w || y < 0 || y >= h || over_client) {
      // Holds the item while it changes parents, because the old parent drops its reference on the
      // way.
      gtk_object_ref(GTK_OBJECT(item));
      vorla_dock_item_detach(item, screen_x, screen_y);
      make_floating_child(dock, item);
      // Moving the windows took the grab away; the drag goes on.
      vorla_dock_item_grab_pointer(item);
      gtk_object_unref(GTK_OBJECT(item));
      return;
    }
  }
  // The item stays docked: floating is not allowed, or the pointer is inside the dock but over
  // neither a band that takes it nor the client area. It then moves along the band it is in.
  if (!item->is_floating && GTK_WIDGET(item)->parent &&
      VORLA_IS_DOCK_BAND(GTK_WIDGET(item)->parent))
    vorla_dock_band_drag_to(VORLA_DOCK_BAND(GTK_WIDGET(item)->parent), item, x, y);
}

void vorla_dock_class_init(VorlaDockClass *klass);
void vorla_dock_init(VorlaDock *dock);

}  // namespace

VORLA_DEFINE_TYPE(vorla_dock_get_type, VorlaDock, VorlaDockClass, GTK_TYPE_CONTAINER,
                  vorla_dock_class_init, vorla_dock_init)

namespace {

void vorla_dock_destroy(GtkObject *object);
void vorla_dock_map(GtkWidget *widget);
void vorla_dock_unmap(GtkWidget *widget);
void vorla_dock_size_request(GtkWidget *widget, GtkRequisition *requisition);
void vorla_dock_size_allocate(GtkWidget *widget, GtkAllocation *allocation);
gint vorla_dock_expose(GtkWidget *widget, GdkEventExpose *event);
void vorla_dock_add(GtkContainer *container, GtkWidget *child);
void vorla_dock_remove(GtkContainer *container, GtkWidget *child);
void vorla_dock_forall(GtkContainer *container, gboolean include_internals, GtkCallback callback,
                       gpointer data);

void vorla_dock_class_init(VorlaDockClass *klass) {
  GtkObjectClass *object_class = GTK_OBJECT_CLASS(klass);
  GtkWidgetClass *widget_class = GTK_WIDGET_CLASS(klass);
  GtkContainerClass *container_class = GTK_CONTAINER_CLASS(klass);
  // Needed by map, unmap and destroy, which chain up through it. The container's add, remove and
  // forall are replaced outright and do not chain up.
  parent_class = static_cast<GtkContainerClass *>(gtk_type_class(GTK_TYPE_CONTAINER));

  klass_signals[LAYOUT_CHANGED] = gtk_signal_new(
      "layout_changed", GTK_RUN_LAST, GTK_CLASS_TYPE(object_class),
      GTK_SIGNAL_OFFSET(VorlaDockClass, layout_changed), gtk_marshal_NONE__NONE, GTK_TYPE_NONE, 0);

  object_class->destroy = vorla_dock_destroy;
  widget_class->map = vorla_dock_map;
  widget_class->unmap = vorla_dock_unmap;
  widget_class->size_request = vorla_dock_size_request;
  widget_class->size_allocate = vorla_dock_size_allocate;
  widget_class->expose_event = vorla_dock_expose;

  container_class->add = vorla_dock_add;
  container_class->remove = vorla_dock_remove;
  container_class->forall = vorla_dock_forall;

  // There is no default handler, so an emission runs just the connected ones unless a subclass
  // fills this slot.
  klass->layout_changed = nullptr;
}

void vorla_dock_init(VorlaDock *dock) {
  // Without a window of its own the dock gets its parent's, which is why allocations start at
  // allocation->x and y rather than 0, and why expose events have to be passed on by hand.
  gtk_widget_set_has_window(GTK_WIDGET(dock), FALSE);
  dock->client_area = nullptr;
  dock->top_bands = dock->bottom_bands = dock->right_bands = dock->left_bands = nullptr;
  dock->floating_children = nullptr;
  dock->client_rect.x = dock->client_rect.y = 0;
  dock->client_rect.width = dock->client_rect.height = 0;
  dock->floating_items_allowed = 1;
}

// Marks the dock as gone, for code that goes on after a "layout_changed"
// handler, which may destroy the window the dock is in.
void vorla_dock_destroy(GtkObject *object) {
  // Set before chaining up, so that code running while the children are destroyed already finds
  // the dock gone and adds nothing to it.
  vorla::first_destroy(object);
  vorla::chain_destroy(GTK_OBJECT_CLASS(parent_class), object);
}

void map_if_needed(GtkWidget *w) {
  // The null test is for the client area, which for_each_shown_child passes on even when none is
  // set. A child already mapped is skipped, so the pass can be repeated.
  if (w && GTK_WIDGET_VISIBLE(w) && !GTK_WIDGET_MAPPED(w)) gtk_widget_map(w);
}
void unmap_if_needed(GtkWidget *w) {
  if (w && GTK_WIDGET_VISIBLE(w) && GTK_WIDGET_MAPPED(w)) gtk_widget_unmap(w);
}

template <typename F>
void for_each_shown_child(VorlaDock *dock, F f) {
  f(dock->client_area);
  for_each_band(dock, [&f](VorlaDockBand *band) { f(GTK_WIDGET(band)); });
  for (GList *l = dock->floating_children; l; l = l->next) f(GTK_WIDGET(l->data));
}

void vorla_dock_map(GtkWidget *widget) {
  vorla_return_if_fail(widget != NULL);
  vorla_return_if_fail(VORLA_IS_DOCK(widget));
  // The dock is mapped before its children; vorla_dock_unmap goes the other way round, so no child
  // stays mapped in a dock that is not.
  GTK_WIDGET_CLASS(parent_class)->map(widget);
  for_each_shown_child(VORLA_DOCK(widget), map_if_needed);
}

void vorla_dock_unmap(GtkWidget *widget) {
  vorla_return_if_fail(widget != NULL);
  vorla_return_if_fail(VORLA_IS_DOCK(widget));
  for_each_shown_child(VORLA_DOCK(widget), unmap_if_needed);
  GTK_WIDGET_CLASS(parent_class)->unmap(widget);
}

void vorla_dock_size_request(GtkWidget *widget, GtkRequisition *requisition) {
  vorla_return_if_fail(widget != NULL);
  vorla_return_if_fail(VORLA_IS_DOCK(widget));
  VorlaDock *dock = VORLA_DOCK(widget);

  requisition->width = requisition->height = 0;
  if (dock->client_area && GTK_WIDGET_VISIBLE(dock->client_area))
    gtk_widget_size_request(dock->client_area, requisition);
  // Side bands stand beside the client area: their widths add up and the tallest sets the height.
  // A client of 200 by 100 with a left band of 30 by 120 makes 230 by 120.
  for (GList *list : {dock->left_bands, dock->right_bands})
    for (GList *l = list; l; l = l->next) {
      GtkRequisition r;
      gtk_widget_size_request(GTK_WIDGET(l->data), &r);
      requisition->width += r.width;
      requisition->height = MAX(requisition->height, r.height);
    }
  // Top and bottom bands span the full width, side bands included, so they come after the side
  // bands. Continuing with 230 by 120, a top band 300 wide and 25 high gives 300 by 145; taken
  // first, it would have had the 30 of the left band added to its width.
  for (GList *list : {dock->top_bands, dock->bottom_bands})
    for (GList *l = list; l; l = l->next) {
      GtkRequisition r;
      gtk_widget_size_request(GTK_WIDGET(l->data), &r);
      requisition->height += r.height;
      requisition->width = MAX(requisition->width, r.width);
    }
  // Floating items do not count, but GTK 2 wants every child asked.
  for (GList *l = dock->floating_children; l; l = l->next) {
    GtkRequisition r;
    gtk_widget_size_request(GTK_WIDGET(l->data), &r);
  }
}

void vorla_dock_size_allocate(GtkWidget *widget, GtkAllocation *allocation) {
  vorla_return_if_fail(widget != NULL);
  vorla_return_if_fail(VORLA_IS_DOCK(widget));
  VorlaDock *dock = VORLA_DOCK(widget);
  widget->allocation = *allocation;
  const int x = allocation->x, y = allocation->y, w = allocation->width, h = allocation->height;

  // Reads the size from the last size request without asking the child again, so
  // vorla_dock_size_request has to have visited each child allocated here.
  auto requested = [](GList *l) {
    GtkRequisition r;
    gtk_widget_get_child_requisition(GTK_WIDGET(l->data), &r);
    return r;
  };

  // Top bands stack downwards, the first in the list outermost. With y 0 and heights 25 and 30
  // they start at 0 and 25, and top ends at 55, where the side bands and the client begin.
  int top = y;
  for (GList *l = dock->top_bands; l; l = l->next) {
    GtkAllocation a = {x, top, w, requested(l).height};
    gtk_widget_size_allocate(GTK_WIDGET(l->data), &a);
    top += a.height;
  }
  // Bottom bands are placed from the end of the list upwards, so the last one touches the edge
  // while the list still reads from top to bottom. With the bottom edge at 100 and heights 20 then
  // 10, the last band starts at 90 and the first at 70. The right side works the same way.
  int bottom = y + h;
  for (GList *l = g_list_last(dock->bottom_bands); l; l = l->prev) {
    GtkAllocation a = {x, 0, w, requested(l).height};
    bottom -= a.height;
    a.y = bottom;
    gtk_widget_size_allocate(GTK_WIDGET(l->data), &a);
  }
  // Bands may need more room than the dock got: top at 70 and bottom at 50 would give -20, which
  // is cut to 0 because an allocation must not be negative.
  const int client_h = MAX(0, bottom - top);
  int left = x;
  for (GList *l = dock->left_bands; l; l = l->next) {
    GtkAllocation a = {left, top, requested(l).width, client_h};
    gtk_widget_size_allocate(GTK_WIDGET(l->data), &a);
    left += a.width;
  }
  int right = x + w;
  for (GList *l = g_list_last(dock->right_bands); l; l = l->prev) {
    GtkAllocation a = {0, top, requested(l).width, client_h};
    right -= a.width;
    a.x = right;
    gtk_widget_size_allocate(GTK_WIDGET(l->data), &a);
  }
  const int client_w = MAX(0, right - left);

  // Stored even when there is no client area: drag_motion takes its zones from this rectangle, and
  // place_in_new_band the start of vertical bands.
  dock->client_rect = {left, top, client_w, client_h};
  if (dock->client_area && GTK_WIDGET_VISIBLE(dock->client_area))
    gtk_widget_size_allocate(dock->client_area, &dock->client_rect);

  // A floating item sizes its own window from its allocation.
  for (GList *l = dock->floating_children; l; l = l->next) {
    GtkRequisition r;
    gtk_widget_get_child_requisition(GTK_WIDGET(l->data), &r);
    GtkAllocation a = {0, 0, r.width, r.height};
    gtk_widget_size_allocate(GTK_WIDGET(l->data), &a);
  }
}

gint vorla_dock_expose(GtkWidget *widget, GdkEventExpose *event) {
  vorla_return_val_if_fail(widget != NULL, FALSE);
  vorla_return_val_if_fail(VORLA_IS_DOCK(widget), FALSE);
  VorlaDock *dock = VORLA_DOCK(widget);
  if (!GTK_WIDGET_DRAWABLE(widget)) return FALSE;
  // Children that draw on the shared window get their expose events only through this call.
  // Floating items are left out, as they have windows of their own.
  if (dock->client_area)
    gtk_container_propagate_expose(GTK_CONTAINER(dock), dock->client_area, event);
  for_each_band(dock, [dock, event](VorlaDockBand *band) {
    gtk_container_propagate_expose(GTK_CONTAINER(dock), GTK_WIDGET(band), event);
  });
  return FALSE;
}

void vorla_dock_add(GtkContainer *container, GtkWidget *child) {
  GtkWidget *widget = GTK_WIDGET(container);
  vorla_return_if_fail(widget != NULL);
  vorla_return_if_fail(VORLA_IS_DOCK(widget));
  VorlaDock *dock = VORLA_DOCK(container);
  // Set by make_floating_child for the length of its call. The child is only parented and listed
  // here; detaching and connecting it are left to the callers of make_floating_child.
  if (floating_add_target == dock) {
    gtk_widget_set_parent(child, GTK_WIDGET(dock));
    dock->floating_children = g_list_prepend(dock->floating_children, child);
    return;
  }
  GtkWidget *item = child;
  vorla_return_if_fail(VORLA_IS_DOCK_ITEM (item));
  // A plain gtk_container_add docks the item in a new band 0 at the top, ahead of the top bands
  // already there.
  vorla_dock_add_item(dock, VORLA_DOCK_ITEM(item), VORLA_DOCK_TOP, 0, 0, 0, TRUE);
}

// A child is the client area, a floating item or a band, and is looked for in that order; a widget
// that is none of these changes nothing. Docked items are children of their bands and do not come
// through here.
void vorla_dock_remove(GtkContainer *container, GtkWidget *child) {
  GtkWidget *widget = GTK_WIDGET(container);
  vorla_return_if_fail(widget != NULL);
  vorla_return_if_fail(VORLA_IS_DOCK(widget));
  VorlaDock *dock = VORLA_DOCK(container);

  if (child == dock->client_area) {
    gtk_widget_unparent(child);
    dock->client_area = nullptr;
    gtk_widget_queue_resize(GTK_WIDGET(dock));
    return;
  }
  // No resize is queued, since floating items take no part in the dock's size.
  if (GList *l = g_list_find(dock->floating_children, child)) {
    gtk_widget_unparent(child);
    dock->floating_children = g_list_delete_link(dock->floating_children, l);
    // Taken out for good, its floating window went with its windows: the
    // item is docked wherever it is added next. An item moved on with
    // gtk_widget_reparent keeps its windows, and attaching ends its float.
    if (!GTK_WIDGET_REALIZED(child)) {
      VorlaDockItem *item = VORLA_DOCK_ITEM(child);
      item->is_floating = 0;
      item->float_window_mapped = 0;
    }
    return;
  }
  for (GList **list :
       {&dock->top_bands, &dock->bottom_bands, &dock->left_bands, &dock->right_bands}) {
    if (GList *l = g_list_find(*list, child)) {
      gtk_widget_unparent(child);
      *list = g_list_delete_link(*list, l);
      gtk_widget_queue_resize(GTK_WIDGET(dock));
      return;
    }
  }
}

// Callbacks get the bands, not the items inside them, and include_internals makes no difference.
// The next link is read before each callback because a callback may destroy its child, which
// unlinks it through vorla_dock_remove.
void vorla_dock_forall(GtkContainer *container, gboolean, GtkCallback callback, gpointer data) {
  GtkWidget *widget = GTK_WIDGET(container);
  vorla_return_if_fail(widget != NULL);
  vorla_return_if_fail(VORLA_IS_DOCK(widget));
  vorla_return_if_fail(callback != NULL);
  VorlaDock *dock = VORLA_DOCK(container);
  for_each_band(dock, [callback, data](VorlaDockBand *band) { callback(GTK_WIDGET(band), data); });
  for (GList *l = dock->floating_children; l;) {
    GtkWidget *w = GTK_WIDGET(l->data);
    l = l->next;
    callback(w, data);
  }
  if (dock->client_area) callback(dock->client_area, data);
}

}  // namespace

GtkWidget *vorla_dock_new(void) { return GTK_WIDGET(gtk_type_new(vorla_dock_get_type())); }

void vorla_dock_allow_floating_items(VorlaDock *dock, gboolean enable) {
  vorla_return_if_fail(dock != NULL);
  vorla_return_if_fail(VORLA_IS_DOCK(dock));
  // Affects drags only: items already floating stay so, and vorla_dock_add_floating_item does not
  // look at this flag.
  dock->floating_items_allowed = enable & 1;
}

void vorla_dock_add_item(VorlaDock *dock, VorlaDockItem *item, VorlaDockPlacement placement,
                         guint band_num, gint position, guint offset, gboolean in_new_band) {
  vorla_return_if_fail(dock != NULL);
  vorla_return_if_fail(VORLA_IS_DOCK(dock));
  vorla_return_if_fail(item != NULL);
  vorla_return_if_fail(GTK_IS_WIDGET(item));
  if (gone(dock) || gone(GTK_WIDGET(item))) return;
  if (placement == VORLA_DOCK_FLOATING) {
    g_warning("Floating dock items not supported by `vorla_dock_add_item'.");
    return;
  }
  GList **list = side_list(dock, placement);
  if (!list) vorla_fatal("Unknown dock placement.");

  // Null when the side has no band of that number. With two bands, number 1 and in_new_band set,
  // the new band becomes 1 and the old one 2; with number 5 a new band is appended as number 2,
  // whether or not in_new_band is set.
  GList *at = g_list_nth(*list, band_num);
  VorlaDockBand *band;
  bool made = in_new_band || !at;
  if (made) {
    band = VORLA_DOCK_BAND(new_band(dock, side_orientation(placement)));
    if (in_new_band && at)
      *list = g_list_insert_before(*list, at, band);
    else
      *list = g_list_append(*list, band);
  } else {
    band = VORLA_DOCK_BAND(at->data);
  }
  // A refused item (one added again, or one the band cannot take) changes
  // nothing: a band made for it goes again, so no empty band moves the
  // others' numbers, and a dock that does not hold it follows none of its
  // drags.
  if (!vorla_dock_band_insert(band, GTK_WIDGET(item), offset, position)) {
    // Destroying the band also takes it off its side's list, by way of vorla_dock_remove.
    if (made) gtk_widget_destroy(GTK_WIDGET(band));
    return;
  }
  connect_item(dock, GTK_WIDGET(item));
  emit_layout_changed(dock);
}

void vorla_dock_add_floating_item(VorlaDock *dock, VorlaDockItem *item, gint x, gint y,
                                  GtkOrientation orientation) {
  vorla_return_if_fail(dock != NULL);
  vorla_return_if_fail(VORLA_IS_DOCK(dock));
  vorla_return_if_fail(VORLA_IS_DOCK_ITEM (item));
  if (gone(dock) || gone(GTK_WIDGET(item))) return;
  // The result is not looked at: an item that refuses the orientation floats all the same.
  vorla_dock_item_set_orientation(item, orientation);
  // Taking the item out of its old parent drops that parent's reference, which may be the last;
  // this one keeps the item alive until the dock has taken it.
  gtk_object_ref(GTK_OBJECT(item));
  GtkWidget *widget = GTK_WIDGET(item);
  // Having the dock as parent is not enough, since the client area has that too, so the floating
  // list is checked as well. An item already floating here skips the move and is just put at the
  // new position.
  if (widget->parent != GTK_WIDGET(dock) || !g_list_find(dock->floating_children, item)) {
    if (widget->parent) gtk_container_remove(GTK_CONTAINER(widget->parent), widget);
    make_floating_child(dock, item);
  }
  vorla_dock_item_detach(item, x, y);
  connect_item(dock, widget);
  gtk_object_unref(GTK_OBJECT(item));
  emit_layout_changed(dock);
}

void vorla_dock_set_client_area(VorlaDock *dock, GtkWidget *widget) {
  vorla_return_if_fail(dock != NULL);
  vorla_return_if_fail(VORLA_IS_DOCK(dock));
  vorla_return_if_fail(widget == NULL || GTK_IS_WIDGET(widget));
  // A widget that another container holds stays there, and the dock keeps
  // its client area.
  if (widget && widget != dock->client_area) vorla_return_if_fail(widget->parent == NULL);
  if (gone(dock)) return;
  // Taken before the old client area is let go, because both may be the same widget and the dock's
  // reference its last. For a new floating widget the count goes from 1 to 2,
  // gtk_widget_set_parent takes over the floating reference, and the unref at the end leaves the
  // dock holding the one that remains.
  if (widget) gtk_widget_ref(widget);
  if (dock->client_area) gtk_widget_unparent(dock->client_area);
  if (!widget) {
    // The pointer still tells whether there was a client area; it is compared here, not followed,
    // since the widget may already be freed.
    if (dock->client_area) gtk_widget_queue_resize(GTK_WIDGET(dock));
    dock->client_area = nullptr;
    return;
  }
  dock->client_area = widget;
  gtk_widget_set_parent(widget, GTK_WIDGET(dock));
  GtkWidget *self = GTK_WIDGET(dock);
  if (GTK_WIDGET_VISIBLE(self)) {
    // Brings the widget to the state the dock is in, realizing before mapping. A hidden widget is
    // realized but neither mapped nor given a resize.
    if (GTK_WIDGET_REALIZED(self)) gtk_widget_realize(widget);
    if (GTK_WIDGET_MAPPED(self) && !GTK_WIDGET_MAPPED(widget) && GTK_WIDGET_VISIBLE(widget))
      gtk_widget_map(widget);
    if (GTK_WIDGET_VISIBLE(widget)) gtk_widget_queue_resize(widget);
  }
  gtk_widget_unref(widget);
}

GtkWidget *vorla_dock_get_client_area(VorlaDock *dock) {
  vorla_return_val_if_fail(dock != NULL, NULL);
  vorla_return_val_if_fail(VORLA_IS_DOCK(dock), NULL);
  // No reference is added for the caller; the result is null when no client area is set.
  return dock->client_area;
}

VorlaDockItem *vorla_dock_get_item_by_name(VorlaDock *dock, const gchar *name,
                                           VorlaDockPlacement *placement_return,
                                           guint *num_band_return, guint *band_position_return,
                                           guint *offset_return) {
  vorla_return_val_if_fail(dock != NULL, NULL);
  vorla_return_val_if_fail(VORLA_IS_DOCK(dock), NULL);
  VorlaDockItem *found = nullptr;
  for_each_numbered_band(dock, [&](VorlaDockBand *band, VorlaDockPlacement placement, guint num) {
    guint pos, off;
    // The walk cannot be stopped early, so once an item is found the remaining bands are passed
    // without a search. The first match wins, in the order top, bottom, left, right, and docked
    // items come before floating ones.
    VorlaDockItem *item =
        found ? nullptr : vorla_dock_band_get_item_by_name(band, name, &pos, &off);
    if (!item) return;
    found = item;
    if (placement_return) *placement_return = placement;
    if (num_band_return) *num_band_return = num;
    if (band_position_return) *band_position_return = pos;
    if (offset_return) *offset_return = off;
  });
  if (found) return found;
  for (GList *l = dock->floating_children; l; l = l->next) {
    VorlaDockItem *item = VORLA_DOCK_ITEM(l->data);
    if (item->name && name && strcmp(item->name, name) == 0) {
      // A floating item has no band, so the band number, position and offset of the caller are
      // left unwritten; check the placement before reading them.
      if (placement_return) *placement_return = VORLA_DOCK_FLOATING;
      return item;
    }
  }
  return nullptr;
}

VorlaDockLayout *vorla_dock_get_layout(VorlaDock *dock) {
  vorla_return_val_if_fail(dock != NULL, NULL);
  vorla_return_val_if_fail(VORLA_IS_DOCK(dock), NULL);
  // The caller owns the returned layout and drops it with gtk_object_unref. The records hold
  // references on their items, so the items live at least as long as the layout does.
  VorlaDockLayout *layout = vorla_dock_layout_new();
  for_each_numbered_band(dock,
                         [layout](VorlaDockBand *band, VorlaDockPlacement placement, guint num) {
                           vorla_dock_band_layout_add(band, layout, placement, num);
                         });
  // Both lists grow at the front, which keeps the floating order over a round trip. Floating A and
  // then B leaves the list B, A; recording prepends each and gives A, B; and adding those in turn
  // to an empty dock makes B, A again.
  for (GList *l = dock->floating_children; l; l = l->next) {
    VorlaDockItem *item = VORLA_DOCK_ITEM(l->data);
    gint x, y;
    vorla_dock_item_get_floating_position(item, &x, &y);
    vorla_dock_layout_add_floating_item(layout, item, x, y, item->orientation);
  }
  return layout;
}

gboolean vorla_dock_add_from_layout(VorlaDock *dock, VorlaDockLayout *layout) {
  vorla_return_val_if_fail(dock != NULL, FALSE);
  vorla_return_val_if_fail(VORLA_IS_DOCK(dock), FALSE);
  vorla_return_val_if_fail(layout != NULL, FALSE);
  vorla_return_val_if_fail(VORLA_IS_DOCK_LAYOUT(layout), FALSE);
  // FALSE when the layout is empty or the dock destroyed. TRUE means that the records were walked,
  // not that each item was accepted, since vorla_dock_add_item reports no refusal.
  return vorla_dock_layout_add_to_dock(layout, dock);
}
