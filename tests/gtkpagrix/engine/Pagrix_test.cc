// The printers with a widget: its name and class head the message, and the
// suppression switch silences them.

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <string>

#include "debug-file.h"
#include "pagrix-debug.h"
#include "x-test.h"

namespace {

// Each test gets a fresh fixture, so the expected strings are the whole output of that test's own
// calls, read back from file_.
class PrinterWithWidget : public ::testing::Test {
 protected:
  void SetUp() override {
    widget_ = gtk_label_new("x");
    // A new widget's reference is floating; sinking it makes the fixture an owner, so widget_
    // stays valid after gtk_widget_destroy until the unref.
    g_object_ref_sink(widget_);
    gtk_widget_set_name(widget_, "pagrix-test");
  }
  void TearDown() override {
    // The switch is global and outlives the fixture: left at 1, it would silence the widget
    // messages of later tests.
    DEBUG_DISABLE_WARNINGS = 0;
    gtk_widget_destroy(widget_);
    g_object_unref(widget_);
  }
  std::string text() { return file_.text(); }
  pagrix_test::DebugFile file_;
  GtkWidget *widget_ = nullptr;
};

TEST_F(PrinterWithWidget, WarningNamesTheWidget) {
  __PagrixWarning(widget_, "parse.c", 99, "_ParserVerify", "bad %s", "nesting");
  EXPECT_EQ(
      "\n    Name: pagrix-test\n    Class: Dunno\n    bad nesting\n    (parse.c, "
      "_ParserVerify, line 99)\n",
      text());
}

TEST_F(PrinterWithWidget, SuppressionSilencesOnlyWidgetMessages) {
  DEBUG_DISABLE_WARNINGS = 1;
  __PagrixWarning(widget_, "parse.c", 1, "f", "hidden");
  __PagrixError(widget_, "parse.c", 2, "f", "hidden error");  // returns: suppressed
  // Without a widget the switch has no effect, and the Name and Class lines are left out.
  __PagrixWarning(nullptr, "parse.c", 3, "f", "shown");
  EXPECT_EQ("shown\n    (parse.c, f, line 3)\n", text());
}

TEST_F(PrinterWithWidget, BadParentDoesNotAskAForeignWidget) {
  __PagrixBadParent(widget_, "gtk-pagrix.c", 5, "PagrixRedisplay");
  EXPECT_EQ(
      "Invalid parent passed to PagrixRedisplay.\n    (gtk-pagrix.c, PagrixRedisplay, "
      "line 5)\n",
      text());
}

}  // namespace
