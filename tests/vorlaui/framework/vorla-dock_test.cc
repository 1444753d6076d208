// The dock item, the dock band and the dock on the test X server: sizes,
// the handle's drag protocol, the band's layout and drag placement, the
// dock's bands and client area, layouts applied to real docks, and whole
// drags driven by pointer events that the X server itself generates.

#include "vorla-dock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "private-x-server.h"
#include "second-display.h"
#include "window-manager.h"
#include "x-pointer.h"
#include "x-reframe.h"

#include <gdk/gdkx.h>

using vorla_test::LogCapture;
using vorla_test::process_events;
using vorla_test::XTest;

namespace {

// A second client of the same server, through Xlib, so that GDK's own
// bookkeeping stays out of it.
class OtherClient {
 public:
  OtherClient() : dpy_(XOpenDisplay(gdk_display_get_name(gdk_display_get_default()))) {}
  ~OtherClient() {
    if (dpy_) XCloseDisplay(dpy_);
  }
  bool ok() const { return dpy_ != nullptr; }
  // TRUE when the server gave this client the pointer.
  bool grab() {
    bool granted = XGrabPointer(dpy_, DefaultRootWindow(dpy_), False, 0, GrabModeAsync,
                                GrabModeAsync, None, None, CurrentTime) == GrabSuccess;
    XSync(dpy_, False);
    return granted;
  }
  void ungrab() {
    XUngrabPointer(dpy_, CurrentTime);
    XSync(dpy_, False);
  }

 private:
  Display *dpy_;
};

// Whether any client holds the pointer, as the server sees it.
bool pointer_grabbed() {
  gdk_display_sync(gdk_display_get_default());
  OtherClient other;
  if (!other.grab()) return true;
  other.ungrab();
  return false;
}

GtkWidget *box(int w, int h) {
  GtkWidget *area = gtk_drawing_area_new();
  gtk_widget_set_size_request(area, w, h);
  gtk_widget_show(area);
  return area;
}

VorlaDockItem *new_item(const char *name, int behavior = VORLA_DOCK_ITEM_BEH_NORMAL,
                        GtkWidget *child = nullptr) {
  auto *item =
      VORLA_DOCK_ITEM(vorla_dock_item_new(name, static_cast<VorlaDockItemBehavior>(behavior)));
  if (child) gtk_container_add(GTK_CONTAINER(item), child);
  gtk_widget_show(GTK_WIDGET(item));
  return item;
}

GtkRequisition request(GtkWidget *w) {
  GtkRequisition r;
  gtk_widget_size_request(w, &r);
  return r;
}

GdkEventButton button_event(VorlaDockItem *item, GdkEventType type, double x, double y,
                            guint button = 1) {
  GdkEventButton e;
  memset(&e, 0, sizeof e);
  e.type = type;
  e.window = item->bin_window;
  e.x = x;
  e.y = y;
  e.button = button;
  e.time = GDK_CURRENT_TIME;
  return e;
}

gboolean send(VorlaDockItem *item, GdkEventButton e) {
  return gtk_widget_event(GTK_WIDGET(item), reinterpret_cast<GdkEvent *>(&e));
}

// Counts a signal's emissions.
struct Counter {
  int count = 0;
  static void bump(GtkWidget *, gpointer self) { ++static_cast<Counter *>(self)->count; }
};

void count_signal(gpointer object, const char *signal, Counter *c) {
  g_signal_connect(object, signal, G_CALLBACK(Counter::bump), c);
}

// A top-level window holding one widget at its origin, destroyed at the
// end of the test.
class WindowTest : public ::testing::Test {
 protected:
  void TearDown() override {
    gdk_pointer_ungrab(GDK_CURRENT_TIME);
    if (window) gtk_widget_destroy(window);
    process_events();
  }
  void show(GtkWidget *child, int w = -1, int h = -1, int x = 60, int y = 80) {
    window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    if (screen) gtk_window_set_screen(GTK_WINDOW(window), screen);
    gtk_container_add(GTK_CONTAINER(window), child);
    if (w > 0) gtk_window_set_default_size(GTK_WINDOW(window), w, h);
    gtk_window_move(GTK_WINDOW(window), x, y);
    gtk_widget_show_all(window);
    // Children with windows of their own may cover the whole window, so
    // wait for the map rather than for a drawing.
    vorla_test::run_until(
        [](void *w) {
          GdkWindow *win = GTK_WIDGET(w)->window;
          return win && !(gdk_window_get_state(win) & GDK_WINDOW_STATE_WITHDRAWN);
        },
        window);
    for (int i = 0; i < 3; ++i) {
      gdk_display_sync(gtk_widget_get_display(window));
      process_events();
    }
  }
  GtkWidget *window = nullptr;
  GdkScreen *screen = nullptr;  // of the window; NULL for the default one
};

// ---- dock item ---------------------------------------------------------

TEST(DockItemSize, RequestCountsHandleAndBorder) {
  struct Row {
    int behavior;
    GtkOrientation orientation;
    int width, height;
  } rows[] = {
      {VORLA_DOCK_ITEM_BEH_NORMAL, GTK_ORIENTATION_HORIZONTAL, 64, 24},
      {VORLA_DOCK_ITEM_BEH_LOCKED, GTK_ORIENTATION_HORIZONTAL, 54, 24},
      {VORLA_DOCK_ITEM_BEH_NORMAL, GTK_ORIENTATION_VERTICAL, 54, 34},
      {VORLA_DOCK_ITEM_BEH_LOCKED, GTK_ORIENTATION_VERTICAL, 54, 24},
  };
  for (const Row &row : rows) {
    VorlaDockItem *item = new_item("I", row.behavior, box(50, 20));
    g_object_ref_sink(item);
    gtk_container_set_border_width(GTK_CONTAINER(item), 2);
    ASSERT_TRUE(vorla_dock_item_set_orientation(item, row.orientation));
    GtkRequisition r = request(GTK_WIDGET(item));
    EXPECT_EQ(r.width, row.width) << row.behavior << " " << row.orientation;
    EXPECT_EQ(r.height, row.height) << row.behavior << " " << row.orientation;
    // The band's measure always counts the handle.
    GtkRequisition h = {0, 0};
    vorla_dock_item_handle_size_request(item, &h);
    EXPECT_EQ(h.width, row.orientation == GTK_ORIENTATION_HORIZONTAL ? 64 : 54);
    EXPECT_EQ(h.height, row.orientation == GTK_ORIENTATION_HORIZONTAL ? 24 : 34);
    gtk_widget_destroy(GTK_WIDGET(item));
    g_object_unref(item);
  }
}

TEST(DockItemSize, NarrowAllocationGivesTheChildOnePixelNotLess) {
  GtkWidget *child = box(50, 20);
  VorlaDockItem *item = new_item("I", VORLA_DOCK_ITEM_BEH_NORMAL, child);
  g_object_ref_sink(item);
  gtk_container_set_border_width(GTK_CONTAINER(item), 4);
  request(GTK_WIDGET(item));
  GtkAllocation a = {0, 0, 12, 6};  // less than the handle plus twice the border
  LogCapture logs;                  // GTK warns about a negative size and makes it 1 itself
  gtk_widget_size_allocate(GTK_WIDGET(item), &a);
  EXPECT_TRUE(logs.records().empty()) << logs.records()[0].message;
  EXPECT_EQ(child->allocation.width, 1);
  EXPECT_EQ(child->allocation.height, 1);
  gtk_widget_destroy(GTK_WIDGET(item));
  g_object_unref(item);
}

// The inner window, which the item paints its box and handle on and takes
// the presses on the handle from, covers the item's allocation whether or
// not a child shows: an item without one, or whose child is hidden, that
// grows is painted and dragged in all of its new room.
using DockItemWindows = WindowTest;
TEST_F(DockItemWindows, InnerWindowFollowsTheAllocationWithoutAShownChild) {
  GtkWidget *fixed = gtk_fixed_new();
  show(fixed);
  const struct {
    const char *what;
    bool child, hidden;
  } rows[] = {{"no child", false, false}, {"hidden child", true, true}, {"child", true, false}};
  for (const auto &row : rows) {
    VorlaDockItem *item =
        new_item(row.what, VORLA_DOCK_ITEM_BEH_NORMAL, row.child ? box(40, 20) : nullptr);
    gtk_fixed_put(GTK_FIXED(fixed), GTK_WIDGET(item), 5, 5);
    process_events();
    if (row.hidden) gtk_widget_hide(GTK_BIN(item)->child);
    for (int side : {70, 30, 90}) {
      gtk_widget_set_size_request(GTK_WIDGET(item), side, side / 2);
      process_events();
      const GtkAllocation &a = GTK_WIDGET(item)->allocation;
      ASSERT_EQ(a.width, side) << row.what;
      gint x, y, w, h, depth;
      gdk_window_get_geometry(item->bin_window, &x, &y, &w, &h, &depth);
      EXPECT_EQ(x, 0) << row.what << " at " << side;
      EXPECT_EQ(y, 0) << row.what << " at " << side;
      EXPECT_EQ(w, a.width) << row.what << " at " << side;
      EXPECT_EQ(h, a.height) << row.what << " at " << side;
    }
    gtk_widget_destroy(GTK_WIDGET(item));
  }
}

TEST(DockItemArgs, ShadowAndOrientationReadAndWriteThroughArguments) {
  VorlaDockItem *item = new_item("I");
  g_object_ref_sink(item);
  gtk_object_set(GTK_OBJECT(item), "VorlaDockItem::shadow", GTK_SHADOW_IN,
                 "VorlaDockItem::orientation", GTK_ORIENTATION_VERTICAL, NULL);
  EXPECT_EQ(vorla_dock_item_get_shadow_type(item), GTK_SHADOW_IN);
  EXPECT_EQ(vorla_dock_item_get_orientation(item), GTK_ORIENTATION_VERTICAL);
  gint shadow = -1, orientation = -1;
  gtk_object_get(GTK_OBJECT(item), "VorlaDockItem::shadow", &shadow, "VorlaDockItem::orientation",
                 &orientation, NULL);
  EXPECT_EQ(shadow, GTK_SHADOW_IN);
  EXPECT_EQ(orientation, GTK_ORIENTATION_VERTICAL);
  gtk_widget_destroy(GTK_WIDGET(item));
  g_object_unref(item);
}

TEST(DockItemChecks, GettersAndSettersRefuseWhatIsNotADockItem) {
  LogCapture logs;
  GtkWidget *label = gtk_label_new("x");
  g_object_ref_sink(label);
  EXPECT_EQ(vorla_dock_item_get_shadow_type(nullptr), GTK_SHADOW_OUT);
  EXPECT_TRUE(logs.contains("assertion `dock_item != NULL' failed"));
  EXPECT_EQ(vorla_dock_item_get_behavior(reinterpret_cast<VorlaDockItem *>(label)), 0);
  EXPECT_TRUE(logs.contains("assertion `VORLA_IS_DOCK_ITEM (dock_item)' failed"));
  EXPECT_TRUE(logs.contains("vorla-dock-item"));
  g_object_unref(label);
}

TEST(DockItemOrientation, BehaviorRefusesAndToolbarFollows) {
  GtkWidget *toolbar = gtk_toolbar_new();
  VorlaDockItem *item = new_item("T", VORLA_DOCK_ITEM_BEH_NEVER_VERTICAL, toolbar);
  g_object_ref_sink(item);
  EXPECT_FALSE(vorla_dock_item_set_orientation(item, GTK_ORIENTATION_VERTICAL));
  EXPECT_EQ(item->orientation, GTK_ORIENTATION_HORIZONTAL);
  gtk_widget_destroy(GTK_WIDGET(item));
  g_object_unref(item);

  toolbar = gtk_toolbar_new();
  item = new_item("T", VORLA_DOCK_ITEM_BEH_NORMAL, toolbar);
  g_object_ref_sink(item);
  EXPECT_FALSE(gtk_toolbar_get_show_arrow(GTK_TOOLBAR(toolbar)));  // asks for all its buttons
  EXPECT_TRUE(vorla_dock_item_set_orientation(item, GTK_ORIENTATION_VERTICAL));
  EXPECT_EQ(gtk_toolbar_get_orientation(GTK_TOOLBAR(toolbar)), GTK_ORIENTATION_VERTICAL);
  item->behavior = VORLA_DOCK_ITEM_BEH_NEVER_HORIZONTAL;
  EXPECT_FALSE(vorla_dock_item_set_orientation(item, GTK_ORIENTATION_HORIZONTAL));
  EXPECT_EQ(gtk_toolbar_get_orientation(GTK_TOOLBAR(toolbar)), GTK_ORIENTATION_VERTICAL);
  gtk_widget_destroy(GTK_WIDGET(item));
  g_object_unref(item);
}

class DockItemTest : public WindowTest {
 protected:
  void make(int behavior = VORLA_DOCK_ITEM_BEH_NORMAL) {
    item = new_item("Item", behavior, box(50, 20));
    count_signal(item, "dock_drag_begin", &begins);
    count_signal(item, "dock_drag_end", &ends);
    GtkWidget *vbox = gtk_vbox_new(FALSE, 0);
    gtk_box_pack_start(GTK_BOX(vbox), GTK_WIDGET(item), FALSE, FALSE, 0);
    holder = gtk_event_box_new();
    gtk_box_pack_start(GTK_BOX(vbox), holder, TRUE, TRUE, 0);
    show(vbox, 100, 60);
  }
  VorlaDockItem *item = nullptr;
  GtkWidget *holder = nullptr;
  Counter begins, ends;
};

TEST_F(DockItemTest, PressInsideTheHandleStartsADragAndTruncatesTheOffset) {
  make();
  EXPECT_FALSE(send(item, button_event(item, GDK_BUTTON_PRESS, 10.0, 5.0)));
  EXPECT_FALSE(item->in_drag);
  EXPECT_EQ(begins.count, 0);

  EXPECT_TRUE(send(item, button_event(item, GDK_BUTTON_PRESS, 9.9, 5.7)));
  EXPECT_TRUE(item->in_drag);
  EXPECT_EQ(item->dragoff_x, 9);
  EXPECT_EQ(item->dragoff_y, 5);
  EXPECT_EQ(begins.count, 1);
  EXPECT_TRUE(pointer_grabbed());

  // Any button's release ends the drag.
  EXPECT_TRUE(send(item, button_event(item, GDK_BUTTON_RELEASE, 30, 5, 3)));
  EXPECT_FALSE(item->in_drag);
  EXPECT_EQ(ends.count, 1);
  EXPECT_FALSE(pointer_grabbed());
  EXPECT_FALSE(send(item, button_event(item, GDK_BUTTON_RELEASE, 30, 5)));
  EXPECT_EQ(ends.count, 1);
}

TEST_F(DockItemTest, DoubleClickEventDoesNotStartADrag) {
  make();
  EXPECT_FALSE(send(item, button_event(item, GDK_2BUTTON_PRESS, 3, 5)));
  EXPECT_FALSE(send(item, button_event(item, GDK_3BUTTON_PRESS, 3, 5)));
  EXPECT_FALSE(send(item, button_event(item, GDK_BUTTON_PRESS, 3, 5, 2)));
  EXPECT_FALSE(item->in_drag);
  EXPECT_EQ(begins.count, 0);
}

TEST_F(DockItemTest, LockedItemHasNoHandleAndIgnoresPresses) {
  make(VORLA_DOCK_ITEM_BEH_LOCKED);
  EXPECT_FALSE(send(item, button_event(item, GDK_BUTTON_PRESS, 3, 5)));
  EXPECT_FALSE(item->in_drag);
  EXPECT_EQ(GTK_BIN(item)->child->allocation.x, 0);
}

TEST_F(DockItemTest, PressOnAnItemWithoutChildIsTakenButStartsNothing) {
  item = new_item("Empty");
  count_signal(item, "dock_drag_begin", &begins);
  show(GTK_WIDGET(item), 40, 20);
  EXPECT_TRUE(send(item, button_event(item, GDK_BUTTON_PRESS, 3, 5)));
  EXPECT_FALSE(item->in_drag);
  EXPECT_EQ(begins.count, 0);
}

TEST_F(DockItemTest, GrabHeldByAnotherClientGivesUpTheDrag) {
  make();
  OtherClient other;
  ASSERT_TRUE(other.ok());
  ASSERT_TRUE(other.grab());

  gint64 start = g_get_monotonic_time();
  EXPECT_TRUE(send(item, button_event(item, GDK_BUTTON_PRESS, 3, 5)));
  EXPECT_LT(g_get_monotonic_time() - start, 2 * G_USEC_PER_SEC);
  EXPECT_FALSE(item->in_drag);
  EXPECT_EQ(begins.count, 0);

  other.ungrab();
}

TEST_F(DockItemTest, DetachFloatsAndAttachComesBack) {
  make();
  VorlaDockItem *never = new_item("Never", VORLA_DOCK_ITEM_BEH_NEVER_FLOATING, box(10, 10));
  g_object_ref_sink(never);
  EXPECT_FALSE(vorla_dock_item_detach(never, 10, 10));
  EXPECT_FALSE(never->is_floating);
  gtk_widget_destroy(GTK_WIDGET(never));
  g_object_unref(never);

  ASSERT_TRUE(vorla_dock_item_detach(item, 300, 200));
  process_events();
  EXPECT_TRUE(item->is_floating);
  EXPECT_TRUE(item->float_window_mapped);
  EXPECT_TRUE(gdk_window_is_viewable(item->float_window));
  EXPECT_FALSE(gdk_window_is_visible(GTK_WIDGET(item)->window));
  gint x, y;
  vorla_dock_item_get_floating_position(item, &x, &y);
  EXPECT_EQ(x, 300);
  EXPECT_EQ(y, 200);
  vorla_dock_item_drag_floating(item, 320, 210);
  process_events();
  vorla_dock_item_get_floating_position(item, &x, &y);
  EXPECT_EQ(x, 320);
  EXPECT_EQ(y, 210);

  // A window manager's close request does not close it.
  int deletes = 0;
  g_signal_connect(item, "delete-event", G_CALLBACK(+[](GtkWidget *, GdkEvent *, int *n) {
                     ++*n;
                     return FALSE;  // on to the item's own handler
                   }),
                   &deletes);
  ASSERT_TRUE(vorla_test::send_window_manager_close(item->float_window));
  vorla_test::run_until([](void *n) { return *static_cast<int *>(n) > 0; }, &deletes, 2000);
  EXPECT_EQ(deletes, 1);
  process_events();
  EXPECT_TRUE(gdk_window_is_viewable(item->float_window));
  EXPECT_TRUE(item->is_floating);

  // Back into another parent: docked again in its own window.
  vorla_dock_item_attach(item, holder, 0, 0);
  process_events();
  EXPECT_EQ(GTK_WIDGET(item)->parent, holder);
  EXPECT_FALSE(item->is_floating);
  EXPECT_FALSE(item->float_window_mapped);
  EXPECT_FALSE(gdk_window_is_visible(item->float_window));
  EXPECT_TRUE(gdk_window_is_viewable(item->bin_window));
  EXPECT_EQ(gdk_window_get_parent(item->bin_window), GTK_WIDGET(item)->window);
  // Outside a drag nothing would ever let go of a grab taken here.
  EXPECT_FALSE(pointer_grabbed());
}

// An item on another display, on a screen that is not its default one,
// floats in a window of that screen, a drag grabs that display's pointer,
// and it docks again there.
TEST_F(DockItemTest, OnAnotherDisplayItFloatsAndDragsThere) {
  screen = vorla_test::second_display_screen();
  GdkDisplay *display = gdk_screen_get_display(screen);
  vorla_test::XErrors errors;
  make();
  ASSERT_TRUE(vorla_dock_item_detach(item, 300, 200));
  gdk_display_sync(display);
  process_events();
  EXPECT_EQ(gdk_drawable_get_screen(item->float_window), screen);
  EXPECT_TRUE(gdk_window_is_viewable(item->float_window));
  vorla_dock_item_attach(item, holder, 0, 0);
  process_events();
  EXPECT_FALSE(item->is_floating);
  EXPECT_TRUE(gdk_window_is_viewable(item->bin_window));
  EXPECT_TRUE(send(item, button_event(item, GDK_BUTTON_PRESS, 9.9, 5.7)));
  EXPECT_TRUE(item->in_drag);
  EXPECT_TRUE(gdk_display_pointer_is_grabbed(display));
  EXPECT_TRUE(send(item, button_event(item, GDK_BUTTON_RELEASE, 30, 5)));
  gdk_display_sync(display);
  process_events();
  EXPECT_FALSE(gdk_display_pointer_is_grabbed(display));
  EXPECT_EQ(errors.seen(display), 0);
}

// Floating positions beyond X's 16-bit positions, by detaching or by a
// drag: the window goes as far that way as X takes it, instead of wrapping
// round to a place on the screen.
TEST_F(DockItemTest, FloatingPositionsBeyondXsRangeGoAsFarAsXGoes) {
  make();
  const struct {
    gint x, y;
    bool drag;
    gint want_x, want_y;
  } cases[] = {{70000, 65636, false, 32767, 32767},
               {-70000, 300, false, -32768, 300},
               {200, G_MAXINT, true, 200, 32767},
               {G_MININT, -65636, true, -32768, -32768}};
  for (const auto &c : cases) {
    if (c.drag) {
      ASSERT_TRUE(vorla_dock_item_detach(item, 10, 10));
      vorla_dock_item_drag_floating(item, c.x, c.y);
    } else {
      ASSERT_TRUE(vorla_dock_item_detach(item, c.x, c.y));
    }
    process_events();
    gdk_flush();
    gint x, y, w, h, depth;
    gdk_window_get_geometry(item->float_window, &x, &y, &w, &h, &depth);
    EXPECT_EQ(x, c.want_x) << c.x << "," << c.y;
    EXPECT_EQ(y, c.want_y) << c.x << "," << c.y;
  }
}

// Under a window manager that frames the floating window, its position
// is where it stands on the screen, where detaching or dragging put it
// (a layout saved from it puts it back there), not its place inside the
// manager's frame.
TEST_F(DockItemTest, UnderAWindowManagerTheFloatingPositionIsOnTheScreen) {
  GdkDisplay *display = vorla_test::use_x_server();
  vorla_test::WindowManager wm(gdk_display_get_name(display));
  ASSERT_TRUE(wm.runs()) << wm.log();
  make();
  const struct {
    bool drag;
    gint x, y;
  } cases[] = {{false, 300, 200}, {true, 320, 210}};
  for (const auto &c : cases) {
    if (c.drag)
      vorla_dock_item_drag_floating(item, c.x, c.y);
    else
      ASSERT_TRUE(vorla_dock_item_detach(item, c.x, c.y));
    struct Placed {
      GdkWindow *window;
      gint x, y;
    } placed = {item->float_window, c.x, c.y};
    // Until the manager has framed the window and put the frame there.
    EXPECT_TRUE(vorla_test::run_until(
        [](void *data) {
          auto *p = static_cast<Placed *>(data);
          gint x = 0, y = 0;
          gdk_window_get_root_origin(p->window, &x, &y);
          return x == p->x && y == p->y && gdk_window_get_toplevel(p->window) == p->window &&
                 gdk_window_is_viewable(p->window) &&
                 vorla_test::WindowManager::frames(GDK_WINDOW_XDISPLAY(p->window),
                                                   GDK_WINDOW_XID(p->window));
        },
        &placed, 3000))
        << (c.drag ? "dragged" : "detached");
    gint x = 0, y = 0;
    vorla_dock_item_get_floating_position(item, &x, &y);
    EXPECT_EQ(x, c.x) << (c.drag ? "dragged" : "detached");
    EXPECT_EQ(y, c.y) << (c.drag ? "dragged" : "detached");
  }
}

// A window manager takes the floating window into a frame of its own and
// gives it back to the root window while the item asks where it floats: a
// peer that does so, over and over, with the window always at the same
// place on the screen. No answer is a place the window never stood at,
// such as its corner inside the frame read as one on the screen.
TEST_F(DockItemTest, FloatingPositionHoldsWhileAManagerReframesTheWindow) {
  make();
  ASSERT_TRUE(vorla_dock_item_detach(item, 300, 200));
  GdkDisplay *display = gtk_widget_get_display(GTK_WIDGET(item));
  gdk_display_sync(display);
  process_events();
  const vorla_test::ReframeReads r = vorla_test::read_while_reframing(
      gdk_display_get_name(display), GDK_WINDOW_XID(item->float_window), 300, 200,
      [&](int *x, int *y) { vorla_dock_item_get_floating_position(item, x, y); });
  EXPECT_TRUE(r.peer_ok);
  EXPECT_EQ(r.wrong, 0) << "of " << r.reads << " reads, last " << r.last_x << "," << r.last_y;
  gint x = 0, y = 0;
  vorla_dock_item_get_floating_position(item, &x, &y);
  EXPECT_EQ(x, 300);
  EXPECT_EQ(y, 200);
}

TEST_F(DockItemTest, DetachBeforeRealizeFloatsOnceRealized) {
  item = new_item("Late", VORLA_DOCK_ITEM_BEH_NORMAL, box(50, 20));
  EXPECT_TRUE(vorla_dock_item_detach(item, 250, 150));
  holder = gtk_vbox_new(FALSE, 0);
  gtk_container_add(GTK_CONTAINER(holder), GTK_WIDGET(item));
  show(holder, 100, 100);
  EXPECT_TRUE(item->is_floating);
  EXPECT_TRUE(gdk_window_is_viewable(item->float_window));
  gint x, y;
  gdk_window_get_position(item->float_window, &x, &y);
  EXPECT_EQ(x, 250);
  EXPECT_EQ(y, 150);
}

// ---- dock band ---------------------------------------------------------

// A horizontal band of plain widgets, not in any window.
class BandTest : public ::testing::Test {
 protected:
  BandTest() {
    band = VORLA_DOCK_BAND(vorla_dock_band_new());
    g_object_ref_sink(band);
  }
  ~BandTest() override {
    gtk_widget_destroy(GTK_WIDGET(band));
    g_object_unref(band);
  }
  void allocate(int length, int breadth = 20) {
    request(GTK_WIDGET(band));
    GtkAllocation a = {0, 0, length, breadth};
    gtk_widget_size_allocate(GTK_WIDGET(band), &a);
  }
  VorlaDockBandChild *child(int i) {
    return static_cast<VorlaDockBandChild *>(g_list_nth_data(band->children, i));
  }
  VorlaDockBand *band;
};

TEST_F(BandTest, GapsShrinkBeforeChildrenWhenSpaceRunsShort) {
  const guint offsets[] = {10, 20, 30};
  for (guint o : offsets) ASSERT_TRUE(vorla_dock_band_append(band, box(100, 20), o));
  struct Row {
    int length;
    guint gaps[3];
    int lengths[3];
  } rows[] = {
      // At 345 the shares round to 8, 15 and 23, one pixel more than the
      // room of 45: the last gap gives that pixel up.
      {400, {10, 20, 30}, {100, 100, 100}}, {360, {10, 20, 30}, {100, 100, 100}},
      {330, {5, 10, 15}, {100, 100, 100}},  {345, {8, 15, 22}, {100, 100, 100}},
      {300, {0, 0, 0}, {100, 100, 100}},    {250, {0, 0, 0}, {50, 100, 100}},
      {150, {0, 0, 0}, {0, 100, 100}},
  };
  for (const Row &row : rows) {
    LogCapture logs;  // GTK would warn about a negative length
    allocate(row.length);
    EXPECT_TRUE(logs.records().empty()) << row.length;
    EXPECT_EQ(band->max_space_requisition, 300u);
    EXPECT_EQ(band->tot_offsets, 60u);
    int pos = 0;
    for (int i = 0; i < 3; ++i) {
      VorlaDockBandChild *c = child(i);
      EXPECT_EQ(c->real_offset, row.gaps[i]) << row.length << " child " << i;
      // GTK gives a widget at least one pixel of what the band hands out.
      EXPECT_EQ(c->widget->allocation.width, MAX(1, row.lengths[i]))
          << row.length << " child " << i;
      pos += c->real_offset;
      EXPECT_EQ(c->widget->allocation.x, pos) << row.length << " child " << i;
      EXPECT_EQ(c->widget->allocation.height, 20);
      pos += row.lengths[i];
    }
  }
}

// Offsets whose sum passes the largest unsigned int: the sum is kept at
// the largest rather than wrapped to a small one, so the gaps shrink
// towards the room there is (as closely as the single-precision share of
// each gap goes) and every child starts after the one before it.
TEST_F(BandTest, OffsetsSummingPastTheLargestUnsignedShrinkInsteadOfWrapping) {
  const guint offsets[] = {G_MAXUINT, 2};
  for (guint o : offsets) ASSERT_TRUE(vorla_dock_band_append(band, box(100, 20), o));
  allocate(400);
  EXPECT_EQ(band->tot_offsets, G_MAXUINT);
  int end = 0;
  for (int i = 0; i < 2; ++i) {
    const GtkAllocation &a = child(i)->widget->allocation;
    EXPECT_GE(a.x, end) << "child " << i;
    EXPECT_LT(a.x, 400) << "child " << i;
    end = a.x + a.width;
  }
}

// Gaps shrunk to part of the room there is never add up to more than that
// room: whatever the rounding of each share, and however far large
// offsets (a layout's stored ones) take the single-precision share from
// the exact one, every child ends within the band.
TEST_F(BandTest, ShrunkGapsKeepEveryChildWithinTheBand) {
  const struct {
    guint offsets[3];
    int length;
  } rows[] = {
      {{1, 1, 0}, 201},
      {{1, 1, 1}, 302},
      {{3000000000u, 3000000000u, 0}, 1200},
      {{G_MAXUINT, G_MAXUINT, G_MAXUINT}, 2000},
      {{2000000000u, 5, 1000000000u}, 700},
  };
  for (const auto &row : rows) {
    VorlaDockBand *fresh = VORLA_DOCK_BAND(vorla_dock_band_new());
    g_object_ref_sink(fresh);
    std::swap(band, fresh);
    int n = row.offsets[2] ? 3 : 2;
    for (int i = 0; i < n; ++i)
      ASSERT_TRUE(vorla_dock_band_append(band, box(100, 20), row.offsets[i]));
    allocate(row.length);
    int end = 0;
    for (int i = 0; i < n; ++i) {
      const GtkAllocation &a = child(i)->widget->allocation;
      EXPECT_EQ(a.width, 100) << row.length << " child " << i;
      EXPECT_GE(a.x, end) << row.length << " child " << i;
      end = a.x + a.width;
    }
    EXPECT_LE(end, row.length) << "the last child passes the band's end";
    std::swap(band, fresh);
    gtk_widget_destroy(GTK_WIDGET(fresh));
    g_object_unref(fresh);
  }
}

// A band shorter than its children want gives each the room left after
// the children behind it, in time that grows with their number: eight
// times the children may cost at most 32 times the processor time (a sum
// over the children behind each one costs 64 times and more). Half the
// room they want: the first child keeps nothing, the others their length.
TEST(BandScale, AShortBandIsAllocatedInTimeByItsChildren) {
  auto run = [](int n) {
    auto *band = VORLA_DOCK_BAND(g_object_ref_sink(vorla_dock_band_new()));
    for (int i = 0; i < n; ++i) vorla_dock_band_prepend(band, box(10, 20), 0);
    request(GTK_WIDGET(band));
    GtkAllocation a = {0, 0, 5 * n, 20};
    double start = vorla_test::thread_cpu_seconds();
    gtk_widget_size_allocate(GTK_WIDGET(band), &a);
    double took = vorla_test::thread_cpu_seconds() - start;
    int x = 0, first = 1;
    for (GList *l = band->children; l; l = l->next) {
      const GtkAllocation &got = static_cast<VorlaDockBandChild *>(l->data)->widget->allocation;
      EXPECT_EQ(got.x, x);
      EXPECT_EQ(got.width, first ? 1 : 10);
      x += first ? 0 : 10;
      first = 0;
    }
    gtk_widget_destroy(GTK_WIDGET(band));
    g_object_unref(band);
    return took;
  };
  double ratio = vorla_test::cost_ratio(run, 2000, 16000);
  EXPECT_LE(ratio, 32.0) << "16000 children cost " << ratio << " times as much as 2000";
}

// Appending many children to a band takes time by their number: eight
// times the children may cost at most 32 times the processor time (a walk
// to the band's end for each costs 64 times and more). They stay in the
// order appended, also after a move and a removal in between.
TEST(BandScale, AppendsGrowWithTheNumberOfChildren) {
  auto run = [](int n) {
    auto *band = VORLA_DOCK_BAND(g_object_ref_sink(vorla_dock_band_new()));
    std::vector<GtkWidget *> boxes;
    for (int i = 0; i < n; ++i) boxes.push_back(box(10, 20));
    double start = vorla_test::thread_cpu_seconds();
    for (int i = 0; i < n; ++i) {
      vorla_dock_band_append(band, boxes[i], 0);
      if (i == n / 2) {
        vorla_dock_band_move_child(band, g_list_last(band->children), 0);
        gtk_container_remove(GTK_CONTAINER(band), boxes[1]);
      }
    }
    double took = vorla_test::thread_cpu_seconds() - start;
    std::vector<GtkWidget *> expected = boxes;
    expected.erase(expected.begin() + 1);
    std::rotate(expected.begin(), expected.begin() + n / 2 - 1, expected.begin() + n / 2);
    std::vector<GtkWidget *> got;
    for (GList *l = band->children; l; l = l->next)
      got.push_back(static_cast<VorlaDockBandChild *>(l->data)->widget);
    EXPECT_TRUE(got == expected);
    EXPECT_EQ(vorla_dock_band_get_num_children(band), guint(n - 1));
    gtk_widget_destroy(GTK_WIDGET(band));
    g_object_unref(band);
    return took;
  };
  double ratio = vorla_test::cost_ratio(run, 2000, 16000);
  EXPECT_LE(ratio, 32.0) << "16000 children cost " << ratio << " times as much as 2000";
}

TEST_F(BandTest, SingleExclusiveItemFillsTheBand) {
  VorlaDockItem *item = new_item("X", VORLA_DOCK_ITEM_BEH_EXCLUSIVE, box(30, 10));
  ASSERT_TRUE(vorla_dock_band_append(band, GTK_WIDGET(item), 15));
  allocate(300, 40);
  EXPECT_EQ(GTK_WIDGET(item)->allocation.x, 0);
  EXPECT_EQ(GTK_WIDGET(item)->allocation.width, 300);
  EXPECT_EQ(GTK_WIDGET(item)->allocation.height, 40);
}

TEST_F(BandTest, RefusalsLeaveTheBandUnchanged) {
  struct Row {
    int first;  // behavior of the child already there, -1 for none
    GtkOrientation orientation;
    int incoming;
  } rows[] = {
      {VORLA_DOCK_ITEM_BEH_EXCLUSIVE, GTK_ORIENTATION_HORIZONTAL, VORLA_DOCK_ITEM_BEH_NORMAL},
      {VORLA_DOCK_ITEM_BEH_NORMAL, GTK_ORIENTATION_HORIZONTAL, VORLA_DOCK_ITEM_BEH_EXCLUSIVE},
      {-1, GTK_ORIENTATION_VERTICAL, VORLA_DOCK_ITEM_BEH_NEVER_VERTICAL},
  };
  for (const Row &row : rows) {
    auto *b = VORLA_DOCK_BAND(vorla_dock_band_new());
    g_object_ref_sink(b);
    vorla_dock_band_set_orientation(b, row.orientation);
    if (row.first >= 0) {
      ASSERT_TRUE(vorla_dock_band_append(b, GTK_WIDGET(new_item("A", row.first)), 5));
    }
    GList *before = g_list_copy(b->children);
    VorlaDockItem *incoming = new_item("B", row.incoming);
    g_object_ref_sink(incoming);
    EXPECT_FALSE(vorla_dock_band_insert(b, GTK_WIDGET(incoming), 0, 0)) << row.incoming;
    EXPECT_EQ(GTK_WIDGET(incoming)->parent, nullptr);
    EXPECT_EQ(incoming->orientation, GTK_ORIENTATION_HORIZONTAL);
    EXPECT_EQ(b->num_children, g_list_length(before));
    EXPECT_EQ(g_list_length(b->children), g_list_length(before));
    for (GList *l = b->children, *m = before; l && m; l = l->next, m = m->next)
      EXPECT_EQ(l->data, m->data);
    g_list_free(before);
    gtk_widget_destroy(GTK_WIDGET(incoming));
    g_object_unref(incoming);
    gtk_widget_destroy(GTK_WIDGET(b));
    g_object_unref(b);
  }
}

// A widget that another band holds stays there: the second band keeps no
// record of it, which would list it as a child of both.
TEST_F(BandTest, WidgetOfAnotherBandIsRefused) {
  VorlaDockItem *item = new_item("A");
  ASSERT_TRUE(vorla_dock_band_append(band, GTK_WIDGET(item), 3));
  auto *other = VORLA_DOCK_BAND(vorla_dock_band_new());
  g_object_ref_sink(other);
  {
    LogCapture logs;
    EXPECT_FALSE(vorla_dock_band_insert(other, GTK_WIDGET(item), 0, 0));
    EXPECT_TRUE(logs.contains("child->parent == NULL"));
  }
  EXPECT_EQ(other->num_children, 0u);
  EXPECT_EQ(other->children, nullptr);
  EXPECT_EQ(GTK_WIDGET(item)->parent, GTK_WIDGET(band));
  EXPECT_EQ(band->num_children, 1u);
  gtk_widget_destroy(GTK_WIDGET(other));
  g_object_unref(other);
}

TEST_F(BandTest, OffsetsAndLookupsByName) {
  VorlaDockItem *a = new_item("A"), *b = new_item("B");
  ASSERT_TRUE(vorla_dock_band_append(band, GTK_WIDGET(a), 4));
  ASSERT_TRUE(vorla_dock_band_append(band, GTK_WIDGET(b), 7));
  ASSERT_TRUE(vorla_dock_band_prepend(band, box(5, 5), 1));
  guint pos = 99, off = 99;
  EXPECT_EQ(vorla_dock_band_get_item_by_name(band, "B", &pos, &off), b);
  EXPECT_EQ(pos, 2u);
  EXPECT_EQ(off, 7u);
  EXPECT_EQ(vorla_dock_band_get_item_by_name(band, "C", nullptr, nullptr), nullptr);
  vorla_dock_band_set_child_offset(band, GTK_WIDGET(a), 12);
  EXPECT_EQ(vorla_dock_band_get_child_offset(band, GTK_WIDGET(a)), 12u);
  EXPECT_EQ(vorla_dock_band_get_num_children(band), 3u);
  vorla_dock_band_move_child(band, g_list_nth(band->children, 2), 0);
  EXPECT_EQ(child(0)->widget, GTK_WIDGET(b));
}

TEST_F(BandTest, DragCallsOutsideADragFailTheirCheck) {
  LogCapture logs;
  VorlaDockItem *a = new_item("A");
  ASSERT_TRUE(vorla_dock_band_append(band, GTK_WIDGET(a), 0));
  EXPECT_FALSE(vorla_dock_band_drag_to(band, a, 0, 0));
  EXPECT_TRUE(logs.contains("assertion `band->doing_drag' failed"));
  EXPECT_TRUE(logs.contains("vorla-dock-band"));
}

// ---- dock ---------------------------------------------------------------

class DockTest : public WindowTest {
 protected:
  DockTest() {
    dock = VORLA_DOCK(vorla_dock_new());
    g_object_ref_sink(dock);
    count_signal(dock, "layout_changed", &changes);
  }
  ~DockTest() override {
    if (!window) gtk_widget_destroy(GTK_WIDGET(dock));
    g_object_unref(dock);
  }
  VorlaDockItem *add(const char *name, VorlaDockPlacement placement, guint band, GtkWidget *child,
                     gboolean new_band = TRUE, int behavior = VORLA_DOCK_ITEM_BEH_NORMAL) {
    VorlaDockItem *item = new_item(name, behavior, child);
    vorla_dock_add_item(dock, item, placement, band, 0, 0, new_band);
    return item;
  }
  static GtkWidget *band_widget(GList *list, int i) { return GTK_WIDGET(g_list_nth_data(list, i)); }
  std::string layout_string(VorlaDock *of = nullptr) {
    VorlaDockLayout *layout = vorla_dock_get_layout(of ? of : dock);
    gchar *s = vorla_dock_layout_create_string(layout);
    std::string r = s ? s : "<null>";
    g_free(s);
    gtk_object_unref(GTK_OBJECT(layout));
    return r;
  }
  VorlaDock *dock;
  Counter changes;
};

TEST_F(DockTest, AddItemRefusesFloatingPlacementWithAWarning) {
  LogCapture logs;
  VorlaDockItem *item = new_item("F");
  g_object_ref_sink(item);
  vorla_dock_add_item(dock, item, VORLA_DOCK_FLOATING, 0, 0, 0, TRUE);
  EXPECT_TRUE(logs.contains("Floating dock items not supported by `vorla_dock_add_item'."));
  EXPECT_EQ(logs.count(G_LOG_LEVEL_WARNING), 1u);
  EXPECT_EQ(GTK_WIDGET(item)->parent, nullptr);
  EXPECT_EQ(dock->top_bands, nullptr);
  EXPECT_EQ(dock->floating_children, nullptr);
  EXPECT_EQ(changes.count, 0);
  g_object_unref(item);
}

TEST_F(DockTest, AddItemWithUnknownPlacementEndsTheProcess) {
  EXPECT_DEATH(
      vorla_dock_add_item(dock, new_item("U"), static_cast<VorlaDockPlacement>(7), 0, 0, 0, TRUE),
      "Unknown dock placement.");
}

TEST_F(DockTest, BandsStackAroundTheClientArea) {
  add("T0", VORLA_DOCK_TOP, 0, box(50, 20));
  add("T1", VORLA_DOCK_TOP, 1, box(50, 30));
  add("B0", VORLA_DOCK_BOTTOM, 0, box(50, 10));
  add("B1", VORLA_DOCK_BOTTOM, 1, box(50, 15));
  add("L0", VORLA_DOCK_LEFT, 0, box(40, 10));
  add("R0", VORLA_DOCK_RIGHT, 0, box(25, 10));
  GtkWidget *client = box(100, 100);
  vorla_dock_set_client_area(dock, client);
  EXPECT_EQ(changes.count, 6);
  request(GTK_WIDGET(dock));
  GtkAllocation a = {0, 0, 400, 300};
  gtk_widget_size_allocate(GTK_WIDGET(dock), &a);

  struct Row {
    GtkWidget *band;
    GdkRectangle expected;
  } rows[] = {
      {band_widget(dock->top_bands, 0), {0, 0, 400, 20}},
      {band_widget(dock->top_bands, 1), {0, 20, 400, 30}},
      {band_widget(dock->bottom_bands, 0), {0, 275, 400, 10}},
      {band_widget(dock->bottom_bands, 1), {0, 285, 400, 15}},
      {band_widget(dock->left_bands, 0), {0, 50, 40, 225}},
      {band_widget(dock->right_bands, 0), {375, 50, 25, 225}},
      {client, {40, 50, 335, 225}},
  };
  for (const Row &row : rows) {
    const GtkAllocation &got = row.band->allocation;
    EXPECT_EQ(got.x, row.expected.x) << row.expected.y;
    EXPECT_EQ(got.y, row.expected.y) << row.expected.y;
    EXPECT_EQ(got.width, row.expected.width) << row.expected.y;
    EXPECT_EQ(got.height, row.expected.height) << row.expected.y;
  }
  EXPECT_EQ(dock->client_rect.x, 40);
  EXPECT_EQ(dock->client_rect.y, 50);
  EXPECT_EQ(dock->client_rect.width, 335);
  EXPECT_EQ(dock->client_rect.height, 225);
  EXPECT_EQ(vorla_dock_get_client_area(dock), client);
  vorla_dock_set_client_area(dock, nullptr);
  EXPECT_EQ(vorla_dock_get_client_area(dock), nullptr);
}

// A widget that another container holds does not become the client
// area; the current client area stays, and setting it again keeps it.
TEST_F(DockTest, ClientAreaHeldElsewhereIsRefused) {
  GtkWidget *area = box(50, 50);
  vorla_dock_set_client_area(dock, area);
  vorla_dock_set_client_area(dock, area);
  EXPECT_EQ(vorla_dock_get_client_area(dock), area);
  EXPECT_EQ(area->parent, GTK_WIDGET(dock));
  GtkWidget *holder = gtk_hbox_new(FALSE, 0);
  g_object_ref_sink(holder);
  GtkWidget *held = box(20, 20);
  gtk_container_add(GTK_CONTAINER(holder), held);
  {
    LogCapture logs;
    vorla_dock_set_client_area(dock, held);
    EXPECT_TRUE(logs.contains("widget->parent == NULL"));
  }
  EXPECT_EQ(vorla_dock_get_client_area(dock), area);
  EXPECT_EQ(area->parent, GTK_WIDGET(dock));
  EXPECT_EQ(held->parent, holder);
  gtk_widget_destroy(holder);
  g_object_unref(holder);
}

TEST_F(DockTest, ContainerAddOpensANewOutermostTopBand) {
  VorlaDockItem *a = add("A", VORLA_DOCK_TOP, 0, nullptr);
  VorlaDockItem *b = new_item("B");
  gtk_container_add(GTK_CONTAINER(dock), GTK_WIDGET(b));
  ASSERT_EQ(g_list_length(dock->top_bands), 2u);
  EXPECT_EQ(GTK_WIDGET(b)->parent, band_widget(dock->top_bands, 0));
  EXPECT_EQ(GTK_WIDGET(a)->parent, band_widget(dock->top_bands, 1));
  // Without the new-band flag an existing band is joined; a missing index appends.
  VorlaDockItem *c = add("C", VORLA_DOCK_TOP, 1, nullptr, FALSE);
  EXPECT_EQ(GTK_WIDGET(c)->parent, band_widget(dock->top_bands, 1));
  VorlaDockItem *d = add("D", VORLA_DOCK_TOP, 9, nullptr, FALSE);
  EXPECT_EQ(GTK_WIDGET(d)->parent, band_widget(dock->top_bands, 2));
}

// An item added again, or one its new band refuses (an exclusive item
// that cannot take the side's orientation), leaves the dock as it was:
// no empty band that moves the others' numbers, no change reported, no
// drag connection to a dock that does not hold it.
TEST_F(DockTest, ItemAddedAgainOrRefusedLeavesNoEmptyBand) {
  VorlaDockItem *a = add("A", VORLA_DOCK_TOP, 0, box(50, 20));
  VorlaDockItem *lone =
      new_item("Lone", VORLA_DOCK_ITEM_BEH_NEVER_VERTICAL | VORLA_DOCK_ITEM_BEH_EXCLUSIVE);
  g_object_ref_sink(lone);
  const struct {
    const char *what;
    VorlaDockItem *item;
    VorlaDockPlacement placement;
  } rows[] = {
      {"added again", a, VORLA_DOCK_TOP},
      {"refused by its new band", lone, VORLA_DOCK_LEFT},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(row.what);
    int before = changes.count;
    {
      LogCapture logs;
      vorla_dock_add_item(dock, row.item, row.placement, 0, 0, 0, TRUE);
    }
    EXPECT_EQ(g_list_length(dock->top_bands), 1u);
    EXPECT_EQ(dock->left_bands, nullptr);
    EXPECT_EQ(changes.count, before);
    guint band = 9;
    EXPECT_EQ(vorla_dock_get_item_by_name(dock, "A", nullptr, &band, nullptr, nullptr), a);
    EXPECT_EQ(band, 0u);
  }
  EXPECT_EQ(GTK_WIDGET(lone)->parent, nullptr);
  EXPECT_EQ(
      g_signal_handlers_disconnect_matched(lone, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, dock),
      0u);
  g_object_unref(lone);
}

TEST_F(DockTest, LookupByNameReportsSideBandPositionAndOffset) {
  VorlaDockItem *r = new_item("Right");
  vorla_dock_add_item(dock, new_item("Other"), VORLA_DOCK_RIGHT, 0, 0, 0, TRUE);
  vorla_dock_add_item(dock, r, VORLA_DOCK_RIGHT, 0, 1, 6, FALSE);
  VorlaDockPlacement placement = VORLA_DOCK_TOP;
  guint band = 9, position = 9, offset = 9;
  EXPECT_EQ(vorla_dock_get_item_by_name(dock, "Right", &placement, &band, &position, &offset), r);
  EXPECT_EQ(placement, VORLA_DOCK_RIGHT);
  EXPECT_EQ(band, 0u);
  EXPECT_EQ(position, 1u);
  EXPECT_EQ(offset, 6u);
  EXPECT_EQ(vorla_dock_get_item_by_name(dock, "Right", nullptr, nullptr, nullptr, nullptr), r);
  EXPECT_EQ(vorla_dock_get_item_by_name(dock, "None", nullptr, nullptr, nullptr, nullptr), nullptr);
  // Only the whole name finds the item.
  for (const char *near : {"Righ", "Rights", "right"})
    EXPECT_EQ(vorla_dock_get_item_by_name(dock, near, nullptr, nullptr, nullptr, nullptr), nullptr)
        << near;

  VorlaDockItem *f = new_item("Float");
  vorla_dock_add_floating_item(dock, f, 10, 20, GTK_ORIENTATION_HORIZONTAL);
  band = 9;
  EXPECT_EQ(vorla_dock_get_item_by_name(dock, "Float", &placement, &band, nullptr, nullptr), f);
  EXPECT_EQ(placement, VORLA_DOCK_FLOATING);
  EXPECT_EQ(band, 9u);
}

TEST_F(DockTest, LayoutListsFloatingItemsFirst) {
  add("Menubar", VORLA_DOCK_TOP, 0, nullptr);
  add("Toolbar", VORLA_DOCK_TOP, 1, nullptr);
  vorla_dock_add_floating_item(dock, new_item("Extra"), 120, 80, GTK_ORIENTATION_VERTICAL);
  EXPECT_EQ(changes.count, 3);
  EXPECT_EQ(layout_string(), "Extra\\4,120,80,1\\Toolbar\\0,1,0,0\\Menubar\\0,0,0,0");
}

TEST_F(DockTest, LayoutBandNumbersWithGapsGiveAdjacentBands) {
  VorlaDockLayout *layout = vorla_dock_layout_new();
  VorlaDockItem *a = new_item("A"), *b = new_item("B"), *c = new_item("C"), *d = new_item("D");
  vorla_dock_layout_add_item(layout, c, VORLA_DOCK_TOP, 5, 0, 3);
  vorla_dock_layout_add_item(layout, a, VORLA_DOCK_TOP, 0, 0, 0);
  vorla_dock_layout_add_item(layout, b, VORLA_DOCK_TOP, 2, 0, 0);
  vorla_dock_layout_add_item(layout, d, VORLA_DOCK_TOP, 2, 4, 0);
  EXPECT_TRUE(vorla_dock_add_from_layout(dock, layout));
  gtk_object_unref(GTK_OBJECT(layout));
  ASSERT_EQ(g_list_length(dock->top_bands), 3u);
  EXPECT_EQ(GTK_WIDGET(a)->parent, band_widget(dock->top_bands, 0));
  EXPECT_EQ(GTK_WIDGET(b)->parent, band_widget(dock->top_bands, 1));
  EXPECT_EQ(GTK_WIDGET(d)->parent, band_widget(dock->top_bands, 1));
  EXPECT_EQ(GTK_WIDGET(c)->parent, band_widget(dock->top_bands, 2));
  EXPECT_EQ(layout_string(), "C\\0,2,0,3\\D\\0,1,1,0\\B\\0,1,0,0\\A\\0,0,0,0");
}

// A stored layout string may carry offsets that are no gap a band can give
// (written by hand, or damaged): negative ones, or ones beyond any screen,
// whose sum overflows. The items then stand in their band in order, none
// pulled over its neighbour or pushed out of the band, and the layout
// written afterwards holds the gaps they were given.
TEST_F(DockTest, OffsetsOutOfRangeFromALayoutStringKeepTheItemsInTheirBand) {
  struct Row {
    const char *stored;
    int x[3];  // where A, B and C (60 wide each) stand in a band 400 wide
    const char *written;
  } rows[] = {
      {"A\\0,0,0,-5\\B\\0,0,1,-7\\C\\0,0,2,0", {0, 60, 120}, "C\\0,0,2,0\\B\\0,0,1,0\\A\\0,0,0,0"},
      {"A\\0,0,0,2000000000\\B\\0,0,1,2000000000\\C\\0,0,2,2000000000",
       {73, 206, 339},
       "C\\0,0,2,32767\\B\\0,0,1,32767\\A\\0,0,0,32767"},
  };
  for (const Row &row : rows) {
    auto *other = VORLA_DOCK(vorla_dock_new());
    g_object_ref_sink(other);
    VorlaDockLayout *layout = vorla_dock_layout_new();
    VorlaDockItem *items[3];
    const char *names[] = {"A", "B", "C"};
    for (int i = 0; i < 3; ++i) {
      items[i] = new_item(names[i], VORLA_DOCK_ITEM_BEH_NORMAL, box(50, 10));
      vorla_dock_layout_add_item(layout, items[i], VORLA_DOCK_TOP, 0, i, 0);
    }
    ASSERT_TRUE(vorla_dock_layout_parse_string(layout, row.stored));
    EXPECT_TRUE(vorla_dock_add_from_layout(other, layout));
    gtk_object_unref(GTK_OBJECT(layout));
    request(GTK_WIDGET(other));
    GtkAllocation all = {0, 0, 400, 100};
    gtk_widget_size_allocate(GTK_WIDGET(other), &all);
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(GTK_WIDGET(items[i])->allocation.x, row.x[i]) << row.stored << " " << names[i];
    EXPECT_EQ(layout_string(other), row.written);
    gtk_widget_destroy(GTK_WIDGET(other));
    g_object_unref(other);
  }
}

TEST_F(DockTest, EmptyLayoutLeavesTheDockAlone) {
  VorlaDockLayout *layout = vorla_dock_layout_new();
  EXPECT_FALSE(vorla_dock_add_from_layout(dock, layout));
  gtk_object_unref(GTK_OBJECT(layout));
  EXPECT_EQ(dock->top_bands, nullptr);
  EXPECT_EQ(changes.count, 0);
}

TEST_F(DockTest, LayoutRoundTripsThroughTheStringIntoANewDock) {
  add("Menubar", VORLA_DOCK_TOP, 0, box(40, 10));
  add("Tools", VORLA_DOCK_LEFT, 0, box(10, 40));
  vorla_dock_add_item(dock, new_item("Status"), VORLA_DOCK_BOTTOM, 0, 0, 7, TRUE);
  vorla_dock_add_floating_item(dock, new_item("Palette", VORLA_DOCK_ITEM_BEH_NORMAL, box(20, 20)),
                               -30, 45, GTK_ORIENTATION_VERTICAL);
  const std::string saved = layout_string();

  // A new dock whose items are made in another order, arranged from the string.
  auto *other = VORLA_DOCK(vorla_dock_new());
  g_object_ref_sink(other);
  VorlaDockLayout *layout = vorla_dock_layout_new();
  for (const char *name : {"Palette", "Status", "Tools", "Menubar"})
    vorla_dock_layout_add_item(layout, new_item(name), VORLA_DOCK_TOP, 0, 0, 0);
  EXPECT_TRUE(vorla_dock_layout_parse_string(layout, saved.c_str()));
  EXPECT_TRUE(vorla_dock_add_from_layout(other, layout));
  gtk_object_unref(GTK_OBJECT(layout));

  VorlaDockLayout *again = vorla_dock_get_layout(other);
  gchar *s = vorla_dock_layout_create_string(again);
  EXPECT_EQ(std::string(s), saved);
  g_free(s);
  gtk_object_unref(GTK_OBJECT(again));
  gtk_widget_destroy(GTK_WIDGET(other));
  g_object_unref(other);
}

// ---- whole drags, driven through the X server ------------------------------

// A dock at the origin of its window: the menu bar (130 wide, 20 high) in
// top band 0, the toolbar (160 by 30) in top band 1, a 300 by 200 client
// area below.
class DockDragTest : public DockTest {
 protected:
  void build(int toolbar_behavior = VORLA_DOCK_ITEM_BEH_NORMAL) {
    menubar = add("Menubar", VORLA_DOCK_TOP, 0, box(120, 20));
    toolbar = add("Toolbar", VORLA_DOCK_TOP, 1, box(150, 30), TRUE, toolbar_behavior);
    vorla_dock_set_client_area(dock, box(300, 200));
    gtk_widget_show(GTK_WIDGET(dock));
    show(GTK_WIDGET(dock), 300, 250);
    gdk_window_get_origin(GTK_WIDGET(dock)->window, &ox, &oy);
    changes.count = 0;
  }
  // Drags item by its handle (grabbed 3, 5 inside it) so that its top-left
  // corner ends at (x, y) in the dock's coordinates.
  void drag_corner_to(VorlaDockItem *item, int x, int y) {
    gint sx, sy;
    gdk_window_get_origin(item->bin_window, &sx, &sy);
    xtest.drag(sx + 3, sy + 5, ox + x + 3, oy + y + 5, 1);
  }
  // Presses button 1 on the item's handle, 3, 5 inside it.
  void press_handle(VorlaDockItem *item) {
    gint sx, sy;
    gdk_window_get_origin(item->bin_window, &sx, &sy);
    xtest.move(sx + 3, sy + 5);
    xtest.button(1, true);
  }
  // Where an item stands, as the dock reports it.
  struct Place {
    VorlaDockPlacement placement;
    guint band;
  };
  Place where(const char *name) {
    Place p = {VORLA_DOCK_TOP, 99};
    EXPECT_NE(vorla_dock_get_item_by_name(dock, name, &p.placement, &p.band, nullptr, nullptr),
              nullptr);
    return p;
  }
  XTest xtest;
  VorlaDockItem *menubar = nullptr, *toolbar = nullptr;
  gint ox = 0, oy = 0;
};

struct DragRow {
  const char *what;
  int behavior;
  int x, y;  // where the toolbar's corner goes
  VorlaDockPlacement placement;
  guint band;
  guint top_bands;
};

class DockDragRuleTest : public DockDragTest, public ::testing::WithParamInterface<DragRow> {};

TEST_P(DockDragRuleTest, ToolbarLandsWhereTheRulesSay) {
  const DragRow &row = GetParam();
  build(row.behavior);
  drag_corner_to(toolbar, row.x, row.y);
  EXPECT_FALSE(toolbar->in_drag);
  EXPECT_FALSE(pointer_grabbed());
  Place p = where("Toolbar");
  EXPECT_EQ(p.placement, row.placement);
  if (row.placement != VORLA_DOCK_FLOATING) {
    EXPECT_EQ(p.band, row.band);
  }
  // The emptied band is gone and the change was reported once.
  EXPECT_EQ(g_list_length(dock->top_bands), row.top_bands);
  EXPECT_EQ(changes.count, 1);
  EXPECT_EQ(where("Menubar").placement, VORLA_DOCK_TOP);
  if (row.placement == VORLA_DOCK_FLOATING) {
    EXPECT_TRUE(toolbar->is_floating);
    EXPECT_TRUE(gdk_window_is_viewable(toolbar->float_window));
    gint fx, fy;
    vorla_dock_item_get_floating_position(toolbar, &fx, &fy);
    EXPECT_EQ(fx, ox + row.x);
    EXPECT_EQ(fy, oy + row.y);
  } else {
    EXPECT_FALSE(toolbar->is_floating);
    EXPECT_EQ(toolbar->orientation,
              row.placement == VORLA_DOCK_TOP || row.placement == VORLA_DOCK_BOTTOM
                  ? GTK_ORIENTATION_HORIZONTAL
                  : GTK_ORIENTATION_VERTICAL);
  }
}

const DragRow drag_rows[] = {
    {"AboveTheDock", VORLA_DOCK_ITEM_BEH_NORMAL, 0, -10, VORLA_DOCK_TOP, 0, 2},
    {"AboveTheClientBottom", VORLA_DOCK_ITEM_BEH_NORMAL, 0, 240, VORLA_DOCK_BOTTOM, 0, 1},
    {"LeftOfTheDock", VORLA_DOCK_ITEM_BEH_NORMAL, -10, 100, VORLA_DOCK_LEFT, 0, 1},
    {"InsideTheRightEdge", VORLA_DOCK_ITEM_BEH_NORMAL, 290, 100, VORLA_DOCK_RIGHT, 0, 1},
    {"OverTheClientArea", VORLA_DOCK_ITEM_BEH_NORMAL, 100, 150, VORLA_DOCK_FLOATING, 0, 1},
    {"NeverFloatingOverTheClientArea", VORLA_DOCK_ITEM_BEH_NEVER_FLOATING, 100, 150, VORLA_DOCK_TOP,
     1, 2},
    {"NeverVerticalLeftOfTheDock", VORLA_DOCK_ITEM_BEH_NEVER_VERTICAL, -10, 100,
     VORLA_DOCK_FLOATING, 0, 1},
};

INSTANTIATE_TEST_SUITE_P(Rules, DockDragRuleTest, ::testing::ValuesIn(drag_rows),
                         [](const ::testing::TestParamInfo<DragRow> &info) {
                           return std::string(info.param.what);
                         });

TEST_F(DockDragTest, ItemAloneInItsBandReusesItInTheNewBandZone) {
  build();
  GtkWidget *own = GTK_WIDGET(menubar)->parent;
  drag_corner_to(menubar, 0, -10);
  EXPECT_EQ(GTK_WIDGET(menubar)->parent, own);
  ASSERT_EQ(g_list_length(dock->top_bands), 2u);
  EXPECT_EQ(band_widget(dock->top_bands, 0), own);
  EXPECT_EQ(changes.count, 1);
}

TEST_F(DockDragTest, FloatingItemIsPutBackIntoANewOutermostBand) {
  build();
  drag_corner_to(toolbar, 100, 150);
  ASSERT_TRUE(toolbar->is_floating);
  ASSERT_EQ(g_list_length(dock->floating_children), 1u);

  drag_corner_to(toolbar, 0, -10);
  EXPECT_FALSE(toolbar->is_floating);
  EXPECT_FALSE(gdk_window_is_visible(toolbar->float_window));
  EXPECT_EQ(dock->floating_children, nullptr);
  ASSERT_EQ(g_list_length(dock->top_bands), 2u);
  EXPECT_EQ(GTK_WIDGET(toolbar)->parent, band_widget(dock->top_bands, 0));
  EXPECT_EQ(GTK_WIDGET(menubar)->parent, band_widget(dock->top_bands, 1));
  EXPECT_EQ(changes.count, 2);
  EXPECT_FALSE(pointer_grabbed());
  process_events();
  EXPECT_TRUE(gdk_window_is_viewable(toolbar->bin_window));
  EXPECT_EQ(GTK_WIDGET(toolbar)->allocation.y, 0);
}

// A drag the item sees no release of (the item made insensitive, a modal
// window or a popup menu taking the application's input) ends there: the
// pointer is the other windows' again, and a popup menu keeps the grab
// it took.
TEST_F(DockDragTest, ADragCutShortEndsAndLeavesThePointerFree) {
  using vorla_test::DragCutter;
  build();
  vorla_test::OtherWindow other(500, 400);
  DragCutter cutter(500, 100);
  for (auto way : DragCutter::kWays) {
    SCOPED_TRACE(DragCutter::name(way));
    press_handle(toolbar);
    ASSERT_TRUE(toolbar->in_drag);
    cutter.cut(way, GTK_WIDGET(toolbar));
    EXPECT_FALSE(toolbar->in_drag);
    xtest.button(1, false);
    cutter.undo(way, GTK_WIDGET(toolbar));
    EXPECT_FALSE(toolbar->in_drag);
    EXPECT_FALSE(pointer_grabbed());
    EXPECT_TRUE(other.takes_a_click(xtest));
  }
}

TEST_F(DockDragTest, DraggingOutAndBackRestoresTheStartState) {
  build();
  vorla_dock_band_set_child_offset(VORLA_DOCK_BAND(GTK_WIDGET(toolbar)->parent),
                                   GTK_WIDGET(toolbar), 20);
  process_events();
  const std::string start = layout_string();
  press_handle(menubar);
  ASSERT_TRUE(menubar->in_drag);
  xtest.move(ox + 3, oy + 25 + 5);  // into the toolbar's band
  EXPECT_EQ(GTK_WIDGET(menubar)->parent, GTK_WIDGET(toolbar)->parent);
  EXPECT_TRUE(pointer_grabbed());
  // Back where it started, in a few steps as a hand moves: GDK drops the
  // first motion after the grab moved with the item to its new band.
  for (int y : {20, 12, 5}) xtest.move(ox + 3, oy + y);
  xtest.button(1, false);
  EXPECT_FALSE(menubar->in_drag);
  EXPECT_EQ(layout_string(), start);
  EXPECT_EQ(changes.count, 1);
  EXPECT_EQ(g_list_length(dock->top_bands), 2u);
}

TEST_F(DockDragTest, DragInsideABandMovesTheItemAndComingBackRestoresIt) {
  build();
  auto *band = VORLA_DOCK_BAND(GTK_WIDGET(menubar)->parent);
  VorlaDockItem *extra = new_item("Extra", VORLA_DOCK_ITEM_BEH_NORMAL, box(40, 20));
  ASSERT_TRUE(vorla_dock_band_append(band, GTK_WIDGET(extra), 10));
  process_events();
  const std::string start = layout_string();
  press_handle(menubar);
  xtest.move(ox + 200 + 3, oy + 5);  // past the last child of the band
  process_events();
  EXPECT_EQ(static_cast<VorlaDockBandChild *>(band->children->data)->widget, GTK_WIDGET(extra));
  EXPECT_GE(GTK_WIDGET(menubar)->allocation.x, GTK_WIDGET(extra)->allocation.x);
  xtest.move(ox + 3, oy + 5);
  xtest.button(1, false);
  EXPECT_EQ(layout_string(), start);
}

// Every step of a drag starts from the arrangement at drag begin, so where
// the item was at the step before does not move where it lands now.
TEST_F(DockDragTest, ItemMovedIntoTheEndGapLandsUnderThePointerWhereverItCameFrom) {
  build();
  auto *band = VORLA_DOCK_BAND(GTK_WIDGET(menubar)->parent);
  VorlaDockItem *extra = new_item("Extra", VORLA_DOCK_ITEM_BEH_NORMAL, box(40, 20));
  vorla_dock_add_item(dock, extra, VORLA_DOCK_TOP, 0, -1, 10, FALSE);
  process_events();
  ASSERT_EQ(GTK_WIDGET(extra)->allocation.x, 140);
  press_handle(extra);
  ASSERT_TRUE(extra->in_drag);
  // To the front of the band, before the menu bar, in two steps: GDK
  // reports the pointer's arrival on the handle as a motion hint and drops
  // the first motion after it.
  for (int x : {4, 3}) xtest.move(ox + x, oy + 5);
  ASSERT_EQ(static_cast<VorlaDockBandChild *>(band->children->data)->widget, GTK_WIDGET(extra));
  ASSERT_EQ(GTK_WIDGET(extra)->allocation.x, 0);
  xtest.move(ox + 200 + 3, oy + 5);  // into the room after the menu bar
  xtest.button(1, false);
  EXPECT_EQ(static_cast<VorlaDockBandChild *>(band->children->data)->widget, GTK_WIDGET(menubar));
  EXPECT_EQ(vorla_dock_band_get_child_offset(band, GTK_WIDGET(extra)), 70u);
  EXPECT_EQ(GTK_WIDGET(extra)->allocation.x, 200);
}

TEST_F(DockDragTest, DropIntoTheFullEndGapShortensTheGapsBeforeIt) {
  build();
  // Top band 1 holds the toolbar (offset 10, 160 long) and A (offset 20,
  // 60 long) in 300 pixels, which leaves 50 at the end; C (60 long) comes
  // from top band 0 and is dropped 10 pixels after A.
  auto *band = VORLA_DOCK_BAND(GTK_WIDGET(toolbar)->parent);
  vorla_dock_band_set_child_offset(band, GTK_WIDGET(toolbar), 10);
  VorlaDockItem *a = new_item("A", VORLA_DOCK_ITEM_BEH_NORMAL, box(50, 20));
  VorlaDockItem *c = new_item("C", VORLA_DOCK_ITEM_BEH_NORMAL, box(50, 20));
  ASSERT_TRUE(vorla_dock_band_append(band, GTK_WIDGET(a), 20));
  vorla_dock_add_item(dock, c, VORLA_DOCK_TOP, 0, -1, 0, FALSE);
  process_events();
  ASSERT_EQ(GTK_WIDGET(a)->allocation.x + GTK_WIDGET(a)->allocation.width, 250);

  for (GList *l = dock->top_bands; l; l = l->next)
    vorla_dock_band_drag_begin(VORLA_DOCK_BAND(l->data), c);
  EXPECT_TRUE(vorla_dock_band_drag_to(band, c, 260, GTK_WIDGET(band)->allocation.y));
  process_events();
  ASSERT_EQ(GTK_WIDGET(c)->parent, GTK_WIDGET(band));
  guint position = 9;
  EXPECT_EQ(vorla_dock_band_get_item_by_name(band, "C", &position, nullptr), c);
  EXPECT_EQ(position, 2u);
  EXPECT_EQ(vorla_dock_band_get_child_offset(band, GTK_WIDGET(toolbar)), 10u);
  EXPECT_EQ(vorla_dock_band_get_child_offset(band, GTK_WIDGET(a)), 10u);
  EXPECT_EQ(vorla_dock_band_get_child_offset(band, GTK_WIDGET(c)), 0u);
  EXPECT_EQ(GTK_WIDGET(c)->allocation.x, 240);
  EXPECT_EQ(GTK_WIDGET(c)->allocation.x + GTK_WIDGET(c)->allocation.width, 300);

  // Too long for the room left: refused, and the band keeps its state.
  VorlaDockItem *wide = new_item("Wide", VORLA_DOCK_ITEM_BEH_NORMAL, box(200, 20));
  vorla_dock_add_item(dock, wide, VORLA_DOCK_BOTTOM, 0, 0, 0, TRUE);
  process_events();
  vorla_dock_band_drag_begin(VORLA_DOCK_BAND(dock->bottom_bands->data), wide);
  EXPECT_FALSE(vorla_dock_band_drag_to(band, wide, 299, GTK_WIDGET(band)->allocation.y));
  EXPECT_EQ(GTK_WIDGET(wide)->parent, band_widget(dock->bottom_bands, 0));
  EXPECT_EQ(wide->orientation, GTK_ORIENTATION_HORIZONTAL);
  for (GList *l = dock->top_bands; l; l = l->next)
    vorla_dock_band_drag_end(VORLA_DOCK_BAND(l->data), c);
}

TEST_F(DockTest, LockedItemCanFloatThroughALayout) {
  VorlaDockLayout *layout = vorla_dock_layout_new();
  VorlaDockItem *locked = new_item("Locked", VORLA_DOCK_ITEM_BEH_LOCKED, box(20, 20));
  vorla_dock_layout_add_floating_item(layout, locked, 40, 50, GTK_ORIENTATION_HORIZONTAL);
  EXPECT_TRUE(vorla_dock_add_from_layout(dock, layout));
  gtk_object_unref(GTK_OBJECT(layout));
  EXPECT_TRUE(locked->is_floating);
  EXPECT_EQ(g_list_length(dock->floating_children), 1u);
  show(GTK_WIDGET(dock), 100, 100);
  EXPECT_TRUE(gdk_window_is_viewable(locked->float_window));
  EXPECT_EQ(layout_string(), "Locked\\4,40,50,0");
}

// A floating item taken out of the dock and docked again is docked, not
// floating over the band that holds its place.
TEST_F(DockTest, FloatingItemTakenOutAndDockedAgainIsDocked) {
  VorlaDockItem *item = new_item("Palette", VORLA_DOCK_ITEM_BEH_NORMAL, box(20, 20));
  vorla_dock_add_floating_item(dock, item, 40, 50, GTK_ORIENTATION_HORIZONTAL);
  show(GTK_WIDGET(dock), 200, 100);
  ASSERT_TRUE(gdk_window_is_viewable(item->float_window));
  g_object_ref(item);
  gtk_container_remove(GTK_CONTAINER(dock), GTK_WIDGET(item));
  EXPECT_EQ(dock->floating_children, nullptr);
  vorla_dock_add_item(dock, item, VORLA_DOCK_TOP, 0, 0, 0, TRUE);
  g_object_unref(item);
  process_events();
  EXPECT_FALSE(item->is_floating);
  EXPECT_FALSE(gdk_window_is_visible(item->float_window));
  EXPECT_TRUE(gdk_window_is_viewable(item->bin_window));
  EXPECT_EQ(layout_string(), "Palette\\0,0,0,0");
}

TEST(DockBandChecks, OrientationOutsideTheTwoValuesIsRefused) {
  LogCapture logs;
  auto *band = VORLA_DOCK_BAND(vorla_dock_band_new());
  g_object_ref_sink(band);
  vorla_dock_band_set_orientation(band, static_cast<GtkOrientation>(2));
  EXPECT_EQ(band->orientation, GTK_ORIENTATION_HORIZONTAL);
  EXPECT_TRUE(logs.contains("GTK_ORIENTATION_HORIZONTAL"));
  EXPECT_TRUE(logs.contains("GTK_ORIENTATION_VERTICAL"));
  gtk_widget_destroy(GTK_WIDGET(band));
  g_object_unref(band);
}

// ---- held past their destroy -------------------------------------------

// A program may hold a dock, a band or an item after its window closed:
// the destroy took its children and windows, so each call does nothing or
// gives the neutral value, without a message, and a second destroy is
// harmless.

// An item that a call on a destroyed container must not adopt.
struct Stray {
  Stray() : item(new_item("Stray", VORLA_DOCK_ITEM_BEH_NORMAL, box(20, 10))) {
    g_object_ref_sink(item);
  }
  ~Stray() {
    gtk_widget_destroy(GTK_WIDGET(item));
    g_object_unref(item);
  }
  VorlaDockItem *item;
};

// A call that offers a destroyed container a new item, and must not be
// taken: it gives FALSE and leaves the item without a parent.
template <typename Container>
struct Refusal {
  const char *call;
  gboolean (*run)(Container *, GtkWidget *);
};

// Runs each call with an item of its own, and after each one asks
// still_empty whether the container is still without children.
template <typename Container, size_t N>
void expect_refused(Container *container, const Refusal<Container> (&rows)[N],
                    void (*still_empty)(Container *)) {
  for (const Refusal<Container> &row : rows) {
    SCOPED_TRACE(row.call);
    Stray stray;
    EXPECT_FALSE(row.run(container, GTK_WIDGET(stray.item)));
    EXPECT_EQ(GTK_WIDGET(stray.item)->parent, nullptr);
    still_empty(container);
  }
}

TEST_F(DockTest, DockHeldPastItsWindowsCloseTakesNothing) {
  add("Tools", VORLA_DOCK_TOP, 0, box(60, 20));
  show(GTK_WIDGET(dock), 200, 150);
  gtk_widget_destroy(window);
  window = nullptr;
  process_events();
  ASSERT_EQ(dock->top_bands, nullptr);
  LogCapture logs;
  int before = changes.count;

  const Refusal<VorlaDock> rows[] = {
      {"add_item",
       [](VorlaDock *d, GtkWidget *w) {
         vorla_dock_add_item(d, VORLA_DOCK_ITEM(w), VORLA_DOCK_TOP, 0, 0, 0, TRUE);
         return FALSE;
       }},
      {"add_item into a band",
       [](VorlaDock *d, GtkWidget *w) {
         vorla_dock_add_item(d, VORLA_DOCK_ITEM(w), VORLA_DOCK_LEFT, 0, 0, 0, FALSE);
         return FALSE;
       }},
      {"add_floating_item",
       [](VorlaDock *d, GtkWidget *w) {
         vorla_dock_add_floating_item(d, VORLA_DOCK_ITEM(w), 10, 10, GTK_ORIENTATION_HORIZONTAL);
         return FALSE;
       }},
      {"set_client_area",
       [](VorlaDock *d, GtkWidget *w) {
         vorla_dock_set_client_area(d, w);
         return FALSE;
       }},
      {"add_from_layout",
       [](VorlaDock *d, GtkWidget *w) {
         VorlaDockLayout *layout = vorla_dock_layout_new();
         vorla_dock_layout_add_item(layout, VORLA_DOCK_ITEM(w), VORLA_DOCK_TOP, 0, 0, 0);
         gboolean r = vorla_dock_add_from_layout(d, layout);
         gtk_object_unref(GTK_OBJECT(layout));
         return r;
       }},
  };
  expect_refused(
      dock, rows, +[](VorlaDock *d) {
        EXPECT_EQ(d->top_bands, nullptr);
        EXPECT_EQ(d->left_bands, nullptr);
        EXPECT_EQ(d->floating_children, nullptr);
        EXPECT_EQ(d->client_area, nullptr);
      });
  EXPECT_EQ(vorla_dock_get_item_by_name(dock, "Tools", nullptr, nullptr, nullptr, nullptr),
            nullptr);
  EXPECT_EQ(layout_string(), "<null>");
  EXPECT_EQ(changes.count, before);
  gtk_widget_destroy(GTK_WIDGET(dock));
  EXPECT_TRUE(logs.records().empty());
}

// A layout holds its items: one taken from a window that has closed since
// holds items that were destroyed with it, which a new dock leaves out.
TEST_F(DockTest, ItemsDestroyedWithTheirWindowAreLeftOutOfALayoutsNewDock) {
  VorlaDockItem *docked = new_item("Tools", VORLA_DOCK_ITEM_BEH_NORMAL, box(40, 20));
  VorlaDockItem *floating = new_item("Palette", VORLA_DOCK_ITEM_BEH_NORMAL, box(30, 20));
  VorlaDockLayout *layout = vorla_dock_layout_new();
  vorla_dock_layout_add_item(layout, docked, VORLA_DOCK_TOP, 0, 0, 0);
  vorla_dock_layout_add_floating_item(layout, floating, 10, 10, GTK_ORIENTATION_HORIZONTAL);
  gtk_widget_destroy(GTK_WIDGET(docked));
  gtk_widget_destroy(GTK_WIDGET(floating));
  show(GTK_WIDGET(dock), 200, 150);
  LogCapture logs;
  vorla_dock_add_from_layout(dock, layout);
  process_events();
  EXPECT_EQ(GTK_WIDGET(docked)->parent, nullptr);
  EXPECT_EQ(GTK_WIDGET(floating)->parent, nullptr);
  EXPECT_EQ(dock->top_bands, nullptr);
  EXPECT_EQ(dock->floating_children, nullptr);
  for (const vorla_test::LogRecord &r : logs.records()) ADD_FAILURE() << r.message;
  gtk_object_unref(GTK_OBJECT(layout));
}

TEST_F(BandTest, BandHeldPastItsDestroyTakesNoChild) {
  ASSERT_TRUE(vorla_dock_band_append(band, box(30, 20), 0));
  gtk_widget_destroy(GTK_WIDGET(band));
  ASSERT_EQ(band->num_children, 0u);
  LogCapture logs;
  const Refusal<VorlaDockBand> rows[] = {
      {"insert", [](VorlaDockBand *b, GtkWidget *w) { return vorla_dock_band_insert(b, w, 0, 0); }},
      {"prepend", [](VorlaDockBand *b, GtkWidget *w) { return vorla_dock_band_prepend(b, w, 5); }},
      {"append", [](VorlaDockBand *b, GtkWidget *w) { return vorla_dock_band_append(b, w, 5); }},
  };
  expect_refused(
      band, rows, +[](VorlaDockBand *b) {
        EXPECT_EQ(b->children, nullptr);
        EXPECT_EQ(vorla_dock_band_get_num_children(b), 0u);
      });
  EXPECT_TRUE(logs.records().empty());
}

TEST_F(BandTest, DockItemHeldPastItsDestroyIsNotTaken) {
  VorlaDockItem *item = new_item("Gone", VORLA_DOCK_ITEM_BEH_NORMAL, box(20, 10));
  g_object_ref_sink(item);
  gtk_widget_destroy(GTK_WIDGET(item));
  EXPECT_FALSE(vorla_dock_band_append(band, GTK_WIDGET(item), 0));
  EXPECT_EQ(GTK_WIDGET(item)->parent, nullptr);
  EXPECT_EQ(vorla_dock_band_get_num_children(band), 0u);
  g_object_unref(item);
}

// The floating window closed under the item by a program's "delete-event"
// handler that destroys the item: the calls a loader still holding it
// makes afterwards float, grab and attach nothing.
TEST_F(DockTest, FloatingItemDestroyedWithItsWindowTakesNoCall) {
  show(GTK_WIDGET(dock), 200, 150);
  VorlaDockItem *item = new_item("Palette", VORLA_DOCK_ITEM_BEH_NORMAL, box(40, 20));
  g_object_ref(item);
  vorla_dock_add_floating_item(dock, item, 300, 200, GTK_ORIENTATION_HORIZONTAL);
  process_events();
  ASSERT_TRUE(item->is_floating);
  g_signal_connect(item, "delete-event", G_CALLBACK(+[](GtkWidget *w, GdkEvent *, gpointer) {
                     gtk_widget_destroy(w);
                     return TRUE;
                   }),
                   nullptr);
  GdkEvent *close = gdk_event_new(GDK_DELETE);
  close->any.window = GDK_WINDOW(g_object_ref(item->float_window));
  gtk_main_do_event(close);
  gdk_event_free(close);
  process_events();
  ASSERT_EQ(GTK_WIDGET(item)->parent, nullptr);
  ASSERT_EQ(dock->floating_children, nullptr);

  LogCapture logs;
  GtkWidget *other = gtk_vbox_new(FALSE, 0);
  g_object_ref_sink(other);
  EXPECT_FALSE(vorla_dock_item_detach(item, 10, 10));
  EXPECT_FALSE(item->is_floating);
  vorla_dock_item_attach(item, other, 0, 0);
  EXPECT_EQ(GTK_WIDGET(item)->parent, nullptr);
  vorla_dock_item_drag_floating(item, 5, 5);
  vorla_dock_item_grab_pointer(item);
  EXPECT_FALSE(pointer_grabbed());
  gint x = -1, y = -1;
  vorla_dock_item_get_floating_position(item, &x, &y);
  EXPECT_EQ(vorla_dock_item_get_child(item), nullptr);
  gtk_widget_destroy(GTK_WIDGET(item));
  EXPECT_TRUE(logs.records().empty());
  for (const vorla_test::LogRecord &r : logs.records()) ADD_FAILURE() << r.message;
  gtk_widget_destroy(other);
  g_object_unref(other);
  g_object_unref(item);
}

}  // namespace
