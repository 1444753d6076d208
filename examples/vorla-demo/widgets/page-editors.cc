// The editors page: image and icon entries, the desktop-entry editor, a
// property box built from property objects, and a table laid out by the
// table layout editor from the demo's layout file, which can be arranged
// anew.

#include <stdlib.h>

#include <string>

#include "demo.h"
#include "gtk-ted.h"
#include "vorla-config.h"
#include "vorla-dentry-edit.h"
#include "vorla-files.h"
#include "vorla-icon-entry.h"
#include "vorla-pixmap-entry.h"
#include "vorla-properties.h"
#include "vorla-propertybox.h"

namespace {

// The path is copied into the string and released here. A null path becomes an empty string,
// because building a std::string from null is undefined, so callers can pass c_str() on without a
// check.
std::string installed_image(const char *name) {
  gchar *path = vorla_pixmap_file(name);
  std::string s = path ? path : "";
  g_free(path);
  return s;
}

GtkWidget *images_frame() {
  GtkWidget *box = gtk_hbox_new(FALSE, 12);
  GtkWidget *image = vorla_pixmap_entry_new("demo-images", "Choose an image", TRUE);
  vorla_pixmap_entry_set_preview_size(VORLA_PIXMAP_ENTRY(image), 120, 80);
  // The temporary string lives until the end of this full expression, so the pointer from c_str()
  // holds for the whole call.
  gtk_entry_set_text(GTK_ENTRY(vorla_pixmap_entry_gtk_entry(VORLA_PIXMAP_ENTRY(image))),
                     installed_image("vorla-info.png").c_str());
  gtk_box_pack_start(GTK_BOX(box), image, TRUE, TRUE, 0);
  GtkWidget *icon = vorla_icon_entry_new("demo-icons", "Choose an icon");
  vorla_icon_entry_set_icon(VORLA_ICON_ENTRY(icon), installed_image("vorla-question.png").c_str());
  GtkWidget *column = gtk_vbox_new(FALSE, 4);
  gtk_box_pack_start(GTK_BOX(column), icon, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(column), gtk_label_new("Click, drop\nor drag an icon"), FALSE, FALSE,
                     0);
  gtk_box_pack_start(GTK_BOX(box), column, FALSE, FALSE, 0);
  return demo_frame("Image entry and icon entry", box);
}

// Runs on each name_changed of the editor, with the note from launcher_frame as its data. The
// label keeps its own copy of the text, so both strings can be freed at once.
void name_changed(VorlaDEntryEdit *dee, GtkWidget *label) {
  gchar *name = vorla_dentry_edit_get_name(dee);
  gchar *text = g_strdup_printf("Launcher of \"%s\"", name);
  gtk_label_set_text(GTK_LABEL(label), text);
  g_free(text);
  g_free(name);
}

GtkWidget *launcher_frame() {
  GtkWidget *box = gtk_vbox_new(FALSE, 4);
  GtkWidget *notebook = gtk_notebook_new();
  GtkObject *dee = vorla_dentry_edit_new_notebook(GTK_NOTEBOOK(notebook));
  GtkWidget *note = demo_note("");
  // Connected before the entry is filled in below, so that a name_changed sent during that call
  // would already reach the note.
  g_signal_connect(dee, "name_changed", G_CALLBACK(name_changed), note);
  // Zeroed first, so the fields not set below are null or 0. The entry owns nothing: its fields
  // point at literals and locals, so it must not be handed to code that frees or writes to them.
  VorlaDesktopEntry entry = {};
  entry.name = const_cast<char *>("Text Editor");
  entry.comment = const_cast<char *>("Edit plain text files");
  // The array ends with a null pointer, which exec_length leaves out: two words, three elements.
  gchar *words[] = {const_cast<gchar *>("tedit"), const_cast<gchar *>("--new-window"), nullptr};
  entry.exec = words;
  entry.exec_length = 2;
  // A named variable, because entry.icon points into its buffer; a temporary would be gone before
  // the entry is handed to the editor.
  std::string icon = installed_image("vorla-default.png");
  entry.icon = const_cast<char *>(icon.c_str());
  entry.type = const_cast<char *>("Application");
  vorla_dentry_edit_set_dentry(VORLA_DENTRY_EDIT(dee), &entry);
  gtk_box_pack_start(GTK_BOX(box), notebook, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(box), note, FALSE, FALSE, 0);
  return demo_frame("Desktop-entry editor", box);
}

// The settings the property box edits, kept in the demo's configuration.
struct Settings {
  // A heap string from the configuration. The font entry gets the address of this pointer, not
  // only the text.
  gchar *font_name = nullptr;
  GdkFont *font = nullptr;
  // Text, paper and links, in that order. The key arrays in load_settings and save_settings and
  // the names in settings_page follow the same order, so a change to one needs a change to all.
  GdkColor colors[3] = {};
};

// The one copy of the settings: load_settings fills it, the widgets of settings_page are given
// addresses inside it, and show_settings and save_settings read it. It must outlive those widgets,
// hence a global.
Settings settings;
// Set by open_properties and walked by the apply and close handlers. Freeing this list releases
// only its cells; the objects stay on made_objects.
GList *property_pages = nullptr;
// Property objects are never freed: the demo keeps every one it makes.
GList *made_objects = nullptr;

// Both kinds of object on this page are made through here, so that each also lands on
// made_objects. Prepending avoids a walk along the list.
VorlaPropertyObject *new_object(VorlaPropertyDescriptor *d, gpointer data) {
  VorlaPropertyObject *object = vorla_property_object_new(d, data);
  made_objects = g_list_prepend(made_objects, object);
  return object;
}
// Global because properties_applied gets no label of its own. It has to be set before
// show_settings is first called.
GtkWidget *settings_note = nullptr;

// Colour channels are 16 bits wide, and the shift keeps the high byte: a red of 0x2050 prints as
// 20. Only the first colour, the text colour, is shown.
void show_settings() {
  gchar *text = g_strdup_printf("Font %s\ntext #%02x%02x%02x", settings.font_name,
                                settings.colors[0].red >> 8, settings.colors[0].green >> 8,
                                settings.colors[0].blue >> 8);
  gtk_label_set_text(GTK_LABEL(settings_note), text);
  g_free(text);
}

// The object is not needed, since the results go into the global settings. Unlike the keys in
// save_settings, these carry a value after the equals sign.
void load_settings(VorlaPropertyObject *) {
  settings.font_name = vorla_config_get_string(
      "/vorla-demo/Settings/font=-adobe-helvetica-medium-r-normal-*-12-*-*-*-*-*-iso8859-1");
  const char *keys[] = {"/vorla-demo/Settings/text=#000000", "/vorla-demo/Settings/paper=#ffffff",
                        "/vorla-demo/Settings/links=#2050c0"};
  for (int i = 0; i < 3; ++i) {
    gchar *colour = vorla_config_get_string(keys[i]);
    // A string such as #2050c0 is widened to 16-bit channels whose high bytes are 20, 50 and c0,
    // so the shift in save_settings gives the same digits back.
    gdk_color_parse(colour, &settings.colors[i]);
    g_free(colour);
  }
}

// Stores two hex digits per channel, so the low byte is lost: a red of 0x20ff is written as 20.
void save_settings(VorlaPropertyObject *) {
  vorla_config_set_string("/vorla-demo/Settings/font", settings.font_name);
  const char *keys[] = {"/vorla-demo/Settings/text", "/vorla-demo/Settings/paper",
                        "/vorla-demo/Settings/links"};
  for (int i = 0; i < 3; ++i) {
    gchar *colour = g_strdup_printf("#%02x%02x%02x", settings.colors[i].red >> 8,
                                    settings.colors[i].green >> 8, settings.colors[i].blue >> 8);
    vorla_config_set_string(keys[i], colour);
    g_free(colour);
  }
}

GtkWidget *settings_page(VorlaPropertyObject *object) {
  GtkWidget *box = gtk_vbox_new(FALSE, 8);
  gtk_container_set_border_width(GTK_CONTAINER(box), 8);
  gtk_box_pack_start(GTK_BOX(box), gtk_label_new("Text font (type a name and Enter, or Select):"),
                     FALSE, FALSE, 0);
  gtk_box_pack_start(
      GTK_BOX(box),
      vorla_property_entry_font(object, "Text font", &settings.font_name, &settings.font), FALSE,
      FALSE, 0);
  // Static, so the array is still there after this function returns, should the colours widget
  // keep the pointer.
  static const gchar *names[] = {"Text", "Paper", "Links"};
  gtk_box_pack_start(
      GTK_BOX(box),
      vorla_property_entry_colors(object, "Colours", 3, 3, nullptr, settings.colors, names), FALSE,
      FALSE, 0);
  gtk_widget_show_all(box);
  return box;
}

// The box was put into user_data by open_properties. A descriptor without one gives null, and then
// there is nothing to mark as changed.
void page_changed(VorlaPropertyObject *object) {
  auto *box = static_cast<VorlaPropertyBox *>(object->descriptor->user_data);
  if (box) vorla_property_box_changed(box);
}

// Acts only when the page number is -1; an apply that names a single page is passed over, so the
// walks and the note are not repeated for it.
void properties_applied(VorlaPropertyBox *, gint page, gpointer) {
  if (page != -1) return;
  // The temporary values are saved before the general save, and the note is refreshed last, so it
  // shows the settings as they stand after both walks.
  vorla_property_object_list_walk(property_pages, VORLA_PROPERTY_ACTION_SAVE_TEMP);
  vorla_property_object_list_walk(property_pages, VORLA_PROPERTY_ACTION_SAVE);
  show_settings();
}

// What was not applied is dropped with the box.
void properties_closed(GtkWidget *, gpointer) {
  // The walk needs the list, so it comes before the list is freed; the pointer is then cleared so
  // that no stale list is left behind.
  vorla_property_object_list_walk(property_pages, VORLA_PROPERTY_ACTION_DISCARD_TEMP);
  g_list_free(property_pages);
  property_pages = nullptr;
}

void open_properties(GtkWidget *, gpointer) {
  GtkWidget *box = vorla_property_box_new();
  gtk_window_set_title(GTK_WINDOW(box), "Demo settings");
  // Zeroed, so the callbacks not named here are null. Loading and saving belong to the other
  // object, made in settings_frame.
  VorlaPropertyDescriptor d = {};
  d.label = "Text";
  d.init_func = settings_page;
  d.changed_func = page_changed;
  d.user_data = box;
  VorlaPropertyObject *object = new_object(&d, &settings);
  property_pages = g_list_append(nullptr, object);
  vorla_property_object_register(VORLA_PROPERTY_BOX(box), object);
  // The list must exist before this walk. The handlers are connected after it, so neither can run
  // while the box is still being set up.
  vorla_property_object_list_walk(property_pages, VORLA_PROPERTY_ACTION_LOAD_TEMP);
  g_signal_connect(box, "apply", G_CALLBACK(properties_applied), nullptr);
  // Tied to destroy, so the clean-up runs however the box comes to be closed.
  g_signal_connect(box, "destroy", G_CALLBACK(properties_closed), nullptr);
  gtk_widget_show(box);
}

GtkWidget *settings_frame() {
  GtkWidget *box = gtk_vbox_new(FALSE, 4);
  // This object has no page: with label and init_func left null it carries only the two callbacks
  // for the configuration.
  VorlaPropertyDescriptor d = {};
  d.load_func = load_settings;
  d.save_func = save_settings;
  new_object(&d, nullptr);  // loads the settings
  settings_note = demo_note("");
  // Needs both steps above: it formats the loaded settings and writes into the note.
  show_settings();
  GtkWidget *open = gtk_button_new_with_label("Settings...");
  g_signal_connect(open, "clicked", G_CALLBACK(open_properties), nullptr);
  gtk_box_pack_start(GTK_BOX(box), open, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(box), settings_note, FALSE, FALSE, 0);
  return demo_frame("Property objects", box);
}

// The address form, laid out from the demo's layout file.
GtkWidget *address_table(bool edit) {
  GtkWidget *ted = gtk_ted_new_layout("demo-address", DEMO_LAYOUT_FILE);
  for (const char *name : {"name", "street", "city"})
    gtk_ted_add(GTK_TED(ted), gtk_entry_new(), name);
  gtk_ted_add(GTK_TED(ted), gtk_button_new_with_label("Send"), "send|the form's button");
  // The variable holds the same name as the layout above. It is set just around gtk_ted_prepare
  // and removed straight after, so tables prepared later do not see it.
  if (edit) setenv("TEDIT", "demo-address", 1);
  gtk_ted_prepare(GTK_TED(ted));
  if (edit) unsetenv("TEDIT");
  return ted;
}

// Every click builds a new window with a table of its own; the form on the page is left alone.
void arrange(GtkWidget *, gpointer) {
  GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "Arrange the address form");
  gtk_container_add(GTK_CONTAINER(window), address_table(true));
  gtk_widget_show_all(window);
}

GtkWidget *layout_frame() {
  GtkWidget *box = gtk_vbox_new(FALSE, 4);
  gtk_box_pack_start(GTK_BOX(box), address_table(false), FALSE, FALSE, 0);
  GtkWidget *edit = gtk_button_new_with_label("Arrange...");
  g_signal_connect(edit, "clicked", G_CALLBACK(arrange), nullptr);
  // The row lets the button keep its natural width at the right edge; packed straight into the
  // vertical box it would be stretched across.
  GtkWidget *row = gtk_hbox_new(FALSE, 0);
  gtk_box_pack_end(GTK_BOX(row), edit, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(box), row, FALSE, FALSE, 0);
  return demo_frame("Table layout editor", box);
}

}  // namespace

GtkWidget *demo_page_widgets_editors(void) {
  GtkWidget *launcher = launcher_frame();
  // A non-null mark on this frame, set before the frame is handed over. Asking a frame without it
  // for this key gives null.
  g_object_set_data(G_OBJECT(launcher), "demo-grows", GINT_TO_POINTER(1));
  return demo_columns({images_frame(), launcher}, {settings_frame(), layout_frame()});
}
