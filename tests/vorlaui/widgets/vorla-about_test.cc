// The about box: its size from the texts and the logo, its fonts from the
// named styles, its OK button, and pictures of it against references.

#include "vorla-about.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "dialog-test.h"
#include "library-texts.h"
#include "private-x-server.h"
#include "screenshot.h"
#include "second-display.h"
#include "x-test.h"

using vorla_test::LogCapture;

namespace {

const gchar *one_author[] = {"Ada Example", nullptr};
const gchar *short_author[] = {"x", nullptr};
const gchar *two_authors[] = {"Ada Example", "Bo Sample <bo@example.invalid>", nullptr};

class AboutTest : public vorla_test::WidgetTest {
 protected:
  void TearDown() override {
    if (box_) gtk_widget_destroy(box_);
    WidgetTest::TearDown();
  }
  GtkWidget *area_of(GtkWidget *box) {
    GtkWidget *frame = vorla_test::children(VORLA_DIALOG(box)->vbox)[0];
    return GTK_BIN(frame)->child;
  }
  GtkRequisition area_size(GtkWidget *box) { return vorla_test::size_of(area_of(box)); }
  // The window's pixel there is near the colour: a screen of 16 bits
  // keeps 5 or 6 bits of a channel.
  void expect_colour_at(GtkWidget *area, int x, int y, std::array<int, 3> want) {
    GdkPixbuf *pb = gdk_pixbuf_get_from_drawable(nullptr, area->window, nullptr, x, y, 0, 0, 1, 1);
    ASSERT_NE(pb, nullptr);
    const guchar *p = gdk_pixbuf_get_pixels(pb);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(p[i], want[i], 8) << "channel " << i;
    g_object_unref(pb);
  }
  // A logo of w x h pixels in a file of the scratch home.
  std::string logo(int w, int h) {
    GdkPixbuf *pb = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, w, h);
    gdk_pixbuf_fill(pb, 0x3060c0ff);
    std::string path = home_.path() + "/logo.png";
    EXPECT_TRUE(gdk_pixbuf_save(pb, path.c_str(), "png", nullptr, NULL));
    g_object_unref(pb);
    return path;
  }
  GtkWidget *box_ = nullptr;
};

TEST_F(AboutTest, ShortTextsGiveTheNarrowestDrawingArea) {
  box_ = vorla_about_new("A", "1", "c", short_author, "y", nullptr);
  EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(box_)), "About");
  GtkWidget *area = area_of(box_);
  EXPECT_STREQ(gtk_widget_get_name(area), "DrawingArea");
  EXPECT_EQ(gtk_frame_get_shadow_type(GTK_FRAME(area->parent)), GTK_SHADOW_ETCHED_IN);
  EXPECT_EQ(area_size(box_).width, 124);
  EXPECT_EQ(g_list_length(VORLA_DIALOG(box_)->buttons), 1u);
}

TEST_F(AboutTest, LongTitleIsCapped) {
  std::string title(300, 'W');
  box_ = vorla_about_new(title.c_str(), "1.0", "c", one_author, "", nullptr);
  EXPECT_EQ(area_size(box_).width, 604);
}

TEST_F(AboutTest, LogoAddsItsHeightAndWidensTheArea) {
  GtkWidget *plain = vorla_about_new("A", "1", "c", one_author, "y", nullptr);
  GtkRequisition without = area_size(plain);
  gtk_widget_destroy(plain);
  box_ = vorla_about_new("A", "1", "c", one_author, "y", logo(700, 30).c_str());
  EXPECT_EQ(area_size(box_).width, 706);
  EXPECT_EQ(area_size(box_).height, without.height + 34);
}

TEST_F(AboutTest, MissingLogoFileGivesNoLogo) {
  GtkWidget *plain = vorla_about_new("A", "1", "c", one_author, "y", nullptr);
  GtkRequisition without = area_size(plain);
  gtk_widget_destroy(plain);
  box_ = vorla_about_new("A", "1", "c", one_author, "y", "/nonexistent/logo.png");
  EXPECT_EQ(area_size(box_).height, without.height);
}

TEST_F(AboutTest, TitleStyleSetsTheTitleFont) {
  GtkWidget *plain = vorla_about_new("Editor", "1.0", "c", one_author, "y", nullptr);
  GtkRequisition before = area_size(plain);
  gtk_widget_destroy(plain);
  gtk_rc_parse_string(
      "style \"big-title\" { font_name = \"Sans Bold 30\" }\n"
      "widget \"*.Title\" style \"big-title\"\n");
  box_ = vorla_about_new("Editor", "1.0", "c", one_author, "y", nullptr);
  GtkRequisition after = area_size(box_);
  EXPECT_GT(after.height, before.height + 20);
  // The drawing area itself keeps its own style.
  GtkWidget *area = area_of(box_);
  EXPECT_STREQ(gtk_widget_get_name(area), "DrawingArea");
  EXPECT_NE(pango_font_description_get_size(area->style->font_desc), 30 * PANGO_SCALE);
}

// A theme that gives a block a larger font while the box is shown makes
// the box take the block's new font and ask for the room it needs; the
// drawing area keeps its own name and style.
TEST_F(AboutTest, AThemeChangeWhileShownTakesTheNewFonts) {
  box_ = vorla_about_new("Editor", "1.0", "c", one_author, "y", nullptr);
  gtk_widget_set_name(box_, "about-under-a-theme");
  vorla_test::show_and_wait(box_);
  GtkRequisition before = area_size(box_);
  gtk_rc_parse_string(
      "style \"later-title\" { font_name = \"Sans Bold 44\" }\n"
      "widget \"about-under-a-theme*.Title\" style \"later-title\"\n");
  gtk_rc_reset_styles(gtk_settings_get_default());
  vorla_test::process_events();
  GtkWidget *area = area_of(box_);
  EXPECT_GT(area_size(box_).height, before.height + 20);
  EXPECT_GT(area->allocation.height, before.height + 20);
  EXPECT_STREQ(gtk_widget_get_name(area), "DrawingArea");
  EXPECT_NE(pango_font_description_get_size(area->style->font_desc), 44 * PANGO_SCALE);
}

// The bands of rows of a picture that hold dark (text or title bar)
// pixels in its left half, as [first, last] rows.
std::vector<std::pair<int, int>> dark_bands(GdkPixbuf *pb) {
  int w = gdk_pixbuf_get_width(pb), h = gdk_pixbuf_get_height(pb);
  int stride = gdk_pixbuf_get_rowstride(pb), channels = gdk_pixbuf_get_n_channels(pb);
  const guchar *pixels = gdk_pixbuf_get_pixels(pb);
  std::vector<std::pair<int, int>> bands;
  bool in = false;
  for (int y = 0; y < h; ++y) {
    bool dark = false;
    for (int x = 0; x < w / 2 && !dark; ++x) {
      const guchar *p = pixels + y * stride + x * channels;
      dark = p[0] < 60 && p[1] < 60 && p[2] < 60;
    }
    if (dark && !in) bands.push_back({y, y});
    if (dark) bands.back().second = y;
    in = dark;
  }
  return bands;
}

// Every paragraph of the comments is drawn whole inside the body, however
// many there are: the 4 pixels after each one are room the box asks for.
TEST_F(AboutTest, ManyParagraphsOfCommentsAllFit) {
  const struct {
    const char *comments;
    size_t paragraphs;
  } cases[] = {
      {"a\nb\nc", 3},
      {"a\nb\nc\nd\ne\nf\ng\nh", 8},
      {"a\nb\nc\nd\ne\nf\ng\nh\nk\nm\nn\no", 12},
  };
  for (const auto &c : cases) {
    box_ = vorla_about_new("Editor", "2.1", "Copyright", one_author, c.comments, nullptr);
    gtk_window_move(GTK_WINDOW(box_), 760, 300);
    vorla_test::show_and_wait(box_);
    GdkPixbuf *shot = vorla_test::snapshot(area_of(box_));
    ASSERT_NE(shot, nullptr);
    auto bands = dark_bands(shot);
    // The title bar, the copyright, the author and one band a paragraph,
    // the last one ending above the body's lower edge (3 pixels up).
    EXPECT_EQ(bands.size(), 3 + c.paragraphs) << c.paragraphs << " paragraphs";
    ASSERT_FALSE(bands.empty());
    EXPECT_LT(bands.back().second, gdk_pixbuf_get_height(shot) - 3)
        << c.paragraphs << " paragraphs";
    g_object_unref(shot);
    gtk_widget_destroy(box_);
    box_ = nullptr;
  }
}

// The columns of a picture's rows first to last that hold dark pixels,
// the leftmost and the rightmost; (-1, -1) when there are none.
std::pair<int, int> dark_columns(GdkPixbuf *pb, int first, int last) {
  int w = gdk_pixbuf_get_width(pb);
  int stride = gdk_pixbuf_get_rowstride(pb), channels = gdk_pixbuf_get_n_channels(pb);
  const guchar *pixels = gdk_pixbuf_get_pixels(pb);
  std::pair<int, int> out{-1, -1};
  for (int y = first; y <= last; ++y)
    for (int x = 0; x < w; ++x) {
      const guchar *p = pixels + y * stride + x * channels;
      if (p[0] >= 60 || p[1] >= 60 || p[2] >= 60) continue;
      if (out.first < 0 || x < out.first) out.first = x;
      out.second = std::max(out.second, x);
    }
  return out;
}

// Under a translation the label before the names may be longer for one
// author than for several, or the other way round: the names start after
// the label drawn, and the box holds them whole.
TEST_F(AboutTest, TranslatedAuthorLabelsLeaveTheNamesClear) {
  const char *long_label =
      "\u0410\u0432\u0442\u043e\u0440\u044b \u044d\u0442\u043e\u0439 "
      "\u043f\u0440\u043e\u0433\u0440\u0430\u043c\u043c\u044b:";
  const char *short_label = "\u0410:";
  // The translations of "Author:", "Authors:" and "Authors: ".
  const struct {
    const gchar **names;
    const char *author, *authors, *authors_blank;
  } cases[] = {
      {one_author, long_label, short_label, "\u0410: "},
      {two_authors, short_label, long_label, "\u0410: "},
  };
  for (const auto &c : cases) {
    const char *label = c.names[1] ? c.authors : c.author;
    SCOPED_TRACE(label);
    std::string po = std::string("msgid \"Author:\"\nmsgstr \"") + c.author +
                     "\"\nmsgid \"Authors:\"\nmsgstr \"" + c.authors +
                     "\"\nmsgid \"Authors: \"\nmsgstr \"" + c.authors_blank + "\"\n";
    vorla_test::MessageCatalogue ru("vorla-libs", "ru", po.c_str());
    ASSERT_TRUE(ru.compiled());
    box_ = vorla_about_new("Editor", "2.1", "Copyright", c.names, nullptr, nullptr);
    gtk_window_move(GTK_WINDOW(box_), 760, 300);
    vorla_test::show_and_wait(box_);
    GtkWidget *area = area_of(box_);
    auto width = [area](const char *text) {
      PangoLayout *layout = gtk_widget_create_pango_layout(area, text);
      int w = 0;
      pango_layout_get_pixel_size(layout, &w, nullptr);
      g_object_unref(layout);
      return w;
    };
    GdkPixbuf *shot = vorla_test::snapshot(area);
    ASSERT_NE(shot, nullptr);
    auto bands = dark_bands(shot);
    ASSERT_GE(bands.size(), 3u);  // the title bar, the copyright, the authors
    EXPECT_LT(dark_columns(shot, bands[2].first, bands.back().second).second,
              gdk_pixbuf_get_width(shot) - 3)
        << "a name is cut";
    // The first name is drawn on the label's baseline and ends the row.
    auto columns = dark_columns(shot, bands[2].first, bands[2].second);
    int name_starts = columns.second + 1 - width(c.names[0]);
    EXPECT_GE(name_starts, 5 + width(label)) << "the name is drawn over the label";
    g_object_unref(shot);
    gtk_widget_destroy(box_);
    box_ = nullptr;
  }
}

// An application's texts in Latin-1 are laid out and drawn as the same
// texts in UTF-8, the one encoding Pango takes.
TEST_F(AboutTest, TextsInOtherEncodingsAreDrawnAsUtf8) {
  const gchar *latin_authors[] = {"J\xf6rg M\xfcller", "Fran\xe7oise", nullptr};
  const gchar *utf8_authors[] = {"J\xc3\xb6rg M\xc3\xbcller", "Fran\xc3\xa7oise", nullptr};
  GtkWidget *latin = vorla_about_new(
      "\xc9"
      "diteur \xe0 l'\xe9preuve de tout",
      "1.0", "\xa9 2001 \xc9quipe", latin_authors,
      "Un \xe9"
      "diteur tr\xe8s \xe9l\xe9gant",
      nullptr);
  vorla_test::show_and_wait(latin);
  box_ = vorla_about_new(
      "\xc3\x89"
      "diteur \xc3\xa0 l'\xc3\xa9preuve de tout",
      "1.0", "\xc2\xa9 2001 \xc3\x89quipe", utf8_authors,
      "Un \xc3\xa9"
      "diteur tr\xc3\xa8s \xc3\xa9l\xc3\xa9gant",
      nullptr);
  EXPECT_EQ(area_size(latin).width, area_size(box_).width);
  EXPECT_EQ(area_size(latin).height, area_size(box_).height);
  gtk_widget_destroy(latin);
}

TEST_F(AboutTest, OkClosesAndDestroysTheBox) {
  box_ = vorla_about_new("A", "1", "c", one_author, "y", nullptr);
  vorla_test::show_and_wait(box_);
  GtkWidget *watched = box_;
  g_object_add_weak_pointer(G_OBJECT(watched), reinterpret_cast<gpointer *>(&box_));
  gtk_button_clicked(GTK_BUTTON(vorla_test::nth_button(watched, 0)));
  EXPECT_EQ(box_, nullptr);
}

// A program holding the box after it closed: building it again fills
// nothing that its destroy let go, without a message.
TEST_F(AboutTest, BoxHeldPastItsDestroyIsNotBuiltAgain) {
  GtkWidget *box = vorla_about_new("A", "1", "c", one_author, "y", nullptr);
  g_object_ref_sink(box);
  vorla_test::show_and_wait(box);
  gtk_widget_destroy(box);
  LogCapture log;
  vorla_about_construct(VORLA_ABOUT(box), "B", "2", "d", two_authors, "z", nullptr);
  EXPECT_EQ(VORLA_DIALOG(box)->vbox, nullptr);
  EXPECT_EQ(GTK_BIN(box)->child, nullptr);
  gtk_widget_destroy(box);
  for (const vorla_test::LogRecord &r : log.records())
    ADD_FAILURE() << r.domain << ": " << r.message;
  g_object_unref(box);
}

TEST_F(AboutTest, AuthorsAreRequired) {
  LogCapture log;
  EXPECT_EQ(vorla_about_new("A", "1", "c", nullptr, "y", nullptr), nullptr);
  EXPECT_TRUE(log.contains("assertion `authors != NULL' failed."));
}

TEST_F(AboutTest, PicturesMatchTheReferences) {
  const struct {
    const char *name;
    const gchar **authors;
    const char *comments;
    bool logo;
  } cases[] = {
      {"about-one-author", one_author, "A small editor.", false},
      {"about-two-authors", two_authors,
       "An editor for plain text files, with a long comment that does not fit on one line "
       "and a word that is far too long for the box: "
       "Donaudampfschifffahrtsgesellschaftskapitaensmuetze.\nA second paragraph.",
       false},
      {"about-with-logo", one_author, "With a logo above the title.", true},
  };
  for (const auto &c : cases) {
    std::string path = c.logo ? logo(160, 40) : "";
    GtkWidget *box = vorla_about_new("Editor", "2.1", "Copyright 2001 Ada Example", c.authors,
                                     c.comments, c.logo ? path.c_str() : nullptr);
    // Away from the corner where the other tests' windows come and go.
    gtk_window_move(GTK_WINDOW(box), 760, 300);
    vorla_test::show_and_wait(box);
    GdkPixbuf *shot = vorla_test::snapshot_above_buttons(box);
    vorla_test::compare_with_reference(shot, VORLA_TEST_DATA_DIR, c.name);
    if (shot) g_object_unref(shot);
    gtk_widget_destroy(box);
  }
}

// A box on a screen of another depth than the default one paints its body
// in its own screen's pixels, not in those of the default screen.
TEST_F(AboutTest, OnAScreenOfAnotherDepthTheBodyHasItsColour) {
  vorla_test::XServerKind kind;
  kind.second_depth = 16;
  GdkDisplay *display = vorla_test::PrivateXServers::get().use(kind);
  GdkScreen *second = gdk_display_get_screen(display, 1);
  ASSERT_NE(second, nullptr);
  ASSERT_EQ(gdk_visual_get_depth(gdk_screen_get_system_visual(second)), 16);
  box_ = vorla_about_new("Editor", "2.1", "Copyright 2001 Ada Example", one_author,
                         "A small editor.", nullptr);
  gtk_window_set_screen(GTK_WINDOW(box_), second);
  vorla_test::show_and_wait(box_);
  GtkWidget *area = area_of(box_);
  gdk_display_sync(display);
  // Left of the texts, just above the body's lower edge.
  expect_colour_at(area, 3, area->allocation.height - 5, {0x76, 0xA1, 0x84});
  gtk_widget_destroy(box_);
  box_ = nullptr;
}

// On another display, on a screen of another depth, the logo the image
// layer loaded is painted there, with nothing of the default display's.
TEST_F(AboutTest, OnAnotherDisplayTheLogoIsPaintedThere) {
  GdkScreen *second = vorla_test::second_display_screen();
  ASSERT_NE(second, nullptr);
  GdkDisplay *display = gdk_screen_get_display(second);
  vorla_test::XErrors errors;
  vorla_test::LogCapture log;
  box_ = vorla_about_new("Editor", "2.1", "Copyright 2001 Ada Example", one_author,
                         "A small editor.", logo(160, 40).c_str());
  gtk_window_set_screen(GTK_WINDOW(box_), second);
  vorla_test::show_and_wait(box_);
  GtkWidget *area = area_of(box_);
  gdk_window_invalidate_rect(area->window, nullptr, FALSE);
  gdk_window_process_all_updates();
  gdk_display_sync(display);
  expect_colour_at(area, area->allocation.width / 2, 20, {0x30, 0x60, 0xC0});
  gtk_widget_destroy(box_);
  box_ = nullptr;
  EXPECT_EQ(errors.seen(display), 0);
  EXPECT_EQ(log.count(GLogLevelFlags(G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING)), 0u);
}

}  // namespace
