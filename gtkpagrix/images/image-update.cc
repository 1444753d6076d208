// Image update and replace calls: an application that delivers an image's
// data after the document is shown (an info it marked pending), or swaps
// in another info, tells the widget; the image's pixmaps are made again,
// its copies follow, and the image is repainted in place or the caller is
// told that the document must be laid out again. Client-side maps a
// document names but does not hold are added here as HTML text.

#include <stdlib.h>
#include <string.h>

#include "gtk-pagrix.h"
#include "images-private.h"
#include "pagrix-debug.h"
#include "pagrix-format.h"
#include "pagrix-images.h"
#include "pagrix-layout.h"
#include "pagrix-modules.h"
#include "pagrix-private.h"
#include "pagrix-stringutil.h"

namespace {

// The element's rectangle in the work area, when any of it is visible.
bool visible(GtkPagrix *html, const PagrixObjectElement *el, int *x, int *y) {
  *x = el->x - html->scroll_x;
  *y = el->y - html->scroll_y;
  return *x + el->width >= 0 && *x <= html->work_width && *y + el->height >= 0 &&
         *y <= html->work_height;
}

int update(GtkWidget *widget, PagrixImageInfo *info, PagrixImageInfo *new_info, bool replace) {
  GtkPagrix *html = GTK_PAGRIX(widget);
  // A handler told of the image's blending may destroy the widget: what
  // the update holds stays until it is over, and nothing more is drawn.
  PagrixHold hold(html);
  bool had_body = html->body_image != nullptr;
  PagrixObjectElement *el = nullptr;
  int status = _PagrixReplaceOrUpdateImage(html, info, new_info, &el);
  if (status != PAGRIX_IMAGE_STATUS_DONE || PagrixDestroyed(html)) return status;
  if (el) {
    auto repaint = [html](PagrixObjectElement *at) {
      int x, y;
      if (visible(html, at, &x, &y) && html->work_area && html->work_area->window) {
        gdk_window_clear_area(html->work_area->window, x, y, at->width, at->height);
        _PagrixPaint(html, at, at->next);
        gdk_flush();
      }
    };
    repaint(el);
    // The copies of the image show the same new picture, each where it is.
    PagrixWidgetImage *image = el->n_words > 0 ? el->words[0].image : nullptr;
    for (PagrixWidgetImage *copy = image ? image->child : nullptr; copy; copy = copy->child) {
      PagrixObjectElement *at = copy->owner;
      if (at && at != el && at->n_words > 0 && at->words[0].image == copy) repaint(at);
    }
  } else if (!had_body && html->body_image) {
    _PagrixClearArea(html, 0, 0, widget->allocation.width, widget->allocation.height);
    if (replace) {
      gtk_widget_draw(widget, nullptr);
      gdk_flush();
    }
  }
  return PAGRIX_IMAGE_STATUS_DONE;
}

}  // namespace

int _PagrixReplaceOrUpdateImage(GtkPagrix *html, PagrixImageInfo *info, PagrixImageInfo *new_info,
                                PagrixObjectElement **element) {
  *element = nullptr;
  PagrixImageInfo *sized = new_info ? new_info : info;
  PagrixWidgetImage *image = nullptr;
  // An image whose info the application freed shows it no more: a record
  // made later at the same address belongs to no image.
  for (PagrixWidgetImage *img = html->images; img; img = img->next)
    if (img->info == info && !(img->options & WIMG_INFO_GONE)) {
      image = img;
      break;
    }
  if (!image) {
    __PagrixWarning(GTK_WIDGET(html), __FILE__, __LINE__, "_PagrixReplaceOrUpdateImage",
                    "Can't update image %s.\n    Provided PagrixImageInfo not bound to any image.",
                    info->url ? info->url : "<unknown image>");
    return PAGRIX_IMAGE_STATUS_UNKNOWN;
  }
  bool same_size;
  if ((image->options & WIMG_SIZE_GIVEN) && (sized->options & PagrixIMAGE_SCALABLE)) {
    // Shown at the document's size already, unless its data so far could
    // not be scaled and was shown at a size of its own.
    const PagrixImageInfo *old = (image->options & WIMG_INFO_GONE) ? nullptr : image->info;
    bool own_size = old && !(old->options & (PagrixIMAGE_SCALABLE | PagrixIMAGE_PROGRESSIVE));
    if (image->options & WIMG_BUILTIN)
      // An icon kept a room of the document's size, raised to its own.
      same_size = image->spec_width >= image->width && image->spec_height >= image->height;
    else
      same_size =
          !own_size || (image->width == image->spec_width && image->height == image->spec_height);
    image->width = image->spec_width;
    image->height = image->spec_height;
  } else if (image->options & WIMG_SIZE_GIVEN) {
    // Data that may not be scaled is shown at its own size, as when the
    // image was first made; the document's size stays the one asked for.
    same_size = sized->width == image->width && sized->height == image->height;
    image->width = sized->width;
    image->height = sized->height;
  } else {
    same_size = sized->width == image->width && sized->height == image->height;
    image->width = image->spec_width = sized->width;
    image->height = image->spec_height = sized->height;
    pagrix_image_resized(html, image);
  }
  if (image->options & WIMG_BODY) {
    html->body_image = image;
  } else if (PagrixLayoutWord *w = pagrix_image_word(image)) {
    w->width = pagrix_clamp16(image->width);
    w->height = pagrix_clamp16(image->height);
  }
  bool work = !(image->options & WIMG_COPY) ||
              (image->info && (image->info->options & PagrixIMAGE_PENDING));
  if (work) {
    // An info handed back as its own replacement stays: it is still shown.
    if (new_info && new_info != info) {
      if (info->options & PagrixIMAGE_FREE_WITH_DOCUMENT) pagrix_free_shown_info(html, image, info);
      image->options &= ~guint32(WIMG_INFO_GONE);
      image->info = new_info;
    }
    PagrixImageInfo *shown = image->info;
    // A progressive load of the image ends with the pixmap it draws into.
    pagrix_plc_forget_image(html, image);
    freePixmaps(html, image);
    image->options &= ~guint32(WIMG_BUILTIN | WIMG_COPY | WIMG_ANIMATED | WIMG_STATE_PIXMAP);
    if (shown->options & PagrixIMAGE_PENDING) pagrix_drop_suspended_parts(html, shown);
    shown->options &= ~guint32(PagrixIMAGE_PENDING | PagrixIMAGE_SHARED);
    if (shown->options & PagrixIMAGE_DELAYED_CREATION) {
      pagrix_keep_delayed_info(shown);
      image->options |= WIMG_AWAITS_CREATION;
      html->delayed_creation = 1;
    } else {
      // Data without an alpha channel waits for no blend, whatever the
      // data it replaces was still waiting for.
      image->options &= ~guint32(WIMG_AWAITS_CREATION);
    }
    if (shown->frame_count > 1) {
      _PagrixMakeAnimation(html, image, image->width, image->height);
    } else if (!(image->options & WIMG_AWAITS_CREATION)) {
      GdkBitmap *clip = nullptr;
      image->pixmap =
          _PagrixInfoToPixmap(html, image, shown, image->width, image->height, nullptr, &clip);
      if (!image->pixmap) {
        // The copies showed the pixmaps just released (and maybe the info
        // just freed): they take the image's state, without a pixmap.
        _PagrixImageUpdateChilds(image);
        return PAGRIX_IMAGE_STATUS_ERROR;
      }
      image->clip = clip;
      if (image->options & WIMG_BODY) processBodyImage(html, image, image->width, image->height);
    } else if (same_size || (image->options & WIMG_BODY)) {
      initAlphaChannels(html, (image->options & WIMG_BODY) != 0);
      // A handler told of the blend may format a new document (or destroy
      // the widget, which counts as one): the image and its element are
      // then freed, and the update is over.
      unsigned runs = PagrixFormatRunsOf(html);
      doAlphaChannel(html, image);
      if (runs != PagrixFormatRunsOf(html)) return PAGRIX_IMAGE_STATUS_DONE;
    } else {
      html->delayed_creation = 1;
    }
    _PagrixImageUpdateChilds(image);
  }
  if (same_size && image->owner) {
    *element = image->owner;
    return PAGRIX_IMAGE_STATUS_DONE;
  }
  return PAGRIX_IMAGE_STATUS_RELAYOUT;
}

gboolean _PagrixRemakeImagePixmaps(GtkPagrix *html) {
  bool all = true;
  for (PagrixWidgetImage *image = html->images; image; image = image->next) {
    // Copies take the pixmaps of the image they copy; an image not made
    // yet is made on the screen the widget is on.
    if ((image->options & WIMG_COPY) || (!image->pixmap && !image->frames)) continue;
    PagrixImageInfo *info = (image->options & WIMG_INFO_GONE) ? nullptr : image->info;
    // Without its data, loading it, or blended over what lies under it,
    // an image is not made again here.
    if (!info || (image->options & WIMG_PROGRESSIVE) ||
        (info->options & PagrixIMAGE_DELAYED_CREATION)) {
      all = false;
      continue;
    }
    bool animated = image->frames != nullptr;
    freePixmaps(html, image);
    image->options &= ~guint32(WIMG_ANIMATED | WIMG_STATE_PIXMAP);
    image->xcc = html->xcc;
    if (animated) {
      _PagrixMakeAnimation(html, image, image->width, image->height);
    } else {
      GdkBitmap *clip = nullptr;
      image->pixmap =
          _PagrixInfoToPixmap(html, image, info, image->width, image->height, nullptr, &clip);
      image->clip = clip;
      if (image->pixmap && (image->options & WIMG_BODY))
        processBodyImage(html, image, image->width, image->height);
    }
    _PagrixImageUpdateChilds(image);
  }
  return all;
}

int PagrixImageUpdate(GtkWidget *widget, PagrixImageInfo *info) {
  if (!widget || !GTK_IS_PAGRIX(widget)) {
    __PagrixBadParent(widget, __FILE__, __LINE__, "PagrixImageUpdate");
    return PAGRIX_IMAGE_STATUS_ERROR;
  }
  if (!info) {
    __PagrixWarning(widget, __FILE__, __LINE__, "PagrixImageUpdate",
                    "%s called with a NULL image argument.", "PagrixImageUpdate");
    return PAGRIX_IMAGE_STATUS_BAD;
  }
  return update(widget, info, nullptr, false);
}

int PagrixImageReplace(GtkWidget *widget, PagrixImageInfo *info, PagrixImageInfo *new_info) {
  if (!widget || !GTK_IS_PAGRIX(widget)) {
    __PagrixBadParent(widget, __FILE__, __LINE__, "PagrixImageReplace");
    return PAGRIX_IMAGE_STATUS_ERROR;
  }
  if (!info || !new_info) {
    __PagrixWarning(widget, __FILE__, __LINE__, "PagrixImageReplace",
                    "%s called with a NULL %s argument", "PagrixImageReplace",
                    info ? "new_image" : "image");
    return PAGRIX_IMAGE_STATUS_BAD;
  }
  return update(widget, info, new_info, true);
}

void PagrixImageAddImageMap(GtkWidget *widget, char *map_text) {
  const char *problem = !widget                  ? "NULL parent"
                        : !GTK_IS_PAGRIX(widget) ? "Invalid parent"
                        : !map_text              ? "NULL imagemap"
                                                 : nullptr;
  if (problem) {
    __PagrixWarning(nullptr, __FILE__, __LINE__, "PagrixImageAddImageMap",
                    "%s passed to PagrixImageAddImageMap.", problem);
    return;
  }
  GtkPagrix *html = GTK_PAGRIX(widget);
  PagrixObject *list = _PagrixparseHTML(html, nullptr, map_text, nullptr);
  struct _PagrixImageMap *map = nullptr;
  for (PagrixObject *obj = list; obj; obj = obj->next) {
    if (obj->id == PAGRIX_TAG_MAP) {
      if (!obj->is_end) {
        char *name = _PagrixTagGetValue(obj->attributes, "name");
        if (map) _PagrixStoreImagemap(html, map);
        map = name ? _PagrixCreateImagemap(name) : nullptr;
        if (!name)
          __PagrixWarning(widget, __FILE__, __LINE__, "PagrixAddImagemap",
                          "unnamed map, ignored (line %i in input).", obj->line);
        free(name);
      } else if (map) {
        _PagrixStoreImagemap(html, map);
        map = nullptr;
      }
    } else if (obj->id == PAGRIX_TAG_AREA) {
      if (map)
        _PagrixAddAreaToMap(html, map, obj);
      else
        __PagrixWarning(widget, __FILE__, __LINE__, "PagrixAddImagemap",
                        "<AREA> element outside <MAP>, ignored (line %i in input).", obj->line);
    }
  }
  // A map the text never closed is kept all the same.
  if (map) _PagrixStoreImagemap(html, map);
  _PagrixparseHTML(html, list, nullptr, nullptr);
}
