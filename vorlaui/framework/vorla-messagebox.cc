// The message box: a dialog with a typed message and icon that closes
// itself on any click, announced as a desktop event when it is made.

#include "vorla-messagebox.h"

#include <string.h>

#include "vorla-check.h"
#include "vorla-destroy.h"
#include "vorla-events.h"
#include "vorla-files.h"
#include "vorla-guard.h"
#include "vorla-i18n.h"
#include "vorla-pixmap.h"
#include "vorla-type-register.h"
#include "vorla-utf8-text.h"

namespace {

// A row ties a type name to its window title and icon file. The title is the untranslated string,
// which build() translates for each box it makes.
struct TypeRow {
  const char *type;
  const char *title;
  const char *icon;
};

const TypeRow kTypes[] = {{"info", VORLA_N_("Information"), "vorla-info.png"},
                          {"warning", VORLA_N_("Warning"), "vorla-warning.png"},
                          {"error", VORLA_N_("Error"), "vorla-error.png"},
                          {"question", VORLA_N_("Question"), "vorla-question.png"}};

// Matching is exact and case-sensitive: "error" finds the third row, while "Error", an unknown
// name or NULL gives nullptr. The result points into the static table and must not be freed.
const TypeRow *type_row(const char *type) {
  if (!type) return nullptr;
  for (const TypeRow &row : kTypes)
    if (strcmp(row.type, type) == 0) return &row;
  return nullptr;
}

// How the two constructors differ.
struct Flavour {
  // The returned string belongs to the caller; icon_from() frees it with g_free.
  char *(*find)(const char *name);  // the icon's path, or NULL
  const char *fallback_icon;
  bool plain_label;  // justified left with padding, and a spacer after it
};

// The flavours also differ in how an icon name is looked up and in which icon stands in for a
// missing one.
const Flavour kListFlavour = {vorla_pixmap_path, "vorla-default-dlg.png", true};
const Flavour kArrayFlavour = {vorla_pixmap_file, "vorla-default.png", false};

// An image widget of the file, or NULL when there is no file or it does
// not load.
GtkWidget *icon_from(const Flavour &flavour, const char *name) {
  char *path = flavour.find(name);
  if (!path) return nullptr;
  GtkWidget *icon = vorla_pixmap_new_from_file(path);
  g_free(path);
  // The pixmap constructor hands back a widget even when the image fails to load, so failure shows
  // only as an empty pixmap field. Without this test a blank widget would count as an icon and
  // keep build() from trying the fallback.
  if (icon && !VORLA_PIXMAP(icon)->pixmap) {
    // The widget has not been packed into any container, so no parent would destroy it.
    vorla::destroy_unowned(icon);
    icon = nullptr;
  }
  return icon;
}

// Makes the box with its title, icon and text; the public constructors then add the buttons and
// the closing behaviour.
GtkWidget *build(const Flavour &flavour, const gchar *message, const gchar *type) {
  auto *box = VORLA_MESSAGE_BOX(gtk_type_new(vorla_message_box_get_type()));
  VorlaDialog *dialog = VORLA_DIALOG(box);
  // The event carries the caller's own type string, even one that has no row in the table.
  vorla_event_notify_vector(message, type, nullptr);

  const TypeRow *row = type_row(type);
  gtk_window_set_title(GTK_WINDOW(box), vorla::translate(vorla::kLibraryDomain,
                                                         row ? row->title : VORLA_N_("Message")));
  GtkWidget *icon = row ? icon_from(flavour, row->icon) : nullptr;

  GtkWidget *hbox = gtk_hbox_new(FALSE, 0);
  gtk_box_pack_start(GTK_BOX(dialog->vbox), hbox, TRUE, TRUE, 10);
  gtk_widget_show(hbox);

  // Reached for an unknown type as well as for a known one whose icon is missing or unreadable. If
  // the fallback fails too, the box shows its text alone.
  if (!icon) icon = icon_from(flavour, flavour.fallback_icon);
  if (icon) {
    // The icon does not expand but the label does, so spare width goes to the text.
    gtk_box_pack_start(GTK_BOX(hbox), icon, FALSE, TRUE, 0);
    gtk_widget_show(icon);
  }

  // Plain text: messages may hold "<" and "&". They come in the locale's
  // encoding from catalogues and callers; GTK 2 shows only UTF-8.
  GtkWidget *label = gtk_label_new(message ? vorla::utf8_text(message).c_str() : nullptr);
  if (flavour.plain_label) {
    gtk_label_set_justify(GTK_LABEL(label), GTK_JUSTIFY_LEFT);
    gtk_misc_set_padding(GTK_MISC(label), 8, 0);
  }
  gtk_box_pack_start(GTK_BOX(hbox), label, TRUE, TRUE, 0);
  gtk_widget_show(label);

  if (icon && flavour.plain_label) {
    GtkWidget *spacer = gtk_alignment_new(0.0, 0.0, 0.0, 0.0);
    gtk_widget_set_size_request(spacer, 8, -1);
    gtk_box_pack_start(GTK_BOX(hbox), spacer, FALSE, FALSE, 0);
  }
  return GTK_WIDGET(box);
}

void vorla_message_box_class_init(VorlaMessageBoxClass *) {}
void vorla_message_box_init(VorlaMessageBox *) {}

}  // namespace

VORLA_DEFINE_TYPE(vorla_message_box_get_type, VorlaMessageBox, VorlaMessageBoxClass,
                  VORLA_TYPE_DIALOG, vorla_message_box_class_init, vorla_message_box_init)

GtkWidget *vorla_message_box_new(const gchar *message, const gchar *message_box_type, ...) try {
  GtkWidget *box = build(kListFlavour, message, message_box_type);
  va_list ap;
  va_start(ap, message_box_type);
  // The names must end with NULL, as in ("Saved", "info", "OK", NULL); without it va_arg would
  // read past the arguments. A NULL straight after the type adds no buttons.
  for (const gchar *name = va_arg(ap, const gchar *); name; name = va_arg(ap, const gchar *))
    vorla_dialog_append_button(VORLA_DIALOG(box), name);
  va_end(ap);
  vorla_dialog_set_close(VORLA_DIALOG(box), TRUE);
  return box;
} catch (...) {
  return vorla::caught(__func__, static_cast<GtkWidget *>(nullptr));
}

// Takes the button names as an array, which goes to the dialog whole, and builds with the array
// flavour.
GtkWidget *vorla_message_box_newv(const gchar *message, const gchar *message_box_type,
                                  const gchar **buttons) try {
  GtkWidget *box = build(kArrayFlavour, message, message_box_type);
  vorla_dialog_append_buttonsv(VORLA_DIALOG(box), buttons);
  vorla_dialog_set_close(VORLA_DIALOG(box), TRUE);
  return box;
} catch (...) {
  return vorla::caught(__func__, static_cast<GtkWidget *>(nullptr));
}

void vorla_message_box_set_modal(VorlaMessageBox *messagebox) {
  vorla_return_if_fail(messagebox != NULL);
  vorla_return_if_fail(VORLA_IS_MESSAGE_BOX(messagebox));
  g_warning("vorla_message_box_set_modal is deprecated.\n");
  gtk_window_set_modal(GTK_WINDOW(messagebox), TRUE);
}

// Still works after the warning; the button index is passed to the dialog without a range check
// here.
void vorla_message_box_set_default(VorlaMessageBox *messagebox, gint button) {
  vorla_return_if_fail(messagebox != NULL);
  vorla_return_if_fail(VORLA_IS_MESSAGE_BOX(messagebox));
  g_warning("vorla_message_box_set_default is deprecated.\n");
  vorla_dialog_set_default(VORLA_DIALOG(messagebox), button);
}
