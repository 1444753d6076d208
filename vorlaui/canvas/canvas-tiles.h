// The tiles of a repaint: the rectangles of the area waiting for repaint,
// clipped to the visible part of the canvas and cut along a fixed grid of
// tiles, so that each tile is painted once over the bounding box of its
// pieces and only the pieces go to the window. An item under several
// pieces of a tile is then drawn once for the tile, not once for each.
//
// Pure code over libart's integer rectangles: no GDK call, no display.
#ifndef VORLA_CANVAS_TILES_H
#define VORLA_CANVAS_TILES_H

#include <libart_lgpl/art_rect.h>
#include <libart_lgpl/art_uta.h>

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

namespace vorla_canvas {

struct RepaintTile {
  ArtIRect bbox;                 // the smallest rectangle holding the pieces
  std::vector<ArtIRect> pieces;  // inside the tile, not overlapping each other
};

inline int floor_div(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// The tiles (tile_w x tile_h, the grid's lines at multiples of the sizes)
// that the rectangles reach inside the visible rectangle, in rows from the
// top, each row from the left. Rectangles given must not overlap each other
// (as those made from a microtile array do not); their pieces then do not
// either.
inline std::vector<RepaintTile> repaint_tiles(const ArtIRect *rects, int n_rects,
                                              const ArtIRect &visible, int tile_w, int tile_h) {
  std::map<std::pair<int, int>, RepaintTile> tiles;  // by (row, column)
  for (int i = 0; i < n_rects; ++i) {
    ArtIRect r;
    art_irect_intersect(&r, &rects[i], &visible);
    if (art_irect_empty(&r)) continue;
    for (int ty = floor_div(r.y0, tile_h); ty * tile_h < r.y1; ++ty)
      for (int tx = floor_div(r.x0, tile_w); tx * tile_w < r.x1; ++tx) {
        ArtIRect cell = {tx * tile_w, ty * tile_h, (tx + 1) * tile_w, (ty + 1) * tile_h}, piece;
        art_irect_intersect(&piece, &r, &cell);
        if (art_irect_empty(&piece)) continue;
        RepaintTile &tile = tiles[{ty, tx}];
        if (tile.pieces.empty())
          tile.bbox = piece;
        else
          art_irect_union(&tile.bbox, &tile.bbox, &piece);
        tile.pieces.push_back(piece);
      }
  }
  std::vector<RepaintTile> result;
  result.reserve(tiles.size());
  for (auto &entry : tiles) result.push_back(std::move(entry.second));
  return result;
}

// Joins the pieces of each tile into its box where the pieces cover nearly
// all of the box (all but an eighth at most) and the box is at least half
// of the tile's visible part: such a tile then goes to the window as one
// rectangle instead of many, each of which costs its own requests, and the
// pixels between the pieces, repainted with the rest, show what they
// showed. A tile of a small area (a small item moved) keeps its pieces,
// and so repaints only them.
inline void join_near_full_tiles(std::vector<RepaintTile> *tiles, const ArtIRect &visible,
                                 int tile_w, int tile_h) {
  auto area = [](const ArtIRect &r) {
    return static_cast<long long>(r.x1 - r.x0) * static_cast<long long>(r.y1 - r.y0);
  };
  for (RepaintTile &tile : *tiles) {
    if (tile.pieces.size() < 2) continue;
    const int tx = floor_div(tile.bbox.x0, tile_w), ty = floor_div(tile.bbox.y0, tile_h);
    ArtIRect cell = {tx * tile_w, ty * tile_h, (tx + 1) * tile_w, (ty + 1) * tile_h}, shown;
    art_irect_intersect(&shown, &cell, &visible);
    const long long box = area(tile.bbox);
    if (2 * box < area(shown)) continue;
    long long covered = 0;
    for (const ArtIRect &p : tile.pieces) covered += area(p);
    if (8 * (box - covered) > box) continue;
    tile.pieces.assign(1, tile.bbox);
  }
}

// The union of two microtiles' boxes, as art_uta_union joins them: an
// empty one (0) takes the other's.
inline ArtUtaBbox join_utiles(ArtUtaBbox a, ArtUtaBbox b) {
  if (a == 0) return b;
  if (b == 0) return a;
  return ART_UTA_BBOX_CONS(std::min(ART_UTA_BBOX_X0(a), ART_UTA_BBOX_X0(b)),
                           std::min(ART_UTA_BBOX_Y0(a), ART_UTA_BBOX_Y0(b)),
                           std::max(ART_UTA_BBOX_X1(a), ART_UTA_BBOX_X1(b)),
                           std::max(ART_UTA_BBOX_Y1(a), ART_UTA_BBOX_Y1(b)));
}

// Whether the array holds the microtiles from (tx0, ty0) up to, not
// including, (tx1, ty1).
inline bool uta_spans(const ArtUta *uta, int tx0, int ty0, int tx1, int ty1) {
  return tx0 >= uta->x0 && ty0 >= uta->y0 && tx1 <= uta->x0 + uta->width &&
         ty1 <= uta->y0 + uta->height;
}

// Adds the rectangle (not empty) to the microtile array in place, as the
// union of the array and art_uta_from_irect's array of the rectangle would
// hold it, when the array spans the rectangle's microtiles; false, and
// nothing changed, when it does not. A moved item asks for two rectangles:
// this spares each of them an array of its own.
inline bool add_irect_to_uta(ArtUta *uta, const ArtIRect &r) {
  const int tx0 = r.x0 >> ART_UTILE_SHIFT, ty0 = r.y0 >> ART_UTILE_SHIFT;
  const int tx1 = (r.x1 + ART_UTILE_SIZE - 1) >> ART_UTILE_SHIFT;
  const int ty1 = (r.y1 + ART_UTILE_SIZE - 1) >> ART_UTILE_SHIFT;
  if (!uta_spans(uta, tx0, ty0, tx1, ty1)) return false;
  constexpr int kMask = ART_UTILE_SIZE - 1;
  for (int ty = ty0; ty < ty1; ++ty) {
    int y0 = ty == ty0 ? r.y0 & kMask : 0;
    int y1 = ty == ty1 - 1 ? ((r.y1 - 1) & kMask) + 1 : ART_UTILE_SIZE;
    ArtUtaBbox *row = uta->utiles + (ty - uta->y0) * uta->width - uta->x0;
    for (int tx = tx0; tx < tx1; ++tx) {
      int x0 = tx == tx0 ? r.x0 & kMask : 0;
      int x1 = tx == tx1 - 1 ? ((r.x1 - 1) & kMask) + 1 : ART_UTILE_SIZE;
      row[tx] = join_utiles(row[tx], ART_UTA_BBOX_CONS(x0, y0, x1, y1));
    }
  }
  return true;
}

// Adds the microtiles of `area` to `uta` in place, as art_uta_union would
// join them, when `uta` spans them; false, and nothing changed, when it
// does not. Once the area waiting for repaint spans the window, as it soon
// does while many items move, each request costs its own microtiles only.
inline bool add_uta_to_uta(ArtUta *uta, const ArtUta *area) {
  if (!uta_spans(uta, area->x0, area->y0, area->x0 + area->width, area->y0 + area->height))
    return false;
  for (int y = 0; y < area->height; ++y) {
    const ArtUtaBbox *from = area->utiles + y * area->width;
    ArtUtaBbox *to = uta->utiles + (y + area->y0 - uta->y0) * uta->width + (area->x0 - uta->x0);
    for (int x = 0; x < area->width; ++x) to[x] = join_utiles(to[x], from[x]);
  }
  return true;
}

// The number of microtiles of the smallest array holding both arrays, as
// art_uta_union would allocate it; counted in 64 bits, as two arrays far
// apart span more than an int counts.
inline long long union_utiles(const ArtUta *a, const ArtUta *b) {
  long long x0 = std::min(a->x0, b->x0), y0 = std::min(a->y0, b->y0);
  long long x1 = std::max(a->x0 + a->width, b->x0 + b->width);
  long long y1 = std::max(a->y0 + a->height, b->y0 + b->height);
  return (x1 - x0) * (y1 - y0);
}

}  // namespace vorla_canvas

#endif
