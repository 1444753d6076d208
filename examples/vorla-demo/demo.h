// What the demo's pages share.
#ifndef VORLA_DEMO_H
#define VORLA_DEMO_H

#include <gtk/gtk.h>

// One page: an area of a subsystem of the libraries. Its full name is
// "<subsystem>/<area>".
struct DemoPage {
  const char *subsystem;
  const char *title;  // of the subsystem's tab
  const char *area;
  GtkWidget *(*make)(void);
};

// A scrolled two-column list of name and value rows.
GtkWidget *demo_list(const char *const titles[2]);
void demo_list_add(GtkWidget *list, const char *name, const char *value);

#endif
