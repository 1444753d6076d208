// The text canvas item.
//
// The layout is kept in canvas pixels for plain mode (the block's top left
// after anchoring, the clip rectangle) and recomputed in item units for
// anti-aliased mode, where the font's pixel metrics count as item units so
// that the text scales with the item's affine.

#include "vorla-canvas-text.h"

#include <gdk/gdkx.h>
#include <libart_lgpl/art_affine.h>
#include <libart_lgpl/art_rect.h>
#include <libart_lgpl/art_rgb_bitmap_affine.h>
#include <math.h>
#include <string.h>

#include <algorithm>
#include <string>

#include "canvas/canvas-anchor.h"
#include "canvas/canvas-clip.h"
#include "canvas/canvas-paint.h"
#include "vorla-canvas-util.h"
#include "vorla-check.h"
#include "vorla-core-font.h"
#include "vorla-destroy.h"
#include "vorla-guard.h"
#include "vorla-object-args.h"
#include "vorla-type-register.h"

namespace {

using vorla_canvas::anchor_top_left;
using vorla_canvas::whole_pixel;

constexpr char kFallbackFont[] = "fixed";
constexpr char kFallbackFontSet[] = "-*-fixed-medium-r-semicondensed--13-120-75-75-c-60-*-*,*";
// Every character's slot in the font's picture starts on this boundary.
constexpr int kSlotAlign = 32;
// The width of the pieces the font's picture is drawn in, a multiple of
// the slots' boundary.
constexpr int kPieceWidth = 8192;

enum {
  ARG_0,
  ARG_TEXT,
  ARG_X,
  ARG_Y,
  ARG_FONT,
  ARG_FONTSET,
  ARG_FONT_GDK,
  ARG_ANCHOR,
  ARG_JUSTIFICATION,
  ARG_CLIP_WIDTH,
  ARG_CLIP_HEIGHT,
  ARG_CLIP,
  ARG_X_OFFSET,
  ARG_Y_OFFSET,
  ARG_FILL_COLOR,
  ARG_FILL_COLOR_GDK,
  ARG_FILL_COLOR_RGBA,
  ARG_FILL_STIPPLE,
  ARG_TEXT_WIDTH,
  ARG_TEXT_HEIGHT
};

VorlaCanvasItemClass *parent_class;

struct Box {
  double x1, y1, x2, y2;
};

// A destroyed item that is still held has let go of its font: its lines
// then measure nothing until a font is set again.
int line_height(const VorlaCanvasText *text) {
  return text->font ? text->font->ascent + text->font->descent : 0;
}

int block_height(const VorlaCanvasText *text) {
  return text->text ? line_height(text) * text->line_count : 0;
}

// Where a line of the width starts, relative to the block's left edge.
int line_offset(const VorlaCanvasText *text, int width) {
  switch (text->justification) {
    case GTK_JUSTIFY_RIGHT: return text->max_width - width;
    case GTK_JUSTIFY_CENTER: return (text->max_width - width) / 2;
    default: return 0;
  }
}

// Where a line of the width starts in item units (anti-aliased mode), the
// block's left edge at `left`: centred lines are not rounded.
double line_left_units(const VorlaCanvasText *text, double left, int width) {
  switch (text->justification) {
    case GTK_JUSTIFY_RIGHT: return left + (text->max_width - width);
    case GTK_JUSTIFY_CENTER: return left + (text->max_width - width) * 0.5;
    default: return left;
  }
}

// ---------------------------------------------------------------------------
// Lines

void measure_lines(VorlaCanvasText *text) {
  text->max_width = 0;
  for (int i = 0; i < text->line_count; ++i) {
    VorlaCanvasTextLine &line = text->lines[i];
    line.width = line.length && text->font
                     ? vorla::core_font_text_width(text->font, line.text, line.length)
                     : 0;
    text->max_width = std::max(text->max_width, line.width);
  }
}

// One record per line; a text ending in a newline has an empty last line.
void split_lines(VorlaCanvasText *text) {
  vorla::clear(text->lines, g_free);
  text->line_count = 0;
  if (!text->text) return;
  int count = 1;
  for (const char *p = text->text; *p; ++p)
    if (*p == '\n') ++count;
  text->lines = g_new0(VorlaCanvasTextLine, count);
  text->line_count = count;
  VorlaCanvasTextLine *line = text->lines;
  for (char *p = text->text; *p; ++p) {
    if (*p == '\n') {
      ++line;
    } else {
      if (!line->text) line->text = p;
      ++line->length;
    }
  }
  measure_lines(text);
}

// ---------------------------------------------------------------------------
// Layout

// The plain-mode layout: the block's and the clip rectangle's top left in
// canvas pixels after anchoring, and the box they cover.
Box layout_pixels(VorlaCanvasText *text) {
  VorlaCanvasItem *item = VORLA_CANVAS_ITEM(text);
  VorlaCanvas *canvas = item->canvas;
  double wx = text->x, wy = text->y;
  vorla_canvas_item_i2w(item, &wx, &wy);
  vorla_canvas_w2c(canvas, wx + text->x_offset, wy + text->y_offset, &text->cx, &text->cy);
  vorla_canvas_w2c(canvas, wx, wy, &text->clip_px, &text->clip_py);
  text->clip_pwidth = whole_pixel(trunc(text->clip_width * canvas->pixels_per_unit));
  text->clip_pheight = whole_pixel(trunc(text->clip_height * canvas->pixels_per_unit));
  text->height = block_height(text);
  anchor_top_left(text->anchor, text->max_width, text->height, &text->cx, &text->cy);
  anchor_top_left(text->anchor, text->clip_pwidth, text->clip_pheight, &text->clip_px,
                  &text->clip_py);
  if (text->clip)
    return {double(text->clip_px), double(text->clip_py), double(text->clip_px) + text->clip_pwidth,
            double(text->clip_py) + text->clip_pheight};
  return {double(text->cx), double(text->cy), double(text->cx) + text->max_width,
          double(text->cy) + text->height};
}

// The point in item units the block is anchored at: the offsets move it
// from (x, y) by world units, as plain mode places the block.
void block_anchor(VorlaCanvasText *text, double *ox, double *oy) {
  *ox = text->x;
  *oy = text->y;
  if (text->x_offset == 0.0 && text->y_offset == 0.0) return;
  VorlaCanvasItem *item = VORLA_CANVAS_ITEM(text);
  vorla_canvas_item_i2w(item, ox, oy);
  *ox += text->x_offset;
  *oy += text->y_offset;
  vorla_canvas_item_w2i(item, ox, oy);
}

// The anti-aliased layout in item units: the block's top left, and the box.
// The offsets move the block, not the clip rectangle.
Box layout_units(VorlaCanvasText *text, double *left, double *top) {
  text->height = block_height(text);
  int x = 0, y = 0;
  anchor_top_left(text->anchor, text->max_width, text->height, &x, &y);
  double ox, oy;
  block_anchor(text, &ox, &oy);
  *left = ox + x;
  *top = oy + y;
  if (text->clip) {
    double cx = text->x, cy = text->y;
    anchor_top_left(text->anchor, text->clip_width, text->clip_height, &cx, &cy);
    return {cx, cy, cx + text->clip_width, cy + text->clip_height};
  }
  return {*left, *top, *left + text->max_width, *top + text->height};
}

// After a change of the text, font or geometry: the new box in plain
// mode's pixels becomes the item's bounds. An anti-aliased item updates
// as well, to map its box through its affine again.
void recalculate(VorlaCanvasText *text) {
  VorlaCanvasItem *item = VORLA_CANVAS_ITEM(text);
  Box box = layout_pixels(text);
  // Where the text was drawn is redrawn, as where it goes: a set through
  // the toolkit's own setter queues no redraw of the old box.
  vorla_canvas_update_bbox(item, whole_pixel(box.x1), whole_pixel(box.y1), whole_pixel(box.x2),
                           whole_pixel(box.y2));
  if (item->parent) vorla_canvas_group_child_bounds(VORLA_CANVAS_GROUP(item->parent), item);
  if (item->canvas->antialiased) vorla_canvas_item_request_update(item);
}

// ---------------------------------------------------------------------------
// The font's picture (anti-aliased mode)

void free_glyphs(VorlaCanvasTextFontBitmap *glyphs) {
  g_free(glyphs->bitmap);
  g_free(glyphs);
}

// Every byte value's character drawn into its own slot of a one-bit strip,
// so that rendering can take each character's bits from it.
VorlaCanvasTextFontBitmap *build_glyphs(GdkFont *font) {
  auto *bm = g_new0(VorlaCanvasTextFontBitmap, 1);
  int offset = 0;
  // The strip is as tall as the tallest ink: a character may reach above
  // the font's ascent or below its descent, and X draws it whole.
  int top = font->ascent, bottom = font->descent;
  for (int i = 0; i < 256; ++i) {
    const char c = static_cast<char>(i);
    const std::string ch = vorla::core_font_cell_bytes(font, &c, 1);
    gint lbearing, rbearing, width, ascent, descent;
    gdk_text_extents(font, ch.data(), gint(ch.size()), &lbearing, &rbearing, &width, &ascent,
                     &descent);
    VorlaCanvasTextGlyph &g = bm->glyphs[i];
    g.lbearing = lbearing;
    g.rbearing = width - rbearing;
    g.width = rbearing - lbearing;
    g.ascent = ascent;
    g.descent = descent;
    g.bit_column = offset;
    if (g.width > 0) top = std::max(top, ascent), bottom = std::max(bottom, descent);
    // The slot holds the ink even where it is wider than the advance.
    int room = std::max({width, g.width, 0});
    offset += (room + kSlotAlign - 1) / kSlotAlign * kSlotAlign;
  }
  bm->strip_width = std::max(offset, kSlotAlign);
  bm->strip_height = std::max(top + bottom, 1);
  bm->ascent = top;
  int row = bm->strip_width / 8;
  bm->bitmap = static_cast<guchar *>(g_malloc0(static_cast<gsize>(row) * bm->strip_height));

  // The strip is drawn piece by piece: X makes no pixmap wider than 32767
  // pixels, and a large font's strip is wider. A character across a
  // piece's edge is drawn into both pieces.
  const int piece_width = std::min(bm->strip_width, kPieceWidth);
  // The piece is drawn with the font: it is made on the font's display.
  GdkScreen *screen = gdk_display_get_default_screen(gdk_font_get_display(font));
  GdkPixmap *piece =
      gdk_pixmap_new(gdk_screen_get_root_window(screen), piece_width, bm->strip_height, 1);
  GdkGC *gc = gdk_gc_new(piece);
  gdk_gc_set_font(gc, font);
  GdkColor off = {0, 0, 0, 0}, on = {1, 0, 0, 0};
  for (int x0 = 0; x0 < bm->strip_width; x0 += piece_width) {
    const int w = std::min(piece_width, bm->strip_width - x0);
    gdk_gc_set_foreground(gc, &off);
    gdk_draw_rectangle(piece, gc, TRUE, 0, 0, w, bm->strip_height);
    gdk_gc_set_foreground(gc, &on);
    for (int i = 0; i < 256; ++i) {
      const char c = static_cast<char>(i);
      const VorlaCanvasTextGlyph &g = bm->glyphs[i];
      if (g.width > 0 && g.bit_column < x0 + w && g.bit_column + g.width > x0) {
        const std::string ch = vorla::core_font_cell_bytes(font, &c, 1);
        gdk_draw_text(piece, font, gc, g.bit_column - g.lbearing - x0, bm->ascent, ch.data(),
                      gint(ch.size()));
      }
    }
    GdkImage *image = gdk_drawable_get_image(piece, 0, 0, w, bm->strip_height);
    for (int y = 0; image && y < bm->strip_height; ++y)
      for (int x = 0; x < w; ++x)
        if (gdk_image_get_pixel(image, x, y) == on.pixel)
          bm->bitmap[y * row + (x0 + x) / 8] |= static_cast<guchar>(0x80 >> ((x0 + x) & 7));
    if (image) g_object_unref(image);
  }
  g_object_unref(gc);
  g_object_unref(piece);
  return bm;
}

// ---------------------------------------------------------------------------
// Fonts and colours

GdkFont *load_font_or_fallback(GdkDisplay *display, const char *name) {
  return vorla::core_font_load(name, kFallbackFont, nullptr, display);
}

GdkFont *load_fontset_or_fallback(GdkDisplay *display, const char *name) {
  GdkFont *font = name ? gdk_fontset_load_for_display(display, name) : nullptr;
  if (!font) font = gdk_fontset_load_for_display(display, kFallbackFontSet);
  return font ? font : gdk_font_load_for_display(display, kFallbackFont);
}

// The display of the item's canvas, whose window the item draws on.
GdkDisplay *display_of(VorlaCanvasText *text) {
  VorlaCanvas *canvas = VORLA_CANVAS_ITEM(text)->canvas;
  return canvas ? gtk_widget_get_display(GTK_WIDGET(canvas)) : gdk_display_get_default();
}

// The font an argument names, with one reference, on the canvas's
// display: a name that does not load falls back to "fixed", and so does no
// font at all.
GdkFont *font_from_arg(VorlaCanvasText *text, const GtkArg *arg, guint arg_id) {
  GdkDisplay *display = display_of(text);
  if (arg_id == ARG_FONT) return load_font_or_fallback(display, GTK_VALUE_STRING(*arg));
  if (arg_id == ARG_FONTSET) return load_fontset_or_fallback(display, GTK_VALUE_STRING(*arg));
  auto *font = static_cast<GdkFont *>(GTK_VALUE_BOXED(*arg));
  return font ? gdk_font_ref(font) : load_font_or_fallback(display, nullptr);
}

// After a new font: a new picture of it, the lines measured again, the
// layout done again.
void font_changed(VorlaCanvasText *text) {
  vorla::clear(text->glyphs, free_glyphs);
  if (VORLA_CANVAS_ITEM(text)->canvas->antialiased) text->glyphs = build_glyphs(text->font);
  measure_lines(text);
  recalculate(text);
}

void set_color(VorlaCanvasText *text, const GdkColor &color) {
  text->pixel = color.pixel;
  if (VORLA_CANVAS_ITEM(text)->canvas->antialiased)
    text->rgba = vorla_canvas::rgba_from_color(&color);
  else
    vorla_canvas::set_gc_pixel(text->gc, text->pixel);
}

void set_color_name(VorlaCanvasText *text, const char *name) {
  GdkColor color;
  if (!name) {
    color.pixel = 0;
    color.red = color.green = color.blue = 0;
    text->pixel = 0;
    if (VORLA_CANVAS_ITEM(text)->canvas->antialiased)
      text->rgba = 0;
    else
      vorla_canvas::set_gc_pixel(text->gc, 0);
  } else if (vorla_canvas_get_color(VORLA_CANVAS_ITEM(text)->canvas, name, &color)) {
    set_color(text, color);
  }
}

// ---------------------------------------------------------------------------
// Class

void vorla_canvas_text_set_arg(GtkObject *object, GtkArg *arg, guint arg_id) try {
  VorlaCanvasText *text = VORLA_CANVAS_TEXT(object);
  VorlaCanvasItem *item = VORLA_CANVAS_ITEM(object);
  switch (arg_id) {
    case ARG_TEXT:
      g_free(text->text);
      text->text = g_strdup(GTK_VALUE_STRING(*arg));
      split_lines(text);
      recalculate(text);
      break;
    case ARG_X:
      text->x = GTK_VALUE_DOUBLE(*arg);
      recalculate(text);
      break;
    case ARG_Y:
      text->y = GTK_VALUE_DOUBLE(*arg);
      recalculate(text);
      break;
    case ARG_FONT:
    case ARG_FONTSET:
    case ARG_FONT_GDK:
      vorla::clear(text->font, gdk_font_unref);
      text->font = font_from_arg(text, arg, arg_id);
      vorla_assert(text->font != NULL);
      font_changed(text);
      break;
    case ARG_ANCHOR:
      text->anchor = static_cast<GtkAnchorType>(GTK_VALUE_ENUM(*arg));
      recalculate(text);
      break;
    case ARG_JUSTIFICATION:
      text->justification = static_cast<GtkJustification>(GTK_VALUE_ENUM(*arg));
      break;
    case ARG_CLIP_WIDTH:
      text->clip_width = fabs(GTK_VALUE_DOUBLE(*arg));
      recalculate(text);
      break;
    case ARG_CLIP_HEIGHT:
      text->clip_height = fabs(GTK_VALUE_DOUBLE(*arg));
      recalculate(text);
      break;
    case ARG_CLIP:
      text->clip = GTK_VALUE_BOOL(*arg) != FALSE;
      recalculate(text);
      break;
    case ARG_X_OFFSET:
      text->x_offset = GTK_VALUE_DOUBLE(*arg);
      recalculate(text);
      break;
    case ARG_Y_OFFSET:
      text->y_offset = GTK_VALUE_DOUBLE(*arg);
      recalculate(text);
      break;
    case ARG_FILL_COLOR: set_color_name(text, GTK_VALUE_STRING(*arg)); break;
    case ARG_FILL_COLOR_GDK: {
      auto *color = static_cast<GdkColor *>(GTK_VALUE_BOXED(*arg));
      if (color)
        set_color(text, *color);
      else
        set_color_name(text, nullptr);
      break;
    }
    case ARG_FILL_COLOR_RGBA: {
      // In plain mode the nearest pixel shows the colour, as the shapes do.
      ArtSVP *no_path = nullptr;
      vorla_canvas::Paint paint = {text->pixel, text->rgba, text->gc, text->stipple, no_path};
      vorla_canvas::set_rgba(item->canvas, paint, GTK_VALUE_UINT(*arg));
      break;
    }
    case ARG_FILL_STIPPLE:
      vorla_canvas::replace_stipple(&text->stipple,
                                    static_cast<GdkBitmap *>(GTK_VALUE_POINTER(*arg)), text->gc);
      break;
    default: return;
  }
  // The update redraws where the text was and where it is now: a set
  // through the toolkit's own setter queues no redraw around it.
  vorla_canvas_item_request_update(item);
} catch (...) {
  vorla::caught(__func__);
}

void get_arg(GtkObject *object, GtkArg *arg, guint arg_id) {
  VorlaCanvasText *text = VORLA_CANVAS_TEXT(object);
  VorlaCanvas *canvas = VORLA_CANVAS_ITEM(object)->canvas;
  switch (arg_id) {
    case ARG_TEXT: GTK_VALUE_STRING(*arg) = g_strdup(text->text); break;
    case ARG_X: GTK_VALUE_DOUBLE(*arg) = text->x; break;
    case ARG_Y: GTK_VALUE_DOUBLE(*arg) = text->y; break;
    // GTK 2 readers always own what they read: a reference of their own.
    case ARG_FONT_GDK:
      GTK_VALUE_BOXED(*arg) = text->font ? gdk_font_ref(text->font) : nullptr;
      break;
    case ARG_ANCHOR: GTK_VALUE_ENUM(*arg) = text->anchor; break;
    case ARG_JUSTIFICATION: GTK_VALUE_ENUM(*arg) = text->justification; break;
    case ARG_CLIP_WIDTH: GTK_VALUE_DOUBLE(*arg) = text->clip_width; break;
    case ARG_CLIP_HEIGHT: GTK_VALUE_DOUBLE(*arg) = text->clip_height; break;
    case ARG_CLIP: GTK_VALUE_BOOL(*arg) = text->clip; break;
    case ARG_X_OFFSET: GTK_VALUE_DOUBLE(*arg) = text->x_offset; break;
    case ARG_Y_OFFSET: GTK_VALUE_DOUBLE(*arg) = text->y_offset; break;
    case ARG_FILL_COLOR_GDK:
      GTK_VALUE_BOXED(*arg) = vorla_canvas::color_for_pixel(canvas, text->pixel);
      break;
    case ARG_FILL_COLOR_RGBA: GTK_VALUE_UINT(*arg) = text->rgba; break;
    case ARG_FILL_STIPPLE: GTK_VALUE_POINTER(*arg) = text->stipple; break;
    case ARG_TEXT_WIDTH: GTK_VALUE_DOUBLE(*arg) = text->max_width / canvas->pixels_per_unit; break;
    case ARG_TEXT_HEIGHT: GTK_VALUE_DOUBLE(*arg) = text->height / canvas->pixels_per_unit; break;
    default: arg->type = GTK_TYPE_INVALID; break;
  }
}

void vorla_canvas_text_destroy(GtkObject *object) {
  vorla_return_if_fail(object != NULL);
  vorla_return_if_fail(VORLA_IS_CANVAS_TEXT (object));
  VorlaCanvasText *text = VORLA_CANVAS_TEXT(object);
  vorla::clear(text->text, g_free);
  vorla::clear(text->lines, g_free);
  text->line_count = 0;
  vorla::clear(text->glyphs, free_glyphs);
  vorla::clear(text->font, gdk_font_unref);
  vorla::clear(text->stipple, g_object_unref);
  vorla::chain_destroy(GTK_OBJECT_CLASS(parent_class), object);
}

// The box the item paints in: its lines' box, and, unless it is clipped,
// the ink of characters that reach above the font's ascent or below its
// descent, left of their pen or right of their advance (in the font's
// pixels; to the right at most the widest ink past the narrowest advance).
Box painted_box(VorlaCanvasText *text, Box box) {
  if (text->clip || !text->font || text->font->type != GDK_FONT_FONT) return box;
  auto *xfont = static_cast<XFontStruct *>(gdk_x11_font_get_xfont(text->font));
  if (!xfont) return box;
  box.y1 -= std::max(0, xfont->max_bounds.ascent - text->font->ascent);
  box.y2 += std::max(0, xfont->max_bounds.descent - text->font->descent);
  box.x1 -= std::max(0, -int(xfont->min_bounds.lbearing));
  box.x2 += std::max(0, xfont->max_bounds.rbearing - xfont->min_bounds.width);
  return box;
}

void update(VorlaCanvasItem *item, double *affine, ArtSVP *clip_path, int flags) {
  parent_class->update(item, affine, clip_path, flags);
  VorlaCanvasText *text = VORLA_CANVAS_TEXT(item);
  if (!item->canvas->antialiased) {
    vorla_canvas::set_gc_pixel(text->gc, text->pixel);
    vorla_canvas::apply_stipple(text->gc, text->stipple);
    Box box = painted_box(text, layout_pixels(text));
    vorla_canvas_update_bbox(item, whole_pixel(box.x1), whole_pixel(box.y1), whole_pixel(box.x2),
                             whole_pixel(box.y2));
    return;
  }
  // An item that kept the font of its creation gets the font's picture on
  // its first anti-aliased update.
  if (!text->glyphs) text->glyphs = build_glyphs(text->font);
  memcpy(text->affine, affine, sizeof text->affine);
  double left, top;
  Box box = painted_box(text, layout_units(text, &left, &top));
  ArtDRect in = {box.x1, box.y1, box.x2, box.y2}, out;
  art_drect_affine_transform(&out, &in, affine);
  // Whole pixels that cover the box, so that no fraction of a glyph is left
  // out of the repaints.
  vorla_canvas_update_bbox(item, whole_pixel(floor(out.x0)), whole_pixel(floor(out.y0)),
                           whole_pixel(ceil(out.x1)), whole_pixel(ceil(out.y1)));
}

// A font is a resource of one display: the item's font, loaded before
// its canvas went on another display (the "fixed" every item starts
// with), is loaded there again by its name, "fixed" when that display
// has no font of the name.
void move_font_to_canvas_display(VorlaCanvasText *text) {
  GdkDisplay *display = display_of(text);
  if (gdk_font_get_display(text->font) == display) return;
  GdkFont *font = vorla::core_font_for_display(text->font, display);
  if (!font) font = gdk_font_load_for_display(display, kFallbackFont);
  if (!font) return;
  gdk_font_unref(text->font);
  text->font = font;
  font_changed(text);
}

void realize(VorlaCanvasItem *item) {
  parent_class->realize(item);
  VorlaCanvasText *text = VORLA_CANVAS_TEXT(item);
  text->gc = gdk_gc_new(GTK_LAYOUT(item->canvas)->bin_window);
  move_font_to_canvas_display(text);
}

void unrealize(VorlaCanvasItem *item) {
  vorla::clear(VORLA_CANVAS_TEXT(item)->gc, g_object_unref);
  parent_class->unrealize(item);
}

// Draws a line starting at x in the drawable's pixels. X takes 16-bit
// positions, so what lies beyond the guard box cannot be placed: a line
// that starts right of it is left out (it cannot show in the drawable),
// and of a line that starts left of it the characters up to the box's
// edge are.
void draw_line(VorlaCanvasText *text, GdkDrawable *drawable, const VorlaCanvasTextLine &line, int x,
               int baseline) {
  if (x > vorla_canvas::kGuard) return;
  const char *p = line.text, *end = line.text + line.length;
  if (x < -vorla_canvas::kGuard) {
    // Characters as the font's text conversion takes them: UTF-8 when the
    // line is valid UTF-8, else bytes.
    const bool utf8 = g_utf8_validate(line.text, line.length, nullptr);
    while (p < end) {
      const char *next = utf8 ? g_utf8_next_char(p) : p + 1;
      int w = vorla::core_font_text_width(text->font, p, int(next - p));
      if (x + w >= -vorla_canvas::kGuard) break;
      x += w;
      p = next;
    }
  }
  if (p < end)
    vorla::core_font_draw_text(drawable, text->font, text->gc, x, baseline, p, int(end - p));
}

void draw(VorlaCanvasItem *item, GdkDrawable *drawable, int x0, int y0, int, int height) try {
  VorlaCanvasText *text = VORLA_CANVAS_TEXT(item);
  if (!text->text || !text->gc) return;
  if (text->clip) {
    // In drawable pixels within the guard box: X takes the rectangle in 16
    // bits, and a larger one would wrap round to a small one.
    double x1 = vorla_canvas::clamp_to_guard(double(text->clip_px) - x0);
    double y1 = vorla_canvas::clamp_to_guard(double(text->clip_py) - y0);
    double x2 = vorla_canvas::clamp_to_guard(double(text->clip_px) + text->clip_pwidth - x0);
    double y2 = vorla_canvas::clamp_to_guard(double(text->clip_py) + text->clip_pheight - y0);
    GdkRectangle r = {int(x1), int(y1), int(x2 - x1), int(y2 - y1)};
    gdk_gc_set_clip_rectangle(text->gc, &r);
  }
  if (text->stipple) vorla_canvas_set_stipple_origin(item->canvas, text->gc);
  // Lines far from the drawable are left out, as X takes 16-bit positions:
  // a line some 65536 pixels away would wrap round into it. A line height
  // of room either side keeps the ink of characters that reach past their
  // line's box.
  const int lh = line_height(text);
  int baseline = text->cy + text->font->ascent;
  for (int i = 0; i < text->line_count; ++i) {
    const VorlaCanvasTextLine &line = text->lines[i];
    int top = baseline - text->font->ascent;
    if (line.length && top < y0 + height + lh && top + 2 * lh > y0)
      draw_line(text, drawable, line, text->cx + line_offset(text, line.width) - x0, baseline - y0);
    baseline += lh;
  }
  if (text->clip) gdk_gc_set_clip_rectangle(text->gc, nullptr);
} catch (...) {
  vorla::caught(__func__);
}

void render(VorlaCanvasItem *item, VorlaCanvasBuf *buf) try {
  VorlaCanvasText *text = VORLA_CANVAS_TEXT(item);
  const VorlaCanvasTextFontBitmap *bm = text->glyphs;
  if (!text->text || !bm) return;
  // The tile's part the glyphs may paint: with clipping on, only what the
  // item's box (the clip rectangle through the affine) covers.
  ArtIRect area = {buf->rect.x0, buf->rect.y0, buf->rect.x1, buf->rect.y1};
  if (text->clip) {
    ArtIRect box = {int(item->x1), int(item->y1), int(item->x2), int(item->y2)};
    art_irect_intersect(&area, &area, &box);
    if (art_irect_empty(&area)) return;
  }
  vorla_canvas_buf_ensure_buf(buf);
  guchar *dst =
      buf->buf + (area.y0 - buf->rect.y0) * buf->buf_rowstride + (area.x0 - buf->rect.x0) * 3;
  const double *a = text->affine;
  double left, y;
  layout_units(text, &left, &y);
  for (int i = 0; i < text->line_count; ++i) {
    const VorlaCanvasTextLine &line = text->lines[i];
    if (line.length) {
      ArtPoint start = {line_left_units(text, left, line.width), y}, pen;
      art_affine_point(&pen, &start, a);
      // The glyphs are those of the characters up to U+00FF, which a font
      // of the ISO 10646 registry holds at their codes.
      std::string bytes = vorla::core_font_is_unicode(text->font)
                              ? vorla::latin1_text(line.text, line.length)
                              : vorla::core_font_bytes(text->font, line.text, line.length);
      for (unsigned char c : bytes) {
        const VorlaCanvasTextGlyph &g = bm->glyphs[c];
        if (g.width > 0) {
          // The ink starts a left bearing past the pen, as the font draws it,
          // and the strip's top lies above the line's by what it holds above
          // the font's ascent.
          double rise = bm->ascent - text->font->ascent;
          double glyph_affine[6] = {a[0],
                                    a[1],
                                    a[2],
                                    a[3],
                                    pen.x + g.lbearing * a[0] - rise * a[2],
                                    pen.y + g.lbearing * a[1] - rise * a[3]};
          art_rgb_bitmap_affine(dst, area.x0, area.y0, area.x1, area.y1, buf->buf_rowstride,
                                bm->bitmap + g.bit_column / 8, g.width, bm->strip_height,
                                bm->strip_width / 8, text->rgba, glyph_affine, ART_FILTER_NEAREST,
                                nullptr);
        }
        int advance = g.lbearing + g.width + g.rbearing;
        pen.x += advance * a[0];
        pen.y += advance * a[1];
      }
    }
    y += line_height(text);
  }
  buf->is_bg = 0;
} catch (...) {
  vorla::caught(__func__);
}

// The distance in item units from the item point (x, y) to the nearest
// line as anti-aliased mode shows it: scaled with the item, its pixel
// metrics taken as item units.
double point_units(VorlaCanvasText *text, double x, double y) {
  double left, top;
  Box clip = layout_units(text, &left, &top);
  double best = 1e36;
  int lh = line_height(text);
  for (int i = 0; i < text->line_count; ++i) {
    const VorlaCanvasTextLine &line = text->lines[i];
    double x1 = line_left_units(text, left, line.width), y1 = top + i * lh;
    double x2 = x1 + line.width, y2 = y1 + lh;
    if (text->clip) {
      x1 = std::max(x1, clip.x1);
      y1 = std::max(y1, clip.y1);
      x2 = std::min(x2, clip.x2);
      y2 = std::min(y2, clip.y2);
      if (x1 >= x2 || y1 >= y2) continue;
    }
    double dx = x < x1 ? x1 - x : x > x2 ? x - x2 : 0.0;
    double dy = y < y1 ? y1 - y : y > y2 ? y - y2 : 0.0;
    if (dx == 0.0 && dy == 0.0) return 0.0;
    best = std::min(best, sqrt(dx * dx + dy * dy));
  }
  return best;
}

double point(VorlaCanvasItem *item, double x, double y, int px, int py, VorlaCanvasItem **hit) {
  VorlaCanvasText *text = VORLA_CANVAS_TEXT(item);
  *hit = item;
  if (item->canvas->antialiased) return point_units(text, x, y);
  double best = 1e36;
  int lh = line_height(text);
  for (int i = 0; i < text->line_count; ++i) {
    const VorlaCanvasTextLine &line = text->lines[i];
    int x1 = text->cx + line_offset(text, line.width), y1 = text->cy + i * lh;
    int x2 = x1 + line.width, y2 = y1 + lh;
    if (text->clip) {
      x1 = std::max(x1, text->clip_px);
      y1 = std::max(y1, text->clip_py);
      x2 = std::min<long long>(x2, static_cast<long long>(text->clip_px) + text->clip_pwidth);
      y2 = std::min<long long>(y2, static_cast<long long>(text->clip_py) + text->clip_pheight);
      if (x1 >= x2 || y1 >= y2) continue;
    }
    int dx = px < x1 ? x1 - px : px >= x2 ? px - x2 + 1 : 0;
    int dy = py < y1 ? y1 - py : py >= y2 ? py - y2 + 1 : 0;
    if (dx == 0 && dy == 0) return 0.0;
    best = std::min(best, sqrt(double(dx) * dx + double(dy) * dy));
  }
  return best / item->canvas->pixels_per_unit;
}

void translate(VorlaCanvasItem *item, double dx, double dy) {
  VorlaCanvasText *text = VORLA_CANVAS_TEXT(item);
  text->x += dx;
  text->y += dy;
  recalculate(text);
}

void bounds(VorlaCanvasItem *item, double *x1, double *y1, double *x2, double *y2) {
  VorlaCanvasText *text = VORLA_CANVAS_TEXT(item);
  if (item->canvas->antialiased) {
    // The text scales with the item: its pixel metrics are item units, and
    // the box is the one the update maps to the canvas.
    double left, top;
    Box box = layout_units(text, &left, &top);
    *x1 = box.x1;
    *y1 = box.y1;
    *x2 = box.x2;
    *y2 = box.y2;
    return;
  }
  double ppu = item->canvas->pixels_per_unit;
  double w = text->clip ? text->clip_width : text->max_width / ppu;
  double h = text->clip ? text->clip_height : text->height / ppu;
  // The clip rectangle stays at (x, y); the block moves by the offsets.
  double x = text->x, y = text->y;
  if (!text->clip) block_anchor(text, &x, &y);
  anchor_top_left(text->anchor, w, h, &x, &y);
  *x1 = x;
  *y1 = y;
  *x2 = x + w;
  *y2 = y + h;
}

void class_init(VorlaCanvasTextClass *klass) {
  parent_class = static_cast<VorlaCanvasItemClass *>(gtk_type_class(VORLA_TYPE_CANVAS_ITEM));
  GtkObjectClass *object_class = GTK_OBJECT_CLASS(klass);
  VorlaCanvasItemClass *item_class = VORLA_CANVAS_ITEM_CLASS(klass);
  const vorla::ArgType args[] = {
      {"VorlaCanvasText::text", GTK_TYPE_STRING, GTK_ARG_READWRITE, ARG_TEXT},
      {"VorlaCanvasText::x", GTK_TYPE_DOUBLE, GTK_ARG_READWRITE, ARG_X},
      {"VorlaCanvasText::y", GTK_TYPE_DOUBLE, GTK_ARG_READWRITE, ARG_Y},
      {"VorlaCanvasText::font", GTK_TYPE_STRING, GTK_ARG_WRITABLE, ARG_FONT},
      {"VorlaCanvasText::fontset", GTK_TYPE_STRING, GTK_ARG_WRITABLE, ARG_FONTSET},
      {"VorlaCanvasText::font_gdk", GDK_TYPE_FONT, GTK_ARG_READWRITE, ARG_FONT_GDK},
      {"VorlaCanvasText::anchor", GTK_TYPE_ANCHOR_TYPE, GTK_ARG_READWRITE, ARG_ANCHOR},
      {"VorlaCanvasText::justification", GTK_TYPE_JUSTIFICATION, GTK_ARG_READWRITE,
       ARG_JUSTIFICATION},
      {"VorlaCanvasText::clip_width", GTK_TYPE_DOUBLE, GTK_ARG_READWRITE, ARG_CLIP_WIDTH},
      {"VorlaCanvasText::clip_height", GTK_TYPE_DOUBLE, GTK_ARG_READWRITE, ARG_CLIP_HEIGHT},
      {"VorlaCanvasText::clip", GTK_TYPE_BOOL, GTK_ARG_READWRITE, ARG_CLIP},
      {"VorlaCanvasText::x_offset", GTK_TYPE_DOUBLE, GTK_ARG_READWRITE, ARG_X_OFFSET},
      {"VorlaCanvasText::y_offset", GTK_TYPE_DOUBLE, GTK_ARG_READWRITE, ARG_Y_OFFSET},
      {"VorlaCanvasText::fill_color", GTK_TYPE_STRING, GTK_ARG_WRITABLE, ARG_FILL_COLOR},
      {"VorlaCanvasText::fill_color_gdk", GDK_TYPE_COLOR, GTK_ARG_READWRITE, ARG_FILL_COLOR_GDK},
      {"VorlaCanvasText::fill_color_rgba", GTK_TYPE_UINT, GTK_ARG_READWRITE, ARG_FILL_COLOR_RGBA},
      {"VorlaCanvasText::fill_stipple", GDK_TYPE_DRAWABLE, GTK_ARG_READWRITE, ARG_FILL_STIPPLE},
      {"VorlaCanvasText::text_width", GTK_TYPE_DOUBLE, GTK_ARG_READABLE, ARG_TEXT_WIDTH},
      {"VorlaCanvasText::text_height", GTK_TYPE_DOUBLE, GTK_ARG_READABLE, ARG_TEXT_HEIGHT},
  };
  vorla::add_arg_types(G_OBJECT_CLASS(klass), args, G_N_ELEMENTS(args));
  object_class->set_arg = vorla_canvas_text_set_arg;
  object_class->get_arg = get_arg;
  object_class->destroy = vorla_canvas_text_destroy;
  item_class->update = update;
  item_class->realize = realize;
  item_class->unrealize = unrealize;
  item_class->draw = draw;
  item_class->render = render;
  item_class->point = point;
  item_class->translate = translate;
  item_class->bounds = bounds;
}

void vorla_canvas_text_init(VorlaCanvasText *text) {
  text->font = gdk_font_load(kFallbackFont);
  vorla_assert(text->font != NULL);
  text->anchor = GTK_ANCHOR_CENTER;
  text->justification = GTK_JUSTIFY_LEFT;
}

}  // namespace

VORLA_DEFINE_TYPE(vorla_canvas_text_get_type, VorlaCanvasText, VorlaCanvasTextClass,
                  VORLA_TYPE_CANVAS_ITEM, class_init, vorla_canvas_text_init)
