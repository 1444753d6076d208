// The icon list: its layout in lines, freezing, scrolling, icons and their
// data, and selection by call and by clicks on icons in every mode. The
// rubber band, which needs the pointer, and the edits of captions, which
// need the display's selection to themselves, are in
// vorla-icon-list-band_test.

#include "vorla-icon-list.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "canvas-events.h"
#include "icon-list-fixture.h"
#include "second-display.h"
#include "test-support.h"
#include "tiny-allocations.h"
#include "widget-helpers.h"
#include "x-test.h"

namespace {

using vorla_test::click;
using vorla_test::ListWindow;
using vorla_test::LogCapture;
using vorla_test::send_button;
using vorla_test::send_motion;
using Set = std::set<int>;

double image_x(ListWindow &w, int i) {
  double x = 0;
  g_object_get(w.icon(i)->image, "x", &x, NULL);
  return x;
}

double image_y(ListWindow &w, int i) {
  double y = 0;
  g_object_get(w.icon(i)->image, "y", &y, NULL);
  return y;
}

VorlaIconListLine *line(ListWindow &w, int i) {
  return static_cast<VorlaIconListLine *>(g_list_nth_data(w.gil()->lines, i));
}

int full_height(ListWindow &w, int i) {
  VorlaIconListLine *l = line(w, i);
  return l->icon_height + l->text_height + w.gil()->row_spacing + w.gil()->text_spacing;
}

TEST(IconList, HoldsFiveCellsOf48PixelsAndSpacing2In250Pixels) {
  ListWindow w;
  EXPECT_EQ(vorla_icon_list_get_items_per_line(w.gil()), 5);
  w.add(7, 20, 20);
  ASSERT_EQ(g_list_length(w.gil()->lines), 2u);
  EXPECT_EQ(g_list_length(line(w, 0)->line_icons), 5u);
  // Each image is centred on its cell: the cell's x plus half its width.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(image_x(w, i), i * 50 + 24) << i;
  EXPECT_EQ(image_x(w, 5), 24);
  GtkAnchorType anchor = GTK_ANCHOR_CENTER;
  g_object_get(w.icon(0)->image, "anchor", &anchor, NULL);
  EXPECT_EQ(anchor, GTK_ANCHOR_N);
}

TEST(IconList, NarrowerThanACellStillHoldsOneIconALine) {
  ListWindow w(0, 30, 200);
  EXPECT_EQ(vorla_icon_list_get_items_per_line(w.gil()), 1);
  w.add(3);
  EXPECT_EQ(g_list_length(w.gil()->lines), 3u);
}

TEST(IconList, CellsOfNoWidthHoldOneIconALine) {
  ListWindow w;
  w.add(3);
  vorla_icon_list_set_icon_width(w.gil(), 0);
  vorla_icon_list_set_col_spacing(w.gil(), 0);
  EXPECT_EQ(vorla_icon_list_get_items_per_line(w.gil()), 1);
  EXPECT_EQ(g_list_length(w.gil()->lines), 3u);
}

TEST(IconList, LinesStackByTheirFullHeightsAndCentreShortImages) {
  ListWindow w;
  w.add(1, 20, 40);
  w.add(1, 20, 20);
  w.add(5, 20, 30);
  VorlaIconListLine *first = line(w, 0);
  EXPECT_EQ(first->y, 0);
  EXPECT_EQ(first->icon_height, 40);
  ASSERT_NE(w.icon(0)->caption->layout, nullptr);
  EXPECT_EQ(first->text_height, w.icon(0)->caption->layout->height);
  EXPECT_EQ(full_height(w, 0), 40 + first->text_height + 4 + 2);
  EXPECT_EQ(image_y(w, 0), 0);
  EXPECT_EQ(image_y(w, 1), 10);  // (40 - 20) / 2 down the image band
  EXPECT_EQ(line(w, 1)->y, full_height(w, 0));
  // The caption sits below the band.
  EXPECT_EQ(w.icon(1)->caption->y, 40 + 2);
  EXPECT_EQ(w.icon(1)->caption->x, 50);
}

TEST(IconList, EmptyListScrollsByTenAndIsAsHighAsItsWindow) {
  ListWindow w;
  vorla_icon_list_freeze(w.gil());
  vorla_icon_list_thaw(w.gil());
  EXPECT_EQ(w.gil()->vadjustment->step_increment, 10);
  EXPECT_EQ(w.gil()->layout_height, 200);
  EXPECT_EQ(w.gil()->vadjustment->value, 0);  // not above the top
}

TEST(IconList, ScrollRangeCoversAllLines) {
  ListWindow w;
  w.add(40);
  int total = 0;
  for (guint i = 0; i < g_list_length(w.gil()->lines); ++i) total += full_height(w, i);
  GtkAdjustment *adj = w.gil()->vadjustment;
  EXPECT_EQ(adj->upper, total);
  EXPECT_EQ(adj->page_size, 200);
  EXPECT_EQ(adj->step_increment, full_height(w, 0));
  EXPECT_EQ(w.gil()->layout_height, total);
  gtk_adjustment_set_value(adj, 100);
  int ox = -1, oy = -1;
  vorla_canvas_get_scroll_offsets(VORLA_CANVAS(w.gil()), &ox, &oy);
  EXPECT_EQ(oy, 100);
  // A new layout keeps the place the list shows.
  w.add(1);
  EXPECT_EQ(adj->value, 100);
}

// A value a caller writes into the adjustment above the first line or past
// the last (or beyond any int) shows the nearest end, and the adjustment
// is put back there.
TEST(IconList, AValueOutsideTheLinesShowsTheirNearestEnd) {
  ListWindow w;
  w.add(40);
  GtkAdjustment *adj = w.gil()->vadjustment;
  ASSERT_GT(adj->upper, adj->page_size);
  vorla_test::expect_values_outside_show_the_nearest_end(
      adj, 0, int(adj->upper - adj->page_size), [&] {
        int ox = -1, oy = -1;
        vorla_canvas_get_scroll_offsets(VORLA_CANVAS(w.gil()), &ox, &oy);
        return oy;
      });
}

void count_notify(GObject *, GParamSpec *, gpointer n) { ++*static_cast<int *>(n); }

// Each layout places every icon again: the first icon's placements count
// the layouts.
int placements_of_first_icon(bool frozen) {
  ListWindow w;
  w.add(1);
  int placed = 0;
  g_signal_connect(w.icon(0)->image, "notify::x", G_CALLBACK(count_notify), &placed);
  if (frozen) vorla_icon_list_freeze(w.gil());
  w.add(100);
  if (frozen) vorla_icon_list_thaw(w.gil());
  EXPECT_EQ(w.gil()->icons, 101);
  EXPECT_EQ(g_list_length(w.gil()->lines), 21u);
  return placed;
}

TEST(IconList, AppendsWhileFrozenAreLaidOutOnceAtTheThaw) {
  EXPECT_EQ(placements_of_first_icon(true), 1);
  EXPECT_EQ(placements_of_first_icon(false), 100);
}

// A list given another width while frozen lays its lines out for that
// width at the thaw: the icons are where the number of them a line holds
// puts them.
TEST(IconList, AWidthChangedWhileFrozenIsLaidOutAtTheThaw) {
  ListWindow w;
  w.add(10, 20, 20);
  ASSERT_EQ(g_list_length(w.gil()->lines), 2u);
  vorla_icon_list_freeze(w.gil());
  gtk_widget_set_size_request(w.widget(), 150, 200);
  gtk_window_resize(GTK_WINDOW(w.window()), 150, 200);
  vorla_test::process_events();
  ASSERT_EQ(vorla_icon_list_get_items_per_line(w.gil()), 3);
  vorla_icon_list_thaw(w.gil());
  EXPECT_EQ(g_list_length(w.gil()->lines), 4u);
  EXPECT_EQ(image_x(w, 3), 24) << "the fourth icon starts the second line";
  EXPECT_GT(image_y(w, 3), image_y(w, 2));
}

TEST(IconList, IconsShowAgainOnlyAtTheOutermostThaw) {
  ListWindow w;
  w.add(2);
  VorlaCanvasItem *root = VORLA_CANVAS_ITEM(vorla_canvas_root(VORLA_CANVAS(w.gil())));
  auto visible = [root] { return (GTK_OBJECT_FLAGS(root) & VORLA_CANVAS_ITEM_VISIBLE) != 0; };
  vorla_icon_list_freeze(w.gil());
  vorla_icon_list_freeze(w.gil());
  EXPECT_FALSE(visible());
  vorla_icon_list_thaw(w.gil());
  EXPECT_FALSE(visible());
  vorla_icon_list_thaw(w.gil());
  EXPECT_TRUE(visible());
  LogCapture log;
  vorla_icon_list_thaw(w.gil());
  EXPECT_TRUE(log.contains("assertion `gil->frozen > 0' failed."));
  EXPECT_EQ(w.gil()->frozen, 0);
}

TEST(IconList, InsertAtTheEndIsAnAppend) {
  ListWindow w;
  vorla_test::Images images;
  w.add(2);
  vorla_icon_list_insert_imlib(w.gil(), 2, images.make(10, 10), "last");
  EXPECT_EQ(w.gil()->icons, 3);
  EXPECT_STREQ(vorla_icon_text_item_get_text(w.icon(2)->caption), "last");
  vorla_icon_list_insert_imlib(w.gil(), 0, images.make(10, 10), "first");
  EXPECT_STREQ(vorla_icon_text_item_get_text(w.icon(0)->caption), "first");
  EXPECT_EQ(image_x(w, 3), 3 * 50 + 24);  // laid out again
}

TEST(IconList, InsertInBrowseModeKeepsSelectionAndCaptionsInStep) {
  ListWindow w;
  vorla_test::Images images;
  vorla_icon_list_set_selection_mode(w.gil(), GTK_SELECTION_BROWSE);
  w.add(4);
  vorla_icon_list_select_icon(w.gil(), 2);
  vorla_icon_list_insert_imlib(w.gil(), 1, images.make(10, 10), "new");
  // Browse mode selects the first icon when one comes in.
  EXPECT_EQ(w.selected(), Set({0}));
  EXPECT_EQ(w.selection(), std::vector<int>({0}));
}

TEST(IconList, InsertShiftsTheSelectedIndices) {
  ListWindow w;
  vorla_test::Images images;
  vorla_icon_list_set_selection_mode(w.gil(), GTK_SELECTION_MULTIPLE);
  w.add(4);
  vorla_icon_list_select_icon(w.gil(), 0);
  vorla_icon_list_select_icon(w.gil(), 2);
  vorla_icon_list_insert_imlib(w.gil(), 1, images.make(10, 10), "new");
  EXPECT_EQ(w.selected(), Set({0, 3}));
  EXPECT_EQ(w.selection(), std::vector<int>({0, 3}));
  // A place outside the list appends: no index moves.
  for (int pos : {-1, 10}) {
    SCOPED_TRACE(pos);
    int icons = w.gil()->icons;
    vorla_icon_list_insert_imlib(w.gil(), pos, images.make(10, 10), "outside");
    EXPECT_EQ(w.gil()->icons, icons + 1);
    EXPECT_STREQ(vorla_icon_text_item_get_text(w.icon(icons)->caption), "outside");
    EXPECT_EQ(w.selected(), Set({0, 3}));
    EXPECT_EQ(w.selection(), std::vector<int>({0, 3}));
  }
}

TEST(IconList, RemovingKeepsTheSelectionInStep) {
  ListWindow w;
  vorla_icon_list_set_selection_mode(w.gil(), GTK_SELECTION_MULTIPLE);
  w.add(5);
  vorla_icon_list_select_icon(w.gil(), 1);
  vorla_icon_list_select_icon(w.gil(), 3);
  vorla_icon_list_remove(w.gil(), 1);
  EXPECT_EQ(w.selected(), Set({2}));
  EXPECT_EQ(w.selection(), std::vector<int>({2}));
  vorla_icon_list_remove(w.gil(), 0);
  EXPECT_EQ(w.selection(), std::vector<int>({1}));
}

TEST(IconList, RemovingTheSelectedIconInBrowseModeSelectsItsNeighbour) {
  ListWindow w;
  vorla_icon_list_set_selection_mode(w.gil(), GTK_SELECTION_BROWSE);
  w.add(3);
  vorla_icon_list_select_icon(w.gil(), 2);
  vorla_icon_list_remove(w.gil(), 2);
  EXPECT_EQ(w.selected(), Set({1}));  // the new last icon
  vorla_icon_list_select_icon(w.gil(), 0);
  vorla_icon_list_remove(w.gil(), 0);
  EXPECT_EQ(w.selected(), Set({0}));  // the one now at its place
  vorla_icon_list_remove(w.gil(), 0);
  EXPECT_EQ(w.gil()->icons, 0);
  EXPECT_EQ(w.gil()->selection, nullptr);
}

void count_destroy(gpointer data) { ++*static_cast<int *>(data); }

TEST(IconList, IconDataIsFoundAndDestroyedWithTheIcon) {
  int destroyed[3] = {0, 0, 0};
  {
    ListWindow w;
    w.add(4);
    vorla_icon_list_set_icon_data_full(w.gil(), 0, &destroyed[0], count_destroy);
    vorla_icon_list_set_icon_data_full(w.gil(), 1, &destroyed[1], count_destroy);
    vorla_icon_list_set_icon_data_full(w.gil(), 2, &destroyed[1], count_destroy);
    vorla_icon_list_set_icon_data(w.gil(), 3, &destroyed[2]);
    EXPECT_EQ(vorla_icon_list_find_icon_from_data(w.gil(), &destroyed[1]), 1);  // the first
    EXPECT_EQ(vorla_icon_list_find_icon_from_data(w.gil(), nullptr), -1);
    EXPECT_EQ(vorla_icon_list_get_icon_data(w.gil(), 3), &destroyed[2]);
    vorla_icon_list_remove(w.gil(), 0);
    EXPECT_EQ(destroyed[0], 1);
    vorla_icon_list_clear(w.gil());
    EXPECT_EQ(destroyed[1], 2);
    EXPECT_EQ(w.gil()->icons, 0);
    EXPECT_EQ(w.gil()->lines, nullptr);
    w.add(1);
    vorla_icon_list_set_icon_data_full(w.gil(), 0, &destroyed[2], count_destroy);
  }
  EXPECT_EQ(destroyed[2], 1);  // destroying the list
}

// An icon's destroy notification that looks at the list, as the one of
// remove does, finds its icon gone and no record of an icon gone before.
struct ListLooker {
  VorlaIconList *gil;
  std::vector<std::pair<int, int>> *seen;  // (index of the data, icons)
};

void look_at_list(gpointer data) {
  auto *l = static_cast<ListLooker *>(data);
  l->seen->push_back({vorla_icon_list_find_icon_from_data(l->gil, l), l->gil->icons});
}

TEST(IconList, DestroyNotificationsOfAClearedListFindTheirIconsGone) {
  const struct {
    const char *what;
    bool destroy_list;
  } cases[] = {{"clearing the list", false}, {"destroying the list", true}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::pair<int, int>> seen;
    std::vector<ListLooker> lookers(3);
    {
      ListWindow w;
      w.add(3);
      for (int i = 0; i < 3; ++i) {
        lookers[i] = {w.gil(), &seen};
        vorla_icon_list_set_icon_data_full(w.gil(), i, &lookers[i], look_at_list);
      }
      if (!c.destroy_list) vorla_icon_list_clear(w.gil());
    }
    EXPECT_EQ(seen, (std::vector<std::pair<int, int>>(3, {-1, 0})));
  }
}

TEST(IconList, FileFormsLoadTheImageOrAddNothing) {
  vorla_test::ScratchHome home;
  GdkPixbuf *pb = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, 30, 20);
  gdk_pixbuf_fill(pb, 0x2040a0ff);
  std::string png = home.path() + "/blue.png";
  ASSERT_TRUE(gdk_pixbuf_save(pb, png.c_str(), "png", nullptr, NULL));
  g_object_unref(pb);
  ListWindow w;
  EXPECT_EQ(vorla_icon_list_append(w.gil(), png.c_str(), "blue"), 0);
  EXPECT_EQ(w.icon(0)->image->image->rgb_width, 30);
  vorla_icon_list_insert(w.gil(), 0, png.c_str(), "first");
  EXPECT_EQ(w.gil()->icons, 2);
  EXPECT_EQ(vorla_icon_list_append(w.gil(), (home.path() + "/missing.png").c_str(), "x"), -1);
  vorla_icon_list_insert(w.gil(), 0, nullptr, "none");
  EXPECT_EQ(w.gil()->icons, 2);
}

TEST(IconList, VisibilityOfAnIconFollowsItsLine) {
  ListWindow w;
  w.add(40);
  int h0 = full_height(w, 0);
  GtkAdjustment *adj = w.gil()->vadjustment;
  EXPECT_EQ(vorla_icon_list_icon_is_visible(w.gil(), 0), GTK_VISIBILITY_FULL);
  EXPECT_EQ(vorla_icon_list_icon_is_visible(w.gil(), 39), GTK_VISIBILITY_NONE);
  // Line 0 scrolled half above the window still counts as fully visible.
  gtk_adjustment_set_value(adj, h0 / 2);
  EXPECT_EQ(vorla_icon_list_icon_is_visible(w.gil(), 0), GTK_VISIBILITY_FULL);
  // The line that straddles the bottom edge.
  int y = 0, k = 0;
  while (y + full_height(w, k) <= adj->value + 200) y += full_height(w, k++);
  EXPECT_EQ(vorla_icon_list_icon_is_visible(w.gil(), k * 5), GTK_VISIBILITY_PARTIAL);
}

TEST(IconList, VisibilityWithoutAVerticalAdjustment) {
  // A list taken out of a scrolled window loses its adjustments; it still
  // tells which lines its window shows.
  ListWindow w;
  w.add(40);
  GtkAdjustment *adj = w.gil()->vadjustment;
  gtk_adjustment_set_value(adj, adj->upper - adj->page_size);  // to the end
  w.paint();
  vorla_icon_list_set_vadjustment(w.gil(), nullptr);
  ASSERT_EQ(w.gil()->vadjustment, nullptr);
  EXPECT_EQ(vorla_icon_list_icon_is_visible(w.gil(), 0), GTK_VISIBILITY_NONE);
  EXPECT_EQ(vorla_icon_list_icon_is_visible(w.gil(), 39), GTK_VISIBILITY_FULL);
}

TEST(IconList, MoveToPutsTheLineAtTheTopOrTheBottom) {
  ListWindow w;
  LogCapture log;
  vorla_icon_list_moveto(w.gil(), 0, 0.0);
  EXPECT_TRUE(log.contains("assertion `pos >= 0 && pos < gil->icons' failed."));
  w.add(40);
  int y = 0;
  for (int i = 0; i < 4; ++i) y += full_height(w, i);
  vorla_icon_list_moveto(w.gil(), 20, 0.0);
  EXPECT_EQ(w.gil()->vadjustment->value, y);
  vorla_icon_list_moveto(w.gil(), 20, 1.0);
  EXPECT_EQ(w.gil()->vadjustment->value, y - (200 - full_height(w, 4)));
  vorla_icon_list_moveto(w.gil(), 20, 1.5);
  EXPECT_TRUE(log.contains("assertion `yalign >= 0.0 && yalign <= 1.0' failed."));
}

TEST(IconList, MoveToWithoutAVerticalAdjustmentScrollsTheList) {
  // A list taken out of a scrolled window scrolls its canvas itself, as
  // far as its lines reach.
  ListWindow w;
  w.add(40);
  w.paint();
  vorla_icon_list_set_vadjustment(w.gil(), nullptr);
  ASSERT_EQ(w.gil()->vadjustment, nullptr);
  int y = 0;
  for (int i = 0; i < 4; ++i) y += full_height(w, i);
  LogCapture log;
  vorla_icon_list_moveto(w.gil(), 20, 0.0);
  EXPECT_TRUE(log.records().empty());
  int ox = -1, oy = -1;
  vorla_canvas_get_scroll_offsets(VORLA_CANVAS(w.gil()), &ox, &oy);
  EXPECT_EQ(ox, 0);
  EXPECT_EQ(oy, y);
  EXPECT_EQ(vorla_icon_list_icon_is_visible(w.gil(), 20), GTK_VISIBILITY_FULL);
  EXPECT_EQ(vorla_icon_list_icon_is_visible(w.gil(), 0), GTK_VISIBILITY_NONE);
  // The last line at the top would leave the window short of lines: the
  // list stops where its end meets the window's bottom.
  vorla_icon_list_moveto(w.gil(), 39, 0.0);
  vorla_canvas_get_scroll_offsets(VORLA_CANVAS(w.gil()), &ox, &oy);
  EXPECT_EQ(oy, w.gil()->layout_height - 200);
}

TEST(IconList, MoveToBeforeAnyLayoutFails) {
  vorla_test::Images images;
  vorla_type_init();
  GtkWidget *list = vorla_icon_list_new(48, nullptr, 0);
  g_object_ref_sink(list);
  vorla_icon_list_append_imlib(VORLA_ICON_LIST(list), images.make(10, 10), "x");
  LogCapture log;
  vorla_icon_list_moveto(VORLA_ICON_LIST(list), 0, 0.5);
  EXPECT_TRUE(log.contains("assertion `gil->lines != NULL' failed."));
  EXPECT_EQ(vorla_icon_list_icon_is_visible(VORLA_ICON_LIST(list), 0), GTK_VISIBILITY_NONE);
  gtk_widget_destroy(list);
  g_object_unref(list);
}

TEST(IconList, FindsTheIconAtAWindowPoint) {
  ListWindow w;
  w.add(7, 20, 20);
  double x, y;
  w.image_centre(6, &x, &y);
  EXPECT_EQ(vorla_icon_list_get_icon_at(w.gil(), x, y), 6);
  VorlaCanvasItem *caption = VORLA_CANVAS_ITEM(w.icon(2)->caption);
  w.paint();
  EXPECT_EQ(vorla_icon_list_get_icon_at(w.gil(), caption->x1 + 2, caption->y1 + 2), 2);
  EXPECT_EQ(vorla_icon_list_get_icon_at(w.gil(), 248, 198), -1);
}

// A caption's box reaches a pixel or two into the cell to its right and
// the line below it: there the icon drawn on top, the one a click takes,
// is the one found at the point, also with the list scrolled.
TEST(IconList, TheIconAtAPointIsTheOneAClickThereSelects) {
  for (double scroll : {0.0, 130.0}) {
    SCOPED_TRACE(scroll);
    ListWindow w;
    w.add(60);
    vorla_icon_list_set_selection_mode(w.gil(), GTK_SELECTION_BROWSE);
    gtk_adjustment_set_value(w.gil()->vadjustment, scroll);
    double x, y;
    w.image_centre(27, &x, &y);
    VorlaCanvasItem *image = VORLA_CANVAS_ITEM(w.icon(27)->image);
    VorlaCanvasItem *caption = VORLA_CANVAS_ITEM(w.icon(27)->caption);
    // Down through the image and the caption, from the caption above to
    // the image below; across the caption, from its left neighbour's to
    // its right one's.
    std::vector<std::pair<double, double>> points;
    for (double py = image->y1 - 3; py <= caption->y2 + 3; ++py) points.emplace_back(x, py);
    double row = caption->y1 + 4;
    for (double px = caption->x1 - 3; px <= caption->x2 + 3; ++px) points.emplace_back(px, row);
    for (auto [px, py] : points) {
      SCOPED_TRACE(std::to_string(int(px)) + "," + std::to_string(int(py)));
      vorla_icon_list_unselect_all(w.gil(), nullptr, nullptr);
      int found = vorla_icon_list_get_icon_at(w.gil(), int(px), int(py));
      click(VORLA_CANVAS(w.gil()), px, py);
      EXPECT_EQ(w.selected(), found < 0 ? Set() : Set({found}));
    }
  }
}

TEST(IconList, BorderAndSeparatorsChangeNothingOnScreen) {
  ListWindow w;
  w.add(12);
  std::vector<double> before;
  for (int i = 0; i < 12; ++i) before.push_back(image_y(w, i) * 1000 + image_x(w, i));
  vorla_icon_list_set_icon_border(w.gil(), 10);
  vorla_icon_list_set_separators(w.gil(), "-");
  EXPECT_STREQ(w.gil()->separators, "-");
  for (int i = 0; i < 12; ++i) EXPECT_EQ(image_y(w, i) * 1000 + image_x(w, i), before[i]);
}

TEST(IconList, SeparatorsSetToTheirOwnValueStay) {
  ListWindow w;
  vorla_icon_list_set_separators(w.gil(), " -.[]#&");
  vorla_icon_list_set_separators(w.gil(), w.gil()->separators);
  EXPECT_STREQ(w.gil()->separators, " -.[]#&");
}

TEST(IconList, SpacingSettersLayOutAgain) {
  ListWindow w;
  w.add(7);
  int y = line(w, 1)->y;
  vorla_icon_list_set_row_spacing(w.gil(), 14);
  EXPECT_EQ(line(w, 1)->y, y + 10);
  vorla_icon_list_set_col_spacing(w.gil(), 12);  // 4 cells of 60 in 250
  EXPECT_EQ(vorla_icon_list_get_items_per_line(w.gil()), 4);
  EXPECT_EQ(image_x(w, 1), 60 + 24);
}

// Widths and spacings so large that the cells and lines they make pass
// the largest int: the lines still go down the list in order from the
// top, and the list scrolls and finds its icons within them.
TEST(IconList, HugeWidthsAndSpacingsLayOutWithoutWrapping) {
  const struct {
    const char *what;
    void (*set)(VorlaIconList *, int);
    int image_x;  // of the first icon's centre
  } setters[] = {{"icon width", vorla_icon_list_set_icon_width, G_MAXINT / 2},
                 {"column spacing", vorla_icon_list_set_col_spacing, 24},
                 {"row spacing", vorla_icon_list_set_row_spacing, 24},
                 {"text spacing", vorla_icon_list_set_text_spacing, 24}};
  for (const auto &s : setters) {
    ListWindow w;
    w.add(3);
    s.set(w.gil(), G_MAXINT);
    GList *lines = w.gil()->lines;
    ASSERT_NE(lines, nullptr) << s.what;
    EXPECT_EQ(static_cast<VorlaIconListLine *>(lines->data)->y, 0) << s.what;
    for (GList *l = lines; l && l->next; l = l->next)
      EXPECT_GE(static_cast<VorlaIconListLine *>(l->next->data)->y,
                static_cast<VorlaIconListLine *>(l->data)->y)
          << s.what;
    EXPECT_GE(w.gil()->layout_height, 200) << s.what;
    EXPECT_GE(w.gil()->vadjustment->upper, 0) << s.what;
    EXPECT_NE(vorla_icon_list_icon_is_visible(w.gil(), 0), GTK_VISIBILITY_NONE) << s.what;
    vorla_icon_list_moveto(w.gil(), 2, 0.5);
    EXPECT_GE(w.gil()->vadjustment->value, 0) << s.what;
    vorla_icon_list_moveto(w.gil(), 0, 0.0);
    EXPECT_EQ(image_x(w, 0), s.image_x) << s.what;
    vorla_canvas_update_now(VORLA_CANVAS(w.gil()));
    if (s.image_x == 24) {
      EXPECT_EQ(vorla_icon_list_get_icon_at(w.gil(), 24, 16), 0) << s.what;
    }
  }
}

// A list of thousands of icons, far taller than X's 16-bit coordinates:
// scrolled to icons down it, they show in the window where their items
// are, and a click there selects them.
TEST(IconList, IconsFarDownAThousandLineListShowAndTakeClicks) {
  ListWindow w(0, 250, 200);
  vorla_icon_list_freeze(w.gil());
  w.add(5000, 32, 32);
  vorla_icon_list_thaw(w.gil());
  ASSERT_GT(w.gil()->layout_height, 65536);
  VorlaCanvas *canvas = VORLA_CANVAS(w.gil());
  for (int i : {2503, 3904, 4998}) {
    SCOPED_TRACE(i);
    vorla_icon_list_moveto(w.gil(), i, 0.5);
    double x, y;
    w.image_centre(i, &x, &y);
    int ox = 0, oy = 0;
    vorla_canvas_get_scroll_offsets(canvas, &ox, &oy);
    ASSERT_GT(y, 32768);
    ASSERT_GE(y - oy, 0);
    ASSERT_LT(y - oy, 200);
    gdk_window_process_all_updates();
    GdkPixbuf *shot = vorla_test::grab(w.widget());
    ASSERT_NE(shot, nullptr);
    const guchar *p = gdk_pixbuf_get_pixels(shot) + (int(y) - oy) * gdk_pixbuf_get_rowstride(shot) +
                      (int(x) - ox) * gdk_pixbuf_get_n_channels(shot);
    EXPECT_EQ((guint32(p[0]) << 16) | (guint32(p[1]) << 8) | p[2], 0x808080u);
    g_object_unref(shot);
    EXPECT_EQ(vorla_icon_list_get_icon_at(w.gil(), int(x), int(y)), i);
    vorla_test::click(canvas, x, y);
    EXPECT_EQ(w.selection(), std::vector<int>{i});
  }
}

TEST(IconList, BackgroundIsTheStylesBaseColour) {
  ListWindow w;
  GtkStyle *style = w.widget()->style;
  EXPECT_TRUE(gdk_color_equal(&style->bg[GTK_STATE_NORMAL], &style->base[GTK_STATE_NORMAL]));
}

TEST(IconList, AdjustmentArgumentsSetAndRead) {
  ListWindow w;
  GtkObject *adj = gtk_adjustment_new(0, 0, 10, 1, 1, 1);
  g_object_set(w.gil(), "vadjustment", adj, NULL);
  EXPECT_EQ(w.gil()->vadjustment, GTK_ADJUSTMENT(adj));
  GtkAdjustment *read = nullptr;
  g_object_get(w.gil(), "vadjustment", &read, NULL);
  EXPECT_EQ(read, GTK_ADJUSTMENT(adj));
  g_object_unref(read);
  GtkObject *h = gtk_adjustment_new(5, 0, 10, 1, 1, 1);
  vorla_icon_list_set_hadjustment(w.gil(), GTK_ADJUSTMENT(h));
  EXPECT_EQ(GTK_ADJUSTMENT(h)->upper, 1);  // never scrolls sideways
  EXPECT_EQ(GTK_ADJUSTMENT(h)->value, 0);
}

// A vertical adjustment given to a list already shown takes the list's
// range and the place it shows, so that a scrollbar on it scrolls the
// list, and what it reads is what the list shows.
TEST(IconList, ANewVerticalAdjustmentTakesTheRangeShown) {
  ListWindow w;
  w.add(60);
  w.paint();
  GtkAdjustment *old = w.gil()->vadjustment;
  const double upper = old->upper, page = old->page_size;
  ASSERT_GT(upper, 2 * page);
  gtk_adjustment_set_value(old, 300);
  GtkAdjustment *adj = GTK_ADJUSTMENT(gtk_adjustment_new(0, 0, 1, 0.1, 0.1, 0.1));
  g_object_set(w.gil(), "vadjustment", adj, NULL);
  vorla_test::process_events();
  EXPECT_EQ(adj->upper, upper);
  EXPECT_EQ(adj->page_size, page);
  EXPECT_EQ(adj->value, 300);
  int x, y;
  vorla_canvas_get_scroll_offsets(VORLA_CANVAS(w.gil()), &x, &y);
  EXPECT_EQ(y, 300);
  gtk_adjustment_set_value(adj, 100);
  vorla_canvas_get_scroll_offsets(VORLA_CANVAS(w.gil()), &x, &y);
  EXPECT_EQ(y, 100);
}

// The range the new adjustment takes brings its "changed": a handler may
// close the list there, and the setter then leaves the list alone.
void destroy_window_on_change(GtkAdjustment *, gpointer window) {
  gtk_widget_destroy(GTK_WIDGET(window));
}

TEST(IconList, ANewVerticalAdjustmentsHandlerMayCloseTheList) {
  GtkAdjustment *adj = GTK_ADJUSTMENT(gtk_adjustment_new(0, 0, 1, 0.1, 0.1, 0.1));
  g_object_ref_sink(adj);
  bool finalized = false;
  g_object_weak_ref(
      G_OBJECT(adj), [](gpointer data, GObject *) { *static_cast<bool *>(data) = true; },
      &finalized);
  GtkWidget *window = nullptr;
  {
    ListWindow w;
    w.add(60);
    w.paint();
    vorla_icon_list_set_vadjustment(w.gil(), nullptr);
    window = GTK_WIDGET(g_object_ref(w.window()));
    g_signal_connect(adj, "changed", G_CALLBACK(destroy_window_on_change), window);
    LogCapture log;
    vorla_icon_list_set_vadjustment(w.gil(), adj);
    vorla_test::process_events();
    for (const auto &r : log.records()) ADD_FAILURE() << r.message;
    g_signal_handlers_disconnect_by_func(adj, reinterpret_cast<gpointer>(destroy_window_on_change),
                                         window);
  }
  g_object_unref(window);
  g_object_unref(adj);
  EXPECT_TRUE(finalized);  // the closed list let go of it
}

// --- Selection by clicks ---------------------------------------------------

struct Click {
  int icon;
  guint button;
  guint state;  // Shift 0x1, Control 0x4
  bool double_click;
};

void click_icon(ListWindow &w, const Click &c) {
  double x, y;
  w.image_centre(c.icon, &x, &y);
  VorlaCanvas *canvas = VORLA_CANVAS(w.gil());
  send_button(canvas, GDK_BUTTON_PRESS, c.button, x, y, c.state);
  guint held = c.state | (GDK_BUTTON1_MASK << (c.button - 1));
  send_button(canvas, GDK_BUTTON_RELEASE, c.button, x, y, held);
  if (!c.double_click) return;
  send_button(canvas, GDK_BUTTON_PRESS, c.button, x, y, c.state);
  send_button(canvas, GDK_2BUTTON_PRESS, c.button, x, y, c.state);
  send_button(canvas, GDK_BUTTON_RELEASE, c.button, x, y, held);
}

TEST(IconList, ClicksSelectByMode) {
  const guint kShiftKey = GDK_SHIFT_MASK, kCtrl = GDK_CONTROL_MASK;
  const struct {
    const char *what;
    GtkSelectionMode mode;
    std::vector<Click> clicks;
    Set expected;
  } cases[] = {
      {"single: a click selects", GTK_SELECTION_SINGLE, {{1, 1, 0, false}}, {1}},
      {"single: a click moves the selection",
       GTK_SELECTION_SINGLE,
       {{1, 1, 0, false}, {3, 1, 0, false}},
       {3}},
      {"single: a click on the selected icon unselects it",
       GTK_SELECTION_SINGLE,
       {{1, 1, 0, false}, {1, 1, 0, false}},
       {}},
      {"single: a double click keeps it selected",
       GTK_SELECTION_SINGLE,
       {{1, 1, 0, false}, {1, 1, 0, true}},
       {1}},
      {"single: the middle button changes nothing",
       GTK_SELECTION_SINGLE,
       {{1, 1, 0, false}, {2, 2, 0, false}},
       {1}},
      {"browse: the selected icon stays",
       GTK_SELECTION_BROWSE,
       {{1, 1, 0, false}, {1, 1, 0, false}},
       {1}},
      {"browse: another click moves it",
       GTK_SELECTION_BROWSE,
       {{1, 1, 0, false}, {4, 1, 0, false}},
       {4}},
      {"multiple: Shift from nothing selects from the first icon",
       GTK_SELECTION_MULTIPLE,
       {{3, 1, kShiftKey, false}},
       {0, 1, 2, 3}},
      {"multiple: Shift extends from the last click",
       GTK_SELECTION_MULTIPLE,
       {{4, 1, 0, false}, {2, 1, kShiftKey, false}},
       {2, 3, 4}},
      {"multiple: Control toggles one icon",
       GTK_SELECTION_MULTIPLE,
       {{1, 1, 0, false}, {3, 1, kCtrl, false}, {1, 1, kCtrl, false}},
       {3}},
      {"multiple: Shift wins over Control",
       GTK_SELECTION_MULTIPLE,
       {{1, 1, 0, false}, {3, 1, kShiftKey | kCtrl, false}},
       {1, 2, 3}},
      {"multiple: a plain click reduces the selection to the icon",
       GTK_SELECTION_MULTIPLE,
       {{1, 1, 0, false}, {3, 1, kCtrl, false}, {3, 1, 0, false}},
       {3}},
      {"multiple: the middle button on an unselected icon selects it alone",
       GTK_SELECTION_MULTIPLE,
       {{1, 1, 0, false}, {2, 2, 0, false}},
       {2}},
      {"extended is multiple in GTK 2",
       GTK_SELECTION_EXTENDED,
       {{1, 1, 0, false}, {3, 1, kCtrl, false}},
       {1, 3}},
      {"multiple: the middle button on a selected icon keeps the others",
       GTK_SELECTION_MULTIPLE,
       {{1, 1, 0, false}, {3, 1, kCtrl, false}, {3, 2, 0, false}},
       {1, 3}},
      {"none: clicks select nothing",
       GTK_SELECTION_NONE,
       {{1, 1, 0, false}, {3, 1, kShiftKey, false}, {2, 1, kCtrl, false}},
       {}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    ListWindow w;
    w.add(6);
    vorla_icon_list_set_selection_mode(w.gil(), c.mode);
    for (const Click &k : c.clicks) click_icon(w, k);
    EXPECT_EQ(w.selected(), c.expected);
    std::vector<int> selection = w.selection();
    EXPECT_EQ(Set(selection.begin(), selection.end()), c.expected);
  }
}

TEST(IconList, ShiftClickAfterTheAnchorWasRemovedSelectsTheIconsLeft) {
  ListWindow w;
  w.add(10);
  vorla_icon_list_set_selection_mode(w.gil(), GTK_SELECTION_MULTIPLE);
  click_icon(w, {9, 1, 0, false});
  for (int i = 9; i >= 5; --i) vorla_icon_list_remove(w.gil(), i);
  click_icon(w, {2, 1, GDK_SHIFT_MASK, false});
  EXPECT_EQ(w.selected(), Set({2, 3, 4}));
}

// The next Shift range starts at the icon last clicked, also when the
// application put icons in or took them out before it since.
TEST(IconList, AShiftRangeStartsAtTheIconLastClickedAfterIconsCameOrWentBeforeIt) {
  using Captions = std::set<std::string>;
  const struct {
    const char *what;
    int insert_at, remove_at;  // -1: none; remove_at -2 clears the list and fills it again
    const char *first, *then;  // the icon clicked, and the one Shift clicked next
    Captions expected;
  } cases[] = {
      {"an icon put in before it", 0, -1, "icon 3", "icon 5", {"icon 3", "icon 4", "icon 5"}},
      {"an icon put in just before it", 3, -1, "icon 3", "icon 5", {"icon 3", "icon 4", "icon 5"}},
      {"an icon taken out before it", -1, 0, "icon 5", "icon 3", {"icon 3", "icon 4", "icon 5"}},
      {"an icon taken out just before it",
       -1,
       4,
       "icon 5",
       "icon 2",
       {"icon 2", "icon 3", "icon 5"}},
      {"an icon taken out after it", -1, 7, "icon 3", "icon 5", {"icon 3", "icon 4", "icon 5"}},
      {"the list cleared and filled again",
       -1,
       -2,
       "icon 5",
       "icon 2",
       {"icon 0", "icon 1", "icon 2"}},
  };
  vorla_test::Images images;  // outlives the lists
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    ListWindow w;
    w.add(9);
    vorla_icon_list_set_selection_mode(w.gil(), GTK_SELECTION_MULTIPLE);
    click_icon(w, {w.index_of(c.first), 1, 0, false});
    if (c.insert_at >= 0)
      vorla_icon_list_insert_imlib(w.gil(), c.insert_at, images.make(32, 32), "new");
    if (c.remove_at >= 0) vorla_icon_list_remove(w.gil(), c.remove_at);
    if (c.remove_at == -2) {
      vorla_icon_list_clear(w.gil());
      w.add(9);
    }
    click_icon(w, {w.index_of(c.then), 1, GDK_SHIFT_MASK, false});
    EXPECT_EQ(w.selected_captions(), c.expected);
    std::vector<int> selection = w.selection();
    EXPECT_EQ(Set(selection.begin(), selection.end()), w.selected());
  }
}

// A Shift click selects the icons from the last click's to the one
// clicked. A handler of those selections may put an icon in before them
// or take one out: the range is of the icons, wherever they move, and the
// next range starts at the icon clicked.
struct SelectChange {
  enum { kInsertFirst, kRemoveFirst, kAppend, kRefill } action;
  GdkImlibImage *image;
  int runs = 0;
};
// Changes the list at the first "select_icon" it hears of.
void change_on_first_select(VorlaIconList *gil, gint, GdkEvent *, gpointer data) {
  auto *h = static_cast<SelectChange *>(data);
  if (h->runs++) return;
  switch (h->action) {
    case SelectChange::kInsertFirst: vorla_icon_list_insert_imlib(gil, 0, h->image, "new"); break;
    case SelectChange::kRemoveFirst: vorla_icon_list_remove(gil, 0); break;
    case SelectChange::kRefill: vorla_icon_list_clear(gil); [[fallthrough]];
    case SelectChange::kAppend: vorla_icon_list_append_imlib(gil, h->image, "the handler's"); break;
  }
}

TEST(IconList, AShiftClickSelectsItsRangeWhileAHandlerMovesTheIcons) {
  for (auto action : {SelectChange::kInsertFirst, SelectChange::kRemoveFirst}) {
    SCOPED_TRACE(action == SelectChange::kInsertFirst ? "an icon put in before"
                                                      : "an icon taken out before");
    ListWindow w;
    vorla_test::Images images;
    w.add(9);
    vorla_icon_list_set_selection_mode(w.gil(), GTK_SELECTION_MULTIPLE);
    click_icon(w, {2, 1, 0, false});
    SelectChange h = {action, images.make(32, 32)};
    g_signal_connect_after(w.gil(), "select_icon", G_CALLBACK(change_on_first_select), &h);
    click_icon(w, {5, 1, GDK_SHIFT_MASK, false});
    EXPECT_EQ(w.selected_captions(),
              (std::set<std::string>{"icon 2", "icon 3", "icon 4", "icon 5"}));
    click_icon(w, {w.index_of("icon 7"), 1, GDK_SHIFT_MASK, false});
    EXPECT_EQ(w.selected_captions(),
              (std::set<std::string>{"icon 2", "icon 3", "icon 4", "icon 5", "icon 6", "icon 7"}));
  }
}

// A plain or Control click starts the next range at its icon, also when
// a handler of its selection moved that icon.
TEST(IconList, AClickStartsTheNextRangeAtItsIconWhileAHandlerMovesIt) {
  for (guint state : {0u, guint(GDK_CONTROL_MASK)}) {
    SCOPED_TRACE(state ? "a Control click" : "a plain click");
    ListWindow w;
    vorla_test::Images images;
    w.add(9);
    vorla_icon_list_set_selection_mode(w.gil(), GTK_SELECTION_MULTIPLE);
    SelectChange h = {SelectChange::kInsertFirst, images.make(32, 32)};
    g_signal_connect_after(w.gil(), "select_icon", G_CALLBACK(change_on_first_select), &h);
    click_icon(w, {2, 1, state, false});
    click_icon(w, {w.index_of("icon 5"), 1, GDK_SHIFT_MASK, false});
    EXPECT_EQ(w.selected_captions(),
              (std::set<std::string>{"icon 2", "icon 3", "icon 4", "icon 5"}));
  }
}

TEST(IconList, SelectByCallFollowsTheMode) {
  ListWindow w;
  w.add(4);
  vorla_icon_list_select_icon(w.gil(), 1);
  vorla_icon_list_select_icon(w.gil(), 2);
  EXPECT_EQ(w.selected(), Set({2}));  // single
  vorla_icon_list_set_selection_mode(w.gil(), GTK_SELECTION_MULTIPLE);
  EXPECT_EQ(w.selected(), Set({2}));  // a new mode keeps the selection
  vorla_icon_list_select_icon(w.gil(), 0);
  EXPECT_EQ(w.selection(), std::vector<int>({2, 0}));  // in the order of selecting
  vorla_icon_list_unselect_icon(w.gil(), 2);
  EXPECT_EQ(w.selected(), Set({0}));
  vorla_icon_list_select_icon(w.gil(), 3);
  EXPECT_EQ(vorla_icon_list_unselect_all(w.gil(), nullptr, w.icon(3)), 3);
  EXPECT_EQ(w.selected(), Set({3}));
  EXPECT_EQ(vorla_icon_list_unselect_all(w.gil(), nullptr, nullptr), 0);
  EXPECT_EQ(w.selected(), Set());
  vorla_icon_list_set_selection_mode(w.gil(), GTK_SELECTION_NONE);
  vorla_icon_list_select_icon(w.gil(), 1);
  EXPECT_EQ(w.selected(), Set());
}

void record_select(VorlaIconList *, gint num, GdkEvent *event, gpointer log) {
  static_cast<std::vector<std::string> *>(log)->push_back("select " + std::to_string(num) +
                                                          (event ? " event" : ""));
}
void record_unselect(VorlaIconList *, gint num, GdkEvent *, gpointer log) {
  static_cast<std::vector<std::string> *>(log)->push_back("unselect " + std::to_string(num));
}

TEST(IconList, SignalsCarryTheIndexAndTheEvent) {
  ListWindow w;
  w.add(3);
  std::vector<std::string> log;
  g_signal_connect(w.gil(), "select_icon", G_CALLBACK(record_select), &log);
  g_signal_connect(w.gil(), "unselect_icon", G_CALLBACK(record_unselect), &log);
  vorla_icon_list_select_icon(w.gil(), 1);
  click_icon(w, {2, 1, 0, false});
  EXPECT_EQ(log, (std::vector<std::string>{"select 1", "unselect 1", "select 2 event"}));
}

TEST(IconList, FirstClickSelectsTheCaptionSecondEditsIt) {
  ListWindow w(VORLA_ICON_LIST_IS_EDITABLE);
  w.add(3);
  VorlaCanvasItem *caption = VORLA_CANVAS_ITEM(w.icon(1)->caption);
  double x = (caption->x1 + caption->x2) / 2, y = (caption->y1 + caption->y2) / 2;
  click(VORLA_CANVAS(w.gil()), x, y);
  EXPECT_EQ(w.selected(), Set({1}));
  EXPECT_FALSE(w.icon(1)->caption->editing);
  click(VORLA_CANVAS(w.gil()), x, y);
  EXPECT_TRUE(w.icon(1)->caption->editing);
  EXPECT_EQ(w.selected(), Set({1}));
}

TEST(IconList, PressOnEmptySpaceInSingleModeStartsNoBand) {
  ListWindow w;
  w.add(2);
  EXPECT_FALSE(send_button(VORLA_CANVAS(w.gil()), GDK_BUTTON_PRESS, 1, 240, 190));
  EXPECT_EQ(w.gil()->band_rect, nullptr);
}

// On another display, on a screen of another depth, the band is drawn
// there with its stipple, and nothing of the default display's is used.
TEST(IconList, OnAnotherDisplayTheBandIsDrawnThere) {
  GdkScreen *screen = vorla_test::second_display_screen();
  vorla_test::XErrors errors;
  {
    ListWindow w(0, 250, 200, false, screen);
    w.add(2);
    vorla_icon_list_set_selection_mode(w.gil(), GTK_SELECTION_MULTIPLE);
    VorlaCanvas *canvas = VORLA_CANVAS(w.gil());
    ASSERT_TRUE(send_button(canvas, GDK_BUTTON_PRESS, 1, 240, 190));
    ASSERT_NE(w.gil()->band_rect, nullptr);
    send_motion(canvas, 10, 10, GDK_BUTTON1_MASK);
    w.paint();
    gdk_window_process_all_updates();
    send_button(canvas, GDK_BUTTON_RELEASE, 1, 10, 10, GDK_BUTTON1_MASK);
    EXPECT_EQ(w.selected(), Set({0, 1}));
    w.paint();
  }
  EXPECT_EQ(errors.seen(gdk_screen_get_display(screen)), 0);
}

TEST(IconList, DestroyedDuringABandItLetsTheBandGo) {
  GtkWidget *list = nullptr;
  {
    ListWindow w;
    w.add(2);
    vorla_icon_list_set_selection_mode(w.gil(), GTK_SELECTION_MULTIPLE);
    vorla_icon_list_select_icon(w.gil(), 0);
    // Shift keeps the selection through the band.
    ASSERT_TRUE(send_button(VORLA_CANVAS(w.gil()), GDK_BUTTON_PRESS, 1, 240, 190, GDK_SHIFT_MASK));
    ASSERT_NE(w.gil()->band_rect, nullptr);
    ASSERT_NE(w.gil()->band_saved_selection, nullptr);
    list = GTK_WIDGET(g_object_ref(w.widget()));
  }
  EXPECT_EQ(VORLA_ICON_LIST(list)->band_saved_selection, nullptr);
  EXPECT_EQ(VORLA_ICON_LIST(list)->band_rect, nullptr);
  g_object_unref(list);
}

// A handler of "select_icon" or "unselect_icon" may close the list's
// window (a dialog that closes once an icon is picked): a selection that
// walks several icons stops there, sends no further signal and touches
// nothing of the list's icons afterwards.
struct ClosingHandler {
  GtkWidget *window;
  int closes_at;  // the signal, counted from 1, whose handler closes it
  int signals = 0;
};
void close_on_signal(VorlaIconList *, gint, GdkEvent *, gpointer data) {
  auto *h = static_cast<ClosingHandler *>(data);
  if (++h->signals == h->closes_at) gtk_widget_destroy(h->window);
}

TEST(IconList, AHandlerMayCloseTheListWhileASelectionWalksTheIcons) {
  enum Action { kShiftClick, kBand, kClick, kRemove };
  const struct {
    const char *what;
    GtkSelectionMode mode;
    std::vector<int> selected;  // before
    Action action;
    int closes_at;
  } cases[] = {
      {"a Shift-click selects a range", GTK_SELECTION_MULTIPLE, {}, kShiftClick, 1},
      {"a band selects what it touches", GTK_SELECTION_MULTIPLE, {}, kBand, 1},
      {"a click unselects the others", GTK_SELECTION_MULTIPLE, {0, 1, 2}, kClick, 1},
      {"a click moves the selection", GTK_SELECTION_SINGLE, {0}, kClick, 1},
      {"removing the selected icon unselects it", GTK_SELECTION_BROWSE, {9}, kRemove, 1},
      {"removing it selects its neighbour", GTK_SELECTION_BROWSE, {9}, kRemove, 2},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    ClosingHandler h = {nullptr, c.closes_at};
    GtkWidget *list = nullptr;
    {
      ListWindow w;
      w.add(10);
      VorlaCanvas *canvas = VORLA_CANVAS(w.gil());
      vorla_icon_list_set_selection_mode(w.gil(), c.mode);
      for (int i : c.selected) vorla_icon_list_select_icon(w.gil(), i);
      double x, y;
      w.image_centre(9, &x, &y);
      h.window = w.window();
      g_signal_connect_after(w.gil(), "select_icon", G_CALLBACK(close_on_signal), &h);
      g_signal_connect_after(w.gil(), "unselect_icon", G_CALLBACK(close_on_signal), &h);
      // The window stays for the fixture to destroy again, which does
      // nothing more; the list stays to be read.
      g_object_ref(h.window);
      list = GTK_WIDGET(g_object_ref(w.widget()));
      LogCapture log;
      if (c.action == kShiftClick) {
        // The range from icon 0, the anchor, to icon 9.
        send_button(canvas, GDK_BUTTON_PRESS, 1, x, y, GDK_SHIFT_MASK);
      } else if (c.action == kClick) {
        send_button(canvas, GDK_BUTTON_PRESS, 1, x, y);
      } else if (c.action == kRemove) {
        vorla_icon_list_remove(w.gil(), 9);
      } else {
        ASSERT_TRUE(send_button(canvas, GDK_BUTTON_PRESS, 1, 240, 190));
        ASSERT_NE(w.gil()->band_rect, nullptr);
        send_motion(canvas, 2, 2, GDK_BUTTON1_MASK);  // over every icon
      }
      EXPECT_TRUE(log.records().empty());
    }
    g_object_unref(h.window);
    EXPECT_EQ(h.signals, c.closes_at);
    EXPECT_EQ(VORLA_ICON_LIST(list)->icons, 0);
    EXPECT_EQ(VORLA_ICON_LIST(list)->scroll_timer, -1);
    g_object_unref(list);
  }
}

// The band's automatic scrolling and a move to an icon change the vertical
// adjustment, whose handlers may close the list (a viewer that closes at
// the end): the list, which may have held the adjustment's last
// reference, then touches neither the adjustment nor the band that went
// with it.
struct ClosingOnScroll {
  GtkWidget *window;
  bool closed = false;
};
void close_on_scroll(GtkAdjustment *, gpointer data) {
  auto *h = static_cast<ClosingOnScroll *>(data);
  if (h->closed) return;
  h->closed = true;
  gtk_widget_destroy(h->window);
}
bool scroll_closed(void *data) { return static_cast<ClosingOnScroll *>(data)->closed; }

TEST(IconList, AnAdjustmentHandlerMayCloseTheListWhileItScrolls) {
  for (bool band : {true, false}) {
    SCOPED_TRACE(band ? "the band scrolls" : "a move to an icon");
    ClosingOnScroll h;
    GtkWidget *list = nullptr;
    {
      ListWindow w;
      w.add(38, 16, 16, "ab");  // more lines than the window shows
      w.paint();
      VorlaCanvas *canvas = VORLA_CANVAS(w.gil());
      vorla_icon_list_set_selection_mode(w.gil(), GTK_SELECTION_MULTIPLE);
      h.window = GTK_WIDGET(g_object_ref(w.window()));
      list = GTK_WIDGET(g_object_ref(w.widget()));
      if (band) {
        ASSERT_TRUE(send_button(canvas, GDK_BUTTON_PRESS, 1, 48, 100));  // between two cells
        ASSERT_NE(w.gil()->band_rect, nullptr);
        send_motion(canvas, 200, 225, GDK_BUTTON1_MASK);  // below the window
        ASSERT_NE(w.gil()->scroll_timer, -1);
      }
      g_signal_connect(w.gil()->vadjustment, "value_changed", G_CALLBACK(close_on_scroll), &h);
      LogCapture log;
      if (band)
        EXPECT_TRUE(vorla_test::run_until(scroll_closed, &h));
      else
        vorla_icon_list_moveto(w.gil(), 30, 0.0);
      EXPECT_TRUE(h.closed);
      vorla_test::process_events();
      for (const auto &r : log.records()) ADD_FAILURE() << r.message;
    }
    g_object_unref(h.window);
    EXPECT_EQ(VORLA_ICON_LIST(list)->scroll_timer, -1);
    EXPECT_EQ(VORLA_ICON_LIST(list)->band_rect, nullptr);
    g_object_unref(list);
  }
}

// The thaw lays out what was added while frozen and gives the vertical
// adjustment its new range; a handler of the adjustment's "changed" may
// close the list's window there, at the outermost thaw or an inner one:
// the thaw then touches nothing of the list. Held by the caller or not.
TEST(IconList, AnAdjustmentHandlerMayCloseTheListWhileItThaws) {
  for (int freezes : {1, 2})
    for (bool held : {false, true}) {
      SCOPED_TRACE(std::to_string(freezes) + (held ? " freezes, held" : " freezes"));
      ClosingOnScroll h;
      GtkWidget *list = nullptr;
      {
        ListWindow w;
        w.add(2);
        w.paint();
        h.window = GTK_WIDGET(g_object_ref(w.window()));
        if (held) list = GTK_WIDGET(g_object_ref(w.widget()));
        for (int i = 0; i < freezes; ++i) vorla_icon_list_freeze(w.gil());
        w.add(30, 16, 16);
        g_signal_connect(w.gil()->vadjustment, "changed", G_CALLBACK(close_on_scroll), &h);
        LogCapture log;
        vorla_icon_list_thaw(w.gil());
        EXPECT_TRUE(h.closed);
        vorla_test::process_events();
        for (const auto &r : log.records()) ADD_FAILURE() << r.message;
      }
      g_object_unref(h.window);
      if (list) g_object_unref(list);
    }
}

// A handler of the list's own "button_press_event" may close it and leave
// the press to the list: the list, gone, starts no band.
gboolean close_on_press(GtkWidget *, GdkEventButton *, gpointer window) {
  gtk_widget_destroy(GTK_WIDGET(window));
  return FALSE;
}

TEST(IconList, APressHandlerMayCloseTheList) {
  GtkWidget *window = nullptr;
  {
    ListWindow w;
    w.add(2);
    vorla_icon_list_set_selection_mode(w.gil(), GTK_SELECTION_MULTIPLE);
    window = GTK_WIDGET(g_object_ref(w.window()));
    g_signal_connect(w.gil(), "button_press_event", G_CALLBACK(close_on_press), window);
    LogCapture log;
    send_button(VORLA_CANVAS(w.gil()), GDK_BUTTON_PRESS, 1, 240, 190);
    for (const auto &r : log.records()) ADD_FAILURE() << r.message;
  }
  g_object_unref(window);
}

// An application may hold a list past its destroy (a loader that goes on
// after the user closed the window): icons added then go nowhere, as the
// list's items went with its canvas.
TEST(IconList, IconsAddedToADestroyedListStillHeldAreDropped) {
  for (bool insert : {false, true}) {
    SCOPED_TRACE(insert ? "insert" : "append");
    vorla_test::Images images;
    GtkWidget *list = nullptr;
    {
      ListWindow w;
      w.add(2);
      vorla_icon_list_set_selection_mode(w.gil(), GTK_SELECTION_BROWSE);
      list = GTK_WIDGET(g_object_ref(w.widget()));
    }
    VorlaIconList *gil = VORLA_ICON_LIST(list);
    LogCapture log;
    if (insert)
      vorla_icon_list_insert_imlib(gil, 0, images.make(16, 16), "late");
    else
      EXPECT_EQ(vorla_icon_list_append_imlib(gil, images.make(16, 16), "late"), -1);
    for (const auto &r : log.records()) ADD_FAILURE() << r.message;
    EXPECT_EQ(gil->icons, 0);
    EXPECT_EQ(gil->icon_records, nullptr);
    g_object_unref(list);
  }
}

// Every other call on a list destroyed but still held: the icons it had
// are gone, so a position the caller kept is no error, and nothing is laid
// out, scrolled, selected or connected any more; a second destroy is one
// of these calls.
TEST(IconList, ADestroyedListStillHeldTakesEveryCall) {
  GtkAdjustment *adj = GTK_ADJUSTMENT(g_object_ref_sink(gtk_adjustment_new(0, 0, 100, 1, 10, 10)));
  int dummy = 0;
  using Call = std::function<void(VorlaIconList *)>;
  const struct {
    const char *name;
    Call call;
  } calls[] = {
      {"construct", [](VorlaIconList *g) { vorla_icon_list_construct(g, 48, nullptr, 0); }},
      {"set_hadjustment", [&](VorlaIconList *g) { vorla_icon_list_set_hadjustment(g, adj); }},
      {"set_vadjustment", [&](VorlaIconList *g) { vorla_icon_list_set_vadjustment(g, adj); }},
      {"freeze", [](VorlaIconList *g) { vorla_icon_list_freeze(g); }},
      {"thaw", [](VorlaIconList *g) { vorla_icon_list_thaw(g); }},
      {"clear", [](VorlaIconList *g) { vorla_icon_list_clear(g); }},
      {"remove", [](VorlaIconList *g) { vorla_icon_list_remove(g, 0); }},
      {"set_selection_mode",
       [](VorlaIconList *g) { vorla_icon_list_set_selection_mode(g, GTK_SELECTION_MULTIPLE); }},
      {"select_icon", [](VorlaIconList *g) { vorla_icon_list_select_icon(g, 1); }},
      {"unselect_icon", [](VorlaIconList *g) { vorla_icon_list_unselect_icon(g, 0); }},
      {"unselect_all",
       [](VorlaIconList *g) { EXPECT_EQ(vorla_icon_list_unselect_all(g, nullptr, nullptr), 0); }},
      {"set_icon_width", [](VorlaIconList *g) { vorla_icon_list_set_icon_width(g, 60); }},
      {"set_row_spacing", [](VorlaIconList *g) { vorla_icon_list_set_row_spacing(g, 9); }},
      {"set_col_spacing", [](VorlaIconList *g) { vorla_icon_list_set_col_spacing(g, 9); }},
      {"set_text_spacing", [](VorlaIconList *g) { vorla_icon_list_set_text_spacing(g, 9); }},
      {"set_icon_border", [](VorlaIconList *g) { vorla_icon_list_set_icon_border(g, 9); }},
      {"set_separators", [](VorlaIconList *g) { vorla_icon_list_set_separators(g, "-"); }},
      {"set_icon_data_full",
       [&](VorlaIconList *g) { vorla_icon_list_set_icon_data_full(g, 0, &dummy, nullptr); }},
      {"set_icon_data", [&](VorlaIconList *g) { vorla_icon_list_set_icon_data(g, 0, &dummy); }},
      {"get_icon_data",
       [](VorlaIconList *g) { EXPECT_EQ(vorla_icon_list_get_icon_data(g, 0), nullptr); }},
      {"find_icon_from_data",
       [&](VorlaIconList *g) { EXPECT_EQ(vorla_icon_list_find_icon_from_data(g, &dummy), -1); }},
      {"get_items_per_line", [](VorlaIconList *g) { vorla_icon_list_get_items_per_line(g); }},
      {"moveto", [](VorlaIconList *g) { vorla_icon_list_moveto(g, 2, 0.5); }},
      {"icon_is_visible",
       [](VorlaIconList *g) {
         EXPECT_EQ(vorla_icon_list_icon_is_visible(g, 0), GTK_VISIBILITY_NONE);
       }},
      {"get_icon_at",
       [](VorlaIconList *g) { EXPECT_EQ(vorla_icon_list_get_icon_at(g, 5, 5), -1); }},
      {"destroy again", [](VorlaIconList *g) { gtk_object_destroy(GTK_OBJECT(g)); }},
  };
  for (const auto &c : calls) {
    SCOPED_TRACE(c.name);
    GtkWidget *list = nullptr;
    {
      ListWindow w;
      w.add(3);
      vorla_icon_list_set_icon_data(w.gil(), 0, &dummy);
      vorla_icon_list_select_icon(w.gil(), 0);
      list = GTK_WIDGET(g_object_ref(w.widget()));
    }
    VorlaIconList *gil = VORLA_ICON_LIST(list);
    {
      LogCapture log;
      c.call(gil);
      c.call(gil);
      vorla_test::process_events();
      for (const auto &r : log.records()) ADD_FAILURE() << r.message;
    }
    EXPECT_EQ(gil->icons, 0);
    EXPECT_EQ(gil->selection, nullptr);
    EXPECT_EQ(gil->vadjustment, nullptr);
    EXPECT_EQ(gil->hadjustment, nullptr);
    EXPECT_EQ(g_signal_handler_find(adj, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, gil), 0u);
    g_object_unref(list);
  }
  g_object_unref(adj);
}

// A handler may also take icons out or put new ones in while a selection
// walks the icons (a list that drops an icon once it is unselected): the
// walk goes on over the icons there are then, and a click selects the icon
// clicked wherever it has moved.
struct ChangingHandler {
  bool insert;
  GdkImlibImage *image;
  std::vector<int> unselected;
};
void change_on_unselect(VorlaIconList *gil, gint num, GdkEvent *, gpointer data) {
  auto *h = static_cast<ChangingHandler *>(data);
  h->unselected.push_back(num);
  if (h->insert)
    vorla_icon_list_insert_imlib(gil, num, h->image, "new");
  else
    vorla_icon_list_remove(gil, num);
}

TEST(IconList, AHandlerMayRemoveOrInsertIconsWhileASelectionWalksThem) {
  enum Action { kUnselectAll, kClick };
  const struct {
    const char *what;
    GtkSelectionMode mode;
    Action action;
    bool insert;
    std::vector<int> unselected;
    int icons;
    std::set<int> selected;  // after
  } cases[] = {
      {"unselecting all removes each",
       GTK_SELECTION_MULTIPLE,
       kUnselectAll,
       false,
       {1, 2, 3},
       7,
       {}},
      {"unselecting all inserts before each",
       GTK_SELECTION_MULTIPLE,
       kUnselectAll,
       true,
       {1, 4, 7},
       13,
       {}},
      {"a click unselects the others", GTK_SELECTION_MULTIPLE, kClick, false, {1, 2, 3}, 7, {6}},
      {"a single-mode click unselects the other", GTK_SELECTION_SINGLE, kClick, false, {5}, 9, {8}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    ListWindow w;
    vorla_test::Images images;
    w.add(10);
    vorla_icon_list_set_selection_mode(w.gil(), c.mode);
    for (int i : {1, 3, 5}) vorla_icon_list_select_icon(w.gil(), i);
    double x, y;
    w.image_centre(9, &x, &y);
    VorlaIconListIcon *clicked = w.icon(9);
    ChangingHandler h = {c.insert, images.make(32, 32), {}};
    g_signal_connect_after(w.gil(), "unselect_icon", G_CALLBACK(change_on_unselect), &h);
    LogCapture log;
    if (c.action == kUnselectAll)
      vorla_icon_list_unselect_all(w.gil(), nullptr, nullptr);
    else
      send_button(VORLA_CANVAS(w.gil()), GDK_BUTTON_PRESS, 1, x, y);
    EXPECT_TRUE(log.records().empty());
    EXPECT_EQ(h.unselected, c.unselected);
    EXPECT_EQ(w.gil()->icons, c.icons);
    EXPECT_EQ(w.selected(), c.selected);
    if (c.action == kClick) {
      EXPECT_TRUE(clicked->caption->selected);
    }
  }
}

// The removal of a selected icon unselects it first: that handler may
// remove the icon itself, clear the list or put an icon in before it, and
// the removal then takes out the icon asked for once, or nothing when it
// is gone already.
struct RemovalHandler {
  enum { kRemove, kClear, kInsert } action;
  GdkImlibImage *image;
};
void change_on_removal(VorlaIconList *gil, gint num, GdkEvent *, gpointer data) {
  auto *h = static_cast<RemovalHandler *>(data);
  if (h->action == RemovalHandler::kRemove) vorla_icon_list_remove(gil, num);
  if (h->action == RemovalHandler::kClear) vorla_icon_list_clear(gil);
  if (h->action == RemovalHandler::kInsert) vorla_icon_list_insert_imlib(gil, num, h->image, "new");
}

TEST(IconList, AHandlerMayChangeTheIconsWhileASelectedOneIsRemoved) {
  const struct {
    const char *what;
    decltype(RemovalHandler::kRemove) action;
    int icons;  // after
  } cases[] = {
      {"the handler removes it", RemovalHandler::kRemove, 4},
      {"the handler clears the list", RemovalHandler::kClear, 0},
      {"the handler inserts an icon before it", RemovalHandler::kInsert, 5},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    ListWindow w;
    vorla_test::Images images;
    vorla_icon_list_set_selection_mode(w.gil(), GTK_SELECTION_MULTIPLE);
    w.add(5);
    int destroyed = 0;
    vorla_icon_list_set_icon_data_full(w.gil(), 2, &destroyed, count_destroy);
    vorla_icon_list_select_icon(w.gil(), 2);
    RemovalHandler h = {c.action, images.make(32, 32)};
    g_signal_connect_after(w.gil(), "unselect_icon", G_CALLBACK(change_on_removal), &h);
    LogCapture log;
    vorla_icon_list_remove(w.gil(), 2);
    EXPECT_TRUE(log.records().empty());
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(w.gil()->icons, c.icons);
    EXPECT_EQ(static_cast<int>(g_list_length(w.gil()->icon_records)), c.icons);
    EXPECT_EQ(vorla_icon_list_find_icon_from_data(w.gil(), &destroyed), -1);
    if (c.action == RemovalHandler::kInsert) {
      EXPECT_STREQ(vorla_icon_text_item_get_text(w.icon(2)->caption), "new");
    }
    EXPECT_EQ(w.gil()->selection, nullptr);
  }
}

// In browse mode an append selects the first icon: a handler of that
// selection may append an icon of its own, or clear the list and fill it
// again, and the append then tells the index of the icon it added, or -1
// when that icon went.
TEST(IconList, AnAppendTellsTheIndexOfItsIconWhenASelectHandlerChangesTheList) {
  const struct {
    const char *what;
    decltype(SelectChange::kAppend) action;
    int index, icons;  // after
  } cases[] = {
      {"the handler appends an icon", SelectChange::kAppend, 2, 4},
      {"the handler clears and fills the list", SelectChange::kRefill, -1, 1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    ListWindow w;
    vorla_test::Images images;
    w.add(2);
    vorla_icon_list_set_selection_mode(w.gil(), GTK_SELECTION_BROWSE);
    SelectChange h = {c.action, images.make(32, 32)};
    g_signal_connect_after(w.gil(), "select_icon", G_CALLBACK(change_on_first_select), &h);
    LogCapture log;
    int index = vorla_icon_list_append_imlib(w.gil(), images.make(32, 32), "appended");
    EXPECT_TRUE(log.records().empty());
    EXPECT_EQ(index, c.index);
    EXPECT_EQ(w.gil()->icons, c.icons);
    if (index >= 0) {
      EXPECT_STREQ(vorla_icon_text_item_get_text(w.icon(index)->caption), "appended");
    }
  }
}

// Work over many icons grows with their number: eight times the icons may
// cost at most 32 times the processor time, where a walk of the list for
// each icon costs 64 times and more. The list is narrower than a cell, so
// that every icon has a line of its own.
TEST(IconList, WorkOverManyIconsGrowsWithTheirNumber) {
  using Step = std::function<void(VorlaIconList *, GdkImlibImage *, int)>;
  auto fill = [](VorlaIconList *gil, GdkImlibImage *im, int n) {
    vorla_icon_list_freeze(gil);
    for (int i = 0; i < n; ++i) vorla_icon_list_append_imlib(gil, im, "icon");
    vorla_icon_list_thaw(gil);
  };
  auto nothing = [](VorlaIconList *, GdkImlibImage *, int) {};
  const struct {
    const char *what;
    Step before, work;
  } cases[] = {
      {"appends while frozen, then the thaw", nothing, fill},
      {"a relayout", fill,
       [](VorlaIconList *gil, GdkImlibImage *, int) {
         vorla_icon_list_set_row_spacing(gil, gil->row_spacing + 1);
       }},
      {"selecting every icon, then unselecting all", fill,
       [](VorlaIconList *gil, GdkImlibImage *, int n) {
         vorla_icon_list_set_selection_mode(gil, GTK_SELECTION_MULTIPLE);
         for (int i = 0; i < n; ++i) vorla_icon_list_select_icon(gil, i);
         EXPECT_EQ(static_cast<int>(g_list_length(gil->selection)), n);
         vorla_icon_list_unselect_all(gil, nullptr, nullptr);
       }},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    auto run = [&](int n) {
      ListWindow w(0, 40, 200);
      vorla_test::Images images;
      GdkImlibImage *im = images.make(16, 16);
      c.before(w.gil(), im, n);
      double start = vorla_test::thread_cpu_seconds();
      c.work(w.gil(), im, n);
      double took = vorla_test::thread_cpu_seconds() - start;
      // The icons as many, a line each, one under the other, none selected.
      EXPECT_EQ(w.gil()->icons, n);
      EXPECT_EQ(static_cast<int>(g_list_length(w.gil()->lines)), n);
      auto *first = static_cast<VorlaIconListLine *>(w.gil()->lines->data);
      auto *last = static_cast<VorlaIconListLine *>(g_list_last(w.gil()->lines)->data);
      int full =
          first->icon_height + first->text_height + w.gil()->row_spacing + w.gil()->text_spacing;
      EXPECT_EQ(last->y, (n - 1) * full);
      EXPECT_EQ(w.gil()->selection, nullptr);
      EXPECT_FALSE(w.icon(n - 1)->caption->selected);
      return took;
    };
    double ratio = vorla_test::cost_ratio(run, 2000, 16000);
    EXPECT_LE(ratio, 32.0) << "16000 icons cost " << ratio << " times as much as 2000";
  }
}

TEST(IconList, IconsKeptByABandFollowARemoval) {
  ListWindow w;
  w.add(7);
  VorlaCanvas *canvas = VORLA_CANVAS(w.gil());
  vorla_icon_list_set_selection_mode(w.gil(), GTK_SELECTION_MULTIPLE);
  vorla_icon_list_select_icon(w.gil(), 4);
  // A band started with Shift keeps icon 4; the icon before it goes.
  guint held = GDK_SHIFT_MASK | GDK_BUTTON1_MASK;
  ASSERT_TRUE(send_button(canvas, GDK_BUTTON_PRESS, 1, 240, 190, GDK_SHIFT_MASK));
  vorla_icon_list_remove(w.gil(), 0);
  ASSERT_EQ(w.selected(), Set({3}));
  send_motion(canvas, 235, 185, held);  // the band touches no icon
  send_button(canvas, GDK_BUTTON_RELEASE, 1, 235, 185, held);
  EXPECT_EQ(w.selected(), Set({3}));
  EXPECT_EQ(w.selection(), std::vector<int>({3}));
}

TEST(IconList, ChecksItsArguments) {
  ListWindow w;
  w.add(1);
  LogCapture log;
  vorla_icon_list_remove(w.gil(), 1);
  EXPECT_TRUE(log.contains("assertion `pos >= 0 && pos < gil->icons' failed."));
  EXPECT_EQ(vorla_icon_list_append_imlib(w.gil(), nullptr, "x"), -1);
  EXPECT_TRUE(log.contains("assertion `im != NULL' failed."));
  vorla_icon_list_set_separators(w.gil(), nullptr);
  EXPECT_TRUE(log.contains("assertion `sep != NULL' failed."));
  vorla_icon_list_freeze(nullptr);
  EXPECT_TRUE(log.contains("assertion `gil != NULL' failed."));
  EXPECT_EQ(vorla_icon_list_get_items_per_line(reinterpret_cast<VorlaIconList *>(w.window())), 1);
  EXPECT_TRUE(log.contains("assertion `IS_GIL (gil)' failed."));
  vorla_icon_list_set_vadjustment(w.gil(), reinterpret_cast<GtkAdjustment *>(w.window()));
  EXPECT_TRUE(log.contains("assertion `GTK_IS_ADJUSTMENT (vadj)' failed."));
  EXPECT_EQ(w.gil()->icons, 1);
}

// The list shows its icons on its style's base colour and draws their
// captions in its style's foreground: both follow a change of its style
// (gtk_widget_modify_*, the resource files), also once the list was
// realized again.
TEST(IconList, ItsColoursFollowTheListsStyle) {
  const struct {
    const char *name;
    void (*run)(ListWindow &w);
    guint32 fg, base;  // 0: the default style's
  } cycles[] = {
      {"a new foreground",
       [](ListWindow &w) {
         GdkColor blue = {0, 0, 0, 0xFFFF};
         gtk_widget_modify_fg(w.widget(), GTK_STATE_NORMAL, &blue);
       },
       0x0000FF, 0},
      {"a new base",
       [](ListWindow &w) {
         GdkColor yellow = {0, 0xFFFF, 0xFFFF, 0};
         gtk_widget_modify_base(w.widget(), GTK_STATE_NORMAL, &yellow);
       },
       0, 0xFFFF00},
      {"new colours from the resource files",
       [](ListWindow &w) {
         gtk_widget_set_name(w.widget(), "cycled-icons");
         gtk_rc_parse_string(
             "style \"cycled-icons\" { fg[NORMAL] = \"#c00000\" base[NORMAL] = \"#e0e0ff\" }\n"
             "widget \"*.cycled-icons\" style \"cycled-icons\"\n");
         gtk_rc_reset_styles(gtk_widget_get_settings(w.widget()));
       },
       0xC00000, 0xE0E0FF},
      {"taken out and added again, then a new foreground",
       [](ListWindow &w) {
         g_object_ref(w.widget());
         gtk_container_remove(GTK_CONTAINER(w.window()), w.widget());
         gtk_container_add(GTK_CONTAINER(w.window()), w.widget());
         g_object_unref(w.widget());
         GdkColor green = {0, 0, 0x8000, 0};
         gtk_widget_modify_fg(w.widget(), GTK_STATE_NORMAL, &green);
       },
       0x008000, 0},
  };
  for (const auto &cycle : cycles) {
    SCOPED_TRACE(cycle.name);
    ListWindow w;
    w.add(3, 32, 32, "caption");
    w.paint();
    GdkPixbuf *pb = vorla_test::grab(w.widget());
    ASSERT_NE(pb, nullptr);
    auto at = [&pb](int x, int y) {
      const guchar *p = gdk_pixbuf_get_pixels(pb) + y * gdk_pixbuf_get_rowstride(pb) +
                        x * gdk_pixbuf_get_n_channels(pb);
      return (guint32(p[0]) << 16) | (guint32(p[1]) << 8) | p[2];
    };
    int corner_x = gdk_pixbuf_get_width(pb) - 2, corner_y = gdk_pixbuf_get_height(pb) - 2;
    guint32 fg = cycle.fg, base = cycle.base;
    if (base == 0) base = at(corner_x, corner_y);
    if (fg == 0) fg = 0x000000;
    g_object_unref(pb);

    cycle.run(w);
    w.paint();
    pb = vorla_test::grab(w.widget());
    ASSERT_NE(pb, nullptr);
    EXPECT_EQ(at(corner_x, corner_y), base) << std::hex << at(corner_x, corner_y);
    VorlaCanvasItem *caption = VORLA_CANVAS_ITEM(w.icon(0)->caption);
    int inked = 0;
    for (int y = int(caption->y1); y < int(caption->y2); y++)
      for (int x = int(caption->x1); x < int(caption->x2); x++) inked += at(x, y) == fg;
    EXPECT_GT(inked, 0) << "caption in " << std::hex << fg;
    g_object_unref(pb);
  }
}

// A container may give the list no room, one pixel, one row or column, or
// less than it asks, and cells may be no wide at all: each layout ends, the
// scroll adjustment stays sound, icons still come and go, and at the normal
// size again the rows are as before.
TEST(IconListRoom, SmallAllocationsLayOutAndComeBack) {
  vorla_type_init();
  const struct {
    guint icon_width;
    guint flags;
  } cases[] = {{48, 0}, {1, VORLA_ICON_LIST_STATIC_TEXT}, {0, VORLA_ICON_LIST_IS_EDITABLE}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.icon_width);
    vorla_test::Images images;
    GtkWidget *w = vorla_icon_list_new(c.icon_width, nullptr, c.flags);
    VorlaIconList *gil = VORLA_ICON_LIST(w);
    vorla_icon_list_set_separators(gil, " ");
    for (int i = 0; i < 12; ++i)
      vorla_icon_list_append_imlib(gil, images.make(32, 32), ("icon " + std::to_string(i)).c_str());
    vorla_test::TinyAllocations tiny(w, 200, 150);
    tiny.check_adjustments({gil->vadjustment});
    tiny.sweep([&] {
      vorla_icon_list_remove(gil, gil->icons - 1);
      vorla_icon_list_append_imlib(gil, images.make(32, 32), "a longer caption of words");
    });
  }
}

}  // namespace
