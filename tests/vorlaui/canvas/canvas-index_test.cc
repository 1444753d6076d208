// The index of a group's children by their boxes: pure code, no display.
// Every query must give exactly the positions whose boxes, a pixel wider
// on each side, meet the area, as a walk over all the boxes gives them.

#include "canvas/canvas-index.h"

#include <gtest/gtest.h>
#include <math.h>

#include <random>
#include <vector>

namespace {

using vorla_canvas::BoxIndex;
using vorla_canvas::IndexBox;

// The walk over every box that the index stands in for.
std::vector<uint32_t> walk(const std::vector<IndexBox> &boxes, const IndexBox &area) {
  std::vector<uint32_t> found;
  for (size_t i = 0; i < boxes.size(); ++i) {
    const IndexBox &b = boxes[i];
    if (isnan(b.x1) || isnan(b.y1) || isnan(b.x2) || isnan(b.y2)) continue;
    if (std::min(b.x1, b.x2) - 1 <= area.x2 && std::max(b.x1, b.x2) + 1 >= area.x1 &&
        std::min(b.y1, b.y2) - 1 <= area.y2 && std::max(b.y1, b.y2) + 1 >= area.y1)
      found.push_back(static_cast<uint32_t>(i));
  }
  return found;
}

std::vector<uint32_t> query(BoxIndex &index, const IndexBox &area) {
  std::vector<uint32_t> found;
  index.query(area.x1, area.y1, area.x2, area.y2, &found);
  return found;
}

IndexBox random_box(std::mt19937 &rng, double region, double size) {
  std::uniform_real_distribution<double> pos(-region / 4, region), side(0, size);
  double x = pos(rng), y = pos(rng);
  return {x, y, x + side(rng), y + side(rng)};
}

TEST(BoxIndex, QueriesFindWhatAWalkFindsAsBoxesMove) {
  std::mt19937 rng(3);
  std::vector<IndexBox> boxes;
  for (int i = 0; i < 3000; ++i) boxes.push_back(random_box(rng, 2000, i % 100 == 0 ? 900 : 60));
  BoxIndex index;
  index.rebuild(boxes);
  std::uniform_int_distribution<int> which(0, 2999);
  for (int round = 0; round < 60; ++round) {
    // Moves within a cell, across cells, out of the grid and far away.
    for (int k = 0; k < 200; ++k) {
      int i = which(rng);
      IndexBox b = boxes[i];
      double d = round % 3 == 0 ? 0.5 : round % 3 == 1 ? 37 : 5000;
      b = {b.x1 + d, b.y1 - d, b.x2 + d, b.y2 - d};
      boxes[i] = b;
      index.update(i, b);
    }
    for (int q = 0; q < 20; ++q) {
      IndexBox area = random_box(rng, 2500, q % 5 == 0 ? 1500 : 40);
      ASSERT_EQ(query(index, area), walk(boxes, area)) << "round " << round << " query " << q;
    }
  }
}

TEST(BoxIndex, PointsOnEdgesAndCornersAreFound) {
  std::vector<IndexBox> boxes = {{0, 0, 64, 64}, {64, 0, 128, 64}, {63.5, 63.5, 64.5, 64.5}};
  BoxIndex index;
  index.rebuild(boxes);
  for (double x : {-1.0, 0.0, 63.0, 64.0, 65.0, 128.0, 129.0, 130.0})
    for (double y : {-1.0, 0.0, 64.0, 65.0, 66.0}) {
      IndexBox point = {x, y, x, y};
      EXPECT_EQ(query(index, point), walk(boxes, point)) << x << "," << y;
    }
}

TEST(BoxIndex, OddBoxesAreKeptOrLeftOutAsTheirTestsSay) {
  const double inf = HUGE_VAL, nan = NAN;
  std::vector<IndexBox> boxes = {
      {10, 10, 20, 20},   // ordinary
      {50, 50, 40, 40},   // corners swapped
      {-inf, 0, inf, 1},  // a band across everything
      {nan, 0, 10, 10},   // never met
      {1e300, 1e300, 2e300, 2e300},
      {0, 0, 0, 0},  // an item not yet updated
  };
  BoxIndex index;
  index.rebuild(boxes);
  for (const IndexBox &area : std::vector<IndexBox>{{0, 0, 5, 5},
                                                    {45, 45, 45, 45},
                                                    {-1e9, -1e9, 1e9, 1e9},
                                                    {1e300, 1e300, 1e300, 1e300},
                                                    {15, 0.5, 15, 0.5}})
    EXPECT_EQ(query(index, area), walk(boxes, area)) << area.x1 << "," << area.y1;
  // A box moved to a NaN leaves every query; moved back, it returns.
  index.update(0, {nan, nan, nan, nan});
  EXPECT_EQ(query(index, {12, 12, 12, 12}), std::vector<uint32_t>{});
  index.update(0, {10, 10, 20, 20});
  EXPECT_EQ(query(index, {12, 12, 12, 12}), std::vector<uint32_t>{0});
}

// Boxes whose edges lie on fractions of a pixel that a float cannot hold.
std::vector<IndexBox> fractional_boxes(std::mt19937 &rng, int count, int least_side) {
  std::uniform_int_distribution<int> pos(0, 1000), side(least_side, 60);
  std::vector<IndexBox> boxes;
  for (int i = 0; i < count; ++i) {
    double x = pos(rng) + 0.1, y = pos(rng) + 0.3;
    boxes.push_back({x, y, x + side(rng) + 0.7, y + side(rng) + 0.9});
  }
  return boxes;
}

// Probes of a box's padded edges (each box counts one pixel wider on each
// side): points on them and a hair either side of them, halfway along;
// with `areas`, also areas that end there, reaching away from the box or
// into it.
std::vector<IndexBox> edge_probes(const IndexBox &b, bool areas) {
  std::vector<IndexBox> probes;
  double mid_x = (b.x1 + b.x2) / 2, mid_y = (b.y1 + b.y2) / 2;
  for (double edge : {b.x1 - 1, b.x2 + 1, b.y1 - 1, b.y2 + 1})
    for (double v : {nextafter(edge, -HUGE_VAL), edge, nextafter(edge, HUGE_VAL)}) {
      bool across = edge == b.x1 - 1 || edge == b.x2 + 1;
      probes.push_back(across ? IndexBox{v, mid_y, v, mid_y} : IndexBox{mid_x, v, mid_x, v});
      if (areas)
        probes.push_back(across ? IndexBox{v, mid_y - 30, v + 40, mid_y + 30}
                                : IndexBox{mid_x - 30, v - 40, mid_x + 30, v});
    }
  return probes;
}

// The cells note boxes in single precision, rounded outwards: edges that
// a float cannot hold are still found exactly as a walk finds them, by
// points on them and a hair either side of them.
TEST(BoxIndex, EdgesFloatsCannotHoldAreFoundExactly) {
  std::mt19937 rng(5);
  std::vector<IndexBox> boxes = fractional_boxes(rng, 2000, 1);
  BoxIndex index;
  index.rebuild(boxes);
  for (int i = 0; i < 2000; i += 20)
    for (const IndexBox &point : edge_probes(boxes[i], false))
      ASSERT_EQ(query(index, point), walk(boxes, point))
          << i << ": " << point.x1 << "," << point.y1;
}

// A box moved within its cells keeps its notes there until a query reads
// them: moved again and again between queries, or read in some cells only
// before it moves on, it is found exactly where it now lies, by points and
// by areas on either side of its new edges and its old ones.
TEST(BoxIndex, BoxesMovedWithinTheirCellsAreFoundWhereTheyNowLie) {
  std::mt19937 rng(9);
  std::vector<IndexBox> boxes = fractional_boxes(rng, 1500, 8);
  BoxIndex index;
  index.rebuild(boxes);
  // The moves of each step, each tiny, so that almost all stay in their
  // cells; and whether the step's queries read areas too or only points
  // (which read one cell each).
  struct Step {
    double dx, dy;
    int moves_before_query;
    bool areas;
  };
  // The last one moves boxes more times than a box counts its moves in
  // its cells before it counts from 0 again.
  const Step steps[] = {{0.25, 0.0, 1, true},    {0.0, -0.5, 3, true},    {-0.75, 0.25, 5, false},
                        {0.5, 0.5, 2, false},    {-0.125, -1.0, 1, true}, {1.0, 0.0, 4, true},
                        {0.01, -0.01, 256, true}};
  std::uniform_int_distribution<int> which(0, 1499);
  for (const Step &step : steps)
    for (int k = 0; k < 40; ++k) {
      int i = which(rng);
      const IndexBox before = boxes[i];
      IndexBox &b = boxes[i];
      for (int m = 0; m < step.moves_before_query; ++m) {
        b = {b.x1 + step.dx, b.y1 + step.dy, b.x2 + step.dx, b.y2 + step.dy};
        index.update(i, b);
      }
      for (const IndexBox &edges : {before, b})
        for (const IndexBox &probe : edge_probes(edges, step.areas))
          ASSERT_EQ(query(index, probe), walk(boxes, probe))
              << i << ": " << probe.x1 << "," << probe.y1;
    }
}

TEST(BoxIndex, AnEmptyIndexAndAnInvertedAreaFindNothing) {
  BoxIndex index;
  index.rebuild({});
  EXPECT_TRUE(query(index, {0, 0, 100, 100}).empty());
  index.rebuild({{0, 0, 10, 10}});
  EXPECT_TRUE(query(index, {5, 5, 4, 6}).empty());
}

}  // namespace
