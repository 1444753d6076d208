// Text layout: one walk over the formatted list that gives every word an
// x, a baseline, a line number and the tallest word of its line, and every
// element its bounding box, in the work area's width. Runs of text are
// gathered into one array of word pointers and broken into lines in one
// pass; each finished line is aligned on its tallest word and then
// horizontally. Tables are placed by the table layout, which comes back
// here for the contents of each cell. Layout never draws.

#include <string.h>

#include <algorithm>
#include <vector>

#include "gtk-pagrix.h"
#include "layout-private.h"
#include "pagrix-debug.h"
#include "pagrix-layout.h"
#include "pagrix-modules.h"
#include "pagrix-private.h"
#include "pagrix-stringutil.h"
#include "vorla-guard.h"

namespace pagrix_layout {

namespace {

State layout_state;

// Justification of one line gives up after this many iterations.
const int kMaxJustifyIterations = 1500;

#define LAYOUT_WARNING(func, ...) \
  __PagrixWarning(GTK_WIDGET(layout_state.html), __FILE__, __LINE__, func, __VA_ARGS__)

bool is_text(const PagrixLayoutWord *w) { return w->type == PAGRIX_WORD_TEXT; }
bool is_break(const PagrixLayoutWord *w) { return w->type == PAGRIX_WORD_BREAK; }

int image_align(const PagrixLayoutWord *w) { return _PagrixGetImageAlign(w->image); }

bool is_float(const PagrixLayoutWord *w) {
  if (w->type != PAGRIX_WORD_IMAGE) return false;
  int a = image_align(w);
  return a == PAGRIX_ALIGN_LEFT || a == PAGRIX_ALIGN_RIGHT;
}

int space_width(const PagrixFont *f) { return f ? f->space_width : 0; }

// A word glues to the next when neither has a space between them; line
// breaks never glue.
bool glued(const PagrixLayoutWord *a, const PagrixLayoutWord *b) {
  return !(a->spacing & PAGRIX_SPACE_AFTER) && !(b->spacing & PAGRIX_SPACE_BEFORE) &&
         !is_break(a) && !is_break(b);
}

/* ----------------------------------------------------- the collectors */

// The words of [start, end) in reading order: elements first to last, or
// last to first right to left (the words inside an element keep theirs).
// Positions are cleared.
void collect_words(PagrixObjectElement *start, PagrixObjectElement *end, bool left_to_right,
                   std::vector<PagrixObjectElement *> *elements,
                   std::vector<PagrixLayoutWord *> *words) {
  elements->clear();
  words->clear();
  for (PagrixObjectElement *el = start; el && el != end; el = el->next) elements->push_back(el);
  if (!left_to_right) std::reverse(elements->begin(), elements->end());
  for (PagrixObjectElement *el : *elements)
    for (int i = 0; i < el->n_words; i++) {
      PagrixLayoutWord *w = &el->words[i];
      w->x = w->y = w->line = 0;
      words->push_back(w);
    }
}

/* --------------------------------------------------- line alignment */

// Puts the line's words on the baseline its tallest word (base) asks for,
// with the metrics of the line's font; the line height the line feed
// advances by. The flag marks a line ended by a break or the last line of
// a block; next starts the next line.
int align_baseline(PagrixLayoutWord **words, int from, int to, PagrixLayoutWord *base,
                   const PagrixFont *line_font, int line_height, bool flag, bool text_rule,
                   const PagrixLayoutWord *next) {
  int offset = 0, height = line_height;
  int ascent = font_ascent(line_font);
  if (base->type == PAGRIX_WORD_IMAGE) {
    int align = image_align(base);
    if (align == PAGRIX_ALIGN_MIDDLE) {
      // The text moves down to the image's middle; the line stays as high
      // as the image, so that the next line starts below it.
      offset = (line_height - ascent) / 2;
    } else if (align == PAGRIX_ALIGN_BOTTOM || align == PAGRIX_ALIGN_BASELINE) {
      offset = line_height - ascent;
      height = line_height + ascent / 2;
    }
  } else if (base->type == PAGRIX_WORD_FORM) {
    offset = (line_height - ascent) / 2;
    height = line_height + ascent / 2;
  } else if (text_rule && !flag && next && is_text(next)) {
    // The next line's text stands on a baseline its own height down. An
    // image or control that starts the next line hangs from that line's
    // top instead: the line's own height puts it right below this one.
    height = next->height;
  }
  for (int k = from; k < to; k++) {
    if (offset && is_text(words[k])) words[k]->y += offset;
    words[k]->base = base;
  }
  return height;
}

// Spreads the free space of a justified line over its spaces, one unit at
// a time, longest words first.
void JustifyText(PagrixLayoutWord **words, int from, int to, int space, int free_space,
                 const PagrixLayoutWord *floating) {
  int unit = space ? space : 3;
  int spaces = free_space / unit;
  int n = to - from;
  if (spaces <= 0 || n < 2) return;
  if (n == 2) {
    words[from + 1]->x += spaces * unit;
    return;
  }
  int longest = 0;
  for (int k = from; k < to; k++)
    if (words[k] != floating) longest = std::max(longest, words[k]->len);
  // shift[k]: units that word k and every word after it move.
  std::vector<int> shift(size_t(n) + 1, 0);
  int target = longest, iterations = 0;
  while (spaces > 0 && iterations < kMaxJustifyIterations) {
    for (int k = from; k < to && spaces > 0; k++) {
      if (++iterations >= kMaxJustifyIterations) break;
      const PagrixLayoutWord *w = words[k];
      if (w == floating || w->len == 0 || w->len != target) continue;
      if (strchr(".,:;!?", w->word[0]) || (w->spacing & PAGRIX_SPACE_NONE) ||
          !(w->spacing & PAGRIX_SPACE_BEFORE) || !(w->spacing & PAGRIX_SPACE_AFTER))
        continue;
      if (k != from) {
        shift[size_t(k - from)]++;
        spaces--;
      }
      if (spaces > 0 && k + 1 < to) {
        shift[size_t(k + 1 - from)]++;
        spaces--;
      }
    }
    if (iterations < kMaxJustifyIterations) iterations++;  // the pass itself
    target = target == 0 ? longest : target - 1;
  }
  int moved = 0;
  for (int k = from; k < to; k++) {
    moved += shift[size_t(k - from)];
    words[k]->x += moved * unit;
  }
  if (iterations == kMaxJustifyIterations) {
    const PagrixObjectElement *owner = words[from]->owner;
    LAYOUT_WARNING("JustifyText",
                   "Text justification: bailing out after %i iterations\n    (line %i of input)",
                   kMaxJustifyIterations, owner && owner->object ? owner->object->line : 0);
  }
}

// Shifts a finished line by its element's alignment in the available
// width, or justifies it.
void CheckAlignment(PagrixLayoutWord **words, int from, int to, int space, int available, bool last,
                    const PagrixLayoutWord *floating, bool may_justify) {
  // A floating image is no part of the line it stands beside.
  int a = from, b = to;
  while (a < b && words[a] == floating) a++;
  while (b > a && words[b - 1] == floating) b--;
  if (a >= b) return;
  GtkPagrix *html = layout_state.html;
  // The line ends at the right end of its rightmost word, which need not
  // be its last one: a floating image that stayed in the line stands after
  // the words that follow it.
  const PagrixLayoutWord *first = words[a];
  int right_end = first->x + first->width;
  for (int k = a; k < b; k++)
    if (words[k] != floating) right_end = std::max(right_end, words[k]->x + words[k]->width);
  int free_space = available - (right_end - first->x);
  int shift = 0;
  int halign = first->owner ? first->owner->halign : PAGRIX_ALIGN_NONE;
  switch (halign) {
    case PAGRIX_ALIGN_LEFT: break;
    case PAGRIX_ALIGN_CENTER: shift = free_space / 2; break;
    case PAGRIX_ALIGN_RIGHT: shift = free_space; break;
    case PAGRIX_ALIGN_JUSTIFY:
      if (may_justify && html->enable_outlining && !last) {
        JustifyText(words, from, to, space, free_space, floating);
        return;
      }
      [[fallthrough]];
    default:
      // The widget's alignment setting: 0 flush right, 1 centred.
      if (html->alignment == 0)
        shift = free_space;
      else if (html->alignment == 1)
        shift = free_space / 2;
      break;
  }
  if (shift > 0)
    for (int k = from; k < to; k++)
      if (words[k] != floating) words[k]->x += shift;
}

/* ------------------------------------------------- breaking the lines */

void place_word(PagrixLayoutWord *w, int x, int y, bool *has_object) {
  int y_offset = w->owner ? w->owner->y_offset : 0;
  w->line = layout_state.line;
  w->x = x;
  if (is_text(w) || is_break(w)) {
    w->y = y + y_offset;
  } else {
    w->y = y + y_offset - font_ascent(w->font);  // its top edge
    *has_object = true;
  }
}

// A word taller than the line becomes its baseline word; below the first
// line it pushes the baseline down, and the words already on the line
// with it.
void raise_line(PagrixLayoutWord **words, int line_start, int k, bool first_line,
                PagrixLayoutWord **base, int *line_height, int *y, int *moved) {
  PagrixLayoutWord *w = words[k];
  if (w->height <= *line_height) return;
  int diff = w->height - *line_height;
  *base = w;
  *line_height = w->height;
  if (first_line || w->type == PAGRIX_WORD_IMAGE) return;
  *y += diff;
  *moved += diff;
  for (int j = line_start; j < k; j++) words[j]->y += diff;
}

int word_advance(const PagrixLayoutWord *w) {
  return w->x + w->width + (w->owner ? w->owner->x_offset : 0);
}

// Ordinary text: words placed one after another with their spaces, a line
// feed before every word that would reach the right edge.
void ComputeTextLayout(Box &box, PagrixLayoutWord **words, int n, bool precompute) {
  State &st = layout_state;
  int x = box.left, y = box.y;
  const int start_y = y;
  PagrixFont *font = words[0]->font;
  int space = space_width(font);
  int left = box.left, right = box.right, available = box.width;
  PagrixLayoutWord *base = (st.last_base && st.last_line == st.line) ? st.last_base : words[0];
  int line_height = base->height;
  PagrixFont *tallest = base->font;
  bool first_line = true, has_object = false, any_feed = false;
  int line_start = 0, widest_line = 0, min_width = 0;
  int first_height = 0, moved = 0;
  // The one floating image at a time: pending until a line feed places it.
  PagrixLayoutWord *floating = nullptr;
  bool float_placed = false;
  int float_covered = 0;
  int float_line = -1;  // the line it was placed on
  // Room a floating image takes from the lines beside it.
  int beside_min = 0;

  auto place_float = [&](PagrixLayoutWord *img) {
    bool unused = false;
    if (image_align(img) == PAGRIX_ALIGN_RIGHT) {
      place_word(img, right - img->width, y, &unused);
      right = img->x;
    } else {
      place_word(img, x, y, &unused);
      x = img->x + img->width + space;
      left = x;
    }
    available -= img->width + space;
    float_placed = true;
    float_covered = 0;
    float_line = st.line;
  };

  // Ends the line [line_start, end), whose metrics come from line_font,
  // and starts the next one at the left edge; the line's advance down.
  auto feed_line = [&](int end, bool at_break, bool last, PagrixLayoutWord *next,
                       const PagrixFont *line_font) {
    if (!any_feed) first_height = line_height;
    any_feed = true;
    int advance =
        align_baseline(words, line_start, end, base, line_font, line_height, at_break, true, next);
    CheckAlignment(words, line_start, end, space, available, last, floating, true);
    y += advance;
    moved += advance;
    widest_line = std::max(widest_line, x - box.left);
    x = left;
    st.line++;
    return advance;
  };

  for (int i = 0; i < n; i++) {
    PagrixLayoutWord *w = words[i];
    if (is_break(w) && x == right) {
      place_word(w, x, y, &has_object);
      w->base = base;
      continue;
    }
    if (is_float(w) && !floating && w->width < available) {
      floating = w;
      float_placed = false;
      beside_min = std::max(beside_min, w->width + space);
      if (i == line_start) {
        place_float(w);
        line_start = i + 1;
        // The image stands beside the lines, not in them: the line it
        // starts is as high as its own words.
        if (base == w && i + 1 < n) {
          base = words[i + 1];
          line_height = base->height;
          tallest = base->font;
        }
      }
      continue;
    }
    if (w->font && w->font != font) {
      font = w->font;
      space = space_width(font);
    }
    if (w->font && (!tallest || w->font->line_height > tallest->line_height)) tallest = w->font;

    int group = w->width, group_end = i + 1;
    while (group_end < n && glued(words[group_end - 1], words[group_end]))
      group += words[group_end++]->width;
    min_width = std::max(min_width, group);

    int pending = 0;
    if (i > 0 && x != left &&
        ((words[i - 1]->spacing & PAGRIX_SPACE_AFTER) || (w->spacing & PAGRIX_SPACE_BEFORE))) {
      pending = space;
      if (w->len > 0 && w->word[w->len - 1] == '.') pending += font ? font->sentence_space : 0;
    }

    // A line feed before a break, and before a word that reaches the right
    // edge once the line holds something; never before a run's first word.
    bool feed = is_break(w) || (i > 0 && x != left && x + group + pending >= right);
    if (feed) {
      // A line held by an image or a form control takes the metrics of its
      // tallest font; the word keeps its own, so that the next layout
      // places it as this one did.
      const PagrixFont *line_font = !is_text(base) && tallest ? tallest : base->font;
      int advance = feed_line(i, is_break(w), false, w, line_font);
      if (is_break(w)) {
        int extra = w->line_data * font_line_height(line_font) - advance;
        if (extra > 0) {
          y += extra;
          moved += extra;
        }
        if (i + 1 < n) words[i + 1]->spacing &= guint8(~PAGRIX_SPACE_BEFORE);
      }
      if (floating && !float_placed) {
        place_float(floating);
      } else if (floating) {
        float_covered += advance;
        if (float_covered >= floating->height) {
          left = box.left;
          right = box.right;
          available = box.width;
          x = left;
          floating = nullptr;
        }
      }
      line_height = w->height;
      base = w;
      tallest = w->font;
      first_line = false;
      has_object = false;
      line_start = i;
      pending = 0;
    }

    // The word and those glued to it; a taller one becomes the baseline
    // word and pushes the line down (not on the first line).
    for (int k = i; k < group_end; k++) {
      PagrixLayoutWord *g = words[k];
      const int old_y = y;
      raise_line(words, line_start, k, first_line, &base, &line_height, &y, &moved);
      // A floating image placed on this line keeps to its baseline.
      if (y != old_y && floating && float_placed && float_line == st.line) floating->y += y - old_y;
      place_word(g, k == i ? x + pending : x, y, &has_object);
      x = word_advance(g);
    }
    i = group_end - 1;
  }

  if (floating && !float_placed) {
    // No line feed came to place it: it stands in the last line, with the
    // space any other word would have before it.
    const PagrixLayoutWord *last = words[n - 1] != floating ? words[n - 1]
                                   : n > 1                  ? words[n - 2]
                                                            : nullptr;
    bool spaced =
        last && ((last->spacing & PAGRIX_SPACE_AFTER) || (floating->spacing & PAGRIX_SPACE_BEFORE));
    const int image_x = x != left && spaced ? x + space : x;
    if (x != left && image_x + floating->width > right) {
      // No room left in the line: the line ends here and the image stands
      // at its side below it.
      feed_line(n, true, true, nullptr, base->font);
      line_start = n;
      place_float(floating);
    } else {
      place_word(floating, image_x, y, &has_object);
      x = word_advance(floating);
      // It is a word of the line now: the line is aligned with it and is
      // at least as high as it.
      if (floating->height > line_height) {
        base = floating;
        line_height = floating->height;
      }
      floating = nullptr;
    }
  }
  if (floating && float_covered < floating->height) {
    y += floating->height - float_covered;
  }
  line_height =
      align_baseline(words, line_start, n, base, base->font, line_height, true, true, nullptr);
  CheckAlignment(words, line_start, n, space, available, true, floating, true);
  widest_line = std::max(widest_line, x - box.left);

  box.x = x;
  // The flag tells the next block how this run ended: a run that ends on
  // its last line clears what an earlier one left.
  st.pending_line = has_object || precompute;
  if (st.pending_line) y += line_height;
  box.y = y;
  if (!any_feed || y == start_y)
    box.height = std::max(line_height, base->font ? base->font->max_height : 0);
  else
    box.height = first_height + moved;
  // A run with a floating image is never narrower than the image and the
  // widest group of words beside it.
  if (beside_min > 0) min_width += beside_min;
  int bearing = max_lbearing(base->font);
  box.width = std::max(widest_line, min_width) + bearing;
  box.min_width = min_width + bearing;
  st.max_x = std::max(st.max_x, box.left + widest_line);
  st.last_line = st.line;
  st.last_base = base;
  // A run that ended below its last line has finished that line too: the
  // next run starts a line of its own instead of continuing it.
  if (!any_feed || st.pending_line) st.line++;
}

// Preformatted text: words one after another from the left edge, a line
// ending after every word followed by line feeds, never a wrap.
void ComputeTextLayoutPre(Box &box, PagrixLayoutWord **words, int n) {
  State &st = layout_state;
  int x = box.left, y = box.y;
  PagrixLayoutWord *base = words[0];
  int line_height = base->height;
  PagrixFont *tallest = base->font;
  bool first_line = true, has_object = false, any_feed = false;
  int line_start = 0, widest_line = 0, moved = 0, advance = 0;
  // Aligns the line [line_start, end); on an image or form control the
  // line advances by the height its baseline alignment gives, else -1.
  auto align_line = [&](int end, bool last) {
    int height = -1;
    if (base->type == PAGRIX_WORD_IMAGE || base->type == PAGRIX_WORD_FORM)
      height = align_baseline(words, line_start, end, base, base->font, line_height, true, false,
                              nullptr);
    else
      for (int k = line_start; k < end; k++) words[k]->base = base;
    CheckAlignment(words, line_start, end, 0, box.width, last, nullptr, false);
    return height;
  };
  for (int i = 0; i < n; i++) {
    PagrixLayoutWord *w = words[i];
    raise_line(words, line_start, i, first_line, &base, &line_height, &y, &moved);
    if (w->font && (!tallest || w->font->line_height > tallest->line_height)) tallest = w->font;
    place_word(w, x, y, &has_object);
    x += w->width;
    w->base = base;
    if (w->spacing == 0) continue;
    // The end of a line.
    int height = align_line(i + 1, false);
    st.line++;
    advance = height >= 0 ? height : w->spacing * font_line_height(tallest);
    y += advance;
    moved += advance;
    any_feed = true;
    widest_line = std::max(widest_line, x - box.left);
    x = box.left;
    if (i + 1 < n) {
      base = words[i + 1];
      line_height = base->height;
      tallest = base->font;
    }
    first_line = false;
    has_object = false;
    line_start = i + 1;
  }
  if (line_start < n) {
    // The last line, with no line feed after it, is aligned like the
    // others: on an image or form control it ends below the object.
    int height = align_line(n, true);
    advance = height >= 0 ? height : font_line_height(tallest);
  }
  widest_line = std::max(widest_line, x - box.left);
  if (!any_feed) st.line++;
  box.x = x;
  st.pending_line = has_object;
  if (st.pending_line) y += advance;
  box.y = y;
  box.height = moved ? moved : advance;
  box.width = box.min_width = widest_line;
  st.max_x = std::max(st.max_x, box.left + widest_line);
  st.last_line = st.line;
  st.last_base = base;
}

/* ------------------------------------------------------ anchor stores */

void store_anchor_words(PagrixObjectElement *el) {
  State &st = layout_state;
  GtkPagrix *html = st.html;
  if (!(el->text_data & PAGRIX_TEXT_ANCHOR) || !html->anchors) return;
  for (int i = 0; i < el->n_words; i++) {
    PagrixLayoutWord *w = &el->words[i];
    int slot = st.anchor_words;
    if (slot >= st.anchor_capacity) {
      LAYOUT_WARNING("_PagrixComputeLayout", "I'm about to crash: exceeding anchor word count!");
      slot = st.anchor_capacity - 1;
    } else {
      st.anchor_words++;
    }
    PagrixLayoutWord &copy = html->anchors[slot];
    copy = *w;
    if (w->type != PAGRIX_WORD_IMAGE) copy.y = w->y - font_ascent(w->font);
  }
}

// One entry per named anchor: its first element.
void store_named_anchor(PagrixObjectElement *el) {
  State &st = layout_state;
  GtkPagrix *html = st.html;
  if (!(el->text_data & PAGRIX_TEXT_ANCHOR_INTERN) || !html->named_anchors) return;
  if (el->named_anchor == st.last_named_id) return;
  st.last_named_id = el->named_anchor;
  int slot = st.named_anchors;
  if (slot >= st.named_capacity) {
    LAYOUT_WARNING("_PagrixComputeLayout", "I'm about to crash: exceeding named anchor count!");
    slot = st.named_capacity - 1;
  } else {
    st.named_anchors++;
  }
  html->named_anchors[slot] = *el;
}

// The stored words take their final x; words of one anchor on one line
// reach each other, also across the elements its inline tags make, so
// that the pointer moving along the anchor stays on it in the spaces.
void finish_anchor_words() {
  State &st = layout_state;
  PagrixLayoutWord *store = st.html->anchors;
  for (int i = 0; i < st.anchor_words; i++) {
    if (store[i].self) store[i].x = store[i].self->x;
  }
  for (int i = 0; i + 1 < st.anchor_words; i++) {
    PagrixLayoutWord &w = store[i], &next = store[i + 1];
    bool same_anchor = next.owner == w.owner || (next.owner && w.owner && w.owner->anchor &&
                                                 next.owner->anchor == w.owner->anchor);
    if (same_anchor && next.line == w.line && next.x + 2 - w.x > w.width)
      w.width = pagrix_clamp16(next.x + 2 - w.x);
  }
}

}  // namespace

State &state() { return layout_state; }

/* --------------------------------------------------------- text runs */

void SetText(Box &box, PagrixObjectElement *start, PagrixObjectElement *end, bool pre,
             bool precompute) {
  static std::vector<PagrixObjectElement *> elements;
  static std::vector<PagrixLayoutWord *> words;
  collect_words(start, end, layout_state.html->string_direction != 0, &elements, &words);
  if (words.empty()) return;
  Box text;
  text.x = box.x;
  text.y = box.y;
  text.lmargin = box.lmargin;
  text.rmargin = box.rmargin;
  text.left = box.left;
  text.right = box.right;
  text.width = box.right - box.left;
  text.height = text.min_width = -1;
  if (pre)
    ComputeTextLayoutPre(text, words.data(), int(words.size()));
  else
    ComputeTextLayout(text, words.data(), int(words.size()), precompute);
  box.x = text.x;
  box.y = text.y;
  if (precompute) {
    // Measured from the margin: the run's lines start at the current left
    // edge, which a list or a quotation indents.
    const int width = text.width + box.indent(), min_width = text.min_width + box.indent();
    if (width > box.width || box.width == -1) box.width = width;
    // The widest glued group of any run bounds how narrow the box may be:
    // a later run with a wider word raises it.
    if (min_width > box.min_width || box.min_width == -1) box.min_width = min_width;
    return;
  }
  for (PagrixObjectElement *el : elements) {
    if (el->n_words == 0) continue;
    PagrixLayoutWord *first = &el->words[0], *last = &el->words[el->n_words - 1];
    PagrixLayoutWord *base = first->base ? first->base : first;
    el->x = first->x;
    el->line = first->line;
    el->y = base->y;
    el->height = base->height;
    el->font = base->font;
    int right_end = first->x + first->width;
    for (int i = 0; i < el->n_words && el->words[i].line == first->line; i++)
      right_end = el->words[i].x + el->words[i].width;
    el->width = pagrix_clamp16(right_end - el->x);
    if (last->line != first->line)
      el->height = pagrix_clamp16(last->y - first->y);
    else if (pre && base->spacing > 0)
      el->height = pagrix_clamp16(long(base->spacing) * (base->font ? base->font->max_height : 0));
  }
}

/* ------------------------------------------------- the other elements */

void PlaceEmptyElement(Box &box, PagrixObjectElement *el) {
  el->x = box.x;
  el->y = box.y;
  el->line = layout_state.line;
  PagrixFont *f = el->font ? el->font : layout_state.html->default_font;
  el->height = pagrix_clamp16(font_line_height(f));
}

void PlaceBlock(Box &box, PagrixObjectElement *el) {
  State &st = layout_state;
  el->x = box.x;
  el->y = box.y;
  if (el->vertical_space) {
    int space = el->vertical_space;
    if (st.pending_line && st.last_base) {
      space -= font_line_height(st.last_base->font);
      st.pending_line = false;
    }
    if (space > 0) {
      st.line++;
      box.y += el->vertical_space;
      box.height = space;
    }
  }
  box.x = box.left = box.lmargin + el->indent;
  el->line = st.line;
  el->height = pagrix_clamp16(box.y - el->y);
}

void PlaceBullet(Box &box, PagrixObjectElement *el) {
  State &st = layout_state;
  if (box.x != box.lmargin) st.line++;
  box.y += el->vertical_space;
  // The marker stands on the baseline of the item's first line.
  el->y = box.y;
  box.x = box.left = el->x = box.lmargin + el->indent;
  el->line = st.line;
}

void PlaceRule(Box &box, PagrixObjectElement *el) {
  State &st = layout_state;
  int available = std::max(box.width, 0);
  int x = box.lmargin + el->indent;
  int width;
  if (el->len == 0) {
    width = available;
  } else {
    if (el->len < 0)
      // Up to the widest an element holds, before it is placed by it.
      width = pagrix_clamp16(long((long long)(-el->len) * available / 100));
    else
      width = std::min(el->len, available);
    // An explicit width may be centred or set to the right; the indent
    // then does not count.
    if (el->halign == PAGRIX_ALIGN_CENTER)
      x = box.lmargin + (available - width - box.lmargin) / 2;
    else if (el->halign == PAGRIX_ALIGN_RIGHT)
      x = box.lmargin + available - width;
    // Never to the left of the room: the centring takes half the left
    // margin off, which in a table's cell is the cell's distance from the
    // page's edge, and a rule wider than the room would reach out of it.
    x = std::max(x, box.lmargin);
  }
  el->x = x;
  el->y = box.y;
  el->line = st.line;
  el->width = pagrix_clamp16(width);
  box.x = box.lmargin;
  if (el->vertical_space)
    box.y += el->height + 2 * el->vertical_space;
  else
    box.y += el->height + 2 * font_line_height(st.html->default_font);
  st.line += 2;
}

/* --------------------------------------------------------- the walks */

void StoreAnchors(PagrixObjectElement *from, PagrixObjectElement *to) {
  for (PagrixObjectElement *el = from; el && el != to;) {
    PagrixObjectElement *next = el->next;
    if (el->object_type == PAGRIX_OBJ_TEXT || el->object_type == PAGRIX_OBJ_PRE_TEXT)
      store_anchor_words(el);
    store_named_anchor(el);
    if (el->object_type == PAGRIX_OBJ_TABLE && el->table) {
      // Only the cells of a table are laid out: what lies in the table
      // outside them (a caption after the first) is not shown, and the
      // pointer must not find its links where it was never placed.
      PagrixTable *t = data_record(el->table);
      for (int r = 0; r < t->nrows; r++)
        for (int c = 0; c < t->rows[r].lastcell; c++) {
          const PagrixTableCell &cell = t->rows[r].cells[c];
          if (cell.start) StoreAnchors(cell.start, cell.end);
        }
      if (t->end && t->end != el) next = t->end;
    }
    el = next;
  }
}

Measured WalkElements(Box &box, PagrixObjectElement *start, PagrixObjectElement *end, Walk mode) {
  State &st = layout_state;
  GtkPagrix *html = st.html;
  Measured seen;
  for (PagrixObjectElement *el = start; el && el != end;) {
    PagrixObjectElement *next = el->next;
    PagrixObjectElement *last = el;
    switch (el->object_type) {
      case PAGRIX_OBJ_NONE:
        PlaceEmptyElement(box, el);
        if (mode == Walk::Document) store_named_anchor(el);
        break;
      case PAGRIX_OBJ_TEXT:
      case PAGRIX_OBJ_PRE_TEXT: {
        int type = el->object_type;
        while (next && next != end && next->object_type == type) {
          last = next;
          next = next->next;
        }
        SetText(box, el, next, type == PAGRIX_OBJ_PRE_TEXT, mode == Walk::Measure);
        if (mode == Walk::Document) StoreAnchors(el, next);
        break;
      }
      case PAGRIX_OBJ_BULLET: PlaceBullet(box, el); break;
      case PAGRIX_OBJ_HRULE: PlaceRule(box, el); break;
      case PAGRIX_OBJ_TABLE: {
        // Laying out for good, the box keeps the width available to what
        // follows the table; measuring, it takes the table's.
        int available = box.width;
        // A table after text on the same line starts below that line.
        if (box.x != box.left) PlaceBlock(box, el);
        PagrixObjectElement *table_end = SetTable(box, el, mode == Walk::Measure);
        if (mode != Walk::Measure) box.width = available;
        if (mode == Walk::Document) StoreAnchors(el, table_end);
        // The element that ends the table is walked as an empty element.
        next = table_end && table_end != el ? table_end : el->next;
        break;
      }
      case PAGRIX_OBJ_TABLE_FRAME:
        if (mode == Walk::Document)
          LAYOUT_WARNING("_PagrixComputeLayout", "Invalid object OBJ_TABLE_FRAME! (debug)\n");
        else
          PlaceEmptyElement(box, el);
        break;
      case PAGRIX_OBJ_BLOCK:
        PlaceEmptyElement(box, el);
        PlaceBlock(box, el);
        break;
      default: LAYOUT_WARNING("_PagrixComputeLayout", "Unknown object type!"); break;
    }
    if (mode == Walk::Document) {
      // The paint end is the last element that starts within the first
      // screen.
      if (box.y - last->height < html->work_height || box.y < html->work_height)
        html->paint_end = last;
      st.max_x = std::max(st.max_x, box.x);
    } else if (mode == Walk::Measure) {
      seen.width = std::max(seen.width, box.width);
      if (box.min_width > 0) seen.min_width = std::max(seen.min_width, box.min_width);
    }
    el = next;
  }
  return seen;
}

}  // namespace pagrix_layout

using namespace pagrix_layout;

void _PagrixComputeLayout(GtkPagrix *html) try {
  State &st = state();
  st = State();
  st.html = html;
  // The formatter sizes the stores (one entry more than it counted).
  st.anchor_capacity = html->anchors ? html->num_anchors + 1 : 0;
  st.named_capacity = html->named_anchors ? html->num_named_anchors + 1 : 0;
  html->paint_start = html->formatted;
  html->paint_end = nullptr;
  html->paint_x = 0;
  html->paint_width = html->work_width + html->margin_width;
  if (!html->formatted) return;
  Box box;
  box.x = html->margin_width;
  box.y = html->margin_height + font_ascent(html->default_font);
  box.lmargin = html->margin_width;
  box.rmargin = html->work_width;
  box.width = box.rmargin - box.lmargin;
  box.height = -1;
  box.left = box.lmargin;
  box.right = box.rmargin;
  box.tmargin = html->margin_height;
  WalkElements(box, html->formatted, nullptr, Walk::Document);
  if (html->anchors) finish_anchor_words();
  html->num_anchors = st.anchor_words;
  html->num_named_anchors = st.named_anchors;
  html->formatted_height =
      vorla::clamp_int((long long)box.y + box.tmargin + font_descent(html->default_font));
  html->formatted_width = st.max_x;
  html->nlines = st.line;
  if (html->delayed_creation) _PagrixImageCheckDelayedCreation(html);
} catch (...) {
  vorla::caught(__func__);
}
