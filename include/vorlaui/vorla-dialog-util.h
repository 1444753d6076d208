/* One-call message boxes: a message with OK, a question whose answer goes
 * to a callback, and a request for a line of text or a password.
 *
 * Every function returns the box, already shown; "parent", when not NULL,
 * is the window the box is made transient for. Answers come from the main
 * loop. A box closed without an answer (Escape, the window manager) calls
 * nothing. */
#ifndef VORLA_DIALOG_UTIL_H
#define VORLA_DIALOG_UTIL_H

#include <gtk/gtk.h>
#include "vorla-export.h"

VORLA_BEGIN_DECLS

/* reply: 0 for Yes or OK, 1 for No or Cancel. */
typedef void (*VorlaReplyCallback)(gint reply, gpointer data);
/* string: a new copy of the entered text, which the callback owns (free it
 * with g_free), or NULL for Cancel. */
typedef void (*VorlaStringCallback)(gchar *string, gpointer data);

VORLA_EXPORT GtkWidget *vorla_ok_dialog(const gchar *message);
VORLA_EXPORT GtkWidget *vorla_ok_dialog_parented(const gchar *message, GtkWindow *parent);
VORLA_EXPORT GtkWidget *vorla_error_dialog(const gchar *error);
VORLA_EXPORT GtkWidget *vorla_error_dialog_parented(const gchar *error, GtkWindow *parent);
VORLA_EXPORT GtkWidget *vorla_warning_dialog(const gchar *warning);
VORLA_EXPORT GtkWidget *vorla_warning_dialog_parented(const gchar *warning, GtkWindow *parent);

/* Yes and No; callback may be NULL. */
VORLA_EXPORT GtkWidget *vorla_question_dialog(const gchar *question, VorlaReplyCallback callback,
                                              gpointer data);
VORLA_EXPORT GtkWidget *vorla_question_dialog_parented(const gchar *question,
                                                       VorlaReplyCallback callback, gpointer data,
                                                       GtkWindow *parent);
VORLA_EXPORT GtkWidget *vorla_question_dialog_modal(const gchar *question,
                                                    VorlaReplyCallback callback, gpointer data);
VORLA_EXPORT GtkWidget *vorla_question_dialog_modal_parented(const gchar *question,
                                                             VorlaReplyCallback callback,
                                                             gpointer data, GtkWindow *parent);

/* OK and Cancel; callback may be NULL. */
VORLA_EXPORT GtkWidget *vorla_ok_cancel_dialog(const gchar *message, VorlaReplyCallback callback,
                                               gpointer data);
VORLA_EXPORT GtkWidget *vorla_ok_cancel_dialog_parented(const gchar *message,
                                                        VorlaReplyCallback callback, gpointer data,
                                                        GtkWindow *parent);
VORLA_EXPORT GtkWidget *vorla_ok_cancel_dialog_modal(const gchar *message,
                                                     VorlaReplyCallback callback, gpointer data);
VORLA_EXPORT GtkWidget *vorla_ok_cancel_dialog_modal_parented(const gchar *message,
                                                              VorlaReplyCallback callback,
                                                              gpointer data, GtkWindow *parent);

/* A line of text (hidden when password is TRUE), starting with
 * default_text when it is not NULL; max_length 0 means no limit. Enter
 * answers as OK. */
VORLA_EXPORT GtkWidget *vorla_request_dialog(gboolean password, const gchar *prompt,
                                             const gchar *default_text, const guint16 max_length,
                                             VorlaStringCallback callback, gpointer data,
                                             GtkWindow *parent);
/* Deprecated: use vorla_request_dialog. */
VORLA_EXPORT GtkWidget *vorla_request_string_dialog(const gchar *prompt,
                                                    VorlaStringCallback callback, gpointer data);
VORLA_EXPORT GtkWidget *vorla_request_string_dialog_parented(const gchar *prompt,
                                                             VorlaStringCallback callback,
                                                             gpointer data, GtkWindow *parent);
VORLA_EXPORT GtkWidget *vorla_request_password_dialog(const gchar *prompt,
                                                      VorlaStringCallback callback, gpointer data);
VORLA_EXPORT GtkWidget *vorla_request_password_dialog_parented(const gchar *prompt,
                                                               VorlaStringCallback callback,
                                                               gpointer data, GtkWindow *parent);

VORLA_END_DECLS

#endif
