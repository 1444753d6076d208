// Children of the widget inside its work area's window (see the header
// for why GTK 2 needs them there).

#include "work-area-child.h"

namespace {

GdkWindow *work_window(GtkPagrix *html) {
  return html->work_area && GTK_WIDGET_REALIZED(html->work_area) ? html->work_area->window
                                                                 : nullptr;
}

// The window a realized child was made in: its own window's parent, or
// for a child without a window the window it draws into.
GdkWindow *made_in(GtkWidget *child) {
  return gtk_widget_get_has_window(child) ? gdk_window_get_parent(child->window) : child->window;
}

}  // namespace

void WorkAreaManage(GtkPagrix *html, GtkWidget *child) {
  // The child is realized as it is parented when the widget is realized.
  if (GdkWindow *parent = work_window(html)) gtk_widget_set_parent_window(child, parent);
  gtk_pagrix_manage(GTK_CONTAINER(html), child);
}

void WorkAreaAttach(GtkPagrix *html, GtkWidget *child) {
  GdkWindow *parent = work_window(html);
  if (!parent) return;
  bool mapped = GTK_WIDGET_MAPPED(child);
  if (GTK_WIDGET_REALIZED(child) && made_in(child) != parent) gtk_widget_unrealize(child);
  if (!GTK_WIDGET_REALIZED(child)) gtk_widget_set_parent_window(child, parent);
  if (mapped && !GTK_WIDGET_MAPPED(child) && GTK_WIDGET_VISIBLE(child)) gtk_widget_map(child);
}

GtkWidget *FormControlWindowNew(GtkPagrix *html, GtkWidget *control) {
  GtkWidget *box = gtk_event_box_new();
  // The box shows the document's background around its control, not a
  // background of its own.
  gtk_widget_set_app_paintable(box, TRUE);
  gtk_container_add(GTK_CONTAINER(box), control);
  gtk_widget_show(control);
  WorkAreaManage(html, box);
  return box;
}

GtkWidget *FormControlWindowOf(GtkWidget *control) { return control ? control->parent : nullptr; }

void FormControlWindowBackground(GtkWidget *box, guint32 pixel) {
  if (!GTK_WIDGET_REALIZED(box)) return;
  GdkColor bg = {pixel, 0, 0, 0};
  gdk_window_set_background(box->window, &bg);
}
