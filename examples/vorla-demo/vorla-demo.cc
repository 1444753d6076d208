// vorla-demo: shows what the vorla libraries can do, one notebook page per
// area. With --screenshot FILE it saves the window as a PNG once it has been
// drawn and exits; --page NAME opens that page first; every other option is
// the library's (--help lists them).

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "demo-pages.h"
#include "demo.h"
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

  GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "vorla demo");
  gtk_window_set_default_size(GTK_WINDOW(window), 640, 480);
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
  gtk_container_add(GTK_CONTAINER(window), notebook);
  gtk_widget_show_all(window);
  gtk_notebook_set_current_page(GTK_NOTEBOOK(notebook), current);
  gtk_main();
  return exit_status;
}
