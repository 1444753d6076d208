// The application window: a dock with the menu bar and toolbars around
// the contents, the status bar below, and the dock layout kept in the
// configuration store.

#include "vorla-app.h"

#include <initializer_list>
#include <vector>

#include "vorla-app-private.h"
#include "vorla-check.h"
#include "vorla-destroy.h"
#include "vorla-config.h"
#include "vorla-guard.h"
#include "vorla-preferences.h"
#include "vorla-style-props.h"
#include "vorla-type-register.h"
#include "vorla-utf8-text.h"

namespace {

GtkWindowClass *parent_class = nullptr;

const char kLayoutKey[] = "Placement/Dock";

// A window made by type alone has no application name and so no place
// in the store: it neither reads nor writes a layout.
void save_layout(VorlaApp *app, VorlaDockLayout *layout) {
  if (!app->prefix) return;
  gchar *s = vorla_dock_layout_create_string(layout);
  vorla_config_push_prefix(app->prefix);
  // A layout without items has no string; its arrangement is the empty
  // text, which reads back as changing nothing.
  vorla_config_set_string(kLayoutKey, s ? s : "");
  vorla_config_pop_prefix();
  vorla_config_sync();
  g_free(s);
}

void layout_changed(GtkWidget *w, gpointer data) {
  vorla_return_if_fail(VORLA_IS_APP (data));
  vorla_return_if_fail(VORLA_IS_DOCK (w));
  VorlaApp *app = VORLA_APP(data);
  if (!app->enable_layout_config) return;
  VorlaDockLayout *layout = vorla_dock_get_layout(VORLA_DOCK(w));
  save_layout(app, layout);
  g_object_unref(layout);
}

// Attaches the accelerator group that a caller left as the window's
// "GtkAccelGroup" object data, once.
void attach_data_accel_group(VorlaApp *app) {
  auto *group = static_cast<GtkAccelGroup *>(gtk_object_get_data(GTK_OBJECT(app), "GtkAccelGroup"));
  if (!group) return;
  if (g_slist_find(gtk_accel_groups_from_object(G_OBJECT(app)), group)) return;
  gtk_window_add_accel_group(GTK_WINDOW(app), group);
}

// A closed window that its program still holds takes no new part: the
// widget offered goes as it would have gone with the window (a new one is
// freed, one that someone holds stays theirs). TRUE when it was refused.
bool refused_as_closed(VorlaApp *app, GtkWidget *offered) {
  if (!vorla::app_closed(app)) return false;
  vorla::drop_unowned(offered);
  return true;
}

// Runs the handler when the widget is destroyed, while the window lives.
// A widget given to the window again (the multiple-document interface
// moves views in and out) is watched once.
void on_destroy_once(GtkWidget *widget, void (*handler)(GtkWidget *, VorlaApp *), VorlaApp *app) {
  g_signal_handlers_disconnect_by_func(widget, reinterpret_cast<gpointer>(handler), app);
  g_signal_connect_object(widget, "destroy", G_CALLBACK(handler), app,
                          static_cast<GConnectFlags>(0));
}

// The window forgets a part (menu bar, status bar, contents) destroyed
// under it, so that its public field never names a freed widget and the
// part can be set anew.
void forget_part(GtkWidget *part, VorlaApp *app) {
  for (GtkWidget **field : {&app->menubar, &app->statusbar, &app->contents})
    if (*field == part) *field = nullptr;
}

void watch_part(VorlaApp *app, GtkWidget *part) { on_destroy_once(part, forget_part, app); }

// A bar destroyed under the window takes the dock item the window made
// for it: the empty item would stay in the dock, and in the stored layout
// beside the bar a program builds anew. An item that is going already, or
// that holds another widget now, is left alone.
void drop_emptied_item(GtkWidget *, GtkWidget *item) {
  if (GTK_OBJECT_FLAGS(item) & GTK_IN_DESTRUCTION) return;
  if (vorla::destroyed(GTK_OBJECT(item)) || GTK_BIN(item)->child) return;
  gtk_widget_destroy(item);
}

void item_goes_with_bar(GtkWidget *item, GtkWidget *bar) {
  g_signal_connect_object(bar, "destroy", G_CALLBACK(drop_emptied_item), item,
                          static_cast<GConnectFlags>(0));
}

// An item destroyed while it waits for the first show leaves the pending
// layout, so that it is neither found nor placed as an empty item.
void drop_pending(GtkWidget *item, VorlaApp *app) {
  if (!app->layout) return;
  while (vorla_dock_layout_remove_item(app->layout, VORLA_DOCK_ITEM(item))) {
  }
}

// Before the first show items wait in the pending layout; afterwards they
// go straight into the dock, whose "layout_changed" handlers may close the
// window. FALSE when they did: the caller holds the window and stops.
bool place_item(VorlaApp *app, VorlaDockItem *item, VorlaDockPlacement placement, gint band_num,
                gint band_position, gint offset, gboolean in_new_band) {
  if (app->layout) {
    vorla_dock_layout_add_item(app->layout, item, placement, band_num, band_position, offset);
    on_destroy_once(GTK_WIDGET(item), drop_pending, app);
  } else {
    vorla_dock_add_item(VORLA_DOCK(app->dock), item, placement, band_num, band_position, offset,
                        in_new_band);
  }
  return !vorla::app_closed(app);
}

void vorla_app_class_init(VorlaAppClass *klass);
void vorla_app_init(VorlaApp *app);
void vorla_app_destroy(GtkObject *object);
void vorla_app_show(GtkWidget *widget);

}  // namespace

VORLA_DEFINE_TYPE(vorla_app_get_type, VorlaApp, VorlaAppClass, GTK_TYPE_WINDOW,
                  vorla_app_class_init, vorla_app_init)

namespace {

void vorla_app_class_init(VorlaAppClass *klass) {
  parent_class = static_cast<GtkWindowClass *>(gtk_type_class(GTK_TYPE_WINDOW));
  GTK_OBJECT_CLASS(klass)->destroy = vorla_app_destroy;
  GTK_WIDGET_CLASS(klass)->show = vorla_app_show;
}

void vorla_app_init(VorlaApp *app) {
  app->accel_group = gtk_accel_group_new();
  gtk_window_add_accel_group(GTK_WINDOW(app), app->accel_group);
  app->vbox = gtk_vbox_new(FALSE, 0);
  gtk_container_add(GTK_CONTAINER(app), app->vbox);
  app->dock = vorla_dock_new();
  gtk_box_pack_start(GTK_BOX(app->vbox), app->dock, TRUE, TRUE, 0);
  gtk_signal_connect(GTK_OBJECT(app->dock), "layout_changed", GTK_SIGNAL_FUNC(layout_changed), app);
  app->layout = vorla_dock_layout_new();
  app->enable_layout_config = TRUE;
}

void vorla_app_destroy(GtkObject *object) {
  vorla_return_if_fail(object != NULL);
  vorla_return_if_fail(VORLA_IS_APP (object));
  VorlaApp *app = VORLA_APP(object);
  vorla::first_destroy(object);
  vorla::clear(app->name, g_free);
  vorla::clear(app->prefix, g_free);
  vorla::clear(app->accel_group, gtk_accel_group_unref);
  // A window destroyed before it was shown still holds its pending layout,
  // and the dock items waiting in it have no parent to destroy them: the
  // window takes them with it. The layout is taken out first, so that the
  // items destroyed here keep their records while the list is walked.
  if (VorlaDockLayout *layout = app->layout) {
    app->layout = nullptr;
    for (GList *l = layout->items; l; l = l->next) {
      GtkWidget *item = GTK_WIDGET(static_cast<VorlaDockLayoutItem *>(l->data)->item);
      if (item->parent) continue;
      vorla::destroy_unowned(item);
    }
    g_object_unref(layout);
  }
  vorla::chain_destroy(GTK_OBJECT_CLASS(parent_class), object);
  // The window's children went with it; a program that still holds the
  // window must not reach them through its fields.
  app->dock = app->vbox = app->statusbar = app->menubar = app->contents = nullptr;
}

using Records = std::vector<VorlaDockLayoutItem>;

Records records_of(VorlaDockLayout *layout) {
  Records records;
  for (GList *l = layout->items; l; l = l->next)
    records.push_back(*static_cast<VorlaDockLayoutItem *>(l->data));
  return records;
}

// Reads the stored arrangement into the pending layout; TRUE when it was
// taken. The parser keeps what it read before a fault, so a string that
// does not read as a whole has the program's records put back.
bool read_stored_layout(VorlaApp *app, const Records &program) {
  if (!app->prefix) return false;
  vorla_config_push_prefix(app->prefix);
  gchar *s = vorla_config_get_string(kLayoutKey);
  vorla_config_pop_prefix();
  bool taken = s && vorla_dock_layout_parse_string(app->layout, s);
  g_free(s);
  if (!taken) {
    size_t i = 0;
    for (GList *l = app->layout->items; l; l = l->next)
      *static_cast<VorlaDockLayoutItem *>(l->data) = program[i++];
  }
  return taken;
}

// A stored arrangement may put an item where the dock refuses it (a side
// its behaviour forbids, a band an exclusive item holds, floating for one
// that never floats). Such an item goes where the program put it, in a
// band of its own, and its record follows, so that it is neither lost with
// the pending layout, nor left at the dock's corner, nor stored there again.
void place_refused_items(VorlaApp *app, VorlaDockLayout *layout, const Records &program) {
  VorlaDock *dock = VORLA_DOCK(app->dock);
  for (const VorlaDockLayoutItem &p : program) {
    if (vorla::app_closed(app)) return;
    // An item destroyed meanwhile has left the layout and stays out.
    if (!vorla_dock_layout_get_item(layout, p.item)) continue;
    GtkWidget *item = GTK_WIDGET(p.item);
    bool kept_floating = item->parent == app->dock && !p.item->is_floating;
    if (item->parent && !kept_floating) continue;
    g_object_ref(item);
    if (kept_floating) gtk_container_remove(GTK_CONTAINER(dock), item);
    if (p.placement == VORLA_DOCK_FLOATING)
      vorla_dock_add_floating_item(dock, p.item, p.position.floating.x, p.position.floating.y,
                                   p.position.floating.orientation);
    else
      vorla_dock_add_item(dock, p.item, p.placement, p.position.docked.band_num,
                          p.position.docked.band_position, p.position.docked.offset, TRUE);
    gtk_widget_show(item);
    g_object_unref(item);
    if (VorlaDockLayoutItem *r = vorla_dock_layout_get_item(layout, p.item)) *r = p;
  }
}

void vorla_app_show(GtkWidget *widget) try {
  VorlaApp *app = VORLA_APP(widget);
  if (vorla::app_closed(app)) return;  // a closed window is not shown again
  if (app->layout) {
    // Placing the items emits "layout_changed", and a handler of it may
    // destroy the window: the show ends there, the window's destroy having
    // taken the items and the pending layout.
    VorlaDockLayout *layout = app->layout;
    vorla::Held hold_layout(layout);
    Records program = records_of(layout);
    bool stored = app->enable_layout_config && read_stored_layout(app, program);
    vorla_dock_add_from_layout(VORLA_DOCK(app->dock), layout);
    if (stored && !vorla::app_closed(app)) place_refused_items(app, layout, program);
    if (vorla::app_closed(app)) return;
    if (app->enable_layout_config) save_layout(app, layout);
    vorla::clear(app->layout, g_object_unref);
  }
  gtk_widget_show(app->vbox);
  gtk_widget_show(app->dock);
  GTK_WIDGET_CLASS(parent_class)->show(widget);
} catch (...) {
  vorla::caught(__func__);
}

}  // namespace

GtkWidget *vorla_app_new(const gchar *appname, const gchar *title) {
  vorla_return_val_if_fail(appname != NULL, NULL);
  VorlaApp *app = VORLA_APP(gtk_type_new(vorla_app_get_type()));
  vorla_app_construct(app, appname, title);
  return GTK_WIDGET(app);
}

void vorla_app_construct(VorlaApp *app, const gchar *appname, const gchar *title) try {
  vorla_return_if_fail(app != NULL);
  vorla_return_if_fail(VORLA_IS_APP(app));
  vorla_return_if_fail(appname != NULL);
  // appname may be the name the window already holds.
  gchar *prefix = g_strconcat("/", appname, "/", nullptr);
  vorla::replace_copy(app->name, appname);
  g_free(app->prefix);
  app->prefix = prefix;
  // The title comes in the locale's encoding from the program's catalogue;
  // GTK 2 hands the window manager only UTF-8.
  if (title) gtk_window_set_title(GTK_WINDOW(app), vorla::utf8_text(title).c_str());
} catch (...) {
  vorla::caught(__func__);
}

void vorla_app_set_contents(VorlaApp *app, GtkWidget *contents) {
  vorla_return_if_fail(app != NULL);
  vorla_return_if_fail(VORLA_IS_APP(app));
  vorla_return_if_fail(app->contents == NULL);
  vorla_return_if_fail(contents != NULL);
  vorla_return_if_fail(GTK_IS_WIDGET(contents));
  if (refused_as_closed(app, contents)) return;
  vorla_return_if_fail(app->dock != NULL);
  vorla_dock_set_client_area(VORLA_DOCK(app->dock), contents);
  // The dock refuses a widget that another container holds (and says so):
  // the window then has no contents, as before the call.
  if (vorla_dock_get_client_area(VORLA_DOCK(app->dock)) != contents) return;
  gtk_widget_show(contents);
  app->contents = contents;
  watch_part(app, contents);
}

void vorla_app_set_menus(VorlaApp *app, GtkMenuBar *menubar) try {
  vorla_return_if_fail(app != NULL);
  vorla_return_if_fail(VORLA_IS_APP(app));
  vorla_return_if_fail(app->menubar == NULL);
  vorla_return_if_fail(menubar != NULL);
  vorla_return_if_fail(GTK_IS_MENU_BAR(menubar));
  if (refused_as_closed(app, GTK_WIDGET(menubar))) return;
  int behavior = VORLA_DOCK_ITEM_BEH_EXCLUSIVE | VORLA_DOCK_ITEM_BEH_NEVER_VERTICAL;
  if (!vorla_preferences_get_menubar_detachable()) behavior |= VORLA_DOCK_ITEM_BEH_LOCKED;
  GtkWidget *item = vorla_dock_item_new("Menubar", static_cast<VorlaDockItemBehavior>(behavior));
  gtk_container_add(GTK_CONTAINER(item), GTK_WIDGET(menubar));
  app->menubar = GTK_WIDGET(menubar);
  watch_part(app, app->menubar);
  item_goes_with_bar(item, app->menubar);
  vorla::set_style_property(app->menubar, "GtkMenuBar", "shadow-type", "GTK_SHADOW_NONE");
  if (vorla_preferences_get_menubar_relief()) {
    gtk_container_set_border_width(GTK_CONTAINER(item), 2);
    // The dock item's border replaces 2 pixels of the menu bar's own; a
    // border below 2 stops at 0 instead of wrapping round.
    guint border = gtk_container_get_border_width(GTK_CONTAINER(menubar));
    gtk_container_set_border_width(GTK_CONTAINER(menubar), border > 2 ? border - 2 : 0);
  } else {
    vorla_dock_item_set_shadow_type(VORLA_DOCK_ITEM(item), GTK_SHADOW_NONE);
  }
  vorla::Held hold(app);
  if (!place_item(app, VORLA_DOCK_ITEM(item), VORLA_DOCK_TOP, 0, 0, 0, TRUE)) return;
  gtk_widget_show(GTK_WIDGET(menubar));
  gtk_widget_show(item);
  attach_data_accel_group(app);
} catch (...) {
  vorla::caught(__func__);
}

void vorla_app_set_statusbar(VorlaApp *app, GtkWidget *statusbar) {
  vorla_return_if_fail(app != NULL);
  vorla_return_if_fail(VORLA_IS_APP(app));
  vorla_return_if_fail(statusbar != NULL);
  vorla_return_if_fail(app->statusbar == NULL);
  if (refused_as_closed(app, statusbar)) return;
  app->statusbar = statusbar;
  watch_part(app, statusbar);
  gtk_widget_show(statusbar);
  GtkWidget *hbox = gtk_hbox_new(FALSE, 0);
  gtk_container_set_border_width(GTK_CONTAINER(hbox), 0);
  gtk_box_pack_start(GTK_BOX(hbox), statusbar, TRUE, TRUE, 0);
  gtk_widget_show(hbox);
  gtk_box_pack_start(GTK_BOX(app->vbox), hbox, FALSE, FALSE, 0);
}

void vorla_app_set_statusbar_custom(VorlaApp *app, GtkWidget *container, GtkWidget *statusbar) {
  vorla_return_if_fail(app != NULL);
  vorla_return_if_fail(VORLA_IS_APP(app));
  vorla_return_if_fail(container != NULL);
  vorla_return_if_fail(GTK_IS_CONTAINER(container));
  vorla_return_if_fail(statusbar != NULL);
  vorla_return_if_fail(app->statusbar == NULL);
  if (refused_as_closed(app, container)) return;
  app->statusbar = statusbar;
  watch_part(app, statusbar);
  gtk_box_pack_start(GTK_BOX(app->vbox), container, FALSE, FALSE, 0);
}

void vorla_app_add_toolbar(VorlaApp *app, GtkToolbar *toolbar, const gchar *name,
                           VorlaDockItemBehavior behavior, VorlaDockPlacement placement,
                           gint band_num, gint band_position, gint offset) try {
  vorla_return_if_fail(app != NULL);
  vorla_return_if_fail(VORLA_IS_APP(app));
  vorla_return_if_fail(toolbar != NULL);
  vorla_return_if_fail(GTK_IS_TOOLBAR(toolbar));
  if (refused_as_closed(app, GTK_WIDGET(toolbar))) return;
  GtkWidget *item = vorla_dock_item_new(name, behavior);
  gtk_container_set_border_width(GTK_CONTAINER(toolbar), 1);
  gtk_container_add(GTK_CONTAINER(item), GTK_WIDGET(toolbar));
  item_goes_with_bar(item, GTK_WIDGET(toolbar));
  vorla::Held hold(app);
  if (!place_item(app, VORLA_DOCK_ITEM(item), placement, band_num, band_position, offset, TRUE))
    return;
  if (vorla_preferences_get_toolbar_relief())
    gtk_container_set_border_width(GTK_CONTAINER(item), 1);
  else
    vorla_dock_item_set_shadow_type(VORLA_DOCK_ITEM(item), GTK_SHADOW_NONE);
  vorla::apply_toolbar_preferences(toolbar);
  gtk_widget_show(GTK_WIDGET(toolbar));
  gtk_widget_show(item);
  attach_data_accel_group(app);
} catch (...) {
  vorla::caught(__func__);
}

void vorla_app_set_toolbar(VorlaApp *app, GtkToolbar *toolbar) {
  vorla_return_if_fail(app != NULL);
  vorla_return_if_fail(VORLA_IS_APP(app));
  vorla_return_if_fail(toolbar != NULL);
  vorla_return_if_fail(GTK_IS_TOOLBAR(toolbar));
  int behavior = VORLA_DOCK_ITEM_BEH_EXCLUSIVE;
  if (!vorla_preferences_get_toolbar_detachable()) behavior |= VORLA_DOCK_ITEM_BEH_LOCKED;
  vorla_app_add_toolbar(app, toolbar, "Toolbar", static_cast<VorlaDockItemBehavior>(behavior),
                        VORLA_DOCK_TOP, 1, 0, 0);
}

void vorla_app_add_dock_item(VorlaApp *app, VorlaDockItem *item, VorlaDockPlacement placement,
                             gint band_num, gint band_position, gint offset) {
  vorla_return_if_fail(app != NULL);
  vorla_return_if_fail(VORLA_IS_APP(app));
  vorla_return_if_fail(item != NULL);
  vorla_return_if_fail(VORLA_IS_DOCK_ITEM(item));
  if (refused_as_closed(app, GTK_WIDGET(item))) return;
  // An item waiting for the first show is placed once, as the dock takes
  // an item it holds only once.
  if (app->layout) vorla_return_if_fail(vorla_dock_layout_get_item(app->layout, item) == NULL);
  // After the first show the dock reports the item it takes with its
  // "layout_changed", upon which the window stores the layout; a handler
  // of it may close the window, which is held until the call is done.
  vorla::Held hold(app);
  place_item(app, item, placement, band_num, band_position, offset, FALSE);
}

void vorla_app_add_docked(VorlaApp *app, GtkWidget *widget, const gchar *name,
                          VorlaDockItemBehavior behavior, VorlaDockPlacement placement,
                          gint band_num, gint band_position, gint offset) {
  vorla_return_if_fail(app != NULL);
  vorla_return_if_fail(VORLA_IS_APP(app));
  vorla_return_if_fail(widget != NULL);
  vorla_return_if_fail(GTK_IS_WIDGET(widget));
  GtkWidget *item = vorla_dock_item_new(name, behavior);
  gtk_container_add(GTK_CONTAINER(item), widget);
  vorla_app_add_dock_item(app, VORLA_DOCK_ITEM(item), placement, band_num, band_position, offset);
}

void vorla_app_enable_layout_config(VorlaApp *app, gboolean enable) {
  vorla_return_if_fail(app != NULL);
  vorla_return_if_fail(VORLA_IS_APP(app));
  app->enable_layout_config = enable & 1;
}

VorlaDock *vorla_app_get_dock(VorlaApp *app) {
  vorla_return_val_if_fail(app != NULL, NULL);
  vorla_return_val_if_fail(VORLA_IS_APP(app), NULL);
  return VORLA_DOCK(app->dock);
}

VorlaDockItem *vorla_app_get_dock_item_by_name(VorlaApp *app, const gchar *name) {
  vorla_return_val_if_fail(app != NULL, NULL);
  vorla_return_val_if_fail(VORLA_IS_APP(app), NULL);
  if (!app->dock) return nullptr;  // the window is closed
  VorlaDockItem *item =
      vorla_dock_get_item_by_name(VORLA_DOCK(app->dock), name, nullptr, nullptr, nullptr, nullptr);
  if (!item && app->layout) {
    VorlaDockLayoutItem *record = vorla_dock_layout_get_item_by_name(app->layout, name);
    if (record) item = record->item;
  }
  return item;
}
