// The application page: a button opens a main window built from entry
// arrays (menus with standard items, a toolbar, contents and a status bar
// with menu hints), and a label with its own button-3 popup menu. In the
// window, the entry has popup help with Cut, Copy and Paste.

#include "demo.h"
#include "vorla-app-helper.h"
#include "vorla-app-util.h"
#include "vorla-app.h"
#include "vorla-appbar.h"
#include "vorla-popup-help.h"
#include "vorla-popup-menu.h"

namespace {

VorlaUIInfo item(const char *label, const char *hint, void (*cb)(GtkWidget *, gpointer),
                 const char *stock = nullptr) {
  return demo_item(label, hint, cb, stock);
}
VorlaUIInfo standard(VorlaUIInfoConfigurableTypes number, void (*cb)(GtkWidget *, gpointer)) {
  VorlaUIInfo e = item(nullptr, nullptr, cb);
  e.type = VORLA_APP_UI_ITEM_CONFIGURABLE;
  e.accelerator_key = number;
  return e;
}
VorlaUIInfo entry(VorlaUIInfoType type, const char *label = nullptr, gpointer moreinfo = nullptr) {
  return demo_entry(type, label, moreinfo);
}

// Callbacks get the window as data (the builder's data), so each tells it
// in the window's status bar.
void say(GtkWidget *, gpointer window) {
  VorlaApp *app = VORLA_APP(window);
  vorla_appbar_push(VORLA_APPBAR(app->statusbar), "Chosen from the menu or the toolbar");
}
void close_window(GtkWidget *, gpointer window) { gtk_widget_destroy(GTK_WIDGET(window)); }

// A question in the status bar or in a message box, as the preferences
// say; the answer is flashed in the bar.
void answered(gint reply, gpointer window) {
  vorla_app_flash(VORLA_APP(window), reply == 0 ? "You said yes" : "You said no");
}
void ask(GtkWidget *, gpointer window) {
  vorla_app_question(VORLA_APP(window), "Is this demo useful?", answered, window);
}

void open_window(GtkWidget *, gpointer) {
  GtkWidget *window = vorla_app_new("vorla-demo", "Demo application");
  VorlaApp *app = VORLA_APP(window);
  gtk_window_set_default_size(GTK_WINDOW(window), 480, 320);

  VorlaUIInfo file[] = {standard(VORLA_APP_CONFIGURABLE_ITEM_NEW, say),
                        standard(VORLA_APP_CONFIGURABLE_ITEM_OPEN, say),
                        standard(VORLA_APP_CONFIGURABLE_ITEM_SAVE, say),
                        item("_Question...", "Ask a question through the status bar", ask),
                        entry(VORLA_APP_UI_SEPARATOR),
                        standard(VORLA_APP_CONFIGURABLE_ITEM_CLOSE, close_window),
                        entry(VORLA_APP_UI_ENDOFINFO)};
  file[0].label = "_New document";
  file[0].hint = "Start an empty document";
  VorlaUIInfo edit[] = {standard(VORLA_APP_CONFIGURABLE_ITEM_CUT, say),
                        standard(VORLA_APP_CONFIGURABLE_ITEM_COPY, say),
                        standard(VORLA_APP_CONFIGURABLE_ITEM_PASTE, say),
                        entry(VORLA_APP_UI_ENDOFINFO)};
  // The builder writes into the arrays and keeps no pointer to them once
  // it returns, so they can live on the stack.
  VorlaUIInfo menus[] = {entry(VORLA_APP_UI_SUBTREE, "_File", file),
                         entry(VORLA_APP_UI_SUBTREE, "_Edit", edit), entry(VORLA_APP_UI_ENDOFINFO)};
  VorlaUIInfo tools[] = {
      item("New", "A new document", say, "New"), item("Open", "Open a document", say, "Open"),
      entry(VORLA_APP_UI_SEPARATOR), item("Save", "Save the document", say, "Save"),
      entry(VORLA_APP_UI_ENDOFINFO)};
  vorla_app_create_menus_with_data(app, menus, window);
  vorla_app_create_toolbar_with_data(app, tools, window);

  GtkWidget *bar = vorla_appbar_new(TRUE, TRUE, VORLA_PREFERENCES_USER);
  vorla_app_set_statusbar(app, bar);
  vorla_appbar_set_default(VORLA_APPBAR(bar), "Point at a menu item to read its hint");
  vorla_app_install_menu_hints(app, menus);

  GtkWidget *box = gtk_vbox_new(FALSE, 8);
  gtk_container_set_border_width(GTK_CONTAINER(box), 12);
  GtkWidget *text = gtk_entry_new();
  gtk_entry_set_text(GTK_ENTRY(text), "Press button 3 here");
  vorla_widget_add_help_with_uidata(text,
                                    "Popup help\nThis entry has Cut, Copy and Paste in "
                                    "its button-3 menu, and this text.",
                                    nullptr, nullptr);
  gtk_box_pack_start(GTK_BOX(box), text, FALSE, FALSE, 0);
  vorla_app_set_contents(app, box);
  gtk_widget_show_all(window);
}

void popup_choice(GtkWidget *item, gpointer label) {
  GtkWidget *child = GTK_BIN(item)->child;
  gtk_label_set_text(GTK_LABEL(label), gtk_label_get_text(GTK_LABEL(child)));
}

}  // namespace

GtkWidget *demo_page_framework_app(void) {
  GtkWidget *box = gtk_vbox_new(FALSE, 12);
  gtk_container_set_border_width(GTK_CONTAINER(box), 12);
  GtkWidget *button = gtk_button_new_with_label("Open an application window");
  g_signal_connect(button, "clicked", G_CALLBACK(open_window), nullptr);
  gtk_box_pack_start(GTK_BOX(box), button, FALSE, FALSE, 0);

  GtkWidget *target = gtk_event_box_new();
  GtkWidget *label = gtk_label_new("Press button 3 on this text for a popup menu");
  gtk_container_add(GTK_CONTAINER(target), label);
  static VorlaUIInfo choices[] = {
      item("_Red", nullptr, popup_choice), item("_Green", nullptr, popup_choice),
      entry(VORLA_APP_UI_SEPARATOR), item("_Blue", nullptr, popup_choice),
      entry(VORLA_APP_UI_ENDOFINFO)};
  vorla_popup_menu_attach(vorla_popup_menu_new(choices), target, label);
  gtk_box_pack_start(GTK_BOX(box), target, FALSE, FALSE, 0);
  return box;
}
