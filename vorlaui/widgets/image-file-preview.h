// What the entries that choose image files share (the image entry, the
// icon entry): images scaled to fit a square, a "Preview" frame added to
// their file selector, and file names dragged in and out as URI lists.
#ifndef VORLA_IMAGE_FILE_PREVIEW_H
#define VORLA_IMAGE_FILE_PREVIEW_H

#include <gtk/gtk.h>

#include <algorithm>

namespace vorla_preview {

// The one drag target of both entries, for dropping and dragging.
extern const GtkTargetEntry kUriTargets[1];

// The size of a w x h image scaled to fit a square of side max keeping its
// proportions (truncated, but never below one pixel); a smaller image
// keeps its size.
inline void fit(int w, int h, int max, int *out_w, int *out_h) {
  *out_w = w;
  *out_h = h;
  if (w > h) {
    if (w > max) *out_w = max, *out_h = std::max(1, int(double(max) / w * h));
  } else if (h > max) {
    *out_h = max, *out_w = std::max(1, int(double(max) / h * w));
  }
}

// A regular file, or a symbolic link to one. A link to a named pipe or a
// terminal is neither: opening it to look for an image would block.
bool is_file_or_link(const gchar *path);

// The first local file of a dropped URI list (caller frees with g_free),
// or NULL, when the drop is finished as failed.
gchar *dropped_file(GdkDragContext *context, GtkSelectionData *selection, guint time);

// The selection data of a file dragged out: its URI, escaped, ended by
// CR LF; the length counts the terminating NUL.
void set_file_drag_data(GtkSelectionData *selection, const gchar *path);

// Makes the widget a drag source (buttons 1 and 3) of the file that the
// VorlaFileEntry names, when that file exists.
void drag_file_of(GtkWidget *widget, GtkWidget *file_entry);

// Packs a "Preview" frame at the end of the box that holds the open file
// selector's file list (once per selector), which shows the selected file
// scaled to fit 100 pixels. Without such a box it warns and adds nothing.
void add_selector_preview(GtkWidget *file_selection);

}  // namespace vorla_preview

#endif
