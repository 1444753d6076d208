// The accelerator dialog: a property box with one list of the standard
// menu names and their accelerators, a key editor for a row, and a saver
// that writes every row to the configuration store.

#include "vorla-stock.h"

#include <string.h>

#include <string>

#include "framework/vorla-stock-logic.h"
#include "vorla-config.h"
#include "vorla-guard.h"
#include "vorla-i18n.h"
#include "vorla-messagebox.h"
#include "vorla-propertybox.h"

namespace {

namespace logic = vorla::stock;
using vorla::kLibraryDomain;
using vorla::translate;

// Gives "" when the row does not exist or the cell holds no text, so callers may compare and
// append the result unchecked. The pointer belongs to the list and lasts only until that cell is
// set anew: it must not be freed or kept.
const char *row_text(GtkCList *clist, gint row, gint column) {
  gchar *text = nullptr;
  if (!gtk_clist_get_text(clist, row, column, &text) || !text) return "";
  return text;
}

// The editor carries its widgets, its list and its box as object data under string keys.
// open_key_editor and attach_check set them; a key spelt differently on either side yields a null
// widget here.
GtkWidget *editor_widget(GtkWidget *editor, const char *key) {
  return GTK_WIDGET(gtk_object_get_data(GTK_OBJECT(editor), key));
}

bool checked(GtkWidget *editor, const char *key) {
  return gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(editor_widget(editor, key)));
}

// The key comes from the entry (modifier words in it count for nothing),
// the modifiers from the three check buttons only.
void apply_key_edit(GtkWidget *editor) {
  GtkCList *clist = GTK_CLIST(editor_widget(editor, "clist"));
  GtkWidget *box = editor_widget(editor, "box");
  // The row number dates from the opening of the editor, so it names the right row only while rows
  // are not sorted, inserted or removed. The dialog does none of these once the list is filled.
  gint row = GPOINTER_TO_INT(gtk_object_get_data(GTK_OBJECT(editor), "row"));
  guchar key = 0;
  guint8 ignored = 0;
  logic::accel_parse(gtk_entry_get_text(GTK_ENTRY(editor_widget(editor, "key"))), &key, &ignored);
  guint8 mods = 0;
  if (checked(editor, "shift")) mods |= logic::kShift;
  if (checked(editor, "control")) mods |= logic::kControl;
  if (checked(editor, "alt")) mods |= logic::kAlt;
  std::string text = logic::accel_text(key, mods);
  // An edit that ends in the same accelerator, letter case aside, leaves the cell as it is and
  // does not mark the property box as changed.
  if (g_ascii_strcasecmp(text.c_str(), row_text(clist, row, 1)) == 0) return;
  vorla_property_box_changed(VORLA_PROPERTY_BOX(box));
  gtk_clist_set_text(clist, row, 1, text.c_str());
}

// The edit is applied before the destroy because it reads the entry and check buttons, which go
// with the editor. Exceptions end here, as they must not pass through GTK's C frames.
void key_edit_ok(GtkWidget *, GtkWidget *editor) try {
  apply_key_edit(editor);
  gtk_widget_destroy(editor);
} catch (...) {
  vorla::caught(__func__);
}

// Besides placing the button across both columns, this stores it on the editor under key, which is
// where checked() looks for it when OK is pressed.
GtkWidget *attach_check(GtkWidget *editor, GtkTable *table, const char *label, const char *key,
                        guint row, bool active) {
  GtkWidget *check = gtk_check_button_new_with_label(translate(kLibraryDomain, label));
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(check), active);
  gtk_table_attach_defaults(table, check, 0, 2, row, row + 1);
  gtk_object_set_data(GTK_OBJECT(editor), key, check);
  return check;
}

void open_key_editor(GtkCList *clist, gint row, gint column, GdkEvent *, gpointer) try {
  // The selection serves only as a click: it is dropped at once so that the same row can be
  // selected again and reopen the editor.
  gtk_clist_unselect_row(clist, row, column);
  GtkWidget *box = GTK_WIDGET(gtk_object_get_data(GTK_OBJECT(clist), "box"));
  const char *current = row_text(clist, row, 1);
  guchar key = 0;
  guint8 mods = 0;
  logic::accel_parse(current, &key, &mods);

  GtkWidget *editor = gtk_dialog_new();
  gtk_window_set_title(GTK_WINDOW(editor), translate(kLibraryDomain, "Menu Accelerator"));
  gtk_object_set_data(GTK_OBJECT(editor), "clist", clist);
  gtk_object_set_data(GTK_OBJECT(editor), "row", GINT_TO_POINTER(row));
  gtk_object_set_data(GTK_OBJECT(editor), "col", GINT_TO_POINTER(column));
  gtk_object_set_data(GTK_OBJECT(editor), "box", box);
  // The editor reaches into the list and the box: it goes when the box
  // closes, so it never outlives them.
  gtk_window_set_transient_for(GTK_WINDOW(editor), GTK_WINDOW(box));
  gtk_window_set_destroy_with_parent(GTK_WINDOW(editor), TRUE);
  // Swapped, so the editor and not the box is what gets destroyed. Being tied to the editor
  // object, the connection goes with it, and a box that closes later does not reach a dead widget.
  g_signal_connect_object(box, "hide", G_CALLBACK(gtk_widget_destroy), editor, G_CONNECT_SWAPPED);
  g_signal_connect_object(box, "destroy", G_CALLBACK(gtk_widget_destroy), editor,
                          G_CONNECT_SWAPPED);

  // Row 0 holds the title, row 1 the key entry and rows 2 to 4 the modifier buttons.
  GtkTable *table = GTK_TABLE(gtk_table_new(5, 2, FALSE));
  std::string title =
      std::string(translate(kLibraryDomain, "Accelerator for ")) + row_text(clist, row, 0);
  gtk_table_attach_defaults(table, gtk_label_new(title.c_str()), 0, 2, 0, 1);
  gtk_table_attach_defaults(table, gtk_label_new(translate(kLibraryDomain, "Key:")), 0, 1, 1, 2);
  GtkWidget *entry = gtk_entry_new();
  // Only the part after the last '+' goes into the entry, since the modifiers have their own
  // buttons: "Control+Q" shows as "Q", and a text without '+' is shown whole.
  const char *plus = strrchr(current, '+');
  gtk_entry_set_text(GTK_ENTRY(entry), plus ? plus + 1 : current);
  gtk_table_attach_defaults(table, entry, 1, 2, 1, 2);
  gtk_object_set_data(GTK_OBJECT(editor), "key", entry);
  attach_check(editor, table, VORLA_N_("Control"), "control", 2, mods & logic::kControl);
  attach_check(editor, table, VORLA_N_("Shift"), "shift", 3, mods & logic::kShift);
  attach_check(editor, table, VORLA_N_("Alt"), "alt", 4, mods & logic::kAlt);
  gtk_box_pack_start(GTK_BOX(GTK_DIALOG(editor)->vbox), GTK_WIDGET(table), TRUE, TRUE, 0);

  GtkWidget *area = GTK_DIALOG(editor)->action_area;
  GtkWidget *cancel = vorla_stock_button("Button_Cancel");
  // The object form hands the editor, not the button, to the destroy, so Cancel closes the editor
  // and leaves the row untouched.
  gtk_signal_connect_object(GTK_OBJECT(cancel), "clicked", GTK_SIGNAL_FUNC(gtk_widget_destroy),
                            GTK_OBJECT(editor));
  gtk_box_pack_end(GTK_BOX(area), cancel, FALSE, FALSE, 0);
  GtkWidget *ok = vorla_stock_button("Button_Ok");
  gtk_signal_connect(GTK_OBJECT(ok), "clicked", GTK_SIGNAL_FUNC(key_edit_ok), editor);
  gtk_box_pack_end(GTK_BOX(area), ok, FALSE, FALSE, 0);
  gtk_widget_show_all(editor);
} catch (...) {
  vorla::caught(__func__);
}

// Runs on the box's "apply" signal and acts for page 0 alone, the page with the list; other page
// numbers write nothing.
void save_accels(VorlaPropertyBox *box, gint page, gpointer) try {
  if (page != 0) return;
  GtkCList *clist = GTK_CLIST(gtk_object_get_data(GTK_OBJECT(box), "clist"));
  const char *section = static_cast<const char *>(gtk_object_get_data(GTK_OBJECT(box), "section"));
  for (gint row = 0; row < clist->rows; ++row) {
    // The section is joined to the name with no separator, so it must end in its own: "/App/Keys/"
    // and a row "Quit" give "/App/Keys/Quit".
    std::string path = std::string(section) + row_text(clist, row, 0);
    vorla_config_set_string(path.c_str(), row_text(clist, row, 1));
  }
  // One sync after the loop covers all the rows.
  vorla_config_sync();
} catch (...) {
  vorla::caught(__func__);
}

void show_accel_help(VorlaPropertyBox *, gint, gpointer) {
  gtk_widget_show(vorla_message_box_new(translate(kLibraryDomain, "No help available yet!"), "info",
                                        "Button_Ok", NULL));
}

}  // namespace

// The rows show the accelerators now in force, whatever section is passed; section only chooses
// where "apply" writes them, and null means the default section.
void vorla_stock_menu_accel_dlg(const char *section) try {
  GtkWidget *box = vorla_property_box_new();
  gtk_window_set_title(GTK_WINDOW(box), translate(kLibraryDomain, "Menu Accelerator Keys"));

  const gchar *titles[] = {translate(kLibraryDomain, "Menu Item"),
                           translate(kLibraryDomain, "Accelerator")};
  GtkWidget *clist = gtk_clist_new_with_titles(2, const_cast<gchar **>(titles));
  gtk_widget_set_size_request(clist, -1, 170);
  gtk_clist_set_column_width(GTK_CLIST(clist), 0, 100);
  gtk_clist_column_titles_passive(GTK_CLIST(clist));
  for (const logic::AccelDefault &d : logic::kAccelDefaults) {
    guchar key = 0;
    guint8 mods = 0;
    // The result is ignored on purpose: an item without a key returns FALSE but still gets its
    // row, so that the user can give it one.
    vorla_stock_menu_accel(d.name, &key, &mods);
    std::string text = logic::accel_text(key, mods);
    const gchar *row[] = {d.name, text.c_str()};
    gtk_clist_append(GTK_CLIST(clist), const_cast<gchar **>(row));
  }

  // List and box point at each other without holding references: save_accels goes from box to
  // list, open_key_editor from list to box.
  gtk_object_set_data(GTK_OBJECT(box), "clist", clist);
  gtk_object_set_data(GTK_OBJECT(clist), "box", box);
  // The box keeps its own copy, freed with it, because the saver runs long after this call has
  // returned and the caller's string may be gone.
  gtk_object_set_data_full(GTK_OBJECT(box), "section",
                           g_strdup(section ? section : logic::kAccelSection), g_free);

  // Only some of the rows fit the list's height: without a scrolled
  // window around it the others could not be reached.
  GtkWidget *scrolled = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scrolled), GTK_POLICY_NEVER,
                                 GTK_POLICY_AUTOMATIC);
  gtk_container_add(GTK_CONTAINER(scrolled), clist);
  gtk_widget_show(clist);
  gtk_widget_show(scrolled);
  vorla_property_box_append_page(VORLA_PROPERTY_BOX(box), scrolled,
                                 gtk_label_new(translate(kLibraryDomain, "Global")));

  // The handlers are connected last, when the rows and the object data they read are in place.
  gtk_signal_connect(GTK_OBJECT(clist), "select_row", GTK_SIGNAL_FUNC(open_key_editor), nullptr);
  gtk_signal_connect(GTK_OBJECT(box), "apply", GTK_SIGNAL_FUNC(save_accels), nullptr);
  gtk_signal_connect(GTK_OBJECT(box), "help", GTK_SIGNAL_FUNC(show_accel_help), nullptr);
  gtk_widget_show(box);
} catch (...) {
  vorla::caught(__func__);
}
