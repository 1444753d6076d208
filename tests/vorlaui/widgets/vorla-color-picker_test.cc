// The colour picker on the test X server: its numbers in the three forms,
// the sample it draws (read back from its off-screen picture), and the
// colour dialog opened with a real click, whose OK sets the colour.

#include "vorla-color-picker.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "dialog-test.h"
#include "second-display.h"
#include "x-pointer.h"

using vorla_test::click;
using vorla_test::process_events;

namespace {

using Rgb = std::array<int, 3>;

// The last emission overwrites the four channels while the count grows with each one, so a test
// can tell "never", "once" and "twice" apart as well as read the values.
struct ColorSet {
  int count = 0;
  guint r = 0, g = 0, b = 0, a = 0;
};

// Follows the GObject handler order: the emitter first, then the signal's own arguments, then the
// user data given at connection. The channels arrive on the 16-bit scale, so full is 65535 and not
// 255.
void note_color_set(VorlaColorPicker *, guint r, guint g, guint b, guint a, ColorSet *seen) {
  ++seen->count;
  seen->r = r, seen->g = g, seen->b = b, seen->a = a;
}

// Gives each test a fresh picker inside a shown window. The window owns the picker, so cp_ is a
// borrowed pointer that is good until TearDown destroys the window.
class ColorPickerTest : public vorla_test::WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    cp_ = VORLA_COLOR_PICKER(vorla_color_picker_new());
    g_signal_connect(cp_, "color_set", G_CALLBACK(note_color_set), &seen_);
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    // The screen is chosen before the window is shown, so the picker is realized there from the
    // start and is not moved to it later.
    if (GdkScreen *screen = window_screen()) gtk_window_set_screen(GTK_WINDOW(window_), screen);
    gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(cp_));
    vorla_test::show_and_wait(window_);
  }
  // The screen of the picker's window; NULL for the default one.
  virtual GdkScreen *window_screen() { return nullptr; }
  // The window goes first and the events its end causes are handled before the base class tears
  // down its part.
  void TearDown() override {
    gtk_widget_destroy(window_);
    process_events();
    WidgetTest::TearDown();
  }
  // A pixel of the off-screen sample.
  Rgb sample(int x, int y) {
    // Handles waiting main loop work, such as a restyle, so that the pixel read below is up to
    // date.
    process_events();
    // With no destination given, GDK makes a new RGB pixbuf without alpha, so three bytes hold the
    // one pixel asked for. The colormap is passed explicitly because a pixmap need not carry one
    // of its own.
    GdkPixbuf *pb = gdk_pixbuf_get_from_drawable(nullptr, cp_->pixmap, gdk_imlib_get_colormap(), x,
                                                 y, 0, 0, 1, 1);
    const guchar *p = gdk_pixbuf_get_pixels(pb);
    Rgb rgb = {p[0], p[1], p[2]};
    g_object_unref(pb);
    return rgb;
  }
  // Only usable while the dialog is open: OK and Cancel both leave the picker's dialog pointer
  // NULL.
  GtkColorSelection *selection() {
    return GTK_COLOR_SELECTION(GTK_COLOR_SELECTION_DIALOG(cp_->dialog)->colorsel);
  }
  // A fatal assertion here returns from this helper only, so tests call it inside
  // ASSERT_NO_FATAL_FAILURE to stop as well. It waits until the dialog is drawn, so that later
  // clicks find its buttons on the screen.
  void open_dialog() {
    click(GTK_WIDGET(cp_));
    ASSERT_NE(cp_->dialog, nullptr);
    ASSERT_TRUE(vorla_test::wait_drawn(cp_->dialog));
  }

  VorlaColorPicker *cp_ = nullptr;
  GtkWidget *window_ = nullptr;
  ColorSet seen_;
};

TEST_F(ColorPickerTest, StartsOpaqueBlackDitheredWithoutOpacity) {
  gdouble r, g, b, a;
  vorla_color_picker_get_d(cp_, &r, &g, &b, &a);
  EXPECT_EQ(std::vector<double>({r, g, b, a}), std::vector<double>({0, 0, 0, 1}));
  EXPECT_TRUE(cp_->dither);
  EXPECT_FALSE(cp_->use_alpha);
  EXPECT_STREQ(cp_->title, "Pick a color");
  EXPECT_EQ(sample(0, 0), (Rgb{0, 0, 0}));
}

TEST_F(ColorPickerTest, EightAndSixteenBitFormsRoundAsTheyShould) {
  vorla_color_picker_set_i8(cp_, 128, 0, 255, 64);
  guint8 r8, g8, b8, a8;
  vorla_color_picker_get_i8(cp_, &r8, &g8, &b8, &a8);
  EXPECT_EQ(std::vector<int>({r8, g8, b8, a8}), std::vector<int>({128, 0, 255, 64}));
  gdouble r;
  // The getters accept NULL for each component the caller does not want.
  vorla_color_picker_get_d(cp_, &r, nullptr, nullptr, nullptr);
  EXPECT_DOUBLE_EQ(r, 128 / 255.0);

  // These values tell rounding from truncation: 0.5 * 65535 is 32767.5 and gives 32768, 0.25 *
  // 65535 is 16383.75 and gives 16384. In the 8-bit form 0.5 * 255 is 127.5 and gives 128;
  // truncation would give one less each time.
  vorla_color_picker_set_d(cp_, 0.5, 0.25, 1.0, 0.0);
  gushort r16, g16, b16, a16;
  vorla_color_picker_get_i16(cp_, &r16, &g16, &b16, &a16);
  EXPECT_EQ(std::vector<int>({r16, g16, b16, a16}), std::vector<int>({32768, 16384, 65535, 0}));
  vorla_color_picker_get_i8(cp_, &r8, nullptr, nullptr, nullptr);
  EXPECT_EQ(r8, 128);

  vorla_color_picker_set_i16(cp_, 65535, 0, 32768, 65535);
  vorla_color_picker_get_d(cp_, &r, nullptr, nullptr, nullptr);
  EXPECT_DOUBLE_EQ(r, 1.0);
}

// The first two rows each hold two bad components, yet a single message is expected, about the
// earlier one: the checks run r, g, b, a and the first failure ends the call. The colour is read
// back after each row to show that none of the four components was stored.
TEST_F(ColorPickerTest, OutOfRangeComponentsAreRefusedInOrder) {
  vorla_color_picker_set_d(cp_, 0.2, 0.4, 0.6, 0.8);
  const struct {
    double r, g, b, a;
    const char *check;
  } rows[] = {
      {-0.1, 2.0, 0.0, 0.0, "(r >= 0.0) && (r <= 1.0)"},
      {0.0, 1.5, -3.0, 0.0, "(g >= 0.0) && (g <= 1.0)"},
      {0.0, 0.0, 1.01, 0.0, "(b >= 0.0) && (b <= 1.0)"},
      {0.0, 0.0, 0.0, -0.5, "(a >= 0.0) && (a <= 1.0)"},
  };
  for (const auto &row : rows) {
    // A new capture for each row, so the count of one message covers that row's call alone.
    vorla_test::LogCapture log;
    vorla_color_picker_set_d(cp_, row.r, row.g, row.b, row.a);
    ASSERT_EQ(log.records().size(), 1u) << row.check;
    EXPECT_NE(log.records()[0].message.find(std::string("assertion `") + row.check + "' failed."),
              std::string::npos)
        << log.records()[0].message;
    gdouble r, g, b, a;
    vorla_color_picker_get_d(cp_, &r, &g, &b, &a);
    EXPECT_EQ(std::vector<double>({r, g, b, a}), std::vector<double>({0.2, 0.4, 0.6, 0.8}));
  }
}

TEST_F(ColorPickerTest, OpacityIsShownOverGreyChecks) {
  vorla_color_picker_set_use_alpha(cp_, TRUE);
  vorla_color_picker_set_d(cp_, 1.0, 0.0, 0.0, 0.0);
  // Fully transparent: the greys of one and two thirds, whatever the colour.
  EXPECT_EQ(sample(0, 0), (Rgb{85, 85, 85}));
  // The greys are 255 / 3 = 85 and 255 * 2 / 3 = 170. The points fit squares of four pixels that
  // are dark where column plus row is even: (4, 0) is in column 1, row 0 and light, while (19, 11)
  // is in column 4, row 2 and dark.
  EXPECT_EQ(sample(4, 0), (Rgb{170, 170, 170}));
  EXPECT_EQ(sample(4, 4), (Rgb{85, 85, 85}));
  EXPECT_EQ(sample(19, 11), (Rgb{85, 85, 85}));
  // Half opaque: each channel halfway between the grey and the colour.
  auto over = [](double c, double k) { return int(((c - k) * 0.5 + k) * 255 + 0.5); };
  // On a dark square red is (1 - 1/3) * 0.5 + 1/3 = 2/3, which gives 170. On a light square green
  // is 2/3 * 0.5 = 1/3, which gives 85.
  vorla_color_picker_set_d(cp_, 1.0, 0.0, 0.0, 0.5);
  EXPECT_EQ(sample(0, 0), (Rgb{over(1, 1 / 3.0), over(0, 1 / 3.0), over(0, 1 / 3.0)}));
  EXPECT_EQ(sample(4, 0), (Rgb{over(1, 2 / 3.0), over(0, 2 / 3.0), over(0, 2 / 3.0)}));
  // At full opacity the dark and the light square must look the same.
  vorla_color_picker_set_d(cp_, 1.0, 0.0, 0.0, 1.0);
  EXPECT_EQ(sample(0, 0), (Rgb{255, 0, 0}));
  EXPECT_EQ(sample(4, 0), (Rgb{255, 0, 0}));
}

TEST_F(ColorPickerTest, WithoutDitherOrOpacityTheSampleIsOneSolidColour) {
  vorla_color_picker_set_dither(cp_, FALSE);
  // An opacity of 0 would leave nothing but the grey checks if it were used, so seeing the colour
  // shows that it is ignored in this mode. The points below include a square of each grey.
  vorla_color_picker_set_i8(cp_, 10, 200, 30, 0);
  for (auto xy : {std::array<int, 2>{0, 0}, {4, 0}, {19, 11}})
    EXPECT_EQ(sample(xy[0], xy[1]), (Rgb{10, 200, 30}));
}

TEST_F(ColorPickerTest, InsensitiveGreysTheSampleWithTheStipple) {
  vorla_color_picker_set_i8(cp_, 0, 0, 255, 255);
  // The grey is the swatch's NORMAL background, even though the picker is insensitive when it is
  // laid on. GdkColor has 16 bits a channel, so the shift by 8 brings it to the pixbuf's range:
  // 0xffff becomes 255.
  GdkColor grey = cp_->swatch->style->bg[GTK_STATE_NORMAL];
  Rgb bg = {grey.red >> 8, grey.green >> 8, grey.blue >> 8};
  gtk_widget_set_sensitive(GTK_WIDGET(cp_), FALSE);
  // The checker's set bits: (1, 0) and (0, 1) of every 2 x 2 cell.
  EXPECT_EQ(sample(1, 0), bg);
  EXPECT_EQ(sample(0, 1), bg);
  // Pixels on the checker's clear bits keep the colour: (0, 0) directly, and (3, 1) because it
  // falls on (1, 1) of its 2 x 2 cell.
  EXPECT_EQ(sample(0, 0), (Rgb{0, 0, 255}));
  EXPECT_EQ(sample(3, 1), (Rgb{0, 0, 255}));
  // Becoming sensitive must redraw the colour itself, since the stippled pixels have lost it.
  gtk_widget_set_sensitive(GTK_WIDGET(cp_), TRUE);
  EXPECT_EQ(sample(1, 0), (Rgb{0, 0, 255}));
  EXPECT_EQ(sample(0, 1), (Rgb{0, 0, 255}));
}

// A theme that changes the background while the picker is insensitive
// restyles the picker before the swatch inside it: the grey is laid on
// with the swatch's new background, not with the one it had.
TEST_F(ColorPickerTest, AThemeChangeGreysTheSampleWithItsNewBackground) {
  vorla_color_picker_set_i8(cp_, 0, 0, 255, 255);
  gtk_widget_set_sensitive(GTK_WIDGET(cp_), FALSE);
  // The rc pattern below matches on this name, and its trailing star takes in the widgets inside
  // the window. The parsed style stays for the rest of the process, but windows without the name
  // are not touched by it.
  gtk_widget_set_name(window_, "picker-under-a-theme");
  gtk_rc_parse_string(
      "style \"picker-theme\" { bg[NORMAL] = \"#ff0000\" }\n"
      "widget \"picker-under-a-theme*\" style \"picker-theme\"");
  gtk_rc_reset_styles(gtk_settings_get_default());
  process_events();
  // Makes sure the theme really reached the swatch; otherwise the pixel checks would say nothing
  // about the new background.
  ASSERT_EQ(cp_->swatch->style->bg[GTK_STATE_NORMAL].red, 0xffff);
  EXPECT_EQ(sample(1, 0), (Rgb{255, 0, 0}));
  EXPECT_EQ(sample(0, 1), (Rgb{255, 0, 0}));
  EXPECT_EQ(sample(0, 0), (Rgb{0, 0, 255}));
}

TEST_F(ColorPickerTest, TheDialogSetsAndReturnsTheColour) {
  vorla_color_picker_set_use_alpha(cp_, TRUE);
  vorla_color_picker_set_i16(cp_, 0x1000, 0x8000, 0xf000, 0x4000);
  ASSERT_NO_FATAL_FAILURE(open_dialog());
  EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(cp_->dialog)), "Pick a color");
  EXPECT_TRUE(gtk_color_selection_get_has_opacity_control(selection()));
  // No grab is active here, so the dialog leaves the other windows usable;
  // InsideAGrabTheDialogIsModal covers the opposite case.
  EXPECT_FALSE(gtk_window_get_modal(GTK_WINDOW(cp_->dialog)));
  GdkColor current, previous;
  gtk_color_selection_get_current_color(selection(), &current);
  gtk_color_selection_get_previous_color(selection(), &previous);
  EXPECT_EQ(std::vector<int>({current.red, current.green, current.blue}),
            std::vector<int>({0x1000, 0x8000, 0xf000}));
  EXPECT_EQ(std::vector<int>({previous.red, previous.green, previous.blue}),
            std::vector<int>({0x1000, 0x8000, 0xf000}));
  EXPECT_EQ(gtk_color_selection_get_current_alpha(selection()), 0x4000);

  // The first member of a GdkColor is the pixel value; red, green and blue follow. It has no
  // opacity, which is why that is set by a call of its own.
  GdkColor chosen = {0, 0xffff, 0x0000, 0x8080};
  gtk_color_selection_set_current_color(selection(), &chosen);
  gtk_color_selection_set_current_alpha(selection(), 0xc000);
  click(GTK_COLOR_SELECTION_DIALOG(cp_->dialog)->ok_button);
  // OK closes the dialog and clears the pointer, so selection() must not be called from here on.
  EXPECT_EQ(cp_->dialog, nullptr);
  EXPECT_EQ(seen_.count, 1);
  EXPECT_EQ(std::vector<guint>({seen_.r, seen_.g, seen_.b, seen_.a}),
            std::vector<guint>({0xffff, 0x0000, 0x8080, 0xc000}));
  gushort r, g, b, a;
  vorla_color_picker_get_i16(cp_, &r, &g, &b, &a);
  EXPECT_EQ(std::vector<int>({r, g, b, a}), std::vector<int>({0xffff, 0x0000, 0x8080, 0xc000}));
}

TEST_F(ColorPickerTest, WithoutOpacityOkAlwaysGivesAnOpaqueColour) {
  // The opacity starts at a quarter, so the full opacity found after OK can only come from OK
  // itself. Both the signal and the stored colour must carry it.
  vorla_color_picker_set_d(cp_, 0.5, 0.5, 0.5, 0.25);
  ASSERT_NO_FATAL_FAILURE(open_dialog());
  EXPECT_FALSE(gtk_color_selection_get_has_opacity_control(selection()));
  click(GTK_COLOR_SELECTION_DIALOG(cp_->dialog)->ok_button);
  EXPECT_EQ(seen_.count, 1);
  EXPECT_EQ(seen_.a, 65535u);
  gdouble a;
  vorla_color_picker_get_d(cp_, nullptr, nullptr, nullptr, &a);
  EXPECT_DOUBLE_EQ(a, 1.0);
}

TEST_F(ColorPickerTest, CancelKeepsTheColourAndSaysNothing) {
  vorla_color_picker_set_i8(cp_, 1, 2, 3, 255);
  ASSERT_NO_FATAL_FAILURE(open_dialog());
  GdkColor chosen = {0, 0xffff, 0xffff, 0xffff};
  // This changes the dialog's colour only; the picker takes it over on OK and not before.
  gtk_color_selection_set_current_color(selection(), &chosen);
  click(GTK_COLOR_SELECTION_DIALOG(cp_->dialog)->cancel_button);
  EXPECT_EQ(cp_->dialog, nullptr);
  EXPECT_EQ(seen_.count, 0);
  guint8 r, g, b;
  vorla_color_picker_get_i8(cp_, &r, &g, &b, nullptr);
  EXPECT_EQ(std::vector<int>({r, g, b}), std::vector<int>({1, 2, 3}));
}

TEST_F(ColorPickerTest, AClickOnAnOpenDialogPutsThePickersColourBack) {
  vorla_color_picker_set_i16(cp_, 0x2000, 0x2000, 0x2000, 0xffff);
  ASSERT_NO_FATAL_FAILURE(open_dialog());
  GtkWidget *dialog = cp_->dialog;
  GdkColor chosen = {0, 0xffff, 0, 0};
  gtk_color_selection_set_current_color(selection(), &chosen);
  vorla_color_picker_set_title(cp_, "Background");
  EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(dialog)), "Background");
  // Emits the button's signal directly, so it works even where the open dialog covers the picker.
  // The same dialog must stay in use, with its red back from 0xffff to 0x2000.
  gtk_button_clicked(GTK_BUTTON(cp_));
  process_events();
  EXPECT_EQ(cp_->dialog, dialog);
  GdkColor current;
  gtk_color_selection_get_current_color(selection(), &current);
  EXPECT_EQ(current.red, 0x2000);
}

// A title in the locale's character set (here Latin-1, as the C locale
// has none above ASCII) reaches the dialog in UTF-8, as GTK takes text,
// whether the dialog is made with it or open already.
TEST_F(ColorPickerTest, ATitleInAnotherCharacterSetReachesTheDialogAsUtf8) {
  // A hex escape runs on for as long as hex digits follow. It ends here because h is not one, and
  // r ends the one in the second title; a letter from a to f in that place would be swallowed.
  vorla_color_picker_set_title(cp_, "W\xe4hle eine Farbe");
  ASSERT_NO_FATAL_FAILURE(open_dialog());
  EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(cp_->dialog)), "W\u00e4hle eine Farbe");
  vorla_color_picker_set_title(cp_, "Hintergrund f\xfcr alle");
  EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(cp_->dialog)), "Hintergrund f\u00fcr alle");
}

TEST_F(ColorPickerTest, InsideAGrabTheDialogIsModal) {
  // The grab stands for a caller that is modal itself: a dialog that was not modal would get no
  // input while another widget holds the grab.
  gtk_grab_add(window_);
  gtk_button_clicked(GTK_BUTTON(cp_));
  ASSERT_NE(cp_->dialog, nullptr);
  EXPECT_TRUE(gtk_window_get_modal(GTK_WINDOW(cp_->dialog)));
  gtk_grab_remove(window_);
}

// A picker on another display, on a screen that is not its default one.
using ColorPickerElsewhere = vorla_test::OnSecondDisplay<ColorPickerTest>;

// The sample is shown there, sensitive and greyed, and the dialog opens
// there.
TEST_F(ColorPickerElsewhere, ShowsTheSampleAndOpensTheDialogOnItsScreen) {
  GdkScreen *screen = gtk_widget_get_screen(GTK_WIDGET(cp_));
  // Collects X errors from here through the drawing, the greying and the dialog's life; the count
  // is checked at the end for this screen's display.
  vorla_test::XErrors errors;
  vorla_color_picker_set_dither(cp_, FALSE);
  vorla_color_picker_set_i8(cp_, 0, 0, 255, 255);
  gtk_widget_queue_draw(cp_->swatch);
  // Reads what the swatch shows in its window, while sample() reads the off-screen picture, so
  // both are covered on this display.
  GdkPixbuf *shot = vorla_test::snapshot(cp_->swatch);
  ASSERT_NE(shot, nullptr);
  const guchar *p = gdk_pixbuf_get_pixels(shot);
  // Exact equality holds even at 16 bits, because channels that are empty or full lose nothing.
  EXPECT_EQ((Rgb{p[0], p[1], p[2]}), (Rgb{0, 0, 255}));
  g_object_unref(shot);
  GdkColor grey = cp_->swatch->style->bg[GTK_STATE_NORMAL];
  gtk_widget_set_sensitive(GTK_WIDGET(cp_), FALSE);
  // 16 bits keep 5 or 6 bits of a channel: near is right.
  Rgb greyed = sample(1, 0);
  EXPECT_NEAR(greyed[0], grey.red >> 8, 8);
  EXPECT_NEAR(greyed[2], grey.blue >> 8, 8);
  EXPECT_EQ(sample(0, 0), (Rgb{0, 0, 255}));
  gtk_widget_set_sensitive(GTK_WIDGET(cp_), TRUE);
  gtk_button_clicked(GTK_BUTTON(cp_));
  ASSERT_NE(cp_->dialog, nullptr);
  EXPECT_EQ(gtk_widget_get_screen(cp_->dialog), screen);
  // The dialog is destroyed before the errors are counted, so that errors from its end count too.
  gtk_widget_destroy(cp_->dialog);
  EXPECT_EQ(errors.seen(gdk_screen_get_display(screen)), 0);
}

// A caller may hold a picker past its destroy, which takes the swatch
// with it: the setters then keep the colour and draw on nothing.
TEST_F(ColorPickerTest, APickerHeldPastItsDestroyTakesTheSetters) {
  GtkWidget *held = vorla_color_picker_new();
  GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_container_add(GTK_CONTAINER(window), held);
  vorla_test::show_and_wait(window);
  // The reference must be taken before the window is destroyed, as the window's own reference to
  // the picker goes with it.
  g_object_ref(held);
  gtk_widget_destroy(window);
  VorlaColorPicker *cp = VORLA_COLOR_PICKER(held);
  vorla_color_picker_set_d(cp, 0.5, 0.25, 1.0, 1.0);
  vorla_color_picker_set_i8(cp, 1, 2, 3, 4);
  // The 16-bit setter comes last among the colour setters, so its values are the ones read back.
  // The two mode setters after it must leave them alone, and the opacity of 4 is kept although
  // opacity was off when it was set.
  vorla_color_picker_set_i16(cp, 1, 2, 3, 4);
  vorla_color_picker_set_dither(cp, FALSE);
  vorla_color_picker_set_use_alpha(cp, TRUE);
  gushort r, g, b, a;
  vorla_color_picker_get_i16(cp, &r, &g, &b, &a);
  EXPECT_EQ(std::vector<int>({r, g, b, a}), std::vector<int>({1, 2, 3, 4}));
  g_object_unref(held);
}

TEST_F(ColorPickerTest, ChecksNameThePicker) {
  vorla_test::LogCapture log;
  vorla_color_picker_set_dither(nullptr, TRUE);
  GtkWidget *label = gtk_label_new("no picker");
  // A plain cast, because the checked cast macro could log a warning of its own before the setter
  // sees the label. A NULL picker and a widget of the wrong type fail different checks, so both
  // messages are expected.
  vorla_color_picker_set_title(reinterpret_cast<VorlaColorPicker *>(label), "t");
  EXPECT_TRUE(log.contains("assertion `cp != NULL' failed."));
  EXPECT_TRUE(log.contains("assertion `VORLA_IS_COLOR_PICKER (cp)' failed."));
  vorla_test::destroy(label);
}

}  // namespace
