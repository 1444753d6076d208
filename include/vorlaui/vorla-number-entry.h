/* VorlaNumberEntry: a numeric field. A history entry followed by a
 * "Calculator..." button that opens a dialog with a calculator preset to
 * the field's number; OK writes the calculator's display text back into
 * the field. */
#ifndef VORLA_NUMBER_ENTRY_H
#define VORLA_NUMBER_ENTRY_H

#include <gtk/gtk.h>
#include "vorla-entry.h"
#include "vorla-export.h"

VORLA_BEGIN_DECLS

#define VORLA_TYPE_NUMBER_ENTRY (vorla_number_entry_get_type())
#define VORLA_NUMBER_ENTRY(obj) (GTK_CHECK_CAST((obj), VORLA_TYPE_NUMBER_ENTRY, VorlaNumberEntry))
#define VORLA_NUMBER_ENTRY_CLASS(klass) \
  (GTK_CHECK_CLASS_CAST((klass), VORLA_TYPE_NUMBER_ENTRY, VorlaNumberEntryClass))
#define VORLA_IS_NUMBER_ENTRY(obj) (GTK_CHECK_TYPE((obj), VORLA_TYPE_NUMBER_ENTRY))
#define VORLA_IS_NUMBER_ENTRY_CLASS(klass) (GTK_CHECK_CLASS_TYPE((klass), VORLA_TYPE_NUMBER_ENTRY))

typedef struct _VorlaNumberEntry VorlaNumberEntry;
typedef struct _VorlaNumberEntryClass VorlaNumberEntryClass;

struct _VorlaNumberEntry {
  GtkHBox hbox;
  gchar *calc_dialog_title; /* owned; NULL: "Calculator" */
  GtkWidget *calc_dlg;      /* the open calculator dialog, or NULL */
  GtkWidget *gentry;        /* the inner VorlaEntry */
};

struct _VorlaNumberEntryClass {
  GtkHBoxClass parent_class;
};

VORLA_EXPORT GtkType vorla_number_entry_get_type(void);
/* Both arguments may be NULL. */
VORLA_EXPORT GtkWidget *vorla_number_entry_new(const gchar *history_id,
                                               const gchar *calc_dialog_title);
VORLA_EXPORT GtkWidget *vorla_number_entry_vorla_entry(VorlaNumberEntry *nentry);
VORLA_EXPORT GtkWidget *vorla_number_entry_gtk_entry(VorlaNumberEntry *nentry);
VORLA_EXPORT void vorla_number_entry_set_title(VorlaNumberEntry *nentry,
                                               const gchar *calc_dialog_title);
/* The text as a number; 0.0 when it is none. */
VORLA_EXPORT gdouble vorla_number_entry_get_number(VorlaNumberEntry *nentry);

VORLA_END_DECLS

#endif
