// The table layout editor: a table laid out from a layout file, and the
// edit mode in which the developer arranges it and writes the file.
//
// Layout files are files of the configuration store kept wherever the
// developer saves them, addressed by their path ("=" + file + "="); the
// store keeps the sections of the other dialogs that share a file.

#include "gtk-ted.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "vorla-check.h"
#include "vorla-config.h"
#include "vorla-destroy.h"
#include "vorla-files.h"
#include "vorla-guard.h"
#include "vorla-main-loop.h"
#include "vorla-object-data.h"
#include "vorla-pointer-grab.h"
#include "vorla-type-register.h"
#include "vorla-utf8-text.h"
#include "widgets/ted-layout.h"

namespace {

using vorla_ted::Kind;

constexpr int kBorder = 6;
constexpr int kSpacing = 5;
constexpr int kSpacerSize = 5;
constexpr int kEditStartSize = 5;
constexpr int kBarThickness = 6;
constexpr int kEditorRows = 7, kEditorColumns = 5, kEditorButtonRow = 5;
constexpr char kInfoKey[] = "ted_widget_info";
constexpr char kPopupKey[] = "vorla-ted-popup";
constexpr char kLayoutKey[] = "vorla-ted-layout-file";
// Set once the table is prepared: its widgets are placed, or its editor open.
constexpr char kPreparedKey[] = "vorla-ted-prepared";
constexpr char kCurrentLayout[] = "./layout";

GtkTableClass *parent_class = nullptr;
char *app_name = nullptr;
int decoration_counters[4] = {0, 0, 0, 0};

// --- The layout file -------------------------------------------------------

// The store's paths end a file's name at its first "=" and a section's at
// its first "/" (an "=" in a section would start a default): a name that
// holds them cannot be addressed.
bool addressable(const std::string &name, const char *forbidden) {
  return name.find_first_of(forbidden) == std::string::npos;
}

class LayoutFile {
 public:
  explicit LayoutFile(const std::string &path) : prefix_("=" + path + "=") {
    if (!addressable(path, "=")) {
      g_warning("the layout file name %s holds \"=\" and cannot be used", path.c_str());
      prefix_.clear();
    }
  }
  bool usable() const { return !prefix_.empty(); }
  std::vector<std::string> sections() const {
    std::vector<std::string> names;
    if (!usable()) return names;
    char *name = nullptr;
    void *it = vorla_config_init_section_iterator(prefix_.c_str());
    while ((it = vorla_config_iterator_next(it, &name, nullptr)) != nullptr) {
      names.push_back(name);
      g_free(name);
    }
    return names;
  }
  // The value, or empty when there is none.
  std::string get(const std::string &section, const char *key) const {
    gchar *value = vorla_config_get_string(path_of(section, key).c_str());
    std::string s = value ? value : "";
    g_free(value);
    return s;
  }
  void set(const std::string &section, const char *key, const std::string &value) {
    vorla_config_set_string(path_of(section, key).c_str(), value.c_str());
  }
  bool save() { return vorla_config_sync_file(prefix_.c_str()) != FALSE; }

 private:
  std::string path_of(const std::string &section, const char *key) const {
    return prefix_ + "/" + section + "/" + key;
  }
  std::string prefix_;
};

// The file the table's layout is read from: its own, else the
// application's installed one, else "layout" in the current directory.
std::string layout_path(GtkTed *ted) {
  const char *own = static_cast<const char *>(gtk_object_get_data(GTK_OBJECT(ted), kLayoutKey));
  if (own && vorla_file_exists(own)) return own;
  if (!own && app_name) {
    std::string installed = std::string("layout/") + app_name;
    gchar *path = vorla_datadir_file(installed.c_str());
    std::string found = path ? path : "";
    g_free(path);
    if (!found.empty()) return found;
  }
  return kCurrentLayout;
}

// --- Records and placing -----------------------------------------------------

TedWidgetInfo *new_record(const std::string &name, int kind) {
  auto *info = g_new0(TedWidgetInfo, 1);
  info->name = g_strdup(name.c_str());
  info->xspan = info->yspan = 1;
  info->kind = kind;
  return info;
}

void free_record(gpointer data) {
  auto *info = static_cast<TedWidgetInfo *>(data);
  g_free(info->name);
  g_free(info);
}

void store(GtkTed *ted, TedWidgetInfo *info) {
  g_hash_table_replace(ted->widgets, info->name, info);
}

TedWidgetInfo *record_of(GtkWidget *alignment) {
  return static_cast<TedWidgetInfo *>(gtk_object_get_data(GTK_OBJECT(alignment), kInfoKey));
}

void anchor(TedWidgetInfo *info) {
  vorla_ted::Alignment a = vorla_ted::alignment_of(info->flags);
  gtk_alignment_set(GTK_ALIGNMENT(info->widget), a.xalign, a.yalign, a.xscale, a.yscale);
}

// The widget wrapped in a new, shown alignment that knows its record.
GtkWidget *wrap(GtkWidget *widget, TedWidgetInfo *info) {
  GtkWidget *alignment = gtk_alignment_new(0.5, 0.5, 1.0, 1.0);
  gtk_container_add(GTK_CONTAINER(alignment), widget);
  gtk_widget_show(widget);
  gtk_widget_show(alignment);
  info->widget = alignment;
  gtk_object_set_data(GTK_OBJECT(alignment), kInfoKey, info);
  return alignment;
}

void grow_to_cover(GtkTed *ted, TedWidgetInfo *info) {
  ted->cols = MAX(ted->cols, info->col + info->xspan);
  ted->rows = MAX(ted->rows, info->row + info->yspan);
}

// Puts the record's widget into the table at its cell: in layout cells,
// or in the edit grid's, where cell (col, row) is table column 2 col + 1.
void attach(GtkTed *ted, TedWidgetInfo *info) {
  if (!GTK_IS_ALIGNMENT(info->widget)) {
    g_warning("Mhm this should be an alignemnet\n");
    return;
  }
  GtkAttachOptions fill = GtkAttachOptions(GTK_EXPAND | GTK_FILL);
  if (ted->in_edit)
    gtk_table_attach(GTK_TABLE(ted), info->widget, 2 * info->col + 1,
                     2 * info->col + 2 * info->xspan, 2 * info->row + 1,
                     2 * info->row + 2 * info->yspan, fill, fill, 0, 0);
  else
    gtk_table_attach(GTK_TABLE(ted), info->widget, info->col, info->col + info->xspan, info->row,
                     info->row + info->yspan, fill, fill, 0, 0);
  anchor(info);
}

void detach(GtkTed *ted, TedWidgetInfo *info) {
  if (info->widget && info->widget->parent == GTK_WIDGET(ted)) {
    g_object_ref(info->widget);
    gtk_container_remove(GTK_CONTAINER(ted), info->widget);
  } else if (info->widget) {
    g_object_ref(info->widget);
  }
}

// The frame or label a decoration's alignment holds (through an event box
// in edit mode).
GtkWidget *decoration_of(TedWidgetInfo *info) {
  GtkWidget *w = GTK_BIN(info->widget)->child;
  if (w && GTK_IS_EVENT_BOX(w)) w = GTK_BIN(w)->child;
  return w;
}

// The file's texts are in the locale's encoding, as its writer typed
// them; GTK 2 shows only UTF-8.
GtkWidget *decoration(int kind, const std::string &text) {
  switch (kind) {
    case vorla_ted::kFrame: return gtk_frame_new(vorla::utf8_text(text).c_str());
    case vorla_ted::kLabel: return gtk_label_new(vorla::utf8_text(text).c_str());
    default: return gtk_hseparator_new();
  }
}

void load_layout(GtkTed *ted) {
  LayoutFile file(layout_path(ted));
  for (const std::string &section : file.sections()) {
    int kind = 0;
    std::string name;
    if (!vorla_ted::parse_section(ted->dialog_name, section, &kind, &name)) continue;
    if (!addressable(section, "/=")) {
      g_warning("the layout section [%s] cannot be read: its name holds \"/\" or \"=\"",
                section.c_str());
      continue;
    }
    TedWidgetInfo *info = new_record(name, kind);
    vorla_ted::Geometry g = vorla_ted::parse_geometry(file.get(section, "geometry").c_str());
    info->col = g.col, info->row = g.row, info->xspan = g.xspan, info->yspan = g.yspan;
    info->flags = vorla_ted::parse_flags(file.get(section, "flags").c_str());
    if (kind != vorla_ted::kWidget) {
      wrap(decoration(kind, file.get(section, "text")), info);
      anchor(info);
    }
    store(ted, info);
  }
}

// --- Edit mode: windows and questions ------------------------------------

// What the edit mode keeps beside the table: its top-level windows, which
// go with the table, and the parts of the grid, drawn again as it grows.
struct EditState {
  std::vector<GtkWidget *> windows;
  std::vector<GtkWidget *> grid;
};

constexpr char kEditKey[] = "vorla-ted-edit";

EditState *edit_state(GtkTed *ted) { return vorla::object_data<EditState>(ted, kEditKey); }

void forget_window(GtkWidget *window, GtkTed *ted) try {
  auto &w = edit_state(ted)->windows;
  w.erase(std::remove(w.begin(), w.end(), window), w.end());
} catch (...) {
  vorla::caught(__func__);
}

void keep_window(GtkTed *ted, GtkWidget *window) {
  edit_state(ted)->windows.push_back(window);
  gtk_signal_connect(GTK_OBJECT(window), "destroy", GTK_SIGNAL_FUNC(forget_window), ted);
}

// A question waits in a loop of its own, which only its answer or its
// window's close ends: the application's gtk_main_quit meanwhile ends the
// application's loop once the question is done.
struct Question {
  GtkWidget *entry = nullptr;
  bool answered = false, closed = false;
  GMainLoop *loop = nullptr;
};

void answered(GtkWidget *, Question *q) {
  q->answered = true;
  if (q->loop) g_main_loop_quit(q->loop);
}

gboolean question_closed(GtkWidget *, GdkEvent *, Question *q) {
  q->closed = true;
  if (q->loop) g_main_loop_quit(q->loop);
  return TRUE;
}

// The application destroyed the question's window: the question ends as
// one closed, since its entry went with the window.
void question_destroyed(GtkWidget *w, Question *q) {
  q->answered = false;
  question_closed(w, nullptr, q);
}

// The answer typed (caller frees), or NULL when the window was closed.
gchar *ask(const char *question) {
  GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), question);
  GtkWidget *box = gtk_vbox_new(FALSE, kSpacing);
  gtk_container_set_border_width(GTK_CONTAINER(box), kSpacing);
  gtk_container_add(GTK_CONTAINER(window), box);
  gtk_box_pack_start(GTK_BOX(box), gtk_label_new(question), FALSE, FALSE, 0);
  Question q;
  q.entry = gtk_entry_new();
  gtk_box_pack_start(GTK_BOX(box), q.entry, FALSE, FALSE, 0);
  gtk_signal_connect(GTK_OBJECT(q.entry), "activate", GTK_SIGNAL_FUNC(answered), &q);
  gtk_signal_connect(GTK_OBJECT(window), "delete_event", GTK_SIGNAL_FUNC(question_closed), &q);
  gulong destroy_id = g_signal_connect(window, "destroy", G_CALLBACK(question_destroyed), &q);
  // Kept until the question is done, whoever destroys it meanwhile.
  vorla::Held hold(window);
  gtk_widget_show_all(window);
  gtk_widget_grab_focus(q.entry);
  gtk_grab_add(window);
  // A handler of the showing may have destroyed the window already.
  if (!q.closed) vorla::run_own_loop(q.loop);
  gtk_grab_remove(window);
  gchar *answer = q.answered ? g_strdup(gtk_entry_get_text(GTK_ENTRY(q.entry))) : nullptr;
  if (g_signal_handler_is_connected(window, destroy_id)) {
    g_signal_handler_disconnect(window, destroy_id);
    gtk_widget_destroy(window);
  }
  return answer;
}

// The answer as ask() gives it, or NULL as well when the table went while
// the question waited: its loop runs the application's handlers, which
// may destroy the table (its destroy leaves no records).
gchar *ask_for(GtkTed *ted, const char *question) {
  vorla::Held hold(ted);
  gchar *answer = ask(question);
  if (!ted->widgets) vorla::clear(answer, g_free);
  return answer;
}

// --- Edit mode: the grid ---------------------------------------------------

void draw_grid(GtkTed *ted);

void add_column(GtkWidget *, GtkTed *ted) try {
  ++ted->cols;
  draw_grid(ted);
} catch (...) {
  vorla::caught(__func__);
}

void add_row(GtkWidget *, GtkTed *ted) try {
  ++ted->rows;
  draw_grid(ted);
} catch (...) {
  vorla::caught(__func__);
}

// The window that takes the widget's presses: GTK 2's buttons draw on
// their parent's window and take their input in a window of their own.
GdkWindow *input_window(GtkWidget *widget) {
  if (GTK_IS_BUTTON(widget)) return gtk_button_get_event_window(GTK_BUTTON(widget));
  return gtk_widget_get_has_window(widget) ? widget->window : nullptr;
}

void lower_window(GtkWidget *widget) {
  if (GdkWindow *window = input_window(widget)) gdk_window_lower(window);
}

void lower_on_map(GtkWidget *widget, gpointer) { lower_window(widget); }

// A frame or separator goes under the widgets placed on it, and the grid's
// bars under it in turn: a press where it is seen is its own.
void lower_decoration_on_map(GtkWidget *widget, GtkTed *ted) try {
  lower_window(widget);
  for (GtkWidget *part : edit_state(ted)->grid)
    if (GTK_IS_BUTTON(part)) lower_window(part);
} catch (...) {
  vorla::caught(__func__);
}

GtkWidget *grid_part(GtkTed *ted, GtkWidget *part, int left, int right, int top, int bottom) {
  // The bars lie under everything placed on them, also those that come
  // into a table on show, which maps them at once.
  if (GTK_IS_BUTTON(part))
    gtk_signal_connect_after(GTK_OBJECT(part), "map", GTK_SIGNAL_FUNC(lower_on_map), nullptr);
  gtk_table_attach(GTK_TABLE(ted), part, left, right, top, bottom, GTK_FILL, GTK_FILL, 0, 0);
  gtk_widget_show(part);
  edit_state(ted)->grid.push_back(part);
  return part;
}

// Number labels heading the columns and rows, and a bar between each two
// neighbouring columns and rows: a click on one adds a column or a row.
void draw_grid(GtkTed *ted) {
  std::vector<GtkWidget *> old;
  old.swap(edit_state(ted)->grid);
  for (GtkWidget *part : old) gtk_widget_destroy(part);
  for (int c = 0; c < ted->cols; ++c)
    grid_part(ted, gtk_label_new(std::to_string(c).c_str()), 2 * c + 1, 2 * c + 2, 0, 1);
  for (int r = 0; r < ted->rows; ++r)
    grid_part(ted, gtk_label_new(std::to_string(r).c_str()), 0, 1, 2 * r + 1, 2 * r + 2);
  for (int c = 1; c < ted->cols; ++c) {
    GtkWidget *bar = gtk_button_new();
    gtk_widget_set_size_request(bar, kBarThickness, -1);
    gtk_signal_connect(GTK_OBJECT(bar), "clicked", GTK_SIGNAL_FUNC(add_column), ted);
    grid_part(ted, bar, 2 * c, 2 * c + 1, 1, 2 * ted->rows);
  }
  for (int r = 1; r < ted->rows; ++r) {
    GtkWidget *bar = gtk_button_new();
    gtk_widget_set_size_request(bar, -1, kBarThickness);
    gtk_signal_connect(GTK_OBJECT(bar), "clicked", GTK_SIGNAL_FUNC(add_row), ted);
    grid_part(ted, bar, 1, 2 * ted->cols, 2 * r, 2 * r + 1);
  }
}

// --- Edit mode: dragging ---------------------------------------------------

struct Drag {
  GtkWidget *popup;
  gint dx, dy;  // the pointer's place in the widget
};

// The table column (or row) whose allocation holds the position, or -1.
int table_index(const GtkTableRowCol *parts, guint n, int pos) {
  int start = 0;
  for (guint k = 0; k < n; ++k) {
    int end = start + parts[k].allocation;
    if (pos >= start && pos < end) return int(k);
    start = end + parts[k].spacing;
  }
  return -1;
}

void drop_at(GtkTed *ted, GtkWidget *alignment, int col, int row) {
  TedWidgetInfo *info = record_of(alignment);
  if (!info) {
    printf("Fatal should not happen!\n");
    fflush(stdout);
    info = new_record("Unnamed", vorla_ted::kWidget);
    info->widget = alignment;
    gtk_object_set_data(GTK_OBJECT(alignment), kInfoKey, info);
    store(ted, info);
  }
  info->col = col;
  info->row = row;
  g_object_ref(alignment);
  gtk_container_remove(GTK_CONTAINER(alignment->parent), alignment);
  attach(ted, info);
  g_object_unref(alignment);
  if (info->col + info->xspan > ted->cols || info->row + info->yspan > ted->rows) {
    grow_to_cover(ted, info);
    draw_grid(ted);
  }
}

gboolean lift_me(GtkWidget *w, GdkEventButton *event, GtkTed *ted) try {
  vorla_return_val_if_fail(GTK_IS_ALIGNMENT (w->parent), FALSE);
  if (event->button != 1) return FALSE;
  GtkWidget *alignment = w->parent;
  // A widget dropped outside the cells is still lifted: it is picked up
  // again in its pop-up window.
  auto *drag = static_cast<Drag *>(gtk_object_get_data(GTK_OBJECT(w), kPopupKey));
  if (drag) {
    drag->dx = gint(event->x);
    drag->dy = gint(event->y);
  } else {
    drag = new Drag;
    drag->popup = gtk_window_new(GTK_WINDOW_POPUP);
    // The widget is lifted on the screen of its table.
    gtk_window_set_screen(GTK_WINDOW(drag->popup), gtk_widget_get_screen(GTK_WIDGET(ted)));
    drag->dx = gint(event->x);
    drag->dy = gint(event->y);
    gtk_window_move(GTK_WINDOW(drag->popup), gint(event->x_root) - drag->dx,
                    gint(event->y_root) - drag->dy);
    g_object_ref(alignment);
    gtk_container_remove(GTK_CONTAINER(ted), alignment);
    gtk_container_add(GTK_CONTAINER(drag->popup), alignment);
    g_object_unref(alignment);
    g_object_set_data_full(G_OBJECT(w), kPopupKey, drag,
                           [](gpointer p) { delete static_cast<Drag *>(p); });
    // The pop-up goes with the table, like the other windows of the edit
    // mode, should the table go while the widget is lifted.
    keep_window(ted, drag->popup);
    gtk_widget_show(drag->popup);
  }
  gdk_pointer_grab(w->window, FALSE,
                   GdkEventMask(GDK_BUTTON1_MOTION_MASK | GDK_BUTTON_RELEASE_MASK), nullptr,
                   nullptr, event->time);
  return TRUE;
} catch (...) {
  return vorla::caught(__func__, FALSE);
}

gboolean move_me(GtkWidget *w, GdkEventMotion *event, GtkTed *) {
  auto *drag = static_cast<Drag *>(gtk_object_get_data(GTK_OBJECT(w), kPopupKey));
  if (!drag) return FALSE;
  gtk_window_move(GTK_WINDOW(drag->popup), gint(event->x_root) - drag->dx,
                  gint(event->y_root) - drag->dy);
  return TRUE;
}

gboolean drop_me(GtkWidget *w, GdkEventButton *event, GtkTed *ted) try {
  auto *drag = static_cast<Drag *>(gtk_object_get_data(GTK_OBJECT(w), kPopupKey));
  if (!drag) return FALSE;
  gdk_display_pointer_ungrab(gtk_widget_get_display(w), event->time);
  GtkWidget *table = GTK_WIDGET(ted);
  gint ox = 0, oy = 0;
  gdk_window_get_origin(table->window, &ox, &oy);
  int x = gint(event->x_root) - ox - table->allocation.x - GTK_CONTAINER(ted)->border_width;
  int y = gint(event->y_root) - oy - table->allocation.y - GTK_CONTAINER(ted)->border_width;
  int k = table_index(GTK_TABLE(ted)->cols, GTK_TABLE(ted)->ncols, x);
  int m = table_index(GTK_TABLE(ted)->rows, GTK_TABLE(ted)->nrows, y);
  // Over the headings or outside the table the widget stays lifted.
  if (k < 1 || m < 1) return TRUE;
  GtkWidget *popup = drag->popup;
  GtkWidget *alignment = w->parent;
  g_object_set_data(G_OBJECT(w), kPopupKey, nullptr);
  drop_at(ted, alignment, (k - 1) / 2, (m - 1) / 2);
  gtk_widget_destroy(popup);
  return TRUE;
} catch (...) {
  return vorla::caught(__func__, FALSE);
}

// A lifted widget made insensitive, or under another widget's GTK grab (a
// modal window, a popup menu), sees no release: the pointer is let go and
// the widget stays lifted, as when it is dropped outside the cells.
void lift_cut_short(GtkWidget *w) { vorla::release_pointer_grab(w->window); }

void lift_shadowed(GtkWidget *w, gboolean was_grabbed, GtkTed *) {
  if (!was_grabbed) lift_cut_short(w);
}

void lift_state_changed(GtkWidget *w, GtkStateType, GtkTed *) {
  if (!GTK_WIDGET_IS_SENSITIVE(w)) lift_cut_short(w);
}

void make_draggable(GtkTed *ted, TedWidgetInfo *info) {
  GtkWidget *child = GTK_BIN(info->widget)->child;
  if (!child) return;
  if (!gtk_widget_get_has_window(child)) {
    g_object_ref(child);
    gtk_container_remove(GTK_CONTAINER(info->widget), child);
    GtkWidget *box = gtk_event_box_new();
    // GTK 2's windowless widgets may still take presses in input windows
    // of their own (buttons do): the box's window lies above them.
    gtk_event_box_set_above_child(GTK_EVENT_BOX(box), TRUE);
    gtk_container_add(GTK_CONTAINER(box), child);
    g_object_unref(child);
    gtk_container_add(GTK_CONTAINER(info->widget), box);
    gtk_widget_show(box);
    child = box;
  }
  gtk_widget_add_events(child,
                        GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_BUTTON1_MOTION_MASK);
  gtk_signal_connect(GTK_OBJECT(child), "button_press_event", GTK_SIGNAL_FUNC(lift_me), ted);
  gtk_signal_connect(GTK_OBJECT(child), "motion_notify_event", GTK_SIGNAL_FUNC(move_me), ted);
  gtk_signal_connect(GTK_OBJECT(child), "button_release_event", GTK_SIGNAL_FUNC(drop_me), ted);
  gtk_signal_connect(GTK_OBJECT(child), "grab_notify", GTK_SIGNAL_FUNC(lift_shadowed), ted);
  gtk_signal_connect(GTK_OBJECT(child), "state_changed", GTK_SIGNAL_FUNC(lift_state_changed), ted);
  // Frames and separators lie under the widgets placed on them.
  if (info->kind == vorla_ted::kFrame || info->kind == vorla_ted::kSeparator)
    g_signal_connect_object(child, "map", G_CALLBACK(lower_decoration_on_map), ted,
                            G_CONNECT_AFTER);
}

// --- Edit mode: the options window -----------------------------------------

struct OptionsTarget {
  GtkTed *ted;
  TedWidgetInfo *info;
};

void reattach(OptionsTarget *t) {
  if (t->info->widget->parent == GTK_WIDGET(t->ted)) {
    detach(t->ted, t->info);
    attach(t->ted, t->info);
    g_object_unref(t->info->widget);
  } else {
    // Lifted in its pop-up window: the drop attaches it with the new span.
    anchor(t->info);
  }
  if (t->info->x_span_label)
    gtk_label_set_text(GTK_LABEL(t->info->x_span_label), std::to_string(t->info->xspan).c_str());
  if (t->info->y_span_label)
    gtk_label_set_text(GTK_LABEL(t->info->y_span_label), std::to_string(t->info->yspan).c_str());
  if (t->info->col + t->info->xspan > t->ted->cols ||
      t->info->row + t->info->yspan > t->ted->rows) {
    grow_to_cover(t->ted, t->info);
    draw_grid(t->ted);
  }
}

constexpr char kStepKey[] = "vorla-ted-step";

void span_step(GtkWidget *button, OptionsTarget *t) try {
  int step = GPOINTER_TO_INT(gtk_object_get_data(GTK_OBJECT(button), kStepKey));
  int *span = abs(step) == 1 ? &t->info->xspan : &t->info->yspan;
  *span = MAX(1, *span + (step > 0 ? 1 : -1));
  reattach(t);
} catch (...) {
  vorla::caught(__func__);
}

constexpr char kFlagKey[] = "vorla-ted-flag";

void flag_toggled(GtkWidget *button, OptionsTarget *t) try {
  int bit = GPOINTER_TO_INT(gtk_object_get_data(GTK_OBJECT(button), kFlagKey));
  if (gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(button)))
    t->info->flags |= bit;
  else
    t->info->flags &= ~bit;
  reattach(t);
} catch (...) {
  vorla::caught(__func__);
}

// "-", the span, "+": step 1 is the column span, 2 the row span.
GtkWidget *span_frame(const char *title, int step, GtkWidget **label, OptionsTarget *t) {
  GtkWidget *frame = gtk_frame_new(title);
  GtkWidget *row = gtk_hbox_new(FALSE, 2);
  gtk_container_set_border_width(GTK_CONTAINER(row), 2);
  gtk_container_add(GTK_CONTAINER(frame), row);
  GtkWidget *minus = gtk_button_new_with_label("-"), *plus = gtk_button_new_with_label("+");
  gtk_object_set_data(GTK_OBJECT(minus), kStepKey, GINT_TO_POINTER(-step));
  gtk_object_set_data(GTK_OBJECT(plus), kStepKey, GINT_TO_POINTER(step));
  *label = gtk_label_new(std::to_string(step == 1 ? t->info->xspan : t->info->yspan).c_str());
  for (GtkWidget *w : {minus, *label, plus}) gtk_box_pack_start(GTK_BOX(row), w, TRUE, TRUE, 0);
  gtk_signal_connect(GTK_OBJECT(minus), "clicked", GTK_SIGNAL_FUNC(span_step), t);
  gtk_signal_connect(GTK_OBJECT(plus), "clicked", GTK_SIGNAL_FUNC(span_step), t);
  return frame;
}

constexpr char kOptionsTargetKey[] = "vorla-ted-options-target";

// The options window keeps a target of its own: the one of the editor's
// button goes with the editor window, which the developer may close first.
void open_options(GtkWidget *, OptionsTarget *editor_target) try {
  GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  auto *t = new OptionsTarget(*editor_target);
  g_object_set_data_full(G_OBJECT(window), kOptionsTargetKey, t,
                         [](gpointer p) { delete static_cast<OptionsTarget *>(p); });
  gtk_window_set_title(GTK_WINDOW(window), vorla::utf8_text(t->info->name).c_str());
  GtkWidget *box = gtk_vbox_new(FALSE, 2);
  gtk_container_add(GTK_CONTAINER(window), box);
  gtk_box_pack_start(GTK_BOX(box), span_frame("span x", 1, &t->info->x_span_label, t), FALSE, FALSE,
                     0);
  gtk_box_pack_start(GTK_BOX(box), span_frame("span y", 2, &t->info->y_span_label, t), FALSE, FALSE,
                     0);
  const struct {
    const char *label;
    int bit;
  } sides[] = {{"North", vorla_ted::kNorth},
               {"South", vorla_ted::kSouth},
               {"East", vorla_ted::kEast},
               {"West", vorla_ted::kWest}};
  for (const auto &side : sides) {
    GtkWidget *check = gtk_check_button_new_with_label(side.label);
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(check), (t->info->flags & side.bit) != 0);
    gtk_object_set_data(GTK_OBJECT(check), kFlagKey, GINT_TO_POINTER(side.bit));
    gtk_signal_connect(GTK_OBJECT(check), "toggled", GTK_SIGNAL_FUNC(flag_toggled), t);
    gtk_box_pack_start(GTK_BOX(box), check, FALSE, FALSE, 0);
  }
  // The labels go with the window, unless a later options window of the
  // same widget shows them now.
  g_signal_connect(window, "destroy", G_CALLBACK(+[](GtkWidget *w, TedWidgetInfo *info) {
                     if (info->x_span_label && gtk_widget_get_toplevel(info->x_span_label) == w)
                       info->x_span_label = info->y_span_label = nullptr;
                   }),
                   t->info);
  keep_window(t->ted, window);
  gtk_widget_show_all(window);
} catch (...) {
  vorla::caught(__func__);
}

// The widget's entry in the editor window: its name and "Options...";
// none once the developer closed the editor window.
void list_in_editor(GtkTed *ted, TedWidgetInfo *info) {
  if (!ted->editor_table) return;
  GtkWidget *frame = gtk_frame_new(vorla::utf8_text(info->name).c_str());
  GtkWidget *button = gtk_button_new_with_label("Options...");
  gtk_container_add(GTK_CONTAINER(frame), button);
  auto *target = new OptionsTarget{ted, info};
  g_signal_connect_data(
      button, "clicked", G_CALLBACK(open_options), target,
      [](gpointer p, GClosure *) { delete static_cast<OptionsTarget *>(p); }, GConnectFlags(0));
  gtk_table_attach(ted->editor_table, frame, ted->editor_x, ted->editor_x + 1, ted->editor_y,
                   ted->editor_y + 1, GTK_FILL, GTK_FILL, 2, 2);
  gtk_widget_show_all(frame);
  if (++ted->editor_x >= ted->cols) {
    ted->editor_x = 0;
    // The row of the editor's buttons is theirs: the list goes on below.
    if (++ted->editor_y == kEditorButtonRow) ++ted->editor_y;
  }
}

void edit_widget(GtkTed *ted, TedWidgetInfo *info) {
  make_draggable(ted, info);
  list_in_editor(ted, info);
}

// --- Edit mode: decorations and saving -------------------------------------

// A new decoration's name: its kind's counter, passing over names in use.
std::string decoration_name(GtkTed *ted, int kind) {
  for (;;) {
    std::string name =
        std::string(vorla_ted::kind_name(kind)) + "-" + std::to_string(decoration_counters[kind]++);
    if (!g_hash_table_lookup(ted->widgets, name.c_str())) return name;
  }
}

void add_decoration(GtkTed *ted, int kind, const std::string &text) {
  TedWidgetInfo *info = new_record(decoration_name(ted, kind), kind);
  GtkWidget *widget = decoration(kind, text);
  if (kind == vorla_ted::kSeparator) {
    GtkWidget *box = gtk_event_box_new();
    gtk_container_set_border_width(GTK_CONTAINER(box), 2);
    gtk_container_add(GTK_CONTAINER(box), widget);
    gtk_widget_show(widget);
    widget = box;
  }
  wrap(widget, info);
  store(ted, info);
  attach(ted, info);
  edit_widget(ted, info);
}

void new_frame(GtkWidget *, GtkTed *ted) try {
  if (gchar *title = ask_for(ted, "Type in frame title:")) {
    add_decoration(ted, vorla_ted::kFrame, title);
    g_free(title);
  }
} catch (...) {
  vorla::caught(__func__);
}

void new_label(GtkWidget *, GtkTed *ted) try {
  if (gchar *text = ask_for(ted, "Type in label text:")) {
    add_decoration(ted, vorla_ted::kLabel, text);
    g_free(text);
  }
} catch (...) {
  vorla::caught(__func__);
}

void new_separator(GtkWidget *, GtkTed *ted) try {
  add_decoration(ted, vorla_ted::kSeparator, "");
} catch (...) {
  vorla::caught(__func__);
}

void save_layout(GtkWidget *, GtkTed *ted) try {
  gchar *path = ask_for(ted, "Output file name (use 'layout' for quickly load/save testing)");
  if (!path) return;
  LayoutFile file(path);
  if (!file.usable()) {
    g_free(path);
    return;
  }
  // The table's widgets, then those left lifted in their pop-up windows,
  // which are the table's still and go at the cell they were last on.
  GList *children = gtk_container_get_children(GTK_CONTAINER(ted));
  GHashTableIter it;
  gpointer key, value;
  g_hash_table_iter_init(&it, ted->widgets);
  while (g_hash_table_iter_next(&it, &key, &value)) {
    GtkWidget *w = static_cast<TedWidgetInfo *>(value)->widget;
    if (w && w->parent && w->parent != GTK_WIDGET(ted) && GTK_IS_WINDOW(w->parent))
      children = g_list_append(children, w);
  }
  for (GList *l = children; l; l = l->next) {
    TedWidgetInfo *info = record_of(GTK_WIDGET(l->data));
    if (!info) continue;
    std::string section = vorla_ted::section_name(ted->dialog_name, info->kind, info->name);
    if (!addressable(section, "/=")) {
      g_warning("the layout of %s is not saved: its name holds \"/\" or \"=\"", section.c_str());
      continue;
    }
    vorla_ted::Geometry g;
    g.col = info->col, g.row = info->row, g.xspan = info->xspan, g.yspan = info->yspan;
    file.set(section, "geometry", vorla_ted::geometry_text(g));
    file.set(section, "flags", vorla_ted::flags_text(info->flags));
    GtkWidget *d = decoration_of(info);
    if (info->kind == vorla_ted::kFrame && d && GTK_IS_FRAME(d))
      file.set(section, "text",
               gtk_frame_get_label(GTK_FRAME(d)) ? gtk_frame_get_label(GTK_FRAME(d)) : "");
    if (info->kind == vorla_ted::kLabel && d && GTK_IS_LABEL(d))
      file.set(section, "text", gtk_label_get_text(GTK_LABEL(d)));
  }
  g_list_free(children);
  if (!file.save()) g_warning("could not write the layout file %s", path);
  g_free(path);
} catch (...) {
  vorla::caught(__func__);
}

void build_editor(GtkTed *ted) {
  GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), vorla::utf8_text(ted->dialog_name).c_str());
  ted->editor_table = GTK_TABLE(gtk_table_new(kEditorRows, kEditorColumns, FALSE));
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(ted->editor_table));
  GtkWidget *buttons = gtk_hbox_new(TRUE, kSpacing);
  const struct {
    const char *label;
    void (*action)(GtkWidget *, GtkTed *);
  } actions[] = {{"New frame", new_frame},
                 {"New separator", new_separator},
                 {"New label", new_label},
                 {"Save layout", save_layout}};
  for (const auto &a : actions) {
    GtkWidget *button = gtk_button_new_with_label(a.label);
    gtk_signal_connect(GTK_OBJECT(button), "clicked", GTK_SIGNAL_FUNC(a.action), ted);
    gtk_box_pack_start(GTK_BOX(buttons), button, TRUE, TRUE, 0);
  }
  gtk_table_attach(ted->editor_table, buttons, 0, kEditorColumns, kEditorButtonRow,
                   kEditorButtonRow + 1, GTK_FILL, GTK_FILL, 0, 0);
  keep_window(ted, window);
  gtk_signal_connect(GTK_OBJECT(window), "destroy",
                     GTK_SIGNAL_FUNC(+[](GtkWidget *, GtkTed *t) { t->editor_table = nullptr; }),
                     ted);
  gtk_widget_show_all(window);
}

// An empty box of 5 by 5 pixels in the cell, neither expanding nor filling.
void add_spacer(GtkTed *ted, int col, int row) {
  GtkWidget *spacer = gtk_hbox_new(FALSE, 0);
  gtk_widget_set_size_request(spacer, kSpacerSize, kSpacerSize);
  gtk_table_attach(GTK_TABLE(ted), spacer, col, col + 1, row, row + 1, GtkAttachOptions(0),
                   GtkAttachOptions(0), 0, 0);
  gtk_widget_show(spacer);
}

void gtk_ted_class_init(GtkTedClass *klass);
void gtk_ted_init(GtkTed *ted);

}  // namespace

VORLA_DEFINE_TYPE(gtk_ted_get_type, GtkTed, GtkTedClass, GTK_TYPE_TABLE, gtk_ted_class_init,
                  gtk_ted_init)

namespace {

void gtk_ted_destroy(GtkObject *object);

void gtk_ted_class_init(GtkTedClass *klass) {
  parent_class = static_cast<GtkTableClass *>(gtk_type_class(GTK_TYPE_TABLE));
  GTK_OBJECT_CLASS(klass)->destroy = gtk_ted_destroy;
}

void gtk_ted_init(GtkTed *ted) {
  ted->dialog_name = nullptr;
  ted->editor_table = nullptr;
  ted->editor_x = ted->editor_y = 0;
  ted->cols = ted->rows = 0;
  ted->need_edit = FALSE;
  ted->in_edit = FALSE;
  ted->widgets = g_hash_table_new_full(g_str_hash, g_str_equal, nullptr, free_record);
}

// The edit mode's windows go with the table.
void gtk_ted_destroy(GtkObject *object) try {
  GtkTed *ted = GTK_TED(object);
  if (ted->widgets) {
    // A wrapped widget not yet placed (the table goes before it was
    // prepared) is held by its record alone.
    GHashTableIter it;
    gpointer key, value;
    g_hash_table_iter_init(&it, ted->widgets);
    while (g_hash_table_iter_next(&it, &key, &value)) {
      GtkWidget *w = static_cast<TedWidgetInfo *>(value)->widget;
      if (!w || w->parent) continue;
      vorla::destroy_unowned(w);
    }
  }
  if (gtk_object_get_data(object, kEditKey)) {
    std::vector<GtkWidget *> windows = edit_state(ted)->windows;
    for (GtkWidget *window : windows) gtk_widget_destroy(window);
  }
  ted->editor_table = nullptr;
  vorla::clear(ted->widgets, g_hash_table_destroy);
  vorla::clear(ted->dialog_name, g_free);
  vorla::chain_destroy(GTK_OBJECT_CLASS(parent_class), object);
} catch (...) {
  vorla::caught(__func__);
  // The widget is destroyed all the same.
  vorla::chain_destroy(GTK_OBJECT_CLASS(parent_class), object);
}

}  // namespace

void gtk_ted_set_app_name(const char *name) {
  g_free(app_name);
  app_name = g_strdup(name);
}

GtkWidget *gtk_ted_new(const char *dialog_name) { return gtk_ted_new_layout(dialog_name, nullptr); }

GtkWidget *gtk_ted_new_layout(const char *dialog_name, const char *layout_file) try {
  auto *ted = GTK_TED(gtk_type_new(gtk_ted_get_type()));
  ted->dialog_name = g_strdup(dialog_name ? dialog_name : "");
  if (layout_file) g_object_set_data_full(G_OBJECT(ted), kLayoutKey, g_strdup(layout_file), g_free);
  load_layout(ted);
  gtk_container_set_border_width(GTK_CONTAINER(ted), kBorder);
  return GTK_WIDGET(ted);
} catch (...) {
  return vorla::caught(__func__, nullptr);
}

void gtk_ted_add(GtkTed *ted, GtkWidget *widget, const char *name) try {
  // A table held past its destroy has no records: the widget is let go as
  // the table's own widgets were.
  if (!ted->widgets) {
    vorla::destroy_unowned(widget);
    return;
  }
  std::string key = vorla_ted::widget_name(name);
  auto *info = static_cast<TedWidgetInfo *>(g_hash_table_lookup(ted->widgets, key.c_str()));
  bool known = info != nullptr;
  if (!known) {
    // A widget the layout does not know: the developer places it.
    ted->need_edit = TRUE;
    info = new_record(key, vorla_ted::kWidget);
    store(ted, info);
  }
  wrap(widget, info);
  if (known) anchor(info);
  if (ted->in_edit) {
    attach(ted, info);
    edit_widget(ted, info);
  }
} catch (...) {
  vorla::caught(__func__);
}

void gtk_ted_prepare(GtkTed *ted) try {
  if (!ted->widgets) return;  // destroyed, still held
  // Preparing again would place every widget and spacer a second time, or
  // open a second editor over the first.
  if (g_object_get_data(G_OBJECT(ted), kPreparedKey)) return;
  g_object_set_data(G_OBJECT(ted), kPreparedKey, GINT_TO_POINTER(TRUE));
  const char *tedit = g_getenv("TEDIT");
  if (tedit && strcmp(tedit, ted->dialog_name) == 0) ted->need_edit = TRUE;
  std::vector<TedWidgetInfo *> placed;
  GHashTableIter it;
  gpointer key, value;
  g_hash_table_iter_init(&it, ted->widgets);
  while (g_hash_table_iter_next(&it, &key, &value))
    if (static_cast<TedWidgetInfo *>(value)->widget)
      placed.push_back(static_cast<TedWidgetInfo *>(value));

  if (!ted->need_edit) {
    ted->cols = ted->rows = 0;
    for (TedWidgetInfo *info : placed) {
      attach(ted, info);
      grow_to_cover(ted, info);
    }
    // Empty cells keep a size of their own: the spacers are shown like
    // the widgets, since a table sizes only its visible children.
    for (int c = 0; c < ted->cols; ++c) add_spacer(ted, c, 0);
    for (int r = 0; r < ted->rows; ++r) add_spacer(ted, 0, r);
    gtk_table_set_row_spacings(GTK_TABLE(ted), kSpacing);
    gtk_table_set_col_spacings(GTK_TABLE(ted), kSpacing);
    return;
  }
  ted->cols = ted->rows = kEditStartSize;
  build_editor(ted);
  ted->in_edit = TRUE;
  for (TedWidgetInfo *info : placed) {
    attach(ted, info);
    grow_to_cover(ted, info);
  }
  for (TedWidgetInfo *info : placed) edit_widget(ted, info);
  draw_grid(ted);
} catch (...) {
  vorla::caught(__func__);
}
