// Client-side image maps: the formatter makes a map for each named MAP
// element and adds its AREA elements; an image that names a map with
// USEMAP finds the anchor of the area under the pointer. Maps a document
// names but does not hold are asked of the application through the
// "imagemap" signal, and the outlines of a map can be drawn over its image.

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdlib.h>
#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include "gtk-pagrix.h"
#include "images-private.h"
#include "pagrix-debug.h"
#include "pagrix-format.h"
#include "pagrix-images.h"
#include "pagrix-modules.h"
#include "pagrix-private.h"
#include "pagrix-stringutil.h"
#include "vorla-guard.h"

namespace {

enum { kDefault = 1, kRect = 2, kCircle = 3, kPoly = 4 };

struct MapArea {
  char *href;
  char *alt;
  guint8 nohref;
  int shape;
  int ncoords;
  int *coords;
  Region region;
  PagrixAnchor *anchor;
  MapArea *next;
};

void warn(GtkPagrix *html, const char *fmt, int n) {
  __PagrixWarning(html ? GTK_WIDGET(html) : nullptr, __FILE__, __LINE__, "_PagrixAddAreaToMap", fmt,
                  n);
}

// The numbers of a COORDS value: the pieces between commas, each read as
// a decimal number (0 for text that is none); empty pieces are none. A
// number beyond the int range is the nearest end of it, never wrapped.
std::vector<int> getCoordinates(const char *attributes) {
  std::vector<int> out;
  char *value = _PagrixTagGetValue(attributes, "coords");
  if (!value) return out;
  const char *p = value;
  while (*p) {
    const char *end = strchr(p, ',');
    std::string piece(p, end ? size_t(end - p) : strlen(p));
    if (piece.find_first_not_of(" \t\r\n") != std::string::npos)
      out.push_back(vorla::clamp_int(strtoll(piece.c_str(), nullptr, 10)));
    if (!end) break;
    p = end + 1;
  }
  free(value);
  return out;
}

void free_area(MapArea *a) {
  free(a->href);
  free(a->alt);
  free(a->coords);
  if (a->region) XDestroyRegion(a->region);
  free(a);
}

bool contains(const MapArea *a, int x, int y) {
  const int *c = a->coords;
  switch (a->shape) {
    case kRect: return c[0] <= x && x <= c[2] && c[1] <= y && y <= c[3];
    case kCircle: {
      // In 64 bits: numbers at the ends of the int range neither wrap
      // round nor overflow.
      long long dx = llabs((long long)x - c[0]), dy = llabs((long long)y - c[1]);
      long long r = llabs((long long)c[2]);
      if (dx > r || dy > r) return false;
      return (unsigned long long)(dx * dx) + (unsigned long long)(dy * dy) <=
             (unsigned long long)(r * r);
    }
    case kPoly: return a->region && XPointInRegion(a->region, x, y);
    default: return false;
  }
}

}  // namespace

struct _PagrixImageMap {
  char *name;
  int nareas;
  MapArea *areas;
  struct _PagrixImageMap *next;
  // Where the next area goes: a map of many areas is built in one pass.
  MapArea **areas_end;
  // In the first map of a widget's list, the last one: a document of many
  // maps stores each after it, without a walk of the list for each map.
  struct _PagrixImageMap *last;
};

struct _PagrixImageMap *_PagrixCreateImagemap(const char *name) {
  auto *map =
      static_cast<_PagrixImageMap *>(__wzl_calloc(1, sizeof(_PagrixImageMap), __FILE__, __LINE__));
  map->name = name ? __wzl_strdup(name, __FILE__, __LINE__) : NULL;
  map->areas_end = &map->areas;
  return map;
}

void _PagrixAddAreaToMap(GtkPagrix *html, struct _PagrixImageMap *map, PagrixObject *object) try {
  if (!map || !object || !object->attributes) return;
  const char *attrs = object->attributes;
  auto *area = static_cast<MapArea *>(__wzl_calloc(1, sizeof(MapArea), __FILE__, __LINE__));
  area->href = _PagrixTagGetValue(attrs, "href");
  area->alt = _PagrixTagGetValue(attrs, "alt");
  area->nohref = _PagrixTagCheck(attrs, "nohref") ? 1 : 0;
  std::vector<int> coords = getCoordinates(attrs);
  char *shape = _PagrixTagGetValue(attrs, "shape");
  int n = int(coords.size());
  if (shape) {
    char c = char(g_ascii_tolower(shape[0]));
    area->shape = c == 'p' ? kPoly : c == 'c' ? kCircle : c == 'r' ? kRect : kDefault;
    free(shape);
  } else {
    area->shape = n == 0 ? kDefault : n == 3 ? kCircle : n == 4 ? kRect : kPoly;
  }
  if (area->shape == kRect && n != 4) {
    warn(html, "Imagemap shape = RECT but I have %i coordinates instead of 4. Area ignored.", n);
    free_area(area);
    return;
  }
  if (area->shape == kCircle && n != 3) {
    warn(html, "Imagemap shape = CIRCLE but I have %i coordinates instead of 3. Area ignored.", n);
    free_area(area);
    return;
  }
  if (area->shape == kPoly && n == 0) {
    warn(html, "Imagemap shape = POLY but I have no coordinates!. Area ignored.", n);
    free_area(area);
    return;
  }
  if (area->shape == kPoly && n % 2) {
    warn(html,
         "Imagemap shape = POLY but I have oddsized polygon coordinates (%i found).\n    "
         "Skipping last coordinate.",
         n);
    coords.pop_back();
    n--;
  }
  area->ncoords = n;
  area->coords = static_cast<int *>(__wzl_calloc(size_t(n) + 1, sizeof(int), __FILE__, __LINE__));
  for (int i = 0; i < n; i++) area->coords[i] = coords[size_t(i)];
  if (area->shape == kPoly) {
    // X points are 16-bit.
    std::vector<XPoint> points;
    for (int i = 0; i + 1 < n; i += 2)
      points.push_back(
          XPoint{pagrix_clamp_s16(coords[size_t(i)]), pagrix_clamp_s16(coords[size_t(i) + 1])});
    if (points.empty()) {
      area->region = XCreateRegion();
    } else {
      points.push_back(points.front());
      area->region = XPolygonRegion(points.data(), int(points.size()), WindingRule);
    }
  }
  if (!area->nohref && html) area->anchor = _PagrixNewAnchor(html, object);
  *map->areas_end = area;
  map->areas_end = &area->next;
  map->nareas++;
} catch (...) {
  vorla::caught(__func__);
}

void _PagrixStoreImagemap(GtkPagrix *html, struct _PagrixImageMap *map) {
  if (!map) return;
  map->next = NULL;
  _PagrixImageMap *head = html->image_maps;
  if (!head) {
    html->image_maps = map;
  } else {
    _PagrixImageMap *tail = head->last ? head->last : head;
    while (tail->next) tail = tail->next;
    tail->next = map;
  }
  html->image_maps->last = map;
}

struct _PagrixImageMap *_PagrixGetImageMap(GtkPagrix *html, const char *name) {
  if (!name || !*name) return NULL;
  // A USEMAP value names the map after its hash sign; one without it
  // names the map it spells.
  const char *wanted = name[0] == '#' ? name + 1 : name;
  for (_PagrixImageMap *map = html->image_maps; map; map = map->next)
    if (map->name && g_ascii_strcasecmp(map->name, wanted) == 0) return map;
  return NULL;
}

PagrixAnchor *_PagrixGetAnchorFromMap(GtkPagrix *html, int x, int y, PagrixWidgetImage *image,
                                      struct _PagrixImageMap *map) {
  PagrixLayoutWord *word = pagrix_image_word(image);
  if (!map || !word) return NULL;
  int rx = x + html->scroll_x - word->x, ry = y + html->scroll_y - word->y;
  const MapArea *fallback = NULL;
  for (const MapArea *a = map->areas; a; a = a->next) {
    if (a->shape == kDefault) {
      fallback = a;
      continue;
    }
    if (contains(a, rx, ry)) return a->anchor;
  }
  return fallback ? fallback->anchor : NULL;
}

struct _PagrixAnchor *_PagrixImageMapAnchorAt(GtkPagrix *html, int x, int y) {
  int X = x + html->scroll_x, Y = y + html->scroll_y;
  for (PagrixWidgetImage *img = html->images; img; img = img->next) {
    if (img->map_type == 1) continue;
    PagrixLayoutWord *w = pagrix_image_word(img);
    if (!w || X < w->x || X > w->x + w->width || Y < w->y || Y > w->y + w->height) continue;
    // A point over a server-side map is no anchor of ours, whatever else
    // lies under it.
    if (img->map_type == 2) {
      __PagrixWarning(GTK_WIDGET(html), __FILE__, __LINE__, "GetImageAnchor",
                      "server side imagemaps not supported yet.");
      return NULL;
    }
    // An image whose map is missing, or none of whose areas holds the
    // point, leaves it to the images after it.
    if (PagrixAnchor *anchor =
            _PagrixGetAnchorFromMap(html, x, y, img, _PagrixGetImageMap(html, img->map_name)))
      return anchor;
  }
  return NULL;
}

void _PagrixDrawImagemapSelection(GtkPagrix *html, PagrixWidgetImage *image) try {
  _PagrixImageMap *map = _PagrixGetImageMap(html, image->map_name);
  PagrixLayoutWord *word = pagrix_image_word(image);
  if (!map || !word || !html->gc || !html->work_area || !html->work_area->window) return;
  GdkWindow *win = html->work_area->window;
  GdkColor fg = {html->imagemap_fg, 0, 0, 0};
  gdk_gc_set_foreground(html->gc, &fg);
  // Window positions are computed in 64 bits and kept to what X can draw.
  long long ox = word->x - html->scroll_x, oy = word->y - html->scroll_y;
  for (const MapArea *a = map->areas; a; a = a->next) {
    const int *c = a->coords;
    switch (a->shape) {
      case kRect: {
        int x1 = pagrix_clamp_s16(ox + c[0]), y1 = pagrix_clamp_s16(oy + c[1]),
            x2 = pagrix_clamp_s16(ox + c[2]), y2 = pagrix_clamp_s16(oy + c[3]);
        // Corners the wrong way round contain no point; GDK would take a
        // negative size for the whole window.
        if (c[2] >= c[0] && c[3] >= c[1])
          gdk_draw_rectangle(win, html->gc, FALSE, x1, y1, x2 - x1, y2 - y1);
        break;
      }
      case kCircle: {
        // A negative radius contains the points of its size.
        long long r = llabs((long long)c[2]);
        int x1 = pagrix_clamp_s16(ox + c[0] - r), y1 = pagrix_clamp_s16(oy + c[1] - r);
        gdk_draw_arc(win, html->gc, FALSE, x1, y1, pagrix_clamp_s16(ox + c[0] + r) - x1,
                     pagrix_clamp_s16(oy + c[1] + r) - y1, 0, 23040);
        break;
      }
      case kPoly: {
        std::vector<GdkPoint> pts;
        for (int i = 0; i + 1 < a->ncoords; i += 2)
          pts.push_back(GdkPoint{pagrix_clamp_s16(ox + c[i]), pagrix_clamp_s16(oy + c[i + 1])});
        if (pts.size() > 1) gdk_draw_polygon(win, html->gc, FALSE, pts.data(), int(pts.size()));
        break;
      }
      default: break;
    }
  }
} catch (...) {
  vorla::caught(__func__);
}

void _PagrixCheckImagemaps(GtkPagrix *html) {
  if (!html->images || !_PagrixHasHandler(html, GTK_PAGRIX_IMAGEMAP)) return;
  for (PagrixWidgetImage *img = html->images; img; img = img->next) {
    if (!img->map_name || _PagrixGetImageMap(html, img->map_name)) continue;
    PagrixImagemapCallbackInfo cb;
    memset(&cb, 0, sizeof cb);
    cb.reason = PAGRIX_CR_IMAGEMAP;
    // Copies for the emission: a handler that loads another document frees
    // the image while the handlers connected after it still read them.
    const char *url = img->info && !(img->options & WIMG_INFO_GONE) ? img->info->url : NULL;
    std::unique_ptr<char, decltype(&free)> location(
        url ? __wzl_strdup(url, __FILE__, __LINE__) : nullptr, free),
        name(__wzl_strdup(img->map_name, __FILE__, __LINE__), free);
    cb.image_location = location.get();
    cb.map_name = name.get();
    unsigned runs = PagrixFormatRunsOf(html);
    gtk_signal_emit(GTK_OBJECT(html), GTK_PAGRIX_SIGNALS[GTK_PAGRIX_IMAGEMAP], &cb);
    // A handler that loaded or reformatted the document has freed these
    // images; the new document asked for its own maps. (One that formatted
    // another widget's document leaves them alone.)
    if (runs != PagrixFormatRunsOf(html)) return;
    if (cb.map) {
      char *text = __wzl_strdup(cb.map, __FILE__, __LINE__);
      PagrixImageAddImageMap(GTK_WIDGET(html), text);
      free(text);
      // The areas of the map asked "anchor_visited", whose handler may
      // have changed a setting and so formatted the document again.
      if (runs != PagrixFormatRunsOf(html)) return;
    }
  }
}

void _PagrixFreeImagemaps(GtkPagrix *html) {
  _PagrixImageMap *map = html->image_maps;
  while (map) {
    _PagrixImageMap *next = map->next;
    for (MapArea *a = map->areas; a;) {
      MapArea *n = a->next;
      free_area(a);
      a = n;
    }
    free(map->name);
    free(map);
    map = next;
  }
  html->image_maps = NULL;
}
