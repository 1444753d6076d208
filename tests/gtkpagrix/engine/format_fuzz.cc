// Fuzz target from text to formatted list: the first byte picks the mime
// type and the settings (strict checking, direction, warnings, colour and
// font switching); the rest is the document, which is parsed with the
// widget's settings and formatted. The widget lives on a private X server
// with the core fonts, made once.

#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

#include <string>

#include "gtk-pagrix.h"
#include "pagrix-debug.h"
#include "pagrix-format.h"
#include "pagrix-forms.h"
#include "pagrix-parse.h"
#include "private-x-server.h"

namespace {

GtkPagrix *fuzz_widget() {
  static GtkPagrix *html = nullptr;
  if (!html) {
    vorla_test::use_x_server();
    GtkWidget *w = gtk_pagrix_new();
    g_object_ref_sink(w);
    html = GTK_PAGRIX(w);
    __WZL_DEBUG_FILE = stdout;  // the printers stay quiet
  }
  return html;
}

// Walks the list as layout would: every word inside its element, every
// table record pointing into the list.
void check_list(GtkPagrix *html) {
  size_t words = 0;
  for (PagrixObjectElement *el = html->formatted; el; el = el->next) {
    for (int i = 0; i < el->n_words; i++) {
      if (el->words[i].owner != el || el->words[i].len < 0) abort();
      words += size_t(el->words[i].len);
    }
    if (el->next && el->next->prev != el) abort();
  }
  for (PagrixTable *t = html->tables; t; t = t->next)
    for (int r = 0; r < t->nrows; r++)
      if (t->rows[r].lastcell > t->rows[r].ncells) abort();
  (void)words;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size == 0) return 0;
  static const char *const mime_types[] = {"text/html", "text/html-perfect", "text/plain",
                                           "image/gif"};
  GtkPagrix *html = fuzz_widget();
  uint8_t flags = data[0];
  std::string text(reinterpret_cast<const char *>(data + 1), size - 1);
  text = text.c_str();
  g_free(html->mime_type);
  html->mime_type = g_strdup(mime_types[flags & 3]);
  html->strict_checking = (flags >> 2) & 1;
  html->string_direction = !((flags >> 3) & 1);
  html->bad_html_warnings = (flags & 0x10) ? 0x7f : 0;
  html->allow_color_switching = !((flags >> 5) & 1);
  html->allow_font_switching = !((flags >> 6) & 1);
  html->elements = _PagrixparseHTML(html, html->elements, text.c_str(), nullptr);
  // As the document cycle does, the forms go before every format.
  for (int pass = 0; pass < 2; pass++) {
    _PagrixFreeForm(html, html->forms);
    html->forms = nullptr;
    // The second pass formats the same objects again, which frees the
    // previous lists first.
    _PagrixFormatObjects(html, html);
    check_list(html);
  }
  return 0;
}
