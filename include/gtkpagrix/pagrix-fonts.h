/* Fonts of the HTML widget: X core fonts named by XLFD names built from a
 * family specification, a size in tenths of a point and a style, kept in
 * one cache per X display that every widget on that display shares. A font
 * that cannot be had is replaced by the nearest one a search over weights,
 * slants and character sets finds, and the cache remembers the substitute
 * under the wanted name. */
#ifndef PAGRIX_FONTS_H
#define PAGRIX_FONTS_H

#include <gtk/gtk.h>

#include "pagrix-export.h"

PAGRIX_BEGIN_DECLS

struct _GtkPagrix;

/* Style bits; the whole byte takes part in the cache identity. */
enum {
  PAGRIX_FONT_BOLD = 0x02,
  PAGRIX_FONT_MEDIUM = 0x04,
  PAGRIX_FONT_ITALIC = 0x08,
  PAGRIX_FONT_REGULAR = 0x10,
  PAGRIX_FONT_FIXED = 0x20,
  PAGRIX_FONT_SCALABLE = 0x40
};

/* One loaded font, or a mapping of a wanted name onto a loaded font (a
 * mapping shares face and gdk_font with the font it maps to). */
typedef struct _PagrixFont {
  guint8 style;
  char *name; /* the XLFD name it is cached under */
  char *face; /* foundry-family-setwidth-spacing it was built from */
  GdkFont *gdk_font;
  int max_height;  /* maximum-bounds ascent + descent */
  int line_height; /* font ascent + descent */
  int space_width;
  int sentence_space;
  int sup_x, sup_y;
  int sub_x, sub_y;
  int underline_offset;
  int underline_thickness;
  int strike_offset;
  int strike_thickness;
} PagrixFont;

/* Statistics of the current display's cache; free with
 * PagrixFreeFontCacheInfo. The names and widgets belong to the cache. */
typedef struct {
  int entries; /* names listed in fonts and mapped_to */
  int mappings;
  int comparisons;
  int requests;
  int hits;
  int misses;
  char **fonts;     /* in tree order */
  char **mapped_to; /* the real font's name for a mapping, else NULL */
  int nwidgets;
  GtkWidget **widgets;
} PagrixFontCacheInfo;

/* Sizes in tenths of a point: default text, sub- and superscript, then
 * headings 1 to 6. */
extern PAGRIX_EXPORT int PAGRIX_FN_SIZES[8];
/* Fixed-width text and fixed-width sub- and superscript. */
extern PAGRIX_EXPORT int PAGRIX_FN_FIXED_SIZES[2];
/* For the HTML font sizes 1 to 7 (index 0 to 6). */
extern PAGRIX_EXPORT int PAGRIX_BASEFONT_SIZES[7];

/* Selects (or makes) the cache of the widget's display, registers the
 * widget with it and returns the widget's default font. */
PAGRIX_EXPORT PagrixFont *_PagrixSelectFontCache(struct _GtkPagrix *html, gboolean reset);
/* The font of an element that changes the font, derived from current. */
PAGRIX_EXPORT PagrixFont *_PagrixLoadFont(struct _GtkPagrix *html, int id, int size,
                                          PagrixFont *current);
/* The font for a comma-separated list of family names. */
PAGRIX_EXPORT PagrixFont *_PagrixLoadFontWithFace(struct _GtkPagrix *html, int size,
                                                  const char *face, PagrixFont *current);
/* The search; *loaded tells whether the font asked for (or a substitute)
 * was found. Never NULL once the cache has a default font. */
PAGRIX_EXPORT PagrixFont *_PagrixloadQueryFont(struct _GtkPagrix *html, const char *family,
                                               const char *face, int size, guint8 style,
                                               gboolean *loaded);
PAGRIX_EXPORT void _PagrixAddFontMapping(struct _GtkPagrix *html, const char *family,
                                         const char *face, int size, guint8 style,
                                         PagrixFont *font);
/* Drops the widget's use of its cache; the last one frees it. */
PAGRIX_EXPORT void _PagrixUnloadFonts(struct _GtkPagrix *html);

PAGRIX_EXPORT PagrixFontCacheInfo *PagrixGetFontCacheInfo(void);
PAGRIX_EXPORT void PagrixFreeFontCacheInfo(PagrixFontCacheInfo *info);

PAGRIX_END_DECLS

#endif
