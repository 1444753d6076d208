// The application bar: its status stack, its layout, and the prompt of the
// interactive bar typed into with real key events.

#include "vorla-appbar.h"

#include <gtest/gtest.h>

#include "app-test.h"
#include "second-display.h"
#include "vorla-preferences.h"
#include "widget-test.h"
// On the server kept for tests run one at a time: a test counts the bells,
// and the server's bell is one for all its clients.
#include "x-pointer.h"

namespace {

using vorla_test::LogCapture;
using vorla_test::send_key;

class AppBarTest : public vorla_test::WidgetTest {
 protected:
  void TearDown() override {
    if (window_) vorla_test::destroy(window_);
    WidgetTest::TearDown();
  }
  VorlaAppBar *shown_bar(gboolean progress, gboolean status, VorlaPreferencesType mode,
                         GdkScreen *screen = nullptr) {
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    if (screen) gtk_window_set_screen(GTK_WINDOW(window_), screen);
    // A border leaves some of the window itself to be drawn, which is what
    // show_and_wait waits for.
    gtk_container_set_border_width(GTK_CONTAINER(window_), 2);
    GtkWidget *bar = vorla_appbar_new(progress, status, mode);
    gtk_container_add(GTK_CONTAINER(window_), bar);
    vorla_test::show_and_wait(window_);
    return VORLA_APPBAR(bar);
  }
  static std::string shown(VorlaAppBar *bar) {
    if (GTK_IS_ENTRY(bar->status)) return gtk_entry_get_text(GTK_ENTRY(bar->status));
    return gtk_label_get_text(GTK_LABEL(bar->status));
  }
  GtkWidget *window_ = nullptr;
};

void count_signal(GtkWidget *, gpointer count) { ++*static_cast<int *>(count); }

TEST_F(AppBarTest, StackShowsNewestThenDefaultThenNothing) {
  for (VorlaPreferencesType mode : {VORLA_PREFERENCES_NEVER, VORLA_PREFERENCES_ALWAYS}) {
    VorlaAppBar *bar = shown_bar(FALSE, TRUE, mode);
    vorla_appbar_push(bar, "A");
    vorla_appbar_push(bar, "B");
    EXPECT_EQ(shown(bar), "B");
    vorla_appbar_pop(bar);
    EXPECT_EQ(shown(bar), "A");
    vorla_appbar_pop(bar);
    EXPECT_EQ(shown(bar), "");
    vorla_appbar_set_default(bar, "Ready");
    EXPECT_EQ(shown(bar), "Ready");
    vorla_appbar_push(bar, "C");
    vorla_appbar_set_status(bar, "direct");
    EXPECT_EQ(shown(bar), "direct");
    vorla_appbar_refresh(bar);
    EXPECT_EQ(shown(bar), "C");
    vorla_appbar_clear_stack(bar);
    EXPECT_EQ(shown(bar), "Ready");
    vorla_appbar_pop(bar);  // an empty stack stays empty
    EXPECT_EQ(shown(bar), "Ready");
    vorla_test::destroy(window_);
    window_ = nullptr;
  }
}

TEST_F(AppBarTest, PromptTakesAnswerAfterItAndGuardsItself) {
  VorlaAppBar *bar = shown_bar(FALSE, TRUE, VORLA_PREFERENCES_ALWAYS);
  vorla_appbar_push(bar, "Working");
  int responses = 0;
  g_signal_connect(bar, "user_response", G_CALLBACK(count_signal), &responses);
  vorla_appbar_set_prompt(bar, "Name:", FALSE);
  GtkEntry *entry = GTK_ENTRY(bar->status);
  EXPECT_STREQ(gtk_entry_get_text(entry), "Name:  ");
  EXPECT_EQ(gtk_editable_get_position(GTK_EDITABLE(entry)), 7);
  EXPECT_EQ(bar->editable_start, 7);
  EXPECT_TRUE(gtk_editable_get_editable(GTK_EDITABLE(entry)));

  vorla_test::BellWatch bells;
  ASSERT_TRUE(bells.ok());
  bells.rung();
  send_key(bar->status, GDK_BackSpace);
  EXPECT_STREQ(gtk_entry_get_text(entry), "Name:  ");
  EXPECT_GE(bells.rung(), 1);

  // Text typed before the prompt's end is refused too.
  gtk_editable_set_position(GTK_EDITABLE(entry), 2);
  vorla_test::type_text(bar->status, "q");
  EXPECT_STREQ(gtk_entry_get_text(entry), "Name:  ");

  gtk_editable_set_position(GTK_EDITABLE(entry), -1);
  vorla_test::type_text(bar->status, "x");
  EXPECT_STREQ(gtk_entry_get_text(entry), "Name:  x");
  EXPECT_EQ(responses, 0);
  send_key(bar->status, GDK_Return);
  EXPECT_EQ(responses, 1);
  gchar *answer = vorla_appbar_get_response(bar);
  EXPECT_STREQ(answer, "x");
  g_free(answer);
}

// A menu hint or a flash shows its text over a prompt with a direct status
// (the prompt's guards are for the user's typing, not for the bar's own
// texts), quietly, and the next refresh puts the prompt back to be answered.
TEST_F(AppBarTest, StatusShownDuringAPromptReplacesItQuietlyUntilTheRefresh) {
  VorlaAppBar *bar = shown_bar(FALSE, TRUE, VORLA_PREFERENCES_ALWAYS);
  vorla_appbar_set_prompt(bar, "Name:", FALSE);
  vorla_test::BellWatch bells;
  ASSERT_TRUE(bells.ok());
  bells.rung();
  vorla_appbar_set_status(bar, "Open a file");
  EXPECT_EQ(shown(bar), "Open a file");
  EXPECT_EQ(bells.rung(), 0);
  vorla_appbar_refresh(bar);
  EXPECT_EQ(shown(bar), "Name:  ");
  EXPECT_EQ(bar->editable_start, 7);
  vorla_test::type_text(bar->status, "x");
  gchar *answer = vorla_appbar_get_response(bar);
  EXPECT_STREQ(answer, "x");
  g_free(answer);
}

// The answer the user has begun to type stays through what the bar shows
// meanwhile: a push or pop of the stack, a new default, a hint or flash over
// the prompt and its end.
TEST_F(AppBarTest, AnswerBegunStaysThroughTheBarsOtherTexts) {
  VorlaAppBar *bar = shown_bar(FALSE, TRUE, VORLA_PREFERENCES_ALWAYS);
  vorla_appbar_set_prompt(bar, "Name:", FALSE);
  vorla_test::type_text(bar->status, "Jo");
  vorla_appbar_push(bar, "Loading");
  EXPECT_EQ(shown(bar), "Name:  Jo");
  vorla_appbar_pop(bar);
  vorla_appbar_set_default(bar, "Ready");
  EXPECT_EQ(shown(bar), "Name:  Jo");
  vorla_appbar_set_status(bar, "Open a file");
  vorla_appbar_set_status(bar, "Close it");
  vorla_appbar_refresh(bar);
  EXPECT_EQ(shown(bar), "Name:  Jo");
  EXPECT_EQ(bar->editable_start, 7);
  EXPECT_EQ(gtk_editable_get_position(GTK_EDITABLE(bar->status)), 9);
  vorla_test::type_text(bar->status, "e");
  gchar *answer = vorla_appbar_get_response(bar);
  EXPECT_STREQ(answer, "Joe");
  g_free(answer);
  // A new prompt starts without an answer, even one of the same text.
  vorla_appbar_set_status(bar, "Open a file");
  vorla_appbar_set_prompt(bar, "Name:", FALSE);
  EXPECT_EQ(shown(bar), "Name:  ");
  vorla_appbar_refresh(bar);
  EXPECT_EQ(shown(bar), "Name:  ");
}

// While a hint or flash covers the prompt the answer read back is the one
// begun; a key typed meanwhile does not go into the covering text but
// brings the prompt back and goes into the answer.
TEST_F(AppBarTest, AnswerUnderAHintIsTheOneBegun) {
  VorlaAppBar *bar = shown_bar(FALSE, TRUE, VORLA_PREFERENCES_ALWAYS);
  int responses = 0;
  g_signal_connect(bar, "user_response", G_CALLBACK(count_signal), &responses);
  vorla_appbar_set_prompt(bar, "Name:", FALSE);
  vorla_test::type_text(bar->status, "Jo");
  vorla_appbar_set_status(bar, "Warning: disk full");
  send_key(bar->status, GDK_Return);
  EXPECT_EQ(responses, 1);
  EXPECT_EQ(shown(bar), "Warning: disk full");
  gchar *answer = vorla_appbar_get_response(bar);
  EXPECT_STREQ(answer, "Jo");
  g_free(answer);
  vorla_test::type_text(bar->status, "e");
  EXPECT_EQ(shown(bar), "Name:  Joe");
  answer = vorla_appbar_get_response(bar);
  EXPECT_STREQ(answer, "Joe");
  g_free(answer);
  vorla_appbar_refresh(bar);
  EXPECT_EQ(shown(bar), "Name:  Joe");
}

// Giving the prompt the focus leaves the answer to be typed after it: the
// prompt is not selected, so the first key typed neither rings the bell nor
// takes the primary selection the user made in another window.
TEST_F(AppBarTest, PromptTakesTheFocusWithoutSelectingItself) {
  GtkWidget *other = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWidget *elsewhere = gtk_entry_new();
  gtk_container_add(GTK_CONTAINER(other), elsewhere);
  vorla_test::show_and_wait(other);
  gtk_entry_set_text(GTK_ENTRY(elsewhere), "chosen");
  gtk_editable_select_region(GTK_EDITABLE(elsewhere), 0, -1);
  GtkClipboard *primary = gtk_clipboard_get(GDK_SELECTION_PRIMARY);
  ASSERT_EQ(gtk_clipboard_get_owner(primary), G_OBJECT(elsewhere));

  VorlaAppBar *bar = shown_bar(FALSE, TRUE, VORLA_PREFERENCES_ALWAYS);
  vorla_appbar_set_prompt(bar, "Name:", FALSE);
  GtkEditable *entry = GTK_EDITABLE(bar->status);
  EXPECT_EQ(gtk_window_get_focus(GTK_WINDOW(window_)), bar->status);
  EXPECT_FALSE(gtk_editable_get_selection_bounds(entry, nullptr, nullptr));
  EXPECT_EQ(gtk_editable_get_position(entry), 7);
  EXPECT_EQ(gtk_clipboard_get_owner(primary), G_OBJECT(elsewhere));

  vorla_test::BellWatch bells;
  ASSERT_TRUE(bells.ok());
  bells.rung();
  vorla_test::type_text(bar->status, "x");
  EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(entry)), "Name:  x");
  EXPECT_EQ(bells.rung(), 0);
  vorla_test::destroy(other);
}

// A bar on another display rings the bell of that display when its
// prompt refuses a key, and not the bell of the default one.
TEST_F(AppBarTest, APromptOnAnotherDisplayRingsThatDisplaysBell) {
  GdkScreen *screen = vorla_test::second_display_screen();
  ASSERT_NE(screen, nullptr);
  VorlaAppBar *bar = shown_bar(FALSE, TRUE, VORLA_PREFERENCES_ALWAYS, screen);
  vorla_appbar_set_prompt(bar, "Name:", FALSE);
  vorla_test::BellWatch here;
  vorla_test::BellWatch there(gdk_display_get_name(gdk_screen_get_display(screen)));
  ASSERT_TRUE(here.ok() && there.ok());
  here.rung();
  there.rung();
  send_key(bar->status, GDK_BackSpace);
  EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(bar->status)), "Name:  ");
  EXPECT_GE(there.rung(), 1);
  EXPECT_EQ(here.rung(), 0);
}

TEST_F(AppBarTest, ControlGClearsThePromptAndTheStatusReturns) {
  VorlaAppBar *bar = shown_bar(FALSE, TRUE, VORLA_PREFERENCES_ALWAYS);
  vorla_appbar_push(bar, "Idle");
  int cleared = 0;
  g_signal_connect(bar, "clear_prompt", G_CALLBACK(count_signal), &cleared);
  vorla_appbar_set_prompt(bar, "Really?", TRUE);
  EXPECT_EQ(gtk_grab_get_current(), bar->status);
  send_key(bar->status, GDK_g, GDK_CONTROL_MASK);
  EXPECT_EQ(cleared, 1);
  EXPECT_EQ(bar->prompt, nullptr);
  EXPECT_EQ(shown(bar), "Idle");
  EXPECT_FALSE(gtk_editable_get_editable(GTK_EDITABLE(bar->status)));
  EXPECT_EQ(gtk_grab_get_current(), nullptr);
  LogCapture logs;
  EXPECT_EQ(vorla_appbar_get_response(bar), nullptr);
  EXPECT_TRUE(logs.contains("appbar->prompt != NULL"));
}

// A modal prompt holds the grab only while it can be seen: hidden with
// its bar or its window it would take every key and click of the
// application out of sight. Shown again, the prompt is modal again,
// unless it was answered or cleared meanwhile.
TEST_F(AppBarTest, ModalPromptLetsGoOfTheGrabWhileHidden) {
  struct Case {
    bool hide_window;  // else the bar alone
    bool clear_while_hidden;
  };
  for (const Case c :
       {Case{false, false}, Case{true, false}, Case{false, true}, Case{true, true}}) {
    SCOPED_TRACE(testing::Message()
                 << (c.hide_window ? "window" : "bar") << (c.clear_while_hidden ? " cleared" : ""));
    VorlaAppBar *bar = shown_bar(FALSE, TRUE, VORLA_PREFERENCES_ALWAYS);
    vorla_appbar_set_prompt(bar, "Really?", TRUE);
    EXPECT_EQ(gtk_grab_get_current(), bar->status);
    GtkWidget *hidden = c.hide_window ? window_ : GTK_WIDGET(bar);
    gtk_widget_hide(hidden);
    vorla_test::process_events();
    EXPECT_EQ(gtk_grab_get_current(), nullptr);
    if (c.clear_while_hidden) vorla_appbar_clear_prompt(bar);
    gtk_widget_show(hidden);
    vorla_test::process_events();
    EXPECT_EQ(gtk_grab_get_current(), c.clear_while_hidden ? nullptr : bar->status);
    if (bar->prompt) vorla_appbar_clear_prompt(bar);
    EXPECT_EQ(gtk_grab_get_current(), nullptr);
    vorla_test::destroy(window_);
    window_ = nullptr;
  }
}

// An insensitive entry can hold no grab (GTK takes it away), and the rest
// of the application has the input meanwhile; made sensitive again, the
// modal prompt keeps the application's input to itself as before.
TEST_F(AppBarTest, ModalPromptTakesTheGrabBackWhenMadeSensitiveAgain) {
  vorla_test::OtherWindow other;
  vorla_test::XTest pointer;
  for (bool whole_window : {false, true}) {
    SCOPED_TRACE(whole_window ? "window" : "bar");
    VorlaAppBar *bar = shown_bar(FALSE, TRUE, VORLA_PREFERENCES_ALWAYS);
    vorla_appbar_set_prompt(bar, "Really?", TRUE);
    ASSERT_EQ(gtk_grab_get_current(), bar->status);
    EXPECT_FALSE(other.takes_a_click(pointer));
    GtkWidget *insensitive = whole_window ? window_ : GTK_WIDGET(bar);
    gtk_widget_set_sensitive(insensitive, FALSE);
    vorla_test::process_events();
    EXPECT_EQ(gtk_grab_get_current(), nullptr);
    EXPECT_TRUE(other.takes_a_click(pointer));
    gtk_widget_set_sensitive(insensitive, TRUE);
    vorla_test::process_events();
    EXPECT_EQ(gtk_grab_get_current(), bar->status);
    EXPECT_FALSE(other.takes_a_click(pointer));
    vorla_appbar_clear_prompt(bar);
    EXPECT_EQ(gtk_grab_get_current(), nullptr);
    EXPECT_TRUE(other.takes_a_click(pointer));
    vorla_test::destroy(window_);
    window_ = nullptr;
  }
}

// A prompt set while its bar is hidden leaves the keyboard focus where it
// is: the keys typed meanwhile go to the widget the user sees, not into an
// answer out of sight. The prompt takes the focus once its bar is shown.
TEST_F(AppBarTest, APromptOfAHiddenBarTakesTheFocusOnceTheBarIsShown) {
  window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWidget *box = gtk_vbox_new(FALSE, 0);
  GtkWidget *elsewhere = gtk_entry_new();
  VorlaAppBar *bar = VORLA_APPBAR(vorla_appbar_new(FALSE, TRUE, VORLA_PREFERENCES_ALWAYS));
  gtk_container_add(GTK_CONTAINER(window_), box);
  gtk_box_pack_start(GTK_BOX(box), elsewhere, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(box), GTK_WIDGET(bar), FALSE, FALSE, 0);
  vorla_test::show_and_wait(window_);
  gtk_widget_hide(GTK_WIDGET(bar));
  gtk_widget_grab_focus(elsewhere);
  vorla_test::XTest keys;
  keys.focus(window_);
  vorla_appbar_set_prompt(bar, "Name:", FALSE);
  EXPECT_EQ(gtk_window_get_focus(GTK_WINDOW(window_)), elsewhere);
  keys.key(XK_x);
  EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(elsewhere)), "x");
  EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(bar->status)), "Name:  ");
  gtk_widget_show(GTK_WIDGET(bar));
  vorla_test::process_events();
  EXPECT_EQ(gtk_window_get_focus(GTK_WINDOW(window_)), bar->status);
  keys.key(XK_y);
  EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(bar->status)), "Name:  y");
  EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(elsewhere)), "x");
}

// "clear_prompt" reports a prompt removed: clearing when none is shown,
// by a call or by Ctrl+G, reports nothing, so that a handler that clears
// again is not called again.
TEST_F(AppBarTest, ClearingWithoutAPromptReportsNothing) {
  VorlaAppBar *bar = shown_bar(FALSE, TRUE, VORLA_PREFERENCES_ALWAYS);
  int cleared = 0;
  g_signal_connect(bar, "clear_prompt", G_CALLBACK(+[](VorlaAppBar *bar, int *cleared) {
                     // Bounded, so that a clear that reports again cannot
                     // go on for ever.
                     if (++*cleared < 5) vorla_appbar_clear_prompt(bar);
                   }),
                   &cleared);
  vorla_appbar_set_prompt(bar, "Name:", FALSE);
  vorla_appbar_clear_prompt(bar);
  EXPECT_EQ(cleared, 1);
  send_key(bar->status, GDK_g, GDK_CONTROL_MASK);
  vorla_appbar_clear_prompt(bar);
  EXPECT_EQ(cleared, 1);
}

// Ctrl+G clears the prompt also with Caps Lock or Num Lock on: the key
// then comes as G with the lock's modifier, or as g with Num Lock's.
TEST_F(AppBarTest, ControlGClearsThePromptWithALockOn) {
  const struct {
    const char *name;
    guint keyval, state;
  } cases[] = {
      {"Caps Lock", GDK_G, GDK_CONTROL_MASK | GDK_LOCK_MASK},
      {"Num Lock", GDK_g, GDK_CONTROL_MASK | GDK_MOD2_MASK},
  };
  VorlaAppBar *bar = shown_bar(FALSE, TRUE, VORLA_PREFERENCES_ALWAYS);
  vorla_appbar_push(bar, "Idle");
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    vorla_appbar_set_prompt(bar, "Really?", FALSE);
    send_key(bar->status, c.keyval, c.state);
    EXPECT_EQ(bar->prompt, nullptr);
    EXPECT_EQ(shown(bar), "Idle");
  }
}

TEST_F(AppBarTest, NewPromptClearsTheOldOneFirst) {
  VorlaAppBar *bar = shown_bar(FALSE, TRUE, VORLA_PREFERENCES_ALWAYS);
  int cleared = 0;
  g_signal_connect(bar, "clear_prompt", G_CALLBACK(count_signal), &cleared);
  vorla_appbar_set_prompt(bar, "One", FALSE);
  vorla_appbar_set_prompt(bar, "Two", FALSE);
  EXPECT_EQ(cleared, 1);
  EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(bar->status)), "Two  ");
}

// The "clear_prompt" that a new prompt emits for the old one may close the
// window: the new prompt is then not shown, and nothing takes the grab.
TEST_F(AppBarTest, WindowClosedForTheOldPromptTakesNoNewOne) {
  for (gboolean modal : {gboolean(FALSE), gboolean(TRUE)}) {
    VorlaAppBar *bar = shown_bar(FALSE, TRUE, VORLA_PREFERENCES_ALWAYS);
    vorla_appbar_set_prompt(bar, "One", FALSE);
    g_signal_connect_swapped(bar, "clear_prompt", G_CALLBACK(gtk_widget_destroy), window_);
    g_object_add_weak_pointer(G_OBJECT(window_), reinterpret_cast<gpointer *>(&window_));
    LogCapture logs;
    vorla_appbar_set_prompt(bar, "Two", modal);
    EXPECT_EQ(window_, nullptr);
    EXPECT_EQ(gtk_grab_get_current(), nullptr) << "modal " << modal;
    EXPECT_EQ(logs.count(G_LOG_LEVEL_CRITICAL), 0u) << "modal " << modal;
  }
}

// The "clear_prompt" that a new prompt emits for the old one may ask a
// question of its own: the new prompt, which the caller asked for, is the
// one shown, modal only when the caller asked, and the handler's goes.
TEST_F(AppBarTest, PromptAskedByAClearHandlerGivesWayToTheNewOne) {
  for (gboolean modal : {gboolean(FALSE), gboolean(TRUE)}) {
    VorlaAppBar *bar = shown_bar(FALSE, TRUE, VORLA_PREFERENCES_ALWAYS);
    vorla_appbar_set_prompt(bar, "One", FALSE);
    int asked = 0;
    g_signal_connect(bar, "clear_prompt", G_CALLBACK(+[](VorlaAppBar *bar, int *asked) {
                       if ((*asked)++ == 0) vorla_appbar_set_prompt(bar, "Again", TRUE);
                     }),
                     &asked);
    vorla_appbar_set_prompt(bar, "Two", modal);
    EXPECT_EQ(asked, 1) << "modal " << modal;
    EXPECT_STREQ(bar->prompt, "Two  ") << "modal " << modal;
    EXPECT_EQ(shown(bar), "Two  ") << "modal " << modal;
    EXPECT_EQ(gtk_grab_get_current(), modal ? bar->status : nullptr) << "modal " << modal;
    vorla_appbar_clear_prompt(bar);
    EXPECT_EQ(gtk_grab_get_current(), nullptr) << "modal " << modal;
    vorla_test::destroy(window_);
    window_ = nullptr;
  }
}

// Clearing a prompt writes the status text into the entry, setting one
// writes the prompt, and a hint over it its own text: the entry's
// "changed" handler may close the window there. The bar, gone with it,
// touches its entry no more and sends no "clear_prompt" afterwards.
TEST_F(AppBarTest, AStatusHandlerMayCloseTheWindowWhileThePromptChanges) {
  struct Case {
    const char *what;
    bool prompt_first;
    void (*change)(VorlaAppBar *);
  };
  const Case cases[] = {
      {"clear", true, [](VorlaAppBar *bar) { vorla_appbar_clear_prompt(bar); }},
      {"set", false, [](VorlaAppBar *bar) { vorla_appbar_set_prompt(bar, "Name:", TRUE); }},
      {"cover", true, [](VorlaAppBar *bar) { vorla_appbar_set_status(bar, "Open a file"); }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    VorlaAppBar *bar = shown_bar(FALSE, TRUE, VORLA_PREFERENCES_ALWAYS);
    vorla_appbar_set_default(bar, "Ready");
    if (c.prompt_first) vorla_appbar_set_prompt(bar, "Name:", FALSE);
    int cleared = 0;
    g_signal_connect(bar, "clear_prompt", G_CALLBACK(count_signal), &cleared);
    g_signal_connect_swapped(bar->status, "changed", G_CALLBACK(vorla_test::close_held_window),
                             &window_);
    LogCapture logs;
    c.change(bar);
    EXPECT_EQ(window_, nullptr);
    EXPECT_EQ(cleared, 0);
    EXPECT_EQ(gtk_grab_get_current(), nullptr);
    EXPECT_EQ(logs.count(G_LOG_LEVEL_WARNING) + logs.count(G_LOG_LEVEL_CRITICAL), 0u);
  }
}

// The entry's "changed" handler may also clear the prompt being shown:
// the bar then shows its status text again, not editable and without the
// grab, as after any clear.
TEST_F(AppBarTest, AStatusHandlerMayClearThePromptBeingShown) {
  for (gboolean modal : {gboolean(FALSE), gboolean(TRUE)}) {
    SCOPED_TRACE(modal ? "modal" : "not modal");
    VorlaAppBar *bar = shown_bar(FALSE, TRUE, VORLA_PREFERENCES_ALWAYS);
    vorla_appbar_set_default(bar, "Ready");
    int cleared = 0;
    g_signal_connect(bar, "clear_prompt", G_CALLBACK(count_signal), &cleared);
    g_signal_connect(bar->status, "changed", G_CALLBACK(+[](GtkEntry *, VorlaAppBar *bar) {
                       if (bar->prompt) vorla_appbar_clear_prompt(bar);
                     }),
                     bar);
    LogCapture logs;
    vorla_appbar_set_prompt(bar, "Name:", modal);
    EXPECT_EQ(bar->prompt, nullptr);
    EXPECT_EQ(cleared, 1);
    EXPECT_EQ(shown(bar), "Ready");
    EXPECT_EQ(bar->editable_start, 0);
    EXPECT_FALSE(gtk_editable_get_editable(GTK_EDITABLE(bar->status)));
    EXPECT_EQ(gtk_grab_get_current(), nullptr);
    EXPECT_EQ(logs.count(G_LOG_LEVEL_WARNING) + logs.count(G_LOG_LEVEL_CRITICAL), 0u);
    vorla_test::destroy(window_);
    window_ = nullptr;
  }
}

// A program may hold its bar past the closing of its window, which took
// the entry, label and progress bar with it: every call then changes
// nothing, answers nothing and takes no grab, without a failed check.
TEST_F(AppBarTest, BarHeldPastItsWindowsCloseTakesEveryCallSafely) {
  for (VorlaPreferencesType mode : {VORLA_PREFERENCES_NEVER, VORLA_PREFERENCES_ALWAYS}) {
    VorlaAppBar *bar = shown_bar(TRUE, TRUE, mode);
    if (mode == VORLA_PREFERENCES_ALWAYS) vorla_appbar_set_prompt(bar, "Name:", TRUE);
    g_object_ref(bar);
    vorla_test::destroy(window_);
    window_ = nullptr;
    LogCapture logs;
    vorla_appbar_push(bar, "A");
    vorla_appbar_pop(bar);
    vorla_appbar_set_default(bar, "Ready");
    vorla_appbar_set_status(bar, "direct");
    vorla_appbar_refresh(bar);
    vorla_appbar_clear_stack(bar);
    vorla_appbar_set_progress(bar, 0.5);
    EXPECT_EQ(vorla_appbar_get_progress(bar), nullptr);
    if (mode == VORLA_PREFERENCES_ALWAYS) {
      int cleared = 0;
      g_signal_connect(bar, "clear_prompt", G_CALLBACK(count_signal), &cleared);
      for (gboolean modal : {gboolean(FALSE), gboolean(TRUE)}) {
        vorla_appbar_set_prompt(bar, "Again:", modal);
        EXPECT_EQ(vorla_appbar_get_response(bar), nullptr);
        EXPECT_EQ(gtk_grab_get_current(), nullptr) << "modal " << modal;
        vorla_appbar_clear_prompt(bar);
      }
      EXPECT_EQ(cleared, 0);
    }
    EXPECT_EQ(logs.count(G_LOG_LEVEL_CRITICAL), 0u) << "mode " << mode;
    EXPECT_EQ(logs.count(G_LOG_LEVEL_WARNING), 0u) << "mode " << mode;
    g_object_unref(bar);
  }
}

// A caller may hand back the text the bar holds; it is copied before the
// old one is freed.
TEST_F(AppBarTest, TextsTheBarHoldsCanBeSetAgain) {
  VorlaAppBar *bar = shown_bar(FALSE, TRUE, VORLA_PREFERENCES_ALWAYS);
  vorla_appbar_set_default(bar, "Ready");
  vorla_appbar_set_default(bar, bar->default_status);
  EXPECT_STREQ(bar->default_status, "Ready");
  EXPECT_EQ(shown(bar), "Ready");
  vorla_appbar_set_prompt(bar, "Name:", FALSE);
  vorla_appbar_set_prompt(bar, bar->prompt, FALSE);
  EXPECT_STREQ(bar->prompt, "Name:    ");
  EXPECT_EQ(shown(bar), "Name:    ");
}

// Status texts and prompts come from catalogues and callers in the
// locale's encoding, as GTK 1.2 showed them; GTK 2 shows only UTF-8, so
// they are shown converted, whichever way they reach the bar.
TEST_F(AppBarTest, TextsInTheLocalesEncodingAreShown) {
  const char kLatin1[] =
      "Gr\xfc\xdf"
      "e";
  const char kUtf8[] =
      "Gr\xc3\xbc\xc3\x9f"
      "e";
  for (VorlaPreferencesType mode : {VORLA_PREFERENCES_NEVER, VORLA_PREFERENCES_ALWAYS}) {
    VorlaAppBar *bar = shown_bar(FALSE, TRUE, mode);
    vorla_appbar_set_default(bar, kLatin1);
    EXPECT_EQ(shown(bar), kUtf8) << "default, mode " << mode;
    vorla_appbar_push(bar, kLatin1);
    EXPECT_EQ(shown(bar), kUtf8) << "stack, mode " << mode;
    vorla_appbar_set_status(bar, kLatin1);
    EXPECT_EQ(shown(bar), kUtf8) << "status, mode " << mode;
    if (mode == VORLA_PREFERENCES_ALWAYS) {
      vorla_appbar_set_prompt(bar, kLatin1, FALSE);
      EXPECT_EQ(shown(bar), std::string(kUtf8) + "  ");
      EXPECT_EQ(bar->editable_start, 7);
      vorla_test::type_text(bar->status, "x");
      gchar *answer = vorla_appbar_get_response(bar);
      EXPECT_STREQ(answer, "x");
      g_free(answer);
    }
    vorla_test::destroy(window_);
    window_ = nullptr;
  }
}

TEST_F(AppBarTest, ConstructionRefusesStatuslessInteractiveBar) {
  LogCapture logs;
  GtkWidget *bar = vorla_appbar_new(TRUE, FALSE, VORLA_PREFERENCES_USER);
  EXPECT_TRUE(
      logs.contains("((has_status == FALSE) && (interactivity == VORLA_PREFERENCES_NEVER)) || "
                    "(has_status == TRUE)"));
  EXPECT_EQ(VORLA_APPBAR(bar)->progress, nullptr);
  EXPECT_EQ(VORLA_APPBAR(bar)->status, nullptr);
  vorla_test::destroy(bar);
}

TEST_F(AppBarTest, NonInteractiveBarRefusesPromptsAndProgresslessBarRefusesProgress) {
  VorlaAppBar *bar = shown_bar(FALSE, TRUE, VORLA_PREFERENCES_NEVER);
  LogCapture logs;
  vorla_appbar_set_prompt(bar, "Name:", FALSE);
  EXPECT_TRUE(logs.contains("appbar->interactive"));
  EXPECT_EQ(bar->prompt, nullptr);
  vorla_appbar_set_progress(bar, 0.5);
  EXPECT_TRUE(logs.contains("ab->progress != NULL"));
  EXPECT_EQ(vorla_appbar_get_progress(bar), nullptr);
}

TEST_F(AppBarTest, MeterSidePreferencePlacesTheProgressBar) {
  for (gboolean right : {gboolean(FALSE), gboolean(TRUE)}) {
    vorla_preferences_set_statusbar_meter_on_right(right);
    VorlaAppBar *bar = shown_bar(TRUE, TRUE, VORLA_PREFERENCES_NEVER);
    vorla_appbar_set_progress(bar, 0.25);
    EXPECT_DOUBLE_EQ(gtk_progress_bar_get_fraction(GTK_PROGRESS_BAR(bar->progress)), 0.25);
    GtkWidget *frame = bar->status->parent;
    bool progress_left = bar->progress->allocation.x < frame->allocation.x;
    EXPECT_EQ(progress_left, !right) << "meter on right " << right;
    vorla_test::destroy(window_);
    window_ = nullptr;
  }
  vorla_preferences_set_statusbar_meter_on_right(TRUE);
}

}  // namespace
