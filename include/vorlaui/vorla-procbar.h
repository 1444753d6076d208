/* VorlaProcBar: a set of values shown as one bar cut into coloured
 * segments whose lengths are proportional to the values, with an optional
 * label widget before it (a load or usage meter).
 *
 * The bar keeps its picture in a backing pixmap. The caller may hand it a
 * callback that it runs periodically once started, from which the caller
 * feeds new values with vorla_proc_bar_set_values. */
#ifndef VORLA_PROCBAR_H
#define VORLA_PROCBAR_H

#include <gtk/gtk.h>
#include "vorla-export.h"

VORLA_BEGIN_DECLS

#define VORLA_TYPE_PROC_BAR (vorla_proc_bar_get_type())
#define VORLA_PROC_BAR(obj) (GTK_CHECK_CAST((obj), VORLA_TYPE_PROC_BAR, VorlaProcBar))
#define VORLA_PROC_BAR_CLASS(klass) \
  (GTK_CHECK_CLASS_CAST((klass), VORLA_TYPE_PROC_BAR, VorlaProcBarClass))
#define VORLA_IS_PROC_BAR(obj) (GTK_CHECK_TYPE((obj), VORLA_TYPE_PROC_BAR))
#define VORLA_IS_PROC_BAR_CLASS(klass) (GTK_CHECK_CLASS_TYPE((klass), VORLA_TYPE_PROC_BAR))

typedef struct _VorlaProcBar VorlaProcBar;
typedef struct _VorlaProcBarClass VorlaProcBarClass;

struct _VorlaProcBar {
  GtkHBox hbox;

  GtkWidget *bar;   /* the drawing area showing the segments */
  GtkWidget *label; /* the label widget given at creation, or NULL */
  GtkWidget *frame; /* holds bar */

  unsigned int vertical : 1; /* segments stacked from the bottom up */

  GdkPixmap *backing; /* the picture, NULL until bar is first configured */

  /* The caller's array of n colours, not a copy: it must live as long as
   * the bar, which writes into it when colours are updated or allocated. */
  GdkColor *colors;
  gint colors_allocated;
  gint first_request;

  gint n;
  gint timeout_id; /* the periodic timer; -1 while none runs */

  guint *values; /* n + 1 values; entry 0 is kept but never drawn */

  gint (*callback)(gpointer); /* TRUE keeps the timer running */
  gpointer callback_data;
};

struct _VorlaProcBarClass {
  GtkHBoxClass parent_class;
};

VORLA_EXPORT GtkType vorla_proc_bar_get_type(void);
/* label: packed before the bar, or NULL; colors: n colours, kept by the
 * bar (see above); cb: the periodic callback, or NULL. */
VORLA_EXPORT GtkWidget *vorla_proc_bar_new(GtkWidget *label, gint n, GdkColor *colors,
                                           gint (*cb)(gpointer));
/* val: n + 1 values, copied; drawn at once when the bar is realized.
 * Values whose entries 1 to n sum to 0 leave the picture as it was. */
VORLA_EXPORT void vorla_proc_bar_set_values(VorlaProcBar *pb, guint *val);
/* Runs the callback once now and then every gtime milliseconds. Without a
 * callback only a running timer is stopped. */
VORLA_EXPORT void vorla_proc_bar_start(VorlaProcBar *pb, gint gtime, gpointer data);
VORLA_EXPORT void vorla_proc_bar_stop(VorlaProcBar *pb);
/* New segment colours (n of them), copied into the creation array. */
VORLA_EXPORT void vorla_proc_bar_update(VorlaProcBar *pb, GdkColor *colors);
/* Only the lowest bit counts; shows at the next values or resize. */
VORLA_EXPORT void vorla_proc_bar_set_orient(VorlaProcBar *pb, gboolean vertical);

VORLA_END_DECLS

#endif
