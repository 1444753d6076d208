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

/* The head of a document (PagrixGetHeadAttributes). The caller owns the
 * record; the widget fills and frees its members, which are copies freed
 * with free. The mask bits say which members a call fills. */
enum {
  PAGRIX_HEAD_DOCTYPE = 0x01,
  PAGRIX_HEAD_TITLE = 0x02,
  PAGRIX_HEAD_ISINDEX = 0x04,
  PAGRIX_HEAD_BASE = 0x08,
  PAGRIX_HEAD_META = 0x10,
  PAGRIX_HEAD_LINK = 0x20,
  PAGRIX_HEAD_SCRIPT = 0x40,
  PAGRIX_HEAD_STYLE = 0x80,
  PAGRIX_HEAD_ALL = 0xff
};

typedef struct {
  char *http_equiv; /* lower case; only one of http_equiv and name is set */
  char *name;
  char *content;
} PagrixMetaInfo;

typedef struct {
  char *doctype;
  char *title;
  guint8 is_index;
  char *base;
  int num_meta;
  PagrixMetaInfo *meta;
  int num_link;
  PagrixLinkInfo *link;
  char *style_type;
  char *style;
  char *script_lang;
  char *script;
} PagrixHeadAttributes;

/* What lies under a point of the work area (PagrixXYToInfo). The record
 * and the records it points to are the library's, shared by all widgets
 * and overwritten by the next call. */
typedef struct {
  int line;
  guint8 is_map;
  int x, y;
  struct _PagrixImageInfo *image;
  PagrixAnchorCallbackInfo *anchor;
} PagrixXYInfo;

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

/* Settings. Each stores its value and runs the reparse, reformat or
 * redisplay the value needs, unless the widget is frozen. */
PAGRIX_EXPORT void gtk_pagrix_set_string_direction(GtkPagrix *html, int direction);
/* 0 flush right, 1 centred, 2 flush left; justified while outlining. */
PAGRIX_EXPORT void gtk_pagrix_set_alignment(GtkPagrix *html, int alignment);
PAGRIX_EXPORT void gtk_pagrix_set_outline(GtkPagrix *html, int outline);
PAGRIX_EXPORT void gtk_pagrix_set_font_familty(GtkPagrix *html, char *family, char *sizes);
PAGRIX_EXPORT void gtk_pagrix_set_font_familty_fixed(GtkPagrix *html, char *family, char *sizes);
PAGRIX_EXPORT void gtk_pagrix_set_font_charset(GtkPagrix *html, char *charset);
PAGRIX_EXPORT void gtk_pagrix_set_allow_body_colors(GtkPagrix *html, int allow);
PAGRIX_EXPORT void gtk_pagrix_set_colors(GtkPagrix *html);
PAGRIX_EXPORT void gtk_pagrix_set_hilight_on_enter(GtkPagrix *html, int highlight);
/* Types: 0 none, 1 single solid, 2 double solid, 3 single dashed, 4
 * double dashed; anything else is taken as 1. */
PAGRIX_EXPORT void gtk_pagrix_set_anchor_underline_type(GtkPagrix *html, int type);
PAGRIX_EXPORT void gtk_pagrix_set_anchor_visited_underline_type(GtkPagrix *html, int type);
PAGRIX_EXPORT void gtk_pagrix_set_anchor_target_underline_type(GtkPagrix *html, int type);
PAGRIX_EXPORT void gtk_pagrix_set_allow_color_switching(GtkPagrix *html, int allow);
PAGRIX_EXPORT void gtk_pagrix_set_allow_font_switching(GtkPagrix *html, int allow);
PAGRIX_EXPORT void gtk_pagrix_set_dithering(GtkPagrix *html, unsigned int mode);
PAGRIX_EXPORT void gtk_pagrix_set_max_image_colors(GtkPagrix *html, unsigned int count);
PAGRIX_EXPORT void gtk_pagrix_set_allow_images(GtkPagrix *html, int allow);
/* Delays of the progressive loader in milliseconds. */
PAGRIX_EXPORT void gtk_pagrix_set_plc_intervals(GtkPagrix *html, int min, int max, int initial);
PAGRIX_EXPORT void gtk_pagrix_set_def_body_image_url(GtkPagrix *html, char *url);
PAGRIX_EXPORT void gtk_pagrix_set_anchor_buttons(GtkPagrix *html, int buttons);
/* With display set the widget owns cursor from now on; display 0
 * destroys the cursor it has. */
PAGRIX_EXPORT void gtk_pagrix_set_anchor_cursor(GtkPagrix *html, GdkCursor *cursor, int display);
PAGRIX_EXPORT void gtk_pagrix_set_topline(GtkPagrix *html, int line);
PAGRIX_EXPORT int gtk_pagrix_get_topline(GtkPagrix *html);
PAGRIX_EXPORT void gtk_pagrix_set_freeze_animations(GtkPagrix *html, int freeze);
PAGRIX_EXPORT void gtk_pagrix_set_screen_gamma(GtkPagrix *html, float gamma);
PAGRIX_EXPORT void gtk_pagrix_set_image_procs(GtkPagrix *html, PagrixImageProc image_proc,
                                              PagrixDecodeGIFProc gif_proc,
                                              PagrixProgressiveReadProc read_proc,
                                              PagrixProgressiveEndProc end_proc);
PAGRIX_EXPORT void gtk_pagrix_set_event_proc(GtkPagrix *html, PagrixEventProc proc);
PAGRIX_EXPORT void gtk_pagrix_set_perfect_colors(GtkPagrix *html, int perfect);
PAGRIX_EXPORT void gtk_pagrix_set_uncompress_command(GtkPagrix *html, char *command);
PAGRIX_EXPORT void gtk_pagrix_set_strict_checking(GtkPagrix *html, int strict);
PAGRIX_EXPORT void gtk_pagrix_set_bad_html_warnings(GtkPagrix *html, int warnings);
PAGRIX_EXPORT void gtk_pagrix_set_allow_form_coloring(GtkPagrix *html, int allow);
PAGRIX_EXPORT void gtk_pagrix_set_imagemap_draw(GtkPagrix *html, int draw);
/* Read at the first update; a later change takes no effect. */
PAGRIX_EXPORT void gtk_pagrix_set_mime_type(GtkPagrix *html, char *type);
PAGRIX_EXPORT void gtk_pagrix_set_alpha_processing(GtkPagrix *html, int alpha);
PAGRIX_EXPORT void gtk_pagrix_set_rgb_conv_mode(GtkPagrix *html, int mode);

/* Text, title, head, anchors and positions. Each checks that its widget
 * is a GtkPagrix and gives a neutral result when not. */
PAGRIX_EXPORT void PagrixTextSetString(GtkWidget *widget, char *text);
/* Replaces the document at once, frozen or not. */
PAGRIX_EXPORT void PagrixTextSetStringWithLength(GtkWidget *widget, char *text, int length);
/* The widget's own text: not to be freed. */
PAGRIX_EXPORT char *PagrixTextGetSource(GtkWidget *widget);
/* The document rebuilt as HTML; caller frees with free. */
PAGRIX_EXPORT char *PagrixTextGetString(GtkWidget *widget);
/* No formatted output is made: always NULL. */
PAGRIX_EXPORT char *PagrixTextGetFormatted(GtkWidget *widget, guint8 paper_kind, gpointer paper,
                                           guint8 output_kind);
PAGRIX_EXPORT void PagrixRedisplay(GtkWidget *widget);
PAGRIX_EXPORT int PagrixGetVersion(void);
PAGRIX_EXPORT void DONOTHING(void);
/* The document's title; caller frees with free. NULL without one. */
PAGRIX_EXPORT char *PagrixGetTitle(GtkWidget *widget);
PAGRIX_EXPORT gboolean PagrixGetHeadAttributes(GtkWidget *widget, PagrixHeadAttributes *head,
                                               guint8 mask);
/* The id of the named anchor "#name" finds, -1 for none. */
PAGRIX_EXPORT int PagrixAnchorGetId(GtkWidget *widget, char *name);
PAGRIX_EXPORT void PagrixAnchorScrollToId(GtkWidget *widget, int id);
PAGRIX_EXPORT void PagrixAnchorScrollToName(GtkWidget *widget, char *name);
PAGRIX_EXPORT void PagrixTextScrollToLine(GtkWidget *widget, int line);
PAGRIX_EXPORT PagrixXYInfo *PagrixXYToInfo(GtkWidget *widget, int x, int y);

/* The named anchor whose name contains what follows the "#" of name, or
 * the named anchor with an id; entries of the widget's store. */
PAGRIX_EXPORT struct _PagrixObjectElement *_PagrixGetAnchorByName(GtkPagrix *html,
                                                                  const char *name);
PAGRIX_EXPORT struct _PagrixObjectElement *_PagrixGetAnchorByValue(GtkPagrix *html, int id);

/* Emitting routines of the widget's modules. */
/* "anchor_track" for the anchor under the pointer, or for none. */
PAGRIX_EXPORT void _PagrixTrackCallback(GtkPagrix *html, GdkEvent *event,
                                        struct _PagrixAnchor *anchor);
/* "activate"; then for a jump within the document the visited look and
 * the jump the handler asked for. */
PAGRIX_EXPORT void _PagrixActivateCallback(GtkPagrix *html, GdkEvent *event,
                                           struct _PagrixAnchor *anchor);
/* "link" with the document's link elements. */
PAGRIX_EXPORT void _PagrixLinkCallback(GtkPagrix *html);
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
