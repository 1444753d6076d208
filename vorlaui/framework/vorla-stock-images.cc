// The built-in stock images, drawn for this library from small recipes of
// shapes on a 24-unit grid (scaled to the image's size): pages, folders,
// arrows, envelopes, books and letters. Pixels outside every shape are
// magenta, the stock images' transparent colour.

#include "vorla-stock-images.h"

#include <math.h>
#include <string.h>

#include <functional>
#include <map>
#include <string>
#include <utility>

namespace vorla::stock {
namespace {

struct Colour {
  guchar r, g, b;
};

constexpr Colour kInk{46, 52, 54};
constexpr Colour kPaper{250, 250, 248};
constexpr Colour kGrey{150, 155, 150};
constexpr Colour kLight{211, 215, 207};
constexpr Colour kRed{204, 20, 20};
constexpr Colour kGreen{60, 150, 30};
constexpr Colour kBlue{40, 90, 180};
constexpr Colour kSky{120, 170, 230};
constexpr Colour kYellow{240, 200, 40};
constexpr Colour kOrange{230, 120, 20};
constexpr Colour kBrown{140, 90, 40};
constexpr Colour kPurple{120, 70, 150};
constexpr Colour kWhite{255, 255, 255};
constexpr Colour kBlack{0, 0, 0};

struct Point {
  double x, y;
};

// 5 x 7 letters for the icons that show text.
const std::map<char, const char *> &font() {
  static const std::map<char, const char *> f = {
      {'?', ".###."
             "#...#"
             "....#"
             "...#."
             "..#.."
             "....."
             "..#.."},
      {'A', ".###."
             "#...#"
             "#...#"
             "#####"
             "#...#"
             "#...#"
             "#...#"},
      {'B', "####."
             "#...#"
             "#...#"
             "####."
             "#...#"
             "#...#"
             "####."},
      {'C', ".###."
             "#...#"
             "#...."
             "#...."
             "#...."
             "#...#"
             ".###."},
      {'I', ".###."
             "..#.."
             "..#.."
             "..#.."
             "..#.."
             "..#.."
             ".###."},
      {'U', "#...#"
             "#...#"
             "#...#"
             "#...#"
             "#...#"
             "#...#"
             ".###."},
      {'S', ".####"
             "#...."
             "#...."
             ".###."
             "....#"
             "....#"
             "####."},
      {'i', "..#.."
             "....."
             ".##.."
             "..#.."
             "..#.."
             "..#.."
             ".###."},
      {'a', "....."
             "....."
             ".###."
             "....#"
             ".####"
             "#...#"
             ".####"},
      {'1', "..#.."
             ".##.."
             "..#.."
             "..#.."
             "..#.."
             "..#.."
             ".###."},
      {'2', ".###."
             "#...#"
             "....#"
             "...#."
             "..#.."
             ".#..."
             "#####"},
      {'3', "####."
             "....#"
             "....#"
             ".###."
             "....#"
             "....#"
             "####."},
      {'T', "#####"
             "..#.."
             "..#.."
             "..#.."
             "..#.."
             "..#.."
             "..#.."},
      {'>', "#...."
             ".#..."
             "..#.."
             "...#."
             "..#.."
             ".#..."
             "#...."},
  };
  return f;
}

class Canvas {
 public:
  Canvas(int w, int h) : w_(w), h_(h), rgb_(size_t(w) * h * 3) {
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
        double u = (x + 0.5) * 24.0 / w_, v = (y + 0.5) * 24.0 / h_;
        if (!inside(u, v)) continue;
        guchar *p = &rgb_[(size_t(y) * w_ + x) * 3];
        p[0] = c.r;
        p[1] = c.g;
        p[2] = c.b;
      }
  }

  void rect(double x0, double y0, double x1, double y1, Colour c) {
    fill([=](double u, double v) { return u >= x0 && u < x1 && v >= y0 && v < y1; }, c);
  }
  void frame(double x0, double y0, double x1, double y1, Colour c, double t = 1) {
    fill([=](double u, double v) {
      bool out = u >= x0 && u < x1 && v >= y0 && v < y1;
      bool in = u >= x0 + t && u < x1 - t && v >= y0 + t && v < y1 - t;
      return out && !in;
    }, c);
  }
  void box(double x0, double y0, double x1, double y1, Colour fillc, Colour edge = kInk) {
    rect(x0, y0, x1, y1, fillc);
    frame(x0, y0, x1, y1, edge);
  }
  void line(double x0, double y0, double x1, double y1, double t, Colour c) {
    fill([=](double u, double v) {
      double dx = x1 - x0, dy = y1 - y0, len2 = dx * dx + dy * dy;
      double k = len2 > 0 ? ((u - x0) * dx + (v - y0) * dy) / len2 : 0;
      k = k < 0 ? 0 : (k > 1 ? 1 : k);
      double ex = x0 + k * dx - u, ey = y0 + k * dy - v;
      return ex * ex + ey * ey <= t * t / 4;
    }, c);
  }
  void disc(double cx, double cy, double r, Colour c) {
    fill([=](double u, double v) { return (u - cx) * (u - cx) + (v - cy) * (v - cy) <= r * r; },
         c);
  }
  // A ring of thickness t, from angle a0 to a1 in degrees (0 east, 90 north).
  void arc(double cx, double cy, double r, double t, double a0, double a1, Colour c) {
    fill([=](double u, double v) {
      double d = sqrt((u - cx) * (u - cx) + (v - cy) * (v - cy));
      if (d < r - t / 2 || d > r + t / 2) return false;
      if (a1 - a0 >= 360) return true;
      double a = atan2(cy - v, u - cx) * 180.0 / G_PI;
      if (a < 0) a += 360;
      double lo = fmod(a0 + 720, 360), hi = fmod(a1 + 720, 360);
      return lo <= hi ? (a >= lo && a <= hi) : (a >= lo || a <= hi);
    }, c);
  }
  void ring(double cx, double cy, double r, double t, Colour c) { arc(cx, cy, r, t, 0, 360, c); }
  void poly(std::vector<Point> pts, Colour c) {
    fill([pts](double u, double v) {
      bool in = false;
      for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
        if ((pts[i].y > v) != (pts[j].y > v) &&
            u < (pts[j].x - pts[i].x) * (v - pts[i].y) / (pts[j].y - pts[i].y) + pts[i].x)
          in = !in;
      }
      return in;
    }, c);
  }
  // A letter of the 5 x 7 font with its top left at (x, y), cell size k.
  void glyph(char ch, double x, double y, double k, Colour c) {
    auto it = font().find(ch);
    if (it == font().end()) return;
    const char *rows = it->second;
    size_t n = strlen(rows);
    for (size_t i = 0; i < n; ++i)
      if (rows[i] == '#') rect(x + (i % 5) * k, y + double(i / 5) * k, x + (i % 5 + 1) * k,
                               y + double(i / 5 + 1) * k, c);
  }
  void text(const char *s, double x, double y, double k, Colour c) {
    for (; *s; ++s, x += 6 * k) glyph(*s, x, y, k, c);
  }

  // Shapes that many icons share.
  void page(double x0, double y0, double x1, double y1) {
    double f = (x1 - x0) / 3;
    poly({{x0, y0}, {x1 - f, y0}, {x1, y0 + f}, {x1, y1}, {x0, y1}}, kInk);
    poly({{x0 + 1, y0 + 1}, {x1 - f - 0.5, y0 + 1}, {x1 - 1, y0 + f + 0.5}, {x1 - 1, y1 - 1},
          {x0 + 1, y1 - 1}},
         kPaper);
    poly({{x1 - f, y0}, {x1 - f, y0 + f}, {x1, y0 + f}}, kLight);
  }
  void lines(double x0, double y0, double x1, int n, double gap, Colour c = kGrey) {
    for (int i = 0; i < n; ++i) rect(x0, y0 + i * gap, x1, y0 + i * gap + 1, c);
  }
  // An arrow pointing along (dx, dy) (one of the four directions) centred at
  // (cx, cy), len long.
  void arrow(double cx, double cy, int dx, int dy, double len, Colour c) {
    double h = len / 2, head = len * 0.45, w = len * 0.22, hw = len * 0.45;
    std::vector<Point> base = {{-h, -w}, {h - head, -w}, {h - head, -hw}, {h, 0},
                               {h - head, hw}, {h - head, w}, {-h, w}};
    std::vector<Point> pts;
    for (const Point &p : base)
      pts.push_back({cx + p.x * dx - p.y * dy, cy + p.x * dy + p.y * dx});
    poly(pts, kInk);
    std::vector<Point> inner;
    for (const Point &p : base) {
      double ix = p.x * 0.8, iy = p.y * 0.6;
      inner.push_back({cx + ix * dx - iy * dy + dx * 0.2, cy + ix * dy + iy * dx + dy * 0.2});
    }
    poly(inner, c);
  }
  void bar(double cx, double cy, int dx, int dy, double len, Colour c) {
    if (dx) rect(cx - 1.5, cy - len / 2, cx + 1.5, cy + len / 2, c);
    if (dy) rect(cx - len / 2, cy - 1.5, cx + len / 2, cy + 1.5, c);
  }
  void envelope(double x0, double y0, double x1, double y1) {
    box(x0, y0, x1, y1, kPaper);
    line(x0 + 0.5, y0 + 0.5, (x0 + x1) / 2, (y0 + y1) / 2 + 1, 1.2, kInk);
    line(x1 - 0.5, y0 + 0.5, (x0 + x1) / 2, (y0 + y1) / 2 + 1, 1.2, kInk);
  }
  void folder(bool open) {
    poly({{2, 6}, {9, 6}, {11, 8}, {21, 8}, {21, 20}, {2, 20}}, kInk);
    poly({{3, 7}, {8.5, 7}, {10.5, 9}, {20, 9}, {20, 19}, {3, 19}}, kYellow);
    if (open) {
      poly({{5, 11}, {23, 11}, {20, 20}, {2, 20}}, kInk);
      poly({{6, 12}, {21.6, 12}, {19.3, 19}, {3.4, 19}}, {250, 225, 110});
    }
  }
  void magnifier(double cx, double cy, double r) {
    disc(cx, cy, r, {220, 235, 250});
    ring(cx, cy, r, 2, kInk);
    line(cx + r * 0.7, cy + r * 0.7, cx + r * 1.8, cy + r * 1.8, 3, kBrown);
  }
  void trash(bool full) {
    poly({{5, 7}, {19, 7}, {17.5, 22}, {6.5, 22}}, kInk);
    poly({{6, 8}, {18, 8}, {16.6, 21}, {7.4, 21}}, kGrey);
    for (double x = 9; x < 16; x += 3) rect(x, 10, x + 1, 19, kInk);
    box(3, 4, 21, 7, kLight);
    rect(10, 2, 14, 4, kInk);
    if (full) {
      poly({{7, 4}, {11, 0.5}, {15, 3}, {17, 4}}, kPaper);
      line(7, 4, 11, 0.5, 1, kInk);
      line(11, 0.5, 17, 4, 1, kInk);
    }
  }
  void book(Colour c) {
    box(5, 2, 19, 22, c);
    rect(17, 3, 19, 21, kPaper);
    frame(5, 2, 19, 22, kInk);
    rect(7, 2, 8, 22, kInk);
    rect(10, 6, 16, 8, kPaper);
  }
  void clock(bool stopped) {
    disc(12, 12, 10, kPaper);
    ring(12, 12, 10, 2, kInk);
    line(12, 12, 12, 5, 1.5, kInk);
    line(12, 12, 17, 14, 1.5, kInk);
    if (stopped) {
      disc(18, 18, 5, kRed);
      rect(15.5, 17, 20.5, 19, kWhite);
    }
  }
  void curved_arrow(bool left) {
    if (left) {
      arc(13, 14, 7, 3, -90, 150, kBlue);
      poly({{1, 9}, {11, 9}, {6, 16}}, kBlue);
    } else {
      arc(11, 14, 7, 3, 30, 270, kBlue);
      poly({{23, 9}, {13, 9}, {18, 16}}, kBlue);
    }
  }
  void align(int mode) {
    box(2, 2, 22, 22, kPaper, kGrey);
    const double widths[] = {16, 10, 14, 8, 16};
    for (int i = 0; i < 5; ++i) {
      double w = mode == 3 ? 16 : widths[i];
      double x0 = mode == 0 ? 4 : mode == 1 ? 20 - w : 12 - w / 2;
      rect(x0, 4 + i * 3.6, x0 + w, 6 + i * 3.6, kInk);
    }
  }
  // Text lines, the inner ones indented, with an arrow into or out of the
  // indent.
  void indent(int dir) {
    for (int i = 0; i < 5; ++i) rect(i % 4 ? 10 : 2, 3 + i * 4, 22, 5 + i * 4, kInk);
    arrow(5, 13, dir, 0, 7, kBlue);
  }
  void check_mark(Colour c, double t) {
    line(4, 12, 9, 18, t, c);
    line(9, 18, 20, 5, t, c);
  }
  void cross(Colour c, double t) {
    line(5, 5, 19, 19, t, c);
    line(19, 5, 5, 19, t, c);
  }
  void trophy(Colour c) {
    poly({{5, 3}, {19, 3}, {17, 12}, {12, 14}, {7, 12}}, kInk);
    poly({{6, 4}, {18, 4}, {16.2, 11.3}, {12, 13}, {7.8, 11.3}}, c);
    arc(5, 7, 3, 1.5, 90, 270, kInk);
    arc(19, 7, 3, 1.5, -90, 90, kInk);
    rect(11, 13, 13, 18, kInk);
    box(7, 18, 17, 22, kBrown);
  }

  BuiltinImage take() {
    BuiltinImage im;
    im.width = w_;
    im.height = h_;
    im.rgb = std::move(rgb_);
    return im;
  }

 private:
  int w_, h_;
  std::vector<guchar> rgb_;
};

using Recipe = std::function<void(Canvas &)>;

struct Row {
  const char *name;
  int size;
  Recipe draw;
};

std::vector<Row> recipes() {
  return {
      {"New", 24, [](Canvas &c) { c.page(4, 2, 20, 22); c.disc(18, 5, 3, kYellow); }},
      {"Save", 24, [](Canvas &c) {
         c.box(3, 3, 21, 21, kBlue);
         c.box(6, 3, 18, 11, kPaper);
         c.box(7, 15, 17, 21, kLight);
         c.rect(13, 16, 15, 20, kInk);
       }},
      {"Save As", 24, [](Canvas &c) {
         c.box(2, 5, 18, 21, kBlue);
         c.box(5, 5, 15, 11, kPaper);
         c.box(6, 15, 14, 21, kLight);
         c.line(13, 15, 22, 3, 3.5, kInk);
         c.line(13.5, 14.5, 21.5, 3.5, 2, kYellow);
       }},
      {"Revert", 24, [](Canvas &c) {
         c.page(4, 2, 20, 22);
         c.arc(12, 13, 5, 2, 0, 270, kRed);
         c.poly({{14, 5}, {20, 13}, {13, 13}}, kRed);
       }},
      {"Cut", 24, [](Canvas &c) {
         c.line(7, 2, 15, 15, 2, kGrey);
         c.line(17, 2, 9, 15, 2, kGrey);
         c.ring(7, 18, 3.5, 2, kRed);
         c.ring(17, 18, 3.5, 2, kRed);
       }},
      {"Help", 24, [](Canvas &c) {
         c.disc(12, 12, 11, kInk);
         c.disc(12, 12, 10, kBlue);
         c.glyph('?', 7, 5, 2, kWhite);
       }},
      {"Print", 24, [](Canvas &c) {
         c.box(6, 2, 18, 10, kPaper);
         c.box(2, 9, 22, 18, kGrey);
         c.rect(17, 11, 19, 13, kGreen);
         c.box(6, 15, 18, 22, kPaper);
         c.lines(8, 17, 16, 2, 2);
       }},
      {"Search", 24, [](Canvas &c) { c.magnifier(10, 10, 6.5); }},
      {"Search/Replace", 24, [](Canvas &c) {
         c.magnifier(8, 8, 5.5);
         c.arrow(17, 19, 1, 0, 12, kGreen);
       }},
      {"Back", 24, [](Canvas &c) { c.arrow(12, 12, -1, 0, 20, kGreen); }},
      {"Forward", 24, [](Canvas &c) { c.arrow(12, 12, 1, 0, 20, kGreen); }},
      {"First", 24, [](Canvas &c) {
         c.bar(4, 12, 1, 0, 16, kInk);
         c.arrow(14, 12, -1, 0, 16, kGreen);
       }},
      {"Last", 24, [](Canvas &c) {
         c.bar(20, 12, 1, 0, 16, kInk);
         c.arrow(10, 12, 1, 0, 16, kGreen);
       }},
      {"Home", 24, [](Canvas &c) {
         c.poly({{12, 1.5}, {23, 12}, {1, 12}}, kRed);
         c.box(4, 11, 20, 22, kPaper);
         c.box(10, 14, 15, 22, kBrown);
       }},
      {"Stop", 24, [](Canvas &c) {
         c.poly({{8, 1}, {16, 1}, {23, 8}, {23, 16}, {16, 23}, {8, 23}, {1, 16}, {1, 8}}, kInk);
         c.poly({{8.5, 2}, {15.5, 2}, {22, 8.5}, {22, 15.5}, {15.5, 22}, {8.5, 22}, {2, 15.5},
                 {2, 8.5}},
                kRed);
         c.rect(6, 10.5, 18, 13.5, kWhite);
       }},
      {"Refresh", 24, [](Canvas &c) {
         c.arc(12, 12, 8, 3, 60, 360, kGreen);
         c.poly({{13, 1}, {21, 5}, {14, 10}}, kGreen);
       }},
      {"Undelete", 24, [](Canvas &c) {
         c.trash(false);
         c.arrow(12, 13, 0, -1, 12, kGreen);
       }},
      {"Open", 24, [](Canvas &c) { c.folder(true); }},
      {"Close", 24, [](Canvas &c) {
         c.box(2, 3, 22, 21, kPaper);
         c.rect(2, 3, 22, 7, kBlue);
         c.frame(2, 3, 22, 21, kInk);
         c.line(8, 10, 16, 18, 2.5, kRed);
         c.line(16, 10, 8, 18, 2.5, kRed);
       }},
      {"Copy", 24, [](Canvas &c) {
         c.page(2, 2, 15, 17);
         c.page(9, 7, 22, 22);
       }},
      {"Paste", 24, [](Canvas &c) {
         c.box(3, 3, 19, 22, kBrown);
         c.box(8, 1, 14, 5, kGrey);
         c.page(9, 8, 22, 23);
       }},
      {"Properties", 24, [](Canvas &c) {
         c.page(4, 2, 20, 22);
         for (int i = 0; i < 4; ++i) {
           c.rect(7, 7 + i * 3.5, 9, 9 + i * 3.5, kBlue);
           c.rect(10.5, 7.5 + i * 3.5, 17, 8.5 + i * 3.5, kGrey);
         }
       }},
      {"Preferences", 24, [](Canvas &c) {
         for (int a = 0; a < 360; a += 45) {
           double r = a * G_PI / 180;
           c.line(12, 12, 12 + 10 * cos(r), 12 - 10 * sin(r), 4, kInk);
         }
         c.disc(12, 12, 7.5, kGrey);
         c.disc(12, 12, 3, kPaper);
       }},
      {"Scores", 20, [](Canvas &c) { c.trophy(kYellow); }},
      {"Undo", 24, [](Canvas &c) { c.curved_arrow(true); }},
      {"Redo", 24, [](Canvas &c) { c.curved_arrow(false); }},
      {"Timer", 24, [](Canvas &c) { c.clock(false); }},
      {"Timer Stopped", 24, [](Canvas &c) { c.clock(true); }},
      {"Mail", 24, [](Canvas &c) { c.envelope(2, 6, 22, 19); }},
      {"Receive Mail", 24, [](Canvas &c) {
         c.envelope(2, 10, 22, 22);
         c.arrow(12, 6, 0, 1, 10, kGreen);
       }},
      {"Send Mail", 24, [](Canvas &c) {
         c.envelope(2, 10, 22, 22);
         c.arrow(12, 6, 0, -1, 10, kBlue);
       }},
      {"Reply to Mail", 24, [](Canvas &c) {
         c.envelope(6, 8, 23, 21);
         c.arrow(7, 6, -1, 0, 12, kOrange);
       }},
      {"Forward Mail", 24, [](Canvas &c) {
         c.envelope(1, 8, 18, 21);
         c.arrow(17, 6, 1, 0, 12, kBlue);
       }},
      {"New Mail", 24, [](Canvas &c) {
         c.envelope(2, 8, 20, 21);
         c.poly({{19, 1}, {20.5, 5}, {24, 5}, {21, 7.5}, {22.5, 11}, {19, 9}, {15.5, 11},
                 {17, 7.5}, {14, 5}, {17.5, 5}},
                kYellow);
       }},
      {"Trash", 24, [](Canvas &c) { c.trash(false); }},
      {"Trash Full", 24, [](Canvas &c) { c.trash(true); }},
      {"Spellchecker", 24, [](Canvas &c) {
         c.text("ABC", 1, 2, 1.2, kInk);
         c.line(7, 17, 11, 21, 2.5, kGreen);
         c.line(11, 21, 21, 10, 2.5, kGreen);
       }},
      {"Microphone", 24, [](Canvas &c) {
         c.disc(12, 6, 4.5, kGrey);
         c.rect(7.5, 6, 16.5, 12, kGrey);
         c.disc(12, 12, 4.5, kGrey);
         c.arc(12, 12, 6.5, 1.5, 180, 360, kInk);
         c.rect(11, 18, 13, 21, kInk);
         c.rect(7, 21, 17, 23, kInk);
       }},
      {"Volume", 24, [](Canvas &c) {
         c.poly({{2, 9}, {7, 9}, {13, 3}, {13, 21}, {7, 15}, {2, 15}}, kInk);
         c.arc(12, 12, 5, 1.5, -50, 50, kBlue);
         c.arc(12, 12, 9, 1.5, -50, 50, kBlue);
       }},
      {"Midi", 24, [](Canvas &c) {
         c.box(1, 5, 23, 19, kPaper);
         for (double x = 4; x < 22; x += 3) c.rect(x, 5, x + 1, 19, kInk);
         for (double x = 3.5; x < 21; x += 6) c.rect(x, 5, x + 2, 13, kInk);
       }},
      {"Line In", 24, [](Canvas &c) {
         c.rect(2, 10, 10, 14, kGrey);
         c.box(10, 7, 16, 17, kInk, kInk);
         c.rect(16, 9, 22, 11, kGrey);
         c.rect(16, 13, 22, 15, kGrey);
       }},
      {"Cdrom", 24, [](Canvas &c) {
         c.disc(12, 12, 11, kInk);
         c.disc(12, 12, 10, kLight);
         c.arc(12, 12, 6, 3, 20, 80, kSky);
         c.arc(12, 12, 6, 3, 200, 260, kYellow);
         c.disc(12, 12, 3, kInk);
         c.disc(12, 12, 2, {255, 0, 255});
       }},
      {"Book Red", 24, [](Canvas &c) { c.book(kRed); }},
      {"Book Green", 24, [](Canvas &c) { c.book(kGreen); }},
      {"Book Blue", 24, [](Canvas &c) { c.book(kBlue); }},
      {"Book Yellow", 24, [](Canvas &c) { c.book(kYellow); }},
      {"Book Open", 24, [](Canvas &c) {
         c.poly({{1, 5}, {11, 7}, {12, 8}, {13, 7}, {23, 5}, {23, 19}, {13, 21}, {11, 21}, {1, 19}},
                kInk);
         c.poly({{2, 6.2}, {11.3, 8}, {11.3, 20}, {2, 18.2}}, kPaper);
         c.poly({{12.7, 8}, {22, 6.2}, {22, 18.2}, {12.7, 20}}, kPaper);
         for (int i = 0; i < 3; ++i) {
           c.line(4, 10 + i * 3, 9.5, 11 + i * 3, 1, kGrey);
           c.line(14.5, 11 + i * 3, 20, 10 + i * 3, 1, kGrey);
         }
       }},
      {"Not", 20, [](Canvas &c) {
         c.ring(12, 12, 9, 3.5, kRed);
         c.line(5.5, 5.5, 18.5, 18.5, 3.5, kRed);
       }},
      {"Convert", 24, [](Canvas &c) {
         c.arrow(12, 7, 1, 0, 18, kBlue);
         c.arrow(12, 17, -1, 0, 18, kOrange);
       }},
      {"Jump To", 24, [](Canvas &c) {
         c.page(10, 4, 23, 22);
         c.arc(10, 16, 7, 2.5, 90, 180, kGreen);
         c.poly({{9, 5}, {15, 9}, {9, 13}}, kGreen);
       }},
      {"Multiple", 32, [](Canvas &c) {
         c.page(2, 2, 14, 15);
         c.page(6, 5.5, 18, 18.5);
         c.page(10, 9, 22, 22);
       }},
      {"Quit", 20, [](Canvas &c) {
         c.box(3, 2, 14, 22, kBrown);
         c.disc(11.5, 12, 1.2, kYellow);
         c.arrow(17, 12, 1, 0, 12, kRed);
       }},
      {"About", 16, [](Canvas &c) {
         c.disc(12, 12, 11.5, kInk);
         c.disc(12, 12, 10, kBlue);
         c.glyph('i', 6, 4, 2.4, kWhite);
       }},
      {"Up", 24, [](Canvas &c) { c.arrow(12, 12, 0, -1, 20, kGreen); }},
      {"Down", 24, [](Canvas &c) { c.arrow(12, 12, 0, 1, 20, kGreen); }},
      {"Top", 24, [](Canvas &c) {
         c.bar(12, 4, 0, 1, 16, kInk);
         c.arrow(12, 14, 0, -1, 16, kGreen);
       }},
      {"Bottom", 24, [](Canvas &c) {
         c.bar(12, 20, 0, 1, 16, kInk);
         c.arrow(12, 10, 0, 1, 16, kGreen);
       }},
      {"Attach", 24, [](Canvas &c) {
         c.arc(12, 6, 4, 1.5, 0, 180, kGrey);
         c.rect(7.25, 6, 8.75, 18, kGrey);
         c.rect(15.25, 6, 16.75, 15, kGrey);
         c.arc(10.5, 18, 2.5, 1.5, 180, 360, kGrey);
         c.rect(12.25, 8, 13.75, 18, kGrey);
       }},
      {"Font", 24, [](Canvas &c) {
         c.glyph('A', 1, 3, 2.4, kInk);
         c.glyph('a', 14, 12, 1.6, kRed);
       }},
      {"Index", 24, [](Canvas &c) {
         c.page(3, 2, 21, 22);
         for (int i = 0; i < 4; ++i) {
           c.disc(7, 8 + i * 3.5, 1, kInk);
           c.rect(9.5, 7.5 + i * 3.5, 17, 8.5 + i * 3.5, kGrey);
         }
       }},
      {"Exec", 24, [](Canvas &c) {
         c.box(1, 3, 23, 21, kBlack, kGrey);
         c.glyph('>', 4, 6, 1.4, kGreen);
         c.rect(12, 14, 19, 16, kGreen);
       }},
      {"Left", 24, [](Canvas &c) { c.align(0); }},
      {"Right", 24, [](Canvas &c) { c.align(1); }},
      {"Center", 24, [](Canvas &c) { c.align(2); }},
      {"Justify", 24, [](Canvas &c) { c.align(3); }},
      {"Bold", 24, [](Canvas &c) {
         c.glyph('B', 5, 2.5, 2.8, kInk);
         c.glyph('B', 5.6, 2.5, 2.8, kInk);
       }},
      {"Italic", 24, [](Canvas &c) {
         c.line(9, 20, 14, 4, 2.8, kInk);
         c.rect(9, 3, 18, 5, kInk);
         c.rect(5, 19, 14, 21, kInk);
       }},
      {"Underline", 24, [](Canvas &c) {
         c.glyph('U', 5, 1, 2.8, kInk);
         c.rect(4, 21, 20, 23, kBlue);
       }},
      {"Strikeout", 24, [](Canvas &c) {
         c.glyph('S', 5, 2.5, 2.8, kInk);
         c.rect(3, 11, 21, 13, kRed);
       }},
      // Labelled toolbar icons.
      {"Add", 24, [](Canvas &c) {
         c.rect(10, 3, 14, 21, kGreen);
         c.rect(3, 10, 21, 14, kGreen);
       }},
      {"Clear", 24, [](Canvas &c) {
         c.poly({{2, 16}, {12, 4}, {22, 10}, {12, 22}}, kInk);
         c.poly({{3.5, 16}, {12, 5.5}, {20.5, 10.5}, {12, 20.5}}, {240, 160, 170});
         c.poly({{3.5, 16}, {7.5, 11}, {16, 16.3}, {12, 20.5}}, kSky);
       }},
      {"Color Select", 24, [](Canvas &c) {
         const Colour cs[] = {kRed, kYellow, kGreen, kBlue, kPurple, kOrange};
         for (int i = 0; i < 6; ++i) {
           double x = 2 + (i % 3) * 7, y = 5 + double(i / 3) * 7;
           c.box(x, y, x + 6, y + 6, cs[i]);
         }
       }},
      {"Remove", 24, [](Canvas &c) { c.rect(3, 10, 21, 14, kRed); }},
      {"Table Borders", 24, [](Canvas &c) {
         c.rect(2, 2, 22, 22, kPaper);
         c.frame(2, 2, 22, 22, kInk, 2);
         c.rect(11, 2, 13, 22, kInk);
         c.rect(2, 11, 22, 13, kInk);
       }},
      {"Table Fill", 24, [](Canvas &c) {
         c.rect(2, 2, 22, 22, kPaper);
         c.rect(2, 2, 12, 12, kSky);
         c.rect(12, 12, 22, 22, kSky);
         c.frame(2, 2, 22, 22, kInk);
         c.rect(11.5, 2, 12.5, 22, kInk);
         c.rect(2, 11.5, 22, 12.5, kInk);
       }},
      {"Text Bulleted List", 24, [](Canvas &c) {
         for (int i = 0; i < 3; ++i) {
           c.disc(5, 5 + i * 7, 2, kBlue);
           c.rect(9, 4 + i * 7, 22, 6 + i * 7, kInk);
         }
       }},
      {"Text Numbered List", 24, [](Canvas &c) {
         c.glyph('1', 1, 1, 1, kBlue);
         c.glyph('2', 1, 9, 1, kBlue);
         c.glyph('3', 1, 17, 1, kBlue);
         for (int i = 0; i < 3; ++i) c.rect(9, 3.5 + i * 8, 22, 5.5 + i * 8, kInk);
       }},
      {"Text Indent", 24, [](Canvas &c) { c.indent(1); }},
      {"Text Unindent", 24, [](Canvas &c) { c.indent(-1); }},
      // Button images of their own.
      {"Button_Ok", 20, [](Canvas &c) { c.check_mark(kGreen, 4); }},
      {"Button_Apply", 20, [](Canvas &c) {
         c.page(2, 2, 16, 20);
         c.check_mark(kGreen, 3.5);
       }},
      {"Button_Cancel", 20, [](Canvas &c) { c.cross(kRed, 4); }},
      {"Button_Close", 20, [](Canvas &c) {
         c.box(2, 2, 22, 22, kLight);
         c.cross(kInk, 3);
       }},
      {"Button_Yes", 20, [](Canvas &c) {
         c.disc(12, 12, 11, kGreen);
         c.check_mark(kWhite, 3);
       }},
      {"Button_No", 20, [](Canvas &c) {
         c.disc(12, 12, 11, kRed);
         c.cross(kWhite, 3);
       }},
      // Menu images of their own: a blank one and the scores cup.
      {"Menu_", 16, [](Canvas &) {}},
      {"Menu_Scores", 20, [](Canvas &c) { c.trophy(kOrange); }},
  };
}

}  // namespace

const BuiltinImage *builtin_image(const char *name) {
  static std::map<std::string, BuiltinImage> *images = nullptr;
  if (!images) {
    images = new std::map<std::string, BuiltinImage>();
    for (const Row &row : recipes()) {
      Canvas canvas(row.size, row.size);
      row.draw(canvas);
      (*images)[row.name] = canvas.take();
    }
  }
  auto it = images->find(name);
  return it == images->end() ? nullptr : &it->second;
}

}  // namespace vorla::stock
