// The score dialog: its table, row colours and the current player, the
// logo setters, the stored tables it shows, and a picture of it.

#include "vorla-scores.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "dialog-test.h"
#include "screenshot.h"
#include "vorla-config.h"
#include "x-test.h"

using vorla_test::LogCapture;

namespace {

// Row i of a dialog is built from element i of these three arrays, so they must keep one length,
// the 3 that scores() passes. The casts are needed because string literals are const and the
// elements are plain gchar pointers.
gchar *kNames[] = {const_cast<gchar *>("alice"), const_cast<gchar *>("bob"),
                   const_cast<gchar *>("carol")};
gfloat kScores[] = {3.14159f, 12.5f, 100.0f};
// The second time is 86400 seconds after the first, the same clock time a day later; 0 is the
// epoch itself.
time_t kTimes[] = {981203682, 981290082, 0};  // in UTC, the zone of these tests

// Copies the text, so comparisons go by content rather than by pointer, and the result outlives
// the label.
std::string text_of(GtkWidget *label) { return gtk_label_get_text(GTK_LABEL(label)); }

// A GLib print handler gets no user data, so what it collects has to live outside the fixture;
// SetUp empties it for each test.
std::string printed;
void note_print(const gchar *s) { printed += s; }

class ScoresTest : public vorla_test::WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    // The date texts expected below depend on the zone. tzset makes the C library take up the
    // changed variable.
    setenv("TZ", "UTC", 1);
    tzset();
    printed.clear();
    // The print handler is global to the process, so the one replaced here is kept for TearDown to
    // put back.
    old_print_ = g_set_print_handler(note_print);
  }
  void TearDown() override {
    g_set_print_handler(old_print_);
    // A test that has already destroyed its dialog must leave dialog_ null, or this would destroy
    // it a second time.
    if (dialog_) gtk_widget_destroy(dialog_);
    // The tests get no pointer from vorla_scores_display, so its window is found by title. This
    // runs after dialog_ is gone, as that one bears the same title.
    if (GtkWidget *shown = vorla_test::toplevel_titled("Top Ten")) gtk_widget_destroy(shown);
    unsetenv("TZ");
    tzset();
    WidgetTest::TearDown();
  }
  // Each call overwrites dialog_, so a test that wants a second dialog destroys the first one
  // before calling again.
  VorlaScores *scores() {
    dialog_ = vorla_scores_new(3, kNames, kScores, kTimes, 0);
    return VORLA_SCORES(dialog_);
  }
  // Reads the colour set on the label itself, not the one its theme gives. Without such a colour
  // the result has 1 in red, green and blue, which is neither 0 nor 0xffff, so a row that was
  // never coloured fails the comparisons.
  static GdkColor fg_of(GtkWidget *label) {
    GtkRcStyle *mod = gtk_widget_get_modifier_style(label);
    return (mod->color_flags[GTK_STATE_NORMAL] & GTK_RC_FG) ? mod->fg[GTK_STATE_NORMAL]
                                                            : GdkColor{0, 1, 1, 1};
  }
  // Stores a table for vorla_scores_display to find.
  static void store_table(const char *section) {
    // The section "mines.hard" gives keys such as "/Scores/mines.hard/Name0". Count is 2, so the
    // rows are numbered 0 and 1.
    std::string s = std::string("/Scores/") + section + "/";
    vorla_config_set_int((s + "Count").c_str(), 2);
    vorla_config_set_string((s + "Name0").c_str(), "alice");
    vorla_config_set_string((s + "Score0").c_str(), "98.5");
    vorla_config_set_string((s + "Time0").c_str(), "981203682");
    vorla_config_set_string((s + "Name1").c_str(), "bob");
    vorla_config_set_string((s + "Score1").c_str(), "7");
    vorla_config_set_string((s + "Time1").c_str(), "981290082");
  }

  GtkWidget *dialog_ = nullptr;
  GPrintFunc old_print_ = nullptr;
};

TEST_F(ScoresTest, TableHoldsUserScoreAndDate) {
  VorlaScores *s = scores();
  EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(s)), "Top Ten");
  EXPECT_EQ(s->row_count, 3u);
  EXPECT_EQ(s->reserved, nullptr);
  EXPECT_EQ(s->logo, nullptr);
  EXPECT_EQ(text_of(s->name_labels[1]), "bob");
  EXPECT_EQ(text_of(s->score_labels[0]), " 3.14");  // width 5, two decimals
  EXPECT_EQ(text_of(s->score_labels[2]), "100.00");
  EXPECT_EQ(text_of(s->date_labels[0]), "Sat Feb  3 12:34:42 2001");
  GtkTable *table = GTK_TABLE(s->name_labels[0]->parent);
  // Three score rows and the header row make four.
  EXPECT_EQ(table->nrows, 4u);
  EXPECT_EQ(table->ncols, 3u);
  EXPECT_EQ(gtk_table_get_default_col_spacing(table), 30u);
  EXPECT_EQ(gtk_table_get_default_row_spacing(table), 5u);
  // The order of a container's children says nothing about their cells, so each heading is placed
  // by its attach properties. The test on left keeps the index inside the three strings.
  std::vector<std::string> header(3);
  for (GtkWidget *w : vorla_test::children(GTK_WIDGET(table))) {
    guint top = 0, left = 0;
    gtk_container_child_get(GTK_CONTAINER(table), w, "top-attach", &top, "left-attach", &left,
                            NULL);
    if (top == 0 && left < 3) header[left] = text_of(w);
  }
  EXPECT_EQ(header, (std::vector<std::string>{"User", "Score", "Date"}));
  EXPECT_EQ(gtk_container_get_border_width(GTK_CONTAINER(s)), 5u);
}

// Dates show in the local zone, summer time included, before 1970 and
// after 2038, and in years of five digits, as ctime writes the others.
TEST_F(ScoresTest, DatesShowInTheLocalZoneInEveryYear) {
  // Replaces the UTC zone that SetUp chose; TearDown clears the variable again.
  setenv("TZ", "America/New_York", 1);
  tzset();
  gchar *names[] = {const_cast<gchar *>("a"), const_cast<gchar *>("b"), const_cast<gchar *>("c"),
                    const_cast<gchar *>("d")};
  gfloat points[] = {1, 2, 3, 4};
  // The first is the start of 1870 in UTC, shown in New York's local mean time, 4:56:02 behind.
  // The second is 05:45 UTC, fifteen minutes before summer time ends there: four hours behind
  // gives 01:45, where winter time would give 00:45. The third is the start of 2100 in UTC, and
  // the last falls in summer time again.
  time_t times[] = {-3155673600, 1793511900, 4102444800, 253418443200};
  const char *shown[] = {"Fri Dec 31 19:03:58 1869", "Sun Nov  1 01:45:00 2026",
                         "Thu Dec 31 19:00:00 2099", "Wed Jul  5 16:00:00 10000"};
  dialog_ = vorla_scores_new(4, names, points, times, 0);
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(text_of(VORLA_SCORES(dialog_)->date_labels[i]), shown[i]) << times[i];
}

// A score too wide for nine characters is shown whole: cut, it would read
// as a number ten or a hundred times smaller.
TEST_F(ScoresTest, LargeScoresAreShownWhole) {
  // "999999.00" has exactly nine characters and the other two have thirteen. Cut to nine, 1e9
  // would read 100000000. All three values are exact as floats, so the digits expected are not
  // rounded ones.
  const struct {
    gfloat score;
    const char *shown;
  } cases[] = {
      {999999.0f, "999999.00"},
      {1e9f, "1000000000.00"},
      {-123456784.0f, "-123456784.00"},
  };
  for (const auto &c : cases) {
    gfloat one[] = {c.score};
    // Only element 0 of the names and times is read for a count of 1. The dialog is destroyed in
    // each round and never stored in dialog_.
    GtkWidget *d = vorla_scores_new(1, kNames, one, kTimes, 0);
    EXPECT_EQ(text_of(VORLA_SCORES(d)->score_labels[0]), c.shown);
    gtk_widget_destroy(d);
  }
}

TEST_F(ScoresTest, RowsTakeTheirColours) {
  VorlaScores *s = scores();
  GdkColor red = {0, 0xffff, 0, 0}, blue = {0, 0, 0, 0xffff};
  // The default colour goes on first and row 1 is then set apart from it. Each check looks at a
  // different column, so together they touch all three kinds of label.
  vorla_scores_set_def_color(s, &red);
  vorla_scores_set_color(s, 1, &blue);
  EXPECT_EQ(fg_of(s->date_labels[0]).red, 0xffff);
  EXPECT_EQ(fg_of(s->score_labels[1]).blue, 0xffff);
  EXPECT_EQ(fg_of(s->name_labels[2]).red, 0xffff);
  // One colour for each row, in row order.
  GdkColor each[] = {blue, red, blue};
  vorla_scores_set_colors(s, each);
  EXPECT_EQ(fg_of(s->name_labels[0]).blue, 0xffff);
  EXPECT_EQ(fg_of(s->name_labels[1]).red, 0xffff);
  LogCapture log;
  // Rows run from 0 to 2, so 3 is the first index refused. The expected message quotes the checked
  // expression, so renaming row_ok changes it.
  vorla_scores_set_color(s, 3, &red);
  EXPECT_TRUE(log.contains("assertion `row_ok(scores, n)' failed."));
}

TEST_F(ScoresTest, CurrentPlayerRowIsNamedForTheResourceFiles) {
  VorlaScores *s = scores();
  // The row index counts from 0 here, while the position given to vorla_scores_display counts from
  // 1.
  vorla_scores_set_current_player(s, 2);
  for (GtkWidget *l : {s->name_labels[2], s->score_labels[2], s->date_labels[2]})
    EXPECT_STREQ(gtk_widget_get_name(l), "CurrentPlayer");
  // A widget that was given no name reports its type name, so this never compares with null.
  EXPECT_STRNE(gtk_widget_get_name(s->name_labels[1]), "CurrentPlayer");
}

TEST_F(ScoresTest, LogoIsSetOnlyOnce) {
  VorlaScores *s = scores();
  vorla_scores_set_logo_label_title(s, "Mines");
  GtkWidget *first = s->logo;
  ASSERT_NE(first, nullptr);
  EXPECT_STREQ(gtk_widget_get_name(first), "Logo");
  EXPECT_TRUE(GTK_WIDGET_VISIBLE(first));
  EXPECT_EQ(first->parent, VORLA_DIALOG(s)->vbox);
  // The logo is already set, so this call and the widget setter below each print the warning once,
  // which makes the two lines expected.
  vorla_scores_set_logo_pixmap(s, "/nonexistent.png");
  // The test holds its own reference, because a refused widget gets no parent to own it; the unref
  // below frees it.
  GtkWidget *other = GTK_WIDGET(g_object_ref_sink(gtk_label_new("other")));
  vorla_scores_set_logo_widget(s, other);
  g_object_unref(other);
  EXPECT_EQ(s->logo, first);
  EXPECT_EQ(printed,
            "Warning: vorla_scores_set_logo_* can be called only once\n"
            "Warning: vorla_scores_set_logo_* can be called only once\n");
}

TEST_F(ScoresTest, LogoWidgetIsLeftForTheCallerToShow) {
  VorlaScores *s = scores();
  GtkWidget *logo = gtk_label_new("logo");
  vorla_scores_set_logo_widget(s, logo);
  EXPECT_EQ(s->logo, logo);
  // Unlike the label that vorla_scores_set_logo_label_title makes, which is visible at once.
  EXPECT_FALSE(GTK_WIDGET_VISIBLE(logo));
}

TEST_F(ScoresTest, LogoLabelFontIsKeptOnlyWhenItLoads) {
  VorlaScores *s = scores();
  GdkColor green = {0, 0, 0xffff, 0};
  // The font name matches nothing, so no font is recorded, yet the colour given with it still
  // applies.
  vorla_scores_set_logo_label(s, "Mines", "-nonexistent-font-*-*-*-*-30-*-*-*-*-*-*-*", &green);
  GtkRcStyle *mod = gtk_widget_get_modifier_style(s->logo);
  EXPECT_EQ(mod->font_desc, nullptr);
  EXPECT_EQ(fg_of(s->logo).green, 0xffff);
  gtk_widget_destroy(dialog_);

  s = scores();
  vorla_scores_set_logo_label(s, "Mines", "-*-courier-bold-r-normal-*-24-*-*-*-*-*-*-*", nullptr);
  // Fetched again, as the earlier style belonged to the label destroyed with the first dialog.
  mod = gtk_widget_get_modifier_style(s->logo);
  ASSERT_NE(mod->font_desc, nullptr) << "the courier font is missing (xfonts-75dpi)";
  EXPECT_STREQ(pango_font_description_get_family(mod->font_desc), "courier");
  EXPECT_EQ(pango_font_description_get_weight(mod->font_desc), PANGO_WEIGHT_BOLD);
  EXPECT_TRUE(pango_font_description_get_size_is_absolute(mod->font_desc));
  // The 24 in the font name is a size in pixels, hence the absolute size, counted in Pango units:
  // 24 * 1024 = 24576.
  EXPECT_EQ(pango_font_description_get_size(mod->font_desc), 24 * PANGO_SCALE);
}

TEST_F(ScoresTest, DisplayShowsTheStoredTable) {
  store_table("mines.hard");
  // The game "mines" and the level "hard" are joined by a dot into the section stored above.
  // Position 0 marks no row.
  vorla_scores_display("Mines", "mines", "hard", 0);
  GtkWidget *shown = vorla_test::toplevel_titled("Top Ten");
  ASSERT_NE(shown, nullptr);
  VorlaScores *s = VORLA_SCORES(shown);
  EXPECT_EQ(s->row_count, 2u);
  EXPECT_EQ(text_of(s->score_labels[0]), "98.50");
  EXPECT_EQ(text_of(s->logo), "Mines");
  for (guint i = 0; i < s->row_count; ++i)
    EXPECT_STRNE(gtk_widget_get_name(s->name_labels[i]), "CurrentPlayer");
}

TEST_F(ScoresTest, DisplayMarksThePlayersPosition) {
  store_table("mines");
  // With a null level the section is the game's name alone. Position 1 is row 0.
  vorla_scores_display("Mines", "mines", nullptr, 1);
  GtkWidget *shown = vorla_test::toplevel_titled("Top Ten");
  ASSERT_NE(shown, nullptr);
  EXPECT_STREQ(gtk_widget_get_name(VORLA_SCORES(shown)->name_labels[0]), "CurrentPlayer");
  EXPECT_STRNE(gtk_widget_get_name(VORLA_SCORES(shown)->name_labels[1]), "CurrentPlayer");
}

// A position outside the table marks no row; the row check refuses it,
// and the smallest position does not overflow on the way there.
TEST_F(ScoresTest, DisplayMarksNoRowForAPositionOutsideTheTable) {
  store_table("mines");
  // The table has two rows, so 3 is just past its end. Taking 1 from G_MININT to get a row index
  // would overflow an int.
  for (int pos : {3, -1, G_MININT}) {
    SCOPED_TRACE(pos);
    vorla_test::LogCapture log;
    vorla_scores_display("Mines", "mines", nullptr, pos);
    // Exactly one message per round; the log is new in each.
    EXPECT_EQ(log.count(G_LOG_LEVEL_CRITICAL), 1u);
    GtkWidget *shown = vorla_test::toplevel_titled("Top Ten");
    ASSERT_NE(shown, nullptr);
    VorlaScores *s = VORLA_SCORES(shown);
    for (guint i = 0; i < s->row_count; ++i)
      EXPECT_STRNE(gtk_widget_get_name(s->name_labels[i]), "CurrentPlayer");
    // Destroyed here so that the next round's search by title finds the new window and not this
    // one.
    gtk_widget_destroy(shown);
  }
}

// Names kept by a game in its Latin-1 days, and a title in that encoding,
// reach GTK 2's labels as the UTF-8 text these take.
TEST_F(ScoresTest, TextsInOtherEncodingsAreShownInUtf8) {
  store_table("mines.old");
  // Replaces one stored name with a Latin-1 one: the byte f6 must come out as the two bytes c3 b6,
  // while the plain ASCII "alice" stays as it is.
  vorla_config_set_string("/Scores/mines.old/Name1", "J\xf6rg");
  vorla_scores_display("Mines \xe0 l'ancienne", "mines", "old", 0);
  GtkWidget *shown = vorla_test::toplevel_titled("Top Ten");
  ASSERT_NE(shown, nullptr);
  VorlaScores *s = VORLA_SCORES(shown);
  EXPECT_EQ(text_of(s->name_labels[0]), "alice");
  EXPECT_EQ(text_of(s->name_labels[1]), "J\xc3\xb6rg");
  EXPECT_EQ(text_of(s->logo), "Mines \xc3\xa0 l'ancienne");
}

TEST_F(ScoresTest, DisplayWithoutATableShowsNothing) {
  vorla_scores_display("Mines", "mines", "easy", 1);
  EXPECT_EQ(vorla_test::toplevel_titled("Top Ten"), nullptr);
}

TEST_F(ScoresTest, OkClosesAndDestroysTheDialog) {
  VorlaScores *s = scores();
  vorla_test::show_and_wait(dialog_);
  GtkWidget *watched = dialog_;
  // GObject sets dialog_ to null once the dialog is finalized. That proves nothing still holds a
  // reference, and it also keeps TearDown from destroying the dialog again.
  g_object_add_weak_pointer(G_OBJECT(watched), reinterpret_cast<gpointer *>(&dialog_));
  gtk_button_clicked(GTK_BUTTON(vorla_test::nth_button(GTK_WIDGET(s), 0)));
  EXPECT_EQ(dialog_, nullptr);
}

// A game may hold the dialog past the OK that destroyed it, with its
// table and box: the row and logo setters then change nothing.
TEST_F(ScoresTest, ADialogHeldPastItsOkTakesTheSettersSafely) {
  VorlaScores *s = scores();
  GtkWidget *held = dialog_;
  // This reference keeps the memory behind s valid after OK has destroyed the dialog.
  g_object_ref(held);
  vorla_test::show_and_wait(dialog_);
  gtk_button_clicked(GTK_BUTTON(vorla_test::nth_button(GTK_WIDGET(s), 0)));
  // Already destroyed by OK, so TearDown must not do it again.
  dialog_ = nullptr;
  GdkColor red = {0, 0xffff, 0, 0}, colours[3] = {red, red, red};
  vorla_scores_set_color(s, 0, &red);
  vorla_scores_set_def_color(s, &red);
  vorla_scores_set_colors(s, colours);
  vorla_scores_set_current_player(s, 1);
  vorla_scores_set_logo_label_title(s, "Mines");
  vorla_scores_set_logo_label(s, "Mines", nullptr, &red);
  vorla_scores_set_logo_pixmap(s, "no-such-logo.png");
  GtkWidget *logo = gtk_label_new("logo");
  // Owned by the test, so its parent can still be read after the setter has turned it away.
  g_object_ref_sink(logo);
  vorla_scores_set_logo_widget(s, logo);
  EXPECT_EQ(logo->parent, nullptr);
  EXPECT_EQ(s->logo, nullptr);
  g_object_unref(logo);
  g_object_unref(held);
}

TEST_F(ScoresTest, PictureMatchesTheReference) {
  VorlaScores *s = scores();
  vorla_scores_set_logo_label_title(s, "Mines");
  // Names row 1, so that the picture also covers the current player's row.
  vorla_scores_set_current_player(s, 1);
  // Away from the corner where the other tests' windows come and go.
  gtk_window_move(GTK_WINDOW(dialog_), 760, 620);
  // The window has to be drawn before its picture is taken.
  vorla_test::show_and_wait(dialog_);
  GdkPixbuf *shot = vorla_test::snapshot_above_buttons(dialog_);
  vorla_test::compare_with_reference(shot, VORLA_TEST_DATA_DIR, "scores");
  if (shot) g_object_unref(shot);
}

}  // namespace
