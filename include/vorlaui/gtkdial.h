/* GtkDial: a circular gauge showing the value of an adjustment.
 *
 * A scale of tick marks over 240 degrees, a triangular pointer at the
 * adjustment's value and the value as a percentage of the upper bound
 * below the centre. Dragging the pointer with a mouse button changes the
 * value, unless the dial is view-only; the update policy says when the
 * adjustment hears of it (continuous: at once; discontinuous: at release;
 * delayed: 300 ms after the last movement, or at release). */
#ifndef GTK_DIAL_H
#define GTK_DIAL_H

#include <gtk/gtk.h>
#include "vorla-export.h"

VORLA_BEGIN_DECLS

#define GTK_TYPE_DIAL (gtk_dial_get_type())
#define GTK_DIAL(obj) (GTK_CHECK_CAST((obj), GTK_TYPE_DIAL, GtkDial))
#define GTK_DIAL_CLASS(klass) (GTK_CHECK_CLASS_CAST((klass), GTK_TYPE_DIAL, GtkDialClass))
#define GTK_IS_DIAL(obj) (GTK_CHECK_TYPE((obj), GTK_TYPE_DIAL))
#define GTK_IS_DIAL_CLASS(klass) (GTK_CHECK_CLASS_TYPE((klass), GTK_TYPE_DIAL))

typedef struct _GtkDial GtkDial;
typedef struct _GtkDialClass GtkDialClass;

struct _GtkDial {
  GtkWidget widget;

  GdkPixmap *offscreen; /* the dial's picture, also the window's background */
  GtkAdjustment *adjustment;

  unsigned int update_policy : 2; /* a GtkUpdateType */
  unsigned int view_only : 1;
  guint8 held_button; /* the button holding the pointer; 0 when none */

  gint dial_radius;
  gint needle_width; /* width of the pointer's base, length of long ticks */
  guint32 delay_timer;

  gfloat needle_angle; /* radians; 0 points right, counter-clockwise */
  gfloat percent;      /* value / upper */

  gfloat last_value;
  gfloat last_lower;
  gfloat last_upper;
};

struct _GtkDialClass {
  GtkWidgetClass parent_class;
};

VORLA_EXPORT GtkType gtk_dial_get_type(void);
/* adjustment NULL: a new adjustment with all six numbers 0. */
VORLA_EXPORT GtkWidget *gtk_dial_new(GtkAdjustment *adjustment);
VORLA_EXPORT GtkAdjustment *gtk_dial_get_adjustment(GtkDial *dial);
VORLA_EXPORT void gtk_dial_set_view_only(GtkDial *dial, gboolean view_only);
VORLA_EXPORT void gtk_dial_set_update_policy(GtkDial *dial, GtkUpdateType policy);
VORLA_EXPORT void gtk_dial_set_adjustment(GtkDial *dial, GtkAdjustment *adjustment);
/* Only a percentage below 1.0 is taken; returns the adjustment's value. */
VORLA_EXPORT gfloat gtk_dial_set_percentage(GtkDial *dial, gfloat percent);
VORLA_EXPORT gfloat gtk_dial_get_percentage(GtkDial *dial);
/* Only a value below the upper bound is taken; returns the percentage. */
VORLA_EXPORT gfloat gtk_dial_set_value(GtkDial *dial, gfloat value);
VORLA_EXPORT gfloat gtk_dial_get_value(GtkDial *dial);

VORLA_END_DECLS

#endif
