// Library start-up. Almost all of the work runs in the callbacks of the two
// option tables registered here, so its order follows the phases of the
// parse: the start phases in registration order (GTK table, then the GUI
// table), every option, then the end phases in the same order.

#include "vorla-init.h"

#include <errno.h>
#include <popt.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include <string>

#include "gdk_imlib.h"
#include "vorla-check.h"
#include "vorla-client.h"
#include "vorla-config.h"
#include "vorla-files.h"
#include "vorla-guard.h"
#include "vorla-i18n.h"
#include "vorla-lib.h"
#include "vorla-preferences.h"
#include "vorla-winhints.h"
#include "vorlatypes.h"

namespace {

// TRUE once the end phase of the GUI table has run.
gboolean vorla_initialized = FALSE;
// TRUE once the collected GTK options went to gtk_init.
gboolean gtk_handed_off = FALSE;
// The argument vector for gtk_init, from the GTK table's start phase to its
// end phase.
GPtrArray *gtk_args = NULL;
// The words of that vector stay allocated: GTK may keep pointers into it.
gchar **gtk_words_kept = NULL;
VorlaClient *client = NULL;

// The image library's part of start-up, in the order start-up runs it.
void image_library_init() { gdk_imlib_init(); }

// GTK 2's resource parser loads the images of resource files itself and
// takes no image loader, so there is nothing to hand it.
void image_library_set_rc_loader() {}

// Switches the image library's pixmap cache off and keeps the image cache's
// size, unless either size is reported unknown.
void image_library_disable_pixmap_cache() {
  gint pixmaps = 0, images = 0;
  gdk_imlib_get_cache_info(&pixmaps, &images);
  if (pixmaps != -1 && images != -1) gdk_imlib_set_cache_info(0, images);
}

// The program's own resource-file name: the base name of its invocation
// name followed by "rc" ("/usr/bin/edit" gives "editrc").
std::string program_rc_name() {
  const char *name = program_invocation_name;
  const char *slash = strrchr(name, '/');
  return std::string(slash ? slash + 1 : name) + "rc";
}

// Whether GTK may be given the resource file: GTK reads a file whole and
// waits on whatever stands at its path, so a FIFO or a device there would
// hang the start-up. A missing file is given, for GTK to read once made.
bool usable_resource_file(const char *path) {
  struct stat st;
  return stat(path, &st) != 0 || S_ISREG(st.st_mode);
}

// The resource files, later ones taking precedence: the system's "gtkrc"
// and the program's file when the data directory has them, then the same
// two in ~/.vorla whether or not they exist.
void read_resource_files() {
  std::string program_rc = program_rc_name();
  for (const char *name : {"gtkrc", program_rc.c_str()}) {
    gchar *path = vorla_datadir_file(name);
    if (path && usable_resource_file(path)) gtk_rc_add_default_file(path);
    g_free(path);
  }
  for (const char *name : {"gtkrc", program_rc.c_str()}) {
    gchar *path = g_strconcat(g_get_home_dir(), "/.vorla/", name, NULL);
    if (usable_resource_file(path)) gtk_rc_add_default_file(path);
    g_free(path);
  }
  // GTK 2 read its default files at gtk_init already: read them again
  // with the ones added.
  gtk_rc_reparse_all_for_settings(gtk_settings_get_default(), TRUE);
}

void read_accelerator_file() {
  if (!vorla_user_accels_dir || !vorla_app_id) return;
  gchar *path = vorla_concat_dir_and_file(vorla_user_accels_dir, vorla_app_id);
  gtk_accel_map_load(path);
  g_free(path);
}

void gtk_option_callback(poptContext ctx, enum poptCallbackReason reason,
                         const struct poptOption *opt, const char *arg, const void *) {
  if (gtk_handed_off) return;
  switch (reason) {
    case POPT_CALLBACK_REASON_PRE:
      gtk_args = g_ptr_array_new();
      g_ptr_array_add(gtk_args, g_strdup(poptGetInvocationName(ctx)));
      break;
    case POPT_CALLBACK_REASON_OPTION: {
      // "--display=:1" and "--display :1" both become the two words the
      // restarted program is given again.
      gchar *word = g_strconcat("--", opt->longName, NULL);
      g_ptr_array_add(gtk_args, word);
      if (client) vorla_client_add_static_arg(client, word, NULL);
      if ((opt->argInfo & POPT_ARG_MASK) == POPT_ARG_STRING && arg) {
        g_ptr_array_add(gtk_args, g_strdup(arg));
        if (client) vorla_client_add_static_arg(client, arg, NULL);
      }
      break;
    }
    case POPT_CALLBACK_REASON_POST: {
      int argc = static_cast<int>(gtk_args->len);
      g_ptr_array_add(gtk_args, NULL);
      gtk_words_kept = reinterpret_cast<gchar **>(g_ptr_array_free(gtk_args, FALSE));
      gtk_args = NULL;
      // gtk_init takes out the words it used: it gets a copy of the vector.
      char **argv = g_new(char *, argc + 1);
      memcpy(argv, gtk_words_kept, sizeof(char *) * (argc + 1));
      gtk_init(&argc, &argv);
      g_free(argv);
      gtk_handed_off = TRUE;
      read_accelerator_file();
      break;
    }
  }
}

enum { GUI_ARG_VERSION = -1 };

void gui_option_callback(poptContext, enum poptCallbackReason reason, const struct poptOption *opt,
                         const char *, const void *) try {
  if (vorla_initialized) return;
  switch (reason) {
    case POPT_CALLBACK_REASON_PRE:
      gtk_set_locale();
      client = vorla_master_client();
      break;
    case POPT_CALLBACK_REASON_OPTION:
      if (opt->val == GUI_ARG_VERSION) {
        g_print("Vorla %s %s\n", vorla_app_id, vorla_app_version);
        exit(0);
      }
      break;
    case POPT_CALLBACK_REASON_POST:
      image_library_init();
      vorla_type_init();
      image_library_set_rc_loader();
      read_resource_files();
      vorla_preferences_load();
      if (vorla_preferences_get_disable_imlib_cache()) image_library_disable_pixmap_cache();
      vorla_initialized = TRUE;
      break;
  }
} catch (...) {
  vorla::caught(__func__);
}

#define GTK_OPTION(name, kind, description, label) \
  { name, '\0', kind, NULL, 0, description, label }

const struct poptOption gtk_options[] = {
    {NULL, '\0', POPT_ARG_INTL_DOMAIN, const_cast<char *>(vorla::kLibraryDomain), 0, NULL, NULL},
    {NULL, '\0', POPT_ARG_CALLBACK | POPT_CBFLAG_PRE | POPT_CBFLAG_POST,
     reinterpret_cast<void *>(gtk_option_callback), 0, NULL, NULL},
    GTK_OPTION("gdk-debug", POPT_ARG_STRING, VORLA_N_("Gdk debugging flags to set"),
               VORLA_N_("FLAGS")),
    GTK_OPTION("gdk-no-debug", POPT_ARG_STRING, VORLA_N_("Gdk debugging flags to unset"),
               VORLA_N_("FLAGS")),
    GTK_OPTION("display", POPT_ARG_STRING, VORLA_N_("X display to use"), VORLA_N_("DISPLAY")),
    GTK_OPTION("sync", POPT_ARG_NONE, VORLA_N_("Make X calls synchronous"), NULL),
    GTK_OPTION("no-xshm", POPT_ARG_NONE, VORLA_N_("Don't use X shared memory extension"), NULL),
    GTK_OPTION("name", POPT_ARG_STRING, VORLA_N_("Program name as used by the window manager"),
               VORLA_N_("NAME")),
    GTK_OPTION("class", POPT_ARG_STRING, VORLA_N_("Program class as used by the window manager"),
               VORLA_N_("CLASS")),
    GTK_OPTION("gxid_host", POPT_ARG_STRING, NULL, VORLA_N_("HOST")),
    GTK_OPTION("gxid_port", POPT_ARG_STRING, NULL, VORLA_N_("PORT")),
    GTK_OPTION("xim-preedit", POPT_ARG_STRING, NULL, VORLA_N_("STYLE")),
    GTK_OPTION("xim-status", POPT_ARG_STRING, NULL, VORLA_N_("STYLE")),
    GTK_OPTION("gtk-debug", POPT_ARG_STRING, VORLA_N_("Gtk+ debugging flags to set"),
               VORLA_N_("FLAGS")),
    GTK_OPTION("gtk-no-debug", POPT_ARG_STRING, VORLA_N_("Gtk+ debugging flags to unset"),
               VORLA_N_("FLAGS")),
    GTK_OPTION("g-fatal-warnings", POPT_ARG_NONE, VORLA_N_("Make all warnings fatal"), NULL),
    GTK_OPTION("gtk-module", POPT_ARG_STRING, VORLA_N_("Load an additional Gtk module"),
               VORLA_N_("MODULE")),
    POPT_TABLEEND};

const struct poptOption gui_options[] = {
    {NULL, '\0', POPT_ARG_CALLBACK | POPT_CBFLAG_PRE | POPT_CBFLAG_POST,
     reinterpret_cast<void *>(gui_option_callback), 0, NULL, NULL},
    {"version", 'V', POPT_ARG_NONE, NULL, GUI_ARG_VERSION, NULL, NULL},
    {NULL, '\0', POPT_ARG_INCLUDE_TABLE, poptHelpOptions, 0, "Help options", NULL},
    POPT_TABLEEND};

}  // namespace

int vorla_init_with_popt_table(const char *app_id, const char *app_version, int argc, char **argv,
                               const struct poptOption *options, int flags,
                               poptContext *return_ctx) {
  vorla_return_val_if_fail(vorla_initialized == FALSE, -1);

  // First: the core library's start-up holds closed standard descriptors
  // before the display, the session manager's connection or any file is
  // opened, so none of them becomes the standard error warnings go to.
  vorla_lib_init(app_id, app_version);
  vorla_lib_register_options(gtk_options, VORLA_N_("GTK options"));
  vorla_lib_register_options(gui_options, "VORLA GUI options");

  // Only the variable's presence counts. GTK 2 has no object debugging:
  // its bit 0 is the miscellaneous debugging flag.
  if (g_getenv("GTK_DEBUG_OBJECTS")) gtk_debug_flags |= GTK_DEBUG_MISC;

  vorla_client_init();

  if (options) {
    gchar *title = g_strconcat(app_id, " options", NULL);
    vorla_lib_register_options(options, title);
    g_free(title);
  }

  poptContext ctx = vorla_lib_parse_args(argc, argv, flags);
  if (return_ctx)
    *return_ctx = ctx;
  else
    poptFreeContext(ctx);

  vorla_config_sync();
  vorla_win_hints_init();
  return 0;
}

int vorla_init(const char *app_id, const char *app_version, int argc, char **argv) {
  vorla_return_val_if_fail(vorla_initialized == FALSE, -1);
  return vorla_init_with_popt_table(app_id, app_version, argc, argv, NULL, 0, NULL);
}
