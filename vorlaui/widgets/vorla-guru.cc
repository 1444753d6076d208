// The wizard: pages kept in a list, the one on show packed into the page
// box, and a button row whose Next and Finish trade places on the last
// page.

#include "vorla-guru.h"

#include <algorithm>
#include <initializer_list>

#include "vorla-check.h"
#include "vorla-destroy.h"
#include "vorla-guard.h"
#include "vorla-stock.h"
#include "vorla-type-register.h"
#include "vorla-utf8-text.h"

namespace {

enum { CANCELLED, FINISHED, LAST_SIGNAL };

guint klass_signals[LAST_SIGNAL] = {0};
GtkVBoxClass *parent_class = nullptr;

// The Cancel button and the host dialog, which outlive a guru that is
// destroyed on its own: destroy cuts their ties to it.
const char kCancelKey[] = "vorla-guru-cancel";
const char kDialogKey[] = "vorla-guru-dialog";

// Where a Next or Finish button goes in the row when it is first needed.
constexpr gint kNextPosition = 3;

const char kCancellingKey[] = "vorla-guru-cancelling";

// How many "cancelled" emissions of the guru are running.
int cancelling(VorlaGuru *guru) {
  return GPOINTER_TO_INT(g_object_get_data(G_OBJECT(guru), kCancellingKey));
}

// A handler may destroy the guru with its dialog: it is held until its
// count is set back.
void cancel(VorlaGuru *guru) {
  vorla::Held hold(guru);
  int depth = cancelling(guru);
  g_object_set_data(G_OBJECT(guru), kCancellingKey, GINT_TO_POINTER(depth + 1));
  gtk_signal_emit(GTK_OBJECT(guru), klass_signals[CANCELLED]);
  g_object_set_data(G_OBJECT(guru), kCancellingKey, GINT_TO_POINTER(depth));
}

void emit_cancelled(GtkWidget *, VorlaGuru *guru) { cancel(guru); }

// The dialog stays open: what a cancel means is the application's choice.
// A close that a "cancelled" handler asks for is that choice, and goes
// ahead without asking again.
gint dialog_close(VorlaDialog *, VorlaGuru *guru) {
  if (cancelling(guru)) return FALSE;
  cancel(guru);
  return TRUE;
}

// The fourth place of the row, or the place right after Back when a host
// dialog's own buttons put Back further on: Finish and Next stand beside
// Back, where the other of them stands.
void place_in_row(VorlaGuru *guru, GtkWidget *button) {
  if (button->parent) return;
  GtkBox *row = GTK_BOX(guru->buttonbox);
  gint position = kNextPosition;
  gint i = 0;
  for (GList *l = row->children; l; l = l->next, ++i)
    if (guru->back && static_cast<GtkBoxChild *>(l->data)->widget == guru->back)
      position = std::max(position, i + 1);
  gtk_box_pack_end(row, button, FALSE, FALSE, 0);
  gtk_box_reorder_child(row, button, position);
}

void flip_to_page(VorlaGuru *guru, VorlaGuruPage *page) {
  vorla_return_if_fail(guru->pages != NULL);
  VorlaGuruPage *current = guru->current_page;
  if (current && current != page) {
    gtk_widget_hide(current->widget);
    gtk_container_remove(GTK_CONTAINER(guru->page_box), current->widget);
  }
  if (!page->widget->parent) {
    gtk_box_pack_end(GTK_BOX(guru->page_box), page->widget, TRUE, TRUE, 0);
    guru->current_page = page;
  }
  if (g_list_last(guru->pages)->data == page) {
    place_in_row(guru, guru->finish);
    gtk_widget_hide(guru->next);
    gtk_widget_show(guru->finish);
  } else {
    place_in_row(guru, guru->next);
    gtk_widget_hide(guru->finish);
    gtk_widget_show(guru->next);
  }
  if (guru->pages->data == page)
    gtk_widget_hide(guru->back);
  else
    gtk_widget_show(guru->back);
  // Names come in the locale's encoding; GTK 2 shows only UTF-8.
  gtk_label_set_text(GTK_LABEL(guru->page_title), vorla::utf8_text(page->name).c_str());
  gtk_widget_show(page->widget);
}

GList *current_link(VorlaGuru *guru) {
  vorla_return_val_if_fail(guru->current_page != NULL, nullptr);
  GList *link = g_list_find(guru->pages, guru->current_page);
  vorla_return_val_if_fail(link != NULL, nullptr);
  return link;
}

void vorla_guru_next_clicked(GtkWidget *, VorlaGuru *guru) {
  GList *link = current_link(guru);
  if (!link) return;
  if (link->next)
    flip_to_page(guru, static_cast<VorlaGuruPage *>(link->next->data));
  else
    gtk_signal_emit(GTK_OBJECT(guru), klass_signals[FINISHED]);
}

void vorla_guru_back_clicked(GtkWidget *, VorlaGuru *guru) {
  GList *link = current_link(guru);
  if (link && link->prev) flip_to_page(guru, static_cast<VorlaGuruPage *>(link->prev->data));
}

void vorla_guru_class_init(VorlaGuruClass *klass);
void vorla_guru_init(VorlaGuru *guru);

}  // namespace

VORLA_DEFINE_TYPE(vorla_guru_get_type, VorlaGuru, VorlaGuruClass, GTK_TYPE_VBOX,
                  vorla_guru_class_init, vorla_guru_init)

namespace {

void vorla_guru_destroy(GtkObject *object);

void vorla_guru_class_init(VorlaGuruClass *klass) {
  GtkObjectClass *object_class = GTK_OBJECT_CLASS(klass);
  parent_class = static_cast<GtkVBoxClass *>(gtk_type_class(GTK_TYPE_VBOX));

  GtkType type = GTK_CLASS_TYPE(object_class);
  klass_signals[CANCELLED] =
      gtk_signal_new("cancelled", GTK_RUN_LAST, type, GTK_SIGNAL_OFFSET(VorlaGuruClass, cancelled),
                     gtk_marshal_NONE__NONE, GTK_TYPE_NONE, 0);
  klass_signals[FINISHED] =
      gtk_signal_new("finished", GTK_RUN_LAST, type, GTK_SIGNAL_OFFSET(VorlaGuruClass, finished),
                     gtk_marshal_NONE__NONE, GTK_TYPE_NONE, 0);

  object_class->destroy = vorla_guru_destroy;
  klass->cancelled = nullptr;
  klass->finished = nullptr;
}

void vorla_guru_init(VorlaGuru *guru) {
  guru->reserved = nullptr;
  guru->pages = nullptr;
  guru->current_page = nullptr;
  guru->has_dialog = 0;
  guru->buttonbox = nullptr;

  guru->page_box = gtk_vbox_new(FALSE, 0);

  guru->next = vorla_stock_button("Button_Next");
  guru->back = vorla_stock_button("Button_Prev");
  guru->finish = vorla_stock_button("Button_Ok");
  gtk_signal_connect(GTK_OBJECT(guru->next), "clicked", GTK_SIGNAL_FUNC(vorla_guru_next_clicked),
                     guru);
  gtk_signal_connect(GTK_OBJECT(guru->finish), "clicked", GTK_SIGNAL_FUNC(vorla_guru_next_clicked),
                     guru);
  gtk_signal_connect(GTK_OBJECT(guru->back), "clicked", GTK_SIGNAL_FUNC(vorla_guru_back_clicked),
                     guru);
  // Back and the page box are in the record for the application, which
  // may destroy them: the guru forgets them then.
  for (GtkWidget **part : {&guru->back, &guru->page_box})
    gtk_signal_connect_while_alive(GTK_OBJECT(*part), "destroy",
                                   GTK_SIGNAL_FUNC(gtk_widget_destroyed), part, GTK_OBJECT(guru));
  // The guru holds Finish and Next from here to its destroy, which drops
  // these references: Finish waits outside the row until the last page
  // needs it, and a guru made by type alone has no row at all.
  g_object_ref_sink(guru->finish);
  g_object_ref_sink(guru->next);
  // The wizard alone decides which of them shows: a gtk_widget_show_all
  // of the window around it (GTK 2 reaches hidden children too) must not.
  for (GtkWidget *button : {guru->next, guru->back, guru->finish}) {
    gtk_widget_show(button);
    gtk_widget_set_no_show_all(button, TRUE);
  }

  guru->page_title = gtk_label_new("");
  gtk_widget_set_name(guru->page_title, "PageTitle");
  gtk_misc_set_alignment(GTK_MISC(guru->page_title), 0.0, 0.5);
  gtk_widget_show(guru->page_title);
  GtkWidget *separator = gtk_hseparator_new();
  gtk_widget_show(separator);
  gtk_box_pack_start(GTK_BOX(guru->page_box), guru->page_title, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(guru->page_box), separator, FALSE, FALSE, 4);
}

void disconnect_from(gpointer instance, VorlaGuru *guru) {
  if (instance)
    g_signal_handlers_disconnect_matched(instance, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr,
                                         guru);
}

// The pages and the buttons' ties to the guru go at the first destroy.
void vorla_guru_destroy(GtkObject *object) {
  vorla_return_if_fail(object != NULL);
  vorla_return_if_fail(VORLA_IS_GURU(object));
  VorlaGuru *guru = VORLA_GURU(object);
  if (vorla::first_destroy(object)) {
    for (GList *l = guru->pages; l; l = l->next) {
      auto *page = static_cast<VorlaGuruPage *>(l->data);
      g_object_unref(page->widget);
      g_free(page->name);
      g_free(page);
    }
    vorla::clear(guru->pages, g_list_free);
    guru->current_page = nullptr;
    // Inside a dialog the buttons stay in its row when the guru goes: they
    // must not call it any more.
    for (GtkWidget *button : {guru->next, guru->back, guru->finish}) disconnect_from(button, guru);
    disconnect_from(g_object_get_data(G_OBJECT(guru), kCancelKey), guru);
    disconnect_from(g_object_get_data(G_OBJECT(guru), kDialogKey), guru);
    g_object_set_data(G_OBJECT(guru), kCancelKey, nullptr);
    g_object_set_data(G_OBJECT(guru), kDialogKey, nullptr);
    vorla::clear(guru->finish, g_object_unref);
    vorla::clear(guru->next, g_object_unref);
    // A guru made by type alone never placed Back and the page box, so
    // nothing else would let go of them.
    for (GtkWidget **field : {&guru->back, &guru->page_box})
      if (GtkWidget *part = *field; part && !part->parent) {
        *field = nullptr;
        g_object_ref_sink(part);
        gtk_widget_destroy(part);
        g_object_unref(part);
      }
  }
  vorla::chain_destroy(GTK_OBJECT_CLASS(parent_class), object);
}

}  // namespace

GtkWidget *vorla_guru_new(const gchar *name, GtkWidget *graphic, VorlaDialog *dialog) {
  VorlaGuru *guru = VORLA_GURU(gtk_type_new(vorla_guru_get_type()));
  vorla_guru_construct(guru, name, graphic, dialog);
  return GTK_WIDGET(guru);
}

void vorla_guru_construct(VorlaGuru *guru, const gchar *name, GtkWidget *graphic,
                          VorlaDialog *dialog) try {
  vorla_return_if_fail(guru != NULL);
  vorla_return_if_fail(VORLA_IS_GURU(guru));
  // The guru takes over the dialog's button row, which comes with the
  // dialog's first button.
  vorla_return_if_fail(!dialog || dialog->action_area != NULL);

  GtkWidget *cancel = vorla_stock_button("Button_Cancel");
  gtk_widget_show(cancel);
  gtk_signal_connect(GTK_OBJECT(cancel), "clicked", GTK_SIGNAL_FUNC(emit_cancelled), guru);
  g_object_set_data(G_OBJECT(guru), kCancelKey, cancel);

  if (dialog) {
    guru->has_dialog = 1;
    guru->buttonbox = dialog->action_area;
    vorla_dialog_set_close(dialog, FALSE);
    gtk_signal_connect(GTK_OBJECT(dialog), "close", GTK_SIGNAL_FUNC(dialog_close), guru);
    g_object_set_data(G_OBJECT(guru), kDialogKey, dialog);
    gtk_box_pack_start(GTK_BOX(dialog->vbox), GTK_WIDGET(guru), TRUE, TRUE, 0);
  } else {
    guru->buttonbox = gtk_hbutton_box_new();
    gtk_container_set_border_width(GTK_CONTAINER(guru->buttonbox), 4);
    gtk_box_pack_end(GTK_BOX(guru), guru->buttonbox, FALSE, FALSE, 0);
    GtkWidget *separator = gtk_hseparator_new();
    gtk_widget_show(separator);
    if (name) {
      GtkWidget *line = gtk_hbox_new(FALSE, 4);
      gtk_box_pack_start(GTK_BOX(line), gtk_label_new(vorla::utf8_text(name).c_str()), FALSE, FALSE,
                         4);
      gtk_box_pack_end(GTK_BOX(line), separator, TRUE, TRUE, 4);
      gtk_box_pack_end(GTK_BOX(guru), line, FALSE, FALSE, 4);
      // Shown like the rest the guru builds, not only by a show_all of the
      // window around it.
      gtk_widget_show_all(line);
    } else {
      gtk_box_pack_end(GTK_BOX(guru), separator, FALSE, FALSE, 4);
    }
  }

  GtkBox *row = GTK_BOX(guru->buttonbox);
  gtk_box_pack_start(row, cancel, FALSE, FALSE, 0);
  gtk_box_pack_end(row, guru->back, FALSE, FALSE, 0);
  gtk_box_pack_end(row, guru->next, FALSE, FALSE, 0);
  gtk_button_box_set_layout(GTK_BUTTON_BOX(row), GTK_BUTTONBOX_EDGE);
  gtk_box_set_spacing(row, 8);
  gtk_widget_show_all(guru->buttonbox);

  GtkBox *host = GTK_BOX(dialog ? dialog->vbox : GTK_WIDGET(guru));
  if (graphic) {
    GtkWidget *frame = gtk_frame_new(nullptr);
    gtk_frame_set_shadow_type(GTK_FRAME(frame), GTK_SHADOW_IN);
    gtk_container_add(GTK_CONTAINER(frame), graphic);
    GtkWidget *hbox = gtk_hbox_new(FALSE, 0);
    gtk_box_pack_start(host, hbox, TRUE, TRUE, 4);
    gtk_box_pack_start(GTK_BOX(hbox), frame, FALSE, FALSE, 4);
    gtk_box_pack_end(GTK_BOX(hbox), guru->page_box, TRUE, TRUE, 4);
    gtk_widget_show_all(hbox);
  } else {
    gtk_box_pack_start(host, guru->page_box, TRUE, TRUE, 0);
    gtk_widget_show_all(guru->page_box);
  }
} catch (...) {
  vorla::caught(__func__);
}

void vorla_guru_append_page(VorlaGuru *guru, const gchar *name, GtkWidget *widget) {
  vorla_return_if_fail(guru != NULL);
  vorla_return_if_fail(VORLA_IS_GURU(guru));
  vorla_return_if_fail(name != NULL);
  vorla_return_if_fail(widget != NULL);
  vorla_return_if_fail(GTK_IS_WIDGET(widget));
  vorla_return_if_fail(!GTK_WIDGET_VISIBLE(widget));
  // A wizard held past its destroy has no page box or buttons any more: it
  // lets the page go as it let its pages go.
  if (vorla::destroyed(GTK_OBJECT(guru))) {
    vorla::drop_unowned(widget);
    return;
  }

  VorlaGuruPage *page = g_new0(VorlaGuruPage, 1);
  page->widget = widget;
  page->name = g_strdup(name);
  g_object_ref_sink(widget);
  guru->pages = g_list_append(guru->pages, page);
  // One page is the first and the last; the second makes the first show
  // Next instead of Finish. Later pages change nothing on screen.
  if (g_list_length(guru->pages) <= 2)
    flip_to_page(guru, static_cast<VorlaGuruPage *>(guru->pages->data));
}

void vorla_guru_next_set_sensitive(VorlaGuru *guru, gboolean sensitive) {
  vorla_return_if_fail(guru != NULL);
  vorla_return_if_fail(VORLA_IS_GURU(guru));
  if (vorla::destroyed(GTK_OBJECT(guru))) return;
  gtk_widget_set_sensitive(guru->next, sensitive);
  gtk_widget_set_sensitive(guru->finish, sensitive);
}

void vorla_guru_back_set_sensitive(VorlaGuru *guru, gboolean sensitive) {
  vorla_return_if_fail(guru != NULL);
  vorla_return_if_fail(VORLA_IS_GURU(guru));
  if (vorla::destroyed(GTK_OBJECT(guru))) return;
  gtk_widget_set_sensitive(guru->back, sensitive);
}

GtkWidget *vorla_guru_current_page(VorlaGuru *guru) {
  vorla_return_val_if_fail(guru != NULL, nullptr);
  vorla_return_val_if_fail(VORLA_IS_GURU(guru), nullptr);
  return guru->current_page ? guru->current_page->widget : nullptr;
}
