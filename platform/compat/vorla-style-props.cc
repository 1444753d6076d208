// Per-widget style properties through rc styles bound to widget names.

#include "vorla-style-props.h"

#include <map>
#include <string>

namespace {

using Settings = std::map<std::string, std::string>;

const char kSettingsKey[] = "vorla-style-props";

void free_settings(gpointer p) { delete static_cast<Settings *>(p); }

}  // namespace

namespace vorla {

void set_style_property(GtkWidget *widget, const char *klass, const char *property,
                        const char *value) {
  auto *settings = static_cast<Settings *>(g_object_get_data(G_OBJECT(widget), kSettingsKey));
  if (!settings) {
    settings = new Settings;
    g_object_set_data_full(G_OBJECT(widget), kSettingsKey, settings, free_settings);
  }
  (*settings)[std::string(klass) + "::" + property] = value;
  // A style once parsed stays in GTK's rc store for the life of the
  // process, and every style lookup walks its bindings: each combination
  // of settings is parsed once, under a name of its own, and every widget
  // given that combination takes the name.
  std::string body;
  for (const auto &kv : *settings) body += "  " + kv.first + " = " + kv.second + "\n";
  static auto *parsed = new std::map<std::string, std::string>;  // body -> name
  std::string &name = (*parsed)[body];
  if (name.empty()) {
    name = "vorla-style-" + std::to_string(parsed->size());
    std::string rc = "style \"" + name + "\" {\n" + body + "}\n";
    rc += "widget \"*" + name + "\" style : highest \"" + name + "\"\n";
    gtk_rc_parse_string(rc.c_str());
  }
  gtk_widget_set_name(widget, name.c_str());
}

}  // namespace vorla
