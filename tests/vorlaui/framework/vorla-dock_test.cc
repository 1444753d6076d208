// The dock item, the dock band and the dock on the test X server: sizes,
// the handle's drag protocol, the band's layout and drag placement, the
// dock's bands and client area, layouts applied to real docks, and whole
// drags driven by pointer events that the X server itself generates.

#include "vorla-dock.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "x-test.h"

// From gdkx.h, whose Xlib macros clash with the test framework.
struct _XDisplay;
extern "C" _XDisplay *gdk_x11_display_get_xdisplay(GdkDisplay *display);

using vorla_test::LogCapture;
using vorla_test::process_events;

namespace {

// The XTEST extension makes the server move the pointer and press buttons
// as a user would: events reach the grab holder, motion hints and the
// pointer position are real. The library is loaded at run time so the
// test needs no development package.
class XTest {
 public:
  XTest() {
    lib_ = dlopen("libXtst.so.6", RTLD_NOW);
    if (!lib_) return;
    button_ = reinterpret_cast<ButtonFn>(dlsym(lib_, "XTestFakeButtonEvent"));
    motion_ = reinterpret_cast<MotionFn>(dlsym(lib_, "XTestFakeMotionEvent"));
  }
  ~XTest() {
    if (lib_) dlclose(lib_);
  }
  bool available() const { return button_ && motion_; }
  void move(int x, int y) {
    motion_(dpy(), -1, x, y, 0);
    settle();
  }
  void button(unsigned b, bool press) {
    button_(dpy(), b, press, 0);
    settle();
  }
  // Press at one point, move in steps to another, release.
  void drag(int x0, int y0, int x1, int y1, int steps = 6) {
    move(x0, y0);
    button(1, true);
    for (int i = 1; i <= steps; ++i) move(x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps);
    button(1, false);
  }

 private:
  using ButtonFn = int (*)(_XDisplay *, unsigned, int, unsigned long);
  using MotionFn = int (*)(_XDisplay *, int, int, int, unsigned long);
  static _XDisplay *dpy() { return gdk_x11_display_get_xdisplay(gdk_display_get_default()); }
  static void settle() {
    for (int i = 0; i < 3; ++i) {
      gdk_display_sync(gdk_display_get_default());
      process_events();
    }
  }
  void *lib_ = nullptr;
  ButtonFn button_ = nullptr;
  MotionFn motion_ = nullptr;
};

// A second client of the same server, through Xlib (already loaded with
// GDK) so that GDK's own bookkeeping stays out of it.
class OtherClient {
 public:
  OtherClient() {
    open_ = reinterpret_cast<OpenFn>(dlsym(RTLD_DEFAULT, "XOpenDisplay"));
    close_ = reinterpret_cast<CloseFn>(dlsym(RTLD_DEFAULT, "XCloseDisplay"));
    root_ = reinterpret_cast<RootFn>(dlsym(RTLD_DEFAULT, "XDefaultRootWindow"));
    grab_ = reinterpret_cast<GrabFn>(dlsym(RTLD_DEFAULT, "XGrabPointer"));
    ungrab_ = reinterpret_cast<UngrabFn>(dlsym(RTLD_DEFAULT, "XUngrabPointer"));
    sync_ = reinterpret_cast<SyncFn>(dlsym(RTLD_DEFAULT, "XSync"));
    if (open_) dpy_ = open_(gdk_display_get_name(gdk_display_get_default()));
  }
  ~OtherClient() {
    if (dpy_) close_(dpy_);
  }
  bool ok() const { return dpy_ && grab_ && ungrab_ && sync_ && root_; }
  // TRUE when the server gave this client the pointer.
  bool grab() {
    bool granted = grab_(dpy_, root_(dpy_), 0, 0, 1, 1, 0, 0, 0) == 0;
    sync_(dpy_, 0);
    return granted;
  }
  void ungrab() {
    ungrab_(dpy_, 0);
    sync_(dpy_, 0);
  }

 private:
  using OpenFn = _XDisplay *(*)(const char *);
  using CloseFn = int (*)(_XDisplay *);
  using RootFn = unsigned long (*)(_XDisplay *);
  using GrabFn = int (*)(_XDisplay *, unsigned long, int, unsigned, int, int, unsigned long,
                         unsigned long, unsigned long);
  using UngrabFn = int (*)(_XDisplay *, unsigned long);
  using SyncFn = int (*)(_XDisplay *, int);
  OpenFn open_ = nullptr;
  CloseFn close_ = nullptr;
  RootFn root_ = nullptr;
  GrabFn grab_ = nullptr;
  UngrabFn ungrab_ = nullptr;
  SyncFn sync_ = nullptr;
  _XDisplay *dpy_ = nullptr;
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
      gdk_display_sync(gdk_display_get_default());
      process_events();
    }
  }
  // The screen position of a point of a widget (in its window).
  void screen_pos(GtkWidget *w, GdkWindow *win, int x, int y, int *sx, int *sy) {
    (void)w;
    gint ox, oy;
    gdk_window_get_origin(win, &ox, &oy);
    *sx = ox + x;
    *sy = oy + y;
  }
  GtkWidget *window = nullptr;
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
  gtk_widget_size_allocate(GTK_WIDGET(item), &a);
  EXPECT_EQ(child->allocation.width, 1);
  EXPECT_EQ(child->allocation.height, 1);
  gtk_widget_destroy(GTK_WIDGET(item));
  g_object_unref(item);
}

TEST(DockItemArgs, ShadowAndOrientationReadAndWriteThroughArguments) {
  VorlaDockItem *item = new_item("I");
  g_object_ref_sink(item);
  gtk_object_set(GTK_OBJECT(item), "VorlaDockItem::shadow", GTK_SHADOW_IN,
                 "VorlaDockItem::orientation", GTK_ORIENTATION_VERTICAL, NULL);
  EXPECT_EQ(vorla_dock_item_get_shadow_type(item), GTK_SHADOW_IN);
  EXPECT_EQ(vorla_dock_item_get_orientation(item), GTK_ORIENTATION_VERTICAL);
  gint shadow = -1, orientation = -1;
  gtk_object_get(GTK_OBJECT(item), "VorlaDockItem::shadow", &shadow,
                 "VorlaDockItem::orientation", &orientation, NULL);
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

  // The window manager cannot close it.
  GdkEventAny del;
  memset(&del, 0, sizeof del);
  del.type = GDK_DELETE;
  del.window = item->float_window;
  EXPECT_TRUE(gtk_widget_event(GTK_WIDGET(item), reinterpret_cast<GdkEvent *>(&del)));
  EXPECT_TRUE(gdk_window_is_viewable(item->float_window));

  // Back into another parent: docked again in its own window.
  vorla_dock_item_attach(item, holder, 0, 0);
  process_events();
  EXPECT_EQ(GTK_WIDGET(item)->parent, holder);
  EXPECT_FALSE(item->is_floating);
  EXPECT_FALSE(item->float_window_mapped);
  EXPECT_FALSE(gdk_window_is_visible(item->float_window));
  EXPECT_TRUE(gdk_window_is_viewable(item->bin_window));
  EXPECT_EQ(gdk_window_get_parent(item->bin_window), GTK_WIDGET(item)->window);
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

}  // namespace
