// The widget's settings: what each setter stores and which stages of the
// document cycle it asks for, the underline codes, the alignment mapping,
// the validation of the loader delays and of the image colour limit, and
// the dithering modes' colour contexts.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "debug-file.h"
#include "form-record.h"
#include "gtk-pagrix.h"
#include "pagrix-fixture.h"
#include "pagrix-stringutil.h"
#include "vorla-color-context.h"

namespace {

using pagrix_test::Widget;

struct Marks {
  int reparse, reformat, redisplay, free_images;
  bool operator==(const Marks &o) const {
    return reparse == o.reparse && reformat == o.reformat && redisplay == o.redisplay &&
           free_images == o.free_images;
  }
};

std::ostream &operator<<(std::ostream &os, const Marks &m) {
  return os << "{" << m.reparse << "," << m.reformat << "," << m.redisplay << "," << m.free_images
            << "}";
}

Marks marks(GtkPagrix *h) {
  return {h->reparse ? 1 : 0, h->reformat ? 1 : 0, h->redisplay ? 1 : 0, h->free_images ? 1 : 0};
}

void clear_marks(GtkPagrix *h) { h->reparse = h->reformat = h->redisplay = h->free_images = 0; }

TEST(PagrixSettings, EachSetterAsksForItsStages) {
  // The fixture's widget is frozen, so the marks stay for the test to read.
  Widget w;
  GtkPagrix *h = w.html;
  char family[] = "adobe-helvetica-normal-*", sizes[] = "12,8,20,16,12,10,8,6";
  char fixed[] = "adobe-courier-normal-*", charset[] = "iso8859-1", text[] = "x";
  struct {
    const char *name;
    std::function<void()> set;
    Marks expected;
    bool compares;  // the same value again asks for nothing
  } cases[] = {
      {"string direction", [&] { gtk_pagrix_set_string_direction(h, 0); }, {1, 1, 0, 0}, true},
      {"alignment", [&] { gtk_pagrix_set_alignment(h, 1); }, {1, 1, 0, 0}, false},
      {"outline", [&] { gtk_pagrix_set_outline(h, 1); }, {0, 1, 0, 0}, false},
      {"font family", [&] { gtk_pagrix_set_font_familty(h, family, sizes); }, {0, 1, 0, 0}, false},
      {"fixed family",
       [&] { gtk_pagrix_set_font_familty_fixed(h, fixed, sizes); },
       {0, 1, 0, 0},
       false},
      {"charset", [&] { gtk_pagrix_set_font_charset(h, charset); }, {0, 1, 0, 0}, false},
      {"body colours", [&] { gtk_pagrix_set_allow_body_colors(h, 0); }, {0, 1, 0, 0}, true},
      {"colours", [&] { gtk_pagrix_set_colors(h); }, {0, 1, 0, 0}, false},
      {"underline", [&] { gtk_pagrix_set_anchor_underline_type(h, 2); }, {0, 1, 0, 0}, false},
      {"colour switching", [&] { gtk_pagrix_set_allow_color_switching(h, 0); }, {0, 1, 0, 0}, true},
      {"font switching", [&] { gtk_pagrix_set_allow_font_switching(h, 0); }, {0, 1, 0, 0}, true},
      {"dithering", [&] { gtk_pagrix_set_dithering(h, 0); }, {0, 1, 0, 0}, true},
      {"images", [&] { gtk_pagrix_set_allow_images(h, 0); }, {0, 1, 0, 1}, true},
      {"anchor buttons", [&] { gtk_pagrix_set_anchor_buttons(h, 0); }, {0, 0, 1, 0}, true},
      {"top line", [&] { gtk_pagrix_set_topline(h, 3); }, {0, 0, 1, 0}, false},
      {"colour limit", [&] { gtk_pagrix_set_max_image_colors(h, 100); }, {0, 0, 0, 0}, false},
      {"loader delays",
       [&] { gtk_pagrix_set_plc_intervals(h, 10, 2000, 300); },
       {0, 0, 0, 0},
       false},
      {"highlight", [&] { gtk_pagrix_set_hilight_on_enter(h, 0); }, {0, 0, 0, 0}, false},
      {"animations", [&] { gtk_pagrix_set_freeze_animations(h, 1); }, {0, 0, 0, 0}, false},
      {"mime type", [&] { gtk_pagrix_set_mime_type(h, text); }, {0, 0, 0, 0}, false},
  };
  for (auto &c : cases) {
    clear_marks(h);
    c.set();
    EXPECT_EQ(c.expected, marks(h)) << c.name;
    if (!c.compares) continue;
    clear_marks(h);
    c.set();
    EXPECT_EQ((Marks{0, 0, 0, 0}), marks(h)) << c.name << " again";
  }
  EXPECT_EQ(0, h->string_direction);
  EXPECT_STREQ("adobe-helvetica-normal-*", h->font_family);
  EXPECT_STREQ("x", h->mime_type);
}

// A text setting may be given the widget's own text, as when only the
// family changes and the sizes stay: the copy is made before the old
// text goes.
TEST(PagrixSettings, TextSettingsTakeTheWidgetsOwnTexts) {
  Widget w;
  GtkPagrix *h = w.html;
  const std::string sizes = h->font_sizes, fixed_sizes = h->font_sizes_fixed;
  char family[] = "adobe-helvetica-normal-*", fixed[] = "adobe-courier-normal-*";
  gtk_pagrix_set_font_familty(h, family, h->font_sizes);
  EXPECT_STREQ(sizes.c_str(), h->font_sizes);
  gtk_pagrix_set_font_familty_fixed(h, fixed, h->font_sizes_fixed);
  EXPECT_STREQ(fixed_sizes.c_str(), h->font_sizes_fixed);
  const std::string charset = h->font_charset, type = h->mime_type;
  gtk_pagrix_set_font_charset(h, h->font_charset);
  EXPECT_STREQ(charset.c_str(), h->font_charset);
  gtk_pagrix_set_mime_type(h, h->mime_type);
  EXPECT_STREQ(type.c_str(), h->mime_type);
}

TEST(PagrixSettings, UnderlineTypesStoreTheirLineCodes) {
  struct {
    int type, stored, code;
  } cases[] = {{0, 0, 0x00}, {1, 1, 0x4a}, {2, 2, 0x52}, {3, 3, 0x4c},
               {4, 4, 0x54}, {7, 1, 0x4a}, {-1, 1, 0x4a}};
  Widget w;
  GtkPagrix *h = w.html;
  for (auto &c : cases) {
    gtk_pagrix_set_anchor_underline_type(h, c.type);
    EXPECT_EQ(c.stored, h->anchor_underline_type) << c.type;
    EXPECT_EQ(c.code, h->anchor_line) << c.type;
    gtk_pagrix_set_anchor_visited_underline_type(h, c.type);
    EXPECT_EQ(c.stored, h->anchor_visited_underline_type);
    EXPECT_EQ(c.code, h->anchor_visited_line);
    gtk_pagrix_set_anchor_target_underline_type(h, c.type);
    EXPECT_EQ(c.stored, h->anchor_target_underline_type);
    EXPECT_EQ(c.code, h->anchor_target_line);
  }
}

TEST(PagrixSettings, AlignmentMapsOntoTheDefaultAlignment) {
  struct {
    int argument, direction, halign;
  } cases[] = {{0, 1, PAGRIX_ALIGN_RIGHT}, {1, 1, PAGRIX_ALIGN_CENTER},
               {2, 1, PAGRIX_ALIGN_LEFT},  {5, 1, PAGRIX_ALIGN_LEFT},
               {5, 0, PAGRIX_ALIGN_RIGHT}, {-1, 0, PAGRIX_ALIGN_RIGHT}};
  for (auto &c : cases) {
    Widget w;
    w.html->string_direction = guint8(c.direction);
    gtk_pagrix_set_alignment(w.html, c.argument);
    EXPECT_EQ(c.halign, w.html->default_halign) << c.argument << " " << c.direction;
    EXPECT_EQ(guint8(c.argument), w.html->alignment);
  }
  // Outlining justifies and keeps the alignment; turning it off later
  // computes nothing again.
  Widget w;
  gtk_pagrix_set_outline(w.html, 1);
  gtk_pagrix_set_alignment(w.html, 0);
  EXPECT_EQ(PAGRIX_ALIGN_JUSTIFY, w.html->default_halign);
  EXPECT_EQ(2, w.html->alignment);
  gtk_pagrix_set_outline(w.html, 0);
  EXPECT_EQ(PAGRIX_ALIGN_JUSTIFY, w.html->default_halign);
}

TEST(PagrixSettings, LoaderDelaysAreValidated) {
  {
    Widget w;
    pagrix_test::DebugFile out;
    gtk_pagrix_set_plc_intervals(w.html, 0, 10, 2);
    EXPECT_EQ(250, w.html->plc_current_delay);
    EXPECT_EQ(250, w.html->plc_delay);
    EXPECT_EQ(5, w.html->plc_min_delay);
    EXPECT_EQ(10, w.html->plc_max_delay);
    std::string text = out.text();
    EXPECT_NE(std::string::npos,
              text.find("Invalid value for PagrixNprogressiveMinimumDelay (0)\n    Reset to 5"));
    EXPECT_NE(std::string::npos,
              text.find("Invalid value for PagrixNprogressiveInitialDelay (2).\n    Set to 250"));
    EXPECT_EQ(std::string::npos, text.find("PagrixNprogressiveMaximumDelay"));
  }
  {
    Widget w;
    pagrix_test::DebugFile out;
    gtk_pagrix_set_plc_intervals(w.html, 5, 100, 200);
    EXPECT_EQ(250, w.html->plc_current_delay);
    EXPECT_EQ(5, w.html->plc_min_delay);
    EXPECT_EQ(1000, w.html->plc_max_delay);
    std::string text = out.text();
    EXPECT_NE(std::string::npos, text.find("PagrixNprogressiveMaximumDelay (100) smaller than "
                                           "PagrixNprogressiveInitialDelay (200).\n    Reset to "
                                           "default values"));
    EXPECT_EQ(std::string::npos, text.find("Invalid value"));
  }
  {
    Widget w;
    pagrix_test::DebugFile out;
    gtk_pagrix_set_plc_intervals(w.html, 500, 400, 300);
    // The minimum above 249 sets the initial delay to 50 times it; the
    // maximum below the minimum becomes 1000.
    EXPECT_EQ(25000, w.html->plc_current_delay);
    EXPECT_EQ(1000, w.html->plc_max_delay);
    EXPECT_NE(std::string::npos,
              out.text().find("PagrixNprogressiveMaximumDelay (400) less than "
                              "PagrixNprogressiveMinimumDelay (500).\n    Set to 1000"));
  }
}

// A minimum so large that 50 or 100 times it passes what an int holds
// gives the longest delay, not a negative one.
TEST(PagrixSettings, LoaderDelaysDerivedFromHugeMinimaStayPositive) {
  const struct {
    int min, max, initial, stored_initial, stored_max;
  } rows[] = {
      {100000000, 100000001, 5, G_MAXINT, 100000001},  // 50 x the minimum
      {30000000, 1, 40000000, 40000000, G_MAXINT},     // 100 x the minimum
  };
  for (const auto &row : rows) {
    Widget w;
    pagrix_test::DebugFile out;
    gtk_pagrix_set_plc_intervals(w.html, row.min, row.max, row.initial);
    EXPECT_EQ(row.stored_initial, w.html->plc_current_delay) << row.min;
    EXPECT_EQ(row.stored_initial, w.html->plc_delay) << row.min;
    EXPECT_EQ(row.min, w.html->plc_min_delay) << row.min;
    EXPECT_EQ(row.stored_max, w.html->plc_max_delay) << row.min;
  }
}

TEST(PagrixSettings, ColourLimitAtMostWhatTheDisplayShows) {
  Widget w(100, 8);
  pagrix_test::DebugFile out;
  gtk_pagrix_set_max_image_colors(w.html, 1000);
  EXPECT_EQ(256, w.html->max_image_colors);
  EXPECT_NE(std::string::npos,
            out.text().find("Bad value for PagrixNmaxImageColors: 1000 colors selected while "
                            "display only\n    supports 256 colors. Reset to 256"));
  size_t length = out.text().size();
  gtk_pagrix_set_max_image_colors(w.html, 0);
  EXPECT_EQ(256, w.html->max_image_colors);
  gtk_pagrix_set_max_image_colors(w.html, 100);
  EXPECT_EQ(100, w.html->max_image_colors);
  EXPECT_EQ(length, out.text().size());  // silently
}

// A count past what an int holds is still more than the display shows,
// and a limit written into the record below 0 is no limit: both become
// the display's with the warning, never a negative number of colours.
TEST(PagrixSettings, AColourLimitNeverBecomesNegative) {
  Widget w(100, 8);
  pagrix_test::DebugFile out;
  gtk_pagrix_set_max_image_colors(w.html, 0xFFFFFFFFu);
  EXPECT_EQ(256, w.html->max_image_colors);
  EXPECT_NE(std::string::npos, out.text().find("colors selected while display only\n"
                                               "    supports 256 colors. Reset to 256"));
  w.html->max_image_colors = -5;
  gtk_pagrix_thaw(w.html);  // the first update validates it
  EXPECT_EQ(1, w.html->initialized);
  EXPECT_EQ(256, w.html->max_image_colors);
  EXPECT_NE(std::string::npos, out.text().find("PagrixNmaxImageColors: -5 colors selected"));
}

TEST(PagrixSettings, AColourLimitKeepsAReformatAskedForBefore) {
  Widget w;
  clear_marks(w.html);
  gtk_pagrix_set_outline(w.html, 1);
  gtk_pagrix_set_max_image_colors(w.html, 64);
  EXPECT_EQ(1, w.html->reformat);
  EXPECT_EQ(0, w.html->free_images);
}

TEST(PagrixSettings, DitheringModesAndTheirColourContexts) {
  Widget w;
  GtkPagrix *h = w.html;
  VorlaColorContext *before = h->xcc;
  ASSERT_NE(nullptr, before);
  gtk_pagrix_set_dithering(h, 1);
  ASSERT_NE(nullptr, h->xcc);
  EXPECT_NE(nullptr, h->xcc->palette);  // a new context with a palette
  EXPECT_NE(nullptr, h->xcc->fast_dither);
  VorlaColorContext *with_palette = h->xcc;
  gtk_pagrix_set_dithering(h, 2);
  EXPECT_EQ(with_palette, h->xcc);
  EXPECT_NE(nullptr, h->xcc->fast_dither);
  gtk_pagrix_set_dithering(h, 0);
  EXPECT_EQ(with_palette, h->xcc);
  EXPECT_EQ(nullptr, h->xcc->fast_dither);
  gtk_pagrix_set_dithering(h, 4);
  EXPECT_EQ(nullptr, h->xcc->palette);
}

// Turned off before the widget's first update, the document's body
// colours have no saved defaults to go back to yet: the colours stay the
// widget's own, and the first update keeps them as its defaults.
TEST(PagrixSettings, BodyColoursTurnedOffBeforeTheFirstUpdateKeepTheColours) {
  vorla_test::use_x_server(100, 24);
  GtkWidget *widget = gtk_pagrix_new();
  g_object_ref_sink(widget);
  GtkPagrix *h = GTK_PAGRIX(widget);
  const guint32 anchor = h->anchor_fg, visited = h->anchor_visited_fg,
                activated = h->anchor_activated_fg;
  ASSERT_NE(anchor, visited);
  gtk_pagrix_set_allow_body_colors(h, 0);
  gtk_pagrix_thaw(h);  // the first update
  ASSERT_EQ(1, h->initialized);
  EXPECT_EQ(anchor, h->anchor_fg);
  EXPECT_EQ(visited, h->anchor_visited_fg);
  EXPECT_EQ(activated, h->anchor_activated_fg);
  EXPECT_EQ(anchor, h->def_anchor_fg);
  EXPECT_EQ(guint32(widget->style->bg[GTK_STATE_NORMAL].pixel), h->body_bg);
  gtk_widget_destroy(widget);
  g_object_unref(widget);
}

TEST(PagrixSettings, AnchorCursorBelongsToTheWidget) {
  Widget w;
  GdkCursor *cursor = gdk_cursor_new(GDK_HAND2);
  gtk_pagrix_set_anchor_cursor(w.html, cursor, 1);
  EXPECT_EQ(cursor, w.html->anchor_cursor);
  EXPECT_EQ(1, w.html->anchor_display_cursor);
  gtk_pagrix_set_anchor_cursor(w.html, nullptr, 0);
  EXPECT_EQ(nullptr, w.html->anchor_cursor);
  EXPECT_EQ(0, w.html->anchor_display_cursor);
}

}  // namespace

namespace {

// A long document with anchors, a text control and a table.
std::string in_use_document() {
  std::string doc = "<body><form action=go><input name=q></form>";
  for (int i = 0; i < 60; i++)
    doc += "<p>line " + std::to_string(i) + " <a href=\"#a" + std::to_string(i) +
           "\">anchor</a> <font color=red size=+2>big</font></p>";
  return doc + "<table border=1><tr><td>cell</td></tr></table></body>";
}

// Each setting changed and changed back while the document is shown,
// scrolled to its middle, with text typed into its focused control: a
// setting that formats the document again makes its controls anew (the
// text typed goes, the view returns to the top), the others keep them;
// once back, the widget shows the first picture.
TEST(PagrixSettingsInUse, EachSettingChangedAndBackShowsTheFirstPicture) {
  pagrix_test::Shown s(300, 200, in_use_document());
  GtkPagrix *h = s.html;
  ASSERT_NE(nullptr, h->formatted);
  char family[] = "adobe-helvetica-normal-*", sizes[] = "12,8,20,16,12,10,8,6";
  char old_family[] = "adobe-times-normal-*", old_sizes[] = "14,8,24,18,14,12,10,8";
  char charset[] = "iso8859-1";
  struct {
    const char *name;
    std::function<void()> set, back;
    bool formats;         // the document is formatted again
    bool parses = false;  // the document is parsed again
  } cases[] = {
      {"direction", [&] { gtk_pagrix_set_string_direction(h, 0); },
       [&] { gtk_pagrix_set_string_direction(h, 1); }, true, true},
      {"alignment", [&] { gtk_pagrix_set_alignment(h, 0); },
       [&] { gtk_pagrix_set_alignment(h, 2); }, true, true},
      {"outline", [&] { gtk_pagrix_set_outline(h, 1); }, [&] { gtk_pagrix_set_outline(h, 0); },
       true},
      {"family", [&] { gtk_pagrix_set_font_familty(h, family, sizes); },
       [&] { gtk_pagrix_set_font_familty(h, old_family, old_sizes); }, true},
      {"charset", [&] { gtk_pagrix_set_font_charset(h, charset); },
       [&] { gtk_pagrix_set_font_charset(h, charset); }, true},
      {"body colours", [&] { gtk_pagrix_set_allow_body_colors(h, 0); },
       [&] { gtk_pagrix_set_allow_body_colors(h, 1); }, true},
      {"colours", [&] { gtk_pagrix_set_colors(h); }, [&] { gtk_pagrix_set_colors(h); }, true},
      {"underline", [&] { gtk_pagrix_set_anchor_underline_type(h, 4); },
       [&] { gtk_pagrix_set_anchor_underline_type(h, 1); }, true},
      {"colour switching", [&] { gtk_pagrix_set_allow_color_switching(h, 0); },
       [&] { gtk_pagrix_set_allow_color_switching(h, 1); }, true},
      {"font switching", [&] { gtk_pagrix_set_allow_font_switching(h, 0); },
       [&] { gtk_pagrix_set_allow_font_switching(h, 1); }, true},
      {"dithering with fast tables", [&] { gtk_pagrix_set_dithering(h, 1); },
       [&] { gtk_pagrix_set_dithering(h, 4); }, true},
      {"dithering to the nearest colour", [&] { gtk_pagrix_set_dithering(h, 0); },
       [&] { gtk_pagrix_set_dithering(h, 4); }, true},
      {"images", [&] { gtk_pagrix_set_allow_images(h, 0); },
       [&] { gtk_pagrix_set_allow_images(h, 1); }, true},
      {"colour limit", [&] { gtk_pagrix_set_max_image_colors(h, 2); },
       [&] { gtk_pagrix_set_max_image_colors(h, 0); }, false},
      {"anchor buttons", [&] { gtk_pagrix_set_anchor_buttons(h, 0); },
       [&] { gtk_pagrix_set_anchor_buttons(h, 1); }, false},
      {"highlight", [&] { gtk_pagrix_set_hilight_on_enter(h, 0); },
       [&] { gtk_pagrix_set_hilight_on_enter(h, 1); }, false},
      {"top line", [&] { gtk_pagrix_set_topline(h, 30); }, [&] { gtk_pagrix_set_topline(h, 0); },
       false},
      {"anchor cursor", [&] { gtk_pagrix_set_anchor_cursor(h, nullptr, 0); },
       [&] { gtk_pagrix_set_anchor_cursor(h, gdk_cursor_new(GDK_HAND2), 1); }, false},
  };
  GdkPixbuf *first = s.picture();
  for (auto &c : cases) {
    SCOPED_TRACE(c.name);
    PagrixFormComponent *q = pagrix_test::component(h, "q");
    ASSERT_NE(nullptr, q);
    gtk_widget_grab_focus(q->inner);
    gtk_entry_set_text(GTK_ENTRY(q->inner), "typed");
    gtk_adjustment_set_value(h->vadj, h->vadj->upper / 2);
    const int middle = h->scroll_y;
    ASSERT_GT(middle, 0);
    s.settle();
    c.set();
    s.settle();
    c.back();
    s.settle();
    q = pagrix_test::component(h, "q");
    ASSERT_NE(nullptr, q);
    // What the user typed stays when the document is formatted again (its
    // controls made anew); a document parsed again starts afresh.
    EXPECT_STREQ(c.parses ? "" : "typed", gtk_entry_get_text(GTK_ENTRY(q->inner)));
    if (c.formats) {
      EXPECT_EQ(0, h->scroll_y);
    } else if (c.name != std::string("top line")) {
      EXPECT_EQ(middle, h->scroll_y);
    }
    gtk_entry_set_text(GTK_ENTRY(q->inner), "");
    gtk_window_set_focus(GTK_WINDOW(s.window), nullptr);
    gtk_adjustment_set_value(h->vadj, 0);
    GdkPixbuf *now = s.picture();
    int fx = 0, fy = 0;
    EXPECT_EQ(0, vorla_test::differing_pixels(first, now, 0, &fx, &fy))
        << "first at " << fx << "," << fy;
    g_object_unref(now);
  }
  g_object_unref(first);
}

}  // namespace
