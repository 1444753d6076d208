// Runs a progressive decoder without a widget: a read procedure hands an
// image file over in pieces of a chosen schedule, the context's transfer
// records what every step shows, and its finalizer keeps the picture.
#ifndef PAGRIX_TEST_PLC_FEEDER_H
#define PAGRIX_TEST_PLC_FEEDER_H

#include <stdlib.h>
#include <string.h>

#include <random>
#include <set>
#include <string>
#include <vector>

#include "pagrix-plc.h"

namespace pagrix_test {

enum class Pieces { Whole, OneByte, Random, Cut };

inline const char *pieces_name(Pieces p) {
  return p == Pieces::Whole     ? "whole"
         : p == Pieces::OneByte ? "1-byte"
         : p == Pieces::Random  ? "random"
                                : "cut";
}

struct Feed {
  std::string data;
  Pieces pieces = Pieces::Whole;
  std::mt19937 rng{7};
  int reads = 0;
  int resize_at = 0;  // this read asks to resize the buffers to resize_to
  unsigned resize_to = 0;
  size_t cut = 0;  // Cut: the file in two pieces, the first this long
};

// Whole: as much as fits; 1-byte: one byte a call; random: 1 to 300
// bytes, and now and then nothing for a round; cut: no read crosses the
// cut, so the file arrives in two pieces when the reads are large enough.
inline int feed_read(PagrixProgressStream *stream, unsigned char *buffer) {
  Feed *f = static_cast<Feed *>(stream->user_data);
  f->reads++;
  if (f->reads == f->resize_at) {
    stream->max_bytes = f->resize_to;
    return PAGRIX_PLC_RESIZE;
  }
  if (stream->received >= f->data.size()) return PAGRIX_PLC_END;
  size_t left = f->data.size() - stream->received, n = stream->max_bytes;
  if (f->pieces == Pieces::OneByte) n = 1;
  if (f->pieces == Pieces::Random) {
    if (f->rng() % 5 == 0) return PAGRIX_PLC_NO_DATA;
    n = std::min<size_t>(n, 1 + f->rng() % 300);
  }
  if (f->pieces == Pieces::Cut && stream->received < f->cut)
    n = std::min<size_t>(n, f->cut - stream->received);
  n = std::min(n, left);
  memcpy(buffer, f->data.data() + stream->received, n);
  return int(n);
}

struct Decoded {
  int status = -1;
  int width = 0, height = 0;
  std::vector<uint8_t> image;                // the finished indices
  std::vector<GdkColor> cmap;                // the decoder's colours
  std::vector<std::set<std::string>> shown;  // every content each row showed
  int transfers = 0;
  int first_rows = -1;  // rows the first showing transfer held
};

inline Decoded *recording = nullptr;

inline void record_transfer(PLC *plc) {
  PLCObject *o = plc->object;
  if (o->data_pos == o->prev_pos || o->width <= 0) return;
  Decoded *d = recording;
  if (d->shown.empty()) d->shown.resize(size_t(o->height));
  int from = o->prev_pos / o->width, to = o->data_pos / o->width;
  if (d->first_rows < 0) d->first_rows = to - from;
  for (int r = from; r < to && r < o->height; r++)
    d->shown[size_t(r)].insert(std::string(
        reinterpret_cast<char *>(o->data) + size_t(r) * size_t(o->width), size_t(o->width)));
  d->transfers++;
  o->prev_pos = o->data_pos / o->width * o->width;
}

inline void record_finalize(PLC *plc) {
  PLCObject *o = plc->object;
  Decoded *d = recording;
  d->width = o->width;
  d->height = o->height;
  if (o->data && o->data_size > 0) d->image.assign(o->data, o->data + o->data_size);
  if (o->cmap) d->cmap.assign(o->cmap, o->cmap + o->cmap_size);
  free(o->data);
  free(o->raw);
  free(o->cmap);
  o->data = o->raw = nullptr;
  o->cmap = nullptr;
}

// Decodes file fed in the given pieces; the context is freed again.
inline Decoded decode(const std::string &file, Pieces pieces, unsigned seed = 7,
                      GtkPagrix *html = nullptr, int resize_at = 0, unsigned resize_to = 0,
                      size_t cut = 0) {
  Decoded d;
  Feed feed;
  feed.data = file;
  feed.pieces = pieces;
  feed.rng.seed(seed);
  feed.resize_at = resize_at;
  feed.resize_to = resize_to;
  feed.cut = cut;
  recording = &d;
  PLC *plc = pagrix_plc_new(html, nullptr, "test-image", feed_read, nullptr);
  plc->user_data = &feed;
  plc->transfer = record_transfer;
  plc->finalize = record_finalize;
  for (int steps = 0; steps < 1000000; steps++) {
    _PLCRun(plc);
    if (plc->status == PLC_SUSPEND) plc->status = PLC_ACTIVE;
    if (plc->status == PLC_ABORT || plc->status == PLC_COMPLETE) break;
  }
  d.status = plc->status;
  pagrix_plc_free(plc);
  recording = nullptr;
  return d;
}

}  // namespace pagrix_test

#endif
