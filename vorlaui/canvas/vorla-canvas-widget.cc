// The widget canvas item.
//
// The widget is a child of the canvas's GtkLayout. GTK 2's layout scrolls
// its children with its drawing window, so a child's position is in the
// drawing window's pixels: the canvas pixel plus the centring offset.

#include "vorla-canvas-widget.h"

#include <libart_lgpl/art_svp.h>
#include <math.h>

#include "canvas/canvas-anchor.h"
#include "vorla-check.h"
#include "vorla-destroy.h"
#include "vorla-object-args.h"
#include "vorla-type-register.h"

namespace {

enum { ARG_0, ARG_WIDGET, ARG_X, ARG_Y, ARG_WIDTH, ARG_HEIGHT, ARG_ANCHOR, ARG_SIZE_PIXELS };

VorlaCanvasItemClass *parent_class;

void run_update(VorlaCanvasWidget *witem) {
  VorlaCanvasItem *item = VORLA_CANVAS_ITEM(witem);
  VORLA_CANVAS_ITEM_GET_CLASS(item)->update(item, nullptr, nullptr, 0);
}

// The widget's place follows the item's anchor point and pixel size.
void reposition(VorlaCanvasWidget *witem) {
  VorlaCanvasItem *item = VORLA_CANVAS_ITEM(witem);
  VorlaCanvas *canvas = item->canvas;
  double wx = witem->x, wy = witem->y;
  vorla_canvas_item_i2w(item, &wx, &wy);
  vorla_canvas_w2c(canvas, wx, wy, &witem->cx, &witem->cy);
  vorla_canvas::anchor_top_left(witem->anchor, witem->pixel_width, witem->pixel_height, &witem->cx,
                                &witem->cy);
  item->x1 = witem->cx;
  item->y1 = witem->cy;
  item->x2 = witem->cx + witem->pixel_width;
  item->y2 = witem->cy + witem->pixel_height;
  if (item->parent) vorla_canvas_group_child_bounds(VORLA_CANVAS_GROUP(item->parent), item);
  if (witem->widget)
    gtk_layout_move(GTK_LAYOUT(canvas), witem->widget, witem->cx + canvas->center_x_offset,
                    witem->cy + canvas->center_y_offset);
}

void disconnect_widget(VorlaCanvasWidget *witem) {
  if (witem->destroy_handler) g_signal_handler_disconnect(witem->widget, witem->destroy_handler);
  witem->destroy_handler = 0;
}

// The widget is going: the item lets go of it at once and goes too. A
// handler of the item's own "destroy" may be what destroys the widget, and
// the widget is freed before the item's destroy slot runs.
void widget_destroyed(GtkObject *, gpointer data) {
  VorlaCanvasWidget *witem = VORLA_CANVAS_WIDGET(data);
  disconnect_widget(witem);
  witem->widget = nullptr;
  witem->destroying = TRUE;
  gtk_object_destroy(GTK_OBJECT(witem));
}

// The widget the item holds already stays in place: taking it out and
// putting it back would unrealize it and lose its keyboard focus.
void set_widget(VorlaCanvasWidget *witem, GtkWidget *widget) {
  if (widget && widget == witem->widget) return;
  VorlaCanvas *canvas = VORLA_CANVAS_ITEM(witem)->canvas;
  if (witem->widget) {
    disconnect_widget(witem);
    GtkWidget *old = witem->widget;
    witem->widget = nullptr;
    gtk_container_remove(GTK_CONTAINER(canvas), old);
  }
  if (widget) {
    witem->widget = widget;
    witem->destroy_handler =
        g_signal_connect(widget, "destroy", G_CALLBACK(widget_destroyed), witem);
    gtk_layout_put(GTK_LAYOUT(canvas), widget, witem->cx + canvas->center_x_offset,
                   witem->cy + canvas->center_y_offset);
  }
}

void set_arg(GtkObject *object, GtkArg *arg, guint arg_id) {
  VorlaCanvasWidget *witem = VORLA_CANVAS_WIDGET(object);
  switch (arg_id) {
    case ARG_WIDGET:
      set_widget(witem, GTK_VALUE_OBJECT(*arg) ? GTK_WIDGET(GTK_VALUE_OBJECT(*arg)) : nullptr);
      run_update(witem);
      break;
    case ARG_X:
      witem->x = GTK_VALUE_DOUBLE(*arg);
      reposition(witem);
      break;
    case ARG_Y:
      witem->y = GTK_VALUE_DOUBLE(*arg);
      reposition(witem);
      break;
    case ARG_WIDTH:
      witem->width = fabs(GTK_VALUE_DOUBLE(*arg));
      run_update(witem);
      break;
    case ARG_HEIGHT:
      witem->height = fabs(GTK_VALUE_DOUBLE(*arg));
      run_update(witem);
      break;
    case ARG_ANCHOR:
      witem->anchor = static_cast<GtkAnchorType>(GTK_VALUE_ENUM(*arg));
      run_update(witem);
      break;
    case ARG_SIZE_PIXELS:
      witem->size_pixels = GTK_VALUE_BOOL(*arg) != FALSE;
      run_update(witem);
      break;
    default: break;
  }
}

void get_arg(GtkObject *object, GtkArg *arg, guint arg_id) {
  VorlaCanvasWidget *witem = VORLA_CANVAS_WIDGET(object);
  switch (arg_id) {
    case ARG_WIDGET: GTK_VALUE_OBJECT(*arg) = GTK_OBJECT(witem->widget); break;
    case ARG_X: GTK_VALUE_DOUBLE(*arg) = witem->x; break;
    case ARG_Y: GTK_VALUE_DOUBLE(*arg) = witem->y; break;
    case ARG_WIDTH: GTK_VALUE_DOUBLE(*arg) = witem->width; break;
    case ARG_HEIGHT: GTK_VALUE_DOUBLE(*arg) = witem->height; break;
    case ARG_ANCHOR: GTK_VALUE_ENUM(*arg) = witem->anchor; break;
    case ARG_SIZE_PIXELS: GTK_VALUE_BOOL(*arg) = witem->size_pixels; break;
    default: arg->type = GTK_TYPE_INVALID; break;
  }
}

// The widget goes with the item, unless its own destruction destroys the
// item; either way the item lets go of it, so that a second run of the
// slot finds nothing to do.
void vorla_canvas_widget_destroy(GtkObject *object) {
  vorla_return_if_fail(object != NULL);
  vorla_return_if_fail(VORLA_IS_CANVAS_WIDGET (object));
  VorlaCanvasWidget *witem = VORLA_CANVAS_WIDGET(object);
  if (witem->widget) {
    disconnect_widget(witem);
    GtkWidget *widget = witem->widget;
    witem->widget = nullptr;
    if (!witem->destroying) gtk_widget_destroy(widget);
  }
  vorla::chain_destroy(GTK_OBJECT_CLASS(parent_class), object);
}

// A size in whole pixels (truncated) within what the 16-bit fields of a
// GTK 1.2 allocation hold: a larger one is kept at the largest, not cast
// to an int that has no such value.
int widget_pixels(double size) {
  constexpr double kLargest = 65535.0;
  return static_cast<int>(size < kLargest ? size : kLargest);
}

void update(VorlaCanvasItem *item, double *affine, ArtSVP *clip_path, int flags) {
  parent_class->update(item, affine, clip_path, flags);
  VorlaCanvasWidget *witem = VORLA_CANVAS_WIDGET(item);
  if (witem->widget) {
    double scale = witem->size_pixels ? 1.0 : item->canvas->pixels_per_unit;
    witem->pixel_width = widget_pixels(witem->width * scale + 0.5);
    witem->pixel_height = widget_pixels(witem->height * scale + 0.5);
    gtk_widget_set_usize(witem->widget, witem->pixel_width, witem->pixel_height);
  } else {
    witem->pixel_width = witem->pixel_height = 0;
  }
  reposition(witem);
}

double point(VorlaCanvasItem *item, double x, double y, int, int, VorlaCanvasItem **hit) {
  VorlaCanvasWidget *witem = VORLA_CANVAS_WIDGET(item);
  VorlaCanvas *canvas = item->canvas;
  *hit = item;
  vorla_canvas_item_i2w(item, &x, &y);
  double x1, y1;
  vorla_canvas_c2w(canvas, witem->cx, witem->cy, &x1, &y1);
  double x2 = x1 + (witem->pixel_width - 1) / canvas->pixels_per_unit;
  double y2 = y1 + (witem->pixel_height - 1) / canvas->pixels_per_unit;
  if (x >= x1 && x <= x2 && y >= y1 && y <= y2) return 0.0;
  double dx = x < x1 ? x1 - x : x > x2 ? x - x2 : 0.0;
  double dy = y < y1 ? y1 - y : y > y2 ? y - y2 : 0.0;
  return sqrt(dx * dx + dy * dy);
}

void translate(VorlaCanvasItem *item, double dx, double dy) {
  VorlaCanvasWidget *witem = VORLA_CANVAS_WIDGET(item);
  witem->x += dx;
  witem->y += dy;
  reposition(witem);
}

void bounds(VorlaCanvasItem *item, double *x1, double *y1, double *x2, double *y2) {
  VorlaCanvasWidget *witem = VORLA_CANVAS_WIDGET(item);
  double x = witem->x, y = witem->y;
  vorla_canvas::anchor_top_left(witem->anchor, witem->width, witem->height, &x, &y);
  *x1 = x;
  *y1 = y;
  *x2 = x + witem->width;
  *y2 = y + witem->height;
}

void class_init(VorlaCanvasWidgetClass *klass) {
  parent_class = static_cast<VorlaCanvasItemClass *>(gtk_type_class(VORLA_TYPE_CANVAS_ITEM));
  GtkObjectClass *object_class = GTK_OBJECT_CLASS(klass);
  VorlaCanvasItemClass *item_class = VORLA_CANVAS_ITEM_CLASS(klass);
  const vorla::ArgType args[] = {
      {"VorlaCanvasWidget::widget", GTK_TYPE_OBJECT, GTK_ARG_READWRITE, ARG_WIDGET},
      {"VorlaCanvasWidget::x", GTK_TYPE_DOUBLE, GTK_ARG_READWRITE, ARG_X},
      {"VorlaCanvasWidget::y", GTK_TYPE_DOUBLE, GTK_ARG_READWRITE, ARG_Y},
      {"VorlaCanvasWidget::width", GTK_TYPE_DOUBLE, GTK_ARG_READWRITE, ARG_WIDTH},
      {"VorlaCanvasWidget::height", GTK_TYPE_DOUBLE, GTK_ARG_READWRITE, ARG_HEIGHT},
      {"VorlaCanvasWidget::anchor", GTK_TYPE_ANCHOR_TYPE, GTK_ARG_READWRITE, ARG_ANCHOR},
      {"VorlaCanvasWidget::size_pixels", GTK_TYPE_BOOL, GTK_ARG_READWRITE, ARG_SIZE_PIXELS},
  };
  vorla::add_arg_types(G_OBJECT_CLASS(klass), args, G_N_ELEMENTS(args));
  object_class->set_arg = set_arg;
  object_class->get_arg = get_arg;
  object_class->destroy = vorla_canvas_widget_destroy;
  item_class->update = update;
  item_class->point = point;
  item_class->translate = translate;
  item_class->bounds = bounds;
}

void init(VorlaCanvasWidget *witem) { witem->anchor = GTK_ANCHOR_NORTH_WEST; }

}  // namespace

VORLA_DEFINE_TYPE(vorla_canvas_widget_get_type, VorlaCanvasWidget, VorlaCanvasWidgetClass,
                  VORLA_TYPE_CANVAS_ITEM, class_init, init)
