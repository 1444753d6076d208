/* The text canvas item: lines of text in one X font or font set, placed at
 * an anchor point, justified within the widest line and optionally clipped
 * to a rectangle. A plain canvas draws it with the font at its own pixel
 * size (it does not follow the zoom); an anti-aliased canvas renders every
 * character from a one-bit picture of the font through the item's affine,
 * so that it scales and moves with the item.
 *
 * The text is UTF-8, as everywhere in GTK 2; an X core font shows Latin-1,
 * so the lines are measured and drawn in Latin-1 and characters beyond it
 * show as "?" (text that is not valid UTF-8 is taken as Latin-1). A font
 * set gets the text in the locale's encoding.
 *
 * Arguments: "text" (string; reading gives a copy the caller frees); "x",
 * "y" (the anchor point, item units); "font" and "fontset" (names, write-
 * only; a name that does not load falls back to "fixed"); "font_gdk" (a
 * GdkFont; reading gives a new reference); "anchor"; "justification";
 * "clip_width", "clip_height" (canvas units) and "clip"; "x_offset",
 * "y_offset" (canvas units); "fill_color" (colour name, write-only);
 * "fill_color_gdk" (reading gives a new GdkColor the caller frees);
 * "fill_color_rgba" (0xRRGGBBAA); "fill_stipple" (a bitmap); "text_width"
 * and "text_height" (read-only: the block's size in canvas units). */
#ifndef VORLA_CANVAS_TEXT_H
#define VORLA_CANVAS_TEXT_H

#include "vorla-canvas.h"
#include "vorla-export.h"

VORLA_BEGIN_DECLS

#define VORLA_TYPE_CANVAS_TEXT (vorla_canvas_text_get_type())
#define VORLA_CANVAS_TEXT(obj) (GTK_CHECK_CAST((obj), VORLA_TYPE_CANVAS_TEXT, VorlaCanvasText))
#define VORLA_CANVAS_TEXT_CLASS(klass) \
  (GTK_CHECK_CLASS_CAST((klass), VORLA_TYPE_CANVAS_TEXT, VorlaCanvasTextClass))
#define VORLA_IS_CANVAS_TEXT(obj) (GTK_CHECK_TYPE((obj), VORLA_TYPE_CANVAS_TEXT))

typedef struct _VorlaCanvasText VorlaCanvasText;
typedef struct _VorlaCanvasTextClass VorlaCanvasTextClass;

/* One line of the text. */
typedef struct {
  char *text; /* into the item's text at the line's first byte; NULL when empty */
  int length; /* bytes, the newline excluded */
  int width;  /* pixels; 0 when empty */
} VorlaCanvasTextLine;

/* A character's place in the font's picture. */
typedef struct {
  int lbearing; /* left bearing */
  int rbearing; /* advance width - right bearing */
  int width;    /* right bearing - left bearing */
  int ascent;
  int descent;
  int bit_column; /* first column of the character's slot, a multiple of 32 */
} VorlaCanvasTextGlyph;

/* Every character of a font side by side, one bit a pixel. */
typedef struct {
  guchar *bitmap;   /* rows of strip_width / 8 bytes, most significant bit first */
  int strip_width;  /* a multiple of 32 */
  int strip_height; /* the font's ascent + descent */
  int ascent;
  VorlaCanvasTextGlyph glyphs[256]; /* by byte value */
} VorlaCanvasTextFontBitmap;

struct _VorlaCanvasText {
  VorlaCanvasItem item;
  char *text; /* own copy, or NULL */
  VorlaCanvasTextLine *lines;
  int line_count;
  double x, y;   /* anchor point, item units */
  GdkFont *font; /* one reference held */
  GtkAnchorType anchor;
  GtkJustification justification;
  double clip_width, clip_height; /* canvas units */
  double x_offset, y_offset;      /* canvas units */
  gulong pixel;                   /* plain mode */
  GdkBitmap *stipple;             /* one reference held */
  GdkGC *gc;                      /* while realized */
  int cx, cy;                     /* canvas pixel of the block's top left */
  int clip_px, clip_py;           /* canvas pixel of the clip rectangle's top left */
  int clip_pwidth, clip_pheight;  /* clip rectangle, pixels */
  int max_width;                  /* widest line, pixels */
  int height;                     /* line height x line_count, pixels */
  unsigned int clip : 1;
  VorlaCanvasTextFontBitmap *glyphs; /* anti-aliased mode */
  guint32 rgba;                      /* anti-aliased mode, 0xRRGGBBAA */
  double affine[6];                  /* item-to-canvas affine of the last update */
};

struct _VorlaCanvasTextClass {
  VorlaCanvasItemClass parent_class;
};

VORLA_EXPORT GtkType vorla_canvas_text_get_type(void);

VORLA_END_DECLS

#endif
