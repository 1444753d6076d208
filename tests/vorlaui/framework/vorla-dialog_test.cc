// The standard dialog on the test X server: its button row, the default
// button, modal runs answered with real clicks and keys, closing rules,
// placement over a parent and destruction in the middle of a run.

#include "vorla-dialog.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "dialog-test.h"
#include "vorla-canvas.h"
#include "vorla-dialog-util.h"
#include "vorla-icon-item.h"
#include "vorla-messagebox.h"
#include "vorla-pixmap.h"
#include "vorla-preferences.h"
#include "vorla-propertybox.h"
#include "x-pointer.h"

using vorla_test::children;
using vorla_test::click;
using vorla_test::LogCapture;
using vorla_test::nth_button;
using vorla_test::press_key;
using vorla_test::process_events;
using vorla_test::WhenShown;

namespace {

class DialogTest : public vorla_test::WidgetTest {
 protected:
  // A dialog with OK and Cancel, watched so the test knows when it is gone.
  GtkWidget *ok_cancel() {
    const gchar *names[] = {"Button_Ok", "Button_Cancel", nullptr};
    return watch(vorla_dialog_newv("Choose", names));
  }
  GtkWidget *watch(GtkWidget *dialog) {
    watched_.push_back(dialog);
    g_object_add_weak_pointer(G_OBJECT(dialog), reinterpret_cast<gpointer *>(&watched_.back()));
    return dialog;
  }
  bool gone(size_t i) const { return watched_[i] == nullptr; }
  void TearDown() override {
    for (GtkWidget *&w : watched_)
      if (w) {
        g_object_remove_weak_pointer(G_OBJECT(w), reinterpret_cast<gpointer *>(&w));
        gtk_widget_destroy(w);
      }
    process_events();
    vorla_test::WidgetTest::TearDown();
  }
  // Growing at the end keeps the elements where the weak pointers point.
  std::deque<GtkWidget *> watched_;
};

TEST_F(DialogTest, NewHasAnEmptyButtonRowAndNewvWithoutNamesHasNone) {
  GtkWidget *with_row = watch(vorla_dialog_new("T", NULL));
  VorlaDialog *d = VORLA_DIALOG(with_row);
  EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(d)), "T");
  ASSERT_NE(d->action_area, nullptr);
  EXPECT_TRUE(GTK_IS_HBUTTON_BOX(d->action_area));
  EXPECT_EQ(d->buttons, nullptr);
  std::vector<GtkWidget *> parts = children(d->vbox);
  ASSERT_EQ(parts.size(), 2u);
  // The separator lies above the row.
  EXPECT_TRUE(GTK_IS_HSEPARATOR(parts[0]));
  EXPECT_EQ(parts[1], d->action_area);

  const gchar *none[] = {nullptr};
  GtkWidget *bare = watch(vorla_dialog_newv("T", none));
  EXPECT_EQ(VORLA_DIALOG(bare)->action_area, nullptr);
  EXPECT_TRUE(children(VORLA_DIALOG(bare)->vbox).empty());
}

// Titles come from callers and catalogues in the locale's encoding (here
// Latin-1, which the C locale cannot name); GTK 2 hands the window manager
// only UTF-8, so both constructors give it the title converted.
TEST_F(DialogTest, TitleInTheLocalesEncodingReachesTheWindowInUtf8) {
  const gchar *none[] = {nullptr};
  GtkWidget *dialogs[] = {watch(vorla_dialog_new("Datei gel\xf6scht", NULL)),
                          watch(vorla_dialog_newv("Datei gel\xf6scht", none))};
  for (GtkWidget *d : dialogs)
    EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(d)), "Datei gel\xc3\xb6scht");
}

TEST_F(DialogTest, LastAppendedButtonIsTheDefault) {
  GtkWidget *dialog = ok_cancel();
  ASSERT_EQ(g_list_length(VORLA_DIALOG(dialog)->buttons), 2u);
  EXPECT_EQ(GTK_WINDOW(dialog)->default_widget, nth_button(dialog, 1));
  vorla_dialog_set_default(VORLA_DIALOG(dialog), 0);
  EXPECT_EQ(GTK_WINDOW(dialog)->default_widget, nth_button(dialog, 0));
  vorla_dialog_set_default(VORLA_DIALOG(dialog), 2);
  vorla_dialog_set_default(VORLA_DIALOG(dialog), -1);
  EXPECT_EQ(GTK_WINDOW(dialog)->default_widget, nth_button(dialog, 0));
}

// GTK 2 focuses the first button of a window on show, and Enter presses
// the focused button: the default must hold the focus for Enter to reach it.
TEST_F(DialogTest, EnterPressesTheDefaultButtonOfEveryKindOfDialog) {
  struct {
    const char *what;
    GtkWidget *(*make)();
    int expected;  // the button Enter presses
  } cases[] = {
      {"dialog",
       [] {
         const gchar *names[] = {"Button_Ok", "Button_Cancel", nullptr};
         return vorla_dialog_newv("Choose", names);
       },
       1},
      {"message box",
       [] { return vorla_message_box_new("Sure?", "question", "Button_Yes", "Button_No", NULL); },
       1},
      // Shown by the call itself, as the one-call dialogs are.
      {"question dialog", [] { return vorla_question_dialog("Quit?", nullptr, nullptr); }, 1},
      {"property box",
       [] {
         GtkWidget *box = vorla_property_box_new();
         GtkWidget *page = gtk_label_new("page");
         gtk_widget_show(page);
         vorla_property_box_append_page(VORLA_PROPERTY_BOX(box), page, gtk_label_new("Page"));
         return box;
       },
       -1},
      {"dialog whose application focused a button",
       [] {
         const gchar *names[] = {"Button_Ok", "Button_Cancel", nullptr};
         GtkWidget *dialog = vorla_dialog_newv("Choose", names);
         gtk_widget_grab_focus(nth_button(dialog, 0));
         return dialog;
       },
       0},
  };
  for (const auto &c : cases) {
    GtkWidget *dialog = watch(c.make());
    // Message boxes close on a click; hidden, they stay to be looked at.
    vorla_dialog_close_hides(VORLA_DIALOG(dialog), TRUE);
    gint buttons = gint(g_list_length(VORLA_DIALOG(dialog)->buttons));
    gint index = c.expected < 0 ? buttons - 1 : c.expected;
    GtkWidget *expected = nth_button(dialog, index);
    std::vector<gint> clicked;
    g_signal_connect(dialog, "clicked", G_CALLBACK(+[](GtkWidget *, gint b, gpointer p) {
                       static_cast<std::vector<gint> *>(p)->push_back(b);
                     }),
                     &clicked);
    vorla_test::show_and_wait(dialog);
    EXPECT_TRUE(gtk_widget_has_default(expected)) << c.what;
    press_key(dialog, GDK_Return);
    EXPECT_EQ(clicked, std::vector<gint>{index}) << c.what;
  }
}

TEST_F(DialogTest, RunReturnsThePressedButtonOrMinusOneForEscape) {
  struct {
    const char *what;
    int button;  // -1: Escape
    gint expected;
  } cases[] = {{"OK", 0, 0}, {"Cancel", 1, 1}, {"Escape", -1, -1}};
  for (const auto &c : cases) {
    GtkWidget *dialog = ok_cancel();
    size_t index = watched_.size() - 1;
    WhenShown act(dialog, [&] {
      if (c.button >= 0)
        click(nth_button(dialog, c.button));
      else
        press_key(dialog, GDK_Escape);
    });
    EXPECT_EQ(vorla_dialog_run(VORLA_DIALOG(dialog)), c.expected) << c.what;
    EXPECT_TRUE(act.ran()) << c.what;
    // A run leaves a clicked dialog open; Escape closes and destroys it.
    EXPECT_EQ(gone(index), c.button < 0) << c.what;
    if (!gone(index)) {
      EXPECT_FALSE(gtk_window_get_modal(GTK_WINDOW(dialog))) << c.what;
      EXPECT_TRUE(GTK_WIDGET_VISIBLE(dialog)) << c.what;
    }
  }
}

TEST_F(DialogTest, RunAndCloseClosesAfterTheAnswer) {
  GtkWidget *dialog = ok_cancel();
  WhenShown act(dialog, [&] { click(nth_button(dialog, 1)); });
  EXPECT_EQ(vorla_dialog_run_and_close(VORLA_DIALOG(dialog)), 1);
  EXPECT_TRUE(gone(0));
}

TEST_F(DialogTest, SetCloseTakesTheLowestBit) {
  struct {
    gboolean setting;
    bool closes;
  } cases[] = {{2, false}, {3, true}, {TRUE, true}, {FALSE, false}};
  for (const auto &c : cases) {
    GtkWidget *dialog = ok_cancel();
    size_t index = watched_.size() - 1;
    vorla_dialog_set_close(VORLA_DIALOG(dialog), c.setting);
    EXPECT_EQ(VORLA_DIALOG(dialog)->close_on_click, c.closes ? 1u : 0u);
    std::vector<gint> clicked;
    g_signal_connect(dialog, "clicked", G_CALLBACK(+[](GtkWidget *, gint b, gpointer p) {
                       static_cast<std::vector<gint> *>(p)->push_back(b);
                     }),
                     &clicked);
    vorla_test::show_and_wait(dialog);
    click(nth_button(dialog, 0));
    EXPECT_EQ(clicked, std::vector<gint>{0}) << c.setting;
    EXPECT_EQ(gone(index), c.closes) << c.setting;
  }
}

TEST_F(DialogTest, CloseHidesKeepsTheDialogForAnotherRun) {
  GtkWidget *dialog = ok_cancel();
  vorla_dialog_close_hides(VORLA_DIALOG(dialog), 3);
  {
    WhenShown act(dialog, [&] { press_key(dialog, GDK_Escape); });
    EXPECT_EQ(vorla_dialog_run(VORLA_DIALOG(dialog)), -1);
  }
  ASSERT_FALSE(gone(0));
  EXPECT_FALSE(GTK_WIDGET_VISIBLE(dialog));
  WhenShown act(dialog, [&] { click(nth_button(dialog, 0)); });
  EXPECT_EQ(vorla_dialog_run(VORLA_DIALOG(dialog)), 0);
}

gint keep_open(GtkWidget *, gpointer calls) {
  ++*static_cast<int *>(calls);
  return TRUE;
}

// The run's own "close" handler comes after the application's: it must
// not undo a handler that keeps the dialog open.
TEST_F(DialogTest, CloseHandlerKeepsTheDialogOpenDuringARun) {
  GtkWidget *dialog = ok_cancel();
  int calls = 0;
  g_signal_connect(dialog, "close", G_CALLBACK(keep_open), &calls);
  bool open_after_escape = false;
  WhenShown act(dialog, [&] {
    press_key(dialog, GDK_Escape);
    open_after_escape = !gone(0) && GTK_WIDGET_VISIBLE(dialog);
    click(nth_button(dialog, 0));
  });
  EXPECT_EQ(vorla_dialog_run(VORLA_DIALOG(dialog)), 0);
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(open_after_escape);
  ASSERT_FALSE(gone(0));
  // Closing still asks the handler.
  vorla_dialog_close(VORLA_DIALOG(dialog));
  EXPECT_EQ(calls, 2);
  EXPECT_FALSE(gone(0));
}

TEST_F(DialogTest, WindowManagerDeleteGoesThroughClose) {
  GtkWidget *dialog = ok_cancel();
  int calls = 0;
  gulong id = g_signal_connect(dialog, "close", G_CALLBACK(keep_open), &calls);
  vorla_test::show_and_wait(dialog);
  GdkEvent *event = gdk_event_new(GDK_DELETE);
  event->any.window = GDK_WINDOW(g_object_ref(dialog->window));
  gtk_main_do_event(event);
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(gone(0));
  g_signal_handler_disconnect(dialog, id);
  gtk_main_do_event(event);
  gdk_event_free(event);
  EXPECT_TRUE(gone(0));
}

gint destroy_and_go_on(GtkWidget *dialog, gpointer) {
  gtk_widget_destroy(dialog);
  return FALSE;
}

// A "close" handler may do the closing itself and let the close go on:
// the close then finds the dialog gone and leaves it alone.
TEST_F(DialogTest, CloseHandlerThatDestroysTheDialogEndsTheClose) {
  LogCapture log;
  GtkWidget *dialog = ok_cancel();
  g_signal_connect(dialog, "close", G_CALLBACK(destroy_and_go_on), nullptr);
  vorla_test::show_and_wait(dialog);
  vorla_dialog_close(VORLA_DIALOG(dialog));
  EXPECT_TRUE(gone(0));
  EXPECT_EQ(log.count(G_LOG_LEVEL_CRITICAL), 0u);
  EXPECT_EQ(log.count(G_LOG_LEVEL_WARNING), 0u);
}

TEST_F(DialogTest, DestroyedWhileRunningReturnsMinusOne) {
  LogCapture log;
  GtkWidget *dialog = ok_cancel();
  g_timeout_add(
      50,
      [](gpointer d) -> gboolean {
        gtk_widget_destroy(GTK_WIDGET(d));
        return FALSE;
      },
      dialog);
  EXPECT_EQ(vorla_dialog_run(VORLA_DIALOG(dialog)), -1);
  EXPECT_TRUE(gone(0));
  EXPECT_EQ(log.count(G_LOG_LEVEL_CRITICAL), 0u);
  EXPECT_EQ(log.count(G_LOG_LEVEL_WARNING), 0u);
}

TEST_F(DialogTest, ButtonDestroyingTheDialogStillAnswersTheRun) {
  LogCapture log;
  GtkWidget *dialog = ok_cancel();
  WhenShown act(dialog, [&] {
    // Connected during the run, so it runs after the run has the answer.
    g_signal_connect(dialog, "clicked", G_CALLBACK(gtk_widget_destroy), nullptr);
    click(nth_button(dialog, 1));
  });
  EXPECT_EQ(vorla_dialog_run(VORLA_DIALOG(dialog)), 1);
  EXPECT_TRUE(gone(0));
  EXPECT_EQ(log.count(G_LOG_LEVEL_CRITICAL), 0u);
}

// A "show" handler may end the run before its loop starts: by destroying
// the dialog, or by closing one that closing only hides. The run must
// answer at once instead of waiting for an answer that has come.
TEST_F(DialogTest, RunEndedWhileTheDialogIsShownAnswersAtOnce) {
  struct {
    const char *what;
    bool hides;
  } cases[] = {{"destroyed", false}, {"closed and hidden", true}};
  for (const auto &c : cases) {
    LogCapture log;
    GtkWidget *dialog = ok_cancel();
    size_t index = watched_.size() - 1;
    vorla_dialog_close_hides(VORLA_DIALOG(dialog), c.hides);
    g_signal_connect(
        dialog, "show",
        G_CALLBACK(+[](GtkWidget *w, gpointer) { vorla_dialog_close(VORLA_DIALOG(w)); }), nullptr);
    // Ends a loop that would otherwise wait for ever.
    bool waited = false;
    guint guard = g_timeout_add(
        3000,
        [](gpointer p) -> gboolean {
          *static_cast<bool *>(p) = true;
          gtk_main_quit();
          return FALSE;
        },
        &waited);
    EXPECT_EQ(vorla_dialog_run(VORLA_DIALOG(dialog)), -1) << c.what;
    if (!waited) g_source_remove(guard);
    EXPECT_FALSE(waited) << c.what;
    EXPECT_EQ(gone(index), !c.hides) << c.what;
    if (!gone(index)) {
      EXPECT_FALSE(GTK_WIDGET_VISIBLE(dialog)) << c.what;
      EXPECT_FALSE(gtk_window_get_modal(GTK_WINDOW(dialog))) << c.what;
    }
    EXPECT_EQ(log.count(G_LOG_LEVEL_CRITICAL), 0u) << c.what;
  }
}

// A dialog run from inside another's run: the outer one ending (here
// destroyed, as when its parent goes) ends its own run, not the inner
// one, which still waits for its answer; then both runs return.
TEST_F(DialogTest, OuterRunEndingLeavesTheInnerRunWaiting) {
  LogCapture log;
  GtkWidget *outer = ok_cancel();
  GtkWidget *inner = ok_cancel();
  size_t outer_index = 0, inner_index = 1;
  gint inner_answer = -2;
  bool inner_open_after_outer_ended = false;
  WhenShown start_inner(outer, [&] { inner_answer = vorla_dialog_run(VORLA_DIALOG(inner)); });
  WhenShown end_outer(inner, [&] {
    gtk_widget_destroy(outer);
    inner_open_after_outer_ended = !gone(inner_index) && GTK_WIDGET_VISIBLE(inner);
    if (inner_open_after_outer_ended) gtk_button_clicked(GTK_BUTTON(nth_button(inner, 1)));
  });
  // Should a run wait for a loop nobody ends, the dialogs go and the
  // waiting loop is ended, so the test reports it.
  struct Guard {
    std::deque<GtkWidget *> *dialogs;
    bool stuck = false;
  } guard{&watched_};
  guint guard_id = g_timeout_add(
      5000,
      [](gpointer p) -> gboolean {
        auto *g = static_cast<Guard *>(p);
        g->stuck = true;
        for (GtkWidget *w : *g->dialogs)
          if (w) gtk_widget_destroy(w);
        if (gtk_main_level() > 0) gtk_main_quit();
        return FALSE;
      },
      &guard);
  EXPECT_EQ(vorla_dialog_run(VORLA_DIALOG(outer)), -1);
  if (!guard.stuck) g_source_remove(guard_id);
  EXPECT_FALSE(guard.stuck);
  EXPECT_TRUE(inner_open_after_outer_ended);
  EXPECT_EQ(inner_answer, 1);
  EXPECT_TRUE(gone(outer_index));
  EXPECT_EQ(log.count(G_LOG_LEVEL_CRITICAL), 0u);
}

TEST_F(DialogTest, EnterInAnEditableActivatesTheDefaultButton) {
  GtkWidget *dialog = ok_cancel();
  GtkWidget *entry = gtk_entry_new();
  gtk_box_pack_start(GTK_BOX(VORLA_DIALOG(dialog)->vbox), entry, FALSE, FALSE, 0);
  vorla_dialog_editable_enters(VORLA_DIALOG(dialog), GTK_EDITABLE(entry));
  WhenShown act(dialog, [&] {
    gtk_widget_grab_focus(entry);
    press_key(entry, GDK_Return);
  });
  gtk_widget_show(entry);
  EXPECT_EQ(vorla_dialog_run(VORLA_DIALOG(dialog)), 1);
}

// Escape typed while the input method composes a character in an entry
// of the dialog (Control+Shift+U and hex digits, the modifiers held) drops
// the sequence in the entry and leaves the dialog open.
TEST_F(DialogTest, EscapeEndsAnInputMethodSequenceBeforeTheDialog) {
  GtkWidget *dialog = ok_cancel();
  GtkWidget *entry = gtk_entry_new();
  gtk_box_pack_start(GTK_BOX(VORLA_DIALOG(dialog)->vbox), entry, FALSE, FALSE, 0);
  std::string held = "<none>";
  WhenShown act(dialog, [&] {
    gtk_widget_grab_focus(entry);
    vorla_test::XTest xtest;
    xtest.focus(dialog);
    xtest.hex_modifiers(true);
    xtest.type("ue9");
    xtest.key(XK_Escape);
    if (GTK_ENTRY(entry)->preedit_length == 0) held = gtk_entry_get_text(GTK_ENTRY(entry));
    xtest.hex_modifiers(false);
    if (!gone(0)) click(nth_button(dialog, 0));
  });
  g_object_ref(entry);
  gtk_widget_show(entry);
  EXPECT_EQ(vorla_dialog_run(VORLA_DIALOG(dialog)), 0);
  EXPECT_EQ(held, "");
  g_object_unref(entry);
}

// Enter in the editable answers for the default button alone: with the
// default insensitive, or no button at all, it presses nothing, neither
// the button that has the dialog's focus nor the editable itself again.
TEST_F(DialogTest, EnterInAnEditableLeavesAnInsensitiveOrMissingDefaultAlone) {
  const struct {
    const char *what;
    bool buttons, outside;
  } rows[] = {
      {"insensitive default, editable in the dialog", true, false},
      {"insensitive default, editable in another window", true, true},
      {"no buttons", false, false},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(row.what);
    GtkWidget *dialog = row.buttons ? ok_cancel() : watch(vorla_dialog_new("T", NULL));
    GtkWidget *entry = gtk_entry_new();
    GtkWidget *other = row.outside ? gtk_window_new(GTK_WINDOW_TOPLEVEL) : nullptr;
    gtk_container_add(GTK_CONTAINER(other ? other : VORLA_DIALOG(dialog)->vbox), entry);
    gtk_widget_show(entry);
    vorla_dialog_editable_enters(VORLA_DIALOG(dialog), GTK_EDITABLE(entry));
    if (row.buttons) vorla_dialog_set_sensitive(VORLA_DIALOG(dialog), 1, FALSE);
    std::vector<gint> clicks;
    g_signal_connect(
        dialog, "clicked",
        G_CALLBACK(+[](GtkWidget *, gint i, std::vector<gint> *c) { c->push_back(i); }), &clicks);
    vorla_test::show_and_wait(dialog);
    if (other) {
      gtk_widget_grab_focus(nth_button(dialog, 0));
      vorla_test::show_and_wait(other);
    }
    gtk_widget_grab_focus(entry);
    press_key(entry, GDK_Return);
    EXPECT_TRUE(clicks.empty());
    if (other) gtk_widget_destroy(other);
  }
}

// An editable of another window outlives the dialog it answered for:
// Enter in it afterwards must not reach the dialog that is gone.
TEST_F(DialogTest, EditableOutsideTheDialogLetsGoOfItWhenItIsDestroyed) {
  GtkWidget *other = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWidget *entry = gtk_entry_new();
  gtk_container_add(GTK_CONTAINER(other), entry);
  vorla_test::show_and_wait(other);
  GtkWidget *dialog = ok_cancel();
  vorla_dialog_editable_enters(VORLA_DIALOG(dialog), GTK_EDITABLE(entry));
  guint activate = g_signal_lookup("activate", GTK_TYPE_ENTRY);
  EXPECT_TRUE(g_signal_has_handler_pending(entry, activate, 0, FALSE));
  gtk_widget_destroy(dialog);
  process_events();
  ASSERT_TRUE(gone(0));
  EXPECT_FALSE(g_signal_has_handler_pending(entry, activate, 0, FALSE));
  LogCapture log;
  gtk_widget_grab_focus(entry);
  press_key(entry, GDK_Return);
  EXPECT_EQ(log.count(G_LOG_LEVEL_CRITICAL), 0u);
  gtk_widget_destroy(other);
}

// Escape goes to the widget with the focus first: a widget that takes it
// for its own (a caption being edited on a canvas cancels the edit) keeps
// the dialog open; one that lets it go (an entry) leaves it to close the
// dialog.
TEST_F(DialogTest, EscapeTakenByTheFocusWidgetDoesNotCloseTheDialog) {
  for (bool editing : {true, false}) {
    SCOPED_TRACE(editing ? "caption being edited" : "entry");
    GtkWidget *dialog = ok_cancel();
    size_t index = watched_.size() - 1;
    int closes = 0;
    g_signal_connect(dialog, "close", G_CALLBACK(+[](GtkWidget *, int *n) -> gint {
                       ++*n;
                       return FALSE;
                     }),
                     &closes);
    GtkWidget *focus = editing ? vorla_canvas_new() : gtk_entry_new();
    gtk_widget_set_size_request(focus, 200, 80);
    gtk_box_pack_start(GTK_BOX(VORLA_DIALOG(dialog)->vbox), focus, TRUE, TRUE, 0);
    VorlaIconTextItem *caption = nullptr;
    if (editing) {
      GTK_WIDGET_SET_FLAGS(focus, GTK_CAN_FOCUS);
      // Larger than the window: the canvas's pixels are its window's.
      vorla_canvas_set_scroll_region(VORLA_CANVAS(focus), 0, 0, 1000, 1000);
      caption = VORLA_ICON_TEXT_ITEM(vorla_canvas_item_new(vorla_canvas_root(VORLA_CANVAS(focus)),
                                                           vorla_icon_text_item_get_type(), NULL));
      vorla_icon_text_item_configure(caption, 10, 10, 100, nullptr, "caption", TRUE, FALSE);
      g_object_ref(caption);  // read after the dialog is gone
    }
    gtk_widget_show(focus);
    vorla_test::show_and_wait(dialog);
    gtk_widget_grab_focus(focus);
    if (editing) {
      // A click on the selected caption starts the edit.
      vorla_icon_text_item_select(caption, TRUE);
      VorlaCanvasItem *item = VORLA_CANVAS_ITEM(caption);
      for (GdkEventType type : {GDK_BUTTON_PRESS, GDK_BUTTON_RELEASE}) {
        GdkEvent *ev = gdk_event_new(type);
        ev->button.window = GDK_WINDOW(g_object_ref(GTK_LAYOUT(focus)->bin_window));
        ev->button.button = 1;
        ev->button.x = (item->x1 + item->x2) / 2;
        ev->button.y = (item->y1 + item->y2) / 2;
        if (type == GDK_BUTTON_RELEASE) ev->button.state = GDK_BUTTON1_MASK;
        gtk_main_do_event(ev);
        gdk_event_free(ev);
      }
      ASSERT_TRUE(caption->editing);
    }
    press_key(focus, GDK_Escape);
    if (editing) {
      EXPECT_FALSE(caption->editing);
      EXPECT_EQ(closes, 0);
      EXPECT_FALSE(gone(index));
      // With the edit over, the next Escape is the dialog's.
      press_key(focus, GDK_Escape);
    }
    EXPECT_EQ(closes, 1);
    EXPECT_TRUE(gone(index));
    if (caption) g_object_unref(caption);
  }
}

// GTK's own widgets that have no use for Escape, given the focus, leave it
// to the dialog, which closes; among them a list, whose binding for
// Escape (the undo of a selection drag) answers even with no drag going.
TEST_F(DialogTest, EscapeClosesTheDialogOverWidgetsThatDoNotUseIt) {
  const struct {
    const char *what;
    GtkWidget *(*make)();
  } cases[] = {
      {"button", [] { return gtk_button_new_with_label("button"); }},
      {"spin button", [] { return gtk_spin_button_new_with_range(0, 10, 1); }},
      {"text view", [] { return gtk_text_view_new(); }},
      {"tree view",
       [] {
         GtkListStore *store = gtk_list_store_new(1, G_TYPE_STRING);
         GtkTreeIter row;
         gtk_list_store_append(store, &row);
         gtk_list_store_set(store, &row, 0, "row", -1);
         GtkWidget *view = gtk_tree_view_new_with_model(GTK_TREE_MODEL(store));
         g_object_unref(store);
         gtk_tree_view_insert_column_with_attributes(GTK_TREE_VIEW(view), -1, "column",
                                                     gtk_cell_renderer_text_new(), "text", 0, NULL);
         return view;
       }},
      {"list",
       [] {
         GtkWidget *list = gtk_clist_new(1);
         const gchar *row[] = {"row"};
         gtk_clist_append(GTK_CLIST(list), const_cast<gchar **>(row));
         return list;
       }},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    GtkWidget *dialog = ok_cancel();
    size_t index = watched_.size() - 1;
    GtkWidget *focus = c.make();
    gtk_box_pack_start(GTK_BOX(VORLA_DIALOG(dialog)->vbox), focus, TRUE, TRUE, 0);
    gtk_widget_show(focus);
    vorla_test::show_and_wait(dialog);
    gtk_widget_grab_focus(focus);
    ASSERT_EQ(gtk_window_get_focus(GTK_WINDOW(dialog)), focus);
    press_key(focus, GDK_Escape);
    EXPECT_TRUE(gone(index));
    if (!gone(index)) gtk_widget_destroy(dialog);
  }
}

TEST_F(DialogTest, AcceleratorClicksItsButton) {
  GtkWidget *dialog = ok_cancel();
  vorla_dialog_set_accelerator(VORLA_DIALOG(dialog), 0, 'k', GDK_CONTROL_MASK);
  vorla_dialog_set_accelerator(VORLA_DIALOG(dialog), 5, 'j', GDK_CONTROL_MASK);
  WhenShown act(dialog, [&] { press_key(dialog, GDK_k, GDK_CONTROL_MASK); });
  EXPECT_EQ(vorla_dialog_run(VORLA_DIALOG(dialog)), 0);
}

TEST_F(DialogTest, ByIndexOperationsReachTheirButton) {
  GtkWidget *dialog = ok_cancel();
  VorlaDialog *d = VORLA_DIALOG(dialog);
  vorla_dialog_set_sensitive(d, 0, FALSE);
  vorla_dialog_set_sensitive(d, 7, FALSE);
  EXPECT_FALSE(GTK_WIDGET_SENSITIVE(nth_button(dialog, 0)));
  EXPECT_TRUE(GTK_WIDGET_SENSITIVE(nth_button(dialog, 1)));
  int hits = 0;
  vorla_dialog_button_connect(
      d, 1, GTK_SIGNAL_FUNC(+[](GtkWidget *, gpointer p) { ++*static_cast<int *>(p); }), &hits);
  vorla_dialog_button_connect(d, 9, GTK_SIGNAL_FUNC(+[](GtkWidget *, gpointer) {}), nullptr);
  vorla_test::show_and_wait(dialog);
  click(nth_button(dialog, 1));
  EXPECT_EQ(hits, 1);
}

// A button connected to an object calls it while the object lives, and
// no more once the object is destroyed before the click.
TEST_F(DialogTest, ButtonLetsGoOfAConnectedObjectThatIsDestroyed) {
  GtkWidget *dialog = ok_cancel();
  GtkWidget *kept = gtk_label_new("kept");
  GtkWidget *dropped = gtk_label_new("dropped");
  g_object_ref_sink(kept);
  g_object_ref_sink(dropped);
  static std::vector<std::string> called;
  called.clear();
  auto record = +[](GtkWidget *object) { called.push_back(gtk_label_get_text(GTK_LABEL(object))); };
  vorla_dialog_button_connect_object(VORLA_DIALOG(dialog), 0, GTK_SIGNAL_FUNC(record),
                                     GTK_OBJECT(dropped));
  vorla_dialog_button_connect_object(VORLA_DIALOG(dialog), 0, GTK_SIGNAL_FUNC(record),
                                     GTK_OBJECT(kept));
  gtk_widget_destroy(dropped);
  g_object_unref(dropped);
  vorla_test::show_and_wait(dialog);
  click(nth_button(dialog, 0));
  EXPECT_EQ(called, std::vector<std::string>{"kept"});
  gtk_widget_destroy(kept);
  g_object_unref(kept);
}

TEST_F(DialogTest, CentresOverAVisibleParentAsTheQuarterRuleSays) {
  ASSERT_TRUE(vorla_preferences_get_dialog_centered());
  GtkWidget *parent = watch(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  gtk_window_move(GTK_WINDOW(parent), 100, 200);
  gtk_widget_set_size_request(parent, 401, 301);
  vorla_test::show_and_wait(parent);
  gint px, py, pw, ph;
  gdk_window_get_origin(parent->window, &px, &py);
  gdk_drawable_get_size(parent->window, &pw, &ph);
  ASSERT_EQ(px, 100);
  ASSERT_EQ(py, 200);
  ASSERT_EQ(pw, 401);
  ASSERT_EQ(ph, 301);

  const gchar *none[] = {nullptr};
  GtkWidget *dialog = watch(vorla_dialog_newv("Placed", none));
  gtk_widget_set_size_request(dialog, 201, 151);
  vorla_dialog_set_parent(VORLA_DIALOG(dialog), GTK_WINDOW(parent));
  EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(dialog)), GTK_WINDOW(parent));
  vorla_test::show_and_wait(dialog);
  gint x, y;
  gdk_window_get_origin(dialog->window, &x, &y);
  EXPECT_EQ(x, 100 + 401 / 4);
  EXPECT_EQ(y, 200 + 301 / 4);
}

TEST_F(DialogTest, HiddenParentOnlyMakesTheDialogTransient) {
  GtkWidget *parent = watch(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  GtkWidget *dialog = ok_cancel();
  gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER);
  vorla_dialog_set_parent(VORLA_DIALOG(dialog), GTK_WINDOW(parent));
  EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(dialog)), GTK_WINDOW(parent));
  GtkWindowPosition pos;
  g_object_get(dialog, "window-position", &pos, NULL);
  EXPECT_EQ(pos, GTK_WIN_POS_CENTER);
}

TEST_F(DialogTest, WindowFollowsTheDialogPreferences) {
  struct {
    GtkWindowType type;
    GdkWindowTypeHint hint;
  } cases[] = {{GTK_WINDOW_TOPLEVEL, GDK_WINDOW_TYPE_HINT_NORMAL},
               {GTK_WINDOW_POPUP, GDK_WINDOW_TYPE_HINT_DIALOG}};
  GtkWindowType saved_type = vorla_preferences_get_dialog_type();
  GtkWindowPosition saved_pos = vorla_preferences_get_dialog_position();
  for (const auto &c : cases) {
    vorla_preferences_set_dialog_type(c.type);
    vorla_preferences_set_dialog_position(GTK_WIN_POS_MOUSE);
    GtkWidget *dialog = ok_cancel();
    EXPECT_EQ(GTK_WINDOW(dialog)->type, GTK_WINDOW_TOPLEVEL);
    EXPECT_EQ(gtk_window_get_type_hint(GTK_WINDOW(dialog)), c.hint);
    EXPECT_FALSE(gtk_window_get_resizable(GTK_WINDOW(dialog)));
    GtkWindowPosition pos;
    g_object_get(dialog, "window-position", &pos, NULL);
    EXPECT_EQ(pos, GTK_WIN_POS_MOUSE);
  }
  vorla_preferences_set_dialog_type(saved_type);
  vorla_preferences_set_dialog_position(saved_pos);
}

TEST_F(DialogTest, ButtonRowTakesTheLayoutPreference) {
  GtkButtonBoxStyle saved = vorla_preferences_get_button_layout();
  vorla_preferences_set_button_layout(GTK_BUTTONBOX_SPREAD);
  GtkWidget *dialog = ok_cancel();
  EXPECT_EQ(gtk_button_box_get_layout(GTK_BUTTON_BOX(VORLA_DIALOG(dialog)->action_area)),
            GTK_BUTTONBOX_SPREAD);
  vorla_preferences_set_button_layout(saved);
}

TEST_F(DialogTest, PixmapButtonsShowTheStockIcon) {
  const gchar *none[] = {nullptr};
  GtkWidget *dialog = watch(vorla_dialog_newv("Pixmaps", none));
  const gchar *names[] = {"Go", "Plain", nullptr};
  const gchar *icons[] = {"Forward", nullptr};
  vorla_dialog_append_buttons_with_pixmaps(VORLA_DIALOG(dialog), names, icons);
  ASSERT_EQ(g_list_length(VORLA_DIALOG(dialog)->buttons), 2u);
  // vorla_pixmap_button puts its parts in a box in a box.
  GtkWidget *inner = children(GTK_BIN(nth_button(dialog, 0))->child)[0];
  bool has_image = false;
  for (GtkWidget *w : children(inner)) has_image |= VORLA_IS_PIXMAP(w);
  EXPECT_TRUE(has_image);
  EXPECT_TRUE(GTK_IS_LABEL(GTK_BIN(nth_button(dialog, 1))->child));
}

TEST_F(DialogTest, DestroyRunsTwiceSafely) {
  GtkWidget *dialog = ok_cancel();
  g_object_ref(dialog);
  gtk_widget_destroy(dialog);
  EXPECT_EQ(VORLA_DIALOG(dialog)->buttons, nullptr);
  // Again, as GTK 2 does when the last reference goes.
  g_object_run_dispose(G_OBJECT(dialog));
  g_object_unref(dialog);
}

// A program may hold a dialog past its destroy (a late callback, a loader
// that still keeps it): its content box and button row went with it. The
// calls it still makes add no button, show nothing and, run, answer -1 at
// once instead of waiting on a window nobody can answer.
TEST_F(DialogTest, DialogHeldPastItsDestroyTakesNoButtonsAndDoesNotRun) {
  LogCapture log;
  const gchar *none[] = {nullptr};
  GtkWidget *rowless = vorla_dialog_newv("Rowless", none);
  for (GtkWidget *dialog : {ok_cancel(), rowless}) {
    VorlaDialog *d = VORLA_DIALOG(dialog);
    g_object_ref(dialog);
    gtk_widget_destroy(dialog);
    vorla_dialog_append_button(d, "Button_Ok");
    vorla_dialog_append_button_with_pixmap(d, "Go", "Forward");
    vorla_dialog_append_buttons(d, "A", "B", NULL);
    const gchar *names[] = {"C", nullptr};
    vorla_dialog_constructv(d, "Again", names);
    EXPECT_EQ(d->buttons, nullptr);
    gtk_widget_show(dialog);
    EXPECT_FALSE(GTK_WIDGET_VISIBLE(dialog));
    // A run that waited would be ended by the close here, and fail.
    for (auto run : {vorla_dialog_run, vorla_dialog_run_and_close}) {
      struct Safety {
        GtkWidget *dialog;
        bool fired;
      } safety = {dialog, false};
      guint id = g_timeout_add(
          2000,
          [](gpointer p) -> gboolean {
            auto *s = static_cast<Safety *>(p);
            s->fired = true;
            vorla_dialog_close(VORLA_DIALOG(s->dialog));
            return FALSE;
          },
          &safety);
      EXPECT_EQ(run(d), -1);
      EXPECT_FALSE(safety.fired);
      if (!safety.fired) g_source_remove(id);
    }
    EXPECT_FALSE(GTK_WIDGET_VISIBLE(dialog));
    process_events();
    g_object_unref(dialog);
  }
  EXPECT_EQ(log.count(G_LOG_LEVEL_CRITICAL), 0u);
  EXPECT_EQ(log.count(G_LOG_LEVEL_WARNING), 0u);
}

// Neither does a dialog held past its destroy leave handlers behind on
// the widgets it is offered: an editable whose Enter would answer for it,
// a parent it would stand over.
TEST_F(DialogTest, DialogHeldPastItsDestroyConnectsToNothing) {
  GtkWidget *dialog = ok_cancel();
  g_object_ref(dialog);
  gtk_widget_destroy(dialog);
  GtkWidget *parent = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWidget *entry = gtk_entry_new();
  gtk_container_add(GTK_CONTAINER(parent), entry);
  vorla_test::show_and_wait(parent);
  vorla_dialog_editable_enters(VORLA_DIALOG(dialog), GTK_EDITABLE(entry));
  vorla_dialog_set_parent(VORLA_DIALOG(dialog), GTK_WINDOW(parent));
  EXPECT_FALSE(
      g_signal_has_handler_pending(entry, g_signal_lookup("activate", GTK_TYPE_ENTRY), 0, FALSE));
  EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(dialog)), nullptr);
  EXPECT_EQ(g_signal_handlers_disconnect_matched(parent, G_SIGNAL_MATCH_DATA, 0, 0, nullptr,
                                                 nullptr, dialog),
            0u);
  g_object_unref(dialog);
  vorla_test::destroy(parent);
}

TEST_F(DialogTest, ArgumentChecksLogTheirExpression) {
  LogCapture log;
  EXPECT_EQ(vorla_dialog_run(nullptr), -1);
  EXPECT_TRUE(log.contains("assertion `dialog != NULL' failed."));
  GtkWidget *dialog = ok_cancel();
  vorla_dialog_set_parent(VORLA_DIALOG(dialog), GTK_WINDOW(dialog));
  EXPECT_TRUE(log.contains("assertion `parent != GTK_WINDOW(dialog)' failed."));
  GtkWidget *label = gtk_label_new("x");
  g_object_ref_sink(label);
  vorla_dialog_close(reinterpret_cast<VorlaDialog *>(label));
  EXPECT_TRUE(log.contains("assertion `VORLA_IS_DIALOG(dialog)' failed."));
  g_object_unref(label);
  EXPECT_EQ(log.count(G_LOG_LEVEL_CRITICAL), 3u);
}

}  // namespace
