// The table layout editor's layout entries as they are written: section
// names, the "geometry" and "flags" keys, and what the anchoring flags
// make of a widget's alignment. Plain data, tested on its own.
#ifndef VORLA_TED_LAYOUT_H
#define VORLA_TED_LAYOUT_H

#include <stdio.h>
#include <stdlib.h>

#include <string>

namespace vorla_ted {

// The anchoring bits.
enum Anchor { kNorth = 1, kSouth = 2, kEast = 4, kWest = 8 };
// What a layout entry is.
enum Kind { kWidget = 0, kFrame = 1, kLabel = 2, kSeparator = 3 };

inline const char *kind_name(int kind) {
  switch (kind) {
    case kWidget: return "Widget";
    case kFrame: return "Frame";
    case kLabel: return "Label";
    case kSeparator: return "Separator";
    default: return "UNKNOWN";
  }
}

struct Geometry {
  int col = 0, row = 0, xspan = 1, yspan = 1;
};

// The most columns or rows a layout reaches. A layout file is outside
// input, and each column and row costs the table a spacer and the edit
// grid a label and a bar: a geometry beyond this is brought within it.
constexpr int kMaxCells = 256;

// "col,row,xspan,yspan"; what a text lacks keeps its default, spans are at
// least 1, and a cell ends within kMaxCells.
inline Geometry parse_geometry(const char *text) {
  Geometry g;
  int *fields[] = {&g.col, &g.row, &g.xspan, &g.yspan};
  const char *p = text;
  for (int *field : fields) {
    char *end = nullptr;
    long value = p ? strtol(p, &end, 10) : 0;
    if (!p || end == p) break;
    *field = int(value < 0 ? -1 : value > kMaxCells ? kMaxCells : value);
    p = *end == ',' ? end + 1 : nullptr;
  }
  auto within = [](int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; };
  g.col = within(g.col, 0, kMaxCells - 1);
  g.row = within(g.row, 0, kMaxCells - 1);
  g.xspan = within(g.xspan, 1, kMaxCells - g.col);
  g.yspan = within(g.yspan, 1, kMaxCells - g.row);
  return g;
}

inline std::string geometry_text(const Geometry &g) {
  return std::to_string(g.col) + "," + std::to_string(g.row) + "," + std::to_string(g.xspan) + "," +
         std::to_string(g.yspan);
}

// The letters of the bits, written in the order s, n, e, w; read in any
// order.
inline std::string flags_text(int flags) {
  std::string s;
  if (flags & kSouth) s += 's';
  if (flags & kNorth) s += 'n';
  if (flags & kEast) s += 'e';
  if (flags & kWest) s += 'w';
  return s;
}

inline int parse_flags(const char *text) {
  int flags = 0;
  for (const char *c = text ? text : ""; *c; ++c) {
    if (*c == 's') flags |= kSouth;
    if (*c == 'n') flags |= kNorth;
    if (*c == 'e') flags |= kEast;
    if (*c == 'w') flags |= kWest;
  }
  return flags;
}

// A widget's alignment inside its cell: pulled to the anchored sides,
// stretched between two opposite ones, centred otherwise.
struct Alignment {
  float xalign, yalign, xscale, yscale;
};

inline Alignment alignment_of(int flags) {
  Alignment a;
  a.xalign = flags & kEast ? 1.0f : flags & kWest ? 0.0f : 0.5f;
  a.yalign = flags & kSouth ? 1.0f : flags & kNorth ? 0.0f : 0.5f;
  a.xscale = (flags & kEast) && (flags & kWest) ? 1.0f : 0.0f;
  a.yscale = (flags & kNorth) && (flags & kSouth) ? 1.0f : 0.0f;
  return a;
}

// A widget's name is what comes before its first "|".
inline std::string widget_name(const std::string &name) { return name.substr(0, name.find('|')); }

inline std::string section_name(const std::string &dialog, int kind, const std::string &name) {
  return dialog + "-" + kind_name(kind) + "-" + name;
}

// The kind and name of a section of the dialog; FALSE for a section of
// another dialog or of no kind.
inline bool parse_section(const std::string &dialog, const std::string &section, int *kind,
                          std::string *name) {
  if (section.compare(0, dialog.size() + 1, dialog + "-") != 0) return false;
  std::string rest = section.substr(dialog.size() + 1);
  for (int k : {kWidget, kFrame, kLabel, kSeparator}) {
    std::string prefix = std::string(kind_name(k)) + "-";
    if (rest.compare(0, prefix.size(), prefix) == 0) {
      *kind = k;
      *name = rest.substr(prefix.size());
      if (k == kWidget) *name = widget_name(*name);
      return true;
    }
  }
  return false;
}

}  // namespace vorla_ted

#endif
