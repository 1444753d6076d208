// The menus of the interface's windows: each window's own copies of the
// menu and toolbar templates, the child menu that follows the active view,
// and the list of children to pick a document from.

#include <vector>

#include "mdi-private.h"
#include "vorla-app-private.h"

namespace {

using namespace vorla::mdi;

bool has_sub_array(const VorlaUIInfo &entry) {
  return (entry.type == VORLA_APP_UI_RADIOITEMS || entry.type == VORLA_APP_UI_SUBTREE) &&
         entry.moreinfo;
}

VorlaMDIChildClass *child_class(VorlaMDIChild *child) {
  return VORLA_MDI_CHILD_CLASS(GTK_OBJECT_GET_CLASS(child));
}

// The shell and position a menu path names in the window's menu bar.
GtkWidget *menu_place(VorlaApp *app, const gchar *path, gint *pos) {
  if (!path || !app->menubar) return nullptr;
  return vorla_app_find_menu_pos(app->menubar, path, pos);
}

std::vector<GtkWidget *> items_of(GtkWidget *shell) {
  std::vector<GtkWidget *> items;
  GList *children = gtk_container_get_children(GTK_CONTAINER(shell));
  for (GList *l = children; l; l = l->next) items.push_back(GTK_WIDGET(l->data));
  g_list_free(children);
  return items;
}

gint item_count(GtkWidget *shell) { return static_cast<gint>(items_of(shell).size()); }

void set_child_menu_items(VorlaApp *app, gint n) {
  gtk_object_set_data(GTK_OBJECT(app), kChildMenuItemsKey, GINT_TO_POINTER(n));
}

void child_list_activated(GtkWidget *item, VorlaMDI *mdi) {
  auto *child = static_cast<VorlaMDIChild *>(gtk_object_get_data(GTK_OBJECT(item), kChildKey));
  // The child of the view on show, not the last one signalled, which
  // stays after its view left the window.
  if (!child || child == vorla_mdi_get_active_child(mdi)) return;
  if (child->views)
    vorla_mdi_set_active_view(mdi, GTK_WIDGET(child->views->data));
  else
    vorla_mdi_add_view(mdi, child);
}

GtkWidget *child_list_item(VorlaMDI *mdi, VorlaMDIChild *child) {
  GtkWidget *item = gtk_menu_item_new();
  g_signal_connect(item, "activate", G_CALLBACK(child_list_activated), mdi);
  GtkWidget *label = child_class(child)->set_label(child, nullptr, nullptr);
  gtk_widget_show(label);
  gtk_container_add(GTK_CONTAINER(item), label);
  gtk_object_set_data(GTK_OBJECT(item), kChildKey, child);
  gtk_widget_show(item);
  return item;
}

// Runs change on the shell of the child list of every window that has
// one, with the list's position, and has the shell resized.
template <typename Change>
void for_each_child_list(VorlaMDI *mdi, Change change) {
  for (GList *l = mdi->windows; l; l = l->next) {
    gint pos = 0;
    GtkWidget *shell = menu_place(VORLA_APP(l->data), mdi->child_list_path, &pos);
    if (!shell) continue;
    change(shell, pos);
    gtk_widget_queue_resize(shell);
  }
}

}  // namespace

namespace vorla::mdi {

VorlaUIInfo *ui_info_copy(const VorlaUIInfo *info) {
  size_t n = 0;
  while (info[n].type != VORLA_APP_UI_ENDOFINFO) ++n;
  VorlaUIInfo *copy = g_try_new(VorlaUIInfo, n + 1);
  if (!copy) {
    g_warning("VorlaMDI: Could not allocate new VorlaUIInfo");
    return nullptr;
  }
  for (size_t i = 0; i <= n; ++i) {
    copy[i] = info[i];
    if (i == n || !has_sub_array(info[i])) continue;
    copy[i].moreinfo = ui_info_copy(static_cast<const VorlaUIInfo *>(info[i].moreinfo));
    if (!copy[i].moreinfo) {
      // No half copies: what was copied so far goes again.
      copy[i].type = VORLA_APP_UI_ENDOFINFO;
      ui_info_free(copy);
      return nullptr;
    }
  }
  return copy;
}

void ui_info_free(VorlaUIInfo *info) {
  for (VorlaUIInfo *e = info; e->type != VORLA_APP_UI_ENDOFINFO; ++e)
    if (has_sub_array(*e)) ui_info_free(static_cast<VorlaUIInfo *>(e->moreinfo));
  g_free(info);
}

void set_window_copy(VorlaApp *app, const char *key, VorlaUIInfo *copy) {
  GtkDestroyNotify free_copy = [](gpointer p) { ui_info_free(static_cast<VorlaUIInfo *>(p)); };
  gtk_object_set_data_full(GTK_OBJECT(app), key, copy, copy ? free_copy : nullptr);
}

void child_menu_remove(VorlaMDI *mdi, VorlaApp *app) {
  set_window_copy(app, kChildMenuInfoKey, nullptr);
  gint pos = 0;
  GtkWidget *shell = menu_place(app, mdi->child_menu_path, &pos);
  gint n = GPOINTER_TO_INT(gtk_object_get_data(GTK_OBJECT(app), kChildMenuItemsKey));
  if (n > 0 && shell) vorla::remove_menu_items(shell, pos, n);
  // Nothing of the previous child stays counted, whatever comes next.
  set_child_menu_items(app, 0);
}

void child_menu_insert(VorlaMDI *mdi, VorlaApp *app, GtkWidget *view) {
  gint pos = 0;
  GtkWidget *shell = menu_place(app, mdi->child_menu_path, &pos);
  if (!view) {
    set_child_menu_items(app, 0);
    if (shell) gtk_widget_queue_resize(shell);
    return;
  }
  if (!shell) return;
  VorlaMDIChild *child = vorla_mdi_get_child_from_view(view);
  VorlaUIInfo *copy = child->menu_template ? ui_info_copy(child->menu_template) : nullptr;
  // What is counted is what went into the shell, so that exactly those
  // items go again (a group of radio items is one entry but many items).
  gint before = item_count(shell);
  if (copy) {
    vorla_app_insert_menus_with_data(app, mdi->child_menu_path, copy, child);
    set_window_copy(app, kChildMenuInfoKey, copy);
  } else if (VorlaMDIChildMenuCreator create = child_class(child)->create_menus) {
    GList *items = create(child, view, nullptr);
    gint at = pos;
    for (GList *l = items; l; l = l->next)
      gtk_menu_shell_insert(GTK_MENU_SHELL(shell), GTK_WIDGET(l->data), at++);
    g_list_free(items);
  }
  set_child_menu_items(app, item_count(shell) - before);
  gtk_widget_queue_resize(shell);
}

void child_list_build(VorlaMDI *mdi, VorlaApp *app) {
  gint pos = 0;
  GtkWidget *shell = menu_place(app, mdi->child_list_path, &pos);
  if (!shell) return;
  // Every item goes to the same place, so the last child stands first.
  for (GList *l = mdi->children; l; l = l->next)
    gtk_menu_shell_insert(GTK_MENU_SHELL(shell), child_list_item(mdi, VORLA_MDI_CHILD(l->data)),
                          pos);
  gtk_widget_queue_resize(shell);
}

void child_list_insert(VorlaMDI *mdi, VorlaMDIChild *child) {
  for_each_child_list(mdi, [&](GtkWidget *shell, gint pos) {
    gtk_menu_shell_insert(GTK_MENU_SHELL(shell), child_list_item(mdi, child), pos);
  });
}

void child_list_remove(VorlaMDI *mdi, VorlaMDIChild *child) {
  for_each_child_list(mdi, [&](GtkWidget *shell, gint) {
    for (GtkWidget *item : items_of(shell))
      if (gtk_object_get_data(GTK_OBJECT(item), kChildKey) == child)
        gtk_container_remove(GTK_CONTAINER(shell), item);
  });
}

}  // namespace vorla::mdi
