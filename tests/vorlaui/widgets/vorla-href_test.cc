// The link button: its underlined label, its hand cursor, and the URL
// reaching a real viewer program as one argument when it is clicked.

#include "vorla-href.h"

#include <gtest/gtest.h>

#include <string>

#include "fake-viewer.h"
#include "second-display.h"
#include "x-test.h"

using vorla_test::FakeViewer;
using vorla_test::LogCapture;
using vorla_test::ScratchHome;

namespace {

// The byte range the label's underline covers; {-1, -1} when none.
std::pair<int, int> underline_of(VorlaHRef *href) {
  GtkLabel *label = GTK_LABEL(href->label);
  std::pair<int, int> range{-1, -1};
  if (!label->effective_attrs) return range;
  PangoAttrIterator *it = pango_attr_list_get_iterator(label->effective_attrs);
  do {
    PangoAttribute *a = pango_attr_iterator_get(it, PANGO_ATTR_UNDERLINE);
    if (a && reinterpret_cast<PangoAttrInt *>(a)->value != PANGO_UNDERLINE_NONE)
      range = {int(a->start_index), int(a->end_index)};
  } while (range.first < 0 && pango_attr_iterator_next(it));
  pango_attr_iterator_destroy(it);
  return range;
}

class HRefTest : public ::testing::Test {
 protected:
  void TearDown() override {
    for (GtkWidget *w : made_) {
      gtk_widget_destroy(w);
      g_object_unref(w);
    }
  }
  VorlaHRef *href(const char *url, const char *label) {
    GtkWidget *w = vorla_href_new(url, label);
    g_object_ref_sink(w);
    made_.push_back(w);
    return VORLA_HREF(w);
  }
  std::vector<GtkWidget *> made_;
};

TEST_F(HRefTest, WithoutLabelShowsTheUrlUnderlinedInFull) {
  const char *url = "http://example.invalid/page";
  VorlaHRef *h = href(url, nullptr);
  EXPECT_STREQ(vorla_href_get_url(h), url);
  EXPECT_STREQ(vorla_href_get_label(h), url);
  EXPECT_EQ(underline_of(h), std::make_pair(0, int(strlen(url))));
  EXPECT_EQ(gtk_button_get_relief(GTK_BUTTON(h)), GTK_RELIEF_NONE);
  EXPECT_EQ(GTK_BIN(h)->child, h->label);
}

TEST_F(HRefTest, NewLabelGetsAnUnderlineOfItsOwnLength) {
  VorlaHRef *h = href("http://example.invalid/", "A rather long label");
  vorla_href_set_label(h, "Short");
  EXPECT_STREQ(vorla_href_get_label(h), "Short");
  EXPECT_EQ(underline_of(h), std::make_pair(0, 5));
  // Text with characters of several bytes is underlined to its end too.
  vorla_href_set_label(h, "Größe");
  EXPECT_EQ(underline_of(h), std::make_pair(0, int(strlen("Größe"))));
}

// Labels come from callers and catalogues in the locale's encoding (here
// Latin-1, which the C locale cannot name); GTK 2 shows only UTF-8, so the
// label shows them converted and underlined in full.
TEST_F(HRefTest, LabelInTheLocalesEncodingIsShownUnderlined) {
  const char *shown =
      "Gr\xc3\xb6\xc3\x9f"
      "e";
  VorlaHRef *given = href("http://example.invalid/",
                          "Gr\xf6\xdf"
                          "e");
  VorlaHRef *set = href("http://example.invalid/", "x");
  vorla_href_set_label(set,
                       "Gr\xf6\xdf"
                       "e");
  for (VorlaHRef *h : {given, set}) {
    EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(h->label)), shown);
    EXPECT_EQ(underline_of(h), std::make_pair(0, int(strlen(shown))));
  }
}

TEST_F(HRefTest, PointerTurnsIntoAHand) {
  VorlaHRef *h = href("http://example.invalid/", "link");
  GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(h));
  gtk_widget_realize(GTK_WIDGET(h));
  GdkCursor *cursor = gdk_window_get_cursor(GTK_BUTTON(h)->event_window);
  ASSERT_NE(cursor, nullptr);
  EXPECT_EQ(gdk_cursor_get_cursor_type(cursor), GDK_HAND2);
  gtk_widget_destroy(window);
  made_.clear();
  g_object_unref(h);
}

// On another display the hand is one of that display: the X server of
// the button's window knows it.
TEST_F(HRefTest, OnAnotherDisplayThePointerTurnsIntoItsHand) {
  GdkScreen *screen = vorla_test::second_display_screen();
  VorlaHRef *h = href("http://example.invalid/", "link");
  GtkWidget *window = vorla_test::window_on(screen);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(h));
  vorla_test::XErrors errors;
  vorla_test::show_and_wait(window);
  GdkCursor *cursor = gdk_window_get_cursor(GTK_BUTTON(h)->event_window);
  ASSERT_NE(cursor, nullptr);
  EXPECT_EQ(gdk_cursor_get_display(cursor), gdk_screen_get_display(screen));
  EXPECT_EQ(errors.seen(gdk_screen_get_display(screen)), 0);
  gtk_widget_destroy(window);
  made_.clear();
  g_object_unref(h);
}

TEST_F(HRefTest, ClickShowsTheUrlAsOneArgument) {
  ScratchHome home;
  FakeViewer viewer(home);
  const char *url = "http://example.invalid/a b;touch pwned$(id)";
  VorlaHRef *h = href(url, "link");
  gtk_button_clicked(GTK_BUTTON(h));
  EXPECT_EQ(viewer.shown(), std::string(url) + "\n");
  EXPECT_FALSE(g_file_test((home.path() + "/pwned").c_str(), G_FILE_TEST_EXISTS));
}

// The viewer opens on the display of the button's screen, which
// --display may have chosen instead of the process's DISPLAY.
TEST_F(HRefTest, ClickShowsTheUrlOnTheButtonsDisplay) {
  ScratchHome home;
  FakeViewer viewer(home);
  VorlaHRef *h = href("http://example.invalid/", "link");
  gchar *own = gdk_screen_make_display_name(gtk_widget_get_screen(GTK_WIDGET(h)));
  std::string process_display = getenv("DISPLAY");
  setenv("DISPLAY", ":9999", 1);
  gtk_button_clicked(GTK_BUTTON(h));
  std::string got = viewer.display();
  setenv("DISPLAY", process_display.c_str(), 1);
  EXPECT_EQ(got, own);
  g_free(own);
}

TEST_F(HRefTest, ChangedUrlIsTheOneShown) {
  ScratchHome home;
  FakeViewer viewer(home);
  VorlaHRef *h = href("http://example.invalid/old", "link");
  vorla_href_set_url(h, "http://example.invalid/new");
  gtk_button_clicked(GTK_BUTTON(h));
  EXPECT_EQ(viewer.shown(), "http://example.invalid/new\n");
}

// The strings the getters return may be handed back to the setters.
TEST_F(HRefTest, OwnUrlAndLabelCanBeSetAgain) {
  const char *url = "http://example.invalid/a/rather/long/path/to/a/page";
  const char *text = "A label long enough to span several words";
  VorlaHRef *h = href(url, text);
  vorla_href_set_url(h, vorla_href_get_url(h));
  EXPECT_STREQ(vorla_href_get_url(h), url);
  vorla_href_set_label(h, vorla_href_get_label(h));
  EXPECT_STREQ(vorla_href_get_label(h), text);
  EXPECT_EQ(underline_of(h), std::make_pair(0, int(strlen(text))));
}

// A destroyed button that its owner still holds keeps a label to read and
// set, as GTK's own widgets stay usable until their last reference goes.
TEST_F(HRefTest, DestroyedButtonKeepsItsLabel) {
  VorlaHRef *h = href("http://example.invalid/", "link");
  gtk_widget_destroy(GTK_WIDGET(h));
  LogCapture log;
  EXPECT_STREQ(vorla_href_get_label(h), "link");
  vorla_href_set_label(h, "after");
  EXPECT_STREQ(vorla_href_get_label(h), "after");
  EXPECT_TRUE(log.records().empty());
}

// A click that reaches a destroyed button still held (a late callback)
// shows nothing, also after a URL was set on it then, and is no misuse to
// complain of; a second destroy is harmless.
TEST_F(HRefTest, ADestroyedButtonStillHeldShowsNothingWhenClicked) {
  ScratchHome home;
  FakeViewer viewer(home);
  VorlaHRef *h = href("http://example.invalid/", "link");
  gtk_widget_destroy(GTK_WIDGET(h));
  LogCapture log;
  gtk_button_clicked(GTK_BUTTON(h));
  vorla_href_set_url(h, "http://example.invalid/late");
  gtk_button_clicked(GTK_BUTTON(h));
  gtk_widget_destroy(GTK_WIDGET(h));
  EXPECT_EQ(viewer.shown(300), "");
  EXPECT_TRUE(log.records().empty());
}

TEST_F(HRefTest, ButtonWithoutUrlShowsNothing) {
  ScratchHome home;
  FakeViewer viewer(home);
  VorlaHRef *h = href("http://example.invalid/", "link");
  g_free(h->url);
  h->url = nullptr;
  LogCapture log;
  gtk_button_clicked(GTK_BUTTON(h));
  EXPECT_TRUE(log.contains("assertion `self->url' failed."));
  EXPECT_EQ(viewer.shown(300), "");
}

TEST_F(HRefTest, ChecksItsArguments) {
  LogCapture log;
  EXPECT_EQ(vorla_href_new(nullptr, "label"), nullptr);
  EXPECT_TRUE(log.contains("assertion `url != NULL' failed."));
  VorlaHRef *h = href("http://example.invalid/", "link");
  vorla_href_set_label(h, nullptr);
  EXPECT_TRUE(log.contains("assertion `label != NULL' failed."));
  vorla_href_set_url(h, nullptr);
  EXPECT_STREQ(vorla_href_get_url(h), "http://example.invalid/");
  EXPECT_EQ(vorla_href_get_url(nullptr), nullptr);
  EXPECT_TRUE(log.contains("assertion `self != NULL' failed."));
  GtkWidget *label = gtk_label_new("x");
  g_object_ref_sink(label);
  EXPECT_EQ(vorla_href_get_label(reinterpret_cast<VorlaHRef *>(label)), nullptr);
  EXPECT_TRUE(log.contains("assertion `VORLA_IS_HREF(self)' failed."));
  g_object_unref(label);
}

}  // namespace
