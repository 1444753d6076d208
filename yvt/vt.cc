// The screen model: creation, the scrollback, and the editing primitives
// that the control functions and the widget call. Lines are recycled when
// they scroll, so the update can tell moved lines by their line numbers.
// The row index (vt->rows) finds a row's line without a walk, and the
// primitives that move lines relink each block of them once, so inserting,
// deleting and scrolling cost what the lines they blank cost, whatever the
// count.
#include "yvt-vt.h"

#include <limits.h>
#include <string.h>

#include <algorithm>

#include "vorla-check.h"
#include "vt-internal.h"
#include "yvt-subshell.h"

// The DEC special graphics set: bytes 96-127 become the line-drawing
// glyphs that the terminal font holds at positions 1-32.
static unsigned char dec_graphics[256];

static void build_dec_graphics() {
  for (int i = 0; i < 256; i++) dec_graphics[i] = static_cast<unsigned char>(i);
  for (int i = 96; i < 128; i++) dec_graphics[i] = static_cast<unsigned char>(i - 95);
}

unsigned char *vt_dec_graphics() { return dec_graphics; }

// The block of a line: its header, its cells and the blank mark.
static size_t line_size(int width) {
  return sizeof(VtScreenLine) + static_cast<size_t>(std::max(width, 0) + 1) * sizeof(VtCell);
}

static VtScreenLine *alloc_line(int width) {
  auto *l = static_cast<VtScreenLine *>(g_malloc(line_size(width)));
  l->next = l->prev = NULL;
  l->width = width;
  l->line = 0;
  l->modcount = 0;
  vt_touch_line(l);
  return l;
}

static VtCell blank_fill(VtTerminalState *vt) { return vt->attr & VTATTR_CLEARMASK & VTATTR_MASK; }

// Fills a whole line with a blank fill, unless it holds just that.
static void blank_line(VtScreenLine *l, VtCell fill) {
  if (vt_blank_mark(l) == fill) return;
  vt_fill_cells(l->cells, l->width, fill);
  vt_blank_mark(l) = fill;
}

// Fills the n cells of a line from column from (none when n is not
// positive); the line no longer holds one fill throughout.
static void fill_part(VtScreenLine *l, int from, int n, VtCell fill) {
  if (n <= 0) return;
  vt_fill_cells(&l->cells[from], n, fill);
  vt_touch_line(l);
}

VtScreenLine *vt_line_at(VtTerminalState *vt, int row) {
  int r = row < 0 ? row + vt->height : row;
  if (vt->rows == NULL || r < 0 || r >= vt->height) {
    vorla_fatal("could not find line %d\n", row);
  }
  return vt_rows(vt)[r];
}

// Builds the row index from the list, after the list was rebuilt. Without
// its index the screen cannot be used at all: memory that cannot be had
// for it ends the process, as it does for the screen's lines (g_malloc).
static void index_rows(VtTerminalState *vt) try {
  if (vt->rows == NULL) vt->rows = new _VtRowIndex();
  // Room for the window to slide by a screen either way before it has to
  // move back to the middle.
  size_t height = static_cast<size_t>(vt->height);
  vt->rows->slots.assign(3 * height + 16, NULL);
  vt->rows->base = height + 8;
  VtScreenLine **rows = vt_rows(vt);
  int row = 0;
  for (VtScreenLine *l = vt->lines.head; l->next != NULL && row < vt->height; l = l->next)
    rows[row++] = l;
  if (row < vt->height) vorla_fatal("could not find line %d\n", row);
} catch (...) {
  vorla_fatal("could not index %d rows\n", vt->height);
}

// The rows [first, last] that a primitive moves lines in; rows that are
// not on the screen are an internal error.
static void check_rows(VtTerminalState *vt, int first, int last) {
  if (first < 0 || first >= vt->height) vorla_fatal("could not find line %d\n", first);
  if (last < first || last >= vt->height) vorla_fatal("could not find line %d\n", last);
}

void vt_set_reply(VtTerminalState *vt, void (*func)(void *data, const char *text, int length),
                  void *data) {
  if (vt->rows == NULL) return;
  vt->rows->reply = func;
  vt->rows->reply_data = data;
}

void vt_refresh_this_line(VtTerminalState *vt) { vt->this_line = vt_line_at(vt, vt->cursor_y); }

// Appends a copy of the line to the scrollback, dropping the oldest line
// at the limit; while the view is scrolled back it keeps showing the same
// text.
static void push_scrollback(VtTerminalState *vt, VtScreenLine *src) {
  if (vt->rows != NULL) vt->rows->pushed++;
  int number = 0;
  if (!vt_list_empty(&vt->scrollback)) number = vt->scrollback.tailpred->line + 1;

  VtScreenLine *copy = NULL;
  if (vt->scrollback_lines < vt->scrollback_max) {
    vt->scrollback_lines++;
    if (vt->scrollback_offset != 0) {
      vt->scrollback_offset--;
      vt->scrollback_old--;
    }
  } else {
    // The oldest line makes room; its block is reused for the copy.
    copy = vt_list_remhead(&vt->scrollback);
    if (vt->scrollback_offset != 0) {
      vt->scrollback_old--;
      if (-vt->scrollback_offset < vt->scrollback_max) vt->scrollback_offset--;
    }
    if (vt->scrollback_max == 0) {
      g_free(copy);
      return;
    }
  }
  if (copy == NULL || copy->width != src->width) {
    g_free(copy);
    copy = alloc_line(src->width);
  }
  memcpy(copy->cells, src->cells, sizeof(VtCell) * static_cast<size_t>(src->width));
  vt_touch_line(copy);
  copy->modcount = 0;
  // While the view is scrolled back the copy is on the window at once, in
  // the place of the line it copies; it has never been drawn there, so
  // its row is not known.
  copy->line = vt->scrollback_offset != 0 ? -1 : number;
  vt_list_addtail(&vt->scrollback, copy);
}

void vt_init(VtTerminalState *vt, int width, int height) {
  vorla_return_if_fail(vt != NULL);
  vorla_return_if_fail(width > 0 && height > 0);

  vt_list_new(&vt->lines);
  vt_list_new(&vt->lines_back);
  vt_list_new(&vt->lines_alt);
  vt_list_new(&vt->scrollback);
  vt->rows = NULL;

  vt->width = width;
  vt->height = height;
  vt->scroll_top = 0;
  vt->scroll_bottom = height - 1;
  vt->attr = VTATTR_DEFAULT;
  vt->mode = 0;
  vt->charset = NULL;
  vt->state = 0;
  vt->arg_count = 0;
  vt->arg_acc = 0;
  vt->title_pos = vt->title;
  // A restore before any save gives the home position in the default
  // colours rather than black on black.
  vt->save_x = vt->save_y = 0;
  vt->save_mode = 0;
  vt->save_attr = VTATTR_DEFAULT;
  vt->save_charset = NULL;

  for (int i = 0; i < height; i++) {
    VtLineList *lists[] = {&vt->lines, &vt->lines_back, &vt->lines_alt};
    for (VtLineList *list : lists) {
      VtScreenLine *l = vt_newline(vt);
      l->line = i;
      vt_list_addtail(list, l);
    }
  }

  index_rows(vt);

  vt->cursor_x = vt->cursor_y = 0;
  vt->child_pid = vt->child_fd = vt->key_fd = -1;
  vt->msg_fd = -1;
  vt->this_line = vt->lines.head;

  vt->scrollback_lines = 0;
  vt->scrollback_offset = 0;
  vt->scrollback_old = 0;
  vt->scrollback_max = 50;

  build_dec_graphics();
  vt->charset_index = 0;
  vt->g0 = NULL;
  vt->g1 = dec_graphics;
  vt->g2 = vt->g3 = NULL;

  vt->ring_bell = NULL;
  vt->change_title = NULL;
  vt->user_data = NULL;
}

VtScreenLine *vt_newline(VtTerminalState *vt) {
  vorla_return_val_if_fail(vt != NULL, NULL);
  VtScreenLine *l = alloc_line(vt->width);
  blank_line(l, blank_fill(vt));
  l->line = 0;
  l->modcount = vt->width;
  return l;
}

static void free_list(VtLineList *list) {
  while (VtScreenLine *l = vt_list_remhead(list)) g_free(l);
}

void vt_destroy(VtTerminalState *vt) {
  vorla_return_if_fail(vt != NULL);
  vt_closepty(vt);
  vt_scrollback_set(vt, 0);
  free_list(&vt->lines);
  free_list(&vt->lines_alt);
  free_list(&vt->lines_back);
  delete vt->rows;
  vt->rows = NULL;
  vt->this_line = NULL;
}

void vt_scrollback_set(VtTerminalState *vt, int lines) {
  vorla_return_if_fail(vt != NULL);
  vorla_return_if_fail(lines >= 0);
  while (vt->scrollback_lines > lines) {
    VtScreenLine *l = vt_list_remhead(&vt->scrollback);
    if (l == NULL) break;
    g_free(l);
    vt->scrollback_lines--;
  }
  vt->scrollback_max = lines;
}

// Blanks a line taken out of the screen for relinking elsewhere.
static void recycle(VtScreenLine *l, VtCell fill) {
  blank_line(l, fill);
  l->modcount = 0;
  l->line = -1;
}

void vt_scroll_up(VtTerminalState *vt, int count) {
  vorla_return_if_fail(vt != NULL);
  VtCell fill = blank_fill(vt);
  bool to_scrollback = vt->scroll_top == 0 && !(vt->mode & VTMODE_ALTSCREEN);
  // Beyond a full turn of the region (and of the scrollback) more turns
  // only move blank lines. The sum is taken wide: the limit may be as
  // large as an int goes.
  long limit = vt->scroll_bottom - vt->scroll_top + 1L + (to_scrollback ? vt->scrollback_max : 0);
  count = static_cast<int>(std::min<long>(count, limit));
  if (count > 0) {
    int top = vt->scroll_top, bottom = vt->scroll_bottom;
    check_rows(vt, top, bottom);
    int n = bottom - top + 1;
    // Each turn takes the region's top line to its bottom, so turn k takes
    // the line k rows below the top (counted round the region); the lines
    // are relinked once, at the end.
    VtScreenLine **rows = vt_rows(vt);
    for (int k = 0, row = top; k < count; k++, row = row == bottom ? top : row + 1) {
      VtScreenLine *l = rows[row];
      if (to_scrollback) push_scrollback(vt, l);
      if (k >= n) {
        // Blanked by an earlier turn, and no longer on a known row.
        l->modcount = l->width;
        continue;
      }
      blank_line(l, fill);
      if (l->line == -1) {
        l->modcount = l->width;
      } else {
        l->modcount = 0;
        l->line = -1;
      }
    }
    vt_turn_screen_rows(vt, top, bottom, count);
  }
  vt_refresh_this_line(vt);
}

// Takes the line at row `from`, blanks it and relinks it before the line
// then at row `to`, count times: the moves of scrolling down and of
// inserting and deleting lines. The lines between the two rows turn by
// count rows towards `from`'s side; each is blanked and relinked once.
static void relink_lines(VtTerminalState *vt, int count, int from, int to) {
  if (count > 0) {
    int first = std::min(from, to), last = std::max(from, to);
    check_rows(vt, first, last);
    VtCell fill = blank_fill(vt);
    int step = from > to ? -1 : 1;
    int blanked = std::min(count, last - first + 1);
    for (int k = 0; k < blanked; k++) recycle(vt_rows(vt)[from + step * k], fill);
    vt_turn_screen_rows(vt, first, last, from > to ? -count : count);
  }
  vt_refresh_this_line(vt);
}

void vt_scroll_down(VtTerminalState *vt, int count) {
  vorla_return_if_fail(vt != NULL);
  count = std::min(count, vt->scroll_bottom - vt->scroll_top + 1);
  relink_lines(vt, count, vt->scroll_bottom, vt->scroll_top);
}

void vt_insert_chars(VtTerminalState *vt, int count) {
  vorla_return_if_fail(vt != NULL);
  VtScreenLine *l = vt->this_line;
  int x = vt->cursor_x;
  count = std::min(count, l->width - x);
  if (count <= 0) return;
  memmove(&l->cells[x + count], &l->cells[x],
          sizeof(VtCell) * static_cast<size_t>(l->width - x - count));
  fill_part(l, x, count, blank_fill(vt));
  l->modcount += count;
}

void vt_delete_chars(VtTerminalState *vt, int count) {
  vorla_return_if_fail(vt != NULL);
  VtScreenLine *l = vt->this_line;
  int x = vt->cursor_x;
  count = std::min(count, l->width - x);
  if (count <= 0) return;
  VtCell fill = l->cells[l->width - 1] & (VTATTR_CLEARMASK & VTATTR_MASK);
  memmove(&l->cells[x], &l->cells[x + count],
          sizeof(VtCell) * static_cast<size_t>(l->width - x - count));
  fill_part(l, l->width - count, count, fill);
  l->modcount += count;
}

void vt_erase_chars(VtTerminalState *vt, int count) {
  vorla_return_if_fail(vt != NULL);
  VtScreenLine *l = vt->this_line;
  int x = vt->cursor_x;
  int end = x + std::min(count, l->width);
  end = std::min(end, l->width);
  fill_part(l, x, end - x, blank_fill(vt));
  // The count can be far larger than the line; only whether it is zero
  // matters, so it stops short of overflowing.
  l->modcount = static_cast<int>(
      std::min<long>(static_cast<long>(l->modcount) + std::max(count, 0), INT_MAX));
}

// Insert or delete lines turn the rows between the cursor and the
// region's bottom; beyond one full turn everything there is blank.
static int line_turn_limit(VtTerminalState *vt, int count) {
  return std::min(count, std::abs(vt->cursor_y - vt->scroll_bottom) + 1);
}

void vt_insert_lines(VtTerminalState *vt, int count) {
  vorla_return_if_fail(vt != NULL);
  relink_lines(vt, line_turn_limit(vt, count), vt->scroll_bottom, vt->cursor_y);
}

void vt_delete_lines(VtTerminalState *vt, int count) {
  vorla_return_if_fail(vt != NULL);
  relink_lines(vt, line_turn_limit(vt, count), vt->cursor_y, vt->scroll_bottom);
}

void vt_clear_lines(VtTerminalState *vt, int top, int count) {
  vorla_return_if_fail(vt != NULL);
  if (top < 0 || count < 0 || top >= vt->height) return;
  VtScreenLine *l = vt_rows(vt)[top];
  VtCell fill = blank_fill(vt);
  for (int i = 0; l != NULL && l->next != NULL && i <= count; i++, l = l->next) {
    blank_line(l, fill);
    l->modcount = l->width;
  }
}

void vt_clear_line_portion(VtTerminalState *vt, int start_col, int end_col) {
  vorla_return_if_fail(vt != NULL);
  VtScreenLine *l = vt->this_line;
  int from = std::max(0, std::min(l->width, start_col));
  int to = std::min(l->width, end_col);
  fill_part(l, from, to - from, blank_fill(vt));
  // The count only has to be non-zero when cells changed: from the
  // pending-wrap column the part right of the cursor is empty.
  l->modcount += std::max(l->width - vt->cursor_x, std::max(to - from, 0));
}

// Exchanges the nodes of the two screens and marks every line of the new
// one for a redraw in place: at the window row it is shown on, which is
// below its screen row while the view is scrolled back.
void vt_set_screen(VtTerminalState *vt, int alternate) {
  bool shown = (vt->mode & VTMODE_ALTSCREEN) != 0;
  if (shown == (alternate != 0)) return;
  VtLineList tmp;
  vt_list_new(&tmp);
  while (VtScreenLine *l = vt_list_remhead(&vt->lines)) vt_list_addtail(&tmp, l);
  while (VtScreenLine *l = vt_list_remhead(&vt->lines_alt)) vt_list_addtail(&vt->lines, l);
  while (VtScreenLine *l = vt_list_remhead(&tmp)) vt_list_addtail(&vt->lines_alt, l);
  int row = 0;
  for (VtScreenLine *l = vt->lines.head; l->next != NULL; l = l->next, row++) {
    l->line = row - vt->scrollback_offset;
    l->modcount = l->width;
  }
  index_rows(vt);
  vt_refresh_this_line(vt);
  if (alternate)
    vt->mode |= VTMODE_ALTSCREEN;
  else
    vt->mode &= ~VTMODE_ALTSCREEN;
}

void vt_reset_terminal(VtTerminalState *vt, int hard) {
  vorla_return_if_fail(vt != NULL);
  if (hard) vt_set_screen(vt, 0);
  vt->attr = VTATTR_DEFAULT;
  vt->charset = NULL;
  // The alternate-screen bit stays: it tells which list holds which
  // screen.
  vt->mode &= ~(VTMODE_INSERT | VTMODE_SEND_MOUSE | VTMODE_WRAPOFF | VTMODE_APP_CURSOR |
                VTMODE_RELATIVE | VTMODE_APP_KEYPAD);
  vt->charset_index = 0;
  vt->g0 = NULL;
  vt->g1 = dec_graphics;
  vt->g2 = vt->g3 = NULL;
  if (hard) {
    vt->cursor_x = vt->cursor_y = 0;
    vt->this_line = vt->lines.head;
    vt_clear_lines(vt, 0, vt->height);
  }
}

// The blanks that widen a line: the colours of its last cell (as the
// blank fill keeps them), without the bold, underline, blink or reverse of
// the text there, which would show on blanks no program wrote.
static VtCell widening_fill(const VtScreenLine *l, int last, VtCell blank) {
  return last >= 0 ? (l->cells[last] & VTATTR_CLEARMASK & VTATTR_MASK) : blank;
}

// Brings a line to a new width, keeping its place in its list.
static VtScreenLine *rewidth_line(VtScreenLine *l, int width, VtCell blank) {
  if (l->width == width) return l;
  VtScreenLine *prev = l->prev, *next = l->next;
  int old = l->width;
  VtCell fill = widening_fill(l, old - 1, blank);
  l = static_cast<VtScreenLine *>(g_realloc(l, line_size(width)));
  prev->next = l;
  next->prev = l;
  if (width > old) {
    vt_fill_cells(&l->cells[old], width - old, fill);
    l->modcount += width - old;
  }
  l->width = width;
  vt_touch_line(l);
  return l;
}

void vt_resize(VtTerminalState *vt, int width, int height, int pixwidth, int pixheight) {
  vorla_return_if_fail(vt != NULL);
  vorla_return_if_fail(width > 0 && height > 0);

  // The last column written, with the wrap still to come.
  const bool wrap_pending = vt->cursor_x >= vt->width;
  // The saved cursor is brought to the new width as the cursor is: a
  // saved column past the new last column becomes the last column, so a
  // restore does not make a wrap of it; a saved pending wrap stays one.
  vt->save_x = std::min(vt->save_x, vt->save_x >= vt->width ? width : width - 1);
  vt->width = width;
  if (vt->height == vt->scroll_bottom + 1) vt->scroll_bottom = height - 1;

  bool alt = (vt->mode & VTMODE_ALTSCREEN) != 0;
  if (height < vt->height) {
    for (int i = vt->height; i > height; i--) {
      if (vt->cursor_y > 0) {
        // The normal screen's top line goes to the scrollback, whichever
        // list holds it.
        VtScreenLine *l = vt_list_remhead(&vt->lines);
        if (!alt) push_scrollback(vt, l);
        g_free(l);
        g_free(vt_list_remhead(&vt->lines_back));
        l = vt_list_remhead(&vt->lines_alt);
        if (alt) push_scrollback(vt, l);
        g_free(l);
        // The text moves up a row, the cursor and the saved cursor with it.
        vt->cursor_y--;
        if (vt->save_y > 0) vt->save_y--;
      } else {
        g_free(vt_list_remtail(&vt->lines));
        g_free(vt_list_remtail(&vt->lines_back));
        g_free(vt_list_remtail(&vt->lines_alt));
      }
    }
    vt->cursor_y = std::min(vt->cursor_y, height - 1);
    vt->scroll_bottom = std::min(vt->scroll_bottom, height - 1);
    vt->scroll_top = std::min(vt->scroll_top, height - 1);
  } else {
    for (int i = vt->height; i < height; i++) {
      VtScreenLine *back = vt_list_remtail(&vt->scrollback);
      if (back != NULL) {
        VtScreenLine *l = alloc_line(width);
        int keep = std::min(width, back->width);
        memcpy(l->cells, back->cells, sizeof(VtCell) * static_cast<size_t>(keep));
        VtCell fill = widening_fill(back, keep - 1, blank_fill(vt));
        vt_fill_cells(&l->cells[keep], width - keep, fill);
        l->modcount = width;
        l->line = -1;
        g_free(back);
        // The line goes back to the normal screen, whichever list holds
        // it; the alternate screen gets a blank line above its text.
        vt_list_addhead(alt ? &vt->lines_alt : &vt->lines, l);
        vt_list_addhead(alt ? &vt->lines : &vt->lines_alt, vt_newline(vt));
        vt_list_addhead(&vt->lines_back, vt_newline(vt));
        vt->scrollback_lines--;
        // The text on the screen moved down a row: it is one line fewer
        // from the top than the count of lines pushed says.
        if (vt->rows != NULL) vt->rows->pushed--;
        if (vt->scrollback_lines < -vt->scrollback_offset) vt->scrollback_offset++;
        // The text moves down a row, the cursor and the saved cursor with
        // it.
        vt->cursor_y++;
        vt->save_y++;
      } else {
        vt_list_addtail(&vt->lines, vt_newline(vt));
        vt_list_addtail(&vt->lines_back, vt_newline(vt));
        vt_list_addtail(&vt->lines_alt, vt_newline(vt));
      }
    }
  }

  vt->height = height;
  // A pending wrap stays pending at the new width; the next character
  // starts the next line rather than overwriting the last column.
  vt->cursor_x = std::min(vt->cursor_x, wrap_pending ? width : width - 1);

  VtCell blank = blank_fill(vt);
  VtLineList *lists[] = {&vt->lines, &vt->lines_back, &vt->lines_alt};
  for (VtLineList *list : lists)
    for (VtScreenLine *l = list->head; l->next != NULL; l = l->next)
      l = rewidth_line(l, width, blank);

  index_rows(vt);
  vt_refresh_this_line(vt);
  yvt_resize_subshell(vt->child_fd, width, height, pixwidth, pixheight);
}
