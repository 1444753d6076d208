// The dock page: a menu bar, a toolbar and a palette in dock items around
// a client area that shows the dock's layout string. Drag an item by its
// handle to another side, into a new band or out to float.

#include "vorla-dock.h"

#include <initializer_list>

namespace {

GtkWidget *dock_item(const char *name, GtkWidget *child) {
  GtkWidget *item = vorla_dock_item_new(name, VORLA_DOCK_ITEM_BEH_NORMAL);
  gtk_container_add(GTK_CONTAINER(item), child);
  return item;
}

GtkWidget *menu_bar() {
  GtkWidget *bar = gtk_menu_bar_new();
  for (const char *title : {"_File", "_Edit", "_View"}) {
    GtkWidget *menu_item = gtk_menu_item_new_with_mnemonic(title);
    GtkWidget *menu = gtk_menu_new();
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), gtk_menu_item_new_with_label("Nothing here"));
    gtk_menu_item_set_submenu(GTK_MENU_ITEM(menu_item), menu);
    gtk_menu_shell_append(GTK_MENU_SHELL(bar), menu_item);
  }
  return bar;
}

GtkWidget *tool_bar() {
  GtkWidget *bar = gtk_toolbar_new();
  gtk_toolbar_set_style(GTK_TOOLBAR(bar), GTK_TOOLBAR_ICONS);
  for (const char *stock : {GTK_STOCK_NEW, GTK_STOCK_OPEN, GTK_STOCK_SAVE, GTK_STOCK_CUT})
    gtk_toolbar_insert(GTK_TOOLBAR(bar), gtk_tool_button_new_from_stock(stock), -1);
  return bar;
}

void show_layout(VorlaDock *dock, gpointer label) {
  VorlaDockLayout *layout = vorla_dock_get_layout(dock);
  gchar *text = vorla_dock_layout_create_string(layout);
  gchar *markup = g_markup_printf_escaped("Layout string:\n<tt>%s</tt>", text ? text : "");
  gtk_label_set_markup(GTK_LABEL(label), markup);
  g_free(markup);
  g_free(text);
  gtk_object_unref(GTK_OBJECT(layout));
}

}  // namespace

GtkWidget *demo_page_framework_dock(void) {
  GtkWidget *dock = vorla_dock_new();
  GtkWidget *label = gtk_label_new(nullptr);
  gtk_label_set_line_wrap(GTK_LABEL(label), TRUE);
  GtkWidget *frame = gtk_frame_new("Client area");
  gtk_container_add(GTK_CONTAINER(frame), label);
  vorla_dock_set_client_area(VORLA_DOCK(dock), frame);

  VorlaDock *d = VORLA_DOCK(dock);
  vorla_dock_add_item(d, VORLA_DOCK_ITEM(dock_item("Menubar", menu_bar())), VORLA_DOCK_TOP, 0, 0, 0,
                      TRUE);
  vorla_dock_add_item(d, VORLA_DOCK_ITEM(dock_item("Toolbar", tool_bar())), VORLA_DOCK_TOP, 1, 0, 0,
                      TRUE);
  GtkWidget *palette = gtk_vbox_new(FALSE, 2);
  for (const char *name : {"Pen", "Brush", "Eraser"})
    gtk_box_pack_start(GTK_BOX(palette), gtk_button_new_with_label(name), FALSE, FALSE, 0);
  vorla_dock_add_item(d, VORLA_DOCK_ITEM(dock_item("Palette", palette)), VORLA_DOCK_LEFT, 0, 0, 0,
                      TRUE);
  g_signal_connect(dock, "layout_changed", G_CALLBACK(show_layout), label);
  show_layout(d, label);

  // The dock measures drops from the origin of the window it draws in, so
  // it gets a window of its own.
  GtkWidget *holder = gtk_event_box_new();
  gtk_container_add(GTK_CONTAINER(holder), dock);
  gtk_widget_show_all(holder);
  return holder;
}
