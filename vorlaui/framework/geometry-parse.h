// Reading X-style geometry strings, without GDK: the screen size for
// offsets from the right and bottom is passed in.
#ifndef VORLA_GEOMETRY_PARSE_H
#define VORLA_GEOMETRY_PARSE_H

#include <stdint.h>

#include <climits>

#include "vorla-clamp.h"

namespace vorla::geometry {

struct Geometry {
  int xpos = -1;
  int ypos = -1;
  int width = -1;
  int height = -1;
};

// An optional "-", then decimal digits up to the first non-digit; no digits
// give 0. Long digit runs are clamped to the int range instead of
// overflowing.
inline int read_number(const char *&p) {
  bool negative = false;
  if (*p == '-') {
    negative = true;
    ++p;
  }
  int64_t value = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    if (value <= INT_MAX) value = value * 10 + (*p - '0');
  }
  if (value > INT_MAX) value = INT_MAX;
  return static_cast<int>(negative ? -value : value);
}

// One offset: "+" counts from 0, "-" from base (the screen's extent).
// Returns false on any other character.
inline bool read_offset(const char *&p, int base, int *result) {
  int from;
  if (*p == '+')
    from = 0;
  else if (*p == '-')
    from = base;
  else
    return false;
  ++p;
  int number = read_number(p);
  if (from != 0) {
    int64_t v = int64_t(from) - number;
    number = vorla::clamp_int(v);
  }
  *result = number;
  return true;
}

// Parses into g, which starts all -1; parts read before a fault stay set.
inline bool parse(const char *geometry, int screen_width, int screen_height, Geometry *g) {
  *g = Geometry();
  if (!geometry) return false;
  const char *p = geometry;
  if (*p == '=') ++p;
  if (!*p) return false;
  if (*p >= '0' && *p <= '9') g->width = read_number(p);
  if (!*p) return true;
  if (*p == 'x' || *p == 'X') {
    ++p;
    g->height = read_number(p);
  }
  if (!*p) return true;
  if (!read_offset(p, screen_width, &g->xpos)) return false;
  if (!*p) return true;
  if (!read_offset(p, screen_height, &g->ypos)) return false;
  return true;
}

}  // namespace vorla::geometry

#endif
