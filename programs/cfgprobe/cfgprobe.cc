// cfgprobe [--get PATH] [--set PATH,VALUE]...: reads and writes values of
// the configuration store, for scripts. All the work happens in the option
// callback, so the options take effect in command-line order.

#include <errno.h>
#include <popt.h>
#include <stdio.h>
#include <string.h>

#include "vorla-config.h"
#include "vorla-lib.h"

namespace {

enum { kGet = 1, kSet = 2 };

void get(const char *path) {
  gchar *value = vorla_config_get_string(path);
  // An absent key without a default prints an empty line.
  printf("%s\n", value ? value : "");
  g_free(value);
}

// "PATH,VALUE": the value begins after the first comma and may hold more.
void set(const char *arg) {
  const char *comma = strchr(arg, ',');
  if (!comma || comma == arg) return;
  gchar *path = g_strndup(arg, gsize(comma - arg));
  vorla_config_set_string(path, comma + 1);
  g_free(path);
}

void option_callback(poptContext, enum poptCallbackReason reason, const struct poptOption *opt,
                     const char *arg, const void *) {
  if (reason != POPT_CALLBACK_REASON_OPTION || !arg) return;
  if (opt->val == kGet) get(arg);
  if (opt->val == kSet) set(arg);
}

const struct poptOption options[] = {
    {NULL, '\0', POPT_ARG_CALLBACK, reinterpret_cast<void *>(option_callback), 0, NULL, NULL},
    {"get", 'g', POPT_ARG_STRING, NULL, kGet, "Get config entry", "CONFIG-PATH"},
    {"set", 's', POPT_ARG_STRING, NULL, kSet, "Set config entry", "CONFIG-PATH"},
    {NULL, '\0', POPT_ARG_INCLUDE_TABLE, poptHelpOptions, 0, "Help options", NULL},
    POPT_TABLEEND};

}  // namespace

int main(int argc, char **argv) {
  vorla_lib_register_options(options, "config-access options");
  vorla_lib_init("config-access", "1.0.7");
  poptContext ctx = vorla_lib_parse_args(argc, argv, 0);
  poptFreeContext(ctx);
  // A value that was not stored is a failure for the script that set it;
  // the store has said why.
  int status = vorla_config_sync() ? 0 : 1;
  // So is a value read that did not reach the script (a full disk, say).
  bool flushed = fflush(stdout) == 0;
  if (!flushed || ferror(stdout)) {
    fprintf(stderr, "Error writing output: %s\n", g_strerror(flushed ? EIO : errno));
    status = 1;
  }
  return status;
}
