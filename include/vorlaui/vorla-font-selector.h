/* VorlaFontSelector: a dialog that composes an X font name from the
 * scalable fonts the X server offers: a list of families, option menus of
 * foundry, weight, slant, set width and spacing, a size in pixels or
 * points, and a preview drawn in the composed font. Only combinations that
 * exist for the chosen family can be picked. Its texts are not
 * translated.
 *
 * The font table is built once per process from the server's font list
 * and kept in the class record. Attributes are numbered 0 foundry,
 * 1 weight, 2 slant, 3 set width, 4 spacing; entry 0 of each name array is
 * "*" (any value). */
#ifndef VORLA_FONT_SELECTOR_H
#define VORLA_FONT_SELECTOR_H

#include <gtk/gtk.h>
#include "vorla-export.h"

VORLA_BEGIN_DECLS

#define VORLA_TYPE_FONT_SELECTOR (vorla_font_selector_get_type())
#define VORLA_FONT_SELECTOR(obj) \
  (GTK_CHECK_CAST((obj), VORLA_TYPE_FONT_SELECTOR, VorlaFontSelector))
#define VORLA_FONT_SELECTOR_CLASS(klass) \
  (GTK_CHECK_CLASS_CAST((klass), VORLA_TYPE_FONT_SELECTOR, VorlaFontSelectorClass))
#define VORLA_IS_FONT_SELECTOR(obj) (GTK_CHECK_TYPE((obj), VORLA_TYPE_FONT_SELECTOR))
#define VORLA_IS_FONT_SELECTOR_CLASS(klass) \
  (GTK_CHECK_CLASS_TYPE((klass), VORLA_TYPE_FONT_SELECTOR))

#define VORLA_FONT_SELECTOR_ATTRIBUTES 5

typedef struct _VorlaFontFamily VorlaFontFamily;
typedef struct _VorlaFontSelector VorlaFontSelector;
typedef struct _VorlaFontSelectorClass VorlaFontSelectorClass;

/* One family of the font table. The flag arrays have one entry per entry
 * of the attribute's name array: 1 where a font of the family has it. */
struct _VorlaFontFamily {
  gchar *family;
  gint *foundries;
  gint *weights;
  gint *slants;
  gint *set_widths;
  gint *spacings;
  gint **combos;    /* per font: its five attribute indices */
  gint combo_count; /* fonts of the family */
  GList *fontnames; /* the family's full font names, newest first */
};

struct _VorlaFontSelector {
  GtkDialog dialog;
  GtkWidget *ok_button;
  GtkWidget *cancel_button;
  GtkWidget *main_vbox;
  GtkWidget *font_list; /* GtkList of the families */
  GtkWidget *unit_menu; /* "Pixels" and "Points" */
  GtkWidget *size_entry;
  GtkWidget *border_entry; /* shows "0"; never read */
  GtkWidget *preview_frame;
  GtkWidget *preview_entry;
  GtkWidget *attr_menus[VORLA_FONT_SELECTOR_ATTRIBUTES];
  GtkWidget *attr_option_menus[VORLA_FONT_SELECTOR_ATTRIBUTES];
  GtkWidget **attr_items[VORLA_FONT_SELECTOR_ATTRIBUTES]; /* one per name */
  GdkFont *font;   /* the font of the current choice; one reference */
  gint font_index; /* the chosen family */
  gint size_type;  /* 0 pixels, 1 points */
  gint attr_index[VORLA_FONT_SELECTOR_ATTRIBUTES]; /* chosen entries; 0 is "*" */
};

struct _VorlaFontSelectorClass {
  GtkDialogClass parent_class;
  /* The font table, sorted byte-wise. */
  VorlaFontFamily **families;
  gint family_count;
  GList *foundry_list, *weight_list, *slant_list, *set_width_list, *spacing_list;
  gchar **foundry_names, **weight_names, **slant_names, **set_width_names, **spacing_names;
  gint foundry_count, weight_count, slant_count, set_width_count, spacing_count;
};

VORLA_EXPORT GtkType vorla_font_selector_get_type(void);
/* A new, hidden selector. */
VORLA_EXPORT GtkWidget *vorla_font_selector_new(void);
/* The font name of the current choice, or NULL when the size is not above
 * 0. Caller frees with g_free. */
VORLA_EXPORT gchar *vorla_font_selector_get_selected(VorlaFontSelector *fsel);
/* Run a new selector modally: the chosen name (caller frees with g_free),
 * or NULL for Cancel or a closed window. */
VORLA_EXPORT gchar *vorla_font_select(void);
/* The same, starting from the font default_font (NULL: as
 * vorla_font_select). */
VORLA_EXPORT gchar *vorla_font_select_with_default(const gchar *default_font);

VORLA_END_DECLS

#endif
