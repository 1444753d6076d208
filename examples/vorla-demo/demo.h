// What the demo's pages share.
#ifndef VORLA_DEMO_H
#define VORLA_DEMO_H

#include <gtk/gtk.h>

#include <initializer_list>

#include "vorla-app-helper.h"

// One page: an area of a subsystem of the libraries. Its full name is
// "<subsystem>/<area>".
struct DemoPage {
  const char *subsystem;
  const char *title;  // of the subsystem's tab
  const char *area;
  GtkWidget *(*make)(void);
};

// A frame titled title around the child, which gets a border of 6.
GtkWidget *demo_frame(const char *title, GtkWidget *child);
// A left-aligned label for what a page reports back.
GtkWidget *demo_note(const char *text);
// A page of two columns of frames, top to bottom; a frame marked "grows"
// (object data "demo-grows") takes the room its column has left.
GtkWidget *demo_columns(std::initializer_list<GtkWidget *> left,
                        std::initializer_list<GtkWidget *> right);

// A scrolled two-column list of name and value rows.
GtkWidget *demo_list(const char *const titles[2]);
void demo_list_add(GtkWidget *list, const char *name, const char *value);

// Entries of the arrays the menu and toolbar builder reads: an item that
// calls cb (with a stock image when stock is set), and any other entry.
inline VorlaUIInfo demo_item(const char *label, const char *hint, void (*cb)(GtkWidget *, gpointer),
                             const char *stock = nullptr) {
  return {VORLA_APP_UI_ITEM,
          label,
          hint,
          reinterpret_cast<gpointer>(cb),
          nullptr,
          nullptr,
          stock ? VORLA_APP_PIXMAP_STOCK : VORLA_APP_PIXMAP_NONE,
          stock,
          0,
          static_cast<GdkModifierType>(0),
          nullptr};
}
inline VorlaUIInfo demo_entry(VorlaUIInfoType type, const char *label = nullptr,
                              gpointer moreinfo = nullptr) {
  VorlaUIInfo e = demo_item(label, nullptr, nullptr);
  e.type = type;
  e.moreinfo = moreinfo;
  return e;
}

#endif
