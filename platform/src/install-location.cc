// Where this installation of the libraries lies: found from the core
// library's own file name, as the dynamic loader reports it.

#include "install-location.h"

#include <dlfcn.h>

#include <glib.h>

#include "vorla-files.h"

namespace vorla {

std::string installed_folder(const char *relative, const char *fallback) {
  Dl_info info;
  if (!dladdr(reinterpret_cast<void *>(&vorla_datadir), &info) || !info.dli_fname) return fallback;
  gchar *libdir = g_path_get_dirname(info.dli_fname);
  gchar *joined = g_build_filename(libdir, relative, NULL);
  // Relative to the working folder when the loader was given a relative
  // path; ".." resolved, so that the folder reads as users know it.
  gchar *folder = g_canonicalize_filename(joined, NULL);
  std::string found = g_file_test(folder, G_FILE_TEST_IS_DIR) ? folder : fallback;
  g_free(folder);
  g_free(joined);
  g_free(libdir);
  return found;
}

}  // namespace vorla
