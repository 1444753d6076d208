/* VorlaScores: the dialog "Top Ten" of a game's high scores.
 *
 * A table of user names, scores and dates under an optional logo, with one
 * OK button. Rows can be coloured, and the current player's row gets the
 * widget name "CurrentPlayer" for resource files to style. Created hidden
 * by vorla_scores_new; vorla_scores_display shows a game's stored table.
 * OK closes and destroys the dialog. Row indexes run from 0 to
 * row_count - 1. */
#ifndef VORLA_SCORES_H
#define VORLA_SCORES_H

#include <gtk/gtk.h>
#include <time.h>
#include "vorla-dialog.h"
#include "vorla-export.h"

VORLA_BEGIN_DECLS

#define VORLA_TYPE_SCORES (vorla_scores_get_type())
#define VORLA_SCORES(obj) (GTK_CHECK_CAST((obj), VORLA_TYPE_SCORES, VorlaScores))
#define VORLA_SCORES_CLASS(klass) \
  (GTK_CHECK_CLASS_CAST((klass), VORLA_TYPE_SCORES, VorlaScoresClass))
#define VORLA_IS_SCORES(obj) (GTK_CHECK_TYPE((obj), VORLA_TYPE_SCORES))
#define VORLA_IS_SCORES_CLASS(klass) (GTK_CHECK_CLASS_TYPE((klass), VORLA_TYPE_SCORES))

typedef struct _VorlaScores VorlaScores;
typedef struct _VorlaScoresClass VorlaScoresClass;

struct _VorlaScores {
  VorlaDialog dialog;

  GtkWidget *reserved; /* always NULL */
  guint row_count;
  GtkWidget *logo; /* once a logo setter ran */
  GtkWidget **name_labels;
  GtkWidget **score_labels;
  GtkWidget **date_labels;
};

struct _VorlaScoresClass {
  VorlaDialogClass parent_class;
};

VORLA_EXPORT GtkType vorla_scores_get_type(void);
/* names, scores, times: row_count entries each; clear has no effect. */
VORLA_EXPORT GtkWidget *vorla_scores_new(guint row_count, gchar **names, gfloat *scores,
                                         time_t *times, guint clear);

VORLA_EXPORT void vorla_scores_set_color(VorlaScores *scores, guint n, GdkColor *color);
VORLA_EXPORT void vorla_scores_set_def_color(VorlaScores *scores, GdkColor *color);
/* colors: one for each row. */
VORLA_EXPORT void vorla_scores_set_colors(VorlaScores *scores, GdkColor *colors);
VORLA_EXPORT void vorla_scores_set_current_player(VorlaScores *scores, gint i);

/* The logo setters work once: a second call prints a warning and changes
 * nothing. */
VORLA_EXPORT void vorla_scores_set_logo_label_title(VorlaScores *scores, const gchar *txt);
/* font: an X font name, NULL for a Garamond of 30 pixels; kept only when
 * it loads. color may be NULL. */
VORLA_EXPORT void vorla_scores_set_logo_label(VorlaScores *scores, const gchar *txt,
                                              const gchar *font, GdkColor *color);
/* The caller shows the widget. */
VORLA_EXPORT void vorla_scores_set_logo_widget(VorlaScores *scores, GtkWidget *w);
VORLA_EXPORT void vorla_scores_set_logo_pixmap(VorlaScores *scores, const gchar *logo);

/* Shows the stored table of the game at the level (vorla_score_get_table),
 * titled by a logo label, with the row at pos (counted from 1; 0 for none)
 * marked as the current player's. Nothing when no table is stored. */
VORLA_EXPORT void vorla_scores_display(const gchar *title, const gchar *app_name,
                                       const gchar *level, int pos);

VORLA_END_DECLS

#endif
