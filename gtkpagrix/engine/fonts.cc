// Fonts and the per-display font cache. A wanted font is named by an XLFD
// name built from a family specification, weight, slant, size, the
// display's resolution and the character set; the search tries weaker
// weights, other slants and any character set in a fixed order and
// remembers a substitute under the name that was wanted, so each wanted
// name costs one search and every later request one tree lookup.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "gtk-pagrix.h"
#include "pagrix-debug.h"
#include "pagrix-fonts.h"
#include "pagrix-parse.h"
#include "pagrix-private.h"
#include "vorla-guard.h"

// Resolves a wanted font to a loaded one through a cache per display, a binary tree that the
// widgets of that display share. _PagrixSelectFontCache has to come first for a widget: it finds
// or makes the cache, refills the process-wide size tables below from that widget's settings and
// sets the default font. The loaders then turn a tag or a list of faces into family, size and
// style, and query_font walks the candidate names, asking the tree before the X server. Fonts
// belong to the cache, not to the caller, and are released when the last listed widget leaves it.
int PAGRIX_FN_SIZES[8];
int PAGRIX_FN_FIXED_SIZES[2];
int PAGRIX_BASEFONT_SIZES[7];

namespace {

// Sizes are in tenths of a point, the unit of the point size field in an XLFD name, so 140 asks
// for 14 points. Each entry replaces the setting of the same position when that is absent or out
// of range.
const int kFallbackSizes[8] = {140, 80, 240, 180, 160, 140, 120, 100};
const int kFallbackFixedSizes[2] = {120, 80};
const guint8 kDefaultStyle = PAGRIX_FONT_MEDIUM | PAGRIX_FONT_REGULAR | PAGRIX_FONT_SCALABLE;
const guint8 kHeadingStyle = PAGRIX_FONT_BOLD | PAGRIX_FONT_SCALABLE;
// The style bits a nested element keeps from the font around it: bold inside italic gives both.
const guint8 kInherited = PAGRIX_FONT_BOLD | PAGRIX_FONT_ITALIC;
// Longest family specification and face name used from the settings and
// the document; an XLFD name is far shorter anyway.
const size_t kMaxFamily = 511;
const size_t kMaxFaceName = 127;
const size_t kMaxSizeList = 63;

// A node is identified by name and style together. A real font's node owns the whole record; a
// mapping's node owns only the record itself and its name, while face and gdk_font are shared with
// the font it maps to.
struct CacheNode {
  PagrixFont *font;
  const char *name;  // the font's own name
  bool is_map;
  // The real font a mapping stands for, owned by its own node in the same tree; null for a real
  // font.
  PagrixFont *map_to;
  CacheNode *left = nullptr, *right = nullptr;
};

// One exists for each display in use, linked from master_cache. It lives as long as its widget
// list has an entry, so the plain widget pointers in it must be taken out before a widget goes
// away.
struct FontCache {
  // Held while the cache lives: its fonts are given back through the
  // display's connection, which a display closed meanwhile keeps until
  // its last reference goes (a widget moved off it leaves the cache later).
  GdkDisplay *display;
  int res_x, res_y;
  CacheNode *fonts = nullptr;
  PagrixFont *default_font = nullptr;
  std::vector<GtkWidget *> widgets;
  FontCache *next = nullptr;
  // Mappings are counted in nentries as well as in nmaps, and each request ends as either a hit or
  // a miss. nlookups counts nodes compared, not searches.
  int nentries = 0, nmaps = 0, nlookups = 0, requests = 0, hits = 0, misses = 0;
};

FontCache *master_cache = nullptr;
FontCache *current_cache = nullptr;
// The widget the size tables and the current cache's default font were
// last made from: another widget of the display has settings of its own.
GtkWidget *tables_widget = nullptr;

#define FONT_WARNING(html, func, ...) \
  __PagrixWarning(GTK_WIDGET(html), __FILE__, __LINE__, func, __VA_ARGS__)

GdkDisplay *display_of(GtkPagrix *html) {
  return html ? gtk_widget_get_display(GTK_WIDGET(html)) : gdk_display_get_default();
}

FontCache *find_cache(GdkDisplay *display) {
  for (FontCache *c = master_cache; c; c = c->next)
    if (c->display == display) return c;
  return nullptr;
}

// The cache every lookup of this widget goes to: the one of its display,
// so that a font is never used on a display it was not loaded on.
FontCache *cache_of(GtkPagrix *html) {
  // A widget whose display has no cache yet falls back to the cache selected last. That may be
  // null too, so callers test the result.
  FontCache *c = find_cache(display_of(html));
  return c ? c : current_cache;
}

// Rounds the measured density to one of the two resolutions used in font names: 1920 pixels over
// 508 mm is about 96 dpi and gives 100, while 86 or less gives 75. A screen that reports no
// physical size counts as 75, which also avoids a division by zero.
int resolution(int pixels, int mm) {
  if (mm <= 0) return 75;
  int dpi = int(pixels / (mm / 25.4));
  return dpi > 86 ? 100 : 75;
}

/* ------------------------------------------------------------ the tree */

CacheNode *cacheFindFont(FontCache *cache, const char *name, guint8 style) {
  CacheNode *node = cache->fonts;
  while (node) {
    cache->nlookups++;
    // Names are compared whole: "...-iso8859-1" must not find "...-iso8859-15".
    int cmp = strcmp(name, node->name);
    if (cmp == 0 && node->font->style == style) return node;
    // An equal name with another style continues to the right. cacheInsertFont places nodes by the
    // same rule, so the two must change together or entries become unreachable.
    node = cmp < 0 ? node->left : node->right;
  }
  return nullptr;
}

// Takes ownership of the record only when it links a new node; on a duplicate the tree is
// unchanged. The tree is never rebalanced, its shape follows the order of insertion.
void cacheInsertFont(FontCache *cache, PagrixFont *font, bool is_map, PagrixFont *map_to) {
  CacheNode **link = &cache->fonts;
  while (*link) {
    CacheNode *node = *link;
    int cmp = strcmp(font->name, node->name);
    if (cmp == 0 && node->font->style == font->style)
      return;  // already there (the caller keeps its record)
    link = cmp < 0 ? &node->left : &node->right;
  }
  auto *node = new CacheNode{font, font->name, is_map, map_to};
  *link = node;
  cache->nentries++;
  if (is_map) cache->nmaps++;
}

bool cacheContains(FontCache *cache, const char *name, guint8 style) {
  // The counter is put back so that this internal check doesn't show up in the comparison
  // statistics.
  int saved = cache->nlookups;
  bool found = cacheFindFont(cache, name, style) != nullptr;
  cache->nlookups = saved;
  return found;
}

// A shallow copy with a name of its own: face and gdk_font still point to the original's data,
// which is why freeFontEntries must not release them for a mapping.
PagrixFont *copyFontRecord(const PagrixFont *font, const char *name) {
  auto *copy = static_cast<PagrixFont *>(__wzl_malloc(sizeof(PagrixFont), __FILE__, __LINE__));
  *copy = *font;
  copy->name = __wzl_strdup(name, __FILE__, __LINE__);
  return copy;
}

// Frees the children before the node. A mapping never follows map_to here, so it doesn't matter
// whether its target was freed earlier.
void freeFontEntries(CacheNode *node) {
  if (!node) return;
  freeFontEntries(node->left);
  freeFontEntries(node->right);
  if (!node->is_map) {
    gdk_font_unref(node->font->gdk_font);
    free(node->font->face);
  }
  free(node->font->name);
  free(node->font);
  delete node;
}

// Walks the tree in order, so the entries come out sorted by name. The index is shared through the
// recursion, and both arrays need room for nentries elements.
void fillCacheInfo(CacheNode *node, PagrixFontCacheInfo *info, int *i) {
  if (!node) return;
  fillCacheInfo(node->left, info, i);
  info->fonts[*i] = node->font->name;
  info->mapped_to[*i] = node->is_map ? node->map_to->name : nullptr;
  (*i)++;
  fillCacheInfo(node->right, info, i);
}

/* -------------------------------------------------- names and loading */

std::string lower(std::string s) {
  for (char &c : s) c = char(g_ascii_tolower(c));
  return s;
}

// The XLFD name for a family specification "foundry-family-setwidth-
// spacing"; *face receives the face specification after the overrides.
std::string makeFontName(const FontCache *cache, const char *family, const char *foundry_override,
                         const char *family_override, const char *weight, const char *slant,
                         int size, const char *charset, std::string *face) {
  // With "adobe-times-normal-*", medium, r, size 120 and resolution 100 the result is
  // "-adobe-times-medium-r-normal-*-*-120-100-100-*-*-iso8859-1" for that character set. Missing
  // trailing parts stay "*", and everything after the third dash counts as the spacing.
  std::string spec = family ? family : "";
  if (spec.size() > kMaxFamily) spec.resize(kMaxFamily);
  std::string parts[4] = {"*", "*", "*", "*"};
  size_t pos = 0;
  for (int i = 0; i < 3; i++) {
    size_t dash = spec.find('-', pos);
    if (dash == std::string::npos) {
      parts[i] = spec.substr(pos);
      pos = std::string::npos;
      break;
    }
    parts[i] = spec.substr(pos, dash - pos);
    pos = dash + 1;
  }
  if (pos != std::string::npos) parts[3] = spec.substr(pos);
  if (foundry_override) parts[0] = foundry_override;
  if (family_override) parts[1] = family_override;
  // The face has the same four-part form as the family argument, so _PagrixLoadFont can pass a
  // font's face back in as the family. That is how a bold element inside a chosen face keeps the
  // face.
  if (face) *face = parts[0] + "-" + parts[1] + "-" + parts[2] + "-" + parts[3];
  char *name = g_strdup_printf("-%s-%s-%s-%s-%s-*-*-%i-%i-%i-%s-*-%s", parts[0].c_str(),
                               parts[1].c_str(), weight, slant, parts[2].c_str(), size,
                               cache->res_x, cache->res_y, parts[3].c_str(), charset);
  std::string result = lower(name);
  g_free(name);
  return result;
}

bool font_property(XFontStruct *xfont, Atom atom, unsigned long *value) {
  return XGetFontProperty(xfont, atom, value) != 0;
}

// X hands every property over as unsigned long although offsets may be negative; going through
// long to int brings the sign back, so 0xFFFFFFFC becomes -4.
int signed_property(unsigned long v) { return int(long(v)); }

// Keeps the caller's reference to gdk_font, which freeFontEntries later drops. Only a
// GDK_FONT_FONT has a single XFontStruct to measure, so a font set ends the process here. Metrics
// come from the font's X properties where it has them and are otherwise estimated from its largest
// glyph bounds.
PagrixFont *allocFont(GdkFont *gdk_font, const char *name, const char *face, guint8 style) {
  if (gdk_font->type != GDK_FONT_FONT) {
    printf("Passed a non-font to allocFont!\n");
    fflush(stdout);
    exit(1);
  }
  XFontStruct *xfont = static_cast<XFontStruct *>(gdk_x11_font_get_xfont(gdk_font));
  auto *font = static_cast<PagrixFont *>(__wzl_calloc(1, sizeof(PagrixFont), __FILE__, __LINE__));
  font->style = style;
  font->name = __wzl_strdup(name, __FILE__, __LINE__);
  font->face = __wzl_strdup(face, __FILE__, __LINE__);
  font->gdk_font = gdk_font;
  int max_ascent = xfont->max_bounds.ascent, max_descent = xfont->max_bounds.descent;
  font->max_height = max_ascent + max_descent;
  font->line_height = xfont->ascent + xfont->descent;
  unsigned long v;
  font->space_width = font_property(xfont, XA_NORM_SPACE, &v) ? signed_property(v)
                                                              : PagrixTextWidth(gdk_font, " ", 1);
  font->sentence_space = font_property(xfont, XA_END_SPACE, &v) ? signed_property(v) : 0;
  font->sup_x = font_property(xfont, XA_SUPERSCRIPT_X, &v) ? signed_property(v) : 0;
  // Offsets count downwards, so a superscript is negative: with a maximum ascent of 10 and descent
  // of 4 the estimates are -4 here and 3 for the subscript.
  font->sup_y =
      font_property(xfont, XA_SUPERSCRIPT_Y, &v) ? signed_property(v) : int(-0.4 * max_ascent);
  font->sub_x = font_property(xfont, XA_SUBSCRIPT_X, &v) ? signed_property(v) : 0;
  font->sub_y =
      font_property(xfont, XA_SUBSCRIPT_Y, &v) ? signed_property(v) : int(0.8 * max_descent);
  font->underline_offset =
      font_property(xfont, XA_UNDERLINE_POSITION, &v) ? signed_property(v) : max_descent - 2;
  font->underline_thickness =
      font_property(xfont, XA_UNDERLINE_THICKNESS, &v) ? signed_property(v) : 1;
  font->strike_offset = font_property(xfont, XA_STRIKEOUT_ASCENT, &v) ? signed_property(v)
                                                                      : int(0.5 * max_ascent) + 3;
  // The strikeout box reaches from its ascent above the baseline to its descent below it, so the
  // thickness is the sum of both. strike_offset therefore has to be set first.
  font->strike_thickness =
      font_property(xfont, XA_STRIKEOUT_DESCENT, &v) ? font->strike_offset + signed_property(v) : 1;
  return font;
}

// Returns a real font even when the hit is a mapping. A name the server can't supply leaves no
// entry, so asking for it again counts as another miss.
PagrixFont *loadAndCacheFont(FontCache *cache, const std::string &name, const std::string &face,
                             guint8 style) {
  cache->requests++;
  if (CacheNode *node = cacheFindFont(cache, name.c_str(), style)) {
    cache->hits++;
    return node->is_map ? node->map_to : node->font;
  }
  cache->misses++;
  GdkFont *gdk_font = gdk_font_load_for_display(cache->display, name.c_str());
  if (!gdk_font) return nullptr;
  PagrixFont *font = allocFont(gdk_font, name.c_str(), face.c_str(), style);
  // The lookup above has just missed, so the insertion can't meet a duplicate and the tree takes
  // over the record.
  cacheInsertFont(cache, font, false, nullptr);
  return font;
}

// The check comes before the copy because cacheInsertFont would refuse a duplicate and leave the
// copied record without an owner. The copy carries the wanted style, since that is half of the key
// later lookups use.
void insert_mapping(FontCache *cache, const std::string &name, guint8 style, PagrixFont *font) {
  if (cacheContains(cache, name.c_str(), style)) return;
  PagrixFont *map = copyFontRecord(font, name.c_str());
  map->style = style;
  cacheInsertFont(cache, map, true, font);
}

// On entry *loaded selects how the search behaves, on return it tells whether a font was really
// found. After a failed search the result is the cache's default font, so a non-null pointer alone
// doesn't mean success.
PagrixFont *query_font(GtkPagrix *html, FontCache *cache, const char *family, const char *face,
                       int size, guint8 style, gboolean *loaded) {
  static const char *const bold_weights[] = {"bold", "demibold", "medium", "regular", nullptr};
  static const char *const weights[] = {"medium", "regular", nullptr};
  static const char *const italic_slants[] = {"i", "o", "r", nullptr};
  static const char *const slants[] = {"r", nullptr};
  const char *const *w = (style & PAGRIX_FONT_BOLD) ? bold_weights : weights;
  const char *const *s = (style & PAGRIX_FONT_ITALIC) ? italic_slants : slants;
  const char *charsets[] = {html->font_charset ? html->font_charset : "iso8859-1", "*-*"};
  // TRUE on entry means a complete failure is warned about and no substitute is recorded; FALSE
  // means the search is silent and a substitute is mapped to the first name tried.
  bool loaded_on_entry = *loaded != FALSE;
  std::string wanted, last, spec;
  // The character set varies slowest and the slant fastest, so each weight and slant is tried in
  // the wanted character set before any other set is accepted. Bold italic has up to 4 * 3 * 2 =
  // 24 names, medium upright 4.
  for (const char *charset : charsets)
    for (int i = 0; w[i]; i++)
      for (int j = 0; s[j]; j++) {
        std::string name = makeFontName(cache, family, face ? "*" : nullptr, face, w[i], s[j], size,
                                        charset, &spec);
        last = name;
        if (PagrixFont *font = loadAndCacheFont(cache, name, spec, style)) {
          // wanted is still empty when the first name succeeds, and then nothing needs mapping.
          // Otherwise it holds the first name that failed, which the next identical request will
          // look up first.
          if (!wanted.empty() && !loaded_on_entry) insert_mapping(cache, wanted, style, font);
          *loaded = TRUE;
          return font;
        }
        if (wanted.empty()) wanted = name;
      }
  if (loaded_on_entry)
    FONT_WARNING(html, "_PagrixloadQueryFont",
                 "Failed to load font %s\n    Font probably doesn't exist. Ignored.", last.c_str());
  *loaded = FALSE;
  // Null while a new cache has no default font yet, which initializeFontSizeLists relies on to
  // detect the first failure.
  return cache->default_font;
}

// Reads a comma-separated list of whole points into tenths and always fills all count entries.
// With the fallbacks of the first table, "12,,30" gives 120, 80, 300 and then 180, 160 and so on.
void read_size_list(const char *text, int *sizes, const int *fallbacks, int count) {
  std::string list = text ? text : "";
  if (list.size() > kMaxSizeList) list.resize(kMaxSizeList);
  int i = 0;
  size_t pos = 0;
  while (i < count && pos <= list.size()) {
    size_t comma = list.find(',', pos);
    std::string piece =
        list.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos);
    long v = strtol(piece.c_str(), nullptr, 10);
    // The upper bound keeps the product by ten well inside an int; zero, negative and unreadable
    // entries take the fallback of their position.
    sizes[i] = (v > 0 && v < 100000) ? int(v) * 10 : fallbacks[i];
    i++;
    if (comma == std::string::npos) break;
    pos = comma + 1;
  }
  for (; i < count; i++) sizes[i] = fallbacks[i];
}

void initializeFontSizeLists(GtkPagrix *html, FontCache *cache) {
  read_size_list(html->font_sizes, PAGRIX_FN_SIZES, kFallbackSizes, 8);
  read_size_list(html->font_sizes_fixed, PAGRIX_FN_FIXED_SIZES, kFallbackFixedSizes, 2);
  // Turns the settings' order into a scale that the FONT sizes 1 to 7 can index: with the fallback
  // sizes it becomes 80, 100, 120, 140, 160, 180, 240.
  PAGRIX_BASEFONT_SIZES[0] = PAGRIX_FN_SIZES[1];
  for (int i = 1; i < 7; i++) PAGRIX_BASEFONT_SIZES[i] = PAGRIX_FN_SIZES[8 - i];

  gboolean loaded = FALSE;
  // The size tables must be filled before this call, because the default font takes its size from
  // their first entry.
  PagrixFont *font = query_font(html, cache, html->font_family, nullptr, PAGRIX_FN_SIZES[0],
                                kDefaultStyle, &loaded);
  // A cache that has a default font answers a failed search with it, so
  // only a new cache guesses.
  if (!font) {
    FONT_WARNING(html, "initializeFontSizeLists",
                 "Failed to load default font %s\n    Guessing for a default font.",
                 html->font_family ? html->font_family : "(null)");
    // This second search puts "*" for both foundry and family, so a font of another family will
    // do. Setting the flag makes a failure audible and keeps the guess from being mapped to the
    // family that was wanted.
    loaded = TRUE;
    font =
        query_font(html, cache, html->font_family, "*", PAGRIX_FN_SIZES[0], kDefaultStyle, &loaded);
    if (!font)
      __PagrixError(GTK_WIDGET(html), __FILE__, __LINE__, "initializeFontSizeLists",
                    "Failed to find a default font for %s\n    Check previous messages and "
                    "adjust default font",
                    html->font_family ? html->font_family : "(null)");
  }
  // After a failure with an older default in place, font is that same default, so the assignment
  // changes nothing. If even the guess failed, the cache stays without one.
  if (font) cache->default_font = font;
}

// Out-of-range sizes are clamped before indexing: 0 reads entry 0 and 9 reads entry 6.
int basefont_size(int size) {
  if (size < 1) size = 1;
  if (size > 7) size = 7;
  return PAGRIX_BASEFONT_SIZES[size - 1];
}

}  // namespace

// Makes the widget's display current, enters the widget in that cache once, and returns the
// default font, which may be null if none could be loaded. Call it before loading fonts for
// another widget, since the size tables are global.
PagrixFont *_PagrixSelectFontCache(GtkPagrix *html, gboolean reset) try {
  GdkDisplay *display = display_of(html);
  FontCache *cache = find_cache(display);
  GtkWidget *widget = GTK_WIDGET(html);
  if (!cache) {
    cache = new FontCache;
    // The reference taken here is dropped in leave_cache, after the fonts are freed.
    cache->display = GDK_DISPLAY_OBJECT(g_object_ref(display));
    GdkScreen *screen = gdk_display_get_default_screen(display);
    cache->res_x = resolution(gdk_screen_get_width(screen), gdk_screen_get_width_mm(screen));
    cache->res_y = resolution(gdk_screen_get_height(screen), gdk_screen_get_height_mm(screen));
    // Both axes take the larger value, so that names never ask for a mixed resolution such as 75
    // by 100.
    if (cache->res_x != cache->res_y) cache->res_x = cache->res_y = MAX(cache->res_x, cache->res_y);
    cache->widgets.push_back(widget);
    FontCache **link = &master_cache;
    while (*link) link = &(*link)->next;
    *link = cache;
  } else {
    bool listed = false;
    for (GtkWidget *w : cache->widgets) listed = listed || w == widget;
    if (!listed) cache->widgets.push_back(widget);
  }
  // Two widgets on one display share the cache but not the settings, so switching between them
  // rebuilds the tables even though the cache is the same. The fonts already in the tree are found
  // again without loading.
  if (cache != current_cache || reset || html->default_font == nullptr || tables_widget != widget) {
    current_cache = cache;
    tables_widget = widget;
    initializeFontSizeLists(html, cache);
  }
  html->default_font = cache->default_font;
  return html->default_font;
} catch (...) {
  return vorla::caught(__func__, nullptr);
}

PagrixFont *_PagrixloadQueryFont(GtkPagrix *html, const char *family, const char *face, int size,
                                 guint8 style, gboolean *loaded) try {
  // Null is returned when no cache has been selected at all; a caller that passes no loaded
  // pointer gets the silent search that maps substitutes.
  FontCache *cache = cache_of(html);
  if (!cache) return nullptr;
  gboolean dummy = FALSE;
  return query_font(html, cache, family, face, size, style, loaded ? loaded : &dummy);
} catch (...) {
  return vorla::caught(__func__, nullptr);
}

// Works out family, size and style from the tag and from the surrounding font, with the default
// font in place of a missing one. The size argument counts on the 1 to 7 scale for the inline
// tags, is already in tenths of a point for FONT, and is ignored for headings and fixed-width
// tags.
PagrixFont *_PagrixLoadFont(GtkPagrix *html, int id, int size, PagrixFont *current) {
  if (!current) current = html->default_font;
  guint8 inherited = current ? (current->style & kInherited) : 0;
  const char *family;
  int inherited_size;
  if (current && (current->style & PAGRIX_FONT_FIXED)) {
    family = html->font_family_fixed;
    // Inside a fixed-width font the fixed bit is inherited as well, so that emphasis within
    // preformatted text stays fixed.
    inherited |= PAGRIX_FONT_FIXED;
    inherited_size = PAGRIX_FN_FIXED_SIZES[0];
  } else {
    family = current ? current->face : html->font_family;
    inherited_size = PAGRIX_FN_SIZES[0];
  }
  int font_size = inherited_size;
  guint8 style = kDefaultStyle;
  // Known tags search with the flag set, so a font that can't be found is reported; the default
  // branch clears it and stays quiet.
  gboolean loaded = TRUE;
  switch (id) {
    case PAGRIX_TAG_ADDRESS:
    case PAGRIX_TAG_CITE:
    case PAGRIX_TAG_DFN:
    case PAGRIX_TAG_EM:
    case PAGRIX_TAG_I:
      font_size = basefont_size(size);
      style = inherited | PAGRIX_FONT_ITALIC;
      break;
    case PAGRIX_TAG_B:
    case PAGRIX_TAG_CAPTION:
    case PAGRIX_TAG_STRONG:
      font_size = basefont_size(size);
      style = inherited | PAGRIX_FONT_BOLD;
      break;
    case PAGRIX_TAG_CODE:
    case PAGRIX_TAG_KBD:
    case PAGRIX_TAG_PRE:
    case PAGRIX_TAG_SAMP:
    case PAGRIX_TAG_TT:
    case PAGRIX_TAG_VAR:
      family = html->font_family_fixed;
      font_size = PAGRIX_FN_FIXED_SIZES[0];
      style = inherited | PAGRIX_FONT_FIXED;
      break;
    case PAGRIX_TAG_FONT:
      font_size = size;
      style = inherited;
      break;
    case PAGRIX_TAG_H1:
    case PAGRIX_TAG_H2:
    case PAGRIX_TAG_H3:
    case PAGRIX_TAG_H4:
    case PAGRIX_TAG_H5:
    case PAGRIX_TAG_H6:
      family = html->font_family;
      // Relies on the heading tag values being consecutive: H1 reads entry 2 and H6 entry 7, the
      // last of the table.
      font_size = PAGRIX_FN_SIZES[2 + (id - PAGRIX_TAG_H1)];
      style = kHeadingStyle;
      break;
    default: loaded = FALSE; break;
  }
  return _PagrixloadQueryFont(html, family, nullptr, font_size, style, &loaded);
}

// Tries the faces of a comma-separated list in order and stops at the first that loads. The size
// is in tenths of a point and goes into the font name as given.
PagrixFont *_PagrixLoadFontWithFace(GtkPagrix *html, int size, const char *face,
                                    PagrixFont *current) try {
  if (!current) current = html->default_font;
  guint8 style = current ? (current->style & (kInherited | PAGRIX_FONT_FIXED)) : 0;
  const char *family = (style & PAGRIX_FONT_FIXED) ? html->font_family_fixed : html->font_family;
  std::vector<std::string> faces;
  std::string list = face ? face : "";
  size_t pos = 0;
  while (pos < list.size()) {
    size_t comma = list.find(',', pos);
    std::string name =
        list.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos);
    size_t start = name.find_first_not_of(" \t\r\n\f\v");
    name = start == std::string::npos ? "" : name.substr(start);
    if (name.size() > kMaxFaceName) name.resize(kMaxFaceName);
    // Empty pieces are dropped, so faces[0] below is the first real name and a list of commas
    // alone leaves nothing to try.
    if (!name.empty()) faces.push_back(name);
    if (comma == std::string::npos) break;
    pos = comma + 1;
  }
  PagrixFont *font = nullptr;
  gboolean loaded = FALSE;
  bool first_failed = false;
  size_t tried = 0;
  for (const std::string &name : faces) {
    // Has to be cleared for each face: the query reads it as a mode, and a set flag would warn
    // about every face that is missing.
    loaded = FALSE;
    font = _PagrixloadQueryFont(html, family, name.c_str(), size, style, &loaded);
    tried++;
    // The query returns the default font for a missing face, so only the flag tells whether this
    // face was found.
    if (font && loaded) break;
    if (tried == 1) first_failed = true;
  }
  // For "foo, helvetica" with foo missing, this maps foo's name to the helvetica font, so the next
  // request succeeds on the first face. It is done only if the loaded font's name contains one of
  // the listed faces and its style is the wanted one.
  if (first_failed && tried > 1 && font && loaded && font->style == style) {
    std::string font_name = lower(font->name);
    for (const std::string &name : faces)
      if (font_name.find(lower(name)) != std::string::npos) {
        _PagrixAddFontMapping(html, family, faces[0].c_str(), size, style, font);
        break;
      }
  }
  return font ? font : html->default_font;
} catch (...) {
  return vorla::caught(__func__, nullptr);
}

void _PagrixAddFontMapping(GtkPagrix *html, const char *family, const char *face, int size,
                           guint8 style, PagrixFont *font) try {
  FontCache *cache = cache_of(html);
  if (!cache || !font) return;
  std::string spec;
  // Must produce exactly the name query_font tries first for the same arguments: bold or medium, i
  // or r, and the same default character set. If either order of preference changes there, this
  // has to follow, or the mapping is never hit.
  std::string name = makeFontName(cache, family, face ? "*" : nullptr, face,
                                  (style & PAGRIX_FONT_BOLD) ? "bold" : "medium",
                                  (style & PAGRIX_FONT_ITALIC) ? "i" : "r", size,
                                  html->font_charset ? html->font_charset : "iso8859-1", &spec);
  insert_mapping(cache, name, style, font);
} catch (...) {
  vorla::caught(__func__);
}

namespace {

bool lists(const FontCache *cache, GtkWidget *widget) {
  return cache &&
         std::find(cache->widgets.begin(), cache->widgets.end(), widget) != cache->widgets.end();
}

// Takes the widget out of a cache that lists it; the last one frees the
// cache with its fonts.
void leave_cache(FontCache *cache, GtkWidget *widget) {
  // Both globals are cleared even if the cache survives, because they may refer to the leaving
  // widget or to a cache about to be deleted. The next _PagrixSelectFontCache then rebuilds the
  // tables.
  if (cache == current_cache) current_cache = nullptr;
  if (widget == tables_widget) tables_widget = nullptr;
  // The widget must be in the list: erasing at end() is undefined, so callers check with lists
  // first.
  cache->widgets.erase(std::find(cache->widgets.begin(), cache->widgets.end(), widget));
  if (!cache->widgets.empty()) return;
  FontCache **link = &master_cache;
  while (*link != cache) link = &(*link)->next;
  *link = cache->next;
  // The fonts are released while the display is still referenced, since giving them back needs its
  // connection.
  freeFontEntries(cache->fonts);
  g_object_unref(cache->display);
  delete cache;
}

// The widget leaves the caches of the displays it was on before it moved
// to its own; whether there were any.
bool leave_other_caches(GtkPagrix *html) {
  GdkDisplay *display = display_of(html);
  bool left = false;
  for (FontCache *c = master_cache, *next; c; c = next) {
    // Read before leave_cache, which may delete c.
    next = c->next;
    if (c->display == display || !lists(c, GTK_WIDGET(html))) continue;
    leave_cache(c, GTK_WIDGET(html));
    left = true;
  }
  return left;
}

}  // namespace

void PagrixLeaveOtherFontCaches(GtkPagrix *html) { leave_other_caches(html); }

void _PagrixUnloadFonts(GtkPagrix *html) {
  // A widget destroyed after a move to another display, before its
  // document was formatted there, still uses the cache of the display it
  // left, and maybe not yet the one of its own.
  bool moved = leave_other_caches(html);
  GtkWidget *widget = GTK_WIDGET(html);
  FontCache *cache = find_cache(display_of(html));
  // Having left another display's cache is reason enough for the widget to be absent from its own,
  // so the warnings apply only when it hasn't moved.
  if (!moved && !cache) {
    FONT_WARNING(html, "_PagrixUnloadFonts",
                 "Font cache corrupted: could not find an entry for this display!");
    return;
  }
  if (!moved && !lists(cache, widget)) {
    FONT_WARNING(html, "_PagrixUnloadFonts",
                 "Font cache corrupted: could find not an entry for this widget!");
    return;
  }
  // Cleared before leaving, since the font it points to is freed with the cache when this is the
  // last widget.
  html->default_font = nullptr;
  // Tested again because a moved widget may never have been entered in the cache of its new
  // display, or that display may have none.
  if (lists(cache, widget)) leave_cache(cache, widget);
}

// Reports on the default display only and returns null with a warning if there is no display or no
// cache for it. The caller frees the result with PagrixFreeFontCacheInfo.
PagrixFontCacheInfo *PagrixGetFontCacheInfo(void) {
  GdkDisplay *display = gdk_display_get_default();
  if (!display) {
    __PagrixWarning(nullptr, __FILE__, __LINE__, "PagrixGetFontCacheInfo",
                    "PagrixGetFontCacheInfo: can't find display (<NULL>)");
    return nullptr;
  }
  FontCache *cache = find_cache(display);
  if (!cache) {
    __PagrixWarning(nullptr, __FILE__, __LINE__, "PagrixGetFontCacheInfo",
                    "PagrixGetFontCacheInfo: can't find info for display %s.",
                    gdk_display_get_name(display));
    return nullptr;
  }
  auto *info = static_cast<PagrixFontCacheInfo *>(
      __wzl_calloc(1, sizeof(PagrixFontCacheInfo), __FILE__, __LINE__));
  info->entries = cache->nentries;
  info->mappings = cache->nmaps;
  info->comparisons = cache->nlookups;
  info->requests = cache->requests;
  info->hits = cache->hits;
  info->misses = cache->misses;
  // At least one element is allocated, so the arrays exist even for an empty cache.
  size_t n = size_t(cache->nentries > 0 ? cache->nentries : 1);
  info->fonts = static_cast<char **>(__wzl_calloc(n, sizeof(char *), __FILE__, __LINE__));
  info->mapped_to = static_cast<char **>(__wzl_calloc(n, sizeof(char *), __FILE__, __LINE__));
  int i = 0;
  fillCacheInfo(cache->fonts, info, &i);
  info->nwidgets = int(cache->widgets.size());
  // The widget array and the name strings still belong to the cache, so the result must be used
  // before a widget joins or leaves it.
  info->widgets = cache->widgets.data();
  return info;
}

// Frees just the two arrays and the structure; the strings and the widget list are borrowed from
// the cache.
void PagrixFreeFontCacheInfo(PagrixFontCacheInfo *info) {
  if (!info) return;
  free(info->fonts);
  free(info->mapped_to);
  free(info);
}
