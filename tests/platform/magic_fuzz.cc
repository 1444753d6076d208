// Fuzz target for the MIME-magic parser: the input is a rules file, read
// through the public call from a memory file. Every record it gives must
// keep its bounds, and each is matched against the input itself.

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>

#include "vorla-magic.h"

namespace {

void drop_message(const gchar *, GLogLevelFlags, const gchar *, gpointer) {}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static bool quiet = [] {
    // A warning per bad line is the parser doing its work; the output
    // would only slow the run down.
    g_log_set_handler("Vorla", G_LOG_LEVEL_WARNING, drop_message, nullptr);
    return true;
  }();
  (void)quiet;
  int fd = memfd_create("vorla-magic-fuzz", 0);
  if (fd < 0) abort();
  if (size && write(fd, data, size) != ssize_t(size)) abort();
  char path[64];
  snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
  int n = -1;
  VorlaMagicEntry *entries = vorla_magic_parse(path, &n);
  close(fd);
  if (n < 0 || (n == 0) != (entries == nullptr)) abort();
  for (int i = 0; i < n; ++i) {
    const VorlaMagicEntry &e = entries[i];
    if (e.length < 1 || e.length > VORLA_MAGIC_MAX_VALUE || e.last < e.offset ||
        e.last > VORLA_MAGIC_MAX_OFFSET || e.last - e.offset >= VORLA_MAGIC_MAX_RANGE ||
        !memchr(e.mime_type, '\0', sizeof e.mime_type) || !strchr(e.mime_type, '/'))
      abort();
    (void)vorla_magic_match(&e, 1, data, size);
  }
  (void)vorla_magic_match(entries, n, data, size);
  g_free(entries);
  return 0;
}
