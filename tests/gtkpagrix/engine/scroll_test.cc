// The work area and its scrollbars in whatever room a container gives the
// widget.
#include <gtest/gtest.h>

#include "gtk-pagrix.h"
#include "pagrix-frames.h"
#include "private-x-server.h"
#include "tiny-allocations.h"
#include "x-test.h"

namespace {

// Gives each frame of a frameset a document of words to break.
void fill_frame(GtkPagrix *, PagrixFrameCallbackInfo *info, gpointer) {
  if (info->reason == PAGRIX_CR_FRAME)
    gtk_pagrix_source(GTK_PAGRIX(info->html), "<body><p>frame text, words and more words</body>");
}

// A container may give the widget less room than its scrollbars are
// thick (none at all, one pixel, one line): the bars stay within the
// widget, and at its normal size again the document shows as before.
TEST(PagrixScrollbars, SmallAllocationsDrawNothingOutsideTheWidget) {
  vorla_test::use_x_server(100, 24);
  const struct {
    const char *name, *doc;
  } cases[] = {
      {"text",
       "<body><h1>Title</h1><p>Words to break in lines, and more words and more words."
       "<pre>pre text\nline</pre><table border=1 cellpadding=4><tr><td>a cell<td>another"
       "</table><ul><li>item<li>item two</ul><hr></body>"},
      {"form",
       "<body><form action=/go>Name <input name=q value=x size=20><select name=s>"
       "<option>one<option>two</select><textarea name=t rows=3 cols=20>text</textarea>"
       "<input type=submit></form></body>"},
      {"frames",
       "<html><frameset rows=\"30%,*\" border=5><frame name=a><frameset cols=\"*,*\">"
       "<frame name=b><frame name=c></frameset></frameset></html>"},
      {"frames that always or never scroll",
       "<html><frameset cols=\"40%,*\"><frame name=a scrolling=yes><frame name=b scrolling=no>"
       "</frameset></html>"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    GtkWidget *w = gtk_pagrix_new();
    g_signal_connect(w, "frame", G_CALLBACK(fill_frame), nullptr);
    vorla_test::TinyAllocations tiny(w, 300, 200);
    gtk_pagrix_source(GTK_PAGRIX(w), c.doc);
    tiny.sweep([] {});
  }
}

}  // namespace
