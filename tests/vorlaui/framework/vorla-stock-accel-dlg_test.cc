// The menu accelerator dialog: its list, the key editor opened by clicking
// a row, saving every row on Apply, Help, and an editor that goes with its
// box.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialog-test.h"
#include "vorla-propertybox.h"
#include "vorla-stock.h"
#include "x-pointer.h"

using vorla_test::click;
using vorla_test::LogCapture;
using vorla_test::process_events;
using vorla_test::read_file;
using vorla_test::toplevel_titled;
using vorla_test::wait_drawn;

namespace {

// The list owns the text it hands out, so the cell is returned as a copy. A cell the list gives no
// text for reads as "", just like an empty accelerator, so check the row count before trusting an
// empty result.
std::string cell(GtkCList *clist, int row, int col) {
  gchar *text = nullptr;
  gtk_clist_get_text(clist, row, col, &text);
  return text ? text : "";
}

// Weak pointers set box_ and editor_ to null when their widgets go, which is how the tests see
// that a click closed something. clist_ has no such guard and must not be used once the box is
// gone.
class AccelDialogTest : public vorla_test::WidgetTest {
 protected:
  // An ASSERT here ends this helper but not the test that called it, so a failed open() still lets
  // the test run on.
  void open(const char *section) {
    vorla_stock_menu_accel_dlg(section);
    box_ = toplevel_titled("Menu Accelerator Keys");
    ASSERT_NE(box_, nullptr);
    g_object_add_weak_pointer(G_OBJECT(box_), reinterpret_cast<gpointer *>(&box_));
    ASSERT_TRUE(wait_drawn(box_));
    clist_ = GTK_CLIST(gtk_object_get_data(GTK_OBJECT(box_), "clist"));
    ASSERT_NE(clist_, nullptr);
  }
  void TearDown() override {
    // Takes down dialogs that a test left open, found by title because the Information box is not
    // kept in a field. An editor destroyed here also clears editor_.
    for (const char *title : {"Menu Accelerator", "Information"})
      while (GtkWidget *w = toplevel_titled(title)) gtk_widget_destroy(w);
    // A box that is still open has its weak pointer unhooked first, so nothing writes into the
    // fixture later. If the test closed the box, box_ is already null.
    if (box_) {
      g_object_remove_weak_pointer(G_OBJECT(box_), reinterpret_cast<gpointer *>(&box_));
      gtk_widget_destroy(box_);
    }
    process_events();
    vorla_test::WidgetTest::TearDown();
  }
  // Clicks the row, which opens the key editor.
  GtkWidget *edit_row(int row) {
    // Scrolls the row towards the middle of the list; a row outside the visible part could not
    // take the click.
    gtk_clist_moveto(clist_, row, 0, 0.5, 0.0);
    process_events();
    // Rows are one pixel apart; voffset is the scrolled distance.
    int y = clist_->row_height * row + row + 1 + clist_->voffset + clist_->row_height / 2;
    // With a row height of 15 and voffset -10, row 4 gives 60 + 4 + 1 - 10 + 7 = 62, inside that
    // row. The offset is negative once the list is scrolled down.
    GdkWindow *w = clist_->clist_window;
    EXPECT_TRUE(gdk_test_simulate_button(w, 20, y, 1, GdkModifierType(0), GDK_BUTTON_PRESS));
    process_events();
    EXPECT_TRUE(gdk_test_simulate_button(w, 20, y, 1, GdkModifierType(0), GDK_BUTTON_RELEASE));
    process_events();
    GtkWidget *editor = toplevel_titled("Menu Accelerator");
    // Call this with no editor open: the weak pointers of two editors would share editor_, and the
    // first to go would clear it for both. If no editor appears, the caller gets null.
    if (editor) {
      editor_ = editor;
      g_object_add_weak_pointer(G_OBJECT(editor_), reinterpret_cast<gpointer *>(&editor_));
      EXPECT_TRUE(wait_drawn(editor));
    }
    return editor;
  }
  // Looks up an editor widget by the name it is stored under on the dialog, so an editor must be
  // open.
  GtkWidget *part(const char *key) {
    return GTK_WIDGET(gtk_object_get_data(GTK_OBJECT(editor_), key));
  }
  bool checked(const char *key) {
    return gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(part(key)));
  }
  // The editor's buttons from left to right: OK, then Cancel.
  GtkWidget *editor_button(int i) {
    return vorla_test::children(GTK_DIALOG(editor_)->action_area)[i];
  }
  VorlaPropertyBox *box() { return VORLA_PROPERTY_BOX(box_); }
  GtkWidget *box_ = nullptr;
  GtkWidget *editor_ = nullptr;
  GtkCList *clist_ = nullptr;
};

TEST_F(AccelDialogTest, ListsTheStandardMenuAccelerators) {
  open(nullptr);
  ASSERT_TRUE(VORLA_IS_PROPERTY_BOX(box_));
  GtkNotebook *notebook = GTK_NOTEBOOK(box()->notebook);
  ASSERT_EQ(gtk_notebook_get_n_pages(notebook), 1);
  GtkWidget *page = gtk_notebook_get_nth_page(notebook, 0);
  // The list scrolls: only some of its rows fit its height.
  ASSERT_TRUE(GTK_IS_SCROLLED_WINDOW(page));
  EXPECT_EQ(GTK_BIN(page)->child, GTK_WIDGET(clist_));
  EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(gtk_notebook_get_tab_label(notebook, page))), "Global");
  EXPECT_EQ(gtk_object_get_data(GTK_OBJECT(clist_), "box"), box_);
  // open(nullptr) names no section, and the dialog then uses this one.
  EXPECT_STREQ(static_cast<const char *>(gtk_object_get_data(GTK_OBJECT(box_), "section")),
               "/Vorla/Accelerators/");
  EXPECT_EQ(clist_->columns, 2);
  EXPECT_STREQ(gtk_clist_get_column_title(clist_, 0), "Menu Item");
  EXPECT_STREQ(gtk_clist_get_column_title(clist_, 1), "Accelerator");
  ASSERT_EQ(clist_->rows, 23);
  // The sample takes in the first and last rows, a key with one modifier, one with two, and items
  // without a key.
  const struct {
    int row;
    const char *name, *accel;
  } rows[] = {{0, "Menu_New", "Ctl+N"},
              {4, "Menu_Save As", "Ctl+Shft+S"},
              {9, "Menu_Properties", ""},
              {11, "Menu_About", "Alt+A"},
              {22, "Menu_Send Mail", ""}};
  for (const auto &r : rows) {
    EXPECT_EQ(cell(clist_, r.row, 0), r.name);
    EXPECT_EQ(cell(clist_, r.row, 1), r.accel) << r.name;
  }
}

TEST_F(AccelDialogTest, ClickingARowOpensItsKeyEditor) {
  open(nullptr);
  GtkWidget *editor = edit_row(4);
  ASSERT_NE(editor, nullptr);
  EXPECT_TRUE(GTK_IS_DIALOG(editor));
  // No row stays selected after the click, so the same row can be clicked again to open another
  // editor.
  EXPECT_EQ(clist_->selection, nullptr);
  EXPECT_EQ(gtk_object_get_data(GTK_OBJECT(editor), "box"), box_);
  EXPECT_EQ(gtk_object_get_data(GTK_OBJECT(editor), "clist"), clist_);
  EXPECT_EQ(GPOINTER_TO_INT(gtk_object_get_data(GTK_OBJECT(editor), "row")), 4);
  // Row 4 holds "Ctl+Shft+S": the entry gets the bare key and the modifiers become check buttons.
  EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(part("key"))), "S");
  EXPECT_TRUE(checked("control"));
  EXPECT_TRUE(checked("shift"));
  EXPECT_FALSE(checked("alt"));
}

TEST_F(AccelDialogTest, EditorOkPutsTheNewAcceleratorIntoTheRow) {
  open(nullptr);
  ASSERT_NE(edit_row(0), nullptr);
  // The entry's own modifier words count for nothing: the check buttons say.
  gtk_entry_set_text(GTK_ENTRY(part("key")), "Alt+p");
  click(part("shift"));
  click(editor_button(0));
  EXPECT_EQ(editor_, nullptr);
  // The row began as Ctl+N, so control was already checked. Clicking shift adds Shft, and "Alt+p"
  // supplies just the key, shown as P.
  EXPECT_EQ(cell(clist_, 0, 1), "Ctl+Shft+P");
  EXPECT_TRUE(GTK_WIDGET_SENSITIVE(box()->apply_button));
}

TEST_F(AccelDialogTest, EditingARowToTheSameAcceleratorChangesNothing) {
  open(nullptr);
  ASSERT_NE(edit_row(0), nullptr);
  // Lower case "n" with control still checked makes Ctl+N again, so the box is not marked as
  // changed.
  gtk_entry_set_text(GTK_ENTRY(part("key")), "n");
  click(editor_button(0));
  EXPECT_EQ(cell(clist_, 0, 1), "Ctl+N");
  EXPECT_FALSE(GTK_WIDGET_SENSITIVE(box()->ok_button));
  // Cancel leaves the row alone too.
  ASSERT_NE(edit_row(0), nullptr);
  // With OK an empty entry would clear the accelerator, so an unchanged row shows that Cancel
  // dropped the edit.
  gtk_entry_set_text(GTK_ENTRY(part("key")), "");
  click(editor_button(1));
  EXPECT_EQ(editor_, nullptr);
  EXPECT_EQ(cell(clist_, 0, 1), "Ctl+N");
}

TEST_F(AccelDialogTest, ApplyStoresEveryRowUnderTheSectionAndSyncs) {
  open("/AccelTest/Keys/");
  ASSERT_NE(edit_row(14), nullptr);  // Menu_Print
  gtk_entry_set_text(GTK_ENTRY(part("key")), "");
  click(editor_button(0));
  EXPECT_EQ(cell(clist_, 14, 1), "");
  click(box()->apply_button);
  ASSERT_NE(box_, nullptr);
  std::string file = read_file(home_.config_file("AccelTest"));
  size_t keys = 0;
  // Moving one past each match keeps find() from returning it again. The total must equal the
  // list's 23 rows, edited or not.
  for (size_t at = 0; (at = file.find("Menu_", at)) != std::string::npos; ++at) ++keys;
  EXPECT_EQ(keys, 23u) << file;
  EXPECT_NE(file.find("Menu_New=Ctl+N\n"), std::string::npos) << file;
  // A row without a key is written with an empty value, whether it was cleared here or empty from
  // the start.
  EXPECT_NE(file.find("Menu_Print=\n"), std::string::npos) << file;
  EXPECT_NE(file.find("Menu_Properties=\n"), std::string::npos) << file;
  // The table in memory keeps its values until it is read again.
  guchar key;
  guint8 mods;
  EXPECT_TRUE(vorla_stock_menu_accel("Menu_Print", &key, &mods));
  EXPECT_EQ(key, 'P');
  vorla_stock_menu_accel_parse("/AccelTest/Keys/");
  // Reading the section back turns the stored empty value into no accelerator, so the lookup now
  // fails.
  EXPECT_FALSE(vorla_stock_menu_accel("Menu_Print", &key, &mods));
  // The table is not tied to the dialog and outlasts this test, so the default section is read in
  // again for the tests that follow.
  vorla_stock_menu_accel_parse("/Vorla/Accelerators/");
}

TEST_F(AccelDialogTest, ClosingTheBoxClosesTheKeyEditor) {
  open(nullptr);
  ASSERT_NE(edit_row(2), nullptr);
  click(box()->cancel_button);
  EXPECT_EQ(box_, nullptr);
  EXPECT_EQ(editor_, nullptr);
}

TEST_F(AccelDialogTest, HelpSaysThereIsNoHelpYet) {
  open(nullptr);
  click(box()->help_button);
  GtkWidget *info = toplevel_titled("Information");
  ASSERT_NE(info, nullptr);
  bool found = false;
  // The labels sit in the first child of the dialog's vbox. The |= keeps a match when another
  // label follows it.
  for (GtkWidget *w : vorla_test::children(vorla_test::children(VORLA_DIALOG(info)->vbox)[0]))
    if (GTK_IS_LABEL(w))
      found |= strcmp(gtk_label_get_text(GTK_LABEL(w)), "No help available yet!") == 0;
  EXPECT_TRUE(found);
  EXPECT_NE(box_, nullptr);
}

}  // namespace
