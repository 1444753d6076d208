// The built-in stock images: the Tango pictures converted at build time,
// and the few drawn here from small recipes of shapes on a 24-unit grid
// (scaled to the image's size): pages, arrows, envelopes, books and letters.
// Pixels outside every shape are magenta, the stock images' transparent
// colour.

#include "vorla-stock-images.h"

#include <math.h>
#include <string.h>

#include <functional>
#include <map>
#include <string>
#include <utility>

#include "vorla-check.h"

namespace vorla::stock {
namespace {

// Channels stand in the order in which Canvas writes them to its pixels.
struct Colour {
  guchar r, g, b;
};

// Colours of the Tango palette, so the pictures drawn here sit well beside
// the Tango ones.
constexpr Colour kInk{46, 52, 54};
// No colour here may be 255, 0, 255: that is the transparent magenta, and a shape painted in it
// would become a hole.
constexpr Colour kPaper{250, 250, 248};
constexpr Colour kGrey{136, 138, 133};
constexpr Colour kLight{211, 215, 207};
constexpr Colour kRed{204, 0, 0};
constexpr Colour kGreen{78, 154, 6};
constexpr Colour kBlue{52, 101, 164};
constexpr Colour kSky{114, 159, 207};
constexpr Colour kYellow{237, 212, 0};
constexpr Colour kOrange{245, 121, 0};
constexpr Colour kBrown{143, 89, 2};
constexpr Colour kWhite{255, 255, 255};

// A position in grid units, x to the right and y downwards; fractions are allowed.
struct Point {
  double x, y;
};

// 5 x 7 letters for the icons that show text.
const std::map<char, const char *> &font() {
  // Each letter is one string of 35 characters, seven rows of five joined by the compiler. A row
  // of another length would shift all the rows below it, as glyph() finds cells by position alone.
  static const std::map<char, const char *> f = {
      {'A',
       ".###."
       "#...#"
       "#...#"
       "#####"
       "#...#"
       "#...#"
       "#...#"},
      {'B',
       "####."
       "#...#"
       "#...#"
       "####."
       "#...#"
       "#...#"
       "####."},
      {'C',
       ".###."
       "#...#"
       "#...."
       "#...."
       "#...."
       "#...#"
       ".###."},
      {'1',
       "..#.."
       ".##.."
       "..#.."
       "..#.."
       "..#.."
       "..#.."
       ".###."},
      {'2',
       ".###."
       "#...#"
       "....#"
       "...#."
       "..#.."
       ".#..."
       "#####"},
      {'3',
       "####."
       "....#"
       "....#"
       ".###."
       "....#"
       "....#"
       "####."},
  };
  return f;
}

// A square or oblong picture painted in grid units from 0 to 24 on both axes, whatever its size in
// pixels. Shapes overwrite what lies beneath without blending, so the order of calls decides what
// is seen; parts beyond the grid are simply not painted.
class Canvas {
 public:
  Canvas(int w, int h) : w_(w), h_(h), rgb_(size_t(w) * h * 3) {
    // Every pixel starts as transparent magenta, so what no shape touches stays see-through.
    for (size_t i = 0; i < rgb_.size(); i += 3) {
      rgb_[i] = 255;
      rgb_[i + 1] = 0;
      rgb_[i + 2] = 255;
    }
  }

  // Paints every pixel whose centre, in grid units, satisfies inside().
  void fill(const std::function<bool(double, double)> &inside, Colour c) {
    for (int y = 0; y < h_; ++y)
      for (int x = 0; x < w_; ++x) {
        // Sampling at the pixel's centre keeps shapes alike at all sizes: 48 pixels wide, column 0
        // gives u = 0.25 and column 47 gives 23.75.
        double u = (x + 0.5) * 24.0 / w_, v = (y + 0.5) * 24.0 / h_;
        if (!inside(u, v)) continue;
        guchar *p = &rgb_[(size_t(y) * w_ + x) * 3];
        p[0] = c.r;
        p[1] = c.g;
        p[2] = c.b;
      }
  }

  // The left and top edges belong to the rectangle, the right and bottom ones do not, so
  // rectangles that share an edge neither overlap nor leave a gap. At 24 pixels, x from 2 to 4
  // paints columns 2 and 3.
  void rect(double x0, double y0, double x1, double y1, Colour c) {
    fill([=](double u, double v) { return u >= x0 && u < x1 && v >= y0 && v < y1; }, c);
  }
  // The border lies wholly inside the given corners, t units thick; when 2t reaches the width or
  // height nothing is left open and the frame is solid.
  void frame(double x0, double y0, double x1, double y1, Colour c, double t = 1) {
    fill(
        [=](double u, double v) {
          bool out = u >= x0 && u < x1 && v >= y0 && v < y1;
          bool in = u >= x0 + t && u < x1 - t && v >= y0 + t && v < y1 - t;
          return out && !in;
        },
        c);
  }
  void box(double x0, double y0, double x1, double y1, Colour fillc, Colour edge = kInk) {
    rect(x0, y0, x1, y1, fillc);
    frame(x0, y0, x1, y1, edge);
  }
  // Paints the points within t / 2 of the segment, which gives round ends that let joined strokes
  // meet smoothly.
  void line(double x0, double y0, double x1, double y1, double t, Colour c) {
    fill(
        [=](double u, double v) {
          double dx = x1 - x0, dy = y1 - y0, len2 = dx * dx + dy * dy;
          // k is the place along the segment nearest the pixel, 0 at the start and 1 at the end. A
          // segment of no length would divide by zero; k = 0 makes it a dot instead.
          double k = len2 > 0 ? ((u - x0) * dx + (v - y0) * dy) / len2 : 0;
          k = k < 0 ? 0 : (k > 1 ? 1 : k);
          double ex = x0 + k * dx - u, ey = y0 + k * dy - v;
          return ex * ex + ey * ey <= t * t / 4;
        },
        c);
  }
  void disc(double cx, double cy, double r, Colour c) {
    fill([=](double u, double v) { return (u - cx) * (u - cx) + (v - cy) * (v - cy) <= r * r; }, c);
  }
  // A ring of thickness t, from angle a0 to a1 in degrees (0 east, 90 north).
  void arc(double cx, double cy, double r, double t, double a0, double a1, Colour c) {
    fill(
        [=](double u, double v) {
          double d = sqrt((u - cx) * (u - cx) + (v - cy) * (v - cy));
          // The band straddles r: radius 10 and thickness 2 cover distances 9 to 11.
          if (d < r - t / 2 || d > r + t / 2) return false;
          // A full circle must leave here: 0 and 360 both reduce to 0 below, and only the
          // direction due east would pass.
          if (a1 - a0 >= 360) return true;
          // cy - v turns the downward y axis round, so that 90 degrees points up.
          double a = atan2(cy - v, u - cx) * 180.0 / G_PI;
          if (a < 0) a += 360;
          // Adding 720 keeps fmod's result from going negative for angles down to -720. From -90
          // to 90 becomes lo = 270 and hi = 90; as lo > hi, the arc passes through 0 and either
          // bound suffices.
          double lo = fmod(a0 + 720, 360), hi = fmod(a1 + 720, 360);
          return lo <= hi ? (a >= lo && a <= hi) : (a >= lo || a <= hi);
        },
        c);
  }
  void ring(double cx, double cy, double r, double t, Colour c) { arc(cx, cy, r, t, 0, 360, c); }
  // Fills by the even-odd rule: a point is inside when a ray to its right crosses the outline an
  // odd number of times. The last point joins the first by itself, and an empty list paints
  // nothing.
  void poly(std::vector<Point> pts, Colour c) {
    fill(
        [pts](double u, double v) {
          bool in = false;
          for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
            // An edge counts only if its ends lie on different sides of v. This skips level edges,
            // which would divide by zero, and counts a corner shared by two edges correctly.
            if ((pts[i].y > v) != (pts[j].y > v) &&
                u < (pts[j].x - pts[i].x) * (v - pts[i].y) / (pts[j].y - pts[i].y) + pts[i].x)
              in = !in;
          }
          return in;
        },
        c);
  }
  // A letter of the 5 x 7 font with its top left at (x, y), cell size k.
  void glyph(char ch, double x, double y, double k, Colour c) {
    // A character the font lacks draws nothing, though text() still leaves its space.
    auto it = font().find(ch);
    if (it == font().end()) return;
    const char *rows = it->second;
    size_t n = strlen(rows);
    // Cell i is column i % 5 of row i / 5: i = 7 is column 2 of row 1.
    for (size_t i = 0; i < n; ++i)
      if (rows[i] == '#')
        rect(x + (i % 5) * k, y + double(i / 5) * k, x + (i % 5 + 1) * k, y + double(i / 5 + 1) * k,
             c);
  }
  // Each step is five cells and one blank. "ABC" from x = 1 with k = 1.2 starts its letters at 1,
  // 8.2 and 15.4 and ends at 21.4, inside the grid.
  void text(const char *s, double x, double y, double k, Colour c) {
    for (; *s; ++s, x += 6 * k) glyph(*s, x, y, k, c);
  }

  // Shapes that several icons share.
  void page(double x0, double y0, double x1, double y1) {
    // The folded corner takes a third of the width: a page from x = 3 to 21 has f = 6, its top
    // edge ending at 15.
    double f = (x1 - x0) / 3;
    // An ink shape with a smaller paper one over it leaves the outline; the flap comes last, over
    // both.
    poly({{x0, y0}, {x1 - f, y0}, {x1, y0 + f}, {x1, y1}, {x0, y1}}, kInk);
    poly({{x0 + 1, y0 + 1},
          {x1 - f - 0.5, y0 + 1},
          {x1 - 1, y0 + f + 0.5},
          {x1 - 1, y1 - 1},
          {x0 + 1, y1 - 1}},
         kPaper);
    poly({{x1 - f, y0}, {x1 - f, y0 + f}, {x1, y0 + f}}, kLight);
  }
  // An arrow pointing along (dx, dy) (one of the four directions) centred at
  // (cx, cy), len long.
  void arrow(double cx, double cy, int dx, int dy, double len, Colour c) {
    double h = len / 2, head = len * 0.45, w = len * 0.22, hw = len * 0.45;
    // The outline is laid out pointing right around the origin, with its tip at (h, 0), and then
    // turned.
    std::vector<Point> base = {{-h, -w},       {h - head, -w}, {h - head, -hw}, {h, 0},
                               {h - head, hw}, {h - head, w},  {-h, w}};
    std::vector<Point> pts;
    // The turn works only when one of dx and dy is 0 and the other 1 or -1. With (0, -1), centre
    // (12, 13) and len 12, the tip (6, 0) lands at (12, 7), pointing up.
    for (const Point &p : base) pts.push_back({cx + p.x * dx - p.y * dy, cy + p.x * dy + p.y * dx});
    poly(pts, kInk);
    std::vector<Point> inner;
    for (const Point &p : base) {
      // The coloured arrow is shrunk more across than along and moved 0.2 towards the tip, so an
      // ink rim remains round it.
      double ix = p.x * 0.8, iy = p.y * 0.6;
      inner.push_back({cx + ix * dx - iy * dy + dx * 0.2, cy + ix * dy + iy * dx + dy * 0.2});
    }
    poly(inner, c);
  }
  void envelope(double x0, double y0, double x1, double y1) {
    box(x0, y0, x1, y1, kPaper);
    // Both flap lines end one unit below the middle: for corners (2, 10) and (22, 22) they meet at
    // (12, 17).
    line(x0 + 0.5, y0 + 0.5, (x0 + x1) / 2, (y0 + y1) / 2 + 1, 1.2, kInk);
    line(x1 - 0.5, y0 + 0.5, (x0 + x1) / 2, (y0 + y1) / 2 + 1, 1.2, kInk);
  }
  void trash() {
    poly({{5, 7}, {19, 7}, {17.5, 22}, {6.5, 22}}, kInk);
    poly({{6, 8}, {18, 8}, {16.6, 21}, {7.4, 21}}, kGrey);
    // Three ribs, at x = 9, 12 and 15.
    for (double x = 9; x < 16; x += 3) rect(x, 10, x + 1, 19, kInk);
    box(3, 4, 21, 7, kLight);
    rect(10, 2, 14, 4, kInk);
  }
  void book(Colour c) {
    box(5, 2, 19, 22, c);
    rect(17, 3, 19, 21, kPaper);
    // The paper strip has covered the right border, so the frame is drawn again.
    frame(5, 2, 19, 22, kInk);
    rect(7, 2, 8, 22, kInk);
    rect(10, 6, 16, 8, kPaper);
  }
  void check_mark(Colour c, double t) {
    // Both strokes share the point (9, 18), where their round ends form the corner.
    line(4, 12, 9, 18, t, c);
    line(9, 18, 20, 5, t, c);
  }
  // A diagonal cross from (inset, inset) to the opposite corners.
  void cross(Colour c, double t, double inset = 5) {
    line(inset, inset, 24 - inset, 24 - inset, t, c);
    line(24 - inset, inset, inset, 24 - inset, t, c);
  }
  void trophy(Colour c) {
    poly({{5, 3}, {19, 3}, {17, 12}, {12, 14}, {7, 12}}, kInk);
    poly({{6, 4}, {18, 4}, {16.2, 11.3}, {12, 13}, {7.8, 11.3}}, c);
    // Each handle is the outer half of a ring, so it does not run across the cup.
    arc(5, 7, 3, 1.5, 90, 270, kInk);
    arc(19, 7, 3, 1.5, -90, 90, kInk);
    rect(11, 13, 13, 18, kInk);
    box(7, 18, 17, 22, kBrown);
  }

  // Moves the pixels out and leaves the canvas without its buffer: it must be the last call on a
  // canvas.
  BuiltinImage take() {
    BuiltinImage im;
    im.width = w_;
    im.height = h_;
    im.rgb = std::move(rgb_);
    return im;
  }

 private:
  int w_, h_;
  // Three bytes a pixel, rows from the top down with no padding, w_ * h_ * 3 in all.
  std::vector<guchar> rgb_;
};

using Recipe = std::function<void(Canvas &)>;

// The pictures drawn here, for the rows of the artwork table marked "own";
// the table gives their sizes.
const std::map<std::string, Recipe> &recipes() {
  // Keys must match the artwork table's names exactly, as builtin_image looks recipes up by them.
  // A recipe that draws nothing gives a wholly transparent image.
  static const std::map<std::string, Recipe> r = {
      {"Revert",
       [](Canvas &c) {
         c.page(4, 2, 20, 22);
         // Runs from east over north and west to south, leaving the lower right quarter open; the
         // arrow head sits at the east end.
         c.arc(12, 13, 5, 2, 0, 270, kRed);
         c.poly({{14, 5}, {20, 13}, {13, 13}}, kRed);
       }},
      {"Undelete",
       [](Canvas &c) {
         c.trash();
         c.arrow(12, 13, 0, -1, 12, kGreen);
       }},
      {"Close",
       [](Canvas &c) {
         c.box(2, 3, 22, 21, kPaper);
         c.rect(2, 3, 22, 7, kBlue);
         c.frame(2, 3, 22, 21, kInk);
         c.line(8, 10, 16, 18, 2.5, kRed);
         c.line(16, 10, 8, 18, 2.5, kRed);
       }},
      {"Scores", [](Canvas &c) { c.trophy(kYellow); }},
      {"Timer Stopped",
       [](Canvas &c) {
         c.disc(12, 12, 10, kPaper);
         c.ring(12, 12, 10, 2, kInk);
         c.line(12, 12, 12, 5, 1.5, kInk);
         c.line(12, 12, 17, 14, 1.5, kInk);
         c.disc(18, 18, 5, kRed);
         c.rect(15.5, 17, 20.5, 19, kWhite);
       }},
      {"Send Mail",
       [](Canvas &c) {
         c.envelope(2, 10, 22, 22);
         c.arrow(12, 6, 0, -1, 10, kBlue);
       }},
      {"Spellchecker",
       [](Canvas &c) {
         c.text("ABC", 1, 2, 1.2, kInk);
         c.line(7, 17, 11, 21, 2.5, kGreen);
         c.line(11, 21, 21, 10, 2.5, kGreen);
       }},
      {"Book Red", [](Canvas &c) { c.book(kRed); }},
      {"Book Green", [](Canvas &c) { c.book(kGreen); }},
      {"Book Blue", [](Canvas &c) { c.book(kBlue); }},
      {"Book Yellow", [](Canvas &c) { c.book(kYellow); }},
      {"Book Open",
       [](Canvas &c) {
         c.poly({{1, 5}, {11, 7}, {12, 8}, {13, 7}, {23, 5}, {23, 19}, {13, 21}, {11, 21}, {1, 19}},
                kInk);
         c.poly({{2, 6.2}, {11.3, 8}, {11.3, 20}, {2, 18.2}}, kPaper);
         c.poly({{12.7, 8}, {22, 6.2}, {22, 18.2}, {12.7, 20}}, kPaper);
         for (int i = 0; i < 3; ++i) {
           c.line(4, 10 + i * 3, 9.5, 11 + i * 3, 1, kGrey);
           c.line(14.5, 11 + i * 3, 20, 10 + i * 3, 1, kGrey);
         }
       }},
      {"Not",
       [](Canvas &c) {
         c.ring(12, 12, 9, 3.5, kRed);
         c.line(5.5, 5.5, 18.5, 18.5, 3.5, kRed);
       }},
      {"Convert",
       [](Canvas &c) {
         c.arrow(12, 7, 1, 0, 18, kBlue);
         c.arrow(12, 17, -1, 0, 18, kOrange);
       }},
      {"Multiple",
       [](Canvas &c) {
         // Each page covers part of the one before, so the front one is drawn last.
         c.page(2, 2, 14, 15);
         c.page(6, 5.5, 18, 18.5);
         c.page(10, 9, 22, 22);
       }},
      {"Index",
       [](Canvas &c) {
         c.page(3, 2, 21, 22);
         for (int i = 0; i < 4; ++i) {
           c.disc(7, 8 + i * 3.5, 1, kInk);
           c.rect(9.5, 7.5 + i * 3.5, 17, 8.5 + i * 3.5, kGrey);
         }
       }},
      {"Table Borders",
       [](Canvas &c) {
         c.rect(2, 2, 22, 22, kPaper);
         c.frame(2, 2, 22, 22, kInk, 2);
         c.rect(11, 2, 13, 22, kInk);
         c.rect(2, 11, 22, 13, kInk);
       }},
      {"Table Fill",
       [](Canvas &c) {
         c.rect(2, 2, 22, 22, kPaper);
         c.rect(2, 2, 12, 12, kSky);
         c.rect(12, 12, 22, 22, kSky);
         // The grid lines come after the two filled quarters, whose edges they cover.
         c.frame(2, 2, 22, 22, kInk);
         c.rect(11.5, 2, 12.5, 22, kInk);
         c.rect(2, 11.5, 22, 12.5, kInk);
       }},
      {"Text Bulleted List",
       [](Canvas &c) {
         for (int i = 0; i < 3; ++i) {
           c.disc(5, 5 + i * 7, 2, kBlue);
           c.rect(9, 4 + i * 7, 22, 6 + i * 7, kInk);
         }
       }},
      {"Text Numbered List",
       [](Canvas &c) {
         c.glyph('1', 1, 1, 1, kBlue);
         c.glyph('2', 1, 9, 1, kBlue);
         c.glyph('3', 1, 17, 1, kBlue);
         // The bars are centred on the digits: a digit from y = 1 to 8 has its middle at 4.5, as
         // has the bar from 3.5 to 5.5.
         for (int i = 0; i < 3; ++i) c.rect(9, 3.5 + i * 8, 22, 5.5 + i * 8, kInk);
       }},
      {"Button_Ok", [](Canvas &c) { c.check_mark(kGreen, 4); }},
      {"Button_Apply",
       [](Canvas &c) {
         c.page(2, 2, 16, 20);
         c.check_mark(kGreen, 3.5);
       }},
      {"Button_Close",
       [](Canvas &c) {
         c.box(2, 2, 22, 22, kLight);
         c.cross(kInk, 3);
       }},
      {"Button_Yes",
       [](Canvas &c) {
         c.disc(12, 12, 11, kGreen);
         c.check_mark(kWhite, 3);
       }},
      {"Button_No",
       [](Canvas &c) {
         c.disc(12, 12, 11, kRed);
         c.cross(kWhite, 3, 7);
       }},
      {"Menu_", [](Canvas &) {}},
      {"Menu_Scores", [](Canvas &c) { c.trophy(kOrange); }},
  };
  return r;
}

}  // namespace

// The first call builds all the images, and later ones only look up. The result belongs to the
// map, which is not changed or freed afterwards, so callers may keep the pointer but must not free
// it. An unknown name gives null; name itself must not be null.
const BuiltinImage *builtin_image(const char *name) {
  static std::map<std::string, BuiltinImage> *images = nullptr;
  if (!images) {
    images = new std::map<std::string, BuiltinImage>();
    for (size_t i = 0; i < kArtworkRowCount; ++i) {
      const ArtworkRow &row = kArtworkRows[i];
      BuiltinImage &image = (*images)[row.name];
      if (row.rgb) {
        image.width = image.height = row.size;
        // Converted pictures are square, so 24 pixels a side means 24 * 24 * 3 = 1728 bytes,
        // copied from the table.
        image.rgb.assign(row.rgb, row.rgb + size_t(row.size) * row.size * 3);
        continue;
      }
      // A row marked "own" without a recipe is a fault of the build.
      auto recipe = recipes().find(row.name);
      vorla_assert(recipe != recipes().end());
      Canvas canvas(row.size, row.size);
      recipe->second(canvas);
      image = canvas.take();
    }
  }
  auto it = images->find(name);
  return it == images->end() ? nullptr : &it->second;
}

}  // namespace vorla::stock
