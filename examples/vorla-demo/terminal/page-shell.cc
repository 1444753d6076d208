// The shell page: the user's shell runs on a pseudo-terminal in a
// terminal widget with a scrollbar for its scrollback. The shell starts
// when the page is first shown; when it ends, a new one can be started.

#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "demo.h"
#include "yvt-term.h"

namespace {

// A TerminalPage record ties the terminal widget, the status label and the restart button to the
// signal handlers. The first "map" signal starts the shell; after that only the button does, and
// it is disabled while a shell runs. The shell's end and its title changes arrive as signals of
// the terminal widget and replace the status text.
constexpr int kScrollbackLines = 500;

// Lines that fit the first 80 columns, as the widget has them before its
// first resize: they break where the text says, not inside a word.
const char greeting[] =
    "\033[1mTerminal widget\033[0m: \033[32mthe shell runs on a pseudo-terminal\033[0m.\r\n"
    "\033[4mSelect\033[0m with the mouse, paste with the middle button, "
    "Shift+PageUp scrolls back.\r\n\r\n";

// Zeroed when allocated, so started begins as false. It records that a start has been tried, not
// that a shell is running, and is not reset when the shell ends.
struct TerminalPage {
  YvtTerm *term;
  GtkWidget *status;
  GtkWidget *restart;
  bool started;
};

void start_shell(TerminalPage *page) {
  int pid = yvt_term_forkpty(page->term, 0);
  // The child sees pid 0 and becomes the shell; the parent goes on below with the child's pid, or
  // with a negative value if the fork failed.
  if (pid == 0) {
    const char *shell = getenv("SHELL");
    if (shell == nullptr || *shell == 0 || access(shell, X_OK) != 0) shell = "/bin/sh";
    setenv("TERM", "xterm", 1);
    execl(shell, shell, static_cast<char *>(nullptr));
    // Reached only if execl failed. _exit ends the child without running the exit handlers and
    // stdio flushes it inherited from the demo.
    _exit(127);
  }
  // Set even after a failed fork, so that showing the page again does not retry by itself; the
  // enabled button is the way to try again.
  page->started = true;
  bool running = pid > 0;
  gtk_label_set_text(GTK_LABEL(page->status),
                     running ? "The shell is running." : "The shell could not be started.");
  gtk_widget_set_sensitive(page->restart, !running);
  if (running) gtk_widget_grab_focus(GTK_WIDGET(page->term));
}

// A notebook maps the page again each time its tab comes back, so without the check every return
// to the tab would start another shell.
void on_map(GtkWidget *, gpointer data) {
  auto *page = static_cast<TerminalPage *>(data);
  if (!page->started) start_shell(page);
}

void on_child_died(YvtTerm *, gpointer data) {
  auto *page = static_cast<TerminalPage *>(data);
  gtk_label_set_text(GTK_LABEL(page->status), "The shell has ended.");
  gtk_widget_set_sensitive(page->restart, TRUE);
}

void on_title_changed(YvtTerm *, int, const char *title, gpointer data) {
  auto *page = static_cast<TerminalPage *>(data);
  gchar *text = g_strdup_printf("Title: %s", title);
  gtk_label_set_text(GTK_LABEL(page->status), text);
  g_free(text);
}

void on_restart(GtkWidget *, gpointer data) { start_shell(static_cast<TerminalPage *>(data)); }

}  // namespace

GtkWidget *demo_page_terminal_shell(void) {
  auto *page = g_new0(TerminalPage, 1);
  GtkWidget *box = gtk_vbox_new(FALSE, 6);
  gtk_container_set_border_width(GTK_CONTAINER(box), 8);
  // The box owns the record and frees it when it is finalized; the handlers below hold only a
  // plain pointer to it.
  g_object_set_data_full(G_OBJECT(box), "demo-terminal-page", page, g_free);

  GtkWidget *row = gtk_hbox_new(FALSE, 0);
  page->term = YVT_TERM(yvt_term_new_with_size(80, 24));
  yvt_term_set_scrollback(page->term, kScrollbackLines);
  yvt_term_set_scroll_on_keystroke(page->term, TRUE);
  yvt_term_set_shadow_type(page->term, GTK_SHADOW_IN);
  yvt_term_feed(page->term, greeting, static_cast<int>(strlen(greeting)));
  gtk_box_pack_start(GTK_BOX(row), GTK_WIDGET(page->term), TRUE, TRUE, 0);
  // The scrollbar works on the terminal's own adjustment, so the two share one scroll position.
  gtk_box_pack_start(GTK_BOX(row), gtk_vscrollbar_new(page->term->adjustment), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(box), row, TRUE, TRUE, 0);

  GtkWidget *bottom = gtk_hbox_new(FALSE, 6);
  page->status = gtk_label_new("The shell starts when this page is shown.");
  gtk_misc_set_alignment(GTK_MISC(page->status), 0, 0.5);
  page->restart = gtk_button_new_with_label("Start a new shell");
  gtk_widget_set_sensitive(page->restart, FALSE);
  gtk_box_pack_start(GTK_BOX(bottom), page->status, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(bottom), page->restart, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(box), bottom, FALSE, FALSE, 0);

  g_signal_connect(page->term, "map", G_CALLBACK(on_map), page);
  g_signal_connect(page->term, "child_died", G_CALLBACK(on_child_died), page);
  g_signal_connect(page->term, "title_changed", G_CALLBACK(on_title_changed), page);
  g_signal_connect(page->restart, "clicked", G_CALLBACK(on_restart), page);
  gtk_widget_show_all(box);
  return box;
}
