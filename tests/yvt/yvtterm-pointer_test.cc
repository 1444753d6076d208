// The terminal widget under a real pointer: mouse reports, selections by
// dragging and by double click, and the primary selection they claim.
#include "popup-around.h"
#include "widget-fixture.h"
#include "x-pointer.h"

#include <gdk/gdkkeysyms.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using yvt_test::TermWindow;

// The screen position of a point inside a cell of the text window.
void cell_on_screen(YvtTerm *term, int col, int row, int *x, int *y) {
  int ox = 0, oy = 0;
  gdk_window_get_origin(term->term_window, &ox, &oy);
  *x = ox + col * term->charwidth + 1;
  *y = oy + row * term->charheight + 1;
}

std::string primary_text() {
  gchar *text = gtk_clipboard_wait_for_text(gtk_clipboard_get(GDK_SELECTION_PRIMARY));
  std::string out = text ? text : "<none>";
  g_free(text);
  return out;
}

class PointerTerm : public testing::Test {
 protected:
  void SetUp() override {
    gtk_clipboard_set_text(gtk_clipboard_get(GDK_SELECTION_PRIMARY), "<none>", -1);
    w_.capture();
  }
  void click_at(int col, int row, int count = 1) {
    int x, y;
    cell_on_screen(w_.term(), col, row, &x, &y);
    xtest_.move(x, y);
    for (int i = 0; i < count; i++) {
      xtest_.button(1, true);
      xtest_.button(1, false);
    }
  }
  // Drags button 1 from one cell to another.
  void drag_cells(int col0, int row0, int col1, int row1) {
    int x0, y0, x1, y1;
    cell_on_screen(w_.term(), col0, row0, &x0, &y0);
    cell_on_screen(w_.term(), col1, row1, &x1, &y1);
    xtest_.drag(x0, y0, x1, y1);
  }
  // Presses button 1 on one cell and moves to another, holding it.
  void hold_drag(int col0, int row0, int col1, int row1) {
    int x0, y0, x1, y1;
    cell_on_screen(w_.term(), col0, row0, &x0, &y0);
    cell_on_screen(w_.term(), col1, row1, &x1, &y1);
    xtest_.move(x0, y0);
    xtest_.button(1, true);
    xtest_.move(x1, y1);
  }
  // Presses button 1 in cell (2, 2) to start a drag; the root position of
  // the cell, and the text window's left and top edges.
  void start_drag(int *x, int *y, int *left, int *top) {
    cell_on_screen(w_.term(), 2, 2, x, y);
    xtest_.move(*x, *y);
    xtest_.button(1, true);
    gdk_window_get_origin(w_.term()->term_window, left, top);
  }
  // Waits until the view scrolled back into the scrollback.
  bool scrolled_back(int timeout_ms) {
    vorla_test::run_until(
        [](void *v) { return static_cast<VtTerminalState *>(v)->scrollback_offset < 0; }, w_.vt(),
        timeout_ms);
    return w_.vt()->scrollback_offset < 0;
  }
  // Grows the window by a pixel or two each way, so that the text window
  // is wider and taller than its whole cells and leaves a strip of part
  // cells on the right and at the bottom.
  struct Size {
    YvtTerm *term;
    int width, height;
  };
  void grow_past_whole_cells(Size *grown) {
    gtk_window_move(GTK_WINDOW(w_.window()), 60, 80);
    YvtTerm *term = w_.term();
    int width = 0, height = 0;
    gdk_drawable_get_size(term->term_window, &width, &height);
    int extra_x = 1 + (width % term->charwidth == term->charwidth - 1);
    int extra_y = 1 + (height % term->charheight == term->charheight - 1);
    gtk_window_resize(GTK_WINDOW(w_.window()), w_.window()->allocation.width + extra_x,
                      w_.window()->allocation.height + extra_y);
    *grown = {term, width + extra_x, height + extra_y};
    ASSERT_TRUE(vorla_test::run_until(
        [](void *d) {
          auto *s = static_cast<Size *>(d);
          int w = 0, h = 0;
          gdk_drawable_get_size(s->term->term_window, &w, &h);
          return w == s->width && h == s->height;
        },
        grown));
    vorla_test::process_events();
    ASSERT_NE(0, grown->width % term->charwidth);
    ASSERT_NE(0, grown->height % term->charheight);
  }
  // The window rows whose cells the window shows highlighted.
  std::vector<int> highlighted_rows() {
    std::vector<int> rows;
    VtTerminalState *vt = w_.vt();
    for (int y = 0; y < vt->height; y++)
      for (int x = 0; x < vt->width; x++)
        if (vt_get_attr_at(w_.term()->vx, x, y) & VTATTR_REVERSE) {
          rows.push_back(y);
          break;
        }
    return rows;
  }
  // Makes the window as many rows tall, whatever the terminal asks for.
  void resize_rows(int rows) {
    YvtTerm *term = w_.term();
    gtk_widget_set_size_request(w_.widget(), 1, 1);
    gtk_window_resize(GTK_WINDOW(w_.window()), w_.window()->allocation.width,
                      w_.window()->allocation.height + (rows - w_.vt()->height) * term->charheight);
    struct Wait {
      VtTerminalState *vt;
      int rows;
    } wait = {w_.vt(), rows};
    ASSERT_TRUE(vorla_test::run_until(
        [](void *d) {
          auto *r = static_cast<Wait *>(d);
          return r->vt->height == r->rows;
        },
        &wait));
    vorla_test::process_events();
  }
  TermWindow w_;
  vorla_test::XTest xtest_;
};

// Button 3 extends a selection shown and goes no further; with no
// selection it does nothing in the terminal and the window around it has
// the press for its popup menu.
TEST_F(PointerTerm, ButtonThreeOpensThePopupAroundTheTerminalOnlyWhenItSelectsNothing) {
  vorla_test::PopupAround popup(w_.window());
  w_.feed("hello world\r\nsecond line");
  for (bool selection : {false, true}) {
    SCOPED_TRACE(selection ? "a selection shown" : "no selection");
    if (selection) drag_cells(0, 0, 4, 0);
    ASSERT_EQ(w_.term()->vx->selected, selection ? 1 : 0);
    int x, y;
    cell_on_screen(w_.term(), 8, 1, &x, &y);
    xtest_.move(x, y);
    xtest_.button(3, true);
    EXPECT_EQ(popup.shown(), !selection);
    if (selection) {
      EXPECT_EQ(w_.term()->vx->selendx, 8);
      EXPECT_EQ(w_.term()->vx->selendy, 1);
    }
    xtest_.button(3, false);
    popup.close();
  }
}

// A click ends a dead key's wait for its letter: the letter typed after
// it is sent as it is.
TEST_F(PointerTerm, AClickEndsADeadKeysWait) {
  EXPECT_TRUE(w_.key(GDK_dead_acute));
  click_at(3, 1);
  EXPECT_TRUE(w_.key(GDK_e));
  EXPECT_EQ(w_.sent(), "e");
}

TEST_F(PointerTerm, ClickWithMouseReportingIsReportedAndSelectsNothing) {
  w_.feed("\033[?1000h");
  click_at(0, 0);
  // Press of button 1 at column 0, row 0, then the release.
  EXPECT_EQ(w_.sent(), "\033[M !!\033[M#!!");
  EXPECT_EQ(w_.term()->vx->selected, 0);
}

// GTK delivers a double click as press, release, press, double-press
// event, release (a triple click adds a press and a triple-press event):
// the program hears one press report per press of the button and one
// release report per release, whatever the button. The click lands on the
// last pixel of the last cell, which is still that cell.
TEST_F(PointerTerm, MultiClicksAreReportedOncePerPress) {
  w_.feed("\033[?1000h");
  YvtTerm *term = w_.term();
  int ox = 0, oy = 0;
  gdk_window_get_origin(term->term_window, &ox, &oy);
  const int col = w_.vt()->width - 1, row = w_.vt()->height - 1;
  xtest_.move(ox + (col + 1) * term->charwidth - 1, oy + (row + 1) * term->charheight - 1);
  const std::string at{static_cast<char>(col + 33), static_cast<char>(row + 33)};
  const struct {
    unsigned button;
    int clicks;
  } cases[] = {{1, 2}, {1, 3}, {2, 2}, {3, 2}, {3, 3}};
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << "button " << c.button << ", " << c.clicks << " clicks");
    std::string expected;
    for (int i = 0; i < c.clicks; i++) {
      xtest_.button(c.button, true);
      xtest_.button(c.button, false);
      expected += "\033[M" + std::string(1, static_cast<char>(0x20 + c.button - 1)) + at;
      expected += "\033[M#" + at;
    }
    vorla_test::process_events();
    EXPECT_EQ(w_.sent(), expected);
    // Past the double-click time, so that the next case starts afresh.
    g_usleep(600000);
  }
}

// A text window wider and taller than its whole cells leaves a strip of
// part cells on the right and at the bottom. A click there, or a release
// dragged out of the window on any side, is reported at the nearest cell:
// the program hears of no cell its screen does not have, and of every
// release.
TEST_F(PointerTerm, ReportsStayOnTheScreenOutsideItsCells) {
  YvtTerm *term = w_.term();
  Size grown;
  ASSERT_NO_FATAL_FAILURE(grow_past_whole_cells(&grown));
  w_.feed("\033[?1000h");
  w_.sent();
  const int cols = w_.vt()->width, rows = w_.vt()->height;
  const std::string last{static_cast<char>(cols - 1 + 33), static_cast<char>(rows - 1 + 33)};
  int ox = 0, oy = 0;
  gdk_window_get_origin(term->term_window, &ox, &oy);
  xtest_.move(ox + grown.width - 1, oy + grown.height - 1);
  xtest_.button(1, true);
  xtest_.move(ox + grown.width + 40, oy + grown.height + 40);
  xtest_.button(1, false);
  EXPECT_EQ(w_.sent(), "\033[M " + last + "\033[M#" + last);
  xtest_.move(ox, oy);
  xtest_.button(1, true);
  xtest_.move(ox - 40, oy - 40);
  xtest_.button(1, false);
  EXPECT_EQ(w_.sent(), "\033[M !!\033[M#!!");
}

// With the view scrolled back by exactly one screen, the strip below the
// last row lies just past the scrollback, where no report goes: a double
// click there still selects its word, as a double click on the rows above.
TEST_F(PointerTerm, ADoubleClickBelowAViewScrolledBackOneScreenSelectsItsWord) {
  YvtTerm *term = w_.term();
  Size grown;
  ASSERT_NO_FATAL_FAILURE(grow_past_whole_cells(&grown));
  const int rows = w_.vt()->height;
  for (int i = 0; i < 2 * rows; i++) w_.feed("\r\nword" + std::to_string(i) + " tail");
  w_.feed("\033[?1000h");
  yvt_term_scroll_lines(term, -rows);
  vorla_test::process_events();
  ASSERT_EQ(w_.vt()->scrollback_offset, -rows);
  w_.sent();
  int ox = 0, oy = 0;
  gdk_window_get_origin(term->term_window, &ox, &oy);
  xtest_.move(ox + 2, oy + grown.height - 1);
  for (int i = 0; i < 2; i++) {
    xtest_.button(1, true);
    xtest_.button(1, false);
  }
  vorla_test::process_events();
  EXPECT_EQ(w_.sent(), "");
  EXPECT_EQ(primary_text().substr(0, 4), "word");
}

// A drag that leaves the text window above or below scrolls the view,
// however little it leaves it: a terminal at the top of the screen, whose
// pointer can go no more than its frame above the text, scrolls too.
TEST_F(PointerTerm, ADragJustPastTheTopScrollsTheView) {
  for (int i = 0; i < 100; i++) w_.feed("line\r\n");
  gtk_window_move(GTK_WINDOW(w_.window()), 40, 0);
  struct At {
    YvtTerm *term;
  } at = {w_.term()};
  ASSERT_TRUE(vorla_test::run_until(
      [](void *d) {
        int x = 0, y = 0;
        gdk_window_get_origin(static_cast<At *>(d)->term->term_window, &x, &y);
        return y < 10;
      },
      &at));
  int x = 0, y = 0, left = 0, top = 0;
  start_drag(&x, &y, &left, &top);
  ASSERT_GT(top, 0);
  // Up to the top of the screen, as a hand moves it.
  for (int step = y; step > 0; step -= 4) xtest_.move(left + 5, step);
  xtest_.move(left + 5, 0);
  EXPECT_TRUE(scrolled_back(1000));
  // The release over the frame ends the drag.
  xtest_.button(1, false);
  EXPECT_EQ(w_.term()->vx->selection_type, 0);
  EXPECT_FALSE(gdk_pointer_is_grabbed());
}

// Each press of the middle button pastes once: the double-press event of
// a double click is no third paste.
TEST_F(PointerTerm, DoubleClickOfTheMiddleButtonPastesTwice) {
  gtk_clipboard_set_text(gtk_clipboard_get(GDK_SELECTION_PRIMARY), "ab", -1);
  int x, y;
  cell_on_screen(w_.term(), 2, 1, &x, &y);
  xtest_.move(x, y);
  for (int i = 0; i < 2; i++) {
    xtest_.button(2, true);
    xtest_.button(2, false);
  }
  std::string got;
  for (int i = 0; i < 50 && got.size() < 6; i++) {
    g_usleep(10000);
    vorla_test::process_events();
    got += w_.sent();
  }
  EXPECT_EQ(got, "abab");
}

TEST_F(PointerTerm, ShiftBypassesMouseReporting) {
  w_.feed("\033[?1000hfoo bar");
  int x0, y0, x1, y1;
  cell_on_screen(w_.term(), 0, 0, &x0, &y0);
  cell_on_screen(w_.term(), 3, 0, &x1, &y1);
  XTestFakeKeyEvent(GDK_DISPLAY_XDISPLAY(gdk_display_get_default()),
                    XKeysymToKeycode(GDK_DISPLAY_XDISPLAY(gdk_display_get_default()), XK_Shift_L),
                    True, 0);
  xtest_.drag(x0, y0, x1, y1);
  XTestFakeKeyEvent(GDK_DISPLAY_XDISPLAY(gdk_display_get_default()),
                    XKeysymToKeycode(GDK_DISPLAY_XDISPLAY(gdk_display_get_default()), XK_Shift_L),
                    False, 0);
  vorla_test::process_events();
  EXPECT_EQ(w_.sent(), "");
  EXPECT_EQ(primary_text(), "foo");
}

TEST_F(PointerTerm, DraggingSelectsAndClaimsThePrimarySelection) {
  w_.feed("hello world\r\nsecond line");
  drag_cells(6, 0, 6, 1);
  EXPECT_EQ(primary_text(), "world\nsecond");
  EXPECT_EQ(w_.term()->vx->selection_type, 0);
}

// A single click moves the selection's points without redrawing them, so
// the highlight stays where the drag drew it; the output that takes the
// highlight away clears it there. The back buffer holds what the window
// shows.
TEST_F(PointerTerm, OutputClearsAHighlightThatAClickMovedAway) {
  w_.feed("hello world\r\nsecond line\r\n");
  drag_cells(0, 0, 5, 0);
  VtxState *vx = w_.term()->vx;
  ASSERT_TRUE(vt_get_attr_at(vx, 0, 0) & VTATTR_REVERSE);
  click_at(3, 1);
  w_.feed("more");
  for (int x = 0; x < 5; x++) EXPECT_FALSE(vt_get_attr_at(vx, x, 0) & VTATTR_REVERSE) << x;
  EXPECT_FALSE(vt_get_attr_at(vx, 3, 1) & VTATTR_REVERSE);
}

// Output that scrolls the screen while a drag goes on moves the text
// under the pointer, not the press: the selection starts at the text the
// press was on, however many lines went into the scrollback meanwhile, and
// ends at the text under the release.
TEST_F(PointerTerm, OutputScrollingUnderADragKeepsThePressOnItsText) {
  for (int i = 0; i < 23; i++) w_.feed("line " + std::to_string(i) + "\r\n");
  int x0, y0, x1, y1;
  cell_on_screen(w_.term(), 0, 10, &x0, &y0);
  cell_on_screen(w_.term(), 3, 12, &x1, &y1);
  xtest_.move(x0, y0);
  xtest_.button(1, true);
  xtest_.move(x1, y1 - 1);
  // Two lines go into the scrollback: "line 10" is on row 8 now.
  w_.feed("line 23\r\nline 24\r\n");
  xtest_.move(x1, y1);
  xtest_.button(1, false);
  vorla_test::process_events();
  EXPECT_EQ(primary_text(), "line 10\nline 11\nline 12\nline 13\nlin");
}

TEST_F(PointerTerm, SingleClickWithoutMotionClaimsNothing) {
  w_.feed("hello world");
  click_at(2, 0);
  EXPECT_EQ(primary_text(), "<none>");
}

TEST_F(PointerTerm, DoubleClickClaimsTheWordAtOnce) {
  w_.feed("foo-bar baz");
  click_at(5, 0, 2);
  EXPECT_EQ(primary_text(), "bar");
}

TEST_F(PointerTerm, TripleClickClaimsTheLine) {
  w_.feed("one two\r\nthree");
  click_at(1, 0, 3);
  EXPECT_EQ(primary_text(), "one two\n");
}

// A drag ends with its button even when the release is not the widget's
// to handle (Control held, or mouse reports turned on meanwhile): the grabs
// go and the selection stops following the pointer.
TEST_F(PointerTerm, DragEndsWithItsButtonWhateverTheRelease) {
  Display *display = GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
  const struct {
    const char *name;
    bool control;
    const char *feed_between;
  } cases[] = {{"control at release", true, ""}, {"reports turned on", false, "\033[?1000h"}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    w_.feed("\033[?1000lhello world");
    hold_drag(0, 0, 4, 0);
    w_.feed(c.feed_between);
    KeyCode control = XKeysymToKeycode(display, XK_Control_L);
    if (c.control) XTestFakeKeyEvent(display, control, True, 0);
    xtest_.button(1, false);
    if (c.control) XTestFakeKeyEvent(display, control, False, 0);
    vorla_test::process_events();
    EXPECT_FALSE(gdk_pointer_is_grabbed());
    EXPECT_EQ(gtk_grab_get_current(), nullptr);
    EXPECT_EQ(w_.term()->vx->selection_type, 0);
    w_.sent();
  }
}

// A drag beyond the top scrolls the view while it lasts. Hidden or taken
// out of its window, the terminal gets no release: the drag ends there,
// and the view stays where it was, also once the terminal shows again.
TEST_F(PointerTerm, ADragEndsWhenTheTerminalStopsShowing) {
  const struct {
    const char *name;
    void (*away)(TermWindow &w);
    void (*back)(TermWindow &w);
  } cases[] = {
      {"hidden", [](TermWindow &w) { gtk_widget_hide(w.widget()); },
       [](TermWindow &w) { gtk_widget_show(w.widget()); }},
      {"taken out",
       [](TermWindow &w) {
         g_object_ref(w.widget());
         gtk_container_remove(GTK_CONTAINER(w.window()), w.widget());
       },
       [](TermWindow &w) {
         gtk_container_add(GTK_CONTAINER(w.window()), w.widget());
         g_object_unref(w.widget());
       }},
  };
  gtk_window_move(GTK_WINDOW(w_.window()), 40, 120);
  for (int i = 0; i < 100; i++) w_.feed("line\r\n");
  VtTerminalState *vt = w_.vt();
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    vorla_test::process_events();
    int x = 0, y = 0, left = 0, top = 0;
    start_drag(&x, &y, &left, &top);
    ASSERT_GT(top, 40);
    xtest_.move(left + 5, top - 30);
    ASSERT_TRUE(scrolled_back(2000));
    c.away(w_);
    vorla_test::process_events();
    int offset = vt->scrollback_offset;
    g_usleep(300000);
    vorla_test::process_events();
    EXPECT_EQ(vt->scrollback_offset, offset);
    c.back(w_);
    vorla_test::process_events();
    g_usleep(300000);
    vorla_test::process_events();
    EXPECT_EQ(vt->scrollback_offset, offset);
    EXPECT_EQ(w_.term()->vx->selection_type, 0);
    xtest_.button(1, false);
    vorla_test::process_events();
    yvt_term_scroll_pages(w_.term(), 0);
  }
}

// Typing hides the pointer over the text until it moves again. A
// terminal made insensitive, or whose input a modal window or a popup menu
// takes, is sent no more motion: it shows the pointer at once rather than
// leave it hidden over a terminal that no longer answers. Back again,
// typing hides it as before.
TEST_F(PointerTerm, ATerminalThatStopsAnsweringShowsThePointerTypingHid) {
  using vorla_test::DragCutter;
  YvtTerm *term = w_.term();
  DragCutter cutter(650, 450);
  int x, y;
  cell_on_screen(term, 1, 1, &x, &y);
  for (auto way : DragCutter::kWays) {
    SCOPED_TRACE(DragCutter::name(way));
    xtest_.move(x, y);
    xtest_.focus(w_.window());
    gtk_widget_grab_focus(w_.widget());  // the focus leaves it with its sensitivity
    xtest_.key(XK_a);
    vorla_test::process_events();
    ASSERT_EQ(gdk_window_get_cursor(term->term_window), term->cursor_dot);
    cutter.cut(way, w_.widget());
    EXPECT_EQ(gdk_window_get_cursor(term->term_window), term->cursor_bar);
    cutter.undo(way, w_.widget());
    xtest_.focus(w_.window());
    gtk_widget_grab_focus(w_.widget());
    xtest_.key(XK_b);
    vorla_test::process_events();
    EXPECT_EQ(gdk_window_get_cursor(term->term_window), term->cursor_dot);
    xtest_.move(x + 3, y + 2);
    EXPECT_EQ(gdk_window_get_cursor(term->term_window), term->cursor_bar);
  }
}

TEST_F(PointerTerm, WheelScrollsTwelveLines) {
  for (int i = 0; i < 40; i++) w_.feed("x\r\n");
  int x, y;
  cell_on_screen(w_.term(), 1, 1, &x, &y);
  xtest_.move(x, y);
  xtest_.button(4, true);
  xtest_.button(4, false);
  EXPECT_EQ(w_.term()->vx->vt.scrollback_offset, -12);
  xtest_.button(5, true);
  xtest_.button(5, false);
  EXPECT_EQ(w_.term()->vx->vt.scrollback_offset, 0);
}

// A wheel turn with Control held is a press with Control: when it is not
// reported to the child, nothing happens.
TEST_F(PointerTerm, WheelWithControlDoesNotScroll) {
  for (int i = 0; i < 40; i++) w_.feed("x\r\n");
  int x, y;
  cell_on_screen(w_.term(), 1, 1, &x, &y);
  xtest_.move(x, y);
  Display *display = gdk_x11_display_get_xdisplay(gdk_display_get_default());
  KeyCode control = XKeysymToKeycode(display, XK_Control_L);
  XTestFakeKeyEvent(display, control, True, 0);
  xtest_.button(4, true);
  xtest_.button(4, false);
  XTestFakeKeyEvent(display, control, False, 0);
  xtest_.move(x + 1, y);
  EXPECT_EQ(w_.term()->vx->vt.scrollback_offset, 0);
}

// Keys typed on the keyboard: the text the server's translation gives a
// key is what the child gets, and a key it gives no text (Shift and Tab
// makes the left tab, which has none) sends nothing, so that the window
// may take it to move the focus. Control makes a control character of a
// key's text, unless the key uses Control itself to choose its symbol, as
// the keypad's divide key does.
TEST_F(PointerTerm, TypedKeysSendTheTextTheServerGivesThem) {
  int x, y;
  cell_on_screen(w_.term(), 1, 1, &x, &y);
  xtest_.move(x, y);
  Display *display = gdk_x11_display_get_xdisplay(gdk_display_get_default());
  const struct {
    KeySym key, modifier;
    std::string expected;
  } cases[] = {{XK_Tab, 0, "\t"},
               {XK_Tab, XK_Shift_L, ""},
               {XK_a, XK_Shift_L, "A"},
               {XK_Return, 0, "\r"},
               {XK_a, XK_Control_L, "\001"},
               {XK_slash, XK_Control_L, "\037"},
               {XK_KP_Divide, XK_Control_L, "/"},
               {XK_KP_Divide, 0, "/"}};
  for (const auto &c : cases) {
    KeyCode modifier = c.modifier ? XKeysymToKeycode(display, c.modifier) : 0;
    if (modifier) XTestFakeKeyEvent(display, modifier, True, 0);
    xtest_.key(c.key);
    if (modifier) XTestFakeKeyEvent(display, modifier, False, 0);
    vorla_test::process_events();
    EXPECT_EQ(w_.sent(), c.expected)
        << XKeysymToString(c.key) << " with " << (c.modifier ? XKeysymToString(c.modifier) : "-");
  }
}

// An accelerator group of a window whose accelerators count how often
// they fire.
class CountingAccels {
 public:
  explicit CountingAccels(GtkWidget *window) : group_(gtk_accel_group_new()) {
    gtk_window_add_accel_group(GTK_WINDOW(window), group_);
  }
  ~CountingAccels() { g_object_unref(group_); }
  CountingAccels(const CountingAccels &) = delete;
  CountingAccels &operator=(const CountingAccels &) = delete;
  // The count of the accelerator's activations, from now on.
  int *add(guint key, guint mods) {
    counts_.push_back(std::make_unique<int>(0));
    gtk_accel_group_connect(group_, key, static_cast<GdkModifierType>(mods),
                            static_cast<GtkAccelFlags>(0),
                            g_cclosure_new(G_CALLBACK(fired), counts_.back().get(), nullptr));
    return counts_.back().get();
  }

 private:
  static gboolean fired(GtkAccelGroup *, GObject *, guint, GdkModifierType, gpointer count) {
    ++*static_cast<int *>(count);
    return TRUE;
  }
  GtkAccelGroup *group_;
  std::vector<std::unique_ptr<int>> counts_;
};

// Types a key with the modifiers held, as the keyboard would.
void type_key(vorla_test::XTest &xtest, KeySym key, const std::vector<KeySym> &modifiers) {
  for (KeySym m : modifiers) xtest.key(m, true);
  xtest.key(key);
  for (auto m = modifiers.rbegin(); m != modifiers.rend(); ++m) xtest.key(*m, false);
  vorla_test::process_events();
}

// The terminal with the keyboard focus takes the keys it sends something
// for before its window's accelerators: Control+C is the child's
// interrupt, not the menu's Copy, and Alt with a letter is the child's
// meta key. A key it sends nothing for still fires the accelerator.
TEST_F(PointerTerm, KeysTheTerminalSendsGoToItBeforeTheWindowsAccelerators) {
  const struct {
    const char *name;
    KeySym key;
    std::vector<KeySym> modifiers;
    guint accel_key, accel_mods;
    std::string expected;  // sent to the child; nothing when the accelerator fires
  } cases[] = {
      {"Control+C (Copy)", XK_c, {XK_Control_L}, GDK_c, GDK_CONTROL_MASK, "\003"},
      {"Control+Z (Undo)", XK_z, {XK_Control_L}, GDK_z, GDK_CONTROL_MASK, "\032"},
      {"Control+S (Save)", XK_s, {XK_Control_L}, GDK_s, GDK_CONTROL_MASK, "\023"},
      {"Control+Shift+S (Save As)",
       XK_s,
       {XK_Control_L, XK_Shift_L},
       GDK_s,
       GDK_CONTROL_MASK | GDK_SHIFT_MASK,
       "\023"},
      {"Control+Q (Quit)", XK_q, {XK_Control_L}, GDK_q, GDK_CONTROL_MASK, "\021"},
      {"Control+V (Paste)", XK_v, {XK_Control_L}, GDK_v, GDK_CONTROL_MASK, "\026"},
      {"Alt+F", XK_f, {XK_Alt_L}, GDK_f, GDK_MOD1_MASK, "\033f"},
      {"F10", XK_F10, {}, GDK_F10, 0, "\033[21~"},
      {"Control+Page Down", XK_Next, {XK_Control_L}, GDK_Next, GDK_CONTROL_MASK, "\033[6~"},
      {"Help", XK_Help, {}, GDK_Help, 0, ""},
      {"Control+Menu", XK_Menu, {XK_Control_L}, GDK_Menu, GDK_CONTROL_MASK, ""},
  };
  CountingAccels accels(w_.window());
  int x, y;
  cell_on_screen(w_.term(), 1, 1, &x, &y);
  xtest_.move(x, y);
  ASSERT_EQ(gtk_window_get_focus(GTK_WINDOW(w_.window())), w_.widget());
  std::vector<int *> fired;
  for (const auto &c : cases) fired.push_back(accels.add(c.accel_key, c.accel_mods));
  vorla_test::process_events();
  for (size_t i = 0; i < G_N_ELEMENTS(cases); i++) {
    type_key(xtest_, cases[i].key, cases[i].modifiers);
    EXPECT_EQ(w_.sent(), cases[i].expected) << cases[i].name;
    EXPECT_EQ(*fired[i], cases[i].expected.empty() ? 1 : 0) << cases[i].name;
  }
}

// The terminal takes its keys first in whichever window it is, and only
// while it has the focus there: the window it left, or the one it was in
// when it was destroyed, runs its accelerators before its other widgets
// again, as an entry with the focus there sees.
TEST_F(PointerTerm, TheTerminalTakesItsKeysFirstOnlyInItsWindowWhileItHasTheFocus) {
  enum class Leave { kMoved, kDestroyed, kHeldWhileItsWindowGoes };
  for (Leave leave : {Leave::kMoved, Leave::kDestroyed, Leave::kHeldWhileItsWindowGoes}) {
    SCOPED_TRACE(static_cast<int>(leave));
    GtkWidget *first = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWidget *box = gtk_vbox_new(FALSE, 0);
    GtkWidget *entry = gtk_entry_new();
    GtkWidget *term = yvt_term_new();
    gtk_container_add(GTK_CONTAINER(first), box);
    gtk_box_pack_start(GTK_BOX(box), entry, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(box), term, TRUE, TRUE, 0);
    CountingAccels first_accels(first);
    int *first_copy = first_accels.add(GDK_c, GDK_CONTROL_MASK);
    vorla_test::show_and_wait(first);
    gtk_widget_grab_focus(term);
    xtest_.focus(first);
    type_key(xtest_, XK_c, {XK_Control_L});
    EXPECT_EQ(*first_copy, 0);

    GtkWidget *second = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    CountingAccels second_accels(second);
    int *second_copy = second_accels.add(GDK_c, GDK_CONTROL_MASK);
    if (leave == Leave::kDestroyed) {
      gtk_widget_destroy(term);
    } else {
      g_object_ref(term);
      gtk_container_remove(GTK_CONTAINER(box), term);
      if (leave == Leave::kHeldWhileItsWindowGoes) {
        gtk_widget_destroy(first);
        first = nullptr;
      }
      gtk_container_add(GTK_CONTAINER(second), term);
      vorla_test::show_and_wait(second);
      gtk_widget_grab_focus(term);
      xtest_.focus(second);
      type_key(xtest_, XK_c, {XK_Control_L});
      EXPECT_EQ(*second_copy, 0);
      gtk_widget_destroy(second);
      g_object_unref(term);
    }
    vorla_test::process_events();
    if (first != nullptr) {
      gtk_widget_grab_focus(entry);
      xtest_.focus(first);
      type_key(xtest_, XK_c, {XK_Control_L});
      EXPECT_EQ(*first_copy, 1);
      gtk_widget_destroy(first);
    }
    if (leave == Leave::kDestroyed) gtk_widget_destroy(second);
    vorla_test::process_events();
  }
}

// A drag cut short by something other than its release (the terminal or
// its window hidden, made insensitive, a popup menu or a modal window
// taking the input meanwhile) leaves no grab behind: another window of the
// application takes a click again, and the pointer's motion over the
// terminal selects nothing.
TEST_F(PointerTerm, ADragCutShortLeavesOtherWindowsTheirInput) {
  using vorla_test::DragCutter;
  vorla_test::OtherWindow other;
  DragCutter cutter(600, 100);
  GtkWidget *term = w_.widget(), *window = w_.window();
  struct Case {
    const char *name;
    std::function<void()> away, back;
  };
  std::vector<Case> cases = {
      {"terminal hidden", [&] { gtk_widget_hide(term); }, [&] { gtk_widget_show(term); }},
      {"window hidden", [&] { gtk_widget_hide(window); },
       [&] { vorla_test::show_and_wait(window); }},
  };
  for (auto way : DragCutter::kWays)
    cases.push_back({DragCutter::name(way), [&cutter, term, way] { cutter.cut(way, term); },
                     [&cutter, term, way] { cutter.undo(way, term); }});
  w_.feed("hello world\r\nsecond line");
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    vorla_test::process_events();
    hold_drag(0, 0, 4, 0);
    ASSERT_EQ(gtk_grab_get_current(), term);
    c.away();
    vorla_test::process_events();
    xtest_.button(1, false);
    c.back();
    vorla_test::process_events();
    EXPECT_FALSE(gdk_pointer_is_grabbed());
    EXPECT_EQ(gtk_grab_get_current(), nullptr);
    EXPECT_EQ(w_.term()->vx->selection_type, 0);
    EXPECT_TRUE(other.takes_a_click(xtest_));
    w_.sent();
  }
}

}  // namespace

// A resize moves the text of the rows: lines a taller screen takes back
// from the scrollback push it down, lines a shorter one gives the
// scrollback pull it up, and the highlight stays on the text selected.
// Rows dropped from the bottom of a shorter screen are gone: the blank
// rows a taller one makes there later show no highlight.
TEST_F(PointerTerm, AResizeKeepsTheHighlightOnItsTextOrTakesItAway) {
  const struct {
    const char *name;
    int lines;
    bool cursor_home;
    int selected_row;
    std::vector<int> sizes;
    int row_after;  // -1: no highlight
  } cases[] = {
      {"taller", 30, false, 10, {27}, 13},
      {"shorter", 30, false, 10, {20}, 6},
      {"taller, then shorter", 30, false, 10, {27, 20}, 6},
      {"shorter from the top row, then taller", 22, true, 20, {10, 24}, -1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    resize_rows(24);
    yvt_term_set_scrollback(w_.term(), 0);
    yvt_term_set_scrollback(w_.term(), 50);
    w_.feed("\033[2J\033[H");
    for (int i = 0; i < c.lines; i++) w_.feed("\r\nline " + std::to_string(i));
    if (c.cursor_home) w_.feed("\033[H");
    const std::string text = w_.row(c.selected_row);
    click_at(1, c.selected_row, 3);
    ASSERT_EQ(primary_text(), text + "\n");
    ASSERT_EQ(highlighted_rows(), std::vector<int>{c.selected_row});
    for (int rows : c.sizes) resize_rows(rows);
    if (c.row_after < 0) {
      EXPECT_EQ(highlighted_rows(), std::vector<int>{});
      EXPECT_EQ(w_.term()->vx->selected, 0);
    } else {
      EXPECT_EQ(w_.row(c.row_after), text);
      EXPECT_EQ(highlighted_rows(), std::vector<int>{c.row_after});
    }
    // What the selection gave other clients stays theirs.
    EXPECT_EQ(primary_text(), text + "\n");
  }
}

// Button 3 extends the selection shown to the cell clicked, by word or
// line with a double or triple click: what it then shows is what the
// primary selection gives, without a motion of the pointer.
TEST_F(PointerTerm, AButtonThreeClickExtendsWhatThePrimarySelectionGives) {
  w_.feed("hello world\r\nsecond line\r\nthird row");
  const struct {
    int col, row, clicks;
    const char *text;
  } cases[] = {
      {5, 2, 1, "second line\nthird"},      // below the start: the end moves
      {6, 0, 1, "world\nsecond"},           // above it: the start moves
      {7, 2, 2, "second line\nthird row"},  // by word
      {7, 0, 3, "hello world\nsecond line\n"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.text);
    drag_cells(0, 1, 6, 1);
    ASSERT_EQ(primary_text(), "second");
    int x, y;
    cell_on_screen(w_.term(), c.col, c.row, &x, &y);
    xtest_.move(x, y);
    for (int i = 0; i < c.clicks; i++) {
      xtest_.button(3, true);
      xtest_.button(3, false);
    }
    vorla_test::process_events();
    EXPECT_EQ(primary_text(), c.text);
  }
}

// A selection dragged from the bottom up has its start after its end; a
// click of button 3 extends it as it extends the same selection dragged
// from the top down: below the selection's first row the last point
// moves, on it or above it the first point does.
TEST_F(PointerTerm, AButtonThreeClickExtendsASelectionMadeBackwardsAlike) {
  w_.feed("hello world\r\nsecond line\r\nthird row");
  const struct {
    int col, row;
    const char *text;
  } cases[] = {
      {5, 2, "hello world\nsecond line\nthird"},
      {3, 1, "hello world\nsec"},
      {4, 0, "o world\nsecond"},
  };
  for (const auto &c : cases) {
    for (bool backwards : {false, true}) {
      SCOPED_TRACE(std::string(c.text) + (backwards ? ", dragged backwards" : ""));
      if (backwards)
        drag_cells(6, 1, 0, 0);
      else
        drag_cells(0, 0, 6, 1);
      ASSERT_EQ(primary_text(), "hello world\nsecond");
      int x, y;
      cell_on_screen(w_.term(), c.col, c.row, &x, &y);
      xtest_.move(x, y);
      xtest_.button(3, true);
      xtest_.button(3, false);
      vorla_test::process_events();
      EXPECT_EQ(primary_text(), c.text);
    }
  }
}

// DEL (127) is printed into a cell like a letter, but it is a control,
// not text: the selection holds a blank for it, after a tab as anywhere
// else, and a paste of it erases nothing in the program that gets it.
TEST_F(PointerTerm, APrintedDeleteIsABlankInTheSelection) {
  w_.feed("a\177b\r\n\t\177c");
  drag_cells(0, 0, 10, 1);
  ASSERT_EQ(w_.cell(1, 0) & 0xFF, 127u);
  EXPECT_EQ(primary_text(), "a b\n\t c");
  int x, y;
  cell_on_screen(w_.term(), 4, 3, &x, &y);
  xtest_.move(x, y);
  xtest_.button(2, true);
  xtest_.button(2, false);
  EXPECT_EQ(w_.sent_within(3000), "a b\r\t c");
}

// The application's hard reset clears the screen, as the child's reset
// does: the highlight goes with the text it covered. A soft reset leaves
// the text, and the highlight on it.
TEST_F(PointerTerm, AHardResetTakesTheHighlightAwayWithTheText) {
  const struct {
    int hard;
    std::vector<int> rows;
  } cases[] = {{1, {}}, {0, {0, 1}}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.hard ? "hard" : "soft");
    w_.feed("\033[Hhello world\r\nsecond line");
    drag_cells(6, 0, 6, 1);
    ASSERT_EQ(highlighted_rows(), (std::vector<int>{0, 1}));
    yvt_term_reset(w_.term(), c.hard);
    EXPECT_EQ(highlighted_rows(), c.rows);
    EXPECT_EQ(w_.term()->vx->selected, c.rows.empty() ? 0 : 1);
    EXPECT_EQ(primary_text(), "world\nsecond");
  }
}
