// The file entry: a history entry, a "Browse..." button with its file
// selector, and a drop target for file lists from a file manager.

#include "vorla-file-entry.h"

#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "home-folder.h"
#include "vorla-check.h"
#include "vorla-destroy.h"
#include "vorla-files.h"
#include "vorla-guard.h"
#include "vorla-i18n.h"
#include "vorla-preferences.h"
#include "vorla-type-register.h"
#include "vorla-utf8-text.h"
#include "widgets/image-file-preview.h"

namespace {

constexpr int kSpacing = 4;

enum { BROWSE_CLICKED, LAST_SIGNAL };

guint klass_signals[LAST_SIGNAL] = {0};
GtkHBoxClass *parent_class = nullptr;

// The texts of the argument checks are part of the library's interface,
// spaces included.
#define CHECK_FENTRY(fentry)            \
  vorla_return_if_fail(fentry != NULL); \
  vorla_return_if_fail(VORLA_IS_FILE_ENTRY (fentry))
#define CHECK_FENTRY_VAL(fentry, val)            \
  vorla_return_val_if_fail(fentry != NULL, val); \
  vorla_return_val_if_fail(VORLA_IS_FILE_ENTRY (fentry), val)

GtkEntry *inner_entry(VorlaFileEntry *fentry) {
  return GTK_ENTRY(vorla_entry_gtk_entry(VORLA_ENTRY(fentry->gentry)));
}

// "~" alone or in front of "/" is the home directory, as in the shell and
// in the file selector: HOME, or the password file's home when HOME is
// empty, as the library finds the user's files.
std::string expand_home(const gchar *text) {
  if (text[0] != '~' || (text[1] != '\0' && text[1] != '/')) return text;
  const std::string home = vorla::home_folder();
  // A home ending in "/", as the root folder does, takes the rest without
  // a second one.
  const gchar *rest = text + 1;
  if (*rest == '/' && !home.empty() && home.back() == '/') ++rest;
  return home + rest;
}

// The text joined to the default directory (or the current one) unless it
// is absolute already: a file name again, in the user's file-name encoding
// where the text shows it in UTF-8. Caller frees.
gchar *joined_path(VorlaFileEntry *fentry, const gchar *text) {
  std::string name = expand_home(vorla::text_file_name(text).c_str());
  if (g_path_is_absolute(name.c_str())) return g_strdup(name.c_str());
  if (fentry->default_path) return vorla_concat_dir_and_file(fentry->default_path, name.c_str());
  gchar *cwd = g_get_current_dir();
  gchar *path = vorla_concat_dir_and_file(cwd, name.c_str());
  g_free(cwd);
  return path;
}

bool is_directory(const gchar *path) { return g_file_test(path, G_FILE_TEST_IS_DIR); }

// The history entry inside goes with the destroy: a destroyed file entry
// that its owner still holds has no parts and no path to give.
bool gone(VorlaFileEntry *fentry) { return vorla::destroyed(GTK_OBJECT(fentry)); }

// A drop of "text/uri-list": the first local file named becomes the text.
void drop_received(GtkWidget *widget, GdkDragContext *context, gint, gint,
                   GtkSelectionData *selection, guint, guint time, VorlaFileEntry *fentry) try {
  // The entry's own handler takes only text and would report this drop
  // to the source a second time, as failed.
  g_signal_stop_emission_by_name(widget, "drag_data_received");
  gchar *name = vorla_preview::dropped_file(context, selection, time);
  if (!name) return;
  gtk_entry_set_text(inner_entry(fentry), vorla::file_name_text(name).c_str());
  g_free(name);
} catch (...) {
  vorla::caught(__func__);
}

void emit_browse_clicked(GtkWidget *, VorlaFileEntry *fentry) {
  gtk_signal_emit(GTK_OBJECT(fentry), klass_signals[BROWSE_CLICKED]);
}

GtkFileSelection *selector(VorlaFileEntry *fentry) { return GTK_FILE_SELECTION(fentry->fsw); }

// The selector opens on the file the full path names: "~" read as the
// home directory there too, a relative name taken from the default
// directory, and any other name as it is.
void preset_file_name(VorlaFileEntry *fentry) {
  const gchar *text = gtk_entry_get_text(inner_entry(fentry));
  if (fentry->default_path) {
    gchar *path = joined_path(fentry, text);
    gtk_file_selection_set_filename(selector(fentry), path);
    g_free(path);
  } else {
    const std::string name = expand_home(vorla::text_file_name(text).c_str());
    gtk_file_selection_set_filename(selector(fentry), name.c_str());
  }
}

void selector_ok(GtkWidget *, VorlaFileEntry *fentry) {
  GtkFileSelection *fs = selector(fentry);
  // What "changed" and "activate" run may destroy the entry, and the
  // selector with it; both are held until the selector is destroyed here.
  vorla::Held held_selector(fs), held_entry(fentry);
  gtk_entry_set_text(inner_entry(fentry),
                     vorla::file_name_text(gtk_file_selection_get_filename(fs)).c_str());
  // The history entry records what was chosen, while there is one.
  if (!gone(fentry)) gtk_signal_emit_by_name(GTK_OBJECT(inner_entry(fentry)), "activate");
  gtk_widget_destroy(GTK_WIDGET(fs));
}

void selector_destroyed(GtkWidget *, VorlaFileEntry *fentry) { fentry->fsw = nullptr; }

// Over the entry's window, a quarter of its size in, when the preferences
// centre dialogs and that window is on show.
void place_selector(GtkWindow *fs, GtkWidget *toplevel) {
  if (!vorla_preferences_get_dialog_centered() || !toplevel || !GTK_WIDGET_VISIBLE(toplevel) ||
      !toplevel->window)
    return;
  gtk_window_set_position(fs, GTK_WIN_POS_NONE);
  gint x = 0, y = 0, w = 0, h = 0;
  gdk_window_get_origin(toplevel->window, &x, &y);
  gdk_drawable_get_size(toplevel->window, &w, &h);
  gtk_window_move(fs, x + w / 4, y + h / 4);
}

void open_selector(VorlaFileEntry *fentry) {
  // The application's title may be in its own encoding; GTK 2 takes UTF-8.
  const std::string title = vorla::utf8_text(
      fentry->browse_dialog_title ? fentry->browse_dialog_title
                                  : vorla::translate(vorla::kLibraryDomain, "Select file"));
  fentry->fsw = gtk_file_selection_new(title.c_str());
  GtkFileSelection *fs = selector(fentry);
  GtkWidget *toplevel = gtk_widget_get_toplevel(GTK_WIDGET(fentry));
  if (!GTK_WIDGET_TOPLEVEL(toplevel)) toplevel = nullptr;
  if (toplevel) gtk_window_set_transient_for(GTK_WINDOW(fs), GTK_WINDOW(toplevel));
  place_selector(GTK_WINDOW(fs), toplevel);
  gtk_object_set_user_data(GTK_OBJECT(fs), fentry);
  gtk_widget_set_sensitive(fs->file_list, !fentry->directory_entry);
  preset_file_name(fentry);
  gtk_signal_connect(GTK_OBJECT(fs->ok_button), "clicked", GTK_SIGNAL_FUNC(selector_ok), fentry);
  gtk_signal_connect_object(GTK_OBJECT(fs->cancel_button), "clicked",
                            GTK_SIGNAL_FUNC(gtk_widget_destroy), GTK_OBJECT(fs));
  gtk_signal_connect(GTK_OBJECT(fs), "destroy", GTK_SIGNAL_FUNC(selector_destroyed), fentry);
  if (gtk_grab_get_current()) gtk_grab_add(GTK_WIDGET(fs));
  gtk_widget_show(GTK_WIDGET(fs));
  if (fentry->is_modal) gtk_window_set_modal(GTK_WINDOW(fs), TRUE);
}

void close_selector(VorlaFileEntry *fentry) { vorla::clear(fentry->fsw, gtk_widget_destroy); }

void vorla_file_entry_class_init(VorlaFileEntryClass *klass);
void vorla_file_entry_init(VorlaFileEntry *fentry);

}  // namespace

VORLA_DEFINE_TYPE(vorla_file_entry_get_type, VorlaFileEntry, VorlaFileEntryClass, GTK_TYPE_HBOX,
                  vorla_file_entry_class_init, vorla_file_entry_init)

namespace {

void vorla_file_entry_destroy(GtkObject *object);
void vorla_file_entry_finalize(GObject *object);
void browse_clicked(VorlaFileEntry *fentry);

void vorla_file_entry_class_init(VorlaFileEntryClass *klass) {
  GtkObjectClass *object_class = GTK_OBJECT_CLASS(klass);
  parent_class = static_cast<GtkHBoxClass *>(gtk_type_class(GTK_TYPE_HBOX));
  klass_signals[BROWSE_CLICKED] =
      gtk_signal_new("browse_clicked", GTK_RUN_LAST, GTK_CLASS_TYPE(object_class),
                     GTK_SIGNAL_OFFSET(VorlaFileEntryClass, browse_clicked), gtk_marshal_NONE__NONE,
                     GTK_TYPE_NONE, 0);
  klass->browse_clicked = browse_clicked;
  object_class->destroy = vorla_file_entry_destroy;
  G_OBJECT_CLASS(klass)->finalize = vorla_file_entry_finalize;
}

void vorla_file_entry_init(VorlaFileEntry *fentry) {
  fentry->browse_dialog_title = nullptr;
  fentry->default_path = nullptr;
  fentry->fsw = nullptr;
  fentry->is_modal = FALSE;
  fentry->directory_entry = FALSE;
  gtk_box_set_spacing(GTK_BOX(fentry), kSpacing);

  fentry->gentry = vorla_entry_new(nullptr);
  GtkWidget *entry = GTK_WIDGET(inner_entry(fentry));
  gtk_drag_dest_set(entry, GTK_DEST_DEFAULT_ALL, vorla_preview::kUriTargets,
                    G_N_ELEMENTS(vorla_preview::kUriTargets), GDK_ACTION_COPY);
  gtk_signal_connect(GTK_OBJECT(entry), "drag_data_received", GTK_SIGNAL_FUNC(drop_received),
                     fentry);
  gtk_box_pack_start(GTK_BOX(fentry), fentry->gentry, TRUE, TRUE, 0);
  gtk_widget_show(fentry->gentry);

  GtkWidget *button =
      gtk_button_new_with_label(vorla::translate(vorla::kLibraryDomain, "Browse..."));
  gtk_signal_connect(GTK_OBJECT(button), "clicked", GTK_SIGNAL_FUNC(emit_browse_clicked), fentry);
  gtk_box_pack_start(GTK_BOX(fentry), button, FALSE, FALSE, 0);
  gtk_widget_show(button);
}

// The open selector writes into the inner entry, which goes with the
// destroy, so the selector goes then too (and not only at finalize).
void vorla_file_entry_destroy(GtkObject *object) {
  vorla_return_if_fail(object != NULL);
  vorla_return_if_fail(VORLA_IS_FILE_ENTRY (object));
  // Marked for the code that goes on after a handler destroyed the entry.
  vorla::first_destroy(object);
  close_selector(VORLA_FILE_ENTRY(object));
  vorla::chain_destroy(GTK_OBJECT_CLASS(parent_class), object);
}

void vorla_file_entry_finalize(GObject *object) {
  vorla_return_if_fail(object != NULL);
  vorla_return_if_fail(VORLA_IS_FILE_ENTRY (object));
  VorlaFileEntry *fentry = VORLA_FILE_ENTRY(object);
  vorla::clear(fentry->browse_dialog_title, g_free);
  vorla::clear(fentry->default_path, g_free);
  close_selector(fentry);
  G_OBJECT_CLASS(parent_class)->finalize(object);
}

void browse_clicked(VorlaFileEntry *fentry) {
  // A handler that ran before this one may have destroyed the entry.
  if (gone(fentry)) return;
  if (!fentry->fsw) {
    open_selector(fentry);
    return;
  }
  GtkWidget *fs = fentry->fsw;
  gtk_widget_show(fs);
  if (fs->window) gdk_window_raise(fs->window);
  gtk_widget_set_sensitive(selector(fentry)->file_list, !fentry->directory_entry);
  preset_file_name(fentry);
}

}  // namespace

GtkWidget *vorla_file_entry_new(const gchar *history_id, const gchar *browse_dialog_title) {
  auto *fentry = VORLA_FILE_ENTRY(gtk_type_new(vorla_file_entry_get_type()));
  vorla_entry_set_history_id(VORLA_ENTRY(fentry->gentry), history_id);
  vorla_entry_load_history(VORLA_ENTRY(fentry->gentry));
  vorla_file_entry_set_title(fentry, browse_dialog_title);
  return GTK_WIDGET(fentry);
}

GtkWidget *vorla_file_entry_vorla_entry(VorlaFileEntry *fentry) {
  CHECK_FENTRY_VAL(fentry, NULL);
  return gone(fentry) ? nullptr : fentry->gentry;
}

GtkWidget *vorla_file_entry_gtk_entry(VorlaFileEntry *fentry) {
  CHECK_FENTRY_VAL(fentry, NULL);
  return gone(fentry) ? nullptr : GTK_WIDGET(inner_entry(fentry));
}

void vorla_file_entry_set_title(VorlaFileEntry *fentry, const gchar *browse_dialog_title) {
  CHECK_FENTRY(fentry);
  gchar *copy = g_strdup(browse_dialog_title);
  g_free(fentry->browse_dialog_title);
  fentry->browse_dialog_title = copy;
}

void vorla_file_entry_set_default_path(VorlaFileEntry *fentry, const gchar *path) {
  CHECK_FENTRY(fentry);
  char resolved[PATH_MAX];
  gchar *copy = path && realpath(path, resolved) ? g_strdup(resolved) : nullptr;
  g_free(fentry->default_path);
  fentry->default_path = copy;
}

gchar *vorla_file_entry_get_full_path(VorlaFileEntry *fentry, gboolean file_must_exist) try {
  CHECK_FENTRY_VAL(fentry, NULL);
  if (gone(fentry)) return nullptr;
  const gchar *text = gtk_entry_get_text(inner_entry(fentry));
  if (!text || !*text) return nullptr;
  gchar *path = joined_path(fentry, text);
  if (!file_must_exist) return path;
  if (fentry->directory_entry) {
    if (is_directory(path)) return path;
    gchar *parent = g_path_get_dirname(path);
    g_free(path);
    if (is_directory(parent)) return parent;
    g_free(parent);
    return nullptr;
  }
  if (vorla_file_exists(path)) return path;
  g_free(path);
  return nullptr;
} catch (...) {
  return vorla::caught(__func__, nullptr);
}

void vorla_file_entry_set_modal(VorlaFileEntry *fentry, gboolean is_modal) {
  CHECK_FENTRY(fentry);
  fentry->is_modal = is_modal;
}

void vorla_file_entry_set_directory(VorlaFileEntry *fentry, gboolean directory_entry) {
  CHECK_FENTRY(fentry);
  fentry->directory_entry = directory_entry;
}
