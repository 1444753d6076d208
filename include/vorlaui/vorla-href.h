/* VorlaHRef: a flat button that looks like a hyperlink.
 *
 * Its label is underlined in full, the pointer turns into a hand over it,
 * and a click shows its URL with the desktop's viewer (as vorla_url_show
 * does), on the display of the button's own screen. */
#ifndef VORLA_HREF_H
#define VORLA_HREF_H

#include <gtk/gtk.h>
#include "vorla-export.h"

VORLA_BEGIN_DECLS

#define VORLA_TYPE_HREF (vorla_href_get_type())
#define VORLA_HREF(obj) (GTK_CHECK_CAST((obj), VORLA_TYPE_HREF, VorlaHRef))
#define VORLA_HREF_CLASS(klass) (GTK_CHECK_CLASS_CAST((klass), VORLA_TYPE_HREF, VorlaHRefClass))
#define VORLA_IS_HREF(obj) (GTK_CHECK_TYPE((obj), VORLA_TYPE_HREF))
#define VORLA_IS_HREF_CLASS(klass) (GTK_CHECK_CLASS_TYPE((klass), VORLA_TYPE_HREF))

typedef struct _VorlaHRef VorlaHRef;
typedef struct _VorlaHRefClass VorlaHRefClass;

struct _VorlaHRef {
  GtkButton button;
  gchar *url;       /* owned by the button */
  GtkWidget *label; /* the button's child */
};

struct _VorlaHRefClass {
  GtkButtonClass parent_class;
};

VORLA_EXPORT GtkType vorla_href_get_type(void);
/* label NULL shows the URL itself. */
VORLA_EXPORT GtkWidget *vorla_href_new(const gchar *url, const gchar *label);
/* Owned by the button. */
VORLA_EXPORT gchar *vorla_href_get_url(VorlaHRef *self);
VORLA_EXPORT void vorla_href_set_url(VorlaHRef *self, const gchar *url);
/* Owned by the label. */
VORLA_EXPORT gchar *vorla_href_get_label(VorlaHRef *self);
VORLA_EXPORT void vorla_href_set_label(VorlaHRef *self, const gchar *label);

VORLA_END_DECLS

#endif
