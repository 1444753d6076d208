// The foundation page: the preferences as loaded from the configuration
// store, and the registered types with their values.

#include <string>

#include "demo.h"
#include "vorla-preferences.h"
#include "vorlatypes.h"

namespace {

// Fills two lists once, when the page is built: one with the current preferences, one with the
// values of some registered types. The preference rows turn a getter's result into a word, while
// the type rows are read from GLib's type system at run time, so they follow the registered
// values. Nothing is connected to later changes, so the lists show the state at the time of
// building.
const char *yes_no(gboolean b) { return b ? "yes" : "no"; }

GtkWidget *preferences_list() {
  static const char *const titles[2] = {"Preference", "Value"};
  GtkWidget *list = demo_list(titles);
  // The layout's number is used directly as an index, so the names must follow the order of the
  // enum from 0, with an entry for each value the getter can return.
  static const char *const layouts[] = {"Default", "Spread", "Edge", "Start", "End"};
  demo_list_add(list, "Dialog button layout", layouts[vorla_preferences_get_button_layout()]);
  demo_list_add(list, "Dialogs centred", yes_no(vorla_preferences_get_dialog_centered()));
  demo_list_add(list, "Messages in the status bar",
                yes_no(vorla_preferences_get_statusbar_dialog()));
  demo_list_add(list, "Interactive status bar",
                yes_no(vorla_preferences_get_statusbar_interactive()));
  demo_list_add(list, "Menu bar detachable", yes_no(vorla_preferences_get_menubar_detachable()));
  demo_list_add(list, "Toolbar detachable", yes_no(vorla_preferences_get_toolbar_detachable()));
  demo_list_add(list, "Toolbar labels", yes_no(vorla_preferences_get_toolbar_labels()));
  demo_list_add(list, "Menus have tear-offs", yes_no(vorla_preferences_get_menus_have_tearoff()));
  demo_list_add(list, "Menus have icons", yes_no(vorla_preferences_get_menus_have_icons()));
  static const char *const modes[] = {"Notebook", "Toplevel", "Modal"};
  VorlaMDIMode mode = vorla_preferences_get_mdi_mode();
  // Modes up to VORLA_MDI_MODAL index the names above, which must keep the enum's order. A higher
  // value shows as "default" rather than being looked up.
  demo_list_add(list, "Document mode", mode <= VORLA_MDI_MODAL ? modes[mode] : "default");
  return list;
}

GtkWidget *types_list() {
  static const char *const titles[2] = {"Type", "Values"};
  GtkWidget *list = demo_list(titles);
  const GtkType types[] = {GTK_TYPE_VORLA_DOCK_PLACEMENT,     GTK_TYPE_VORLA_MDI_MODE,
                           GTK_TYPE_VORLA_DOCK_ITEM_BEHAVIOR, GTK_TYPE_VORLA_WIN_LAYER,
                           GTK_TYPE_VORLA_CLIENT_STATE,       GTK_TYPE_VORLA_ANIMATOR_LOOP_TYPE};
  for (GtkType t : types) {
    std::string values;
    // What is not an enum is read as flags, so the array above may hold just these two kinds of
    // type.
    if (G_TYPE_IS_ENUM(t)) {
      // Taking a reference creates the class if it does not exist yet. It is held until the loop
      // ends because the nicks belong to the class; the string keeps copies.
      auto *klass = static_cast<GEnumClass *>(g_type_class_ref(t));
      for (guint i = 0; i < klass->n_values; ++i) {
        // The separator goes before each value but the first: values 0 and 1 with nicks "a" and
        // "b" give "0 a, 1 b".
        if (i) values += ", ";
        values += std::to_string(klass->values[i].value) + " " + klass->values[i].value_nick;
      }
      g_type_class_unref(klass);
    } else {
      auto *klass = static_cast<GFlagsClass *>(g_type_class_ref(t));
      for (guint i = 0; i < klass->n_values; ++i) {
        if (i) values += ", ";
        // Flags are listed by nick alone, without their numbers.
        values += klass->values[i].value_nick;
      }
      g_type_class_unref(klass);
    }
    demo_list_add(list, g_type_name(t), values.c_str());
  }
  return list;
}

}  // namespace

GtkWidget *demo_page_framework_foundation(void) {
  GtkWidget *box = gtk_vbox_new(FALSE, 6);
  gtk_container_set_border_width(GTK_CONTAINER(box), 6);
  gtk_box_pack_start(GTK_BOX(box), preferences_list(), TRUE, TRUE, 0);
  // Both lists are packed to expand, so they share the spare height.
  gtk_box_pack_start(GTK_BOX(box), types_list(), TRUE, TRUE, 0);
  return box;
}
