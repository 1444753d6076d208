// A fresh process that lays out a table from a layout file, as an
// application does, shows it and prints where each entry went:
//   vorla-test-ted-peer LAYOUT-FILE DIALOG WIDGET-NAME...
// prints "edit 0|1", then for each entry of the table
//   "entry KIND NAME LEFT RIGHT TOP BOTTOM XALIGN YALIGN XSCALE YSCALE TEXT"
// and for each of the named widgets "at NAME X Y WIDTH HEIGHT".

#include <gtk/gtk.h>
#include <stdio.h>

#include "gtk-ted.h"

namespace {

void print_entry(GtkWidget *child, gpointer ted) {
  auto *info = static_cast<TedWidgetInfo *>(g_object_get_data(G_OBJECT(child), "ted_widget_info"));
  if (!info) return;
  guint left, right, top, bottom;
  gtk_container_child_get(GTK_CONTAINER(ted), child, "left-attach", &left, "right-attach", &right,
                          "top-attach", &top, "bottom-attach", &bottom, NULL);
  GtkAlignment *a = GTK_ALIGNMENT(child);
  GtkWidget *inner = GTK_BIN(child)->child;
  if (inner && GTK_IS_EVENT_BOX(inner)) inner = GTK_BIN(inner)->child;
  const char *text = "-";
  if (GTK_IS_FRAME(inner)) text = gtk_frame_get_label(GTK_FRAME(inner));
  if (GTK_IS_LABEL(inner)) text = gtk_label_get_text(GTK_LABEL(inner));
  printf("entry %d %s %u %u %u %u %.1f %.1f %.1f %.1f %s\n", info->kind, info->name, left, right,
         top, bottom, a->xalign, a->yalign, a->xscale, a->yscale, text);
}

}  // namespace

int main(int argc, char **argv) {
  gtk_init(&argc, &argv);
  if (argc < 3) {
    fprintf(stderr, "usage: %s LAYOUT-FILE DIALOG WIDGET-NAME...\n", argv[0]);
    return 2;
  }
  GtkWidget *ted = gtk_ted_new_layout(argv[2], argv[1]);
  GtkWidget **widgets = g_new0(GtkWidget *, argc);
  for (int i = 3; i < argc; ++i) {
    widgets[i] = gtk_button_new_with_label(argv[i]);
    gtk_ted_add(GTK_TED(ted), widgets[i], argv[i]);
  }
  gtk_ted_prepare(GTK_TED(ted));
  GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_container_add(GTK_CONTAINER(window), ted);
  gtk_widget_show_all(window);
  while (!gtk_widget_get_mapped(window) || gtk_events_pending()) gtk_main_iteration();
  printf("edit %d\n", GTK_TED(ted)->in_edit ? 1 : 0);
  gtk_container_foreach(GTK_CONTAINER(ted), print_entry, ted);
  for (int i = 3; i < argc; ++i) {
    GtkAllocation a = widgets[i]->allocation;
    printf("at %s %d %d %d %d\n", argv[i], a.x, a.y, a.width, a.height);
  }
  fflush(stdout);
  gtk_widget_destroy(window);
  g_free(widgets);
  return 0;
}
