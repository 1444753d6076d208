// The multiple-document interface: its children and windows, how views go
// into windows in each mode, which view is active, and the vetoable
// signals through which the application takes part.

#include "vorla-mdi.h"

#include <string.h>

#include <string>
#include <vector>

#include "mdi-private.h"
#include "vorla-check.h"
#include "vorla-destroy.h"
#include "vorla-guard.h"
#include "vorla-type-register.h"
#include "vorla-utf8-text.h"

namespace {

using namespace vorla::mdi;

// Object data of the interface's own: the delete handler of a window (it
// changes with the mode) and the watch on a child's destruction.
constexpr char kDeleteHandlerKey[] = "vorla-mdi-delete-handler";
constexpr char kChildWatchKey[] = "vorla-mdi-child-watch";

constexpr char kTitleSeparator[] = " - ";

enum {
  ADD_CHILD,
  REMOVE_CHILD,
  ADD_VIEW,
  REMOVE_VIEW,
  CHILD_CHANGED,
  VIEW_CHANGED,
  APP_CREATED,
  LAST_SIGNAL
};

guint klass_signals[LAST_SIGNAL] = {0};
GtkObjectClass *parent_class = nullptr;

#define CHECK_MDI(val)                        \
  vorla_return_val_if_fail(mdi != NULL, val); \
  vorla_return_val_if_fail(VORLA_IS_MDI(mdi), val)
#define CHECK_MDI_VOID()             \
  vorla_return_if_fail(mdi != NULL); \
  vorla_return_if_fail(VORLA_IS_MDI(mdi))
#define CHECK_CHILD(val)                        \
  vorla_return_val_if_fail(child != NULL, val); \
  vorla_return_val_if_fail(VORLA_IS_MDI_CHILD(child), val)
#define CHECK_CHILD_VOID()             \
  vorla_return_if_fail(child != NULL); \
  vorla_return_if_fail(VORLA_IS_MDI_CHILD(child))
#define CHECK_VIEW(val)                        \
  vorla_return_val_if_fail(view != NULL, val); \
  vorla_return_val_if_fail(GTK_IS_WIDGET(view), val)
#define CHECK_VIEW_VOID()             \
  vorla_return_if_fail(view != NULL); \
  vorla_return_if_fail(GTK_IS_WIDGET(view))

bool single_view_mode(const VorlaMDI *mdi) {
  return mdi->mode == VORLA_MDI_TOPLEVEL || mdi->mode == VORLA_MDI_MODAL;
}

// A program may hold its interface past its destroy, which took its
// children and let its windows go: it takes no new ones.
bool gone(VorlaMDI *mdi) { return vorla::destroyed(GTK_OBJECT(mdi)); }

bool last_window(const VorlaMDI *mdi) { return mdi->windows && !mdi->windows->next; }

VorlaMDIChildClass *child_class(VorlaMDIChild *child) {
  return VORLA_MDI_CHILD_CLASS(GTK_OBJECT_GET_CLASS(child));
}

struct SignalInfo {
  const char *name;
  glong class_offset;
  GType return_type;
  GType (*parameter_type)();
};

const SignalInfo signal_info[LAST_SIGNAL] = {
    {"add_child", G_STRUCT_OFFSET(VorlaMDIClass, add_child), G_TYPE_BOOLEAN,
     vorla_mdi_child_get_type},
    {"remove_child", G_STRUCT_OFFSET(VorlaMDIClass, remove_child), G_TYPE_BOOLEAN,
     vorla_mdi_child_get_type},
    {"add_view", G_STRUCT_OFFSET(VorlaMDIClass, add_view), G_TYPE_BOOLEAN, gtk_widget_get_type},
    {"remove_view", G_STRUCT_OFFSET(VorlaMDIClass, remove_view), G_TYPE_BOOLEAN,
     gtk_widget_get_type},
    {"child_changed", G_STRUCT_OFFSET(VorlaMDIClass, child_changed), G_TYPE_NONE,
     vorla_mdi_child_get_type},
    {"view_changed", G_STRUCT_OFFSET(VorlaMDIClass, view_changed), G_TYPE_NONE,
     gtk_widget_get_type},
    {"app_created", G_STRUCT_OFFSET(VorlaMDIClass, app_created), G_TYPE_NONE, vorla_app_get_type},
};

// A vetoable signal: handlers return FALSE to refuse. GLib 2 answers
// FALSE for a boolean signal that nothing handles, whatever the caller's
// variable held, so without a handler (or a class handler of a subclass)
// the action goes ahead without an emission.
gboolean ask(VorlaMDI *mdi, guint signal, gpointer argument) {
  gpointer class_slot =
      G_STRUCT_MEMBER(gpointer, GTK_OBJECT_GET_CLASS(mdi), signal_info[signal].class_offset);
  if (!class_slot && !g_signal_has_handler_pending(mdi, klass_signals[signal], 0, FALSE))
    return TRUE;
  gboolean allowed = TRUE;
  g_signal_emit(mdi, klass_signals[signal], 0, argument, &allowed);
  return allowed;
}

// The view a window shows: its contents in the single-view modes, the
// current page of its notebook in notebook mode.
GtkWidget *view_of_window(VorlaMDI *mdi, VorlaApp *app) {
  if (single_view_mode(mdi)) return app->contents;
  if (mdi->mode == VORLA_MDI_NOTEBOOK && app->contents && GTK_IS_NOTEBOOK(app->contents))
    return notebook_current_view(GTK_NOTEBOOK(app->contents));
  return nullptr;
}

void activate_view(VorlaMDI *mdi, GtkWidget *view) {
  if (view == mdi->active_view) return;
  VorlaMDIChild *previous_child = mdi->active_child;
  GtkWidget *previous_view = mdi->active_view;
  if (view) {
    mdi->active_child = vorla_mdi_get_child_from_view(view);
    if (VorlaApp *app = vorla_mdi_get_app_from_view(view)) mdi->active_window = app;
  } else {
    mdi->active_child = nullptr;
  }
  mdi->active_view = view;
  // A "child_changed" handler may close the document left, and its views
  // with it: they are held until "view_changed" has named the view left.
  vorla::Held held_child(previous_child), held_view(previous_view);
  if (mdi->active_child != previous_child)
    g_signal_emit(mdi, klass_signals[CHILD_CHANGED], 0, previous_child);
  g_signal_emit(mdi, klass_signals[VIEW_CHANGED], 0, previous_view);
}

gint toplevel_focus(GtkWidget *widget, GdkEventFocus *, VorlaMDI *mdi) {
  vorla_return_val_if_fail(VORLA_IS_APP(widget), FALSE);
  VorlaApp *app = VORLA_APP(widget);
  mdi->active_window = app;
  activate_view(mdi, view_of_window(mdi, app));
  return FALSE;
}

void window_destroyed(GtkObject *object, VorlaMDI *mdi) {
  VorlaApp *app = VORLA_APP(object);
  // However the window went, the interface no longer lists it.
  mdi->windows = g_list_remove(mdi->windows, app);
  if (mdi->active_window == app)
    mdi->active_window = mdi->windows ? VORLA_APP(mdi->windows->data) : nullptr;
  for (const char *key : {kMenubarInfoKey, kToolbarInfoKey, kChildMenuInfoKey})
    set_window_copy(app, key, nullptr);
}

// Closing the last window: every child goes, unless a handler refuses,
// then the window and, when nothing is registered, the interface: freed
// when the application never took it, as its windows are.
gint close_last_window(VorlaMDI *mdi, VorlaApp *app) {
  if (!vorla_mdi_remove_all(mdi, FALSE)) return TRUE;
  window_close(mdi, app);
  if (!mdi->registered) vorla::destroy_unowned(mdi);
  return FALSE;
}

// The closer of the toplevel and modal modes. A refused removal keeps the
// window; an empty window (from vorla_mdi_open_toplevel) just goes.
gint single_view_closer(GtkWidget *widget, GdkEventAny *, VorlaMDI *mdi) {
  VorlaApp *app = VORLA_APP(widget);
  if (last_window(mdi)) return close_last_window(mdi, app);
  GtkWidget *view = app->contents;
  if (!view) return FALSE;
  VorlaMDIChild *child = vorla_mdi_get_child_from_view(view);
  if (child && g_list_length(child->views) == 1) {
    if (!vorla_mdi_remove_child(mdi, child, FALSE)) return TRUE;
  } else if (!vorla_mdi_remove_view(mdi, view, FALSE)) {
    return TRUE;
  }
  return FALSE;
}

bool all_views_in(VorlaMDIChild *child, VorlaApp *app) {
  for (GList *l = child->views; l; l = l->next)
    if (vorla_mdi_get_app_from_view(GTK_WIDGET(l->data)) != app) return false;
  return true;
}

std::vector<GtkWidget *> pages_of(GtkNotebook *notebook) {
  std::vector<GtkWidget *> pages;
  for (gint i = 0, n = gtk_notebook_get_n_pages(notebook); i < n; ++i)
    pages.push_back(gtk_notebook_get_nth_page(notebook, i));
  return pages;
}

// The closer of notebook mode: the documents that live only in this
// window must all agree to go before any page goes.
gint notebook_closer(GtkWidget *widget, GdkEventAny *, VorlaMDI *mdi) try {
  VorlaApp *app = VORLA_APP(widget);
  if (last_window(mdi)) return close_last_window(mdi, app);
  if (!app->contents || !GTK_IS_NOTEBOOK(app->contents)) return FALSE;
  GtkNotebook *notebook = GTK_NOTEBOOK(app->contents);
  // The last page takes the window (and its notebook) with it, and a
  // handler that ends a document itself takes its pages.
  vorla::Held held(notebook);
  for (GtkWidget *view : pages_of(notebook)) {
    if (gtk_notebook_page_num(notebook, view) < 0) continue;
    VorlaMDIChild *child = vorla_mdi_get_child_from_view(view);
    if (child && all_views_in(child, app) && !ask(mdi, REMOVE_CHILD, child)) return TRUE;
  }
  for (GtkWidget *view : pages_of(notebook)) {
    VorlaMDIChild *child = vorla_mdi_get_child_from_view(view);
    if (child && g_list_length(child->views) == 1)
      vorla_mdi_remove_child(mdi, child, TRUE);
    else
      vorla_mdi_remove_view(mdi, view, TRUE);
  }
  return FALSE;
} catch (...) {
  return vorla::caught(__func__, FALSE);
}

void connect_delete_handler(VorlaMDI *mdi, VorlaApp *app) {
  gulong old = GPOINTER_TO_UINT(gtk_object_get_data(GTK_OBJECT(app), kDeleteHandlerKey));
  if (old) g_signal_handler_disconnect(app, old);
  gulong id = 0;
  if (mdi->mode == VORLA_MDI_NOTEBOOK)
    id = g_signal_connect(app, "delete_event", G_CALLBACK(notebook_closer), mdi);
  else if (single_view_mode(mdi))
    id = g_signal_connect(app, "delete_event", G_CALLBACK(single_view_closer), mdi);
  gtk_object_set_data(GTK_OBJECT(app), kDeleteHandlerKey, GUINT_TO_POINTER(id));
}

// Step 5 of adding a view: the view goes into the active window as the
// mode has it.
void place_view(VorlaMDI *mdi, GtkWidget *view) {
  if (!mdi->active_window) {
    window_new(mdi, nullptr);
    gtk_widget_show(GTK_WIDGET(mdi->active_window));
  }
  VorlaApp *app = mdi->active_window;
  switch (mdi->mode) {
    case VORLA_MDI_NOTEBOOK: {
      GtkWidget *notebook = app->contents ? app->contents : notebook_new(mdi, app);
      notebook_append_view(notebook, view);
      break;
    }
    case VORLA_MDI_TOPLEVEL:
      if (app->contents) {
        app = window_clone(mdi, app);
        // An "app_created" handler may have destroyed the interface.
        if (gone(mdi)) return;
      }
      vorla_app_set_contents(app, view);
      window_show_view(mdi, app, view);
      if (!GTK_WIDGET_VISIBLE(app)) gtk_widget_show(GTK_WIDGET(app));
      break;
    case VORLA_MDI_MODAL:
      if (app->contents) {
        vorla_mdi_remove_view(mdi, app->contents, TRUE);
        app->contents = nullptr;
      }
      vorla_app_set_contents(app, view);
      window_show_view(mdi, app, view);
      break;
    default: break;
  }
  window_fit(vorla_mdi_get_app_from_view(view));
}

gint add_view(VorlaMDI *mdi, VorlaMDIChild *child, bool in_new_window) {
  if (gone(mdi)) return FALSE;
  vorla::Held held_mdi(mdi);
  GtkWidget *view = nullptr;
  bool reused = false;
  if (mdi->mode == VORLA_MDI_MODAL && child->views) {
    view = GTK_WIDGET(child->views->data);
    reused = true;
    // Only a view on show makes its child active: the last child signalled
    // stays named after its view has left the window.
    if (child == vorla_mdi_get_active_child(mdi)) return TRUE;
  } else {
    view = vorla_mdi_child_add_view(child);
  }
  if (!view) return FALSE;
  // A handler may end the document (and with it the new view) and answer
  // either way: both are held until this call is done, and a document
  // that has left its interface, or a view it no longer lists, is not
  // shown.
  vorla::Held held_child(child), held_view(view);
  GtkObject *holder = child->parent;
  if (!ask(mdi, ADD_VIEW, view) || child->parent != holder || !g_list_find(child->views, view)) {
    // A new view goes again; one the child kept hidden stays its own.
    if (!reused) vorla_mdi_child_remove_view(child, view);
    return FALSE;
  }
  if (in_new_window) {
    vorla_mdi_open_toplevel(mdi);
  } else if (!mdi->active_window) {
    window_new(mdi, nullptr);
    if (!gone(mdi)) gtk_widget_show(GTK_WIDGET(mdi->active_window));
  }
  // An "app_created" handler may destroy the interface, and let the
  // document go, while a window is made for the view: a new view goes
  // again, and the window stays as the interface's others do.
  if (!gone(mdi)) place_view(mdi, view);
  if (gone(mdi)) {
    if (!reused) vorla_mdi_child_remove_view(child, view);
    return FALSE;
  }
  // The interface's reference; a reused view of modal mode holds it still.
  if (!reused) g_object_ref(view);
  gtk_widget_show(view);
  return TRUE;
}

// A child leaves the interface with all its views; the interface's
// reference goes last.
void take_child_out(VorlaMDI *mdi, VorlaMDIChild *child) {
  gulong watch = GPOINTER_TO_UINT(gtk_object_get_data(GTK_OBJECT(child), kChildWatchKey));
  gtk_object_set_data(GTK_OBJECT(child), kChildWatchKey, nullptr);
  if (watch) g_signal_handler_disconnect(child, watch);
  for (GList *l = child->views; l;) {
    GtkWidget *view = GTK_WIDGET(l->data);
    l = l->next;
    vorla_mdi_remove_view(mdi, view, TRUE);
  }
  mdi->children = g_list_remove(mdi->children, child);
  child_list_remove(mdi, child);
  if (mdi->active_child == child) mdi->active_child = nullptr;
  // A view that had no window left (its window was destroyed under it)
  // is still the child's and goes with it: it is no longer active.
  if (mdi->active_view && g_list_find(child->views, mdi->active_view)) mdi->active_view = nullptr;
  child->parent = nullptr;
  g_object_unref(child);
}

// A child that the application destroys while the interface holds it
// leaves the interface first, so that nothing keeps a pointer to it.
void child_destroyed(GtkObject *object, VorlaMDI *mdi) try {
  take_child_out(mdi, VORLA_MDI_CHILD(object));
} catch (...) {
  vorla::caught(__func__);
}

// The interface's windows stay when it goes, but no longer report to it.
void forget_window(VorlaMDI *mdi, VorlaApp *app) {
  if (app->contents) g_signal_handlers_disconnect_by_data(app->contents, mdi);
  g_signal_handlers_disconnect_by_data(app, mdi);
  gtk_object_set_data(GTK_OBJECT(app), kDeleteHandlerKey, nullptr);
}

void vorla_mdi_class_init(VorlaMDIClass *klass);
void vorla_mdi_init(VorlaMDI *mdi);
void vorla_mdi_destroy(GtkObject *object);
void vorla_mdi_finalize(GObject *object);

}  // namespace

VORLA_DEFINE_TYPE(vorla_mdi_get_type, VorlaMDI, VorlaMDIClass, GTK_TYPE_OBJECT,
                  vorla_mdi_class_init, vorla_mdi_init)

namespace {

void vorla_mdi_class_init(VorlaMDIClass *klass) {
  parent_class = static_cast<GtkObjectClass *>(gtk_type_class(GTK_TYPE_OBJECT));
  GType type = G_TYPE_FROM_CLASS(klass);
  for (int i = 0; i < LAST_SIGNAL; ++i)
    klass_signals[i] = g_signal_new(
        signal_info[i].name, type, G_SIGNAL_RUN_LAST, signal_info[i].class_offset, nullptr, nullptr,
        g_cclosure_marshal_generic, signal_info[i].return_type, 1, signal_info[i].parameter_type());

  klass->add_child = nullptr;
  klass->remove_child = nullptr;
  klass->add_view = nullptr;
  klass->remove_view = nullptr;
  klass->child_changed = nullptr;
  klass->view_changed = nullptr;
  klass->app_created = nullptr;
  GTK_OBJECT_CLASS(klass)->destroy = vorla_mdi_destroy;
  G_OBJECT_CLASS(klass)->finalize = vorla_mdi_finalize;
}

void vorla_mdi_init(VorlaMDI *mdi) {
  mdi->mode = vorla_preferences_get_mdi_mode();
  mdi->tab_pos = vorla_preferences_get_mdi_tab_pos();
}

// Runs again, on an interface without children or windows, when GTK 2
// destroys it a second time.
void vorla_mdi_destroy(GtkObject *object) {
  vorla_return_if_fail(object != NULL);
  vorla_return_if_fail(VORLA_IS_MDI (object));
  VorlaMDI *mdi = VORLA_MDI(object);
  vorla::first_destroy(object);
  vorla_mdi_remove_all(mdi, TRUE);
  for (GList *l = mdi->windows; l; l = l->next) forget_window(mdi, VORLA_APP(l->data));
  vorla::clear(mdi->windows, g_list_free);
  vorla::clear(mdi->registered, g_slist_free);
  mdi->active_window = nullptr;
  mdi->active_view = nullptr;
  mdi->active_child = nullptr;
  vorla::chain_destroy(parent_class, object);
}

void vorla_mdi_finalize(GObject *object) {
  vorla_return_if_fail(object != NULL);
  vorla_return_if_fail(VORLA_IS_MDI(object));
  VorlaMDI *mdi = VORLA_MDI(object);
  vorla::clear(mdi->child_menu_path, g_free);
  vorla::clear(mdi->child_list_path, g_free);
  vorla::clear(mdi->appname, g_free);
  vorla::clear(mdi->title, g_free);
  G_OBJECT_CLASS(parent_class)->finalize(object);
}

}  // namespace

namespace vorla::mdi {

// An interface made by type alone has no application name: its windows
// are made by type as well, titled as vorla_app_new titles them.
VorlaApp *window_new(VorlaMDI *mdi, const gchar *layout_string) {
  VorlaApp *app;
  if (mdi->appname) {
    app = VORLA_APP(vorla_app_new(mdi->appname, mdi->title));
  } else {
    app = VORLA_APP(gtk_widget_new(vorla_app_get_type(), nullptr));
    if (mdi->title) gtk_window_set_title(GTK_WINDOW(app), vorla::utf8_text(mdi->title).c_str());
  }
  // The interface saves the windows' layouts with its own state.
  vorla_app_enable_layout_config(app, FALSE);
  gtk_window_set_wmclass(GTK_WINDOW(app), mdi->appname, mdi->appname);
  gtk_window_set_policy(GTK_WINDOW(app), TRUE, TRUE, FALSE);
  mdi->windows = g_list_append(mdi->windows, app);
  connect_delete_handler(mdi, app);
  g_signal_connect(app, "focus_in_event", G_CALLBACK(toplevel_focus), mdi);
  g_signal_connect(app, "destroy", G_CALLBACK(window_destroyed), mdi);
  if (mdi->menu_template) {
    if (VorlaUIInfo *copy = ui_info_copy(mdi->menu_template)) {
      vorla_app_create_menus_with_data(app, copy, mdi);
      set_window_copy(app, kMenubarInfoKey, copy);
    }
  }
  if (mdi->toolbar_template) {
    if (VorlaUIInfo *copy = ui_info_copy(mdi->toolbar_template)) {
      vorla_app_create_toolbar_with_data(app, copy, mdi);
      set_window_copy(app, kToolbarInfoKey, copy);
    }
  }
  mdi->active_window = app;
  mdi->active_child = nullptr;
  mdi->active_view = nullptr;
  g_signal_emit(mdi, klass_signals[APP_CREATED], 0, app);
  child_list_build(mdi, app);
  if (layout_string && app->layout) vorla_dock_layout_parse_string(app->layout, layout_string);
  return app;
}

VorlaApp *window_clone(VorlaMDI *mdi, VorlaApp *source) {
  gchar *layout_string = nullptr;
  if (source) {
    VorlaDockLayout *layout = vorla_dock_get_layout(vorla_app_get_dock(source));
    layout_string = vorla_dock_layout_create_string(layout);
    g_object_unref(layout);
  }
  VorlaApp *app = window_new(mdi, layout_string);
  g_free(layout_string);
  return app;
}

void window_close(VorlaMDI *mdi, VorlaApp *app) {
  mdi->windows = g_list_remove(mdi->windows, app);
  gtk_widget_destroy(GTK_WIDGET(app));
}

// GTK 2 keeps a window that is on show at its size when its request
// grows, as long as the window may shrink below its request (as these
// may): without this a window shown before its first view would stay too
// small to show it.
void window_fit(VorlaApp *app) {
  if (!app || !GTK_WIDGET_VISIBLE(app)) return;
  GtkRequisition request;
  gtk_widget_size_request(GTK_WIDGET(app), &request);
  gint width, height;
  gtk_window_get_size(GTK_WINDOW(app), &width, &height);
  if (request.width > width || request.height > height)
    gtk_window_resize(GTK_WINDOW(app), MAX(width, request.width), MAX(height, request.height));
}

gchar *window_title(VorlaMDI *mdi, VorlaMDIChild *child) {
  std::string title = std::string(child->name ? child->name : "") + kTitleSeparator +
                      (mdi->title ? mdi->title : "");
  return g_strdup(vorla::utf8_text(title).c_str());
}

void window_show_view(VorlaMDI *mdi, VorlaApp *app, GtkWidget *view) {
  child_menu_remove(mdi, app);
  VorlaMDIChild *child = view ? vorla_mdi_get_child_from_view(view) : nullptr;
  if (child && single_view_mode(mdi)) {
    gchar *title = window_title(mdi, child);
    gtk_window_set_title(GTK_WINDOW(app), title);
    g_free(title);
  } else {
    // Without a title of its own the window's title is emptied: GDK
    // refuses no title for a window on the screen.
    gtk_window_set_title(GTK_WINDOW(app), vorla::utf8_text(mdi->title ? mdi->title : "").c_str());
  }
  child_menu_insert(mdi, app, child ? view : nullptr);
  activate_view(mdi, view);
}

}  // namespace vorla::mdi

GtkObject *vorla_mdi_new(const gchar *appname, const gchar *title) {
  VorlaMDI *mdi = VORLA_MDI(gtk_type_new(vorla_mdi_get_type()));
  mdi->appname = g_strdup(appname);
  mdi->title = g_strdup(title);
  return GTK_OBJECT(mdi);
}

void vorla_mdi_set_mode(VorlaMDI *mdi, VorlaMDIMode mode) try {
  CHECK_MDI_VOID();
  const bool had_windows = mdi->windows != nullptr;
  if (mode == VORLA_MDI_DEFAULT_MODE) mode = vorla_preferences_get_mdi_mode();
  // Placing the views makes each active in turn: the view active at the
  // start is the one that counts.
  GtkWidget *was_active = mdi->active_view;
  // A view that was never allocated has no size worth keeping.
  const bool keep_size =
      was_active && was_active->allocation.width > 1 && was_active->allocation.height > 1;
  const gint width = keep_size ? was_active->allocation.width : 0;
  const gint height = keep_size ? was_active->allocation.height : 0;

  // Every view leaves its window; a modal interface keeps the active one.
  for (GList *c = mdi->children; c; c = c->next) {
    VorlaMDIChild *child = VORLA_MDI_CHILD(c->data);
    for (GList *v = child->views; v;) {
      GtkWidget *view = GTK_WIDGET(v->data);
      v = v->next;
      if (GtkWidget *parent = view->parent) {
        if (single_view_mode(mdi))
          if (VorlaApp *app = vorla_mdi_get_app_from_view(view)) app->contents = nullptr;
        // A page that leaves its notebook makes the next one current; the
        // interface does not follow it, so the active view, child and
        // window stay as they were, and no view about to go becomes active.
        g_signal_handlers_block_matched(parent, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, mdi);
        gtk_container_remove(GTK_CONTAINER(parent), view);
        g_signal_handlers_unblock_matched(parent, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, mdi);
      }
      if (mode == VORLA_MDI_MODAL && view != was_active) vorla_mdi_child_remove_view(child, view);
    }
  }

  // One window stays: the active one.
  VorlaApp *kept = mdi->active_window;
  GList *others = g_list_copy(mdi->windows);
  others = g_list_remove(others, kept);
  vorla::clear(mdi->windows, g_list_free);
  if (kept) mdi->windows = g_list_append(nullptr, kept);
  for (GList *l = others; l; l = l->next) gtk_widget_destroy(GTK_WIDGET(l->data));
  g_list_free(others);
  if (kept) {
    if (mdi->mode == VORLA_MDI_NOTEBOOK && kept->contents)
      gtk_container_remove(GTK_CONTAINER(kept->dock), kept->contents);
    kept->contents = nullptr;
  }

  mdi->mode = mode;
  if (kept) {
    connect_delete_handler(mdi, kept);
    if (mode == VORLA_MDI_NOTEBOOK) notebook_new(mdi, kept);
  }

  for (GList *c = mdi->children; c; c = c->next) {
    VorlaMDIChild *child = VORLA_MDI_CHILD(c->data);
    for (GList *v = child->views; v;) {
      GtkWidget *view = GTK_WIDGET(v->data);
      v = v->next;
      if (keep_size) gtk_widget_set_usize(view, width, height);
      if (mode == VORLA_MDI_MODAL) mdi->active_view = view;
      place_view(mdi, view);
      gtk_widget_show(GTK_WIDGET(mdi->active_window));
    }
  }
  // Placing each view made it the active one in turn: the view that was
  // active before the change is again.
  if (was_active && was_active->parent) vorla_mdi_set_active_view(mdi, was_active);

  if (had_windows && !mdi->active_window) vorla_mdi_open_toplevel(mdi);
} catch (...) {
  vorla::caught(__func__);
}

void vorla_mdi_set_menubar_template(VorlaMDI *mdi, VorlaUIInfo *menu_tmpl) {
  CHECK_MDI_VOID();
  mdi->menu_template = menu_tmpl;
}

void vorla_mdi_set_toolbar_template(VorlaMDI *mdi, VorlaUIInfo *tbar_tmpl) {
  CHECK_MDI_VOID();
  mdi->toolbar_template = tbar_tmpl;
}

void vorla_mdi_set_child_menu_path(VorlaMDI *mdi, const gchar *path) {
  CHECK_MDI_VOID();
  gchar *old = mdi->child_menu_path;
  mdi->child_menu_path = g_strdup(path);
  g_free(old);
}

void vorla_mdi_set_child_list_path(VorlaMDI *mdi, const gchar *path) {
  CHECK_MDI_VOID();
  gchar *old = mdi->child_list_path;
  mdi->child_list_path = g_strdup(path);
  g_free(old);
}

gint vorla_mdi_add_child(VorlaMDI *mdi, VorlaMDIChild *child) {
  CHECK_MDI(FALSE);
  CHECK_CHILD(FALSE);
  // The interface's hold is the child's one reference, taken once: a child
  // added again would be counted, listed and let go twice.
  vorla_return_val_if_fail(child->parent == NULL, FALSE);
  if (gone(mdi)) return FALSE;
  // A handler may destroy the interface and let the addition go on.
  vorla::Held held(mdi);
  if (!ask(mdi, ADD_CHILD, child) || gone(mdi)) return FALSE;
  // A new child is floating: its one reference becomes the interface's.
  g_object_ref_sink(child);
  child->parent = GTK_OBJECT(mdi);
  mdi->children = g_list_append(mdi->children, child);
  gulong watch = g_signal_connect(child, "destroy", G_CALLBACK(child_destroyed), mdi);
  gtk_object_set_data(GTK_OBJECT(child), kChildWatchKey, GUINT_TO_POINTER(watch));
  child_list_insert(mdi, child);
  return TRUE;
}

gint vorla_mdi_remove_child(VorlaMDI *mdi, VorlaMDIChild *child, gint force) try {
  CHECK_MDI(FALSE);
  CHECK_CHILD(FALSE);
  // Only the interface's own reference may be dropped.
  if (!g_list_find(mdi->children, child)) return FALSE;
  if (!force) {
    // A handler may end the child itself and let the removal go on: then
    // nothing is left to take out.
    vorla::Held held(child);
    if (!ask(mdi, REMOVE_CHILD, child)) return FALSE;
    if (!g_list_find(mdi->children, child)) return TRUE;
  }
  take_child_out(mdi, child);
  return TRUE;
} catch (...) {
  return vorla::caught(__func__, FALSE);
}

gint vorla_mdi_remove_all(VorlaMDI *mdi, gint force) try {
  CHECK_MDI(FALSE);
  if (!force) {
    // The children as they were when asking began, held while they are
    // asked: a handler may end one of them itself.
    std::vector<gpointer> asked;
    for (GList *l = mdi->children; l; l = l->next) asked.push_back(g_object_ref(l->data));
    bool allowed = true;
    for (gpointer child : asked)
      if (allowed && g_list_find(mdi->children, child)) allowed = ask(mdi, REMOVE_CHILD, child);
    for (gpointer child : asked) g_object_unref(child);
    if (!allowed) return FALSE;
  }
  while (mdi->children) take_child_out(mdi, VORLA_MDI_CHILD(mdi->children->data));
  return TRUE;
} catch (...) {
  return vorla::caught(__func__, FALSE);
}

gint vorla_mdi_add_view(VorlaMDI *mdi, VorlaMDIChild *child) try {
  CHECK_MDI(FALSE);
  CHECK_CHILD(FALSE);
  return add_view(mdi, child, false);
} catch (...) {
  return vorla::caught(__func__, FALSE);
}

gint vorla_mdi_add_toplevel_view(VorlaMDI *mdi, VorlaMDIChild *child) try {
  CHECK_MDI(FALSE);
  CHECK_CHILD(FALSE);
  return add_view(mdi, child, true);
} catch (...) {
  return vorla::caught(__func__, FALSE);
}

gint vorla_mdi_remove_view(VorlaMDI *mdi, GtkWidget *view, gint force) try {
  CHECK_MDI(FALSE);
  CHECK_VIEW(FALSE);
  GtkWidget *parent = view->parent;
  VorlaApp *app = parent ? vorla_mdi_get_app_from_view(view) : nullptr;
  // A handler may end the view itself, which takes it out of its window,
  // and let the removal go on: the window it left and the child's list are
  // then seen to as for a view taken out here. The view and what it was in
  // are held until this is done.
  VorlaMDIChild *child = vorla_mdi_get_child_from_view(view);
  // A handler may also end the view's whole document: the child's list is
  // then empty, and is asked.
  vorla::Held held_view(view), held_parent(parent), held_app(app), held_child(child);
  if (!force) {
    if (!ask(mdi, REMOVE_VIEW, view)) return FALSE;
    if (view->parent) {
      parent = view->parent;
      app = vorla_mdi_get_app_from_view(view);
    } else if (app && (!g_list_find(mdi->windows, app) ||
                       (app->contents && app->contents != view && app->contents != parent))) {
      // The handler changed the mode, which took the view out and closed
      // its window or gave it other contents: the window is no longer the
      // view's to empty.
      app = nullptr;
    }
  }
  if (!parent) return TRUE;
  if (view->parent == parent) gtk_container_remove(GTK_CONTAINER(parent), view);
  if (view == mdi->active_view) mdi->active_view = nullptr;
  if (app) {
    bool emptied = true;
    if (single_view_mode(mdi))
      app->contents = nullptr;
    else if (mdi->mode == VORLA_MDI_NOTEBOOK && GTK_IS_NOTEBOOK(parent))
      // GTK 2 emits no "switch-page" when the last page goes.
      emptied = gtk_notebook_get_n_pages(GTK_NOTEBOOK(parent)) == 0;
    else
      emptied = false;
    if (emptied) {
      if (last_window(mdi))
        window_show_view(mdi, app, nullptr);
      else
        window_close(mdi, app);
    }
  }
  if (mdi->mode != VORLA_MDI_MODAL && child) vorla_mdi_child_remove_view(child, view);
  return TRUE;
} catch (...) {
  return vorla::caught(__func__, FALSE);
}

GtkWidget *vorla_mdi_get_active_view(VorlaMDI *mdi) {
  CHECK_MDI(NULL);
  return mdi->active_view;
}

void vorla_mdi_set_active_view(VorlaMDI *mdi, GtkWidget *view) try {
  CHECK_MDI_VOID();
  CHECK_VIEW_VOID();
  if (mdi->mode == VORLA_MDI_NOTEBOOK && view->parent && GTK_IS_NOTEBOOK(view->parent)) {
    GtkNotebook *notebook = GTK_NOTEBOOK(view->parent);
    gint page = gtk_notebook_page_num(notebook, view);
    if (page != gtk_notebook_get_current_page(notebook))
      gtk_notebook_set_current_page(notebook, page);
  } else if (mdi->mode == VORLA_MDI_MODAL && mdi->active_window &&
             mdi->active_window->contents != view) {
    VorlaApp *app = mdi->active_window;
    if (app->contents) {
      vorla_mdi_remove_view(mdi, app->contents, TRUE);
      app->contents = nullptr;
    }
    vorla_app_set_contents(app, view);
    window_show_view(mdi, app, view);
    window_fit(app);
  }
  VorlaApp *window = vorla_mdi_get_app_from_view(view);
  if (window && GTK_WIDGET(window)->window) gdk_window_raise(GTK_WIDGET(window)->window);
  activate_view(mdi, view);
} catch (...) {
  vorla::caught(__func__);
}

VorlaMDIChild *vorla_mdi_get_active_child(VorlaMDI *mdi) {
  CHECK_MDI(NULL);
  return mdi->active_view ? vorla_mdi_get_child_from_view(mdi->active_view) : nullptr;
}

VorlaApp *vorla_mdi_get_active_window(VorlaMDI *mdi) {
  CHECK_MDI(NULL);
  return mdi->active_window;
}

void vorla_mdi_open_toplevel(VorlaMDI *mdi) {
  CHECK_MDI_VOID();
  if (gone(mdi)) return;
  if (mdi->mode == VORLA_MDI_MODAL && mdi->windows) return;
  VorlaApp *app = window_clone(mdi, mdi->active_window);
  if (gone(mdi)) return;  // an "app_created" handler destroyed the interface
  if (mdi->mode == VORLA_MDI_NOTEBOOK) notebook_new(mdi, app);
  gtk_widget_show(GTK_WIDGET(app));
}

void vorla_mdi_update_child(VorlaMDI *mdi, VorlaMDIChild *child) {
  CHECK_MDI_VOID();
  CHECK_CHILD_VOID();
  for (GList *l = child->views; l; l = l->next) {
    GtkWidget *view = GTK_WIDGET(l->data);
    if (single_view_mode(mdi)) {
      if (VorlaApp *app = vorla_mdi_get_app_from_view(view)) {
        gchar *title = window_title(mdi, child);
        gtk_window_set_title(GTK_WINDOW(app), title);
        g_free(title);
      }
    } else if (mdi->mode == VORLA_MDI_NOTEBOOK && view->parent && GTK_IS_NOTEBOOK(view->parent)) {
      GtkNotebook *notebook = GTK_NOTEBOOK(view->parent);
      GtkWidget *old = gtk_notebook_get_tab_label(notebook, view);
      GtkWidget *label = child_class(child)->set_label(child, old, nullptr);
      if (label != old) {
        gtk_widget_show(label);
        gtk_notebook_set_tab_label(notebook, view, label);
      }
    }
  }
}

VorlaMDIChild *vorla_mdi_find_child(VorlaMDI *mdi, const gchar *name) {
  CHECK_MDI(NULL);
  for (GList *l = mdi->children; l; l = l->next) {
    VorlaMDIChild *child = VORLA_MDI_CHILD(l->data);
    if (child->name && name && strcmp(child->name, name) == 0) return child;
  }
  return nullptr;
}

void vorla_mdi_register(VorlaMDI *mdi, GtkObject *object) {
  if (!g_slist_find(mdi->registered, object))
    mdi->registered = g_slist_append(mdi->registered, object);
}

void vorla_mdi_unregister(VorlaMDI *mdi, GtkObject *object) {
  mdi->registered = g_slist_remove(mdi->registered, object);
}

VorlaMDIChild *vorla_mdi_get_child_from_view(GtkWidget *view) {
  return static_cast<VorlaMDIChild *>(gtk_object_get_data(GTK_OBJECT(view), kChildKey));
}

VorlaApp *vorla_mdi_get_app_from_view(GtkWidget *view) {
  GtkWidget *top = gtk_widget_get_toplevel(view);
  return VORLA_IS_APP(top) ? VORLA_APP(top) : nullptr;
}

GtkWidget *vorla_mdi_get_view_from_window(VorlaMDI *mdi, VorlaApp *app) {
  CHECK_MDI(NULL);
  vorla_return_val_if_fail(app != NULL, NULL);
  vorla_return_val_if_fail(VORLA_IS_APP(app), NULL);
  return view_of_window(mdi, app);
}

VorlaUIInfo *vorla_mdi_get_menubar_info(VorlaApp *app) {
  return static_cast<VorlaUIInfo *>(gtk_object_get_data(GTK_OBJECT(app), kMenubarInfoKey));
}

VorlaUIInfo *vorla_mdi_get_toolbar_info(VorlaApp *app) {
  return static_cast<VorlaUIInfo *>(gtk_object_get_data(GTK_OBJECT(app), kToolbarInfoKey));
}

VorlaUIInfo *vorla_mdi_get_child_menu_info(VorlaApp *app) {
  return static_cast<VorlaUIInfo *>(gtk_object_get_data(GTK_OBJECT(app), kChildMenuInfoKey));
}
