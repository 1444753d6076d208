// Helpers the widget's modules share and applications do not see.
#ifndef PAGRIX_PRIVATE_H
#define PAGRIX_PRIVATE_H

#include <limits.h>

#include "gtk-pagrix.h"

// Whether a handler that is not blocked is connected to the signal (an
// index into GTK_PAGRIX_SIGNALS).
gboolean _PagrixHasHandler(GtkPagrix *html, int signal);

// Makes the graphics contexts of a realized widget that lacks them.
void CheckGC(GtkPagrix *html);

// Sizes and positions kept in 16-bit fields are clamped, never wrapped.
inline guint16 pagrix_clamp16(long v) {
  return v < 0 ? 0 : v > 65535 ? 65535 : static_cast<guint16>(v);
}

// Sums of pixel sizes that must not overflow an int.
inline int pagrix_clamp_int(long long v) {
  return v < INT_MIN ? INT_MIN : v > INT_MAX ? INT_MAX : static_cast<int>(v);
}

#endif
