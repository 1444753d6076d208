// The word-wrapping of icon captions, apart from fonts and drawing: rows
// of whole words that fit a width, as the caption layout
// (vorla_icon_layout_text) and the caption item show them. Widths come from
// a measuring function, so that the rules are tested without a display.
//
// The text is UTF-8 and is cut only between characters; a row keeps the
// separator that ends its last word. A newline ends a paragraph: the gap it
// leaves is a row of its own, half a line high.
#ifndef VORLA_ICON_TEXT_LAYOUT_H
#define VORLA_ICON_TEXT_LAYOUT_H

#include <glib.h>

#include <algorithm>
#include <string>
#include <vector>

namespace vorla_canvas {

struct IconTextRow {
  bool gap;          // the space a newline leaves; no text
  std::string text;  // the row's characters, its last separator included
  int width;         // pixels
};

struct IconTextLayout {
  std::vector<IconTextRow> rows;
  int width = 0;   // of the widest row
  int height = 0;  // line_height a row, half of it (rounded down) a gap
};

namespace detail {

template <typename Measure>
class Layout {
 public:
  Layout(const std::string &text, const std::string &separators, int max_width, bool split,
         int line_height, const Measure &measure)
      : text_(text),
        separators_(separators),
        max_width_(max_width),
        split_(split),
        line_height_(line_height),
        measure_(measure) {}

  IconTextLayout run() {
    size_t row_start = 0;
    while (row_start < text_.size()) {
      size_t paragraph_end = text_.find('\n', row_start);
      if (paragraph_end == std::string::npos) paragraph_end = text_.size();
      if (row_start == paragraph_end) {
        out_.rows.push_back({true, std::string(), 0});
        out_.height += line_height_ / 2;
        row_start = paragraph_end + 1;
        continue;
      }
      row_start = take_row(row_start, paragraph_end);
    }
    return out_;
  }

 private:
  size_t next_char(size_t at) const { return g_utf8_next_char(text_.c_str() + at) - text_.c_str(); }

  bool is_separator(size_t at) const {
    gunichar c = g_utf8_get_char(text_.c_str() + at);
    return g_utf8_strchr(separators_.c_str(), -1, c) != nullptr;
  }

  int width(size_t from, size_t to) const {
    return measure_(text_.c_str() + from, static_cast<int>(to - from));
  }

  // The end of the word at `at`: just after the next separator, or the
  // paragraph's end.
  size_t word_end(size_t at, size_t paragraph_end) const {
    while (at < paragraph_end && !is_separator(at)) at = next_char(at);
    return at < paragraph_end ? next_char(at) : paragraph_end;
  }

  void add_row(size_t from, size_t to) {
    int w = width(from, to);
    out_.rows.push_back({false, text_.substr(from, to - from), w});
    out_.width = std::max(out_.width, w);
    out_.height += line_height_;
  }

  // Lays out one row from row_start within the paragraph; returns where the
  // next row starts.
  size_t take_row(size_t row_start, size_t paragraph_end) {
    size_t row_end = row_start;
    while (row_end < paragraph_end) {
      size_t end = word_end(row_end, paragraph_end);
      if (width(row_start, end) <= max_width_) {
        row_end = end;
        continue;
      }
      if (row_end > row_start) break;  // the words taken so far make the row
      if (!split_) {
        // A word that fits nowhere widens every row from here on.
        max_width_ = width(row_start, end);
        row_end = end;
        continue;
      }
      return split_word(row_start, end);
    }
    add_row(row_start, row_end);
    return row_end;
  }

  // The longest prefix of the too-wide word that fits makes a row.
  size_t split_word(size_t start, size_t end) {
    size_t fits = start;
    for (size_t next = next_char(start); next <= end; next = next_char(next)) {
      if (width(start, next) > max_width_) break;
      fits = next;
      if (next == end) break;
    }
    if (fits == start) {
      // Not even one character fits: the rows widen to it.
      fits = next_char(start);
      max_width_ = width(start, fits);
    }
    // A blank that ends the word stays with it, past the width, rather
    // than taking a row of its own.
    if (fits < end && text_[fits] == ' ' && next_char(fits) == end) fits = end;
    add_row(start, fits);
    return fits;
  }

  const std::string &text_;
  const std::string &separators_;
  int max_width_;
  bool split_;
  int line_height_;
  const Measure &measure_;
  IconTextLayout out_;
};

}  // namespace detail

// Breaks the text into rows no wider than max_width, after any of the
// separator characters; measure(text, len) gives the width in pixels of
// len bytes of UTF-8 text. A word wider than the width takes a row of its
// own and widens the rows after it to its width, or, with split_long_words,
// is cut between characters (a single character that is still too wide
// widens the rows after it to its own width; a blank after the last
// piece stays at the end of its row).
template <typename Measure>
IconTextLayout layout_icon_text(const std::string &text, const std::string &separators,
                                int max_width, bool split_long_words, int line_height,
                                const Measure &measure) {
  return detail::Layout<Measure>(text, separators, max_width, split_long_words, line_height,
                                 measure)
      .run();
}

}  // namespace vorla_canvas

#endif
