// The dock band: one row or column of dock items with a gap before each,
// and the placement of a dragged item among them.

#include "vorla-dock-band.h"

#include <string.h>

#include <vector>

#include "vorla-check.h"
#include "vorla-destroy.h"
#include "vorla-guard.h"
#include "vorla-list.h"
#include "vorla-type-register.h"

namespace {

GtkContainerClass *parent_class = nullptr;

VorlaDockBandChild *child_of(GList *link) { return static_cast<VorlaDockBandChild *>(link->data); }

bool horizontal(const VorlaDockBand *band) {
  return band->orientation == GTK_ORIENTATION_HORIZONTAL;
}

// Position and length along the band, and its breadth.
int start_of(const VorlaDockBand *band, const GtkAllocation &a) {
  return horizontal(band) ? a.x : a.y;
}
int length_of(const VorlaDockBand *band, const GtkAllocation &a) {
  return horizontal(band) ? a.width : a.height;
}
int req_length(const VorlaDockBand *band, const GtkRequisition &r) {
  return horizontal(band) ? r.width : r.height;
}
int alloc_length(const VorlaDockBand *band, GtkWidget *w) { return length_of(band, w->allocation); }
int drag_end_of(const VorlaDockBand *band, const VorlaDockBandChild *c) {
  return start_of(band, c->drag_allocation) + length_of(band, c->drag_allocation);
}
// The length the band stored back into the child at its last size request.
int requested_length(const VorlaDockBand *band, const VorlaDockBandChild *c) {
  return req_length(band, c->widget->requisition);
}

guint clamp_unsigned(long v) { return v < 0 ? 0u : static_cast<guint>(v); }

bool is_exclusive(GtkWidget *w) {
  return VORLA_IS_DOCK_ITEM(w) &&
         (VORLA_DOCK_ITEM(w)->behavior & VORLA_DOCK_ITEM_BEH_EXCLUSIVE) != 0;
}

// An empty band admits any item; an exclusive item wants a band of its
// own, and an exclusive first child keeps everyone else out. The item
// itself does not count, so an item dragged inside its own band stays
// admitted.
bool admits(VorlaDockBand *band, VorlaDockItem *item) {
  GList *first = nullptr;
  for (GList *l = band->children; l; l = l->next)
    if (child_of(l)->widget != GTK_WIDGET(item)) {
      first = l;
      break;
    }
  if (!first) return true;
  if (item->behavior & VORLA_DOCK_ITEM_BEH_EXCLUSIVE) return false;
  GtkWidget *w = child_of(band->children)->widget;
  if (is_exclusive(w)) return w == GTK_WIDGET(item);
  return true;
}

GList *find_child(VorlaDockBand *band, GtkWidget *widget) {
  for (GList *l = band->children; l; l = l->next)
    if (child_of(l)->widget == widget) return l;
  return nullptr;
}

// The next or previous link that is not the dragged item.
GList *next_not_floating(VorlaDockBand *band, GList *l) {
  for (l = l ? l->next : band->children; l; l = l->next)
    if (l != band->floating_child) return l;
  return nullptr;
}
GList *prev_not_floating(VorlaDockBand *band, GList *l) {
  for (l = l->prev; l; l = l->prev)
    if (l != band->floating_child) return l;
  return nullptr;
}
GList *last_not_floating(VorlaDockBand *band) {
  GList *last = nullptr;
  for (GList *l = band->children; l; l = l->next)
    if (l != band->floating_child) last = l;
  return last;
}

void set_gap(VorlaDockBandChild *c, guint gap) { c->offset = c->real_offset = gap; }

// Takes up to amount from the gaps (each counted from its drag offset)
// of the children from l on, walking forward or back; returns what was
// taken.
int take_from_gaps(VorlaDockBand *band, GList *l, int amount, bool forward) {
  int taken = 0;
  for (; l && taken < amount;
       l = forward ? next_not_floating(band, l) : prev_not_floating(band, l)) {
    VorlaDockBandChild *c = child_of(l);
    int take = MIN(static_cast<int>(c->drag_offset), amount - taken);
    set_gap(c, c->drag_offset - take);
    taken += take;
  }
  return taken;
}

// Makes item a child of this band (it arrives at the front) and the
// dragged child; TRUE when it is.
void attach_item(VorlaDockBand *band, VorlaDockItem *item) {
  if (GTK_WIDGET(item)->parent != GTK_WIDGET(band)) {
    vorla_dock_item_attach(item, GTK_WIDGET(band), 0, 0);
    band->floating_child = find_child(band, GTK_WIDGET(item));
  }
}

// The band's last link, remembered after an append so that the next one
// takes a step instead of a walk to the end; every other change of the
// list forgets it.
GQuark last_link_quark() {
  static const GQuark quark = g_quark_from_static_string("vorla-dock-band-last-link");
  return quark;
}

void remember_last_link(VorlaDockBand *band, GList *link) {
  g_object_set_qdata(G_OBJECT(band), last_link_quark(), link);
}

void forget_last_link(VorlaDockBand *band) { remember_last_link(band, nullptr); }

// Puts the record at the end of the list.
void append_record(VorlaDockBand *band, VorlaDockBandChild *c) {
  auto *last = static_cast<GList *>(g_object_get_qdata(G_OBJECT(band), last_link_quark()));
  if (!last) last = g_list_last(band->children);
  remember_last_link(band, vorla::list_append_after(&band->children, last, c));
}

// Moves the dragged child's link right after after (to the front when
// after is NULL).
void link_after(VorlaDockBand *band, GList *after) {
  if (!band->floating_child) return;
  forget_last_link(band);
  band->children = vorla::list_move_after(band->children, band->floating_child, after);
}

void vorla_dock_band_class_init(VorlaDockBandClass *klass);
void vorla_dock_band_init(VorlaDockBand *band);

}  // namespace

VORLA_DEFINE_TYPE(vorla_dock_band_get_type, VorlaDockBand, VorlaDockBandClass, GTK_TYPE_CONTAINER,
                  vorla_dock_band_class_init, vorla_dock_band_init)

namespace {

void vorla_dock_band_map(GtkWidget *widget);
void vorla_dock_band_unmap(GtkWidget *widget);
void vorla_dock_band_size_request(GtkWidget *widget, GtkRequisition *requisition);
void vorla_dock_band_size_allocate(GtkWidget *widget, GtkAllocation *allocation);
gint vorla_dock_band_expose(GtkWidget *widget, GdkEventExpose *event);
void vorla_dock_band_add(GtkContainer *container, GtkWidget *child);
void vorla_dock_band_remove(GtkContainer *container, GtkWidget *child);
void vorla_dock_band_forall(GtkContainer *container, gboolean include_internals,
                            GtkCallback callback, gpointer data);

// Marks the band as gone: a program holding it past its destroy, which
// took its children, adds no new ones.
void vorla_dock_band_destroy(GtkObject *object) {
  vorla::first_destroy(object);
  vorla::chain_destroy(GTK_OBJECT_CLASS(parent_class), object);
}

void vorla_dock_band_class_init(VorlaDockBandClass *klass) {
  GTK_OBJECT_CLASS(klass)->destroy = vorla_dock_band_destroy;
  GtkWidgetClass *widget_class = GTK_WIDGET_CLASS(klass);
  GtkContainerClass *container_class = GTK_CONTAINER_CLASS(klass);
  parent_class = static_cast<GtkContainerClass *>(gtk_type_class(GTK_TYPE_CONTAINER));

  widget_class->map = vorla_dock_band_map;
  widget_class->unmap = vorla_dock_band_unmap;
  widget_class->size_request = vorla_dock_band_size_request;
  widget_class->size_allocate = vorla_dock_band_size_allocate;
  widget_class->expose_event = vorla_dock_band_expose;

  container_class->add = vorla_dock_band_add;
  container_class->remove = vorla_dock_band_remove;
  container_class->forall = vorla_dock_band_forall;
}

void vorla_dock_band_init(VorlaDockBand *band) {
  gtk_widget_set_has_window(GTK_WIDGET(band), FALSE);
  band->orientation = GTK_ORIENTATION_HORIZONTAL;
  band->children = nullptr;
  band->num_children = 0;
  band->floating_child = nullptr;
  band->doing_drag = FALSE;
  band->max_space_requisition = 0;
  band->tot_offsets = 0;
  band->drag_allocation.x = band->drag_allocation.y = -1;
  band->drag_allocation.width = band->drag_allocation.height = 0;
  band->new_for_drag = 0;
}

void vorla_dock_band_map(GtkWidget *widget) {
  vorla_return_if_fail(widget != NULL);
  vorla_return_if_fail(VORLA_IS_DOCK_BAND(widget));
  GTK_WIDGET_CLASS(parent_class)->map(widget);
  for (GList *l = VORLA_DOCK_BAND(widget)->children; l; l = l->next) {
    GtkWidget *w = child_of(l)->widget;
    if (GTK_WIDGET_VISIBLE(w) && !GTK_WIDGET_MAPPED(w)) gtk_widget_map(w);
  }
}

void vorla_dock_band_unmap(GtkWidget *widget) {
  vorla_return_if_fail(widget != NULL);
  vorla_return_if_fail(VORLA_IS_DOCK_BAND(widget));
  GTK_WIDGET_CLASS(parent_class)->unmap(widget);
  for (GList *l = VORLA_DOCK_BAND(widget)->children; l; l = l->next) {
    GtkWidget *w = child_of(l)->widget;
    if (GTK_WIDGET_VISIBLE(w) && GTK_WIDGET_MAPPED(w)) gtk_widget_unmap(w);
  }
}

void vorla_dock_band_size_request(GtkWidget *widget, GtkRequisition *requisition) {
  vorla_return_if_fail(widget != NULL);
  vorla_return_if_fail(VORLA_IS_DOCK_BAND(widget));
  VorlaDockBand *band = VORLA_DOCK_BAND(widget);

  band->max_space_requisition = 0;
  band->tot_offsets = 0;
  requisition->width = requisition->height = 0;
  for (GList *l = band->children; l; l = l->next) {
    VorlaDockBandChild *c = child_of(l);
    if (!GTK_WIDGET_VISIBLE(c->widget)) continue;
    GtkRequisition req;
    gtk_widget_size_request(c->widget, &req);
    c->max_space_requisition = req_length(band, req);
    // A dock item is measured again with the handle always counted, and
    // that size is stored back as its requisition. GTK 2 hands out the
    // stored size on the next request when nothing changed, so a locked
    // item's own size is worked out from it rather than asked for.
    if (VORLA_IS_DOCK_ITEM(c->widget)) {
      VorlaDockItem *item = VORLA_DOCK_ITEM(c->widget);
      vorla_dock_item_handle_size_request(item, &req);
      bool along = item->orientation == band->orientation;
      c->max_space_requisition = req_length(band, req);
      if (along && (item->behavior & VORLA_DOCK_ITEM_BEH_LOCKED)) c->max_space_requisition -= 10;
    }
    band->max_space_requisition += c->max_space_requisition;
    c->widget->requisition = req;
    if (horizontal(band)) {
      requisition->height = MAX(requisition->height, req.height);
      requisition->width += req.width;
    } else {
      requisition->width = MAX(requisition->width, req.width);
      requisition->height += req.height;
    }
    // Kept at the largest unsigned int rather than wrapped: a wrapped sum
    // would leave room for gaps that do not fit.
    band->tot_offsets =
        c->offset > G_MAXUINT - band->tot_offsets ? G_MAXUINT : band->tot_offsets + c->offset;
  }
}

void vorla_dock_band_size_allocate(GtkWidget *widget, GtkAllocation *allocation) try {
  vorla_return_if_fail(widget != NULL);
  vorla_return_if_fail(VORLA_IS_DOCK_BAND(widget));
  VorlaDockBand *band = VORLA_DOCK_BAND(widget);
  widget->allocation = *allocation;

  if (band->num_children == 1 && is_exclusive(child_of(band->children)->widget)) {
    gtk_widget_size_allocate(child_of(band->children)->widget, allocation);
    return;
  }

  const long S = length_of(band, *allocation);
  const long M = band->max_space_requisition;
  const long T = band->tot_offsets;

  // Lengths first, then the gaps.
  std::vector<int> lengths;
  if (S <= M) {
    long remaining = S;
    bool short_of_space = false;
    // The requested lengths of the children after the one at hand: all of
    // them at first, less each child's own as the walk reaches it.
    long later = 0;
    for (GList *l = band->children; l; l = l->next)
      if (GTK_WIDGET_VISIBLE(child_of(l)->widget)) later += requested_length(band, child_of(l));
    for (GList *l = band->children; l; l = l->next) {
      VorlaDockBandChild *c = child_of(l);
      if (!GTK_WIDGET_VISIBLE(c->widget)) continue;
      c->real_offset = 0;
      later -= requested_length(band, c);
      long len;
      if (short_of_space) {
        len = requested_length(band, c);
      } else if (remaining >= c->max_space_requisition &&
                 remaining - c->max_space_requisition >= later) {
        len = c->max_space_requisition;
      } else {
        // The first child that does not fit takes what is left after the
        // later children; never less than nothing.
        short_of_space = true;
        len = MAX(0L, remaining - later);
      }
      remaining -= len;
      lengths.push_back(static_cast<int>(len));
    }
  } else {
    float f = S < M + T ? 1.0f - static_cast<float>(M + T - S) / static_cast<float>(T) : 1.0f;
    // The rounded shares may add up to more than the room for the gaps
    // (by half a pixel a gap, and by far more for offsets too large for
    // single precision or summing past the largest unsigned int): the
    // gaps are cut where the room runs out, so no child passes the end.
    long room = S - M;
    for (GList *l = band->children; l; l = l->next) {
      VorlaDockBandChild *c = child_of(l);
      if (!GTK_WIDGET_VISIBLE(c->widget)) continue;
      c->real_offset = S < M + T ? static_cast<guint>(c->offset * f + 0.5f) : c->offset;
      c->real_offset = static_cast<guint>(MIN(static_cast<long>(c->real_offset), room));
      room -= c->real_offset;
      lengths.push_back(c->max_space_requisition);
    }
  }

  int pos = start_of(band, *allocation);
  size_t i = 0;
  for (GList *l = band->children; l; l = l->next) {
    VorlaDockBandChild *c = child_of(l);
    if (!GTK_WIDGET_VISIBLE(c->widget)) continue;
    pos += c->real_offset;
    GtkAllocation a;
    if (horizontal(band)) {
      a = {pos, allocation->y, lengths[i], allocation->height};
    } else {
      a = {allocation->x, pos, allocation->width, lengths[i]};
    }
    gtk_widget_size_allocate(c->widget, &a);
    pos += lengths[i];
    ++i;
  }

  // The room each child has to move, over the children other than the
  // dragged one.
  long sum = 0;
  GList *last = nullptr;
  for (GList *l = band->children; l; l = l->next) {
    if (l == band->floating_child) continue;
    VorlaDockBandChild *c = child_of(l);
    c->prev_space = clamp_unsigned(sum + c->real_offset);
    sum += c->real_offset + (alloc_length(band, c->widget) - requested_length(band, c));
    last = l;
  }
  if (last) {
    VorlaDockBandChild *lc = child_of(last);
    long value = start_of(band, *allocation) + S -
                 (start_of(band, lc->widget->allocation) + requested_length(band, lc));
    for (GList *l = last; l; l = l->prev) {
      if (l == band->floating_child) continue;
      VorlaDockBandChild *c = child_of(l);
      value += alloc_length(band, c->widget) - requested_length(band, c);
      c->foll_space = clamp_unsigned(value);
      value += c->real_offset;
    }
  }
} catch (...) {
  vorla::caught(__func__);
}

gint vorla_dock_band_expose(GtkWidget *widget, GdkEventExpose *event) {
  vorla_return_val_if_fail(widget != NULL, FALSE);
  vorla_return_val_if_fail(VORLA_IS_DOCK_BAND(widget), FALSE);
  if (GTK_WIDGET_DRAWABLE(widget))
    for (GList *l = VORLA_DOCK_BAND(widget)->children; l; l = l->next)
      gtk_container_propagate_expose(GTK_CONTAINER(widget), child_of(l)->widget, event);
  return FALSE;
}

void vorla_dock_band_add(GtkContainer *container, GtkWidget *child) {
  GtkWidget *widget = GTK_WIDGET(container);
  vorla_return_if_fail(widget != NULL);
  vorla_return_if_fail(VORLA_IS_DOCK_BAND(widget));
  if (!vorla_dock_band_prepend(VORLA_DOCK_BAND(container), child, 0))
    vorla_check_failed("vorla_dock_band_prepend (band, child, 0)");
}

void vorla_dock_band_remove(GtkContainer *container, GtkWidget *child) {
  GtkWidget *widget = GTK_WIDGET(container);
  vorla_return_if_fail(widget != NULL);
  vorla_return_if_fail(VORLA_IS_DOCK_BAND(widget));
  VorlaDockBand *band = VORLA_DOCK_BAND(container);
  GList *link = find_child(band, child);
  if (!link) return;
  if (band->floating_child == link) band->floating_child = nullptr;

  // A dock item moved to another band during a drag goes through
  // gtk_widget_reparent, which keeps its windows; the new parent grabs
  // the pointer again.
  gtk_widget_unparent(child);
  g_free(link->data);
  forget_last_link(band);
  band->children = g_list_delete_link(band->children, link);
  if (band->doing_drag)
    for (GList *l = band->children; l; l = l->next) set_gap(child_of(l), child_of(l)->drag_offset);
  gtk_widget_queue_resize(GTK_WIDGET(band));
  band->num_children--;
}

void vorla_dock_band_forall(GtkContainer *container, gboolean, GtkCallback callback,
                            gpointer data) {
  GtkWidget *widget = GTK_WIDGET(container);
  vorla_return_if_fail(widget != NULL);
  vorla_return_if_fail(VORLA_IS_DOCK_BAND(widget));
  GList *l = VORLA_DOCK_BAND(container)->children;
  // The callback may remove the child (destroy does), so step first.
  while (l) {
    GtkWidget *w = child_of(l)->widget;
    l = l->next;
    callback(w, data);
  }
}

// Placement in the gap after prev (at the start when prev is NULL).
gboolean drag_to_gap(VorlaDockBand *band, VorlaDockItem *item, GList *prev, int p, int L,
                     GtkOrientation old_orientation) {
  int band_start = start_of(band, GTK_WIDGET(band)->allocation);
  GList *next = next_not_floating(band, prev);
  VorlaDockBandChild *P = prev ? child_of(prev) : nullptr;

  if (!next && !P) {
    attach_item(band, item);
    link_after(band, nullptr);
    if (band->floating_child)
      set_gap(child_of(band->floating_child), clamp_unsigned(p - band_start));
    return TRUE;
  }

  long g;
  if (next) {
    VorlaDockBandChild *N = child_of(next);
    long room = P ? static_cast<long>(P->drag_foll_space)
                  : static_cast<long>(N->real_offset) + N->drag_foll_space +
                        (length_of(band, N->drag_allocation) - requested_length(band, N));
    if (L > room) {
      vorla_dock_item_set_orientation(item, old_orientation);
      return FALSE;
    }
    g = p - (P ? drag_end_of(band, P) : band_start);
    if (g + L <= static_cast<long>(N->drag_offset)) {
      set_gap(N, clamp_unsigned(N->drag_offset - (g + L)));
    } else {
      long owed = g + L - take_from_gaps(band, next, static_cast<int>(g + L), true);
      if (owed > 0) {
        VorlaDockBandChild *lc = child_of(last_not_floating(band));
        owed -= MIN(owed, static_cast<long>(lc->drag_foll_space));
      }
      g -= owed;
    }
  } else {
    long room = static_cast<long>(P->drag_prev_space) + P->drag_foll_space;
    if (L > room) {
      vorla_dock_item_set_orientation(item, old_orientation);
      return FALSE;
    }
    // Measured from where P stood at drag begin, as the gaps are: its
    // present allocation still shows where the last step put the item.
    g = p - drag_end_of(band, P);
    if (g + L > static_cast<long>(P->drag_foll_space)) {
      long e = g + L - P->drag_foll_space;
      if (e < g) {
        g -= e;
      } else {
        e -= MAX(g, 0L);
        g = 0;
        take_from_gaps(band, prev, static_cast<int>(e), false);
      }
    }
  }
  // The gap never goes below nothing, however little room was found.
  g = MAX(g, 0L);
  attach_item(band, item);
  link_after(band, prev);
  if (band->floating_child) set_gap(child_of(band->floating_child), static_cast<guint>(g));
  return TRUE;
}

// Placement over child target: the item goes right after it.
gboolean drag_over_child(VorlaDockBand *band, VorlaDockItem *item, GList *target, int p, int L,
                         GtkOrientation old_orientation) {
  VorlaDockBandChild *T = child_of(target);
  if (L > static_cast<long>(T->drag_prev_space) + T->drag_foll_space) {
    vorla_dock_item_set_orientation(item, old_orientation);
    return FALSE;
  }
  int a = drag_end_of(band, T) - p;
  int taken = take_from_gaps(band, target, a, false);
  if (taken <= L) take_from_gaps(band, next_not_floating(band, target), L - taken, true);
  attach_item(band, item);
  link_after(band, target);
  if (band->floating_child) set_gap(child_of(band->floating_child), 0);
  return TRUE;
}

}  // namespace

GtkWidget *vorla_dock_band_new(void) {
  return GTK_WIDGET(gtk_type_new(vorla_dock_band_get_type()));
}

void vorla_dock_band_set_orientation(VorlaDockBand *band, GtkOrientation orientation) {
  vorla_return_if_fail(band != NULL);
  vorla_return_if_fail(VORLA_IS_DOCK_BAND(band));
  vorla_return_if_fail(orientation == GTK_ORIENTATION_HORIZONTAL ||
                       orientation == GTK_ORIENTATION_VERTICAL);
  band->orientation = orientation;
}

GtkOrientation vorla_dock_band_get_orientation(VorlaDockBand *band) {
  vorla_return_val_if_fail(band != NULL, GTK_ORIENTATION_HORIZONTAL);
  vorla_return_val_if_fail(VORLA_IS_DOCK_BAND(band), GTK_ORIENTATION_HORIZONTAL);
  return band->orientation;
}

gboolean vorla_dock_band_insert(VorlaDockBand *band, GtkWidget *child, guint offset,
                                gint position) {
  vorla_return_val_if_fail(band != NULL, FALSE);
  vorla_return_val_if_fail(VORLA_IS_DOCK_BAND(band), FALSE);
  vorla_return_val_if_fail(child != NULL, FALSE);
  vorla_return_val_if_fail(GTK_IS_WIDGET(child), FALSE);
  // A widget has one parent: a record of a widget held elsewhere would
  // list it in two containers.
  vorla_return_val_if_fail(child->parent == NULL, FALSE);
  // A destroyed band takes no child, and no band takes a dock item that
  // was destroyed with its window and is still held.
  if (vorla::destroyed(GTK_OBJECT(band)) || vorla::destroyed(GTK_OBJECT(child))) return FALSE;
  if (VORLA_IS_DOCK_ITEM(child)) {
    VorlaDockItem *item = VORLA_DOCK_ITEM(child);
    if (!admits(band, item)) return FALSE;
    if (!vorla_dock_item_set_orientation(item, band->orientation)) return FALSE;
  }
  auto *c = g_new0(VorlaDockBandChild, 1);
  c->widget = child;
  c->offset = offset;
  c->real_offset = 0;
  if (position < 0 || position >= static_cast<gint>(band->num_children)) {
    append_record(band, c);
  } else {
    forget_last_link(band);
    band->children = g_list_insert(band->children, c, position);
  }

  // gtk_widget_set_parent realizes and maps the child as the band is.
  gtk_widget_set_parent(child, GTK_WIDGET(band));
  if (GTK_WIDGET_VISIBLE(band) && GTK_WIDGET_VISIBLE(child)) gtk_widget_queue_resize(child);
  band->num_children++;
  return TRUE;
}

gboolean vorla_dock_band_prepend(VorlaDockBand *band, GtkWidget *child, guint offset) {
  vorla_return_val_if_fail(band != NULL, FALSE);
  vorla_return_val_if_fail(VORLA_IS_DOCK_BAND(band), FALSE);
  return vorla_dock_band_insert(band, child, offset, 0);
}

gboolean vorla_dock_band_append(VorlaDockBand *band, GtkWidget *child, guint offset) {
  vorla_return_val_if_fail(band != NULL, FALSE);
  vorla_return_val_if_fail(VORLA_IS_DOCK_BAND(band), FALSE);
  return vorla_dock_band_insert(band, child, offset, -1);
}

void vorla_dock_band_move_child(VorlaDockBand *band, GList *old_child, guint new_num) {
  vorla_return_if_fail(band != NULL);
  vorla_return_if_fail(VORLA_IS_DOCK_BAND(band));
  vorla_return_if_fail(old_child != NULL);
  forget_last_link(band);
  band->children = g_list_remove_link(band->children, old_child);
  auto *c = child_of(old_child);
  g_list_free_1(old_child);
  band->children = g_list_insert(band->children, c, static_cast<gint>(new_num));
  if (band->floating_child == old_child) band->floating_child = find_child(band, c->widget);
  gtk_widget_queue_resize(GTK_WIDGET(band));
}

void vorla_dock_band_set_child_offset(VorlaDockBand *band, GtkWidget *child, guint offset) {
  vorla_return_if_fail(band != NULL);
  vorla_return_if_fail(VORLA_IS_DOCK_BAND(band));
  GList *l = find_child(band, child);
  if (!l) return;
  child_of(l)->offset = offset;
  gtk_widget_queue_resize(child);
}

guint vorla_dock_band_get_child_offset(VorlaDockBand *band, GtkWidget *child) {
  vorla_return_val_if_fail(band != NULL, 0);
  vorla_return_val_if_fail(VORLA_IS_DOCK_BAND(band), 0);
  GList *l = find_child(band, child);
  return l ? child_of(l)->offset : 0;
}

guint vorla_dock_band_get_num_children(VorlaDockBand *band) {
  vorla_return_val_if_fail(band != NULL, 0);
  vorla_return_val_if_fail(VORLA_IS_DOCK_BAND(band), 0);
  return band->num_children;
}

void vorla_dock_band_drag_begin(VorlaDockBand *band, VorlaDockItem *item) {
  vorla_return_if_fail(band != NULL);
  vorla_return_if_fail(VORLA_IS_DOCK_BAND(band));
  vorla_return_if_fail(item != NULL);
  vorla_return_if_fail(VORLA_IS_DOCK_ITEM(item));
  GtkWidget *dragged = GTK_WIDGET(item);
  guint carry = 0;
  for (GList *l = band->children; l; l = l->next) {
    VorlaDockBandChild *c = child_of(l);
    c->drag_allocation = c->widget->allocation;
    c->drag_offset = carry + c->real_offset;
    c->drag_prev_space = c->prev_space;
    c->drag_foll_space = c->foll_space;
    c->offset = c->real_offset;
    // The child after the dragged item inherits its space as gap.
    carry = c->widget == dragged ? alloc_length(band, dragged) + c->real_offset : 0;
  }

  GList *f = find_child(band, dragged);
  if (f) {
    band->floating_child = f;
    guint len = clamp_unsigned(requested_length(band, child_of(f)));
    for (GList *l = band->children; l != f; l = l->next) child_of(l)->drag_foll_space += len;
    for (GList *l = f->next; l; l = l->next) child_of(l)->drag_prev_space += len;
  }
  band->doing_drag = TRUE;
  band->drag_allocation = GTK_WIDGET(band)->allocation;
}

gboolean vorla_dock_band_drag_to(VorlaDockBand *band, VorlaDockItem *item, gint x, gint y) {
  vorla_return_val_if_fail(band != NULL, FALSE);
  vorla_return_val_if_fail(VORLA_IS_DOCK_BAND(band), FALSE);
  vorla_return_val_if_fail(item != NULL, FALSE);
  vorla_return_val_if_fail(VORLA_IS_DOCK_ITEM(item), FALSE);
  vorla_return_val_if_fail(band->doing_drag, FALSE);
  const GtkAllocation &ba = GTK_WIDGET(band)->allocation;
  int band_start = start_of(band, ba);
  int p = horizontal(band) ? x : y;
  p = CLAMP(p, band_start, band_start + MAX(length_of(band, ba), 1) - 1);

  // Find the gap or the child under p, as things stood at drag begin.
  GList *prev = nullptr, *over = nullptr;
  bool found = false;
  int prev_end = 0;
  for (GList *l = next_not_floating(band, nullptr); l; l = next_not_floating(band, l)) {
    VorlaDockBandChild *c = child_of(l);
    int cs = start_of(band, c->drag_allocation);
    int ce = drag_end_of(band, c);
    if (p >= prev_end && p <= cs) {
      found = true;
      break;
    }
    if (p > cs && p < ce) {
      over = l;
      found = true;
      break;
    }
    prev_end = ce;
    prev = l;
  }
  (void)found;  // not found: the gap after the last child (prev)

  for (GList *l = band->children; l; l = l->next)
    if (l != band->floating_child) set_gap(child_of(l), child_of(l)->drag_offset);

  if (!admits(band, item)) return FALSE;
  GtkOrientation old_orientation = item->orientation;
  if (!vorla_dock_item_set_orientation(item, band->orientation)) return FALSE;
  GtkRequisition req = {0, 0};
  vorla_dock_item_handle_size_request(item, &req);
  int L = req_length(band, req);

  gboolean placed = over ? drag_over_child(band, item, over, p, L, old_orientation)
                         : drag_to_gap(band, item, prev, p, L, old_orientation);
  if (placed) gtk_widget_queue_resize(GTK_WIDGET(item));
  return placed;
}

void vorla_dock_band_drag_end(VorlaDockBand *band, VorlaDockItem *item) {
  vorla_return_if_fail(band != NULL);
  vorla_return_if_fail(VORLA_IS_DOCK_BAND(band));
  vorla_return_if_fail(band->doing_drag);
  if (band->floating_child) {
    VorlaDockBandChild *f = child_of(band->floating_child);
    vorla_return_if_fail(f->widget == GTK_WIDGET (item));
    gtk_widget_queue_resize(f->widget);
    band->floating_child = nullptr;
  }
  band->doing_drag = FALSE;
  band->new_for_drag = 0;
}

VorlaDockItem *vorla_dock_band_get_item_by_name(VorlaDockBand *band, const gchar *name,
                                                guint *position_return, guint *offset_return) {
  vorla_return_val_if_fail(band != NULL, NULL);
  vorla_return_val_if_fail(VORLA_IS_DOCK_BAND(band), NULL);
  guint pos = 0;
  for (GList *l = band->children; l; l = l->next, ++pos) {
    VorlaDockBandChild *c = child_of(l);
    if (!VORLA_IS_DOCK_ITEM(c->widget)) continue;
    VorlaDockItem *item = VORLA_DOCK_ITEM(c->widget);
    if (item->name && name && strcmp(item->name, name) == 0) {
      if (position_return) *position_return = pos;
      if (offset_return) *offset_return = c->offset;
      return item;
    }
  }
  return nullptr;
}

void vorla_dock_band_layout_add(VorlaDockBand *band, VorlaDockLayout *layout,
                                VorlaDockPlacement placement, guint band_num) {
  vorla_return_if_fail(band != NULL);
  vorla_return_if_fail(VORLA_IS_DOCK_BAND(band));
  vorla_return_if_fail(layout != NULL);
  vorla_return_if_fail(VORLA_IS_DOCK_LAYOUT(layout));
  gint pos = 0;
  for (GList *l = band->children; l; l = l->next, ++pos) {
    VorlaDockBandChild *c = child_of(l);
    if (VORLA_IS_DOCK_ITEM(c->widget))
      vorla_dock_layout_add_item(layout, VORLA_DOCK_ITEM(c->widget), placement,
                                 static_cast<gint>(band_num), pos, static_cast<gint>(c->offset));
  }
}
