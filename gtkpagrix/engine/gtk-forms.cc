// Form controls as the formatter reaches them. The controls themselves are
// not part of the widget yet: each one is left out with a warning, so the
// rest of the document formats as if it were not there.

#include "gtk-pagrix.h"
#include "pagrix-debug.h"
#include "pagrix-modules.h"

namespace {

void left_out(GtkPagrix *html, const char *element) {
  if (html->bad_html_warnings)
    __PagrixWarning(GTK_WIDGET(html), __FILE__, __LINE__, "_PagrixFormAddComponent",
                    "<%s> form controls are not supported yet, left out.", element);
}

}  // namespace

void _PagrixStartForm(GtkPagrix *, const char *) {}

void _PagrixEndForm(GtkPagrix *) {}

struct _PagrixFormComponent *_PagrixFormAddInput(GtkPagrix *html, const char *) {
  left_out(html, "INPUT");
  return NULL;
}

struct _PagrixFormComponent *_PagrixFormAddSelect(GtkPagrix *html, const char *) {
  left_out(html, "SELECT");
  return NULL;
}

void _PagrixFormSelectAddOption(GtkPagrix *, struct _PagrixFormComponent *, const char *,
                                const char *) {}

void _PagrixFormSelectClose(GtkPagrix *, struct _PagrixFormComponent *) {}

struct _PagrixFormComponent *_PagrixFormAddTextArea(GtkPagrix *html, const char *, const char *) {
  left_out(html, "TEXTAREA");
  return NULL;
}

void _PagrixFreeForm(GtkPagrix *, struct _PagrixFormInfo *) {}

gboolean _PagrixScrollForms(GtkPagrix *) { return FALSE; }

void _PagrixFormActivate(GtkPagrix *, GdkEvent *, struct _PagrixFormComponent *) {}
