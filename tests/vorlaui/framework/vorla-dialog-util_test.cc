// The one-call dialogs answered with real clicks and keys: the answers,
// the boxes closed without an answer, boxes that survive a click, the
// request entry and the deprecated request functions.

#include "vorla-dialog-util.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialog-test.h"
#include "vorla-messagebox.h"
#include "x-pointer.h"

using vorla_test::click;
using vorla_test::LogCapture;
using vorla_test::nth_button;
using vorla_test::press_key;
using vorla_test::process_events;
using vorla_test::wait_drawn;

namespace {

// Collects what the callbacks receive, in order of arrival. A test passes its address as the
// callback data, so it has to outlive the box that may still call back.
struct Answers {
  std::vector<gint> replies;
  std::vector<std::string> strings;  // "(null)" for NULL
};

void on_reply(gint reply, gpointer data) { static_cast<Answers *>(data)->replies.push_back(reply); }

// The callback owns the text it is given: it copies it into the record first and then frees it.
// NULL needs its own mark because a std::string cannot be built from it, while g_free() accepts
// it.
void on_string(gchar *text, gpointer data) {
  static_cast<Answers *>(data)->strings.push_back(text ? text : "(null)");
  g_free(text);
}

class DialogUtilTest : public vorla_test::WidgetTest {
 protected:
  // Watches the box so the test can tell when it is gone; waits until it
  // is on show.
  GtkWidget *shown(GtkWidget *box) {
    EXPECT_NE(box, nullptr);
    box_ = box;
    // GObject sets box_ to null when the box goes away, which is how the tests see that a click or
    // key closed it. There is one slot, so an earlier box must be gone before this is called
    // again.
    g_object_add_weak_pointer(G_OBJECT(box_), reinterpret_cast<gpointer *>(&box_));
    EXPECT_TRUE(GTK_WIDGET_VISIBLE(box_));
    EXPECT_TRUE(wait_drawn(box_));
    return box_;
  }
  // Destroys a box that the test left open. The weak pointer is taken off first so that the dying
  // box no longer writes into the fixture, and pending events are handled before the base class
  // tears down.
  void TearDown() override {
    if (box_) {
      g_object_remove_weak_pointer(G_OBJECT(box_), reinterpret_cast<gpointer *>(&box_));
      gtk_widget_destroy(box_);
    }
    process_events();
    vorla_test::WidgetTest::TearDown();
  }
  // Looks only at the direct children of the dialog's vbox and gives the last entry among them, or
  // null if there is none. It reads box_, so it must not be called once the box has closed.
  GtkEntry *entry() {
    GtkEntry *found = nullptr;
    for (GtkWidget *w : vorla_test::children(VORLA_DIALOG(box_)->vbox))
      if (GTK_IS_ENTRY(w)) found = GTK_ENTRY(w);
    return found;
  }
  // Sends one key for each byte, taking the byte as a code point, so the text must be plain ASCII.
  // The box has to stay open until the last key.
  void type(const char *text) {
    for (const char *p = text; *p; ++p) press_key(GTK_WIDGET(entry()), gdk_unicode_to_keyval(*p));
  }
  GtkWidget *box_ = nullptr;
  Answers answers_;
};

TEST_F(DialogUtilTest, MessageDialogsHaveTheirTypeAndOneOkButton) {
  const struct {
    GtkWidget *(*make)(const gchar *, GtkWindow *);
    const char *title;
  } cases[] = {{vorla_ok_dialog_parented, "Information"},
               {vorla_error_dialog_parented, "Error"},
               {vorla_warning_dialog_parented, "Warning"}};
  GtkWidget *parent = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  for (const auto &c : cases) {
    // These boxes do not go through shown(), so box_ stays null and the test destroys each one
    // itself.
    GtkWidget *box = c.make("Something happened", GTK_WINDOW(parent));
    EXPECT_TRUE(VORLA_IS_MESSAGE_BOX(box));
    EXPECT_TRUE(GTK_WIDGET_VISIBLE(box));
    EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(box)), c.title);
    EXPECT_EQ(g_list_length(VORLA_DIALOG(box)->buttons), 1u);
    EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(box)), GTK_WINDOW(parent));
    gtk_widget_destroy(box);
  }
  GtkWidget *plain = vorla_ok_dialog("Hello");
  EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(plain)), nullptr);
  gtk_widget_destroy(plain);
  gtk_widget_destroy(parent);
}

TEST_F(DialogUtilTest, QuestionsReportTheButtonAndClose) {
  const struct {
    GtkWidget *(*make)(const gchar *, VorlaReplyCallback, gpointer);
    int button;
    bool modal;
  } cases[] = {{vorla_question_dialog, 0, false},      {vorla_question_dialog, 1, false},
               {vorla_question_dialog_modal, 0, true}, {vorla_ok_cancel_dialog, 0, false},
               {vorla_ok_cancel_dialog, 1, false},     {vorla_ok_cancel_dialog_modal, 1, true}};
  for (const auto &c : cases) {
    // A new record for each case keeps the replies apart, so the check below also proves that the
    // callback ran just once. Clicking button 1 must leave exactly {1}.
    Answers answers;
    GtkWidget *box = shown(c.make("Go on?", on_reply, &answers));
    EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(box)), "Question");
    EXPECT_EQ(bool(gtk_window_get_modal(GTK_WINDOW(box))), c.modal);
    click(nth_button(box, c.button));
    EXPECT_EQ(answers.replies, std::vector<gint>{c.button});
    EXPECT_EQ(box_, nullptr);
  }
}

TEST_F(DialogUtilTest, EscapeClosesAQuestionWithoutAnAnswer) {
  GtkWidget *box = shown(vorla_question_dialog("Go on?", on_reply, &answers_));
  // The key goes to the box itself. The box must disappear while the list of replies stays empty,
  // which sets this apart from pressing the second button.
  press_key(box, GDK_Escape);
  EXPECT_EQ(box_, nullptr);
  EXPECT_TRUE(answers_.replies.empty());
}

TEST_F(DialogUtilTest, QuestionWithoutCallbackJustCloses) {
  GtkWidget *box = shown(vorla_question_dialog_modal_parented("Go on?", nullptr, nullptr, nullptr));
  click(nth_button(box, 0));
  EXPECT_EQ(box_, nullptr);
}

// A "close" handler keeps the box after the first click: the second click
// is not an answer any more.
TEST_F(DialogUtilTest, BoxThatSurvivesAClickAnswersOnce) {
  GtkWidget *box = shown(vorla_ok_cancel_dialog_parented("Go on?", on_reply, &answers_, nullptr));
  // Returning TRUE from "close" keeps the box open. The unary plus turns the lambda into a plain
  // function pointer, which G_CALLBACK can cast.
  g_signal_connect(box, "close", G_CALLBACK(+[](GtkWidget *, gpointer) -> gint { return TRUE; }),
                   nullptr);
  click(nth_button(box, 1));
  click(nth_button(box, 0));
  // Button 1 was clicked first, so the later click on button 0 must add nothing. The box is still
  // there and is left to TearDown().
  EXPECT_EQ(answers_.replies, std::vector<gint>{1});
  ASSERT_NE(box_, nullptr);
  EXPECT_TRUE(GTK_WIDGET_VISIBLE(box_));
}

TEST_F(DialogUtilTest, RequestAnswersWithTheTypedTextOnEnter) {
  GtkWidget *box =
      shown(vorla_request_dialog(FALSE, "Name?", nullptr, 0, on_string, &answers_, nullptr));
  // Return in the entry works through the default button, so the first button has to be the
  // window's default.
  EXPECT_EQ(GTK_WINDOW(box)->default_widget, nth_button(box, 0));
  ASSERT_NE(entry(), nullptr);
  EXPECT_TRUE(gtk_widget_is_focus(GTK_WIDGET(entry())));
  type("abc");
  press_key(GTK_WIDGET(entry()), GDK_Return);
  EXPECT_EQ(answers_.strings, std::vector<std::string>{"abc"});
  EXPECT_EQ(box_, nullptr);
}

// The default text is not selected when the entry takes the focus: what
// the user types goes after it, and the primary selection he holds in
// another window stays his.
TEST_F(DialogUtilTest, RequestKeepsItsDefaultAndThePrimarySelection) {
  GtkWidget *other = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWidget *elsewhere = gtk_entry_new();
  gtk_container_add(GTK_CONTAINER(other), elsewhere);
  gtk_widget_show_all(other);
  EXPECT_TRUE(wait_drawn(other));
  GtkClipboard *primary = gtk_clipboard_get(GDK_SELECTION_PRIMARY);
  gtk_entry_set_text(GTK_ENTRY(elsewhere), "chosen");
  // Selecting from 0 to -1 takes the whole text and makes this entry the owner of the primary
  // selection. The ASSERT stops the test if that fails, as the ownership check further down would
  // then prove nothing.
  gtk_editable_select_region(GTK_EDITABLE(elsewhere), 0, -1);
  ASSERT_EQ(gtk_clipboard_get_owner(primary), G_OBJECT(elsewhere));

  shown(vorla_request_dialog(FALSE, "Name?", "abc", 0, on_string, &answers_, nullptr));
  ASSERT_NE(entry(), nullptr);
  EXPECT_TRUE(gtk_widget_is_focus(GTK_WIDGET(entry())));
  EXPECT_FALSE(gtk_editable_get_selection_bounds(GTK_EDITABLE(entry()), nullptr, nullptr));
  EXPECT_EQ(gtk_clipboard_get_owner(primary), G_OBJECT(elsewhere));
  // Typing shows where the cursor is: after "abc" the x gives "abcx", whereas a selected default
  // would have been replaced and left just "x".
  type("x");
  press_key(GTK_WIDGET(entry()), GDK_Return);
  EXPECT_EQ(answers_.strings, std::vector<std::string>{"abcx"});
  gtk_widget_destroy(other);
}

TEST_F(DialogUtilTest, RequestCancelGivesNullAndEscapeNothing) {
  GtkWidget *box =
      shown(vorla_request_dialog(FALSE, "Name?", "preset", 0, on_string, &answers_, nullptr));
  EXPECT_STREQ(gtk_entry_get_text(entry()), "preset");
  click(nth_button(box, 1));
  EXPECT_EQ(answers_.strings, std::vector<std::string>{"(null)"});
  EXPECT_EQ(box_, nullptr);

  // The first box is gone by now, so box_ is free for the second. Cancel called back with NULL,
  // but Escape must not call back at all, so the count stays at 1 although a letter was typed.
  box = shown(vorla_request_dialog(FALSE, "Name?", nullptr, 0, on_string, &answers_, nullptr));
  type("x");
  press_key(box, GDK_Escape);
  EXPECT_EQ(box_, nullptr);
  EXPECT_EQ(answers_.strings.size(), 1u);
}

// A default text in the locale's encoding (a file name, say) is shown
// whole, and OK answers with the text as the entry shows it.
TEST_F(DialogUtilTest, RequestShowsADefaultInTheLocalesEncoding) {
  // The lone byte 0xFC is not valid UTF-8, which GTK entries need. The entry must hold the same
  // letter as the two bytes 0xC3 0xBC, and the answer comes back in that form, not in the bytes
  // passed in.
  shown(vorla_request_dialog(FALSE, "Name?", "M\xfcller", 0, on_string, &answers_, nullptr));
  EXPECT_STREQ(gtk_entry_get_text(entry()), "M\xc3\xbcller");
  press_key(GTK_WIDGET(entry()), GDK_Return);
  EXPECT_EQ(answers_.strings, std::vector<std::string>{"M\xc3\xbcller"});
}

TEST_F(DialogUtilTest, RequestEntryTakesLengthAndPasswordSettings) {
  // A max of 0 means no limit. With 3, the entry takes "abc" and drops the other five letters. The
  // password case hides the text on screen but still answers with what was typed.
  const struct {
    gboolean password;
    guint16 max;
    const char *typed;
    const char *kept;
  } cases[] = {{FALSE, 0, "abcdefgh", "abcdefgh"},
               {FALSE, 3, "abcdefgh", "abc"},
               {TRUE, 0, "secret", "secret"}};
  for (const auto &c : cases) {
    Answers answers;
    shown(vorla_request_dialog(c.password, "Word?", nullptr, c.max, on_string, &answers, nullptr));
    EXPECT_EQ(gtk_entry_get_max_length(entry()), c.max);
    EXPECT_EQ(bool(gtk_entry_get_visibility(entry())), !c.password);
    type(c.typed);
    press_key(GTK_WIDGET(entry()), GDK_Return);
    EXPECT_EQ(answers.strings, std::vector<std::string>{c.kept});
  }
}

TEST_F(DialogUtilTest, RequestWithoutCallbackFailsItsCheck) {
  // The capture has to exist before the call to catch the message. The failed check returns NULL,
  // so no box is left to clean up.
  LogCapture log;
  EXPECT_EQ(vorla_request_dialog(FALSE, "Name?", nullptr, 0, nullptr, nullptr, nullptr), nullptr);
  EXPECT_TRUE(log.contains("assertion `callback != NULL' failed."));
}

TEST_F(DialogUtilTest, DeprecatedRequestsSayWhatToUseInstead) {
  GtkWidget *parent = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  // Two of the functions take no parent, so small lambdas that ignore that argument give all four
  // the same signature.
  const struct {
    GtkWidget *(*make)(const gchar *, VorlaStringCallback, gpointer, GtkWindow *);
    bool password;
    const char *text;
  } cases[] = {
      {[](const gchar *p, VorlaStringCallback cb, gpointer d, GtkWindow *) {
         return vorla_request_string_dialog(p, cb, d);
       },
       false, "vorla_request_string_dialog is deprecated, use vorla_request_dialog instead."},
      {vorla_request_string_dialog_parented, false,
       "vorla_request_string_dialog_parented is deprecated, use vorla_request_dialog instead."},
      {[](const gchar *p, VorlaStringCallback cb, gpointer d, GtkWindow *) {
         return vorla_request_password_dialog(p, cb, d);
       },
       true, "vorla_request_password_dialog is deprecated, use vorla_request_dialog instead."},
      {vorla_request_password_dialog_parented, true,
       "vorla_request_password_dialog_parented is deprecated, use vorla_request_dialog "
       "instead."}};
  for (const auto &c : cases) {
    LogCapture log;
    GtkWidget *box = c.make("Word?", on_string, &answers_, GTK_WINDOW(parent));
    // Exactly one message is expected for each call, and the ASSERT guards the reads of
    // records()[0] below.
    ASSERT_EQ(log.records().size(), 1u) << c.text;
    EXPECT_EQ(log.records()[0].message, c.text);
    // The mask removes flag bits that GLib may add to the level, leaving the level alone to
    // compare.
    EXPECT_EQ(log.records()[0].level & G_LOG_LEVEL_MASK, G_LOG_LEVEL_MESSAGE);
    EXPECT_EQ(log.records()[0].domain, "VorlaUI");
    // Set by hand only so that entry() can find the box. No weak pointer watches it here, so it
    // must be cleared before the destroy, or TearDown() would use a dead widget.
    box_ = box;
    EXPECT_EQ(bool(gtk_entry_get_visibility(entry())), !c.password) << c.text;
    box_ = nullptr;
    gtk_widget_destroy(box);
  }
  gtk_widget_destroy(parent);
}

}  // namespace
