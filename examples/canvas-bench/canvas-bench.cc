// canvas-bench: how fast the canvas repaints, moves and picks a scene of
// polylines and filled polygons, in plain and anti-aliased mode, against the
// same scene drawn directly with cairo in a GtkDrawingArea.
//
//   canvas-bench [--frames N] [--counts 100,1000,10000]
//
// Each timing includes the X server's work (the display is synced after
// every frame). Cairo keeps no scene, so its "move" redraws everything and
// its pick tests the items' paths one by one from the top.

#include <gtk/gtk.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <random>
#include <string>
#include <vector>

#include "vorla-canvas-line.h"
#include "vorla-canvas-polygon.h"
#include "vorla-canvas-util.h"
#include "vorla-canvas.h"
#include "vorlatypes.h"

namespace {

constexpr int kWidth = 800, kHeight = 600;
constexpr double kRegion = 2000.0;

struct Shape {
  bool polygon;
  std::vector<double> coords;
  guint32 rgba;
  VorlaCanvasItem *item = nullptr;
};

std::vector<Shape> make_scene(int count) {
  std::mt19937 rng(12345);
  std::uniform_real_distribution<double> pos(0, kRegion), off(-40, 40);
  std::uniform_int_distribution<int> npoints(4, 6);
  std::vector<Shape> scene(count);
  for (int i = 0; i < count; ++i) {
    Shape &s = scene[i];
    s.polygon = i % 2 == 1;
    double cx = pos(rng), cy = pos(rng);
    int n = npoints(rng);
    for (int k = 0; k < n; ++k) {
      s.coords.push_back(cx + off(rng));
      s.coords.push_back(cy + off(rng));
    }
    s.rgba = (static_cast<guint32>(rng()) & 0xffffff00u) | 0xff;
  }
  return scene;
}

double now_ms() { return g_get_monotonic_time() / 1000.0; }

void sync_display() {
  gdk_display_sync(gdk_display_get_default());
  while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
}

GtkWidget *show_in_window(GtkWidget *child) {
  GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_widget_set_size_request(child, kWidth, kHeight);
  gtk_container_add(GTK_CONTAINER(window), child);
  gtk_widget_show_all(window);
  for (int i = 0; i < 50 && !gtk_widget_get_mapped(child); ++i) {
    sync_display();
    g_usleep(10000);
  }
  sync_display();
  return window;
}

struct Result {
  double repaint_ms, move_ms, picks_per_s;
};

Result bench_canvas(std::vector<Shape> &scene, bool aa, int frames) {
  GtkWidget *widget = aa ? vorla_canvas_new_aa() : vorla_canvas_new();
  VorlaCanvas *canvas = VORLA_CANVAS(widget);
  vorla_canvas_set_scroll_region(canvas, 0, 0, kRegion, kRegion);
  GtkWidget *window = show_in_window(widget);
  VorlaCanvasGroup *root = vorla_canvas_root(canvas);
  for (Shape &s : scene) {
    int n = static_cast<int>(s.coords.size() / 2);
    VorlaCanvasPoints *p = vorla_canvas_points_new(n);
    memcpy(p->coords, s.coords.data(), sizeof(double) * 2 * n);
    GdkColor color = {0, static_cast<guint16>((s.rgba >> 24) * 257),
                      static_cast<guint16>(((s.rgba >> 16) & 0xff) * 257),
                      static_cast<guint16>(((s.rgba >> 8) & 0xff) * 257)};
    gdk_rgb_find_color(gtk_widget_get_colormap(widget), &color);
    if (s.polygon)
      s.item = vorla_canvas_item_new(root, vorla_canvas_polygon_get_type(), "points", p,
                                     "fill_color_gdk", &color, NULL);
    else
      s.item = vorla_canvas_item_new(root, vorla_canvas_line_get_type(), "points", p,
                                     "fill_color_gdk", &color, "width_pixels", 2u, NULL);
    vorla_canvas_points_free(p);
  }
  vorla_canvas_update_now(canvas);
  sync_display();

  Result r;
  double t0 = now_ms();
  for (int f = 0; f < frames; ++f) {
    vorla_canvas_request_redraw(canvas, 0, 0, kWidth, kHeight);
    vorla_canvas_update_now(canvas);
    sync_display();
  }
  r.repaint_ms = (now_ms() - t0) / frames;

  size_t tenth = MAX(scene.size() / 10, size_t(1));
  t0 = now_ms();
  for (int f = 0; f < frames; ++f) {
    double d = (f % 2) ? -1.0 : 1.0;
    for (size_t i = 0; i < tenth; ++i)
      vorla_canvas_item_move(scene[(i * 10 + f) % scene.size()].item, d, d);
    vorla_canvas_update_now(canvas);
    sync_display();
  }
  r.move_ms = (now_ms() - t0) / frames;

  std::mt19937 rng(7);
  std::uniform_real_distribution<double> px(0, kWidth), py(0, kHeight);
  const int picks = 2000;
  int hits = 0;
  t0 = now_ms();
  for (int i = 0; i < picks; ++i)
    if (vorla_canvas_get_item_at(canvas, px(rng), py(rng))) ++hits;
  r.picks_per_s = picks / ((now_ms() - t0) / 1000.0);
  gtk_widget_destroy(window);
  sync_display();
  return r;
}

void cairo_path(cairo_t *cr, const Shape &s) {
  cairo_new_path(cr);
  for (size_t k = 0; k < s.coords.size(); k += 2) cairo_line_to(cr, s.coords[k], s.coords[k + 1]);
  if (s.polygon) cairo_close_path(cr);
}

void cairo_scene(GtkWidget *area, const std::vector<Shape> &scene, bool aa) {
  cairo_t *cr = gdk_cairo_create(area->window);
  cairo_set_antialias(cr, aa ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
  cairo_set_source_rgb(cr, 0.85, 0.85, 0.85);
  cairo_paint(cr);
  cairo_set_line_width(cr, 2.0);
  for (const Shape &s : scene) {
    cairo_set_source_rgb(cr, (s.rgba >> 24) / 255.0, ((s.rgba >> 16) & 0xff) / 255.0,
                         ((s.rgba >> 8) & 0xff) / 255.0);
    cairo_path(cr, s);
    if (s.polygon)
      cairo_fill(cr);
    else
      cairo_stroke(cr);
  }
  cairo_destroy(cr);
}

Result bench_cairo(std::vector<Shape> scene, bool aa, int frames) {
  GtkWidget *area = gtk_drawing_area_new();
  gtk_widget_set_double_buffered(area, FALSE);
  GtkWidget *window = show_in_window(area);
  Result r;
  double t0 = now_ms();
  for (int f = 0; f < frames; ++f) {
    cairo_scene(area, scene, aa);
    sync_display();
  }
  r.repaint_ms = (now_ms() - t0) / frames;

  size_t tenth = MAX(scene.size() / 10, size_t(1));
  t0 = now_ms();
  for (int f = 0; f < frames; ++f) {
    double d = (f % 2) ? -1.0 : 1.0;
    for (size_t i = 0; i < tenth; ++i)
      for (double &c : scene[(i * 10 + f) % scene.size()].coords) c += d;
    cairo_scene(area, scene, aa);
    sync_display();
  }
  r.move_ms = (now_ms() - t0) / frames;

  std::mt19937 rng(7);
  std::uniform_real_distribution<double> px(0, kWidth), py(0, kHeight);
  cairo_t *cr = gdk_cairo_create(area->window);
  cairo_set_line_width(cr, 2.0);
  const int picks = scene.size() > 1000 ? 100 : 500;
  t0 = now_ms();
  for (int i = 0; i < picks; ++i) {
    double x = px(rng), y = py(rng);
    for (size_t k = scene.size(); k-- > 0;) {
      cairo_path(cr, scene[k]);
      if (scene[k].polygon ? cairo_in_fill(cr, x, y) : cairo_in_stroke(cr, x, y)) break;
    }
  }
  r.picks_per_s = picks / ((now_ms() - t0) / 1000.0);
  cairo_destroy(cr);
  gtk_widget_destroy(window);
  sync_display();
  return r;
}

}  // namespace

int main(int argc, char **argv) {
  gtk_init(&argc, &argv);
  vorla_type_init();
  int frames = 10;
  std::vector<int> counts = {100, 1000, 10000};
  for (int i = 1; i + 1 < argc; i += 2) {
    if (strcmp(argv[i], "--frames") == 0) {
      frames = MAX(1, atoi(argv[i + 1]));
    } else if (strcmp(argv[i], "--counts") == 0) {
      counts.clear();
      gchar **parts = g_strsplit(argv[i + 1], ",", -1);
      for (gchar **q = parts; *q; ++q) counts.push_back(atoi(*q));
      g_strfreev(parts);
    }
  }
  printf("%-6s %6s | %9s %9s %6s | %9s %9s %6s | %10s %10s %7s\n", "mode", "items", "repaint",
         "cairo", "ratio", "move10%", "cairo", "ratio", "picks/s", "cairo", "ratio");
  for (bool aa : {false, true}) {
    for (int count : counts) {
      std::vector<Shape> scene = make_scene(count);
      Result c = bench_canvas(scene, aa, frames);
      Result k = bench_cairo(scene, aa, frames);
      printf("%-6s %6d | %7.2fms %7.2fms %6.2f | %7.2fms %7.2fms %6.2f | %10.0f %10.0f %7.1f\n",
             aa ? "aa" : "plain", count, c.repaint_ms, k.repaint_ms, c.repaint_ms / k.repaint_ms,
             c.move_ms, k.move_ms, c.move_ms / k.move_ms, c.picks_per_s, k.picks_per_s,
             c.picks_per_s / k.picks_per_s);
      fflush(stdout);
    }
  }
  return 0;
}
