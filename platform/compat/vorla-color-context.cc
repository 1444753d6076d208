// Colour contexts over GdkColormap and GdkRGB. A context remembers what it
// allocated, so asking twice for one colour costs no round trip, and gives
// it all back when it is freed.

#include "vorla-color-context.h"

#include <limits.h>
#include <string.h>

#include <unordered_map>
#include <vector>

// The pixels map also holds nearest matches that were never allocated, so only the allocated list
// may be handed back to the colormap. The two are filled by alloc_pixel and emptied together by
// vorla_color_context_free_pixels.
struct _VorlaColorContextPrivate {
  std::unordered_map<guint64, gulong> pixels;  // 48-bit colour -> pixel
  std::vector<GdkColor> allocated;             // given back by free
  std::vector<GdkColor> colormap_colors;       // queried once for nearest searches
  gulong black = 0, white = 0;
};

namespace {

// Each component gets its own 16 bits, so different colours never share a key: 0x1234, 0x5678,
// 0x9abc gives 0x123456789abc.
guint64 colour_key(gushort r, gushort g, gushort b) {
  return (guint64(r) << 32) | (guint64(g) << 16) | b;
}

// The weights add up to 100, so white stays 0xffff, and the largest sum, 6553500, fits easily in
// 32 bits.
gushort intensity(gushort r, gushort g, gushort b) {
  return gushort((guint32(r) * 30 + guint32(g) * 59 + guint32(b) * 11) / 100);
}

// The pixel of a component in a TrueColor channel: its top prec bits.
gulong channel(gushort v, gint shift, gint prec) {
  // With 5 bits at shift 11, 0xffff becomes 31 and then 0xf800. A channel without bits adds
  // nothing to the pixel.
  return prec <= 0 ? 0 : (gulong(v) >> (16 - prec)) << shift;
}

// The colormap's own colours, for the nearest-colour search of a full map.
const std::vector<GdkColor> &colormap_colors(VorlaColorContext *cc) {
  auto &colors = cc->priv->colormap_colors;
  // An empty vector means not queried yet. A visual with no colormap entries leaves it empty, and
  // the nearest search then answers pixel 0.
  if (colors.empty()) {
    gint n = cc->visual->colormap_size;
    if (n > 256) n = 256;
    colors.resize(size_t(n > 0 ? n : 0));
    // The query fills in the components only: the pixel is set here.
    for (gint i = 0; i < n; i++) {
      gdk_colormap_query_color(cc->colormap, gulong(i), &colors[size_t(i)]);
      colors[size_t(i)].pixel = guint32(i);
    }
  }
  return colors;
}

gulong nearest_colormap_pixel(VorlaColorContext *cc, gushort r, gushort g, gushort b) {
  // With 16-bit components a squared distance can reach 3 * 65535 * 65535, about 12.9 billion,
  // which is too much for 32 bits.
  gint64 best = LLONG_MAX;
  gulong pixel = 0;
  for (const GdkColor &c : colormap_colors(cc)) {
    gint64 dr = gint64(c.red) - r, dg = gint64(c.green) - g, db = gint64(c.blue) - b;
    gint64 d = dr * dr + dg * dg + db * db;
    if (d < best) {
      best = d;
      pixel = c.pixel;
    }
  }
  return pixel;
}

// Allocates the colour in the colormap, or takes the nearest one it holds.
bool alloc_pixel(VorlaColorContext *cc, gushort r, gushort g, gushort b, gulong *pixel) {
  guint64 key = colour_key(r, g, b);
  auto it = cc->priv->pixels.find(key);
  if (it != cc->priv->pixels.end()) {
    *pixel = it->second;
    return true;
  }
  GdkColor color = {0, r, g, b};
  // The last FALSE turns off GDK's own best match, so a full colormap shows up as a failure and
  // the search below picks the substitute.
  if (gdk_colormap_alloc_color(cc->colormap, &color, FALSE, FALSE)) {
    // Only real allocations are recorded. A nearest match is a cell this context does not own and
    // must not free.
    cc->priv->allocated.push_back(color);
    cc->num_allocated++;
    *pixel = color.pixel;
  } else if (cc->visual->colormap_size > 0) {
    *pixel = nearest_colormap_pixel(cc, r, g, b);
  } else {
    return false;
  }
  // Substitutes are remembered as well, so asking again for a colour that did not fit repeats
  // neither the failed allocation nor the search.
  cc->priv->pixels[key] = *pixel;
  return true;
}

// Works on the 0..255 scale of the palette entries, where the largest distance between two colours
// is 195075 and an int is enough.
gint squared_distance(const GdkColor &c, gint r, gint g, gint b) {
  gint dr = r - c.red, dg = g - c.green, db = b - c.blue;
  return dr * dr + dg * dg + db * db;
}

// On a tie the lowest index wins, and an exact match ends the search. An empty palette gives index
// 0, which refers to no entry, so callers must rule that case out first.
gint nearest_palette_index(const VorlaColorContext *cc, gint r, gint g, gint b) {
  gint best = INT_MAX, index = 0;
  for (gint i = 0; i < cc->num_palette; i++) {
    gint d = squared_distance(cc->palette[i], r, g, b);
    if (d < best) {
      best = d;
      index = i;
      if (d == 0) break;
    }
  }
  return index;
}

}  // namespace

// ---------------------------------------------------------------------------
// The record

VorlaColorContextMode vorla_color_context_visual_mode(const GdkVisual *visual) {
  // The order matters: a one-bit gray visual must be caught by the depth test before the gray
  // test. What is left over, such as a pseudo-colour visual, goes through colormap allocation
  // unchanged.
  if (visual->type == GDK_VISUAL_TRUE_COLOR) return VORLA_CC_MODE_TRUE;
  if (visual->depth == 1) return VORLA_CC_MODE_BW;
  if (visual->type == GDK_VISUAL_STATIC_GRAY || visual->type == GDK_VISUAL_GRAYSCALE)
    return VORLA_CC_MODE_MY_GRAY;
  return VORLA_CC_MODE_UNDEFINED;
}

// Takes a reference on the colormap but only stores the visual's pointer, so the visual must
// outlive the context.
VorlaColorContext *vorla_color_context_new(GdkVisual *visual, GdkColormap *colormap) {
  auto *cc = g_new0(VorlaColorContext, 1);
  cc->priv = new VorlaColorContextPrivate;
  cc->visual = visual;
  cc->colormap = GDK_COLORMAP(g_object_ref(colormap));
  cc->mode = vorla_color_context_visual_mode(visual);
  // The shift is limited because 1 << 31 does not fit a gint; a depth of 24 gives 16777216
  // colours.
  if (cc->mode == VORLA_CC_MODE_TRUE)
    cc->num_colors = visual->depth >= 31 ? G_MAXINT : 1 << visual->depth;
  else
    cc->num_colors = visual->colormap_size;
  // Black and white are had once here, because try_pixel only chooses between these two pixels in
  // this mode.
  if (cc->mode == VORLA_CC_MODE_BW) {
    cc->num_colors = 2;
    GdkColor black = {0, 0, 0, 0}, white = {0, 0xffff, 0xffff, 0xffff};
    alloc_pixel(cc, black.red, black.green, black.blue, &cc->priv->black);
    alloc_pixel(cc, white.red, white.green, white.blue, &cc->priv->white);
  }
  return cc;
}

// The pixels go back first, since that needs both the colormap reference and the private record
// released further down. NULL is accepted.
void vorla_color_context_free(VorlaColorContext *cc) {
  if (!cc) return;
  vorla_color_context_free_pixels(cc);
  vorla_color_context_free_dither(cc);
  g_free(cc->palette);
  g_object_unref(cc->colormap);
  delete cc->priv;
  g_free(cc);
}

gboolean vorla_color_context_try_pixel(VorlaColorContext *cc, gushort red, gushort green,
                                       gushort blue, gulong *pixel) {
  // TrueColor, black-and-white and palette modes answer from what the context holds, without
  // asking the colormap; the others end in alloc_pixel.
  switch (cc->mode) {
    case VORLA_CC_MODE_TRUE: {
      GdkVisual *v = cc->visual;
      *pixel = channel(red, v->red_shift, v->red_prec) |
               channel(green, v->green_shift, v->green_prec) |
               channel(blue, v->blue_shift, v->blue_prec);
      return TRUE;
    }
    // The cut is at half intensity: pure green weighs 38665 and turns white, pure red weighs 19660
    // and turns black.
    case VORLA_CC_MODE_BW:
      *pixel = intensity(red, green, blue) > 0x7fff ? cc->priv->white : cc->priv->black;
      return TRUE;
    // Equal components make colours of the same intensity share one cache entry and one colormap
    // cell.
    case VORLA_CC_MODE_MY_GRAY: red = green = blue = intensity(red, green, blue); break;
    // Palette entries keep 8-bit components, so the 16-bit request is cut to its high bytes before
    // the search.
    case VORLA_CC_MODE_PALETTE:
      *pixel = cc->palette[nearest_palette_index(cc, red >> 8, green >> 8, blue >> 8)].pixel;
      return TRUE;
    default: break;
  }
  *pixel = 0;
  return alloc_pixel(cc, red, green, blue, pixel);
}

// ---------------------------------------------------------------------------
// The canvas's calls

gulong vorla_color_context_get_pixel(VorlaColorContext *cc, gushort red, gushort green,
                                     gushort blue) {
  // A failure also reads as pixel 0; a caller that must tell the two apart uses
  // vorla_color_context_try_pixel.
  gulong pixel = 0;
  vorla_color_context_try_pixel(cc, red, green, blue, &pixel);
  return pixel;
}

// The context's own allocation shows the colour itself on a colormap
// (GdkRGB's would take its cube's nearest, and keep the cube's cells in the
// colormap the screen's clients share), and gives it back with the context.
gulong vorla_color_context_rgba_pixel(VorlaColorContext *cc, guint32 rgba) {
  // Multiplying by 0x101 repeats the byte, so 0x80 becomes 0x8080 and 0xff the full 0xffff. The
  // lowest byte of rgba is ignored.
  return vorla_color_context_get_pixel(cc, static_cast<gushort>(((rgba >> 24) & 0xff) * 0x101),
                                       static_cast<gushort>(((rgba >> 16) & 0xff) * 0x101),
                                       static_cast<gushort>(((rgba >> 8) & 0xff) * 0x101));
}

// The caller sets color->pixel beforehand. Only the components are copied back, because the query
// does not fill in the pixel of result.
void vorla_color_context_query_color(VorlaColorContext *cc, GdkColor *color) {
  GdkColor result;
  gdk_colormap_query_color(cc->colormap, color->pixel, &result);
  color->red = result.red;
  color->green = result.green;
  color->blue = result.blue;
}

// ---------------------------------------------------------------------------
// The HTML widget's and its images' calls

void vorla_color_context_get_pixels(VorlaColorContext *cc, const gushort *reds,
                                    const gushort *greens, const gushort *blues, gint count,
                                    gulong *pixels, gint *allocated) {
  vorla_color_context_get_pixels_incremental(cc, reds, greens, blues, count, nullptr, pixels,
                                             allocated);
}

void vorla_color_context_get_pixels_incremental(VorlaColorContext *cc, const gushort *reds,
                                                const gushort *greens, const gushort *blues,
                                                gint count, const guchar *used, gulong *pixels,
                                                gint *allocated) {
  gint got = 0;
  for (gint i = 0; i < count; i++) {
    // Entries marked unused cost no allocation, get pixel 0 and are left out of the count.
    if (used && !used[i]) {
      pixels[i] = 0;
      continue;
    }
    // Nearest matches count as successes too, so the total is not the number of colormap cells
    // taken.
    if (vorla_color_context_try_pixel(cc, reds[i], greens[i], blues[i], &pixels[i])) got++;
  }
  if (allocated) *allocated = got;
}

gint vorla_color_context_add_palette(VorlaColorContext *cc, const GdkColor *palette, gint count) {
  // The dither table holds indices into the old palette and must go with it.
  vorla_color_context_free_dither(cc);
  g_free(cc->palette);
  cc->palette = nullptr;
  cc->num_palette = 0;
  // The palette's own pixels are had in the mode the visual gives.
  cc->mode = vorla_color_context_visual_mode(cc->visual);
  if (count <= 0 || palette == nullptr) return 0;
  if (count > 256) count = 256;
  cc->palette = g_new0(GdkColor, count);
  for (gint i = 0; i < count; i++) {
    GdkColor &entry = cc->palette[i];
    // Only the low byte is kept, so callers pass components of 0..255, not GDK's usual 16-bit
    // range.
    entry.red = palette[i].red & 0xff;
    entry.green = palette[i].green & 0xff;
    entry.blue = palette[i].blue & 0xff;
    gulong pixel = 0;
    vorla_color_context_try_pixel(cc, gushort(entry.red * 257), gushort(entry.green * 257),
                                  gushort(entry.blue * 257), &pixel);
    entry.pixel = guint32(pixel);
  }
  // Count and mode change only once every entry has its pixel; in palette mode try_pixel would
  // search the half-filled palette instead.
  cc->num_palette = count;
  cc->mode = VORLA_CC_MODE_PALETTE;
  return count;
}

// Precomputes the nearest entry and its error for 32768 colours, so a lookup needs no palette
// search. A second call refills the same block.
void vorla_color_context_init_dither(VorlaColorContext *cc) {
  if (cc->num_palette <= 0) return;
  if (!cc->fast_dither) cc->fast_dither = g_new(VorlaColorContextDither, 1);
  VorlaColorContextDither *d = cc->fast_dither;
  for (gint r = 0; r < 32; r++)
    for (gint g = 0; g < 32; g++)
      for (gint b = 0; b < 32; b++) {
        // The five bits widened back to 0..255 (the top bits repeated).
        gint rr = (r << 3) | (r >> 2), gg = (g << 3) | (g >> 2), bb = (b << 3) | (b >> 2);
        // Five bits 16 widen to 132 and 31 to 255, so the table reaches full white.
        gint index = nearest_palette_index(cc, rr, gg, bb);
        d->fast_rgb[r][g][b] = guchar(index);
        // The error is wanted minus found: 132 against an entry of 120 stores 12, the amount still
        // missing.
        d->fast_err[r][g][b] = rr - cc->palette[index].red;
        d->fast_erg[r][g][b] = gg - cc->palette[index].green;
        d->fast_erb[r][g][b] = bb - cc->palette[index].blue;
      }
}

void vorla_color_context_free_dither(VorlaColorContext *cc) {
  g_free(cc->fast_dither);
  cc->fast_dither = nullptr;
}

guchar vorla_color_context_get_index_from_palette(VorlaColorContext *cc, gint *red, gint *green,
                                                  gint *blue, gboolean *failed) {
  if (cc->num_palette <= 0) {
    if (failed) *failed = TRUE;
    return 0;
  }
  if (failed) *failed = FALSE;
  // The components come in as the wanted colour and leave as the error, with the same sign as the
  // dither table: 200 matched by 180 leaves 20. With no palette they stay untouched.
  gint index = nearest_palette_index(cc, *red, *green, *blue);
  *red -= cc->palette[index].red;
  *green -= cc->palette[index].green;
  *blue -= cc->palette[index].blue;
  return guchar(index);
}

// ---------------------------------------------------------------------------
// The terminal's calls

void vorla_color_context_free_pixels(VorlaColorContext *cc) {
  auto &allocated = cc->priv->allocated;
  if (!allocated.empty())
    gdk_colormap_free_colors(cc->colormap, allocated.data(), gint(allocated.size()));
  // Emptying the list keeps a later call, such as the one in vorla_color_context_free, from giving
  // the same cells back twice.
  allocated.clear();
  // The lookups would hand out the pixels just given back.
  cc->priv->pixels.clear();
}

// ---------------------------------------------------------------------------
// Window backgrounds

void vorla_window_set_background_pixel(GdkWindow *window, gulong pixel) {
  // On visuals other than TrueColor the window gets a window-system window of its own before its
  // background is set.
  if (gdk_drawable_get_visual(window)->type != GDK_VISUAL_TRUE_COLOR)
    gdk_window_ensure_native(window);
  // Only the pixel carries the colour here; the components stay 0.
  GdkColor color = {};
  color.pixel = guint32(pixel);
  gdk_window_set_background(window, &color);
}
