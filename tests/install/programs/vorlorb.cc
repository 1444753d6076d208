// A C++ program of the CORBA support layer, built with vorlorb.pc alone:
// without an ORB and without installed servers it finds no naming service
// and an empty server list, and its plugin record compiles.
#include <stdio.h>

#include <vorlorb-plugin.h>
#include <vorlorb.h>

static const VorlorbPluginObject objects[] = {{nullptr, nullptr}};
static const VorlorbPlugin plugin = {objects, "none"};

int main(void) {
  if (!CORBA::is_nil(vorlorb_name_service_get())) return 1;
  VoadServerList *list = vorlorb_server_list_get();
  if (!list || list->list) return 2;
  vorlorb_server_list_free(list);
  if (plugin.objects[0].server_id) return 3;
  printf("ok\n");
  return 0;
}
