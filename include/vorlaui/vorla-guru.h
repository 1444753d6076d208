/* VorlaGuru: a step-by-step assistant.
 *
 * A vertical box that shows one of an ordered list of named pages at a
 * time, with the page's name over it and a row of Cancel, Back and Next
 * buttons; on the last page Finish takes the place of Next. Next or Finish
 * on the last page emits "finished"; Cancel, or a close request of the
 * host dialog, emits "cancelled". The guru itself never hides or destroys
 * anything: that is the application's answer to those signals. Inside a
 * VorlaDialog the guru takes over the dialog's button row. */
#ifndef VORLA_GURU_H
#define VORLA_GURU_H

#include <gtk/gtk.h>
#include "vorla-dialog.h"
#include "vorla-export.h"

VORLA_BEGIN_DECLS

#define VORLA_TYPE_GURU (vorla_guru_get_type())
#define VORLA_GURU(obj) (GTK_CHECK_CAST((obj), VORLA_TYPE_GURU, VorlaGuru))
#define VORLA_GURU_CLASS(klass) (GTK_CHECK_CLASS_CAST((klass), VORLA_TYPE_GURU, VorlaGuruClass))
#define VORLA_IS_GURU(obj) (GTK_CHECK_TYPE((obj), VORLA_TYPE_GURU))
#define VORLA_IS_GURU_CLASS(klass) (GTK_CHECK_CLASS_TYPE((klass), VORLA_TYPE_GURU))

typedef struct _VorlaGuru VorlaGuru;
typedef struct _VorlaGuruClass VorlaGuruClass;
typedef struct _VorlaGuruPage VorlaGuruPage;

/* One page, owned by the guru, which holds a reference on the widget. */
struct _VorlaGuruPage {
  GtkWidget *widget;
  gchar *name; /* shown over the page */
};

struct _VorlaGuru {
  GtkVBox vbox;

  gpointer reserved;
  GList *pages;                /* VorlaGuruPage records, in order */
  VorlaGuruPage *current_page; /* NULL before the first page */

  GtkWidget *next;
  GtkWidget *back;
  GtkWidget *finish;

  GtkWidget *page_title; /* named "PageTitle" */
  GtkWidget *page_box;   /* the title line and the current page */
  GtkWidget *buttonbox;  /* the guru's own row, or the dialog's */

  unsigned int has_dialog : 1;
};

struct _VorlaGuruClass {
  GtkVBoxClass parent_class;
  void (*cancelled)(VorlaGuru *guru);
  void (*finished)(VorlaGuru *guru);
};

VORLA_EXPORT GtkType vorla_guru_get_type(void);
/* name: shown beside a separator above the button row (not inside a
 * dialog); graphic: shown beside the pages; both may be NULL. */
VORLA_EXPORT GtkWidget *vorla_guru_new(const gchar *name, GtkWidget *graphic, VorlaDialog *dialog);
VORLA_EXPORT void vorla_guru_construct(VorlaGuru *guru, const gchar *name, GtkWidget *graphic,
                                       VorlaDialog *dialog);
/* The widget must not be shown yet; the guru shows it with its page. */
VORLA_EXPORT void vorla_guru_append_page(VorlaGuru *guru, const gchar *name, GtkWidget *widget);
/* Both Next and Finish. */
VORLA_EXPORT void vorla_guru_next_set_sensitive(VorlaGuru *guru, gboolean sensitive);
VORLA_EXPORT void vorla_guru_back_set_sensitive(VorlaGuru *guru, gboolean sensitive);
/* The widget of the page on show, or NULL. */
VORLA_EXPORT GtkWidget *vorla_guru_current_page(VorlaGuru *guru);

VORLA_END_DECLS

#endif
