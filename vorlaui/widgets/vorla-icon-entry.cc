// The icon entry: a square button previewing the chosen icon, a pick
// dialog with the file entry and an icon selection of the file's
// directory, and file names dropped on the button or dragged from it.

#include "vorla-icon-entry.h"

#include <string.h>
#include <unistd.h>

#include <string>

#include "gdk_imlib.h"
#include "vorla-check.h"
#include "vorla-destroy.h"
#include "vorla-dialog.h"
#include "vorla-files.h"
#include "vorla-guard.h"
#include "vorla-i18n.h"
#include "vorla-icon-list.h"
#include "vorla-icon-sel.h"
#include "vorla-pixmap.h"
#include "vorla-type-register.h"
#include "vorla-utf8-text.h"
#include "widgets/image-file-preview.h"

namespace {

constexpr int kSpacing = 4;
constexpr int kButtonSize = 60;
constexpr int kIconSize = 48;
enum { kOkButton = 0, kCancelButton = 1 };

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

// The destroy handler lets go of the file entry, and the button goes
// with the destroy: a destroyed icon entry that its owner still holds has
// no parts to give or change.
bool gone(VorlaIconEntry *ientry) { return ientry->fentry == nullptr; }

GtkWidget *shown_child(VorlaIconEntry *ientry) { return GTK_BIN(ientry->pickbutton)->child; }

// Writes a new file name into the text, as UTF-8 where the user keeps
// file names in another encoding. The text's "changed" may reach a
// handler that destroys the entry; TRUE while the entry is still in use.
// The caller holds the entry.
bool set_text(VorlaIconEntry *ientry, const gchar *name) {
  gtk_entry_set_text(text_entry(ientry), vorla::file_name_text(name).c_str());
  return !gone(ientry);
}

// The text the entry had when the pick dialog was shown: icons clicked in
// the dialog write their names into the text at once, and going back on
// the dialog puts this text back. Kept as the entry shows it (UTF-8).
constexpr char kKeptText[] = "vorla-icon-entry-kept-text";

void keep_text(VorlaIconEntry *ientry) {
  g_object_set_data_full(G_OBJECT(ientry), kKeptText,
                         g_strdup(gtk_entry_get_text(text_entry(ientry))), g_free);
}

bool text_kept(VorlaIconEntry *ientry) { return g_object_get_data(G_OBJECT(ientry), kKeptText); }

// What the dialog took is the entry's text from now on.
void drop_kept_text(VorlaIconEntry *ientry) {
  g_object_set_data(G_OBJECT(ientry), kKeptText, nullptr);
}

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
                   guint, guint time, VorlaIconEntry *ientry) try {
  CHECK_IENTRY(ientry);
  gchar *name = vorla_preview::dropped_file(context, selection, time);
  if (!name) return;
  vorla_icon_entry_set_icon(ientry, name);
  g_free(name);
} catch (...) {
  vorla::caught(__func__);
}

// The pick dialog's icon selection, once there is one.
VorlaIconSelection *icon_selection(VorlaIconEntry *ientry) {
  return static_cast<VorlaIconSelection *>(gtk_object_get_user_data(GTK_OBJECT(ientry)));
}

bool is_directory(const gchar *path) { return path && g_file_test(path, G_FILE_TEST_IS_DIR); }

// Enter: a directory fills the icon selection, a file is previewed.
void text_activated(GtkWidget *, VorlaIconEntry *ientry) {
  CHECK_IENTRY(ientry);
  gchar *path = vorla_file_entry_get_full_path(file_entry(ientry), FALSE);
  if (is_directory(path)) {
    if (VorlaIconSelection *gis = icon_selection(ientry)) {
      vorla_icon_selection_clear(gis, TRUE);
      vorla_icon_selection_add_directory(gis, path);
      if (gis->file_list) vorla_icon_selection_show_icons(gis);
    }
  } else {
    drop_kept_text(ientry);
    refresh(ientry);
    if (ientry->pick_dialog) gtk_widget_hide(ientry->pick_dialog);
  }
  g_free(path);
}

// The file entry's default directory, or the current one.
std::string default_directory(VorlaIconEntry *ientry) {
  if (file_entry(ientry)->default_path) return file_entry(ientry)->default_path;
  gchar *cwd = g_get_current_dir();
  std::string dir = cwd;
  g_free(cwd);
  return dir;
}

// The directory the pick dialog shows: the entry's, or its file's, or
// the default one. Empty when none of them is a directory, or when the
// entry went as the default one was written into the text.
std::string pick_directory(VorlaIconEntry *ientry) {
  gchar *full = vorla_file_entry_get_full_path(file_entry(ientry), FALSE);
  std::string p;
  if (full) {
    p = full;
  } else {
    p = default_directory(ientry);
    if (!set_text(ientry, p.c_str())) p.clear();
  }
  g_free(full);
  if (p.empty()) return p;
  if (!is_directory(p.c_str())) {
    gchar *parent = g_path_get_dirname(p.c_str());
    p = is_directory(parent) ? parent : default_directory(ientry);
    g_free(parent);
  }
  return is_directory(p.c_str()) ? p : std::string();
}

void pick_clicked(VorlaDialog *, gint button, VorlaIconEntry *ientry) {
  VorlaIconSelection *gis = icon_selection(ientry);
  if (!gis) return;
  vorla_icon_selection_stop_loading(gis);
  if (button != kOkButton) return;
  drop_kept_text(ientry);
  if (const gchar *icon = vorla_icon_selection_get_icon(gis, TRUE)) {
    vorla::Held held(ientry);
    if (set_text(ientry, icon)) refresh(ientry);
  }
}

void icon_selected(VorlaIconList *, gint, GdkEvent *event, VorlaIconEntry *ientry) {
  VorlaIconSelection *gis = icon_selection(ientry);
  const gchar *icon = gis ? vorla_icon_selection_get_icon(gis, TRUE) : nullptr;
  if (!icon) return;
  vorla::Held held(ientry);
  if (!set_text(ientry, icon)) return;
  if (event && event->type == GDK_2BUTTON_PRESS && event->button.button == 1) {
    drop_kept_text(ientry);
    vorla_icon_selection_stop_loading(gis);
    refresh(ientry);
    gtk_widget_hide(ientry->pick_dialog);
  }
}

// The file entry only visits the dialog: it leaves before the dialog goes.
void release_file_entry(VorlaIconEntry *ientry) {
  if (ientry->fentry && ientry->fentry->parent)
    gtk_container_remove(GTK_CONTAINER(ientry->fentry->parent), ientry->fentry);
}

// Cancel, Escape and the window manager close the dialog without taking
// what was clicked in it (OK and the other ways of taking an icon have
// dropped the kept text by then).
gint pick_dialog_closed(VorlaDialog *, VorlaIconEntry *ientry) {
  if (gone(ientry) || !text_kept(ientry)) return FALSE;
  vorla::Held held(ientry);
  std::string kept = static_cast<const gchar *>(g_object_get_data(G_OBJECT(ientry), kKeptText));
  drop_kept_text(ientry);
  gtk_entry_set_text(text_entry(ientry), kept.c_str());
  return FALSE;
}

void pick_dialog_destroyed(GtkWidget *dialog, VorlaIconEntry *ientry) {
  if (ientry->fentry && gtk_widget_get_toplevel(ientry->fentry) == dialog)
    release_file_entry(ientry);
  VorlaIconSelection *gis = icon_selection(ientry);
  if (gis && gtk_widget_get_toplevel(GTK_WIDGET(gis)) == dialog)
    gtk_object_set_user_data(GTK_OBJECT(ientry), nullptr);
  if (ientry->pick_dialog == dialog) ientry->pick_dialog = nullptr;
}

void open_pick_dialog(VorlaIconEntry *ientry, const std::string &dir) {
  auto *fentry = file_entry(ientry);
  // The application's title may be in its own encoding; GTK 2 takes UTF-8.
  const std::string title =
      fentry->browse_dialog_title ? vorla::utf8_text(fentry->browse_dialog_title) : "";
  ientry->pick_dialog = vorla_dialog_new(fentry->browse_dialog_title ? title.c_str() : nullptr,
                                         "Button_Ok", "Button_Cancel", NULL);
  VorlaDialog *dialog = VORLA_DIALOG(ientry->pick_dialog);
  GtkWidget *toplevel = gtk_widget_get_toplevel(ientry->pickbutton);
  if (GTK_IS_WINDOW(toplevel) && gtk_window_get_modal(GTK_WINDOW(toplevel))) {
    gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
    vorla_dialog_set_parent(dialog, GTK_WINDOW(toplevel));
  }
  vorla_dialog_close_hides(dialog, TRUE);
  vorla_dialog_set_close(dialog, TRUE);
  gtk_window_set_policy(GTK_WINDOW(dialog), TRUE, TRUE, TRUE);
  gtk_signal_connect(GTK_OBJECT(dialog), "destroy", GTK_SIGNAL_FUNC(pick_dialog_destroyed), ientry);

  auto *gis = VORLA_ICON_SELECTION(vorla_icon_selection_new());
  vorla_icon_selection_add_directory(gis, dir.c_str());
  gtk_box_pack_start(GTK_BOX(dialog->vbox), ientry->fentry, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(dialog->vbox), GTK_WIDGET(gis), TRUE, TRUE, 0);
  gtk_object_set_user_data(GTK_OBJECT(ientry), gis);
  gtk_signal_connect(GTK_OBJECT(dialog), "clicked", GTK_SIGNAL_FUNC(pick_clicked), ientry);
  gtk_signal_connect(GTK_OBJECT(dialog), "close", GTK_SIGNAL_FUNC(pick_dialog_closed), ientry);
  gtk_signal_connect_after(GTK_OBJECT(gis->gil), "select_icon", GTK_SIGNAL_FUNC(icon_selected),
                           ientry);
  gtk_widget_show_all(GTK_WIDGET(dialog));
  vorla_icon_selection_show_icons(gis);
  // The dialog may have gone while the icons were loading.
  if (ientry->pick_dialog != GTK_WIDGET(dialog)) return;
  if (gchar *current = vorla_icon_entry_get_filename(ientry)) {
    gchar *base = g_path_get_basename(current);
    vorla_icon_selection_select_icon(gis, base);
    g_free(base);
    g_free(current);
  }
}

// The pick dialog: made for the directory, or shown again when it shows
// that directory already.
void button_clicked(GtkWidget *b, VorlaIconEntry *ientry) try {
  vorla_return_if_fail(b != NULL);
  vorla_return_if_fail(GTK_IS_BUTTON (b));
  CHECK_IENTRY(ientry);
  // The text's "changed" and the icons loading while the main loop runs
  // may destroy the entry; it is held until the dialog is made.
  vorla::Held held(ientry);
  std::string dir = pick_directory(ientry);
  if (gone(ientry)) return;
  if (dir.empty()) {
    vorla_check_failed("g_file_test (p,G_FILE_TEST_ISDIR)");
    return;
  }
  // A click while the dialog is on show keeps the text it was shown with.
  if (!ientry->pick_dialog || !GTK_WIDGET_VISIBLE(ientry->pick_dialog)) keep_text(ientry);
  if (ientry->pick_dialog && ientry->pick_dialog_dir && dir == ientry->pick_dialog_dir) {
    gtk_widget_show(ientry->pick_dialog);
    if (VorlaIconSelection *gis = icon_selection(ientry)) vorla_icon_selection_show_icons(gis);
    return;
  }
  if (ientry->pick_dialog) {
    release_file_entry(ientry);
    vorla::clear(ientry->pick_dialog, gtk_widget_destroy);
  }
  g_free(ientry->pick_dialog_dir);
  ientry->pick_dialog_dir = g_strdup(dir.c_str());
  open_pick_dialog(ientry, dir);
} catch (...) {
  vorla::caught(__func__);
}

// After the file entry has opened its selector.
void browse_clicked(VorlaFileEntry *fentry, VorlaIconEntry *) {
  if (fentry->fsw) vorla_preview::add_selector_preview(fentry->fsw);
}

void destroyed(GtkWidget *, VorlaIconEntry *ientry) {
  release_file_entry(ientry);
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
  return gone(ientry) ? nullptr : vorla_file_entry_vorla_entry(file_entry(ientry));
}

GtkWidget *vorla_icon_entry_gtk_entry(VorlaIconEntry *ientry) {
  CHECK_IENTRY_VAL(ientry, NULL);
  return gone(ientry) ? nullptr : vorla_file_entry_gtk_entry(file_entry(ientry));
}

void vorla_icon_entry_set_pixmap_subdir(VorlaIconEntry *ientry, const gchar *subdir) {
  CHECK_IENTRY(ientry);
  if (gone(ientry)) return;
  gchar *path = vorla_pixmap_file(subdir ? subdir : ".");
  vorla_file_entry_set_default_path(file_entry(ientry), path);
  g_free(path);
}

void vorla_icon_entry_set_icon(VorlaIconEntry *ientry, const gchar *filename) {
  CHECK_IENTRY(ientry);
  if (gone(ientry)) return;
  vorla::Held held(ientry);
  if (!set_text(ientry, filename ? filename : "")) return;
  // The icon set while the dialog is open is the one going back keeps.
  if (text_kept(ientry)) keep_text(ientry);
  refresh(ientry);
}

gchar *vorla_icon_entry_get_filename(VorlaIconEntry *ientry) {
  CHECK_IENTRY_VAL(ientry, NULL);
  if (gone(ientry)) return nullptr;
  GtkWidget *child = shown_child(ientry);
  if (!child || !VORLA_IS_PIXMAP(child)) return nullptr;
  return vorla_file_entry_get_full_path(file_entry(ientry), TRUE);
}
