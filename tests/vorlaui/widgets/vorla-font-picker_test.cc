// The font picker on the test X server: what each mode shows, the XLFD
// fields it reads and writes, and GTK's font dialog opened with a real
// click, where the font a user chooses comes back as an XLFD that loads.

#include "vorla-font-picker.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialog-test.h"
#include "second-display.h"
#include "font-test.h"
#include "vorla-stock.h"
#include "x-pointer.h"

using vorla_test::click;
using vorla_test::process_events;

namespace {

// Checks a font picker through its public calls, its struct fields and its real dialog. The
// fixture puts one new picker in a shown toplevel window for each test, and a handler connected to
// "font_set" records how often that signal fired and with which name. Tests without the dialog set
// a mode or a font and read the child widgets back. Tests with the dialog open it through the
// fixture, change its font or text, end it with OK, Cancel or a close, and compare the picker's
// stored values and the signal record. The window owns the picker, so destroying the window ends
// both.
std::string label_text(GtkWidget *label) {
  return label ? gtk_label_get_text(GTK_LABEL(label)) : "<none>";
}

// Copies field n of an XLFD name, counted from 1 after the leading dash. The 8 spare bytes hold
// "Unknown" and its terminator, which the picker writes for a field that is not there, so the
// buffer is large enough even for an empty name.
std::string field(const char *font, int n) {
  std::vector<gchar> buf(strlen(font) + 8);
  vorla_font_picker_font_extract_attr(font, buf.data(), n);
  return buf.data();
}

using vorla_test::fontconfig_family;

// What the "font_set" handler saw: the number of emissions and the last name. A count of 0 proves
// that going back on the dialog stayed silent.
struct FontSet {
  int count = 0;
  std::string name;
};

// The name is copied into a std::string, so a test can compare it long after the emission is over.
void note_font_set(VorlaFontPicker *, const gchar *name, FontSet *seen) {
  ++seen->count;
  seen->name = name;
}

// Owns the window and, through it, the picker. Tests that end the window early must set window_ to
// NULL, or TearDown destroys it a second time.
class FontPickerTest : public vorla_test::WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    gfp_ = VORLA_FONT_PICKER(vorla_font_picker_new());
    g_signal_connect(gfp_, "font_set", G_CALLBACK(note_font_set), &seen_);
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    // The screen is set before the window is shown, so that it is realized there from the start.
    // window_screen() is virtual and called from SetUp, not from a constructor, so a derived
    // fixture's answer is the one used.
    if (GdkScreen *screen = window_screen()) gtk_window_set_screen(GTK_WINDOW(window_), screen);
    gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(gfp_));
    vorla_test::show_and_wait(window_);
  }
  // The screen of the picker's window; NULL for the default one.
  virtual GdkScreen *window_screen() { return nullptr; }
  void TearDown() override {
    if (window_) gtk_widget_destroy(window_);
    process_events();
    WidgetTest::TearDown();
  }
  // Opens the dialog with a pointer click and waits until it is drawn, so that later clicks on its
  // buttons land. GoogleTest's ASSERT macros cannot be used in a function that returns a value, so
  // a failure gives NULL and callers that use the dialog assert on the result.
  GtkFontSelectionDialog *open_dialog() {
    click(GTK_WIDGET(gfp_));
    EXPECT_NE(gfp_->font_dialog, nullptr);
    if (!gfp_->font_dialog) return nullptr;
    EXPECT_TRUE(vorla_test::wait_drawn(gfp_->font_dialog));
    return GTK_FONT_SELECTION_DIALOG(gfp_->font_dialog);
  }
  // GTK returns a newly allocated name, or NULL, which becomes the empty string here; g_free
  // accepts NULL.
  std::string shown_font(GtkFontSelectionDialog *dialog) {
    gchar *name = gtk_font_selection_dialog_get_font_name(dialog);
    std::string s = name ? name : "";
    g_free(name);
    return s;
  }

  // Held by window_ once added to it. A test that needs it after the window is gone takes its own
  // reference.
  VorlaFontPicker *gfp_ = nullptr;
  GtkWidget *window_ = nullptr;
  FontSet seen_;
};

TEST_F(FontPickerTest, StartsWithTheStockFontIcon) {
  EXPECT_EQ(vorla_font_picker_get_mode(gfp_), VORLA_FONT_PICKER_MODE_PIXMAP);
  ASSERT_TRUE(VORLA_IS_STOCK(GTK_BIN(gfp_)->child));
  EXPECT_STREQ(VORLA_STOCK(GTK_BIN(gfp_)->child)->icon, "Font");
  EXPECT_STREQ(vorla_font_picker_get_font_name(gfp_),
               "-adobe-times-medium-r-normal-*-14-*-*-*-p-*-iso8859-1");
  EXPECT_STREQ(vorla_font_picker_get_preview_text(gfp_),
               "AaBbCcDdEeFfGgHhIiJjKkLlMmNnOoPpQqRrSsTtUuVvWwXxYyZz");
  EXPECT_STREQ(gfp_->title, "Pick a Font");
  // There is no GdkFont until a dialog has been opened; TheDialogShowsThePickersFontAndText checks
  // the other half.
  EXPECT_EQ(vorla_font_picker_get_font(gfp_), nullptr);
}

// The labels come from XLFD field 2, shown with a capital, and field 7, the pixel size. The first
// row has 13 in field 7 and 120 in field 8, so a reader that is off by one shows "120".
TEST_F(FontPickerTest, FontInfoShowsTheFamilyAndPixelSize) {
  vorla_font_picker_set_mode(gfp_, VORLA_FONT_PICKER_MODE_FONT_INFO);
  EXPECT_EQ(GTK_BIN(gfp_)->child, gfp_->inside);
  EXPECT_EQ(label_text(gfp_->font_label), "Times");
  EXPECT_EQ(label_text(gfp_->size_label), "14");
  ASSERT_NE(gfp_->vsep, nullptr);

  const struct {
    const char *font, *family, *size;
  } rows[] = {
      {"-misc-fixed-medium-r-normal--13-120-75-75-c-70-iso8859-1", "Fixed", "13"},
      {"-foundry--bold-r-normal-*-*-*-*-*-*-*-*-*", "", "*"},  // an empty family
      {"-foundry-", "Unknown", "Unknown"},                     // ends after the 2nd dash
      {"fixed", "Unknown", "Unknown"},                         // shorter than "Unknown"
      {"-b&h-Lucida-medium-r-normal-*-12-*-*-*-*-*-*-*", "Lucida", "12"},
  };
  // An empty field closed by a dash gives an empty label, while a name that ends before the field
  // gives "Unknown": "-foundry--bold" has an empty family, "-foundry-" has none.
  for (const auto &r : rows) {
    vorla_font_picker_set_font_name(gfp_, r.font);
    vorla_font_picker_update_font_info(gfp_);
    EXPECT_EQ(label_text(gfp_->font_label), r.family) << r.font;
    EXPECT_EQ(label_text(gfp_->size_label), r.size) << r.font;
  }
}

TEST_F(FontPickerTest, WithoutTheSizeOnlyTheFamilyIsShown) {
  vorla_font_picker_set_mode(gfp_, VORLA_FONT_PICKER_MODE_FONT_INFO);
  vorla_font_picker_fi_set_show_size(gfp_, FALSE);
  // One child is the family label alone; the three after switching back are the family, the
  // separator and the size. The size label's pointer must be cleared with its widget, or later
  // updates would write to a destroyed label.
  EXPECT_EQ(vorla_test::children(gfp_->inside).size(), 1u);
  EXPECT_EQ(gfp_->size_label, nullptr);
  EXPECT_EQ(label_text(gfp_->font_label), "Times");
  vorla_font_picker_fi_set_show_size(gfp_, TRUE);
  EXPECT_EQ(vorla_test::children(gfp_->inside).size(), 3u);
}

TEST_F(FontPickerTest, TheLabelCanBeDrawnInTheFont) {
  vorla_font_picker_set_mode(gfp_, VORLA_FONT_PICKER_MODE_FONT_INFO);
  vorla_font_picker_fi_set_use_font_in_label(gfp_, TRUE, 20);
  PangoFontDescription *desc = gtk_widget_get_modifier_style(gfp_->font_label)->font_desc;
  ASSERT_NE(desc, nullptr);
  // Both names go through fontconfig_family, so the check holds whichever installed family
  // fontconfig gives for "times".
  EXPECT_EQ(fontconfig_family(pango_font_description_get_family(desc)), fontconfig_family("times"));
  EXPECT_EQ(pango_font_description_get_size(desc), 20 * PANGO_SCALE);  // pixels
  vorla_font_picker_fi_set_use_font_in_label(gfp_, FALSE, 20);
  // Switching off must remove the font from the modifier style altogether, which lets the label
  // fall back to the theme's font.
  EXPECT_EQ(gtk_widget_get_modifier_style(gfp_->font_label)->font_desc, nullptr);
}

TEST_F(FontPickerTest, ModeSettersActOnlyInTheirMode) {
  GtkWidget *child = GTK_BIN(gfp_)->child;
  vorla_font_picker_set_mode(gfp_, VORLA_FONT_PICKER_MODE_PIXMAP);
  // Setting the mode already in force must not rebuild the child: the pointer is the same widget
  // as before.
  EXPECT_EQ(GTK_BIN(gfp_)->child, child);
  {
    vorla_test::LogCapture log;
    vorla_font_picker_set_mode(gfp_, VORLA_FONT_PICKER_MODE_UNKNOWN);
    EXPECT_TRUE(log.contains("assertion `mode != VORLA_FONT_PICKER_MODE_UNKNOWN' failed."));
  }
  EXPECT_EQ(vorla_font_picker_get_mode(gfp_), VORLA_FONT_PICKER_MODE_PIXMAP);
  // These two setters belong to the font info mode and are ignored in pixmap mode, where show_size
  // keeps its initial TRUE and use_font_in_label its FALSE.
  vorla_font_picker_fi_set_show_size(gfp_, FALSE);
  vorla_font_picker_fi_set_use_font_in_label(gfp_, TRUE, 12);
  EXPECT_TRUE(gfp_->show_size);
  EXPECT_FALSE(gfp_->use_font_in_label);
  GtkWidget *own = gtk_label_new("mine");
  // The picker refuses the label in this mode and so takes no reference. Sinking the floating one
  // gives the test ownership, and the unref at the end frees it.
  g_object_ref_sink(own);
  vorla_font_picker_uw_set_widget(gfp_, own);
  EXPECT_EQ(GTK_BIN(gfp_)->child, child);
  g_object_unref(own);
}

TEST_F(FontPickerTest, LeavingUserWidgetModeRemovesTheApplicationsWidget) {
  vorla_font_picker_set_mode(gfp_, VORLA_FONT_PICKER_MODE_USER_WIDGET);
  EXPECT_EQ(GTK_BIN(gfp_)->child, nullptr);
  GtkWidget *own = gtk_label_new("Choose...");
  // GObject sets the weak pointer to NULL when the label is finalized. That makes the last check
  // prove that the picker dropped its reference, not merely that the label left the button.
  g_object_add_weak_pointer(G_OBJECT(own), reinterpret_cast<gpointer *>(&own));
  vorla_font_picker_uw_set_widget(gfp_, own);
  EXPECT_EQ(GTK_BIN(gfp_)->child, own);
  vorla_font_picker_set_mode(gfp_, VORLA_FONT_PICKER_MODE_FONT_INFO);
  EXPECT_EQ(own, nullptr);
}

// The widget on show, given again, stays on show instead of going with
// its removal.
TEST_F(FontPickerTest, TheUserWidgetCanBeGivenAgain) {
  vorla_font_picker_set_mode(gfp_, VORLA_FONT_PICKER_MODE_USER_WIDGET);
  GtkWidget *own = gtk_label_new("Choose...");
  g_object_add_weak_pointer(G_OBJECT(own), reinterpret_cast<gpointer *>(&own));
  vorla_font_picker_uw_set_widget(gfp_, own);
  // The picker's container holds the only reference to the label. Removing it before taking
  // another would finalize it, and the weak pointer would turn NULL.
  vorla_font_picker_uw_set_widget(gfp_, own);
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(GTK_BIN(gfp_)->child, own);
  EXPECT_EQ(gfp_->inside, own);
}

// The application destroys its own widget: the picker forgets it, and a
// later change of mode has no child to remove.
TEST_F(FontPickerTest, TheApplicationMayDestroyItsWidget) {
  vorla_font_picker_set_mode(gfp_, VORLA_FONT_PICKER_MODE_USER_WIDGET);
  GtkWidget *own = gtk_label_new("Choose...");
  vorla_font_picker_uw_set_widget(gfp_, own);
  ASSERT_EQ(gfp_->inside, own);
  gtk_widget_destroy(own);
  EXPECT_EQ(GTK_BIN(gfp_)->child, nullptr);
  // The button's child is cleared by GTK, but inside is the picker's own pointer and has to be
  // cleared too. The test stops here if it is not, since the mode change would then act on a dead
  // widget.
  ASSERT_EQ(gfp_->inside, nullptr);
  vorla_test::LogCapture log;
  vorla_font_picker_set_mode(gfp_, VORLA_FONT_PICKER_MODE_FONT_INFO);
  EXPECT_EQ(log.count(G_LOG_LEVEL_CRITICAL), 0u);
  EXPECT_EQ(GTK_BIN(gfp_)->child, gfp_->inside);
  EXPECT_EQ(label_text(gfp_->font_label), "Times");
}

// A caller may hold the picker past its destroy, which takes its dialog
// and labels with it: the setters and getters then reach nothing that went,
// a click (from a late callback) opens no dialog for the picker that is
// gone, and a second destroy is harmless.
TEST_F(FontPickerTest, APickerHeldPastItsDestroyOpensNoDialog) {
  // Font info mode is set while the picker is alive, so that the fi setters called after the
  // destroy are not turned away just for being in the wrong mode.
  vorla_font_picker_set_mode(gfp_, VORLA_FONT_PICKER_MODE_FONT_INFO);
  open_dialog();
  // Without this reference, destroying the window would finalize the picker and leave gfp_
  // dangling.
  g_object_ref(gfp_);
  gtk_widget_destroy(window_);
  window_ = nullptr;
  process_events();
  ASSERT_EQ(vorla_test::toplevel_titled("Pick a Font"), nullptr);
  vorla_test::LogCapture log;
  // The new title also serves the check below: a dialog opened by the late click would carry
  // "Late", not the old title.
  vorla_font_picker_set_title(gfp_, "Late");
  vorla_font_picker_fi_set_show_size(gfp_, FALSE);
  vorla_font_picker_fi_set_use_font_in_label(gfp_, TRUE, 12);
  vorla_font_picker_set_font_name(gfp_,
                                  "-adobe-helvetica-medium-r-normal-*-12-*-*-*-p-*-iso8859-1");
  vorla_font_picker_set_preview_text(gfp_, "late");
  vorla_font_picker_get_font_name(gfp_);
  vorla_font_picker_get_preview_text(gfp_);
  EXPECT_EQ(vorla_font_picker_get_font(gfp_), nullptr);
  vorla_font_picker_set_mode(gfp_, VORLA_FONT_PICKER_MODE_PIXMAP);
  // Emits the signal directly, as the destroyed picker has no window for a pointer to click.
  gtk_button_clicked(GTK_BUTTON(gfp_));
  process_events();
  EXPECT_EQ(vorla_test::toplevel_titled("Late"), nullptr);
  EXPECT_EQ(gfp_->font_dialog, nullptr);
  gtk_widget_destroy(GTK_WIDGET(gfp_));
  // The capture began after the first destroy, so it covers each late call and the second destroy.
  EXPECT_EQ(log.count(GLogLevelFlags(G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING)), 0u);
  g_object_unref(gfp_);
  gfp_ = nullptr;
}

TEST_F(FontPickerTest, FieldsAreReadAndReplacedByTheirNumber) {
  const char *font = "-adobe-times-medium-r-normal-*-14-*-*-*-p-*-iso8859-1";
  EXPECT_EQ(field(font, 1), "adobe");
  EXPECT_EQ(field(font, 3), "medium");
  // Field 14 is ended by the end of the string rather than by a dash, so it is the edge case for
  // reading and, below, for replacing.
  EXPECT_EQ(field(font, 14), "1");
  EXPECT_EQ(field(font, 15), "Unknown");
  EXPECT_EQ(field("-a--c", 2), "");
  gchar *name = g_strdup(font);
  // The name is passed by address because a value of another length, such as "latin" for "1", may
  // need a new string. It must therefore come from GLib's allocator, and the caller frees whatever
  // the pointer holds at the end.
  vorla_font_picker_font_set_attr(&name, "20", 7);
  EXPECT_STREQ(name, "-adobe-times-medium-r-normal-*-20-*-*-*-p-*-iso8859-1");
  vorla_font_picker_font_set_attr(&name, "latin", 14);
  EXPECT_STREQ(name, "-adobe-times-medium-r-normal-*-20-*-*-*-p-*-iso8859-latin");
  vorla_font_picker_font_set_attr(&name, "x", 15);  // no such field: unchanged
  EXPECT_STREQ(name, "-adobe-times-medium-r-normal-*-20-*-*-*-p-*-iso8859-latin");
  g_free(name);
}

// The field helpers are public and check their pointers as every public
// function does: a missing one is refused, and nothing is read, written
// or freed.
TEST_F(FontPickerTest, TheFieldHelpersRefuseMissingPointers) {
  vorla_test::LogCapture log;
  char buf[16] = "kept";
  vorla_font_picker_font_extract_attr(nullptr, buf, 2);
  EXPECT_TRUE(log.contains("assertion `font != NULL' failed."));
  vorla_font_picker_font_extract_attr("-a-b-c", nullptr, 2);
  EXPECT_TRUE(log.contains("assertion `buf != NULL' failed."));
  EXPECT_STREQ(buf, "kept");

  gchar *name = g_strdup("-a-b-c");
  gchar *none = nullptr;
  // The font assertion was already logged by the extract call above; without clearing, the next
  // check would pass on that old message.
  log.clear();
  vorla_font_picker_font_set_attr(nullptr, "x", 2);
  EXPECT_TRUE(log.contains("assertion `font != NULL' failed."));
  vorla_font_picker_font_set_attr(&none, "x", 2);
  EXPECT_TRUE(log.contains("assertion `*font != NULL' failed."));
  EXPECT_EQ(none, nullptr);
  vorla_font_picker_font_set_attr(&name, nullptr, 2);
  EXPECT_TRUE(log.contains("assertion `attr != NULL' failed."));
  EXPECT_STREQ(name, "-a-b-c");
  g_free(name);
}

TEST_F(FontPickerTest, TheDialogShowsThePickersFontAndText) {
  vorla_font_picker_set_preview_text(gfp_, "Sphinx of black quartz");
  GtkFontSelectionDialog *dialog = open_dialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(dialog)), "Pick a Font");
  // A Pango font name starts with the family, followed by style and size, so finding the family at
  // position 0 is enough.
  EXPECT_EQ(shown_font(dialog).find(fontconfig_family("times")), 0u) << shown_font(dialog);
  EXPECT_STREQ(gtk_font_selection_dialog_get_preview_text(dialog), "Sphinx of black quartz");
  EXPECT_FALSE(gtk_window_get_modal(GTK_WINDOW(dialog)));
  EXPECT_NE(vorla_font_picker_get_font(gfp_), nullptr);
  // Left as it is, the dialog gives the picker's own name back.
  EXPECT_STREQ(vorla_font_picker_get_font_name(gfp_),
               "-adobe-times-medium-r-normal-*-14-*-*-*-p-*-iso8859-1");
  vorla_font_picker_set_title(gfp_, "Body text");
  EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(dialog)), "Body text");
}

// A picker on another display, on a screen that is not its default one.
using FontPickerElsewhere = vorla_test::OnSecondDisplay<FontPickerTest>;

// Its dialog opens there, showing the picker's font.
TEST_F(FontPickerElsewhere, TheDialogOpensOnThePickersScreen) {
  // Read from the picker itself, so the test holds for whichever screen the fixture chose.
  GdkScreen *screen = gtk_widget_get_screen(GTK_WIDGET(gfp_));
  vorla_test::XErrors errors;
  // Emits the click directly, so no pointer on the second display is needed.
  gtk_button_clicked(GTK_BUTTON(gfp_));
  ASSERT_NE(gfp_->font_dialog, nullptr);
  EXPECT_EQ(gtk_widget_get_screen(gfp_->font_dialog), screen);
  ASSERT_TRUE(vorla_test::wait_drawn(gfp_->font_dialog));
  GtkFontSelectionDialog *dialog = GTK_FONT_SELECTION_DIALOG(gfp_->font_dialog);
  EXPECT_EQ(shown_font(dialog).find(fontconfig_family("times")), 0u) << shown_font(dialog);
  gtk_button_clicked(GTK_BUTTON(dialog->cancel_button));
  EXPECT_EQ(errors.seen(gdk_screen_get_display(screen)), 0);
}

// Titles and preview texts come from callers and catalogues in the
// locale's encoding, font names in Latin-1 (which the C locale cannot
// name); GTK 2 shows only UTF-8, so the dialog and the font info show them
// converted.
TEST_F(FontPickerTest, TextsInOtherEncodingsAreShownInUtf8) {
  vorla_font_picker_set_mode(gfp_, VORLA_FONT_PICKER_MODE_FONT_INFO);
  // The byte E4 is ä in Latin-1 and becomes C3 A4 in UTF-8. The family's first letter is still
  // capitalized, giving "Bär".
  vorla_font_picker_set_font_name(gfp_, "-foundry-b\xe4r-medium-r-normal--13-*-*-*-*-*-*-*");
  vorla_font_picker_update_font_info(gfp_);
  EXPECT_EQ(label_text(gfp_->font_label), "B\xc3\xa4r");
  // The dialog needs a font it can show, so the made-up family is replaced before it opens.
  vorla_font_picker_set_font_name(gfp_, "-adobe-times-medium-r-normal-*-14-*-*-*-p-*-iso8859-1");
  vorla_font_picker_set_title(gfp_, "Schrift w\xe4hlen");
  // The literal is split because a hex escape takes every hex digit that follows: "\xdfe" would be
  // read as one character. FC and DF become C3 BC and C3 9F.
  vorla_font_picker_set_preview_text(gfp_,
                                     "Gr\xfc\xdf"
                                     "e");
  GtkFontSelectionDialog *dialog = open_dialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(dialog)), "Schrift w\xc3\xa4hlen");
  EXPECT_STREQ(gtk_font_selection_dialog_get_preview_text(dialog),
               "Gr\xc3\xbc\xc3\x9f"
               "e");
  // Titles set while the dialog is open take another path than those it opens with, so the
  // conversion is checked on both.
  vorla_font_picker_set_title(gfp_,
                              "\xdc"
                              "berschrift");
  EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(dialog)),
               "\xc3\x9c"
               "berschrift");
}

TEST_F(FontPickerTest, TheFontAUserChoosesLoads) {
  vorla_font_picker_set_mode(gfp_, VORLA_FONT_PICKER_MODE_FONT_INFO);
  GtkFontSelectionDialog *dialog = open_dialog();
  ASSERT_NE(dialog, nullptr);
  std::string chosen = vorla_test::font_name(fontconfig_family("helvetica"), "Bold 18");
  // GTK returns FALSE when it does not know the family, which would leave the old font chosen and
  // make the checks below meaningless.
  ASSERT_TRUE(gtk_font_selection_dialog_set_font_name(dialog, chosen.c_str()));
  click(dialog->ok_button);
  // OK hides the dialog and does not destroy it, so its pointer may still be read here.
  EXPECT_FALSE(GTK_WIDGET_VISIBLE(dialog));
  EXPECT_EQ(seen_.count, 1);
  EXPECT_EQ(seen_.name, vorla_font_picker_get_font_name(gfp_));
  EXPECT_TRUE(vorla_test::xlfd_loads(seen_.name)) << seen_.name;
  EXPECT_EQ(label_text(gfp_->font_label), "Helvetica") << seen_.name;
  EXPECT_EQ(field(seen_.name.c_str(), 3), "bold");
}

TEST_F(FontPickerTest, CancelPutsThePickersFontBack) {
  GtkFontSelectionDialog *dialog = open_dialog();
  ASSERT_NE(dialog, nullptr);
  // Taken from the dialog, not the picker, because the two spell names differently: a Pango name
  // here, an XLFD there.
  std::string before = shown_font(dialog);
  ASSERT_TRUE(gtk_font_selection_dialog_set_font_name(dialog, "Monospace 30"));
  gtk_font_selection_dialog_set_preview_text(dialog, "typed by the user");
  click(dialog->cancel_button);
  EXPECT_FALSE(GTK_WIDGET_VISIBLE(dialog));
  EXPECT_EQ(seen_.count, 0);
  // Cancel only hid the dialog. The second click must show that same dialog again with the
  // picker's font and text, not with what the user left in it.
  click(GTK_WIDGET(gfp_));
  EXPECT_EQ(GTK_FONT_SELECTION_DIALOG(gfp_->font_dialog), dialog);  // the same, kept
  EXPECT_EQ(shown_font(dialog), before);
  EXPECT_STREQ(gtk_font_selection_dialog_get_preview_text(dialog),
               "AaBbCcDdEeFfGgHhIiJjKkLlMmNnOoPpQqRrSsTtUuVvWwXxYyZz");
}

TEST_F(FontPickerTest, ClosingTheDialogDestroysItAndKeepsItsFont) {
  GtkFontSelectionDialog *dialog = open_dialog();
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(gtk_font_selection_dialog_set_font_name(dialog, "Monospace 30"));
  GdkEvent *event = gdk_event_new(GDK_DELETE);
  // gdk_event_free drops a reference to the event's window, so the event needs one of its own.
  event->any.window = GDK_WINDOW(g_object_ref(GTK_WIDGET(dialog)->window));
  gtk_main_do_event(event);
  gdk_event_free(event);
  process_events();
  // The dialog is destroyed by now, so only the picker is examined and the local pointer is not
  // used again.
  EXPECT_EQ(gfp_->font_dialog, nullptr);
  // The delete put the picker's font back before the dialog went.
  EXPECT_STREQ(vorla_font_picker_get_font_name(gfp_),
               "-adobe-times-medium-r-normal-*-14-*-*-*-p-*-iso8859-1");
  EXPECT_EQ(seen_.count, 0);
}

// An application may read the picker's font while the user works in the
// dialog (it then gets the dialog's font); going back on the dialog still
// leaves the picker with the font and text it had before.
TEST_F(FontPickerTest, AFontReadWhileTheDialogIsOpenIsNotKeptByGoingBack) {
  struct Case {
    const char *way;
    void (*go_back)(GtkFontSelectionDialog *dialog);
  } cases[] = {
      {"Cancel", [](GtkFontSelectionDialog *d) { click(d->cancel_button); }},
      {"Escape",
       [](GtkFontSelectionDialog *d) { vorla_test::press_key(GTK_WIDGET(d), GDK_Escape); }},
      {"window manager",
       [](GtkFontSelectionDialog *d) {
         // An ASSERT in a lambda leaves only the lambda; the loop below goes on to its own checks.
         ASSERT_TRUE(vorla_test::send_window_manager_close(GTK_WIDGET(d)->window));
         // The close request comes back through the X server as an event, so the main loop has to
         // run until the dialog is hidden.
         vorla_test::run_until(
             [](void *w) { return !GTK_WIDGET_VISIBLE(static_cast<GtkWidget *>(w)); }, d, 2000);
       }},
  };
  // Copied into strings, because the picker may replace its own while the dialog is in use.
  const std::string font = vorla_font_picker_get_font_name(gfp_);
  const std::string text = vorla_font_picker_get_preview_text(gfp_);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.way);
    // Fetched anew for each way of going back, since closing by the window manager destroys the
    // dialog while Cancel keeps it.
    GtkFontSelectionDialog *dialog = open_dialog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(gtk_font_selection_dialog_set_font_name(dialog, "Monospace 30"));
    gtk_font_selection_dialog_set_preview_text(dialog, "typed by the user");
    // This read is the point of the test: it takes the dialog's font while the user is still
    // choosing, and that font must not survive the way back.
    EXPECT_NE(vorla_font_picker_get_font_name(gfp_), font);
    EXPECT_STREQ(vorla_font_picker_get_preview_text(gfp_), "typed by the user");
    c.go_back(dialog);
    process_events();
    EXPECT_EQ(vorla_font_picker_get_font_name(gfp_), font);
    EXPECT_EQ(vorla_font_picker_get_preview_text(gfp_), text);
    EXPECT_EQ(seen_.count, 0);
    // The next opening shows them.
    dialog = open_dialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_STREQ(gtk_font_selection_dialog_get_preview_text(dialog), text.c_str());
    // Leaves the dialog closed, so that the next case's click opens it again.
    click(dialog->cancel_button);
  }
}

}  // namespace
