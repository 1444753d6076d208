// An application's popup menu on button 3, opened by a handler of the
// widget it is connected to: whether a press reached that widget.
#ifndef VORLA_POPUP_AROUND_H
#define VORLA_POPUP_AROUND_H

#include <gtk/gtk.h>

#include "x-test.h"

namespace vorla_test {

// Turns delivery of a button 3 press into state a test can read: the handler maps the menu,
// shown() reads the mapped flag and close() takes the menu down again. It may outlive the widget,
// but cannot be copied, as GObject holds the address of widget_.
class PopupAround {
 public:
  explicit PopupAround(GtkWidget *widget) : widget_(widget) {
    menu_ = gtk_menu_new();
    gtk_menu_shell_append(GTK_MENU_SHELL(menu_), gtk_menu_item_new_with_label("Item"));
    gtk_widget_show_all(menu_);
    // This reference keeps menu_ valid through gtk_widget_destroy() until the final unref.
    g_object_ref_sink(menu_);
    id_ = g_signal_connect(widget, "button_press_event", G_CALLBACK(pop_up), menu_);
    g_object_add_weak_pointer(G_OBJECT(widget_), reinterpret_cast<gpointer *>(&widget_));
  }
  ~PopupAround() {
    // Null once the widget is gone, its handler with it; otherwise both must be detached, or
    // GObject would later write into this dead object.
    if (widget_) {
      g_signal_handler_disconnect(widget_, id_);
      g_object_remove_weak_pointer(G_OBJECT(widget_), reinterpret_cast<gpointer *>(&widget_));
    }
    gtk_widget_destroy(menu_);
    g_object_unref(menu_);
  }
  PopupAround(const PopupAround &) = delete;
  PopupAround &operator=(const PopupAround &) = delete;

  bool shown() const { return GTK_WIDGET_MAPPED(menu_); }
  void close() {
    gtk_menu_popdown(GTK_MENU(menu_));
    process_events();
  }

 private:
  static gboolean pop_up(GtkWidget *, GdkEventButton *event, GtkWidget *menu) {
    // Other buttons go on to the widget's remaining handlers; TRUE ends the emission.
    if (event->button != 3) return FALSE;
    gtk_menu_popup(GTK_MENU(menu), nullptr, nullptr, nullptr, nullptr, event->button, event->time);
    return TRUE;
  }

  GtkWidget *widget_;
  GtkWidget *menu_;
  gulong id_ = 0;
};

}  // namespace vorla_test

#endif
