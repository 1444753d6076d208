// The plain-data rules of the stock images and accelerators: the blending
// scaler, the disabled blend, the background colour key and the text form
// of an accelerator. They touch neither GTK nor X.
#ifndef VORLA_STOCK_LOGIC_H
#define VORLA_STOCK_LOGIC_H

#include <glib.h>
#include <string.h>

#include <string>
#include <vector>

namespace vorla::stock {

// The colour that means "transparent" in the built-in images.
constexpr guchar kShapeR = 255, kShapeG = 0, kShapeB = 255;

inline bool is_shape(const guchar *p) {
  return p[0] == kShapeR && p[1] == kShapeG && p[2] == kShapeB;
}

// Whether an RGB image of width x height fits the sizes the image code
// counts in (width x height x 3 bytes within an int).
inline bool rgb_size_fits(guint64 width, guint64 height) {
  return width > 0 && height > 0 && width * height * 3 <= guint64(G_MAXINT);
}

// Scales src (sw x sh packed RGB) to dw x dh by weighting every source pixel
// with the part of the target pixel it covers, in fixed point with 8
// fraction bits. Transparent source pixels add the background colour; a
// target pixel whose whole window is transparent stays transparent.
inline std::vector<guchar> blend_scale(const guchar *src, int sw, int sh, int dw, int dh,
                                       const guchar bg[3]) {
  std::vector<guchar> out(size_t(dw) * dh * 3);
  // A target more than 256 times the source's size would have steps of
  // nothing, and windows that see no pixel: each then covers one 256th.
  const long xstep = MAX(long(sw) * 256 / dw, 1L);
  const long ystep = MAX(long(sh) * 256 / dh, 1L);
  const long divisor = xstep * ystep;
  for (int j = 0; j < dh; ++j) {
    const long y0 = long(j) * 256 * sh / dh;
    for (int i = 0; i < dw; ++i) {
      const long x0 = long(i) * 256 * sw / dw;
      long sum[3] = {0, 0, 0};
      bool opaque = false;
      long yleft = ystep;
      int row = int(y0 >> 8);
      long yfrac = y0 & 255;
      while (yleft > 0) {
        long cover_y = MIN(256 - yfrac, yleft);
        long xleft = xstep;
        int col = int(x0 >> 8);
        long xfrac = x0 & 255;
        const int r = MIN(row, sh - 1);
        while (xleft > 0) {
          long cover_x = MIN(256 - xfrac, xleft);
          const guchar *p = src + (size_t(r) * sw + MIN(col, sw - 1)) * 3;
          long weight = cover_x * cover_y;
          const guchar *c = is_shape(p) ? bg : p;
          if (!is_shape(p)) opaque = true;
          for (int k = 0; k < 3; ++k) sum[k] += c[k] * weight;
          xleft -= cover_x;
          xfrac = 0;
          ++col;
        }
        yleft -= cover_y;
        yfrac = 0;
        ++row;
      }
      guchar *o = &out[(size_t(j) * dw + i) * 3];
      if (!opaque || divisor == 0) {
        o[0] = kShapeR;
        o[1] = kShapeG;
        o[2] = kShapeB;
      } else {
        for (int k = 0; k < 3; ++k) o[k] = guchar(sum[k] / divisor);
      }
    }
  }
  return out;
}

// One 16-bit channel of the disabled look: halfway towards the background.
inline guint16 blend_channel(guint16 c, guint16 bg) {
  return guint16(int(bg) + ((int(c) - int(bg)) >> 1));
}

// A background colour reduced to 8 bits a channel: red in bits 0-7, green
// in 8-15, blue in 16-23.
inline guint32 colour_key(guint16 red, guint16 green, guint16 blue) {
  return guint32(red >> 8) | (guint32(green >> 8) << 8) | (guint32(blue >> 8) << 16);
}

// The GDK modifier bits of accelerators (GDK_SHIFT_MASK, GDK_CONTROL_MASK,
// GDK_MOD1_MASK).
constexpr guint8 kShift = 0x01, kControl = 0x04, kAlt = 0x08;

// GDK modifier bits of the accelerator text form, in the order they are
// written.
struct ModifierWord {
  const char *word;
  guint8 bit;
};
constexpr ModifierWord kModifierWords[] = {{"Ctl", kControl}, {"Alt", kAlt},  {"Shft", kShift},
                                           {"Mod2", 0x10},    {"Mod3", 0x20}, {"Mod4", 0x40},
                                           {"Mod5", 0x80}};

// The standard menu items that have accelerators, with their defaults, in
// the order the accelerator dialog lists them.
struct AccelDefault {
  const char *name;
  guchar key;
  guint8 mods;
};
inline constexpr AccelDefault kAccelDefaults[] = {{"Menu_New", 'N', kControl},
                                                  {"Menu_Open", 'O', kControl},
                                                  {"Menu_Close", 'W', kControl},
                                                  {"Menu_Save", 'S', kControl},
                                                  {"Menu_Save As", 'S', kControl | kShift},
                                                  {"Menu_Quit", 'Q', kControl},
                                                  {"Menu_Cut", 'X', kControl},
                                                  {"Menu_Copy", 'C', kControl},
                                                  {"Menu_Paste", 'V', kControl},
                                                  {"Menu_Properties", 0, 0},
                                                  {"Menu_Preferences", 'E', kControl},
                                                  {"Menu_About", 'A', kAlt},
                                                  {"Menu_Scores", 0, 0},
                                                  {"Menu_Undo", 'Z', kControl},
                                                  {"Menu_Print", 'P', kControl},
                                                  {"Menu_Search", 'S', kAlt},
                                                  {"Menu_Back", 'B', kControl},
                                                  {"Menu_Forward", 'F', kControl},
                                                  {"Menu_Up", 'U', kControl},
                                                  {"Menu_Down", 'D', kControl},
                                                  {"Menu_Mail", 0, 0},
                                                  {"Menu_Receive Mail", 0, 0},
                                                  {"Menu_Send Mail", 0, 0}};

// The configuration section the accelerators are read from and the
// dialog writes to by default.
inline constexpr char kAccelSection[] = "/Vorla/Accelerators/";

// "Ctl+Shft+S"; empty when the key is 0 or not a letter (no text form).
inline std::string accel_text(guchar key, guint8 mods) {
  if (!g_ascii_isalpha(key)) return std::string();
  std::string s;
  for (const ModifierWord &m : kModifierWords)
    if (mods & m.bit) s += std::string(m.word) + "+";
  s += char(g_ascii_toupper(key));
  return s;
}

// Parses the text form: the words before each "+" name modifiers (without
// regard to case; unknown words are ignored) and exactly one character
// after the last "+" is the key, as written. A NULL text, or anything but
// one character at the end, gives key 0 and no modifiers.
inline void accel_parse(const char *text, guchar *key, guint8 *mods) {
  *key = 0;
  *mods = 0;
  if (!text) return;
  guint8 bits = 0;
  const char *part = text;
  const char *plus;
  while ((plus = strchr(part, '+')) != nullptr) {
    std::string word(part, size_t(plus - part));
    for (const ModifierWord &m : kModifierWords)
      if (g_ascii_strcasecmp(word.c_str(), m.word) == 0) bits |= m.bit;
    part = plus + 1;
  }
  if (strlen(part) != 1) return;
  *key = guchar(part[0]);
  *mods = bits;
}

}  // namespace vorla::stock

#endif
