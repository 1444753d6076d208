/* A C application of the user-interface library, built with vorlaui.pc
 * alone: it starts the library's types and preferences, reads the core
 * library's application id, and makes a message box, which shows its
 * icon from the installation's data folder wherever the installation was
 * made. */
#include <stdio.h>
#include <string.h>

#include <vorla-core.h>
#include <vorla-init.h>
#include <vorla-messagebox.h>
#include <vorla-pixmap.h>
#include <vorla-preferences.h>
#include <vorlatypes.h>

/* The box's icon: the image widget in the row of icon and message. */
static int shows_icon(GtkWidget *box) {
  GList *rows = gtk_container_get_children(GTK_CONTAINER(VORLA_DIALOG(box)->vbox));
  GList *parts = gtk_container_get_children(GTK_CONTAINER(rows->data));
  int found = 0;
  for (GList *l = parts; l; l = l->next)
    if (VORLA_IS_PIXMAP(l->data) && VORLA_PIXMAP(l->data)->pixmap) found = 1;
  g_list_free(parts);
  g_list_free(rows);
  return found;
}

int main(int argc, char **argv) {
  if (vorla_init("installed-app", "1.0", argc, argv) != 0) return 4;
  vorla_preferences_load();
  if (vorla_preferences_get_button_layout() != GTK_BUTTONBOX_END) return 1;
  if (GTK_TYPE_VORLA_DOCK_PLACEMENT == 0) return 2;
  if (strcmp(vorla_app_id, "installed-app") != 0) return 3;
  GtkWidget *box = vorla_message_box_new("Saved.", "info", "Button_Ok", NULL);
  if (!shows_icon(box)) return 5;
  gtk_widget_destroy(box);
  printf("ok\n");
  return 0;
}
