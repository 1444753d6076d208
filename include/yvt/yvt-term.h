/* The terminal widget: a VT100/xterm emulator on a window, with a child
 * process on a pseudo-terminal, a scrollback adjustment for a scrollbar,
 * selection and paste, colours, fonts, a background image or the desktop
 * behind it, a blinking cursor and the bell.
 *
 * It emits "child_died" when its child exits and "title_changed" (kind 0
 * icon and window, 1 icon, 2 window; the title) when the child sets a
 * title. Text can also be fed to it directly with yvt_term_feed. */
#ifndef YVT_TERM_H
#define YVT_TERM_H

#include <gtk/gtk.h>

#include "yvt-update.h"

YVT_BEGIN_DECLS

#define YVT_TYPE_TERM (yvt_term_get_type())
#define YVT_TERM(obj) (GTK_CHECK_CAST((obj), YVT_TYPE_TERM, YvtTerm))
#define YVT_TERM_CLASS(klass) (GTK_CHECK_CLASS_CAST((klass), YVT_TYPE_TERM, YvtTermClass))
#define YVT_IS_TERM(obj) (GTK_CHECK_TYPE((obj), YVT_TYPE_TERM))
#define YVT_IS_TERM_CLASS(klass) (GTK_CHECK_CLASS_TYPE((klass), YVT_TYPE_TERM))

/* Bits of yvt_term_get_capabilities. */
#define YVT_TERM_CAP_BACKGROUND 1 /* background images and transparency work */
#define YVT_TERM_CAP_ALWAYS 2

#define YVT_TERM_COLORS 18

typedef struct _YvtTerm YvtTerm;
typedef struct _YvtTermClass YvtTermClass;

struct _YvtTerm {
  GtkWidget widget;

  GtkAdjustment *adjustment; /* the scrollback, owned by the widget */
  int shadow_type;           /* GtkShadowType of the frame; 0 none */
  GdkWindow *term_window;    /* where the text is drawn */
  VtxState *vx;

  int charwidth, charheight; /* cell size in pixels */
  int input_id;              /* watch on the pty master, -1 when none */
  int msg_id;                /* watch on the child-death pipe, -1 when none */
  int timeout_id;            /* cursor blink timer, -1 when none */

  int set_grid_size_pending; /* the next size request asks for the grid */
  int grid_width, grid_height;

  GdkCursor *cursor_bar; /* the I-beam pointer */
  GdkCursor *cursor_dot; /* an invisible pointer, shown while typing */
  GdkCursor *cursor_current;

  GdkFont *font, *font_bold; /* the bold one may be NULL */
  GdkGC *scroll_gc;          /* for blits, with graphics exposures */
  GdkGC *fore_gc, *back_gc;
  int fore_last, back_last; /* palette index last set, -1 for none */

  struct _VorlaColorContext *color_ctx; /* allocates the palette; private */
  gulong colors[YVT_TERM_COLORS];

  GtkIMContext *ic; /* the input method's context, or NULL */

  char *pixmap_file;                           /* background image, or NULL */
  GdkPixmap *background;                       /* rendered background, or NULL */
  int root_x, root_y, root_width, root_height; /* of the shaded desktop copy */

  unsigned int cursor_visible : 1;
  unsigned int focused : 1;
  unsigned int blink_state : 1;
  unsigned int blink : 1;    /* blinking enabled */
  unsigned int exposing : 1; /* an expose is being drawn */
  unsigned int keystroke_scroll : 1;
  unsigned int output_scroll : 1;
  unsigned int transparent : 1;
  unsigned int shaded : 1;
  unsigned int swap_del : 1;
};

struct _YvtTermClass {
  GtkWidgetClass parent_class;

  void (*child_died)(YvtTerm *term);
  void (*title_changed)(YvtTerm *term, int kind, const char *title);
};

YVT_EXPORT GtkType yvt_term_get_type(void);
/* A terminal of 80 by 24 cells. */
YVT_EXPORT GtkWidget *yvt_term_new(void);
YVT_EXPORT GtkWidget *yvt_term_new_with_size(int cols, int rows);
/* Asks for cols by rows cells at the next size request. */
YVT_EXPORT void yvt_term_set_size(YvtTerm *term, int cols, int rows);
YVT_EXPORT void yvt_term_reset(YvtTerm *term, int hard);

/* The child on a pseudo-terminal: its pid in the parent, 0 in the child
 * (which then runs the application's program), -1 on failure or when a
 * child is attached already. */
YVT_EXPORT int yvt_term_forkpty(YvtTerm *term, int log);
YVT_EXPORT int yvt_term_killchild(YvtTerm *term, int signo);
/* Lets go of the child (who is not killed) and closes the pty. */
YVT_EXPORT int yvt_term_closepty(YvtTerm *term);
/* Shows text as if the child had written it. */
YVT_EXPORT void yvt_term_feed(YvtTerm *term, const char *text, int len);

YVT_EXPORT void yvt_term_set_scroll_on_keystroke(YvtTerm *term, int on);
YVT_EXPORT void yvt_term_set_scroll_on_output(YvtTerm *term, int on);
YVT_EXPORT void yvt_term_set_scrollback(YvtTerm *term, int lines);
/* Moves the view by n pages (0: to the bottom) or n lines. */
YVT_EXPORT void yvt_term_scroll_pages(YvtTerm *term, int n);
YVT_EXPORT void yvt_term_scroll_lines(YvtTerm *term, int n);
YVT_EXPORT void yvt_term_set_wordclass(YvtTerm *term, const unsigned char *spec);
/* The text between (sx, sy) and (ex, ey), absolute rows, selected by the
 * unit in the low byte of type; the caller frees it with g_free. */
YVT_EXPORT char *yvt_term_get_buffer(YvtTerm *term, int *len, int type, int sx, int sy, int ex,
                                     int ey);
/* With swap on, BackSpace sends DEL and Delete sends BS. */
YVT_EXPORT void yvt_term_set_del_key_swap(YvtTerm *term, int swap);
YVT_EXPORT void yvt_term_show_pointer(YvtTerm *term);
YVT_EXPORT void yvt_term_hide_pointer(YvtTerm *term);

/* Each array holds 18 16-bit components: colours 0-15, then the default
 * foreground and background. Needs a realized widget. */
YVT_EXPORT void yvt_term_set_color_scheme(YvtTerm *term, gushort *red, gushort *grn, gushort *blu);
YVT_EXPORT void yvt_term_set_default_color_scheme(YvtTerm *term);
/* Takes a reference on each font given; bold may be NULL. */
YVT_EXPORT void yvt_term_set_fonts(YvtTerm *term, GdkFont *font, GdkFont *font_bold);
/* Loads the medium and bold forms of an X font name. */
YVT_EXPORT void yvt_term_set_font_name(YvtTerm *term, const char *name);
YVT_EXPORT void yvt_term_set_blink(YvtTerm *term, int on);
YVT_EXPORT void yvt_term_set_bell(YvtTerm *term, int on);
YVT_EXPORT int yvt_term_get_bell(YvtTerm *term);
/* Sounds the display's bell; the emulator's bell callback. */
YVT_EXPORT void yvt_term_bell(void *data);
YVT_EXPORT void yvt_term_set_shadow_type(YvtTerm *term, GtkShadowType type);
YVT_EXPORT int yvt_term_get_capabilities(YvtTerm *term);
/* A tiled image file (or NULL), or the desktop behind the window when
 * transparent, darkened when shaded. */
YVT_EXPORT void yvt_term_set_background(YvtTerm *term, const char *pixmap_file, int transparent,
                                        int shaded);

YVT_END_DECLS

#endif
