// The canvas's shapes page: the same scene of rectangles, ellipses, lines
// with arrowheads, a polygon, text and an image, once in plain and once in
// anti-aliased mode. Every item can be dragged with the first button.

#include "demo.h"
#include "vorla-canvas-image.h"
#include "vorla-canvas-line.h"
#include "vorla-canvas-polygon.h"
#include "vorla-canvas-rect-ellipse.h"
#include "vorla-canvas-text.h"
#include "vorla-canvas-util.h"
#include "vorla-canvas.h"
#include "vorla-files.h"

namespace {

// Builds two canvases side by side and fills both through the same add_scene, so the plain and
// anti-aliased drawings differ just in the canvas given. Items pass through draggable, which
// connects on_item_event to their "event" signal. That handler runs a drag in three steps: a press
// records the pointer and grabs it, a motion moves the item by the distance since the last event,
// and a release ends the grab. The state between these steps is one static Drag, shared by the
// items of both canvases; while active is false, motions and releases are left unhandled.
struct Drag {
  double x, y;
  bool active;
};

gboolean on_item_event(VorlaCanvasItem *item, GdkEvent *event, gpointer) {
  static Drag drag = {0, 0, false};
  switch (event->type) {
    case GDK_BUTTON_PRESS:
      // FALSE reports the event as not handled, so presses of other buttons start no drag and
      // leave the running state as it was.
      if (event->button.button != 1) return FALSE;
      drag = {event->button.x, event->button.y, true};
      vorla_canvas_item_raise_to_top(item);
      // The grab keeps motions and the release coming to this item even when the pointer runs
      // ahead of it. The mask must include the release, or the drag would not end.
      vorla_canvas_item_grab(item, GDK_POINTER_MOTION_MASK | GDK_BUTTON_RELEASE_MASK, nullptr,
                             event->button.time);
      return TRUE;
    case GDK_MOTION_NOTIFY:
      if (!drag.active) return FALSE;
      // The move is relative, so the stored point must follow the pointer. After a press at (50,
      // 40), a motion to (53, 45) moves the item by (3, 5) and stores (53, 45); a next motion to
      // (54, 45) then moves it by (1, 0). Without the update it would move by (4, 5) again on top
      // of the first step.
      vorla_canvas_item_move(item, event->motion.x - drag.x, event->motion.y - drag.y);
      drag.x = event->motion.x;
      drag.y = event->motion.y;
      return TRUE;
    case GDK_BUTTON_RELEASE:
      if (!drag.active) return FALSE;
      drag.active = false;
      vorla_canvas_item_ungrab(item, event->button.time);
      return TRUE;
    default: return FALSE;
  }
}

// Returns the item it was given, so that it can be wrapped around the call that creates it.
VorlaCanvasItem *draggable(VorlaCanvasItem *item) {
  g_signal_connect(item, "event", G_CALLBACK(on_item_event), nullptr);
  return item;
}

// Here n counts points, not numbers: coords must hold 2 * n doubles, x and y in turn. The caller
// owns the result and releases it with vorla_canvas_points_free.
VorlaCanvasPoints *points(const double *coords, int n) {
  VorlaCanvasPoints *p = vorla_canvas_points_new(n);
  for (int i = 0; i < 2 * n; ++i) p->coords[i] = coords[i];
  return p;
}

void add_scene(VorlaCanvasGroup *root) {
  // The properties are a variable argument list ended by NULL, where C++ converts nothing to the
  // type expected. Coordinates must therefore be written as doubles (20.0, not 20) and pixel
  // widths as unsigned (2u).
  draggable(vorla_canvas_item_new(root, vorla_canvas_rect_get_type(), "x1", 20.0, "y1", 20.0, "x2",
                                  120.0, "y2", 80.0, "fill_color", "steel blue", "outline_color",
                                  "black", "width_pixels", 2u, NULL));
  // The bytes are red 0xff, green 0x80, blue 0x00 and alpha 0x80, about half opaque. The rectangle
  // overlaps the first one from (60, 50) to (120, 80), where the blending can be seen.
  draggable(vorla_canvas_item_new(root, vorla_canvas_rect_get_type(), "x1", 60.0, "y1", 50.0, "x2",
                                  160.0, "y2", 130.0, "fill_color_rgba", 0xff800080u, NULL));
  draggable(vorla_canvas_item_new(root, vorla_canvas_ellipse_get_type(), "x1", 170.0, "y1", 20.0,
                                  "x2", 260.0, "y2", 90.0, "fill_color", "gold", "outline_color",
                                  "dark red", "width_units", 3.0, NULL));
  draggable(vorla_canvas_item_new(root, vorla_canvas_ellipse_get_type(), "x1", 30.0, "y1", 150.0,
                                  "x2", 80.0, "y2", 200.0, "outline_color", "dark green",
                                  "width_pixels", 4u, NULL));
  const double zigzag[] = {100, 170, 150, 220, 200, 160, 250, 210};
  VorlaCanvasPoints *p = points(zigzag, 4);
  draggable(vorla_canvas_item_new(root, vorla_canvas_line_get_type(), "points", p, "fill_color",
                                  "black", "width_units", 3.0, "first_arrowhead", TRUE,
                                  "last_arrowhead", TRUE, "arrow_shape_a", 12.0, "arrow_shape_b",
                                  14.0, "arrow_shape_c", 5.0, NULL));
  // The pointer is used again for the star, so the zigzag's points have to be freed first.
  vorla_canvas_points_free(p);
  // Ten points, outer tips and inner corners in turn: (200, 100) is a tip, (212, 135) the corner
  // after it. The first point is not repeated at the end.
  const double star[] = {200, 100, 212, 135, 250, 135, 220, 155, 232, 190,
                         200, 168, 168, 190, 180, 155, 150, 135, 188, 135};
  p = points(star, 10);
  draggable(vorla_canvas_item_new(root, vorla_canvas_polygon_get_type(), "points", p, "fill_color",
                                  "orchid", "outline_color", "purple", "width_pixels", 1u, NULL));
  vorla_canvas_points_free(p);
  draggable(vorla_canvas_item_new(root, vorla_canvas_text_get_type(), "text",
                                  "Drag any item, text and image too", "x", 140.0, "y", 4.0,
                                  "anchor", GTK_ANCHOR_N, "fill_color", "dark blue", NULL));
  // The image goes with the item that shows it.
  char *file = vorla_pixmap_file("vorla-info.png");
  GdkImlibImage *image = file ? vorla_canvas_load_alpha(file) : nullptr;
  g_free(file);
  // With no file or no loadable image, the scene just lacks its picture; the items above are
  // already in place.
  if (!image) return;
  VorlaCanvasItem *item = vorla_canvas_item_new(
      root, vorla_canvas_image_get_type(), "image", image, "x", 240.0, "y", 190.0, "width",
      double(image->rgb_width), "height", double(image->rgb_height), NULL);
  // The destroy function runs when the item is finalized, which frees the image after its last
  // use. Each call of add_scene loads an image of its own, so the two canvases do not free the
  // same one.
  g_object_set_data_full(G_OBJECT(item), "demo-image", image,
                         reinterpret_cast<GDestroyNotify>(vorla_canvas_destroy_image));
  draggable(item);
}

GtkWidget *framed_canvas(const char *title, GtkWidget *canvas) {
  // The requested size equals the scroll region, so the scene fits without scrolling at one pixel
  // per unit.
  gtk_widget_set_size_request(canvas, 280, 230);
  vorla_canvas_set_scroll_region(VORLA_CANVAS(canvas), 0, 0, 280, 230);
  add_scene(vorla_canvas_root(VORLA_CANVAS(canvas)));
  GtkWidget *frame = gtk_frame_new(title);
  gtk_container_add(GTK_CONTAINER(frame), canvas);
  return frame;
}

}  // namespace

GtkWidget *demo_page_canvas_shapes(void) {
  // TRUE makes the box homogeneous: both canvases get the same width.
  GtkWidget *box = gtk_hbox_new(TRUE, 6);
  gtk_container_set_border_width(GTK_CONTAINER(box), 6);
  gtk_box_pack_start(GTK_BOX(box), framed_canvas("Plain", vorla_canvas_new()), TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(box), framed_canvas("Anti-aliased", vorla_canvas_new_aa()), TRUE, TRUE,
                     0);
  return box;
}
