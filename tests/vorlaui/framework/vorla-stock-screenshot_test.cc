// Pictures of a row of stock buttons and of a menu of stock items, compared
// with stored reference pictures pixel by pixel. Each picture taken is kept
// in the build folder (test-artefacts/) for a person to look at. With
// VORLA_UPDATE_REFERENCES=1 the pictures taken become the new references.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <string>

#include "screenshot.h"
#include "widget-test.h"
#include "x-test.h"
#include "vorla-stock.h"

using vorla_test::compare_with_reference;
using vorla_test::snapshot;

namespace {

class StockScreenshotTest : public vorla_test::WidgetTest {};

TEST_F(StockScreenshotTest, RowOfStockButtons) {
  GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWidget *row = gtk_hbox_new(FALSE, 4);
  gtk_container_set_border_width(GTK_CONTAINER(row), 4);
  for (const char *name : {"Button_Ok", "Button_Cancel", "Button_Apply", "Button_Help"})
    gtk_box_pack_start(GTK_BOX(row), vorla_stock_button(name), FALSE, FALSE, 0);
  GtkWidget *off = vorla_stock_button("Button_Close");
  gtk_widget_set_sensitive(off, FALSE);
  gtk_box_pack_start(GTK_BOX(row), off, FALSE, FALSE, 0);
  gtk_container_add(GTK_CONTAINER(window), row);
  vorla_test::show_and_wait(window);
  GdkPixbuf *shot = snapshot(window);
  compare_with_reference(shot, VORLA_TEST_DATA_DIR, "stock-buttons");
  if (shot) g_object_unref(shot);
  gtk_widget_destroy(window);
}

void place_menu(GtkMenu *, gint *x, gint *y, gboolean *push_in, gpointer) {
  *x = 10;
  *y = 10;
  *push_in = FALSE;
}

bool menu_drawn(void *menu) {
  GtkWidget *top = GTK_MENU(menu)->toplevel;
  return gtk_widget_get_mapped(top);
}

TEST_F(StockScreenshotTest, MenuOfStockItems) {
  GtkWidget *menu = gtk_menu_new();
  const char *items[][2] = {{"Menu_New", "New"},
                            {"Menu_Open", "Open"},
                            {"Menu_Save", "Save"},
                            {"Menu_Print", "Print"},
                            {"Menu_Quit", "Quit"}};
  for (const auto &i : items) {
    GtkWidget *item = vorla_stock_menu_item(i[0], i[1]);
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), item);
  }
  gtk_widget_show_all(menu);
  // The popup's pointer grab fails while another test on the same server
  // holds one, so it is tried again until the menu shows.
  gint64 end = g_get_monotonic_time() + 10 * G_USEC_PER_SEC;
  while (!menu_drawn(menu) && g_get_monotonic_time() < end) {
    gtk_menu_popup(GTK_MENU(menu), nullptr, nullptr, place_menu, nullptr, 0, GDK_CURRENT_TIME);
    vorla_test::run_until(menu_drawn, menu, 200);
  }
  ASSERT_TRUE(menu_drawn(menu));
  GdkPixbuf *shot = snapshot(GTK_MENU(menu)->toplevel);
  compare_with_reference(shot, VORLA_TEST_DATA_DIR, "stock-menu");
  if (shot) g_object_unref(shot);
  vorla_test::destroy(menu);  // attached to nothing, so still floating
}

}  // namespace
