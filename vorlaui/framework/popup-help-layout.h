// The arithmetic of the popup help window, without GDK: how a help text is
// broken into lines, how big the window is and where it goes. The width of
// a string is measured by the caller.
#ifndef VORLA_POPUP_HELP_LAYOUT_H
#define VORLA_POPUP_HELP_LAYOUT_H

#include <glib.h>

#include <algorithm>
#include <string>
#include <vector>

namespace vorla::popup_help {

struct Line {
  bool paragraph_break;  // a half-line gap instead of text
  std::string text;
};

struct Layout {
  std::vector<Line> lines;
  int width = 0;  // the widest line plus 8
};

// Breaks text at newlines, and wraps each piece at spaces to the wrap
// width. The wrap width is fixed by the first piece that measures more than
// nothing: its width, or a quarter of the screen when that is less; a word
// wider than it widens it. Cut positions are byte offsets at character
// boundaries of the UTF-8 text.
template <typename Measure>
Layout lay_out(const std::string &text, Measure measure, int screen_width) {
  Layout out;
  int wrap = 0;
  size_t p = 0;
  while (p < text.size()) {
    size_t end = text.find('\n', p);
    std::string rest = text.substr(p, end == std::string::npos ? std::string::npos : end - p);
    for (;;) {
      std::string s = rest;
      int w = measure(s);
      if (wrap == 0) wrap = std::min(w, screen_width / 4);
      bool cut = false;
      size_t cut_at = 0;
      while (w > wrap) {
        if (s.find(' ') == std::string::npos) {
          wrap = w;
          break;
        }
        glong chars = g_utf8_strlen(s.c_str(), -1);
        int per_char = chars > 0 ? w / static_cast<int>(chars) : 0;
        glong pos_chars = per_char ? wrap / per_char : wrap;
        pos_chars = std::min<glong>(pos_chars, chars);
        size_t pos = g_utf8_offset_to_pointer(s.c_str(), pos_chars) - s.c_str();
        size_t space = s.find(' ', pos);
        if (space == std::string::npos) space = s.rfind(' ', pos);
        s.resize(space);
        cut = true;
        cut_at = space;
        w = measure(s);
      }
      out.width = std::max(out.width, w);
      out.lines.push_back({false, s});
      if (!cut) break;
      rest = rest.substr(cut_at + 1);
    }
    if (end == std::string::npos) break;
    if (end + 1 < text.size()) out.lines.push_back({true, std::string()});
    p = end + 1;
  }
  out.width += 8;
  return out;
}

// The gap between lines for a font height.
inline int line_gap(int font_height) { return font_height / 4 > 1 ? font_height / 4 : 2; }

inline int height_of(const Layout &layout, int font_height) {
  int gap = line_gap(font_height);
  int h = 8 - gap;
  for (const Line &l : layout.lines)
    h += l.paragraph_break ? (font_height + gap) / 2 : font_height + gap;
  return std::max(h, 8);
}

struct Place {
  int x;
  int y;
};

// Centred under the pointer's x, below the widget, kept on the screen;
// above the widget when it would pass the bottom.
inline Place place(int pointer_x, int widget_y, int widget_height, int width, int height,
                   int screen_width, int screen_height) {
  Place p;
  p.x = pointer_x - 4 - width / 2;
  if (p.x + width > screen_width)
    p.x = screen_width - width;
  else if (p.x < 0)
    p.x = 0;
  p.y = widget_y + widget_height + 4;
  if (p.y + height > screen_height) p.y = widget_y - height - 4;
  return p;
}

}  // namespace vorla::popup_help

#endif
