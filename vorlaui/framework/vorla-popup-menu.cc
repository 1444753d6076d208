// Popup menus: built with the menu builder through a relay that hands the
// popup's own data to the callbacks, attached to widgets on button 3, or
// shown modally.

#include "vorla-popup-menu.h"

#include "vorla-check.h"
#include "vorla-destroy.h"
#include "vorla-main-loop.h"
#include "vorla-relay-closure.h"

namespace {

const char kToplevelKey[] = "vorla-popup-menu:toplevel_menushell_key";
const char kPopupDataKey[] = "vorla_popup_menu_do_popup_user_data";
const char kActiveItemKey[] = "vorla_popup_menu_active_item";
const char kAttachDataKey[] = "vorla_popup_menu_attach_user_data";
// How many widgets hold the popup; GTK 2's menu is also held by its own
// popup window, so dropping references alone never frees it.
const char kAttachCountKey[] = "vorla-popup-menu:attach-count";

GtkWidget *menu_being_built = nullptr;

// A popup may be held past its destroy (the widget it was attached to
// took it along): its menu window went with it, and it is not shown
// again.
bool gone(GtkWidget *popup) { return vorla::menu_destroyed(popup); }

// Runs when a popup item emits its signal; data is the entry's callback.
void popup_relay(GtkObject *object, gpointer data, guint, GtkArg *) {
  GtkWidget *popup = GTK_WIDGET(gtk_object_get_data(object, kToplevelKey));
  gpointer user_data = gtk_object_get_data(GTK_OBJECT(popup), kPopupDataKey);
  gtk_object_set_data(GTK_OBJECT(popup), kActiveItemKey, object);
  if (data) reinterpret_cast<void (*)(GtkWidget *, gpointer)>(data)(GTK_WIDGET(object), user_data);
}

void popup_connect_func(VorlaUIInfo *uiinfo, const gchar *signal_name,
                        VorlaUIBuilderData *uibdata) {
  vorla_assert(uibdata->is_interp);
  gtk_object_set_data(GTK_OBJECT(uiinfo->widget), kToplevelKey, menu_being_built);
  vorla::connect_relay(GTK_OBJECT(uiinfo->widget), signal_name, uibdata->relay_func,
                       uiinfo->moreinfo, uibdata->destroy_func, FALSE);
}

gboolean popup_button_pressed(GtkWidget *widget, GdkEventButton *event, GtkWidget *popup) {
  // A destroyed popup lets the press go on to the widget.
  if (event->button != 3 || gone(popup)) return FALSE;
  g_signal_stop_emission_by_name(widget, "button_press_event");
  vorla_popup_menu_do_popup(popup, nullptr, nullptr, event,
                            gtk_object_get_data(GTK_OBJECT(widget), kAttachDataKey));
  return TRUE;
}

void popup_attach_widget_destroyed(GtkWidget *, GtkWidget *popup) {
  gint count = GPOINTER_TO_INT(gtk_object_get_data(GTK_OBJECT(popup), kAttachCountKey)) - 1;
  gtk_object_set_data(GTK_OBJECT(popup), kAttachCountKey, GINT_TO_POINTER(count));
  if (count <= 0) gtk_widget_destroy(popup);
  g_object_unref(popup);
}

// Ends the modal popup's own wait when the popup closes.
void quit_modal_wait(GtkWidget *, GMainLoop **loop) {
  if (*loop) g_main_loop_quit(*loop);
}

}  // namespace

GtkWidget *vorla_popup_menu_new(VorlaUIInfo *uiinfo) {
  GtkAccelGroup *group = gtk_accel_group_new();
  GtkWidget *menu = vorla_popup_menu_new_with_accelgroup(uiinfo, group);
  g_object_unref(group);
  return menu;
}

GtkWidget *vorla_popup_menu_new_with_accelgroup(VorlaUIInfo *uiinfo, GtkAccelGroup *accelgroup) {
  vorla_return_val_if_fail(uiinfo != NULL, NULL);
  vorla_return_val_if_fail(accelgroup != NULL, NULL);
  for (VorlaUIInfo *u = uiinfo; u->type != VORLA_APP_UI_ENDOFINFO; ++u)
    if (u->type == VORLA_APP_UI_ITEM_CONFIGURABLE) vorla_app_ui_configure_configurable(u);
  GtkWidget *menu = gtk_menu_new();
  gtk_menu_set_accel_group(GTK_MENU(menu), accelgroup);
  VorlaUIBuilderData bd = {popup_connect_func, nullptr, TRUE, popup_relay, nullptr};
  menu_being_built = menu;
  vorla_app_fill_menu_custom(GTK_MENU_SHELL(menu), uiinfo, &bd, accelgroup, FALSE, 0);
  menu_being_built = nullptr;
  return menu;
}

GtkAccelGroup *vorla_popup_menu_get_accel_group(GtkMenu *menu) {
  vorla_return_val_if_fail(menu != NULL, NULL);
  vorla_return_val_if_fail(GTK_IS_MENU (menu), NULL);
  return nullptr;
}

void vorla_popup_menu_attach(GtkWidget *popup, GtkWidget *widget, gpointer user_data) {
  vorla_return_if_fail(popup != NULL);
  vorla_return_if_fail(GTK_IS_MENU (popup));
  vorla_return_if_fail(widget != NULL);
  vorla_return_if_fail(GTK_IS_WIDGET (widget));
  if (gone(popup)) {
    // Taken as the attachment would have taken it, and let go at once.
    vorla::drop_unowned(popup);
    return;
  }
  g_object_ref_sink(popup);
  gint count = GPOINTER_TO_INT(gtk_object_get_data(GTK_OBJECT(popup), kAttachCountKey)) + 1;
  gtk_object_set_data(GTK_OBJECT(popup), kAttachCountKey, GINT_TO_POINTER(count));
  gtk_object_set_data(GTK_OBJECT(widget), kAttachDataKey, user_data);
  gtk_widget_add_events(widget, GDK_BUTTON_PRESS_MASK);
  gtk_signal_connect(GTK_OBJECT(widget), "button_press_event",
                     GTK_SIGNAL_FUNC(popup_button_pressed), popup);
  gtk_signal_connect(GTK_OBJECT(widget), "destroy", GTK_SIGNAL_FUNC(popup_attach_widget_destroyed),
                     popup);
}

void vorla_popup_menu_do_popup(GtkWidget *popup, GtkMenuPositionFunc pos_func, gpointer pos_data,
                               GdkEventButton *event, gpointer user_data) {
  vorla_return_if_fail(popup != NULL);
  vorla_return_if_fail(GTK_IS_WIDGET (popup));
  if (gone(popup)) return;
  gtk_object_set_data(GTK_OBJECT(popup), kPopupDataKey, user_data);
  gtk_menu_popup(GTK_MENU(popup), nullptr, nullptr, pos_func, pos_data, event ? event->button : 0,
                 event ? event->time : 0);
}

gint vorla_popup_menu_do_popup_modal(GtkWidget *popup, GtkMenuPositionFunc pos_func,
                                     gpointer pos_data, GdkEventButton *event, gpointer user_data) {
  vorla_return_val_if_fail(popup != NULL, -1);
  vorla_return_val_if_fail(GTK_IS_WIDGET (popup), -1);
  if (gone(popup)) return -1;
  // A chosen item may destroy the popup (with the widget it is attached
  // to); it is kept until the wait is over.
  g_object_ref(popup);
  gtk_object_set_data(GTK_OBJECT(popup), kPopupDataKey, user_data);
  // The wait has a loop of its own: the application's gtk_main_quit, made
  // while the popup is up, is for the application's loop and ends it after.
  GMainLoop *loop = nullptr;
  gulong id = g_signal_connect(popup, "deactivate", G_CALLBACK(quit_modal_wait), &loop);
  // A popup destroyed while it is up (with the widget it is attached to,
  // say) goes without deactivating: its destroy ends the wait instead.
  g_signal_connect(popup, "destroy", G_CALLBACK(quit_modal_wait), &loop);
  gtk_object_set_data(GTK_OBJECT(popup), kActiveItemKey, nullptr);
  gtk_menu_popup(GTK_MENU(popup), nullptr, nullptr, pos_func, pos_data, event ? event->button : 0,
                 event ? event->time : 0);
  // A menu that could not grab the pointer is not shown and never
  // deactivates: waiting for it would never end.
  if (GTK_WIDGET_MAPPED(popup)) {
    gtk_grab_add(popup);
    vorla::run_own_loop(loop);
    gtk_grab_remove(popup);
  }
  // Destroying the popup took its handlers with its data and children.
  gint chosen = -1;
  if (g_signal_handler_is_connected(popup, id)) {
    g_signal_handler_disconnect(popup, id);
    g_signal_handlers_disconnect_by_func(popup, reinterpret_cast<gpointer>(quit_modal_wait), &loop);
    auto *active = static_cast<GtkWidget *>(gtk_object_get_data(GTK_OBJECT(popup), kActiveItemKey));
    if (active) chosen = g_list_index(GTK_MENU_SHELL(popup)->children, active);
  }
  g_object_unref(popup);
  return chosen;
}
