// The GtkPagrix widget: its signals, its default settings, construction
// with the work area and scrollbars, the container methods, the first
// update when the work area is realized, and destruction.

#include <gtest/gtest.h>
#include <glib/gstdio.h>
#include <string.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "debug-file.h"
#include "gtk-pagrix.h"
#include "image-files.h"
#include "pagrix-colors.h"
#include "pagrix-cycles.h"
#include "pagrix-fixture.h"
#include "pagrix-fonts.h"
#include "pagrix-format.h"
#include "pagrix-images.h"
#include "pagrix-plc.h"
#include "second-display.h"
#include "test-support.h"

namespace {

using pagrix_test::Widget;

TEST(PagrixSignals, FifteenInTableOrder) {
  vorla_test::use_x_server();
  GtkType type = gtk_pagrix_get_type();
  EXPECT_EQ(type, gtk_pagrix_get_type());
  gtk_type_class(type);  // the class initialiser fills the ids
  const char *names[GTK_PAGRIX_LAST_SIGNAL] = {
      "activate",     "arm",          "anchor_track", "frame",      "form",
      "input",        "link",         "motion",       "imagemap",   "document",
      "pagrix_focus", "losing_focus", "motion_track", "html_event", "anchor_visited"};
  for (int i = 0; i < GTK_PAGRIX_LAST_SIGNAL; i++) {
    EXPECT_EQ(GTK_PAGRIX_SIGNALS[i], g_signal_lookup(names[i], type)) << names[i];
    if (i > 0) {
      EXPECT_GT(GTK_PAGRIX_SIGNALS[i], GTK_PAGRIX_SIGNALS[i - 1]);
    }
    GSignalQuery q;
    g_signal_query(GTK_PAGRIX_SIGNALS[i], &q);
    if (i < GTK_PAGRIX_ANCHOR_VISITED) {
      EXPECT_TRUE(q.signal_flags & G_SIGNAL_RUN_FIRST) << names[i];
      EXPECT_EQ(G_TYPE_NONE, q.return_type);
      EXPECT_EQ(1u, q.n_params);
    } else {
      EXPECT_TRUE(q.signal_flags & G_SIGNAL_RUN_LAST);
      EXPECT_EQ(G_TYPE_INT, q.return_type);
      EXPECT_EQ(2u, q.n_params);
    }
  }
}

// A class derived from GtkPagrix that fills two class slots.
int html_event_calls = 0, motion_track_calls = 0;

void derived_class_init(GtkPagrixClass *klass) {
  klass->html_event = [](GtkPagrix *, gpointer) { html_event_calls++; };
  klass->anchor_visited = [](GtkPagrix *, char *href, gpointer) -> int {
    return int(strlen(href));
  };
}

GtkType derived_type() {
  static GtkType type = 0;
  if (!type) {
    GtkTypeInfo info = {const_cast<gchar *>("PagrixDerived"),
                        sizeof(GtkPagrix),
                        sizeof(GtkPagrixClass),
                        reinterpret_cast<GtkClassInitFunc>(derived_class_init),
                        nullptr,
                        nullptr,
                        nullptr,
                        nullptr};
    type = gtk_type_unique(gtk_pagrix_get_type(), &info);
  }
  return type;
}

TEST(PagrixSignals, EachClassSlotServesItsOwnSignal) {
  vorla_test::use_x_server();
  GtkWidget *w = GTK_WIDGET(gtk_type_new(derived_type()));
  g_object_ref_sink(w);
  PagrixCallbackInfo info = {PAGRIX_CR_MOTION_TRACK, nullptr};
  gtk_signal_emit(GTK_OBJECT(w), GTK_PAGRIX_SIGNALS[GTK_PAGRIX_MOTION_TRACK], &info);
  EXPECT_EQ(0, html_event_calls);
  gtk_signal_emit(GTK_OBJECT(w), GTK_PAGRIX_SIGNALS[GTK_PAGRIX_HTML_EVENT], &info);
  EXPECT_EQ(1, html_event_calls);
  EXPECT_EQ(0, motion_track_calls);
  // The two-argument signal hands its int answer back.
  int answer = -1;
  char href[] = "abcd";
  gtk_signal_emit(GTK_OBJECT(w), GTK_PAGRIX_SIGNALS[GTK_PAGRIX_ANCHOR_VISITED], href, nullptr,
                  &answer);
  EXPECT_EQ(4, answer);
  gtk_widget_destroy(w);
  g_object_unref(w);
}

guint32 rgb(GtkPagrix *html, guint32 pixel) {
  GdkColor c = {pixel, 0, 0, 0};
  gdk_colormap_query_color(gtk_widget_get_colormap(GTK_WIDGET(html)), pixel, &c);
  return guint32((c.red >> 8) << 16 | (c.green >> 8) << 8 | (c.blue >> 8));
}

TEST(PagrixSettings, ResourceDefaults) {
  for (int depth : {24, 8}) {
    Widget w(100, depth);
    GtkPagrix *h = w.html;
    EXPECT_STREQ("text/html", h->mime_type);
    EXPECT_STREQ("iso8859-1", h->font_charset);
    EXPECT_STREQ("adobe-times-normal-*", h->font_family);
    EXPECT_STREQ("adobe-courier-normal-*", h->font_family_fixed);
    EXPECT_STREQ("14,8,24,18,14,12,10,8", h->font_sizes);
    EXPECT_STREQ("12,8", h->font_sizes_fixed);
    EXPECT_STREQ("gzip -d", h->uncompress_command);
    EXPECT_EQ(2, h->alignment);
    EXPECT_EQ(1, h->anchor_display_cursor);
    EXPECT_EQ(0x4a, h->anchor_line);
    EXPECT_EQ(0x4a, h->anchor_visited_line);
    EXPECT_EQ(0x4c, h->anchor_target_line);
    EXPECT_EQ(3, h->anchor_target_underline_type);
    EXPECT_EQ(250, h->plc_current_delay);
    EXPECT_EQ(5, h->plc_min_delay);
    EXPECT_EQ(1000, h->plc_max_delay);
    EXPECT_EQ(20, h->margin_width);
    EXPECT_EQ(20, h->margin_height);
    EXPECT_EQ(4, h->dithering);
    EXPECT_EQ(25, h->repeat_delay);
    EXPECT_EQ(1, h->bad_html_warnings);
    EXPECT_FLOAT_EQ(2.2f, h->screen_gamma);
    // The colour fields hold pixels allocated for their colours.
    EXPECT_EQ(0x0000ffu, rgb(h, h->anchor_fg)) << depth;
    EXPECT_EQ(0xff0000u, rgb(h, h->anchor_visited_fg));
    EXPECT_EQ(0x0000ffu, rgb(h, h->anchor_target_fg));
    EXPECT_EQ(0xff0000u, rgb(h, h->anchor_activated_fg));
    EXPECT_EQ(0xffffffu, rgb(h, h->anchor_activated_bg));
    EXPECT_EQ(0xffffffu, rgb(h, h->imagemap_fg));
    // Made at set-up: the text "<body></body>", frozen, not initialized.
    EXPECT_STREQ("<body></body>", h->source);
    EXPECT_EQ(h->source, h->value);
    EXPECT_EQ(1, h->freeze_count);
    EXPECT_EQ(0, h->initialized);
    EXPECT_EQ(1, h->reparse);
    EXPECT_EQ(nullptr, h->elements);
    ASSERT_NE(nullptr, h->work_area);
    EXPECT_TRUE(GTK_IS_DRAWING_AREA(h->work_area));
    EXPECT_TRUE(GTK_IS_HSCROLLBAR(h->hsb));
    EXPECT_TRUE(GTK_IS_VSCROLLBAR(h->vsb));
    EXPECT_FALSE(gtk_widget_get_has_window(GTK_WIDGET(h)));
  }
}

using pagrix_test::Shown;

// Asked again of a shown widget, the defaults replace the settings the
// application made; the widget keeps its children and its document.
TEST(PagrixSettings, ResourceDefaultsGivenAgainReleaseTheSettingsTheyReplace) {
  Shown s(300, 200, "<body><p>kept</p></body>");
  GtkPagrix *h = s.html;
  gtk_pagrix_set_mime_type(h, const_cast<char *>("text/plain"));
  gtk_pagrix_set_font_charset(h, const_cast<char *>("iso8859-2"));
  gtk_pagrix_set_uncompress_command(h, const_cast<char *>("zcat"));
  gtk_pagrix_set_anchor_cursor(h, gdk_cursor_new(GDK_HAND2), 1);
  GtkWidget *work_area = h->work_area, *hsb = h->hsb, *vsb = h->vsb;
  char *value = h->value;
  gtk_pagrix_resource_init(h);
  EXPECT_STREQ("text/html", h->mime_type);
  EXPECT_STREQ("iso8859-1", h->font_charset);
  EXPECT_STREQ("gzip -d", h->uncompress_command);
  EXPECT_EQ(nullptr, h->anchor_cursor);
  EXPECT_EQ(work_area, h->work_area);
  EXPECT_EQ(hsb, h->hsb);
  EXPECT_EQ(vsb, h->vsb);
  EXPECT_EQ(value, h->value);
  gtk_pagrix_set_colors(h);
  Shown::settle();
  EXPECT_EQ((std::vector<std::string>{"kept"}), pagrix_test::words_of(h->formatted));
}

TEST(PagrixWidget, MappedWidgetRunsItsFirstUpdate) {
  Shown s(300, 200);
  GtkPagrix *h = s.html;
  ASSERT_TRUE(GTK_WIDGET_MAPPED(h->work_area));
  EXPECT_EQ(0, h->freeze_count);
  EXPECT_EQ(1, h->initialized);
  EXPECT_NE(nullptr, h->elements);
  EXPECT_NE(nullptr, h->formatted);
  EXPECT_NE(nullptr, h->default_font);
  EXPECT_NE(nullptr, h->gc);
  EXPECT_NE(nullptr, h->top_shadow_gc);
  EXPECT_NE(nullptr, h->highlight_gc);
  EXPECT_NE(h->source, h->value);  // the widget's own copy of the text
  EXPECT_EQ(0, h->reparse);
  EXPECT_EQ(guint32(GTK_WIDGET(h)->style->bg[GTK_STATE_NORMAL].pixel), h->body_bg);
  // A document that fits: the work area takes the whole allocation.
  GtkAllocation a = GTK_WIDGET(h)->allocation;
  EXPECT_EQ(a.width, h->work_area->allocation.width);
  EXPECT_EQ(a.height, h->work_area->allocation.height);
  EXPECT_FALSE(GTK_WIDGET_VISIBLE(h->vsb));
  EXPECT_FALSE(GTK_WIDGET_VISIBLE(h->hsb));
  // New text parses and formats at once now.
  gtk_pagrix_source(h, "<body>hello <b>world</b></body>");
  EXPECT_EQ((std::vector<std::string>{"hello", "world"}), pagrix_test::words_of(h->formatted));
  gtk_pagrix_source(h, "<body>hello <b>world</b></body>");
  EXPECT_EQ(0, h->reparse);
  gtk_widget_destroy(s.window);
  s.window = nullptr;
}

TEST(PagrixWidget, DestroyRunsTwiceSafely) {
  Shown s(300, 200);
  g_object_ref(s.widget);
  gtk_object_destroy(GTK_OBJECT(s.widget));
  gtk_object_destroy(GTK_OBJECT(s.widget));
  EXPECT_EQ(nullptr, s.html->work_area);
  EXPECT_EQ(nullptr, s.html->formatted);
  EXPECT_EQ(nullptr, s.html->xcc);
  EXPECT_EQ(nullptr, s.html->default_font);
  g_object_unref(s.widget);
}

// A caller may hold the widget past its destroy (a loader finishing late,
// a callback after the window closed): every call then does nothing, with
// no warning, and gives the neutral result.
TEST(PagrixWidget, DestroyedButHeldTakesNoCall) {
  struct Call {
    const char *name;
    void (*run)(GtkPagrix *h);
  };
  static char family[] = "adobe-helvetica-normal-*", sizes[] = "12,8", charset[] = "iso8859-1",
              text[] = "text/plain", command[] = "cat";
  const Call calls[] = {
      {"source", [](GtkPagrix *h) { gtk_pagrix_source(h, "<body>again</body>"); }},
      {"freeze and thaw",
       [](GtkPagrix *h) {
         gtk_pagrix_freeze(h);
         gtk_pagrix_source(h, "<body>again</body>");
         gtk_pagrix_thaw(h);
       }},
      {"resource_init", [](GtkPagrix *h) { gtk_pagrix_resource_init(h); }},
      {"string_direction", [](GtkPagrix *h) { gtk_pagrix_set_string_direction(h, 0); }},
      {"alignment", [](GtkPagrix *h) { gtk_pagrix_set_alignment(h, 1); }},
      {"outline", [](GtkPagrix *h) { gtk_pagrix_set_outline(h, 1); }},
      {"font_familty", [](GtkPagrix *h) { gtk_pagrix_set_font_familty(h, family, sizes); }},
      {"font_familty_fixed",
       [](GtkPagrix *h) { gtk_pagrix_set_font_familty_fixed(h, family, sizes); }},
      {"font_charset", [](GtkPagrix *h) { gtk_pagrix_set_font_charset(h, charset); }},
      {"allow_body_colors", [](GtkPagrix *h) { gtk_pagrix_set_allow_body_colors(h, 0); }},
      {"colors", [](GtkPagrix *h) { gtk_pagrix_set_colors(h); }},
      {"hilight_on_enter", [](GtkPagrix *h) { gtk_pagrix_set_hilight_on_enter(h, 0); }},
      {"anchor_underline_type", [](GtkPagrix *h) { gtk_pagrix_set_anchor_underline_type(h, 2); }},
      {"allow_color_switching", [](GtkPagrix *h) { gtk_pagrix_set_allow_color_switching(h, 0); }},
      {"dithering", [](GtkPagrix *h) { gtk_pagrix_set_dithering(h, 1); }},
      {"max_image_colors", [](GtkPagrix *h) { gtk_pagrix_set_max_image_colors(h, 16); }},
      {"allow_images", [](GtkPagrix *h) { gtk_pagrix_set_allow_images(h, 0); }},
      {"plc_intervals", [](GtkPagrix *h) { gtk_pagrix_set_plc_intervals(h, 10, 2000, 300); }},
      {"anchor_buttons", [](GtkPagrix *h) { gtk_pagrix_set_anchor_buttons(h, 0); }},
      {"anchor_cursor",
       [](GtkPagrix *h) { gtk_pagrix_set_anchor_cursor(h, gdk_cursor_new(GDK_HAND2), 1); }},
      {"topline", [](GtkPagrix *h) { gtk_pagrix_set_topline(h, 30); }},
      {"freeze_animations", [](GtkPagrix *h) { gtk_pagrix_set_freeze_animations(h, 1); }},
      {"uncompress_command", [](GtkPagrix *h) { gtk_pagrix_set_uncompress_command(h, command); }},
      {"mime_type", [](GtkPagrix *h) { gtk_pagrix_set_mime_type(h, text); }},
      {"container_add",
       [](GtkPagrix *h) {
         GtkWidget *label = gtk_label_new("late");
         g_object_ref_sink(label);
         gtk_container_add(GTK_CONTAINER(h), label);
         EXPECT_EQ(nullptr, label->parent);
         g_object_unref(label);
       }},
      {"manage",
       [](GtkPagrix *h) {
         GtkWidget *label = gtk_label_new("late");
         g_object_ref_sink(label);
         gtk_pagrix_manage(GTK_CONTAINER(h), label);
         EXPECT_EQ(nullptr, label->parent);
         g_object_unref(label);
       }},
      {"size_allocate",
       [](GtkPagrix *h) {
         GtkAllocation a = {0, 0, 400, 300};
         gtk_widget_size_allocate(GTK_WIDGET(h), &a);
       }},
      {"destroy again", [](GtkPagrix *h) { gtk_widget_destroy(GTK_WIDGET(h)); }},
  };
  std::string doc =
      "<body><a name=\"top\">top</a> <a href=\"#top\">up</a>"
      "<form action=\"/go\"><input type=text name=q></form><pre>" +
      std::string(100, '\n') + "</pre></body>";
  for (const Call &call : calls)
    pagrix_test::call_when_destroyed(doc, call.name, [&](GtkPagrix *h) {
      call.run(h);
      EXPECT_EQ(0, gtk_pagrix_get_topline(h));
    });
}

void note_gone(gpointer data, GObject *) { ++*static_cast<int *>(data); }

// Another scrollbar may share the widget's adjustments (a second view of
// the document): moved after the widget went, it scrolls nothing of it.
TEST(PagrixWidget, DestroyedWidgetLetsGoOfTheAdjustmentsItShared) {
  GtkAdjustment *shared[2];
  int gone = 0;
  {
    Shown s(300, 100, "<body><pre>" + std::string(200, '\n') + "</pre></body>");
    shared[0] = GTK_ADJUSTMENT(g_object_ref(s.html->vadj));
    shared[1] = GTK_ADJUSTMENT(g_object_ref(s.html->hadj));
    g_object_weak_ref(G_OBJECT(s.widget), note_gone, &gone);
  }
  ASSERT_EQ(1, gone);
  vorla_test::LogCapture log;
  for (GtkAdjustment *adj : shared) {
    gtk_adjustment_set_value(adj, 10);
    gtk_adjustment_value_changed(adj);
    g_object_unref(adj);
  }
  EXPECT_TRUE(log.records().empty());
}

// An X bitmap that arrives a few bytes a read, for images still loading
// when their widget goes.
struct SlowBitmap {
  std::string data;
  std::vector<PagrixImageInfo *> infos;
};
SlowBitmap *slow_bitmap = nullptr;

PagrixImageInfo *slow_bitmap_proc(GtkWidget *, char *, gpointer) {
  auto *info =
      static_cast<PagrixImageInfo *>(__wzl_calloc(1, sizeof(PagrixImageInfo), __FILE__, __LINE__));
  info->options = PagrixIMAGE_PROGRESSIVE;
  slow_bitmap->infos.push_back(info);
  return info;
}

int slow_bitmap_read(PagrixProgressStream *s, unsigned char *buffer) {
  const std::string &d = slow_bitmap->data;
  if (s->received >= d.size()) return PAGRIX_PLC_END;
  size_t n = std::min<size_t>({16, size_t(s->max_bytes), d.size() - s->received});
  memcpy(buffer, d.data() + s->received, n);
  return int(n);
}

void slow_bitmap_end(PagrixProgressStream *, gpointer, int, guint8) {}

// A widget destroyed while an image shown twice is still loading: the
// load ends before the document's elements go, so that ending it updates
// no element of the second copy that was freed already.
TEST(PagrixWidget, DestroyedWhileAnImageShownTwiceLoads) {
  SlowBitmap bitmap;
  slow_bitmap = &bitmap;
  bitmap.data = "#define b_width 64\n#define b_height 256\nstatic char b_bits[] = {\n";
  for (int i = 0; i < 256; i++) bitmap.data += "0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55,\n";
  bitmap.data += "};\n";
  {
    Shown s(300, 200);
    gtk_pagrix_set_image_procs(s.html, slow_bitmap_proc, nullptr, slow_bitmap_read,
                               slow_bitmap_end);
    gtk_pagrix_set_plc_intervals(s.html, 100000, 200000, 100000);
    gtk_pagrix_source(s.html, "<body><img src=\"b.xbm\"> <img src=\"b.xbm\"></body>");
    Shown::settle();
    GtkPagrix *h = s.html;
    for (int i = 0; i < 400 && h->plc_ring && !h->plc_ring->object->image; i++) _PagrixPLCCycler(h);
    ASSERT_NE(nullptr, h->plc_ring);
    ASSERT_NE(nullptr, h->plc_ring->object->image) << "the load shows its first rows";
    ASSERT_NE(nullptr, h->plc_ring->object->image->child) << "the second image is a copy";
    // Shown's end destroys the widget with the load in hand.
  }
  for (PagrixImageInfo *info : bitmap.infos) _PagrixFreeImageInfo(nullptr, info);
  slow_bitmap = nullptr;
}

// Moves the shown widget into a new window of its own; the caller
// destroys the window.
GtkWidget *move_to_new_window(Shown &s) {
  GtkWidget *other = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_widget_show(other);
  pagrix_test::move_widget(s, s.window, other);
  return other;
}

// Moved to another window, the work area is realized again: it takes its
// style's contexts anew and lets the old ones go; the document stays.
TEST(PagrixWidget, RealizedAgainKeepsOneSetOfContexts) {
  Shown s(300, 200, "<body>text</body>");
  GtkPagrix *h = s.html;
  int gone = 0;
  for (GdkGC *gc : {h->bottom_shadow_gc, h->top_shadow_gc, h->highlight_gc}) {
    ASSERT_NE(nullptr, gc);
    g_object_weak_ref(G_OBJECT(gc), note_gone, &gone);
  }
  GtkWidget *other = move_to_new_window(s);
  ASSERT_TRUE(GTK_WIDGET_REALIZED(h->work_area));
  EXPECT_EQ(3, gone);
  EXPECT_NE(nullptr, h->bottom_shadow_gc);
  EXPECT_EQ(0, h->freeze_count);
  EXPECT_EQ((std::vector<std::string>{"text"}), pagrix_test::words_of(h->formatted));
  gtk_widget_destroy(other);
}

// A shown widget taken out of its window, and moved into a window not
// shown yet, gets new styles on the way (that window's is another), but
// is realized nowhere, nor is the window, until the window is shown: the
// application may still set what only an unrealized window takes. Shown,
// the work area has the document's background.
TEST(PagrixWidget, MovedIntoAWindowNotShownYetRealizesNothing) {
  Shown s(300, 200, "<body bgcolor=#ffffff>text</body>");
  vorla_test::LogCapture log;
  gtk_rc_parse_string(
      "style \"unshown-window\" { bg[NORMAL] = \"#304050\" }\n"
      "widget \"unshown-window.*\" style \"unshown-window\"\n");
  GtkWidget *other = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_widget_set_name(other, "unshown-window");
  g_object_ref(s.widget);
  gtk_container_remove(GTK_CONTAINER(s.window), s.widget);
  gtk_container_add(GTK_CONTAINER(other), s.widget);
  g_object_unref(s.widget);
  Shown::settle();
  GtkWidget *work_area = s.html->work_area;
  ASSERT_EQ(0x30u, work_area->style->bg[GTK_STATE_NORMAL].red >> 8);
  EXPECT_FALSE(GTK_WIDGET_REALIZED(other));
  EXPECT_FALSE(GTK_WIDGET_REALIZED(work_area));
  EXPECT_EQ(0u, log.count(G_LOG_LEVEL_CRITICAL));
  gtk_widget_show_all(other);
  Shown::settle();
  ASSERT_TRUE(GTK_WIDGET_REALIZED(work_area));
  GdkPixbuf *shot = pagrix_test::snapshot(other);
  ASSERT_NE(nullptr, shot);
  EXPECT_EQ(0xffffffu, pagrix_test::pixel_at(shot, 150, 150));
  g_object_unref(shot);
  gtk_widget_destroy(other);
}

// Only the first realization ends the freeze the widget is made with: a
// widget the application froze stays frozen when it moves to another
// window, and its thaw runs the update.
TEST(PagrixWidget, MovingAFrozenWidgetKeepsItFrozen) {
  Shown s(300, 200, "<body>text</body>");
  GtkPagrix *h = s.html;
  ASSERT_EQ(0, h->freeze_count);
  gtk_pagrix_freeze(h);
  GtkWidget *other = move_to_new_window(s);
  ASSERT_TRUE(GTK_WIDGET_REALIZED(h->work_area));
  EXPECT_EQ(1, h->freeze_count);
  gtk_pagrix_source(h, "<body>moved</body>");
  EXPECT_EQ((std::vector<std::string>{"text"}), pagrix_test::words_of(h->formatted));
  gtk_pagrix_thaw(h);
  EXPECT_EQ(0, h->freeze_count);
  EXPECT_EQ((std::vector<std::string>{"moved"}), pagrix_test::words_of(h->formatted));
  gtk_widget_destroy(other);
}

TEST(PagrixWidget, FrozenUntilRealized) {
  Widget w;
  gtk_pagrix_source(w.html, "<body>text</body>");
  EXPECT_EQ(nullptr, w.html->elements);
  gtk_pagrix_thaw(w.html);  // count 1 -> 0: the first update runs
  EXPECT_EQ(1, w.html->initialized);
  EXPECT_NE(nullptr, w.html->formatted);
  gtk_pagrix_thaw(w.html);  // at 0 it does nothing
  EXPECT_EQ(0, w.html->freeze_count);
}

void document_handler(GtkPagrix *, PagrixDocumentCallbackInfo *info, gpointer data) {
  auto *seen = static_cast<std::vector<int> *>(data);
  seen->push_back(info->pass_level);
  EXPECT_EQ(PAGRIX_CR_DOCUMENT, info->reason);
  EXPECT_EQ(!info->balanced, info->redo);
  info->redo = info->pass_level < 2;  // ask for two more passes
}

TEST(PagrixWidget, DocumentSignalDecidesThePasses) {
  Widget w;
  EXPECT_EQ(1, _PagrixDocumentCallback(w.html, 1, 1, 1, 0, 0));  // no handler
  std::vector<int> seen;
  gtk_signal_connect(GTK_OBJECT(w.html), "document", GTK_SIGNAL_FUNC(document_handler), &seen);
  PagrixObject *list = _PagrixparseHTML(w.html, nullptr, "<body>x</body>", w.html);
  EXPECT_EQ((std::vector<int>{0, 1, 2}), seen);
  EXPECT_EQ(list, w.html->elements);
  w.html->elements = list;
  // Without a destination the signal is not emitted.
  seen.clear();
  w.html->elements = _PagrixparseHTML(w.html, w.html->elements, "<body>y</body>", nullptr);
  EXPECT_TRUE(seen.empty());
}

TEST(PagrixWidget, LongestLineOfTheDocument) {
  Widget w;
  w.html->elements = _PagrixparseHTML(w.html, nullptr, "<body><br></body>", nullptr);
  EXPECT_EQ(560, _PagrixGetMaxLineLength(w.html));  // no text: 80 columns
  w.html->elements = _PagrixparseHTML(w.html, w.html->elements, "<body>abc\tdef</body>", nullptr);
  EXPECT_EQ(11 * 7, _PagrixGetMaxLineLength(w.html));
}

void count_child(GtkWidget *child, gpointer data) {
  static_cast<std::vector<GtkWidget *> *>(data)->push_back(child);
}

// On a screen with a colormap (8-bit PseudoColor) the document's
// background shows in the colour the colormap holds for its pixel, the
// one its text and boxes are drawn beside, and not GDK's nearest of a
// small colour cube of its own: for the colour the document names and
// for the widget's own default.
TEST(PagrixWidget, OnAColourMappedScreenTheBackgroundShowsItsAllocatedColour) {
  const char *documents[] = {"<body bgcolor=\"#c86432\">a word</body>", "a word"};
  for (const char *document : documents) {
    pagrix_test::Shown s(200, 100, "", 8);
    ASSERT_EQ(gtk_widget_get_visual(s.widget)->type, GDK_VISUAL_PSEUDO_COLOR);
    s.html->def_body_bg = _PagrixGetPixelByName(s.html, "#c86432", s.html->def_body_bg);
    gtk_pagrix_source(s.html, document);
    pagrix_test::Shown::settle();
    GdkColor back;
    gdk_colormap_query_color(gtk_widget_get_colormap(s.widget), s.html->body_bg, &back);
    const guint32 want =
        guint32(back.red >> 8) << 16 | guint32(back.green >> 8) << 8 | guint32(back.blue >> 8);
    ASSERT_EQ(want, 0xC86432u) << document;
    EXPECT_TRUE(s.wait_drawn(190, 90, want))
        << document << ": " << std::hex << s.colour_at(190, 90);
  }
}

// On a screen with a colormap (8-bit PseudoColor), which the screen's
// clients share, the colours the widget keeps for itself (its default
// background, its link and image-map colours) keep their cells when the
// widget takes a new colour context: no other client can take a cell over
// and change what the widget shows in them.
TEST(PagrixWidget, OnAColourMappedScreenTheWidgetsOwnColoursOutliveItsColourContexts) {
  struct Renewal {
    const char *name;
    void (*run)(GtkPagrix *html);
  };
  const Renewal renewals[] = {
      {"each document starts with a new context",
       [](GtkPagrix *html) {
         for (const char *document : {"<body bgcolor=\"#3264c8\"><a href=\"one\">one</a></body>",
                                      "<a href=\"two\">two</a>"}) {
           gtk_pagrix_source(html, document);
           pagrix_test::Shown::settle();
         }
       }},
      {"dithering to a palette and back gives a new context each time",
       [](GtkPagrix *html) {
         for (unsigned mode : {0u, 4u}) {
           gtk_pagrix_set_dithering(html, mode);
           pagrix_test::Shown::settle();
         }
       }},
  };
  for (const Renewal &renewal : renewals) {
    SCOPED_TRACE(renewal.name);
    pagrix_test::Shown s(200, 100, "<a href=\"zero\">zero</a>", 8);
    GdkColormap *colormap = gtk_widget_get_colormap(s.widget);
    ASSERT_EQ(gdk_colormap_get_visual(colormap)->type, GDK_VISUAL_PSEUDO_COLOR);
    // A default of the widget's own, allocated as the widget allocates
    // its defaults, which the document shown takes.
    s.html->body_bg = s.html->def_body_bg =
        _PagrixGetPixelByName(s.html, "#c86432", s.html->def_body_bg);
    renewal.run(s.html);
    // Another client takes every cell left free and fills it.
    Display *display = GDK_COLORMAP_XDISPLAY(colormap);
    Colormap xcolormap = GDK_COLORMAP_XCOLORMAP(colormap);
    std::vector<unsigned long> cells =
        vorla_test::take_free_cells(display, xcolormap, 0x1234, 0x5656, 0x3434);
    const struct {
      guint32 GtkPagrix::*pixel;
      guint32 colour;
    } kept[] = {{&GtkPagrix::body_bg, 0xc86432},
                {&GtkPagrix::def_body_bg, 0xc86432},
                {&GtkPagrix::anchor_fg, 0x0000ff},
                {&GtkPagrix::imagemap_fg, 0xffffff}};
    for (const auto &k : kept) {
      GdkColor c;
      gdk_colormap_query_color(colormap, s.html->*k.pixel, &c);
      EXPECT_EQ(k.colour, guint32(c.red >> 8) << 16 | guint32(c.green >> 8) << 8 | (c.blue >> 8))
          << std::hex << k.colour;
    }
    gdk_window_invalidate_rect(s.html->work_area->window, nullptr, TRUE);
    EXPECT_TRUE(s.wait_drawn(190, 90, 0xc86432)) << std::hex << s.colour_at(190, 90);
    XFreeColors(display, xcolormap, cells.data(), int(cells.size()), 0);
    XSync(display, False);
  }
}

// A document that names no colours of its own shows in the widget's style's
// colours, also those of a style the widget takes while it lives: from the
// application, from the resource files, or while it is out of its window.
// A document that names its colours keeps them.
TEST(PagrixWidget, DocumentWithoutColoursFollowsANewStyle) {
  struct Change {
    const char *name;
    void (*run)(pagrix_test::Shown &s, const GdkColor &fg, const GdkColor &bg);
  };
  const Change changes[] = {
      {"modified",
       [](pagrix_test::Shown &s, const GdkColor &fg, const GdkColor &bg) {
         gtk_widget_modify_fg(s.widget, GTK_STATE_NORMAL, &fg);
         gtk_widget_modify_bg(s.widget, GTK_STATE_NORMAL, &bg);
       }},
      {"from the resource files",
       [](pagrix_test::Shown &s, const GdkColor &, const GdkColor &) {
         pagrix_test::restyle(s.widget, "restyled-html",
                              "fg[NORMAL] = \"#ff0000\" bg[NORMAL] = \"#203040\"");
       }},
      {"modified while out of its window",
       [](pagrix_test::Shown &s, const GdkColor &fg, const GdkColor &bg) {
         g_object_ref(s.widget);
         gtk_container_remove(GTK_CONTAINER(s.window), s.widget);
         gtk_widget_modify_fg(s.widget, GTK_STATE_NORMAL, &fg);
         gtk_widget_modify_bg(s.widget, GTK_STATE_NORMAL, &bg);
         gtk_container_add(GTK_CONTAINER(s.window), s.widget);
         g_object_unref(s.widget);
       }},
  };
  const GdkColor fg = {0, 0xffff, 0, 0}, bg = {0, 0x2020, 0x3030, 0x4040};
  for (const Change &change : changes) {
    for (bool own : {false, true}) {
      SCOPED_TRACE(std::string(change.name) + (own ? ", own colours" : ""));
      pagrix_test::Shown s(300, 200,
                           own ? "<body text=#0000ff bgcolor=#ffffff>some words of text</body>"
                               : "<body>some words of text</body>");
      change.run(s, fg, bg);
      pagrix_test::Shown::settle();
      const guint32 back = own ? 0xffffffu : 0x203040u, text = own ? 0x0000ffu : 0xff0000u;
      EXPECT_TRUE(s.wait_drawn(250, 180, back)) << std::hex << s.colour_at(250, 180);
      GdkPixbuf *pic = s.picture();
      ASSERT_NE(nullptr, pic);
      int text_pixels = 0;
      for (int y = 0; y < 100; y++)
        for (int x = 0; x < 300; x++) text_pixels += pagrix_test::pixel_at(pic, x, y) == text;
      g_object_unref(pic);
      EXPECT_GT(text_pixels, 20);
    }
  }
}

// A two-colour image is drawn in the work area's style's foreground and
// background, also after the work area has taken a new style.
TEST(PagrixWidget, BitmapImageTakesTheWorkAreasNewStyle) {
  gchar *dir = g_dir_make_tmp("pagrix-xbm-XXXXXX", nullptr);
  ASSERT_NE(nullptr, dir);
  const std::string file = std::string(dir) + "/half.xbm";
  // The left half of each row set, the right half clear.
  std::string text = "#define half_width 16\n#define half_height 16\nstatic char half_bits[] = {\n";
  for (int i = 0; i < 16; i++) text += i == 15 ? "0xff, 0x00};\n" : "0xff, 0x00,\n";
  ASSERT_TRUE(g_file_set_contents(file.c_str(), text.c_str(), -1, nullptr));
  pagrix_test::Shown s(300, 200);
  pagrix_test::restyle(s.widget, "bitmap-html", "fg[NORMAL] = \"#00ff00\" bg[NORMAL] = \"#ff00ff\"",
                       ".GtkDrawingArea");
  pagrix_test::Shown::settle();
  gtk_pagrix_source(s.html, ("<body bgcolor=#ffffff><img src=\"" + file + "\"></body>").c_str());
  // The image arrives through the progressive loader's timer.
  int set = 0, clear = 0;
  for (int i = 0; i < 200 && set + clear == 0; i++) {
    g_usleep(10000);
    GdkPixbuf *pic = s.picture();
    ASSERT_NE(nullptr, pic);
    set = clear = 0;
    for (int y = 0; y < 100; y++)
      for (int x = 0; x < 100; x++) {
        guint32 c = pagrix_test::pixel_at(pic, x, y);
        set += c == 0x00ff00u;
        clear += c == 0xff00ffu;
      }
    g_object_unref(pic);
  }
  EXPECT_EQ(8 * 16, set);
  EXPECT_EQ(8 * 16, clear);
  g_unlink(file.c_str());
  g_rmdir(dir);
  g_free(dir);
}

TEST(PagrixContainer, AddRemoveAndForall) {
  Widget w;
  GtkContainer *c = GTK_CONTAINER(w.html);
  GtkWidget *label = gtk_label_new("x");
  gtk_container_add(c, label);
  EXPECT_EQ(GTK_WIDGET(w.html), label->parent);
  std::vector<GtkWidget *> all, added;
  gtk_container_forall(c, count_child, &all);
  gtk_container_foreach(c, count_child, &added);
  EXPECT_EQ((std::vector<GtkWidget *>{w.html->vsb, w.html->hsb, w.html->work_area, label}), all);
  EXPECT_EQ((std::vector<GtkWidget *>{label}), added);
  // A managed widget is a child but not an added one; removing it, or a
  // stranger, does nothing.
  GtkWidget *managed = gtk_label_new("m");
  gtk_pagrix_manage(c, managed);
  EXPECT_EQ(GTK_WIDGET(w.html), managed->parent);
  GtkWidget *stranger = gtk_label_new("s");
  g_object_ref_sink(stranger);
  GTK_CONTAINER_GET_CLASS(c)->remove(c, managed);
  GTK_CONTAINER_GET_CLASS(c)->remove(c, stranger);
  EXPECT_EQ(GTK_WIDGET(w.html), managed->parent);
  gtk_container_remove(c, label);
  EXPECT_EQ(nullptr, w.html->children);
  gtk_widget_unparent(managed);
  g_object_unref(stranger);
}

TEST(PagrixContainer, GeometryIsClampedNotWrapped) {
  Widget w;
  GtkWidget *child = gtk_label_new("c");
  gtk_pagrix_manage(GTK_CONTAINER(w.html), child);
  gtk_pagrix_set_geometry(child, -40000, 12, 70000, 30);
  EXPECT_EQ(-32768, child->allocation.x);
  EXPECT_EQ(12, child->allocation.y);
  EXPECT_EQ(65535, child->allocation.width);
  EXPECT_EQ(30, child->allocation.height);
  gtk_widget_unparent(child);
}

// A widget its parent places near the end of the int range (a layout's
// child far out) keeps its scrollbars on its right and bottom edges: the
// sums that place them do not wrap round to the other end.
TEST(PagrixContainer, ScrollbarsOfAWidgetFarOutStayAtItsEdges) {
  vorla_test::use_x_server(100, 24);
  std::string doc = "<body><pre>";
  for (int i = 0; i < 60; i++)
    doc += "line " + std::to_string(i) + " and a tail far out to the right\n";
  const struct {
    int x, y;
  } places[] = {{G_MAXINT - 50, 0}, {0, G_MAXINT - 50}, {G_MAXINT - 50, G_MAXINT - 50}};
  for (const auto &p : places) {
    GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWidget *layout = gtk_layout_new(nullptr, nullptr);
    gtk_widget_set_size_request(layout, 400, 300);
    gtk_container_add(GTK_CONTAINER(window), layout);
    GtkWidget *widget = gtk_pagrix_new();
    gtk_widget_set_size_request(widget, 300, 200);
    gtk_pagrix_source(GTK_PAGRIX(widget), (doc + "</pre></body>").c_str());
    gtk_layout_put(GTK_LAYOUT(layout), widget, p.x, p.y);
    gtk_widget_show_all(window);
    for (int i = 0; i < 10 && !GTK_WIDGET_MAPPED(widget); i++) pagrix_test::Shown::settle();
    pagrix_test::Shown::settle();
    GtkPagrix *html = GTK_PAGRIX(widget);
    ASSERT_TRUE(html->needs_vsb && html->needs_hsb);
    GtkAllocation a = widget->allocation;
    EXPECT_GE(html->vsb->allocation.x, a.x) << p.x << "," << p.y;
    EXPECT_EQ(html->vsb->allocation.y, a.y) << p.x << "," << p.y;
    EXPECT_EQ(html->hsb->allocation.x, a.x) << p.x << "," << p.y;
    EXPECT_GE(html->hsb->allocation.y, a.y) << p.x << "," << p.y;
    gtk_widget_destroy(window);
  }
}

TEST(PagrixContainer, ForallChecksItsArguments) {
  Widget w;
  vorla_test::LogCapture log;
  GtkContainerClass *klass = GTK_CONTAINER_CLASS(g_type_class_peek(GTK_TYPE_PAGRIX));
  GtkWidget *box = gtk_hbox_new(FALSE, 0);
  g_object_ref_sink(box);
  std::vector<GtkWidget *> seen;
  klass->forall(GTK_CONTAINER(box), TRUE, count_child, &seen);
  klass->forall(GTK_CONTAINER(w.html), TRUE, nullptr, nullptr);
  EXPECT_TRUE(seen.empty());
  g_object_unref(box);
  EXPECT_TRUE(log.contains("(gtk_pagrix_forall): assertion `GTK_IS_PAGRIX (container)' failed."));
  EXPECT_TRUE(log.contains("(gtk_pagrix_forall): assertion `callback != NULL' failed."));
}

TEST(PagrixContainer, ManageChecksItsArguments) {
  Widget w;
  vorla_test::LogCapture log;
  GtkWidget *label = gtk_label_new("x");
  g_object_ref_sink(label);
  gtk_pagrix_manage(nullptr, label);
  gtk_pagrix_manage(GTK_CONTAINER(w.html), nullptr);
  EXPECT_EQ(nullptr, label->parent);
  g_object_unref(label);
  EXPECT_TRUE(log.contains("(gtk_pagrix_manage): assertion `container != NULL' failed."));
  EXPECT_TRUE(log.contains("(gtk_pagrix_manage): assertion `widget != NULL' failed."));
}

TEST(PagrixWidget, EachCycleLeavesTheWidgetDrawnAsBefore) {
  pagrix_test::expect_cycles_keep_the_picture(
      "<body bgcolor=#ffffff text=#000000><h3>Title</h3><p>some text <a href=x>a link</a></p>"
      "<table border=3><tr><td bgcolor=#ff0000>cell</td></tr></table>"
      "<form action=go><input type=checkbox name=c checked> <input type=submit value=Go></form>"
      "</body>");
}

// A widget on another display, on a screen that is not its default one,
// of another depth, given a page with an inline image, a tiled background
// and a link before it is shown, draws them there in their colours.
TEST(PagrixWidget, OnAnotherDisplayTheImagesAreDrawnThere) {
  vorla_test::use_x_server();
  GdkScreen *screen = vorla_test::second_display_screen();
  GdkDisplay *display = gdk_screen_get_display(screen);
  gchar *dir = g_dir_make_tmp("pagrix-display-XXXXXX", nullptr);
  ASSERT_NE(nullptr, dir);
  std::string tile = std::string(dir) + "/tile.png", image = std::string(dir) + "/image.png";
  ASSERT_TRUE(vorla_test::write_png(tile, 8, 8, 0x40c040));
  ASSERT_TRUE(vorla_test::write_png(image, 40, 30, 0xc04040));
  vorla_test::XErrors errors;
  GtkWidget *window = vorla_test::window_on(screen, 200, 120);
  GtkWidget *widget = gtk_pagrix_new();
  GtkPagrix *html = GTK_PAGRIX(widget);
  gtk_widget_set_size_request(widget, 200, 120);
  gtk_container_add(GTK_CONTAINER(window), widget);
  gtk_pagrix_source(html, ("<body background=\"" + tile + "\"><p><img src=\"" + image +
                           "\"> <a href=x>link link</a></body>")
                              .c_str());
  gtk_widget_show_all(window);
  // The colours a 16-bit screen keeps of the image's, the tile's and the link's.
  auto near = [](guint32 c, guint32 want) {
    for (int shift : {16, 8, 0})
      if (abs(int((c >> shift) & 0xff) - int((want >> shift) & 0xff)) > 8) return false;
    return true;
  };
  int image_pixels = 0, tile_pixels = 0, link_pixels = 0;
  auto settle = [display] {
    for (int i = 0; i < 3; i++) {
      gdk_display_sync(display);
      while (gtk_events_pending()) gtk_main_iteration();
      gdk_window_process_all_updates();
    }
  };
  for (int i = 0; i < 200 && (image_pixels == 0 || tile_pixels == 0); i++) {
    settle();
    GdkPixbuf *pic =
        html->work_area->window
            ? gdk_pixbuf_get_from_drawable(nullptr, html->work_area->window,
                                           gtk_widget_get_colormap(widget), 0, 0, 0, 0, 200, 120)
            : nullptr;
    image_pixels = tile_pixels = link_pixels = 0;
    for (int y = 0; pic && y < 120; y++)
      for (int x = 0; x < 200; x++) {
        guint32 c = pagrix_test::pixel_at(pic, x, y);
        image_pixels += near(c, 0xc04040);
        tile_pixels += near(c, 0x40c040);
        link_pixels += near(c, 0x0000ff);
      }
    if (pic) g_object_unref(pic);
    if (image_pixels == 0 || tile_pixels == 0 || link_pixels == 0) g_usleep(10000);
  }
  EXPECT_GE(image_pixels, 40 * 30);
  EXPECT_GT(tile_pixels, 200 * 120 / 2);
  EXPECT_GT(link_pixels, 20);
  gtk_widget_destroy(window);
  settle();
  EXPECT_EQ(errors.seen(display), 0);
  g_unlink(tile.c_str());
  g_unlink(image.c_str());
  g_rmdir(dir);
  g_free(dir);
}

// The warnings and critical messages of any library a capture took.
void expect_no_warnings(const vorla_test::LogCapture &logs) {
  for (const vorla_test::LogRecord &r : logs.records())
    if (r.level & (G_LOG_LEVEL_WARNING | G_LOG_LEVEL_CRITICAL))
      ADD_FAILURE() << r.domain << ": " << r.message;
}

// A widget shown with a page on the default display and then moved to
// screen 1 of another one, of another depth; the pointer moves on that
// display's own server, as a user's would.
struct MovedPagrix {
  GdkScreen *screen = vorla_test::second_display_screen();
  GdkDisplay *display = gdk_screen_get_display(screen);
  GtkWidget *window = nullptr;
  GtkPagrix *html = GTK_PAGRIX(gtk_pagrix_new());

  // What a test counted before the move (see pixels_near).
  int before = -1;

  // Shown on the default screen, or on from; before_move runs once the
  // page is shown there.
  explicit MovedPagrix(const std::string &page,
                       const std::function<void(MovedPagrix &)> &before_move = nullptr,
                       GdkScreen *from = nullptr) {
    window = vorla_test::window_on(from ? from : gdk_screen_get_default(), 200, 120);
    gtk_widget_set_size_request(GTK_WIDGET(html), 200, 120);
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(html));
    gtk_pagrix_source(html, page.c_str());
    gtk_widget_show_all(window);
    for (int i = 0; i < 100 && !(html->work_area->window && html->formatted); i++) {
      settle();
      g_usleep(10000);
    }
    if (before_move) before_move(*this);
    move_to(screen);
  }
  ~MovedPagrix() {
    gtk_widget_destroy(window);
    settle();
  }
  // Takes the window to the screen, the widget shown there again.
  void move_to(GdkScreen *to) {
    gtk_window_set_screen(GTK_WINDOW(window), to);
    for (int i = 0; i < 100 && !GTK_WIDGET_MAPPED(html->work_area); i++) {
      settle();
      g_usleep(10000);
    }
    settle();
  }
  // The pixels of the work area's top left corner near a colour (0xRRGGBB),
  // the widget repainted first.
  int pixels_near(guint32 want, int width = 150, int height = 100) {
    gtk_widget_queue_draw(GTK_WIDGET(html));
    settle();
    GdkPixbuf *pic = gdk_pixbuf_get_from_drawable(nullptr, html->work_area->window,
                                                  gtk_widget_get_colormap(html->work_area), 0, 0, 0,
                                                  0, width, height);
    if (!pic) return -1;
    int count = 0;
    for (int y = 0; y < height; y++)
      for (int x = 0; x < width; x++) {
        guint32 p = pagrix_test::pixel_at(pic, x, y);
        bool near = true;
        for (int shift : {16, 8, 0})
          near = near && abs(int((p >> shift) & 0xff) - int((want >> shift) & 0xff)) <= 8;
        count += near;
      }
    g_object_unref(pic);
    return count;
  }
  void settle() {
    for (int i = 0; i < 3; i++) {
      gdk_display_sync(display);
      gdk_display_sync(gdk_display_get_default());
      while (gtk_events_pending()) gtk_main_iteration();
      gdk_window_process_all_updates();
    }
  }
  void move(int x, int y) {
    XWarpPointer(GDK_DISPLAY_XDISPLAY(display), None,
                 GDK_WINDOW_XID(gdk_screen_get_root_window(screen)), 0, 0, 0, 0, x, y);
    settle();
  }
};

// Such a widget takes its anchor cursor to the display it moved to, the
// display whose windows show it when the pointer is on a link there.
TEST(PagrixWidget, MovedToAnotherDisplayTheAnchorCursorIsShownThere) {
  vorla_test::use_x_server();
  // X errors are counted rather than ending the test program.
  vorla_test::XErrors errors;
  vorla_test::LogCapture logs;
  std::string words;
  for (int i = 0; i < 40; i++) words += "link ";
  {
    MovedPagrix moved("<body><a href=x>" + words + "</a></body>");
    GtkPagrix *html = moved.html;
    ASSERT_TRUE(GTK_WIDGET_MAPPED(html->work_area));
    ASSERT_NE(html->anchor_cursor, nullptr);
    EXPECT_EQ(gdk_cursor_get_display(html->anchor_cursor), moved.display);
    // The visited links' colour, taken over with the widget's colour
    // context whatever the images left of it, is a pixel of the colormap
    // there, red as before.
    GdkColormap *colormap = gtk_widget_get_colormap(GTK_WIDGET(html));
    EXPECT_LT(html->anchor_visited_fg, 1u << gdk_colormap_get_visual(colormap)->depth);
    GdkColor red;
    gdk_colormap_query_color(colormap, html->anchor_visited_fg, &red);
    EXPECT_GT(red.red, 0xe000);
    EXPECT_LT(red.green, 0x2000);
    gint x = 0, y = 0;
    gdk_window_get_origin(html->work_area->window, &x, &y);
    moved.move(x + html->margin_width + 20, y + html->margin_height + 20);
    moved.move(x + html->margin_width + 30, y + html->margin_height + 30);
    EXPECT_NE(html->current_anchor, nullptr);
  }
  // The links' words are drawn there in fonts of that display.
  EXPECT_EQ(errors.seen(vorla_test::second_display()), 0);
  expect_no_warnings(logs);
}

// Such a widget paints there with drawing contexts and colours of that
// display: the body's colour fills its background, with or without images,
// and no X error comes of it.
TEST(PagrixWidget, MovedToAnotherDisplayItPaintsItsBackgroundThere) {
  vorla_test::use_x_server();
  gchar *dir = g_dir_make_tmp("pagrix-move-XXXXXX", nullptr);
  ASSERT_NE(nullptr, dir);
  std::string image = std::string(dir) + "/image.png";
  ASSERT_TRUE(vorla_test::write_png(image, 20, 10, 0x4040c0));
  struct Case {
    const char *name;
    std::string page;
  } cases[] = {
      {"empty", "<body bgcolor=#c08040></body>"},
      {"with an image", "<body bgcolor=#c08040><p><img src=\"" + image + "\"></body>"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    vorla_test::XErrors errors;
    vorla_test::LogCapture logs;
    {
      MovedPagrix moved(c.page);
      GtkPagrix *html = moved.html;
      ASSERT_TRUE(GTK_WIDGET_MAPPED(html->work_area));
      // A server takes another's drawing context for one of its own when
      // the numbers meet: the contexts are asked for their screen.
      for (GdkGC *gc : {html->gc, html->body_gc})
        if (gc) {
          EXPECT_EQ(gdk_gc_get_screen(gc), moved.screen);
        }
      gtk_widget_queue_draw(GTK_WIDGET(html));
      moved.settle();
      GdkPixbuf *pic = gdk_pixbuf_get_from_drawable(nullptr, html->work_area->window,
                                                    gtk_widget_get_colormap(html->work_area), 0, 0,
                                                    0, 0, 150, 100);
      ASSERT_NE(pic, nullptr);
      int background = 0;
      for (int y = 0; y < 100; y++)
        for (int x = 0; x < 150; x++) {
          guint32 p = pagrix_test::pixel_at(pic, x, y);
          bool near = true;
          for (int shift : {16, 8, 0})
            near = near && abs(int((p >> shift) & 0xff) - int((0xc08040 >> shift) & 0xff)) <= 8;
          background += near;
        }
      g_object_unref(pic);
      EXPECT_GT(background, 150 * 100 / 2);
    }
    gdk_display_sync(gdk_display_get_default());
    EXPECT_EQ(errors.seen(vorla_test::second_display()), 0);
    expect_no_warnings(logs);
  }
  g_unlink(image.c_str());
  g_rmdir(dir);
  g_free(dir);
}

// How many times the font cache of a display lists the widget (-1: the
// display has no cache).
int font_cache_lists(GdkDisplay *display, GtkWidget *widget) {
  GdkDisplayManager *manager = gdk_display_manager_get();
  GdkDisplay *own = gdk_display_get_default();
  gdk_display_manager_set_default_display(manager, display);
  PagrixFontCacheInfo *info = PagrixGetFontCacheInfo();
  gdk_display_manager_set_default_display(manager, own);
  if (!info) return -1;
  int count = 0;
  for (int i = 0; i < info->nwidgets; i++) count += info->widgets[i] == widget;
  PagrixFreeFontCacheInfo(info);
  return count;
}

// Such a widget draws its text there in fonts of that display, moved
// there or there and back; it is listed by the font cache of the display
// it shows on only, and by none once destroyed, also when it is destroyed
// there frozen, before its document was formatted again.
TEST(PagrixWidget, MovedToAnotherDisplayItDrawsItsTextThere) {
  GdkDisplay *first = vorla_test::use_x_server();
  std::string words;
  for (int i = 0; i < 30; i++) words += "MMMM ";
  const std::string page = "<body bgcolor=#ffffff text=#000000><p><b>" + words + "</b></body>";
  struct Case {
    const char *name;
    bool back, frozen;
  } cases[] = {{"there", false, false}, {"there and back", true, false}, {"frozen", false, true}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    vorla_test::XErrors errors;
    vorla_test::LogCapture logs;
    GtkWidget *widget = nullptr;
    {
      MovedPagrix moved(page, [&c](MovedPagrix &m) {
        m.before = m.pixels_near(0x000000);
        if (c.frozen) gtk_pagrix_freeze(m.html);
      });
      widget = GTK_WIDGET(moved.html);
      ASSERT_TRUE(GTK_WIDGET_MAPPED(moved.html->work_area));
      if (c.back) moved.move_to(gdk_display_get_default_screen(first));
      GdkDisplay *shown_on = c.back ? first : moved.display;
      GdkDisplay *left = c.back ? moved.display : first;
      // Frozen, it keeps its document as it was formatted until destroyed.
      if (!c.frozen) {
        // The same words in the same fonts: as many pixels as before.
        EXPECT_GT(moved.before, 200);
        EXPECT_EQ(moved.pixels_near(0x000000), moved.before);
        EXPECT_EQ(errors.seen(moved.display), 0);
        EXPECT_EQ(font_cache_lists(shown_on, widget), 1);
        EXPECT_EQ(font_cache_lists(left, widget), -1);
      }
    }
    EXPECT_EQ(font_cache_lists(first, widget), -1);
    EXPECT_EQ(font_cache_lists(vorla_test::second_display(), widget), -1);
    if (!c.frozen) {
      EXPECT_EQ(errors.seen(first), 0);
      expect_no_warnings(logs);
    }
  }
}

// A widget moved off a display that is closed before the widget's
// document is formatted again (it was frozen) gives that display's fonts
// back at the format after the thaw, through the display's connection
// still held for them: no warning of GDK about a display gone.
TEST(PagrixWidget, MovedOffADisplayThatClosesItLetsGoOfItsFonts) {
  vorla_test::use_x_server();
  GdkDisplay *closing = gdk_display_open(gdk_display_get_name(vorla_test::second_display()));
  ASSERT_NE(nullptr, closing);
  vorla_test::XErrors errors;
  vorla_test::LogCapture logs;
  {
    MovedPagrix moved(
        "<body><p>words <b>bold</b> <i>italic</i></body>",
        [](MovedPagrix &m) { gtk_pagrix_freeze(m.html); }, gdk_display_get_default_screen(closing));
    ASSERT_TRUE(GTK_WIDGET_MAPPED(moved.html->work_area));
    gdk_display_close(closing);
    gtk_pagrix_thaw(moved.html);
    moved.settle();
    EXPECT_EQ(font_cache_lists(moved.display, GTK_WIDGET(moved.html)), 1);
    EXPECT_EQ(errors.seen(moved.display), 0);
  }
  expect_no_warnings(logs);
}

// A widget taken off a display while hidden is not realized again: it
// lets go of the shadows' drawing contexts it made there, and is destroyed
// without reaching that display once it is closed. Shown again elsewhere,
// it makes them anew there, the application's freeze kept, and draws no
// text in fonts of the display closed.
TEST(PagrixWidget, MovedOffADisplayThatClosesItLetsGoOfItsShadows) {
  vorla_test::use_x_server();
  for (bool shown_again : {false, true}) {
    SCOPED_TRACE(shown_again ? "shown again" : "destroyed hidden");
    GdkDisplay *closing = gdk_display_open(gdk_display_get_name(vorla_test::second_display()));
    ASSERT_NE(nullptr, closing);
    // The numbers of the fonts loaded there are taken past those this
    // program has in use on its own display: such a font named to that
    // display's server is one it does not know, not one of ours by chance.
    Display *xclosing = GDK_DISPLAY_XDISPLAY(closing);
    for (int i = 0; i < 1000; i++)
      XFreePixmap(xclosing, XCreatePixmap(xclosing, DefaultRootWindow(xclosing), 1, 1, 1));
    vorla_test::XErrors errors;
    vorla_test::LogCapture logs;
    GtkWidget *window = vorla_test::window_on(gdk_display_get_default_screen(closing));
    GtkPagrix *html = GTK_PAGRIX(gtk_pagrix_new());
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(html));
    gtk_pagrix_source(html, "<body><a href=x>link</a></body>");
    auto settle = [] {
      for (int i = 0; i < 3; i++) {
        gdk_display_sync(gdk_display_get_default());
        while (gtk_events_pending()) gtk_main_iteration();
        gdk_window_process_all_updates();
      }
    };
    gtk_widget_show_all(window);
    for (int i = 0; i < 100 && !html->formatted; i++) {
      settle();
      g_usleep(10000);
    }
    ASSERT_NE(nullptr, html->bottom_shadow_gc);
    gtk_pagrix_freeze(html);
    gtk_widget_hide(window);
    gtk_window_set_screen(GTK_WINDOW(window), gdk_screen_get_default());
    ASSERT_FALSE(GTK_WIDGET_REALIZED(html->work_area));
    gdk_display_close(closing);
    if (shown_again) {
      gtk_widget_show(window);
      settle();
      ASSERT_TRUE(GTK_WIDGET_REALIZED(html->work_area));
      EXPECT_EQ(html->freeze_count, 1);
      for (GdkGC *gc : {html->bottom_shadow_gc, html->top_shadow_gc, html->highlight_gc}) {
        ASSERT_NE(nullptr, gc);
        EXPECT_EQ(gdk_gc_get_screen(gc), gdk_screen_get_default());
      }
      // Still frozen, its document keeps the fonts of the display closed:
      // its text is not drawn with them on this one.
      gtk_widget_queue_draw(GTK_WIDGET(html));
      settle();
      EXPECT_EQ(errors.seen(gdk_display_get_default()), 0);
    }
    gtk_pagrix_thaw(html);
    gtk_widget_destroy(window);
    settle();
    EXPECT_EQ(errors.seen(gdk_display_get_default()), 0);
    expect_no_warnings(logs);
  }
}

// Such a widget, or one moved between the screens of one display (of
// other depths), shows its images there from the data it keeps: an inline
// image and a tiled background whose files are gone by then, drawn
// without a warning of GDK or an X error.
TEST(PagrixWidget, MovedToAnotherScreenItDrawsItsImagesThere) {
  vorla_test::use_x_server();
  gchar *dir = g_dir_make_tmp("pagrix-move-XXXXXX", nullptr);
  ASSERT_NE(nullptr, dir);
  std::string tile = std::string(dir) + "/tile.png", image = std::string(dir) + "/image.png";
  const std::string page =
      "<body background=\"" + tile + "\"><p><img src=\"" + image + "\"></body>";
  struct Case {
    const char *name;
    GdkScreen *from;
  } cases[] = {
      {"another display", gdk_screen_get_default()},
      {"another screen", gdk_display_get_default_screen(vorla_test::second_display())},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(vorla_test::write_png(tile, 8, 8, 0x40c040));
    ASSERT_TRUE(vorla_test::write_png(image, 40, 30, 0xc04040));
    vorla_test::XErrors errors;
    vorla_test::LogCapture logs;
    {
      MovedPagrix moved(
          page,
          [&](MovedPagrix &m) {
            m.before = m.pixels_near(0xc04040);
            g_unlink(tile.c_str());
            g_unlink(image.c_str());
          },
          c.from);
      ASSERT_TRUE(GTK_WIDGET_MAPPED(moved.html->work_area));
      EXPECT_EQ(moved.before, 40 * 30);
      EXPECT_EQ(moved.pixels_near(0xc04040), 40 * 30);
      EXPECT_GT(moved.pixels_near(0x40c040), 150 * 100 / 2);
      EXPECT_EQ(errors.seen(moved.display), 0);
    }
    EXPECT_EQ(errors.seen(gdk_display_get_default()), 0);
    expect_no_warnings(logs);
  }
  g_rmdir(dir);
  g_free(dir);
}

// The images the widget shows, inline and as the body's tiled background,
// come through the same cycles.
TEST(PagrixWidget, EachCycleLeavesTheImagesDrawnAsBefore) {
  gchar *dir = g_dir_make_tmp("pagrix-cycle-XXXXXX", nullptr);
  ASSERT_NE(nullptr, dir);
  std::string tile = std::string(dir) + "/tile.png", image = std::string(dir) + "/image.png";
  ASSERT_TRUE(vorla_test::write_png(tile, 8, 8, 0x40c040));
  ASSERT_TRUE(vorla_test::write_png(image, 40, 30, 0xc04040));
  pagrix_test::expect_cycles_keep_the_picture("<body background=\"" + tile +
                                              "\"><p>text <img src=\"" + image + "\"></body>");
  g_unlink(tile.c_str());
  g_unlink(image.c_str());
  g_rmdir(dir);
  g_free(dir);
}

}  // namespace

namespace {

// What the public calls answer on a widget made as an application makes
// it, before it is ever shown: its text, no title, no head, no anchors,
// the first line, nothing under any point; and the calls that scroll or
// redraw do nothing.
TEST(PagrixFirstState, ANewWidgetAnswersForItsEmptyDocument) {
  struct Maker {
    const char *name;
    GtkWidget *(*make)();
  } makers[] = {
      {"gtk_pagrix_new", [] { return gtk_pagrix_new(); }},
      {"gtk_widget_new", [] { return gtk_widget_new(gtk_pagrix_get_type(), nullptr); }},
  };
  for (const Maker &m : makers) {
    SCOPED_TRACE(m.name);
    vorla_test::use_x_server();
    vorla_test::LogCapture log;
    GtkWidget *widget = m.make();
    g_object_ref_sink(widget);
    GtkPagrix *h = GTK_PAGRIX(widget);
    GtkRequisition work = {};
    gtk_widget_size_request(h->work_area, &work);
    const struct {
      const char *field;
      int64_t value, first;
    } fields[] = {
        {"allocated width", widget->allocation.width, 200},
        {"allocated height", widget->allocation.height, 200},
        {"work area width", work.width, 40},
        {"work area height", work.height, 40},
        {"default_halign", h->default_halign, 0},
        {"highlight_on_enter", h->highlight_on_enter, 1},
        {"anchor_buttons", h->anchor_buttons, 1},
        {"anchor_underline_type", h->anchor_underline_type, 1},
        {"anchor_visited_underline_type", h->anchor_visited_underline_type, 1},
        {"allow_body_colors", h->allow_body_colors, 1},
        {"allow_body_images", h->allow_body_images, 1},
        {"allow_color_switching", h->allow_color_switching, 1},
        {"allow_font_switching", h->allow_font_switching, 1},
        {"allow_form_coloring", h->allow_form_coloring, 1},
        {"allow_images", h->allow_images, 1},
        {"string_direction", h->string_direction, 1},
        {"alpha_processing", h->alpha_processing, 1},
        {"rgb_conv_mode", h->rgb_conv_mode, 1},
        {"max_image_colors", h->max_image_colors, 0},
        {"perfect_colors", h->perfect_colors, 0},
        {"strict_checking", h->strict_checking, 0},
        {"enable_outlining", h->enable_outlining, 0},
        {"imagemap_draw", h->imagemap_draw, 0},
        {"freeze_animations", h->freeze_animations, 0},
        {"plc_delay", h->plc_delay, 250},
        {"reformat", h->reformat, 0},
        {"redisplay", h->redisplay, 0},
        {"free_images", h->free_images, 0},
    };
    for (const auto &f : fields) EXPECT_EQ(f.value, f.first) << f.field;
    for (GtkAdjustment *adj : {h->hadj, h->vadj})
      for (double v : {adj->value, adj->lower, adj->upper, adj->step_increment, adj->page_increment,
                       adj->page_size})
        EXPECT_EQ(0, v);
    const void *none[] = {h->palette,
                          h->def_body_image_url,
                          h->client_data,
                          reinterpret_cast<const void *>(h->event_proc),
                          reinterpret_cast<const void *>(h->image_proc),
                          reinterpret_cast<const void *>(h->gif_proc),
                          reinterpret_cast<const void *>(h->progressive_read_proc),
                          reinterpret_cast<const void *>(h->progressive_end_proc),
                          h->children};
    for (size_t i = 0; i < G_N_ELEMENTS(none); i++) EXPECT_EQ(nullptr, none[i]) << i;

    EXPECT_STREQ("<body></body>", PagrixTextGetSource(widget));
    EXPECT_EQ(0, gtk_pagrix_get_topline(h));
    EXPECT_EQ(nullptr, PagrixGetTitle(widget));
    EXPECT_EQ(-1, PagrixAnchorGetId(widget, const_cast<char *>("top")));
    PagrixHeadAttributes head = {};
    EXPECT_FALSE(PagrixGetHeadAttributes(widget, &head, PAGRIX_HEAD_ALL));
    char *text = PagrixTextGetString(widget);
    free(text);
    PagrixXYInfo *info = PagrixXYToInfo(widget, 10, 10);
    if (info != nullptr) {
      EXPECT_EQ(nullptr, info->image);
      EXPECT_EQ(nullptr, info->anchor);
    }
    PagrixAnchorScrollToName(widget, const_cast<char *>("#top"));
    PagrixTextScrollToLine(widget, 3);
    PagrixRedisplay(widget);
    EXPECT_EQ(0, h->initialized);
    EXPECT_EQ(1, h->freeze_count);
    EXPECT_EQ(0, h->scroll_y);
    // A document replaced before the first showing is the one shown.
    PagrixTextSetString(widget, const_cast<char *>("<body><table><tr><td>cell</td></tr></table>"
                                                   "<form action=x><input name=q></form>"
                                                   "<p>text</p></body>"));
    GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_container_add(GTK_CONTAINER(window), widget);
    gtk_widget_show_all(window);
    for (int i = 0; i < 100 && !GTK_WIDGET_MAPPED(h->work_area); i++) pagrix_test::Shown::settle();
    pagrix_test::Shown::settle();
    EXPECT_EQ(0, h->freeze_count);
    EXPECT_EQ((std::vector<std::string>{"cell", "q", "text"}), pagrix_test::words_of(h->formatted));
    EXPECT_NE(nullptr, h->forms);
    gtk_widget_destroy(window);
    g_object_unref(widget);
    for (const auto &r : log.records()) ADD_FAILURE() << r.message;
  }
}

}  // namespace
