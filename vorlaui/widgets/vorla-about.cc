// The about box: a dialog whose drawing area paints the logo, a black
// title bar and the other texts on a green-grey body.
//
// GTK 2 draws text through Pango: each of the five named styles gives a
// font description, measured and drawn with Pango layouts, in place of the
// core fonts that the styles no longer carry.

#include "vorla-about.h"

#include <string>
#include <vector>

#include "gdk_imlib.h"
#include "vorla-check.h"
#include "vorla-destroy.h"
#include "vorla-files.h"
#include "vorla-guard.h"
#include "vorla-i18n.h"
#include "vorla-screen-copy.h"
#include "vorla-type-register.h"
#include "vorla-utf8-text.h"
#include "widgets/about-layout.h"

namespace {

const char kInfoKey[] = "vorla-about-info";
const GdkColor kFill = {0, 0x7600, 0xA100, 0x8400};
// The body's fill ends this many pixels above the drawing area's edge.
constexpr int kBodyMargin = 3;

const gchar *L_(const gchar *s) { return vorla::translate(vorla::kLibraryDomain, s); }

// One text block's font, with its metrics in pixels.
struct Font {
  PangoFontDescription *desc = nullptr;
  int ascent = 0, descent = 0;
  int height() const { return ascent + descent; }
};

enum { kTitle, kCopyright, kAuthor, kNames, kComments, kFonts };
const char *const kStyleNames[kFonts] = {"Title", "Copyright", "Author", "Names", "Comments"};

struct AboutInfo {
  bool has_title = false, has_copyright = false, has_comments = false;
  std::string title;  // the title, a blank and the version
  std::string copyright;
  std::vector<std::string> authors;
  std::string comments;
  GdkPixmap *logo = nullptr;
  GdkBitmap *logo_mask = nullptr;
  int logo_width = 0, logo_height = 0;
  int width = 0, height = 0;
  // Made at the first expose for the box's own window: its screen, depth
  // and colormap, with the body's fill as its foreground.
  GdkGC *gc = nullptr;
  Font fonts[kFonts];
  // Set while the fonts are taken: the styles the drawing area takes on
  // meanwhile are no theme's change.
  bool taking_fonts = false;

  ~AboutInfo() {
    for (Font &f : fonts)
      if (f.desc) pango_font_description_free(f.desc);
    if (logo) g_object_unref(logo);
    if (logo_mask) g_object_unref(logo_mask);
    if (gc) g_object_unref(gc);
  }
};

void free_info(gpointer info) { delete static_cast<AboutInfo *>(info); }

PangoLayout *layout_of(GtkWidget *area, const Font &font, const std::string &text) {
  PangoLayout *layout = gtk_widget_create_pango_layout(area, text.c_str());
  pango_layout_set_font_description(layout, font.desc);
  // Measured and drawn as one line, as a core font draws a string.
  pango_layout_set_single_paragraph_mode(layout, TRUE);
  return layout;
}

int width_of(GtkWidget *area, const Font &font, const std::string &text) {
  PangoLayout *layout = layout_of(area, font, text);
  int w;
  pango_layout_get_pixel_size(layout, &w, nullptr);
  g_object_unref(layout);
  return w;
}

// Draws text with its baseline at y.
void draw_text(GtkWidget *area, GdkGC *gc, const Font &font, int x, int baseline,
               const std::string &text) {
  PangoLayout *layout = layout_of(area, font, text);
  int above = pango_layout_get_baseline(layout) / PANGO_SCALE;
  gdk_draw_layout(area->window, gc, x, baseline - above, layout);
  g_object_unref(layout);
}

Font font_of_style(GtkWidget *area) {
  Font f;
  f.desc = pango_font_description_copy(area->style->font_desc);
  PangoFontMetrics *m =
      pango_context_get_metrics(gtk_widget_get_pango_context(area), f.desc, nullptr);
  f.ascent = PANGO_PIXELS(pango_font_metrics_get_ascent(m));
  f.descent = PANGO_PIXELS(pango_font_metrics_get_descent(m));
  pango_font_metrics_unref(m);
  return f;
}

// Each block's font is the one of the style that the drawing area gets
// under the block's widget name; the area keeps its own name afterwards.
void take_fonts(GtkWidget *area, AboutInfo *info) {
  info->taking_fonts = true;
  // Once the area's style comes from the resource files, each new name
  // looks its style up again.
  gtk_widget_ensure_style(area);
  const gchar *own = gtk_widget_get_name(area);
  std::string name = own ? own : "";
  for (int i = 0; i < kFonts; ++i) {
    gtk_widget_set_name(area, kStyleNames[i]);
    gtk_widget_reset_rc_styles(area);
    if (info->fonts[i].desc) pango_font_description_free(info->fonts[i].desc);
    info->fonts[i] = font_of_style(area);
  }
  gtk_widget_set_name(area, name.c_str());
  gtk_widget_reset_rc_styles(area);
  info->taking_fonts = false;
}

int lay_out(GtkWidget *area, const AboutInfo *info, bool draw);

// The label before the names: "Author:" for one, "Authors:" for several.
const gchar *authors_label(const AboutInfo *info) {
  return L_(info->authors.size() == 1 ? "Author:" : "Authors:");
}

// Where the names start: after the plural label, and after the label drawn
// when that is the wider one (a translation of "Author:" may be longer).
int names_column(GtkWidget *area, const AboutInfo *info) {
  const Font &font = info->fonts[kAuthor];
  return std::max(width_of(area, font, L_("Authors:")), width_of(area, font, authors_label(info))) +
         15;
}

void compute_size(GtkWidget *area, AboutInfo *info) {
  vorla::about::Measures m;
  const Font *f = info->fonts;
  m.title = info->has_title;
  m.title_height = f[kTitle].height();
  if (m.title) m.title_width = width_of(area, f[kTitle], info->title);
  m.copyright = info->has_copyright;
  m.copyright_height = f[kCopyright].height();
  if (m.copyright) m.copyright_width = width_of(area, f[kCopyright], info->copyright);
  m.authors = !info->authors.empty();
  for (const std::string &a : info->authors)
    m.widest_name = std::max(m.widest_name, width_of(area, f[kNames], a));
  // The room before the names holds the label they follow.
  m.authors_label_width =
      std::max(width_of(area, f[kNames], L_("Authors: ")), names_column(area, info) - 15);
  m.names_height = f[kNames].height();
  m.author_count = int(info->authors.size());
  m.comments = info->has_comments;
  m.comments_width = width_of(area, f[kComments], info->comments);
  m.comments_height = f[kComments].height();
  m.comment_newlines = int(std::count(info->comments.begin(), info->comments.end(), '\n'));
  m.logo = info->logo != nullptr;
  m.logo_width = info->logo_width;
  m.logo_height = info->logo_height;
  vorla::about::Size s = vorla::about::size_of(m);
  info->width = s.width;
  info->height = s.height;
  // The estimate of the comments' lines leaves out the 4 pixels after each
  // paragraph and the room lost where lines break at blanks: the area grows
  // to hold the last line above the body's lower margin.
  info->height = std::max(info->height, lay_out(area, info, false) + kBodyMargin);
}

// Walks the blocks from the top as they are painted, drawing them when
// draw is set, and returns the row below the last line of the comments (0
// without comments). The size is checked against the same walk.
int lay_out(GtkWidget *area, const AboutInfo *info, bool draw) {
  GtkStyle *style = area->style;
  const Font *f = info->fonts;
  const int W = info->width, H = info->height;

  int y = 1;
  if (info->logo) {
    if (draw) {
      int x = (W - info->logo_width) / 2;
      gdk_gc_set_clip_mask(info->gc, info->logo_mask);
      gdk_gc_set_clip_origin(info->gc, x, 3);
      gdk_draw_drawable(area->window, info->gc, info->logo, 0, 0, x, 3, info->logo_width,
                        info->logo_height);
      gdk_gc_set_clip_mask(info->gc, nullptr);
      gdk_gc_set_clip_origin(info->gc, 0, 0);
    }
    y = info->logo_height + 5;
  }
  if (info->has_title) {
    y += 2;
    int baseline = y + f[kTitle].ascent + 6;
    if (draw) {
      gdk_draw_rectangle(area->window, style->black_gc, TRUE, 2, y, W - 5, f[kTitle].height() + 13);
      draw_text(area, style->white_gc, f[kTitle], (W - width_of(area, f[kTitle], info->title)) / 2,
                baseline, info->title);
    }
    y = baseline + f[kTitle].descent + 9;
  }
  if (draw && (info->has_copyright || !info->authors.empty() || info->has_comments)) {
    gdk_draw_rectangle(area->window, info->gc, TRUE, 2, y, W - 5, H - y - 3);
  }
  GdkGC *ink = style->black_gc;

  if (info->has_copyright) {
    y += f[kCopyright].ascent + 4;
    if (draw) draw_text(area, ink, f[kCopyright], 5, y, info->copyright);
    y += f[kCopyright].descent + 4;
  }

  if (!info->authors.empty()) {
    y += f[kAuthor].ascent + 2;
    int x = 0;
    if (draw) {
      draw_text(area, ink, f[kAuthor], 5, y, authors_label(info));
      x = names_column(area, info);
    }
    for (size_t i = 0; i < info->authors.size(); ++i) {
      if (i) y += f[kNames].height();
      if (draw) draw_text(area, ink, f[kNames], x, y, info->authors[i]);
    }
  }

  if (!info->has_comments) return 0;
  y += 2 * f[kComments].ascent + 2;
  int bottom = 0;
  auto measure = [area, f](const std::string &s) { return width_of(area, f[kComments], s); };
  for (const auto &paragraph : vorla::about::wrap(info->comments, W - 16, measure)) {
    for (const std::string &line : paragraph) {
      if (draw) draw_text(area, ink, f[kComments], 8, y, line);
      bottom = y + f[kComments].descent;
      y += f[kComments].height();
    }
    y += 4;
  }
  return bottom;
}

gint paint(GtkWidget *area, GdkEventExpose *, gpointer box) try {
  auto *info = static_cast<AboutInfo *>(g_object_get_data(G_OBJECT(box), kInfoKey));
  if (!info || !area->window) return FALSE;
  // A box moved to another screen gets its window there again.
  if (info->gc && gdk_gc_get_screen(info->gc) != gdk_drawable_get_screen(area->window))
    vorla::clear(info->gc, g_object_unref);
  if (!info->gc) {
    info->gc = gdk_gc_new(area->window);
    gdk_gc_set_rgb_fg_color(info->gc, &kFill);
  }
  // The image layer loaded the logo for the default screen: elsewhere it
  // is painted from a copy on the box's screen.
  vorla::move_pixmap_to_screen(&info->logo, &info->logo_mask, gdk_imlib_get_colormap(),
                               gtk_widget_get_colormap(area));
  gdk_window_clear(area->window);
  lay_out(area, info, true);
  return FALSE;
} catch (...) {
  return vorla::caught(__func__, FALSE);
}

// A theme (or a new default font) restyles the drawing area: the blocks'
// named styles may have changed with it, so their fonts are taken again
// and the area asks for the size the texts need in them.
void area_restyled(GtkWidget *area, GtkStyle *previous, gpointer box) try {
  auto *info = static_cast<AboutInfo *>(g_object_get_data(G_OBJECT(box), kInfoKey));
  if (!info || info->taking_fonts || !previous) return;
  take_fonts(area, info);
  compute_size(area, info);
  gtk_drawing_area_size(GTK_DRAWING_AREA(area), info->width, info->height);
  gtk_widget_queue_draw(area);
} catch (...) {
  vorla::caught(__func__);
}

// GTK 2 may emit destroy twice; the record goes with the first.
void forget_info(GtkObject *box, gpointer) { g_object_set_data(G_OBJECT(box), kInfoKey, nullptr); }

void vorla_about_class_init(VorlaAboutClass *) {}
void vorla_about_init(VorlaAbout *) {}

}  // namespace

VORLA_DEFINE_TYPE(vorla_about_get_type, VorlaAbout, VorlaAboutClass, vorla_dialog_get_type(),
                  vorla_about_class_init, vorla_about_init)

GtkWidget *vorla_about_new(const gchar *title, const gchar *version, const gchar *copyright,
                           const gchar **authors, const gchar *comments, const gchar *logo) {
  vorla_return_val_if_fail(authors != NULL, nullptr);
  VorlaAbout *about = VORLA_ABOUT(gtk_type_new(vorla_about_get_type()));
  vorla_about_construct(about, title ? title : "", version ? version : "",
                        copyright ? copyright : "", authors, comments ? comments : "", logo);
  return GTK_WIDGET(about);
}

void vorla_about_construct(VorlaAbout *about, const gchar *title, const gchar *version,
                           const gchar *copyright, const gchar **authors, const gchar *comments,
                           const gchar *logo) try {
  vorla_return_if_fail(about != NULL);
  vorla_return_if_fail(VORLA_IS_ABOUT(about));
  // A box held past its destroy has no parts left to fill.
  if (vorla::destroyed(GTK_OBJECT(about))) return;
  VorlaDialog *dialog = VORLA_DIALOG(about);
  const gchar *no_buttons[] = {nullptr};
  vorla_dialog_constructv(dialog, L_("About"), no_buttons);
  gtk_window_set_policy(GTK_WINDOW(about), FALSE, FALSE, TRUE);

  GtkWidget *frame = gtk_frame_new(nullptr);
  gtk_frame_set_shadow_type(GTK_FRAME(frame), GTK_SHADOW_ETCHED_IN);
  gtk_container_set_border_width(GTK_CONTAINER(frame), 4);
  gtk_box_pack_start(GTK_BOX(dialog->vbox), frame, TRUE, TRUE, 0);
  gtk_widget_show(frame);
  GtkWidget *area = gtk_drawing_area_new();
  gtk_widget_set_name(area, "DrawingArea");
  gtk_container_add(GTK_CONTAINER(frame), area);

  auto *info = new AboutInfo;
  take_fonts(area, info);
  // The application's texts may be in its own encoding; Pango takes
  // UTF-8 only.
  if (title) {
    info->has_title = true;
    info->title = vorla::utf8_text(std::string(title) + " " + (version ? version : ""));
  }
  info->has_copyright = copyright != nullptr;
  info->copyright = vorla::utf8_text(copyright ? copyright : "");
  if (authors)
    for (const gchar **a = authors; *a; ++a) info->authors.push_back(vorla::utf8_text(*a));
  info->has_comments = comments != nullptr;
  info->comments = vorla::utf8_text(comments ? comments : "");
  g_object_set_data_full(G_OBJECT(about), kInfoKey, info, free_info);
  gtk_signal_connect(GTK_OBJECT(about), "destroy", GTK_SIGNAL_FUNC(forget_info), nullptr);

  if (logo) {
    gchar *path = vorla_pixmap_file(logo);
    if (path && gdk_imlib_load_file_to_pixmap(path, &info->logo, &info->logo_mask))
      gdk_drawable_get_size(info->logo, &info->logo_width, &info->logo_height);
    g_free(path);
  }
  compute_size(area, info);

  gtk_drawing_area_size(GTK_DRAWING_AREA(area), info->width, info->height);
  gtk_widget_set_events(area, GDK_EXPOSURE_MASK);
  gtk_signal_connect(GTK_OBJECT(area), "expose_event", GTK_SIGNAL_FUNC(paint), about);
  gtk_signal_connect(GTK_OBJECT(area), "style_set", GTK_SIGNAL_FUNC(area_restyled), about);
  gtk_widget_show(area);

  vorla_dialog_append_button(dialog, "Button_Ok");
  vorla_dialog_set_close(dialog, TRUE);
} catch (...) {
  vorla::caught(__func__);
}
