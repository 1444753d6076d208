// The canvas widget, items and groups, and the event dispatch, on the test
// X server.

#include "vorla-canvas.h"

#include <gtest/gtest.h>
#include <libart_lgpl/art_affine.h>
#include <libart_lgpl/art_rgb_svp.h>
#include <libart_lgpl/art_svp.h>
#include <libart_lgpl/art_svp_vpath.h>
#include <libart_lgpl/art_svp_vpath_stroke.h>
#include <libart_lgpl/art_svp_wind.h>
#include <libart_lgpl/art_uta.h>
#include <libart_lgpl/art_uta_rect.h>
#include <libart_lgpl/art_vpath.h>
#include <math.h>
#include <string.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "canvas-events.h"
#include "canvas-fixture.h"
#include "second-display.h"
#include "screenshot.h"
#include "x-pointer.h"
#include "vorla-canvas-line.h"
#include "vorla-canvas-polygon.h"
#include "vorla-canvas-rect-ellipse.h"
#include "vorla-canvas-text.h"
#include "vorla-canvas-util.h"
#include "vorla-canvas-widget.h"
#include "widget-helpers.h"
#include "x-test.h"

namespace {

using vorla_test::CanvasWindow;
using vorla_test::LogCapture;

VorlaCanvasItem *rect(VorlaCanvasGroup *group, double x1, double y1, double x2, double y2) {
  return vorla_canvas_item_new(group, vorla_canvas_rect_get_type(), "x1", x1, "y1", y1, "x2", x2,
                               "y2", y2, "fill_color", "blue", NULL);
}

VorlaCanvasGroup *group(VorlaCanvasGroup *parent) {
  return VORLA_CANVAS_GROUP(vorla_canvas_item_new(parent, vorla_canvas_group_get_type(), NULL));
}

std::vector<VorlaCanvasItem *> children(VorlaCanvasGroup *g) {
  std::vector<VorlaCanvasItem *> v;
  for (GList *l = g->item_list; l; l = l->next)
    v.push_back(static_cast<VorlaCanvasItem *>(l->data));
  return v;
}

TEST(CanvasItem, NewItemIsVisibleEmptyAndLast) {
  CanvasWindow w(false);
  VorlaCanvasItem *first = rect(w.root(), 0, 0, 10, 10);
  VorlaCanvasItem *item = vorla_canvas_item_new(w.root(), vorla_canvas_rect_get_type(), NULL);
  EXPECT_EQ(GTK_OBJECT_FLAGS(item) & 0x80u, 0x80u);
  EXPECT_EQ(item->x1, 0.0);
  EXPECT_EQ(item->y1, 0.0);
  EXPECT_EQ(item->x2, 0.0);
  EXPECT_EQ(item->y2, 0.0);
  EXPECT_EQ(children(w.root()), (std::vector<VorlaCanvasItem *>{first, item}));
  EXPECT_EQ(w.root()->item_list_end->data, item);
  EXPECT_EQ(item->canvas, w.canvas());
  EXPECT_EQ(item->parent, VORLA_CANVAS_ITEM(w.root()));
}

TEST(CanvasItem, BadArgumentNameAppliesNothing) {
  CanvasWindow w(false);
  VorlaCanvasItem *item = rect(w.root(), 1, 2, 3, 4);
  LogCapture logs;
  vorla_canvas_item_set(item, "x1", 50.0, "no_such_arg", 1, NULL);
  EXPECT_TRUE(logs.contains("vorla_canvas_item_set(): "));
  EXPECT_EQ(VORLA_CANVAS_RE(item)->x1, 1.0);
}

// An argument array is read by the types its records name: a record whose
// type is not the argument's refuses the whole array, nothing applied,
// rather than its value being read as the argument's type.
TEST(CanvasItem, ArgumentArrayOfAWrongTypeAppliesNothing) {
  CanvasWindow w(false);
  auto arg = [](const char *name, GtkType type) {
    GtkArg a;
    memset(&a, 0, sizeof a);
    a.name = const_cast<gchar *>(name);
    a.type = type;
    return a;
  };
  GtkArg int_x1 = arg("x1", GTK_TYPE_INT), int_color = arg("fill_color", GTK_TYPE_INT);
  GtkArg no_type = arg("x2", GTK_TYPE_INVALID), string_x2 = arg("x2", GTK_TYPE_STRING);
  GTK_VALUE_INT(int_x1) = 7;
  GTK_VALUE_INT(int_color) = 7;
  GTK_VALUE_STRING(string_x2) = const_cast<gchar *>("70");
  GtkArg good_x1 = arg("x1", GTK_TYPE_DOUBLE);
  GTK_VALUE_DOUBLE(good_x1) = 20.0;
  const struct {
    const char *what;
    std::vector<GtkArg> args;
    const char *named;
  } cases[] = {
      {"an int for a double", {int_x1}, "\"x1\""},
      {"an int for a string", {int_color}, "\"fill_color\""},
      {"no type", {good_x1, no_type}, "\"x2\""},
      {"a string for a double after a good one", {good_x1, string_x2}, "\"x2\""},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<GtkArg> args = c.args;
    VorlaCanvasItem *item = rect(w.root(), 1, 2, 3, 4);
    gulong pixel = VORLA_CANVAS_RE(item)->fill_pixel;
    LogCapture logs;
    vorla_canvas_item_setv(item, args.size(), args.data());
    EXPECT_TRUE(logs.contains("vorla_canvas_item_set(): "));
    EXPECT_TRUE(logs.contains(c.named));
    EXPECT_EQ(VORLA_CANVAS_RE(item)->x1, 1.0);
    EXPECT_EQ(VORLA_CANVAS_RE(item)->x2, 3.0);
    EXPECT_EQ(VORLA_CANVAS_RE(item)->fill_pixel, pixel);
    logs.clear();
    VorlaCanvasItem *made =
        vorla_canvas_item_newv(w.root(), vorla_canvas_rect_get_type(), args.size(), args.data());
    EXPECT_TRUE(logs.contains("vorla_canvas_item_construct(): "));
    EXPECT_EQ(VORLA_CANVAS_RE(made)->x1, 0.0);
    EXPECT_EQ(VORLA_CANVAS_RE(made)->x2, 0.0);
    EXPECT_FALSE(VORLA_CANVAS_RE(made)->fill_set);
    EXPECT_EQ(made->parent, VORLA_CANVAS_ITEM(w.root()));
  }
  // A record of a type derived from the argument's is the argument's.
  GtkWidget *button = gtk_button_new();
  GtkArg widget = arg("widget", GTK_TYPE_BUTTON);
  GTK_VALUE_OBJECT(widget) = GTK_OBJECT(button);
  VorlaCanvasItem *item =
      vorla_canvas_item_newv(w.root(), vorla_canvas_widget_get_type(), 1, &widget);
  EXPECT_EQ(VORLA_CANVAS_WIDGET(item)->widget, button);
}

// Setting arguments notifies their changes, and a "notify" handler may
// destroy the item (or its canvas): the set then goes on with an item that
// is gone, not freed, and leaves the rest of the canvas as it was.
void destroy_notified(GObject *object, GParamSpec *, gpointer) {
  gtk_object_destroy(GTK_OBJECT(object));
}

TEST(CanvasItem, ANotifyHandlerMayDestroyTheItemBeingSet) {
  for (bool array : {false, true}) {
    SCOPED_TRACE(array ? "vorla_canvas_item_setv" : "vorla_canvas_item_set");
    CanvasWindow w(false);
    VorlaCanvasItem *kept = rect(w.root(), 60, 60, 80, 80);
    VorlaCanvasItem *item = rect(w.root(), 10, 10, 50, 50);
    w.paint();
    g_signal_connect(item, "notify::x1", G_CALLBACK(destroy_notified), nullptr);
    if (array) {
      GtkArg arg;
      arg.type = GTK_TYPE_DOUBLE;
      arg.name = const_cast<gchar *>("x1");
      GTK_VALUE_DOUBLE(arg) = 20.0;
      vorla_canvas_item_setv(item, 1, &arg);
    } else {
      vorla_canvas_item_set(item, "x1", 20.0, NULL);
    }
    EXPECT_EQ(children(w.root()), std::vector<VorlaCanvasItem *>({kept}));
    w.paint();
  }
}

TEST(CanvasItem, StackingOrder) {
  CanvasWindow w(false);
  VorlaCanvasItem *a = rect(w.root(), 0, 0, 1, 1), *b = rect(w.root(), 0, 0, 1, 1),
                  *c = rect(w.root(), 0, 0, 1, 1);
  using V = std::vector<VorlaCanvasItem *>;
  vorla_canvas_item_raise(c, 1);  // already on top
  EXPECT_EQ(children(w.root()), (V{a, b, c}));
  vorla_canvas_item_lower(a, 1);  // already at the bottom
  EXPECT_EQ(children(w.root()), (V{a, b, c}));
  vorla_canvas_item_raise(a, 1);
  EXPECT_EQ(children(w.root()), (V{b, a, c}));
  vorla_canvas_item_raise(b, 10);
  EXPECT_EQ(children(w.root()), (V{a, c, b}));
  vorla_canvas_item_lower(b, 1);
  EXPECT_EQ(children(w.root()), (V{a, b, c}));
  vorla_canvas_item_lower(c, 5);
  EXPECT_EQ(children(w.root()), (V{c, a, b}));
  vorla_canvas_item_raise_to_top(c);
  EXPECT_EQ(children(w.root()), (V{a, b, c}));
  vorla_canvas_item_lower_to_bottom(b);
  EXPECT_EQ(children(w.root()), (V{b, a, c}));
  EXPECT_EQ(w.root()->item_list_end->data, c);
  LogCapture logs;
  vorla_canvas_item_raise(a, 0);
  EXPECT_TRUE(logs.contains("assertion `positions >= 1' failed."));
}

TEST(CanvasItem, MoveThenRotateComposesTranslation) {
  CanvasWindow w(false);
  VorlaCanvasItem *item = rect(w.root(), 0, 0, 1, 1);
  vorla_canvas_item_move(item, 10, 20);
  ASSERT_NE(item->xform, nullptr);
  EXPECT_EQ(GTK_OBJECT_FLAGS(item) & VORLA_CANVAS_ITEM_FULL_TRANSFORM, 0u);
  EXPECT_EQ(item->xform[0], 10.0);
  EXPECT_EQ(item->xform[1], 20.0);
  double rot[6];
  art_affine_rotate(rot, 90.0);
  vorla_canvas_item_affine_relative(item, rot);
  EXPECT_NE(GTK_OBJECT_FLAGS(item) & VORLA_CANVAS_ITEM_FULL_TRANSFORM, 0u);
  EXPECT_NEAR(item->xform[4], -20.0, 1e-9);
  EXPECT_NEAR(item->xform[5], 10.0, 1e-9);
  double x = 1, y = 0;
  vorla_canvas_item_i2w(item, &x, &y);
  EXPECT_NEAR(x, -20.0, 1e-9);
  EXPECT_NEAR(y, 11.0, 1e-9);
  vorla_canvas_item_w2i(item, &x, &y);
  EXPECT_NEAR(x, 1.0, 1e-9);
  EXPECT_NEAR(y, 0.0, 1e-9);
}

TEST(CanvasItem, NearIdentityAffineStaysTranslation) {
  CanvasWindow w(false);
  VorlaCanvasItem *item = rect(w.root(), 0, 0, 1, 1);
  const double almost[6] = {1 + 5e-7, 5e-7, -5e-7, 1 - 5e-7, 3, 4};
  vorla_canvas_item_affine_absolute(item, almost);
  EXPECT_EQ(GTK_OBJECT_FLAGS(item) & VORLA_CANVAS_ITEM_FULL_TRANSFORM, 0u);
  EXPECT_EQ(item->xform[0], 3.0);
  EXPECT_EQ(item->xform[1], 4.0);
  const double scale[6] = {2, 0, 0, 2, 1, 1};
  vorla_canvas_item_affine_absolute(item, scale);
  EXPECT_NE(GTK_OBJECT_FLAGS(item) & VORLA_CANVAS_ITEM_FULL_TRANSFORM, 0u);
  EXPECT_EQ(item->xform[0], 2.0);
}

// No affine stands for the identity: given as the absolute transform it
// puts the item back where its own coordinates place it in its group;
// composed onto the transform it changes nothing.
TEST(CanvasItem, NoAffineIsTheIdentity) {
  CanvasWindow w(true);
  VorlaCanvasGroup *g = group(w.root());
  vorla_canvas_item_move(VORLA_CANVAS_ITEM(g), 100, 50);
  VorlaCanvasItem *item = rect(g, 10, 10, 40, 40);
  double turn[6];
  art_affine_rotate(turn, 90.0);
  turn[4] = 200;
  vorla_canvas_item_affine_absolute(item, turn);
  w.paint();
  EXPECT_EQ(w.at(100 + 25, 50 + 25), w.background());
  const struct {
    const char *name;
    void (*set)(VorlaCanvasItem *, const double *);
    double x, y;  // where item point (1, 0) lies in the world
  } cases[] = {{"relative", vorla_canvas_item_affine_relative, 100 + 200, 50 + 1},
               {"absolute", vorla_canvas_item_affine_absolute, 100 + 1, 50}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    c.set(item, nullptr);
    double x = 1, y = 0;
    vorla_canvas_item_i2w(item, &x, &y);
    EXPECT_NEAR(x, c.x, 1e-9);
    EXPECT_NEAR(y, c.y, 1e-9);
  }
  w.paint();
  EXPECT_EQ(w.at(100 + 25, 50 + 25), 0x0000ffu);
  double x1, y1, x2, y2;
  vorla_canvas_item_get_bounds(item, &x1, &y1, &x2, &y2);
  EXPECT_EQ(x1, 10.0);
  EXPECT_EQ(y2, 40.0);
}

TEST(CanvasItem, PickReturnsUpperOfOverlappingItems) {
  CanvasWindow w(false);
  VorlaCanvasItem *lower = rect(w.root(), 10, 10, 50, 50);
  VorlaCanvasItem *upper = rect(w.root(), 40, 40, 80, 80);
  w.paint();
  EXPECT_EQ(vorla_canvas_get_item_at(w.canvas(), 45, 45), upper);
  EXPECT_EQ(vorla_canvas_get_item_at(w.canvas(), 20, 20), lower);
  EXPECT_EQ(vorla_canvas_get_item_at(w.canvas(), 150, 150), nullptr);
  vorla_canvas_item_hide(upper);
  EXPECT_EQ(vorla_canvas_get_item_at(w.canvas(), 45, 45), lower);
}

TEST(CanvasItem, GrabResults) {
  CanvasWindow w(false, 300, 200, true);
  VorlaCanvasItem *a = rect(w.root(), 10, 10, 50, 50), *b = rect(w.root(), 60, 60, 90, 90);
  w.paint();
  vorla_canvas_item_hide(b);
  EXPECT_EQ(vorla_canvas_item_grab(b, GDK_BUTTON_PRESS_MASK, nullptr, GDK_CURRENT_TIME), 3);
  EXPECT_EQ(w.canvas()->grab_item, nullptr);
  vorla_canvas_item_show(b);
  EXPECT_EQ(vorla_canvas_item_grab(a, GDK_BUTTON_PRESS_MASK, nullptr, GDK_CURRENT_TIME), 0);
  EXPECT_EQ(w.canvas()->grab_item, a);
  EXPECT_EQ(w.canvas()->pointer_item, a);
  EXPECT_TRUE(gdk_pointer_is_grabbed());
  EXPECT_EQ(vorla_canvas_item_grab(b, GDK_BUTTON_PRESS_MASK, nullptr, GDK_CURRENT_TIME), 1);
  // Destroying the item that holds the grab lets go of the pointer.
  gtk_object_destroy(GTK_OBJECT(a));
  EXPECT_EQ(w.canvas()->grab_item, nullptr);
  vorla_test::process_events();
  EXPECT_FALSE(gdk_pointer_is_grabbed());
}

// The item losing the focus may destroy the one that was to get it: the
// canvas then names no destroyed item as its focus item.
gboolean destroy_other_on_focus_out(VorlaCanvasItem *, GdkEvent *event, gpointer other) {
  if (event->type == GDK_FOCUS_CHANGE && !event->focus_change.in)
    gtk_object_destroy(GTK_OBJECT(other));
  return FALSE;
}

TEST(CanvasItem, AFocusOutHandlerMayDestroyTheItemToBeFocused) {
  CanvasWindow w(false);
  VorlaCanvasItem *a = rect(w.root(), 10, 10, 50, 50), *b = rect(w.root(), 60, 60, 90, 90);
  vorla_canvas_item_grab_focus(a);
  ASSERT_EQ(w.canvas()->focus_item, a);
  g_signal_connect(a, "event", G_CALLBACK(destroy_other_on_focus_out), b);
  vorla_canvas_item_grab_focus(b);
  EXPECT_NE(w.canvas()->focus_item, b);
  EXPECT_EQ(g_list_length(w.root()->item_list), 1u);
  // A key event finds no destroyed item to go to.
  vorla_test::send_key(w.widget(), GDK_a);
}

TEST(CanvasItem, ReparentIntoDescendantIsRefused) {
  CanvasWindow w(false);
  VorlaCanvasGroup *outer = group(w.root());
  VorlaCanvasGroup *inner = group(outer);
  LogCapture logs;
  vorla_canvas_item_reparent(VORLA_CANVAS_ITEM(outer), inner);
  EXPECT_TRUE(
      logs.contains("assertion `!is_descendant (VORLA_CANVAS_ITEM (new_group), item)' failed."));
  EXPECT_EQ(VORLA_CANVAS_ITEM(outer)->parent, VORLA_CANVAS_ITEM(w.root()));
  VorlaCanvasItem *r = rect(w.root(), 0, 0, 5, 5);
  vorla_canvas_item_reparent(r, inner);
  EXPECT_EQ(r->parent, VORLA_CANVAS_ITEM(inner));
  EXPECT_EQ(children(w.root()).size(), 1u);
}

// An item that waits for its update when it moves to another group gets
// it there: the new group is asked to update in turn, and later changes of
// the item reach the screen as well.
TEST(CanvasItem, AnItemReparentedWhileWaitingForItsUpdateGetsItInItsNewGroup) {
  CanvasWindow w(false);
  VorlaCanvasGroup *other = group(w.root());
  VorlaCanvasItem *changed = rect(w.root(), 100, 10, 120, 30);
  w.paint();
  struct Case {
    const char *what;
    VorlaCanvasItem *item;
  };
  // A new item waits for its first update; a changed one for its next.
  const Case cases[] = {{"new", rect(w.root(), 10, 10, 30, 30)}, {"changed", changed}};
  vorla_canvas_item_set(changed, "x2", 140.0, NULL);
  for (const Case &c : cases) {
    ASSERT_NE(GTK_OBJECT_FLAGS(c.item) & VORLA_CANVAS_ITEM_UPDATE_PENDING, 0u) << c.what;
    vorla_canvas_item_reparent(c.item, other);
  }
  w.paint();
  EXPECT_EQ(w.at(20, 20), 0x0000ffu);
  EXPECT_EQ(w.at(130, 20), 0x0000ffu);
  for (const Case &c : cases)
    EXPECT_EQ(GTK_OBJECT_FLAGS(c.item) & VORLA_CANVAS_ITEM_UPDATE_PENDING, 0u) << c.what;
  vorla_canvas_item_set(cases[0].item, "x2", 60.0, NULL);
  w.paint();
  EXPECT_EQ(w.at(50, 20), 0x0000ffu);
}

TEST(CanvasItem, HiddenChildrenLeaveGroupBoundsEmptyButNotUpdateBox) {
  CanvasWindow w(false);
  VorlaCanvasGroup *g = group(w.root());
  VorlaCanvasItem *r = rect(g, 10, 10, 20, 20);
  vorla_canvas_item_hide(r);
  w.paint();
  double x1 = -1, y1 = -1, x2 = -1, y2 = -1;
  vorla_canvas_item_get_bounds(VORLA_CANVAS_ITEM(g), &x1, &y1, &x2, &y2);
  EXPECT_EQ(x1, 0.0);
  EXPECT_EQ(x2, 0.0);
  EXPECT_LT(VORLA_CANVAS_ITEM(g)->x1, 10.0);
  EXPECT_GT(VORLA_CANVAS_ITEM(g)->x2, 20.0);
}

TEST(CanvasWidgetDeathTest, DestroyingTheRootAloneIsFatal) {
  EXPECT_DEATH(
      {
        GtkWidget *canvas = vorla_canvas_new();
        gtk_object_destroy(GTK_OBJECT(vorla_canvas_root(VORLA_CANVAS(canvas))));
      },
      "Eeeek, root item 0x[0-9a-f]+ of canvas 0x[0-9a-f]+ was destroyed!");
}

TEST(CanvasWidget, DestroyingTheCanvasDestroysItsItems) {
  GtkWidget *canvas = vorla_canvas_new();
  g_object_ref_sink(canvas);
  VorlaCanvasItem *item = rect(vorla_canvas_root(VORLA_CANVAS(canvas)), 0, 0, 5, 5);
  g_object_ref(item);
  gtk_widget_destroy(canvas);
  EXPECT_EQ(item->parent, nullptr);
  g_object_unref(item);
  g_object_unref(canvas);
}

// Closes the window the data points at, once.
void close_window(GtkObject *, gpointer data) {
  auto **window = static_cast<GtkWidget **>(data);
  if (GtkWidget *w = *window) {
    *window = nullptr;
    gtk_widget_destroy(w);
  }
}

// The destroy of an item runs application code before the item's own
// shutdown: a group destroys its children, a widget item its widget. A
// "destroy" handler there may close the canvas's window; the item's
// shutdown then still finds its canvas.
TEST(CanvasItem, AHandlerRunByAnItemsDestroyMayCloseTheCanvasWindow) {
  for (bool group_of_child : {true, false}) {
    SCOPED_TRACE(group_of_child ? "a group and its child" : "a widget item and its widget");
    bool finalized = false;
    GtkWidget *window = nullptr, *to_close = nullptr;
    {
      CanvasWindow w(false);
      window = GTK_WIDGET(g_object_ref(w.window()));
      to_close = window;
      VorlaCanvasItem *item;
      if (group_of_child) {
        VorlaCanvasGroup *g = group(w.root());
        g_signal_connect(rect(g, 0, 0, 5, 5), "destroy", G_CALLBACK(close_window), &to_close);
        item = VORLA_CANVAS_ITEM(g);
      } else {
        GtkWidget *button = gtk_button_new();
        g_signal_connect(button, "destroy", G_CALLBACK(close_window), &to_close);
        item = vorla_canvas_item_new(w.root(), vorla_canvas_widget_get_type(), "widget", button,
                                     "width", 20.0, "height", 20.0, NULL);
      }
      g_object_weak_ref(
          G_OBJECT(item), [](gpointer data, GObject *) { *static_cast<bool *>(data) = true; },
          &finalized);
      w.paint();
      LogCapture log;
      gtk_object_destroy(GTK_OBJECT(item));
      vorla_test::process_events();
      EXPECT_EQ(to_close, nullptr);
      EXPECT_TRUE(finalized);
      for (const auto &r : log.records()) ADD_FAILURE() << r.domain << ": " << r.message;
    }
    g_object_unref(window);
  }
}

// The application may hold a canvas and its items past their destroy (a
// viewer whose window the user closed): the calls it goes on making do
// nothing, and none schedules an idle pass, which could run after the
// canvas's end.
TEST(CanvasWidget, CallsOnADestroyedCanvasStillHeldDoNothing) {
  enum Call { kUpdateNow, kRegion, kZoom, kItemAt, kMoveItem, kRedrawArea };
  for (Call call : {kUpdateNow, kRegion, kZoom, kItemAt, kMoveItem, kRedrawArea}) {
    SCOPED_TRACE(call);
    GtkWidget *window = nullptr;
    VorlaCanvas *c = nullptr;
    VorlaCanvasItem *item = nullptr;
    {
      CanvasWindow w(false);
      window = GTK_WIDGET(g_object_ref(w.window()));
      c = VORLA_CANVAS(g_object_ref(w.canvas()));
      item = VORLA_CANVAS_ITEM(g_object_ref(rect(w.root(), 10, 10, 50, 50)));
      w.paint();
      if (call == kUpdateNow) vorla_canvas_item_move(item, 5, 5);  // an update waits
      gtk_widget_destroy(window);
    }
    LogCapture log;
    switch (call) {
      case kUpdateNow: vorla_canvas_update_now(c); break;
      case kRegion: vorla_canvas_set_scroll_region(c, 10, 10, 100, 100); break;
      case kZoom: vorla_canvas_set_pixels_per_unit(c, 2.0); break;
      case kItemAt: EXPECT_EQ(vorla_canvas_get_item_at(c, 20, 20), nullptr); break;
      case kMoveItem: vorla_canvas_item_move(item, 5, 5); break;
      case kRedrawArea: {
        ArtIRect r = {10, 10, 50, 50};
        vorla_canvas_request_redraw_uta(c, art_uta_from_irect(&r));
        break;
      }
    }
    EXPECT_EQ(c->idle_tag, 0u);
    EXPECT_EQ(c->pending_area, nullptr);
    vorla_test::process_events();
    EXPECT_TRUE(log.records().empty());
    g_object_unref(item);
    g_object_unref(c);
    g_object_unref(window);
  }
}

// Every public call on a destroyed canvas still held, and on a destroyed
// item still held, the item's canvas destroyed with it or not: each does
// nothing, or gives its neutral value, and says nothing; a second destroy
// is one of these calls.
struct Held {
  VorlaCanvas *canvas;
  VorlaCanvasGroup *group, *other;  // the item's group, and one beside it
  VorlaCanvasItem *item;
};
TEST(CanvasWidget, EveryCallOnADestroyedCanvasOrItemStillHeldIsQuiet) {
  using Call = std::function<void(Held &)>;
  static const double shift[6] = {1, 0, 0, 1, 5, 5};
  const struct {
    const char *name;
    Call call;
  } calls[] = {
      {"item set", [](Held &h) { vorla_canvas_item_set(h.item, "x2", 70.0, NULL); }},
      {"item affine_relative", [](Held &h) { vorla_canvas_item_affine_relative(h.item, shift); }},
      {"item affine_absolute", [](Held &h) { vorla_canvas_item_affine_absolute(h.item, shift); }},
      {"item move", [](Held &h) { vorla_canvas_item_move(h.item, 3, 3); }},
      {"item raise", [](Held &h) { vorla_canvas_item_raise(h.item, 1); }},
      {"item lower", [](Held &h) { vorla_canvas_item_lower(h.item, 1); }},
      {"item raise_to_top", [](Held &h) { vorla_canvas_item_raise_to_top(h.item); }},
      {"item lower_to_bottom", [](Held &h) { vorla_canvas_item_lower_to_bottom(h.item); }},
      {"item show", [](Held &h) { vorla_canvas_item_show(h.item); }},
      {"item hide", [](Held &h) { vorla_canvas_item_hide(h.item); }},
      {"item grab",
       [](Held &h) {
         int r = vorla_canvas_item_grab(h.item, GDK_BUTTON_RELEASE_MASK, nullptr, GDK_CURRENT_TIME);
         EXPECT_NE(r, GDK_GRAB_SUCCESS);
       }},
      {"item ungrab", [](Held &h) { vorla_canvas_item_ungrab(h.item, GDK_CURRENT_TIME); }},
      {"item i2w_affine",
       [](Held &h) {
         double a[6];
         vorla_canvas_item_i2w_affine(h.item, a);
       }},
      {"item i2c_affine",
       [](Held &h) {
         double a[6];
         vorla_canvas_item_i2c_affine(h.item, a);
       }},
      {"item i2w and w2i",
       [](Held &h) {
         double x = 1, y = 1;
         vorla_canvas_item_i2w(h.item, &x, &y);
         vorla_canvas_item_w2i(h.item, &x, &y);
       }},
      {"item reparent", [](Held &h) { vorla_canvas_item_reparent(h.item, h.other); }},
      {"item grab_focus", [](Held &h) { vorla_canvas_item_grab_focus(h.item); }},
      {"item get_bounds",
       [](Held &h) {
         double x1, y1, x2, y2;
         vorla_canvas_item_get_bounds(h.item, &x1, &y1, &x2, &y2);
       }},
      {"item request_update", [](Held &h) { vorla_canvas_item_request_update(h.item); }},
      {"group child_bounds", [](Held &h) { vorla_canvas_group_child_bounds(h.group, h.item); }},
      {"item destroy again", [](Held &h) { gtk_object_destroy(GTK_OBJECT(h.item)); }},
      {"canvas root", [](Held &h) { vorla_canvas_root(h.canvas); }},
      {"canvas scroll region",
       [](Held &h) {
         double x1, y1, x2, y2;
         vorla_canvas_set_scroll_region(h.canvas, 0, 0, 400, 400);
         vorla_canvas_get_scroll_region(h.canvas, &x1, &y1, &x2, &y2);
       }},
      {"canvas scroll_to", [](Held &h) { vorla_canvas_scroll_to(h.canvas, 20, 20); }},
      {"canvas get_scroll_offsets",
       [](Held &h) {
         int x, y;
         vorla_canvas_get_scroll_offsets(h.canvas, &x, &y);
       }},
      {"canvas request_redraw",
       [](Held &h) { vorla_canvas_request_redraw(h.canvas, 0, 0, 50, 50); }},
      {"canvas conversions",
       [](Held &h) {
         double a[6], wx, wy, cx, cy;
         int ix, iy;
         vorla_canvas_w2c_affine(h.canvas, a);
         vorla_canvas_w2c(h.canvas, 5, 5, &ix, &iy);
         vorla_canvas_w2c_d(h.canvas, 5, 5, &cx, &cy);
         vorla_canvas_c2w(h.canvas, 5, 5, &wx, &wy);
         vorla_canvas_window_to_world(h.canvas, 5, 5, &wx, &wy);
         vorla_canvas_world_to_window(h.canvas, 5, 5, &wx, &wy);
       }},
      {"canvas get_color",
       [](Held &h) {
         GdkColor color;
         vorla_canvas_get_color(h.canvas, "red", &color);
       }},
      {"canvas set_stipple_origin",
       [](Held &h) {
         GdkGC *gc = gdk_gc_new(gdk_get_default_root_window());
         vorla_canvas_set_stipple_origin(h.canvas, gc);
         g_object_unref(gc);
       }},
      {"canvas destroy again", [](Held &h) { gtk_object_destroy(GTK_OBJECT(h.canvas)); }},
  };
  for (bool whole_canvas : {true, false})
    for (const auto &c : calls) {
      // The calls on the canvas itself are for a destroyed canvas only.
      if (!whole_canvas && g_str_has_prefix(c.name, "canvas")) continue;
      SCOPED_TRACE(std::string(c.name) +
                   (whole_canvas ? ", the canvas destroyed" : ", the item destroyed"));
      GtkWidget *window = nullptr;
      Held h{};
      {
        CanvasWindow w(false);
        window = GTK_WIDGET(g_object_ref(w.window()));
        h.canvas = VORLA_CANVAS(g_object_ref(w.canvas()));
        h.group = VORLA_CANVAS_GROUP(g_object_ref(group(w.root())));
        h.other = VORLA_CANVAS_GROUP(g_object_ref(group(w.root())));
        h.item = VORLA_CANVAS_ITEM(g_object_ref(rect(h.group, 10, 10, 50, 50)));
        rect(h.group, 20, 20, 60, 60);
        w.paint();
        if (whole_canvas) {
          gtk_widget_destroy(window);
        } else {
          gtk_object_destroy(GTK_OBJECT(h.item));
          w.paint();
        }
        LogCapture log;
        c.call(h);
        c.call(h);
        vorla_test::process_events();
        if (!whole_canvas) w.paint();
        for (const auto &r : log.records()) ADD_FAILURE() << r.message;
      }
      g_object_unref(h.item);
      g_object_unref(h.other);
      g_object_unref(h.group);
      g_object_unref(h.canvas);
      g_object_unref(window);
    }
}

// The items of a destroyed canvas that the application still holds, with
// or without the canvas, go on taking colours in each form and giving them
// back.
TEST(CanvasWidget, ItemsOfADestroyedCanvasStillHeldTakeAndGiveColours) {
  const struct {
    GType (*type)();
    const char *name, *gdk, *rgba;
  } cases[] = {
      {vorla_canvas_line_get_type, "fill_color", "fill_color_gdk", "fill_color_rgba"},
      {vorla_canvas_polygon_get_type, "outline_color", "outline_color_gdk", "fill_color_rgba"},
      {vorla_canvas_rect_get_type, "fill_color", "fill_color_gdk", "outline_color_rgba"},
      {vorla_canvas_text_get_type, "fill_color", "fill_color_gdk", "fill_color_rgba"},
  };
  for (bool hold_canvas : {true, false})
    for (const auto &c : cases) {
      SCOPED_TRACE(hold_canvas ? "canvas held" : "item alone held");
      SCOPED_TRACE(g_type_name(c.type()));
      VorlaCanvas *canvas = nullptr;
      VorlaCanvasItem *item = nullptr;
      {
        CanvasWindow w(false);
        if (hold_canvas) canvas = VORLA_CANVAS(g_object_ref(w.canvas()));
        item = VORLA_CANVAS_ITEM(g_object_ref(vorla_canvas_item_new(w.root(), c.type(), NULL)));
      }
      LogCapture log;
      GdkColor red = {0, 0xffff, 0, 0};
      vorla_canvas_item_set(item, c.name, "red", c.rgba, 0x00ff00ffu, NULL);
      vorla_canvas_item_set(item, c.gdk, &red, NULL);
      GdkColor *read = nullptr;
      g_object_get(item, c.gdk, &read, NULL);
      EXPECT_NE(read, nullptr);
      if (read) gdk_color_free(read);
      EXPECT_EQ(log.count(G_LOG_LEVEL_CRITICAL), 0u);
      g_object_unref(item);
      if (canvas) g_object_unref(canvas);
    }
}

// On another display, on a screen of another depth, the canvas paints its
// background and its shapes in their colours there, in both modes.
TEST(CanvasWidget, OnAnotherDisplayTheColoursAreThoseOfItsScreen) {
  GdkScreen *screen = vorla_test::second_display_screen();
  // 16 bits keep 5 or 6 bits of a channel: near is right.
  auto near = [](guint32 c, guint32 want) {
    for (int shift : {16, 8, 0})
      if (abs(int((c >> shift) & 0xff) - int((want >> shift) & 0xff)) > 8) return false;
    return true;
  };
  for (bool antialiased : {false, true}) {
    SCOPED_TRACE(antialiased ? "anti-aliased" : "plain");
    CanvasWindow w(antialiased, 300, 200, false, screen);
    rect(w.root(), 0, 0, 10, 10);
    w.paint();
    EXPECT_PRED2(near, w.at(5, 5), 0x0000ffu);
    EXPECT_PRED2(near, w.at(100, 100), w.background());
  }
}

TEST(CanvasWidget, SmallRegionIsCentred) {
  CanvasWindow w(false, 300, 200);
  vorla_canvas_set_scroll_region(w.canvas(), 0, 0, 100, 1000);
  w.paint();
  EXPECT_EQ(w.canvas()->center_x_offset, 100);
  int cx, cy;
  vorla_canvas_get_scroll_offsets(w.canvas(), &cx, &cy);
  EXPECT_EQ(cx, 0);
  // A shape at the region's left edge shows 100 pixels into the window.
  VorlaCanvasItem *r = rect(w.root(), 0, 0, 10, 10);
  w.paint();
  EXPECT_EQ(w.at(105, 5), 0x0000ffu);
  EXPECT_EQ(w.at(95, 5), w.background());
  EXPECT_EQ(vorla_canvas_get_item_at(w.canvas(), 5, 5), r);
  // Window and world coordinates take the centring into account, both
  // ways, across and down (a region lower than the window is centred too).
  vorla_canvas_set_scroll_region(w.canvas(), 0, 0, 1000, 100);
  w.paint();
  const struct {
    double world_x, world_y, window_x, window_y;
  } points[] = {{5, 5, 5, 55}, {0, 0, 0, 50}, {0, 100, 0, 150}};
  for (const auto &p : points) {
    double x, y;
    vorla_canvas_world_to_window(w.canvas(), p.world_x, p.world_y, &x, &y);
    EXPECT_DOUBLE_EQ(x, p.window_x) << p.world_x << "," << p.world_y;
    EXPECT_DOUBLE_EQ(y, p.window_y) << p.world_x << "," << p.world_y;
    vorla_canvas_window_to_world(w.canvas(), p.window_x, p.window_y, &x, &y);
    EXPECT_DOUBLE_EQ(x, p.world_x) << p.window_x << "," << p.window_y;
    EXPECT_DOUBLE_EQ(y, p.world_y) << p.window_x << "," << p.window_y;
  }
  vorla_canvas_set_scroll_region(w.canvas(), 0, 0, 100, 1000);
  w.paint();
  double x, y;
  vorla_canvas_window_to_world(w.canvas(), 105, 5, &x, &y);
  EXPECT_DOUBLE_EQ(x, 5);
  EXPECT_DOUBLE_EQ(y, 5);
}

TEST(CanvasWidget, ScrollingIsClamped) {
  CanvasWindow w(false, 300, 200);
  vorla_canvas_set_scroll_region(w.canvas(), 0, 0, 1000, 800);
  const struct {
    int x, y, want_x, want_y;
  } cases[] = {{50, 60, 50, 60}, {5000, 5000, 700, 600}, {-20, -5, 0, 0}, {700, 600, 700, 600}};
  for (const auto &c : cases) {
    vorla_canvas_scroll_to(w.canvas(), c.x, c.y);
    int x, y;
    vorla_canvas_get_scroll_offsets(w.canvas(), &x, &y);
    EXPECT_EQ(x, c.want_x);
    EXPECT_EQ(y, c.want_y);
  }
  // What shows after a scroll is the scrolled-to part of the region.
  vorla_canvas_scroll_to(w.canvas(), 500, 400);
  rect(w.root(), 510, 410, 530, 430);
  w.paint();
  EXPECT_EQ(w.at(20, 20), 0x0000ffu);
  EXPECT_EQ(w.at(40, 40), w.background());
}

// A value a caller writes into either of the canvas's adjustments before
// the region or past its end (or beyond any int) shows the nearest end of
// the region, and the adjustment is put back there: the layout's own
// adjustments, and those of a scrolled window that replaced them, while
// the replaced ones, still held, move the canvas no more.
TEST(CanvasWidget, AnAdjustmentValueOutsideTheRegionShowsItsNearestEnd) {
  for (bool scrolled : {false, true}) {
    SCOPED_TRACE(scrolled ? "in a scrolled window" : "alone");
    GtkWidget *window = gtk_offscreen_window_new();
    gtk_container_set_border_width(GTK_CONTAINER(window), 2);
    GtkWidget *widget = vorla_canvas_new();
    GtkLayout *layout = GTK_LAYOUT(widget);
    GtkAdjustment *first[2] = {layout->hadjustment, layout->vadjustment};
    for (GtkAdjustment *adj : first) g_object_ref(adj);
    gtk_widget_set_size_request(widget, 300, 200);
    if (scrolled) {
      GtkWidget *sw = gtk_scrolled_window_new(nullptr, nullptr);
      gtk_container_add(GTK_CONTAINER(sw), widget);
      gtk_container_add(GTK_CONTAINER(window), sw);
      ASSERT_NE(layout->hadjustment, first[0]);
    } else {
      gtk_container_add(GTK_CONTAINER(window), widget);
    }
    vorla_test::show_and_wait(window);
    vorla_canvas_set_scroll_region(VORLA_CANVAS(widget), 0, 0, 1000, 800);
    int w = widget->allocation.width, h = widget->allocation.height;
    // What the window shows: the drawing window's place in the widget.
    auto shown = [&](bool vertical) {
      int x = 0, y = 0;
      gdk_window_get_position(layout->bin_window, &x, &y);
      return -(vertical ? y : x);
    };
    vorla_test::expect_values_outside_show_the_nearest_end(layout->hadjustment, 0, 1000 - w,
                                                           [&] { return shown(false); });
    vorla_test::expect_values_outside_show_the_nearest_end(layout->vadjustment, 0, 800 - h,
                                                           [&] { return shown(true); });
    if (scrolled) {
      vorla_canvas_scroll_to(VORLA_CANVAS(widget), 100, 100);
      for (GtkAdjustment *adj : first) {
        adj->value = 1e12;
        gtk_adjustment_value_changed(adj);
        EXPECT_EQ(adj->value, 1e12);
      }
      EXPECT_EQ(shown(false), 100);
      EXPECT_EQ(shown(true), 100);
    }
    gtk_widget_destroy(window);
    for (GtkAdjustment *adj : first) g_object_unref(adj);
  }
}

// The canvas's adjustments may outlive it (a scrollbar shares them, a
// caller holds them): moved after the canvas is gone, they run nothing of
// it on freed memory.
TEST(CanvasWidget, AdjustmentsHeldPastTheCanvasMoveNothingOfIt) {
  vorla_type_init();
  GtkWidget *window = gtk_offscreen_window_new();
  gtk_container_set_border_width(GTK_CONTAINER(window), 2);
  GtkWidget *widget = vorla_canvas_new();
  gtk_widget_set_size_request(widget, 300, 200);
  gtk_container_add(GTK_CONTAINER(window), widget);
  vorla_test::show_and_wait(window);
  vorla_canvas_set_scroll_region(VORLA_CANVAS(widget), 0, 0, 1000, 800);
  GtkAdjustment *held[2] = {GTK_LAYOUT(widget)->hadjustment, GTK_LAYOUT(widget)->vadjustment};
  for (GtkAdjustment *adj : held) g_object_ref(adj);
  vorla_test::LogCapture log;
  gtk_widget_destroy(window);
  vorla_test::process_events();
  for (GtkAdjustment *adj : held) {
    gtk_adjustment_set_value(adj, 100);
    adj->upper = 2000;
    gtk_adjustment_changed(adj);
    g_object_unref(adj);
  }
  EXPECT_TRUE(log.records().empty()) << log.records().front().message;
}

TEST(CanvasWidget, NewRegionOriginMovesAntialiasedItems) {
  CanvasWindow w(true, 300, 200);
  rect(w.root(), 10, 10, 30, 30);
  w.paint();
  ASSERT_EQ(w.at(20, 20), 0x0000ffu);
  vorla_canvas_set_scroll_region(w.canvas(), -50, 0, 250, 200);
  w.paint();
  EXPECT_EQ(w.at(70, 20), 0x0000ffu);
  EXPECT_EQ(w.at(20, 20), w.background());
}

TEST(CanvasGroup, PositionArgumentsMoveTheChildren) {
  CanvasWindow w(false, 300, 200);
  VorlaCanvasGroup *g = group(w.root());
  rect(g, 10, 10, 30, 30);
  w.paint();
  ASSERT_EQ(w.at(20, 20), 0x0000ffu);
  vorla_canvas_item_set(VORLA_CANVAS_ITEM(g), "x", 100.0, "y", 50.0, NULL);
  double x = 0, y = 0;
  g_object_get(g, "x", &x, "y", &y, NULL);
  EXPECT_EQ(x, 100.0);
  EXPECT_EQ(y, 50.0);
  w.paint();
  EXPECT_EQ(w.at(120, 70), 0x0000ffu);
  EXPECT_EQ(w.at(20, 20), w.background());
}

TEST(CanvasWidget, RedrawRequestsMergeIntoOnePendingRepaint) {
  CanvasWindow w(false, 300, 200);
  VorlaCanvas *c = w.canvas();
  ASSERT_FALSE(c->redraw_pending);
  vorla_canvas_request_redraw(c, 10, 10, 10, 50);    // empty
  vorla_canvas_request_redraw(c, 400, 10, 500, 50);  // outside the window
  EXPECT_FALSE(c->redraw_pending);
  EXPECT_EQ(c->idle_tag, 0u);
  vorla_canvas_request_redraw(c, 10, 10, 20, 20);
  guint tag = c->idle_tag;
  EXPECT_NE(tag, 0u);
  vorla_canvas_request_redraw(c, 100, 100, 120, 120);
  EXPECT_EQ(c->idle_tag, tag);
  ASSERT_NE(c->pending_area, nullptr);
  vorla_canvas_update_now(c);
  EXPECT_FALSE(c->redraw_pending);
  EXPECT_EQ(c->pending_area, nullptr);
  EXPECT_EQ(c->idle_tag, 0u);
}

// An update pass that queues the first repaint paints it in the same run
// and leaves no callback behind: a canvas destroyed afterwards has no
// callback left to reach it.
// A scroll far across a large region before the waiting repaint ran: the
// area waiting is far from the one the scroll shows, and both are
// repainted without joining everything between them.
TEST(CanvasWidget, RepaintsWaitingFarApartAreJoinedWithoutTheSpaceBetween) {
  CanvasWindow w(false, 300, 200);
  const double far = 1e8;
  vorla_canvas_set_scroll_region(w.canvas(), 0, 0, far, far);
  rect(w.root(), far - 290, far - 190, far - 270, far - 170);
  w.paint();
  vorla_canvas_request_redraw(w.canvas(), 0, 0, 300, 200);
  vorla_canvas_scroll_to(w.canvas(), int(far) - 300, int(far) - 200);
  vorla_canvas_request_redraw(w.canvas(), int(far) - 300, int(far) - 200, int(far), int(far));
  EXPECT_TRUE(w.canvas()->redraw_pending);
  w.paint();
  EXPECT_EQ(w.at(20, 20), 0x0000ffu);
  EXPECT_EQ(w.at(40, 40), w.background());
}

TEST(CanvasWidget, AnUpdatePassLeavesNoCallbackBehind) {
  CanvasWindow w(false, 300, 200);
  VorlaCanvas *c = w.canvas();
  VorlaCanvasItem *r = rect(w.root(), 10, 10, 30, 30);
  w.paint();
  vorla_canvas_item_request_update(r);
  ASSERT_TRUE(c->update_pending);
  ASSERT_FALSE(c->redraw_pending);
  vorla_canvas_update_now(c);
  EXPECT_FALSE(c->update_pending);
  EXPECT_FALSE(c->redraw_pending);
  EXPECT_EQ(c->idle_tag, 0u);
  guint tag = c->idle_tag;
  g_object_ref(c);
  gtk_widget_destroy(w.widget());
  EXPECT_EQ(c->idle_tag, 0u);
  if (tag) {
    EXPECT_EQ(g_main_context_find_source_by_id(nullptr, tag), nullptr);
  }
  g_object_unref(c);
}

// A handler that the idle pass runs (the re-pick's enter, here) may
// destroy the canvas's window: the canvas lasts until the pass is done
// with it, and goes afterwards.
struct PassDestroy {
  GtkWidget *window;
  bool finalized = false;
  bool finalized_in_handler = false;
  int enters = 0;
};
gboolean destroy_window_on_enter(VorlaCanvasItem *, GdkEvent *event, gpointer data) {
  auto *d = static_cast<PassDestroy *>(data);
  if (event->type != GDK_ENTER_NOTIFY || d->enters++) return FALSE;
  gtk_widget_destroy(d->window);
  d->finalized_in_handler = d->finalized;
  return TRUE;
}

// A 200 x 200 canvas shown in a window of its own, d.window, with the
// scroll region (0, 0) to (size, size).
VorlaCanvas *canvas_in_window(PassDestroy &d, double size) {
  vorla_type_init();
  d.window = vorla_test::test_toplevel(false, 200, 200);
  // A border leaves the toplevel something of its own to expose.
  gtk_container_set_border_width(GTK_CONTAINER(d.window), 2);
  GtkWidget *widget = vorla_canvas_new();
  VorlaCanvas *c = VORLA_CANVAS(widget);
  gtk_widget_set_size_request(widget, 200, 200);
  gtk_container_add(GTK_CONTAINER(d.window), widget);
  vorla_canvas_set_scroll_region(c, 0, 0, size, size);
  vorla_test::show_and_wait(d.window);
  return c;
}

TEST(CanvasWidget, AHandlerOfTheIdlePassMayDestroyTheCanvas) {
  PassDestroy d;
  VorlaCanvas *c = canvas_in_window(d, 200);
  vorla_canvas_update_now(c);
  // Object data goes at finalization (weak references go at destroy).
  g_object_set_data_full(G_OBJECT(c), "test-finalized", &d,
                         [](gpointer data) { static_cast<PassDestroy *>(data)->finalized = true; });
  // The pointer rests over the place where the item comes: the pass that
  // updates it picks it and sends it an enter.
  vorla_test::send_motion(c, 50, 50, 0);
  VorlaCanvasItem *r = rect(vorla_canvas_root(c), 10, 10, 100, 100);
  g_signal_connect(r, "event", G_CALLBACK(destroy_window_on_enter), &d);
  for (int i = 0; i < 200 && !d.finalized; ++i) {
    vorla_test::process_events();
    g_usleep(1000);
  }
  EXPECT_EQ(d.enters, 1);
  EXPECT_FALSE(d.finalized_in_handler);
  EXPECT_TRUE(d.finalized);
  if (!d.enters) gtk_widget_destroy(d.window);
  vorla_test::process_events();
  if (!d.finalized) g_object_steal_data(G_OBJECT(c), "test-finalized");
}

// A handler of the canvas's scroll adjustments (a viewer's, that closes
// its window at the end of the document) may destroy the canvas while a
// scroll, a new region or a new zoom moves them: the operation touches the
// canvas no more.
void destroy_window_once(GtkAdjustment *, PassDestroy *d) {
  if (d->enters++ == 0) gtk_widget_destroy(d->window);
}

TEST(CanvasWidget, AScrollHandlerMayDestroyTheCanvas) {
  enum Action { kScroll, kRegion, kZoom };
  for (Action action : {kScroll, kRegion, kZoom}) {
    SCOPED_TRACE(action);
    PassDestroy d;
    VorlaCanvas *c = canvas_in_window(d, 1000);
    vorla_canvas_scroll_to(c, 300, 300);
    g_object_set_data_full(G_OBJECT(c), "test-finalized", &d, [](gpointer data) {
      static_cast<PassDestroy *>(data)->finalized = true;
    });
    g_signal_connect(GTK_LAYOUT(c)->hadjustment, "value_changed", G_CALLBACK(destroy_window_once),
                     &d);
    LogCapture log;
    switch (action) {
      case kScroll: vorla_canvas_scroll_to(c, 500, 500); break;
      case kRegion: vorla_canvas_set_scroll_region(c, 0, 0, 400, 400); break;
      case kZoom: vorla_canvas_set_pixels_per_unit(c, 2.0); break;
    }
    EXPECT_EQ(d.enters, 1);
    EXPECT_TRUE(d.finalized);
    for (const auto &r : log.records()) ADD_FAILURE() << r.domain << ": " << r.message;
    if (!d.enters) gtk_widget_destroy(d.window);
    vorla_test::process_events();
    if (!d.finalized) g_object_steal_data(G_OBJECT(c), "test-finalized");
  }
}

// Rectangles that ask for a repaint from their draw or render, once
// each time asked_while_painting is set, as an item that animates does.
bool asked_while_painting = false;
void (*real_draw)(VorlaCanvasItem *, GdkDrawable *, int, int, int, int);
void (*real_render)(VorlaCanvasItem *, VorlaCanvasBuf *);
void ask_while_painting(VorlaCanvasItem *item) {
  if (!asked_while_painting) return;
  asked_while_painting = false;
  vorla_canvas_request_redraw(item->canvas, 0, 0, 40, 40);
}
void asking_draw(VorlaCanvasItem *item, GdkDrawable *d, int x, int y, int width, int height) {
  ask_while_painting(item);
  real_draw(item, d, x, y, width, height);
}
void asking_render(VorlaCanvasItem *item, VorlaCanvasBuf *buf) {
  ask_while_painting(item);
  real_render(item, buf);
}

// A repaint asked for while the canvas paints is kept for the next pass.
TEST(CanvasWidget, ARepaintAskedForWhilePaintingWaitsForTheNextPass) {
  auto *klass = static_cast<VorlaCanvasItemClass *>(g_type_class_ref(vorla_canvas_rect_get_type()));
  real_draw = klass->draw;
  real_render = klass->render;
  klass->draw = asking_draw;
  klass->render = asking_render;
  for (bool antialiased : {false, true}) {
    CanvasWindow w(antialiased);
    VorlaCanvas *c = w.canvas();
    rect(w.root(), 10, 10, 30, 30);
    w.paint();
    asked_while_painting = true;
    vorla_canvas_request_redraw(c, 0, 0, 50, 50);
    vorla_canvas_update_now(c);
    EXPECT_FALSE(asked_while_painting) << antialiased;
    EXPECT_TRUE(c->redraw_pending) << antialiased;
    EXPECT_NE(c->idle_tag, 0u) << antialiased;
    w.paint();
    EXPECT_FALSE(c->redraw_pending) << antialiased;
    EXPECT_EQ(c->idle_tag, 0u) << antialiased;
    EXPECT_EQ(w.at(20, 20), 0x0000ffu) << antialiased;
  }
  klass->draw = real_draw;
  klass->render = real_render;
  g_type_class_unref(klass);
}

TEST(CanvasWidget, UpdateLeftPendingAtUnmapRunsAfterMapping) {
  CanvasWindow w(false, 300, 200);
  VorlaCanvasItem *r = rect(w.root(), 10, 10, 30, 30);
  gtk_widget_hide(w.widget());
  EXPECT_EQ(w.canvas()->idle_tag, 0u);
  EXPECT_TRUE(w.canvas()->update_pending);
  gtk_widget_show(w.widget());
  w.paint();
  EXPECT_FALSE(w.canvas()->update_pending);
  EXPECT_EQ(GTK_OBJECT_FLAGS(r) & VORLA_CANVAS_ITEM_UPDATE_PENDING, 0u);
  EXPECT_EQ(w.at(20, 20), 0x0000ffu);
}

TEST(CanvasPaths, ReplacingAPathQueuesBothAreas) {
  CanvasWindow w(true, 300, 200);
  VorlaCanvas *c = w.canvas();
  ArtVpath square[] = {{ART_MOVETO, 10, 10}, {ART_LINETO, 40, 10}, {ART_LINETO, 40, 40},
                       {ART_LINETO, 10, 40}, {ART_LINETO, 10, 10}, {ART_END, 0, 0}};
  ArtSVP *path = nullptr;
  vorla_canvas_update_svp(c, &path, art_svp_from_vpath(square));
  EXPECT_NE(path, nullptr);
  EXPECT_TRUE(c->redraw_pending);  // the first path queues its own area
  vorla_canvas_update_now(c);
  ASSERT_FALSE(c->redraw_pending);
  vorla_canvas_update_svp(c, &path, nullptr);
  EXPECT_EQ(path, nullptr);
  EXPECT_TRUE(c->redraw_pending);  // the old area
  vorla_canvas_update_now(c);
}

// Whether the queued area holds every pixel the path inks.
bool queued_area_holds_ink(VorlaCanvas *c, const ArtSVP *svp, int w, int h) {
  std::vector<art_u8> buf(3 * w * h, 255);
  art_rgb_svp_alpha(svp, 0, 0, w, h, 0x000000ff, buf.data(), 3 * w, nullptr);
  const ArtUta *uta = c->pending_area;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if (buf[3 * (y * w + x)] == 255) continue;
      int tx = (x >> ART_UTILE_SHIFT) - uta->x0, ty = (y >> ART_UTILE_SHIFT) - uta->y0;
      ArtUtaBbox b = tx >= 0 && ty >= 0 && tx < uta->width && ty < uta->height
                         ? uta->utiles[ty * uta->width + tx]
                         : 0;
      int ux = x & (ART_UTILE_SIZE - 1), uy = y & (ART_UTILE_SIZE - 1);
      if (!b || ux < int(ART_UTA_BBOX_X0(b)) || ux >= int(ART_UTA_BBOX_X1(b)) ||
          uy < int(ART_UTA_BBOX_Y0(b)) || uy >= int(ART_UTA_BBOX_Y1(b))) {
        ADD_FAILURE() << "pixel " << x << "," << y << " is inked and not queued";
        return false;
      }
    }
  return true;
}

// Gives the canvas (600 x 450) the path, checks the area it queues for
// it, then takes the path away again; whether the area held its ink.
bool path_queues_its_ink(VorlaCanvas *c, ArtSVP *svp) {
  vorla_canvas_update_now(c);
  ArtSVP *path = nullptr;
  vorla_canvas_update_svp(c, &path, svp);
  bool held = c->redraw_pending;
  EXPECT_TRUE(held) << "nothing queued";
  held = held && queued_area_holds_ink(c, path, 600, 450);
  vorla_canvas_update_svp(c, &path, nullptr);
  vorla_canvas_update_now(c);
  return held;
}

// The area queued for a path holds every pixel its anti-aliased edges
// touch, also where two edges cross one microtile (libart's microtile
// array of this pentagon leaves out most of the long edge's run through
// the microtile at 352, 96), so that a moved path leaves no trail.
TEST(CanvasPaths, TheQueuedAreaHoldsEveryPixelThePathInks) {
  CanvasWindow w(true, 600, 450);
  VorlaCanvas *c = w.canvas();
  std::mt19937 rng(3);
  std::uniform_real_distribution<double> at(40, 560), off(-40, 40);
  for (int round = 0; round < 60; ++round) {
    std::vector<ArtVpath> vpath;
    if (round == 0) {
      const double pentagon[][2] = {{357.382, 97.331},
                                    {384.150, 102.603},
                                    {391.580, 141.317},
                                    {392.619, 76.002},
                                    {420.772, 125.506}};
      for (const auto &p : pentagon) vpath.push_back({ART_LINETO, p[0], p[1]});
    } else {
      double x = at(rng), y = std::min(at(rng), 410.0);
      for (int k = 0; k < 5; ++k) vpath.push_back({ART_LINETO, x + off(rng), y + off(rng)});
    }
    vpath.front().code = ART_MOVETO;
    vpath.push_back({ART_LINETO, vpath.front().x, vpath.front().y});
    vpath.push_back({ART_END, 0, 0});
    ArtSVP *raw = art_svp_from_vpath(vpath.data());
    ArtSVP *uncrossed = art_svp_uncross(raw);
    ArtSVP *svp = art_svp_rewind_uncrossed(uncrossed, ART_WIND_RULE_ODDEVEN);
    art_svp_free(raw);
    art_svp_free(uncrossed);
    if (!path_queues_its_ink(c, svp)) {
      ADD_FAILURE() << "round " << round;
      break;
    }
  }
}

// A small path (within 2 x 2 microtiles) queues its box: every pixel it
// inks is in it, across the microtiles' lines and at fractions of pixels,
// for pentagons and thin strokes alike.
TEST(CanvasPaths, TheQueuedBoxOfASmallPathHoldsEveryPixelItInks) {
  CanvasWindow w(true, 600, 450);
  VorlaCanvas *c = w.canvas();
  std::mt19937 rng(5);
  std::uniform_real_distribution<double> off(-12, 12);
  std::uniform_int_distribution<int> utile(2, 12);
  for (int round = 0; round < 80; ++round) {
    // Around a corner where four microtiles meet, a little off it.
    double x = utile(rng) * ART_UTILE_SIZE + off(rng) / 4,
           y = utile(rng) * ART_UTILE_SIZE + off(rng) / 4;
    std::vector<ArtVpath> vpath;
    for (int k = 0; k < 5; ++k) vpath.push_back({ART_LINETO, x + off(rng), y + off(rng)});
    vpath.front().code = ART_MOVETO;
    bool stroke = round % 2 == 1;
    if (!stroke) vpath.push_back({ART_LINETO, vpath.front().x, vpath.front().y});
    vpath.push_back({ART_END, 0, 0});
    ArtSVP *svp = nullptr;
    if (stroke) {
      svp = art_svp_vpath_stroke(vpath.data(), ART_PATH_STROKE_JOIN_MITER, ART_PATH_STROKE_CAP_BUTT,
                                 1.5, 4.0, 0.5);
    } else {
      ArtSVP *raw = art_svp_from_vpath(vpath.data());
      ArtSVP *uncrossed = art_svp_uncross(raw);
      svp = art_svp_rewind_uncrossed(uncrossed, ART_WIND_RULE_ODDEVEN);
      art_svp_free(raw);
      art_svp_free(uncrossed);
    }
    ASSERT_NE(svp, nullptr);
    if (!path_queues_its_ink(c, svp)) {
      ADD_FAILURE() << "round " << round;
      break;
    }
  }
}

TEST(CanvasWidget, CoordinateConversions) {
  CanvasWindow w(false, 300, 200);
  int cx, cy;
  vorla_canvas_w2c(w.canvas(), 2.5, -2.5, &cx, &cy);
  EXPECT_EQ(cx, 3);
  EXPECT_EQ(cy, -2);
  vorla_canvas_set_scroll_region(w.canvas(), 10, 10, 1000, 1000);
  vorla_canvas_set_pixels_per_unit(w.canvas(), 2.0);
  double wx, wy;
  vorla_canvas_window_to_world(w.canvas(), 20, 30, &wx, &wy);
  EXPECT_DOUBLE_EQ(wx, 20.0);
  EXPECT_DOUBLE_EQ(wy, 25.0);
  double winx, winy;
  vorla_canvas_world_to_window(w.canvas(), 20, 25, &winx, &winy);
  EXPECT_DOUBLE_EQ(winx, 20.0);
  EXPECT_DOUBLE_EQ(winy, 30.0);
  LogCapture logs;
  vorla_canvas_set_pixels_per_unit(w.canvas(), 0.0);
  EXPECT_TRUE(logs.contains("assertion `n > VORLA_CANVAS_EPSILON' failed."));
  EXPECT_EQ(w.canvas()->pixels_per_unit, 2.0);
}

// World points far beyond what an int of canvas pixels holds: they keep
// their side, a point that is not a number has none, and scroll regions
// and zooms that make the region that large scroll as a large region does.
TEST(CanvasWidget, FarWorldPointsAndHugeRegionsStayWithinCanvasPixels) {
  CanvasWindow w(false, 300, 200);
  const struct {
    double wx, wy;
    int sign_x, sign_y;
  } points[] = {{1e12, -1e12, 1, -1}, {-INFINITY, INFINITY, -1, 1}, {NAN, 3e9, 0, 1}};
  for (const auto &p : points) {
    int cx = 7, cy = 7;
    vorla_canvas_w2c(w.canvas(), p.wx, p.wy, &cx, &cy);
    EXPECT_EQ(cx > 0 ? 1 : cx < 0 ? -1 : 0, p.sign_x) << p.wx << " gives " << cx;
    EXPECT_EQ(cy > 0 ? 1 : cy < 0 ? -1 : 0, p.sign_y) << p.wy << " gives " << cy;
    EXPECT_TRUE(!p.sign_x || llabs(cx) > 1 << 29) << p.wx << " gives " << cx;
    EXPECT_TRUE(!p.sign_y || llabs(cy) > 1 << 29) << p.wy << " gives " << cy;
  }
  const struct {
    double x2, y2, zoom;
    int want_x, want_y;
  } regions[] = {
      {1e12, 1e12, 1.0, 5000, 6000}, {-1e12, 1e12, 1.0, 0, 6000}, {1000, 800, 1e300, 5000, 6000}};
  for (const auto &r : regions) {
    vorla_canvas_set_pixels_per_unit(w.canvas(), 1.0);
    vorla_canvas_set_scroll_region(w.canvas(), 0, 0, r.x2, r.y2);
    vorla_canvas_set_pixels_per_unit(w.canvas(), r.zoom);
    vorla_canvas_scroll_to(w.canvas(), 5000, 6000);
    int x, y;
    vorla_canvas_get_scroll_offsets(w.canvas(), &x, &y);
    EXPECT_EQ(x, r.want_x) << r.x2 << " at zoom " << r.zoom;
    EXPECT_EQ(y, r.want_y) << r.y2 << " at zoom " << r.zoom;
    EXPECT_EQ(w.canvas()->center_y_offset, 0);
    w.paint();
  }
}

// A scroll region with a side that is not a number, or at infinity, maps
// no world point to a pixel: it is refused, and the canvas keeps its
// region and paints its items as before.
TEST(CanvasWidget, RegionsWithSidesThatAreNotFiniteAreRefused) {
  CanvasWindow w(true, 300, 200);
  VorlaCanvasPoints *p = vorla_canvas_points_new(3);
  const double coords[] = {0, 10, 50, 10, 50, 50};
  for (int i = 0; i < 6; ++i) p->coords[i] = coords[i];
  vorla_canvas_item_new(w.root(), vorla_canvas_polygon_get_type(), "points", p, "fill_color",
                        "blue", NULL);
  vorla_canvas_points_free(p);
  w.paint();
  ASSERT_EQ(w.at(45, 15), 0x0000ffu);
  for (int side = 0; side < 4; ++side)
    for (double bad : {NAN, INFINITY, -INFINITY}) {
      double region[4] = {0, 0, 300, 200};
      region[side] = bad;
      LogCapture logs;
      vorla_canvas_set_scroll_region(w.canvas(), region[0], region[1], region[2], region[3]);
      EXPECT_EQ(logs.count(G_LOG_LEVEL_CRITICAL), 1u) << side << " " << bad;
      double x1, y1, x2, y2;
      vorla_canvas_get_scroll_region(w.canvas(), &x1, &y1, &x2, &y2);
      EXPECT_EQ(x1, 0.0);
      EXPECT_EQ(y1, 0.0);
      EXPECT_EQ(x2, 300.0);
      EXPECT_EQ(y2, 200.0);
      w.paint();
      EXPECT_EQ(w.at(45, 15), 0x0000ffu) << side << " " << bad;
    }
}

// Transforms that are not finite, or whose products overflow to infinity:
// the items they map have no picture, and the update pass neither hangs
// nor crashes over them; the identity brings every item back.
class NonFiniteTransform : public ::testing::TestWithParam<bool> {};

TEST_P(NonFiniteTransform, LeavesNoPictureAndTheIdentityBringsTheItemsBack) {
  const double identity[6] = {1, 0, 0, 1, 0, 0};
  const struct {
    const char *what;
    void (*apply)(VorlaCanvasItem *);
  } transforms[] = {
      {"shear not a number",
       [](VorlaCanvasItem *i) {
         const double a[6] = {1, 0, NAN, 1, 0, 0};
         vorla_canvas_item_affine_absolute(i, a);
       }},
      {"relative scale not a number",
       [](VorlaCanvasItem *i) {
         const double a[6] = {NAN, 0, 0, 1, 0, 0};
         vorla_canvas_item_affine_relative(i, a);
       }},
      {"move by no number", [](VorlaCanvasItem *i) { vorla_canvas_item_move(i, NAN, 0); }},
      {"move to infinity", [](VorlaCanvasItem *i) { vorla_canvas_item_move(i, 0, INFINITY); }},
      {"scale overflowing", [](VorlaCanvasItem *i) {
         const double a[6] = {1e300, 0, 1e300, 1e300, 0, 0};
         vorla_canvas_item_affine_relative(i, a);
         vorla_canvas_item_affine_relative(i, a);
       }}};
  for (const auto &t : transforms) {
    CanvasWindow w(GetParam(), 300, 200);
    VorlaCanvasPoints *p = vorla_canvas_points_new(3);
    const double coords[] = {0, 10, 50, 10, 50, 50};
    for (int i = 0; i < 6; ++i) p->coords[i] = coords[i];
    std::vector<VorlaCanvasItem *> items = {
        vorla_canvas_item_new(w.root(), vorla_canvas_polygon_get_type(), "points", p, "fill_color",
                              "blue", "outline_color", "red", NULL),
        vorla_canvas_item_new(w.root(), vorla_canvas_line_get_type(), "points", p, "fill_color",
                              "red", NULL),
        vorla_canvas_item_new(w.root(), vorla_canvas_rect_get_type(), "x1", 0.0, "y1", 60.0, "x2",
                              20.0, "y2", 80.0, "fill_color", "blue", "outline_color", "red", NULL),
        vorla_canvas_item_new(w.root(), vorla_canvas_ellipse_get_type(), "x1", 0.0, "y1", 90.0,
                              "x2", 20.0, "y2", 110.0, "fill_color", "blue", "outline_color", "red",
                              NULL)};
    vorla_canvas_points_free(p);
    w.paint();
    for (VorlaCanvasItem *item : items) t.apply(item);
    w.paint();
    for (VorlaCanvasItem *item : items) vorla_canvas_item_affine_absolute(item, identity);
    w.paint();
    EXPECT_EQ(w.at(45, 20), 0x0000ffu) << t.what;
    EXPECT_EQ(w.at(10, 70), 0x0000ffu) << t.what;
    EXPECT_EQ(w.at(10, 100), 0x0000ffu) << t.what;
  }
}

INSTANTIATE_TEST_SUITE_P(BothModes, NonFiniteTransform, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &info) {
                           return info.param ? "AntiAliased" : "Plain";
                         });

int update_count = 0;
void (*real_rect_update)(VorlaCanvasItem *, double *, ArtSVP *, int);
void counting_update(VorlaCanvasItem *item, double *affine, ArtSVP *clip, int flags) {
  ++update_count;
  real_rect_update(item, affine, clip, flags);
}

TEST(CanvasWidget, ZoomKeepsCentreAndUpdatesEachItemOnce) {
  CanvasWindow w(false, 300, 200);
  vorla_canvas_set_scroll_region(w.canvas(), 0, 0, 1000, 1000);
  vorla_canvas_scroll_to(w.canvas(), 100, 100);
  for (int i = 0; i < 5; ++i) rect(w.root(), i * 10, 0, i * 10 + 5, 5);
  w.paint();
  // The world point at the middle of the 300 x 200 view.
  auto centre = [&w](double *x, double *y) {
    int ox, oy;
    vorla_canvas_get_scroll_offsets(w.canvas(), &ox, &oy);
    vorla_canvas_window_to_world(w.canvas(), ox + 150, oy + 100, x, y);
  };
  double before_x, before_y;
  centre(&before_x, &before_y);
  EXPECT_DOUBLE_EQ(before_x, 250.0);

  auto *klass = static_cast<VorlaCanvasItemClass *>(g_type_class_ref(vorla_canvas_rect_get_type()));
  real_rect_update = klass->update;
  klass->update = counting_update;
  update_count = 0;
  vorla_canvas_set_pixels_per_unit(w.canvas(), 2.0);
  w.paint();
  klass->update = real_rect_update;
  g_type_class_unref(klass);

  EXPECT_EQ(update_count, 5);
  double after_x, after_y;
  centre(&after_x, &after_y);
  EXPECT_NEAR(after_x, before_x, 0.5);
  EXPECT_NEAR(after_y, before_y, 0.5);
}

// Zooming in and out again and again, in windows of odd and even sizes,
// brings the view back where it was: the world point at the window's
// middle does not creep by half a pixel at each step.
TEST(CanvasWidget, RepeatedZoomInAndOutComesBackToTheSamePlace) {
  const struct {
    int width, height;
    double factor;
  } cases[] = {{301, 201, 1.1}, {300, 200, 1.1}, {301, 200, 1.5}, {299, 203, 1.25}};
  for (const auto &c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " by " +
                 std::to_string(c.factor));
    CanvasWindow w(false, c.width, c.height);
    vorla_canvas_set_scroll_region(w.canvas(), 0, 0, 4000, 4000);
    vorla_canvas_scroll_to(w.canvas(), 1000, 1200);
    w.paint();
    // As a viewer zooms: by a factor of the zoom it has.
    for (int i = 0; i < 40; ++i) {
      vorla_canvas_set_pixels_per_unit(w.canvas(), w.canvas()->pixels_per_unit * c.factor);
      vorla_canvas_set_pixels_per_unit(w.canvas(), w.canvas()->pixels_per_unit / c.factor);
    }
    ASSERT_NEAR(w.canvas()->pixels_per_unit, 1.0, 1e-9);
    int ox, oy;
    vorla_canvas_get_scroll_offsets(w.canvas(), &ox, &oy);
    EXPECT_NEAR(ox, 1000, 1);
    EXPECT_NEAR(oy, 1200, 1);
  }
}

// ---------------------------------------------------------------------------
// Repaints by tiles and the group's index

// An item of a colour of its own, by its RGB.
VorlaCanvasItem *shape(VorlaCanvasGroup *group, bool ellipse, double x1, double y1, double x2,
                       double y2, guint32 rgb) {
  return vorla_canvas_item_new(
      group, ellipse ? vorla_canvas_ellipse_get_type() : vorla_canvas_rect_get_type(), "x1", x1,
      "y1", y1, "x2", x2, "y2", y2, "fill_color_rgba", (rgb << 8) | 0xff, NULL);
}

// The colour of marks drawn into the window by the tests, not the canvas.
constexpr guint32 kMark = 0xff00ff;

// The largest difference of a colour component between the last paint and
// a full repaint of the whole window.
int difference_from_full_repaint(CanvasWindow &w) {
  GdkPixbuf *painted = GDK_PIXBUF(g_object_ref(w.pixbuf()));
  int width = w.widget()->allocation.width, height = w.widget()->allocation.height;
  vorla_canvas_request_redraw(w.canvas(), -10000, -10000, 10000, 10000);
  w.paint();
  int worst = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const guchar *p = gdk_pixbuf_get_pixels(painted) + y * gdk_pixbuf_get_rowstride(painted) +
                        x * gdk_pixbuf_get_n_channels(painted);
      guint32 q = w.at(x, y);
      worst = std::max({worst, abs(p[0] - int(q >> 16)), abs(p[1] - int((q >> 8) & 0xff)),
                        abs(p[2] - int(q & 0xff))});
    }
  g_object_unref(painted);
  return worst;
}

class CanvasRepaint : public ::testing::TestWithParam<bool> {};

// The tiles are 256 x 64 pixels anti-aliased and 512 x 512 plain: the
// squares start across the edges at x 256 and 512, y 64, and move across
// them again.
TEST_P(CanvasRepaint, AnItemMovedAcrossTileEdgesRepaintsBothPlaces) {
  bool aa = GetParam();
  CanvasWindow w(aa, 600, 200);
  VorlaCanvasItem *a = shape(w.root(), false, 246, 54, 266, 74, 0xff0000);
  VorlaCanvasItem *b = shape(w.root(), false, 502, 54, 522, 74, 0x00ff00);
  VorlaCanvasItem *c = shape(w.root(), false, 10, 10, 30, 30, 0x0000ff);
  w.paint();
  EXPECT_EQ(w.at(256, 64), 0xff0000u);
  EXPECT_EQ(w.at(512, 64), 0x00ff00u);
  vorla_canvas_item_move(a, 30, 30);
  vorla_canvas_item_move(b, -30, 40);
  vorla_canvas_item_move(c, 540, 150);  // to the other end of the window
  w.paint();
  for (auto [x, y] : {std::pair{250, 58}, {262, 70}, {506, 58}, {518, 70}, {20, 20}})
    EXPECT_EQ(w.at(x, y), w.background()) << "old place " << x << "," << y;
  EXPECT_EQ(w.at(286, 94), 0xff0000u);
  EXPECT_EQ(w.at(482, 104), 0x00ff00u);
  EXPECT_EQ(w.at(560, 170), 0x0000ffu);
  EXPECT_EQ(difference_from_full_repaint(w), 0);
}

// Marks window pixels behind the canvas's back, in a colour no item has:
// a repaint that reaches a marked pixel paints it over.
void mark(CanvasWindow &w, const std::vector<std::pair<int, int>> &points) {
  GdkGC *gc = gdk_gc_new(w.bin());
  gdk_rgb_gc_set_foreground(gc, kMark);
  for (auto [x, y] : points) gdk_draw_point(w.bin(), gc, x, y);
  g_object_unref(gc);
  gdk_flush();
}

// Two small items of one tile, far apart, moved a pixel each, repaint
// their old and new places only: pixels of the tile beyond and between
// them keep what they showed.
TEST_P(CanvasRepaint, SmallMovesRepaintOnlyTheirAreas) {
  bool aa = GetParam();
  CanvasWindow w(aa, 600, 200);
  VorlaCanvasItem *a = shape(w.root(), false, 20, 20, 30, 30, 0xff0000);
  VorlaCanvasItem *b = shape(w.root(), false, 200, 40, 210, 50, 0x00ff00);
  w.paint();
  const std::vector<std::pair<int, int>> beyond = {{40, 25},  {25, 40},  {100, 30},
                                                   {150, 45}, {200, 20}, {220, 45}};
  mark(w, beyond);
  vorla_canvas_item_move(a, 1, 1);
  vorla_canvas_item_move(b, 1, 1);
  w.paint();
  EXPECT_EQ(w.at(20, 20), w.background());
  EXPECT_EQ(w.at(30, 30), 0xff0000u);
  EXPECT_EQ(w.at(200, 40), w.background());
  EXPECT_EQ(w.at(210, 50), 0x00ff00u);
  for (auto [x, y] : beyond) EXPECT_EQ(w.at(x, y), kMark) << x << "," << y;
}

// Items over the whole window move a pixel each: nearly every tile is
// dirty and is painted as one rectangle. Every pixel of their old and new
// places is repainted (the marks there are gone), and the picture is a
// full repaint's.
TEST_P(CanvasRepaint, AMoveOverNearlyAllTheWindowRepaintsAllItDirtied) {
  bool aa = GetParam();
  CanvasWindow w(aa, 600, 200);
  std::vector<VorlaCanvasItem *> items;
  std::vector<std::pair<int, int>> dirtied;
  for (int y = 2; y < 200; y += 32)
    for (int x = 2; x < 600; x += 32) {
      guint32 rgb = ((x * 5) & 0xff) << 16 | ((y * 3) & 0xff) << 8 | 0x40;
      items.push_back(shape(w.root(), items.size() % 2 == 1, x, y, x + 28, y + 28, rgb));
      for (int dx : {2, 14, 26})
        if (x + dx < 600 && y + 14 < 200) dirtied.push_back({x + dx, y + 14});
    }
  w.paint();
  mark(w, dirtied);
  for (VorlaCanvasItem *item : items) vorla_canvas_item_move(item, 1, 1);
  w.paint();
  for (auto [x, y] : dirtied) EXPECT_NE(w.at(x, y), kMark) << x << "," << y;
  EXPECT_LE(difference_from_full_repaint(w), aa ? 2 : 0);
}

// Many overlapping items of both kinds move, big steps and small, and
// change places in the stacking order: each incremental repaint shows what
// a full one does (anti-aliased edges may come out a level apart where
// libart cuts a tile differently).
TEST_P(CanvasRepaint, IncrementalRepaintsShowWhatAFullRepaintShows) {
  bool aa = GetParam();
  CanvasWindow w(aa, 600, 200);
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> x(-20, 600), y(-20, 200), size(2, 60), step(-90, 90);
  std::vector<VorlaCanvasItem *> items;
  for (int i = 0; i < 300; ++i) {
    double x1 = x(rng), y1 = y(rng);
    if (!aa) x1 = floor(x1), y1 = floor(y1);
    items.push_back(shape(w.root(), i % 3 == 0, x1, y1, x1 + floor(size(rng)),
                          y1 + floor(size(rng)), rng() & 0xffffff));
  }
  w.paint();
  std::uniform_int_distribution<size_t> pick(0, items.size() - 1);
  for (int round = 0; round < 6; ++round) {
    for (int k = 0; k < 40; ++k) {
      VorlaCanvasItem *item = items[pick(rng)];
      double dx = round % 2 ? floor(step(rng)) : 1, dy = round % 2 ? floor(step(rng)) : -1;
      vorla_canvas_item_move(item, dx, dy);
    }
    if (round % 3 == 2) {
      vorla_canvas_item_raise_to_top(items[pick(rng)]);
      vorla_canvas_item_lower_to_bottom(items[pick(rng)]);
      vorla_canvas_item_hide(items[pick(rng)]);
    }
    w.paint();
    EXPECT_LE(difference_from_full_repaint(w), aa ? 2 : 0) << "round " << round;
  }
}

// A widget without a window of its own (a button) placed on the canvas
// shows over the items, after every repaint of its place.
TEST_P(CanvasRepaint, AWidgetWithoutAWindowOfItsOwnShowsOverTheItems) {
  CanvasWindow w(GetParam());
  VorlaCanvasItem *under = shape(w.root(), false, 0, 0, 40, 40, 0x0000ff);
  GtkWidget *button = gtk_button_new();
  ASSERT_FALSE(gtk_widget_get_has_window(button));
  const GdkColor red = {0, 0xffff, 0, 0};
  gtk_widget_modify_bg(button, GTK_STATE_NORMAL, &red);
  gtk_widget_set_size_request(button, 60, 40);
  gtk_widget_show(button);
  gtk_layout_put(GTK_LAYOUT(w.widget()), button, 20, 20);
  // The share of the button's place that shows its face.
  auto red_share = [&] {
    w.paint();
    int n = 0;
    for (int y = 20; y < 60; ++y)
      for (int x = 20; x < 80; ++x) n += w.at(x, y) == 0xff0000u;
    return n / 2400.0;
  };
  EXPECT_GT(red_share(), 0.5);
  vorla_canvas_item_move(under, 30, 10);
  EXPECT_GT(red_share(), 0.5);
  EXPECT_EQ(w.at(50, 15), 0x0000ffu);  // the item, beside the button
}

INSTANTIATE_TEST_SUITE_P(BothModes, CanvasRepaint, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &info) {
                           return info.param ? "AntiAliased" : "Plain";
                         });

// An anti-aliased item that only moves keeps its shape: the moved paths
// show what paths made afresh at the new place show.
TEST(CanvasRepaint, MovedPathsShowWhatNewPathsShow) {
  CanvasWindow w(true, 300, 200);
  VorlaCanvasItem *e = shape(w.root(), true, 20.3, 30.6, 95.1, 88.8, 0x3050a0);
  w.paint();
  vorla_canvas_item_move(e, 37, 21);
  w.paint();
  GdkPixbuf *moved = GDK_PIXBUF(g_object_ref(w.pixbuf()));
  // Setting a corner again makes the item's paths afresh.
  vorla_canvas_item_set(e, "x1", 20.3, NULL);
  w.paint();
  int worst = 0;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 300; ++x) {
      const guchar *p = gdk_pixbuf_get_pixels(moved) + y * gdk_pixbuf_get_rowstride(moved) + x * 3;
      guint32 q = w.at(x, y);
      worst = std::max({worst, abs(p[0] - int(q >> 16)), abs(p[1] - int((q >> 8) & 0xff)),
                        abs(p[2] - int(q & 0xff))});
    }
  g_object_unref(moved);
  EXPECT_LE(worst, 1);
  EXPECT_EQ(w.at(95, 80), 0x3050a0u);
}

// A rectangle given its fill colour after its first update shows it once
// it moves: a change of the item's own makes its paths afresh, however it
// moves too.
TEST(CanvasRepaint, AFillGivenLaterShowsAfterAMove) {
  CanvasWindow w(true, 300, 200);
  VorlaCanvasItem *r = vorla_canvas_item_new(w.root(), vorla_canvas_rect_get_type(), "x1", 10.0,
                                             "y1", 10.0, "x2", 40.0, "y2", 40.0, NULL);
  w.paint();
  vorla_canvas_item_set(r, "fill_color_rgba", 0x00ff00ffu, NULL);
  vorla_canvas_item_move(r, 100, 50);
  w.paint();
  EXPECT_EQ(w.at(125, 75), 0x00ff00u);
  EXPECT_EQ(w.at(25, 25), w.background());
}

// The item the canvas picks by the rules of the group: walking the
// children from the bottom, the last one whose box reaches the square of
// the tolerance around the point and whose shape lies within the
// tolerance wins.
VorlaCanvasItem *picked_by_walk(VorlaCanvas *canvas, int cx, int cy) {
  int t = canvas->pick_tolerance;
  VorlaCanvasItem *found = nullptr;
  for (GList *l = VORLA_CANVAS_GROUP(canvas->root)->item_list; l; l = l->next) {
    auto *child = static_cast<VorlaCanvasItem *>(l->data);
    if (!(child->x1 <= cx + t && child->y1 <= cy + t && child->x2 >= cx - t && child->y2 >= cy - t))
      continue;
    if (!(GTK_OBJECT_FLAGS(child) & VORLA_CANVAS_ITEM_VISIBLE)) continue;
    double x = cx, y = cy;
    vorla_canvas_item_w2i(child, &x, &y);
    VorlaCanvasItem *hit = nullptr;
    double d = VORLA_CANVAS_ITEM_GET_CLASS(child)->point(child, x, y, cx, cy, &hit);
    if (hit && static_cast<int>(d + 0.5) <= t) found = hit;
  }
  return found;
}

TEST(CanvasPick, TheTopItemWinsAsTheItemsMoveAndRestack) {
  CanvasWindow w(false, 600, 200);
  w.canvas()->pick_tolerance = 2;
  std::mt19937 rng(5);
  std::uniform_real_distribution<double> x(0, 600), y(0, 200), size(3, 50), step(-60, 60);
  std::vector<VorlaCanvasItem *> items;
  for (int i = 0; i < 400; ++i) {
    double x1 = floor(x(rng)), y1 = floor(y(rng));
    items.push_back(shape(w.root(), i % 2 == 0, x1, y1, x1 + floor(size(rng)),
                          y1 + floor(size(rng)), 0x804020));
  }
  std::uniform_int_distribution<size_t> which(0, items.size() - 1);
  std::uniform_int_distribution<int> px(-5, 605), py(-5, 205);
  for (int round = 0; round < 5; ++round) {
    // Moves alone, then changes of the order and of visibility too.
    for (int k = 0; k < 50; ++k) vorla_canvas_item_move(items[which(rng)], step(rng), step(rng));
    if (round % 2) {
      vorla_canvas_item_raise(items[which(rng)], 7);
      vorla_canvas_item_lower(items[which(rng)], 3);
      vorla_canvas_item_hide(items[which(rng)]);
      vorla_canvas_item_show(items[which(rng)]);
    }
    w.paint();
    for (int k = 0; k < 300; ++k) {
      int cx = px(rng), cy = py(rng);
      ASSERT_EQ(vorla_canvas_get_item_at(w.canvas(), cx, cy), picked_by_walk(w.canvas(), cx, cy))
          << "round " << round << " at " << cx << "," << cy;
    }
  }
}

TEST(CanvasPick, AHigherItemWithinTheToleranceWinsOverALowerOneUnderThePoint) {
  CanvasWindow w(false);
  VorlaCanvasItem *lower = rect(w.root(), 10, 10, 50, 50);
  VorlaCanvasItem *upper = rect(w.root(), 53, 10, 90, 50);
  w.paint();
  EXPECT_EQ(vorla_canvas_get_item_at(w.canvas(), 49, 30), lower);
  w.canvas()->pick_tolerance = 5;
  EXPECT_EQ(vorla_canvas_get_item_at(w.canvas(), 49, 30), upper);
  vorla_canvas_item_lower_to_bottom(upper);
  EXPECT_EQ(vorla_canvas_get_item_at(w.canvas(), 49, 30), lower);
}

// A group on top whose box holds the point, but none of whose children is
// hit there, lets the pick go on to the items below it.
TEST(CanvasPick, AGroupThatMissesLetsTheItemsBelowItBePicked) {
  CanvasWindow w(false);
  VorlaCanvasItem *below = rect(w.root(), 10, 10, 50, 50);
  VorlaCanvasGroup *g = group(w.root());
  rect(g, 100, 100, 140, 140);
  VorlaCanvasItem *hidden = rect(g, 20, 20, 40, 40);
  vorla_canvas_item_hide(hidden);
  w.paint();
  ASSERT_LE(VORLA_CANVAS_ITEM(g)->x1, 30.0);  // the update box holds the hidden child
  EXPECT_EQ(vorla_canvas_get_item_at(w.canvas(), 30, 30), below);
  vorla_canvas_item_show(hidden);
  EXPECT_EQ(vorla_canvas_get_item_at(w.canvas(), 30, 30), hidden);
  gtk_object_destroy(GTK_OBJECT(hidden));
  EXPECT_EQ(vorla_canvas_get_item_at(w.canvas(), 30, 30), below);
}

// The item a group picks by its rules, walking its children from the
// bottom and going into the groups among them the same way.
VorlaCanvasItem *picked_in(VorlaCanvasItem *g, int cx, int cy, double *distance) {
  VorlaCanvas *canvas = g->canvas;
  int t = canvas->pick_tolerance;
  VorlaCanvasItem *found = nullptr;
  *distance = 0.0;
  for (VorlaCanvasItem *child : children(VORLA_CANVAS_GROUP(g))) {
    if (!(child->x1 <= cx + t && child->y1 <= cy + t && child->x2 >= cx - t && child->y2 >= cy - t))
      continue;
    if (!(GTK_OBJECT_FLAGS(child) & VORLA_CANVAS_ITEM_VISIBLE)) continue;
    VorlaCanvasItem *hit = nullptr;
    double d;
    if (VORLA_IS_CANVAS_GROUP(child)) {
      hit = picked_in(child, cx, cy, &d);
    } else {
      double i2c[6], c2i[6];
      vorla_canvas_item_i2c_affine(child, i2c);
      art_affine_invert(c2i, i2c);
      ArtPoint c = {double(cx), double(cy)}, p;
      art_affine_point(&p, &c, c2i);
      d = VORLA_CANVAS_ITEM_GET_CLASS(child)->point(child, p.x, p.y, cx, cy, &hit);
    }
    if (hit && static_cast<int>(d * canvas->pixels_per_unit + 0.5) <= t) {
      found = hit;
      *distance = d;
    }
  }
  return found;
}

VorlaCanvasItem *new_with_points(VorlaCanvasGroup *g, GtkType type, const std::vector<double> &c,
                                 int width) {
  VorlaCanvasPoints *p = vorla_canvas_points_new(static_cast<int>(c.size() / 2));
  std::copy(c.begin(), c.end(), p->coords);
  VorlaCanvasItem *item = vorla_canvas_item_new(g, type, "points", p, "fill_color", "red",
                                                "width_pixels", guint(width), NULL);
  vorla_canvas_points_free(p);
  return item;
}

class NestedGroups : public ::testing::TestWithParam<bool> {};

// Items of every kind in nested groups move, rotate, change groups, stack,
// hide, change shape, come and go, and the groups move and turn too, as
// the zoom and the region change: picks find what the walk finds, before
// the update pass and after it, and each repaint shows what a full one
// does. (Among the shapes are rotated rectangles given their corners out
// of order, and thin arrowheads, whose fills once never finished.)
TEST_P(NestedGroups, PickAndPaintAsTheWalkDoes) {
  bool aa = GetParam();
  CanvasWindow w(aa, 600, 200);
  w.canvas()->pick_tolerance = 1;
  std::mt19937 rng(aa ? 4 : 3);
  std::uniform_real_distribution<double> x(0, 600), y(0, 200), size(3, 40), step(-50, 50);
  std::vector<VorlaCanvasGroup *> groups = {w.root()};
  for (int i = 0; i < 6; ++i) groups.push_back(group(groups[rng() % groups.size()]));
  auto some_group = [&] { return groups[rng() % groups.size()]; };
  std::vector<VorlaCanvasItem *> items;
  auto add = [&](unsigned kind) {
    double x1 = floor(x(rng)), y1 = floor(y(rng));
    switch (kind) {
      case 0:
        items.push_back(vorla_canvas_item_new(some_group(), vorla_canvas_text_get_type(), "text",
                                              "Hello\nworld", "font", "fixed", "x", x1, "y", y1,
                                              "fill_color", "black", NULL));
        break;
      case 1:
        items.push_back(new_with_points(some_group(), vorla_canvas_line_get_type(),
                                        {x1, y1, x(rng), y(rng), x(rng), y(rng)}, 1 + rng() % 5));
        break;
      case 2:
        items.push_back(new_with_points(some_group(), vorla_canvas_polygon_get_type(),
                                        {x1, y1, x(rng), y(rng), x(rng), y(rng), x(rng), y(rng)},
                                        1 + rng() % 5));
        break;
      default:
        items.push_back(shape(some_group(), kind % 2, x1, y1, x1 + floor(size(rng)),
                              y1 + floor(size(rng)), rng() & 0xffffff));
    }
  };
  for (int i = 0; i < 200; ++i) add(3 + rng() % 2);
  w.paint();
  std::uniform_int_distribution<int> px(-5, 605), py(-5, 205);
  auto check = [&](int round, const char *when) {
    for (int k = 0; k < 200; ++k) {
      int wx = px(rng), wy = py(rng), cx, cy;
      vorla_canvas_w2c(w.canvas(), wx, wy, &cx, &cy);
      double d;
      ASSERT_EQ(vorla_canvas_get_item_at(w.canvas(), wx, wy),
                picked_in(VORLA_CANVAS_ITEM(w.root()), cx, cy, &d))
          << "round " << round << " " << when << " at " << wx << "," << wy;
    }
  };
  for (int round = 0; round < 30; ++round) {
    for (int k = 0; k < 12; ++k) {
      VorlaCanvasItem *item = items[rng() % items.size()];
      VorlaCanvasItem *g = VORLA_CANVAS_ITEM(groups[1 + rng() % (groups.size() - 1)]);
      VorlaCanvasItem *either = rng() % 2 ? item : g;
      double turn[6];
      switch (rng() % 16) {
        case 0: vorla_canvas_item_move(item, step(rng), step(rng)); break;
        case 1: vorla_canvas_item_move(g, floor(step(rng)), floor(step(rng))); break;
        case 2: vorla_canvas_item_set(g, "x", floor(step(rng)), "y", floor(step(rng)), NULL); break;
        case 3: vorla_canvas_item_raise(item, 1 + rng() % 5); break;
        case 4: vorla_canvas_item_lower_to_bottom(either); break;
        case 5: (rng() % 2 ? vorla_canvas_item_hide : vorla_canvas_item_show)(either); break;
        case 6: vorla_canvas_item_reparent(item, some_group()); break;
        case 7:
          gtk_object_destroy(GTK_OBJECT(item));
          items.erase(std::find(items.begin(), items.end(), item));
          add(rng() % 5);
          break;
        case 8:
          if (VORLA_IS_CANVAS_RE(item)) vorla_canvas_item_set(item, "x2", x(rng), NULL);
          if (VORLA_IS_CANVAS_TEXT(item)) vorla_canvas_item_set(item, "x", x(rng), NULL);
          if (VORLA_IS_CANVAS_LINE(item))
            vorla_canvas_item_set(item, "last_arrowhead", TRUE, "width_pixels", 1 + rng() % 8,
                                  NULL);
          break;
        case 9:
          art_affine_rotate(turn, step(rng));
          vorla_canvas_item_affine_relative(either, turn);
          break;
        case 10: vorla_canvas_set_pixels_per_unit(w.canvas(), 0.5 + (rng() % 6) / 2.0); break;
        case 11:
          vorla_canvas_set_scroll_region(w.canvas(), floor(step(rng)), floor(step(rng)), 800, 400);
          break;
        case 12: add(rng() % 5); break;
        default: vorla_canvas_item_raise_to_top(g); break;
      }
    }
    check(round, "before the update");
    w.paint();
    check(round, "after the update");
    ASSERT_LE(difference_from_full_repaint(w), aa ? 2 : 0) << "round " << round;
  }
}

INSTANTIATE_TEST_SUITE_P(BothModes, NestedGroups, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &info) {
                           return info.param ? "AntiAliased" : "Plain";
                         });

// ---------------------------------------------------------------------------
// Updates of the children waiting for one

// The rectangles' updates in the order they run, while recorded.
std::vector<VorlaCanvasItem *> *updated = nullptr;
void (*real_update)(VorlaCanvasItem *, double *, ArtSVP *, int);
void (*on_update)(VorlaCanvasItem *) = nullptr;
void recording_update(VorlaCanvasItem *item, double *affine, ArtSVP *clip, int flags) {
  if (updated) updated->push_back(item);
  if (on_update) on_update(item);
  real_update(item, affine, clip, flags);
}

class RecordedUpdates {
 public:
  RecordedUpdates() {
    klass_ = static_cast<VorlaCanvasItemClass *>(g_type_class_ref(vorla_canvas_rect_get_type()));
    real_update = klass_->update;
    klass_->update = recording_update;
    updated = &items_;
  }
  ~RecordedUpdates() {
    updated = nullptr;
    on_update = nullptr;
    klass_->update = real_update;
    g_type_class_unref(klass_);
  }
  // The updates of the next paint.
  std::vector<VorlaCanvasItem *> of_paint(CanvasWindow &w) {
    items_.clear();
    w.paint();
    return items_;
  }

 private:
  VorlaCanvasItemClass *klass_;
  std::vector<VorlaCanvasItem *> items_;
};

// The union of the children's boxes, as a group's update makes it.
void children_union(VorlaCanvasGroup *g, double *x1, double *y1, double *x2, double *y2) {
  bool any = false;
  for (VorlaCanvasItem *c : children(g)) {
    if (c->x2 <= c->x1 || c->y2 <= c->y1) continue;
    *x1 = any ? std::min(*x1, c->x1) : c->x1;
    *y1 = any ? std::min(*y1, c->y1) : c->y1;
    *x2 = any ? std::max(*x2, c->x2) : c->x2;
    *y2 = any ? std::max(*y2, c->y2) : c->y2;
    any = true;
  }
}

// Whichever call asked for it, an update runs for just the children that
// wait for one, in the list's order, and every child of a group that
// moves; the group's box stays the union of its children's as they move
// away from its edges and past them.
TEST(CanvasGroup, EachWayOfAskingUpdatesTheChildrenWaitingInTheListsOrder) {
  CanvasWindow w(false, 300, 200);
  std::vector<VorlaCanvasItem *> items;
  for (int i = 0; i < 20; ++i)
    items.push_back(rect(w.root(), i * 10, i * 5, i * 10 + 8, i * 5 + 8));
  VorlaCanvasGroup *inner = group(w.root());
  VorlaCanvasItem *a = rect(inner, 10, 150, 20, 160), *b = rect(inner, 30, 150, 40, 160);
  RecordedUpdates record;
  // Two passes with moves make the groups' indexes current.
  for (int i = 0; i < 2; ++i) {
    vorla_canvas_item_move(items[3], 1, 1);
    w.paint();
  }
  const double shift[6] = {1, 0, 0, 1, 2, 3};
  const double place[6] = {1, 0, 0, 1, 5, 5};
  struct Case {
    const char *what;
    void (*ask)(const std::vector<VorlaCanvasItem *> &, VorlaCanvasItem *, VorlaCanvasItem *,
                const double *, const double *);
    std::vector<int> expected;  // positions in items; 100, 101: a and b
  };
  const Case cases[] = {
      {"request",
       [](auto &v, auto, auto, auto, auto) { vorla_canvas_item_request_update(v[7]); },
       {7}},
      {"moves, later one first",
       [](auto &v, auto, auto, auto, auto) {
         vorla_canvas_item_move(v[12], 1, 0);
         vorla_canvas_item_move(v[2], 0, 1);
       },
       {2, 12}},
      {"relative affine",
       [](auto &v, auto, auto, const double *s, auto) {
         vorla_canvas_item_affine_relative(v[5], s);
       },
       {5}},
      {"absolute affine",
       [](auto &v, auto, auto, auto, const double *p) {
         vorla_canvas_item_affine_absolute(v[9], p);
       },
       {9}},
      {"nested child",
       [](auto &, auto, auto b, auto, auto) { vorla_canvas_item_move(b, 1, 1); },
       {101}},
      {"the group moves",
       [](auto &, auto a, auto, auto, auto) { vorla_canvas_item_move(a->parent, 1, 1); },
       {100, 101}},
      {"the edge item moves in",
       [](auto &v, auto, auto, auto, auto) { vorla_canvas_item_move(v[19], -100, -40); },
       {19}},
      {"the edge item moves out",
       [](auto &v, auto, auto, auto, auto) { vorla_canvas_item_move(v[0], -5, -5); },
       {0}},
  };
  for (const Case &c : cases) {
    c.ask(items, a, b, shift, place);
    std::vector<VorlaCanvasItem *> expected;
    for (int i : c.expected) expected.push_back(i == 100 ? a : i == 101 ? b : items[i]);
    EXPECT_EQ(record.of_paint(w), expected) << c.what;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    children_union(w.root(), &x1, &y1, &x2, &y2);
    VorlaCanvasItem *root = VORLA_CANVAS_ITEM(w.root());
    EXPECT_EQ(root->x1, x1) << c.what;
    EXPECT_EQ(root->y1, y1) << c.what;
    EXPECT_EQ(root->x2, x2) << c.what;
    EXPECT_EQ(root->y2, y2) << c.what;
  }
  EXPECT_LE(difference_from_full_repaint(w), 0);
}

// A child asked to update by a sibling's update runs in the same pass when
// it comes later in the list and waits for the next pass when it comes
// earlier, as in a walk over the whole list.
TEST(CanvasGroup, AChildAskedDuringThePassRunsIfItComesLater) {
  CanvasWindow w(false, 300, 200);
  static std::vector<VorlaCanvasItem *> items;
  items.clear();
  for (int i = 0; i < 10; ++i) items.push_back(rect(w.root(), i * 10, 0, i * 10 + 8, 8));
  RecordedUpdates record;
  for (int i = 0; i < 2; ++i) {
    vorla_canvas_item_move(items[3], 1, 1);
    w.paint();
  }
  on_update = [](VorlaCanvasItem *item) {
    if (item != items[5]) return;
    vorla_canvas_item_move(items[8], 1, 0);
    vorla_canvas_item_move(items[1], 1, 0);
    on_update = nullptr;
  };
  vorla_canvas_item_request_update(items[5]);
  EXPECT_EQ(record.of_paint(w), (std::vector<VorlaCanvasItem *>{items[5], items[8]}));
  vorla_canvas_item_request_update(items[6]);
  EXPECT_EQ(record.of_paint(w), (std::vector<VorlaCanvasItem *>{items[1], items[6]}));
}

// A child that a sibling's update moved while the pass had already left it
// behind waits for the next pass. Asked again itself, to update or to
// move, it gets that pass, also when nothing else of the canvas changes,
// in a nested group as in the root.
TEST(CanvasGroup, AChildLeftWaitingByThePassUpdatesWhenAskedAgain) {
  const struct {
    const char *what;
    bool nested;
    double moved;  // how far the asking moves it
    void (*ask)(VorlaCanvasItem *);
  } cases[] = {
      {"request", false, 0, [](VorlaCanvasItem *i) { vorla_canvas_item_request_update(i); }},
      {"move", false, 1, [](VorlaCanvasItem *i) { vorla_canvas_item_move(i, 1, 0); }},
      {"request, nested", true, 0, [](VorlaCanvasItem *i) { vorla_canvas_item_request_update(i); }},
      {"move, nested", true, 1, [](VorlaCanvasItem *i) { vorla_canvas_item_move(i, 1, 0); }},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    CanvasWindow w(false, 300, 200);
    static std::vector<VorlaCanvasItem *> items;
    items.clear();
    VorlaCanvasGroup *g = c.nested ? group(w.root()) : w.root();
    for (int i = 0; i < 10; ++i) items.push_back(rect(g, i * 10, 0, i * 10 + 8, 8));
    RecordedUpdates record;
    w.paint();
    const double before = items[1]->x1;
    on_update = [](VorlaCanvasItem *item) {
      if (item != items[5]) return;
      vorla_canvas_item_move(items[1], 1, 0);
      on_update = nullptr;
    };
    vorla_canvas_item_request_update(items[5]);
    EXPECT_EQ(record.of_paint(w), (std::vector<VorlaCanvasItem *>{items[5]}));
    c.ask(items[1]);
    EXPECT_EQ(record.of_paint(w), (std::vector<VorlaCanvasItem *>{items[1]}));
    EXPECT_EQ(items[1]->x1, before + 1 + c.moved);
  }
}

// A child of one group that an update in a later group moved waits for
// the next pass with its group, the pass having left that group behind
// too. Asked again itself, to update or to move, it gets that pass.
TEST(CanvasGroup, AChildOfAGroupLeftWaitingUpdatesWhenAskedAgain) {
  const struct {
    const char *what;
    double moved;
    void (*ask)(VorlaCanvasItem *);
  } cases[] = {
      {"request", 0, [](VorlaCanvasItem *i) { vorla_canvas_item_request_update(i); }},
      {"move", 1, [](VorlaCanvasItem *i) { vorla_canvas_item_move(i, 1, 0); }},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    CanvasWindow w(false, 300, 200);
    static VorlaCanvasItem *first, *second;
    first = rect(group(w.root()), 0, 0, 8, 8);
    second = rect(group(w.root()), 20, 0, 28, 8);
    RecordedUpdates record;
    w.paint();
    const double before = first->x1;
    on_update = [](VorlaCanvasItem *item) {
      if (item != second) return;
      vorla_canvas_item_move(first, 1, 0);
      on_update = nullptr;
    };
    vorla_canvas_item_request_update(second);
    EXPECT_EQ(record.of_paint(w), (std::vector<VorlaCanvasItem *>{second}));
    c.ask(first);
    EXPECT_EQ(record.of_paint(w), (std::vector<VorlaCanvasItem *>{first}));
    EXPECT_EQ(first->x1, before + 1 + c.moved);
  }
}

// Children that wait for an update and leave their group, or are
// destroyed, or whose group is destroyed, leave nothing behind: the next
// passes update the others, and a child moved to another group updates
// there. So does a child asked to update during a pass that then updates
// it, and destroyed afterwards.
TEST(CanvasGroup, WaitingChildrenThatLeaveTheirGroupLeaveNothingBehind) {
  CanvasWindow w(false, 300, 200);
  std::vector<VorlaCanvasItem *> items;
  for (int i = 0; i < 10; ++i) items.push_back(rect(w.root(), i * 10, 0, i * 10 + 8, 8));
  VorlaCanvasGroup *doomed = group(w.root());
  static std::vector<VorlaCanvasItem *> in_doomed;
  in_doomed.clear();
  for (int i = 0; i < 50; ++i) in_doomed.push_back(rect(doomed, i, 50, i + 5, 55));
  VorlaCanvasGroup *other = group(w.root());
  RecordedUpdates record;
  auto settle = [&] {
    for (int i = 0; i < 3; ++i) {
      vorla_canvas_item_move(items[3], 1, 1);
      vorla_canvas_item_move(in_doomed[0], 0, 1);
      EXPECT_EQ(record.of_paint(w), (std::vector<VorlaCanvasItem *>{items[3], in_doomed[0]}));
    }
  };
  w.paint();
  settle();
  // The group's move updates all its children; the first asks the last to
  // update again on the way.
  on_update = [](VorlaCanvasItem *item) {
    if (item != in_doomed[0]) return;
    vorla_canvas_item_move(in_doomed[49], 0, 1);
    on_update = nullptr;
  };
  vorla_canvas_item_move(VORLA_CANVAS_ITEM(doomed), 1, 0);
  EXPECT_EQ(record.of_paint(w), in_doomed);
  gtk_object_destroy(GTK_OBJECT(in_doomed[49]));
  in_doomed.pop_back();
  settle();

  for (VorlaCanvasItem *item : items) vorla_canvas_item_move(item, 1, 0);
  for (VorlaCanvasItem *c : in_doomed) vorla_canvas_item_move(c, 0, 1);
  gtk_object_destroy(GTK_OBJECT(items[2]));
  vorla_canvas_item_reparent(items[4], other);
  vorla_canvas_item_request_update(VORLA_CANVAS_ITEM(other));
  gtk_object_destroy(GTK_OBJECT(doomed));
  std::vector<VorlaCanvasItem *> expected = {items[0], items[1], items[3], items[5], items[6],
                                             items[7], items[8], items[9], items[4]};
  EXPECT_EQ(record.of_paint(w), expected);
  // A new item may take a destroyed one's memory: it updates once, as new.
  VorlaCanvasItem *fresh = rect(w.root(), 0, 100, 10, 110);
  vorla_canvas_item_move(items[7], 1, 0);
  EXPECT_EQ(record.of_paint(w), (std::vector<VorlaCanvasItem *>{items[7], fresh}));
  for (int i = 0; i < 3; ++i) {
    vorla_canvas_item_move(items[8], 1, 0);
    EXPECT_EQ(record.of_paint(w), (std::vector<VorlaCanvasItem *>{items[8]}));
  }
  EXPECT_LE(difference_from_full_repaint(w), 0);
}

// Children waiting for their update that are destroyed one by one, in the
// order they were made, leave their group's record of waiting children in
// time that grows with their number: eight times the children may cost at
// most 32 times the processor time (a walk of that record for each costs
// 64 times).
TEST(CanvasGroup, ManyWaitingChildrenLeaveInTimeByTheirNumber) {
  auto run = [](int n) {
    CanvasWindow w(false, 300, 200);
    std::vector<VorlaCanvasItem *> items;
    for (int i = 0; i < n; ++i)
      items.push_back(rect(w.root(), i % 290, i % 190, i % 290 + 8, i % 190 + 8));
    w.paint();
    for (VorlaCanvasItem *item : items) vorla_canvas_item_move(item, 1, 1);
    double start = vorla_test::thread_cpu_seconds();
    for (VorlaCanvasItem *item : items) gtk_object_destroy(GTK_OBJECT(item));
    double took = vorla_test::thread_cpu_seconds() - start;
    EXPECT_EQ(w.root()->item_list, nullptr);
    EXPECT_EQ(w.root()->item_list_end, nullptr);
    return took;
  };
  double ratio = vorla_test::cost_ratio(run, 12500, 100000);
  EXPECT_LE(ratio, 32.0) << "100000 children cost " << ratio << " times as much as 12500";
}

// A scene of every kind of item: the life cycles below must leave it
// drawn as before, in both modes.
struct Scene {
  VorlaCanvasItem *items[6];
  GtkWidget *button;
};

Scene make_scene(CanvasWindow &w) {
  static const gchar stipple_bits[] = {0x05, 0x0a, 0x05, 0x0a};
  GdkBitmap *stipple = gdk_bitmap_create_from_data(nullptr, stipple_bits, 4, 4);
  Scene s;
  s.items[0] = vorla_canvas_item_new(w.root(), vorla_canvas_rect_get_type(), "x1", 10.0, "y1", 10.0,
                                     "x2", 90.0, "y2", 60.0, "fill_color", "red", "outline_color",
                                     "black", "width_pixels", 3u, NULL);
  s.items[1] = vorla_canvas_item_new(w.root(), vorla_canvas_ellipse_get_type(), "x1", 60.0, "y1",
                                     30.0, "x2", 150.0, "y2", 90.0, "fill_color", "#00c000",
                                     "fill_stipple", stipple, NULL);
  VorlaCanvasPoints *p = vorla_canvas_points_new(3);
  const double coords[] = {20, 120, 120, 100, 180, 160};
  std::copy(coords, coords + 6, p->coords);
  s.items[2] =
      vorla_canvas_item_new(w.root(), vorla_canvas_line_get_type(), "points", p, "fill_color",
                            "blue", "width_pixels", 4u, "last_arrowhead", TRUE, NULL);
  s.items[3] = vorla_canvas_item_new(w.root(), vorla_canvas_polygon_get_type(), "points", p,
                                     "fill_color", "yellow", "outline_color", "purple", NULL);
  vorla_canvas_points_free(p);
  s.items[4] = vorla_canvas_item_new(w.root(), vorla_canvas_text_get_type(), "text", "Some text",
                                     "x", 200.0, "y", 30.0, "fill_color", "black", NULL);
  s.button = gtk_button_new_with_label("Go");
  s.items[5] = vorla_canvas_item_new(w.root(), vorla_canvas_widget_get_type(), "widget", s.button,
                                     "x", 200.0, "y", 120.0, "width", 60.0, "height", 30.0, NULL);
  gtk_widget_show(s.button);
  g_object_unref(stipple);
  return s;
}

struct CanvasCycle {
  const char *name;
  void (*run)(CanvasWindow &w, Scene &scene, GtkWidget *other);
};

void move_canvas(CanvasWindow &w, GtkWidget *from, GtkWidget *to) {
  g_object_ref(w.widget());
  gtk_container_remove(GTK_CONTAINER(from), w.widget());
  vorla_test::process_events();
  gtk_container_add(GTK_CONTAINER(to), w.widget());
  g_object_unref(w.widget());
  vorla_test::process_events();
}

const CanvasCycle kCanvasCycles[] = {
    {"remove and add again",
     [](CanvasWindow &w, Scene &, GtkWidget *) { move_canvas(w, w.window(), w.window()); }},
    {"reparent to another toplevel",
     [](CanvasWindow &w, Scene &, GtkWidget *other) {
       gtk_widget_reparent(w.widget(), other);
       vorla_test::process_events();
       gtk_widget_reparent(w.widget(), w.window());
     }},
    {"remove and add to another toplevel",
     [](CanvasWindow &w, Scene &, GtkWidget *other) {
       move_canvas(w, w.window(), other);
       move_canvas(w, other, w.window());
     }},
    {"hide and show",
     [](CanvasWindow &w, Scene &, GtkWidget *) {
       gtk_widget_hide(w.widget());
       vorla_test::process_events();
       gtk_widget_show(w.widget());
     }},
    {"insensitive and back",
     [](CanvasWindow &w, Scene &, GtkWidget *) {
       gtk_widget_set_sensitive(w.widget(), FALSE);
       vorla_test::process_events();
       gtk_widget_set_sensitive(w.widget(), TRUE);
     }},
    {"a new style",
     [](CanvasWindow &w, Scene &, GtkWidget *) {
       GtkStyle *style = gtk_style_copy(w.widget()->style);
       gtk_widget_set_style(w.widget(), style);
       g_object_unref(style);
     }},
    {"a tiny allocation and back",
     [](CanvasWindow &w, Scene &, GtkWidget *) {
       GtkAllocation old = w.widget()->allocation;
       for (int side : {0, 1}) {
         GtkAllocation a = {old.x, old.y, side, side};
         gtk_widget_size_allocate(w.widget(), &a);
         w.paint();
       }
       gtk_widget_size_allocate(w.widget(), &old);
     }},
    {"items hidden and shown",
     [](CanvasWindow &w, Scene &scene, GtkWidget *) {
       for (VorlaCanvasItem *item : scene.items) vorla_canvas_item_hide(item);
       w.paint();
       for (VorlaCanvasItem *item : scene.items) vorla_canvas_item_show(item);
     }},
    {"items lowered and raised back",
     [](CanvasWindow &w, Scene &scene, GtkWidget *) {
       for (VorlaCanvasItem *item : scene.items) vorla_canvas_item_lower_to_bottom(item);
       w.paint();
       for (int i = 5; i >= 0; i--) vorla_canvas_item_lower_to_bottom(scene.items[i]);
     }},
    {"items moved to another group and back",
     [](CanvasWindow &w, Scene &scene, GtkWidget *) {
       VorlaCanvasGroup *g = group(w.root());
       for (VorlaCanvasItem *item : scene.items) vorla_canvas_item_reparent(item, g);
       w.paint();
       for (VorlaCanvasItem *item : scene.items) vorla_canvas_item_reparent(item, w.root());
       gtk_object_destroy(GTK_OBJECT(g));
     }},
};

TEST(CanvasWidget, EachCycleLeavesTheItemsDrawnAsBefore) {
  for (bool aa : {false, true})
    for (const CanvasCycle &cycle : kCanvasCycles) {
      SCOPED_TRACE(std::string(cycle.name) + (aa ? ", antialiased" : ""));
      CanvasWindow w(aa);
      GtkWidget *other = gtk_offscreen_window_new();
      gtk_widget_show(other);
      Scene scene = make_scene(w);
      w.paint();
      GdkPixbuf *before = gdk_pixbuf_copy(w.pixbuf());
      cycle.run(w, scene, other);
      w.paint();
      w.paint();
      vorla_test::expect_same_picture(before, w.pixbuf());
      g_object_unref(before);
      gtk_widget_destroy(other);
    }
}

}  // namespace
