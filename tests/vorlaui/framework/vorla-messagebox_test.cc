// The message box: titles and icons by type in both constructors, the
// fallback icons, the plain-text message, the desktop event, and a box run
// and answered with a real click.

#include "vorla-messagebox.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "dialog-test.h"
#include "vorla-events.h"
#include "vorla-pixmap.h"
#include "x-pointer.h"

using vorla_test::children;
using vorla_test::click;
using vorla_test::LogCapture;
using vorla_test::nth_button;
using vorla_test::WhenShown;
using vorla_test::write_file;

namespace {

// The row of icon, label and spacer.
std::vector<GtkWidget *> message_row(GtkWidget *box) {
  // Tests read this row by index, so it has to stay the first child of the dialog's vbox, ahead of
  // the buttons.
  return children(children(VORLA_DIALOG(box)->vbox)[0]);
}

// The icon's size, or 0 x 0 when the box has none.
std::pair<int, int> icon_size(GtkWidget *box) {
  // A pixmap widget that holds no image is passed over, so an icon that failed to load also counts
  // as 0 x 0.
  for (GtkWidget *w : message_row(box))
    if (VORLA_IS_PIXMAP(w) && VORLA_PIXMAP(w)->pixmap) {
      gint iw, ih;
      gdk_drawable_get_size(VORLA_PIXMAP(w)->pixmap, &iw, &ih);
      return {iw, ih};
    }
  return {0, 0};
}

// Builds the same one-button box through either constructor, so that a test can loop over both.
// The argument list and the array each end in a null pointer, which marks where the buttons stop.
GtkWidget *make(bool vector_form, const char *message, const char *type) {
  if (!vector_form) return vorla_message_box_new(message, type, "Button_Ok", NULL);
  const gchar *buttons[] = {"Button_Ok", nullptr};
  return vorla_message_box_newv(message, type, buttons);
}

// Boxes passed through keep() are destroyed at the end of the test, even when an ASSERT leaves it
// early. A box that destroys itself must not be kept, or it would be destroyed twice.
class MessageBoxTest : public vorla_test::WidgetTest {
 protected:
  void TearDown() override {
    // The widgets go before the base fixture takes down what they were built on.
    for (GtkWidget *w : made_) vorla_test::destroy(w);
    vorla_test::WidgetTest::TearDown();
  }
  GtkWidget *keep(GtkWidget *w) {
    made_.push_back(w);
    return w;
  }
  std::vector<GtkWidget *> made_;
};

// The match is exact: "Error" with a capital is no known type and gets "Message", as do "generic"
// and the empty string. The constructor leaves the box hidden, and showing it is up to the caller.
TEST_F(MessageBoxTest, TitleFollowsTheType) {
  const struct {
    const char *type;
    const char *title;
  } cases[] = {{"info", "Information"},  {"warning", "Warning"}, {"error", "Error"},
               {"question", "Question"}, {"generic", "Message"}, {"Error", "Message"},
               {"", "Message"}};
  for (bool vector_form : {false, true})
    for (const auto &c : cases) {
      GtkWidget *box = keep(make(vector_form, "Text", c.type));
      EXPECT_TRUE(VORLA_IS_MESSAGE_BOX(box));
      EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(box)), c.title) << c.type;
      EXPECT_FALSE(GTK_WIDGET_VISIBLE(box));
      EXPECT_EQ(VORLA_DIALOG(box)->close_on_click, 1u);
    }
}

TEST_F(MessageBoxTest, InstalledIconsLoadForEveryType) {
  for (bool vector_form : {false, true})
    for (const char *type : {"info", "warning", "error", "question", "generic"}) {
      GtkWidget *box = keep(make(vector_form, "Text", type));
      EXPECT_EQ(icon_size(box), std::make_pair(48, 48)) << type << " " << vector_form;
    }
}

// A data directory of its own whose icons tell by their sizes which one a
// box shows.
class IconDirTest : public MessageBoxTest {
 protected:
  void SetUp() override {
    MessageBoxTest::SetUp();
    // The old value is copied into a string because setenv may invalidate the pointer from getenv.
    // had_ tells an unset variable from one set to an empty string, so that TearDown can restore
    // either state.
    const char *old = getenv("VORLA_DATADIR");
    had_ = old != nullptr;
    if (old) old_ = old;
    dir_ = home_.path() + "/data";
    g_mkdir_with_parents((dir_ + "/pixmaps").c_str(), 0700);
    setenv("VORLA_DATADIR", dir_.c_str(), 1);
  }
  void TearDown() override {
    if (had_)
      setenv("VORLA_DATADIR", old_.c_str(), 1);
    else
      unsetenv("VORLA_DATADIR");
    MessageBoxTest::TearDown();
  }
  // Writes an opaque square PNG; giving each file its own size lets icon_size() tell which one was
  // loaded.
  void icon(const char *name, int size) {
    GdkPixbuf *pb = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, size, size);
    gdk_pixbuf_fill(pb, 0x336699ff);
    std::string path = dir_ + "/pixmaps/" + name;
    ASSERT_TRUE(gdk_pixbuf_save(pb, path.c_str(), "png", nullptr, NULL));
    g_object_unref(pb);
  }
  // The data starts with a valid PNG signature, so the file exists and looks like a PNG, but
  // decoding it fails. This exercises a failed load rather than a missing file.
  void corrupt(const char *name) {
    write_file(dir_ + "/pixmaps/" + name, "\x89PNG\r\n\x1a\nthis is no image at all");
  }
  std::string dir_, old_;
  bool had_ = false;
};

// There is no warning icon in this directory, so "warning" falls back just as "generic" does: to
// vorla-default-dlg.png (12) with the argument list and to vorla-default.png (14) with the array.
// "error" has its own file, so both forms give 10.
TEST_F(IconDirTest, EachConstructorHasItsOwnDefaultIcon) {
  icon("vorla-error.png", 10);
  icon("vorla-default-dlg.png", 12);
  icon("vorla-default.png", 14);
  const struct {
    const char *type;
    bool vector_form;
    int size;
  } cases[] = {{"error", false, 10},  {"error", true, 10},    {"generic", false, 12},
               {"generic", true, 14}, {"warning", false, 12}, {"warning", true, 14}};
  for (const auto &c : cases) {
    GtkWidget *box = keep(make(c.vector_form, "Text", c.type));
    EXPECT_EQ(icon_size(box), std::make_pair(c.size, c.size)) << c.type << " " << c.vector_form;
  }
}

TEST_F(IconDirTest, UnreadableTypeIconFallsBackToTheDefault) {
  LogCapture log;
  corrupt("vorla-error.png");
  icon("vorla-default-dlg.png", 12);
  icon("vorla-default.png", 14);
  EXPECT_EQ(icon_size(keep(make(false, "Text", "error"))), std::make_pair(12, 12));
  EXPECT_EQ(icon_size(keep(make(true, "Text", "error"))), std::make_pair(14, 14));
  // Falling back is silent: the broken file is not reported as a warning or a critical message.
  EXPECT_EQ(log.count(G_LOG_LEVEL_WARNING) + log.count(G_LOG_LEVEL_CRITICAL), 0u);
}

// The two boxes fail differently: the first finds no error icon and a default that cannot be
// decoded, the second finds neither an info icon nor its own default. Either way the spacer is
// absent too, leaving one child.
TEST_F(IconDirTest, WithoutAnyIconTheBoxShowsOnlyTheMessage) {
  corrupt("vorla-default-dlg.png");
  GtkWidget *box = keep(make(false, "Text", "error"));
  std::vector<GtkWidget *> row = message_row(box);
  ASSERT_EQ(row.size(), 1u);
  EXPECT_TRUE(GTK_IS_LABEL(row[0]));
  EXPECT_EQ(message_row(keep(make(true, "Text", "info"))).size(), 1u);
}

TEST_F(MessageBoxTest, MessageIsPlainTextLaidOutByTheConstructor) {
  const char *text = "a < b && <b>c</b>";
  GtkWidget *listed = keep(make(false, text, "info"));
  std::vector<GtkWidget *> row = message_row(listed);
  // The size is checked before row[1] and row[2] are read. The vector form below has no spacer and
  // no label padding, hence two children there.
  ASSERT_EQ(row.size(), 3u);  // icon, label, spacer
  GtkLabel *label = GTK_LABEL(row[1]);
  EXPECT_STREQ(gtk_label_get_text(label), text);
  EXPECT_FALSE(gtk_label_get_use_markup(label));
  EXPECT_EQ(gtk_label_get_justify(label), GTK_JUSTIFY_LEFT);
  gint xpad, ypad;
  gtk_misc_get_padding(GTK_MISC(label), &xpad, &ypad);
  EXPECT_EQ(xpad, 8);
  EXPECT_EQ(ypad, 0);
  EXPECT_EQ(vorla_test::size_of(row[2]).width, 8);

  GtkWidget *vectored = keep(make(true, text, "info"));
  row = message_row(vectored);
  ASSERT_EQ(row.size(), 2u);
  EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(row[1])), text);
  gtk_misc_get_padding(GTK_MISC(row[1]), &xpad, &ypad);
  EXPECT_EQ(xpad, 0);
}

// Messages come from catalogues and callers (strerror, file names) in the
// locale's encoding; GTK 2 shows only UTF-8, so both constructors show
// them converted.
TEST_F(MessageBoxTest, MessageInTheLocalesEncodingIsShown) {
  // The byte f6 is ö in Latin-1 and becomes the two bytes c3 b6 in UTF-8. The label is found by
  // its type, so the check does not depend on an icon being there.
  for (bool vector_form : {false, true}) {
    GtkWidget *box = keep(make(vector_form, "Datei gel\xf6scht", "info"));
    GtkWidget *label = nullptr;
    for (GtkWidget *w : message_row(box))
      if (GTK_IS_LABEL(w)) label = w;
    ASSERT_NE(label, nullptr);
    EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(label)), "Datei gel\xc3\xb6scht") << vector_form;
  }
}

struct Announced {
  std::string message, level;
  int count = 0;
};

void note_event(const char *message, const char *level, const char *const *, gpointer data) {
  // The strings are copied so that they can be compared after the call, and null becomes empty
  // because std::string cannot be built from a null pointer.
  auto *a = static_cast<Announced *>(data);
  a->message = message ? message : "";
  a->level = level ? level : "";
  ++a->count;
}

TEST_F(MessageBoxTest, AnnouncesItselfAsADesktopEvent) {
  Announced seen;
  VorlaEventListener old = vorla_event_set_listener(note_event, &seen);
  keep(make(false, "Disk full", "error"));
  // The count is already 1 though the box was never shown: the constructor itself sends the event,
  // with the type string as its level.
  EXPECT_EQ(seen.count, 1);
  EXPECT_EQ(seen.message, "Disk full");
  EXPECT_EQ(seen.level, "error");
  keep(make(true, "Done", "info"));
  EXPECT_EQ(seen.count, 2);
  EXPECT_EQ(seen.level, "info");
  // seen lives on this stack frame, so the listener pointing to it has to be replaced before the
  // test returns.
  vorla_event_set_listener(old, nullptr);
}

TEST_F(MessageBoxTest, LastButtonIsTheDefault) {
  GtkWidget *box =
      keep(vorla_message_box_new("Sure?", "question", "Button_Yes", "Button_No", "Maybe", NULL));
  ASSERT_EQ(g_list_length(VORLA_DIALOG(box)->buttons), 3u);
  EXPECT_EQ(GTK_WINDOW(box)->default_widget, nth_button(box, 2));
}

TEST_F(MessageBoxTest, RunReturnsTheClickAndTheBoxIsGone) {
  // Not passed to keep(), since running the box destroys it. The weak pointer sets box to null
  // when the object is finalized, which the last check relies on.
  GtkWidget *box = vorla_message_box_new("Saved.", "info", "Button_Ok", NULL);
  g_object_add_weak_pointer(G_OBJECT(box), reinterpret_cast<gpointer *>(&box));
  // Set up before the run because vorla_dialog_run blocks until an answer comes; the result 0 is
  // the index of the clicked button.
  WhenShown act(box, [&] { click(nth_button(box, 0)); });
  EXPECT_EQ(vorla_dialog_run(VORLA_DIALOG(box)), 0);
  EXPECT_EQ(box, nullptr);
}

TEST_F(MessageBoxTest, DeprecatedCallsSayTheyAreDeprecated) {
  GtkWidget *box =
      keep(vorla_message_box_new("Sure?", "question", "Button_Yes", "Button_No", NULL));
  // Capturing starts after the box is built, so the records hold just what the two deprecated
  // calls log.
  LogCapture log;
  vorla_message_box_set_modal(VORLA_MESSAGE_BOX(box));
  EXPECT_TRUE(gtk_window_get_modal(GTK_WINDOW(box)));
  // The default starts on the last button, index 1, so moving it to 0 shows that the call still
  // takes effect.
  vorla_message_box_set_default(VORLA_MESSAGE_BOX(box), 0);
  EXPECT_EQ(GTK_WINDOW(box)->default_widget, nth_button(box, 0));
  ASSERT_EQ(log.records().size(), 2u);
  EXPECT_EQ(log.records()[0].message, "vorla_message_box_set_modal is deprecated.\n");
  EXPECT_EQ(log.records()[1].message, "vorla_message_box_set_default is deprecated.\n");
  EXPECT_EQ(log.count(G_LOG_LEVEL_WARNING), 2u);
}

}  // namespace
