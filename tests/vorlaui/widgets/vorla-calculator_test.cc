// The calculator on the test X server, driven as a user drives it: its
// buttons clicked and its keys pressed in the window its accelerators are
// attached to. A table of key sequences with the display text they leave,
// the memory and angle keys, and the display read back glyph by glyph
// against the glyph strip.

#include "vorla-calculator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "app-test.h"
#include "dialog-test.h"
#include "made-locale.h"
#include "screenshot.h"
#include "second-display.h"
#include "vorla-files.h"
#include "x-pointer.h"

using vorla_test::process_events;

namespace {

class CalculatorTest : public vorla_test::WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    gc_ = VORLA_CALCULATOR(vorla_calculator_new());
    g_signal_connect(gc_, "result_changed",
                     G_CALLBACK(+[](VorlaCalculator *, gdouble value, CalculatorTest *t) {
                       t->results_.push_back(value);
                     }),
                     this);
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    if (GdkScreen *screen = window_screen()) gtk_window_set_screen(GTK_WINDOW(window_), screen);
    gtk_window_add_accel_group(GTK_WINDOW(window_), gc_->accel);
    gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(gc_));
    vorla_test::show_and_wait(window_);
  }
  void TearDown() override {
    gtk_widget_destroy(window_);
    process_events();
    WidgetTest::TearDown();
  }

  // The screen of the window; NULL: the default one.
  virtual GdkScreen *window_screen() { return nullptr; }

  GtkWidget *grid() {
    for (GtkWidget *w : vorla_test::children(GTK_WIDGET(gc_)))
      if (GTK_IS_TABLE(w)) return w;
    return nullptr;
  }
  // A button by its label; "DEG" is the angle-mode button whatever it
  // reads at the moment.
  GtkWidget *button(const std::string &label) {
    for (GtkWidget *b : vorla_test::children(grid())) {
      GtkWidget *child = GTK_BIN(b)->child;
      if (label == "DEG") {
        guint row = 0, col = 0;
        gtk_container_child_get(GTK_CONTAINER(grid()), b, "top-attach", &row, "left-attach", &col,
                                NULL);
        if (row == 1 && col == 4) return b;
      } else if (GTK_IS_LABEL(child) && label == gtk_label_get_text(GTK_LABEL(child))) {
        return b;
      }
    }
    ADD_FAILURE() << "no button " << label;
    return nullptr;
  }
  // A key as the X server delivers it: with the modifiers (Shift, Num
  // Lock) that give its keyval on the keymap.
  void key(guint keyval) {
    GdkKeymapKey *keys = nullptr;
    gint n = 0;
    ASSERT_TRUE(gdk_keymap_get_entries_for_keyval(gdk_keymap_get_default(), keyval, &keys, &n));
    guint keycode = keys[0].keycode, chosen = 0;
    g_free(keys);
    for (guint state : {0u, guint(GDK_SHIFT_MASK), guint(GDK_MOD2_MASK)}) {
      guint translated = 0;
      gdk_keymap_translate_keyboard_state(gdk_keymap_get_default(), keycode, GdkModifierType(state),
                                          0, &translated, nullptr, nullptr, nullptr);
      if (translated == keyval) {
        chosen = state;
        break;
      }
    }
    vorla_test::send_key(window_, keyval, chosen);
  }
  // Each word is one button, clicked; "key:NAME" presses that key instead.
  void press(const std::string &sequence) {
    std::istringstream words(sequence);
    std::string w;
    while (words >> w) {
      if (w.rfind("key:", 0) == 0) {
        guint keyval = gdk_keyval_from_name(w.substr(4).c_str());
        ASSERT_NE(keyval, guint(GDK_VoidSymbol)) << w;
        key(keyval);
      } else if (GtkWidget *b = button(w)) {
        vorla_test::click(b);
      }
    }
  }
  std::string shown() const { return gc_->result_string; }

  VorlaCalculator *gc_ = nullptr;
  GtkWidget *window_ = nullptr;
  std::vector<gdouble> results_;
};

struct Case {
  const char *keys;
  const char *display;
};

// Each row starts from a fresh calculator ("AC").
const Case kCases[] = {
    // Strictly left to right, with parentheses.
    {"1 + 2 * 3 =", " 9"},
    {"1 + ( 2 + 3 ) =", " 6"},
    {"2 * ( 3 + ( 4 - 1 ) ) =", " 12"},
    {"2 x^y 1 0 =", " 1024"},
    // A second operator in a row replaces the first.
    {"2 + * 3 =", " 6"},
    {"8 * / - 3 =", " 5"},
    // The precision goes down until the text fits twelve characters.
    {"1 / 3 =", " 0.333333333"},
    {"1 7 0 x!", " 7.2574e+306"},
    {"2 + 9 = SQRT", " 3.31662479"},
    // A function key completes the pending operation first.
    {"2 + 9 SQRT", " 3.31662479"},
    {"9 SQRT", " 3"},
    {"3 x^2", " 9"},
    {"9 INV x^2", " 3"},
    {"4 1/x", " 0.25"},
    {"1 0 0 log", " 2"},
    {"2 INV log", " 100"},
    {"1 INV ln", " 2.718281828"},
    {"e", " 2.718281828"},
    {"PI", " 3.141592654"},
    {"0 x!", " 1"},
    // Angles: degrees at first, then radians and grads.
    {"3 0 sin", " 0.5"},
    {"0 . 5 INV sin", " 30"},
    {"DEG PI / 2 = sin", " 1"},
    {"DEG DEG 1 0 0 sin", " 1"},
    {"1 8 0 INV DEG", " 3.141592654"},
    // A conversion beyond the largest number is an error.
    {"DEG 1 EE 3 0 8 INV DEG", "e"},
    // Typing: the sign, the exponent and the length limits.
    {"5 +/-", "-5"},
    {"5 +/- +/-", " 5"},
    {"1 EE 3 +/-", " 1e-3"},
    {"1 EE 3 +/- =", " 0.001"},
    {"EE 5 =", " 100000"},
    {". 5", " 0.5"},
    {"1 2 3 4 5 6 7 8 9 0 1 2 3", " 12345678901"},
    {"1 2 3 4 5 6 7 8 9 EE", " 123456789"},
    {"1 . 2 . 3", " 1.23"},
    // An exponent takes no fraction: its digits are read whole.
    {"1 EE 5 . 5", " 1e+55"},
    {"1 EE 5 . 5 =", " 1e+55"},
    {"EE .", " 1e+"},
    // A digit that would take the number beyond the largest one is ignored.
    {"1 EE 3 0 8 9", " 1e+308"},
    {"1 EE 9 9 9 =", " 1e+99"},
    {"9 EE 3 0 8", " 9e+30"},
    {"5 +/- =", "-5"},
    // And one that takes it below the smallest, where it would read as 0.
    {"1 EE +/- 4 0 0", " 1e-40"},
    {"1 EE +/- 4 0 0 =", " 1e-40"},
    {"1 EE +/- 3 2 4 =", " 1e-32"},
    {"0 . 0 EE +/- 4 0 0", " 0.0e-400"},
    // So is a change of the exponent's sign that would.
    {"1 EE +/- 3 0 9 +/-", " 1e-309"},
    {"1 EE +/- 3 0 9 +/- =", " 1e-309"},
    {"1 EE +/- 3 0 8 +/- =", " 1e+308"},
    // Errors stay until a clear.
    {"5 / 0 =", "e"},
    {"5 / 0 = 3 + 4 =", "e"},
    {"5 / 0 = CE/C", " 0"},
    {"5 / 0 = AC 2 + 2 =", " 4"},
    {"1 7 1 x!", "e"},
    {"2 . 5 x!", "e"},
    {"1 +/- x!", "e"},
    {"0 1/x", "e"},
    {"1 +/- SQRT", "e"},
    // "CE/C" clears only the number being typed, or the last result.
    {"2 + 3 CE/C 4 =", " 6"},
    {"2 + 3 = CE/C 4 + 1 =", " 5"},
    // Memory.
    {"5 STO AC RCL", " 0"},
    {"5 STO CE/C RCL", " 5"},
    {"3 SUM 4 SUM RCL", " 7"},
    {"5 STO 2 EXC", " 5"},
    {"5 STO 2 EXC RCL", " 2"},
    // A sum beyond the largest number is an error and leaves the memory.
    {"1 EE 3 0 8 SUM SUM", "e"},
    {"1 EE 3 0 8 SUM SUM RCL", "e"},
    {"1 EE 3 0 8 SUM SUM CE/C RCL", " 1e+308"},
    // A recalled value replaces the number being typed.
    {"2 STO CE/C 5 + 3 RCL =", " 7"},
    // The keys: digits, operators, keypad and Enter.
    {"key:1 key:plus key:2 key:asterisk key:3 key:equal", " 9"},
    {"key:KP_7 key:KP_Multiply key:KP_6 key:KP_Enter", " 42"},
    {"key:8 key:slash key:parenleft key:1 key:KP_Add key:3 key:parenright key:KP_Enter", " 2"},
    {"key:2 key:asciicircum key:period key:5 key:equal", " 1.414213562"},
    {"key:4 key:exclam", " 24"},
    {"key:9 key:minus key:KP_1 key:KP_Decimal key:5 key:KP_Subtract key:0 key:equal", " 7.5"},
};

TEST_F(CalculatorTest, KeySequencesShowTheirResults) {
  for (const Case &c : kCases) {
    vorla_calculator_clear(gc_, TRUE);
    press(c.keys);
    EXPECT_EQ(shown(), c.display) << "keys: " << c.keys;
  }
}

// The display has a glyph for "." alone, whatever the user's locale
// writes between the whole and the fractional part: under a locale that
// writes "," the keys read and show the same numbers.
TEST_F(CalculatorTest, KeySequencesShowTheirResultsUnderACommaLocale) {
  vorla_test::CommaLocale comma;
  VORLA_NEED_COMMA_LOCALE(comma);
  for (const Case &c : kCases) {
    vorla_calculator_clear(gc_, TRUE);
    press(c.keys);
    EXPECT_EQ(shown(), c.display) << "keys: " << c.keys;
  }
  press("AC 1 . 5");
  EXPECT_EQ(gc_->result, 1.5);
  vorla_calculator_set(gc_, -2.25);
  EXPECT_EQ(shown(), "-2.25");
}

TEST_F(CalculatorTest, ResultsAreAnnouncedButTypingIsNot) {
  press("1 2");
  EXPECT_TRUE(results_.empty());
  press("+");
  ASSERT_EQ(results_.size(), 1u);
  EXPECT_EQ(results_[0], 12);
  press("3 =");
  ASSERT_EQ(results_.size(), 2u);
  EXPECT_EQ(results_[1], 15);
  EXPECT_EQ(gc_->result, 15);
  vorla_calculator_set(gc_, 2.5);
  EXPECT_EQ(results_.back(), 2.5);
  EXPECT_EQ(shown(), " 2.5");
  // Setting replaces the last result instead of stacking a second one.
  press("* 2 =");
  EXPECT_EQ(shown(), " 5");
}

// A new calculator shows 0 and counts from it, as after "AC".
TEST_F(CalculatorTest, AFreshCalculatorCountsFromTheZeroItShows) {
  vorla_test::LogCapture log;
  press("- 5 =");
  EXPECT_EQ(shown(), "-5");
  EXPECT_FALSE(log.contains("Corrupt VorlaCalculator stack!"));
  GtkWidget *other = vorla_calculator_new();
  g_object_ref_sink(other);
  VorlaCalculator *fresh = VORLA_CALCULATOR(other);
  EXPECT_STREQ(fresh->result_string, "0");
  vorla_calculator_set(fresh, 3);  // replaces the 0 it shows
  EXPECT_EQ(g_list_length(fresh->stack), 1u);
  gtk_widget_destroy(other);
  g_object_unref(other);
}

// The display has no glyphs for infinity or "not a number": such a value
// shows the error state instead of a blank display and no result.
TEST_F(CalculatorTest, SettingANumberItCannotShowIsAnError) {
  for (gdouble value : {HUGE_VAL, -HUGE_VAL, gdouble(NAN)}) {
    SCOPED_TRACE(value);
    vorla_calculator_clear(gc_, TRUE);
    results_.clear();
    vorla_calculator_set(gc_, value);
    EXPECT_EQ(shown(), "e");
    EXPECT_TRUE(results_.empty());
    press("CE/C 2 + 3 =");
    EXPECT_EQ(shown(), " 5");
  }
}

// A value set from outside (the number entry's field) ends an error state:
// the keys work on the number shown.
TEST_F(CalculatorTest, SettingANumberEndsTheErrorState) {
  press("5 / 0 =");
  ASSERT_EQ(shown(), "e");
  vorla_calculator_set(gc_, 4);
  EXPECT_EQ(shown(), " 4");
  press("+ 1 =");
  EXPECT_EQ(shown(), " 5");
}

TEST_F(CalculatorTest, InverseModeLastsOneKey) {
  press("INV");
  EXPECT_TRUE(gc_->invert);
  press("2");
  EXPECT_FALSE(gc_->invert);
  EXPECT_FALSE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(gc_->invert_button)));
  press("INV =");
  EXPECT_FALSE(gc_->invert);
}

TEST_F(CalculatorTest, AllClearResetsTheModeButNotTheModeLabel) {
  press("DEG");
  EXPECT_EQ(gc_->mode, VORLA_CALCULATOR_RAD);
  GtkWidget *mode = button("DEG");
  ASSERT_NE(mode, nullptr);
  press("3 STO AC");
  EXPECT_EQ(gc_->mode, VORLA_CALCULATOR_DEG);
  EXPECT_EQ(gc_->memory, 0);
  EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(GTK_BIN(mode)->child)), "RAD");
  press("3 0 sin");
  EXPECT_EQ(shown(), " 0.5");
  // Pressed again, the button names the mode it steps to.
  press("DEG DEG");
  EXPECT_EQ(gc_->mode, VORLA_CALCULATOR_GRAD);
  EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(GTK_BIN(mode)->child)), "GRAD");
}

// Each slot of the display holds the glyph of its character from the
// strip, or stays black; slot 0 shows the memory mark while the memory
// holds a number.
TEST_F(CalculatorTest, DisplayIsDrawnFromTheGlyphStrip) {
  ASSERT_NE(gc_->display, nullptr);
  press("5 STO 1 7 0 x!");
  ASSERT_EQ(shown(), " 7.2574e+306");
  process_events();
  GdkPixmap *pixmap = nullptr;
  gtk_pixmap_get(GTK_PIXMAP(gc_->display), &pixmap, nullptr);
  ASSERT_NE(pixmap, nullptr);
  GdkPixbuf *shot =
      gdk_pixbuf_get_from_drawable(nullptr, pixmap, gdk_rgb_get_colormap(), 0, 0, 0, 0, 260, 30);
  ASSERT_NE(shot, nullptr);
  // Pictures for a person to look at: the display and the whole widget.
  gdk_pixbuf_save(shot, vorla_test::artefact_path("calculator-display").c_str(), "png", nullptr,
                  NULL);
  if (GdkPixbuf *whole = vorla_test::snapshot(GTK_WIDGET(gc_))) {
    gdk_pixbuf_save(whole, vorla_test::artefact_path("calculator").c_str(), "png", nullptr, NULL);
    g_object_unref(whole);
  }
  gchar *path = vorla_pixmap_path("calculator-font.png");
  GdkPixbuf *strip = gdk_pixbuf_new_from_file(path, nullptr);
  g_free(path);
  ASSERT_NE(strip, nullptr);

  auto pixel = [](GdkPixbuf *pb, int x, int y) {
    const guchar *p = gdk_pixbuf_get_pixels(pb) + y * gdk_pixbuf_get_rowstride(pb) +
                      x * gdk_pixbuf_get_n_channels(pb);
    return (p[0] << 16) | (p[1] << 8) | p[2];
  };
  // Glyph cells: the digits, ".", "+", "-", the memory mark, "e"; -1 black.
  auto cell_of = [](char c) {
    const std::string order = "0123456789.+-Me";
    size_t i = order.find(c);
    return i == std::string::npos ? -1 : int(i);
  };
  std::string slots = std::string("M") + " 7.2574e+306";
  ASSERT_EQ(slots.size(), 13u);
  for (int slot = 0; slot < 13; ++slot) {
    int cell = cell_of(slots[slot]);
    int differing = 0;
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 20; ++x) {
        int expected = cell < 0 ? 0 : pixel(strip, cell * 20 + x, y);
        differing += pixel(shot, slot * 20 + x, y) != expected;
      }
    EXPECT_EQ(differing, 0) << "slot " << slot << " ('" << slots[slot] << "')";
  }
  g_object_unref(strip);
  g_object_unref(shot);

  // Without memory, slot 0 is black.
  press("AC");
  process_events();
  shot = gdk_pixbuf_get_from_drawable(nullptr, pixmap, gdk_rgb_get_colormap(), 0, 0, 0, 0, 20, 30);
  int lit = 0;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 20; ++x) lit += pixel(shot, x, y) != 0;
  EXPECT_EQ(lit, 0);
  g_object_unref(shot);
}

// A calculator on another display, on a screen of another depth than the
// default one's.
using CalculatorElsewhere = vorla_test::OnSecondDisplay<CalculatorTest>;

// Its display shows the digit's glyph there, drawn from a strip of its own
// screen while the calculators of the default screen share theirs.
TEST_F(CalculatorElsewhere, DrawsTheDisplayFromAStripOfItsOwnScreen) {
  GdkDisplay *display = gtk_widget_get_display(GTK_WIDGET(gc_));
  vorla_test::XErrors errors;
  vorla_test::LogCapture log;
  GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWidget *local = vorla_calculator_new();
  gtk_container_add(GTK_CONTAINER(window), local);
  vorla_test::show_and_wait(window);
  vorla_calculator_set(VORLA_CALCULATOR(local), 8);
  vorla_calculator_set(gc_, 8);
  process_events();
  gchar *path = vorla_pixmap_path("calculator-font.png");
  GdkPixbuf *strip = gdk_pixbuf_new_from_file(path, nullptr);
  g_free(path);
  ASSERT_NE(strip, nullptr);
  for (VorlaCalculator *calc : {gc_, VORLA_CALCULATOR(local)}) {
    ASSERT_NE(calc->display, nullptr);
    GdkPixmap *pixmap = nullptr;
    gtk_pixmap_get(GTK_PIXMAP(calc->display), &pixmap, nullptr);
    GdkColormap *colormap = gdk_drawable_get_colormap(pixmap);
    if (colormap == nullptr)
      colormap = gdk_screen_get_system_colormap(gdk_drawable_get_screen(pixmap));
    GdkPixbuf *shot =
        gdk_pixbuf_get_from_drawable(nullptr, pixmap, colormap, 12 * 20, 0, 0, 0, 20, 30);
    ASSERT_NE(shot, nullptr);
    // 16 bits keep 5 or 6 bits of a channel: near is right.
    int differing = 0;
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 20; ++x) {
        const guchar *p = gdk_pixbuf_get_pixels(shot) + y * gdk_pixbuf_get_rowstride(shot) +
                          x * gdk_pixbuf_get_n_channels(shot);
        const guchar *q = gdk_pixbuf_get_pixels(strip) + y * gdk_pixbuf_get_rowstride(strip) +
                          (8 * 20 + x) * gdk_pixbuf_get_n_channels(strip);
        for (int c = 0; c < 3; ++c) differing += std::abs(p[c] - q[c]) > 8;
      }
    EXPECT_EQ(differing, 0) << (calc == gc_ ? "elsewhere" : "default screen");
    g_object_unref(shot);
  }
  g_object_unref(strip);
  gtk_widget_destroy(window);
  EXPECT_EQ(errors.seen(display), 0);
  EXPECT_EQ(log.count(GLogLevelFlags(G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING)), 0u);
}

TEST_F(CalculatorTest, GridHasThirtyNineButtonsAndTheToggle) {
  GtkWidget *table = grid();
  ASSERT_EQ(vorla_test::children(GTK_WIDGET(gc_)).back(), table);
  int buttons = 0, toggles = 0;
  for (GtkWidget *b : vorla_test::children(table)) {
    ++(GTK_IS_TOGGLE_BUTTON(b) ? toggles : buttons);
    EXPECT_EQ(gtk_object_get_user_data(GTK_OBJECT(b)), GTK_IS_TOGGLE_BUTTON(b) ? nullptr : gc_);
  }
  EXPECT_EQ(buttons, 39);
  EXPECT_EQ(toggles, 1);
  // The display lies above the grid.
  EXPECT_EQ(vorla_test::children(GTK_WIDGET(gc_)).front(), gc_->display);
}

// An application that closes the calculator as soon as a result comes:
// the key that brought the result ends without touching the calculator
// that went, whichever key it was.
class CalculatorClosedOnResult : public vorla_test::WidgetTest {};

TEST_F(CalculatorClosedOnResult, TheKeyThatBroughtTheResultLeavesItAlone) {
  for (const char *last : {"+", "=", "sin", ")", "PI", "RCL", "EXC", "CE/C"}) {
    GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWidget *gc = vorla_calculator_new();
    gtk_container_add(GTK_CONTAINER(window), gc);
    vorla_test::show_and_wait(window);
    GtkWidget *table = nullptr, *two = nullptr, *key = nullptr;
    for (GtkWidget *w : vorla_test::children(gc))
      if (GTK_IS_TABLE(w)) table = w;
    ASSERT_NE(table, nullptr);
    for (GtkWidget *b : vorla_test::children(table)) {
      GtkWidget *label = GTK_BIN(b)->child;
      if (!GTK_IS_LABEL(label)) continue;
      if (strcmp(gtk_label_get_text(GTK_LABEL(label)), "2") == 0) two = b;
      if (strcmp(gtk_label_get_text(GTK_LABEL(label)), last) == 0) key = b;
    }
    ASSERT_NE(key, nullptr) << last;
    gtk_button_clicked(GTK_BUTTON(two));
    g_signal_connect_swapped(gc, "result_changed", G_CALLBACK(gtk_widget_destroy), window);
    g_object_add_weak_pointer(G_OBJECT(gc), reinterpret_cast<gpointer *>(&gc));
    g_object_ref(key);
    vorla_test::LogCapture log;
    gtk_button_clicked(GTK_BUTTON(key));
    process_events();
    EXPECT_EQ(gc, nullptr) << last;
    EXPECT_EQ(log.count(GLogLevelFlags(G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING)), 0u)
        << last << ": " << log.records().front().message;
    g_object_unref(key);
  }
}

class CalculatorWithoutGlyphs : public vorla_test::WidgetTest {};

TEST_F(CalculatorWithoutGlyphs, StaysWithoutDisplayAndWarns) {
  std::string empty = home_.path();
  const char *old = g_getenv("VORLA_DATADIR");
  std::string saved = old ? old : "";
  g_setenv("VORLA_DATADIR", empty.c_str(), TRUE);
  vorla_test::LogCapture log;
  GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWidget *gc = vorla_calculator_new();
  gtk_container_add(GTK_CONTAINER(window), gc);
  vorla_test::show_and_wait(window);
  EXPECT_TRUE(log.contains("Can't find calculator-font.png"));
  EXPECT_EQ(VORLA_CALCULATOR(gc)->display, nullptr);
  // It still calculates.
  vorla_calculator_set(VORLA_CALCULATOR(gc), 4);
  EXPECT_STREQ(VORLA_CALCULATOR(gc)->result_string, " 4");
  gtk_widget_destroy(window);
  g_setenv("VORLA_DATADIR", saved.c_str(), TRUE);
}

}  // namespace
