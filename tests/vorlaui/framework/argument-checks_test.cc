// Misuse of the dock, the application window and the dialogs: every
// public call given a NULL or wrong-typed object fails its own argument
// check, naming the function the caller called, instead of crashing or
// leaving the complaint to GTK.

#include <gtest/gtest.h>

#include <string>

#include "vorla-app.h"
#include "vorla-app-helper.h"
#include "vorla-dialog.h"
#include "vorla-dock.h"
#include "vorla-messagebox.h"
#include "widget-test.h"
#include "x-test.h"

using vorla_test::LogCapture;

namespace {

// The objects a row may hand over beside its bad argument.
struct Objects {
  VorlaDock *dock;
  VorlaDockItem *item;
  VorlaDockBand *band;
  VorlaDockLayout *layout;
  VorlaApp *app;
  GtkWidget *label;  // a widget of the wrong type for every row
  // Passes the label off as a T without a checking cast, which would log a complaint before the
  // function under test is even entered.
  template <typename T>
  T *wrong() {
    return reinterpret_cast<T *>(label);
  }
};

// vorla_dialog_construct takes a va_list, which can only be made inside a variadic function. The
// names have to end with NULL.
void construct_with_names(VorlaDialog *dialog, ...) {
  va_list ap;
  va_start(ap, dialog);
  vorla_dialog_construct(dialog, "Title", ap);
  va_end(ap);
}

// One misuse and the complaint expected for it. The call is a plain function pointer, so its
// lambda cannot capture anything and gets its objects through the argument.
struct Row {
  const char *function;
  // The checked expression letter for letter as the log shows it, spaces included:
  // "VORLA_IS_DOCK_ITEM (dock_item)" has one before the bracket and "VORLA_IS_DOCK(dock)" has
  // none.
  const char *check;
  void (*call)(Objects &);
};

// Where several arguments are bad, the row names the check that fails first. A NULL is meant for
// the "!= NULL" check, while a wrong object gets past that one and reaches the type check. A new
// row should leave the shared objects unchanged, as later rows use them too.
const Row kRows[] = {
    // The dock.
    {"vorla_dock_allow_floating_items", "dock != NULL",
     [](Objects &) { vorla_dock_allow_floating_items(nullptr, TRUE); }},
    {"vorla_dock_add_item", "item != NULL",
     [](Objects &o) { vorla_dock_add_item(o.dock, nullptr, VORLA_DOCK_TOP, 0, 0, 0, TRUE); }},
    {"vorla_dock_add_item", "VORLA_IS_DOCK(dock)",
     [](Objects &o) {
       // The item is a good one here, so the complaint can come only from the dock.
       vorla_dock_add_item(o.wrong<VorlaDock>(), o.item, VORLA_DOCK_TOP, 0, 0, 0, TRUE);
     }},
    {"vorla_dock_add_floating_item", "dock != NULL",
     [](Objects &o) {
       vorla_dock_add_floating_item(nullptr, o.item, 0, 0, GTK_ORIENTATION_HORIZONTAL);
     }},
    {"vorla_dock_set_client_area", "VORLA_IS_DOCK(dock)",
     [](Objects &o) { vorla_dock_set_client_area(o.wrong<VorlaDock>(), nullptr); }},
    {"vorla_dock_get_client_area", "dock != NULL",
     [](Objects &) { vorla_dock_get_client_area(nullptr); }},
    {"vorla_dock_get_item_by_name", "dock != NULL",
     [](Objects &) {
       // The name is given but the places for results are NULL, so the dock must be checked before
       // anything is written through them.
       vorla_dock_get_item_by_name(nullptr, "x", nullptr, nullptr, nullptr, nullptr);
     }},
    {"vorla_dock_get_layout", "dock != NULL", [](Objects &) { vorla_dock_get_layout(nullptr); }},
    {"vorla_dock_add_from_layout", "layout != NULL",
     [](Objects &o) { vorla_dock_add_from_layout(o.dock, nullptr); }},
    // Its items.
    {"vorla_dock_item_get_child", "dock_item != NULL",
     [](Objects &) { vorla_dock_item_get_child(nullptr); }},
    {"vorla_dock_item_get_name", "VORLA_IS_DOCK_ITEM (dock_item)",
     [](Objects &o) { g_free(vorla_dock_item_get_name(o.wrong<VorlaDockItem>())); }},
    {"vorla_dock_item_grab_pointer", "item != NULL",
     [](Objects &) { vorla_dock_item_grab_pointer(nullptr); }},
    {"vorla_dock_item_detach", "item != NULL",
     [](Objects &) { vorla_dock_item_detach(nullptr, 0, 0); }},
    {"vorla_dock_item_attach", "parent != NULL",
     [](Objects &o) { vorla_dock_item_attach(o.item, nullptr, 0, 0); }},
    {"vorla_dock_item_drag_floating", "item != NULL",
     [](Objects &) { vorla_dock_item_drag_floating(nullptr, 0, 0); }},
    {"vorla_dock_item_handle_size_request", "requisition != NULL",
     [](Objects &o) { vorla_dock_item_handle_size_request(o.item, nullptr); }},
    {"vorla_dock_item_get_floating_position", "x != NULL",
     [](Objects &o) { vorla_dock_item_get_floating_position(o.item, nullptr, nullptr); }},
    // Its bands.
    {"vorla_dock_band_set_orientation", "band != NULL",
     [](Objects &) { vorla_dock_band_set_orientation(nullptr, GTK_ORIENTATION_VERTICAL); }},
    {"vorla_dock_band_get_orientation", "VORLA_IS_DOCK_BAND(band)",
     [](Objects &o) { vorla_dock_band_get_orientation(o.wrong<VorlaDockBand>()); }},
    {"vorla_dock_band_insert", "child != NULL",
     [](Objects &o) { vorla_dock_band_insert(o.band, nullptr, 0, 0); }},
    {"vorla_dock_band_prepend", "band != NULL",
     [](Objects &o) { vorla_dock_band_prepend(nullptr, o.label, 0); }},
    {"vorla_dock_band_move_child", "old_child != NULL",
     [](Objects &o) { vorla_dock_band_move_child(o.band, nullptr, 0); }},
    {"vorla_dock_band_get_num_children", "band != NULL",
     [](Objects &) { vorla_dock_band_get_num_children(nullptr); }},
    {"vorla_dock_band_drag_begin", "item != NULL",
     [](Objects &o) { vorla_dock_band_drag_begin(o.band, nullptr); }},
    {"vorla_dock_band_drag_to", "band != NULL",
     [](Objects &o) { vorla_dock_band_drag_to(nullptr, o.item, 0, 0); }},
    {"vorla_dock_band_get_item_by_name", "band != NULL",
     [](Objects &) { vorla_dock_band_get_item_by_name(nullptr, "x", nullptr, nullptr); }},
    {"vorla_dock_band_layout_add", "layout != NULL",
     [](Objects &o) { vorla_dock_band_layout_add(o.band, nullptr, VORLA_DOCK_TOP, 0); }},
    // Layouts.
    {"vorla_dock_layout_add_item", "item != NULL",
     [](Objects &o) { vorla_dock_layout_add_item(o.layout, nullptr, VORLA_DOCK_TOP, 0, 0, 0); }},
    {"vorla_dock_layout_add_floating_item", "layout != NULL",
     [](Objects &o) {
       // A good item with no layout to put it in; the item is shared with other rows and must come
       // back without a new parent.
       vorla_dock_layout_add_floating_item(nullptr, o.item, 0, 0, GTK_ORIENTATION_HORIZONTAL);
     }},
    {"vorla_dock_layout_get_item_by_name", "layout != NULL",
     [](Objects &) { vorla_dock_layout_get_item_by_name(nullptr, "x"); }},
    {"vorla_dock_layout_remove_item", "VORLA_IS_DOCK_LAYOUT(layout)",
     [](Objects &o) { vorla_dock_layout_remove_item(o.wrong<VorlaDockLayout>(), o.item); }},
    {"vorla_dock_layout_add_to_dock", "dock != NULL",
     [](Objects &o) { vorla_dock_layout_add_to_dock(o.layout, nullptr); }},
    {"vorla_dock_layout_create_string", "layout != NULL",
     [](Objects &) { g_free(vorla_dock_layout_create_string(nullptr)); }},
    {"vorla_dock_layout_parse_string", "layout != NULL",
     [](Objects &) { vorla_dock_layout_parse_string(nullptr, "x"); }},
    // The application window.
    {"vorla_app_construct", "app != NULL",
     [](Objects &) { vorla_app_construct(nullptr, "name", "Title"); }},
    {"vorla_app_set_contents", "contents != NULL",
     [](Objects &o) { vorla_app_set_contents(o.app, nullptr); }},
    {"vorla_app_set_toolbar", "app != NULL",
     [](Objects &o) { vorla_app_set_toolbar(nullptr, o.wrong<GtkToolbar>()); }},
    {"vorla_app_add_toolbar", "GTK_IS_TOOLBAR(toolbar)",
     [](Objects &o) {
       // The window is good and the toolbar is a label, so the call has to get past its check of
       // the window before it fails.
       vorla_app_add_toolbar(o.app, o.wrong<GtkToolbar>(), "Bar", VORLA_DOCK_ITEM_BEH_NORMAL,
                             VORLA_DOCK_TOP, 1, 0, 0);
     }},
    {"vorla_app_add_docked", "widget != NULL",
     [](Objects &o) {
       // The complaint has to name this function, although the work of docking may be passed on to
       // others that check their own arguments.
       vorla_app_add_docked(o.app, nullptr, "Docked", VORLA_DOCK_ITEM_BEH_NORMAL, VORLA_DOCK_TOP, 1,
                            0, 0);
     }},
    {"vorla_app_add_dock_item", "item != NULL",
     [](Objects &o) { vorla_app_add_dock_item(o.app, nullptr, VORLA_DOCK_TOP, 1, 0, 0); }},
    {"vorla_app_enable_layout_config", "app != NULL",
     [](Objects &) { vorla_app_enable_layout_config(nullptr, FALSE); }},
    {"vorla_app_get_dock", "VORLA_IS_APP(app)",
     [](Objects &o) { vorla_app_get_dock(o.wrong<VorlaApp>()); }},
    {"vorla_app_get_dock_item_by_name", "app != NULL",
     [](Objects &) { vorla_app_get_dock_item_by_name(nullptr, "Toolbar"); }},
    {"vorla_app_ui_configure_configurable", "uiinfo != NULL",
     [](Objects &) { vorla_app_ui_configure_configurable(nullptr); }},
    // The dialogs.
    {"vorla_dialog_construct", "dialog != NULL",
     [](Objects &) { construct_with_names(nullptr, "Button_Ok", NULL); }},
    {"vorla_dialog_constructv", "VORLA_IS_DIALOG(dialog)",
     [](Objects &o) {
       // A proper list ended by NULL, so the dialog is the one bad argument.
       const gchar *names[] = {"Button_Ok", nullptr};
       vorla_dialog_constructv(o.wrong<VorlaDialog>(), "Title", names);
     }},
    {"vorla_message_box_set_default", "messagebox != NULL",
     [](Objects &) { vorla_message_box_set_default(nullptr, 0); }},
};

// Makes one set of valid objects for the whole table. The base class's SetUp runs before the first
// widget is made and its TearDown after the last one is gone, and that order has to stay.
class ArgumentCheckTest : public vorla_test::WidgetTest {
 protected:
  void SetUp() override {
    vorla_test::WidgetTest::SetUp();
    // A new widget has a floating reference that belongs to nobody. These are not put into a
    // container, so the fixture sinks it and becomes the owner, which keeps them alive through the
    // calls.
    o_.dock = VORLA_DOCK(g_object_ref_sink(vorla_dock_new()));
    o_.item =
        VORLA_DOCK_ITEM(g_object_ref_sink(vorla_dock_item_new("Item", VORLA_DOCK_ITEM_BEH_NORMAL)));
    o_.band = VORLA_DOCK_BAND(g_object_ref_sink(vorla_dock_band_new()));
    // The layout is no widget: its first reference is an ordinary one, given back by the unref in
    // TearDown.
    o_.layout = vorla_dock_layout_new();
    // The window is a toplevel, for which GTK itself holds the reference. That is why TearDown
    // destroys it without an unref.
    o_.app = VORLA_APP(vorla_app_new("checks", "Checks"));
    vorla_app_enable_layout_config(o_.app, FALSE);
    // A real widget, so type checks can look at it, but neither a dock part, a layout, an
    // application window, a toolbar nor a dialog.
    o_.label = GTK_WIDGET(g_object_ref_sink(gtk_label_new("not the right widget")));
  }
  void TearDown() override {
    // Each is held by the fixture since SetUp.
    for (GtkWidget *w : {GTK_WIDGET(o_.dock), GTK_WIDGET(o_.item), GTK_WIDGET(o_.band), o_.label}) {
      // The destroy comes first, while the fixture's reference still keeps the object valid, and
      // the unref then frees it.
      gtk_widget_destroy(w);
      g_object_unref(w);
    }
    g_object_unref(o_.layout);
    gtk_widget_destroy(GTK_WIDGET(o_.app));
    vorla_test::WidgetTest::TearDown();
  }
  Objects o_;
};

TEST_F(ArgumentCheckTest, EveryBadArgumentFailsTheCalledFunctionsOwnCheck) {
  for (const Row &row : kRows) {
    // A new capture for each row, so that the counts below belong to this call alone.
    LogCapture log;
    row.call(o_);
    // For example "(vorla_dock_get_layout): assertion `dock != NULL' failed." The bracket in front
    // pins the whole function name, so a complaint from an inner function that the call was passed
    // on to does not match.
    std::string expected =
        std::string("(") + row.function + "): assertion `" + row.check + "' failed.";
    EXPECT_TRUE(log.contains(expected)) << expected;
    // The check comes first: GTK has nothing to complain about after it.
    EXPECT_EQ(log.count(G_LOG_LEVEL_CRITICAL), 1u) << row.function;
    // Together with the single critical message this shows that the function returned at its
    // check: going on with the bad pointer would bring further complaints from casts or from GTK.
    EXPECT_EQ(log.count(G_LOG_LEVEL_WARNING), 0u) << row.function;
  }
  // Nothing was added anywhere.
  EXPECT_EQ(vorla_dock_band_get_num_children(o_.band), 0u);
  EXPECT_EQ(o_.layout->items, nullptr);
  EXPECT_EQ(o_.dock->top_bands, nullptr);
}

}  // namespace
