// Every class defined with VORLA_DEFINE_TYPE: the name it is registered
// under comes from its instance record, and callers look types up by those
// names, so each must stay what it was.

#include "vorla-type-register.h"

#include <gtest/gtest.h>

#include "gtkpixmapmenuitem.h"
#include "vorla-app.h"
#include "vorla-appbar.h"
#include "vorla-canvas-line.h"
#include "vorla-canvas-polygon.h"
#include "vorla-canvas-rect-ellipse.h"
#include "vorla-client.h"
#include "vorla-dock-layout.h"
#include "vorla-dock.h"
#include "vorla-messagebox.h"
#include "vorla-propertybox.h"
#include "vorla-stock.h"

namespace {

// One class to check. The parent is held as a function, not a type value, so building the table
// registers nothing; each type is asked for when its row's turn comes.
struct TypeRow {
  GtkType (*get_type)(void);
  const char *name;
  GtkType (*parent)(void);
};

// The GTK_TYPE_ macros are expressions, so these wrappers give the table functions whose address
// it can hold.
GtkType object_type() { return GTK_TYPE_OBJECT; }
GtkType window_type() { return GTK_TYPE_WINDOW; }
GtkType container_type() { return GTK_TYPE_CONTAINER; }

// A row's parent is often another row's get_type, so a line of descent is checked link by link:
// VorlaCanvasEllipse to VorlaCanvasRE, that to VorlaCanvasItem, and that to GTK's object type.
TEST(TypeRegister, EveryClassKeepsItsNameAndParent) {
  const TypeRow rows[] = {
      {vorla_canvas_item_get_type, "VorlaCanvasItem", object_type},
      {vorla_canvas_group_get_type, "VorlaCanvasGroup", vorla_canvas_item_get_type},
      {vorla_canvas_get_type, "VorlaCanvas", gtk_layout_get_type},
      {vorla_canvas_line_get_type, "VorlaCanvasLine", vorla_canvas_item_get_type},
      {vorla_canvas_polygon_get_type, "VorlaCanvasPolygon", vorla_canvas_item_get_type},
      {vorla_canvas_re_get_type, "VorlaCanvasRE", vorla_canvas_item_get_type},
      {vorla_canvas_rect_get_type, "VorlaCanvasRect", vorla_canvas_re_get_type},
      {vorla_canvas_ellipse_get_type, "VorlaCanvasEllipse", vorla_canvas_re_get_type},
      {gtk_pixmap_menu_item_get_type, "GtkPixmapMenuItem", gtk_menu_item_get_type},
      {vorla_app_get_type, "VorlaApp", window_type},
      {vorla_appbar_get_type, "VorlaAppBar", gtk_hbox_get_type},
      {vorla_client_get_type, "VorlaClient", object_type},
      {vorla_dialog_get_type, "VorlaDialog", window_type},
      {vorla_dock_band_get_type, "VorlaDockBand", container_type},
      {vorla_dock_item_get_type, "VorlaDockItem", gtk_bin_get_type},
      {vorla_dock_layout_get_type, "VorlaDockLayout", object_type},
      {vorla_dock_get_type, "VorlaDock", container_type},
      {vorla_message_box_get_type, "VorlaMessageBox", vorla_dialog_get_type},
      {vorla_pixmap_get_type, "VorlaPixmap", gtk_widget_get_type},
      {vorla_property_box_get_type, "VorlaPropertyBox", vorla_dialog_get_type},
      {vorla_stock_get_type, "VorlaStock", vorla_pixmap_get_type},
  };
  for (const TypeRow &row : rows) {
    SCOPED_TRACE(row.name);
    GtkType type = row.get_type();
    // An invalid type ends the whole test here and leaves the later rows unchecked, while a wrong
    // name or parent below is reported and the loop goes on.
    ASSERT_NE(type, GTK_TYPE_INVALID);
    EXPECT_STREQ(gtk_type_name(type), row.name);
    // Only the immediate parent is compared, so a class slipped in between the two would fail
    // here.
    EXPECT_EQ(gtk_type_parent(type), row.parent());
    EXPECT_EQ(row.get_type(), type);  // registered once
  }
}

}  // namespace
