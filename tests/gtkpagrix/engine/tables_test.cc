// The frames of table cells repainted in part: where the part repainted
// cuts through a cell, the cell shows the sides a repaint of the whole
// work area gives it.

#include <gtest/gtest.h>

#include <string>

#include "gtk-pagrix.h"
#include "pagrix-fixture.h"
#include "screenshot.h"

namespace {

TEST(CellFrames, APartRepaintedThroughACellShowsItsWholeFrame) {
  std::string doc = "<body><table border=2 cellpadding=4>";
  for (int r = 0; r < 8; ++r)
    doc += "<tr><td bgcolor=\"#ffcc88\">cell of row " + std::to_string(r) +
           "<td bgcolor=\"#88ccff\">another cell</tr>";
  pagrix_test::Shown s(300, 200, doc + "</table></body>");
  // Scrolled by a part of a row: the window's top cuts through cells.
  gtk_adjustment_set_value(s.html->vadj, 31);
  ASSERT_EQ(31, s.html->scroll_y);
  GdkWindow *win = s.html->work_area->window;
  gdk_window_invalidate_rect(win, nullptr, TRUE);
  GdkPixbuf *whole = s.picture();
  // Columns from a left edge that cuts through the cells, to the right.
  for (int x : {30, 61, 100, 150}) {
    SCOPED_TRACE(x);
    GdkRectangle part = {x, 0, 300 - x, 200};
    gdk_window_invalidate_rect(win, &part, TRUE);
    GdkPixbuf *repainted = s.picture();
    vorla_test::expect_same_picture(whole, repainted);
    g_object_unref(repainted);
  }
  g_object_unref(whole);
}

}  // namespace
