/* The layout of icon captions: a text word-wrapped into rows that fit a
 * width in an X font, and the painting of those rows left-justified,
 * right-justified or centred. The caption item and the icon list lay out
 * every caption with these.
 *
 * Texts are UTF-8 (a text that is not is taken as Latin-1); a row's text
 * is UTF-8 too, and is measured and drawn in the font's encoding (Latin-1
 * for a font: characters beyond it show as "?"). */
#ifndef VORLA_ICON_TEXT_H
#define VORLA_ICON_TEXT_H

#include <gtk/gtk.h>

#include "vorla-export.h"

VORLA_BEGIN_DECLS

/* One row of a caption. */
typedef struct {
  gchar *text; /* own copy, its last separator included */
  gint width;  /* pixels */
} VorlaIconTextInfoRow;

typedef struct {
  GList *rows;        /* of VorlaIconTextInfoRow pointers, top first; NULL for the
                         half-line gap a newline leaves */
  GdkFont *font;      /* the layout's font (no reference held) */
  gint width;         /* of the widest row */
  gint height;        /* pixels */
  gint baseline_skip; /* the font's ascent + descent */
} VorlaIconTextInfo;

/* The text laid out in rows no wider than max_width, breaking after any of
 * the separator characters (NULL for " "). A word wider than the width
 * gets a row of its own or, with confine, is cut between characters. Free
 * the result with vorla_icon_text_info_free. */
VORLA_EXPORT VorlaIconTextInfo *vorla_icon_layout_text(GdkFont *font, const gchar *text,
                                                       const gchar *separators, gint max_width,
                                                       gboolean confine);
VORLA_EXPORT void vorla_icon_text_info_free(VorlaIconTextInfo *ti);
/* Draws the rows with the block's top left at (x, y); just is left, right
 * or centre (others draw left-justified, with a warning). */
VORLA_EXPORT void vorla_icon_paint_text(VorlaIconTextInfo *ti, GdkDrawable *drawable, GdkGC *gc,
                                        gint x, gint y, GtkJustification just);

VORLA_END_DECLS

#endif
