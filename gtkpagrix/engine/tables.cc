// Tables: column widths and row heights from a measurement of every cell,
// the position of every cell, the layout of each cell's contents with the
// text layout, and the painting of the table's frame, the cells'
// backgrounds and rules and their contents. Each cell is measured at most
// twice and laid out once.

#include <algorithm>
#include <vector>

#include "gtk-pagrix.h"
#include "layout-private.h"
#include "paint-private.h"
#include "pagrix-debug.h"
#include "pagrix-modules.h"
#include "pagrix-private.h"
#include "pagrix-stringutil.h"

namespace pagrix_layout {

namespace {

// A right edge no text reaches: cells are measured without wrapping.
const int kUnwrapped = 0x0FFFFFFF;
// The distribution of width over the columns gives up after this many
// rounds.
const int kMaxWidthRounds = 128;
// Cells without a slot widen a table up to the most columns a table may
// declare, so that the grid stays as small as a declared one could be.
const int kMaxWidenedColumns = 1001;
// Lengths from the document (widths, heights, border, spacing and
// padding) are cut to the coordinates X draws in, so that the sums of a
// table's sizes stay within an int.
const int kMaxLength = G_MAXINT16;

int length(long long v) { return int(std::clamp<long long>(v, -kMaxLength, kMaxLength)); }

// Spacing and padding from the document: a negative one is no room, so
// that cells and rows never reach back over those before them.
int spacing_length(long long v) { return int(std::clamp<long long>(v, 0, kMaxLength)); }

#define TABLE_WARNING(func, ...) \
  __PagrixWarning(GTK_WIDGET(state().html), __FILE__, __LINE__, func, __VA_ARGS__)

int source_line(const PagrixObjectElement *el) { return el && el->object ? el->object->line : 0; }

// A cell in the grid of one table, with what its measurements gave.
struct Placed {
  int row, col, rowspan, colspan;
  PagrixTableCell *cell;
  Box box;
  int width = -1, min_width = -1, height = -1;
  int given_height = -1;  // the height attribute less the padding, or -1
};

// Measures [start, end) in the box: its width, minimum width and height
// come back in it; a given height is a minimum.
void PreComputeLayout(Box &box, PagrixObjectElement *start, PagrixObjectElement *end) {
  State &st = state();
  int max_x = st.max_x, line = st.line;
  st.pending_line = false;
  st.last_base = nullptr;
  Box walk = box;
  walk.x = walk.y = 0;
  Measured seen;
  if (start) seen = WalkElements(walk, start, end, Walk::Measure);
  int lm = box.lmargin;
  auto less_margin = [lm](int v) { return v > lm ? v - lm : v < 0 ? lm : v; };
  int given = box.height;
  box.width = less_margin(seen.width);
  box.min_width = less_margin(seen.min_width);
  box.height = std::max(walk.y, given);
  st.max_x = max_x;
  st.line = line;
}

void LayoutCellContent(Box &box, PagrixObjectElement *start, PagrixObjectElement *end) {
  State &st = state();
  int max_x = st.max_x;
  st.pending_line = false;
  st.last_base = nullptr;
  if (start) WalkElements(box, start, end, Walk::Cell);
  st.max_x = max_x;
}

Box measuring_box(int right) {
  Box b;
  b.rmargin = b.right = right;
  b.width = b.min_width = b.height = -1;
  return b;
}

}  // namespace

PagrixTable *data_record(PagrixTable *table) {
  return table->children ? &table->children[0] : table;
}

int TableHeight(const PagrixObjectElement *el) {
  if (el->height < G_MAXUINT16 || !el->table) return el->height;
  const PagrixTable *t = data_record(el->table);
  return t->end ? t->end->y - el->y : el->height;
}

PagrixObjectElement *SetTable(Box &box, PagrixObjectElement *el, bool measuring) {
  State &st = state();
  GtkPagrix *html = st.html;
  PagrixTable *table = el->table;
  if (!table) return el->next;
  PagrixTable *t = data_record(table);
  int tx = table->children ? box.x : box.left;
  el->x = tx;
  el->y = box.y;
  el->line = st.line;

  // The width to fit; -1 when it is not known. The room for the table
  // lies between the box's current edges: a table in a list starts at the
  // list's indent. (In a cell being measured the box's width is what the
  // contents before the table measured.) A cell measured without wrapping
  // gives unlimited room, in which a table takes its widest layout and a
  // percentage has nothing to be a part of. A top-level table without a
  // width keeps a right margin as wide as the left one; where it starts
  // at an indent (a list, a quotation) the room ends at the same edge.
  const bool unlimited = measuring && box.right >= kUnwrapped;
  int available = box.right - box.left;
  int twidth;
  if (t->width > 0)
    twidth = length(t->width);
  else if (t->width < 0)
    twidth = unlimited ? -1 : length((long long)(-t->width) * available / 100);
  else if (t->children)
    twidth = (measuring ? available : box.width) - box.x;
  else
    twidth = available;
  if (twidth < 1) twidth = -1;

  int nrows = t->nrows, ncols = t->ncols;
  if (nrows <= 0 || ncols <= 0) {
    TABLE_WARNING("SetTable", "Empty table, ignoring.");
    return t->end;
  }
  // Measured, a table gives the same for the same room. A table nested in
  // cells is measured with each measurement of every cell around it, which
  // would make the time grow exponentially with the depth; it is measured
  // once for each room instead. Where its contents lie matters only when
  // it is laid out for good, which is never taken from here.
  const TableRoom room{el, twidth, unlimited};
  if (measuring) {
    auto known = st.measured_tables.find(room);
    if (known != st.measured_tables.end()) {
      const MeasuredTable &m = known->second;
      el->x = tx + m.offset;
      el->width = pagrix_clamp16(m.width);
      el->height = pagrix_clamp16(m.height);
      if (t->end) t->end->height = pagrix_clamp16(m.height);
      st.last_line = st.line + m.last_line;
      st.line += m.lines;
      st.last_base = m.last_base;
      st.pending_line = m.pending_line;
      box.y += m.height;
      box.height = m.height;
      box.width = m.width + box.indent();
      box.min_width = vorla::clamp_int((long long)m.min_width + box.indent());
      st.max_x = std::max(st.max_x, box.x + m.width);
      return t->end;
    }
  }
  const int first_line = st.line;
  const int left_side = tx;
  // A table has content in no more columns than it has cells: the columns
  // its spans add beyond that are empty. Spans reaching past as many
  // columns as the table has cells, and past as many as a table may
  // declare, are cut so that the table keeps that many columns and the
  // cells after them in their row still find room. Tables within those
  // columns keep the columns their rows' spans make.
  int cells_given = 0;
  for (int r = 0; r < nrows; r++) cells_given += t->rows[r].lastcell;
  const int kept_cols = std::max(cells_given, kMaxWidenedColumns);
  const bool cut_spans = ncols > kept_cols;
  if (cut_spans) ncols = kept_cols;
  // A cell in the last column that spans rows pushes the cells below it
  // one column further.
  int extra = 0;
  for (int r = 0; r < nrows; r++) {
    PagrixTableRow &row = t->rows[r];
    for (int c = 0; c < row.lastcell; c++)
      if (c == ncols - 1 && row.cells[c].rowspan > 1) extra++;
  }
  ncols += extra;

  PagrixTableProperties *props = t->properties;
  const int border = props && props->border > 0 ? length(props->border) : 0;
  const int spacing = spacing_length(t->hmargin), padding = spacing_length(t->hpadding);
  const int rowspacing = spacing_length(t->vmargin), rowpadding = spacing_length(t->vpadding);
  const int overhead = spacing + 2 * padding;

  // Where the cells go. Each column keeps the row that the cells placed so
  // far reach down to: a cell takes the first column of its row that no
  // cell above or before it reaches into. A cell that finds no free column
  // left in its row, because cells above reach down into it, widens the
  // table by a column; spans end at the width the table was given. The
  // cells come out in row order, left to right, and the columns take room
  // by the table's width alone, not by its width times its rows.
  const int given_cols = ncols;
  const int most_cols = std::max(given_cols, kMaxWidenedColumns);
  std::vector<int> reach(size_t(ncols), 0);
  std::vector<Placed> cells;
  for (int r = 0; r < nrows; r++) {
    PagrixTableRow &row = t->rows[r];
    int c = 0;
    for (int k = 0; k < row.lastcell; k++) {
      while (c < int(reach.size()) && reach[size_t(c)] > r) c++;
      if (c >= most_cols) break;
      if (c == int(reach.size())) reach.push_back(0);
      PagrixTableCell *cell = &row.cells[k];
      int cs = cell->colspan < 1 || cell->colspan > given_cols ? given_cols : cell->colspan;
      int rs = cell->rowspan < 1 || cell->rowspan > nrows ? nrows : cell->rowspan;
      cs = std::min(cs, std::max(given_cols, c + 1) - c);
      if (cut_spans) cs = std::min(cs, std::max(1, given_cols - c - (row.lastcell - k - 1)));
      rs = std::min(rs, nrows - r);
      for (int j = c; j < c + cs; j++) reach[size_t(j)] = std::max(reach[size_t(j)], r + rs);
      Placed p;
      p.row = r;
      p.col = c;
      p.rowspan = rs;
      p.colspan = cs;
      p.cell = cell;
      cells.push_back(p);
      ncols = std::max(ncols, c + cs);
      c += cs;
    }
  }

  // First measurement of every cell.
  for (Placed &p : cells) {
    Box b = measuring_box(kUnwrapped);
    int w = length(p.cell->width);
    if (w != 0) {
      if (w < 0) w = twidth < 0 ? -1 : length((long long)(-w) * twidth / 100);
      w = w < 0 ? -1 : w - 2 * padding;
      if (w < 0) {
        w = -1;
      } else {
        b.rmargin = b.right = w;
      }
    } else {
      w = -1;
    }
    b.width = b.min_width = w;
    int h = length(p.cell->height) - 2 * rowpadding;
    p.given_height = (p.cell->height < 1 || h < 1) ? -1 : h;
    b.height = p.given_height;
    PreComputeLayout(b, p.cell->start, p.cell->end);
    p.width = b.width;
    p.min_width = b.min_width;
    p.height = b.height;
  }

  // Column widths and row heights from the cells that span nothing.
  std::vector<int> colmin(size_t(ncols), -1), colmax(size_t(ncols), -1), colw(size_t(ncols), 0);
  std::vector<int> rowh(size_t(nrows), 0);
  bool spans = false;
  for (Placed &p : cells) {
    if ((p.rowspan == 1 && p.colspan == 1) || p.min_width == p.width) {
      bool nowrap = p.cell->properties && p.cell->properties->nowrap;
      size_t c = size_t(p.col);
      colmin[c] = std::max(colmin[c], nowrap ? p.width : p.min_width);
      colmax[c] = std::max(colmax[c], p.width);
      // A cell spanning rows shares its height out over them below; in
      // its first row alone it would make that row as tall as all of them.
      if (p.rowspan == 1) rowh[size_t(p.row)] = std::max(rowh[size_t(p.row)], p.height);
    } else {
      p.width = p.height = -1;
      spans = true;
    }
  }
  // With spans, a column still unknown takes the narrowest of the cells
  // that start in it: the smallest positive minimum width, else the
  // smallest positive width.
  std::vector<int> smallest_min, smallest;
  if (spans) {
    smallest_min.assign(size_t(ncols), -1);
    smallest.assign(size_t(ncols), -1);
    for (const Placed &p : cells) {
      int &least_min = smallest_min[size_t(p.col)], &least = smallest[size_t(p.col)];
      if (p.min_width > 0 && (least_min < 0 || p.min_width < least_min)) least_min = p.min_width;
      if (p.width > 0 && (least < 0 || p.width < least)) least = p.width;
    }
  }
  for (int c = 0; c < ncols; c++) {
    size_t ci = size_t(c);
    if (spans && (colmin[ci] == -1 || colmax[ci] == -1)) {
      int v = smallest_min[ci] > 0 ? smallest_min[ci] : smallest[ci] > 0 ? smallest[ci] : 0;
      if (colmin[ci] == -1) colmin[ci] = v;
      if (colmax[ci] == -1) colmax[ci] = v;
    }
    if (colmin[ci] < 0) colmin[ci] = 0;
    if (colmax[ci] < 0) colmax[ci] = 0;
  }

  long long min_twidth = 0, max_twidth = 0;
  for (int c = 0; c < ncols; c++) {
    min_twidth += colmin[size_t(c)];
    max_twidth += colmax[size_t(c)];
  }
  // The room a column takes besides its width: its spacing and padding,
  // and in a table with a border the pixel that keeps the columns apart.
  // The widths chosen below make the table, frame included, as wide as
  // it is placed: no wider than the room it fills.
  const int column = overhead + (border ? 1 : 0);
  long long full_min = min_twidth + (long long)ncols * column + 2 * border;
  long long full_max = max_twidth + (long long)ncols * column + 2 * border;
  long long usable = (long long)twidth - (long long)ncols * column;
  auto sum_full = [&](const std::vector<int> &w) {
    long long s = 2 * border;
    for (int v : w) s += column + v;
    return s;
  };

  long long full;
  bool fits_at_max = false;
  if (twidth < 0) {
    colw = colmin;
    full = full_min;
    twidth = vorla::clamp_int(full_min);
  } else if (full_min < twidth && full_max < twidth) {
    fits_at_max = true;
    if (t->width == 0 || max_twidth <= 0) {
      colw = colmax;
      full = full_max;
    } else {
      // The table fills its width: each column in proportion to its
      // widest content.
      for (int c = 0; c < ncols; c++)
        colw[size_t(c)] =
            int(double(colmax[size_t(c)]) / double(max_twidth) * double(usable - 2 * border));
      full = sum_full(colw);
    }
  } else if (full_min < twidth) {
    std::vector<int> cur = colmax;
    long long sum_cur = max_twidth;
    full = full_max;
    int rounds = 0;
    while (full > twidth && rounds < kMaxWidthRounds) {
      double m_diff = double(sum_cur - min_twidth);
      if (m_diff == 0) m_diff = 1;
      double w_diff = double(usable - 2 * border - min_twidth);
      sum_cur = 0;
      for (int c = 0; c < ncols; c++) {
        size_t ci = size_t(c);
        cur[ci] = colmin[ci] + int(w_diff / m_diff * double(cur[ci] - colmin[ci]));
        sum_cur += cur[ci];
      }
      full = sum_full(cur);
      rounds++;
    }
    if (rounds == kMaxWidthRounds && full > twidth)
      TABLE_WARNING("SetTable",
                    "Cell Dimension: bailing out after %i iterations\n    (near line %i in input)",
                    kMaxWidthRounds, source_line(el));
    colw = cur;
  } else {
    colw = colmin;
    full = twidth;
  }

  // Cells narrower columns cut, and those measured without result, are
  // measured again in their columns' width.
  if (!(fits_at_max && !spans)) {
    for (Placed &p : cells) {
      int cw = 0;
      for (int j = p.col; j < p.col + p.colspan; j++) cw += colw[size_t(j)];
      if (cw < p.width || p.width == -1 || p.height == -1) {
        Box b = measuring_box(cw);
        b.height = p.given_height;
        PreComputeLayout(b, p.cell->start, p.cell->end);
        p.width = b.width;
        p.min_width = b.min_width;
        p.height = b.height;
      }
    }
    std::fill(rowh.begin(), rowh.end(), 0);
    for (const Placed &p : cells)
      if (p.rowspan == 1) rowh[size_t(p.row)] = std::max(rowh[size_t(p.row)], p.height);
  }
  // A cell taller than the rows it spans shares the difference out: in
  // each row the cell with the largest span that starts there, the
  // leftmost on ties (the cells are in row order, left to right).
  std::vector<const Placed *> spanning(size_t(nrows), nullptr);
  for (const Placed &p : cells) {
    const Placed *&tallest = spanning[size_t(p.row)];
    if (p.rowspan > 1 && (!tallest || p.rowspan > tallest->rowspan)) tallest = &p;
  }
  for (int r = 0; r < nrows; r++) {
    const Placed *tallest = spanning[size_t(r)];
    if (!tallest) continue;
    int sum = 0;
    for (int i = r; i < r + tallest->rowspan; i++) sum += rowh[size_t(i)];
    if (tallest->height > sum) {
      int grow = (tallest->height - sum) / tallest->rowspan;
      for (int i = r; i < r + tallest->rowspan; i++) rowh[size_t(i)] += grow;
    }
  }

  // Horizontal position: the table's alignment, else the widget's
  // alignment setting read as an alignment code.
  int align = props && props->halign ? props->halign : html->alignment;
  if (unlimited)
    ;  // no edge to align to; only the size is measured
  else if (align == PAGRIX_ALIGN_CENTER && full < twidth)
    tx += int((twidth - full) / 2);
  else if (align == PAGRIX_ALIGN_RIGHT && full < twidth)
    tx += int(twidth - full);

  // Placement of the rows and cells.
  int y = box.y + border;
  int widest_row = 0;
  // Where each column starts in a row, and where the rows end.
  std::vector<int> column_x(size_t(ncols) + 1, 0);
  for (int c = 0; c < ncols; c++)
    column_x[size_t(c) + 1] = column_x[size_t(c)] + overhead + colw[size_t(c)] + (border ? 1 : 0);
  size_t next = 0;
  for (int r = 0; r < nrows; r++) {
    PagrixTableRow &row = t->rows[r];
    for (; next < cells.size() && cells[next].row == r; next++) {
      Placed &p = cells[next];
      const int c = p.col;
      const int rx = tx + border + column_x[size_t(c)];
      Box &b = p.box;
      b = Box();
      int span_width = 0, element_width = 0;
      for (int j = c; j < c + p.colspan; j++) {
        span_width += 2 * padding + colw[size_t(j)];
        element_width += overhead + colw[size_t(j)];
      }
      int span_height = 0;
      for (int i = r; i < r + p.rowspan; i++) span_height += 2 * rowpadding + rowh[size_t(i)];
      b.x = rx + spacing;
      b.y = y + rowspacing + rowpadding;
      b.lmargin = rx + spacing + padding;
      b.rmargin = b.lmargin + span_width - padding;
      b.width = b.rmargin - b.lmargin;
      b.left = b.lmargin;
      b.right = b.rmargin;
      b.height = span_height;
      b.tmargin = rowpadding;
      if (PagrixObjectElement *owner = p.cell->owner) {
        owner->x = rx;
        owner->y = y;
        owner->width = pagrix_clamp16(element_width);
        owner->height = pagrix_clamp16(rowspacing + span_height);
      }
    }
    int row_width = column_x[size_t(ncols)];
    widest_row = std::max(widest_row, row_width);
    if (row.owner) {
      row.owner->x = tx + border;
      row.owner->y = y;
      row.owner->width = pagrix_clamp16(row_width);
      row.owner->height = pagrix_clamp16(rowh[size_t(r)]);
    }
    // A row holds its cells' boxes, whose row padding may exceed the cell
    // padding rows are otherwise kept apart by.
    y += 2 * std::max(padding, rowpadding) + rowh[size_t(r)] + rowspacing;
  }
  int moved = y - box.y;
  int height = moved - border + 2 * border;
  if (height != moved) {
    TABLE_WARNING("SetTable", "adjusted table height from %i to %i", height, moved);
    height = moved;
  }
  int width = widest_row + 2 * border;
  if (width != full)
    TABLE_WARNING("SetTable", "adjusted table width from %i to %i", int(full), width);

  // The contents, each cell from the top of its box; a row takes as many
  // lines as its longest cell.
  next = 0;
  for (int r = 0; r < nrows; r++) {
    int row_line = st.line, most = 0;
    for (; next < cells.size() && cells[next].row == r; next++) {
      Placed &p = cells[next];
      st.line = row_line;
      LayoutCellContent(p.box, p.cell->start, p.cell->end);
      most = std::max(most, st.line - row_line);
    }
    st.line = row_line + most;
  }

  el->x = tx;
  el->y = box.y;
  el->width = pagrix_clamp16(width);
  el->height = pagrix_clamp16(height);
  if (t->end) t->end->height = pagrix_clamp16(height);
  box.y += height;
  box.height = height;
  box.width = box.min_width = width;
  if (measuring) {
    // Measured, the table can still narrow to its columns' minimum widths
    // when its cell does. Like a run of text it counts from the margin: a
    // table in a list stands at the list's indent.
    box.min_width = vorla::clamp_int(full_min + box.indent());
    box.width = width + box.indent();
    MeasuredTable &m = st.measured_tables[room];
    m.offset = tx - left_side;
    m.width = width;
    m.height = height;
    m.min_width = vorla::clamp_int(full_min);
    m.lines = st.line - first_line;
    m.last_line = st.last_line - first_line;
    m.last_base = st.last_base;
    m.pending_line = st.pending_line;
  }
  st.max_x = std::max(st.max_x, box.x + width);
  return t->end;
}

}  // namespace pagrix_layout

/* ----------------------------------------------------------- painting */

namespace pagrix_paint {

namespace {

using pagrix_layout::data_record;
using pagrix_layout::font_ascent;
using pagrix_layout::length;
using pagrix_layout::spacing_length;

// The part of a rectangle (document coordinates, in 64 bits) inside
// another, filled on the window scrolled by (sx, sy).
void fill_within(GdkWindow *win, GdkGC *gc, long long x, long long y, long long width,
                 long long height, const GdkRectangle &within, int sx, int sy) {
  long long x0 = std::max<long long>(x, within.x), y0 = std::max<long long>(y, within.y);
  long long x1 = std::min<long long>(x + width, (long long)within.x + within.width);
  long long y1 = std::min<long long>(y + height, (long long)within.y + within.height);
  if (x0 < x1 && y0 < y1)
    fill_rectangle(win, gc, int(x0 - sx), int(y0 - sy), int(x1 - x0), int(y1 - y0));
}

// The four sides of a one-pixel frame (x, y, width, height): top and left
// in the first context, bottom and right in the second; only their part
// within the rectangle painted, so that a frame cut through keeps the
// pixels the whole frame has there.
void frame_sides_within(GdkWindow *win, GdkGC *top_left, GdkGC *bottom_right, long long x,
                        long long y, long long width, long long height, bool top, bool bottom,
                        bool left, bool right, const GdkRectangle &within, int sx, int sy) {
  if (!top_left || !bottom_right) return;
  if (top) fill_within(win, top_left, x, y, width, 1, within, sx, sy);
  if (left) fill_within(win, top_left, x, y, 1, height - 1, within, sx, sy);
  if (bottom) fill_within(win, bottom_right, x + 1, y + height - 1, width - 1, 1, within, sx, sy);
  if (right) fill_within(win, bottom_right, x + width - 1, y + 1, 1, height - 2, within, sx, sy);
}

// The whole frame, in window coordinates.
void frame_sides(GdkWindow *win, GdkGC *top_left, GdkGC *bottom_right, int x, int y, int width,
                 int height, bool top, bool bottom, bool left, bool right) {
  frame_sides_within(win, top_left, bottom_right, x, y, width, height, top, bottom, left, right,
                     GdkRectangle{x, y, width, height}, 0, 0);
}

void DrawTableBorder(GtkPagrix *html, PagrixObjectElement *el, PagrixTable *t) {
  const PagrixTableProperties *props = t->properties;
  int border = props->border > 0 ? length(props->border) : 0;
  int spacing = spacing_length(t->hmargin), rowspacing = spacing_length(t->vmargin);
  int width = el->width + 2 * (border + spacing);
  int height = pagrix_layout::TableHeight(el) + border + rowspacing;
  int x = el->x - (border + spacing) - html->scroll_x;
  int y = el->y - (border + rowspacing + font_ascent(el->font) - 1) - html->scroll_y;
  bool top = false, bottom = false, left = false, right = false;
  switch (props->framing) {
    case PAGRIX_FRAME_ABOVE: top = true; break;
    case PAGRIX_FRAME_BELOW: bottom = true; break;
    case PAGRIX_FRAME_LHS: left = true; break;
    case PAGRIX_FRAME_RHS: right = true; break;
    case PAGRIX_FRAME_HSIDES: left = right = true; break;
    case PAGRIX_FRAME_VSIDES: top = bottom = true; break;
    case PAGRIX_FRAME_BOX:
    case PAGRIX_FRAME_BORDER: top = bottom = left = right = true; break;
    default: return;
  }
  frame_sides(html->work_area->window, html->top_shadow_gc, html->bottom_shadow_gc, x, y, width,
              height, top, bottom, left, right);
}

void DrawCellBackground(GtkPagrix *html, PagrixTable *t, PagrixTableCell *cell) {
  const PagrixObjectElement *owner = cell->owner;
  const PagrixTableProperties *props = cell->properties;
  // Document coordinates, on the frame's baseline-relative grid.
  int x = owner->x, y = owner->y - (font_ascent(owner->font) - 1);
  int x2 = x + owner->width, y2 = y + owner->height;
  bool top = true, bottom = true, left = true, right = true;
  switch (props->ruling) {
    case PAGRIX_RULE_NONE: top = bottom = left = right = false; break;
    case PAGRIX_RULE_GROUPS:
    case PAGRIX_RULE_ROWS: top = bottom = false; break;
    case PAGRIX_RULE_COLS: left = right = false; break;
    default: break;
  }
  // Cut to the paint region.
  const int frame_x = x, frame_y = y, frame_width = owner->width, frame_height = owner->height;
  if (x < html->paint_x) x = html->paint_x;
  if (x2 > html->paint_width) x2 = html->paint_width;
  if (y < html->paint_y) y = html->paint_y;
  if (y2 > html->paint_height) y2 = html->paint_height;
  int width = x2 - x, height = y2 - y;
  if (height <= 0 || width <= 0) return;
  GdkWindow *win = html->work_area->window;
  int sx = x - html->scroll_x, sy = y - html->scroll_y;
  if (props->bg != html->body_bg) {
    set_foreground(html->gc, props->bg);
    fill_rectangle(win, html->gc, sx, sy, width, height);
  }
  GdkPixmap *tile = nullptr;
  int tw = 0, th = 0, ox = 0, oy = 0;
  if (props->bg_image && html->body_gc && _PagrixImageTile(props->bg_image, &tile, &tw, &th) &&
      pagrix_tile_origin(sx, sy, html->scroll_x, html->scroll_y, tw, th, &ox, &oy)) {
    gdk_gc_set_fill(html->body_gc, GDK_TILED);
    gdk_gc_set_tile(html->body_gc, tile);
    gdk_gc_set_ts_origin(html->body_gc, ox, oy);
    fill_rectangle(win, html->body_gc, sx, sy, width, height);
  }
  const PagrixTableProperties *tprops = t->properties;
  if (tprops && tprops->border > 0)
    frame_sides_within(win, html->bottom_shadow_gc, html->top_shadow_gc, frame_x, frame_y,
                       frame_width, frame_height, top, bottom, left, right,
                       GdkRectangle{x, y, width, height}, html->scroll_x, html->scroll_y);
}

}  // namespace

PagrixObjectElement *DrawTable(GtkPagrix *html, PagrixObjectElement *el,
                               PagrixObjectElement *paint_end) {
  if (!el->table) return el->next;
  PagrixTable *t = data_record(el->table);
  PagrixObjectElement *table_el = t->owner ? t->owner : el;
  if (t->properties && t->properties->framing != PAGRIX_FRAME_VOID)
    DrawTableBorder(html, table_el, t);
  for (int r = 0; r < t->nrows; r++) {
    PagrixTableRow &row = t->rows[r];
    for (int c = 0; c < row.lastcell; c++) {
      PagrixTableCell *cell = &row.cells[c];
      const PagrixObjectElement *owner = cell->owner;
      if (!owner) continue;
      // A cell's height is kept in 16 bits: one that fills them may reach
      // further down, and its content is painted word by word against the
      // paint region.
      int height = owner->height < G_MAXUINT16 ? owner->height : G_MAXINT;
      if (!meets_paint_region(html, owner->x, owner->y - font_ascent(owner->font), owner->width,
                              height))
        continue;
      const PagrixTableProperties *props = cell->properties;
      if (props && (props->bg != html->body_bg || props->bg_image || props->ruling))
        DrawCellBackground(html, t, cell);
      if (cell->start) PaintElements(html, cell->start, cell->end, true);
    }
  }
  if (!t->end) return paint_end;
  if (!paint_end || t->end->y < paint_end->y) return t->end;
  return paint_end;
}

}  // namespace pagrix_paint
