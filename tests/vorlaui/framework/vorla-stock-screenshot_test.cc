// Pictures of a row of stock buttons and of a menu of stock items, compared
// with stored reference pictures pixel by pixel. Each picture taken is kept
// in the build folder (test-artefacts/) for a person to look at. With
// VORLA_UPDATE_REFERENCES=1 the pictures taken become the new references.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <string>

#include "widget-test.h"
#include "x-test.h"
#include "vorla-stock.h"

using vorla_test::snapshot;

namespace {

// Largest difference of one channel that still counts as the same pixel.
constexpr int kTolerance = 24;

std::string reference_path(const std::string &name) {
  return std::string(VORLA_SOURCE_DIR) + "/tests/vorlaui/framework/data/" + name + ".png";
}

std::string artefact_path(const std::string &name) {
  std::string dir = std::string(VORLA_BINARY_DIR) + "/test-artefacts";
  mkdir(dir.c_str(), 0755);
  return dir + "/" + name + ".png";
}

// Saves the picture, and compares it with the reference: the same size and
// no pixel further away than the tolerance.
void compare_with_reference(GdkPixbuf *shot, const std::string &name) {
  ASSERT_NE(shot, nullptr);
  ASSERT_TRUE(gdk_pixbuf_save(shot, artefact_path(name).c_str(), "png", nullptr, NULL));
  const char *update = getenv("VORLA_UPDATE_REFERENCES");
  if (update && strcmp(update, "1") == 0) {
    ASSERT_TRUE(gdk_pixbuf_save(shot, reference_path(name).c_str(), "png", nullptr, NULL));
  }
  GdkPixbuf *ref = gdk_pixbuf_new_from_file(reference_path(name).c_str(), nullptr);
  ASSERT_NE(ref, nullptr) << "no reference picture " << reference_path(name);
  int w = gdk_pixbuf_get_width(shot), h = gdk_pixbuf_get_height(shot);
  EXPECT_EQ(gdk_pixbuf_get_width(ref), w);
  EXPECT_EQ(gdk_pixbuf_get_height(ref), h);
  if (gdk_pixbuf_get_width(ref) == w && gdk_pixbuf_get_height(ref) == h) {
    int bad = 0, first_x = -1, first_y = -1;
    int ns = gdk_pixbuf_get_n_channels(shot), nr = gdk_pixbuf_get_n_channels(ref);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const guchar *a = gdk_pixbuf_get_pixels(shot) + y * gdk_pixbuf_get_rowstride(shot) + x * ns;
        const guchar *b = gdk_pixbuf_get_pixels(ref) + y * gdk_pixbuf_get_rowstride(ref) + x * nr;
        for (int k = 0; k < 3; ++k)
          if (abs(a[k] - b[k]) > kTolerance) {
            if (!bad++) first_x = x, first_y = y;
            break;
          }
      }
    EXPECT_EQ(bad, 0) << name << ": first differing pixel at " << first_x << "," << first_y
                      << "; the picture taken is " << artefact_path(name);
  }
  g_object_unref(ref);
}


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
  compare_with_reference(shot, "stock-buttons");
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
  const char *items[][2] = {{"Menu_New", "New"},   {"Menu_Open", "Open"},
                            {"Menu_Save", "Save"}, {"Menu_Print", "Print"},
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
  compare_with_reference(shot, "stock-menu");
  if (shot) g_object_unref(shot);
  gtk_widget_destroy(menu);
}

}  // namespace
