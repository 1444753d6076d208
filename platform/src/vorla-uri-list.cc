// File names from "text/uri-list" data (RFC 2483: one URI a line, lines
// ended by CR LF, "#" starting a comment line).

#include "vorla-uri-list.h"

#include <string.h>

#include <string>

#include "vorla-check.h"
#include "vorla-guard.h"

namespace {

// The host part of a file: URI names this machine when it is empty,
// "localhost" or the machine's own name.
bool is_this_host(const char *host) {
  return !host || !*host || g_ascii_strcasecmp(host, "localhost") == 0 ||
         g_ascii_strcasecmp(host, g_get_host_name()) == 0;
}

// The local file name of one URI, or NULL. Besides "file:///path" and
// "file://host/path", the short form "file:/path" that some file managers
// send is understood.
gchar *local_file_name(const std::string &uri) {
  if (g_ascii_strncasecmp(uri.c_str(), "file:", 5) != 0) return nullptr;
  std::string full = uri;
  if (uri.compare(5, 2, "//") != 0) full = "file://" + uri.substr(5);
  gchar *host = nullptr;
  gchar *name = g_filename_from_uri(full.c_str(), &host, nullptr);
  if (name && !is_this_host(host)) {
    g_free(name);
    name = nullptr;
  }
  g_free(host);
  return name;
}

}  // namespace

GList *vorla_uri_list_extract_filenames(const gchar *uri_list) try {
  vorla_return_val_if_fail(uri_list != NULL, NULL);
  GList *names = nullptr;
  const char *p = uri_list;
  while (*p) {
    size_t len = strcspn(p, "\r\n");
    std::string line(p, len);
    p += len;
    p += strspn(p, "\r\n");
    // Blanks around a URI are no part of it.
    size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line[first] == '#') continue;
    line = line.substr(first, line.find_last_not_of(" \t") - first + 1);
    if (gchar *name = local_file_name(line)) names = g_list_prepend(names, name);
  }
  return g_list_reverse(names);
} catch (...) {
  return vorla::caught(__func__, nullptr);
}

void vorla_uri_list_free_strings(GList *list) {
  g_list_foreach(list, reinterpret_cast<GFunc>(g_free), nullptr);
  g_list_free(list);
}
