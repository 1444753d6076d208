// The font selector on the test X server: its table made from the
// server's scalable fonts, the choices a user makes in the dialog, and
// the modal select functions ended with OK, Cancel or the window's close.

#include "vorla-font-selector.h"

// GoogleTest first: X11's None macro would break its headers.
#include <gtest/gtest.h>
// clang-format off
#include <X11/Xlib.h>
#include <gdk/gdkkeysyms.h>
#include <gdk/gdkx.h>
#include <glib/gstdio.h>
// clang-format on

#include <unistd.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "dialog-test.h"
#include "private-x-server.h"
#include "second-display.h"
#include "x-pointer.h"

using vorla_test::OnShow;
using vorla_test::process_events;

namespace {

std::vector<std::string> server_fonts() {
  int count = 0;
  char **names = XListFonts(GDK_DISPLAY_XDISPLAY(gdk_display_get_default()),
                            "-*-*-*-*-*-*-0-0-75-75-*-0-*-*", 32767, &count);
  std::vector<std::string> out(names, names + count);
  XFreeFontNames(names);
  return out;
}

std::string field(const std::string &xlfd, int n) {
  size_t start = 0;
  for (int i = 0; i < n; ++i) start = xlfd.find('-', start) + 1;
  std::string f = xlfd.substr(start, xlfd.find('-', start) - start);
  return f.empty() ? "(nil)" : f;
}

std::string selected(VorlaFontSelector *fs) {
  gchar *name = vorla_font_selector_get_selected(fs);
  std::string s = name ? name : "<none>";
  g_free(name);
  return s;
}

class FontSelectorTest : public vorla_test::WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    fs_ = VORLA_FONT_SELECTOR(vorla_font_selector_new());
    klass_ = VORLA_FONT_SELECTOR_CLASS(GTK_OBJECT_GET_CLASS(fs_));
    ASSERT_GT(klass_->family_count, 1) << "the test server has no scalable fonts";
  }
  void TearDown() override {
    if (fs_) gtk_widget_destroy(GTK_WIDGET(fs_));
    process_events();
    WidgetTest::TearDown();
  }
  int family_index(const char *name) {
    for (int i = 0; i < klass_->family_count; ++i)
      if (strcmp(klass_->families[i]->family, name) == 0) return i;
    return -1;
  }
  VorlaFontSelector *fs_ = nullptr;
  VorlaFontSelectorClass *klass_ = nullptr;
};

TEST_F(FontSelectorTest, TheTableHoldsTheServersScalableFonts) {
  std::set<std::string> families, foundries;
  size_t fonts = 0;
  for (const std::string &name : server_fonts()) {
    if (std::count(name.begin(), name.end(), '-') != 14) continue;
    families.insert(field(name, 2));
    foundries.insert(field(name, 1));
    ++fonts;
  }
  std::vector<std::string> table_families;
  size_t table_fonts = 0;
  for (int i = 0; i < klass_->family_count; ++i) {
    table_families.push_back(klass_->families[i]->family);
    table_fonts += klass_->families[i]->combo_count;
    EXPECT_EQ(g_list_length(klass_->families[i]->fontnames),
              guint(klass_->families[i]->combo_count));
  }
  EXPECT_EQ(table_families, std::vector<std::string>(families.begin(), families.end()));
  EXPECT_EQ(table_fonts, fonts);
  ASSERT_EQ(klass_->foundry_count, int(foundries.size()) + 1);
  EXPECT_STREQ(klass_->foundry_names[0], "*");
  EXPECT_EQ(std::vector<std::string>(klass_->foundry_names + 1,
                                     klass_->foundry_names + klass_->foundry_count),
            std::vector<std::string>(foundries.begin(), foundries.end()));
  EXPECT_EQ(int(g_list_length(klass_->foundry_list)), klass_->foundry_count - 1);
}

TEST_F(FontSelectorTest, ANewSelectorShowsTheFirstFamilyAtFiftyPixels) {
  EXPECT_FALSE(GTK_WIDGET_VISIBLE(fs_));
  EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(fs_)), "Font Selector");
  EXPECT_EQ(selected(fs_),
            std::string("-*-") + klass_->families[0]->family + "-*-*-*-*-50-*-75-75-*-*-*-*");
  EXPECT_NE(fs_->font, nullptr);
  EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(fs_->preview_entry)), "AaBbCcDdEeFfGgHh");
  EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(fs_->border_entry)), "0");
}

TEST_F(FontSelectorTest, PickingAFamilyOffersOnlyItsValues) {
  int times = family_index("times");
  ASSERT_GE(times, 0);
  gtk_list_select_item(GTK_LIST(fs_->font_list), times);
  EXPECT_EQ(fs_->font_index, times);
  EXPECT_EQ(selected(fs_), "-*-times-*-*-*-*-50-*-75-75-*-*-*-*");
  VorlaFontFamily *family = klass_->families[times];
  for (int i = 0; i < klass_->foundry_count; ++i)
    EXPECT_EQ(GTK_WIDGET_SENSITIVE(fs_->attr_items[0][i]), family->foundries[i] != 0)
        << klass_->foundry_names[i];
  // Choosing a weight through its menu item.
  int bold = -1;
  for (int i = 0; i < klass_->weight_count; ++i)
    if (strcmp(klass_->weight_names[i], "bold") == 0) bold = i;
  ASSERT_GE(bold, 0);
  gtk_menu_item_activate(GTK_MENU_ITEM(fs_->attr_items[1][bold]));
  EXPECT_EQ(fs_->attr_index[1], bold);
  EXPECT_EQ(field(selected(fs_), 3), "bold");
}

// A family that lacks the chosen foundry can still be picked: the
// foundry goes back to "*" and the family's font loads.
TEST_F(FontSelectorTest, PickingAFamilyResetsWhatItLacks) {
  int from = -1, to = -1, foundry = -1;
  for (int a = 0; a < klass_->family_count && to < 0; ++a)
    for (int f = 1; f < klass_->foundry_count && to < 0; ++f) {
      if (!klass_->families[a]->foundries[f]) continue;
      for (int b = 0; b < klass_->family_count && to < 0; ++b)
        if (!klass_->families[b]->foundries[f]) from = a, to = b, foundry = f;
    }
  ASSERT_GE(to, 0) << "every family of the test server has every foundry";
  gtk_list_select_item(GTK_LIST(fs_->font_list), from);
  gtk_menu_item_activate(GTK_MENU_ITEM(fs_->attr_items[0][foundry]));
  ASSERT_EQ(fs_->font_index, from);
  ASSERT_EQ(fs_->attr_index[0], foundry);
  gtk_list_select_item(GTK_LIST(fs_->font_list), to);
  EXPECT_EQ(fs_->font_index, to);
  EXPECT_EQ(fs_->attr_index[0], 0);
  EXPECT_EQ(gtk_option_menu_get_history(GTK_OPTION_MENU(fs_->attr_option_menus[0])), 0);
  EXPECT_EQ(field(selected(fs_), 2), klass_->families[to]->family);
  EXPECT_EQ(field(selected(fs_), 1), "*");
}

TEST_F(FontSelectorTest, UnitsAndSizesCompose) {
  GList *units = GTK_MENU_SHELL(fs_->unit_menu)->children;
  ASSERT_EQ(g_list_length(units), 2u);
  gtk_entry_set_text(GTK_ENTRY(fs_->size_entry), "12");
  gtk_menu_item_activate(GTK_MENU_ITEM(g_list_nth_data(units, 1)));  // Points
  EXPECT_EQ(fs_->size_type, 1);
  EXPECT_EQ(field(selected(fs_), 7), "*");
  EXPECT_EQ(field(selected(fs_), 8), "120");
  gtk_menu_item_activate(GTK_MENU_ITEM(g_list_nth_data(units, 0)));  // Pixels
  EXPECT_EQ(fs_->size_type, 0);
  gtk_entry_set_text(GTK_ENTRY(fs_->size_entry), "0");
  EXPECT_EQ(selected(fs_), "<none>");
  gtk_entry_set_text(GTK_ENTRY(fs_->size_entry), "many");
  EXPECT_EQ(selected(fs_), "<none>");
}

// A size that is no finite number names no font, in either unit, also
// where the C library reads the text as infinity: a font name with "inf"
// for its size is none.
TEST_F(FontSelectorTest, ASizeThatIsNoFiniteNumberGivesNoName) {
  GList *units = GTK_MENU_SHELL(fs_->unit_menu)->children;
  for (int unit : {0, 1}) {
    gtk_menu_item_activate(GTK_MENU_ITEM(g_list_nth_data(units, unit)));
    for (const char *typed : {"", "-0", "nan", "inf", " Infinity", "1e400", "-inf"}) {
      gtk_entry_set_text(GTK_ENTRY(fs_->size_entry), typed);
      EXPECT_EQ(selected(fs_), "<none>") << "'" << typed << "' in unit " << unit;
    }
    gtk_entry_set_text(GTK_ENTRY(fs_->size_entry), "+1.2e1");
    EXPECT_EQ(field(selected(fs_), unit == 0 ? 7 : 8), unit == 0 ? "12" : "120");
  }
  // Points are written in tenths: ten times this is past the largest double.
  gtk_entry_set_text(GTK_ENTRY(fs_->size_entry), "1.7e308");
  EXPECT_EQ(selected(fs_), "<none>");
}

TEST_F(FontSelectorTest, ReturnInTheSizeLoadsOrPutsTheNumberBack) {
  vorla_test::show_and_wait(GTK_WIDGET(fs_));
  gtk_widget_grab_focus(fs_->size_entry);
  GdkFont *before = fs_->font;
  gdk_font_ref(before);
  gtk_entry_set_text(GTK_ENTRY(fs_->size_entry), "24.5");
  vorla_test::press_key(fs_->size_entry, GDK_Return);
  EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(fs_->size_entry)), "24.5");  // it loaded
  EXPECT_NE(fs_->font, before);
  gdk_font_unref(before);
  gtk_entry_set_text(GTK_ENTRY(fs_->size_entry), "-3.7");
  vorla_test::press_key(fs_->size_entry, GDK_Return);
  EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(fs_->size_entry)), "-3");
}

// A selector put on another display, on a screen that is not its default
// one, loads the fonts it shows on that display.
TEST_F(FontSelectorTest, OnAnotherDisplayItLoadsItsFontsThere) {
  GdkScreen *screen = vorla_test::second_display_screen();
  GdkDisplay *display = gdk_screen_get_display(screen);
  vorla_test::XErrors errors;
  gtk_window_set_screen(GTK_WINDOW(fs_), screen);
  vorla_test::show_and_wait(GTK_WIDGET(fs_));
  // A family the servers of both displays have.
  int times = family_index("times");
  ASSERT_GE(times, 0);
  gtk_list_select_item(GTK_LIST(fs_->font_list), times);
  ASSERT_EQ(fs_->font_index, times);  // it loaded
  ASSERT_NE(fs_->font, nullptr);
  EXPECT_EQ(gdk_font_get_display(fs_->font), display);
  EXPECT_EQ(errors.seen(display), 0);
}

// Return while the input method composes a character in the size entry
// (Control+Shift+U and hex digits, the modifiers held) makes the
// character and loads nothing; the next Return loads the size.
TEST_F(FontSelectorTest, ReturnEndingAnInputMethodSequenceLoadsNothing) {
  vorla_test::show_and_wait(GTK_WIDGET(fs_));
  gtk_widget_grab_focus(fs_->size_entry);
  gtk_entry_set_text(GTK_ENTRY(fs_->size_entry), "2");
  gtk_editable_set_position(GTK_EDITABLE(fs_->size_entry), -1);
  GdkFont *before = fs_->font;
  gdk_font_ref(before);
  vorla_test::XTest xtest;
  xtest.focus(GTK_WIDGET(fs_));
  xtest.hex_modifiers(true);
  xtest.type("u34");
  xtest.key(XK_Return);
  EXPECT_EQ(fs_->font, before);
  xtest.hex_modifiers(false);
  EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(fs_->size_entry)), "24");
  xtest.key(XK_Return);
  EXPECT_NE(fs_->font, before);
  gdk_font_unref(before);
}

// A size too large for any font is put back as the whole number it was
// read as, digit for digit, not wrapped round to another.
TEST_F(FontSelectorTest, AHugeSizePutBackKeepsItsDigits) {
  vorla_test::show_and_wait(GTK_WIDGET(fs_));
  gtk_widget_grab_focus(fs_->size_entry);
  const struct {
    const char *typed, *back;
  } cases[] = {
      {"99999999999", "99999999999"},
      {"-4294967296.5", "-4294967296"},
      {" 0002147483648x", "2147483648"},
  };
  for (const auto &c : cases) {
    gtk_entry_set_text(GTK_ENTRY(fs_->size_entry), c.typed);
    vorla_test::press_key(fs_->size_entry, GDK_Return);
    EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(fs_->size_entry)), c.back) << c.typed;
  }
}

TEST_F(FontSelectorTest, OkGivesTheChosenName) {
  OnShow ok("Font Selector",
            [](GtkWidget *w) { vorla_test::click(VORLA_FONT_SELECTOR(w)->ok_button); });
  gchar *name = vorla_font_select_with_default("-adobe-courier-bold-r-normal--20-*-*-*-*-*-*-*");
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(field(name, 2), "courier");
  EXPECT_EQ(field(name, 3), "bold");
  EXPECT_EQ(field(name, 7), "20");
  GdkFont *font = gdk_font_load(name);
  EXPECT_NE(font, nullptr) << name;
  if (font) gdk_font_unref(font);
  g_free(name);
}

// Showing the dialog moves the focus into the family list, which in its
// browse mode selects the focused family: that is the default's.
TEST_F(FontSelectorTest, TheDefaultFamilyOutlivesTheDialogsFocus) {
  OnShow ok("Font Selector",
            [](GtkWidget *w) { vorla_test::click(VORLA_FONT_SELECTOR(w)->ok_button); });
  gchar *name = vorla_font_select_with_default("-*-courier-*-*-*-*-20-*-*-*-*-*-*-*");
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(field(name, 2), "courier");
  EXPECT_EQ(field(name, 7), "20");
  g_free(name);
}

TEST_F(FontSelectorTest, CancelAndClosingGiveNothing) {
  {
    OnShow cancel("Font Selector",
                  [](GtkWidget *w) { vorla_test::click(VORLA_FONT_SELECTOR(w)->cancel_button); });
    EXPECT_EQ(vorla_font_select(), nullptr);
  }
  {
    OnShow close("Font Selector", [](GtkWidget *w) {
      GdkEvent *event = gdk_event_new(GDK_DELETE);
      event->any.window = GDK_WINDOW(g_object_ref(w->window));
      gtk_main_do_event(event);
      gdk_event_free(event);
    });
    EXPECT_EQ(vorla_font_select_with_default("not an xlfd"), nullptr);
  }
}

// The widget that ended the dialog stays on the selector, under its key,
// until the selector goes.
void note_quit_widget(GtkWidget *fs, GtkWidget **seen) {
  *seen = GTK_WIDGET(gtk_object_get_data(GTK_OBJECT(fs), "vorla_font_select_quit widget"));
}

TEST_F(FontSelectorTest, TheButtonThatEndedTheDialogIsRecorded) {
  GtkWidget *button = nullptr, *seen = nullptr;
  OnShow cancel("Font Selector", [&](GtkWidget *w) {
    button = VORLA_FONT_SELECTOR(w)->cancel_button;
    g_signal_connect(w, "destroy", G_CALLBACK(note_quit_widget), &seen);
    vorla_test::click(button);
  });
  EXPECT_EQ(vorla_font_select(), nullptr);
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(seen, button);
}

TEST_F(FontSelectorTest, ADefaultOfAnUnknownFamilyKeepsTheFirst) {
  std::string first = klass_->families[0]->family;
  OnShow ok("Font Selector",
            [](GtkWidget *w) { vorla_test::click(VORLA_FONT_SELECTOR(w)->ok_button); });
  gchar *name = vorla_font_select_with_default("-nobody-nofamily-*-*-*-*-*-*-*-*-*-*-*-*");
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(field(name, 2), first);
  g_free(name);
}

// A visible selector other than the one given.
GtkWidget *other_selector(GtkWidget *than) {
  GList *all = gtk_window_list_toplevels();
  GtkWidget *found = nullptr;
  for (GList *l = all; l && !found; l = l->next)
    if (VORLA_IS_FONT_SELECTOR(l->data) && l->data != than &&
        vorla_test::is_drawn(GTK_WIDGET(l->data)))
      found = GTK_WIDGET(l->data);
  g_list_free(all);
  return found;
}

// Two selections open at once, the second run from inside the first: the
// user ends the outer one first, then the inner one, and each call
// returns its own choice once its own dialog is done.
TEST_F(FontSelectorTest, TwoSelectionsOpenAtOnceEachEndOnlyTheirOwnRun) {
  GtkWidget *outer = nullptr;
  gchar *inner_name = nullptr;
  bool inner_open_after_outer_ended = false, stuck = false;
  auto run = +[](gpointer f) -> gboolean { return (*static_cast<std::function<bool()> *>(f))(); };
  // Should a run wait for the wrong loop, end it so the test reports it.
  std::function<bool()> unstick = [&stuck] {
    stuck = true;
    gtk_main_quit();
    return false;
  };
  std::function<bool()> end_inner = [&] {
    GtkWidget *inner = other_selector(outer);
    inner_open_after_outer_ended = inner != nullptr;
    if (inner) gtk_button_clicked(GTK_BUTTON(VORLA_FONT_SELECTOR(inner)->ok_button));
    return false;
  };
  // The inner selector holds the grab: the outer one's OK is activated as
  // the keyboard would.
  std::function<bool()> end_outer = [&] {
    if (!other_selector(outer)) return true;
    gtk_button_clicked(GTK_BUTTON(VORLA_FONT_SELECTOR(outer)->ok_button));
    g_timeout_add(100, run, &end_inner);
    return false;
  };
  guint guard = g_timeout_add(8000, run, &unstick);
  OnShow on_outer("Font Selector", [&](GtkWidget *w) {
    outer = w;
    g_timeout_add(20, run, &end_outer);
    inner_name = vorla_font_select();
  });
  gchar *outer_name = vorla_font_select();
  if (!stuck) g_source_remove(guard);
  EXPECT_FALSE(stuck);
  EXPECT_TRUE(inner_open_after_outer_ended);
  EXPECT_NE(inner_name, nullptr);
  EXPECT_NE(outer_name, nullptr);
  g_free(inner_name);
  g_free(outer_name);
}

// The application destroys the selector while the user is choosing: the
// selection ends with nothing chosen.
TEST_F(FontSelectorTest, DestroyingTheSelectorWhileItRunsEndsTheSelection) {
  // A selection that waits on has no loop the test could end: it fails
  // the test program at once rather than hang it.
  auto stuck = +[](gpointer) -> gboolean {
    fprintf(stderr, "the selection did not end when its selector was destroyed\n");
    _exit(1);
  };
  guint guard = g_timeout_add(5000, stuck, nullptr);
  OnShow destroy("Font Selector", [](GtkWidget *w) { gtk_widget_destroy(w); });
  EXPECT_EQ(vorla_font_select(), nullptr);
  g_source_remove(guard);
}

// A caller may hold the selector past its destroy, which takes the size
// entry with it: it then has no choice to give, and a second destroy is
// harmless.
TEST_F(FontSelectorTest, ASelectorHeldPastItsDestroyGivesNoChoice) {
  ASSERT_NE(selected(fs_), "<none>");
  gtk_widget_show(GTK_WIDGET(fs_));
  g_object_ref(fs_);
  gtk_widget_destroy(GTK_WIDGET(fs_));
  process_events();
  vorla_test::LogCapture log;
  EXPECT_EQ(selected(fs_), "<none>");
  gtk_widget_destroy(GTK_WIDGET(fs_));
  EXPECT_EQ(log.count(GLogLevelFlags(G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING)), 0u);
  g_object_unref(fs_);
  fs_ = nullptr;
}

// X font names are Latin-1: on a server with a font of the family "café"
// by the foundry "vorlä", the family list and the foundry menu show them
// as GTK 2 takes text, in UTF-8, while the composed name keeps the
// server's bytes, so that the font loads.
class FontSelectorLatin1Test : public vorla_test::WidgetTest {
 protected:
  static constexpr char kFamily[] = "caf\xe9", kFoundry[] = "vorl\xe4";
  void SetUp() override {
    WidgetTest::SetUp();
    if (g_type_class_peek(vorla_font_selector_get_type()))
      GTEST_SKIP() << "the font table was read before the font was added; run this test alone";
    GdkDisplay *display = vorla_test::use_x_server(75);
    std::string dir = home_.path() + "/fonts";
    std::string xlfd = std::string("-") + kFoundry + "-" + kFamily +
                       "-medium-r-normal--10-100-75-75-c-60-iso8859-1";
    std::string glyph;
    for (int row = 0; row < 10; ++row) glyph += "FC\n";
    ASSERT_EQ(g_mkdir(dir.c_str(), 0755), 0);
    ASSERT_TRUE(g_file_set_contents(
        (dir + "/cafe.bdf").c_str(),
        ("STARTFONT 2.1\nFONT " + xlfd +
         "\nSIZE 10 75 75\nFONTBOUNDINGBOX 6 10 0 -2\nSTARTPROPERTIES 2\nFONT_ASCENT 8\n"
         "FONT_DESCENT 2\nENDPROPERTIES\nCHARS 1\nSTARTCHAR A\nENCODING 65\nSWIDTH 600 0\n"
         "DWIDTH 6 0\nBBX 6 10 0 -2\nBITMAP\n" +
         glyph + "ENDCHAR\nENDFONT\n")
            .c_str(),
        -1, nullptr));
    ASSERT_TRUE(g_file_set_contents((dir + "/fonts.dir").c_str(),
                                    ("1\ncafe.bdf " + xlfd + "\n").c_str(), -1, nullptr));
    vorla_test::append_font_path(display, dir);
    fs_ = VORLA_FONT_SELECTOR(vorla_font_selector_new());
    klass_ = VORLA_FONT_SELECTOR_CLASS(GTK_OBJECT_GET_CLASS(fs_));
  }
  void TearDown() override {
    if (fs_) gtk_widget_destroy(GTK_WIDGET(fs_));
    process_events();
    WidgetTest::TearDown();
  }
  VorlaFontSelector *fs_ = nullptr;
  VorlaFontSelectorClass *klass_ = nullptr;
};

std::string label_of(GtkWidget *item) {
  return gtk_label_get_text(GTK_LABEL(gtk_bin_get_child(GTK_BIN(item))));
}

TEST_F(FontSelectorLatin1Test, LatinOneNamesShowInUtf8) {
  int family = -1, foundry = -1;
  for (int i = 0; i < klass_->family_count; ++i)
    if (strcmp(klass_->families[i]->family, kFamily) == 0) family = i;
  for (int i = 0; i < klass_->foundry_count; ++i)
    if (strcmp(klass_->foundry_names[i], kFoundry) == 0) foundry = i;
  ASSERT_GE(family, 0) << "the server does not list the test font";
  ASSERT_GE(foundry, 0);
  GtkWidget *item = GTK_WIDGET(g_list_nth_data(GTK_LIST(fs_->font_list)->children, guint(family)));
  EXPECT_EQ(label_of(item), "caf\xc3\xa9");
  EXPECT_EQ(label_of(fs_->attr_items[0][foundry]), "vorl\xc3\xa4");
  gtk_list_select_item(GTK_LIST(fs_->font_list), family);
  gtk_menu_item_activate(GTK_MENU_ITEM(fs_->attr_items[0][foundry]));
  EXPECT_EQ(fs_->font_index, family);
  EXPECT_EQ(fs_->attr_index[0], foundry);
  EXPECT_EQ(selected(fs_),
            std::string("-") + kFoundry + "-" + kFamily + "-*-*-*-*-50-*-75-75-*-*-*-*");
}

}  // namespace
