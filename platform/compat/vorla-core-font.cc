// X core fonts through GDK, with the font's metrics from Xlib; and their
// names across GTK 2's font selection: the X server's font list, indexed
// by family, and fontconfig's view of each family through Pango, give the
// fonts on each side.

#include "vorla-core-font.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "vorla-object-data.h"

namespace vorla {

namespace {

// The fourteen fields of an XLFD, by their place after the leading dash.
enum Field {
  kFoundry,
  kFamily,
  kWeight,
  kSlant,
  kSetWidth,
  kAddStyle,
  kPixelSize,
  kPointSize,
  kResolutionX,
  kResolutionY,
  kSpacing,
  kAverageWidth,
  kRegistry,
  kEncoding,
  kFieldCount
};

using Fields = std::vector<std::string>;

constexpr double kDefaultPoints = 12.0;
// The largest size, in pixels or points, that Pango's units (1/1024) hold
// in an int; a font name's larger size counts as none.
constexpr long kMaxPangoSize = G_MAXINT / PANGO_SCALE;
constexpr int kMaxServerFonts = 32767;
// Any family fontconfig does not know resolves to what this one does.
constexpr char kUnknownFamily[] = "vorla-unknown-family";

// The fields after the leading dash; empty unless the name has one.
Fields split_xlfd(const std::string &name) {
  Fields fields;
  if (name.empty() || name[0] != '-') return fields;
  size_t start = 1;
  for (;;) {
    size_t dash = name.find('-', start);
    fields.push_back(name.substr(start, dash == std::string::npos ? dash : dash - start));
    if (dash == std::string::npos) break;
    start = dash + 1;
  }
  return fields;
}

std::string join_xlfd(const Fields &fields) {
  std::string name;
  for (const std::string &f : fields) name += "-" + f;
  return name;
}

std::string lower(const std::string &s) {
  gchar *l = g_ascii_strdown(s.c_str(), -1);
  std::string r = l;
  g_free(l);
  return r;
}

bool wild(const std::string &field) { return field.empty() || field == "*" || field == "?"; }

// X names, and so the families in them, are Latin-1; Pango's families are
// UTF-8. Every Latin-1 byte is a character of its own.
std::string utf8_of_x_name(const std::string &x_name) {
  std::string out;
  for (unsigned char c : x_name) {
    if (c < 0x80) {
      out += char(c);
    } else {
      out += char(0xc0 | (c >> 6));
      out += char(0x80 | (c & 0x3f));
    }
  }
  return out;
}

int weight_of(const std::string &x_weight) {
  static const std::map<std::string, int> weights = {
      {"thin", 100},   {"extralight", 200}, {"ultralight", 200}, {"light", 300},
      {"book", 400},   {"regular", 400},    {"normal", 400},     {"roman", 400},
      {"medium", 500}, {"demi", 600},       {"demibold", 600},   {"semibold", 600},
      {"bold", 700},   {"extrabold", 800},  {"ultrabold", 800},  {"heavy", 900},
      {"black", 900},
  };
  auto it = weights.find(lower(x_weight));
  return it == weights.end() ? PANGO_WEIGHT_NORMAL : it->second;
}

// Adobe's regular faces are "medium": it counts as the normal weight.
int wanted_weight_distance(const std::string &x_weight, int wanted) {
  int w = weight_of(x_weight);
  if (w == 500 && wanted == PANGO_WEIGHT_NORMAL) w = 450;
  return abs(w - wanted);
}

double screen_dpi() {
  double dpi = gdk_screen_get_resolution(gdk_screen_get_default());
  return dpi > 0 ? dpi : 96.0;
}

// The name the X server gives the font the XLFD loads (wildcards and
// aliases filled in); empty when it loads none.
std::string server_name(const char *xlfd) {
  GdkFont *font = gdk_font_load(xlfd);
  if (!font) return {};
  std::string name;
  if (font->type == GDK_FONT_FONT) {
    auto *xfont = static_cast<XFontStruct *>(gdk_x11_font_get_xfont(font));
    unsigned long atom = 0;
    if (xfont && XGetFontProperty(xfont, XA_FONT, &atom)) {
      char *text = XGetAtomName(gdk_x11_font_get_xdisplay(font), atom);
      if (text) name = text;
      if (text) XFree(text);
    }
  }
  gdk_font_unref(font);
  return name;
}

// The family fontconfig gives for a family name (UTF-8).
std::string resolved_family(const std::string &family) {
  static std::map<std::string, std::string> *known = new std::map<std::string, std::string>;
  auto it = known->find(lower(family));
  if (it != known->end()) return it->second;
  PangoContext *context = gdk_pango_context_get();
  PangoFontDescription *desc = pango_font_description_new();
  pango_font_description_set_family(desc, family.c_str());
  pango_font_description_set_size(desc, int(kDefaultPoints * PANGO_SCALE));
  PangoFont *font = pango_context_load_font(context, desc);
  std::string result = family;
  if (font) {
    PangoFontDescription *got = pango_font_describe(font);
    if (pango_font_description_get_family(got)) result = pango_font_description_get_family(got);
    pango_font_description_free(got);
    g_object_unref(font);
  }
  pango_font_description_free(desc);
  g_object_unref(context);
  return (*known)[lower(family)] = result;
}

// The X server's fonts, by lower-case family.
class ServerFonts {
 public:
  static ServerFonts &of_default_display() {
    static auto *all = new std::map<GdkDisplay *, std::unique_ptr<ServerFonts>>;
    GdkDisplay *display = gdk_display_get_default();
    auto &entry = (*all)[display];
    if (!entry) entry.reset(new ServerFonts(GDK_DISPLAY_XDISPLAY(display)));
    return *entry;
  }
  bool has(const std::string &family) const { return fonts_.count(family) != 0; }
  const std::vector<Fields> &fonts(const std::string &family) const {
    static const std::vector<Fields> none;
    auto it = fonts_.find(family);
    return it == fonts_.end() ? none : it->second;
  }
  std::vector<std::string> families() const {
    std::vector<std::string> names;
    for (const auto &f : fonts_) names.push_back(f.first);
    return names;
  }

 private:
  explicit ServerFonts(Display *display) {
    int count = 0;
    char **names = XListFonts(display, "-*-*-*-*-*-*-*-*-*-*-*-*-*-*", kMaxServerFonts, &count);
    for (int i = 0; i < count; ++i) {
      Fields fields = split_xlfd(lower(names[i]));
      if (fields.size() == kFieldCount) fonts_[fields[kFamily]].push_back(fields);
    }
    if (names) XFreeFontNames(names);
  }
  std::map<std::string, std::vector<Fields>> fonts_;
};

// The X family that fontconfig takes for the same family as the Pango
// one (UTF-8); the hint is an X family (Latin-1).
std::string x_family_for(const std::string &family, const char *hint) {
  const ServerFonts &server = ServerFonts::of_default_display();
  const std::string target = resolved_family(family);
  if (hint && server.has(lower(hint)) && resolved_family(utf8_of_x_name(hint)) == target)
    return lower(hint);
  const std::string x_name = lower(latin1_text(family.c_str()));
  if (server.has(x_name)) return x_name;
  // Fontconfig's own defaults are the classic X families; other X names
  // would do too, as fontconfig fills in any family it does not know.
  static const char *const generic[][2] = {
      {"Sans", "helvetica"}, {"Serif", "times"}, {"Monospace", "courier"}};
  for (const auto &g : generic)
    if (resolved_family(g[0]) == target && server.has(g[1])) return g[1];
  // X families fontconfig knows as aliases of the family; the shortest
  // name is the classic one ("times" before "nimbus roman no9 l").
  if (target != resolved_family(kUnknownFamily)) {
    std::string best;
    for (const std::string &x : server.families())
      if (resolved_family(utf8_of_x_name(x)) == target && (best.empty() || x.size() < best.size()))
        best = x;
    if (!best.empty()) return best;
  }
  for (const char *fallback : {"helvetica", "times", "fixed"})
    if (server.has(fallback)) return fallback;
  return "*";
}

// How far a font of the server is from the wanted one; lower is nearer.
double distance(const Fields &f, int weight, PangoStyle style, int pixels) {
  double d = wanted_weight_distance(f[kWeight], weight) / 100.0;
  const std::string &slant = f[kSlant];
  const char *want = style == PANGO_STYLE_ITALIC ? "i" : style == PANGO_STYLE_OBLIQUE ? "o" : "r";
  if (slant != want) d += (slant == "r" || strcmp(want, "r") == 0) ? 10 : 1;
  if (f[kSetWidth] != "normal") d += 2;
  if (!f[kAddStyle].empty()) d += 1;
  std::string charset = f[kRegistry] + "-" + f[kEncoding];
  if (charset == "iso10646-1")
    d += 0.5;
  else if (charset != "iso8859-1")
    d += 3;
  int size = atoi(f[kPixelSize].c_str());
  if (size != 0) d += 0.5 * abs(size - pixels);  // a bitmap font, not scaled
  return d;
}

bool loads(const std::string &xlfd) {
  GdkFont *font = gdk_font_load(xlfd.c_str());
  if (font) gdk_font_unref(font);
  return font != nullptr;
}

struct DialogFont {
  std::string xlfd;       // what the dialog was given
  std::string font_name;  // the Pango name it showed for it
  std::string loaded;     // the XLFD of font
  GdkFont *font = nullptr;
  ~DialogFont() {
    if (font) gdk_font_unref(font);
  }
};

constexpr char kDialogFontKey[] = "vorla-dialog-xlfd";

DialogFont *dialog_font(GtkFontSelectionDialog *dialog) {
  return vorla::object_data<DialogFont>(dialog, kDialogFontKey);
}

}  // namespace

GdkFont *core_font_load(const char *name, const char *fallback, bool *fell_back,
                        GdkDisplay *display) {
  if (display == nullptr) display = gdk_display_get_default();
  GdkFont *font = name != nullptr ? gdk_font_load_for_display(display, name) : nullptr;
  if (fell_back != nullptr) *fell_back = false;
  if (font == nullptr && fallback != nullptr) {
    font = gdk_font_load_for_display(display, fallback);
    if (fell_back != nullptr) *fell_back = font != nullptr;
  }
  return font;
}

GdkFont *core_font_for_display(GdkFont *font, GdkDisplay *display) {
  if (gdk_font_get_display(font) == display) return gdk_font_ref(font);
  const char *name = gdk_x11_font_get_name(font);
  if (name == nullptr) return nullptr;
  return font->type == GDK_FONT_FONTSET ? gdk_fontset_load_for_display(display, name)
                                        : gdk_font_load_for_display(display, name);
}

int core_font_max_width(GdkFont *font) {
  if (font->type == GDK_FONT_FONT) {
    auto *xfont = static_cast<XFontStruct *>(gdk_x11_font_get_xfont(font));
    if (xfont != nullptr) return xfont->max_bounds.width;
  }
  return gdk_char_width(font, 'M');
}

PangoFontDescription *core_font_description(const char *name) {
  Fields f = split_xlfd(name ? name : "");
  f.resize(kFieldCount, "*");
  PangoFontDescription *desc = pango_font_description_new();
  if (!wild(f[kFamily]))
    pango_font_description_set_family(desc, utf8_of_x_name(f[kFamily]).c_str());
  if (!wild(f[kWeight])) {
    // Adobe's regular faces are "medium".
    int weight = weight_of(f[kWeight]);
    if (weight != PANGO_WEIGHT_NORMAL)
      pango_font_description_set_weight(desc, PangoWeight(weight == 500 ? 400 : weight));
  }
  const std::string slant = lower(f[kSlant]);
  if (slant == "i") pango_font_description_set_style(desc, PANGO_STYLE_ITALIC);
  if (slant == "o") pango_font_description_set_style(desc, PANGO_STYLE_OBLIQUE);
  long pixels = strtol(f[kPixelSize].c_str(), nullptr, 10);
  long decipoints = strtol(f[kPointSize].c_str(), nullptr, 10);
  if (pixels > 0 && pixels <= kMaxPangoSize)
    pango_font_description_set_absolute_size(desc, double(pixels * PANGO_SCALE));
  else if (decipoints > 0 && decipoints <= kMaxPangoSize)
    pango_font_description_set_size(desc, int(decipoints * PANGO_SCALE / 10));
  return desc;
}

PangoFontDescription *core_font_selection_description(const char *name) {
  std::string full = name ? server_name(name) : std::string();
  PangoFontDescription *desc = core_font_description(full.empty() ? name : full.c_str());
  const char *family = pango_font_description_get_family(desc);
  pango_font_description_set_family(desc, resolved_family(family ? family : "Sans").c_str());
  double points = kDefaultPoints;
  if (int size = pango_font_description_get_size(desc))
    points = pango_font_description_get_size_is_absolute(desc)
                 ? double(size) / PANGO_SCALE * 72.0 / screen_dpi()
                 : double(size) / PANGO_SCALE;
  // Tenths of a point, as the dialog shows sizes; pixels too many for its
  // points count as no size.
  long tenths = lround(points * 10);
  if (tenths > kMaxPangoSize) tenths = lround(kDefaultPoints * 10);
  pango_font_description_set_size(desc, int(tenths * PANGO_SCALE / 10));
  return desc;
}

gchar *core_font_from_pango(const char *font_name, const char *family_hint) {
  PangoFontDescription *desc = pango_font_description_from_string(font_name ? font_name : "");
  const char *family = pango_font_description_get_family(desc);
  int size = pango_font_description_get_size(desc);
  int pixels = int(round(kDefaultPoints * screen_dpi() / 72.0));
  if (size > 0)
    pixels = pango_font_description_get_size_is_absolute(desc)
                 ? int(round(double(size) / PANGO_SCALE))
                 : int(round(double(size) / PANGO_SCALE * screen_dpi() / 72.0));
  int weight = pango_font_description_get_weight(desc);
  PangoStyle style = pango_font_description_get_style(desc);
  std::string x_family = x_family_for(family ? family : "Sans", family_hint);
  pango_font_description_free(desc);

  const Fields *best = nullptr;
  double best_distance = 0;
  for (const Fields &f : ServerFonts::of_default_display().fonts(x_family)) {
    double d = distance(f, weight, style, pixels);
    if (!best || d < best_distance) best = &f, best_distance = d;
  }
  std::string px = std::to_string(pixels);
  if (best) {
    Fields f = *best;
    if (atoi(f[kPixelSize].c_str()) == 0) f[kPixelSize] = px;
    f[kPointSize] = f[kResolutionX] = f[kResolutionY] = f[kAverageWidth] = "*";
    std::string xlfd = join_xlfd(f);
    if (loads(xlfd)) return g_strdup(xlfd.c_str());
  }
  std::string plain = "-*-" + x_family + "-*-r-normal-*-" + px + "-*-*-*-*-*-iso8859-1";
  if (loads(plain)) return g_strdup(plain.c_str());
  return g_strdup("fixed");
}

void font_selection_set_xlfd(GtkFontSelectionDialog *dialog, const char *xlfd) {
  PangoFontDescription *desc = core_font_selection_description(xlfd);
  gchar *name = pango_font_description_to_string(desc);
  pango_font_description_free(desc);
  gtk_font_selection_dialog_set_font_name(dialog, name);
  g_free(name);
  DialogFont *df = dialog_font(dialog);
  df->xlfd = xlfd ? xlfd : "";
  gchar *shown = gtk_font_selection_dialog_get_font_name(dialog);
  df->font_name = shown ? shown : "";
  g_free(shown);
}

gchar *font_selection_get_xlfd(GtkFontSelectionDialog *dialog) {
  gchar *shown = gtk_font_selection_dialog_get_font_name(dialog);
  if (!shown) return nullptr;
  DialogFont *df = dialog_font(dialog);
  gchar *xlfd = nullptr;
  if (!df->xlfd.empty() && df->font_name == shown) {
    xlfd = g_strdup(df->xlfd.c_str());
  } else {
    Fields given = split_xlfd(df->xlfd);
    xlfd = core_font_from_pango(
        shown, given.size() > kFamily && !wild(given[kFamily]) ? given[kFamily].c_str() : nullptr);
  }
  g_free(shown);
  return xlfd;
}

GdkFont *font_selection_get_font(GtkFontSelectionDialog *dialog) {
  gchar *xlfd = font_selection_get_xlfd(dialog);
  if (!xlfd) return nullptr;
  DialogFont *df = dialog_font(dialog);
  if (!df->font || df->loaded != xlfd) {
    if (df->font) gdk_font_unref(df->font);
    df->font = gdk_font_load(xlfd);
    df->loaded = xlfd;
  }
  g_free(xlfd);
  return df->font;
}

bool widget_use_core_font(GtkWidget *widget, const char *name) {
  if (!name) {
    gtk_widget_modify_font(widget, nullptr);
    return true;
  }
  // The server's own name of the font: aliases and wildcards filled in.
  std::string full = server_name(name);
  if (full.empty()) return false;
  PangoFontDescription *desc = core_font_description(full.c_str());
  gtk_widget_modify_font(widget, desc);
  pango_font_description_free(desc);
  return true;
}

// ---------------------------------------------------------------------------
// Text in the font's encoding

namespace {

int length_of(const char *text, int len) {
  if (!text) return 0;
  return len < 0 ? static_cast<int>(strlen(text)) : len;
}

// Whether the font is of the ISO 10646 registry and takes two bytes a
// character: X reads its text as pairs of bytes, the character's row
// first, and its rows and columns are the characters' codes.
bool unicode_font(GdkFont *font) {
  if (font->type != GDK_FONT_FONT) return false;
  auto *xfont = static_cast<XFontStruct *>(gdk_x11_font_get_xfont(font));
  if (!xfont || (xfont->min_byte1 == 0 && xfont->max_byte1 == 0)) return false;
  GdkDisplay *display = gdk_font_get_display(font);
  unsigned long registry = 0;
  if (!XGetFontProperty(xfont, gdk_x11_get_xatom_by_name_for_display(display, "CHARSET_REGISTRY"),
                        &registry))
    return false;
  const gchar *name = gdk_x11_get_xatom_name_for_display(display, Atom(registry));
  return name && g_ascii_strcasecmp(name, "ISO10646") == 0;
}

// The text's characters as such a font takes them; text that is not
// valid UTF-8 is taken as Latin-1, one character a byte, as the one-byte
// fonts take it. Characters beyond the font's 65536 are shown as "?".
std::string unicode_font_bytes(const char *text, int len) {
  std::string out;
  out.reserve(2 * static_cast<size_t>(len));
  auto put = [&out](gunichar c) {
    if (c > 0xffff) c = '?';
    out += static_cast<char>(c >> 8);
    out += static_cast<char>(c & 0xff);
  };
  if (!g_utf8_validate(text, len, nullptr)) {
    for (int i = 0; i < len; ++i) put(static_cast<unsigned char>(text[i]));
    return out;
  }
  for (const char *p = text, *end = text + len; p < end; p = g_utf8_next_char(p))
    put(g_utf8_get_char(p));
  return out;
}

}  // namespace

namespace {

// The text converted between the two encodings, or kept when it does not
// convert.
std::string converted_or_kept(const char *text, const char *to, const char *from) {
  if (!text) return std::string();
  gchar *out = g_convert(text, -1, to, from, nullptr, nullptr, nullptr);
  std::string kept = out ? out : text;
  g_free(out);
  return kept;
}

}  // namespace

std::string x_name_text(const char *name) { return converted_or_kept(name, "UTF-8", "ISO-8859-1"); }

std::string text_x_name(const char *text) { return converted_or_kept(text, "ISO-8859-1", "UTF-8"); }

std::string latin1_text(const char *text, int len) {
  len = length_of(text, len);
  std::string out;
  if (!g_utf8_validate(text, len, nullptr)) return std::string(text, len);
  out.reserve(len);
  for (const char *p = text, *end = text + len; p < end; p = g_utf8_next_char(p)) {
    gunichar c = g_utf8_get_char(p);
    out += c <= 0xff ? static_cast<char>(c) : '?';
  }
  return out;
}

std::string core_font_bytes(GdkFont *font, const char *text, int len) {
  len = length_of(text, len);
  if (unicode_font(font)) return unicode_font_bytes(text, len);
  if (font->type != GDK_FONT_FONTSET) return latin1_text(text, len);
  if (!g_utf8_validate(text, len, nullptr)) return std::string(text, len);
  gsize written = 0;
  gchar *local = g_locale_from_utf8(text, len, nullptr, &written, nullptr);
  // A character the locale's encoding lacks: Latin-1 is the next best.
  if (!local) return latin1_text(text, len);
  std::string out(local, written);
  g_free(local);
  return out;
}

bool core_font_is_unicode(GdkFont *font) { return unicode_font(font); }

std::string core_font_cell_bytes(GdkFont *font, const char *bytes, int len) {
  len = length_of(bytes, len);
  if (!unicode_font(font)) return std::string(bytes, len);
  std::string out;
  out.reserve(2 * static_cast<size_t>(len));
  for (int i = 0; i < len; ++i) {
    out += '\0';
    out += bytes[i];
  }
  return out;
}

int core_font_text_width(GdkFont *font, const char *text, int len) {
  std::string bytes = core_font_bytes(font, text, len);
  if (bytes.empty()) return 0;
  return gdk_text_width(font, bytes.data(), static_cast<gint>(bytes.size()));
}

void core_font_draw_text(GdkDrawable *drawable, GdkFont *font, GdkGC *gc, int x, int y,
                         const char *text, int len) {
  std::string bytes = core_font_bytes(font, text, len);
  if (bytes.empty()) return;
  gdk_draw_text(drawable, font, gc, x, y, bytes.data(), static_cast<gint>(bytes.size()));
}

}  // namespace vorla
