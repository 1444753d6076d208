// The session page: the master session client's state, and the geometry
// of the demo's window as a geometry string and read back.

#include <string>

#include "demo.h"
#include "vorla-client.h"
#include "vorla-geometry.h"
#include "vorla-winhints.h"
#include "vorlatypes.h"

namespace {

std::string enum_nick(GType type, int value) {
  auto *klass = static_cast<GEnumClass *>(g_type_class_ref(type));
  GEnumValue *v = g_enum_get_value(klass, value);
  std::string nick = v ? v->value_nick : std::to_string(value);
  g_type_class_unref(klass);
  return nick;
}

std::string flags_text(VorlaClientFlags flags) {
  if (!flags) return "none";
  std::string text;
  auto *klass = static_cast<GFlagsClass *>(g_type_class_ref(GTK_TYPE_VORLA_CLIENT_FLAGS));
  for (guint i = 0; i < klass->n_values; ++i)
    if (flags & klass->values[i].value) {
      if (!text.empty()) text += ", ";
      text += klass->values[i].value_nick;
    }
  g_type_class_unref(klass);
  return text;
}

void fill_session(GtkWidget *list) {
  VorlaClient *client = vorla_master_client();
  if (!client) return;
  demo_list_add(list, "Connected", VORLA_CLIENT_CONNECTED(client) ? "yes" : "no");
  demo_list_add(list, "State", enum_nick(GTK_TYPE_VORLA_CLIENT_STATE, client->state).c_str());
  demo_list_add(list, "Flags", flags_text(vorla_client_get_flags(client)).c_str());
  demo_list_add(list, "Client id", client->client_id ? client->client_id : "(none)");
  demo_list_add(list, "Previous id", client->previous_id ? client->previous_id : "(none)");
  demo_list_add(list, "Program", client->program ? client->program : "");
  // The field itself: asking for the prefix would make one up.
  demo_list_add(list, "Configuration prefix",
                client->config_prefix ? client->config_prefix : "(none yet)");
  std::string args;
  for (GList *l = client->static_args; l; l = l->next) {
    if (!args.empty()) args += " ";
    args += static_cast<const char *>(l->data);
  }
  demo_list_add(list, "Restart arguments", args.empty() ? "(none)" : args.c_str());
  demo_list_add(list, "Window manager with hints", vorla_win_hints_wm_exists() ? "yes" : "no");
}

// Once the demo's window is on the screen, its geometry string and what
// the parser reads from it.
void show_geometry(GtkWidget *list, gpointer) {
  GtkWidget *top = gtk_widget_get_toplevel(list);
  if (!top->window || g_object_get_data(G_OBJECT(list), "demo-geometry")) return;
  g_object_set_data(G_OBJECT(list), "demo-geometry", GINT_TO_POINTER(1));
  gchar *geometry = vorla_geometry_string(top->window);
  demo_list_add(list, "Window geometry", geometry);
  gint x, y, w, h;
  if (vorla_parse_geometry(geometry, &x, &y, &w, &h)) {
    gchar *parsed = g_strdup_printf("width %d, height %d, x %d, y %d", w, h, x, y);
    demo_list_add(list, "Parsed back", parsed);
    g_free(parsed);
  }
  g_free(geometry);
}

}  // namespace

GtkWidget *demo_page_framework_session(void) {
  static const char *const titles[2] = {"Session client", "Value"};
  GtkWidget *list = demo_list(titles);
  fill_session(list);
  // The page is mapped when it is first shown.
  g_signal_connect(list, "map", G_CALLBACK(show_geometry), nullptr);
  return list;
}
