// Event dispatch and picking with real events through the test X server:
// the pointer and its button are driven through XTEST, key events are sent
// with gdk_test_simulate_key.

#include <gtest/gtest.h>
#include <math.h>

#include <memory>
#include <string>
#include <vector>

#include "canvas-fixture.h"
#include "x-pointer.h"
#include "vorla-canvas-rect-ellipse.h"
#include "vorla-canvas.h"
#include "x-test.h"

// Xlib's macros clash with GoogleTest's names: included last.
#include <X11/Xlib.h>
#include <gdk/gdkkeysyms.h>
#include <gdk/gdkx.h>

namespace {

using vorla_test::CanvasWindow;

struct Recorder {
  std::vector<std::string> log;
  std::vector<std::pair<double, double>> press_at;
  std::string stop_on;  // "press": the handler returns TRUE for presses
  bool destroy_on_press = false;
};

const char *kind(GdkEventType t) {
  switch (t) {
    case GDK_ENTER_NOTIFY: return "enter";
    case GDK_LEAVE_NOTIFY: return "leave";
    case GDK_BUTTON_PRESS: return "press";
    case GDK_BUTTON_RELEASE: return "release";
    case GDK_MOTION_NOTIFY: return "motion";
    case GDK_KEY_PRESS: return "key";
    case GDK_FOCUS_CHANGE: return "focus";
    default: return "other";
  }
}

struct Tap {
  Recorder *rec;
  std::string name;
};

gboolean on_event(VorlaCanvasItem *item, GdkEvent *event, gpointer data) {
  auto *tap = static_cast<Tap *>(data);
  // Motion and the double-click events GTK adds are not recorded.
  if (event->type == GDK_MOTION_NOTIFY || event->type == GDK_2BUTTON_PRESS ||
      event->type == GDK_3BUTTON_PRESS)
    return FALSE;
  tap->rec->log.push_back(tap->name + ":" + kind(event->type));
  if (event->type == GDK_BUTTON_PRESS) {
    tap->rec->press_at.push_back({event->button.x, event->button.y});
    if (tap->rec->destroy_on_press && tap->name == "A") {
      gtk_object_destroy(GTK_OBJECT(item));
      return FALSE;
    }
    if (tap->rec->stop_on == "press:" + tap->name) return TRUE;
  }
  return FALSE;
}

class CanvasEvents : public ::testing::Test {
 protected:
  CanvasEvents() : w(false, 300, 200, true) {
    // The real pointer stays away from the window, so that only the events
    // sent here reach the canvas.
    vorla_test::keep_pointer_away();
  }

  VorlaCanvasItem *tapped_rect(VorlaCanvasGroup *g, const char *name, double x1, double y1,
                               double x2, double y2) {
    VorlaCanvasItem *item =
        vorla_canvas_item_new(g, vorla_canvas_rect_get_type(), "x1", x1, "y1", y1, "x2", x2, "y2",
                              y2, "fill_color", "green", NULL);
    tap(item, name);
    return item;
  }
  void tap(VorlaCanvasItem *item, const char *name) {
    taps.push_back(std::make_unique<Tap>(Tap{&rec, name}));
    g_signal_connect(item, "event", G_CALLBACK(on_event), taps.back().get());
  }
  ~CanvasEvents() override {
    // No button stays down for the next test.
    xtest.button(1, false);
    settle();
  }

  // Moves the real pointer to bin-window pixel (x, y).
  void move(int x, int y) {
    int bx, by;
    gdk_window_get_origin(w.bin(), &bx, &by);
    xtest.move(bx + x, by + y);
    settle();
  }
  void press(int x, int y) {
    move(x, y);
    xtest.button(1, true);
    settle();
  }
  void release(int x, int y) {
    move(x, y);
    xtest.button(1, false);
    settle();
  }
  Display *display() { return GDK_DISPLAY_XDISPLAY(gdk_display_get_default()); }
  void settle() {
    XSync(display(), False);
    for (int i = 0; i < 3; ++i) {
      vorla_test::process_events();
      g_usleep(10000);
    }
  }

  // Types "a" into the toplevel through the server: the items that got
  // the key. A focus-in may reach the focus item as well, when the window
  // has the input focus; it is not among them.
  std::vector<std::string> items_keyed() {
    rec.log.clear();
    GdkWindow *top = gtk_widget_get_toplevel(w.widget())->window;
    EXPECT_TRUE(
        gdk_test_simulate_key(top, -1, -1, GDK_a, static_cast<GdkModifierType>(0), GDK_KEY_PRESS));
    vorla_test::process_events();
    g_usleep(20000);
    vorla_test::process_events();
    std::vector<std::string> keys;
    for (const std::string &e : rec.log)
      if (e.find(":key") != std::string::npos) keys.push_back(e);
    return keys;
  }

  // The handlers' data outlives the window: its destruction still sends
  // focus events to the items.
  Recorder rec;
  std::vector<std::unique_ptr<Tap>> taps;
  CanvasWindow w;
  vorla_test::XTest xtest;
};

using Log = std::vector<std::string>;

TEST_F(CanvasEvents, PressDragReleaseOrder) {
  tapped_rect(w.root(), "A", 10, 10, 50, 50);
  tapped_rect(w.root(), "B", 100, 10, 150, 50);
  w.paint();
  move(30, 30);
  press(30, 30);
  move(120, 30);
  EXPECT_EQ(w.canvas()->grab_item_left, 1u);
  release(120, 30);
  EXPECT_EQ(rec.log, (Log{"A:enter", "A:press", "A:leave", "A:release", "A:leave", "B:enter"}));
}

TEST_F(CanvasEvents, HandlersSeeWorldCoordinates) {
  vorla_canvas_set_scroll_region(w.canvas(), 10, 10, 1000, 1000);
  vorla_canvas_set_pixels_per_unit(w.canvas(), 2.0);
  vorla_canvas_scroll_to(w.canvas(), 0, 0);
  tapped_rect(w.root(), "A", 20, 20, 50, 50);
  w.paint();
  move(60, 70);
  press(60, 70);
  ASSERT_EQ(rec.press_at.size(), 1u);
  EXPECT_DOUBLE_EQ(rec.press_at[0].first, 40.0);
  EXPECT_DOUBLE_EQ(rec.press_at[0].second, 45.0);
}

// An item's enter and leave events as "kind@x,y" in world units; a press
// on it moves `cover` by (dx, 0), as a drag starts.
struct Crossings {
  std::vector<std::string> log;
  VorlaCanvasItem *cover = nullptr;
  double dx = 0;
};

gboolean on_crossing(VorlaCanvasItem *, GdkEvent *event, gpointer data) {
  auto *c = static_cast<Crossings *>(data);
  if (event->type == GDK_ENTER_NOTIFY || event->type == GDK_LEAVE_NOTIFY)
    c->log.push_back(std::string(kind(event->type)) + "@" + std::to_string(event->crossing.x) +
                     "," + std::to_string(event->crossing.y));
  if (event->type == GDK_BUTTON_PRESS && c->cover) vorla_canvas_item_move(c->cover, c->dx, 0);
  return FALSE;
}

// A pick made after a press (an item moved under the pointer) sends
// crossings that tell where the pointer is, as those after a motion do.
TEST_F(CanvasEvents, CrossingsPickedAfterAPressTellWhereThePointerIs) {
  vorla_canvas_set_scroll_region(w.canvas(), 10, 10, 1000, 1000);
  vorla_canvas_set_pixels_per_unit(w.canvas(), 2.0);
  vorla_canvas_scroll_to(w.canvas(), 0, 0);
  VorlaCanvasItem *a = tapped_rect(w.root(), "A", 20, 20, 50, 50);
  Crossings crossings;
  crossings.cover = tapped_rect(w.root(), "B", 60, 20, 90, 50);
  crossings.dx = -30;
  g_signal_connect(a, "event", G_CALLBACK(on_crossing), &crossings);
  w.paint();
  move(60, 70);
  press(60, 70);
  ASSERT_EQ(w.canvas()->grab_item_left, 1u);
  const std::string at = std::to_string(40.0) + "," + std::to_string(45.0);
  EXPECT_EQ(crossings.log, (Log{"enter@" + at, "leave@" + at}));
  release(60, 70);
  EXPECT_EQ(rec.log, (Log{"A:enter", "A:press", "A:leave", "A:release", "A:leave", "B:enter"}));
}

TEST_F(CanvasEvents, EventsBubbleUntilAHandlerReturnsTrue) {
  VorlaCanvasGroup *g =
      VORLA_CANVAS_GROUP(vorla_canvas_item_new(w.root(), vorla_canvas_group_get_type(), NULL));
  tap(VORLA_CANVAS_ITEM(g), "G");
  tapped_rect(g, "A", 10, 10, 50, 50);
  w.paint();
  move(30, 30);
  press(30, 30);
  release(30, 30);
  rec.stop_on = "press:A";
  press(30, 30);
  EXPECT_EQ(rec.log,
            (Log{"A:enter", "G:enter", "A:press", "G:press", "A:release", "G:release", "A:press"}));
}

TEST_F(CanvasEvents, DestroyingTheTargetStopsPropagation) {
  VorlaCanvasGroup *g =
      VORLA_CANVAS_GROUP(vorla_canvas_item_new(w.root(), vorla_canvas_group_get_type(), NULL));
  tap(VORLA_CANVAS_ITEM(g), "G");
  tapped_rect(g, "A", 10, 10, 50, 50);
  w.paint();
  move(30, 30);
  rec.log.clear();
  rec.destroy_on_press = true;
  press(30, 30);
  EXPECT_EQ(rec.log, (Log{"A:press"}));
  EXPECT_EQ(w.canvas()->pointer_item, nullptr);
}

TEST_F(CanvasEvents, GrabFiltersByMaskAndItem) {
  VorlaCanvasGroup *g =
      VORLA_CANVAS_GROUP(vorla_canvas_item_new(w.root(), vorla_canvas_group_get_type(), NULL));
  tap(VORLA_CANVAS_ITEM(g), "G");
  tapped_rect(g, "A", 10, 10, 50, 50);
  tapped_rect(w.root(), "B", 100, 10, 150, 50);
  w.paint();
  ASSERT_EQ(vorla_canvas_item_grab(VORLA_CANVAS_ITEM(g), GDK_BUTTON_PRESS_MASK, nullptr,
                                   GDK_CURRENT_TIME),
            0);
  move(30, 30);  // enter and leave are not in the mask
  press(30, 30);
  release(30, 30);  // not in the mask
  move(120, 30);
  press(120, 30);  // over an item outside the grab
  EXPECT_EQ(rec.log, (Log{"A:press", "G:press"}));
  vorla_canvas_item_ungrab(VORLA_CANVAS_ITEM(g), GDK_CURRENT_TIME);
  EXPECT_EQ(w.canvas()->grab_item, nullptr);
}

// Hiding the window breaks an item's pointer grab: the canvas forgets the
// grab, and once shown again its items get their events and may grab.
TEST_F(CanvasEvents, AGrabBrokenByHidingTheWindowIsForgotten) {
  VorlaCanvasItem *a = tapped_rect(w.root(), "A", 10, 10, 50, 50);
  VorlaCanvasItem *b = tapped_rect(w.root(), "B", 100, 10, 150, 50);
  w.paint();
  ASSERT_EQ(vorla_canvas_item_grab(a, GDK_BUTTON_PRESS_MASK, nullptr, GDK_CURRENT_TIME), 0);
  gtk_widget_hide(w.window());
  settle();
  EXPECT_EQ(w.canvas()->grab_item, nullptr);
  vorla_test::show_and_wait(w.window());
  w.paint();
  press(120, 30);
  release(120, 30);
  EXPECT_EQ(rec.log, (Log{"A:leave", "B:enter", "B:press", "B:release"}));
  EXPECT_EQ(vorla_canvas_item_grab(b, GDK_BUTTON_PRESS_MASK, nullptr, GDK_CURRENT_TIME), 0);
  vorla_canvas_item_ungrab(b, GDK_CURRENT_TIME);
}

// An item's pointer grab that the canvas can no longer serve (the canvas
// made insensitive, or a modal window taking the application's input) is
// given up: the item's release would never come, and the pointer would
// stay with the canvas for every other window on the screen.
TEST_F(CanvasEvents, AGrabTheCanvasCannotServeIsGivenUp) {
  VorlaCanvasItem *a = tapped_rect(w.root(), "A", 10, 10, 50, 50);
  w.paint();
  vorla_test::OtherWindow other(200, 100);
  vorla_test::DragCutter cutter(200, 300);
  for (auto way : vorla_test::DragCutter::kWays) {
    SCOPED_TRACE(vorla_test::DragCutter::name(way));
    press(30, 30);
    ASSERT_EQ(vorla_canvas_item_grab(a, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK, nullptr,
                                     GDK_CURRENT_TIME),
              0);
    cutter.cut(way, w.widget());
    release(30, 30);
    EXPECT_EQ(w.canvas()->grab_item, nullptr);
    cutter.undo(way, w.widget());
    EXPECT_FALSE(gdk_pointer_is_grabbed());
    EXPECT_TRUE(other.takes_a_click(xtest));
    EXPECT_EQ(vorla_canvas_item_grab(a, GDK_BUTTON_PRESS_MASK, nullptr, GDK_CURRENT_TIME), 0);
    vorla_canvas_item_ungrab(a, GDK_CURRENT_TIME);
  }
}

TEST_F(CanvasEvents, KeyEventsGoToTheFocusItem) {
  VorlaCanvasItem *a = tapped_rect(w.root(), "A", 10, 10, 50, 50);
  VorlaCanvasItem *b = tapped_rect(w.root(), "B", 100, 10, 150, 50);
  w.paint();
  move(30, 30);
  vorla_canvas_item_grab_focus(b);
  vorla_canvas_item_grab_focus(a);  // B is told it loses the focus
  vorla_canvas_item_grab_focus(b);
  EXPECT_EQ(items_keyed(), (Log{"B:key"}));
}

// A handler of an item's loss of the focus that gives the focus itself:
// back to its item (a field that keeps the focus until its text is right)
// or on to another one. It is told of the loss once, and its choice
// stands. The handler gives up after a few calls, so that an item told
// again and again shows as a failure rather than as endless recursion.
struct FocusKeeper {
  VorlaCanvasItem *to = nullptr;
  int calls = 0;
};

gboolean give_focus_on_loss(VorlaCanvasItem *, GdkEvent *event, gpointer data) {
  auto *keeper = static_cast<FocusKeeper *>(data);
  if (event->type == GDK_FOCUS_CHANGE && !event->focus_change.in && ++keeper->calls < 4)
    vorla_canvas_item_grab_focus(keeper->to);
  return FALSE;
}

TEST_F(CanvasEvents, AFocusLossHandlerMayGiveTheFocusItself) {
  const struct {
    const char *name;
    const char *to;
  } cases[] = {{"kept by its item", "A"}, {"given on", "C"}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    VorlaCanvasItem *a = tapped_rect(w.root(), "A", 10, 10, 50, 50);
    VorlaCanvasItem *b = tapped_rect(w.root(), "B", 100, 10, 150, 50);
    VorlaCanvasItem *cc = tapped_rect(w.root(), "C", 200, 10, 250, 50);
    w.paint();
    vorla_canvas_item_grab_focus(a);
    FocusKeeper keeper{strcmp(c.to, "A") == 0 ? a : cc};
    g_signal_connect(a, "event", G_CALLBACK(give_focus_on_loss), &keeper);
    vorla_canvas_item_grab_focus(b);
    EXPECT_EQ(keeper.calls, 1);  // one focus-out
    EXPECT_EQ(w.canvas()->focus_item, keeper.to);
    EXPECT_EQ(items_keyed(), (Log{std::string(c.to) + ":key"}));
    for (VorlaCanvasItem *item : {a, b, cc}) gtk_object_destroy(GTK_OBJECT(item));
  }
}

TEST_F(CanvasEvents, MotionOutsideEveryItemReachesNoItem) {
  tapped_rect(w.root(), "A", 10, 10, 50, 50);
  w.paint();
  move(200, 150);
  EXPECT_EQ(w.canvas()->pointer_item, nullptr);
  EXPECT_TRUE(rec.log.empty());
}

// An item's crossings as "name:kind@x,y" in world units.
struct Placed {
  std::vector<std::string> *log;
  std::string name;
};

gboolean log_crossing_at(VorlaCanvasItem *, GdkEvent *event, gpointer data) {
  auto *p = static_cast<Placed *>(data);
  if (event->type == GDK_ENTER_NOTIFY || event->type == GDK_LEAVE_NOTIFY)
    p->log->push_back(p->name + ":" + kind(event->type) + "@" +
                      std::to_string(static_cast<int>(lround(event->crossing.x))) + "," +
                      std::to_string(static_cast<int>(lround(event->crossing.y))));
  return FALSE;
}

// Scrolling and zooming move the items under a pointer that stays still:
// the item now under it gets the enter, the one it left the leave, both
// at the world point under the pointer, without a motion of the pointer.
TEST_F(CanvasEvents, ScrollingAndZoomingUnderAStillPointerCrossTheItemsMovedUnderIt) {
  const struct {
    const char *name;
    double zoom;
    int scroll_x, scroll_y;
    const char *left, *entered;
  } cases[] = {
      {"scrolled right", 1.0, 100, 0, "A:leave@130,30", "B:enter@130,30"},
      {"scrolled down", 1.0, 0, 100, "A:leave@30,130", "C:enter@30,130"},
      {"zoomed in", 2.0, 0, 0, "A:leave@90,65", "D:enter@90,65"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    vorla_canvas_set_pixels_per_unit(w.canvas(), 1.0);
    vorla_canvas_set_scroll_region(w.canvas(), 0, 0, 1000, 1000);
    vorla_canvas_scroll_to(w.canvas(), 0, 0);
    std::vector<std::string> log;
    std::vector<std::unique_ptr<Placed>> placed;
    std::vector<VorlaCanvasItem *> items;
    const struct {
      const char *name;
      double x1, y1, x2, y2;
    } rects[] = {{"A", 10, 10, 50, 50},
                 {"B", 110, 10, 150, 50},
                 {"C", 10, 110, 50, 150},
                 {"D", 80, 60, 100, 70}};
    for (const auto &r : rects) {
      VorlaCanvasItem *item =
          vorla_canvas_item_new(w.root(), vorla_canvas_rect_get_type(), "x1", r.x1, "y1", r.y1,
                                "x2", r.x2, "y2", r.y2, "fill_color", "green", NULL);
      placed.push_back(std::make_unique<Placed>(Placed{&log, r.name}));
      g_signal_connect(item, "event", G_CALLBACK(log_crossing_at), placed.back().get());
      items.push_back(item);
    }
    w.paint();
    move(30, 30);
    ASSERT_EQ(log, (Log{"A:enter@30,30"}));
    log.clear();
    // The zoom keeps the world point at the window's centre, (150, 100),
    // there: it scrolls to canvas pixel (150, 100).
    if (c.zoom != 1.0)
      vorla_canvas_set_pixels_per_unit(w.canvas(), c.zoom);
    else
      vorla_canvas_scroll_to(w.canvas(), c.scroll_x, c.scroll_y);
    w.paint();
    settle();
    EXPECT_EQ(log, (Log{c.left, c.entered}));
    for (VorlaCanvasItem *item : items) gtk_object_destroy(GTK_OBJECT(item));
    move(290, 190);
  }
}

// An enter handler may scroll the canvas itself (back to where the
// pointer was over another item): the pass picks again at the place the
// pointer now shows, once the items have stopped moving under it.
gboolean scroll_home_on_enter(VorlaCanvasItem *item, GdkEvent *event, gpointer data) {
  log_crossing_at(item, event, data);
  if (event->type == GDK_ENTER_NOTIFY) vorla_canvas_scroll_to(item->canvas, 0, 0);
  return FALSE;
}

TEST_F(CanvasEvents, AnEnterHandlerThatScrollsIsFollowedToTheItemItBringsBack) {
  vorla_canvas_set_scroll_region(w.canvas(), 0, 0, 1000, 1000);
  Log log;
  Placed a{&log, "A"}, b{&log, "B"};
  VorlaCanvasItem *ia =
      vorla_canvas_item_new(w.root(), vorla_canvas_rect_get_type(), "x1", 10.0, "y1", 10.0, "x2",
                            50.0, "y2", 50.0, "fill_color", "green", NULL);
  VorlaCanvasItem *ib =
      vorla_canvas_item_new(w.root(), vorla_canvas_rect_get_type(), "x1", 110.0, "y1", 10.0, "x2",
                            150.0, "y2", 50.0, "fill_color", "green", NULL);
  g_signal_connect(ia, "event", G_CALLBACK(log_crossing_at), &a);
  g_signal_connect(ib, "event", G_CALLBACK(scroll_home_on_enter), &b);
  w.paint();
  move(30, 30);
  ASSERT_EQ(log, (Log{"A:enter@30,30"}));
  log.clear();
  vorla_canvas_scroll_to(w.canvas(), 100, 0);
  w.paint();
  settle();
  EXPECT_EQ(log, (Log{"A:leave@130,30", "B:enter@130,30", "B:leave@30,30", "A:enter@30,30"}));
  int x, y;
  vorla_canvas_get_scroll_offsets(w.canvas(), &x, &y);
  EXPECT_EQ(x, 0);
  gtk_object_destroy(GTK_OBJECT(ia));
  gtk_object_destroy(GTK_OBJECT(ib));
  move(290, 190);
}

// While an item holds the grab, the item the pointer moves onto gets no
// enter. Once the grab ends (released, or its item destroyed), that item
// is entered at the next motion, before the motion reaches it.
TEST_F(CanvasEvents, TheItemUnderThePointerIsEnteredOnceTheGrabEnds) {
  const struct {
    const char *name;
    bool destroy;
  } cases[] = {{"released", false}, {"its item destroyed", true}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    VorlaCanvasItem *a = tapped_rect(w.root(), "A", 10, 10, 50, 50);
    VorlaCanvasItem *b = tapped_rect(w.root(), "B", 100, 10, 150, 50);
    w.paint();
    move(30, 30);
    const guint mask = GDK_POINTER_MOTION_MASK | GDK_ENTER_NOTIFY_MASK | GDK_LEAVE_NOTIFY_MASK;
    ASSERT_EQ(vorla_canvas_item_grab(a, mask, nullptr, GDK_CURRENT_TIME), 0);
    move(120, 30);
    rec.log.clear();
    if (c.destroy)
      gtk_object_destroy(GTK_OBJECT(a));
    else
      vorla_canvas_item_ungrab(a, GDK_CURRENT_TIME);
    w.paint();
    move(125, 30);
    EXPECT_EQ(rec.log, (Log{"B:enter"}));
    move(200, 150);
    if (!c.destroy) gtk_object_destroy(GTK_OBJECT(a));
    gtk_object_destroy(GTK_OBJECT(b));
    w.paint();
    rec.log.clear();
  }
}

// The buttons an item's handler heard, as "press 4+shift" or
// "release 5".
gboolean on_button_heard(VorlaCanvasItem *, GdkEvent *event, gpointer data) {
  if (event->type != GDK_BUTTON_PRESS && event->type != GDK_BUTTON_RELEASE) return FALSE;
  std::string e = std::string(kind(event->type)) + " " + std::to_string(event->button.button);
  if (event->button.state & GDK_SHIFT_MASK) e += "+shift";
  if (event->button.state & GDK_CONTROL_MASK) e += "+control";
  static_cast<std::vector<std::string> *>(data)->push_back(e);
  return FALSE;
}

// A turn of the wheel reaches the item under the pointer as a press and a
// release of its button, with the modifiers held, as a button does; also
// while the item holds a grab for presses and releases.
TEST_F(CanvasEvents, TheWheelReachesTheItemUnderThePointerAsItsButtons) {
  VorlaCanvasItem *a = tapped_rect(w.root(), "A", 10, 10, 50, 50);
  std::vector<std::string> heard;
  g_signal_connect(a, "event", G_CALLBACK(on_button_heard), &heard);
  w.paint();
  move(30, 30);
  const struct {
    guint button;
    KeySym modifier;
    const char *suffix;
    bool grabbed;
  } cases[] = {
      {4, 0, "", false},
      {5, 0, "", false},
      {6, 0, "", false},
      {7, 0, "", false},
      {4, XK_Shift_L, "+shift", false},
      {5, XK_Control_L, "+control", false},
      {4, 0, "", true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << "button " << c.button << c.suffix << " grab " << c.grabbed);
    heard.clear();
    if (c.grabbed) {
      ASSERT_EQ(vorla_canvas_item_grab(a, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK, nullptr,
                                       GDK_CURRENT_TIME),
                0);
    }
    if (c.modifier) xtest.key(c.modifier, true);
    xtest.button(c.button, true);
    xtest.button(c.button, false);
    if (c.modifier) xtest.key(c.modifier, false);
    settle();
    if (c.grabbed) vorla_canvas_item_ungrab(a, GDK_CURRENT_TIME);
    const std::string b = std::to_string(c.button);
    EXPECT_EQ(heard, (Log{"press " + b + c.suffix, "release " + b + c.suffix}));
  }
}

}  // namespace
