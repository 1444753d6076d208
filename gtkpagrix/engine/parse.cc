// The HTML parser: the element table and its placement rules, the parser
// objects and working record, the four parser modes with the repair of
// badly nested HTML, the pass driver, and the text regeneration and line
// measure over an object list.
//
// The scanner walks the source once. Every look-ahead it makes (script
// ends, null-end slashes, comment ends) is cached or consumed, the element
// stack keeps a count per element so "is it open" is constant time, and the
// walks back over the object list jump through remembered positions, so
// tag soup of any size is parsed in linear time and without recursion.
//
// The objects of a parse and their texts are kept in large blocks that
// the calls freeing the list free, rather than in an allocation each.

#include <ctype.h>
#include <limits.h>
#include <stdarg.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "gtk-pagrix.h"
#include "pagrix-debug.h"
#include "pagrix-parse.h"
#include "pagrix-private.h"
#include "parse-private.h"
#include "pagrix-stringutil.h"
#include "vorla-check.h"
#include "vorla-guard.h"

const char *const HTML_TOKENS[PAGRIX_NUM_TOKENS] = {
    "!doctype",  "a",          "address",  "applet", "area",    "b",      "base",     "basefont",
    "big",       "blockquote", "body",     "br",     "caption", "center", "cite",     "code",
    "dd",        "dfn",        "dir",      "div",    "dl",      "dt",     "em",       "font",
    "form",      "frame",      "frameset", "h1",     "h2",      "h3",     "h4",       "h5",
    "h6",        "head",       "hr",       "html",   "i",       "img",    "input",    "isindex",
    "kbd",       "li",         "link",     "map",    "menu",    "meta",   "noframes", "ol",
    "option",    "p",          "param",    "pre",    "samp",    "script", "select",   "small",
    "strike",    "strong",     "style",    "sub",    "sup",     "tab",    "table",    "td",
    "textarea",  "th",         "title",    "tr",     "tt",      "u",      "ul",       "var",
    "plain text"};

namespace {

/* ------------------------------------------------------ element groups */

// One bit per group an element belongs to.
enum : unsigned {
  G_EMPTY = 1u << 0,          // no end tag
  G_HEAD = 1u << 1,           // not body content
  G_OPTIONAL_END = 1u << 2,   // closed silently by what closes it
  G_SELF_NEST = 1u << 3,      // may be opened inside itself
  G_FLOW = 1u << 4,           // flow containers
  G_TEXT_CONT = 1u << 5,      // text containers
  G_TEXT_LEVEL = 1u << 6,     // text-level elements
  G_BLOCK = 1u << 7,          // block-level elements
  G_LIST = 1u << 8,           // ul, ol, dir, menu
  G_HEADING = 1u << 9,        // h1 to h6
  G_TEXT_CONTENT = 1u << 10,  // what the text-level containers may hold
  G_BODY_CONTENT = 1u << 11,  // what body and noframes may hold
  G_PRE_CONTENT = 1u << 12,   // what pre may hold
  G_FLOW_CONTENT = 1u << 13,  // what dd and li may hold
  G_TEXT_HOLDER = 1u << 14,   // a, b, big, ... and h1 to h6 as containers
};

unsigned groups[PAGRIX_NUM_TOKENS];

void add_group(unsigned group, std::initializer_list<int> ids) {
  for (int id : ids) groups[id] |= group;
}

void init_groups() {
  static bool done = false;
  if (done) return;
  done = true;
  add_group(G_EMPTY, {PAGRIX_TAG_DOCTYPE, PAGRIX_TAG_AREA, PAGRIX_TAG_BASE, PAGRIX_TAG_BASEFONT,
                      PAGRIX_TAG_BR, PAGRIX_TAG_FRAME, PAGRIX_TAG_HR, PAGRIX_TAG_IMG,
                      PAGRIX_TAG_INPUT, PAGRIX_TAG_ISINDEX, PAGRIX_TAG_LINK, PAGRIX_TAG_META,
                      PAGRIX_TAG_TAB, PAGRIX_TAG_TEXT});
  add_group(G_HEAD,
            {PAGRIX_TAG_DOCTYPE, PAGRIX_TAG_BASE, PAGRIX_TAG_FRAME, PAGRIX_TAG_FRAMESET,
             PAGRIX_TAG_HEAD, PAGRIX_TAG_HTML, PAGRIX_TAG_ISINDEX, PAGRIX_TAG_LINK, PAGRIX_TAG_META,
             PAGRIX_TAG_SCRIPT, PAGRIX_TAG_STYLE, PAGRIX_TAG_TITLE, PAGRIX_TAG_TEXT});
  add_group(G_OPTIONAL_END, {PAGRIX_TAG_DD, PAGRIX_TAG_DT, PAGRIX_TAG_LI, PAGRIX_TAG_OPTION,
                             PAGRIX_TAG_P, PAGRIX_TAG_TD, PAGRIX_TAG_TH, PAGRIX_TAG_TR});
  add_group(G_SELF_NEST,
            {PAGRIX_TAG_TT,     PAGRIX_TAG_I,      PAGRIX_TAG_B,       PAGRIX_TAG_U,
             PAGRIX_TAG_STRIKE, PAGRIX_TAG_BIG,    PAGRIX_TAG_SMALL,   PAGRIX_TAG_SUB,
             PAGRIX_TAG_SUP,    PAGRIX_TAG_EM,     PAGRIX_TAG_STRONG,  PAGRIX_TAG_DFN,
             PAGRIX_TAG_CODE,   PAGRIX_TAG_SAMP,   PAGRIX_TAG_KBD,     PAGRIX_TAG_VAR,
             PAGRIX_TAG_CITE,   PAGRIX_TAG_FONT,   PAGRIX_TAG_APPLET,  PAGRIX_TAG_BLOCKQUOTE,
             PAGRIX_TAG_DIV,    PAGRIX_TAG_CENTER, PAGRIX_TAG_FRAMESET});
  add_group(
      G_FLOW | G_TEXT_CONT,
      {PAGRIX_TAG_BODY, PAGRIX_TAG_DIV, PAGRIX_TAG_CENTER, PAGRIX_TAG_BLOCKQUOTE, PAGRIX_TAG_FORM,
       PAGRIX_TAG_TH, PAGRIX_TAG_TD, PAGRIX_TAG_DD, PAGRIX_TAG_LI, PAGRIX_TAG_NOFRAMES});
  add_group(G_TEXT_CONT,
            {PAGRIX_TAG_TT,      PAGRIX_TAG_I,    PAGRIX_TAG_B,       PAGRIX_TAG_U,
             PAGRIX_TAG_STRIKE,  PAGRIX_TAG_BIG,  PAGRIX_TAG_SMALL,   PAGRIX_TAG_SUB,
             PAGRIX_TAG_SUP,     PAGRIX_TAG_EM,   PAGRIX_TAG_STRONG,  PAGRIX_TAG_DFN,
             PAGRIX_TAG_CODE,    PAGRIX_TAG_SAMP, PAGRIX_TAG_KBD,     PAGRIX_TAG_VAR,
             PAGRIX_TAG_CITE,    PAGRIX_TAG_FONT, PAGRIX_TAG_P,       PAGRIX_TAG_H1,
             PAGRIX_TAG_H2,      PAGRIX_TAG_H3,   PAGRIX_TAG_H4,      PAGRIX_TAG_H5,
             PAGRIX_TAG_H6,      PAGRIX_TAG_PRE,  PAGRIX_TAG_ADDRESS, PAGRIX_TAG_APPLET,
             PAGRIX_TAG_CAPTION, PAGRIX_TAG_A,    PAGRIX_TAG_DT});
  add_group(
      G_TEXT_LEVEL,
      {PAGRIX_TAG_APPLET, PAGRIX_TAG_B,     PAGRIX_TAG_BASEFONT, PAGRIX_TAG_BIG,    PAGRIX_TAG_BR,
       PAGRIX_TAG_CITE,   PAGRIX_TAG_CODE,  PAGRIX_TAG_DFN,      PAGRIX_TAG_EM,     PAGRIX_TAG_FONT,
       PAGRIX_TAG_I,      PAGRIX_TAG_INPUT, PAGRIX_TAG_KBD,      PAGRIX_TAG_MAP,    PAGRIX_TAG_SAMP,
       PAGRIX_TAG_SELECT, PAGRIX_TAG_SMALL, PAGRIX_TAG_STRIKE,   PAGRIX_TAG_STRONG, PAGRIX_TAG_SUB,
       PAGRIX_TAG_SUP,    PAGRIX_TAG_TAB,   PAGRIX_TAG_TEXTAREA, PAGRIX_TAG_TT,     PAGRIX_TAG_U,
       PAGRIX_TAG_VAR});
  add_group(G_BLOCK, {PAGRIX_TAG_ADDRESS, PAGRIX_TAG_BLOCKQUOTE, PAGRIX_TAG_CENTER, PAGRIX_TAG_DIR,
                      PAGRIX_TAG_DIV, PAGRIX_TAG_DL, PAGRIX_TAG_H1, PAGRIX_TAG_H2, PAGRIX_TAG_H3,
                      PAGRIX_TAG_H4, PAGRIX_TAG_H5, PAGRIX_TAG_H6, PAGRIX_TAG_HR, PAGRIX_TAG_MENU,
                      PAGRIX_TAG_OL, PAGRIX_TAG_PRE, PAGRIX_TAG_TABLE, PAGRIX_TAG_UL});
  add_group(G_LIST, {PAGRIX_TAG_UL, PAGRIX_TAG_OL, PAGRIX_TAG_DIR, PAGRIX_TAG_MENU});
  add_group(G_HEADING, {PAGRIX_TAG_H1, PAGRIX_TAG_H2, PAGRIX_TAG_H3, PAGRIX_TAG_H4, PAGRIX_TAG_H5,
                        PAGRIX_TAG_H6});
  add_group(G_TEXT_CONTENT,
            {PAGRIX_TAG_A,        PAGRIX_TAG_APPLET, PAGRIX_TAG_B,      PAGRIX_TAG_BIG,
             PAGRIX_TAG_BR,       PAGRIX_TAG_CITE,   PAGRIX_TAG_CODE,   PAGRIX_TAG_DFN,
             PAGRIX_TAG_EM,       PAGRIX_TAG_FONT,   PAGRIX_TAG_I,      PAGRIX_TAG_IMG,
             PAGRIX_TAG_INPUT,    PAGRIX_TAG_KBD,    PAGRIX_TAG_MAP,    PAGRIX_TAG_NOFRAMES,
             PAGRIX_TAG_SAMP,     PAGRIX_TAG_SCRIPT, PAGRIX_TAG_SELECT, PAGRIX_TAG_SMALL,
             PAGRIX_TAG_STRIKE,   PAGRIX_TAG_STRONG, PAGRIX_TAG_SUB,    PAGRIX_TAG_SUP,
             PAGRIX_TAG_TEXTAREA, PAGRIX_TAG_TT,     PAGRIX_TAG_U,      PAGRIX_TAG_VAR});
  add_group(G_BODY_CONTENT,
            {PAGRIX_TAG_A,     PAGRIX_TAG_ADDRESS,    PAGRIX_TAG_APPLET,   PAGRIX_TAG_B,
             PAGRIX_TAG_BIG,   PAGRIX_TAG_BLOCKQUOTE, PAGRIX_TAG_BR,       PAGRIX_TAG_CENTER,
             PAGRIX_TAG_CITE,  PAGRIX_TAG_CODE,       PAGRIX_TAG_DFN,      PAGRIX_TAG_DIR,
             PAGRIX_TAG_DIV,   PAGRIX_TAG_DL,         PAGRIX_TAG_EM,       PAGRIX_TAG_FONT,
             PAGRIX_TAG_FORM,  PAGRIX_TAG_H1,         PAGRIX_TAG_H2,       PAGRIX_TAG_H3,
             PAGRIX_TAG_H4,    PAGRIX_TAG_H5,         PAGRIX_TAG_H6,       PAGRIX_TAG_HR,
             PAGRIX_TAG_I,     PAGRIX_TAG_IMG,        PAGRIX_TAG_INPUT,    PAGRIX_TAG_KBD,
             PAGRIX_TAG_MAP,   PAGRIX_TAG_MENU,       PAGRIX_TAG_NOFRAMES, PAGRIX_TAG_OL,
             PAGRIX_TAG_P,     PAGRIX_TAG_PRE,        PAGRIX_TAG_SAMP,     PAGRIX_TAG_SELECT,
             PAGRIX_TAG_SMALL, PAGRIX_TAG_STRIKE,     PAGRIX_TAG_STRONG,   PAGRIX_TAG_SUB,
             PAGRIX_TAG_SUP,   PAGRIX_TAG_TABLE,      PAGRIX_TAG_TEXTAREA, PAGRIX_TAG_TT,
             PAGRIX_TAG_U,     PAGRIX_TAG_UL,         PAGRIX_TAG_VAR});
  add_group(G_PRE_CONTENT,
            {PAGRIX_TAG_A,      PAGRIX_TAG_APPLET,   PAGRIX_TAG_B,      PAGRIX_TAG_BR,
             PAGRIX_TAG_CITE,   PAGRIX_TAG_CODE,     PAGRIX_TAG_DFN,    PAGRIX_TAG_EM,
             PAGRIX_TAG_FONT,   PAGRIX_TAG_I,        PAGRIX_TAG_INPUT,  PAGRIX_TAG_KBD,
             PAGRIX_TAG_MAP,    PAGRIX_TAG_NOFRAMES, PAGRIX_TAG_SAMP,   PAGRIX_TAG_SCRIPT,
             PAGRIX_TAG_SELECT, PAGRIX_TAG_STRIKE,   PAGRIX_TAG_STRONG, PAGRIX_TAG_TEXTAREA,
             PAGRIX_TAG_TT,     PAGRIX_TAG_U,        PAGRIX_TAG_VAR});
  add_group(G_FLOW_CONTENT,
            {PAGRIX_TAG_A,          PAGRIX_TAG_APPLET, PAGRIX_TAG_B,      PAGRIX_TAG_BIG,
             PAGRIX_TAG_BLOCKQUOTE, PAGRIX_TAG_BR,     PAGRIX_TAG_CENTER, PAGRIX_TAG_CITE,
             PAGRIX_TAG_CODE,       PAGRIX_TAG_DFN,    PAGRIX_TAG_DIR,    PAGRIX_TAG_DIV,
             PAGRIX_TAG_DL,         PAGRIX_TAG_EM,     PAGRIX_TAG_FONT,   PAGRIX_TAG_FORM,
             PAGRIX_TAG_HR,         PAGRIX_TAG_I,      PAGRIX_TAG_IMG,    PAGRIX_TAG_INPUT,
             PAGRIX_TAG_KBD,        PAGRIX_TAG_MAP,    PAGRIX_TAG_MENU,   PAGRIX_TAG_NOFRAMES,
             PAGRIX_TAG_OL,         PAGRIX_TAG_P,      PAGRIX_TAG_PRE,    PAGRIX_TAG_SAMP,
             PAGRIX_TAG_SCRIPT,     PAGRIX_TAG_SELECT, PAGRIX_TAG_SMALL,  PAGRIX_TAG_STRIKE,
             PAGRIX_TAG_STRONG,     PAGRIX_TAG_SUB,    PAGRIX_TAG_SUP,    PAGRIX_TAG_TABLE,
             PAGRIX_TAG_TEXTAREA,   PAGRIX_TAG_TT,     PAGRIX_TAG_U,      PAGRIX_TAG_UL,
             PAGRIX_TAG_VAR});
  add_group(
      G_TEXT_HOLDER,
      {PAGRIX_TAG_A,      PAGRIX_TAG_B,      PAGRIX_TAG_BIG, PAGRIX_TAG_CAPTION, PAGRIX_TAG_CITE,
       PAGRIX_TAG_CODE,   PAGRIX_TAG_DFN,    PAGRIX_TAG_DT,  PAGRIX_TAG_EM,      PAGRIX_TAG_FONT,
       PAGRIX_TAG_I,      PAGRIX_TAG_KBD,    PAGRIX_TAG_P,   PAGRIX_TAG_SAMP,    PAGRIX_TAG_SMALL,
       PAGRIX_TAG_STRIKE, PAGRIX_TAG_STRONG, PAGRIX_TAG_SUB, PAGRIX_TAG_SUP,     PAGRIX_TAG_TAB,
       PAGRIX_TAG_TT,     PAGRIX_TAG_U,      PAGRIX_TAG_VAR, PAGRIX_TAG_H1,      PAGRIX_TAG_H2,
       PAGRIX_TAG_H3,     PAGRIX_TAG_H4,     PAGRIX_TAG_H5,  PAGRIX_TAG_H6});
}

inline bool valid_id(int id) { return id >= 0 && id < PAGRIX_NUM_TOKENS; }

/* ---------------------------------------------- the repair's flag words */

// What _ParserCheckElementOccurance answers for an element and the open
// element it would stand in: it may stand there (kAllowed), it may not
// stand there at all (kRefused), or any other value: the id of the element
// that has to be opened (or, when it is the open one, closed) first.
constexpr int kAllowed = PAGRIX_TAG_TEXT;
constexpr int kRefused = -1;

// What the verification of a tag (_ParserVerify) answers, and what storing
// the tag turns on: the tag is dropped (kDropped), stored as an element
// that takes no end tag (kStoredEmpty), or stored as the start or end tag
// of one that does (kStoredTerminated: the object's terminated flag; a
// start tag is then open, an end tag has closed its element).
constexpr int kDropped = -1;
constexpr int kStoredEmpty = 0;
constexpr int kStoredTerminated = 1;

// The groups are filled when the library is loaded, before any parse.
const bool groups_ready = (init_groups(), true);

inline bool in_group(int id, unsigned group) { return valid_id(id) && (groups[id] & group) != 0; }

inline bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

/* ------------------------------------------------- parser bookkeeping */

// Process-wide statistics for the debug lines, reset at every parse.
int lookups = 0;
int search_steps = 0;
int inserted_elements = 0;
int removed_elements = 0;

/* ------------------------------------------------------ object storage */

// Objects and their texts live in blocks of kBlockBytes that start at
// multiples of their size (posix_memalign), so that an object's block is
// found from the object's address: objects fill a block from its front,
// texts from its back. A block counts its objects (and the parser while it
// fills the block) and is freed with the last of them, so that freeing a
// list, or the rest of one, frees the blocks it used. A text too large to
// share a block is allocated apart and freed with its block. An object that
// _ParserNewObject makes around a block of the caller's has a block of its
// own, which frees the caller's block with it.
struct ExtraText {
  ExtraText *next;
};

struct ObjectBlock {
  long users;          // objects in the block, and the parser while it fills it
  char *adopted;       // the caller's block of the one object in it, or NULL
  ExtraText *extras;   // the texts allocated apart
  char *front, *back;  // the free space runs from front to back
};

const size_t kBlockBytes = 256 * 1024;
// Texts above this size are allocated apart.
const size_t kSharedText = 32 * 1024;

// A block of bytes bytes (kBlockBytes but for a lone object's), at a
// multiple of kBlockBytes.
ObjectBlock *new_block(long users, size_t bytes = kBlockBytes) {
  void *memory = nullptr;
  if (posix_memalign(&memory, kBlockBytes, bytes) != 0)
    vorla_fatal("could not allocate %zu bytes for the parser's objects", bytes);
  auto *b = static_cast<ObjectBlock *>(memory);
  b->users = users;
  b->adopted = nullptr;
  b->extras = nullptr;
  b->front = reinterpret_cast<char *>(b + 1);
  b->back = reinterpret_cast<char *>(b) + bytes;
  return b;
}

void release_block(ObjectBlock *b) {
  if (b == nullptr || --b->users > 0) return;
  free(b->adopted);
  while (ExtraText *e = b->extras) {
    b->extras = e->next;
    free(e);
  }
  free(b);
}

ObjectBlock *block_of(PagrixObject *obj) {
  return reinterpret_cast<ObjectBlock *>(reinterpret_cast<uintptr_t>(obj) &
                                         ~static_cast<uintptr_t>(kBlockBytes - 1));
}

// A zeroed object in block b, whose front has room for it.
PagrixObject *object_in(ObjectBlock *b) {
  auto *obj = reinterpret_cast<PagrixObject *>(b->front);
  b->front += sizeof(PagrixObject);
  b->users++;
  memset(obj, 0, sizeof *obj);
  return obj;
}

void free_object(PagrixObject *obj) { release_block(block_of(obj)); }

// An object on its own, owning the caller's block element (may be NULL).
PagrixObject *lone_object(char *element) {
  ObjectBlock *b = new_block(0, sizeof(ObjectBlock) + sizeof(PagrixObject));
  b->adopted = element;
  return object_in(b);
}

// The element stack's entries, handed out again once popped.
class StatePool {
 public:
  PagrixParserState *take() {
    if (free_ != nullptr) {
      PagrixParserState *entry = free_;
      free_ = entry->next;
      return entry;
    }
    if (used_ == kChunk || chunks_.empty()) {
      chunks_.emplace_back(new PagrixParserState[kChunk]);
      used_ = 0;
    }
    return &chunks_.back()[used_++];
  }
  void give_back(PagrixParserState *entry) {
    entry->next = free_;
    free_ = entry;
  }

 private:
  static const size_t kChunk = 1024;
  std::vector<std::unique_ptr<PagrixParserState[]>> chunks_;
  size_t used_ = 0;
  PagrixParserState *free_ = nullptr;
};

// What the scanner remembers so that no look-ahead or walk back is
// repeated over the same stretch of text or objects.
struct Priv {
  int open_count[PAGRIX_NUM_TOKENS] = {};  // stack entries per element id
  PagrixObject *last_non_text = nullptr;   // for the empty tag
  // The objects that the empty end tag may act on, in order: those with an
  // end tag, but for the end tags of optional-end elements; none are kept
  // once the input has ended.
  std::deque<PagrixObject *> with_end;
  bool input_ended = false;
  size_t empty_end_floor = 0;  // the empty end tag searches no lower
  // Forms kept where they stand between a table's rows or cells, whose
  // end tags are still to come.
  int loose_forms = 0;
  ObjectBlock *block = nullptr;  // the block being filled
  StatePool states;
  const char *line_pos = nullptr;      // newlines are counted up to here
  const char *next_newline = nullptr;  // the first at or after line_pos, or the end
  const char *script_from = nullptr;   // cached search for a script end
  const char *script_end = nullptr;
  const char *slash_from = nullptr;  // cached search for the next "/"
  const char *slash_at = nullptr;
};

inline Priv *priv(Parser *p) { return static_cast<Priv *>(p->priv); }

// A new object of the parse with room for a text of text_bytes bytes (its
// NUL included), stored at *text.
PagrixObject *parse_object(Parser *p, size_t text_bytes, char **text) {
  Priv *pv = priv(p);
  ObjectBlock *b = pv->block;
  size_t shared = text_bytes > kSharedText ? 0 : text_bytes;
  if (b == nullptr || static_cast<size_t>(b->back - b->front) < sizeof(PagrixObject) + shared) {
    release_block(pv->block);
    b = pv->block = new_block(1);
  }
  PagrixObject *obj = object_in(b);
  if (text_bytes > kSharedText) {
    auto *e =
        static_cast<ExtraText *>(__wzl_malloc(sizeof(ExtraText) + text_bytes, __FILE__, __LINE__));
    e->next = b->extras;
    b->extras = e;
    *text = reinterpret_cast<char *>(e + 1);
  } else {
    b->back -= text_bytes;
    *text = text_bytes ? b->back : nullptr;
  }
  return obj;
}

// Fills in an object as _ParserNewObject does.
PagrixObject *set_object(Parser *p, PagrixObject *obj, int id, char *element, char *attributes,
                         bool is_end, bool terminated) {
  obj->id = id;
  obj->element = element;
  obj->attributes = attributes;
  obj->is_end = is_end ? 1 : 0;
  obj->terminated = terminated ? 1 : 0;
  obj->line = p ? p->line : 1;
  return obj;
}

// A new object of the parse whose element is a copy of the n bytes at
// text.
PagrixObject *text_object(Parser *p, int id, const char *text, size_t n, bool is_end,
                          bool terminated) {
  char *copy;
  PagrixObject *obj = parse_object(p, n + 1, &copy);
  memcpy(copy, text, n);
  copy[n] = '\0';
  return set_object(p, obj, id, copy, nullptr, is_end, terminated);
}

inline int top_id(Parser *p) { return p->state_stack->id; }
inline bool nothing_open(Parser *p) { return p->state_stack == &p->state_base; }

// Advances the line count to pos (every newline, also in tags and
// comments). The next newline is looked for once, ahead, so that moving
// over a stretch without one costs a comparison.
void sync_line(Parser *p, const char *pos) {
  Priv *pv = priv(p);
  if (pv->line_pos == nullptr || pos <= pv->line_pos) return;
  const char *end = p->source + p->len;
  if (pv->next_newline == nullptr || pv->next_newline < pv->line_pos) {
    pv->next_newline =
        static_cast<const char *>(memchr(pv->line_pos, '\n', (size_t)(end - pv->line_pos)));
    if (pv->next_newline == nullptr) pv->next_newline = end;
  }
  while (pv->next_newline < pos) {
    p->line++;
    const char *from = pv->next_newline + 1;
    pv->next_newline = static_cast<const char *>(memchr(from, '\n', (size_t)(end - from)));
    if (pv->next_newline == nullptr) pv->next_newline = end;
  }
  pv->line_pos = pos;
}

// Moves the line count over the newlines of [from, to): through the
// position kept for the source when that is the text, else (a caller's
// text handed to an operation outside a parse) by counting them.
void advance_lines(Parser *p, const char *from, const char *to) {
  if (priv(p)->line_pos != nullptr && from >= p->source && to <= p->source + p->len) {
    sync_line(p, to);
    return;
  }
  for (const char *c = from; c < to; c++)
    if (*c == '\n') p->line++;
}

void append_object(Parser *p, PagrixObject *obj) {
  obj->prev = p->current;
  obj->next = nullptr;
  p->current->next = obj;
  p->current = obj;
  Priv *pv = priv(p);
  if (obj->id != PAGRIX_TAG_TEXT) pv->last_non_text = obj;
  if (obj->terminated && !pv->input_ended && !(obj->is_end && in_group(obj->id, G_OPTIONAL_END)))
    pv->with_end.push_back(obj);
  if (obj->id == PAGRIX_TAG_TEXT)
    p->num_text++;
  else
    p->num_elements++;
}

const char *name_of(int id) { return valid_id(id) ? HTML_TOKENS[id] : "(none)"; }

// The warnings of the repair rules. Every kind but the unknown element
// clears the conforming flag; nothing is reported with an empty mask, and
// the message is only made when its kind is reported. The position names
// the parser's routine and the line of the report itself (source_line), so
// that each kind points at the code that found it.
void parser_warning(Parser *p, unsigned kind, int source_line, const char *fmt, ...)
    G_GNUC_PRINTF(4, 5);
void parser_warning(Parser *p, unsigned kind, int source_line, const char *fmt, ...) {
  if (p == nullptr || p->bad_html_warnings == 0) return;
  if (kind != PAGRIX_WARN_UNKNOWN_ELEMENT) p->conforming = 0;
  if (!(p->bad_html_warnings & kind)) return;
  va_list args;
  va_start(args, fmt);
  char *message = g_strdup_vprintf(fmt, args);
  va_end(args);
  __PagrixWarning(p->widget, __FILE__, source_line, "_ParserVerify", "%s\n    (line %i in input)",
                  message, p->line);
  g_free(message);
}

void violation(Parser *p, int e, int s) {
  parser_warning(p, PAGRIX_WARN_VIOLATION, __LINE__, "HTML Violation: %s may not occur inside %s",
                 name_of(e), name_of(s));
}

void unknown_element(Parser *p) {
  if (!(p->bad_html_warnings & PAGRIX_WARN_UNKNOWN_ELEMENT)) return;
  int start = p->cstart, end = p->cend;
  if (start < 0) start = 0;
  if (end > p->len) end = p->len;
  if (end - start > 127) end = start + 127;
  std::string text = "<";
  if (end > start) text.append(p->source + start, (size_t)(end - start));
  text += ">: unknown HTML identifier.";
  parser_warning(p, PAGRIX_WARN_UNKNOWN_ELEMENT, __LINE__, "%s", text.c_str());
}

void debug_line(const char *fmt, ...) G_GNUC_PRINTF(1, 2);
void debug_line(const char *fmt, ...) {
  if (!PAGRIX_DEBUG_LEVELS_DEFINED[4]) return;
  va_list args;
  va_start(args, fmt);
  char *s = g_strdup_vprintf(fmt, args);
  va_end(args);
  __wzl_fprintf("%s", s);
  g_free(s);
}

// The first "<" followed by "/script" or "/style", ignoring case, at or
// after from; the last answer is reused while it still lies ahead.
const char *find_script_end(Parser *p, const char *from) {
  Priv *pv = priv(p);
  if (pv->script_from != nullptr && from >= pv->script_from &&
      (pv->script_end == nullptr || pv->script_end >= from))
    return pv->script_end;
  const char *found = nullptr;
  for (const char *c = strchr(from, '<'); c; c = strchr(c + 1, '<')) {
    if (g_ascii_strncasecmp(c + 1, "/script", 7) == 0 ||
        g_ascii_strncasecmp(c + 1, "/style", 6) == 0) {
      found = c;
      break;
    }
  }
  pv->script_from = from;
  pv->script_end = found;
  return found;
}

// The next "/" at or after from, cached the same way.
const char *find_slash(Parser *p, const char *from) {
  Priv *pv = priv(p);
  if (pv->slash_from != nullptr && from >= pv->slash_from &&
      (pv->slash_at == nullptr || pv->slash_at >= from))
    return pv->slash_at;
  pv->slash_from = from;
  pv->slash_at = strchr(from, '/');
  return pv->slash_at;
}

}  // namespace

/* ---------------------------------------------- element table and stack */

namespace {

// strcmp's order, bytes as unsigned, written out: the names are a few
// bytes long, shorter than a call to the library takes.
inline int compare_names(const char *a, const char *b) {
  while (*a != '\0' && *a == *b) {
    a++;
    b++;
  }
  return static_cast<unsigned char>(*a) - static_cast<unsigned char>(*b);
}

// The binary search over the element names, counting its comparisons in
// *steps: the id of token, or -1.
int search_names(const char *token, int *steps) {
  int lo = 0, hi = PAGRIX_TAG_TEXT - 1;
  while (lo <= hi) {
    int mid = (lo + hi) / 2;
    ++*steps;
    int c = compare_names(token, HTML_TOKENS[mid]);
    if (c == 0) return mid;
    if (c < 0)
      hi = mid - 1;
    else
      lo = mid + 1;
  }
  return -1;
}

// The element names by their first byte, with the comparisons that the
// binary search makes to find each: a known name is found through its
// first byte, and the statistics count what the search would have made.
struct NameIndex {
  static const int kMaxPerByte = 16;
  signed char ids[256][kMaxPerByte];
  unsigned char count[256] = {};
  int steps[PAGRIX_TAG_TEXT];

  NameIndex() {
    for (int id = 0; id < PAGRIX_TAG_TEXT; id++) {
      unsigned char first = static_cast<unsigned char>(HTML_TOKENS[id][0]);
      ids[first][count[first]++] = static_cast<signed char>(id);
      steps[id] = 0;
      search_names(HTML_TOKENS[id], &steps[id]);
    }
  }

  int find(const char *token) const {
    unsigned char first = static_cast<unsigned char>(token[0]);
    for (int i = 0; i < count[first]; i++)
      if (compare_names(token, HTML_TOKENS[ids[first][i]]) == 0) return ids[first][i];
    return -1;
  }
};

const NameIndex &name_index() {
  static const NameIndex index;
  return index;
}

}  // namespace

int _ParserTokenToId(Parser *parser, const char *token, gboolean warn) try {
  vorla_return_val_if_fail(token != NULL, -1);
  lookups++;
  const NameIndex &index = name_index();
  int id = index.find(token);
  if (id >= 0) {
    search_steps += index.steps[id];
    return id;
  }
  search_names(token, &search_steps);
  if (warn && parser && parser->bad_html_warnings) unknown_element(parser);
  return -1;
} catch (...) {
  return vorla::caught(__func__, -1);
}

gboolean _ParserIsElementTerminated(int id) { return valid_id(id) && !in_group(id, G_EMPTY); }

gboolean _ParserIsBodyElement(int id) { return valid_id(id) && !in_group(id, G_HEAD); }

void _ParserPushState(Parser *parser, int id) {
  vorla_return_if_fail(parser != NULL);
  PagrixParserState *entry = priv(parser)->states.take();
  entry->id = id;
  entry->next = parser->state_stack;
  parser->state_stack = entry;
  if (valid_id(id)) priv(parser)->open_count[id]++;
}

int _ParserPopState(Parser *parser) {
  vorla_return_val_if_fail(parser != NULL, 0);
  PagrixParserState *entry = parser->state_stack;
  if (entry == &parser->state_base || entry->next == NULL) return entry->id;
  int id = entry->id;
  parser->state_stack = entry->next;
  if (valid_id(id)) priv(parser)->open_count[id]--;
  priv(parser)->states.give_back(entry);
  return id;
}

gboolean _ParserOnStack(Parser *parser, int id) {
  vorla_return_val_if_fail(parser != NULL, FALSE);
  if (id == parser->state_base.id) return TRUE;
  return valid_id(id) && priv(parser)->open_count[id] > 0;
}

void _ParserClearStack(Parser *parser) {
  vorla_return_if_fail(parser != NULL);
  while (parser->state_stack != &parser->state_base) _ParserPopState(parser);
  parser->state_base.id = 0;
  parser->state_base.next = NULL;
}

int _ParserCheckElementOccurance(Parser *parser, int current, int state) try {
  vorla_return_val_if_fail(parser != NULL, kRefused);
  const int *count = priv(parser)->open_count;
  switch (current) {
    case PAGRIX_TAG_DOCTYPE:
    case PAGRIX_TAG_TEXT: return kAllowed;
    case PAGRIX_TAG_HTML: return state == 0 ? kAllowed : kRefused;
    case PAGRIX_TAG_BODY:
      if (state == PAGRIX_TAG_HTML || state == PAGRIX_TAG_FRAMESET) return kAllowed;
      return state == PAGRIX_TAG_HEAD ? PAGRIX_TAG_HEAD : PAGRIX_TAG_HTML;
    case PAGRIX_TAG_HEAD:
    case PAGRIX_TAG_FRAMESET:
      return state == PAGRIX_TAG_HTML || state == PAGRIX_TAG_FRAMESET ? kAllowed : PAGRIX_TAG_HTML;
    case PAGRIX_TAG_NOFRAMES: return state == PAGRIX_TAG_HTML ? kAllowed : PAGRIX_TAG_HTML;
    case PAGRIX_TAG_FRAME: return state == PAGRIX_TAG_FRAMESET ? kAllowed : PAGRIX_TAG_FRAMESET;
    case PAGRIX_TAG_BASE:
    case PAGRIX_TAG_ISINDEX:
    case PAGRIX_TAG_LINK:
    case PAGRIX_TAG_META:
    case PAGRIX_TAG_SCRIPT:
    case PAGRIX_TAG_STYLE:
    case PAGRIX_TAG_TITLE: return state == PAGRIX_TAG_HEAD ? kAllowed : PAGRIX_TAG_HEAD;
    case PAGRIX_TAG_AREA: return state == PAGRIX_TAG_MAP ? kAllowed : PAGRIX_TAG_MAP;
    case PAGRIX_TAG_OPTION: return state == PAGRIX_TAG_SELECT ? kAllowed : PAGRIX_TAG_SELECT;
    case PAGRIX_TAG_PARAM: return state == PAGRIX_TAG_APPLET ? kAllowed : PAGRIX_TAG_APPLET;
    case PAGRIX_TAG_CAPTION:
    case PAGRIX_TAG_TR: return state == PAGRIX_TAG_TABLE ? kAllowed : kRefused;
    case PAGRIX_TAG_TD:
    case PAGRIX_TAG_TH:
      if (state == PAGRIX_TAG_TR) return kAllowed;
      if (state == current) return PAGRIX_TAG_TR;
      return count[PAGRIX_TAG_TR] > 0 ? kRefused : PAGRIX_TAG_TR;
    case PAGRIX_TAG_DD:
    case PAGRIX_TAG_DT:
      if (state == PAGRIX_TAG_DL) return kAllowed;
      return count[PAGRIX_TAG_DL] > 0 ? kRefused : PAGRIX_TAG_DL;
    case PAGRIX_TAG_LI:
      if (in_group(state, G_LIST)) return kAllowed;
      // The top is no list here, so any list entry lies below it.
      if (count[PAGRIX_TAG_UL] + count[PAGRIX_TAG_OL] + count[PAGRIX_TAG_DIR] +
              count[PAGRIX_TAG_MENU] >
          0)
        return kRefused;
      return PAGRIX_TAG_UL;
    case PAGRIX_TAG_A:
      if (state == PAGRIX_TAG_A) return kRefused;
      return in_group(state, G_TEXT_CONT) ? kAllowed : kRefused;
    case PAGRIX_TAG_IMG:
      if (state == PAGRIX_TAG_PRE) {
        if (parser->strict_checking) return kRefused;
        violation(parser, current, state);
      }
      return in_group(state, G_TEXT_CONT) ? kAllowed : kRefused;
    case PAGRIX_TAG_P:
      if (in_group(state, G_FLOW) || state == PAGRIX_TAG_ADDRESS) return kAllowed;
      if (in_group(state, G_LIST)) return PAGRIX_TAG_LI;
      if (state == PAGRIX_TAG_DL) return PAGRIX_TAG_DD;
      if (state == PAGRIX_TAG_TABLE) return PAGRIX_TAG_TD;
      if (parser->strict_checking) return kRefused;
      violation(parser, current, state);
      return kAllowed;
    case PAGRIX_TAG_FORM:
      if (state == PAGRIX_TAG_FORM) return kRefused;
      break;
    default: break;
  }
  if (in_group(current, G_TEXT_LEVEL)) return in_group(state, G_TEXT_CONT) ? kAllowed : kRefused;
  if (in_group(current, G_BLOCK) || current == PAGRIX_TAG_FORM) {
    if (in_group(state, G_FLOW)) return kAllowed;
    if (in_group(state, G_LIST)) return PAGRIX_TAG_LI;
    if (state == PAGRIX_TAG_DL) return PAGRIX_TAG_DD;
    if (state == PAGRIX_TAG_TABLE) return PAGRIX_TAG_TD;
    if (current == PAGRIX_TAG_HR && parser->allow_stray_rules) {
      if (parser->strict_checking) return kRefused;
      violation(parser, current, state);
      return kAllowed;
    }
    return kRefused;
  }
  return kAllowed;
} catch (...) {
  return vorla::caught(__func__, kRefused);
}

gboolean _ParserCheckElementContent(Parser *parser, int current, int state) try {
  vorla_return_val_if_fail(parser != NULL, FALSE);
  if (current == PAGRIX_TAG_TEXT) return TRUE;
  // Nothing open (the stack bottom): anything goes.
  if (state == 0) return TRUE;
  bool ok = false;
  switch (state) {
    case PAGRIX_TAG_BASE:
    case PAGRIX_TAG_BASEFONT:
    case PAGRIX_TAG_BR:
    case PAGRIX_TAG_HR:
    case PAGRIX_TAG_IMG:
    case PAGRIX_TAG_INPUT:
    case PAGRIX_TAG_ISINDEX:
    case PAGRIX_TAG_LINK:
    case PAGRIX_TAG_META:
    case PAGRIX_TAG_PARAM: return TRUE;
    case PAGRIX_TAG_HTML:
      return current == PAGRIX_TAG_HTML || current == PAGRIX_TAG_BODY ||
             current == PAGRIX_TAG_HEAD || current == PAGRIX_TAG_FRAMESET;
    case PAGRIX_TAG_FRAMESET: return current == PAGRIX_TAG_FRAME || current == PAGRIX_TAG_FRAMESET;
    case PAGRIX_TAG_FRAME: return current == PAGRIX_TAG_FRAMESET;
    case PAGRIX_TAG_HEAD:
      return current == PAGRIX_TAG_TITLE || current == PAGRIX_TAG_ISINDEX ||
             current == PAGRIX_TAG_BASE || current == PAGRIX_TAG_SCRIPT ||
             current == PAGRIX_TAG_STYLE || current == PAGRIX_TAG_META ||
             current == PAGRIX_TAG_LINK;
    case PAGRIX_TAG_BODY:
    case PAGRIX_TAG_NOFRAMES: ok = in_group(current, G_BODY_CONTENT); break;
    case PAGRIX_TAG_ADDRESS:
      ok = current == PAGRIX_TAG_P || in_group(current, G_TEXT_CONTENT);
      break;
    case PAGRIX_TAG_APPLET:
      ok = current == PAGRIX_TAG_PARAM || in_group(current, G_TEXT_CONTENT);
      break;
    case PAGRIX_TAG_PRE: ok = in_group(current, G_PRE_CONTENT); break;
    case PAGRIX_TAG_MAP: ok = current == PAGRIX_TAG_AREA; break;
    case PAGRIX_TAG_AREA: ok = false; break;
    case PAGRIX_TAG_SELECT: ok = current == PAGRIX_TAG_OPTION; break;
    case PAGRIX_TAG_TABLE: ok = current == PAGRIX_TAG_CAPTION || current == PAGRIX_TAG_TR; break;
    case PAGRIX_TAG_TR: ok = current == PAGRIX_TAG_TH || current == PAGRIX_TAG_TD; break;
    case PAGRIX_TAG_DIR:
    case PAGRIX_TAG_MENU:
    case PAGRIX_TAG_OL:
    case PAGRIX_TAG_UL: ok = current == PAGRIX_TAG_LI; break;
    case PAGRIX_TAG_DL: ok = current == PAGRIX_TAG_DT || current == PAGRIX_TAG_DD; break;
    case PAGRIX_TAG_DD:
    case PAGRIX_TAG_LI: ok = in_group(current, G_FLOW_CONTENT); break;
    case PAGRIX_TAG_BLOCKQUOTE:
    case PAGRIX_TAG_CENTER:
    case PAGRIX_TAG_DIV:
    case PAGRIX_TAG_TD:
    case PAGRIX_TAG_TH:
      ok = in_group(current, G_HEADING) || current == PAGRIX_TAG_ADDRESS ||
           in_group(current, G_FLOW_CONTENT);
      break;
    case PAGRIX_TAG_FORM:
      // A form never holds a form, and the fallback below does not apply.
      return current != PAGRIX_TAG_FORM &&
             (in_group(current, G_HEADING) || current == PAGRIX_TAG_ADDRESS ||
              in_group(current, G_FLOW_CONTENT));
    case PAGRIX_TAG_OPTION:
    case PAGRIX_TAG_SCRIPT:
    case PAGRIX_TAG_STYLE:
    case PAGRIX_TAG_TEXTAREA:
    case PAGRIX_TAG_TITLE: ok = false; break;
    default:
      if (in_group(state, G_TEXT_HOLDER)) {
        ok = in_group(current, G_TEXT_CONTENT);
        if (!ok && in_group(state, G_HEADING) &&
            (current == PAGRIX_TAG_P || current == PAGRIX_TAG_DIV)) {
          if (parser->strict_checking) return FALSE;
          violation(parser, current, state);
          return TRUE;
        }
      }
      break;
  }
  if (ok) return TRUE;
  if (!parser->strict_checking && (current == PAGRIX_TAG_P || current == PAGRIX_TAG_DIV) &&
      (state == PAGRIX_TAG_UL || state == PAGRIX_TAG_OL || state == PAGRIX_TAG_DL ||
       state == PAGRIX_TAG_TABLE || state == PAGRIX_TAG_CAPTION)) {
    violation(parser, current, state);
    return TRUE;
  }
  return FALSE;
} catch (...) {
  return vorla::caught(__func__, FALSE);
}

/* ------------------------------------------------ objects and records */

PagrixObject *_ParserNewObject(Parser *parser, int id, char *element, char *attributes,
                               gboolean is_end, gboolean terminated) {
  return set_object(parser, lone_object(element), id, element, attributes, is_end, terminated);
}

void _PagrixParserSettingsInit(PagrixParserSettings *settings) {
  vorla_return_if_fail(settings != NULL);
  memset(settings, 0, sizeof(*settings));
  settings->mime_type = "text/html";
  settings->bad_html_warnings = 1;
  settings->string_direction = 1;
  settings->is_html = 1;
}

Parser *_ParserCreate(const PagrixParserSettings *settings) try {
  Parser *parser = static_cast<Parser *>(__wzl_calloc(1, sizeof(Parser), __FILE__, __LINE__));
  parser->state_base.id = 0;
  parser->state_base.next = NULL;
  parser->state_stack = &parser->state_base;
  parser->priv = new Priv();
  // The sentinel shares the first block of the parse's objects.
  char *no_text;
  parser->head = set_object(NULL, parse_object(parser, 0, &no_text), PAGRIX_TAG_TEXT, NULL, NULL,
                            false, false);
  parser->current = parser->head;
  parser->line = 1;
  parser->num_elements = 1;
  parser->conforming = 1;
  parser->settings = settings;
  if (settings) {
    parser->widget = settings->widget;
    parser->bad_html_warnings = settings->bad_html_warnings;
    parser->strict_checking = settings->strict_checking;
  } else {
    parser->bad_html_warnings = 1;
  }
  return parser;
} catch (...) {
  return vorla::caught(__func__, nullptr);
}

void _ParserDelete(Parser *parser) {
  if (parser == NULL) return;
  // A list that was not handed out is freed with the record.
  if (parser->current != NULL && parser->current != parser->head && parser->head->next != NULL)
    _PagrixFreeObjects(parser->head->next);
  _ParserClearStack(parser);
  release_block(priv(parser)->block);
  delete priv(parser);
  free(parser->source);
  free_object(parser->head);
  free(parser);
}

void _PagrixFreeObjects(PagrixObject *objects) {
  while (objects) {
    PagrixObject *next = objects->next;
    free_object(objects);
    objects = next;
  }
}

/* ------------------------------------------------- storing and repair */

void _ParserInsertElement(Parser *parser, const char *element, int new_id, gboolean is_end) try {
  vorla_return_if_fail(parser != NULL && element != NULL);
  PagrixObject *obj = text_object(parser, new_id, element, strlen(element), is_end, TRUE);
  append_object(parser, obj);
  inserted_elements++;
  debug_line("parse.c: _ParserInsertElement, inserted %s%s (line %i)\n", is_end ? "/" : "", element,
             parser->line);
} catch (...) {
  vorla::caught(__func__);
}

void _ParserCopyElement(Parser *parser, PagrixObject *src, gboolean is_end) try {
  vorla_return_if_fail(parser != NULL && src != NULL);
  size_t name_len = src->element ? strlen(src->element) : 0;
  size_t attr_len = src->attributes ? strlen(src->attributes) : 0;
  char *block;
  PagrixObject *obj = parse_object(parser, name_len + attr_len + 2, &block);
  if (name_len) memcpy(block, src->element, name_len);
  block[name_len] = '\0';
  char *attributes = NULL;
  if (src->attributes) {
    attributes = block + name_len + 1;
    memcpy(attributes, src->attributes, attr_len + 1);
  }
  set_object(parser, obj, src->id, block, attributes, is_end, src->terminated);
  append_object(parser, obj);
} catch (...) {
  vorla::caught(__func__);
}

void _ParserStoreTextElement(Parser *parser, char *start, char *end) try {
  vorla_return_if_fail(parser != NULL);
  if (start == NULL || end == NULL || end <= start) return;
  append_object(parser,
                text_object(parser, PAGRIX_TAG_TEXT, start, (size_t)(end - start), false, false));
} catch (...) {
  vorla::caught(__func__);
}

void _ParserStoreTextElementRtoL(Parser *parser, char *start, char *end) try {
  vorla_return_if_fail(parser != NULL);
  if (start == NULL || end == NULL || end <= start) return;
  size_t len = (size_t)(end - start);
  char *text;
  PagrixObject *obj = parse_object(parser, len + 1, &text);
  char *out = text + len;
  *out = '\0';
  const char *no_semicolon_from = nullptr;  // no ";" lies at or after here
  for (const char *c = start; c < end;) {
    if (*c == '&' && (no_semicolon_from == nullptr || c < no_semicolon_from)) {
      const char *semi = static_cast<const char *>(memchr(c, ';', (size_t)(end - c)));
      if (semi) {
        // An entity keeps its own order and is placed as one unit.
        size_t n = (size_t)(semi - c) + 1;
        out -= n;
        memcpy(out, c, n);
        c = semi + 1;
        continue;
      }
      no_semicolon_from = c;
    }
    char ch = *c++;
    switch (ch) {
      case '(': ch = ')'; break;
      case ')': ch = '('; break;
      case '[': ch = ']'; break;
      case ']': ch = '['; break;
      case '{': ch = '}'; break;
      case '}': ch = '{'; break;
      case '<': ch = '>'; break;
      case '>': ch = '<'; break;
      case '/': ch = '\\'; break;
      case '\\': ch = '/'; break;
      case '`': ch = '\''; break;
      case '\'': ch = '`'; break;
      default: break;
    }
    *--out = ch;
  }
  append_object(parser, set_object(parser, obj, PAGRIX_TAG_TEXT, text, NULL, false, false));
} catch (...) {
  vorla::caught(__func__);
}

gboolean _ParserTerminateElement(Parser *parser, const char *element, int current, int expect) {
  vorla_return_val_if_fail(parser != NULL && element != NULL, FALSE);
  PagrixParserState *below = parser->state_stack->next;
  if (nothing_open(parser) || below == NULL || below->id != current) return FALSE;
  _ParserInsertElement(parser, element, expect, TRUE);
  _ParserPopState(parser);
  _ParserPopState(parser);
  debug_line("parse.c: _ParserTerminateElement, terminated %s (line %i)\n", name_of(current),
             parser->line);
  return TRUE;
}

namespace {

// Closes the open element s on behalf of e: html, body and the empty stack
// are left without an end tag unless they are what e closes.
void close_open(Parser *p, int s, int e) {
  bool silent = (nothing_open(p) || s == PAGRIX_TAG_HTML || s == PAGRIX_TAG_BODY) && s != e;
  if (!silent) _ParserInsertElement(p, HTML_TOKENS[s], s, TRUE);
  _ParserPopState(p);
}

int give_up(Parser *p, int e) {
  if (nothing_open(p)) _ParserPushState(p, PAGRIX_TAG_HTML);
  if (top_id(p) == PAGRIX_TAG_HTML) _ParserPushState(p, PAGRIX_TAG_BODY);
  parser_warning(p, PAGRIX_WARN_TERRIBLE, __LINE__,
                 "Terrible HTML! element %s completely out of balance", name_of(e));
  removed_elements++;
  return kDropped;
}

void never_opened(Parser *p, int e) {
  parser_warning(p, PAGRIX_WARN_NEVER_OPENED, __LINE__,
                 "A closing block level element (%s) was encountered while it "
                 "was\n    never opened.",
                 name_of(e));
  removed_elements++;
}

int verify_start(Parser *p, int e) {
  int s = top_id(p);
  if (!_ParserIsElementTerminated(e)) {
    int r = _ParserCheckElementOccurance(p, e, s);
    if (r == kAllowed) return kStoredEmpty;
    if (r == kRefused) r = s;
    violation(p, e, s);
    if (r == s) {
      // With nothing open there is nothing to close.
      if (!nothing_open(p)) {
        _ParserInsertElement(p, HTML_TOKENS[r], r, TRUE);
        _ParserPopState(p);
      }
    } else {
      _ParserInsertElement(p, HTML_TOKENS[r], r, FALSE);
      _ParserPushState(p, r);
    }
    return kStoredEmpty;
  }
  // A form between a table's rows or a row's cells holds the controls of
  // the cells after it: it stays where it stands, outside the element
  // stack, rather than closing the row and table around it.
  if (e == PAGRIX_TAG_FORM && (s == PAGRIX_TAG_TABLE || s == PAGRIX_TAG_TR)) {
    priv(p)->loose_forms++;
    return kStoredEmpty;
  }
  if (e == s && !in_group(e, G_SELF_NEST)) {
    if (!in_group(s, G_OPTIONAL_END))
      parser_warning(p, PAGRIX_WARN_IMPROPERLY_NESTED, __LINE__,
                     "Improperly nested element: %s may not be nested", name_of(e));
    _ParserInsertElement(p, HTML_TOKENS[s], s, TRUE);
    return kStoredTerminated;
  }
  int r = _ParserCheckElementOccurance(p, e, s);
  if (r != kAllowed && r != kRefused) {
    violation(p, e, s);
    if (r == s) {
      close_open(p, s, e);
    } else {
      _ParserInsertElement(p, HTML_TOKENS[r], r, FALSE);
      _ParserPushState(p, r);
    }
    _ParserPushState(p, e);
    return kStoredTerminated;
  }
  for (int rounds = 0;; rounds++) {
    if (rounds >= 5 || (rounds >= 1 && nothing_open(p))) return give_up(p, e);
    if (_ParserCheckElementContent(p, e, s)) {
      _ParserPushState(p, e);
      return kStoredTerminated;
    }
    if (!in_group(s, G_OPTIONAL_END))
      parser_warning(p, PAGRIX_WARN_NEW_BLOCK, __LINE__,
                     "A new block level element (%s) was encountered while %s is "
                     "still open.",
                     name_of(e), name_of(s));
    close_open(p, s, e);
    s = top_id(p);
  }
}

int verify_end(Parser *p, int e) {
  if (!_ParserIsElementTerminated(e)) {
    unknown_element(p);
    removed_elements++;
    return kDropped;
  }
  // The end of a form kept between rows or cells stands where it is too.
  if (e == PAGRIX_TAG_FORM && priv(p)->loose_forms > 0 &&
      (!_ParserOnStack(p, e) || top_id(p) == PAGRIX_TAG_TABLE || top_id(p) == PAGRIX_TAG_TR)) {
    priv(p)->loose_forms--;
    return kStoredEmpty;
  }
  if (!_ParserOnStack(p, e)) {
    never_opened(p, e);
    return kDropped;
  }
  for (int rounds = 0;; rounds++) {
    if (rounds >= 5 || (rounds >= 1 && nothing_open(p))) return give_up(p, e);
    int s = top_id(p);
    if (e == s) {
      _ParserPopState(p);
      return kStoredTerminated;
    }
    bool terminate = false;
    if (!_ParserCheckElementContent(p, e, s)) {
      if (in_group(s, G_OPTIONAL_END)) {
        close_open(p, s, e);
        continue;
      }
      if (!_ParserOnStack(p, e)) {
        never_opened(p, e);
        return kDropped;
      }
      terminate = true;
    } else {
      int r = _ParserCheckElementOccurance(p, s, e);
      if (r == kAllowed) r = s;
      if (r == kRefused) {
        terminate = true;
      } else if (in_group(s, G_OPTIONAL_END)) {
        _ParserInsertElement(p, HTML_TOKENS[r], r, TRUE);
        _ParserPopState(p);
        continue;
      } else if (_ParserOnStack(p, e)) {
        terminate = true;
      } else {
        never_opened(p, e);
        return kDropped;
      }
    }
    if (terminate) {
      if (in_group(s, G_OPTIONAL_END)) {
        close_open(p, s, e);
        continue;
      }
      parser_warning(p, PAGRIX_WARN_UNBALANCED_TERMINATOR, __LINE__,
                     "Unbalanced terminator: got %s while %s is required.", name_of(e), name_of(s));
      if (_ParserTerminateElement(p, HTML_TOKENS[s], e, s)) return kStoredTerminated;
      removed_elements++;
      return kDropped;
    }
  }
}

}  // namespace

int _ParserVerify(Parser *parser, int id, gboolean is_end) try {
  vorla_return_val_if_fail(parser != NULL, kDropped);
  vorla_return_val_if_fail(id >= 0 && id < PAGRIX_TAG_TEXT, kDropped);
  return is_end ? verify_end(parser, id) : verify_start(parser, id);
} catch (...) {
  return vorla::caught(__func__, kDropped);
}

namespace {

// The empty tag <>: the last element is repeated.
void repeat_last_tag(Parser *p) {
  PagrixObject *x = priv(p)->last_non_text;
  if (x == nullptr) return;
  if (in_group(x->id, G_OPTIONAL_END) && !x->is_end && x->id == top_id(p) && !nothing_open(p)) {
    _ParserInsertElement(p, HTML_TOKENS[x->id], x->id, TRUE);
    _ParserPopState(p);
  }
  _ParserCopyElement(p, x, FALSE);
  if (x->terminated) _ParserPushState(p, x->id);
}

// The empty end tag </>: the last open element with a required end tag is
// closed. The walk goes over the objects that have end tags only, and not
// below the point where an earlier walk found nothing.
void close_last_element(Parser *p) {
  Priv *pv = priv(p);
  size_t i = pv->with_end.size();
  while (i > pv->empty_end_floor) {
    PagrixObject *obj = pv->with_end[--i];
    if (in_group(obj->id, G_OPTIONAL_END)) {
      if (!obj->is_end && obj->id == top_id(p) && !nothing_open(p)) {
        _ParserInsertElement(p, HTML_TOKENS[obj->id], obj->id, TRUE);
        _ParserPopState(p);
      }
      continue;
    }
    _ParserCopyElement(p, obj, TRUE);
    _ParserPopState(p);
    return;
  }
  pv->empty_end_floor = pv->with_end.size();
}

// Stores one tag piece [start, end) of the HTML or perfect mode; returns
// its element id (-1 unknown) and whether it was dropped.
struct Piece {
  int id = -1;
  bool is_end = false;
  bool dropped = false;
};

Piece store_piece(Parser *p, char *start, char *end, bool repair) {
  Piece piece;
  p->cstart = (int)(start - p->source);
  p->cend = (int)(end - p->source);
  char *c = start;
  while (c < end && is_space(*c)) c++;
  if (c < end && *c == '/') {
    piece.is_end = true;
    c++;
  }
  char *name_start = c;
  while (c < end && !is_space(*c)) c++;
  size_t name_len = (size_t)(c - name_start);
  const char *attr_start = nullptr;
  size_t attr_len = 0;
  if (!piece.is_end && c < end && end - (c + 1) >= 2) {
    attr_start = c + 1;
    attr_len = (size_t)(end - attr_start);
  }
  // The name is looked up lower-cased in a copy of its own, on the stack
  // unless it is longer than any element's.
  char small[16];
  std::string large;
  char *name = small;
  if (name_len < sizeof small) {
    // my_locase's translation, done while copying.
    for (size_t i = 0; i < name_len; i++)
      small[i] =
          static_cast<char>(__my_translation_table[static_cast<unsigned char>(name_start[i])]);
    small[name_len] = '\0';
  } else {
    large.assign(name_start, name_len);
    name = &large[0];
    my_locase(name);
  }
  piece.id = _ParserTokenToId(p, name, TRUE);
  if (piece.id < 0) {
    piece.dropped = true;
    removed_elements++;
    return piece;
  }
  int verdict = kStoredTerminated;
  if (repair) {
    if (!p->have_body) {
      if (piece.id == PAGRIX_TAG_BODY) {
        p->have_body = 1;
      } else if (_ParserIsBodyElement(piece.id)) {
        _ParserInsertElement(p, HTML_TOKENS[PAGRIX_TAG_BODY], PAGRIX_TAG_BODY, FALSE);
        _ParserPushState(p, PAGRIX_TAG_BODY);
        p->have_body = 1;
      }
    }
    verdict = _ParserVerify(p, piece.id, piece.is_end);
  } else {
    verdict = _ParserIsElementTerminated(piece.id) ? kStoredTerminated : kStoredEmpty;
  }
  if (verdict == kDropped) {
    p->conforming = 0;
    piece.dropped = true;
    return piece;
  }
  char *block;
  PagrixObject *obj = parse_object(p, name_len + attr_len + 2, &block);
  memcpy(block, name, name_len + 1);
  char *attributes = NULL;
  if (attr_start) {
    attributes = block + name_len + 1;
    memcpy(attributes, attr_start, attr_len);
    attributes[attr_len] = '\0';
  }
  append_object(p, set_object(p, obj, piece.id, block, attributes, piece.is_end,
                              verdict == kStoredTerminated));
  return piece;
}

// After a script or style start tag its content up to the matching end
// tag is one text object; returns where scanning continues.
char *take_script_content(Parser *p, char *after_tag) {
  const char *end = find_script_end(p, after_tag);
  if (end == nullptr) return after_tag;
  sync_line(p, end);
  if (end > after_tag) _ParserStoreTextElement(p, after_tag, const_cast<char *>(end));
  return const_cast<char *>(end);
}

bool is_script(const Piece &piece) {
  return !piece.is_end && (piece.id == PAGRIX_TAG_SCRIPT || piece.id == PAGRIX_TAG_STYLE);
}

}  // namespace

char *_ParserStoreElement(Parser *parser, char *start, char *end) try {
  vorla_return_val_if_fail(parser != NULL, end);
  if (start == NULL || end == NULL || *end == '\0') return end;
  if (end == start) {
    repeat_last_tag(parser);
    return end + 1;
  }
  if (end == start + 1 && *start == '/') {
    close_last_element(parser);
    return end + 1;
  }
  bool script = false;
  for (char *piece_start = start; piece_start < end;) {
    char *lt = static_cast<char *>(memchr(piece_start, '<', (size_t)(end - piece_start)));
    char *piece_end = lt ? lt : end;
    Piece piece = store_piece(parser, piece_start, piece_end, true);
    if (is_script(piece)) script = true;
    if (piece.dropped && piece.id >= 0) break;
    piece_start = piece_end + 1;
  }
  if (script) return take_script_content(parser, end + 1);
  return end + 1;
} catch (...) {
  return vorla::caught(__func__, nullptr);
}

char *_ParserCutComment(Parser *parser, char *start) {
  vorla_return_val_if_fail(parser != NULL && start != NULL, start);
  char *q = start + 1;
  sync_line(parser, start);
  int first_line = parser->line;
  if (*q == '>') return q + 1;
  int dashes = 0;
  char *end = nullptr;
  for (; *q; q++) {
    if (*q == '-' && (q[1] == '-' || q[-1] == '-')) dashes++;
    if (*q != '>' || q[-1] != '-') continue;
    if (dashes % 4 == 0) {
      end = q;
      break;
    }
    // Look further for a ">" after two dashes, up to a "<" that starts no
    // dash run; without one the comment ends here after all.
    int more = 0;
    char *found = nullptr;
    for (char *f = q + 1; *f; f++) {
      if (*f == '-' && (f[1] == '-' || f[-1] == '-')) more++;
      if (*f == '>' && f[-1] == '-' && f[-2] == '-') {
        found = f;
        break;
      }
      if (*f == '<' && f[1] != '-') break;
    }
    if (found) {
      dashes += more;
      end = found;
    } else {
      end = q;
    }
    break;
  }
  char *next = end ? end + 1 : q;
  advance_lines(parser, start, next);
  if (dashes % 4 != 0 && parser->bad_html_warnings)
    __PagrixWarning(parser->widget, __FILE__, __LINE__, "parseHTML",
                    "Bad HTML comment on line %i of input:\n    number of dashes is no multiple of "
                    "four (counted %i dashes)",
                    first_line, dashes);
  return next;
}

PagrixObject *_ParserVerifyVerification(PagrixObject *objects) try {
  PagrixObject *obj = objects;
  while (obj && !obj->terminated) obj = obj->next;
  if (obj == NULL) return NULL;
  std::vector<int> stack;
  int current = obj->id;
  for (obj = obj->next; obj; obj = obj->next) {
    if (!obj->terminated) continue;
    if (!obj->is_end) {
      stack.push_back(current);
      current = obj->id;
      continue;
    }
    if (obj->id != current) return obj;
    if (stack.empty()) {
      current = -1;
    } else {
      current = stack.back();
      stack.pop_back();
    }
  }
  return NULL;
} catch (...) {
  return vorla::caught(__func__, nullptr);
}

/* ---------------------------------------------------------- the modes */

namespace {

typedef void (*TextStore)(Parser *, char *, char *);

TextStore text_store(const PagrixParserSettings *settings) {
  return settings && !settings->string_direction ? _ParserStoreTextElementRtoL
                                                 : _ParserStoreTextElement;
}

void quote_warning(Parser *p, const char *quote, const char *tag_end) {
  if (!p->bad_html_warnings) return;
  size_t n = (size_t)(tag_end - quote);
  if (n > 128) n = 128;
  std::string text(quote, n);
  __PagrixWarning(p->widget, __FILE__, __LINE__, "parseHTML",
                  "%s: badly placed or missing quote\n    (line %i in input)", text.c_str(),
                  p->line);
}

// A "/" right after a letter or digit may end the start tag of a null-end
// construct <b/bold/; returns where scanning continues, or NULL when the
// "/" is an ordinary character.
char *null_end_tag(Parser *p, char *tag, char *slash, TextStore store_text) {
  const char *name = tag;
  while (name < slash && is_space(*name)) name++;
  std::string word(name, (size_t)(slash - name));
  my_locase(&word[0]);
  if (word.empty()) return nullptr;
  // An element without an end tag has nothing for the second "/" to
  // close: "<br/>" is no null-end construct, and the text after it is not
  // taken as the element's content.
  int id = _ParserTokenToId(p, word.c_str(), FALSE);
  if (id < 0 || !_ParserIsElementTerminated(id)) return nullptr;
  // "<div/>", the XML way of writing an element with nothing in it, is
  // no null-end construct either: its "content" would run to the next
  // slash of the document and show the markup up to there as text. The
  // element is opened and closed at once (a script or style still takes
  // the text up to its end tag as its content, below).
  if (slash[1] == '>' && id != PAGRIX_TAG_SCRIPT && id != PAGRIX_TAG_STYLE) {
    sync_line(p, slash);
    PagrixObject *before = p->current;
    _ParserStoreElement(p, tag, slash);
    PagrixObject *start = p->current;
    if (start != before && start->id == id && !start->is_end && !nothing_open(p) &&
        top_id(p) == id) {
      _ParserCopyElement(p, start, TRUE);
      _ParserPopState(p);
    }
    return slash + 2;
  }
  const char *second = find_slash(p, slash + 1);
  if (second == nullptr) return nullptr;
  sync_line(p, slash);
  // A script or style start tag has taken the text up to its end tag as
  // its content: scanning goes on from there, so the text is stored once.
  char *next = _ParserStoreElement(p, tag, slash);
  if (next != nullptr && next != slash + 1) return next;
  sync_line(p, second);
  store_text(p, slash + 1, const_cast<char *>(second));
  close_last_element(p);
  return const_cast<char *>(second) + 1;
}

// The characters that the scan of a tag stops at: the end of the text, a
// quote, a slash and the end of the tag.
struct TagStops {
  bool at[256] = {};
  TagStops() {
    for (unsigned char c : {'\0', '"', '/', '>'}) at[c] = true;
  }
};
const TagStops tag_stops;

// What may follow the "<" of a tag: a name, the slash of an end tag, the
// "!" of a comment or declaration, the "?" of a processing instruction,
// or the ">" of an empty tag.
inline bool starts_tag(char c) {
  return g_ascii_isalpha(c) || c == '/' || c == '!' || c == '?' || c == '>';
}

void parse_html_mode(Parser *p) {
  const PagrixParserSettings *settings = p->settings;
  TextStore store_text = text_store(settings);
  p->unbalanced = 0;
  p->conforming = 1;
  p->strict_checking = settings ? settings->strict_checking : 0;
  char *text_start = nullptr;  // no text is stored before the first tag
  char *c = p->source;
  for (;;) {
    c = strchr(c, '<');
    if (c == nullptr) break;
    // A "<" that starts no tag is text ("a < b", "<3"), and so is what
    // follows it.
    if (!starts_tag(c[1])) {
      c++;
      continue;
    }
    sync_line(p, c);
    if (text_start && c > text_start) store_text(p, text_start, c);
    text_start = nullptr;
    char *tag = c + 1;
    if (*tag == '!' && (tag[1] == '>' || tag[1] == '-')) {
      c = _ParserCutComment(p, tag);
      text_start = c;
      continue;
    }
    char *next = nullptr;
    char *q = tag;
    while (*q) {
      while (!tag_stops.at[static_cast<unsigned char>(*q)]) q++;
      if (*q == '\0') break;
      if (*q == '"') {
        char *r = strpbrk(q + 1, "\">");
        if (r == nullptr) break;
        if (*r == '"') {
          q = r + 1;
          continue;
        }
        char *t = strpbrk(r + 1, "\"<");
        if (t && *t == '"') {
          q = t + 1;
          continue;
        }
        if (t == nullptr || *t == '<') quote_warning(p, q, r);
        sync_line(p, r);
        next = _ParserStoreElement(p, tag, r);
        break;
      }
      if (*q == '/' && q > tag && isalnum((unsigned char)q[-1]) && q - tag <= 15) {
        next = null_end_tag(p, tag, q, store_text);
        if (next) break;
      }
      if (*q == '>') {
        sync_line(p, q);
        next = _ParserStoreElement(p, tag, q);
        break;
      }
      q++;
    }
    if (next == nullptr) break;  // the input ended inside a tag: it is dropped
    c = next;
    text_start = next;
  }
  if (!nothing_open(p)) {
    p->unbalanced = 1;
    p->conforming = 0;
    priv(p)->input_ended = true;
    char *end = p->source + p->len;
    sync_line(p, end);
    if (text_start && end > text_start) store_text(p, text_start, end);
    p->cstart = p->cend = p->len;
    while (!nothing_open(p)) {
      int id = _ParserPopState(p);
      _ParserInsertElement(p, HTML_TOKENS[id], id, TRUE);
    }
  }
}

// Comments of the perfect mode end at a ">" after a dash once the dashes,
// counted in pairs, are a multiple of four.
char *cut_perfect_comment(char *bang) {
  char *q = bang + 1;
  if (*q == '>') return q + 1;
  int dashes = 0;
  while (*q) {
    if (q[0] == '-' && q[1] == '-') {
      dashes += 2;
      q += 2;
      continue;
    }
    if (*q == '>' && q[-1] == '-' && dashes % 4 == 0) return q + 1;
    q++;
  }
  return q;
}

void parse_perfect_mode(Parser *p) {
  TextStore store_text = text_store(p->settings);
  p->strict_checking = 1;
  p->unbalanced = 0;
  p->conforming = 1;
  char *text_start = nullptr;
  char *c = p->source;
  for (;;) {
    c = strchr(c, '<');
    if (c == nullptr) break;
    sync_line(p, c);
    if (text_start && c > text_start) store_text(p, text_start, c);
    text_start = nullptr;
    char *tag = c + 1;
    if (*tag == '!' && (tag[1] == '>' || tag[1] == '-')) {
      c = cut_perfect_comment(tag);
      text_start = c;
      continue;
    }
    char *gt = strchr(tag, '>');
    if (gt == nullptr) break;
    sync_line(p, gt);
    char *lt = static_cast<char *>(memchr(tag, '<', (size_t)(gt - tag)));
    Piece piece = store_piece(p, tag, lt ? lt : gt, false);
    c = is_script(piece) ? take_script_content(p, gt + 1) : gt + 1;
    text_start = c;
  }
}

void parse_plain_mode(Parser *p) {
  _ParserInsertElement(p, "html", PAGRIX_TAG_HTML, FALSE);
  _ParserInsertElement(p, "body", PAGRIX_TAG_BODY, FALSE);
  _ParserInsertElement(p, "pre", PAGRIX_TAG_PRE, FALSE);
  text_store(p->settings)(p, p->source, p->source + p->len);
  sync_line(p, p->source + p->len);
  _ParserInsertElement(p, "pre", PAGRIX_TAG_PRE, TRUE);
  _ParserInsertElement(p, "body", PAGRIX_TAG_BODY, TRUE);
  _ParserInsertElement(p, "html", PAGRIX_TAG_HTML, TRUE);
}

enum class Mode { None, Html, Perfect, Plain, Image };

// The longest text a pass reads, with room for the image document around
// a location.
const size_t MAX_SOURCE = (size_t)INT_MAX - 64;

Mode mode_for(const char *mime_type) {
  if (mime_type == nullptr) return Mode::None;
  if (g_ascii_strcasecmp(mime_type, "text/html") == 0) return Mode::Html;
  if (g_ascii_strcasecmp(mime_type, "text/html-perfect") == 0) return Mode::Perfect;
  if (g_ascii_strcasecmp(mime_type, "text/plain") == 0) return Mode::Plain;
  if (g_ascii_strncasecmp(mime_type, "image/", 6) == 0) return Mode::Image;
  return Mode::None;
}

struct PassResult {
  PagrixObject *objects = nullptr;
  bool unbalanced = false;
  bool conforming = true;
};

// One pass over text, which is len bytes long.
PassResult parse_once(const PagrixParserSettings *settings, Mode mode, const char *text,
                      size_t len) {
  // The image mode wraps the location in a small document, sized to fit.
  std::string wrapped;
  if (mode == Mode::Image) {
    wrapped = std::string("<html><body><img src=\"") + text + "\"></body></html>";
    text = wrapped.c_str();
    len = wrapped.size();
    mode = Mode::Html;
  }
  Parser *p = _ParserCreate(settings);
  p->allow_stray_rules = 1;
  lookups = search_steps = inserted_elements = removed_elements = 0;
  p->len = (int)len;
  p->source = static_cast<char *>(__wzl_malloc(len + 1, __FILE__, __LINE__));
  memcpy(p->source, text, len + 1);
  priv(p)->line_pos = p->source;
  switch (mode) {
    case Mode::Html: parse_html_mode(p); break;
    case Mode::Perfect: parse_perfect_mode(p); break;
    case Mode::Plain: parse_plain_mode(p); break;
    default: break;
  }
  PassResult result;
  result.objects = p->head->next;
  if (result.objects) result.objects->prev = NULL;
  p->head->next = NULL;
  p->current = NULL;
  result.unbalanced = p->unbalanced != 0;
  result.conforming = p->conforming != 0;
  debug_line("parse.c: parseHTML, allocated %i HTML elements and %i text elements (%i total).\n",
             p->num_elements, p->num_text, p->num_elements + p->num_text);
  debug_line("parse.c: parseHTML, removed %i unbalanced elements\n", removed_elements);
  debug_line("parse.c: parseHTML, inserted %i missing elements\n", inserted_elements);
  debug_line("_ParserTokenToId statistics\nno of lookups: %i\nAverage search actions: %f\n",
             lookups, lookups ? (double)search_steps / lookups : 0.0);
  _ParserDelete(p);
  return result;
}

// Whether a pass that has no "document" handler to ask is followed by
// another: a repair pass at most twice, and only while the list does not
// nest.
bool redo_unasked(int pass, bool fault) { return pass <= 1 && fault; }

}  // namespace

PagrixObject *_PagrixParseWithSettings(PagrixParserSettings *settings, PagrixObject *old_list,
                                       const char *text) try {
  if (old_list) _PagrixFreeObjects(old_list);
  if (text == NULL || *text == '\0') return NULL;
  // Source offsets are ints: a text of 2 GB or more cannot be parsed.
  size_t text_len = strlen(text);
  if (text_len > MAX_SOURCE) return NULL;
  PagrixParserSettings defaults;
  if (settings == NULL) {
    _PagrixParserSettingsInit(&defaults);
    settings = &defaults;
  }
  Mode mode = mode_for(settings->mime_type);
  if (mode == Mode::None) return NULL;
  settings->is_html = mode == Mode::Html || mode == Mode::Perfect;
  // Plain text and image locations never need repair, so a repeated pass
  // reads the caller's text again rather than the regenerated HTML.
  bool rereads_original = mode == Mode::Plain || mode == Mode::Image;

  PagrixObject *objects = NULL;
  char *regenerated = NULL;
  const char *current = text;
  size_t current_len = text_len;
  for (int pass = 0;; pass++) {
    if (objects) _PagrixFreeObjects(objects);
    PassResult result = parse_once(settings, mode, current, current_len);
    free(regenerated);
    regenerated = NULL;
    objects = result.objects;
    if (objects == NULL) return NULL;
    bool fault = result.unbalanced && _ParserVerifyVerification(objects) != NULL;
    bool redo;
    if (settings->document_proc) {
      PagrixDocumentCallbackInfo info;
      memset(&info, 0, sizeof(info));
      info.reason = PAGRIX_DOCUMENT_REASON;
      info.event = NULL;
      info.conforming = result.conforming;
      info.verified = !result.unbalanced;
      info.balanced = !fault;
      info.terminated = 0;
      info.pass_level = pass;
      info.redo = fault;
      settings->document_proc(objects, &info, settings->document_data);
      redo = info.redo != 0;
    } else {
      redo = redo_unasked(pass, fault);
    }
    debug_line("parse.c: parseHTML, pass %i done, %s\n", pass, redo ? "redo" : "finished");
    if (!redo) return objects;
    if (rereads_original) {
      current = text;
      current_len = text_len;
    } else {
      regenerated = _PagrixTextGetString(objects);
      current = regenerated;
      current_len = strlen(regenerated);
      // Inserted tags may have grown the text beyond what a pass can
      // read; the list of this pass is then the result.
      if (current_len > MAX_SOURCE) {
        free(regenerated);
        return objects;
      }
    }
  }
} catch (...) {
  return vorla::caught(__func__, nullptr);
}

/* ------------------------------------------ regeneration and measure */

namespace {

// Appends (or, with out NULL, only counts) the HTML text of one object.
size_t object_text(const PagrixObject *obj, char *out) {
  size_t n = 0;
  auto put = [&](const char *s, size_t len) {
    if (out) memcpy(out + n, s, len);
    n += len;
  };
  if (obj->id == PAGRIX_TAG_TEXT || !valid_id(obj->id)) {
    if (obj->element) put(obj->element, strlen(obj->element));
    return n;
  }
  put("<", 1);
  if (obj->is_end) put("/", 1);
  put(HTML_TOKENS[obj->id], strlen(HTML_TOKENS[obj->id]));
  if (obj->attributes) {
    put(" ", 1);
    put(obj->attributes, strlen(obj->attributes));
  }
  put(">", 1);
  return n;
}

}  // namespace

char *_PagrixTextGetString(PagrixObject *objects) {
  if (objects == NULL) return NULL;
  size_t total = 0;
  for (PagrixObject *obj = objects; obj; obj = obj->next) total += object_text(obj, NULL);
  char *text = static_cast<char *>(__wzl_malloc(total + 1, __FILE__, __LINE__));
  size_t pos = 0;
  for (PagrixObject *obj = objects; obj; obj = obj->next) pos += object_text(obj, text + pos);
  text[pos] = '\0';
  return text;
}

guint16 _PagrixObjectsMaxLineLength(PagrixObject *objects, int screen_width) {
  long longest = 0;
  for (PagrixObject *obj = objects; obj; obj = obj->next) {
    if (obj->id != PAGRIX_TAG_TEXT || obj->element == NULL) continue;
    long col = 0;
    for (const char *c = obj->element; *c; c++) {
      if (*c == '\t') {
        col = (col / 8 + 1) * 8;
      } else if (*c == '\n') {
        if (col > longest) longest = col;
        col = 0;
      } else {
        col++;
      }
    }
    if (col > longest) longest = col;
  }
  if (longest == 0) longest = 80;
  long width = longest * 7;
  long limit = (long)(0.75 * screen_width);
  if (width > limit) width = limit;
  if (width < 0) width = 0;
  return (guint16)(width > 65535 ? 65535 : width);
}

/* -------------------------------------------- the widget's entry points */

namespace {

struct DocumentTarget {
  GtkPagrix *html;        // the widget the parse is for: it emits "document"
  GtkPagrix *dest;        // the widget that will show the list
  bool replaced = false;  // a handler gave the destination another document
};

// After every pass: the pass's list becomes the destination's objects
// while the widget's "document" handlers look at it. A handler that
// loads another document frees that list as the previous one: the parse
// then ends, and the new document's objects stay the destination's. One
// that destroyed the widget ends the parse too.
// A pass after the last handler has gone is decided as without one.
void emit_document(PagrixObject *objects, PagrixDocumentCallbackInfo *info, gpointer data) {
  auto *target = static_cast<DocumentTarget *>(data);
  if (!_PagrixHasHandler(target->html, GTK_PAGRIX_DOCUMENT)) {
    info->redo = redo_unasked(info->pass_level, !info->balanced);
    return;
  }
  target->dest->elements = objects;
  info->redo = _PagrixDocumentCallback(target->html, info->conforming, info->verified,
                                       info->balanced, info->terminated, info->pass_level);
  if (target->dest->elements != objects || PagrixDestroyed(target->html)) {
    target->replaced = true;
    info->redo = 0;
  }
}

}  // namespace

PagrixObject *_PagrixparseHTML(GtkPagrix *html, PagrixObject *previous, const char *text,
                               GtkPagrix *dest) {
  PagrixParserSettings settings;
  _PagrixParserSettingsInit(&settings);
  settings.mime_type = html->mime_type;
  settings.strict_checking = html->strict_checking;
  settings.bad_html_warnings = html->bad_html_warnings;
  settings.string_direction = html->string_direction;
  settings.is_html = html->is_html;
  settings.widget = GTK_WIDGET(html);
  DocumentTarget target = {html, dest, false};
  if (dest && _PagrixHasHandler(html, GTK_PAGRIX_DOCUMENT)) {
    settings.document_proc = emit_document;
    settings.document_data = &target;
  }
  if (dest) dest->in_layout = 1;
  PagrixObject *objects = _PagrixParseWithSettings(&settings, previous, text);
  if (target.replaced) objects = dest->elements;
  html->is_html = settings.is_html;
  if (dest) {
    dest->in_layout = 1;
    dest->is_html = html->is_html;
  }
  return objects;
}

guint16 _PagrixGetMaxLineLength(GtkPagrix *html) {
  vorla_return_val_if_fail(GTK_IS_PAGRIX(html), 0);
  GdkScreen *screen = gtk_widget_get_screen(GTK_WIDGET(html));
  return _PagrixObjectsMaxLineLength(html->elements, gdk_screen_get_width(screen));
}
