/* The CORBA support layer of the vorla family, over omniORB and the ORB
 * glue (vorlorbgtk): start-up of a program's ORB together with its command
 * line, GTK and the image layer; the naming service of the display; the
 * directory of installable servers and their activation.
 *
 * Installable servers are described in "*.voad" files, read from the
 * user's "$HOME/.vorla/servers" folder and then from the data directory's
 * "vorla/servers" folder (the first description of an id counts), one
 * server per group:
 *
 *   [server-id]
 *   type=exe            (or shlib, or relay)
 *   repo_id=IDL:Example/Thing:1.0;IDL:Example/Other:1.0
 *   description=What it is
 *   location_info=/usr/bin/example-server --flag
 *
 * An exe server is a program (location_info: its command line, split into
 * words without a shell) that prints its object's stringified reference
 * as the first line of its standard output and keeps serving. A shlib
 * server lives in a shared library (location_info: its path) that
 * exports vorlorb-plugin.h's record; it is activated inside the calling
 * process. A relay server is made by a generic factory (location_info: the
 * factory's server id) asked to create an object of the server's id.
 *
 * An activated server is bound in the naming service under "VORLA"
 * (subcontext) / "Servers" (subcontext) / its id (kind "server"), where
 * activation looks first for one that runs already.
 *
 * The types are those of the CORBA C++ mapping: this header is for C++. */
#ifndef VORLORB_H
#define VORLORB_H

#include <omniORB4/CORBA.h>
#include <omniORB4/Naming.hh>
#include <popt.h>

#include "vorlorb-export.h"

/* Start-up flag: the process serves objects; the root POA's manager is
 * active when start-up returns. */
#define VORLORB_INIT_SERVER_FUNC 1

/* Activation flag: activate the server inside this process, even when one
 * runs elsewhere; only shlib servers can be. */
#define VOAD_ACTIVATE_SHLIB 1

typedef enum { VOAD_SERVER_SHLIB = 1, VOAD_SERVER_EXE = 2, VOAD_SERVER_RELAY = 3 } VoadServerType;

/* One installable server. type is a VoadServerType, or 0 for a type the
 * description names that this layer does not know. */
typedef struct {
  int type;
  unsigned int flags; /* reserved, 0 */
  char **repo_ids;    /* NULL-terminated */
  char *server_id;
  char *description;
  char *location_info;
} VoadServerEntry;

/* list: the entries, ended by one whose repo_ids is NULL; NULL when no
 * server is installed. */
typedef struct {
  VoadServerEntry *list;
} VoadServerList;

VORLORB_BEGIN_DECLS

/* Starts a program: the core library with the application's id and
 * version, the ORB (taking the -ORB options out of the command line, with
 * the per-user cookie, exchanged with the display once GTK is up), the
 * command line (the GTK options taken out first, then the option table,
 * registered as "<app_id> options", with --version and popt's help
 * options), GTK and the image layer. The option context is stored in
 * *return_ctx (the caller frees it with poptFreeContext) or freed. A
 * failed ORB start is stored in ev, when ev is not nil, and gives a nil
 * ORB. The ORB belongs to the layer. */
VORLORB_EXPORT CORBA::ORB_ptr vorlorb_corba_init_with_options(
    const char *app_id, const char *app_version, int *argc, char **argv,
    const struct poptOption *options, int popt_flags, poptContext *return_ctx, int flags,
    CORBA::Environment_ptr ev);

/* The root context of the display's naming service (published on the root
 * window by vorla-name-service), or nil when none runs. The caller
 * releases it. */
VORLORB_EXPORT CosNaming::NamingContext_ptr vorlorb_name_service_get(void);

/* Fills name with the name a server is bound under in the naming service:
 * VORLA (subcontext) / Servers (subcontext) / server_id (server). */
VORLORB_EXPORT void vorlorb_server_name(const char *server_id, CosNaming::Name *name);

/* The installable servers; freed with vorlorb_server_list_free. */
VORLORB_EXPORT VoadServerList *vorlorb_server_list_get(void);
VORLORB_EXPORT void vorlorb_server_list_free(VoadServerList *list);

/* Activates a server and returns its object (the caller releases it), or
 * nil. params: NULL-terminated strings for a relay's factory, or NULL. */
VORLORB_EXPORT CORBA::Object_ptr vorlorb_server_activate(const VoadServerEntry *entry, int flags,
                                                         const char **params);
/* The same for the server of an id, or the first one that offers a
 * repository id, in list (or in the installed servers when list is NULL). */
VORLORB_EXPORT CORBA::Object_ptr vorlorb_server_activate_with_id(const VoadServerList *list,
                                                                 const char *server_id, int flags,
                                                                 const char **params);
VORLORB_EXPORT CORBA::Object_ptr vorlorb_server_activate_with_repo_id(const VoadServerList *list,
                                                                      const char *repo_id,
                                                                      int flags,
                                                                      const char **params);

VORLORB_END_DECLS

#endif
