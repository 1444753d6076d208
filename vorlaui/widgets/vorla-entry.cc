// The history entry: a combo whose drop-down list holds earlier inputs,
// kept per application and history id in the configuration store.

#include "vorla-entry.h"

#include <string.h>

#include <string>
#include <unordered_set>
#include <vector>

#include "vorla-check.h"
#include "vorla-config.h"
#include "vorla-guard.h"
#include "vorla-lib.h"
#include "vorla-destroy.h"
#include "vorla-type-register.h"
#include "vorla-utf8-text.h"

namespace {

constexpr guint kDefaultMaxSaved = 10;

// One text of the history; save FALSE keeps it out of the store.
struct HistoryItem {
  gboolean save;
  gchar *text;
};

GtkComboClass *parent_class = nullptr;

// The texts of the argument checks are part of the library's interface,
// spaces included.
#define CHECK_GENTRY(gentry)            \
  vorla_return_if_fail(gentry != NULL); \
  vorla_return_if_fail(VORLA_IS_ENTRY (gentry))
#define CHECK_GENTRY_VAL(gentry, val)            \
  vorla_return_val_if_fail(gentry != NULL, val); \
  vorla_return_val_if_fail(VORLA_IS_ENTRY (gentry), val)

GtkEntry *inner_entry(VorlaEntry *gentry) { return GTK_ENTRY(GTK_COMBO(gentry)->entry); }

// The section of the history: "/<app id>/History: <history id>".
std::string history_section(const VorlaEntry *gentry) {
  return std::string("/") + vorla_app_id + "/History: " + gentry->history_id;
}

bool has_store(const VorlaEntry *gentry) { return vorla_app_id && gentry->history_id; }

// The destroy saved the history and let it go, and the inner entry and
// the drop-down list went with it: a destroyed entry that its owner
// still holds is left alone.
bool gone(VorlaEntry *gentry) { return vorla::destroyed(GTK_OBJECT(gentry)); }

void free_items(VorlaEntry *gentry) {
  for (GList *l = gentry->items; l; l = l->next) {
    auto *item = static_cast<HistoryItem *>(l->data);
    g_free(item->text);
    g_free(item);
  }
  g_list_free(gentry->items);
  gentry->items = nullptr;
}

// Texts come from the store and from the application, maybe in the
// encoding they were kept in; the list shows them, and GTK 2 takes UTF-8
// only, so each item holds its text in UTF-8. Returns the item's text.
const gchar *push_item(VorlaEntry *gentry, gboolean save, const gchar *text) {
  auto *item = g_new(HistoryItem, 1);
  item->save = save;
  item->text = g_strdup(vorla::utf8_text(text).c_str());
  gentry->items = g_list_prepend(gentry->items, item);
  return item->text;
}

GtkWidget *list_item(const gchar *text) {
  GtkWidget *li = gtk_list_item_new_with_label(text);
  gtk_widget_show(li);
  return li;
}

// Changing the drop-down list may replace the entry's text (the list's
// selection writes into it), so the text is kept across the change. The
// text's "changed" runs then, and a handler may destroy the entry: it is
// held for the change, and a destroyed one is left alone.
class KeptText {
 public:
  explicit KeptText(VorlaEntry *gentry)
      : gentry_(gentry), held_(gentry), text_(gtk_entry_get_text(inner_entry(gentry))) {}
  ~KeptText() {
    if (gone()) return;
    gtk_entry_set_text(inner_entry(gentry_), text_.c_str());
    if (!gone()) gentry_->changed = FALSE;
  }
  bool gone() const { return vorla::destroyed(GTK_OBJECT(gentry_)); }
  KeptText(const KeptText &) = delete;
  KeptText &operator=(const KeptText &) = delete;

 private:
  VorlaEntry *gentry_;
  vorla::Held held_;
  std::string text_;
};

void add_history(VorlaEntry *gentry, gboolean save, const gchar *text, bool at_list_end) {
  KeptText kept(gentry);
  GList *one = g_list_append(nullptr, list_item(push_item(gentry, save, text)));
  GtkList *list = GTK_LIST(GTK_COMBO(gentry)->list);
  if (at_list_end)
    gtk_list_append_items(list, one);
  else
    gtk_list_prepend_items(list, one);
}

void rebuild_list(VorlaEntry *gentry) {
  KeptText kept(gentry);
  GtkList *list = GTK_LIST(GTK_COMBO(gentry)->list);
  gtk_list_clear_items(list, 0, -1);
  if (kept.gone()) return;
  GList *widgets = nullptr;
  for (GList *l = gentry->items; l; l = l->next)
    widgets = g_list_prepend(widgets, list_item(static_cast<HistoryItem *>(l->data)->text));
  gtk_list_append_items(list, g_list_reverse(widgets));
}

// The stored history of the entry's id, newest first, in UTF-8 as the
// items hold it. The keys run "0", "1", ... and the history ends at the
// first gap.
std::vector<std::string> stored_texts(VorlaEntry *gentry) {
  std::vector<std::string> texts;
  vorla_config_push_prefix((history_section(gentry) + "/").c_str());
  for (int i = 0;; ++i) {
    gboolean absent = FALSE;
    gchar *text = vorla_config_get_string_with_default(std::to_string(i).c_str(), &absent);
    if (!absent) texts.push_back(vorla::utf8_text(text ? text : ""));
    g_free(text);
    if (absent) break;
  }
  vorla_config_pop_prefix();
  return texts;
}

void save_history(VorlaEntry *gentry) {
  if (!has_store(gentry)) return;
  std::string section = history_section(gentry);
  // Another entry of the same history may have saved since this one
  // loaded: the texts it stored that this entry never held follow this
  // entry's own, so that neither save loses the other's.
  std::unordered_set<std::string> held;
  for (GList *l = gentry->items; l; l = l->next)
    held.insert(static_cast<HistoryItem *>(l->data)->text);
  std::vector<std::string> others;
  for (std::string &text : stored_texts(gentry))
    if (!held.count(text)) others.push_back(std::move(text));
  // No key of an older, longer history may survive.
  if (vorla_config_has_section(section.c_str())) vorla_config_clean_section(section.c_str());
  vorla_config_push_prefix((section + "/").c_str());
  std::unordered_set<std::string> written;
  auto write = [&](const std::string &text) {
    if (written.count(text)) return;
    vorla_config_set_string(std::to_string(written.size()).c_str(), text.c_str());
    written.insert(text);
  };
  guint position = 0;
  for (GList *l = gentry->items; l && position < gentry->max_saved; l = l->next, ++position) {
    auto *item = static_cast<HistoryItem *>(l->data);
    if (item->save) write(item->text);
  }
  for (const std::string &text : others)
    if (written.size() < gentry->max_saved) write(text);
  vorla_config_pop_prefix();
  vorla_config_sync_file((std::string("/") + vorla_app_id).c_str());
}

void entry_changed(GtkWidget *, VorlaEntry *gentry) { gentry->changed = TRUE; }

// Enter: an edited, non-empty text joins the head of the history.
void entry_activated(GtkWidget *, VorlaEntry *gentry) try {
  const gchar *text = gtk_entry_get_text(inner_entry(gentry));
  if (gentry->changed && *text) {
    std::string copy = text;
    vorla_entry_prepend_history(gentry, TRUE, copy.c_str());
  } else {
    gentry->changed = FALSE;
  }
} catch (...) {
  vorla::caught(__func__);
}

void vorla_entry_class_init(VorlaEntryClass *klass);
void vorla_entry_init(VorlaEntry *gentry);

}  // namespace

VORLA_DEFINE_TYPE(vorla_entry_get_type, VorlaEntry, VorlaEntryClass, GTK_TYPE_COMBO,
                  vorla_entry_class_init, vorla_entry_init)

namespace {

void vorla_entry_destroy(GtkObject *object);

void vorla_entry_class_init(VorlaEntryClass *klass) {
  parent_class = static_cast<GtkComboClass *>(gtk_type_class(GTK_TYPE_COMBO));
  GTK_OBJECT_CLASS(klass)->destroy = vorla_entry_destroy;
}

void vorla_entry_init(VorlaEntry *gentry) {
  gentry->changed = FALSE;
  gentry->history_id = nullptr;
  gentry->items = nullptr;
  gentry->max_saved = kDefaultMaxSaved;
  GtkWidget *entry = GTK_COMBO(gentry)->entry;
  gtk_signal_connect(GTK_OBJECT(entry), "changed", GTK_SIGNAL_FUNC(entry_changed), gentry);
  gtk_signal_connect(GTK_OBJECT(entry), "activate", GTK_SIGNAL_FUNC(entry_activated), gentry);
  gtk_combo_disable_activate(GTK_COMBO(gentry));
}

void vorla_entry_destroy(GtkObject *object) {
  vorla_return_if_fail(object != NULL);
  vorla_return_if_fail(VORLA_IS_ENTRY (object));
  VorlaEntry *gentry = VORLA_ENTRY(object);
  // GTK 2 runs destroy again when the last reference goes, and by then
  // the inner entry is gone.
  if (vorla::first_destroy(object)) {
    // A text edited but never confirmed is kept as the newest.
    const gchar *text = gtk_entry_get_text(inner_entry(gentry));
    if (gentry->changed && *text) push_item(gentry, TRUE, text);
    gentry->changed = FALSE;
    vorla::guarded(__func__, [&] { save_history(gentry); });
    vorla::clear(gentry->history_id, g_free);
    free_items(gentry);
  }
  vorla::chain_destroy(GTK_OBJECT_CLASS(parent_class), object);
}

}  // namespace

GtkWidget *vorla_entry_new(const gchar *history_id) {
  auto *gentry = VORLA_ENTRY(gtk_type_new(vorla_entry_get_type()));
  vorla_entry_set_history_id(gentry, history_id);
  vorla_entry_load_history(gentry);
  return GTK_WIDGET(gentry);
}

GtkWidget *vorla_entry_gtk_entry(VorlaEntry *gentry) {
  CHECK_GENTRY_VAL(gentry, NULL);
  if (gone(gentry)) return nullptr;
  return GTK_COMBO(gentry)->entry;
}

void vorla_entry_set_history_id(VorlaEntry *gentry, const gchar *history_id) {
  CHECK_GENTRY(gentry);
  // The id goes into the store's paths, where "/" parts the section from
  // the key and "=" begins a default: an id holding either would name
  // another history's section, or none.
  vorla_return_if_fail(history_id == NULL || strpbrk(history_id, "/=") == NULL);
  if (gone(gentry)) return;
  gchar *copy = g_strdup(history_id);
  g_free(gentry->history_id);
  gentry->history_id = copy;
}

void vorla_entry_set_max_saved(VorlaEntry *gentry, guint max_saved) {
  CHECK_GENTRY(gentry);
  gentry->max_saved = max_saved;
}

void vorla_entry_prepend_history(VorlaEntry *gentry, gint save, const gchar *text) try {
  CHECK_GENTRY(gentry);
  vorla_return_if_fail(text != NULL);
  if (gone(gentry)) return;
  add_history(gentry, save, text, false);
} catch (...) {
  vorla::caught(__func__);
}

void vorla_entry_append_history(VorlaEntry *gentry, gint save, const gchar *text) try {
  CHECK_GENTRY(gentry);
  vorla_return_if_fail(text != NULL);
  if (gone(gentry)) return;
  add_history(gentry, save, text, true);
} catch (...) {
  vorla::caught(__func__);
}

void vorla_entry_load_history(VorlaEntry *gentry) try {
  CHECK_GENTRY(gentry);
  if (gone(gentry) || !has_store(gentry)) return;
  free_items(gentry);
  for (const std::string &text : stored_texts(gentry)) push_item(gentry, TRUE, text.c_str());
  gentry->items = g_list_reverse(gentry->items);
  rebuild_list(gentry);
} catch (...) {
  vorla::caught(__func__);
}

void vorla_entry_save_history(VorlaEntry *gentry) try {
  CHECK_GENTRY(gentry);
  if (!gone(gentry)) save_history(gentry);
} catch (...) {
  vorla::caught(__func__);
}
