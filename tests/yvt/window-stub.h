// A window for the screen update: the drawing callbacks of the library,
// defined here, draw into a grid of cells and record their calls. The
// terminal's user data points at the Window.
#ifndef YVT_TEST_WINDOW_STUB_H
#define YVT_TEST_WINDOW_STUB_H

#include <string>
#include <vector>

#include "yvt-update.h"

namespace yvt_test {

struct DrawCall {
  int col, row;
  std::string text;
  uint32_t attr;
  bool blank_run;
};

struct ScrollCall {
  int first, count, offset, fill;
};

struct Window {
  Window(int cols, int rows)
      : cols(cols), rows(rows), cells(static_cast<size_t>(cols * rows), ' ' | VTATTR_DEFAULT) {}
  void resize(int c, int r) {
    cols = c;
    rows = r;
    cells.assign(static_cast<size_t>(c * r), ' ' | VTATTR_DEFAULT);
  }
  uint32_t &at(int x, int y) { return cells[static_cast<size_t>(y * cols + x)]; }
  void clear_log() {
    draws.clear();
    scrolls.clear();
  }

  int cols, rows;
  std::vector<uint32_t> cells;  // drawn attribute | character
  std::vector<DrawCall> draws;
  std::vector<ScrollCall> scrolls;
  int cursor = 0;
  VtxState *vx = nullptr;  // to read blank_run
};

}  // namespace yvt_test

extern "C" {

// As the widget does: a change of state draws or removes the cursor.
int vt_cursor_state(void *user_data, int state) {
  auto *w = static_cast<yvt_test::Window *>(user_data);
  if (w == nullptr) return 0;
  int old = w->cursor;
  if (state != old && w->vx != nullptr) vt_draw_cursor(w->vx, state);
  w->cursor = state;
  return old;
}

void vt_draw_text(void *user_data, int col, int row, char *text, int len, uint32_t attr) {
  auto *w = static_cast<yvt_test::Window *>(user_data);
  if (w == nullptr) return;
  w->draws.push_back(
      {col, row, std::string(text, static_cast<size_t>(len)), attr, w->vx && w->vx->blank_run});
  for (int i = 0; i < len; i++)
    if (col + i < w->cols && row < w->rows)
      w->at(col + i, row) = static_cast<unsigned char>(text[i]) | attr;
}

void vt_scroll_area(void *user_data, int first, int count, int offset, int fill) {
  auto *w = static_cast<yvt_test::Window *>(user_data);
  if (w == nullptr) return;
  w->scrolls.push_back({first, count, offset, fill});
  std::vector<uint32_t> old = w->cells;
  for (int r = first; r < first + count; r++)
    for (int x = 0; x < w->cols; x++)
      w->cells[static_cast<size_t>(r * w->cols + x)] =
          old[static_cast<size_t>((r + offset) * w->cols + x)];
  int from = offset > 0 ? first + count : first + offset;
  int to = offset > 0 ? first + count + offset : first;
  for (int r = from; r < to; r++)
    for (int x = 0; x < w->cols; x++)
      w->cells[static_cast<size_t>(r * w->cols + x)] =
          ' ' | (static_cast<uint32_t>(fill) << VTATTR_BACKCOLOURB);
}
}

#endif
