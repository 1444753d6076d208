/* The dock: a client area surrounded by bands of dock items on its four
 * sides, plus items floating in their own windows.
 *
 * The dock follows every item's drag and decides whether the item joins a
 * band, opens a new band or floats; it emits "layout_changed" after every
 * change of arrangement. */
#ifndef VORLA_DOCK_H
#define VORLA_DOCK_H

#include <gtk/gtk.h>
#include "vorla-export.h"
#include "vorla-dock-band.h"
#include "vorla-dock-item.h"
#include "vorla-dock-layout.h"

VORLA_BEGIN_DECLS

#define VORLA_TYPE_DOCK (vorla_dock_get_type())
#define VORLA_DOCK(obj) (GTK_CHECK_CAST((obj), VORLA_TYPE_DOCK, VorlaDock))
#define VORLA_DOCK_CLASS(klass) (GTK_CHECK_CLASS_CAST((klass), VORLA_TYPE_DOCK, VorlaDockClass))
#define VORLA_IS_DOCK(obj) (GTK_CHECK_TYPE((obj), VORLA_TYPE_DOCK))
#define VORLA_IS_DOCK_CLASS(klass) (GTK_CHECK_CLASS_TYPE((klass), VORLA_TYPE_DOCK))

typedef struct _VorlaDockClass VorlaDockClass;

struct _VorlaDock {
  GtkContainer container;

  GtkWidget *client_area;
  /* Top and left lists run from the window edge inwards, bottom and right
   * lists from the client area outwards. */
  GList *top_bands;
  GList *bottom_bands;
  GList *right_bands;
  GList *left_bands;
  GList *floating_children;  /* of VorlaDockItem, newest first */
  GtkAllocation client_rect; /* where the client area was last placed */

  unsigned int floating_items_allowed : 1;
};

struct _VorlaDockClass {
  GtkContainerClass parent_class;

  void (*layout_changed)(VorlaDock *dock);
};

VORLA_EXPORT GtkType vorla_dock_get_type(void);
VORLA_EXPORT GtkWidget *vorla_dock_new(void);
VORLA_EXPORT void vorla_dock_allow_floating_items(VorlaDock *dock, gboolean enable);
VORLA_EXPORT void vorla_dock_add_item(VorlaDock *dock, VorlaDockItem *item,
                                      VorlaDockPlacement placement, guint band_num, gint position,
                                      guint offset, gboolean in_new_band);
VORLA_EXPORT void vorla_dock_add_floating_item(VorlaDock *dock, VorlaDockItem *item, gint x, gint y,
                                               GtkOrientation orientation);
VORLA_EXPORT void vorla_dock_set_client_area(VorlaDock *dock, GtkWidget *widget);
VORLA_EXPORT GtkWidget *vorla_dock_get_client_area(VorlaDock *dock);
/* The item of that name or NULL; any out-pointer may be NULL. */
VORLA_EXPORT VorlaDockItem *vorla_dock_get_item_by_name(VorlaDock *dock, const gchar *name,
                                                        VorlaDockPlacement *placement_return,
                                                        guint *num_band_return,
                                                        guint *band_position_return,
                                                        guint *offset_return);
/* A new layout of the current arrangement; the caller unrefs it. */
VORLA_EXPORT VorlaDockLayout *vorla_dock_get_layout(VorlaDock *dock);
VORLA_EXPORT gboolean vorla_dock_add_from_layout(VorlaDock *dock, VorlaDockLayout *layout);

VORLA_END_DECLS

#endif
