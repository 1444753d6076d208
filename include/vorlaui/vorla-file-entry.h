/* VorlaFileEntry: a file-name field. A history entry followed by a
 * "Browse..." button that opens a file selector; file lists dragged from
 * a file manager ("text/uri-list") drop onto it.
 *
 * Relative names are completed against the default directory, or the
 * current one; a leading "~" stands for the home directory. */
#ifndef VORLA_FILE_ENTRY_H
#define VORLA_FILE_ENTRY_H

#include <gtk/gtk.h>
#include "vorla-entry.h"
#include "vorla-export.h"

VORLA_BEGIN_DECLS

#define VORLA_TYPE_FILE_ENTRY (vorla_file_entry_get_type())
#define VORLA_FILE_ENTRY(obj) (GTK_CHECK_CAST((obj), VORLA_TYPE_FILE_ENTRY, VorlaFileEntry))
#define VORLA_FILE_ENTRY_CLASS(klass) \
  (GTK_CHECK_CLASS_CAST((klass), VORLA_TYPE_FILE_ENTRY, VorlaFileEntryClass))
#define VORLA_IS_FILE_ENTRY(obj) (GTK_CHECK_TYPE((obj), VORLA_TYPE_FILE_ENTRY))
#define VORLA_IS_FILE_ENTRY_CLASS(klass) (GTK_CHECK_CLASS_TYPE((klass), VORLA_TYPE_FILE_ENTRY))

typedef struct _VorlaFileEntry VorlaFileEntry;
typedef struct _VorlaFileEntryClass VorlaFileEntryClass;

struct _VorlaFileEntry {
  GtkHBox hbox;
  gchar *browse_dialog_title; /* owned; NULL: "Select file" */
  gchar *default_path;        /* owned; resolved absolute directory, or NULL */
  GtkWidget *fsw;             /* the open file selector, or NULL */
  gboolean is_modal;          /* the next selector is modal */
  gboolean directory_entry;   /* the field names a directory */
  GtkWidget *gentry;          /* the inner VorlaEntry */
};

struct _VorlaFileEntryClass {
  GtkHBoxClass parent_class;
  /* The button was clicked; the default handler opens the selector. */
  void (*browse_clicked)(VorlaFileEntry *fentry);
};

VORLA_EXPORT GtkType vorla_file_entry_get_type(void);
/* Both arguments may be NULL. */
VORLA_EXPORT GtkWidget *vorla_file_entry_new(const gchar *history_id,
                                             const gchar *browse_dialog_title);
VORLA_EXPORT GtkWidget *vorla_file_entry_vorla_entry(VorlaFileEntry *fentry);
VORLA_EXPORT GtkWidget *vorla_file_entry_gtk_entry(VorlaFileEntry *fentry);
VORLA_EXPORT void vorla_file_entry_set_title(VorlaFileEntry *fentry,
                                             const gchar *browse_dialog_title);
/* A path that cannot be resolved (or NULL) leaves no default path. */
VORLA_EXPORT void vorla_file_entry_set_default_path(VorlaFileEntry *fentry, const gchar *path);
/* The entry's text as an absolute path, or NULL when it is empty or, with
 * file_must_exist, names nothing (a directory entry also accepts the
 * directory a file name lies in). Caller frees with g_free. */
VORLA_EXPORT gchar *vorla_file_entry_get_full_path(VorlaFileEntry *fentry,
                                                   gboolean file_must_exist);
/* Takes effect when the selector is next made. */
VORLA_EXPORT void vorla_file_entry_set_modal(VorlaFileEntry *fentry, gboolean is_modal);
VORLA_EXPORT void vorla_file_entry_set_directory(VorlaFileEntry *fentry, gboolean directory_entry);

VORLA_END_DECLS

#endif
