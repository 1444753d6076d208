/* The widget canvas item: an ordinary GTK widget placed in the canvas at
 * the pixel position of the item's anchor point and sized by the item.
 * The item and the widget share their lifetime: destroying either destroys
 * the other. The widget draws itself, above the canvas's items.
 *
 * Arguments: "widget" (the widget, which becomes a child of the canvas;
 * replacing it takes the old one out of the canvas without destroying it
 * explicitly); "x", "y" (the anchor point, item units); "width", "height"
 * (canvas units, or pixels with "size_pixels"); "anchor" (north-west by
 * default); "size_pixels". */
#ifndef VORLA_CANVAS_WIDGET_H
#define VORLA_CANVAS_WIDGET_H

#include "vorla-canvas.h"
#include "vorla-export.h"

VORLA_BEGIN_DECLS

#define VORLA_TYPE_CANVAS_WIDGET (vorla_canvas_widget_get_type())
#define VORLA_CANVAS_WIDGET(obj) \
  (GTK_CHECK_CAST((obj), VORLA_TYPE_CANVAS_WIDGET, VorlaCanvasWidget))
#define VORLA_CANVAS_WIDGET_CLASS(klass) \
  (GTK_CHECK_CLASS_CAST((klass), VORLA_TYPE_CANVAS_WIDGET, VorlaCanvasWidgetClass))
#define VORLA_IS_CANVAS_WIDGET(obj) (GTK_CHECK_TYPE((obj), VORLA_TYPE_CANVAS_WIDGET))

typedef struct _VorlaCanvasWidget VorlaCanvasWidget;
typedef struct _VorlaCanvasWidgetClass VorlaCanvasWidgetClass;

struct _VorlaCanvasWidget {
  VorlaCanvasItem item;
  GtkWidget *widget;    /* the embedded widget, or NULL */
  double x, y;          /* anchor point, item units */
  double width, height; /* units, or pixels with size_pixels */
  GtkAnchorType anchor;
  int cx, cy;                    /* canvas pixel of the widget's top left */
  int pixel_width, pixel_height; /* the widget's size */
  guint destroy_handler;         /* the item's "destroy" handler on the widget */
  unsigned int size_pixels : 1;
  unsigned int destroying : 1; /* the widget is being destroyed */
};

struct _VorlaCanvasWidgetClass {
  VorlaCanvasItemClass parent_class;
};

VORLA_EXPORT GtkType vorla_canvas_widget_get_type(void);

VORLA_END_DECLS

#endif
