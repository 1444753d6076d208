/* VorlaIconEntry: an icon file chosen with a preview button. The button
 * shows the chosen image (or "No Icon"); clicking it opens a dialog with
 * the file entry and an icon selection of the images in the file's
 * directory. Files dropped on the button as a URI list are taken, and the
 * button drags the file's URI to other applications. The file name lives
 * in a VorlaFileEntry that the icon entry owns and shows only in that
 * dialog. */
#ifndef VORLA_ICON_ENTRY_H
#define VORLA_ICON_ENTRY_H

#include <gtk/gtk.h>
#include "vorla-export.h"
#include "vorla-file-entry.h"

VORLA_BEGIN_DECLS

#define VORLA_TYPE_ICON_ENTRY (vorla_icon_entry_get_type())
#define VORLA_ICON_ENTRY(obj) (GTK_CHECK_CAST((obj), VORLA_TYPE_ICON_ENTRY, VorlaIconEntry))
#define VORLA_ICON_ENTRY_CLASS(klass) \
  (GTK_CHECK_CLASS_CAST((klass), VORLA_TYPE_ICON_ENTRY, VorlaIconEntryClass))
#define VORLA_IS_ICON_ENTRY(obj) (GTK_CHECK_TYPE((obj), VORLA_TYPE_ICON_ENTRY))
#define VORLA_IS_ICON_ENTRY_CLASS(klass) (GTK_CHECK_CLASS_TYPE((klass), VORLA_TYPE_ICON_ENTRY))

typedef struct _VorlaIconEntry VorlaIconEntry;
typedef struct _VorlaIconEntryClass VorlaIconEntryClass;

struct _VorlaIconEntry {
  GtkVBox vbox;
  GtkWidget *fentry;      /* the VorlaFileEntry; one extra reference held */
  GtkWidget *pickbutton;  /* the 60 x 60 preview button */
  GtkWidget *pick_dialog; /* the VorlaDialog, made on first use, or NULL */
  gchar *pick_dialog_dir; /* the directory it shows; owned */
};

struct _VorlaIconEntryClass {
  GtkVBoxClass parent_class;
};

VORLA_EXPORT GtkType vorla_icon_entry_get_type(void);
/* history_id and browse_dialog_title (also the pick dialog's) may be NULL. */
VORLA_EXPORT GtkWidget *vorla_icon_entry_new(const gchar *history_id,
                                             const gchar *browse_dialog_title);
VORLA_EXPORT GtkWidget *vorla_icon_entry_vorla_file_entry(VorlaIconEntry *ientry);
VORLA_EXPORT GtkWidget *vorla_icon_entry_vorla_entry(VorlaIconEntry *ientry);
VORLA_EXPORT GtkWidget *vorla_icon_entry_gtk_entry(VorlaIconEntry *ientry);
/* Relative names are taken from that folder of the installed images
 * (NULL: the folder itself). */
VORLA_EXPORT void vorla_icon_entry_set_pixmap_subdir(VorlaIconEntry *ientry, const gchar *subdir);
/* NULL: none. */
VORLA_EXPORT void vorla_icon_entry_set_icon(VorlaIconEntry *ientry, const gchar *filename);
/* The full path of the icon on show, or NULL (also while "No Icon" is
 * shown for a text that names a file). Caller frees with g_free. */
VORLA_EXPORT gchar *vorla_icon_entry_get_filename(VorlaIconEntry *ientry);

VORLA_END_DECLS

#endif
