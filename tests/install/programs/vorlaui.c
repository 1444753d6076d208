/* A C application of the user-interface library, built with vorlaui.pc
 * alone: it starts the library's types and preferences and reads the
 * core library's application id. */
#include <stdio.h>
#include <string.h>

#include <vorla-core.h>
#include <vorla-preferences.h>
#include <vorlatypes.h>

int main(void) {
  vorla_lib_init("installed-app", "1.0");
  vorla_type_init();
  vorla_preferences_load();
  if (vorla_preferences_get_button_layout() != GTK_BUTTONBOX_END) return 1;
  if (GTK_TYPE_VORLA_DOCK_PLACEMENT == 0) return 2;
  if (strcmp(vorla_app_id, "installed-app") != 0) return 3;
  printf("ok\n");
  return 0;
}
