// Client-side image maps with real pointer events: rectangle, circle and
// polygon areas, a default area listed first, a map asked of the
// application, the warnings for malformed areas, and the outlines drawn
// with imagemap_draw, read back from the window.

#include <gtest/gtest.h>
#include <glib/gstdio.h>
#include <stdio.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "debug-file.h"
#include "gtk-pagrix.h"
#include "pagrix-fixture.h"
#include "pagrix-format.h"
#include "pagrix-images.h"
#include "x-pointer.h"

namespace {

using pagrix_test::pixel_at;

// A red XPM of width x height.
std::string red_xpm_file(const std::string &dir, int width, int height) {
  std::string text = "/* XPM */\nstatic char *red[] = {\n\"" + std::to_string(width) + " " +
                     std::to_string(height) + " 1 1\",\n\"r c #ff0000\",\n";
  for (int y = 0; y < height; y++)
    text += "\"" + std::string(size_t(width), 'r') + "\"" + (y + 1 < height ? ",\n" : "\n");
  text += "};\n";
  std::string path = dir + "/red.xpm";
  FILE *f = fopen(path.c_str(), "w");
  fputs(text.c_str(), f);
  fclose(f);
  return path;
}

struct Seen {
  std::vector<std::string> tracks, activations, asked;
  const char *answer = nullptr;
  const char *replacement = nullptr;  // a document the "imagemap" handler loads once
  bool restyle = false;               // the first "anchor_visited" query changes a setting
};

class ImageMaps : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = g_dir_make_tmp("pagrix-map-XXXXXX", nullptr);
    xpm = red_xpm_file(dir, 100, 80);
  }
  void TearDown() override {
    if (window) gtk_widget_destroy(window);
    remove(xpm.c_str());
    g_rmdir(dir);
    g_free(dir);
  }
  void show(const std::string &body) {
    window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWidget *widget = gtk_pagrix_new();
    html = GTK_PAGRIX(widget);
    gtk_widget_set_size_request(widget, 300, 200);
    gtk_container_add(GTK_CONTAINER(window), widget);
    gtk_signal_connect(
        GTK_OBJECT(html), "anchor_track",
        GTK_SIGNAL_FUNC(+[](GtkPagrix *, PagrixAnchorCallbackInfo *info, gpointer d) {
          static_cast<Seen *>(d)->tracks.push_back(info->href ? info->href : "-");
        }),
        &seen);
    gtk_signal_connect(
        GTK_OBJECT(html), "activate",
        GTK_SIGNAL_FUNC(+[](GtkPagrix *, PagrixAnchorCallbackInfo *info, gpointer d) {
          static_cast<Seen *>(d)->activations.push_back(info->href);
        }),
        &seen);
    gtk_signal_connect(
        GTK_OBJECT(html), "imagemap",
        GTK_SIGNAL_FUNC(+[](GtkPagrix *, PagrixImagemapCallbackInfo *info, gpointer d) {
          auto *s = static_cast<Seen *>(d);
          EXPECT_EQ(PAGRIX_CR_IMAGEMAP, info->reason);
          s->asked.push_back(info->map_name);
          info->map = const_cast<char *>(s->answer);
        }),
        &seen);
    gtk_signal_connect(GTK_OBJECT(html), "anchor_visited",
                       GTK_SIGNAL_FUNC(+[](GtkPagrix *h, char *, gpointer, gpointer d) -> int {
                         if (std::exchange(static_cast<Seen *>(d)->restyle, false))
                           gtk_pagrix_set_anchor_underline_type(h, 2);
                         return 0;
                       }),
                       &seen);
    std::string text = "<body bgcolor=white>" + body + "</body>";
    text.replace(text.find("IMG"), 3, "<img src=\"" + xpm + "\" border=0");
    gtk_pagrix_source(html, text.c_str());
    vorla_test::show_and_wait(window);
    pagrix_test::Shown::settle();
    image = nullptr;
    for (PagrixWidgetImage *i = html->images; i; i = i->next)
      if (i->owner) image = i;
    ASSERT_NE(nullptr, image);
    gdk_window_get_origin(html->work_area->window, &ox, &oy);
    const PagrixLayoutWord &w = image->owner->words[0];
    ox += w.x - html->scroll_x;
    oy += w.y - html->scroll_y;
  }
  // The widget in its window, without handlers.
  void make_widget() {
    window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWidget *widget = gtk_pagrix_new();
    html = GTK_PAGRIX(widget);
    gtk_container_add(GTK_CONTAINER(window), widget);
  }
  // Shows a document of n images that use the missing maps "#m0", "#m1"...
  void show_images(int n) {
    std::string text = "<body>";
    for (int i = 0; i < n; i++)
      text += "<img src=\"" + xpm + "\" usemap=\"#m" + std::to_string(i) + "\">";
    gtk_pagrix_source(html, (text + "</body>").c_str());
    vorla_test::show_and_wait(window);
  }
  // The href "anchor_track" names with the pointer at (x, y) of the image.
  std::string at(int x, int y) {
    xt.move(ox + x, oy + 100);  // off the image first: every point is entered anew
    seen.tracks.clear();
    xt.move(ox + x, oy + y);
    return seen.tracks.empty() ? "(none)" : seen.tracks.back();
  }
  void click(int x, int y) {
    xt.move(ox + x, oy + y);
    xt.button(1, true);
    xt.button(1, false);
  }

  gchar *dir;
  std::string xpm;
  GtkWidget *window = nullptr;
  GtkPagrix *html = nullptr;
  PagrixWidgetImage *image = nullptr;
  int ox = 0, oy = 0;
  Seen seen;
  vorla_test::XTest xt;
};

const char *const kMap =
    "IMG usemap=\"#Nav\"><map name=\"nav\"><area href=\"default\">"
    "<area shape=rect coords=\"0,0,29,29\" href=\"rect\">"
    "<area shape=circle coords=\"60,20,10\" href=\"circle\">"
    "<area coords=\"10,50,40,50,25,75\" href=\"poly\">"
    "<area shape=rect coords=\"70,50,99,79\" nohref></map>";

TEST_F(ImageMaps, AreasBecomeAnchorsUnderThePointer) {
  show(kMap);
  struct {
    int x, y;
    const char *href;
  } points[] = {
      {5, 5, "rect"},     {29, 29, "rect"},    // the right and bottom edges are inside
      {60, 20, "circle"}, {60, 30, "circle"},  // the rim is inside
      {25, 60, "poly"},   {45, 5, "default"},  // the default answers last
      {85, 65, "(none)"},                      // no anchor: a nohref area masks the default
  };
  for (auto &p : points) EXPECT_EQ(p.href, at(p.x, p.y)) << p.x << "," << p.y;
  click(25, 60);
  ASSERT_EQ(1u, seen.activations.size());
  EXPECT_EQ("poly", seen.activations[0]);
}

TEST_F(ImageMaps, MissingMapIsAskedOfTheApplication) {
  seen.answer = "<map name=\"Given\"><area shape=rect coords=\"0,0,50,50\" href=\"given\"></map>";
  show("IMG usemap=\"#given\">");
  // Asked once a format while missing (the USEMAP value as given).
  ASSERT_FALSE(seen.asked.empty());
  for (const std::string &name : seen.asked) EXPECT_EQ("#given", name);
  EXPECT_EQ("given", at(10, 10));
  EXPECT_NE("given", at(80, 70));
}

// The areas of a map the application gives become anchors of the
// document. An "anchor_visited" handler asked about one of them may change
// a setting: the document formatted again keeps the map's anchors among
// its own, where the pointer finds them.
TEST_F(ImageMaps, ASettingChangedWhileAGivenMapIsReadKeepsItsAnchors) {
  seen.answer = "<map name=\"Given\"><area shape=rect coords=\"0,0,50,50\" href=\"given\"></map>";
  seen.restyle = true;
  show("IMG usemap=\"#given\">");
  EXPECT_FALSE(seen.restyle) << "the setting was changed";
  EXPECT_EQ(0x52, html->anchor_line);
  const PagrixLayoutWord &w = image->owner->words[0];
  PagrixAnchor *anchor =
      _PagrixGetAnchorFromMap(html, w.x - html->scroll_x + 10, w.y - html->scroll_y + 10, image,
                              _PagrixGetImageMap(html, image->map_name));
  ASSERT_NE(nullptr, anchor);
  bool listed = false;
  for (PagrixAnchor *a = html->anchor_data; a; a = a->next) listed |= a == anchor;
  EXPECT_TRUE(listed) << "the area's anchor is one of the document's";
  EXPECT_EQ("given", at(10, 10));
}

// A handler may load another document while it is asked: the images of
// the document that asked are gone, and no more of them are asked for.
TEST_F(ImageMaps, TheHandlerMayReplaceTheDocument) {
  seen.replacement = "<body>another document</body>";
  make_widget();
  gtk_signal_connect(
      GTK_OBJECT(html), "imagemap",
      GTK_SIGNAL_FUNC(+[](GtkPagrix *h, PagrixImagemapCallbackInfo *info, gpointer d) {
        auto *s = static_cast<Seen *>(d);
        s->asked.push_back(info->map_name);
        if (const char *text = s->replacement) {
          s->replacement = nullptr;
          gtk_pagrix_source(h, text);
        }
      }),
      &seen);
  // A handler connected after it still reads the whole record.
  std::vector<std::string> later;
  gtk_signal_connect(
      GTK_OBJECT(html), "imagemap",
      GTK_SIGNAL_FUNC(+[](GtkPagrix *, PagrixImagemapCallbackInfo *info, gpointer d) {
        auto *l = static_cast<std::vector<std::string> *>(d);
        l->push_back(info->map_name);
        l->push_back(info->image_location ? info->image_location : "-");
      }),
      &later);
  show_images(3);
  EXPECT_EQ(std::vector<std::string>{"#m0"}, seen.asked);
  EXPECT_EQ((std::vector<std::string>{"#m0", xpm}), later);
  EXPECT_STREQ("<body>another document</body>", html->source);
  EXPECT_EQ(nullptr, html->images);
}

// A handler that gives another widget a document while it answers leaves
// this one's images alone: its answer is read and the maps still missing
// are asked for.
TEST_F(ImageMaps, TheHandlerMayFormatAnotherWidget) {
  struct Asked {
    std::vector<std::string> names;
    std::vector<std::string> answers;  // kept for the emission
    GtkWidget *other;
  };
  pagrix_test::Widget other;
  Asked asked{{}, {}, GTK_WIDGET(other.html)};
  make_widget();
  gtk_signal_connect(
      GTK_OBJECT(html), "imagemap",
      GTK_SIGNAL_FUNC(+[](GtkPagrix *, PagrixImagemapCallbackInfo *info, gpointer d) {
        auto *a = static_cast<Asked *>(d);
        std::string name = info->map_name + 1;
        a->names.push_back(info->map_name);
        PagrixTextSetString(a->other,
                            const_cast<char *>(a->names.size() % 2 ? "<body><p>one</p></body>"
                                                                   : "<body><p>two</p></body>"));
        a->answers.push_back("<map name=\"" + name +
                             "\"><area shape=rect coords=\"0,0,50,50\" href=\"" + name +
                             "\"></map>");
        info->map = const_cast<char *>(a->answers.back().c_str());
      }),
      &asked);
  show_images(2);
  // Each format asks for both maps, in the images' order.
  ASSERT_FALSE(asked.names.empty());
  EXPECT_EQ(0u, asked.names.size() % 2);
  for (size_t i = 0; i < asked.names.size(); i++)
    EXPECT_EQ(i % 2 ? "#m1" : "#m0", asked.names[i]) << i;
  EXPECT_NE(nullptr, _PagrixGetImageMap(html, "#m0"));
  EXPECT_NE(nullptr, _PagrixGetImageMap(html, "#m1"));
}

TEST_F(ImageMaps, MalformedAreasWarnAndAreLeftOut) {
  // The class points the debug output at standard output when it starts.
  g_type_class_unref(g_type_class_ref(GTK_TYPE_PAGRIX));
  pagrix_test::DebugFile log;
  show(
      "IMG usemap=\"#m\"><map name=m>"
      "<area shape=circle coords=\"1,2,3,4\" href=\"c\">"
      "<area coords=\"1,2,3,4\" href=\"r\">"
      "<area shape=poly coords=\"0,0,60,0,0,60,9\" href=\"p\">"
      "<area shape=poly coords=\"5\" href=\"one\"></map>");
  std::string text = log.text();
  EXPECT_NE(
      std::string::npos,
      text.find("Imagemap shape = CIRCLE but I have 4 coordinates instead of 3. Area ignored."));
  EXPECT_NE(std::string::npos,
            text.find("Imagemap shape = POLY but I have oddsized polygon coordinates (7 found).\n"
                      "    Skipping last coordinate."));
  EXPECT_NE(std::string::npos,
            text.find("Imagemap shape = POLY but I have oddsized polygon coordinates (1 found)."));
  EXPECT_EQ("r", at(2, 3)) << "four numbers without a shape make a rectangle";
  EXPECT_EQ("p", at(10, 10));
  pagrix_test::DebugFile log2;
  PagrixImageAddImageMap(GTK_WIDGET(html),
                         const_cast<char *>("\n<area href=x>\n<map name=late></map>"));
  EXPECT_NE(std::string::npos,
            log2.text().find("<AREA> element outside <MAP>, ignored (line 2 in input)."));
  PagrixImageAddImageMap(nullptr, const_cast<char *>("<map name=a></map>"));
  PagrixImageAddImageMap(GTK_WIDGET(html), nullptr);
  EXPECT_NE(std::string::npos, log2.text().find("NULL parent passed to PagrixImageAddImageMap."));
  EXPECT_NE(std::string::npos, log2.text().find("NULL imagemap passed to PagrixImageAddImageMap."));
  EXPECT_NE(nullptr, _PagrixGetImageMap(html, "#LATE"));
}

TEST_F(ImageMaps, OutlinesAreDrawnWhenAsked) {
  show(kMap);
  int wx = ox, wy = oy;
  gdk_window_get_origin(html->work_area->window, &ox, &oy);
  wx -= ox;
  wy -= oy;
  auto picture = [&] {
    gtk_widget_queue_draw(html->work_area);
    pagrix_test::Shown::settle();
    int w, h;
    gdk_drawable_get_size(html->work_area->window, &w, &h);
    return gdk_pixbuf_get_from_drawable(nullptr, html->work_area->window,
                                        gtk_widget_get_colormap(GTK_WIDGET(html)), 0, 0, 0, 0, w,
                                        h);
  };
  GdkPixbuf *plain = picture();
  for (int i = 0; i < 200 && pixel_at(plain, wx + 50, wy + 40) != 0xFF0000u; i++) {
    // A late first exposure: the image is not drawn yet.
    g_object_unref(plain);
    g_usleep(10000);
    plain = picture();
  }
  EXPECT_EQ(0xFF0000u, pixel_at(plain, wx + 15, wy)) << "no outline";
  g_object_unref(plain);
  gtk_pagrix_set_imagemap_draw(html, 1);
  GdkPixbuf *drawn = picture();
  EXPECT_EQ(0xFFFFFFu, pixel_at(drawn, wx + 15, wy)) << "the rectangle's top edge";
  EXPECT_EQ(0xFFFFFFu, pixel_at(drawn, wx + 60, wy + 10)) << "the circle's top";
  EXPECT_EQ(0xFF0000u, pixel_at(drawn, wx + 60, wy + 20)) << "inside the circle";
  g_object_unref(drawn);
  gdk_window_get_origin(html->work_area->window, &ox, &oy);
  ox += wx;
  oy += wy;
}

// An area whose corners are given the wrong way round contains no point
// and is not outlined; a circle with a negative radius answers as the
// circle of that size and is outlined as it.
TEST_F(ImageMaps, OutlinesOfReversedAreas) {
  show(
      "IMG usemap=\"#m\"><map name=m>"
      "<area shape=rect coords=\"90,70,10,10\" href=\"reversed\">"
      "<area shape=circle coords=\"50,40,-5\" href=\"circle\"></map>");
  EXPECT_EQ("(none)", at(50, 20));
  EXPECT_EQ("circle", at(50, 42));
  int wx = ox, wy = oy;
  gdk_window_get_origin(html->work_area->window, &ox, &oy);
  wx -= ox;
  wy -= oy;
  gtk_pagrix_set_imagemap_draw(html, 1);
  GdkPixbuf *drawn = nullptr;
  for (int i = 0; i < 200; i++) {
    // A late first exposure: the image is not drawn yet.
    if (drawn) g_object_unref(drawn);
    g_usleep(i ? 10000 : 0);
    gtk_widget_queue_draw(html->work_area);
    pagrix_test::Shown::settle();
    int w, h;
    gdk_drawable_get_size(html->work_area->window, &w, &h);
    drawn =
        gdk_pixbuf_get_from_drawable(nullptr, html->work_area->window,
                                     gtk_widget_get_colormap(GTK_WIDGET(html)), 0, 0, 0, 0, w, h);
    if (pixel_at(drawn, wx + 20, wy + 20) == 0xFF0000u) break;
  }
  EXPECT_EQ(0xFF0000u, pixel_at(drawn, wx + 95, wy + 70)) << "no edge from the first corner";
  EXPECT_EQ(0xFF0000u, pixel_at(drawn, wx + 90, wy + 75)) << "no edge from the first corner";
  EXPECT_EQ(0xFFFFFFu, pixel_at(drawn, wx + 50, wy + 35)) << "the circle's top";
  EXPECT_EQ(0xFF0000u, pixel_at(drawn, wx + 50, wy + 40)) << "inside the circle";
  g_object_unref(drawn);
}

// Numbers at the ends of the int range neither wrap round in the hit test
// nor overflow when the outlines are drawn.
TEST_F(ImageMaps, CoordinatesAtTheEndsOfTheRange) {
  show(
      "IMG usemap=\"#m\"><map name=m>"
      "<area shape=circle coords=\"-2147483648,0,2147483647\" href=\"far\">"
      "<area shape=circle coords=\"2147483647,-2147483648,-2147483648\" href=\"far2\">"
      "<area shape=rect coords=\"-2147483648,-2147483648,2147483647,10\" href=\"wide\">"
      "<area coords=\"2147483647,0,-2147483648,0,0,2147483647\" href=\"poly\"></map>");
  EXPECT_EQ("wide", at(50, 5));
  EXPECT_EQ("poly", at(50, 40));
  gtk_pagrix_set_imagemap_draw(html, 1);
  gtk_widget_queue_draw(html->work_area);
  pagrix_test::Shown::settle();
  EXPECT_EQ("poly", at(95, 75)) << "outside both circles";
}

// Numbers beyond the int range stand for its ends: a rectangle reaching
// past the image covers it to its right edge, a circle of a radius beyond
// the range covers the whole image; none wraps round to a small number.
TEST_F(ImageMaps, CoordinatesBeyondTheRangeAreItsEnds) {
  show(
      "IMG usemap=\"#m\"><map name=m>"
      "<area shape=rect coords=\"0,0,4294967296,29\" href=\"wide\">"
      "<area shape=circle coords=\"50,60,-4294967286\" href=\"circle\"></map>");
  const struct {
    int x, y;
    const char *href;
  } points[] = {{90, 10, "wide"}, {95, 35, "circle"}, {5, 75, "circle"}};
  for (const auto &p : points) EXPECT_EQ(p.href, at(p.x, p.y)) << p.x << "," << p.y;
}

// A USEMAP value names its map after a hash sign, in any letter case, or
// without one: a value without the hash sign names the map it spells, not
// one that its second and later letters spell.
TEST_F(ImageMaps, AUsemapNamesItsMapWithOrWithoutTheHashSign) {
  const struct {
    const char *usemap, *map, *expected;
  } cases[] = {
      {"#Nav", "nav", "nav"},
      {"nav", "nav", "nav"},
      {"NAV", "nav", "nav"},
      {"xav", "av", "(none)"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.usemap);
    show(std::string("IMG usemap=\"") + c.usemap + "\"><map name=" + c.map +
         "><area shape=rect coords=\"0,0,99,79\" href=\"" + c.map + "\"></map>");
    EXPECT_EQ(c.expected, at(50, 40));
    gtk_widget_destroy(window);
    window = nullptr;
    seen = Seen();
  }
}

// Two images side by side share the column of the first one's right edge.
// There the images are asked in document order: one whose map is missing
// gives way to the next, a server-side map (not served) warns and leaves
// the point without an anchor.
TEST_F(ImageMaps, ImagesAtOnePointAreAskedInOrder) {
  g_type_class_unref(g_type_class_ref(GTK_TYPE_PAGRIX));
  struct {
    const char *first;
    const char *expected;
    bool warns;
  } cases[] = {
      {"usemap=\"#gone\"", "rect", false},
      {"", "rect", false},  // no map at all
      {"ismap", "(none)", true},
  };
  for (auto &c : cases) {
    pagrix_test::DebugFile log;
    show(std::string("IMG ") + c.first + "><img src=\"" + xpm +
         "\" border=0 usemap=\"#nav\"><map name=nav>"
         "<area shape=rect coords=\"0,0,29,29\" href=\"rect\"></map>");
    PagrixWidgetImage *first = html->images;
    while (first && first->owner == image->owner) first = first->next;
    ASSERT_NE(nullptr, first);
    // Laid out, the images keep a gap: the first one is widened to reach
    // the second, so that one column lies over both.
    PagrixLayoutWord &left = first->owner->words[0];
    ASSERT_LT(left.x, image->owner->words[0].x);
    left.width = guint16(image->owner->words[0].x - left.x);
    EXPECT_EQ(c.expected, at(0, 10)) << c.first;
    EXPECT_EQ(c.warns,
              log.text().find("server side imagemaps not supported yet.") != std::string::npos)
        << c.first;
    click(0, 10);
    EXPECT_EQ(c.warns ? 0u : 1u, seen.activations.size()) << c.first;
    gtk_widget_destroy(window);
    window = nullptr;
    seen = Seen();
  }
}

}  // namespace

// Each map of a document goes after the one before it in the widget's list
// without a walk of the list from its head: eight times as many maps take
// about eight times as long to format, not sixty-four times, and every map
// is found by its name.
TEST(ManyImageMaps, AreListedInTimeLinearInTheirNumber) {
  auto seconds = [](int n) {
    std::string doc = "<body>";
    for (int i = 0; i < n; i++) doc += "<map name=m" + std::to_string(i) + "></map>";
    doc += "</body>";
    pagrix_test::Widget w;
    gint64 start = g_get_monotonic_time();
    w.format(doc);
    double s = double(g_get_monotonic_time() - start) / 1e6;
    EXPECT_NE(nullptr, _PagrixGetImageMap(w.html, "m0"));
    EXPECT_NE(nullptr, _PagrixGetImageMap(w.html, ("#m" + std::to_string(n - 1)).c_str()));
    return s;
  };
  // The best of three runs: a loaded machine slows some of them down.
  auto best = [&](int n) { return std::min({seconds(n), seconds(n), seconds(n)}); };
  const double small = best(4000), large = best(32000);
  EXPECT_LT(large, small * 24) << "4000 maps: " << small << " s, 32000: " << large << " s";
}
