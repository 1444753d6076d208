/* A dock layout: where each item of a dock stands, and the one-line
 * layout string that saves and restores it.
 *
 * Every record names a dock item and its placement: side, band, position
 * in the band and offset, or the screen position and orientation of its
 * floating window. Records and their item references belong to the
 * layout. A NULL or wrong-typed layout, item or dock fails the
 * function's argument check. */
#ifndef VORLA_DOCK_LAYOUT_H
#define VORLA_DOCK_LAYOUT_H

#include <gtk/gtk.h>
#include "vorla-export.h"
#include "vorla-dock-item.h"

VORLA_BEGIN_DECLS

/* Registered as GTK_TYPE_VORLA_DOCK_PLACEMENT. */
typedef enum {
  VORLA_DOCK_TOP = 0,
  VORLA_DOCK_RIGHT = 1,
  VORLA_DOCK_BOTTOM = 2,
  VORLA_DOCK_LEFT = 3,
  VORLA_DOCK_FLOATING = 4
} VorlaDockPlacement;

#define VORLA_TYPE_DOCK_LAYOUT (vorla_dock_layout_get_type())
#define VORLA_DOCK_LAYOUT(obj) (GTK_CHECK_CAST((obj), VORLA_TYPE_DOCK_LAYOUT, VorlaDockLayout))
#define VORLA_DOCK_LAYOUT_CLASS(klass) \
  (GTK_CHECK_CLASS_CAST((klass), VORLA_TYPE_DOCK_LAYOUT, VorlaDockLayoutClass))
#define VORLA_IS_DOCK_LAYOUT(obj) (GTK_CHECK_TYPE((obj), VORLA_TYPE_DOCK_LAYOUT))
#define VORLA_IS_DOCK_LAYOUT_CLASS(klass) (GTK_CHECK_CLASS_TYPE((klass), VORLA_TYPE_DOCK_LAYOUT))

typedef struct _VorlaDock VorlaDock;
typedef struct _VorlaDockLayout VorlaDockLayout;
typedef struct _VorlaDockLayoutClass VorlaDockLayoutClass;
typedef struct _VorlaDockLayoutItem VorlaDockLayoutItem;

struct _VorlaDockLayoutItem {
  VorlaDockItem *item; /* the layout holds a reference on it */
  VorlaDockPlacement placement;
  /* The meaning of the three numbers follows placement. */
  union {
    struct {
      gint x;
      gint y;
      GtkOrientation orientation;
    } floating;
    struct {
      gint band_num;
      gint band_position;
      gint offset;
    } docked;
  } position;
};

struct _VorlaDockLayout {
  GtkObject object;
  GList *items; /* of VorlaDockLayoutItem; new records at the front */
};

struct _VorlaDockLayoutClass {
  GtkObjectClass parent_class;
};

VORLA_EXPORT GtkType vorla_dock_layout_get_type(void);
VORLA_EXPORT VorlaDockLayout *vorla_dock_layout_new(void);
/* Puts a new record at the front; always TRUE. */
VORLA_EXPORT gboolean vorla_dock_layout_add_item(VorlaDockLayout *layout, VorlaDockItem *item,
                                                 VorlaDockPlacement placement, gint band_num,
                                                 gint band_position, gint offset);
VORLA_EXPORT gboolean vorla_dock_layout_add_floating_item(VorlaDockLayout *layout,
                                                          VorlaDockItem *item, gint x, gint y,
                                                          GtkOrientation orientation);
/* The layout's own record (do not free) or NULL. */
VORLA_EXPORT VorlaDockLayoutItem *vorla_dock_layout_get_item(VorlaDockLayout *layout,
                                                             VorlaDockItem *item);
VORLA_EXPORT VorlaDockLayoutItem *vorla_dock_layout_get_item_by_name(VorlaDockLayout *layout,
                                                                     const gchar *name);
VORLA_EXPORT gboolean vorla_dock_layout_remove_item(VorlaDockLayout *layout, VorlaDockItem *item);
VORLA_EXPORT gboolean vorla_dock_layout_remove_item_by_name(VorlaDockLayout *layout,
                                                            const gchar *name);
/* Places every recorded item in the dock; FALSE for an empty layout. */
VORLA_EXPORT gboolean vorla_dock_layout_add_to_dock(VorlaDockLayout *layout, VorlaDock *dock);
/* The layout string, or NULL for an empty layout; the caller frees it with g_free. */
VORLA_EXPORT gchar *vorla_dock_layout_create_string(VorlaDockLayout *layout);
/* Updates the records of the items named in string; FALSE for a malformed
 * string (records updated before the fault keep their new values). */
VORLA_EXPORT gboolean vorla_dock_layout_parse_string(VorlaDockLayout *layout, const gchar *string);

VORLA_END_DECLS

#endif
