// Window-manager hints against the test X server: a fake window manager
// (a second X connection of the test) records the client messages and
// writes the root-window properties; one check runs under icewm, which
// honours the layer hint.

// GoogleTest first: Xlib's macros (None, Bool) break its headers.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <gdk/gdkx.h>

#include <functional>
#include <string>
#include <vector>

#include "orb-peers.h"  // a private X server
#include "second-display.h"
#include "session-peers.h"
#include "vorla-winhints.h"
#include "x-test.h"

namespace {

using vorla_test::LogCapture;
using vorla_test::Peer;

Atom atom(const char *name) { return XInternAtom(GDK_DISPLAY(), name, False); }

// The CARDINALs of a window property (on the display given, else GDK's
// default one), empty when it is missing or of another type or format.
std::vector<long> cardinals(Window w, const char *name, Display *display = nullptr) {
  gdk_flush();
  if (!display) display = GDK_DISPLAY();
  Atom type;
  int format;
  unsigned long n, after;
  unsigned char *data = nullptr;
  std::vector<long> values;
  if (XGetWindowProperty(display, w, XInternAtom(display, name, False), 0, 64, False,
                         AnyPropertyType, &type, &format, &n, &after, &data) == Success &&
      data && type == XA_CARDINAL && format == 32) {
    auto *l = reinterpret_cast<long *>(data);
    values.assign(l, l + n);
  }
  if (data) XFree(data);
  return values;
}

struct Message {
  Window window;
  Atom type;
  int format;
  long l[3];
};

// A window manager of the test's own: it listens on the root window the
// way a real one does and writes the root properties a real one keeps.
class FakeWindowManager {
 public:
  FakeWindowManager() : display_(XOpenDisplay(gdk_display_get_name(gdk_display_get_default()))) {
    root_ = DefaultRootWindow(display_);
    XSelectInput(display_, root_, SubstructureNotifyMask);
    XSync(display_, False);
  }
  ~FakeWindowManager() {
    for (const char *name : written_) XDeleteProperty(display_, root_, intern(name));
    if (check_window_) XDestroyWindow(display_, check_window_);
    XCloseDisplay(display_);
  }

  // The hint messages about window w, waiting until count have come.
  std::vector<Message> messages(Window w, size_t count) {
    gint64 end = g_get_monotonic_time() + 3 * G_USEC_PER_SEC;
    while (count_for(w) < count && g_get_monotonic_time() < end) {
      gdk_flush();
      while (XPending(display_)) {
        XEvent e;
        XNextEvent(display_, &e);
        if (e.type == ClientMessage && is_hint(e.xclient.message_type))
          messages_.push_back({e.xclient.window,
                               e.xclient.message_type,
                               e.xclient.format,
                               {e.xclient.data.l[0], e.xclient.data.l[1], e.xclient.data.l[2]}});
      }
      g_usleep(2000);
    }
    std::vector<Message> r;
    for (const Message &m : messages_)
      if (m.window == w) r.push_back(m);
    return r;
  }

  void set_root_cardinals(const char *name, const std::vector<long> &values) {
    XChangeProperty(display_, root_, intern(name), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char *>(values.data()),
                    static_cast<int>(values.size()));
    written_.push_back(name);
    XSync(display_, False);
  }
  void set_workspace_names(std::vector<const char *> names) {
    XTextProperty text;
    XStringListToTextProperty(const_cast<char **>(names.data()), static_cast<int>(names.size()),
                              &text);
    XSetTextProperty(display_, root_, &text, intern("_WIN_WORKSPACE_NAMES"));
    XFree(text.value);
    written_.push_back("_WIN_WORKSPACE_NAMES");
    XSync(display_, False);
  }
  // The check window names itself, and the root names it.
  void announce() {
    check_window_ = XCreateSimpleWindow(display_, root_, 0, 0, 1, 1, 0, 0, 0);
    long id = static_cast<long>(check_window_);
    XChangeProperty(display_, check_window_, intern("_WIN_SUPPORTING_WM_CHECK"), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<unsigned char *>(&id), 1);
    set_root_cardinals("_WIN_SUPPORTING_WM_CHECK", {id});
  }
  void vanish() {
    XDestroyWindow(display_, check_window_);
    check_window_ = 0;
    XSync(display_, False);
  }

 private:
  Atom intern(const char *name) { return XInternAtom(display_, name, False); }
  // GTK sends messages of its own about its windows.
  bool is_hint(Atom type) {
    char *name = XGetAtomName(display_, type);
    bool hint = name && strncmp(name, "_WIN_", 5) == 0;
    if (name) XFree(name);
    return hint;
  }
  size_t count_for(Window w) const {
    size_t n = 0;
    for (const Message &m : messages_) n += m.window == w;
    return n;
  }

  Display *display_;
  Window root_;
  Window check_window_ = 0;
  std::vector<Message> messages_;
  std::vector<const char *> written_;
};

class WinHints : public ::testing::Test {
 protected:
  void SetUp() override {
    vorla_win_hints_init();
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_widget_realize(window_);
  }
  void TearDown() override { gtk_widget_destroy(window_); }
  Window xid() const { return GDK_WINDOW_XWINDOW(window_->window); }

  GtkWidget *window_ = nullptr;
};

// The hints an unmapped window carries as properties: how each is set,
// the value it then has, and how it is read back (when it is).
struct PropertyHint {
  const char *property;
  std::function<void(GtkWidget *)> set;
  long value;
  std::function<long(GtkWidget *)> get;
};

std::vector<PropertyHint> property_hints() {
  return {
      {"_WIN_LAYER", [](GtkWidget *w) { vorla_win_hints_set_layer(w, WIN_LAYER_DOCK); }, 8,
       [](GtkWidget *w) { return long(vorla_win_hints_get_layer(w)); }},
      {"_WIN_STATE",
       [](GtkWidget *w) {
         vorla_win_hints_set_state(w, VorlaWinState(WIN_STATE_STICKY | WIN_STATE_SHADED));
       },
       0x21, [](GtkWidget *w) { return long(vorla_win_hints_get_state(w)); }},
      {"_WIN_HINTS", [](GtkWidget *w) { vorla_win_hints_set_hints(w, WIN_HINTS_SKIP_TASKBAR); },
       0x4, [](GtkWidget *w) { return long(vorla_win_hints_get_hints(w)); }},
      {"_WIN_WORKSPACE", [](GtkWidget *w) { vorla_win_hints_set_workspace(w, 3); }, 3,
       [](GtkWidget *w) { return long(vorla_win_hints_get_workspace(w)); }},
      {"_WIN_APP_STATE",
       [](GtkWidget *w) { vorla_win_hints_set_app_state(w, WIN_APP_STATE_PERCENT050_2); }, 34,
       [](GtkWidget *w) { return long(vorla_win_hints_get_app_state(w)); }},
      {"_WIN_CLIENT_MOVING", [](GtkWidget *w) { vorla_win_hints_set_moving(w, TRUE); }, 1, nullptr},
  };
}

TEST_F(WinHints, UnmappedWindowCarriesTheHintsAsProperties) {
  for (const auto &c : property_hints()) {
    c.set(window_);
    EXPECT_EQ(cardinals(xid(), c.property), std::vector<long>{c.value}) << c.property;
    if (c.get) {
      EXPECT_EQ(c.get(window_), c.value) << c.property;
    }
  }
  vorla_win_hints_set_moving(window_, FALSE);
  EXPECT_EQ(cardinals(xid(), "_WIN_CLIENT_MOVING"), std::vector<long>{0});
}

// A window on another display carries its hints there, and they are read
// back from there.
TEST(WinHintsOtherDisplay, UnmappedWindowCarriesTheHintsOnItsDisplay) {
  vorla_win_hints_init();
  GdkScreen *screen = vorla_test::second_display_screen();
  Display *display = GDK_SCREEN_XDISPLAY(screen);
  GtkWidget *window = vorla_test::window_on(screen);
  gtk_widget_realize(window);
  Window xid = GDK_WINDOW_XWINDOW(window->window);
  for (const auto &c : property_hints()) {
    c.set(window);
    EXPECT_EQ(cardinals(xid, c.property, display), std::vector<long>{c.value}) << c.property;
    if (c.get) {
      EXPECT_EQ(c.get(window), c.value) << c.property;
    }
  }
  vorla_win_hints_set_expanded_size(window, -10, 20, 640, 480);
  EXPECT_EQ(cardinals(xid, "_WIN_EXPANDED_SIZE", display), (std::vector<long>{-10, 20, 640, 480}));
  gint width = 0;
  EXPECT_TRUE(vorla_win_hints_get_expanded_size(window, nullptr, nullptr, &width, nullptr));
  EXPECT_EQ(width, 640);
  gtk_widget_destroy(window);
}

TEST_F(WinHints, GettersGiveDefaultsWithoutProperties) {
  EXPECT_EQ(vorla_win_hints_get_layer(window_), WIN_LAYER_NORMAL);
  EXPECT_EQ(vorla_win_hints_get_state(window_), 0);
  EXPECT_EQ(vorla_win_hints_get_hints(window_), 0);
  EXPECT_EQ(vorla_win_hints_get_workspace(window_), 0);
  EXPECT_EQ(vorla_win_hints_get_app_state(window_), WIN_APP_STATE_NONE);
  gint x = 7;
  EXPECT_FALSE(vorla_win_hints_get_expanded_size(window_, &x, nullptr, nullptr, nullptr));
  EXPECT_EQ(x, 7);
}

TEST_F(WinHints, GettersRefuseAnotherTypeOrCount) {
  long two[2] = {6, 6};
  XChangeProperty(GDK_DISPLAY(), xid(), atom("_WIN_LAYER"), XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<unsigned char *>(two), 2);
  EXPECT_EQ(vorla_win_hints_get_layer(window_), WIN_LAYER_NORMAL);
  XChangeProperty(GDK_DISPLAY(), xid(), atom("_WIN_LAYER"), XA_STRING, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char *>("6"), 1);
  EXPECT_EQ(vorla_win_hints_get_layer(window_), WIN_LAYER_NORMAL);
  long three[3] = {1, 2, 3};
  XChangeProperty(GDK_DISPLAY(), xid(), atom("_WIN_EXPANDED_SIZE"), XA_CARDINAL, 32,
                  PropModeReplace, reinterpret_cast<unsigned char *>(three), 3);
  EXPECT_FALSE(vorla_win_hints_get_expanded_size(window_, nullptr, nullptr, nullptr, nullptr));
}

TEST_F(WinHints, ExpandedSizeReadsBackWhatWasSet) {
  vorla_win_hints_set_expanded_size(window_, -10, 20, 640, 480);
  EXPECT_EQ(cardinals(xid(), "_WIN_EXPANDED_SIZE"), (std::vector<long>{-10, 20, 640, 480}));
  gint x = 0, y = 0, w = 0, h = 0;
  ASSERT_TRUE(vorla_win_hints_get_expanded_size(window_, &x, &y, &w, &h));
  EXPECT_EQ((std::vector<int>{x, y, w, h}), (std::vector<int>{-10, 20, 640, 480}));
  // Out-arguments may be left out.
  EXPECT_TRUE(vorla_win_hints_get_expanded_size(window_, nullptr, &y, nullptr, nullptr));
}

TEST_F(WinHints, MappedWindowAsksTheWindowManager) {
  FakeWindowManager wm;
  vorla_test::show_and_wait(window_);
  vorla_win_hints_set_layer(window_, WIN_LAYER_ONTOP);
  vorla_win_hints_set_state(window_, WIN_STATE_MAXIMIZED_VERT);
  vorla_win_hints_set_hints(window_, VorlaWinHints(WIN_HINTS_SKIP_FOCUS | WIN_HINTS_SKIP_WINLIST));
  auto messages = wm.messages(xid(), 3);
  ASSERT_EQ(messages.size(), 3u);
  const struct {
    const char *type;
    long l0, l1;
  } expected[] = {{"_WIN_LAYER", 6, -1}, {"_WIN_STATE", 0x3FD, 0x4}, {"_WIN_HINTS", 0xF, 0x3}};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(messages[i].type, atom(expected[i].type)) << expected[i].type;
    EXPECT_EQ(messages[i].format, 32);
    EXPECT_EQ(messages[i].l[0], expected[i].l0) << expected[i].type;
    // The word after the values is the time, which is not checked.
    if (expected[i].l1 >= 0) {
      EXPECT_EQ(messages[i].l[1], expected[i].l1) << expected[i].type;
    }
  }
  // The property is the window manager's to write now.
  EXPECT_TRUE(cardinals(xid(), "_WIN_LAYER").empty());
}

// The workspace names the root window gives, each freed.
std::vector<std::string> workspace_names() {
  GList *names = vorla_win_hints_get_workspace_names();
  std::vector<std::string> got;
  for (GList *l = names; l; l = l->next) {
    got.push_back(static_cast<char *>(l->data));
    g_free(l->data);
  }
  g_list_free(names);
  return got;
}

// The only test that touches the root window's hint properties, so that
// parallel tests do not see each other's values.
TEST(WinHintsRoot, RootHintsComeFromTheWindowManager) {
  vorla_win_hints_init();
  EXPECT_EQ(vorla_win_hints_get_workspace_count(), 1);
  EXPECT_EQ(vorla_win_hints_get_current_workspace(), 0);
  EXPECT_EQ(vorla_win_hints_get_workspace_names(), nullptr);
  EXPECT_EQ(vorla_win_hints_get_client_window_ids(), nullptr);
  EXPECT_FALSE(vorla_win_hints_wm_exists());

  FakeWindowManager wm;
  wm.announce();
  wm.set_root_cardinals("_WIN_WORKSPACE_COUNT", {4});
  wm.set_root_cardinals("_WIN_WORKSPACE", {2});
  wm.set_workspace_names({"One", "Two", "Three", "Four"});
  std::vector<long> clients;
  for (long i = 0; i < 10; ++i) clients.push_back(0x400000 + i);
  wm.set_root_cardinals("_WIN_CLIENT_LIST", clients);

  EXPECT_TRUE(vorla_win_hints_wm_exists());
  EXPECT_EQ(vorla_win_hints_get_workspace_count(), 4);
  EXPECT_EQ(vorla_win_hints_get_current_workspace(), 2);
  EXPECT_EQ(workspace_names(), (std::vector<std::string>{"One", "Two", "Three", "Four"}));
  // A STRING property holds Latin-1; GTK 2 shows the names in UTF-8 only.
  wm.set_workspace_names({"B\xfcro", "Caf\xc3\xa9"});
  EXPECT_EQ(workspace_names(), (std::vector<std::string>{"B\xc3\xbcro", "Caf\xc3\xa9"}));
  GList *ids = vorla_win_hints_get_client_window_ids();
  std::vector<long> got_ids;
  for (GList *l = ids; l; l = l->next) got_ids.push_back(long(GPOINTER_TO_UINT(l->data)));
  g_list_free(ids);
  EXPECT_EQ(got_ids, clients);

  vorla_win_hints_set_current_workspace(3);
  auto messages = wm.messages(GDK_ROOT_WINDOW(), 1);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].type, atom("_WIN_WORKSPACE"));
  EXPECT_EQ(messages[0].l[0], 3);

  // A manager that died leaves the root naming a window that is gone.
  wm.vanish();
  EXPECT_FALSE(vorla_win_hints_wm_exists());
}

TEST(WinHintsChecks, UnrealizedWindowFailsTheCheck) {
  GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  LogCapture log;
  vorla_win_hints_set_layer(window, WIN_LAYER_ONTOP);
  EXPECT_EQ(vorla_win_hints_get_layer(window), WIN_LAYER_NORMAL);
  vorla_win_hints_set_expanded_size(window, 1, 2, 3, 4);
  EXPECT_EQ(log.count(G_LOG_LEVEL_CRITICAL), 3u);
  EXPECT_TRUE(log.contains("assertion `GTK_WIDGET_REALIZED(window)' failed"));
  gtk_widget_destroy(window);
}

// icewm on an X server of the test's own: a window put into the on-top
// layer before it is mapped stays above a normal window mapped after it.
TEST(WinHintsUnderIcewm, LayerSetBeforeMappingIsHonoured) {
  vorla_test::ScratchHome home;
  vorla_test::XServer xvfb;
  ASSERT_FALSE(xvfb.name().empty());
  const std::string &display = xvfb.name();
  Peer icewm({"icewm"}, {"DISPLAY=" + display});
  ASSERT_TRUE(icewm.started()) << icewm.spawn_error();
  Peer app({VORLA_TEST_SESSION_CLIENT, "--layer-check"}, {"DISPLAY=" + display, "SESSION_MANAGER"});
  EXPECT_EQ(app.wait_exit(20000), 0);
  EXPECT_EQ(app.expect("framed"), "framed 1 1");
  EXPECT_EQ(app.expect("ontop-above"), "ontop-above 1");
  icewm.signal(SIGTERM);
}

}  // namespace
