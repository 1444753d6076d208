// What the icon list does with the pointer held down, driven by real
// pointer events (XTEST): the rubber band on empty space, its automatic
// scrolling when the pointer leaves the window, the mouse selection of a
// caption's text while it is edited, and the list's say in what an edit
// leaves. Editing selects the caption's text, which takes the display's
// PRIMARY selection: on this server no other test takes it meanwhile.

#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "canvas-events.h"
#include "icon-list-fixture.h"
#include "vorla-canvas-rect-ellipse.h"
#include "vorla-icon-list.h"
#include "vorla-popup-menu.h"
#include "x-pointer.h"

namespace {

using vorla_test::click;
using vorla_test::ListWindow;
using vorla_test::process_events;
using vorla_test::XTest;
using Set = std::set<int>;

constexpr int kWidth = 250, kHeight = 200;

// Runs the main loop for a while.
void spin(int ms) {
  gint64 end = g_get_monotonic_time() + gint64(ms) * 1000;
  while (g_get_monotonic_time() < end) {
    gdk_flush();
    if (gtk_events_pending())
      gtk_main_iteration_do(FALSE);
    else
      g_usleep(1000);
  }
}

void shift_key(bool press) {
  Display *d = gdk_x11_display_get_xdisplay(gdk_display_get_default());
  XTestFakeKeyEvent(d, XKeysymToKeycode(d, XK_Shift_L), press, 0);
  gdk_display_sync(gdk_display_get_default());
  process_events();
}

class Band : public ::testing::Test {
 protected:
  explicit Band(int icons = 7, guint flags = 0, int size = 32, const char *caption = nullptr)
      : w_(flags, kWidth, kHeight, true) {
    vorla_icon_list_set_selection_mode(gil(), GTK_SELECTION_MULTIPLE);
    w_.add(icons, size, size, caption);
    w_.paint();
    gdk_window_get_origin(w_.widget()->window, &ox_, &oy_);
  }
  VorlaIconList *gil() { return w_.gil(); }
  // Whether nothing lies at a point of the part of the list shown.
  bool empty_at(int x, int y) {
    double wx, wy;
    vorla_canvas_window_to_world(VORLA_CANVAS(gil()), x, y + gil()->vadjustment->value, &wx, &wy);
    return vorla_canvas_get_item_at(VORLA_CANVAS(gil()), wx, wy) == nullptr;
  }
  // Screen position of a point of the part of the list the window shows.
  void move(int x, int y) { pointer_.move(ox_ + x, oy_ + y); }
  void drag(int x0, int y0, int x1, int y1) {
    pointer_.drag(ox_ + x0, oy_ + y0, ox_ + x1, oy_ + y1);
    w_.paint();
  }

  ListWindow w_;
  XTest pointer_;
  int ox_ = 0, oy_ = 0;
};

// Seven icons: five in the first line, two in the second; the space to
// the right of the second line is empty.
TEST_F(Band, SelectsTheIconsItTouches) {
  drag(240, 150, 120, 40);
  EXPECT_EQ(w_.selected(), Set({2, 3, 4}));
  EXPECT_EQ(gil()->band_rect, nullptr);  // gone with the release
  drag(240, 150, 5, 5);
  EXPECT_EQ(w_.selected(), Set({0, 1, 2, 3, 4, 5, 6}));
}

TEST_F(Band, WithoutShiftItReplacesTheSelection) {
  vorla_icon_list_select_icon(gil(), 0);
  drag(240, 150, 120, 40);
  EXPECT_EQ(w_.selected(), Set({2, 3, 4}));
}

TEST_F(Band, WithShiftTheSelectionBeforeItStays) {
  vorla_icon_list_select_icon(gil(), 0);
  shift_key(true);
  drag(240, 150, 120, 40);
  shift_key(false);
  EXPECT_EQ(w_.selected(), Set({0, 2, 3, 4}));
  EXPECT_EQ(gil()->band_saved_selection, nullptr);
}

TEST_F(Band, DraggedBackToNoWidthItUnselectsWhatItDoesNotKeep) {
  vorla_icon_list_select_icon(gil(), 6);
  shift_key(true);
  move(240, 150);
  pointer_.button(1, true);
  shift_key(false);
  move(5, 5);
  EXPECT_EQ(w_.selected(), Set({0, 1, 2, 3, 4, 5, 6}));
  move(240, 60);  // the band's width is gone
  EXPECT_EQ(w_.selected(), Set({6}));
  pointer_.button(1, false);
}

TEST_F(Band, NeedsMultipleMode) {
  vorla_icon_list_set_selection_mode(gil(), GTK_SELECTION_SINGLE);
  drag(240, 150, 5, 5);
  EXPECT_EQ(w_.selected(), Set());
}

// A press of another button than the first on empty space starts no band
// and is no action of the list's: it goes on to the window, whose popup
// menu opens.
TEST_F(Band, OtherButtonsOnEmptySpaceReachThePopupMenuAroundTheList) {
  GtkWidget *menu = gtk_menu_new();
  gtk_menu_shell_append(GTK_MENU_SHELL(menu), gtk_menu_item_new_with_label("Item"));
  gtk_widget_show_all(menu);
  vorla_popup_menu_attach(menu, w_.window(), nullptr);
  vorla_icon_list_select_icon(gil(), 6);
  ASSERT_TRUE(empty_at(240, 150));
  move(240, 150);
  pointer_.button(3, true);
  EXPECT_TRUE(GTK_WIDGET_MAPPED(menu));
  EXPECT_EQ(gil()->band_rect, nullptr);
  pointer_.button(3, false);
  gtk_menu_popdown(GTK_MENU(menu));
  process_events();
  EXPECT_EQ(w_.selected(), Set({6}));
}

// Button 3 on an unselected icon changes nothing but in multiple mode: in
// the other modes its press goes on to the window's popup menu, in
// multiple mode the icon takes it and is selected.
TEST_F(Band, ButtonThreeOnAnIconItIgnoresReachesThePopupMenuAroundTheList) {
  GtkWidget *menu = gtk_menu_new();
  gtk_menu_shell_append(GTK_MENU_SHELL(menu), gtk_menu_item_new_with_label("Item"));
  gtk_widget_show_all(menu);
  vorla_popup_menu_attach(menu, w_.window(), nullptr);
  const struct {
    GtkSelectionMode mode;
    bool popup;
    Set selected;
  } cases[] = {{GTK_SELECTION_SINGLE, true, {}},
               {GTK_SELECTION_BROWSE, true, {0}},
               {GTK_SELECTION_MULTIPLE, false, {2}}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.mode);
    vorla_icon_list_set_selection_mode(gil(), c.mode);
    vorla_icon_list_unselect_all(gil(), nullptr, nullptr);
    if (c.mode == GTK_SELECTION_BROWSE) vorla_icon_list_select_icon(gil(), 0);
    VorlaCanvasItem *image = VORLA_CANVAS_ITEM(w_.icon(2)->image);
    move(int(image->x1 + image->x2) / 2, int(image->y1 + image->y2) / 2);
    pointer_.button(3, true);
    EXPECT_EQ(bool(GTK_WIDGET_MAPPED(menu)), c.popup);
    pointer_.button(3, false);
    gtk_menu_popdown(GTK_MENU(menu));
    process_events();
    EXPECT_EQ(w_.selected(), c.selected);
    spin(600);  // past the double-click time: the next press is a press of its own
  }
}

// Seven icons fill no more than the window: the list has nothing to
// scroll, and the wheel goes on to the window around it.
TEST_F(Band, TheWheelOverAListWithNothingToScrollGoesOn) {
  int passed = 0;
  g_signal_connect(w_.window(), "scroll_event", G_CALLBACK(+[](GtkWidget *, GdkEvent *, int *n) {
                     ++*n;
                     return FALSE;
                   }),
                   &passed);
  move(240, 150);
  pointer_.button(5, true);
  pointer_.button(5, false);
  EXPECT_EQ(passed, 1);
  EXPECT_EQ(gil()->vadjustment->value, 0);
}

// Eight lines of small icons with short captions, the last line with
// three; between the cells of a line, at x = 48, lies empty space to start
// a band on.
class AutoScroll : public Band {
 protected:
  AutoScroll() : Band(38, 0, 16, "ab") {}
  double value() { return gil()->vadjustment->value; }
  void scroll_to(double v) {
    gtk_adjustment_set_value(gil()->vadjustment, v);
    w_.paint();
  }
  double band_top() { return VORLA_CANVAS_RE(gil()->band_rect)->y1; }
  // A band started in the gap, the pointer held below the window.
  void hold_band_below() {
    ASSERT_TRUE(empty_at(kGap, 100));
    move(kGap, 100);
    pointer_.button(1, true);
    move(200, kHeight + 25);
    ASSERT_NE(gil()->scroll_timer, -1);
  }
  static constexpr int kGap = 48;
};

TEST_F(AutoScroll, ScrollsByAFifthOfTheDistanceOutsideTheWindowEveryTick) {
  GtkAdjustment *adj = gil()->vadjustment;
  scroll_to(adj->upper - adj->page_size);
  double bottom = value();
  ASSERT_GT(bottom, 100);
  ASSERT_TRUE(empty_at(kGap, kHeight - 10));
  move(kGap, kHeight - 10);
  pointer_.button(1, true);
  ASSERT_NE(gil()->band_rect, nullptr);
  move(200, -4);  // 4 pixels above: a step of 0
  ASSERT_NE(gil()->scroll_timer, -1);
  EXPECT_EQ(gil()->scroll_step, 0);
  spin(150);
  EXPECT_EQ(value(), bottom);
  move(200, -12);  // 12 pixels above: 2 pixels up a tick
  EXPECT_EQ(gil()->scroll_step, -2);
  spin(300);
  double moved = bottom - value();
  EXPECT_GT(moved, 4);
  EXPECT_EQ(static_cast<int>(moved) % 2, 0);
  // The band reaches where the pointer is over the list that moved.
  EXPECT_EQ(band_top(), value() - 12);
  move(200, 100);  // back inside: the scrolling stops
  EXPECT_EQ(gil()->scroll_timer, -1);
  double stopped = value();
  spin(100);
  EXPECT_EQ(value(), stopped);
  pointer_.button(1, false);
  EXPECT_EQ(gil()->band_rect, nullptr);
}

// The wheel over the list scrolls its lines through its vertical
// adjustment, down and up again, no further than the ends.
TEST_F(AutoScroll, TheWheelScrollsTheLines) {
  GtkAdjustment *adj = gil()->vadjustment;
  move(200, 100);
  pointer_.button(5, true);
  pointer_.button(5, false);
  double down = value();
  EXPECT_GT(down, 0);
  pointer_.button(4, true);
  pointer_.button(4, false);
  EXPECT_EQ(value(), 0);
  for (int i = 0; i < 40; i++) {
    pointer_.button(5, true);
    pointer_.button(5, false);
  }
  EXPECT_EQ(value(), adj->upper - adj->page_size);
}

TEST_F(AutoScroll, GoesNoFurtherThanTheEndAndStopsAtTheRelease) {
  ASSERT_TRUE(empty_at(kGap, 100));
  move(kGap, 100);
  pointer_.button(1, true);
  move(200, kHeight + 25);  // below: 5 pixels down a tick
  EXPECT_EQ(gil()->scroll_step, 5);
  spin(100);
  EXPECT_GT(value(), 0);
  GtkAdjustment *adj = gil()->vadjustment;
  gtk_adjustment_set_value(adj, adj->upper - adj->page_size - 1);
  spin(100);
  EXPECT_EQ(value(), adj->upper - adj->page_size);
  pointer_.button(1, false);
  EXPECT_EQ(gil()->scroll_timer, -1);
  // The band ended where the list's lines end.
  EXPECT_EQ(w_.selected().count(37), 1u);
}

TEST_F(AutoScroll, WithoutAVerticalAdjustmentTheBandStillFollows) {
  hold_band_below();
  // Taken out of its scrolled window, the list has nothing to scroll by.
  vorla_icon_list_set_vadjustment(gil(), nullptr);
  spin(100);
  EXPECT_NE(gil()->band_rect, nullptr);
  pointer_.button(1, false);
  EXPECT_EQ(gil()->band_rect, nullptr);
  EXPECT_EQ(gil()->scroll_timer, -1);
}

// Hidden while the button is held, itself or with its window, the list
// loses the pointer grab and sees no release: the band ends with the
// grab, scrolls no more, and the pointer moved over the list shown again
// selects nothing.
TEST_F(AutoScroll, HidingTheListEndsTheBand) {
  for (GtkWidget *hidden : {w_.widget(), w_.window()}) {
    SCOPED_TRACE(hidden == w_.widget() ? "list hidden" : "window hidden");
    hold_band_below();
    Set before = w_.selected();
    gtk_widget_hide(hidden);
    process_events();
    EXPECT_EQ(gil()->band_rect, nullptr);
    EXPECT_EQ(gil()->scroll_timer, -1);
    EXPECT_EQ(gil()->band_saved_selection, nullptr);
    double hidden_at = value();
    spin(100);
    EXPECT_EQ(value(), hidden_at);
    pointer_.button(1, false);
    gtk_widget_show(hidden);
    vorla_test::show_and_wait(w_.window());
    w_.paint();
    move(kGap, 100);
    move(5, 5);
    w_.paint();
    EXPECT_EQ(w_.selected(), before);
  }
}

// A band the list can no longer follow (the list made insensitive, or a
// modal window taking the application's input while the button is held)
// sees no release: it ends there, scrolls no more, and gives the pointer
// back to the other windows.
TEST_F(AutoScroll, ABandCutShortEndsAndGivesThePointerBack) {
  vorla_test::OtherWindow other(100, 100);
  vorla_test::DragCutter cutter(100, 300);
  for (auto way : vorla_test::DragCutter::kWays) {
    SCOPED_TRACE(vorla_test::DragCutter::name(way));
    hold_band_below();
    cutter.cut(way, w_.widget());
    EXPECT_EQ(gil()->band_rect, nullptr);
    EXPECT_EQ(gil()->scroll_timer, -1);
    double stopped_at = value();
    spin(100);
    EXPECT_EQ(value(), stopped_at);
    pointer_.button(1, false);
    cutter.undo(way, w_.widget());
    EXPECT_FALSE(gdk_pointer_is_grabbed());
    EXPECT_TRUE(other.takes_a_click(pointer_));
    scroll_to(0);
  }
}

class CaptionSelection : public Band {
 protected:
  CaptionSelection() : Band(3, VORLA_ICON_LIST_IS_EDITABLE) {}
  // Clicks the second icon twice, to select it and edit its caption;
  // notes the caption's middle line and the ends of its text.
  VorlaIconTextItem *edit_caption() {
    VorlaIconTextItem *caption = w_.icon(1)->caption;
    VorlaCanvasItem *box = VORLA_CANVAS_ITEM(caption);
    y = static_cast<int>((box->y1 + box->y2) / 2);
    x0 = static_cast<int>(box->x1) + 4;
    x1 = static_cast<int>(box->x2) - 4;
    pointer_.move(ox_ + x0, oy_ + y);
    pointer_.button(1, true);
    pointer_.button(1, false);  // selects the icon
    pointer_.button(1, true);
    pointer_.button(1, false);  // edits its caption
    return caption;
  }
  int y = 0, x0 = 0, x1 = 0;
};

TEST_F(CaptionSelection, DraggingOverTheEditedTextSelectsPartOfIt) {
  VorlaIconTextItem *caption = edit_caption();
  ASSERT_TRUE(caption->editing);
  // From the first character to the middle of the text.
  pointer_.move(ox_ + x0, oy_ + y);
  pointer_.button(1, true);
  EXPECT_TRUE(caption->selecting);
  pointer_.move(ox_ + (x0 + x1) / 2, oy_ + y);
  pointer_.move(ox_ + (x0 + x1) / 2 + 1, oy_ + y);
  pointer_.button(1, false);
  EXPECT_FALSE(caption->selecting);
  int start = -1, end = -1;
  ASSERT_TRUE(gtk_editable_get_selection_bounds(GTK_EDITABLE(caption->entry), &start, &end));
  EXPECT_EQ(start, 0);
  EXPECT_GT(end, 1);
  EXPECT_LT(end, 6);  // of "icon 1"
  EXPECT_TRUE(caption->editing);
}

// A selection in an edited caption cut short by a modal window taking the
// input while the button is held sees no release: the pointer moved over
// the caption afterwards, without a button, selects nothing.
TEST_F(CaptionSelection, ASelectionCutShortFollowsThePointerNoMore) {
  using vorla_test::DragCutter;
  VorlaIconTextItem *caption = edit_caption();
  ASSERT_TRUE(caption->editing);
  DragCutter cutter(400, 100);
  pointer_.move(ox_ + x0, oy_ + y);
  pointer_.button(1, true);
  ASSERT_TRUE(caption->selecting);
  cutter.cut(DragCutter::kModalWindow, w_.widget());
  pointer_.button(1, false);
  cutter.undo(DragCutter::kModalWindow, w_.widget());
  ASSERT_TRUE(caption->editing);
  int start = -1, end = -1;
  gtk_editable_get_selection_bounds(GTK_EDITABLE(caption->entry), &start, &end);
  pointer_.move(ox_ + (x0 + x1) / 2, oy_ + y);
  pointer_.move(ox_ + x1, oy_ + y);
  int now_start = -1, now_end = -1;
  gtk_editable_get_selection_bounds(GTK_EDITABLE(caption->entry), &now_start, &now_end);
  EXPECT_EQ(now_start, start);
  EXPECT_EQ(now_end, end);
  EXPECT_FALSE(caption->selecting);
}

gboolean keep_old(VorlaIconList *, gint num, const char *text, gpointer seen) {
  *static_cast<std::string *>(seen) = std::to_string(num) + ":" + text;
  return FALSE;
}

TEST(IconList, EditedCaptionsAskTheListsHandler) {
  ListWindow w(VORLA_ICON_LIST_IS_EDITABLE);
  w.add(3);
  VorlaIconTextItem *caption = w.icon(2)->caption;
  vorla_icon_list_select_icon(w.gil(), 2);
  VorlaCanvasItem *item = VORLA_CANVAS_ITEM(caption);
  click(VORLA_CANVAS(w.gil()), (item->x1 + item->x2) / 2, (item->y1 + item->y2) / 2);
  ASSERT_TRUE(caption->editing);
  vorla_test::type_text(w.widget(), "renamed");
  std::string seen;
  gulong id = g_signal_connect(w.gil(), "text_changed", G_CALLBACK(keep_old), &seen);
  vorla_icon_text_item_stop_editing(caption, TRUE);
  EXPECT_EQ(seen, "2:renamed");
  EXPECT_STREQ(vorla_icon_text_item_get_text(caption), "icon 2");
  g_signal_handler_disconnect(w.gil(), id);
  click(VORLA_CANVAS(w.gil()), (item->x1 + item->x2) / 2, (item->y1 + item->y2) / 2);
  ASSERT_TRUE(caption->editing);
  vorla_test::type_text(w.widget(), "renamed");
  vorla_test::send_key(w.widget(), GDK_Return);
  EXPECT_STREQ(vorla_icon_text_item_get_text(caption), "renamed");  // no handler: taken
}

// A list class whose own text_changed keeps every caption as it was.
gboolean keep_every_caption(VorlaIconList *, gint, const char *) { return FALSE; }

GType caption_keeper_get_type() {
  static GType type = g_type_register_static_simple(
      VORLA_TYPE_ICON_LIST, "CaptionKeeper", sizeof(VorlaIconListClass),
      [](gpointer klass, gpointer) {
        static_cast<VorlaIconListClass *>(klass)->text_changed = keep_every_caption;
      },
      sizeof(VorlaIconList), nullptr, GTypeFlags(0));
  return type;
}

TEST(IconList, EditedCaptionsAskTheClassesOwnHandler) {
  vorla_type_init();
  vorla_test::Images images;
  GtkWidget *window = gtk_offscreen_window_new();
  auto *gil = VORLA_ICON_LIST(gtk_type_new(caption_keeper_get_type()));
  vorla_icon_list_construct(gil, 48, nullptr, VORLA_ICON_LIST_IS_EDITABLE);
  gtk_widget_set_size_request(GTK_WIDGET(gil), kWidth, kHeight);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(gil));
  vorla_test::show_and_wait(window);
  vorla_icon_list_append_imlib(gil, images.make(32, 32), "icon 0");
  vorla_icon_list_select_icon(gil, 0);
  process_events();
  vorla_canvas_update_now(VORLA_CANVAS(gil));
  VorlaIconTextItem *caption = static_cast<VorlaIconListIcon *>(gil->icon_records->data)->caption;
  VorlaCanvasItem *item = VORLA_CANVAS_ITEM(caption);
  click(VORLA_CANVAS(gil), (item->x1 + item->x2) / 2, (item->y1 + item->y2) / 2);
  ASSERT_TRUE(caption->editing);
  vorla_test::type_text(GTK_WIDGET(gil), "renamed");
  vorla_icon_text_item_stop_editing(caption, TRUE);
  EXPECT_STREQ(vorla_icon_text_item_get_text(caption), "icon 0");
  gtk_widget_destroy(window);
  process_events();
}

}  // namespace
