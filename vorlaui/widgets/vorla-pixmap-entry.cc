// The image entry: a file entry under a preview of the image it names,
// refreshed through one timeout that every image entry of the process
// shares.

#include "vorla-pixmap-entry.h"

#include <string.h>

#include <algorithm>
#include <vector>

#include "gdk_imlib.h"
#include "vorla-check.h"
#include "vorla-destroy.h"
#include "vorla-files.h"
#include "vorla-guard.h"
#include "vorla-i18n.h"
#include "vorla-pixmap.h"
#include "vorla-type-register.h"
#include "vorla-utf8-text.h"
#include "widgets/image-file-preview.h"

namespace {

constexpr int kSpacing = 4;
constexpr int kPreviewSize = 100;
// At most one batch of reloads runs per interval, so typing a long path does not load an image for
// each letter.
constexpr guint kRefreshInterval = 1000;  // ms

// Set in class init, and needed by the destroy below to chain up to the box.
GtkVBoxClass *parent_class = nullptr;

// The delayed refresh: -1 while no timeout runs; the entries changed
// since the last tick.
gint refresh_timeout = -1;
// Made on first use and not deleted, so the list can still be used while the process's static
// objects are being torn down. It holds plain pointers and no references: cleanup() has to take an
// entry out when it is destroyed.
std::vector<VorlaPixmapEntry *> &waiting() {
  static auto *entries = new std::vector<VorlaPixmapEntry *>;
  return *entries;
}

// The texts of the argument checks are part of the library's interface,
// spaces included.
#define CHECK_PENTRY(pentry)            \
  vorla_return_if_fail(pentry != NULL); \
  vorla_return_if_fail(VORLA_IS_PIXMAP_ENTRY (pentry))
#define CHECK_PENTRY_VAL(pentry, val)            \
  vorla_return_val_if_fail(pentry != NULL, val); \
  vorla_return_val_if_fail(VORLA_IS_PIXMAP_ENTRY (pentry), val)

VorlaFileEntry *file_entry(VorlaPixmapEntry *pentry) { return VORLA_FILE_ENTRY(pentry->fentry); }

// The file entry and the preview area go with the destroy: a destroyed
// image entry that its owner still holds has no parts to give or change.
bool gone(VorlaPixmapEntry *pentry) { return vorla::destroyed(GTK_OBJECT(pentry)); }

// The scrolled window wraps the child in a viewport of its own, so afterwards the child's parent
// is that viewport and not preview_sw. Both remove_preview() and the drag setup in refresh() count
// on this. A former preview has to be removed first, as the scrolled window shows one child.
void show_in_preview(VorlaPixmapEntry *pentry, GtkWidget *child) {
  pentry->preview = child;
  gtk_widget_show(child);
  gtk_scrolled_window_add_with_viewport(GTK_SCROLLED_WINDOW(pentry->preview_sw), child);
}

void show_no_image(VorlaPixmapEntry *pentry) {
  show_in_preview(pentry, gtk_label_new(vorla::translate(vorla::kLibraryDomain, "No Image")));
}

// The viewport the preview is shown through.
void remove_preview(VorlaPixmapEntry *pentry) {
  // Destroying the viewport takes the preview with it, along with the drag source set on the
  // viewport. The field is cleared first, so that nothing run by the destroy finds a dying widget
  // in it.
  GtkWidget *viewport = pentry->preview->parent;
  pentry->preview = nullptr;
  gtk_widget_destroy(viewport);
}

// Brings the preview in line with the file entry's text. The preview is either a pixmap, with
// last_preview holding its path, or the "No Image" label, with last_preview null.
void refresh(VorlaPixmapEntry *pentry) {
  CHECK_PENTRY(pentry);
  // After cleanup() there is no preview, though the text may still change while the entry is going
  // down.
  if (!pentry->preview) return;
  gchar *path = vorla_file_entry_get_full_path(file_entry(pentry), FALSE);
  // Only a path that loaded is remembered, so the same image is not loaded twice in a row, while a
  // path that failed is tried again at the next refresh.
  if (path && pentry->last_preview && strcmp(path, pentry->last_preview) == 0) {
    g_free(path);
    return;
  }
  GdkImlibImage *im =
      path && vorla_preview::is_file_or_link(path) ? gdk_imlib_load_image(path) : nullptr;
  if (im) {
    // A pixmap already shown takes the new image in place and keeps its drag setup; only the label
    // has to be replaced by a new widget.
    if (VORLA_IS_PIXMAP(pentry->preview)) {
      vorla_pixmap_load_imlib(VORLA_PIXMAP(pentry->preview), im);
    } else {
      remove_preview(pentry);
      show_in_preview(pentry, vorla_pixmap_new_from_imlib(im));
      // A widget without a window of its own gets no button presses to start a drag from, so the
      // viewport around it is made a source in either case.
      if (gtk_widget_get_has_window(pentry->preview))
        vorla_preview::drag_file_of(pentry->preview, pentry->fentry);
      vorla_preview::drag_file_of(pentry->preview->parent, pentry->fentry);
    }
    g_free(pentry->last_preview);
    // The path's ownership passes to the entry here; the other ways out of this function free it.
    pentry->last_preview = path;
    gdk_imlib_destroy_image(im);
    return;
  }
  g_free(path);
  // No image could be loaded. If the label is up already there is nothing to change.
  if (VORLA_IS_PIXMAP(pentry->preview)) {
    gtk_drag_source_unset(pentry->preview_sw);
    remove_preview(pentry);
    show_no_image(pentry);
    vorla::clear(pentry->last_preview, g_free);
  }
}

gboolean refresh_tick(gpointer) try {
  std::vector<VorlaPixmapEntry *> entries;
  // The list is emptied before the refreshes, so an entry that changes during them is queued for
  // the next tick and not lost.
  entries.swap(waiting());
  if (entries.empty()) {
    // The timeout ends only after a full interval without changes. With changes at 0 and 300 ms,
    // the first is shown at once, the second at the tick near 1000 ms, and the tick near 2000 ms
    // finds nothing and stops.
    refresh_timeout = -1;
    return FALSE;
  }
  for (VorlaPixmapEntry *pentry : entries) refresh(pentry);
  return TRUE;
} catch (...) {
  return vorla::caught(__func__, FALSE);
}

// At once when no timeout runs; else at the next tick, once.
void text_changed(GtkWidget *, VorlaPixmapEntry *pentry) try {
  // The timeout is common to all image entries: a change in one makes a first change in another
  // wait for the tick too.
  if (refresh_timeout == -1) {
    refresh(pentry);
    // GDK's lock is held around each tick when the application uses threads.
    refresh_timeout = gint(gdk_threads_add_timeout(kRefreshInterval, refresh_tick, nullptr));
    return;
  }
  auto &list = waiting();
  // However often its text changes between two ticks, an entry is queued once; the refresh reads
  // the text as it stands at the tick.
  if (std::find(list.begin(), list.end(), pentry) == list.end()) list.push_back(pentry);
} catch (...) {
  vorla::caught(__func__);
}

void drop_received(GtkWidget *, GdkDragContext *context, gint, gint, GtkSelectionData *selection,
                   guint, guint time, VorlaPixmapEntry *pentry) try {
  gchar *name = vorla_preview::dropped_file(context, selection, time);
  if (!name) return;
  // Setting the text emits "changed", and text_changed() then brings the preview up to date.
  gtk_entry_set_text(GTK_ENTRY(vorla_file_entry_gtk_entry(file_entry(pentry))),
                     vorla::file_name_text(name).c_str());
  g_free(name);
} catch (...) {
  vorla::caught(__func__);
}

// After the file entry has opened (or shown) its selector.
void browse_clicked(VorlaFileEntry *fentry, VorlaPixmapEntry *) {
  // Without a selector there is nothing to add the preview to.
  if (fentry->fsw) vorla_preview::add_selector_preview(fentry->fsw);
}

// Connected in init, so it runs ahead of "destroy" handlers the application connects later, and
// before gone() turns true. In between, the null preview is what tells the other functions to
// stop.
void cleanup(GtkWidget *, VorlaPixmapEntry *pentry) try {
  pentry->preview = nullptr;
  vorla::clear(pentry->last_preview, g_free);
  auto &list = waiting();
  list.erase(std::remove(list.begin(), list.end(), pentry), list.end());
} catch (...) {
  vorla::caught(__func__);
}

// Declared ahead because the type definition, which stands outside the unnamed namespace, names
// both.
void vorla_pixmap_entry_class_init(VorlaPixmapEntryClass *klass);
void vorla_pixmap_entry_init(VorlaPixmapEntry *pentry);

}  // namespace

VORLA_DEFINE_TYPE(vorla_pixmap_entry_get_type, VorlaPixmapEntry, VorlaPixmapEntryClass,
                  GTK_TYPE_VBOX, vorla_pixmap_entry_class_init, vorla_pixmap_entry_init)

namespace {

void vorla_pixmap_entry_destroy(GtkObject *object) {
  // The mark comes before the chaining: handlers that run while the children are destroyed then
  // get null from the public getters instead of a dying widget.
  vorla::first_destroy(object);
  vorla::chain_destroy(GTK_OBJECT_CLASS(parent_class), object);
}

void vorla_pixmap_entry_class_init(VorlaPixmapEntryClass *klass) {
  parent_class = static_cast<GtkVBoxClass *>(gtk_type_class(GTK_TYPE_VBOX));
  // Marks the entry once the application's own "destroy" handlers have
  // run, before its parts go.
  GTK_OBJECT_CLASS(klass)->destroy = vorla_pixmap_entry_destroy;
}

void vorla_pixmap_entry_init(VorlaPixmapEntry *pentry) {
  gtk_box_set_spacing(GTK_BOX(pentry), kSpacing);
  gtk_signal_connect(GTK_OBJECT(pentry), "destroy", GTK_SIGNAL_FUNC(cleanup), pentry);
  pentry->do_preview = TRUE;
  pentry->last_preview = nullptr;
  pentry->preview = nullptr;

  pentry->preview_sw = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_drag_dest_set(pentry->preview_sw, GTK_DEST_DEFAULT_ALL, vorla_preview::kUriTargets,
                    G_N_ELEMENTS(vorla_preview::kUriTargets), GDK_ACTION_COPY);
  gtk_signal_connect(GTK_OBJECT(pentry->preview_sw), "drag_data_received",
                     GTK_SIGNAL_FUNC(drop_received), pentry);
  gtk_box_pack_start(GTK_BOX(pentry), pentry->preview_sw, TRUE, TRUE, 0);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(pentry->preview_sw), GTK_POLICY_AUTOMATIC,
                                 GTK_POLICY_AUTOMATIC);
  gtk_widget_set_size_request(pentry->preview_sw, kPreviewSize, kPreviewSize);
  gtk_widget_show(pentry->preview_sw);
  // The label has to be in place before the refresh at the end, which does nothing without a
  // preview.
  show_no_image(pentry);

  pentry->fentry = vorla_file_entry_new(nullptr, nullptr);
  gtk_signal_connect_after(GTK_OBJECT(pentry->fentry), "browse_clicked",
                           GTK_SIGNAL_FUNC(browse_clicked), pentry);
  gtk_box_pack_start(GTK_BOX(pentry), pentry->fentry, FALSE, FALSE, 0);
  gtk_widget_show(pentry->fentry);

  gchar *pixmaps = vorla_pixmap_file(".");
  vorla_file_entry_set_default_path(file_entry(pentry), pixmaps);
  g_free(pixmaps);
  gtk_signal_connect(GTK_OBJECT(vorla_file_entry_gtk_entry(file_entry(pentry))), "changed",
                     GTK_SIGNAL_FUNC(text_changed), pentry);
  refresh(pentry);
}

}  // namespace

GtkWidget *vorla_pixmap_entry_new(const gchar *history_id, const gchar *browse_dialog_title,
                                  gboolean do_preview) {
  // Init has already built all the parts, so what follows only configures them.
  auto *pentry = VORLA_PIXMAP_ENTRY(gtk_type_new(vorla_pixmap_entry_get_type()));
  VorlaEntry *gentry = VORLA_ENTRY(vorla_file_entry_vorla_entry(file_entry(pentry)));
  vorla_entry_set_history_id(gentry, history_id);
  vorla_entry_load_history(gentry);
  vorla_file_entry_set_title(file_entry(pentry), browse_dialog_title);
  vorla_pixmap_entry_set_preview(pentry, do_preview);
  return GTK_WIDGET(pentry);
}

GtkWidget *vorla_pixmap_entry_vorla_file_entry(VorlaPixmapEntry *pentry) {
  CHECK_PENTRY_VAL(pentry, NULL);
  return gone(pentry) ? nullptr : pentry->fentry;
}

GtkWidget *vorla_pixmap_entry_vorla_entry(VorlaPixmapEntry *pentry) {
  CHECK_PENTRY_VAL(pentry, NULL);
  return gone(pentry) ? nullptr : vorla_file_entry_vorla_entry(file_entry(pentry));
}

GtkWidget *vorla_pixmap_entry_gtk_entry(VorlaPixmapEntry *pentry) {
  CHECK_PENTRY_VAL(pentry, NULL);
  return gone(pentry) ? nullptr : vorla_file_entry_gtk_entry(file_entry(pentry));
}

void vorla_pixmap_entry_set_pixmap_subdir(VorlaPixmapEntry *pentry, const gchar *subdir) {
  CHECK_PENTRY(pentry);
  if (gone(pentry)) return;
  // A null subdir goes back to the directory set in init.
  gchar *path = vorla_pixmap_file(subdir ? subdir : ".");
  vorla_file_entry_set_default_path(file_entry(pentry), path);
  g_free(path);
}

void vorla_pixmap_entry_set_preview(VorlaPixmapEntry *pentry, gboolean do_preview) {
  CHECK_PENTRY(pentry);
  if (gone(pentry)) return;
  // Hiding the area does not stop the refreshes: images are still loaded, so
  // vorla_pixmap_entry_get_filename() works with the preview off.
  pentry->do_preview = do_preview;
  if (do_preview)
    gtk_widget_show(pentry->preview_sw);
  else
    gtk_widget_hide(pentry->preview_sw);
}

void vorla_pixmap_entry_set_preview_size(VorlaPixmapEntry *pentry, gint preview_w, gint preview_h) {
  CHECK_PENTRY(pentry);
  // Zero is accepted; -1, which GTK reads as the widget's natural size, is refused.
  vorla_return_if_fail(preview_w>=0 && preview_h>=0);
  if (gone(pentry)) return;
  gtk_widget_set_size_request(pentry->preview_sw, preview_w, preview_h);
}

gchar *vorla_pixmap_entry_get_filename(VorlaPixmapEntry *pentry) {
  CHECK_PENTRY_VAL(pentry, NULL);
  // A name is given only while an image is shown, so null also stands for an empty text or a file
  // that did not load. The preview is tested for null as well, since cleanup() clears it before
  // the entry counts as gone.
  if (gone(pentry) || !pentry->preview || !VORLA_IS_PIXMAP(pentry->preview)) return nullptr;
  return vorla_file_entry_get_full_path(file_entry(pentry), TRUE);
}
