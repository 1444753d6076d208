// The painting of sorted vector paths by the cover of each pixel, summed
// along each row from what every edge leaves in the cells it crosses.
// The cells of one call are kept in one buffer between calls, all zero
// there: each call clears the cells it reads, so it allocates and clears
// nothing once the buffer is as large as its rectangle.

#include "canvas/canvas-coverage.h"

#include <math.h>

#include <algorithm>
#include <climits>
#include <vector>

namespace vorla_canvas {

namespace {

// A full pixel's cover: the cells count in the units libart's colour
// composition takes, 255 for a pixel wholly inside the path.
constexpr float kFull = 255.0f;

// The cells of the rectangle being painted: per row, width + 1 of them
// (an edge in the last column leaves part of its height to the cell right
// of it, which is never read as a pixel), and the span of cells each row's
// edges reached.
class Cells {
 public:
  // Makes room for a width x height rectangle; every cell is zero.
  void start(int width, int height) {
    width_ = width;
    height_ = height;
    size_t need = static_cast<size_t>(width + 1) * height;
    if (cells_.size() < need) cells_.resize(need, 0.0f);
    if (first_.size() < static_cast<size_t>(height)) {
      first_.resize(height, INT_MAX);
      last_.resize(height, -1);
    }
  }

  // Adds the line from (xa, ya) to (xb, yb), ya < yb, in the rectangle's
  // own pixel units, its area counted with the sign given (+kFull or
  // -kFull): the parts above, below and right of the rectangle are left
  // out, as they change no pixel's cover inside it.
  void add_line(double xa, double ya, double xb, double yb, float sign) {
    if (yb <= 0 || ya >= height_) return;
    // Where the line crosses a row's edge, and where it ends, follow from
    // its upper end and its slope. Where that is beyond a double (the
    // line's ends nearly the whole range of numbers apart, or the line all
    // but level), the share of its height gives the place instead, which
    // stays between its ends.
    double dxdy = (xb - xa) / (yb - ya);
    auto x_at = [&](double y) {
      double x = xa + (y - ya) * dxdy;
      if (isfinite(x)) return x;
      double t = (y - ya) / (yb - ya);
      return xa * (1 - t) + xb * t;
    };
    double y = std::max(ya, 0.0), end = std::min(yb, static_cast<double>(height_));
    double x = y == ya ? xa : x_at(y);
    int row = static_cast<int>(y);
    while (y < end) {
      double ny = std::min(static_cast<double>(row + 1), end);
      double nx = x_at(ny);
      add_piece(row, x, nx, static_cast<float>((ny - y)) * sign);
      x = nx;
      y = ny;
      ++row;
    }
  }

  // Hands each pixel of each row that holds edges, with its cover (0 to
  // kFull), to paint(row, column, cover), left to right, clearing the
  // cells on the way. Pixels of the row left of its first edge are
  // uncovered; those right of its last one keep the cover there, which
  // the edges of a closed path bring back to zero unless the path goes on
  // right of the rectangle.
  template <typename Paint>
  void sweep(Paint paint) {
    for (int row = 0; row < height_; ++row) {
      int first = first_[row], last = last_[row];
      if (first > last) continue;
      first_[row] = INT_MAX;
      last_[row] = -1;
      float *cells = row_cells(row);
      float sum = 0.0f;
      int end = std::min(last, width_ - 1), cover = 0;
      for (int x = first; x <= end; ++x) {
        sum += cells[x];
        cells[x] = 0.0f;
        cover = std::min(static_cast<int>(fabsf(sum) + 0.5f), 255);
        if (cover > 0) paint(row, x, cover);
      }
      if (last == width_) cells[width_] = 0.0f;
      if (cover > 0)
        for (int x = end + 1; x < width_; ++x) paint(row, x, cover);
    }
  }

 private:
  float *row_cells(int row) { return cells_.data() + static_cast<size_t>(row) * (width_ + 1); }

  void reach(int row, int first, int last) {
    first_[row] = std::min(first_[row], first);
    last_[row] = std::max(last_[row], last);
  }

  // Adds a piece of a line inside one row, from x = top at its upper end
  // to x = bottom at its lower end, spanning the signed height h of the
  // row.
  //
  // Where the piece crosses columns, the part in each column leaves the
  // area right of it there and its whole height in the columns beyond.
  // The corners it cuts off in its first and last column count as libart
  // counts them: in proportion to the share of the row the piece spans
  // (a piece spanning the row whole counts exactly), so that the pixels
  // where an edge starts or turns inside a row come out as libart's. An
  // end on a pixel's edge belongs to the column right of the edge.
  void add_piece(int row, double top, double bottom, float h) {
    double xs = std::min(top, bottom), xe = std::max(top, bottom);
    float *cells = row_cells(row);
    // Left of the rectangle, the piece covers the whole row to its right.
    if (xe <= 0) {
      cells[0] += h;
      reach(row, 0, 0);
      return;
    }
    if (xs >= width_) return;
    // Columns outside the rectangle count only as being outside it.
    int c0 = xs < 0 ? -1 : static_cast<int>(floor(xs));
    int c1 = xe >= width_ ? width_ : static_cast<int>(floor(xe));
    if (c0 == c1) {
      // Within one pixel: its share right of the piece's middle.
      float mid = static_cast<float>(0.5 * (xs + xe) - c0);
      cells[c0] += h * (1.0f - mid);
      cells[c0 + 1] += h * mid;
      reach(row, c0, c0 + 1);
      return;
    }
    double per_x = h / (xe - xs), share = fabs(h) / kFull;
    int first = std::max(c0, 0), last = std::min(c1, width_ - 1);
    // What lies left of the rectangle covers its first pixel.
    if (c0 < 0) cells[0] += static_cast<float>(per_x * -xs);
    for (int c = first; c <= last; ++c) {
      double x = std::max(xs, static_cast<double>(c)), nx = std::min(xe, c + 1.0);
      double hc = per_x * (nx - x);
      double right;  // the area right of the part, within the column
      if (c == c0)
        right = 0.5 * hc * (nx - x) * share;
      else if (c == c1)
        right = hc - 0.5 * hc * (nx - x) * share;
      else
        right = 0.5 * hc;
      cells[c] += static_cast<float>(right);
      cells[c + 1] += static_cast<float>(hc - right);
    }
    reach(row, first, last + 1);
  }

  std::vector<float> cells_;
  std::vector<int> first_, last_;
  int width_ = 0, height_ = 0;
};

Cells &shared_cells() {
  static Cells cells;
  return cells;
}

// Adds every segment of the path that crosses the rectangle's rows.
void add_path(Cells &cells, const ArtSVP *svp, int x0, int y0, int x1, int y1) {
  for (int i = 0; i < svp->n_segs; ++i) {
    const ArtSVPSeg &seg = svp->segs[i];
    if (seg.bbox.y1 <= y0 || seg.bbox.y0 >= y1 || seg.bbox.x0 >= x1 || seg.n_points < 2) continue;
    // A segment going down (1) adds one to the winding count of what lies
    // right of it, one going up takes one away; the cover follows the
    // count's size, so a path paints the same either way round.
    float sign = seg.dir ? kFull : -kFull;
    for (int j = 0; j + 1 < seg.n_points; ++j) {
      const ArtPoint &a = seg.points[j], &b = seg.points[j + 1];
      if (b.y <= y0) continue;
      if (a.y >= y1) break;
      // A point that is not a number, or is infinite, has no place: its
      // lines add nothing (and would make no column to add to).
      if (!isfinite(a.x) || !isfinite(a.y) || !isfinite(b.x) || !isfinite(b.y)) continue;
      if (b.y > a.y) cells.add_line(a.x - x0, a.y - y0, b.x - x0, b.y - y0, sign);
    }
  }
}

struct Channels {
  int r, g, b;
};

Channels channels(art_u32 rgb) {
  return {static_cast<int>((rgb >> 16) & 0xff), static_cast<int>((rgb >> 8) & 0xff),
          static_cast<int>(rgb & 0xff)};
}

}  // namespace

void paint_svp_over_bg(const ArtSVP *svp, int x0, int y0, int x1, int y1, art_u32 rgb, art_u32 bg,
                       art_u8 *buf, int rowstride) {
  if (x1 <= x0 || y1 <= y0) return;
  Cells &cells = shared_cells();
  cells.start(x1 - x0, y1 - y0);
  add_path(cells, svp, x0, y0, x1, y1);
  // The mix of cover c: bg + (fg - bg) * c / 255, to 16 bits.
  Channels fg = channels(rgb), back = channels(bg);
  Channels step = {(fg.r - back.r) * 0x101, (fg.g - back.g) * 0x101, (fg.b - back.b) * 0x101};
  cells.sweep([&](int row, int x, int cover) {
    art_u8 *p = buf + row * rowstride + x * 3;
    if (cover == 255) {
      p[0] = static_cast<art_u8>(fg.r);
      p[1] = static_cast<art_u8>(fg.g);
      p[2] = static_cast<art_u8>(fg.b);
      return;
    }
    p[0] = static_cast<art_u8>(back.r + ((step.r * cover + 0x8000) >> 16));
    p[1] = static_cast<art_u8>(back.g + ((step.g * cover + 0x8000) >> 16));
    p[2] = static_cast<art_u8>(back.b + ((step.b * cover + 0x8000) >> 16));
  });
}

void paint_svp_blend(const ArtSVP *svp, int x0, int y0, int x1, int y1, art_u32 rgba, art_u8 *buf,
                     int rowstride) {
  if (x1 <= x0 || y1 <= y0) return;
  Cells &cells = shared_cells();
  cells.start(x1 - x0, y1 - y0);
  add_path(cells, svp, x0, y0, x1, y1);
  // The colour's alpha in 16 bits (255 is 65793, a touch over one), then
  // a pixel's weight, 0 to 256, from its cover.
  int alpha = (static_cast<int>(rgba & 0xff) * 66051 + 0x80) >> 8;
  Channels fg = channels(rgba >> 8);
  cells.sweep([&](int row, int x, int cover) {
    int weight = (alpha * cover + 0x8000) >> 16;
    if (weight == 0) return;
    art_u8 *p = buf + row * rowstride + x * 3;
    p[0] = static_cast<art_u8>(p[0] + (((fg.r - p[0]) * weight + 0x80) >> 8));
    p[1] = static_cast<art_u8>(p[1] + (((fg.g - p[1]) * weight + 0x80) >> 8));
    p[2] = static_cast<art_u8>(p[2] + (((fg.b - p[2]) * weight + 0x80) >> 8));
  });
}

}  // namespace vorla_canvas
