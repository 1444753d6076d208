// The desktop-entry editor: two pages of fields over one desktop entry,
// and the signals that tell of each change.

#include "vorla-dentry-edit.h"

#include <string.h>

#include <string>

#include "vorla-check.h"
#include "vorla-command-words.h"
#include "vorla-config.h"
#include "vorla-destroy.h"
#include "vorla-i18n.h"
#include "vorla-icon-entry.h"
#include "vorla-type-register.h"
#include "vorla-utf8-text.h"

namespace {

constexpr int kBorder = 4;
constexpr int kSpacing = 4;
constexpr int kIconRowSpacing = 12;
constexpr int kDocPathLength = 255;
constexpr char kIconHistory[] = "icon";

enum { CHANGED, ICON_CHANGED, NAME_CHANGED, LAST_SIGNAL };

guint klass_signals[LAST_SIGNAL] = {0};
GtkObjectClass *parent_class = nullptr;

// The texts of the argument checks are part of the library's interface,
// spaces included.
#define CHECK_DEE(dee)               \
  vorla_return_if_fail(dee != NULL); \
  vorla_return_if_fail(VORLA_IS_DENTRY_EDIT(dee))
#define CHECK_DEE_VAL(dee, val)               \
  vorla_return_val_if_fail(dee != NULL, val); \
  vorla_return_val_if_fail(VORLA_IS_DENTRY_EDIT(dee), val)

const char *tr(const char *text) { return vorla::translate(vorla::kLibraryDomain, text); }

// The type's choices, in the desktop file's own words; the combo offers
// them translated.
constexpr const char *kTypes[] = {"Directory", "Application"};

// A type as the combo shows it: a choice translated, any other as it is.
const char *shown_type(const char *type) {
  for (const char *t : kTypes)
    if (type && strcmp(type, t) == 0) return tr(t);
  return type;
}

void emit(VorlaDEntryEdit *dee, int signal) {
  gtk_signal_emit(GTK_OBJECT(dee), klass_signals[signal]);
}

void changed(GtkWidget *, VorlaDEntryEdit *dee) { emit(dee, CHANGED); }

// "changed", then the field's own signal. A "changed" handler may close
// the window whose notebook the editor goes with: the editor is held
// across both, and one destroyed meanwhile is sent no second signal.
void emit_both(VorlaDEntryEdit *dee, int second) {
  vorla::Held held(dee);
  emit(dee, CHANGED);
  if (!vorla::destroyed(GTK_OBJECT(dee))) emit(dee, second);
}

void icon_changed(GtkWidget *, VorlaDEntryEdit *dee) { emit_both(dee, ICON_CHANGED); }

void name_changed(GtkWidget *, VorlaDEntryEdit *dee) { emit_both(dee, NAME_CHANGED); }

// The pages may outlive the editor (their container holds them), so each
// of their connections to it goes when the editor is destroyed.
void connect_page(GtkWidget *widget, const char *signal, GtkSignalFunc func, VorlaDEntryEdit *dee) {
  gtk_signal_connect_while_alive(GTK_OBJECT(widget), signal, func, dee, GTK_OBJECT(dee));
}

GtkEntry *type_entry(VorlaDEntryEdit *dee) { return GTK_ENTRY(GTK_COMBO(dee->type_combo)->entry); }

GtkWidget *icon_text(VorlaDEntryEdit *dee) {
  return vorla_icon_entry_gtk_entry(VORLA_ICON_ENTRY(dee->icon_entry));
}

// A page: a frame holding a table of labelled fields.
GtkTable *page(GtkWidget **frame) {
  *frame = gtk_frame_new(nullptr);
  gtk_container_set_border_width(GTK_CONTAINER(*frame), kBorder);
  GtkWidget *table = gtk_table_new(5, 2, FALSE);
  gtk_container_set_border_width(GTK_CONTAINER(table), kBorder);
  gtk_table_set_row_spacings(GTK_TABLE(table), kSpacing);
  gtk_table_set_col_spacings(GTK_TABLE(table), kSpacing);
  gtk_container_add(GTK_CONTAINER(*frame), table);
  return GTK_TABLE(table);
}

void add_row(GtkTable *table, int row, const char *label, GtkWidget *field) {
  GtkWidget *l = gtk_label_new(tr(label));
  gtk_misc_set_alignment(GTK_MISC(l), 1.0, 0.5);
  gtk_table_attach(table, l, 0, 1, row, row + 1, GTK_FILL, GTK_FILL, 0, 0);
  gtk_table_attach(table, field, 1, 2, row, row + 1,
                   GtkAttachOptions(GTK_EXPAND | GTK_SHRINK | GTK_FILL), GTK_FILL, 0, 0);
}

GtkWidget *text_field(VorlaDEntryEdit *dee, GtkWidget **field) {
  *field = gtk_entry_new();
  connect_page(*field, "changed", GTK_SIGNAL_FUNC(changed), dee);
  return *field;
}

void build_basic(VorlaDEntryEdit *dee) {
  GtkTable *table = page(&dee->child1);
  dee->name_entry = gtk_entry_new();
  connect_page(dee->name_entry, "changed", GTK_SIGNAL_FUNC(name_changed), dee);
  add_row(table, 0, "Name:", dee->name_entry);
  add_row(table, 1, "Comment:", text_field(dee, &dee->comment_entry));
  add_row(table, 2, "Command:", text_field(dee, &dee->exec_entry));

  dee->type_combo = gtk_combo_new();
  GList *types = nullptr;
  for (const char *t : kTypes) types = g_list_append(types, const_cast<char *>(tr(t)));
  gtk_combo_set_popdown_strings(GTK_COMBO(dee->type_combo), types);
  g_list_free(types);
  connect_page(GTK_WIDGET(type_entry(dee)), "changed", GTK_SIGNAL_FUNC(changed), dee);
  add_row(table, 3, "Type:", dee->type_combo);

  GtkWidget *row = gtk_hbox_new(FALSE, kIconRowSpacing);
  dee->icon_entry = vorla_icon_entry_new(kIconHistory, tr("Choose an icon"));
  connect_page(icon_text(dee), "changed", GTK_SIGNAL_FUNC(icon_changed), dee);
  gtk_box_pack_start(GTK_BOX(row), dee->icon_entry, FALSE, FALSE, 0);
  GtkWidget *alignment = gtk_alignment_new(0.0, 0.5, 0.0, 0.0);
  dee->terminal_button = gtk_check_button_new_with_label(tr("Run in Terminal"));
  connect_page(dee->terminal_button, "clicked", GTK_SIGNAL_FUNC(changed), dee);
  gtk_container_add(GTK_CONTAINER(alignment), dee->terminal_button);
  gtk_box_pack_start(GTK_BOX(row), alignment, FALSE, FALSE, 0);
  GtkWidget *l = gtk_label_new(tr("Icon:"));
  gtk_misc_set_alignment(GTK_MISC(l), 1.0, 0.5);
  gtk_table_attach(table, l, 0, 1, 4, 5, GTK_FILL, GTK_FILL, 0, 0);
  gtk_table_attach(table, row, 1, 2, 4, 5, GtkAttachOptions(GTK_EXPAND | GTK_FILL),
                   GtkAttachOptions(GTK_EXPAND | GTK_FILL), 0, 0);
}

void build_advanced(VorlaDEntryEdit *dee) {
  GtkTable *table = page(&dee->child2);
  add_row(table, 0, "Try this before using:", text_field(dee, &dee->tryexec_entry));
  add_row(table, 1, "Documentation:", text_field(dee, &dee->doc_entry));
  gtk_entry_set_max_length(GTK_ENTRY(dee->doc_entry), kDocPathLength);
}

// Filling the fields (an entry shown, the texts emptied) is counted. A
// handler of the fields' signals may start another fill, which takes
// over: the fill it interrupted stops, so the editor shows what the
// handler put in and no mix with the rest of the earlier entry.
constexpr char kFillKey[] = "vorla-dentry-edit-fill";

guint fill_count(VorlaDEntryEdit *dee) {
  return GPOINTER_TO_UINT(g_object_get_data(G_OBJECT(dee), kFillKey));
}

guint start_fill(VorlaDEntryEdit *dee) {
  guint fill = fill_count(dee) + 1;
  g_object_set_data(G_OBJECT(dee), kFillKey, GUINT_TO_POINTER(fill));
  return fill;
}

// Writes a field's text (NULL: empty), or the icon's name when the field
// is the icon entry. Each change is signalled, and a handler may destroy
// the editor, and the pages with it when they are tied to a notebook, or
// start another fill: TRUE while the editor is still in use by this fill.
// The caller holds the editor.
bool set_field(VorlaDEntryEdit *dee, guint fill, GtkWidget *field, const char *text) {
  if (vorla::destroyed(GTK_OBJECT(dee))) return false;
  if (field == dee->icon_entry)
    vorla_icon_entry_set_icon(VORLA_ICON_ENTRY(field), text);
  else
    gtk_entry_set_text(GTK_ENTRY(field), text ? text : "");
  return !vorla::destroyed(GTK_OBJECT(dee)) && fill_count(dee) == fill;
}

// A copy of a non-empty text; NULL for an empty one.
char *text_or_null(GtkWidget *entry) {
  const gchar *text = gtk_entry_get_text(GTK_ENTRY(entry));
  return text && *text ? g_strdup(text) : nullptr;
}

// The command, the program to try and the documentation path name files:
// shown as UTF-8 text, and read back in the user's file-name encoding.
std::string file_name_text(const char *file_name) {
  return vorla::file_name_text(file_name ? file_name : "");
}

char *file_name_or_null(GtkWidget *entry) {
  const gchar *text = gtk_entry_get_text(GTK_ENTRY(entry));
  return text && *text ? g_strdup(vorla::text_file_name(text).c_str()) : nullptr;
}

// The type the combo holds, a translated choice in the file's own words
// again; NULL for none.
char *stored_type(GtkWidget *entry) {
  char *text = text_or_null(entry);
  for (const char *t : kTypes)
    if (text && strcmp(text, tr(t)) == 0) {
      g_free(text);
      return g_strdup(t);
    }
  return text;
}

void replace(char *&field, char *value) {
  g_free(field);
  field = value;
}

// The widgets the editor reads and writes. The pages may go before the
// editor does, with these widgets inside: the editor holds each of them
// (and the type combo's own entry, which it writes through) until it is
// finalized, so that they are still there to read, empty, and to write.
template <typename Fn>
void for_each_field(VorlaDEntryEdit *dee, Fn fn) {
  for (GtkWidget *w :
       {dee->name_entry, dee->comment_entry, dee->exec_entry, dee->tryexec_entry, dee->doc_entry,
        dee->type_combo, GTK_WIDGET(type_entry(dee)), dee->terminal_button, dee->icon_entry})
    fn(w);
}

void vorla_dentry_edit_class_init(VorlaDEntryEditClass *klass);
void vorla_dentry_edit_init(VorlaDEntryEdit *dee);

}  // namespace

VORLA_DEFINE_TYPE(vorla_dentry_edit_get_type, VorlaDEntryEdit, VorlaDEntryEditClass,
                  GTK_TYPE_OBJECT, vorla_dentry_edit_class_init, vorla_dentry_edit_init)

namespace {

void vorla_dentry_edit_destroy(GtkObject *object);
void vorla_dentry_edit_finalize(GObject *object);

void vorla_dentry_edit_class_init(VorlaDEntryEditClass *klass) {
  GtkObjectClass *object_class = GTK_OBJECT_CLASS(klass);
  parent_class = static_cast<GtkObjectClass *>(gtk_type_class(GTK_TYPE_OBJECT));
  const struct {
    int id;
    const char *name;
    guint offset;
  } signals[] = {
      {CHANGED, "changed", GTK_SIGNAL_OFFSET(VorlaDEntryEditClass, changed)},
      {ICON_CHANGED, "icon_changed", GTK_SIGNAL_OFFSET(VorlaDEntryEditClass, icon_changed)},
      {NAME_CHANGED, "name_changed", GTK_SIGNAL_OFFSET(VorlaDEntryEditClass, name_changed)},
  };
  for (const auto &s : signals)
    klass_signals[s.id] = gtk_signal_new(s.name, GTK_RUN_LAST, GTK_CLASS_TYPE(object_class),
                                         s.offset, gtk_marshal_NONE__NONE, GTK_TYPE_NONE, 0);
  klass->changed = nullptr;
  klass->icon_changed = nullptr;
  klass->name_changed = nullptr;
  object_class->destroy = vorla_dentry_edit_destroy;
  G_OBJECT_CLASS(klass)->finalize = vorla_dentry_edit_finalize;
}

void vorla_dentry_edit_init(VorlaDEntryEdit *dee) {
  build_basic(dee);
  build_advanced(dee);
  for_each_field(dee, g_object_ref);
}

// The pages live on in whatever holds them.
void vorla_dentry_edit_destroy(GtkObject *object) {
  vorla_return_if_fail(object != NULL);
  vorla_return_if_fail(VORLA_IS_DENTRY_EDIT (object));
  // Marked for the code that goes on after a handler destroyed the editor.
  vorla::first_destroy(object);
  vorla::chain_destroy(parent_class, object);
}

void vorla_dentry_edit_finalize(GObject *object) {
  for_each_field(VORLA_DENTRY_EDIT(object), g_object_unref);
  G_OBJECT_CLASS(parent_class)->finalize(object);
}

}  // namespace

GtkObject *vorla_dentry_edit_new(void) {
  auto *dee = VORLA_DENTRY_EDIT(gtk_type_new(vorla_dentry_edit_get_type()));
  gtk_widget_show_all(dee->child1);
  gtk_widget_show_all(dee->child2);
  return GTK_OBJECT(dee);
}

GtkObject *vorla_dentry_edit_new_notebook(GtkNotebook *notebook) {
  vorla_return_val_if_fail(notebook != NULL, NULL);
  GtkObject *object = vorla_dentry_edit_new();
  VorlaDEntryEdit *dee = VORLA_DENTRY_EDIT(object);
  gtk_notebook_append_page(notebook, dee->child1, gtk_label_new(tr("Basic")));
  gtk_notebook_append_page(notebook, dee->child2, gtk_label_new(tr("Advanced")));
  // Only while the editor lives: one destroyed before the notebook is gone.
  // An editor nobody took (still floating) is freed with the notebook, or
  // nothing ever would.
  gtk_signal_connect_object_while_alive(GTK_OBJECT(notebook), "destroy",
                                        GTK_SIGNAL_FUNC(vorla::destroy_unowned), object);
  return object;
}

void vorla_dentry_edit_clear(VorlaDEntryEdit *dee) {
  CHECK_DEE(dee);
  vorla::Held held(dee);
  guint fill = start_fill(dee);
  for (GtkWidget *field : {dee->name_entry, dee->comment_entry, dee->exec_entry, dee->tryexec_entry,
                           dee->doc_entry, dee->icon_entry})
    if (!set_field(dee, fill, field, "")) return;
}

void vorla_dentry_edit_load_file(VorlaDEntryEdit *dee, const gchar *path) {
  CHECK_DEE(dee);
  vorla_return_if_fail(path != NULL);
  VorlaDesktopEntry *dentry = vorla_desktop_entry_load(path);
  if (!dentry) {
    g_warning("Failed to load file into VorlaDEntryEdit");
    return;
  }
  vorla_dentry_edit_set_dentry(dee, dentry);
  vorla_desktop_entry_free(dentry);
}

void vorla_dentry_edit_set_dentry(VorlaDEntryEdit *dee, VorlaDesktopEntry *dentry) {
  CHECK_DEE(dee);
  vorla_return_if_fail(dentry != NULL);
  vorla::Held held(dee);
  // Written as the desktop file holds it, so that a word with blanks
  // comes back as one word.
  const std::string command = file_name_text(vorla::joined_command(dentry->exec).c_str());
  const std::string tryexec = file_name_text(dentry->tryexec);
  const std::string docpath = file_name_text(dentry->docpath);
  // The texts for people may be in the application's own encoding;
  // GTK 2's entries take UTF-8 only.
  const std::string name = vorla::utf8_text(dentry->name ? dentry->name : "");
  const std::string comment = vorla::utf8_text(dentry->comment ? dentry->comment : "");
  const struct {
    GtkWidget *field;
    const char *text;
  } fields[] = {
      {dee->name_entry, name.c_str()},
      {dee->comment_entry, comment.c_str()},
      {dee->exec_entry, command.c_str()},
      {dee->tryexec_entry, tryexec.c_str()},
      {dee->icon_entry, dentry->icon},
      {dee->doc_entry, docpath.c_str()},
      {GTK_WIDGET(type_entry(dee)), shown_type(dentry->type)},
  };
  guint fill = start_fill(dee);
  for (const auto &f : fields)
    if (!set_field(dee, fill, f.field, f.text)) return;
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(dee->terminal_button), dentry->terminal);
}

VorlaDesktopEntry *vorla_dentry_get_dentry(VorlaDEntryEdit *dee) {
  CHECK_DEE_VAL(dee, NULL);
  auto *dentry = g_new0(VorlaDesktopEntry, 1);
  replace(dentry->name, text_or_null(dee->name_entry));
  replace(dentry->comment, text_or_null(dee->comment_entry));
  replace(dentry->tryexec, file_name_or_null(dee->tryexec_entry));
  replace(dentry->docpath, file_name_or_null(dee->doc_entry));
  replace(dentry->type, stored_type(GTK_WIDGET(type_entry(dee))));
  g_strfreev(dentry->exec);
  dentry->exec = nullptr;
  dentry->exec_length = 0;
  if (char *command = file_name_or_null(dee->exec_entry)) {
    vorla_config_make_vector(command, &dentry->exec_length, &dentry->exec);
    g_free(command);
  }
  replace(dentry->icon, vorla_icon_entry_get_filename(VORLA_ICON_ENTRY(dee->icon_entry)));
  dentry->terminal = gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(dee->terminal_button));
  replace(dentry->location, nullptr);
  replace(dentry->geometry, nullptr);
  return dentry;
}

gchar *vorla_dentry_edit_get_icon(VorlaDEntryEdit *dee) {
  vorla_return_val_if_fail(dee != NULL, NULL);
  return vorla_icon_entry_get_filename(VORLA_ICON_ENTRY(dee->icon_entry));
}

gchar *vorla_dentry_edit_get_name(VorlaDEntryEdit *dee) {
  return g_strdup(gtk_entry_get_text(GTK_ENTRY(dee->name_entry)));
}

GtkWidget *vorla_dentry_get_name_entry(VorlaDEntryEdit *dee) { return dee->name_entry; }
GtkWidget *vorla_dentry_get_comment_entry(VorlaDEntryEdit *dee) { return dee->comment_entry; }
GtkWidget *vorla_dentry_get_exec_entry(VorlaDEntryEdit *dee) { return dee->exec_entry; }
GtkWidget *vorla_dentry_get_tryexec_entry(VorlaDEntryEdit *dee) { return dee->tryexec_entry; }
GtkWidget *vorla_dentry_get_doc_entry(VorlaDEntryEdit *dee) { return dee->doc_entry; }
GtkWidget *vorla_dentry_get_icon_entry(VorlaDEntryEdit *dee) { return dee->icon_entry; }
