// The entries page: a history entry, a file entry and a number entry
// beside a calculator, and the spell checker working through a sample
// text, whose words it corrects in place.

#include <string>

#include "demo.h"
#include "gtkcauldron.h"
#include "vorla-calculator.h"
#include "vorla-entry.h"
#include "vorla-file-entry.h"
#include "vorla-number-entry.h"
#include "vorla-spell.h"

namespace {

// The misspellings are deliberate and give the checker its work. The literals join into one string
// with two line breaks and none at the end, so the buffer has exactly three lines, 0 to 2.
const char kSample[] =
    "This sentense has a fiew misteaks in it.\n"
    "The spell cheker finds them one line at a time,\n"
    "and the chosen replacments go straight into the text.";

// Hands the widget back so that a caller can build, place and keep it in one expression. Only the
// widget's column expands; the labels stay narrow and are aligned to the right.
GtkWidget *labelled(GtkWidget *table, int row, const char *label, GtkWidget *widget) {
  GtkWidget *l = gtk_label_new(label);
  gtk_misc_set_alignment(GTK_MISC(l), 1.0, 0.5);
  gtk_table_attach(GTK_TABLE(table), l, 0, 1, row, row + 1, GTK_FILL, GTK_FILL, 4, 4);
  gtk_table_attach(GTK_TABLE(table), widget, 1, 2, row, row + 1,
                   GtkAttachOptions(GTK_EXPAND | GTK_FILL), GTK_FILL, 4, 4);
  return widget;
}

// The border is set on the child, which puts the gap inside the frame. The child must therefore be
// a container itself.
GtkWidget *framed(const char *title, GtkWidget *child) {
  GtkWidget *frame = gtk_frame_new(title);
  gtk_container_set_border_width(GTK_CONTAINER(child), 6);
  gtk_container_add(GTK_CONTAINER(frame), child);
  return frame;
}

// %g prints up to six significant digits and no trailing zeros: 3.0 shows as 3, and 1234567 as
// 1.23457e+06.
void show_result(VorlaCalculator *, gdouble result, GtkWidget *label) {
  gchar *text = g_strdup_printf("Last result: %g", result);
  gtk_label_set_text(GTK_LABEL(label), text);
  g_free(text);
}

// A dialog built from one format string, its answers shown below.
void ask_with_format(GtkWidget *, GtkWidget *label) {
  // The dialog is given the addresses of these variables, so they hold the starting values and,
  // afterwards, the answers. Both strings are freed at the end, where a null file does no harm.
  gchar *name = g_strdup("Ada"), *file = nullptr;
  gint loud = 1;
  gdouble count = 3;
  // The arguments after the format are variadic, so they must match it in number, order and type.
  // The compiler converts nothing here: a limit written as 1 instead of 1.0 would be passed as an
  // int where a double is read.
  gchar *how = gtk_dialog_cauldron(
      "Format dialog", 0,
      "( (&Name:) | %Eo ) / ( (File:) | %Fgx ) / %C / ( (Copies:) | %SBj ) / ( %Bqrg || %Bqg )",
      &name, &file, "demo-files", "Choose a file", "&Loudly", &loud, 1.0, 0, &count, 1.0, 99.0, 1.0,
      10.0, 0.0, "Button_Ok", "Button_Cancel");
  // Escape and Enter are special pointer values compared by address, so they are tested before the
  // result is used as a string. Null comes last and means that no button ended the dialog.
  std::string answer = how == GTK_CAULDRON_ESCAPE  ? "Escape"
                       : how == GTK_CAULDRON_ENTER ? "Enter"
                       : how                       ? how
                                                   : "the window was closed";
  gchar *text = g_strdup_printf("Ended by %s: name \"%s\", %s, %g copies", answer.c_str(),
                                name ? name : "", loud ? "loudly" : "quietly", count);
  gtk_label_set_text(GTK_LABEL(label), text);
  g_free(text);
  g_free(name);
  g_free(file);
}

// The spell checker works through the sample one line at a time; each
// replacement the user chooses is put into the text where the word was.
struct SpellRun {
  // Borrowed from the text view, which owns it; the run holds no reference.
  GtkTextBuffer *buffer;
  VorlaSpell *spell;
  GtkWidget *status;
  // Counted from 0, as the buffer does; the status text adds 1.
  int line = 0;
  int shift = 0;     // how far earlier replacements moved this line's words
  std::string text;  // the line being checked; the records point into it
  // True while start_checking empties the queue, so that word_handled ignores the words let go
  // there.
  bool restarting = false;
};

void check_from_current_line(SpellRun *run);

// Idle callback that moves on by one line. Returning FALSE removes the source, so each time it is
// queued it runs once.
gboolean next_line(gpointer data) {
  auto *run = static_cast<SpellRun *>(data);
  ++run->line;
  check_from_current_line(run);
  return FALSE;
}

// Passes over lines without findings and stops at the first one that has some, leaving run->line
// on it. The user's choices then arrive in word_handled, which queues next_line to carry on after
// the last word.
void check_from_current_line(SpellRun *run) {
  for (; run->line < gtk_text_buffer_get_line_count(run->buffer); ++run->line) {
    GtkTextIter start, end;
    gtk_text_buffer_get_iter_at_line(run->buffer, &start, run->line);
    end = start;
    // From an iterator already at a line end, the forward call would run on to the end of the next
    // line, so an empty line would pick up its neighbour's text.
    if (!gtk_text_iter_ends_line(&end)) gtk_text_iter_forward_to_line_end(&end);
    gchar *line = gtk_text_buffer_get_text(run->buffer, &start, &end, FALSE);
    // Must stay unchanged until this line's words are handled, because the records point into it.
    run->text = line;
    g_free(line);
    run->shift = 0;
    if (run->text.empty()) continue;
    // Below zero the run ends with a message, above zero it waits for the user, and zero lets the
    // loop go on to the next line.
    gint found = vorla_spell_check(run->spell, run->text.c_str());
    if (found < 0) {
      gtk_label_set_text(GTK_LABEL(run->status), "ispell could not be started");
      return;
    }
    if (found > 0) {
      gchar *where = g_strdup_printf("Line %d: choose what to do with the word", run->line + 1);
      gtk_label_set_text(GTK_LABEL(run->status), where);
      g_free(where);
      return;
    }
  }
  gtk_label_set_text(GTK_LABEL(run->status), "No more misspelt words.");
}

void word_handled(VorlaSpell *spell, VorlaSpellInfo *info, SpellRun *run) {
  if (run->restarting) return;
  if (info->replacement && info->word) {
    GtkTextIter start, end;
    // The record's offset counts from the line as it was checked; adding shift finds the word in
    // the line as it now stands.
    gtk_text_buffer_get_iter_at_line_offset(run->buffer, &start, run->line,
                                            info->offset + run->shift);
    end = start;
    gtk_text_iter_forward_chars(&end, gint(g_utf8_strlen(info->word, -1)));
    // Deleting resets both iterators to the place of the cut, so start is still valid for the
    // insertion.
    gtk_text_buffer_delete(run->buffer, &start, &end);
    gtk_text_buffer_insert(run->buffer, &start, info->replacement, -1);
    // In the first sample line "fiew" is at 20 and "misteaks" at 25. Replacing "fiew" by "few"
    // makes shift 3 - 4 = -1, so "misteaks" is then looked for at 24, where it now is.
    run->shift += gint(g_utf8_strlen(info->replacement, -1) - g_utf8_strlen(info->word, -1));
  }
  // The last word of the line: the next line is checked once this one is
  // done with.
  if (!spell->queue || !spell->queue->next) g_idle_add(next_line, run);
}

// Words still queued from an earlier run are let go first.
void start_checking(GtkWidget *, SpellRun *run) {
  run->restarting = true;
  // Each call lets one word go, until none is left. Without the flag those words could edit the
  // text or queue another line.
  while (vorla_spell_next(run->spell)) {
  }
  run->restarting = false;
  run->line = 0;
  check_from_current_line(run);
}

// Called when the closure of the check button's handler goes away, which ends the life of the run.
void forget_run(gpointer data, GClosure *) { delete static_cast<SpellRun *>(data); }

// The first time the page is on show, the checking starts by itself.
void first_shown(GtkWidget *widget, SpellRun *run) {
  // The map signal comes each time the widget is shown again, so the handler removes itself before
  // it starts the check. The match needs both the function and the run.
  g_signal_handlers_disconnect_by_func(widget, reinterpret_cast<gpointer>(first_shown), run);
  start_checking(widget, run);
}

GtkWidget *entries_frame() {
  GtkWidget *table = gtk_table_new(4, 2, FALSE);
  labelled(table, 0, "History entry:", vorla_entry_new("demo-history"));
  GtkWidget *file = labelled(table, 1, "File entry:", vorla_file_entry_new("demo-files", nullptr));
  gtk_widget_set_tooltip_text(file, "Type a name, browse, or drop files from a file manager");
  labelled(table, 2, "Number entry:", vorla_number_entry_new("demo-numbers", nullptr));
  GtkWidget *answer = gtk_label_new("");
  GtkWidget *ask = gtk_button_new_with_label("A dialog from a format string...");
  g_signal_connect(ask, "clicked", G_CALLBACK(ask_with_format), answer);
  GtkWidget *row = gtk_vbox_new(FALSE, 4);
  gtk_box_pack_start(GTK_BOX(row), ask, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(row), answer, FALSE, FALSE, 0);
  // The button and its answer share the last row and span both columns.
  gtk_table_attach(GTK_TABLE(table), row, 0, 2, 3, 4, GTK_FILL, GTK_FILL, 4, 4);
  return framed("Entries (Enter keeps a text in the history)", table);
}

GtkWidget *calculator_frame() {
  GtkWidget *box = gtk_vbox_new(FALSE, 4);
  GtkWidget *calc = vorla_calculator_new();
  GtkWidget *result = gtk_label_new("Last result: none yet");
  g_signal_connect(calc, "result_changed", G_CALLBACK(show_result), result);
  gtk_box_pack_start(GTK_BOX(box), calc, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(box), result, FALSE, FALSE, 0);
  return framed("Calculator", box);
}

GtkWidget *spell_frame() {
  auto *run = new SpellRun;
  GtkWidget *view = gtk_text_view_new();
  gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(view), GTK_WRAP_WORD);
  run->buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(view));
  gtk_text_buffer_set_text(run->buffer, kSample, -1);
  run->spell = VORLA_SPELL(vorla_spell_new());
  run->status = gtk_label_new("");
  // Connected before any check can start, so no handled word is missed.
  g_signal_connect(run->spell, "handled_word", G_CALLBACK(word_handled), run);
  GtkWidget *check = gtk_button_new_with_label("Check the text");
  // The long form of connect is used for its destroy notification, which hands the run to
  // forget_run.
  g_signal_connect_data(check, "clicked", G_CALLBACK(start_checking), run, forget_run,
                        GConnectFlags(0));

  GtkWidget *box = gtk_vbox_new(FALSE, 4);
  GtkWidget *scroll = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scroll), GTK_POLICY_AUTOMATIC,
                                 GTK_POLICY_AUTOMATIC);
  gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(scroll), GTK_SHADOW_IN);
  gtk_container_add(GTK_CONTAINER(scroll), view);
  // A width of -1 leaves the natural width; the height is fixed because a scrolled window with
  // automatic bars asks for little room by itself.
  gtk_widget_set_size_request(scroll, -1, 90);
  gtk_box_pack_start(GTK_BOX(box), scroll, FALSE, FALSE, 0);
  GtkWidget *row = gtk_hbox_new(FALSE, 6);
  gtk_box_pack_start(GTK_BOX(row), check, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(row), run->status, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(box), row, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(box), GTK_WIDGET(run->spell), TRUE, TRUE, 0);
  // Waiting for the map signal puts off the first check until the widget is really on show, rather
  // than running it while the page is built.
  g_signal_connect(run->spell, "map", G_CALLBACK(first_shown), run);
  return framed("Spell checker", box);
}

}  // namespace

GtkWidget *demo_page_widgets_entries(void) {
  GtkWidget *page = gtk_hbox_new(FALSE, 8);
  gtk_container_set_border_width(GTK_CONTAINER(page), 8);
  GtkWidget *left = gtk_vbox_new(FALSE, 8);
  gtk_box_pack_start(GTK_BOX(left), entries_frame(), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(left), calculator_frame(), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(page), left, FALSE, FALSE, 0);
  // Only the spell checker is packed to expand, so it takes the extra width while the left column
  // keeps its natural size.
  gtk_box_pack_start(GTK_BOX(page), spell_frame(), TRUE, TRUE, 0);
  return page;
}
