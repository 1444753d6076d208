// The HTML images page: a GtkPagrix showing a document with a GIF, a
// JPEG, a PNG and an XPM image, one of them scaled by its attributes and
// one inside a link; an animated GIF; a JPEG that arrives from a slow
// source and appears row by row; and an image map whose areas
// are links. The pictures are drawn when the page opens: the GIFs are
// written code by code, the PNG and JPEG through GdkPixbuf, the XPM as
// text; the application's image procedure hands each to the built-in
// loader from memory, or, for the slow one, to the progressive loader,
// whose read procedure hands over a few hundred bytes at a time. The
// GIFs' rasters are undone by the widget's uncompress command ("gzip -d").

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "demo.h"
#include "gtk-pagrix.h"
#include "pagrix-images.h"
#include "pagrix-plc.h"

namespace {

const char document[] =
    "<html><head><title>Pictures from the garden</title></head>\n"
    "<body bgcolor=\"#fffff0\">\n"
    "<h1>Pictures from the garden</h1>\n"
    "<p>A JPEG photograph of the evening sky over the beds, <img src=\"sunset.jpg\" align=left "
    "hspace=8 alt=\"Sunset\"> decoded by libjpeg and reduced to the widget's colours. The lines "
    "after the one that holds it flow beside the picture.</p>\n"
    "<p>A PNG with a palette: <img src=\"tiles.png\" alt=\"Tiles\"> and the same picture at "
    "twice its size: <img src=\"tiles.png\" width=96 height=64 alt=\"Tiles, larger\"></p>\n"
    "<p>A GIF whose first colour is transparent: <img src=\"flower.gif\" alt=\"Flower\"></p>\n"
    "<p>An XPM icon inside a link: <a href=\"#top\"><img src=\"seed.xpm\" border=2 "
    "alt=\"Seed packet\"></a></p>\n"
    "<p>An image that cannot be found shows the built-in icon: <img src=\"missing.png\" "
    "alt=\"missing\"></p>\n"
    "<p>An animated GIF of three frames, each with its own delay and disposal: "
    "<img src=\"spinner.gif\" alt=\"Spinner\"></p>\n"
    "<p>A photograph that arrives slowly and appears row by row: "
    "<img src=\"slow-sunset.jpg\" alt=\"Slow sunset\"></p>\n"
    "<p>An image map: the left half and the round right part are links (the pointer shows "
    "them in the status line of a browser): <img src=\"tiles.png\" usemap=\"#halves\" "
    "width=96 height=64 border=0></p>\n"
    "<map name=\"halves\"><area shape=rect coords=\"0,0,47,63\" href=\"#left\">"
    "<area shape=circle coords=\"72,32,20\" href=\"#round\"></map>\n"
    "</body></html>\n";

// The picture as a file of the type given; a JPEG at the quality given,
// or at GdkPixbuf's own when none is.
std::string pixbuf_file(GdkPixbuf *pixbuf, const char *type, const char *quality = nullptr) {
  gchar *buffer = nullptr;
  gsize size = 0;
  std::string out;
  if (gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &size, type, nullptr,
                                quality ? "quality" : nullptr, quality, NULL))
    out.assign(buffer, size);
  g_free(buffer);
  return out;
}

GdkPixbuf *sunset(int width, int height) {
  GdkPixbuf *p = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, width, height);
  guchar *px = gdk_pixbuf_get_pixels(p);
  int stride = gdk_pixbuf_get_rowstride(p);
  for (int y = 0; y < height; y++)
    for (int x = 0; x < width; x++) {
      guchar *c = px + y * stride + x * 3;
      double t = double(y) / height;
      double sun = hypot(x - width * 0.7, y - height * 0.65);
      c[0] = guchar(std::min(255.0, 255 * (0.4 + 0.6 * t) + (sun < 12 ? 80 : 0)));
      c[1] = guchar(std::min(255.0, 90 + 120 * t * t + (sun < 12 ? 120 : 0)));
      c[2] = guchar(std::max(0.0, 160 * (1 - t)));
      if (y > height * 0.8) c[0] = c[1] = c[2] = guchar(30 + (x * 7 % 20));
    }
  return p;
}

// A 48 x 32 picture of a few colours, saved as a palette PNG by GdkPixbuf
// when it has few colours.
GdkPixbuf *tiles() {
  GdkPixbuf *p = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, 48, 32);
  guchar *px = gdk_pixbuf_get_pixels(p);
  int stride = gdk_pixbuf_get_rowstride(p);
  const guchar colours[4][3] = {{200, 80, 40}, {230, 200, 150}, {90, 90, 90}, {150, 60, 30}};
  for (int y = 0; y < 32; y++)
    for (int x = 0; x < 48; x++) {
      int k = ((x / 8) + (y / 8)) % 2 + ((x % 8 == 0 || y % 8 == 0) ? 2 : 0);
      memcpy(px + y * stride + x * 3, colours[k], 3);
    }
  return p;
}

// Literal 3-bit codes (a clear code every two of them keeps them three
// bits wide) for pixels of colours 0 to 3, in sub-blocks after the code
// size byte.
std::string literal_raster(const std::vector<int> &pixels) {
  std::vector<int> codes = {4};
  int run = 0;
  for (int v : pixels) {
    if (run == 2) {
      codes.push_back(4);
      run = 0;
    }
    codes.push_back(v);
    run++;
  }
  codes.push_back(5);
  std::string bytes;
  unsigned acc = 0;
  int bits = 0;
  for (int c : codes) {
    acc |= unsigned(c) << bits;
    bits += 3;
    while (bits >= 8) {
      bytes += char(acc & 0xFF);
      acc >>= 8;
      bits -= 8;
    }
  }
  if (bits) bytes += char(acc);
  std::string out(1, char(2));
  for (size_t i = 0; i < bytes.size(); i += 255) {
    size_t n = std::min<size_t>(255, bytes.size() - i);
    out += char(n);
    out += bytes.substr(i, n);
  }
  out += '\0';
  return out;
}

// The start of a GIF89a file of size x size pixels with a global table
// of four colours (red, green, blue for each).
std::string gif_header(int size, const unsigned char (&table)[12]) {
  std::string out = "GIF89a";
  out += {char(size), 0, char(size), 0, char(0x81), 0, 0};
  out.append(reinterpret_cast<const char *>(table), 12);
  return out;
}

// A GIF of 32 x 32 pixels of four colours, colour 0 transparent.
std::string flower_gif() {
  const int size = 32;
  std::string out = gif_header(size, {255, 255, 255, 230, 60, 120, 250, 220, 40, 40, 140, 40});
  out += std::string("\x21\xF9\x04\x01\x00\x00\x00\x00", 8);  // colour 0 transparent
  out += {',', 0, 0, 0, 0, char(size), 0, char(size), 0, 0};
  std::vector<int> px;
  for (int y = 0; y < size; y++)
    for (int x = 0; x < size; x++) {
      double dx = x - 15.5, dy = y - 11.5, r = hypot(dx, dy), a = atan2(dy, dx);
      int v = 0;
      if (r < 4)
        v = 2;
      else if (r < 10 + 3 * cos(5 * a))
        v = 1;
      else if (x >= 15 && x <= 16 && y > 18)
        v = 3;
      px.push_back(v);
    }
  out += literal_raster(px);
  out += ';';
  return out;
}

// A looping GIF of 24 x 24 pixels in three frames: a grey disc left in
// place, a red quarter restored to the background after it, and a blue
// quarter restored to what it covered; 30, 20 and 10 hundredths of a
// second.
std::string spinner_gif() {
  const int size = 24;
  std::string out = gif_header(size, {255, 255, 240, 150, 150, 150, 220, 40, 40, 40, 60, 220});
  out += std::string("!\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00", 19);
  struct {
    int x, y, w, colour, delay, dispose;
  } frames[] = {{0, 0, size, 1, 30, 1}, {12, 0, 12, 2, 20, 2}, {0, 12, 12, 3, 10, 3}};
  for (auto &f : frames) {
    out += {'!', char(0xF9), 4, char(f.dispose << 2), char(f.delay), 0, 0, 0};
    out += {',', char(f.x), 0, char(f.y), 0, char(f.w), 0, char(f.w), 0, 0};
    std::vector<int> px;
    for (int y = 0; y < f.w; y++)
      for (int x = 0; x < f.w; x++) {
        double dx = f.x + x - 11.5, dy = f.y + y - 11.5;
        px.push_back(hypot(dx, dy) < 11 ? f.colour : 0);
      }
    out += literal_raster(px);
  }
  out += ';';
  return out;
}

const char seed_xpm[] =
    "/* XPM */\n"
    "static char *seed[] = {\n"
    "\"24 24 5 1\",\n"
    "\"  c None\",\n"
    "\". c #6b4423\",\n"
    "\"x c #e8d8a8\",\n"
    "\"o c #3c8c3c\",\n"
    "\"r c #c83c28\",\n"
    "\"                        \",\n"
    "\"  ....................  \",\n"
    "\"  .xxxxxxxxxxxxxxxxxx.  \",\n"
    "\"  .xxxxxxxxxxxxxxxxxx.  \",\n"
    "\"  .xxxxxxxrrrrxxxxxxx.  \",\n"
    "\"  .xxxxxxrrrrrrxxxxxx.  \",\n"
    "\"  .xxxxxxrrrrrrxxxxxx.  \",\n"
    "\"  .xxxxxxxrrrrxxxxxxx.  \",\n"
    "\"  .xxxxxxxxooxxxxxxxx.  \",\n"
    "\"  .xxxxxoooooxxxxxxxx.  \",\n"
    "\"  .xxxxxxxxooxoooxxxx.  \",\n"
    "\"  .xxxxxxxxoooooxxxxx.  \",\n"
    "\"  .xxxxxxxxooxxxxxxxx.  \",\n"
    "\"  .xxxxxxxxooxxxxxxxx.  \",\n"
    "\"  .xxxxxxxxxxxxxxxxxx.  \",\n"
    "\"  .xx..............xx.  \",\n"
    "\"  .xxxxxxxxxxxxxxxxxx.  \",\n"
    "\"  .xx.........xxxxxxx.  \",\n"
    "\"  .xxxxxxxxxxxxxxxxxx.  \",\n"
    "\"  .xx...........xxxxx.  \",\n"
    "\"  .xxxxxxxxxxxxxxxxxx.  \",\n"
    "\"  ....................  \",\n"
    "\"                        \",\n"
    "\"                        \"};\n";

std::map<std::string, std::string> &pictures() {
  static std::map<std::string, std::string> files;
  if (files.empty()) {
    GdkPixbuf *photo = sunset(160, 110);
    files["sunset.jpg"] = pixbuf_file(photo, "jpeg");
    g_object_unref(photo);
    GdkPixbuf *t = tiles();
    files["tiles.png"] = pixbuf_file(t, "png");
    g_object_unref(t);
    files["flower.gif"] = flower_gif();
    files["spinner.gif"] = spinner_gif();
    // Handed over a few hundred bytes at a time.
    GdkPixbuf *slow = sunset(200, 130);
    files["slow-sunset.jpg"] = pixbuf_file(slow, "jpeg", "85");
    g_object_unref(slow);
    files["seed.xpm"] = seed_xpm;
  }
  return files;
}

// The slow source: each read hands over at most 400 bytes, and every
// other read has nothing yet; the loader asks again after its delay.
struct SlowSource {
  const std::string *data;
  int reads;
  PagrixImageInfo *info;
};

int slow_read(PagrixProgressStream *stream, unsigned char *buffer) {
  auto *src = static_cast<SlowSource *>(stream->user_data);
  if (++src->reads % 2 == 0) return PAGRIX_PLC_NO_DATA;
  if (stream->received >= src->data->size()) return PAGRIX_PLC_END;
  size_t n =
      std::min({size_t(400), size_t(stream->max_bytes), src->data->size() - stream->received});
  memcpy(buffer, src->data->data() + stream->received, n);
  return int(n);
}

void slow_end(PagrixProgressStream *, gpointer, int, guint8) {}

// The slow images' records go with the widget.
void free_slow(gpointer data, GObject *) {
  auto *sources = static_cast<std::vector<SlowSource *> *>(data);
  for (SlowSource *src : *sources) {
    _PagrixFreeImageInfo(nullptr, src->info);
    delete src;
  }
  delete sources;
}

// The application's image procedure: the pictures come from memory, the
// slow one piece by piece.
PagrixImageInfo *load_picture(GtkWidget *widget, char *url, gpointer) {
  auto it = pictures().find(url);
  if (it == pictures().end()) return nullptr;
  if (strncmp(url, "slow-", 5) == 0) {
    auto *info = static_cast<PagrixImageInfo *>(calloc(1, sizeof(PagrixImageInfo)));
    info->url = strdup(url);
    info->options = PagrixIMAGE_PROGRESSIVE | PagrixIMAGE_SCALABLE;
    auto *src = new SlowSource{&it->second, 0, info};
    info->user_data = src;
    auto *sources =
        static_cast<std::vector<SlowSource *> *>(g_object_get_data(G_OBJECT(widget), "slow"));
    if (!sources) {
      sources = new std::vector<SlowSource *>;
      g_object_set_data(G_OBJECT(widget), "slow", sources);
      g_object_weak_ref(G_OBJECT(widget), free_slow, sources);
    }
    sources->push_back(src);
    return info;
  }
  return PagrixImageDefaultProc(widget, url, reinterpret_cast<unsigned char *>(&it->second[0]),
                                int(it->second.size()));
}

}  // namespace

GtkWidget *demo_page_html_images(void) {
  GtkWidget *html = gtk_pagrix_new();
  gtk_widget_set_size_request(html, 420, 300);
  gtk_pagrix_set_image_procs(GTK_PAGRIX(html), load_picture, nullptr, slow_read, slow_end);
  // Steps of the slow image every 40 ms at first (10 to 200 as it adapts).
  gtk_pagrix_set_plc_intervals(GTK_PAGRIX(html), 10, 200, 40);
  gtk_pagrix_source(GTK_PAGRIX(html), document);
  GtkWidget *box = gtk_vbox_new(FALSE, 4);
  gtk_container_set_border_width(GTK_CONTAINER(box), 6);
  gtk_box_pack_start(GTK_BOX(box), html, TRUE, TRUE, 0);
  return box;
}
