// The number entry on the test X server: the number read from its text,
// and the calculator dialog, preset from the field, driven with real
// clicks and keys, whose result OK takes back.

#include "vorla-number-entry.h"

#include <gtest/gtest.h>

#include <string>

#include "app-test.h"
#include "dialog-test.h"
#include "made-locale.h"
#include "vorla-calculator.h"
#include "x-pointer.h"

using vorla_test::click;
using vorla_test::nth_button;
using vorla_test::process_events;

namespace {

class NumberEntryTest : public vorla_test::WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    nentry_ = VORLA_NUMBER_ENTRY(vorla_number_entry_new(nullptr, nullptr));
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(nentry_));
    gtk_window_move(GTK_WINDOW(window_), 700, 700);
    vorla_test::show_and_wait(window_);
  }
  void TearDown() override {
    gtk_widget_destroy(window_);
    process_events();
    WidgetTest::TearDown();
  }
  void set_text(const char *text) {
    gtk_entry_set_text(GTK_ENTRY(vorla_number_entry_gtk_entry(nentry_)), text);
  }
  std::string text() {
    return gtk_entry_get_text(GTK_ENTRY(vorla_number_entry_gtk_entry(nentry_)));
  }
  // Clicks "Calculator..." and waits for the dialog to be drawn.
  GtkWidget *open_dialog() {
    click(vorla_test::children(GTK_WIDGET(nentry_)).back());
    GtkWidget *dialog = nentry_->calc_dlg;
    EXPECT_NE(dialog, nullptr);
    if (dialog && !vorla_test::wait_drawn(dialog)) ADD_FAILURE() << "the dialog is not shown";
    return dialog;
  }
  static VorlaCalculator *calc_of(GtkWidget *dialog) {
    return VORLA_CALCULATOR(gtk_object_get_data(GTK_OBJECT(dialog), "calc"));
  }
  // Types on the calculator's keys in the dialog.
  static void type(GtkWidget *dialog, const std::string &keys) {
    for (char c : keys) {
      guint keyval = gdk_unicode_to_keyval(guchar(c));
      GdkKeymapKey *entries = nullptr;
      gint n = 0;
      gdk_keymap_get_entries_for_keyval(gdk_keymap_get_default(), keyval, &entries, &n);
      guint state = n > 0 && entries[0].level == 1 ? GDK_SHIFT_MASK : 0;
      g_free(entries);
      vorla_test::send_key(dialog, keyval, state);
    }
  }
  VorlaNumberEntry *nentry_ = nullptr;
  GtkWidget *window_ = nullptr;
};

TEST_F(NumberEntryTest, TypedTextReadsAsANumber) {
  struct {
    const char *text;
    double number;
  } cases[] = {{"12.5", 12.5}, {"-3e2", -300}, {" 7 apples", 7}, {"abc", 0.0}, {"", 0.0}};
  gtk_widget_grab_focus(vorla_number_entry_gtk_entry(nentry_));
  for (const auto &c : cases) {
    set_text("");
    vorla_test::type_text(window_, c.text);
    EXPECT_EQ(text(), c.text);
    EXPECT_EQ(vorla_number_entry_get_number(nentry_), c.number) << c.text;
  }
}

TEST_F(NumberEntryTest, OkTakesTheCalculatorsResultBack) {
  set_text("12.5");
  GtkWidget *dialog = open_dialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(dialog)), "Calculator");
  EXPECT_EQ(gtk_object_get_data(GTK_OBJECT(dialog), "entry"), nentry_);
  EXPECT_STREQ(calc_of(dialog)->result_string, " 12.5");
  // The calculator's keys work in the dialog: 12.5 * 2 - 27.5 = -2.5.
  type(dialog, "*2-27.5=");
  EXPECT_STREQ(calc_of(dialog)->result_string, "-2.5");
  click(nth_button(dialog, 0));
  EXPECT_EQ(nentry_->calc_dlg, nullptr);
  EXPECT_EQ(text(), "-2.5");

  // The blank of the sign position is dropped.
  dialog = open_dialog();
  ASSERT_NE(dialog, nullptr);
  type(dialog, "+5.5=");
  EXPECT_STREQ(calc_of(dialog)->result_string, " 3");
  click(nth_button(dialog, 0));
  EXPECT_EQ(text(), "3");
}

// Under a locale that writes "2,5" the field is typed and read that way,
// and the number OK takes back from the calculator reads as computed.
TEST_F(NumberEntryTest, UnderACommaLocaleTheFieldReadsTheCalculatorsResult) {
  vorla_test::CommaLocale comma;
  VORLA_NEED_COMMA_LOCALE(comma);
  set_text("12,5");
  EXPECT_EQ(vorla_number_entry_get_number(nentry_), 12.5);
  GtkWidget *dialog = open_dialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_STREQ(calc_of(dialog)->result_string, " 12.5");
  type(dialog, "*2-27.75=");
  EXPECT_STREQ(calc_of(dialog)->result_string, "-2.75");
  click(nth_button(dialog, 0));
  EXPECT_EQ(text(), "-2,75");
  EXPECT_EQ(vorla_number_entry_get_number(nentry_), -2.75);
}

// A title an application gives in its own encoding reaches the window
// manager as UTF-8, the one encoding GTK 2 takes.
TEST_F(NumberEntryTest, ATitleInAnotherEncodingIsShownAsUtf8) {
  vorla_number_entry_set_title(nentry_, "Calculatrice \xe0 main");
  GtkWidget *dialog = open_dialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(dialog)), "Calculatrice \xc3\xa0 main");
}

// A calculator in its error state shows "e", which is no number: OK then
// leaves the field's number as it was instead of writing the "e" in.
TEST_F(NumberEntryTest, OkAfterAnErrorLeavesTheFieldsNumber) {
  set_text("12.5");
  GtkWidget *dialog = open_dialog();
  ASSERT_NE(dialog, nullptr);
  type(dialog, "/0=");
  ASSERT_STREQ(calc_of(dialog)->result_string, "e");
  click(nth_button(dialog, 0));
  EXPECT_EQ(nentry_->calc_dlg, nullptr);
  EXPECT_EQ(text(), "12.5");
  EXPECT_EQ(vorla_number_entry_get_number(nentry_), 12.5);
}

TEST_F(NumberEntryTest, CancelLeavesTheText) {
  vorla_number_entry_set_title(nentry_, "Compute");
  set_text("abc");
  GtkWidget *dialog = open_dialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(dialog)), "Compute");
  // A text that is no number opens the calculator at 0.
  EXPECT_STREQ(calc_of(dialog)->result_string, " 0");
  type(dialog, "42");
  click(nth_button(dialog, 1));
  EXPECT_EQ(nentry_->calc_dlg, nullptr);
  EXPECT_EQ(text(), "abc");
}

TEST_F(NumberEntryTest, SecondClickResetsTheOpenCalculatorToTheField) {
  set_text("4");
  GtkWidget *dialog = open_dialog();
  ASSERT_NE(dialog, nullptr);
  gtk_window_move(GTK_WINDOW(dialog), 0, 0);
  process_events();
  type(dialog, "*9=");
  EXPECT_STREQ(calc_of(dialog)->result_string, " 36");
  set_text("8");
  EXPECT_EQ(open_dialog(), dialog);
  EXPECT_STREQ(calc_of(dialog)->result_string, " 8");
  // And what follows works from there.
  type(dialog, "+1=");
  EXPECT_STREQ(calc_of(dialog)->result_string, " 9");
}

TEST_F(NumberEntryTest, DestroyingTheEntryClosesItsDialog) {
  GtkWidget *dialog = open_dialog();
  ASSERT_NE(dialog, nullptr);
  g_object_add_weak_pointer(G_OBJECT(dialog), reinterpret_cast<gpointer *>(&dialog));
  gtk_widget_destroy(GTK_WIDGET(nentry_));
  process_events();
  EXPECT_EQ(dialog, nullptr);
}

// A number entry in a window that holds a GTK grab (a modal dialog, a
// format-string dialog that grabs): the calculator must still take clicks
// and keys, and OK its result back. Elsewhere the calculator is not modal.
TEST_F(NumberEntryTest, InsideAGrabTheCalculatorStillAnswers) {
  GtkWidget *dialog = open_dialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_FALSE(gtk_window_get_modal(GTK_WINDOW(dialog)));
  click(nth_button(dialog, 1));
  ASSERT_EQ(nentry_->calc_dlg, nullptr);

  gtk_grab_add(window_);
  set_text("4");
  dialog = open_dialog();
  ASSERT_NE(dialog, nullptr);
  type(dialog, "+1=");
  click(nth_button(dialog, 0));
  EXPECT_EQ(nentry_->calc_dlg, nullptr);
  EXPECT_EQ(text(), "5");
  gtk_grab_remove(window_);
}

// An application may hold a number entry past its destroy, which took the
// history entry inside with it: asking for its parts or its number then
// gives nothing and reads no freed memory.
TEST_F(NumberEntryTest, ADestroyedEntryStillHeldGivesNothing) {
  set_text("12.5");
  g_object_ref(nentry_);
  gtk_widget_destroy(GTK_WIDGET(nentry_));
  process_events();
  vorla_test::LogCapture log;
  EXPECT_EQ(vorla_number_entry_get_number(nentry_), 0.0);
  EXPECT_EQ(vorla_number_entry_vorla_entry(nentry_), nullptr);
  EXPECT_EQ(vorla_number_entry_gtk_entry(nentry_), nullptr);
  EXPECT_EQ(log.count(G_LOG_LEVEL_CRITICAL), 0u);
  g_object_unref(nentry_);
}

TEST_F(NumberEntryTest, FailedChecksNameTheArgument) {
  vorla_test::LogCapture log;
  EXPECT_EQ(vorla_number_entry_get_number(nullptr), 0.0);
  GtkWidget *label = gtk_label_new("no entry");
  EXPECT_EQ(vorla_number_entry_gtk_entry(reinterpret_cast<VorlaNumberEntry *>(label)), nullptr);
  EXPECT_TRUE(log.contains("assertion `nentry != NULL' failed."));
  EXPECT_TRUE(log.contains("assertion `VORLA_IS_NUMBER_ENTRY (nentry)' failed."));
  vorla_test::destroy(label);
}

}  // namespace
