// The start-up token on the test X server's root window, and the geometry
// string of a real window.

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#include <string.h>
#include <unistd.h>

#include <string>

#include "vorla-geometry.h"
#include "vorla-startup.h"
#include "x-reframe.h"
#include "x-test.h"

namespace {

// A property name no other test process uses.
std::string fresh_property(const char *what) {
  return std::string("_VORLA_TEST_TOKEN_") + what + "_" + std::to_string(getpid());
}

class StartupToken : public ::testing::Test {
 protected:
  void TearDown() override {
    for (const auto &name : names_)
      XDeleteProperty(GDK_DISPLAY(), GDK_ROOT_WINDOW(),
                      XInternAtom(GDK_DISPLAY(), name.c_str(), False));
    gdk_flush();
  }
  std::string property(const char *what) {
    names_.push_back(fresh_property(what));
    return names_.back();
  }
  std::vector<std::string> names_;
};

TEST_F(StartupToken, FirstCallerHoldsTheToken) {
  // Calls in order on one property: the id and whether it holds the token.
  const struct {
    const char *id;
    bool holds;
  } calls[] = {
      {"client-one", true},
      {"client-two", false},
      // The same id again, the property unchanged at its start.
      {"client-one", true},
      // Only the caller's length is compared.
      {"client", true},
      {"client-onex", false},
  };
  std::string name = property("order");
  for (const auto &c : calls)
    EXPECT_EQ(vorla_startup_acquire_token(name.c_str(), c.id), c.holds) << c.id;
}

TEST_F(StartupToken, PropertyOnlyGrows) {
  std::string name = property("grow");
  vorla_startup_acquire_token(name.c_str(), "ab");
  vorla_startup_acquire_token(name.c_str(), "cd");
  Atom type;
  int format;
  unsigned long n, after;
  unsigned char *data = nullptr;
  ASSERT_EQ(XGetWindowProperty(GDK_DISPLAY(), GDK_ROOT_WINDOW(),
                               XInternAtom(GDK_DISPLAY(), name.c_str(), False), 0, 16, False,
                               AnyPropertyType, &type, &format, &n, &after, &data),
            Success);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<char *>(data), n), "abcd");
  EXPECT_EQ(type, XA_STRING);
  EXPECT_EQ(format, 8);
  XFree(data);
}

// X carries an atom's name length in 16 bits; a longer name would end the
// process with the server's BadLength.
TEST_F(StartupToken, NameLongerThanXCarriesFailsItsCheck) {
  const struct {
    size_t length;
    bool refused;
  } rows[] = {{65535, false}, {65536, true}, {100000, true}};
  for (const auto &row : rows) {
    std::string name = fresh_property("long");
    name.resize(row.length, 'x');
    if (!row.refused) names_.push_back(name);
    vorla_test::LogCapture log;
    EXPECT_EQ(vorla_startup_acquire_token(name.c_str(), "client"), !row.refused) << row.length;
    EXPECT_EQ(log.contains("(vorla_startup_acquire_token): assertion `strlen(property_name) <= "
                           "G_MAXUINT16' failed."),
              row.refused)
        << row.length;
  }
}

// Another client may have left a property of that name in another type or
// format; appending to it is refused by the server, which must not end the
// caller. Nobody holds the token then, and the property stays as it was.
TEST_F(StartupToken, PropertyOfAnotherTypeGivesNoTokenAndStaysAsItWas) {
  // Each holds the bytes "ABCDEFGH" in the units of its format, so a
  // reader that looked at the bytes alone would find the id at the start.
  const struct {
    Atom type;
    int format;
    int items;
  } rows[] = {{XA_CARDINAL, 32, 2}, {XA_STRING, 16, 4}, {XA_ATOM, 8, 8}};
  for (const auto &row : rows) {
    std::string name = property("typed");
    Atom atom = XInternAtom(GDK_DISPLAY(), name.c_str(), False);
    long longs[2] = {0, 0};
    short shorts[4] = {0, 0, 0, 0};
    const char bytes[] = "ABCDEFGH";
    const void *values = bytes;
    if (row.format == 32) {
      for (int i = 0; i < 2; ++i) longs[i] = long(bytes[4 * i]);
      values = longs;
    } else if (row.format == 16) {
      memcpy(shorts, bytes, sizeof shorts);
      values = shorts;
    }
    XChangeProperty(GDK_DISPLAY(), GDK_ROOT_WINDOW(), atom, row.type, row.format, PropModeReplace,
                    static_cast<const unsigned char *>(values), row.items);
    gdk_flush();
    EXPECT_FALSE(vorla_startup_acquire_token(name.c_str(), "ABCD")) << row.format;
    Atom type = None;
    int format = 0;
    unsigned long n = 0, after = 0;
    unsigned char *data = nullptr;
    ASSERT_EQ(XGetWindowProperty(GDK_DISPLAY(), GDK_ROOT_WINDOW(), atom, 0, 16, False,
                                 AnyPropertyType, &type, &format, &n, &after, &data),
              Success);
    EXPECT_EQ(type, row.type);
    EXPECT_EQ(format, row.format);
    EXPECT_EQ(n, unsigned(row.items));
    if (data) XFree(data);
  }
}

TEST(GeometryString, DescribesSizeAndFramePosition) {
  GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 210, 130);
  gtk_window_move(GTK_WINDOW(window), 33, 44);
  vorla_test::show_and_wait(window);
  gchar *text = vorla_geometry_string(window->window);
  gint x, y;
  gdk_window_get_root_origin(window->window, &x, &y);
  EXPECT_EQ(std::string(text), "210x130+" + std::to_string(x) + "+" + std::to_string(y));
  // Read back, the string gives the same numbers.
  gint px, py, w, h;
  EXPECT_TRUE(vorla_parse_geometry(text, &px, &py, &w, &h));
  EXPECT_EQ((std::vector<int>{w, h, px, py}), (std::vector<int>{210, 130, x, y}));
  g_free(text);
  gtk_widget_destroy(window);
}

// A window manager takes the window into a frame and gives it back while
// its string is made: the place in it is always the window's place on the
// screen, never its corner inside the frame.
TEST(GeometryString, PositionHoldsWhileAManagerReframesTheWindow) {
  GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 120, 90);
  gtk_window_move(GTK_WINDOW(window), 260, 170);
  vorla_test::show_and_wait(window);
  gint x0, y0;
  gdk_window_get_root_origin(window->window, &x0, &y0);
  const vorla_test::ReframeReads r =
      vorla_test::read_while_reframing(gdk_display_get_name(gtk_widget_get_display(window)),
                                       GDK_WINDOW_XID(window->window), x0, y0, [&](int *x, int *y) {
                                         gchar *text = vorla_geometry_string(window->window);
                                         gint w, h;
                                         vorla_parse_geometry(text, x, y, &w, &h);
                                         g_free(text);
                                       });
  EXPECT_TRUE(r.peer_ok);
  EXPECT_EQ(r.wrong, 0) << "of " << r.reads << " reads, last " << r.last_x << "," << r.last_y;
  gtk_widget_destroy(window);
}

}  // namespace
