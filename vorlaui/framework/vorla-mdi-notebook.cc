// The notebooks of notebook mode: one per window, a page per view, and
// tabs that are dragged with button 1 to another window or out into a new
// one.

#include "mdi-private.h"

#include "vorla-guard.h"
#include "vorla-pointer-grab.h"

namespace {

using namespace vorla::mdi;

VorlaMDIChildClass *child_class(VorlaMDIChild *child) {
  return VORLA_MDI_CHILD_CLASS(GTK_OBJECT_GET_CLASS(child));
}

// GtkNotebook has no GDK window of its own in GTK 2: its tabs are on an
// input window whose user data is the notebook. Events that come from the
// pages have the pages' windows.
bool on_notebook_window(GtkWidget *notebook, GdkWindow *window) {
  gpointer owner = nullptr;
  if (window) gdk_window_get_user_data(window, &owner);
  return owner == notebook;
}

// Ends the drag's pointer grab, which is held on the notebook's display.
void ungrab_pointer(GtkWidget *notebook) {
  gdk_display_pointer_ungrab(gtk_widget_get_display(notebook), GDK_CURRENT_TIME);
}

VorlaApp *window_of(GtkWidget *notebook) {
  GtkWidget *top = gtk_widget_get_toplevel(notebook);
  return VORLA_IS_APP(top) ? VORLA_APP(top) : nullptr;
}

void notebook_switch_page(GtkNotebook *notebook, gpointer, guint page_num, VorlaMDI *mdi) try {
  VorlaApp *app = window_of(GTK_WIDGET(notebook));
  if (!app) return;
  GtkWidget *view = gtk_notebook_get_nth_page(notebook, static_cast<gint>(page_num));
  if (!view)
    window_show_view(mdi, app, nullptr);
  else if (view != mdi->active_view)
    window_show_view(mdi, app, view);
} catch (...) {
  vorla::caught(__func__);
}

const char kDraggedKey[] = "vorla-mdi-dragged-page";

gint notebook_motion(GtkWidget *notebook, GdkEventMotion *event, VorlaMDI *mdi) {
  if (!on_notebook_window(notebook, event->window)) return FALSE;
  mdi->flags |= kInDrag;
  // The page the drag takes, which is the current one: a removal of it
  // ends the drag (the notebook forgets it then).
  g_object_set_data(G_OBJECT(notebook), kDraggedKey,
                    gtk_notebook_get_nth_page(GTK_NOTEBOOK(notebook), gtk_notebook_get_current_page(
                                                                          GTK_NOTEBOOK(notebook))));
  gtk_grab_add(notebook);
  // The drag cursor, of the notebook's display.
  GdkCursor *cursor = gdk_cursor_new_for_display(gtk_widget_get_display(notebook), GDK_HAND2);
  gdk_pointer_grab(event->window, FALSE,
                   static_cast<GdkEventMask>(GDK_POINTER_MOTION_MASK | GDK_BUTTON_RELEASE_MASK),
                   nullptr, cursor, GDK_CURRENT_TIME);
  gdk_cursor_unref(cursor);
  if (mdi->motion_handler_id) g_signal_handler_disconnect(notebook, mdi->motion_handler_id);
  mdi->motion_handler_id = 0;
  return FALSE;
}

gint notebook_button_press(GtkWidget *notebook, GdkEventButton *event, VorlaMDI *mdi) {
  if (event->type == GDK_BUTTON_PRESS && event->button == 1 &&
      on_notebook_window(notebook, event->window) && !mdi->motion_handler_id)
    mdi->motion_handler_id =
        g_signal_connect(notebook, "motion_notify_event", G_CALLBACK(notebook_motion), mdi);
  return FALSE;
}

// The current page of the source goes to the end of the target's notebook.
void move_current_page(GtkNotebook *source, GtkWidget *target) {
  GtkWidget *view = notebook_current_view(source);
  if (!view) return;
  g_object_ref(view);
  gtk_container_remove(GTK_CONTAINER(source), view);
  notebook_append_view(target, view);
  g_object_unref(view);
}

void drop_tab(VorlaMDI *mdi, GtkNotebook *source, GdkWindow *under) {
  VorlaApp *from = window_of(GTK_WIDGET(source));
  if (!from) return;
  VorlaApp *target = nullptr;
  for (GList *l = mdi->windows; l && !target; l = l->next)
    if (under && GTK_WIDGET(l->data)->window == under) target = VORLA_APP(l->data);

  if (target) {
    if (target->contents == GTK_WIDGET(source)) return;
    GtkWidget *notebook = target->contents ? target->contents : notebook_new(mdi, target);
    move_current_page(source, notebook);
    window_fit(target);
    gdk_window_raise(GTK_WIDGET(target)->window);
    if (gtk_notebook_get_n_pages(source) == 0) {
      mdi->active_window = target;
      window_close(mdi, from);
    }
    return;
  }

  // Out of every window: a new window for the page, unless it is the only
  // one of its notebook.
  if (gtk_notebook_get_n_pages(source) == 1) return;
  GtkWidget *view = notebook_current_view(source);
  if (!view) return;
  gint width = view->allocation.width, height = view->allocation.height;
  VorlaApp *app = window_clone(mdi, from);
  GtkWidget *notebook = notebook_new(mdi, app);
  move_current_page(source, notebook);
  // It opens at the pointer: on the screen where the pointer dropped it.
  GdkScreen *screen = nullptr;
  gdk_display_get_pointer(gtk_widget_get_display(GTK_WIDGET(source)), &screen, nullptr, nullptr,
                          nullptr);
  if (screen) gtk_window_set_screen(GTK_WINDOW(app), screen);
  gtk_window_set_position(GTK_WINDOW(app), GTK_WIN_POS_MOUSE);
  gtk_widget_set_usize(view, width, height);
  if (!GTK_WIDGET_VISIBLE(app)) gtk_widget_show(GTK_WIDGET(app));
}

gint notebook_button_release(GtkWidget *notebook, GdkEventButton *event, VorlaMDI *mdi) {
  if (mdi->motion_handler_id) {
    g_signal_handler_disconnect(notebook, mdi->motion_handler_id);
    mdi->motion_handler_id = 0;
  }
  if (event->button != 1 || !on_notebook_window(notebook, event->window) || !(mdi->flags & kInDrag))
    return FALSE;
  mdi->flags &= ~kInDrag;
  g_object_set_data(G_OBJECT(notebook), kDraggedKey, nullptr);
  ungrab_pointer(notebook);
  gtk_grab_remove(notebook);
  GdkWindow *under =
      gdk_display_get_window_at_pointer(gtk_widget_get_display(notebook), nullptr, nullptr);
  if (under) under = gdk_window_get_toplevel(under);
  drop_tab(mdi, GTK_NOTEBOOK(notebook), under);
  // A notebook whose last page went has gone with its window: GTK 2's own
  // release handler, which runs after this one, must not reach it.
  return notebook->parent == nullptr;
}

// A notebook that goes or is hidden while button 1 is down on a tab (or
// while its tab is dragged) takes the press with it: the release comes to
// no tab of it, and the next notebook pressed starts a drag of its own.
// The drag is this notebook's while it holds the GTK grab or the pointer
// grab is on its tabs' window; a pointer grab that a popup menu took
// meanwhile stays with the menu.
void end_press(GtkWidget *notebook, VorlaMDI *mdi) {
  if (mdi->motion_handler_id && g_signal_handler_is_connected(notebook, mdi->motion_handler_id)) {
    g_signal_handler_disconnect(notebook, mdi->motion_handler_id);
    mdi->motion_handler_id = 0;
  }
  g_object_set_data(G_OBJECT(notebook), kDraggedKey, nullptr);
  if (!(mdi->flags & kInDrag)) return;
  bool held = gtk_widget_has_grab(notebook);
  bool pointer =
      on_notebook_window(notebook, vorla::pointer_grab_window(gtk_widget_get_display(notebook)));
  if (!held && !pointer) return;
  mdi->flags &= ~kInDrag;
  if (pointer) ungrab_pointer(notebook);
  if (held) gtk_grab_remove(notebook);
}

// The pointer grab of a drag ends when the notebook's window is hidden
// (or another grab takes the pointer): the drag ends with it.
gboolean grab_broken(GtkWidget *notebook, GdkEvent *, VorlaMDI *mdi) {
  end_press(notebook, mdi);
  return FALSE;
}

// Another widget's GTK grab (a modal window, a popup menu) takes the
// notebook's input, or the notebook is made insensitive and given no
// events: the press sees no release.
void notebook_grab_notify(GtkWidget *notebook, gboolean was_grabbed, VorlaMDI *mdi) {
  if (!was_grabbed) end_press(notebook, mdi);
}

void notebook_state_changed(GtkWidget *notebook, GtkStateType, VorlaMDI *mdi) {
  if (!GTK_WIDGET_IS_SENSITIVE(notebook)) end_press(notebook, mdi);
}

// The page dragged leaves the notebook: the drag ends there, as the
// drop would move whatever page is current by then.
void notebook_remove(GtkNotebook *notebook, GtkWidget *page, VorlaMDI *mdi) {
  if (g_object_get_data(G_OBJECT(notebook), kDraggedKey) == page)
    end_press(GTK_WIDGET(notebook), mdi);
}

// Taken out of its window (a change of mode keeps the window and gives it
// a new notebook), the notebook sees no release either; the GTK grab would
// keep it, out of sight, taking all input.
void notebook_parent_set(GtkWidget *notebook, GtkWidget *, VorlaMDI *mdi) {
  if (!notebook->parent) end_press(notebook, mdi);
}

}  // namespace

namespace vorla::mdi {

GtkWidget *notebook_new(VorlaMDI *mdi, VorlaApp *app) {
  GtkWidget *notebook = gtk_notebook_new();
  gtk_notebook_set_tab_pos(GTK_NOTEBOOK(notebook), mdi->tab_pos);
  gtk_widget_add_events(notebook, GDK_BUTTON1_MOTION_MASK);
  // After GTK's own handler, so that the new page is already current.
  g_signal_connect_after(notebook, "switch_page", G_CALLBACK(notebook_switch_page), mdi);
  g_signal_connect(notebook, "button_press_event", G_CALLBACK(notebook_button_press), mdi);
  g_signal_connect(notebook, "button_release_event", G_CALLBACK(notebook_button_release), mdi);
  g_signal_connect(notebook, "grab_broken_event", G_CALLBACK(grab_broken), mdi);
  g_signal_connect(notebook, "grab_notify", G_CALLBACK(notebook_grab_notify), mdi);
  g_signal_connect(notebook, "state_changed", G_CALLBACK(notebook_state_changed), mdi);
  g_signal_connect(notebook, "destroy", G_CALLBACK(end_press), mdi);
  g_signal_connect(notebook, "parent_set", G_CALLBACK(notebook_parent_set), mdi);
  g_signal_connect(notebook, "remove", G_CALLBACK(notebook_remove), mdi);
  gtk_notebook_set_scrollable(GTK_NOTEBOOK(notebook), TRUE);
  vorla_app_set_contents(app, notebook);
  gtk_widget_show(notebook);
  return notebook;
}

void notebook_append_view(GtkWidget *notebook, GtkWidget *view) {
  GtkNotebook *book = GTK_NOTEBOOK(notebook);
  VorlaMDIChild *child = vorla_mdi_get_child_from_view(view);
  GtkWidget *label = child_class(child)->set_label(child, nullptr, nullptr);
  gtk_widget_show(label);
  // GTK 2 switches only to a page whose widget is visible.
  gtk_widget_show(view);
  gint page = gtk_notebook_append_page(book, view, label);
  if (gtk_notebook_get_n_pages(book) > 1 && gtk_notebook_get_current_page(book) != page)
    gtk_notebook_set_current_page(book, page);
}

GtkWidget *notebook_current_view(GtkNotebook *notebook) {
  gint page = gtk_notebook_get_current_page(notebook);
  return page < 0 ? nullptr : gtk_notebook_get_nth_page(notebook, page);
}

}  // namespace vorla::mdi
