// The layout of icon captions in an X font, over the font-free
// word-wrapping of icon-text-layout. The text and the separators are taken
// in UTF-8, converted from the locale's encoding where they are not.

#include "vorla-icon-text.h"

#include <string>

#include "canvas/icon-text-layout.h"
#include "vorla-check.h"
#include "vorla-core-font.h"
#include "vorla-guard.h"
#include "vorla-utf8-text.h"

namespace {

// Turns a caption into measured rows that can be painted repeatedly until the block is freed.
// Layout breaks the text, measuring it through the font, and copies the result into a GLib list
// the caller owns. A null entry in that list stands for a gap, so painting and freeing both test
// for it. The block keeps the font pointer without taking a reference, so the font must stay alive
// while painting goes on.
constexpr char kDefaultSeparators[] = " ";

}  // namespace

VorlaIconTextInfo *vorla_icon_layout_text(GdkFont *font, const gchar *text, const gchar *separators,
                                          gint max_width, gboolean confine) try {
  vorla_return_val_if_fail(font != NULL, NULL);
  vorla_return_val_if_fail(text != NULL, NULL);
  auto *ti = g_new0(VorlaIconTextInfo, 1);
  ti->font = font;
  ti->baseline_skip = font->ascent + font->descent;
  vorla_canvas::IconTextLayout layout = vorla_canvas::layout_icon_text(
      vorla::utf8_text(text), vorla::utf8_text(separators ? separators : kDefaultSeparators),
      max_width, confine != FALSE, ti->baseline_skip,
      [font](const char *s, int len) { return vorla::core_font_text_width(font, s, len); });
  for (const vorla_canvas::IconTextRow &r : layout.rows) {
    VorlaIconTextInfoRow *row = nullptr;
    if (!r.gap) {
      row = g_new(VorlaIconTextInfoRow, 1);
      row->text = g_strdup(r.text.c_str());
      row->width = r.width;
    }
    ti->rows = g_list_prepend(ti->rows, row);
  }
  // Rows were prepended, which avoids walking the list for each one, so this restores
  // top-to-bottom order.
  ti->rows = g_list_reverse(ti->rows);
  ti->width = layout.width;
  ti->height = layout.height;
  return ti;
} catch (...) {
  return vorla::caught(__func__, nullptr);
}

void vorla_icon_text_info_free(VorlaIconTextInfo *ti) {
  vorla_return_if_fail(ti != NULL);
  for (GList *l = ti->rows; l; l = l->next) {
    auto *row = static_cast<VorlaIconTextInfoRow *>(l->data);
    if (!row) continue;
    g_free(row->text);
    g_free(row);
  }
  g_list_free(ti->rows);
  g_free(ti);
}

void vorla_icon_paint_text(VorlaIconTextInfo *ti, GdkDrawable *drawable, GdkGC *gc, gint x, gint y,
                           GtkJustification just) try {
  vorla_return_if_fail(ti != NULL);
  vorla_return_if_fail(drawable != NULL);
  vorla_return_if_fail(gc != NULL);
  // y is the top of the block, while text is drawn from its baseline. With ascent 10, descent 3
  // and y 20, rows sit at 30 and 43.
  int baseline = y + ti->font->ascent;
  for (GList *l = ti->rows; l; l = l->next) {
    auto *row = static_cast<VorlaIconTextInfoRow *>(l->data);
    if (!row) {
      // A gap moves down half a line, rounded down: a skip of 13 adds 6.
      baseline += ti->baseline_skip / 2;
      continue;
    }
    int offset;
    switch (just) {
      case GTK_JUSTIFY_LEFT: offset = 0; break;
      case GTK_JUSTIFY_RIGHT: offset = ti->width - row->width; break;
      // A 41-pixel row in a 60-pixel block starts 9 pixels in.
      case GTK_JUSTIFY_CENTER: offset = (ti->width - row->width) / 2; break;
      default:
        g_log(G_LOG_DOMAIN, G_LOG_LEVEL_WARNING,
              "Justification type %d not supported.  Using left-justification.", just);
        offset = 0;
        break;
    }
    vorla::core_font_draw_text(drawable, ti->font, gc, x + offset, baseline, row->text);
    baseline += ti->baseline_skip;
  }
} catch (...) {
  vorla::caught(__func__);
}
