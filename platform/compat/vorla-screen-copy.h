// The image layer renders its pictures for the default screen, and GDK 2
// has screens and displays beside it: a pixmap of one screen cannot be
// drawn on another, nor a bitmap of one used as a mask or stipple there.
// The widgets that show the layer's pictures elsewhere copy them into
// pixmaps of their own screen.
#ifndef VORLA_SCREEN_COPY_H
#define VORLA_SCREEN_COPY_H

#include <gtk/gtk.h>

namespace vorla {

// Replaces *pixmap, whose colours are its own or else those of `from`
// (the image layer's pictures have none of their own), by a copy on the
// screen of the colours `to`, in their visual; and *mask, when it is
// given and set, by a copy on that screen. The references to the
// originals are dropped. Nothing changes when *pixmap is NULL or of that
// screen already.
void move_pixmap_to_screen(GdkPixmap **pixmap, GdkBitmap **mask, GdkColormap *from,
                           GdkColormap *to);

// A copy of the bitmap on the screen given; a new reference to the bitmap
// itself when it is of that screen; NULL for NULL.
GdkBitmap *bitmap_on_screen(GdkBitmap *bitmap, GdkScreen *screen);

}  // namespace vorla

#endif
