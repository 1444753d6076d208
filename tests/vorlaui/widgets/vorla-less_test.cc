// The text pager with real files, pipes and commands: what it shows, what
// it writes back, its errors, and its fonts (compared as drawn).

// The text area is GTK 2's old text widget, kept behind this switch; the
// tests read where it shows its text.
#define GTK_ENABLE_BROKEN

#include "vorla-less.h"

#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <utility>

#include "child-signals-test.h"
#include "test-support.h"
#include "widget-helpers.h"
#include "x-test.h"

using vorla_test::LogCapture;
using vorla_test::process_events;
using vorla_test::ScratchHome;

namespace {

// While it lives, a signal whose handler does not restart system calls
// reaches this thread once, after a while: a read or write blocked then
// is interrupted.
class InterruptingSignal {
 public:
  InterruptingSignal() {
    struct sigaction sa = {};
    sa.sa_handler = [](int) {};
    sigemptyset(&sa.sa_mask);
    sigaction(SIGALRM, &sa, &old_);
    pthread_t target = pthread_self();
    sender_ = std::thread([target] {
      std::this_thread::sleep_for(std::chrono::milliseconds(150));
      pthread_kill(target, SIGALRM);
    });
  }
  ~InterruptingSignal() {
    sender_.join();
    sigaction(SIGALRM, &old_, nullptr);
  }

 private:
  struct sigaction old_;
  std::thread sender_;
};

class LessTest : public ::testing::Test {
 protected:
  void TearDown() override {
    for (GtkWidget *w : windows_) gtk_widget_destroy(w);
  }
  VorlaLess *viewer() {
    GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWidget *less = vorla_less_new();
    gtk_container_add(GTK_CONTAINER(window), less);
    gtk_window_set_default_size(GTK_WINDOW(window), 400, 200);
    windows_.push_back(window);
    return VORLA_LESS(less);
  }
  static std::string shown(VorlaLess *gl) {
    gchar *t = gtk_editable_get_chars(GTK_EDITABLE(gl->text), 0, -1);
    std::string s = t ? t : "";
    g_free(t);
    return s;
  }
  // Writing to a pipe succeeds and puts nothing into it.
  static void expect_writes_nothing(VorlaLess *gl) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    EXPECT_TRUE(vorla_less_write_fd(gl, fds[1]));
    close(fds[1]);
    char c;
    EXPECT_EQ(read(fds[0], &c, 1), 0);
    close(fds[0]);
  }
  std::string file(const std::string &name, const std::string &contents) {
    std::string path = home_.path() + "/" + name;
    vorla_test::write_file(path, contents);
    return path;
  }

  ScratchHome home_;
  std::vector<GtkWidget *> windows_;
};

TEST_F(LessTest, ShowsAFileAndReplacesWhatWasShown) {
  VorlaLess *gl = viewer();
  vorla_less_show_string(gl, "old text");
  EXPECT_TRUE(vorla_less_show_file(gl, file("a.txt", "first line\nsecond line\n").c_str()));
  EXPECT_EQ(shown(gl), "first line\nsecond line\n");
}

TEST_F(LessTest, MissingFileLeavesTheTextAsItWas) {
  VorlaLess *gl = viewer();
  vorla_less_show_string(gl, "kept");
  EXPECT_FALSE(vorla_less_show_file(gl, (home_.path() + "/none.txt").c_str()));
  EXPECT_EQ(shown(gl), "kept");
}

TEST_F(LessTest, LongLineIsShownWhole) {
  VorlaLess *gl = viewer();
  std::string line;
  for (int i = 0; i < 3000; ++i) line += char('a' + i % 26);
  EXPECT_TRUE(vorla_less_show_file(gl, file("long.txt", line + "\nend\n").c_str()));
  EXPECT_EQ(shown(gl), line + "\nend\n");
}

TEST_F(LessTest, EmptyStreamLeavesTheViewerEmpty) {
  VorlaLess *gl = viewer();
  vorla_less_show_string(gl, "something");
  FILE *f = fopen(file("empty.txt", "").c_str(), "r");
  ASSERT_NE(f, nullptr);
  EXPECT_TRUE(vorla_less_show_filestream(gl, f));
  EXPECT_EQ(shown(gl), "");
  EXPECT_EQ(fclose(f), 0);  // the stream stays the caller's
}

TEST_F(LessTest, UnreadableStreamFailsWithItsCause) {
  VorlaLess *gl = viewer();
  FILE *f = fopen(file("w.txt", "").c_str(), "w");
  ASSERT_NE(f, nullptr);
  EXPECT_FALSE(vorla_less_show_filestream(gl, f));
  EXPECT_EQ(errno, EBADF);
  fclose(f);
}

TEST_F(LessTest, ShowsWhatIsLeftInADescriptorAndLeavesItOpen) {
  VorlaLess *gl = viewer();
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  ASSERT_EQ(write(fds[1], "through a pipe\n", 15), 15);
  close(fds[1]);
  EXPECT_TRUE(vorla_less_show_fd(gl, fds[0]));
  EXPECT_EQ(shown(gl), "through a pipe\n");
  EXPECT_NE(fcntl(fds[0], F_GETFD), -1);
  close(fds[0]);
  int wr = open(file("wo.txt", "").c_str(), O_WRONLY);
  EXPECT_FALSE(vorla_less_show_fd(gl, wr));
  close(wr);
}

TEST_F(LessTest, ShowsTheOutputOfACommand) {
  VorlaLess *gl = viewer();
  EXPECT_TRUE(vorla_less_show_command(gl, "printf 'one\\n'; echo two"));
  EXPECT_EQ(shown(gl), "one\ntwo\n");
  // A command that fails still ran: its (empty) output is shown.
  EXPECT_TRUE(vorla_less_show_command(gl, "exit 3"));
  EXPECT_EQ(shown(gl), "");
  // The system's command interpreter runs it, under its own name.
  EXPECT_TRUE(vorla_less_show_command(gl, "echo $0"));
  EXPECT_EQ(shown(gl), "sh\n");
}

// The command takes none of the application's descriptors (a pipe of
// another child here) and none of the signals it ignores or blocks.
// GLib itself gives SIGPIPE and SIGHUP their default action: SIGUSR2 is
// the ignored signal that only the pager's own start can reset.
TEST_F(LessTest, TheCommandTakesNoneOfTheApplicationsDescriptorsOrSignalState) {
  int other_child[2];
  ASSERT_EQ(pipe(other_child), 0);
  sighandler_t old_pipe = signal(SIGPIPE, SIG_IGN), old_hup = signal(SIGHUP, SIG_IGN);
  VorlaLess *gl = viewer();
  {
    vorla_test::BlockedAndIgnoredSignals held;
    std::string command =
        std::string(vorla_test::print_own_signal_state()) + "; echo fds; ls /proc/$$/fd";
    EXPECT_TRUE(vorla_less_show_command(gl, command.c_str()));
  }
  signal(SIGHUP, old_hup);
  signal(SIGPIPE, old_pipe);
  close(other_child[0]);
  close(other_child[1]);

  std::string out = shown(gl);
  vorla_test::expect_neither_blocked_nor_ignored(out);
  unsigned long long blocked = ~0ull, ignored = ~0ull;
  ASSERT_EQ(sscanf(out.c_str(), "SigBlk %llx SigIgn %llx", &blocked, &ignored), 2) << out;
  auto bit = [](int signo) { return 1ull << (signo - 1); };
  EXPECT_EQ(ignored & (bit(SIGPIPE) | bit(SIGHUP)), 0ull) << out;
  std::string fds = out.substr(out.find("fds\n") + 3);
  for (int fd : other_child)
    EXPECT_EQ(fds.find("\n" + std::to_string(fd) + "\n"), std::string::npos) << fd << " in" << fds;
}

TEST_F(LessTest, WritesTheShownTextBack) {
  VorlaLess *gl = viewer();
  vorla_less_show_string(gl, "line one\nline two\n");
  std::string out = home_.path() + "/out.txt";
  vorla_test::write_file(out, "longer contents that must go away");
  chmod(out.c_str(), 0644);
  unlink(out.c_str());
  EXPECT_TRUE(vorla_less_write_file(gl, out.c_str()));
  EXPECT_EQ(vorla_test::read_file(out), "line one\nline two\n");
  struct stat st;
  ASSERT_EQ(stat(out.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // An existing file is truncated.
  vorla_less_show_string(gl, "short");
  EXPECT_TRUE(vorla_less_write_file(gl, out.c_str()));
  EXPECT_EQ(vorla_test::read_file(out), "short");
  EXPECT_FALSE(vorla_less_write_file(gl, (home_.path() + "/no/such/dir").c_str()));
  EXPECT_EQ(errno, ENOENT);
}

// A reader that has gone makes the write fail with its cause; it does not
// end the application (SIGPIPE at its default, as in an application).
TEST_F(LessTest, WritingToAGoneReaderFailsInsteadOfEndingTheApplication) {
  struct sigaction dfl = {}, previous = {};
  dfl.sa_handler = SIG_DFL;
  sigaction(SIGPIPE, &dfl, &previous);
  VorlaLess *gl = viewer();
  vorla_less_show_string(gl, "text for nobody\n");
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  close(fds[0]);
  errno = 0;
  EXPECT_FALSE(vorla_less_write_fd(gl, fds[1]));
  EXPECT_EQ(errno, EPIPE);
  close(fds[1]);
  sigaction(SIGPIPE, &previous, nullptr);
}

TEST_F(LessTest, EmptyViewerWritesNothing) { expect_writes_nothing(viewer()); }

// A caller may hold a viewer past its destroy, which takes the text area
// with it: there is nothing left to show into or to write out.
TEST_F(LessTest, AViewerHeldPastItsDestroyShowsAndWritesNothing) {
  GtkWidget *held = vorla_less_new();
  g_object_ref_sink(held);
  vorla_less_show_string(VORLA_LESS(held), "before");
  gtk_widget_destroy(held);
  VorlaLess *gl = VORLA_LESS(held);
  std::string path = file("a.txt", "some text\n");
  EXPECT_FALSE(vorla_less_show_file(gl, path.c_str()));
  vorla_less_show_string(gl, "after");
  vorla_less_clear(gl);
  vorla_less_reshow(gl);
  expect_writes_nothing(gl);
  g_object_unref(held);
}

// The text area's "changed" handlers (the application's) may close the
// viewer's window while the viewer empties its text area for a new text,
// with the text area frozen: the viewer shows nothing more, and nothing
// of it is touched after it went. Held by the caller or not.
TEST_F(LessTest, AChangedHandlerMayCloseTheViewerWhileItShowsANewText) {
  std::string path = file("b.txt", "new text\n");
  const struct {
    const char *name;
    std::function<void(VorlaLess *)> show;
  } cases[] = {
      {"string", [](VorlaLess *gl) { vorla_less_show_string(gl, "new text"); }},
      {"file", [&](VorlaLess *gl) { EXPECT_FALSE(vorla_less_show_file(gl, path.c_str())); }},
  };
  for (const auto &c : cases)
    for (bool held : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (held ? ", held" : ""));
      GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
      GtkWidget *less = vorla_less_new();
      gtk_container_add(GTK_CONTAINER(window), less);
      VorlaLess *gl = VORLA_LESS(less);
      vorla_less_show_string(gl, "old text");
      if (held) g_object_ref(less);
      GtkWidget **slot = &window;
      g_signal_connect_swapped(gl->text, "changed", G_CALLBACK(+[](GtkWidget **w) {
                                 if (*w) gtk_widget_destroy(std::exchange(*w, nullptr));
                               }),
                               slot);
      LogCapture log;
      c.show(gl);
      EXPECT_EQ(window, nullptr);
      EXPECT_EQ(log.records().size(), 0u);
      if (held) {
        EXPECT_EQ(gl->text, nullptr);
        g_object_unref(less);
      }
    }
}

// A signal may interrupt the reading of a slow command's output or the
// writing into a full pipe: what was read or written before it is kept,
// and the pager goes on.
TEST_F(LessTest, AnInterruptingSignalLosesNothing) {
  VorlaLess *gl = viewer();
  {
    InterruptingSignal signal;
    EXPECT_TRUE(vorla_less_show_command(gl, "printf early; sleep 0.4; echo ' late'"));
  }
  EXPECT_EQ(shown(gl), "early late\n");

  std::string text(65536, 'x');
  vorla_less_show_string(gl, text.c_str());
  std::string out = home_.path() + "/slow-reader.txt";
  FILE *reader = popen(("sleep 0.4; cat > '" + out + "'").c_str(), "w");
  ASSERT_NE(reader, nullptr);
  fcntl(fileno(reader), F_SETPIPE_SZ, 4096);
  {
    InterruptingSignal signal;
    EXPECT_TRUE(vorla_less_write_fd(gl, fileno(reader)));
  }
  EXPECT_EQ(pclose(reader), 0);
  std::string written = vorla_test::read_file(out);
  EXPECT_EQ(written.size(), text.size());
  EXPECT_TRUE(written == text);
}

TEST_F(LessTest, ChecksItsArguments) {
  VorlaLess *gl = viewer();
  LogCapture log;
  EXPECT_FALSE(vorla_less_show_file(gl, nullptr));
  EXPECT_TRUE(log.contains("assertion `path != NULL' failed."));
  EXPECT_FALSE(vorla_less_show_command(gl, nullptr));
  EXPECT_TRUE(log.contains("assertion `command_line != NULL' failed."));
  EXPECT_FALSE(vorla_less_write_fd(gl, -1));
  EXPECT_TRUE(log.contains("assertion `fd >= 0' failed."));
  vorla_less_show_string(nullptr, "x");
  EXPECT_TRUE(log.contains("assertion `gl != NULL' failed."));
}

// The text area drawn off the screen, as a string of pixels.
std::string picture(VorlaLess *gl) {
  GdkPixbuf *pb = vorla_test::snapshot(GTK_WIDGET(gl->text));
  std::string pixels(reinterpret_cast<const char *>(gdk_pixbuf_get_pixels(pb)),
                     size_t(gdk_pixbuf_get_rowstride(pb)) * gdk_pixbuf_get_height(pb));
  g_object_unref(pb);
  return pixels;
}

TEST_F(LessTest, FixedFontReachesTheShownTextOnReshow) {
  const char *sample = "iiiii WWWWW 01234\nmmmmm lllll\n";
  VorlaLess *plain = viewer(), *fixed = viewer(), *changed = viewer();
  vorla_less_set_fixed_font(fixed, TRUE);
  ASSERT_NE(fixed->font, nullptr) << "the courier font is missing (xfonts-75dpi)";
  for (VorlaLess *gl : {plain, fixed, changed}) {
    vorla_less_show_string(gl, sample);
    // A text area with the focus draws its cursor and another border, and
    // which window has the focus depends on the other tests' windows.
    GTK_WIDGET_UNSET_FLAGS(GTK_WIDGET(gl->text), GTK_CAN_FOCUS);
    // Away from the corner where the other tests' windows come and go, so
    // that none covers part of the text area while it is drawn.
    GtkWidget *window = gtk_widget_get_toplevel(GTK_WIDGET(gl));
    static int y = 40;
    gtk_window_move(GTK_WINDOW(window), 820, y);
    y += 240;
    vorla_test::show_and_wait(window);
  }
  ASSERT_NE(picture(plain), picture(fixed));
  // The font applies to what is inserted from then on.
  vorla_less_set_fixed_font(changed, TRUE);
  EXPECT_EQ(picture(changed), picture(plain));
  vorla_less_reshow(changed);
  EXPECT_EQ(picture(changed), picture(fixed));
  EXPECT_EQ(shown(changed), sample);
  // And back to the style's font.
  vorla_less_set_fixed_font(changed, FALSE);
  EXPECT_EQ(changed->font, nullptr);
  vorla_less_reshow(changed);
  EXPECT_EQ(picture(changed), picture(plain));
}

// A value a caller writes into the text's adjustment before the text's top
// or past its end (or beyond any number) shows the nearest end, and the
// adjustment is put back there, for a text longer than the view and for
// one shorter: the text area would read lines past the text's end (and
// crash).
TEST_F(LessTest, AnAdjustmentValueOutsideTheTextShowsItsNearestEnd) {
  VorlaLess *gl = viewer();
  vorla_test::show_and_wait(gtk_widget_get_toplevel(GTK_WIDGET(gl)));
  std::string lines;
  for (int i = 0; i < 300; i++) lines += "line " + std::to_string(i) + "\n";
  for (const std::string &text : {lines, std::string("short\ntext\n")}) {
    SCOPED_TRACE(text.size());
    vorla_less_show_string(gl, text.c_str());
    process_events();
    GtkAdjustment *adj = gl->text->vadj;
    int last = int(std::max(adj->upper - adj->page_size, 0.0));
    vorla_test::expect_values_outside_show_the_nearest_end(adj, 0, last, [gl] {
      process_events();
      return int(gl->text->first_onscreen_ver_pixel);
    });
  }
}

TEST_F(LessTest, OldFixedFontCallSaysWhatToUseInstead) {
  VorlaLess *gl = viewer();
  LogCapture log;
  vorla_less_fixed_font(gl);
  EXPECT_TRUE(log.contains("Please use vorla_less_set_fixed_font instead. Sorry!"));
  EXPECT_NE(gl->font, nullptr);
}

}  // namespace
