/* One-call messages, questions, requests and progress displays of a
 * VorlaApp window. Each goes to the window's VorlaAppBar or to a message
 * box, as the preferences "StatusBar_not_Dialog" and
 * "StatusBar_is_Interactive" and the bar's abilities say. Functions that
 * may open a message box return it (shown); they return NULL when the bar
 * is used. */
#ifndef VORLA_APP_UTIL_H
#define VORLA_APP_UTIL_H

#include <gtk/gtk.h>
#include "vorla-export.h"
#include "vorla-app.h"
#include "vorla-dialog-util.h"

VORLA_BEGIN_DECLS

/* The fraction done, 0.0 to 1.0, for the caller's data. */
typedef gdouble (*VorlaAppProgressFunc)(gpointer data);
typedef void (*VorlaAppProgressCancelFunc)(gpointer data);
/* The handle of one progress display; invalid after vorla_app_progress_done. */
typedef struct _VorlaAppProgressKey VorlaAppProgressKey;

VORLA_EXPORT GtkWidget *vorla_app_message(VorlaApp *app, const gchar *message);
VORLA_EXPORT GtkWidget *vorla_app_error(VorlaApp *app, const gchar *error);
VORLA_EXPORT GtkWidget *vorla_app_warning(VorlaApp *app, const gchar *warning);
/* Shows the text in the bar for 3 seconds; nothing without a bar. */
VORLA_EXPORT void vorla_app_flash(VorlaApp *app, const gchar *flash);

VORLA_EXPORT GtkWidget *vorla_app_question(VorlaApp *app, const gchar *question,
                                           VorlaReplyCallback callback, gpointer data);
VORLA_EXPORT GtkWidget *vorla_app_question_modal(VorlaApp *app, const gchar *question,
                                                 VorlaReplyCallback callback, gpointer data);
VORLA_EXPORT GtkWidget *vorla_app_ok_cancel(VorlaApp *app, const gchar *message,
                                            VorlaReplyCallback callback, gpointer data);
VORLA_EXPORT GtkWidget *vorla_app_ok_cancel_modal(VorlaApp *app, const gchar *message,
                                                  VorlaReplyCallback callback, gpointer data);
VORLA_EXPORT GtkWidget *vorla_app_request_string(VorlaApp *app, const gchar *prompt,
                                                 VorlaStringCallback callback, gpointer data);
/* Always a dialog. */
VORLA_EXPORT GtkWidget *vorla_app_request_password(VorlaApp *app, const gchar *prompt,
                                                   VorlaStringCallback callback, gpointer data);

/* interval in milliseconds; percentage_cb is asked at each interval. */
VORLA_EXPORT VorlaAppProgressKey *vorla_app_progress_timeout(
    VorlaApp *app, const gchar *description, guint32 interval, VorlaAppProgressFunc percentage_cb,
    VorlaAppProgressCancelFunc cancel_cb, gpointer data);
VORLA_EXPORT VorlaAppProgressKey *vorla_app_progress_manual(VorlaApp *app, const gchar *description,
                                                            VorlaAppProgressCancelFunc cancel_cb,
                                                            gpointer data);
VORLA_EXPORT void vorla_app_set_progress(VorlaAppProgressKey *key, gdouble percent);
/* Ends the display and frees the key. */
VORLA_EXPORT void vorla_app_progress_done(VorlaAppProgressKey *key);

VORLA_END_DECLS

#endif
