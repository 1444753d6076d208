/* VorlaAppBar: the status bar of a VorlaApp window, with an optional
 * progress bar and an optional status area. The status area shows the top
 * of a stack of texts, or a default text; when interactive it is an entry
 * in which the application can show a prompt and read the user's answer. */
#ifndef VORLA_APPBAR_H
#define VORLA_APPBAR_H

#include <gtk/gtk.h>
#include "vorla-export.h"

VORLA_BEGIN_DECLS

/* Registered as GTK_TYPE_VORLA_PREFERENCES_TYPE. */
typedef enum {
  VORLA_PREFERENCES_NEVER,
  VORLA_PREFERENCES_USER,
  VORLA_PREFERENCES_ALWAYS
} VorlaPreferencesType;

#define VORLA_TYPE_APPBAR (vorla_appbar_get_type())
#define VORLA_APPBAR(obj) (GTK_CHECK_CAST((obj), VORLA_TYPE_APPBAR, VorlaAppBar))
#define VORLA_APPBAR_CLASS(klass) \
  (GTK_CHECK_CLASS_CAST((klass), VORLA_TYPE_APPBAR, VorlaAppBarClass))
#define VORLA_IS_APPBAR(obj) (GTK_CHECK_TYPE((obj), VORLA_TYPE_APPBAR))
#define VORLA_IS_APPBAR_CLASS(klass) (GTK_CHECK_CLASS_TYPE((klass), VORLA_TYPE_APPBAR))

typedef struct _VorlaAppBar VorlaAppBar;
typedef struct _VorlaAppBarClass VorlaAppBarClass;

struct _VorlaAppBar {
  GtkHBox parent_widget;

  GtkWidget *progress; /* GtkProgressBar or NULL */
  GtkWidget *status;   /* GtkEntry when interactive, GtkLabel otherwise, or NULL */
  unsigned int interactive : 1;
  gint editable_start;   /* where the answer begins after the prompt */
  gchar *prompt;         /* the prompt and two blanks, owned, or NULL */
  GSList *status_stack;  /* of owned gchar *, newest first */
  gchar *default_status; /* owned or NULL */
};

struct _VorlaAppBarClass {
  GtkHBoxClass parent_class;

  void (*user_response)(VorlaAppBar *ab);
  void (*clear_prompt)(VorlaAppBar *ab);
};

VORLA_EXPORT GtkType vorla_appbar_get_type(void);
/* interactivity says whether the status area is an entry that can ask the
 * user (prompts, questions, requests) or a label that only shows texts:
 * VORLA_PREFERENCES_NEVER a label, VORLA_PREFERENCES_ALWAYS an entry,
 * VORLA_PREFERENCES_USER as the user's preference "StatusBar_is_Interactive"
 * says. A bar without status area has neither. */
VORLA_EXPORT GtkWidget *vorla_appbar_new(gboolean has_progress, gboolean has_status,
                                         VorlaPreferencesType interactivity);
VORLA_EXPORT void vorla_appbar_construct(VorlaAppBar *appbar, gboolean has_progress,
                                         gboolean has_status, VorlaPreferencesType interactivity);

/* Shows the text until the next refresh; the stack is not changed. */
VORLA_EXPORT void vorla_appbar_set_status(VorlaAppBar *appbar, const gchar *status);
VORLA_EXPORT void vorla_appbar_set_default(VorlaAppBar *appbar, const gchar *default_status);
VORLA_EXPORT void vorla_appbar_push(VorlaAppBar *appbar, const gchar *status);
VORLA_EXPORT void vorla_appbar_pop(VorlaAppBar *appbar);
VORLA_EXPORT void vorla_appbar_clear_stack(VorlaAppBar *appbar);
VORLA_EXPORT void vorla_appbar_refresh(VorlaAppBar *appbar);

/* modal: the entry takes the GTK grab until the prompt is cleared. */
VORLA_EXPORT void vorla_appbar_set_prompt(VorlaAppBar *appbar, const gchar *prompt, gboolean modal);
VORLA_EXPORT void vorla_appbar_clear_prompt(VorlaAppBar *appbar);
/* The user's answer; the caller frees it with g_free. */
VORLA_EXPORT gchar *vorla_appbar_get_response(VorlaAppBar *appbar);

/* percentage: the fraction done, 0.0 to 1.0. */
VORLA_EXPORT void vorla_appbar_set_progress(VorlaAppBar *appbar, gfloat percentage);
VORLA_EXPORT GtkProgress *vorla_appbar_get_progress(VorlaAppBar *appbar);

VORLA_END_DECLS

#endif
