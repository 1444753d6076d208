// modhost --id ID | --rid REPO-ID: hosts one server of a shared library:
// starts the ORB, has the CORBA support layer activate the server inside
// this process, and serves its requests from GTK's main loop for as long
// as the process lives.

#include <gtk/gtk.h>
#include <popt.h>
#include <stdio.h>

#include "vorlorb.h"

namespace {

char *server_id = nullptr;
char *repo_id = nullptr;

const struct poptOption options[] = {
    {"id", 'i', POPT_ARG_STRING, &server_id, 0, "ID under which VOAD knows this server", "VOAD_ID"},
    {"rid", 'r', POPT_ARG_STRING, &repo_id, 0, "Repository ID under which VOAD knows this server",
     "REPO_ID"},
    POPT_TABLEEND};

}  // namespace

int main(int argc, char **argv) {
  CORBA::Environment ev;
  poptContext ctx = nullptr;
  vorlorb_corba_init_with_options("modhost", "1.0.7", &argc, argv, options, 0, &ctx,
                                  VORLORB_INIT_SERVER_FUNC, &ev);
  if (!server_id && !repo_id) {
    fprintf(stderr, "You must specify a VOAD ID or a Repository ID.\n\n");
    poptPrintHelp(ctx, stdout, 0);
    poptFreeContext(ctx);
    return 1;
  }
  (void)poptGetArgs(ctx);
  // A repository id alone names the server as well: the first installed
  // server that offers it.
  CORBA::Object_var server =
      server_id
          ? vorlorb_server_activate_with_id(nullptr, server_id, VOAD_ACTIVATE_SHLIB, nullptr)
          : vorlorb_server_activate_with_repo_id(nullptr, repo_id, VOAD_ACTIVATE_SHLIB, nullptr);
  gtk_main();
  return 0;
}
