// Where an anchored box lies: the text, image and widget items place a box
// of their size so that the point of it that the anchor names is at their
// anchor point.
#ifndef VORLA_CANVAS_ANCHOR_H
#define VORLA_CANVAS_ANCHOR_H

#include <gtk/gtk.h>

namespace vorla_canvas {

// How much of the box lies before the anchor point along one axis: none
// (west or north), half (the middle) or all (east or south).
enum class AnchorPart { kNone, kHalf, kAll };

inline AnchorPart horizontal_part(GtkAnchorType anchor) {
  switch (anchor) {
    case GTK_ANCHOR_CENTER:
    case GTK_ANCHOR_NORTH:
    case GTK_ANCHOR_SOUTH: return AnchorPart::kHalf;
    case GTK_ANCHOR_NORTH_EAST:
    case GTK_ANCHOR_EAST:
    case GTK_ANCHOR_SOUTH_EAST: return AnchorPart::kAll;
    default: return AnchorPart::kNone;
  }
}

inline AnchorPart vertical_part(GtkAnchorType anchor) {
  switch (anchor) {
    case GTK_ANCHOR_CENTER:
    case GTK_ANCHOR_WEST:
    case GTK_ANCHOR_EAST: return AnchorPart::kHalf;
    case GTK_ANCHOR_SOUTH:
    case GTK_ANCHOR_SOUTH_WEST:
    case GTK_ANCHOR_SOUTH_EAST: return AnchorPart::kAll;
    default: return AnchorPart::kNone;
  }
}

// The part of a size in whole pixels (halves rounded toward zero) or in
// units (exact halves).
inline int part_of(int size, AnchorPart part) {
  return part == AnchorPart::kHalf ? size / 2 : part == AnchorPart::kAll ? size : 0;
}
inline double part_of(double size, AnchorPart part) {
  return part == AnchorPart::kHalf ? size / 2.0 : part == AnchorPart::kAll ? size : 0.0;
}

// Moves the anchor point (*x, *y) to the top left of a w x h box.
template <typename T>
void anchor_top_left(GtkAnchorType anchor, T w, T h, T *x, T *y) {
  *x -= part_of(w, horizontal_part(anchor));
  *y -= part_of(h, vertical_part(anchor));
}

}  // namespace vorla_canvas

#endif
