// Pictures of the colour and font pickers and of the date editor with its
// calendar popup, compared with stored reference pictures (read
// off-screen, so other windows do not spoil them). The date editor shows
// a fixed time in the C locale and UTC; the popup holds the pointer, so
// these tests run on the pointer's server.

#include <gtest/gtest.h>
#include <time.h>

#include <string>

#include "dialog-test.h"
#include "screenshot.h"
#include "vorla-color-picker.h"
#include "vorla-dateedit.h"
#include "vorla-font-picker.h"
#include "x-pointer.h"

using vorla_test::compare_with_reference;
using vorla_test::process_events;
using vorla_test::snapshot;

namespace {

class PickersScreenshotTest : public vorla_test::WidgetTest {
 protected:
  static void SetUpTestSuite() { vorla_test::use_c_locale_and_utc(); }
  void TearDown() override {
    if (window_) gtk_widget_destroy(window_);
    process_events();
    WidgetTest::TearDown();
  }
  // The widgets in a row, in a window on show. The pointer is put in the
  // screen's corner first, away from the window: left inside it by an
  // earlier test, it would light up the widget under it and, with the
  // focus following the pointer on this server, give the window the focus
  // and its first widget a focus frame.
  GtkWidget *show_row(std::initializer_list<GtkWidget *> widgets) {
    vorla_test::XTest().move(0, 0);
    GtkWidget *row = gtk_hbox_new(FALSE, 8);
    gtk_container_set_border_width(GTK_CONTAINER(row), 8);
    for (GtkWidget *w : widgets) gtk_box_pack_start(GTK_BOX(row), w, FALSE, FALSE, 0);
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_move(GTK_WINDOW(window_), 100, 100);
    gtk_container_add(GTK_CONTAINER(window_), row);
    vorla_test::show_and_wait(window_);
    return row;
  }
  void compare(GtkWidget *widget, const char *name) {
    GdkPixbuf *shot = snapshot(widget);
    compare_with_reference(shot, VORLA_TEST_DATA_DIR, name);
    if (shot) g_object_unref(shot);
  }
  GtkWidget *window_ = nullptr;
};

TEST_F(PickersScreenshotTest, ColourPickers) {
  GtkWidget *solid = vorla_color_picker_new();
  vorla_color_picker_set_dither(VORLA_COLOR_PICKER(solid), FALSE);
  vorla_color_picker_set_i8(VORLA_COLOR_PICKER(solid), 0xc0, 0x30, 0x30, 0xff);
  GtkWidget *alpha = vorla_color_picker_new();
  vorla_color_picker_set_use_alpha(VORLA_COLOR_PICKER(alpha), TRUE);
  vorla_color_picker_set_d(VORLA_COLOR_PICKER(alpha), 0.2, 0.6, 1.0, 0.5);
  GtkWidget *off = vorla_color_picker_new();
  vorla_color_picker_set_i8(VORLA_COLOR_PICKER(off), 0x20, 0xa0, 0x20, 0xff);
  gtk_widget_set_sensitive(off, FALSE);
  compare(show_row({solid, alpha, off}), "color-pickers");
}

TEST_F(PickersScreenshotTest, FontPickersInTheirModes) {
  GtkWidget *icon = vorla_font_picker_new();
  GtkWidget *info = vorla_font_picker_new();
  vorla_font_picker_set_mode(VORLA_FONT_PICKER(info), VORLA_FONT_PICKER_MODE_FONT_INFO);
  GtkWidget *drawn = vorla_font_picker_new();
  vorla_font_picker_set_font_name(VORLA_FONT_PICKER(drawn),
                                  "-adobe-helvetica-bold-r-normal-*-18-*-*-*-*-*-iso8859-1");
  vorla_font_picker_set_mode(VORLA_FONT_PICKER(drawn), VORLA_FONT_PICKER_MODE_FONT_INFO);
  vorla_font_picker_fi_set_use_font_in_label(VORLA_FONT_PICKER(drawn), TRUE, 18);
  GtkWidget *own = vorla_font_picker_new();
  vorla_font_picker_set_mode(VORLA_FONT_PICKER(own), VORLA_FONT_PICKER_MODE_USER_WIDGET);
  vorla_font_picker_uw_set_widget(VORLA_FONT_PICKER(own), gtk_label_new("Text font"));
  compare(show_row({icon, info, drawn, own}), "font-pickers");
}

TEST_F(PickersScreenshotTest, DateEditorAndItsCalendar) {
  struct tm tm = {};
  tm.tm_year = 1999 - 1900, tm.tm_mon = 11, tm.tm_mday = 31, tm.tm_hour = 13, tm.tm_min = 5;
  auto *gde = VORLA_DATE_EDIT(vorla_date_edit_new(timegm(&tm), TRUE, FALSE));
  compare(show_row({GTK_WIDGET(gde)}), "date-edit");
  vorla_test::click(gde->date_button);
  ASSERT_TRUE(vorla_test::wait_drawn(gde->cal_popup));
  compare(gde->cal_popup, "date-edit-calendar");
  vorla_test::press_key(gde->cal_popup, GDK_KEY_Escape);
}

}  // namespace
