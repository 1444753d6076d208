// The progressive loading contexts: the delay table, the buffer requests
// and their answers, the ring with suspend, continue and kill, the end
// procedure's calls; and images that arrive from a slow source shown row
// by row in a real widget, read back from the window.

#include <gtest/gtest.h>
#include <string.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>
#include <set>

#include "debug-file.h"
#include "image-fixtures.h"
#include "pagrix-debug.h"
#include "pagrix-fixture.h"
#include "pagrix-images.h"
#include "pagrix-plc.h"
#include "plc-feeder.h"
#include "x-test.h"

namespace {

using pagrix_test::GifFrame;
using pagrix_test::pixel_at;
using pagrix_test::Rgb;
using pagrix_test::Shown;

TEST(PLCDelay, FollowsTheShareOfActiveContexts) {
  struct {
    int current, active, count, expected;
  } rows[] = {
      {200, 1, 4, 250},   // p = 25: longer
      {200, 4, 4, 100},   // all active: halved
      {200, 0, 4, 300},   // none active: half again
      {200, 2, 4, 200},   // half: unchanged
      {8, 4, 4, 5},       // never below the minimum
      {900, 0, 3, 1000},  // nor above the maximum
  };
  for (auto &r : rows)
    EXPECT_EQ(r.expected, pagrix_plc_next_delay(r.current, r.active, r.count, 5, 1000))
        << r.current << " " << r.active << "/" << r.count;
}

/* ------------------------------------------------ requests, no widget */

struct Script {
  std::vector<int> answers;  // byte counts, or the negative answers
  std::vector<guint32> received, min_bytes, max_bytes;
  size_t next = 0;
  guint32 resize_to = 4096;
};

int scripted(PagrixProgressStream *s, unsigned char *buffer) {
  auto *sc = static_cast<Script *>(s->user_data);
  sc->received.push_back(s->received);
  sc->min_bytes.push_back(s->min_bytes);
  sc->max_bytes.push_back(s->max_bytes);
  int a = sc->next < sc->answers.size() ? sc->answers[sc->next++] : 0;
  if (a == PAGRIX_PLC_RESIZE) s->max_bytes = sc->resize_to;
  if (a > 0) memset(buffer, 'x', size_t(a < int(s->max_bytes) ? a : int(s->max_bytes)));
  return a;
}

PLC *scripted_context(Script *sc) {
  PLC *plc = pagrix_plc_new(nullptr, nullptr, "scripted", scripted, nullptr);
  plc->user_data = sc;
  plc->object_ready = 1;  // past the header: consumed bytes are dropped
  return plc;
}

TEST(PLCRequests, ResizeAnswerShrinksTheBuffersAndAsksAgain) {
  Script sc;
  sc.answers = {100, PAGRIX_PLC_RESIZE, 50};
  PLC *plc = scripted_context(&sc);
  ASSERT_EQ(1, _PLCDataRequest(plc));
  guint8 sink[30];
  ASSERT_EQ(30u, _PLCReadOK(plc, sink, 30));
  EXPECT_EQ(70u, plc->unread);
  ASSERT_EQ(1, _PLCDataRequest(plc));
  EXPECT_EQ(4096, plc->request_size);
  EXPECT_EQ(4096u, plc->buffer_size);
  // The 70 unread bytes are asked for again, at once.
  ASSERT_EQ(3u, sc.received.size());
  EXPECT_EQ(100u, sc.received[1]);
  EXPECT_EQ(30u, sc.received[2]);
  EXPECT_EQ(80u, plc->received);
  EXPECT_EQ(50u, plc->unread);
  pagrix_plc_free(plc);
}

TEST(PLCRequests, ZeroResizeAndExcessDeliveryWarn) {
  pagrix_test::DebugFile log;
  Script sc;
  sc.answers = {PAGRIX_PLC_RESIZE, 5000};
  sc.resize_to = 0;
  PLC *plc = scripted_context(&sc);
  EXPECT_EQ(0, _PLCDataRequest(plc));
  EXPECT_NE(std::string::npos,
            log.text().find("It requested me to crash\n    myself by resizing my "
                            "PLC buffers to zero!"));
  EXPECT_EQ(2048, plc->request_size);
  EXPECT_EQ(1, _PLCDataRequest(plc));
  EXPECT_NE(std::string::npos,
            log.text().find("Received 5000 bytes while 2048 is maximally allowed. Excess  data "
                            "ignored."));
  EXPECT_EQ(2048u, plc->unread);
  pagrix_plc_free(plc);
}

TEST(PLCRequests, AnswersSetTheStatus) {
  struct {
    int answer, status, data_status;
  } rows[] = {{PAGRIX_PLC_NO_DATA, PLC_SUSPEND, -1},
              {PAGRIX_PLC_END, PLC_COMPLETE, 0},
              {-2, PLC_ABORT, -2},
              {-7, PLC_ABORT, -2}};
  for (auto &r : rows) {
    Script sc;
    sc.answers = {r.answer};
    PLC *plc = scripted_context(&sc);
    EXPECT_EQ(0, _PLCDataRequest(plc));
    EXPECT_EQ(r.status, plc->status) << r.answer;
    EXPECT_EQ(r.data_status, plc->data_status) << r.answer;
    pagrix_plc_free(plc);
  }
}

// A read needing more than the buffers hold after a small resize grows
// them rather than asking for zero bytes without end.
TEST(PLCRequests, ReadLargerThanTheBuffersStillCompletes) {
  Script sc;
  sc.answers = {PAGRIX_PLC_RESIZE, 100, 100, 100};
  sc.resize_to = 100;
  PLC *plc = scripted_context(&sc);
  guint8 block[255];
  EXPECT_EQ(255u, _PLCReadOK(plc, block, 255));
  for (guint32 m : sc.max_bytes) EXPECT_GT(m, 0u);
  pagrix_plc_free(plc);
}

/* ------------------------------------------------------ in a widget */

// What the application does from inside one of its procedures.
enum class Act { Nothing, Kill, Destroy, NewDocument, Replace };

// A slow source: each read hands over at most `piece` bytes, and every
// other read has nothing yet.
struct Source {
  std::string data;
  size_t piece = 200;
  bool gaps = true;  // every other read has nothing yet
  int reads = 0;
  std::vector<std::pair<gpointer, int>> ends;  // (data, finished), kind 2 as (NULL, -1)
  PagrixImageInfo *info = nullptr;             // the latest of infos
  std::vector<PagrixImageInfo *> infos;
  // Done once, at read number act_at or at the first end of an image.
  Act act = Act::Nothing;
  int act_at = 0;
  bool act_in_end = false;
  bool act_in_ring_end = false;  // instead when the ring's end is told of
  GtkPagrix *html = nullptr;
  PagrixImageInfo *replaced = nullptr;  // the info Act::Replace replaced
};

Source *source = nullptr;

void act_now(Source *src) {
  switch (std::exchange(src->act, Act::Nothing)) {
    case Act::Kill: PagrixImageProgressiveKill(GTK_WIDGET(src->html)); break;
    case Act::Destroy: gtk_widget_destroy(GTK_WIDGET(src->html)); break;
    case Act::NewDocument: gtk_pagrix_source(src->html, "<img src=\"next.gzf\">"); break;
    case Act::Replace: {
      // Another picture for the image whose load reads now (the head).
      std::string text = pagrix_test::make_xpm(40, 40, {"#ff00ff"}, std::vector<int>(40 * 40, 0));
      GtkWidget *widget = GTK_WIDGET(src->html);
      PagrixImageInfo *magenta =
          PagrixImageDefaultProc(widget, const_cast<char *>("magenta.xpm"),
                                 reinterpret_cast<unsigned char *>(&text[0]), int(text.size()));
      auto *info = static_cast<PagrixImageInfo *>(src->html->plc_ring->private_data);
      src->replaced = info;
      EXPECT_LE(PAGRIX_IMAGE_STATUS_RELAYOUT, PagrixImageReplace(widget, info, magenta));
      break;
    }
    case Act::Nothing: break;
  }
}

PagrixImageInfo *progressive_proc(GtkWidget *, char *, gpointer) {
  auto *info =
      static_cast<PagrixImageInfo *>(__wzl_calloc(1, sizeof(PagrixImageInfo), __FILE__, __LINE__));
  info->options = PagrixIMAGE_PROGRESSIVE | PagrixIMAGE_SCALABLE;
  info->user_data = source;
  source->info = info;
  source->infos.push_back(info);
  return info;
}

int slow_read(PagrixProgressStream *s, unsigned char *buffer) {
  auto *src = static_cast<Source *>(s->user_data);
  if (++src->reads == src->act_at && !src->act_in_end) act_now(src);
  if (src->reads % 2 == 0 && src->gaps) return PAGRIX_PLC_NO_DATA;
  if (s->received >= src->data.size()) return PAGRIX_PLC_END;
  size_t n = std::min({src->piece, size_t(s->max_bytes), src->data.size() - s->received});
  memcpy(buffer, src->data.data() + s->received, n);
  return int(n);
}

void slow_end(PagrixProgressStream *s, gpointer data, int kind, guint8 finished) {
  if (kind == 2) {
    EXPECT_EQ(nullptr, s);
    source->ends.push_back({data, -1});
    if (source->act_in_ring_end) act_now(source);
    return;
  }
  source->ends.push_back({data, finished});
  if (source->act_in_end) act_now(source);
}

class Progressive : public ::testing::Test {
 protected:
  void SetUp() override { source = &src; }
  void TearDown() override {
    for (PagrixImageInfo *info : src.infos) _PagrixFreeImageInfo(nullptr, info);
    source = nullptr;
  }
  // A shown widget whose images come from the slow source; the cycler's
  // timer is kept from firing so the test runs each step itself.
  std::unique_ptr<Shown> show(int width, int height, const std::string &body) {
    auto s = std::make_unique<Shown>(width, height);
    gtk_pagrix_set_image_procs(s->html, progressive_proc, nullptr, slow_read, slow_end);
    gtk_pagrix_set_plc_intervals(s->html, 100000, 200000, 100000);
    gtk_pagrix_source(s->html, body.c_str());
    Shown::settle();
    return s;
  }
  std::unique_ptr<Shown> show_two(size_t piece);
  // Ends the shown widget, which the test held, and frees the infos it
  // showed: a round of a loop over cases is over.
  void let_go(std::unique_ptr<Shown> s, GtkPagrix *html) {
    s.reset();
    g_object_unref(html);
    Shown::settle();
    for (PagrixImageInfo *info : src.infos) _PagrixFreeImageInfo(nullptr, info);
    src.infos.clear();
  }
  static void run_steps(GtkPagrix *html, int n) {
    for (int i = 0; i < n && html->plc_ring; i++) _PagrixPLCCycler(html);
  }
  // Runs steps until the first load in the ring shows its first rows.
  static bool run_until_shown(GtkPagrix *html) {
    for (int i = 0; i < 400 && html->plc_ring && !html->plc_ring->object->image; i++)
      _PagrixPLCCycler(html);
    return html->plc_ring && html->plc_ring->object->image;
  }
  Source src;
};

// Six entries of a 256-colour table, two each of red, green and blue, in
// bands of rows; the entry of a pixel is random, so that the zlib stream
// takes several sub-blocks.
std::string banded_gzf(int w, int h, std::vector<uint8_t> *pixels) {
  std::vector<Rgb> pal(256, Rgb{0, 0, 0});
  pal[7] = pal[8] = {255, 0, 0};
  pal[9] = pal[10] = {0, 255, 0};
  pal[200] = pal[201] = {0, 0, 255};
  pixels->clear();
  guint32 r = 1;
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      r = r * 1103515245u + 12345u;
      int band = y * 3 / h, pick = (r >> 16) & 1;
      pixels->push_back(uint8_t((band == 0 ? 7 : band == 1 ? 9 : 200) + pick));
    }
  GifFrame f;
  f.width = w;
  f.height = h;
  f.pixels = *pixels;
  return pagrix_test::make_gif(w, h, pal, {f}, -1, true);
}

TEST_F(Progressive, ImageAppearsRowByRowAndEndsWithItsColours) {
  std::vector<uint8_t> px;
  src.data = banded_gzf(60, 90, &px);
  src.piece = 40;
  auto s = show(300, 200, "<body bgcolor=white><img src=\"slow.gzf\"></body>");
  ASSERT_EQ(1, s->html->num_plcs);
  PagrixWidgetImage *img = s->html->images;
  ASSERT_NE(nullptr, img);
  // Until the header is in, the image is only its place.
  int shown_rows = 0;
  for (int i = 0; i < 400 && s->html->plc_ring; i++) {
    _PagrixPLCCycler(s->html);
    PLC *plc = s->html->plc_ring;
    if (plc && plc->object->data_pos > 0 && plc->object->data_pos < plc->object->data_size) {
      shown_rows = plc->object->prev_pos / 60;
      break;
    }
  }
  ASSERT_GT(shown_rows, 0);
  const PagrixLayoutWord &word = img->owner->words[0];
  EXPECT_EQ(60, word.width);
  EXPECT_EQ(90, word.height);
  int x = word.x - s->html->scroll_x + 5, y = word.y - s->html->scroll_y;
  EXPECT_TRUE(s->wait_drawn(x, y + 1, 0xFF0000)) << "the first rows are shown";
  GdkPixbuf *pic = s->picture();
  EXPECT_EQ(0xFFFFFFu, pixel_at(pic, x, y + 88)) << "the last rows are not yet";
  g_object_unref(pic);
  run_steps(s->html, 2000);
  ASSERT_EQ(nullptr, s->html->plc_ring);
  EXPECT_TRUE(s->wait_drawn(x, y + 88, 0x0000FF));
  EXPECT_TRUE(s->wait_drawn(x, y + 45, 0x00FF00));
  EXPECT_TRUE(s->wait_drawn(x, y + 1, 0xFF0000));
  // The finished info has the colours that occur, in order of first use.
  PagrixImageInfo *info = src.info;
  EXPECT_FALSE(info->options & PagrixIMAGE_PROGRESSIVE);
  EXPECT_EQ(6u, info->color_count);
  EXPECT_EQ(6u, info->orig_color_count);
  EXPECT_EQ(255, info->reds[0]);
  EXPECT_EQ(255, info->reds[1]);
  EXPECT_EQ(255, info->greens[2]);
  EXPECT_EQ(255, info->blues[5]);
  EXPECT_EQ(PagrixIMAGE_TYPE_GZF, info->type);
  ASSERT_NE(nullptr, info->data);
  EXPECT_EQ(0, info->data[0]);
  EXPECT_GE(info->data[60 * 89], 4);
  // One end call for the image (finished), one for the emptied ring.
  ASSERT_EQ(2u, src.ends.size());
  EXPECT_EQ(gpointer(info), src.ends[0].first);
  EXPECT_EQ(1, src.ends[0].second);
  EXPECT_EQ(-1, src.ends[1].second);
  EXPECT_EQ(0, s->html->num_plcs);
  EXPECT_TRUE(s->html->plc_suspended);
  EXPECT_EQ(s->html->plc_delay, s->html->plc_current_delay);
}

// A file whose indices run past its four-entry colour table: the finished
// info counts every index that occurs, and the colours past the table are
// black (as their pixels were drawn), not bytes read past the table's.
TEST_F(Progressive, IndicesBeyondTheTableEndBlack) {
  GifFrame f;
  f.width = 10;
  f.height = 4;
  for (int i = 0; i < 40; i++) f.pixels.push_back(uint8_t(i % 10));
  src.data = pagrix_test::make_gif(10, 4, std::vector<Rgb>(4, Rgb{255, 255, 255}), {f}, -1, true);
  auto s = show(300, 200, "<body bgcolor=white><img src=\"beyond.gzf\"></body>");
  run_steps(s->html, 2000);
  ASSERT_EQ(nullptr, s->html->plc_ring);
  PagrixImageInfo *info = src.info;
  ASSERT_NE(nullptr, info->reds);
  ASSERT_EQ(10u, info->color_count);
  for (int i = 0; i < 10; i++) {
    int want = i < 4 ? 255 : 0;
    EXPECT_EQ(want, info->reds[i]) << i;
    EXPECT_EQ(want, info->greens[i]) << i;
    EXPECT_EQ(want, info->blues[i]) << i;
  }
  for (int i = 0; i < 40; i++) EXPECT_EQ(i % 10, info->data[i]) << i;
}

// Indices past the table that occur before the table's own take the first
// slots: the table's colours, numbered after them, are still shown and
// handed over as the file gives them.
TEST_F(Progressive, TableColoursAfterIndicesBeyondItKeepTheirColours) {
  int w = 10, h = 30;
  GifFrame f;
  f.width = w;
  f.height = h;
  for (int x = 0; x < w; x++) f.pixels.push_back(uint8_t(x < 6 ? 4 + x : x - 6));
  f.pixels.resize(size_t(w * h), 1);
  std::vector<Rgb> pal = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}};
  src.data = pagrix_test::make_gif(w, h, pal, {f}, -1, true);
  auto s = show(300, 200, "<body bgcolor=white><img src=\"late.gzf\"></body>");
  run_steps(s->html, 2000);
  ASSERT_EQ(nullptr, s->html->plc_ring);
  PagrixImageInfo *info = src.info;
  ASSERT_NE(nullptr, info->reds);
  ASSERT_EQ(10u, info->color_count);
  ASSERT_NE(nullptr, info->data);
  for (int i = 0; i < w * h; i++) {
    int c = info->data[i], index = f.pixels[size_t(i)];
    ASSERT_LT(c, 10) << i;
    Rgb want = index < 4 ? pal[size_t(index)] : Rgb{0, 0, 0};
    ASSERT_EQ(want.r, info->reds[c]) << i;
    ASSERT_EQ(want.g, info->greens[c]) << i;
    ASSERT_EQ(want.b, info->blues[c]) << i;
  }
  const PagrixLayoutWord &word = s->html->images->owner->words[0];
  int x = word.x - s->html->scroll_x, y = word.y - s->html->scroll_y;
  EXPECT_TRUE(s->wait_drawn(x + 3, y + 20, 0x00FF00));
  EXPECT_TRUE(s->wait_drawn(x + 6, y, 0xFF0000));
  EXPECT_TRUE(s->wait_drawn(x + 2, y, 0x000000));
}

// Its size known once it arrived, the image is found again by that size.
TEST_F(Progressive, FinishedImageIsFoundAgainByItsSize) {
  GifFrame f;
  f.width = f.height = 30;
  f.pixels.assign(900, 1);
  src.data = pagrix_test::make_gif(30, 30, std::vector<Rgb>(2, Rgb{0, 0, 255}), {f}, -1, true);
  auto s = show(300, 200, "<img src=\"whole.gzf\">");
  run_steps(s->html, 2000);
  ASSERT_EQ(nullptr, s->html->plc_ring);
  guint16 w = 30, h = 30;
  PagrixWidgetImage *again =
      _PagrixNewImage(s->html, "src=\"whole.gzf\" width=30 height=30", &w, &h);
  ASSERT_NE(nullptr, again);
  EXPECT_TRUE(again->options & WIMG_COPY);
  EXPECT_EQ(1u, src.infos.size()) << "not loaded again";
}

TEST_F(Progressive, ScaledImageKeepsTheTagSize) {
  std::vector<uint8_t> px;
  src.data = banded_gzf(30, 30, &px);
  auto s = show(300, 200, "<body bgcolor=white><img src=\"slow.gzf\" width=60 height=15></body>");
  run_steps(s->html, 2000);
  ASSERT_EQ(nullptr, s->html->plc_ring);
  PagrixWidgetImage *img = s->html->images;
  EXPECT_EQ(60, img->width);
  EXPECT_EQ(15, img->height);
  EXPECT_EQ(30, src.info->width);
  EXPECT_EQ(30, src.info->height);
  const PagrixLayoutWord &word = img->owner->words[0];
  int x = word.x - s->html->scroll_x, y = word.y - s->html->scroll_y;
  // The finished image is drawn by a whole redraw, which may come late.
  EXPECT_TRUE(s->wait_drawn(x + 50, y + 1, 0xFF0000));
  EXPECT_TRUE(s->wait_drawn(x + 50, y + 14, 0x0000FF));
}

// Drawing some rows of an image puts exactly those rows on the screen:
// what the window shows below them is left alone.
TEST_F(Progressive, DrawingRowsTouchesOnlyThoseRows) {
  std::vector<uint8_t> px;
  src.data = banded_gzf(60, 90, &px);
  auto s = show(300, 200, "<body bgcolor=white><img src=\"rows.gzf\"></body>");
  run_steps(s->html, 2000);
  ASSERT_EQ(nullptr, s->html->plc_ring);
  PagrixWidgetImage *img = s->html->images;
  const PagrixLayoutWord &word = img->owner->words[0];
  int x = word.x - s->html->scroll_x + 5, y = word.y - s->html->scroll_y;
  ASSERT_TRUE(s->wait_drawn(x, y + 80, 0x0000FF));
  GdkWindow *win = s->html->work_area->window;
  GdkGC *gc = gdk_gc_new(win);
  GdkColor magenta = {0, 0xFFFF, 0, 0xFFFF};
  gdk_gc_set_rgb_fg_color(gc, &magenta);
  gdk_draw_rectangle(win, gc, TRUE, x - 5, y + 40, 60, 50);
  g_object_unref(gc);
  gdk_display_sync(gdk_display_get_default());
  _PLCDrawImageLines(s->html, img, img->owner, 60, 10);
  gdk_display_sync(gdk_display_get_default());
  EXPECT_EQ(0x0000FFu, s->colour_at(x, y + 60));
  EXPECT_EQ(0x0000FFu, s->colour_at(x, y + 69));
  EXPECT_EQ(0xFF00FFu, s->colour_at(x, y + 70)) << "the row below is not drawn";
  EXPECT_EQ(0xFF00FFu, s->colour_at(x, y + 85));
  EXPECT_EQ(0xFF00FFu, s->colour_at(x, y + 59)) << "the row above is not drawn";
  EXPECT_EQ(90, img->height);
}

// A transparent image: its clip mask exists from the first rows on, clear
// where the transparent index is and over the rows not yet decoded; the
// finished info keeps the bits and names the transparent colour's slot.
TEST_F(Progressive, TransparentImageIsClippedAsItArrives) {
  int w = 60, h = 40;
  GifFrame f;
  f.width = w;
  f.height = h;
  f.transparent = 0;
  guint32 r = 5;
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      r = r * 1103515245u + 12345u;
      f.pixels.push_back(x < 4 ? 0 : uint8_t(1 + (r >> 16) % 255));
    }
  std::vector<Rgb> pal(256, Rgb{255, 0, 0});
  src.data = pagrix_test::make_gif(w, h, pal, {f}, -1, true);
  src.piece = 60;
  auto s = show(300, 200, "<body bgcolor=white><img src=\"clear.gzf\"></body>");
  PLC *plc = nullptr;
  for (int i = 0; i < 400 && s->html->plc_ring; i++) {
    _PagrixPLCCycler(s->html);
    plc = s->html->plc_ring;
    if (plc && plc->object->prev_pos > 0 && plc->object->data_pos < plc->object->data_size) break;
  }
  ASSERT_NE(nullptr, s->html->plc_ring);
  PLCObject *obj = plc->object;
  ASSERT_NE(nullptr, obj->clip_bits);
  PagrixWidgetImage *img = s->html->images;
  EXPECT_EQ(img->clip, obj->clip_mask);
  ASSERT_NE(nullptr, img->clip);
  int row_bytes = (w + 7) / 8, done = obj->prev_pos / w;
  ASSERT_GT(done, 0);
  ASSERT_LT(done, h);
  EXPECT_EQ(0xF0, obj->clip_bits[0]) << "the first four pixels are clear";
  EXPECT_EQ(0xFF, obj->clip_bits[1]);
  EXPECT_EQ(0x0F, obj->clip_bits[row_bytes - 1]);
  for (int b = 0; b < row_bytes; b++)
    EXPECT_EQ(0, obj->clip_bits[(h - 1) * row_bytes + b]) << "the last row has not arrived";
  run_steps(s->html, 2000);
  ASSERT_EQ(nullptr, s->html->plc_ring);
  PagrixImageInfo *info = src.info;
  EXPECT_TRUE(info->options & PagrixIMAGE_HAS_CLIP);
  ASSERT_NE(nullptr, info->clip);
  EXPECT_EQ(0xF0, info->clip[(h - 1) * row_bytes]);
  EXPECT_EQ(0xFF, info->clip[(h - 1) * row_bytes + 1]);
  ASSERT_NE(nullptr, info->data);
  EXPECT_EQ(info->transparent_index, info->data[0]);
  EXPECT_NE(info->transparent_index, info->data[10]);
  const PagrixLayoutWord &word = img->owner->words[0];
  int x = word.x - s->html->scroll_x, y = word.y - s->html->scroll_y;
  EXPECT_TRUE(s->wait_drawn(x + 10, y + h - 1, 0xFF0000));
  EXPECT_TRUE(s->wait_drawn(x + 1, y + h - 1, 0xFFFFFF));
}

// A transparent image shown at the tag's smaller size: the finished info
// has the file's size, and its clip bits follow that size too, as every
// later pixmap of the info reads them.
TEST_F(Progressive, ScaledTransparentImageHandsOverItsClipAtTheFileSize) {
  int w = 60, h = 40;
  GifFrame f;
  f.width = w;
  f.height = h;
  f.transparent = 0;
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) f.pixels.push_back(x < 4 || (y == 30 && x > 50) ? 0 : 1);
  src.data = pagrix_test::make_gif(w, h, {Rgb{0, 0, 0}, Rgb{255, 0, 0}}, {f}, -1, true);
  auto s = show(300, 200, "<body bgcolor=white><img src=\"small.gzf\" width=10 height=10></body>");
  run_steps(s->html, 2000);
  ASSERT_EQ(nullptr, s->html->plc_ring);
  PagrixImageInfo *info = src.info;
  ASSERT_EQ(w, info->width);
  ASSERT_EQ(h, info->height);
  ASSERT_TRUE(info->options & PagrixIMAGE_HAS_CLIP);
  ASSERT_NE(nullptr, info->clip);
  int row_bytes = (w + 7) / 8;
  // The first row alone, in either layout, lies within what was made.
  ASSERT_EQ(0xF0, info->clip[0]);
  ASSERT_EQ(0xFF, info->clip[1]);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      bool set = info->clip[y * row_bytes + x / 8] & (1 << (x % 8));
      ASSERT_EQ(f.pixels[size_t(y * w + x)] != 0, set) << x << "," << y;
    }
  const PagrixLayoutWord &word = s->html->images->owner->words[0];
  int x = word.x - s->html->scroll_x, y = word.y - s->html->scroll_y;
  EXPECT_TRUE(s->wait_drawn(x + 5, y + 5, 0xFF0000));
  EXPECT_TRUE(s->wait_drawn(x, y + 5, 0xFFFFFF));
}

// A progressive background shows over the whole work area once finished.
TEST_F(Progressive, FinishedBodyImageTilesTheWorkArea) {
  GifFrame f;
  f.width = f.height = 16;
  f.pixels.assign(256, 1);
  src.data = pagrix_test::make_gif(16, 16, {Rgb{0, 0, 0}, Rgb{0, 255, 0}}, {f}, -1, true);
  src.piece = 20;
  auto s = show(300, 200, "<body bgcolor=white background=\"tile.gzf\">x</body>");
  EXPECT_TRUE(s->wait_drawn(250, 150, 0xFFFFFF));
  run_steps(s->html, 2000);
  ASSERT_EQ(nullptr, s->html->plc_ring);
  EXPECT_TRUE(s->html->body_image->options & WIMG_BODY);
  EXPECT_TRUE(s->wait_drawn(250, 150, 0x00FF00));
  EXPECT_TRUE(s->wait_drawn(3, 190, 0x00FF00));
}

// An interlaced image is redrawn from the top after every piece: the
// finished indices still name each pixel's own colour.
TEST_F(Progressive, InterlacedImageEndsWithEveryPixelsColour) {
  int w = 50, h = 37;
  std::vector<Rgb> pal(256, Rgb{0, 0, 0});
  for (int i = 0; i < 256; i++) pal[size_t(i)] = Rgb{uint8_t(i), uint8_t(255 - i), uint8_t(i * 3)};
  GifFrame f;
  f.width = w;
  f.height = h;
  f.interlace = true;
  guint32 r = 9;
  for (int i = 0; i < w * h; i++) {
    r = r * 1103515245u + 12345u;
    f.pixels.push_back(uint8_t(20 + (r >> 16) % 40));
  }
  src.data = pagrix_test::make_gif(w, h, pal, {f}, -1, true);
  src.piece = 50;
  auto s = show(300, 200, "<body bgcolor=white><img src=\"inter.gzf\"></body>");
  run_steps(s->html, 4000);
  ASSERT_EQ(nullptr, s->html->plc_ring);
  PagrixImageInfo *info = src.info;
  ASSERT_NE(nullptr, info->data);
  ASSERT_EQ(40u, info->color_count);
  for (int i = 0; i < w * h; i++) {
    int c = info->data[i];
    ASSERT_LT(c, 40) << i;
    const Rgb &want = pal[f.pixels[size_t(i)]];
    ASSERT_EQ(want.r, info->reds[c]) << i;
    ASSERT_EQ(want.g, info->greens[c]) << i;
    ASSERT_EQ(want.b, info->blues[c]) << i;
  }
}

TEST_F(Progressive, UnknownFormatAbortsAndEndsTwice) {
  src.data = std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
  // The class points the debug output at standard output when it starts.
  g_type_class_unref(g_type_class_ref(GTK_TYPE_PAGRIX));
  pagrix_test::DebugFile log;
  auto s = show(200, 100, "<img src=\"slow.png\">");
  run_steps(s->html, 50);
  EXPECT_EQ(nullptr, s->html->plc_ring);
  EXPECT_NE(std::string::npos, log.text().find("slow.png: unsupported by PLC/unknown image type!"));
  ASSERT_EQ(2u, src.ends.size());
  EXPECT_EQ(nullptr, src.ends[0].first);
  EXPECT_EQ(0, src.ends[0].second);
  EXPECT_EQ(-1, src.ends[1].second);
}

// A picture the X server cannot hold, by the file's size or by the size
// the document asks for, or a scaled one of hundreds of megabytes, is
// refused with a warning: the widget lives on.
TEST_F(Progressive, PixmapTooLargeForTheServerAbortsTheImage) {
  struct {
    int width, height;
    const char *attributes;
  } cases[] = {
      {40000, 1, ""},
      {30, 30, " width=40000 height=2"},
      {30, 30, " width=30000 height=30000"},
      // Sides the server holds, but a scaled picture of 64M pixels.
      {30, 30, " width=8000 height=8000"},
  };
  g_type_class_unref(g_type_class_ref(GTK_TYPE_PAGRIX));
  for (auto &c : cases) {
    GifFrame f;
    f.width = c.width;
    f.height = c.height;
    f.pixels.assign(size_t(c.width) * size_t(c.height), 1);
    src.data =
        pagrix_test::make_gif(c.width, c.height, {Rgb{0, 0, 0}, Rgb{0, 255, 0}}, {f}, -1, true);
    src.ends.clear();
    pagrix_test::DebugFile log;
    auto s = show(300, 200, std::string("<img src=\"huge.gzf\"") + c.attributes + ">");
    run_steps(s->html, 2000);
    EXPECT_EQ(nullptr, s->html->plc_ring) << c.attributes;
    EXPECT_NE(std::string::npos, log.text().find("huge.gzf: failed to create pixmap."))
        << c.width << c.attributes;
    ASSERT_EQ(2u, src.ends.size()) << c.attributes;
    // Also when the decoder finished in the step whose display failed, the
    // image is told of as not finished.
    EXPECT_EQ(0, src.ends[0].second) << c.width << c.attributes;
    EXPECT_FALSE(src.info->options & PagrixIMAGE_PROGRESSIVE) << c.attributes;
    gdk_display_sync(gdk_display_get_default());
  }
}

// The widget frees its images while one is still loading (images turned
// off and on again): the load draws no more into the image that is gone.
TEST_F(Progressive, ImagesFreedWhileLoadingAreNotDrawnInto) {
  std::vector<uint8_t> px;
  src.data = banded_gzf(60, 90, &px);
  src.piece = 40;
  auto s = show(300, 200, "<body bgcolor=white><img src=\"gone.gzf\"></body>");
  GtkPagrix *html = s->html;
  ASSERT_TRUE(run_until_shown(html));
  for (int allow : {0, 1}) {
    gtk_pagrix_set_allow_images(html, allow);
    Shown::settle();
    for (PLC *p = html->plc_ring; p; p = p->next == html->plc_ring ? nullptr : p->next) {
      bool listed = false;
      for (PagrixWidgetImage *img = html->images; img; img = img->next)
        listed |= img == p->object->image;
      EXPECT_TRUE(!p->object->image || listed) << "allow " << allow;
    }
  }
  run_steps(html, 4000);
  EXPECT_EQ(nullptr, html->plc_ring);
  // The first load ended unfinished; the one of the image made again ran
  // to its end.
  ASSERT_EQ(2u, src.infos.size());
  ASSERT_GE(src.ends.size(), 3u);
  EXPECT_EQ(gpointer(src.infos[0]), src.ends[0].first);
  EXPECT_EQ(0, src.ends[0].second);
  EXPECT_EQ(gpointer(src.infos[1]), src.ends[src.ends.size() - 2].first);
  EXPECT_EQ(1, src.ends[src.ends.size() - 2].second);
  EXPECT_TRUE(s->wait_drawn(5 + s->html->images->owner->words[0].x - html->scroll_x,
                            88 + s->html->images->owner->words[0].y - html->scroll_y, 0x0000FF));
}

// The application hands over another picture for an image still loading:
// the load draws no more into the pixmap the replacement released, and the
// replacement stays shown.
TEST_F(Progressive, ImageReplacedWhileLoadingKeepsItsReplacement) {
  std::vector<uint8_t> px;
  src.data = banded_gzf(60, 90, &px);
  src.piece = 40;
  auto s = show(300, 200, "<body bgcolor=white><img src=\"swap.gzf\"></body>");
  GtkPagrix *html = s->html;
  ASSERT_TRUE(run_until_shown(html));
  std::string text = pagrix_test::make_xpm(60, 90, {"#ff00ff"}, std::vector<int>(60 * 90, 0));
  PagrixImageInfo *magenta =
      PagrixImageDefaultProc(s->widget, const_cast<char *>("magenta.xpm"),
                             reinterpret_cast<unsigned char *>(&text[0]), int(text.size()));
  ASSERT_NE(nullptr, magenta);
  EXPECT_EQ(PAGRIX_IMAGE_STATUS_DONE, PagrixImageReplace(s->widget, src.info, magenta));
  run_steps(html, 4000);
  EXPECT_EQ(nullptr, html->plc_ring);
  ASSERT_FALSE(src.ends.empty());
  EXPECT_EQ(0, src.ends[0].second) << "the load ended unfinished";
  PagrixWidgetImage *img = html->images;
  EXPECT_EQ(magenta, img->info);
  const PagrixLayoutWord &word = img->owner->words[0];
  int x = word.x - html->scroll_x + 5, y = word.y - html->scroll_y;
  EXPECT_TRUE(s->wait_drawn(x, y + 88, 0xFF00FF));
  EXPECT_TRUE(s->wait_drawn(x, y + 1, 0xFF00FF));
}

// A progressive JPEG ended while a later scan is drawn from the top: the
// rows that scan has not reached yet keep the colours of the scan before.
TEST_F(Progressive, JpegEndedInALaterScanKeepsTheRowsOfTheScanBefore) {
  int w = 48, h = 64;
  const Rgb bands[3] = {{250, 20, 30}, {10, 240, 30}, {10, 20, 230}};
  std::vector<uint8_t> samples;
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      const Rgb &c = bands[x / 16];
      samples.insert(samples.end(), {c.r, c.g, c.b});
    }
  src.data = pagrix_test::make_jpeg(w, h, 3, samples, 90, true);
  src.piece = 25;
  auto s = show(300, 200, "<body bgcolor=white><img src=\"scans.jpg\"></body>");
  GtkPagrix *html = s->html;
  bool mid_scan = false;
  int last = 0, passes = 0;
  for (int i = 0; i < 20000 && html->plc_ring && !mid_scan; i++) {
    _PagrixPLCCycler(html);
    if (!html->plc_ring) break;
    PLCObject *obj = html->plc_ring->object;
    if (obj->data_pos < last) passes++;
    last = obj->data_pos;
    mid_scan = passes > 0 && obj->data_pos > 0 && obj->data_pos < obj->data_size / 2;
  }
  ASSERT_TRUE(mid_scan) << "a later scan was caught half drawn";
  PagrixImageProgressiveKill(GTK_WIDGET(html));
  PagrixImageInfo *info = src.info;
  ASSERT_NE(nullptr, info->data);
  ASSERT_NE(nullptr, info->reds);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      int c = info->data[y * w + x];
      ASSERT_LT(c, int(info->color_count));
      const Rgb &want = bands[x / 16];
      ASSERT_NEAR(want.r, info->reds[c], 110) << x << "," << y;
      ASSERT_NEAR(want.g, info->greens[c], 110) << x << "," << y;
      ASSERT_NEAR(want.b, info->blues[c], 110) << x << "," << y;
    }
}

// Whether a JPEG gets its final pass depends on the colours the picture
// uses, not on the pieces it arrived in. Thirty flat colours in blocks of
// 16 x 16 use under a third of the one-pass colours: the final pass
// follows, and the picture ends with its colours.
TEST_F(Progressive, JpegFinalPassDoesNotDependOnThePieces) {
  int w = 16 * 30, h = 48;
  std::vector<uint8_t> samples;
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      int k = x / 16;
      samples.insert(samples.end(), {uint8_t(51 * (k % 6)), uint8_t(43 * ((k / 6) % 7)), 102});
    }
  src.data = pagrix_test::make_jpeg(w, h, 3, samples, 100);
  pagrix_test::Decoded whole = pagrix_test::decode(src.data, pagrix_test::Pieces::Whole);
  ASSERT_EQ(PLC_COMPLETE, whole.status);
  ASSERT_LT(whole.cmap.size(), 200u) << "the final pass was taken";
  std::set<std::tuple<int, int, int>> final_colours;
  for (const GdkColor &c : whole.cmap) final_colours.insert({c.red, c.green, c.blue});
  for (size_t piece : {size_t(100000), size_t(40)}) {
    src.piece = piece;
    auto s = show(400, 200, "<body bgcolor=white><img src=\"blocks.jpg\"></body>");
    run_steps(s->html, 20000);
    ASSERT_EQ(nullptr, s->html->plc_ring);
    PagrixImageInfo *info = src.info;
    ASSERT_NE(nullptr, info->reds);
    ASSERT_GT(info->color_count, 0u);
    for (guint32 i = 0; i < info->color_count; i++)
      ASSERT_EQ(1u, final_colours.count({info->reds[i], info->greens[i], info->blues[i]}))
          << "piece " << piece << " colour " << i;
  }
}

// Ended before its first row: a consistent empty picture.
TEST_F(Progressive, EndedBeforeTheFirstRowHandsOverNoColours) {
  std::vector<uint8_t> px;
  std::string gzf = banded_gzf(20, 20, &px);
  src.data = gzf.substr(0, 6 + 7 + 768 + 10);
  auto s = show(200, 100, "<img src=\"cut.gzf\">");
  run_steps(s->html, 200);
  EXPECT_EQ(nullptr, s->html->plc_ring);
  EXPECT_EQ(0u, src.info->color_count);
  EXPECT_FALSE(src.info->options & PagrixIMAGE_PROGRESSIVE);
}

// Two loads of one 40 x 40 file, fed in pieces without gaps: a copy at its
// own size and a small one.
std::unique_ptr<Shown> Progressive::show_two(size_t piece) {
  std::vector<uint8_t> px;
  src.data = banded_gzf(40, 40, &px);
  src.piece = piece;
  src.gaps = false;
  return show(300, 200, "<img src=\"a.gzf\"><img src=\"b.gzf\" width=10 height=10>");
}

TEST_F(Progressive, SuspendContinueAndKill) {
  auto s = show_two(20);
  GtkPagrix *html = s->html;
  ASSERT_EQ(2, html->num_plcs);
  run_steps(html, 4);
  PagrixImageProgressiveSuspend(GTK_WIDGET(html));
  EXPECT_TRUE(html->plc_suspended);
  EXPECT_EQ(0, html->plc_timer);
  PLC *p = html->plc_ring;
  for (int i = 0; i < 2; i++, p = p->next) EXPECT_NE(PLC_ACTIVE, p->status);
  int reads = src.reads;
  EXPECT_EQ(0, _PagrixPLCCycler(html));
  EXPECT_EQ(reads, src.reads) << "nothing runs while suspended";
  PagrixImageProgressiveContinue(GTK_WIDGET(html));
  EXPECT_FALSE(html->plc_suspended);
  EXPECT_GT(src.reads, reads);
  p = html->plc_ring;
  for (int i = 0; i < html->num_plcs; i++, p = p->next) EXPECT_NE(PLC_SUSPEND, p->status);
  PagrixImageProgressiveKill(GTK_WIDGET(html));
  EXPECT_EQ(nullptr, html->plc_ring);
  EXPECT_EQ(0, html->num_plcs);
  EXPECT_EQ(nullptr, html->plc_gc);
  // Each context ended once, unfinished, and the ring once.
  ASSERT_EQ(3u, src.ends.size());
  EXPECT_EQ(0, src.ends[0].second);
  EXPECT_EQ(0, src.ends[1].second);
  EXPECT_EQ(-1, src.ends[2].second);
  pagrix_test::DebugFile log;
  PagrixImageProgressiveSuspend(nullptr);
  GtkWidget *label = GTK_WIDGET(g_object_ref_sink(gtk_label_new("x")));
  PagrixImageProgressiveKill(label);
  g_object_unref(label);
  EXPECT_NE(std::string::npos,
            log.text().find("NULL parent passed to PagrixImageProgressiveSuspend."));
  EXPECT_NE(std::string::npos,
            log.text().find("Invalid parent passed to PagrixImageProgressiveKill."));
}

// A load that ended (its image replaced) while another one waits at the
// head of the ring suspended stays ended when the cycler takes the waiting
// one up: it reads nothing more and ends once, unfinished.
TEST_F(Progressive, EndedLoadBehindASuspendedOneStaysEnded) {
  auto s = show_two(40);
  GtkPagrix *html = s->html;
  ASSERT_EQ(2, html->num_plcs);
  for (int i = 0; i < 400 && html->num_plcs == 2 &&
                  !(html->plc_ring->object->image && html->plc_ring->prev->object->image);
       i++)
    _PagrixPLCCycler(html);
  ASSERT_EQ(2, html->num_plcs);
  PLC *waiting = html->plc_ring, *other = waiting->prev;
  ASSERT_NE(nullptr, other->object->image) << "both loads show their images";
  waiting->status = PLC_SUSPEND;
  std::string text = pagrix_test::make_xpm(40, 40, {"#ff00ff"}, std::vector<int>(40 * 40, 0));
  PagrixImageInfo *magenta =
      PagrixImageDefaultProc(s->widget, const_cast<char *>("magenta.xpm"),
                             reinterpret_cast<unsigned char *>(&text[0]), int(text.size()));
  auto *replaced = static_cast<PagrixImageInfo *>(other->private_data);
  EXPECT_LE(PAGRIX_IMAGE_STATUS_RELAYOUT, PagrixImageReplace(s->widget, replaced, magenta));
  ASSERT_EQ(PLC_ABORT, other->status);
  pagrix_test::DebugFile log;
  int reads = src.reads;
  _PagrixPLCCycler(html);
  EXPECT_EQ(std::string::npos, log.text().find("No image registered")) << log.text();
  EXPECT_LE(src.reads, reads + 1) << "only the waiting load read";
  run_steps(html, 4000);
  EXPECT_EQ(nullptr, html->plc_ring);
  ASSERT_EQ(1,
            std::count_if(src.ends.begin(), src.ends.end(),
                          [&](const std::pair<gpointer, int> &e) { return e.first == replaced; }));
  for (auto &e : src.ends) EXPECT_TRUE(e.first != replaced || e.second == 0) << "ended unfinished";
}

// The application kills the loads, destroys the widget, sets a new
// document or replaces the loading image from inside its read procedure
// (data still handed over) or its end procedure for an image, while
// another image is loading: the load in
// hand ends when its step is over, every load ends once, the widget lives
// through its own work.
TEST_F(Progressive, ProceduresMayEndTheLoadsTheyServe) {
  // Read 9 comes while a header is read, read 40 while rows are.
  struct {
    Act act;
    bool in_end;
    int at_read;
  } cases[] = {
      {Act::Kill, false, 9},     {Act::Kill, false, 40},       {Act::Destroy, false, 9},
      {Act::Destroy, false, 40}, {Act::NewDocument, false, 9}, {Act::NewDocument, false, 40},
      {Act::Kill, true, 0},      {Act::Destroy, true, 0},      {Act::NewDocument, true, 0},
      {Act::Replace, false, 9},  {Act::Replace, false, 40},
  };
  for (auto &c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "act " << int(c.act) << (c.in_end ? " in end" : " at read ") << c.at_read);
    src = Source();
    auto s = show_two(40);
    GtkPagrix *html = s->html;
    ASSERT_EQ(2, html->num_plcs);
    g_object_ref(html);
    src.html = html;
    src.act = c.act;
    src.act_at = c.at_read;
    src.act_in_end = c.in_end;
    // The small copy reads the same file, so both loads end together; the
    // first to end acts while the other still loads.
    run_steps(html, 4000);
    EXPECT_EQ(Act::Nothing, src.act) << "the act was done";
    EXPECT_EQ(nullptr, html->plc_ring);
    EXPECT_EQ(0, html->num_plcs);
    // Each image's load ended once; the emptied ring was told of at the end.
    for (PagrixImageInfo *info : src.infos)
      EXPECT_EQ(1, std::count_if(src.ends.begin(), src.ends.end(),
                                 [&](const std::pair<gpointer, int> &e) {
                                   return e.first == info && e.second >= 0;
                                 }));
    ASSERT_FALSE(src.ends.empty());
    EXPECT_EQ(-1, src.ends.back().second);
    if (c.act == Act::NewDocument) {
      ASSERT_EQ(3u, src.infos.size());
      EXPECT_EQ(gpointer(src.infos[2]), src.ends[src.ends.size() - 2].first);
      EXPECT_EQ(1, src.ends[src.ends.size() - 2].second) << "the new document's image loads";
    }
    if (c.act == Act::Replace) {
      bool shown = false;
      for (PagrixWidgetImage *img = html->images; img; img = img->next)
        shown |= img->info && img->info->url && strcmp(img->info->url, "magenta.xpm") == 0 &&
                 img->pixmap;
      EXPECT_TRUE(shown) << "the replacement stays";
      auto end =
          std::find_if(src.ends.begin(), src.ends.end(),
                       [&](const std::pair<gpointer, int> &e) { return e.first == src.replaced; });
      ASSERT_NE(src.ends.end(), end);
      EXPECT_EQ(0, end->second) << "the replaced image's load ended unfinished";
    }
    let_go(std::move(s), html);
  }
}

// The application sets a new document when it is told that the last load
// has ended, and that comes inside its kill of the loads: the kill ends
// the loads it found, the new document's image loads to its end. Inside
// the widget's destroy, the widget takes no new document and no load.
TEST_F(Progressive, DocumentSetWhenAKillEmptiedTheRingLoads) {
  for (bool destroy : {false, true}) {
    SCOPED_TRACE(destroy ? "destroy" : "kill");
    src = Source();
    auto s = show_two(40);
    GtkPagrix *html = s->html;
    run_steps(html, 4);
    ASSERT_EQ(2, html->num_plcs);
    ASSERT_EQ(2u, src.infos.size());
    g_object_ref(html);
    src.html = html;
    src.act = Act::NewDocument;
    src.act_in_ring_end = true;
    if (destroy)
      gtk_widget_destroy(GTK_WIDGET(html));
    else
      PagrixImageProgressiveKill(GTK_WIDGET(html));
    src.act_in_ring_end = false;
    EXPECT_EQ(Act::Nothing, src.act) << "the act was done";
    ASSERT_EQ(destroy ? 2u : 3u, src.infos.size());
    if (destroy) {
      EXPECT_EQ(nullptr, html->plc_ring);
      EXPECT_EQ(0, html->num_plcs);
    } else {
      EXPECT_EQ(1, html->num_plcs) << "the new document's load is left";
      EXPECT_FALSE(html->plc_suspended);
      run_steps(html, 4000);
      EXPECT_EQ(nullptr, html->plc_ring);
      ASSERT_EQ(5u, src.ends.size());
      EXPECT_EQ(0, src.ends[0].second);
      EXPECT_EQ(0, src.ends[1].second);
      EXPECT_EQ(-1, src.ends[2].second);
      EXPECT_EQ(gpointer(src.infos[2]), src.ends[3].first);
      EXPECT_EQ(1, src.ends[3].second) << "the new document's image loads";
      EXPECT_EQ(-1, src.ends[4].second);
    }
    let_go(std::move(s), html);
  }
}

// A popup menu of the application is open while images load: the steps
// of the loads leave its pointer grab alone, on the server as well.
TEST_F(Progressive, LoadingLeavesAMenusPointerGrab) {
  auto s = show_two(20);
  GtkPagrix *html = s->html;
  ASSERT_EQ(2, html->num_plcs);
  GtkWidget *menu = gtk_menu_new();
  gtk_menu_shell_append(GTK_MENU_SHELL(menu), gtk_menu_item_new_with_label("item"));
  gtk_widget_show_all(menu);
  gtk_menu_popup(GTK_MENU(menu), nullptr, nullptr, nullptr, nullptr, 0, GDK_CURRENT_TIME);
  Shown::settle();
  ASSERT_TRUE(gdk_pointer_is_grabbed());
  run_steps(html, 6);
  EXPECT_NE(0, src.reads) << "the loads ran";
  EXPECT_TRUE(gdk_pointer_is_grabbed());
  Shown::settle();
  // Another client cannot grab the pointer while the menu holds it.
  Display *other = XOpenDisplay(gdk_display_get_name(gdk_display_get_default()));
  ASSERT_NE(nullptr, other);
  EXPECT_EQ(AlreadyGrabbed, XGrabPointer(other, DefaultRootWindow(other), False, ButtonPressMask,
                                         GrabModeAsync, GrabModeAsync, None, None, CurrentTime));
  XCloseDisplay(other);
  gtk_widget_destroy(menu);
  Shown::settle();
}

// Images of a document over a body image: the body's tile and an alpha
// PNG are loaded at once, every other image progressively.
PagrixImageInfo *mixed_proc(GtkWidget *widget, char *url, gpointer data) {
  std::string text;
  if (g_str_has_suffix(url, ".png"))
    text = pagrix_test::solid_rgba_png(12, 12, Rgb{200, 0, 0});
  else if (g_str_has_suffix(url, ".xpm"))
    text = pagrix_test::make_xpm(8, 8, {"#00ff00"}, std::vector<int>(64, 0));
  else
    return progressive_proc(widget, url, data);
  return PagrixImageDefaultProc(widget, url, reinterpret_cast<unsigned char *>(&text[0]),
                                int(text.size()));
}

bool act_on_blend = false;

void act_on_alpha(GtkPagrix *, PagrixAnchorCallbackInfo *info, gpointer) {
  if (act_on_blend && info->href && strstr(info->href, "processing alpha channel")) act_now(source);
}

// The first rows of an image of no given size ask for a redisplay, whose
// layout blends the alpha-channel image again over the body image and
// tells "anchor_track" of it: the handler may end the loads, replace the
// document or the image, or destroy the widget.
TEST_F(Progressive, HandlerOfTheFirstRowsRedisplayMayEndTheLoad) {
  for (Act act : {Act::Kill, Act::Destroy, Act::NewDocument, Act::Replace}) {
    SCOPED_TRACE(testing::Message() << "act " << int(act));
    src = Source();
    std::vector<uint8_t> px;
    src.data = banded_gzf(40, 40, &px);
    src.piece = 40;
    src.gaps = false;
    auto s = std::make_unique<Shown>(300, 200);
    GtkPagrix *html = s->html;
    gtk_pagrix_set_image_procs(html, mixed_proc, nullptr, slow_read, slow_end);
    gtk_pagrix_set_plc_intervals(html, 100000, 200000, 100000);
    gtk_pagrix_source(html,
                      "<body background=\"tile.xpm\"><img src=\"alpha.png\"> "
                      "<img src=\"slow.gzf\"></body>");
    Shown::settle();
    ASSERT_NE(nullptr, html->body_image);
    ASSERT_EQ(1, html->num_plcs);
    g_signal_connect(html, "anchor_track", G_CALLBACK(act_on_alpha), nullptr);
    g_object_ref(html);
    src.html = html;
    src.act = act;
    act_on_blend = true;
    run_steps(html, 4000);
    act_on_blend = false;
    EXPECT_EQ(Act::Nothing, src.act) << "the act was done";
    EXPECT_EQ(nullptr, html->plc_ring);
    for (PagrixImageInfo *info : src.infos)
      EXPECT_EQ(1, std::count_if(src.ends.begin(), src.ends.end(),
                                 [&](const std::pair<gpointer, int> &e) {
                                   return e.first == info && e.second >= 0;
                                 }));
    let_go(std::move(s), html);
  }
}

// The timer belongs to the widget: a new document or the widget's end
// stops it, and it never reaches a destroyed widget.
TEST_F(Progressive, TimerStopsWithTheDocumentAndTheWidget) {
  std::vector<uint8_t> px;
  src.data = banded_gzf(40, 40, &px);
  src.piece = 10;
  auto s = std::make_unique<Shown>(200, 100);
  gtk_pagrix_set_image_procs(s->html, progressive_proc, nullptr, slow_read, slow_end);
  gtk_pagrix_set_plc_intervals(s->html, 5, 10, 5);
  gtk_pagrix_source(s->html, "<img src=\"a.gzf\">");
  Shown::settle();
  ASSERT_NE(0, s->html->plc_timer);
  gtk_pagrix_source(s->html, "<p>no images</p>");
  Shown::settle();
  EXPECT_EQ(0, s->html->plc_timer);
  EXPECT_EQ(nullptr, s->html->plc_ring);
  gtk_pagrix_source(s->html, "<img src=\"b.gzf\">");
  Shown::settle();
  ASSERT_NE(0, s->html->plc_timer);
  s.reset();
  gint64 end = g_get_monotonic_time() + 100000;
  while (g_get_monotonic_time() < end) {
    while (gtk_events_pending()) gtk_main_iteration();
    g_usleep(2000);
  }
  EXPECT_EQ(-1, src.ends.back().second);
}

}  // namespace

// A setting changed while an image is still loading: the load (or the
// one of the image made again, when the setting releases the images)
// runs to its end and the finished image shows all its colours.
TEST_F(Progressive, SettingsChangedWhileAnImageLoadsLeaveItWhole) {
  char family[] = "adobe-helvetica-normal-*", sizes[] = "12,8,20,16,12,10,8,6";
  struct {
    const char *name;
    std::function<void(GtkPagrix *)> set;
  } cases[] = {
      {"dithering with fast tables", [](GtkPagrix *h) { gtk_pagrix_set_dithering(h, 1); }},
      {"dithering to the nearest colour", [](GtkPagrix *h) { gtk_pagrix_set_dithering(h, 0); }},
      {"dithering on and off",
       [](GtkPagrix *h) {
         gtk_pagrix_set_dithering(h, 1);
         gtk_pagrix_set_dithering(h, 4);
       }},
      {"colour limit with a reformat",
       [](GtkPagrix *h) {
         gtk_pagrix_set_colors(h);
         gtk_pagrix_set_max_image_colors(h, 2);
       }},
      {"font family", [&](GtkPagrix *h) { gtk_pagrix_set_font_familty(h, family, sizes); }},
      {"colour switching", [](GtkPagrix *h) { gtk_pagrix_set_allow_color_switching(h, 0); }},
      {"string direction", [](GtkPagrix *h) { gtk_pagrix_set_string_direction(h, 0); }},
      {"frozen and thawed",
       [](GtkPagrix *h) {
         gtk_pagrix_freeze(h);
         gtk_pagrix_set_allow_color_switching(h, 0);
         gtk_pagrix_thaw(h);
       }},
      {"top line", [](GtkPagrix *h) { gtk_pagrix_set_topline(h, 3); }},
      {"anchor buttons", [](GtkPagrix *h) { gtk_pagrix_set_anchor_buttons(h, 0); }},
      {"body colours", [](GtkPagrix *h) { gtk_pagrix_set_allow_body_colors(h, 0); }},
  };
  for (auto &c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> px;
    src = Source();
    src.data = banded_gzf(60, 90, &px);
    src.piece = 40;
    auto s =
        show(300, 200,
             "<body bgcolor=white><a href=x>link</a><br><img src=\"mid.gzf\"><br>after</body>");
    GtkPagrix *html = s->html;
    g_object_ref(html);
    ASSERT_TRUE(run_until_shown(html));
    c.set(html);
    Shown::settle();
    run_steps(html, 4000);
    EXPECT_EQ(nullptr, html->plc_ring);
    ASSERT_NE(nullptr, html->images);
    ASSERT_NE(nullptr, html->images->owner);
    const PagrixLayoutWord &word = html->images->owner->words[0];
    int x = word.x - html->scroll_x + 5, y = word.y - html->scroll_y;
    EXPECT_TRUE(s->wait_drawn(x, y + 1, 0xFF0000));
    EXPECT_TRUE(s->wait_drawn(x, y + 45, 0x00FF00));
    EXPECT_TRUE(s->wait_drawn(x, y + 88, 0x0000FF));
    let_go(std::move(s), html);
  }
}
