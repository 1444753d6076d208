// The painting of an anti-aliased item's sorted vector path into a tile's
// RGB buffer. Each pixel takes the colour in the share of its area the
// path covers: every segment of the path leaves, in each pixel cell of
// each row it crosses, the signed area right of it and the height it
// spans, and the sums of these along a row give each pixel's cover. Only
// the rectangle asked for is visited; parts of the path left of it count
// as covering its left edge, parts right of it are dropped.
//
// The areas are exact but for the corners an edge cuts off where it
// starts or turns inside a row, which count as libart counts them, and the
// colours are composed as libart composes them: a canvas drawn this way
// shows the pixels it showed when libart painted it.
//
// Pure code over libart's records: no GDK call, no display.
#ifndef VORLA_CANVAS_COVERAGE_H
#define VORLA_CANVAS_COVERAGE_H

#include <libart_lgpl/art_misc.h>
#include <libart_lgpl/art_svp.h>

namespace vorla_canvas {

// Paints the path over the rectangle (x0, y0)-(x1, y1), canvas pixels,
// right and bottom exclusive, whose top left pixel is at buf and whose rows
// are rowstride bytes apart. The path covers where its winding count is
// not zero (the segments' directions add up to it).
//
// paint_svp_over_bg: the opaque colour rgb (0xRRGGBB) mixed with the
// background colour bg by each pixel's cover. The pixels must hold the
// background already: pixels the path misses are left as they are.
void paint_svp_over_bg(const ArtSVP *svp, int x0, int y0, int x1, int y1, art_u32 rgb, art_u32 bg,
                       art_u8 *buf, int rowstride);

// paint_svp_blend: the colour rgba (0xRRGGBBAA) blended over what the
// pixels hold, by its alpha times each pixel's cover.
void paint_svp_blend(const ArtSVP *svp, int x0, int y0, int x1, int y1, art_u32 rgba, art_u8 *buf,
                     int rowstride);

}  // namespace vorla_canvas

#endif
