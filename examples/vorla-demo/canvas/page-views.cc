// The canvas's icon views page: an icon selection showing the images of the
// library's data folder as an icon list. Clicking an icon selects it; the
// selected file's name shows below the list.

#include "demo.h"
#include "vorla-icon-list.h"
#include "vorla-icon-sel.h"

namespace {

void on_select(VorlaIconList *, gint, GdkEvent *, gpointer data) {
  auto *label = static_cast<GtkWidget *>(g_object_get_data(G_OBJECT(data), "demo-label"));
  const gchar *name = vorla_icon_selection_get_icon(VORLA_ICON_SELECTION(data), FALSE);
  gtk_label_set_text(GTK_LABEL(label), name ? name : "");
}

// The images load once the main loop runs, so that the demo's window
// comes up at once.
gboolean load_icons(gpointer data) {
  vorla_icon_selection_show_icons(VORLA_ICON_SELECTION(data));
  return FALSE;
}

}  // namespace

GtkWidget *demo_page_canvas_views(void) {
  GtkWidget *box = gtk_vbox_new(FALSE, 6);
  gtk_container_set_border_width(GTK_CONTAINER(box), 6);
  GtkWidget *selection = vorla_icon_selection_new();
  gtk_box_pack_start(GTK_BOX(box), selection, TRUE, TRUE, 0);
  GtkWidget *label = gtk_label_new("");
  gtk_box_pack_start(GTK_BOX(box), label, FALSE, FALSE, 0);
  g_object_set_data(G_OBJECT(selection), "demo-label", label);
  VorlaIconSelection *gis = VORLA_ICON_SELECTION(selection);
  g_signal_connect(gis->gil, "select_icon", G_CALLBACK(on_select), selection);
  vorla_icon_selection_add_defaults(gis);
  g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, load_icons, g_object_ref(selection), g_object_unref);
  return box;
}
