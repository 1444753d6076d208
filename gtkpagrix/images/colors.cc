// Document colours, shadows and the dither palette. A colour text becomes a
// pixel once per process: the table below remembers every text with its
// colour and a reference count that each formatting run takes and
// FreeColors gives back. Shadows and the highlight are the background
// lightened or darkened in the HLS model.

#include <ctype.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "gtk-pagrix.h"
#include "pagrix-colors.h"
#include "pagrix-debug.h"
#include "vorla-color-context.h"
#include "vorla-guard.h"
#include "vorla-held-color.h"
#include "vorla-object-data.h"

namespace {

struct Html32Color {
  const char *name;
  const char *value;
};

const Html32Color kHtml32Colors[16] = {
    {"black", "#000000"},  {"silver", "#c0c0c0"}, {"gray", "#808080"},   {"white", "#ffffff"},
    {"maroon", "#800000"}, {"red", "#ff0000"},    {"purple", "#800080"}, {"fuchsia", "#ff00ff"},
    {"green", "#008000"},  {"lime", "#00ff00"},   {"olive", "#808000"},  {"yellow", "#ffff00"},
    {"navy", "#000080"},   {"blue", "#0000ff"},   {"teal", "#008080"},   {"aqua", "#00ffff"}};

// While set, _PagrixConfirmColor32 reports the colours it does not know.
bool confirm_warnings = true;

const int kMaxColors = 256;

struct ColorSlot {
  char *color = nullptr;  // the text it was allocated for; NULL: free
  GdkColor xcolor = {0, 0, 0, 0};
  int refcount = 0;
};

ColorSlot colorCache[kMaxColors];
int last_color = 0;  // slots in use run from 0 to last_color - 1

const double kTopShadow = 1.5, kBottomShadow = 0.5, kHighlight = 0.7;

GdkColormap *colormap_of(GtkPagrix *html) { return gtk_widget_get_colormap(GTK_WIDGET(html)); }

bool parseColorSpec(const char *text, GdkColor *color) {
  if (gdk_color_parse(text, color)) return true;
  // "#000000" filled from the text: a bare value after the '#', a long
  // one cut to six digits, a short one keeping the zeros after it.
  char work[8] = "#000000";
  if (text[0] != '#') {
    strncpy(work + 1, text, 6);
    work[7] = '\0';
  } else if (strlen(text) > 6) {
    memcpy(work, text, 7);
  } else {
    memcpy(work, text, strlen(text));
  }
  return gdk_color_parse(work, color);
}

void queryColors(GdkColormap *colormap, GdkColor *colors, int count) {
  my_x_query_colors(colormap, colors, count);
}

void rgbToHls(double r, double g, double b, double *h, double *l, double *s) {
  double max = MAX(r, MAX(g, b)), min = MIN(r, MIN(g, b));
  *l = (max + min) / 2.0;
  if (max == min) {
    *s = 0.0;
    *h = 0.0;
    return;
  }
  double delta = max - min;
  *s = *l <= 0.5 ? delta / (max + min) : delta / (2.0 - max - min);
  if (r == max)
    *h = (g - b) / delta;
  else if (g == max)
    *h = 2.0 + (b - r) / delta;
  else
    *h = 4.0 + (r - g) / delta;
  *h *= 60.0;
  if (*h < 0.0) *h += 360.0;
}

double hlsValue(double m1, double m2, double hue) {
  while (hue > 360.0) hue -= 360.0;
  while (hue < 0.0) hue += 360.0;
  if (hue < 60.0) return m1 + (m2 - m1) * hue / 60.0;
  if (hue < 180.0) return m2;
  if (hue < 240.0) return m1 + (m2 - m1) * (240.0 - hue) / 60.0;
  return m1;
}

void hlsToRgb(double h, double l, double s, double *r, double *g, double *b) {
  double m2 = l <= 0.5 ? l * (1.0 + s) : l + s - l * s;
  double m1 = 2.0 * l - m2;
  if (s == 0.0) {
    *r = *g = *b = l;
    return;
  }
  *r = hlsValue(m1, m2, h + 120.0);
  *g = hlsValue(m1, m2, h);
  *b = hlsValue(m1, m2, h - 120.0);
}

double clamp01(double v) { return v < 0.0 ? 0.0 : v > 1.0 ? 1.0 : v; }

void shadeColor(const GdkColor *base, double factor, GdkColor *out) {
  double r = base->red / 65535.0, g = base->green / 65535.0, b = base->blue / 65535.0;
  double h, l, s;
  rgbToHls(r, g, b, &h, &l, &s);
  l = clamp01(l * factor);
  s = clamp01(s * factor);
  hlsToRgb(h, l, s, &r, &g, &b);
  out->pixel = 0;
  out->red = guint16(r * 65535.0 + 0.5);
  out->green = guint16(g * 65535.0 + 0.5);
  out->blue = guint16(b * 65535.0 + 0.5);
}

// The base colour of a shade: the pixel's colour, black taken as grey.
GdkColor base_color(GtkPagrix *html, guint32 pixel) {
  GdkColor c = {pixel, 0, 0, 0};
  queryColors(colormap_of(html), &c, 1);
  if (c.red == 0 && c.green == 0 && c.blue == 0) c.red = c.green = c.blue = 0x8000;
  return c;
}

// The shadow and highlight colours a widget holds in a colormap, one cell
// per shade: a colormap the screen's clients share fills up with no more
// than the shades shown.
enum Shade { kTopShade, kBottomShade, kHighlightShade, kShades };

struct ShadeCells {
  vorla::HeldColor shade[kShades];
};

const char kShadesKey[] = "pagrix-shade-cells";

ShadeCells *shades_of(GtkPagrix *html) { return vorla::object_data<ShadeCells>(html, kShadesKey); }

guint32 shade_pixel(GtkPagrix *html, const GdkColor &base, double factor, Shade shade) {
  GdkColor c;
  shadeColor(&base, factor, &c);
  GdkColormap *colormap = colormap_of(html);
  vorla::HeldColor &held = shades_of(html)->shade[shade];
  if (gdk_colormap_alloc_color(colormap, &c, FALSE, TRUE))
    held.hold(colormap, c);
  else
    held.give_back();
  return guint32(c.pixel);
}

void set_gc_pixel(GdkGC *gc, guint32 pixel) {
  if (!gc) return;
  GdkColor c = {pixel, 0, 0, 0};
  gdk_gc_set_foreground(gc, &c);
}

/* ---------------------------------------------------- dither palette */

// Whether the context works in black and white or grey. Once a palette
// is added its mode is the palette's; the visual still tells.
bool works_in_grey(const VorlaColorContext *cc) {
  VorlaColorContextMode mode =
      cc->mode == VORLA_CC_MODE_PALETTE ? vorla_color_context_visual_mode(cc->visual) : cc->mode;
  return mode == VORLA_CC_MODE_BW || mode == VORLA_CC_MODE_MY_GRAY;
}

int makeDitherCmap(GtkPagrix *html, std::vector<GdkColor> *palette) {
  VorlaColorContext *cc = html->xcc;
  int channels = works_in_grey(cc) ? 1 : 3;
  int limit = html->max_image_colors < 8 ? 8 : html->max_image_colors;
  if (limit > kMaxColors) limit = kMaxColors;
  int c = 1;
  auto power = [channels](int v) {
    int p = 1;
    for (int i = 0; i < channels; i++) p *= v;
    return p;
  };
  while (power(c + 1) <= limit) c++;
  // Levels in the order red, green, blue; grown green, red, blue.
  int levels[3] = {c, c, c};
  int total = power(c);
  static const int kGrowOrder[3] = {1, 0, 2};
  for (bool grew = true; grew;) {
    grew = false;
    for (int k = 0; k < channels; k++) {
      int ch = channels == 1 ? 0 : kGrowOrder[k];
      int next = total / levels[ch] * (levels[ch] + 1);
      if (next > limit) break;
      levels[ch]++;
      total = next;
      grew = true;
    }
  }
  if (total != limit) {
    __PagrixWarning(GTK_WIDGET(html), __FILE__, __LINE__, "makeDitherCmap",
                    "Requested PagrixNmaxImageColors value of %i could not be matched exactly.\n"
                    "    Using %i colors out of %i total.",
                    limit, total, kMaxColors);
    html->max_image_colors = total;
  }
  palette->assign(size_t(total), GdkColor{0, 0, 0, 0});
  // Red varies slowest, blue fastest: channel j repeats each value in
  // blocks of total / (levels of the channels up to and including j).
  int block = total;
  for (int ch = 0; ch < channels; ch++) {
    int k = levels[ch];
    block /= k;
    for (int i = 0; i < total; i++) {
      int level = (i / block) % k;
      guint16 v = guint16(k > 1 ? (level * 255 + (k - 1) / 2) / (k - 1) : 0);
      GdkColor &e = (*palette)[size_t(i)];
      if (channels == 1)
        e.red = e.green = e.blue = v;
      else if (ch == 0)
        e.red = v;
      else if (ch == 1)
        e.green = v;
      else
        e.blue = v;
    }
  }
  return total;
}

// Reads the palette text: up to 256 lines of three hexadecimal numbers.
int read_palette_text(GtkPagrix *html, const char *text, std::vector<GdkColor> *palette) {
  const char *p = text;
  int line = 0;
  auto skip_space = [&]() {
    while (*p && isspace((unsigned char)*p)) {
      if (*p == '\n') line++;
      p++;
    }
  };
  skip_space();
  while (*p && palette->size() < size_t(kMaxColors)) {
    unsigned value[3];
    if (sscanf(p, "%x %x %x", &value[0], &value[1], &value[2]) == 3) {
      // Each number is skipped with its sign; a negative one is 0.
      guint16 rgb[3];
      for (int n = 0; n < 3; n++) {
        bool negative = *p == '-';
        if (*p == '-' || *p == '+') p++;
        while (*p && isalnum((unsigned char)*p)) p++;
        skip_space();
        rgb[n] = negative ? 0 : guint16(value[n] > 255 ? 255 : value[n]);
      }
      palette->push_back(GdkColor{0, rgb[0], rgb[1], rgb[2]});
    } else {
      __PagrixWarning(GTK_WIDGET(html), __FILE__, __LINE__, "_PagrixAddPalette",
                      "Bad color entry on line %i of palette.", line);
      while (*p && !isspace((unsigned char)*p)) p++;
      skip_space();
    }
  }
  return int(palette->size());
}

}  // namespace

gboolean _PagrixConfirmColor32(char **color) {
  if (color == nullptr || *color == nullptr) return FALSE;
  const char *text = *color;
  if (text[0] == '#') {
    for (const Html32Color &c : kHtml32Colors)
      if (g_ascii_strcasecmp(text, c.value) == 0) return TRUE;
  } else {
    for (const Html32Color &c : kHtml32Colors)
      if (g_ascii_strcasecmp(text, c.name) == 0) {
        *color = static_cast<char *>(__wzl_realloc(*color, 8, __FILE__, __LINE__));
        memcpy(*color, c.value, 8);
        return TRUE;
      }
  }
  if (confirm_warnings)
    __PagrixWarning(nullptr, __FILE__, __LINE__, "_PagrixConfirmColor32",
                    "HTML 3.2 color violation: color %s not known, ignoring.\n", text);
  return FALSE;
}

guint32 _PagrixGetPixelByName(GtkPagrix *html, const char *color, guint32 def_pixel) {
  if (color == nullptr || *color == '\0') return def_pixel;
  _PagrixCheckXCC(html);
  int free_slot = -1;
  for (int i = 0; i < last_color; i++) {
    ColorSlot &slot = colorCache[i];
    if (slot.refcount > 0 && slot.color && strcmp(slot.color, color) == 0) {
      slot.refcount++;
      // The pixel is had through this widget's own colour context as well
      // (a lookup when it holds it already), so that a colour stays
      // allocated as long as any widget that uses it lives.
      guint16 r = slot.xcolor.red >> 8, g = slot.xcolor.green >> 8, b = slot.xcolor.blue >> 8;
      unsigned long pixel = slot.xcolor.pixel;
      int got = 0;
      wrap_gdk_cc_get_pixels(0, html->xcc, &r, &g, &b, 1, nullptr, &pixel, &got);
      return got ? guint32(pixel) : guint32(slot.xcolor.pixel);
    }
    if (slot.refcount == 0) free_slot = i;
  }
  if (free_slot < 0) {
    if (last_color >= kMaxColors) return def_pixel;
    free_slot = last_color;
  }
  GdkColor parsed;
  if (!parseColorSpec(color, &parsed)) {
    char *copy = __wzl_strdup(color, __FILE__, __LINE__);
    confirm_warnings = false;
    _PagrixConfirmColor32(&copy);
    confirm_warnings = true;
    bool ok = parseColorSpec(copy, &parsed);
    free(copy);
    if (!ok) {
      __PagrixWarning(GTK_WIDGET(html), __FILE__, __LINE__, "_PagrixGetPixelByName",
                      "Bad color name %s", color);
      return def_pixel;
    }
  }
  guint16 r = parsed.red >> 8, g = parsed.green >> 8, b = parsed.blue >> 8;
  unsigned long pixel = 0;
  int got = 0;
  wrap_gdk_cc_get_pixels(0, html->xcc, &r, &g, &b, 1, nullptr, &pixel, &got);
  if (got == 0) {
    __PagrixWarning(GTK_WIDGET(html), __FILE__, __LINE__, "_PagrixGetPixelByName",
                    "XAllocColor failed for color %s", color);
    return def_pixel;
  }
  ColorSlot &slot = colorCache[free_slot];
  free(slot.color);
  slot.color = __wzl_strdup(color, __FILE__, __LINE__);
  slot.xcolor = parsed;
  slot.xcolor.pixel = guint32(pixel);
  slot.refcount = 1;
  if (free_slot == last_color) last_color++;
  return guint32(pixel);
}

void _PagrixFreeColors(GtkPagrix *) {
  int freed = 0;
  for (int i = 0; i < last_color; i++) {
    ColorSlot &slot = colorCache[i];
    if (slot.refcount > 0) {
      slot.refcount--;
      if (slot.refcount == 0 && slot.color) {
        free(slot.color);
        slot.color = nullptr;
        freed++;
      }
    }
  }
  if (freed == last_color) last_color = 0;
}

guint32 PagrixAllocColor(GtkWidget *widget, const char *color, guint32 def_pixel) try {
  if (widget == nullptr || color == nullptr || *color == '\0') {
    __PagrixWarning(nullptr, __FILE__, __LINE__, "PagrixAllocColor",
                    "%s passed to PagrixAllocColor.", widget ? "NULL color name" : "NULL parent");
    return def_pixel;
  }
  GdkColormap *colormap = gtk_widget_get_colormap(widget);
  GdkColor c;
  if (!parseColorSpec(color, &c)) {
    __PagrixWarning(widget, __FILE__, __LINE__, "PagrixAllocColor", "Bad color name %s", color);
    return def_pixel;
  }
  if (gdk_colormap_alloc_color(colormap, &c, FALSE, FALSE)) return guint32(c.pixel);
  // A full colormap: the nearest of its entries, with the components cut
  // to eight bits as the distance is measured.
  GdkVisual *visual = gdk_colormap_get_visual(colormap);
  int n = visual->colormap_size > 256 ? 256 : visual->colormap_size;
  if (n > 0) {
    std::vector<GdkColor> entries(static_cast<size_t>(n));
    for (int i = 0; i < n; i++) entries[size_t(i)].pixel = guint32(i);
    queryColors(colormap, entries.data(), n);
    long best = 0x1000000;
    int index = -1;
    for (int i = 0; i < n && best != 0; i++) {
      long dr = (long(c.red) - entries[size_t(i)].red) / 256;
      long dg = (long(c.green) - entries[size_t(i)].green) / 256;
      long db = (long(c.blue) - entries[size_t(i)].blue) / 256;
      long d = dr * dr + dg * dg + db * db;
      if (d < best) {
        best = d;
        index = i;
      }
    }
    if (index >= 0) {
      GdkColor nearest = entries[size_t(index)];
      if (gdk_colormap_alloc_color(colormap, &nearest, FALSE, FALSE)) return guint32(nearest.pixel);
    }
  }
  __PagrixWarning(widget, __FILE__, __LINE__, "PagrixAllocColor",
                  "PagrixAllocColor failed for color %s", color);
  return def_pixel;
} catch (...) {
  return vorla::caught(__func__, def_pixel);
}

void PagrixFreeColor(GtkWidget *widget, guint32 pixel) {
  if (widget == nullptr) {
    __PagrixBadParent(widget, __FILE__, __LINE__, "PagrixFreeColor");
    return;
  }
  gulong p = pixel;
  gdk_colors_free(gtk_widget_get_colormap(widget), &p, 1, 0);
}

void _PagrixRecomputeColors(GtkPagrix *html) {
  if (html->gc == nullptr) return;
  if (!GTK_WIDGET_REALIZED(GTK_WIDGET(html))) gtk_widget_realize(GTK_WIDGET(html));
  GdkColor base = base_color(html, html->body_bg);
  set_gc_pixel(html->top_shadow_gc, shade_pixel(html, base, kTopShadow, kTopShade));
  set_gc_pixel(html->bottom_shadow_gc, shade_pixel(html, base, kBottomShadow, kBottomShade));
  html->highlight_pixel = shade_pixel(html, base, kHighlight, kHighlightShade);
  set_gc_pixel(html->highlight_gc, html->highlight_pixel);
}

void _PagrixRecomputeHighlightColor(GtkPagrix *html, guint32 pixel) {
  if (html->gc == nullptr) return;
  GdkColor base = base_color(html, pixel);
  html->highlight_pixel = shade_pixel(html, base, kHighlight, kHighlightShade);
  set_gc_pixel(html->highlight_gc, html->highlight_pixel);
}

gboolean _PagrixAddPalette(GtkPagrix *html) try {
  _PagrixCheckXCC(html);
  std::vector<GdkColor> palette;
  int n;
  if (html->palette) {
    n = read_palette_text(html, html->palette, &palette);
    int limit = html->max_image_colors;
    if (n < limit) {
      html->max_image_colors = n;
    } else if (n > limit) {
      if (html->xcc->num_colors > n)
        html->max_image_colors = n;
      else
        n = limit;
    }
  } else {
    n = makeDitherCmap(html, &palette);
  }
  vorla_color_context_add_palette(html->xcc, palette.data(), n);
  if (html->dithering == 1 || html->dithering == 2) vorla_color_context_init_dither(html->xcc);
  return TRUE;
} catch (...) {
  return vorla::caught(__func__, FALSE);
}
