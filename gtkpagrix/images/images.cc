// The image records and the document's images. The formatter asks for an
// image each time it meets one; an image already loaded for the same
// location and size is copied cheaply (the copy borrows its pixmaps), a
// new one is loaded through the application's image procedure or the
// built-in loader, and the built-in icons stand in for images that are
// off, not delivered yet or unreadable. Images live in the widget's list
// until the document's images are freed.

#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <deque>
#include <map>
#include <string>
#include <utility>
#include <unordered_map>
#include <vector>

#include "gtk-pagrix.h"
#include "images-private.h"
#include "pagrix-colors.h"
#include "pagrix-debug.h"
#include "pagrix-format.h"
#include "pagrix-images.h"
#include "pagrix-modules.h"
#include "pagrix-plc.h"
#include "pagrix-private.h"
#include "pagrix-stringutil.h"
#include "vorla-guard.h"
#include "vorla-color-context.h"
#include "vorla-object-data.h"

PagrixImageConfig *_PAGRIXIMAGE_CFG = nullptr;

namespace {

constexpr int kProgressiveSize = 64;

// One colour block starts at reds and holds all three arrays.
void free_colors(PagrixImageInfo *frame) {
  free(frame->reds);
  if (!(frame->options & PagrixIMAGE_ONE_COLOR_BLOCK)) {
    free(frame->greens);
    free(frame->blues);
  }
  frame->reds = frame->greens = frame->blues = nullptr;
}

/* ----------------------------------------------- the image list */

// The loaded images (not copies) of one location, in list order, and for
// each way an equal image is asked for (by both sizes, by width alone, by
// height alone) the first of them that matches, as a walk of the list
// would find it: a document of many images of one location, even of many
// sizes, finds its equal image without walking the others.
struct SameLocation {
  std::vector<PagrixWidgetImage *> images;
  std::map<std::pair<int, int>, PagrixWidgetImage *> by_size;
  std::unordered_map<int, PagrixWidgetImage *> by_width, by_height;

  void add(PagrixWidgetImage *image) {
    images.push_back(image);
    // emplace keeps an earlier image of the same key.
    by_size.emplace(std::make_pair(image->spec_width, image->spec_height), image);
    by_width.emplace(image->spec_width, image);
    by_height.emplace(image->spec_height, image);
  }
};

// The list's images by location, and its last image to append after.
// The last copy of each image that has copies, where its next copy joins
// the chain: a document showing one image many times copies it without
// walking the copies before. The copies a format left detached, in chain
// order, which the next format takes over before it copies again: a
// document formatted again and again keeps as many copies as it shows.
struct ImageIndex {
  std::unordered_map<std::string, SameLocation> by_url;
  PagrixWidgetImage *tail = nullptr;
  std::unordered_map<const PagrixWidgetImage *, PagrixWidgetImage *> last_copy;
  std::unordered_map<const PagrixWidgetImage *, std::deque<PagrixWidgetImage *>> detached_copies;
};

const char kIndexKey[] = "pagrix-image-index";

ImageIndex *index_of(GtkPagrix *html) { return vorla::object_data<ImageIndex>(html, kIndexKey); }

void forget_index(GtkPagrix *html) { g_object_set_data(G_OBJECT(html), kIndexKey, nullptr); }

void appendImage(GtkPagrix *html, PagrixWidgetImage *image) {
  ImageIndex *index = index_of(html);
  if (!html->images) *index = ImageIndex();  // the list was emptied elsewhere
  PagrixWidgetImage **tail = index->tail ? &index->tail->next : &html->images;
  while (*tail) tail = &(*tail)->next;
  *tail = image;
  image->next = nullptr;
  index->tail = image;
  if (!(image->options & WIMG_COPY) && image->url) index->by_url[image->url].add(image);
}

// Makes the lookups of a location again from its images as they are now,
// without `leaving` (NULL: all stay).
void reindex(ImageIndex *index, const char *url, const PagrixWidgetImage *leaving) {
  auto it = index->by_url.find(url);
  if (it == index->by_url.end()) return;
  std::vector<PagrixWidgetImage *> rest;
  for (PagrixWidgetImage *img : it->second.images)
    if (img != leaving) rest.push_back(img);
  it->second = SameLocation();
  for (PagrixWidgetImage *img : rest) it->second.add(img);
  if (rest.empty()) index->by_url.erase(it);
}

void unindex(GtkPagrix *html, PagrixWidgetImage *image, PagrixWidgetImage *before) {
  ImageIndex *index = index_of(html);
  if (index->tail == image) index->tail = before;
  if (image->url) reindex(index, image->url, image);
}

template <typename Map, typename Key>
PagrixWidgetImage *first_of(const Map &map, const Key &key) {
  auto it = map.find(key);
  return it == map.end() ? nullptr : it->second;
}

// An image not a copy, loaded from the same location, of the asked size
// (0: any); fills an asked size of 0 from the image's.
PagrixWidgetImage *lookForImage(GtkPagrix *html, const char *url, const char *, guint16 *width,
                                guint16 *height) {
  ImageIndex *index = index_of(html);
  auto it = index->by_url.find(url);
  if (it == index->by_url.end()) return nullptr;
  const SameLocation &same = it->second;
  PagrixWidgetImage *img = nullptr;
  if (*width == 0 && *height == 0)
    img = same.images.front();
  else if (*width && *height)
    img = first_of(same.by_size, std::make_pair(int(*width), int(*height)));
  else if (*width)
    img = first_of(same.by_width, int(*width));
  else
    img = first_of(same.by_height, int(*height));
  if (!img) return nullptr;
  if (*width == 0) *width = pagrix_clamp16(img->spec_width);
  if (*height == 0) *height = pagrix_clamp16(img->spec_height);
  return img;
}

void readImageAttributes(PagrixWidgetImage *image, const char *attrs) {
  free(image->alt);
  free(image->map_name);
  image->alt = _PagrixTagGetValue(attrs, "alt");
  if (image->alt) {
    _PagrixExpandEscapes(image->alt, 0);
  } else if (image->url) {
    const char *slash = strrchr(image->url, '/');
    image->alt = __wzl_strdup(slash ? slash + 1 : image->url, __FILE__, __LINE__);
  }
  image->border = pagrix_clamp16(_PagrixTagGetNumber(attrs, "border", 1));
  image->hspace = pagrix_clamp16(_PagrixTagGetNumber(attrs, "hspace", 0));
  image->vspace = pagrix_clamp16(_PagrixTagGetNumber(attrs, "vspace", 0));
  image->align = _PagrixGetImageAlignment(attrs);
  image->map_name = _PagrixTagGetValue(attrs, "usemap");
  image->map_type = image->map_name ? 3 : _PagrixTagCheck(attrs, "ismap") ? 2 : 1;
}

PagrixWidgetImage *new_record() {
  auto *image = static_cast<PagrixWidgetImage *>(
      __wzl_calloc(1, sizeof(PagrixWidgetImage), __FILE__, __LINE__));
  image->magic = PAGRIX_WIDGET_IMAGE_MAGIC;
  return image;
}

// A copy shows what its image shows.
void take_state(PagrixWidgetImage *copy, const PagrixWidgetImage *image) {
  copy->pixmap = image->pixmap;
  copy->clip = image->clip;
  copy->frames = image->frames;
  copy->frame_total = image->frame_total;
  copy->current_frame = image->current_frame;
  copy->current_loop = image->current_loop;
  copy->loop_count = image->loop_count;
  copy->options = image->options | WIMG_COPY;
  copy->info = image->info;
  copy->width = image->width;
  copy->height = image->height;
  copy->spec_width = image->spec_width;
  copy->spec_height = image->spec_height;
}

PagrixWidgetImage *copyImage(PagrixWidgetImage *image, const char *attrs) {
  PagrixWidgetImage *copy = new_record();
  copy->url = image->url;
  take_state(copy, image);
  copy->xcc = image->xcc;
  readImageAttributes(copy, attrs);
  return copy;
}

// The size the layout reserves for a copy of an image: what the image
// itself reserved. A progressive image still without a size of its own
// reserved 64 x 64 unless the document gave one; data which may not be
// scaled is shown at its own size where the document gives another.
void reserve_copy_size(const PagrixWidgetImage *image, guint16 *width, guint16 *height) {
  if (image->options & WIMG_BUILTIN) {
    // The icon's room: the given size, raised to the icon's.
    if (!(image->options & WIMG_SIZE_GIVEN)) return;
    if (*width < image->width) *width = pagrix_clamp16(image->width);
    if (*height < image->height) *height = pagrix_clamp16(image->height);
    return;
  }
  if (image->options & WIMG_INFO_GONE) return;
  const PagrixImageInfo *info = image->info;
  if (!info) return;
  if (info->options & PagrixIMAGE_PROGRESSIVE) {
    if (!(image->options & WIMG_SIZE_GIVEN) && *width == 0 && *height == 0)
      *width = *height = kProgressiveSize;
  } else if ((image->options & WIMG_SIZE_GIVEN) && !(info->options & PagrixIMAGE_SCALABLE)) {
    *width = pagrix_clamp16(image->width);
    *height = pagrix_clamp16(image->height);
  }
}

PagrixWidgetImage *copyHTMLImage(GtkPagrix *html, PagrixWidgetImage *image, const char *attrs) {
  if (image->options & WIMG_AWAITS_CREATION) html->delayed_creation = 1;
  if (image->options & WIMG_DETACHED) {
    image->options &= ~guint32(WIMG_DETACHED);
    image->widget = html;
    return image;
  }
  // A copy the last format left detached is taken over in its place in
  // the list and the chain, shown as a new copy would show.
  auto spare = index_of(html)->detached_copies.find(image);
  if (spare != index_of(html)->detached_copies.end() && !spare->second.empty()) {
    PagrixWidgetImage *copy = spare->second.front();
    spare->second.pop_front();
    take_state(copy, image);
    readImageAttributes(copy, attrs);
    copy->widget = html;
    return copy;
  }
  PagrixWidgetImage *copy = copyImage(image, attrs);
  copy->widget = html;
  appendImage(html, copy);
  PagrixWidgetImage *&last = index_of(html)->last_copy[image];
  PagrixWidgetImage **chain = last ? &last->child : &image->child;
  while (*chain) chain = &(*chain)->child;
  *chain = copy;
  last = copy;
  return copy;
}

}  // namespace

// The body image becomes a plain tile over the background colour.
void processBodyImage(GtkPagrix *html, PagrixWidgetImage *image, int, int) {
  if (image->options & WIMG_ANIMATED) {
    __PagrixWarning(GTK_WIDGET(html), __FILE__, __LINE__, "_PagrixLoadBodyImage",
                    "animations not allowed as background images.");
    html->body_image = nullptr;
    return;
  }
  image->options |= WIMG_BODY;
  if (image->options & WIMG_BUILTIN) {
    html->body_image = nullptr;
    return;
  }
  html->body_image = image;
  if (!image->clip || (image->options & WIMG_AWAITS_CREATION) || !image->pixmap) return;
  GdkPixmap *flat = gdk_pixmap_new(pagrix_image_drawable(html), image->width, image->height,
                                   html->xcc->visual->depth);
  GdkGC *gc = gdk_gc_new(flat);
  GdkColor bg = {html->body_bg, 0, 0, 0};
  gdk_gc_set_foreground(gc, &bg);
  gdk_draw_rectangle(flat, gc, TRUE, 0, 0, image->width, image->height);
  gdk_gc_set_clip_mask(gc, image->clip);
  gdk_gc_set_clip_origin(gc, 0, 0);
  gdk_draw_drawable(flat, gc, image->pixmap, 0, 0, 0, 0, image->width, image->height);
  g_object_unref(gc);
  g_object_unref(image->pixmap);
  g_object_unref(image->clip);
  image->pixmap = flat;
  image->clip = nullptr;
}

namespace {

// The suspended icon's picture in a record the application will fill.
void show_suspended(GtkPagrix *html, PagrixImageInfo *info, const char *url) {
  PagrixImageInfo *icon = defaultImage(GTK_WIDGET(html), url, 1);
  if (!icon) return;
  info->data = icon->data;
  info->clip = icon->clip;
  info->color_count = icon->color_count;
  info->reds = icon->reds;
  info->greens = icon->greens;
  info->blues = icon->blues;
  info->transparent_index = icon->transparent_index;
  info->depth = icon->depth;
  info->color_class = icon->color_class;
  info->transparency = icon->transparency;
  info->width = icon->width;
  info->height = icon->height;
  info->orig_width = icon->orig_width;
  info->orig_height = icon->orig_height;
  info->orig_color_count = info->color_count;
  info->type = PagrixIMAGE_TYPE_UNKNOWN;
  info->options |= icon->options;
}

}  // namespace

void pagrix_free_shown_info(GtkPagrix *html, const PagrixWidgetImage *image,
                            PagrixImageInfo *info) {
  if (!(image->options & WIMG_BUILTIN)) {
    // A record the application marks shared stays wholly its own.
    if (!(info->options & PagrixIMAGE_SHARED)) _PagrixFreeImageInfo(GTK_WIDGET(html), info);
    return;
  }
  if (!(info->options & PagrixIMAGE_PENDING)) return;
  info->data = nullptr;
  info->clip = nullptr;
  info->reds = info->greens = info->blues = nullptr;
  info->options &= ~guint32(PagrixIMAGE_SHARED | PagrixIMAGE_HAS_CLIP);
  _PagrixFreeImageInfo(GTK_WIDGET(html), info);
}

void pagrix_drop_suspended_parts(GtkPagrix *html, PagrixImageInfo *info) {
  PagrixImageInfo *icon = defaultImage(GTK_WIDGET(html), info->url, 1);
  if (icon && icon->clip && info->clip == icon->clip) {
    info->clip = nullptr;
    info->options &= ~guint32(PagrixIMAGE_HAS_CLIP);
  }
  // The icon's colours lie in one block; colours delivered in arrays of
  // their own are freed each.
  size_t n = info->color_count;
  bool one_block =
      info->reds && info->greens == info->reds + n && info->blues == info->reds + 2 * n;
  if (!one_block) info->options &= ~guint32(PagrixIMAGE_ONE_COLOR_BLOCK);
}

namespace {

// Whether a document point lies on the image where it is drawn (edges
// included). Its element takes the y and height of the line's tallest
// word, which for an image smaller than the text beside it is the text's
// baseline; the image's own word has its top edge and size.
bool holds(PagrixWidgetImage *image, int x, int y) {
  const PagrixLayoutWord *w = pagrix_image_word(image);
  return w && x >= w->x && x <= w->x + w->width && y >= w->y && y <= w->y + w->height;
}

}  // namespace

/* ------------------------------------------------------------ records */

int PagrixImageGetImageInfoSize(PagrixImageInfo *info) {
  long size = 0;
  for (PagrixImageInfo *f = info; f; f = f->next_frame) {
    size += long(sizeof(PagrixImageInfo)) + long(f->width) * f->height;
    if (f->clip) size += long(f->height) * ((f->width + 7) / 8 * 8) / 8;
    size += 6L * long(f->color_count);
  }
  return vorla::clamp_int(size);
}

void _PagrixFreeImageInfo(GtkWidget *widget, PagrixImageInfo *info) {
  if (widget && GTK_IS_PAGRIX(widget))
    for (PagrixWidgetImage *img = GTK_PAGRIX(widget)->images; img; img = img->next)
      if (img->info == info) img->options |= WIMG_INFO_GONE;
  while (info) {
    PagrixImageInfo *next = info->next_frame;
    free(info->url);
    info->url = nullptr;
    if (!(info->options & PagrixIMAGE_SHARED)) {
      free(info->data);
      if (info->options & PagrixIMAGE_HAS_CLIP) free(info->clip);
      free_colors(info);
      // The FLG reader reads alpha data of its own into its frames.
      if ((info->options & PagrixIMAGE_DELAYED_CREATION) || info->type == PagrixIMAGE_TYPE_FLG)
        free(info->alpha_data);
      free(info);
    }
    info = next;
  }
}

void PagrixImageFreeImageInfo(GtkWidget *widget, PagrixImageInfo *info) {
  if (!widget || !GTK_IS_PAGRIX(widget)) {
    __PagrixBadParent(widget, __FILE__, __LINE__, "PagrixImageFreeImageInfo");
    return;
  }
  if (!info) {
    __PagrixWarning(nullptr, __FILE__, __LINE__, "PagrixImageFreeImageInfo",
                    "NULL PagrixImageInfo structure passed to %s.", "PagrixImageFreeImageInfo");
    return;
  }
  _PagrixFreeImageInfo(widget, info);
}

int PagrixImageJPEGSupported(void) { return 1; }
int PagrixImagePNGSupported(void) { return 1; }
int PagrixImageGZFSupported(void) { return 1; }

/* --------------------------------------------------- document images */

PagrixWidgetImage *_PagrixNewImage(GtkPagrix *html, const char *attributes, guint16 *width,
                                   guint16 *height) try {
  GtkWidget *widget = GTK_WIDGET(html);
  _PAGRIXIMAGE_CFG = nullptr;
  char *src = _PagrixTagGetValue(attributes, "src");
  if (!src) return nullptr;
  *width = pagrix_clamp16(_PagrixTagGetNumber(attributes, "width", 0));
  *height = pagrix_clamp16(_PagrixTagGetNumber(attributes, "height", 0));
  guint16 asked_width = *width, asked_height = *height;
  PagrixImageInfo *info = nullptr;
  bool builtin = false;
  // An equal image is copied; while images are off only a built-in one is.
  PagrixWidgetImage *found = lookForImage(html, src, attributes, width, height);
  if (found && (html->allow_images || (found->options & WIMG_BUILTIN))) {
    free(src);
    reserve_copy_size(found, width, height);
    return copyHTMLImage(html, found, attributes);
  }
  if (!html->allow_images) {
    *width = asked_width;
    *height = asked_height;
    info = defaultImage(widget, src, 1);
    builtin = true;
  } else {
    if (html->image_proc) {
      info = html->image_proc(widget, src, html->client_data);
      if (info && (info->options & PagrixIMAGE_PROGRESSIVE)) {
        if (!html->progressive_read_proc)
          __PagrixError(widget, __FILE__, __LINE__, "_PagrixNewImage",
                        "Fatal: progressive image loading requires a "
                        "PagrixNprogressiveReadProc procedure!");
        info->options &= ~guint32(PagrixIMAGE_PENDING | PagrixIMAGE_FREE_WITH_DOCUMENT |
                                  PagrixIMAGE_FREE_AFTER_PIXMAP);
        // The progressive loader takes the image over from here; until it
        // runs, the image keeps its place without a picture.
      } else if (info && (info->options & PagrixIMAGE_PENDING)) {
        show_suspended(html, info, src);
        builtin = true;
      }
    } else {
      info = PagrixImageDefaultProc(widget, src, nullptr, 0);
    }
    if (info && (info->options & PagrixIMAGE_DELAYED_CREATION)) {
      pagrix_keep_delayed_info(info);
      html->delayed_creation = 1;
    }
  }
  if (!info) {
    info = defaultImage(widget, src, 2);
    builtin = true;
    if (!info)
      __PagrixError(widget, __FILE__, __LINE__, "_PagrixNewImage",
                    "A fatal error occured in the default image loading procedure for "
                    "image\n    %s\n",
                    src);
  }
  PagrixWidgetImage *image = new_record();
  image->info = info;
  image->url = src;
  if (builtin) image->options |= WIMG_BUILTIN;
  if (info->options & PagrixIMAGE_DELAYED_CREATION) image->options |= WIMG_AWAITS_CREATION;
  image->width = info->width;
  image->height = info->height;
  if (*width && *height) {
    image->options |= WIMG_SIZE_GIVEN;
    // The document's size stays the image's (its copies are found by it,
    // and data that comes later is shown at it); an icon standing in is
    // shown at its own size, in a room that holds it.
    image->spec_width = *width;
    image->spec_height = *height;
    if (builtin) {
      if (*width < info->width) *width = info->width;
      if (*height < info->height) *height = info->height;
    }
    if (!(info->options & PagrixIMAGE_SCALABLE)) {
      *width = info->width;
      *height = info->height;
    }
  } else {
    *width = info->width;
    *height = info->height;
    image->spec_width = info->width;
    image->spec_height = info->height;
  }
  image->widget = html;
  _PagrixCheckXCC(html);
  image->xcc = html->xcc;
  if (info->options & PagrixIMAGE_PROGRESSIVE) {
    // No data yet, so no size of its own: the layout keeps the document's
    // size for it even when the data may not be scaled to it.
    if (image->options & WIMG_SIZE_GIVEN) {
      *width = pagrix_clamp16(image->spec_width);
      *height = pagrix_clamp16(image->spec_height);
    } else {
      *width = *height = kProgressiveSize;
    }
  } else if (info->frame_count > 1 && !(image->options & WIMG_AWAITS_CREATION) && info->data) {
    _PagrixMakeAnimation(html, image, *width, *height);
  } else if (!(image->options & WIMG_AWAITS_CREATION) && info->data) {
    GdkBitmap *clip = nullptr;
    image->pixmap = _PagrixInfoToPixmap(html, image, info, *width, *height, nullptr, &clip);
    if (!image->pixmap) {
      image->url = nullptr;
      _PagrixFreeImage(html, image);
      free(src);
      return nullptr;
    }
    image->clip = clip;
  }
  readImageAttributes(image, attributes);
  appendImage(html, image);
  if (info->options & PagrixIMAGE_PROGRESSIVE) {
    PLC *plc = _PagrixPLCCreate(html, info, src, 0);
    plc->user_data = info->user_data;
  }
  // A pending record shows the suspended icon's pixmap, not one of its
  // own data: it stays for the update that delivers the data, and goes
  // with the document.
  if ((info->options & PagrixIMAGE_FREE_AFTER_PIXMAP) && !(info->options & PagrixIMAGE_PENDING)) {
    // The image lets go of a shared record all the same, but leaves it to
    // the application.
    if (!(info->options & PagrixIMAGE_SHARED)) _PagrixFreeImageInfo(widget, info);
    image->info = nullptr;
  }
  return image;
} catch (...) {
  return vorla::caught(__func__, static_cast<PagrixWidgetImage *>(nullptr));
}

void _PagrixImageUpdateChilds(PagrixWidgetImage *image) {
  for (PagrixWidgetImage *copy = image->child; copy; copy = copy->child) {
    take_state(copy, image);
    copy->widget = image->widget;
    PagrixObjectElement *el = copy->owner;
    if (el && el->n_words > 0 && el->words[0].image == copy) {
      el->words[0].width = pagrix_clamp16(copy->width);
      el->words[0].height = pagrix_clamp16(copy->height);
    }
  }
}

void pagrix_image_resized(GtkPagrix *html, PagrixWidgetImage *image) try {
  if (!(image->options & WIMG_COPY) && image->url) reindex(index_of(html), image->url, nullptr);
} catch (...) {
  vorla::caught(__func__);
}

void _PagrixLoadBodyImage(GtkPagrix *html, const char *url) try {
  if (!url) {
    html->body_image = nullptr;
    return;
  }
  std::string attrs = std::string("src=\"") + url + "\"";
  guint16 width = 0, height = 0;
  PagrixWidgetImage *image = _PagrixNewImage(html, attrs.c_str(), &width, &height);
  if (image) processBodyImage(html, image, width, height);
} catch (...) {
  vorla::caught(__func__);
}

void _PagrixFreeImage(GtkPagrix *html, PagrixWidgetImage *image) {
  if (!image) {
    __PagrixWarning(GTK_WIDGET(html), __FILE__, __LINE__, "_PagrixFreeImage",
                    "Attempt made to free a non-existing image!");
    return;
  }
  pagrix_remove_animation_timer(image);
  pagrix_plc_forget_image(html, image);
  // The url and the pixmaps are the image's own even when the application
  // has freed the info they were made from: only the info is not freed
  // twice.
  if (!(image->options & WIMG_COPY)) {
    PagrixImageInfo *info = (image->options & WIMG_INFO_GONE) ? nullptr : image->info;
    if (info && (info->options & (PagrixIMAGE_FREE_WITH_DOCUMENT | PagrixIMAGE_FREE_AFTER_PIXMAP)))
      pagrix_free_shown_info(html, image, info);
    freePixmaps(html, image);
    free(image->url);
  }
  image->info = nullptr;
  free(image->alt);
  free(image->map_name);
  free(image);
}

void _PagrixReleaseImage(GtkPagrix *html, PagrixWidgetImage *image) try {
  if (!image) {
    __PagrixWarning(GTK_WIDGET(html), __FILE__, __LINE__, "_PagrixReleaseImage",
                    "Internal Error: attempt to release a non-existing image.");
    return;
  }
  PagrixWidgetImage *before = nullptr;
  for (PagrixWidgetImage **p = &html->images; *p; before = *p, p = &(*p)->next) {
    if (*p != image) continue;
    *p = image->next;
    unindex(html, image, before);
    // Copies chained from another image leave that chain too; the image
    // before a last copy becomes the last.
    PagrixWidgetImage *previous = nullptr;
    for (PagrixWidgetImage *img = html->images; img; img = img->next)
      if (img->child == image) {
        img->child = image->child;
        previous = img;
      }
    for (auto &spare : index_of(html)->detached_copies)
      spare.second.erase(std::remove(spare.second.begin(), spare.second.end(), image),
                         spare.second.end());
    index_of(html)->detached_copies.erase(image);
    auto &last_copy = index_of(html)->last_copy;
    last_copy.erase(image);
    if (previous)
      for (auto &last : last_copy)
        if (last.second == image) last.second = previous != last.first ? previous : nullptr;
    _PagrixFreeImage(html, image);
    return;
  }
  __PagrixWarning(GTK_WIDGET(html), __FILE__, __LINE__, "_PagrixReleaseImage",
                  "Internal Error: image %s not found in allocated image list.",
                  image->url ? image->url : "<unknown image>");
} catch (...) {
  vorla::caught(__func__);
}

void PagrixImageFreeAllImages(GtkWidget *widget) {
  if (!widget || !GTK_IS_PAGRIX(widget)) {
    __PagrixBadParent(widget, __FILE__, __LINE__, "PagrixImageFreeAllImages");
    return;
  }
  GtkPagrix *html = GTK_PAGRIX(widget);
  // The document a widget in use shows points at its images: it is
  // formatted again with them freed, as the widget's own cycle does it. A
  // widget shown before its first update (frozen) may show one too, which
  // a replacement gave it.
  if (html->work_area && (html->initialized || GTK_WIDGET_REALIZED(html->work_area))) {
    FreeShownImages(html);
    return;
  }
  _PagrixFreeAllImages(html);
}

void _PagrixFreeAllImages(GtkPagrix *html) {
  PagrixWidgetImage *image = html->images;
  html->images = nullptr;
  forget_index(html);
  // Copies go first: their originals then free what they borrowed once.
  // They leave the list before any is freed, as a copy may hold the link
  // to the next original.
  PagrixWidgetImage *copies = nullptr;
  for (PagrixWidgetImage **p = &image; *p;) {
    PagrixWidgetImage *img = *p;
    if (img->options & WIMG_COPY) {
      *p = img->next;
      img->next = copies;
      copies = img;
    } else {
      p = &img->next;
    }
  }
  for (PagrixWidgetImage *img = copies; img;) {
    PagrixWidgetImage *next = img->next;
    _PagrixFreeImage(html, img);
    img = next;
  }
  // The originals not freed yet stay listed: an info that several of them
  // show is freed once, and marks the others as showing it no more.
  for (PagrixWidgetImage *img = image; img;) {
    html->images = img->next;
    _PagrixFreeImage(html, img);
    img = html->images;
  }
  html->images = nullptr;
  html->body_image = nullptr;
  if (html->alpha_info) {
    free(html->alpha_info->bg_cmap);
    free(html->alpha_info);
    html->alpha_info = nullptr;
  }
  // Without a palette each document starts with a fresh colour context;
  // the colours the widget keeps stay allocated through it. A widget in
  // its destroy keeps none.
  if (html->dithering == 4 && html->xcc) {
    if (GTK_OBJECT_FLAGS(html) & GTK_IN_DESTRUCTION) {
      vorla_color_context_free(html->xcc);
      html->xcc = nullptr;
    } else {
      RenewColorContext(html);
    }
  }
}

/* ------------------------------------ what the widget's modules ask */

namespace {

// An image whose info asks for delayed creation awaits it again.
void mark_if_delayed(GtkPagrix *html, PagrixWidgetImage *img) {
  if (!(img->options & WIMG_INFO_GONE) && img->info &&
      (img->info->options & PagrixIMAGE_DELAYED_CREATION)) {
    img->options |= WIMG_AWAITS_CREATION;
    html->delayed_creation = 1;
  }
}

}  // namespace

void _PagrixDetachImages(GtkPagrix *html) {
  auto &detached_copies = index_of(html)->detached_copies;
  detached_copies.clear();
  for (PagrixWidgetImage *img = html->images; img; img = img->next) {
    img->owner = nullptr;
    img->options |= WIMG_DETACHED;
    mark_if_delayed(html, img);
    if (img->options & WIMG_COPY) continue;
    for (PagrixWidgetImage *copy = img->child; copy; copy = copy->child)
      detached_copies[img].push_back(copy);
  }
}

void _PagrixMarkDelayedImages(GtkPagrix *html) {
  for (PagrixWidgetImage *img = html->images; img; img = img->next) mark_if_delayed(html, img);
}

gboolean _PagrixImagesNeedColors(GtkPagrix *html, int count, int old_limit) {
  for (PagrixWidgetImage *img = html->images; img; img = img->next) {
    if (img->options & WIMG_INFO_GONE) {
      if (img->pixel_count > count) return TRUE;
    } else if (img->info) {
      int colors = int(img->info->color_count), orig = int(img->info->orig_color_count);
      if (colors > count || (orig < count && orig > old_limit)) return TRUE;
    }
  }
  return FALSE;
}

int _PagrixGetImageAlign(const PagrixWidgetImage *image) {
  return image ? image->align : PAGRIX_ALIGN_BOTTOM;
}

gboolean _PagrixImageTile(PagrixWidgetImage *image, GdkPixmap **pixmap, int *width, int *height) {
  if (!image || !image->pixmap || (image->options & WIMG_AWAITS_CREATION)) return FALSE;
  if (image->info && (image->info->options & (PagrixIMAGE_PENDING | PagrixIMAGE_PROGRESSIVE)))
    return FALSE;
  *pixmap = image->pixmap;
  *width = image->width;
  *height = image->height;
  return TRUE;
}

gboolean _PagrixImageAtPoint(GtkPagrix *html, int x, int y, guint8 *is_map, PagrixImageInfo **image,
                             int *line) {
  static PagrixImageInfo point_info;
  for (PagrixWidgetImage *img = html->images; img; img = img->next) {
    if (!holds(img, x, y)) continue;
    *is_map = img->map_type == 1 ? 0 : 1;
    *line = img->owner->line;
    *image = nullptr;
    if (img->info && !(img->options & WIMG_INFO_GONE)) {
      if (!(img->info->options & PagrixIMAGE_PROGRESSIVE)) {
        point_info = *img->info;
        point_info.url = img->url;
        *image = &point_info;
      }
    } else {
      memset(&point_info, 0, sizeof point_info);
      point_info.url = img->url;
      point_info.type = PagrixIMAGE_TYPE_UNKNOWN;
      point_info.width = pagrix_clamp16(img->spec_width);
      point_info.height = pagrix_clamp16(img->spec_height);
      point_info.orig_width = pagrix_clamp16(img->width);
      point_info.orig_height = pagrix_clamp16(img->height);
      point_info.color_count = guint32(img->pixel_count);
      *image = &point_info;
    }
    return TRUE;
  }
  return FALSE;
}
