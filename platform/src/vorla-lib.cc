// Core library start-up, identity, per-user directories and option tables.

#include "vorla-lib.h"

#include <errno.h>
#include <libintl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "home-folder.h"
#include "install-location.h"
#include "vorla-check.h"
#include "vorla-fd.h"
#include "vorla-files.h"
#include "vorla-guard.h"

char *vorla_app_id = NULL;
char *vorla_app_version = NULL;
char *vorla_user_dir = NULL;
char *vorla_user_accels_dir = NULL;
char vorla_lib_init_flag = FALSE;

namespace {

struct RegisteredTable {
  const struct poptOption *options;
  char *title;  // owned; kept for the life of the process (popt points at it)
};

std::vector<RegisteredTable> &tables() {
  static auto *t = new std::vector<RegisteredTable>;
  return *t;
}

std::vector<struct poptOption *> &master_tables() {
  static auto *t = new std::vector<struct poptOption *>;
  return *t;
}

void replace(char **slot, const char *value) {
  g_free(*slot);
  *slot = g_strdup(value);
}

// The vector given to popt for a command line of no words at all, as a
// program started with an empty argument vector has: popt takes the first
// word as the program's name and reads on from the second, so it gets the
// name alone. Kept for the life of the process, as the master tables are:
// the context points into it.
char **name_alone(const char *name) {
  static auto *kept = new std::vector<char **>;
  char **argv = g_new0(char *, 2);
  argv[0] = g_strdup(name);
  kept->push_back(argv);
  return argv;
}

// Set while the command line is parsed. Help, usage and version texts are
// printed from inside the parse and the process then ends with status 0;
// a text that did not reach its reader (a full disk, say) makes that
// status 1 instead, with a message.
bool parsing = false;

void check_parse_output() {
  if (!parsing) return;
  bool flushed = fflush(stdout) == 0;
  if (flushed && !ferror(stdout)) return;
  fprintf(stderr, "Error writing output: %s\n", g_strerror(flushed ? EIO : errno));
  _exit(1);
}

void ensure_dir(const char *dir) {
  if (int err = vorla::make_user_folder(dir))
    g_warning("cannot create the per-user directory %s: %s", dir, g_strerror(err));
}

}  // namespace

void vorla_lib_init(const char *app_id, const char *app_version) try {
  vorla_return_if_fail(app_id != NULL);
  vorla::keep_standard_descriptors_open();
  replace(&vorla_app_id, app_id);
  replace(&vorla_app_version, app_version);

  g_free(vorla_user_dir);
  vorla_user_dir = g_build_filename(vorla::home_folder().c_str(), ".vorla", NULL);
  g_free(vorla_user_accels_dir);
  vorla_user_accels_dir = g_build_filename(vorla_user_dir, "accels", NULL);
  if (!vorla_lib_init_flag) {
    ensure_dir(vorla_user_dir);
    ensure_dir(vorla_user_accels_dir);
  }

  bindtextdomain("vorla-libs",
                 vorla::installed_folder(VORLA_LOCALEDIR_FROM_LIBDIR, VORLA_LOCALEDIR).c_str());
  bind_textdomain_codeset("vorla-libs", "UTF-8");
} catch (...) {
  vorla::caught(__func__);
}

void vorla_lib_register_options(const struct poptOption *options, const char *title) try {
  vorla_return_if_fail(options != NULL);
  tables().push_back(RegisteredTable{options, g_strdup(title)});
} catch (...) {
  vorla::caught(__func__);
}

poptContext vorla_lib_parse_args(int argc, char **argv, int popt_flags) try {
  vorla_return_val_if_fail(argc >= 0, NULL);
  vorla_return_val_if_fail(argc == 0 || argv != NULL, NULL);

  // One master table of included sub-tables, in registration order. popt
  // keeps pointing at it while the context lives, and the caller may keep
  // the context for as long as it likes, so the table is kept for the life
  // of the process.
  auto &regs = tables();
  auto *master = g_new0(struct poptOption, regs.size() + 1);
  master_tables().push_back(master);
  for (size_t i = 0; i < regs.size(); ++i) {
    master[i].argInfo = POPT_ARG_INCLUDE_TABLE;
    master[i].arg = const_cast<struct poptOption *>(regs[i].options);
    master[i].descrip = regs[i].title;
  }

  const char *name = vorla_app_id ? vorla_app_id : (argc > 0 ? argv[0] : "vorla");
  if (argc == 0) {
    argv = name_alone(name);
    argc = 1;
  }
  poptContext ctx = poptGetContext(name, argc, const_cast<const char **>(argv), master,
                                   static_cast<unsigned int>(popt_flags));
  static bool checked = atexit(check_parse_output) == 0;
  (void)checked;
  int rc;
  // Options with a value and no callback come back here; the tables'
  // callbacks have handled every other one.
  parsing = true;
  while ((rc = poptGetNextOpt(ctx)) > 0) {
  }
  parsing = false;
  if (rc < -1) {
    fprintf(stderr, "%s: %s: %s\n", argc > 0 ? argv[0] : name,
            poptBadOption(ctx, POPT_BADOPTION_NOALIAS), poptStrerror(rc));
    poptPrintUsage(ctx, stderr, 0);
    poptFreeContext(ctx);
    exit(1);
  }
  return ctx;
} catch (...) {
  return vorla::caught(__func__, nullptr);
}
