// The standard dialog: content box, separator, a row of buttons addressed
// by index, the "clicked" and "close" signals and the modal run loop.

#include "vorla-dialog.h"

#include <gdk/gdkkeysyms.h>

#include <utility>

#include "vorla-check.h"
#include "vorla-destroy.h"
#include "vorla-guard.h"
#include "vorla-main-loop.h"
#include "vorla-preferences.h"
#include "vorla-stock.h"
#include "vorla-type-register.h"
#include "vorla-utf8-text.h"

namespace {

enum { CLICKED, CLOSE, LAST_SIGNAL };

guint klass_signals[LAST_SIGNAL] = {0};
GtkWindowClass *parent_class = nullptr;

// Titles come from callers and catalogues in the locale's encoding; GTK 2
// hands the window manager only UTF-8.
void set_title(VorlaDialog *dialog, const gchar *title) {
  if (title) gtk_window_set_title(GTK_WINDOW(dialog), vorla::utf8_text(title).c_str());
}

// A program may hold a dialog past its destroy: its content box and button
// row went with it, and it is neither shown nor run again.
bool gone(VorlaDialog *dialog) { return vorla::destroyed(GTK_OBJECT(dialog)); }

GtkWidget *nth_button(VorlaDialog *dialog, gint button) {
  if (button < 0) return nullptr;
  GList *l = g_list_nth(dialog->buttons, guint(button));
  return l ? GTK_WIDGET(l->data) : nullptr;
}

// The "close" marshaller: the handler's answer goes to the return location.
void marshal_close(GClosure *closure, GValue *return_value, guint, const GValue *param_values,
                   gpointer, gpointer marshal_data) {
  using Handler = gint (*)(gpointer, gpointer);
  GCClosure *cc = reinterpret_cast<GCClosure *>(closure);
  gpointer instance = g_value_peek_pointer(&param_values[0]);
  gpointer data = closure->data;
  gpointer first = instance, second = data;
  if (G_CCLOSURE_SWAP_DATA(closure)) std::swap(first, second);
  auto handler = reinterpret_cast<Handler>(marshal_data ? marshal_data : cc->callback);
  gint result = handler(first, second);
  if (return_value) g_value_set_int(return_value, result);
}

// Enter in an editable that answers for the dialog. GTK 2's
// gtk_window_activate_default falls back to the window's focus widget when
// the default is insensitive or missing: it would press whatever button
// has the focus, or activate the editable itself again without end. Only a
// sensitive default button is pressed.
void activate_default(GtkWindow *window) {
  GtkWidget *default_button = window->default_widget;
  if (default_button && GTK_WIDGET_IS_SENSITIVE(default_button))
    gtk_widget_activate(default_button);
}

void make_action_area(VorlaDialog *dialog) {
  if (dialog->action_area) return;
  dialog->action_area = gtk_hbutton_box_new();
  gtk_button_box_set_layout(GTK_BUTTON_BOX(dialog->action_area),
                            vorla_preferences_get_button_layout());
  gtk_box_set_spacing(GTK_BOX(dialog->action_area), 8);
  gtk_box_pack_end(GTK_BOX(dialog->vbox), dialog->action_area, FALSE, TRUE, 0);
  gtk_widget_show(dialog->action_area);
  // Packed at the end after the row, so it lies above it.
  GtkWidget *separator = gtk_hseparator_new();
  gtk_box_pack_end(GTK_BOX(dialog->vbox), separator, FALSE, TRUE, 4);
  gtk_widget_show(separator);
}

void vorla_dialog_button_clicked(GtkWidget *button, VorlaDialog *dialog) {
  // A "clicked" handler may change the flag; the click that was made
  // counts as it was.
  bool closes = dialog->close_on_click;
  gint index = g_list_index(dialog->buttons, button);
  // A handler may destroy the dialog; it is kept until the click is done.
  g_object_ref(dialog);
  gtk_signal_emit(GTK_OBJECT(dialog), klass_signals[CLICKED], index);
  // A destroyed dialog that someone still holds is left alone.
  if (closes && !vorla::destroyed(GTK_OBJECT(dialog))) vorla_dialog_close(dialog);
  g_object_unref(dialog);
}

void add_button(VorlaDialog *dialog, GtkWidget *button) {
  make_action_area(dialog);
  GTK_WIDGET_SET_FLAGS(button, GTK_CAN_DEFAULT);
  gtk_box_pack_start(GTK_BOX(dialog->action_area), button, TRUE, TRUE, 0);
  gtk_widget_grab_default(button);
  gtk_widget_show(button);
  gtk_signal_connect_after(GTK_OBJECT(button), "clicked",
                           GTK_SIGNAL_FUNC(vorla_dialog_button_clicked), dialog);
  dialog->buttons = g_list_append(dialog->buttons, button);
}

void close_real(VorlaDialog *dialog) {
  gtk_widget_hide(GTK_WIDGET(dialog));
  if (!dialog->hide_on_close) gtk_widget_destroy(GTK_WIDGET(dialog));
}

// What one run of the dialog keeps: the answer and its connections.
struct RunRecord {
  gint button = -1;
  gulong clicked_id = 0;
  gulong close_id = 0;
  gulong destroy_id = 0;
  bool destroyed = false;
  bool ended = false;
  // The run's own loop: ending it ends this run alone, also while another
  // dialog runs its loop inside it.
  GMainLoop *loop = nullptr;
};

void end_loop(RunRecord *run) {
  run->ended = true;
  if (run->loop) g_main_loop_quit(run->loop);
}

void disconnect_answers(VorlaDialog *dialog, RunRecord *run) {
  if (run->clicked_id) g_signal_handler_disconnect(dialog, run->clicked_id);
  if (run->close_id) g_signal_handler_disconnect(dialog, run->close_id);
  run->clicked_id = run->close_id = 0;
}

void run_clicked(VorlaDialog *dialog, gint button, RunRecord *run) {
  run->button = button;
  disconnect_answers(dialog, run);
  end_loop(run);
}

// The run's own "close" handler runs after the application's handlers that
// were connected before the run. It leaves their answer in the return
// location instead of overwriting it, and ends the run only when the close
// goes ahead: a handler that keeps the dialog open keeps the run going too.
void run_close_marshal(GClosure *closure, GValue *return_value, guint, const GValue *param_values,
                       gpointer, gpointer) {
  auto *run = static_cast<RunRecord *>(closure->data);
  gboolean kept = return_value && G_VALUE_HOLDS_INT(return_value) && g_value_get_int(return_value);
  if (kept) return;
  VorlaDialog *dialog = VORLA_DIALOG(g_value_peek_pointer(&param_values[0]));
  disconnect_answers(dialog, run);
  end_loop(run);
}

void run_destroyed(GtkObject *, RunRecord *run) {
  run->destroyed = true;
  end_loop(run);
}

gint run_real(VorlaDialog *dialog, bool close_after) {
  // Nobody could answer it: the run would never end.
  if (gone(dialog)) return -1;
  RunRecord run;
  GtkWindow *window = GTK_WINDOW(dialog);
  bool was_modal = gtk_window_get_modal(window);
  if (!was_modal) gtk_window_set_modal(window, TRUE);

  run.clicked_id = g_signal_connect(dialog, "clicked", G_CALLBACK(run_clicked), &run);
  GClosure *closure = g_closure_new_simple(sizeof(GClosure), &run);
  g_closure_set_marshal(closure, run_close_marshal);
  run.close_id = g_signal_connect_closure_by_id(dialog, klass_signals[CLOSE], 0, closure, FALSE);
  run.destroy_id = g_signal_connect(dialog, "destroy", G_CALLBACK(run_destroyed), &run);

  if (!GTK_WIDGET_VISIBLE(dialog)) gtk_widget_show(GTK_WIDGET(dialog));
  // A handler of the showing may have answered, closed or destroyed the
  // dialog already: then no loop is left to wait for.
  if (!run.ended) vorla::run_own_loop(run.loop);

  // A destroyed dialog has dropped every connection and may be gone.
  if (run.destroyed) return run.button;
  g_signal_handler_disconnect(dialog, run.destroy_id);
  if (!was_modal) gtk_window_set_modal(window, FALSE);
  disconnect_answers(dialog, &run);
  if (close_after) vorla_dialog_close(dialog);
  return run.button;
}

void vorla_dialog_class_init(VorlaDialogClass *klass);
void vorla_dialog_init(VorlaDialog *dialog);

}  // namespace

VORLA_DEFINE_TYPE(vorla_dialog_get_type, VorlaDialog, VorlaDialogClass, GTK_TYPE_WINDOW,
                  vorla_dialog_class_init, vorla_dialog_init)

namespace {

void vorla_dialog_destroy(GtkObject *object);
void vorla_dialog_show(GtkWidget *widget);
gint vorla_dialog_key_pressed(GtkWidget *widget, GdkEventKey *event);
gint vorla_dialog_delete_event(GtkWidget *widget, GdkEventAny *event);

void vorla_dialog_class_init(VorlaDialogClass *klass) {
  GtkObjectClass *object_class = GTK_OBJECT_CLASS(klass);
  GtkWidgetClass *widget_class = GTK_WIDGET_CLASS(klass);

  parent_class = static_cast<GtkWindowClass *>(gtk_type_class(GTK_TYPE_WINDOW));

  GtkType type = GTK_CLASS_TYPE(object_class);
  klass_signals[CLICKED] =
      gtk_signal_new("clicked", GTK_RUN_LAST, type, GTK_SIGNAL_OFFSET(VorlaDialogClass, clicked),
                     gtk_marshal_NONE__INT, GTK_TYPE_NONE, 1, GTK_TYPE_INT);
  klass_signals[CLOSE] =
      gtk_signal_new("close", GTK_RUN_LAST, type, GTK_SIGNAL_OFFSET(VorlaDialogClass, close),
                     marshal_close, GTK_TYPE_INT, 0);

  klass->clicked = nullptr;
  klass->close = nullptr;

  object_class->destroy = vorla_dialog_destroy;
  widget_class->show = vorla_dialog_show;
  widget_class->key_press_event = vorla_dialog_key_pressed;
  widget_class->delete_event = vorla_dialog_delete_event;
}

void vorla_dialog_init(VorlaDialog *dialog) {
  GtkWindow *window = GTK_WINDOW(dialog);
  dialog->close_on_click = 0;
  dialog->hide_on_close = 0;
  dialog->buttons = nullptr;
  dialog->action_area = nullptr;

  // A window's type is fixed when GTK 2 creates it, always top-level here:
  // the "dialog" preference becomes the dialog hint for the window manager.
  gtk_window_set_type_hint(window, vorla_preferences_get_dialog_type() == GTK_WINDOW_TOPLEVEL
                                       ? GDK_WINDOW_TYPE_HINT_NORMAL
                                       : GDK_WINDOW_TYPE_HINT_DIALOG);
  gtk_window_set_position(window, vorla_preferences_get_dialog_position());

  dialog->accelerators = gtk_accel_group_new();
  gtk_window_add_accel_group(window, dialog->accelerators);

  GtkWidget *frame = gtk_frame_new(nullptr);
  gtk_frame_set_shadow_type(GTK_FRAME(frame), GTK_SHADOW_OUT);
  gtk_container_add(GTK_CONTAINER(dialog), frame);
  gtk_widget_show(frame);
  GtkWidget *inner = gtk_vbox_new(FALSE, 8);
  gtk_container_set_border_width(GTK_CONTAINER(inner), 4);
  gtk_container_add(GTK_CONTAINER(frame), inner);
  gtk_widget_show(inner);

  gtk_window_set_resizable(window, FALSE);

  dialog->vbox = gtk_vbox_new(FALSE, 8);
  gtk_box_pack_start(GTK_BOX(inner), dialog->vbox, TRUE, TRUE, 4);
  gtk_widget_show(dialog->vbox);
}

// Marks the dialog as destroyed, for the click in progress, and releases
// the button list and the accelerator group.
void vorla_dialog_destroy(GtkObject *object) {
  vorla_return_if_fail(object != NULL);
  vorla_return_if_fail(VORLA_IS_DIALOG(object));
  VorlaDialog *dialog = VORLA_DIALOG(object);
  if (vorla::first_destroy(object)) {
    vorla::clear(dialog->buttons, g_list_free);
    vorla::clear(dialog->accelerators, g_object_unref);
  }
  vorla::chain_destroy(GTK_OBJECT_CLASS(parent_class), object);
  // The window's destroy took the content box and the button row.
  dialog->vbox = dialog->action_area = nullptr;
}

// GTK 2 gives a window shown without a focus widget the first focusable
// one, and Enter presses a focused button rather than the default: the
// first button would answer Enter and take the default frame. The default
// button takes the focus instead, unless the application chose one.
void vorla_dialog_show(GtkWidget *widget) {
  if (gone(VORLA_DIALOG(widget))) return;  // an empty window
  GtkWindow *window = GTK_WINDOW(widget);
  GtkWidget *default_button = window->default_widget;
  if (!window->focus_widget && default_button && GTK_WIDGET_CAN_FOCUS(default_button) &&
      GTK_WIDGET_IS_SENSITIVE(default_button))
    gtk_widget_grab_focus(default_button);
  if (GTK_WIDGET_CLASS(parent_class)->show) GTK_WIDGET_CLASS(parent_class)->show(widget);
}

gint vorla_dialog_key_pressed(GtkWidget *widget, GdkEventKey *event) {
  vorla_return_val_if_fail(widget != NULL, FALSE);
  vorla_return_val_if_fail(VORLA_IS_DIALOG(widget), FALSE);
  vorla_return_val_if_fail(event != NULL, FALSE);
  if (event->keyval == GDK_Escape) {
    // A widget that takes Escape for its own (an edit or a drag it ends)
    // has it first; only one that lets it go leaves it to close the dialog.
    // A list (GtkCList) binds Escape to undo a selection drag and takes
    // it whether a drag goes on or not: it is never given it first.
    GtkWidget *focus = gtk_window_get_focus(GTK_WINDOW(widget));
    if (!(focus && GTK_IS_CLIST(focus)) &&
        gtk_window_propagate_key_event(GTK_WINDOW(widget), event))
      return TRUE;
    if (vorla::destroyed(GTK_OBJECT(widget))) return TRUE;
    vorla_dialog_close(VORLA_DIALOG(widget));
    return TRUE;
  }
  if (GTK_WIDGET_CLASS(parent_class)->key_press_event)
    return GTK_WIDGET_CLASS(parent_class)->key_press_event(widget, event);
  return FALSE;
}

gint vorla_dialog_delete_event(GtkWidget *widget, GdkEventAny *) {
  vorla_return_val_if_fail(widget != NULL, FALSE);
  vorla_return_val_if_fail(VORLA_IS_DIALOG(widget), FALSE);
  vorla_dialog_close(VORLA_DIALOG(widget));
  return TRUE;
}

}  // namespace

GtkWidget *vorla_dialog_new(const gchar *title, ...) {
  auto *dialog = VORLA_DIALOG(gtk_type_new(vorla_dialog_get_type()));
  va_list ap;
  va_start(ap, title);
  vorla_dialog_construct(dialog, title, ap);
  va_end(ap);
  make_action_area(dialog);
  return GTK_WIDGET(dialog);
}

GtkWidget *vorla_dialog_newv(const gchar *title, const gchar **buttons) {
  auto *dialog = VORLA_DIALOG(gtk_type_new(vorla_dialog_get_type()));
  vorla_dialog_constructv(dialog, title, buttons);
  return GTK_WIDGET(dialog);
}

void vorla_dialog_construct(VorlaDialog *dialog, const gchar *title, va_list ap) try {
  vorla_return_if_fail(dialog != NULL);
  vorla_return_if_fail(VORLA_IS_DIALOG(dialog));
  set_title(dialog, title);
  for (const gchar *name = va_arg(ap, const gchar *); name; name = va_arg(ap, const gchar *))
    vorla_dialog_append_button(dialog, name);
} catch (...) {
  vorla::caught(__func__);
}

void vorla_dialog_constructv(VorlaDialog *dialog, const gchar *title, const gchar **buttons) try {
  vorla_return_if_fail(dialog != NULL);
  vorla_return_if_fail(VORLA_IS_DIALOG(dialog));
  set_title(dialog, title);
  if (buttons) vorla_dialog_append_buttonsv(dialog, buttons);
} catch (...) {
  vorla::caught(__func__);
}

void vorla_dialog_append_button(VorlaDialog *dialog, const gchar *name) {
  vorla_return_if_fail(dialog != NULL);
  vorla_return_if_fail(VORLA_IS_DIALOG(dialog));
  if (!name || gone(dialog)) return;
  add_button(dialog, vorla_stock_or_ordinary_button(name));
}

void vorla_dialog_append_button_with_pixmap(VorlaDialog *dialog, const gchar *name,
                                            const gchar *pixmap) {
  vorla_return_if_fail(dialog != NULL);
  vorla_return_if_fail(VORLA_IS_DIALOG(dialog));
  if (!name || gone(dialog)) return;
  if (!pixmap) {
    vorla_dialog_append_button(dialog, name);
    return;
  }
  add_button(dialog, vorla_pixmap_button(vorla_stock_new_with_icon(pixmap), name));
}

void vorla_dialog_append_buttons(VorlaDialog *dialog, const gchar *first, ...) {
  vorla_return_if_fail(dialog != NULL);
  vorla_return_if_fail(VORLA_IS_DIALOG(dialog));
  va_list ap;
  va_start(ap, first);
  for (const gchar *name = first; name; name = va_arg(ap, const gchar *))
    vorla_dialog_append_button(dialog, name);
  va_end(ap);
}

void vorla_dialog_append_buttonsv(VorlaDialog *dialog, const gchar **buttons) {
  vorla_return_if_fail(dialog != NULL);
  vorla_return_if_fail(VORLA_IS_DIALOG(dialog));
  if (!buttons) return;
  for (; *buttons; ++buttons) vorla_dialog_append_button(dialog, *buttons);
}

void vorla_dialog_append_buttons_with_pixmaps(VorlaDialog *dialog, const gchar **names,
                                              const gchar **pixmaps) {
  vorla_return_if_fail(dialog != NULL);
  vorla_return_if_fail(VORLA_IS_DIALOG(dialog));
  if (!names) return;
  for (int i = 0; names[i]; ++i)
    vorla_dialog_append_button_with_pixmap(dialog, names[i], pixmaps ? pixmaps[i] : nullptr);
}

void vorla_dialog_set_parent(VorlaDialog *dialog, GtkWindow *parent) {
  vorla_return_if_fail(dialog != NULL);
  vorla_return_if_fail(VORLA_IS_DIALOG(dialog));
  vorla_return_if_fail(parent != NULL);
  vorla_return_if_fail(GTK_IS_WINDOW(parent));
  vorla_return_if_fail(parent != GTK_WINDOW(dialog));
  // It would watch the parent for the rest of its life.
  if (gone(dialog)) return;
  gtk_window_set_transient_for(GTK_WINDOW(dialog), parent);
  GtkWidget *pw = GTK_WIDGET(parent);
  if (!vorla_preferences_get_dialog_centered() || !GTK_WIDGET_VISIBLE(pw) || !pw->window) return;
  gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_NONE);
  gint x = 0, y = 0, w = 0, h = 0;
  gdk_window_get_origin(pw->window, &x, &y);
  gdk_drawable_get_size(pw->window, &w, &h);
  gtk_window_move(GTK_WINDOW(dialog), x + w / 4, y + h / 4);
}

gint vorla_dialog_run(VorlaDialog *dialog) {
  vorla_return_val_if_fail(dialog != NULL, -1);
  vorla_return_val_if_fail(VORLA_IS_DIALOG(dialog), -1);
  return run_real(dialog, false);
}

gint vorla_dialog_run_and_close(VorlaDialog *dialog) {
  vorla_return_val_if_fail(dialog != NULL, -1);
  vorla_return_val_if_fail(VORLA_IS_DIALOG(dialog), -1);
  return run_real(dialog, true);
}

void vorla_dialog_set_default(VorlaDialog *dialog, gint button) {
  vorla_return_if_fail(dialog != NULL);
  vorla_return_if_fail(VORLA_IS_DIALOG(dialog));
  if (GtkWidget *b = nth_button(dialog, button)) gtk_widget_grab_default(b);
}

void vorla_dialog_set_sensitive(VorlaDialog *dialog, gint button, gboolean setting) {
  vorla_return_if_fail(dialog != NULL);
  vorla_return_if_fail(VORLA_IS_DIALOG(dialog));
  if (GtkWidget *b = nth_button(dialog, button)) gtk_widget_set_sensitive(b, setting);
}

void vorla_dialog_set_close(VorlaDialog *dialog, gboolean click_closes) {
  vorla_return_if_fail(dialog != NULL);
  vorla_return_if_fail(VORLA_IS_DIALOG(dialog));
  dialog->close_on_click = click_closes & 1;
}

void vorla_dialog_close_hides(VorlaDialog *dialog, gboolean just_hide) {
  vorla_return_if_fail(dialog != NULL);
  vorla_return_if_fail(VORLA_IS_DIALOG(dialog));
  dialog->hide_on_close = just_hide & 1;
}

void vorla_dialog_button_connect(VorlaDialog *dialog, gint button, GtkSignalFunc callback,
                                 gpointer data) {
  vorla_return_if_fail(dialog != NULL);
  vorla_return_if_fail(VORLA_IS_DIALOG(dialog));
  if (GtkWidget *b = nth_button(dialog, button))
    gtk_signal_connect(GTK_OBJECT(b), "clicked", callback, data);
}

void vorla_dialog_button_connect_object(VorlaDialog *dialog, gint button, GtkSignalFunc callback,
                                        GtkObject *obj) {
  vorla_return_if_fail(dialog != NULL);
  vorla_return_if_fail(VORLA_IS_DIALOG(dialog));
  GtkWidget *b = nth_button(dialog, button);
  if (!b) return;
  // The object may be destroyed before the dialog: the connection goes
  // with it, so a later click does not call into it. Without an object
  // the callback gets NULL, as before.
  if (obj)
    gtk_signal_connect_object_while_alive(GTK_OBJECT(b), "clicked", callback, obj);
  else
    gtk_signal_connect_object(GTK_OBJECT(b), "clicked", callback, nullptr);
}

void vorla_dialog_set_accelerator(VorlaDialog *dialog, gint button, const guchar accelerator_key,
                                  guint8 accelerator_mods) {
  vorla_return_if_fail(dialog != NULL);
  vorla_return_if_fail(VORLA_IS_DIALOG(dialog));
  GtkWidget *b = nth_button(dialog, button);
  if (!b || !dialog->accelerators) return;
  gtk_widget_add_accelerator(b, "clicked", dialog->accelerators, accelerator_key,
                             GdkModifierType(accelerator_mods), GTK_ACCEL_VISIBLE);
}

void vorla_dialog_editable_enters(VorlaDialog *dialog, GtkEditable *editable) {
  vorla_return_if_fail(dialog != NULL);
  vorla_return_if_fail(VORLA_IS_DIALOG(dialog));
  vorla_return_if_fail(editable != NULL);
  vorla_return_if_fail(GTK_IS_EDITABLE(editable));
  if (gone(dialog)) return;  // nothing left to answer for
  // The editable may belong to another window and outlive the dialog:
  // the connection goes when the dialog is destroyed.
  gtk_signal_connect_object_while_alive(GTK_OBJECT(editable), "activate",
                                        GTK_SIGNAL_FUNC(activate_default), GTK_OBJECT(dialog));
}

void vorla_dialog_close(VorlaDialog *dialog) {
  vorla_return_if_fail(dialog != NULL);
  vorla_return_if_fail(VORLA_IS_DIALOG(dialog));
  gint kept = FALSE;
  // A "close" handler may destroy the dialog itself and still let the
  // close go on: the dialog is held until the close is done, and one that
  // is gone already is neither hidden nor destroyed again.
  g_object_ref(dialog);
  gtk_signal_emit(GTK_OBJECT(dialog), klass_signals[CLOSE], &kept);
  if (!kept && !vorla::destroyed(GTK_OBJECT(dialog))) close_real(dialog);
  g_object_unref(dialog);
}
