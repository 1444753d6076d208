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
#include <vector>

#include "gtk-pagrix.h"
#include "pagrix-fonts.h"
#include "pagrix-format.h"
#include "private-x-server.h"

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
