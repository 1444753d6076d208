// The icon selection.
//
// Loading runs the main loop between files, so the widget may be destroyed
// by a handler while it loads: a "destroy" handler tells the loop, which
// then touches nothing of the widget.

#include "vorla-icon-sel.h"

#include <dirent.h>
#include <string.h>
#include <sys/stat.h>

#include <algorithm>
#include <vector>

#include "canvas/vorla-icon-list-private.h"
#include "gdk_imlib.h"
#include "vorla-check.h"
#include "vorla-destroy.h"
#include "vorla-files.h"
#include "vorla-guard.h"
#include "vorla-i18n.h"
#include "vorla-icon-list.h"
#include "vorla-mime.h"
#include "vorla-type-register.h"

namespace {

constexpr int kThumbnailSize = 48;
constexpr int kIconWidth = 78;
constexpr int kListWidth = 350, kListHeight = 300;

GtkVBoxClass *parent_class;

void free_file_list(VorlaIconSelection *gis) {
  g_list_free_full(gis->file_list, g_free);
  gis->file_list = nullptr;
}

VorlaIconList *list_of(VorlaIconSelection *gis) { return VORLA_ICON_LIST(gis->gil); }

// The size of a thumbnail of a w x h image: the longer side at most 48
// pixels, the proportions kept, no side below one pixel.
void thumbnail_size(int *w, int *h) {
  if (*w > *h && *w > kThumbnailSize) {
    *h = static_cast<int>(double(kThumbnailSize) / *w * *h);
    *w = kThumbnailSize;
  } else if (*w <= *h && *h > kThumbnailSize) {
    *w = static_cast<int>(double(kThumbnailSize) / *h * *w);
    *h = kThumbnailSize;
  }
  if (*w < 1) *w = 1;
  if (*h < 1) *h = 1;
}

// Appends the file's thumbnail, captioned with its base name; nothing when
// the file is no image.
void load_thumbnail(VorlaIconSelection *gis, const char *path) {
  GdkImlibImage *im = gdk_imlib_load_image(path);
  if (!im) return;
  int w = im->rgb_width, h = im->rgb_height;
  thumbnail_size(&w, &h);
  GdkImlibImage *thumbnail = gdk_imlib_clone_scaled_image(im, w, h);
  gdk_imlib_destroy_image(im);
  if (!thumbnail) return;
  // Only the thumbnail stays, and it goes with its icon. A handler of the
  // selection an append makes in browse mode may have cleared the icons.
  int pos = vorla_canvas::append_owned_image(list_of(gis), thumbnail, g_basename(path));
  if (pos >= 0) vorla_icon_list_set_icon_data_full(list_of(gis), pos, g_strdup(path), g_free);
}

void note_destroyed(GtkObject *, gpointer flag) { *static_cast<bool *>(flag) = true; }

// The box and the icon list go with the children, so their pointers are
// cleared, and the selection is marked as shut down: one destroyed but
// still held then takes every call as one that has nothing to do.
void destroy(GtkObject *object) {
  VorlaIconSelection *gis = VORLA_ICON_SELECTION(object);
  vorla::first_destroy(object);
  free_file_list(gis);
  gis->box = nullptr;
  gis->gil = nullptr;
  vorla::chain_destroy(GTK_OBJECT_CLASS(parent_class), object);
}

bool gone(VorlaIconSelection *gis) { return vorla::destroyed(GTK_OBJECT(gis)); }

void class_init(VorlaIconSelectionClass *klass) {
  parent_class = static_cast<GtkVBoxClass *>(gtk_type_class(GTK_TYPE_VBOX));
  GTK_OBJECT_CLASS(klass)->destroy = destroy;
}

void init(VorlaIconSelection *gis) {
  gis->box = gtk_vbox_new(FALSE, 0);
  gtk_container_add(GTK_CONTAINER(gis), gis->box);
  gtk_widget_show(gis->box);
  GtkWidget *hbox = gtk_hbox_new(FALSE, 5);
  gtk_box_pack_end(GTK_BOX(gis->box), hbox, TRUE, TRUE, 0);
  gtk_widget_show(hbox);
  GtkWidget *scrollbar = gtk_vscrollbar_new(nullptr);
  gtk_box_pack_end(GTK_BOX(hbox), scrollbar, FALSE, FALSE, 0);
  gtk_widget_show(scrollbar);
  GtkWidget *frame = gtk_frame_new(nullptr);
  gtk_frame_set_shadow_type(GTK_FRAME(frame), GTK_SHADOW_IN);
  gtk_box_pack_start(GTK_BOX(hbox), frame, TRUE, TRUE, 0);
  gtk_widget_show(frame);
  gis->gil = vorla_icon_list_new(kIconWidth, gtk_range_get_adjustment(GTK_RANGE(scrollbar)), 0);
  gtk_widget_set_usize(gis->gil, kListWidth, kListHeight);
  vorla_icon_list_set_selection_mode(list_of(gis), GTK_SELECTION_SINGLE);
  gtk_container_add(GTK_CONTAINER(frame), gis->gil);
  gtk_widget_show(gis->gil);
}

}  // namespace

VORLA_DEFINE_TYPE(vorla_icon_selection_get_type, VorlaIconSelection, VorlaIconSelectionClass,
                  GTK_TYPE_VBOX, class_init, init)

GtkWidget *vorla_icon_selection_new(void) {
  return GTK_WIDGET(gtk_type_new(vorla_icon_selection_get_type()));
}

void vorla_icon_selection_add_defaults(VorlaIconSelection *gis) {
  vorla_return_if_fail(gis != NULL);
  if (gone(gis)) return;
  char *dir = vorla_datadir_path("pixmaps");
  vorla_icon_selection_add_directory(gis, dir);
  g_free(dir);
}

namespace {

// Puts the paths into the waiting files, which are kept sorted, in one
// walk: each path goes before the first file not sorting below it, where
// an insertion of its own would put it.
void merge_sorted(VorlaIconSelection *gis, std::vector<char *> &paths) {
  if (paths.empty()) return;
  auto below = [](const char *a, const char *b) { return strcmp(a, b) < 0; };
  std::stable_sort(paths.begin(), paths.end(), below);
  GList *merged = nullptr, *l = gis->file_list;
  for (size_t i = 0; i < paths.size() || l;) {
    if (i < paths.size() && (!l || !below(static_cast<char *>(l->data), paths[i]))) {
      merged = g_list_prepend(merged, paths[i++]);
    } else {
      merged = g_list_prepend(merged, l->data);
      l = l->next;
    }
  }
  g_list_free(gis->file_list);
  gis->file_list = g_list_reverse(merged);
}

}  // namespace

void vorla_icon_selection_add_directory(VorlaIconSelection *gis, const gchar *dir) try {
  vorla_return_if_fail(gis != NULL);
  vorla_return_if_fail(dir != NULL);
  if (gone(gis)) return;
  struct stat st;
  if (stat(dir, &st) != 0) {
    g_log(G_LOG_DOMAIN, G_LOG_LEVEL_WARNING, "VorlaIconSelection: Couldn't stat directory");
    return;
  }
  if (!S_ISDIR(st.st_mode)) {
    g_log(G_LOG_DOMAIN, G_LOG_LEVEL_WARNING, "VorlaIconSelection: not a directory");
    return;
  }
  DIR *d = opendir(dir);
  if (!d) {
    g_log(G_LOG_DOMAIN, G_LOG_LEVEL_WARNING, "VorlaIconSelection: couldn't open directory");
    return;
  }
  std::vector<char *> found;
  while (struct dirent *entry = readdir(d)) {
    if (entry->d_name[0] == '.') continue;
    const char *type = vorla_mime_type(entry->d_name);
    if (!type || strncmp(type, "image", 5) != 0) continue;
    char *path = vorla_concat_dir_and_file(dir, entry->d_name);
    if (stat(path, &st) == 0 && S_ISREG(st.st_mode)) found.push_back(g_strdup(path));
    g_free(path);
  }
  closedir(d);
  merge_sorted(gis, found);
} catch (...) {
  vorla::caught(__func__);
}

void vorla_icon_selection_show_icons(VorlaIconSelection *gis) try {
  vorla_return_if_fail(gis != NULL);
  if (gone(gis) || !gis->file_list) return;
  GtkWidget *label = gtk_label_new(vorla::translate(vorla::kLibraryDomain, "Loading Icons..."));
  gtk_box_pack_start(GTK_BOX(gis->box), label, FALSE, FALSE, 0);
  gtk_widget_show(label);
  GtkWidget *progress = gtk_progress_bar_new();
  gtk_box_pack_start(GTK_BOX(gis->box), progress, FALSE, FALSE, 0);
  gtk_widget_show(progress);

  vorla_icon_list_freeze(list_of(gis));
  gis->stop_loading = FALSE;
  bool destroyed = false;
  gulong handler = g_signal_connect(gis, "destroy", G_CALLBACK(note_destroyed), &destroyed);
  for (int k = 0; gis->file_list; ++k) {
    GList *first = gis->file_list;
    auto *path = static_cast<char *>(first->data);
    gis->file_list = g_list_delete_link(gis->file_list, first);
    load_thumbnail(gis, path);
    g_free(path);
    // The share of all the images, those done and those waiting: a
    // handler run by the iterations below may add files or drop them.
    int n = k + 1 + static_cast<int>(g_list_length(gis->file_list));
    gtk_progress_bar_update(GTK_PROGRESS_BAR(progress), static_cast<gfloat>(k) / n);
    while (gtk_events_pending()) gtk_main_iteration();
    // The widget is gone: nothing of it may be touched any more.
    if (destroyed) return;
    if (gis->stop_loading) break;
  }
  g_signal_handler_disconnect(gis, handler);
  vorla_icon_list_thaw(list_of(gis));
  gtk_widget_destroy(progress);
  gtk_widget_destroy(label);
} catch (...) {
  vorla::caught(__func__);
}

void vorla_icon_selection_stop_loading(VorlaIconSelection *gis) {
  vorla_return_if_fail(gis != NULL);
  vorla_return_if_fail(VORLA_IS_ICON_SELECTION(gis));
  gis->stop_loading = TRUE;
}

void vorla_icon_selection_clear(VorlaIconSelection *gis, gboolean drop_pending) {
  vorla_return_if_fail(gis != NULL);
  vorla_return_if_fail(VORLA_IS_ICON_SELECTION(gis));
  if (gone(gis)) return;
  if (drop_pending) free_file_list(gis);
  vorla_icon_list_clear(list_of(gis));
}

const gchar *vorla_icon_selection_get_icon(VorlaIconSelection *gis, gboolean whole_path) {
  vorla_return_val_if_fail(gis != NULL, NULL);
  if (gone(gis)) return nullptr;
  VorlaIconList *gil = list_of(gis);
  if (!gil->selection) return nullptr;
  int pos = GPOINTER_TO_INT(gil->selection->data);
  auto *path = static_cast<const gchar *>(vorla_icon_list_get_icon_data(gil, pos));
  if (!path) return nullptr;
  return whole_path ? path : g_basename(path);
}

void vorla_icon_selection_select_icon(VorlaIconSelection *gis, const gchar *filename) {
  vorla_return_if_fail(gis != NULL);
  vorla_return_if_fail(filename != NULL);
  if (gone(gis)) return;
  VorlaIconList *gil = list_of(gis);
  for (int i = 0; i < gil->icons; ++i) {
    auto *path = static_cast<const gchar *>(vorla_icon_list_get_icon_data(gil, i));
    if (path && strcmp(g_basename(path), filename) == 0) {
      vorla_icon_list_select_icon(gil, i);
      return;
    }
  }
}
