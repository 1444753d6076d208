// The terminal widget's appearance: the 18-colour palette, the normal and
// bold fonts that set the cell size, the background (a tiled image or the
// desktop behind the window, optionally shaded), the cursor blink, the
// bell and the frame.
//
// GTK 2 has no colour context: the palette is allocated in the widget's
// colormap. Images go through the image layer (gdk_imlib over GdkPixbuf),
// which also reads the desktop's pixmap back for shading.
#include "yvt-term.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#include <string.h>

#include <algorithm>
#include <string>

#include "gdk_imlib.h"
#include "vorla-check.h"
#include "vorla-color-context.h"
#include "vorla-core-font.h"
#include "vorla-destroy.h"
#include "vorla-guard.h"
#include "vorla-screen-copy.h"
#include "yvtterm-private.h"

namespace {

constexpr guint kBlinkMs = 500;

// Shading darkens each channel to 190/256 through the image layer's
// colour modifier.
constexpr GdkImlibColorModifier kShaded = {256, 190, 256};
constexpr GdkImlibColorModifier kUnshaded = {256, 256, 256};

// Colours 0-15 as SGR selects them, then the default foreground and
// background.
const gushort kDefaultRed[YVT_TERM_COLORS] = {0x0000, 0xAAAA, 0x0000, 0xAAAA, 0x0000, 0xAAAA,
                                              0x0000, 0xAAAA, 0x5555, 0xFFFF, 0x5555, 0xFFFF,
                                              0x5555, 0xFFFF, 0x5555, 0xFFFF, 0x0000, 0xFFFF};
const gushort kDefaultGreen[YVT_TERM_COLORS] = {0x0000, 0x0000, 0xAAAA, 0x5555, 0x0000, 0x0000,
                                                0xAAAA, 0xAAAA, 0x5555, 0x5555, 0xFFFF, 0xFFFF,
                                                0x5555, 0x5555, 0xFFFF, 0xFFFF, 0x0000, 0xFFFF};
const gushort kDefaultBlue[YVT_TERM_COLORS] = {0x0000, 0x0000, 0x0000, 0x0000, 0xAAAA, 0xAAAA,
                                               0xAAAA, 0xAAAA, 0x5555, 0x5555, 0x5555, 0x5555,
                                               0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0x0000, 0xFFFF};

// The window that carries the desktop's background properties, found once
// for each screen (each has a desktop of its own) and kept on the screen;
// 0 until found.
constexpr const char *kDesktopWindowKey = "yvt-desktop-window";

Window remembered_desktop(GdkScreen *screen) {
  return static_cast<Window>(
      GPOINTER_TO_SIZE(g_object_get_data(G_OBJECT(screen), kDesktopWindowKey)));
}

void remember_desktop(GdkScreen *screen, Window window) {
  g_object_set_data(G_OBJECT(screen), kDesktopWindowKey, GSIZE_TO_POINTER(window));
}

gboolean blink_tick(gpointer data) {
  YvtTerm *term = YVT_TERM(data);
  bool was_on = term->blink_state;
  term->blink_state = !was_on;
  // A hidden window (its toplevel withdrawn, the terminal itself still
  // mapped) shows no cursor: nothing is sent to the X server for it.
  if (term->term_window != nullptr && gdk_window_is_viewable(term->term_window))
    vt_cursor_state(term, was_on ? 0 : 1);
  return TRUE;
}

// The names of the medium and bold forms: foundry and family, the weight
// and slant put in, then the rest from the fifth dash on. Empty bold name
// when the name has fewer than five dashes (it is loaded as it is).
void derive_font_names(const char *name, std::string *normal, std::string *bold) {
  std::string copy = name;
  size_t third = std::string::npos, fifth = std::string::npos;
  int dashes = 0;
  for (size_t i = 0; i < copy.size(); i++) {
    if (copy[i] != '-') continue;
    dashes++;
    if (dashes == 3)
      third = i;
    else if (dashes == 5)
      fifth = i;
  }
  if (dashes < 5) {
    *normal = copy;
    bold->clear();
    return;
  }
  std::string head = copy.substr(0, third), tail = copy.substr(fifth);
  *normal = head + "-medium-r" + tail;
  *bold = head + "-bold-r" + tail;
}

// X calls on ids that other clients own (the desktop's pixmap) may fail;
// the failure is caught instead of ending the program.
class XErrorTrap {
 public:
  XErrorTrap() { gdk_error_trap_push(); }
  ~XErrorTrap() { end(); }
  XErrorTrap(const XErrorTrap &) = delete;
  XErrorTrap &operator=(const XErrorTrap &) = delete;

  // Ends the trap once the calls it guards are made: whether one failed.
  bool end() {
    if (open_) {
      open_ = false;
      gdk_flush();
      caught_ = gdk_error_trap_pop() != 0;
    }
    return caught_;
  }

 private:
  bool open_ = true, caught_ = false;
};

bool has_property(Display *display, Window window, Atom property) {
  Atom type = None;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char *data = nullptr;
  XErrorTrap trap;
  if (XGetWindowProperty(display, window, property, 0, 0, False, AnyPropertyType, &type, &format,
                         &items, &after, &data) != Success)
    return false;
  if (data != nullptr) XFree(data);
  return type != None;
}

// The window that carries the desktop's background: the first of the
// terminal's window and its ancestors that has the marker property, else
// the root of the terminal's screen.
Window find_desktop_window(YvtTerm *term, Atom marker) {
  Display *display = GDK_WINDOW_XDISPLAY(term->term_window);
  Window root =
      GDK_WINDOW_XID(gdk_screen_get_root_window(gdk_drawable_get_screen(term->term_window)));
  Window w = GDK_WINDOW_XID(term->term_window);
  while (w != 0) {
    if (has_property(display, w, marker)) return w;
    if (w == root) break;
    Window parent = 0, root_return = 0, *children = nullptr;
    unsigned int count = 0;
    XErrorTrap trap;
    if (!XQueryTree(display, w, &root_return, &parent, &children, &count)) break;
    if (children != nullptr) XFree(children);
    w = parent;
  }
  return root;
}

// Reads the desktop's pixmap from the window into *pixmap (None when the
// property is missing or not a pixmap); false when the window is gone.
bool read_desktop_pixmap(Display *display, Window window, Atom pixmap_atom, Pixmap *pixmap) {
  Atom type = None;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char *data = nullptr;
  *pixmap = None;
  XErrorTrap trap;
  int status = XGetWindowProperty(display, window, pixmap_atom, 0, 1, False, AnyPropertyType, &type,
                                  &format, &items, &after, &data);
  bool gone = trap.end();
  if (!gone && status == Success && type == XA_PIXMAP && format == 32 && items >= 1)
    *pixmap = static_cast<Pixmap>(*reinterpret_cast<unsigned long *>(data));
  if (data != nullptr) XFree(data);
  return !gone;
}

// Whether the id names a window (of any client).
bool is_window(Display *display, XID id) {
  XWindowAttributes attributes;
  XErrorTrap trap;
  return XGetWindowAttributes(display, id, &attributes) != 0;
}

// The desktop's background pixmap, or None.
Pixmap desktop_pixmap(YvtTerm *term) {
  Display *display = GDK_WINDOW_XDISPLAY(term->term_window);
  Atom pixmap_atom = XInternAtom(display, "_XROOTPMAP_ID", True);
  Atom color_atom = XInternAtom(display, "_XROOTCOLOR_PIXEL", True);
  if (pixmap_atom == None && color_atom == None) return None;
  Atom marker = pixmap_atom != None ? pixmap_atom : color_atom;
  GdkScreen *screen = gdk_drawable_get_screen(term->term_window);
  Window desktop_window = remembered_desktop(screen);
  if (desktop_window == 0)
    remember_desktop(screen, desktop_window = find_desktop_window(term, marker));
  if (pixmap_atom == None) return None;
  Pixmap pixmap = None;
  // The window remembered may be another client's that has gone since (a
  // window manager's frame or virtual root): it is looked for again.
  if (!read_desktop_pixmap(display, desktop_window, pixmap_atom, &pixmap)) {
    remember_desktop(screen, desktop_window = find_desktop_window(term, marker));
    read_desktop_pixmap(display, desktop_window, pixmap_atom, &pixmap);
  }
  return pixmap;
}

// Renders an image at its own size (or at the size given) with the shading
// of the widget, on the terminal's screen (the image layer renders for the
// default one); NULL when there is nothing to render.
GdkPixmap *render_image(YvtTerm *term, GdkImlibImage *im, bool shaded, int width, int height) {
  gdk_imlib_set_image_modifier(im, shaded ? &kShaded : &kUnshaded);
  if (!gdk_imlib_render(im, width, height)) return nullptr;
  GdkPixmap *pixmap = gdk_imlib_move_image(im);
  vorla::move_pixmap_to_screen(&pixmap, nullptr, gdk_imlib_get_colormap(),
                               gtk_widget_get_colormap(GTK_WIDGET(term)));
  return pixmap;
}

void release_background(YvtTerm *term) {
  if (term->background != nullptr) {
    gdk_imlib_free_pixmap(term->background);
    term->background = nullptr;
  }
}

// The shaded copy of the desktop under the whole text window, the window
// at (rx, ry) on the root. Only the part over the desktop's pixmap can be
// read from it (a window may reach past the screen's edge); the rest of
// the copy is the default background. NULL when nothing could be read.
GdkPixmap *shaded_copy(YvtTerm *term, GdkPixmap *desktop, int rx, int ry, int ww, int wh) {
  int dw = 0, dh = 0;
  gdk_drawable_get_size(desktop, &dw, &dh);
  int cx = std::max(rx, 0), cy = std::max(ry, 0);
  int cw = std::min(rx + ww, dw) - cx, ch = std::min(ry + wh, dh) - cy;
  if (cw <= 0 || ch <= 0) return nullptr;
  GdkImlibImage *im;
  {
    XErrorTrap trap;
    im = gdk_imlib_create_image_from_drawable(desktop, nullptr, cx, cy, cw, ch);
  }
  if (im == nullptr) return nullptr;
  GdkPixmap *part = render_image(term, im, true, cw, ch);
  gdk_imlib_destroy_image(im);
  if (part == nullptr || (cw == ww && ch == wh)) return part;
  GdkPixmap *copy = gdk_pixmap_new(term->term_window, ww, wh, -1);
  GdkGC *gc = gdk_gc_new(copy);
  GdkColor back = {};
  back.pixel = static_cast<guint32>(term->colors[YVT_TERM_COLORS - 1]);
  gdk_gc_set_foreground(gc, &back);
  gdk_draw_rectangle(copy, gc, TRUE, 0, 0, ww, wh);
  gdk_draw_drawable(copy, gc, part, 0, 0, cx - rx, cy - ry, cw, ch);
  g_object_unref(gc);
  g_object_unref(part);
  return copy;
}

void draw_desktop(YvtTerm *term, int x, int y, int width, int height) {
  Pixmap id = desktop_pixmap(term);
  if (id == None) {
    term->transparent = 0;
    return;
  }
  // A pixmap of this process (an application that sets the desktop
  // itself) is known to GDK already: a second wrapper would take its
  // place in GDK's table of ids and, let go, leave the pixmap unknown.
  // The id may also name a window (of this process, or another client's
  // for which a pixmap wrapper would be made all the same): not the
  // desktop's background.
  // Ids are the terminal's display's.
  GdkDisplay *display = gdk_drawable_get_display(term->term_window);
  gpointer known = gdk_pixmap_lookup_for_display(display, id);
  GdkPixmap *desktop = nullptr;
  if (known != nullptr) {
    if (GDK_IS_PIXMAP(known)) desktop = GDK_PIXMAP(g_object_ref(known));
  } else if (!is_window(GDK_WINDOW_XDISPLAY(term->term_window), id)) {
    XErrorTrap trap;
    desktop = gdk_pixmap_foreign_new_for_display(display, id);
  }
  // A pixmap of another depth or screen than the window's (another
  // client's lie) can be neither copied to the window nor read as its
  // pixels.
  if (desktop != nullptr &&
      (gdk_drawable_get_depth(desktop) != gdk_drawable_get_depth(term->term_window) ||
       gdk_drawable_get_screen(desktop) != gdk_drawable_get_screen(term->term_window))) {
    g_object_unref(desktop);
    desktop = nullptr;
  }
  if (desktop == nullptr) {
    term->transparent = 0;
    return;
  }
  int rx = 0, ry = 0;
  gdk_window_get_origin(term->term_window, &rx, &ry);
  if (!term->shaded) {
    XErrorTrap trap;
    gdk_draw_drawable(term->term_window, term->back_gc, desktop, x + rx, y + ry, x, y, width,
                      height);
    g_object_unref(desktop);
    return;
  }
  if (term->background == nullptr || rx != term->root_x || ry != term->root_y ||
      term->root_width < x + width || term->root_height < y + height) {
    release_background(term);
    int ww = 0, wh = 0;
    gdk_drawable_get_size(term->term_window, &ww, &wh);
    term->background = shaded_copy(term, desktop, rx, ry, ww, wh);
    term->root_x = rx;
    term->root_y = ry;
    term->root_width = ww;
    term->root_height = wh;
  }
  g_object_unref(desktop);
  if (term->background != nullptr)
    gdk_draw_drawable(term->term_window, term->back_gc, term->background, x, y, x, y, width,
                      height);
}

}  // namespace

void yvt_term_install_fonts(YvtTerm *term, GdkFont *font, GdkFont *font_bold) {
  if (font == nullptr) return;
  term->charwidth = vorla::core_font_max_width(font);
  term->charheight = font->ascent + font->descent;
  if (!term->set_grid_size_pending) {
    term->set_grid_size_pending = 1;
    term->grid_width = term->vx->vt.width;
    term->grid_height = term->vx->vt.height;
  }
  if (term->font != nullptr) gdk_font_unref(term->font);
  if (term->font_bold != nullptr) gdk_font_unref(term->font_bold);
  term->font = font;
  term->font_bold = font_bold;
  gtk_widget_queue_resize(GTK_WIDGET(term));
}

bool yvt_term_load_font_name(YvtTerm *term, const char *name, const char *fallback) {
  std::string normal, bold;
  derive_font_names(name, &normal, &bold);
  GdkDisplay *display = gtk_widget_get_display(GTK_WIDGET(term));
  bool fell_back = false;
  GdkFont *font = vorla::core_font_load(normal.c_str(), fallback, &fell_back, display);
  if (font == nullptr) return false;
  // The fallback is another font: the bold form of the name is not its.
  GdkFont *font_bold = bold.empty() || fell_back
                           ? nullptr
                           : vorla::core_font_load(bold.c_str(), nullptr, nullptr, display);
  yvt_term_install_fonts(term, font, font_bold);
  return true;
}

void yvt_term_fonts_to_display(YvtTerm *term, const char *fallback) {
  GdkDisplay *display = gtk_widget_get_display(GTK_WIDGET(term));
  if (term->font == nullptr || gdk_font_get_display(term->font) == display) return;
  GdkFont *font = vorla::core_font_for_display(term->font, display);
  bool fell_back = font == nullptr;
  if (font == nullptr) font = gdk_font_load_for_display(display, fallback);
  if (font == nullptr) return;
  GdkFont *font_bold = term->font_bold != nullptr && !fell_back
                           ? vorla::core_font_for_display(term->font_bold, display)
                           : nullptr;
  yvt_term_install_fonts(term, font, font_bold);
}

// The timer runs only while it has a cursor to blink: blinking on, the
// terminal realized and holding the focus. Realize, focus-in and the
// setting each ask for it; the others find it running or not needed.
void yvt_term_start_blink(YvtTerm *term) {
  if (term->blink && GTK_WIDGET_REALIZED(term) && term->focused && term->timeout_id == -1)
    term->timeout_id = static_cast<int>(g_timeout_add(kBlinkMs, blink_tick, term));
}

void yvt_term_stop_blink(YvtTerm *term) {
  if (term->timeout_id != -1) {
    g_source_remove(static_cast<guint>(term->timeout_id));
    term->timeout_id = -1;
  }
}

void yvt_term_draw_back_pixmap(YvtTerm *term, int x, int y, int width, int height) {
  if (!GTK_WIDGET_DRAWABLE(GTK_WIDGET(term)) || term->back_gc == nullptr) return;
  if (term->pixmap_file != nullptr) {
    if (term->background == nullptr) {
      GdkImlibImage *im = gdk_imlib_load_image(term->pixmap_file);
      if (im != nullptr) {
        term->background = render_image(term, im, term->shaded, im->rgb_width, im->rgb_height);
        gdk_imlib_destroy_image(im);
      }
    }
    if (term->background == nullptr) {
      // The image is given up, also when the desktop stands in for it:
      // kept, it would be loaded again for every cell drawn, and the
      // desktop's shaded copy would be tiled as if it were the image,
      // wherever the window went.
      vorla::clear(term->pixmap_file, g_free);
      if (!term->transparent) return;
    } else {
      GdkGCValues values;
      gdk_gc_get_values(term->back_gc, &values);
      gdk_gc_set_tile(term->back_gc, term->background);
      gdk_gc_set_fill(term->back_gc, GDK_TILED);
      gdk_draw_rectangle(term->term_window, term->back_gc, TRUE, x, y, width, height);
      gdk_gc_set_fill(term->back_gc, values.fill);
      return;
    }
  }
  if (term->transparent) draw_desktop(term, x, y, width, height);
}

void yvt_term_forget_desktop(YvtTerm *term) {
  remember_desktop(gtk_widget_get_screen(GTK_WIDGET(term)), 0);
  if (term->pixmap_file == nullptr) release_background(term);
}

void yvt_term_set_color_scheme(YvtTerm *term, gushort *red, gushort *grn, gushort *blu) try {
  CHECK_TERM();
  vorla_return_if_fail(red != NULL);
  vorla_return_if_fail(grn != NULL);
  vorla_return_if_fail(blu != NULL);
  // Destroyed, the widget is no longer realized: that is no failed check.
  if (yvt_term_gone(term)) return;
  vorla_return_if_fail(GTK_WIDGET_REALIZED(term));
  // The palette replaced gives its pixels back.
  vorla_color_context_free_pixels(term->color_ctx);
  memset(term->colors, 0, sizeof term->colors);
  for (int i = 0; i < YVT_TERM_COLORS; i++)
    term->colors[i] = vorla_color_context_get_pixel(term->color_ctx, red[i], grn[i], blu[i]);
  const gulong back = term->colors[YVT_TERM_COLORS - 1];
  vorla_window_set_background_pixel(term->term_window, back);
  vorla_window_set_background_pixel(GTK_WIDGET(term)->window, back);
  gdk_window_clear(GTK_WIDGET(term)->window);
  // The text shown is drawn again in the new colours: the frame's clear
  // leaves a text window with an X window of its own as it was.
  gdk_window_invalidate_rect(term->term_window, nullptr, FALSE);
  term->fore_last = term->back_last = -1;
  // Kept for the next realize. The arrays given may be the kept ones.
  if (YvtTermPrivate *priv = yvt_term_private(term)) {
    const gushort *given[3] = {red, grn, blu};
    for (int c = 0; c < 3; c++) memmove(priv->scheme[c], given[c], sizeof priv->scheme[c]);
    priv->scheme_set = 1;
  }
} catch (...) {
  vorla::caught(__func__);
}

void yvt_term_set_default_color_scheme(YvtTerm *term) {
  CHECK_TERM();
  yvt_term_set_color_scheme(term, const_cast<gushort *>(kDefaultRed),
                            const_cast<gushort *>(kDefaultGreen),
                            const_cast<gushort *>(kDefaultBlue));
}

void yvt_term_install_color_scheme(YvtTerm *term) {
  YvtTermPrivate *priv = yvt_term_private(term);
  if (priv == nullptr || !priv->scheme_set) {
    yvt_term_set_default_color_scheme(term);
    return;
  }
  yvt_term_set_color_scheme(term, priv->scheme[0], priv->scheme[1], priv->scheme[2]);
}

void yvt_term_set_fonts(YvtTerm *term, GdkFont *font, GdkFont *font_bold) {
  CHECK_TERM();
  vorla_return_if_fail(font != NULL);
  if (yvt_term_gone(term)) return;
  // The references are taken first: the fonts given may be the ones the
  // widget is letting go of.
  gdk_font_ref(font);
  if (font_bold != nullptr) gdk_font_ref(font_bold);
  yvt_term_install_fonts(term, font, font_bold);
}

void yvt_term_set_font_name(YvtTerm *term, const char *name) try {
  CHECK_TERM();
  vorla_return_if_fail(name != NULL);
  if (yvt_term_gone(term)) return;
  yvt_term_load_font_name(term, name, nullptr);
} catch (...) {
  vorla::caught(__func__);
}

void yvt_term_set_blink(YvtTerm *term, int on) {
  CHECK_TERM();
  if (yvt_term_gone(term)) return;
  if (on && !term->blink) {
    term->blink = 1;
    yvt_term_start_blink(term);
  } else if (!on && term->blink) {
    yvt_term_stop_blink(term);
    if (GTK_WIDGET_REALIZED(term)) vt_cursor_state(term, 1);
    term->blink = 0;
  }
}

void yvt_term_set_bell(YvtTerm *term, int on) {
  CHECK_TERM();
  if (yvt_term_gone(term)) return;
  term->vx->vt.ring_bell = on ? yvt_term_bell : nullptr;
}

int yvt_term_get_bell(YvtTerm *term) {
  CHECK_TERM_VAL(-1);
  if (yvt_term_gone(term)) return 0;
  return term->vx->vt.ring_bell != nullptr;
}

// The data is the terminal whose emulator rang: the bell sounds on the
// display it is shown on, which need not be the default one.
void yvt_term_bell(void *data) {
  if (data != nullptr && YVT_IS_TERM(data))
    gdk_display_beep(gtk_widget_get_display(GTK_WIDGET(data)));
  else
    gdk_beep();
}

void yvt_term_set_shadow_type(YvtTerm *term, GtkShadowType type) {
  CHECK_TERM();
  term->shadow_type = type;
  if (GTK_WIDGET_VISIBLE(term)) gtk_widget_queue_resize(GTK_WIDGET(term));
}

int yvt_term_get_capabilities(YvtTerm *term) {
  CHECK_TERM_VAL(-1);
  int caps = YVT_TERM_CAP_ALWAYS;
  if (gdk_imlib_get_visual() == gtk_widget_get_default_visual()) caps |= YVT_TERM_CAP_BACKGROUND;
  return caps;
}

void yvt_term_set_background(YvtTerm *term, const char *pixmap_file, int transparent, int shaded) {
  CHECK_TERM();
  if (!(yvt_term_get_capabilities(term) & YVT_TERM_CAP_BACKGROUND)) return;
  bool same_file = (pixmap_file == nullptr && term->pixmap_file == nullptr) ||
                   (pixmap_file != nullptr && term->pixmap_file != nullptr &&
                    strcmp(pixmap_file, term->pixmap_file) == 0);
  if (same_file && (term->transparent != 0) == (transparent != 0) &&
      (term->shaded != 0) == (shaded != 0))
    return;
  release_background(term);
  term->transparent = transparent != 0;
  term->shaded = shaded != 0;
  vorla::replace_copy(term->pixmap_file, pixmap_file);
  gtk_widget_queue_draw(GTK_WIDGET(term));
}
