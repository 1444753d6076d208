// The checking allocators, case conversion and search, character entities,
// list numbering and the attribute getters.

#include <limits.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "pagrix-debug.h"
#include "pagrix-stringutil.h"
#include "vorla-guard.h"

namespace {

// The allocators report their own module and line, not the caller's.
[[noreturn]] void alloc_check_failed(const char *check, int line) {
  fprintf(stderr, "Assertion failed: %s\n    (file %s, line %i)\n", check, "StringUtil", line);
  fflush(stderr);
  abort();
}

#define ALLOC_CHECK(expr)                             \
  do {                                                \
    if (!(expr)) alloc_check_failed(#expr, __LINE__); \
  } while (0)

inline bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

inline unsigned char lower(char c) { return __my_translation_table[(unsigned char)c]; }

}  // namespace

/* ---------------------------------------------------------------- memory */

void *__wzl_malloc(size_t size, const char *, int) {
  ALLOC_CHECK(size != 0);
  void *ret_val = malloc(size);
  ALLOC_CHECK(ret_val != NULL);
  return ret_val;
}

void *__wzl_calloc(size_t nmemb, size_t size, const char *, int) {
  ALLOC_CHECK(nmemb != 0);
  // A count and size whose product overflows cannot be had: reported like
  // memory running out, before the C library is asked.
  void *ret_val = NULL;
  if (size == 0 || nmemb <= SIZE_MAX / size) ret_val = calloc(nmemb, size);
  if (size != 0) ALLOC_CHECK(ret_val != NULL);
  return ret_val;
}

void *__wzl_realloc(void *ptr, size_t size, const char *, int) {
  if (size == 0) {
    ALLOC_CHECK(ptr != NULL);
    free(ptr);
    return NULL;
  }
  void *ret_val = realloc(ptr, size);
  ALLOC_CHECK(ret_val != NULL);
  return ret_val;
}

void __wzl_free(void *ptr, const char *, int) {
  ALLOC_CHECK(ptr != NULL);
  free(ptr);
}

char *__wzl_strdup(const char *s1, const char *file, int line) {
  ALLOC_CHECK(s1 != NULL);
  size_t len = strlen(s1);
  char *copy = static_cast<char *>(__wzl_malloc(len + 1, file, line));
  memcpy(copy, s1, len + 1);
  return copy;
}

char *my_strndup(const char *s, size_t len) {
  if (s == NULL || *s == '\0') return NULL;
  char *copy = static_cast<char *>(__wzl_malloc(len + 1, __FILE__, __LINE__));
  size_t i = 0;
  for (; i < len && s[i] != '\0'; i++) copy[i] = s[i];
  memset(copy + i, 0, len + 1 - i);
  return copy;
}

/* -------------------------------------------------------- case and search */

const unsigned char __my_translation_table[256] = {
#define ROW(b)                                                                              \
  (b) + 0, (b) + 1, (b) + 2, (b) + 3, (b) + 4, (b) + 5, (b) + 6, (b) + 7, (b) + 8, (b) + 9, \
      (b) + 10, (b) + 11, (b) + 12, (b) + 13, (b) + 14, (b) + 15
    ROW(0x00), ROW(0x10), ROW(0x20), ROW(0x30),
    // 0x40 is "@", then A to Z map onto a to z.
    0x40, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 'k', 'l', 'm', 'n', 'o', 'p', 'q', 'r',
    's', 't', 'u', 'v', 'w', 'x', 'y', 'z', 0x5b, 0x5c, 0x5d, 0x5e, 0x5f, ROW(0x60), ROW(0x70),
    ROW(0x80), ROW(0x90), ROW(0xa0), ROW(0xb0), ROW(0xc0), ROW(0xd0), ROW(0xe0), ROW(0xf0)
#undef ROW
};

void my_locase(char *string) {
  if (string == NULL) return;
  for (char *p = string; *p; p++) *p = (char)lower(*p);
}

void my_upcase(char *string) {
  if (string == NULL) return;
  for (char *p = string; *p; p++)
    if (*p >= 'a' && *p <= 'z') *p = (char)(*p - 'a' + 'A');
}

char *my_strcasestr(const char *s, const char *pattern) {
  if (s == NULL || pattern == NULL) return NULL;
  if (*pattern == '\0') return const_cast<char *>(s);
  for (; *s; s++) {
    const char *a = s, *b = pattern;
    while (*a && *b && lower(*a) == lower(*b)) {
      a++;
      b++;
    }
    if (*b == '\0') return const_cast<char *>(s);
    if (*a == '\0') return NULL;
  }
  return NULL;
}

/* -------------------------------------------------------------- entities */

namespace {

struct Entity {
  std::string name;  // with its closing semicolon
  unsigned char value;
};

const char *const latin1_names[96] = {
    "nbsp",   "iexcl",  "cent",   "pound",  "curren", "yen",    "brvbar", "sect",   "uml",
    "copy",   "ordf",   "laquo",  "not",    "shy",    "reg",    "macr",   "deg",    "plusmn",
    "sup2",   "sup3",   "acute",  "micro",  "para",   "middot", "cedil",  "sup1",   "ordm",
    "raquo",  "frac14", "frac12", "frac34", "iquest", "Agrave", "Aacute", "Acirc",  "Atilde",
    "Auml",   "Aring",  "AElig",  "Ccedil", "Egrave", "Eacute", "Ecirc",  "Euml",   "Igrave",
    "Iacute", "Icirc",  "Iuml",   "ETH",    "Ntilde", "Ograve", "Oacute", "Ocirc",  "Otilde",
    "Ouml",   "times",  "Oslash", "Ugrave", "Uacute", "Ucirc",  "Uuml",   "Yacute", "THORN",
    "szlig",  "agrave", "aacute", "acirc",  "atilde", "auml",   "aring",  "aelig",  "ccedil",
    "egrave", "eacute", "ecirc",  "euml",   "igrave", "iacute", "icirc",  "iuml",   "eth",
    "ntilde", "ograve", "oacute", "ocirc",  "otilde", "ouml",   "divide", "oslash", "ugrave",
    "uacute", "ucirc",  "uuml",   "yacute", "thorn",  "yuml"};

// The 197 entities, sorted by name in byte order for binary search.
const std::vector<Entity> &entity_table() {
  static const std::vector<Entity> table = [] {
    std::vector<Entity> t;
    for (int i = 0; i < 96; i++) {
      t.push_back({"#" + std::to_string(160 + i) + ";", (unsigned char)(160 + i)});
      t.push_back({std::string(latin1_names[i]) + ";", (unsigned char)(160 + i)});
    }
    t.push_back({"amp;", '&'});
    t.push_back({"lt;", '<'});
    t.push_back({"gt;", '>'});
    t.push_back({"quot;", '"'});
    t.push_back({"hibar;", 0xaf});
    std::sort(t.begin(), t.end(), [](const Entity &a, const Entity &b) { return a.name < b.name; });
    return t;
  }();
  return table;
}

// Binary search comparing the text with the first len characters of each
// name, len being the full name or the name less its semicolon.
const Entity *find_entity(const char *text, bool with_semicolon) {
  const std::vector<Entity> &t = entity_table();
  size_t lo = 0, hi = t.size();
  while (lo < hi) {
    size_t mid = (lo + hi) / 2;
    const Entity &e = t[mid];
    size_t n = e.name.size() - (with_semicolon ? 0 : 1);
    int c = strncmp(text, e.name.c_str(), n);
    if (c == 0) return &e;
    if (c < 0)
      hi = mid;
    else
      lo = mid + 1;
  }
  return nullptr;
}

void escape_warning(const char *format, const char *amp) {
  char shown[8];
  size_t n = 0;
  while (n < 7 && amp[n]) n++;
  memcpy(shown, amp, n);
  shown[n] = '\0';
  __PagrixWarning(NULL, __FILE__, __LINE__, "tokenToEscape", format, shown);
}

}  // namespace

void _PagrixExpandEscapes(char *string, int warn) try {
  if (string == NULL) return;
  char *in = string, *out = string;
  while (*in) {
    if (*in != '&') {
      *out++ = *in++;
      continue;
    }
    char next = in[1];
    bool letter = (next >= 'a' && next <= 'z') || (next >= 'A' && next <= 'Z');
    if (next != '#' && !letter) {
      if (warn) escape_warning("Invalid escape sequence: %s...", in);
      *out++ = *in++;
      continue;
    }
    const Entity *e = find_entity(in + 1, true);
    size_t used = e ? e->name.size() : 0;
    if (e == nullptr) {
      e = find_entity(in + 1, false);
      used = e ? e->name.size() - 1 : 0;
    }
    if (e) {
      *out++ = (char)e->value;
      in += 1 + used;
      continue;
    }
    if (next == '#') {
      // Only the low byte of the number counts, so it is kept modulo 256
      // while reading and never overflows. An "x" and a hexadecimal digit
      // after the "#" give the number in hexadecimal.
      char *p = in + 2;
      unsigned value = 0;
      if ((*p == 'x' || *p == 'X') && g_ascii_isxdigit(p[1])) {
        for (p++; g_ascii_isxdigit(*p); p++)
          value = (value * 16 + (unsigned)g_ascii_xdigit_value(*p)) & 0xff;
      }
      while (*p >= '0' && *p <= '9') value = (value * 10 + (unsigned)(*p++ - '0')) & 0xff;
      if (*p == ';') p++;
      if (value != 0) *out++ = (char)value;
      in = p;
      continue;
    }
    if (warn) escape_warning("Invalid escape sequence %s...", in);
    *out++ = *in++;
  }
  *out = '\0';
} catch (...) {
  vorla::caught(__func__);
}

/* ---------------------------------------------------------- list numbers */

namespace {

void to_ascii(int val, char *buf) {
  char tmp[11];
  int n = 0;
  // Negative numbers have no letter form; they give the empty text.
  if (val < 0) {
    buf[0] = '\0';
    return;
  }
  do {
    int d = val % 26;
    tmp[n++] = d == 0 ? 'z' : (char)('a' + d - 1);
    val = d != 0 ? val / 26 : (val - 1) / 26;
  } while (val > 0 && n < 10);
  for (int i = 0; i < n; i++) buf[i] = tmp[n - 1 - i];
  buf[n] = '\0';
}

// Numbers up to this one are written with one "m" per thousand; larger ones
// (which no Roman form covers) are written in decimal digits, so the text
// always fits its buffer.
const int ROMAN_MAX = 9999;
const size_t ROMAN_BUF = 32;

void to_roman(int val, char *buf) {
  static const char *const hundreds[] = {"",  "c",  "cc",  "ccc",  "cd",
                                         "d", "dc", "dcc", "dccc", "cm"};
  static const char *const tens[] = {"", "x", "xx", "xxx", "xl", "l", "lx", "lxx", "lxxx", "xc"};
  static const char *const units[] = {"", "i", "ii", "iii", "iv", "v", "vi", "vii", "viii", "ix"};
  buf[0] = '\0';
  if (val <= 0) return;
  if (val > ROMAN_MAX) {
    snprintf(buf, ROMAN_BUF, "%d", val);
    return;
  }
  std::string s(val / 1000, 'm');
  s += hundreds[(val / 100) % 10];
  s += tens[(val / 10) % 10];
  s += units[val % 10];
  memcpy(buf, s.c_str(), s.size() + 1);
}

}  // namespace

char *ToAsciiLower(int val) {
  static char buf[11];
  to_ascii(val, buf);
  return buf;
}

char *ToAsciiUpper(int val) {
  static char buf[11];
  to_ascii(val, buf);
  my_upcase(buf);
  return buf;
}

char *ToRomanLower(int val) try {
  static char buf[ROMAN_BUF];
  to_roman(val, buf);
  return buf;
} catch (...) {
  return vorla::caught(__func__, nullptr);
}

char *ToRomanUpper(int val) try {
  static char buf[ROMAN_BUF];
  to_roman(val, buf);
  my_upcase(buf);
  return buf;
} catch (...) {
  return vorla::caught(__func__, nullptr);
}

/* ---------------------------------------------------- attribute getters */

namespace {

// The value after an "=", with p just past it (white space may come
// first): its text [*start, *end) and the position where the attribute
// text goes on. A value that begins with a double quote runs to the next
// one (or to the end of the text), and goes on past that quote; any other
// runs to the next white space.
const char *scan_value(const char *p, const char **start, const char **end) {
  while (is_space(*p)) p++;
  if (*p == '"') {
    *start = ++p;
    const char *quote = strchr(p, '"');
    *end = quote ? quote : p + strlen(p);
    return quote ? quote + 1 : *end;
  }
  *start = p;
  while (*p && !is_space(*p)) p++;
  *end = p;
  return p;
}

// The first occurrence of tag that stands at the start of the attribute
// text or right after white space; the position just after it, or NULL.
// The text of a value is that value's only: a page may quote anything
// there, and it must not read as another attribute. With whole, an
// occurrence that only begins a longer name ("border" in "bordercolor")
// is passed over too; the slash of an empty element's tag written the
// XML way ("checked/") ends a name.
const char *find_attribute(const char *attributes, const char *tag, bool whole = false) {
  if (attributes == NULL || tag == NULL || *tag == '\0') return NULL;
  size_t len = strlen(tag);
  const char *p = attributes;
  while (*p) {
    if (*p == '=') {
      const char *start, *end;
      p = scan_value(p + 1, &start, &end);
      continue;
    }
    if (p == attributes || is_space(p[-1])) {
      size_t i = 0;
      while (i < len && p[i] && lower(p[i]) == lower(tag[i])) i++;
      if (i == len) {
        const char *after = p + len;
        if (!whole || *after == '\0' || *after == '=' || *after == '/' || is_space(*after))
          return after;
      }
    }
    p++;
  }
  return NULL;
}

// Start and length of the attribute's value; false when it has none.
bool value_span(const char *attributes, const char *tag, const char **start, size_t *len) {
  const char *p = find_attribute(attributes, tag);
  if (p == NULL) return false;
  while (is_space(*p)) p++;
  if (*p != '=') return false;
  const char *end;
  scan_value(p + 1, start, &end);
  if (end == *start) return false;
  *len = (size_t)(end - *start);
  return true;
}

// A decimal integer with an optional sign at the start of the value; 0
// when there is none. Out-of-range numbers are clamped to [-INT_MAX,
// INT_MAX], so negating the result never overflows.
int read_number(const char *p, size_t len) {
  size_t i = 0;
  bool negative = false;
  if (i < len && (p[i] == '+' || p[i] == '-')) negative = p[i++] == '-';
  long long v = 0;
  for (; i < len && p[i] >= '0' && p[i] <= '9'; i++) {
    v = v * 10 + (p[i] - '0');
    if (v > INT_MAX) v = INT_MAX;
  }
  return (int)(negative ? -v : v);
}

}  // namespace

gboolean _PagrixTagCheck(const char *attributes, const char *tag) {
  return find_attribute(attributes, tag, true) != NULL;
}

char *_PagrixTagGetValue(const char *attributes, const char *tag) {
  const char *start;
  size_t len;
  if (!value_span(attributes, tag, &start, &len)) return NULL;
  return my_strndup(start, len);
}

int _PagrixTagGetNumber(const char *attributes, const char *tag, int def) {
  const char *start;
  size_t len;
  if (!value_span(attributes, tag, &start, &len)) return def;
  return read_number(start, len);
}

int _PagrixTagCheckNumber(const char *attributes, const char *tag, int def) {
  const char *start;
  size_t len;
  if (!value_span(attributes, tag, &start, &len)) return def;
  int v = read_number(start, len);
  if (memchr(start, '%', len) || memchr(start, '*', len)) return -v;
  return v;
}

gboolean _PagrixTagCheckValue(const char *attributes, const char *tag, const char *check) {
  const char *start;
  size_t len;
  if (check == NULL || !value_span(attributes, tag, &start, &len)) return FALSE;
  if (strlen(check) != len) return FALSE;
  for (size_t i = 0; i < len; i++)
    if (lower(start[i]) != lower(check[i])) return FALSE;
  return TRUE;
}

namespace {

struct Code {
  const char *name;
  int code;
};

// Looks the attribute's value up in a table; lower-cased first when asked.
int lookup_value(const char *attributes, const char *tag, const Code *codes, size_t n,
                 bool fold_case, int def) {
  char *value = _PagrixTagGetValue(attributes, tag);
  if (value == NULL) return def;
  if (fold_case) my_locase(value);
  int result = def;
  for (size_t i = 0; i < n; i++)
    if (strcmp(value, codes[i].name) == 0) {
      result = codes[i].code;
      break;
    }
  free(value);
  return result;
}

}  // namespace

int _PagrixGetImageAlignment(const char *attributes) {
  static const Code codes[] = {
      {"left", PAGRIX_ALIGN_LEFT},     {"right", PAGRIX_ALIGN_RIGHT},
      {"top", PAGRIX_ALIGN_TOP},       {"middle", PAGRIX_ALIGN_MIDDLE},
      {"bottom", PAGRIX_ALIGN_BOTTOM}, {"baseline", PAGRIX_ALIGN_BASELINE}};
  return lookup_value(attributes, "align", codes, G_N_ELEMENTS(codes), true, PAGRIX_ALIGN_BOTTOM);
}

int _PagrixGetHorizontalAlignment(const char *attributes, int def_align) {
  static const Code codes[] = {{"center", PAGRIX_ALIGN_CENTER},
                               {"right", PAGRIX_ALIGN_RIGHT},
                               {"justify", PAGRIX_ALIGN_JUSTIFY},
                               {"left", PAGRIX_ALIGN_LEFT}};
  return lookup_value(attributes, "align", codes, G_N_ELEMENTS(codes), true, def_align);
}

int _PagrixGetVerticalAlignment(const char *attributes, int def_align) {
  static const Code codes[] = {{"top", PAGRIX_ALIGN_TOP},
                               {"middle", PAGRIX_ALIGN_MIDDLE},
                               {"bottom", PAGRIX_ALIGN_BOTTOM},
                               {"baseline", PAGRIX_ALIGN_BASELINE}};
  return lookup_value(attributes, "valign", codes, G_N_ELEMENTS(codes), false, def_align);
}

int _PagrixGetFraming(const char *attributes, int def_frame) {
  static const Code codes[] = {{"void", PAGRIX_FRAME_VOID},     {"above", PAGRIX_FRAME_ABOVE},
                               {"below", PAGRIX_FRAME_BELOW},   {"lhs", PAGRIX_FRAME_LHS},
                               {"rhs", PAGRIX_FRAME_RHS},       {"hsides", PAGRIX_FRAME_HSIDES},
                               {"vsides", PAGRIX_FRAME_VSIDES}, {"box", PAGRIX_FRAME_BOX},
                               {"border", PAGRIX_FRAME_BORDER}};
  return lookup_value(attributes, "frame", codes, G_N_ELEMENTS(codes), false, def_frame);
}

int _PagrixGetRuling(const char *attributes, int def_rule) {
  static const Code codes[] = {{"none", PAGRIX_RULE_NONE},
                               {"groups", PAGRIX_RULE_GROUPS},
                               {"rows", PAGRIX_RULE_ROWS},
                               {"cols", PAGRIX_RULE_COLS},
                               {"all", PAGRIX_RULE_ALL}};
  return lookup_value(attributes, "rules", codes, G_N_ELEMENTS(codes), false, def_rule);
}
