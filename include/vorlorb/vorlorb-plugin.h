/* The record a shlib server's shared library exports, under the name
 * vorlorb_plugin_info, for activation inside a process:
 *
 *   static const VorlorbPluginObject objects[] = {
 *       {"example-thing", make_thing}, {NULL, NULL}};
 *   extern "C" const VorlorbPlugin vorlorb_plugin_info = {objects, "Things"};
 *
 * activate makes the server's object in the given adapter (the root POA,
 * whose manager the host activates) and returns a reference that the
 * caller releases, or nil with the failure in ev. */
#ifndef VORLORB_PLUGIN_H
#define VORLORB_PLUGIN_H

#include <omniORB4/CORBA.h>

#include "vorlorb-export.h"

#define VORLORB_PLUGIN_SYMBOL "vorlorb_plugin_info"

typedef CORBA::Object_ptr (*VorlorbPluginActivate)(PortableServer::POA_ptr poa,
                                                   const char *server_id, const char **params,
                                                   CORBA::Environment_ptr ev);

typedef struct {
  const char *server_id; /* NULL ends the array */
  VorlorbPluginActivate activate;
} VorlorbPluginObject;

typedef struct {
  const VorlorbPluginObject *objects;
  const char *description;
} VorlorbPlugin;

#endif
