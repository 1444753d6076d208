// The stock buttons and menu items, and the standard menu accelerators:
// their defaults, overridden from the configuration store.

#include "vorla-stock.h"

#include <string.h>

#include <string>

#include "framework/vorla-stock-logic.h"
#include "vorla-check.h"
#include "vorla-config.h"
#include "vorla-destroy.h"
#include "vorla-guard.h"
#include "vorla-i18n.h"
#include "vorla-utf8-text.h"

namespace {

namespace logic = vorla::stock;
using vorla::kLibraryDomain;
using vorla::translate;

static_assert(logic::kShift == GDK_SHIFT_MASK && logic::kControl == GDK_CONTROL_MASK &&
                  logic::kAlt == GDK_MOD1_MASK,
              "accelerator modifiers are GDK's");

// Counts the plain image widgets that buttons turn into stock images, so
// each gets a registry key of its own.
gulong gpixmap_counter = 0;

// ---------------------------------------------------------------------------
// Accelerators: the current key and modifiers of each standard menu item.

struct AccelValue {
  guchar key;
  guint8 mods;
};

GHashTable *accel_table = nullptr;

void read_accel(const char *prefix, const char *name, AccelValue *value) {
  std::string path = std::string(prefix) + name + "=" + logic::accel_text(value->key, value->mods);
  gboolean used_default = TRUE;
  char *text = vorla_config_get_string_with_default(path.c_str(), &used_default);
  if (!used_default) logic::accel_parse(text, &value->key, &value->mods);
  g_free(text);
}

void ensure_accel_table() {
  if (accel_table) return;
  accel_table = g_hash_table_new(g_str_hash, g_str_equal);
  for (const logic::AccelDefault &d : logic::kAccelDefaults) {
    auto *v = g_new(AccelValue, 1);
    v->key = d.key;
    v->mods = d.mods;
    g_hash_table_insert(accel_table, const_cast<char *>(d.name), v);
  }
  vorla_stock_menu_accel_parse(logic::kAccelSection);
}

}  // namespace

// ---------------------------------------------------------------------------
// Buttons and menu items.

GtkWidget *vorla_pixmap_button(GtkWidget *pixmap, const char *text) try {
  vorla_return_val_if_fail(text != NULL, NULL);
  // An image widget held past its destroy has nothing left to show: the
  // button is made as without one, and takes it as it takes one it has no
  // place for.
  if (pixmap && VORLA_IS_PIXMAP(pixmap) && vorla::destroyed(GTK_OBJECT(pixmap))) {
    vorla::drop_unowned(pixmap);
    pixmap = nullptr;
  }
  GtkWidget *button = gtk_button_new();
  GtkWidget *outer = gtk_hbox_new(FALSE, 0);
  gtk_container_add(GTK_CONTAINER(button), outer);
  gtk_widget_show(outer);
  GtkWidget *inner = gtk_hbox_new(FALSE, 0);
  gtk_box_pack_start(GTK_BOX(outer), inner, TRUE, FALSE, 7);
  gtk_widget_show(inner);
  gboolean use_icons = vorla_config_get_bool("/Vorla/Icons/ButtonUseIcons=true");
  gboolean use_labels = vorla_config_get_bool("/Vorla/Icons/ButtonUseLabels=true");
  if (use_labels || !use_icons || !pixmap) {
    // Texts come from callers and catalogues in the locale's encoding;
    // GTK 2 shows only UTF-8.
    GtkWidget *label = gtk_label_new(vorla::utf8_text(text).c_str());
    gtk_box_pack_end(GTK_BOX(inner), label, FALSE, FALSE, 7);
    gtk_widget_show(label);
  }
  if (use_icons && pixmap) {
    if (VORLA_IS_PIXMAP(pixmap) && !VORLA_IS_STOCK(pixmap)) {
      // A plain image gains the disabled and focused looks as a stock
      // image. The registry keeps a reference, so the entry stays valid
      // whatever the caller does with the widget.
      GtkRequisition req = {0, 0};
      gtk_widget_size_request(pixmap, &req);
      auto *entry = g_new0(VorlaStockIconRecord, 1);
      entry->gpixmap.type = VORLA_STOCK_PIXMAP_TYPE_GPIXMAP;
      entry->gpixmap.width = req.width;
      entry->gpixmap.height = req.height;
      entry->gpixmap.pixmap = VORLA_PIXMAP(g_object_ref_sink(pixmap));
      char *name = g_strdup_printf("vorla-button-image-%lu", ++gpixmap_counter);
      vorla_stock_pixmap_register(name, VORLA_STOCK_PIXMAP_REGULAR, entry);
      GtkWidget *stock = vorla_stock_pixmap_widget(nullptr, name);
      g_free(name);
      if (stock) pixmap = stock;
    }
    gtk_widget_show(pixmap);
    gtk_box_pack_start(GTK_BOX(inner), pixmap, FALSE, FALSE, 0);
  } else if (pixmap) {
    // The button takes the image as a container would, and has no place
    // for it: a floating image goes, one the caller holds stays.
    vorla::drop_unowned(pixmap);
  }
  return button;
} catch (...) {
  return vorla::caught(__func__, static_cast<GtkWidget *>(nullptr));
}

void vorla_button_can_default(GtkButton *, gboolean) {
  g_warning("vorla_button_can_default() is now deprecated.\n");
}

GtkWidget *vorla_stock_button(const char *type) {
  vorla_return_val_if_fail(type != NULL, NULL);
  VorlaStockIconRecord *entry = vorla_stock_pixmap_checkfor(type, VORLA_STOCK_PIXMAP_REGULAR);
  const char *label = entry && entry->any.label ? entry->any.label : type;
  return vorla_pixmap_button(vorla_stock_pixmap_widget(nullptr, type),
                             translate(kLibraryDomain, label));
}

GtkWidget *vorla_stock_or_ordinary_button(const char *type) try {
  vorla_return_val_if_fail(type != NULL, NULL);
  if (vorla_stock_pixmap_checkfor(type, VORLA_STOCK_PIXMAP_REGULAR))
    return vorla_stock_button(type);
  return gtk_button_new_with_label(vorla::utf8_text(type).c_str());
} catch (...) {
  return vorla::caught(__func__, static_cast<GtkWidget *>(nullptr));
}

GtkWidget *vorla_stock_menu_item(const char *type, const char *text) try {
  vorla_return_val_if_fail(type != NULL, NULL);
  vorla_return_val_if_fail(vorla_stock_pixmap_checkfor(type, VORLA_STOCK_PIXMAP_REGULAR), NULL);
  vorla_return_val_if_fail(text != NULL, NULL);
  if (!vorla_config_get_bool("/Vorla/Icons/MenusUseIcons=true"))
    return gtk_menu_item_new_with_label(vorla::utf8_text(text).c_str());
  GtkWidget *box = gtk_hbox_new(FALSE, 2);
  gtk_widget_show(box);
  GtkWidget *image = vorla_stock_pixmap_widget(box, type);
  if (image) {
    gtk_widget_show(image);
    gtk_box_pack_start(GTK_BOX(box), image, FALSE, FALSE, 0);
  }
  GtkWidget *item = gtk_menu_item_new();
  GtkWidget *label = gtk_accel_label_new(vorla::utf8_text(text).c_str());
  gtk_accel_label_set_accel_widget(GTK_ACCEL_LABEL(label), item);
  gtk_misc_set_alignment(GTK_MISC(label), 0.0, 0.5);
  gtk_widget_show(label);
  gtk_box_pack_start(GTK_BOX(box), label, TRUE, TRUE, 0);
  gtk_container_add(GTK_CONTAINER(item), box);
  return item;
} catch (...) {
  return vorla::caught(__func__, static_cast<GtkWidget *>(nullptr));
}

gboolean vorla_stock_menu_accel(const char *type, guchar *key, guint8 *mods) try {
  vorla_return_val_if_fail(type != NULL, FALSE);
  vorla_return_val_if_fail(key != NULL, FALSE);
  vorla_return_val_if_fail(mods != NULL, FALSE);
  ensure_accel_table();
  auto *v = static_cast<AccelValue *>(g_hash_table_lookup(accel_table, type));
  if (!v) {
    *key = 0;
    *mods = 0;
    return FALSE;
  }
  *key = v->key;
  *mods = v->mods;
  return v->key != 0;
} catch (...) {
  return vorla::caught(__func__, FALSE);
}

void vorla_stock_menu_accel_parse(const char *section) try {
  vorla_return_if_fail(section != NULL);
  if (!accel_table) {
    ensure_accel_table();
    if (strcmp(section, logic::kAccelSection) == 0) return;
  }
  for (const logic::AccelDefault &d : logic::kAccelDefaults)
    read_accel(section, d.name,
               static_cast<AccelValue *>(g_hash_table_lookup(accel_table, d.name)));
} catch (...) {
  vorla::caught(__func__);
}
