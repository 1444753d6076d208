// The XPM reader: libXpm parses XPM 3 text (a file in memory, or lines
// given by the library itself for its built-in icons) and the parsed image
// becomes a raw image, one colour-table entry per XPM colour. The colour
// "None" (or "mask", "background") is the transparent colour and takes
// the colour of the background pixel; a pixel of a colour beyond index
// 255 becomes 0.

#include <X11/xpm.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "images-private.h"
#include "pagrix-colors.h"
#include "pagrix-debug.h"
#include "pagrix-images.h"
#include "pagrix-plc.h"

namespace {

bool is_transparent_name(const char *value) {
  return g_ascii_strcasecmp(value, "none") == 0 || g_ascii_strcasecmp(value, "mask") == 0 ||
         g_ascii_strcasecmp(value, "background") == 0;
}

// The colour the transparent colour stands for: the configured background
// pixel, else the widget's style background, looked up in its colormap.
void background_color(GtkWidget *widget, GdkColor *color) {
  color->red = color->green = color->blue = 0xFFFF;
  guint32 pixel;
  if (_PAGRIXIMAGE_CFG && (_PAGRIXIMAGE_CFG->flags & 0x20))
    pixel = _PAGRIXIMAGE_CFG->background_pixel;
  else if (widget && GTK_IS_PAGRIX(widget))
    pixel = GTK_PAGRIX(widget)->style_bg;
  else
    return;
  GdkColormap *colormap = widget ? gtk_widget_get_colormap(widget) : gdk_colormap_get_system();
  if (!colormap) return;
  color->pixel = pixel;
  my_x_query_colors(colormap, color, 1);
}

// The raw image of a parsed XPM image, which it frees.
PagrixRawImage *xpmToRawImage(GtkWidget *widget, PagrixImageBuffer *ib, XpmImage *xpm) {
  PagrixRawImage *raw = nullptr;
  if (pagrix_image_size_ok(long(xpm->width), long(xpm->height)) && xpm->ncolors > 0) {
    raw = pagrix_new_raw_image(int(xpm->width), int(xpm->height));
    int ncolors = int(xpm->ncolors);
    raw->cmap = pagrix_new_cmap(ncolors);
    raw->cmap_size = ncolors;
    if (ib) {
      int depth = 2;
      if (ncolors > 8)
        while (4 * depth < ncolors && depth < 12) depth++;
      ib->depth = depth;
    }
    bool grey = true;
    // The colours whose pixels are transparent; the last names the index.
    std::vector<bool> clear(size_t(ncolors), false);
    for (int i = 0; i < ncolors; i++) {
      const char *value = xpm->colorTable[i].c_color;
      GdkColor color = {0, 0, 0, 0};
      if (value && is_transparent_name(value)) {
        background_color(widget, &color);
        raw->transparent_index = i;
        clear[size_t(i)] = true;
      } else if (!value || !gdk_color_parse(value, &color)) {
        color.red = color.green = color.blue = 0;
      }
      if (color.red != color.green || color.green != color.blue) grey = false;
      raw->cmap[i].red = guint16(color.red >> 8);
      raw->cmap[i].green = guint16(color.green >> 8);
      raw->cmap[i].blue = guint16(color.blue >> 8);
    }
    raw->color_class = grey ? 1 : 2;
    size_t n = size_t(xpm->width) * size_t(xpm->height);
    for (size_t i = 0; i < n; i++) {
      unsigned int v = xpm->data[i];
      // Every transparent colour's pixels take the one transparent index.
      if (v < unsigned(ncolors) && clear[v]) v = unsigned(raw->transparent_index);
      raw->data[i] = guint8(v > 255 ? 0 : v);
    }
  }
  XpmFreeXpmImage(xpm);
  return raw;
}

// The raw image of what libXpm's create call made of the XPM text, or
// NULL with the warning of func when it failed.
template <typename Create>
PagrixRawImage *parse(GtkWidget *widget, PagrixImageBuffer *ib, const char *func, const char *name,
                      Create create) {
  XpmImage xpm;
  XpmInfo info;
  memset(&xpm, 0, sizeof xpm);
  memset(&info, 0, sizeof info);
  int status = create(&xpm, &info);
  if (status != XpmSuccess) {
    __PagrixWarning(widget, __FILE__, __LINE__, func, "libXpm failed on image %s:\n    %s",
                    name ? name : "<unknown image>", XpmGetErrorString(status));
    XpmFreeXpmInfo(&info);
    XpmFreeXpmImage(&xpm);
    return nullptr;
  }
  XpmFreeXpmInfo(&info);
  return xpmToRawImage(widget, ib, &xpm);
}

}  // namespace

PagrixRawImage *_PagrixReadXPM(GtkWidget *widget, PagrixImageBuffer *ib) {
  // libXpm reads up to a NUL: the text handed over is exactly the buffer.
  char *text = static_cast<char *>(__wzl_malloc(size_t(ib->size) + 1, __FILE__, __LINE__));
  memcpy(text, ib->buffer, ib->size);
  text[ib->size] = '\0';
  PagrixRawImage *raw = parse(
      widget, ib, "_PagrixReadXPM", ib->file,
      [&](XpmImage *xpm, XpmInfo *info) { return XpmCreateXpmImageFromBuffer(text, xpm, info); });
  free(text);
  return raw;
}

PagrixRawImage *_PagrixCreateXpmFromData(GtkWidget *widget, char **data, const char *url) {
  return parse(widget, nullptr, "_PagrixCreateXpmFromData", url, [&](XpmImage *xpm, XpmInfo *info) {
    return XpmCreateXpmImageFromData(data, xpm, info);
  });
}

// XPM text is never loaded progressively: each step of its decoder object
// refuses it.
void _PLC_XPM_Init(PLC *plc) { plc->status = PLC_ABORT; }

void _PLC_XPM_ScanlineProc(PLC *plc) { plc->status = PLC_ABORT; }

void _PLC_XPM_Destructor(PLC *plc) { plc->status = PLC_ABORT; }
