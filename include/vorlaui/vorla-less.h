/* VorlaLess: a read-only text viewer with a vertical scroll bar.
 *
 * It shows the contents of a file, the output of a command line (run by
 * /bin/sh), what is left in a stream or descriptor, or a string, in the
 * font set for it (a fixed-width font on request), and writes the shown
 * text back out. Each show replaces what was shown before. The functions
 * that return gboolean leave errno as the failing call set it. */
#ifndef VORLA_LESS_H
#define VORLA_LESS_H

#include <gtk/gtk.h>
#include <stdio.h>
#include "vorla-export.h"

VORLA_BEGIN_DECLS

#define VORLA_TYPE_LESS (vorla_less_get_type())
#define VORLA_LESS(obj) (GTK_CHECK_CAST((obj), VORLA_TYPE_LESS, VorlaLess))
#define VORLA_LESS_CLASS(klass) (GTK_CHECK_CLASS_CAST((klass), VORLA_TYPE_LESS, VorlaLessClass))
#define VORLA_IS_LESS(obj) (GTK_CHECK_TYPE((obj), VORLA_TYPE_LESS))
#define VORLA_IS_LESS_CLASS(klass) (GTK_CHECK_CLASS_TYPE((klass), VORLA_TYPE_LESS))

typedef struct _VorlaLess VorlaLess;
typedef struct _VorlaLessClass VorlaLessClass;

struct _VorlaLess {
  GtkVBox vbox;
  /* GTK 2 declares GtkText only with GTK_ENABLE_BROKEN defined. */
  struct _GtkText *text;
  GtkMenu *popup; /* the text area's menu, on the right button */
  GdkFont *font;  /* for text inserted from now on; NULL: the style's */
};

struct _VorlaLessClass {
  GtkVBoxClass parent_class;
};

VORLA_EXPORT GtkType vorla_less_get_type(void);
VORLA_EXPORT GtkWidget *vorla_less_new(void);

/* FALSE when the file does not exist or cannot be read. */
VORLA_EXPORT gboolean vorla_less_show_file(VorlaLess *gl, const gchar *path);
/* Runs the command line through the shell and shows its standard output;
 * FALSE when it cannot be started or read, or its end cannot be waited
 * for. */
VORLA_EXPORT gboolean vorla_less_show_command(VorlaLess *gl, const gchar *command_line);
/* The stream is not closed. */
VORLA_EXPORT gboolean vorla_less_show_filestream(VorlaLess *gl, FILE *f);
/* The descriptor stays open and the caller's. */
VORLA_EXPORT gboolean vorla_less_show_fd(VorlaLess *gl, int fd);
VORLA_EXPORT void vorla_less_show_string(VorlaLess *gl, const gchar *s);
VORLA_EXPORT void vorla_less_clear(VorlaLess *gl);

/* For text inserted from now on; vorla_less_reshow applies it to the shown
 * text. The viewer holds a reference on the font. */
VORLA_EXPORT void vorla_less_set_font(VorlaLess *gl, GdkFont *font);
VORLA_EXPORT void vorla_less_set_fixed_font(VorlaLess *gl, gboolean fixed);
/* Deprecated: vorla_less_set_fixed_font(gl, TRUE). */
VORLA_EXPORT void vorla_less_fixed_font(VorlaLess *gl);
VORLA_EXPORT void vorla_less_reshow(VorlaLess *gl);

/* TRUE when the whole shown text was written (an empty text writes
 * nothing). */
VORLA_EXPORT gboolean vorla_less_write_fd(VorlaLess *gl, int fd);
/* Creates or truncates the file, readable and writable by its owner
 * only. */
VORLA_EXPORT gboolean vorla_less_write_file(VorlaLess *gl, const gchar *path);

VORLA_END_DECLS

#endif
