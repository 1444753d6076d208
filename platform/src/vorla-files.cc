// File and data-directory lookup.

#include "vorla-files.h"

#include <string.h>

#include <string>

#include "home-folder.h"
#include "install-location.h"
#include "vorla-check.h"
#include "vorla-guard.h"

namespace {

// Builds file paths as new strings, and the lookup functions return one only if it exists at that
// moment. Most lookups go through the data directory, which is chosen again on each call. Help
// files are tried language by language, and a configuration file of the user's own comes before
// the installed one. The caller frees the char * results with g_free, but the data directory's
// string stays owned here.
std::string &datadir_storage() {
  static auto *s = new std::string;
  return *s;
}

// Takes over path and either passes it on or frees it, so a freshly built string can be handed in
// directly.
char *existing_or_null(char *path) {
  if (path && g_file_test(path, G_FILE_TEST_EXISTS)) return path;
  g_free(path);
  return NULL;
}

}  // namespace

char *vorla_concat_dir_and_file(const char *dir, const char *file) {
  vorla_return_val_if_fail(dir != NULL, NULL);
  vorla_return_val_if_fail(file != NULL, NULL);
  size_t len = strlen(dir);
  // A slash is added only where dir lacks one: "/usr/" and "/usr" both give "/usr/pixmaps" for
  // "pixmaps".
  if (len > 0 && dir[len - 1] == '/') return g_strconcat(dir, file, NULL);
  return g_strconcat(dir, "/", file, NULL);
}

gboolean vorla_file_exists(const char *filename) {
  vorla_return_val_if_fail(filename != NULL, FALSE);
  return g_file_test(filename, G_FILE_TEST_EXISTS);
}

const char *vorla_datadir(void) try {
  const char *env = g_getenv("VORLA_DATADIR");
  // Where the installation lies does not change while the process runs.
  static const std::string installed =
      vorla::installed_folder(VORLA_DATADIR_FROM_LIBDIR, VORLA_INSTALL_DATADIR);
  // An empty variable counts as unset. The shared string is overwritten here, so a pointer from an
  // earlier call must not be used after the next one.
  datadir_storage() = env && *env ? env : installed;
  return datadir_storage().c_str();
} catch (...) {
  return vorla::caught(__func__, nullptr);
}

char *vorla_datadir_path(const char *filename) {
  vorla_return_val_if_fail(filename != NULL, NULL);
  return vorla_concat_dir_and_file(vorla_datadir(), filename);
}

char *vorla_datadir_file(const char *filename) {
  vorla_return_val_if_fail(filename != NULL, NULL);
  return existing_or_null(vorla_datadir_path(filename));
}

char *vorla_pixmap_path(const char *filename) {
  vorla_return_val_if_fail(filename != NULL, NULL);
  char *dir = vorla_datadir_path("pixmaps");
  char *path = vorla_concat_dir_and_file(dir, filename);
  g_free(dir);
  return path;
}

char *vorla_pixmap_file(const char *filename) {
  vorla_return_val_if_fail(filename != NULL, NULL);
  // An absolute name is checked as it stands, outside the pixmaps folder.
  if (g_path_is_absolute(filename)) return existing_or_null(g_strdup(filename));
  return existing_or_null(vorla_pixmap_path(filename));
}

char *vorla_help_file_find_file(const char *app, const char *file) {
  vorla_return_val_if_fail(app != NULL, NULL);
  vorla_return_val_if_fail(file != NULL, NULL);
  // GLib lists the locales from most to least preferred and ends with "C", so the first hit is the
  // best translation there is.
  for (const char *const *lang = g_get_language_names(); *lang; ++lang) {
    char *rel = g_build_filename("vorla", "help", app, *lang, file, NULL);
    char *path = vorla_datadir_file(rel);
    g_free(rel);
    if (path) return path;
  }
  return NULL;
}

char *vorla_config_file(const char *filename) {
  vorla_return_val_if_fail(filename != NULL, NULL);
  char *own =
      existing_or_null(g_build_filename(vorla::home_folder().c_str(), ".vorla", filename, NULL));
  if (own) return own;
  char *rel = g_build_filename("vorla", filename, NULL);
  char *installed = vorla_datadir_file(rel);
  g_free(rel);
  return installed;
}
