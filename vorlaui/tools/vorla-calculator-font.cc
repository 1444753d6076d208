// vorla-calculator-font: draws the calculator's display glyphs, at build
// time, from a TrueType font.
//
//   vorla-calculator-font FONT.ttf OUTPUT.png
//
// The picture is one row of 20 x 30 cells on black, in the order the
// calculator reads them: the digits 0 to 9, ".", "+", "-", the memory mark
// and "e". Each glyph is drawn in the display's green, centred in its cell
// on a common baseline. A font that cannot be read fails the run, so the
// build stops there.

#include <cairo-ft.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <stdio.h>

#include <string>

namespace {

constexpr int kCellWidth = 20;
constexpr int kCellHeight = 30;
// The cells, left to right; "M" is the memory mark.
const char *const kGlyphs[] = {"0", "1", "2", "3", "4", "5", "6", "7",
                               "8", "9", ".", "+", "-", "M", "e"};
constexpr int kCells = sizeof kGlyphs / sizeof kGlyphs[0];

constexpr double kFontSize = 26.0;
// The memory mark is a smaller letter, high in its cell like an indicator.
constexpr double kMarkSize = 13.0;
constexpr double kBaseline = 24.0;
constexpr double kMarkBaseline = 12.0;
// The lit segments of a liquid-crystal display.
constexpr double kGreen[3] = {0.55, 0.95, 0.45};

int fail(const std::string &what) {
  fprintf(stderr, "vorla-calculator-font: %s\n", what.c_str());
  return 1;
}

void draw_glyph(cairo_t *cr, int cell, const char *glyph) {
  bool mark = glyph[0] == 'M';
  cairo_set_font_size(cr, mark ? kMarkSize : kFontSize);
  cairo_text_extents_t ext;
  cairo_text_extents(cr, glyph, &ext);
  double x = cell * kCellWidth + (kCellWidth - ext.width) / 2 - ext.x_bearing;
  cairo_move_to(cr, x, mark ? kMarkBaseline : kBaseline);
  cairo_show_text(cr, glyph);
}

}  // namespace

int main(int argc, char **argv) {
  if (argc != 3) return fail("usage: vorla-calculator-font FONT.ttf OUTPUT.png");
  FT_Library library;
  FT_Face face;
  if (FT_Init_FreeType(&library) != 0) return fail("FreeType cannot start");
  if (FT_New_Face(library, argv[1], 0, &face) != 0)
    return fail(std::string(argv[1]) + ": not a font that can be read");

  cairo_surface_t *surface =
      cairo_image_surface_create(CAIRO_FORMAT_RGB24, kCells * kCellWidth, kCellHeight);
  cairo_t *cr = cairo_create(surface);
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_paint(cr);
  cairo_font_face_t *font = cairo_ft_font_face_create_for_ft_face(face, 0);
  cairo_set_font_face(cr, font);
  cairo_set_source_rgb(cr, kGreen[0], kGreen[1], kGreen[2]);
  for (int i = 0; i < kCells; ++i) draw_glyph(cr, i, kGlyphs[i]);
  cairo_surface_flush(surface);
  cairo_status_t status = cairo_surface_write_to_png(surface, argv[2]);

  cairo_destroy(cr);
  cairo_font_face_destroy(font);
  cairo_surface_destroy(surface);
  FT_Done_Face(face);
  FT_Done_FreeType(library);
  if (status != CAIRO_STATUS_SUCCESS)
    return fail(std::string(argv[2]) + ": " + cairo_status_to_string(status));
  return 0;
}
