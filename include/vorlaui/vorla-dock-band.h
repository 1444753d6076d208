/* A dock band: one row or column of dock items inside a dock.
 *
 * Each child is preceded by a gap, its offset; when space runs short the
 * gaps shrink first and then the children. During a drag the band starts
 * every placement again from the arrangement the drag began with, so the
 * layout follows the pointer and moving back restores it. */
#ifndef VORLA_DOCK_BAND_H
#define VORLA_DOCK_BAND_H

#include <gtk/gtk.h>
#include "vorla-export.h"
#include "vorla-dock-item.h"
#include "vorla-dock-layout.h"

VORLA_BEGIN_DECLS

#define VORLA_TYPE_DOCK_BAND (vorla_dock_band_get_type())
#define VORLA_DOCK_BAND(obj) (GTK_CHECK_CAST((obj), VORLA_TYPE_DOCK_BAND, VorlaDockBand))
#define VORLA_DOCK_BAND_CLASS(klass) \
  (GTK_CHECK_CLASS_CAST((klass), VORLA_TYPE_DOCK_BAND, VorlaDockBandClass))
#define VORLA_IS_DOCK_BAND(obj) (GTK_CHECK_TYPE((obj), VORLA_TYPE_DOCK_BAND))
#define VORLA_IS_DOCK_BAND_CLASS(klass) (GTK_CHECK_CLASS_TYPE((klass), VORLA_TYPE_DOCK_BAND))

typedef struct _VorlaDockBand VorlaDockBand;
typedef struct _VorlaDockBandClass VorlaDockBandClass;
typedef struct _VorlaDockBandChild VorlaDockBandChild;

struct _VorlaDockBand {
  GtkContainer container;

  GtkOrientation orientation;
  GList *children; /* of VorlaDockBandChild, in layout order */
  guint num_children;
  GList *floating_child; /* the link of the item dragged inside this band */
  gboolean doing_drag;
  guint max_space_requisition;   /* sum of the children's preferred lengths */
  guint tot_offsets;             /* sum of the children's requested offsets */
  GtkAllocation drag_allocation; /* the band's allocation at drag start */

  unsigned int new_for_drag : 1;
};

struct _VorlaDockBandClass {
  GtkContainerClass parent_class;
};

struct _VorlaDockBandChild {
  GtkWidget *widget;
  guint offset;      /* requested gap before the child */
  guint real_offset; /* gap given by the last allocation */
  guint drag_offset; /* gap at drag start */
  GtkAllocation drag_allocation;
  guint prev_space; /* room to move towards the band's start */
  guint foll_space; /* room to move towards the band's end */
  guint drag_prev_space, drag_foll_space;
  gint max_space_requisition; /* preferred length along the band */
};

VORLA_EXPORT GtkType vorla_dock_band_get_type(void);
VORLA_EXPORT GtkWidget *vorla_dock_band_new(void);
VORLA_EXPORT void vorla_dock_band_set_orientation(VorlaDockBand *band, GtkOrientation orientation);
VORLA_EXPORT GtkOrientation vorla_dock_band_get_orientation(VorlaDockBand *band);
/* FALSE when the band does not admit the item or the item refuses the
 * band's orientation; position -1 (or beyond the end) appends. */
VORLA_EXPORT gboolean vorla_dock_band_insert(VorlaDockBand *band, GtkWidget *child, guint offset,
                                             gint position);
VORLA_EXPORT gboolean vorla_dock_band_prepend(VorlaDockBand *band, GtkWidget *child, guint offset);
VORLA_EXPORT gboolean vorla_dock_band_append(VorlaDockBand *band, GtkWidget *child, guint offset);
VORLA_EXPORT void vorla_dock_band_move_child(VorlaDockBand *band, GList *old_child, guint new_num);
VORLA_EXPORT void vorla_dock_band_set_child_offset(VorlaDockBand *band, GtkWidget *child,
                                                   guint offset);
VORLA_EXPORT guint vorla_dock_band_get_child_offset(VorlaDockBand *band, GtkWidget *child);
VORLA_EXPORT guint vorla_dock_band_get_num_children(VorlaDockBand *band);
VORLA_EXPORT void vorla_dock_band_drag_begin(VorlaDockBand *band, VorlaDockItem *item);
/* TRUE when the item was placed in this band at (x, y), in the
 * coordinates of the band's parent window. */
VORLA_EXPORT gboolean vorla_dock_band_drag_to(VorlaDockBand *band, VorlaDockItem *item, gint x,
                                              gint y);
VORLA_EXPORT void vorla_dock_band_drag_end(VorlaDockBand *band, VorlaDockItem *item);
/* The first dock item of that name, or NULL; position and offset may be NULL. */
VORLA_EXPORT VorlaDockItem *vorla_dock_band_get_item_by_name(VorlaDockBand *band, const gchar *name,
                                                             guint *position_return,
                                                             guint *offset_return);
VORLA_EXPORT void vorla_dock_band_layout_add(VorlaDockBand *band, VorlaDockLayout *layout,
                                             VorlaDockPlacement placement, guint band_num);

VORLA_END_DECLS

#endif
