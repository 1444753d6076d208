// The text side of the format-string dialog builder: "&" marking, the
// bracket scanner that decides a group's direction, and the excerpt a
// syntax error quotes. Pure string handling, tested on its own.
#ifndef VORLA_CAULDRON_FORMAT_H
#define VORLA_CAULDRON_FORMAT_H

#include <string.h>

#include <string>

namespace vorla_cauldron {

// A text with its "&" marking undone: the first "&" followed by another
// character is dropped and marks that character; "&&" is one "&".
struct Marked {
  std::string text;
  std::string pattern;  // the label's underline pattern, or empty
  char mnemonic = 0;    // the marked character, or 0
};

inline Marked mark(const char *source) {
  Marked m;
  for (const char *p = source; *p; ++p) {
    if (p[0] == '&' && p[1] == '&') {
      m.text += '&';
      ++p;
    } else if (p[0] == '&' && p[1] && !m.mnemonic) {
      m.mnemonic = p[1];
      m.pattern = std::string(m.text.size(), ' ') + "_";
    } else {
      m.text += *p;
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
