// A colour cell an object holds in a colormap. On a screen whose colormap
// the screen's clients share, every allocation takes a cell (or one more
// reference to a shared one), so a colour shown must give back the one it
// replaces: the new cell is held before the old one goes, so that a colour
// taken again keeps its cell, and the last is given back with the holder.
#ifndef VORLA_HELD_COLOR_H
#define VORLA_HELD_COLOR_H

#include <gdk/gdk.h>

namespace vorla {

class HeldColor {
 public:
  HeldColor() = default;
  HeldColor(const HeldColor &) = delete;
  HeldColor &operator=(const HeldColor &) = delete;
  ~HeldColor() { give_back(); }

  // Holds `color`, whose pixel the caller has allocated in `colormap`,
  // and gives back the colour held before.
  void hold(GdkColormap *colormap, const GdkColor &color) {
    HeldColor old;
    old.colormap_ = colormap_;
    old.color_ = color_;
    colormap_ = GDK_COLORMAP(g_object_ref(colormap));
    color_ = color;
  }

  void give_back() {
    if (!colormap_) return;
    gdk_colormap_free_colors(colormap_, &color_, 1);
    g_object_unref(colormap_);
    colormap_ = nullptr;
  }

 private:
  GdkColormap *colormap_ = nullptr;
  GdkColor color_ = {};
};

}  // namespace vorla

#endif  // VORLA_HELD_COLOR_H
