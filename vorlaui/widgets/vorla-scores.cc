// The score dialog: a table of labels, one row per entry, under a logo
// that one of four setters puts in once.

#include "vorla-scores.h"

#include <stdio.h>
#include <string.h>
#include <time.h>

#include <initializer_list>
#include <string>

#include "vorla-check.h"
#include "vorla-core-font.h"
#include "vorla-destroy.h"
#include "vorla-guard.h"
#include "vorla-i18n.h"
#include "vorla-pixmap.h"
#include "vorla-score.h"
#include "vorla-type-register.h"
#include "vorla-utf8-text.h"

namespace {

const char kDefaultLogoFont[] = "-freefont-garamond-*-*-*-*-30-170-*-*-*-*-iso8859-1";

GtkWindowClass *parent_class = nullptr;

const gchar *L_(const gchar *s) { return vorla::translate(vorla::kLibraryDomain, s); }

// A label of a caller's text (NULL: none), which a game may keep in its
// own encoding: GTK 2's labels take UTF-8 only.
GtkWidget *label_of(const gchar *text) {
  return gtk_label_new(text ? vorla::utf8_text(text).c_str() : nullptr);
}

GtkWidget *shown_label(const gchar *text) {
  GtkWidget *label = label_of(text);
  gtk_widget_show(label);
  return label;
}

bool row_ok(VorlaScores *scores, guint n) { return n < scores->row_count; }

// A game may hold the dialog past the OK that destroyed it: its labels
// and box are gone then, and the setters leave it alone.
bool gone(VorlaScores *scores) { return vorla::destroyed(GTK_OBJECT(scores)); }

// The logo setters work once; TRUE when this one may.
bool may_set_logo(VorlaScores *scores) {
  if (gone(scores)) return false;
  if (!scores->logo) return true;
  g_print("Warning: vorla_scores_set_logo_* can be called only once\n");
  return false;
}

void place_logo(VorlaScores *scores, GtkWidget *logo, bool show) {
  scores->logo = logo;
  gtk_box_pack_end(GTK_BOX(VORLA_DIALOG(scores)->vbox), logo, TRUE, TRUE, 0);
  if (show) gtk_widget_show(logo);
}

void vorla_scores_class_init(VorlaScoresClass *klass);
void vorla_scores_init(VorlaScores *scores);

}  // namespace

VORLA_DEFINE_TYPE(vorla_scores_get_type, VorlaScores, VorlaScoresClass, vorla_dialog_get_type(),
                  vorla_scores_class_init, vorla_scores_init)

namespace {

void vorla_scores_finalize(GObject *object);

void vorla_scores_class_init(VorlaScoresClass *klass) {
  parent_class = static_cast<GtkWindowClass *>(gtk_type_class(vorla_dialog_get_type()));
  G_OBJECT_CLASS(klass)->finalize = vorla_scores_finalize;
}

void vorla_scores_init(VorlaScores *scores) {
  scores->reserved = nullptr;
  scores->row_count = 0;
  scores->logo = nullptr;
  scores->name_labels = scores->score_labels = scores->date_labels = nullptr;
}

void vorla_scores_finalize(GObject *object) {
  VorlaScores *scores = VORLA_SCORES(object);
  g_free(scores->name_labels);
  g_free(scores->score_labels);
  g_free(scores->date_labels);
  G_OBJECT_CLASS(parent_class)->finalize(object);
}

// The date as ctime writes it, without its newline. ctime gives up on
// years of five digits and more, which show in the same form; a time the
// C library cannot place in the calendar shows no date.
std::string date_text(time_t t) {
  char date[64];
  if (ctime_r(&t, date)) return std::string(date, strcspn(date, "\n"));
  static const char days[][4] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char months[][4] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  struct tm tm;
  if (!localtime_r(&t, &tm)) return std::string();
  snprintf(date, sizeof date, "%s %s%3d %.2d:%.2d:%.2d %lld", days[tm.tm_wday], months[tm.tm_mon],
           tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, tm.tm_year + 1900LL);
  return date;
}

}  // namespace

GtkWidget *vorla_scores_new(guint row_count, gchar **names, gfloat *scores, time_t *times, guint) {
  VorlaScores *s = VORLA_SCORES(gtk_type_new(vorla_scores_get_type()));
  const gchar *buttons[] = {"Button_Ok", nullptr};
  vorla_dialog_constructv(VORLA_DIALOG(s), L_("Top Ten"), buttons);
  s->row_count = row_count;
  s->logo = nullptr;
  s->name_labels = g_new0(GtkWidget *, row_count);
  s->score_labels = g_new0(GtkWidget *, row_count);
  s->date_labels = g_new0(GtkWidget *, row_count);

  GtkTable *table = GTK_TABLE(gtk_table_new(row_count + 1, 3, FALSE));
  gtk_table_set_col_spacings(table, 30);
  gtk_table_set_row_spacings(table, 5);
  gtk_table_attach_defaults(table, shown_label(L_("User")), 0, 1, 0, 1);
  gtk_table_attach_defaults(table, shown_label(L_("Score")), 1, 2, 0, 1);
  gtk_table_attach_defaults(table, shown_label(L_("Date")), 2, 3, 0, 1);
  for (guint i = 0; i < row_count; ++i) {
    // Whole, however wide: a score cut to a few characters would read as
    // another number.
    gchar *score = g_strdup_printf("%5.2f", scores[i]);
    std::string date = date_text(times[i]);
    s->name_labels[i] = shown_label(names[i]);
    s->score_labels[i] = shown_label(score);
    s->date_labels[i] = shown_label(date.c_str());
    g_free(score);
    gtk_table_attach_defaults(table, s->name_labels[i], 0, 1, i + 1, i + 2);
    gtk_table_attach_defaults(table, s->score_labels[i], 1, 2, i + 1, i + 2);
    gtk_table_attach_defaults(table, s->date_labels[i], 2, 3, i + 1, i + 2);
  }
  gtk_widget_show(GTK_WIDGET(table));
  gtk_box_pack_end(GTK_BOX(VORLA_DIALOG(s)->vbox), GTK_WIDGET(table), TRUE, TRUE, 0);
  gtk_container_set_border_width(GTK_CONTAINER(s), 5);
  vorla_dialog_set_close(VORLA_DIALOG(s), TRUE);
  return GTK_WIDGET(s);
}

void vorla_scores_set_color(VorlaScores *scores, guint n, GdkColor *color) {
  vorla_return_if_fail(scores != NULL);
  vorla_return_if_fail(VORLA_IS_SCORES(scores));
  vorla_return_if_fail(color != NULL);
  vorla_return_if_fail(row_ok(scores, n));
  if (gone(scores)) return;
  for (GtkWidget *label : {scores->name_labels[n], scores->score_labels[n], scores->date_labels[n]})
    gtk_widget_modify_fg(label, GTK_STATE_NORMAL, color);
}

void vorla_scores_set_def_color(VorlaScores *scores, GdkColor *color) {
  vorla_return_if_fail(scores != NULL);
  vorla_return_if_fail(VORLA_IS_SCORES(scores));
  for (guint i = 0; i < scores->row_count; ++i) vorla_scores_set_color(scores, i, color);
}

void vorla_scores_set_colors(VorlaScores *scores, GdkColor *colors) {
  vorla_return_if_fail(scores != NULL);
  vorla_return_if_fail(VORLA_IS_SCORES(scores));
  vorla_return_if_fail(colors != NULL);
  for (guint i = 0; i < scores->row_count; ++i) vorla_scores_set_color(scores, i, &colors[i]);
}

void vorla_scores_set_current_player(VorlaScores *scores, gint i) {
  vorla_return_if_fail(scores != NULL);
  vorla_return_if_fail(VORLA_IS_SCORES(scores));
  vorla_return_if_fail(i >= 0 && row_ok(scores, guint(i)));
  if (gone(scores)) return;
  for (GtkWidget *label : {scores->name_labels[i], scores->score_labels[i], scores->date_labels[i]})
    gtk_widget_set_name(label, "CurrentPlayer");
}

void vorla_scores_set_logo_label_title(VorlaScores *scores, const gchar *txt) {
  vorla_return_if_fail(scores != NULL);
  vorla_return_if_fail(VORLA_IS_SCORES(scores));
  if (!may_set_logo(scores)) return;
  GtkWidget *label = label_of(txt);
  gtk_widget_set_name(label, "Logo");
  place_logo(scores, label, true);
}

void vorla_scores_set_logo_label(VorlaScores *scores, const gchar *txt, const gchar *font,
                                 GdkColor *color) try {
  vorla_return_if_fail(scores != NULL);
  vorla_return_if_fail(VORLA_IS_SCORES(scores));
  if (!may_set_logo(scores)) return;
  GtkWidget *label = label_of(txt);
  if (color) gtk_widget_modify_fg(label, GTK_STATE_NORMAL, color);
  const gchar *name = font ? font : kDefaultLogoFont;
  // The font is kept only when the X server has it.
  GdkFont *loaded = gdk_fontset_load(name);
  if (loaded) {
    // GTK 2's labels draw with Pango: the X name reaches them in its
    // Pango form.
    PangoFontDescription *desc = vorla::core_font_description(name);
    gtk_widget_modify_font(label, desc);
    pango_font_description_free(desc);
    gdk_font_unref(loaded);
  }
  place_logo(scores, label, true);
} catch (...) {
  vorla::caught(__func__);
}

void vorla_scores_set_logo_widget(VorlaScores *scores, GtkWidget *w) {
  vorla_return_if_fail(scores != NULL);
  vorla_return_if_fail(VORLA_IS_SCORES(scores));
  vorla_return_if_fail(w != NULL);
  if (!may_set_logo(scores)) return;
  place_logo(scores, w, false);
}

void vorla_scores_set_logo_pixmap(VorlaScores *scores, const gchar *logo) {
  vorla_return_if_fail(scores != NULL);
  vorla_return_if_fail(VORLA_IS_SCORES(scores));
  vorla_return_if_fail(logo != NULL);
  if (!may_set_logo(scores)) return;
  place_logo(scores, vorla_pixmap_new_from_file(logo), true);
}

void vorla_scores_display(const gchar *title, const gchar *app_name, const gchar *level, int pos) {
  gchar **names = nullptr;
  gfloat *scores = nullptr;
  time_t *times = nullptr;
  gint count = vorla_score_get_table(app_name, level, &names, &scores, &times);
  if (count <= 0) return;
  GtkWidget *dialog = vorla_scores_new(guint(count), names, scores, times, 0);
  vorla_scores_set_logo_label_title(VORLA_SCORES(dialog), title);
  // Positions count from 1; a negative one, which the row check refuses,
  // goes as -1: one less than the smallest int would overflow.
  if (pos) vorla_scores_set_current_player(VORLA_SCORES(dialog), pos > 0 ? pos - 1 : -1);
  gtk_widget_show(dialog);
  g_strfreev(names);
  g_free(scores);
  g_free(times);
}
