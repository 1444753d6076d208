// The property box: a notebook dialog that marks changed pages and applies
// them page by page.

#include "vorla-propertybox.h"

#include <initializer_list>

#include "vorla-check.h"
#include "vorla-destroy.h"
#include "vorla-preferences.h"
#include "vorla-type-register.h"

namespace {

enum { APPLY, HELP, LAST_SIGNAL };

guint klass_signals[LAST_SIGNAL] = {0};
VorlaDialogClass *parent_class = nullptr;

const char kDirtyKey[] = "vorla_property_box_dirty";

bool has_apply(VorlaPropertyBox *box) { return box->apply_button != nullptr; }

void set_buttons_sensitive(VorlaPropertyBox *box, gboolean sensitive) {
  if (box->ok_button) gtk_widget_set_sensitive(box->ok_button, sensitive);
  if (box->apply_button) gtk_widget_set_sensitive(box->apply_button, sensitive);
}

void global_apply(VorlaPropertyBox *box) {
  GtkNotebook *notebook = GTK_NOTEBOOK(box->notebook);
  if (gtk_notebook_get_n_pages(notebook) == 0) {
    vorla_check_failed("GTK_NOTEBOOK(property_box->notebook)->children != NULL");
    return;
  }
  // An "apply" handler may close or destroy the box; once it is destroyed
  // its pages and buttons are gone, and applying stops.
  g_object_ref(box);
  g_object_ref(notebook);
  // A handler may add or remove pages, before the page it applies or after
  // it: the walk starts again at the first page after each apply and
  // passes over the pages it has seen, so that each page is seen once, in
  // the notebook's order as it stands. The pages seen are held until the
  // end, so that no page freed meanwhile lends its address to a new one.
  GSList *seen = nullptr;
  bool gone = false;
  for (gint i = 0; !gone && i < gtk_notebook_get_n_pages(notebook); ++i) {
    GtkWidget *page = gtk_notebook_get_nth_page(notebook, i);
    if (g_slist_find(seen, page)) continue;
    seen = g_slist_prepend(seen, g_object_ref(page));
    if (!g_object_get_data(G_OBJECT(page), kDirtyKey)) continue;
    gtk_signal_emit(GTK_OBJECT(box), klass_signals[APPLY], i);
    g_object_set_data(G_OBJECT(page), kDirtyKey, GINT_TO_POINTER(FALSE));
    i = -1;
    gone = vorla::destroyed(GTK_OBJECT(box));
  }
  g_slist_free_full(seen, g_object_unref);
  if (!gone) gtk_signal_emit(GTK_OBJECT(box), klass_signals[APPLY], -1);
  if (!vorla::destroyed(GTK_OBJECT(box))) set_buttons_sensitive(box, FALSE);
  g_object_unref(notebook);
  g_object_unref(box);
}

void help(VorlaPropertyBox *box) {
  gint page = gtk_notebook_get_current_page(GTK_NOTEBOOK(box->notebook));
  gtk_signal_emit(GTK_OBJECT(box), klass_signals[HELP], page);
}

// Buttons by index: OK, Apply, Close, Help with Apply; OK, Cancel, Help
// without.
void dialog_clicked_cb(VorlaDialog *dialog, gint button, gpointer) {
  VorlaPropertyBox *box = VORLA_PROPERTY_BOX(dialog);
  switch (button) {
    case 0:
      g_object_ref(box);
      global_apply(box);
      vorla_dialog_close(dialog);
      g_object_unref(box);
      break;
    case 1:
      if (has_apply(box))
        global_apply(box);
      else
        vorla_dialog_close(dialog);
      break;
    case 2:
      if (has_apply(box))
        vorla_dialog_close(dialog);
      else
        help(box);
      break;
    case 3:
      if (has_apply(box)) help(box);
      break;
    default: break;
  }
}

void set_mark(VorlaPropertyBox *box, gboolean modified) {
  if (!box->notebook) return;  // the box is closed
  GtkNotebook *notebook = GTK_NOTEBOOK(box->notebook);
  gint current = gtk_notebook_get_current_page(notebook);
  // The notebook names no current page until it shows one; until then the
  // first page is the one the box will show.
  if (current < 0 && gtk_notebook_get_n_pages(notebook) > 0) current = 0;
  // A box without pages has nothing to mark or apply.
  if (current < 0) return;
  GtkWidget *page = gtk_notebook_get_nth_page(notebook, current);
  g_object_set_data(G_OBJECT(page), kDirtyKey, GINT_TO_POINTER(modified ? TRUE : FALSE));
  set_buttons_sensitive(box, modified ? TRUE : FALSE);
}

void vorla_property_box_class_init(VorlaPropertyBoxClass *klass);
void vorla_property_box_init(VorlaPropertyBox *box);

}  // namespace

VORLA_DEFINE_TYPE(vorla_property_box_get_type, VorlaPropertyBox, VorlaPropertyBoxClass,
                  VORLA_TYPE_DIALOG, vorla_property_box_class_init, vorla_property_box_init)

namespace {

void vorla_property_box_destroy(GtkObject *object);

void vorla_property_box_class_init(VorlaPropertyBoxClass *klass) {
  GtkObjectClass *object_class = GTK_OBJECT_CLASS(klass);
  parent_class = static_cast<VorlaDialogClass *>(gtk_type_class(vorla_dialog_get_type()));

  GtkType type = GTK_CLASS_TYPE(object_class);
  klass_signals[APPLY] =
      gtk_signal_new("apply", GTK_RUN_LAST, type, GTK_SIGNAL_OFFSET(VorlaPropertyBoxClass, apply),
                     gtk_marshal_NONE__INT, GTK_TYPE_NONE, 1, GTK_TYPE_INT);
  klass_signals[HELP] =
      gtk_signal_new("help", GTK_RUN_LAST, type, GTK_SIGNAL_OFFSET(VorlaPropertyBoxClass, help),
                     gtk_marshal_NONE__INT, GTK_TYPE_NONE, 1, GTK_TYPE_INT);
  klass->apply = nullptr;
  klass->help = nullptr;
  object_class->destroy = vorla_property_box_destroy;
}

void vorla_property_box_init(VorlaPropertyBox *box) {
  VorlaDialog *dialog = VORLA_DIALOG(box);
  box->notebook = gtk_notebook_new();

  if (vorla_preferences_get_property_box_apply())
    vorla_dialog_append_buttons(dialog, "Button_Ok", "Button_Apply", "Button_Close", "Button_Help",
                                NULL);
  else
    vorla_dialog_append_buttons(dialog, "Button_Ok", "Button_Cancel", "Button_Help", NULL);

  GList *l = dialog->buttons;
  box->ok_button = GTK_WIDGET(l->data);
  gtk_widget_set_sensitive(box->ok_button, FALSE);
  l = l->next;
  if (vorla_preferences_get_property_box_apply()) {
    box->apply_button = GTK_WIDGET(l->data);
    gtk_widget_set_sensitive(box->apply_button, FALSE);
    l = l->next;
  } else {
    box->apply_button = nullptr;
  }
  box->cancel_button = GTK_WIDGET(l->data);
  box->help_button = GTK_WIDGET(l->next->data);

  gtk_signal_connect(GTK_OBJECT(box), "clicked", GTK_SIGNAL_FUNC(dialog_clicked_cb), nullptr);

  gtk_box_pack_start(GTK_BOX(dialog->vbox), box->notebook, TRUE, TRUE, 0);
  gtk_widget_show(box->notebook);
}

void vorla_property_box_destroy(GtkObject *object) {
  vorla_return_if_fail(object != NULL);
  vorla_return_if_fail(VORLA_IS_PROPERTY_BOX (object));
  vorla::chain_destroy(GTK_OBJECT_CLASS(parent_class), object);
  // The notebook and the buttons went with the box; a program that still
  // holds the box must not reach them through its fields.
  VorlaPropertyBox *box = VORLA_PROPERTY_BOX(object);
  box->notebook = box->ok_button = box->apply_button = nullptr;
  box->cancel_button = box->help_button = nullptr;
}

}  // namespace

GtkWidget *vorla_property_box_new(void) {
  return GTK_WIDGET(gtk_type_new(vorla_property_box_get_type()));
}

gint vorla_property_box_append_page(VorlaPropertyBox *property_box, GtkWidget *child,
                                    GtkWidget *tab_label) {
  vorla_return_val_if_fail(property_box != NULL, -1);
  vorla_return_val_if_fail(VORLA_IS_PROPERTY_BOX (property_box), -1);
  vorla_return_val_if_fail(child != NULL, -1);
  vorla_return_val_if_fail(GTK_IS_WIDGET (child), -1);
  vorla_return_val_if_fail(tab_label != NULL, -1);
  vorla_return_val_if_fail(GTK_IS_WIDGET (tab_label), -1);
  // GTK 2's notebook lists a page whose widget it could not take, and
  // would later destroy it out of its real parent: a widget that another
  // container (or this notebook) holds is refused here.
  vorla_return_val_if_fail(child->parent == NULL, -1);
  vorla_return_val_if_fail(tab_label->parent == NULL, -1);
  if (!property_box->notebook) {
    // A closed box takes no page: the widgets offered go as they would
    // have gone with it (new ones are freed, held ones stay their
    // holders').
    for (GtkWidget *w : {child, tab_label}) vorla::drop_unowned(w);
    return -1;
  }
  return gtk_notebook_append_page(GTK_NOTEBOOK(property_box->notebook), child, tab_label);
}

void vorla_property_box_changed(VorlaPropertyBox *property_box) {
  vorla_return_if_fail(property_box != NULL);
  vorla_return_if_fail(VORLA_IS_PROPERTY_BOX (property_box));
  set_mark(property_box, TRUE);
}

void vorla_property_box_set_modified(VorlaPropertyBox *property_box, gboolean state) {
  vorla_return_if_fail(property_box != NULL);
  vorla_return_if_fail(VORLA_IS_PROPERTY_BOX (property_box));
  set_mark(property_box, state);
}

void vorla_property_box_set_state(VorlaPropertyBox *property_box, gboolean state) {
  vorla_return_if_fail(property_box != NULL);
  vorla_return_if_fail(VORLA_IS_PROPERTY_BOX (property_box));
  set_mark(property_box, state);
}
