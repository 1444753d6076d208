// The text pager: a GTK text area beside a scroll bar, filled line by line
// from streams, with a popup menu on the right button.

// GTK 2 keeps the old text widget behind this switch.
#define GTK_ENABLE_BROKEN

#include "vorla-less.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

#include "vorla-check.h"
#include "vorla-child-signals.h"
#include "vorla-core-font.h"
#include "vorla-destroy.h"
#include "vorla-fd.h"
#include "vorla-files.h"
#include "vorla-sigpipe.h"
#include "vorla-type-register.h"

namespace {

// Lines longer than the buffer arrive in pieces of 1023 bytes.
constexpr int kLineBuffer = 1024;
constexpr int kTextWidth = 300;
const char kFixedFont[] = "-*-courier-medium-r-normal-*-12-*-*-*-*-*-*-*";

GtkVBoxClass *parent_class = nullptr;

// Closes without touching errno, which names why the caller fails.
template <typename Close>
void close_keeping_errno(Close close) {
  int saved = errno;
  close();
  errno = saved;
}

// Starts the command line in the system's command interpreter, as popen
// does, with its standard output readable through the stream returned;
// NULL when it cannot be started. Unlike popen's, the command takes no
// descriptor of the application but the standard ones, and starts with no
// signal blocked or ignored.
FILE *start_command(const gchar *command_line, GPid *pid) {
  // The interpreter's own name is "sh", as under popen.
  gchar *argv[] = {const_cast<gchar *>("/bin/sh"), const_cast<gchar *>("sh"),
                   const_cast<gchar *>("-c"), const_cast<gchar *>(command_line), nullptr};
  gint out = -1;
  if (!g_spawn_async_with_pipes(
          nullptr, argv, nullptr,
          GSpawnFlags(G_SPAWN_DO_NOT_REAP_CHILD | G_SPAWN_CHILD_INHERITS_STDIN |
                      G_SPAWN_FILE_AND_ARGV_ZERO),
          vorla::start_with_default_signals, nullptr, pid, nullptr, &out, nullptr, nullptr))
    return nullptr;
  FILE *f = fdopen(out, "r");
  if (!f)
    close_keeping_errno([out, pid] {
      close(out);
      while (waitpid(*pid, nullptr, 0) < 0 && errno == EINTR) {
      }
    });
  return f;
}

// Closes the command's stream and waits for the command, as pclose does:
// its wait status, or -1 when it could not be had.
int finish_command(FILE *f, GPid pid) {
  fclose(f);
  int status = 0;
  pid_t got;
  while ((got = waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
  }
  return got == pid ? status : -1;
}

// Reads as fgets does, up to a newline or size - 1 bytes, but reads on
// after a signal interrupted the read, keeping what came before it: a
// signal is no end of the stream. FALSE at the end or on an error.
bool read_piece(FILE *f, char *buffer, int size) {
  int n = 0;
  while (n < size - 1) {
    int c = getc(f);
    if (c == EOF) {
      if (!ferror(f) || errno != EINTR) break;
      clearerr(f);
      continue;
    }
    buffer[n++] = char(c);
    if (c == '\n') break;
  }
  buffer[n] = '\0';
  return n > 0;
}

// The right button (and the middle one) opens the menu; the left one is
// left to the text area. GTK 2 runs the text area's own handler only when
// this one returns FALSE.
gint button_pressed(GtkWidget *widget, GdkEventButton *event, VorlaLess *gl) {
  if (event->button == 1) return FALSE;
  gtk_signal_emit_stop_by_name(GTK_OBJECT(widget), "button_press_event");
  // GTK 2 takes the grab with the event's own time.
  gtk_menu_popup(gl->popup, nullptr, nullptr, nullptr, nullptr, event->button, event->time);
  return TRUE;
}

// GTK 2 brings the wheel as scroll events, which the old text area does
// not take: its scrollbar scrolls the text by them, as over the bar.
gint wheel_turned(GtkWidget *, GdkEventScroll *event, GtkWidget *scrollbar) {
  return gtk_widget_event(scrollbar, reinterpret_cast<GdkEvent *>(event));
}

// The text area scrolls to whatever value its adjustment holds, and
// past the text's end it reads lines that are not there: a value a caller
// wrote before the top or past the end (or that is no number) is brought
// to the nearest end by this handler, which runs before the text area's.
void keep_inside_text(GtkAdjustment *adj, gpointer) {
  const double end = std::max(adj->upper - adj->page_size, adj->lower);
  if (!(adj->value >= adj->lower))
    adj->value = adj->lower;
  else if (adj->value > end)
    adj->value = end;
}

void vorla_less_class_init(VorlaLessClass *klass);
void vorla_less_init(VorlaLess *gl);

}  // namespace

VORLA_DEFINE_TYPE(vorla_less_get_type, VorlaLess, VorlaLessClass, GTK_TYPE_VBOX,
                  vorla_less_class_init, vorla_less_init)

namespace {

void vorla_less_destroy(GtkObject *object);

void vorla_less_class_init(VorlaLessClass *klass) {
  parent_class = static_cast<GtkVBoxClass *>(gtk_type_class(GTK_TYPE_VBOX));
  GTK_OBJECT_CLASS(klass)->destroy = vorla_less_destroy;
}

void vorla_less_init(VorlaLess *gl) {
  // The adjustments the text area would make for itself, with the
  // handler that keeps the view inside the text connected first.
  GtkObject *hadj = gtk_adjustment_new(0.0, 0.0, 0.0, 0.0, 0.0, 0.0);
  GtkObject *vadj = gtk_adjustment_new(0.0, 0.0, 0.0, 0.0, 0.0, 0.0);
  gtk_signal_connect(vadj, "value_changed", GTK_SIGNAL_FUNC(keep_inside_text), nullptr);
  gl->text = GTK_TEXT(gtk_text_new(GTK_ADJUSTMENT(hadj), GTK_ADJUSTMENT(vadj)));
  gl->font = nullptr;

  // A new menu is floating again once its own window holds it: the viewer
  // takes that reference, or the menu would outlive its destruction.
  gl->popup = GTK_MENU(g_object_ref_sink(gtk_menu_new()));
  // Shown untranslated, like the rest of the pager's menu.
  GtkWidget *item = gtk_menu_item_new_with_label("Doesn't do anything yet");
  gtk_menu_append(gl->popup, item);
  gtk_widget_show(item);

  GtkWidget *text = GTK_WIDGET(gl->text);
  gtk_widget_set_events(text, GDK_BUTTON_PRESS_MASK);
  gtk_signal_connect(GTK_OBJECT(text), "button_press_event", GTK_SIGNAL_FUNC(button_pressed), gl);

  GtkWidget *hbox = gtk_hbox_new(FALSE, 0);
  gtk_box_pack_start(GTK_BOX(hbox), text, TRUE, TRUE, 0);
  GtkWidget *scrollbar = gtk_vscrollbar_new(gl->text->vadj);
  gtk_box_pack_start(GTK_BOX(hbox), scrollbar, FALSE, FALSE, 0);
  gtk_signal_connect(GTK_OBJECT(text), "scroll_event", GTK_SIGNAL_FUNC(wheel_turned), scrollbar);
  gtk_widget_set_usize(text, kTextWidth, -1);
  gtk_widget_show_all(hbox);
  gtk_container_add(GTK_CONTAINER(gl), hbox);
}

// GTK 2 may run destroy twice; the second run finds no font and no menu.
// The menu belongs to no container, so the viewer destroys it.
void vorla_less_destroy(GtkObject *object) {
  vorla_return_if_fail(object != NULL);
  vorla_return_if_fail(VORLA_IS_LESS(object));
  VorlaLess *gl = VORLA_LESS(object);
  vorla::clear(gl->font, gdk_font_unref);
  vorla::clear(gl->popup, [](GtkMenu *menu) {
    gtk_widget_destroy(GTK_WIDGET(menu));
    g_object_unref(menu);
  });
  vorla::chain_destroy(GTK_OBJECT_CLASS(parent_class), object);
  // The box's destroy took the text area: a caller holding the viewer on
  // finds nothing to show into or write out.
  gl->text = nullptr;
}

void vorla_less_append_string(VorlaLess *gl, const gchar *s) {
  vorla_return_if_fail(gl != NULL);
  vorla_return_if_fail(VORLA_IS_LESS(gl));
  vorla_return_if_fail(s != NULL);
  if (!gl->text) return;
  gtk_text_set_point(gl->text, gtk_text_get_length(gl->text));
  gtk_text_insert(gl->text, gl->font, nullptr, nullptr, s, -1);
}

// All the shown text (NULL once the text area is gone); caller frees
// with g_free.
gchar *shown_text(VorlaLess *gl) {
  return gl->text ? gtk_editable_get_chars(GTK_EDITABLE(gl->text), 0, -1) : nullptr;
}

}  // namespace

GtkWidget *vorla_less_new(void) { return GTK_WIDGET(gtk_type_new(vorla_less_get_type())); }

gboolean vorla_less_show_filestream(VorlaLess *gl, FILE *f) {
  vorla_return_val_if_fail(gl != NULL, FALSE);
  vorla_return_val_if_fail(VORLA_IS_LESS(gl), FALSE);
  vorla_return_val_if_fail(f != NULL, FALSE);
  if (!gl->text) return FALSE;
  // The text area's "changed" handlers may destroy the viewer, and the
  // frozen text area with it: the viewer is held until the text is in,
  // and a text area gone is neither written to nor thawed.
  vorla::Held hold(gl);
  gtk_text_freeze(gl->text);
  vorla_less_clear(gl);
  char buffer[kLineBuffer];
  errno = 0;
  while (gl->text && read_piece(f, buffer, sizeof buffer))
    gtk_text_insert(gl->text, gl->font, nullptr, nullptr, buffer, -1);
  if (!gl->text) return FALSE;
  // The stream's error flag, not errno alone: the C library may leave
  // errno set by calls that did not fail. errno still names the cause.
  gboolean ok = !ferror(f);
  close_keeping_errno([gl] { gtk_text_thaw(gl->text); });
  return ok;
}

gboolean vorla_less_show_file(VorlaLess *gl, const gchar *path) {
  vorla_return_val_if_fail(gl != NULL, FALSE);
  vorla_return_val_if_fail(VORLA_IS_LESS(gl), FALSE);
  vorla_return_val_if_fail(path != NULL, FALSE);
  if (!vorla_file_exists(path)) return FALSE;
  FILE *f = fopen(path, "rt");
  if (!f) return FALSE;
  if (vorla_less_show_filestream(gl, f)) return fclose(f) == 0;
  close_keeping_errno([f] { fclose(f); });
  return FALSE;
}

gboolean vorla_less_show_command(VorlaLess *gl, const gchar *command_line) {
  vorla_return_val_if_fail(gl != NULL, FALSE);
  vorla_return_val_if_fail(VORLA_IS_LESS(gl), FALSE);
  vorla_return_val_if_fail(command_line != NULL, FALSE);
  // The command line is the caller's to choose: running it through the
  // shell is what this function is for.
  GPid pid = 0;
  FILE *p = start_command(command_line, &pid);
  if (!p) return FALSE;
  if (vorla_less_show_filestream(gl, p)) return finish_command(p, pid) != -1;
  close_keeping_errno([p, pid] { finish_command(p, pid); });
  return FALSE;
}

gboolean vorla_less_show_fd(VorlaLess *gl, int fd) {
  vorla_return_val_if_fail(gl != NULL, FALSE);
  // A stream of its own on a copy of the descriptor, so that closing the
  // stream frees it and leaves the caller's descriptor open.
  int copy = dup(fd);
  if (copy < 0) return FALSE;
  FILE *f = fdopen(copy, "r");
  if (!f) {
    close_keeping_errno([copy] { close(copy); });
    return FALSE;
  }
  gboolean ok = vorla_less_show_filestream(gl, f);
  close_keeping_errno([f] { fclose(f); });
  return ok;
}

void vorla_less_show_string(VorlaLess *gl, const gchar *s) {
  vorla_return_if_fail(gl != NULL);
  vorla_return_if_fail(VORLA_IS_LESS(gl));
  vorla_return_if_fail(s != NULL);
  if (!gl->text) return;
  // As when a stream is shown: a handler may destroy the viewer.
  vorla::Held hold(gl);
  gtk_text_freeze(gl->text);
  vorla_less_clear(gl);
  vorla_less_append_string(gl, s);
  if (gl->text) gtk_text_thaw(gl->text);
}

void vorla_less_clear(VorlaLess *gl) {
  vorla_return_if_fail(gl != NULL);
  vorla_return_if_fail(VORLA_IS_LESS(gl));
  if (!gl->text) return;
  gtk_editable_delete_text(GTK_EDITABLE(gl->text), 0, gint(gtk_text_get_length(gl->text)));
}

void vorla_less_set_font(VorlaLess *gl, GdkFont *font) {
  vorla_return_if_fail(gl != NULL);
  vorla_return_if_fail(VORLA_IS_LESS(gl));
  if (font) gdk_font_ref(font);
  if (gl->font) gdk_font_unref(gl->font);
  gl->font = font;
}

void vorla_less_set_fixed_font(VorlaLess *gl, gboolean fixed) {
  vorla_return_if_fail(gl != NULL);
  vorla_return_if_fail(VORLA_IS_LESS(gl));
  if (!fixed) {
    vorla_less_set_font(gl, nullptr);
    return;
  }
  GdkFont *font = vorla::core_font_load(kFixedFont);
  if (!font) {
    g_warning("VorlaLess: Couldn't load fixed font\n");
    return;
  }
  vorla_less_set_font(gl, font);
  gdk_font_unref(font);
}

void vorla_less_fixed_font(VorlaLess *gl) {
  g_warning("Please use vorla_less_set_fixed_font instead. Sorry!\n");
  vorla_less_set_fixed_font(gl, TRUE);
}

void vorla_less_reshow(VorlaLess *gl) {
  vorla_return_if_fail(gl != NULL);
  gchar *text = shown_text(gl);
  if (text && *text) vorla_less_show_string(gl, text);
  g_free(text);
}

gboolean vorla_less_write_fd(VorlaLess *gl, int fd) {
  vorla_return_val_if_fail(gl != NULL, FALSE);
  vorla_return_val_if_fail(fd >= 0, FALSE);
  gchar *text = shown_text(gl);
  if (!text || !*text) {
    g_free(text);
    return TRUE;
  }
  bool written;
  {
    // A reader that has gone fails the write (EPIPE) instead of ending
    // the application.
    vorla::SigpipeHeld held;
    written = vorla::write_all(fd, text, strlen(text));
  }
  close_keeping_errno([text] { g_free(text); });
  return written;
}

gboolean vorla_less_write_file(VorlaLess *gl, const gchar *path) {
  vorla_return_val_if_fail(gl != NULL, FALSE);
  vorla_return_val_if_fail(path != NULL, FALSE);
  int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (fd < 0) return FALSE;
  if (vorla_less_write_fd(gl, fd)) return close(fd) == 0;
  close_keeping_errno([fd] { close(fd); });
  return FALSE;
}
