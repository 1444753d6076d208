// What the terminal widget sends its child, read on the pty's other side:
// the child, in raw mode, copies every byte it reads into a file.
#include "widget-fixture.h"
#include "x-pointer.h"

#include <gdk/gdkkeysyms.h>
#include <glib/gstdio.h>
#include <signal.h>

#include <algorithm>
#include <string>
#include <utility>

namespace {

using yvt_test::TermWindow;

class ChildInput : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(mkdtemp(dir_), nullptr);
    file_ = std::string(dir_) + "/got";
  }
  void TearDown() override {
    if (started_) {
      yvt_term_killchild(w_.term(), SIGKILL);
      w_.wait_for_death(1, 10000);
    }
    g_unlink(file_.c_str());
    g_rmdir(dir_);
  }
  // Starts the child: raw mode keeps every byte as it is; before runs
  // ahead of the copy (a sleep keeps the child from reading for a while).
  void start(const std::string &before = "") {
    ASSERT_GT(w_.run("stty raw -echo; echo ready; " + before + " exec cat >" + file_), 0);
    started_ = true;
    ASSERT_TRUE(w_.wait_for_text(0, "ready"));
  }
  // What the child has read, once it has read length bytes or the time is
  // up; then a moment more, so that a byte sent twice shows.
  std::string received(size_t length, int timeout_ms = 10000) {
    struct Wait {
      const std::string *file;
      size_t length;
    } wait = {&file_, length};
    vorla_test::run_until(
        [](void *d) {
          auto *w = static_cast<Wait *>(d);
          GStatBuf st;
          return g_stat(w->file->c_str(), &st) == 0 && static_cast<size_t>(st.st_size) >= w->length;
        },
        &wait, timeout_ms);
    vorla_test::run_until([](void *) { return false; }, nullptr, 100);
    gchar *got = nullptr;
    gsize size = 0;
    std::string out;
    if (g_file_get_contents(file_.c_str(), &got, &size, nullptr)) out.assign(got, size);
    g_free(got);
    return out;
  }

  // Turns mouse reporting on and puts the pointer in the cell.
  void report_from(int col, int row) {
    w_.feed("\033[?1000h");
    int ox = 0, oy = 0;
    gdk_window_get_origin(w_.term()->term_window, &ox, &oy);
    xtest_.move(ox + col * w_.term()->charwidth + 1, oy + row * w_.term()->charheight + 1);
  }

  char dir_[32] = "/tmp/yvt-input-XXXXXX";
  std::string file_;
  bool started_ = false;
  TermWindow w_;
  vorla_test::XTest xtest_;
};

std::string hex(const std::string &s) {
  std::string out;
  char b[4];
  for (unsigned char c : s) {
    g_snprintf(b, sizeof b, "%02x ", c);
    out += b;
  }
  return out;
}

// The owner of PRIMARY, a widget of this process, answers STRING with
// the bytes given.
class Owner {
 public:
  explicit Owner(std::string text) : text_(std::move(text)), widget_(gtk_invisible_new()) {
    gtk_widget_realize(widget_);
    gtk_selection_add_target(widget_, GDK_SELECTION_PRIMARY, gdk_atom_intern("STRING", FALSE), 0);
    gtk_signal_connect(GTK_OBJECT(widget_), "selection_get", GTK_SIGNAL_FUNC(get), this);
  }
  ~Owner() { gtk_widget_destroy(widget_); }
  Owner(const Owner &) = delete;
  Owner &operator=(const Owner &) = delete;
  bool claim() { return gtk_selection_owner_set(widget_, GDK_SELECTION_PRIMARY, GDK_CURRENT_TIME); }

 private:
  static void get(GtkWidget *, GtkSelectionData *data, guint, guint, Owner *owner) {
    gtk_selection_data_set(data, gdk_atom_intern("STRING", FALSE), 8,
                           reinterpret_cast<const guchar *>(owner->text_.data()),
                           static_cast<gint>(owner->text_.size()));
  }
  std::string text_;
  GtkWidget *widget_;
};

void count_paste(GtkWidget *, GtkSelectionData *, guint, gpointer count) {
  ++*static_cast<int *>(count);
}

// A paste the child cannot take yet waits; a click reported meanwhile,
// and the answer to a request the child made, come after it, in the
// order they were made, and nothing of them is lost.
TEST_F(ChildInput, ReportsAndAnswersMadeWhileAPasteWaitsComeAfterIt) {
  start("sleep 2;");
  std::string text;
  for (int i = 0; text.size() < 100000; i++) text += "line " + std::to_string(i) + "\n";
  std::string expected = text;
  std::replace(expected.begin(), expected.end(), '\n', '\r');
  Owner owner(text);
  ASSERT_TRUE(owner.claim());
  int pastes = 0;
  gtk_signal_connect_after(GTK_OBJECT(w_.widget()), "selection_received",
                           GTK_SIGNAL_FUNC(count_paste), &pastes);
  EXPECT_TRUE(w_.key(GDK_Insert, GDK_SHIFT_MASK));
  ASSERT_TRUE(vorla_test::run_until([](void *p) { return *static_cast<int *>(p) > 0; }, &pastes));
  report_from(3, 4);
  xtest_.button(1, true);
  xtest_.button(1, false);
  w_.feed("\033[6n");
  expected += "\033[M\x20\x24\x25\033[M\x23\x24\x25\033[2;1R";
  std::string got = received(expected.size(), 15000);
  EXPECT_EQ(got.size(), expected.size());
  EXPECT_TRUE(got == expected) << "ends with "
                               << hex(got.substr(got.size() - std::min<size_t>(got.size(), 24)));
}

// With mouse reporting on, the buttons a report has no code for (the side
// buttons, 8 and up) are not reported: the formula would name them after
// the left button or a release. A click of the left button after them is
// the only report.
TEST_F(ChildInput, ButtonsAReportCannotNameAreNotReported) {
  start();
  report_from(5, 6);
  for (unsigned button : {8u, 9u, 10u, 1u}) {
    xtest_.button(button, true);
    xtest_.button(button, false);
  }
  const std::string expected = "\033[M\x20\x26\x27\033[M\x23\x26\x27";
  EXPECT_EQ(hex(received(expected.size() + 1, 1000)), hex(expected));
}
// Another client owns PRIMARY (a second display connection of GTK's):
// each paste then waits for its answer through the X server. It counts
// the answers it gave.
class PeerOwner {
 public:
  explicit PeerOwner(std::string text) : text_(std::move(text)) {
    peer_ = gdk_display_open(gdk_display_get_name(gdk_display_get_default()));
    widget_ = gtk_invisible_new_for_screen(gdk_display_get_default_screen(peer_));
    gtk_widget_realize(widget_);
    gtk_selection_add_target(widget_, GDK_SELECTION_PRIMARY, gdk_atom_intern("STRING", FALSE), 0);
    gtk_signal_connect(GTK_OBJECT(widget_), "selection_get", GTK_SIGNAL_FUNC(get), this);
  }
  ~PeerOwner() {
    gtk_widget_destroy(widget_);
    vorla_test::process_events();
    gdk_display_close(peer_);
  }
  PeerOwner(const PeerOwner &) = delete;
  PeerOwner &operator=(const PeerOwner &) = delete;
  bool claim() {
    return gtk_selection_owner_set_for_display(peer_, widget_, GDK_SELECTION_PRIMARY,
                                               GDK_CURRENT_TIME);
  }
  int answers() const { return answers_; }

 private:
  static void get(GtkWidget *, GtkSelectionData *data, guint, guint, PeerOwner *owner) {
    owner->answers_++;
    gtk_selection_data_set(data, gdk_atom_intern("STRING", FALSE), 8,
                           reinterpret_cast<const guchar *>(owner->text_.data()),
                           static_cast<gint>(owner->text_.size()));
  }
  std::string text_;
  GdkDisplay *peer_;
  GtkWidget *widget_;
  int answers_ = 0;
};

// Pastes asked for faster than the owner answers (Shift+Insert pressed
// again before the first answer came) each reach the child.
TEST_F(ChildInput, PastesAskedForBeforeTheFirstArrivedAreEachSent) {
  start();
  for (int presses : {2, 3}) {
    SCOPED_TRACE(presses);
    PeerOwner owner("ab\n");
    ASSERT_TRUE(owner.claim());
    std::string expected = received(0, 0);
    for (int i = 0; i < presses; i++) {
      EXPECT_TRUE(w_.key(GDK_Insert, GDK_SHIFT_MASK));
      expected += "ab\r";
    }
    EXPECT_EQ(received(expected.size(), 3000), expected);
    EXPECT_EQ(owner.answers(), presses);
  }
}

// With mouse reporting on, the wheel still scrolls the view and sends
// nothing: the report's button bits would give its turns the codes of a
// release and of a press of the left button, which no release follows.
TEST_F(ChildInput, TheWheelIsNotReportedAndScrollsTheView) {
  start();
  for (int i = 0; i < 40; i++) w_.feed("x\r\n");
  report_from(5, 6);
  xtest_.button(4, true);
  xtest_.button(4, false);
  EXPECT_EQ(w_.vt()->scrollback_offset, -12);
  xtest_.button(5, true);
  xtest_.button(5, false);
  EXPECT_EQ(w_.vt()->scrollback_offset, 0);
  xtest_.button(1, true);
  xtest_.button(1, false);
  const std::string expected = "\033[M\x20\x26\x27\033[M\x23\x26\x27";
  EXPECT_EQ(hex(received(expected.size() + 1, 1000)), hex(expected));
}

// A press the child was told of ends with a release it is told of, also
// when Shift is held by then: the child does not go on holding the button
// it heard pressed. A press made with Shift (a selection) is not reported,
// nor is its release.
TEST_F(ChildInput, AReportedPressEndsWithAReleaseWhateverIsHeldThen) {
  start();
  report_from(5, 6);
  const struct {
    bool shift_at_press, shift_at_release;
    std::string reports;
  } cases[] = {
      {false, true, "\033[M\x20\x26\x27\033[M\x23\x26\x27"},
      {true, true, ""},
      {false, false, "\033[M\x20\x26\x27\033[M\x23\x26\x27"},
  };
  std::string expected;
  for (const auto &c : cases) {
    if (c.shift_at_press) xtest_.key(XK_Shift_L, true);
    xtest_.button(1, true);
    if (c.shift_at_release && !c.shift_at_press) xtest_.key(XK_Shift_L, true);
    xtest_.button(1, false);
    if (c.shift_at_release || c.shift_at_press) xtest_.key(XK_Shift_L, false);
    std::string got = received(expected.size() + c.reports.size() + 1, 1000);
    EXPECT_EQ(hex(got.substr(std::min(got.size(), expected.size()))), hex(c.reports))
        << "Shift at the press " << c.shift_at_press << ", at the release " << c.shift_at_release;
    expected = got;
  }
}
// A press the child was told of gets no release once the terminal is made
// insensitive or a modal window or a popup menu takes its input: the
// terminal tells the child of the release then, or the child would go on
// holding the button. A release the terminal sees once it answers again
// (the button held till then) is no second one. Back again, a click is
// reported as before.
TEST_F(ChildInput, AReportedPressEndsWhenTheTerminalStopsAnswering) {
  using vorla_test::DragCutter;
  start();
  DragCutter cutter(650, 450);
  const std::string click = "\033[M\x20\x26\x27\033[M\x23\x26\x27";
  std::string expected;
  for (auto way : DragCutter::kWays)
    for (bool held : {false, true}) {
      SCOPED_TRACE(DragCutter::name(way));
      SCOPED_TRACE(held ? "released once it answers again" : "released while it does not answer");
      report_from(5, 6);
      xtest_.button(1, true);
      cutter.cut(way, w_.widget());
      if (!held) xtest_.button(1, false);
      cutter.undo(way, w_.widget());
      if (held) {
        report_from(5, 6);
        xtest_.button(1, false);
      }
      expected += click;
      std::string got = received(expected.size() + 1, 1000);
      EXPECT_EQ(hex(got), hex(expected));
      report_from(5, 6);
      xtest_.button(1, true);
      xtest_.button(1, false);
      expected += click;
      got = received(expected.size() + 1, 1000);
      EXPECT_EQ(hex(got), hex(expected));
      expected = got;
    }
}

// A child that asks for answers and does not read them (it sleeps, as a
// program that prints a file full of requests does not read its input)
// holds the widget's memory to a bound: answers past it are dropped
// whole, as the pty dropped them before. A key typed after them still
// reaches the child, last.
TEST_F(ChildInput, AnswersAChildDoesNotReadAreKeptToABound) {
  start("sleep 3;");
  const std::string answer = "\033[?61c";
  std::string requests;
  for (int i = 0; i < 500000; i++) requests += "\033[c";
  w_.feed(requests);
  EXPECT_TRUE(w_.key(GDK_x, 0));
  struct Wait {
    const std::string *file;
  } wait = {&file_};
  // The child reads what waits once its sleep is over; the key comes last.
  ASSERT_TRUE(vorla_test::run_until(
      [](void *d) {
        gchar *got = nullptr;
        gsize size = 0;
        bool done =
            g_file_get_contents(static_cast<Wait *>(d)->file->c_str(), &got, &size, nullptr) &&
            size > 0 && got[size - 1] == 'x';
        g_free(got);
        return done;
      },
      &wait, 30000));
  std::string got = received(0, 0);
  ASSERT_FALSE(got.empty());
  got.pop_back();
  EXPECT_GT(got.size(), 0u);
  EXPECT_LT(got.size(), 2u << 20);
  std::string whole;
  while (whole.size() < got.size()) whole += answer;
  EXPECT_TRUE(got == whole) << "ends with "
                            << hex(got.substr(got.size() - std::min<size_t>(got.size(), 24)));
}
}  // namespace
