// Numbers worked out in 64 bits and kept within an int: sums and products
// of the sizes and places callers give as ints may go beyond it, and are
// then the nearest end of the range, never wrapped.
#ifndef VORLA_CLAMP_H
#define VORLA_CLAMP_H

#include <climits>

namespace vorla {

inline int clamp_int(long long v) {
  return v < INT_MIN ? INT_MIN : v > INT_MAX ? INT_MAX : static_cast<int>(v);
}

}  // namespace vorla

#endif  // VORLA_CLAMP_H
