// The icon entry: a square button previewing the chosen icon, a pick
// dialog with the file entry and an icon selection of the file's
// directory, and file names dropped on the button or dragged from it.

#include "vorla-icon-entry.h"

#include "gdk_imlib.h"
#include "vorla-check.h"
#include "vorla-destroy.h"
#include "vorla-files.h"
#include "vorla-i18n.h"
#include "vorla-pixmap.h"
#include "vorla-type-register.h"
#include "widgets/image-file-preview.h"

namespace {

constexpr int kSpacing = 4;
constexpr int kButtonSize = 60;
constexpr int kIconSize = 48;

GtkVBoxClass *parent_class = nullptr;

// The texts of the argument checks are part of the library's interface,
// spaces included.
#define CHECK_IENTRY(ientry)            \
  vorla_return_if_fail(ientry != NULL); \
  vorla_return_if_fail(VORLA_IS_ICON_ENTRY (ientry))
#define CHECK_IENTRY_VAL(ientry, val)            \
  vorla_return_val_if_fail(ientry != NULL, val); \
  vorla_return_val_if_fail(VORLA_IS_ICON_ENTRY (ientry), val)

VorlaFileEntry *file_entry(VorlaIconEntry *ientry) { return VORLA_FILE_ENTRY(ientry->fentry); }

GtkEntry *text_entry(VorlaIconEntry *ientry) {
  return GTK_ENTRY(vorla_file_entry_gtk_entry(file_entry(ientry)));
}

GtkWidget *shown_child(VorlaIconEntry *ientry) { return GTK_BIN(ientry->pickbutton)->child; }

void show_no_icon(VorlaIconEntry *ientry) {
  GtkWidget *label = gtk_label_new(vorla::translate(vorla::kLibraryDomain, "No Icon"));
  gtk_widget_show(label);
  gtk_container_add(GTK_CONTAINER(ientry->pickbutton), label);
}

void refresh(VorlaIconEntry *ientry) {
  CHECK_IENTRY(ientry);
  gchar *path = vorla_file_entry_get_full_path(file_entry(ientry), FALSE);
  GdkImlibImage *im =
      path && vorla_preview::is_file_or_link(path) ? gdk_imlib_load_image(path) : nullptr;
  g_free(path);
  GtkWidget *child = shown_child(ientry);
  if (!im) {
    if (child && VORLA_IS_PIXMAP(child)) {
      gtk_drag_source_unset(ientry->pickbutton);
      gtk_widget_destroy(child);
      show_no_icon(ientry);
    }
    return;
  }
  int w, h;
  vorla_preview::fit(im->rgb_width, im->rgb_height, kIconSize, &w, &h);
  if (child && VORLA_IS_PIXMAP(child)) {
    vorla_pixmap_load_imlib_at_size(VORLA_PIXMAP(child), im, w, h);
  } else {
    if (child) gtk_widget_destroy(child);
    GtkWidget *image = vorla_pixmap_new_from_imlib_at_size(im, w, h);
    gtk_widget_show(image);
    gtk_container_add(GTK_CONTAINER(ientry->pickbutton), image);
    if (gtk_widget_get_has_window(image)) vorla_preview::drag_file_of(image, ientry->fentry);
  }
  gdk_imlib_destroy_image(im);
  vorla_preview::drag_file_of(ientry->pickbutton, ientry->fentry);
}

void drop_received(GtkWidget *, GdkDragContext *context, gint, gint, GtkSelectionData *selection,
                   guint, guint time, VorlaIconEntry *ientry) {
  CHECK_IENTRY(ientry);
  gchar *name = vorla_preview::dropped_file(context, selection, time);
  if (!name) return;
  vorla_icon_entry_set_icon(ientry, name);
  g_free(name);
}

void text_activated(GtkWidget *, VorlaIconEntry *ientry) {
  CHECK_IENTRY(ientry);
  refresh(ientry);
  if (ientry->pick_dialog) gtk_widget_hide(ientry->pick_dialog);
}

void button_clicked(GtkWidget *b, VorlaIconEntry *ientry) {
  vorla_return_if_fail(b != NULL);
  vorla_return_if_fail(GTK_IS_BUTTON (b));
  CHECK_IENTRY(ientry);
}

// After the file entry has opened its selector.
void browse_clicked(VorlaFileEntry *fentry, VorlaIconEntry *) {
  if (fentry->fsw) vorla_preview::add_selector_preview(fentry->fsw);
}

void destroyed(GtkWidget *, VorlaIconEntry *ientry) {
  vorla::clear(ientry->fentry, g_object_unref);
  vorla::clear(ientry->pick_dialog, gtk_widget_destroy);
  vorla::clear(ientry->pick_dialog_dir, g_free);
}

void vorla_icon_entry_class_init(VorlaIconEntryClass *klass);
void vorla_icon_entry_init(VorlaIconEntry *ientry);

}  // namespace

VORLA_DEFINE_TYPE(vorla_icon_entry_get_type, VorlaIconEntry, VorlaIconEntryClass, GTK_TYPE_VBOX,
                  vorla_icon_entry_class_init, vorla_icon_entry_init)

namespace {

void vorla_icon_entry_class_init(VorlaIconEntryClass *) {
  parent_class = static_cast<GtkVBoxClass *>(gtk_type_class(GTK_TYPE_VBOX));
}

void vorla_icon_entry_init(VorlaIconEntry *ientry) {
  gtk_box_set_spacing(GTK_BOX(ientry), kSpacing);
  gtk_signal_connect(GTK_OBJECT(ientry), "destroy", GTK_SIGNAL_FUNC(destroyed), ientry);
  ientry->pick_dialog = nullptr;
  ientry->pick_dialog_dir = nullptr;

  GtkWidget *alignment = gtk_alignment_new(0.5, 0.5, 0.0, 0.0);
  gtk_box_pack_start(GTK_BOX(ientry), alignment, TRUE, TRUE, 0);
  gtk_widget_show(alignment);
  ientry->pickbutton = gtk_button_new();
  show_no_icon(ientry);
  gtk_widget_set_size_request(ientry->pickbutton, kButtonSize, kButtonSize);
  gtk_drag_dest_set(ientry->pickbutton, GTK_DEST_DEFAULT_ALL, vorla_preview::kUriTargets,
                    G_N_ELEMENTS(vorla_preview::kUriTargets), GDK_ACTION_COPY);
  gtk_signal_connect(GTK_OBJECT(ientry->pickbutton), "drag_data_received",
                     GTK_SIGNAL_FUNC(drop_received), ientry);
  gtk_signal_connect(GTK_OBJECT(ientry->pickbutton), "clicked", GTK_SIGNAL_FUNC(button_clicked),
                     ientry);
  gtk_container_add(GTK_CONTAINER(alignment), ientry->pickbutton);
  gtk_widget_show(ientry->pickbutton);

  // Held for the entry's whole life; packed only into the pick dialog.
  ientry->fentry = vorla_file_entry_new(nullptr, nullptr);
  g_object_ref_sink(ientry->fentry);
  vorla_file_entry_set_modal(file_entry(ientry), TRUE);
  gtk_widget_show(ientry->fentry);
  gtk_signal_connect_after(GTK_OBJECT(ientry->fentry), "browse_clicked",
                           GTK_SIGNAL_FUNC(browse_clicked), ientry);
  gchar *pixmaps = vorla_pixmap_file(".");
  vorla_file_entry_set_default_path(file_entry(ientry), pixmaps);
  g_free(pixmaps);
  gtk_signal_connect_while_alive(GTK_OBJECT(text_entry(ientry)), "activate",
                                 GTK_SIGNAL_FUNC(text_activated), ientry, GTK_OBJECT(ientry));
  refresh(ientry);
}

}  // namespace

GtkWidget *vorla_icon_entry_new(const gchar *history_id, const gchar *browse_dialog_title) {
  auto *ientry = VORLA_ICON_ENTRY(gtk_type_new(vorla_icon_entry_get_type()));
  VorlaEntry *gentry = VORLA_ENTRY(vorla_file_entry_vorla_entry(file_entry(ientry)));
  vorla_entry_set_history_id(gentry, history_id);
  vorla_entry_load_history(gentry);
  vorla_file_entry_set_title(file_entry(ientry), browse_dialog_title);
  return GTK_WIDGET(ientry);
}

GtkWidget *vorla_icon_entry_vorla_file_entry(VorlaIconEntry *ientry) {
  CHECK_IENTRY_VAL(ientry, NULL);
  return ientry->fentry;
}

GtkWidget *vorla_icon_entry_vorla_entry(VorlaIconEntry *ientry) {
  CHECK_IENTRY_VAL(ientry, NULL);
  return vorla_file_entry_vorla_entry(file_entry(ientry));
}

GtkWidget *vorla_icon_entry_gtk_entry(VorlaIconEntry *ientry) {
  CHECK_IENTRY_VAL(ientry, NULL);
  return vorla_file_entry_gtk_entry(file_entry(ientry));
}

void vorla_icon_entry_set_pixmap_subdir(VorlaIconEntry *ientry, const gchar *subdir) {
  CHECK_IENTRY(ientry);
  gchar *path = vorla_pixmap_file(subdir ? subdir : ".");
  vorla_file_entry_set_default_path(file_entry(ientry), path);
  g_free(path);
}

void vorla_icon_entry_set_icon(VorlaIconEntry *ientry, const gchar *filename) {
  CHECK_IENTRY(ientry);
  gtk_entry_set_text(text_entry(ientry), filename ? filename : "");
  refresh(ientry);
}

gchar *vorla_icon_entry_get_filename(VorlaIconEntry *ientry) {
  CHECK_IENTRY_VAL(ientry, NULL);
  GtkWidget *child = shown_child(ientry);
  if (!child || !VORLA_IS_PIXMAP(child)) return nullptr;
  return vorla_file_entry_get_full_path(file_entry(ientry), TRUE);
}
