// The widget module's helpers: the warning and error printers, each of
// which composes one message naming the widget and the source position and
// writes it to the debug file when the application chose one; and the glue
// between the widget and its colour context and the style's shadows.

#include <stdarg.h>
#include <stdlib.h>

#include <X11/Xlib.h>
#include <gdk/gdkx.h>

#include <string>
#include <vector>

#include "gtk-pagrix.h"
#include "pagrix-colors.h"
#include "pagrix-debug.h"
#include "pagrix-private.h"
#include "vorla-color-context.h"
#include "vorla-guard.h"

namespace {

// The message buffer grows to fit, so a long argument (an href, the text of
// an element) is printed whole.
std::string vformat(const char *fmt, va_list args) {
  va_list copy;
  va_copy(copy, args);
  int n = vsnprintf(NULL, 0, fmt, copy);
  va_end(copy);
  if (n <= 0) return std::string();
  std::string out((size_t)n + 1, '\0');
  vsnprintf(&out[0], out.size(), fmt, args);
  out.resize((size_t)n);
  return out;
}

std::string format(const char *fmt, ...) G_GNUC_PRINTF(1, 2);
std::string format(const char *fmt, ...) {
  va_list args;
  va_start(args, fmt);
  std::string s = vformat(fmt, args);
  va_end(args);
  return s;
}

std::string widget_header(GtkWidget *widget, const char *class_text) {
  const char *name = gtk_widget_get_name(widget);
  return format("\n    Name: %s\n    Class: %s\n    ", name ? name : "(null)", class_text);
}

const char *text_or_null(const char *s) { return s ? s : "(null)"; }

// Debug output that goes to standard output is dropped: only a debug file
// that the application chose receives the printers' texts.
void emit(const std::string &text) {
  if (__WZL_DEBUG_FILE != NULL && __WZL_DEBUG_FILE != stdout) __wzl_fprintf("%s", text.c_str());
}

std::string compose(GtkWidget *widget, const char *class_text, const char *file, int line,
                    const char *func, const char *fmt, va_list args) {
  std::string text;
  if (widget) text = widget_header(widget, class_text);
  text += vformat(fmt, args);
  text += format("\n    (%s, %s, line %i)\n", text_or_null(file), text_or_null(func), line);
  return text;
}

}  // namespace

void __PagrixWarning(GtkWidget *widget, const char *file, int line, const char *func,
                     const char *fmt, ...) try {
  if (widget && DEBUG_DISABLE_WARNINGS) return;
  va_list args;
  va_start(args, fmt);
  std::string text = compose(widget, "Dunno", file, line, func, fmt, args);
  va_end(args);
  emit(text);
} catch (...) {
  vorla::caught(__func__);
}

void __PagrixError(GtkWidget *widget, const char *file, int line, const char *func, const char *fmt,
                   ...) try {
  if (widget && DEBUG_DISABLE_WARNINGS) return;
  va_list args;
  va_start(args, fmt);
  std::string text = compose(widget, "dunno", file, line, func, fmt, args);
  va_end(args);
  text += "    Please report this error to the vorla developers.\n";
  emit(text);
  exit(1);
} catch (...) {
  // The error ends the process whether or not its text could be made.
  vorla::caught(__func__);
  exit(1);
}

void _PagrixAllocError(GtkWidget *widget, const char *file, const char *func, const char *what,
                       int size) try {
  std::string text;
  if (widget) text = widget_header(widget, "dunno");
  text += format("cannot continue: %s failed for %i bytes.\n    (%s, %s)\n", text_or_null(what),
                 size, text_or_null(file), text_or_null(func));
  emit(text);
  exit(1);
} catch (...) {
  // The error ends the process whether or not its text could be made.
  vorla::caught(__func__);
  exit(1);
}

void __PagrixBadParent(GtkWidget *widget, const char *file, int line, const char *func) {
  // The widget is not a GtkPagrix (or not even a widget), so it is not
  // asked for its name: the warning names no widget.
  __PagrixWarning(NULL, file, line, func, "%s parent passed to %s.", widget ? "Invalid" : "NULL",
                  text_or_null(func));
}

/* ------------------------------------------------ colour-context glue */

void _PagrixCheckXCC(GtkPagrix *html) try {
  CheckGC(html);
  if (html->xcc) return;
  GtkWidget *widget = GTK_WIDGET(html);
  GdkVisual *visual = gtk_widget_get_visual(widget);
  if (visual == NULL) {
    fputs("Pagrix: _PagrixCheckXCC:: should not happen\n", stderr);
    exit(1);
  }
  html->xcc = vorla_color_context_new(visual, gtk_widget_get_colormap(widget));
} catch (...) {
  vorla::caught(__func__);
}

void wrap_gdk_cc_get_pixels(int incremental, VorlaColorContext *cc, guint16 *reds, guint16 *greens,
                            guint16 *blues, int count, guint8 *used, unsigned long *pixels,
                            int *allocated) try {
  if (count <= 0) {
    if (allocated) *allocated = 0;
    return;
  }
  // The library's tables hold 0 to 255; GDK's components run to 65535.
  std::vector<gushort> r((size_t)count), g((size_t)count), b((size_t)count);
  for (int i = 0; i < count; i++) {
    r[(size_t)i] = (gushort)(((reds[i] & 0xff) << 8) | (reds[i] & 0xff));
    g[(size_t)i] = (gushort)(((greens[i] & 0xff) << 8) | (greens[i] & 0xff));
    b[(size_t)i] = (gushort)(((blues[i] & 0xff) << 8) | (blues[i] & 0xff));
  }
  std::vector<gulong> out((size_t)count);
  int got = 0;
  if (incremental)
    vorla_color_context_get_pixels_incremental(cc, r.data(), g.data(), b.data(), count, used,
                                               out.data(), &got);
  else
    vorla_color_context_get_pixels(cc, r.data(), g.data(), b.data(), count, out.data(), &got);
  for (int i = 0; i < count; i++) pixels[i] = out[(size_t)i];
  if (allocated) *allocated = got;
} catch (...) {
  vorla::caught(__func__);
}

void my_x_query_colors(GdkColormap *colormap, GdkColor *colors, int count) try {
  if (count <= 0) return;
  std::vector<XColor> xcolors((size_t)count);
  for (int i = 0; i < count; i++) xcolors[(size_t)i].pixel = colors[i].pixel;
  XQueryColors(GDK_DISPLAY_XDISPLAY(gdk_screen_get_display(gdk_colormap_get_screen(colormap))),
               GDK_COLORMAP_XCOLORMAP(colormap), xcolors.data(), count);
  for (int i = 0; i < count; i++) {
    colors[i].red = xcolors[(size_t)i].red;
    colors[i].green = xcolors[(size_t)i].green;
    colors[i].blue = xcolors[(size_t)i].blue;
  }
} catch (...) {
  vorla::caught(__func__);
}

void toolkit_draw_shadows(GtkWidget *widget, GdkGC *, GdkGC *, int x, int y, int width, int height,
                          int, int type) {
  GtkShadowType shadow;
  if (type == 1)
    shadow = GTK_SHADOW_IN;
  else if (type == 2)
    shadow = GTK_SHADOW_OUT;
  else
    return;
  if (widget == NULL || widget->window == NULL) return;
  // A box of no size has no edges (GTK would take -1 for the window's
  // size), and one reaching past X's 16-bit coordinates is cut to them:
  // its far edges then lie outside every window instead of wrapping into
  // it.
  if (width <= 0 || height <= 0) return;
  int x0 = pagrix_clamp_s16(x), y0 = pagrix_clamp_s16(y);
  int x1 = pagrix_clamp_s16((long long)x + width), y1 = pagrix_clamp_s16((long long)y + height);
  if (x1 <= x0 || y1 <= y0) return;
  gtk_paint_shadow(widget->style, widget->window, GTK_STATE_NORMAL, shadow, NULL, widget, NULL, x0,
                   y0, x1 - x0, y1 - y0);
}

void _PagrixRecomputeShadowColors(GtkPagrix *, guint32) {}
