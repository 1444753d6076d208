// What the files of the multiple-document interface share: the interface
// itself (vorla-mdi.cc), its menus and child list (vorla-mdi-menus.cc),
// its notebooks (vorla-mdi-notebook.cc) and its children, which tell the
// child list when they are renamed.
#ifndef VORLA_MDI_PRIVATE_H
#define VORLA_MDI_PRIVATE_H

#include "vorla-mdi.h"

namespace vorla::mdi {

// The object-data keys.
constexpr char kChildKey[] = "VorlaMDIChild";
constexpr char kMenubarInfoKey[] = "MDIMenubarUIInfo";
constexpr char kToolbarInfoKey[] = "MDIToolbarUIInfo";
constexpr char kChildMenuInfoKey[] = "MDIChildMenuUIInfo";
constexpr char kChildMenuItemsKey[] = "MDIChildMenuItems";

// Bit 0 of the interface's flags.
constexpr guint32 kInDrag = 1u << 0;

// Windows: a new one (appended to windows, made active) with an optional
// dock layout string for its bars, or one made like source (NULL for
// none), whose bars stand where the source's stand.
VorlaApp *window_new(VorlaMDI *mdi, const gchar *layout_string);
VorlaApp *window_clone(VorlaMDI *mdi, VorlaApp *source);
// Takes the window out of windows and destroys it.
void window_close(VorlaMDI *mdi, VorlaApp *app);
// Shows the view (or none) in the window: title, child menu, activation.
void window_show_view(VorlaMDI *mdi, VorlaApp *app, GtkWidget *view);
// Lets a window on show grow to what it requests, after a view went in.
void window_fit(VorlaApp *app);
// The title of a window that shows a view of the child, in UTF-8: names
// and titles come in the locale's encoding, GTK 2 hands the window manager
// only UTF-8.
gchar *window_title(VorlaMDI *mdi, VorlaMDIChild *child);

// Copies of menu templates: arrays ended by an entry of type 0, with the
// sub-arrays of radio items and subtrees copied too (not those of
// library-catalogue subtrees, which stay the template's own).
VorlaUIInfo *ui_info_copy(const VorlaUIInfo *info);
void ui_info_free(VorlaUIInfo *info);
// Keeps a copy as the window's object data under key, freed when it is
// replaced or removed, or when the window goes (NULL removes it).
void set_window_copy(VorlaApp *app, const char *key, VorlaUIInfo *copy);

// The child menu of a window: the items of the active child go, and those
// of the view's child come.
void child_menu_remove(VorlaMDI *mdi, VorlaApp *app);
void child_menu_insert(VorlaMDI *mdi, VorlaApp *app, GtkWidget *view);

// The list of children in the menus of the windows.
void child_list_build(VorlaMDI *mdi, VorlaApp *app);
void child_list_insert(VorlaMDI *mdi, VorlaMDIChild *child);
void child_list_remove(VorlaMDI *mdi, VorlaMDIChild *child);

// Notebook mode: the window's notebook (its contents), and a view as its
// last page.
GtkWidget *notebook_new(VorlaMDI *mdi, VorlaApp *app);
void notebook_append_view(GtkWidget *notebook, GtkWidget *view);
// The view on the notebook's current page, or NULL without pages.
GtkWidget *notebook_current_view(GtkNotebook *notebook);

}  // namespace vorla::mdi

#endif
