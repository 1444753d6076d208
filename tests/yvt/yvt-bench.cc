// Throughput of the emulator against libvterm (with its screen layer) on
// four 50 MB streams: plain CRLF text, SGR-heavy listing output,
// cursor-addressing-heavy and scroll-region-heavy output. Both get the
// same bytes in 4096-byte chunks, as from a pty, and bring their screens
// up to date after each chunk (the update with callbacks that draw
// nothing; libvterm's damage flush). Not a test: it prints MB/s and the
// ratio.  Usage: yvt-bench [MEGABYTES]
#include <stdio.h>
#include <stdlib.h>

#include <chrono>
#include <random>
#include <string>

#include <vterm.h>

#include "yvt-update.h"

namespace {

const size_t CHUNK = 4096;

std::string plain_text(size_t size, std::mt19937 &rng) {
  std::string s;
  s.reserve(size + 100);
  while (s.size() < size) {
    int n = 40 + static_cast<int>(rng() % 40);
    for (int i = 0; i < n; i++) s += static_cast<char>(32 + rng() % 95);
    s += "\r\n";
  }
  return s;
}

std::string listing(size_t size, std::mt19937 &rng) {
  static const char *const colours[] = {"01;34", "01;32", "01;36", "00", "40;33;01", "01;35", "31"};
  std::string s;
  s.reserve(size + 200);
  while (s.size() < size) {
    for (int col = 0; col < 4; col++) {
      s += "\033[";
      s += colours[rng() % 7];
      s += "m";
      int n = 6 + static_cast<int>(rng() % 10);
      for (int i = 0; i < n; i++) s += static_cast<char>('a' + rng() % 26);
      s += "\033[0m  ";
    }
    s += "\r\n";
  }
  return s;
}

std::string addressing(size_t size, std::mt19937 &rng) {
  std::string s;
  s.reserve(size + 100);
  char seq[32];
  while (s.size() < size) {
    snprintf(seq, sizeof seq, "\033[%u;%uH", 1 + static_cast<unsigned>(rng() % 24),
             1 + static_cast<unsigned>(rng() % 70));
    s += seq;
    int n = 1 + static_cast<int>(rng() % 10);
    for (int i = 0; i < n; i++) s += static_cast<char>(32 + rng() % 95);
    if (rng() % 8 == 0) s += "\033[K";
  }
  return s;
}

std::string regions(size_t size, std::mt19937 &rng) {
  std::string s;
  s.reserve(size + 200);
  char seq[32];
  while (s.size() < size) {
    unsigned top = 1 + static_cast<unsigned>(rng() % 10);
    unsigned bottom = top + 5 + static_cast<unsigned>(rng() % 9);
    snprintf(seq, sizeof seq, "\033[%u;%ur\033[%u;1H", top, bottom, bottom);
    s += seq;
    for (int k = 0; k < 20; k++) {
      int n = 10 + static_cast<int>(rng() % 50);
      for (int i = 0; i < n; i++) s += static_cast<char>(32 + rng() % 95);
      s += "\r\n";
      if (rng() % 6 == 0) s += "\033M\033M\033[2L\033[M";
    }
  }
  s += "\033[r";
  return s;
}

double seconds_for(const std::string &bytes, void (*feed)(void *, const char *, size_t),
                   void *ctx) {
  auto start = std::chrono::steady_clock::now();
  for (size_t i = 0; i < bytes.size(); i += CHUNK)
    feed(ctx, bytes.data() + i, std::min(CHUNK, bytes.size() - i));
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void feed_yvt(void *ctx, const char *data, size_t n) {
  auto *vx = static_cast<VtxState *>(ctx);
  vt_parse_vt(&vx->vt, data, static_cast<int>(n));
  vt_update(vx, 0);
}

void feed_vterm(void *ctx, const char *data, size_t n) {
  auto *vt = static_cast<VTerm *>(ctx);
  vterm_input_write(vt, data, n);
  vterm_screen_flush_damage(vterm_obtain_screen(vt));
}

}  // namespace

int main(int argc, char **argv) {
  size_t megabytes = argc > 1 ? strtoul(argv[1], NULL, 10) : 50;
  size_t size = megabytes * 1000 * 1000;
  std::mt19937 rng(7);
  struct {
    const char *name;
    std::string bytes;
  } streams[] = {
      {"plain CRLF text", plain_text(size, rng)},
      {"SGR-heavy listing", listing(size, rng)},
      {"cursor addressing", addressing(size, rng)},
      {"scroll regions", regions(size, rng)},
  };

  printf("%-20s %12s %12s %8s\n", "stream", "yvt MB/s", "vterm MB/s", "ratio");
  int slower = 0;
  for (auto &s : streams) {
    VtxState *vx = vtx_new(80, 24, NULL);
    vt_scrollback_set(&vx->vt, 1000);
    double ours = seconds_for(s.bytes, feed_yvt, vx);
    vtx_destroy(vx);

    VTerm *vt = vterm_new(24, 80);
    vterm_set_utf8(vt, 0);
    VTermScreen *screen = vterm_obtain_screen(vt);
    vterm_screen_enable_altscreen(screen, 1);
    vterm_screen_reset(screen, 1);
    double theirs = seconds_for(s.bytes, feed_vterm, vt);
    vterm_free(vt);

    double mb = static_cast<double>(s.bytes.size()) / 1e6;
    printf("%-20s %12.1f %12.1f %8.2f\n", s.name, mb / ours, mb / theirs, theirs / ours);
    if (ours > theirs) slower++;
  }
  return slower ? 1 : 0;
}
