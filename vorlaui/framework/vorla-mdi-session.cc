// The interface's arrangement in the configuration store, and back: the
// keys name children, windows and views by the addresses they had when
// the state was saved, which only link the keys of one state together.
// Keys and lists are built to any length (a long section name included),
// with the same texts as ever, so older saved states stay readable.

#include "vorla-mdi-session.h"

#include <stdio.h>

#include <deque>
#include <map>
#include <string>
#include <vector>

#include "mdi-id-list.h"
#include "root-origin.h"
#include "vorla-config.h"
#include "vorla-destroy.h"
#include "vorla-dock-layout.h"
#include "vorla-guard.h"

namespace {

using vorla::mdi::Id;
using vorla::mdi::id_text;
using vorla::mdi::join_ids;
using vorla::mdi::parse_ids;
using vorla::mdi::read_id;

Id id_of(const void *object) { return static_cast<Id>(GPOINTER_TO_SIZE(object)); }

// "section/name", or "section/name_id" for the keys of one object.
std::string key(const gchar *section, const char *name) {
  return std::string(section) + "/" + name;
}
std::string key(const gchar *section, const char *name, Id id) {
  return key(section, name) + "_" + id_text(id);
}

void set_string(const std::string &path, const std::string &value) {
  vorla_config_set_string(path.c_str(), value.c_str());
}

// The stored string, or empty when the key is absent.
std::string get_string(const std::string &path, bool *present = nullptr) {
  gchar *value = vorla_config_get_string(path.c_str());
  if (present) *present = value != nullptr;
  std::string text = value ? value : "";
  g_free(value);
  return text;
}

std::vector<Id> get_ids(const std::string &path) { return parse_ids(get_string(path).c_str()); }

Id get_id(const std::string &path) {
  Id id = 0;
  return read_id(get_string(path).c_str(), &id) ? id : 0;
}

// Place and size of a window: the origin on the screen of its frame (the
// window itself when no window manager framed it), where moving it puts
// it back, and the size of its GDK window; one that was never realized
// has only what it asked for.
std::string geometry_of(VorlaApp *app) {
  gint x = 0, y = 0, width = 0, height = 0;
  GdkWindow *window = GTK_WIDGET(app)->window;
  if (window) {
    gint wx, wy, depth;
    gdk_window_get_geometry(window, &wx, &wy, &width, &height, &depth);
    vorla::held_root_origin(window, &x, &y);
  } else {
    gtk_window_get_position(GTK_WINDOW(app), &x, &y);
    gtk_window_get_size(GTK_WINDOW(app), &width, &height);
  }
  char text[64];
  snprintf(text, sizeof text, "%d/%d/%d/%d", x, y, width, height);
  return text;
}

std::string layout_of(VorlaApp *app) {
  VorlaDockLayout *layout = vorla_dock_get_layout(vorla_app_get_dock(app));
  gchar *text = vorla_dock_layout_create_string(layout);
  g_object_unref(layout);
  std::string result = text ? text : "";
  g_free(text);
  return result;
}

// A re-created child with the windows and views its saved lists name.
struct RestoredChild {
  VorlaMDIChild *child;
  std::vector<Id> windows;
  std::vector<Id> views;
};

// Whether the view still belongs to a child of the interface: a handler
// may end a document while the others come back.
bool still_held(VorlaMDI *mdi, GtkWidget *view) {
  VorlaMDIChild *child = vorla_mdi_get_child_from_view(view);
  return child && child->parent == GTK_OBJECT(mdi) && g_list_find(child->views, view);
}

// A child made from its description that the interface refused: nobody
// else holds it, unless the creator gave back a child an interface holds.
void discard(VorlaMDIChild *child) {
  if (!child->parent) vorla::destroy_unowned(child);
}

}  // namespace

void vorla_mdi_save_state(VorlaMDI *mdi, const gchar *section) try {
  // A destroyed interface has no arrangement: the saved one stays.
  if (vorla::destroyed(GTK_OBJECT(mdi))) return;
  vorla_config_clean_section(section);
  vorla_config_set_int(key(section, "mdi_mode").c_str(), mdi->mode);

  std::vector<Id> children, windows;
  for (GList *l = mdi->children; l; l = l->next) children.push_back(id_of(l->data));
  for (GList *l = mdi->windows; l; l = l->next) windows.push_back(id_of(l->data));
  set_string(key(section, "mdi_children"), join_ids(children));
  set_string(key(section, "mdi_windows"), join_ids(windows));
  set_string(key(section, "mdi_active_window"), id_text(id_of(mdi->active_window)));
  set_string(key(section, "mdi_active_view"), id_text(id_of(mdi->active_view)));

  for (GList *l = mdi->children; l; l = l->next) {
    VorlaMDIChild *child = VORLA_MDI_CHILD(l->data);
    auto *klass = VORLA_MDI_CHILD_CLASS(GTK_OBJECT_GET_CLASS(child));
    if (klass->get_config_string) {
      if (gchar *config = klass->get_config_string(child, nullptr)) {
        set_string(key(section, "mdi_child_config", id_of(child)), config);
        g_free(config);
      }
    }
    std::vector<Id> view_windows, views;
    for (GList *v = child->views; v; v = v->next) {
      GtkWidget *view = GTK_WIDGET(v->data);
      view_windows.push_back(id_of(vorla_mdi_get_app_from_view(view)));
      views.push_back(id_of(view));
    }
    set_string(key(section, "mdi_child_windows", id_of(child)), join_ids(view_windows));
    set_string(key(section, "mdi_child_views", id_of(child)), join_ids(views));
  }

  for (GList *l = mdi->windows; l; l = l->next) {
    VorlaApp *app = VORLA_APP(l->data);
    set_string(key(section, "mdi_window", id_of(app)), geometry_of(app));
    set_string(key(section, "mdi_window_view", id_of(app)),
               id_text(id_of(vorla_mdi_get_view_from_window(mdi, app))));
    set_string(key(section, "mdi_window_layout", id_of(app)), layout_of(app));
  }
} catch (...) {
  vorla::caught(__func__);
}

gboolean vorla_mdi_restore_state(VorlaMDI *mdi, const gchar *section,
                                 VorlaMDIChildCreator create_child_func) try {
  // A destroyed interface takes no document: nothing is made for it.
  if (vorla::destroyed(GTK_OBJECT(mdi))) return FALSE;
  gint mode = vorla_config_get_int((key(section, "mdi_mode") + "=-1").c_str());
  if (mode == -1) return FALSE;
  // The store is outside input: a mode that is none of the three would
  // leave the views in no window at all, so the current mode stays.
  if (mode == VORLA_MDI_NOTEBOOK || mode == VORLA_MDI_TOPLEVEL || mode == VORLA_MDI_MODAL)
    vorla_mdi_set_mode(mdi, static_cast<VorlaMDIMode>(mode));

  std::vector<Id> windows = get_ids(key(section, "mdi_windows"));
  std::vector<Id> children = get_ids(key(section, "mdi_children"));
  Id active_window = get_id(key(section, "mdi_active_window"));

  std::vector<RestoredChild> restored;
  // The re-created children and their views, held for the rest of the
  // restore: a handler of the interface may end any of them on the way.
  std::deque<vorla::Held> held;
  for (Id id : children) {
    bool present = false;
    std::string config = get_string(key(section, "mdi_child_config", id), &present);
    if (!present) continue;
    VorlaMDIChild *child = create_child_func(config.c_str());
    if (!child) continue;
    // A refused child is left out with its views.
    if (!vorla_mdi_add_child(mdi, child)) {
      discard(child);
      continue;
    }
    held.emplace_back(child);
    restored.push_back({child, get_ids(key(section, "mdi_child_windows", id)),
                        get_ids(key(section, "mdi_child_views", id))});
  }

  std::map<Id, VorlaApp *> made_windows;
  std::map<Id, GtkWidget *> made_views;
  for (Id window : windows) {
    gint x, y, width, height;
    if (sscanf(get_string(key(section, "mdi_window", window)).c_str(), "%d/%d/%d/%d", &x, &y,
               &width, &height) != 4)
      continue;
    for (const RestoredChild &r : restored) {
      for (size_t i = 0; i < r.windows.size() && i < r.views.size(); ++i) {
        if (r.windows[i] != window) continue;
        if (r.child->parent != GTK_OBJECT(mdi)) break;
        if (!made_windows.count(window)) {
          if (!vorla_mdi_add_toplevel_view(mdi, r.child)) continue;
          VorlaApp *app = mdi->active_window;
          // A size that is none (a damaged state) leaves the window at the
          // size it takes by itself.
          if (width > 0 && height > 0) {
            gtk_widget_set_usize(GTK_WIDGET(app), width, height);
            // GTK 2 keeps a window that is on show at its size when only
            // its request changes: the saved size is asked for as well.
            gtk_window_resize(GTK_WINDOW(app), width, height);
          }
          gtk_widget_set_uposition(GTK_WIDGET(app), x, y);
          made_windows[window] = app;
        } else if (!vorla_mdi_add_view(mdi, r.child)) {
          continue;
        }
        made_views[r.views[i]] = mdi->active_view;
        held.emplace_back(mdi->active_view);
      }
    }
  }

  for (Id window : windows) {
    auto view = made_views.find(get_id(key(section, "mdi_window_view", window)));
    if (view != made_views.end() && view->second && still_held(mdi, view->second))
      vorla_mdi_set_active_view(mdi, view->second);
  }
  auto app = made_windows.find(active_window);
  // A window that went with an ended document is no longer listed.
  if (app != made_windows.end() && g_list_find(mdi->windows, app->second))
    if (GtkWidget *view = vorla_mdi_get_view_from_window(mdi, app->second))
      vorla_mdi_set_active_view(mdi, view);
  return TRUE;
} catch (...) {
  return vorla::caught(__func__, FALSE);
}
