/* Frames of the HTML widget. A document whose body is a FRAMESET shows one
 * child GtkPagrix per FRAME, placed inside the widget and sized from the
 * frameset's pixel, percentage and relative ("*") sizes. The application
 * hears of every frame through "frame", which is also how it gives the
 * frames their documents; without a handler on "frame" a document has no
 * frames. */
#ifndef PAGRIX_FRAMES_H
#define PAGRIX_FRAMES_H

#include <gtk/gtk.h>

#include "gtk-pagrix.h"
#include "pagrix-export.h"

PAGRIX_BEGIN_DECLS

/* Size kinds of a frame's width and height. */
enum { PAGRIX_FRAME_PIXELS = 1, PAGRIX_FRAME_PERCENT = 2, PAGRIX_FRAME_RELATIVE = 3 };

/* Scrolling rules (the SCROLLING attribute). */
enum { PAGRIX_FRAME_SCROLL_NO = 1, PAGRIX_FRAME_SCROLL_AUTO = 2, PAGRIX_FRAME_SCROLL_YES = 3 };

/* One frame; the widget's frames array holds nframes of them. */
typedef struct _PagrixFrame {
  int x, y;                          /* position inside the widget */
  guint16 width, height;             /* current size */
  int x_start, y_start;              /* position from the frameset */
  guint16 width_start, height_start; /* sizes from the frameset */
  int width_kind, height_kind;       /* PAGRIX_FRAME_PIXELS, _PERCENT or _RELATIVE */
  int scrolling;                     /* PAGRIX_FRAME_SCROLL_* */
  char *src;                         /* the SRC attribute, or NULL */
  char *name;                        /* NAME, or "_frame%i" */
  guint16 margin_width, margin_height;
  guint8 resize;
  int border;       /* of the enclosing frameset */
  GtkWidget *child; /* the GtkPagrix showing the frame */
} PagrixFrame;

/* The record of "frame". The strings belong to the frame. */
typedef struct {
  int reason;      /* PAGRIX_CR_FRAME_CREATE, PAGRIX_CR_FRAME or PAGRIX_CR_FRAME_DESTROY */
  GdkEvent *event; /* always NULL */
  char *src;
  char *name;
  GtkWidget *html; /* the frame's child; a handler of PAGRIX_CR_FRAME_CREATE may give one */
  guint8 doit;     /* PAGRIX_CR_FRAME_CREATE: clear to have html used;
                    * PAGRIX_CR_FRAME_DESTROY: clear to keep the child */
} PagrixFrameCallbackInfo;

/* The number of FRAME elements before the first BODY; 0 without a
 * handler on "frame". */
PAGRIX_EXPORT int _PagrixCheckForFrames(GtkPagrix *html, PagrixObject *objects);
/* Destroys the frames of old (when given), then makes html's frames;
 * TRUE when it made any. */
PAGRIX_EXPORT gboolean _PagrixCreateFrames(GtkPagrix *old, GtkPagrix *html);
/* Solves the sizes against the allocation again and places the children. */
PAGRIX_EXPORT void _PagrixReconfigureFrames(GtkPagrix *html);
/* Destroys the first nframes frames and empties the frame array. */
PAGRIX_EXPORT void _PagrixDestroyFrames(GtkPagrix *html, int nframes);
PAGRIX_EXPORT GtkWidget *_PagrixFrameCreateCallback(GtkPagrix *html, PagrixFrame *frame);
PAGRIX_EXPORT void _PagrixFrameDestroyCallback(GtkPagrix *html, PagrixFrame *frame);
/* The child widget of the frame with that name (case counts), or NULL. */
PAGRIX_EXPORT GtkWidget *PagrixFrameGetChild(GtkWidget *widget, const char *name);

PAGRIX_END_DECLS

#endif
