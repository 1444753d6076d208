/* GtkPagrix: the HTML display widget. A container that owns a work area
 * (the drawing area the document is painted into), two scrollbars and the
 * child widgets of frames and forms. Its instance record carries every
 * setting and the whole state of the current document; the modules of the
 * library read and write it directly. Applications listen to its fifteen
 * signals, each of which hands the handler a record that lives only for
 * the emission and whose strings belong to the widget. */
#ifndef GTK_PAGRIX_H
#define GTK_PAGRIX_H

#include <gtk/gtk.h>

#include "pagrix-parse.h"
#include "pagrix-export.h"

PAGRIX_BEGIN_DECLS

#define GTK_TYPE_PAGRIX (gtk_pagrix_get_type())
#define GTK_PAGRIX(obj) (GTK_CHECK_CAST((obj), GTK_TYPE_PAGRIX, GtkPagrix))
#define GTK_PAGRIX_CLASS(klass) (GTK_CHECK_CLASS_CAST((klass), GTK_TYPE_PAGRIX, GtkPagrixClass))
#define GTK_IS_PAGRIX(obj) (GTK_CHECK_TYPE((obj), GTK_TYPE_PAGRIX))

/* Records of other modules, reached through the widget record. */
struct _PagrixFont;
struct _PagrixObjectElement;
struct _PagrixLayoutWord;
struct _PagrixAnchor;
struct _PagrixTable;
struct _PagrixWidgetImage;
struct _PagrixImageInfo;
struct _PagrixImageMap;
struct _PagrixFrame;
struct _PagrixFormInfo;
struct _PagrixEvent;
struct _PagrixAlphaChannelInfo;
struct _PLC;
struct _PagrixProgressStream;
struct _PagrixGIFStream;
struct _VorlaColorContext;

/* The application's procedures (set with gtk_pagrix_set_image_procs and
 * gtk_pagrix_set_event_proc). */
typedef struct _PagrixImageInfo *(*PagrixImageProc)(GtkWidget *widget, char *url,
                                                    gpointer client_data);
typedef int (*PagrixDecodeGIFProc)(struct _PagrixGIFStream *stream);
typedef int (*PagrixProgressiveReadProc)(struct _PagrixProgressStream *stream,
                                         unsigned char *buffer);
typedef void (*PagrixProgressiveEndProc)(struct _PagrixProgressStream *stream, gpointer data,
                                         int kind, guint8 finished);
typedef gpointer (*PagrixEventProc)(GtkWidget *widget, char *script, gpointer client_data);

/* Signal ids, in the order of GTK_PAGRIX_SIGNALS. The eleventh, "_focus",
 * is registered as "pagrix_focus": GLib refuses names that do not begin
 * with a letter. */
enum {
  GTK_PAGRIX_ACTIVATE,
  GTK_PAGRIX_ARM,
  GTK_PAGRIX_ANCHOR_TRACK,
  GTK_PAGRIX_FRAME,
  GTK_PAGRIX_FORM,
  GTK_PAGRIX_INPUT,
  GTK_PAGRIX_LINK,
  GTK_PAGRIX_MOTION,
  GTK_PAGRIX_IMAGEMAP,
  GTK_PAGRIX_DOCUMENT,
  GTK_PAGRIX_FOCUS,
  GTK_PAGRIX_LOSING_FOCUS,
  GTK_PAGRIX_MOTION_TRACK,
  GTK_PAGRIX_HTML_EVENT,
  GTK_PAGRIX_ANCHOR_VISITED,
  GTK_PAGRIX_LAST_SIGNAL
};

#define GTK_PAGRIX_FOCUS_SIGNAL_NAME "pagrix_focus"

/* Reasons: the first field of every callback record. */
enum {
  PAGRIX_CR_ACTIVATE = 0,
  PAGRIX_CR_FOCUS = 1,
  PAGRIX_CR_LOSING_FOCUS = 2,
  PAGRIX_CR_ARM = 3,
  PAGRIX_CR_ANCHOR_TRACK = 0x4000,
  PAGRIX_CR_DOCUMENT = 0x4001,
  PAGRIX_CR_FORM = 0x4002,
  PAGRIX_CR_FRAME = 0x4003,
  PAGRIX_CR_FRAME_CREATE = 0x4004,
  PAGRIX_CR_FRAME_DESTROY = 0x4005,
  PAGRIX_CR_IMAGEMAP = 0x4007,
  PAGRIX_CR_LINK = 0x4008,
  PAGRIX_CR_MOTION_TRACK = 0x400a,
  PAGRIX_CR_HTML_EVENT = 0x400c,
  PAGRIX_CR_HTML_EVENT_DESTROY = 0x400d
};

/* The plain record ("arm", "_focus", "losing_focus", "motion_track"). */
typedef struct {
  int reason;
  GdkEvent *event;
} PagrixCallbackInfo;

/* "activate" and "anchor_track": the strings are the anchor's own. */
typedef struct {
  int reason;
  GdkEvent *event;
  int url_type;
  int line;
  char *href;
  char *target;
  char *rel;
  char *rev;
  char *title;
  guint8 reserved; /* always 0 */
  guint8 doit;     /* "activate": set to jump to the named anchor in href */
  guint8 visited;  /* preset from the anchor; "activate" sets it to show it visited */
} PagrixAnchorCallbackInfo;

typedef struct {
  char *url;
  char *rel; /* lower case; only one of rel and rev is set */
  char *rev;
  char *title;
} PagrixLinkInfo;

typedef struct {
  int reason;
  GdkEvent *event; /* always NULL */
  int num_link;
  PagrixLinkInfo *link;
} PagrixLinkCallbackInfo;

typedef struct _GtkPagrix {
  GtkContainer container;

  char *value;
  char *source;
  char *mime_type;
  guint8 is_html;

  /* anchors */
  GdkCursor *anchor_cursor;
  guint8 anchor_display_cursor;
  guint8 anchor_buttons;
  guint32 anchor_fg;
  guint32 anchor_visited_fg;
  guint32 anchor_target_fg;
  guint32 anchor_activated_fg;
  guint32 anchor_activated_bg;
  guint8 highlight_on_enter;
  guint8 anchor_underline_type;
  guint8 anchor_visited_underline_type;
  guint8 anchor_target_underline_type;
  guint8 anchor_line;
  guint8 anchor_target_line;
  guint8 anchor_visited_line;
  struct _PagrixObjectElement *highlighted_element;
  struct _PagrixAnchor *current_anchor;

  /* document colours and background */
  guint8 allow_body_colors;
  guint8 allow_body_images;
  guint8 allow_color_switching;
  guint8 allow_form_coloring;
  guint8 freeze_animations;
  guint32 body_bg;
  guint32 body_fg;
  char *body_image_url;
  char *def_body_image_url;
  struct _PagrixWidgetImage *body_image;
  GdkGC *body_gc;

  /* fonts and text */
  char *font_charset;
  char *font_family;
  char *font_family_fixed;
  char *font_sizes;
  char *font_sizes_fixed;
  struct _PagrixFont *default_font;
  guint8 string_direction;
  guint8 alignment;
  int default_halign;
  guint8 allow_font_switching;

  /* images */
  guint8 allow_images;
  int max_image_colors;
  float screen_gamma;
  PagrixImageProc image_proc;
  PagrixDecodeGIFProc gif_proc;
  char *uncompress_command;
  struct _PagrixWidgetImage *images;
  guint8 delayed_creation;
  struct _VorlaColorContext *xcc;
  guint8 dithering;
  char *palette;
  struct _PagrixImageMap *image_maps;
  guint32 imagemap_fg;
  guint8 imagemap_draw;

  /* frames */
  guint8 is_frame;
  int frame_scrolling;
  int frame_border;
  int nframes;
  struct _PagrixFrame **frames;

  /* parser and layout settings */
  guint8 strict_checking;
  guint8 enable_outlining;
  guint8 bad_html_warnings;
  gpointer client_data;
  guint16 margin_width;
  guint16 margin_height;
  GtkWidget *work_area;
  guint16 work_width;
  guint16 work_height;

  /* progressive loading */
  struct _PLC *plc_ring;
  int num_plcs;
  int plc_delay;
  int plc_current_delay;
  int plc_min_delay;
  int plc_max_delay;
  int plc_timer;
  PagrixProgressiveReadProc progressive_read_proc;
  PagrixProgressiveEndProc progressive_end_proc;
  guint8 plc_suspended;
  GdkGC *plc_gc;
  guint8 perfect_colors;
  struct _PagrixAlphaChannelInfo *alpha_info;
  guint8 rgb_conv_mode;
  guint8 alpha_processing;

  /* saved default colours */
  guint32 def_anchor_fg;
  guint32 def_anchor_visited_fg;
  guint32 def_anchor_target_fg;
  guint32 def_anchor_activated_fg;
  guint32 def_anchor_activated_bg;
  guint32 def_body_bg;
  guint32 def_body_fg;

  /* scrolling */
  GtkWidget *hsb;
  GtkWidget *vsb;
  int scroll_x;
  int scroll_y;
  guint8 needs_hsb;
  guint8 needs_vsb;
  guint8 need_tracking;
  PagrixEventProc event_proc;
  struct _PagrixEvent *events;
  int nevents;

  /* the formatted document */
  int formatted_width;
  int formatted_height;
  int num_anchor_elements;
  int num_named_anchors;
  int num_anchors;
  struct _PagrixLayoutWord *anchors;
  PagrixObject *elements;
  struct _PagrixObjectElement *named_anchors;
  struct _PagrixAnchor *anchor_data;
  struct _PagrixObjectElement *formatted;
  struct _PagrixObjectElement *paint_start;
  struct _PagrixObjectElement *paint_end;
  int paint_x;
  int paint_y;
  int paint_width;
  int paint_height;
  int top_line;
  int nlines;
  struct _PagrixTable *tables;

  /* pointer state */
  int press_x;
  int press_y;
  unsigned int press_time;
  struct _PagrixAnchor *armed_anchor;
  struct _PagrixObjectElement *selected_element;
  struct _PagrixFormInfo *forms;
  int repeat_delay;
  GdkGC *gc;
  guint8 in_layout;
  GtkAdjustment *vadj;
  GtkAdjustment *hadj;

  /* the document cycle */
  int freeze_count;
  int reparse;
  int reformat;
  int redisplay;
  int free_images;
  int initialized;
  GList *children;

  /* the work area's style */
  guint32 style_bg;
  guint32 style_fg;
  GdkGC *bottom_shadow_gc;
  GdkGC *top_shadow_gc;
  GdkGC *highlight_gc;
  guint32 highlight_pixel;

  /* debug settings: zero, and nothing changes them */
  guint8 debug_disable_warnings;
  guint8 debug_full_output;
  guint8 debug_save_clipmasks;
  guint8 debug_no_loop_count;
  char *debug_prefix;
  int debug_levels;
} GtkPagrix;

typedef struct _GtkPagrixClass {
  GtkContainerClass parent_class;

  void (*activate)(GtkPagrix *html, PagrixAnchorCallbackInfo *info);
  void (*arm)(GtkPagrix *html, PagrixCallbackInfo *info);
  void (*anchor_track)(GtkPagrix *html, PagrixAnchorCallbackInfo *info);
  void (*frame)(GtkPagrix *html, gpointer info);
  void (*form)(GtkPagrix *html, gpointer info);
  void (*input)(GtkPagrix *html, gpointer info);
  void (*link)(GtkPagrix *html, PagrixLinkCallbackInfo *info);
  void (*motion)(GtkPagrix *html, gpointer info);
  void (*imagemap)(GtkPagrix *html, gpointer info);
  void (*document)(GtkPagrix *html, PagrixDocumentCallbackInfo *info);
  void (*focus)(GtkPagrix *html, PagrixCallbackInfo *info);
  void (*losing_focus)(GtkPagrix *html, PagrixCallbackInfo *info);
  void (*motion_track)(GtkPagrix *html, PagrixCallbackInfo *info);
  void (*html_event)(GtkPagrix *html, gpointer info);
  int (*anchor_visited)(GtkPagrix *html, char *href, gpointer client_data);
} GtkPagrixClass;

/* The ids of the fifteen signals, in table order. */
extern PAGRIX_EXPORT guint GTK_PAGRIX_SIGNALS[GTK_PAGRIX_LAST_SIGNAL];

PAGRIX_EXPORT GtkType gtk_pagrix_get_type(void);
PAGRIX_EXPORT GtkWidget *gtk_pagrix_new(void);
/* Gives every setting its default. */
PAGRIX_EXPORT void gtk_pagrix_resource_init(GtkPagrix *html);
/* Makes widget a child of container without listing it among the added
 * children (frames and form controls). */
PAGRIX_EXPORT void gtk_pagrix_manage(GtkContainer *container, GtkWidget *widget);
PAGRIX_EXPORT void gtk_pagrix_set_geometry(GtkWidget *widget, int x, int y, int width, int height);
PAGRIX_EXPORT void gtk_pagrix_destroy(GtkObject *object);

/* The document text and the freeze count of pending updates. */
PAGRIX_EXPORT void gtk_pagrix_source(GtkPagrix *html, const char *text);
PAGRIX_EXPORT void gtk_pagrix_freeze(GtkPagrix *html);
PAGRIX_EXPORT void gtk_pagrix_thaw(GtkPagrix *html);

/* Emitting routines of the widget's modules. */
/* Emits "document" when a handler is connected; returns the redo answer,
 * 1 without a handler. */
PAGRIX_EXPORT guint8 _PagrixDocumentCallback(GtkPagrix *html, guint8 conforming, guint8 verified,
                                             guint8 balanced, guint8 terminated, int pass_level);

/* The parser for a widget: the parse of text with the widget's settings,
 * freeing previous first; dest (or NULL) is the widget that will show the
 * list. The list belongs to the caller (_PagrixFreeObjects). */
PAGRIX_EXPORT PagrixObject *_PagrixparseHTML(GtkPagrix *html, PagrixObject *previous,
                                             const char *text, GtkPagrix *dest);
/* The longest text line of the widget's parser objects in pixels. */
PAGRIX_EXPORT guint16 _PagrixGetMaxLineLength(GtkPagrix *html);

PAGRIX_END_DECLS

#endif
