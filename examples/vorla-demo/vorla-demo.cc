// vorla-demo: shows what the vorla libraries can do, one tab per subsystem
// with one tab per area inside. With --screenshot FILE it saves the window
// as a PNG once it has been drawn and exits; --page NAME opens that page
// first; every other option is the library's (--help lists them all, the
// page names with --page).

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "demo-pages.h"
#include "demo.h"
#include "vorla-app-helper.h"
#include "vorla-app.h"
#include "vorla-appbar.h"
#include "vorla-dialog-util.h"
#include "vorla-init.h"

namespace {

char *screenshot_file = nullptr;
char *first_page = nullptr;
int exit_status = 0;

// The description of --page, with the page names, is made at start.
struct poptOption demo_options[] = {
    {"page", '\0', POPT_ARG_STRING, &first_page, 0, nullptr, "NAME"},
    {"screenshot", '\0', POPT_ARG_STRING, &screenshot_file, 0,
     "Save the window as a PNG picture once it is drawn, and exit", "FILE"},
    POPT_TABLEEND};

gboolean take_screenshot(gpointer data) {
  GtkWidget *window = static_cast<GtkWidget *>(data);
  gdk_window_process_all_updates();
  gdk_flush();
  GdkPixbuf *pixbuf =
      gdk_pixbuf_get_from_drawable(nullptr, window->window, nullptr, 0, 0, 0, 0,
                                   window->allocation.width, window->allocation.height);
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

// The main window's menus and toolbar: they page through the pages, say
// what the demo is, and quit.
constexpr GdkModifierType kNoMods = static_cast<GdkModifierType>(0);

VorlaUIInfo entry(VorlaUIInfoType type, const char *label, const char *hint, gpointer moreinfo,
                  const char *stock = nullptr) {
  return {type,
          label,
          hint,
          moreinfo,
          nullptr,
          nullptr,
          stock ? VORLA_APP_PIXMAP_STOCK : VORLA_APP_PIXMAP_NONE,
          stock,
          0,
          kNoMods,
          nullptr};
}
VorlaUIInfo standard(VorlaUIInfoConfigurableTypes number, void (*cb)(GtkWidget *, gpointer)) {
  VorlaUIInfo e =
      entry(VORLA_APP_UI_ITEM_CONFIGURABLE, nullptr, nullptr, reinterpret_cast<gpointer>(cb));
  e.accelerator_key = number;
  return e;
}
VorlaUIInfo end() { return entry(VORLA_APP_UI_ENDOFINFO, nullptr, nullptr, nullptr); }

constexpr int kPageCount = sizeof demo_pages / sizeof demo_pages[0];

// The Back and Forward items of the Go menu and of the toolbar.
GtkWidget *back_items[2] = {nullptr, nullptr};
GtkWidget *forward_items[2] = {nullptr, nullptr};

// The subsystems' notebook; each of its pages is the notebook of one
// subsystem's areas.
GtkNotebook *subsystems = nullptr;
// Where each page of demo_pages is: its subsystem's tab and its own.
struct PagePlace {
  int subsystem_tab;
  int area_tab;
};
PagePlace places[kPageCount];

std::string full_name(const DemoPage &page) {
  return std::string(page.subsystem) + "/" + page.area;
}

bool first_of_subsystem(int i) {
  return i == 0 || strcmp(demo_pages[i - 1].subsystem, demo_pages[i].subsystem) != 0;
}

// Whether --page NAME picks page i: its full name, its area's name, or
// the subsystem's name for the subsystem's first page. The names of the
// time before the subsystem tabs ("dock", "canvas", "html-parser") are
// these forms or the subsystem and area joined by "-".
bool page_named(int i, const char *name) {
  const DemoPage &page = demo_pages[i];
  return full_name(page) == name || strcmp(page.area, name) == 0 ||
         std::string(page.subsystem) + "-" + page.area == name ||
         (first_of_subsystem(i) && strcmp(page.subsystem, name) == 0);
}

// The page on show, as an index into demo_pages.
int current_page() {
  int s = gtk_notebook_get_current_page(subsystems);
  GtkWidget *areas = gtk_notebook_get_nth_page(subsystems, s);
  if (!areas) return 0;
  int a = gtk_notebook_get_current_page(GTK_NOTEBOOK(areas));
  for (int i = 0; i < kPageCount; ++i)
    if (places[i].subsystem_tab == s && places[i].area_tab == a) return i;
  return 0;
}

void show_page(int i) {
  if (i < 0 || i >= kPageCount) return;
  GtkWidget *areas = gtk_notebook_get_nth_page(subsystems, places[i].subsystem_tab);
  gtk_notebook_set_current_page(GTK_NOTEBOOK(areas), places[i].area_tab);
  gtk_notebook_set_current_page(subsystems, places[i].subsystem_tab);
}

void previous_page(GtkWidget *, gpointer) { show_page(current_page() - 1); }
void next_page(GtkWidget *, gpointer) { show_page(current_page() + 1); }
void quit(GtkWidget *, gpointer) { gtk_main_quit(); }
void about(GtkWidget *, gpointer app) {
  vorla_ok_dialog_parented("vorla demo\nWhat the vorla libraries can do so far, one page per area.",
                           GTK_WINDOW(app));
}

// Runs after either notebook has switched, when both show the new page:
// the status bar names it, and Back and Forward go only where there is a
// page to go to.
void show_page_name(GtkNotebook *, gpointer, guint, gpointer app) {
  int page = current_page();
  std::string text = "Page: " + full_name(demo_pages[page]);
  vorla_appbar_set_default(VORLA_APPBAR(VORLA_APP(app)->statusbar), text.c_str());
  for (GtkWidget *w : back_items)
    if (w) gtk_widget_set_sensitive(w, page > 0);
  for (GtkWidget *w : forward_items)
    if (w) gtk_widget_set_sensitive(w, page < kPageCount - 1);
}

// Every page's name, for --help and for a name that is none of them.
std::string page_names() {
  std::string names;
  for (int i = 0; i < kPageCount; ++i) names += (i ? ", " : "") + full_name(demo_pages[i]);
  return names;
}

// The subsystems' notebook with every page in the notebook of its
// subsystem, in the order of demo_pages.
GtkWidget *build_pages(GtkWidget *window) {
  GtkWidget *outer = gtk_notebook_new();
  subsystems = GTK_NOTEBOOK(outer);
  GtkWidget *areas = nullptr;
  for (int i = 0; i < kPageCount; ++i) {
    const DemoPage &page = demo_pages[i];
    if (first_of_subsystem(i)) {
      areas = gtk_notebook_new();
      gtk_notebook_set_scrollable(GTK_NOTEBOOK(areas), TRUE);
      gtk_notebook_append_page(subsystems, areas, gtk_label_new(page.title));
      g_signal_connect_after(areas, "switch-page", G_CALLBACK(show_page_name), window);
    }
    places[i].subsystem_tab = gtk_notebook_page_num(subsystems, areas);
    places[i].area_tab =
        gtk_notebook_append_page(GTK_NOTEBOOK(areas), page.make(), gtk_label_new(page.area));
  }
  g_signal_connect_after(outer, "switch-page", G_CALLBACK(show_page_name), window);
  return outer;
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
      entry(VORLA_APP_UI_ITEM, "Forward", "Show the page after this one", cb(next_page), "Forward"),
      entry(VORLA_APP_UI_SEPARATOR, nullptr, nullptr, nullptr),
      entry(VORLA_APP_UI_ITEM, "Quit", "Leave the demo", cb(quit), "Quit"), end()};
  vorla_app_create_menus_with_data(app, menus, window);
  vorla_app_create_toolbar_with_data(app, tools, window);
  back_items[0] = go[0].widget;
  forward_items[0] = go[1].widget;
  back_items[1] = tools[0].widget;
  forward_items[1] = tools[1].widget;
  GtkWidget *bar = vorla_appbar_new(FALSE, TRUE, VORLA_PREFERENCES_USER);
  vorla_app_set_statusbar(app, bar);
  vorla_app_install_menu_hints(app, menus);
}

// The value column wraps its text at the width the list leaves it, so
// that no value is cut off at the right edge.
void wrap_values(GtkWidget *view, GtkAllocation *allocation, gpointer renderer) {
  GtkTreeViewColumn *names = gtk_tree_view_get_column(GTK_TREE_VIEW(view), 0);
  constexpr int kMargin = 12;
  int width = MAX(allocation->width - gtk_tree_view_column_get_width(names) - kMargin, 40);
  int old = 0;
  g_object_get(renderer, "wrap-width", &old, NULL);
  if (old == width) return;
  g_object_set(renderer, "wrap-width", width, NULL);
  // The rows keep the heights of the old width until they are measured anew.
  gtk_tree_model_foreach(
      gtk_tree_view_get_model(GTK_TREE_VIEW(view)),
      [](GtkTreeModel *model, GtkTreePath *path, GtkTreeIter *iter, gpointer) -> gboolean {
        gtk_tree_model_row_changed(model, path, iter);
        return FALSE;
      },
      nullptr);
}

}  // namespace

GtkWidget *demo_frame(const char *title, GtkWidget *child) {
  GtkWidget *frame = gtk_frame_new(title);
  gtk_container_set_border_width(GTK_CONTAINER(child), 6);
  gtk_container_add(GTK_CONTAINER(frame), child);
  return frame;
}

GtkWidget *demo_note(const char *text) {
  GtkWidget *label = gtk_label_new(text);
  gtk_misc_set_alignment(GTK_MISC(label), 0.0, 0.5);
  return label;
}

GtkWidget *demo_columns(std::initializer_list<GtkWidget *> left,
                        std::initializer_list<GtkWidget *> right) {
  GtkWidget *page = gtk_hbox_new(FALSE, 8);
  gtk_container_set_border_width(GTK_CONTAINER(page), 8);
  for (auto column : {left, right}) {
    GtkWidget *box = gtk_vbox_new(FALSE, 8);
    for (GtkWidget *frame : column) {
      gboolean grows = g_object_get_data(G_OBJECT(frame), "demo-grows") != nullptr;
      gtk_box_pack_start(GTK_BOX(box), frame, grows, grows, 0);
    }
    gtk_box_pack_start(GTK_BOX(page), box, TRUE, TRUE, 0);
  }
  return page;
}

GtkWidget *demo_list(const char *const titles[2]) {
  GtkListStore *store = gtk_list_store_new(2, G_TYPE_STRING, G_TYPE_STRING);
  GtkWidget *view = gtk_tree_view_new_with_model(GTK_TREE_MODEL(store));
  g_object_unref(store);
  GtkCellRenderer *values = nullptr;
  for (int i = 0; i < 2; ++i) {
    GtkCellRenderer *renderer = gtk_cell_renderer_text_new();
    GtkTreeViewColumn *col =
        gtk_tree_view_column_new_with_attributes(titles[i], renderer, "text", i, NULL);
    gtk_tree_view_append_column(GTK_TREE_VIEW(view), col);
    values = renderer;
  }
  // Until the list has its width, a narrow one, so that the list asks for
  // no more than the window gives it.
  g_object_set(values, "wrap-mode", PANGO_WRAP_WORD, "wrap-width", 200, NULL);
  g_signal_connect(view, "size-allocate", G_CALLBACK(wrap_values), values);
  GtkWidget *scroll = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scroll), GTK_POLICY_NEVER,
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
  const std::string page_help =
      "The page to open first: SUBSYSTEM/AREA, the area or the subsystem alone. The pages: " +
      page_names();
  demo_options[0].descrip = page_help.c_str();

  // Starts GTK, reads the preferences and, when SESSION_MANAGER is set,
  // joins the session.
  vorla_init_with_popt_table("vorla-demo", "1.0", argc, argv, demo_options, 0, nullptr);
  int first = first_page ? -1 : 0;
  for (int i = 0; first_page && i < kPageCount && first < 0; ++i)
    if (page_named(i, first_page)) first = i;
  if (first < 0) {
    fprintf(stderr, "vorla-demo: there is no page %s; the pages are %s\n", first_page,
            page_names().c_str());
    return 2;
  }

  GtkWidget *window = vorla_app_new("vorla-demo", "vorla demo");
  gtk_window_set_default_size(GTK_WINDOW(window), 720, 560);
  build_menus_and_toolbar(window);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  g_signal_connect_after(window, "expose-event", G_CALLBACK(on_expose), nullptr);

  GtkWidget *pages = build_pages(window);
  vorla_app_set_contents(VORLA_APP(window), pages);
  gtk_widget_show_all(window);
  show_page(first);
  // The first page, already on show, emits no switch.
  show_page_name(nullptr, nullptr, 0, window);
  gtk_main();
  return exit_status;
}
