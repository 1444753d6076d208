/* A C application of the core library, built with vorla.pc alone: it
 * stores a value in the configuration store and reads it back, and finds
 * the installation's data folder, wherever the installation was made
 * (INSTALLED_DATADIR names it), unless VORLA_DATADIR points elsewhere. */
#include <stdio.h>
#include <string.h>

#include <vorla-core.h>

int main(void) {
  vorla_lib_init("installed-app", "1.0");
  if (strcmp(vorla_app_id, "installed-app") != 0) return 1;
  vorla_config_set_int("/installed-app/Section/Number", 42);
  if (vorla_config_get_int("/installed-app/Section/Number=7") != 42) return 2;
  char *path = vorla_concat_dir_and_file("/a", "b");
  if (strcmp(path, "/a/b") != 0) return 3;
  g_free(path);

  const char *installed = g_getenv("INSTALLED_DATADIR");
  if (!installed || g_getenv("VORLA_DATADIR")) return 4;
  if (strcmp(vorla_datadir(), installed) != 0) return 5;
  char *icon = vorla_pixmap_file("vorla-info.png");
  if (!icon) return 6;
  g_free(icon);
  g_setenv("VORLA_DATADIR", "/elsewhere", TRUE);
  if (strcmp(vorla_datadir(), "/elsewhere") != 0) return 7;
  printf("ok\n");
  return 0;
}
