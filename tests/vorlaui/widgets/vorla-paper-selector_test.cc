// The paper selector on the test X server: the system's paper it starts
// with and sets again, sizes typed in the spin buttons as a user types
// them, and the units.

#include "vorla-paper-selector.h"

#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <string>
#include <utility>

#include "dialog-test.h"
#include "vorla-paper.h"
#include "x-test.h"

using vorla_test::ScopedEnv;

namespace {

constexpr double kMm = 72.0 / 25.4;

class PaperSelectorTest : public vorla_test::WidgetTest {
 protected:
  void TearDown() override {
    if (ps_) vorla_test::destroy(GTK_WIDGET(ps_));
    WidgetTest::TearDown();
  }
  VorlaPaperSelector *make() {
    ps_ = VORLA_PAPER_SELECTOR(vorla_paper_selector_new());
    return ps_;
  }
  std::string name() { return vorla_paper_selector_get_name(ps_); }
  std::string shown(GtkWidget *spin) { return gtk_entry_get_text(GTK_ENTRY(spin)); }
  std::string unit_label() { return gtk_label_get_text(GTK_LABEL(ps_->unit_label)); }
  // Types into a spin button as a user does, character by character.
  void type(GtkWidget *spin, const char *text) {
    gtk_editable_delete_text(GTK_EDITABLE(spin), 0, -1);
    for (const char *c = text; *c; ++c) {
      gint pos = gtk_editable_get_position(GTK_EDITABLE(spin));
      gtk_editable_insert_text(GTK_EDITABLE(spin), c, 1, &pos);
      gtk_editable_set_position(GTK_EDITABLE(spin), pos);
    }
  }
  void choose_unit(const char *unit) {
    gtk_entry_set_text(GTK_ENTRY(GTK_COMBO(ps_->unit_combo)->entry), unit);
  }
  // A new selector; then each paper of the core library shown in each
  // unit in turn, and checked.
  template <class Check>
  void each_paper_in_each_unit(Check check) {
    ScopedEnv conf("PAPERCONF", "a4");
    make();
    for (GList *u = vorla_unit_name_list(); u; u = u->next)
      for (GList *p = vorla_paper_name_list(); p; p = p->next) {
        const char *unit = static_cast<const char *>(u->data);
        const char *paper = static_cast<const char *>(p->data);
        SCOPED_TRACE(std::string(paper) + " in " + unit);
        choose_unit(unit);
        vorla_paper_selector_set_name(ps_, paper);
        check(paper);
      }
  }
  std::string file(const std::string &contents) {
    std::string path = home_.path() + "/papersize";
    vorla_test::write_file(path, contents);
    return path;
  }

  VorlaPaperSelector *ps_ = nullptr;
};

TEST_F(PaperSelectorTest, StartsWithTheSystemsPaperInTheFirstUnit) {
  ScopedEnv conf("PAPERCONF", "letter"), size("PAPERSIZE", nullptr);
  make();
  EXPECT_EQ(name(), "Letter");
  EXPECT_EQ(unit_label(), "Millimeters");
  EXPECT_EQ(shown(ps_->width_spin), "215.9");
  EXPECT_EQ(shown(ps_->height_spin), "279.4");
  EXPECT_FLOAT_EQ(vorla_paper_selector_get_width(ps_), gfloat(215.9 * kMm));
  EXPECT_FLOAT_EQ(vorla_paper_selector_get_left_margin(ps_), 36.0f);
}

TEST_F(PaperSelectorTest, SetSystemPaperSizeFollowsTheEnvironment) {
  ScopedEnv conf("PAPERCONF", nullptr), size("PAPERSIZE", nullptr);
  make();
  GtkWidget *button = vorla_test::children(GTK_WIDGET(ps_)).back();
  ASSERT_TRUE(GTK_IS_BUTTON(button));
  EXPECT_STREQ(gtk_button_get_label(GTK_BUTTON(button)), "Set System Paper Size");
  GtkTooltipsData *tip = gtk_tooltips_data_get(button);
  ASSERT_NE(tip, nullptr);
  EXPECT_EQ(std::string(tip->tip_text).find("Set the papersize to the value found in $PAPERCONF."),
            0u);
  // Unset: the system's paper file, or the built-in paper.
  EXPECT_EQ(name(), vorla_paper_default_name());

  vorla_paper_selector_set_name(ps_, "A5");
  {
    ScopedEnv legal("PAPERCONF", "legal");
    gtk_button_clicked(GTK_BUTTON(button));
    EXPECT_EQ(name(), "Legal");
    EXPECT_EQ(shown(ps_->height_spin), "355.6");
  }
  {
    ScopedEnv from_file("PAPERSIZE", file("# office\na3\n").c_str());
    gtk_button_clicked(GTK_BUTTON(button));
    EXPECT_EQ(name(), "A3");
    EXPECT_EQ(shown(ps_->width_spin), "297.0");
  }
  gtk_button_clicked(GTK_BUTTON(button));
  EXPECT_EQ(name(), vorla_paper_default_name());
}

// The tooltips group of the system-paper button is the selector's: it
// goes when the selector goes.
TEST_F(PaperSelectorTest, TheButtonsTooltipsGoWithTheSelector) {
  make();
  GtkWidget *button = vorla_test::children(GTK_WIDGET(ps_)).back();
  GtkTooltipsData *tip = gtk_tooltips_data_get(button);
  ASSERT_NE(tip, nullptr);
  GObject *tooltips = G_OBJECT(tip->tooltips);
  g_object_add_weak_pointer(tooltips, reinterpret_cast<gpointer *>(&tooltips));
  vorla_test::destroy(GTK_WIDGET(ps_));
  ps_ = nullptr;
  vorla_test::process_events();
  EXPECT_EQ(tooltips, nullptr);
  if (tooltips) g_object_remove_weak_pointer(tooltips, reinterpret_cast<gpointer *>(&tooltips));
}

TEST_F(PaperSelectorTest, TypedSizesShowTheirPaperOrCustom) {
  ScopedEnv conf("PAPERCONF", "a4");
  make();
  type(ps_->width_spin, "200");
  EXPECT_EQ(name(), "custom");
  EXPECT_FLOAT_EQ(vorla_paper_selector_get_left_margin(ps_), 0.0f);
  type(ps_->width_spin, "210");
  EXPECT_EQ(name(), "A4");
  choose_unit("Inches");
  type(ps_->width_spin, "8.5");
  type(ps_->height_spin, "11");
  EXPECT_EQ(name(), "Letter");
  type(ps_->height_spin, "11.7");
  type(ps_->width_spin, "8.3");
  EXPECT_EQ(name(), "A4");  // a tenth of an inch from A4's size
}

// A width typed as "nan" is no size at all, not the first paper's: the
// comparisons with every paper's size fail for it.
TEST_F(PaperSelectorTest, ATypedNanIsCustom) {
  ScopedEnv conf("PAPERCONF", "letter");
  make();
  type(ps_->width_spin, "nan");
  EXPECT_EQ(name(), "custom");
  type(ps_->width_spin, "215.9");
  EXPECT_EQ(name(), "Letter");
  type(ps_->height_spin, "NAN");
  EXPECT_EQ(name(), "custom");
}

TEST_F(PaperSelectorTest, AnotherUnitChangesTheNumbersNotTheName) {
  ScopedEnv conf("PAPERCONF", "a4");
  make();
  choose_unit("Inches");
  EXPECT_EQ(unit_label(), "Inches");
  EXPECT_EQ(name(), "A4");
  EXPECT_EQ(shown(ps_->width_spin), "8.3");
  EXPECT_EQ(shown(ps_->height_spin), "11.7");
  choose_unit("Points");
  EXPECT_EQ(shown(ps_->width_spin), "595.3");
  // The width in points whatever the unit.
  EXPECT_NEAR(vorla_paper_selector_get_width(ps_), 210 * kMm, 0.01);
  choose_unit("Centimeters");
  EXPECT_NEAR(vorla_paper_selector_get_width(ps_), 21.0 * 10 * kMm, 0.01);
}

// The spin buttons show one decimal; the sizes read back are the paper's,
// not those of the rounded text.
TEST_F(PaperSelectorTest, ShownSizesReadBackUnrounded) {
  ScopedEnv conf("PAPERCONF", "a4");
  make();
  choose_unit("Inches");
  ASSERT_EQ(shown(ps_->width_spin), "8.3");
  EXPECT_NEAR(vorla_paper_selector_get_width(ps_), 210 * kMm, 0.01);
  EXPECT_NEAR(vorla_paper_selector_get_height(ps_), 297 * kMm, 0.01);
  vorla_paper_selector_set_width(ps_, 612);
  EXPECT_NEAR(vorla_paper_selector_get_width(ps_), 612, 0.01);
  EXPECT_NEAR(vorla_paper_selector_get_height(ps_), 297 * kMm, 0.01);
  // What the user types counts as typed.
  type(ps_->width_spin, "8.5");
  EXPECT_NEAR(vorla_paper_selector_get_width(ps_), 8.5 * 72, 0.01);
}

// Every paper in every unit: the sizes read back are the paper's own,
// also where the shown text is rounded at a tie (Executive's 7.25 inches
// shows as 7.2), and a width set to the paper's own names that paper.
TEST_F(PaperSelectorTest, EveryPaperReadsBackAtItsOwnSizeInEveryUnit) {
  each_paper_in_each_unit([this](const char *paper_name) {
    const VorlaPaper *paper = vorla_paper_find_by_name(paper_name);
    EXPECT_NEAR(vorla_paper_selector_get_width(ps_), vorla_paper_width(paper), 0.01);
    EXPECT_NEAR(vorla_paper_selector_get_height(ps_), vorla_paper_height(paper), 0.01);
    vorla_paper_selector_set_width(ps_, gfloat(vorla_paper_width(paper)));
    EXPECT_EQ(name(), paper_name);
  });
}

// What a paper shows in any unit, typed back from another paper, names
// that paper again: the shown text is within the paper's size to the
// digit shown, at a rounded tie too (Executive's 7.25 inches, shown 7.2).
TEST_F(PaperSelectorTest, EveryPaperTypedBackAsShownIsFoundInEveryUnit) {
  each_paper_in_each_unit([this](const char *paper_name) {
    std::string width = shown(ps_->width_spin), height = shown(ps_->height_spin);
    vorla_paper_selector_set_name(ps_, strcmp(paper_name, "A3") ? "A3" : "A4");
    type(ps_->width_spin, width.c_str());
    type(ps_->height_spin, height.c_str());
    EXPECT_EQ(name(), paper_name) << width << " x " << height;
  });
}

TEST_F(PaperSelectorTest, ACustomSizeIsConvertedToTheNewUnit) {
  ScopedEnv conf("PAPERCONF", "a4");
  make();
  type(ps_->width_spin, "100");
  type(ps_->height_spin, "50.8");
  ASSERT_EQ(name(), "custom");
  choose_unit("Inches");
  EXPECT_EQ(shown(ps_->width_spin), "3.9");
  EXPECT_EQ(shown(ps_->height_spin), "2.0");
  EXPECT_EQ(name(), "custom");
}

TEST_F(PaperSelectorTest, SettersTakePoints) {
  ScopedEnv conf("PAPERCONF", "a4");
  make();
  vorla_paper_selector_set_name(ps_, "Legal");
  EXPECT_EQ(shown(ps_->height_spin), "355.6");
  vorla_paper_selector_set_height(ps_, 792);
  EXPECT_EQ(name(), "Letter");  // Legal's width, Letter's height
  vorla_paper_selector_set_width(ps_, 500);
  EXPECT_EQ(name(), "custom");
  vorla_paper_selector_set_width(ps_, 612);
  EXPECT_EQ(name(), "Letter");
  EXPECT_FLOAT_EQ(vorla_paper_selector_get_top_margin(ps_), 36.0f);
}

// A size still being typed reads as the spin button will hold it once it
// takes the text in: between 0 and the largest float, not below or past.
TEST_F(PaperSelectorTest, ASizeBeingTypedReadsAsTheSpinButtonWillHoldIt) {
  ScopedEnv conf("PAPERCONF", "a4");
  const struct {
    const char *typed;
    gfloat points;
  } cases[] = {
      {"-5", 0},           {"-0.04", 0},  {"1e400", G_MAXFLOAT},
      {"inf", G_MAXFLOAT}, {"+612", 612}, {" 6.12e2 ", 612},
  };
  make();
  choose_unit("Points");
  for (const auto &c : cases) {
    SCOPED_TRACE(c.typed);
    vorla_paper_selector_set_name(ps_, "A4");
    type(ps_->width_spin, c.typed);
    EXPECT_EQ(vorla_paper_selector_get_width(ps_), c.points);
    gtk_spin_button_update(GTK_SPIN_BUTTON(ps_->width_spin));
    EXPECT_EQ(vorla_paper_selector_get_width(ps_), c.points);
  }
}

// The spin buttons hold sizes from 0 to the largest float and take no NaN:
// a width given past them is shown as the nearest they hold, a NaN leaves
// the shown width as it was, and the name goes with the sizes shown.
TEST_F(PaperSelectorTest, AWidthTheSpinButtonCannotHoldNamesThePaperItShows) {
  ScopedEnv conf("PAPERCONF", "a4");
  const struct {
    gfloat width;
    const char *name;
    gfloat shown;
  } cases[] = {
      {NAN, "A4", gfloat(210 * kMm)},
      {-1, "custom", 0},
      {INFINITY, "custom", G_MAXFLOAT},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.width);
    make();
    choose_unit("Points");
    vorla_paper_selector_set_width(ps_, c.width);
    EXPECT_EQ(name(), c.name);
    EXPECT_FLOAT_EQ(vorla_paper_selector_get_width(ps_), c.shown);
    vorla_test::destroy(GTK_WIDGET(ps_));
    ps_ = nullptr;
  }
}

// A caller may hold the selector past its destroy, which takes the combos
// and spin buttons with it: the getters then give NULL and 0, the setters
// do nothing, and a second destroy is harmless.
TEST_F(PaperSelectorTest, ASelectorHeldPastItsDestroyTakesEveryCall) {
  ScopedEnv conf("PAPERCONF", "a4");
  GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(make()));
  vorla_test::show_and_wait(window);
  VorlaPaperSelector *held = ps_;
  ps_ = nullptr;
  g_object_ref(held);
  gtk_widget_destroy(window);
  vorla_test::process_events();
  vorla_test::LogCapture log;
  vorla_paper_selector_set_name(held, "Letter");
  vorla_paper_selector_set_width(held, 500);
  vorla_paper_selector_set_height(held, 600);
  EXPECT_EQ(vorla_paper_selector_get_name(held), nullptr);
  gfloat (*const getters[])(VorlaPaperSelector *) = {
      vorla_paper_selector_get_width,       vorla_paper_selector_get_height,
      vorla_paper_selector_get_left_margin, vorla_paper_selector_get_right_margin,
      vorla_paper_selector_get_top_margin,  vorla_paper_selector_get_bottom_margin};
  for (auto get : getters) EXPECT_EQ(get(held), 0.0f);
  gtk_widget_destroy(GTK_WIDGET(held));
  EXPECT_EQ(log.count(GLogLevelFlags(G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING)), 0u);
  g_object_unref(held);
}

// The application's handlers on the selector's own widgets may close its
// window while the selector shows a new paper or size (with its own
// handler held back): the selector touches nothing of itself after it
// went, and logs nothing. Held by the caller or not.
TEST_F(PaperSelectorTest, AHandlerMayCloseTheSelectorWhileItShowsAPaperOrSize) {
  ScopedEnv conf("PAPERCONF", "a4");
  const struct {
    const char *name;
    const char *signal_of;  // "width", "height" or "paper": whose "changed"
    void (*change)(VorlaPaperSelector *);
  } cases[] = {
      {"paper, width", "width",
       [](VorlaPaperSelector *ps) { vorla_paper_selector_set_name(ps, "Letter"); }},
      {"paper, height", "height",
       [](VorlaPaperSelector *ps) { vorla_paper_selector_set_name(ps, "Letter"); }},
      {"paper", "paper",
       [](VorlaPaperSelector *ps) { vorla_paper_selector_set_name(ps, "Letter"); }},
      {"width", "width", [](VorlaPaperSelector *ps) { vorla_paper_selector_set_width(ps, 500); }},
      {"width, paper", "paper",
       [](VorlaPaperSelector *ps) { vorla_paper_selector_set_width(ps, 500); }},
      {"height", "height",
       [](VorlaPaperSelector *ps) { vorla_paper_selector_set_height(ps, 600); }},
  };
  for (const auto &c : cases)
    for (bool held : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (held ? ", held" : ""));
      GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
      auto *ps = VORLA_PAPER_SELECTOR(vorla_paper_selector_new());
      gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(ps));
      GtkWidget *source = strcmp(c.signal_of, "width") == 0    ? ps->width_spin
                          : strcmp(c.signal_of, "height") == 0 ? ps->height_spin
                                                               : GTK_COMBO(ps->paper_combo)->entry;
      if (held) g_object_ref(ps);
      GtkWidget **slot = &window;
      g_signal_connect_swapped(source, "changed", G_CALLBACK(+[](GtkWidget **w) {
                                 if (*w) gtk_widget_destroy(std::exchange(*w, nullptr));
                               }),
                               slot);
      vorla_test::LogCapture log;
      c.change(ps);
      EXPECT_EQ(window, nullptr);
      EXPECT_EQ(log.count(GLogLevelFlags(G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING)), 0u);
      if (held) {
        EXPECT_EQ(vorla_paper_selector_get_name(ps), nullptr);
        g_object_unref(ps);
      }
    }
}

}  // namespace
