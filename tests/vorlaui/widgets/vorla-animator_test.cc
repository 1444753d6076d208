// The animator's frame moves, timing, strips and drawing. Frames are solid
// colours; the frame timeouts run on a time source the test moves.

#include "vorla-animator.h"

#include <glib/gstdio.h>
#include <gtest/gtest.h>
#include <string.h>

#include <vector>

#include "fake-time.h"
#include "second-display.h"
#include "widget-helpers.h"
#include "x-test.h"

using vorla_test::FakeTime;
using vorla_test::LogCapture;
using vorla_test::process_events;

namespace {

const guint32 kColours[] = {0xff0000, 0x00ff00, 0x0000ff, 0xffff00, 0x00ffff};

// An image of w x h pixels, columns of the colours in turn from the
// first one, each band wide pixels across.
GdkImlibImage *bands(int w, int h, int band, int colours, int first = 0) {
  std::vector<guchar> rgb(size_t(w) * h * 3);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      guint32 c = kColours[(first + x / band % colours) % 5];
      guchar *p = &rgb[(size_t(y) * w + x) * 3];
      p[0] = guchar(c >> 16), p[1] = guchar(c >> 8), p[2] = guchar(c);
    }
  return gdk_imlib_create_image_from_data(rgb.data(), nullptr, w, h);
}

class AnimatorTest : public ::testing::Test {
 protected:
  void TearDown() override {
    if (window_) gtk_widget_destroy(window_);
    for (GtkWidget *w : loose_) {
      gtk_widget_destroy(w);
      g_object_unref(w);
    }
  }
  // An animator of 20 x 20 with frames of the first n colours, not shown.
  VorlaAnimator *animator(guint n, guint32 interval = 100) {
    GtkWidget *w = vorla_animator_new_with_size(20, 20);
    g_object_ref_sink(w);
    loose_.push_back(w);
    VorlaAnimator *a = VORLA_ANIMATOR(w);
    for (guint i = 0; i < n; ++i) {
      GdkImlibImage *im = bands(20, 20, 20, 1, i);
      EXPECT_TRUE(vorla_animator_append_frame_from_imlib(a, im, 0, 0, interval));
      gdk_imlib_destroy_image(im);
    }
    return a;
  }
  // The animator in a window of its own, 40 x 40, shown.
  VorlaAnimator *shown(guint n) {
    VorlaAnimator *a = animator(n);
    loose_.pop_back();
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    if (screen_) gtk_window_set_screen(GTK_WINDOW(window_), screen_);
    gtk_window_set_default_size(GTK_WINDOW(window_), 40, 40);
    // Away from the corner where the other tests' windows come and go.
    gtk_window_move(GTK_WINDOW(window_), 1200, 900);
    gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(a));
    g_object_unref(a);
    vorla_test::show_and_wait(window_);
    return a;
  }
  // The colour in the middle of the animator, drawn off the screen so
  // that other tests' windows on the server do not cover it.
  guint32 shown_colour(VorlaAnimator *a) {
    process_events();
    GdkPixmap *shot = gtk_widget_get_snapshot(GTK_WIDGET(a), nullptr);
    gint w, h;
    gdk_drawable_get_size(shot, &w, &h);
    guint32 colour = vorla_test::pixel_of(
        shot, screen_ ? gtk_widget_get_colormap(GTK_WIDGET(a)) : nullptr, w / 2, h / 2);
    g_object_unref(shot);
    return colour;
  }

  FakeTime time_{1000000};
  GdkScreen *screen_ = nullptr;  // of the window shown; NULL: the default one
  GtkWidget *window_ = nullptr;
  std::vector<GtkWidget *> loose_;
};

struct AdvanceCase {
  VorlaAnimatorLoopType loop;
  guint frames;
  guint from;
  gint direction;
  gint num;
  guint to;
  gint direction_after;
  gboolean stopped;  // the result, and the status afterwards
};

TEST_F(AnimatorTest, AdvanceFollowsTheLoopType) {
  const auto R = VORLA_ANIMATOR_LOOP_RESTART, P = VORLA_ANIMATOR_LOOP_PING_PONG,
             N = VORLA_ANIMATOR_LOOP_NONE;
  const AdvanceCase cases[] = {
      {R, 5, 2, 1, 1, 3, 1, FALSE},
      {R, 5, 4, 1, 1, 0, 1, FALSE},
      {R, 5, 0, 1, -1, 4, 1, FALSE},
      {R, 5, 3, 1, 7, 0, 1, FALSE},
      {R, 5, 0, -1, 1, 4, -1, FALSE},
      {R, 5, 4, -1, -1, 0, -1, FALSE},
      {P, 5, 4, 1, 1, 3, -1, FALSE},
      {P, 5, 0, -1, 1, 1, 1, FALSE},
      {P, 5, 3, 1, 3, 2, -1, FALSE},
      {P, 5, 4, 1, 9, 3, -1, FALSE},
      {P, 5, 4, 1, 5, 1, 1, FALSE},
      {P, 1, 0, 1, 1, 0, 1, FALSE},
      {P, 1, 0, -1, 3, 0, -1, FALSE},
      {N, 5, 2, 1, 1, 3, 1, FALSE},
      {N, 5, 4, 1, 1, 4, 1, TRUE},
      {N, 5, 3, 1, 4, 4, 1, TRUE},
      {N, 5, 0, 1, -1, 0, 1, FALSE},
      {N, 5, 0, -1, 1, 0, -1, TRUE},
      {N, 5, 4, -1, -1, 4, -1, FALSE},
      // The most negative move, turned by a backward direction, goes
      // forward as far.
      {R, 5, 0, -1, G_MININT, 3, -1, FALSE},
      {R, 5, 0, 1, G_MININT, 2, 1, FALSE},
      {N, 5, 2, -1, G_MININT, 4, -1, FALSE},
  };
  for (const AdvanceCase &c : cases) {
    VorlaAnimator *a = animator(c.frames);
    vorla_animator_set_loop_type(a, c.loop);
    vorla_animator_goto_frame(a, c.from);
    vorla_animator_set_playback_direction(a, c.direction);
    vorla_animator_start(a);
    gboolean result = vorla_animator_advance(a, c.num);
    SCOPED_TRACE(testing::Message() << "loop " << c.loop << ", " << c.frames << " frames, from "
                                    << c.from << ", direction " << c.direction << ", by " << c.num);
    EXPECT_EQ(vorla_animator_get_current_frame_number(a), c.to);
    EXPECT_EQ(vorla_animator_get_playback_direction(a), c.direction_after);
    EXPECT_EQ(result, c.stopped);
    EXPECT_EQ(vorla_animator_get_status(a),
              c.stopped ? VORLA_ANIMATOR_STATUS_STOPPED : VORLA_ANIMATOR_STATUS_RUNNING);
  }
}

TEST_F(AnimatorTest, AdvanceByNothingShowsTheFrameAgain) {
  VorlaAnimator *a = animator(3);
  vorla_animator_goto_frame(a, 2);
  EXPECT_TRUE(vorla_animator_advance(a, 0));  // stopped, and it stays so
  EXPECT_EQ(vorla_animator_get_status(a), VORLA_ANIMATOR_STATUS_STOPPED);
  EXPECT_EQ(vorla_animator_get_current_frame_number(a), 2u);
}

TEST_F(AnimatorTest, SpeedDividesEveryFrameTime) {
  VorlaAnimator *a = animator(0);
  for (guint32 interval : {100u, 75u}) {
    GdkImlibImage *im = bands(20, 20, 20, 1);
    vorla_animator_append_frame_from_imlib(a, im, 0, 0, interval);
    gdk_imlib_destroy_image(im);
  }
  vorla_animator_set_playback_speed(a, 2.0);
  vorla_animator_start(a);
  EXPECT_EQ(time_.last_interval(), 50u);
  time_.advance_ms(49);
  EXPECT_EQ(vorla_animator_get_current_frame_number(a), 0u);
  time_.advance_ms(1);
  EXPECT_EQ(vorla_animator_get_current_frame_number(a), 1u);
  EXPECT_EQ(time_.last_interval(), 38u);  // 37.5 + 0.5, truncated
  time_.advance_ms(38);
  EXPECT_EQ(vorla_animator_get_current_frame_number(a), 0u);
  EXPECT_EQ(time_.timeouts().size(), 1u);  // one timeout per shown frame
  vorla_animator_stop(a);
  EXPECT_TRUE(time_.timeouts().empty());
  LogCapture log;
  vorla_animator_set_playback_speed(a, 0.0);
  EXPECT_TRUE(log.contains("assertion `speed > 0.0' failed."));
  EXPECT_DOUBLE_EQ(vorla_animator_get_playback_speed(a), 2.0);
}

// A frame slowed down beyond the longest timeout there is stays that long,
// not for what is left of its time cut to 32 bits.
TEST_F(AnimatorTest, AFrameSlowedBeyondTheLongestTimeoutStaysTheLongest) {
  VorlaAnimator *a = animator(0);
  GdkImlibImage *im = bands(20, 20, 20, 1);
  vorla_animator_append_frame_from_imlib(a, im, 0, 0, 5000000);
  gdk_imlib_destroy_image(im);
  vorla_animator_set_playback_speed(a, 0.001);
  vorla_animator_start(a);
  EXPECT_EQ(time_.last_interval(), G_MAXUINT);
}

TEST_F(AnimatorTest, LoopTypeNoneStopsAtTheEnd) {
  VorlaAnimator *a = animator(3);
  vorla_animator_set_loop_type(a, VORLA_ANIMATOR_LOOP_NONE);
  vorla_animator_start(a);
  time_.advance_ms(1000);
  EXPECT_EQ(vorla_animator_get_current_frame_number(a), 2u);
  EXPECT_EQ(vorla_animator_get_status(a), VORLA_ANIMATOR_STATUS_STOPPED);
  EXPECT_TRUE(time_.timeouts().empty());
}

TEST_F(AnimatorTest, StripIsCutIntoFramesOfItsUnit) {
  VorlaAnimator *a = animator(0);
  GdkImlibImage *strip = bands(100, 10, 25, 4);
  {
    LogCapture log;
    EXPECT_FALSE(vorla_animator_append_frames_from_imlib(a, strip, 0, 0, 100, 30));
    EXPECT_TRUE(log.contains("assertion `rest == 0' failed."));
    EXPECT_FALSE(vorla_animator_append_frames_from_imlib(a, strip, 0, 0, 100, 0));
    EXPECT_TRUE(log.contains("assertion `x_unit > 0' failed."));
  }
  EXPECT_EQ(a->num_frames, 0u);
  EXPECT_TRUE(vorla_animator_append_frames_from_imlib(a, strip, 2, 3, 100, 25));
  EXPECT_EQ(a->num_frames, 4u);
  gdk_imlib_destroy_image(strip);
}

TEST_F(AnimatorTest, StripFramesShowTheirOwnBand) {
  VorlaAnimator *a = shown(0);
  GdkImlibImage *strip = bands(100, 10, 25, 4);
  // Shown at 20 x 20 each: the strip is rendered at 80 x 20 and cut.
  EXPECT_TRUE(vorla_animator_append_frames_from_imlib_at_size(a, strip, 0, 0, 100, 25, 20, 20));
  gdk_imlib_destroy_image(strip);
  ASSERT_EQ(a->num_frames, 4u);
  for (guint i = 0; i < 4; ++i) {
    vorla_animator_goto_frame(a, i);
    EXPECT_EQ(shown_colour(a), kColours[i]) << "frame " << i;
  }
}

// The whole strip is rendered at the frame count times the frame width:
// a width whose product passes the integers gives no frames, not frames
// of a size the rendered strip does not have.
TEST_F(AnimatorTest, AStripTooWideToRenderIsRefused) {
  VorlaAnimator *a = animator(0);
  GdkImlibImage *strip = bands(100, 10, 25, 4);
  for (guint width : {0x40000001u, 0xc0000001u})
    EXPECT_FALSE(
        vorla_animator_append_frames_from_imlib_at_size(a, strip, 0, 0, 100, 25, width, 10))
        << "width " << width;
  gdk_imlib_destroy_image(strip);
  EXPECT_EQ(a->num_frames, 0u);
}

// A size the image library cannot render gives no frame: a frame
// without a picture could never be drawn.
TEST_F(AnimatorTest, AFrameThatCannotBeRenderedIsRefused) {
  VorlaAnimator *a = animator(0);
  GdkImlibImage *im = bands(20, 20, 20, 1);
  EXPECT_FALSE(vorla_animator_append_frame_from_imlib_at_size(a, im, 0, 0, 100, 50000, 50000));
  gdk_imlib_destroy_image(im);

  gchar *dir = g_dir_make_tmp("vorla-animator-XXXXXX", nullptr);
  ASSERT_NE(dir, nullptr);
  gchar *file = g_build_filename(dir, "frame.png", nullptr);
  GdkPixbuf *picture = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, 20, 20);
  gdk_pixbuf_fill(picture, 0xff0000ff);
  ASSERT_TRUE(gdk_pixbuf_save(picture, file, "png", nullptr, NULL));
  g_object_unref(picture);
  EXPECT_FALSE(vorla_animator_append_frame_from_file_at_size(a, file, 0, 0, 100, 50000, 50000));
  EXPECT_EQ(a->num_frames, 0u);
  // The same file at a size that renders is a frame.
  EXPECT_TRUE(vorla_animator_append_frame_from_file_at_size(a, file, 0, 0, 100, 10, 10));
  EXPECT_EQ(a->num_frames, 1u);
  g_unlink(file);
  g_rmdir(dir);
  g_free(file);
  g_free(dir);
}

// An X pixmap has at most 32767 pixels a side, and the server ends the
// program that asks for a longer one: an animator requested longer than
// that composes its frames in pictures of the longest side there is, and
// goes on playing.
TEST_F(AnimatorTest, ASizeBeyondTheLongestPictureComposesInTheLongest) {
  const guint sizes[][2] = {{40000, 10}, {10, 40000}, {G_MAXINT, 10}};
  for (const auto &size : sizes) {
    SCOPED_TRACE(testing::Message() << size[0] << " x " << size[1]);
    vorla_test::LogCapture log;
    GtkWidget *w = vorla_animator_new_with_size(size[0], size[1]);
    VorlaAnimator *a = VORLA_ANIMATOR(w);
    GdkImlibImage *im = bands(20, 20, 20, 1, 0);
    EXPECT_TRUE(vorla_animator_append_frame_from_imlib(a, im, 0, 0, 100));
    gdk_imlib_destroy_image(im);
    // The window is kept small: GDK makes no window of the animator's
    // size.
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_widget_set_size_request(window_, 100, 100);
    gtk_container_add(GTK_CONTAINER(window_), w);
    gtk_widget_show_all(window_);
    vorla_animator_start(a);
    process_events();
    time_.advance_ms(100);
    process_events();
    gdk_flush();
    process_events();
    EXPECT_EQ(vorla_animator_get_status(a), VORLA_ANIMATOR_STATUS_RUNNING);
    for (const vorla_test::LogRecord &r : log.records())
      ADD_FAILURE() << r.domain << ": " << r.message;
    gtk_widget_destroy(window_);
    window_ = nullptr;
  }
}

TEST_F(AnimatorTest, StartWithoutFramesStaysStopped) {
  VorlaAnimator *a = animator(0);
  vorla_animator_start(a);
  EXPECT_EQ(vorla_animator_get_status(a), VORLA_ANIMATOR_STATUS_STOPPED);
  EXPECT_TRUE(time_.timeouts().empty());
}

TEST_F(AnimatorTest, DrawsTheCurrentFrameOverTheParent) {
  VorlaAnimator *a = shown(3);
  EXPECT_EQ(shown_colour(a), kColours[0]);
  vorla_animator_goto_frame(a, 2);
  EXPECT_EQ(shown_colour(a), kColours[2]);
  vorla_animator_start(a);
  time_.advance_ms(100);
  EXPECT_EQ(shown_colour(a), kColours[0]);
}

// On another display, on a screen of another depth, the frames the image
// layer rendered for the default screen are drawn there all the same.
TEST_F(AnimatorTest, OnAnotherDisplayItDrawsItsFramesThere) {
  screen_ = vorla_test::second_display_screen();
  vorla_test::XErrors errors;
  LogCapture log;
  VorlaAnimator *a = shown(3);
  EXPECT_EQ(shown_colour(a), kColours[0]);
  vorla_animator_goto_frame(a, 2);
  EXPECT_EQ(shown_colour(a), kColours[2]);
  EXPECT_EQ(errors.seen(gdk_screen_get_display(screen_)), 0);
  EXPECT_EQ(log.count(GLogLevelFlags(G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING)), 0u);
}

// Around a frame smaller than the animator the parent's background shows,
// in the colours the parent has now: a new background given to the parent
// alone, or a new state, is shown at the next draw.
TEST_F(AnimatorTest, AroundTheFrameTheParentsNewBackgroundShows) {
  VorlaAnimator *a = shown(0);
  GdkImlibImage *im = bands(10, 10, 10, 1, 0);
  ASSERT_TRUE(vorla_animator_append_frame_from_imlib(a, im, 0, 0, 100));
  gdk_imlib_destroy_image(im);
  const GdkColor blue = {0, 0, 0, 0xffff}, green = {0, 0, 0xffff, 0};
  gtk_widget_modify_bg(window_, GTK_STATE_NORMAL, &blue);
  gtk_widget_modify_bg(window_, GTK_STATE_INSENSITIVE, &green);
  EXPECT_EQ(shown_colour(a), 0x0000ffu);
  gtk_widget_set_sensitive(window_, FALSE);
  EXPECT_EQ(shown_colour(a), 0x00ff00u);
}

// X takes positions of 16 bits: a frame's offset beyond them would wrap
// round into the picture. A frame placed that far off shows nothing of
// itself; the first frame, placed at the picture, still shows.
TEST_F(AnimatorTest, AFrameOffsetBeyondXsPositionsStaysOffThePicture) {
  VorlaAnimator *a = shown(1);
  const gint offsets[][2] = {{65536, 0}, {0, 65536}, {-65536, 0}, {G_MININT, G_MAXINT}};
  guint frame = 1;
  for (const auto &offset : offsets) {
    SCOPED_TRACE(testing::Message() << offset[0] << ", " << offset[1]);
    GdkImlibImage *im = bands(20, 20, 20, 1, 1);
    ASSERT_TRUE(vorla_animator_append_frame_from_imlib(a, im, offset[0], offset[1], 100));
    gdk_imlib_destroy_image(im);
    vorla_animator_goto_frame(a, frame++);
    EXPECT_NE(shown_colour(a), kColours[1]);
  }
  vorla_animator_goto_frame(a, 0);
  EXPECT_EQ(shown_colour(a), kColours[0]);
}

TEST_F(AnimatorTest, DestroyRemovesTheFrameTimeout) {
  VorlaAnimator *a = shown(3);
  vorla_animator_start(a);
  ASSERT_EQ(time_.timeouts().size(), 1u);
  gtk_widget_destroy(window_);
  window_ = nullptr;
  EXPECT_TRUE(time_.timeouts().empty());
}

// A program holding the animator after its window closed: the destroy let
// its frames go, and it takes no new ones, so starting it leaves no frame
// timeout behind for an animator that is gone.
TEST_F(AnimatorTest, HeldPastItsDestroyTakesNoFrameAndRunsNoTimeout) {
  VorlaAnimator *a = shown(2);
  g_object_ref(a);
  gtk_widget_destroy(window_);
  window_ = nullptr;
  ASSERT_EQ(a->num_frames, 0u);
  struct Row {
    const char *call;
    gboolean (*run)(VorlaAnimator *, GdkImlibImage *);
  } rows[] = {
      {"append_frame_from_imlib",
       [](VorlaAnimator *an, GdkImlibImage *im) {
         return vorla_animator_append_frame_from_imlib(an, im, 0, 0, 100);
       }},
      {"append_frames_from_imlib",
       [](VorlaAnimator *an, GdkImlibImage *im) {
         return vorla_animator_append_frames_from_imlib(an, im, 0, 0, 100, 10);
       }},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.call);
    GdkImlibImage *im = bands(20, 20, 10, 2);
    EXPECT_FALSE(row.run(a, im));
    gdk_imlib_destroy_image(im);
    EXPECT_EQ(a->num_frames, 0u);
    vorla_animator_start(a);
    EXPECT_EQ(vorla_animator_get_status(a), VORLA_ANIMATOR_STATUS_STOPPED);
    EXPECT_TRUE(time_.timeouts().empty());
  }
  gtk_widget_destroy(GTK_WIDGET(a));
  g_object_unref(a);
}

TEST_F(AnimatorTest, ChecksItsArguments) {
  VorlaAnimator *a = animator(2);
  LogCapture log;
  vorla_animator_goto_frame(a, 2);
  EXPECT_TRUE(log.contains("assertion `frame_number < animator->num_frames' failed."));
  EXPECT_FALSE(vorla_animator_append_frame_from_file(a, "/nonexistent/frame.png", 0, 0, 10));
  EXPECT_FALSE(vorla_animator_append_frame_from_file(a, nullptr, 0, 0, 10));
  EXPECT_TRUE(log.contains("assertion `name != NULL' failed."));
  EXPECT_DOUBLE_EQ(vorla_animator_get_playback_speed(nullptr), -1.0);
  EXPECT_EQ(a->num_frames, 2u);
}

TEST_F(AnimatorTest, UnknownLoopTypeEndsTheProcess) {
  VorlaAnimator *a = animator(2);
  // As a C program may store it: 7 is none of the enumeration's values.
  int seven = 7;
  memcpy(&a->loop_type, &seven, sizeof seven);
  vorla_animator_goto_frame(a, 1);
  EXPECT_DEATH(vorla_animator_advance(a, 1), "Unknown VorlaAnimatorLoopType 7");
}

}  // namespace
