// The spell checker against the real ispell (American dictionary) with a
// private personal dictionary: checking lines, and the Accept, Skip,
// Insert, Replace and Confirm flows driven by real clicks.

#include "vorla-spell.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "app-test.h"
#include "child-signals-test.h"
#include "dialog-test.h"
#include "library-texts.h"
#include "second-display.h"
#include "x-pointer.h"

using vorla_test::click;
using vorla_test::process_events;
using vorla_test::WhenShown;

namespace {

struct Handled {
  std::string word;
  std::string replacement;  // "(none)" when the word stays
};

class SpellTest : public vorla_test::WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    words_ = home_.path() + "/words";
    spell_ = VORLA_SPELL(vorla_spell_new());
    gtk_entry_set_text(spell_->personal_entry, words_.c_str());
    gtk_entry_set_text(spell_->dictionary_entry, "american");
    g_signal_connect(spell_, "found_word",
                     G_CALLBACK(+[](VorlaSpell *, VorlaSpellInfo *info, SpellTest *t) {
                       t->found_.push_back(info->word ? info->word : "(none)");
                     }),
                     this);
    g_signal_connect(spell_, "handled_word",
                     G_CALLBACK(+[](VorlaSpell *, VorlaSpellInfo *info, SpellTest *t) {
                       t->handled_.push_back({info->word ? info->word : "(none)",
                                              info->replacement ? info->replacement : "(none)"});
                     }),
                     this);
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(spell_));
    gtk_window_move(GTK_WINDOW(window_), 600, 300);
    // Tall enough to show every alternative without scrolling.
    gtk_window_set_default_size(GTK_WINDOW(window_), 400, 600);
    vorla_test::show_and_wait(window_);
    watchdog_ = g_timeout_add(500, unanswered_question, this);
  }
  // A "Confirm" question that no test answers would keep the widget
  // waiting for ever: after a few seconds it is refused, and the test
  // fails.
  static gboolean unanswered_question(gpointer p) {
    auto *self = static_cast<SpellTest *>(p);
    GtkWidget *dialog = vorla_test::toplevel_titled("Confirm");
    self->question_open_ = dialog ? self->question_open_ + 1 : 0;
    if (self->question_open_ > 6) {
      ADD_FAILURE() << "a Confirm question was left unanswered";
      GList *buttons = gtk_container_get_children(GTK_CONTAINER(GTK_DIALOG(dialog)->action_area));
      gtk_button_clicked(GTK_BUTTON(g_list_last(buttons)->data));
      g_list_free(buttons);
      self->question_open_ = 0;
    }
    return TRUE;
  }
  void TearDown() override {
    g_source_remove(watchdog_);
    if (window_) gtk_widget_destroy(window_);
    for (int i = 0; i < 50; ++i) {
      process_events();
      g_usleep(2000);
    }
    WidgetTest::TearDown();
  }
  const VorlaSpellInfo *current() const {
    return spell_->queue ? static_cast<const VorlaSpellInfo *>(spell_->queue->data) : nullptr;
  }
  std::string word_shown() const { return gtk_entry_get_text(spell_->word_entry); }
  // "wrld" was announced and handled, each once, and "teh" is current
  // and on show.
  void expect_teh_after_wrld() {
    EXPECT_EQ(found_, (std::vector<std::string>{"wrld", "teh"}));
    ASSERT_EQ(handled_.size(), 1u);
    EXPECT_EQ(handled_[0].word, "wrld");
    ASSERT_NE(current(), nullptr);
    EXPECT_STREQ(current()->word, "teh");
    EXPECT_EQ(word_shown(), "teh");
  }
  std::vector<std::string> alternatives_shown() const {
    std::vector<std::string> out;
    for (GList *l = spell_->alternatives_list->children; l; l = l->next)
      out.push_back(gtk_label_get_text(GTK_LABEL(GTK_BIN(l->data)->child)));
    return out;
  }
  GtkWidget *alternative(const std::string &text) {
    for (GList *l = spell_->alternatives_list->children; l; l = l->next)
      if (text == gtk_label_get_text(GTK_LABEL(GTK_BIN(l->data)->child)))
        return GTK_WIDGET(l->data);
    return nullptr;
  }
  // Clicks a list item as a user does, with the pointer.
  static void click_item(GtkWidget *item) {
    ASSERT_NE(item, nullptr);
    // The list lays out items added a moment ago first.
    process_events();
    gdk_window_process_all_updates();
    gint x = 0, y = 0;
    gdk_window_get_origin(item->window, &x, &y);
    if (!gtk_widget_get_has_window(item)) x += item->allocation.x, y += item->allocation.y;
    vorla_test::XTest pointer;
    pointer.move(x + 5, y + item->allocation.height / 2);
    pointer.button(1, true);
    pointer.button(1, false);
  }

  std::string words_;
  VorlaSpell *spell_ = nullptr;
  GtkWidget *window_ = nullptr;
  std::vector<std::string> found_;
  std::vector<Handled> handled_;
  guint watchdog_ = 0;
  int question_open_ = 0;
};

TEST_F(SpellTest, CorrectLinesQueueNothingAndMisspeltWordsAreFound) {
  EXPECT_EQ(vorla_spell_check(spell_, "A perfectly fine sentence."), 0);
  EXPECT_TRUE(found_.empty());
  // Only the first line goes to the checker.
  EXPECT_EQ(vorla_spell_check(spell_, "Fine words\nwrld teh"), 0);

  const char *line = "Hello wrld, this is teh text";
  EXPECT_EQ(vorla_spell_check(spell_, line), 1);
  ASSERT_EQ(found_, (std::vector<std::string>{"wrld"}));
  ASSERT_EQ(g_slist_length(spell_->queue), 2u);
  const VorlaSpellInfo *first = current();
  EXPECT_EQ(first->text, line);
  EXPECT_EQ(first->offset, 6);
  EXPECT_EQ(first->replacement, nullptr);
  auto *second = static_cast<const VorlaSpellInfo *>(spell_->queue->next->data);
  EXPECT_STREQ(second->word, "teh");
  EXPECT_EQ(second->offset, 20);
  // The page shows the word and the checker's alternatives, in its order.
  EXPECT_EQ(word_shown(), "wrld");
  std::vector<std::string> shown = alternatives_shown();
  std::vector<std::string> given;
  for (GSList *l = first->alternatives; l; l = l->next)
    given.push_back(static_cast<const char *>(l->data));
  EXPECT_EQ(shown, given);
  EXPECT_NE(std::find(shown.begin(), shown.end(), "world"), shown.end());
}

// The checker, read while it waits for the next line, takes none of the
// signals the application blocks or ignores.
TEST_F(SpellTest, TheCheckerTakesNoneOfTheApplicationsSignalState) {
  {
    vorla_test::BlockedAndIgnoredSignals held;
    ASSERT_EQ(vorla_spell_check(spell_, "fine"), 0);
  }
  ASSERT_GT(spell_->checker_pid, 0);
  vorla_test::expect_neither_blocked_nor_ignored(vorla_test::signal_state_of(spell_->checker_pid));
}

TEST_F(SpellTest, AcceptKeepsTheWordForTheWidgetsLife) {
  ASSERT_EQ(vorla_spell_check(spell_, "frobnicate qwzx"), 1);
  click(spell_->accept_button);
  ASSERT_GE(handled_.size(), 1u);
  EXPECT_EQ(handled_[0].word, "frobnicate");
  EXPECT_EQ(handled_[0].replacement, "(none)");
  // The next word became current.
  ASSERT_EQ(found_.size(), 2u);
  EXPECT_EQ(found_[1], "qwzx");
  EXPECT_EQ(word_shown(), "qwzx");
  click(spell_->skip_button);
  EXPECT_EQ(spell_->queue, nullptr);
  EXPECT_EQ(word_shown(), "");
  EXPECT_TRUE(alternatives_shown().empty());

  EXPECT_EQ(vorla_spell_check(spell_, "frobnicate"), 0);
  // Skipped is not accepted.
  EXPECT_EQ(vorla_spell_check(spell_, "qwzx"), 1);
  vorla_spell_next(spell_);
  // A new checker is told again.
  vorla_spell_kill(spell_);
  EXPECT_EQ(vorla_spell_check(spell_, "frobnicate"), 0);
}

TEST_F(SpellTest, InsertedWordsAreKeptAfterTheCheckerEnds) {
  ASSERT_EQ(vorla_spell_check(spell_, "Zorbulax"), 1);
  click(spell_->insert_button);
  ASSERT_EQ(vorla_spell_check(spell_, "McQuorbel"), 1);
  click(spell_->insert_case_button);
  ASSERT_EQ(handled_.size(), 2u);
  // Ending the checker keeps the words it was given.
  vorla_spell_kill(spell_);
  std::string saved = vorla_test::read_file(words_);
  EXPECT_NE(saved.find("zorbulax\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find("McQuorbel\n"), std::string::npos) << saved;
  EXPECT_EQ(saved.find("Zorbulax"), std::string::npos) << saved;
  // A new checker reads them from the personal dictionary.
  EXPECT_EQ(vorla_spell_check(spell_, "zorbulax McQuorbel"), 0);
}

TEST_F(SpellTest, ReplaceTakesAnAlternativeChosenFromTheList) {
  ASSERT_EQ(vorla_spell_check(spell_, "the wrld is round"), 1);
  click_item(alternative("world"));
  EXPECT_EQ(word_shown(), "world");
  click(spell_->replace_button);
  ASSERT_EQ(handled_.size(), 1u);
  EXPECT_EQ(handled_[0].word, "wrld");
  EXPECT_EQ(handled_[0].replacement, "world");
  EXPECT_EQ(spell_->queue, nullptr);
}

TEST_F(SpellTest, EnterInTheWordEntryReplacesWithAKnownWord) {
  ASSERT_EQ(vorla_spell_check(spell_, "teh end"), 1);
  gtk_widget_grab_focus(GTK_WIDGET(spell_->word_entry));
  gtk_entry_set_text(spell_->word_entry, "");
  vorla_test::type_text(window_, "the");
  vorla_test::send_key(window_, GDK_Return);
  ASSERT_EQ(handled_.size(), 1u);
  EXPECT_EQ(handled_[0].replacement, "the");
  EXPECT_EQ(word_shown(), "");
}

// Answers the "Confirm" question from inside the loop that waits for it:
// once the dialog is on show, its text is kept and the action run on it.
class ConfirmAnswer {
 public:
  explicit ConfirmAnswer(std::function<void(GtkWidget *)> action) : action_(std::move(action)) {
    poll_ = g_timeout_add(20, poll, this);
  }
  ~ConfirmAnswer() {
    if (poll_) g_source_remove(poll_);
  }
  ConfirmAnswer(const ConfirmAnswer &) = delete;
  ConfirmAnswer &operator=(const ConfirmAnswer &) = delete;
  const std::string &question() const { return question_; }

 private:
  static gboolean poll(gpointer p) {
    auto *self = static_cast<ConfirmAnswer *>(p);
    GtkWidget *dialog = vorla_test::toplevel_titled("Confirm");
    if (!dialog || !vorla_test::is_drawn(dialog)) return TRUE;
    self->poll_ = 0;
    GList *kids = gtk_container_get_children(GTK_CONTAINER(GTK_DIALOG(dialog)->vbox));
    for (GList *l = kids; l; l = l->next)
      if (GTK_IS_LABEL(l->data)) self->question_ = gtk_label_get_text(GTK_LABEL(l->data));
    g_list_free(kids);
    self->action_(dialog);
    return FALSE;
  }
  std::function<void(GtkWidget *)> action_;
  std::string question_;
  guint poll_ = 0;
};

// Clicks the dialog's button with that label.
std::function<void(GtkWidget *)> press(const std::string &label) {
  return [label](GtkWidget *dialog) {
    GList *buttons = gtk_container_get_children(GTK_CONTAINER(GTK_DIALOG(dialog)->action_area));
    for (GList *l = buttons; l; l = l->next)
      if (label == gtk_button_get_label(GTK_BUTTON(l->data))) click(GTK_WIDGET(l->data));
    g_list_free(buttons);
  };
}

// What the window manager sends when the user closes a window.
void close_by_window_manager(GtkWidget *dialog) {
  Display *display = GDK_WINDOW_XDISPLAY(dialog->window);
  XEvent ev = {};
  ev.xclient.type = ClientMessage;
  ev.xclient.window = GDK_WINDOW_XID(dialog->window);
  ev.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  ev.xclient.format = 32;
  ev.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
  ev.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, ev.xclient.window, False, NoEventMask, &ev);
  XFlush(display);
}

// An unknown replacement is confirmed or refused in the "Confirm" dialog;
// closing the dialog by the window manager refuses, and the dialog is
// there for the next question.
TEST_F(SpellTest, AnUnknownReplacementIsConfirmedFirst) {
  ASSERT_EQ(vorla_spell_check(spell_, "wrld teh"), 1);
  gtk_entry_set_text(spell_->word_entry, "wurld");
  {
    ConfirmAnswer cancel(press("Cancel"));
    click(spell_->replace_button);
    EXPECT_EQ(cancel.question(), "The word `wurld'\nis not in the dictionary.\nProceed anyway?");
  }
  // Nothing changed.
  EXPECT_TRUE(handled_.empty());
  EXPECT_STREQ(current()->word, "wrld");
  EXPECT_EQ(word_shown(), "wurld");
  GtkWidget *dialog = vorla_test::toplevel_titled("Confirm");
  EXPECT_EQ(dialog, nullptr) << "the dialog is hidden after the answer";

  {
    ConfirmAnswer closed(close_by_window_manager);
    click(spell_->replace_button);
    EXPECT_FALSE(closed.question().empty());
  }
  EXPECT_TRUE(handled_.empty());

  {
    ConfirmAnswer ok(press("OK"));
    click(spell_->replace_button);
    EXPECT_FALSE(ok.question().empty());
  }
  ASSERT_EQ(handled_.size(), 1u);
  EXPECT_EQ(handled_[0].word, "wrld");
  EXPECT_EQ(handled_[0].replacement, "wurld");
  EXPECT_EQ(word_shown(), "teh");
}

// The one "Confirm" dialog asks on the screen of the widget whose word it
// questions, on another display too, and follows the next widget back.
TEST_F(SpellTest, TheConfirmQuestionIsAskedOnTheWidgetsScreen) {
  ASSERT_EQ(vorla_spell_check(spell_, "wrld teh"), 1);
  vorla_test::XErrors errors;
  GdkScreen *screens[] = {vorla_test::second_display_screen(), gdk_screen_get_default()};
  for (GdkScreen *screen : screens) {
    gtk_window_set_screen(GTK_WINDOW(window_), screen);
    process_events();
    gtk_entry_set_text(spell_->word_entry, "wurld");
    GdkScreen *asked_on = nullptr;
    {
      ConfirmAnswer cancel([&asked_on](GtkWidget *dialog) {
        asked_on = gtk_widget_get_screen(dialog);
        GList *buttons = gtk_container_get_children(GTK_CONTAINER(GTK_DIALOG(dialog)->action_area));
        for (GList *l = buttons; l; l = l->next)
          if (std::string("Cancel") == gtk_button_get_label(GTK_BUTTON(l->data)))
            gtk_button_clicked(GTK_BUTTON(l->data));
        g_list_free(buttons);
      });
      gtk_button_clicked(GTK_BUTTON(spell_->replace_button));
      EXPECT_FALSE(cancel.question().empty());
    }
    EXPECT_EQ(asked_on, screen);
    EXPECT_TRUE(handled_.empty());
    EXPECT_EQ(errors.seen(gdk_screen_get_display(screen)), 0);
  }
}

// The question comes from the application's catalogue, the word put in
// where the translation says. A translation whose conversions would take
// other arguments than the one word (a catalogue compiled without
// msgfmt's format checks) gives way to the original: printf would read an
// argument the widget never passed.
TEST_F(SpellTest, TheTranslatedQuestionTakesTheWordOnly) {
  const char *english = "The word `wurld'\nis not in the dictionary.\nProceed anyway?";
  struct {
    const char *msgstr;
    const char *shown;
  } rows[] = {
      {"\u0421\u043b\u043e\u0432\u043e \u00ab%1$s\u00bb?",
       "\u0421\u043b\u043e\u0432\u043e \u00abwurld\u00bb?"},
      {"\u0644\u0627 %s", "\u0644\u0627 wurld"},
      {"%s %s", english},
      {"%d", english},
      {"%s %d", english},
      {"\u0416", english},
  };
  ASSERT_EQ(vorla_spell_check(spell_, "wrld teh"), 1);
  gtk_entry_set_text(spell_->word_entry, "wurld");
  for (const auto &r : rows) {
    SCOPED_TRACE(r.msgstr);
    std::string po = std::string(
                         "msgid \"The word `%s'\\nis not in the dictionary.\\nProceed anyway?\"\n"
                         "msgstr \"") +
                     r.msgstr + "\"\n";
    vorla_test::MessageCatalogue app("spell-application", "ru", po.c_str(), true);
    ASSERT_TRUE(app.compiled());
    ConfirmAnswer cancel(press("Cancel"));
    click(spell_->replace_button);
    EXPECT_EQ(cancel.question(), r.shown);
  }
  EXPECT_TRUE(handled_.empty());
}

// A second widget asks its own "Confirm" question while the first one's is
// open (a timer of the application replaces a word there): the one dialog
// shows the second question, and the first waits on for an answer of its
// own, shown again once the second is answered. The answer to the second
// question confirms nothing in the first widget.
TEST_F(SpellTest, AQuestionAskedInsideAnotherKeepsEachAnswerToItsOwnWord) {
  GtkWidget *other_window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  auto *other = VORLA_SPELL(vorla_spell_new());
  gtk_entry_set_text(other->personal_entry, words_.c_str());
  gtk_entry_set_text(other->dictionary_entry, "american");
  gtk_container_add(GTK_CONTAINER(other_window), GTK_WIDGET(other));
  std::vector<std::string> other_handled;
  g_signal_connect(other, "handled_word",
                   G_CALLBACK(+[](VorlaSpell *, VorlaSpellInfo *info, std::vector<std::string> *v) {
                     v->push_back(info->replacement ? info->replacement : "(none)");
                   }),
                   &other_handled);
  ASSERT_EQ(vorla_spell_check(spell_, "wrld teh"), 1);
  ASSERT_EQ(vorla_spell_check(other, "zrld"), 1);
  gtk_entry_set_text(spell_->word_entry, "wurld");
  gtk_entry_set_text(other->word_entry, "zurld");

  // Each question asked, in turn, and what is done with it: the first
  // starts the other widget's question, the second is confirmed, the
  // first, asked again, is refused.
  struct Script {
    VorlaSpell *other;
    std::vector<std::string> questions;
    guint poll = 0;
  } script{other, {}};
  script.poll = g_timeout_add(
      20,
      [](gpointer p) -> gboolean {
        auto *sc = static_cast<Script *>(p);
        GtkWidget *dialog = vorla_test::toplevel_titled("Confirm");
        if (!dialog || !vorla_test::is_drawn(dialog)) return TRUE;
        std::string question;
        for (GtkWidget *w : vorla_test::children(GTK_DIALOG(dialog)->vbox))
          if (GTK_IS_LABEL(w)) question = gtk_label_get_text(GTK_LABEL(w));
        if (!sc->questions.empty() && sc->questions.back() == question) return TRUE;
        sc->questions.push_back(question);
        if (sc->questions.size() == 1) {
          g_idle_add(
              [](gpointer o) -> gboolean {
                gtk_button_clicked(GTK_BUTTON(static_cast<VorlaSpell *>(o)->replace_button));
                return FALSE;
              },
              sc->other);
          return TRUE;
        }
        const char *label = sc->questions.size() == 2 ? "OK" : "Cancel";
        for (GtkWidget *b : vorla_test::children(GTK_DIALOG(dialog)->action_area))
          if (g_strcmp0(gtk_button_get_label(GTK_BUTTON(b)), label) == 0)
            gtk_button_clicked(GTK_BUTTON(b));
        if (sc->questions.size() < 3) return TRUE;
        sc->poll = 0;
        return FALSE;
      },
      &script);
  click(spell_->replace_button);
  for (int i = 0; i < 20 && script.poll; ++i) {
    process_events();
    g_usleep(20000);
  }
  if (script.poll) g_source_remove(script.poll);
  const char *asked = "The word `%s'\nis not in the dictionary.\nProceed anyway?";
  auto about = [asked](const char *word) {
    gchar *text = g_strdup_printf(asked, word);
    std::string out = text;
    g_free(text);
    return out;
  };
  EXPECT_EQ(script.questions,
            (std::vector<std::string>{about("wurld"), about("zurld"), about("wurld")}));
  EXPECT_EQ(other_handled, (std::vector<std::string>{"zurld"}));
  EXPECT_TRUE(handled_.empty()) << "the first word was replaced without being confirmed";
  EXPECT_STREQ(current()->word, "wrld");
  EXPECT_EQ(vorla_test::toplevel_titled("Confirm"), nullptr);
  EXPECT_EQ(gtk_grab_get_current(), nullptr);
  gtk_widget_destroy(other_window);
}

// A replacement pasted with a line break is checked by its first line
// only: the rest would reach the checker as a line of its own, and its
// answer would be taken for that of the next check.
TEST_F(SpellTest, AReplacementWithALineBreakKeepsTheCheckerInStep) {
  ASSERT_EQ(vorla_spell_check(spell_, "teh end"), 1);
  gtk_entry_set_text(spell_->word_entry, "the\nend");
  click(spell_->replace_button);
  ASSERT_EQ(handled_.size(), 1u);
  EXPECT_EQ(spell_->queue, nullptr);
  EXPECT_EQ(vorla_spell_check(spell_, "a wrld"), 1);
  ASSERT_NE(current(), nullptr);
  EXPECT_STREQ(current()->word, "wrld");
  vorla_spell_next(spell_);
  EXPECT_EQ(vorla_spell_check(spell_, "a fine line"), 0);
}

// The question about a long word is cut to its room between characters,
// never inside one, so the label still has a text to show.
TEST_F(SpellTest, TheQuestionAboutALongWordIsCutBetweenCharacters) {
  ASSERT_EQ(vorla_spell_check(spell_, "wrld"), 1);
  std::string word = "wrld";
  for (int i = 0; i < 600; ++i) word += "\xc3\xa9";
  gtk_entry_set_text(spell_->word_entry, word.c_str());
  // The dialog is wider than the screen: it is closed, not clicked.
  ConfirmAnswer closed(close_by_window_manager);
  click(spell_->replace_button);
  const std::string &question = closed.question();
  ASSERT_FALSE(question.empty());
  EXPECT_TRUE(g_utf8_validate(question.c_str(), -1, nullptr));
  EXPECT_LE(question.size(), 1023u);
  EXPECT_GE(question.size(), 1021u);
  EXPECT_EQ(question.rfind("The word `wrld\xc3\xa9", 0), 0u);
}

// "Browse..." on the Configure page fills its entry from the one
// dictionary selector, which it shows with a grab.
TEST_F(SpellTest, BrowseFillsTheEntryItBelongsTo) {
  GtkWidget *row = gtk_widget_get_parent(GTK_WIDGET(spell_->dictionary_entry));
  GtkWidget *browse = vorla_test::children(row).back();
  ASSERT_TRUE(GTK_IS_BUTTON(browse));
  gtk_notebook_set_current_page(GTK_NOTEBOOK(gtk_widget_get_parent(spell_->config_page)), 1);
  process_events();
  click(browse);
  GtkWidget *selector = vorla_test::toplevel_titled("Select dictionary");
  ASSERT_NE(selector, nullptr);
  EXPECT_EQ(gtk_grab_get_current(), selector);
  ASSERT_TRUE(vorla_test::wait_drawn(selector));
  gtk_window_move(GTK_WINDOW(selector), 0, 0);
  gtk_file_selection_set_filename(GTK_FILE_SELECTION(selector), "/usr/lib/ispell/english.hash");
  click(GTK_FILE_SELECTION(selector)->ok_button);
  EXPECT_STREQ(gtk_entry_get_text(spell_->dictionary_entry), "/usr/lib/ispell/english.hash");
  EXPECT_FALSE(GTK_WIDGET_VISIBLE(selector));
  EXPECT_EQ(gtk_grab_get_current(), nullptr);
}

// The one dictionary selector opens on the screen of the widget whose
// "Browse..." asked for it, on another display too, and follows the next
// widget back.
TEST_F(SpellTest, BrowseOpensTheSelectorOnTheWidgetsScreen) {
  GtkWidget *row = gtk_widget_get_parent(GTK_WIDGET(spell_->dictionary_entry));
  GtkWidget *browse = vorla_test::children(row).back();
  ASSERT_TRUE(GTK_IS_BUTTON(browse));
  vorla_test::XErrors errors;
  GdkScreen *screens[] = {vorla_test::second_display_screen(), gdk_screen_get_default()};
  for (GdkScreen *screen : screens) {
    gtk_window_set_screen(GTK_WINDOW(window_), screen);
    process_events();
    gtk_button_clicked(GTK_BUTTON(browse));
    GtkWidget *selector = vorla_test::toplevel_titled("Select dictionary");
    ASSERT_NE(selector, nullptr);
    EXPECT_EQ(gtk_widget_get_screen(selector), screen);
    EXPECT_EQ(gtk_grab_get_current(), selector);
    gtk_button_clicked(GTK_BUTTON(GTK_FILE_SELECTION(selector)->cancel_button));
    EXPECT_EQ(gtk_grab_get_current(), nullptr);
    EXPECT_EQ(errors.seen(gdk_screen_get_display(screen)), 0);
  }
}

TEST_F(SpellTest, NextFinishesTheCurrentWord) {
  EXPECT_FALSE(vorla_spell_next(spell_));
  EXPECT_TRUE(handled_.empty());
  ASSERT_EQ(vorla_spell_check(spell_, "wrld teh"), 1);
  EXPECT_TRUE(vorla_spell_next(spell_));
  EXPECT_EQ(found_, (std::vector<std::string>{"wrld", "teh"}));
  EXPECT_FALSE(vorla_spell_next(spell_));
  ASSERT_EQ(handled_.size(), 2u);
  EXPECT_EQ(handled_[1].word, "teh");
  EXPECT_EQ(found_.size(), 2u);
}

// A handler may finish words itself with vorla_spell_next, a
// "found_word" handler skipping the words it knows, a "handled_word" one
// moving on: each word is announced and handled once, in order, and a
// handler never sees a record that was freed.
TEST_F(SpellTest, AFoundWordHandlerMaySkipTheWordItWasGiven) {
  std::vector<gint> skipped;
  auto skip_wrld = +[](VorlaSpell *spell, VorlaSpellInfo *info, std::vector<gint> *skipped) {
    if (g_strcmp0(info->word, "wrld") == 0) skipped->push_back(vorla_spell_next(spell));
  };
  g_signal_connect(spell_, "found_word", G_CALLBACK(skip_wrld), &skipped);
  ASSERT_EQ(vorla_spell_check(spell_, "wrld teh"), 1);
  EXPECT_EQ(skipped, (std::vector<gint>{TRUE}));
  expect_teh_after_wrld();
}

TEST_F(SpellTest, AHandledWordHandlerMayFinishTheNextWordToo) {
  ASSERT_EQ(vorla_spell_check(spell_, "wrld teh xyzzyq"), 1);
  std::vector<gint> inner;
  auto move_on = +[](VorlaSpell *spell, VorlaSpellInfo *, std::vector<gint> *inner) {
    inner->push_back(vorla_spell_next(spell));
  };
  g_signal_connect(spell_, "handled_word", G_CALLBACK(move_on), &inner);
  EXPECT_FALSE(vorla_spell_next(spell_));
  EXPECT_EQ(inner, (std::vector<gint>{TRUE, FALSE, FALSE}));
  EXPECT_EQ(found_, (std::vector<std::string>{"wrld", "teh", "xyzzyq"}));
  std::vector<std::string> handled;
  for (const Handled &h : handled_) handled.push_back(h.word);
  EXPECT_EQ(handled, (std::vector<std::string>{"wrld", "teh", "xyzzyq"}));
  EXPECT_EQ(spell_->queue, nullptr);
}

// A handler may check the next line from inside a word's signals: when
// the last word of a line is handled, or as soon as the first word of a
// line is found. The words of the new line wait their turn: the word
// being announced or finished is not announced again, and each word is
// announced once, in order.
TEST_F(SpellTest, AHandlerMayCheckTheNextLine) {
  struct Case {
    const char *signal;
    bool last_only;  // checks once the queue holds its word alone
  };
  for (const Case &c : {Case{"handled_word", true}, Case{"found_word", false}}) {
    SCOPED_TRACE(c.signal);
    found_.clear();
    handled_.clear();
    struct Next {
      const Case *c;
      std::vector<gint> results;
    } next{&c, {}};
    gulong id = g_signal_connect(spell_, c.signal,
                                 G_CALLBACK(+[](VorlaSpell *spell, VorlaSpellInfo *, Next *n) {
                                   bool alone = spell->queue && !spell->queue->next;
                                   if (!n->results.empty() || (n->c->last_only && !alone)) return;
                                   n->results.push_back(vorla_spell_check(spell, "teh"));
                                 }),
                                 &next);
    ASSERT_EQ(vorla_spell_check(spell_, "wrld"), 1);
    EXPECT_TRUE(vorla_spell_next(spell_));
    EXPECT_EQ(next.results, std::vector<gint>{1});
    expect_teh_after_wrld();
    g_signal_handler_disconnect(spell_, id);
    EXPECT_FALSE(vorla_spell_next(spell_));
    EXPECT_EQ(spell_->queue, nullptr);
  }
}

// A "handled_word" handler may close the window the widget is in: the
// widget finishes the word without touching what that destroy freed,
// however the word was finished.
struct Finish {
  const char *how;
  void (*finish)(VorlaSpell *);
};

void PrintTo(const Finish &finish, std::ostream *os) { *os << finish.how; }

// Showing a word found writes it into the word entry, whose "changed"
// handler may close the widget's window: the word and its alternatives,
// gone with the widget, are shown no further.
TEST_F(SpellTest, AWordEntryHandlerMayCloseTheWindowWhileAWordIsShown) {
  g_signal_connect_swapped(spell_->word_entry, "changed", G_CALLBACK(vorla_test::close_held_window),
                           &window_);
  vorla_test::LogCapture log;
  vorla_spell_check(spell_, "teh wrld");
  EXPECT_EQ(window_, nullptr);
  EXPECT_TRUE(found_.empty());
  EXPECT_EQ(log.count(G_LOG_LEVEL_WARNING) + log.count(G_LOG_LEVEL_CRITICAL), 0u);
}

class SpellClosedByHandlerTest : public SpellTest, public ::testing::WithParamInterface<Finish> {};

TEST_P(SpellClosedByHandlerTest, FinishesTheWordItsHandlerDestroyed) {
  ASSERT_EQ(vorla_spell_check(spell_, "teh wrld"), 1);
  g_signal_connect(spell_, "handled_word",
                   G_CALLBACK(+[](VorlaSpell *, VorlaSpellInfo *, GtkWidget **window) {
                     gtk_widget_destroy(*window);
                     *window = nullptr;
                   }),
                   &window_);
  GetParam().finish(spell_);
  EXPECT_EQ(window_, nullptr);
  ASSERT_EQ(handled_.size(), 1u);
  EXPECT_EQ(handled_[0].word, "teh");
  // The next word was not made current in a widget that is gone.
  EXPECT_EQ(found_, (std::vector<std::string>{"teh"}));
}

const Finish kFinishes[] = {
    {"Next", [](VorlaSpell *spell) { EXPECT_FALSE(vorla_spell_next(spell)); }},
    {"Skip", [](VorlaSpell *spell) { click(spell->skip_button); }},
    {"Enter",
     [](VorlaSpell *spell) {
       gtk_entry_set_text(spell->word_entry, "the");
       gtk_widget_activate(GTK_WIDGET(spell->word_entry));
     }},
};

INSTANTIATE_TEST_SUITE_P(Finishes, SpellClosedByHandlerTest, ::testing::ValuesIn(kFinishes),
                         [](const ::testing::TestParamInfo<Finish> &info) {
                           return std::string(info.param.how);
                         });

// The application may close the widget's window while the "Confirm"
// question is open (the loop that waits for the answer runs its timers
// and events): the answer then finishes nothing in the widget that went.
class SpellClosedDuringTheQuestionTest : public SpellTest,
                                         public ::testing::WithParamInterface<Finish> {};

TEST_P(SpellClosedDuringTheQuestionTest, TheAnswerLeavesTheWidgetAlone) {
  ASSERT_EQ(vorla_spell_check(spell_, "wrld teh"), 1);
  gtk_entry_set_text(spell_->word_entry, "wurld");
  ConfirmAnswer close_then_ok([this](GtkWidget *dialog) {
    gtk_widget_destroy(window_);
    window_ = nullptr;
    // Pressed without the pointer: an earlier question may have left the
    // dialog wider than the screen, with OK beyond its edge.
    GList *buttons = gtk_container_get_children(GTK_CONTAINER(GTK_DIALOG(dialog)->action_area));
    for (GList *l = buttons; l; l = l->next)
      if (g_strcmp0(gtk_button_get_label(GTK_BUTTON(l->data)), "OK") == 0)
        gtk_button_clicked(GTK_BUTTON(l->data));
    g_list_free(buttons);
  });
  GetParam().finish(spell_);
  EXPECT_FALSE(close_then_ok.question().empty());
  EXPECT_EQ(window_, nullptr);
  EXPECT_TRUE(handled_.empty());
}

const Finish kQuestioned[] = {
    {"Replace", [](VorlaSpell *spell) { click(spell->replace_button); }},
    {"Enter", [](VorlaSpell *spell) { gtk_widget_activate(GTK_WIDGET(spell->word_entry)); }},
};

INSTANTIATE_TEST_SUITE_P(Questioned, SpellClosedDuringTheQuestionTest,
                         ::testing::ValuesIn(kQuestioned),
                         [](const ::testing::TestParamInfo<Finish> &info) {
                           return std::string(info.param.how);
                         });

// A caller may hold the widget past its destroy, which ends its checker
// and takes its entries with it: the calls then do nothing, start no
// checker and check nothing (-1), whether a checker had run or not, and a
// second destroy is harmless.
TEST_F(SpellTest, AWidgetHeldPastItsDestroyTakesEveryCall) {
  ASSERT_EQ(vorla_spell_check(spell_, "teh"), 1);
  VorlaSpell *never_started = VORLA_SPELL(vorla_spell_new());
  g_object_ref_sink(never_started);
  g_object_ref(spell_);
  gtk_widget_destroy(window_);
  window_ = nullptr;
  gtk_widget_destroy(GTK_WIDGET(never_started));
  for (VorlaSpell *held : {spell_, never_started}) {
    process_events();
    vorla_test::LogCapture log;
    EXPECT_EQ(vorla_spell_check(held, "wrld"), -1);
    vorla_spell_accept(held, "wrld");
    vorla_spell_insert(held, "wrld", TRUE);
    EXPECT_EQ(vorla_spell_next(held), FALSE);
    vorla_spell_kill(held);
    gtk_widget_destroy(GTK_WIDGET(held));
    EXPECT_EQ(log.count(GLogLevelFlags(G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING)), 0u);
    g_object_unref(held);
  }
  spell_ = nullptr;
}

}  // namespace
