// Reading the emulator's screen back as text, for the tests and the
// byte-feeding tool.
#ifndef YVT_TEST_SCREEN_TEXT_H
#define YVT_TEST_SCREEN_TEXT_H

#include <string>

#include "yvt-update.h"

namespace yvt_test {

// The characters of a line, cells never written (0) and tab cells as
// spaces, trailing blanks trimmed. When `escape` is set, bytes below 32
// (the line-drawing glyphs, tab cells among them: glyph 9 shares the tab's
// code) and from 127 up are written \xNN, a backslash as \\.
inline std::string line_text(const VtScreenLine *l, bool escape = false) {
  std::string out;
  for (int x = 0; x < l->width; x++) {
    unsigned int c = l->cells[x] & 0xFF;
    if (c == 0 || (c == 9 && !escape)) c = ' ';
    if (escape && (c < 32 || c >= 127 || c == '\\')) {
      static const char hex[] = "0123456789abcdef";
      if (c == '\\') {
        out += "\\\\";
      } else {
        out += "\\x";
        out += hex[c >> 4];
        out += hex[c & 15];
      }
    } else {
      out += static_cast<char>(c);
    }
  }
  size_t end = out.find_last_not_of(' ');
  out.resize(end == std::string::npos ? 0 : end + 1);
  return out;
}

}  // namespace yvt_test

#endif
