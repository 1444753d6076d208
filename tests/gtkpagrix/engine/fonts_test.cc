// The font cache on real X core fonts: size lists, XLFD names at 100 and
// 75 dots per inch, the substitute search, face lists, and one cache per
// display shared by its widgets.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "debug-file.h"
#include "pagrix-debug.h"
#include "pagrix-fixture.h"
#include "pagrix-fonts.h"
#include "pagrix-parse.h"

namespace {

using pagrix_test::server_font_name;
using pagrix_test::Widget;

// Holds one result of PagrixGetFontCacheInfo for the length of a scope and frees it at the end, so
// it must not be copied: both copies would free the same pointer. The pointer is null when the
// display has no cache, and has() then answers false. With mapping true, has() accepts a name only
// if the entry points to another font; with mapping false, only if the entry does not. A name of
// the other kind therefore counts as absent.
struct CacheInfo {
  PagrixFontCacheInfo *info = PagrixGetFontCacheInfo();
  ~CacheInfo() { PagrixFreeFontCacheInfo(info); }
  bool has(const std::string &name, bool mapping) const {
    for (int i = 0; info && i < info->entries; i++)
      if (name == info->fonts[i] && (info->mapped_to[i] != nullptr) == mapping) return true;
    return false;
  }
};

// Sizes are given in points and kept in tenths of a point. For "10,6,20" the first three entries
// become 100, 60 and 200, and the five left out take the fallbacks 180, 160, 140, 120 and 100. A
// zero is treated like a missing entry, so "0,0" still gives 140 and 80.
TEST(FontSizes, ZerosAndMissingEntriesTakeTheFallbacks) {
  struct {
    const char *sizes, *fixed;
    int expect[8];
    int expect_fixed[2];
  } cases[] = {
      {"0,0", "0", {140, 80, 240, 180, 160, 140, 120, 100}, {120, 80}},
      {"10,6,20", "11", {100, 60, 200, 180, 160, 140, 120, 100}, {110, 80}},
      {"14,8,24,18,14,12,10,8", "12,8", {140, 80, 240, 180, 140, 120, 100, 80}, {120, 80}},
  };
  for (auto &c : cases) {
    Widget w;
    // The setting is replaced by a g_strdup copy, so the field goes on holding memory that g_free
    // can release. Both strings must be in place before the cache is selected, because the tables
    // checked below are filled from them.
    g_free(w.html->font_sizes);
    w.html->font_sizes = g_strdup(c.sizes);
    g_free(w.html->font_sizes_fixed);
    w.html->font_sizes_fixed = g_strdup(c.fixed);
    ASSERT_NE(nullptr, _PagrixSelectFontCache(w.html, TRUE));
    for (int i = 0; i < 8; i++)
      EXPECT_EQ(c.expect[i], PAGRIX_FN_SIZES[i]) << c.sizes << " entry " << i;
    EXPECT_EQ(c.expect_fixed[0], PAGRIX_FN_FIXED_SIZES[0]);
    EXPECT_EQ(c.expect_fixed[1], PAGRIX_FN_FIXED_SIZES[1]);
    // HTML sizes 1 to 7: sub/superscript, then headings 6 down to 1.
    EXPECT_EQ(PAGRIX_FN_SIZES[1], PAGRIX_BASEFONT_SIZES[0]);
    // The heading sizes run the other way round: HTML size 2 (i = 1) is entry 7 and HTML size 7 (i
    // = 6) is entry 2. For "0,0" that is 100 up to 240. Entry 0, the default text size, has no
    // place in this check.
    for (int i = 1; i < 7; i++) EXPECT_EQ(PAGRIX_FN_SIZES[8 - i], PAGRIX_BASEFONT_SIZES[i]);
  }
}

TEST(FontNames, DefaultFontAtEachResolution) {
  for (int dpi : {100, 75}) {
    Widget w(dpi);
    PagrixFont *font = _PagrixSelectFontCache(w.html, TRUE);
    ASSERT_NE(nullptr, font);
    std::string res = std::to_string(dpi);
    // The pixel size stays a wildcard, so the point size and the two resolutions decide which font
    // the server picks.
    EXPECT_EQ("-adobe-times-medium-r-normal-*-*-140-" + res + "-" + res + "-*-*-iso8859-1",
              font->name);
    EXPECT_STREQ("adobe-times-normal-*", font->face);
    EXPECT_EQ(0x54, font->style);
    std::string real = server_font_name(font);
    // A position of 0 means the name starts with this text. The double dash is the empty add-style
    // field of the real font, where the requested name has an asterisk, so the requested name
    // itself could not pass.
    EXPECT_EQ(0u, real.find("-adobe-times-medium-r-normal--")) << real;
    EXPECT_NE(std::string::npos, real.find("-140-" + res + "-" + res + "-")) << real;
    EXPECT_GT(font->line_height, 0);
    EXPECT_GE(font->max_height, font->line_height);
  }
}

TEST(FontNames, BoldItalicFallsBackToTheObliqueSlant) {
  Widget w;
  _PagrixSelectFontCache(w.html, TRUE);
  gboolean loaded = FALSE;
  // The family is asked for with slant "i" and found only with "o". The font returned carries the
  // substitute's name, not the wanted one.
  PagrixFont *font = _PagrixloadQueryFont(w.html, "adobe-helvetica-normal-*", nullptr, 140,
                                          PAGRIX_FONT_BOLD | PAGRIX_FONT_ITALIC, &loaded);
  EXPECT_TRUE(loaded);
  EXPECT_EQ("-adobe-helvetica-bold-o-normal-*-*-140-100-100-*-*-iso8859-1",
            std::string(font->name));
  EXPECT_EQ(0u, server_font_name(font).find("-adobe-helvetica-bold-o-normal--"));
  // The wanted name is remembered as a mapping onto the substitute.
  CacheInfo info;
  EXPECT_TRUE(info.has("-adobe-helvetica-bold-i-normal-*-*-140-100-100-*-*-iso8859-1", true));
}

// Each font is loaded with the one before it as the surrounding font, so the order of the calls
// matters: the default leads to fixed, then fixed bold, then fixed bold italic, and the heading is
// loaded inside that last one.
TEST(FontNames, ElementFontsFollowTheirTable) {
  Widget w;
  PagrixFont *def = _PagrixSelectFontCache(w.html, TRUE);
  PagrixFont *fixed = _PagrixLoadFont(w.html, PAGRIX_TAG_TT, 4, def);
  EXPECT_EQ(PAGRIX_FONT_FIXED, fixed->style);
  EXPECT_EQ(0u, server_font_name(fixed).find("-adobe-courier-medium-r-normal--"));
  EXPECT_NE(std::string::npos, std::string(fixed->name).find("-120-100-100-"));
  // Bold inside fixed text stays fixed; italic inherits the bold.
  PagrixFont *bold = _PagrixLoadFont(w.html, PAGRIX_TAG_B, 4, fixed);
  EXPECT_EQ(PAGRIX_FONT_FIXED | PAGRIX_FONT_BOLD, bold->style);
  EXPECT_EQ(0u, server_font_name(bold).find("-adobe-courier-bold-r-normal--"));
  PagrixFont *both = _PagrixLoadFont(w.html, PAGRIX_TAG_I, 4, bold);
  EXPECT_EQ(PAGRIX_FONT_FIXED | PAGRIX_FONT_BOLD | PAGRIX_FONT_ITALIC, both->style);
  EXPECT_EQ(0u, server_font_name(both).find("-adobe-courier-bold-o-normal--"));
  // A heading is bold proportional text whatever surrounds it.
  PagrixFont *h1 = _PagrixLoadFont(w.html, PAGRIX_TAG_H1, 4, both);
  EXPECT_EQ(PAGRIX_FONT_BOLD | PAGRIX_FONT_SCALABLE, h1->style);
  EXPECT_STREQ("adobe-times-normal-*", h1->face);
  EXPECT_EQ(0u, server_font_name(h1).find("-adobe-times-bold-r-normal--"));
  EXPECT_NE(std::string::npos, server_font_name(h1).find("-240-100-100-"));
  // A font size is used as it is.
  PagrixFont *big = _PagrixLoadFont(w.html, PAGRIX_TAG_FONT, 180, def);
  // Here 180 goes into the name unchanged, while the 4 passed with the H1 tag above gave 240 from
  // the size table.
  EXPECT_NE(std::string::npos, std::string(big->name).find("-180-100-100-"));
}

TEST(FontNames, FaceListMapsTheMissingFirstFace) {
  Widget w;
  PagrixFont *def = _PagrixSelectFontCache(w.html, TRUE);
  // The first name fails and the second loads. A face given without a foundry is looked up with a
  // wildcard there, as the mapped name checked below shows.
  PagrixFont *font = _PagrixLoadFontWithFace(w.html, 140, "nosuchface, helvetica", def);
  EXPECT_EQ(0u, server_font_name(font).find("-adobe-helvetica-medium-r-normal--"));
  CacheInfo before;
  // This must stop the test on failure: has() is also false for a null info, which is read further
  // down.
  ASSERT_TRUE(before.has("-*-nosuchface-medium-r-normal-*-*-140-100-100-*-*-iso8859-1", true));
  // The first face is now a hit that costs no load.
  PagrixFont *again = _PagrixLoadFontWithFace(w.html, 140, "nosuchface", def);
  EXPECT_EQ(font, again);
  CacheInfo after;
  EXPECT_EQ(before.info->misses, after.info->misses);
  // Exactly one hit is allowed, so no other font request may come between the two snapshots.
  EXPECT_EQ(before.info->hits + 1, after.info->hits);
}

TEST(FontNames, NamesAreComparedWhole) {
  Widget w;
  PagrixFont *def = _PagrixSelectFontCache(w.html, TRUE);
  PagrixFont *courier = _PagrixLoadFont(w.html, PAGRIX_TAG_TT, 4, def);
  // A mapping under the "-15" character set must not answer for "-1".
  g_free(w.html->font_charset);
  w.html->font_charset = g_strdup("iso8859-15");
  // Helvetica is mapped to Courier on purpose: if the lookup for "iso8859-1" stopped at the end of
  // the shorter name, it would match this entry and return a visibly wrong font.
  _PagrixAddFontMapping(w.html, "adobe-helvetica-normal-*", nullptr, 120, 0x54, courier);
  g_free(w.html->font_charset);
  w.html->font_charset = g_strdup("iso8859-1");
  gboolean loaded = FALSE;
  PagrixFont *font =
      _PagrixloadQueryFont(w.html, "adobe-helvetica-normal-*", nullptr, 120, 0x54, &loaded);
  EXPECT_TRUE(loaded);
  EXPECT_NE(courier, font);
  EXPECT_EQ(0u, server_font_name(font).find("-adobe-helvetica-medium-r-normal--"));
}

// A font of the ISO 10646 registry takes two bytes a character: the
// document's characters measure, and show, as they do in the Latin-1 form
// of the same fonts, its letters beyond ASCII too.
TEST(FontCharset, AUnicodeCharacterSetShowsTheDocumentsCharacters) {
  const char *charsets[] = {"iso8859-1", "iso10646-1"};
  // The text is Latin-1, one byte a character. The literal is split after \xfc because the "be" of
  // the next word would otherwise be read as more hex digits.
  const std::string text =
      "<p>caf\xe9 na\xefve <b>\xfc"
      "ber</b> <tt>ab</tt></p>";
  std::vector<int> widths[2];
  GdkPixbuf *shown[2] = {nullptr, nullptr};
  for (int u = 0; u < 2; u++) {
    pagrix_test::Shown s(300, 80);
    // The character set is chosen before the source is set, so the document is formatted with it
    // from the start.
    gtk_pagrix_set_font_charset(s.html, const_cast<char *>(charsets[u]));
    gtk_pagrix_source(s.html, text.c_str());
    s.settle();
    for (PagrixObjectElement *el = s.html->formatted; el; el = el->next)
      for (int i = 0; i < el->n_words; i++) {
        if (el->words[i].type != PAGRIX_WORD_TEXT) continue;
        EXPECT_NE(server_font_name(el->words[i].font).find(charsets[u]), std::string::npos)
            << server_font_name(el->words[i].font);
        widths[u].push_back(el->words[i].width);
      }
    shown[u] = s.picture();
    ASSERT_NE(shown[u], nullptr);
  }
  // The four words are café, naïve, über and ab. Without this count, two empty lists would compare
  // equal and the test would pass with nothing measured.
  ASSERT_EQ(widths[0].size(), 4u);
  EXPECT_EQ(widths[0], widths[1]);
  int first_x = 0, first_y = 0;
  EXPECT_EQ(vorla_test::differing_pixels(shown[0], shown[1], 0, &first_x, &first_y), 0)
      << "first at " << first_x << "," << first_y;
  for (GdkPixbuf *p : shown) g_object_unref(p);
}

// The widgets are on the heap so that they can be destroyed one at a time. The cache has to
// outlive the first and go with the last, and the font pointer taken from b must stay usable in
// between.
TEST(FontCache, WidgetsOfOneDisplayShareOneCache) {
  auto *a = new Widget;
  auto *b = new Widget;
  PagrixFont *fa = _PagrixSelectFontCache(a->html, TRUE);
  PagrixFont *fb = _PagrixSelectFontCache(b->html, FALSE);
  EXPECT_EQ(fa, fb);
  {
    CacheInfo info;
    ASSERT_NE(nullptr, info.info);
    EXPECT_EQ(2, info.info->nwidgets);
  }
  delete a;
  {
    CacheInfo info;
    ASSERT_NE(nullptr, info.info);
    EXPECT_EQ(1, info.info->nwidgets);
    EXPECT_TRUE(info.has(fb->name, false));
    EXPECT_GT(gdk_text_width(fb->gdk_font, "m", 1), 0);  // still loaded
  }
  delete b;
  pagrix_test::DebugFile out;
  // The capture is already open here, since this call both returns null and writes the message
  // looked for next.
  EXPECT_EQ(nullptr, PagrixGetFontCacheInfo());
  EXPECT_NE(std::string::npos,
            out.text().find("PagrixGetFontCacheInfo: can't find info for display"));
}

// Beside another widget of the display with other font settings, a widget
// formats its documents with its own family and sizes.
TEST(FontCache, EachWidgetKeepsItsOwnFontsBesideAnother) {
  struct {
    const char *family, *sizes, *default_name;
  } cases[] = {
      {"adobe-helvetica-normal-*", "18,8,24,18,14,12,10,8",
       "-adobe-helvetica-medium-r-normal-*-*-180-100-100-*-*-iso8859-1"},
      {"adobe-times-normal-*", "24,8,24,18,14,12,10,8",
       "-adobe-times-medium-r-normal-*-*-240-100-100-*-*-iso8859-1"},
  };
  for (auto &c : cases) {
    pagrix_test::Shown a(300, 200, "<p>first</p>");
    gtk_pagrix_set_font_familty(a.html, const_cast<char *>(c.family), const_cast<char *>(c.sizes));
    // The second widget is made after the first has its settings, so the display's shared cache
    // was last used with the defaults when the first widget formats again. For the first case it
    // must still get Helvetica at 180, not Times at 140.
    pagrix_test::Shown b(300, 200, "<p>other</p>");  // the default settings
    gtk_pagrix_source(a.html, "<p>again</p>");
    pagrix_test::Shown::settle();
    ASSERT_NE(nullptr, a.html->default_font);
    EXPECT_STREQ(c.default_name, a.html->default_font->name) << c.family;
    // The font of a formatted text is checked as well as the default font, since the text is what
    // is drawn.
    const PagrixObjectElement *text = a.html->formatted;
    while (text && text->object_type != PAGRIX_OBJ_TEXT) text = text->next;
    ASSERT_NE(nullptr, text);
    EXPECT_STREQ(c.default_name, text->font->name) << c.family;
    EXPECT_STREQ("-adobe-times-medium-r-normal-*-*-140-100-100-*-*-iso8859-1",
                 b.html->default_font->name);
  }
}

TEST(FontCache, MissingFamilyFallsBackWithItsWarnings) {
  Widget w;  // before the capture: the class sets the debug output up
  pagrix_test::DebugFile out;
  g_free(w.html->font_family);
  w.html->font_family = g_strdup("nosuch-family-normal-*");
  PagrixFont *font = _PagrixSelectFontCache(w.html, TRUE);
  ASSERT_NE(nullptr, font);
  EXPECT_NE(std::string::npos,
            out.text().find("Failed to load default font nosuch-family-normal-*\n"
                            "    Guessing for a default font."));
  // Asked for with the loaded flag set, a missing font warns and the
  // default font stands in.
  gboolean loaded = TRUE;
  PagrixFont *missing =
      _PagrixloadQueryFont(w.html, "nosuch-other-normal-*", nullptr, 140, 0x54, &loaded);
  EXPECT_FALSE(loaded);
  EXPECT_EQ(font, missing);
  // The name in the warning has weight "regular" and a wildcard character set, unlike the "medium"
  // and "iso8859-1" of the names that load elsewhere in these tests.
  EXPECT_NE(
      std::string::npos,
      out.text().find("Failed to load font -nosuch-other-regular-r-normal-*-*-140-100-100-*-*-*-*\n"
                      "    Font probably doesn't exist. Ignored."));
}

}  // namespace
