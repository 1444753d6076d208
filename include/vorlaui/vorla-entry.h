/* VorlaEntry: a text entry with a drop-down list of earlier inputs.
 *
 * The history is kept in the configuration store per application and per
 * history id ("/<app id>/History: <id>", keys "0", "1", ... newest first),
 * so every entry with the same id shares it across runs. It is loaded when
 * the entry is made with an id and saved when the entry is destroyed. A
 * text confirmed with Enter joins the head of the history. */
#ifndef VORLA_ENTRY_H
#define VORLA_ENTRY_H

#include <gtk/gtk.h>
#include "vorla-export.h"

VORLA_BEGIN_DECLS

#define VORLA_TYPE_ENTRY (vorla_entry_get_type())
#define VORLA_ENTRY(obj) (GTK_CHECK_CAST((obj), VORLA_TYPE_ENTRY, VorlaEntry))
#define VORLA_ENTRY_CLASS(klass) (GTK_CHECK_CLASS_CAST((klass), VORLA_TYPE_ENTRY, VorlaEntryClass))
#define VORLA_IS_ENTRY(obj) (GTK_CHECK_TYPE((obj), VORLA_TYPE_ENTRY))
#define VORLA_IS_ENTRY_CLASS(klass) (GTK_CHECK_CLASS_TYPE((klass), VORLA_TYPE_ENTRY))

typedef struct _VorlaEntry VorlaEntry;
typedef struct _VorlaEntryClass VorlaEntryClass;

struct _VorlaEntry {
  GtkCombo combo;
  gboolean changed;  /* edited since the history last changed */
  gchar *history_id; /* owned; NULL: nothing is loaded or saved */
  GList *items;      /* the history, newest first (records of the library) */
  guint max_saved;   /* how many positions a save examines; 10 at first */
};

struct _VorlaEntryClass {
  GtkComboClass parent_class;
};

VORLA_EXPORT GtkType vorla_entry_get_type(void);
/* history_id may be NULL; with one, the stored history is loaded. */
VORLA_EXPORT GtkWidget *vorla_entry_new(const gchar *history_id);
VORLA_EXPORT GtkWidget *vorla_entry_gtk_entry(VorlaEntry *gentry);
/* The loaded history is kept. */
VORLA_EXPORT void vorla_entry_set_history_id(VorlaEntry *gentry, const gchar *history_id);
VORLA_EXPORT void vorla_entry_set_max_saved(VorlaEntry *gentry, guint max_saved);
/* Both put the text at the head of the history; prepend shows it first in
 * the drop-down list, append last. save FALSE: never written to the store. */
VORLA_EXPORT void vorla_entry_prepend_history(VorlaEntry *gentry, gint save, const gchar *text);
VORLA_EXPORT void vorla_entry_append_history(VorlaEntry *gentry, gint save, const gchar *text);
/* Replaces the history by the stored one. */
VORLA_EXPORT void vorla_entry_load_history(VorlaEntry *gentry);
/* Writes the history to the store and syncs the application's file. */
VORLA_EXPORT void vorla_entry_save_history(VorlaEntry *gentry);

VORLA_END_DECLS

#endif
