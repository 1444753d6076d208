// The text side of the format-string dialog builder: "&" marking, the
// bracket scanner that decides a group's direction, and the excerpt a
// syntax error quotes. Pure string handling, tested on its own.
#ifndef VORLA_CAULDRON_FORMAT_H
#define VORLA_CAULDRON_FORMAT_H

#include <string.h>

#include <string>

namespace vorla_cauldron {

// The character (UTF-8) that starts at p, and its length in bytes; a byte
// that starts no valid sequence counts as a character of its own.
inline char32_t utf8_char(const char *p, size_t *length) {
  const unsigned char *s = reinterpret_cast<const unsigned char *>(p);
  int more = s[0] < 0x80    ? 0
             : s[0] >= 0xf8 ? -1
             : s[0] >= 0xf0 ? 3
             : s[0] >= 0xe0 ? 2
             : s[0] >= 0xc0 ? 1
                            : -1;
  char32_t c = s[0] & (0x7f >> (more > 0 ? more + 1 : 0));
  // A continuation byte is never NUL: the walk stops at the text's end.
  for (int i = 1; i <= more && more > 0; ++i) {
    if ((s[i] & 0xc0) != 0x80) more = -1;
    if (more > 0) c = c << 6 | (s[i] & 0x3f);
  }
  if (more < 0) {
    *length = 1;
    return s[0];
  }
  *length = size_t(more) + 1;
  return c;
}

// A text with its "&" marking undone: the first "&" followed by another
// character is dropped and marks that character; "&&" is one "&". The
// pattern counts characters, as the label's underline pattern does.
struct Marked {
  std::string text;
  std::string pattern;    // the label's underline pattern, or empty
  char32_t mnemonic = 0;  // the marked character, or 0
};

inline Marked mark(const char *source) {
  Marked m;
  size_t chars = 0;  // in m.text
  for (const char *p = source; *p;) {
    size_t length = 0;
    if (p[0] == '&' && p[1] == '&') {
      m.text += '&';
      ++chars;
      p += 2;
    } else if (p[0] == '&' && p[1] && !m.mnemonic) {
      m.mnemonic = utf8_char(p + 1, &length);
      m.pattern = std::string(chars, ' ') + "_";
      ++p;
    } else {
      utf8_char(p, &length);
      m.text.append(p, length);
      ++chars;
      p += length;
    }
  }
  return m;
}

enum class Direction { kHorizontal, kVertical };

struct Layout {
  Direction direction = Direction::kHorizontal;
  bool homogeneous = false;
};

inline bool is_open(char c) { return c && strchr("<([{", c); }
inline bool is_close(char c) { return c && strchr(">)]}", c); }

// Decides the direction of the group whose opening bracket is at
// format[open]: the first separator at the group's own level decides, and
// without one the group is horizontal. FALSE when the format ends first.
inline bool scan_group(const std::string &format, size_t open, Layout *layout) {
  int depth = 0;
  for (size_t i = open; i < format.size(); ++i) {
    char c = format[i];
    if (is_open(c)) {
      ++depth;
    } else if (is_close(c)) {
      --depth;
    } else if (depth <= 0) {
      *layout = Layout();
      return true;
    } else if (depth == 1) {
      const char *at = format.c_str() + i;
      if (strncmp(at, "||", 2) == 0 || strncmp(at, "//", 2) == 0) {
        *layout = {c == '/' ? Direction::kVertical : Direction::kHorizontal, true};
        return true;
      }
      if (c == '|' || c == '/') {
        *layout = {c == '/' ? Direction::kVertical : Direction::kHorizontal, false};
        return true;
      }
    }
  }
  return false;
}

// Up to 30 characters of the format from where the syntax broke, and "..."
// when 30 were taken.
inline std::string excerpt(const std::string &format, size_t at) {
  constexpr size_t kLength = 30;
  std::string part = format.substr(at, kLength);
  return part.size() == kLength ? part + "..." : part;
}

}  // namespace vorla_cauldron

#endif
