/* Images of the HTML widget: the records a loader, a format reader and the
 * widget share, the built-in loader with its type detection, the format
 * readers (GIF and GZF, JPEG, PNG, XPM), colour reduction, pixmap creation
 * and the document's images.
 *
 * A loader delivers a picture as a PagrixImageInfo: one byte of colour
 * index per pixel with its colour table (components 0 to 255), an optional
 * clip bitmap and, for animations, a chain of further frames. An info
 * belongs to whoever made it; the widget frees one only when its option
 * bits say so. The widget wraps each info it shows in a PagrixWidgetImage
 * holding the server-side pixmaps and the attributes of the img element.
 * Every block here is allocated with the checking allocators and freed
 * with free. */
#ifndef PAGRIX_IMAGES_H
#define PAGRIX_IMAGES_H

#include <gtk/gtk.h>
#include <stdio.h>

#include "gtk-pagrix.h"
#include "pagrix-export.h"

PAGRIX_BEGIN_DECLS

struct _PagrixObjectElement;

/* Option bits of PagrixImageInfo.options. */
enum {
  PagrixIMAGE_PENDING = 0x02,
  PagrixIMAGE_FREE_WITH_DOCUMENT = 0x04,
  PagrixIMAGE_FREE_AFTER_PIXMAP = 0x08,
  PagrixIMAGE_ONE_COLOR_BLOCK = 0x10,
  PagrixIMAGE_SCALABLE = 0x20,
  PagrixIMAGE_SKIP_FRAME = 0x40,
  PagrixIMAGE_HAS_CLIP = 0x80,
  PagrixIMAGE_SHARED = 0x100,
  PagrixIMAGE_PROGRESSIVE = 0x200,
  PagrixIMAGE_DELAYED_CREATION = 0x400
};

/* Image type codes (PagrixImageInfo.type, PagrixImageGetType). */
enum {
  PagrixIMAGE_TYPE_UNKNOWN = 1,
  PagrixIMAGE_TYPE_XPM = 2,
  PagrixIMAGE_TYPE_XBM = 3,
  PagrixIMAGE_TYPE_GIF = 4,
  PagrixIMAGE_TYPE_GIF_ANIM = 5,
  PagrixIMAGE_TYPE_GIF_ANIM_LOOP = 6,
  PagrixIMAGE_TYPE_GZF = 7,
  PagrixIMAGE_TYPE_GZF_ANIM = 8,
  PagrixIMAGE_TYPE_GZF_ANIM_LOOP = 9,
  PagrixIMAGE_TYPE_JPEG = 10,
  PagrixIMAGE_TYPE_PNG = 11,
  PagrixIMAGE_TYPE_FLG = 12
};

/* One frame of a picture; frames of an animation chain through next_frame
 * and the first frame's loop_count and frame_count describe the whole. */
typedef struct _PagrixImageInfo {
  char *url;
  guint8 *data; /* width x height indices, rows top to bottom, no padding */
  guint8 *clip; /* (width + 7) / 8 bytes a row, bit x % 8 set where opaque */
  guint16 width, height;
  guint16 *reds, *greens, *blues; /* color_count components, 0 to 255 */
  gint32 transparent_index;       /* -1 for none */
  guint32 color_count;
  guint32 options;
  guint8 type;
  guint8 depth;
  guint8 color_class;  /* 0 not known, 1 grey, 2 indexed, 3 RGB */
  guint8 transparency; /* 0 opaque, 1 transparent colour, 2 alpha channel */
  guint16 orig_width, orig_height;
  guint32 orig_color_count;
  guint8 *alpha_data; /* full-colour data of an alpha-channel image */
  float gamma;
  gint32 x, y; /* offset in the animation's logical screen */
  gint32 loop_count;
  guint8 dispose;
  gint32 timeout; /* milliseconds after this frame */
  gint32 frame_count;
  struct _PagrixImageInfo *next_frame;
  gpointer user_data;
} PagrixImageInfo;

/* Option bits of PagrixWidgetImage.options. */
enum {
  WIMG_BODY = 0x02,
  WIMG_BUILTIN = 0x04,
  WIMG_COPY = 0x08,
  WIMG_ANIMATED = 0x10,
  WIMG_REDRAW_FRAME = 0x20,
  WIMG_SIZE_GIVEN = 0x40,
  WIMG_STATE_PIXMAP = 0x80,
  WIMG_INFO_GONE = 0x100,
  WIMG_AWAITS_CREATION = 0x200,
  WIMG_DETACHED = 0x400,
  WIMG_PROGRESSIVE = 0x800
};

#define PAGRIX_WIDGET_IMAGE_MAGIC 206

/* One frame of an animated document image, scaled to the shown size. */
typedef struct _PagrixAnimationFrame {
  int x, y;
  int width, height;
  int timeout;
  guint8 dispose;
  GdkPixmap *pixmap; /* NULL for a skipped frame */
  GdkBitmap *clip;
  GdkPixmap *prev_state; /* what the frame covered, for disposal 3 */
} PagrixAnimationFrame;

/* The widget's record of one image of the document. Copies borrow url,
 * pixmap, clip, frames and info from the image they copy. */
typedef struct _PagrixWidgetImage {
  guint8 magic; /* PAGRIX_WIDGET_IMAGE_MAGIC */
  char *url;
  PagrixImageInfo *info;
  GdkPixmap *pixmap;
  GdkBitmap *clip;
  guint32 options;
  int width, height; /* displayed size */
  int pixel_count;
  struct _VorlaColorContext *xcc;
  int spec_width, spec_height;
  char *alt;
  int align;
  int map_type; /* 1 none, 2 server-side (ismap), 3 client-side (usemap) */
  char *map_name;
  guint16 border, hspace, vspace;
  struct _PagrixObjectElement *owner;
  struct _PagrixWidgetImage *child;
  struct _PagrixWidgetImage *next;
  PagrixAnimationFrame *frames;
  int frame_total;
  int current_frame;
  int current_loop;
  int loop_count;
  guint32 timer;
  GtkPagrix *widget;
} PagrixWidgetImage;

/* A whole image file in memory, read front to back by the readers, which
 * never read past size. */
typedef struct _PagrixImageBuffer {
  char *file;
  guint8 *buffer;
  guint8 *curr_pos;
  guint32 next;
  guint32 size;
  guint8 may_free;
  guint8 type;
  int depth;
} PagrixImageBuffer;

/* What a format reader decodes. cmap entries carry their own index in
 * pixel and components 0 to 255. */
typedef struct _PagrixRawImage {
  guint8 *data;
  gpointer reserved; /* always 0 */
  int width, height;
  int transparent_index;
  GdkColor *cmap;
  int cmap_size;
  guint8 type;
  guint8 color_class;
  guint8 delayed; /* alpha channel: data is RGBA and creation waits */
  float gamma;
} PagrixRawImage;

typedef struct _PagrixAlphaChannelInfo {
  int background_red, background_green, background_blue;
  int bg_color_count;
  GdkColor *bg_cmap;
} PagrixAlphaChannelInfo;

/* Process-wide settings for image code running without a GtkPagrix. */
typedef struct _PagrixImageConfig {
  guint32 flags; /* 0x10 clip, 0x20 background, 0x800 gamma, 0x02 JPEG dither */
  int color_count;
  gpointer reserved1;
  guint32 background_pixel;
  gpointer reserved2;
  gpointer reserved3;
  float gamma;
} PagrixImageConfig;

extern PAGRIX_EXPORT PagrixImageConfig *_PAGRIXIMAGE_CFG;

/* The record an application's GIF decoding procedure works on. */
typedef struct _PagrixGIFStream {
  int state; /* -1 initialize, 2 decode, -2 last input, 1 finish */
  int code_size;
  guint8 progressive;
  guint8 *input;
  guint32 input_left;
  guint32 input_total;
  guint8 *output;
  guint32 output_left;
  guint32 output_total;
  char *message;
  gpointer decoder_data;
} PagrixGIFStream;

/* Used when the widget has no GIF procedure or uncompress command of its
 * own; NULL until the application sets them. */
extern PAGRIX_EXPORT PagrixDecodeGIFProc PAGRIXIMAGEGIFPROC_PLUGIN;
extern PAGRIX_EXPORT char *PAGRIXIMAGEGIFZCMD_PLUGIN;

/* ------------------------------------------------------------ records */

/* Bytes the whole chain holds; 0 for NULL. */
PAGRIX_EXPORT int PagrixImageGetImageInfoSize(PagrixImageInfo *info);
PAGRIX_EXPORT void PagrixImageFreeImageInfo(GtkWidget *widget, PagrixImageInfo *info);
PAGRIX_EXPORT void _PagrixFreeImageInfo(GtkWidget *widget, PagrixImageInfo *info);
PAGRIX_EXPORT int PagrixImageJPEGSupported(void);
PAGRIX_EXPORT int PagrixImagePNGSupported(void);
PAGRIX_EXPORT int PagrixImageGZFSupported(void);

/* ------------------------------------------------ the built-in loader */

/* With size 0 file is read from disk; otherwise buffer holds size bytes of
 * the image (left to the caller) and file only names it. */
PAGRIX_EXPORT PagrixImageInfo *PagrixImageDefaultProc(GtkWidget *widget, char *file,
                                                      unsigned char *buffer, int size);
PAGRIX_EXPORT int PagrixImageGetType(char *file, unsigned char *buffer, int size);
/* A regular file read whole, or NULL; caller frees buffer, file and record. */
PAGRIX_EXPORT PagrixImageBuffer *_PagrixImageFileToBuffer(const char *file);
PAGRIX_EXPORT guint8 _PagrixGetImageType(PagrixImageBuffer *ib);

/* ------------------------------------------------------------ readers */

PAGRIX_EXPORT PagrixRawImage *_PagrixReadGIF(GtkWidget *widget, PagrixImageBuffer *ib);
PAGRIX_EXPORT int _PagrixIsGifAnimated(PagrixImageBuffer *ib);
PAGRIX_EXPORT int _PagrixGifAnimInit(GtkWidget *widget, PagrixImageBuffer *ib,
                                     PagrixRawImage *gifscreen);
PAGRIX_EXPORT int _PagrixGifAnimNextFrame(PagrixImageBuffer *ib, PagrixRawImage *frame, int *x,
                                          int *y, int *timeout, int *dispose);
PAGRIX_EXPORT void _PagrixGifAnimTerminate(PagrixImageBuffer *ib);
PAGRIX_EXPORT size_t _PagrixGifReadOK(PagrixImageBuffer *ib, guint8 *buf, int len);
PAGRIX_EXPORT size_t _PagrixGifGetDataBlock(PagrixImageBuffer *ib, guint8 *buf);
PAGRIX_EXPORT PagrixRawImage *_PagrixreadJPEG(GtkWidget *widget, PagrixImageBuffer *ib);
PAGRIX_EXPORT PagrixRawImage *_PagrixReadPNG(GtkWidget *widget, PagrixImageBuffer *ib);
PAGRIX_EXPORT PagrixRawImage *_PagrixReReadPNG(GtkWidget *widget, PagrixRawImage *rgba, int x,
                                               int y, int no_owner);
PAGRIX_EXPORT PagrixRawImage *_PagrixReadXPM(GtkWidget *widget, PagrixImageBuffer *ib);
PAGRIX_EXPORT PagrixRawImage *_PagrixCreateXpmFromData(GtkWidget *widget, char **data,
                                                       const char *url);
/* An XBM file: indices 0 (set bits, the widget's foreground) and 1. */
PAGRIX_EXPORT PagrixRawImage *_PagrixReadBitmap(GtkWidget *widget, PagrixImageBuffer *ib);
/* An FLG file's frames as they stand, or NULL for a bad or cut file. */
PAGRIX_EXPORT PagrixImageInfo *_PagrixReadFLG(GtkWidget *widget, PagrixImageBuffer *ib);
/* Frees a raw image with its data and colour table. */
PAGRIX_EXPORT void _PagrixFreeRawImage(PagrixRawImage *raw);

/* ------------------------------------------------------ GIF to GZF */

/* Converts the GIF file infile (size 0) or the size bytes at buffer into
 * the GZF file outfile; 1 when it was written. A failed conversion leaves
 * no file under outfile; outfile may not be the input file. */
PAGRIX_EXPORT int PagrixGIFtoGZF(const char *infile, unsigned char *buffer, int size,
                                 const char *outfile);

/* ---------------------------------------------------- colour reduction */

PAGRIX_EXPORT void _PagrixConvert24to8(guint8 *data, PagrixRawImage *raw, int max_colors,
                                       guint8 mode);
PAGRIX_EXPORT void _PagrixQuantizeImage(PagrixRawImage *raw, int max_colors);
PAGRIX_EXPORT void _PagrixDitherImage(GtkPagrix *html, PagrixRawImage *raw);
PAGRIX_EXPORT void _PagrixPixelizeRGB(guint8 *rgb, PagrixRawImage *raw);

/* ---------------------------------------------------------- pixmaps */

PAGRIX_EXPORT GdkPixmap *_PagrixInfoToPixmap(GtkPagrix *html, PagrixWidgetImage *image,
                                             PagrixImageInfo *info, int width, int height,
                                             unsigned long *pixels, GdkBitmap **clip);
PAGRIX_EXPORT GdkImage *_PagrixCreateXImage(GtkPagrix *html, struct _VorlaColorContext *cc,
                                            int width, int height, const char *url);
/* Writes pixels[index] for the pixels from *from to *to of the frame (the
 * whole frame without them); indices points at the range's first pixel. */
PAGRIX_EXPORT void _PagrixFillXImage(GtkPagrix *html, GdkImage *image,
                                     struct _VorlaColorContext *cc, const guint8 *indices,
                                     const unsigned long *pixels, int *from, int *to);
PAGRIX_EXPORT void my_gdk_image_put_normal(GdkDrawable *drawable, GdkGC *gc, GdkImage *image,
                                           int xsrc, int ysrc, int xdest, int ydest, int width,
                                           int height);
PAGRIX_EXPORT void scaleImage(PagrixImageInfo *info, int width, int height);
PAGRIX_EXPORT void clipImage(PagrixImageInfo *info, int width, int height);

/* --------------------------------------------------- document images */

PAGRIX_EXPORT PagrixWidgetImage *_PagrixNewImage(GtkPagrix *html, const char *attributes,
                                                 guint16 *width, guint16 *height);
PAGRIX_EXPORT void _PagrixLoadBodyImage(GtkPagrix *html, const char *url);
PAGRIX_EXPORT void _PagrixFreeImage(GtkPagrix *html, PagrixWidgetImage *image);
PAGRIX_EXPORT void _PagrixReleaseImage(GtkPagrix *html, PagrixWidgetImage *image);
/* Frees every image of the widget. A widget in use formats the document it
 * shows again with its images freed, by its next update (a frozen widget
 * when it is thawed). */
PAGRIX_EXPORT void PagrixImageFreeAllImages(GtkWidget *widget);
/* Pushes an image's pixmaps, frames, size and info into all its copies. */
PAGRIX_EXPORT void _PagrixImageUpdateChilds(PagrixWidgetImage *image);

/* ------------------------------------------- animations, alpha images */

/* The frames of a GIF or GZF animation, or NULL when its start is bad. */
PAGRIX_EXPORT PagrixImageInfo *readGifAnimation(GtkWidget *widget, PagrixImageBuffer *ib);
/* One frame's info: its colours numbered in the global table (global,
 * *global_count) unless it has a table of its own; frame->data moves to
 * the info. */
PAGRIX_EXPORT PagrixImageInfo *animDefaultProc(GtkWidget *widget, PagrixRawImage *frame,
                                               PagrixRawImage *screen, int global[256],
                                               int *global_count, gboolean first, const char *url);
/* The frames of a document image from its info chain, at width x height. */
PAGRIX_EXPORT void _PagrixMakeAnimation(GtkPagrix *html, PagrixWidgetImage *image, int width,
                                        int height);
/* What alpha-channel images are blended against: the background colour
 * (always, when use_background) or the body image's colours. */
PAGRIX_EXPORT void initAlphaChannels(GtkPagrix *html, gboolean use_background);
PAGRIX_EXPORT void doAlphaChannel(GtkPagrix *html, PagrixWidgetImage *image);

/* ------------------------------------------------- update and replace */

/* What PagrixImageUpdate and PagrixImageReplace answer. */
enum {
  PAGRIX_IMAGE_STATUS_ERROR = 0,    /* the pixmap could not be made */
  PAGRIX_IMAGE_STATUS_BAD = 1,      /* a NULL argument */
  PAGRIX_IMAGE_STATUS_UNKNOWN = 2,  /* no image of the widget shows the info */
  PAGRIX_IMAGE_STATUS_RELAYOUT = 3, /* updated; the document must be laid out again */
  PAGRIX_IMAGE_STATUS_DONE = 4      /* updated in place */
};

/* The image's data changed (a pending info delivered, for example). */
PAGRIX_EXPORT int PagrixImageUpdate(GtkWidget *widget, PagrixImageInfo *info);
/* The image that shows info shows new_info from now on. */
PAGRIX_EXPORT int PagrixImageReplace(GtkWidget *widget, PagrixImageInfo *info,
                                     PagrixImageInfo *new_info);
PAGRIX_EXPORT int _PagrixReplaceOrUpdateImage(GtkPagrix *html, PagrixImageInfo *info,
                                              PagrixImageInfo *new_info,
                                              struct _PagrixObjectElement **element);
/* Adds the client-side maps of an HTML text (MAP elements with their
 * AREA elements). */
PAGRIX_EXPORT void PagrixImageAddImageMap(GtkWidget *widget, char *map_text);

/* ----------------------------------------------------------- image maps */

/* The "imagemap" record: the handler sets map to the HTML text of the map
 * named map_name (it keeps its text). */
typedef struct {
  int reason; /* 0x4007 */
  GdkEvent *event;
  int reserved1, reserved2;
  char *image_location;
  char *map_name;
  char *map;
  gpointer reserved3;
} PagrixImagemapCallbackInfo;

/* The stored map a USEMAP value ("#name", any letter case) names. */
PAGRIX_EXPORT struct _PagrixImageMap *_PagrixGetImageMap(GtkPagrix *html, const char *name);
/* The anchor of the map's area under a work-area point, or NULL. */
PAGRIX_EXPORT struct _PagrixAnchor *_PagrixGetAnchorFromMap(GtkPagrix *html, int x, int y,
                                                            PagrixWidgetImage *image,
                                                            struct _PagrixImageMap *map);
PAGRIX_EXPORT void _PagrixDrawImagemapSelection(GtkPagrix *html, PagrixWidgetImage *image);

/* ----------------------------------------------------------- painting */

PAGRIX_EXPORT void _PagrixDrawImage(GtkPagrix *html, struct _PagrixObjectElement *element,
                                    int row_offset, gboolean from_timer);
PAGRIX_EXPORT void _PagrixRestartAnimations(GtkPagrix *html);
/* Cancels the frame timer of an animated image. */
PAGRIX_EXPORT void pagrix_remove_animation_timer(PagrixWidgetImage *image);

/* ------------------------------------ the library's own steps */
/* Exported for the library's tests; applications have no use for them. */

/* A zeroed raw image of width x height with a zeroed index block. */
PAGRIX_EXPORT PagrixRawImage *pagrix_new_raw_image(int width, int height);
/* A colour table of n entries, each carrying its own index. */
PAGRIX_EXPORT GdkColor *pagrix_new_cmap(int n);

/* The built-in loader. */
PAGRIX_EXPORT PagrixRawImage *readImage(GtkWidget *widget, PagrixImageBuffer *ib);
PAGRIX_EXPORT PagrixImageInfo *imageDefaultProc(GtkWidget *widget, PagrixRawImage *raw,
                                                const char *url);
PAGRIX_EXPORT PagrixImageInfo *delayedImageInfo(GtkWidget *widget, PagrixRawImage *raw,
                                                PagrixImageBuffer *ib);
/* kind 1 the suspended icon, 2 the unsupported icon. */
PAGRIX_EXPORT PagrixImageInfo *defaultImage(GtkWidget *widget, const char *url, int kind);
/* The colour limit: the visual's colours when 0 or more is asked. */
PAGRIX_EXPORT int getMaxColors(GtkWidget *widget, int requested);
PAGRIX_EXPORT void _PagrixFreeImageBuffer(PagrixImageBuffer *ib);

/* The clock animation frames are timed by (NULL: GLib's main loop). */
PAGRIX_EXPORT void pagrix_set_animation_clock(guint (*add)(guint, GSourceFunc, gpointer),
                                              gboolean (*remove)(guint));

/* Pixmaps. */
PAGRIX_EXPORT unsigned long *allocImagePixels(GtkPagrix *html, PagrixWidgetImage *image,
                                              PagrixImageInfo *info);
PAGRIX_EXPORT void freePixmaps(GtkPagrix *html, PagrixWidgetImage *image);
/* Writes pixels[indices[i]] for the frame pixels from..to (row-major) into
 * an image buffer laid out for the depth: bytes_per_pixel 1 to 4, lines of
 * bytes_per_line, msb_first for most-significant-byte-first images. The
 * indices start at the range's first pixel. */
PAGRIX_EXPORT void pagrix_fill_pixels(guint8 *mem, int bytes_per_line, int bytes_per_pixel,
                                      int msb_first, int depth, int width, const guint8 *indices,
                                      const unsigned long *pixels, int from, int to);

/* The readers. */
PAGRIX_EXPORT char *XbmReadLine(char *line, int size, PagrixImageBuffer *ib);
PAGRIX_EXPORT PagrixImageInfo *ReadFLGFrames(PagrixImageBuffer *ib);
PAGRIX_EXPORT int GifToGzf(PagrixImageBuffer *ib, const char *outfile);
PAGRIX_EXPORT void writeImage(guint8 *indices, FILE *out, int count, int code_size);
PAGRIX_EXPORT void CopyColormap(PagrixImageBuffer *ib, FILE *out, int n);

/* Colour reduction. Entry i of the 3-3-2 cube, components 0 to 255. */
PAGRIX_EXPORT void pagrix_cube_color(int i, int *red, int *green, int *blue);
PAGRIX_EXPORT gboolean QuickRGB(const guint8 *rgb, PagrixRawImage *raw, int max_colors);
PAGRIX_EXPORT void QuickQuantize(const guint8 *rgb, PagrixRawImage *raw);
PAGRIX_EXPORT void ppm_quant(const guint8 *rgb, guint8 **rows, PagrixRawImage *raw, int wanted);

PAGRIX_END_DECLS

#endif
