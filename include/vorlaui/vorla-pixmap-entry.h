/* VorlaPixmapEntry: an image file chosen with a preview. A file entry
 * under a scrolled preview of the chosen image; the file selector gets a
 * preview frame too, image files dropped on the preview are taken, and the
 * previewed file can be dragged out. The preview follows the text at once
 * and then at most once a second. */
#ifndef VORLA_PIXMAP_ENTRY_H
#define VORLA_PIXMAP_ENTRY_H

#include <gtk/gtk.h>
#include "vorla-export.h"
#include "vorla-file-entry.h"

VORLA_BEGIN_DECLS

#define VORLA_TYPE_PIXMAP_ENTRY (vorla_pixmap_entry_get_type())
#define VORLA_PIXMAP_ENTRY(obj) (GTK_CHECK_CAST((obj), VORLA_TYPE_PIXMAP_ENTRY, VorlaPixmapEntry))
#define VORLA_PIXMAP_ENTRY_CLASS(klass) \
  (GTK_CHECK_CLASS_CAST((klass), VORLA_TYPE_PIXMAP_ENTRY, VorlaPixmapEntryClass))
#define VORLA_IS_PIXMAP_ENTRY(obj) (GTK_CHECK_TYPE((obj), VORLA_TYPE_PIXMAP_ENTRY))
#define VORLA_IS_PIXMAP_ENTRY_CLASS(klass) (GTK_CHECK_CLASS_TYPE((klass), VORLA_TYPE_PIXMAP_ENTRY))

typedef struct _VorlaPixmapEntry VorlaPixmapEntry;
typedef struct _VorlaPixmapEntryClass VorlaPixmapEntryClass;

struct _VorlaPixmapEntry {
  GtkVBox vbox;
  GtkWidget *fentry;     /* the VorlaFileEntry */
  gboolean do_preview;   /* the preview area is shown */
  GtkWidget *preview;    /* a label "No Image", or a VorlaPixmap of the image */
  GtkWidget *preview_sw; /* the scrolled preview area */
  gchar *last_preview;   /* full path of the image shown, NULL with the label; owned */
};

struct _VorlaPixmapEntryClass {
  GtkVBoxClass parent_class;
};

VORLA_EXPORT GtkType vorla_pixmap_entry_get_type(void);
/* history_id and browse_dialog_title may be NULL. */
VORLA_EXPORT GtkWidget *vorla_pixmap_entry_new(const gchar *history_id,
                                               const gchar *browse_dialog_title,
                                               gboolean do_preview);
VORLA_EXPORT GtkWidget *vorla_pixmap_entry_vorla_file_entry(VorlaPixmapEntry *pentry);
VORLA_EXPORT GtkWidget *vorla_pixmap_entry_vorla_entry(VorlaPixmapEntry *pentry);
VORLA_EXPORT GtkWidget *vorla_pixmap_entry_gtk_entry(VorlaPixmapEntry *pentry);
/* Relative names are taken from that folder of the installed images
 * (NULL: the folder itself). */
VORLA_EXPORT void vorla_pixmap_entry_set_pixmap_subdir(VorlaPixmapEntry *pentry,
                                                       const gchar *subdir);
VORLA_EXPORT void vorla_pixmap_entry_set_preview(VorlaPixmapEntry *pentry, gboolean do_preview);
VORLA_EXPORT void vorla_pixmap_entry_set_preview_size(VorlaPixmapEntry *pentry, gint preview_w,
                                                      gint preview_h);
/* The full path of the image on show, or NULL (also while "No Image" is
 * shown for a file that exists). Caller frees with g_free. */
VORLA_EXPORT gchar *vorla_pixmap_entry_get_filename(VorlaPixmapEntry *pentry);

VORLA_END_DECLS

#endif
