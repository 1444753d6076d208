// The icon caption item: its box, its colours, and editing in place
// through the off-screen entry, driven by button, key and focus events
// handed to the canvas. The tests run on the pointer's server, where no
// other test runs beside them: an edit starts with the caption's text
// selected, which takes the display's PRIMARY selection, and a test
// taking it meanwhile would clear that selection, so that typed keys no
// longer replace the text.

#include "vorla-icon-item.h"

#include <gtest/gtest.h>
#include <string.h>

#include <functional>
#include <string>
#include <vector>

#include "canvas-events.h"
#include "canvas-fixture.h"
#include "second-display.h"
#include "test-support.h"
#include "x-pointer.h"

namespace {

using vorla_test::CanvasWindow;
using vorla_test::click;
using vorla_test::LogCapture;
using vorla_test::send_key;
using vorla_test::type_text;

constexpr int kX = 10, kY = 10, kWidth = 104;  // a wrap width of 100

class Caption : public ::testing::Test {
 protected:
  // On the screen given, else on the default one; on screen for keys
  // typed through the server, which an off-screen window never gets.
  explicit Caption(bool on_screen = false, GdkScreen *screen = nullptr)
      : w_(false, 300, 200, on_screen, screen) {
    iti_ = VORLA_ICON_TEXT_ITEM(
        vorla_canvas_item_new(w_.root(), vorla_icon_text_item_get_type(), NULL));
    for (const char *name :
         {"height_changed", "width_changed", "editing_started", "editing_stopped"})
      g_signal_connect_data(iti_, name, G_CALLBACK(record), this, nullptr, G_CONNECT_SWAPPED);
    configure("caption");
  }
  void configure(const char *text, gboolean editable = TRUE) {
    vorla_icon_text_item_configure(iti_, kX, kY, kWidth, nullptr, text, editable, FALSE);
  }
  VorlaCanvasItem *item() { return VORLA_CANVAS_ITEM(iti_); }
  int text_width(const char *s) { return gdk_string_width(iti_->font, s); }
  // A click in the middle of the caption's box.
  void click_caption() {
    VorlaCanvasItem *i = item();
    click(w_.canvas(), (i->x1 + i->x2) / 2, (i->y1 + i->y2) / 2);
  }
  void start_editing() {
    vorla_icon_text_item_select(iti_, TRUE);
    click_caption();
    ASSERT_TRUE(iti_->editing);
  }
  std::string text() { return vorla_icon_text_item_get_text(iti_); }
  // The text of the caption's rows as laid out now, rows joined.
  std::string shown() {
    std::string s;
    for (GList *l = iti_->layout ? iti_->layout->rows : nullptr; l; l = l->next)
      if (auto *row = static_cast<VorlaIconTextInfoRow *>(l->data)) s += row->text;
    return s;
  }
  static void record(Caption *self, VorlaIconTextItem *) {
    // GLib keeps the names with "-" for "_".
    std::string name = g_signal_name(g_signal_get_invocation_hint(self->iti_)->signal_id);
    for (char &c : name)
      if (c == '-') c = '_';
    self->signals_.push_back(name);
  }

  // Before the window: the signals of the window's destruction still land.
  std::vector<std::string> signals_;
  CanvasWindow w_;
  VorlaIconTextItem *iti_;
};

// A caption on a canvas on another display, on a screen that is not its
// default one.
class CaptionElsewhere : public Caption {
 protected:
  CaptionElsewhere() : Caption(false, vorla_test::second_display_screen()) {}
};

// It is drawn there in a font of that display, and a drag over it while
// it is edited grabs the pointer there.
TEST_F(CaptionElsewhere, IsDrawnAndSelectedOnItsDisplay) {
  GdkDisplay *display = gtk_widget_get_display(w_.widget());
  vorla_test::XErrors errors;
  configure("caption");
  w_.paint();
  ASSERT_NE(iti_->font, nullptr);
  EXPECT_EQ(gdk_font_get_display(iti_->font), display);
  VorlaCanvasItem *i = item();
  const guint32 background = w_.at(299, 199);
  int inked = 0;
  for (int y = int(i->y1); y < int(i->y2); ++y)
    for (int x = int(i->x1); x < int(i->x2); ++x) inked += w_.at(x, y) != background;
  EXPECT_GT(inked, 20);
  start_editing();
  const double y = i->y1 + 3;
  vorla_test::send_button(w_.canvas(), GDK_BUTTON_PRESS, 1, i->x1 + 8, y);
  EXPECT_TRUE(iti_->selecting);
  vorla_test::send_button(w_.canvas(), GDK_BUTTON_RELEASE, 1, i->x1 + 20, y, GDK_BUTTON1_MASK);
  w_.paint();
  EXPECT_EQ(errors.seen(display), 0);
}

class OnScreenCaption : public Caption {
 protected:
  OnScreenCaption() : Caption(true) {}
  // Starts editing for keys typed through the server. The window has the
  // server's focus first: focus moving to it while editing would end the
  // edit.
  void start_typing() {
    xtest.focus(w_.window());
    start_editing();
  }
  vorla_test::XTest xtest;
};

// The drag's grab of the pointer there ends with its release, there.
TEST_F(CaptionElsewhere, ReleaseEndsTheDragsGrabOnItsDisplay) {
  GdkDisplay *display = gtk_widget_get_display(w_.widget());
  configure("caption");
  w_.paint();
  start_editing();
  VorlaCanvasItem *i = item();
  const double y = i->y1 + 3;
  vorla_test::send_button(w_.canvas(), GDK_BUTTON_PRESS, 1, i->x1 + 8, y);
  ASSERT_TRUE(iti_->selecting);
  EXPECT_FALSE(vorla_test::pointer_free(display));
  vorla_test::send_button(w_.canvas(), GDK_BUTTON_RELEASE, 1, i->x1 + 20, y, GDK_BUTTON1_MASK);
  EXPECT_FALSE(iti_->selecting);
  EXPECT_TRUE(vorla_test::pointer_free(display));
}

TEST_F(Caption, OneShortRowIsCentredInABoxSixPixelsWiderThanItsText) {
  int w = text_width("caption");
  double x1, y1, x2, y2;
  vorla_canvas_item_get_bounds(item(), &x1, &y1, &x2, &y2);
  EXPECT_EQ(x2 - x1, w + 6);
  EXPECT_EQ(x1, kX + (100 - w) / 2 - 2);
  EXPECT_EQ(y1, kY);
  EXPECT_EQ(y2, kY + 4 + iti_->layout->height);
  // The canvas box is one pixel larger on the far sides.
  EXPECT_EQ(item()->x1, x1);
  EXPECT_EQ(item()->x2, x2 + 1);
}

// Places and widths at the ends of the int range: the caption's box is
// worked out without wrapping round, so that it still runs from its top
// left to its bottom right. (A wrap width below 0 lays a row out for each
// character and runs its box backwards, at any size.)
TEST_F(Caption, PlacesAndWidthsAtTheEndsOfTheIntRangeKeepTheBoxInOrder) {
  const struct {
    int x, y, width;
  } cases[] = {{G_MAXINT, G_MAXINT, kWidth}, {G_MININT, G_MININT, kWidth},
               {kX, kY, G_MAXINT},           {G_MAXINT, kY, G_MAXINT},
               {kX, kY, G_MININT},           {G_MININT, kY, G_MININT}};
  for (const auto &c : cases)
    for (bool by_setxy : {false, true}) {
      if (by_setxy) {
        vorla_icon_text_item_configure(iti_, kX, kY, c.width, nullptr, "caption", TRUE, FALSE);
        vorla_icon_text_item_setxy(iti_, c.x, c.y);
      } else {
        vorla_icon_text_item_configure(iti_, c.x, c.y, c.width, nullptr, "caption", TRUE, FALSE);
      }
      w_.paint();
      double x1, y1, x2, y2;
      vorla_canvas_item_get_bounds(item(), &x1, &y1, &x2, &y2);
      EXPECT_LE(y1, y2) << c.x << "," << c.y << " width " << c.width;
      EXPECT_LE(item()->y1, item()->y2) << c.x << "," << c.y << " width " << c.width;
      if (c.width < 0) continue;
      EXPECT_LE(x1, x2) << c.x << "," << c.y << " width " << c.width;
      EXPECT_LE(item()->x1, item()->x2) << c.x << "," << c.y << " width " << c.width;
    }
}

// A caption narrower than one of its characters is cut between
// characters, and its box still holds every row as it is drawn.
TEST_F(Caption, ABoxNarrowerThanACharacterStillHoldsItsRows) {
  GtkStyle *style = w_.widget()->style;
  const GdkColor &fg = style->fg[GTK_STATE_NORMAL];
  const guint32 ink = (guint32(fg.red >> 8) << 16) | (guint32(fg.green >> 8) << 8) | (fg.blue >> 8);
  for (int width : {1, 4, 0}) {
    vorla_icon_text_item_configure(iti_, 60, kY, width, nullptr, "MWM", TRUE, FALSE);
    w_.paint();
    ASSERT_EQ(g_list_length(iti_->layout->rows), 3u);
    VorlaCanvasItem *i = item();
    int inked = 0;
    for (int y = 0; y < 200; y++)
      for (int x = 0; x < 300; x++) {
        if (w_.at(x, y) != ink) continue;
        ++inked;
        EXPECT_TRUE(x >= i->x1 && x < i->x2 && y >= i->y1 && y < i->y2)
            << "width " << width << ": ink at " << x << "," << y << " outside " << i->x1 << ".."
            << i->x2;
      }
    EXPECT_GT(inked, 0) << width;
  }
}

TEST_F(Caption, EmptyCaptionHasNoRowsAndASmallBox) {
  configure("");
  ASSERT_NE(iti_->layout, nullptr);
  EXPECT_EQ(iti_->layout->rows, nullptr);
  double x1, y1, x2, y2;
  vorla_canvas_item_get_bounds(item(), &x1, &y1, &x2, &y2);
  EXPECT_EQ(x1, kX + 50 - 2);
  EXPECT_EQ(x2, kX + 50 + 4);
  EXPECT_EQ(y2 - y1, 4);
}

TEST_F(Caption, WrappingIntoMoreRowsChangesHeightBeforeWidth) {
  signals_.clear();
  configure("a caption long enough to wrap into several rows");
  ASSERT_GE(g_list_length(iti_->layout->rows), 2u);
  EXPECT_EQ(signals_, (std::vector<std::string>{"height_changed", "width_changed"}));
  signals_.clear();
  configure("a caption long enough to wrap into several rows");  // the same box
  EXPECT_TRUE(signals_.empty());
}

// The fixture configures its caption on a canvas already shown: what it
// shows follows each configure without anything else asking for a redraw.
TEST_F(Caption, ShowsTheTextOfEachConfigure) {
  auto inked = [this] {
    w_.paint();
    int n = 0;
    for (int y = 0; y < 60; ++y)
      for (int x = 0; x < 140; ++x)
        if (w_.at(x, y) != w_.background()) ++n;
    return n;
  };
  EXPECT_GT(inked(), 0);
  configure("");
  EXPECT_EQ(inked(), 0);  // the old caption is gone
  configure("a caption long enough to wrap into several rows");
  EXPECT_GT(inked(), 0);
}

// A caption keeps the font it was configured with when its canvas is
// taken out of its window and added again, and its box the size that font
// gives it.
TEST_F(Caption, KeepsItsFontWhenItsCanvasIsRealizedAgain) {
  const char *name = "-misc-fixed-medium-r-semicondensed--13-120-75-75-c-60-iso8859-1";
  vorla_icon_text_item_configure(iti_, kX, kY, kWidth, name, "caption", TRUE, FALSE);
  w_.paint();
  ASSERT_NE(iti_->font, nullptr);
  int width = text_width("caption");
  double x1 = item()->x1, x2 = item()->x2, y2 = item()->y2;
  g_object_ref(w_.widget());
  gtk_container_remove(GTK_CONTAINER(w_.window()), w_.widget());
  gtk_container_add(GTK_CONTAINER(w_.window()), w_.widget());
  g_object_unref(w_.widget());
  w_.paint();
  ASSERT_NE(iti_->font, nullptr);
  EXPECT_EQ(text_width("caption"), width);
  EXPECT_EQ(item()->x1, x1);
  EXPECT_EQ(item()->x2, x2);
  EXPECT_EQ(item()->y2, y2);
}

TEST_F(Caption, KeepsTheCallersTextPointerWhenAsked) {
  static const char text[] = "kept";
  vorla_icon_text_item_configure(iti_, kX, kY, kWidth, nullptr, text, TRUE, TRUE);
  EXPECT_EQ(vorla_icon_text_item_get_text(iti_), text);
  EXPECT_FALSE(iti_->owns_text);
  configure("copied");
  EXPECT_TRUE(iti_->owns_text);
}

TEST_F(Caption, TakesItsOwnTextAgain) {
  // A caller that moves a caption and keeps its words hands back the text
  // the item owns; it must survive the replacement of that text. Asked to
  // keep that pointer, the item still owns the text, and frees it.
  const std::string words = "a caption long enough to be worth keeping";
  for (bool keep_pointer : {false, true}) {
    SCOPED_TRACE(keep_pointer ? "keeping the pointer" : "copying");
    configure(words.c_str());
    vorla_icon_text_item_configure(iti_, kX, kY, kWidth, nullptr,
                                   vorla_icon_text_item_get_text(iti_), TRUE, keep_pointer);
    EXPECT_EQ(text(), words);
    EXPECT_EQ(shown(), words);
    EXPECT_TRUE(iti_->owns_text);
  }
}

TEST_F(Caption, FirstClickOnAnUnselectedCaptionDoesNotEdit) {
  signals_.clear();
  click_caption();
  EXPECT_FALSE(iti_->editing);
  EXPECT_TRUE(iti_->pressed_unselected);
  vorla_icon_text_item_select(iti_, TRUE);
  click_caption();
  EXPECT_TRUE(iti_->editing);
  EXPECT_EQ(signals_, (std::vector<std::string>{"editing_started"}));
  int start = -1, end = -1;
  ASSERT_TRUE(gtk_editable_get_selection_bounds(GTK_EDITABLE(iti_->entry), &start, &end));
  EXPECT_EQ(start, 0);
  EXPECT_EQ(end, 7);  // the whole text
  EXPECT_EQ(w_.canvas()->focus_item, item());
}

// Only a selected caption starts an edit: one unselected between the press
// and the release of the click stays as it is.
TEST_F(Caption, ReleaseOnACaptionUnselectedSinceThePressDoesNotEdit) {
  vorla_icon_text_item_select(iti_, TRUE);
  VorlaCanvasItem *i = item();
  double x = (i->x1 + i->x2) / 2, y = (i->y1 + i->y2) / 2;
  vorla_test::send_button(w_.canvas(), GDK_BUTTON_PRESS, 1, x, y);
  EXPECT_FALSE(iti_->pressed_unselected);
  vorla_icon_text_item_select(iti_, FALSE);
  vorla_test::send_button(w_.canvas(), GDK_BUTTON_RELEASE, 1, x, y, GDK_BUTTON1_MASK);
  EXPECT_FALSE(iti_->editing);
  EXPECT_EQ(iti_->entry, nullptr);
}

TEST_F(Caption, NotEditableCaptionIgnoresClicks) {
  configure("caption", FALSE);
  vorla_icon_text_item_select(iti_, TRUE);
  click_caption();
  EXPECT_FALSE(iti_->editing);
}

TEST_F(Caption, TypedKeysGoToTheEntryAndEnterAcceptsThem) {
  start_editing();
  type_text(w_.widget(), "n\xc3\xa9w");  // replaces the selected text
  EXPECT_EQ(text(), "n\xc3\xa9w");
  EXPECT_EQ(shown(), "n\xc3\xa9w");
  EXPECT_EQ(iti_->text, std::string("caption"));
  send_key(w_.widget(), GDK_Return);
  EXPECT_FALSE(iti_->editing);
  EXPECT_EQ(iti_->entry, nullptr);
  EXPECT_EQ(text(), "n\xc3\xa9w");
  EXPECT_TRUE(iti_->owns_text);
  EXPECT_EQ(signals_.back(), "editing_stopped");
}

// The input method makes a character of Control+Shift+U and its hex
// digits when the modifiers are let go: the releases reach it, and what
// it commits replaces the selected caption once. Keys typed afterwards
// are plain keys again.
TEST_F(OnScreenCaption, HexInputOfTheInputMethodCommitsWhenItsModifiersAreReleased) {
  start_typing();
  xtest.type_hex_character("e9");
  EXPECT_EQ(text(), "\xc3\xa9");
  EXPECT_EQ(shown(), "\xc3\xa9");
  xtest.key(XK_x);
  EXPECT_EQ(text(), "\xc3\xa9x");
  send_key(w_.widget(), GDK_Return);
  EXPECT_EQ(text(), "\xc3\xa9x");
}

// Escape while the input method composes a character (Control+Shift+U
// and hex digits, the modifiers held) drops the sequence and goes on
// editing; the next Escape cancels the edit.
TEST_F(OnScreenCaption, EscapeInAHexSequenceDropsOnlyTheSequence) {
  start_typing();
  xtest.hex_modifiers(true);
  xtest.type("ue9");
  xtest.key(XK_Escape);
  xtest.hex_modifiers(false);
  EXPECT_TRUE(iti_->editing);
  EXPECT_EQ(text(), "caption");
  xtest.key(XK_x);
  EXPECT_EQ(text(), "x");
  xtest.key(XK_Escape);
  EXPECT_FALSE(iti_->editing);
  EXPECT_EQ(text(), "caption");
}

// A click in the edited caption ends a hex sequence left unfinished: the
// key typed next is a plain key at the clicked place.
TEST_F(OnScreenCaption, AClickEndsAnUnfinishedHexSequence) {
  start_typing();
  xtest.hex_modifiers(true);
  xtest.key(XK_u);
  xtest.hex_modifiers(false);
  xtest.type("e9");
  VorlaCanvasItem *i = item();
  click(w_.canvas(), i->x1 + 1, (i->y1 + i->y2) / 2);
  xtest.key(XK_x);
  EXPECT_EQ(text(), "xcaption");
}

// A caption in the locale's 8-bit encoding (a file name in Latin-1) is
// shown converted, and its edit starts from the characters it shows, as
// GTK 2's entry takes UTF-8 only: typing replaces the whole text, and an
// edit that changes nothing gives and keeps the caption's own bytes.
TEST_F(Caption, EditsALatin1CaptionAsTheCharactersItShows) {
  const std::string latin1 = "caf\xe9 cr\xe8me", utf8 = "caf\xc3\xa9 cr\xc3\xa8me";
  configure(latin1.c_str());
  EXPECT_EQ(shown(), utf8);
  start_editing();
  EXPECT_EQ(gtk_entry_get_text(iti_->entry), utf8);
  EXPECT_EQ(text(), latin1);
  EXPECT_EQ(shown(), utf8);
  int start = -1, end = -1;
  ASSERT_TRUE(gtk_editable_get_selection_bounds(GTK_EDITABLE(iti_->entry), &start, &end));
  EXPECT_EQ(end - start, 10);  // the whole text, a character a letter
  send_key(w_.widget(), GDK_Return);
  EXPECT_FALSE(iti_->editing);
  EXPECT_EQ(text(), latin1);

  start_editing();
  type_text(w_.widget(), "th\xc3\xa9");
  EXPECT_EQ(shown(), "th\xc3\xa9");
  send_key(w_.widget(), GDK_Return);
  EXPECT_EQ(text(), "th\xc3\xa9");
  EXPECT_EQ(shown(), "th\xc3\xa9");
}

// The entry holds a caption's newlines, one character each, where the
// layout has its gap rows: positions in the rows below a gap count it.
TEST_F(Caption, EditedPositionsBelowANewlineCountIt) {
  configure("ab\ncd");
  start_editing();
  ASSERT_STREQ(gtk_entry_get_text(iti_->entry), "ab\ncd");
  VorlaCanvasItem *i = item();
  const int skip = iti_->layout->baseline_skip;
  // A press right of the last row puts the cursor after its last character.
  vorla_test::send_button(w_.canvas(), GDK_BUTTON_PRESS, 1, i->x2 - 2, i->y1 + 2 * skip + 1);
  vorla_test::send_button(w_.canvas(), GDK_BUTTON_RELEASE, 1, i->x2 - 2, i->y1 + 2 * skip + 1,
                          GDK_BUTTON1_MASK);
  EXPECT_EQ(gtk_editable_get_position(GTK_EDITABLE(iti_->entry)), 5);
  // The end of the text is there, and so is the cursor drawn.
  send_key(w_.widget(), GDK_End);
  ASSERT_EQ(gtk_editable_get_position(GTK_EDITABLE(iti_->entry)), 5);
  w_.paint();
  const int row_x = kX + 2 + (iti_->width - text_width("cd")) / 2;
  const int baseline = kY + 2 + iti_->font->ascent + skip + skip / 2;
  GtkStyle *style = w_.widget()->style;
  const GdkColor &fg = style->fg[GTK_STATE_NORMAL];
  const guint32 cursor =
      (guint32(fg.red >> 8) << 16) | (guint32(fg.green >> 8) << 8) | (fg.blue >> 8);
  EXPECT_EQ(w_.at(row_x + text_width("cd"), baseline - 1), cursor);
}

// Gap rows are half a line high: a press on a row below newlines finds
// that row where it is drawn, not where rows of full height would be.
TEST_F(Caption, APressBelowGapRowsFindsTheRowDrawnThere) {
  const struct {
    const char *text;
    int gaps;  // newlines above the last row
    int end;   // the entry position after the last row
  } cases[] = {
      {"ab\ncd", 1, 5},
      {"a\n\n\nbc", 3, 6},
  };
  for (const auto &c : cases) {
    configure(c.text);
    start_editing();
    VorlaCanvasItem *i = item();
    const int skip = iti_->layout->baseline_skip;
    // Just inside the top of the last row, right of its text.
    const double y = i->y1 + 2 + skip + c.gaps * (skip / 2) + 1;
    vorla_test::send_button(w_.canvas(), GDK_BUTTON_PRESS, 1, i->x2 - 2, y);
    vorla_test::send_button(w_.canvas(), GDK_BUTTON_RELEASE, 1, i->x2 - 2, y, GDK_BUTTON1_MASK);
    EXPECT_EQ(gtk_editable_get_position(GTK_EDITABLE(iti_->entry)), c.end) << c.text;
    vorla_icon_text_item_stop_editing(iti_, FALSE);
  }
}

// Where a caption's rows break at a blank, the end of one row and the
// start of the next are one entry position: the cursor there is drawn
// once, at the start of the next row.
TEST_F(Caption, TheCursorBetweenTwoRowsIsDrawnOnce) {
  vorla_icon_text_item_configure(iti_, kX, kY, text_width("ccc ccc") + 3, nullptr, "ccc ccc", TRUE,
                                 FALSE);
  start_editing();
  ASSERT_EQ(g_list_length(iti_->layout->rows), 2u);
  GtkStyle *style = w_.widget()->style;
  const GdkColor &fg = style->fg[GTK_STATE_NORMAL];
  const guint32 ink = (guint32(fg.red >> 8) << 16) | (guint32(fg.green >> 8) << 8) | (fg.blue >> 8);
  const int skip = iti_->layout->baseline_skip, ascent = iti_->font->ascent;
  // Columns inked from the top of a row to the bottom of its descent,
  // inside the frame drawn round the caption being edited: the cursor's
  // lines (the letters reach neither end).
  auto cursor_lines = [&](int row) {
    int top = kY + 2 + row * skip, bottom = top + ascent + iti_->font->descent - 1;
    int lines = 0;
    for (int x = int(item()->x1) + 3; x < int(item()->x2) - 2; x++) {
      bool full = true;
      for (int y = top; y <= bottom && full; y++) full = w_.at(x, y) == ink;
      if (full) ++lines;
    }
    return lines;
  };
  const struct {
    int position;
    int row;  // the row that shows the cursor
  } cases[] = {{4, 1}, {0, 0}, {7, 1}};
  for (const auto &c : cases) {
    gtk_editable_set_position(GTK_EDITABLE(iti_->entry), c.position);
    vorla_canvas_item_request_update(item());
    vorla_canvas_request_redraw(w_.canvas(), int(item()->x1), int(item()->y1), int(item()->x2),
                                int(item()->y2));
    w_.paint();
    EXPECT_EQ(cursor_lines(c.row), 1) << c.position;
    EXPECT_EQ(cursor_lines(1 - c.row), 0) << c.position;
  }
}

// A drag over the caption being edited selects the characters between the
// press and the pointer, which typing then replaces.
TEST_F(Caption, DraggingOverTheEditedCaptionSelectsCharacters) {
  for (const char *name : {"selection_started", "selection_stopped"})
    g_signal_connect_data(iti_, name, G_CALLBACK(record), this, nullptr, G_CONNECT_SWAPPED);
  start_editing();
  signals_.clear();
  VorlaCanvasItem *i = item();
  // The row's first character, counted from the left of the box.
  const double row_x = i->x1 + (static_cast<int>(i->x2 - i->x1) - text_width("caption")) / 2;
  const double y = i->y1 + 3;
  vorla_test::send_button(w_.canvas(), GDK_BUTTON_PRESS, 1, row_x + text_width("ca"), y);
  EXPECT_TRUE(iti_->selecting);
  EXPECT_EQ(gtk_editable_get_position(GTK_EDITABLE(iti_->entry)), 2);
  vorla_test::send_motion(w_.canvas(), row_x + text_width("capti"), y, GDK_BUTTON1_MASK);
  vorla_test::send_button(w_.canvas(), GDK_BUTTON_RELEASE, 1, row_x + text_width("capti"), y,
                          GDK_BUTTON1_MASK);
  EXPECT_FALSE(iti_->selecting);
  EXPECT_TRUE(iti_->editing);
  int start = -1, end = -1;
  ASSERT_TRUE(gtk_editable_get_selection_bounds(GTK_EDITABLE(iti_->entry), &start, &end));
  EXPECT_EQ(start, 2);
  EXPECT_EQ(end, 5);
  EXPECT_EQ(signals_, (std::vector<std::string>{"selection_started", "selection_stopped"}));
  type_text(w_.widget(), "X");
  EXPECT_EQ(text(), "caXon");
}

gboolean refuse(VorlaIconTextItem *, gpointer calls) {
  ++*static_cast<int *>(calls);
  return FALSE;
}

TEST_F(Caption, RefusedEditKeepsTheOldCaption) {
  int calls = 0;
  g_signal_connect(iti_, "text_changed", G_CALLBACK(refuse), &calls);
  start_editing();
  type_text(w_.widget(), "other");
  send_key(w_.widget(), GDK_Return);
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(iti_->editing);
  EXPECT_EQ(text(), "caption");
  EXPECT_EQ(shown(), "caption");
}

// A caption class whose own text_changed keeps every caption as it was.
gboolean keep_caption(VorlaIconTextItem *) { return FALSE; }

GType caption_keeper_get_type() {
  static GType type = g_type_register_static_simple(
      vorla_icon_text_item_get_type(), "IconCaptionKeeper", sizeof(VorlaIconTextItemClass),
      [](gpointer klass, gpointer) {
        static_cast<VorlaIconTextItemClass *>(klass)->text_changed = keep_caption;
      },
      sizeof(VorlaIconTextItem), nullptr, GTypeFlags(0));
  return type;
}

TEST_F(Caption, AnEditAsksTheClassesOwnHandler) {
  gtk_object_destroy(GTK_OBJECT(iti_));
  iti_ = VORLA_ICON_TEXT_ITEM(vorla_canvas_item_new(w_.root(), caption_keeper_get_type(), NULL));
  configure("caption");
  start_editing();
  type_text(w_.widget(), "other");
  send_key(w_.widget(), GDK_Return);
  EXPECT_FALSE(iti_->editing);
  EXPECT_EQ(text(), "caption");
}

TEST_F(Caption, EscapeCancelsAndShowsTheOldCaptionAgain) {
  start_editing();
  type_text(w_.widget(), "other");
  send_key(w_.widget(), GDK_Escape);
  EXPECT_FALSE(iti_->editing);
  EXPECT_EQ(text(), "caption");
  EXPECT_EQ(shown(), "caption");
}

TEST_F(Caption, UnselectingCancelsTheEdit) {
  start_editing();
  type_text(w_.widget(), "other");
  vorla_icon_text_item_select(iti_, FALSE);
  EXPECT_FALSE(iti_->editing);
  EXPECT_EQ(text(), "caption");
  EXPECT_EQ(shown(), "caption");
}

TEST_F(Caption, LosingTheFocusAcceptsTheEdit) {
  start_editing();
  type_text(w_.widget(), "focus");
  vorla_test::send_focus_out(w_.widget());
  EXPECT_FALSE(iti_->editing);
  EXPECT_EQ(text(), "focus");
}

// A "text_changed" handler that puts a question to the user in a window
// of its own takes the keyboard focus from the canvas, or ends the edit
// itself: either comes while the acceptance runs, is part of it, and asks
// nothing again. The first answer, to take the text, stands.
struct Question {
  GtkWidget *canvas;
  bool by_call;  // the handler ends the edit itself rather than losing the focus
  int asked = 0;
};

gboolean ask_and_take(VorlaIconTextItem *iti, gpointer data) {
  auto *q = static_cast<Question *>(data);
  // A second question is refused, so that it shows in the text as well.
  if (q->asked++ > 0) return FALSE;
  if (q->by_call)
    vorla_icon_text_item_stop_editing(iti, TRUE);
  else
    vorla_test::send_focus_out(q->canvas);
  return TRUE;
}

TEST_F(Caption, AnEditIsAcceptedOnceWhileItsHandlerTakesTheFocusOrEndsIt) {
  for (bool by_call : {false, true}) {
    SCOPED_TRACE(by_call ? "ended by the handler" : "the focus taken");
    configure("caption");
    Question q = {w_.widget(), by_call};
    gulong id = g_signal_connect(iti_, "text_changed", G_CALLBACK(ask_and_take), &q);
    start_editing();
    type_text(w_.widget(), "answer");
    send_key(w_.widget(), GDK_Return);
    EXPECT_EQ(q.asked, 1);
    EXPECT_FALSE(iti_->editing);
    EXPECT_EQ(text(), "answer");
    g_signal_handler_disconnect(iti_, id);
  }
}

TEST_F(Caption, StopEditingAcceptsOrCancels) {
  start_editing();
  type_text(w_.widget(), "kept");
  vorla_icon_text_item_stop_editing(iti_, FALSE);
  EXPECT_EQ(text(), "caption");
  start_editing();
  type_text(w_.widget(), "taken");
  vorla_icon_text_item_stop_editing(iti_, TRUE);
  EXPECT_EQ(text(), "taken");
}

// The popup window of the editing entry is a toplevel of the application's:
// code that closes every toplevel closes it too. The edit then ends as if
// cancelled, and the caption goes on.
TEST_F(Caption, ClosingTheEditingWindowEndsTheEdit) {
  start_editing();
  type_text(w_.widget(), "lost");
  LogCapture log;
  gtk_widget_destroy(iti_->entry_window);
  EXPECT_FALSE(iti_->editing);
  EXPECT_EQ(iti_->entry, nullptr);
  EXPECT_EQ(iti_->entry_window, nullptr);
  w_.paint();
  send_key(w_.widget(), GDK_Return);
  vorla_icon_text_item_stop_editing(iti_, TRUE);
  EXPECT_EQ(text(), "caption");
  EXPECT_EQ(shown(), "caption");
  EXPECT_TRUE(log.records().empty());
  start_editing();
  type_text(w_.widget(), "again");
  send_key(w_.widget(), GDK_Return);
  EXPECT_EQ(text(), "again");
}

TEST_F(Caption, SelectedCaptionIsDrawnInTheSelectedColours) {
  GtkStyle *style = w_.widget()->style;
  auto rgb = [](const GdkColor &c) {
    return (guint32(c.red >> 8) << 16) | (guint32(c.green >> 8) << 8) | (c.blue >> 8);
  };
  VorlaCanvasItem *i = item();
  int x = static_cast<int>(i->x1) + 1, y = static_cast<int>(i->y1) + 1;
  w_.paint();
  EXPECT_EQ(w_.at(x, y), rgb(style->bg[GTK_STATE_NORMAL]));
  vorla_icon_text_item_select(iti_, TRUE);
  w_.paint();
  EXPECT_EQ(w_.at(x, y), rgb(style->bg[GTK_STATE_SELECTED]));
  EXPECT_NE(style->bg[GTK_STATE_SELECTED].red, style->bg[GTK_STATE_NORMAL].red);
}

TEST_F(Caption, FunctionsCheckTheirItem) {
  LogCapture log;
  vorla_icon_text_item_configure(nullptr, 0, 0, 10, nullptr, "x", FALSE, FALSE);
  EXPECT_TRUE(log.contains("assertion `iti != NULL' failed."));
  vorla_icon_text_item_setxy(reinterpret_cast<VorlaIconTextItem *>(w_.root()), 0, 0);
  EXPECT_TRUE(log.contains("assertion `IS_ITI (iti)' failed."));
  vorla_icon_text_item_configure(iti_, 0, 0, 10, nullptr, nullptr, FALSE, FALSE);
  EXPECT_TRUE(log.contains("assertion `text != NULL' failed."));
  EXPECT_EQ(vorla_icon_text_item_get_text(nullptr), nullptr);
  EXPECT_EQ(text(), "caption");  // the failed configure changed nothing
}

// A handler of the caption's own signals may destroy the caption (its icon
// is removed) or close the window it shows in (a rename dialog that closes
// once the name is taken). The function that emitted the signal then
// touches neither the caption nor its canvas again, and the caption goes.
struct Closer {
  GtkObject *target;
  int calls = 0;
  void close() {
    if (calls++ == 0) gtk_object_destroy(target);
  }
  static gboolean on_text_changed(VorlaIconTextItem *, Closer *c) {
    c->close();
    return TRUE;
  }
  static void on_signal(VorlaIconTextItem *, Closer *c) { c->close(); }
};

TEST(CaptionHandlers, MayDestroyTheCaptionOrItsWindow) {
  enum Action { kAccept, kCancel, kUnselect, kRewrap };
  const struct {
    const char *signal;
    Action action;
    bool selecting;  // a mouse selection of the edited text runs
  } cases[] = {
      {"text_changed", kAccept, false},      {"editing_stopped", kAccept, false},
      {"editing_stopped", kCancel, false},   {"selection_stopped", kCancel, true},
      {"editing_stopped", kUnselect, false}, {"height_changed", kRewrap, false},
      {"width_changed", kRewrap, false},
  };
  for (const auto &c : cases) {
    for (bool close_window : {false, true}) {
      SCOPED_TRACE(std::string(c.signal) + (close_window ? ", closing the window" : ""));
      bool finalized = false;
      GtkWidget *window = nullptr;
      Closer closer = {nullptr};
      {
        CanvasWindow w(false);
        auto *iti = VORLA_ICON_TEXT_ITEM(
            vorla_canvas_item_new(w.root(), vorla_icon_text_item_get_type(), NULL));
        vorla_icon_text_item_configure(iti, kX, kY, kWidth, nullptr, "caption", TRUE, FALSE);
        g_object_weak_ref(
            G_OBJECT(iti), [](gpointer data, GObject *) { *static_cast<bool *>(data) = true; },
            &finalized);
        // The window stays for the fixture to destroy again, which does
        // nothing more.
        window = GTK_WIDGET(g_object_ref(w.window()));
        closer.target = close_window ? GTK_OBJECT(window) : GTK_OBJECT(iti);
        if (c.action != kRewrap) {
          vorla_icon_text_item_select(iti, TRUE);
          VorlaCanvasItem *i = VORLA_CANVAS_ITEM(iti);
          click(w.canvas(), (i->x1 + i->x2) / 2, (i->y1 + i->y2) / 2);
          ASSERT_TRUE(iti->editing);
          if (c.selecting) {
            vorla_test::send_button(w.canvas(), GDK_BUTTON_PRESS, 1, i->x1 + 3, i->y1 + 3);
            ASSERT_TRUE(iti->selecting);
          }
        }
        GCallback handler = c.action == kAccept && !strcmp(c.signal, "text_changed")
                                ? G_CALLBACK(Closer::on_text_changed)
                                : G_CALLBACK(Closer::on_signal);
        g_signal_connect(iti, c.signal, handler, &closer);
        LogCapture log;
        switch (c.action) {
          case kAccept: vorla_icon_text_item_stop_editing(iti, TRUE); break;
          case kCancel: vorla_icon_text_item_stop_editing(iti, FALSE); break;
          case kUnselect: vorla_icon_text_item_select(iti, FALSE); break;
          case kRewrap:
            vorla_icon_text_item_configure(iti, kX, kY, kWidth, nullptr,
                                           "a caption long enough to wrap into several rows", TRUE,
                                           FALSE);
            break;
        }
        EXPECT_EQ(closer.calls, 1);
        EXPECT_TRUE(finalized);
        for (const auto &r : log.records()) ADD_FAILURE() << r.domain << ": " << r.message;
      }
      g_object_unref(window);
    }
  }
}

// A caption tells of its first size when its canvas is realized or its
// group asked for its box; a handler may destroy it, or a caption beside
// it, there: the group's walk goes on over the captions left.
TEST(CaptionHandlers, MayDestroyCaptionsWhileTheirGroupWalksThem) {
  vorla_type_init();
  for (bool realize : {true, false}) {
    for (int victim : {0, 1}) {
      SCOPED_TRACE(std::string(realize ? "realize, " : "bounds, ") +
                   (victim == 0 ? "itself" : "the next caption"));
      GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
      GtkWidget *canvas = vorla_canvas_new();
      gtk_container_add(GTK_CONTAINER(window), canvas);
      VorlaCanvasGroup *root = vorla_canvas_root(VORLA_CANVAS(canvas));
      VorlaIconTextItem *captions[3];
      for (int i = 0; i < 3; i++) {
        captions[i] = VORLA_ICON_TEXT_ITEM(
            vorla_canvas_item_new(root, vorla_icon_text_item_get_type(), NULL));
        vorla_icon_text_item_configure(captions[i], kX, kY + 40 * i, kWidth, nullptr, "caption",
                                       TRUE, FALSE);
      }
      Closer closer = {GTK_OBJECT(captions[victim])};
      g_signal_connect(captions[0], "height_changed", G_CALLBACK(Closer::on_signal), &closer);
      LogCapture log;
      if (realize) {
        gtk_widget_realize(canvas);
      } else {
        double x1, y1, x2, y2;
        vorla_canvas_item_get_bounds(VORLA_CANVAS_ITEM(root), &x1, &y1, &x2, &y2);
        EXPECT_GE(y2 - y1, 40);  // the two captions left
      }
      EXPECT_EQ(closer.calls, 1);
      EXPECT_EQ(g_list_length(root->item_list), 2u);
      for (GList *l = root->item_list; l; l = l->next)
        EXPECT_TRUE(VORLA_CANVAS_ITEM(l->data)->object.flags & VORLA_CANVAS_ITEM_REALIZED);
      for (const auto &r : log.records()) ADD_FAILURE() << r.domain << ": " << r.message;
      gtk_widget_destroy(window);
    }
  }
}

// Asked for its box before its canvas is shown, a caption lays itself out
// and tells of its first size: a handler destroying it there leaves the
// box read from what the item held, and the item goes after.
TEST(CaptionHandlers, MayDestroyTheCaptionWhenItsBoxIsFirstAskedFor) {
  vorla_type_init();
  GtkWidget *canvas = vorla_canvas_new();
  g_object_ref_sink(canvas);
  auto *iti = VORLA_ICON_TEXT_ITEM(vorla_canvas_item_new(vorla_canvas_root(VORLA_CANVAS(canvas)),
                                                         vorla_icon_text_item_get_type(), NULL));
  vorla_icon_text_item_configure(iti, kX, kY, kWidth, nullptr, "caption", FALSE, FALSE);
  bool finalized = false;
  g_object_weak_ref(
      G_OBJECT(iti), [](gpointer data, GObject *) { *static_cast<bool *>(data) = true; },
      &finalized);
  Closer closer = {GTK_OBJECT(iti)};
  g_signal_connect(iti, "height_changed", G_CALLBACK(Closer::on_signal), &closer);
  LogCapture log;
  double x1, y1, x2, y2;
  vorla_canvas_item_get_bounds(VORLA_CANVAS_ITEM(iti), &x1, &y1, &x2, &y2);
  EXPECT_EQ(closer.calls, 1);
  EXPECT_TRUE(finalized);
  for (const auto &r : log.records()) ADD_FAILURE() << r.domain << ": " << r.message;
  gtk_widget_destroy(canvas);
  g_object_unref(canvas);
}

// An icon view asks its captions for their boxes before it is first shown;
// the box needs the layout, and what the item made for it goes with the
// item even when its canvas never was realized.
TEST(CaptionUnshown, BoxOfACaptionNeverShownIsFreedWithTheItem) {
  vorla_type_init();
  GtkWidget *canvas = vorla_canvas_new();
  g_object_ref_sink(canvas);
  auto *iti = VORLA_ICON_TEXT_ITEM(vorla_canvas_item_new(vorla_canvas_root(VORLA_CANVAS(canvas)),
                                                         vorla_icon_text_item_get_type(), NULL));
  vorla_icon_text_item_configure(iti, kX, kY, kWidth, "fixed", "an unshown caption", FALSE, FALSE);
  double x1, y1, x2, y2;
  vorla_canvas_item_get_bounds(VORLA_CANVAS_ITEM(iti), &x1, &y1, &x2, &y2);
  ASSERT_NE(iti->layout, nullptr);
  EXPECT_EQ(y2 - y1, 4 + iti->layout->height);
  EXPECT_GT(x2 - x1, 6);
  g_object_ref(iti);
  gtk_object_destroy(GTK_OBJECT(iti));
  EXPECT_EQ(iti->layout, nullptr);
  EXPECT_EQ(iti->font, nullptr);
  g_object_unref(iti);
  gtk_widget_destroy(canvas);
  g_object_unref(canvas);
}

}  // namespace

namespace {

// An application may hold a caption past its destroy, alone or with its
// canvas's window (a rename that goes on after the user closed the view):
// every call then does nothing, or gives NULL, and says nothing; a second
// destroy is one of these calls.
TEST(CaptionHeld, EveryCallOnADestroyedCaptionIsQuiet) {
  using Call = std::function<void(VorlaIconTextItem *)>;
  const struct {
    const char *name;
    Call call;
  } calls[] = {
      {"configure",
       [](VorlaIconTextItem *i) {
         vorla_icon_text_item_configure(i, 5, 5, 80, nullptr, "late", TRUE, FALSE);
       }},
      {"setxy", [](VorlaIconTextItem *i) { vorla_icon_text_item_setxy(i, 30, 30); }},
      {"select", [](VorlaIconTextItem *i) { vorla_icon_text_item_select(i, TRUE); }},
      {"unselect", [](VorlaIconTextItem *i) { vorla_icon_text_item_select(i, FALSE); }},
      {"get_text", [](VorlaIconTextItem *i) { vorla_icon_text_item_get_text(i); }},
      {"stop_editing accepting",
       [](VorlaIconTextItem *i) { vorla_icon_text_item_stop_editing(i, TRUE); }},
      {"stop_editing cancelling",
       [](VorlaIconTextItem *i) { vorla_icon_text_item_stop_editing(i, FALSE); }},
      {"destroy again", [](VorlaIconTextItem *i) { gtk_object_destroy(GTK_OBJECT(i)); }},
  };
  for (bool whole_canvas : {true, false})
    for (const auto &c : calls) {
      SCOPED_TRACE(std::string(c.name) + (whole_canvas ? ", its window closed" : ", it alone"));
      VorlaIconTextItem *iti = nullptr;
      GtkWidget *window = nullptr;
      {
        CanvasWindow w(false);
        window = GTK_WIDGET(g_object_ref(w.window()));
        iti = VORLA_ICON_TEXT_ITEM(
            g_object_ref(vorla_canvas_item_new(w.root(), vorla_icon_text_item_get_type(), NULL)));
        vorla_icon_text_item_configure(iti, kX, kY, kWidth, nullptr, "caption", TRUE, FALSE);
        w.paint();
        vorla_icon_text_item_select(iti, TRUE);
        VorlaCanvasItem *i = VORLA_CANVAS_ITEM(iti);
        click(w.canvas(), (i->x1 + i->x2) / 2, (i->y1 + i->y2) / 2);
        ASSERT_TRUE(iti->editing);
        if (whole_canvas)
          gtk_widget_destroy(window);
        else
          gtk_object_destroy(GTK_OBJECT(iti));
        vorla_test::process_events();
        LogCapture log;
        c.call(iti);
        c.call(iti);
        vorla_test::process_events();
        if (!whole_canvas) w.paint();
        for (const auto &r : log.records()) ADD_FAILURE() << r.domain << ": " << r.message;
        EXPECT_FALSE(iti->editing);
      }
      g_object_unref(iti);
      g_object_unref(window);
    }
}

}  // namespace
