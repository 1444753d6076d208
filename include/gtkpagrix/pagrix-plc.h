/* Progressive loading of the HTML widget's images. An image procedure that
 * cannot hand over a finished picture returns an info marked
 * PagrixIMAGE_PROGRESSIVE; the widget then makes a loading context (PLC)
 * for it, which pulls the file's bytes through the application's
 * progressive read procedure, recognises the format and lets a decoder
 * object (GIF, GZF, JPEG, XBM) turn them into rows of colour indices that
 * are shown as they arrive. The contexts of a widget form a ring that a
 * cycler runs one step at a time, driven by a timeout of the widget's
 * current delay. When a context ends it hands the picture to its info,
 * tells the application through its progressive end procedure and leaves
 * the ring.
 *
 * The decoders only read what has arrived and write the object record; the
 * image kind's transfer alone talks to the X server, so the decoding can
 * run without a widget. */
#ifndef PAGRIX_PLC_H
#define PAGRIX_PLC_H

#include <gtk/gtk.h>

#include "gtk-pagrix.h"
#include "pagrix-export.h"
#include "pagrix-images.h"

PAGRIX_BEGIN_DECLS

/* What the application's read and end procedures are handed. */
typedef struct _PagrixProgressStream {
  guint32 received;  /* bytes delivered so far: the file offset to go on at */
  guint32 min_bytes; /* fewest bytes wanted now */
  guint32 max_bytes; /* most bytes that fit now; set before answering -3 */
  gpointer user_data;
} PagrixProgressStream;

/* Answers of a read procedure besides a byte count. */
enum {
  PAGRIX_PLC_END = 0,      /* end of data */
  PAGRIX_PLC_NO_DATA = -1, /* nothing now: suspend this context a round */
  PAGRIX_PLC_RESIZE = -3   /* make the buffers max_bytes large, ask again */
};

/* PLC.status */
enum { PLC_ACTIVE = 0, PLC_SUSPEND = 1, PLC_ABORT = 2, PLC_COMPLETE = 3 };

/* PLCObject.kind */
enum {
  plcAny = 1,
  plcImage = 2,
  plcGIF = 3,
  plcGZF = 4,
  plcJPEG = 6,
  plcXPM = 7,
  plcXBM = 8,
  plcDocument = 9
};

typedef struct _PLC PLC;
typedef void (*PLCProc)(PLC *plc);

/* The object block of a context. Image contexts keep the picture being
 * decoded here; the display state (slots, pixmap, clip) belongs to the
 * image kind's transfer, the decoder's own state sits behind decoder. */
typedef struct _PLCObject {
  guint8 kind;
  guint8 *raw; /* the decoder's working buffer */
  guint32 raw_size;
  guint32 raw_count;
  guint32 raw_pos;
  GtkPagrix *widget; /* NULL when decoding without a widget */
  gint32 depth;
  guint8 color_class;
  guint8 transparency;
  GdkColor *cmap; /* components 0 to 255 */
  gint32 cmap_size;
  gint32 orig_color_count;
  gint32 width, height;
  gint32 decoder_words[4]; /* GIF: passes, pass, row, step; XBM: bytes a row */
  guint8 *data;            /* width x height + 1 indices shown, rows top to bottom */
  gint32 data_size;
  gint32 data_pos;
  gint32 prev_pos; /* bytes of data already transferred */
  gint32 slot[256];
  gint32 slot_count;
  unsigned long pixels[256];
  gint32 transparent_index;
  GdkPixmap *pixmap;
  GdkBitmap *clip_mask;
  guint8 *clip_bits;
  guint8 *scaled;
  gint32 scaled_start, scaled_end;
  guint8 is_scaled;
  GdkImage *ximage;
  PagrixImageInfo *info;
  PagrixWidgetImage *image;
  gpointer decoder; /* the decoder's own state, freed by its destructor */
} PLCObject;

struct _PLC {
  char *url;
  PLCObject *object;
  guint8 initialized;
  guint8 *buffer;
  guint32 buffer_size;
  guint32 buffered;
  guint32 unread;
  guint8 *read_pos;
  guint8 *request_buffer;
  gint32 request_size;
  guint32 received;
  guint32 max_request;
  guint32 min_request;
  gint32 status;
  gint32 data_status; /* 1 none yet, 0 end of data, -1 suspended, -2 aborted */
  guint8 object_ready;
  gpointer private_data;
  gpointer user_data;
  PagrixProgressiveReadProc read_proc;
  PagrixProgressiveEndProc end_proc;
  PLCProc init;
  PLCProc object_init;
  PLCProc object_destructor;
  PLCProc transfer;
  PLCProc finalize;
  PLCProc object_procs[3];
  gint32 current_proc;
  guint8 object_done;
  PLC *self;
  PLC *prev;
  PLC *next;
};

/* --------------------------------------------------------------- public */

PAGRIX_EXPORT void PagrixImageProgressiveSuspend(GtkWidget *widget);
PAGRIX_EXPORT void PagrixImageProgressiveContinue(GtkWidget *widget);
PAGRIX_EXPORT void PagrixImageProgressiveKill(GtkWidget *widget);

/* --------------------------------------------- the widget's own calls */

/* kind 0 an image context, 1 a document context, other values "any". */
PAGRIX_EXPORT PLC *_PagrixPLCCreate(GtkPagrix *html, gpointer private_data, const char *url,
                                    guint8 kind);
/* One step of one context; 1 while contexts remain. */
PAGRIX_EXPORT int _PagrixPLCCycler(GtkPagrix *html);
PAGRIX_EXPORT void _PagrixKillPLCCycler(GtkPagrix *html);

/* ------------------------------------------ what the decoders use */

/* 1 when data arrived. */
PAGRIX_EXPORT guint8 _PLCDataRequest(PLC *plc);
/* length, or 0 when the bytes could not be had (status tells why). */
PAGRIX_EXPORT guint32 _PLCReadOK(PLC *plc, guint8 *dest, guint32 length);
/* A count byte and that many bytes; 0 for the empty block or no data. */
PAGRIX_EXPORT guint32 _PLCGetDataBlock(PLC *plc, guint8 *dest);
/* Starts reading again at the first byte the buffer holds. */
PAGRIX_EXPORT void _PLCRewind(PLC *plc);

PAGRIX_EXPORT void _PLC_IMG_Init(PLC *plc);
PAGRIX_EXPORT void _PLC_IMG_Transfer(PLC *plc);
PAGRIX_EXPORT void _PLC_IMG_Finalize(PLC *plc);
/* Draws rows first_row to first_row + rows of an image in its element,
 * and in every copy of it. */
PAGRIX_EXPORT void _PLCDrawImageLines(GtkPagrix *html, PagrixWidgetImage *image,
                                      struct _PagrixObjectElement *owner, int first_row, int rows);
PAGRIX_EXPORT void _PLCDrawImageCopies(GtkPagrix *html, PagrixWidgetImage *image, int first_row,
                                       int rows);
PAGRIX_EXPORT void _PLC_GIF_Init(PLC *plc);
PAGRIX_EXPORT void _PLC_GIF_ScanlineProc(PLC *plc);
PAGRIX_EXPORT void _PLC_GIF_Destructor(PLC *plc);
PAGRIX_EXPORT void _PLC_GZF_Init(PLC *plc);
PAGRIX_EXPORT void _PLC_GZF_ScanlineProc(PLC *plc);
PAGRIX_EXPORT void _PLC_GZF_Destructor(PLC *plc);
PAGRIX_EXPORT void _PLC_XBM_Init(PLC *plc);
PAGRIX_EXPORT void _PLC_XBM_ScanlineProc(PLC *plc);
PAGRIX_EXPORT void _PLC_XBM_Destructor(PLC *plc);
PAGRIX_EXPORT void _PLC_JPEG_Init(PLC *plc);
PAGRIX_EXPORT void _PLC_JPEG_ScanlineProc(PLC *plc);
PAGRIX_EXPORT void _PLC_JPEG_FinalPass(PLC *plc);
PAGRIX_EXPORT void _PLC_JPEG_Destructor(PLC *plc);
PAGRIX_EXPORT void _PLC_XPM_Init(PLC *plc);
PAGRIX_EXPORT void _PLC_XPM_ScanlineProc(PLC *plc);
PAGRIX_EXPORT void _PLC_XPM_Destructor(PLC *plc);

/* ------------------------------------ the library's own steps */
/* Exported for the library's tests; applications have no use for them. */

/* An image context outside any widget (html may be NULL): not in a ring,
 * no graphics context; the procedures of the image kind installed. */
PAGRIX_EXPORT PLC *pagrix_plc_new(GtkPagrix *html, gpointer private_data, const char *url,
                                  PagrixProgressiveReadProc read_proc,
                                  PagrixProgressiveEndProc end_proc);
/* One step of a context (init, object init, or a work step with its
 * transfer and, once done, its finalizer). */
PAGRIX_EXPORT void _PLCRun(PLC *plc);
/* Runs the finalizer when not done, the destructor, and frees the
 * context; it must not be in a ring. */
PAGRIX_EXPORT void pagrix_plc_free(PLC *plc);
/* The delay that follows current for count contexts of which active are
 * active, clamped to [min, max]. */
PAGRIX_EXPORT int pagrix_plc_next_delay(int current, int active, int count, int min, int max);

PAGRIX_END_DECLS

#endif
