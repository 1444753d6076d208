// The MDI child: a document's name and views, and the class operations
// that make views, menus, labels and the document's description.

#include "vorla-mdi-child.h"

#include <string>

#include "mdi-private.h"
#include "vorla-destroy.h"
#include "vorla-guard.h"
#include "vorla-type-register.h"
#include "vorla-utf8-text.h"

namespace {

GtkObjectClass *parent_class = nullptr;

void vorla_mdi_child_class_init(VorlaMDIChildClass *klass);
void vorla_mdi_child_destroy(GtkObject *object);
void vorla_mdi_child_finalize(GObject *object);
GtkWidget *vorla_mdi_child_set_label(VorlaMDIChild *child, GtkWidget *old_label, gpointer data);

}  // namespace

VORLA_DEFINE_TYPE(vorla_mdi_child_get_type, VorlaMDIChild, VorlaMDIChildClass, GTK_TYPE_OBJECT,
                  vorla_mdi_child_class_init, nullptr)

namespace {

void vorla_mdi_child_class_init(VorlaMDIChildClass *klass) {
  parent_class = static_cast<GtkObjectClass *>(gtk_type_class(GTK_TYPE_OBJECT));
  GTK_OBJECT_CLASS(klass)->destroy = vorla_mdi_child_destroy;
  G_OBJECT_CLASS(klass)->finalize = vorla_mdi_child_finalize;
  klass->create_view = nullptr;
  klass->create_menus = nullptr;
  klass->get_config_string = nullptr;
  klass->set_label = vorla_mdi_child_set_label;
}

// Runs again on an emptied child when GTK 2 destroys it a second time.
void vorla_mdi_child_destroy(GtkObject *object) {
  VorlaMDIChild *child = VORLA_MDI_CHILD(object);
  vorla::first_destroy(object);
  while (child->views) vorla_mdi_child_remove_view(child, GTK_WIDGET(child->views->data));
  vorla::chain_destroy(parent_class, object);
}

void vorla_mdi_child_finalize(GObject *object) {
  vorla::clear(VORLA_MDI_CHILD(object)->name, g_free);
  G_OBJECT_CLASS(parent_class)->finalize(object);
}

// The name comes in the locale's encoding (a file name, a catalogue's
// text); GTK 2 shows only UTF-8.
GtkWidget *vorla_mdi_child_set_label(VorlaMDIChild *child, GtkWidget *old_label, gpointer) {
  std::string name = vorla::utf8_text(child->name ? child->name : "");
  if (old_label) {
    gtk_label_set_text(GTK_LABEL(old_label), name.c_str());
    return old_label;
  }
  GtkWidget *label = gtk_label_new(name.c_str());
  gtk_misc_set_alignment(GTK_MISC(label), 0.0, 0.5);
  return label;
}

}  // namespace

GtkWidget *vorla_mdi_child_add_view(VorlaMDIChild *child) {
  // A child held past its destroy makes no more views.
  if (vorla::destroyed(GTK_OBJECT(child))) return nullptr;
  auto *klass = VORLA_MDI_CHILD_CLASS(GTK_OBJECT_GET_CLASS(child));
  if (!klass->create_view) return nullptr;
  GtkWidget *view = klass->create_view(child, nullptr);
  if (!view) return nullptr;
  child->views = g_list_append(child->views, view);
  gtk_object_set_data(GTK_OBJECT(view), vorla::mdi::kChildKey, child);
  return view;
}

void vorla_mdi_child_remove_view(VorlaMDIChild *child, GtkWidget *view) {
  // Only a view that the child lists holds the child's reference.
  GList *link = g_list_find(child->views, view);
  if (!link) return;
  child->views = g_list_delete_link(child->views, link);
  // A view that never went into a window still holds the floating
  // reference it was made with: that one is the reference dropped.
  if (g_object_is_floating(view)) g_object_ref_sink(view);
  g_object_unref(view);
}

void vorla_mdi_child_set_name(VorlaMDIChild *child, const gchar *name) try {
  VorlaMDI *mdi = child->parent ? VORLA_MDI(child->parent) : nullptr;
  if (mdi) vorla::mdi::child_list_remove(mdi, child);
  gchar *old = child->name;
  child->name = g_strdup(name);
  g_free(old);
  if (mdi) {
    vorla::mdi::child_list_insert(mdi, child);
    vorla_mdi_update_child(mdi, child);
  }
} catch (...) {
  vorla::caught(__func__);
}

void vorla_mdi_child_set_menu_template(VorlaMDIChild *child, VorlaUIInfo *menu_tmpl) {
  child->menu_template = menu_tmpl;
}
