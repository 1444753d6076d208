// The stock registry and the stock image widget: every built-in name in its
// three looks, registering and changing entries, sized entries, and the
// look that follows the state of the button an image sits in.

#include "vorla-stock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "second-display.h"
#include "stock-names.h"
#include "widget-test.h"
#include "x-test.h"

// Last: Xlib defines names that clash with the test framework.
#include "other-visual.h"

using vorla_test::destroy;
using vorla_test::LogCapture;
using vorla_test::other_visual;
using vorla_test::size_of;

namespace {

// The icon points at a string literal, so copies of the record stay valid. The images are square,
// and size stands for both width and height.
struct Name {
  const char *icon;
  int size;
};

// The built-in names with the size each is shown at.
std::vector<Name> builtin_names() {
  std::vector<Name> names;
  const char *toolbar[] = {"New",           "Save",          "Save As",
                           "Revert",        "Cut",           "Help",
                           "Print",         "Search",        "Search/Replace",
                           "Back",          "Forward",       "First",
                           "Last",          "Home",          "Stop",
                           "Refresh",       "Undelete",      "Open",
                           "Close",         "Copy",          "Paste",
                           "Properties",    "Preferences",   "Scores",
                           "Undo",          "Redo",          "Timer",
                           "Timer Stopped", "Mail",          "Receive Mail",
                           "Send Mail",     "Reply to Mail", "Forward Mail",
                           "New Mail",      "Trash",         "Trash Full",
                           "Spellchecker",  "Microphone",    "Volume",
                           "Midi",          "Line In",       "Cdrom",
                           "Book Red",      "Book Green",    "Book Blue",
                           "Book Yellow",   "Book Open",     "Not",
                           "Convert",       "Jump To",       "Multiple",
                           "Quit",          "About",         "Up",
                           "Down",          "Top",           "Bottom",
                           "Attach",        "Font",          "Index",
                           "Exec",          "Left",          "Right",
                           "Center",        "Justify",       "Bold",
                           "Italic",        "Underline",     "Strikeout"};
  for (const char *n : toolbar) {
    // Copied into a std::string because == on two char pointers would compare addresses, not text.
    std::string s = n;
    int size = 24;
    // The toolbar images that are not 24 pixels a side.
    if (s == "Scores" || s == "Not" || s == "Quit") size = 20;
    if (s == "About") size = 16;
    if (s == "Multiple") size = 32;
    names.push_back({n, size});
  }
  // Menu_Scores stands in this list and not with the other menu names, because it is 20 pixels a
  // side and they are 16.
  for (const char *n :
       {"Add",           "Clear",         "Color Select",       "Remove",
        "Table Borders", "Table Fill",    "Text Bulleted List", "Text Numbered List",
        "Text Indent",   "Text Unindent", "Button_Ok",          "Button_Apply",
        "Button_Cancel", "Button_Close",  "Button_Yes",         "Button_No",
        "Button_Help",   "Button_Next",   "Button_Prev",        "Button_Up",
        "Button_Down",   "Button_Font",   "Menu_Scores"})
    names.push_back({n, 20});
  for (const char *n : {"Menu_New",
                        "Menu_Save",
                        "Menu_Save As",
                        "Menu_Revert",
                        "Menu_Open",
                        "Menu_Close",
                        "Menu_Quit",
                        "Menu_Cut",
                        "Menu_Copy",
                        "Menu_Paste",
                        "Menu_Properties",
                        "Menu_Preferences",
                        "Menu_Undo",
                        "Menu_Redo",
                        "Menu_Print",
                        "Menu_Search",
                        "Menu_Search/Replace",
                        "Menu_Back",
                        "Menu_Forward",
                        "Menu_First",
                        "Menu_Last",
                        "Menu_Home",
                        "Menu_Stop",
                        "Menu_Refresh",
                        "Menu_Undelete",
                        "Menu_Timer",
                        "Menu_Timer Stopped",
                        "Menu_Mail",
                        "Menu_Receive Mail",
                        "Menu_Send Mail",
                        "Menu_Reply to Mail",
                        "Menu_Forward Mail",
                        "Menu_New Mail",
                        "Menu_Trash",
                        "Menu_Trash Full",
                        "Menu_Spellchecker",
                        "Menu_Microphone",
                        "Menu_Line In",
                        "Menu_Volume",
                        "Menu_Midi",
                        "Menu_Cdrom",
                        "Menu_Book Red",
                        "Menu_Book Green",
                        "Menu_Book Blue",
                        "Menu_Book Yellow",
                        "Menu_Book Open",
                        "Menu_Convert",
                        "Menu_Jump To",
                        "Menu_About",
                        "Menu_",
                        "Menu_Up",
                        "Menu_Down",
                        "Menu_Top",
                        "Menu_Bottom",
                        "Menu_Attach",
                        "Menu_Index",
                        "Menu_Font",
                        "Menu_Exec",
                        "Menu_Left",
                        "Menu_Right",
                        "Menu_Center",
                        "Menu_Justify",
                        "Menu_Bold",
                        "Menu_Italic",
                        "Menu_Underline",
                        "Menu_Strikeout"})
    names.push_back({n, 16});
  return names;
}

struct Px {
  int r, g, b;
};

// Reads one pixel back as channels from 0 to 255. The colormap is passed in because a pixmap need
// not have one of its own. The values are copied out before the pixbuf that holds them is
// released.
Px pixel(GdkDrawable *d, int x, int y) {
  GdkPixbuf *pb =
      gdk_pixbuf_get_from_drawable(nullptr, d, gdk_imlib_get_colormap(), x, y, 0, 0, 1, 1);
  const guchar *p = gdk_pixbuf_get_pixels(pb);
  Px c{p[0], p[1], p[2]};
  g_object_unref(pb);
  return c;
}

// An application image: 4 x 4 black with a transparent top-left pixel.
const guchar *black_image() {
  // Static because the entries keep a pointer to these bytes, not a copy, and may stay registered
  // after the test that made them.
  static std::vector<guchar> rgb;
  if (rgb.empty()) {
    rgb.assign(4 * 4 * 3, 0);
    // With the green byte left at 0 this pixel is 255, 0, 255, the shape colour that imlib_entry
    // names, which makes it transparent.
    rgb[0] = 255, rgb[2] = 255;
  }
  return rgb.data();
}

// Makes a zeroed entry for pixels of w by h that are shown at sw by sh. The pixel pointer is
// stored as it is, so the bytes must outlive the entry. A registered entry may be freed only after
// another has taken its place.
VorlaStockIconRecord *imlib_entry(const guchar *rgb, int w, int h, int sw, int sh) {
  auto *e = g_new0(VorlaStockIconRecord, 1);
  e->imlib_s.type = VORLA_STOCK_PIXMAP_TYPE_IMLIB_SCALED;
  e->imlib_s.width = w;
  e->imlib_s.height = h;
  e->imlib_s.rgb_data = rgb;
  e->imlib_s.shape_color = GdkImlibColor{255, 0, 255, 0};
  e->imlib_s.scaled_width = sw;
  e->imlib_s.scaled_height = sh;
  return e;
}

class StockTest : public vorla_test::WidgetTest {};

TEST_F(StockTest, EveryBuiltinNameBuildsInAllThreeLooks) {
  std::vector<Name> names = builtin_names();
  // 69 toolbar names, 23 names at 20 pixels and 66 menu names at 16. A name added to the table or
  // taken from it changes this number.
  ASSERT_EQ(names.size(), 158u);
  // One button serves as the reference widget for each image and look, so it is destroyed only
  // after the loop.
  GtkWidget *button = gtk_button_new();
  for (const Name &n : names) {
    ASSERT_NE(vorla_stock_pixmap_checkfor(n.icon, nullptr), nullptr) << n.icon;
    for (const char *subtype :
         {VORLA_STOCK_PIXMAP_REGULAR, VORLA_STOCK_PIXMAP_DISABLED, VORLA_STOCK_PIXMAP_FOCUSED}) {
      GtkWidget *w = vorla_stock_pixmap(button, n.icon, subtype);
      ASSERT_NE(w, nullptr) << n.icon << " " << subtype;
      GtkRequisition r = size_of(w);
      EXPECT_EQ(r.width, n.size) << n.icon << " " << subtype;
      EXPECT_EQ(r.height, n.size) << n.icon << " " << subtype;
      destroy(w);
    }
    // Every image is an icon on a transparent ground (so it has a mask),
    // and every one but the blank one shows something.
    GdkPixmap *pixmap = nullptr;
    // Both results come back as references that belong to the caller, and they are released at the
    // end of each pass.
    GdkBitmap *mask = nullptr;
    vorla_stock_pixmap_gdk(n.icon, nullptr, &pixmap, &mask);
    ASSERT_NE(pixmap, nullptr) << n.icon;
    ASSERT_NE(mask, nullptr) << n.icon;
    bool blank = std::string(n.icon) == "Menu_";
    gint w, h;
    gdk_drawable_get_size(mask, &w, &h);
    // The mask has one bit a pixel, 0 for transparent. Counting the set bits gives 0 only for the
    // blank image, and a count below w * h proves that some of the ground is clear.
    GdkImage *bits = gdk_drawable_get_image(mask, 0, 0, w, h);
    int opaque = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) opaque += gdk_image_get_pixel(bits, x, y) != 0;
    g_object_unref(bits);
    EXPECT_EQ(opaque == 0, blank) << n.icon;
    EXPECT_LT(opaque, w * h) << n.icon;
    g_object_unref(mask);
    g_object_unref(pixmap);
  }
  destroy(button);
}

// The header's name macros are the table: each names a built-in image
// and none is missing.
TEST_F(StockTest, HeaderNamesEveryBuiltinImage) {
  // The two lists are in different orders, so both are sorted first. Comparing them whole then
  // catches a name that is missing, extra or listed twice on either side.
  std::vector<std::string> listed = vorla_test::stock_names(), builtin;
  for (const Name &n : builtin_names()) builtin.push_back(n.icon);
  std::sort(listed.begin(), listed.end());
  std::sort(builtin.begin(), builtin.end());
  EXPECT_EQ(listed, builtin);
  EXPECT_STREQ(VORLA_STOCK_BUTTON_OK, "Button_Ok");
  EXPECT_STREQ(VORLA_STOCK_PIXMAP_SEARCH_REPLACE, "Search/Replace");
  EXPECT_STREQ(VORLA_STOCK_MENU_BLANK, "Menu_");
  // Only whole names are in the table.
  for (const char *near : {"Menu_Ope", "Menu_Opens", "Sav", "Save Asx", "Button_O", "button_ok"})
    EXPECT_EQ(vorla_stock_pixmap_checkfor(near, nullptr), nullptr) << near;
}

TEST_F(StockTest, ButtonEntriesCarryTheirLabels) {
  struct {
    const char *icon, *label;
  } cases[] = {{"Button_Ok", "OK"},
               {"Button_Next", "Next"},
               {"Text Unindent", "Un-Indent"},
               {"Color Select", "Select Color"},
               {"New", nullptr},
               {"Menu_New", nullptr}};
  for (const auto &c : cases) {
    // The type, the label and the pixel data are read through different members of one record,
    // which overlay each other, so the type is checked along with the label.
    VorlaStockIconRecord *e = vorla_stock_pixmap_checkfor(c.icon, VORLA_STOCK_PIXMAP_REGULAR);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->type, VORLA_STOCK_PIXMAP_TYPE_IMLIB_SCALED);
    if (c.label)
      EXPECT_STREQ(e->any.label, c.label);
    else
      EXPECT_EQ(e->any.label, nullptr);
  }
  // Menu images share the toolbar icon's pixels.
  EXPECT_EQ(vorla_stock_pixmap_checkfor("Menu_Save", nullptr)->imlib.rgb_data,
            vorla_stock_pixmap_checkfor("Save", nullptr)->imlib.rgb_data);
  // The pointers are compared, not the bytes: the two names must use the same data, not equal
  // copies of it.
  EXPECT_EQ(vorla_stock_pixmap_checkfor("Button_Prev", nullptr)->imlib.rgb_data,
            vorla_stock_pixmap_checkfor("Back", nullptr)->imlib.rgb_data);
}

TEST_F(StockTest, RegisterKeepsAnExistingEntry) {
  VorlaStockIconRecord *old = vorla_stock_pixmap_checkfor("Button_Ok", nullptr);
  // The entry stays the test's own through the two refused calls, which is why the same one can be
  // offered again until a call accepts it.
  VorlaStockIconRecord *mine = imlib_entry(black_image(), 4, 4, 4, 4);
  {
    LogCapture log;
    EXPECT_FALSE(vorla_stock_pixmap_register("Button_Ok", VORLA_STOCK_PIXMAP_REGULAR, mine));
    EXPECT_TRUE(log.contains("assertion `NULL == lookup(icon, subtype, 0)' failed"));
  }
  // The same pointer as before: a refused registration leaves the entry untouched.
  EXPECT_EQ(vorla_stock_pixmap_checkfor("Button_Ok", nullptr), old);
  {
    LogCapture log;
    EXPECT_FALSE(vorla_stock_pixmap_change("Test Missing", nullptr, mine));
    EXPECT_TRUE(log.contains("assertion `NULL != lookup(icon, subtype, 0)' failed"));
  }
  // Each look of a name is registered by itself. With just the disabled one present, asking for
  // the regular one finds nothing.
  EXPECT_TRUE(vorla_stock_pixmap_register("Test Register", "disabled", mine));
  EXPECT_EQ(vorla_stock_pixmap_checkfor("Test Register", "disabled"), mine);
  EXPECT_EQ(vorla_stock_pixmap_checkfor("Test Register", nullptr), nullptr);
  VorlaStockIconRecord *other = imlib_entry(black_image(), 4, 4, 2, 2);
  EXPECT_TRUE(vorla_stock_pixmap_change("Test Register", "disabled", other));
  EXPECT_EQ(vorla_stock_pixmap_checkfor("Test Register", "disabled"), other);
  // Freed only now that the change has put the other entry in its place; the registry handed out
  // this very pointer until then. The other entry stays registered, so it is not freed.
  g_free(mine);
}

TEST_F(StockTest, SizedWidgetIsRegisteredOnce) {
  // The size is added to the name, so Save at 16 by 16 is looked for as Save16x16. It must not
  // exist yet, or the test would not see the first call make it.
  EXPECT_EQ(vorla_stock_pixmap_checkfor("Save16x16", nullptr), nullptr);
  GtkWidget *a = vorla_stock_pixmap_widget_at_size(nullptr, "Save", 16, 16);
  ASSERT_NE(a, nullptr);
  VorlaStockIconRecord *entry = vorla_stock_pixmap_checkfor("Save16x16", nullptr);
  ASSERT_NE(entry, nullptr);
  // The entry shows 16 pixels but still describes the 24 pixel source, so the scaling is done from
  // the full image.
  EXPECT_EQ(entry->imlib_s.scaled_width, 16);
  EXPECT_EQ(entry->imlib_s.width, 24);
  GtkWidget *b = vorla_stock_pixmap_widget_at_size(nullptr, "Save", 16, 16);
  // The same pointer after a second request: the sized entry was found again, not made anew.
  EXPECT_EQ(vorla_stock_pixmap_checkfor("Save16x16", nullptr), entry);
  EXPECT_STREQ(VORLA_STOCK(b)->icon, "Save16x16");
  EXPECT_EQ(size_of(b).width, 16);
  destroy(a);
  destroy(b);
}

TEST_F(StockTest, SizedWidgetRefusesEmptyAndHugeSizes) {
  // Besides an empty width and an empty height, two sizes whose products overflow 32 bits: 65536 *
  // 65536 wraps to 0, and G_MAXUINT * 2 wraps to 4294967294. A plain 32-bit product would hide how
  // large they are.
  struct {
    guint w, h;
  } cases[] = {{0, 16}, {16, 0}, {65536, 65536}, {G_MAXUINT, 2}};
  for (const auto &c : cases) {
    LogCapture log;
    EXPECT_EQ(vorla_stock_pixmap_widget_at_size(nullptr, "Save", c.w, c.h), nullptr);
    EXPECT_TRUE(log.contains("assertion `rgb_size_fits(width, height)' failed"));
  }
  // A refused size must leave nothing behind, or a later lookup would find an entry that cannot be
  // drawn.
  EXPECT_EQ(vorla_stock_pixmap_checkfor("Save0x16", nullptr), nullptr);
}

TEST_F(StockTest, LongSizedNamesStayApart) {
  // Two names that agree in their first 600 characters.
  std::string base(600, 'x');
  // With the size added the names are 606 characters long and differ only after the 600th. If the
  // sized name were cut at a shorter length, the second request would find the first one's entry.
  // Both entries use the same pixels, so only the names tell them apart.
  std::string one = base + "one", two = base + "two";
  const guchar *rgb = black_image();
  ASSERT_TRUE(vorla_stock_pixmap_register(one.c_str(), nullptr, imlib_entry(rgb, 4, 4, 4, 4)));
  ASSERT_TRUE(vorla_stock_pixmap_register(two.c_str(), nullptr, imlib_entry(rgb, 4, 4, 4, 4)));
  GtkWidget *a = vorla_stock_pixmap_widget_at_size(nullptr, one.c_str(), 8, 8);
  GtkWidget *b = vorla_stock_pixmap_widget_at_size(nullptr, two.c_str(), 8, 8);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(std::string(VORLA_STOCK(a)->icon), one + "8x8");
  EXPECT_EQ(std::string(VORLA_STOCK(b)->icon), two + "8x8");
  EXPECT_NE(vorla_stock_pixmap_checkfor((one + "8x8").c_str(), nullptr),
            vorla_stock_pixmap_checkfor((two + "8x8").c_str(), nullptr));
  destroy(a);
  destroy(b);
}

TEST_F(StockTest, UnknownNamesAreTriedAsFiles) {
  LogCapture log;
  EXPECT_EQ(vorla_stock_new_with_icon("No Such Icon"), nullptr);
  EXPECT_EQ(vorla_stock_pixmap_widget(nullptr, "No Such Icon"), nullptr);
  EXPECT_EQ(vorla_stock_pixmap_widget_at_size(nullptr, "No Such Icon", 8, 8), nullptr);
  // A name that is neither registered nor a file is refused quietly, so the record is still empty
  // here. The same capture goes on to the end of the test, where a message is expected.
  EXPECT_TRUE(log.records().empty());

  std::vector<guchar> rgb(6 * 5 * 3, 90);
  // The pixbuf uses the bytes in place, without a copy, so the vector has to outlive it. A row
  // takes 6 * 3 = 18 bytes.
  GdkPixbuf *pb = gdk_pixbuf_new_from_data(rgb.data(), GDK_COLORSPACE_RGB, FALSE, 8, 6, 5, 18,
                                           nullptr, nullptr);
  std::string path = home_.path() + "/picture.png";
  ASSERT_TRUE(gdk_pixbuf_save(pb, path.c_str(), "png", nullptr, NULL));
  g_object_unref(pb);
  GtkWidget *w = vorla_stock_pixmap_widget(nullptr, path.c_str());
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(size_of(w).width, 6);
  // Showing the file has registered it under its path, as an entry that names a file instead of
  // holding pixels.
  VorlaStockIconRecord *e = vorla_stock_pixmap_checkfor(path.c_str(), nullptr);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->type, VORLA_STOCK_PIXMAP_TYPE_PATH);
  // Twice the 6 by 5 of the file. An entry made from a path is scaled like one made from pixels.
  GtkWidget *sized = vorla_stock_pixmap_widget_at_size(nullptr, path.c_str(), 12, 10);
  ASSERT_NE(sized, nullptr);
  EXPECT_EQ(size_of(sized).width, 12);
  EXPECT_EQ(size_of(sized).height, 10);
  destroy(w);
  destroy(sized);

  // A file that is no image.
  std::string text = home_.path() + "/notes.txt";
  // The file exists, so it gets past the search for a file and fails only when read as an image.
  // That is logged, while a name with no file behind it is not.
  vorla_test::write_file(text, "hello");
  EXPECT_EQ(vorla_stock_pixmap_widget_at_size(nullptr, text.c_str(), 8, 8), nullptr);
  EXPECT_TRUE(log.contains("assertion `im != NULL' failed"));
}

// An image file named relative to the current folder is the file it
// named then: its looks are still built from it after the program has
// gone to another folder.
TEST_F(StockTest, AFileNamedRelativelyStaysTheSameFile) {
  std::vector<guchar> rgb(7 * 3 * 3, 90);
  // A row takes 7 * 3 = 21 bytes. The width of 7 is what the looks built later are recognised by.
  GdkPixbuf *pb = gdk_pixbuf_new_from_data(rgb.data(), GDK_COLORSPACE_RGB, FALSE, 8, 7, 3, 21,
                                           nullptr, nullptr);
  ASSERT_TRUE(
      gdk_pixbuf_save(pb, (home_.path() + "/relative picture.png").c_str(), "png", nullptr, NULL));
  g_object_unref(pb);
  // The current folder belongs to the whole process, so it is remembered here and put back at the
  // end of the test.
  gchar *cwd = g_get_current_dir();
  ASSERT_EQ(chdir(home_.path().c_str()), 0);
  GtkWidget *w = vorla_stock_pixmap_widget(nullptr, "relative picture.png");
  // From here the bare name no longer leads to the file, so a look built below can succeed only if
  // the entry kept the full place of the file.
  ASSERT_EQ(chdir("/"), 0);
  ASSERT_NE(w, nullptr);
  GtkWidget *button = gtk_button_new();
  for (const char *subtype : {VORLA_STOCK_PIXMAP_REGULAR, VORLA_STOCK_PIXMAP_DISABLED}) {
    GtkWidget *look = vorla_stock_pixmap(button, "relative picture.png", subtype);
    EXPECT_NE(look, nullptr) << subtype;
    // Goes on to the next look instead of leaving the test, so that the current folder is still
    // put back below.
    if (!look) continue;
    EXPECT_EQ(size_of(look).width, 7) << subtype;
    destroy(look);
  }
  EXPECT_EQ(chdir(cwd), 0);
  g_free(cwd);
  destroy(button);
  destroy(w);
}

TEST_F(StockTest, DisabledLookBlendsHalfwayToTheBackground) {
  ASSERT_TRUE(
      vorla_stock_pixmap_register("Test Black", nullptr, imlib_entry(black_image(), 4, 4, 4, 4)));
  GtkWidget *reference = gtk_button_new();
  // The default style is shared by other widgets, so a copy is changed. The widget takes its own
  // reference to it, which is why the test can drop its own at once.
  GtkStyle *style = gtk_style_copy(gtk_widget_get_default_style());
  style->bg[GTK_STATE_NORMAL] = GdkColor{0, 0xd6d6, 0xd6d6, 0xd6d6};
  gtk_widget_set_style(reference, style);
  g_object_unref(style);
  // Checks that the background really took effect, because the expected blend is worked out from
  // it.
  ASSERT_EQ(gtk_widget_get_style(reference)->bg[GTK_STATE_NORMAL].red, 0xd6d6);
  GtkWidget *regular = vorla_stock_pixmap(reference, "Test Black", "regular");
  GtkWidget *disabled = vorla_stock_pixmap(reference, "Test Black", "disabled");
  // Read at 1,1 because the pixel at 0,0 is the transparent one. Black blended halfway to 0xd6 is
  // 0x6b, half of 214 being 107.
  Px r = pixel(VORLA_PIXMAP(regular)->pixmap, 1, 1);
  Px d = pixel(VORLA_PIXMAP(disabled)->pixmap, 1, 1);
  EXPECT_EQ(r.r, 0);
  EXPECT_EQ(d.r, 0x6b);
  EXPECT_EQ(d.g, 0x6b);
  EXPECT_EQ(d.b, 0x6b);
  // The mask is kept.
  EXPECT_NE(VORLA_PIXMAP(disabled)->mask, nullptr);

  // Shade mode 1 stipples: every other pixel takes the background.
  vorla_config_set_int("/Vorla/Icons/Shade", 1);
  // Asked for again after the setting changed, so the look must come from the new mode and not
  // from the image made before. Pixel 1,1 now shows the background and its neighbour 2,1 stays
  // black.
  GtkWidget *stippled = vorla_stock_pixmap(reference, "Test Black", "disabled");
  EXPECT_EQ(pixel(VORLA_PIXMAP(stippled)->pixmap, 1, 1).r, 0xd6);
  EXPECT_EQ(pixel(VORLA_PIXMAP(stippled)->pixmap, 2, 1).r, 0);
  for (GtkWidget *w : {regular, disabled, stippled, reference}) destroy(w);
}

TEST_F(StockTest, UnregisteredSubtypesFallBackToTheRegularImage) {
  // Without an entry of its own the disabled look is worked out from the regular image, so it
  // differs from it. The focused look falls back to the regular image unchanged.
  EXPECT_EQ(vorla_stock_pixmap_checkfor("Menu_Quit", "disabled"), nullptr);
  GtkWidget *reference = gtk_button_new();
  GtkWidget *regular = vorla_stock_pixmap(reference, "Menu_Quit", "regular");
  GtkWidget *focused = vorla_stock_pixmap(reference, "Menu_Quit", "focused");
  GtkWidget *disabled = vorla_stock_pixmap(reference, "Menu_Quit", "disabled");
  GdkPixbuf *pr = gdk_pixbuf_get_from_drawable(nullptr, VORLA_PIXMAP(regular)->pixmap,
                                               gdk_imlib_get_colormap(), 0, 0, 0, 0, 16, 16);
  GdkPixbuf *pf = gdk_pixbuf_get_from_drawable(nullptr, VORLA_PIXMAP(focused)->pixmap,
                                               gdk_imlib_get_colormap(), 0, 0, 0, 0, 16, 16);
  GdkPixbuf *pd = gdk_pixbuf_get_from_drawable(nullptr, VORLA_PIXMAP(disabled)->pixmap,
                                               gdk_imlib_get_colormap(), 0, 0, 0, 0, 16, 16);
  // A row of 16 pixels at three bytes is 48 bytes, already a multiple of four, so there is no
  // padding and the comparison sees pixels only. The three pixbufs have the same size, so one
  // length serves for all.
  size_t n = size_t(gdk_pixbuf_get_rowstride(pr)) * 16;
  EXPECT_EQ(memcmp(gdk_pixbuf_get_pixels(pr), gdk_pixbuf_get_pixels(pf), n), 0);
  EXPECT_NE(memcmp(gdk_pixbuf_get_pixels(pr), gdk_pixbuf_get_pixels(pd), n), 0);
  for (GdkPixbuf *p : {pr, pf, pd}) g_object_unref(p);
  for (GtkWidget *w : {regular, focused, disabled, reference}) destroy(w);
}

// Entries other than raw RGB data are built for a widget; the caller of
// vorla_stock_pixmap hears what it forgot.
TEST_F(StockTest, FileEntryNeedsAReferenceWidget) {
  auto *entry = g_new0(VorlaStockIconRecord, 1);
  entry->path.type = VORLA_STOCK_PIXMAP_TYPE_PATH;
  // The file need not exist, because the calls below are refused over the reference widget before
  // it would be read.
  entry->path.filename = g_strdup("/nonexistent/picture.png");
  ASSERT_TRUE(vorla_stock_pixmap_register("Test Path", nullptr, entry));
  // An adjustment is a GtkObject but not a widget, so it passes the check for NULL and fails the
  // one for the type. It is passed with a plain cast, since the checking macro would log a message
  // of its own.
  GtkObject *adjustment = gtk_adjustment_new(0, 0, 1, 1, 1, 1);
  // Takes over the floating reference, so that the unref at the end really ends the object.
  g_object_ref_sink(adjustment);
  const struct {
    GtkWidget *window;
    const char *check;
  } cases[] = {{nullptr, "(vorla_stock_pixmap): assertion `window != NULL' failed."},
               {reinterpret_cast<GtkWidget *>(adjustment),
                "(vorla_stock_pixmap): assertion `GTK_IS_WIDGET(window)' failed."}};
  for (const auto &c : cases) {
    LogCapture log;
    EXPECT_EQ(vorla_stock_pixmap(c.window, "Test Path", nullptr), nullptr);
    EXPECT_TRUE(log.contains(c.check)) << c.check;
  }
  g_object_unref(adjustment);
}

TEST_F(StockTest, ShapedWindowAndPixmapHaveTheMask) {
  GdkPixmap *pixmap = nullptr;
  GdkBitmap *mask = nullptr;
  vorla_stock_pixmap_gdk("Button_Ok", nullptr, &pixmap, &mask);
  ASSERT_NE(pixmap, nullptr);
  ASSERT_NE(mask, nullptr);
  gint w, h;
  gdk_drawable_get_size(pixmap, &w, &h);
  EXPECT_EQ(w, 20);
  g_object_unref(pixmap);
  g_object_unref(mask);
  GtkWidget *window = vorla_stock_transparent_window("Open", nullptr);
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(GTK_IS_WINDOW(window));
  // The window is realized but not shown: a shape can be set only on a window that exists on the
  // server, and showing it is left to the caller.
  EXPECT_TRUE(gtk_widget_get_realized(window));
  EXPECT_FALSE(gtk_widget_get_visible(window));
  // GTK itself holds the reference to a toplevel window, so destroying it is enough and there is
  // nothing to unref.
  gtk_widget_destroy(window);
  LogCapture log;
  // Both variables still hold pointers released above. The expectation that follows shows that the
  // failed call clears the pixmap, so a caller is not left with an old one.
  vorla_stock_pixmap_gdk("No Such Icon", nullptr, &pixmap, &mask);
  EXPECT_EQ(pixmap, nullptr);
  EXPECT_TRUE(log.contains("entry != NULL"));
}

TEST_F(StockTest, SetIconWithTheSameNameRebuildsNothing) {
  GtkWidget *w = vorla_stock_new_with_icon("Open");
  ASSERT_NE(w, nullptr);
  VorlaStock *stock = VORLA_STOCK(w);
  // Remembered to detect a rebuild: setting the same name again must keep this very object.
  VorlaPixmap *regular = stock->regular;
  ASSERT_NE(regular, nullptr);
  EXPECT_EQ(stock->current, regular);
  EXPECT_TRUE(vorla_stock_set_icon(stock, "Open"));
  EXPECT_EQ(stock->regular, regular);
  EXPECT_TRUE(vorla_stock_set_icon(stock, "Menu_Open"));
  // Checked only for being present. It is not compared with the earlier image, because a new
  // object may be given the memory of the one just freed. The new size of 16 shows that the icon
  // changed.
  EXPECT_NE(stock->regular, nullptr);
  EXPECT_EQ(size_of(w).width, 16);
  // An unknown name is refused and the icon shown so far stays.
  EXPECT_FALSE(vorla_stock_set_icon(stock, "No Such Icon"));
  EXPECT_STREQ(stock->icon, "Menu_Open");
  {
    LogCapture log;
    // The old call warns and still does its work, as the name checked after it shows.
    vorla_stock_pixmap_widget_set_icon(w, "Save");
    EXPECT_TRUE(
        log.contains("vorla_stock_pixmap_widget_set_icon is depreciated.\n"
                     "\t\tPlease use vorla_stock_set_icon instead."));
  }
  EXPECT_STREQ(stock->icon, "Save");
  destroy(w);
}

// On a visual other than the image layer's the stock image has a window
// of its own: a new icon of another size gives it a window of that size,
// centred in the allocation that follows, or the new image would show
// cut to the old one's size.
TEST_F(StockTest, OwnWindowTakesTheSizeOfANewIcon) {
  GdkVisual *visual = other_visual();
  if (!visual) GTEST_SKIP() << "the server has only one true-colour visual";
  GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWidget *fixed = gtk_fixed_new();
  gtk_container_add(GTK_CONTAINER(window), fixed);
  GtkWidget *w = vorla_stock_new_with_icon("Menu_Open");
  GdkColormap *cmap = gdk_colormap_new(visual, FALSE);
  // Has to come before the widget is realized, since the visual of a window is settled when the
  // window is made. The widget keeps its own reference, so the colormap can be released right
  // after.
  gtk_widget_set_colormap(w, cmap);
  g_object_unref(cmap);
  // Room around the image, so that it is centred.
  gtk_widget_set_size_request(w, 30, 30);
  gtk_fixed_put(GTK_FIXED(fixed), w, 10, 10);
  vorla_test::show_and_wait(window);
  // The rest of the test depends on this; an image without its own window would have its parent's
  // here.
  ASSERT_TRUE(gtk_widget_get_has_window(w));
  const struct {
    const char *icon;
    int side;
  } cases[] = {{"Timer", 24}, {"Button_Ok", 20}, {"About", 16}, {"Multiple", 32}};
  // The sizes go down and up again, so the window has to shrink as well as grow. In an allocation
  // of 30 the offsets are (30 - 24) / 2 = 3, then 5 and 7, and -1 for the 32 pixel image, which
  // sticks out on both sides.
  for (const auto &c : cases) {
    SCOPED_TRACE(c.icon);
    ASSERT_TRUE(vorla_stock_set_icon(VORLA_STOCK(w), c.icon));
    // The new allocation, and with it the move of the window, is handled in the main loop, so the
    // geometry is read only after the events have run.
    vorla_test::process_events();
    gint width, height, x, y;
    gdk_drawable_get_size(VORLA_PIXMAP(w)->pixmap, &width, &height);
    // A fatal check on the image itself: if it had another size, the window measurements after it
    // would say nothing.
    ASSERT_EQ(width, c.side);
    gdk_drawable_get_size(w->window, &width, &height);
    EXPECT_EQ(width, c.side);
    EXPECT_EQ(height, c.side);
    // GtkFixed has no window here, so the position and the allocation are both counted from the
    // toplevel window and can be compared.
    gdk_window_get_position(w->window, &x, &y);
    EXPECT_EQ(x, w->allocation.x + (w->allocation.width - c.side) / 2);
    EXPECT_EQ(y, w->allocation.y + (w->allocation.height - c.side) / 2);
  }
  gtk_widget_destroy(window);
}

// A stock image inside a button in a shown window.
class StockInButtonTest : public StockTest {
 protected:
  void SetUp() override {
    StockTest::SetUp();
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    // The screen is chosen before anything is realized. The call reaches a derived class's choice
    // because SetUp runs on the finished object, which would not be so in a constructor.
    if (GdkScreen *screen = window_screen()) gtk_window_set_screen(GTK_WINDOW(window_), screen);
    button_ = gtk_button_new();
    // The box stands between button and image, so the image has to look further up than its direct
    // parent to find the button whose state it follows.
    GtkWidget *box = gtk_hbox_new(FALSE, 0);
    stock_ = vorla_stock_new_with_icon("Menu_Open");
    gtk_box_pack_start(GTK_BOX(box), stock_, FALSE, FALSE, 0);
    gtk_container_add(GTK_CONTAINER(button_), box);
    gtk_container_add(GTK_CONTAINER(window_), button_);
    vorla_test::show_and_wait(window_);
  }
  void TearDown() override { gtk_widget_destroy(window_); }
  VorlaStock *stock() { return VORLA_STOCK(stock_); }
  // The screen of the window; NULL: the default one.
  virtual GdkScreen *window_screen() { return nullptr; }

  // The window owns the button and the button owns the image through the box. These pointers hold
  // no references and end with the window in TearDown.
  GtkWidget *window_ = nullptr;
  GtkWidget *button_ = nullptr;
  GtkWidget *stock_ = nullptr;
};

TEST_F(StockInButtonTest, LookFollowsTheButtonState) {
  EXPECT_EQ(stock()->current, stock()->regular);
  // The state is set by hand instead of moving the pointer. A container passes it on to its
  // children, and prelight is the state that selects the focused look.
  gtk_widget_set_state(button_, GTK_STATE_PRELIGHT);
  vorla_test::process_events();
  ASSERT_NE(stock()->focused, nullptr);
  EXPECT_EQ(stock()->current, stock()->focused);
  gtk_widget_set_state(button_, GTK_STATE_NORMAL);
  vorla_test::process_events();
  EXPECT_EQ(stock()->current, stock()->regular);
  gtk_widget_set_sensitive(button_, FALSE);
  vorla_test::process_events();
  ASSERT_NE(stock()->disabled, nullptr);
  EXPECT_EQ(stock()->current, stock()->disabled);
  // What is on show is the disabled image.
  Px own = pixel(VORLA_PIXMAP(stock_)->pixmap, 8, 8);
  // Comparing the widget's own pixmap with that of the look covers what is drawn, not only which
  // look is marked as current. The point 8,8 is in the middle of the 16 pixel image.
  Px dis = pixel(stock()->disabled->pixmap, 8, 8);
  EXPECT_EQ(own.r, dis.r);
  EXPECT_EQ(own.g, dis.g);
  EXPECT_EQ(own.b, dis.b);
}

TEST_F(StockInButtonTest, NewBackgroundRebuildsTheLook) {
  VorlaPixmap *before = stock()->regular;
  guint32 key = stock()->regular_bg;
  // Three different channels, so that a swapped order would show. The high bytes 0x20, 0x40 and
  // 0x80 go into the key with red lowest, giving 0x804020.
  GdkColor bg = {0, 0x2000, 0x4000, 0x8000};
  gtk_widget_modify_bg(button_, GTK_STATE_NORMAL, &bg);
  gtk_widget_queue_draw(window_);
  // Draws the queued area at once, so that the image has met the new background before its look is
  // examined.
  gdk_window_process_all_updates();
  vorla_test::process_events();
  EXPECT_EQ(stock()->regular_bg, 0x804020u);
  // Guards the check above: a starting background with the same key would have passed without a
  // rebuild.
  EXPECT_NE(stock()->regular_bg, key);
  EXPECT_NE(stock()->regular, before);
  EXPECT_EQ(stock()->current, stock()->regular);
}

// A stock image in a button on another display, on a screen of another
// depth.
using StockInButtonElsewhere = vorla_test::OnSecondDisplay<StockInButtonTest>;

// Each look it takes with the button's state is shown there, with nothing
// of the default screen's.
TEST_F(StockInButtonElsewhere, EachLookIsShownOnItsScreen) {
  GdkDisplay *display = gtk_widget_get_display(stock_);
  // Both captures start after SetUp, so they cover the changes of look and not the first showing
  // of the window.
  vorla_test::XErrors errors;
  vorla_test::LogCapture log;
  for (GtkStateType state : {GTK_STATE_PRELIGHT, GTK_STATE_NORMAL, GTK_STATE_INSENSITIVE}) {
    // Insensitive is reached through the sensitive flag, not by setting the state, and comes last
    // because nothing in the loop turns the button sensitive again.
    if (state == GTK_STATE_INSENSITIVE)
      gtk_widget_set_sensitive(button_, FALSE);
    else
      gtk_widget_set_state(button_, state);
    gtk_widget_queue_draw(window_);
    gdk_window_process_all_updates();
    vorla_test::process_events();
    ASSERT_NE(VORLA_PIXMAP(stock_)->pixmap, nullptr);
    // A pixmap can be drawn only to windows of its own screen, so each look must have been made
    // for this one.
    EXPECT_EQ(gdk_drawable_get_screen(VORLA_PIXMAP(stock_)->pixmap), window_screen()) << state;
  }
  // X errors arrive later than the request that caused them, so they are counted once, after all
  // the looks have been drawn.
  EXPECT_EQ(errors.seen(display), 0);
  EXPECT_EQ(log.count(GLogLevelFlags(G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING)), 0u);
}

}  // namespace
