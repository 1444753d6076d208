// The terminal widget on the test X server: its child on a real pty with
// real programs, the keys it sends, pasting, the scrollback adjustment,
// colours, fonts, backgrounds and timers.
// gtest comes before Xlib, whose macros clash with its names.
#include "screenshot.h"
#include "widget-fixture.h"
#include "widget-helpers.h"
#include "x-test.h"
#include "app-test.h"
#include "private-x-server.h"
#include "second-display.h"
#include "tiny-allocations.h"

#include <X11/Xatom.h>
#include <errno.h>
#include <gdk/gdkkeysyms.h>
#include <gdk/gdkx.h>
#include <glib/gstdio.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using yvt_test::count_in_cell;
using yvt_test::TermWindow;

constexpr const char *kDefaultFont =
    "-misc-fixed-medium-r-semicondensed--13-120-75-75-c-60-iso8859-1";
constexpr const char *kDefaultBold =
    "-misc-fixed-bold-r-semicondensed--13-120-75-75-c-60-iso8859-1";

TEST(YvtTermChild, ChildDiedOnceAndThenANewChildMayStart) {
  TermWindow w;
  int pid = w.run("exec sleep 30");
  ASSERT_GT(pid, 0);
  int input_id = w.term()->input_id;
  EXPECT_EQ(yvt_term_forkpty(w.term(), 0), -1);
  EXPECT_EQ(w.term()->input_id, input_id);

  EXPECT_EQ(yvt_term_killchild(w.term(), SIGTERM), 0);
  ASSERT_TRUE(w.wait_for_death());
  // Both watches have had their chance by now.
  g_usleep(200000);
  vorla_test::process_events();
  EXPECT_EQ(w.deaths(), 1);
  EXPECT_EQ(w.term()->input_id, -1);
  EXPECT_EQ(w.term()->msg_id, -1);

  ASSERT_GT(w.run("exit 0"), 0);
  ASSERT_TRUE(w.wait_for_death(2));
  g_usleep(100000);
  vorla_test::process_events();
  EXPECT_EQ(w.deaths(), 2);
}

TEST(YvtTermChild, DeathIsReportedWhileAnotherProcessKeepsThePtyOpen) {
  TermWindow w;
  // The background sleep keeps the slave open: no end of the pty, only
  // the child-exit handler tells.
  ASSERT_GT(w.run("sleep 3 & exit 0"), 0);
  gint64 start = g_get_monotonic_time();
  ASSERT_TRUE(w.wait_for_death(1, 5000));
  EXPECT_LT(g_get_monotonic_time() - start, 2000000);
}

void ignore_signal(int) {}

TEST(YvtTermChild, EndOfThePtyCountsAsDeathWhenAnotherHandlerTookSigchld) {
  TermWindow w;
  ASSERT_GT(w.run("exec sleep 30"), 0);
  ASSERT_EQ(yvt_term_killchild(w.term(), SIGTERM), 0);
  ASSERT_TRUE(w.wait_for_death());
  // Now an application's handler replaces the terminal's.
  struct sigaction app, terminal;
  memset(&app, 0, sizeof app);
  app.sa_handler = ignore_signal;
  sigemptyset(&app.sa_mask);
  sigaction(SIGCHLD, &app, &terminal);
  int pid = w.run("printf bye");
  ASSERT_GT(pid, 0);
  EXPECT_TRUE(w.wait_for_death(2, 5000));
  EXPECT_EQ(w.deaths(), 2);
  EXPECT_EQ(w.row(0), "bye");
  sigaction(SIGCHLD, &terminal, nullptr);
  waitpid(pid, nullptr, 0);
}

// Makes a handler of the terminal's signal destroy the terminal's window,
// and watches the window go; the fixture then leaves it alone.
class DestroyedByHandler {
 public:
  // The signal is the terminal's, or the emitter's when one is given.
  DestroyedByHandler(TermWindow *w, const char *signal, GtkObject *emitter = nullptr)
      : w_(w), window_(w->window()) {
    gtk_signal_connect_object(emitter != nullptr ? emitter : GTK_OBJECT(w->widget()), signal,
                              GTK_SIGNAL_FUNC(gtk_widget_destroy), GTK_OBJECT(window_));
    gtk_signal_connect(GTK_OBJECT(window_), "destroy",
                       GTK_SIGNAL_FUNC(+[](GtkWidget *, bool *d) { *d = true; }), &done_);
    g_object_ref(window_);
  }
  ~DestroyedByHandler() {
    if (done_) w_->forget_window();
    g_object_unref(window_);
    vorla_test::process_events();
  }
  DestroyedByHandler(const DestroyedByHandler &) = delete;
  DestroyedByHandler &operator=(const DestroyedByHandler &) = delete;
  bool done() const { return done_; }

 private:
  TermWindow *w_;
  GtkWidget *window_;
  bool done_ = false;
};

// Applications close the terminal's window when its child ends: the
// handler of "child_died" destroys the terminal, whether the end of the
// pty or the child-exit handler tells first.
TEST(YvtTermChild, AHandlerOfChildDiedMayDestroyTheTerminal) {
  const char *commands[] = {"printf 'last words'; exit 0", "sleep 3 & exit 0"};
  for (const char *command : commands) {
    TermWindow w;
    DestroyedByHandler destroy(&w, "child_died");
    ASSERT_GT(w.run(command), 0) << command;
    EXPECT_TRUE(w.wait_for_death()) << command;
    EXPECT_TRUE(destroy.done()) << command;
  }
}

TEST(YvtTermChecks, BadArgumentsAreFailedChecksWithTheirTexts) {
  vorla_test::LogCapture log;
  EXPECT_EQ(yvt_term_forkpty(nullptr, 0), -1);
  EXPECT_TRUE(log.contains("assertion `term != NULL' failed"));
  // Every call that returns a number gives -1 for a failed check.
  struct Call {
    const char *name;
    int (*fn)(YvtTerm *);
  } calls[] = {
      {"killchild", [](YvtTerm *t) { return yvt_term_killchild(t, SIGTERM); }},
      {"closepty", yvt_term_closepty},
      {"get_bell", yvt_term_get_bell},
      {"get_capabilities", yvt_term_get_capabilities},
  };
  for (const Call &c : calls) EXPECT_EQ(c.fn(nullptr), -1) << c.name;
  GtkWidget *label = gtk_label_new("not a terminal");
  g_object_ref_sink(label);
  yvt_term_set_blink(reinterpret_cast<YvtTerm *>(label), 1);
  EXPECT_TRUE(log.contains("assertion `YVT_IS_TERM (term)' failed"));
  GtkWidget *term = yvt_term_new();
  g_object_ref_sink(term);
  yvt_term_feed(YVT_TERM(term), nullptr, 3);
  EXPECT_TRUE(log.contains("assertion `text != NULL' failed"));
  gtk_widget_destroy(term);
  g_object_unref(term);
  g_object_unref(label);
}

// A negative scrollback is refused by the widget's call itself, whose
// name and file the message gives, and leaves the scrollback as it was.
TEST(YvtTermChecks, ANegativeScrollbackFailsTheCallsOwnCheck) {
  TermWindow w;
  yvt_term_set_scrollback(w.term(), 7);
  for (int lines : {-1, G_MININT}) {
    vorla_test::LogCapture log;
    yvt_term_set_scrollback(w.term(), lines);
    EXPECT_TRUE(log.contains("yvtterm.cc")) << lines;
    EXPECT_TRUE(log.contains("(yvt_term_set_scrollback): assertion `lines >= 0' failed")) << lines;
    EXPECT_FALSE(log.contains("vt_scrollback_set")) << lines;
    EXPECT_EQ(w.vt()->scrollback_max, 7) << lines;
  }
}

TEST(YvtTermChild, KillchildWithoutChildFailsWithEnoent) {
  TermWindow w;
  errno = 0;
  EXPECT_EQ(yvt_term_killchild(w.term(), SIGTERM), -1);
  EXPECT_EQ(errno, ENOENT);
}

TEST(YvtTermChild, WhatTheChildWroteLastIsShown) {
  TermWindow w;
  ASSERT_GT(w.run("printf 'last words'"), 0);
  ASSERT_TRUE(w.wait_for_death());
  EXPECT_EQ(w.row(0), "last words");
}

TEST(YvtTermChild, SttySeesTheTerminalModes) {
  TermWindow w;
  ASSERT_GT(w.run("stty -g"), 0);
  ASSERT_TRUE(w.wait_for_death());
  // stty -g: input, output, control and local modes in hexadecimal.
  gchar **fields = g_strsplit(w.row(0).c_str(), ":", -1);
  ASSERT_GE(g_strv_length(fields), 4u) << w.row(0);
  EXPECT_STREQ(fields[0], "100");
  EXPECT_STREQ(fields[1], "5");
  EXPECT_STREQ(fields[3], "3b");
  g_strfreev(fields);
}

TEST(YvtTermChild, TputMovesTheCursorInTheWidget) {
  TermWindow w;
  ASSERT_GT(w.run("TERM=vt100 tput cup 3 5; printf X; TERM=vt100 tput cols"), 0);
  ASSERT_TRUE(w.wait_for_death());
  EXPECT_EQ(w.row(3), "     X80");
}

// The answers to the child's requests reach it through the pty, in the
// order asked: the cursor report counts rows from the screen's top also
// in origin mode inside a region.
TEST(YvtTermChild, TheChildReadsTheAnswersToItsRequests) {
  TermWindow w;
  ASSERT_GT(w.run("stty raw -echo; printf '\\033[5;10r\\033[?6h\\033[2;3H\\033[6n\\033[5n\\033[c'; "
                  "a=$(dd bs=1 count=16 2>/dev/null | tr '\\033' E); "
                  "printf '\\033[r\\033[?6l\\033[2J\\033[H%s' \"$a\""),
            0);
  ASSERT_TRUE(w.wait_for_death());
  EXPECT_EQ(w.row(0), "E[6;3RE[0nE[?61c");
}

TEST(YvtTermChild, ShellColoursAndCursorMovementReachTheScreen) {
  TermWindow w;
  // The cursor stays on, where the picture shows it.
  yvt_term_set_blink(w.term(), 0);
  ASSERT_GT(w.run("printf '\\033[2J\\033[H\\033[31mred\\033[0m plain \\033[1;32mgreen\\033[0m"
                  "\\033[5;10H\\033[44;33mbox\\033[0m\\033[3;1Hrow3'"),
            0);
  ASSERT_TRUE(w.wait_for_death());
  EXPECT_EQ(w.row(0), "red plain green");
  EXPECT_EQ(w.row(2), "row3");
  EXPECT_EQ(w.row(4), "         box");
  auto fg = [&](int x, int y) { return (w.cell(x, y) & VTATTR_FORECOLOURM) >> VTATTR_FORECOLOURB; };
  auto bg = [&](int x, int y) { return (w.cell(x, y) & VTATTR_BACKCOLOURM) >> VTATTR_BACKCOLOURB; };
  EXPECT_EQ(fg(0, 0), 1u);
  EXPECT_EQ(fg(4, 0), 16u);
  EXPECT_EQ(fg(10, 0), 2u);
  EXPECT_TRUE(w.cell(10, 0) & VTATTR_BOLD);
  EXPECT_EQ(fg(9, 4), 3u);
  EXPECT_EQ(bg(9, 4), 4u);

  // On the window: red is colour 1, bold green brightens to colour 10,
  // the box is yellow on blue.
  GdkPixbuf *shot = w.grab_text();
  ASSERT_NE(shot, nullptr);
  EXPECT_GT(count_in_cell(shot, w.term(), 0, 0, 0xAA0000), 0);
  EXPECT_GT(count_in_cell(shot, w.term(), 10, 0, 0x55FF55), 0);
  EXPECT_GT(count_in_cell(shot, w.term(), 9, 4, 0x0000AA), 0);
  EXPECT_GT(count_in_cell(shot, w.term(), 9, 4, 0xAA5500), 0);
  vorla_test::compare_with_reference(shot, VORLA_TEST_DATA_DIR, "shell-colours");
  g_object_unref(shot);
}

struct KeyCase {
  const char *name;
  const char *before;  // fed first
  guint keyval, state;
  bool swap_del;
  std::string expected;
};

TEST(YvtTermKeys, KeysSendTheirSequences) {
  const KeyCase cases[] = {
      {"F5", "", GDK_F5, 0, false, "\033[15~"},
      {"F12", "", GDK_F12, 0, false, "\033[24~"},
      {"Up", "", GDK_Up, 0, false, "\033[A"},
      {"Up in cursor mode", "\033[?1h", GDK_Up, 0, false, "\033OA"},
      {"KP_Left in cursor mode", "\033[?1h", GDK_KP_Left, 0, false, "\033OD"},
      {"Up after cursor mode off", "\033[?1l", GDK_Up, 0, false, "\033[A"},
      {"Alt+space", "", GDK_space, GDK_MOD1_MASK, false, "\xA0"},
      {"Control+space", "", GDK_space, GDK_CONTROL_MASK, false, std::string(1, '\0')},
      {"BackSpace", "", GDK_BackSpace, 0, false, "\b"},
      {"BackSpace swapped", "", GDK_BackSpace, 0, true, "\177"},
      {"Delete swapped", "", GDK_Delete, 0, true, "\b"},
      {"Alt+BackSpace", "", GDK_BackSpace, GDK_MOD1_MASK, false, "\033\b"},
      {"Alt+x", "", GDK_x, GDK_MOD1_MASK, false, "\033x"},
      {"Control+c", "", GDK_c, GDK_CONTROL_MASK, false, "\003"},
      {"Return", "", GDK_Return, 0, false, "\r"},
      {"e acute", "", GDK_eacute, 0, false, "\xE9"},
      {"Home", "", GDK_Home, 0, false, "\033[1~"},
      {"Prior", "", GDK_Prior, 0, false, "\033[5~"},
      {"Insert", "", GDK_Insert, 0, false, "\033[2~"},
      {"KP_Delete", "", GDK_KP_Delete, 0, false, "\033[3~"},
      {"KP_F1", "", GDK_KP_F1, 0, false, "\033OP"},
      {"keypad digit in keypad mode", "\033=", GDK_KP_7, 0, false, "7"},
      {"keypad plus in keypad mode", "\033=", GDK_KP_Add, 0, false, "+"},
      {"keypad Enter", "\033>", GDK_KP_Enter, 0, false, "\r"},
      {"Shift+F1", "", GDK_F1, GDK_SHIFT_MASK, false, "\033OP"},
      {"Control+Home", "", GDK_Home, GDK_CONTROL_MASK, false, "\033[1~"},
      {"Alt+Delete", "", GDK_Delete, GDK_MOD1_MASK, false, "\033\177"},
      {"Alt+Escape", "", GDK_Escape, GDK_MOD1_MASK, false, "\033\033"},
      {"Control+@", "", GDK_at, GDK_CONTROL_MASK | GDK_SHIFT_MASK, false, std::string(1, '\0')},
      {"Control+2", "", GDK_2, GDK_CONTROL_MASK, false, std::string(1, '\0')},
      {"Control+3", "", GDK_3, GDK_CONTROL_MASK, false, "\033"},
      {"Control+8", "", GDK_8, GDK_CONTROL_MASK, false, "\177"},
      {"Control+?", "", GDK_question, GDK_CONTROL_MASK | GDK_SHIFT_MASK, false, "?"},
      {"Control+Alt+a", "", GDK_a, GDK_CONTROL_MASK | GDK_MOD1_MASK, false, "\033\001"},
      {"Alt+e acute", "", GDK_eacute, GDK_MOD1_MASK, false, "\033\xE9"},
  };
  TermWindow w;
  w.capture();
  for (const KeyCase &c : cases) {
    w.feed(c.before);
    yvt_term_set_del_key_swap(w.term(), c.swap_del);
    EXPECT_TRUE(w.key(c.keyval, c.state)) << c.name;
    EXPECT_EQ(w.sent(), c.expected) << c.name;
  }
}

// Dead keys and the Compose key go through the input method: the
// character they make is sent, in Latin-1 as typed characters are.
TEST(YvtTermKeys, DeadKeysAndComposeSendTheCharacterTheyMake) {
  const struct {
    const char *name;
    std::vector<guint> keys;
    std::string expected;
  } cases[] = {
      {"dead acute, e", {GDK_dead_acute, GDK_e}, "\xE9"},
      {"dead diaeresis, shift U", {GDK_dead_diaeresis, GDK_U}, "\xDC"},
      {"Compose, apostrophe, e", {GDK_Multi_key, GDK_apostrophe, GDK_e}, "\xE9"},
      {"Compose, o, c", {GDK_Multi_key, GDK_o, GDK_c}, "\xA9"},
  };
  TermWindow w;
  w.capture();
  for (const auto &c : cases) {
    for (guint key : c.keys) EXPECT_TRUE(w.key(key)) << c.name;
    EXPECT_EQ(w.sent(), c.expected) << c.name;
  }
}

// A dead key waits for the letter it accents. The keyboard focus leaving
// and coming back, or a key the terminal sends without the input method,
// ends the wait: the next letter is sent as it is. Shift, which the
// letter may need, does not end it. (A click: with the pointer's tests.)
TEST(YvtTermKeys, ADeadKeyCutShortDoesNotAccentTheNextLetter) {
  const struct {
    const char *name;
    bool focus;  // the focus leaves and comes back, else the key is pressed
    guint keyval, state;
    std::string expected;
  } cases[] = {
      {"focus out and in", true, 0, 0, "e"},
      {"Up", false, GDK_Up, 0, "\033[Ae"},
      {"F5", false, GDK_F5, 0, "\033[15~e"},
      {"Alt+x", false, GDK_x, GDK_MOD1_MASK, "\033xe"},
      {"Control+c", false, GDK_c, GDK_CONTROL_MASK, "\003e"},
      {"Shift", false, GDK_Shift_L, 0, "\xE9"},
  };
  TermWindow w;
  w.capture();
  for (const auto &c : cases) {
    EXPECT_TRUE(w.key(GDK_dead_acute)) << c.name;
    if (c.focus) {
      for (gboolean in : {gboolean(FALSE), gboolean(TRUE)}) {
        GdkEvent *event = gdk_event_new(GDK_FOCUS_CHANGE);
        event->focus_change.window = GDK_WINDOW(g_object_ref(w.window()->window));
        event->focus_change.in = static_cast<gint16>(in);
        gtk_widget_event(w.widget(), event);
        gdk_event_free(event);
      }
    } else {
      EXPECT_TRUE(w.key(c.keyval, c.state)) << c.name;
    }
    EXPECT_TRUE(w.key(GDK_e)) << c.name;
    EXPECT_EQ(w.sent(), c.expected) << c.name;
  }
}

TEST(YvtTermKeys, ModifierKeysAreHandledAndSendNothing) {
  TermWindow w;
  w.capture();
  EXPECT_TRUE(w.key(GDK_Shift_L));
  EXPECT_TRUE(w.key(GDK_Num_Lock));
  EXPECT_EQ(w.sent(), "");
  // A key without text is left to others.
  EXPECT_FALSE(w.key(GDK_F20));
}

TEST(YvtTermKeys, ShiftPageUpScrollsTheViewAndSendsNothing) {
  TermWindow w;
  w.capture();
  for (int i = 0; i < 60; i++) w.feed("line " + std::to_string(i) + "\r\n");
  GtkAdjustment *adj = w.term()->adjustment;
  double bottom = adj->value;
  EXPECT_TRUE(w.key(GDK_Prior, GDK_SHIFT_MASK));
  EXPECT_EQ(w.sent(), "");
  EXPECT_EQ(adj->value, bottom - adj->page_size);
  EXPECT_EQ(w.vt()->scrollback_offset, -static_cast<int>(adj->page_size));
  EXPECT_TRUE(w.key(GDK_Next, GDK_SHIFT_MASK));
  EXPECT_EQ(w.vt()->scrollback_offset, 0);
}

// PRIMARY is shared with the tests running beside this one on the server:
// a paste made after another client took it is tried again, and only one
// made while this process still owned it counts.
TEST(YvtTermKeys, PastedLinesArriveSeparatedByCarriageReturns) {
  TermWindow w;
  w.capture();
  std::string sent;
  for (int attempt = 0; attempt < 5; attempt++) {
    gtk_clipboard_set_text(gtk_clipboard_get(GDK_SELECTION_PRIMARY), "a\nb", -1);
    EXPECT_TRUE(w.key(GDK_Insert, GDK_SHIFT_MASK));
    sent = w.sent_within(5000);
    if (sent == "a\rb" || gdk_selection_owner_get(GDK_SELECTION_PRIMARY)) break;
  }
  EXPECT_EQ(sent, "a\rb");
}

// The owner of PRIMARY is another client (here a second display
// connection of GTK's) whose answer is STRING in another format than 8
// bits: not text, and nothing of it reaches the child.
struct StringOwner {
  int format;
  int answers = 0;
  static void get(GtkWidget *, GtkSelectionData *data, guint, guint, StringOwner *owner) {
    owner->answers++;
    const guint32 items[2] = {0x41424344, 0x45464748};
    gtk_selection_data_set(data, gdk_atom_intern("STRING", FALSE), owner->format,
                           reinterpret_cast<const guchar *>(items), sizeof items);
  }
};

TEST(YvtTermKeys, AStringAnswerOfAnotherFormatIsNotPasted) {
  TermWindow w;
  w.capture();
  GdkDisplay *peer = gdk_display_open(gdk_display_get_name(gdk_display_get_default()));
  ASSERT_NE(peer, nullptr);
  for (int format : {16, 32}) {
    StringOwner owner{format};
    GtkWidget *invisible = gtk_invisible_new_for_screen(gdk_display_get_default_screen(peer));
    gtk_widget_realize(invisible);
    gtk_selection_add_target(invisible, GDK_SELECTION_PRIMARY, gdk_atom_intern("STRING", FALSE), 0);
    gtk_signal_connect(GTK_OBJECT(invisible), "selection_get", GTK_SIGNAL_FUNC(StringOwner::get),
                       &owner);
    std::string sent;
    // PRIMARY is shared with the tests beside this one: tried again when
    // another client took it before the answer.
    for (int attempt = 0; attempt < 5 && owner.answers == 0; attempt++) {
      ASSERT_TRUE(gtk_selection_owner_set_for_display(peer, invisible, GDK_SELECTION_PRIMARY,
                                                      GDK_CURRENT_TIME));
      EXPECT_TRUE(w.key(GDK_Insert, GDK_SHIFT_MASK));
      sent = w.sent_within(1000);
    }
    EXPECT_EQ(owner.answers, 1) << "format " << format;
    EXPECT_EQ(sent, "") << "format " << format;
    gtk_widget_destroy(invisible);
  }
  vorla_test::process_events();
  gdk_display_close(peer);
}

// A paste longer than the pty takes at once reaches a real child whole,
// in order, while the child echoes and the widget keeps reading.
TEST(YvtTermKeys, ALongPasteReachesTheChildWhole) {
  char dir_template[] = "/tmp/yvt-paste-XXXXXX";
  ASSERT_NE(mkdtemp(dir_template), nullptr);
  std::string file = std::string(dir_template) + "/got";
  std::string text;
  for (int i = 0; text.size() < 300000; i++) text += "line " + std::to_string(i) + "\n";
  std::string expected = text;
  std::replace(expected.begin(), expected.end(), '\n', '\r');
  {
    TermWindow w;
    // Raw mode keeps every byte as it is; the echo keeps output coming.
    ASSERT_GT(
        w.run("stty raw; echo ready; head -c " + std::to_string(expected.size()) + " >" + file), 0);
    ASSERT_TRUE(w.wait_for_text(0, "ready"));
    gtk_clipboard_set_text(gtk_clipboard_get(GDK_SELECTION_PRIMARY), text.data(),
                           static_cast<gint>(text.size()));
    EXPECT_TRUE(w.key(GDK_Insert, GDK_SHIFT_MASK));
    EXPECT_TRUE(w.wait_for_death(1, 20000));
    yvt_term_killchild(w.term(), SIGKILL);
  }
  gchar *got = nullptr;
  gsize length = 0;
  EXPECT_TRUE(g_file_get_contents(file.c_str(), &got, &length, nullptr));
  EXPECT_EQ(length, expected.size());
  EXPECT_TRUE(got != nullptr && std::string(got, length) == expected);
  g_free(got);
  g_unlink(file.c_str());
  g_rmdir(dir_template);
}

TEST(YvtTermView, AdjustmentFollowsTheScrollback) {
  TermWindow w;
  yvt_term_set_scrollback(w.term(), 0);
  GtkAdjustment *adj = w.term()->adjustment;
  ASSERT_EQ(w.vt()->height, 24);
  EXPECT_EQ(adj->upper, 23);
  EXPECT_EQ(adj->page_size, 23);
  EXPECT_EQ(adj->page_increment, 23);
  EXPECT_EQ(adj->value, 0);
  EXPECT_EQ(adj->lower, 0);

  yvt_term_set_scrollback(w.term(), 100);
  for (int i = 0; i < 30; i++) w.feed("x\r\n");
  EXPECT_EQ(w.vt()->scrollback_lines, 7);
  EXPECT_EQ(adj->upper, 30);
  EXPECT_EQ(adj->value, 7);
  gtk_adjustment_set_value(adj, 2);
  EXPECT_EQ(w.vt()->scrollback_offset, -5);
  yvt_term_scroll_lines(w.term(), 12);
  EXPECT_EQ(adj->value, 7);
  EXPECT_EQ(w.vt()->scrollback_offset, 0);
}

// With scrolling on output, output that pushes lines into the scrollback
// while the view is scrolled back brings the view to the bottom all the
// same.
TEST(YvtTermView, ScrollOnOutputReachesTheBottomPastNewLines) {
  TermWindow w;
  yvt_term_set_scrollback(w.term(), 100);
  for (int i = 0; i < 30; i++) w.feed("x\r\n");
  yvt_term_set_scroll_on_output(w.term(), 1);
  yvt_term_scroll_lines(w.term(), -3);
  ASSERT_EQ(w.vt()->scrollback_offset, -3);
  w.feed("1\r\n2\r\n3\r\n4\r\n5\r\n");
  EXPECT_EQ(w.vt()->scrollback_offset, 0);
  GtkAdjustment *adj = w.term()->adjustment;
  EXPECT_EQ(adj->value, adj->upper - adj->page_size);
  EXPECT_EQ(w.row(22), "5");
}

// Feeds the lines 0 to 59 into a terminal keeping 100 lines: 37 of them
// go into the scrollback. Gives the scrollback adjustment.
GtkAdjustment *sixty_numbered_lines(TermWindow *w) {
  yvt_term_set_scrollback(w->term(), 100);
  for (int i = 0; i < 60; i++) w->feed(std::to_string(i) + "\r\n");
  EXPECT_EQ(w->vt()->scrollback_lines, 37);
  return w->term()->adjustment;
}

// A smaller scrollback drops the oldest lines; a view scrolled back into
// them stops at the oldest line that is left.
TEST(YvtTermView, SmallerScrollbackKeepsTheViewInsideIt) {
  TermWindow w;
  GtkAdjustment *adj = sixty_numbered_lines(&w);
  gtk_adjustment_set_value(adj, 7);
  ASSERT_EQ(w.vt()->scrollback_offset, -30);
  yvt_term_set_scrollback(w.term(), 10);
  EXPECT_EQ(w.vt()->scrollback_lines, 10);
  EXPECT_EQ(w.vt()->scrollback_offset, -10);
  EXPECT_EQ(adj->value, 0);
  // The top row shows the oldest line left: 27 (lines 0 to 26 are gone).
  EXPECT_EQ(yvt_test::line_text(vt_list_index(&w.vt()->scrollback, 0)), "27");
  EXPECT_EQ(w.vt()->scrollback_old, -10);
}

// A value a caller writes outside the scrollback (below its top or past
// its bottom) shows the line it is nearest to, and the adjustment is put
// back there.
TEST(YvtTermView, AValueOutsideTheScrollbackShowsItsNearestEnd) {
  TermWindow w;
  GtkAdjustment *adj = sixty_numbered_lines(&w);
  vorla_test::expect_values_outside_show_the_nearest_end(
      adj, 0, 37, [&] { return w.vt()->scrollback_offset + 37; });
}

TEST(YvtTermView, GetBufferTakesARegionAndKeepsTheSelection) {
  TermWindow w;
  w.feed("hello world\r\nsecond");
  VtxState *vx = w.term()->vx;
  vx->selstartx = 1;
  vx->selendx = 3;
  vx->selection_type = VT_SELTYPE_CHAR;
  char *mine = vt_get_selection(vx, nullptr);
  int len = -1;
  char *text = yvt_term_get_buffer(w.term(), &len, VT_SELTYPE_CHAR, 6, 0, 3, 1);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(std::string(text, static_cast<size_t>(len)), "world\nsec");
  g_free(text);
  text = yvt_term_get_buffer(w.term(), nullptr, VT_SELTYPE_LINE, 3, 1, 3, 1);
  EXPECT_STREQ(text, "second\n");
  g_free(text);
  // The widget's own selection is as it was.
  EXPECT_EQ(vx->selection_data, mine);
  EXPECT_EQ(vx->selstartx, 1);
  EXPECT_EQ(vx->selendx, 3);
  EXPECT_EQ(vx->selection_type, VT_SELTYPE_CHAR);
}

TEST(YvtTermView, GetBufferColumnsFarPastTheLinesCostNoWalk) {
  TermWindow w;
  w.feed("hello world\r\nsecond");
  // A column far past a line's end reads as its end, and one far before
  // its start as its start; finding either must not walk every column in
  // between.
  const struct {
    int sx, sy, ex, ey;
    const char *text;
  } cases[] = {
      {G_MAXINT, 0, G_MAXINT, 1, "\nsecond\n"},
      {0, 0, G_MININT, 1, "hello world\n"},
      {G_MININT, 1, 0, 0, "hello world\n"},
  };
  for (const auto &c : cases) {
    GTimer *timer = g_timer_new();
    int len = -1;
    char *text = yvt_term_get_buffer(w.term(), &len, VT_SELTYPE_CHAR, c.sx, c.sy, c.ex, c.ey);
    double seconds = g_timer_elapsed(timer, nullptr);
    g_timer_destroy(timer);
    ASSERT_NE(text, nullptr) << c.sx << "," << c.sy << " " << c.ex << "," << c.ey;
    EXPECT_EQ(std::string(text, static_cast<size_t>(len)), c.text) << c.sx << " " << c.ex;
    g_free(text);
    EXPECT_LT(seconds, 0.2) << c.sx << "," << c.sy << " " << c.ex << "," << c.ey;
  }
}

TEST(YvtTermView, TitleChangesAreSignalled) {
  TermWindow w;
  struct Seen {
    int kind = -1;
    std::string title;
  } seen;
  gtk_signal_connect(GTK_OBJECT(w.widget()), "title_changed",
                     GTK_SIGNAL_FUNC(+[](GtkWidget *, int kind, const char *title, Seen *s) {
                       s->kind = kind;
                       s->title = title;
                     }),
                     &seen);
  w.feed("\033]2;hello\007");
  EXPECT_EQ(seen.kind, 2);
  EXPECT_EQ(seen.title, "hello");
  // A Latin-1 title reaches GTK in UTF-8.
  w.feed("\033]0;caf\xe9\007");
  EXPECT_EQ(seen.kind, 0);
  EXPECT_EQ(seen.title, "caf\xc3\xa9");
}

// The emulator keeps the first bytes of a long title; a UTF-8 title cut
// there inside a character still reaches GTK as the characters before
// the cut, not as Latin-1 read into every byte.
TEST(YvtTermView, ALongUtf8TitleIsCutBetweenCharacters) {
  TermWindow w;
  std::string seen;
  gtk_signal_connect(
      GTK_OBJECT(w.widget()), "title_changed",
      GTK_SIGNAL_FUNC(+[](GtkWidget *, int, const char *title, std::string *s) { *s = title; }),
      &seen);
  auto times = [](int n, const std::string &c) {
    std::string s;
    while (n-- > 0) s += c;
    return s;
  };
  const std::string e_acute = "\xc3\xa9", euro = "\xe2\x82\xac", smile = "\xf0\x9f\x98\x80";
  struct {
    std::string title, shown;
  } cases[] = {
      // "0;" and 96 bytes of the title are kept.
      {"a" + times(60, e_acute), "a" + times(47, e_acute)},
      {"ab" + times(40, euro), "ab" + times(31, euro)},
      {"a" + times(30, smile), "a" + times(23, smile)},
      {times(32, euro) + "more", times(32, euro)},
  };
  for (const auto &c : cases) {
    seen.clear();
    w.feed("\033]0;" + c.title + "\007");
    EXPECT_EQ(seen, c.shown) << c.title;
  }
}

// A handler of "title_changed" may destroy the terminal while the text
// that set the title is still being read, fed by the application or
// written by the child.
TEST(YvtTermView, AHandlerOfTitleChangedMayDestroyTheTerminal) {
  for (bool from_child : {false, true}) {
    TermWindow w;
    DestroyedByHandler destroy(&w, "title_changed");
    const std::string text = "before\033]2;bye\007after\r\nmore\r\n";
    if (from_child) {
      ASSERT_GT(w.run("printf '" + text + "'; sleep 5"), 0);
      vorla_test::run_until([](void *d) { return static_cast<DestroyedByHandler *>(d)->done(); },
                            &destroy, 5000);
    } else {
      w.feed(text);
    }
    EXPECT_TRUE(destroy.done()) << from_child;
  }
}

// An application's handler of an input event or of a paste may destroy
// the terminal's window and still leave the event to others (returning
// FALSE): the terminal's own handler then runs on a destroyed widget,
// which has nothing left to do, and starts no timer.
GdkEvent *event_for(YvtTerm *term, GdkEventType type) {
  GdkEvent *event = gdk_event_new(type);
  event->any.window = GDK_WINDOW(g_object_ref(term->term_window));
  event->focus_change.in = TRUE;
  if (type == GDK_KEY_PRESS) event->key.keyval = GDK_a;
  if (type == GDK_BUTTON_PRESS || type == GDK_BUTTON_RELEASE) event->button.button = 1;
  if (type == GDK_MOTION_NOTIFY) event->motion.y = -100;
  return event;
}

// The primary selection's text arrives at the terminal, as after a paste.
void paste_arrives(YvtTerm *term) {
  GtkSelectionData data = {};
  data.selection = GDK_SELECTION_PRIMARY;
  data.type = GDK_SELECTION_TYPE_STRING;
  data.format = 8;
  data.data = reinterpret_cast<guchar *>(const_cast<char *>("pasted"));
  data.length = 6;
  gtk_signal_emit_by_name(GTK_OBJECT(term), "selection_received", &data, GDK_CURRENT_TIME);
}

TEST(YvtTermView, AnEventHandlerMayDestroyTheTerminal) {
  const struct {
    const char *signal;
    GdkEventType type;  // GDK_NOTHING: a paste arrives
  } cases[] = {
      {"key_press_event", GDK_KEY_PRESS},
      {"button_press_event", GDK_BUTTON_PRESS},
      {"button_release_event", GDK_BUTTON_RELEASE},
      {"motion_notify_event", GDK_MOTION_NOTIFY},
      {"scroll_event", GDK_SCROLL},
      {"focus_in_event", GDK_FOCUS_CHANGE},
      {"selection_received", GDK_NOTHING},
  };
  for (const auto &c : cases) {
    TermWindow w;
    gtk_signal_connect_object(GTK_OBJECT(w.widget()), c.signal,
                              GTK_SIGNAL_FUNC(+[](GtkWidget *top) {
                                gtk_widget_destroy(top);
                                return FALSE;
                              }),
                              GTK_OBJECT(w.window()));
    YvtTerm *term = YVT_TERM(g_object_ref(w.widget()));
    // Selecting makes the release and the motion reach the selection.
    term->vx->selection_type = VT_SELTYPE_BYEND | VT_SELTYPE_MOVED | VT_SELTYPE_CHAR;
    if (c.type == GDK_NOTHING) {
      paste_arrives(term);
    } else {
      GdkEvent *event = event_for(term, c.type);
      gtk_widget_event(w.widget(), event);
      gdk_event_free(event);
    }
    w.forget_window();
    EXPECT_EQ(term->timeout_id, -1) << c.signal;
    g_object_unref(term);
  }
}

// The terminal owns the primary selection; a handler of its request or
// of its loss, run before the terminal's own, destroys the terminal: the
// terminal's own handler then leaves it alone.
TEST(YvtTermView, AHandlerOfThePrimarySelectionMayDestroyTheTerminal) {
  const char *signals[] = {"selection_get", "selection_clear_event"};
  for (const char *signal : signals) {
    SCOPED_TRACE(signal);
    TermWindow w;
    w.feed("hello");
    gtk_signal_connect_object(GTK_OBJECT(w.widget()), signal, GTK_SIGNAL_FUNC(+[](GtkWidget *top) {
                                gtk_widget_destroy(top);
                                return FALSE;
                              }),
                              GTK_OBJECT(w.window()));
    YvtTerm *term = YVT_TERM(g_object_ref(w.widget()));
    vorla_test::LogCapture log;
    ASSERT_TRUE(gtk_selection_owner_set(w.widget(), GDK_SELECTION_PRIMARY, GDK_CURRENT_TIME));
    GtkClipboard *primary = gtk_clipboard_get(GDK_SELECTION_PRIMARY);
    if (std::string(signal) == "selection_get")
      g_free(gtk_clipboard_wait_for_text(primary));
    else
      gtk_clipboard_set_text(primary, "another", -1);
    w.forget_window();
    EXPECT_EQ(term->vx, nullptr);
    EXPECT_FALSE(log.contains("failed"));
    g_object_unref(term);
  }
}

// The release that ends a selection claims the primary selection; the
// widget of the application that owned it learns of its loss at once,
// and its handler destroys the terminal. The release's handler then
// touches nothing of the terminal's.
TEST(YvtTermView, TheOwnerLosingThePrimarySelectionToAReleaseMayDestroyTheTerminal) {
  TermWindow w;
  w.feed("hello world");
  GtkWidget *owner = gtk_invisible_new();
  gtk_widget_realize(owner);
  ASSERT_TRUE(gtk_selection_owner_set(owner, GDK_SELECTION_PRIMARY, GDK_CURRENT_TIME));
  gtk_signal_connect_object(GTK_OBJECT(owner), "selection_clear_event",
                            GTK_SIGNAL_FUNC(+[](GtkWidget *top) {
                              gtk_widget_destroy(top);
                              return FALSE;
                            }),
                            GTK_OBJECT(w.window()));
  YvtTerm *term = YVT_TERM(g_object_ref(w.widget()));
  VtxState *vx = term->vx;
  vx->selected = 1;
  vx->selstartx = 0;
  vx->selstarty = 0;
  vx->selection_type = VT_SELTYPE_BYEND | VT_SELTYPE_MOVED | VT_SELTYPE_CHAR;
  GdkEvent *event = event_for(term, GDK_BUTTON_RELEASE);
  gtk_widget_event(w.widget(), event);
  gdk_event_free(event);
  w.forget_window();
  EXPECT_EQ(term->vx, nullptr);
  g_object_unref(term);
  gtk_widget_destroy(owner);
}

TEST(YvtTermView, MappingGivesTheKeyboardFocus) {
  TermWindow w;
  EXPECT_EQ(gtk_window_get_focus(GTK_WINDOW(w.window())), w.widget());
}

TEST(YvtTermView, NewWithSizeAsksForItsCellsAndAFontChangeKeepsTheGrid) {
  TermWindow w(yvt_term_new_with_size(100, 30));
  YvtTerm *term = w.term();
  GtkStyle *style = w.widget()->style;
  EXPECT_EQ(w.widget()->requisition.width, 2 * style->xthickness + 100 * term->charwidth + 2);
  EXPECT_EQ(w.widget()->requisition.height, 30 * term->charheight + 2 * style->ythickness);
  EXPECT_EQ(w.vt()->width, 100);
  EXPECT_EQ(w.vt()->height, 30);

  // The user makes the window smaller; a new font keeps that number of
  // cells.
  gtk_widget_set_size_request(w.widget(), 1, 1);
  gtk_window_resize(GTK_WINDOW(w.window()), 60 * term->charwidth + 2 * style->xthickness + 2,
                    20 * term->charheight + 2 * style->ythickness);
  vorla_test::run_until([](void *t) { return static_cast<YvtTerm *>(t)->vx->vt.width == 60; },
                        term);
  ASSERT_EQ(w.vt()->width, 60);
  gtk_widget_set_size_request(w.widget(), -1, -1);
  yvt_term_set_font_name(term, kDefaultFont);
  GtkRequisition req;
  gtk_widget_size_request(w.widget(), &req);
  EXPECT_EQ(req.width, 2 * style->xthickness + 60 * term->charwidth + 2);
  EXPECT_EQ(req.height, 20 * term->charheight + 2 * style->ythickness);
}

TEST(YvtTermView, NoCellsGiveTheSmallestGrid) {
  vorla_test::LogCapture log;
  GtkWidget *widget = yvt_term_new_with_size(0, 0);
  ASSERT_NE(widget, nullptr);
  EXPECT_FALSE(log.contains("failed"));
  TermWindow w(widget);
  YvtTerm *term = w.term();
  GtkStyle *style = widget->style;
  EXPECT_EQ(widget->requisition.width, 2 * style->xthickness + 8 * term->charwidth + 2);
  EXPECT_EQ(widget->requisition.height, 2 * term->charheight + 2 * style->ythickness);
}

// A grid asked for with a negative number of cells is refused as the
// constructor refuses it; one too large for any window asks for the
// largest window X makes, whose size still fits the requisition's ints.
TEST(YvtTermView, OutOfRangeGridsAreRefusedOrBounded) {
  constexpr int kLargestWindow = 32767;
  struct Case {
    int cols, rows;
    bool refused;
  } cases[] = {
      {-1, 24, true},        {80, -1, true},        {G_MININT, G_MININT, true},
      {G_MAXINT, 24, false}, {80, G_MAXINT, false}, {G_MAXINT, G_MAXINT, false},
  };
  for (const Case &c : cases) {
    vorla_test::LogCapture log;
    GtkWidget *widget = yvt_term_new();
    g_object_ref_sink(widget);
    YvtTerm *term = YVT_TERM(widget);
    GtkRequisition before, req;
    gtk_widget_size_request(widget, &before);
    yvt_term_set_size(term, c.cols, c.rows);
    gtk_widget_size_request(widget, &req);
    if (c.refused) {
      EXPECT_TRUE(log.contains("assertion `cols >= 0 && rows >= 0' failed")) << c.cols;
      EXPECT_EQ(req.width, before.width) << c.cols;
      EXPECT_EQ(req.height, before.height) << c.cols;
    } else {
      EXPECT_FALSE(log.contains("failed")) << c.cols;
      EXPECT_GT(req.width, 0) << c.cols;
      EXPECT_LE(req.width, kLargestWindow) << c.cols;
      EXPECT_GT(req.height, 0) << c.rows;
      EXPECT_LE(req.height, kLargestWindow) << c.rows;
      // The grid asked for as big as the largest window holds.
      if (c.cols == G_MAXINT) {
        EXPECT_GT(req.width, kLargestWindow - term->charwidth);
      }
      if (c.rows == G_MAXINT) {
        EXPECT_GT(req.height, kLargestWindow - term->charheight);
      }
    }
    gtk_widget_destroy(widget);
    g_object_unref(widget);
  }
}

// A terminal made with more cells than a window can show starts its
// emulator at the cells the largest window holds, rather than allocating
// the lines of the number asked for.
TEST(YvtTermView, NewWithSizeBeyondAnyWindowStartsAtTheLargestGrid) {
  struct Case {
    int cols, rows;
  } cases[] = {{G_MAXINT, 2}, {2, G_MAXINT}, {1 << 20, 3}};
  for (const Case &c : cases) {
    vorla_test::LogCapture log;
    GtkWidget *widget = yvt_term_new_with_size(c.cols, c.rows);
    ASSERT_NE(widget, nullptr);
    g_object_ref_sink(widget);
    YvtTerm *term = YVT_TERM(widget);
    VtTerminalState *vt = &term->vx->vt;
    // Eight pixels a cell, as the emulator's first size counts them.
    EXPECT_EQ(vt->width, std::min(c.cols, 32767 / 8)) << c.cols;
    EXPECT_EQ(vt->height, std::min(c.rows, 32767 / 8)) << c.rows;
    GtkRequisition req;
    gtk_widget_size_request(widget, &req);
    EXPECT_LE(req.width, 32767);
    EXPECT_LE(req.height, 32767);
    EXPECT_FALSE(log.contains("failed"));
    gtk_widget_destroy(widget);
    g_object_unref(widget);
  }
}

// The first size allocation comes before the widget is realized: the
// emulator takes the window's size all the same. Realized before it was
// ever allocated (to set its colours), it keeps its cells until then.
TEST(YvtTermView, TheFirstWindowSizeReachesTheEmulator) {
  GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWidget *widget = yvt_term_new();
  gtk_container_add(GTK_CONTAINER(window), widget);
  gtk_window_set_default_size(GTK_WINDOW(window), 700, 500);
  gtk_widget_realize(widget);
  EXPECT_EQ(YVT_TERM(widget)->vx->vt.width, 80);
  EXPECT_EQ(YVT_TERM(widget)->vx->vt.height, 24);
  // Unrealized again, it meets its first allocation unrealized, as a
  // widget shown at once does.
  gtk_widget_unrealize(widget);
  vorla_test::show_and_wait(window);
  YvtTerm *term = YVT_TERM(widget);
  int tw = 0, th = 0;
  gdk_drawable_get_size(term->term_window, &tw, &th);
  EXPECT_EQ(term->vx->vt.width, tw / term->charwidth);
  EXPECT_EQ(term->vx->vt.height, th / term->charheight);
  gtk_widget_destroy(window);
  vorla_test::process_events();
}

TEST(YvtTermView, TheTextLeavesTheFrameAroundItShowing) {
  TermWindow w;
  yvt_term_set_shadow_type(w.term(), GTK_SHADOW_OUT);
  vorla_test::process_events();
  GtkAllocation a = w.widget()->allocation;
  int xt = w.widget()->style->xthickness;
  ASSERT_GT(xt, 0);
  // The text window fits inside the frame, its margin on the left.
  int x = 0, y = 0, tw = 0, th = 0;
  gdk_window_get_position(w.term()->term_window, &x, &y);
  gdk_drawable_get_size(w.term()->term_window, &tw, &th);
  EXPECT_LE(x + tw, a.width - xt);
  // The right side of the frame is drawn like the bottom side, not
  // covered by the text's background.
  GdkPixbuf *shot = vorla_test::snapshot(w.widget());
  ASSERT_NE(shot, nullptr);
  EXPECT_EQ(yvt_test::pixel_at(shot, a.width - 1, a.height / 2),
            yvt_test::pixel_at(shot, a.width / 2, a.height - 1));
  EXPECT_NE(yvt_test::pixel_at(shot, a.width - 1, a.height / 2), 0xFFFFFFu);
  g_object_unref(shot);
}

TEST(YvtTermLook, DefaultFontAndItsBoldForm) {
  TermWindow w;
  ASSERT_NE(w.term()->font, nullptr);
  ASSERT_NE(w.term()->font_bold, nullptr);
  EXPECT_STREQ(gdk_x11_font_get_name(w.term()->font), kDefaultFont);
  EXPECT_STREQ(gdk_x11_font_get_name(w.term()->font_bold), kDefaultBold);
  EXPECT_EQ(w.term()->charwidth, 6);
  EXPECT_EQ(w.term()->charheight, 13);
}

// A terminal on another display, on a screen that is not its default
// one, draws its text there in its font loaded on that display, under a
// text cursor of that display.
TEST(YvtTermLook, OnAnotherDisplayTheTextIsDrawnInAFontOfThatDisplay) {
  GdkScreen *screen = vorla_test::second_display_screen();
  GdkDisplay *display = gdk_screen_get_display(screen);
  vorla_test::XErrors errors;
  {
    TermWindow w(yvt_term_new(), screen);
    w.feed("W  W");
    vorla_test::process_events();
    ASSERT_NE(w.term()->font, nullptr);
    EXPECT_EQ(gdk_font_get_display(w.term()->font), display);
    ASSERT_NE(w.term()->font_bold, nullptr);
    EXPECT_EQ(gdk_font_get_display(w.term()->font_bold), display);
    EXPECT_EQ(w.term()->charwidth, 6);
    GdkCursor *cursor = gdk_window_get_cursor(w.term()->term_window);
    ASSERT_NE(cursor, nullptr);
    EXPECT_EQ(gdk_cursor_get_display(cursor), display);
    GdkPixbuf *shot = w.grab_text();
    ASSERT_NE(shot, nullptr);
    guint32 blank = yvt_test::pixel_at(shot, w.term()->charwidth + 1, 1);
    EXPECT_LT(count_in_cell(shot, w.term(), 0, 0, blank),
              w.term()->charwidth * w.term()->charheight);
    EXPECT_LT(count_in_cell(shot, w.term(), 3, 0, blank),
              w.term()->charwidth * w.term()->charheight);
    g_object_unref(shot);
  }
  EXPECT_EQ(errors.seen(display), 0);
}

// A selecting drag there grabs the pointer there, and its release lets
// go of it there.
TEST(YvtTermLook, OnAnotherDisplayADragsGrabEndsWithItsRelease) {
  GdkDisplay *display = gdk_screen_get_display(vorla_test::second_display_screen());
  TermWindow w(yvt_term_new(), vorla_test::second_display_screen());
  w.feed("word");
  vorla_test::process_events();
  for (GdkEventType type : {GDK_BUTTON_PRESS, GDK_BUTTON_RELEASE}) {
    GdkEvent *event = gdk_event_new(type);
    event->button.window = GDK_WINDOW(g_object_ref(w.term()->term_window));
    event->button.button = 1;
    event->button.x = event->button.y = 2;
    if (type == GDK_BUTTON_RELEASE) event->button.state = GDK_BUTTON1_MASK;
    gtk_main_do_event(event);
    gdk_event_free(event);
    vorla_test::process_events();
    EXPECT_EQ(vorla_test::pointer_free(display), type == GDK_BUTTON_RELEASE);
  }
}

TEST(YvtTermLook, BoldBrightensTheFirstEightColoursOnly) {
  TermWindow w;
  w.feed("\033[1;31mX\033[0m\033[1mY\033[0mZ");
  GdkPixbuf *shot = w.grab_text();
  ASSERT_NE(shot, nullptr);
  // Bold red is colour 9, not colour 1.
  EXPECT_GT(count_in_cell(shot, w.term(), 0, 0, 0xFF5555), 0);
  EXPECT_EQ(count_in_cell(shot, w.term(), 0, 0, 0xAA0000), 0);
  // Bold in the default foreground keeps colour 16 (black), not 8.
  EXPECT_GT(count_in_cell(shot, w.term(), 1, 0, 0x000000), 0);
  EXPECT_EQ(count_in_cell(shot, w.term(), 1, 0, 0x555555), 0);
  g_object_unref(shot);
}

TEST(YvtTermLook, FontWithoutDashesHasNoBoldFormAndBoldIsDrawnTwice) {
  TermWindow w;
  yvt_term_set_font_name(w.term(), "fixed");
  vorla_test::process_events();
  EXPECT_EQ(w.term()->font_bold, nullptr);
  w.feed("l\033[1ml");
  GdkPixbuf *shot = w.grab_text();
  ASSERT_NE(shot, nullptr);
  int normal = count_in_cell(shot, w.term(), 0, 0, 0x000000);
  int bold = count_in_cell(shot, w.term(), 1, 0, 0x000000);
  EXPECT_GT(normal, 0);
  EXPECT_GT(bold, normal);
  g_object_unref(shot);
}

// A font whose characters differ in width still draws every character in
// its own cell, in the normal and in the bold font: a run is not laid out
// at the font's own advances.
TEST(YvtTermLook, AProportionalFontDrawsEachCharacterInItsCell) {
  TermWindow w;
  yvt_term_set_font_name(w.term(), "-adobe-helvetica-medium-r-normal--12-*-*-*-*-*-iso8859-1");
  vorla_test::process_events();
  ASSERT_NE(w.term()->font_bold, nullptr);
  ASSERT_GT(w.term()->charwidth, gdk_char_width(w.term()->font, 'l') + 2);
  w.feed("llllllll\r\n\033[1mllllllll\033[0m");
  GdkPixbuf *shot = w.grab_text();
  ASSERT_NE(shot, nullptr);
  for (int row = 0; row < 2; row++) {
    int first = count_in_cell(shot, w.term(), 0, row, 0x000000);
    EXPECT_GT(first, 0) << "row " << row;
    for (int col = 1; col < 8; col++)
      EXPECT_EQ(count_in_cell(shot, w.term(), col, row, 0x000000), first)
          << "row " << row << " column " << col;
  }
  g_object_unref(shot);
}

// A font of the ISO 10646 registry takes two bytes a character: each cell
// still shows its own character, the Latin-1 letters beyond ASCII too, in
// the normal and the bold font and under the cursor, as the Latin-1 form
// of the same font shows them.
TEST(YvtTermLook, AUnicodeFontShowsEachCellsCharacter) {
  const char *unicode = "-misc-fixed-medium-r-semicondensed--13-120-75-75-c-60-iso10646-1";
  std::vector<int> shown[2];
  for (int f = 0; f < 2; f++) {
    TermWindow w;
    yvt_term_set_font_name(w.term(), f ? unicode : kDefaultFont);
    vorla_test::process_events();
    ASSERT_NE(w.term()->font_bold, nullptr);
    w.feed("ab\xe9\xfc\r\n\033[1mab\xe9\xfc\033[0m\r\nx\b");
    GdkPixbuf *shot = w.grab_text();
    ASSERT_NE(shot, nullptr);
    for (int row = 0; row < 3; row++)
      for (int col = 0; col < (row < 2 ? 4 : 1); col++)
        shown[f].push_back(count_in_cell(shot, w.term(), col, row, 0x000000));
    g_object_unref(shot);
  }
  EXPECT_GT(shown[0][0], 0);
  EXPECT_EQ(shown[1], shown[0]);
}

// The line-drawing set shows in a Unicode font too, where its characters
// lie at their own codes rather than at the cells' 1 to 31, as it shows in
// the Latin-1 form of the same font.
TEST(YvtTermLook, AUnicodeFontShowsTheLineDrawingCharacters) {
  const char *unicode = "-misc-fixed-medium-r-semicondensed--13-120-75-75-c-60-iso10646-1";
  const std::string drawing = "`abcdefgijklmnopqrstuvwxyz{|}~";
  std::vector<int> shown[2];
  for (int f = 0; f < 2; f++) {
    TermWindow w;
    yvt_term_set_font_name(w.term(), f ? unicode : kDefaultFont);
    vorla_test::process_events();
    w.feed("\033(0" + drawing + "\033(B\r\n");
    GdkPixbuf *shot = w.grab_text();
    ASSERT_NE(shot, nullptr);
    for (size_t col = 0; col < drawing.size(); col++)
      shown[f].push_back(count_in_cell(shot, w.term(), int(col), 0, 0x000000));
    g_object_unref(shot);
  }
  for (size_t col = 0; col < drawing.size(); col++) EXPECT_GT(shown[0][col], 0) << col;
  EXPECT_EQ(shown[1], shown[0]);
}

TEST(YvtTermLook, AColourSchemeRecoloursTextDrawnAfterwards) {
  TermWindow w;
  w.feed("\033[31mA");
  gushort red[YVT_TERM_COLORS], green[YVT_TERM_COLORS], blue[YVT_TERM_COLORS];
  for (int i = 0; i < YVT_TERM_COLORS; i++) {
    red[i] = green[i] = blue[i] = i == 16 ? 0 : 0xFFFF;
  }
  red[1] = green[1] = 0;  // colour 1 becomes blue
  yvt_term_set_color_scheme(w.term(), red, green, blue);
  w.feed("\033[31mB");
  GdkPixbuf *shot = w.grab_text();
  EXPECT_GT(count_in_cell(shot, w.term(), 1, 0, 0x0000FF), 0);
  EXPECT_EQ(count_in_cell(shot, w.term(), 1, 0, 0xAA0000), 0);
  g_object_unref(shot);
}

// The application's colour scheme stays the terminal's when it is taken
// out of its window and added to another, which realizes it again.
TEST(YvtTermLook, AColourSchemeStaysWhenTheTerminalIsRealizedAgain) {
  TermWindow w;
  gushort red[YVT_TERM_COLORS], green[YVT_TERM_COLORS], blue[YVT_TERM_COLORS];
  for (int i = 0; i < YVT_TERM_COLORS; i++) red[i] = green[i] = blue[i] = 0xFFFF;
  green[17] = blue[17] = 0x4000;  // a red background
  red[1] = green[1] = 0;          // colour 1 is blue
  yvt_term_set_color_scheme(w.term(), red, green, blue);
  w.feed("\033[31mB");
  GtkWidget *other = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  g_object_ref(w.widget());
  gtk_container_remove(GTK_CONTAINER(w.window()), w.widget());
  gtk_container_add(GTK_CONTAINER(other), w.widget());
  g_object_unref(w.widget());
  vorla_test::show_and_wait(other);
  GdkPixbuf *shot = w.grab_text();
  ASSERT_NE(shot, nullptr);
  EXPECT_GT(count_in_cell(shot, w.term(), 0, 0, 0x0000FF), 0);
  EXPECT_EQ(
      yvt_test::pixel_at(shot, gdk_pixbuf_get_width(shot) - 1, gdk_pixbuf_get_height(shot) - 1),
      0xFF4040u);
  g_object_unref(shot);
  gtk_widget_destroy(other);
}

// On a screen with a colormap (8-bit PseudoColor) the frame's margin and
// the text window show the background in the colour the colormap holds
// for its pixel, the colour its cells are drawn in, and not GDK's nearest
// of a small colour cube of its own.
TEST(YvtTermLook, OnAColourMappedScreenTheBackgroundShowsItsAllocatedColour) {
  vorla_test::use_x_server(100, 8, 3);
  TermWindow w;
  gushort red[YVT_TERM_COLORS], green[YVT_TERM_COLORS], blue[YVT_TERM_COLORS];
  for (int i = 0; i < YVT_TERM_COLORS; i++) red[i] = green[i] = blue[i] = 0xFFFF;
  red[17] = 0xC8C8, green[17] = 0x6464, blue[17] = 0x3232;
  yvt_term_set_color_scheme(w.term(), red, green, blue);
  vorla_test::process_events();
  GdkColormap *colormap = gtk_widget_get_colormap(w.widget());
  GdkColor back;
  gdk_colormap_query_color(colormap, w.term()->colors[YVT_TERM_COLORS - 1], &back);
  const guint32 want =
      guint32(back.red >> 8) << 16 | guint32(back.green >> 8) << 8 | guint32(back.blue >> 8);
  ASSERT_EQ(want, 0xC86432u);
  int tx = 0, ty = 0, tw = 0, th = 0;
  gdk_window_get_position(w.term()->term_window, &tx, &ty);
  gdk_drawable_get_size(w.term()->term_window, &tw, &th);
  ASSERT_GT(tx, 0);
  const struct {
    GdkWindow *window;
    int x, y;
  } points[] = {{w.widget()->window, 0, 0},
                {w.widget()->window, tx + tw, ty + th},
                {w.term()->term_window, 0, 0},
                {w.term()->term_window, tw - 1, th - 1}};
  for (const auto &p : points)
    EXPECT_EQ(vorla_test::pixel_of(p.window, colormap, p.x, p.y), want) << p.x << "," << p.y;
}

TEST(YvtTermLook, BlinkingStartsOneTimerAndStopsWithTheCursorShown) {
  TermWindow w;
  YvtTerm *term = w.term();
  int id = term->timeout_id;
  ASSERT_NE(id, -1);
  yvt_term_set_blink(term, 1);
  EXPECT_EQ(term->timeout_id, id);
  yvt_term_set_blink(term, 0);
  EXPECT_EQ(term->timeout_id, -1);
  EXPECT_EQ(g_main_context_find_source_by_id(nullptr, static_cast<guint>(id)), nullptr);
  EXPECT_TRUE(term->cursor_visible);
  yvt_term_set_blink(term, 1);
  EXPECT_NE(term->timeout_id, -1);
}

// The blink timer flips the cursor within a few of its periods.
bool cursor_blinks(YvtTerm *term) {
  struct Flip {
    YvtTerm *term;
    int from;
  } flip = {term, static_cast<int>(term->blink_state)};
  return vorla_test::run_until(
      [](void *f) {
        auto *p = static_cast<Flip *>(f);
        return static_cast<int>(p->term->blink_state) != p->from;
      },
      &flip, 2000);
}

// The blink timer draws on the window: it goes with the window and comes
// back with the next one.
TEST(YvtTermLook, TheBlinkTimerGoesWithTheWindowAndComesBackWithTheNext) {
  TermWindow w;
  YvtTerm *term = w.term();
  ASSERT_NE(term->timeout_id, -1);
  guint blink = static_cast<guint>(term->timeout_id);
  g_object_ref(w.widget());
  gtk_container_remove(GTK_CONTAINER(w.window()), w.widget());
  ASSERT_FALSE(GTK_WIDGET_REALIZED(w.widget()));
  EXPECT_EQ(g_main_context_find_source_by_id(nullptr, blink), nullptr);
  gtk_container_add(GTK_CONTAINER(w.window()), w.widget());
  g_object_unref(w.widget());
  vorla_test::process_events();
  ASSERT_NE(term->timeout_id, -1);
  EXPECT_NE(g_main_context_find_source_by_id(nullptr, static_cast<guint>(term->timeout_id)),
            nullptr);
  // It blinks the cursor of the new window.
  EXPECT_TRUE(cursor_blinks(term));
}

// Blinking turned on while the terminal has no window arms no timer: there
// is no cursor to blink, and the timer would wake the process twice a
// second for nothing. The next window blinks as any new one does.
TEST(YvtTermLook, BlinkingTurnedOnWithoutAWindowWaitsForTheWindow) {
  const struct {
    const char *name;
    bool shown_before;
  } cases[] = {{"never shown", false}, {"taken off its window", true}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    GtkWidget *widget = yvt_term_new();
    g_object_ref_sink(widget);
    YvtTerm *term = YVT_TERM(widget);
    if (c.shown_before) {
      TermWindow w(widget);
      gtk_container_remove(GTK_CONTAINER(w.window()), widget);
    }
    ASSERT_FALSE(GTK_WIDGET_REALIZED(widget));
    yvt_term_set_blink(term, 0);
    yvt_term_set_blink(term, 1);
    EXPECT_EQ(term->timeout_id, -1);
    TermWindow again(widget);
    ASSERT_NE(term->timeout_id, -1);
    EXPECT_TRUE(cursor_blinks(term));
    g_object_unref(widget);
  }
}

// The focus gone, blinking turned off and on again arms no timer: the
// cursor blinks only with the focus, which starts the timer when it comes
// back.
TEST(YvtTermLook, BlinkingTurnedOnWithoutTheFocusWaitsForTheFocus) {
  TermWindow w;
  YvtTerm *term = w.term();
  auto focus = [&](bool in) {
    GdkEvent *event = gdk_event_new(GDK_FOCUS_CHANGE);
    event->focus_change.window = GDK_WINDOW(g_object_ref(w.window()->window));
    event->focus_change.in = static_cast<gint16>(in);
    gtk_widget_event(w.widget(), event);
    gdk_event_free(event);
  };
  focus(false);
  ASSERT_EQ(term->timeout_id, -1);
  yvt_term_set_blink(term, 0);
  yvt_term_set_blink(term, 1);
  EXPECT_EQ(term->timeout_id, -1);
  focus(true);
  ASSERT_NE(term->timeout_id, -1);
  EXPECT_TRUE(cursor_blinks(term));
}

// A terminal that lost the focus and is moved to another window arms no
// timer when its new window is made: it has not the focus there either.
TEST(YvtTermLook, ANewWindowWithoutTheFocusArmsNoBlink) {
  GtkWidget *widget = yvt_term_new();
  g_object_ref_sink(widget);
  YvtTerm *term = YVT_TERM(widget);
  {
    TermWindow w(widget);
    GdkEvent *event = gdk_event_new(GDK_FOCUS_CHANGE);
    event->focus_change.window = GDK_WINDOW(g_object_ref(w.window()->window));
    event->focus_change.in = FALSE;
    gtk_widget_event(widget, event);
    gdk_event_free(event);
    ASSERT_EQ(term->timeout_id, -1);
    gtk_container_remove(GTK_CONTAINER(w.window()), widget);
  }
  GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_container_add(GTK_CONTAINER(window), widget);
  gtk_widget_realize(widget);
  ASSERT_TRUE(GTK_WIDGET_REALIZED(widget));
  ASSERT_FALSE(term->focused);
  EXPECT_EQ(term->timeout_id, -1);
  gtk_widget_destroy(window);
  g_object_unref(widget);
}

// A hidden window shows no cursor: the blink goes on (its state flips)
// but draws nothing, while the shown window's blink draws.
TEST(YvtTermLook, TheBlinkOfAHiddenWindowDrawsNothing) {
  TermWindow w;
  YvtTerm *term = w.term();
  ASSERT_NE(term->timeout_id, -1);
  Display *display = GDK_WINDOW_XDISPLAY(w.widget()->window);
  struct Watch {
    YvtTerm *term;
    int last, flips;
  };
  // The requests sent while the cursor flips twice; the watch itself sends
  // none.
  auto requests_over_two_flips = [&]() -> unsigned long {
    XSync(display, False);
    Watch watch = {term, static_cast<int>(term->blink_state), 0};
    unsigned long before = NextRequest(display);
    guint look = g_timeout_add(
        20,
        [](gpointer p) -> gboolean {
          auto *watch = static_cast<Watch *>(p);
          if (static_cast<int>(watch->term->blink_state) != watch->last) {
            watch->last = watch->term->blink_state;
            if (++watch->flips == 2) gtk_main_quit();
          }
          return TRUE;
        },
        &watch);
    guint give_up = g_timeout_add(
        10000,
        [](gpointer) -> gboolean {
          gtk_main_quit();
          return FALSE;
        },
        nullptr);
    gtk_main();
    g_source_remove(look);
    if (watch.flips == 2) g_source_remove(give_up);  // else it has ended
    EXPECT_EQ(watch.flips, 2);
    return NextRequest(display) - before;
  };
  EXPECT_GE(requests_over_two_flips(), 2u);
  gtk_widget_hide(w.window());
  vorla_test::process_events();
  ASSERT_NE(term->timeout_id, -1);
  // A stray request of GDK's own may go out meanwhile; each drawn flip
  // takes several.
  EXPECT_LT(requests_over_two_flips(), 4u);
}

TEST(YvtTermLook, DestroyLeavesNoTimerRunning) {
  TermWindow w;
  YvtTerm *term = w.term();
  guint blink = static_cast<guint>(term->timeout_id);
  ASSERT_NE(term->timeout_id, -1);
  // A drag beyond the top of the window starts the selection scroll.
  term->vx->selection_type = VT_SELTYPE_BYEND | VT_SELTYPE_CHAR;
  GdkEvent *motion = gdk_event_new(GDK_MOTION_NOTIFY);
  motion->motion.window = GDK_WINDOW(g_object_ref(term->term_window));
  motion->motion.x = 5;
  motion->motion.y = -100;
  gtk_widget_event(w.widget(), motion);
  gdk_event_free(motion);
  auto *priv = static_cast<int *>(gtk_object_get_data(GTK_OBJECT(term), "_yvtprivate"));
  ASSERT_NE(priv, nullptr);
  guint scroll = static_cast<guint>(priv[0]);
  ASSERT_NE(priv[0], -1);
  w.destroy();
  EXPECT_EQ(g_main_context_find_source_by_id(nullptr, blink), nullptr);
  EXPECT_EQ(g_main_context_find_source_by_id(nullptr, scroll), nullptr);
}

TEST(YvtTermLook, BellFollowsItsSetting) {
  TermWindow w;
  EXPECT_TRUE(yvt_term_get_bell(w.term()));
  yvt_term_set_bell(w.term(), 0);
  EXPECT_FALSE(yvt_term_get_bell(w.term()));
  EXPECT_EQ(w.vt()->ring_bell, nullptr);
  yvt_term_set_bell(w.term(), 1);
  EXPECT_EQ(w.vt()->ring_bell, yvt_term_bell);
}

// The bell sounds on the display the terminal is shown on, and there
// only. Other test programs ring the shared server's bell too, so there
// it is counted at least once, and only the private display's count is
// exact.
TEST(YvtTermLook, TheBellSoundsOnTheTerminalsOwnDisplay) {
  GdkScreen *other = vorla_test::second_display_screen();
  GdkDisplay *displays[] = {gdk_display_get_default(), gdk_screen_get_display(other)};
  vorla_test::BellWatch first(gdk_display_get_name(displays[0]));
  vorla_test::BellWatch second(gdk_display_get_name(displays[1]));
  ASSERT_TRUE(first.ok() && second.ok());
  const struct {
    GdkScreen *screen;
    int first, second;
  } rows[] = {{gdk_screen_get_default(), 1, 0}, {other, 0, 1}};
  for (const auto &r : rows) {
    TermWindow w(yvt_term_new(), r.screen);
    first.rung();
    second.rung();
    w.feed("\007");
    for (GdkDisplay *d : displays) gdk_display_sync(d);
    EXPECT_GE(first.rung(), r.first) << gdk_screen_get_number(r.screen);
    EXPECT_EQ(second.rung(), r.second) << gdk_screen_get_number(r.screen);
  }
}

// Makes the caller's call on a terminal held past the destroy of its
// window or, in_handler, from a handler of "title_changed" that first
// destroys the window, as an application's handler that closes the window
// and goes on does (a handler of its own, connected after, would not run:
// the destroy disconnects the terminal's handlers). The call logs nothing
// and leaves no watch or timer behind, which would fire on the freed
// terminal within wait_ms.
template <typename Caller>
void call_on_a_destroyed_terminal(Caller *caller, bool in_handler, int wait_ms) {
  vorla_test::LogCapture log;
  {
    TermWindow w;
    caller->term = YVT_TERM(g_object_ref(w.term()));
    if (in_handler) {
      struct Handler {
        GtkWidget *window;
        Caller *caller;
        bool ran;
      } handler{w.window(), caller, false};
      gtk_signal_connect(GTK_OBJECT(w.widget()), "title_changed",
                         GTK_SIGNAL_FUNC(+[](GtkWidget *, int, const char *, Handler *h) {
                           gtk_widget_destroy(h->window);
                           h->caller->run();
                           h->ran = true;
                         }),
                         &handler);
      w.feed("\033]0;bye\007");
      EXPECT_TRUE(handler.ran);
      w.forget_window();
    } else {
      w.destroy();
      caller->run();
    }
  }
  g_object_unref(caller->term);
  vorla_test::run_until([](void *) { return false; }, nullptr, wait_ms);
  EXPECT_TRUE(log.records().empty());
}

// An application may hold its terminal past the destroy (its window was
// closed), or change the look in a handler that destroyed it. The look
// setters then do nothing: the emulator may be gone, and a blink timer
// started then would run after the terminal's end.
TEST(YvtTermLook, LookSettersOnADestroyedTerminalDoNothing) {
  enum Call { kBell, kGetBell, kFonts, kFontName, kBlink };
  struct Setter {
    Call call;
    YvtTerm *term = nullptr;
    void run() {
      switch (call) {
        case kBell: yvt_term_set_bell(term, 0); break;
        case kGetBell: EXPECT_FALSE(yvt_term_get_bell(term)); break;
        case kFonts: {
          GdkFont *font = gdk_font_load("fixed");
          ASSERT_NE(font, nullptr);
          yvt_term_set_fonts(term, font, nullptr);
          gdk_font_unref(font);
          break;
        }
        case kFontName: yvt_term_set_font_name(term, kDefaultFont); break;
        case kBlink:
          yvt_term_set_blink(term, 0);
          yvt_term_set_blink(term, 1);
          EXPECT_EQ(term->timeout_id, -1);
          break;
      }
    }
  };
  for (bool in_handler : {false, true}) {
    for (Call call : {kBell, kGetBell, kFonts, kFontName, kBlink}) {
      SCOPED_TRACE(testing::Message() << "call " << call << (in_handler ? " in a handler" : ""));
      Setter setter{call};
      call_on_a_destroyed_terminal(&setter, in_handler, 700);
    }
  }
}

// The terminal's other calls, on a terminal held past the destroy or
// called from a handler of the terminal that destroyed it: they do nothing
// and give the neutral value, and start no child, watch or timer that
// would run after the terminal's end. A second destroy is one of them.
TEST(YvtTermView, CallsOnADestroyedTerminalDoNothing) {
  enum Call {
    kSetSize,
    kReset,
    kForkpty,
    kKillChild,
    kClosePty,
    kFeed,
    kScrollback,
    kScrollPages,
    kScrollLines,
    kWordclass,
    kGetBuffer,
    kPointer,
    kColorScheme,
    kDefaultColors,
    kShadow,
    kBackground,
    kFlags,
    kDestroy,
    kCallCount
  };
  struct Caller {
    int call;
    YvtTerm *term = nullptr;
    void run() {
      switch (call) {
        case kSetSize: yvt_term_set_size(term, 40, 10); break;
        case kReset: yvt_term_reset(term, 1); break;
        case kForkpty: {
          int pid = yvt_term_forkpty(term, 0);
          if (pid == 0) _exit(0);
          EXPECT_EQ(pid, -1);
          EXPECT_EQ(term->input_id, -1);
          EXPECT_EQ(term->msg_id, -1);
          break;
        }
        case kKillChild: EXPECT_EQ(yvt_term_killchild(term, SIGTERM), -1); break;
        case kClosePty: EXPECT_EQ(yvt_term_closepty(term), -1); break;
        case kFeed: yvt_term_feed(term, "text\r\n", 6); break;
        case kScrollback: yvt_term_set_scrollback(term, 10); break;
        case kScrollPages:
          yvt_term_scroll_pages(term, -1);
          yvt_term_scroll_pages(term, 0);
          break;
        case kScrollLines: yvt_term_scroll_lines(term, -1); break;
        case kWordclass: {
          unsigned char classes[32] = {0xFF};
          yvt_term_set_wordclass(term, classes);
          break;
        }
        case kGetBuffer: {
          int len = 7;
          char *text = yvt_term_get_buffer(term, &len, VT_SELTYPE_LINE, 0, 0, 10, 0);
          EXPECT_EQ(text, nullptr);
          EXPECT_EQ(len, 0);
          g_free(text);
          break;
        }
        case kPointer:
          yvt_term_hide_pointer(term);
          yvt_term_show_pointer(term);
          break;
        case kColorScheme: {
          gushort c[YVT_TERM_COLORS] = {};
          yvt_term_set_color_scheme(term, c, c, c);
          break;
        }
        case kDefaultColors: yvt_term_set_default_color_scheme(term); break;
        case kShadow: yvt_term_set_shadow_type(term, GTK_SHADOW_IN); break;
        case kBackground: yvt_term_set_background(term, nullptr, 1, 1); break;
        case kFlags:
          yvt_term_set_scroll_on_keystroke(term, 1);
          yvt_term_set_scroll_on_output(term, 1);
          yvt_term_set_del_key_swap(term, 1);
          break;
        case kDestroy: gtk_object_destroy(GTK_OBJECT(term)); break;
      }
    }
  };
  for (bool in_handler : {false, true}) {
    for (int call = 0; call < kCallCount; call++) {
      SCOPED_TRACE(testing::Message() << "call " << call << (in_handler ? " in a handler" : ""));
      Caller caller{call};
      call_on_a_destroyed_terminal(&caller, in_handler, 300);
    }
  }
}

// A scrollbar's handler of the scrollback adjustment may destroy the
// terminal (its window closed) while output is shown or a paste sent: the
// steps after the emission then leave the destroyed terminal alone.
TEST(YvtTermView, AHandlerOfTheScrollbackMayDestroyTheTerminal) {
  const struct {
    const char *signal;
    bool paste;  // else output is fed
  } cases[] = {{"changed", false}, {"value_changed", false}, {"value_changed", true}};
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << c.signal << (c.paste ? " on a paste" : " on output"));
    vorla_test::LogCapture log;
    TermWindow w;
    YvtTerm *term = w.term();
    yvt_term_set_scroll_on_output(term, 1);
    yvt_term_set_scroll_on_keystroke(term, 1);
    // Scrolled back, the output or the paste moves the view to the bottom.
    for (int i = 0; i < 60; i++) w.feed("line\r\n");
    yvt_term_scroll_pages(term, -1);
    ASSERT_LT(term->vx->vt.scrollback_offset, 0);
    GtkObject *adjustment = GTK_OBJECT(g_object_ref(term->adjustment));
    {
      DestroyedByHandler destroy(&w, c.signal, adjustment);
      if (c.paste) {
        paste_arrives(term);
      } else {
        w.feed("more");
      }
      EXPECT_TRUE(destroy.done());
    }
    g_object_unref(adjustment);
    EXPECT_TRUE(log.records().empty());
  }
}

TEST(YvtTermLook, CapabilitiesAreTwoOrThree) {
  TermWindow w;
  int caps = yvt_term_get_capabilities(w.term());
  EXPECT_TRUE(caps == 2 || caps == 3) << caps;
}

// Has the terminal's whole window drawn again, now.
void redraw_now(TermWindow &w) {
  gtk_widget_queue_draw(w.widget());
  vorla_test::process_events();
  gdk_window_process_all_updates();
  vorla_test::process_events();
}

// A colour darkened to 190/256 in each channel, rounded.
guint32 shaded(guint32 rgb) {
  guint32 out = 0;
  for (int shift = 16; shift >= 0; shift -= 8)
    out |= guint32(((rgb >> shift) & 0xFF) * 190 / 256.0 + 0.5) << shift;
  return out;
}

// A one-colour image file in a scratch folder.
class ImageFile {
 public:
  explicit ImageFile(guint32 rgb) {
    dir_ = g_dir_make_tmp("yvt-image-XXXXXX", nullptr);
    path_ = std::string(dir_) + "/back.png";
    GdkPixbuf *pb = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, 16, 16);
    gdk_pixbuf_fill(pb, rgb << 8);
    gdk_pixbuf_save(pb, path_.c_str(), "png", nullptr, NULL);
    g_object_unref(pb);
  }
  ~ImageFile() {
    g_remove(path_.c_str());
    g_rmdir(dir_);
    g_free(dir_);
  }
  ImageFile(const ImageFile &) = delete;
  ImageFile &operator=(const ImageFile &) = delete;
  const char *path() const { return path_.c_str(); }

 private:
  gchar *dir_;
  std::string path_;
};

// Whether every pixel of a cell has the colour of its top left corner.
bool cell_is_plain(GdkPixbuf *pb, YvtTerm *term, int col, int row) {
  guint32 corner = yvt_test::pixel_at(pb, col * term->charwidth, row * term->charheight);
  return count_in_cell(pb, term, col, row, corner) == term->charwidth * term->charheight;
}

// The drawing callbacks draw nothing for cells outside every window: a
// column or row so far out that its pixel position wraps round to the
// window's first cell, no cells at all, or rows and offsets of the int's
// ends. The window keeps every pixel it had.
TEST(YvtTermView, DrawingCallbacksDrawNothingForCellsBeyondAnyWindow) {
  TermWindow w;
  YvtTerm *term = w.term();
  vorla_test::process_events();
  // The first column and row whose pixel position, times the cell size,
  // passes 2^32 and so lands in the window's first cell when wrapped.
  int wrap_col = static_cast<int>((G_GINT64_CONSTANT(1) << 32) / term->charwidth + 1);
  int wrap_row = static_cast<int>((G_GINT64_CONSTANT(1) << 32) / term->charheight + 1);
  const uint32_t shown = VTATTR_DEFAULT | VTATTR_REVERSE;
  char text[] = "MMMM";
  struct Call {
    const char *name;
    void (*draw)(YvtTerm *, int, int, char *, uint32_t);
  } calls[] = {
      {"column wrapping to the first",
       [](YvtTerm *t, int c, int, char *s, uint32_t a) { vt_draw_text(t, c, 0, s, 4, a); }},
      {"row wrapping to the first",
       [](YvtTerm *t, int, int r, char *s, uint32_t a) { vt_draw_text(t, 0, r, s, 4, a); }},
      {"the largest cell", [](YvtTerm *t, int, int, char *s,
                              uint32_t a) { vt_draw_text(t, G_MAXINT, G_MAXINT, s, 4, a); }},
      {"a negative count",
       [](YvtTerm *t, int, int, char *s, uint32_t a) { vt_draw_text(t, 0, 0, s, -1, a); }},
      {"a scroll of the largest rows",
       [](YvtTerm *t, int, int, char *, uint32_t) { vt_scroll_area(t, 0, G_MAXINT, G_MAXINT, 0); }},
      {"a scroll of the smallest rows",
       [](YvtTerm *t, int, int, char *, uint32_t) {
         vt_scroll_area(t, G_MININT, G_MININT, G_MININT, 0);
       }},
      {"a scroll from far below",
       [](YvtTerm *t, int, int, char *, uint32_t) { vt_scroll_area(t, 2, 3, G_MAXINT - 4, 0); }},
  };
  // The callbacks draw into a pixmap in place of the text window, of one
  // colour that no cell of the terminal has: what they draw is what
  // changes in it, whatever windows of other tests lie over the window.
  int width = 0, height = 0;
  gdk_drawable_get_size(term->term_window, &width, &height);
  GdkPixmap *pixmap = gdk_pixmap_new(term->term_window, width, height, -1);
  GdkGC *gc = gdk_gc_new(pixmap);
  GdkColor mark = {0, 0x1200, 0x3400, 0x5600};
  gdk_gc_set_rgb_fg_color(gc, &mark);
  GdkWindow *window = term->term_window;
  GdkColormap *colormap = gtk_widget_get_colormap(w.widget());
  for (const Call &c : calls) {
    gdk_draw_rectangle(pixmap, gc, TRUE, 0, 0, width, height);
    term->term_window = pixmap;
    c.draw(term, wrap_col, wrap_row, text, shown);
    term->term_window = window;
    GdkPixbuf *after =
        gdk_pixbuf_get_from_drawable(nullptr, pixmap, colormap, 0, 0, 0, 0, width, height);
    ASSERT_NE(after, nullptr);
    int changed = 0;
    for (int y = 0; y < height; y++)
      for (int x = 0; x < width; x++) changed += yvt_test::pixel_at(after, x, y) != 0x123456u;
    EXPECT_EQ(changed, 0) << c.name;
    g_object_unref(after);
  }
  g_object_unref(gc);
  g_object_unref(pixmap);
}

// Concealed text stays hidden whatever else its cell asks for: bold, which
// brightens the foreground the concealment took from the background,
// reverse, and a background image behind it.
TEST(YvtTermLook, ConcealedTextStaysHidden) {
  const char *cases[] = {
      "\033[1;8;41mXX",    // bold on a colour of the first eight
      "\033[1;7;8;31mXX",  // bold and reversed
      "\033[4;8;1;42mXX",  // underlined too
  };
  for (const char *text : cases) {
    TermWindow w;
    w.feed(std::string(text) + "\033[0m\r\n");
    GdkPixbuf *shot = w.grab_text();
    ASSERT_NE(shot, nullptr);
    EXPECT_TRUE(cell_is_plain(shot, w.term(), 0, 0)) << text + 1;
    g_object_unref(shot);
  }

  TermWindow w;
  if (!(yvt_term_get_capabilities(w.term()) & YVT_TERM_CAP_BACKGROUND))
    GTEST_SKIP() << "no image background on this visual";
  ImageFile image(0x3366CC);
  yvt_term_set_background(w.term(), image.path(), 0, 0);
  w.feed("\033[4;8mXX\033[0m\r\n");
  vorla_test::process_events();
  GdkPixbuf *shot = w.grab_text();
  ASSERT_NE(shot, nullptr);
  EXPECT_EQ(count_in_cell(shot, w.term(), 0, 0, 0x3366CC),
            w.term()->charwidth * w.term()->charheight);
  g_object_unref(shot);
}

TEST(YvtTermLook, BackgroundImageShowsBehindDefaultCellsAndIsLoadedOnce) {
  TermWindow w;
  YvtTerm *term = w.term();
  if (!(yvt_term_get_capabilities(term) & YVT_TERM_CAP_BACKGROUND))
    GTEST_SKIP() << "no image background on this visual";
  ImageFile image(0x3366CC);
  yvt_term_set_background(term, image.path(), 0, 0);
  w.feed("\033[42mG\033[0m");
  vorla_test::process_events();
  GdkPixmap *rendered = term->background;
  ASSERT_NE(rendered, nullptr);
  yvt_term_set_background(term, image.path(), 0, 0);
  vorla_test::process_events();
  EXPECT_EQ(term->background, rendered);
  GdkPixbuf *shot = w.grab_text();
  EXPECT_GT(count_in_cell(shot, term, 5, 5, 0x3366CC), 0);
  EXPECT_GT(count_in_cell(shot, term, 0, 0, 0x00AA00), 0);
  g_object_unref(shot);

  // Shaded, each channel is darkened to 190/256.
  yvt_term_set_background(term, image.path(), 0, 1);
  vorla_test::process_events();
  shot = w.grab_text();
  EXPECT_GT(count_in_cell(shot, term, 5, 5, shaded(0x3366CC)), 0);
  g_object_unref(shot);
}

// On another display, on a screen of another depth, the image is shown
// behind the text there, plain and shaded, with nothing of the default
// display's.
TEST(YvtTermLook, OnAnotherDisplayTheBackgroundImageIsShownThere) {
  GdkScreen *screen = vorla_test::second_display_screen();
  vorla_test::XErrors errors;
  vorla_test::LogCapture log;
  {
    TermWindow w(yvt_term_new(), screen);
    YvtTerm *term = w.term();
    if (!(yvt_term_get_capabilities(term) & YVT_TERM_CAP_BACKGROUND))
      GTEST_SKIP() << "no image background on this visual";
    ImageFile image(0xFF00FF);
    for (int shade : {0, 1}) {
      yvt_term_set_background(term, image.path(), 0, shade);
      redraw_now(w);
      GdkPixbuf *shot = w.grab_text();
      ASSERT_NE(shot, nullptr);
      // Both colours survive the 5 bits that 16 bits keep of red and blue.
      guint32 want = shade ? shaded(0xFF00FF) : 0xFF00FF;
      EXPECT_GT(count_in_cell(shot, term, 5, 5, want), 0) << "shaded " << shade;
      g_object_unref(shot);
    }
  }
  EXPECT_EQ(errors.seen(gdk_screen_get_display(screen)), 0);
  EXPECT_EQ(log.count(static_cast<GLogLevelFlags>(G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING)), 0u);
}

TEST(YvtTermLook, BackgroundMayBeGivenTheFileNameItHolds) {
  TermWindow w;
  YvtTerm *term = w.term();
  if (!(yvt_term_get_capabilities(term) & YVT_TERM_CAP_BACKGROUND))
    GTEST_SKIP() << "no image background on this visual";
  ImageFile image(0x3366CC);
  yvt_term_set_background(term, image.path(), 0, 0);
  // The caller hands back the widget's own text with only the shading
  // changed: the name stays the same.
  yvt_term_set_background(term, term->pixmap_file, 0, 1);
  ASSERT_NE(term->pixmap_file, nullptr);
  EXPECT_STREQ(term->pixmap_file, image.path());
  EXPECT_TRUE(term->shaded);
}

// The desktop's background: a pixmap of one colour named on the root
// window by _XROOTPMAP_ID, as desktop programs set it.
class DesktopBackground {
 public:
  explicit DesktopBackground(guint32 rgb) : DesktopBackground(rgb, rgb, None) {}
  // The right half of the desktop may have a colour of its own, and the
  // property may be set on another window than the root (one above the
  // terminal, which is found first), so that tests running at the same
  // time on the server do not meet.
  // The screen's root carries it when no window is given; the screen is
  // the default one unless another is given.
  DesktopBackground(guint32 rgb, guint32 right_rgb, Window on, GdkScreen *screen = nullptr)
      : screen_(screen != nullptr ? screen : gdk_screen_get_default()) {
    GdkWindow *root = gdk_screen_get_root_window(screen_);
    int w = 0, h = 0;
    gdk_drawable_get_size(root, &w, &h);
    pixmap_ = gdk_pixmap_new(root, w, h, -1);
    GdkGC *gc = gdk_gc_new(pixmap_);
    fill(gc, rgb, 0, w / 2, h);
    fill(gc, right_rgb, w / 2, w - w / 2, h);
    g_object_unref(gc);
    Display *d = GDK_SCREEN_XDISPLAY(screen_);
    window_ = on != None ? on : GDK_WINDOW_XID(root);
    Pixmap id = GDK_PIXMAP_XID(pixmap_);
    XChangeProperty(d, window_, XInternAtom(d, "_XROOTPMAP_ID", False), XA_PIXMAP, 32,
                    PropModeReplace, reinterpret_cast<unsigned char *>(&id), 1);
    XSync(d, False);
  }
  ~DesktopBackground() {
    Display *d = GDK_SCREEN_XDISPLAY(screen_);
    XDeleteProperty(d, window_, XInternAtom(d, "_XROOTPMAP_ID", False));
    XSync(d, False);
    g_object_unref(pixmap_);
  }
  DesktopBackground(const DesktopBackground &) = delete;
  DesktopBackground &operator=(const DesktopBackground &) = delete;

 private:
  void fill(GdkGC *gc, guint32 rgb, int x, int width, int height) {
    GdkColor c = {};
    c.red = static_cast<guint16>(((rgb >> 16) & 0xFF) * 257);
    c.green = static_cast<guint16>(((rgb >> 8) & 0xFF) * 257);
    c.blue = static_cast<guint16>((rgb & 0xFF) * 257);
    gdk_rgb_find_color(gdk_drawable_get_colormap(pixmap_), &c);
    gdk_gc_set_foreground(gc, &c);
    gdk_draw_rectangle(pixmap_, gc, TRUE, x, 0, width, height);
  }

  GdkScreen *screen_;
  GdkPixmap *pixmap_;
  Window window_;
};

// Moves the terminal's toplevel so that its text window's left edge is at
// least at root x, and redraws it there.
void move_and_redraw(TermWindow &w, int x, int y) {
  gtk_window_move(GTK_WINDOW(w.window()), x, y);
  struct Target {
    YvtTerm *term;
    int x;
  } target = {w.term(), x};
  vorla_test::run_until(
      [](void *d) {
        auto *t = static_cast<Target *>(d);
        int rx = 0, ry = 0;
        gdk_window_get_origin(t->term->term_window, &rx, &ry);
        return rx >= t->x && rx < t->x + 200;
      },
      &target);
  gtk_widget_queue_draw(w.widget());
  vorla_test::process_events();
  gdk_window_process_all_updates();
  vorla_test::process_events();
}

TEST(YvtTermLook, TransparencyShowsTheDesktopAndShadingFollowsTheWindow) {
  TermWindow w;
  YvtTerm *term = w.term();
  if (!(yvt_term_get_capabilities(term) & YVT_TERM_CAP_BACKGROUND))
    GTEST_SKIP() << "no transparency on this visual";
  DesktopBackground desktop(0xC08040);
  yvt_term_set_background(term, nullptr, 1, 0);
  vorla_test::process_events();
  GdkPixbuf *shot = w.grab_text();
  EXPECT_GT(count_in_cell(shot, term, 3, 3, 0xC08040), 0);
  g_object_unref(shot);

  yvt_term_set_background(term, nullptr, 1, 1);
  vorla_test::process_events();
  shot = w.grab_text();
  EXPECT_GT(count_in_cell(shot, term, 3, 3, shaded(0xC08040)), 0);
  g_object_unref(shot);
  int x = term->root_x;
  GdkPixmap *copy = term->background;
  ASSERT_NE(copy, nullptr);

  // Moved, the window takes a new shaded copy at the next expose.
  gtk_window_move(GTK_WINDOW(w.window()), 200, 150);
  vorla_test::run_until(
      [](void *t) {
        int rx = 0, ry = 0;
        gdk_window_get_origin(static_cast<YvtTerm *>(t)->term_window, &rx, &ry);
        return rx >= 200;
      },
      term);
  gtk_widget_queue_draw(w.widget());
  vorla_test::process_events();
  gdk_window_process_all_updates();
  vorla_test::process_events();
  EXPECT_NE(term->root_x, x);
}

// Each screen has its own desktop: transparent terminals on two screens of
// another display, and one on the default display, each show the
// background of their own screen's root, whichever drew first.
TEST(YvtTermLook, TransparentTerminalsOnSeveralScreensEachShowTheirOwnDesktop) {
  GdkScreen *other = vorla_test::second_display_screen();
  GdkDisplay *display = gdk_screen_get_display(other);
  struct Case {
    GdkScreen *screen;
    guint32 rgb;
  } cases[] = {{gdk_display_get_screen(display, 0), 0x00FFFF},
               {other, 0xFF00FF},  // its shaded colour survives 16 bits
               {gdk_screen_get_default(), 0xFFFF00}};
  vorla_test::XErrors errors;
  {
    std::vector<std::unique_ptr<TermWindow>> windows;
    std::vector<std::unique_ptr<DesktopBackground>> desktops;
    for (const Case &c : cases) {
      windows.push_back(std::make_unique<TermWindow>(yvt_term_new(), c.screen));
      TermWindow &w = *windows.back();
      if (!(yvt_term_get_capabilities(w.term()) & YVT_TERM_CAP_BACKGROUND))
        GTEST_SKIP() << "no transparency on this visual";
      // On the default display the toplevel carries it, away from the
      // other tests on that server.
      Window on = c.screen == gdk_screen_get_default() ? GDK_WINDOW_XID(w.window()->window) : None;
      desktops.push_back(std::make_unique<DesktopBackground>(c.rgb, c.rgb, on, c.screen));
      yvt_term_set_background(w.term(), nullptr, 1, 0);
      redraw_now(w);
    }
    for (size_t i = 0; i < windows.size(); i++) {
      TermWindow &w = *windows[i];
      EXPECT_EQ(w.term()->transparent, 1) << "screen " << i;
      GdkPixbuf *shot = w.grab_text();
      ASSERT_NE(shot, nullptr);
      EXPECT_GT(count_in_cell(shot, w.term(), 3, 3, cases[i].rgb), 0) << "screen " << i;
      g_object_unref(shot);
    }
    // Shaded, each shows its own desktop's shaded copy.
    for (size_t i = 0; i < windows.size(); i++) {
      TermWindow &w = *windows[i];
      yvt_term_set_background(w.term(), nullptr, 1, 1);
      redraw_now(w);
      GdkPixbuf *shot = w.grab_text();
      ASSERT_NE(shot, nullptr);
      EXPECT_GT(count_in_cell(shot, w.term(), 3, 3, shaded(cases[i].rgb)), 0)
          << "shaded, screen " << i;
      g_object_unref(shot);
    }
  }
  EXPECT_EQ(errors.seen(display), 0);
}

TEST(YvtTermLook, AnImageThatCannotBeLoadedFallsBackToTheDesktopWhereverTheWindowGoes) {
  TermWindow w;
  YvtTerm *term = w.term();
  if (!(yvt_term_get_capabilities(term) & YVT_TERM_CAP_BACKGROUND))
    GTEST_SKIP() << "no transparency on this visual";
  DesktopBackground desktop(0xC08040, 0x4080C0, GDK_WINDOW_XID(w.window()->window));
  int half = gdk_screen_width() / 2;
  move_and_redraw(w, 20, 20);
  yvt_term_set_background(term, "/nonexistent/yvt-back.png", 1, 1);
  vorla_test::process_events();
  gdk_window_process_all_updates();
  vorla_test::process_events();
  GdkPixbuf *shot = w.grab_text();
  EXPECT_GT(count_in_cell(shot, term, 3, 3, shaded(0xC08040)), 0);
  g_object_unref(shot);

  // Over the other half of the desktop the window shows that half.
  move_and_redraw(w, half + 20, 20);
  shot = w.grab_text();
  EXPECT_GT(count_in_cell(shot, term, 3, 3, shaded(0x4080C0)), 0);
  EXPECT_EQ(count_in_cell(shot, term, 3, 3, shaded(0xC08040)), 0);
  g_object_unref(shot);
}

// The desktop's pixmap may be one the application made itself: the
// terminal uses it as it is rather than wrapping the same pixmap again.
TEST(YvtTermLook, DesktopPixmapOfTheProcessItselfIsShownAsItIs) {
  TermWindow w;
  YvtTerm *term = w.term();
  if (!(yvt_term_get_capabilities(term) & YVT_TERM_CAP_BACKGROUND))
    GTEST_SKIP() << "no transparency on this visual";
  DesktopBackground desktop(0x40C080, 0x40C080, GDK_WINDOW_XID(w.window()->window));
  vorla_test::LogCapture log;
  yvt_term_set_background(term, nullptr, 1, 0);
  vorla_test::process_events();
  gdk_window_process_all_updates();
  vorla_test::process_events();
  GdkPixbuf *shot = w.grab_text();
  EXPECT_GT(count_in_cell(shot, term, 3, 3, 0x40C080), 0);
  g_object_unref(shot);
  for (const auto &r : log.records()) ADD_FAILURE() << r.domain << ": " << r.message;
}

// A window partly off the screen shows the shaded desktop where it is on
// it, and nothing fails for the part beyond the desktop's edge.
TEST(YvtTermLook, ShadedDesktopBehindAWindowPartlyOffTheScreen) {
  TermWindow w;
  YvtTerm *term = w.term();
  if (!(yvt_term_get_capabilities(term) & YVT_TERM_CAP_BACKGROUND))
    GTEST_SKIP() << "no transparency on this visual";
  DesktopBackground desktop(0xC08040, 0xC08040, GDK_WINDOW_XID(w.window()->window));
  vorla_test::LogCapture log;
  move_and_redraw(w, -100, 20);
  yvt_term_set_background(term, nullptr, 1, 1);
  vorla_test::process_events();
  gdk_window_process_all_updates();
  vorla_test::process_events();
  int rx = 0, ry = 0;
  gdk_window_get_origin(term->term_window, &rx, &ry);
  ASSERT_LT(rx, 0);
  GdkPixbuf *shot = w.grab_text();
  int col = (-rx) / term->charwidth + 3;
  EXPECT_GT(count_in_cell(shot, term, col, 3, shaded(0xC08040)), 0);
  g_object_unref(shot);
  EXPECT_EQ(log.count(static_cast<GLogLevelFlags>(G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING)), 0u);
  for (const auto &r : log.records()) ADD_FAILURE() << r.domain << ": " << r.message;
}

// Another client that names an id of its choice as the desktop's pixmap,
// on the terminal's toplevel (found before the root).
class DesktopLiar {
 public:
  explicit DesktopLiar(TermWindow &w)
      : w_(w), other_(XOpenDisplay(gdk_display_get_name(gdk_display_get_default()))) {
    top_ = GDK_WINDOW_XID(w.window()->window);
    if (other_ != nullptr) atom_ = XInternAtom(other_, "_XROOTPMAP_ID", False);
  }
  ~DesktopLiar() {
    if (other_ == nullptr) return;
    XDeleteProperty(other_, top_, atom_);
    XCloseDisplay(other_);
  }
  DesktopLiar(const DesktopLiar &) = delete;
  DesktopLiar &operator=(const DesktopLiar &) = delete;

  Display *display() { return other_; }
  Window top() const { return top_; }
  // Names the id, has the terminal draw its desktop background, and
  // expects it to take the id for no background, with nothing logged.
  void expect_none(XID id, int shaded, const std::string &what) {
    XChangeProperty(other_, top_, atom_, XA_PIXMAP, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char *>(&id), 1);
    XSync(other_, False);
    vorla_test::LogCapture log;
    yvt_term_set_background(w_.term(), nullptr, 1, shaded);
    gtk_widget_queue_draw(w_.widget());
    vorla_test::process_events();
    gdk_window_process_all_updates();
    vorla_test::process_events();
    EXPECT_EQ(w_.term()->transparent, 0) << what;
    for (const auto &r : log.records())
      ADD_FAILURE() << what << ": " << r.domain << ": " << r.message;
  }

 private:
  TermWindow &w_;
  Display *other_;
  Window top_ = None;
  Atom atom_ = None;
};

// Another client's desktop pixmap whose depth is not the window's cannot be
// copied or read as the window's pixels: the terminal takes it for no
// desktop background, as it takes a missing one, and GDK has nothing to
// complain of.
TEST(YvtTermLook, ADesktopPixmapOfAnotherDepthCountsAsNone) {
  TermWindow w;
  if (!(yvt_term_get_capabilities(w.term()) & YVT_TERM_CAP_BACKGROUND))
    GTEST_SKIP() << "no transparency on this visual";
  DesktopLiar liar(w);
  Display *other = liar.display();
  ASSERT_NE(other, nullptr);
  struct Case {
    unsigned int depth;
    int shaded;
  } cases[] = {{8, 0}, {8, 1}, {1, 0}, {1, 1}};
  for (const auto &c : cases) {
    Pixmap id = XCreatePixmap(other, DefaultRootWindow(other), 64, 64, c.depth);
    liar.expect_none(id, c.shaded,
                     "depth " + std::to_string(c.depth) + " shaded " + std::to_string(c.shaded));
    XFreePixmap(other, id);
  }
}

// The desktop window may be another client's window above the terminal (a
// window manager's frame or virtual root) that goes when its client ends;
// the window that carries the background then is found anew.
TEST(YvtTermLook, TheDesktopWindowIsFoundAgainWhenItsClientDestroysIt) {
  TermWindow w;
  YvtTerm *term = w.term();
  if (!(yvt_term_get_capabilities(term) & YVT_TERM_CAP_BACKGROUND))
    GTEST_SKIP() << "no transparency on this visual";
  Display *d = GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
  Window top = GDK_WINDOW_XID(w.window()->window);
  Display *other = XOpenDisplay(DisplayString(d));
  ASSERT_NE(other, nullptr);
  int width = DisplayWidth(other, DefaultScreen(other));
  int height = DisplayHeight(other, DefaultScreen(other));
  Window frame = XCreateSimpleWindow(other, DefaultRootWindow(other), 0, 0, width, height, 0, 0, 0);
  Pixmap pixmap = XCreatePixmap(other, frame, width, height, DefaultDepth(other, 0));
  GC gc = XCreateGC(other, pixmap, 0, nullptr);
  XSetForeground(other, gc, 0xC08040);
  XFillRectangle(other, pixmap, gc, 0, 0, width, height);
  XFreeGC(other, gc);
  XChangeProperty(other, frame, XInternAtom(other, "_XROOTPMAP_ID", False), XA_PIXMAP, 32,
                  PropModeReplace, reinterpret_cast<unsigned char *>(&pixmap), 1);
  XMapWindow(other, frame);
  XAddToSaveSet(other, top);
  XReparentWindow(other, top, frame, 20, 20);
  XSync(other, False);
  struct Parent {
    Display *d;
    Window top, parent;
  } is = {d, top, frame};
  auto has_parent = [](void *p) {
    auto *t = static_cast<Parent *>(p);
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int n = 0;
    if (!XQueryTree(t->d, t->top, &root, &parent, &children, &n)) return false;
    if (children != nullptr) XFree(children);
    return parent == t->parent;
  };
  ASSERT_TRUE(vorla_test::run_until(has_parent, &is));
  auto redraw = [&] {
    gtk_widget_queue_draw(w.widget());
    vorla_test::process_events();
    gdk_window_process_all_updates();
    vorla_test::process_events();
  };
  yvt_term_set_background(term, nullptr, 1, 0);
  redraw();
  GdkPixbuf *shot = w.grab_text();
  EXPECT_GT(count_in_cell(shot, term, 3, 3, 0xC08040), 0);
  g_object_unref(shot);

  // The frame's client ends: the frame goes and the terminal's window is
  // back on the root, which another window above the terminal now tells
  // the background of.
  XCloseDisplay(other);
  is.parent = DefaultRootWindow(d);
  ASSERT_TRUE(vorla_test::run_until(has_parent, &is));
  DesktopBackground desktop(0x4080C0, 0x4080C0, top);
  redraw();
  EXPECT_EQ(term->transparent, 1);
  shot = w.grab_text();
  EXPECT_GT(count_in_cell(shot, term, 3, 3, 0x4080C0), 0);
  g_object_unref(shot);
}

// Moved to another toplevel, under another window that tells the
// desktop's background, the terminal shows that background, plain or
// shaded, whether its window goes along or a new one is made.
TEST(YvtTermLook, TheDesktopFollowsTheTerminalToAnotherToplevel) {
  const struct {
    const char *name;
    bool shaded, readd;
  } cases[] = {{"reparented", false, false},
               {"reparented, shaded", true, false},
               {"taken out and added", false, true},
               {"taken out and added, shaded", true, true}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    TermWindow w;
    YvtTerm *term = w.term();
    if (!(yvt_term_get_capabilities(term) & YVT_TERM_CAP_BACKGROUND))
      GTEST_SKIP() << "no transparency on this visual";
    GtkWidget *other = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_move(GTK_WINDOW(other), 0, 0);
    vorla_test::show_and_wait(other);
    gtk_window_move(GTK_WINDOW(w.window()), 0, 0);
    vorla_test::process_events();
    {
      DesktopBackground here(0xC08040, 0xC08040, GDK_WINDOW_XID(w.window()->window));
      DesktopBackground there(0x4080C0, 0x4080C0, GDK_WINDOW_XID(other->window));
      yvt_term_set_background(term, nullptr, 1, c.shaded);
      vorla_test::process_events();
      GdkPixbuf *shot = w.grab_text();
      EXPECT_GT(count_in_cell(shot, term, 3, 3, c.shaded ? shaded(0xC08040) : 0xC08040), 0);
      g_object_unref(shot);

      if (c.readd) {
        g_object_ref(w.widget());
        gtk_container_remove(GTK_CONTAINER(w.window()), w.widget());
        gtk_container_add(GTK_CONTAINER(other), w.widget());
        g_object_unref(w.widget());
      } else {
        gtk_widget_reparent(w.widget(), other);
      }
      vorla_test::process_events();
      gdk_window_process_all_updates();
      vorla_test::process_events();
      shot = w.grab_text();
      EXPECT_GT(count_in_cell(shot, term, 3, 3, c.shaded ? shaded(0x4080C0) : 0x4080C0), 0);
      EXPECT_EQ(count_in_cell(shot, term, 3, 3, c.shaded ? shaded(0xC08040) : 0xC08040), 0);
      g_object_unref(shot);
    }
    gtk_widget_destroy(other);
  }
}

// _XROOTPMAP_ID may name a window instead of a pixmap: one of the
// terminal's own process or another client's. Neither is the desktop's
// background; the terminal takes it for none, without a warning.
TEST(YvtTermLook, ADesktopPropertyNamingAWindowCountsAsNone) {
  TermWindow w;
  if (!(yvt_term_get_capabilities(w.term()) & YVT_TERM_CAP_BACKGROUND))
    GTEST_SKIP() << "no transparency on this visual";
  DesktopLiar liar(w);
  Display *other = liar.display();
  ASSERT_NE(other, nullptr);
  Window foreign =
      XCreateSimpleWindow(other, DefaultRootWindow(other), 0, 0, 300, 300, 0, 0, 0xC08040);
  XMapWindow(other, foreign);
  liar.expect_none(liar.top(), 0, "own window");
  liar.expect_none(foreign, 0, "another client's window");
}

// The life cycles a terminal goes through in its window short of its end:
// each leaves it drawing its text and frame as before.
struct TermCycle {
  const char *name;
  void (*run)(TermWindow &w, GtkWidget *other);
};

void readd(GtkWidget *from, GtkWidget *to, GtkWidget *widget) {
  g_object_ref(widget);
  gtk_container_remove(GTK_CONTAINER(from), widget);
  vorla_test::process_events();
  gtk_container_add(GTK_CONTAINER(to), widget);
  g_object_unref(widget);
}

const TermCycle kTermCycles[] = {
    {"remove and add again",
     [](TermWindow &w, GtkWidget *) { readd(w.window(), w.window(), w.widget()); }},
    {"reparent to another toplevel",
     [](TermWindow &w, GtkWidget *other) {
       gtk_widget_reparent(w.widget(), other);
       vorla_test::process_events();
       gtk_widget_reparent(w.widget(), w.window());
     }},
    {"remove and add to another toplevel",
     [](TermWindow &w, GtkWidget *other) {
       readd(w.window(), other, w.widget());
       vorla_test::process_events();
       readd(other, w.window(), w.widget());
     }},
    {"hide and show",
     [](TermWindow &w, GtkWidget *) {
       gtk_widget_hide(w.widget());
       vorla_test::process_events();
       gtk_widget_show(w.widget());
     }},
    {"insensitive and back",
     [](TermWindow &w, GtkWidget *) {
       gtk_widget_set_sensitive(w.widget(), FALSE);
       vorla_test::process_events();
       gtk_widget_set_sensitive(w.widget(), TRUE);
     }},
    {"a new foreground in the style",
     [](TermWindow &w, GtkWidget *) {
       GdkColor blue = {0, 0, 0, 0xFFFF};
       gtk_widget_modify_fg(w.widget(), GTK_STATE_NORMAL, &blue);
     }},
    {"a new style",
     [](TermWindow &w, GtkWidget *) {
       GtkStyle *style = gtk_style_copy(w.widget()->style);
       gtk_widget_set_style(w.widget(), style);
       g_object_unref(style);
     }},
    {"new colours from the resource files",
     [](TermWindow &w, GtkWidget *) {
       gtk_widget_set_name(w.widget(), "cycled-term");
       gtk_rc_parse_string(
           "style \"cycled-term\" { fg[NORMAL] = \"#0000ff\" font_name = \"Sans 20\" }\n"
           "widget \"*.cycled-term\" style \"cycled-term\"\n");
       gtk_rc_reset_styles(gtk_widget_get_settings(w.widget()));
     }},
    {"a tiny allocation and back",
     [](TermWindow &w, GtkWidget *) {
       GtkAllocation old = w.widget()->allocation;
       for (int side : {0, 1}) {
         GtkAllocation a = {old.x, old.y, side, side};
         gtk_widget_size_allocate(w.widget(), &a);
         vorla_test::process_events();
       }
       gtk_widget_size_allocate(w.widget(), &old);
     }},
};

TEST(YvtTermCycles, EachCycleLeavesTheTerminalDrawnAsBefore) {
  ImageFile image(0x3366CC);
  for (bool with_image : {false, true})
    for (const TermCycle &cycle : kTermCycles) {
      SCOPED_TRACE(std::string(cycle.name) + (with_image ? ", on an image" : ""));
      TermWindow w;
      // Where the visual shows no image backgrounds, only the plain cycles run.
      if (with_image && !(yvt_term_get_capabilities(w.term()) & YVT_TERM_CAP_BACKGROUND)) continue;
      if (with_image) yvt_term_set_background(w.term(), image.path(), 0, 0);
      GtkWidget *other = gtk_window_new(GTK_WINDOW_TOPLEVEL);
      vorla_test::show_and_wait(other);
      yvt_term_set_shadow_type(w.term(), GTK_SHADOW_IN);
      w.feed("\033[31mred\033[0m text\r\n\033[44mblue\033[0m");
      vorla_test::process_events();
      GdkPixbuf *before = vorla_test::snapshot(w.widget());
      int cols = w.vt()->width, rows = w.vt()->height;
      cycle.run(w, other);
      vorla_test::process_events();
      GdkPixbuf *after = vorla_test::snapshot(w.widget());
      EXPECT_EQ(w.vt()->width, cols);
      EXPECT_EQ(w.vt()->height, rows);
      EXPECT_EQ(w.row(0), "red text");
      EXPECT_EQ(w.row(1), "blue");
      vorla_test::expect_same_picture(before, after);
      g_object_unref(before);
      g_object_unref(after);
      // It still answers the keyboard.
      w.capture();
      w.key(GDK_x);
      EXPECT_EQ(w.sent_within(2000), "x");
      gtk_widget_destroy(other);
    }
}

// Rows scrolled while another window covers part of the terminal: the
// parts that were covered are drawn where the scrolls take them, also
// when several scrolls follow one another before their exposes arrive.
// The picture on the screen is then the one a whole redraw gives.
TEST(YvtTermView, RowsScrolledWhileCoveredShowWhatAWholeRedrawShows) {
  // Each output scrolls once; the emulator takes them one at a time, as
  // it reads them from its child.
  const struct {
    const char *name;
    const char *before, *scroll, *after;
  } cases[] = {
      {"new lines at the bottom", "\033[8;1H", "new\r\n", ""},
      {"new lines in a scroll region", "\033[2;7r\033[7;1H", "new\n", "\033[r"},
      {"reverse index at the top", "\033[1;1H", "\033Mnew", ""},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    TermWindow w(yvt_term_new_with_size(30, 8));
    GdkScreen *screen = gdk_screen_get_default();
    gtk_window_move(GTK_WINDOW(w.window()), gdk_screen_get_width(screen) - 400, 60);
    for (int i = 0; i < 8; ++i) w.feed("line " + std::to_string(i) + " of the text\r\n");
    w.feed("last line");
    vorla_test::process_events();
    // A window over rows 2 to 4 of the text, from the fourth column on.
    GtkWidget *cover = gtk_window_new(GTK_WINDOW_POPUP);
    int x, y;
    gdk_window_get_origin(w.term()->term_window, &x, &y);
    int cw = w.term()->charwidth, ch = w.term()->charheight;
    gtk_window_move(GTK_WINDOW(cover), x + 3 * cw, y + 2 * ch);
    gtk_widget_set_size_request(cover, 8 * cw, 3 * ch);
    vorla_test::show_and_wait(cover);
    // The scrolls, one after another, with no event handled between.
    w.feed(c.before);
    for (int i = 0; i < 3; ++i) w.feed(c.scroll);
    w.feed(c.after);
    vorla_test::process_events();
    gtk_widget_destroy(cover);
    vorla_test::process_events();
    GdkPixbuf *shown = vorla_test::grab(w.widget());
    gtk_widget_queue_draw(w.widget());
    GdkPixbuf *whole = vorla_test::grab(w.widget());
    vorla_test::expect_same_picture(whole, shown);
    g_object_unref(shown);
    g_object_unref(whole);
  }
}

// A container may give the terminal no room, one pixel, one line or column,
// or less than it asks, with or without a shadow: the screen keeps at least
// one cell, the scrollback adjustment stays sound, text fed meanwhile is
// taken, and at the normal size again the screen shows as before.
TEST(YvtTermRoom, SmallAllocationsKeepTheScreenAndComeBack) {
  const std::string text = "\033[31mred\033[0m text\r\n\033[44mblue\033[0m and more on the line";
  for (GtkShadowType shadow : {GTK_SHADOW_NONE, GTK_SHADOW_IN}) {
    SCOPED_TRACE(shadow);
    GtkWidget *w = yvt_term_new();
    YvtTerm *term = YVT_TERM(w);
    yvt_term_set_shadow_type(term, shadow);
    vorla_test::TinyAllocations tiny(w);
    for (int i = 0; i < 60; ++i) yvt_term_feed(term, "line\r\n", 6);
    tiny.check_adjustments({term->adjustment});
    tiny.sweep([&] {
      yvt_term_feed(term, "\033[H\033[2J", 7);
      yvt_term_feed(term, text.data(), int(text.size()));
      EXPECT_GE(term->vx->vt.width, 1);
      EXPECT_GE(term->vx->vt.height, 1);
    });
  }
}

}  // namespace

// What an application finds in a terminal before it changes anything,
// whichever way it made it: the emulator, the grid, the flags, the
// watches and timers, the fonts, the adjustment, the bell and the word
// characters.
TEST(YvtTermFirstState, EveryWayOfMakingATerminalGivesTheSameFirstState) {
  struct Maker {
    const char *name;
    GtkWidget *(*make)();
  } makers[] = {
      {"yvt_term_new", [] { return yvt_term_new(); }},
      {"yvt_term_new_with_size", [] { return yvt_term_new_with_size(80, 24); }},
      {"gtk_widget_new", [] { return gtk_widget_new(yvt_term_get_type(), nullptr); }},
      {"gtk_object_new", [] { return GTK_WIDGET(gtk_object_new(yvt_term_get_type(), nullptr)); }},
  };
  for (const Maker &m : makers) {
    SCOPED_TRACE(m.name);
    GtkWidget *widget = m.make();
    g_object_ref_sink(widget);
    YvtTerm *term = YVT_TERM(widget);
    VtTerminalState *vt = &term->vx->vt;
    GtkAdjustment *adj = term->adjustment;
    ASSERT_NE(adj, nullptr);
    auto *priv = static_cast<int *>(gtk_object_get_data(GTK_OBJECT(term), "_yvtprivate"));
    ASSERT_NE(priv, nullptr);
    const struct {
      const char *field;
      int64_t value, first;
    } fields[] = {
        {"can focus", GTK_WIDGET_CAN_FOCUS(widget) ? 1 : 0, 1},
        {"width", vt->width, 80},
        {"height", vt->height, 24},
        {"scroll_top", vt->scroll_top, 0},
        {"scroll_bottom", vt->scroll_bottom, 23},
        {"cursor_x", vt->cursor_x, 0},
        {"cursor_y", vt->cursor_y, 0},
        {"attr", vt->attr, 0x02110000},
        {"mode", vt->mode, 0},
        {"scrollback_max", vt->scrollback_max, 50},
        {"scrollback_lines", vt->scrollback_lines, 0},
        {"scrollback_offset", vt->scrollback_offset, 0},
        {"child_pid", vt->child_pid, -1},
        {"child_fd", vt->child_fd, -1},
        {"key_fd", vt->key_fd, -1},
        {"bell", yvt_term_get_bell(term) ? 1 : 0, 1},
        {"shadow_type", term->shadow_type, GTK_SHADOW_NONE},
        {"input_id", term->input_id, -1},
        {"msg_id", term->msg_id, -1},
        {"timeout_id", term->timeout_id, -1},
        {"set_grid_size_pending", term->set_grid_size_pending, 1},
        {"grid_width", term->grid_width, 80},
        {"grid_height", term->grid_height, 24},
        {"fore_last", term->fore_last, -1},
        {"back_last", term->back_last, -1},
        {"cursor_visible", term->cursor_visible, 0},
        {"focused", term->focused, 1},
        {"blink_state", term->blink_state, 0},
        {"blink", term->blink, 1},
        {"exposing", term->exposing, 0},
        {"keystroke_scroll", term->keystroke_scroll, 0},
        {"output_scroll", term->output_scroll, 0},
        {"transparent", term->transparent, 0},
        {"shaded", term->shaded, 0},
        {"swap_del", term->swap_del, 0},
        {"charwidth", term->charwidth, 6},
        {"charheight", term->charheight, 13},
        {"adjustment value", int64_t(adj->value), 0},
        {"adjustment lower", int64_t(adj->lower), 0},
        {"adjustment upper", int64_t(adj->upper), 1},
        {"adjustment step", int64_t(adj->step_increment), 1},
        {"adjustment page", int64_t(adj->page_increment), 1},
        {"adjustment page size", int64_t(adj->page_size), 1},
        {"adjustment floating", g_object_is_floating(adj) ? 1 : 0, 0},
        {"selection-scroll timer", priv[0], -1},
    };
    for (const auto &f : fields) EXPECT_EQ(f.value, f.first) << f.field;
    const struct {
      const char *field;
      const void *value, *first;
    } pointers[] = {
        {"charset", vt->charset, nullptr},
        {"ring_bell", reinterpret_cast<const void *>(vt->ring_bell),
         reinterpret_cast<const void *>(yvt_term_bell)},
        {"user_data", vt->user_data, term},
        {"term_window", term->term_window, nullptr},
        {"color_ctx", term->color_ctx, nullptr},
        {"pixmap_file", term->pixmap_file, nullptr},
        {"background", term->background, nullptr},
        {"cursor_current", term->cursor_current, nullptr},
    };
    for (const auto &p : pointers) EXPECT_EQ(p.value, p.first) << p.field;
    EXPECT_NE(vt->change_title, nullptr);
    ASSERT_NE(term->font, nullptr);
    ASSERT_NE(term->font_bold, nullptr);
    EXPECT_STREQ(gdk_x11_font_get_name(term->font), kDefaultFont);
    EXPECT_STREQ(gdk_x11_font_get_name(term->font_bold), kDefaultBold);
    // Letters and digits of the C classification and '_' only.
    std::string words;
    for (int c = 1; c < 256; c++)
      if ((term->vx->wordclass[c >> 3] >> (c & 7)) & 1) words += static_cast<char>(c);
    EXPECT_EQ(words, "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ_abcdefghijklmnopqrstuvwxyz");
    gtk_widget_destroy(widget);
    g_object_unref(widget);
  }
}

// Realized, the terminal holds the built-in palette's eighteen colours,
// the I-beam pointer and one blink timer, and its GCs wait for their
// first colours.
TEST(YvtTermFirstState, ARealizedTerminalHoldsTheBuiltInPaletteAndOneBlinkTimer) {
  static const guint32 kPalette[YVT_TERM_COLORS] = {
      0x000000, 0xaa0000, 0x00aa00, 0xaa5500, 0x0000aa, 0xaa00aa, 0x00aaaa, 0xaaaaaa, 0x555555,
      0xff5555, 0x55ff55, 0xffff55, 0x5555ff, 0xff55ff, 0x55ffff, 0xffffff, 0x000000, 0xffffff};
  TermWindow w;
  YvtTerm *term = w.term();
  GdkColormap *colormap = gtk_widget_get_colormap(w.widget());
  for (int i = 0; i < YVT_TERM_COLORS; i++) {
    GdkColor c = {};
    gdk_colormap_query_color(colormap, term->colors[i], &c);
    EXPECT_EQ(guint32((c.red >> 8) << 16 | (c.green >> 8) << 8 | (c.blue >> 8)), kPalette[i])
        << "colour " << i;
  }
  ASSERT_NE(term->cursor_bar, nullptr);
  EXPECT_EQ(term->cursor_current, term->cursor_bar);
  EXPECT_EQ(gdk_cursor_get_cursor_type(term->cursor_bar), GDK_XTERM);
  EXPECT_NE(term->cursor_dot, nullptr);
  EXPECT_NE(term->timeout_id, -1);
  EXPECT_NE(term->scroll_gc, nullptr);
  EXPECT_NE(term->fore_gc, nullptr);
  EXPECT_NE(term->back_gc, nullptr);
}

// Text fed to a terminal before it is first shown is on the window when
// it appears, in its colours.
TEST(YvtTermFirstState, TextFedBeforeTheFirstShowingIsShown) {
  GtkWidget *widget = yvt_term_new();
  const char text[] = "\033[31mX\033[0m\r\nab";
  yvt_term_feed(YVT_TERM(widget), text, int(sizeof text - 1));
  TermWindow w(widget);
  EXPECT_EQ(w.row(0), "X");
  EXPECT_EQ(w.row(1), "ab");
  GdkPixbuf *shot = w.grab_text();
  ASSERT_NE(shot, nullptr);
  EXPECT_GT(count_in_cell(shot, w.term(), 0, 0, 0xAA0000), 0);
  EXPECT_GT(count_in_cell(shot, w.term(), 0, 1, 0x000000), 0);
  EXPECT_GT(count_in_cell(shot, w.term(), 1, 1, 0x000000), 0);
  g_object_unref(shot);
}

namespace {

// Resizes the terminal's toplevel, as a user dragging its corner does, to
// the cells given, and waits for the emulator to take the new size.
void resize_toplevel(TermWindow &w, int cols, int rows) {
  YvtTerm *term = w.term();
  GtkStyle *style = w.widget()->style;
  gtk_widget_set_size_request(w.widget(), 1, 1);
  gtk_window_resize(GTK_WINDOW(w.window()), cols * term->charwidth + 2 * style->xthickness + 2,
                    rows * term->charheight + 2 * style->ythickness);
  struct Want {
    VtTerminalState *vt;
    int cols, rows;
  } want = {w.vt(), cols, rows};
  vorla_test::run_until(
      [](void *p) {
        auto *want = static_cast<Want *>(p);
        return want->vt->width == want->cols && want->vt->height == want->rows;
      },
      &want);
  vorla_test::process_events();
}

// A line widened by a resize, on the screen or coming back from the
// scrollback, or a scrollback line of the narrower width shown in the
// wider window, shows in its new columns what the same text shows on a
// terminal made at that width: blanks in the colours of its last cell,
// without the underline or reverse video of the text there.
TEST(YvtTermResize, WidenedLinesShowWhatAFreshTerminalShows) {
  const struct {
    const char *name, *sgr;
    int rows, new_rows;
    bool scrolled_back;
  } cases[] = {
      {"underlined, on the screen", "\033[4m", 6, 6, false},
      {"reversed, on the screen", "\033[7m", 6, 6, false},
      {"underlined, from the scrollback", "\033[4m", 3, 6, false},
      {"reversed, from the scrollback", "\033[7m", 3, 6, false},
      {"underlined, in the scrollback", "\033[4m", 3, 3, true},
      {"reversed, in the scrollback", "\033[7m", 3, 3, true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    // The line fills the narrow width to its last column.
    const std::string text = std::string(c.sgr) + std::string(30, 'x') + "\033[0m\r\n\r\n\r\n";
    TermWindow resized(yvt_term_new_with_size(30, c.rows));
    resized.feed(text);
    resize_toplevel(resized, 40, c.new_rows);
    ASSERT_EQ(resized.vt()->width, 40);
    TermWindow fresh(yvt_term_new_with_size(40, c.new_rows));
    fresh.feed(text);
    // Scrolled back, the first row shows the scrollback's one line.
    for (TermWindow *w : {&resized, &fresh})
      if (c.scrolled_back) gtk_adjustment_set_value(w->term()->adjustment, 0);
    vorla_test::process_events();
    // The first row: the cursor is on neither's.
    GdkPixbuf *a = resized.grab_text(), *b = fresh.grab_text();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    int ch = resized.term()->charheight,
        w = std::min(gdk_pixbuf_get_width(a), gdk_pixbuf_get_width(b));
    GdkPixbuf *ra = gdk_pixbuf_new_subpixbuf(a, 0, 0, w, ch);
    GdkPixbuf *rb = gdk_pixbuf_new_subpixbuf(b, 0, 0, w, ch);
    EXPECT_EQ(vorla_test::differing_pixels(ra, rb), 0);
    g_object_unref(ra);
    g_object_unref(rb);
    g_object_unref(a);
    g_object_unref(b);
  }
}

// The child learns each new size once: its SIGWINCH handler reads the
// size from its side of the pty, after every resize of the toplevel and
// of the grid asked for, and a resize to the same size tells it nothing.
TEST(YvtTermResize, TheChildIsToldEachNewSizeOnce) {
  // The child's log, removed however the test ends.
  struct Log {
    char dir[32] = "/tmp/yvt-winch-XXXXXX";
    std::string path;
    Log() { path = std::string(g_mkdtemp(dir) ? dir : "/nonexistent") + "/sizes"; }
    ~Log() {
      g_unlink(path.c_str());
      g_rmdir(dir);
    }
  } logfile;
  const std::string &log = logfile.path;
  TermWindow w(yvt_term_new_with_size(30, 8));
  ASSERT_GT(w.run("n=0; trap 'n=$((n+1)); echo \"$n $(stty size)\" >> " + log +
                  "' WINCH; echo ready; while :; do sleep 0.02; done"),
            0);
  ASSERT_TRUE(w.wait_for_text(0, "ready"));
  auto sizes = [&] {
    gchar *text = nullptr;
    g_file_get_contents(log.c_str(), &text, nullptr, nullptr);
    std::string out = text ? text : "";
    g_free(text);
    return out;
  };
  auto wait_for = [&](const std::string &want) {
    gint64 end = g_get_monotonic_time() + 5 * G_USEC_PER_SEC;
    while (sizes() != want && g_get_monotonic_time() < end) {
      vorla_test::process_events();
      g_usleep(5000);
    }
    return sizes();
  };
  std::string want;
  int n = 0;
  const int steps[][2] = {{12, 3}, {40, 12}, {40, 12}, {1, 1}, {13, 1}, {30, 8}};
  int cols = 30, rows = 8;
  for (const auto &s : steps) {
    resize_toplevel(w, s[0], s[1]);
    if (s[0] != cols || s[1] != rows)
      want += std::to_string(++n) + " " + std::to_string(s[1]) + " " + std::to_string(s[0]) + "\n";
    cols = s[0];
    rows = s[1];
    EXPECT_EQ(wait_for(want), want) << s[0] << "x" << s[1];
  }
  yvt_term_set_size(w.term(), 50, 14);
  gtk_widget_set_size_request(w.widget(), -1, -1);
  want += std::to_string(++n) + " 14 50\n";
  EXPECT_EQ(wait_for(want), want);
  // Nothing more comes.
  g_usleep(200 * 1000);
  vorla_test::process_events();
  EXPECT_EQ(sizes(), want);
  vt_killchild(w.vt(), SIGKILL);
  EXPECT_TRUE(w.wait_for_death());
}

}  // namespace

// What the text window shows on the server.
GdkPixbuf *window_pixels(YvtTerm *term) {
  gdk_display_sync(gdk_drawable_get_display(term->term_window));
  int w = 0, h = 0;
  gdk_drawable_get_size(term->term_window, &w, &h);
  return gdk_pixbuf_get_from_drawable(nullptr, term->term_window,
                                      gtk_widget_get_colormap(GTK_WIDGET(term)), 0, 0, 0, 0, w, h);
}

// Two pictures alike, pixel for pixel; the second is let go.
void expect_same_picture(GdkPixbuf *want, GdkPixbuf *got) {
  ASSERT_NE(want, nullptr);
  ASSERT_NE(got, nullptr);
  int x = 0, y = 0;
  EXPECT_EQ(vorla_test::differing_pixels(want, got, 0, &x, &y), 0) << "first at " << x << "," << y;
  g_object_unref(got);
}

// What the text window shows against what a full redraw gives: nothing
// drawn before a change may stay on the window after it.
void expect_nothing_stale(TermWindow &w) {
  GdkPixbuf *shown = window_pixels(w.term());
  gdk_window_invalidate_rect(w.term()->term_window, nullptr, TRUE);
  vorla_test::process_events();
  expect_same_picture(shown, window_pixels(w.term()));
  if (shown != nullptr) g_object_unref(shown);
}

// Each look setting changed and changed back while the terminal shows
// coloured text: on the main screen, scrolled back with a selection, and
// on the alternate screen. Neither change leaves anything stale on the
// window, the view and the selection stay, and once back the terminal
// shows the first picture.
TEST(YvtTermLook, EachSettingChangedAndBackShowsTheFirstPicture) {
  // Windows of other tests, beside it on the shared server, would cover
  // the pixels read from the window.
  vorla_test::use_x_server(100, 24);
  enum State { kMain, kScrolledBackWithSelection, kAlternate };
  for (State state : {kMain, kScrolledBackWithSelection, kAlternate}) {
    SCOPED_TRACE(testing::Message() << "state " << state);
    TermWindow w;
    YvtTerm *term = w.term();
    yvt_term_set_blink(term, 0);
    std::string text;
    for (int i = 0; i < 60; i++)
      text += "\033[3" + std::to_string(i % 8) + "mline " + std::to_string(i) + "\033[0m\r\n";
    w.feed(text);
    if (state == kAlternate) w.feed("\033[?1049h\033[44mthe alternate screen\033[0m");
    vorla_test::process_events();
    if (state == kScrolledBackWithSelection) {
      yvt_term_scroll_lines(term, -10);
      VtxState *vx = term->vx;
      vx->selstartx = 2;
      vx->selstarty = -2;
      vx->selendx = 6;
      vx->selendy = 3;
      vx->selection_type = 0;
      vx->selected = 1;
      vt_fix_selection(vx);
      vt_draw_selection(vx);
      vorla_test::process_events();
      ASSERT_LT(w.vt()->scrollback_offset, 0);
    }
    const bool can_background = (yvt_term_get_capabilities(term) & YVT_TERM_CAP_BACKGROUND) != 0;
    ImageFile image(0x3366CC);
    gushort red[18], green[18], blue[18];
    for (int i = 0; i < 18; i++) {
      red[i] = gushort(i * 3000);
      green[i] = gushort(65535 - i * 3000);
      blue[i] = 0x8000;
    }
    struct {
      const char *name;
      bool background;  // needs image backgrounds
      std::function<void()> set, back;
    } cases[] = {
        {"colour scheme", false, [&] { yvt_term_set_color_scheme(term, red, green, blue); },
         [&] { yvt_term_set_default_color_scheme(term); }},
        {"the same colour scheme", false, [&] { yvt_term_set_default_color_scheme(term); }, [] {}},
        {"image", true, [&] { yvt_term_set_background(term, image.path(), 0, 0); },
         [&] { yvt_term_set_background(term, nullptr, 0, 0); }},
        {"shaded image", true, [&] { yvt_term_set_background(term, image.path(), 0, 1); },
         [&] { yvt_term_set_background(term, nullptr, 0, 0); }},
        {"shadow", false, [&] { yvt_term_set_shadow_type(term, GTK_SHADOW_IN); },
         [&] { yvt_term_set_shadow_type(term, GTK_SHADOW_NONE); }},
        {"blink", false, [&] { yvt_term_set_blink(term, 1); },
         [&] { yvt_term_set_blink(term, 0); }},
        {"longer scrollback", false, [&] { yvt_term_set_scrollback(term, 5000); },
         [&] { yvt_term_set_scrollback(term, 1000); }},
        {"the same font", false, [&] { yvt_term_set_font_name(term, kDefaultFont); }, [] {}},
    };
    const int offset = w.vt()->scrollback_offset;
    const int selected = term->vx->selected;
    GdkPixbuf *first = w.grab_text();
    ASSERT_NE(first, nullptr);
    for (auto &c : cases) {
      SCOPED_TRACE(c.name);
      if (c.background && !can_background) continue;
      c.set();
      vorla_test::process_events();
      expect_nothing_stale(w);
      c.back();
      vorla_test::process_events();
      expect_nothing_stale(w);
      EXPECT_EQ(w.vt()->scrollback_offset, offset);
      EXPECT_EQ(term->vx->selected, selected);
      expect_same_picture(first, w.grab_text());
    }
    g_object_unref(first);
  }
}
