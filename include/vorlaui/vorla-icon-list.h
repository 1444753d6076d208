/* The icon list: a vertically scrolled grid of icons, each an image item
 * with a caption item below it, on a plain canvas. Icons are addressed by
 * index (0 first). Lines fill the widget's width; freeze and thaw batch
 * changes into one layout; every icon carries a user pointer.
 *
 * Selection follows the list's selection mode: single (a click toggles
 * the icon and clears the others), browse (one icon stays selected),
 * multiple (Shift extends a range, Control toggles one icon, a drag on
 * empty space selects with a rubber band that scrolls the list when it
 * leaves the window; GTK 2's GTK_SELECTION_EXTENDED is the same mode) or
 * none (nothing is selected, by clicks or by calls).
 *
 * Signals: "select_icon" and "unselect_icon" (gint index, GdkEvent *event
 * or NULL; the caption has changed already when a handler runs) and
 * "text_changed" (gint index, const gchar *text: a caption was edited;
 * return FALSE to keep the old caption).
 *
 * Arguments: "hadjustment" and "vadjustment" (GtkAdjustment). */
#ifndef VORLA_ICON_LIST_H
#define VORLA_ICON_LIST_H

#include "gdk_imlib.h"
#include "vorla-canvas-image.h"
#include "vorla-canvas.h"
#include "vorla-export.h"
#include "vorla-icon-item.h"

VORLA_BEGIN_DECLS

#define VORLA_TYPE_ICON_LIST (vorla_icon_list_get_type())
#define VORLA_ICON_LIST(obj) (GTK_CHECK_CAST((obj), VORLA_TYPE_ICON_LIST, VorlaIconList))
#define VORLA_ICON_LIST_CLASS(klass) \
  (GTK_CHECK_CLASS_CAST((klass), VORLA_TYPE_ICON_LIST, VorlaIconListClass))
#define VORLA_IS_ICON_LIST(obj) (GTK_CHECK_TYPE((obj), VORLA_TYPE_ICON_LIST))
#define IS_GIL(obj) VORLA_IS_ICON_LIST(obj)

/* Flags of vorla_icon_list_new and vorla_icon_list_construct. */
#define VORLA_ICON_LIST_IS_EDITABLE 1
#define VORLA_ICON_LIST_STATIC_TEXT 2

typedef enum {
  VORLA_ICON_LIST_ICONS,
  VORLA_ICON_LIST_TEXT_BELOW,
  VORLA_ICON_LIST_TEXT_RIGHT
} VorlaIconListMode;

typedef struct _VorlaIconList VorlaIconList;
typedef struct _VorlaIconListClass VorlaIconListClass;

/* One icon; owned by the list. */
typedef struct {
  VorlaCanvasImage *image;
  VorlaIconTextItem *caption;
  gpointer data;
  GtkDestroyNotify destroy; /* for data, or NULL */
} VorlaIconListIcon;

/* One line of the layout; owned by the list. */
typedef struct {
  int y;             /* top, canvas pixels */
  int icon_height;   /* the line's tallest image */
  int text_height;   /* the line's tallest caption */
  GList *line_icons; /* of VorlaIconListIcon pointers, not owned */
} VorlaIconListLine;

struct _VorlaIconList {
  VorlaCanvas canvas;
  GtkAdjustment *vadjustment; /* one reference held */
  GtkAdjustment *hadjustment; /* or NULL; one reference held */
  int icons;
  GList *icon_records; /* of VorlaIconListIcon pointers, in index order */
  int frozen;          /* freeze nesting */
  int layout_stale;    /* the lines must be laid out again */
  int row_spacing;     /* pixels between lines */
  int col_spacing;     /* pixels between cells */
  int text_spacing;    /* pixels between an image and its caption */
  int icon_border;
  char *separators;
  VorlaIconListMode list_mode;
  GtkSelectionMode selection_mode;
  GList *selection;            /* indices of the selected icons, in selection order */
  GList *band_saved_selection; /* the selection a rubber band with Shift or Control keeps */
  int icon_width;              /* of a cell */
  unsigned int editable_captions : 1;
  unsigned int static_captions : 1;
  int range_anchor;                      /* where the last click selection happened */
  VorlaIconListIcon *pressed_icon;       /* of the last press that waits for its release */
  int scroll_timer;                      /* the rubber band's auto-scroll, or -1 */
  int scroll_step;                       /* pixels per auto-scroll tick */
  double band_pointer_x, band_pointer_y; /* the pointer outside the window */
  GList *lines;                          /* of VorlaIconListLine pointers, top first */
  int layout_height;                     /* of all lines, at least the window's */
  double band_start_x, band_start_y;     /* world point where the band started */
  VorlaCanvasItem *band_rect;            /* the rubber band, while it runs */
};

struct _VorlaIconListClass {
  VorlaCanvasClass parent_class;

  void (*select_icon)(VorlaIconList *gil, gint num, GdkEvent *event);
  void (*unselect_icon)(VorlaIconList *gil, gint num, GdkEvent *event);
  gboolean (*text_changed)(VorlaIconList *gil, gint num, const char *new_text);
};

VORLA_EXPORT GtkType vorla_icon_list_get_type(void);
/* A list of cells icon_width wide scrolled by adj (NULL for a new one);
 * of flags only VORLA_ICON_LIST_IS_EDITABLE counts. */
VORLA_EXPORT GtkWidget *vorla_icon_list_new(guint icon_width, GtkAdjustment *adj, guint flags);
VORLA_EXPORT GtkWidget *vorla_icon_list_new_flags(guint icon_width, GtkAdjustment *adj,
                                                  guint flags);
VORLA_EXPORT void vorla_icon_list_construct(VorlaIconList *gil, guint icon_width,
                                            GtkAdjustment *adj, guint flags);
VORLA_EXPORT void vorla_icon_list_set_hadjustment(VorlaIconList *gil, GtkAdjustment *hadj);
VORLA_EXPORT void vorla_icon_list_set_vadjustment(VorlaIconList *gil, GtkAdjustment *vadj);
/* Changes between freeze and thaw are laid out once, at the thaw. */
VORLA_EXPORT void vorla_icon_list_freeze(VorlaIconList *gil);
VORLA_EXPORT void vorla_icon_list_thaw(VorlaIconList *gil);
/* The image stays the caller's and must live as long as the icon. */
VORLA_EXPORT void vorla_icon_list_insert_imlib(VorlaIconList *gil, int pos, GdkImlibImage *im,
                                               const char *text);
/* The image loaded from the file goes with the icon; nothing is inserted
 * when the file cannot be loaded. */
VORLA_EXPORT void vorla_icon_list_insert(VorlaIconList *gil, int pos, const char *icon_filename,
                                         const char *text);
/* The new icon's index. */
VORLA_EXPORT int vorla_icon_list_append_imlib(VorlaIconList *gil, GdkImlibImage *im,
                                              const char *text);
/* The new icon's index, or -1 when the file cannot be loaded. */
VORLA_EXPORT int vorla_icon_list_append(VorlaIconList *gil, const char *icon_filename,
                                        const char *text);
VORLA_EXPORT void vorla_icon_list_clear(VorlaIconList *gil);
VORLA_EXPORT void vorla_icon_list_remove(VorlaIconList *gil, int pos);
VORLA_EXPORT void vorla_icon_list_set_selection_mode(VorlaIconList *gil, GtkSelectionMode mode);
VORLA_EXPORT void vorla_icon_list_select_icon(VorlaIconList *gil, int pos);
VORLA_EXPORT void vorla_icon_list_unselect_icon(VorlaIconList *gil, int pos);
/* Unselects every icon but keep (may be NULL); the index of keep, or 0. */
VORLA_EXPORT int vorla_icon_list_unselect_all(VorlaIconList *gil, GdkEvent *event,
                                              VorlaIconListIcon *keep);
VORLA_EXPORT void vorla_icon_list_set_icon_width(VorlaIconList *gil, int w);
VORLA_EXPORT void vorla_icon_list_set_row_spacing(VorlaIconList *gil, int pixels);
VORLA_EXPORT void vorla_icon_list_set_col_spacing(VorlaIconList *gil, int pixels);
VORLA_EXPORT void vorla_icon_list_set_text_spacing(VorlaIconList *gil, int pixels);
VORLA_EXPORT void vorla_icon_list_set_icon_border(VorlaIconList *gil, int pixels);
VORLA_EXPORT void vorla_icon_list_set_separators(VorlaIconList *gil, const char *sep);
/* destroy (may be NULL) is called with data when the icon goes; a value
 * set before is replaced without its destroy being called. */
VORLA_EXPORT void vorla_icon_list_set_icon_data_full(VorlaIconList *gil, int pos, gpointer data,
                                                     GtkDestroyNotify destroy);
VORLA_EXPORT void vorla_icon_list_set_icon_data(VorlaIconList *gil, int pos, gpointer data);
VORLA_EXPORT gpointer vorla_icon_list_get_icon_data(VorlaIconList *gil, int pos);
/* The first icon with the data, or -1. */
VORLA_EXPORT int vorla_icon_list_find_icon_from_data(VorlaIconList *gil, gpointer data);
VORLA_EXPORT int vorla_icon_list_get_items_per_line(VorlaIconList *gil);
/* Scrolls the icon's line into view: yalign 0 at the top, 1 at the bottom. */
VORLA_EXPORT void vorla_icon_list_moveto(VorlaIconList *gil, int pos, double yalign);
VORLA_EXPORT GtkVisibility vorla_icon_list_icon_is_visible(VorlaIconList *gil, int pos);
/* The icon at a window point, or -1. */
VORLA_EXPORT int vorla_icon_list_get_icon_at(VorlaIconList *gil, int x, int y);

VORLA_END_DECLS

#endif
