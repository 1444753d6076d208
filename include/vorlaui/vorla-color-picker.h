/* VorlaColorPicker: a button showing a sample of one colour, with an
 * optional opacity, that opens GTK's colour-selection dialog when clicked.
 *
 * The colour is four numbers from 0.0 to 1.0 (red, green, blue and
 * opacity), also read and set as 8-bit and 16-bit integers. "color_set"
 * tells of a colour the user confirmed with OK in the dialog; the setters
 * emit nothing. */
#ifndef VORLA_COLOR_PICKER_H
#define VORLA_COLOR_PICKER_H

#include <gtk/gtk.h>
#include "gdk_imlib.h"
#include "vorla-export.h"

VORLA_BEGIN_DECLS

#define VORLA_TYPE_COLOR_PICKER (vorla_color_picker_get_type())
#define VORLA_COLOR_PICKER(obj) (GTK_CHECK_CAST((obj), VORLA_TYPE_COLOR_PICKER, VorlaColorPicker))
#define VORLA_COLOR_PICKER_CLASS(klass) \
  (GTK_CHECK_CLASS_CAST((klass), VORLA_TYPE_COLOR_PICKER, VorlaColorPickerClass))
#define VORLA_IS_COLOR_PICKER(obj) (GTK_CHECK_TYPE((obj), VORLA_TYPE_COLOR_PICKER))
#define VORLA_IS_COLOR_PICKER_CLASS(klass) (GTK_CHECK_CLASS_TYPE((klass), VORLA_TYPE_COLOR_PICKER))

typedef struct _VorlaColorPicker VorlaColorPicker;
typedef struct _VorlaColorPickerClass VorlaColorPickerClass;

struct _VorlaColorPicker {
  GtkButton button;
  gdouble r, g, b;      /* the colour, 0.0 to 1.0 */
  gdouble a;            /* opacity: 0.0 transparent to 1.0 opaque */
  GdkImlibImage *image; /* 20 x 12 RGB image the sample is composed in; owned */
  GdkPixmap *pixmap;    /* the 20 x 12 sample shown on expose; owned */
  GdkGC *gc;            /* for pixmap; owned */
  GtkWidget *swatch;    /* the drawing area showing the sample */
  GtkWidget *dialog;    /* the open colour dialog, or NULL */
  gchar *title;         /* the dialog's title; owned */
  guint dither : 1;     /* compose the sample as an image (dithered) */
  guint use_alpha : 1;  /* the colour has an opacity */
};

struct _VorlaColorPickerClass {
  GtkButtonClass parent_class;
  /* The 16-bit forms (0 to 65535) of the colour confirmed in the dialog. */
  void (*color_set)(VorlaColorPicker *cp, guint r, guint g, guint b, guint a);
};

VORLA_EXPORT GtkType vorla_color_picker_get_type(void);
VORLA_EXPORT GtkWidget *vorla_color_picker_new(void);
/* Each value from 0.0 to 1.0. */
VORLA_EXPORT void vorla_color_picker_set_d(VorlaColorPicker *cp, gdouble r, gdouble g, gdouble b,
                                           gdouble a);
/* NULL pointers are skipped, here and in the other getters. */
VORLA_EXPORT void vorla_color_picker_get_d(VorlaColorPicker *cp, gdouble *r, gdouble *g, gdouble *b,
                                           gdouble *a);
VORLA_EXPORT void vorla_color_picker_set_i8(VorlaColorPicker *cp, guint8 r, guint8 g, guint8 b,
                                            guint8 a);
VORLA_EXPORT void vorla_color_picker_get_i8(VorlaColorPicker *cp, guint8 *r, guint8 *g, guint8 *b,
                                            guint8 *a);
VORLA_EXPORT void vorla_color_picker_set_i16(VorlaColorPicker *cp, gushort r, gushort g, gushort b,
                                             gushort a);
VORLA_EXPORT void vorla_color_picker_get_i16(VorlaColorPicker *cp, gushort *r, gushort *g,
                                             gushort *b, gushort *a);
VORLA_EXPORT void vorla_color_picker_set_dither(VorlaColorPicker *cp, gboolean dither);
VORLA_EXPORT void vorla_color_picker_set_use_alpha(VorlaColorPicker *cp, gboolean use_alpha);
/* Also retitles the open dialog. */
VORLA_EXPORT void vorla_color_picker_set_title(VorlaColorPicker *cp, const gchar *title);

VORLA_END_DECLS

#endif
