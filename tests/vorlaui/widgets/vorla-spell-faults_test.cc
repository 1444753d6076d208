// The spell checker's dealings with its child process where the real
// ispell cannot show them: a stand-in checker that logs what it is given
// and misbehaves on request, programs that are no checker at all, and a
// checker that dies under the widget. The application always runs on.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "made-locale.h"
#include "vorla-spell.h"
#include "widget-test.h"
#include "x-test.h"

using vorla_test::LogCapture;
using vorla_test::process_events;

namespace {

const char kFake[] = VORLA_TEST_FAKE_CHECKER;

class SpellFaultsTest : public vorla_test::WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    log_ = home_.path() + "/checker.log";
    g_setenv("VORLA_FAKE_CHECKER_LOG", log_.c_str(), TRUE);
    mode("answer");
    spell_ = VORLA_SPELL(vorla_spell_new());
    g_object_ref_sink(spell_);
    command(kFake);
  }
  void TearDown() override {
    gtk_widget_destroy(GTK_WIDGET(spell_));
    g_object_unref(spell_);
    // The checkers end with their input and are reaped by the main loop.
    for (int i = 0; i < 50; ++i) {
      process_events();
      g_usleep(2000);
    }
    g_unsetenv("VORLA_FAKE_CHECKER_MODE");
    g_unsetenv("VORLA_FAKE_CHECKER_LOG");
    WidgetTest::TearDown();
  }
  void mode(const char *m) { g_setenv("VORLA_FAKE_CHECKER_MODE", m, TRUE); }
  void command(const std::string &c) { gtk_entry_set_text(spell_->command_entry, c.c_str()); }
  // The logged lines that start with prefix, the prefix taken off.
  std::vector<std::string> logged(const std::string &prefix) {
    std::istringstream in(vorla_test::read_file(log_));
    std::vector<std::string> out;
    for (std::string l; std::getline(in, l);)
      if (l.rfind(prefix, 0) == 0) out.push_back(l.substr(prefix.size()));
    return out;
  }
  std::vector<pid_t> checker_pids() {
    std::vector<pid_t> pids;
    for (const std::string &p : logged("pid ")) pids.push_back(pid_t(std::stol(p)));
    return pids;
  }
  // TRUE once the process is gone and reaped (a zombie still counts).
  static bool reaped(pid_t pid) {
    for (int i = 0; i < 500; ++i) {
      if (kill(pid, 0) < 0 && errno == ESRCH) return true;
      process_events();
      g_usleep(2000);
    }
    return false;
  }

  std::string log_;
  VorlaSpell *spell_ = nullptr;
};

using Lines = std::vector<std::string>;

TEST_F(SpellFaultsTest, StartsTheCommandWithTheConfiguredArguments) {
  gtk_entry_set_text(spell_->dictionary_entry, "british");
  gtk_entry_set_text(spell_->personal_entry, "/tmp/words");
  gtk_entry_set_text(spell_->word_chars_entry, "'_");
  gtk_entry_set_text(spell_->min_length_entry, "3");
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(spell_->sort_toggle), TRUE);
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(spell_->run_together_toggle), TRUE);
  EXPECT_EQ(vorla_spell_check(spell_, "some text\nand a second line"), 0);
  EXPECT_EQ(logged("argv "), (Lines{"vorla-spellchecker", "-a", "-d", "british", "-p", "/tmp/words",
                                    "-w", "'_", "-W", "3", "-S", "-C"}));
  // Terse mode first; only the first line is checked.
  EXPECT_EQ(logged("line "), (Lines{"!", "^some text"}));
  EXPECT_GT(spell_->checker_pid, 0);
}

TEST_F(SpellFaultsTest, AcceptedWordsGoToEveryNewCheckerUnlessDiscarded) {
  vorla_spell_accept(spell_, "foo");
  vorla_spell_accept(spell_, "bar");
  vorla_spell_kill(spell_);
  EXPECT_EQ(spell_->checker_pid, 0);
  EXPECT_EQ(vorla_spell_check(spell_, "text"), 0);
  // Newest first to the new checker, after the first one got them as they
  // came.
  EXPECT_EQ(logged("line "), (Lines{"!", "@foo", "@bar", "#", "^", "!", "@bar", "@foo", "^text"}));
  EXPECT_EQ(checker_pids().size(), 2u);

  // "Kill ispell process" with "Discard accepted words on kill" active.
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(spell_->discard_toggle), TRUE);
  GList *rows = gtk_container_get_children(GTK_CONTAINER(spell_->config_page));
  GtkWidget *kill_row = GTK_WIDGET(g_list_last(rows)->data);
  g_list_free(rows);
  GList *buttons = gtk_container_get_children(GTK_CONTAINER(kill_row));
  gtk_button_clicked(GTK_BUTTON(buttons->data));
  g_list_free(buttons);
  EXPECT_EQ(spell_->accepted_words, nullptr);
  EXPECT_EQ(vorla_spell_check(spell_, "again"), 0);
  Lines lines = logged("line ");
  EXPECT_EQ(Lines(lines.end() - 2, lines.end()), (Lines{"!", "^again"}));
}

TEST_F(SpellFaultsTest, InsertSendsLowerCaseOrTheWordAsTyped) {
  vorla_spell_insert(spell_, "MixedCase", TRUE);
  vorla_spell_insert(spell_, "MixedCase", FALSE);
  LogCapture log;
  vorla_spell_insert(spell_, "two words", FALSE);
  vorla_spell_accept(spell_, "");
  EXPECT_TRUE(log.contains("`two words' not a valid word for ispell"));
  EXPECT_TRUE(log.contains("`' not a valid word for ispell"));
  // A check after them: once it is answered, the checker has read them.
  EXPECT_EQ(vorla_spell_check(spell_, "x"), 0);
  EXPECT_EQ(logged("line "), (Lines{"!", "*mixedcase", "*MixedCase", "^x"}));
  EXPECT_EQ(spell_->accepted_words, nullptr);
}

TEST_F(SpellFaultsTest, ABannerWithoutSpellIsRefusedAndTheProgramEnded) {
  mode("banner:Hello, I am a shell");
  LogCapture log;
  EXPECT_EQ(vorla_spell_check(spell_, "text"), -1);
  EXPECT_TRUE(log.contains("What spell is this (Hello, I am a shell\n)?\n"));
  EXPECT_EQ(spell_->checker_pid, 0);
  ASSERT_EQ(checker_pids().size(), 1u);
  EXPECT_TRUE(reaped(checker_pids()[0]));
  // Nothing was sent to it.
  EXPECT_TRUE(logged("line ").empty());
}

TEST_F(SpellFaultsTest, AProgramThatSaysNothingIsGivenUpAfterATime) {
  mode("silent");
  LogCapture log;
  gint64 start = g_get_monotonic_time();
  EXPECT_EQ(vorla_spell_check(spell_, "text"), -1);
  gint64 waited_ms = (g_get_monotonic_time() - start) / 1000;
  EXPECT_TRUE(log.contains("What spell is this ()?\n"));
  EXPECT_GE(waited_ms, 4000);
  EXPECT_LT(waited_ms, 8000);
  ASSERT_EQ(checker_pids().size(), 1u);
  EXPECT_TRUE(reaped(checker_pids()[0]));
}

TEST_F(SpellFaultsTest, AMissingProgramCannotBeStarted) {
  command("/nonexistent/ispell");
  LogCapture log;
  EXPECT_EQ(vorla_spell_check(spell_, "text"), -1);
  EXPECT_TRUE(log.contains("gtkproof: spawn() failed: "));
  EXPECT_TRUE(log.contains("Cannot start ispell process"));
  EXPECT_LT(spell_->checker_pid, 0);
  // An empty command means ispell.
  command("");
  EXPECT_EQ(vorla_spell_check(spell_, "fine"), 0);
}

// A checker that stops taking its input fills the pipe under a long line:
// the write gives up after the time an answer may take, as a read does,
// instead of blocking the application for ever, and the next check starts
// a new checker.
TEST_F(SpellFaultsTest, ACheckerThatStopsReadingIsGivenUpAfterATime) {
  mode("deaf");
  LogCapture log;
  const std::string line(256 * 1024, 'a');
  gint64 start = g_get_monotonic_time();
  EXPECT_EQ(vorla_spell_check(spell_, line.c_str()), -1);
  gint64 waited_ms = (g_get_monotonic_time() - start) / 1000;
  EXPECT_TRUE(log.contains("vorla-spell: ispell process vanished"));
  EXPECT_GE(waited_ms, 4000);
  EXPECT_LT(waited_ms, 8000);
  EXPECT_EQ(spell_->checker_pid, 0);
  ASSERT_EQ(checker_pids().size(), 1u);
  EXPECT_TRUE(reaped(checker_pids()[0]));
  mode("answer");
  EXPECT_EQ(vorla_spell_check(spell_, "a wrng word"), 1);
}

// A checker that answers without end (a program that floods its output)
// is given up once it has answered more words than the line can hold,
// instead of holding the application for ever. Should the check not end
// by itself, the checker is killed after a while, which ends it.
TEST_F(SpellFaultsTest, ACheckerThatAnswersWithoutEndIsGivenUp) {
  mode("flood");
  std::atomic<bool> checked(false);
  std::thread watchdog([&] {
    for (int i = 0; i < 1000 && !checked; ++i) g_usleep(10000);
    for (pid_t pid : checker_pids())
      if (!checked) kill(pid, SIGKILL);
  });
  LogCapture log;
  gint64 start = g_get_monotonic_time();
  EXPECT_EQ(vorla_spell_check(spell_, "wrng wrng"), -1);
  gint64 waited_ms = (g_get_monotonic_time() - start) / 1000;
  checked = true;
  watchdog.join();
  EXPECT_LT(waited_ms, 5000);
  EXPECT_TRUE(log.contains("vorla-spell: ispell process vanished"));
  EXPECT_EQ(spell_->queue, nullptr);
  ASSERT_EQ(checker_pids().size(), 1u);
  EXPECT_TRUE(reaped(checker_pids()[0]));
}

TEST_F(SpellFaultsTest, ACheckerThatDiesMidSessionLeavesTheApplicationRunning) {
  EXPECT_EQ(vorla_spell_check(spell_, "wrng"), 1);
  vorla_spell_next(spell_);
  mode("die-on-check");
  vorla_spell_kill(spell_);
  LogCapture log;
  EXPECT_EQ(vorla_spell_check(spell_, "text"), -1);
  EXPECT_TRUE(log.contains("vorla-spell: ispell process vanished"));
  EXPECT_EQ(spell_->checker_pid, 0);
  // The next check starts a new checker.
  mode("answer");
  EXPECT_EQ(vorla_spell_check(spell_, "a wrng word"), 1);
  ASSERT_NE(spell_->queue, nullptr);
  auto *info = static_cast<VorlaSpellInfo *>(spell_->queue->data);
  EXPECT_STREQ(info->word, "wrng");
  EXPECT_EQ(info->offset, 2);
}

// A checker killed while the main loop has not yet heard of it: the next
// write meets a closed pipe, which must not end the application.
TEST_F(SpellFaultsTest, WritingToADeadCheckerIsNoSigpipeDeath) {
  // As in an application: SIGPIPE ends the process unless it is held back
  // (the test runner may have passed it on ignored).
  struct sigaction dfl = {}, previous = {};
  dfl.sa_handler = SIG_DFL;
  sigaction(SIGPIPE, &dfl, &previous);
  ASSERT_EQ(vorla_spell_check(spell_, "text"), 0);
  pid_t pid = spell_->checker_pid;
  ASSERT_GT(pid, 0);
  ASSERT_EQ(kill(pid, SIGKILL), 0);
  // Give it time to die; the main loop does not run, so it stays current.
  g_usleep(200000);
  ASSERT_EQ(spell_->checker_pid, pid);
  LogCapture log;
  EXPECT_EQ(vorla_spell_check(spell_, "more text"), -1);
  EXPECT_TRUE(log.contains("vorla-spell: ispell process vanished"));
  EXPECT_TRUE(reaped(pid));
  EXPECT_EQ(vorla_spell_check(spell_, "more text"), 0);
  sigaction(SIGPIPE, &previous, nullptr);
}

TEST_F(SpellFaultsTest, ABrokenAnswerIsQueuedEmpty) {
  mode("corrupt");
  LogCapture log;
  EXPECT_EQ(vorla_spell_check(spell_, "text"), 1);
  EXPECT_TRUE(log.contains("Ispell output corrupt!\n"));
  ASSERT_EQ(g_slist_length(spell_->queue), 1u);
  auto *info = static_cast<VorlaSpellInfo *>(spell_->queue->data);
  EXPECT_EQ(info->word, nullptr);
  EXPECT_STREQ(info->text, "text");
}

// The offset of a word is a position in the checked line: one that a
// checker gives past the line's end, or past the largest int, is taken as
// the end of the line, so that the text at it is still the line's.
TEST_F(SpellFaultsTest, AnOffsetPastTheLineIsItsEnd) {
  const char *text = "a wrng\nnext line";
  for (const char *offset : {"4096", "2147483648", "99999999999", "99999999999999999999"}) {
    SCOPED_TRACE(offset);
    mode((std::string("offset:") + offset).c_str());
    vorla_spell_kill(spell_);  // the next check starts a checker in the mode
    ASSERT_EQ(vorla_spell_check(spell_, text), 1);
    auto *info = static_cast<const VorlaSpellInfo *>(g_slist_last(spell_->queue)->data);
    EXPECT_STREQ(info->word, "wrng");
    EXPECT_EQ(info->offset, 6);
  }
}

// The widget watches its own checkers only: a child the application
// started itself is still there for the application to reap.
TEST_F(SpellFaultsTest, OtherChildrenAreLeftToTheirOwners) {
  gchar *argv[] = {const_cast<gchar *>("/bin/sh"), const_cast<gchar *>("-c"),
                   const_cast<gchar *>("exit 7"), nullptr};
  GPid own = 0;
  ASSERT_TRUE(g_spawn_async(nullptr, argv, nullptr, G_SPAWN_DO_NOT_REAP_CHILD, nullptr, nullptr,
                            &own, nullptr));
  ASSERT_EQ(vorla_spell_check(spell_, "text"), 0);
  pid_t checker = spell_->checker_pid;
  vorla_spell_kill(spell_);
  EXPECT_TRUE(reaped(checker));
  // The main loop ran while the checker ended; the other child waits.
  int status = 0;
  ASSERT_EQ(waitpid(own, &status, 0), own);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 7);
}

TEST_F(SpellFaultsTest, FailedChecksNameTheArgument) {
  LogCapture log;
  EXPECT_EQ(vorla_spell_check(spell_, ""), 0);
  EXPECT_EQ(vorla_spell_check(nullptr, "x"), 0);
  EXPECT_EQ(vorla_spell_next(nullptr), 0);
  GtkWidget *label = gtk_label_new("no speller");
  vorla_spell_kill(reinterpret_cast<VorlaSpell *>(label));
  EXPECT_TRUE(log.contains("assertion `spell != NULL' failed."));
  EXPECT_TRUE(log.contains("assertion `VORLA_IS_SPELL (spell)' failed."));
  EXPECT_EQ(log.count(G_LOG_LEVEL_CRITICAL), 4u);
  vorla_test::destroy(label);
  // Nothing was started.
  EXPECT_EQ(spell_->checker_pid, -1);
}

// A checker speaks the locale's character set: its words and alternatives
// are shown in UTF-8, as GTK takes text, and what the user chose goes back
// to it, and to the application, in the locale's character set.
TEST_F(SpellFaultsTest, WordsInTheLocalesCharacterSetAreShownAsUtf8AndSentBackInIt) {
  vorla_test::TimeLocale french("fr_FR", "ISO-8859-1");
  ASSERT_TRUE(french.made()) << "localedef could not make fr_FR.ISO-8859-1";
  mode("latin1");
  std::string replacement;
  g_signal_connect(spell_, "handled_word",
                   G_CALLBACK(+[](VorlaSpell *, VorlaSpellInfo *info, std::string *out) {
                     *out = info->replacement ? info->replacement : "(none)";
                   }),
                   &replacement);
  ASSERT_EQ(vorla_spell_check(spell_, "un caf\xe9 noir"), 1);
  EXPECT_STREQ(gtk_entry_get_text(spell_->word_entry), "caf\u00e9");
  Lines shown;
  for (GList *l = spell_->alternatives_list->children; l; l = l->next)
    shown.push_back(gtk_label_get_text(GTK_LABEL(GTK_BIN(l->data)->child)));
  EXPECT_EQ(shown, (Lines{"caf\u00e8", "d\u00e9j\u00e0"}));

  gtk_entry_set_text(spell_->word_entry, "d\u00e9j\u00e0");
  gtk_button_clicked(GTK_BUTTON(spell_->replace_button));
  EXPECT_EQ(replacement, "d\xe9j\xe0");
  gtk_entry_set_text(spell_->word_entry, "\u00e9t\u00e9");
  gtk_button_clicked(GTK_BUTTON(spell_->accept_button));
  EXPECT_EQ(vorla_spell_check(spell_, "fin"), 0);
  EXPECT_EQ(logged("line "), (Lines{"!", "^un caf\xe9 noir", "^d\xe9j\xe0", "@\xe9t\xe9", "^fin"}));
}

// A checker's line holds at most 1023 characters: a UTF-8 answer of more
// bytes than that, but fewer characters, is read as one line, every
// alternative whole.
TEST_F(SpellFaultsTest, AnAnswerOfMoreBytesThanCharactersIsReadWhole) {
  ASSERT_NE(setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
  mode("many");
  EXPECT_EQ(vorla_spell_check(spell_, "a wrng word"), 1);
  Lines shown;
  for (GList *l = spell_->alternatives_list->children; l; l = l->next)
    shown.push_back(gtk_label_get_text(GTK_LABEL(GTK_BIN(l->data)->child)));
  setlocale(LC_CTYPE, "C");
  ASSERT_EQ(shown.size(), 120u);
  EXPECT_EQ(shown.front(), "\u00e9\u00e9\u00e9000");
  EXPECT_EQ(shown.back(), "\u00e9\u00e9\u00e9119");
}

// The entries of the "Configure" page hold UTF-8: file names reach the
// checker in the user's file-name encoding, characters in the locale's.
TEST_F(SpellFaultsTest, SettingsReachTheCheckerInItsOwnEncodings) {
  // GLib reads the file-name encoding again when the locale's character
  // set changes: read here under the C locale, it is read again below.
  vorla_test::ScopedEnv latin1_names("G_FILENAME_ENCODING", "ISO-8859-1");
  const gchar **charsets = nullptr;
  g_get_filename_charsets(&charsets);
  vorla_test::TimeLocale french("fr_FR", "ISO-8859-1");
  ASSERT_TRUE(french.made()) << "localedef could not make fr_FR.ISO-8859-1";
  gtk_entry_set_text(spell_->personal_entry, "/tmp/mots-fran\u00e7ais");
  gtk_entry_set_text(spell_->word_chars_entry, "\u00e9\u00e8");
  EXPECT_EQ(vorla_spell_check(spell_, "texte"), 0);
  EXPECT_EQ(logged("argv "), (Lines{"vorla-spellchecker", "-a", "-p",
                                    "/tmp/mots-fran\xe7"
                                    "ais",
                                    "-w", "\xe9\xe8"}));
}

}  // namespace
