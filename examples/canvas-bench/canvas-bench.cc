// canvas-bench: how fast the canvas repaints, moves and picks its items, in
// plain and anti-aliased mode, against the same scenes drawn with cairo in
// a GtkDrawingArea, culled to the window by the items' boxes as the canvas
// culls them.
//
//   canvas-bench [--rounds N] [--frames N] [--count N] [--only SCENE] [--mode plain|aa]
//
// By default 7 rounds of 5 frames over 10,000 items in each scene.
//
// Scenes (--only takes one of the names):
//   shapes   polylines and filled polygons over a 1600-pixel square region,
//            of which the 600 x 450 window shows about a tenth;
//   in-view  the same number of smaller shapes, all in the window;
//   text     one-line texts (the canvas in the X core font "fixed", cairo
//            in a monospace font of the same pixel height), scrolled;
//   images   images with transparent corners, scrolled.
//
// Rows of each scene and mode, every one a ratio of the canvas's time to
// its peer's (below 1: the canvas is faster):
//   repaint / cairo window   a full repaint against cairo drawing every
//                            item in the window into the window;
//   repaint / cairo image    the same against cairo drawing into a
//                            client-side image surface copied to the
//                            window (anti-aliased mode);
//   move 10% / cairo redraw  moving a tenth of the items, updated and
//                            repainted, against cairo redrawing the window;
//   move 10% / own repaint   the same move against the canvas's own full
//                            repaint: a move should never cost more;
//   pick / cairo box+shape   picks at random points against cairo testing
//                            each item's box, from the top, before its
//                            exact shape (cairo_in_fill, cairo_in_stroke).
// The sides run in alternating rounds in one run; each row gives the median,
// minimum and maximum of the ratio over the rounds, for wall-clock time and
// for this process's CPU time and for the X server's (found through the
// connection's socket, on a local display).
//
// Both sides must do the same work, else the program fails: before the
// rounds and after them (when both have made the same moves) their
// pictures are compared, shapes pixel by pixel within the differences of
// two rasterisers, images exactly, texts by where their ink lies (every
// text inks its box on both sides, nothing inks outside the boxes); in
// every round, the picks of both sides must name the same items.

#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <time.h>

#include <algorithm>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench-spread.h"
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
constexpr int kPicks = 500;

enum class Kind { kShapes, kText, kImages };

struct SceneSetup {
  const char *name;
  Kind kind;
  // Scrolled: the items lie over a kRegion square; in view: in the window.
  bool in_view;
};

const SceneSetup kScenes[] = {
    {"shapes", Kind::kShapes, false},
    {"in-view", Kind::kShapes, true},
    {"text", Kind::kText, false},
    {"images", Kind::kImages, false},
};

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
  bool in_view;
  double region_w, region_h;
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

Scene make_scene(const SceneSetup &setup, int count, bool whole) {
  std::mt19937 rng(12345);
  double w = setup.in_view ? kWidth : kRegion, h = setup.in_view ? kHeight : kRegion;
  // Shapes of up to 80 pixels across over the region, 30 in the window.
  double reach = setup.in_view ? 15 : 40;
  std::uniform_real_distribution<double> pos_x(0, w), pos_y(0, h), off(-reach, reach);
  std::uniform_int_distribution<int> npoints(4, 6), word(0, 7), number(0, 999), image(0, 3);
  Scene scene{setup.kind, setup.in_view, w, h, std::vector<Item>(count)};
  for (int i = 0; i < count; ++i) {
    Item &s = scene.items[i];
    s.x = std::floor(pos_x(rng));
    s.y = std::floor(pos_y(rng));
    s.rgba = (static_cast<guint32>(rng()) & 0xffffff00u) | 0xff;
    switch (setup.kind) {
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

// Frame f of a move: a tenth of the items, a different tenth each frame,
// one pixel down and right on even frames, up and left on odd ones (so an
// item drifts by a pixel each round; both sides make the same moves).
template <typename F>
void for_moved(size_t n, int f, F move) {
  double d = (f % 2) ? -1.0 : 1.0;
  size_t tenth = std::max(n / 10, size_t(1));
  for (size_t i = 0; i < tenth; ++i) move((i * 10 + f) % n, d);
}

double now_ms() { return g_get_monotonic_time() / 1000.0; }
double cpu_ms() {
  timespec t;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

// The X server's process, found through the connection's socket: its CPU
// time counts the drawing it does for either side. 0 when it is not on
// this machine.
pid_t x_server_pid() {
  int fd = ConnectionNumber(GDK_DISPLAY_XDISPLAY(gdk_display_get_default()));
  ucred peer;
  socklen_t size = sizeof peer;
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0) return 0;
  return peer.pid;
}

// The CPU time of all the threads of a process, from the scheduler's
// counts in nanoseconds.
double process_cpu_ms(pid_t pid) {
  if (pid <= 0) return 0;
  std::string dir = "/proc/" + std::to_string(pid) + "/task";
  double total = 0;
  GDir *tasks = g_dir_open(dir.c_str(), 0, nullptr);
  if (!tasks) return 0;
  while (const char *task = g_dir_read_name(tasks)) {
    unsigned long long ns = 0;
    FILE *f = fopen((dir + "/" + task + "/schedstat").c_str(), "r");
    if (!f) continue;
    if (fscanf(f, "%llu", &ns) == 1) total += ns / 1e6;
    fclose(f);
  }
  g_dir_close(tasks);
  return total;
}

pid_t x_server = 0;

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

// A timing of some frames of one side, per frame: wall-clock time, this
// process's CPU time and the X server's.
struct Timing {
  double wall, cpu, x_cpu;
  Timing per(double n) const { return {wall / n, cpu / n, x_cpu / n}; }
};

template <typename F>
Timing timed(int frames, F frame) {
  double w0 = now_ms(), c0 = cpu_ms(), x0 = process_cpu_ms(x_server);
  for (int f = 0; f < frames; ++f) frame(f);
  return Timing{now_ms() - w0, cpu_ms() - c0, process_cpu_ms(x_server) - x0}.per(frames);
}

// The points every side picks at: whole pixels of the window.
std::vector<std::pair<double, double>> pick_points() {
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> px(0, kWidth - 1), py(0, kHeight - 1);
  std::vector<std::pair<double, double>> points;
  for (int i = 0; i < kPicks; ++i) points.push_back({double(px(rng)), double(py(rng))});
  return points;
}

// ---------------------------------------------------------------------------
// The canvas side

class CanvasSide {
 public:
  CanvasSide(Scene &scene, const std::vector<Picture> &pictures, bool aa) : scene_(scene) {
    widget_ = aa ? vorla_canvas_new_aa() : vorla_canvas_new();
    canvas_ = VORLA_CANVAS(widget_);
    vorla_canvas_set_scroll_region(canvas_, 0, 0, scene.region_w, scene.region_h);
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
    for (size_t i = 0; i < scene.items.size(); ++i)
      index_[scene.items[i].canvas_item] = static_cast<int>(i);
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
    for_moved(scene_.items.size(), f, [&](size_t i, double d) {
      vorla_canvas_item_move(scene_.items[i].canvas_item, d, d);
    });
    vorla_canvas_update_now(canvas_);
    sync_display();
  }
  // The index of the item at the window point, or -1.
  int pick(double x, double y) {
    double wx, wy;
    vorla_canvas_window_to_world(canvas_, x, y, &wx, &wy);
    auto found = index_.find(vorla_canvas_get_item_at(canvas_, wx, wy));
    return found == index_.end() ? -1 : found->second;
  }
  GtkWidget *widget() const { return widget_; }
  // The canvas-pixel box of an item.
  void box(const Item &s, int *x1, int *y1, int *x2, int *y2) const {
    *x1 = static_cast<int>(s.canvas_item->x1);
    *y1 = static_cast<int>(s.canvas_item->y1);
    *x2 = static_cast<int>(s.canvas_item->x2);
    *y2 = static_cast<int>(s.canvas_item->y2);
  }

 private:
  Scene &scene_;
  GtkWidget *widget_, *window_;
  VorlaCanvas *canvas_;
  std::unordered_map<VorlaCanvasItem *, int> index_;  // the scene's position of each item
};

// ---------------------------------------------------------------------------
// The cairo side

constexpr double kTextPixels = 13.0;  // the height of a line of "fixed"

class CairoSide {
 public:
  CairoSide(const Scene &scene, const std::vector<Picture> &pictures, bool aa)
      : moved_(scene), pictures_(pictures), aa_(aa) {
    area_ = gtk_drawing_area_new();
    gtk_widget_set_double_buffered(area_, FALSE);
    window_ = show_in_window(area_, kWidth + 20);
    image_ = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
    // Hit tests need no target of their own: one context serves them all.
    pick_surface_ = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
    pick_cr_ = cairo_create(pick_surface_);
    cairo_set_fill_rule(pick_cr_, CAIRO_FILL_RULE_EVEN_ODD);
    for (const Item &s : moved_.items) boxes_.push_back(box_of(s));
    repaint_window();
  }
  ~CairoSide() {
    cairo_destroy(pick_cr_);
    cairo_surface_destroy(pick_surface_);
    cairo_surface_destroy(image_);
    gtk_widget_destroy(window_);
    sync_display();
  }
  // Every item in the window drawn into the window.
  void repaint_window() {
    cairo_t *cr = gdk_cairo_create(area_->window);
    draw(cr);
    cairo_destroy(cr);
    sync_display();
  }
  // Every item in the window drawn into the client-side image, which is
  // then copied to the window.
  void repaint_image() {
    cairo_t *cr = cairo_create(image_);
    draw(cr);
    cairo_destroy(cr);
    cairo_surface_flush(image_);
    cr = gdk_cairo_create(area_->window);
    cairo_set_source_surface(cr, image_, 0, 0);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    sync_display();
  }
  void move(int f) {
    for_moved(moved_.items.size(), f, [&](size_t i, double d) {
      Item &s = moved_.items[i];
      s.x += d;
      s.y += d;
      for (double &c : s.coords) c += d;
      Box &b = boxes_[i];
      b.x1 += d, b.y1 += d, b.x2 += d, b.y2 += d;
    });
    repaint_window();
  }
  // The top item at the point by its box, then its shape; -1 for none.
  // The canvas counts a point within half a pixel of a shape as on it
  // (it rounds distances to whole pixels): so does this.
  int pick(double x, double y) {
    cairo_t *cr = pick_cr_;
    for (size_t k = moved_.items.size(); k-- > 0;) {
      const Item &s = moved_.items[k];
      const Box &b = boxes_[k];
      // The canvas's boxes hold their edges; an image ends before its box.
      bool image = moved_.kind == Kind::kImages;
      if (x < b.x1 || y < b.y1 || x > b.x2 || y > b.y2 || (image && (x == b.x2 || y == b.y2)))
        continue;
      if (moved_.kind == Kind::kShapes) {
        path(cr, s);
        set_pick_stroke(cr, s);
        if (!((s.polygon && cairo_in_fill(cr, x, y)) || cairo_in_stroke(cr, x, y))) continue;
      } else if (moved_.kind == Kind::kImages) {
        // An image's transparent pixels are not it.
        const Picture &p = pictures_[s.image];
        if (!p.alpha[int(y - s.y) * p.w + int(x - s.x)]) continue;
      }
      return static_cast<int>(k);
    }
    return -1;
  }
  GtkWidget *widget() const { return area_; }

 private:
  void path(cairo_t *cr, const Item &s) {
    cairo_new_path(cr);
    for (size_t k = 0; k < s.coords.size(); k += 2) cairo_line_to(cr, s.coords[k], s.coords[k + 1]);
    if (s.polygon) cairo_close_path(cr);
  }
  // What a pick counts as on a shape: within half a pixel of a polygon's
  // outline (round at the corners) or of a line's 2-pixel stroke (with
  // the miters it is drawn with).
  static void set_pick_stroke(cairo_t *cr, const Item &s) {
    cairo_set_line_width(cr, s.polygon ? 1.0 : 3.0);
    cairo_set_line_join(cr, s.polygon ? CAIRO_LINE_JOIN_ROUND : CAIRO_LINE_JOIN_MITER);
    cairo_set_miter_limit(cr, kXMiterLimit);
  }
  // The miters the lines are drawn with: X's, which cut at 11 degrees
  // (cairo's default limit of 10 is at 11.5), and the anti-aliased
  // canvas's, at a limit of 4.
  static constexpr double kXMiterLimit = 10.0;
  double miter_limit() const { return aa_ ? 4.0 : kXMiterLimit; }
  struct Box {
    double x1, y1, x2, y2;
  };
  // The item's box in pixels, kept as items move: a shape's is what it
  // draws, as the canvas's, one pixel wider in plain mode as the canvas's;
  // a text's is its extent's.
  Box box_of(const Item &s) {
    Box b = {s.x, s.y, s.x, s.y};
    switch (moved_.kind) {
      case Kind::kShapes: {
        cairo_t *cr = pick_cr_;
        path(cr, s);
        if (s.polygon) {
          cairo_fill_extents(cr, &b.x1, &b.y1, &b.x2, &b.y2);
        } else {
          cairo_set_line_width(cr, 2.0);
          cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
          cairo_set_miter_limit(cr, miter_limit());
          cairo_stroke_extents(cr, &b.x1, &b.y1, &b.x2, &b.y2);
        }
        double grow = aa_ ? 0.0 : 1.0;
        b = {b.x1 - grow, b.y1 - grow, b.x2 + grow, b.y2 + grow};
        break;
      }
      case Kind::kText:
        b.x2 = s.x + s.text.size() * 8.0;
        b.y2 = s.y + kTextPixels + 2;
        break;
      case Kind::kImages:
        b.x2 = s.x + pictures_[s.image].w;
        b.y2 = s.y + pictures_[s.image].h;
        break;
    }
    return b;
  }
  void draw(cairo_t *cr) {
    cairo_set_antialias(cr, aa_ ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
    cairo_set_source_rgb(cr, kBackground, kBackground, kBackground);
    cairo_paint(cr);
    cairo_set_line_width(cr, 2.0);
    cairo_set_miter_limit(cr, miter_limit());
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
    for (size_t k = 0; k < moved_.items.size(); ++k) {
      const Item &s = moved_.items[k];
      const Box &b = boxes_[k];
      if (b.x2 < 0 || b.y2 < 0 || b.x1 > kWidth || b.y1 > kHeight) continue;  // culled
      switch (moved_.kind) {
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
          cairo_rectangle(cr, b.x1, b.y1, b.x2 - b.x1, b.y2 - b.y1);
          cairo_fill(cr);
          break;
      }
    }
  }

  Scene moved_;
  const std::vector<Picture> &pictures_;
  bool aa_;
  GtkWidget *area_, *window_;
  cairo_surface_t *image_, *pick_surface_;
  cairo_t *pick_cr_;
  std::vector<Box> boxes_;
};

// ---------------------------------------------------------------------------
// Checks that both sides did the same work

const guchar *pixel(GdkPixbuf *pb, int x, int y) {
  return gdk_pixbuf_get_pixels(pb) + y * gdk_pixbuf_get_rowstride(pb) +
         x * gdk_pixbuf_get_n_channels(pb);
}

int difference_to(GdkPixbuf *a, int x, int y, GdkPixbuf *b, int bx, int by) {
  const guchar *p = pixel(a, x, y), *q = pixel(b, bx, by);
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
      if (difference_to(a, x, y, b, x, y) > tolerance) ++n;
  return double(n) / (kWidth * kHeight);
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
    canvas.box(s, &x1, &y1, &x2, &y2);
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
std::string compare_pictures(const Scene &scene, const CanvasSide &canvas, GtkWidget *peer,
                             bool aa) {
  GdkPixbuf *a = read_back(canvas.widget()), *b = read_back(peer);
  std::string difference;
  switch (scene.kind) {
    case Kind::kImages: {
      double share = differing_share(a, b, aa ? 2 : 0);
      if (share > 0) difference = "image pixels differ: " + std::to_string(share * 100) + "%";
      break;
    }
    case Kind::kShapes: {
      // Anti-aliased edges blend differently; thin slivers and sharp
      // joins may show on one side only.
      double share = std::max(unmatched_share(a, b, 48), unmatched_share(b, a, 48));
      // Many more edges show where all the items are in view.
      double allowed = scene.in_view ? 0.02 : 0.005;
      if (share > allowed) difference = "shape pixels differ: " + std::to_string(share * 100) + "%";
      break;
    }
    case Kind::kText: difference = compare_text(scene, canvas, a, b); break;
  }
  // CANVAS_BENCH_DUMP=DIR keeps the pictures of a difference to look at.
  const char *dump = g_getenv("CANVAS_BENCH_DUMP");
  if (!difference.empty() && dump) {
    std::string dir = dump;
    gdk_pixbuf_save(a, (dir + "/canvas.png").c_str(), "png", nullptr, NULL);
    gdk_pixbuf_save(b, (dir + "/cairo.png").c_str(), "png", nullptr, NULL);
  }
  g_object_unref(a);
  g_object_unref(b);
  return difference;
}

// ---------------------------------------------------------------------------
// Rounds and ratios

struct Row {
  const char *name, *target;
  std::vector<double> canvas_ms, peer_ms, wall, cpu, x_cpu;
  void add(const Timing &canvas, const Timing &peer) {
    canvas_ms.push_back(canvas.wall);
    peer_ms.push_back(peer.wall);
    wall.push_back(canvas.wall / peer.wall);
    cpu.push_back(peer.cpu > 0 ? canvas.cpu / peer.cpu : 0);
    x_cpu.push_back(peer.x_cpu > 0 ? canvas.x_cpu / peer.x_cpu : 0);
  }
};

double median(const std::vector<double> &v) { return vorla_test::spread_of(v).median; }

std::string spread(const std::vector<double> &v) {
  vorla_test::Spread s = vorla_test::spread_of(v);
  char text[64];
  snprintf(text, sizeof text, "%6.2f [%5.2f %5.2f]", s.median, s.min, s.max);
  return text;
}

void print_row(const char *scene, const char *mode, const Row &row) {
  printf("%-8s %-5s %-24s %9.3f %9.3f  %s  %s  %s  %s\n", scene, mode, row.name,
         median(row.canvas_ms), median(row.peer_ms), spread(row.wall).c_str(),
         spread(row.cpu).c_str(), spread(row.x_cpu).c_str(), row.target);
}

bool fail(const SceneSetup &setup, const char *mode, const std::string &what) {
  fprintf(stderr, "canvas-bench: %s %s: %s\n", setup.name, mode, what.c_str());
  return false;
}

bool run_scene(const SceneSetup &setup, bool aa, int count, int rounds, int frames,
               const std::vector<Picture> &pictures) {
  const char *mode = aa ? "aa" : "plain";
  Scene scene = make_scene(setup, count, !aa);
  CanvasSide canvas(scene, pictures, aa);
  CairoSide cairo(scene, pictures, aa);
  bool shapes = setup.kind == Kind::kShapes;

  canvas.repaint();
  cairo.repaint_window();
  std::string difference = compare_pictures(scene, canvas, cairo.widget(), aa);
  if (difference.empty() && aa) {
    cairo.repaint_image();
    difference = compare_pictures(scene, canvas, cairo.widget(), aa);
  }
  if (!difference.empty()) return fail(setup, mode, "the two sides differ: " + difference);

  // Picks where both sides know the same shapes: images are the same boxes
  // and pixels on both sides; shapes may differ at points within a hair of
  // an edge, and at the sharp folds of lines, whose pick area the canvas
  // takes from the corner points of its joins. Where all items are in
  // view, more points lie near some edge.
  bool picks = setup.kind != Kind::kText;
  double needed = setup.kind == Kind::kImages ? 1.0 : setup.in_view ? 0.97 : 0.99;
  std::vector<std::pair<double, double>> points = pick_points();
  std::vector<int> canvas_picks(points.size()), cairo_picks(points.size());

  Row repaint{"repaint / cairo window", ""}, repaint_image{"repaint / cairo image", ""};
  Row move{"move 10% / cairo redraw", ""}, move_own{"move 10% / own repaint", ""};
  Row pick{"pick / cairo box+shape", ""};
  if (shapes) {
    move.target = "<= 0.5";
    move_own.target = "<= 1.0";
    pick.target = "<= 0.5";
    if (setup.in_view) repaint_image.target = "<= 0.6";
  }
  for (int r = 0; r < rounds; ++r) {
    Timing own = timed(frames, [&](int) { canvas.repaint(); });
    repaint.add(own, timed(frames, [&](int) { cairo.repaint_window(); }));
    if (aa) repaint_image.add(own, timed(frames, [&](int) { cairo.repaint_image(); }));
    Timing moved = timed(frames, [&](int f) { canvas.move(f); });
    move.add(moved, timed(frames, [&](int f) { cairo.move(f); }));
    move_own.add(moved, own);
    if (picks) {
      Timing pc = timed(1, [&](int) {
        for (size_t i = 0; i < points.size(); ++i)
          canvas_picks[i] = canvas.pick(points[i].first, points[i].second);
      });
      Timing pk = timed(1, [&](int) {
        for (size_t i = 0; i < points.size(); ++i)
          cairo_picks[i] = cairo.pick(points[i].first, points[i].second);
      });
      pick.add(pc.per(points.size()), pk.per(points.size()));
      int agree = 0;
      for (size_t i = 0; i < points.size(); ++i) agree += canvas_picks[i] == cairo_picks[i];
      double share = double(agree) / points.size();
      if (share < needed) {
        char what[80];
        snprintf(what, sizeof what, "picks differ at %.1f%% of the points", 100 * (1 - share));
        return fail(setup, mode, what);
      }
    }
  }
  // Both sides have made the same moves: they must show the same, and the
  // canvas what a full repaint of it shows.
  difference = compare_pictures(scene, canvas, cairo.widget(), aa);
  if (!difference.empty()) return fail(setup, mode, "after the moves: " + difference);
  GdkPixbuf *moved = read_back(canvas.widget());
  canvas.repaint();
  GdkPixbuf *repainted = read_back(canvas.widget());
  // libart's anti-aliased edges may come out a level apart in tiles cut
  // differently; a pixel left unrepainted differs by far more.
  double stale = differing_share(moved, repainted, aa ? 2 : 0);
  if (stale > 0 && g_getenv("CANVAS_BENCH_DUMP")) {
    std::string dir = g_getenv("CANVAS_BENCH_DUMP");
    gdk_pixbuf_save(moved, (dir + "/moved.png").c_str(), "png", nullptr, NULL);
    gdk_pixbuf_save(repainted, (dir + "/repainted.png").c_str(), "png", nullptr, NULL);
  }
  g_object_unref(moved);
  g_object_unref(repainted);
  if (stale > 0)
    return fail(setup, mode,
                "the moves left " + std::to_string(stale * 100) + "% of the pixels unrepainted");

  print_row(setup.name, mode, repaint);
  if (aa) print_row(setup.name, mode, repaint_image);
  print_row(setup.name, mode, move);
  print_row(setup.name, mode, move_own);
  if (picks) print_row(setup.name, mode, pick);
  fflush(stdout);
  return true;
}

}  // namespace

int main(int argc, char **argv) {
  gtk_init(&argc, &argv);
  vorla_type_init();
  int rounds = 7, frames = 5, count = 10000;
  const char *only = nullptr, *mode = nullptr;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (strcmp(argv[i], "--rounds") == 0) rounds = std::max(1, atoi(argv[i + 1]));
    if (strcmp(argv[i], "--frames") == 0) frames = std::max(1, atoi(argv[i + 1]));
    if (strcmp(argv[i], "--count") == 0) count = std::max(10, atoi(argv[i + 1]));
    if (strcmp(argv[i], "--only") == 0) only = argv[i + 1];
    if (strcmp(argv[i], "--mode") == 0) mode = argv[i + 1];
  }
  std::vector<Picture> pictures = make_pictures();
  x_server = x_server_pid();
  printf(
      "Canvas time / peer time: median [min max] over %d rounds of %d frames, %d items.\n"
      "Times in ms are medians per frame (per pick for picks).\n\n",
      rounds, frames, count);
  printf("%-8s %-5s %-24s %9s %9s  %-20s  %-20s  %-20s  %s\n", "scene", "mode", "row", "canvas",
         "peer", "wall ratio", "cpu ratio", "X server cpu ratio", "target");
  bool ok = true, any = false;
  for (const SceneSetup &setup : kScenes) {
    if (only && strcmp(only, setup.name) != 0) continue;
    any = true;
    for (bool aa : {false, true})
      if (!mode || strcmp(mode, aa ? "aa" : "plain") == 0)
        ok = run_scene(setup, aa, count, rounds, frames, pictures) && ok;
  }
  for (Picture &p : pictures) {
    gdk_imlib_destroy_image(p.imlib);
    cairo_surface_destroy(p.surface);
  }
  if (!any) fprintf(stderr, "canvas-bench: no scene named %s\n", only);
  return ok && any ? 0 : 1;
}
