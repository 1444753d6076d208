// The spell checker: a notebook with the "Spell" and "Configure" pages
// over a child process that speaks ispell's pipe protocol.
//
// The widget talks to its checker synchronously: a line goes out, the
// answers are read up to the empty line that ends them. Every read and
// every write has a deadline, every write is made with SIGPIPE held back,
// and the checker's exit is watched by pid through the main loop, so a
// checker that hangs, dies or was never one costs a warning and a -1,
// never the application.

#include "vorla-spell.h"

#include <ctype.h>
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "vorla-check.h"
#include "vorla-child-signals.h"
#include "vorla-destroy.h"
#include "vorla-guard.h"
#include "vorla-i18n.h"
#include "vorla-sigpipe.h"
#include "vorla-type-register.h"
#include "vorla-locale-chars.h"
#include "vorla-utf8-text.h"
#include "widgets/spell-answer.h"

namespace {

constexpr int kMaxLine = 1023;
// How long the checker may take to answer, its banner included.
constexpr int kAnswerTimeoutMs = 5000;
constexpr int kMaxArguments = 12;
constexpr int kPageSpacing = 5;
constexpr int kPageBorder = 10;
constexpr int kConfirmBorder = 5;

const char kDefaultCommand[] = "ispell";
const char kArgvZero[] = "vorla-spellchecker";

enum { FOUND_WORD, HANDLED_WORD, LAST_SIGNAL };

guint klass_signals[LAST_SIGNAL] = {0};
GtkVBoxClass *parent_class = nullptr;

// The texts of the argument checks are part of the library's interface,
// spaces included.
#define CHECK_SPELL_TYPE(spell) vorla_return_if_fail(VORLA_IS_SPELL (spell))
#define CHECK_SPELL_TYPE_VAL(spell, val) vorla_return_val_if_fail(VORLA_IS_SPELL (spell), val)

// The widget's texts come from the application's own catalogue, in the
// locale's character set; GTK takes them in UTF-8. A converted text is
// kept for the life of the process, like the catalogue's own.
const gchar *in_utf8(const gchar *text) { return g_intern_string(vorla::utf8_text(text).c_str()); }
const gchar *_(const gchar *text) { return in_utf8(vorla::translate(nullptr, text)); }
// A format: its translation only when that takes the same arguments.
const gchar *format_(const gchar *format) {
  return in_utf8(vorla::translate_format(nullptr, format));
}

// ---- process-wide state

// One exit registration a checker started: spell is cleared when the
// widget goes, and the child is then only reaped.
struct Registration {
  GPid pid;
  VorlaSpell *spell;
};
std::vector<Registration> &registrations() {
  static auto *list = new std::vector<Registration>;
  return *list;
}

GtkWidget *dictionary_selector = nullptr;
GtkWidget *dictionary_target = nullptr;  // the entry the selector fills
GtkWidget *confirm_dialog = nullptr;
GtkWidget *confirm_label = nullptr;

// A "Confirm" question waiting for its answer. A question asked while
// another waits (by another widget, from a timer) takes the one dialog
// until it is answered; the one it was asked inside is then shown again
// and waits on for an answer of its own.
struct Question {
  std::string text;
  GdkScreen *screen;  // the asking widget's: the dialog's grab holds every display
  int answer = -1;
};

std::vector<Question *> &questions() {
  static auto *waiting = new std::vector<Question *>;
  return *waiting;
}

// ---- talking to the checker

bool running(const VorlaSpell *spell) { return spell->checker_pid > 0; }

void close_streams(VorlaSpell *spell) {
  if (spell->from_checker) fclose(spell->from_checker);
  if (spell->to_checker) fclose(spell->to_checker);
  spell->from_checker = spell->to_checker = nullptr;
}

void end_checker(VorlaSpell *spell) {
  if (running(spell)) kill(spell->checker_pid, SIGTERM);
  spell->checker_pid = 0;
}

// The checker ended, hung or stopped taking input in the middle of a
// conversation: it is stopped, and the next send starts a new one.
void lose_checker(VorlaSpell *spell) {
  g_warning("vorla-spell: ispell process vanished");
  end_checker(spell);
  close_streams(spell);
}

// Writes the text whole to the stream's descriptor, which does not block:
// a checker that takes none of it for as long as an answer may take (it
// hung, or it waits for its own answers to be read) is given up rather
// than holding the application for ever. Nothing waits in the stream's
// buffer, as nothing else writes to it.
bool write_text(VorlaSpell *spell, const char *text) {
  vorla::SigpipeHeld held;
  int fd = fileno(spell->to_checker);
  gint64 deadline = g_get_monotonic_time() + gint64(kAnswerTimeoutMs) * 1000;
  for (size_t left = strlen(text); left > 0;) {
    ssize_t n = write(fd, text, left);
    if (n > 0) {
      text += n;
      left -= size_t(n);
      deadline = g_get_monotonic_time() + gint64(kAnswerTimeoutMs) * 1000;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n == 0 || errno != EAGAIN) return false;
    int ms = int((deadline - g_get_monotonic_time()) / 1000);
    struct pollfd p = {fd, POLLOUT, 0};
    int ready = ms > 0 ? poll(&p, 1, ms) : 0;
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;
  }
  return true;
}

// One line of at most kMaxLine characters, newline included; NULL at the
// end of input. timed_out tells a checker that said nothing in time. The
// checker writes the locale's character set, whose characters may take
// several bytes each: the line is counted and cut in characters.
gchar *read_line(VorlaSpell *spell, bool *timed_out) {
  *timed_out = false;
  if (!running(spell) || !spell->from_checker) return nullptr;
  int fd = fileno(spell->from_checker);
  gint64 deadline = g_get_monotonic_time() + gint64(kAnswerTimeoutMs) * 1000;
  std::string line;
  vorla::LocaleCharacters counter;
  for (int characters = 0; characters < kMaxLine;) {
    // The stream is unbuffered, so nothing waits in it that poll misses.
    int left = int((deadline - g_get_monotonic_time()) / 1000);
    struct pollfd p = {fd, POLLIN, 0};
    int ready = left > 0 ? poll(&p, 1, left) : 0;
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) {
      *timed_out = true;
      return nullptr;
    }
    int c = getc(spell->from_checker);
    if (c == EOF) break;
    line += char(c);
    if (c == '\n') break;
    if (counter.ends_character(char(c))) ++characters;
  }
  return line.empty() ? nullptr : g_strdup(line.c_str());
}

void child_exited(GPid pid, gint, gpointer);

enum class Start { kRunning, kFailed, kRefused };

// The child's standard input and output are the far ends of two pipes;
// GLib closes every other descriptor in the child.
Start start_checker(VorlaSpell *spell);

// Every write to the checker, which is started first when none runs.
bool send(VorlaSpell *spell, const char *text) {
  if (!running(spell)) {
    Start started = start_checker(spell);
    if (started == Start::kFailed) {
      g_warning("Cannot start ispell process");
      return false;
    }
    if (started == Start::kRefused) return false;
  }
  if (!write_text(spell, text)) {
    lose_checker(spell);
    return false;
  }
  return true;
}

std::string entry_text(GtkEntry *entry) { return gtk_entry_get_text(entry); }

Start start_checker(VorlaSpell *spell) {
  close_streams(spell);
  // The entries hold UTF-8; the checker takes file names in their own
  // encoding and characters in the locale's.
  std::string program = vorla::text_file_name(entry_text(spell->command_entry));
  if (program.empty()) program = kDefaultCommand;
  std::vector<std::string> args = {program, kArgvZero, "-a"};
  struct {
    GtkEntry *entry;
    const char *option;
    std::string (*outside)(const std::string &);
  } valued[] = {{spell->dictionary_entry, "-d", vorla::text_file_name},
                {spell->personal_entry, "-p", vorla::text_file_name},
                {spell->word_chars_entry, "-w", vorla::locale_text},
                {spell->min_length_entry, "-W", vorla::locale_text}};
  for (const auto &v : valued) {
    std::string value = v.outside(entry_text(v.entry));
    if (value.empty()) continue;
    args.push_back(v.option);
    args.push_back(value);
  }
  if (gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(spell->sort_toggle))) args.push_back("-S");
  if (gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(spell->run_together_toggle)))
    args.push_back("-C");
  // The program's path comes first, then its own argument vector.
  if (args.size() > size_t(kMaxArguments) + 1) args.resize(kMaxArguments + 1);
  std::vector<gchar *> argv;
  for (std::string &a : args) argv.push_back(&a[0]);
  argv.push_back(nullptr);

  int to_child[2], from_child[2];
  if (pipe2(to_child, O_CLOEXEC) < 0) {
    g_warning("vorla-spell: pipe() failed: %s", g_strerror(errno));
    return Start::kFailed;
  }
  if (pipe2(from_child, O_CLOEXEC) < 0) {
    g_warning("vorla-spell: pipe() failed: %s", g_strerror(errno));
    close(to_child[0]);
    close(to_child[1]);
    return Start::kFailed;
  }
  // The checker takes none of the signals the application blocks or
  // ignores.
  GPid pid = 0;
  GError *error = nullptr;
  if (!g_spawn_async_with_fds(
          nullptr, argv.data(), nullptr,
          GSpawnFlags(G_SPAWN_SEARCH_PATH | G_SPAWN_FILE_AND_ARGV_ZERO | G_SPAWN_DO_NOT_REAP_CHILD),
          vorla::start_with_default_signals, nullptr, &pid, to_child[0], from_child[1], -1,
          &error)) {
    g_warning("gtkproof: spawn() failed: %s", error->message);
    g_error_free(error);
    for (int fd : {to_child[0], to_child[1], from_child[0], from_child[1]}) close(fd);
    spell->checker_pid = -1;
    return Start::kFailed;
  }
  spell->checker_pid = pid;
  registrations().push_back({pid, spell});
  g_child_watch_add(pid, child_exited, nullptr);
  close(to_child[0]);
  close(from_child[1]);

  spell->from_checker = fdopen(from_child[0], "r");
  if (!spell->from_checker) {
    g_warning("vorla-spell: r-fdopen() failed: %s", g_strerror(errno));
    close(from_child[0]);
    close(to_child[1]);
    end_checker(spell);
    return Start::kRefused;
  }
  setvbuf(spell->from_checker, nullptr, _IONBF, 0);
  spell->to_checker = fdopen(to_child[1], "w");
  if (!spell->to_checker) {
    g_warning("vorla-spell: w-fdopen() failed: %s", g_strerror(errno));
    close(to_child[1]);
    end_checker(spell);
    return Start::kRefused;
  }
  fcntl(to_child[1], F_SETFL, fcntl(to_child[1], F_GETFL) | O_NONBLOCK);

  bool timed_out = false;
  gchar *banner = read_line(spell, &timed_out);
  if (!banner || !strstr(banner, "spell")) {
    g_warning("What spell is this (%s)?\n", banner ? banner : "");
    g_free(banner);
    end_checker(spell);
    return Start::kRefused;
  }
  g_free(banner);
  // Terse mode: correct words get no answer line.
  if (!send(spell, "!\n")) return Start::kRefused;
  // The words accepted so far, newest first.
  for (GSList *l = spell->accepted_words; l && running(spell); l = l->next) {
    send(spell, "@");
    send(spell, static_cast<const char *>(l->data));
    send(spell, "\n");
  }
  return running(spell) ? Start::kRunning : Start::kRefused;
}

// Reads the answers to one "^" line up to the empty line that ends them.
// FALSE when the checker went away before, or answered more words than
// the request line (of that many bytes) can hold: a checker that answers
// without end is given up rather than read for ever.
bool read_answers(VorlaSpell *spell, std::vector<gchar *> *lines, size_t request_length) {
  for (;;) {
    bool timed_out = false;
    gchar *line = read_line(spell, &timed_out);
    if (!line || (strcmp(line, "\n") != 0 && lines->size() >= request_length)) {
      g_free(line);
      lose_checker(spell);
      return false;
    }
    if (strcmp(line, "\n") == 0) {
      g_free(line);
      return true;
    }
    lines->push_back(line);
  }
}

void free_lines(std::vector<gchar *> *lines) {
  for (gchar *l : *lines) g_free(l);
  lines->clear();
}

// Runs in the main loop when a checker this process started has ended:
// its widget, if it still has one, forgets it when it is still current.
void child_exited(GPid pid, gint, gpointer) try {
  g_spawn_close_pid(pid);
  auto &list = registrations();
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (it->pid != pid) continue;
    VorlaSpell *spell = it->spell;
    list.erase(it);
    if (spell) {
      vorla_return_if_fail(pid > 0);
      if (spell->checker_pid == pid) {
        spell->checker_pid = 0;
        close_streams(spell);
      }
    }
    return;
  }
} catch (...) {
  vorla::caught(__func__);
}

void drop_registrations(VorlaSpell *spell) {
  for (Registration &r : registrations())
    if (r.spell == spell) r.spell = nullptr;
}

// ---- words and the queue

// Letters, digits and '-' by the C library's classification; any other
// word is refused with a warning.
bool usable_word(const gchar *word) {
  bool valid = *word != '\0';
  for (const gchar *p = word; *p && valid; ++p) valid = isalnum(guchar(*p)) || *p == '-';
  if (!valid) g_warning("`%s' not a valid word for ispell", word);
  return valid;
}

VorlaSpellInfo *head(VorlaSpell *spell) {
  return spell->queue ? static_cast<VorlaSpellInfo *>(spell->queue->data) : nullptr;
}

void free_info(VorlaSpellInfo *info) {
  vorla_spell::empty_info(info);
  g_free(info);
}

void emit_info(VorlaSpell *spell, guint signal, VorlaSpellInfo *info) {
  gtk_signal_emit(GTK_OBJECT(spell), klass_signals[signal], info);
}

void clear_spell_page(VorlaSpell *spell) {
  gtk_entry_set_text(spell->word_entry, "");
  gtk_list_clear_items(spell->alternatives_list, 0, -1);
}

// A handler of "found_word" or "handled_word" may finish words itself,
// with vorla_spell_next or by pressing a button. The signals do not
// recurse: GLib would run the interrupted emission again, with the record
// the inner call freed. So words are finished one at a time: a finish
// asked for while a word's signals run is counted, and done after them.
struct Finishing {
  bool busy = false;      // a word is being finished or announced
  bool dropping = false;  // the current word's "handled_word" runs
  int asked = 0;          // finishes asked for meanwhile
};

const char kFinishingKey[] = "vorla-spell-finishing";

Finishing &finishing(VorlaSpell *spell) {
  return *static_cast<Finishing *>(g_object_get_data(G_OBJECT(spell), kFinishingKey));
}

// "handled_word" for the current word, which then goes. A handler may
// destroy the widget, whose destroy frees the queue: FALSE then, and the
// caller, which holds the widget, leaves it alone.
bool drop_current(VorlaSpell *spell) {
  VorlaSpellInfo *info = head(spell);
  Finishing &f = finishing(spell);
  f.dropping = true;
  emit_info(spell, HANDLED_WORD, info);
  f.dropping = false;
  if (vorla::destroyed(GTK_OBJECT(spell))) return false;
  spell->queue = g_slist_remove(spell->queue, info);
  free_info(info);
  return true;
}

// The current word goes; "found_word" for the next, if there is one.
void finish_now(VorlaSpell *spell, bool clear_page_after) {
  if (!drop_current(spell)) return;
  if (clear_page_after) clear_spell_page(spell);
  if (head(spell)) emit_info(spell, FOUND_WORD, head(spell));
}

// Runs step, which finishes or announces a word, then the finishes its
// handlers asked for, in order. Called while another step runs, it only
// runs step and leaves the rest to that one. TRUE when a word is current
// afterwards.
template <class Step>
bool one_word_at_a_time(VorlaSpell *spell, Step step) {
  Finishing &f = finishing(spell);
  if (f.busy) {
    step();
    return head(spell) != nullptr;
  }
  vorla::Held hold(spell);
  f.busy = true;
  step();
  while (f.asked > 0 && head(spell) && !vorla::destroyed(GTK_OBJECT(spell))) {
    --f.asked;
    finish_now(spell, false);
  }
  f.asked = 0;
  f.busy = false;
  return !vorla::destroyed(GTK_OBJECT(spell)) && head(spell);
}

// Finishes the current word, or, while a word's signals run, asks for the
// word after the ones already asked for to be finished then. TRUE when a
// word is queued after it.
gboolean finish_current(VorlaSpell *spell, bool clear_page_after) {
  Finishing &f = finishing(spell);
  if (f.busy) {
    int available = int(g_slist_length(spell->queue)) - f.dropping - f.asked;
    if (available <= 0) return FALSE;
    if (clear_page_after) clear_spell_page(spell);
    ++f.asked;
    return available > 1;
  }
  if (!head(spell)) return FALSE;
  return one_word_at_a_time(spell, [&] { finish_now(spell, clear_page_after); });
}

// The "Confirm" question; it runs the main loop until it is answered.
// The answer is the newest question's.
void confirm_answered(GtkWidget *, gpointer answer) {
  if (!questions().empty()) questions().back()->answer = GPOINTER_TO_INT(answer);
  gtk_grab_remove(confirm_dialog);
  gtk_widget_hide(confirm_dialog);
}

gboolean confirm_closed(GtkWidget *w, GdkEvent *, gpointer) {
  confirm_answered(w, GINT_TO_POINTER(0));
  return TRUE;
}

// Every question still waiting is refused.
void confirm_destroyed(GtkWidget *, gpointer) {
  confirm_dialog = confirm_label = nullptr;
  for (Question *q : questions())
    if (q->answer < 0) q->answer = 0;
}

void build_confirm_dialog() {
  confirm_dialog = gtk_dialog_new();
  gtk_window_set_title(GTK_WINDOW(confirm_dialog), _("Confirm"));
  gtk_container_set_border_width(GTK_CONTAINER(confirm_dialog), kConfirmBorder);
  confirm_label = gtk_label_new("");
  gtk_box_pack_start(GTK_BOX(GTK_DIALOG(confirm_dialog)->vbox), confirm_label, TRUE, TRUE, 0);
  gtk_widget_show(confirm_label);
  GtkWidget *area = GTK_DIALOG(confirm_dialog)->action_area;
  GtkWidget *ok = gtk_button_new_with_label(_("OK"));
  GTK_WIDGET_SET_FLAGS(ok, GTK_CAN_DEFAULT);
  gtk_box_pack_start(GTK_BOX(area), ok, TRUE, TRUE, 0);
  gtk_widget_grab_default(ok);
  gtk_signal_connect(GTK_OBJECT(ok), "clicked", GTK_SIGNAL_FUNC(confirm_answered),
                     GINT_TO_POINTER(1));
  GtkWidget *cancel = gtk_button_new_with_label(_("Cancel"));
  gtk_box_pack_start(GTK_BOX(area), cancel, TRUE, TRUE, 0);
  gtk_signal_connect(GTK_OBJECT(cancel), "clicked", GTK_SIGNAL_FUNC(confirm_answered),
                     GINT_TO_POINTER(0));
  gtk_widget_show(ok);
  gtk_widget_show(cancel);
  gtk_signal_connect(GTK_OBJECT(confirm_dialog), "delete_event", GTK_SIGNAL_FUNC(confirm_closed),
                     nullptr);
  gtk_signal_connect(GTK_OBJECT(confirm_dialog), "destroy", GTK_SIGNAL_FUNC(confirm_destroyed),
                     nullptr);
}

void show_question(const Question &question) {
  if (!confirm_dialog) build_confirm_dialog();
  gtk_window_set_screen(GTK_WINDOW(confirm_dialog), question.screen);
  gtk_label_set_text(GTK_LABEL(confirm_label), question.text.c_str());
  gtk_widget_show(confirm_dialog);
  gtk_grab_add(confirm_dialog);
}

int ask_to_proceed(VorlaSpell *spell, const gchar *word) {
  gchar text[kMaxLine + 1];
  g_snprintf(text, sizeof text,
             format_("The word `%s'\nis not in the dictionary.\nProceed anyway?"),
             vorla::utf8_text(word).c_str());
  // The cut may fall inside a character: end the text before it.
  const gchar *valid_end = nullptr;
  if (!g_utf8_validate(text, -1, &valid_end)) text[valid_end - text] = '\0';
  Question question{text, gtk_widget_get_screen(GTK_WIDGET(spell))};
  auto &waiting = questions();
  waiting.push_back(&question);
  show_question(question);
  while (question.answer < 0) gtk_main_iteration();
  // The questions asked inside this one were answered before it.
  waiting.pop_back();
  if (!waiting.empty() && waiting.back()->answer < 0) show_question(*waiting.back());
  return question.answer;
}

// The "^" line that has the checker check text: its first line only, as
// a line break inside it would start a command line of its own and an
// answer nobody reads.
std::string check_request(const gchar *text) {
  std::string line = std::string("^") + text + "\n";
  line.resize(line.find('\n') + 1);
  return line;
}

// 1 when the checker knows the word or the user wants it anyway.
int check_word(VorlaSpell *spell, const gchar *word) {
  std::string line = check_request(word);
  if (!send(spell, line.c_str())) return 1;
  std::vector<gchar *> answers;
  read_answers(spell, &answers, line.size());
  bool known = answers.empty();
  free_lines(&answers);
  return known ? 1 : ask_to_proceed(spell, word);
}

// ---- the pages

void replace_with_entry(VorlaSpell *spell, const std::string &text) {
  if (VorlaSpellInfo *info = head(spell)) {
    g_free(info->replacement);
    info->replacement = g_strdup(text.c_str());
  }
}

void vorla_spell_button_handler(GtkWidget *button, VorlaSpell *spell) try {
  const gchar *word = gtk_entry_get_text(spell->word_entry);
  vorla_return_if_fail(word != NULL);
  // The checker, and the application, take the word in the locale's
  // character set.
  std::string text = vorla::locale_text(word);
  if (button == spell->accept_button) {
    vorla_spell_accept(spell, text.c_str());
  } else if (button == spell->replace_button) {
    // The question's loop may see the widget destroyed.
    vorla::Held hold(spell);
    if (!check_word(spell, text.c_str()) || vorla::destroyed(GTK_OBJECT(spell))) return;
    replace_with_entry(spell, text);
  } else if (button == spell->insert_button) {
    vorla_spell_insert(spell, text.c_str(), TRUE);
  } else if (button == spell->insert_case_button) {
    vorla_spell_insert(spell, text.c_str(), FALSE);
  }
  clear_spell_page(spell);
  finish_current(spell, false);
} catch (...) {
  vorla::caught(__func__);
}

void word_entered(GtkWidget *, VorlaSpell *spell) try {
  std::string text = vorla::locale_text(gtk_entry_get_text(spell->word_entry));
  // The question's loop may see the widget destroyed, as may the handlers.
  vorla::Held hold(spell);
  if (check_word(spell, text.c_str()) != 1 || vorla::destroyed(GTK_OBJECT(spell)) || !head(spell))
    return;
  replace_with_entry(spell, text);
  finish_current(spell, true);
} catch (...) {
  vorla::caught(__func__);
}

void alternative_selected(GtkList *, GtkWidget *item, VorlaSpell *spell) {
  GtkWidget *label = GTK_BIN(item)->child;
  if (GTK_IS_LABEL(label))
    gtk_entry_set_text(spell->word_entry, gtk_label_get_text(GTK_LABEL(label)));
}

void vorla_spell_found_word(VorlaSpell *spell, VorlaSpellInfo *info) {
  vorla_return_if_fail(spell != NULL);
  vorla_return_if_fail(info != NULL);
  gtk_list_clear_items(spell->alternatives_list, 0, -1);
  // The checker's words come in the locale's character set.
  gtk_entry_set_text(spell->word_entry, vorla::utf8_text(info->word ? info->word : "").c_str());
  // The entry's "changed" handlers may close the widget's window; its
  // destroy took the list and the queued word with it.
  if (vorla::destroyed(GTK_OBJECT(spell))) return;
  GList *items = nullptr;
  for (GSList *l = info->alternatives; l; l = l->next) {
    GtkWidget *item =
        gtk_list_item_new_with_label(vorla::utf8_text(static_cast<const gchar *>(l->data)).c_str());
    gtk_widget_show(item);
    items = g_list_prepend(items, item);
  }
  gtk_list_append_items(spell->alternatives_list, g_list_reverse(items));
}

void selector_ok(GtkWidget *, gpointer) {
  GtkFileSelection *fs = GTK_FILE_SELECTION(dictionary_selector);
  gtk_widget_hide(dictionary_selector);
  gtk_grab_remove(dictionary_selector);
  const gchar *name = gtk_file_selection_get_filename(fs);
  if (dictionary_target && name && *name)
    gtk_entry_set_text(GTK_ENTRY(dictionary_target), vorla::file_name_text(name).c_str());
}

void selector_cancel(GtkWidget *, gpointer) {
  gtk_widget_hide(dictionary_selector);
  gtk_grab_remove(dictionary_selector);
}

void selector_destroyed(GtkWidget *, gpointer) { dictionary_selector = nullptr; }

void browse_for(GtkWidget *, GtkWidget *entry) {
  if (!dictionary_selector) {
    dictionary_selector = gtk_file_selection_new(_("Select dictionary"));
    GtkFileSelection *fs = GTK_FILE_SELECTION(dictionary_selector);
    gtk_signal_connect(GTK_OBJECT(fs->ok_button), "clicked", GTK_SIGNAL_FUNC(selector_ok), nullptr);
    gtk_signal_connect(GTK_OBJECT(fs->cancel_button), "clicked", GTK_SIGNAL_FUNC(selector_cancel),
                       nullptr);
    gtk_signal_connect(GTK_OBJECT(fs), "destroy", GTK_SIGNAL_FUNC(selector_destroyed), nullptr);
  }
  if (dictionary_target)
    g_object_remove_weak_pointer(G_OBJECT(dictionary_target),
                                 reinterpret_cast<gpointer *>(&dictionary_target));
  dictionary_target = entry;
  g_object_add_weak_pointer(G_OBJECT(entry), reinterpret_cast<gpointer *>(&dictionary_target));
  // The one selector goes to the screen of the widget that asked: its grab
  // holds the input of every display, so it must be where the user looks.
  gtk_window_set_screen(GTK_WINDOW(dictionary_selector), gtk_widget_get_screen(entry));
  gtk_widget_show(dictionary_selector);
  gtk_grab_add(dictionary_selector);
}

void tooltips_toggled(GtkToggleButton *toggle, VorlaSpell *spell) {
  if (gtk_toggle_button_get_active(toggle))
    gtk_tooltips_enable(spell->tooltips);
  else
    gtk_tooltips_disable(spell->tooltips);
}

void free_words(VorlaSpell *spell) {
  g_slist_free_full(spell->accepted_words, g_free);
  spell->accepted_words = nullptr;
}

void kill_pressed(GtkWidget *, VorlaSpell *spell) {
  vorla_spell_kill(spell);
  if (!gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(spell->discard_toggle))) return;
  free_words(spell);
}

GtkWidget *row_box(GtkWidget *column) {
  GtkWidget *row = gtk_hbox_new(FALSE, kPageSpacing);
  gtk_box_pack_start(GTK_BOX(column), row, FALSE, FALSE, 0);
  return row;
}

GtkWidget *labelled_entry(GtkWidget *column, const gchar *label, bool browse) {
  GtkWidget *row = row_box(column);
  gtk_box_pack_start(GTK_BOX(row), gtk_label_new(label), FALSE, FALSE, 0);
  GtkWidget *entry = gtk_entry_new();
  gtk_box_pack_start(GTK_BOX(row), entry, TRUE, TRUE, 0);
  if (browse) {
    GtkWidget *button = gtk_button_new_with_label(_("Browse..."));
    gtk_signal_connect(GTK_OBJECT(button), "clicked", GTK_SIGNAL_FUNC(browse_for), entry);
    gtk_box_pack_start(GTK_BOX(row), button, FALSE, FALSE, 0);
  }
  return entry;
}

GtkCheckButton *check_row(GtkWidget *column, const gchar *label) {
  GtkWidget *toggle = gtk_check_button_new_with_label(label);
  gtk_box_pack_start(GTK_BOX(row_box(column)), toggle, FALSE, FALSE, 0);
  return GTK_CHECK_BUTTON(toggle);
}

GtkWidget *action_button(VorlaSpell *spell, GtkWidget *column, const gchar *label,
                         const gchar *tip) {
  GtkWidget *button = gtk_button_new_with_label(label);
  gtk_tooltips_set_tip(spell->tooltips, button, tip, nullptr);
  gtk_signal_connect(GTK_OBJECT(button), "clicked", GTK_SIGNAL_FUNC(vorla_spell_button_handler),
                     spell);
  gtk_box_pack_start(GTK_BOX(column), button, FALSE, FALSE, 0);
  return button;
}

GtkWidget *build_spell_page(VorlaSpell *spell) {
  GtkWidget *page = gtk_vbox_new(FALSE, kPageSpacing);
  gtk_container_set_border_width(GTK_CONTAINER(page), kPageBorder);
  GtkWidget *word_row = row_box(page);
  gtk_box_pack_start(GTK_BOX(word_row), gtk_label_new(_("Word:")), FALSE, FALSE, 0);
  spell->word_entry = GTK_ENTRY(gtk_entry_new());
  gtk_box_pack_start(GTK_BOX(word_row), GTK_WIDGET(spell->word_entry), TRUE, TRUE, 0);
  gtk_signal_connect(GTK_OBJECT(spell->word_entry), "activate", GTK_SIGNAL_FUNC(word_entered),
                     spell);

  GtkWidget *lists_row = gtk_hbox_new(FALSE, kPageSpacing);
  gtk_box_pack_start(GTK_BOX(page), lists_row, TRUE, TRUE, 0);
  GtkWidget *left = gtk_vbox_new(FALSE, kPageSpacing);
  gtk_box_pack_start(GTK_BOX(lists_row), left, TRUE, TRUE, 0);
  GtkWidget *title = gtk_label_new(_("Alternatives:"));
  gtk_misc_set_alignment(GTK_MISC(title), 0.0, 0.5);
  gtk_box_pack_start(GTK_BOX(left), title, FALSE, FALSE, 0);
  GtkWidget *scroll = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scroll), GTK_POLICY_AUTOMATIC,
                                 GTK_POLICY_AUTOMATIC);
  gtk_box_pack_start(GTK_BOX(left), scroll, TRUE, TRUE, 0);
  spell->alternatives_list = GTK_LIST(gtk_list_new());
  gtk_signal_connect(GTK_OBJECT(spell->alternatives_list), "select_child",
                     GTK_SIGNAL_FUNC(alternative_selected), spell);
  gtk_scrolled_window_add_with_viewport(GTK_SCROLLED_WINDOW(scroll),
                                        GTK_WIDGET(spell->alternatives_list));

  GtkWidget *right = gtk_vbox_new(FALSE, kPageSpacing);
  gtk_box_pack_start(GTK_BOX(lists_row), right, FALSE, FALSE, 0);
  spell->accept_button =
      action_button(spell, right, _("Accept"), _("Accept the word for\nthis session only"));
  spell->skip_button =
      action_button(spell, right, _("Skip"), _("Ignore this word\nthis time only"));
  spell->replace_button = action_button(spell, right, _("Replace"), _("Replace the word"));
  spell->insert_button =
      action_button(spell, right, _("Insert"), _("Insert the word\nin your personal dictionary"));
  spell->insert_case_button =
      action_button(spell, right, _("Insert with case"),
                    _("Insert the word\nin your personal dictionary\n(if mixed-case "
                      "preserve\ncase-sensitivity)"));
  return page;
}

GtkWidget *build_config_page(VorlaSpell *spell) {
  GtkWidget *page = gtk_vbox_new(FALSE, kPageSpacing);
  spell->command_entry = GTK_ENTRY(labelled_entry(page, _("Ispell command:"), true));
  gtk_entry_set_text(spell->command_entry, kDefaultCommand);
  spell->dictionary_entry = GTK_ENTRY(labelled_entry(page, _("Main dictionary:"), true));
  spell->personal_entry = GTK_ENTRY(labelled_entry(page, _("Personal dictionary:"), true));
  spell->word_chars_entry = GTK_ENTRY(labelled_entry(page, _("Valid chars in words:"), false));
  spell->min_length_entry = GTK_ENTRY(labelled_entry(page, _("Check words longer than:"), false));
  spell->sort_toggle = check_row(page, _("Sort by correctness"));
  spell->run_together_toggle = check_row(page, _("Accept run-together words"));
  spell->discard_toggle = check_row(page, _("Discard accepted words on kill"));
  spell->tooltips_toggle = check_row(page, _("Enable tooltips"));
  gtk_signal_connect(GTK_OBJECT(spell->tooltips_toggle), "toggled",
                     GTK_SIGNAL_FUNC(tooltips_toggled), spell);
  gtk_box_pack_start(GTK_BOX(page), gtk_hseparator_new(), FALSE, FALSE, 0);
  GtkWidget *row = row_box(page);
  // "Apply" is shown as it is, untranslated.
  for (const gchar *label : {_("Kill ispell process"), "Apply"}) {
    GtkWidget *button = gtk_button_new_with_label(label);
    gtk_signal_connect(GTK_OBJECT(button), "clicked", GTK_SIGNAL_FUNC(kill_pressed), spell);
    gtk_box_pack_start(GTK_BOX(row), button, TRUE, TRUE, 0);
  }
  return page;
}

void vorla_spell_class_init(VorlaSpellClass *klass);
void vorla_spell_init(VorlaSpell *spell);

}  // namespace

VORLA_DEFINE_TYPE(vorla_spell_get_type, VorlaSpell, VorlaSpellClass, GTK_TYPE_VBOX,
                  vorla_spell_class_init, vorla_spell_init)

namespace {

void vorla_spell_destroy(GtkObject *object);

void vorla_spell_class_init(VorlaSpellClass *klass) {
  GtkObjectClass *object_class = GTK_OBJECT_CLASS(klass);
  parent_class = static_cast<GtkVBoxClass *>(gtk_type_class(GTK_TYPE_VBOX));
  GtkType type = GTK_CLASS_TYPE(object_class);
  GtkSignalRunType run = GtkSignalRunType(GTK_RUN_FIRST | GTK_RUN_NO_RECURSE);
  klass_signals[FOUND_WORD] =
      gtk_signal_new("found_word", run, type, GTK_SIGNAL_OFFSET(VorlaSpellClass, found_word),
                     g_cclosure_marshal_VOID__POINTER, GTK_TYPE_NONE, 1, GTK_TYPE_POINTER);
  klass_signals[HANDLED_WORD] =
      gtk_signal_new("handled_word", run, type, GTK_SIGNAL_OFFSET(VorlaSpellClass, handled_word),
                     g_cclosure_marshal_VOID__POINTER, GTK_TYPE_NONE, 1, GTK_TYPE_POINTER);
  klass->found_word = vorla_spell_found_word;
  klass->handled_word = nullptr;
  object_class->destroy = vorla_spell_destroy;
}

void vorla_spell_init(VorlaSpell *spell) {
  spell->queue = nullptr;
  spell->accepted_words = nullptr;
  spell->from_checker = spell->to_checker = nullptr;
  spell->checker_pid = -1;
  g_object_set_data_full(G_OBJECT(spell), kFinishingKey, new Finishing,
                         [](gpointer f) { delete static_cast<Finishing *>(f); });
  spell->tooltips = gtk_tooltips_new();
  g_object_ref_sink(spell->tooltips);
  gtk_tooltips_disable(spell->tooltips);

  GtkWidget *notebook = gtk_notebook_new();
  spell->spell_page = build_spell_page(spell);
  spell->config_page = build_config_page(spell);
  gtk_notebook_append_page(GTK_NOTEBOOK(notebook), spell->spell_page, gtk_label_new(_("Spell")));
  gtk_notebook_append_page(GTK_NOTEBOOK(notebook), spell->config_page,
                           gtk_label_new(_("Configure")));
  gtk_box_pack_start(GTK_BOX(spell), notebook, TRUE, TRUE, 0);
  gtk_widget_show_all(notebook);
}

// GTK 2 runs destroy again when the last reference goes; every step finds
// its part released by then.
void vorla_spell_destroy(GtkObject *object) try {
  vorla_return_if_fail(object != NULL);
  vorla_return_if_fail(VORLA_IS_SPELL (object));
  VorlaSpell *spell = VORLA_SPELL(object);
  // Marks the widget as shut down for the code that runs its handlers.
  vorla::first_destroy(object);
  vorla::clear(spell->tooltips, g_object_unref);
  // The checker saves its personal dictionary and, at the end of its
  // input, ends by itself; the main loop still reaps it.
  if (running(spell) && spell->to_checker) write_text(spell, "#\n");
  close_streams(spell);
  drop_registrations(spell);
  while (VorlaSpellInfo *info = head(spell)) {
    spell->queue = g_slist_remove(spell->queue, info);
    free_info(info);
  }
  if (dictionary_selector) gtk_widget_destroy(dictionary_selector);
  free_words(spell);
  vorla::chain_destroy(GTK_OBJECT_CLASS(parent_class), object);
} catch (...) {
  vorla::caught(__func__);
  // The widget is destroyed all the same.
  vorla::chain_destroy(GTK_OBJECT_CLASS(parent_class), object);
}

}  // namespace

GtkWidget *vorla_spell_new(void) { return GTK_WIDGET(gtk_type_new(vorla_spell_get_type())); }

gint vorla_spell_check(VorlaSpell *spell, const gchar *str) try {
  vorla_return_val_if_fail(spell != NULL, 0);
  vorla_return_val_if_fail(str != NULL, 0);
  vorla_return_val_if_fail(*str != '\0', 0);
  CHECK_SPELL_TYPE_VAL(spell, 0);
  // A widget held past its destroy has no checker and no entries to start
  // one from: it checks nothing.
  if (vorla::destroyed(GTK_OBJECT(spell))) return -1;
  std::string line = check_request(str);
  if (!send(spell, line.c_str()) || !running(spell)) return -1;
  std::vector<gchar *> answers;
  if (!read_answers(spell, &answers, line.size())) {
    free_lines(&answers);
    return -1;
  }
  bool had_word = head(spell) != nullptr;
  // A word's offset is a position in the line checked: one past its end
  // is its end, so that the text at the offset is still the line's.
  const gint line_length = gint(line.size()) - 2;  // without "^" and "\n"
  for (gchar *answer : answers) {
    auto *info = g_new0(VorlaSpellInfo, 1);
    if (!vorla_spell::parse_answer(answer, info)) g_warning("Ispell output corrupt!\n");
    info->offset = MIN(info->offset, line_length);
    info->text = str;
    spell->queue = g_slist_append(spell->queue, info);
  }
  free_lines(&answers);
  if (!head(spell)) return 0;
  // Checked from a handler of a word's signals, the new words wait their
  // turn: the current word is being announced or finished, and the finish
  // announces the word after it. Announcing the head here would announce
  // that word again, or one that is going.
  if (had_word && finishing(spell).busy) return 1;
  one_word_at_a_time(spell, [&] { emit_info(spell, FOUND_WORD, head(spell)); });
  return 1;
} catch (...) {
  return vorla::caught(__func__, -1);
}

void vorla_spell_accept(VorlaSpell *spell, const gchar *word) try {
  vorla_return_if_fail(spell != NULL);
  vorla_return_if_fail(word != NULL);
  CHECK_SPELL_TYPE(spell);
  if (vorla::destroyed(GTK_OBJECT(spell))) return;
  if (!usable_word(word)) return;
  std::string line = std::string("@") + word + "\n";
  send(spell, line.c_str());
  spell->accepted_words = g_slist_prepend(spell->accepted_words, g_strdup(word));
} catch (...) {
  vorla::caught(__func__);
}

void vorla_spell_insert(VorlaSpell *spell, const gchar *word, gint lowercase) try {
  vorla_return_if_fail(spell != NULL);
  vorla_return_if_fail(word != NULL);
  CHECK_SPELL_TYPE(spell);
  if (vorla::destroyed(GTK_OBJECT(spell))) return;
  if (!usable_word(word)) return;
  std::string copy = word;
  if (lowercase)
    for (char &c : copy) c = char(tolower(guchar(c)));
  send(spell, ("*" + copy + "\n").c_str());
} catch (...) {
  vorla::caught(__func__);
}

gint vorla_spell_next(VorlaSpell *spell) {
  vorla_return_val_if_fail(spell != NULL, 0);
  CHECK_SPELL_TYPE_VAL(spell, 0);
  if (vorla::destroyed(GTK_OBJECT(spell))) return FALSE;
  return finish_current(spell, false);
}

// SIGTERM ends ispell without saving its personal dictionary, so it is
// told to save first, and the empty line it answers to "^" shows that it
// has.
void vorla_spell_kill(VorlaSpell *spell) try {
  vorla_return_if_fail(spell != NULL);
  CHECK_SPELL_TYPE(spell);
  // The destroy already told the checker to save and end.
  if (vorla::destroyed(GTK_OBJECT(spell)) || !running(spell)) return;
  if (spell->to_checker && write_text(spell, "#\n^\n")) {
    std::vector<gchar *> answers;
    if (read_answers(spell, &answers, strlen("^\n"))) end_checker(spell);
    free_lines(&answers);
  }
  end_checker(spell);
} catch (...) {
  vorla::caught(__func__);
}
