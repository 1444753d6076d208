// The stock page: a menu of stock items (and one item with an image of its
// own), a row of stock buttons, and every toolbar and button image in its
// regular, disabled and focused looks.

#include <initializer_list>

#include "demo.h"
#include "gtkpixmapmenuitem.h"
#include "vorla-stock.h"

namespace {

// Each name is used twice by image_grid() and looks_of(): as the icon name handed to the stock
// code and as the caption under the images. An entry therefore has to be spelled exactly as the
// stock icon is named, capitals, spaces and underscores included. The order here is the order of
// the grid, filled row by row, and the table sizes itself from the array, so adding or removing a
// name needs no other change.
const char *const kShown[] = {"New",
                              "Save",
                              "Save As",
                              "Revert",
                              "Cut",
                              "Help",
                              "Print",
                              "Search",
                              "Search/Replace",
                              "Back",
                              "Forward",
                              "First",
                              "Last",
                              "Home",
                              "Stop",
                              "Refresh",
                              "Undelete",
                              "Open",
                              "Close",
                              "Copy",
                              "Paste",
                              "Properties",
                              "Preferences",
                              "Scores",
                              "Undo",
                              "Redo",
                              "Timer",
                              "Timer Stopped",
                              "Mail",
                              "Receive Mail",
                              "Send Mail",
                              "Reply to Mail",
                              "Forward Mail",
                              "New Mail",
                              "Trash",
                              "Trash Full",
                              "Spellchecker",
                              "Microphone",
                              "Volume",
                              "Midi",
                              "Line In",
                              "Cdrom",
                              "Book Red",
                              "Book Green",
                              "Book Blue",
                              "Book Yellow",
                              "Book Open",
                              "Not",
                              "Convert",
                              "Jump To",
                              "Multiple",
                              "Quit",
                              "About",
                              "Up",
                              "Down",
                              "Top",
                              "Bottom",
                              "Attach",
                              "Font",
                              "Index",
                              "Exec",
                              "Left",
                              "Right",
                              "Center",
                              "Justify",
                              "Bold",
                              "Italic",
                              "Underline",
                              "Strikeout",
                              "Add",
                              "Clear",
                              "Color Select",
                              "Remove",
                              "Table Borders",
                              "Table Fill",
                              "Text Bulleted List",
                              "Text Numbered List",
                              "Text Indent",
                              "Text Unindent",
                              "Button_Ok",
                              "Button_Apply",
                              "Button_Cancel",
                              "Button_Close",
                              "Button_Yes",
                              "Button_No"};

// Builds the bar from the inside out: the items go into the menu, the menu is hung on the "File"
// item, and that item goes into the bar, which is returned unparented for the page to pack.
GtkWidget *menu_bar() {
  GtkWidget *bar = gtk_menu_bar_new();
  GtkWidget *file = gtk_menu_item_new_with_label("File");
  GtkWidget *menu = gtk_menu_new();
  // Each pair is the stock name, which selects the image and the accelerator, and then the text
  // the user reads. The two may differ: "Menu_Save As" is shown as "Save As...".
  const char *items[][2] = {{"Menu_New", "New"},     {"Menu_Open", "Open"},
                            {"Menu_Save", "Save"},   {"Menu_Save As", "Save As..."},
                            {"Menu_Print", "Print"}, {"Menu_Quit", "Quit"}};
  GtkAccelGroup *accels = gtk_accel_group_new();
  // The menu takes its own reference to the group, which is why the local one can be dropped after
  // the loop.
  gtk_menu_set_accel_group(GTK_MENU(menu), accels);
  for (const auto &i : items) {
    GtkWidget *item = vorla_stock_menu_item(i[0], i[1]);
    guchar key;
    guint8 mods;
    // The key and modifiers are read only when the lookup succeeds, since they are not initialised
    // above; an item without a stock accelerator simply gets none. The key is lowered because GTK
    // matches accelerators on the lower-case keyval and expresses Shift through the modifiers.
    // GTK_ACCEL_VISIBLE makes the shortcut appear beside the label.
    if (vorla_stock_menu_accel(i[0], &key, &mods))
      gtk_widget_add_accelerator(item, "activate", accels, gdk_keyval_to_lower(key),
                                 GdkModifierType(mods), GTK_ACCEL_VISIBLE);
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), item);
  }
  // Gives up the creator's reference; from here the menu and its accelerators keep the group
  // alive.
  g_object_unref(accels);
  gtk_menu_shell_append(GTK_MENU_SHELL(menu), gtk_separator_menu_item_new());
  // Unlike the stock items above, this one is put together by hand: the label is added as the
  // item's child, and the image is set separately through the pixmap call.
  GtkWidget *own = gtk_pixmap_menu_item_new();
  gtk_container_add(GTK_CONTAINER(own), gtk_label_new("Image item"));
  gtk_pixmap_menu_item_set_pixmap(GTK_PIXMAP_MENU_ITEM(own),
                                  vorla_stock_new_with_icon("Menu_Book Open"));
  gtk_menu_shell_append(GTK_MENU_SHELL(menu), own);
  gtk_menu_item_set_submenu(GTK_MENU_ITEM(file), menu);
  gtk_menu_shell_append(GTK_MENU_SHELL(bar), file);
  return bar;
}

// Four buttons are left usable and a fifth is made insensitive, so both looks can be compared side
// by side.
GtkWidget *button_row() {
  GtkWidget *row = gtk_hbox_new(FALSE, 4);
  for (const char *name : {"Button_Ok", "Button_Cancel", "Button_Apply", "Button_Help"})
    gtk_box_pack_start(GTK_BOX(row), vorla_stock_button(name), FALSE, FALSE, 0);
  GtkWidget *off = vorla_stock_button("Button_Close");
  gtk_widget_set_sensitive(off, FALSE);
  gtk_box_pack_start(GTK_BOX(row), off, FALSE, FALSE, 0);
  return row;
}

// One cell: the icon as shown normally, insensitive and under the pointer.
GtkWidget *looks_of(const char *icon) {
  // The cell stacks a row of up to three images over the icon's name, so the caption is present
  // even when no image could be made.
  GtkWidget *cell = gtk_vbox_new(FALSE, 2);
  GtkWidget *images = gtk_hbox_new(FALSE, 2);
  // The passes are 0 for the normal look, 1 for insensitive and 2 for prelight. Each needs an
  // image widget of its own, because a state belongs to the widget and not to the icon.
  for (int look = 0; look < 3; ++look) {
    GtkWidget *image = vorla_stock_new_with_icon(icon);
    // A name that yields no image is skipped instead of being packed as a null child.
    if (!image) continue;
    // Packed first: a new child takes its parent's state.
    gtk_box_pack_start(GTK_BOX(images), image, FALSE, FALSE, 0);
    if (look == 1) gtk_widget_set_sensitive(image, FALSE);
    if (look == 2) gtk_widget_set_state(image, GTK_STATE_PRELIGHT);
  }
  gtk_box_pack_start(GTK_BOX(cell), images, FALSE, FALSE, 0);
  GtkWidget *label = gtk_label_new(icon);
  // Aligns the caption with the left edge of the cell, under the first image, where a label would
  // otherwise be centred.
  gtk_misc_set_alignment(GTK_MISC(label), 0.0, 0.5);
  gtk_box_pack_start(GTK_BOX(cell), label, FALSE, FALSE, 0);
  return cell;
}

GtkWidget *image_grid() {
  const int columns = 4;
  const int n = int(G_N_ELEMENTS(kShown));
  // The row count is rounded up so that a partly filled last row still gets its place: 85 names in
  // 4 columns give (85 + 3) / 4 = 22 rows. Item 84, the last, lands in column 84 % 4 = 0 of row 84
  // / 4 = 21. The final TRUE makes all cells equal in size.
  GtkWidget *table = gtk_table_new((n + columns - 1) / columns, columns, TRUE);
  gtk_table_set_row_spacings(GTK_TABLE(table), 6);
  gtk_table_set_col_spacings(GTK_TABLE(table), 6);
  for (int i = 0; i < n; ++i)
    gtk_table_attach_defaults(GTK_TABLE(table), looks_of(kShown[i]), i % columns, i % columns + 1,
                              i / columns, i / columns + 1);
  GtkWidget *scroll = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scroll), GTK_POLICY_AUTOMATIC,
                                 GTK_POLICY_AUTOMATIC);
  // A table cannot scroll by itself, so it is wrapped in a viewport.
  gtk_scrolled_window_add_with_viewport(GTK_SCROLLED_WINDOW(scroll), table);
  return scroll;
}

}  // namespace

GtkWidget *demo_page_framework_stock(void) {
  GtkWidget *box = gtk_vbox_new(FALSE, 6);
  gtk_container_set_border_width(GTK_CONTAINER(box), 6);
  gtk_box_pack_start(GTK_BOX(box), menu_bar(), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(box), button_row(), FALSE, FALSE, 0);
  // Only the grid expands; the menu bar and the buttons keep their natural height, and extra
  // window space goes to the images.
  gtk_box_pack_start(GTK_BOX(box), image_grid(), TRUE, TRUE, 0);
  return box;
}
