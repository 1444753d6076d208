/* gtk_dialog_cauldron: a whole dialog from a format string and a list of
 * arguments. The dialog is built, run in a nested main loop, the values
 * the user entered are written back through the pointers passed, and the
 * way the dialog was left is returned: the label of the button that ended
 * it (the caller's own string), GTK_CAULDRON_ENTER or GTK_CAULDRON_ESCAPE,
 * or NULL when the window was closed.
 *
 * In the format, "(" ")" make a box, "{" "}" a paned area and "[" "]" a
 * frame; inside a group "/" ("//") makes it vertical (and homogeneous), "|"
 * ("||") horizontal. %-conversions make the widgets: %L label, %B button,
 * %C check button, %R radio button, %E entry, %F file entry, %N number
 * entry, %P hidden entry, %T text, %SB spin button, %S separator, %[ frame
 * with a title, %X a widget of the caller's. Letters after a conversion or
 * a closing bracket set its packing and options (see the library's manual
 * for the list). "&" in a label marks its mnemonic, "&&" is one "&". */
#ifndef GTK_CAULDRON_H
#define GTK_CAULDRON_H

#include <gtk/gtk.h>
#include "vorla-export.h"

VORLA_BEGIN_DECLS

/* The options argument. */
#define CAULDRON_WIN_TOPLEVEL 0x1    /* a top-level window */
#define CAULDRON_WIN_DIALOG 0x2      /* a dialog window (also when none is set) */
#define CAULDRON_WIN_POPUP 0x4       /* a pop-up window (0x1 and 0x2 clear) */
#define CAULDRON_SPACING_MASK 0x78   /* spacing unit << 3, 1 to 15; 0: 3 pixels */
#define CAULDRON_KEEP_ON_ESCAPE 0x80 /* Escape does not end the dialog */
#define CAULDRON_KEEP_ON_ENTER 0x100 /* Enter does not end the dialog */
#define CAULDRON_GRAB 0x200          /* the dialog is modal while it runs */

/* What the fetch function of gtk_dialog_cauldron_parse stores at out. */
enum {
  CAULDRON_ARG_STRING = 0,     /* const gchar * */
  CAULDRON_ARG_STRING_PTR = 1, /* gchar **: in the initial text or NULL, out the text */
  CAULDRON_ARG_INT = 2,        /* gint */
  CAULDRON_ARG_INT_PTR = 3,    /* gint *: in the initial state, out the state */
  CAULDRON_ARG_DATA = 4,       /* gpointer */
  CAULDRON_ARG_DOUBLE = 5,     /* gdouble */
  CAULDRON_ARG_DOUBLE_PTR = 6, /* gdouble *: in the initial value, out the value */
  CAULDRON_ARG_CALLBACK = 7    /* a function (GCallback) */
};

/* Returned when Enter or Escape ended the dialog; compare the pointers. */
VORLA_EXPORT extern const gchar *const GTK_CAULDRON_ENTER;
VORLA_EXPORT extern const gchar *const GTK_CAULDRON_ESCAPE;

/* %X: makes the caller's widget for the dialog window. */
typedef GtkWidget *(*GtkCauldronCustomCallback)(GtkWidget *dialog, gpointer data);
/* Option c: called with each widget made. */
typedef void (*GtkCauldronWidgetCallback)(GtkWidget *widget, gpointer data);
/* Stores the next argument, of the given type, at out. */
typedef void (*GtkCauldronNextArgCallback)(gint cauldron_type, gpointer fetch_data, gpointer out);

/* The arguments follow the format, in the order it needs them. */
VORLA_EXPORT gchar *gtk_dialog_cauldron(const gchar *title, glong options, const gchar *format,
                                        ...);
VORLA_EXPORT gchar *gtk_dialog_cauldron_parse(const gchar *title, glong options,
                                              const gchar *format,
                                              GtkCauldronNextArgCallback next_arg,
                                              gpointer fetch_data);

VORLA_END_DECLS

#endif
