// Start-up of a program of the family that uses CORBA: the ORB, the
// command line, GTK and the image layer, in the one order that lets each
// take its own options: GTK's and the ORB's options come out of the
// command line before the option tables see it, and the display is opened
// only after the tables' --help and --version have had their say.

#include "vorlorb.h"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <stdio.h>
#include <stdlib.h>

#include "gdk_imlib.h"
#include "orbitgtk.h"
#include "vorla-check.h"
#include "vorla-guard.h"
#include "vorla-lib.h"

namespace {

enum { ARG_VERSION = 1 };

void version_callback(poptContext, enum poptCallbackReason reason, const struct poptOption *opt,
                      const char *, const void *) {
  if (reason == POPT_CALLBACK_REASON_OPTION && opt->val == ARG_VERSION) {
    printf("Vorla %s %s\n", vorla_app_id, vorla_app_version);
    exit(0);
  }
}

const struct poptOption vorlorb_options[] = {
    {NULL, '\0', POPT_ARG_CALLBACK, reinterpret_cast<void *>(version_callback), 0, NULL, NULL},
    {"version", 'V', POPT_ARG_NONE, NULL, ARG_VERSION, "Display version", NULL},
    {NULL, '\0', POPT_ARG_INCLUDE_TABLE, poptHelpOptions, 0, "Help options", NULL},
    POPT_TABLEEND};

}  // namespace

CORBA::ORB_ptr vorlorb_corba_init_with_options(const char *app_id, const char *app_version,
                                               int *argc, char **argv,
                                               const struct poptOption *options, int popt_flags,
                                               poptContext *return_ctx, int flags,
                                               CORBA::Environment_ptr ev) try {
  vorla_return_val_if_fail(app_id != NULL, CORBA::ORB::_nil());
  vorla_return_val_if_fail(argc != NULL && argv != NULL, CORBA::ORB::_nil());
  vorla_lib_init(app_id, app_version);

  gtk_parse_args(argc, &argv);
  // The cookie is set up once, from the display, when GTK has opened it;
  // until then the process neither serves nor calls.
  CORBA::ORB_ptr orb = vorlorb_CORBA_init(argc, argv, VORLORB_INIT_NO_FILE_COOKIE, ev);

  if (options) {
    gchar *title = g_strconcat(app_id, " options", NULL);
    vorla_lib_register_options(options, title);
    g_free(title);
  }
  vorla_lib_register_options(vorlorb_options, "VORLA options");
  poptContext ctx = vorla_lib_parse_args(*argc, argv, popt_flags);
  if (return_ctx)
    *return_ctx = ctx;
  else
    poptFreeContext(ctx);

  gtk_init(argc, &argv);
  gdk_imlib_init();
  if (CORBA::is_nil(orb)) return orb;
  // The display's cookie (or the user's file cookie, then published on the
  // display), which its naming service and the other processes of the
  // session use.
  _vorla_vorlorb_cookie_setup(GDK_DISPLAY(), GDK_ROOT_WINDOW());
  if (flags & VORLORB_INIT_SERVER_FUNC) {
    try {
      CORBA::Object_var object = orb->resolve_initial_references("RootPOA");
      PortableServer::POA_var poa = PortableServer::POA::_narrow(object);
      poa->the_POAManager()->activate();
    } catch (const CORBA::Exception &e) {
      if (!CORBA::is_nil(ev)) ev->exception(CORBA::Exception::_duplicate(&e));
    }
  }
  return orb;
} catch (...) {
  return vorla::caught(__func__, CORBA::ORB::_nil());
}
