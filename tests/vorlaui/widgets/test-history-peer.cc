// vorla-test-history-peer APP ID [TEXT...]: starts as application APP,
// makes a history entry with id ID, prints the texts of its drop-down list
// one a line, adds each TEXT as the newest and destroys the entry, which
// saves the history.

#include <stdio.h>

#include "vorla-entry.h"
#include "vorla-lib.h"

int main(int argc, char **argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: %s APP ID [TEXT...]\n", argv[0]);
    return 2;
  }
  gtk_init(&argc, &argv);
  vorla_lib_init(argv[1], "1.0");
  GtkWidget *entry = vorla_entry_new(argv[2]);
  g_object_ref_sink(entry);
  for (GList *l = GTK_LIST(GTK_COMBO(entry)->list)->children; l; l = l->next)
    printf("%s\n", gtk_label_get_text(GTK_LABEL(GTK_BIN(l->data)->child)));
  for (int i = 3; i < argc; ++i) vorla_entry_prepend_history(VORLA_ENTRY(entry), TRUE, argv[i]);
  gtk_widget_destroy(entry);
  g_object_unref(entry);
  return 0;
}
