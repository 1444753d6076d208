// The application window: its parts, and the dock layout it keeps in the
// configuration store from one run to the next.

#include "vorla-app.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "vorla-app-helper.h"
#include "vorla-config.h"
#include "private-x-server.h"
#include "second-display.h"
#include "vorla-preferences.h"
#include "widget-test.h"
#include "window-manager.h"
#include "x-test.h"

#include <gdk/gdkx.h>

namespace {

using vorla_test::LogCapture;

constexpr GdkModifierType kNoMods = static_cast<GdkModifierType>(0);

VorlaUIInfo entry(VorlaUIInfoType type, const char *label = nullptr, gpointer moreinfo = nullptr) {
  return {type,    label, nullptr, moreinfo, nullptr, nullptr, VORLA_APP_PIXMAP_NONE,
          nullptr, 0,     kNoMods, nullptr};
}

class AppTest : public vorla_test::WidgetTest {
 protected:
  void TearDown() override {
    if (app_) vorla_test::destroy(app_);
    vorla_preferences_load();
    WidgetTest::TearDown();
  }
  // A window of "editor" with a menu bar and a toolbar.
  VorlaApp *new_app() {
    app_ = vorla_app_new("editor", "Editor");
    gtk_container_set_border_width(GTK_CONTAINER(app_), 2);
    VorlaApp *app = VORLA_APP(app_);
    vorla_app_create_menus(app, menus_);
    vorla_app_create_toolbar(app, tools_);
    vorla_app_set_contents(app, gtk_label_new("contents"));
    return app;
  }
  void end_run() {
    vorla_test::destroy(app_);
    app_ = nullptr;
    // The next run reads the store from its file again.
    vorla_config_drop_all();
  }
  static std::string stored_layout() {
    gchar *s = vorla_config_get_string("/editor/Placement/Dock");
    std::string out = s ? s : "";
    g_free(s);
    return out;
  }
  static VorlaDockPlacement placement_of(VorlaApp *app, const char *name) {
    VorlaDockPlacement placement = VORLA_DOCK_FLOATING;
    EXPECT_NE(vorla_dock_get_item_by_name(vorla_app_get_dock(app), name, &placement, nullptr,
                                          nullptr, nullptr),
              nullptr)
        << name;
    return placement;
  }
  GtkWidget *app_ = nullptr;
  VorlaUIInfo file_[2] = {entry(VORLA_APP_UI_ITEM, "_Quit"), entry(VORLA_APP_UI_ENDOFINFO)};
  VorlaUIInfo menus_[2] = {entry(VORLA_APP_UI_SUBTREE, "_File", file_),
                           entry(VORLA_APP_UI_ENDOFINFO)};
  VorlaUIInfo tools_[2] = {entry(VORLA_APP_UI_ITEM, "Run"), entry(VORLA_APP_UI_ENDOFINFO)};
};

TEST_F(AppTest, FirstShowPlacesTheItemsAndStoresTheLayout) {
  VorlaApp *app = new_app();
  EXPECT_EQ(stored_layout(), "");
  // Before the first show the items wait in the pending layout.
  VorlaDockItem *toolbar_item = vorla_app_get_dock_item_by_name(app, "Toolbar");
  ASSERT_NE(toolbar_item, nullptr);
  EXPECT_EQ(vorla_dock_item_get_child(toolbar_item), tools_[1].widget);
  vorla_test::show_and_wait(app_);
  EXPECT_EQ(app->layout, nullptr);
  EXPECT_EQ(placement_of(app, "Menubar"), VORLA_DOCK_TOP);
  EXPECT_EQ(placement_of(app, "Toolbar"), VORLA_DOCK_TOP);
  EXPECT_EQ(vorla_app_get_dock_item_by_name(app, "Toolbar"), toolbar_item);
  std::string layout = stored_layout();
  EXPECT_NE(layout.find("Toolbar"), std::string::npos) << layout;
  EXPECT_NE(layout.find("Menubar"), std::string::npos) << layout;
}

// A window on another display, on a screen that is not its default one,
// shows its bars and contents there, its dock items docked in it.
TEST_F(AppTest, OnAnotherDisplayTheWindowIsShownWithItsBars) {
  GdkScreen *screen = vorla_test::second_display_screen();
  vorla_test::XErrors errors;
  VorlaApp *app = new_app();
  gtk_window_set_screen(GTK_WINDOW(app_), screen);
  vorla_test::show_and_wait(app_);
  EXPECT_EQ(placement_of(app, "Menubar"), VORLA_DOCK_TOP);
  EXPECT_EQ(placement_of(app, "Toolbar"), VORLA_DOCK_TOP);
  for (const char *name : {"Menubar", "Toolbar"}) {
    VorlaDockItem *item = vorla_app_get_dock_item_by_name(app, name);
    ASSERT_NE(item, nullptr) << name;
    EXPECT_EQ(gdk_drawable_get_screen(item->float_window), screen) << name;
  }
  vorla_test::destroy(app_);
  app_ = nullptr;
  EXPECT_EQ(errors.seen(gdk_screen_get_display(screen)), 0);
}

// Hiding the window takes its floating toolbar off the screen with it, and
// showing it again brings the toolbar back where it floated, with or
// without a window manager.
TEST_F(AppTest, HiddenWindowTakesItsFloatingToolbarAlongAndBringsItBack) {
  GdkDisplay *display = vorla_test::use_x_server();
  for (bool managed : {false, true}) {
    std::unique_ptr<vorla_test::WindowManager> wm;
    if (managed) {
      wm.reset(new vorla_test::WindowManager(gdk_display_get_name(display)));
      ASSERT_TRUE(wm->runs()) << wm->log();
    }
    VorlaApp *app = new_app();
    vorla_test::show_and_wait(app_);
    VorlaDockItem *item = vorla_app_get_dock_item_by_name(app, "Toolbar");
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(vorla_dock_item_detach(item, 300, 200));
    // Shown under the manager is shown in its frame, which the manager
    // makes after the window is shown and placed.
    struct Seen {
      VorlaDockItem *item;
      bool managed, shown;
    } seen = {item, managed, true};
    auto shown_as_wanted = [](void *data) {
      auto *s = static_cast<Seen *>(data);
      GdkWindow *window = s->item->float_window;
      if (!s->shown) return !gdk_window_is_viewable(window);
      gint x = 0, y = 0;
      gdk_window_get_root_origin(window, &x, &y);
      return gdk_window_is_viewable(window) && x == 300 && y == 200 &&
             (!s->managed || vorla_test::WindowManager::frames(GDK_WINDOW_XDISPLAY(window),
                                                               GDK_WINDOW_XID(window)));
    };
    EXPECT_TRUE(vorla_test::run_until(shown_as_wanted, &seen, 3000)) << managed;
    gtk_widget_hide(app_);
    seen.shown = false;
    EXPECT_TRUE(vorla_test::run_until(shown_as_wanted, &seen, 3000)) << managed;
    gtk_widget_show(app_);
    seen.shown = true;
    EXPECT_TRUE(vorla_test::run_until(shown_as_wanted, &seen, 3000)) << managed;
    // The manager may still be busy with the earlier hide and show, moving
    // the window between frames: the toolbar is back where it floated once
    // it is done.
    auto back_where_it_floated = [](void *data) {
      gint x = 0, y = 0;
      vorla_dock_item_get_floating_position(static_cast<VorlaDockItem *>(data), &x, &y);
      return x == 300 && y == 200;
    };
    EXPECT_TRUE(vorla_test::run_until(back_where_it_floated, item, 3000)) << managed;
    gint x = 0, y = 0;
    vorla_dock_item_get_floating_position(item, &x, &y);
    EXPECT_EQ(x, 300) << managed;
    EXPECT_EQ(y, 200) << managed;
    end_run();
  }
}

// A toolbar detached while its window is hidden floats once the window is
// shown, not alone on the screen before it.
TEST_F(AppTest, ToolbarDetachedFromAHiddenWindowFloatsWhenTheWindowShows) {
  VorlaApp *app = new_app();
  vorla_test::show_and_wait(app_);
  gtk_widget_hide(app_);
  VorlaDockItem *item = vorla_app_get_dock_item_by_name(app, "Toolbar");
  ASSERT_NE(item, nullptr);
  ASSERT_TRUE(vorla_dock_item_detach(item, 300, 200));
  vorla_test::process_events();
  gdk_display_sync(gtk_widget_get_display(app_));
  vorla_test::process_events();
  EXPECT_FALSE(gdk_window_is_viewable(item->float_window));
  gtk_widget_show(app_);
  auto floats = [](void *data) {
    GdkWindow *window = static_cast<VorlaDockItem *>(data)->float_window;
    gint x = 0, y = 0;
    gdk_window_get_root_origin(window, &x, &y);
    return gdk_window_is_viewable(window) && x == 300 && y == 200;
  };
  EXPECT_TRUE(vorla_test::run_until(floats, item, 3000));
}

TEST_F(AppTest, DisabledLayoutConfigReadsAndWritesNothing) {
  vorla_config_set_string("/editor/Placement/Dock", "Toolbar\\3,0,0,0");
  VorlaApp *app = new_app();
  vorla_app_enable_layout_config(app, FALSE);
  vorla_test::show_and_wait(app_);
  EXPECT_EQ(placement_of(app, "Toolbar"), VORLA_DOCK_TOP);
  EXPECT_EQ(stored_layout(), "Toolbar\\3,0,0,0");
  vorla_config_clean_section("/editor/Placement");
  vorla_app_add_docked(app, gtk_label_new("late"), "Late", VORLA_DOCK_ITEM_BEH_NORMAL,
                       VORLA_DOCK_BOTTOM, 0, 0, 0);
  EXPECT_EQ(stored_layout(), "");
}

TEST_F(AppTest, LayoutChangedByTheUserIsRestoredByTheNextRun) {
  VorlaApp *app = new_app();
  vorla_test::show_and_wait(app_);
  // Move the toolbar to the left edge as a drag does: out of its band,
  // into the dock on the left, and the dock reports the new layout.
  VorlaDockItem *item = vorla_app_get_dock_item_by_name(app, "Toolbar");
  g_object_ref(item);
  gtk_container_remove(GTK_CONTAINER(GTK_WIDGET(item)->parent), GTK_WIDGET(item));
  vorla_dock_add_item(vorla_app_get_dock(app), item, VORLA_DOCK_LEFT, 0, 0, 0, TRUE);
  g_object_unref(item);
  gtk_signal_emit_by_name(GTK_OBJECT(app->dock), "layout_changed");
  end_run();

  app = new_app();
  vorla_test::show_and_wait(app_);
  EXPECT_EQ(placement_of(app, "Toolbar"), VORLA_DOCK_LEFT);
  EXPECT_EQ(placement_of(app, "Menubar"), VORLA_DOCK_TOP);
}

// A stored string that does not read as a whole moves nothing, not even
// the items named before the fault; the program's arrangement is shown and
// stored in its place.
TEST_F(AppTest, StoredLayoutThatDoesNotParseLeavesTheProgramsArrangement) {
  for (const char *stored : {"Toolbar\\3,0,0,0\\Menubar\\9,0,0,0", "Toolbar\\3,0,0,0\\Menubar",
                             "Toolbar\\3,0,0,0\\Menubar\\0,0"}) {
    vorla_config_set_string("/editor/Placement/Dock", stored);
    VorlaApp *app = new_app();
    vorla_test::show_and_wait(app_);
    EXPECT_EQ(placement_of(app, "Toolbar"), VORLA_DOCK_TOP) << stored;
    EXPECT_EQ(placement_of(app, "Menubar"), VORLA_DOCK_TOP) << stored;
    EXPECT_EQ(stored_layout().find("Toolbar\\3"), std::string::npos) << stored_layout();
    end_run();
  }
}

// A stored arrangement the dock cannot take for an item (the menu bar,
// never vertical, on the left; two exclusive bars in one band; floating
// for an item that never floats) leaves that item where the program put
// it, so the window keeps its menu bar and can still add menus to it.
TEST_F(AppTest, ItemTheStoredLayoutCannotPlaceStaysWhereTheProgramPutIt) {
  struct Row {
    const char *stored;
    VorlaDockPlacement toolbar;
  } rows[] = {
      {"Menubar\\3,0,0,0", VORLA_DOCK_TOP},
      {"Menubar\\1,0,0,0\\Toolbar\\3,0,0,0", VORLA_DOCK_LEFT},
      {"Toolbar\\0,0,1,0\\Menubar\\0,0,0,0", VORLA_DOCK_TOP},
      {"Palette\\4,10,10,0\\Toolbar\\4,10,10,0", VORLA_DOCK_FLOATING},
  };
  for (const Row &row : rows) {
    vorla_config_set_string("/editor/Placement/Dock", row.stored);
    VorlaApp *app = new_app();
    vorla_app_add_docked(app, gtk_label_new("palette"), "Palette",
                         VORLA_DOCK_ITEM_BEH_NEVER_FLOATING, VORLA_DOCK_BOTTOM, 0, 0, 0);
    vorla_test::show_and_wait(app_);
    EXPECT_EQ(placement_of(app, "Menubar"), VORLA_DOCK_TOP) << row.stored;
    EXPECT_EQ(placement_of(app, "Toolbar"), row.toolbar) << row.stored;
    EXPECT_EQ(placement_of(app, "Palette"), VORLA_DOCK_BOTTOM) << row.stored;
    VorlaDockItem *menubar = vorla_app_get_dock_item_by_name(app, "Menubar");
    ASSERT_NE(menubar, nullptr) << row.stored;
    EXPECT_EQ(vorla_dock_item_get_child(menubar), app->menubar) << row.stored;
    VorlaUIInfo more[2] = {entry(VORLA_APP_UI_ITEM, "_More"), entry(VORLA_APP_UI_ENDOFINFO)};
    vorla_app_insert_menus(app, "File", more);
    EXPECT_EQ(g_list_length(GTK_MENU_SHELL(app->menubar)->children), 2u) << row.stored;
    // What is stored again is where the items are.
    std::string stored = stored_layout();
    EXPECT_EQ(stored.find("Menubar\\3"), std::string::npos) << stored;
    EXPECT_EQ(stored.find("Menubar\\1"), std::string::npos) << stored;
    EXPECT_EQ(stored.find("Palette\\4"), std::string::npos) << stored;
    end_run();
  }
}

TEST_F(AppTest, ItemAddedAfterTheFirstShowIsStoredAtOnce) {
  VorlaApp *app = new_app();
  vorla_test::show_and_wait(app_);
  vorla_app_add_docked(app, gtk_label_new("palette"), "Palette", VORLA_DOCK_ITEM_BEH_NORMAL,
                       VORLA_DOCK_BOTTOM, 0, 0, 0);
  EXPECT_EQ(placement_of(app, "Palette"), VORLA_DOCK_BOTTOM);
  EXPECT_NE(stored_layout().find("Palette"), std::string::npos) << stored_layout();
}

// One item added is one change of the layout: the dock reports it once,
// and the window stores the layout once.
TEST_F(AppTest, ItemAddedAfterTheFirstShowChangesTheLayoutOnce) {
  VorlaApp *app = new_app();
  vorla_test::show_and_wait(app_);
  int changes = 0;
  g_signal_connect(app->dock, "layout_changed",
                   G_CALLBACK(+[](GtkWidget *, int *changes) { ++*changes; }), &changes);
  vorla_app_add_docked(app, gtk_label_new("palette"), "Palette", VORLA_DOCK_ITEM_BEH_NORMAL,
                       VORLA_DOCK_BOTTOM, 0, 0, 0);
  EXPECT_EQ(changes, 1);
  GtkWidget *item = vorla_dock_item_new("Tools", VORLA_DOCK_ITEM_BEH_NORMAL);
  gtk_container_add(GTK_CONTAINER(item), gtk_label_new("tools"));
  vorla_app_add_dock_item(app, VORLA_DOCK_ITEM(item), VORLA_DOCK_LEFT, 0, 0, 0);
  EXPECT_EQ(changes, 2);
  EXPECT_NE(stored_layout().find("Tools"), std::string::npos) << stored_layout();
}

// A dock item added twice, before or after the first show, is placed
// once and stored once; the second call is refused at once, not when the
// window is shown.
TEST_F(AppTest, DockItemAddedTwiceIsPlacedAndStoredOnce) {
  for (bool shown_first : {false, true}) {
    SCOPED_TRACE(shown_first ? "after the first show" : "before the first show");
    VorlaApp *app = new_app();
    if (shown_first) vorla_test::show_and_wait(app_);
    GtkWidget *item = vorla_dock_item_new("Tools", VORLA_DOCK_ITEM_BEH_NORMAL);
    gtk_container_add(GTK_CONTAINER(item), gtk_label_new("tools"));
    vorla_app_add_dock_item(app, VORLA_DOCK_ITEM(item), VORLA_DOCK_LEFT, 0, 0, 0);
    {
      LogCapture logs;
      vorla_app_add_dock_item(app, VORLA_DOCK_ITEM(item), VORLA_DOCK_LEFT, 0, 0, 0);
      EXPECT_LE(logs.count(G_LOG_LEVEL_CRITICAL), 1u);
    }
    LogCapture logs;
    vorla_test::show_and_wait(app_);
    EXPECT_EQ(logs.count(G_LOG_LEVEL_CRITICAL), 0u);
    EXPECT_EQ(placement_of(app, "Tools"), VORLA_DOCK_LEFT);
    EXPECT_EQ(g_list_length(vorla_app_get_dock(app)->left_bands), 1u);
    vorla_app_add_docked(app, gtk_label_new("palette"), "Palette", VORLA_DOCK_ITEM_BEH_NORMAL,
                         VORLA_DOCK_BOTTOM, 0, 0, 0);
    std::string stored = stored_layout();
    size_t first = stored.find("Tools");
    ASSERT_NE(first, std::string::npos) << stored;
    EXPECT_EQ(stored.find("Tools", first + 1), std::string::npos) << stored;
    end_run();
  }
}

// Closes the window at the given emission of the dock's "layout_changed".
struct Closer {
  GtkWidget *window;
  int left;
  static void on_change(GtkWidget *, Closer *c) {
    if (--c->left == 0) gtk_widget_destroy(c->window);
  }
};

// A handler of the dock's "layout_changed" may close the window while the
// first show is placing the items: the show stops there, logs nothing, and
// the window takes every item with it, placed or still waiting.
TEST_F(AppTest, WindowClosedWhileItsFirstShowPlacesTheItems) {
  struct Row {
    const char *stored;  // NULL: nothing stored
    int closing_emission;
  } rows[] = {
      {nullptr, 1},
      {nullptr, 2},
      // The menu bar cannot go left: it is put back after the others (its
      // refusal is no change of the layout).
      {"Menubar\\3,0,0,0", 2},
  };
  for (const Row &row : rows) {
    if (row.stored) vorla_config_set_string("/editor/Placement/Dock", row.stored);
    VorlaApp *app = new_app();
    GtkWidget *items[] = {app->menubar->parent, tools_[1].widget->parent};
    for (GtkWidget *&w : items)
      g_object_add_weak_pointer(G_OBJECT(w), reinterpret_cast<gpointer *>(&w));
    Closer closer = {app_, row.closing_emission};
    g_signal_connect(app->dock, "layout_changed", G_CALLBACK(Closer::on_change), &closer);
    g_object_ref(app_);
    gtk_widget_show(app_);
    EXPECT_LE(closer.left, 0) << row.closing_emission;
    g_object_unref(app_);
    app_ = nullptr;
    for (GtkWidget *w : items) EXPECT_EQ(w, nullptr) << row.closing_emission;
    vorla_config_drop_all();
  }
}

// After the first show, each bar or item added to the window emits
// "layout_changed"; a handler that closes the window there ends the call.
TEST_F(AppTest, WindowClosedWhileABarIsAddedAfterItsShow) {
  struct Row {
    const char *what;
    void (*add)(VorlaApp *);
    int closing_emission;
  };
  auto add_palette = [](VorlaApp *app) {
    vorla_app_add_docked(app, gtk_label_new("palette"), "Palette", VORLA_DOCK_ITEM_BEH_NORMAL,
                         VORLA_DOCK_BOTTOM, 0, 0, 0);
  };
  const Row rows[] = {
      {"docked item", add_palette, 1},
      {"toolbar", [](VorlaApp *app) { vorla_app_set_toolbar(app, GTK_TOOLBAR(gtk_toolbar_new())); },
       1},
      {"menu bar",
       [](VorlaApp *app) { vorla_app_set_menus(app, GTK_MENU_BAR(gtk_menu_bar_new())); }, 1},
  };
  for (const Row &row : rows) {
    GtkWidget *window = vorla_app_new("editor", "Editor");
    vorla_app_set_contents(VORLA_APP(window), gtk_label_new("contents"));
    vorla_test::show_and_wait(window);
    g_object_add_weak_pointer(G_OBJECT(window), reinterpret_cast<gpointer *>(&window));
    Closer closer = {window, row.closing_emission};
    g_signal_connect(VORLA_APP(window)->dock, "layout_changed", G_CALLBACK(Closer::on_change),
                     &closer);
    row.add(VORLA_APP(window));
    EXPECT_EQ(window, nullptr) << row.what << " " << row.closing_emission;
    if (window) vorla_test::destroy(window);
    vorla_config_drop_all();
  }
}

// A window without menu bar, toolbar or other dock item has an empty
// layout: it is stored as an empty text, and neither the first show nor a
// later "layout_changed" logs a failed check on the way.
TEST_F(AppTest, WindowWithoutDockItemsStoresAnEmptyLayout) {
  vorla_config_set_string("/plain/Placement/Dock", "Toolbar\\3,0,0,0");
  app_ = vorla_app_new("plain", "Plain");
  VorlaApp *app = VORLA_APP(app_);
  vorla_app_set_contents(app, gtk_label_new("contents"));
  LogCapture logs;
  vorla_test::show_and_wait(app_);
  gchar *s = vorla_config_get_string("/plain/Placement/Dock=unset");
  EXPECT_STREQ(s, "");
  g_free(s);
  gtk_signal_emit_by_name(GTK_OBJECT(app->dock), "layout_changed");
  s = vorla_config_get_string("/plain/Placement/Dock=unset");
  EXPECT_STREQ(s, "");
  g_free(s);
  EXPECT_EQ(logs.count(G_LOG_LEVEL_CRITICAL), 0u);
  EXPECT_EQ(logs.count(G_LOG_LEVEL_WARNING), 0u);
}

TEST_F(AppTest, PartsAreSetOnceAndASecondSetIsRefused) {
  VorlaApp *app = new_app();
  GtkWidget *bar = vorla_appbar_new(FALSE, TRUE, VORLA_PREFERENCES_NEVER);
  vorla_app_set_statusbar(app, bar);
  EXPECT_EQ(app->statusbar, bar);
  GtkWidget *menubar = app->menubar;
  LogCapture logs;
  GtkWidget *other = gtk_menu_bar_new();
  vorla_app_set_menus(app, GTK_MENU_BAR(other));
  GtkWidget *bar2 = gtk_statusbar_new();
  vorla_app_set_statusbar(app, bar2);
  GtkWidget *label = gtk_label_new("again");
  vorla_app_set_contents(app, label);
  EXPECT_TRUE(logs.contains("app->menubar == NULL"));
  EXPECT_TRUE(logs.contains("app->statusbar == NULL"));
  EXPECT_TRUE(logs.contains("app->contents == NULL"));
  EXPECT_EQ(app->menubar, menubar);
  EXPECT_EQ(app->statusbar, bar);
  for (GtkWidget *w : {other, bar2, label}) vorla_test::destroy(w);
  // The status bar sits below the dock.
  vorla_test::show_and_wait(app_);
  EXPECT_GT(bar->allocation.y, app->dock->allocation.y);
}

// Contents that another container holds are refused by the dock; the
// window then has no contents, and the program can still set them.
TEST_F(AppTest, ContentsTheDockRefusesAreNotTaken) {
  app_ = vorla_app_new("editor", "Editor");
  VorlaApp *app = VORLA_APP(app_);
  GtkWidget *box = gtk_vbox_new(FALSE, 0);
  GtkWidget *held = gtk_label_new("held elsewhere");
  gtk_container_add(GTK_CONTAINER(box), held);
  {
    LogCapture logs;
    vorla_app_set_contents(app, held);
    EXPECT_TRUE(logs.contains("widget->parent == NULL"));
  }
  EXPECT_EQ(app->contents, nullptr);
  EXPECT_EQ(held->parent, box);
  GtkWidget *label = gtk_label_new("contents");
  vorla_app_set_contents(app, label);
  EXPECT_EQ(app->contents, label);
  EXPECT_EQ(vorla_dock_get_client_area(vorla_app_get_dock(app)), label);
  vorla_test::destroy(box);
}

TEST_F(AppTest, MenuBarReliefTakesTheBorderFromTheDockItem) {
  struct {
    gboolean relief;
    guint bar_border;
    guint bar_border_after;
    guint item_border;
    GtkShadowType item_shadow;
  } rows[] = {{TRUE, 0, 0, 2, GTK_SHADOW_OUT},
              {TRUE, 5, 3, 2, GTK_SHADOW_OUT},
              {FALSE, 0, 0, 0, GTK_SHADOW_NONE}};
  for (const auto &row : rows) {
    vorla_preferences_set_menubar_relief(row.relief);
    GtkWidget *window = vorla_app_new("editor", nullptr);
    GtkWidget *menubar = gtk_menu_bar_new();
    gtk_container_set_border_width(GTK_CONTAINER(menubar), row.bar_border);
    vorla_app_set_menus(VORLA_APP(window), GTK_MENU_BAR(menubar));
    GtkWidget *item = menubar->parent;
    EXPECT_EQ(gtk_container_get_border_width(GTK_CONTAINER(menubar)), row.bar_border_after);
    EXPECT_EQ(gtk_container_get_border_width(GTK_CONTAINER(item)), row.item_border);
    EXPECT_EQ(vorla_dock_item_get_shadow_type(VORLA_DOCK_ITEM(item)), row.item_shadow);
    gtk_widget_show(window);
    GtkShadowType shadow = GTK_SHADOW_OUT;
    gtk_widget_style_get(menubar, "shadow-type", &shadow, NULL);
    EXPECT_EQ(shadow, GTK_SHADOW_NONE);
    vorla_test::destroy(window);
  }
}

TEST_F(AppTest, AccelGroupLeftAsObjectDataIsAttachedOnce) {
  GtkWidget *window = vorla_app_new("editor", nullptr);
  GtkAccelGroup *group = gtk_accel_group_new();
  gtk_object_set_data(GTK_OBJECT(window), "GtkAccelGroup", group);
  vorla_app_set_menus(VORLA_APP(window), GTK_MENU_BAR(gtk_menu_bar_new()));
  GtkWidget *toolbar = gtk_toolbar_new();
  vorla_app_set_toolbar(VORLA_APP(window), GTK_TOOLBAR(toolbar));
  GSList *groups = gtk_accel_groups_from_object(G_OBJECT(window));
  EXPECT_EQ(g_slist_length(groups), 2u);
  EXPECT_NE(g_slist_find(groups, group), nullptr);
  vorla_test::destroy(window);
  g_object_unref(group);
}

// The bars wait in the pending layout until the first show; a window
// destroyed before that still takes them with it.
TEST_F(AppTest, WindowNeverShownTakesItsBarsWithIt) {
  GtkWidget *window = vorla_app_new("editor", nullptr);
  GtkWidget *menubar = gtk_menu_bar_new();
  GtkWidget *toolbar = gtk_toolbar_new();
  GtkWidget *palette = gtk_label_new("palette");
  vorla_app_set_menus(VORLA_APP(window), GTK_MENU_BAR(menubar));
  vorla_app_set_toolbar(VORLA_APP(window), GTK_TOOLBAR(toolbar));
  vorla_app_add_docked(VORLA_APP(window), palette, "Palette", VORLA_DOCK_ITEM_BEH_NORMAL,
                       VORLA_DOCK_BOTTOM, 0, 0, 0);
  GtkWidget *items[] = {menubar->parent, toolbar->parent, palette->parent};
  for (GtkWidget *&w : items)
    g_object_add_weak_pointer(G_OBJECT(w), reinterpret_cast<gpointer *>(&w));
  vorla_test::destroy(window);
  for (GtkWidget *w : items) EXPECT_EQ(w, nullptr);
}

// A dock item that the program destroys before the window is first shown
// (a toolbar it decides to leave out after all) is left out: the window
// finds it no more, shows no empty item in its place and stores no place
// for it.
TEST_F(AppTest, DockItemDestroyedBeforeTheFirstShowIsLeftOut) {
  VorlaApp *app = new_app();
  VorlaDockItem *toolbar = vorla_app_get_dock_item_by_name(app, "Toolbar");
  ASSERT_NE(toolbar, nullptr);
  gtk_widget_destroy(GTK_WIDGET(toolbar));
  EXPECT_EQ(vorla_app_get_dock_item_by_name(app, "Toolbar"), nullptr);
  vorla_test::show_and_wait(app_);
  EXPECT_EQ(vorla_dock_get_item_by_name(vorla_app_get_dock(app), "Toolbar", nullptr, nullptr,
                                        nullptr, nullptr),
            nullptr);
  EXPECT_EQ(g_list_length(vorla_app_get_dock(app)->top_bands), 1u);
  EXPECT_EQ(stored_layout(), "Menubar\\0,0,0,0");
}

// A part that the program destroys under its window (the contents, the
// status bar, the menu bar) is forgotten: the public field that programs
// read names no freed widget, and a new part can be set in its place.
TEST_F(AppTest, PartDestroyedUnderTheWindowIsForgotten) {
  VorlaApp *app = new_app();
  vorla_app_set_statusbar(app, gtk_statusbar_new());
  vorla_test::show_and_wait(app_);
  struct Row {
    const char *what;
    GtkWidget **field;
    void (*set)(VorlaApp *);
  } rows[] = {
      {"contents", &app->contents,
       [](VorlaApp *a) { vorla_app_set_contents(a, gtk_label_new("other")); }},
      {"status bar", &app->statusbar,
       [](VorlaApp *a) { vorla_app_set_statusbar(a, gtk_statusbar_new()); }},
      {"menu bar", &app->menubar,
       [](VorlaApp *a) { vorla_app_set_menus(a, GTK_MENU_BAR(gtk_menu_bar_new())); }},
  };
  for (const Row &row : rows) {
    gtk_widget_destroy(*row.field);
    EXPECT_EQ(*row.field, nullptr) << row.what;
    LogCapture logs;
    row.set(app);
    EXPECT_EQ(logs.count(G_LOG_LEVEL_WARNING) + logs.count(G_LOG_LEVEL_CRITICAL), 0u) << row.what;
    EXPECT_NE(*row.field, nullptr) << row.what;
  }
}

// A program rebuilds its menu bar and toolbar by destroying them and
// creating new ones, before the first show or after it. The dock items
// the window made for the old ones go with them: no empty item is left in
// the dock, and the stored layout names each bar once.
TEST_F(AppTest, RebuiltMenuBarAndToolbarLeaveNoEmptyDockItems) {
  auto count = [](const std::string &text, const std::string &word) {
    size_t n = 0;
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++n;
    return n;
  };
  for (bool shown_first : {false, true}) {
    VorlaApp *app = new_app();
    if (shown_first) vorla_test::show_and_wait(app_);
    for (int round = 0; round < 2; ++round) {
      gtk_widget_destroy(app->menubar);
      gtk_widget_destroy(tools_[1].widget);
      vorla_app_create_menus(app, menus_);
      vorla_app_create_toolbar(app, tools_);
    }
    if (!shown_first) vorla_test::show_and_wait(app_);
    vorla_test::process_events();
    VorlaDockLayout *layout = vorla_dock_get_layout(vorla_app_get_dock(app));
    size_t items = 0;
    for (GList *l = layout->items; l; l = l->next, ++items) {
      VorlaDockItem *item = static_cast<VorlaDockLayoutItem *>(l->data)->item;
      EXPECT_NE(vorla_dock_item_get_child(item), nullptr) << item->name << " shown " << shown_first;
    }
    EXPECT_EQ(items, 2u) << "shown " << shown_first;
    g_object_unref(layout);
    EXPECT_EQ(vorla_dock_item_get_child(vorla_app_get_dock_item_by_name(app, "Menubar")),
              app->menubar);
    EXPECT_EQ(vorla_dock_item_get_child(vorla_app_get_dock_item_by_name(app, "Toolbar")),
              tools_[1].widget);
    std::string stored = stored_layout();
    EXPECT_EQ(count(stored, "Menubar"), 1u) << stored;
    EXPECT_EQ(count(stored, "Toolbar"), 1u) << stored;
    end_run();
  }
}

// A program may hold its window past the user's closing it. The window's
// dock, bars and contents went with it: the calls the program still makes
// on the closed window find nothing and add nothing.
TEST_F(AppTest, ClosedWindowStillHeldFindsAndTakesNothing) {
  VorlaApp *app = new_app();
  vorla_test::show_and_wait(app_);
  GtkWidget *held = app_;
  app_ = nullptr;
  g_object_ref(held);
  gtk_widget_destroy(held);
  EXPECT_EQ(vorla_app_get_dock_item_by_name(app, "Toolbar"), nullptr);
  EXPECT_EQ(vorla_app_get_dock(app), nullptr);
  GtkWidget *palette = gtk_label_new("palette");
  g_object_add_weak_pointer(G_OBJECT(palette), reinterpret_cast<gpointer *>(&palette));
  GtkWidget *contents = gtk_label_new("contents");
  g_object_add_weak_pointer(G_OBJECT(contents), reinterpret_cast<gpointer *>(&contents));
  LogCapture logs;
  vorla_app_add_docked(app, palette, "Palette", VORLA_DOCK_ITEM_BEH_NORMAL, VORLA_DOCK_BOTTOM, 0, 0,
                       0);
  vorla_app_set_toolbar(app, GTK_TOOLBAR(gtk_toolbar_new()));
  vorla_app_set_contents(app, contents);
  EXPECT_EQ(logs.count(G_LOG_LEVEL_WARNING) + logs.count(G_LOG_LEVEL_CRITICAL), 0u);
  // Shown again, it stays closed.
  gtk_widget_show(held);
  EXPECT_FALSE(GTK_WIDGET_VISIBLE(held));
  g_object_unref(held);
  // What was offered to the closed window went as the window did.
  EXPECT_EQ(palette, nullptr);
  EXPECT_EQ(contents, nullptr);
}

// A title in the locale's encoding (from the program's catalogue) is shown
// converted: GTK 2 gives the window manager only UTF-8.
TEST_F(AppTest, TitleInTheLocalesEncodingIsShown) {
  GtkWidget *w = vorla_app_new("editor", "\xc4nderungen");
  EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(w)), "\xc3\x84nderungen");
  vorla_test::destroy(w);
}

TEST_F(AppTest, ConstructionNeedsAName) {
  LogCapture logs;
  EXPECT_EQ(vorla_app_new(nullptr, "x"), nullptr);
  EXPECT_TRUE(logs.contains("appname != NULL"));
  GtkWidget *w = vorla_app_new("editor", "Title");
  EXPECT_STREQ(VORLA_APP(w)->name, "editor");
  EXPECT_STREQ(VORLA_APP(w)->prefix, "/editor/");
  EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(w)), "Title");
  // Constructed again with the name it holds, it keeps that name.
  vorla_app_construct(VORLA_APP(w), VORLA_APP(w)->name, nullptr);
  EXPECT_STREQ(VORLA_APP(w)->name, "editor");
  EXPECT_STREQ(VORLA_APP(w)->prefix, "/editor/");
  vorla_test::destroy(w);
}

// A window made by type alone (as an interface builder makes it) has no
// application name and so no place in the configuration store: it shows
// its parts and neither reads nor writes a layout, without a complaint.
TEST_F(AppTest, WindowMadeByTypeAloneShowsItsPartsWithoutAComplaint) {
  LogCapture logs;
  app_ = gtk_widget_new(vorla_app_get_type(), nullptr);
  VorlaApp *app = VORLA_APP(app_);
  vorla_app_create_toolbar(app, tools_);
  vorla_app_set_contents(app, gtk_label_new("contents"));
  vorla_test::show_and_wait(app_);
  EXPECT_EQ(placement_of(app, "Toolbar"), VORLA_DOCK_TOP);
  vorla_app_add_docked(app, gtk_label_new("late"), "Late", VORLA_DOCK_ITEM_BEH_NORMAL,
                       VORLA_DOCK_BOTTOM, 0, 0, 0);
  EXPECT_TRUE(logs.records().empty()) << logs.records()[0].message;
}

}  // namespace
