// The document images as the formatter and the widget reach them. The
// image records, readers and pixmaps are not part of the library yet: an
// image takes the size its attributes give and shows its alternative text.

#include "gtk-pagrix.h"
#include "pagrix-debug.h"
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
