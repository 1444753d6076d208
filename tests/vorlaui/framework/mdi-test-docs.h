// The documents of the MDI tests: generic children whose views are labels
// showing the child's name and whose description is the name, so that a
// saved interface makes them again by name.
#ifndef VORLA_MDI_TEST_DOCS_H
#define VORLA_MDI_TEST_DOCS_H

#include <gtk/gtk.h>

#include <string>
#include <vector>

#include "vorla-mdi-generic-child.h"
#include "vorla-mdi.h"

namespace mdi_test {

inline GtkWidget *doc_view(VorlaMDIChild *child, gpointer) {
  GtkWidget *label = gtk_label_new(child->name);
  gtk_widget_set_size_request(label, 160, 60);
  return label;
}

inline gchar *doc_config(VorlaMDIChild *child, gpointer) { return g_strdup(child->name); }

// A new floating document.
inline VorlaMDIChild *new_doc(const char *name) {
  auto *child = VORLA_MDI_GENERIC_CHILD(vorla_mdi_generic_child_new(name));
  vorla_mdi_generic_child_set_view_creator(child, doc_view, nullptr);
  vorla_mdi_generic_child_set_config_func(child, doc_config, nullptr);
  return VORLA_MDI_CHILD(child);
}

inline VorlaMDIChild *doc_from_config(const gchar *config) { return new_doc(config); }

// What a view shows: its child's name.
inline std::string view_name(GtkWidget *view) {
  VorlaMDIChild *child = vorla_mdi_get_child_from_view(view);
  return child ? child->name : "?";
}

inline std::vector<GtkWidget *> pages(GtkWidget *notebook) {
  std::vector<GtkWidget *> out;
  for (gint i = 0; i < gtk_notebook_get_n_pages(GTK_NOTEBOOK(notebook)); ++i)
    out.push_back(gtk_notebook_get_nth_page(GTK_NOTEBOOK(notebook), i));
  return out;
}

inline std::vector<VorlaApp *> windows(VorlaMDI *mdi) {
  std::vector<VorlaApp *> out;
  for (GList *l = mdi->windows; l; l = l->next) out.push_back(VORLA_APP(l->data));
  return out;
}

// Ends an interface that the test holds a reference to. The test's own
// handlers go first, as their data may be gone; removing the children
// closes all windows but one, which outlives the interface.
inline void dispose(VorlaMDI *mdi) {
  g_signal_handlers_destroy(mdi);
  vorla_mdi_remove_all(mdi, TRUE);
  std::vector<VorlaApp *> left = windows(mdi);
  gtk_object_destroy(GTK_OBJECT(mdi));
  for (VorlaApp *app : left) gtk_widget_destroy(GTK_WIDGET(app));
  g_object_unref(mdi);
}

}  // namespace mdi_test

#endif
