/*
 * Finds the user's home folder, trying the environment, then the password database, then GLib, and
 * creates single per-user folders.
 */
#include "home-folder.h"

#include <errno.h>
#include <glib.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace vorla {

std::string home_folder() {
  const char *home = g_getenv("HOME");
  if (home && *home) return home;
  long hint = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(hint > 0 ? size_t(hint) : 1024);
  struct passwd entry, *found = nullptr;
  int err;
  while ((err = getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found)) == ERANGE &&
         buffer.size() < (1u << 20))
    buffer.resize(buffer.size() * 2);
  if (err == 0 && found && found->pw_dir && *found->pw_dir) return found->pw_dir;
  return g_get_home_dir();
}

int make_user_folder(const char *dir) {
  // EEXIST counts as ENOTDIR here because the folder test below decides: an existing folder gives
  // 0, a plain file ENOTDIR.
  int err = mkdir(dir, 0700) == 0 || errno == EEXIST ? ENOTDIR : errno;
  return g_file_test(dir, G_FILE_TEST_IS_DIR) ? 0 : err;
}

}  // namespace vorla
