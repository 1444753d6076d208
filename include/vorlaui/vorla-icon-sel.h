/* The icon selection: a box that shows the image files of one or more
 * directories as thumbnails of at most 48 x 48 pixels in an icon list
 * (its public field gil), captioned with their file names, and tells which
 * file is selected. Each icon's data is its file's full path.
 *
 * Directories are added first (vorla_icon_selection_add_directory, or the
 * library's own image folder with vorla_icon_selection_add_defaults); then
 * vorla_icon_selection_show_icons loads them, showing its progress, and
 * runs the main loop between files, so that the user can work meanwhile. */
#ifndef VORLA_ICON_SEL_H
#define VORLA_ICON_SEL_H

#include <gtk/gtk.h>

#include "vorla-export.h"

VORLA_BEGIN_DECLS

#define VORLA_TYPE_ICON_SELECTION (vorla_icon_selection_get_type())
#define VORLA_ICON_SELECTION(obj) \
  (GTK_CHECK_CAST((obj), VORLA_TYPE_ICON_SELECTION, VorlaIconSelection))
#define VORLA_ICON_SELECTION_CLASS(klass) \
  (GTK_CHECK_CLASS_CAST((klass), VORLA_TYPE_ICON_SELECTION, VorlaIconSelectionClass))
#define VORLA_IS_ICON_SELECTION(obj) (GTK_CHECK_TYPE((obj), VORLA_TYPE_ICON_SELECTION))

typedef struct _VorlaIconSelection VorlaIconSelection;
typedef struct _VorlaIconSelectionClass VorlaIconSelectionClass;

struct _VorlaIconSelection {
  GtkVBox vbox;
  GtkWidget *box;
  GtkWidget *gil;   /* the VorlaIconList */
  GList *file_list; /* paths waiting to be loaded, in strcmp order; owned */
  int stop_loading; /* asks a running load to stop */
};

struct _VorlaIconSelectionClass {
  GtkVBoxClass parent_class;
};

VORLA_EXPORT GtkType vorla_icon_selection_get_type(void);
VORLA_EXPORT GtkWidget *vorla_icon_selection_new(void);
/* Adds the images of the library's "pixmaps" data folder. */
VORLA_EXPORT void vorla_icon_selection_add_defaults(VorlaIconSelection *gis);
/* Adds the directory's image files (not its dot-files nor its
 * sub-directories) to the files waiting to be loaded. */
VORLA_EXPORT void vorla_icon_selection_add_directory(VorlaIconSelection *gis, const gchar *dir);
/* Loads every waiting file into the icon list. */
VORLA_EXPORT void vorla_icon_selection_show_icons(VorlaIconSelection *gis);
/* A running load stops after its current file; the rest keep waiting. */
VORLA_EXPORT void vorla_icon_selection_stop_loading(VorlaIconSelection *gis);
/* Empties the icon list and, with drop_pending, the waiting files. */
VORLA_EXPORT void vorla_icon_selection_clear(VorlaIconSelection *gis, gboolean drop_pending);
/* The selected file's full path or, without whole_path, its base name;
 * NULL when nothing is selected. Owned by the icon. */
VORLA_EXPORT const gchar *vorla_icon_selection_get_icon(VorlaIconSelection *gis,
                                                        gboolean whole_path);
/* Selects the first icon whose file has the base name. */
VORLA_EXPORT void vorla_icon_selection_select_icon(VorlaIconSelection *gis, const gchar *filename);

VORLA_END_DECLS

#endif
