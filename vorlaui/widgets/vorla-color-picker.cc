// The colour picker: a button with a 20 x 12 sample of the colour, drawn
// off-screen and copied on expose, and GTK's colour dialog to change it.

#include "vorla-color-picker.h"

#include "vorla-check.h"
#include "vorla-destroy.h"
#include "vorla-held-color.h"
#include "vorla-i18n.h"
#include "vorla-object-data.h"
#include "vorla-type-register.h"
#include "vorla-utf8-text.h"

namespace {

constexpr int kSampleWidth = 20;
constexpr int kSampleHeight = 12;
constexpr int kCheckBit = 2;  // 4 x 4 checks: bit 2 of the column and row
// The two greys an opacity is shown over.
constexpr double kDarkGrey = 1.0 / 3.0;
constexpr double kLightGrey = 2.0 / 3.0;
// A 50 % checker, two rows of one byte, least significant bit leftmost.
const gchar kStippleBits[] = {0x02, 0x01};

enum { COLOR_SET, LAST_SIGNAL };

guint klass_signals[LAST_SIGNAL] = {0};
GtkButtonClass *parent_class = nullptr;
// Made by the first picker and kept for the life of the process.
GdkBitmap *stipple = nullptr;

// The texts of the argument checks are part of the library's interface,
// spaces included.
#define CHECK_CP(cp)                \
  vorla_return_if_fail(cp != NULL); \
  vorla_return_if_fail(VORLA_IS_COLOR_PICKER (cp))

guint8 to_8(double c) { return static_cast<guint8>(c * 255.0 + 0.5); }
gushort to_16(double c) { return static_cast<gushort>(c * 65535.0 + 0.5); }

// A channel laid over a grey k at opacity a, as a byte.
guint8 over_grey(double c, double k, double a) {
  return static_cast<guint8>(((c - k) * a + k) * 255.0 + 0.5);
}

// The 4 x 4 checks of the dark and light colour, row by row, RGB.
void fill_checks(guchar *data, const guint8 dark[3], const guint8 light[3]) {
  for (int y = 0; y < kSampleHeight; ++y)
    for (int x = 0; x < kSampleWidth; ++x) {
      const guint8 *c = ((x >> kCheckBit) & 1) == ((y >> kCheckBit) & 1) ? dark : light;
      guchar *p = data + 3 * (y * kSampleWidth + x);
      p[0] = c[0], p[1] = c[1], p[2] = c[2];
    }
}

void compose_image(VorlaColorPicker *cp) {
  const double rgb[3] = {cp->r, cp->g, cp->b};
  guint8 dark[3], light[3];
  for (int i = 0; i < 3; ++i) {
    if (cp->use_alpha) {
      dark[i] = over_grey(rgb[i], kDarkGrey, cp->a);
      light[i] = over_grey(rgb[i], kLightGrey, cp->a);
    } else {
      dark[i] = light[i] = to_8(rgb[i]);
    }
  }
  fill_checks(cp->image->rgb_data, dark, light);
  gdk_imlib_changed_image(cp->image);
  gdk_imlib_render(cp->image, kSampleWidth, kSampleHeight);
  GdkPixmap *rendered = gdk_imlib_move_image(cp->image);
  if (!rendered) return;
  gdk_draw_drawable(cp->pixmap, cp->gc, rendered, 0, 0, 0, 0, kSampleWidth, kSampleHeight);
  gdk_imlib_free_pixmap(rendered);
}

// The colour cells the sample shows (its solid colour, and the grey laid
// on where the style's own cannot be), held by the picker under a key
// each, the last given back at its destroy.
const char kSolidCellKey[] = "vorla-color-picker-solid-cell";
const char kGreyCellKey[] = "vorla-color-picker-grey-cell";

// Sets the colour's pixel from the image layer's nearest colour and holds
// its cell in place of the one held under the key.
void take_cell(VorlaColorPicker *cp, const char *key, GdkColor *color) {
  color->pixel = gdk_imlib_best_color_get(color);
  vorla::object_data<vorla::HeldColor>(cp, key)->hold(gdk_imlib_get_colormap(), *color);
}

void fill_solid(VorlaColorPicker *cp) {
  GdkColor color = {0, to_16(cp->r), to_16(cp->g), to_16(cp->b)};
  take_cell(cp, kSolidCellKey, &color);
  gdk_gc_set_foreground(cp->gc, &color);
  gdk_draw_rectangle(cp->pixmap, cp->gc, TRUE, 0, 0, kSampleWidth, kSampleHeight);
}

// The sample is drawn by the image layer, for its screen (the default
// one); the swatch may be on another screen or display.
bool on_samples_screen(VorlaColorPicker *cp) {
  return gdk_drawable_get_screen(cp->pixmap) == gtk_widget_get_screen(cp->swatch);
}

// Writes the sample into the off-screen pixmap; the next expose shows it.
void render(VorlaColorPicker *cp) {
  if (!cp->pixmap) return;
  if (cp->dither || cp->use_alpha)
    compose_image(cp);
  else
    fill_solid(cp);
  // The grey goes on with the swatch's style, which is ready once the
  // swatch is realized (which renders again).
  GtkWidget *widget = GTK_WIDGET(cp);
  if (GTK_WIDGET_REALIZED(widget) && GTK_WIDGET_REALIZED(cp->swatch) &&
      !GTK_WIDGET_IS_SENSITIVE(widget)) {
    GdkGC *grey = cp->swatch->style->bg_gc[GTK_STATE_NORMAL];
    if (!on_samples_screen(cp)) {
      // The style's GC is one of the swatch's screen: the sample's own GC
      // draws the grey, in the image layer's nearest colour.
      GdkColor color = cp->swatch->style->bg[GTK_STATE_NORMAL];
      take_cell(cp, kGreyCellKey, &color);
      gdk_gc_set_foreground(cp->gc, &color);
      grey = cp->gc;
    }
    gdk_gc_set_stipple(grey, stipple);
    gdk_gc_set_fill(grey, GDK_STIPPLED);
    gdk_draw_rectangle(cp->pixmap, grey, TRUE, 0, 0, kSampleWidth, kSampleHeight);
    gdk_gc_set_fill(grey, GDK_SOLID);
  }
}

void swatch_realized(GtkWidget *, VorlaColorPicker *cp) { render(cp); }

// A theme restyles the picker before the swatch inside it, so the grey
// laid on at the picker's new style took the swatch's old background:
// the swatch's own new style lays it on again.
void swatch_restyled(GtkWidget *swatch, GtkStyle *, VorlaColorPicker *cp) {
  if (GTK_WIDGET_REALIZED(swatch)) render(cp);
}

void redraw(VorlaColorPicker *cp) {
  render(cp);
  if (cp->swatch) gtk_widget_queue_draw(cp->swatch);
}

// On another screen than the sample's, the sample is read back and drawn
// in the swatch's own pixels.
gboolean swatch_expose(GtkWidget *swatch, GdkEventExpose *event, VorlaColorPicker *cp) {
  const GdkRectangle &a = event->area;
  if (!cp->pixmap) return FALSE;
  if (on_samples_screen(cp)) {
    gdk_draw_drawable(swatch->window, cp->gc, cp->pixmap, a.x, a.y, a.x, a.y, a.width, a.height);
    return FALSE;
  }
  GdkRectangle sample = {0, 0, kSampleWidth, kSampleHeight}, part;
  if (!gdk_rectangle_intersect(&sample, &a, &part)) return FALSE;
  GdkPixbuf *pb = gdk_pixbuf_get_from_drawable(nullptr, cp->pixmap, gdk_imlib_get_colormap(),
                                               part.x, part.y, 0, 0, part.width, part.height);
  if (!pb) return FALSE;
  gdk_draw_pixbuf(swatch->window, nullptr, pb, 0, 0, part.x, part.y, part.width, part.height,
                  GDK_RGB_DITHER_NORMAL, 0, 0);
  g_object_unref(pb);
  return FALSE;
}

GtkColorSelection *selection_of(GtkWidget *dialog) {
  return GTK_COLOR_SELECTION(GTK_COLOR_SELECTION_DIALOG(dialog)->colorsel);
}

void dialog_destroyed(GtkWidget *, VorlaColorPicker *cp) { cp->dialog = nullptr; }

// The picker keeps the title as the caller gave it, in the locale's
// character set; the dialog shows it in UTF-8, as GTK takes text.
void show_title(VorlaColorPicker *cp) {
  std::string title = cp->title ? vorla::utf8_text(cp->title) : std::string();
  gtk_window_set_title(GTK_WINDOW(cp->dialog), cp->title ? title.c_str() : nullptr);
}

void dialog_ok(GtkWidget *, VorlaColorPicker *cp) {
  gdouble color[4] = {0, 0, 0, 1};
  gtk_color_selection_get_color(selection_of(cp->dialog), color);
  gtk_widget_destroy(cp->dialog);
  cp->r = color[0];
  cp->g = color[1];
  cp->b = color[2];
  cp->a = cp->use_alpha ? color[3] : 1.0;
  redraw(cp);
  gushort r, g, b, a;
  vorla_color_picker_get_i16(cp, &r, &g, &b, &a);
  gtk_signal_emit(GTK_OBJECT(cp), klass_signals[COLOR_SET], guint(r), guint(g), guint(b), guint(a));
}

// The picker's colour becomes both the dialog's current and its previous
// colour. GTK 2 sets the previous colour only the first time a colour is
// given to a selection, so both are given explicitly.
void preset_dialog(VorlaColorPicker *cp) {
  GtkColorSelection *sel = selection_of(cp->dialog);
  gtk_color_selection_set_has_opacity_control(sel, cp->use_alpha);
  gdouble color[4] = {cp->r, cp->g, cp->b, cp->use_alpha ? cp->a : 1.0};
  gtk_color_selection_set_color(sel, color);
  GdkColor previous = {0, to_16(cp->r), to_16(cp->g), to_16(cp->b)};
  gtk_color_selection_set_previous_color(sel, &previous);
  gtk_color_selection_set_previous_alpha(sel, to_16(color[3]));
}

void vorla_color_picker_class_init(VorlaColorPickerClass *klass);
void vorla_color_picker_init(VorlaColorPicker *cp);

}  // namespace

VORLA_DEFINE_TYPE(vorla_color_picker_get_type, VorlaColorPicker, VorlaColorPickerClass,
                  GTK_TYPE_BUTTON, vorla_color_picker_class_init, vorla_color_picker_init)

namespace {

void vorla_color_picker_destroy(GtkObject *object);
void vorla_color_picker_realize(GtkWidget *widget);
void vorla_color_picker_state_changed(GtkWidget *widget, GtkStateType previous);
void vorla_color_picker_style_set(GtkWidget *widget, GtkStyle *previous);
void vorla_color_picker_clicked(GtkButton *button);

void vorla_color_picker_class_init(VorlaColorPickerClass *klass) {
  GtkObjectClass *object_class = GTK_OBJECT_CLASS(klass);
  GtkWidgetClass *widget_class = GTK_WIDGET_CLASS(klass);
  parent_class = static_cast<GtkButtonClass *>(gtk_type_class(GTK_TYPE_BUTTON));
  klass_signals[COLOR_SET] = gtk_signal_new(
      "color_set", GTK_RUN_FIRST, GTK_CLASS_TYPE(object_class),
      GTK_SIGNAL_OFFSET(VorlaColorPickerClass, color_set), g_cclosure_marshal_generic,
      GTK_TYPE_NONE, 4, GTK_TYPE_UINT, GTK_TYPE_UINT, GTK_TYPE_UINT, GTK_TYPE_UINT);
  klass->color_set = nullptr;
  object_class->destroy = vorla_color_picker_destroy;
  widget_class->realize = vorla_color_picker_realize;
  widget_class->state_changed = vorla_color_picker_state_changed;
  widget_class->style_set = vorla_color_picker_style_set;
  GTK_BUTTON_CLASS(klass)->clicked = vorla_color_picker_clicked;
}

void vorla_color_picker_init(VorlaColorPicker *cp) {
  GtkWidget *alignment = gtk_alignment_new(0.5, 0.5, 0.0, 0.0);
  gtk_container_set_border_width(GTK_CONTAINER(alignment), 1);
  gtk_container_add(GTK_CONTAINER(cp), alignment);
  GtkWidget *frame = gtk_frame_new(nullptr);
  gtk_frame_set_shadow_type(GTK_FRAME(frame), GTK_SHADOW_ETCHED_OUT);
  gtk_container_add(GTK_CONTAINER(alignment), frame);

  // The sample is drawn in the image layer's colormap.
  gtk_widget_push_colormap(gdk_imlib_get_colormap());
  cp->swatch = gtk_drawing_area_new();
  gtk_widget_set_size_request(cp->swatch, kSampleWidth, kSampleHeight);
  gtk_signal_connect(GTK_OBJECT(cp->swatch), "expose_event", GTK_SIGNAL_FUNC(swatch_expose), cp);
  gtk_signal_connect_after(GTK_OBJECT(cp->swatch), "realize", GTK_SIGNAL_FUNC(swatch_realized), cp);
  gtk_signal_connect_after(GTK_OBJECT(cp->swatch), "style_set", GTK_SIGNAL_FUNC(swatch_restyled),
                           cp);
  gtk_container_add(GTK_CONTAINER(frame), cp->swatch);
  gtk_widget_show_all(alignment);

  cp->dialog = nullptr;
  cp->title = g_strdup(vorla::translate(vorla::kLibraryDomain, "Pick a color"));

  guchar *black = g_new0(guchar, 3 * kSampleWidth * kSampleHeight);
  cp->image = gdk_imlib_create_image_from_data(black, nullptr, kSampleWidth, kSampleHeight);
  g_free(black);
  cp->pixmap = nullptr;
  cp->gc = nullptr;
  if (cp->image) {
    gdk_imlib_render(cp->image, kSampleWidth, kSampleHeight);
    cp->pixmap = gdk_imlib_copy_image(cp->image);
  }
  if (cp->pixmap) cp->gc = gdk_gc_new(cp->pixmap);
  if (!stipple) stipple = gdk_bitmap_create_from_data(nullptr, kStippleBits, 2, 2);
  gtk_widget_pop_colormap();

  cp->r = cp->g = cp->b = 0.0;
  cp->a = 1.0;
  cp->dither = 1;
  cp->use_alpha = 0;
}

void vorla_color_picker_destroy(GtkObject *object) {
  vorla_return_if_fail(object != NULL);
  vorla_return_if_fail(VORLA_IS_COLOR_PICKER (object));
  VorlaColorPicker *cp = VORLA_COLOR_PICKER(object);
  vorla::clear(cp->pixmap, gdk_imlib_free_pixmap);
  vorla::clear(cp->image, gdk_imlib_destroy_image);
  vorla::clear(cp->gc, g_object_unref);
  g_object_set_data(G_OBJECT(cp), kSolidCellKey, nullptr);
  g_object_set_data(G_OBJECT(cp), kGreyCellKey, nullptr);
  vorla::clear(cp->dialog, gtk_widget_destroy);
  vorla::clear(cp->title, g_free);
  vorla::chain_destroy(GTK_OBJECT_CLASS(parent_class), object);
  // The button's destroy took the swatch: a caller holding the picker on
  // finds none to redraw.
  cp->swatch = nullptr;
}

void vorla_color_picker_realize(GtkWidget *widget) {
  GTK_WIDGET_CLASS(parent_class)->realize(widget);
  render(VORLA_COLOR_PICKER(widget));
}

// The grey stipple comes and goes with the sensitivity.
void vorla_color_picker_state_changed(GtkWidget *widget, GtkStateType previous) {
  if (GTK_WIDGET_CLASS(parent_class)->state_changed)
    GTK_WIDGET_CLASS(parent_class)->state_changed(widget, previous);
  if (GTK_WIDGET_STATE(widget) == GTK_STATE_INSENSITIVE || previous == GTK_STATE_INSENSITIVE)
    redraw(VORLA_COLOR_PICKER(widget));
}

void vorla_color_picker_style_set(GtkWidget *widget, GtkStyle *previous) {
  if (GTK_WIDGET_CLASS(parent_class)->style_set)
    GTK_WIDGET_CLASS(parent_class)->style_set(widget, previous);
  if (GTK_WIDGET_REALIZED(widget)) render(VORLA_COLOR_PICKER(widget));
}

void vorla_color_picker_clicked(GtkButton *button) {
  VorlaColorPicker *cp = VORLA_COLOR_PICKER(button);
  if (cp->dialog) {
    gtk_widget_show(cp->dialog);
    if (cp->dialog->window) gdk_window_raise(cp->dialog->window);
  } else {
    cp->dialog = gtk_color_selection_dialog_new(nullptr);
    gtk_window_set_screen(GTK_WINDOW(cp->dialog), gtk_widget_get_screen(GTK_WIDGET(cp)));
    show_title(cp);
    GtkColorSelectionDialog *csd = GTK_COLOR_SELECTION_DIALOG(cp->dialog);
    gtk_signal_connect(GTK_OBJECT(cp->dialog), "destroy", GTK_SIGNAL_FUNC(dialog_destroyed), cp);
    gtk_signal_connect(GTK_OBJECT(csd->ok_button), "clicked", GTK_SIGNAL_FUNC(dialog_ok), cp);
    gtk_signal_connect_object(GTK_OBJECT(csd->cancel_button), "clicked",
                              GTK_SIGNAL_FUNC(gtk_widget_destroy), GTK_OBJECT(cp->dialog));
    gtk_window_set_position(GTK_WINDOW(cp->dialog), GTK_WIN_POS_MOUSE);
    if (gtk_grab_get_current()) gtk_window_set_modal(GTK_WINDOW(cp->dialog), TRUE);
  }
  preset_dialog(cp);
  gtk_widget_show(cp->dialog);
}

}  // namespace

GtkWidget *vorla_color_picker_new(void) {
  return GTK_WIDGET(gtk_type_new(vorla_color_picker_get_type()));
}

void vorla_color_picker_set_d(VorlaColorPicker *cp, gdouble r, gdouble g, gdouble b, gdouble a) {
  CHECK_CP(cp);
  vorla_return_if_fail((r >= 0.0) && (r <= 1.0));
  vorla_return_if_fail((g >= 0.0) && (g <= 1.0));
  vorla_return_if_fail((b >= 0.0) && (b <= 1.0));
  vorla_return_if_fail((a >= 0.0) && (a <= 1.0));
  cp->r = r;
  cp->g = g;
  cp->b = b;
  cp->a = a;
  redraw(cp);
}

void vorla_color_picker_get_d(VorlaColorPicker *cp, gdouble *r, gdouble *g, gdouble *b,
                              gdouble *a) {
  CHECK_CP(cp);
  if (r) *r = cp->r;
  if (g) *g = cp->g;
  if (b) *b = cp->b;
  if (a) *a = cp->a;
}

void vorla_color_picker_set_i8(VorlaColorPicker *cp, guint8 r, guint8 g, guint8 b, guint8 a) {
  CHECK_CP(cp);
  cp->r = r / 255.0;
  cp->g = g / 255.0;
  cp->b = b / 255.0;
  cp->a = a / 255.0;
  redraw(cp);
}

void vorla_color_picker_get_i8(VorlaColorPicker *cp, guint8 *r, guint8 *g, guint8 *b, guint8 *a) {
  CHECK_CP(cp);
  if (r) *r = to_8(cp->r);
  if (g) *g = to_8(cp->g);
  if (b) *b = to_8(cp->b);
  if (a) *a = to_8(cp->a);
}

void vorla_color_picker_set_i16(VorlaColorPicker *cp, gushort r, gushort g, gushort b, gushort a) {
  CHECK_CP(cp);
  cp->r = r / 65535.0;
  cp->g = g / 65535.0;
  cp->b = b / 65535.0;
  cp->a = a / 65535.0;
  redraw(cp);
}

void vorla_color_picker_get_i16(VorlaColorPicker *cp, gushort *r, gushort *g, gushort *b,
                                gushort *a) {
  CHECK_CP(cp);
  if (r) *r = to_16(cp->r);
  if (g) *g = to_16(cp->g);
  if (b) *b = to_16(cp->b);
  if (a) *a = to_16(cp->a);
}

void vorla_color_picker_set_dither(VorlaColorPicker *cp, gboolean dither) {
  CHECK_CP(cp);
  cp->dither = dither != 0;
  redraw(cp);
}

void vorla_color_picker_set_use_alpha(VorlaColorPicker *cp, gboolean use_alpha) {
  CHECK_CP(cp);
  cp->use_alpha = use_alpha != 0;
  redraw(cp);
}

void vorla_color_picker_set_title(VorlaColorPicker *cp, const gchar *title) {
  CHECK_CP(cp);
  gchar *copy = g_strdup(title);
  g_free(cp->title);
  cp->title = copy;
  if (cp->dialog) show_title(cp);
}
