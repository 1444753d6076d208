// The directory of installable servers: the "*.voad" description files of
// the user's folder, then of the installation's, in the order of their
// names; the first description of a server id counts.

#include <glib.h>
#include <string.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "vorla-fd.h"
#include "vorla-files.h"
#include "vorla-guard.h"
#include "vorlorb.h"

namespace {

int type_of(const char *name) {
  if (!name) return 0;
  if (strcmp(name, "shlib") == 0) return VOAD_SERVER_SHLIB;
  if (strcmp(name, "exe") == 0) return VOAD_SERVER_EXE;
  if (strcmp(name, "relay") == 0) return VOAD_SERVER_RELAY;
  return 0;
}

std::vector<std::string> description_files(const std::string &dir) {
  std::vector<std::string> files;
  GDir *d = g_dir_open(dir.c_str(), 0, nullptr);
  if (!d) return files;
  while (const char *name = g_dir_read_name(d))
    if (g_str_has_suffix(name, ".voad")) files.push_back(dir + "/" + name);
  g_dir_close(d);
  std::sort(files.begin(), files.end());
  return files;
}

// The key file of a description file; false, with the reason, when it
// cannot be read. Only a regular file is read: it is opened without
// blocking, so that a FIFO or a device in its place never hangs the list.
bool load_descriptions(GKeyFile *keys, const std::string &file, std::string *why) {
  std::string text;
  int err = 0;
  if (!vorla::read_regular_file(file.c_str(), std::string::npos, &text, &err)) {
    *why = err != 0 ? g_strerror(err) : "not a regular file";
    return false;
  }
  GError *error = nullptr;
  if (!g_key_file_load_from_data(keys, text.data(), text.size(), G_KEY_FILE_NONE, &error)) {
    *why = error->message;
    g_error_free(error);
    return false;
  }
  return true;
}

void read_descriptions(const std::string &file, std::set<std::string> *seen,
                       std::vector<VoadServerEntry> *entries) {
  GKeyFile *keys = g_key_file_new();
  std::string why;
  if (!load_descriptions(keys, file, &why)) {
    g_warning("cannot read the server descriptions %s: %s", file.c_str(), why.c_str());
    g_key_file_free(keys);
    return;
  }
  gchar **groups = g_key_file_get_groups(keys, nullptr);
  for (gchar **g = groups; *g; ++g) {
    if (!seen->insert(*g).second) continue;
    VoadServerEntry e = {};
    gchar *type = g_key_file_get_string(keys, *g, "type", nullptr);
    e.type = type_of(type);
    g_free(type);
    e.repo_ids = g_key_file_get_string_list(keys, *g, "repo_id", nullptr, nullptr);
    if (!e.repo_ids) e.repo_ids = g_new0(char *, 1);
    e.server_id = g_strdup(*g);
    e.description = g_key_file_get_string(keys, *g, "description", nullptr);
    if (!e.description) e.description = g_strdup("");
    e.location_info = g_key_file_get_string(keys, *g, "location_info", nullptr);
    if (!e.location_info) e.location_info = g_strdup("");
    entries->push_back(e);
  }
  g_strfreev(groups);
  g_key_file_free(keys);
}

}  // namespace

VoadServerList *vorlorb_server_list_get(void) try {
  std::vector<VoadServerEntry> entries;
  std::set<std::string> seen;
  gchar *user_dir = g_build_filename(g_get_home_dir(), ".vorla", "servers", NULL);
  gchar *installed_dir = vorla_datadir_path("vorla/servers");
  for (const gchar *dir : {user_dir, installed_dir})
    if (dir)
      for (const std::string &file : description_files(dir))
        read_descriptions(file, &seen, &entries);
  g_free(user_dir);
  g_free(installed_dir);

  auto *list = g_new0(VoadServerList, 1);
  if (entries.empty()) return list;
  list->list = g_new0(VoadServerEntry, entries.size() + 1);
  std::copy(entries.begin(), entries.end(), list->list);
  return list;
} catch (...) {
  return vorla::caught(__func__, static_cast<VoadServerList *>(NULL));
}

void vorlorb_server_list_free(VoadServerList *list) {
  if (!list) return;
  for (VoadServerEntry *e = list->list; e && e->repo_ids; ++e) {
    g_strfreev(e->repo_ids);
    g_free(e->server_id);
    g_free(e->description);
    g_free(e->location_info);
  }
  g_free(list->list);
  g_free(list);
}
