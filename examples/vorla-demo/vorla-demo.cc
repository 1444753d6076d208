// vorla-demo: shows what the vorla libraries can do, one notebook page per
// area. With --screenshot FILE it saves the window as a PNG once it has been
// drawn and exits; --page NAME opens that page first; every other option is
// the library's (--help lists them).

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "demo-pages.h"
#include "demo.h"
#include "vorla-app-helper.h"
#include "vorla-app.h"
#include "vorla-appbar.h"
#include "vorla-dialog-util.h"
#include "vorla-init.h"

namespace {

const char *screenshot_file = nullptr;
char *first_page = nullptr;
int exit_status = 0;

const struct poptOption demo_options[] = {
    {"page", '\0', POPT_ARG_STRING, &first_page, 0, "The page to open first", "NAME"},
    POPT_TABLEEND};

gboolean take_screenshot(gpointer data) {
  GtkWidget *window = static_cast<GtkWidget *>(data);
  gdk_window_process_all_updates();
  gdk_flush();
  GdkPixbuf *pixbuf = gdk_pixbuf_get_from_drawable(
      nullptr, window->window, nullptr, 0, 0, 0, 0, window->allocation.width,
      window->allocation.height);
  GError *error = nullptr;
  if (!pixbuf || !gdk_pixbuf_save(pixbuf, screenshot_file, "png", &error, NULL)) {
    fprintf(stderr, "vorla-demo: cannot save %s: %s\n", screenshot_file,
            error ? error->message : "the window could not be read");
    exit_status = 1;
  }
  if (pixbuf) g_object_unref(pixbuf);
  if (error) g_error_free(error);
  gtk_main_quit();
  return FALSE;
}

gboolean on_expose(GtkWidget *window, GdkEventExpose *, gpointer) {
  static bool scheduled = false;
  if (screenshot_file && !scheduled) {
    scheduled = true;
    // Let the rest of the window draw before it is read back.
    g_timeout_add(300, take_screenshot, window);
  }
  return FALSE;
}

// The main window's menus and toolbar: they page through the notebook, say
// what the demo is, and quit.
constexpr GdkModifierType kNoMods = static_cast<GdkModifierType>(0);

VorlaUIInfo entry(VorlaUIInfoType type, const char *label, const char *hint, gpointer moreinfo,
                  const char *stock = nullptr) {
  return {type, label, hint, moreinfo, nullptr, nullptr,
          stock ? VORLA_APP_PIXMAP_STOCK : VORLA_APP_PIXMAP_NONE, stock, 0, kNoMods, nullptr};
}
VorlaUIInfo standard(VorlaUIInfoConfigurableTypes number, void (*cb)(GtkWidget *, gpointer)) {
  VorlaUIInfo e = entry(VORLA_APP_UI_ITEM_CONFIGURABLE, nullptr, nullptr,
                        reinterpret_cast<gpointer>(cb));
  e.accelerator_key = number;
  return e;
}
VorlaUIInfo end() { return entry(VORLA_APP_UI_ENDOFINFO, nullptr, nullptr, nullptr); }

GtkNotebook *notebook_of(gpointer app) {
  return GTK_NOTEBOOK(VORLA_APP(app)->contents);
}
void previous_page(GtkWidget *, gpointer app) { gtk_notebook_prev_page(notebook_of(app)); }
void next_page(GtkWidget *, gpointer app) { gtk_notebook_next_page(notebook_of(app)); }
void quit(GtkWidget *, gpointer) { gtk_main_quit(); }
void about(GtkWidget *, gpointer app) {
  vorla_ok_dialog_parented("vorla demo\nWhat the vorla libraries can do so far, one page per area.",
                           GTK_WINDOW(app));
}

void show_page_name(GtkNotebook *notebook, gpointer, guint n, gpointer app) {
  GtkWidget *page = gtk_notebook_get_nth_page(notebook, static_cast<gint>(n));
  gchar *text = g_strdup_printf("Page: %s", gtk_notebook_get_tab_label_text(notebook, page));
  vorla_appbar_set_default(VORLA_APPBAR(VORLA_APP(app)->statusbar), text);
  g_free(text);
}

void build_menus_and_toolbar(GtkWidget *window) {
  VorlaApp *app = VORLA_APP(window);
  auto cb = [](void (*f)(GtkWidget *, gpointer)) { return reinterpret_cast<gpointer>(f); };
  VorlaUIInfo file[] = {standard(VORLA_APP_CONFIGURABLE_ITEM_EXIT, quit), end()};
  VorlaUIInfo go[] = {entry(VORLA_APP_UI_ITEM, "_Previous page", "Show the page before this one",
                            cb(previous_page), "Back"),
                      entry(VORLA_APP_UI_ITEM, "_Next page", "Show the page after this one",
                            cb(next_page), "Forward"),
                      end()};
  VorlaUIInfo help[] = {standard(VORLA_APP_CONFIGURABLE_ITEM_ABOUT, about), end()};
  VorlaUIInfo menus[] = {entry(VORLA_APP_UI_SUBTREE, "_File", nullptr, file),
                         entry(VORLA_APP_UI_SUBTREE, "_Go", nullptr, go),
                         entry(VORLA_APP_UI_SUBTREE, "_Help", nullptr, help), end()};
  VorlaUIInfo tools[] = {
      entry(VORLA_APP_UI_ITEM, "Back", "Show the page before this one", cb(previous_page), "Back"),
      entry(VORLA_APP_UI_ITEM, "Forward", "Show the page after this one", cb(next_page),
            "Forward"),
      entry(VORLA_APP_UI_SEPARATOR, nullptr, nullptr, nullptr),
      entry(VORLA_APP_UI_ITEM, "Quit", "Leave the demo", cb(quit), "Quit"), end()};
  vorla_app_create_menus_with_data(app, menus, window);
  vorla_app_create_toolbar_with_data(app, tools, window);
  GtkWidget *bar = vorla_appbar_new(FALSE, TRUE, VORLA_PREFERENCES_USER);
  vorla_app_set_statusbar(app, bar);
  vorla_app_install_menu_hints(app, menus);
}

}  // namespace

GtkWidget *demo_list(const char *const titles[2]) {
  GtkListStore *store = gtk_list_store_new(2, G_TYPE_STRING, G_TYPE_STRING);
  GtkWidget *view = gtk_tree_view_new_with_model(GTK_TREE_MODEL(store));
  g_object_unref(store);
  for (int i = 0; i < 2; ++i) {
    GtkTreeViewColumn *col = gtk_tree_view_column_new_with_attributes(
        titles[i], gtk_cell_renderer_text_new(), "text", i, NULL);
    gtk_tree_view_append_column(GTK_TREE_VIEW(view), col);
  }
  GtkWidget *scroll = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scroll), GTK_POLICY_AUTOMATIC,
                                 GTK_POLICY_AUTOMATIC);
  gtk_container_add(GTK_CONTAINER(scroll), view);
  g_object_set_data(G_OBJECT(scroll), "demo-store", store);
  return scroll;
}

void demo_list_add(GtkWidget *list, const char *name, const char *value) {
  auto *store = static_cast<GtkListStore *>(g_object_get_data(G_OBJECT(list), "demo-store"));
  GtkTreeIter iter;
  gtk_list_store_append(store, &iter);
  gtk_list_store_set(store, &iter, 0, name, 1, value, -1);
}

int main(int argc, char **argv) {
  for (int i = 1; i < argc; ++i) {
    if (strcmp(argv[i], "--screenshot") == 0 && i + 1 < argc) {
      screenshot_file = argv[i + 1];
      memmove(&argv[i], &argv[i + 2], sizeof(char *) * (argc - i - 1));
      argc -= 2;
      break;
    }
  }

  // Starts GTK, reads the preferences and, when SESSION_MANAGER is set,
  // joins the session.
  vorla_init_with_popt_table("vorla-demo", "1.0", argc, argv, demo_options, 0, nullptr);

  GtkWidget *window = vorla_app_new("vorla-demo", "vorla demo");
  gtk_window_set_default_size(GTK_WINDOW(window), 720, 560);
  build_menus_and_toolbar(window);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  g_signal_connect_after(window, "expose-event", G_CALLBACK(on_expose), nullptr);

  GtkWidget *notebook = gtk_notebook_new();
  gtk_notebook_set_scrollable(GTK_NOTEBOOK(notebook), TRUE);
  int current = 0;
  for (const DemoPage &page : demo_pages) {
    GtkWidget *contents = page.make();
    int n = gtk_notebook_append_page(GTK_NOTEBOOK(notebook), contents, gtk_label_new(page.name));
    if (first_page && strcmp(first_page, page.name) == 0) current = n;
  }
  g_signal_connect(notebook, "switch-page", G_CALLBACK(show_page_name), window);
  vorla_app_set_contents(VORLA_APP(window), notebook);
  gtk_widget_show_all(window);
  gtk_notebook_set_current_page(GTK_NOTEBOOK(notebook), current);
  gtk_main();
  return exit_status;
}
