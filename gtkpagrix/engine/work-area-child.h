// Children of the HTML widget placed over its work area: the form
// controls and the frames' widgets. The widget has no window, and GTK 2's
// buttons, check and radio buttons, option menus, boxes and the frames'
// GtkPagrix widgets have none either: they draw into their parent's
// window, which lies under the work area, so the document would cover
// them. Such children therefore live inside the work area's window: a
// form control sits in an event box whose window is a child of it, a
// frame's widget takes it as its window. They are drawn above the
// document, clipped to the work area, placed in work-area coordinates, and
// move with the document's picture when the work area scrolls; what they
// uncover is exposed and repainted.
#ifndef PAGRIX_WORK_AREA_CHILD_H
#define PAGRIX_WORK_AREA_CHILD_H

#include "gtk-pagrix.h"

// Makes child a managed child of the widget (gtk_pagrix_manage) whose
// window goes inside the work area's.
void WorkAreaManage(GtkPagrix *html, GtkWidget *child);
// Before a managed child is shown or mapped: its window goes inside the
// work area's current window (the work area may have been realized again,
// or not have been realized when the child was made).
void WorkAreaAttach(GtkPagrix *html, GtkWidget *child);

// Puts a form control into a new event box made with WorkAreaManage; the
// box.
GtkWidget *FormControlWindowNew(GtkPagrix *html, GtkWidget *control);
// The event box of a control made above, or NULL.
GtkWidget *FormControlWindowOf(GtkWidget *control);
// Once the box is realized: the background pixel it shows around its
// control (that of the document under it).
void FormControlWindowBackground(GtkWidget *box, guint32 pixel);

#endif
