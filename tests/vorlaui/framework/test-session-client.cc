// An application for the tests: starts the library with vorla_init and
// its own option table, then reports what start-up did and, with --run,
// what the session client sees while the main loop runs. It also takes
// commands on its standard input.
//
// Reports (on standard output, or appended to the file named by the
// environment variable VORLA_TEST_EVENTS): with
// --report "static-args" and each restart argument after a tab, "display
// NAME", "class CLASS", "flags N", "client-id ID", "debug-misc 0|1",
// "double-click N", "accel KEY MODS" (or "accel none") of the accelerator
// path <vorla-test-client>/Probe, "leftover WORDS"; with --second-init the result and
// the log message of a second start-up; with --run "connect 0|1",
// "save-yourself PHASE STYLE SHUTDOWN INTERACT FAST", "die",
// "save-complete", "shutdown-cancelled", "disconnect", and "bye" when the
// main loop ends (after "die" or "disconnect"); with --layer-check how a
// window of the on-top layer stacks; with --logout-layer the logout
// question's layer, whether it stands above a window of the dock layer
// mapped after it ("layer N", "above-dock 0|1"), and "answered" once it is
// answered No. Commands: "phase2-next" (the next phase-1 save asks for a
// second phase), "flags", "prefix", "fork-exit" (a child calls exit()),
// "exit-on-die" (the next "die" handler ends the process with exit()),
// "sm-id" (the SM_CLIENT_ID that a new window's client leader carries,
// or "-"), "quit".

#include <X11/Xatom.h>
#include <gdk/gdkx.h>
#include <popt.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "vorla-client.h"
#include "vorla-geometry.h"
#include "vorla-init.h"
#include "vorla-winhints.h"

namespace {

int report = 0, second_init = 0, run = 0, layer_check = 0, logout_layer = 0;
FILE *out = stdout;
bool phase2_next = false;
bool exit_on_die = false;

void connect_handlers(poptContext, enum poptCallbackReason, const struct poptOption *, const char *,
                      const void *);

const struct poptOption probe_options[] = {
    {nullptr, '\0', POPT_ARG_CALLBACK | POPT_CBFLAG_PRE, reinterpret_cast<void *>(connect_handlers),
     0, nullptr, nullptr},
    {"report", '\0', POPT_ARG_NONE, &report, 0, "Print what start-up did", nullptr},
    {"second-init", '\0', POPT_ARG_NONE, &second_init, 0, "Start the library twice", nullptr},
    {"run", '\0', POPT_ARG_NONE, &run, 0, "Run the main loop and report session events", nullptr},
    {"layer-check", '\0', POPT_ARG_NONE, &layer_check, 0, "Report how layers stack", nullptr},
    {"logout-layer", '\0', POPT_ARG_NONE, &logout_layer, 0, "Report the logout question's layer",
     nullptr},
    POPT_TABLEEND};

void say(const std::string &line) {
  fprintf(out, "%s\n", line.c_str());
  fflush(out);
}

std::string captured_log;
void capture_log(const gchar *domain, GLogLevelFlags, const gchar *message, gpointer) {
  captured_log = std::string(domain ? domain : "") + ": " + message;
}

gboolean on_save_yourself(VorlaClient *client, gint phase, VorlaSaveStyle style, gboolean shutdown,
                          VorlaInteractStyle interact, gboolean fast, gpointer) {
  say("save-yourself " + std::to_string(phase) + " " + std::to_string(style) + " " +
      std::to_string(shutdown) + " " + std::to_string(interact) + " " + std::to_string(fast));
  if (phase == 1 && phase2_next) {
    phase2_next = false;
    vorla_client_request_phase_2(client);
  }
  return TRUE;
}

void on_connect(VorlaClient *, gboolean restarted, gpointer) {
  say("connect " + std::to_string(restarted));
}
void on_die(VorlaClient *, gpointer) {
  say("die");
  if (exit_on_die) exit(0);
  if (gtk_main_level() > 0) gtk_main_quit();
}
void on_event(VorlaClient *, gpointer name) { say(static_cast<const char *>(name)); }
// Without its manager the application has nothing left to report: a test
// that lost the manager does not leave it behind.
void on_disconnect(VorlaClient *, gpointer) {
  say("disconnect");
  if (gtk_main_level() > 0) gtk_main_quit();
}

// The text of a window's property, or "-".
std::string text_property(Display *d, Window w, Atom name) {
  Atom type;
  int format;
  unsigned long n = 0, after;
  unsigned char *data = nullptr;
  std::string text = "-";
  if (XGetWindowProperty(d, w, name, 0, 1024, False, AnyPropertyType, &type, &format, &n, &after,
                         &data) == Success &&
      data && format == 8)
    text.assign(reinterpret_cast<char *>(data), n);
  if (data) XFree(data);
  return text;
}

// What the session manager learns from the X server: the client id on
// the client leader that GDK names in a new window.
std::string leader_client_id() {
  GtkWidget *w = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_widget_realize(w);
  Display *d = GDK_DISPLAY();
  Atom type;
  int format;
  unsigned long n = 0, after;
  unsigned char *data = nullptr;
  std::string id = "-";
  if (XGetWindowProperty(d, GDK_WINDOW_XWINDOW(w->window),
                         XInternAtom(d, "WM_CLIENT_LEADER", False), 0, 1, False, XA_WINDOW, &type,
                         &format, &n, &after, &data) == Success &&
      data && n == 1)
    id = text_property(d, *reinterpret_cast<Window *>(data), XInternAtom(d, "SM_CLIENT_ID", False));
  if (data) XFree(data);
  gtk_widget_destroy(w);
  return id;
}

gboolean on_command(GIOChannel *ch, GIOCondition, gpointer) {
  gchar *line = nullptr;
  gsize term = 0;
  GIOStatus status = g_io_channel_read_line(ch, &line, nullptr, &term, nullptr);
  if (status == G_IO_STATUS_EOF || status == G_IO_STATUS_ERROR) return FALSE;
  if (!line) return TRUE;
  line[term] = '\0';
  std::string cmd = line;
  g_free(line);
  VorlaClient *master = vorla_master_client();
  if (cmd == "phase2-next") {
    phase2_next = true;
    say("ok");
  } else if (cmd == "flags") {
    say("flags " + std::to_string(vorla_client_get_flags(master)));
  } else if (cmd == "prefix") {
    say(std::string("prefix ") + vorla_client_get_config_prefix(master));
  } else if (cmd == "fork-exit") {
    pid_t pid = fork();
    if (pid == 0) exit(0);
    int st;
    waitpid(pid, &st, 0);
    say("forked");
  } else if (cmd == "exit-on-die") {
    exit_on_die = true;
    say("ok");
  } else if (cmd == "sm-id") {
    say("sm-id " + leader_client_id());
  } else if (cmd == "quit") {
    gtk_main_quit();
  }
  return TRUE;
}

// Two windows: the first is put into the on-top layer before it is
// mapped, the second (normal) is mapped after it. Reports "ontop-above 1"
// when the window manager stacked the first one above the second.
Window frame_of(Display *d, Window w) {
  for (;;) {
    Window root, parent, *children = nullptr;
    unsigned int n;
    if (!XQueryTree(d, w, &root, &parent, &children, &n)) return w;
    if (children) XFree(children);
    if (parent == root) return w;
    w = parent;
  }
}

bool mapped_and_framed(GtkWidget *w) {
  return GTK_WIDGET_MAPPED(w) &&
         frame_of(GDK_DISPLAY(), GDK_WINDOW_XWINDOW(w->window)) != GDK_WINDOW_XWINDOW(w->window);
}

void wait_for(bool (*done)(GtkWidget *), GtkWidget *w) {
  gint64 end = g_get_monotonic_time() + 10 * G_USEC_PER_SEC;
  while (!done(w) && g_get_monotonic_time() < end) {
    while (gtk_events_pending()) gtk_main_iteration();
    g_usleep(10000);
  }
}

// The stacking position of a window's frame among the root's children,
// from the bottom; -1 when it is not there.
int stacking_index(GtkWidget *w) {
  Display *d = GDK_DISPLAY();
  Window frame = frame_of(d, GDK_WINDOW_XWINDOW(w->window));
  Window root, parent, *children = nullptr;
  unsigned int n = 0;
  XQueryTree(d, GDK_ROOT_WINDOW(), &root, &parent, &children, &n);
  int index = -1;
  for (unsigned int i = 0; i < n; ++i)
    if (children[i] == frame) index = static_cast<int>(i);
  if (children) XFree(children);
  return index;
}

void settle() {
  g_usleep(300000);
  while (gtk_events_pending()) gtk_main_iteration();
}

// A square window put into the layer before it maps (none for the normal
// layer), once the window manager has framed it.
GtkWidget *framed_window(int size, VorlaWinLayer layer) {
  GtkWidget *w = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(w), size, size);
  gtk_widget_realize(w);
  if (layer != WIN_LAYER_NORMAL) vorla_win_hints_set_layer(w, layer);
  gtk_widget_show(w);
  wait_for(mapped_and_framed, w);
  return w;
}

int run_layer_check() {
  GtkWidget *top = framed_window(200, WIN_LAYER_ONTOP);
  GtkWidget *normal = framed_window(200, WIN_LAYER_NORMAL);
  settle();
  int ia = stacking_index(top), ib = stacking_index(normal);
  say("framed " + std::to_string(mapped_and_framed(top)) + " " +
      std::to_string(mapped_and_framed(normal)));
  say("ontop-above " + std::to_string(ia > ib && ib >= 0));
  return 0;
}

GtkWidget *logout_box() {
  GList *all = gtk_window_list_toplevels();
  GtkWidget *found = nullptr;
  for (GList *l = all; l; l = l->next) {
    const char *role = gtk_window_get_role(GTK_WINDOW(l->data));
    if (role && strcmp(role, "Vorla Logout Dialog") == 0) found = GTK_WIDGET(l->data);
  }
  g_list_free(all);
  return found;
}

// Once the question is on show: a window of the dock layer is mapped, the
// stacking reported, and the question answered No.
gboolean check_logout_box(gpointer) {
  GtkWidget *box = logout_box();
  if (!box || !mapped_and_framed(box)) return TRUE;
  GtkWidget *dock = framed_window(300, WIN_LAYER_DOCK);
  settle();
  say("layer " + std::to_string(vorla_win_hints_get_layer(box)));
  int ib = stacking_index(box), id = stacking_index(dock);
  say("above-dock " + std::to_string(ib > id && id >= 0));
  gtk_button_clicked(GTK_BUTTON(g_list_nth_data(VORLA_DIALOG(box)->buttons, 1)));
  return FALSE;
}

int run_logout_layer() {
  g_timeout_add(50, check_logout_box, nullptr);
  vorla_client_request_save(vorla_master_client(), VORLA_SAVE_LOCAL, TRUE, VORLA_INTERACT_NONE,
                            FALSE, FALSE);
  say("answered");
  return 0;
}

// The start phase of this table runs after the session table's and before
// any end phase, so the handlers see the connection made at the end of the
// parse.
void connect_handlers(poptContext, enum poptCallbackReason reason, const struct poptOption *,
                      const char *, const void *) {
  if (reason != POPT_CALLBACK_REASON_PRE) return;
  VorlaClient *master = vorla_master_client();
  gtk_signal_connect(GTK_OBJECT(master), "save_yourself", GTK_SIGNAL_FUNC(on_save_yourself),
                     nullptr);
  gtk_signal_connect(GTK_OBJECT(master), "connect", GTK_SIGNAL_FUNC(on_connect), nullptr);
  gtk_signal_connect(GTK_OBJECT(master), "die", GTK_SIGNAL_FUNC(on_die), nullptr);
  gtk_signal_connect(GTK_OBJECT(master), "save_complete", GTK_SIGNAL_FUNC(on_event),
                     const_cast<char *>("save-complete"));
  gtk_signal_connect(GTK_OBJECT(master), "shutdown_cancelled", GTK_SIGNAL_FUNC(on_event),
                     const_cast<char *>("shutdown-cancelled"));
  gtk_signal_connect(GTK_OBJECT(master), "disconnect", GTK_SIGNAL_FUNC(on_disconnect), nullptr);
}

}  // namespace

int main(int argc, char **argv) {
  if (const char *file = getenv("VORLA_TEST_EVENTS")) {
    out = fopen(file, "a");
    if (!out) return 2;
  }
  poptContext ctx = nullptr;
  vorla_init_with_popt_table("vorla-test-client", "0.1", argc, argv, probe_options, 0, &ctx);
  VorlaClient *master = vorla_master_client();

  if (report) {
    std::string args = "static-args";
    for (GList *l = master->static_args; l; l = l->next)
      args += std::string("\t") + static_cast<const char *>(l->data);
    say(args);
    say(std::string("display ") + gdk_display_get_name(gdk_display_get_default()));
    say(std::string("class ") + gdk_get_program_class());
    say("flags " + std::to_string(vorla_client_get_flags(master)));
    say(std::string("client-id ") + (master->client_id ? master->client_id : "-"));
    say("debug-misc " + std::to_string(gtk_debug_flags & GTK_DEBUG_MISC ? 1 : 0));
    gint click = 0;
    g_object_get(gtk_settings_get_default(), "gtk-double-click-time", &click, NULL);
    say("double-click " + std::to_string(click));
    GtkAccelKey accel = {};
    if (gtk_accel_map_lookup_entry("<vorla-test-client>/Probe", &accel))
      say(std::string("accel ") + gdk_keyval_name(accel.accel_key) + " " +
          std::to_string(accel.accel_mods));
    else
      say("accel none");
    std::string leftover = "leftover";
    if (const char **rest = poptGetArgs(ctx))
      for (; *rest; ++rest) leftover += std::string(" ") + *rest;
    say(leftover);
  }
  poptFreeContext(ctx);

  if (second_init) {
    g_log_set_handler("VorlaUI", G_LOG_LEVEL_MASK, capture_log, nullptr);
    int rc = vorla_init("vorla-test-client", "0.1", argc, argv);
    say("second-init " + std::to_string(rc));
    say("log " + captured_log);
  }

  if (layer_check) return run_layer_check();
  if (logout_layer) return run_logout_layer();

  if (run) {
    say("started " + std::to_string(vorla_client_get_flags(master)) + " " +
        (master->client_id ? master->client_id : "-"));
    GIOChannel *in = g_io_channel_unix_new(0);
    g_io_add_watch(in, GIOCondition(G_IO_IN | G_IO_HUP), on_command, nullptr);
    g_io_channel_unref(in);
    gtk_main();
    say("bye");
  }
  if (out != stdout) fclose(out);
  return 0;
}
