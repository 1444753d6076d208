// The emitting routines of the widget's modules: each builds the record of
// its signal in its own storage, emits, and hands back what the handlers
// answered.

#include <string.h>

#include "gtk-pagrix.h"
#include "pagrix-private.h"

guint8 _PagrixDocumentCallback(GtkPagrix *html, guint8 conforming, guint8 verified, guint8 balanced,
                               guint8 terminated, int pass_level) {
  if (!_PagrixHasHandler(html, GTK_PAGRIX_DOCUMENT)) return 1;
  PagrixDocumentCallbackInfo info;
  memset(&info, 0, sizeof info);
  info.reason = PAGRIX_CR_DOCUMENT;
  info.event = NULL;
  info.conforming = conforming;
  info.verified = verified;
  info.balanced = balanced;
  info.terminated = terminated;
  info.pass_level = pass_level;
  info.redo = !balanced;
  gtk_signal_emit(GTK_OBJECT(html), GTK_PAGRIX_SIGNALS[GTK_PAGRIX_DOCUMENT], &info);
  return info.redo;
}
