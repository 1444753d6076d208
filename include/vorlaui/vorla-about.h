/* VorlaAbout: the about box of an application.
 *
 * A dialog with one OK button that shows the application's logo, its name
 * and version, the copyright, the authors and comments, drawn into one
 * drawing area. The fonts come from the styles of the widget names
 * "Title", "Copyright", "Author", "Names" and "Comments", so a resource
 * file can restyle each block. The box is created hidden; OK closes and
 * destroys it. */
#ifndef VORLA_ABOUT_H
#define VORLA_ABOUT_H

#include <gtk/gtk.h>
#include "vorla-dialog.h"
#include "vorla-export.h"

VORLA_BEGIN_DECLS

#define VORLA_TYPE_ABOUT (vorla_about_get_type())
#define VORLA_ABOUT(obj) (GTK_CHECK_CAST((obj), VORLA_TYPE_ABOUT, VorlaAbout))
#define VORLA_ABOUT_CLASS(klass) (GTK_CHECK_CLASS_CAST((klass), VORLA_TYPE_ABOUT, VorlaAboutClass))
#define VORLA_IS_ABOUT(obj) (GTK_CHECK_TYPE((obj), VORLA_TYPE_ABOUT))
#define VORLA_IS_ABOUT_CLASS(klass) (GTK_CHECK_CLASS_TYPE((klass), VORLA_TYPE_ABOUT))

typedef struct _VorlaAbout VorlaAbout;
typedef struct _VorlaAboutClass VorlaAboutClass;

struct _VorlaAbout {
  VorlaDialog dialog;
};

struct _VorlaAboutClass {
  VorlaDialogClass parent_class;
};

VORLA_EXPORT GtkType vorla_about_get_type(void);
/* authors: NULL-terminated, not NULL; logo: an image file name looked up
 * in the pixmap directory, or NULL. Other NULL texts are empty. */
VORLA_EXPORT GtkWidget *vorla_about_new(const gchar *title, const gchar *version,
                                        const gchar *copyright, const gchar **authors,
                                        const gchar *comments, const gchar *logo);
VORLA_EXPORT void vorla_about_construct(VorlaAbout *about, const gchar *title, const gchar *version,
                                        const gchar *copyright, const gchar **authors,
                                        const gchar *comments, const gchar *logo);

VORLA_END_DECLS

#endif
