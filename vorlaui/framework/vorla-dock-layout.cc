// The dock layout: the records of where each dock item stands, the layout
// string that saves them, and applying them to a dock.

#include "vorla-dock-layout.h"

#include <errno.h>
#include <stdlib.h>
#include <string.h>

#include <climits>
#include <functional>
#include <list>
#include <string>
#include <unordered_map>
#include <vector>

#include "vorla-check.h"
#include "vorla-destroy.h"
#include "vorla-guard.h"
#include "vorla-type-register.h"
#include "vorla-dock.h"

namespace {

// The four numbers of one record as the layout string carries them: the
// placement, then the three overlay fields in order.
struct LayoutNumbers {
  int placement;
  int a, b, c;
};

// One field group: the name, a backslash, the four numbers.
std::string format_group(const char *name, const LayoutNumbers &n) {
  std::string s = name ? name : "";
  s += '\\';
  s += std::to_string(n.placement) + ',' + std::to_string(n.a) + ',' + std::to_string(n.b) + ',' +
       std::to_string(n.c);
  return s;
}

std::string join_groups(const std::vector<std::string> &groups) {
  std::string s;
  for (size_t i = 0; i < groups.size(); ++i) {
    if (i) s += '\\';
    s += groups[i];
  }
  return s;
}

// Splits at every backslash; an empty text has no fields.
std::vector<std::string> split_fields(const char *text) {
  std::vector<std::string> fields;
  if (!*text) return fields;
  const char *start = text;
  for (const char *p = text;; ++p) {
    if (*p == '\\' || !*p) {
      fields.emplace_back(start, p);
      if (!*p) break;
      start = p + 1;
    }
  }
  return fields;
}

// Reads one signed decimal int the way %d does (leading white space and a
// sign allowed), but refuses a value outside the range of int.
bool read_int(const char *&p, int *out) {
  char *end = nullptr;
  errno = 0;
  long v = strtol(p, &end, 10);
  if (end == p) return false;
  if (errno == ERANGE || v < INT_MIN || v > INT_MAX) return false;
  *out = static_cast<int>(v);
  p = end;
  return true;
}

// Four integers separated by commas; what follows the fourth is ignored,
// as the scanf form that first read these strings did.
bool read_numbers(const std::string &field, LayoutNumbers *n) {
  const char *p = field.c_str();
  int *slots[] = {&n->placement, &n->a, &n->b, &n->c};
  for (int i = 0; i < 4; ++i) {
    if (i) {
      if (*p != ',') return false;
      ++p;
    }
    if (!read_int(p, slots[i])) return false;
  }
  return true;
}

// Reads the layout string. held tells whether a record holds a name;
// store writes the numbers read for it. FALSE for a name without numbers,
// numbers that do not read, a placement or a floating orientation out of
// range; the pairs before the fault have been stored.
bool parse_layout_text(
    const char *text, const std::function<bool(const std::string &)> &held,
    const std::function<void(const std::string &, const LayoutNumbers &)> &store) {
  if (!text) return false;
  std::vector<std::string> fields = split_fields(text);
  for (size_t i = 0; i < fields.size(); i += 2) {
    if (i + 1 >= fields.size()) return false;
    if (!held(fields[i])) continue;
    LayoutNumbers n;
    if (!read_numbers(fields[i + 1], &n)) return false;
    if (n.placement < VORLA_DOCK_TOP || n.placement > VORLA_DOCK_FLOATING) return false;
    // A floating record's last number becomes a GtkOrientation.
    if (n.placement == VORLA_DOCK_FLOATING && n.c != GTK_ORIENTATION_HORIZONTAL &&
        n.c != GTK_ORIENTATION_VERTICAL)
      return false;
    store(fields[i], n);
  }
  return true;
}

LayoutNumbers numbers_of(const VorlaDockLayoutItem *r) {
  return {static_cast<int>(r->placement), r->position.docked.band_num,
          r->position.docked.band_position, r->position.docked.offset};
}

void set_numbers(VorlaDockLayoutItem *r, const LayoutNumbers &n) {
  r->placement = static_cast<VorlaDockPlacement>(n.placement);
  r->position.docked.band_num = n.a;
  r->position.docked.band_position = n.b;
  r->position.docked.offset = n.c;
}

GtkObjectClass *parent_class = nullptr;

// A new record at the front; it holds a reference on the item. A new item
// (still floating) becomes the layout's, so that one never placed in a dock
// goes with the layout.
void add_record(VorlaDockLayout *layout, VorlaDockItem *item, const LayoutNumbers &n) {
  auto *r = g_new0(VorlaDockLayoutItem, 1);
  r->item = item;
  set_numbers(r, n);
  g_object_ref_sink(item);
  layout->items = g_list_prepend(layout->items, r);
}

void free_record(VorlaDockLayoutItem *r) {
  gtk_object_unref(GTK_OBJECT(r->item));
  g_free(r);
}

GList *find_link(VorlaDockLayout *layout, VorlaDockItem *item) {
  for (GList *l = layout->items; l; l = l->next)
    if (static_cast<VorlaDockLayoutItem *>(l->data)->item == item) return l;
  return nullptr;
}

GList *find_link_by_name(VorlaDockLayout *layout, const gchar *name) {
  for (GList *l = layout->items; l; l = l->next) {
    const gchar *n = static_cast<VorlaDockLayoutItem *>(l->data)->item->name;
    if (n && name && strcmp(n, name) == 0) return l;
  }
  return nullptr;
}

gboolean remove_link(VorlaDockLayout *layout, GList *link) {
  if (!link) return FALSE;
  free_record(static_cast<VorlaDockLayoutItem *>(link->data));
  layout->items = g_list_delete_link(layout->items, link);
  return TRUE;
}

// Floating first, then left, bottom, right, top; within a side the highest
// band and position first. g_list_sort is stable, so floating records keep
// their order among themselves.
gint compare_records(gconstpointer pa, gconstpointer pb) {
  auto *a = static_cast<const VorlaDockLayoutItem *>(pa);
  auto *b = static_cast<const VorlaDockLayoutItem *>(pb);
  if (a->placement != b->placement) return a->placement > b->placement ? -1 : 1;
  if (a->placement == VORLA_DOCK_FLOATING) return 0;
  if (a->position.docked.band_num != b->position.docked.band_num)
    return a->position.docked.band_num > b->position.docked.band_num ? -1 : 1;
  if (a->position.docked.band_position != b->position.docked.band_position)
    return a->position.docked.band_position > b->position.docked.band_position ? -1 : 1;
  return 0;
}

void vorla_dock_layout_class_init(VorlaDockLayoutClass *klass);
void vorla_dock_layout_init(VorlaDockLayout *layout);

}  // namespace

VORLA_DEFINE_TYPE(vorla_dock_layout_get_type, VorlaDockLayout, VorlaDockLayoutClass,
                  GTK_TYPE_OBJECT, vorla_dock_layout_class_init, vorla_dock_layout_init)

namespace {

// Empties the list: a second run finds nothing to remove.
void vorla_dock_layout_destroy(GtkObject *object) {
  VorlaDockLayout *layout = VORLA_DOCK_LAYOUT(object);
  while (layout->items) remove_link(layout, layout->items);
  vorla::chain_destroy(parent_class, object);
}

void vorla_dock_layout_class_init(VorlaDockLayoutClass *klass) {
  parent_class = static_cast<GtkObjectClass *>(gtk_type_class(GTK_TYPE_OBJECT));
  GTK_OBJECT_CLASS(klass)->destroy = vorla_dock_layout_destroy;
}

void vorla_dock_layout_init(VorlaDockLayout *layout) { layout->items = nullptr; }

}  // namespace

VorlaDockLayout *vorla_dock_layout_new(void) {
  auto *layout = VORLA_DOCK_LAYOUT(gtk_type_new(vorla_dock_layout_get_type()));
  // The owner drops the one reference with gtk_object_unref; GTK 2 objects
  // start floating, and dropping a floating reference is an error there.
  g_object_ref_sink(layout);
  return layout;
}

gboolean vorla_dock_layout_add_item(VorlaDockLayout *layout, VorlaDockItem *item,
                                    VorlaDockPlacement placement, gint band_num, gint band_position,
                                    gint offset) {
  vorla_return_val_if_fail(layout != NULL, FALSE);
  vorla_return_val_if_fail(VORLA_IS_DOCK_LAYOUT(layout), FALSE);
  vorla_return_val_if_fail(item != NULL, FALSE);
  vorla_return_val_if_fail(VORLA_IS_DOCK_ITEM(item), FALSE);
  add_record(layout, item, {static_cast<int>(placement), band_num, band_position, offset});
  return TRUE;
}

gboolean vorla_dock_layout_add_floating_item(VorlaDockLayout *layout, VorlaDockItem *item, gint x,
                                             gint y, GtkOrientation orientation) {
  vorla_return_val_if_fail(layout != NULL, FALSE);
  vorla_return_val_if_fail(VORLA_IS_DOCK_LAYOUT(layout), FALSE);
  vorla_return_val_if_fail(item != NULL, FALSE);
  vorla_return_val_if_fail(VORLA_IS_DOCK_ITEM(item), FALSE);
  add_record(layout, item, {VORLA_DOCK_FLOATING, x, y, static_cast<int>(orientation)});
  return TRUE;
}

VorlaDockLayoutItem *vorla_dock_layout_get_item(VorlaDockLayout *layout, VorlaDockItem *item) {
  vorla_return_val_if_fail(layout != NULL, NULL);
  vorla_return_val_if_fail(VORLA_IS_DOCK_LAYOUT(layout), NULL);
  GList *l = find_link(layout, item);
  return l ? static_cast<VorlaDockLayoutItem *>(l->data) : nullptr;
}

VorlaDockLayoutItem *vorla_dock_layout_get_item_by_name(VorlaDockLayout *layout,
                                                        const gchar *name) {
  vorla_return_val_if_fail(layout != NULL, NULL);
  vorla_return_val_if_fail(VORLA_IS_DOCK_LAYOUT(layout), NULL);
  GList *l = find_link_by_name(layout, name);
  return l ? static_cast<VorlaDockLayoutItem *>(l->data) : nullptr;
}

gboolean vorla_dock_layout_remove_item(VorlaDockLayout *layout, VorlaDockItem *item) {
  vorla_return_val_if_fail(layout != NULL, FALSE);
  vorla_return_val_if_fail(VORLA_IS_DOCK_LAYOUT(layout), FALSE);
  return remove_link(layout, find_link(layout, item));
}

gboolean vorla_dock_layout_remove_item_by_name(VorlaDockLayout *layout, const gchar *name) {
  vorla_return_val_if_fail(layout != NULL, FALSE);
  vorla_return_val_if_fail(VORLA_IS_DOCK_LAYOUT(layout), FALSE);
  return remove_link(layout, find_link_by_name(layout, name));
}

gboolean vorla_dock_layout_add_to_dock(VorlaDockLayout *layout, VorlaDock *dock) try {
  vorla_return_val_if_fail(layout != NULL, FALSE);
  vorla_return_val_if_fail(VORLA_IS_DOCK_LAYOUT(layout), FALSE);
  vorla_return_val_if_fail(dock != NULL, FALSE);
  vorla_return_val_if_fail(VORLA_IS_DOCK(dock), FALSE);
  // A dock held past its destroy takes no items.
  if (!layout->items || vorla::destroyed(GTK_OBJECT(dock))) return FALSE;
  layout->items = g_list_sort(layout->items, compare_records);

  // Every placement emits "layout_changed", whose handlers may change or
  // drop the layout and destroy the dock with its window: the walk goes
  // over a copy of the sorted records, holding their items, and stops when
  // the dock is gone.
  vorla::Held hold_dock(dock);
  std::vector<VorlaDockLayoutItem> records;
  std::list<vorla::Held> hold_items;
  for (GList *l = layout->items; l; l = l->next) {
    records.push_back(*static_cast<VorlaDockLayoutItem *>(l->data));
    hold_items.emplace_back(records.back().item);
  }

  // Every docked item goes to band 0, position 0, highest band and position
  // first, so the bands and positions come out ascending; a change of
  // side or band number opens a new band.
  int last_placement = VORLA_DOCK_FLOATING;
  int last_band = 0;
  for (const VorlaDockLayoutItem &r : records) {
    if (r.placement == VORLA_DOCK_FLOATING) {
      vorla_dock_add_floating_item(dock, r.item, r.position.floating.x, r.position.floating.y,
                                   r.position.floating.orientation);
    } else {
      gboolean new_band = r.placement != last_placement || r.position.docked.band_num != last_band;
      // A gap is never negative, nor longer than an X screen can be; one
      // read from a damaged string beyond that is cut to it, rather than
      // wrapping round (itself, or the band's sum of gaps) into widths that
      // push the items out of their band.
      guint offset = static_cast<guint>(CLAMP(r.position.docked.offset, 0, G_MAXINT16));
      vorla_dock_add_item(dock, r.item, r.placement, 0, 0, offset, new_band);
      last_placement = r.placement;
      last_band = r.position.docked.band_num;
    }
    if (vorla::destroyed(GTK_OBJECT(dock))) break;
    gtk_widget_show(GTK_WIDGET(r.item));
  }
  return TRUE;
} catch (...) {
  return vorla::caught(__func__, FALSE);
}

gchar *vorla_dock_layout_create_string(VorlaDockLayout *layout) try {
  vorla_return_val_if_fail(layout != NULL, NULL);
  vorla_return_val_if_fail(VORLA_IS_DOCK_LAYOUT(layout), NULL);
  if (!layout->items) return nullptr;
  std::vector<std::string> groups;
  for (GList *l = layout->items; l; l = l->next) {
    auto *r = static_cast<VorlaDockLayoutItem *>(l->data);
    // The string splits at every backslash: a name holding one would be
    // read as two fields and shift every pair after it, so its record is
    // left out and the others still read back.
    if (r->item->name && strchr(r->item->name, '\\')) {
      g_warning(
          "the dock item name \"%s\" holds a backslash, which the layout string cannot "
          "carry; its place is not saved",
          r->item->name);
      continue;
    }
    groups.push_back(format_group(r->item->name, numbers_of(r)));
  }
  return g_strdup(join_groups(groups).c_str());
} catch (...) {
  return vorla::caught(__func__, nullptr);
}

gboolean vorla_dock_layout_parse_string(VorlaDockLayout *layout, const gchar *string) try {
  vorla_return_val_if_fail(layout != NULL, FALSE);
  vorla_return_val_if_fail(VORLA_IS_DOCK_LAYOUT(layout), FALSE);
  // The records by their items' names, the newest of each name as a look-up
  // by name finds it: the reading changes no record's place or name.
  std::unordered_map<std::string, VorlaDockLayoutItem *> by_name;
  for (GList *l = layout->items; l; l = l->next) {
    auto *r = static_cast<VorlaDockLayoutItem *>(l->data);
    if (r->item->name) by_name.emplace(r->item->name, r);
  }
  auto held = [&by_name](const std::string &name) { return by_name.count(name) > 0; };
  auto store = [&by_name](const std::string &name, const LayoutNumbers &n) {
    set_numbers(by_name.at(name), n);
  };
  return parse_layout_text(string, held, store);
} catch (...) {
  return vorla::caught(__func__, FALSE);
}
