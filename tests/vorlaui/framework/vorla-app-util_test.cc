// The application utilities: messages, questions, requests, flashes and
// progress sent to the window's status bar or to message boxes, as the
// preferences say; answers typed with real key events.

#include "vorla-app-util.h"

#include <gtest/gtest.h>
#include <libintl.h>
#include <locale.h>
#include <string.h>

#include <string>
#include <vector>

#include "app-test.h"
#include "library-texts.h"
#include "second-display.h"
#include "vorla-appbar.h"
#include "vorla-dialog.h"
#include "vorla-preferences.h"
#include "widget-test.h"
// On the server kept for tests run one at a time: a test counts the bells,
// and the server's bell is one for all its clients.
#include "x-pointer.h"

namespace {

using vorla_test::LogCapture;
using vorla_test::send_key;
using vorla_test::type_text;

std::vector<gint> *replies = nullptr;
void on_reply(gint reply, gpointer) { replies->push_back(reply); }
std::vector<std::string> *strings = nullptr;
void on_string(gchar *s, gpointer) {
  strings->push_back(s ? s : "<null>");
  g_free(s);
}

// Lets the main loop run, timeouts and all, for the time given.
void run_main_loop_for(guint ms) {
  GMainLoop *loop = g_main_loop_new(nullptr, FALSE);
  g_timeout_add(
      ms,
      [](gpointer l) {
        g_main_loop_quit(static_cast<GMainLoop *>(l));
        return FALSE;
      },
      loop);
  g_main_loop_run(loop);
  g_main_loop_unref(loop);
}

class AppUtilTest : public vorla_test::WidgetTest {
 public:
  std::string shown() {
    GtkWidget *s = bar()->status;
    return GTK_IS_ENTRY(s) ? gtk_entry_get_text(GTK_ENTRY(s)) : gtk_label_get_text(GTK_LABEL(s));
  }
  // Runs the main loop until the bar shows its default text again, for at
  // most five seconds; the milliseconds that took (-1 when it did not).
  gint64 ms_until_ready() {
    gint64 start = g_get_monotonic_time();
    if (!vorla_test::run_until(
            [](void *t) { return static_cast<AppUtilTest *>(t)->shown() == "Ready"; }, this, 5000))
      return -1;
    return (g_get_monotonic_time() - start) / 1000;
  }

 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    replies = &replies_;
    strings = &strings_;
    vorla_preferences_set_statusbar_dialog(TRUE);
    vorla_preferences_set_statusbar_interactive(TRUE);
  }
  void TearDown() override {
    if (app_) vorla_test::destroy(app_);
    for (GtkWidget *w : dialogs_) vorla_test::destroy(w);
    vorla_preferences_load();
    replies = nullptr;
    strings = nullptr;
    WidgetTest::TearDown();
  }
  VorlaApp *new_app(VorlaPreferencesType interactive = VORLA_PREFERENCES_USER,
                    gboolean progress = TRUE, GdkScreen *screen = nullptr) {
    app_ = vorla_app_new("util", "Util");
    if (screen) gtk_window_set_screen(GTK_WINDOW(app_), screen);
    gtk_container_set_border_width(GTK_CONTAINER(app_), 2);
    VorlaApp *app = VORLA_APP(app_);
    vorla_app_set_contents(app, gtk_label_new("contents"));
    vorla_app_set_statusbar(app, vorla_appbar_new(progress, TRUE, interactive));
    vorla_appbar_set_default(bar(), "Ready");
    vorla_app_enable_layout_config(app, FALSE);
    vorla_test::show_and_wait(app_);
    return app;
  }
  VorlaAppBar *bar() { return VORLA_APPBAR(VORLA_APP(app_)->statusbar); }
  void answer(const std::string &text) {
    type_text(bar()->status, text);
    send_key(bar()->status, GDK_Return);
  }
  GtkWidget *keep(GtkWidget *dialog) {
    if (dialog) dialogs_.push_back(dialog);
    return dialog;
  }
  GtkWidget *app_ = nullptr;
  std::vector<GtkWidget *> dialogs_;
  std::vector<gint> replies_;
  std::vector<std::string> strings_;
};

TEST_F(AppUtilTest, BarQuestionTakesYesAndNoInAnyCaseAndBeepsAtOtherWords) {
  VorlaApp *app = new_app();
  vorla_test::BellWatch bells;
  ASSERT_TRUE(bells.ok());
  struct {
    const char *typed;
    std::vector<gint> replies;
    bool beeped;
  } rows[] = {{"Yes", {0}, false},
              {"n", {1}, false},
              {"maybe", {}, true},
              {"Y", {0}, false},
              {"NO", {1}, false}};
  for (const auto &row : rows) {
    replies_.clear();
    EXPECT_EQ(vorla_app_question(app, "Quit?", on_reply, nullptr), nullptr);
    EXPECT_EQ(shown(), "Quit? (yes or no)  ");
    bells.rung();
    answer(row.typed);
    EXPECT_EQ(replies_, row.replies) << row.typed;
    if (row.beeped) {
      EXPECT_GE(bells.rung(), 1) << row.typed;
      EXPECT_EQ(shown(), std::string("Quit? (yes or no)  ") + row.typed);
      vorla_appbar_clear_prompt(bar());  // dropped without an answer
      EXPECT_TRUE(replies_.empty());
    } else {
      EXPECT_EQ(shown(), "Ready") << row.typed;
    }
  }
}

// A window on another display rings the bell of that display, not the
// default one's, when its bar refuses an answer or shows an error or a
// warning.
TEST_F(AppUtilTest, TheBarsBellsRingOnTheWindowsDisplay) {
  GdkScreen *screen = vorla_test::second_display_screen();
  ASSERT_NE(screen, nullptr);
  VorlaApp *app = new_app(VORLA_PREFERENCES_USER, TRUE, screen);
  vorla_test::BellWatch here;
  vorla_test::BellWatch there(gdk_display_get_name(gdk_screen_get_display(screen)));
  ASSERT_TRUE(here.ok() && there.ok());
  enum Ring { kRefusedAnswer, kError, kWarning };
  for (Ring ring : {kRefusedAnswer, kError, kWarning}) {
    here.rung();
    there.rung();
    switch (ring) {
      case kRefusedAnswer:
        vorla_app_question(app, "Quit?", on_reply, nullptr);
        answer("maybe");
        break;
      case kError: vorla_app_error(app, "disk full"); break;
      case kWarning: vorla_app_warning(app, "low battery"); break;
    }
    EXPECT_GE(there.rung(), 1) << ring;
    EXPECT_EQ(here.rung(), 0) << ring;
    vorla_appbar_clear_prompt(bar());
  }
  EXPECT_TRUE(replies_.empty());
}

TEST_F(AppUtilTest, BarTextsCarryTheirSuffixes) {
  VorlaApp *app = new_app();
  struct {
    GtkWidget *(*call)(VorlaApp *);
    const char *shown;
  } rows[] = {
      {[](VorlaApp *a) { return vorla_app_ok_cancel(a, "Delete", on_reply, nullptr); },
       "Delete  - OK? (yes or no)  "},
      {[](VorlaApp *a) { return vorla_app_ok_cancel_modal(a, "Delete", on_reply, nullptr); },
       "Delete  - OK? (yes or no)  "},
      {[](VorlaApp *a) { return vorla_app_question_modal(a, "Go?", on_reply, nullptr); },
       "Go? (yes or no)  "},
      {[](VorlaApp *a) { return vorla_app_message(a, "Saved"); }, "Saved (press return)  "},
      {[](VorlaApp *a) { return vorla_app_error(a, "disk full"); },
       "ERROR: disk full (press return)  "},
      {[](VorlaApp *a) { return vorla_app_request_string(a, "Name:", on_string, nullptr); },
       "Name:  "},
  };
  for (const auto &row : rows) {
    EXPECT_EQ(row.call(app), nullptr) << row.shown;
    EXPECT_EQ(shown(), row.shown);
    vorla_appbar_clear_prompt(bar());
  }
  // A message goes with any answer; a request hands over the text.
  vorla_app_message(app, "Saved");
  answer("");
  EXPECT_EQ(bar()->prompt, nullptr);
  vorla_app_request_string(app, "Name:", on_string, nullptr);
  answer("Ada");
  EXPECT_EQ(strings_, (std::vector<std::string>{"Ada"}));
  EXPECT_EQ(shown(), "Ready");
}

// The caller's texts come in the locale's encoding (here Latin-1, which
// the C locale cannot name), the library's from its catalogue in UTF-8:
// the bar shows both parts of the joined text in UTF-8.
TEST_F(AppUtilTest, BarJoinsTheCallersTextAndTheLibrarysInUtf8) {
  vorla_test::SpanishLibraryTexts es(
      "msgid \" (yes or no)\"\nmsgstr \" (s\xc3\xad o no)\"\n"
      "msgid \" (press return)\"\nmsgstr \" (pulse \xc2\xabIntro\xc2\xbb)\"\n"
      "msgid \"Warning: \"\nmsgstr \"Atenci\xc3\xb3n: \"\n");
  ASSERT_TRUE(es.ready());
  ASSERT_STREQ(dgettext("vorla-libs", "Warning: "), "Atenci\xc3\xb3n: ");
  VorlaApp *app = new_app();
  struct {
    GtkWidget *(*call)(VorlaApp *);
    const char *shown;
  } rows[] = {
      {[](VorlaApp *a) {
         return vorla_app_question(a,
                                   "\xbf"
                                   "Borrar?",
                                   on_reply, nullptr);
       },
       "\xc2\xbf"
       "Borrar? (s\xc3\xad o no)  "},
      {[](VorlaApp *a) {
         return vorla_app_message(a,
                                  "Guardado en C\xe1"
                                  "diz");
       },
       "Guardado en C\xc3\xa1"
       "diz (pulse \xc2\xabIntro\xc2\xbb)  "},
      {[](VorlaApp *a) {
         return vorla_app_warning(a,
                                  "bater\xed"
                                  "a baja");
       },
       "Atenci\xc3\xb3n: bater\xc3\xad"
       "a baja"},
  };
  for (const auto &row : rows) {
    EXPECT_EQ(row.call(app), nullptr) << row.shown;
    EXPECT_EQ(shown(), row.shown);
    vorla_appbar_clear_prompt(bar());
  }
}

// An answer's callback may put the next question or request in the bar at
// once: the answered prompt must not take the new one with it.
TEST_F(AppUtilTest, AnswerCallbackMayAskTheNextQuestionInTheBar) {
  VorlaApp *app = new_app();
  vorla_app_question(
      app, "Save?",
      [](gint reply, gpointer a) {
        replies->push_back(reply);
        vorla_app_request_string(VORLA_APP(a), "File:", on_string, nullptr);
      },
      app);
  answer("y");
  EXPECT_EQ(replies_, (std::vector<gint>{0}));
  ASSERT_EQ(shown(), "File:  ");
  vorla_app_request_string(
      app, "Name:",
      [](gchar *s, gpointer a) {
        on_string(s, nullptr);
        vorla_app_question(VORLA_APP(a), "Again?", on_reply, nullptr);
      },
      app);
  answer("Ada");
  EXPECT_EQ(strings_, (std::vector<std::string>{"Ada"}));
  ASSERT_EQ(shown(), "Again? (yes or no)  ");
  answer("n");
  EXPECT_EQ(replies_, (std::vector<gint>{0, 1}));
  EXPECT_EQ(shown(), "Ready");
}

// "Quit? yes" closing the window from the callback: the bar is gone when the
// callback returns, so nothing more may be done to it, and the question's
// record is freed with it (the sanitizer build's leak check sees that).
TEST_F(AppUtilTest, AnswerCallbackMayDestroyTheWindow) {
  VorlaApp *app = new_app();
  GtkWidget *entry = bar()->status;
  g_object_ref(entry);
  LogCapture logs;
  vorla_app_question(
      app, "Quit?",
      [](gint reply, gpointer a) {
        replies->push_back(reply);
        gtk_widget_destroy(GTK_WIDGET(a));
      },
      app);
  app_ = nullptr;
  type_text(entry, "yes");
  send_key(entry, GDK_Return);
  EXPECT_EQ(replies_, (std::vector<gint>{0}));
  EXPECT_EQ(logs.count(static_cast<GLogLevelFlags>(G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING)),
            0u);
  g_object_unref(entry);

  // A question still waiting when its window goes is freed too.
  app = new_app();
  vorla_app_question(app, "Quit?", on_reply, nullptr);
  vorla_test::destroy(app_);
  app_ = nullptr;
  EXPECT_EQ(replies_.size(), 1u);  // dropped unanswered
}

TEST_F(AppUtilTest, WarningFlashesForThreeSecondsEvenOnAPlainBar) {
  vorla_preferences_set_statusbar_interactive(FALSE);
  VorlaApp *app = new_app(VORLA_PREFERENCES_NEVER);
  EXPECT_EQ(vorla_app_warning(app, "low battery"), nullptr);
  EXPECT_EQ(shown(), "Warning: low battery");
  gint64 ms = ms_until_ready();
  EXPECT_GE(ms, 2900);
  EXPECT_LT(ms, 4000);
}

// A flash shown while an earlier one is still up stays its own three
// seconds: the earlier one's end does not take it away.
TEST_F(AppUtilTest, ALaterFlashStaysItsThreeSecondsPastAnEarlierOnesEnd) {
  VorlaApp *app = new_app();
  vorla_app_flash(app, "first");
  run_main_loop_for(1500);
  vorla_app_flash(app, "second");
  gint64 ms = ms_until_ready();
  EXPECT_GE(ms, 2900);
  EXPECT_LT(ms, 4000);
}

// A flash whose status bar went before its time was over finds no bar
// to put back: it ends without a failed check.
TEST_F(AppUtilTest, FlashEndsQuietlyWhenItsBarWentMeanwhile) {
  VorlaApp *app = new_app();
  vorla_app_flash(app, "going");
  gtk_widget_destroy(app->statusbar);
  ASSERT_EQ(app->statusbar, nullptr);
  LogCapture log;
  run_main_loop_for(3200);
  EXPECT_TRUE(log.records().empty()) << log.records().front().message;
}

TEST_F(AppUtilTest, DestroyingTheWindowCancelsFlashAndProgress) {
  VorlaApp *app = new_app();
  vorla_app_flash(app, "going");
  int asked = 0;
  vorla_app_progress_timeout(
      app, "Working", 10,
      [](gpointer p) {
        ++*static_cast<int *>(p);
        return 0.5;
      },
      nullptr, &asked);
  ASSERT_TRUE(vorla_test::run_until([](void *p) { return *static_cast<int *>(p) > 0; }, &asked));
  vorla_test::destroy(app_);
  app_ = nullptr;
  int after = asked;
  // Neither timeout reaches the destroyed window (the sanitizer build
  // would see it), and the key was freed (its leak check would see that).
  run_main_loop_for(3200);
  EXPECT_EQ(asked, after);
}

TEST_F(AppUtilTest, ProgressInTheBar) {
  VorlaApp *app = new_app();
  VorlaAppProgressKey *key = vorla_app_progress_manual(app, "Copying", nullptr, nullptr);
  ASSERT_NE(key, nullptr);
  EXPECT_EQ(shown(), "Copying");
  vorla_app_set_progress(key, 0.75);
  GtkProgressBar *progress = GTK_PROGRESS_BAR(bar()->progress);
  EXPECT_DOUBLE_EQ(gtk_progress_bar_get_fraction(progress), 0.75);
  vorla_app_progress_done(key);
  EXPECT_DOUBLE_EQ(gtk_progress_bar_get_fraction(progress), 0.0);
  EXPECT_EQ(shown(), "Copying");

  double fraction = 0.25;
  key = vorla_app_progress_timeout(
      app, "Timed", 10, [](gpointer p) { return *static_cast<double *>(p); }, nullptr, &fraction);
  ASSERT_TRUE(vorla_test::run_until(
      [](void *p) { return gtk_progress_bar_get_fraction(GTK_PROGRESS_BAR(p)) > 0.2; }, progress));
  vorla_app_progress_done(key);
}

// The window's status bar destroyed while a progress shows in it: the
// progress runs on with nothing to show it in, the bar that takes its
// place included, and ends as usual (the sanitizer build with GLib's
// slices off sees any use of the freed bar).
TEST_F(AppUtilTest, ProgressOutlivesTheBarItShowedIn) {
  VorlaApp *app = new_app();
  int asked = 0;
  VorlaAppProgressKey *key = vorla_app_progress_timeout(
      app, "Working", 10,
      [](gpointer p) {
        ++*static_cast<int *>(p);
        return 0.5;
      },
      nullptr, &asked);
  ASSERT_NE(key, nullptr);
  ASSERT_TRUE(vorla_test::run_until([](void *p) { return *static_cast<int *>(p) > 0; }, &asked));
  gtk_widget_destroy(app->statusbar);
  ASSERT_EQ(app->statusbar, nullptr);
  vorla_app_set_statusbar(app, vorla_appbar_new(TRUE, TRUE, VORLA_PREFERENCES_NEVER));
  const int before = asked;
  run_main_loop_for(100);
  EXPECT_GT(asked, before);
  vorla_app_set_progress(key, 0.75);
  EXPECT_DOUBLE_EQ(gtk_progress_bar_get_fraction(GTK_PROGRESS_BAR(bar()->progress)), 0.0);
  vorla_app_progress_done(key);
}

// A bar that cannot take an answer (made non-interactive whatever the
// preferences say) must not swallow a question: it goes to a dialog.
TEST_F(AppUtilTest, EveryCallOpensADialogWhenTheBarIsNotToAskButFlashUsesTheBar) {
  struct {
    const char *what;
    gboolean statusbar_dialog;
    VorlaPreferencesType interactivity;
    bool warning_flashes;  // a warning needs only the status, not an answer
  } cases[] = {{"preference off", FALSE, VORLA_PREFERENCES_USER, false},
               {"bar never interactive", TRUE, VORLA_PREFERENCES_NEVER, true}};
  for (const auto &c : cases) {
    vorla_preferences_set_statusbar_dialog(c.statusbar_dialog);
    VorlaApp *app = new_app(c.interactivity);
    LogCapture logs;
    GtkWidget *boxes[] = {
        keep(vorla_app_message(app, "m")),
        keep(vorla_app_error(app, "e")),
        keep(vorla_app_question(app, "q", on_reply, nullptr)),
        keep(vorla_app_question_modal(app, "qm", on_reply, nullptr)),
        keep(vorla_app_ok_cancel(app, "o", on_reply, nullptr)),
        keep(vorla_app_ok_cancel_modal(app, "om", on_reply, nullptr)),
        keep(vorla_app_request_string(app, "r", on_string, nullptr)),
        keep(vorla_app_request_password(app, "p", on_string, nullptr)),
    };
    for (GtkWidget *b : boxes) {
      ASSERT_NE(b, nullptr) << c.what;
      EXPECT_TRUE(GTK_WIDGET_VISIBLE(b)) << c.what;
      EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(b)), GTK_WINDOW(app)) << c.what;
    }
    EXPECT_EQ(logs.count(G_LOG_LEVEL_CRITICAL), 0u) << c.what;
    GtkWidget *warning = keep(vorla_app_warning(app, "w"));
    EXPECT_EQ(warning == nullptr, c.warning_flashes) << c.what;
    vorla_app_flash(app, "flashed");
    EXPECT_EQ(shown(), "flashed") << c.what;
    vorla_test::destroy(app_);
    app_ = nullptr;
  }
}

// A bar the application has hidden cannot be read or answered: what would
// be asked in it goes to a dialog, and the hidden entry takes neither the
// focus nor a modal question's grab, which would leave the window taking
// no input from then on.
TEST_F(AppUtilTest, EveryQuestionForAHiddenBarOpensADialog) {
  VorlaApp *app = new_app();
  gtk_widget_hide(app->statusbar);
  vorla_test::process_events();
  GtkWidget *boxes[] = {
      keep(vorla_app_message(app, "m")),
      keep(vorla_app_question(app, "q", on_reply, nullptr)),
      keep(vorla_app_question_modal(app, "qm", on_reply, nullptr)),
      keep(vorla_app_ok_cancel_modal(app, "om", on_reply, nullptr)),
      keep(vorla_app_request_string(app, "r", on_string, nullptr)),
  };
  for (GtkWidget *b : boxes) {
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(GTK_WIDGET_VISIBLE(b));
  }
  EXPECT_NE(GTK_WINDOW(app)->focus_widget, bar()->status);
  EXPECT_FALSE(gtk_widget_has_grab(bar()->status));
  EXPECT_EQ(bar()->prompt, nullptr);
}

TEST_F(AppUtilTest, PasswordRequestAlwaysOpensADialog) {
  VorlaApp *app = new_app();
  GtkWidget *box = keep(vorla_app_request_password(app, "Password:", on_string, nullptr));
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(bar()->prompt, nullptr);
}

// The dialog on show, or NULL.
GtkWidget *shown_dialog() {
  GtkWidget *dialog = nullptr;
  GList *tops = gtk_window_list_toplevels();
  for (GList *l = tops; l; l = l->next)
    if (VORLA_IS_DIALOG(l->data) && GTK_WIDGET_VISIBLE(l->data)) dialog = GTK_WIDGET(l->data);
  g_list_free(tops);
  return dialog;
}

// The percentage callback is where a timed task finds out that it is
// finished, so it may end the display there, in the bar or in the dialog.
TEST_F(AppUtilTest, PercentageCallbackMayEndTheDisplay) {
  for (gboolean in_bar : {gboolean(TRUE), gboolean(FALSE)}) {
    vorla_preferences_set_statusbar_dialog(in_bar);
    VorlaApp *app = new_app();
    struct Task {
      VorlaAppProgressKey *key = nullptr;
      int asked = 0;
    } task;
    task.key = vorla_app_progress_timeout(
        app, "Copying", 10,
        [](gpointer p) {
          auto *t = static_cast<Task *>(p);
          ++t->asked;
          vorla_app_progress_done(t->key);
          return 1.0;
        },
        nullptr, &task);
    LogCapture logs;
    ASSERT_TRUE(
        vorla_test::run_until([](void *p) { return static_cast<Task *>(p)->asked > 0; }, &task));
    run_main_loop_for(100);
    EXPECT_EQ(task.asked, 1) << in_bar;
    EXPECT_EQ(shown_dialog(), nullptr) << in_bar;
    EXPECT_EQ(logs.count(static_cast<GLogLevelFlags>(G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING)),
              0u)
        << in_bar;
    vorla_test::destroy(app_);
    app_ = nullptr;
  }
}

void count_cancel(gpointer p) { ++*static_cast<int *>(p); }

TEST_F(AppUtilTest, CancelInTheProgressDialogCallsBackOnceAndEndsTheDisplay) {
  vorla_preferences_set_statusbar_dialog(FALSE);
  VorlaApp *app = new_app();
  int cancelled = 0;
  vorla_app_progress_manual(app, "Copying", count_cancel, &cancelled);
  GtkWidget *dialog = shown_dialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(dialog)), "Progress");
  gpointer watch = dialog;
  g_object_add_weak_pointer(G_OBJECT(dialog), &watch);
  vorla_test::click_button(GTK_WIDGET(VORLA_DIALOG(dialog)->buttons->data));
  EXPECT_EQ(cancelled, 1);
  EXPECT_EQ(watch, nullptr);
  // The key is gone: the window's destruction must not reach it.
  vorla_test::destroy(app_);
  app_ = nullptr;
  EXPECT_EQ(cancelled, 1);
}

// The description comes from the program's catalogue in the locale's
// encoding (here Latin-1, which the C locale cannot name); GTK 2 shows only
// UTF-8, so the progress dialog shows it converted.
TEST_F(AppUtilTest, ProgressDialogShowsADescriptionInTheLocalesEncoding) {
  vorla_preferences_set_statusbar_dialog(FALSE);
  VorlaApp *app = new_app();
  VorlaAppProgressKey *key = vorla_app_progress_manual(app, "Kopiere B\xe4nde", nullptr, nullptr);
  GtkWidget *dialog = shown_dialog();
  ASSERT_NE(dialog, nullptr);
  std::vector<std::string> texts;
  GList *kids = gtk_container_get_children(GTK_CONTAINER(VORLA_DIALOG(dialog)->vbox));
  for (GList *l = kids; l; l = l->next)
    if (GTK_IS_LABEL(l->data)) texts.push_back(gtk_label_get_text(GTK_LABEL(l->data)));
  g_list_free(kids);
  EXPECT_EQ(texts, std::vector<std::string>{"Kopiere B\xc3\xa4nde"});
  vorla_app_progress_done(key);
}

// Cancel may close the window the work was for, from the cancel callback:
// the window's going ends the display, and the click must not end it a
// second time (the sanitizer build sees a key used or freed twice).
TEST_F(AppUtilTest, CancelCallbackMayDestroyTheWindow) {
  vorla_preferences_set_statusbar_dialog(FALSE);
  VorlaApp *app = new_app();
  vorla_app_progress_timeout(
      app, "Loading", 10, [](gpointer) { return 0.5; },
      [](gpointer a) { gtk_widget_destroy(GTK_WIDGET(a)); }, app);
  app_ = nullptr;
  GtkWidget *dialog = shown_dialog();
  ASSERT_NE(dialog, nullptr);
  gpointer watch = dialog;
  g_object_add_weak_pointer(G_OBJECT(dialog), &watch);
  LogCapture logs;
  vorla_test::click_button(GTK_WIDGET(VORLA_DIALOG(dialog)->buttons->data));
  EXPECT_EQ(watch, nullptr);
  // The update timeout went with the key.
  run_main_loop_for(100);
  EXPECT_EQ(logs.count(static_cast<GLogLevelFlags>(G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING)),
            0u);
}

TEST_F(AppUtilTest, ProgressDialogClosedByTheWindowManagerLeavesTheKeyUsable) {
  vorla_preferences_set_statusbar_dialog(FALSE);
  VorlaApp *app = new_app();
  VorlaAppProgressKey *key = vorla_app_progress_manual(app, "Copying", nullptr, nullptr);
  GtkWidget *dialog = shown_dialog();
  ASSERT_NE(dialog, nullptr);
  gpointer watch = dialog;
  g_object_add_weak_pointer(G_OBJECT(dialog), &watch);
  // The window manager's close button arrives as a delete event.
  GdkEvent *ev = gdk_event_new(GDK_DELETE);
  ev->any.window = GDK_WINDOW(g_object_ref(dialog->window));
  gtk_main_do_event(ev);
  gdk_event_free(ev);
  vorla_test::process_events();
  ASSERT_EQ(watch, nullptr);
  vorla_app_set_progress(key, 0.5);  // nothing to show it in any more
  vorla_app_progress_done(key);
}

TEST_F(AppUtilTest, ChecksComeFirst) {
  LogCapture logs;
  EXPECT_EQ(vorla_app_question(nullptr, "q", on_reply, nullptr), nullptr);
  GtkWidget *label = gtk_label_new("x");
  EXPECT_EQ(vorla_app_warning(reinterpret_cast<VorlaApp *>(label), "w"), nullptr);
  for (const char *text : {"app != NULL", "VORLA_IS_APP(app)"})
    EXPECT_TRUE(logs.contains(text)) << text;
  vorla_test::destroy(label);
  VorlaApp *app = new_app();
  logs.clear();
  EXPECT_EQ(vorla_app_progress_timeout(app, "d", 10, nullptr, nullptr, nullptr), nullptr);
  vorla_app_flash(app, nullptr);
  vorla_app_set_progress(nullptr, 0.1);
  for (const char *text : {"percentage_cb != NULL", "flash != NULL", "key != NULL"})
    EXPECT_TRUE(logs.contains(text)) << text;
}

int percentage_calls = 0;
gdouble count_percentage(gpointer) {
  ++percentage_calls;
  return 0.5;
}
guint toplevels() {
  GList *l = gtk_window_list_toplevels();
  guint n = g_list_length(l);
  g_list_free(l);
  return n;
}

// A closed window that its program still holds (a callback arriving late)
// opens no dialog, shows nothing and starts no progress timer: each call
// returns NULL, quietly.
TEST_F(AppUtilTest, ClosedWindowStillHeldOpensNothingAndStartsNoTimer) {
  VorlaApp *app = new_app();
  g_object_ref(app);
  gtk_widget_destroy(app_);
  app_ = nullptr;
  percentage_calls = 0;
  struct {
    const char *call;
    gpointer (*run)(VorlaApp *);
  } calls[] = {
      {"message", [](VorlaApp *a) -> gpointer { return vorla_app_message(a, "m"); }},
      {"error", [](VorlaApp *a) -> gpointer { return vorla_app_error(a, "e"); }},
      {"warning", [](VorlaApp *a) -> gpointer { return vorla_app_warning(a, "w"); }},
      {"flash",
       [](VorlaApp *a) -> gpointer {
         vorla_app_flash(a, "f");
         return nullptr;
       }},
      {"question",
       [](VorlaApp *a) -> gpointer { return vorla_app_question(a, "q", on_reply, nullptr); }},
      {"question_modal",
       [](VorlaApp *a) -> gpointer { return vorla_app_question_modal(a, "q", on_reply, nullptr); }},
      {"ok_cancel",
       [](VorlaApp *a) -> gpointer { return vorla_app_ok_cancel(a, "o", on_reply, nullptr); }},
      {"ok_cancel_modal",
       [](VorlaApp *a) -> gpointer {
         return vorla_app_ok_cancel_modal(a, "o", on_reply, nullptr);
       }},
      {"request_string",
       [](VorlaApp *a) -> gpointer {
         return vorla_app_request_string(a, "s", on_string, nullptr);
       }},
      {"request_password",
       [](VorlaApp *a) -> gpointer {
         return vorla_app_request_password(a, "p", on_string, nullptr);
       }},
      {"progress_timeout",
       [](VorlaApp *a) -> gpointer {
         return vorla_app_progress_timeout(a, "t", 5, count_percentage, nullptr, nullptr);
       }},
      {"progress_manual",
       [](VorlaApp *a) -> gpointer { return vorla_app_progress_manual(a, "m", nullptr, nullptr); }},
  };
  for (const auto &c : calls) {
    guint before = toplevels();
    LogCapture logs;
    gpointer made = c.run(app);
    EXPECT_EQ(made, nullptr) << c.call;
    EXPECT_TRUE(logs.records().empty())
        << c.call << ": " << (logs.records().empty() ? "" : logs.records()[0].message);
    EXPECT_EQ(toplevels(), before) << c.call;
    run_main_loop_for(30);
    EXPECT_EQ(percentage_calls, 0) << c.call;
    if (made && strstr(c.call, "progress"))
      vorla_app_progress_done(static_cast<VorlaAppProgressKey *>(made));
    else if (made)
      keep(GTK_WIDGET(made));
  }
  g_object_unref(app);
}

// A message the bar refuses (it has no text) leaves no handlers behind
// that would take the answer of the next question.
TEST_F(AppUtilTest, RefusedBarMessageLeavesTheNextQuestionItsAnswer) {
  VorlaApp *app = new_app();
  LogCapture logs;
  EXPECT_EQ(vorla_app_message(app, nullptr), nullptr);
  EXPECT_TRUE(logs.contains("prompt != NULL"));
  EXPECT_EQ(bar()->prompt, nullptr);
  vorla_app_question(app, "Quit?", on_reply, nullptr);
  answer("yes");
  EXPECT_EQ(replies_, (std::vector<gint>{0}));
  EXPECT_EQ(shown(), "Ready");
}

}  // namespace
