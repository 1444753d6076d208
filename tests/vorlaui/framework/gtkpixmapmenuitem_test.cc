// The menu item with an image: the 18-pixel column, setting the image once,
// removing it through the container, and where the image is placed.

#include "gtkpixmapmenuitem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "widget-test.h"
#include "x-test.h"
#include "vorla-pixmap.h"

using vorla_test::LogCapture;
using vorla_test::snapshot;

namespace {

GtkWidget *image(int w, int h) {
  static std::vector<guchar> rgb(64 * 64 * 3, 40);
  return vorla_pixmap_new_from_rgb_d(rgb.data(), nullptr, w, h);
}

// A menu that holds the item.
class PixmapMenuItemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vorla_type_init();
    item_ = gtk_pixmap_menu_item_new();
    label_ = gtk_label_new("Open");
    gtk_container_add(GTK_CONTAINER(item_), label_);
    // Held here: a menu attached to nothing stays floating.
    menu_ = GTK_WIDGET(g_object_ref_sink(gtk_menu_new()));
    gtk_menu_shell_append(GTK_MENU_SHELL(menu_), item_);
    gtk_widget_show_all(menu_);
  }
  void TearDown() override {
    gtk_widget_destroy(menu_);
    g_object_unref(menu_);
  }

  // Pops the menu up. The popup's pointer grab fails while another test on
  // the same server holds one, so it is tried again until the menu shows.
  void popup() {
    gint64 end = g_get_monotonic_time() + 10 * G_USEC_PER_SEC;
    while (!gtk_widget_get_mapped(item_) && g_get_monotonic_time() < end) {
      gtk_menu_popup(GTK_MENU(menu_), nullptr, nullptr, nullptr, nullptr, 0, GDK_CURRENT_TIME);
      vorla_test::run_until([](void *w) { return bool(gtk_widget_get_mapped(GTK_WIDGET(w))); },
                            item_, 200);
    }
    ASSERT_TRUE(gtk_widget_get_mapped(item_));
    vorla_test::process_events();
  }

  GtkWidget *menu_ = nullptr;
  GtkWidget *item_ = nullptr;
  GtkWidget *label_ = nullptr;
};

TEST_F(PixmapMenuItemTest, ReservesAnEighteenPixelColumn) {
  gint toggle = 0;
  gtk_menu_item_toggle_size_request(GTK_MENU_ITEM(item_), &toggle);
  EXPECT_EQ(toggle, 18);
  EXPECT_EQ(GTK_PIXMAP_MENU_ITEM(item_)->pixmap, nullptr);
  popup();
  // The label starts after the column, as in a check item.
  EXPECT_GE(label_->allocation.x - item_->allocation.x, 18);
}

TEST_F(PixmapMenuItemTest, ImageSetOnAShownItemIsRealizedAndMapped) {
  popup();
  GtkWidget *pixmap = image(16, 16);
  gtk_widget_show(pixmap);
  gtk_pixmap_menu_item_set_pixmap(GTK_PIXMAP_MENU_ITEM(item_), pixmap);
  EXPECT_EQ(GTK_PIXMAP_MENU_ITEM(item_)->pixmap, pixmap);
  EXPECT_EQ(pixmap->parent, item_);
  EXPECT_TRUE(gtk_widget_get_realized(pixmap));
  EXPECT_TRUE(gtk_widget_get_mapped(pixmap));
}

TEST_F(PixmapMenuItemTest, ImageFillsTheColumnFromItsInset) {
  GtkWidget *pixmap = image(40, 40);
  gtk_widget_show(pixmap);
  gtk_pixmap_menu_item_set_pixmap(GTK_PIXMAP_MENU_ITEM(item_), pixmap);
  popup();
  gint border = GTK_CONTAINER(item_)->border_width;
  gint inset = border + item_->style->xthickness + 3;
  // Placed relative to the item, which draws on its menu's window.
  EXPECT_EQ(pixmap->allocation.x, item_->allocation.x + inset);
  EXPECT_EQ(pixmap->allocation.y, item_->allocation.y + border + 4);
  EXPECT_EQ(pixmap->allocation.width, 18 - inset);
  EXPECT_EQ(pixmap->allocation.height, item_->allocation.height - 2 * (border + 4));
}

// In right-to-left text the menu item keeps its toggle column at its right
// end, and the image goes there with it, the same inset from the edge,
// beside the label and not over it; the item follows each new direction.
TEST_F(PixmapMenuItemTest, ImageFollowsTheColumnToTheSideOfTheTextDirection) {
  GtkWidget *pixmap = image(40, 40);
  gtk_widget_show(pixmap);
  gtk_pixmap_menu_item_set_pixmap(GTK_PIXMAP_MENU_ITEM(item_), pixmap);
  popup();
  gint inset = GTK_CONTAINER(item_)->border_width + item_->style->xthickness + 3;
  for (GtkTextDirection direction : {GTK_TEXT_DIR_RTL, GTK_TEXT_DIR_LTR, GTK_TEXT_DIR_RTL}) {
    gtk_widget_set_direction(item_, direction);
    vorla_test::process_events();
    const GtkAllocation &item = item_->allocation, &image = pixmap->allocation,
                        &label = label_->allocation;
    if (direction == GTK_TEXT_DIR_RTL) {
      EXPECT_EQ(image.x + image.width, item.x + item.width - inset);
      EXPECT_LE(label.x + label.width, image.x);
    } else {
      EXPECT_EQ(image.x, item.x + inset);
      EXPECT_GE(label.x, image.x + image.width);
    }
    EXPECT_EQ(image.width, 18 - inset) << "direction " << direction;
  }
}

TEST_F(PixmapMenuItemTest, ImageIsSetOnlyOnce) {
  GtkWidget *first = image(16, 16);
  gtk_pixmap_menu_item_set_pixmap(GTK_PIXMAP_MENU_ITEM(item_), first);
  GtkWidget *second = image(16, 16);
  g_object_ref_sink(second);
  LogCapture log;
  gtk_pixmap_menu_item_set_pixmap(GTK_PIXMAP_MENU_ITEM(item_), second);
  EXPECT_TRUE(log.contains("assertion `menu_item->pixmap == NULL' failed"));
  EXPECT_EQ(GTK_PIXMAP_MENU_ITEM(item_)->pixmap, first);
  gtk_widget_destroy(second);
  g_object_unref(second);
}

// An image that another container holds stays there: the item does not
// list it as its own, so destroying the item leaves it alone.
TEST_F(PixmapMenuItemTest, ImageHeldElsewhereIsRefused) {
  GtkWidget *box = GTK_WIDGET(g_object_ref_sink(gtk_hbox_new(FALSE, 0)));
  GtkWidget *held = image(16, 16);
  gtk_container_add(GTK_CONTAINER(box), held);
  {
    LogCapture log;
    gtk_pixmap_menu_item_set_pixmap(GTK_PIXMAP_MENU_ITEM(item_), held);
    EXPECT_TRUE(log.contains("assertion `pixmap->parent == NULL' failed"));
  }
  EXPECT_EQ(GTK_PIXMAP_MENU_ITEM(item_)->pixmap, nullptr);
  gtk_widget_destroy(menu_);
  EXPECT_EQ(held->parent, box);
  gtk_widget_destroy(box);
  g_object_unref(box);
}

// A menu builder may still hold an item whose menu went: an image then
// given to it is not taken (a new one goes at once, one held elsewhere
// stays its holder's), where it would wait unseen until the item is freed.
TEST_F(PixmapMenuItemTest, ItemHeldPastItsDestroyTakesNoImage) {
  g_object_ref(item_);
  gtk_widget_destroy(menu_);
  GtkWidget *fresh = image(16, 16);
  g_object_add_weak_pointer(G_OBJECT(fresh), reinterpret_cast<gpointer *>(&fresh));
  GtkWidget *held = GTK_WIDGET(g_object_ref_sink(image(16, 16)));
  for (GtkWidget *w : {fresh, held}) {
    LogCapture log;
    gtk_pixmap_menu_item_set_pixmap(GTK_PIXMAP_MENU_ITEM(item_), w);
    EXPECT_EQ(log.count(G_LOG_LEVEL_CRITICAL), 0u);
    EXPECT_EQ(GTK_PIXMAP_MENU_ITEM(item_)->pixmap, nullptr);
  }
  EXPECT_EQ(fresh, nullptr);
  if (fresh) g_object_remove_weak_pointer(G_OBJECT(fresh), reinterpret_cast<gpointer *>(&fresh));
  EXPECT_EQ(held->parent, nullptr);
  g_object_unref(held);
  g_object_unref(item_);
}

TEST_F(PixmapMenuItemTest, RemovingTheImageAllowsANewOne) {
  GtkWidget *first = image(16, 16);
  gtk_pixmap_menu_item_set_pixmap(GTK_PIXMAP_MENU_ITEM(item_), first);
  std::vector<GtkWidget *> seen;
  gtk_container_forall(
      GTK_CONTAINER(item_),
      [](GtkWidget *w, gpointer d) { static_cast<std::vector<GtkWidget *> *>(d)->push_back(w); },
      &seen);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0], first);
  EXPECT_EQ(seen[1], label_);
  gtk_container_remove(GTK_CONTAINER(item_), first);
  EXPECT_EQ(GTK_PIXMAP_MENU_ITEM(item_)->pixmap, nullptr);
  EXPECT_EQ(GTK_BIN(item_)->child, label_);
  GtkWidget *second = image(16, 16);
  gtk_pixmap_menu_item_set_pixmap(GTK_PIXMAP_MENU_ITEM(item_), second);
  EXPECT_EQ(GTK_PIXMAP_MENU_ITEM(item_)->pixmap, second);
  gtk_container_remove(GTK_CONTAINER(item_), label_);
  EXPECT_EQ(GTK_BIN(item_)->child, nullptr);
  EXPECT_EQ(GTK_PIXMAP_MENU_ITEM(item_)->pixmap, second);
}

TEST_F(PixmapMenuItemTest, RemovingAStrangerIsRefused) {
  GtkWidget *stranger = gtk_label_new("x");
  g_object_ref_sink(stranger);
  LogCapture log;
  // GTK's own remove refuses a widget of another parent before the class
  // is asked, so the class slot is called directly.
  GTK_CONTAINER_GET_CLASS(item_)->remove(GTK_CONTAINER(item_), stranger);
  EXPECT_TRUE(
      log.contains("(bin->child == child || (GTK_PIXMAP_MENU_ITEM(container)->pixmap == child))"));
  EXPECT_EQ(GTK_BIN(item_)->child, label_);
  gtk_widget_destroy(stranger);
  g_object_unref(stranger);
}

// The objects a check row hands over: the item under test, a menu item of
// the parent class, and a label and an adjustment as wrong arguments.
struct Objects {
  GtkWidget *item;
  GtkWidget *plain;
  GtkWidget *label;
  GtkWidget *not_a_widget;
  GtkWidgetClass *widget_slots() { return GTK_WIDGET_GET_CLASS(item); }
  GtkContainerClass *container_slots() { return GTK_CONTAINER_GET_CLASS(item); }
};

// Each public call and class slot given a wrong object logs its own
// check, with the expression's text as the item's interface gives it.
TEST_F(PixmapMenuItemTest, WrongObjectsAreRefusedWithTheirChecks) {
  Objects o = {item_, gtk_menu_item_new(), gtk_label_new("x"),
               reinterpret_cast<GtkWidget *>(gtk_adjustment_new(0, 0, 1, 1, 1, 1))};
  for (gpointer p : {o.plain, o.label, o.not_a_widget}) g_object_ref_sink(p);
  struct {
    const char *check;
    void (*call)(Objects &);
  } rows[] = {
      {"GTK_IS_PIXMAP_MENU_ITEM (menu_item)",
       [](Objects &o) {
         gtk_pixmap_menu_item_set_pixmap(reinterpret_cast<GtkPixmapMenuItem *>(o.plain), o.label);
       }},
      {"GTK_IS_WIDGET (pixmap)",
       [](Objects &o) {
         gtk_pixmap_menu_item_set_pixmap(GTK_PIXMAP_MENU_ITEM(o.item), o.not_a_widget);
       }},
      {"GTK_IS_PIXMAP_MENU_ITEM (widget)",
       [](Objects &o) {
         GtkAllocation allocation = {0, 0, 20, 20};
         o.widget_slots()->size_allocate(o.plain, &allocation);
       }},
      {"GTK_IS_MENU_ITEM (widget)",
       [](Objects &o) {
         GtkRequisition requisition;
         o.widget_slots()->size_request(o.label, &requisition);
       }},
      {"GTK_IS_PIXMAP_MENU_ITEM (container)",
       [](Objects &o) { o.container_slots()->remove(GTK_CONTAINER(o.plain), o.label); }},
      {"GTK_IS_WIDGET (child)",
       [](Objects &o) { o.container_slots()->remove(GTK_CONTAINER(o.item), o.not_a_widget); }},
  };
  for (const auto &row : rows) {
    LogCapture log;
    row.call(o);
    EXPECT_TRUE(log.contains(std::string("assertion `") + row.check + "' failed")) << row.check;
  }
  EXPECT_EQ(GTK_PIXMAP_MENU_ITEM(item_)->pixmap, nullptr);
  EXPECT_EQ(GTK_BIN(item_)->child, label_);
  gtk_widget_destroy(o.plain);
  gtk_widget_destroy(o.label);
  for (gpointer p : {o.plain, o.label, o.not_a_widget}) g_object_unref(p);
}

TEST_F(PixmapMenuItemTest, ImageIsDrawnInTheColumn) {
  std::vector<guchar> red(12 * 12 * 3);
  for (size_t i = 0; i < red.size(); i += 3) red[i] = 255;
  GtkWidget *pixmap = vorla_pixmap_new_from_rgb_d(red.data(), nullptr, 12, 12);
  gtk_widget_show(pixmap);
  gtk_pixmap_menu_item_set_pixmap(GTK_PIXMAP_MENU_ITEM(item_), pixmap);
  popup();
  GdkPixbuf *pb = snapshot(GTK_MENU(menu_)->toplevel);
  ASSERT_NE(pb, nullptr);
  // The whole image shows, left of the label.
  int reds = 0, right = 0;
  for (int y = 0; y < gdk_pixbuf_get_height(pb); ++y)
    for (int x = 0; x < gdk_pixbuf_get_width(pb); ++x) {
      const guchar *p = gdk_pixbuf_get_pixels(pb) + y * gdk_pixbuf_get_rowstride(pb) +
                        x * gdk_pixbuf_get_n_channels(pb);
      if (p[0] == 255 && p[1] == 0 && p[2] == 0) ++reds, right = MAX(right, x);
    }
  EXPECT_EQ(reds, 12 * 12);
  gint label_x = 0, label_y = 0;
  ASSERT_TRUE(gtk_widget_translate_coordinates(label_, GTK_MENU(menu_)->toplevel, 0, 0, &label_x,
                                               &label_y));
  EXPECT_LT(right, label_x);
  g_object_unref(pb);
}

}  // namespace
