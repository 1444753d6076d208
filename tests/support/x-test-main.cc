// The main of test programs that need the test X server.

#define VORLA_TEST_CUSTOM_MAIN
#include "test-main.cc"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include "x-test.h"

namespace vorla_test {

// Handling an event may send requests whose answers (a reply, crossing
// events after a grab ends, a grab's end that GDK only notes on a round
// trip) come back later: after each round the server is waited for, and
// the loop ends only when that brought nothing new.
void process_events() {
  GdkDisplay *display = gdk_display_get_default();
  for (;;) {
    gdk_display_sync(display);
    if (!gtk_events_pending()) return;
    while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
  }
}

bool run_until(bool (*condition)(void *), void *data, int timeout_ms) {
  gint64 end = g_get_monotonic_time() + gint64(timeout_ms) * 1000;
  while (!condition(data)) {
    if (g_get_monotonic_time() > end) return false;
    gdk_flush();
    if (gtk_events_pending())
      gtk_main_iteration_do(FALSE);
    else
      g_usleep(1000);
  }
  return true;
}

bool send_window_manager_close(GdkWindow *window) {
  GdkEventClient close = {};
  close.type = GDK_CLIENT_EVENT;
  close.window = window;
  close.message_type = gdk_atom_intern("WM_PROTOCOLS", FALSE);
  close.data_format = 32;
  close.data.l[0] =
      static_cast<long>(gdk_x11_atom_to_xatom(gdk_atom_intern("WM_DELETE_WINDOW", FALSE)));
  close.data.l[1] = GDK_CURRENT_TIME;
  return gdk_event_send_client_message(reinterpret_cast<GdkEvent *>(&close),
                                       gdk_x11_drawable_get_xid(window));
}

void keep_pointer_away() {
  GdkScreen *screen = gdk_screen_get_default();
  gdk_display_warp_pointer(gdk_display_get_default(), screen, gdk_screen_get_width(screen) - 1,
                           gdk_screen_get_height(screen) - 1);
  process_events();
}

namespace {
bool shown(void *w) { return g_object_get_data(G_OBJECT(w), "vorla-test-shown") != nullptr; }
// The toplevel itself may get no expose when its children cover it, so
// being mapped, or exposed, both count.
gboolean note_shown(GtkWidget *w, GdkEvent *, gpointer) {
  g_object_set_data(G_OBJECT(w), "vorla-test-shown", GINT_TO_POINTER(1));
  return FALSE;
}
}  // namespace

void show_and_wait(GtkWidget *window) {
  g_signal_connect_after(window, "expose-event", G_CALLBACK(note_shown), nullptr);
  g_signal_connect_after(window, "map-event", G_CALLBACK(note_shown), nullptr);
  gtk_widget_show_all(window);
  run_until(shown, window);
  // The exposes the server sends with the map are handled now.
  for (int i = 0; i < 2; ++i) {
    gdk_display_sync(gdk_display_get_default());
    gdk_window_process_all_updates();
    process_events();
  }
}

GdkPixbuf *grab(GtkWidget *widget) {
  process_events();
  GdkWindow *win = widget->window;
  int w = widget->allocation.width, h = widget->allocation.height;
  int x = gtk_widget_get_has_window(widget) ? 0 : widget->allocation.x;
  int y = gtk_widget_get_has_window(widget) ? 0 : widget->allocation.y;
  return gdk_pixbuf_get_from_drawable(nullptr, win, nullptr, x, y, 0, 0, w, h);
}

}  // namespace vorla_test

int main(int argc, char **argv) {
  testing::InitGoogleTest(&argc, argv);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  vorla_test::install_log_handler();
  if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
  if (!getenv("DISPLAY")) {
    fprintf(stderr, "this test needs an X display: run it through scripts/test.sh\n");
    return 1;
  }
  gtk_init(&argc, &argv);
  return RUN_ALL_TESTS();
}
