// The cut of a repaint's rectangles into tiles: pure code, no display.

#include "canvas/canvas-tiles.h"

#include <gtest/gtest.h>
#include <libart_lgpl/art_uta_ops.h>
#include <libart_lgpl/art_uta_rect.h>

#include <random>
#include <vector>

namespace {

using vorla_canvas::repaint_tiles;
using vorla_canvas::RepaintTile;

bool inside(int x, int y, const ArtIRect &r) {
  return x >= r.x0 && x < r.x1 && y >= r.y0 && y < r.y1;
}

// Every pixel of the rectangles inside the visible rectangle lies in
// exactly one piece, and no other pixel in any; each piece lies in one
// tile of the grid and in its tile's box, which is no larger than needed.
void expect_cut(const std::vector<ArtIRect> &rects, const ArtIRect &visible, int tw, int th) {
  std::vector<RepaintTile> tiles =
      repaint_tiles(rects.data(), static_cast<int>(rects.size()), visible, tw, th);
  for (const RepaintTile &tile : tiles) {
    ASSERT_FALSE(tile.pieces.empty());
    ArtIRect bbox = tile.pieces[0];
    for (const ArtIRect &p : tile.pieces) {
      EXPECT_LT(p.x0, p.x1);
      EXPECT_LT(p.y0, p.y1);
      int tx = vorla_canvas::floor_div(p.x0, tw), ty = vorla_canvas::floor_div(p.y0, th);
      EXPECT_EQ(vorla_canvas::floor_div(p.x1 - 1, tw), tx);
      EXPECT_EQ(vorla_canvas::floor_div(p.y1 - 1, th), ty);
      EXPECT_EQ(vorla_canvas::floor_div(tile.bbox.x0, tw), tx);
      EXPECT_EQ(vorla_canvas::floor_div(tile.bbox.y0, th), ty);
      art_irect_union(&bbox, &bbox, &p);
    }
    EXPECT_EQ(bbox.x0, tile.bbox.x0);
    EXPECT_EQ(bbox.y0, tile.bbox.y0);
    EXPECT_EQ(bbox.x1, tile.bbox.x1);
    EXPECT_EQ(bbox.y1, tile.bbox.y1);
  }
  for (int y = visible.y0 - 3; y < visible.y1 + 3; ++y)
    for (int x = visible.x0 - 3; x < visible.x1 + 3; ++x) {
      int wanted = 0, found = 0;
      for (const ArtIRect &r : rects) wanted |= inside(x, y, r) && inside(x, y, visible);
      for (const RepaintTile &tile : tiles)
        for (const ArtIRect &p : tile.pieces) found += inside(x, y, p);
      ASSERT_EQ(found, wanted) << x << "," << y;
    }
}

TEST(RepaintTiles, PiecesCoverTheVisibleRectanglesOnceEach) {
  // Across tile edges, off the window's edges, and left of and above the
  // canvas's origin (a centred small region shows negative pixels).
  expect_cut({{250, 60, 270, 70}, {500, 0, 700, 300}, {-40, -10, 20, 5}}, {-30, -20, 600, 200}, 256,
             64);
  std::mt19937 rng(9);
  std::uniform_int_distribution<int> pos(-100, 700), size(1, 200);
  std::vector<ArtIRect> rects;
  // Rectangles that do not overlap: one per cell of a coarse grid.
  for (int gy = 0; gy < 4; ++gy)
    for (int gx = 0; gx < 4; ++gx) {
      int x0 = -100 + gx * 200 + size(rng) % 50, y0 = -100 + gy * 100 + size(rng) % 30;
      rects.push_back({x0, y0, x0 + 1 + size(rng) % 140, y0 + 1 + size(rng) % 60});
    }
  expect_cut(rects, {-50, -40, 610, 250}, 256, 64);
  expect_cut(rects, {0, 0, 600, 450}, 512, 512);
}

TEST(RepaintTiles, TilesComeInRowsFromTheTopLeft) {
  ArtIRect rects[] = {{300, 100, 310, 110}, {10, 100, 20, 110}, {10, 10, 20, 20}};
  std::vector<RepaintTile> tiles = repaint_tiles(rects, 3, {0, 0, 600, 200}, 256, 64);
  ASSERT_EQ(tiles.size(), 3u);
  EXPECT_EQ(tiles[0].bbox.y0, 10);
  EXPECT_EQ(tiles[1].bbox.x0, 10);
  EXPECT_EQ(tiles[2].bbox.x0, 300);
}

TEST(RepaintTiles, NothingVisibleGivesNoTile) {
  ArtIRect rects[] = {{700, 10, 720, 20}, {5, 5, 5, 9}};
  EXPECT_TRUE(repaint_tiles(rects, 2, {0, 0, 600, 200}, 256, 64).empty());
}

// A tile whose pieces cover all but an eighth of their box at most, and
// whose box is at least half of the tile's visible part, is painted as its
// box; any other tile keeps its pieces. Joined or not, every pixel of the
// rectangles is still in a piece.
TEST(RepaintTiles, NearlyFullTilesAreJoinedIntoTheirBoxes) {
  const ArtIRect visible = {0, 0, 600, 100};
  struct Case {
    const char *what;
    std::vector<ArtIRect> rects;
    size_t pieces;  // of the first tile, after the join
  } cases[] = {
      {"a full tile in microtiles, one column left out between them",
       {{0, 0, 31, 64},
        {32, 0, 63, 64},
        {64, 0, 95, 64},
        {96, 0, 127, 64},
        {128, 0, 159, 64},
        {160, 0, 191, 64},
        {192, 0, 223, 64},
        {224, 0, 256, 64}},
       1},
      {"an eighth of the box left out", {{0, 0, 96, 64}, {128, 0, 256, 64}}, 1},
      {"more than an eighth left out", {{0, 0, 96, 64}, {129, 0, 256, 64}}, 2},
      {"two small areas, fully covering their box", {{0, 0, 32, 32}, {32, 0, 64, 32}}, 2},
      {"one piece", {{10, 10, 20, 20}}, 1},
      // The tile at x 512 shows only 88 pixels of its width: half of those
      // counts.
      {"a tile cut by the window's edge", {{512, 64, 550, 100}, {552, 64, 600, 100}}, 1},
  };
  for (const Case &c : cases) {
    const std::vector<ArtIRect> &rects = c.rects;
    std::vector<RepaintTile> tiles =
        repaint_tiles(rects.data(), static_cast<int>(rects.size()), visible, 256, 64);
    vorla_canvas::join_near_full_tiles(&tiles, visible, 256, 64);
    ASSERT_EQ(tiles.size(), 1u) << c.what;
    const RepaintTile &tile = tiles[0];
    ASSERT_EQ(tile.pieces.size(), c.pieces) << c.what;
    if (c.pieces == 1) {
      EXPECT_EQ(tile.pieces[0].x0, tile.bbox.x0) << c.what;
      EXPECT_EQ(tile.pieces[0].y0, tile.bbox.y0) << c.what;
      EXPECT_EQ(tile.pieces[0].x1, tile.bbox.x1) << c.what;
      EXPECT_EQ(tile.pieces[0].y1, tile.bbox.y1) << c.what;
    }
    for (const ArtIRect &r : rects)
      for (int y = r.y0; y < r.y1; ++y)
        for (int x = r.x0; x < r.x1; ++x) {
          bool found = false;
          for (const ArtIRect &p : tile.pieces) found = found || inside(x, y, p);
          ASSERT_TRUE(found) << c.what << ": " << x << "," << y;
        }
  }
}

// The in-place addition of a rectangle, or of the rectangle's own array,
// leaves the array as libart's union with the rectangle's array does, at
// the edges of microtiles, across them, over negative coordinates and over
// tiles already marked; a rectangle reaching beyond the array is refused
// and changes nothing.
TEST(PendingArea, RectangleAddedInPlaceAsLibartJoinsIt) {
  const ArtIRect span = {-70, -40, 600, 450};
  std::mt19937 rng(3);
  std::uniform_int_distribution<int> px(-70, 590), py(-40, 440), size(1, 100);
  for (int round = 0; round < 200; ++round) {
    ArtUta *pending = art_uta_from_irect(const_cast<ArtIRect *>(&span));
    std::fill(pending->utiles, pending->utiles + pending->width * pending->height, 0);
    ArtUta *by_array = art_uta_from_irect(const_cast<ArtIRect *>(&span));
    std::fill(by_array->utiles, by_array->utiles + by_array->width * by_array->height, 0);
    for (int k = 0; k < 6; ++k) {
      int x0 = px(rng), y0 = py(rng);
      ArtIRect r = {x0, y0, std::min(x0 + size(rng), span.x1), std::min(y0 + size(rng), span.y1)};
      if (round == 0 && k == 0) r = {32, 64, 64, 96};  // exactly one microtile
      ArtUta *own = art_uta_from_irect(&r);
      ArtUta *joined = art_uta_union(pending, own);
      ASSERT_TRUE(vorla_canvas::add_irect_to_uta(pending, r));
      ASSERT_TRUE(vorla_canvas::add_uta_to_uta(by_array, own));
      for (int y = span.y0 >> 5; y < (span.y1 + 31) >> 5; ++y)
        for (int x = span.x0 >> 5; x < (span.x1 + 31) >> 5; ++x) {
          auto at = [&](const ArtUta *u) -> ArtUtaBbox {
            bool in = x >= u->x0 && x < u->x0 + u->width && y >= u->y0 && y < u->y0 + u->height;
            return in ? u->utiles[(y - u->y0) * u->width + (x - u->x0)] : 0;
          };
          ASSERT_EQ(at(pending), at(joined))
              << r.x0 << "," << r.y0 << " " << r.x1 << "," << r.y1 << " tile " << x << "," << y;
          ASSERT_EQ(at(by_array), at(joined))
              << r.x0 << "," << r.y0 << " " << r.x1 << "," << r.y1 << " tile " << x << "," << y;
        }
      art_uta_free(own);
      art_uta_free(joined);
    }
    ArtUtaBbox before = pending->utiles[0];
    ArtIRect beyond = {span.x1 - 10, 0, span.x1 + 40, 20};
    EXPECT_FALSE(vorla_canvas::add_irect_to_uta(pending, beyond));
    EXPECT_EQ(pending->utiles[0], before);
    ArtUta *beyond_array = art_uta_from_irect(&beyond);
    before = by_array->utiles[0];
    EXPECT_FALSE(vorla_canvas::add_uta_to_uta(by_array, beyond_array));
    EXPECT_EQ(by_array->utiles[0], before);
    art_uta_free(beyond_array);
    art_uta_free(by_array);
    art_uta_free(pending);
  }
}

}  // namespace
