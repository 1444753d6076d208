// The index of a group's children by their boxes: a grid of square cells
// over canvas pixels, each listing the children whose boxes reach into it,
// so that a repaint or a pick looks at the children near its area instead
// of at every child.
//
// Pure data, no GTK: positions in the group's list and boxes go in, lists
// of positions come out. The group keeps the index in step with its list
// and its children's boxes (vorla-canvas.cc).
#ifndef VORLA_CANVAS_INDEX_H
#define VORLA_CANVAS_INDEX_H

#include <float.h>
#include <math.h>
#include <stdint.h>

#include <algorithm>
#include <numeric>
#include <vector>

namespace vorla_canvas {

struct IndexBox {
  double x1, y1, x2, y2;
  bool operator==(const IndexBox &o) const {
    return x1 == o.x1 && y1 == o.y1 && x2 == o.x2 && y2 == o.y2;
  }
  bool operator!=(const IndexBox &o) const { return !(*this == o); }
};

// A box with a NaN corner, which meets nothing.
inline bool has_nan(const IndexBox &b) {
  return isnan(b.x1) || isnan(b.y1) || isnan(b.x2) || isnan(b.y2);
}

class BoxIndex {
 public:
  // Forgets everything and indexes boxes[i] as position i. The cells are
  // sized to the boxes: about half the size of a typical box, and no more
  // cells than a few per box.
  void rebuild(std::vector<IndexBox> boxes) {
    boxes_ = std::move(boxes);
    size_t n = boxes_.size();
    places_.assign(n, Place());
    stamps_.assign(n, 0);
    versions_.assign(n, 0);
    wide_.clear();
    changes_ = 0;
    size_grid();
    for (size_t i = 0; i < n; ++i) file(static_cast<uint32_t>(i));
  }

  size_t size() const { return boxes_.size(); }
  const IndexBox &box(size_t i) const { return boxes_[i]; }

  // Position i's box becomes b. After many boxes have changed cells the
  // grid is sized again, at the next query.
  void update(size_t i, const IndexBox &b) {
    auto p = static_cast<uint32_t>(i);
    // A box that moves within the cells it is filed in (as most small
    // moves do) keeps its place in the lists; only the others count as
    // changes of the grid's layout. Its cells' notes of it are left as
    // they are, older than the position's version, and are made again
    // from the box by the first query that reads each: a move of many
    // boxes then costs no search of their cells, and the cells no query
    // reads (those of boxes out of view) are never written.
    const Place &place = places_[p];
    if (place.kind == Kind::kCells && !has_nan(b) && place_of(b) == place && ++versions_[p] != 0) {
      boxes_[i] = b;
      return;
    }
    unfile(p);
    boxes_[i] = b;
    file(p);
    ++changes_;
  }

  // The positions whose boxes, one pixel wider on each side, meet the
  // closed rectangle [x1, x2] x [y1, y2], in increasing order. A box whose
  // corners are swapped counts as the box between them; a box with a NaN
  // meets nothing.
  void query(double x1, double y1, double x2, double y2, std::vector<uint32_t> *out) {
    out->clear();
    size_t n = boxes_.size();
    if (n == 0 || !(x1 <= x2 && y1 <= y2)) return;
    if (changes_ > n / 2 + kSlack) rebuild(std::move(boxes_));
    const IndexBox area = {x1, y1, x2, y2};
    int cx0 = cell_x(x1), cx1 = cell_x(x2), cy0 = cell_y(y1), cy1 = cell_y(y2);
    // Where the cells hold about every position anyway, a walk over all
    // the boxes is quicker and needs no sorting.
    size_t filed = wide_.size();
    for (int cy = cy0; cy <= cy1 && filed < n; ++cy)
      for (int cx = cx0; cx <= cx1; ++cx) filed += cells_[cy * width_ + cx].size();
    if (filed >= n) {
      for (size_t p = 0; p < n; ++p)
        if (meets(boxes_[p], area)) out->push_back(static_cast<uint32_t>(p));
      return;
    }
    // One cell lists each position once and in order: no marks needed,
    // and no sorting.
    if (cx0 == cx1 && cy0 == cy1 && wide_.empty()) {
      for (Entry &e : cells_[cy0 * width_ + cx0])
        if (entry_meets(fresh(e), area)) out->push_back(e.p);
      return;
    }
    if (++stamp_ == 0) {
      std::fill(stamps_.begin(), stamps_.end(), 0);
      stamp_ = 1;
    }
    auto take = [&](uint32_t p) {
      if (stamps_[p] == stamp_) return false;
      stamps_[p] = stamp_;
      return true;
    };
    for (uint32_t p : wide_)
      if (take(p) && meets(boxes_[p], area)) out->push_back(p);
    // Every cell of a position holds the same rounded box: one that
    // cannot meet the area is left without a mark.
    for (int cy = cy0; cy <= cy1; ++cy)
      for (int cx = cx0; cx <= cx1; ++cx)
        for (Entry &e : cells_[cy * width_ + cx])
          if (may_meet(fresh(e), area) && take(e.p) && entry_meets(e, area)) out->push_back(e.p);
    std::sort(out->begin(), out->end());
  }

 private:
  // Where a position is filed: a range of cells, the wide list (a box over
  // too many cells) or nowhere (a box with a NaN, which no test meets).
  enum class Kind : uint8_t { kNone, kCells, kWide };
  struct Place {
    Kind kind = Kind::kNone;
    int cx0 = 0, cy0 = 0, cx1 = -1, cy1 = -1;
    bool operator==(const Place &o) const {
      return kind == o.kind && cx0 == o.cx0 && cy0 == o.cy0 && cx1 == o.cx1 && cy1 == o.cy1;
    }
  };

  // A cell's note of a position: its padded box rounded outwards to
  // floats, so that a query sweeps the boxes of a cell in one stretch of
  // memory and reads the exact box only of those that may meet the area;
  // and the position's version it was made at.
  struct Entry {
    uint32_t p;
    float x1, y1, x2, y2;
    uint8_t version;
  };

  // The largest float at most v, and the smallest at least v.
  static float down(double v) {
    if (v >= FLT_MAX) return FLT_MAX;
    if (v < -FLT_MAX) return -HUGE_VALF;
    auto f = static_cast<float>(v);
    return f > v ? nextafterf(f, -HUGE_VALF) : f;
  }
  static float up(double v) {
    if (v <= -FLT_MAX) return -FLT_MAX;
    if (v > FLT_MAX) return HUGE_VALF;
    auto f = static_cast<float>(v);
    return f < v ? nextafterf(f, HUGE_VALF) : f;
  }

  Entry entry_of(uint32_t p) const {
    const IndexBox &b = boxes_[p];
    return {p,
            down(std::min(b.x1, b.x2) - kPad),
            down(std::min(b.y1, b.y2) - kPad),
            up(std::max(b.x1, b.x2) + kPad),
            up(std::max(b.y1, b.y2) + kPad),
            versions_[p]};
  }

  // The note made again when its box has moved since it was made.
  Entry &fresh(Entry &e) const {
    if (e.version != versions_[e.p]) e = entry_of(e.p);
    return e;
  }

  // False only where the exact test is false too.
  static bool may_meet(const Entry &e, const IndexBox &area) {
    return e.x1 <= area.x2 && e.x2 >= area.x1 && e.y1 <= area.y2 && e.y2 >= area.y1;
  }

  // True only where the exact test is true too: the exact box lies less
  // than a float's step inside the rounded one, and a step of a float is
  // at most its size times 2^-23 (or the smallest float, near 0).
  static double step(float f) { return fabs(static_cast<double>(f)) * 1.2e-7 + 1.5e-45; }
  static bool surely_meets(const Entry &e, const IndexBox &area) {
    return e.x1 + step(e.x1) <= area.x2 && e.x2 - step(e.x2) >= area.x1 &&
           e.y1 + step(e.y1) <= area.y2 && e.y2 - step(e.y2) >= area.y1;
  }

  // The exact test, when the rounded box leaves it open.
  bool entry_meets(const Entry &e, const IndexBox &area) const {
    return surely_meets(e, area) || (may_meet(e, area) && meets(boxes_[e.p], area));
  }

  static constexpr size_t kSlack = 64;
  static constexpr int kMaxCellsPerBox = 64;
  // Boxes are filed one pixel wider on each side: a box that items nudge
  // by less than a pixel between updates (rounding it differently) stays
  // in its cells.
  static constexpr double kPad = 1.0;

  // Whether the box, padded, meets the area; false for a NaN.
  static bool meets(const IndexBox &b, const IndexBox &area) {
    return !has_nan(b) && std::min(b.x1, b.x2) - kPad <= area.x2 &&
           std::max(b.x1, b.x2) + kPad >= area.x1 && std::min(b.y1, b.y2) - kPad <= area.y2 &&
           std::max(b.y1, b.y2) + kPad >= area.y1;
  }

  void size_grid() {
    // The extent of the finite boxes and the median of their sides.
    double lo_x = HUGE_VAL, lo_y = HUGE_VAL, hi_x = -HUGE_VAL, hi_y = -HUGE_VAL;
    std::vector<double> sides;
    sides.reserve(boxes_.size());
    for (const IndexBox &b : boxes_) {
      if (has_nan(b) || isinf(b.x1) || isinf(b.y1) || isinf(b.x2) || isinf(b.y2)) continue;
      lo_x = std::min({lo_x, b.x1, b.x2});
      lo_y = std::min({lo_y, b.y1, b.y2});
      hi_x = std::max({hi_x, b.x1, b.x2});
      hi_y = std::max({hi_y, b.y1, b.y2});
      sides.push_back(std::max(fabs(b.x2 - b.x1), fabs(b.y2 - b.y1)));
    }
    if (sides.empty()) {
      lo_x = lo_y = 0;
      hi_x = hi_y = 1;
    }
    double w = hi_x - lo_x + 2 * kPad, h = hi_y - lo_y + 2 * kPad;
    // Boxes too far apart to measure share one cell: slow, but right.
    if (!isfinite(w) || !isfinite(h)) {
      lo_x = lo_y = 0;
      w = h = 1;
      sides.clear();
    }
    double median = 0;
    if (!sides.empty()) {
      std::nth_element(sides.begin(), sides.begin() + sides.size() / 2, sides.end());
      median = sides[sides.size() / 2];
    }
    // No smaller than half a typical box (a box then lies in about nine
    // cells, and a point's cell holds fewer boxes that miss it), and about
    // eight boxes to a cell where they lie close together.
    double dense = sqrt(w * h * 8 / std::max<size_t>(sides.size(), 1));
    double cell = std::max({median / 2, dense, kMinCell});
    // No more cells than a few per box however far apart the boxes lie.
    double most = 4.0 * boxes_.size() + 16;
    while ((w / cell + 1) * (h / cell + 1) > most) cell *= 2;
    cell_ = cell;
    origin_x_ = lo_x - kPad;
    origin_y_ = lo_y - kPad;
    width_ = static_cast<int>(w / cell) + 1;
    height_ = static_cast<int>(h / cell) + 1;
    cells_.assign(static_cast<size_t>(width_) * height_, {});
  }

  // The cell of a coordinate; beyond the grid, its border cell.
  static int cell_of(double v, double origin, double cell, int count) {
    double c = floor((v - origin) / cell);
    if (!(c >= 0)) return 0;
    return c >= count - 1 ? count - 1 : static_cast<int>(c);
  }
  int cell_x(double x) const { return cell_of(x, origin_x_, cell_, width_); }
  int cell_y(double y) const { return cell_of(y, origin_y_, cell_, height_); }

  // Where a box without a NaN belongs: its range of cells, or the wide
  // list when the range is too large.
  Place place_of(const IndexBox &b) const {
    Place place;
    place.cx0 = cell_x(std::min(b.x1, b.x2) - kPad);
    place.cx1 = cell_x(std::max(b.x1, b.x2) + kPad);
    place.cy0 = cell_y(std::min(b.y1, b.y2) - kPad);
    place.cy1 = cell_y(std::max(b.y1, b.y2) + kPad);
    bool wide = (place.cx1 - place.cx0 + 1) * (place.cy1 - place.cy0 + 1) > kMaxCellsPerBox;
    place.kind = wide ? Kind::kWide : Kind::kCells;
    return place;
  }

  void file(uint32_t p) {
    const IndexBox &b = boxes_[p];
    Place &place = places_[p];
    if (has_nan(b)) {
      place = Place();
      return;
    }
    place = place_of(b);
    if (place.kind == Kind::kWide) {
      wide_.push_back(p);
      return;
    }
    const Entry e = entry_of(p);
    for (int cy = place.cy0; cy <= place.cy1; ++cy)
      for (int cx = place.cx0; cx <= place.cx1; ++cx) add_to(cells_[cy * width_ + cx], e);
  }

  // The cells keep their positions in increasing order, so that a query
  // within one cell needs no sorting. A rebuild files the positions in
  // order: each then joins the end of its lists.
  static std::vector<Entry>::iterator find_in(std::vector<Entry> &list, uint32_t p) {
    return std::lower_bound(list.begin(), list.end(), p,
                            [](const Entry &e, uint32_t q) { return e.p < q; });
  }

  static void add_to(std::vector<Entry> &list, const Entry &e) {
    if (list.empty() || list.back().p < e.p)
      list.push_back(e);
    else
      list.insert(find_in(list, e.p), e);
  }

  static void remove_from(std::vector<Entry> &list, uint32_t p) {
    auto it = find_in(list, p);
    if (it != list.end() && it->p == p) list.erase(it);
  }

  void unfile(uint32_t p) {
    const Place &place = places_[p];
    if (place.kind == Kind::kWide) {
      auto it = std::find(wide_.begin(), wide_.end(), p);
      if (it != wide_.end()) {
        *it = wide_.back();
        wide_.pop_back();
      }
    }
    if (place.kind == Kind::kCells)
      for (int cy = place.cy0; cy <= place.cy1; ++cy)
        for (int cx = place.cx0; cx <= place.cx1; ++cx) remove_from(cells_[cy * width_ + cx], p);
    places_[p] = Place();
  }

  static constexpr double kMinCell = 8.0;

  std::vector<IndexBox> boxes_;
  std::vector<Place> places_;
  // Each position's count of its moves within its cells, in a byte, so
  // that a query's look at it seldom leaves the nearest cache (wrapping
  // to 0 refiles the box): a note made at another count is out of date.
  std::vector<uint8_t> versions_;
  std::vector<std::vector<Entry>> cells_;
  std::vector<uint32_t> wide_;
  // Marks of the positions already taken by the running query.
  std::vector<uint32_t> stamps_;
  uint32_t stamp_ = 0;
  size_t changes_ = 0;
  double origin_x_ = 0, origin_y_ = 0, cell_ = 1;
  int width_ = 1, height_ = 1;
};

}  // namespace vorla_canvas

#endif
