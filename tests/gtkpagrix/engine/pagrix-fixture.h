// Widgets for the HTML widget's tests, on a private X server with the
// Debian core fonts: a widget made without a window, whose document the
// tests parse and format directly, and helpers to read the result.
#ifndef PAGRIX_TEST_FIXTURE_H
#define PAGRIX_TEST_FIXTURE_H

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "debug-file.h"
#include "gtk-pagrix.h"
#include "pagrix-fonts.h"
#include "pagrix-format.h"
#include "private-x-server.h"
#include "screenshot.h"
#include "test-support.h"

namespace pagrix_test {

// A GtkPagrix that lives for the test, on the server of the given
// resolution and depth.
class Widget {
 public:
  explicit Widget(int dpi = 100, int depth = 24, int visual_class = -1) {
    vorla_test::use_x_server(dpi, depth, visual_class);
    widget_ = gtk_pagrix_new();
    g_object_ref_sink(widget_);
    html = GTK_PAGRIX(widget_);
    // What the first update would take from the widget's style.
    html->def_body_fg = html->body_fg = 0;
    html->def_body_bg = html->body_bg = 0xffffff;
    html->def_anchor_fg = html->anchor_fg;
    html->def_anchor_visited_fg = html->anchor_visited_fg;
    html->def_anchor_target_fg = html->anchor_target_fg;
    html->def_anchor_activated_fg = html->anchor_activated_fg;
    html->def_anchor_activated_bg = html->anchor_activated_bg;
  }
  ~Widget() {
    gtk_widget_destroy(widget_);
    g_object_unref(widget_);
  }
  Widget(const Widget &) = delete;
  Widget &operator=(const Widget &) = delete;

  // Parses and formats text; the first element of the formatted list.
  PagrixObjectElement *format(const std::string &text) {
    html->elements = _PagrixparseHTML(html, html->elements, text.c_str(), nullptr);
    return _PagrixFormatObjects(html, html);
  }

  GtkPagrix *html;

 private:
  GtkWidget *widget_;
};

// Names the widget and gives it (or, with below, the widgets that pattern
// picks out under it) a style of the resource files with the given
// settings, as a theme change does.
inline void restyle(GtkWidget *widget, const std::string &name, const std::string &settings,
                    const std::string &below = "") {
  gtk_widget_set_name(widget, name.c_str());
  const std::string rc = "style \"" + name + "\" { " + settings + " }\nwidget \"*." + name + below +
                         "\" style \"" + name + "\"\n";
  gtk_rc_parse_string(rc.c_str());
  gtk_rc_reset_styles(gtk_widget_get_settings(widget));
}

// The colour (0xRRGGBB) of a picture at a point.
inline guint32 pixel_at(GdkPixbuf *pic, int x, int y) {
  guchar *p = gdk_pixbuf_get_pixels(pic) + y * gdk_pixbuf_get_rowstride(pic) +
              x * gdk_pixbuf_get_n_channels(pic);
  return guint32(p[0]) << 16 | guint32(p[1]) << 8 | p[2];
}

// A GtkPagrix of a given size in a window of its own on the server of the
// given depth, shown, with its first update and first paint done.
class Shown {
 public:
  Shown(int width, int height, const std::string &text = "", int depth = 24) {
    vorla_test::use_x_server(100, depth);
    window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    widget = gtk_pagrix_new();
    html = GTK_PAGRIX(widget);
    gtk_widget_set_size_request(widget, width, height);
    gtk_container_add(GTK_CONTAINER(window), widget);
    if (!text.empty()) gtk_pagrix_source(html, text.c_str());
    gtk_widget_show_all(window);
    for (int i = 0; i < 100 && !GTK_WIDGET_MAPPED(html->work_area); i++) settle();
    settle();
  }
  ~Shown() {
    if (window) gtk_widget_destroy(window);
  }
  Shown(const Shown &) = delete;
  Shown &operator=(const Shown &) = delete;

  // Lets the server and GTK handle everything pending: exposes, resizes.
  static void settle() {
    for (int i = 0; i < 3; i++) {
      gdk_display_sync(gdk_display_get_default());
      while (gtk_events_pending()) gtk_main_iteration();
      gdk_window_process_all_updates();
    }
  }
  // Resizes the widget (and its window around it).
  void allocate(int width, int height) {
    gtk_widget_set_size_request(widget, width, height);
    gtk_window_resize(GTK_WINDOW(window), width, height);
    settle();
    EXPECT_EQ(width, widget->allocation.width);
    EXPECT_EQ(height, widget->allocation.height);
  }
  // The colour (0xRRGGBB) the work area shows at a point.
  guint32 colour_at(int x, int y) {
    GdkPixbuf *pic = gdk_pixbuf_get_from_drawable(
        nullptr, html->work_area->window, gtk_widget_get_colormap(widget), x, y, 0, 0, 1, 1);
    if (!pic) return 0xFFFFFFFFu;
    guint32 c = pixel_at(pic, 0, 0);
    g_object_unref(pic);
    return c;
  }
  // Waits (up to two seconds) until the colour the work area shows at a
  // point passes ok: on a loaded machine the first exposure of a new
  // window can come late (the server fills the background by itself).
  template <class Ok>
  bool wait_until(int x, int y, Ok ok) {
    for (int i = 0; i < 200; i++) {
      settle();
      if (ok(colour_at(x, y))) return true;
      g_usleep(10000);
    }
    return false;
  }
  // Waits until the work area shows colour at a point the document draws.
  bool wait_drawn(int x, int y, guint32 colour) {
    return wait_until(x, y, [colour](guint32 c) { return c == colour; });
  }
  // The work area's picture; caller unrefs.
  GdkPixbuf *picture() {
    settle();
    GdkWindow *win = html->work_area->window;
    int w, h;
    gdk_drawable_get_size(win, &w, &h);
    return gdk_pixbuf_get_from_drawable(nullptr, win, gtk_widget_get_colormap(widget), 0, 0, 0, 0,
                                        w, h);
  }

  GtkWidget *window = nullptr;
  GtkWidget *widget;
  GtkPagrix *html;
};

// Scrolls the widget to the vertical position and compares what it then
// shows (after a scroll by less than a page: what the copy kept and the
// strip it uncovered) with a repaint of the whole work area.
inline void expect_scroll_shows_whole_repaint(Shown &s, int value) {
  SCOPED_TRACE(value);
  gtk_adjustment_set_value(s.html->vadj, value);
  ASSERT_EQ(value, s.html->scroll_y);
  GdkPixbuf *scrolled = s.picture();
  gdk_window_invalidate_rect(s.html->work_area->window, nullptr, TRUE);
  GdkPixbuf *whole = s.picture();
  int first_x, first_y;
  int differing =
      vorla_test::differing_pixels(scrolled, whole, vorla_test::kTolerance, &first_x, &first_y);
  g_object_unref(scrolled);
  g_object_unref(whole);
  EXPECT_EQ(0, differing) << "first at " << first_x << "," << first_y;
}

// What a widget destroyed but still held must not have: everything its
// destroy released stays released: nobody sees what it would make again.
inline void expect_left_bare(GtkPagrix *h, const char *call) {
  SCOPED_TRACE(call);
  const std::pair<const char *, const void *> released[] = {
      {"work_area", h->work_area},
      {"elements", h->elements},
      {"formatted", h->formatted},
      {"forms", h->forms},
      {"frames", h->frames},
      {"xcc", h->xcc},
      {"default_font", h->default_font},
      {"anchor_cursor", h->anchor_cursor},
      {"source", h->source},
      {"mime_type", h->mime_type},
      {"font_family", h->font_family},
      {"uncompress_command", h->uncompress_command},
      {"plc_ring", h->plc_ring},
      {"children", h->children}};
  for (const auto &field : released) EXPECT_EQ(nullptr, field.second) << field.first;
  EXPECT_EQ(0, h->plc_timer);
  EXPECT_EQ(0, h->top_line);
}

// Shows doc, destroys the widget's window while holding the widget, and
// runs the call on the widget left: it must log and warn of nothing, and
// leave the widget bare.
template <class Call>
void call_when_destroyed(const std::string &doc, const char *name, Call call) {
  SCOPED_TRACE(name);
  Shown s(300, 200, doc);
  ASSERT_NE(nullptr, s.html->formatted);
  g_object_ref(s.widget);
  gtk_widget_destroy(s.window);
  s.window = nullptr;
  {
    DebugFile out;
    vorla_test::LogCapture log;
    call(s.html);
    Shown::settle();
    EXPECT_TRUE(log.records().empty()) << log.records()[0].message;
    EXPECT_EQ("", out.text());
  }
  expect_left_bare(s.html, name);
  g_object_unref(s.widget);
}

inline std::string word_text(const PagrixLayoutWord &w) {
  return std::string(w.word, size_t(w.len));
}

// The elements of a list that hold words, as their words' texts.
inline std::vector<std::string> words_of(PagrixObjectElement *el) {
  std::vector<std::string> out;
  for (; el; el = el->next)
    for (int i = 0; i < el->n_words; i++) out.push_back(word_text(el->words[i]));
  return out;
}

inline std::vector<PagrixObjectElement *> elements_of(PagrixObjectElement *el, int type) {
  std::vector<PagrixObjectElement *> out;
  for (; el; el = el->next)
    if (el->object_type == type) out.push_back(el);
  return out;
}

// The deepest nesting of tables a document keeps: a table nested deeper
// is shown as if it were not there.
const int kTableDepthBound = 256;

// A body of tables nested depth deep, each level (or each level that is
// a multiple of every) holding its word "w<level>" in a cell (or, without
// cells, in the table itself), and the word "after" behind them.
inline std::string nested_tables(int depth, bool cells = true, int every = 1) {
  std::string doc = "<body>";
  for (int i = 0; i < depth; i++) {
    doc += cells ? "<table border=1><tr><td>" : "<table>";
    if (i % every == 0) doc += "w" + std::to_string(i) + " ";
  }
  for (int i = 0; i < depth; i++) doc += cells ? "</td></tr></table>" : "</table>";
  return doc + "after</body>";
}

// The name the X server gives the font it loaded (its FONT property), in
// lower case.
inline std::string server_font_name(const PagrixFont *font) {
  auto *xfont = static_cast<XFontStruct *>(gdk_x11_font_get_xfont(font->gdk_font));
  unsigned long atom = 0;
  if (!XGetFontProperty(xfont, XA_FONT, &atom)) return "";
  Display *display = gdk_x11_font_get_xdisplay(font->gdk_font);
  char *name = XGetAtomName(display, Atom(atom));
  std::string s = name ? name : "";
  XFree(name);
  for (char &c : s) c = char(g_ascii_tolower(c));
  return s;
}

}  // namespace pagrix_test

#endif
