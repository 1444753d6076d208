// Frames as the document cycle reaches them. Frame documents are not part
// of the widget yet: no document has frames, so none are made, placed or
// destroyed.

#include "gtk-pagrix.h"
#include "pagrix-modules.h"

int _PagrixCheckForFrames(GtkPagrix *, PagrixObject *) { return 0; }

gboolean _PagrixCreateFrames(GtkPagrix *, GtkPagrix *) { return FALSE; }

void _PagrixDestroyFrames(GtkPagrix *, int) {}

void _PagrixReconfigureFrames(GtkPagrix *) {}
