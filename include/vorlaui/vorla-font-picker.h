/* VorlaFontPicker: a button holding one X font name (an XLFD) and a
 * preview text, that opens GTK's font-selection dialog when clicked.
 *
 * The button shows, by its mode, the stock "Font" icon, the font's family
 * and pixel size (optionally drawn in the font itself), or a widget of the
 * application's. "font_set" tells of a font the user confirmed with OK.
 * The picker's texts are translated in the application's own catalogue. */
#ifndef VORLA_FONT_PICKER_H
#define VORLA_FONT_PICKER_H

#include <gtk/gtk.h>
#include "vorla-export.h"

VORLA_BEGIN_DECLS

typedef enum {
  VORLA_FONT_PICKER_MODE_PIXMAP,
  VORLA_FONT_PICKER_MODE_FONT_INFO,
  VORLA_FONT_PICKER_MODE_USER_WIDGET,
  VORLA_FONT_PICKER_MODE_UNKNOWN /* never a mode: a failed check's answer */
} VorlaFontPickerMode;

#define VORLA_TYPE_FONT_PICKER (vorla_font_picker_get_type())
#define VORLA_FONT_PICKER(obj) (GTK_CHECK_CAST((obj), VORLA_TYPE_FONT_PICKER, VorlaFontPicker))
#define VORLA_FONT_PICKER_CLASS(klass) \
  (GTK_CHECK_CLASS_CAST((klass), VORLA_TYPE_FONT_PICKER, VorlaFontPickerClass))
#define VORLA_IS_FONT_PICKER(obj) (GTK_CHECK_TYPE((obj), VORLA_TYPE_FONT_PICKER))
#define VORLA_IS_FONT_PICKER_CLASS(klass) (GTK_CHECK_CLASS_TYPE((klass), VORLA_TYPE_FONT_PICKER))

typedef struct _VorlaFontPicker VorlaFontPicker;
typedef struct _VorlaFontPickerClass VorlaFontPickerClass;

struct _VorlaFontPicker {
  GtkButton button;
  GtkWidget *font_dialog; /* the font dialog, made on the first click, or NULL */
  GtkWidget *inside;      /* the button's child for the mode, or NULL */
  /* Font-info mode: valid while the child built last is on show. */
  GtkWidget *font_label; /* the family */
  GtkWidget *vsep;
  GtkWidget *size_label; /* the pixel size */
  VorlaFontPickerMode mode;
  gchar *font_name;    /* the XLFD; owned */
  gchar *preview_text; /* owned */
  gboolean use_font_in_label;
  gint use_font_in_label_size; /* pixel size the label's font is drawn at */
  gboolean show_size;
  gchar *title; /* of the font dialog; owned */
};

struct _VorlaFontPickerClass {
  GtkButtonClass parent_class;
  /* The new font name (the picker's own, valid until it changes). */
  void (*font_set)(VorlaFontPicker *gfp, const gchar *font_name);
};

VORLA_EXPORT GtkType vorla_font_picker_get_type(void);
/* In pixmap mode. */
VORLA_EXPORT GtkWidget *vorla_font_picker_new(void);
VORLA_EXPORT void vorla_font_picker_set_title(VorlaFontPicker *gfp, const gchar *title);
VORLA_EXPORT VorlaFontPickerMode vorla_font_picker_get_mode(VorlaFontPicker *gfp);
VORLA_EXPORT void vorla_font_picker_set_mode(VorlaFontPicker *gfp, VorlaFontPickerMode mode);
/* Font-info mode only: draw the family in the font, at size pixels. */
VORLA_EXPORT void vorla_font_picker_fi_set_use_font_in_label(VorlaFontPicker *gfp,
                                                             gboolean use_font_in_label, gint size);
/* Font-info mode only. */
VORLA_EXPORT void vorla_font_picker_fi_set_show_size(VorlaFontPicker *gfp, gboolean show_size);
/* User-widget mode only: widget becomes the button's child (NULL: none). */
VORLA_EXPORT void vorla_font_picker_uw_set_widget(VorlaFontPicker *gfp, GtkWidget *widget);
/* The XLFD, taken from the dialog first when there is one; owned by the
 * picker. */
VORLA_EXPORT const gchar *vorla_font_picker_get_font_name(VorlaFontPicker *gfp);
/* The dialog's font, held by the dialog; NULL without a dialog. */
VORLA_EXPORT GdkFont *vorla_font_picker_get_font(VorlaFontPicker *gfp);
/* The font-info labels follow at the next mode change, OK in the dialog,
 * or vorla_font_picker_update_font_info. */
VORLA_EXPORT void vorla_font_picker_set_font_name(VorlaFontPicker *gfp, const gchar *fontname);
VORLA_EXPORT const gchar *vorla_font_picker_get_preview_text(VorlaFontPicker *gfp);
VORLA_EXPORT void vorla_font_picker_set_preview_text(VorlaFontPicker *gfp, const gchar *text);

/* The parts of the picker, for classes built on it; they check nothing. */
/* The child for the current mode, or NULL. */
VORLA_EXPORT GtkWidget *vorla_font_picker_create_inside(VorlaFontPicker *gfp);
VORLA_EXPORT void vorla_font_picker_update_font_info(VorlaFontPicker *gfp);
VORLA_EXPORT void vorla_font_picker_label_use_font_in_label(VorlaFontPicker *gfp);
/* Copies field n of the XLFD into buf: the text after the n-th dash up to
 * the next one. "Unknown" when the name has no such field, "" when it is
 * empty. buf holds at least strlen(font) + 1 bytes and never fewer than 8
 * (for "Unknown"). */
VORLA_EXPORT void vorla_font_picker_font_extract_attr(const gchar *font, gchar *buf, gint n);
/* Replaces field n of *font by attr: *font is freed and receives a new
 * string. A name without field n is left as it is. */
VORLA_EXPORT void vorla_font_picker_font_set_attr(gchar **font, const gchar *attr, gint n);
/* The dialog's "destroy" handler: keeps what the dialog holds. */
VORLA_EXPORT void vorla_font_picker_dialog_destroy(GtkWidget *widget, VorlaFontPicker *gfp);

VORLA_END_DECLS

#endif
