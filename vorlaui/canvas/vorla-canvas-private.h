// What the canvas's two files share: vorla-canvas.cc (the item base
// class, the group and the canvas widget) and vorla-canvas-events.cc (the
// event dispatch and picking).
#ifndef VORLA_CANVAS_PRIVATE_H
#define VORLA_CANVAS_PRIVATE_H

#include <stdint.h>

#include "vorla-canvas.h"

namespace vorla_canvas {

// An item's flags: GTK's object flags with the canvas's own bits. Read
// straight from the record rather than through GTK_OBJECT_FLAGS's checked
// cast: repaints and picks read them for many children.
inline guint32 &flags_of(VorlaCanvasItem *item) { return item->object.flags; }
inline bool has_flag(VorlaCanvasItem *item, guint32 flag) { return (flags_of(item) & flag) != 0; }
inline bool is_visible(VorlaCanvasItem *item) { return has_flag(item, VORLA_CANVAS_ITEM_VISIBLE); }

// The item's class, also without a checked cast.
inline VorlaCanvasItemClass *item_class(VorlaCanvasItem *item) {
  return reinterpret_cast<VorlaCanvasItemClass *>(reinterpret_cast<GTypeInstance *>(item)->g_class);
}

// A count of the changes that may have moved or restacked items: updates,
// box changes, redraw requests (every item that changes its box outside
// an update asks for the repaint of both boxes) and changes of a group's
// children. A group reads its children's boxes into its index again when
// the count has moved since it last did.
inline uint64_t box_generation = 0;
inline void note_boxes_changed() { ++box_generation; }

// TRUE when the item is the ancestor or lies below it.
inline bool is_descendant(VorlaCanvasItem *item, VorlaCanvasItem *ancestor) {
  for (; item; item = item->parent)
    if (item == ancestor) return true;
  return false;
}

// Whether a distance in item units counts as within the pick tolerance:
// its canvas-pixel value rounded to the nearest whole pixel is at most the
// tolerance. Compared in double, so that the "no distance" value 1.0e36
// never counts as a hit.
inline bool within_tolerance(double distance, double pixels_per_unit, int tolerance) {
  return distance * pixels_per_unit + 0.5 < tolerance + 1.0;
}

// In vorla-canvas.cc.

// The point step of one item: the whole canvas pixel mapped back into the
// item's coordinates; 1.0e36 for an item without a point slot.
double invoke_point(VorlaCanvasItem *item, int cx, int cy, VorlaCanvasItem **hit);
// The items' "event" signal.
guint item_event_signal();

// In vorla-canvas-events.cc.

// Hands the event to the item under the pointer (or, for key and focus
// events, the focus item) and up through its groups until one handles it;
// TRUE when one did.
gboolean emit_event(VorlaCanvas *canvas, GdkEvent *event);
// Remembers the pointer event and picks the item under the pointer,
// sending the leave and enter events of a change.
gboolean pick_current_item(VorlaCanvas *canvas, GdkEvent *event);
// After the item's grab ended: an item the pointer went onto meanwhile
// got no enter, and gets it at the next pick.
void grab_ended(VorlaCanvas *canvas, VorlaCanvasItem *grab_item);
// Installs the widget's button, motion, crossing, key and focus slots.
void install_event_slots(GtkWidgetClass *widget_class);

}  // namespace vorla_canvas

#endif
