// Colour reduction: full-colour RGB data becomes indices into a colour
// table of at most 256 entries, exactly when it has few enough colours,
// else by median cut or through the fixed 3-3-2 cube with error
// diffusion; an indexed image with too many colours is requantized; and
// an image is mapped onto the widget's dither palette. Every function
// works on a raw image, replacing its indices and colour table.
//
// Each distinct colour is searched for once: the exact path keeps a sorted
// list, the median cut caches the representative of every colour it met,
// and palette mapping caches per colour-table entry.

#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <vector>

#include "images-private.h"
#include "pagrix-debug.h"
#include "pagrix-images.h"
#include "vorla-guard.h"
#include "vorla-color-context.h"

namespace {

// Most distinct colours the median cut takes on. ppm_quant coarsens the components until the
// histogram fits, so a smaller value costs colour precision, not correctness.
constexpr int kMaxHistogram = 0x7FFF;

int clamp255(int v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

// Takes ownership of cmap and frees the table it replaces, so the new table must come from the
// malloc family and must not be the one raw already holds.
void replace_cmap(PagrixRawImage *raw, GdkColor *cmap, int n) {
  free(raw->cmap);
  raw->cmap = cmap;
  raw->cmap_size = n;
}

// Red sits in the top bits, so sorting packed values sorts by red, then green, then blue. The top
// byte is zero, which lets 0xFFFFFFFF stand for "no colour" below.
guint32 rgb_at(const guint8 *p) { return guint32(p[0]) << 16 | guint32(p[1]) << 8 | p[2]; }

// The colour table of a list of packed colours, in the list's order.
void replace_cmap_by_list(PagrixRawImage *raw, const std::vector<guint32> &list) {
  GdkColor *cmap = pagrix_new_cmap(int(list.size()));
  for (size_t i = 0; i < list.size(); i++) {
    cmap[i].red = guint16(list[i] >> 16);
    cmap[i].green = guint16((list[i] >> 8) & 0xFF);
    cmap[i].blue = guint16(list[i] & 0xFF);
  }
  replace_cmap(raw, cmap, int(list.size()));
}

// An open-addressing table from 24-bit colours to a value; the table
// doubles before it is half full.
class ColorTable {
 public:
  // The capacity must be a power of two, since find turns a hash into a slot with a mask.
  explicit ColorTable(size_t capacity = 1 << 16) { resize(capacity); }
  // The slot of the colour; *fresh when it was not there.
  int *find(guint32 rgb, bool *fresh) {
    // Checked before the lookup, so even a search for a known colour may rebuild the table: a
    // returned pointer holds only until the next find. The free slots this keeps are also what
    // ends the probe loop on a miss.
    if ((used_ + 1) * 2 > keys_.size()) grow();
    size_t mask = keys_.size() - 1;
    size_t i = hash(rgb) & mask;
    while (keys_[i] != kEmpty) {
      if (keys_[i] == rgb) {
        *fresh = false;
        return &values_[i];
      }
      i = (i + 1) & mask;
    }
    keys_[i] = rgb;
    // A new colour starts at zero, so a caller that counts can increment the slot without looking
    // at fresh.
    values_[i] = 0;
    used_++;
    *fresh = true;
    return &values_[i];
  }
  size_t size() const { return used_; }
  template <typename F>
  void each(F f) const {
    for (size_t i = 0; i < keys_.size(); i++)
      if (keys_[i] != kEmpty) f(keys_[i], values_[i]);
  }

 private:
  static constexpr guint32 kEmpty = 0xFFFFFFFFu;
  // The product wraps at 32 bits; dropping the low 8 bits lets the mask pick from the better mixed
  // middle ones.
  static size_t hash(guint32 v) { return size_t((v * 2654435761u) >> 8); }
  void resize(size_t n) {
    keys_.assign(n, kEmpty);
    values_.assign(n, 0);
    used_ = 0;
  }
  void grow() {
    std::vector<guint32> keys;
    std::vector<int> values;
    // The old arrays are moved out first, because resize clears the members. Reinserting through
    // find cannot trigger another grow, as the doubled table ends up only about a quarter full.
    keys.swap(keys_);
    values.swap(values_);
    resize(keys.size() * 2);
    for (size_t i = 0; i < keys.size(); i++)
      if (keys[i] != kEmpty) {
        bool fresh;
        *find(keys[i], &fresh) = values[i];
      }
  }
  std::vector<guint32> keys_;
  std::vector<int> values_;
  size_t used_ = 0;
};

// One distinct colour, its components in the scale ppm_quant has reached (0 to maxval), and the
// number of pixels having it.
struct HistEntry {
  int r, g, b;
  int count;
};

// A run of histogram entries, from first on, with the sum of their counts in pixels. The boxes
// together cover the histogram without overlap, so sorting inside one box leaves the others
// intact.
struct Box {
  int first, colors;
  long pixels;
};

// The histogram of the pixels, or false when it has more than limit colours.
bool colorHistogram(const guint8 *pix, size_t n, std::vector<HistEntry> *hist, int limit) {
  ColorTable table;
  guint32 last = 0xFFFFFFFFu;
  int *last_slot = nullptr;
  for (size_t i = 0; i < n; i++, pix += 3) {
    guint32 rgb = rgb_at(pix);
    // Runs of equal pixels skip the table. The starting value matches no 24-bit colour, so
    // last_slot is set before its first use, and it is renewed after every find because a find may
    // move the slots.
    if (rgb == last) {
      (*last_slot)++;
      continue;
    }
    bool fresh;
    int *slot = table.find(rgb, &fresh);
    // Gives up at the first colour over the limit, before hist is touched.
    if (fresh && table.size() > size_t(limit)) return false;
    (*slot)++;
    last = rgb;
    last_slot = slot;
  }
  hist->clear();
  hist->reserve(table.size());
  table.each([&](guint32 rgb, int count) {
    hist->push_back({int(rgb >> 16), int((rgb >> 8) & 0xFF), int(rgb & 0xFF), count});
  });
  // A fixed order, whatever the table's: ties in the sorts below then fall
  // the same way on every run.
  std::sort(hist->begin(), hist->end(), [](const HistEntry &a, const HistEntry &b) {
    return (a.r << 16 | a.g << 8 | a.b) < (b.r << 16 | b.g << 8 | b.b);
  });
  return true;
}

// The wanted representative colours by median cut; colours of boxes never
// made stay black.
std::vector<HistEntry> medianCut(std::vector<HistEntry> &hist, long pixels, int maxval,
                                 int wanted) {
  std::vector<Box> boxes;
  boxes.push_back({0, int(hist.size()), pixels});
  while (int(boxes.size()) < wanted) {
    int bi = -1;
    // The boxes are sorted by falling pixel count, so the first one with several colours is the
    // most populous that can still be split. When none is left, fewer boxes than wanted come out.
    for (size_t i = 0; i < boxes.size(); i++)
      if (boxes[i].colors > 1) {
        bi = int(i);
        break;
      }
    if (bi < 0) break;
    Box &box = boxes[size_t(bi)];
    auto first = hist.begin() + box.first;
    auto last = first + box.colors;
    int minr = 255, ming = 255, minb = 255, maxr = 0, maxg = 0, maxb = 0;
    for (auto it = first; it != last; ++it) {
      minr = std::min(minr, it->r), maxr = std::max(maxr, it->r);
      ming = std::min(ming, it->g), maxg = std::max(maxg, it->g);
      minb = std::min(minb, it->b), maxb = std::max(maxb, it->b);
    }
    // The spread of each component is weighted by its share in brightness. Ranges of 100 red, 60
    // green and 200 blue give 7700, 9000 and 5800, so the box is cut along green. Ties go to red,
    // then green.
    long sr = long(maxr - minr) * 77, sg = long(maxg - ming) * 150, sb = long(maxb - minb) * 29;
    auto key = [](const HistEntry &e, int c) { return c == 0 ? e.r : c == 1 ? e.g : e.b; };
    int c = (sr >= sg && sr >= sb) ? 0 : (sg >= sb ? 1 : 2);
    std::stable_sort(first, last,
                     [&](const HistEntry &a, const HistEntry &b) { return key(a, c) < key(b, c); });
    long lower = first->count;
    int i = 1;
    // Starting at one entry and stopping before the last leaves both halves with at least one
    // colour. With counts 2, 3, 4, 1 and 10 pixels, lower goes from 2 to 5 and stops, giving two
    // colours on each side.
    while (i < box.colors - 1 && lower < box.pixels / 2) {
      lower += (first + i)->count;
      i++;
    }
    Box rest = {box.first + i, box.colors - i, box.pixels - lower};
    // box refers into the vector, so it must be shrunk before push_back, which may move the
    // elements.
    box.colors = i;
    box.pixels = lower;
    boxes.push_back(rest);
    std::stable_sort(boxes.begin(), boxes.end(),
                     [](const Box &a, const Box &b) { return a.pixels > b.pixels; });
  }
  // Black fillers remain only when each box is down to one colour. Every colour then has an exact
  // match at a lower index, so nearest never picks a filler.
  std::vector<HistEntry> colors(size_t(wanted), HistEntry{0, 0, 0, 0});
  for (size_t bi = 0; bi < boxes.size(); bi++) {
    long r = 0, g = 0, b = 0, sum = 0;
    for (int i = 0; i < boxes[bi].colors; i++) {
      const HistEntry &e = hist[size_t(boxes[bi].first + i)];
      // The representative is the mean weighted by pixel count: red 10 on three pixels and red 20
      // on one give 50 / 4 = 12.
      r += long(e.r) * e.count;
      g += long(e.g) * e.count;
      b += long(e.b) * e.count;
      sum += e.count;
    }
    // Only an image without pixels gets here with a zero sum; its single box is empty.
    if (sum == 0) sum = 1;
    colors[bi] = {int(std::min(long(maxval), r / sum)), int(std::min(long(maxval), g / sum)),
                  int(std::min(long(maxval), b / sum)), 0};
  }
  return colors;
}

int nearest(const std::vector<HistEntry> &colors, int r, int g, int b) {
  // Larger than any possible distance, which is at most 3 * 255 * 255 = 195075. On equal distances
  // the lower index wins.
  long best = 2000000000L;
  int index = 0;
  for (size_t i = 0; i < colors.size(); i++) {
    long dr = r - colors[i].r, dg = g - colors[i].g, db = b - colors[i].b;
    long d = dr * dr + dg * dg + db * db;
    if (d < best) {
      best = d;
      index = int(i);
    }
  }
  return index;
}

// Spreads an error over the neighbours with the Floyd-Steinberg weights:
// 7/16 right, 3/16 below-left, 5/16 below, 1/16 below-right.
void diffuse(int *cur, int *next, int x, int width, bool has_next, const int err[3]) {
  // Each share is truncated towards zero, so a little error is lost: 20 passes on 8, 3, 6 and 1,
  // which is 18. Shares that would fall outside the row or below the last row are dropped.
  for (int k = 0; k < 3; k++) {
    int e = err[k];
    if (x + 1 < width) cur[(x + 1) * 3 + k] += e * 7 / 16;
    if (has_next) {
      next[x * 3 + k] += e * 5 / 16;
      if (x > 0) next[(x - 1) * 3 + k] += e * 3 / 16;
      if (x + 1 < width) next[(x + 1) * 3 + k] += e * 1 / 16;
    }
  }
}

// Indices are single bytes, so a limit that is zero, negative or above 256 means 256.
int wanted_colors(int limit) { return limit <= 0 || limit > 256 ? 256 : limit; }

}  // namespace

/* ------------------------------------------------------ raw images */

PagrixRawImage *pagrix_new_raw_image(int width, int height) {
  auto *raw =
      static_cast<PagrixRawImage *>(__wzl_calloc(1, sizeof(PagrixRawImage), __FILE__, __LINE__));
  raw->width = width;
  raw->height = height;
  raw->transparent_index = -1;
  // The extra byte keeps the allocation non-empty for an image of no pixels. Multiplying as size_t
  // avoids overflowing int on large images.
  raw->data = static_cast<guint8 *>(
      __wzl_calloc(size_t(width) * size_t(height) + 1, 1, __FILE__, __LINE__));
  return raw;
}

// Each pixel field is preset to the entry's own index; the callers here fill in only the colours.
// At least one entry is allocated, even for n of zero.
GdkColor *pagrix_new_cmap(int n) {
  auto *cmap = static_cast<GdkColor *>(
      __wzl_calloc(size_t(n > 0 ? n : 1), sizeof(GdkColor), __FILE__, __LINE__));
  for (int i = 0; i < n; i++) cmap[i].pixel = gulong(i);
  return cmap;
}

void _PagrixFreeRawImage(PagrixRawImage *raw) {
  if (!raw) return;
  free(raw->data);
  free(raw->cmap);
  free(raw);
}

/* ------------------------------------------------- the reductions */

void pagrix_cube_color(int i, int *red, int *green, int *blue) {
  *red = ((i & 0xE0) * 255 + 112) / 224;
  *green = (((i / 4) & 7) * 8160 + 112) / 224;
  *blue = ((i & 3) * 16320 + 96) / 192;
}

// The first pass only collects the sorted colours, the second writes the indices. A FALSE for too
// many colours therefore leaves raw unchanged, and _PagrixConvert24to8 can go on to another
// reduction.
gboolean QuickRGB(const guint8 *rgb, PagrixRawImage *raw, int max_colors) try {
  size_t limit = size_t(wanted_colors(max_colors));
  std::vector<guint32> list;
  list.reserve(limit);
  size_t n = size_t(raw->width) * size_t(raw->height);
  guint32 last = 0xFFFFFFFFu;
  const guint8 *p = rgb;
  for (size_t i = 0; i < n; i++, p += 3) {
    guint32 v = rgb_at(p);
    if (v == last) continue;
    last = v;
    auto it = std::lower_bound(list.begin(), list.end(), v);
    if (it != list.end() && *it == v) continue;
    // Tested only for a colour not yet listed, so an image with exactly limit colours still
    // succeeds.
    if (list.size() >= limit) return FALSE;
    list.insert(it, v);
  }
  last = 0xFFFFFFFFu;
  guint8 index = 0;
  p = rgb;
  for (size_t i = 0; i < n; i++, p += 3) {
    guint32 v = rgb_at(p);
    if (v != last) {
      index = guint8(std::lower_bound(list.begin(), list.end(), v) - list.begin());
      last = v;
    }
    raw->data[i] = index;
  }
  replace_cmap_by_list(raw, list);
  return TRUE;
} catch (...) {
  return vorla::caught(__func__, FALSE);
}

void QuickQuantize(const guint8 *rgb, PagrixRawImage *raw) try {
  GdkColor *cmap = pagrix_new_cmap(256);
  int cube[256][3];
  for (int i = 0; i < 256; i++) {
    pagrix_cube_color(i, &cube[i][0], &cube[i][1], &cube[i][2]);
    cmap[i].red = guint16(cube[i][0]);
    cmap[i].green = guint16(cube[i][1]);
    cmap[i].blue = guint16(cube[i][2]);
  }
  replace_cmap(raw, cmap, 256);
  int width = raw->width, height = raw->height;
  // The rows are ints because pixel values plus diffused errors can leave the byte range.
  std::vector<int> cur(size_t(width) * 3), next(size_t(width) * 3);
  auto load = [&](std::vector<int> &row, int y) {
    const guint8 *p = rgb + size_t(y) * size_t(width) * 3;
    for (size_t i = 0; i < row.size(); i++) row[i] = p[i];
  };
  load(cur, 0);
  for (int y = 0; y < height; y++) {
    bool has_next = y + 1 < height;
    // Must precede the pixel loop: it overwrites what the swap left in next, and diffuse then adds
    // errors to the fresh values.
    if (has_next) load(next, y + 1);
    guint8 *out = raw->data + size_t(y) * size_t(width);
    for (int x = 0; x < width; x++) {
      int r = clamp255(cur[size_t(x) * 3]), g = clamp255(cur[size_t(x) * 3 + 1]),
          b = clamp255(cur[size_t(x) * 3 + 2]);
      // Three bits of red, three of green, two of blue. For (200, 100, 50) this is 192 + 12 + 0 =
      // 204, whose cube colour is (219, 109, 0), so the errors are -19, -9 and 50.
      int index = (r & 0xE0) | ((g & 0xE0) / 8) | (b / 64);
      out[x] = guint8(index);
      int err[3] = {r - cube[index][0], g - cube[index][1], b - cube[index][2]};
      diffuse(cur.data(), next.data(), x, width, has_next, err);
    }
    cur.swap(next);
  }
} catch (...) {
  vorla::caught(__func__);
}

// rows, when given, holds one pointer to a block of all rows (width x 3
// bytes each, top to bottom); it and its block are freed here.
void ppm_quant(const guint8 *rgb, guint8 **rows, PagrixRawImage *raw, int wanted) try {
  size_t n = size_t(raw->width) * size_t(raw->height);
  guint8 *pix;
  // Coarsening rewrites the pixels in place, so the caller's rgb is copied, while a block handed
  // over in rows is used directly.
  if (rows) {
    pix = rows[0];
  } else {
    pix = static_cast<guint8 *>(__wzl_malloc(n * 3 + 1, __FILE__, __LINE__));
    memcpy(pix, rgb, n * 3);
  }
  wanted = wanted_colors(wanted);
  int maxval = 255;
  std::vector<HistEntry> hist;
  // Each round halves the scale: 255, 127, 63, 31, 15. It ends at 15 at the latest, where only 16
  // * 16 * 16 = 4096 colours exist; at 31 there could still be 32768, one too many.
  while (!colorHistogram(pix, n, &hist, kMaxHistogram)) {
    int newval = maxval / 2;
    // The components of a coarser histogram, once per value.
    guint8 scale[256];
    for (int v = 0; v < 256; v++) scale[v] = guint8(v * newval / maxval);
    for (size_t i = 0; i < n * 3; i++) pix[i] = scale[pix[i]];
    maxval = newval;
  }
  std::vector<HistEntry> colors = medianCut(hist, long(n), maxval, wanted);
  // Here the table's values are indices into colors, not counts.
  ColorTable cache;
  guint32 last = 0xFFFFFFFFu;
  int index = 0;
  const guint8 *p = pix;
  for (size_t i = 0; i < n; i++, p += 3) {
    guint32 v = rgb_at(p);
    if (v != last) {
      bool fresh;
      int *slot = cache.find(v, &fresh);
      if (fresh) *slot = nearest(colors, p[0], p[1], p[2]);
      index = *slot;
      last = v;
    }
    raw->data[i] = guint8(index);
  }
  free(pix);
  free(rows);
  GdkColor *cmap = pagrix_new_cmap(wanted);
  for (int i = 0; i < wanted; i++) {
    // Brings the components back to 0-255. After one coarsening round a red of 200 was stored as
    // 99 and returns as 198.
    cmap[i].red = guint16(colors[size_t(i)].r * 255 / maxval);
    cmap[i].green = guint16(colors[size_t(i)].g * 255 / maxval);
    cmap[i].blue = guint16(colors[size_t(i)].b * 255 / maxval);
  }
  replace_cmap(raw, cmap, wanted);
} catch (...) {
  vorla::caught(__func__);
}

// Modes 0 and 1 try the exact table first, unless color_class is 3. After that, modes 1 and 3 use
// the median cut and the others the cube, which always installs 256 entries whatever max_colors
// says.
void _PagrixConvert24to8(guint8 *data, PagrixRawImage *raw, int max_colors, guint8 mode) {
  if ((mode == 0 || mode == 1) && raw->color_class != 3 && QuickRGB(data, raw, max_colors)) return;
  if (mode == 1 || mode == 3)
    ppm_quant(data, nullptr, raw, max_colors);
  else
    QuickQuantize(data, raw);
}

void _PagrixQuantizeImage(PagrixRawImage *raw, int max_colors) {
  size_t n = size_t(raw->width) * size_t(raw->height);
  auto **rows = static_cast<guint8 **>(__wzl_malloc(sizeof(guint8 *), __FILE__, __LINE__));
  rows[0] = static_cast<guint8 *>(__wzl_malloc(n * 3 + 1, __FILE__, __LINE__));
  guint8 table[256][3];
  // Indices beyond the colour table expand to black.
  memset(table, 0, sizeof table);
  for (int i = 0; i < raw->cmap_size && i < 256; i++) {
    table[i][0] = guint8(raw->cmap[i].red & 0xFF);
    table[i][1] = guint8(raw->cmap[i].green & 0xFF);
    table[i][2] = guint8(raw->cmap[i].blue & 0xFF);
  }
  guint8 *out = rows[0];
  for (size_t i = 0; i < n; i++, out += 3) memcpy(out, table[raw->data[i]], 3);
  // ppm_quant takes over rows and its block. It can overwrite the indices in raw because they have
  // already been expanded to RGB.
  ppm_quant(nullptr, rows, raw, max_colors);
}

// Builds an exact, sorted colour table like QuickRGB but without a limit, so it expects at most
// 256 distinct colours: an index is one byte.
void _PagrixPixelizeRGB(guint8 *rgb, PagrixRawImage *raw) try {
  size_t n = size_t(raw->width) * size_t(raw->height);
  if (!raw->data) raw->data = static_cast<guint8 *>(__wzl_calloc(n + 1, 1, __FILE__, __LINE__));
  std::vector<guint32> list;
  list.reserve(256);
  const guint8 *p = rgb;
  for (size_t i = 0; i < n; i++, p += 3) {
    guint32 v = rgb_at(p);
    auto it = std::lower_bound(list.begin(), list.end(), v);
    if (it == list.end() || *it != v) list.insert(it, v);
  }
  p = rgb;
  for (size_t i = 0; i < n; i++, p += 3)
    raw->data[i] = guint8(std::lower_bound(list.begin(), list.end(), rgb_at(p)) - list.begin());
  replace_cmap_by_list(raw, list);
} catch (...) {
  vorla::caught(__func__);
}

// Modes 0 and 3 search the palette, 1 and 2 use the precomputed tables; 1 and 3 also diffuse the
// error. A higher mode or a missing palette leaves the image as it was.
void _PagrixDitherImage(GtkPagrix *html, PagrixRawImage *raw) try {
  int mode = html->dithering;
  VorlaColorContext *cc = html->xcc;
  if (mode > 3 || !cc || !cc->palette || cc->num_palette <= 0) return;
  if ((mode == 1 || mode == 2) && !cc->fast_dither) vorla_color_context_init_dither(cc);
  size_t n = size_t(raw->width) * size_t(raw->height);
  auto entry = [&](int index, int *r, int *g, int *b) {
    if (index < raw->cmap_size) {
      *r = raw->cmap[index].red & 0xFF;
      *g = raw->cmap[index].green & 0xFF;
      *b = raw->cmap[index].blue & 0xFF;
    } else {
      *r = *g = *b = 0;
    }
  };
  if (mode == 0 || mode == 2) {
    // Without diffusion the result depends on the old index alone, so each index is looked up
    // once; -1 marks one not yet seen.
    int cache[256];
    for (int &c : cache) c = -1;
    for (size_t i = 0; i < n; i++) {
      int index = raw->data[i];
      if (cache[index] < 0) {
        int r, g, b;
        entry(index, &r, &g, &b);
        if (mode == 0) {
          gboolean failed;
          cache[index] = vorla_color_context_get_index_from_palette(cc, &r, &g, &b, &failed);
        } else {
          cache[index] = cc->fast_dither->fast_rgb[r / 8][g / 8][b / 8];
        }
      }
      raw->data[i] = guint8(cache[index]);
    }
  } else {
    int width = raw->width;
    std::vector<int> cur(size_t(width) * 3), next(size_t(width) * 3);
    for (int y = 0; y < raw->height; y++) {
      bool has_next = y + 1 < raw->height;
      // Unlike in QuickQuantize, these rows hold only errors, not pixels. After the swap next
      // still has the errors of a finished row, which must be cleared before new ones are added.
      std::fill(next.begin(), next.end(), 0);
      guint8 *row = raw->data + size_t(y) * size_t(width);
      for (int x = 0; x < width; x++) {
        int r, g, b;
        entry(row[x], &r, &g, &b);
        r = clamp255(r + cur[size_t(x) * 3]);
        g = clamp255(g + cur[size_t(x) * 3 + 1]);
        b = clamp255(b + cur[size_t(x) * 3 + 2]);
        int err[3];
        if (mode == 1) {
          const VorlaColorContextDither *d = cc->fast_dither;
          row[x] = d->fast_rgb[r / 8][g / 8][b / 8];
          err[0] = d->fast_err[r / 8][g / 8][b / 8];
          err[1] = d->fast_erg[r / 8][g / 8][b / 8];
          err[2] = d->fast_erb[r / 8][g / 8][b / 8];
        } else {
          gboolean failed;
          row[x] = vorla_color_context_get_index_from_palette(cc, &r, &g, &b, &failed);
          // The lookup gets r, g and b by address, and what it leaves in them is diffused as the
          // error.
          err[0] = r, err[1] = g, err[2] = b;
        }
        diffuse(cur.data(), next.data(), x, width, has_next, err);
      }
      cur.swap(next);
    }
  }
  // The table is replaced only after the loops, since entry reads the old one for every pixel
  // still to be mapped.
  GdkColor *cmap = pagrix_new_cmap(cc->num_palette);
  for (int i = 0; i < cc->num_palette; i++) {
    cmap[i].red = cc->palette[i].red;
    cmap[i].green = cc->palette[i].green;
    cmap[i].blue = cc->palette[i].blue;
  }
  replace_cmap(raw, cmap, cc->num_palette);
} catch (...) {
  vorla::caught(__func__);
}
