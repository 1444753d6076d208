// The life cycles a shown HTML widget goes through short of its end
// (taken out and added again, moved to another toplevel, hidden, made
// insensitive, restyled, squeezed), each checked to leave the widget's
// window drawn as before.
#ifndef PAGRIX_TEST_CYCLES_H
#define PAGRIX_TEST_CYCLES_H

#include <gtest/gtest.h>

#include <string>

#include "pagrix-fixture.h"
#include "screenshot.h"

namespace pagrix_test {

// Takes the shown widget out of one window and adds it to another (or the
// same), which realizes its work area again.
inline void move_widget(Shown &s, GtkWidget *from, GtkWidget *to) {
  g_object_ref(s.widget);
  gtk_container_remove(GTK_CONTAINER(from), s.widget);
  gtk_container_add(GTK_CONTAINER(to), s.widget);
  g_object_unref(s.widget);
  gtk_widget_show(s.widget);
  Shown::settle();
}

// The window drawn into a pixmap of its own and read back; caller unrefs.
inline GdkPixbuf *snapshot(GtkWidget *window) {
  Shown::settle();
  GdkPixmap *pm = gtk_widget_get_snapshot(window, nullptr);
  if (!pm) return nullptr;
  int w = 0, h = 0;
  gdk_drawable_get_size(pm, &w, &h);
  GdkPixbuf *pb =
      gdk_pixbuf_get_from_drawable(nullptr, pm, gtk_widget_get_colormap(window), 0, 0, 0, 0, w, h);
  g_object_unref(pm);
  return pb;
}

struct HtmlCycle {
  const char *name;
  void (*run)(Shown &s, GtkWidget *other);
};

inline const HtmlCycle kHtmlCycles[] = {
    {"remove and add again", [](Shown &s, GtkWidget *) { move_widget(s, s.window, s.window); }},
    {"reparent to another toplevel",
     [](Shown &s, GtkWidget *other) {
       gtk_widget_reparent(s.widget, other);
       Shown::settle();
       gtk_widget_reparent(s.widget, s.window);
     }},
    {"remove and add to another toplevel",
     [](Shown &s, GtkWidget *other) {
       move_widget(s, s.window, other);
       move_widget(s, other, s.window);
     }},
    {"hide and show",
     [](Shown &s, GtkWidget *) {
       gtk_widget_hide(s.widget);
       Shown::settle();
       gtk_widget_show(s.widget);
     }},
    {"insensitive and back",
     [](Shown &s, GtkWidget *) {
       gtk_widget_set_sensitive(s.widget, FALSE);
       Shown::settle();
       gtk_widget_set_sensitive(s.widget, TRUE);
     }},
    {"a new style",
     [](Shown &s, GtkWidget *) {
       GtkStyle *style = gtk_style_copy(s.widget->style);
       gtk_widget_set_style(s.widget, style);
       g_object_unref(style);
     }},
    {"new colours from the resource files",
     [](Shown &s, GtkWidget *) {
       restyle(s.widget, "cycled-html", "fg[NORMAL] = \"#0000ff\" text[NORMAL] = \"#00ff00\"",
               ".GtkDrawingArea");
     }},
    {"a tiny allocation and back",
     [](Shown &s, GtkWidget *) {
       GtkAllocation old = s.widget->allocation;
       for (int side : {0, 1}) {
         GtkAllocation a = {old.x, old.y, side, side};
         gtk_widget_size_allocate(s.widget, &a);
         Shown::settle();
       }
       gtk_widget_size_allocate(s.widget, &old);
     }},
};

// Shows the document in a widget of its own for each cycle (prepare, when
// given, runs on it first), runs the cycle, and expects the same picture.
inline void expect_cycles_keep_the_picture(const std::string &doc,
                                           void (*prepare)(Shown &, void *) = nullptr,
                                           void *data = nullptr) {
  for (const HtmlCycle &cycle : kHtmlCycles) {
    SCOPED_TRACE(cycle.name);
    Shown s(300, 260);
    if (prepare) prepare(s, data);
    gtk_pagrix_source(s.html, doc.c_str());
    GtkWidget *other = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_widget_show(other);
    GdkPixbuf *before = snapshot(s.window);
    cycle.run(s, other);
    GdkPixbuf *after = snapshot(s.window);
    vorla_test::expect_same_picture(before, after);
    g_object_unref(before);
    g_object_unref(after);
    gtk_widget_destroy(other);
  }
}

}  // namespace pagrix_test

#endif
