// What the demo's pages share.
#ifndef VORLA_DEMO_H
#define VORLA_DEMO_H

#include <gtk/gtk.h>

// A scrolled two-column list of name and value rows.
GtkWidget *demo_list(const char *const titles[2]);
void demo_list_add(GtkWidget *list, const char *name, const char *value);

#endif
