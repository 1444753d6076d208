// Image files in the file selector, dropped and dragged: the parts the
// image entry and the icon entry share.

#include "widgets/image-file-preview.h"

#include <string>

#include "gdk_imlib.h"
#include "vorla-check.h"
#include "vorla-file-entry.h"
#include "vorla-i18n.h"
#include "vorla-pixmap.h"
#include "vorla-uri-list.h"

namespace vorla_preview {

const GtkTargetEntry kUriTargets[1] = {{const_cast<gchar *>("text/uri-list"), 0, 0}};

namespace {

constexpr int kFrameSize = 110;
constexpr int kFramedImageSize = 100;
constexpr char kFrameKey[] = "frame";
constexpr char kSelectorKey[] = "fs";

void update_frame(GtkWidget *widget) {
  vorla_return_if_fail(widget != NULL);
  vorla_return_if_fail(GTK_IS_WIDGET (widget));
  auto *frame = static_cast<GtkWidget *>(gtk_object_get_data(GTK_OBJECT(widget), kFrameKey));
  if (!frame) return;
  if (GtkWidget *old = GTK_BIN(frame)->child) gtk_widget_destroy(old);
  auto *fs = static_cast<GtkWidget *>(gtk_object_get_data(GTK_OBJECT(frame), kSelectorKey));
  const gchar *name = gtk_file_selection_get_filename(GTK_FILE_SELECTION(fs));
  if (!name || !is_file_or_link(name)) return;
  GdkImlibImage *im = gdk_imlib_load_image(name);
  if (!im) return;
  int w, h;
  fit(im->rgb_width, im->rgb_height, kFramedImageSize, &w, &h);
  GtkWidget *image = vorla_pixmap_new_from_imlib_at_size(im, w, h);
  gtk_widget_show(image);
  gtk_container_add(GTK_CONTAINER(frame), image);
  gdk_imlib_destroy_image(im);
}

// GTK 2's file list is a tree view: its selection tells of a new row.
void row_changed(GtkTreeSelection *, GtkWidget *file_list) { update_frame(file_list); }

void name_changed(GtkWidget *entry, gpointer) { update_frame(entry); }

bool shows_as_text(const gchar *name) {
  gchar *text = g_filename_to_utf8(name, -1, nullptr, nullptr, nullptr);
  bool shown = text != nullptr;
  g_free(text);
  return shown;
}

void give_file(GtkWidget *, GdkDragContext *, GtkSelectionData *selection, guint, guint,
               GtkWidget *file_entry) {
  gchar *path = vorla_file_entry_get_full_path(VORLA_FILE_ENTRY(file_entry), TRUE);
  if (path) set_file_drag_data(selection, path);
  g_free(path);
}

}  // namespace

bool is_file_or_link(const gchar *path) {
  // The test of a regular file follows links; one that leads elsewhere
  // (or nowhere) holds no image to load.
  return g_file_test(path, G_FILE_TEST_IS_REGULAR);
}

gchar *dropped_file(GdkDragContext *context, GtkSelectionData *selection, guint time) {
  const guchar *data = gtk_selection_data_get_data(selection);
  gint length = gtk_selection_data_get_length(selection);
  std::string text = data && length > 0 ? std::string(reinterpret_cast<const char *>(data), length)
                                        : std::string();
  GList *all = vorla_uri_list_extract_filenames(text.c_str());
  // A name that is no text in the file-name encoding would be cut or
  // mangled in a text field, and so name another file: it is passed over.
  GList *names = all;
  while (names && !shows_as_text(static_cast<const gchar *>(names->data))) names = names->next;
  if (!names) {
    vorla_uri_list_free_strings(all);
    gtk_drag_finish(context, FALSE, FALSE, time);
    // The drop site's default handling finishes the drop once more after
    // this handler, as done unless the data's length is negative; the
    // source would take that last word, so the data says failed too.
    selection->length = -1;
    return nullptr;
  }
  gchar *first = g_strdup(static_cast<const gchar *>(names->data));
  vorla_uri_list_free_strings(all);
  return first;
}

void set_file_drag_data(GtkSelectionData *selection, const gchar *path) {
  gchar *uri = g_filename_to_uri(path, nullptr, nullptr);
  if (!uri) {
    gchar *escaped = g_uri_escape_string(path, "/", FALSE);
    uri = g_strconcat("file:", escaped, NULL);
    g_free(escaped);
  }
  std::string line = std::string(uri) + "\r\n";
  g_free(uri);
  gtk_selection_data_set(selection, gtk_selection_data_get_target(selection), 8,
                         reinterpret_cast<const guchar *>(line.c_str()), gint(line.size() + 1));
}

void drag_file_of(GtkWidget *widget, GtkWidget *file_entry) {
  gtk_drag_source_set(widget, GdkModifierType(GDK_BUTTON1_MASK | GDK_BUTTON3_MASK), kUriTargets,
                      G_N_ELEMENTS(kUriTargets), GDK_ACTION_COPY);
  // Made a source again at each new image: one handler is enough.
  g_signal_handlers_disconnect_by_func(widget, reinterpret_cast<gpointer>(give_file), file_entry);
  gtk_signal_connect(GTK_OBJECT(widget), "drag_data_get", GTK_SIGNAL_FUNC(give_file), file_entry);
}

void add_selector_preview(GtkWidget *file_selection) {
  GtkFileSelection *fs = GTK_FILE_SELECTION(file_selection);
  if (gtk_object_get_data(GTK_OBJECT(fs->file_list), kFrameKey)) return;
  GtkWidget *box = fs->file_list->parent;
  while (box && !GTK_IS_HBOX(box)) box = box->parent;
  if (!box) {
    g_log(G_LOG_DOMAIN, G_LOG_LEVEL_WARNING, "%s",
          vorla::translate(vorla::kLibraryDomain,
                           "Can't find an hbox, using a normal file selection"));
    return;
  }
  GtkWidget *frame = gtk_frame_new(vorla::translate(vorla::kLibraryDomain, "Preview"));
  gtk_widget_show(frame);
  gtk_box_pack_end(GTK_BOX(box), frame, FALSE, FALSE, 0);
  gtk_widget_set_size_request(frame, kFrameSize, kFrameSize);
  gtk_object_set_data(GTK_OBJECT(frame), kSelectorKey, fs);
  gtk_object_set_data(GTK_OBJECT(fs->file_list), kFrameKey, frame);
  gtk_object_set_data(GTK_OBJECT(fs->selection_entry), kFrameKey, frame);
  g_signal_connect(gtk_tree_view_get_selection(GTK_TREE_VIEW(fs->file_list)), "changed",
                   G_CALLBACK(row_changed), fs->file_list);
  gtk_signal_connect(GTK_OBJECT(fs->selection_entry), "changed", GTK_SIGNAL_FUNC(name_changed),
                     nullptr);
}

}  // namespace vorla_preview
