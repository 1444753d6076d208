/* GtkClock: a label showing a time that updates itself.
 *
 * Three kinds: a stopwatch counting up from a start value, a countdown
 * counting down to a target, and a wall clock showing the local time. The
 * text comes from strftime with the clock's format ("%H:%M:%S" for the
 * first two, "%H:%M" for the wall clock). A stopwatch or countdown starts
 * stopped; a wall clock runs from creation, updating at each full minute,
 * and does not stop. */
#ifndef GTK_CLOCK_H
#define GTK_CLOCK_H

#include <gtk/gtk.h>
#include <time.h>
#include "vorla-export.h"

VORLA_BEGIN_DECLS

#define GTK_TYPE_CLOCK (gtk_clock_get_type())
#define GTK_CLOCK(obj) (GTK_CHECK_CAST((obj), GTK_TYPE_CLOCK, GtkClock))
#define GTK_CLOCK_CLASS(klass) (GTK_CHECK_CLASS_CAST((klass), GTK_TYPE_CLOCK, GtkClockClass))
#define GTK_IS_CLOCK(obj) (GTK_CHECK_TYPE((obj), GTK_TYPE_CLOCK))
#define GTK_IS_CLOCK_CLASS(klass) (GTK_CHECK_CLASS_TYPE((klass), GTK_TYPE_CLOCK))

/* Registered as GTK_TYPE_CLOCK_TYPE. */
typedef enum {
  GTK_CLOCK_INCREASING = 0, /* stopwatch */
  GTK_CLOCK_DECREASING = 1, /* countdown */
  GTK_CLOCK_REALTIME = 2    /* wall clock */
} GtkClockType;

typedef struct _GtkClock GtkClock;
typedef struct _GtkClockClass GtkClockClass;

struct _GtkClock {
  GtkLabel label;

  GtkClockType type;
  gint timer;                   /* the running timeout; -1 when stopped */
  unsigned int update_interval; /* seconds between updates */
  time_t seconds;               /* reference point of the shown value */
  time_t stopped;               /* value shown when last stopped */
  gchar *fmt;                   /* strftime format, owned */
  struct tm *tm;                /* value handed to strftime */
};

struct _GtkClockClass {
  GtkLabelClass parent_class;
};

VORLA_EXPORT GtkType gtk_clock_get_type(void);
VORLA_EXPORT GtkWidget *gtk_clock_new(GtkClockType type);
/* Takes effect at the next update. */
VORLA_EXPORT void gtk_clock_set_format(GtkClock *clock, const gchar *fmt);
/* Elapsed seconds for a stopwatch, remaining ones for a countdown; no
 * effect on a wall clock. */
VORLA_EXPORT void gtk_clock_set_seconds(GtkClock *clock, time_t seconds);
VORLA_EXPORT void gtk_clock_set_update_interval(GtkClock *clock, unsigned int seconds);
VORLA_EXPORT void gtk_clock_start(GtkClock *clock);
VORLA_EXPORT void gtk_clock_stop(GtkClock *clock);

VORLA_END_DECLS

#endif
