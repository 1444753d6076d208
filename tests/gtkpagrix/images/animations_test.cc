// Animations and alpha-channel images in a real widget: a three-frame GIF
// with delays 10, 20 and 30 ms and each disposal method, played on a test
// clock and read back from the window; loop counts and freezing; an alpha
// PNG over the body colour and over a body image.

#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <utility>
#include <vector>

#include "image-buffer.h"
#include "image-fixtures.h"
#include "pagrix-fixture.h"
#include "pagrix-images.h"
#include "second-display.h"
#include "x-test.h"

namespace {

using pagrix_test::GifFrame;
using pagrix_test::pixel_at;
using pagrix_test::PngSpec;
using pagrix_test::Rgb;
using pagrix_test::Shown;
using pagrix_test::TempDir;

// A clock the test advances: each armed timer waits in a list with its
// delay, and firing the next one runs it as GLib would.
struct Timer {
  guint id;
  guint delay;
  GSourceFunc fn;
  gpointer data;
};
std::vector<Timer> timers;
guint next_id = 1;

guint fake_add(guint delay, GSourceFunc fn, gpointer data) {
  timers.push_back({next_id, delay, fn, data});
  return next_id++;
}

gboolean fake_remove(guint id) {
  for (size_t i = 0; i < timers.size(); i++)
    if (timers[i].id == id) {
      timers.erase(timers.begin() + long(i));
      return TRUE;
    }
  return FALSE;
}

// Runs the one pending timer; its delay, or 0 when none was pending.
guint fire() {
  if (timers.empty()) return 0;
  Timer t = timers.front();
  timers.erase(timers.begin());
  t.fn(t.data);
  return t.delay;
}

class Animations : public ::testing::Test {
 protected:
  void SetUp() override {
    timers.clear();
    pagrix_set_animation_clock(fake_add, fake_remove);
  }
  void TearDown() override { pagrix_set_animation_clock(nullptr, nullptr); }
  TempDir dir;
};

const std::vector<Rgb> kPalette = {{255, 255, 255}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};

GifFrame square(int x, int y, int size, uint8_t colour, int delay, int dispose) {
  GifFrame f;
  f.x = x;
  f.y = y;
  f.width = f.height = size;
  f.pixels.assign(size_t(size * size), colour);
  f.delay = delay;
  f.dispose = dispose;
  return f;
}

struct Look {
  guint32 centre, corner, edge;  // (10,10), (2,2), (18,18) of the image
};

Look look(Shown &s, PagrixWidgetImage *img) {
  GdkPixbuf *pic = s.picture();
  const PagrixLayoutWord &w = img->owner->words[0];
  int x = w.x - s.html->scroll_x, y = w.y - s.html->scroll_y;
  Look l = {pixel_at(pic, x + 10, y + 10), pixel_at(pic, x + 2, y + 2),
            pixel_at(pic, x + 18, y + 18)};
  g_object_unref(pic);
  return l;
}

// What the image shows once the server has drawn it (a loaded machine may
// deliver an exposure late): the expected look, or the last one seen.
Look look_for(Shown &s, PagrixWidgetImage *img, const Look &want) {
  Look l = look(s, img);
  for (int i = 0;
       i < 100 && (l.centre != want.centre || l.corner != want.corner || l.edge != want.edge);
       i++) {
    g_usleep(10000);
    l = look(s, img);
  }
  return l;
}

TEST_F(Animations, FramesPlayWithTheirDelaysAndDisposals) {
  // Red all over, left in place; a green square, restored to the
  // background; a blue corner, restored to what it covered.
  std::string gif = pagrix_test::make_gif(
      20, 20, kPalette,
      {square(0, 0, 20, 1, 1, 1), square(5, 5, 10, 2, 2, 2), square(0, 0, 6, 3, 3, 3)}, 2);
  std::string path = dir.file("anim.gif", gif);
  Shown s(200, 100, "<body bgcolor=white><img src=\"" + path + "\"></body>");
  PagrixWidgetImage *img = s.html->images;
  ASSERT_NE(nullptr, img);
  ASSERT_NE(nullptr, img->owner);
  const PagrixLayoutWord &word = img->owner->words[0];
  ASSERT_TRUE(
      s.wait_drawn(word.x - s.html->scroll_x + 10, word.y - s.html->scroll_y + 10, 0xFF0000));
  ASSERT_TRUE(img->options & WIMG_ANIMATED);
  ASSERT_EQ(3, img->frame_total);
  EXPECT_EQ(2, img->loop_count);
  EXPECT_TRUE(img->options & WIMG_STATE_PIXMAP);
  ASSERT_EQ(1u, timers.size()) << "the first frame was shown and the next one armed";
  Look first = look_for(s, img, {0xFF0000, 0xFF0000, 0xFF0000});
  EXPECT_EQ(0xFF0000u, first.centre);
  EXPECT_EQ(0xFF0000u, first.corner);
  struct {
    guint delay;  // the delay of the frame shown before this one
    Look seen;
  } steps[] = {
      {10, {0x00FF00, 0xFF0000, 0xFF0000}},  // the green square over red
      {20, {0xFFFFFF, 0x0000FF, 0xFF0000}},  // square gone to the background, blue corner
      {30, {0xFF0000, 0xFF0000, 0xFF0000}},  // corner restored, red again
      {10, {0x00FF00, 0xFF0000, 0xFF0000}},  // the second loop
      {20, {0xFFFFFF, 0x0000FF, 0xFF0000}},
  };
  for (auto &step : steps) {
    SCOPED_TRACE(step.delay);
    EXPECT_EQ(step.delay, fire());
    Look l = look_for(s, img, step.seen);
    EXPECT_EQ(step.seen.centre, l.centre);
    EXPECT_EQ(step.seen.corner, l.corner);
    EXPECT_EQ(step.seen.edge, l.edge);
  }
  // The second loop has shown its last frame: no timer is left, and the
  // image stays as it was composed last.
  EXPECT_EQ(0u, fire());
  EXPECT_FALSE(img->options & WIMG_ANIMATED);
  EXPECT_TRUE(timers.empty());
  EXPECT_EQ(2, img->current_loop);
  gtk_widget_queue_draw(s.widget);
  Look still = look_for(s, img, {0xFFFFFF, 0x0000FF, 0xFF0000});
  EXPECT_EQ(0xFFFFFFu, still.centre);
  EXPECT_EQ(0x0000FFu, still.corner);
}

TEST_F(Animations, FreezingStopsAndThawingGoesOn) {
  std::string gif = pagrix_test::make_gif(
      20, 20, kPalette, {square(0, 0, 20, 1, 1, 1), square(0, 0, 20, 2, 1, 1)}, 0);
  Shown s(200, 100, "<body bgcolor=white><img src=\"" + dir.file("a.gif", gif) + "\"></body>");
  PagrixWidgetImage *img = s.html->images;
  ASSERT_NE(nullptr, img->owner);
  const PagrixLayoutWord &word = img->owner->words[0];
  ASSERT_TRUE(
      s.wait_drawn(word.x - s.html->scroll_x + 10, word.y - s.html->scroll_y + 10, 0xFF0000));
  ASSERT_TRUE(img->options & WIMG_ANIMATED);
  EXPECT_EQ(0, img->loop_count) << "loops forever";
  EXPECT_FALSE(img->options & WIMG_STATE_PIXMAP) << "full frames left in place need no state";
  gtk_pagrix_set_freeze_animations(s.html, 1);
  int frame = img->current_frame;
  fire();
  EXPECT_EQ(frame, img->current_frame);
  EXPECT_TRUE(timers.empty());
  EXPECT_EQ(0u, img->timer);
  gtk_pagrix_set_freeze_animations(s.html, 0);
  EXPECT_EQ(1u, timers.size());
  EXPECT_NE(frame, img->current_frame) << "the due frame was shown on thawing";
  for (int i = 0; i < 10; i++) fire();
  EXPECT_TRUE(img->options & WIMG_ANIMATED);
  EXPECT_EQ(1u, timers.size());
}

// Between two frames the current one is the next to show; an exposure
// repaints the frame on show, not the next one ahead of its time.
TEST_F(Animations, ExposureBetweenFramesShowsTheFrameOnShow) {
  std::string gif = pagrix_test::make_gif(
      20, 20, kPalette, {square(0, 0, 20, 1, 5, 1), square(0, 0, 20, 2, 5, 1)}, 0);
  Shown s(200, 100, "<body bgcolor=white><img src=\"" + dir.file("b.gif", gif) + "\"></body>");
  PagrixWidgetImage *img = s.html->images;
  ASSERT_NE(nullptr, img->owner);
  const PagrixLayoutWord &word = img->owner->words[0];
  int x = word.x - s.html->scroll_x + 10, y = word.y - s.html->scroll_y + 10;
  ASSERT_TRUE(s.wait_drawn(x, y, 0xFF0000));
  EXPECT_EQ(50u, fire());
  ASSERT_TRUE(s.wait_drawn(x, y, 0x00FF00));
  for (int i = 0; i < 3; i++) {
    gdk_window_invalidate_rect(s.html->work_area->window, nullptr, FALSE);
    Shown::settle();
    EXPECT_EQ(0x00FF00u, s.colour_at(x, y)) << "exposure " << i;
  }
}

// Thawing is no exposure: an animation in view goes on wherever the
// last exposure was.
TEST_F(Animations, ThawingGoesOnAfterAnExposureElsewhere) {
  std::string gif = pagrix_test::make_gif(
      20, 20, kPalette, {square(0, 0, 20, 1, 1, 1), square(0, 0, 20, 2, 1, 1)}, 0);
  std::string doc = "<body bgcolor=white><img src=\"" + dir.file("c.gif", gif) + "\">";
  for (int i = 0; i < 12; i++) doc += "<p>line " + std::to_string(i);
  Shown s(200, 300, doc + "</body>");
  PagrixWidgetImage *img = s.html->images;
  ASSERT_NE(nullptr, img->owner);
  const PagrixLayoutWord &word = img->owner->words[0];
  ASSERT_TRUE(
      s.wait_drawn(word.x - s.html->scroll_x + 10, word.y - s.html->scroll_y + 10, 0xFF0000));
  gtk_pagrix_set_freeze_animations(s.html, 1);
  fire();
  ASSERT_TRUE(timers.empty());
  // A small exposure well below the image.
  GdkRectangle below = {0, 260, 50, 20};
  gdk_window_invalidate_rect(s.html->work_area->window, &below, FALSE);
  Shown::settle();
  ASSERT_GT(s.html->paint_y, word.y + img->height);
  int frame = img->current_frame;
  gtk_pagrix_set_freeze_animations(s.html, 0);
  EXPECT_NE(frame, img->current_frame) << "the due frame was shown on thawing";
  EXPECT_EQ(1u, timers.size());
}

// An animation runs only while its widget shows it: hidden or unrealized,
// the frame that falls due waits (no timer stays armed, nothing advances);
// shown again, the next exposure shows it and the animation goes on.
TEST_F(Animations, AHiddenWidgetPausesItsAnimation) {
  struct Case {
    const char *name;
    void (*leave)(Shown &);
    void (*come_back)(Shown &);
  } cases[] = {
      {"hidden", [](Shown &s) { gtk_widget_hide(s.widget); },
       [](Shown &s) { gtk_widget_show(s.widget); }},
      {"window hidden", [](Shown &s) { gtk_widget_hide(s.window); },
       [](Shown &s) { gtk_widget_show(s.window); }},
      {"unrealized",
       [](Shown &s) {
         gtk_widget_hide(s.window);
         gtk_widget_unrealize(s.window);
       },
       [](Shown &s) { gtk_widget_show(s.window); }},
  };
  std::string gif = pagrix_test::make_gif(
      20, 20, kPalette,
      {square(0, 0, 20, 1, 1, 1), square(0, 0, 20, 2, 1, 1), square(0, 0, 20, 3, 1, 1)}, 0);
  std::string path = dir.file("hidden.gif", gif);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    timers.clear();
    Shown s(200, 100, "<body bgcolor=white><img src=\"" + path + "\"></body>");
    PagrixWidgetImage *img = s.html->images;
    ASSERT_NE(nullptr, img);
    ASSERT_NE(nullptr, img->owner);
    const PagrixLayoutWord &word = img->owner->words[0];
    int x = word.x - s.html->scroll_x + 10, y = word.y - s.html->scroll_y + 10;
    ASSERT_TRUE(s.wait_drawn(x, y, 0xFF0000));
    ASSERT_EQ(1u, timers.size());
    c.leave(s);
    Shown::settle();
    for (int i = 0; i < 3 && !timers.empty(); i++) fire();
    EXPECT_TRUE(timers.empty()) << "no timer runs while nothing is shown";
    EXPECT_EQ(0u, img->timer);
    int frame = img->current_frame;
    c.come_back(s);
    for (int i = 0; i < 100 && !GTK_WIDGET_MAPPED(s.html->work_area); i++) Shown::settle();
    Shown::settle();
    ASSERT_EQ(1u, timers.size()) << "shown again, the animation goes on";
    EXPECT_NE(frame, img->current_frame) << "the frame due was shown";
    // The frame shown is the one before the current.
    guint32 colours[] = {0xFF0000, 0x00FF00, 0x0000FF};
    EXPECT_TRUE(s.wait_drawn(x, y, colours[(img->current_frame + 2) % 3]));
    fire();
    EXPECT_TRUE(s.wait_drawn(x, y, colours[(img->current_frame + 2) % 3]));
    EXPECT_EQ(1u, timers.size());
  }
}

// Two uses of one composing animation share the picture its frames are
// composed in. One that comes into view after the other has played on
// takes up the frame the other shows: neither shows a mixture of frames
// no step of the animation shows, and from then on both show alike.
TEST_F(Animations, TwoUsesOfOneAnimationShowItAlike) {
  // Red all over; a green corner and then a blue one, each restored to
  // what it covered: no step shows both corners.
  std::string gif = pagrix_test::make_gif(
      20, 20, kPalette,
      {square(0, 0, 20, 1, 1, 1), square(0, 0, 10, 2, 1, 3), square(10, 10, 10, 3, 1, 3)}, 0);
  std::string path = dir.file("twice.gif", gif);
  std::string img = "<img src=\"" + path + "\">";
  std::string doc = "<body bgcolor=white>" + img;
  Shown s(200, 60, doc + "<p>line<p>" + img + "</body>");
  PagrixWidgetImage *first = s.html->images, *second = first ? first->next : nullptr;
  ASSERT_NE(nullptr, second);
  ASSERT_TRUE(second->options & WIMG_COPY);
  ASSERT_NE(nullptr, first->owner);
  ASSERT_NE(nullptr, second->owner);
  ASSERT_TRUE(first->options & WIMG_STATE_PIXMAP);
  ASSERT_GT(second->owner->words[0].y - s.html->scroll_y, s.html->work_height + 10)
      << "the second use starts out of view";
  auto corners = [&](PagrixWidgetImage *use) {
    const PagrixLayoutWord &w = use->owner->words[0];
    int x = w.x - s.html->scroll_x, y = w.y - s.html->scroll_y;
    return std::make_pair(s.colour_at(x + 5, y + 5), s.colour_at(x + 15, y + 15));
  };
  const std::pair<guint32, guint32> steps[] = {
      {0xFF0000, 0xFF0000}, {0x00FF00, 0xFF0000}, {0xFF0000, 0x0000FF}};
  auto is_step = [&](std::pair<guint32, guint32> seen) {
    for (const auto &step : steps)
      if (seen == step) return true;
    return false;
  };
  ASSERT_TRUE(s.wait_drawn(first->owner->words[0].x - s.html->scroll_x + 5,
                           first->owner->words[0].y - s.html->scroll_y + 5, 0xFF0000));
  ASSERT_EQ(1u, timers.size());
  fire();  // the first use shows the green corner
  s.allocate(200, 200);
  ASSERT_LE(second->owner->words[0].y + 20 - s.html->scroll_y, s.html->work_height);
  for (int round = 0; round < 4; round++) {
    SCOPED_TRACE(round);
    Shown::settle();
    auto a = corners(first), b = corners(second);
    EXPECT_TRUE(is_step(a)) << std::hex << a.first << " " << a.second;
    EXPECT_TRUE(is_step(b)) << std::hex << b.first << " " << b.second;
    EXPECT_EQ(a, b) << "both uses show the same step";
    EXPECT_EQ(2u, timers.size());
    // One step of each use's timer.
    fire();
    Shown::settle();
    a = corners(first);
    b = corners(second);
    EXPECT_TRUE(is_step(a)) << std::hex << a.first << " " << a.second;
    EXPECT_TRUE(is_step(b)) << std::hex << b.first << " " << b.second;
    fire();
  }
}

// The animation is as large as its logical screen, whatever part of it
// the first frame covers: that frame shows at its place inside it, over
// the background, and later frames show around it.
TEST_F(Animations, AFirstFrameSmallerThanTheScreenShowsAtItsPlace) {
  struct Case {
    const char *name;
    int transparent;  // of the first frame, whose pixel (0, 0) it colours
  } cases[] = {{"opaque", -1}, {"with a transparent colour", 3}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    GifFrame f0 = square(5, 5, 10, 1, 1, 1);
    f0.transparent = c.transparent;
    f0.pixels[0] = c.transparent >= 0 ? guint8(c.transparent) : 1;
    std::string gif = pagrix_test::make_gif(20, 20, kPalette, {f0, square(0, 0, 4, 2, 1, 1)}, 0);
    Shown s(200, 100,
            "<body bgcolor=white><img src=\"" + dir.file("small.gif", gif) + "\"></body>");
    PagrixWidgetImage *img = s.html->images;
    ASSERT_NE(nullptr, img);
    ASSERT_NE(nullptr, img->owner);
    EXPECT_EQ(20, img->width);
    EXPECT_EQ(20, img->height);
    Look first = look_for(s, img, {0xFF0000, 0xFFFFFF, 0xFFFFFF});
    EXPECT_EQ(0xFF0000u, first.centre);
    EXPECT_EQ(0xFFFFFFu, first.corner);
    EXPECT_EQ(0xFFFFFFu, first.edge);
    const PagrixLayoutWord &w = img->owner->words[0];
    EXPECT_EQ(c.transparent >= 0 ? 0xFFFFFFu : 0xFF0000u,
              s.colour_at(w.x - s.html->scroll_x + 5, w.y - s.html->scroll_y + 5));
    fire();
    Look next = look_for(s, img, {0xFF0000, 0x00FF00, 0xFFFFFF});
    EXPECT_EQ(0xFF0000u, next.centre);
    EXPECT_EQ(0x00FF00u, next.corner);
    EXPECT_EQ(0xFFFFFFu, next.edge);
  }
}

// A first frame restored to what it covered gives back the background
// the animation starts on, in every loop.
TEST_F(Animations, AFirstFrameRestoredToPreviousLeavesTheBackground) {
  std::string gif = pagrix_test::make_gif(20, 20, kPalette,
                                          {square(5, 5, 10, 2, 1, 3), square(0, 0, 4, 1, 1, 1)}, 0);
  Shown s(200, 100, "<body bgcolor=white><img src=\"" + dir.file("first.gif", gif) + "\"></body>");
  PagrixWidgetImage *img = s.html->images;
  ASSERT_NE(nullptr, img);
  ASSERT_NE(nullptr, img->owner);
  ASSERT_TRUE(img->options & WIMG_STATE_PIXMAP);
  Look first = look_for(s, img, {0x00FF00, 0xFFFFFF, 0xFFFFFF});
  ASSERT_EQ(0x00FF00u, first.centre);
  for (int loop = 0; loop < 2; loop++) {
    SCOPED_TRACE(loop);
    EXPECT_EQ(10u, fire());
    Look l = look_for(s, img, {0xFFFFFF, 0xFF0000, 0xFFFFFF});
    EXPECT_EQ(0xFFFFFFu, l.centre) << "the first frame is gone";
    EXPECT_EQ(0xFF0000u, l.corner);
    EXPECT_EQ(10u, fire());
    l = look_for(s, img, {0x00FF00, 0xFF0000, 0xFFFFFF});
    EXPECT_EQ(0x00FF00u, l.centre);
  }
}

// Whole frames left in place, each with a transparent colour of its own:
// what a frame lets through is what the frames before it left, on the
// screen and after any exposure alike.
TEST_F(Animations, TransparentColoursChangingBetweenFramesShowWhatLiesBehind) {
  auto halves = [](uint8_t left, uint8_t right, int transparent) {
    GifFrame f = square(0, 0, 20, left, 1, 1);
    for (int row = 0; row < 20; row++)
      for (int col = 10; col < 20; col++) f.pixels[size_t(row * 20 + col)] = right;
    f.transparent = transparent;
    return f;
  };
  // Red all over; the right half blue (the left transparent); the left
  // half green (the right transparent, the colour the left was before).
  std::string gif = pagrix_test::make_gif(
      20, 20, kPalette, {square(0, 0, 20, 1, 1, 1), halves(2, 3, 2), halves(2, 3, 3)}, 0);
  Shown s(200, 100, "<body bgcolor=white><img src=\"" + dir.file("tr.gif", gif) + "\"></body>");
  PagrixWidgetImage *img = s.html->images;
  ASSERT_NE(nullptr, img);
  ASSERT_NE(nullptr, img->owner);
  const PagrixLayoutWord &w = img->owner->words[0];
  int x = w.x - s.html->scroll_x, y = w.y - s.html->scroll_y;
  ASSERT_TRUE(s.wait_drawn(x + 5, y + 10, 0xFF0000));
  const std::pair<guint32, guint32> steps[] = {{0xFF0000, 0x0000FF}, {0x00FF00, 0x0000FF}};
  for (const auto &step : steps) {
    fire();
    for (int exposed = 0; exposed < 2; exposed++) {
      SCOPED_TRACE(exposed ? "exposed" : "drawn");
      if (exposed) gdk_window_invalidate_rect(s.html->work_area->window, nullptr, TRUE);
      EXPECT_TRUE(s.wait_drawn(x + 5, y + 10, step.first))
          << std::hex << s.colour_at(x + 5, y + 10);
      EXPECT_TRUE(s.wait_drawn(x + 15, y + 10, step.second))
          << std::hex << s.colour_at(x + 15, y + 10);
    }
  }
}

// An animation whose file ends inside its last frame plays the frames
// before it, wherever the file is cut.
TEST_F(Animations, ACutLastFrameLeavesTheFramesBefore) {
  std::vector<GifFrame> frames = {square(0, 0, 20, 1, 1, 1), square(0, 0, 20, 2, 1, 1)};
  std::string two = pagrix_test::make_gif(20, 20, kPalette, frames, 0);
  frames.push_back(square(0, 0, 20, 3, 1, 1));
  std::string three = pagrix_test::make_gif(20, 20, kPalette, frames, 0);
  // The two files agree up to the third frame (and the trailer of the
  // first).
  size_t start = two.size() - 1;
  ASSERT_EQ(two.substr(0, start), three.substr(0, start));
  for (size_t cut = start + 1; cut < three.size() - 1; cut += 3) {
    SCOPED_TRACE(cut);
    timers.clear();
    std::string name = "cut" + std::to_string(cut) + ".gif";
    Shown s(
        200, 100,
        "<body bgcolor=white><img src=\"" + dir.file(name, three.substr(0, cut)) + "\"></body>");
    PagrixWidgetImage *img = s.html->images;
    ASSERT_NE(nullptr, img);
    ASSERT_NE(nullptr, img->owner);
    ASSERT_TRUE(img->options & WIMG_ANIMATED);
    ASSERT_GE(img->frame_total, 2);
    const PagrixLayoutWord &w = img->owner->words[0];
    int x = w.x - s.html->scroll_x + 10, y = w.y - s.html->scroll_y + 10;
    EXPECT_TRUE(s.wait_drawn(x, y, 0xFF0000));
    fire();
    EXPECT_TRUE(s.wait_drawn(x, y, 0x00FF00));
    for (int i = 2; i < img->frame_total; i++) fire();
    fire();
    EXPECT_TRUE(s.wait_drawn(x, y, 0xFF0000)) << "round again";
    EXPECT_EQ(1u, timers.size());
  }
}

// Shown far smaller than its frames, an animation whose frames shrink to
// nothing still plays the frames it can show, without a warning.
TEST_F(Animations, FramesScaledToNothingAreLeftOut) {
  vorla_test::LogCapture logs;
  std::string gif = pagrix_test::make_gif(
      20, 20, kPalette,
      {square(0, 0, 20, 1, 1, 1), square(5, 5, 5, 2, 1, 3), square(0, 0, 20, 3, 1, 2)}, 0);
  Shown s(200, 100,
          "<body bgcolor=white><img src=\"" + dir.file("tiny.gif", gif) +
              "\" width=2 height=2 border=0></body>");
  PagrixWidgetImage *img = s.html->images;
  ASSERT_NE(nullptr, img);
  ASSERT_NE(nullptr, img->owner);
  EXPECT_TRUE(img->options & WIMG_ANIMATED);
  for (int i = 0; i < 7; i++) {
    fire();
    Shown::settle();
  }
  EXPECT_EQ(1u, timers.size());
  for (const vorla_test::LogRecord &r : logs.records())
    if (r.level & (G_LOG_LEVEL_WARNING | G_LOG_LEVEL_CRITICAL))
      ADD_FAILURE() << r.domain << ": " << r.message;
}

// An animation of two small frames scaled by the document to 8000 x 8000:
// its first frame and the picture that keeps what the frames leave would
// take 256M bytes each in the server; no picture beyond the bound of
// scaled pictures is made for it, and the widget goes on.
TEST_F(Animations, AScaledAnimationOfHundredsOfMegabytesMakesNoPicture) {
  std::string gif = pagrix_test::make_gif(
      100, 100, kPalette, {square(0, 0, 1, 1, 1, 1), square(50, 50, 1, 2, 1, 1)}, 0);
  Shown s(200, 100,
          "<body bgcolor=white><img src=\"" + dir.file("wide.gif", gif) +
              "\" width=8000 height=8000></body>");
  PagrixWidgetImage *img = s.html->images;
  ASSERT_NE(nullptr, img);
  int width = 0, height = 0;
  if (img->pixmap) gdk_drawable_get_size(img->pixmap, &width, &height);
  EXPECT_LE(gint64(width) * height, gint64(1) << 24);
  for (int i = 0; i < img->frame_total; i++)
    if (img->frames[i].pixmap) {
      gdk_drawable_get_size(img->frames[i].pixmap, &width, &height);
      EXPECT_LE(gint64(width) * height, gint64(1) << 24) << i;
    }
  fire();
  Shown::settle();
}

// A frame an FLG file places beyond what X coordinates hold lies off the
// picture: it does not come back inside it where the coordinates wrap.
TEST_F(Animations, FramesFarOffThePictureStayOff) {
  for (int offset : {65536 + 5, -65536 + 5, 1 << 30}) {
    SCOPED_TRACE(offset);
    timers.clear();
    pagrix_test::FlgFrame f0{20, 20};
    pagrix_test::FlgFrame f1{10, 10};
    f1.x = offset;
    std::string flg = pagrix_test::flg_file(pagrix_test::flg_payload({f0, f1}, 0), 0);
    Shown s(200, 100,
            "<body bgcolor=white><img src=\"" + dir.file("far.flg", flg) + "\" border=0></body>");
    PagrixWidgetImage *img = s.html->images;
    ASSERT_NE(nullptr, img);
    ASSERT_NE(nullptr, img->owner);
    ASSERT_TRUE(img->options & WIMG_ANIMATED);
    ASSERT_EQ(1u, timers.size());
    const PagrixLayoutWord &w = img->owner->words[0];
    int x = w.x - s.html->scroll_x, y = w.y - s.html->scroll_y;
    GdkPixbuf *before = s.picture();
    fire();
    GdkPixbuf *after = s.picture();
    int changed = 0;
    for (int dy = 0; dy < 20; dy++)
      for (int dx = 0; dx < 20; dx++)
        if (pixel_at(before, x + dx, y + dy) != pixel_at(after, x + dx, y + dy)) changed++;
    g_object_unref(before);
    g_object_unref(after);
    EXPECT_EQ(0, changed) << "pixels of the picture the far frame changed";
  }
}

// A frame without a delay, or with a negative one (an FLG delay past the
// largest signed number), is shown for 50 ms, not for the shortest time
// a timer waits.
TEST_F(Animations, FramesWithoutAUsableDelayShowFor50Milliseconds) {
  pagrix_test::FlgFrame f0{20, 20}, f1{20, 20}, f2{20, 20};
  f0.timeout = 0;
  f1.timeout = -1;
  f2.timeout = int(0x80000000u);
  std::string flg = pagrix_test::flg_file(pagrix_test::flg_payload({f0, f1, f2}, 0), 0);
  Shown s(200, 100,
          "<body bgcolor=white><img src=\"" + dir.file("delays.flg", flg) + "\" border=0></body>");
  PagrixWidgetImage *img = s.html->images;
  ASSERT_NE(nullptr, img);
  ASSERT_TRUE(img->options & WIMG_ANIMATED);
  ASSERT_EQ(1u, timers.size());
  for (int i = 0; i < 3; i++) EXPECT_EQ(50u, fire()) << "frame " << i;
}

// Whatever ends the images of a document, or their animations, no frame
// timer is left pending for an image the widget no longer holds.
TEST_F(Animations, NoFrameTimerOutlivesItsImage) {
  struct Case {
    const char *name;
    void (*act)(Shown &);
  } cases[] = {
      {"new document",
       [](Shown &s) {
         gtk_pagrix_source(s.html, "<body>text</body>");
         Shown::settle();
       }},
      {"images freed",
       [](Shown &s) {
         PagrixImageFreeAllImages(s.widget);
         Shown::settle();
       }},
      {"reformatted", [](Shown &s) { s.allocate(150, 100); }},
      {"replaced by a still image",
       [](Shown &s) {
         std::string text = pagrix_test::make_xpm(20, 20, {"#ff00ff"}, std::vector<int>(400, 0));
         PagrixImageInfo *still =
             PagrixImageDefaultProc(s.widget, const_cast<char *>("still.xpm"),
                                    reinterpret_cast<unsigned char *>(&text[0]), int(text.size()));
         EXPECT_EQ(PAGRIX_IMAGE_STATUS_DONE,
                   PagrixImageReplace(s.widget, s.html->images->info, still));
         Shown::settle();
       }},
      {"destroyed while held",
       [](Shown &s) {
         gtk_widget_destroy(s.widget);
         Shown::settle();
       }},
  };
  std::string gif = pagrix_test::make_gif(
      20, 20, kPalette, {square(0, 0, 20, 1, 1, 1), square(5, 5, 10, 2, 1, 2)}, 0);
  std::string path = dir.file("outlive.gif", gif);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    timers.clear();
    Shown s(200, 100,
            "<body bgcolor=white><img src=\"" + path + "\"> <img src=\"" + path + "\"></body>");
    ASSERT_NE(nullptr, s.html->images);
    ASSERT_NE(nullptr, s.html->images->next);
    ASSERT_TRUE(s.wait_drawn(s.html->images->owner->words[0].x - s.html->scroll_x + 10,
                             s.html->images->owner->words[0].y - s.html->scroll_y + 10, 0xFF0000));
    ASSERT_EQ(2u, timers.size());
    // The widget may be destroyed: its record stays readable.
    GtkWidget *held = GTK_WIDGET(g_object_ref(s.widget));
    c.act(s);
    for (int i = 0; i < 6 && !timers.empty(); i++) {
      bool held_by_widget = false;
      for (PagrixWidgetImage *img = s.html->images; img; img = img->next)
        if (img == timers.front().data) held_by_widget = true;
      ASSERT_TRUE(held_by_widget) << "a timer for an image gone";
      fire();
      Shown::settle();
    }
    g_object_unref(held);
  }
}

// A frame restored to the background shows the body image as the page
// around the image shows it: its tiles line up with the document's.
TEST_F(Animations, ARestoredBackgroundLinesUpWithTheBodyTiles) {
  // Tiles of 8 by 8, red columns 0 to 3 and blue 4 to 7.
  GifFrame stripes = square(0, 0, 8, 1, 0, 1);
  for (int row = 0; row < 8; row++)
    for (int col = 4; col < 8; col++) stripes.pixels[size_t(row * 8 + col)] = 3;
  std::string tile = pagrix_test::make_gif(8, 8, kPalette, {stripes});
  // Red all over; a green square restored to the background; a small
  // white corner.
  std::string gif = pagrix_test::make_gif(
      20, 20, kPalette,
      {square(0, 0, 20, 1, 1, 1), square(2, 2, 12, 2, 1, 2), square(16, 16, 4, 0, 1, 1)}, 0);
  // Text before the image moves it off the tiles' grid.
  Shown s(300, 100,
          "<body bgcolor=white background=\"" + dir.file("tile.gif", tile) + "\">abc <img src=\"" +
              dir.file("d.gif", gif) + "\"></body>");
  PagrixWidgetImage *img = s.html->images;
  while (img && !(img->options & WIMG_ANIMATED)) img = img->next;
  ASSERT_NE(nullptr, img);
  ASSERT_NE(nullptr, img->owner);
  ASSERT_TRUE(img->options & WIMG_STATE_PIXMAP);
  const PagrixLayoutWord &word = img->owner->words[0];
  int x = word.x - s.html->scroll_x, y = word.y - s.html->scroll_y;
  ASSERT_TRUE(s.wait_drawn(x + 10, y + 10, 0xFF0000));
  EXPECT_EQ(10u, fire());
  ASSERT_TRUE(s.wait_drawn(x + 10, y + 10, 0x00FF00));
  EXPECT_EQ(10u, fire());
  ASSERT_TRUE(s.wait_drawn(x + 18, y + 18, 0xFFFFFF));
  // Along a row of the restored square: the tile's colour at each
  // document column.
  for (int dx = 2; dx < 14; dx++) {
    guint32 want = (word.x + dx) % 8 < 4 ? 0xFF0000 : 0x0000FF;
    EXPECT_EQ(want, s.colour_at(x + dx, y + 5)) << "column " << word.x + dx;
  }
}

// Shown at twice its size, an animation scales the offsets and sizes of
// its frames; it needs a state pixmap only while some frame covers less
// than the image or disposes otherwise than by staying.
TEST_F(Animations, TwiceTheSizeScalesTheFrames) {
  struct Case {
    std::vector<GifFrame> frames;
    bool state;
  } cases[] = {
      {{square(0, 0, 20, 1, 1, 1), square(5, 5, 10, 2, 1, 1)}, true},
      // A whole frame keeps its disposal only on a screen with a
      // transparent colour.
      {{square(0, 0, 20, 1, 1, 1), square(0, 0, 20, 2, 1, 2)}, true},
      {{square(0, 0, 20, 1, 1, 1), square(0, 0, 20, 2, 1, 1)}, false},
  };
  cases[1].frames[0].transparent = 0;
  int n = 0;
  for (const Case &c : cases) {
    std::string name = "twice" + std::to_string(n++) + ".gif";
    std::string path = dir.file(name, pagrix_test::make_gif(20, 20, kPalette, c.frames, 0));
    Shown s(200, 100, "<body bgcolor=white><img src=\"" + path + "\" width=40 height=40></body>");
    PagrixWidgetImage *img = s.html->images;
    ASSERT_NE(nullptr, img);
    ASSERT_TRUE(img->options & WIMG_ANIMATED) << name;
    ASSERT_EQ(2, img->frame_total) << name;
    EXPECT_EQ(c.state, (img->options & WIMG_STATE_PIXMAP) != 0) << name;
    EXPECT_EQ(40, img->width) << name;
    EXPECT_EQ(40, img->frames[0].width) << name;
    EXPECT_EQ(2 * c.frames[1].x, img->frames[1].x) << name;
    EXPECT_EQ(2 * c.frames[1].y, img->frames[1].y) << name;
    EXPECT_EQ(2 * c.frames[1].width, img->frames[1].width) << name;
    EXPECT_EQ(2 * c.frames[1].height, img->frames[1].height) << name;
    int w = 0, h = 0;
    gdk_drawable_get_size(img->frames[1].pixmap, &w, &h);
    EXPECT_EQ(2 * c.frames[1].width, w) << name;
    EXPECT_EQ(2 * c.frames[1].height, h) << name;
  }
}

TEST_F(Animations, FramesBeyondTheScreenAreCutOrSkipped) {
  std::vector<GifFrame> frames = {square(0, 0, 20, 1, 0, 1), square(12, 12, 16, 2, 0, 1),
                                  square(30, 0, 4, 3, 7, 1)};
  std::string gif = pagrix_test::make_gif(20, 20, kPalette, frames, 1, true);
  PagrixImageBuffer ib = pagrix_test::buffer_of(gif, "cut.gzf");
  ib.type = PagrixIMAGE_TYPE_GZF_ANIM_LOOP;
  PagrixImageInfo *info = readGifAnimation(nullptr, &ib);
  ASSERT_NE(nullptr, info);
  EXPECT_EQ(3, info->frame_count);
  PagrixImageInfo *cut = info->next_frame, *skipped = cut->next_frame;
  EXPECT_EQ(8, cut->width);
  EXPECT_EQ(8, cut->height);
  EXPECT_TRUE(skipped->options & PagrixIMAGE_SKIP_FRAME);
  EXPECT_EQ(70, skipped->timeout);
  EXPECT_EQ(50, info->timeout) << "no delay: 50 ms";
  // Later frames draw with the first frame's global colours.
  EXPECT_EQ(0u, cut->color_count);
  EXPECT_EQ(3u, info->color_count);
  _PagrixFreeImageInfo(nullptr, info);
}

// The frames of a GZF animation, read as the built-in loader reads them.
PagrixImageInfo *read_animation(std::string gif, const char *name) {
  PagrixImageBuffer ib = pagrix_test::buffer_of(gif, name);
  ib.type = PagrixIMAGE_TYPE_GZF_ANIM;
  return readGifAnimation(nullptr, &ib);
}

// Without a widget the frames keep to the colour limit of the process-wide
// image settings, as single images do.
TEST_F(Animations, FramesWithoutAWidgetKeepToTheSettingsColourLimit) {
  PagrixImageConfig cfg = {};
  cfg.flags = 0x10;
  cfg.color_count = 2;
  GifFrame four;
  four.width = four.height = 4;
  for (int i = 0; i < 16; i++) four.pixels.push_back(uint8_t(i % 4));
  std::string gif =
      pagrix_test::make_gif(4, 4, kPalette, {four, square(0, 0, 4, 1, 1, 1)}, -1, true);
  _PAGRIXIMAGE_CFG = &cfg;
  PagrixImageInfo *info = read_animation(gif, "limit.gzf");
  _PAGRIXIMAGE_CFG = nullptr;
  ASSERT_NE(nullptr, info);
  EXPECT_LE(info->color_count, 2u);
  EXPECT_EQ(4u, info->orig_color_count);
  for (int i = 0; i < 16; i++) EXPECT_LT(info->data[i], info->color_count) << i;
  _PagrixFreeImageInfo(nullptr, info);
}

// Frames whose own two-colour table is smaller than the indices they use:
// every index stays inside the colours the frame is drawn with (its own,
// or the first frame's global ones), so no pixel value is read past them.
TEST_F(Animations, IndicesBeyondAFramesOwnTableStayInsideItsColours) {
  GifFrame first = square(0, 0, 4, 0, 1, 1), second = square(0, 0, 4, 0, 1, 1);
  first.local = second.local = {{255, 0, 0}, {0, 0, 255}};
  for (int i = 0; i < 16; i++) {
    first.pixels[size_t(i)] = uint8_t(i % 6);
    second.pixels[size_t(i)] = uint8_t(15 - i);
  }
  GifFrame third = square(0, 0, 4, 2, 1, 1);  // global colours
  PagrixImageInfo *info = read_animation(
      pagrix_test::make_gif(4, 4, kPalette, {first, second, third}, -1, true), "small.gzf");
  ASSERT_NE(nullptr, info);
  ASSERT_EQ(3, info->frame_count);
  int i = 0;
  for (PagrixImageInfo *f = info; f; f = f->next_frame, i++) {
    guint32 colours = f->color_count ? f->color_count : info->color_count;
    ASSERT_GT(colours, 0u) << "frame " << i;
    for (int p = 0; p < f->width * f->height; p++)
      ASSERT_LT(guint32(f->data[p]), colours) << "frame " << i << " pixel " << p;
  }
  _PagrixFreeImageInfo(nullptr, info);
}

// The colour a frame's pixel is drawn with: the frame's own colours, or
// the first frame's for a frame without.
Rgb drawn(const PagrixImageInfo *first, const PagrixImageInfo *f, int p) {
  const PagrixImageInfo *c = f->color_count ? f : first;
  int k = f->data[p];
  return Rgb{uint8_t(c->reds[k]), uint8_t(c->greens[k]), uint8_t(c->blues[k])};
}

// A first frame with colours of its own, then frames with the global
// ones (the same indices, and one more): the later frames show the
// global colours, the first its own.
TEST_F(Animations, LaterFramesKeepTheGlobalColoursAfterAnOwnColouredFirst) {
  GifFrame first = square(0, 0, 4, 0, 1, 1), second = square(0, 0, 4, 0, 1, 1),
           third = square(0, 0, 4, 0, 1, 1);
  first.local = {{255, 0, 0}, {0, 255, 0}};
  first.pixels[1] = 1;
  second.pixels[1] = 1;  // white and red of the global table
  third.pixels[1] = 3;   // white and blue
  PagrixImageInfo *info = read_animation(
      pagrix_test::make_gif(4, 4, kPalette, {first, second, third}, -1, true), "own.gzf");
  ASSERT_NE(nullptr, info);
  ASSERT_EQ(3, info->frame_count);
  PagrixImageInfo *f2 = info->next_frame, *f3 = f2->next_frame;
  auto same = [](Rgb a, Rgb b) { return a.r == b.r && a.g == b.g && a.b == b.b; };
  EXPECT_TRUE(same(Rgb{255, 0, 0}, drawn(info, info, 0)));
  EXPECT_TRUE(same(Rgb{0, 255, 0}, drawn(info, info, 1)));
  EXPECT_TRUE(same(Rgb{255, 255, 255}, drawn(info, f2, 0)));
  EXPECT_TRUE(same(Rgb{255, 0, 0}, drawn(info, f2, 1)));
  EXPECT_TRUE(same(Rgb{255, 255, 255}, drawn(info, f3, 0)));
  EXPECT_TRUE(same(Rgb{0, 0, 255}, drawn(info, f3, 1)));
  _PagrixFreeImageInfo(nullptr, info);
}

// Frames whose colours are reduced keep their transparent index on the
// colour the transparent pixels were reduced to, so that scaling, which
// rebuilds a frame's clip bitmap from that index, still leaves them out.
// A two-frame GZF animation 16 x 3 whose sixteen colours are light greys
// but for the transparent one, black, read for a widget that quantizes to
// four colours. Row 0 uses the colours in order, rows 1 and 2 colour 15.
PagrixImageInfo *reduced_animation(GtkWidget *widget, int transparent) {
  std::vector<uint8_t> pixels;
  for (int x = 0; x < 16; x++) pixels.push_back(uint8_t(x));
  pixels.resize(48, 15);
  GTK_PAGRIX(widget)->max_image_colors = 4;
  GTK_PAGRIX(widget)->dithering = 4;  // quantize, not dither
  std::vector<Rgb> pal;
  for (int i = 0; i < 16; i++) {
    uint8_t v = uint8_t(i == transparent ? 0 : 100 + i * 10);
    pal.push_back({v, v, v});
  }
  GifFrame f;
  f.width = 16;
  f.height = int(pixels.size() / 16);
  f.pixels = pixels;
  f.transparent = transparent;
  f.delay = 1;
  std::string gif = pagrix_test::make_gif(f.width, f.height, pal, {f, f}, -1, true);
  PagrixImageBuffer ib = pagrix_test::buffer_of(gif, "reduced.gzf");
  ib.type = PagrixIMAGE_TYPE_GZF_ANIM;
  return readGifAnimation(widget, &ib);
}

// Reduced frames keep their transparent pixels, and only those, when
// scaled. Row 0 uses the colours in order; rows 1 and 2, most of the
// frame, are colour 15. Black colour 15 transparent is kept apart by the
// reduction; black colour 1 transparent shares a box with the darker
// greys, and its pixels get an index of their own.
TEST_F(Animations, ReducedTransparentFramesKeepTheirClipWhenScaled) {
  vorla_test::use_x_server(100, 24);
  GtkWidget *widget = gtk_pagrix_new();
  g_object_ref_sink(widget);
  struct {
    int transparent;
    int x0, x1, rows, full;  // the scaled clip's clear pixels
    bool kept_apart;
  } cases[] = {{15, 30, 32, 2, 2, true}, {1, 2, 4, 2, 6, false}};
  for (const auto &k : cases) {
    SCOPED_TRACE("transparent colour " + std::to_string(k.transparent));
    PagrixImageInfo *info = reduced_animation(widget, k.transparent);
    ASSERT_NE(nullptr, info);
    ASSERT_EQ(2, info->frame_count);
    int i = 0;
    for (PagrixImageInfo *fr = info; fr; fr = fr->next_frame, i++) {
      const PagrixImageInfo *c = fr->color_count ? fr : info;
      ASSERT_NE(nullptr, fr->clip) << "frame " << i;
      ASSERT_GE(fr->transparent_index, 0) << "frame " << i;
      ASSERT_LT(fr->transparent_index, int(c->color_count)) << "frame " << i;
      EXPECT_EQ(fr->transparent_index, fr->data[k.transparent]) << "frame " << i;
      if (k.kept_apart) {
        ASSERT_LE(c->color_count, 4u) << "frame " << i;
        EXPECT_EQ(fr->transparent_index, fr->data[47]) << "frame " << i;
        EXPECT_EQ(0, c->reds[fr->transparent_index]) << "frame " << i;
      } else {
        EXPECT_NE(fr->transparent_index, fr->data[0]) << "frame " << i;
      }
      // Twice the size.
      scaleImage(fr, 32, 6);
      for (int y = 0; y < 6; y++)
        for (int x = 0; x < 32; x++) {
          bool clear = y >= k.full || (y < k.rows && x >= k.x0 && x < k.x1);
          bool set = fr->clip[y * 4 + x / 8] & (1 << (x % 8));
          EXPECT_EQ(!clear, set) << "frame " << i << " pixel " << x << "," << y;
        }
    }
    _PagrixFreeImageInfo(nullptr, info);
  }
  g_object_unref(widget);
}

/* ------------------------------------------------------------- alpha */

std::string alpha_png(const TempDir &dir) {
  PngSpec s;
  s.width = s.height = 20;
  s.color_type = PNG_COLOR_TYPE_RGB_ALPHA;
  for (int y = 0; y < 20; y++)
    for (int x = 0; x < 20; x++) {
      int a = x < 5 ? 0 : x < 15 ? 128 : 255;
      s.samples.insert(s.samples.end(), {255, 0, 0, uint8_t(a)});
    }
  return dir.file("alpha.png", pagrix_test::make_png(s));
}

// An 8 x 8 green body image.
std::string green_tile(const TempDir &dir) {
  PngSpec tile;
  tile.width = tile.height = 8;
  tile.color_type = PNG_COLOR_TYPE_RGB;
  for (int i = 0; i < 64; i++) tile.samples.insert(tile.samples.end(), {0, 255, 0});
  return dir.file("tile.png", pagrix_test::make_png(tile));
}

bool near(guint32 c, int r, int g, int b) {
  return abs(int(c >> 16) - r) < 24 && abs(int((c >> 8) & 0xFF) - g) < 24 &&
         abs(int(c & 0xFF) - b) < 24;
}

// Half the image's red over a background of one other primary: both well
// present (the blend is made with the image's gamma), nothing of the third.
bool half(guint32 c, int other_shift, int none_shift) {
  int red = int(c >> 16), other = int((c >> other_shift) & 0xFF),
      none = int((c >> none_shift) & 0xFF);
  return red > 100 && red < 220 && other > 100 && other < 220 && none < 24;
}

// Along the middle row of the shown alpha PNG: the background (of the
// colour given) where it is clear, half red over it where it is half
// clear, and red where it is opaque.
void expect_blend(Shown &s, PagrixWidgetImage *img, guint32 background, int other_shift,
                  int none_shift) {
  const PagrixLayoutWord &w = img->owner->words[0];
  int x = w.x - s.html->scroll_x, y = w.y - s.html->scroll_y + 10;
  ASSERT_TRUE(s.wait_drawn(x + 18, y, 0xFF0000));
  EXPECT_TRUE(s.wait_drawn(x + 2, y, background));
  auto blended = [&](guint32 c) { return half(c, other_shift, none_shift); };
  EXPECT_TRUE(s.wait_until(x + 10, y, blended));
  GdkPixbuf *pic = s.picture();
  EXPECT_TRUE(blended(pixel_at(pic, x + 10, y))) << std::hex << pixel_at(pic, x + 10, y);
  EXPECT_TRUE(near(pixel_at(pic, x + 18, y), 255, 0, 0)) << std::hex << pixel_at(pic, x + 18, y);
  g_object_unref(pic);
}

TEST(AlphaImages, BlendWithTheBodyColour) {
  TempDir dir;
  std::string png = alpha_png(dir);
  Shown s(200, 100, "<body bgcolor=\"#0000ff\"><img src=\"" + png + "\" border=0></body>");
  PagrixWidgetImage *img = s.html->images;
  ASSERT_NE(nullptr, img);
  EXPECT_FALSE(img->options & WIMG_AWAITS_CREATION);
  ASSERT_NE(nullptr, img->pixmap);
  expect_blend(s, img, 0x0000FF, 0, 8);
}

TEST(AlphaImages, BlendWithTheBodyImage) {
  TempDir dir;
  std::string png = alpha_png(dir);
  std::string bg = green_tile(dir);
  Shown s(200, 100,
          "<body bgcolor=\"#0000ff\" background=\"" + bg + "\"><img src=\"" + png +
              "\" border=0></body>");
  PagrixWidgetImage *img = nullptr;
  for (PagrixWidgetImage *i = s.html->images; i; i = i->next)
    if (i->owner) img = i;
  ASSERT_NE(nullptr, img);
  ASSERT_NE(nullptr, s.html->body_image);
  expect_blend(s, img, 0x00FF00, 8, 0);
}

// A handler told of the blending of an alpha-channel image may hand the
// widget another picture for that image: the blend stops there, and the
// replacement is shown.
TEST(AlphaImages, AHandlerOfTheBlendMayReplaceTheImage) {
  TempDir dir;
  std::string png = alpha_png(dir);
  std::string bg = green_tile(dir);
  Shown s(200, 100, "<body background=\"" + bg + "\"><img src=\"" + png + "\" border=0></body>");
  PagrixWidgetImage *img = nullptr;
  for (PagrixWidgetImage *i = s.html->images; i; i = i->next)
    if (i->owner) img = i;
  ASSERT_NE(nullptr, img);
  ASSERT_NE(nullptr, s.html->body_image);
  static PagrixWidgetImage *replacing;
  replacing = img;
  g_signal_connect(
      s.html, "anchor_track",
      G_CALLBACK(+[](GtkPagrix *html, PagrixAnchorCallbackInfo *info, gpointer) {
        if (!replacing || !info->href || !strstr(info->href, "processing alpha")) return;
        std::string text = pagrix_test::make_xpm(20, 20, {"#ff00ff"}, std::vector<int>(400, 0));
        PagrixImageInfo *magenta =
            PagrixImageDefaultProc(GTK_WIDGET(html), const_cast<char *>("magenta.xpm"),
                                   reinterpret_cast<unsigned char *>(&text[0]), int(text.size()));
        PagrixImageReplace(GTK_WIDGET(html), std::exchange(replacing, nullptr)->info, magenta);
      }),
      nullptr);
  // Over a body image every layout blends the image again.
  PagrixRedisplay(s.widget);
  Shown::settle();
  EXPECT_EQ(nullptr, replacing) << "the handler ran";
  ASSERT_NE(nullptr, img->info);
  EXPECT_STREQ("magenta.xpm", img->info->url);
  const PagrixLayoutWord &w = img->owner->words[0];
  EXPECT_TRUE(s.wait_drawn(w.x - s.html->scroll_x + 2, w.y - s.html->scroll_y + 10, 0xFF00FF));
  EXPECT_TRUE(s.wait_drawn(w.x - s.html->scroll_x + 18, w.y - s.html->scroll_y + 10, 0xFF00FF));
}

// An animation whose widget moves to another screen of its display, of
// another depth, plays on there from the frames its record keeps, the
// file gone by then: each frame is drawn, without a warning of GDK or an
// X error.
TEST_F(Animations, MovedToAnotherScreenItPlaysThere) {
  GdkDisplay *display = vorla_test::second_display();
  std::string path =
      dir.file("moved.gif",
               pagrix_test::make_gif(20, 20, kPalette,
                                     {square(0, 0, 20, 1, 1, 1), square(0, 0, 20, 2, 2, 1)}, 0));
  vorla_test::XErrors errors;
  vorla_test::LogCapture logs;
  GtkWidget *window = vorla_test::window_on(gdk_display_get_screen(display, 0), 200, 100);
  GtkPagrix *html = GTK_PAGRIX(gtk_pagrix_new());
  gtk_widget_set_size_request(GTK_WIDGET(html), 200, 100);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(html));
  gtk_pagrix_source(html, ("<body bgcolor=white><img src=\"" + path + "\"></body>").c_str());
  auto settle = [display] {
    for (int i = 0; i < 3; i++) {
      gdk_display_sync(display);
      while (gtk_events_pending()) gtk_main_iteration();
      gdk_window_process_all_updates();
    }
  };
  // The colour at the image's centre, once it is the one wanted.
  auto centre = [&](guint32 want) {
    guint32 seen = 0;
    for (int i = 0; i < 100 && seen != want; i++) {
      settle();
      PagrixWidgetImage *img = html->images;
      if (!img || !img->owner || !GTK_WIDGET_MAPPED(html->work_area)) continue;
      const PagrixLayoutWord &w = img->owner->words[0];
      GdkPixbuf *pic = gdk_pixbuf_get_from_drawable(
          nullptr, html->work_area->window, gtk_widget_get_colormap(html->work_area),
          w.x - html->scroll_x + 10, w.y - html->scroll_y + 10, 0, 0, 1, 1);
      seen = pic ? pixel_at(pic, 0, 0) : 0;
      if (pic) g_object_unref(pic);
      if (seen != want) g_usleep(10000);
    }
    return seen;
  };
  gtk_widget_show_all(window);
  EXPECT_EQ(0xFF0000u, centre(0xFF0000));
  g_unlink(path.c_str());
  gtk_window_set_screen(GTK_WINDOW(window), gdk_display_get_screen(display, 1));
  // A screen of 16 bits keeps these colours whole.
  EXPECT_EQ(0xFF0000u, centre(0xFF0000));
  fire();
  EXPECT_EQ(0x00FF00u, centre(0x00FF00));
  fire();
  EXPECT_EQ(0xFF0000u, centre(0xFF0000));
  gtk_widget_destroy(window);
  settle();
  EXPECT_EQ(0, errors.seen(display));
  for (const vorla_test::LogRecord &r : logs.records())
    if (r.level & (G_LOG_LEVEL_WARNING | G_LOG_LEVEL_CRITICAL))
      ADD_FAILURE() << r.domain << ": " << r.message;
}

}  // namespace
