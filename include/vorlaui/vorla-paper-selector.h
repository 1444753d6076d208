/* VorlaPaperSelector: a paper chosen by name, or by width and height in a
 * unit of the user's choice. The name, the sizes and the unit are kept in
 * step: sizes that match no named paper show the name "custom". Sizes and
 * margins cross the interface in points. Its texts are not translated. */
#ifndef VORLA_PAPER_SELECTOR_H
#define VORLA_PAPER_SELECTOR_H

#include <gtk/gtk.h>
#include "vorla-export.h"

VORLA_BEGIN_DECLS

#define VORLA_TYPE_PAPER_SELECTOR (vorla_paper_selector_get_type())
#define VORLA_PAPER_SELECTOR(obj) \
  (GTK_CHECK_CAST((obj), VORLA_TYPE_PAPER_SELECTOR, VorlaPaperSelector))
#define VORLA_PAPER_SELECTOR_CLASS(klass) \
  (GTK_CHECK_CLASS_CAST((klass), VORLA_TYPE_PAPER_SELECTOR, VorlaPaperSelectorClass))
#define VORLA_IS_PAPER_SELECTOR(obj) (GTK_CHECK_TYPE((obj), VORLA_TYPE_PAPER_SELECTOR))
#define VORLA_IS_PAPER_SELECTOR_CLASS(klass) \
  (GTK_CHECK_CLASS_TYPE((klass), VORLA_TYPE_PAPER_SELECTOR))

typedef struct _VorlaPaperSelector VorlaPaperSelector;
typedef struct _VorlaPaperSelectorClass VorlaPaperSelectorClass;

struct _VorlaPaperSelector {
  GtkVBox vbox;
  GtkWidget *paper_combo; /* the paper names; its entry is not editable */
  GtkWidget *width_spin;  /* in the current unit */
  GtkWidget *height_spin;
  GtkWidget *unit_combo; /* the unit names; not editable */
  GtkWidget *unit_label; /* the current unit's name, beside the height */
  gulong paper_handler;  /* "changed" of the paper combo's entry */
  gulong width_handler;  /* "changed" of width_spin */
  gulong height_handler; /* "changed" of height_spin */
};

struct _VorlaPaperSelectorClass {
  GtkVBoxClass parent_class;
};

VORLA_EXPORT GtkType vorla_paper_selector_get_type(void);
/* Shows the system's paper. */
VORLA_EXPORT GtkWidget *vorla_paper_selector_new(void);
/* A paper name or "custom"; owned by the selector. */
VORLA_EXPORT const gchar *vorla_paper_selector_get_name(VorlaPaperSelector *gspaper);
VORLA_EXPORT gfloat vorla_paper_selector_get_width(VorlaPaperSelector *gspaper);
VORLA_EXPORT gfloat vorla_paper_selector_get_height(VorlaPaperSelector *gspaper);
/* The named paper's margins; 0 for a custom size. */
VORLA_EXPORT gfloat vorla_paper_selector_get_left_margin(VorlaPaperSelector *gspaper);
VORLA_EXPORT gfloat vorla_paper_selector_get_right_margin(VorlaPaperSelector *gspaper);
VORLA_EXPORT gfloat vorla_paper_selector_get_top_margin(VorlaPaperSelector *gspaper);
VORLA_EXPORT gfloat vorla_paper_selector_get_bottom_margin(VorlaPaperSelector *gspaper);
VORLA_EXPORT void vorla_paper_selector_set_name(VorlaPaperSelector *gspaper, const gchar *name);
/* In points. */
VORLA_EXPORT void vorla_paper_selector_set_width(VorlaPaperSelector *gspaper, gfloat width);
VORLA_EXPORT void vorla_paper_selector_set_height(VorlaPaperSelector *gspaper, gfloat height);

VORLA_END_DECLS

#endif
