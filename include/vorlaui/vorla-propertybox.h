/* VorlaPropertyBox: a dialog for settings, a notebook of pages over the
 * buttons OK, Apply, Close and Help (OK, Cancel and Help when the
 * preferences switch Apply off).
 *
 * Pages report edits with vorla_property_box_changed, which marks the page
 * on show. Applying (OK or Apply) emits "apply" with the number of every
 * marked page, then once more with -1; Help emits "help" with the number of
 * the page on show. */
#ifndef VORLA_PROPERTYBOX_H
#define VORLA_PROPERTYBOX_H

#include <gtk/gtk.h>
#include "vorla-dialog.h"
#include "vorla-export.h"

VORLA_BEGIN_DECLS

#define VORLA_TYPE_PROPERTY_BOX (vorla_property_box_get_type())
#define VORLA_PROPERTY_BOX(obj) (GTK_CHECK_CAST((obj), VORLA_TYPE_PROPERTY_BOX, VorlaPropertyBox))
#define VORLA_PROPERTY_BOX_CLASS(klass) \
  (GTK_CHECK_CLASS_CAST((klass), VORLA_TYPE_PROPERTY_BOX, VorlaPropertyBoxClass))
#define VORLA_IS_PROPERTY_BOX(obj) (GTK_CHECK_TYPE((obj), VORLA_TYPE_PROPERTY_BOX))
#define VORLA_IS_PROPERTY_BOX_CLASS(klass) (GTK_CHECK_CLASS_TYPE((klass), VORLA_TYPE_PROPERTY_BOX))

typedef struct _VorlaPropertyBox VorlaPropertyBox;
typedef struct _VorlaPropertyBoxClass VorlaPropertyBoxClass;

struct _VorlaPropertyBox {
  VorlaDialog dialog;
  GtkWidget *notebook;      /* the pages */
  GtkWidget *ok_button;     /* button 0 */
  GtkWidget *apply_button;  /* button 1, or NULL without Apply */
  GtkWidget *cancel_button; /* Close (with Apply) or Cancel (without) */
  GtkWidget *help_button;
};

struct _VorlaPropertyBoxClass {
  VorlaDialogClass parent_class;
  void (*apply)(VorlaPropertyBox *propertybox, gint page_num);
  void (*help)(VorlaPropertyBox *propertybox, gint page_num);
};

VORLA_EXPORT GtkType vorla_property_box_get_type(void);
VORLA_EXPORT GtkWidget *vorla_property_box_new(void);
/* The new page's number, or -1. */
VORLA_EXPORT gint vorla_property_box_append_page(VorlaPropertyBox *property_box, GtkWidget *child,
                                                 GtkWidget *tab_label);
/* Marks the page on show changed; OK and Apply become sensitive. */
VORLA_EXPORT void vorla_property_box_changed(VorlaPropertyBox *property_box);
/* Sets the mark of the page on show, and the sensitivity of OK and Apply. */
VORLA_EXPORT void vorla_property_box_set_modified(VorlaPropertyBox *property_box, gboolean state);
/* The same as vorla_property_box_set_modified. */
VORLA_EXPORT void vorla_property_box_set_state(VorlaPropertyBox *property_box, gboolean state);

VORLA_END_DECLS

#endif
