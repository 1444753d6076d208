// Pictures of a message box of each type and of a property box, compared
// with stored reference pictures (read off-screen, so other tests' windows
// on the same server do not spoil them).

#include <gtest/gtest.h>

#include <string>

#include "dialog-test.h"
#include "screenshot.h"
#include "vorla-messagebox.h"
#include "vorla-propertybox.h"
#include "x-test.h"

using vorla_test::compare_with_reference;
using vorla_test::snapshot;

namespace {

// Each test starts from the base fixture's set-up and only then has the pointer moved off, because
// GTK draws a widget under the pointer highlighted and that would change the picture.
class DialogScreenshotTest : public vorla_test::WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    vorla_test::keep_pointer_away();
  }
};

TEST_F(DialogScreenshotTest, MessageBoxOfEachType) {
  const struct {
    const char *type;
    const char *text;
  } cases[] = {{"info", "The file was saved."},
               {"warning", "The disk is almost full."},
               {"error", "The file could not be read."},
               {"question", "Save the changes?"},
               {"generic", "Nothing to say."}};
  for (const auto &c : cases) {
    // Only "question" begins with a q, so it alone gets the Yes and No buttons; the other four
    // types get a single OK. The NULL ends the variable list of button names.
    GtkWidget *box = c.type[0] == 'q'
                         ? vorla_message_box_new(c.text, c.type, "Button_Yes", "Button_No", NULL)
                         : vorla_message_box_new(c.text, c.type, "Button_Ok", NULL);
    vorla_test::show_and_wait(box);
    GdkPixbuf *shot = snapshot(box);
    // The type makes the reference's name, so "info" is compared with "message-box-info". A
    // renamed type needs a renamed reference.
    compare_with_reference(shot, VORLA_TEST_DATA_DIR, std::string("message-box-") + c.type);
    // The comparison is handed the picture even when it is null; only the release is skipped then,
    // since g_object_unref() rejects NULL.
    if (shot) g_object_unref(shot);
    gtk_widget_destroy(box);
  }
}

TEST_F(DialogScreenshotTest, PropertyBoxWithTwoPages) {
  GtkWidget *box = vorla_property_box_new();
  gtk_window_set_title(GTK_WINDOW(box), "Settings");
  // Both pages have the same two check buttons, so only the tab labels tell them apart.
  for (const char *name : {"General", "Colours"}) {
    GtkWidget *page = gtk_vbox_new(FALSE, 4);
    gtk_container_set_border_width(GTK_CONTAINER(page), 8);
    gtk_box_pack_start(GTK_BOX(page), gtk_check_button_new_with_label("Show the toolbar"), FALSE,
                       FALSE, 0);
    gtk_box_pack_start(GTK_BOX(page), gtk_check_button_new_with_label("Show the status bar"), FALSE,
                       FALSE, 0);
    // GTK 2 widgets start hidden, so the page and its check buttons are shown here, before the
    // page goes into the box.
    gtk_widget_show_all(page);
    vorla_property_box_append_page(VORLA_PROPERTY_BOX(box), page, gtk_label_new(name));
  }
  // Comes before the box is shown, so the reference holds the box as it looks after this call.
  vorla_property_box_changed(VORLA_PROPERTY_BOX(box));
  vorla_test::show_and_wait(box);
  GdkPixbuf *shot = snapshot(box);
  compare_with_reference(shot, VORLA_TEST_DATA_DIR, "property-box");
  if (shot) g_object_unref(shot);
  gtk_widget_destroy(box);
}

}  // namespace
