// The document images as the formatter, layout, painter and widget reach
// them. The image records, readers, pixmaps and progressive loaders are
// not part of the library yet: an image takes the size its attributes give
// and shows its alternative text, and no image is ever under a point, a
// background tile or waiting for anything.

#include "gtk-pagrix.h"
#include "pagrix-debug.h"
#include "pagrix-format.h"
#include "pagrix-modules.h"
#include "pagrix-private.h"
#include "pagrix-stringutil.h"
#include "vorla-color-context.h"

struct _PagrixWidgetImage *_PagrixNewImage(GtkPagrix *, const char *attributes, guint16 *width,
                                           guint16 *height) {
  if (width) *width = pagrix_clamp16(_PagrixTagGetNumber(attributes, "width", 0));
  if (height) *height = pagrix_clamp16(_PagrixTagGetNumber(attributes, "height", 0));
  return NULL;
}

void _PagrixLoadBodyImage(GtkPagrix *html, const char *url) {
  free(html->body_image_url);
  html->body_image_url = url ? __wzl_strdup(url, __FILE__, __LINE__) : NULL;
}

void PagrixImageFreeAllImages(GtkWidget *widget) {
  if (widget == NULL || !GTK_IS_PAGRIX(widget)) {
    __PagrixBadParent(widget, __FILE__, __LINE__, "PagrixImageFreeAllImages");
    return;
  }
  GtkPagrix *html = GTK_PAGRIX(widget);
  html->images = NULL;
  html->body_image = NULL;
  html->alpha_info = NULL;
  // Without a palette each document starts with a fresh colour context.
  if (html->dithering == 4 && html->xcc) {
    vorla_color_context_free(html->xcc);
    html->xcc = NULL;
  }
}

void _PagrixDetachImages(GtkPagrix *) {}

void _PagrixMarkDelayedImages(GtkPagrix *) {}

void _PagrixImageCheckDelayedCreation(GtkPagrix *html) { html->delayed_creation = 0; }

void _PagrixRestartAnimations(GtkPagrix *) {}

gboolean _PagrixImagesNeedColors(GtkPagrix *, int, int) { return FALSE; }

int _PagrixGetImageAlign(const struct _PagrixWidgetImage *) { return PAGRIX_ALIGN_BOTTOM; }

// The alternative text in the word's font where the image would be, on
// the baseline of the text the image stands in for.
void _PagrixDrawImage(GtkPagrix *html, PagrixObjectElement *element, int, gboolean) {
  if (!html->gc || !html->work_area || !html->work_area->window) return;
  for (int i = 0; i < element->n_words; i++) {
    const PagrixLayoutWord *w = &element->words[i];
    if (w->type != PAGRIX_WORD_IMAGE || w->len <= 0 || !w->font || !w->font->gdk_font) continue;
    GdkColor fg = {element->fg, 0, 0, 0};
    gdk_gc_set_foreground(html->gc, &fg);
    gdk_draw_text(html->work_area->window, w->font->gdk_font, html->gc, w->x - html->scroll_x,
                  w->y - html->scroll_y + w->font->gdk_font->ascent, w->word, w->len);
  }
}

gboolean _PagrixImageTile(struct _PagrixWidgetImage *, GdkPixmap **, int *, int *) { return FALSE; }

gboolean _PagrixImageAtPoint(GtkPagrix *, int, int, guint8 *, struct _PagrixImageInfo **, int *) {
  return FALSE;
}

struct _PagrixAnchor *_PagrixImageMapAnchorAt(GtkPagrix *, int, int) {
  return NULL;
}

void _PagrixKillPLCCycler(GtkPagrix *) {}

void _PagrixPLCCycler(GtkPagrix *) {}
