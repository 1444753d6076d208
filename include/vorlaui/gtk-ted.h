/* GtkTed: a table whose arrangement of named widgets comes from a layout
 * file instead of the application's code. The application adds its
 * widgets by name and calls gtk_ted_prepare; each is placed at the cell,
 * span and anchoring the layout gives, with the frames, labels and
 * separators the layout adds. When $TEDIT names the dialog, or a widget
 * was added that the layout does not know, the table opens in edit mode
 * instead: the developer drags the widgets to their cells, sets spans and
 * anchoring, adds decorations and saves the layout to a file. The edit
 * mode's texts are not translated.
 *
 * Layout file: one section per entry, named
 * "<dialog>-<Widget|Frame|Label|Separator>-<name>", with the keys
 * "geometry" ("col,row,xspan,yspan"), "flags" (the anchoring letters n, s,
 * e, w) and, for frames and labels, "text". */
#ifndef GTK_TED_H
#define GTK_TED_H

#include <gtk/gtk.h>
#include "vorla-export.h"

VORLA_BEGIN_DECLS

#define GTK_TYPE_TED (gtk_ted_get_type())
#define GTK_TED(obj) (GTK_CHECK_CAST((obj), GTK_TYPE_TED, GtkTed))
#define GTK_TED_CLASS(klass) (GTK_CHECK_CLASS_CAST((klass), GTK_TYPE_TED, GtkTedClass))
#define GTK_IS_TED(obj) (GTK_CHECK_TYPE((obj), GTK_TYPE_TED))
#define GTK_IS_TED_CLASS(klass) (GTK_CHECK_CLASS_TYPE((klass), GTK_TYPE_TED))

typedef struct _GtkTed GtkTed;
typedef struct _GtkTedClass GtkTedClass;
typedef struct _TedWidgetInfo TedWidgetInfo;

struct _GtkTed {
  GtkTable table;
  GHashTable *widgets;    /* widget name -> TedWidgetInfo */
  GtkTable *editor_table; /* the editor window's table in edit mode, else NULL */
  int editor_x;           /* the editor window's next free column */
  int editor_y;           /* and row */
  int cols;               /* layout columns in use */
  int rows;               /* layout rows in use */
  char *dialog_name;      /* owned */
  gboolean need_edit;     /* edit mode is asked for */
  gboolean in_edit;       /* edit mode is on */
};

struct _GtkTedClass {
  GtkTableClass parent_class;
};

/* One named widget or decoration; also the object data "ted_widget_info"
 * of the alignment that wraps its widget. */
struct _TedWidgetInfo {
  GtkWidget *widget;       /* the wrapping alignment, NULL until the widget is added */
  char *name;              /* owned */
  GtkWidget *x_span_label; /* in the options window */
  GtkWidget *y_span_label;
  int col, row;     /* the layout cell */
  int xspan, yspan; /* cells covered, at least 1 */
  int flags;        /* anchoring: 1 north, 2 south, 4 east, 8 west */
  int kind;         /* 0 widget, 1 frame, 2 label, 3 separator */
};

VORLA_EXPORT GtkType gtk_ted_get_type(void);
/* The application whose installed layout file ("layout/<name>" in the
 * data directory) tables without a file of their own use. */
VORLA_EXPORT void gtk_ted_set_app_name(const char *name);
VORLA_EXPORT GtkWidget *gtk_ted_new(const char *dialog_name);
/* layout_file NULL: the application's installed file; a missing file:
 * "layout" in the current directory. */
VORLA_EXPORT GtkWidget *gtk_ted_new_layout(const char *dialog_name, const char *layout_file);
/* The name is taken up to its first "|". */
VORLA_EXPORT void gtk_ted_add(GtkTed *ted, GtkWidget *widget, const char *name);
/* Places every widget, or opens edit mode; call it once, after the adds. */
VORLA_EXPORT void gtk_ted_prepare(GtkTed *ted);

VORLA_END_DECLS

#endif
