/* A dock item: the movable container that holds one widget inside a dock.
 *
 * It draws a frame around its child and, unless locked, a 10-pixel handle
 * at its leading edge. Button 1 on the handle starts a drag, reported
 * through the item's "dock_drag_begin", "dock_drag_motion" and
 * "dock_drag_end" signals; the dock decides where the item goes. The item
 * knows how to float in a top-level window of its own and how to come
 * back into a parent. */
#ifndef VORLA_DOCK_ITEM_H
#define VORLA_DOCK_ITEM_H

#include <gtk/gtk.h>
#include "vorla-export.h"

VORLA_BEGIN_DECLS

#define VORLA_TYPE_DOCK_ITEM (vorla_dock_item_get_type())
#define VORLA_DOCK_ITEM(obj) (GTK_CHECK_CAST((obj), VORLA_TYPE_DOCK_ITEM, VorlaDockItem))
#define VORLA_DOCK_ITEM_CLASS(klass) \
  (GTK_CHECK_CLASS_CAST((klass), VORLA_TYPE_DOCK_ITEM, VorlaDockItemClass))
#define VORLA_IS_DOCK_ITEM(obj) (GTK_CHECK_TYPE((obj), VORLA_TYPE_DOCK_ITEM))
#define VORLA_IS_DOCK_ITEM_CLASS(klass) (GTK_CHECK_CLASS_TYPE((klass), VORLA_TYPE_DOCK_ITEM))

/* Registered as GTK_TYPE_VORLA_DOCK_ITEM_BEHAVIOR. */
typedef enum {
  VORLA_DOCK_ITEM_BEH_NORMAL = 0,
  VORLA_DOCK_ITEM_BEH_EXCLUSIVE = 1 << 0, /* wants a band of its own */
  VORLA_DOCK_ITEM_BEH_NEVER_FLOATING = 1 << 1,
  VORLA_DOCK_ITEM_BEH_NEVER_VERTICAL = 1 << 2,
  VORLA_DOCK_ITEM_BEH_NEVER_HORIZONTAL = 1 << 3,
  VORLA_DOCK_ITEM_BEH_LOCKED = 1 << 4 /* no handle, no drag */
} VorlaDockItemBehavior;

typedef struct _VorlaDockItem VorlaDockItem;
typedef struct _VorlaDockItemClass VorlaDockItemClass;

struct _VorlaDockItem {
  GtkBin bin;

  gchar *name;
  GdkWindow *bin_window;   /* holds the frame, the handle and the child */
  GdkWindow *float_window; /* the top-level window while floating */
  GtkShadowType shadow_type;
  GtkOrientation orientation;
  VorlaDockItemBehavior behavior;

  unsigned int float_window_mapped : 1;
  unsigned int is_floating : 1;
  unsigned int in_drag : 1;
  unsigned int grab_lost : 1; /* private: a grab in the running drag failed */

  gint dragoff_x, dragoff_y; /* pointer position in the item at drag start */
  gint float_x, float_y;     /* last screen position of the floating window */
};

struct _VorlaDockItemClass {
  GtkBinClass parent_class;

  void (*dock_drag_begin)(VorlaDockItem *item);
  void (*dock_drag_motion)(VorlaDockItem *item, gint x, gint y);
  void (*dock_drag_end)(VorlaDockItem *item);
  void (*dock_detach)(VorlaDockItem *item);
};

VORLA_EXPORT GtkType vorla_dock_item_get_type(void);
/* A new item named name (copied) with the behavior flags. */
VORLA_EXPORT GtkWidget *vorla_dock_item_new(const gchar *name, VorlaDockItemBehavior behavior);
VORLA_EXPORT GtkWidget *vorla_dock_item_get_child(VorlaDockItem *dock_item);
/* A copy of the item's name; the caller frees it with g_free. */
VORLA_EXPORT gchar *vorla_dock_item_get_name(VorlaDockItem *dock_item);
VORLA_EXPORT void vorla_dock_item_set_shadow_type(VorlaDockItem *dock_item, GtkShadowType type);
VORLA_EXPORT GtkShadowType vorla_dock_item_get_shadow_type(VorlaDockItem *dock_item);
/* FALSE when the behavior forbids the orientation. */
VORLA_EXPORT gboolean vorla_dock_item_set_orientation(VorlaDockItem *dock_item,
                                                      GtkOrientation orientation);
VORLA_EXPORT GtkOrientation vorla_dock_item_get_orientation(VorlaDockItem *dock_item);
VORLA_EXPORT VorlaDockItemBehavior vorla_dock_item_get_behavior(VorlaDockItem *dock_item);
/* Grabs the pointer for a drag; gives up after a few refusals. */
VORLA_EXPORT void vorla_dock_item_grab_pointer(VorlaDockItem *item);
/* Makes the item float at screen position (x, y); FALSE for a never-floating item. */
VORLA_EXPORT gboolean vorla_dock_item_detach(VorlaDockItem *item, gint x, gint y);
/* Brings a floating item back into parent; x and y are not used. */
VORLA_EXPORT void vorla_dock_item_attach(VorlaDockItem *item, GtkWidget *parent, gint x, gint y);
VORLA_EXPORT void vorla_dock_item_drag_floating(VorlaDockItem *item, gint x, gint y);
/* The size the item needs with its handle, whether locked or not. */
VORLA_EXPORT void vorla_dock_item_handle_size_request(VorlaDockItem *item,
                                                      GtkRequisition *requisition);
VORLA_EXPORT void vorla_dock_item_get_floating_position(VorlaDockItem *item, gint *x, gint *y);

VORLA_END_DECLS

#endif
