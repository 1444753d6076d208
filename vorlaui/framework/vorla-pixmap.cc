// VorlaPixmap: one image rendered into a pixmap and mask, drawn centred in
// the allocation. When the image layer's visual is the widget's, the widget
// has no window and draws into its parent's, clipped by the mask; otherwise
// it gets a child window of the image's size, shaped by the mask.

#include "vorla-pixmap.h"

#include <gdk/gdkx.h>

#include "vorla-check.h"
#include "vorla-destroy.h"
#include "vorla-screen-copy.h"
#include "vorla-type-register.h"

namespace {

GtkWidgetClass *parent_class = nullptr;

void free_pixmap_and_mask(VorlaPixmap *gpixmap) {
  vorla::clear(gpixmap->pixmap, g_object_unref);
  vorla::clear(gpixmap->mask, g_object_unref);
}

bool visual_is_the_layers(GtkWidget *widget) {
  GdkVisual *own = gtk_widget_get_visual(widget);
  GdkVisual *layer = gdk_imlib_get_visual();
  return own == layer ||
         gdk_x11_visual_get_xvisual(own)->visualid == gdk_x11_visual_get_xvisual(layer)->visualid;
}

void image_size(VorlaPixmap *gpixmap, gint *w, gint *h) {
  *w = *h = 0;
  if (gpixmap->pixmap) gdk_drawable_get_size(gpixmap->pixmap, w, h);
}

// Integer division toward zero, as C does it: an allocation smaller than
// the image cuts it on both sides.
gint centre(gint space, gint size) { return (space - size) / 2; }

void release_window(GtkWidget *widget) {
  if (!widget->window) return;
  if (gtk_widget_get_has_window(widget)) {
    // The style was attached to this window; the next one attaches it
    // again, and unrealizing detaches it only once.
    gtk_style_detach(widget->style);
    gdk_window_set_user_data(widget->window, nullptr);
    gdk_window_destroy(widget->window);
  } else {
    g_object_unref(widget->window);
  }
  widget->window = nullptr;
}

// The image layer renders for the default screen, and a pixmap of one
// screen cannot be drawn on another: on another screen the picture and its
// mask are copied into pixmaps of the widget's own screen and visual. A
// copy of an image shown elsewhere has its picture on that screen: on the
// layer's screen it is copied back in the layer's colours.
// Returns whether the widget is on another screen than the layer's: its
// picture is then in the widget's own visual.
bool move_to_widgets_screen(VorlaPixmap *gpixmap) {
  GtkWidget *widget = GTK_WIDGET(gpixmap);
  GdkColormap *layers = gdk_imlib_get_colormap();
  const bool elsewhere = gtk_widget_get_screen(widget) != gdk_colormap_get_screen(layers);
  vorla::move_pixmap_to_screen(&gpixmap->pixmap, &gpixmap->mask, layers,
                               elsewhere ? gtk_widget_get_colormap(widget) : layers);
  return elsewhere;
}

void setup_window_and_style(VorlaPixmap *gpixmap) {
  GtkWidget *widget = GTK_WIDGET(gpixmap);
  release_window(widget);
  bool other_screen = move_to_widgets_screen(gpixmap);
  gint w, h;
  image_size(gpixmap, &w, &h);
  if (other_screen || visual_is_the_layers(widget)) {
    gtk_widget_set_has_window(widget, FALSE);
    if (widget->parent)
      widget->window = GDK_WINDOW(g_object_ref(gtk_widget_get_parent_window(widget)));
  } else {
    gtk_widget_set_has_window(widget, TRUE);
    GdkWindowAttr attributes = {};
    attributes.window_type = GDK_WINDOW_CHILD;
    attributes.wclass = GDK_INPUT_OUTPUT;
    attributes.x = widget->allocation.x + centre(widget->allocation.width, w);
    attributes.y = widget->allocation.y + centre(widget->allocation.height, h);
    attributes.width = w;
    attributes.height = h;
    attributes.visual = gpixmap->pixmap ? gdk_imlib_get_visual() : gtk_widget_get_visual(widget);
    attributes.colormap =
        gpixmap->pixmap ? gdk_imlib_get_colormap() : gtk_widget_get_colormap(widget);
    attributes.event_mask = gtk_widget_get_events(widget) | GDK_EXPOSURE_MASK;
    GdkWindow *parent = gtk_widget_get_parent_window(widget);
    if (!parent) parent = gdk_get_default_root_window();
    widget->window =
        gdk_window_new(parent, &attributes, GDK_WA_X | GDK_WA_Y | GDK_WA_VISUAL | GDK_WA_COLORMAP);
    gdk_window_set_user_data(widget->window, widget);
    // A mask set earlier would otherwise be applied again after realize.
    gtk_widget_shape_combine_mask(widget, gpixmap->mask, 0, 0);
  }
  if (!widget->window) return;
  widget->style = gtk_style_attach(widget->style, widget->window);
  // The shared window is the parent's: its background is the parent's to set.
  if (gtk_widget_get_has_window(widget))
    gtk_style_set_background(widget->style, widget->window, GTK_STATE_NORMAL);
}

void paint(VorlaPixmap *gpixmap, const GdkRectangle *area) {
  GtkWidget *widget = GTK_WIDGET(gpixmap);
  if (!widget->window) return;
  if (!gpixmap->pixmap) {
    GdkRectangle clear = *area;
    if (!gtk_widget_get_has_window(widget) &&
        !gdk_rectangle_intersect(area, &widget->allocation, &clear))
      return;
    gdk_window_clear_area(widget->window, clear.x, clear.y, clear.width, clear.height);
    return;
  }
  // A context of its own: the style's shared ones may still carry a clip
  // that GTK 2's painters set for another widget on the same window.
  GdkGC *gc = gdk_gc_new(widget->window);
  if (gtk_widget_get_has_window(widget)) {
    gdk_draw_drawable(widget->window, gc, gpixmap->pixmap, area->x, area->y, area->x, area->y,
                      area->width, area->height);
  } else {
    gint x = widget->allocation.x + centre(widget->allocation.width, widget->requisition.width);
    gint y = widget->allocation.y + centre(widget->allocation.height, widget->requisition.height);
    if (gpixmap->mask) {
      gdk_gc_set_clip_mask(gc, gpixmap->mask);
      gdk_gc_set_clip_origin(gc, x, y);
    }
    gdk_draw_drawable(widget->window, gc, gpixmap->pixmap, 0, 0, x, y, -1, -1);
  }
  g_object_unref(gc);
}

// Shows a new image-layer image; the loader's own images are destroyed
// afterwards, the caller's are not. width 0 renders at the image's size.
void show_image(VorlaPixmap *gpixmap, GdkImlibImage *im, gint width, gint height, bool owned) {
  GtkWidget *widget = GTK_WIDGET(gpixmap);
  // A loader may still hold a widget whose window closed: it can never
  // show an image, and gets none.
  if (vorla::destroyed(GTK_OBJECT(gpixmap))) {
    if (owned && im) gdk_imlib_destroy_image(im);
    return;
  }
  free_pixmap_and_mask(gpixmap);
  // Without an image the widget stays empty: 0 x 0, no message.
  if (im) {
    if (width == 0) {
      width = im->rgb_width;
      height = im->rgb_height;
    }
    if (gdk_imlib_render(im, width, height)) {
      gpixmap->pixmap = gdk_imlib_copy_image(im);
      gpixmap->mask = gdk_imlib_copy_mask(im);
    }
    if (owned) gdk_imlib_destroy_image(im);
  }
  if (gtk_widget_get_has_window(widget) && gtk_widget_get_realized(widget)) {
    bool mapped = gtk_widget_get_mapped(widget);
    if (mapped) gdk_window_hide(widget->window);
    setup_window_and_style(gpixmap);
    if (mapped) gdk_window_show(widget->window);
  }
  // GTK 2 caches the size request until a resize is queued, so a hidden
  // widget is marked too: its next request then gives the new size.
  gtk_widget_queue_resize(widget);
}

GdkImlibImage *image_from_rgb(unsigned char *data, unsigned char *alpha, int rgb_width,
                              int rgb_height, GdkImlibColor *shape_color, bool shaped) {
  GdkImlibImage *im = gdk_imlib_create_image_from_data(data, alpha, rgb_width, rgb_height);
  if (im && shaped) gdk_imlib_set_image_shape(im, shape_color);
  return im;
}

GtkWidget *new_pixmap() { return GTK_WIDGET(gtk_type_new(vorla_pixmap_get_type())); }

void vorla_pixmap_class_init(VorlaPixmapClass *klass);
void vorla_pixmap_init(VorlaPixmap *gpixmap);

void vorla_pixmap_destroy(GtkObject *object) {
  vorla_return_if_fail(object != NULL);
  vorla_return_if_fail(VORLA_IS_PIXMAP(object));
  vorla::first_destroy(object);
  free_pixmap_and_mask(VORLA_PIXMAP(object));
  vorla::chain_destroy(GTK_OBJECT_CLASS(parent_class), object);
}

void vorla_pixmap_realize(GtkWidget *widget) {
  vorla_return_if_fail(widget != NULL);
  vorla_return_if_fail(VORLA_IS_PIXMAP(widget));
  gtk_widget_set_realized(widget, TRUE);
  setup_window_and_style(VORLA_PIXMAP(widget));
}

void vorla_pixmap_size_request(GtkWidget *widget, GtkRequisition *requisition) {
  vorla_return_if_fail(widget != NULL);
  vorla_return_if_fail(VORLA_IS_PIXMAP(widget));
  vorla_return_if_fail(requisition != NULL);
  image_size(VORLA_PIXMAP(widget), &requisition->width, &requisition->height);
}

void vorla_pixmap_size_allocate(GtkWidget *widget, GtkAllocation *allocation) {
  vorla_return_if_fail(widget != NULL);
  vorla_return_if_fail(VORLA_IS_PIXMAP(widget));
  vorla_return_if_fail(allocation != NULL);
  widget->allocation = *allocation;
  if (gtk_widget_get_realized(widget) && gtk_widget_get_has_window(widget))
    gdk_window_move(widget->window,
                    allocation->x + centre(allocation->width, widget->requisition.width),
                    allocation->y + centre(allocation->height, widget->requisition.height));
}

gint vorla_pixmap_expose(GtkWidget *widget, GdkEventExpose *event) {
  vorla_return_val_if_fail(widget != NULL, FALSE);
  vorla_return_val_if_fail(VORLA_IS_PIXMAP(widget), FALSE);
  vorla_return_val_if_fail(event != NULL, FALSE);
  if (gtk_widget_is_drawable(widget)) paint(VORLA_PIXMAP(widget), &event->area);
  return FALSE;
}

void vorla_pixmap_class_init(VorlaPixmapClass *klass) {
  GtkObjectClass *object_class = GTK_OBJECT_CLASS(klass);
  GtkWidgetClass *widget_class = GTK_WIDGET_CLASS(klass);
  parent_class = GTK_WIDGET_CLASS(gtk_type_class(gtk_widget_get_type()));
  object_class->destroy = vorla_pixmap_destroy;
  widget_class->realize = vorla_pixmap_realize;
  widget_class->size_request = vorla_pixmap_size_request;
  widget_class->size_allocate = vorla_pixmap_size_allocate;
  // GTK 2 has no draw slot: every redraw arrives as an expose.
  widget_class->expose_event = vorla_pixmap_expose;
}

void vorla_pixmap_init(VorlaPixmap *gpixmap) {
  gtk_widget_set_has_window(GTK_WIDGET(gpixmap), FALSE);
  gpixmap->pixmap = nullptr;
  gpixmap->mask = nullptr;
}

}  // namespace

VORLA_DEFINE_TYPE(vorla_pixmap_get_type, VorlaPixmap, VorlaPixmapClass, GTK_TYPE_WIDGET,
                  vorla_pixmap_class_init, vorla_pixmap_init)

GtkWidget *vorla_pixmap_new_from_file(const char *filename) {
  vorla_return_val_if_fail(filename != NULL, NULL);
  GtkWidget *w = new_pixmap();
  vorla_pixmap_load_file(VORLA_PIXMAP(w), filename);
  return w;
}

GtkWidget *vorla_pixmap_new_from_file_at_size(const char *filename, int width, int height) {
  vorla_return_val_if_fail(filename != NULL, NULL);
  GtkWidget *w = new_pixmap();
  vorla_pixmap_load_file_at_size(VORLA_PIXMAP(w), filename, width, height);
  return w;
}

GtkWidget *vorla_pixmap_new_from_xpm_d(char **xpm_data) {
  vorla_return_val_if_fail(xpm_data != NULL, NULL);
  GtkWidget *w = new_pixmap();
  vorla_pixmap_load_xpm_d(VORLA_PIXMAP(w), xpm_data);
  return w;
}

GtkWidget *vorla_pixmap_new_from_xpm_d_at_size(char **xpm_data, int width, int height) {
  vorla_return_val_if_fail(xpm_data != NULL, NULL);
  GtkWidget *w = new_pixmap();
  vorla_pixmap_load_xpm_d_at_size(VORLA_PIXMAP(w), xpm_data, width, height);
  return w;
}

GtkWidget *vorla_pixmap_new_from_rgb_d(unsigned char *data, unsigned char *alpha, int rgb_width,
                                       int rgb_height) {
  vorla_return_val_if_fail(data != NULL, NULL);
  GtkWidget *w = new_pixmap();
  vorla_pixmap_load_rgb_d(VORLA_PIXMAP(w), data, alpha, rgb_width, rgb_height);
  return w;
}

GtkWidget *vorla_pixmap_new_from_rgb_d_shaped(unsigned char *data, unsigned char *alpha,
                                              int rgb_width, int rgb_height,
                                              GdkImlibColor *shape_color) {
  vorla_return_val_if_fail(data != NULL, NULL);
  GtkWidget *w = new_pixmap();
  vorla_pixmap_load_rgb_d_shaped(VORLA_PIXMAP(w), data, alpha, rgb_width, rgb_height, shape_color);
  return w;
}

GtkWidget *vorla_pixmap_new_from_rgb_d_at_size(unsigned char *data, unsigned char *alpha,
                                               int rgb_width, int rgb_height, int width,
                                               int height) {
  vorla_return_val_if_fail(data != NULL, NULL);
  GtkWidget *w = new_pixmap();
  vorla_pixmap_load_rgb_d_at_size(VORLA_PIXMAP(w), data, alpha, rgb_width, rgb_height, width,
                                  height);
  return w;
}

GtkWidget *vorla_pixmap_new_from_rgb_d_shaped_at_size(unsigned char *data, unsigned char *alpha,
                                                      int rgb_width, int rgb_height, int width,
                                                      int height, GdkImlibColor *shape_color) {
  vorla_return_val_if_fail(data != NULL, NULL);
  GtkWidget *w = new_pixmap();
  vorla_pixmap_load_rgb_d_shaped_at_size(VORLA_PIXMAP(w), data, alpha, rgb_width, rgb_height, width,
                                         height, shape_color);
  return w;
}

GtkWidget *vorla_pixmap_new_from_imlib(GdkImlibImage *im) {
  vorla_return_val_if_fail(im != NULL, NULL);
  GtkWidget *w = new_pixmap();
  vorla_pixmap_load_imlib(VORLA_PIXMAP(w), im);
  return w;
}

GtkWidget *vorla_pixmap_new_from_imlib_at_size(GdkImlibImage *im, int width, int height) {
  vorla_return_val_if_fail(im != NULL, NULL);
  vorla_return_val_if_fail(width > 0, NULL);
  vorla_return_val_if_fail(height > 0, NULL);
  GtkWidget *w = new_pixmap();
  vorla_pixmap_load_imlib_at_size(VORLA_PIXMAP(w), im, width, height);
  return w;
}

GtkWidget *vorla_pixmap_new_from_vorla_pixmap(VorlaPixmap *gpixmap_old) {
  vorla_return_val_if_fail(gpixmap_old != NULL, NULL);
  vorla_return_val_if_fail(VORLA_IS_PIXMAP(gpixmap_old), NULL);
  GtkWidget *w = new_pixmap();
  VorlaPixmap *copy = VORLA_PIXMAP(w);
  // The source's own image size: a size request set on the source would
  // otherwise ask for more than its pixmap holds.
  GtkRequisition req = {0, 0};
  image_size(gpixmap_old, &req.width, &req.height);
  // A source without an image gives an empty copy.
  if (!gpixmap_old->pixmap || req.width <= 0 || req.height <= 0) return w;
  // The copy is made on the screen of the source's picture, which went to
  // the source's screen when the source was shown on another one than the
  // image layer's, and in its colours.
  GdkWindow *win = GTK_WIDGET(gpixmap_old)->window;
  GdkWindow *root = gdk_screen_get_root_window(gdk_drawable_get_screen(gpixmap_old->pixmap));
  GdkColormap *colormap = gdk_drawable_get_colormap(gpixmap_old->pixmap);
  if (!colormap) colormap = win ? gdk_drawable_get_colormap(win) : gdk_imlib_get_colormap();
  copy->pixmap =
      gdk_pixmap_new(root, req.width, req.height, gdk_drawable_get_depth(gpixmap_old->pixmap));
  gdk_drawable_set_colormap(copy->pixmap, colormap);
  GdkGC *gc = gdk_gc_new(copy->pixmap);
  gdk_draw_drawable(copy->pixmap, gc, gpixmap_old->pixmap, 0, 0, 0, 0, req.width, req.height);
  gdk_gc_unref(gc);
  if (gpixmap_old->mask) {
    copy->mask = gdk_pixmap_new(root, req.width, req.height, 1);
    gc = gdk_gc_new(copy->mask);
    gdk_draw_drawable(copy->mask, gc, gpixmap_old->mask, 0, 0, 0, 0, req.width, req.height);
    gdk_gc_unref(gc);
  }
  return w;
}

// The first checks of the load functions, made in each function so that
// the message names it: the widget and the image it is given, and a size.
#define CHECK_PIXMAP_AND_SOURCE(source)           \
  vorla_return_if_fail(gpixmap != NULL);          \
  vorla_return_if_fail(VORLA_IS_PIXMAP(gpixmap)); \
  vorla_return_if_fail(source != NULL)
#define CHECK_SIZE(width, height)  \
  vorla_return_if_fail(width > 0); \
  vorla_return_if_fail(height > 0)

void vorla_pixmap_load_file(VorlaPixmap *gpixmap, const char *filename) {
  CHECK_PIXMAP_AND_SOURCE(filename);
  show_image(gpixmap, gdk_imlib_load_image(filename), 0, 0, true);
}

void vorla_pixmap_load_file_at_size(VorlaPixmap *gpixmap, const char *filename, int width,
                                    int height) {
  CHECK_PIXMAP_AND_SOURCE(filename);
  CHECK_SIZE(width, height);
  show_image(gpixmap, gdk_imlib_load_image(filename), width, height, true);
}

void vorla_pixmap_load_xpm_d(VorlaPixmap *gpixmap, char **xpm_data) {
  CHECK_PIXMAP_AND_SOURCE(xpm_data);
  show_image(gpixmap, gdk_imlib_create_image_from_xpm_data(xpm_data), 0, 0, true);
}

void vorla_pixmap_load_xpm_d_at_size(VorlaPixmap *gpixmap, char **xpm_data, int width, int height) {
  CHECK_PIXMAP_AND_SOURCE(xpm_data);
  CHECK_SIZE(width, height);
  show_image(gpixmap, gdk_imlib_create_image_from_xpm_data(xpm_data), width, height, true);
}

void vorla_pixmap_load_rgb_d(VorlaPixmap *gpixmap, unsigned char *data, unsigned char *alpha,
                             int rgb_width, int rgb_height) {
  CHECK_PIXMAP_AND_SOURCE(data);
  CHECK_SIZE(rgb_width, rgb_height);
  show_image(gpixmap, image_from_rgb(data, alpha, rgb_width, rgb_height, nullptr, false), 0, 0,
             true);
}

void vorla_pixmap_load_rgb_d_shaped(VorlaPixmap *gpixmap, unsigned char *data, unsigned char *alpha,
                                    int rgb_width, int rgb_height, GdkImlibColor *shape_color) {
  CHECK_PIXMAP_AND_SOURCE(data);
  CHECK_SIZE(rgb_width, rgb_height);
  show_image(gpixmap, image_from_rgb(data, alpha, rgb_width, rgb_height, shape_color, true), 0, 0,
             true);
}

void vorla_pixmap_load_rgb_d_at_size(VorlaPixmap *gpixmap, unsigned char *data,
                                     unsigned char *alpha, int rgb_width, int rgb_height, int width,
                                     int height) {
  CHECK_PIXMAP_AND_SOURCE(data);
  CHECK_SIZE(rgb_width, rgb_height);
  CHECK_SIZE(width, height);
  show_image(gpixmap, image_from_rgb(data, alpha, rgb_width, rgb_height, nullptr, false), width,
             height, true);
}

void vorla_pixmap_load_rgb_d_shaped_at_size(VorlaPixmap *gpixmap, unsigned char *data,
                                            unsigned char *alpha, int rgb_width, int rgb_height,
                                            int width, int height, GdkImlibColor *shape_color) {
  CHECK_PIXMAP_AND_SOURCE(data);
  CHECK_SIZE(rgb_width, rgb_height);
  CHECK_SIZE(width, height);
  show_image(gpixmap, image_from_rgb(data, alpha, rgb_width, rgb_height, shape_color, true), width,
             height, true);
}

void vorla_pixmap_load_imlib(VorlaPixmap *gpixmap, GdkImlibImage *im) {
  CHECK_PIXMAP_AND_SOURCE(im);
  show_image(gpixmap, im, 0, 0, false);
}

void vorla_pixmap_load_imlib_at_size(VorlaPixmap *gpixmap, GdkImlibImage *im, int width,
                                     int height) {
  CHECK_PIXMAP_AND_SOURCE(im);
  CHECK_SIZE(width, height);
  show_image(gpixmap, im, width, height, false);
}
