// The widget item: where and how large its widget is placed, replacing the
// widget, and the lifetime the item and the widget share.

#include "vorla-canvas-widget.h"

#include <gtest/gtest.h>

#include "canvas-fixture.h"
#include "test-support.h"
#include "vorla-canvas-rect-ellipse.h"
#include "x-test.h"

namespace {

using vorla_test::CanvasWindow;
using vorla_test::LogCapture;
using vorla_test::process_events;

// Puts GTK widgets on a canvas through widget items and checks where they land and how the two
// objects end together. The placement tests make an item with new_widget_item, vary the anchor,
// zoom, region or size, and read the allocation through placed, because only a layout pass brings
// the allocation up to date. The lifetime tests connect count to "destroy" signals, directly or
// through Lifetime, before they destroy the item, the widget or the whole canvas, and then compare
// the tallies.
VorlaCanvasWidget *new_widget_item(CanvasWindow &w, GtkWidget *widget, double x, double y,
                                   double width, double height) {
  gtk_widget_show(widget);
  return VORLA_CANVAS_WIDGET(vorla_canvas_item_new(w.root(), vorla_canvas_widget_get_type(),
                                                   "widget", widget, "x", x, "y", y, "width", width,
                                                   "height", height, NULL));
}

// The widget's allocation once the layout has placed it.
GtkAllocation placed(CanvasWindow &w, GtkWidget *widget) {
  w.paint();
  process_events();
  return widget->allocation;
}

void count(GtkObject *, gpointer data) { ++*static_cast<int *>(data); }

TEST(CanvasWidgetItem, DefaultAnchorPutsTheTopLeftAtThePoint) {
  CanvasWindow w(false);
  GtkWidget *button = gtk_button_new();
  VorlaCanvasWidget *item = new_widget_item(w, button, 10, 20, 50, 30);
  EXPECT_EQ(item->anchor, GTK_ANCHOR_NORTH_WEST);
  GtkAllocation a = placed(w, button);
  EXPECT_EQ(a.x, 10);
  EXPECT_EQ(a.y, 20);
  EXPECT_EQ(a.width, 50);
  EXPECT_EQ(a.height, 30);
  EXPECT_EQ(button->parent, w.widget());
}

TEST(CanvasWidgetItem, FollowsTheCentringOfASmallRegion) {
  CanvasWindow w(false, 300, 200);
  // The margins are (300 - 100) / 2 = 100 and (200 - 100) / 2 = 50; added to the item's (10, 20)
  // they give (110, 70).
  vorla_canvas_set_scroll_region(w.canvas(), 0, 0, 100, 100);
  ASSERT_EQ(w.canvas()->center_x_offset, 100);
  ASSERT_EQ(w.canvas()->center_y_offset, 50);
  GtkWidget *button = gtk_button_new();
  new_widget_item(w, button, 10, 20, 50, 30);
  GtkAllocation a = placed(w, button);
  EXPECT_EQ(a.x, 110);
  EXPECT_EQ(a.y, 70);
}

// A region that becomes narrower or shorter than the window later, as the
// window grows, moves the widget with the rest of the canvas.
TEST(CanvasWidgetItem, MovesWhenTheCentringChanges) {
  CanvasWindow w(false, 300, 200);
  GtkWidget *button = gtk_button_new();
  new_widget_item(w, button, 10, 20, 50, 30);
  GtkAllocation a = placed(w, button);
  ASSERT_EQ(a.x, 10);
  // The item itself is not set again, so the new place has to come from the change of region
  // alone.
  vorla_canvas_set_scroll_region(w.canvas(), 0, 0, 100, 100);
  ASSERT_EQ(w.canvas()->center_x_offset, 100);
  a = placed(w, button);
  EXPECT_EQ(a.x, 110);
  EXPECT_EQ(a.y, 70);
  vorla_canvas_set_scroll_region(w.canvas(), 0, 0, 300, 200);
  a = placed(w, button);
  EXPECT_EQ(a.x, 10);
  EXPECT_EQ(a.y, 20);
}

TEST(CanvasWidgetItem, AnchorsTheWidgetAtThePoint) {
  CanvasWindow w(false);
  GtkWidget *button = gtk_button_new();
  // The odd sizes bring out the rounding: centred, x is 100 - 41 / 2 = 100 - 20 = 80 and y is 50 -
  // 21 / 2 = 50 - 10 = 40. East and south take off the whole size, giving 100 - 41 = 59 and 50 -
  // 21 = 29.
  VorlaCanvasWidget *item = new_widget_item(w, button, 100, 50, 41, 21);
  const struct {
    GtkAnchorType anchor;
    int x, y;  // top left; halves rounded toward zero
  } cases[] = {
      {GTK_ANCHOR_CENTER, 80, 40},     {GTK_ANCHOR_NORTH, 80, 50}, {GTK_ANCHOR_NORTH_EAST, 59, 50},
      {GTK_ANCHOR_WEST, 100, 40},      {GTK_ANCHOR_EAST, 59, 40},  {GTK_ANCHOR_SOUTH_WEST, 100, 29},
      {GTK_ANCHOR_SOUTH_EAST, 59, 29},
  };
  for (const auto &c : cases) {
    vorla_canvas_item_set(VORLA_CANVAS_ITEM(item), "anchor", c.anchor, NULL);
    // cx and cy are read before any paint, so setting the anchor must already have recomputed
    // them.
    EXPECT_EQ(item->cx, c.x) << c.anchor;
    EXPECT_EQ(item->cy, c.y) << c.anchor;
    GtkAllocation a = placed(w, button);
    EXPECT_EQ(a.x, c.x) << c.anchor;
    EXPECT_EQ(a.y, c.y) << c.anchor;
  }
  double x1, y1, x2, y2;
  // These bounds hold for the last anchor the loop set, so the order of the table matters here.
  vorla_canvas_item_get_bounds(VORLA_CANVAS_ITEM(item), &x1, &y1, &x2, &y2);
  EXPECT_EQ(x1, 100 - 41);  // south-east, exact units
  EXPECT_EQ(y1, 50 - 21);
  EXPECT_EQ(x2, 100);
  EXPECT_EQ(y2, 50);
}

TEST(CanvasWidgetItem, SizeFollowsTheZoomUnlessGivenInPixels) {
  CanvasWindow w(false, 300, 200);
  vorla_canvas_set_scroll_region(w.canvas(), 0, 0, 1000, 1000);
  GtkWidget *button = gtk_button_new();
  VorlaCanvasWidget *item = new_widget_item(w, button, 10, 10, 100, 30);
  // At zoom 2 the size 100 x 30 becomes 200 x 60 and x 10 becomes 20; the region stays larger than
  // the window, so no centring is mixed in.
  vorla_canvas_set_pixels_per_unit(w.canvas(), 2.0);
  vorla_canvas_scroll_to(w.canvas(), 0, 0);
  GtkAllocation a = placed(w, button);
  EXPECT_EQ(a.width, 200);
  EXPECT_EQ(a.height, 60);
  EXPECT_EQ(a.x, 20);
  vorla_canvas_item_set(VORLA_CANVAS_ITEM(item), "size_pixels", TRUE, NULL);
  a = placed(w, button);
  EXPECT_EQ(a.width, 100);
  EXPECT_EQ(a.height, 30);
}

// Sizes beyond what a widget's allocation holds, in units at a zoom or in
// pixels: the widget is as large as an allocation goes, and the item's box
// starts at its place and grows from there.
TEST(CanvasWidgetItem, HugeSizesGiveTheLargestWidgetNotAWrappedOne) {
  const struct {
    double width, height, zoom;
    gboolean in_pixels;
  } cases[] = {{1e12, 3e9, 1.0, FALSE}, {100, 30, 1e300, FALSE}, {5e9, 1e10, 1.0, TRUE}};
  for (const auto &c : cases) {
    CanvasWindow w(false, 300, 200);
    vorla_canvas_set_scroll_region(w.canvas(), 0, 0, 1000, 1000);
    GtkWidget *button = gtk_button_new();
    VorlaCanvasWidget *item = new_widget_item(w, button, 10, 10, c.width, c.height);
    vorla_canvas_item_set(VORLA_CANVAS_ITEM(item), "size_pixels", c.in_pixels, NULL);
    vorla_canvas_set_pixels_per_unit(w.canvas(), c.zoom);
    vorla_canvas_scroll_to(w.canvas(), 0, 0);
    GtkAllocation a = placed(w, button);
    // 32767, the largest signed 16-bit value, is a lower bound here: a size that wrapped negative
    // or collapsed would fall below it.
    EXPECT_GE(a.width, 32767) << c.width << " at zoom " << c.zoom;
    EXPECT_GE(a.height, 32767) << c.height << " at zoom " << c.zoom;
    VorlaCanvasItem *i = VORLA_CANVAS_ITEM(item);
    EXPECT_GE(i->x2 - i->x1, 32767) << c.width << " at zoom " << c.zoom;
    EXPECT_GE(i->y2 - i->y1, 32767) << c.height << " at zoom " << c.zoom;
  }
}

TEST(CanvasWidgetItem, IsHitInsideItsPixelBox) {
  CanvasWindow w(false);
  VorlaCanvasWidget *item = new_widget_item(w, gtk_button_new(), 10, 20, 50, 30);
  EXPECT_EQ(vorla_test::distance(VORLA_CANVAS_ITEM(item), 10, 20), 0.0);
  // The box covers pixels 10 to 59 by 20 to 49, so (59, 49) is the last one inside. (62, 53) is 3
  // and 4 pixels from it, hence 5.
  EXPECT_EQ(vorla_test::distance(VORLA_CANVAS_ITEM(item), 59, 49), 0.0);
  EXPECT_EQ(vorla_test::distance(VORLA_CANVAS_ITEM(item), 62, 53), 5.0);
}

TEST(CanvasWidgetItem, ReplacingTheWidgetTakesTheOldOneOutWithoutDestroyingIt) {
  // Counted still when the window, going, destroys the item.
  int first_destroyed = 0, item_destroyed = 0;
  CanvasWindow w(false);
  GtkWidget *first = gtk_button_new(), *second = gtk_label_new("second");
  // Takes a reference of the test's own; without it, leaving the canvas would drop the last one
  // and destroy the widget.
  g_object_ref_sink(first);
  g_signal_connect(first, "destroy", G_CALLBACK(count), &first_destroyed);
  VorlaCanvasWidget *item = new_widget_item(w, first, 10, 10, 40, 20);
  g_signal_connect(item, "destroy", G_CALLBACK(count), &item_destroyed);
  vorla_canvas_item_set(VORLA_CANVAS_ITEM(item), "widget", second, NULL);
  EXPECT_EQ(first->parent, nullptr);
  EXPECT_EQ(first_destroyed, 0);
  EXPECT_EQ(second->parent, w.widget());
  GtkObject *read = nullptr;
  g_object_get(item, "widget", &read, NULL);
  EXPECT_EQ(read, GTK_OBJECT(second));
  // g_object_get hands out an object value with a reference added, which the caller gives back.
  g_object_unref(read);
  // Destroying the first widget now leaves the item alone.
  gtk_widget_destroy(first);
  // An item follows the destroy of the widget it holds, so the replacement must have cut that tie
  // to the first one.
  EXPECT_EQ(item_destroyed, 0);
  g_object_unref(first);

  // The first NULL is the value, the second ends the argument list.
  vorla_canvas_item_set(VORLA_CANVAS_ITEM(item), "widget", NULL, NULL);
  EXPECT_EQ(item->widget, nullptr);
  EXPECT_EQ(item->pixel_width, 0);
  EXPECT_EQ(item->pixel_height, 0);
}

// Giving the item the widget it already holds, alone or beside another
// argument, leaves the widget where it is: its window kept, still the
// window's focus, placed once.
TEST(CanvasWidgetItem, GivingTheSameWidgetAgainLeavesItInPlace) {
  CanvasWindow w(false);
  GtkWidget *entry = gtk_entry_new();
  VorlaCanvasWidget *item = new_widget_item(w, entry, 10, 10, 60, 20);
  placed(w, entry);
  gtk_widget_grab_focus(entry);
  ASSERT_TRUE(gtk_widget_is_focus(entry));
  // Taking the entry out and putting it back would unrealize it and give it a new GdkWindow, so
  // the pointer shows whether that happened.
  GdkWindow *window = entry->window;
  vorla_canvas_item_set(VORLA_CANVAS_ITEM(item), "widget", entry, NULL);
  gtk_object_set(GTK_OBJECT(item), "widget", entry, "width", 80.0, NULL);
  GtkAllocation a = placed(w, entry);
  EXPECT_EQ(entry->window, window);
  EXPECT_TRUE(gtk_widget_is_focus(entry));
  EXPECT_EQ(entry->parent, w.widget());
  EXPECT_EQ(item->widget, entry);
  EXPECT_EQ(a.width, 80);
  // The widget is the canvas's child once, and goes with the item once.
  GList *children = gtk_container_get_children(GTK_CONTAINER(w.widget()));
  EXPECT_EQ(g_list_length(children), 1u);
  g_list_free(children);
  int destroyed = 0;
  g_signal_connect(entry, "destroy", G_CALLBACK(count), &destroyed);
  gtk_object_destroy(GTK_OBJECT(item));
  EXPECT_EQ(destroyed, 1);
}

// One run of each "destroy" handler, and both objects gone at the end.
struct Lifetime {
  int item_destroyed = 0, widget_destroyed = 0;
  bool item_finalized = false, widget_finalized = false;
  // GLib runs weak notifies when the object is disposed, so the flag turns true then. The object
  // pointer is ignored because the object is already being torn down.
  static void gone(gpointer data, GObject *) { *static_cast<bool *>(data) = true; }
  // Call it once for a pair, before anything is destroyed: a second call would count each signal
  // twice. The handlers keep pointers into this struct, so it has to stay in place while they are
  // connected.
  void watch(VorlaCanvasWidget *item, GtkWidget *widget) {
    g_signal_connect(item, "destroy", G_CALLBACK(count), &item_destroyed);
    g_signal_connect(widget, "destroy", G_CALLBACK(count), &widget_destroyed);
    g_object_weak_ref(G_OBJECT(item), gone, &item_finalized);
    g_object_weak_ref(G_OBJECT(widget), gone, &widget_finalized);
  }
};

// A "destroy" handler of the item that destroys the item's widget itself.
void destroy_item_widget(GtkObject *object, gpointer) {
  GtkWidget *widget = VORLA_CANVAS_WIDGET(object)->widget;
  // The item's destroy is already under way here; the check covers a widget that went before this
  // handler ran.
  if (widget) gtk_widget_destroy(widget);
}

TEST(CanvasWidgetItem, DestroyingTheItemDestroysTheWidgetOnce) {
  // By the item's destroy slot, or first by a handler of the item's own
  // "destroy".
  for (bool handler_destroys_widget : {false, true}) {
    SCOPED_TRACE(handler_destroys_widget ? "the item's handler destroys the widget" : "plain");
    CanvasWindow w(false);
    GtkWidget *button = gtk_button_new();
    VorlaCanvasWidget *item = new_widget_item(w, button, 10, 10, 40, 20);
    Lifetime life;
    life.watch(item, button);
    if (handler_destroys_widget)
      g_signal_connect(item, "destroy", G_CALLBACK(destroy_item_widget), nullptr);
    LogCapture log;
    gtk_object_destroy(GTK_OBJECT(item));
    process_events();
    EXPECT_EQ(log.count(G_LOG_LEVEL_CRITICAL), 0u);
    EXPECT_EQ(life.item_destroyed, 1);
    EXPECT_EQ(life.widget_destroyed, 1);
    EXPECT_TRUE(life.widget_finalized);
    EXPECT_TRUE(life.item_finalized);
  }
}

TEST(CanvasWidgetItem, DestroyingTheWidgetDestroysTheItemOnce) {
  CanvasWindow w(false);
  GtkWidget *button = gtk_button_new();
  VorlaCanvasWidget *item = new_widget_item(w, button, 10, 10, 40, 20);
  Lifetime life;
  life.watch(item, button);
  // The opposite direction: the widget goes first, and the item has to follow rather than keep a
  // pointer to it.
  gtk_widget_destroy(button);
  process_events();
  EXPECT_EQ(life.widget_destroyed, 1);
  EXPECT_EQ(life.item_destroyed, 1);
  EXPECT_TRUE(life.widget_finalized);
  EXPECT_TRUE(life.item_finalized);
}

TEST(CanvasWidgetItem, DestroyingTheCanvasTakesBothAlong) {
  // Declared outside the block because the canvas goes with its window at the closing brace, and
  // the handlers write here then.
  Lifetime life;
  {
    CanvasWindow w(false);
    GtkWidget *button = gtk_button_new();
    life.watch(new_widget_item(w, button, 10, 10, 40, 20), button);
  }
  EXPECT_EQ(life.widget_destroyed, 1);
  EXPECT_EQ(life.item_destroyed, 1);
  EXPECT_TRUE(life.widget_finalized);
  EXPECT_TRUE(life.item_finalized);
}

TEST(CanvasWidgetItem, DestroyChecksItsObject) {
  CanvasWindow w(false);
  VorlaCanvasItem *rect = vorla_canvas_item_new(w.root(), vorla_canvas_rect_get_type(), NULL);
  LogCapture log;
  // Calls the class's destroy slot directly with a rectangle, past the usual dispatch, so that the
  // slot's own type check is what reports it.
  GTK_OBJECT_CLASS(gtk_type_class(vorla_canvas_widget_get_type()))->destroy(GTK_OBJECT(rect));
  EXPECT_TRUE(log.contains("assertion `VORLA_IS_CANVAS_WIDGET (object)' failed."));
}

}  // namespace
