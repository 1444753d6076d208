/* VorlaMessageBox: a dialog with one message, an icon for its type and a
 * row of buttons; any click closes it after "clicked".
 *
 * Types: "info", "warning", "error", "question"; any other gives the title
 * "Message" and the default icon. The box is returned hidden: show it or
 * run it with vorla_dialog_run. */
#ifndef VORLA_MESSAGEBOX_H
#define VORLA_MESSAGEBOX_H

#include <gtk/gtk.h>
#include "vorla-dialog.h"
#include "vorla-export.h"

VORLA_BEGIN_DECLS

#define VORLA_TYPE_MESSAGE_BOX (vorla_message_box_get_type())
#define VORLA_MESSAGE_BOX(obj) (GTK_CHECK_CAST((obj), VORLA_TYPE_MESSAGE_BOX, VorlaMessageBox))
#define VORLA_MESSAGE_BOX_CLASS(klass) \
  (GTK_CHECK_CLASS_CAST((klass), VORLA_TYPE_MESSAGE_BOX, VorlaMessageBoxClass))
#define VORLA_IS_MESSAGE_BOX(obj) (GTK_CHECK_TYPE((obj), VORLA_TYPE_MESSAGE_BOX))
#define VORLA_IS_MESSAGE_BOX_CLASS(klass) (GTK_CHECK_CLASS_TYPE((klass), VORLA_TYPE_MESSAGE_BOX))

typedef struct _VorlaMessageBox VorlaMessageBox;
typedef struct _VorlaMessageBoxClass VorlaMessageBoxClass;

struct _VorlaMessageBox {
  VorlaDialog dialog;
};

struct _VorlaMessageBoxClass {
  VorlaDialogClass parent_class;
};

VORLA_EXPORT GtkType vorla_message_box_get_type(void);
/* Button names end with NULL; the last one is the default. */
VORLA_EXPORT GtkWidget *vorla_message_box_new(const gchar *message, const gchar *message_box_type,
                                              ...) G_GNUC_NULL_TERMINATED;
/* buttons: NULL-terminated. */
VORLA_EXPORT GtkWidget *vorla_message_box_newv(const gchar *message, const gchar *message_box_type,
                                               const gchar **buttons);
/* Deprecated: use gtk_window_set_modal. */
VORLA_EXPORT void vorla_message_box_set_modal(VorlaMessageBox *messagebox);
/* Deprecated: use vorla_dialog_set_default. */
VORLA_EXPORT void vorla_message_box_set_default(VorlaMessageBox *messagebox, gint button);

VORLA_END_DECLS

#endif
