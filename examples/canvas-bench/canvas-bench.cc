// canvas-bench: how fast the canvas repaints, moves and picks its items, in
// plain and anti-aliased mode, against the same scenes drawn with cairo in
// a GtkDrawingArea (culled to the window by the items' boxes, as the
// canvas culls them).
//
//   canvas-bench [--rounds N] [--frames N] [--count N]
//
// Three scenes: polylines and filled polygons; one-line texts (the canvas
// in the X core font "fixed", cairo in a monospace font of the same pixel
// height); images with transparent corners. The two sides run in
// alternating rounds in one run, and every ratio (canvas time / cairo time,
// or picks per second canvas / cairo) is given as the median, minimum and
// maximum over the rounds, for wall-clock time and for the process's CPU
// time (the X server's work shows in the wall-clock time only).
//
// Before timing, each scene is drawn once on both sides and the results
// compared; the program fails when they differ: shapes pixel by pixel
// within the differences of two rasterisers, images exactly, texts by
// where their ink lies (every text inks its box on both sides, nothing
// inks outside the boxes). Picks of images must name the same item.

#include <gtk/gtk.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "vorla-canvas-image.h"
#include "vorla-canvas-line.h"
#include "vorla-canvas-polygon.h"
#include "vorla-canvas-text.h"
#include "vorla-canvas-util.h"
#include "vorla-canvas.h"
#include "vorlatypes.h"

namespace {

constexpr int kWidth = 600, kHeight = 450;
constexpr double kRegion = 1600.0;
constexpr double kBackground = 0.85;  // grey of both sides' background
constexpr int kImageKinds = 4;

enum class Kind { kShapes, kText, kImages };
const char *kind_name(Kind k) {
  return k == Kind::kShapes ? "shapes" : k == Kind::kText ? "text" : "images";
}

struct Item {
  // Shapes: a polygon or a polyline through coords. Text: the string at
  // (x, y), the block's top left. Images: image kind at (x, y).
  bool polygon = false;
  std::vector<double> coords;
  std::string text;
  int image = 0;
  double x = 0, y = 0;
  guint32 rgba = 0;
  VorlaCanvasItem *canvas_item = nullptr;
};

struct Scene {
  Kind kind;
  std::vector<Item> items;
};

// The images both sides show: w x h, RGB with the four corners' pixels
// fully transparent (the canvas gets them as alpha 0 or 255, so that its
// plain mode's one-bit mask and cairo's blending give the same pixels).
struct Picture {
  int w, h;
  std::vector<guchar> rgb, alpha;
  GdkImlibImage *imlib = nullptr;
  cairo_surface_t *surface = nullptr;
};

std::vector<Picture> make_pictures() {
  std::vector<Picture> pictures;
  for (int k = 0; k < kImageKinds; ++k) {
    Picture p;
    p.w = 24 + 8 * k;
    p.h = 20 + 6 * k;
    p.rgb.resize(3 * p.w * p.h);
    p.alpha.assign(p.w * p.h, 255);
    for (int y = 0; y < p.h; ++y)
      for (int x = 0; x < p.w; ++x) {
        guchar *c = &p.rgb[3 * (y * p.w + x)];
        c[0] = static_cast<guchar>(40 * k + 5 * x);
        c[1] = static_cast<guchar>(200 - 6 * y);
        c[2] = static_cast<guchar>((x * y) & 0xff);
        bool corner = (x < 4 || x >= p.w - 4) && (y < 4 || y >= p.h - 4);
        if (corner) p.alpha[y * p.w + x] = 0;
      }
    p.imlib = gdk_imlib_create_image_from_data(p.rgb.data(), p.alpha.data(), p.w, p.h);
    p.surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, p.w, p.h);
    cairo_surface_flush(p.surface);
    unsigned char *data = cairo_image_surface_get_data(p.surface);
    int stride = cairo_image_surface_get_stride(p.surface);
    for (int y = 0; y < p.h; ++y)
      for (int x = 0; x < p.w; ++x) {
        const guchar *c = &p.rgb[3 * (y * p.w + x)];
        guint32 a = p.alpha[y * p.w + x];
        auto *px = reinterpret_cast<guint32 *>(data + y * stride) + x;
        *px = a ? (0xffu << 24) | (guint32(c[0]) << 16) | (guint32(c[1]) << 8) | c[2] : 0;
      }
    cairo_surface_mark_dirty(p.surface);
    pictures.push_back(std::move(p));
  }
  return pictures;
}

const char *const kWords[] = {"canvas", "item", "text", "label", "x", "caption", "bench", "cairo"};

Scene make_scene(Kind kind, int count, bool whole) {
  std::mt19937 rng(12345);
  std::uniform_real_distribution<double> pos(0, kRegion), off(-40, 40);
  std::uniform_int_distribution<int> npoints(4, 6), word(0, 7), number(0, 999), image(0, 3);
  Scene scene{kind, std::vector<Item>(count)};
  for (int i = 0; i < count; ++i) {
    Item &s = scene.items[i];
    s.x = std::floor(pos(rng));
    s.y = std::floor(pos(rng));
    s.rgba = (static_cast<guint32>(rng()) & 0xffffff00u) | 0xff;
    switch (kind) {
      case Kind::kShapes: {
        s.polygon = i % 2 == 1;
        int n = npoints(rng);
        // Whole pixels for the plain canvas, which draws with X's integer
        // points (libart's intersector complains of their many collinear
        // edges, so the anti-aliased scene keeps its fractions).
        for (int k = 0; k < 2 * n; ++k) {
          double c = (k % 2 ? s.y : s.x) + off(rng);
          s.coords.push_back(whole ? std::floor(c) : c);
        }
        break;
      }
      case Kind::kText:
        s.text = std::string(kWords[word(rng)]) + " " + std::to_string(number(rng));
        s.rgba &= 0x7f7f7fff;  // dark enough to tell from the background
        break;
      case Kind::kImages: s.image = image(rng); break;
    }
  }
  return scene;
}

double now_ms() { return g_get_monotonic_time() / 1000.0; }
double cpu_ms() {
  timespec t;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

void sync_display() {
  gdk_display_sync(gdk_display_get_default());
  while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
}

GtkWidget *show_in_window(GtkWidget *child, int x) {
  GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_move(GTK_WINDOW(window), x, 0);
  gtk_widget_set_size_request(child, kWidth, kHeight);
  gtk_container_add(GTK_CONTAINER(window), child);
  gtk_widget_show_all(window);
  for (int i = 0; i < 100 && !gtk_widget_get_mapped(child); ++i) {
    sync_display();
    g_usleep(10000);
  }
  sync_display();
  return window;
}

GdkPixbuf *read_back(GtkWidget *widget) {
  sync_display();
  return gdk_pixbuf_get_from_drawable(nullptr, widget->window, nullptr, 0, 0, 0, 0, kWidth,
                                      kHeight);
}

// A timing of some frames of one side.
struct Timing {
  double wall, cpu;
};

template <typename F>
Timing timed(int frames, F frame) {
  double w0 = now_ms(), c0 = cpu_ms();
  for (int f = 0; f < frames; ++f) frame(f);
  return {(now_ms() - w0) / frames, (cpu_ms() - c0) / frames};
}

// ---------------------------------------------------------------------------
// The canvas side

class CanvasSide {
 public:
  CanvasSide(Scene &scene, const std::vector<Picture> &pictures, bool aa) : scene_(scene) {
    widget_ = aa ? vorla_canvas_new_aa() : vorla_canvas_new();
    canvas_ = VORLA_CANVAS(widget_);
    vorla_canvas_set_scroll_region(canvas_, 0, 0, kRegion, kRegion);
    GdkColor bg;
    bg.red = bg.green = bg.blue = static_cast<guint16>(kBackground * 65535);
    gtk_widget_modify_bg(widget_, GTK_STATE_NORMAL, &bg);
    window_ = show_in_window(widget_, 0);
    VorlaCanvasGroup *root = vorla_canvas_root(canvas_);
    for (Item &s : scene.items) {
      switch (scene.kind) {
        case Kind::kShapes: {
          int n = static_cast<int>(s.coords.size() / 2);
          VorlaCanvasPoints *p = vorla_canvas_points_new(n);
          memcpy(p->coords, s.coords.data(), sizeof(double) * 2 * n);
          GdkColor color = {0, static_cast<guint16>((s.rgba >> 24) * 257),
                            static_cast<guint16>(((s.rgba >> 16) & 0xff) * 257),
                            static_cast<guint16>(((s.rgba >> 8) & 0xff) * 257)};
          gdk_rgb_find_color(gtk_widget_get_colormap(widget_), &color);
          s.canvas_item =
              s.polygon ? vorla_canvas_item_new(root, vorla_canvas_polygon_get_type(), "points", p,
                                                "fill_color_gdk", &color, NULL)
                        : vorla_canvas_item_new(root, vorla_canvas_line_get_type(), "points", p,
                                                "fill_color_gdk", &color, "width_pixels", 2u, NULL);
          vorla_canvas_points_free(p);
          break;
        }
        case Kind::kText:
          s.canvas_item = vorla_canvas_item_new(
              root, vorla_canvas_text_get_type(), "text", s.text.c_str(), "x", s.x, "y", s.y,
              "anchor", GTK_ANCHOR_NORTH_WEST, "fill_color_rgba", s.rgba, NULL);
          break;
        case Kind::kImages: {
          const Picture &p = pictures[s.image];
          s.canvas_item = vorla_canvas_item_new(
              root, vorla_canvas_image_get_type(), "image", p.imlib, "x", s.x, "y", s.y, "width",
              double(p.w), "height", double(p.h), "anchor", GTK_ANCHOR_NORTH_WEST, NULL);
          break;
        }
      }
    }
    repaint();
  }
  ~CanvasSide() {
    gtk_widget_destroy(window_);
    sync_display();
  }
  void repaint() {
    vorla_canvas_request_redraw(canvas_, 0, 0, kWidth, kHeight);
    vorla_canvas_update_now(canvas_);
    sync_display();
  }
  void move(int f) {
    double d = (f % 2) ? -1.0 : 1.0;
    size_t n = scene_.items.size(), tenth = std::max(n / 10, size_t(1));
    for (size_t i = 0; i < tenth; ++i)
      vorla_canvas_item_move(scene_.items[(i * 10 + f) % n].canvas_item, d, d);
    vorla_canvas_update_now(canvas_);
    sync_display();
  }
  // The index of the item at the point, or -1.
  int pick(double x, double y) {
    VorlaCanvasItem *hit = vorla_canvas_get_item_at(canvas_, x, y);
    if (!hit) return -1;
    for (size_t i = scene_.items.size(); i-- > 0;)
      if (scene_.items[i].canvas_item == hit) return static_cast<int>(i);
    return -1;
  }
  GtkWidget *widget() const { return widget_; }
  // The canvas-pixel box of a text item.
  void text_box(const Item &s, int *x1, int *y1, int *x2, int *y2) const {
    VorlaCanvasText *t = VORLA_CANVAS_TEXT(s.canvas_item);
    *x1 = t->cx;
    *y1 = t->cy;
    *x2 = t->cx + t->max_width;
    *y2 = t->cy + t->height;
  }

 private:
  Scene &scene_;
  GtkWidget *widget_, *window_;
  VorlaCanvas *canvas_;
};

// ---------------------------------------------------------------------------
// The cairo side

constexpr double kTextPixels = 13.0;  // the height of a line of "fixed"

class CairoSide {
 public:
  CairoSide(const Scene &scene, const std::vector<Picture> &pictures, bool aa)
      : scene_(scene), moved_(scene), pictures_(pictures), aa_(aa) {
    area_ = gtk_drawing_area_new();
    gtk_widget_set_double_buffered(area_, FALSE);
    window_ = show_in_window(area_, kWidth + 20);
    repaint();
  }
  ~CairoSide() {
    gtk_widget_destroy(window_);
    sync_display();
  }
  void repaint() { draw(moved_); }
  void move(int f) {
    double d = (f % 2) ? -1.0 : 1.0;
    size_t n = moved_.items.size(), tenth = std::max(n / 10, size_t(1));
    for (size_t i = 0; i < tenth; ++i) {
      Item &s = moved_.items[(i * 10 + f) % n];
      s.x += d;
      s.y += d;
      for (double &c : s.coords) c += d;
    }
    draw(moved_);
  }
  // The top item at the point by its box, then its shape; -1 for none.
  // The canvas counts a point within half a pixel of a shape as on it
  // (it rounds distances to whole pixels): so does this.
  int pick(double x, double y) {
    cairo_t *cr = gdk_cairo_create(area_->window);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    int found = -1;
    for (size_t k = moved_.items.size(); k-- > 0 && found < 0;) {
      const Item &s = moved_.items[k];
      double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
      box(s, &x1, &y1, &x2, &y2);
      if (x < x1 || x >= x2 || y < y1 || y >= y2) continue;
      if (scene_.kind == Kind::kShapes) {
        path(cr, s);
        cairo_set_line_width(cr, s.polygon ? 1.0 : 3.0);
        if (!((s.polygon && cairo_in_fill(cr, x, y)) || cairo_in_stroke(cr, x, y))) continue;
      } else if (scene_.kind == Kind::kImages) {
        // An image's transparent pixels are not it.
        const Picture &p = pictures_[s.image];
        if (!p.alpha[int(y - s.y) * p.w + int(x - s.x)]) continue;
      }
      found = static_cast<int>(k);
    }
    cairo_destroy(cr);
    return found;
  }
  GtkWidget *widget() const { return area_; }

 private:
  void path(cairo_t *cr, const Item &s) {
    cairo_new_path(cr);
    for (size_t k = 0; k < s.coords.size(); k += 2) cairo_line_to(cr, s.coords[k], s.coords[k + 1]);
    if (s.polygon) cairo_close_path(cr);
  }
  // The item's box in pixels; a text's is its extent's.
  void box(const Item &s, double *x1, double *y1, double *x2, double *y2) {
    switch (scene_.kind) {
      case Kind::kShapes:
        *x1 = *x2 = s.coords[0];
        *y1 = *y2 = s.coords[1];
        for (size_t k = 0; k < s.coords.size(); k += 2) {
          *x1 = std::min(*x1, s.coords[k] - 2);
          *x2 = std::max(*x2, s.coords[k] + 2);
          *y1 = std::min(*y1, s.coords[k + 1] - 2);
          *y2 = std::max(*y2, s.coords[k + 1] + 2);
        }
        break;
      case Kind::kText:
        *x1 = s.x;
        *y1 = s.y;
        *x2 = s.x + s.text.size() * 8.0;
        *y2 = s.y + kTextPixels + 2;
        break;
      case Kind::kImages:
        *x1 = s.x;
        *y1 = s.y;
        *x2 = s.x + pictures_[s.image].w;
        *y2 = s.y + pictures_[s.image].h;
        break;
    }
  }
  void draw(const Scene &scene) {
    cairo_t *cr = gdk_cairo_create(area_->window);
    cairo_set_antialias(cr, aa_ ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
    cairo_set_source_rgb(cr, kBackground, kBackground, kBackground);
    cairo_paint(cr);
    cairo_set_line_width(cr, 2.0);
    // The canvas fills self-crossing outlines as X does: even-odd.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_select_font_face(cr, "monospace", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, kTextPixels * 0.8);
    cairo_font_options_t *options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, aa_ ? CAIRO_ANTIALIAS_GRAY : CAIRO_ANTIALIAS_NONE);
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);
    cairo_font_extents_t fe;
    cairo_font_extents(cr, &fe);
    for (const Item &s : scene.items) {
      double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
      box(s, &x1, &y1, &x2, &y2);
      if (x2 < 0 || y2 < 0 || x1 > kWidth || y1 > kHeight) continue;  // culled
      switch (scene.kind) {
        case Kind::kShapes:
          cairo_set_source_rgb(cr, (s.rgba >> 24) / 255.0, ((s.rgba >> 16) & 0xff) / 255.0,
                               ((s.rgba >> 8) & 0xff) / 255.0);
          if (s.polygon) {
            path(cr, s);
            cairo_fill(cr);
          } else {
            // X centres its lines on pixel centres, cairo on pixel corners.
            if (!aa_) cairo_translate(cr, 0.5, 0.5);
            path(cr, s);
            if (!aa_) cairo_translate(cr, -0.5, -0.5);
            cairo_stroke(cr);
          }
          break;
        case Kind::kText:
          cairo_set_source_rgb(cr, (s.rgba >> 24) / 255.0, ((s.rgba >> 16) & 0xff) / 255.0,
                               ((s.rgba >> 8) & 0xff) / 255.0);
          cairo_move_to(cr, s.x, s.y + fe.ascent);
          cairo_show_text(cr, s.text.c_str());
          break;
        case Kind::kImages:
          cairo_set_source_surface(cr, pictures_[s.image].surface, s.x, s.y);
          cairo_rectangle(cr, x1, y1, x2 - x1, y2 - y1);
          cairo_fill(cr);
          break;
      }
    }
    cairo_destroy(cr);
    sync_display();
  }

  const Scene &scene_;
  Scene moved_;
  const std::vector<Picture> &pictures_;
  bool aa_;
  GtkWidget *area_, *window_;
};

// ---------------------------------------------------------------------------
// Checks that both sides did the same work

const guchar *pixel(GdkPixbuf *pb, int x, int y) {
  return gdk_pixbuf_get_pixels(pb) + y * gdk_pixbuf_get_rowstride(pb) +
         x * gdk_pixbuf_get_n_channels(pb);
}

int channel_difference(GdkPixbuf *a, GdkPixbuf *b, int x, int y) {
  const guchar *p = pixel(a, x, y), *q = pixel(b, x, y);
  return std::max({abs(p[0] - q[0]), abs(p[1] - q[1]), abs(p[2] - q[2])});
}

bool inked(GdkPixbuf *pb, int x, int y) {
  const guchar *p = pixel(pb, x, y);
  int bg = static_cast<int>(kBackground * 255 + 0.5);
  return abs(p[0] - bg) > 40 || abs(p[1] - bg) > 40 || abs(p[2] - bg) > 40;
}

// The share of pixels that differ by more than the tolerance.
double differing_share(GdkPixbuf *a, GdkPixbuf *b, int tolerance) {
  int n = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      if (channel_difference(a, b, x, y) > tolerance) ++n;
  return double(n) / (kWidth * kHeight);
}

int difference_to(GdkPixbuf *a, int x, int y, GdkPixbuf *b, int bx, int by) {
  const guchar *p = pixel(a, x, y), *q = pixel(b, bx, by);
  return std::max({abs(p[0] - q[0]), abs(p[1] - q[1]), abs(p[2] - q[2])});
}

// The share of pixels of a that no pixel of b within one pixel matches:
// two rasterisers may put an edge a pixel apart, but a wrong colour or a
// missing shape leaves pixels without a match.
double unmatched_share(GdkPixbuf *a, GdkPixbuf *b, int tolerance) {
  int n = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      bool matched = false;
      for (int dy = -1; dy <= 1 && !matched; ++dy)
        for (int dx = -1; dx <= 1 && !matched; ++dx) {
          int bx = x + dx, by = y + dy;
          if (bx >= 0 && by >= 0 && bx < kWidth && by < kHeight)
            matched = difference_to(a, x, y, b, bx, by) <= tolerance;
        }
      n += !matched;
    }
  return double(n) / (kWidth * kHeight);
}

// Texts: each one's box holds ink on both sides, and no side inks outside
// the boxes (grown by a few pixels for cairo's glyph shapes).
std::string compare_text(const Scene &scene, const CanvasSide &canvas, GdkPixbuf *a, GdkPixbuf *b) {
  std::vector<char> in_box(kWidth * kHeight, 0);
  int shown = 0;
  for (const Item &s : scene.items) {
    int x1, y1, x2, y2;
    canvas.text_box(s, &x1, &y1, &x2, &y2);
    if (x1 >= kWidth || y1 >= kHeight || x2 <= 0 || y2 <= 0) continue;
    int ink_a = 0, ink_b = 0;
    for (int y = std::max(y1, 0); y < std::min(y2, kHeight); ++y)
      for (int x = std::max(x1, 0); x < std::min(x2, kWidth); ++x) {
        ink_a += inked(a, x, y);
        ink_b += inked(b, x, y);
      }
    bool whole = x1 >= 0 && y1 >= 0 && x2 <= kWidth && y2 <= kHeight;
    if (whole && (ink_a == 0 || ink_b == 0)) return "a text without ink: " + s.text;
    shown += whole;
    for (int y = std::max(y1 - 3, 0); y < std::min(y2 + 4, kHeight); ++y)
      for (int x = std::max(x1 - 3, 0); x < std::min(x2 + 8, kWidth); ++x)
        in_box[y * kWidth + x] = 1;
  }
  if (shown == 0) return "no text in view";
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      if (!in_box[y * kWidth + x] && (inked(a, x, y) || inked(b, x, y)))
        return "ink outside the texts at " + std::to_string(x) + "," + std::to_string(y);
  return "";
}

// The first difference of the two sides' pictures of the scene, or "".
std::string compare(const Scene &scene, const CanvasSide &canvas, GdkPixbuf *a, GdkPixbuf *b,
                    bool aa) {
  switch (scene.kind) {
    case Kind::kImages: {
      double share = differing_share(a, b, aa ? 2 : 0);
      return share > 0 ? "image pixels differ: " + std::to_string(share * 100) + "%" : "";
    }
    case Kind::kShapes: {
      // Anti-aliased edges blend differently; thin slivers and sharp
      // joins may show on one side only.
      double share = std::max(unmatched_share(a, b, 48), unmatched_share(b, a, 48));
      return share > 0.005 ? "shape pixels differ: " + std::to_string(share * 100) + "%" : "";
    }
    case Kind::kText: return compare_text(scene, canvas, a, b);
  }
  return "";
}

// ---------------------------------------------------------------------------
// Rounds and ratios

struct Ratios {
  std::vector<double> wall, cpu;
};

void add(Ratios &r, const Timing &canvas, const Timing &cairo) {
  r.wall.push_back(canvas.wall / cairo.wall);
  r.cpu.push_back(cairo.cpu > 0 ? canvas.cpu / cairo.cpu : 0);
}

std::string spread(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  char s[64];
  snprintf(s, sizeof s, "%6.2f [%5.2f %5.2f]", v[v.size() / 2], v.front(), v.back());
  return s;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

bool run_scene(Kind kind, bool aa, int count, int rounds, int frames,
               const std::vector<Picture> &pictures) {
  Scene scene = make_scene(kind, count, !aa);
  CanvasSide canvas(scene, pictures, aa);
  CairoSide cairo(scene, pictures, aa);
  canvas.repaint();
  cairo.repaint();
  GdkPixbuf *a = read_back(canvas.widget()), *b = read_back(cairo.widget());
  std::string difference = compare(scene, canvas, a, b, aa);
  g_object_unref(a);
  g_object_unref(b);
  const char *mode = aa ? "aa" : "plain";
  if (!difference.empty()) {
    fprintf(stderr, "canvas-bench: %s %s: the two sides differ: %s\n", kind_name(kind), mode,
            difference.c_str());
    return false;
  }
  // Picks at whole pixels, checked where both sides know the same shapes.
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> px(0, kWidth - 1), py(0, kHeight - 1);
  std::vector<std::pair<double, double>> points;
  for (int i = 0; i < 500; ++i) points.push_back({px(rng), py(rng)});
  bool picks = kind != Kind::kText;
  if (picks) {
    int agree = 0;
    for (auto &p : points) agree += canvas.pick(p.first, p.second) == cairo.pick(p.first, p.second);
    // Images are the same boxes and pixels on both sides; shapes may
    // differ at points within a hair of an edge.
    double share = double(agree) / points.size();
    if ((kind == Kind::kImages && share < 1.0) || share < 0.99) {
      fprintf(stderr, "canvas-bench: %s %s: picks differ at %.1f%% of the points\n",
              kind_name(kind), mode, 100 * (1 - share));
      return false;
    }
  }

  Ratios repaint, move, pick;
  std::vector<double> canvas_ms, cairo_ms;
  for (int r = 0; r < rounds; ++r) {
    Timing c = timed(frames, [&](int) { canvas.repaint(); });
    Timing k = timed(frames, [&](int) { cairo.repaint(); });
    add(repaint, c, k);
    canvas_ms.push_back(c.wall);
    cairo_ms.push_back(k.wall);
    add(move, timed(frames, [&](int f) { canvas.move(f); }),
        timed(frames, [&](int f) { cairo.move(f); }));
    if (picks) {
      Timing pc = timed(1, [&](int) {
        for (auto &p : points) canvas.pick(p.first, p.second);
      });
      Timing pk = timed(1, [&](int) {
        for (auto &p : points) cairo.pick(p.first, p.second);
      });
      add(pick, pc, pk);
    }
  }
  printf("%-6s %-5s %5d | %7.2fms %7.2fms | repaint %s cpu %s | move %s cpu %s", kind_name(kind),
         mode, count, median(canvas_ms), median(cairo_ms), spread(repaint.wall).c_str(),
         spread(repaint.cpu).c_str(), spread(move.wall).c_str(), spread(move.cpu).c_str());
  if (picks) {
    // Picks per second, canvas over cairo: the inverse of the time ratio.
    for (double &v : pick.wall) v = 1 / v;
    printf(" | picks/s %s", spread(pick.wall).c_str());
  }
  printf("\n");
  fflush(stdout);
  return true;
}

}  // namespace

int main(int argc, char **argv) {
  gtk_init(&argc, &argv);
  vorla_type_init();
  int rounds = 7, frames = 5, count = 2000;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (strcmp(argv[i], "--rounds") == 0) rounds = std::max(1, atoi(argv[i + 1]));
    if (strcmp(argv[i], "--frames") == 0) frames = std::max(1, atoi(argv[i + 1]));
    if (strcmp(argv[i], "--count") == 0) count = std::max(1, atoi(argv[i + 1]));
  }
  std::vector<Picture> pictures = make_pictures();
  printf(
      "Ratios canvas / cairo: median [min max] over %d rounds of %d frames; repaint times are "
      "medians per frame.\n",
      rounds, frames);
  bool ok = true;
  for (bool aa : {false, true})
    for (Kind kind : {Kind::kShapes, Kind::kText, Kind::kImages})
      ok = run_scene(kind, aa, count, rounds, frames, pictures) && ok;
  for (Picture &p : pictures) {
    gdk_imlib_destroy_image(p.imlib);
    cairo_surface_destroy(p.surface);
  }
  return ok ? 0 : 1;
}
