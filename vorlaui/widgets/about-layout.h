// The arithmetic of the about box, without GDK: the size of its drawing
// area from the measured texts, and how the comments are broken into
// lines. Widths of strings are measured by the caller.
#ifndef VORLA_ABOUT_LAYOUT_H
#define VORLA_ABOUT_LAYOUT_H

#include <glib.h>

#include <algorithm>
#include <string>
#include <vector>

namespace vorla::about {

// What the size depends on: for each text block whether it is there, its
// width and its font's height (ascent + descent).
struct Measures {
  bool title = false, copyright = false, authors = false, comments = false;
  int title_width = 0, title_height = 0;
  int copyright_width = 0, copyright_height = 0;
  int widest_name = 0, authors_label_width = 0, names_height = 0, author_count = 0;
  int comments_width = 0, comments_height = 0, comment_newlines = 0;
  bool logo = false;
  int logo_width = 0, logo_height = 0;
};

struct Size {
  int width, height;
};

constexpr int kMinTextWidth = 100;
constexpr int kMaxTextWidth = 600;

// Integer divisions round toward zero, as C++'s do.
inline Size size_of(const Measures &m) {
  int h = 1, title_w = 0, copyright_w = 0, authors_w = 0;
  if (m.title) {
    h = m.title_height + 19;
    title_w = m.title_width;
  }
  if (m.copyright) {
    h += m.copyright_height + 8;
    copyright_w = m.copyright_width;
  }
  if (m.authors) {
    authors_w = m.widest_name + m.authors_label_width + 15;
    h += m.author_count * (m.names_height + 4) + 4;
  }
  int w = std::max({kMinTextWidth, title_w, copyright_w, authors_w});
  w = std::min(int(w * 1.2), kMaxTextWidth);
  if (m.comments) {
    int lines = 1 + m.comment_newlines + m.comments_width / (w - 16) + 1;
    h += lines * m.comments_height;
  }
  Size s = {w + 4, h + 3};
  if (m.logo) {
    s.height += m.logo_height + 4;
    s.width = std::max(s.width, m.logo_width + 6);
  }
  return s;
}

// Breaks the comments into lines no wider than limit: paragraphs at
// newlines (empty ones vanish), then each paragraph at the last blank
// before the limit. A blank that reaches the limit ends the line and is
// dropped; a word that does not fit on a line by itself is cut where it
// reaches the limit. Cuts are at character boundaries of the UTF-8 text.
template <typename Measure>
std::vector<std::vector<std::string>> wrap(const std::string &text, int limit, Measure measure) {
  std::vector<std::vector<std::string>> paragraphs;
  size_t p = 0;
  while (p <= text.size()) {
    size_t end = text.find('\n', p);
    if (end == std::string::npos) end = text.size();
    std::string para = text.substr(p, end - p);
    p = end + 1;
    if (para.empty()) continue;
    std::vector<std::string> lines;
    size_t start = 0, pos = 0;
    while (pos < para.size()) {
      size_t next = size_t(g_utf8_next_char(para.c_str() + pos) - para.c_str());
      if (measure(para.substr(start, next - start)) < limit) {
        pos = next;
        continue;
      }
      if (pos == start) {  // one character wider than the limit
        lines.push_back(para.substr(start, next - start));
        start = pos = next;
        continue;
      }
      if (para[pos] == ' ') {
        lines.push_back(para.substr(start, pos - start));
        start = pos = pos + 1;
        continue;
      }
      size_t blank = para.rfind(' ', pos - 1);
      if (blank != std::string::npos && blank > start) {
        lines.push_back(para.substr(start, blank - start));
        start = pos = blank + 1;
      } else {
        lines.push_back(para.substr(start, pos - start));
        start = pos;
      }
    }
    if (start < para.size()) lines.push_back(para.substr(start));
    paragraphs.push_back(lines);
  }
  return paragraphs;
}

}  // namespace vorla::about

#endif
