/* VorlaDialog: the standard dialog window, a content box over a separator
 * and a row of buttons.
 *
 * Buttons are appended by name (stock names give stock buttons) and are
 * addressed by their index in the order of appending; the last one
 * appended is the default. A click emits "clicked" with the index; closing
 * (Escape, the window manager's delete, vorla_dialog_close) emits "close",
 * whose handlers return TRUE to keep the dialog open. vorla_dialog_run
 * shows the dialog modally and returns the index of the pressed button, or
 * -1 when the dialog was closed or destroyed first. */
#ifndef VORLA_DIALOG_H
#define VORLA_DIALOG_H

#include <gtk/gtk.h>
#include <stdarg.h>
#include "vorla-export.h"

VORLA_BEGIN_DECLS

#define VORLA_TYPE_DIALOG (vorla_dialog_get_type())
#define VORLA_DIALOG(obj) (GTK_CHECK_CAST((obj), VORLA_TYPE_DIALOG, VorlaDialog))
#define VORLA_DIALOG_CLASS(klass) \
  (GTK_CHECK_CLASS_CAST((klass), VORLA_TYPE_DIALOG, VorlaDialogClass))
#define VORLA_IS_DIALOG(obj) (GTK_CHECK_TYPE((obj), VORLA_TYPE_DIALOG))
#define VORLA_IS_DIALOG_CLASS(klass) (GTK_CHECK_CLASS_TYPE((klass), VORLA_TYPE_DIALOG))

typedef struct _VorlaDialog VorlaDialog;
typedef struct _VorlaDialogClass VorlaDialogClass;

struct _VorlaDialog {
  GtkWindow window;
  GtkWidget *vbox;        /* content box: pack your widgets here */
  GtkWidget *action_area; /* the button row; NULL until the first button */
  GList *buttons;         /* the buttons in the order of appending */
  GtkAccelGroup *accelerators;
  unsigned int close_on_click : 1; /* a click closes after "clicked" */
  unsigned int hide_on_close : 1;  /* closing hides instead of destroying */
};

struct _VorlaDialogClass {
  GtkWindowClass parent_class;
  void (*clicked)(VorlaDialog *dialog, gint button_number);
  gint (*close)(VorlaDialog *dialog);
};

VORLA_EXPORT GtkType vorla_dialog_get_type(void);
/* Button names end with NULL; the button row exists even without any. */
VORLA_EXPORT GtkWidget *vorla_dialog_new(const gchar *title, ...) G_GNUC_NULL_TERMINATED;
/* buttons: NULL-terminated; the button row comes with the first button. */
VORLA_EXPORT GtkWidget *vorla_dialog_newv(const gchar *title, const gchar **buttons);
VORLA_EXPORT void vorla_dialog_construct(VorlaDialog *dialog, const gchar *title, va_list ap);
VORLA_EXPORT void vorla_dialog_constructv(VorlaDialog *dialog, const gchar *title,
                                          const gchar **buttons);

VORLA_EXPORT void vorla_dialog_append_button(VorlaDialog *dialog, const gchar *name);
/* pixmap: a stock icon name shown on the button, or NULL. */
VORLA_EXPORT void vorla_dialog_append_button_with_pixmap(VorlaDialog *dialog, const gchar *name,
                                                         const gchar *pixmap);
VORLA_EXPORT void vorla_dialog_append_buttons(VorlaDialog *dialog, const gchar *first,
                                              ...) G_GNUC_NULL_TERMINATED;
VORLA_EXPORT void vorla_dialog_append_buttonsv(VorlaDialog *dialog, const gchar **buttons);
VORLA_EXPORT void vorla_dialog_append_buttons_with_pixmaps(VorlaDialog *dialog, const gchar **names,
                                                           const gchar **pixmaps);

/* Transient for parent; placed over it when the preferences centre dialogs
 * and the parent is on show. */
VORLA_EXPORT void vorla_dialog_set_parent(VorlaDialog *dialog, GtkWindow *parent);

/* Modal run: the pressed button's index, or -1. The first leaves the
 * dialog open, the second closes it when it still exists. */
VORLA_EXPORT gint vorla_dialog_run(VorlaDialog *dialog);
VORLA_EXPORT gint vorla_dialog_run_and_close(VorlaDialog *dialog);

VORLA_EXPORT void vorla_dialog_set_default(VorlaDialog *dialog, gint button);
VORLA_EXPORT void vorla_dialog_set_sensitive(VorlaDialog *dialog, gint button, gboolean setting);
/* Only the lowest bit of the argument counts. */
VORLA_EXPORT void vorla_dialog_set_close(VorlaDialog *dialog, gboolean click_closes);
VORLA_EXPORT void vorla_dialog_close_hides(VorlaDialog *dialog, gboolean just_hide);

VORLA_EXPORT void vorla_dialog_button_connect(VorlaDialog *dialog, gint button,
                                              GtkSignalFunc callback, gpointer data);
VORLA_EXPORT void vorla_dialog_button_connect_object(VorlaDialog *dialog, gint button,
                                                     GtkSignalFunc callback, GtkObject *obj);
VORLA_EXPORT void vorla_dialog_set_accelerator(VorlaDialog *dialog, gint button,
                                               const guchar accelerator_key,
                                               guint8 accelerator_mods);
/* Enter in the editable activates the dialog's default button. */
VORLA_EXPORT void vorla_dialog_editable_enters(VorlaDialog *dialog, GtkEditable *editable);

/* Emits "close"; unless a handler returns TRUE, hides the dialog and
 * (unless it only hides on close) destroys it. */
VORLA_EXPORT void vorla_dialog_close(VorlaDialog *dialog);

VORLA_END_DECLS

#endif
