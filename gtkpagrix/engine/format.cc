// The formatter: one walk over the parser objects that turns them into the
// formatted list of elements, each with its words cut and measured in its
// font, its colours, alignment, indentation and vertical space, and that
// builds the anchor and table records. The walk is linear in the document:
// words are measured once, elements and anchors are appended at a tail,
// and the row and cell counts that tables need in advance come from one
// pass over the objects before the walk.

#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "gtk-pagrix.h"
#include "pagrix-colors.h"
#include "pagrix-debug.h"
#include "pagrix-events.h"
#include "pagrix-fonts.h"
#include "pagrix-format.h"
#include "pagrix-forms.h"
#include "pagrix-modules.h"
#include "pagrix-parse.h"
#include "pagrix-private.h"
#include "pagrix-stringutil.h"
#include "vorla-color-context.h"
#include "vorla-guard.h"

namespace {

const int kMaxListLevels = 26;
const int kBasefontDefault = 4;
// Bounds of document numbers that size the table grid and tab words.
const int kMaxTableSpan = 1000;
const int kMaxTabSize = 1024;
// The line feeds after a preformatted word that its spacing byte holds.
const int kMaxWordFeeds = 255;
const size_t kMaxIsindexPrefix = 128;
// Tables nest at most this deep. Layout, measurement and painting walk
// into every nested table in turn, so the depth of the tables decides how
// much stack they need: at this depth their deepest walk fits well in the
// stack of a secondary thread (1 MB). A table nested deeper is shown as if
// it were not there: its rows and cells go with it, its content stays in
// the cell around it.
const int kMaxTableDepth = 256;

enum Spacing { SPACE_NONE_REQUEST = -2, SPACE_LINE = 0, SPACE_PARAGRAPH = 1, SPACE_TEXT = 2 };

// Anchor flags of the walk.
enum { ANCHOR_LOCATION = 0x02, ANCHOR_TARGET = 0x04, ANCHOR_VISITED = 0x08, ANCHOR_NAMED = 0x10 };

struct ListLevel {
  bool open = false;  // a list that has not ended holds the level
  guint8 isindex = 0;
  int number = 0;
  int id = -1;
  int marker = PAGRIX_MARKER_NONE;
};

struct FontEntry {
  int basefont;
  PagrixFont *font;
};

// Counts a table needs before its content is walked.
struct TableCounts {
  int rows = 0;          // tr start tags of this table
  bool caption = false;  // a caption (the first counts)
  bool caption_bottom = false;
  int nested = 0;  // tables inside, at any depth
};

// The walk ends after an object whose end tag is missing (select, textarea).
PagrixObject *const kEndOfWalk = reinterpret_cast<PagrixObject *>(-1);

#define FORMAT_WARNING(f, ...)                                                          \
  do {                                                                                  \
    if ((f).html->bad_html_warnings)                                                    \
      __PagrixWarning(GTK_WIDGET((f).html), __FILE__, __LINE__, "_PagrixformatObjects", \
                      __VA_ARGS__);                                                     \
  } while (0)

bool debug_on() { return PAGRIX_DEBUG_LEVELS_DEFINED[2] != 0; }

template <class T>
class Stack {
 public:
  Stack(T bottom, const char *underflow) : underflow_(underflow) { items_.push_back(bottom); }
  void push(T v) { items_.push_back(v); }
  // Popping the bottom entry returns it and leaves it in place.
  T pop() {
    if (items_.size() == 1) {
      if (debug_on()) __wzl_fprintf("%s", underflow_);
      return items_.front();
    }
    T v = items_.back();
    items_.pop_back();
    return v;
  }
  // Pops what is left above the bottom; the number of entries dropped.
  int unwind() {
    int n = int(items_.size()) - 1;
    items_.resize(1);
    return n;
  }

 private:
  std::vector<T> items_;
  const char *underflow_;
};

struct Formatter {
  GtkPagrix *html;
  PagrixFont *font;
  int basefont = kBasefontDefault;
  Stack<FontEntry> fonts;
  int halign;
  Stack<int> aligns;
  guint32 fg, bg;
  Stack<guint32> fgs, bgs;

  ListLevel levels[kMaxListLevels];
  int depth = 0, current_level = 0, ul_level = 0, ol_level = 0, dt_count = 0;

  bool underline = false, strike = false, in_pre = false;
  int anchor_flags = 0;
  bool named_word_made = false;
  int named_anchor_number = 0;  // of the open named anchor, 0 before its first element
  int spacing_state = 0;
  int pre_column = 0;
  // The previous text was nothing but white space. A run starts without
  // one: what an earlier document (of this widget or another) ended with
  // gives the first word of this one no space before it.
  bool previous_text_was_space = false;
  int x_offset = 0, y_offset = 0;

  PagrixAnchor *anchor = nullptr;
  PagrixAnchor *form_anchor = nullptr;
  PagrixAnchor *anchors_tail = nullptr;
  PagrixTable *table = nullptr;
  PagrixTable *top_table = nullptr;  // slot 0 of the open top-level table
  PagrixTable *tables_tail = nullptr;
  struct _PagrixImageMap *map = nullptr;

  PagrixObjectElement *head = nullptr, *tail = nullptr;
  int num_anchor_words = 0, num_named_anchors = 0, num_anchor_elements = 0;
  int ignored = 0;
  Formatter *outer = nullptr;  // the run this one started inside, if any

  std::unordered_map<const PagrixObject *, TableCounts> table_counts;
  std::unordered_map<const PagrixObject *, int> row_cells;
  // The tags of tables nested too deep, and of their rows and cells: the
  // walk leaves them out.
  std::unordered_set<const PagrixObject *> too_deep;

  explicit Formatter(GtkPagrix *h, PagrixFont *default_font)
      : html(h),
        font(default_font),
        fonts({kBasefontDefault, default_font}, "Pagrix: negative font stack!\n"),
        halign(h->default_halign),
        aligns(h->default_halign, "Pagrix: negative alignment stack!\n"),
        fg(h->body_fg),
        bg(h->body_bg),
        fgs(h->body_fg, "Pagrix: negative foreground color stack!\n"),
        bgs(h->body_bg, "Pagrix: negative background color stack!\n") {}
};

// The formatting run in progress, whose anchor list tail _PagrixNewAnchor
// appends at.
Formatter *active_run = nullptr;

// Makes a run the active one for its lifetime, however it ends.
struct ActiveRun {
  explicit ActiveRun(Formatter &f) : saved(active_run) {
    f.outer = saved;
    active_run = &f;
  }
  ~ActiveRun() { active_run = saved; }
  ActiveRun(const ActiveRun &) = delete;
  ActiveRun &operator=(const ActiveRun &) = delete;
  Formatter *saved;
};

/* ------------------------------------------------------------- helpers */

char *copy_text(const char *s, size_t len) {
  char *out = static_cast<char *>(__wzl_malloc(len + 1, __FILE__, __LINE__));
  memcpy(out, s, len);
  out[len] = '\0';
  return out;
}

int text_width(PagrixFont *font, const char *s, int len) {
  if (!font || !font->gdk_font || len <= 0) return 0;
  return PagrixTextWidth(font->gdk_font, s, len);
}

bool is_space(char c) { return c == ' ' || (c >= 9 && c <= 13); }

int max_char_width(GtkPagrix *html) {
  PagrixFont *f = html->default_font;
  if (!f || !f->gdk_font || f->gdk_font->type != GDK_FONT_FONT) return 0;
  return static_cast<XFontStruct *>(gdk_x11_font_get_xfont(f->gdk_font))->max_bounds.width;
}

// The colour of a document attribute, validated against HTML 3.2 when the
// widget checks strictly; false when the attribute is absent or invalid.
bool attribute_color(Formatter &f, const char *attributes, const char *name, guint32 def,
                     guint32 *pixel) {
  char *value = _PagrixTagGetValue(attributes, name);
  if (!value) return false;
  bool ok = true;
  if (f.html->strict_checking) ok = _PagrixConfirmColor32(&value) != FALSE;
  if (ok) *pixel = _PagrixGetPixelByName(f.html, value, def);
  free(value);
  return ok;
}

void push_color(Formatter &f, PagrixObject *obj) {
  if (!f.html->allow_color_switching) return;
  f.fgs.push(f.fg);
  guint32 pixel;
  if (obj->attributes && attribute_color(f, obj->attributes, "color", f.fg, &pixel)) f.fg = pixel;
}

void pop_color(Formatter &f) {
  if (f.html->allow_color_switching) f.fg = f.fgs.pop();
}

void push_font(Formatter &f, int id, int size) {
  f.fonts.push({f.basefont, f.font});
  f.font = _PagrixLoadFont(f.html, id, size, f.font);
}

void pop_font(Formatter &f) {
  FontEntry e = f.fonts.pop();
  f.basefont = e.basefont;
  f.font = e.font;
}

void push_align(Formatter &f, int align) {
  f.aligns.push(f.halign);
  f.halign = align;
}

void pop_align(Formatter &f) { f.halign = f.aligns.pop(); }

// Vertical spacing: a request against the state (-1 after text, 0 after a
// line break, 1 after a paragraph break); the number of blank lines less
// one, -1 for no space.
int spacing(Formatter &f, int request) {
  switch (request) {
    case SPACE_LINE:
      if (f.spacing_state == -1) {
        f.spacing_state = 0;
        return 0;
      }
      return -1;
    case SPACE_PARAGRAPH: {
      int r = f.spacing_state == -1 ? 1 : f.spacing_state == 0 ? 0 : -1;
      f.spacing_state = 1;
      return r;
    }
    case SPACE_TEXT: f.spacing_state = -1; return -1;
    default: return -1;
  }
}

guint8 underline_style(Formatter &f) {
  guint8 line = 0;
  if (f.anchor_flags & ANCHOR_LOCATION) {
    if (f.anchor_flags & ANCHOR_TARGET)
      line = f.html->anchor_target_line;
    else if (f.anchor_flags & ANCHOR_VISITED)
      line = f.html->anchor_visited_line;
    else
      line = f.html->anchor_line;
  } else if (f.underline) {
    line = PAGRIX_LINE_UNDER | PAGRIX_LINE_SOLID;
  }
  if (f.strike) line |= PAGRIX_LINE_STRIKE;
  return line;
}

PagrixLayoutWord *new_words(int n) {
  return static_cast<PagrixLayoutWord *>(
      __wzl_calloc(size_t(n), sizeof(PagrixLayoutWord), __FILE__, __LINE__));
}

void init_word(Formatter &f, PagrixLayoutWord *w, int type, char *word, int len) {
  w->type = type;
  w->word = word;
  w->len = len;
  w->font = f.font;
  w->width = pagrix_clamp16(text_width(f.font, word, len));
  w->height = pagrix_clamp16(f.font ? f.font->max_height : 0);
  w->line_data = underline_style(f);
  w->self = w;
}

// The element under construction: what the handlers fill in, and the
// spacing they ask for.
struct Pending {
  int type = PAGRIX_OBJ_NONE;
  int request = SPACE_NONE_REQUEST;
  char *text = nullptr;
  int len = 0;
  guint8 text_data = 0;
  PagrixLayoutWord *words = nullptr;
  int n_words = 0;
  guint16 width = 0, height = 0;
  bool own_offsets = false;  // rules keep their own alignment and offsets
  int halign = 0;
  int y_offset = 0;
  bool make = false;
  bool in_anchor = false;               // counts as inside an anchor with a location
  PagrixFormComponent *form = nullptr;  // the control the element holds
  guint32 fg = 0;                       // a colour of the element's own (rules)
  bool own_fg = false;
  // A table frame's start tag ends the open frame first (its optional
  // end tag left out); the element made is that end's.
  bool implied_end = false;
};

// The object makes an element of this type, asking for this spacing.
void make(Pending &e, int type, int request = SPACE_NONE_REQUEST) {
  e.make = true;
  e.type = type;
  e.request = request;
}

void one_empty_word(Formatter &f, Pending &e) {
  make(e, PAGRIX_OBJ_TEXT);
  e.text = copy_text("", 0);
  e.words = new_words(1);
  init_word(f, &e.words[0], PAGRIX_WORD_TEXT, copy_text("", 0), 0);
  e.n_words = 1;
}

/* --------------------------------------------------------------- text */

// Text words: the collapsed text cut at every space.
void text_words(Formatter &f, Pending &e, const std::string &text, guint8 flags) {
  int n = 1;
  for (char c : text) n += c == ' ';
  char *block = copy_text(text.data(), text.size());
  e.words = new_words(n);
  e.n_words = n;
  char *p = block;
  char *end = block + text.size();
  for (int i = 0; i < n; i++) {
    char *q = static_cast<char *>(memchr(p, ' ', size_t(end - p)));
    if (!q) q = end;
    PagrixLayoutWord *w = &e.words[i];
    init_word(f, w, PAGRIX_WORD_TEXT, p, int(q - p));
    w->spacing = PAGRIX_SPACE_BEFORE | PAGRIX_SPACE_AFTER;
    p = q + 1;
  }
  if (n == 1) {
    e.words[0].spacing = flags;
  } else {
    e.words[0].spacing = guint8((flags & ~PAGRIX_SPACE_NONE) | PAGRIX_SPACE_AFTER);
    e.words[n - 1].spacing = guint8((flags & ~PAGRIX_SPACE_NONE) | PAGRIX_SPACE_BEFORE);
  }
  e.text = copy_text(text.data(), text.size());
  e.len = int(text.size());
}

// Preformatted words: tabs expanded by the column counter, vertical tabs,
// form feeds and carriage returns dropped; a word keeps its trailing
// spaces and counts the line feeds after it in its spacing.
void pre_words(Formatter &f, Pending &e, const char *text) {
  std::string out;
  out.reserve(strlen(text));
  // The counter starts a block's first line at 1 when the block's first
  // text holds a line feed; a text that goes on with a line a tag split
  // keeps counting from the text before it.
  if (f.pre_column == 0 && strchr(text, '\n')) f.pre_column = 1;
  for (const char *p = text; *p; p++) {
    char c = *p;
    if (c >= 11 && c <= 13) continue;
    if (c == '\t') {
      int next = (f.pre_column / 8 + 1) * 8;
      out.append(size_t(next - f.pre_column), ' ');
      f.pre_column = next;
      continue;
    }
    if (c == '\n') f.pre_column = 0;
    out.push_back(c);
    f.pre_column++;
  }
  // Count the words first: a word runs to a space or a line feed and
  // takes the spaces and then the line feeds after it, as many as its
  // spacing holds; the line feeds beyond make empty words of their own.
  int n = 0;
  for (size_t i = 0; i < out.size();) {
    while (i < out.size() && out[i] != ' ' && out[i] != '\n') i++;
    while (i < out.size() && out[i] == ' ') i++;
    for (int feeds = 0; i < out.size() && out[i] == '\n' && feeds < kMaxWordFeeds; feeds++) i++;
    n++;
  }
  e.text = copy_text(out.data(), out.size());
  e.len = int(out.size());
  if (n == 0) return;
  char *block = copy_text(out.data(), out.size());
  e.words = new_words(n);
  e.n_words = n;
  size_t i = 0;
  for (int k = 0; k < n; k++) {
    size_t start = i;
    while (i < out.size() && out[i] != ' ' && out[i] != '\n') i++;
    while (i < out.size() && out[i] == ' ') i++;
    size_t word_end = i;
    int feeds = 0;
    while (i < out.size() && out[i] == '\n' && feeds < kMaxWordFeeds) {
      block[i] = '\0';
      feeds++;
      i++;
    }
    PagrixLayoutWord *w = &e.words[k];
    init_word(f, w, PAGRIX_WORD_TEXT, block + start, int(word_end - start));
    w->spacing = guint8(feeds);
  }
}

// Preformatted lines end in a line feed, a CR LF pair or a carriage return
// alone: a lone return becomes a line feed, the return of a pair goes. A
// return that ends the text pairs with a line feed that starts the next
// text, across the tags between them.
void pre_line_ends(std::string &text, const PagrixObject *obj) {
  if (text.find('\r') == std::string::npos) return;
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); i++) {
    if (text[i] != '\r') {
      out.push_back(text[i]);
      continue;
    }
    bool feed_follows;
    if (i + 1 < text.size()) {
      feed_follows = text[i + 1] == '\n';
    } else {
      const PagrixObject *next = obj->next;
      while (next && next->id != PAGRIX_TAG_TEXT) next = next->next;
      feed_follows = next && next->element && next->element[0] == '\n';
    }
    if (!feed_follows) out.push_back('\n');
  }
  text.swap(out);
}

void format_text(Formatter &f, PagrixObject *obj, Pending &e) {
  const char *src = obj->element ? obj->element : "";
  std::string text;
  guint8 flags = 0;
  if (f.in_pre) {
    text = src;
    flags = PAGRIX_SPACE_NONE;
  } else {
    size_t len = strlen(src), a = 0, b = len;
    while (a < b && is_space(src[a])) a++;
    while (b > a && is_space(src[b - 1])) b--;
    if (a == b) {
      if (len > 0) f.previous_text_was_space = true;
    } else {
      if (a > 0 || f.previous_text_was_space) flags |= PAGRIX_SPACE_BEFORE;
      if (b < len) flags |= PAGRIX_SPACE_AFTER;
      f.previous_text_was_space = false;
      text.assign(src + a, b - a);
    }
  }
  if (!text.empty() && f.html->is_html) {
    _PagrixExpandEscapes(&text[0], f.html->bad_html_warnings);
    text.resize(strlen(text.c_str()));
  }
  if (f.in_pre && !text.empty()) {
    pre_line_ends(text, obj);
    make(e, PAGRIX_OBJ_PRE_TEXT);
    e.text_data = flags;
    pre_words(f, e, text.c_str());
    spacing(f, SPACE_TEXT);
    return;
  }
  // White space collapsed: 9 to 13 become spaces, runs become one.
  std::string collapsed;
  collapsed.reserve(text.size());
  for (char c : text) {
    if (is_space(c)) {
      if (collapsed.empty() || collapsed.back() != ' ') collapsed.push_back(' ');
    } else {
      collapsed.push_back(c);
    }
  }
  if (collapsed.empty() || collapsed == " ") {
    if ((f.anchor_flags & ANCHOR_NAMED) && !f.named_word_made) {
      one_empty_word(f, e);
      e.type = text.empty() ? PAGRIX_OBJ_TEXT : PAGRIX_OBJ_NONE;
    }
    return;
  }
  make(e, PAGRIX_OBJ_TEXT);
  e.text_data = flags;
  text_words(f, e, collapsed, flags);
  spacing(f, SPACE_TEXT);
}

/* -------------------------------------------------------------- lists */

const char *marker_text(int marker, int number) {
  static char buf[32];
  switch (marker) {
    case PAGRIX_MARKER_ALPHA_LOWER: return ToAsciiLower(number);
    case PAGRIX_MARKER_ALPHA_UPPER: return ToAsciiUpper(number);
    case PAGRIX_MARKER_ROMAN_LOWER: return ToRomanLower(number);
    case PAGRIX_MARKER_ROMAN_UPPER: return ToRomanUpper(number);
    default: g_snprintf(buf, sizeof buf, "%i", number); return buf;
  }
}

int ordered_marker(const char *type, int def) {
  if (!type) return def;
  if (strcmp(type, "1") == 0) return PAGRIX_MARKER_ARABIC;
  if (strcmp(type, "a") == 0) return PAGRIX_MARKER_ALPHA_LOWER;
  if (strcmp(type, "A") == 0) return PAGRIX_MARKER_ALPHA_UPPER;
  if (strcmp(type, "i") == 0) return PAGRIX_MARKER_ROMAN_LOWER;
  if (strcmp(type, "I") == 0) return PAGRIX_MARKER_ROMAN_UPPER;
  return def;
}

int unordered_marker(const char *type, int def, bool any_case) {
  if (!type) return def;
  auto eq = [&](const char *name) {
    return any_case ? g_ascii_strcasecmp(type, name) == 0 : strcmp(type, name) == 0;
  };
  if (eq("disc")) return PAGRIX_MARKER_DISC;
  if (eq("square")) return PAGRIX_MARKER_SQUARE;
  if (eq("circle")) return PAGRIX_MARKER_CIRCLE;
  return def;
}

// Opens a list level: the level numbered by the depth, or level 25 with a
// warning when all 26 are in use.
int open_list_level(Formatter &f, PagrixObject *obj, int id, int marker) {
  int level = f.depth;
  if (f.depth >= kMaxListLevels) {
    __PagrixWarning(
        GTK_WIDGET(f.html), __FILE__, __LINE__, "_PagrixformatObjects",
        "Exceeding maximum nested list depth for nested lists (%i) at line %i of input.",
        kMaxListLevels, obj->line);
    level = kMaxListLevels - 1;
    if (f.depth == kMaxListLevels) f.depth = kMaxListLevels - 1;
  } else {
    f.levels[level].open = true;
    f.levels[level].isindex = 0;
    f.levels[level].number = 0;
    f.levels[level].id = id;
    f.levels[level].marker = marker;
  }
  f.current_level = level;
  return level;
}

void close_list(Formatter &f, PagrixObject *obj, int *nesting) {
  if (*nesting > 0) (*nesting)--;
  f.depth--;
  if (f.depth < 0) {
    FORMAT_WARNING(f, "Negative indentation at line %i of input. Check your document.", obj->line);
    f.depth = 0;
  }
  // The level the list took, numbered by the depth it opened at.
  f.levels[f.depth < kMaxListLevels ? f.depth : kMaxListLevels - 1].open = false;
  int level = f.depth > 0 ? f.depth - 1 : 0;
  f.current_level = level >= kMaxListLevels ? kMaxListLevels - 1 : level;
}

void list_item(Formatter &f, PagrixObject *obj, Pending &e) {
  ListLevel &lv = f.levels[f.current_level];
  // A list started at the largest number stays there instead of wrapping.
  if (lv.number < INT_MAX) lv.number++;
  const char *attrs = obj->attributes;
  if (attrs) {
    char *type = _PagrixTagGetValue(attrs, "type");
    if (lv.id == PAGRIX_TAG_OL)
      lv.marker = ordered_marker(type, lv.marker);
    else if (lv.id == PAGRIX_TAG_UL)
      lv.marker = unordered_marker(type, lv.marker, false);
    free(type);
    if (lv.id == PAGRIX_TAG_OL && _PagrixTagCheck(attrs, "value"))
      lv.number = _PagrixTagGetNumber(attrs, "value", lv.number);
  }
  if (lv.isindex) {
    std::string prefix;
    for (int i = 0; i < f.current_level; i++) {
      if (!f.levels[i].open || f.levels[i].id != PAGRIX_TAG_OL) continue;
      prefix += marker_text(f.levels[i].marker, f.levels[i].number);
      prefix += '.';
    }
    if (prefix.size() > kMaxIsindexPrefix) prefix.resize(kMaxIsindexPrefix);
    e.words = new_words(1);
    e.n_words = 1;
    init_word(f, &e.words[0], PAGRIX_WORD_TEXT, copy_text(prefix.data(), prefix.size()),
              int(prefix.size()));
    e.words[0].spacing = f.in_pre ? 0 : PAGRIX_SPACE_NONE;
  }
  make(e, PAGRIX_OBJ_BULLET, SPACE_LINE);
}

// Marker text and size of a bullet, in the widget's default font.
void bullet_text(Formatter &f, PagrixObjectElement *el) {
  PagrixFont *def = f.html->default_font;
  int e = 0;
  if (def && def->gdk_font) {
    gint lbearing, rbearing, width, ascent, descent;
    PagrixTextExtents(def->gdk_font, "W", 1, &lbearing, &rbearing, &width, &ascent, &descent);
    e = (lbearing + rbearing) / 2;
  }
  if (el->marker == PAGRIX_MARKER_DISC || el->marker == PAGRIX_MARKER_SQUARE ||
      el->marker == PAGRIX_MARKER_CIRCLE) {
    el->width = pagrix_clamp16(e);
    el->height = pagrix_clamp16((def ? def->line_height : 0) / 2 + e / 4);
    return;
  }
  std::string text;
  if (el->n_words > 0) text.assign(el->words[0].word, size_t(el->words[0].len));
  int style = el->marker;
  if (style < PAGRIX_MARKER_ALPHA_LOWER || style > PAGRIX_MARKER_ROMAN_UPPER)
    style = PAGRIX_MARKER_ARABIC;
  text += marker_text(style, el->list_number);
  text += '.';
  free(el->text);
  el->text = copy_text(text.data(), text.size());
  el->len = int(text.size());
  el->width = pagrix_clamp16(e + text_width(def, el->text, el->len));
  el->height = pagrix_clamp16(def ? def->max_height : 0);
}

/* ------------------------------------------------------------ anchors */

char *value_or_null(const char *attrs, const char *name) { return _PagrixTagGetValue(attrs, name); }

void start_anchor(Formatter &f, PagrixObject *obj) {
  PagrixAnchor *a = _PagrixNewAnchor(f.html, obj);
  if (!a) return;
  // The first end of an anchor ends every anchor open (and pops once): an
  // anchor that starts inside an open one keeps the colour saved by the
  // outer one rather than saving the outer anchor's colour.
  if (!f.anchor) f.fgs.push(f.fg);
  f.anchor = a;
  if (a->name) {
    f.anchor_flags |= ANCHOR_NAMED;
    f.named_word_made = false;
    f.named_anchor_number = 0;
  }
  if (a->href && *a->href) {
    f.anchor_flags |= ANCHOR_LOCATION;
    if (a->visited) {
      f.fg = f.html->anchor_visited_fg;
      f.anchor_flags |= ANCHOR_VISITED;
    } else if (a->target) {
      f.fg = f.html->anchor_target_fg;
      f.anchor_flags |= ANCHOR_TARGET;
    } else {
      f.fg = f.html->anchor_fg;
    }
  }
}

void end_anchor(Formatter &f) {
  f.anchor_flags = 0;
  // Only an anchor that was opened pushed the foreground.
  if (f.anchor) f.fg = f.fgs.pop();
  f.bg = f.html->body_bg;
  f.anchor = nullptr;
}

/* ------------------------------------------------------------- tables */

PagrixObject *skip_to_end(PagrixObject *obj);

// One pass over the objects: rows, caption and nested tables of every
// table, and the cells of every row, so that opening a table or a row
// needs no scan of its content.
void count_tables(Formatter &f, PagrixObject *start) {
  std::vector<PagrixObject *> tables;  // open table start objects
  std::vector<PagrixObject *> rows;    // the open row of each open table, or NULL
  // Tables open inside one nested too deep, itself included: their tags
  // are left out, and their content belongs to the cell around them.
  int too_deep = 0;
  // A closing table hands its own count of nested tables, plus itself, to
  // the table around it.
  auto close = [&]() {
    int nested = f.table_counts[tables.back()].nested;
    tables.pop_back();
    rows.pop_back();
    if (!tables.empty()) f.table_counts[tables.back()].nested += nested + 1;
  };
  for (PagrixObject *o = start; o; o = o->next) {
    // What the walk skips is not counted either: a tag inside a select,
    // a textarea, a script or a style belongs to that element.
    if (!o->is_end && (o->id == PAGRIX_TAG_SELECT || o->id == PAGRIX_TAG_TEXTAREA ||
                       o->id == PAGRIX_TAG_SCRIPT || o->id == PAGRIX_TAG_STYLE)) {
      o = skip_to_end(o);
      if (!o) break;
      continue;
    }
    if (too_deep > 0) {
      if (o->id == PAGRIX_TAG_TABLE) too_deep += o->is_end ? -1 : 1;
      if (o->id == PAGRIX_TAG_TABLE || o->id == PAGRIX_TAG_TR || o->id == PAGRIX_TAG_TD ||
          o->id == PAGRIX_TAG_TH || o->id == PAGRIX_TAG_CAPTION)
        f.too_deep.insert(o);
      continue;
    }
    if (o->id == PAGRIX_TAG_TABLE) {
      if (!o->is_end && tables.size() >= size_t(kMaxTableDepth)) {
        __PagrixWarning(
            GTK_WIDGET(f.html), __FILE__, __LINE__, "_PagrixformatObjects",
            "Exceeding maximum nested table depth for nested tables (%i) at line %i of input.",
            kMaxTableDepth, o->line);
        too_deep = 1;
        f.too_deep.insert(o);
      } else if (!o->is_end) {
        f.table_counts[o];
        tables.push_back(o);
        rows.push_back(nullptr);
      } else if (!tables.empty()) {
        close();
      }
    } else if (tables.empty()) {
      continue;
    } else if (o->id == PAGRIX_TAG_TR && !o->is_end) {
      f.table_counts[tables.back()].rows++;
      rows.back() = o;
      f.row_cells[o];
    } else if (o->id == PAGRIX_TAG_TR && o->is_end) {
      rows.back() = nullptr;
    } else if (o->id == PAGRIX_TAG_CAPTION && !o->is_end) {
      TableCounts &c = f.table_counts[tables.back()];
      if (!c.caption) {
        c.caption = true;
        c.caption_bottom = o->attributes && _PagrixTagCheckValue(o->attributes, "align", "bottom");
      }
    } else if ((o->id == PAGRIX_TAG_TD || o->id == PAGRIX_TAG_TH) && !o->is_end && rows.back()) {
      f.row_cells[rows.back()]++;
    }
  }
  while (!tables.empty()) close();
}

PagrixTableProperties *table_properties(Formatter &f, const char *attrs,
                                        const PagrixTableProperties *parent, int def_halign,
                                        guint32 def_bg) {
  auto *p = static_cast<PagrixTableProperties *>(
      __wzl_calloc(1, sizeof(PagrixTableProperties), __FILE__, __LINE__));
  if (parent) {
    *p = *parent;
  } else {
    p->border = -1;
    p->valign = PAGRIX_ALIGN_TOP;
    p->bg = def_bg;
  }
  p->halign = _PagrixGetHorizontalAlignment(attrs, def_halign);
  p->valign = _PagrixGetVerticalAlignment(attrs, p->valign);
  p->nowrap = _PagrixTagCheck(attrs, "nowrap") ? 1 : 0;
  if (_PagrixTagCheck(attrs, "border"))
    p->border =
        _PagrixTagCheckValue(attrs, "border", "0") ? 0 : _PagrixTagGetNumber(attrs, "border", 1);
  if (_PagrixTagCheck(attrs, "border") && p->border == 0 &&
      !_PagrixTagCheckValue(attrs, "border", "0")) {
    // "border" without a number
    char *v = _PagrixTagGetValue(attrs, "border");
    if (!v || !(v[0] == '0' || v[0] == '-' || v[0] == '+')) p->border = 1;
    free(v);
  }
  p->framing = _PagrixGetFraming(attrs, p->border > 0 ? PAGRIX_FRAME_BOX : p->framing);
  if (p->framing == PAGRIX_FRAME_VOID) p->border = 0;
  p->ruling = _PagrixGetRuling(attrs, p->border != 0 ? PAGRIX_RULE_ALL : p->ruling);
  if (p->ruling == PAGRIX_RULE_NONE) p->border = 0;
  if (f.html->allow_color_switching) {
    guint32 pixel;
    if (attribute_color(f, attrs, "bgcolor", p->bg, &pixel)) p->bg = pixel;
  }
  if (char *src = _PagrixTagGetValue(attrs, "background")) {
    std::string image_attrs = std::string("src=\"") + src + "\"";
    guint16 w = 0, h = 0;
    // The stand-in icons of images that could not be had, and animations,
    // are no background: the inherited image stays.
    PagrixWidgetImage *img = _PagrixNewImage(f.html, image_attrs.c_str(), &w, &h);
    if (img && !(img->options & (WIMG_ANIMATED | WIMG_BUILTIN))) p->bg_image = img;
    free(src);
  }
  return p;
}

int clamp_span(int v, int def) {
  if (v <= 0) return def;
  return v > kMaxTableSpan ? kMaxTableSpan : v;
}

// An attribute's number, or def when the attribute is absent or its value
// does not begin with one (an optional sign, then a digit).
int number_attribute(const char *attrs, const char *name, int def) {
  char *value = _PagrixTagGetValue(attrs, name);
  if (!value) return def;
  const char *p = value + (value[0] == '+' || value[0] == '-');
  bool number = *p >= '0' && *p <= '9';
  free(value);
  return number ? _PagrixTagGetNumber(attrs, name, def) : def;
}

// A width or height: pixels, or a percentage returned negated. A negative
// number, with or without a percent sign, is no length: 0, as if absent.
int length_attribute(const char *attrs, const char *name) {
  if (_PagrixTagGetNumber(attrs, name, 0) < 0) return 0;
  return _PagrixTagCheckNumber(attrs, name, 0);
}

void free_table_contents(PagrixTable *t) {
  for (int r = 0; r < t->nrows; r++) {
    PagrixTableRow &row = t->rows[r];
    for (int c = 0; c < row.ncells; c++) free(row.cells[c].properties);
    free(row.cells);
    free(row.properties);
  }
  free(t->rows);
  free(t->properties);
}

void free_tables(PagrixTable *tables) {
  while (tables) {
    PagrixTable *next = tables->next;
    // Slot 0 is a copy of the table itself: its rows are the table's own.
    for (int i = 1; i < tables->lastchild; i++) free_table_contents(&tables->children[i]);
    free_table_contents(tables);
    free(tables->children);
    free(tables);
    tables = next;
  }
}

void open_table(Formatter &f, PagrixObject *obj, Pending &e) {
  const TableCounts &counts = f.table_counts[obj];
  PagrixTable *t;
  PagrixTable *parent = f.table;
  if (parent) {
    PagrixTable *top = f.top_table;
    // The top-level table keeps its children in slot 0's count.
    PagrixTable *slot0 = &top->children[0];
    if (slot0->lastchild >= top->nchildren) {
      __PagrixError(GTK_WIDGET(f.html), __FILE__, __LINE__, "tableOpen", "Bad table count!!!");
      return;
    }
    t = &top->children[slot0->lastchild++];
    memset(t, 0, sizeof *t);
  } else {
    t = static_cast<PagrixTable *>(__wzl_calloc(1, sizeof(PagrixTable), __FILE__, __LINE__));
  }
  const char *attrs = obj->attributes;
  t->width = length_attribute(attrs, "width");
  t->hmargin = _PagrixTagGetNumber(attrs, "cellspacing", 2);
  t->vmargin = _PagrixTagGetNumber(attrs, "rowspacing", 2);
  t->hpadding = _PagrixTagGetNumber(attrs, "cellpadding", 0);
  t->vpadding = _PagrixTagGetNumber(attrs, "rowpadding", 0);
  t->ncols = clamp_span(_PagrixTagGetNumber(attrs, "cols", 0), 0);
  f.aligns.push(f.halign);
  f.bgs.push(f.bg);
  t->properties = table_properties(f, attrs, parent ? parent->properties : nullptr, f.halign, f.bg);
  f.halign = t->properties->halign;
  f.bg = t->properties->bg;
  t->nrows = counts.rows + (counts.caption ? 1 : 0);
  if (t->nrows > 0)
    t->rows = static_cast<PagrixTableRow *>(
        __wzl_calloc(size_t(t->nrows), sizeof(PagrixTableRow), __FILE__, __LINE__));
  t->lastrow = (counts.caption && !counts.caption_bottom) ? 1 : 0;
  if (counts.caption) t->caption = &t->rows[counts.caption_bottom ? t->nrows - 1 : 0];
  t->parent = parent;
  if (!parent) {
    t->nchildren = counts.nested + 1;
    t->children = static_cast<PagrixTable *>(
        __wzl_calloc(size_t(t->nchildren), sizeof(PagrixTable), __FILE__, __LINE__));
    t->lastchild = 1;
    t->children[0] = *t;
    if (f.tables_tail)
      f.tables_tail->next = t;
    else
      f.html->tables = t;
    f.tables_tail = t;
    // The walk works on slot 0; the list record is brought up to date when
    // the table ends.
    f.table = f.top_table = &t->children[0];
  } else {
    f.table = t;
  }
  make(e, PAGRIX_OBJ_TABLE, SPACE_LINE);
}

// The row of the current table that is open: opened and not yet ended.
PagrixTableRow *current_row(Formatter &f) {
  PagrixTable *t = f.table;
  if (!t) return nullptr;
  for (int i = t->lastrow - 1; i >= 0; i--)
    if (&t->rows[i] != t->caption)
      return (t->rows[i].owner && !t->rows[i].end) ? &t->rows[i] : nullptr;
  return nullptr;
}

// The last cell of a row while it is open: opened and not yet ended.
PagrixTableCell *open_cell(PagrixTableRow *row) {
  if (row->lastcell == 0) return nullptr;
  PagrixTableCell *cell = &row->cells[row->lastcell - 1];
  return cell->owner && !cell->end ? cell : nullptr;
}

// The start tag of a row or cell whose predecessor is still open (the
// optional </tr>, </td> or </th> left out): the predecessor ends at an
// element of its own first, and the start tag is handled again.
PagrixObject *end_before_start(Pending &e) {
  make(e, PAGRIX_OBJ_NONE);
  e.implied_end = true;
  return nullptr;
}

// Ends a table frame (caption, row or cell) at el: its content runs from
// the element after its own to el, and the alignment and background it
// pushed are popped.
void end_frame(Formatter &f, PagrixObjectElement *owner, PagrixObjectElement **start,
               PagrixObjectElement **end, PagrixObjectElement *el) {
  *start = owner->next;
  *end = el;
  f.halign = f.aligns.pop();
  f.bg = f.bgs.pop();
}

// Ends a row at el; a cell the document left open ends with it (only
// without repair can a row or table end inside a cell).
void end_row(Formatter &f, PagrixTableRow *row, PagrixObjectElement *el) {
  if (PagrixTableCell *cell = open_cell(row)) {
    if (cell->header) pop_font(f);
    end_frame(f, cell->owner, &cell->start, &cell->end, el);
  }
  int span = 0;
  for (int c = 0; c < row->lastcell; c++) span += row->cells[c].colspan;
  if (span > row->parent->ncols) row->parent->ncols = span;
  end_frame(f, row->owner, &row->start, &row->end, el);
}

// Closes the current table; the record in the widget's list gets the
// state of the walk's copy.
void close_table(Formatter &f, PagrixObjectElement *end) {
  PagrixTable *t = f.table;
  if (!t) return;
  // A caption or row the document left open ends with its table.
  if (PagrixTableRow *caption = t->caption) {
    if (caption->owner && !caption->end) {
      caption->cells[0].start = caption->owner->next;
      caption->cells[0].end = end;
      end_frame(f, caption->owner, &caption->start, &caption->end, end);
    }
  }
  if (PagrixTableRow *row = current_row(f)) end_row(f, row, end);
  t->end = end;
  for (int r = 0; r < t->nrows; r++)
    if (t->rows[r].ncells > t->ncols) t->ncols = t->rows[r].ncells;
  f.table = t->parent;
  if (!t->parent) {
    PagrixTable *list = f.tables_tail;
    PagrixTable *next = list->next;
    *list = *t;
    list->next = next;
  }
  f.halign = f.aligns.pop();
  f.bg = f.bgs.pop();
}

// The content of a table starts after its own element; set once that
// element has a successor.
void set_table_start(PagrixTable *t) {
  if (t && t->owner) t->start = t->owner->next;
}

/* ----------------------------------------------------- element lists */

void free_elements(PagrixObjectElement *el) {
  while (el) {
    PagrixObjectElement *next = el->next;
    if (el->n_words > 0 && el->words) free(el->words[0].word);
    free(el->words);
    free(el->text);
    free(el);
    el = next;
  }
}

void free_anchors(PagrixAnchor *a) {
  while (a) {
    PagrixAnchor *next = a->next;
    free(a->name);
    free(a->href);
    free(a->target);
    free(a->rel);
    free(a->rev);
    free(a->title);
    free(a->events);
    free(a);
    a = next;
  }
}

PagrixObjectElement *append(Formatter &f, PagrixObject *obj, Pending &e) {
  auto *el = static_cast<PagrixObjectElement *>(
      __wzl_calloc(1, sizeof(PagrixObjectElement), __FILE__, __LINE__));
  el->object = obj;
  el->object_type = e.type;
  el->text = e.text;
  el->len = e.len;
  el->words = e.words;
  el->n_words = e.n_words;
  el->width = e.width;
  el->height = e.height;
  for (int i = 0; i < e.n_words; i++) {
    el->words[i].owner = el;
    if (el->words[i].type == PAGRIX_WORD_IMAGE && el->words[i].image)
      el->words[i].image->owner = el;
  }
  guint8 text_data = e.text_data;
  if ((f.anchor_flags & ANCHOR_LOCATION) || e.in_anchor) {
    text_data |= PAGRIX_TEXT_ANCHOR;
    f.num_anchor_words += e.n_words;
    f.num_anchor_elements++;
  }
  if (f.anchor_flags & ANCHOR_NAMED) {
    text_data |= PAGRIX_TEXT_ANCHOR_INTERN;
    if (f.named_anchor_number == 0) f.named_anchor_number = ++f.num_named_anchors;
    el->named_anchor = f.named_anchor_number;
    if (e.n_words > 0) f.named_word_made = true;
  }
  el->text_data = text_data;
  el->fg = e.own_fg ? e.fg : f.fg;
  el->bg = f.bg;
  el->font = f.font;
  el->marker = f.levels[f.current_level].marker;
  el->list_number = f.levels[f.current_level].number;
  el->table = f.table;
  int depth = f.depth - (f.dt_count > 0 ? 1 : 0);
  if (depth < 0) depth = 0;
  el->indent = pagrix_clamp16(long(depth) * 3 * max_char_width(f.html));
  int space = spacing(f, e.request);
  el->vertical_space =
      vorla::clamp_int((long long)(space + 1) * (f.font ? f.font->line_height : 0));
  if (e.own_offsets) {
    el->halign = e.halign;
    el->y_offset = e.y_offset;
  } else {
    el->halign = f.halign;
    el->y_offset = f.y_offset;
    el->x_offset = f.x_offset;
  }
  el->anchor = f.form_anchor ? f.form_anchor : f.anchor;
  f.form_anchor = nullptr;
  if (e.form) e.form->owner = el;
  if (e.type == PAGRIX_OBJ_BULLET) bullet_text(f, el);
  if (f.tail) {
    f.tail->next = el;
    el->prev = f.tail;
  } else {
    f.head = el;
  }
  f.tail = el;
  return el;
}

/* ---------------------------------------------------- the body element */

void read_body(GtkPagrix *html, PagrixObject *body) {
  const char *attrs = body ? body->attributes : nullptr;
  bool ok = true;
  bool have_bgcolor = false;
  if (html->allow_body_colors && attrs) {
    struct {
      const char *name;
      guint32 *field;
      guint32 def;
    } colors[] = {{"text", &html->body_fg, html->def_body_fg},
                  {"bgcolor", &html->body_bg, html->def_body_bg},
                  {"link", &html->anchor_fg, html->def_anchor_fg},
                  {"vlink", &html->anchor_visited_fg, html->def_anchor_visited_fg},
                  {"alink", &html->anchor_activated_fg, html->def_anchor_activated_fg}};
    for (auto &c : colors) {
      char *value = _PagrixTagGetValue(attrs, c.name);
      if (!value) continue;
      if (html->strict_checking && !_PagrixConfirmColor32(&value)) {
        free(value);
        ok = false;
        break;
      }
      *c.field = _PagrixGetPixelByName(html, value, c.def);
      free(value);
      if (c.field == &html->body_bg) {
        have_bgcolor = true;
        if (html->work_area && html->work_area->window)
          vorla_window_set_background_pixel(html->work_area->window, html->body_bg);
        _PagrixRecomputeColors(html);
      }
    }
  }
  if (!html->allow_body_colors || !ok) {
    html->body_fg = html->def_body_fg;
    html->body_bg = html->def_body_bg;
    html->anchor_fg = html->def_anchor_fg;
    html->anchor_visited_fg = html->def_anchor_visited_fg;
    html->anchor_activated_fg = html->def_anchor_activated_fg;
    if (html->work_area && html->work_area->window)
      vorla_window_set_background_pixel(html->work_area->window, html->body_bg);
    // The shades were drawn from a background this run read before the
    // invalid colour: they return with it.
    if (have_bgcolor) _PagrixRecomputeColors(html);
  }
  _PagrixLoadBodyImage(html, nullptr);
  char *background = attrs ? _PagrixTagGetValue(attrs, "background") : nullptr;
  if (background)
    _PagrixLoadBodyImage(html, background);
  else if (!have_bgcolor && html->def_body_image_url)
    _PagrixLoadBodyImage(html, html->def_body_image_url);
  free(background);
  if (!html->allow_images || !html->allow_body_images) _PagrixLoadBodyImage(html, nullptr);
  _PagrixRecomputeHighlightColor(html,
                                 html->body_image ? html->anchor_activated_fg : html->body_bg);
}

PagrixObject *find_start(PagrixObject *objects) {
  for (PagrixObject *o = objects; o; o = o->next)
    if (o->id == PAGRIX_TAG_BODY && !o->is_end) return o;
  // Without a body, the content follows the last of the objects that end
  // a head. A script or style further on is no such end: the last of them
  // before the first text shown (outside the head and its title, scripts
  // and styles) is taken when there is one, so that no content is lost.
  PagrixObject *start = nullptr, *before_content = nullptr;
  bool content = false, in_head = false, in_head_text = false;
  for (PagrixObject *o = objects; o; o = o->next) {
    bool head_text =
        o->id == PAGRIX_TAG_SCRIPT || o->id == PAGRIX_TAG_STYLE || o->id == PAGRIX_TAG_TITLE;
    if (o->id == PAGRIX_TAG_HEAD) in_head = !o->is_end;
    if (head_text) in_head_text = !o->is_end;
    bool end_of_head = o->is_end && (o->id == PAGRIX_TAG_HEAD || head_text);
    if (o->id == PAGRIX_TAG_DOCTYPE || o->id == PAGRIX_TAG_BASE || end_of_head ||
        (o->id == PAGRIX_TAG_HTML && !o->is_end)) {
      start = o;
    } else if (!content && o->id == PAGRIX_TAG_TEXT && !in_head && !in_head_text) {
      const char *t = o->element ? o->element : "";
      while (is_space(*t)) t++;
      if (*t) {
        content = true;
        before_content = start;
      }
    }
  }
  return before_content ? before_content : start;
}

// The object after the end tag matching obj (same id), or NULL.
PagrixObject *skip_to_end(PagrixObject *obj) {
  for (PagrixObject *o = obj->next; o; o = o->next)
    if (o->id == obj->id && o->is_end) return o;
  return nullptr;
}

/* ------------------------------------------------------ images, forms */

// An image word; an image input's word shows the input's name (label) in
// place of the alternative text.
void image_word(Formatter &f, PagrixObject *obj, Pending &e, const char *label = nullptr) {
  const char *attrs = obj->attributes;
  guint16 w = 0, h = 0;
  struct _PagrixWidgetImage *image = _PagrixNewImage(f.html, attrs, &w, &h);
  // An image without a location, or one that could not be made, is left out.
  if (!image) return;
  // The image's own alternative text: its alt attribute with entities
  // expanded, or else the last part of its location.
  std::string alt_text = label ? label : image->alt ? image->alt : "";
  // A negative space or border is none, as the image itself takes it.
  int hspace = std::max(_PagrixTagGetNumber(attrs, "hspace", 0), 0);
  int vspace = std::max(_PagrixTagGetNumber(attrs, "vspace", 0), 0);
  int border = std::max(_PagrixTagGetNumber(attrs, "border", 0), 0);
  long width = w, height = h;
  if (!f.html->allow_images) width += text_width(f.font, alt_text.data(), int(alt_text.size()));
  width += 2L * hspace + 2L * border;
  height += 2L * vspace + 2L * border;
  e.make = true;
  e.type = f.in_pre ? PAGRIX_OBJ_PRE_TEXT : PAGRIX_OBJ_TEXT;
  e.text = copy_text(alt_text.data(), alt_text.size());
  e.len = int(alt_text.size());
  e.words = new_words(1);
  e.n_words = 1;
  PagrixLayoutWord *word = &e.words[0];
  init_word(f, word, PAGRIX_WORD_IMAGE, copy_text(alt_text.data(), alt_text.size()),
            int(alt_text.size()));
  word->width = pagrix_clamp16(width);
  word->height = pagrix_clamp16(height);
  word->spacing = f.in_pre ? 0 : (PAGRIX_SPACE_BEFORE | PAGRIX_SPACE_AFTER);
  word->image = image;
  e.width = word->width;
  e.height = word->height;
  e.text_data = PAGRIX_TEXT_IMAGE;
  spacing(f, SPACE_TEXT);
}

// The word of a form control: the control's name and size.
void form_word(Formatter &f, Pending &e, PagrixFormComponent *c) {
  const char *name = c->name ? c->name : "";
  size_t len = strlen(name);
  make(e, f.in_pre ? PAGRIX_OBJ_PRE_TEXT : PAGRIX_OBJ_TEXT);
  e.text = copy_text(name, len);
  e.len = int(len);
  e.words = new_words(1);
  e.n_words = 1;
  PagrixLayoutWord *word = &e.words[0];
  init_word(f, word, PAGRIX_WORD_FORM, copy_text(name, len), int(len));
  word->width = c->width;
  word->height = c->height;
  word->spacing = f.in_pre ? 0 : (PAGRIX_SPACE_BEFORE | PAGRIX_SPACE_AFTER);
  word->form = c;
  e.width = c->width;
  e.height = c->height;
  e.text_data = PAGRIX_TEXT_FORM;
  e.form = c;
  // A control that takes room on the line is like text: a line break
  // after it breaks the line. A hidden one leaves the state as it is.
  if (c->width > 0) spacing(f, SPACE_TEXT);
}

void input_word(Formatter &f, PagrixObject *obj, Pending &e) {
  PagrixFormComponent *c = _PagrixFormAddInput(f.html, obj->attributes);
  if (!c) return;
  if (c->type != PAGRIX_FORM_IMAGE) {
    form_word(f, e, c);
    return;
  }
  // An image input is an image word inside an anchor of its own, which
  // activates the form when clicked.
  image_word(f, obj, e, c->name);
  // Without an image there is nothing to click: the input stays in its form
  // but takes no place in the document.
  if (!e.make) return;
  e.words[0].form = c;
  e.form = c;
  PagrixAnchor *a = _PagrixNewAnchor(f.html, obj);
  if (!a) {
    e.type = PAGRIX_OBJ_NONE;
    return;
  }
  a->url_type = PAGRIX_URL_FORM_IMAGE;
  f.form_anchor = a;
  e.in_anchor = true;
}

// The options of a select, each from the text that follows its start tag,
// up to the next select tag.
void select_options(Formatter &f, PagrixObject *select_obj, PagrixFormComponent *select) {
  GtkPagrix *html = f.html;
  for (PagrixObject *o = select_obj->next; o && o->id != PAGRIX_TAG_SELECT; o = o->next) {
    if (o->id != PAGRIX_TAG_OPTION || o->is_end) continue;
    PagrixObject *next = o->next;
    if (!next || next->id == PAGRIX_TAG_OPTION) {
      if (html->bad_html_warnings)
        __PagrixWarning(GTK_WIDGET(html), __FILE__, __LINE__, "SelectToWord",
                        "Empty <OPTION> tag, ignored (line %i in input).", o->line);
      continue;
    }
    if (next->id != PAGRIX_TAG_TEXT) {
      if (html->bad_html_warnings)
        __PagrixWarning(GTK_WIDGET(html), __FILE__, __LINE__, "SelectToWord",
                        "<%s> not allowed inside <OPTION> tag, ignored (line %i in input).",
                        next->element, next->line);
      continue;
    }
    std::string text = next->element ? next->element : "";
    if (html->is_html && !text.empty()) {
      _PagrixExpandEscapes(&text[0], html->bad_html_warnings);
      text.resize(strlen(text.c_str()));
    }
    std::string label;
    for (char c : text) {
      if (!is_space(c))
        label.push_back(c);
      else if (!label.empty() && label.back() != ' ')
        label.push_back(' ');
    }
    if (!label.empty() && label.back() == ' ') label.pop_back();
    _PagrixFormSelectAddOption(html, select, o->attributes, label.c_str());
  }
}

/* ------------------------------------------------------------ the walk */

// Handles one object; returns the object the walk continues after.
PagrixObject *handle(Formatter &f, PagrixObject *obj, Pending &e) {
  GtkPagrix *html = f.html;
  const char *attrs = obj->attributes;
  bool end = obj->is_end != 0;
  switch (obj->id) {
    case PAGRIX_TAG_TEXT: format_text(f, obj, e); break;
    case PAGRIX_TAG_B:
    case PAGRIX_TAG_CITE:
    case PAGRIX_TAG_CODE:
    case PAGRIX_TAG_DFN:
    case PAGRIX_TAG_EM:
    case PAGRIX_TAG_I:
    case PAGRIX_TAG_KBD:
    case PAGRIX_TAG_SAMP:
    case PAGRIX_TAG_STRONG:
    case PAGRIX_TAG_TT:
    case PAGRIX_TAG_VAR:
      if (!end) {
        push_color(f, obj);
        push_font(f, obj->id, f.basefont);
      } else {
        pop_color(f);
        pop_font(f);
      }
      break;
    case PAGRIX_TAG_U: f.underline = !end; break;
    case PAGRIX_TAG_STRIKE: f.strike = !end; break;
    case PAGRIX_TAG_BIG:
    case PAGRIX_TAG_SMALL:
      if (!end) {
        f.fonts.push({f.basefont, f.font});
        f.font = _PagrixLoadFont(html, PAGRIX_TAG_FONT,
                                 PAGRIX_BASEFONT_SIZES[obj->id == PAGRIX_TAG_BIG ? 4 : 2], f.font);
      } else {
        pop_font(f);
      }
      break;
    case PAGRIX_TAG_SUB:
    case PAGRIX_TAG_SUP:
      if (!end) {
        f.fonts.push({f.basefont, f.font});
        f.font = _PagrixLoadFont(html, PAGRIX_TAG_FONT, PAGRIX_BASEFONT_SIZES[2], f.font);
        bool sub = obj->id == PAGRIX_TAG_SUB;
        f.y_offset = sub ? f.font->sub_y : f.font->sup_y;
        f.x_offset = sub ? f.font->sub_x : f.font->sup_x;
      } else {
        f.x_offset = f.y_offset = 0;
        pop_font(f);
      }
      break;
    case PAGRIX_TAG_FONT:
      if (!end) {
        push_color(f, obj);
        if (!html->allow_font_switching) {
          e.make = true;
          break;
        }
        f.fonts.push({f.basefont, f.font});
        if (char *size = _PagrixTagGetValue(attrs, "size")) {
          long v = strtol(size, nullptr, 10);
          // Bounded first: a relative size as large as strtol gives must
          // still end at 7, not wrap when the basefont size is added.
          if (v > 100) v = 100;
          if (v < -100) v = -100;
          if (size[0] == '+' || size[0] == '-') v += f.basefont;
          f.basefont = v > 7 ? 7 : v < 1 ? 1 : int(v);
          free(size);
        }
        int points = PAGRIX_BASEFONT_SIZES[f.basefont - 1];
        char *face = f.in_pre ? nullptr : _PagrixTagGetValue(attrs, "face");
        if (face)
          f.font = _PagrixLoadFontWithFace(html, points, face, f.font);
        else
          f.font = _PagrixLoadFont(html, PAGRIX_TAG_FONT, points, f.font);
        free(face);
      } else {
        if (html->allow_font_switching)
          pop_font(f);
        else
          e.make = true;
        pop_color(f);
      }
      break;
    case PAGRIX_TAG_BASEFONT: {
      int size = abs(_PagrixTagGetNumber(attrs, "size", 0));
      if (size >= 1 && size <= 7) {
        f.basefont = size;
      } else {
        f.basefont = kBasefontDefault;
        FORMAT_WARNING(f, "Invalid basefont size %i at line %i of input.", size, obj->line);
      }
      break;
    }
    case PAGRIX_TAG_ADDRESS:
      if (!end) {
        push_color(f, obj);
        push_font(f, obj->id, f.basefont);
      } else {
        pop_color(f);
        pop_font(f);
      }
      make(e, PAGRIX_OBJ_BLOCK, SPACE_LINE);
      break;
    case PAGRIX_TAG_BLOCKQUOTE:
      if (!end) {
        f.depth++;
        push_color(f, obj);
      } else {
        f.depth--;
        if (f.depth < 0) f.depth = 0;
        pop_color(f);
      }
      make(e, PAGRIX_OBJ_BLOCK, SPACE_LINE);
      break;
    case PAGRIX_TAG_CENTER:
      if (!end) {
        push_align(f, PAGRIX_ALIGN_CENTER);
        push_color(f, obj);
      } else {
        pop_align(f);
        pop_color(f);
      }
      make(e, PAGRIX_OBJ_BLOCK, SPACE_LINE);
      break;
    case PAGRIX_TAG_DIV:
    case PAGRIX_TAG_P:
      if (!end) {
        push_align(f, _PagrixGetHorizontalAlignment(attrs, f.halign));
        push_color(f, obj);
      } else {
        pop_align(f);
        pop_color(f);
      }
      make(e, PAGRIX_OBJ_BLOCK, obj->id == PAGRIX_TAG_P ? SPACE_PARAGRAPH : SPACE_LINE);
      break;
    case PAGRIX_TAG_H1:
    case PAGRIX_TAG_H2:
    case PAGRIX_TAG_H3:
    case PAGRIX_TAG_H4:
    case PAGRIX_TAG_H5:
    case PAGRIX_TAG_H6:
      if (!end) {
        push_color(f, obj);
        push_align(f, _PagrixGetHorizontalAlignment(attrs, f.halign));
        push_font(f, obj->id, f.basefont);
        f.basefont = 6 - (obj->id - PAGRIX_TAG_H1);
      } else {
        pop_color(f);
        pop_align(f);
        pop_font(f);
      }
      make(e, PAGRIX_OBJ_BLOCK, SPACE_PARAGRAPH);
      break;
    case PAGRIX_TAG_PRE:
      if (!end) {
        push_color(f, obj);
        push_font(f, obj->id, f.basefont);
        f.in_pre = true;
        f.pre_column = 0;  // a block starts at its left edge
      } else {
        pop_color(f);
        pop_font(f);
        f.in_pre = false;
      }
      make(e, PAGRIX_OBJ_BLOCK, SPACE_LINE);
      break;
    case PAGRIX_TAG_UL:
    case PAGRIX_TAG_DIR:
    case PAGRIX_TAG_MENU:
      if (!end) {
        static const int kUnordered[3] = {PAGRIX_MARKER_DISC, PAGRIX_MARKER_SQUARE,
                                          PAGRIX_MARKER_CIRCLE};
        int level = open_list_level(f, obj, obj->id, kUnordered[f.ul_level % 3]);
        if (obj->id == PAGRIX_TAG_UL && attrs) {
          char *type = _PagrixTagGetValue(attrs, "type");
          f.levels[level].marker = unordered_marker(type, f.levels[level].marker, true);
          free(type);
        }
        f.ul_level++;
        f.depth++;
      } else {
        close_list(f, obj, &f.ul_level);
      }
      make(e, PAGRIX_OBJ_BLOCK, SPACE_LINE);
      break;
    case PAGRIX_TAG_OL:
      if (!end) {
        static const int kOrdered[5] = {PAGRIX_MARKER_ARABIC, PAGRIX_MARKER_ALPHA_LOWER,
                                        PAGRIX_MARKER_ALPHA_UPPER, PAGRIX_MARKER_ROMAN_LOWER,
                                        PAGRIX_MARKER_ROMAN_UPPER};
        int level = open_list_level(f, obj, obj->id, kOrdered[f.ol_level % 5]);
        ListLevel &lv = f.levels[level];
        if (attrs) {
          char *type = _PagrixTagGetValue(attrs, "type");
          lv.marker = ordered_marker(type, lv.marker);
          free(type);
          if (_PagrixTagCheck(attrs, "start"))
            lv.number = _PagrixTagGetNumber(attrs, "start", 1) - 1;
          if (_PagrixTagCheck(attrs, "isindex")) lv.isindex = 1;
        }
        f.ol_level++;
        f.depth++;
      } else {
        f.levels[f.current_level].isindex = 0;
        close_list(f, obj, &f.ol_level);
      }
      make(e, PAGRIX_OBJ_BLOCK, SPACE_LINE);
      break;
    case PAGRIX_TAG_LI:
      if (!end) {
        list_item(f, obj, e);
      } else {
        make(e, PAGRIX_OBJ_BLOCK, SPACE_LINE);
      }
      break;
    case PAGRIX_TAG_DL:
      f.depth += end ? -1 : 1;
      if (f.depth < 0) f.depth = 0;
      make(e, PAGRIX_OBJ_BLOCK);
      break;
    case PAGRIX_TAG_DT:
      f.dt_count += end ? -1 : 1;
      if (f.dt_count < 0) f.dt_count = 0;
      make(e, PAGRIX_OBJ_BLOCK, SPACE_LINE);
      break;
    case PAGRIX_TAG_DD: make(e, PAGRIX_OBJ_BLOCK, SPACE_LINE); break;
    case PAGRIX_TAG_HR: {
      if (end) break;
      make(e, PAGRIX_OBJ_HRULE, SPACE_LINE);
      e.own_offsets = true;
      e.halign = _PagrixGetHorizontalAlignment(attrs, f.halign);
      e.len = length_attribute(attrs, "width");
      e.width = pagrix_clamp16(e.len > 0 ? e.len : 0);
      int size = _PagrixTagGetNumber(attrs, "size", 2);
      e.height = pagrix_clamp16(size == 0 ? 2 : size);
      e.y_offset = _PagrixTagCheck(attrs, "noshade") ? 1 : 0;
      // A rule's colour holds for the rule alone: taken for its element,
      // then the colour before it returns.
      if (html->allow_color_switching && !html->strict_checking) {
        guint32 pixel;
        if (attrs && attribute_color(f, attrs, "color", f.fg, &pixel)) {
          e.fg = pixel;
          e.own_fg = true;
        }
      }
      break;
    }
    case PAGRIX_TAG_TAB: {
      if (end) break;
      int size = _PagrixTagGetNumber(attrs, "size", 8);
      if (size < 0) size = 0;
      if (size > kMaxTabSize) size = kMaxTabSize;
      std::string spaces(size_t(size), ' ');
      make(e, PAGRIX_OBJ_TEXT);
      e.len = size;
      e.text = copy_text(spaces.data(), spaces.size());
      e.words = new_words(1);
      e.n_words = 1;
      init_word(f, &e.words[0], PAGRIX_WORD_TEXT, copy_text(spaces.data(), spaces.size()), size);
      e.words[0].spacing = PAGRIX_SPACE_NONE;
      // Its spaces take room on the line like text: a line break after
      // them breaks the line. An empty tab leaves the state as it is.
      if (size > 0) spacing(f, SPACE_TEXT);
      break;
    }
    case PAGRIX_TAG_BR: {
      if (end) break;
      int result = spacing(f, SPACE_LINE);
      if (result < 0) break;
      make(e, PAGRIX_OBJ_TEXT);
      e.text = copy_text("", 0);
      e.words = new_words(1);
      e.n_words = 1;
      init_word(f, &e.words[0], PAGRIX_WORD_BREAK, copy_text("", 0), 0);
      e.words[0].line_data = guint8(result + 1);
      e.text_data = PAGRIX_TEXT_BREAK;
      break;
    }
    case PAGRIX_TAG_A:
      if (!end) {
        start_anchor(f, obj);
      } else if ((f.anchor_flags & ANCHOR_NAMED) && !f.named_word_made) {
        // A named anchor gets a position even when it holds nothing.
        one_empty_word(f, e);
        return nullptr;  // the end tag is handled again after this element
      } else {
        end_anchor(f);
      }
      break;
    case PAGRIX_TAG_IMG:
      if (!end) image_word(f, obj, e);
      break;
    case PAGRIX_TAG_INPUT:
      if (!end) input_word(f, obj, e);
      break;
    case PAGRIX_TAG_SELECT:
      if (!end) {
        if (PagrixFormComponent *select = _PagrixFormAddSelect(html, attrs)) {
          select_options(f, obj, select);
          _PagrixFormSelectClose(html, select);
          form_word(f, e, select);
        }
        // The options belong to the control: the walk goes on after it.
        PagrixObject *close = skip_to_end(obj);
        return close ? close : kEndOfWalk;
      }
      break;
    case PAGRIX_TAG_TEXTAREA:
      if (!end) {
        const char *text =
            obj->next && obj->next->id == PAGRIX_TAG_TEXT ? obj->next->element : nullptr;
        if (PagrixFormComponent *area = _PagrixFormAddTextArea(html, attrs, text))
          form_word(f, e, area);
        PagrixObject *close = skip_to_end(obj);
        return close ? close : kEndOfWalk;
      }
      break;
    case PAGRIX_TAG_OPTION:
      if (!end)
        FORMAT_WARNING(f, "Bad <OPTION> tag: outside a <SELECT> tag, ignoring (line %i in input).",
                       obj->line);
      break;
    case PAGRIX_TAG_FORM:
      if (!end)
        _PagrixStartForm(html, attrs);
      else
        _PagrixEndForm(html);
      break;
    case PAGRIX_TAG_MAP:
      if (!end) {
        char *name = _PagrixTagGetValue(attrs, "name");
        if (f.map) {
          // A map the document never closed ends where the next begins.
          _PagrixStoreImagemap(html, f.map);
          f.map = nullptr;
        }
        if (name)
          f.map = _PagrixCreateImagemap(name);
        else
          FORMAT_WARNING(f, "unnamed map, ignored (line %i in input).", obj->line);
        free(name);
      } else if (f.map) {
        _PagrixStoreImagemap(html, f.map);
        f.map = nullptr;
      }
      break;
    case PAGRIX_TAG_AREA:
      if (f.map)
        _PagrixAddAreaToMap(html, f.map, obj);
      else
        FORMAT_WARNING(f, "<AREA> element outside <MAP>, ignored (line %i in input).", obj->line);
      break;
    case PAGRIX_TAG_APPLET:
      if (!end) FORMAT_WARNING(f, "<APPLET> element not supported yet.");
      break;
    case PAGRIX_TAG_PARAM: FORMAT_WARNING(f, "<PARAM> element not supported yet."); break;
    case PAGRIX_TAG_SCRIPT:
    case PAGRIX_TAG_STYLE:
      if (!end) {
        PagrixObject *close = skip_to_end(obj);
        return close ? close : kEndOfWalk;
      }
      break;
    case PAGRIX_TAG_TABLE:
      if (!end) {
        open_table(f, obj, e);
      } else if (f.table) {
        make(e, PAGRIX_OBJ_NONE);
      }
      break;
    case PAGRIX_TAG_CAPTION: {
      PagrixTable *t = f.table;
      if (!t || !t->caption) {
        if (!t)
          FORMAT_WARNING(f, "<CAPTION> outside a table, ignored (line %i in input).", obj->line);
        break;
      }
      PagrixTableRow *row = t->caption;
      if (!end) {
        if (row->owner) break;  // only the first caption counts
        f.aligns.push(f.halign);
        f.bgs.push(f.bg);
        row->properties = table_properties(f, nullptr, nullptr, html->default_halign, f.bg);
        row->properties->halign = html->default_halign;
        row->parent = t;
        row->cells = static_cast<PagrixTableCell *>(
            __wzl_calloc(1, sizeof(PagrixTableCell), __FILE__, __LINE__));
        row->ncells = 1;
        row->lastcell = 1;
        PagrixTableCell &cell = row->cells[0];
        cell.rowspan = 1;
        cell.colspan = 0;
        cell.parent = row;
        cell.properties =
            table_properties(f, attrs, nullptr, row->properties->halign, row->properties->bg);
        f.bg = row->properties->bg;
        make(e, PAGRIX_OBJ_TABLE_FRAME);
      } else if (row->owner && !row->end) {
        make(e, PAGRIX_OBJ_NONE);
      }
      break;
    }
    case PAGRIX_TAG_TR: {
      PagrixTable *t = f.table;
      if (!t) {
        FORMAT_WARNING(f, "<TR> outside a table, ignored (line %i in input).", obj->line);
        break;
      }
      if (!end) {
        if (current_row(f)) return end_before_start(e);
        int index = t->lastrow;
        if (t->caption && index == int(t->caption - t->rows)) index++;
        if (index >= t->nrows) {
          __PagrixError(GTK_WIDGET(html), __FILE__, __LINE__, "tableRowOpen",
                        "Bad tablerow count!!!");
          break;
        }
        t->lastrow = index + 1;
        PagrixTableRow *row = &t->rows[index];
        f.aligns.push(f.halign);
        f.bgs.push(f.bg);
        row->properties = table_properties(f, attrs, t->properties, html->default_halign, f.bg);
        row->parent = t;
        auto it = f.row_cells.find(obj);
        row->ncells = it == f.row_cells.end() ? 0 : it->second;
        if (row->ncells > 0)
          row->cells = static_cast<PagrixTableCell *>(
              __wzl_calloc(size_t(row->ncells), sizeof(PagrixTableCell), __FILE__, __LINE__));
        f.halign = row->properties->halign;
        f.bg = row->properties->bg;
        make(e, PAGRIX_OBJ_TABLE_FRAME);
      } else if (current_row(f)) {
        make(e, PAGRIX_OBJ_NONE);
      }
      break;
    }
    case PAGRIX_TAG_TD:
    case PAGRIX_TAG_TH: {
      PagrixTableRow *row = current_row(f);
      if (!row) {
        FORMAT_WARNING(f, "<%s> outside a table row, ignored (line %i in input).",
                       obj->id == PAGRIX_TAG_TD ? "TD" : "TH", obj->line);
        break;
      }
      if (!end) {
        if (PagrixTableCell *cell = open_cell(row)) {
          if (cell->header) pop_font(f);
          return end_before_start(e);
        }
        if (row->lastcell >= row->ncells) {
          __PagrixError(GTK_WIDGET(html), __FILE__, __LINE__, "tableCellOpen",
                        "Bad tablerow cell count!!!");
          break;
        }
        if (obj->id == PAGRIX_TAG_TH) push_font(f, PAGRIX_TAG_B, f.basefont);
        PagrixTableCell &cell = row->cells[row->lastcell++];
        cell.header = obj->id == PAGRIX_TAG_TH;
        cell.width = length_attribute(attrs, "width");
        cell.height = length_attribute(attrs, "height");
        int rows = row->parent->nrows;
        // A value that is no number is no span given, as with colspan.
        int rowspan = number_attribute(attrs, "rowspan", 1);
        cell.rowspan = (rowspan <= 0 || rowspan > rows) ? rows : rowspan;
        // A span of 0 runs to the last column, as the caption's does: the
        // table layout widens it to all of them. A value that is no number
        // stays a span of 1.
        cell.colspan = _PagrixTagCheckValue(attrs, "colspan", "0")
                           ? 0
                           : clamp_span(_PagrixTagGetNumber(attrs, "colspan", 1), 1);
        cell.parent = row;
        f.aligns.push(f.halign);
        f.bgs.push(f.bg);
        cell.properties =
            table_properties(f, attrs, row->properties, row->properties->halign, f.bg);
        f.halign = cell.properties->halign;
        f.bg = cell.properties->bg;
        f.spacing_state = 0;
        make(e, PAGRIX_OBJ_TABLE_FRAME);
      } else if (PagrixTableCell *cell = open_cell(row)) {
        // The font goes with the cell that pushed it: without repair a
        // header cell may end with </td> and a data cell with </th>.
        if (cell->header) pop_font(f);
        make(e, PAGRIX_OBJ_NONE);
      }
      break;
    }
    default:
      // base, body, frame, frameset, head, html, isindex, link, meta,
      // noframes, title and the rest: nothing to show.
      break;
  }
  return obj;
}

// Records an element that a table start or end made in the table records.
void link_table_element(Formatter &f, PagrixObject *obj, bool end, PagrixObjectElement *el,
                        PagrixTable *table_before) {
  switch (obj->id) {
    case PAGRIX_TAG_TABLE:
      if (!end) {
        f.table->owner = el;
        if (!f.table->parent) f.tables_tail->owner = el;
      } else {
        set_table_start(table_before);
        close_table(f, el);
        if (table_before && !table_before->parent) f.tables_tail->start = table_before->start;
      }
      break;
    case PAGRIX_TAG_CAPTION: {
      PagrixTableRow *row = f.table ? f.table->caption : nullptr;
      if (!row) break;
      if (!end) {
        row->owner = el;
        row->cells[0].owner = el;
      } else {
        row->cells[0].start = row->owner->next;
        row->cells[0].end = el;
        end_frame(f, row->owner, &row->start, &row->end, el);
      }
      break;
    }
    case PAGRIX_TAG_TR: {
      PagrixTable *t = f.table;
      if (!end) {
        t->rows[t->lastrow - 1].owner = el;
        break;
      }
      if (PagrixTableRow *row = current_row(f)) end_row(f, row, el);
      break;
    }
    case PAGRIX_TAG_TD:
    case PAGRIX_TAG_TH: {
      PagrixTableRow *row = current_row(f);
      if (!row || row->lastcell == 0) break;
      PagrixTableCell &cell = row->cells[row->lastcell - 1];
      if (!end) {
        cell.owner = el;
      } else {
        end_frame(f, cell.owner, &cell.start, &cell.end, el);
      }
      break;
    }
    default: break;
  }
}

void finish(Formatter &f) {
  GtkPagrix *html = f.html;
  if (f.depth != 0 && html->bad_html_warnings)
    __PagrixWarning(GTK_WIDGET(html), __FILE__, __LINE__, "_PagrixformatObjects",
                    "non-zero indentation at end of input. Check your document.");
  int n;
  if ((n = f.fgs.unwind()) && debug_on())
    __wzl_fprintf("unbalanced foreground color stack (%i colors remained).\n", n);
  if ((n = f.bgs.unwind()) && debug_on())
    __wzl_fprintf("unbalanced background color stack (%i colors remained).\n", n);
  if ((n = f.aligns.unwind()) && debug_on())
    __wzl_fprintf("unbalanced alignment stack (%i alignments remain).\n", n);
  if ((n = f.fonts.unwind()) && debug_on())
    __wzl_fprintf("unbalanced font stack (%i fonts remain).\n", n);
}

// A run that stops early (a handler destroyed its widget) leaves what it
// holds open where the widget's release finds it: the nested tables of an
// open top-level table, counted in the walk's copy, and an open map.
void leave_unfinished(Formatter &f) {
  if (f.table && f.top_table) f.tables_tail->lastchild = f.top_table->lastchild;
  if (f.map) _PagrixStoreImagemap(f.html, f.map);
  f.map = nullptr;
}

}  // namespace

/* ------------------------------------------------------- the interface */

int PagrixGetURLType(const char *href) {
  if (href == nullptr || *href == '\0') return PAGRIX_URL_UNKNOWN;
  // A fragment is a jump whatever it holds: an anchor's name may have
  // colons ("#sec:2"), and no scheme begins with "#".
  if (href[0] == '#') return PAGRIX_URL_JUMP;
  // Only a colon before any slash, query or fragment ends a scheme: one
  // further on ("find.cgi?at=10:30", "page.html#sec:2") is part of a
  // relative location.
  if (href[strcspn(href, ":/?#")] != ':') return PAGRIX_URL_RELATIVE;
  static const struct {
    const char *scheme;
    int type;
  } kSchemes[] = {{"https", PAGRIX_URL_SECURE_HTTP}, {"http", PAGRIX_URL_HTTP},
                  {"mailto", PAGRIX_URL_MAILTO},     {"ftp", PAGRIX_URL_FTP},
                  {"file", PAGRIX_URL_FILE},         {"news", PAGRIX_URL_NEWS},
                  {"telnet", PAGRIX_URL_TELNET},     {"gopher", PAGRIX_URL_GOPHER},
                  {"wais", PAGRIX_URL_WAIS},         {"exec", PAGRIX_URL_EXEC},
                  {"xexec", PAGRIX_URL_EXEC},        {"pipe", PAGRIX_URL_PIPE},
                  {"about", PAGRIX_URL_ABOUT},       {"man", PAGRIX_URL_MAN},
                  {"info", PAGRIX_URL_INFO}};
  for (const auto &s : kSchemes)
    if (g_ascii_strncasecmp(href, s.scheme, strlen(s.scheme)) == 0) return s.type;
  return PAGRIX_URL_UNKNOWN;
}

PagrixAnchor *_PagrixNewAnchor(GtkPagrix *html, PagrixObject *object) {
  if (object == nullptr || object->attributes == nullptr) return nullptr;
  const char *attrs = object->attributes;
  auto *a = static_cast<PagrixAnchor *>(__wzl_calloc(1, sizeof(PagrixAnchor), __FILE__, __LINE__));
  a->name = value_or_null(attrs, "name");
  a->href = value_or_null(attrs, "href");
  if (!a->href) a->href = __wzl_strdup("", __FILE__, __LINE__);
  a->target = value_or_null(attrs, "target");
  a->rel = value_or_null(attrs, "rel");
  a->rev = value_or_null(attrs, "rev");
  a->title = value_or_null(attrs, "title");
  a->url_type = PagrixGetURLType(a->href);
  if (a->url_type == PAGRIX_URL_UNKNOWN && a->name) a->url_type = PAGRIX_URL_NAMED;
  a->events = _PagrixCheckCoreEvents(html, attrs);
  int visited = 0;
  gtk_signal_emit(GTK_OBJECT(html), GTK_PAGRIX_SIGNALS[GTK_PAGRIX_ANCHOR_VISITED], a->href,
                  html->client_data, &visited);
  a->visited = visited;
  // Appended at the end of the document's list: during a formatting run
  // at the run's tail, so that many anchors do not each walk the list.
  PagrixAnchor **link = &html->anchor_data;
  if (active_run && active_run->html == html && active_run->anchors_tail)
    link = &active_run->anchors_tail->next;
  else
    while (*link) link = &(*link)->next;
  *link = a;
  if (active_run && active_run->html == html) active_run->anchors_tail = a;
  return a;
}

namespace {
GQuark format_runs_quark() {
  static GQuark quark = g_quark_from_static_string("pagrix-format-runs");
  return quark;
}
}  // namespace

unsigned PagrixFormatRunsOf(GtkPagrix *html) {
  return GPOINTER_TO_UINT(g_object_get_qdata(G_OBJECT(html), format_runs_quark()));
}

void PagrixCountFormatRun(GtkPagrix *html) {
  if (html)
    g_object_set_qdata(G_OBJECT(html), format_runs_quark(),
                       GUINT_TO_POINTER(PagrixFormatRunsOf(html) + 1));
}

bool PagrixFormatting(GtkPagrix *html) {
  for (Formatter *r = active_run; r; r = r->outer)
    if (r->html == html) return true;
  return false;
}

PagrixObjectElement *_PagrixFormatObjects(GtkPagrix *old, GtkPagrix *html) try {
  PagrixCountFormatRun(old ? old : html);
  if (html && html != old) PagrixCountFormatRun(html);
  if (old) {
    free_elements(old->formatted);
    old->formatted = nullptr;
    free_anchors(old->anchor_data);
    old->anchor_data = nullptr;
    free_tables(old->tables);
    old->tables = nullptr;
    free(old->anchors);
    old->anchors = nullptr;
    free(old->named_anchors);
    old->named_anchors = nullptr;
    old->num_anchors = old->num_named_anchors = old->num_anchor_elements = 0;
  }
  if (!html || !html->elements) return nullptr;
  PagrixObject *start = find_start(html->elements);
  if (!start || !start->next) {
    __PagrixWarning(GTK_WIDGET(html), __FILE__, __LINE__, "_PagrixformatObjects",
                    "Nothing to display: no <BODY> tag found (HTML parser failure)!");
    return nullptr;
  }
  // A handler the run calls (an anchor's "anchor_visited", the image
  // procedure, ...) may destroy the widget: the run then stops.
  PagrixHold hold(html);
  unsigned runs = PagrixFormatRunsOf(html);
  PagrixFont *default_font = _PagrixSelectFontCache(html, FALSE);
  // The elements just freed were the last to use fonts of a display the
  // widget has left.
  if (old == html) PagrixLeaveOtherFontCaches(html);
  read_body(html, start);
  // The image procedure asked for the body's image may have destroyed the
  // widget: nothing more is asked of the application.
  if (PagrixDestroyed(html)) return nullptr;
  Formatter f(html, default_font);
  PagrixFormRun form_run;  // no form is open when a run begins
  ActiveRun run(f);
  count_tables(f, start->next);

  Pending first;
  first.make = true;
  append(f, start->next, first);

  PagrixObject *obj = start->next;
  while (obj) {
    Pending e;
    PagrixTable *table_before = f.table;
    PagrixObject *resume = !f.too_deep.empty() && f.too_deep.count(obj) ? obj : handle(f, obj, e);
    bool again = resume == nullptr;
    if (e.make) {
      PagrixObjectElement *el = append(f, obj, e);
      link_table_element(f, obj, obj->is_end || e.implied_end, el, table_before);
    } else {
      f.ignored++;
    }
    // An empty named anchor got its word, or a table frame its end: the
    // tag again.
    if (runs != PagrixFormatRunsOf(html)) {
      // What was made goes with the widget's document.
      if (PagrixDestroyed(html)) {
        leave_unfinished(f);
        html->formatted = f.head;
        return nullptr;
      }
      runs = PagrixFormatRunsOf(html);
    }
    if (again) continue;
    if (resume == kEndOfWalk) break;
    obj = resume->next;
  }
  // A table the input left open ends with the document.
  while (f.table) {
    Pending e;
    e.make = true;
    PagrixTable *t = f.table;
    PagrixObjectElement *el = append(f, nullptr, e);
    set_table_start(t);
    close_table(f, el);
    if (!t->parent) f.tables_tail->start = t->start;
  }
  if (f.map) _PagrixStoreImagemap(html, f.map);
  Pending last;
  last.make = true;
  append(f, nullptr, last);
  finish(f);

  html->formatted = f.head;
  html->num_anchors = f.num_anchor_words;
  html->num_named_anchors = f.num_named_anchors;
  html->num_anchor_elements = f.num_anchor_elements;
  html->anchors = static_cast<PagrixLayoutWord *>(
      __wzl_calloc(size_t(f.num_anchor_words) + 1, sizeof(PagrixLayoutWord), __FILE__, __LINE__));
  html->named_anchors = static_cast<PagrixObjectElement *>(__wzl_calloc(
      size_t(f.num_named_anchors) + 1, sizeof(PagrixObjectElement), __FILE__, __LINE__));
  return f.head;
} catch (...) {
  return vorla::caught(__func__, nullptr);
}
