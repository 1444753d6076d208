// Property objects: the actions run over pages of settings, and the font
// and colour entries that pages are built from.

#include "vorla-properties.h"

#include <string.h>

#include <string>

#include "vorla-check.h"
#include "vorla-color-picker.h"
#include "vorla-config.h"
#include "vorla-destroy.h"
#include "vorla-core-font.h"
#include "vorla-guard.h"
#include "vorla-i18n.h"
#include "vorla-utf8-text.h"

namespace {

constexpr int kFontEntryColumns = 4;
constexpr int kFontEntrySpacing = 32;
constexpr int kColorSpacing = 4;
constexpr char kDialogRecordKey[] = "cb_data";
// GTK 2's tables hold at most this many rows and columns; a child attached
// past them stays outside the table's own arrays.
constexpr gint kMostTableCells = 65535;

// A colour's position lies on the grid when its line's two rows, the
// picker's and the label's, fit in a table.
bool on_the_grid(gint position, gint columns) {
  return position >= 0 && position / columns < kMostTableCells / 2;
}

// The pages' texts come from the application's own catalogue.
const char *tr(const char *text) { return vorla::translate(nullptr, text); }

// Texts come from callers and that catalogue in the locale's encoding;
// GTK 2 shows only UTF-8.
std::string shown(const char *text) { return vorla::utf8_text(text ? text : ""); }

// The property data of a font entry's sub-object. In the application's
// block only the pointers are set; the temporary copy points them at its
// own font and name.
struct FontData {
  GdkFont **font_ptr;
  gchar **font_name_ptr;
  GdkFont *font;     // the temporary copy's: one reference
  gchar *font_name;  // the temporary copy's: owned
};

// One font entry: lives as long as its entry.
struct FontEntry {
  GtkWidget *entry;
  gchar *title;  // the entry's label, untranslated
  VorlaPropertyObject *object;
  GtkWidget *dialog;  // the open font dialog, or NULL
};

struct ColorEntry {
  GdkColor *color;
  VorlaPropertyObject *object;
};

FontData *font_data(VorlaPropertyObject *object) {
  return static_cast<FontData *>(object->prop_data);
}

FontData *temp_font(VorlaPropertyObject *object) {
  return static_cast<FontData *>(object->temp_data);
}

// --- The font sub-object's callbacks ----------------------------------

void font_load_temp(VorlaPropertyObject *object) {
  FontData *app = font_data(object), *temp = temp_font(object);
  temp->font_ptr = &temp->font;
  temp->font_name_ptr = &temp->font_name;
  temp->font_name = g_strdup(*app->font_name_ptr);
  temp->font = *app->font_ptr;
  if (temp->font) gdk_font_ref(temp->font);
}

// Without a temporary copy nothing was edited: the application keeps its
// font and name.
gboolean font_save_temp(VorlaPropertyObject *object) {
  FontData *app = font_data(object), *temp = temp_font(object);
  if (!temp) return FALSE;
  g_free(*app->font_name_ptr);
  if (*app->font_ptr) gdk_font_unref(*app->font_ptr);
  *app->font_name_ptr = g_strdup(temp->font_name);
  *app->font_ptr = temp->font;
  if (temp->font) gdk_font_ref(temp->font);
  return FALSE;
}

void font_discard_temp(VorlaPropertyObject *object) {
  FontData *temp = temp_font(object);
  vorla::clear(temp->font_name, g_free);
  vorla::clear(temp->font, gdk_font_unref);
}

// The edited font becomes the name and font of the temporary copy, which
// is made first when the page is edited before load-temp ran.
void store_font(FontEntry *fe, gchar *name, GdkFont *font) {
  if (!fe->object->temp_data) vorla_property_object_load_temp(fe->object);
  FontData *temp = temp_font(fe->object);
  g_free(temp->font_name);
  if (temp->font) gdk_font_unref(temp->font);
  temp->font_name = name;
  temp->font = font;
}

// The font of the name on the entry's display, where the application
// draws with it; NULL when it loads none.
GdkFont *load_entry_font(FontEntry *fe, const gchar *name) {
  return gdk_font_load_for_display(gtk_widget_get_display(fe->entry), name);
}

// A name that does not load rings the bell of the entry's display.
void refuse(FontEntry *fe) { gdk_display_beep(gtk_widget_get_display(fe->entry)); }

// X font names are Latin-1; the entry holds them as UTF-8 text.
void font_typed(GtkWidget *entry, FontEntry *fe) {
  gchar *name = g_strdup(vorla::text_x_name(gtk_entry_get_text(GTK_ENTRY(entry))).c_str());
  GdkFont *font = load_entry_font(fe, name);
  if (!font) {
    g_free(name);
    refuse(fe);
    return;
  }
  store_font(fe, name, font);
  vorla_property_object_changed(fe->object->parent);
}

FontEntry *record_of(GtkWidget *dialog) {
  return static_cast<FontEntry *>(gtk_object_get_data(GTK_OBJECT(dialog), kDialogRecordKey));
}

void font_dialog_accept(GtkWidget *, GtkWidget *dialog) try {
  FontEntry *fe = record_of(dialog);
  gchar *name = vorla::font_selection_get_xlfd(GTK_FONT_SELECTION_DIALOG(dialog));
  if (!name) {
    refuse(fe);
    return;
  }
  GdkFont *font = load_entry_font(fe, name);
  if (!font) {
    g_free(name);
    refuse(fe);
    return;
  }
  store_font(fe, g_strdup(name), font);
  gtk_entry_set_text(GTK_ENTRY(fe->entry), vorla::x_name_text(name).c_str());
  g_free(name);
  // The application's changed callback may take the page down, and the
  // dialog with it: the reference keeps the dialog to be destroyed here.
  g_object_ref(dialog);
  vorla_property_object_changed(fe->object->parent);
  gtk_widget_destroy(dialog);
  g_object_unref(dialog);
} catch (...) {
  vorla::caught(__func__);
}

void font_dialog_gone(GtkWidget *dialog, FontEntry *fe) {
  if (fe->dialog == dialog) fe->dialog = nullptr;
}

void open_font_dialog(GtkWidget *, FontEntry *fe) try {
  GtkWidget *dialog =
      gtk_font_selection_dialog_new(fe->title ? shown(tr(fe->title)).c_str() : nullptr);
  GtkFontSelectionDialog *fsd = GTK_FONT_SELECTION_DIALOG(dialog);
  gtk_window_set_screen(GTK_WINDOW(dialog), gtk_widget_get_screen(fe->entry));
  gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
  FontData *temp = fe->object->temp_data ? temp_font(fe->object) : nullptr;
  if (temp && temp->font_name) vorla::font_selection_set_xlfd(fsd, temp->font_name);
  gtk_signal_connect(GTK_OBJECT(fsd->ok_button), "pressed", GTK_SIGNAL_FUNC(font_dialog_accept),
                     dialog);
  gtk_signal_connect_object(GTK_OBJECT(fsd->cancel_button), "pressed",
                            GTK_SIGNAL_FUNC(gtk_widget_destroy), GTK_OBJECT(dialog));
  gtk_object_set_data(GTK_OBJECT(dialog), kDialogRecordKey, fe);
  gtk_signal_connect(GTK_OBJECT(dialog), "destroy", GTK_SIGNAL_FUNC(font_dialog_gone), fe);
  if (fe->dialog) gtk_widget_destroy(fe->dialog);
  fe->dialog = dialog;
  gtk_widget_show(dialog);
} catch (...) {
  vorla::caught(__func__);
}

// The record goes with its entry, and an open dialog with it.
void free_font_entry(gpointer data, GClosure *) {
  auto *fe = static_cast<FontEntry *>(data);
  vorla::clear(fe->dialog, gtk_widget_destroy);
  g_free(fe->title);
  g_free(fe);
}

// --- The colour entry ----------------------------------------------------

void color_confirmed(VorlaColorPicker *cp, guint, guint, guint, guint, ColorEntry *ce) {
  vorla_color_picker_get_i16(cp, &ce->color->red, &ce->color->green, &ce->color->blue, nullptr);
  vorla_property_object_changed(ce->object);
}

void free_color_entry(gpointer data, GClosure *) { g_free(data); }

// A zero-filled block of the descriptor's size. A page without data of
// its own has size 0, for which GLib gives no block at all; it gets a
// block all the same, so that its temporary copy exists between load-temp
// and discard-temp like any other.
gpointer new_block(const VorlaPropertyDescriptor *descriptor) {
  return g_malloc0(descriptor->size == 0 ? 1 : descriptor->size);
}

}  // namespace

VorlaPropertyObject *vorla_property_object_new(VorlaPropertyDescriptor *descriptor,
                                               gpointer prop_data) {
  auto *object = g_new0(VorlaPropertyObject, 1);
  object->descriptor = static_cast<VorlaPropertyDescriptor *>(
      g_memdup2(descriptor, sizeof(VorlaPropertyDescriptor)));
  object->prop_data = prop_data ? prop_data : new_block(descriptor);
  vorla_property_object_load(object);
  return object;
}

void vorla_property_object_register(VorlaPropertyBox *property_box,
                                    VorlaPropertyObject *object) try {
  vorla_return_if_fail(object != NULL);
  vorla_return_if_fail(property_box != NULL);
  vorla_return_if_fail(VORLA_IS_PROPERTY_BOX (property_box));
  vorla_return_if_fail(object->descriptor != NULL);
  vorla_return_if_fail(object->descriptor->init_func != NULL);
  // An object has one page: its tab, already on a page, would be shared by
  // two, and the page the object's callbacks fill would be the later one.
  if (object->label) vorla_return_if_fail(object->label->parent == NULL);
  // A box its program holds past its close has no notebook: it takes no
  // page, and none is built for it.
  if (!property_box->notebook) return;
  if (!object->label) {
    object->label = gtk_label_new(shown(tr(object->descriptor->label)).c_str());
    gtk_object_ref(GTK_OBJECT(object->label));
  }
  GtkWidget *page = object->descriptor->init_func(object);
  gtk_notebook_append_page(GTK_NOTEBOOK(property_box->notebook), page, object->label);
} catch (...) {
  vorla::caught(__func__);
}

void vorla_property_object_list_walk(GList *property_objects, VorlaPropertyAction action) {
  void (*const run[])(VorlaPropertyObject *) = {
      nullptr,
      vorla_property_object_apply,
      vorla_property_object_update,
      vorla_property_object_load,
      vorla_property_object_save,
      vorla_property_object_load_temp,
      vorla_property_object_save_temp,
      vorla_property_object_discard_temp,
      vorla_property_object_changed,
  };
  if (action < VORLA_PROPERTY_ACTION_APPLY || action > VORLA_PROPERTY_ACTION_CHANGED) return;
  for (GList *l = property_objects; l; l = l->next) {
    auto *object = static_cast<VorlaPropertyObject *>(l->data);
    run[action](object);
    for (GList *s = object->subobjects; s; s = s->next)
      run[action](static_cast<VorlaPropertyObject *>(s->data));
  }
}

void vorla_property_object_apply(VorlaPropertyObject *object) {
  if (object->descriptor->apply_func) object->descriptor->apply_func(object);
}

void vorla_property_object_update(VorlaPropertyObject *object) {
  if (object->descriptor->update_func) object->descriptor->update_func(object);
}

void vorla_property_object_load(VorlaPropertyObject *object) {
  if (object->descriptor->load_func) object->descriptor->load_func(object);
}

void vorla_property_object_save(VorlaPropertyObject *object) {
  if (object->descriptor->save_func) object->descriptor->save_func(object);
  vorla_config_sync();
}

void vorla_property_object_load_temp(VorlaPropertyObject *object) {
  vorla_property_object_discard_temp(object);
  object->temp_data = new_block(object->descriptor);
  memcpy(object->temp_data, object->prop_data, object->descriptor->size);
  if (object->descriptor->load_temp_func) object->descriptor->load_temp_func(object);
}

void vorla_property_object_save_temp(VorlaPropertyObject *object) {
  gboolean copy_back = TRUE;
  if (object->descriptor->save_temp_func) copy_back = object->descriptor->save_temp_func(object);
  if (copy_back && object->temp_data)
    memcpy(object->prop_data, object->temp_data, object->descriptor->size);
}

void vorla_property_object_discard_temp(VorlaPropertyObject *object) {
  if (!object->temp_data) return;
  if (object->descriptor->discard_temp_func) object->descriptor->discard_temp_func(object);
  vorla::clear(object->temp_data, g_free);
}

void vorla_property_object_changed(VorlaPropertyObject *object) {
  if (object->descriptor->changed_func) object->descriptor->changed_func(object);
}

GtkWidget *vorla_property_entry_font(VorlaPropertyObject *object, const gchar *label,
                                     gchar **font_name_ptr, GdkFont **font_ptr) try {
  GtkWidget *table = gtk_table_new(1, kFontEntryColumns, TRUE);
  gtk_table_set_col_spacings(GTK_TABLE(table), kFontEntrySpacing);
  GtkWidget *entry = gtk_entry_new();
  if (*font_name_ptr)
    gtk_entry_set_text(GTK_ENTRY(entry), vorla::x_name_text(*font_name_ptr).c_str());

  auto *fe = g_new0(FontEntry, 1);
  fe->entry = entry;
  fe->title = g_strdup(label);
  g_signal_connect_data(entry, "activate", G_CALLBACK(font_typed), fe, free_font_entry,
                        GConnectFlags(0));
  gtk_table_attach_defaults(GTK_TABLE(table), entry, 0, kFontEntryColumns - 1, 0, 1);
  GtkWidget *button = gtk_button_new_with_label(shown(tr("Select")).c_str());
  gtk_signal_connect(GTK_OBJECT(button), "clicked", GTK_SIGNAL_FUNC(open_font_dialog), fe);
  gtk_table_attach_defaults(GTK_TABLE(table), button, kFontEntryColumns - 1, kFontEntryColumns, 0,
                            1);

  VorlaPropertyDescriptor descriptor = {};
  descriptor.size = sizeof(FontData);
  descriptor.load_temp_func = font_load_temp;
  descriptor.save_temp_func = font_save_temp;
  descriptor.discard_temp_func = font_discard_temp;
  auto *data = g_new0(FontData, 1);
  data->font_ptr = font_ptr;
  data->font_name_ptr = font_name_ptr;
  VorlaPropertyObject *sub = vorla_property_object_new(&descriptor, data);
  sub->parent = object;
  object->subobjects = g_list_append(object->subobjects, sub);
  fe->object = sub;
  return table;
} catch (...) {
  return vorla::caught(__func__, static_cast<GtkWidget *>(nullptr));
}

GtkWidget *vorla_property_entry_colors(VorlaPropertyObject *object, const gchar *label,
                                       gint num_colors, gint columns, gint *positions,
                                       GdkColor *colors, const gchar **texts) try {
  // Fewer columns than one would divide by zero below.
  vorla_return_val_if_fail(columns >= 1, NULL);
  vorla_return_val_if_fail(columns <= kMostTableCells, NULL);
  for (gint i = 0; i < num_colors; ++i)
    vorla_return_val_if_fail(on_the_grid(positions ? positions[i] : i, columns), NULL);
  GtkWidget *frame = gtk_frame_new(label ? shown(tr(label)).c_str() : nullptr);
  // Two rows, picker and label, for each started line of colours.
  gint rows = num_colors < columns ? 2 : (num_colors + columns - 1) / columns * 2;
  GtkWidget *table = gtk_table_new(rows, columns, TRUE);
  gtk_table_set_col_spacings(GTK_TABLE(table), kColorSpacing);
  gtk_container_set_border_width(GTK_CONTAINER(table), kColorSpacing);
  for (gint i = 0; i < num_colors; ++i) {
    GtkWidget *text = gtk_label_new(shown(texts[i]).c_str());
    GtkWidget *cp = vorla_color_picker_new();
    vorla_color_picker_set_i16(VORLA_COLOR_PICKER(cp), colors[i].red, colors[i].green,
                               colors[i].blue, 0);
    auto *ce = g_new0(ColorEntry, 1);
    ce->color = &colors[i];
    ce->object = object;
    g_signal_connect_data(cp, "color_set", G_CALLBACK(color_confirmed), ce, free_color_entry,
                          GConnectFlags(0));
    gint p = positions ? positions[i] : i;
    gint c = p % columns, r = p / columns;
    gtk_table_attach(GTK_TABLE(table), cp, c, c + 1, 2 * r, 2 * r + 1, GTK_FILL, GTK_SHRINK, 0, 0);
    gtk_table_attach(GTK_TABLE(table), text, c, c + 1, 2 * r + 1, 2 * r + 2, GTK_EXPAND, GTK_FILL,
                     0, 0);
  }
  gtk_container_add(GTK_CONTAINER(frame), table);
  return frame;
} catch (...) {
  return vorla::caught(__func__, static_cast<GtkWidget *>(nullptr));
}
