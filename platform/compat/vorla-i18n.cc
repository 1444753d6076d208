// Translated format strings that take the arguments their original takes.

#include "vorla-i18n.h"

#include <string.h>

#include <string>
#include <vector>

namespace vorla {

namespace {

// The arguments a format takes, by position: each one's length modifier
// and kind ('i' integer, 'f' floating, 's' string, 'c' character, 'p'
// pointer, '*' a width or precision). Empty entries are arguments no
// conversion names. FALSE for a format printf cannot be given safely: an
// unknown or unfinished conversion, "%n", numbered and unnumbered
// arguments mixed.
bool arguments_of(const char *format, std::vector<std::string> *args) {
  int next = 0;       // the next unnumbered argument
  int numbered = -1;  // unknown until the first conversion
  auto note = [&](int index, const std::string &kind) {
    if (index >= int(args->size())) args->resize(index + 1);
    std::string &slot = (*args)[index];
    if (!slot.empty() && slot != kind) return false;
    slot = kind;
    return true;
  };
  // A number followed by '$' at p: its index from 0, p moved past it; -1
  // (p kept) when there is none.
  auto position = [](const char **p) {
    const char *q = *p;
    int n = 0;
    while (*q >= '0' && *q <= '9' && n < 10000) n = n * 10 + (*q++ - '0');
    if (q == *p || *q != '$' || n == 0) return -1;
    *p = q + 1;
    return n - 1;
  };
  // One argument taken by a conversion or a '*', numbered or not.
  auto take = [&](int index, const std::string &kind) {
    bool is_numbered = index >= 0;
    if (numbered >= 0 && bool(numbered) != is_numbered) return false;
    numbered = is_numbered;
    return note(is_numbered ? index : next++, kind);
  };
  for (const char *p = format; *p; ++p) {
    if (*p != '%') continue;
    ++p;
    if (*p == '%') continue;
    int index = position(&p);
    while (*p && strchr("-+ #0'I", *p)) ++p;
    for (int field = 0; field < 2; ++field) {  // the width, then the precision
      if (field == 1) {
        if (*p != '.') break;
        ++p;
      }
      if (*p == '*') {
        ++p;
        if (!take(position(&p), "*")) return false;
      } else {
        while (*p >= '0' && *p <= '9') ++p;
      }
    }
    std::string length;
    while (*p && strchr("hlLqjzZt", *p)) length += *p++;
    if (!*p) return false;
    const char *kinds = strchr("diouxX", *p)     ? "i"
                        : strchr("eEfFgGaA", *p) ? "f"
                        : *p == 's'              ? "s"
                        : *p == 'c'              ? "c"
                        : *p == 'p'              ? "p"
                                                 : nullptr;
    if (!kinds || !take(index, length + kinds)) return false;
  }
  return true;
}

}  // namespace

const char *translate_format(const char *domain, const char *format) {
  const char *translated = translate(domain, format);
  if (translated == format) return format;
  std::vector<std::string> wanted, given;
  if (!arguments_of(format, &wanted) || !arguments_of(translated, &given) || wanted != given)
    return format;
  return translated;
}

}  // namespace vorla
