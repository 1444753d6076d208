// Screen update and selection. The back buffer records what the window
// shows; an update blits lines that moved (found by their line numbers)
// and redraws only changed runs of cells, one draw call per attribute.
#include "yvt-update.h"

#include <stdio.h>
#include <string.h>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include <algorithm>
#include <string>
#include <vector>

#include "vorla-check.h"
#include "vorla-guard.h"
#include "vt-internal.h"

namespace {

// Lines by window row.
typedef std::vector<VtScreenLine *> Rows;

struct Point {
  int x, y;
};

VtScreenLine *scrollback_end(VtTerminalState *vt) {
  return reinterpret_cast<VtScreenLine *>(&vt->scrollback.tail);
}

// The line at an absolute row: screen rows from 0, scrollback rows below
// 0 (-1 the newest). NULL when there is none.
VtScreenLine *absolute_line(VtTerminalState *vt, int row) {
  if (row >= 0) return row < vt->height ? vt_rows(vt)[row] : NULL;
  VtScreenLine *l = vt_list_index(&vt->scrollback, row);
  return (l != NULL && l->next != NULL) ? l : NULL;
}

// The lines of the absolute rows from..to, as absolute_line gives them,
// found in one walk: history lines follow each other towards the newest,
// so each is looked up once, not walked to from the newest for every row.
Rows absolute_lines(VtTerminalState *vt, int from, int to) {
  Rows rows;
  rows.reserve(static_cast<size_t>(to - from + 1));
  VtScreenLine *l = NULL;
  for (int row = from; row <= to; row++) {
    if (row >= 0) {
      rows.push_back(absolute_line(vt, row));
      continue;
    }
    l = l != NULL ? l->next : absolute_line(vt, row);
    if (l != NULL && l->next == NULL) l = NULL;
    rows.push_back(l);
  }
  return rows;
}

// The back buffer's lines by window row.
Rows back_rows(VtTerminalState *vt) {
  Rows rows;
  rows.reserve(static_cast<size_t>(vt->height));
  for (VtScreenLine *l = vt->lines_back.head; l->next != NULL; l = l->next) rows.push_back(l);
  return rows;
}

VtScreenLine *back_at(const Rows &back, int row) {
  return row >= 0 && static_cast<size_t>(row) < back.size() ? back[static_cast<size_t>(row)] : NULL;
}

// The lines the window shows, top to bottom: the view runs from the
// scrollback's newest line into the first screen line.
std::vector<VtScreenLine *> visible_lines(VtTerminalState *vt) {
  VtScreenLine *l;
  if (vt->scrollback_offset < 0) {
    l = vt_list_index(&vt->scrollback, vt->scrollback_offset);
    if (l == NULL) {
      printf("LINE UNDERFLOW!\n");
      l = vt->scrollback.head;
    }
  } else {
    l = vt->lines.head;
  }
  std::vector<VtScreenLine *> view;
  view.reserve(static_cast<size_t>(vt->height));
  while (static_cast<int>(view.size()) < vt->height) {
    if (l == scrollback_end(vt)) l = vt->lines.head;
    if (l->next == NULL) break;
    view.push_back(l);
    l = l->next;
  }
  return view;
}

bool earlier(Point a, Point b) { return a.y < b.y || (a.y == b.y && a.x < b.x); }

int cell_char(VtScreenLine *l, int x) {
  if (l == NULL || x < 0 || x >= l->width) return 0;
  return static_cast<int>(l->cells[x] & 0xFF);
}

bool is_word(VtxState *vx, int c) { return (vx->wordclass[(c >> 3) & 31] >> (c & 7)) & 1; }

void set_word(VtxState *vx, int c) {
  vx->wordclass[(c >> 3) & 31] |= static_cast<unsigned char>(1 << (c & 7));
}

void default_wordclass(VtxState *vx) {
  for (int c = 0; c < 256; c++)
    if (g_ascii_isalnum(static_cast<char>(c)) || c == '_') set_word(vx, c);
}

// A cell as it is drawn: concealed text takes the background as its
// foreground (the foreground as background when reversed), so it cannot
// be seen either way.
uint32_t drawn_attr(VtCell cell) {
  uint32_t a = cell & VTATTR_MASK;
  if (a & VTATTR_CONCEALED) {
    uint32_t fg = (a & VTATTR_FORECOLOURM) >> VTATTR_FORECOLOURB;
    uint32_t bg = (a & VTATTR_BACKCOLOURM) >> VTATTR_BACKCOLOURB;
    if (a & VTATTR_REVERSE)
      a = (a & ~VTATTR_BACKCOLOURM) | (fg << VTATTR_BACKCOLOURB);
    else
      a = (a & ~VTATTR_FORECOLOURM) | (bg << VTATTR_FORECOLOURB);
  }
  return a;
}

char drawn_char(VtCell cell) {
  unsigned int c = cell & 0xFF;
  return (c == 0 || c == 9) ? ' ' : static_cast<char>(c);
}

#ifdef __SSE2__
inline __m128i load4(const VtCell *cells) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i *>(cells));
}
#endif

// Cells of a and b that are the same at the start of [start, end): the
// first index where they differ, or end. With SSE2 four at a time.
int same_from_start(const VtCell *a, const VtCell *b, int start, int end) {
#ifdef __SSE2__
  while (end - start >= 4 &&
         _mm_movemask_epi8(_mm_cmpeq_epi32(load4(a + start), load4(b + start))) == 0xFFFF)
    start += 4;
#endif
  while (start < end && a[start] == b[start]) start++;
  return start;
}

// The same from the end: one past the last index before end where they
// differ, or start.
int same_from_end(const VtCell *a, const VtCell *b, int start, int end) {
#ifdef __SSE2__
  while (end - start >= 4 &&
         _mm_movemask_epi8(_mm_cmpeq_epi32(load4(a + end - 4), load4(b + end - 4))) == 0xFFFF)
    end -= 4;
#endif
  while (end > start && a[end - 1] == b[end - 1]) end--;
  return end;
}

// The end of the run from x on (before end) of cells drawn in the
// attribute of cells[x], attr: cells of the same attribute bits are (with
// SSE2 four of them are compared at a time); a cell of other bits is drawn
// to be compared.
int drawn_alike(const VtCell *cells, int x, int end, uint32_t attr) {
  const uint32_t raw = cells[x] & VTATTR_MASK;
#ifdef __SSE2__
  const __m128i mask = _mm_set1_epi32(static_cast<int>(VTATTR_MASK));
  const __m128i want = _mm_set1_epi32(static_cast<int>(raw));
#endif
  for (;;) {
#ifdef __SSE2__
    while (end - x >= 4 && _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(load4(cells + x), mask),
                                                             want)) == 0xFFFF)
      x += 4;
#endif
    while (x < end && (cells[x] & VTATTR_MASK) == raw) x++;
    if (x == end || drawn_attr(cells[x]) != attr) return x;
    x++;
  }
}

// The characters of n cells as they are drawn, into out (with SSE2 four
// at a time).
void drawn_chars(const VtCell *cells, int n, char *out) {
  int i = 0;
#ifdef __SSE2__
  const __m128i low = _mm_set1_epi32(0xFF), tab = _mm_set1_epi32(9), space = _mm_set1_epi32(' ');
  const __m128i zero = _mm_setzero_si128();
  for (; n - i >= 4; i += 4) {
    __m128i c = _mm_and_si128(load4(cells + i), low);
    __m128i blank = _mm_or_si128(_mm_cmpeq_epi32(c, zero), _mm_cmpeq_epi32(c, tab));
    c = _mm_or_si128(_mm_andnot_si128(blank, c), _mm_and_si128(blank, space));
    __m128i words = _mm_packs_epi32(c, c);
    int bytes = _mm_cvtsi128_si32(_mm_packus_epi16(words, words));
    memcpy(out + i, &bytes, 4);
  }
#endif
  for (; i < n; i++) out[i] = drawn_char(cells[i]);
}

bool blank_char(VtCell cell) {
  unsigned int c = cell & VTATTR_DATAMASK;
  return c == 0 || c == 9 || c == 32;
}

void grow_render_buf(VtxState *vx, int size) {
  if (vx->render_size < size) {
    vx->render_buf = static_cast<char *>(g_realloc(vx->render_buf, static_cast<size_t>(size)));
    vx->render_size = size;
  }
}

// Brings window row `row` of the back buffer, its line bl, up to date with
// `line` over columns [start, end). Unless `always`, unchanged ends are
// skipped.
void line_update(VtxState *vx, VtScreenLine *line, VtScreenLine *bl, int row, int always, int start,
                 int end) {
  VtTerminalState *vt = &vx->vt;
  vorla_return_if_fail(bl != NULL);

  // A line of another width than the window row is drawn from a copy
  // brought to the row's width, and the selected part of a row from a copy
  // with the reverse flag turned. A narrower line goes on in blanks of its
  // last cell's colours, without the bold, underline, blink or reverse of
  // the text there, as a line widened by a resize does.
  std::vector<VtCell> copy;
  const VtCell *cells = line->cells;
  if (bl->width != line->width) {
    copy.assign(line->cells, line->cells + std::min(line->width, bl->width));
    VtCell fill = line->width > 0 ? (line->cells[line->width - 1] & VTATTR_CLEARMASK & VTATTR_MASK)
                                  : VTATTR_DEFAULT;
    copy.resize(static_cast<size_t>(bl->width), fill);
    cells = copy.data();
  }
  int width = bl->width;
  start = std::max(start, 0);
  end = std::min(end, width);

  if (vx->selected) {
    Point a = {vx->selstartx, vx->selstarty}, b = {vx->selendx, vx->selendy};
    if (earlier(b, a)) std::swap(a, b);
    int abs_row = row + vt->scrollback_offset;
    if (abs_row >= a.y && abs_row <= b.y) {
      int sel_from = std::max(abs_row == a.y ? a.x : 0, 0);
      int sel_to = std::min(abs_row == b.y ? b.x : width, width);
      if (sel_from < sel_to) {
        if (cells != copy.data()) copy.assign(cells, cells + width);
        for (int x = sel_from; x < sel_to; x++) copy[static_cast<size_t>(x)] ^= VTATTR_REVERSE;
        cells = copy.data();
      }
    }
  }

  if (!always) {
    start = same_from_start(cells, bl->cells, start, end);
    end = same_from_end(cells, bl->cells, start, end);
  }

  if (start < end) {
    bool blank = true;
    for (int x = start; x < end && blank; x++)
      blank = blank_char(bl->cells[x]) && (bl->cells[x] & 0xFC1F0000u) == (cells[x] & 0xFC1F0000u);
    vx->blank_run = blank ? 1 : 0;

    memcpy(&bl->cells[start], &cells[start], sizeof(VtCell) * static_cast<size_t>(end - start));
    grow_render_buf(vx, std::max(width, vt->width));
    // One draw call per run of cells that are drawn alike.
    for (int x = start; x < end;) {
      int run_start = x;
      uint32_t run_attr = drawn_attr(cells[x]);
      x = drawn_alike(cells, x, end, run_attr);
      drawn_chars(cells + run_start, x - run_start, vx->render_buf);
      vt_draw_text(vt->user_data, run_start, row, vx->render_buf, x - run_start, run_attr);
    }
  }

  line->modcount = 0;
  bl->line = row;
}

// Moves the back-buffer rows like the window rows: rows first+offset ..
// first+offset+count-1 go to first .. first+count-1, and the rows left
// behind are relinked on the other side, in one block, and blanked.
void scroll_update(Rows &back, VtxState *vx, VtScreenLine *top_line, int first, int count,
                   int offset) {
  VtTerminalState *vt = &vx->vt;
  int moves = offset > 0 ? offset : -offset;
  int low = offset > 0 ? first : first + offset;
  int high = offset > 0 ? first + offset + count - 1 : first + count - 1;
  if (moves > 0 && (low < 0 || high >= static_cast<int>(back.size()))) {
    vorla_fatal("vt_scroll_update tn=%p nn=%p bn=%p dn=%p\n",
                static_cast<void *>(back_at(back, offset > 0 ? first : first + count - 1)),
                static_cast<void *>(back_at(back, offset > 0 ? high : low)),
                static_cast<void *>(&vt->lines_back), static_cast<void *>(top_line));
  }
  vt_turn_rows(back.data(), low, high, offset);
  // The lines that wrapped round: after the moved rows when they went up,
  // before them when they went down.
  int moved_from = offset > 0 ? first + count : low;
  // The window fills them with plain blanks in the background colour
  // alone: no reverse or underline, which would show on a blank.
  const VtCell colours = VTATTR_FORECOLOURM | VTATTR_BACKCOLOURM;
  VtCell fill = top_line->width > 0 ? (top_line->cells[0] & colours) : VTATTR_DEFAULT;
  for (int r = moved_from; r < moved_from + moves; r++) {
    VtScreenLine *l = back[static_cast<size_t>(r)];
    vt_fill_cells(l->cells, l->width, fill);
  }
  vt_scroll_area(vt->user_data, first, count, offset,
                 static_cast<int>((fill & VTATTR_BACKCOLOURM) >> VTATTR_BACKCOLOURB));
}

// One pass of the blit search: runs of consecutive rows whose lines moved
// by the same distance in one direction become one scroll.
void blit_moved(Rows &back, VtxState *vx, std::vector<VtScreenLine *> &view, bool upward) {
  int height = static_cast<int>(view.size());
  auto distance = [&](int row) {
    int line = view[static_cast<size_t>(row)]->line;
    if (line < 0 || line >= vx->vt.height) return 0;
    return upward ? std::max(line - row, 0) : std::max(row - line, 0);
  };
  int row = upward ? 0 : height - 1;
  while (upward ? row < height : row >= 0) {
    int d = distance(row);
    if (d == 0) {
      row += upward ? 1 : -1;
      continue;
    }
    int from = row;
    while ((upward ? row < height : row >= 0) && distance(row) == d) {
      view[static_cast<size_t>(row)]->line = row;
      row += upward ? 1 : -1;
    }
    int first = upward ? from : row + 1;
    int count = upward ? row - from : from - row;
    scroll_update(back, vx, view[static_cast<size_t>(first)], first, count, upward ? d : -d);
  }
}

}  // namespace

VtxState *vtx_new(int width, int height, void *user_data) {
  vorla_return_val_if_fail(width > 0 && height > 0, NULL);
  VtxState *vx = g_new0(VtxState, 1);
  vt_init(&vx->vt, width, height);
  vx->vt.user_data = user_data;
  vx->selection_data = NULL;
  vx->selection_size = 0;
  vx->render_buf = NULL;
  vx->render_size = 0;
  vx->selected = 0;
  default_wordclass(vx);
  return vx;
}

void vtx_destroy(VtxState *vx) {
  if (vx == NULL) return;
  vt_destroy(&vx->vt);
  g_free(vx->selection_data);
  g_free(vx->render_buf);
  g_free(vx);
}

void vt_update(VtxState *vx, int update_type) try {
  vorla_return_if_fail(vx != NULL);
  VtTerminalState *vt = &vx->vt;
  int cursor = vt_cursor_state(vt->user_data, 0);

  std::vector<VtScreenLine *> view = visible_lines(vt);
  Rows back = back_rows(vt);
  int rows = static_cast<int>(view.size());

  // A row number outside the window cannot be blitted from.
  for (VtScreenLine *l : view)
    if (l->line >= vt->height || l->line < -1) l->line = -1;

  if (!(update_type & 1)) {
    int diff = vt->scrollback_offset - vt->scrollback_old;
    if (diff > 0) {
      for (int r = std::max(0, rows - diff); r < rows; r++) view[static_cast<size_t>(r)]->line = -1;
    } else {
      for (int r = 0; r < std::min(-diff, rows); r++) view[static_cast<size_t>(r)]->line = -1;
    }
    blit_moved(back, vx, view, true);
    blit_moved(back, vx, view, false);
  }

  for (int r = 0; r < rows; r++) {
    VtScreenLine *l = view[static_cast<size_t>(r)];
    if (l->line == -1)
      line_update(vx, l, back_at(back, r), r, 0, 0, vt->width);
    else if (l->modcount || (update_type & 1))
      line_update(vx, l, back_at(back, r), r, update_type, 0, vt->width);
    l->line = r;
  }
  // The screen lines below a scrolled-back view are on no window row; a
  // row they were drawn at earlier shows other text now.
  for (int r = std::max(0, vt->height + vt->scrollback_offset); r < vt->height; r++)
    vt_rows(vt)[r]->line = -1;

  vt->scrollback_old = vt->scrollback_offset;
  vt_cursor_state(vt->user_data, cursor);
} catch (...) {
  vorla::caught(__func__);
}

void vt_update_rect(VtxState *vx, int sx, int sy, int ex, int ey) try {
  vorla_return_if_fail(vx != NULL);
  VtTerminalState *vt = &vx->vt;
  std::vector<VtScreenLine *> view = visible_lines(vt);
  Rows back = back_rows(vt);
  ey = std::min(ey, static_cast<int>(view.size()) - 1);
  ex = std::min(ex, vt->width);
  bool whole_width = sx <= 0 && ex >= vt->width;
  for (int r = std::max(sy, 0); r <= ey; r++) {
    VtScreenLine *l = view[static_cast<size_t>(r)];
    // Changes outside the rectangle are still to be drawn by the next
    // update.
    int modcount = l->modcount;
    line_update(vx, l, back_at(back, r), r, 1, sx, ex);
    if (!whole_width) l->modcount = modcount;
    l->line = r;
  }
} catch (...) {
  vorla::caught(__func__);
}

uint32_t vt_get_attr_at(VtxState *vx, int col, int row) {
  vorla_return_val_if_fail(vx != NULL, 0);
  VtScreenLine *bl = vt_list_index(&vx->vt.lines_back, row < 0 ? vx->vt.height : row);
  if (bl == NULL || bl->next == NULL || col < 0 || col >= bl->width) return 0;
  return bl->cells[col];
}

void vt_set_wordclass(VtxState *vx, const unsigned char *classes) {
  vorla_return_if_fail(vx != NULL);
  memset(vx->wordclass, 0, sizeof vx->wordclass);
  if (classes == NULL) {
    default_wordclass(vx);
    return;
  }
  for (size_t i = 0; classes[i] != 0;) {
    if (classes[i + 1] == '-' && classes[i + 2] != 0) {
      for (int c = classes[i]; c <= classes[i + 2]; c++) set_word(vx, c);
      i += 3;
    } else {
      set_word(vx, classes[i]);
      i++;
    }
  }
}

void vt_fix_selection(VtxState *vx) {
  vorla_return_if_fail(vx != NULL);
  VtTerminalState *vt = &vx->vt;
  auto clamp_row = [&](int y) {
    return std::max(-vt->scrollback_lines, std::min(y, vt->height - 1));
  };
  Point s = {vx->selstartx, clamp_row(vx->selstarty)};
  Point e = {vx->selendx, clamp_row(vx->selendy)};
  bool swapped = earlier(e, s);
  Point a = swapped ? e : s, b = swapped ? s : e;

  VtScreenLine *la = absolute_line(vt, a.y);
  VtScreenLine *lb = absolute_line(vt, b.y);
  int wb = lb ? lb->width : vt->width;
  int type = vx->selection_type & VT_SELTYPE_MASK;

  if (type == VT_SELTYPE_LINE) {
    a.x = 0;
    b.x = wb;
  } else {
    if (a.x == b.x && a.y == b.y && b.x < wb) b.x++;
    // Past its end a line holds nothing, so a start column there walks back
    // from the end itself, however far out the caller put it.
    a.x = std::min(a.x, la ? la->width : vt->width);
    if (cell_char(la, a.x) == 0) {
      while (a.x > 0 && cell_char(la, a.x) == 0) a.x--;
      if (a.x > 0 && cell_char(la, a.x) != 9) a.x++;
    }
    if (!(b.x > 0 && cell_char(lb, b.x - 1) != 0)) {
      // Before its start a line holds nothing either: an end column there
      // walks on from column 0, however far out the caller put it.
      b.x = std::max(b.x, 0);
      while (b.x < wb && cell_char(lb, b.x) == 0) b.x++;
    }
    if (type == VT_SELTYPE_WORD) {
      if (cell_char(la, a.x) != 0) {
        while (a.x > 0 && is_word(vx, cell_char(la, a.x))) a.x--;
        if (a.x > 0 && !is_word(vx, cell_char(la, a.x))) a.x++;
      }
      if (b.x > 0 && is_word(vx, cell_char(lb, b.x - 1)))
        while (b.x < wb && is_word(vx, cell_char(lb, b.x))) b.x++;
    }
  }

  if (swapped) {
    s = b;
    e = a;
  } else {
    s = a;
    e = b;
  }
  vx->selstartx = s.x;
  vx->selstarty = s.y;
  vx->selendx = e.x;
  vx->selendy = e.y;
}

void vt_draw_selection(VtxState *vx) try {
  vorla_return_if_fail(vx != NULL);
  VtTerminalState *vt = &vx->vt;
  std::vector<VtScreenLine *> view = visible_lines(vt);
  Rows back = back_rows(vt);
  std::vector<bool> redraw(view.size(), false);
  auto mark = [&](int y0, int y1) {
    if (y0 > y1) std::swap(y0, y1);
    for (int y = y0; y <= y1; y++) {
      int r = y - vt->scrollback_offset;
      if (r >= 0 && r < static_cast<int>(view.size())) redraw[static_cast<size_t>(r)] = true;
    }
  };
  mark(vx->selstartyold, vx->selstarty);
  mark(vx->selendyold, vx->selendy);
  // A highlight being removed leaves every row it covered, not only the
  // rows of its ends.
  if (!vx->selected) mark(vx->selstarty, vx->selendy);
  // The rows are drawn over the cursor: it goes off first and comes back
  // on top of them, as in an update.
  int cursor = vt_cursor_state(vt->user_data, 0);
  for (size_t r = 0; r < view.size(); r++)
    if (redraw[r])
      line_update(vx, view[r], back_at(back, static_cast<int>(r)), static_cast<int>(r), 1, 0,
                  vt->width);
  vt_cursor_state(vt->user_data, cursor);
  vx->selstartxold = vx->selstartx;
  vx->selstartyold = vx->selstarty;
  vx->selendxold = vx->selendx;
  vx->selendyold = vx->selendy;
} catch (...) {
  vorla::caught(__func__);
}

// A cell's character in the text: glyph codes below 32 and DEL, which
// the child prints like letters, are controls in a text and become
// spaces.
static char text_char(char c) {
  return static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) == 127 ? ' ' : c;
}

// Appends the text of columns [from, to) of a line: the text ends one
// past the last written cell, and a range past it ends in a newline. The
// columns a tab skipped are left out.
static void copy_row(std::string &out, VtScreenLine *l, int from, int to) {
  if (l == NULL) return;
  int textlen = l->width;
  while (textlen > 0 && (l->cells[textlen - 1] & 0xFF) == 0) textlen--;
  bool newline = false;
  if (to > textlen) {
    to = textlen;
    newline = true;
  }
  bool tab = false;
  for (int x = std::max(from, 0); x < to; x++) {
    char c = static_cast<char>(l->cells[x] & 0xFF);
    if (!tab) {
      if (c == 9) {
        out += '\t';
        tab = true;
      } else {
        out += text_char(c);
      }
    } else if (c == 9) {
      out += '\t';
    } else if (c != 0) {
      // After a tab too: no control code reaches the text.
      out += text_char(c);
      tab = false;
    }
  }
  if (newline) out += '\n';
}

char *vt_get_selection(VtxState *vx, int *len) try {
  if (len) *len = 0;
  vorla_return_val_if_fail(vx != NULL, NULL);
  VtTerminalState *vt = &vx->vt;
  g_free(vx->selection_data);
  vx->selection_data = NULL;
  vx->selection_size = 0;

  Point a = {vx->selstartx, vx->selstarty}, b = {vx->selendx, vx->selendy};
  if (earlier(b, a)) std::swap(a, b);

  // Sized from the widths of the lines themselves: scrollback lines keep
  // the width they had, which may exceed the terminal's.
  const Rows lines = absolute_lines(vt, a.y, b.y);
  size_t size = 1;
  for (VtScreenLine *l : lines) size += static_cast<size_t>(l ? l->width : 0) + 1;
  std::string text;
  text.reserve(size);
  if (a.y == b.y) {
    copy_row(text, lines.front(), a.x, b.x);
  } else {
    VtScreenLine *first = lines.front();
    copy_row(text, first, a.x, first ? first->width : 0);
    for (size_t i = 1; i + 1 < lines.size(); i++)
      copy_row(text, lines[i], 0, lines[i] ? lines[i]->width : 0);
    copy_row(text, lines.back(), 0, b.x);
  }

  char *data = static_cast<char *>(g_try_malloc(text.size() + 1));
  if (data == NULL) {
    printf("ERROR: Cannot g_malloc selection buffer\n");
    return NULL;
  }
  memcpy(data, text.data(), text.size());
  data[text.size()] = 0;
  vx->selection_data = data;
  vx->selection_size = static_cast<int>(text.size());
  if (len) *len = vx->selection_size;
  return data;
} catch (...) {
  return vorla::caught(__func__, nullptr);
}

void vt_clear_selection(VtxState *vx) {
  vorla_return_if_fail(vx != NULL);
  g_free(vx->selection_data);
  vx->selection_data = NULL;
  vx->selection_size = 0;
}

void vt_draw_cursor(VtxState *vx, int state) {
  vorla_return_if_fail(vx != NULL);
  VtTerminalState *vt = &vx->vt;
  if (vt->scrollback_old != 0 || vt->cursor_x >= vt->width) return;
  vx->blank_run = 0;
  // The cell as the window row holds it, the selection's highlight
  // included; off, it is drawn the way the row draws it, so a concealed
  // cell stays hidden.
  VtScreenLine *bl = vt_list_index(&vt->lines_back, vt->cursor_y);
  VtCell cell = bl != NULL && bl->next != NULL && vt->cursor_x < bl->width
                    ? bl->cells[vt->cursor_x]
                    : vt->this_line->cells[vt->cursor_x];
  uint32_t attr = state ? (cell & VTATTR_MASK) : drawn_attr(cell);
  if (state) {
    uint32_t fg = (attr & VTATTR_FORECOLOURM) >> VTATTR_FORECOLOURB;
    uint32_t bg = (attr & VTATTR_BACKCOLOURM) >> VTATTR_BACKCOLOURB;
    attr = (attr & ~(VTATTR_FORECOLOURM | VTATTR_BACKCOLOURM)) | (bg << VTATTR_FORECOLOURB) |
           (fg << VTATTR_BACKCOLOURB);
  }
  char c = drawn_char(cell);
  vt_draw_text(vt->user_data, vt->cursor_x, vt->cursor_y, &c, 1, attr);
}
