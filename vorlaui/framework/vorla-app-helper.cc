// The menu and toolbar builder, the standard configurable items, help-topic
// menus, menu hints, and menus changed by path.

#include "vorla-app-helper.h"

#include <gdk/gdkkeysyms.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "gtkpixmapmenuitem.h"
#include "vorla-app-private.h"
#include "vorla-check.h"
#include "vorla-config.h"
#include "vorla-destroy.h"
#include "vorla-files.h"
#include "vorla-guard.h"
#include "vorla-i18n.h"
#include "vorla-help.h"
#include "vorla-lib.h"
#include "vorla-preferences.h"
#include "vorla-relay-closure.h"
#include "vorla-replace-file.h"
#include "vorla-stock.h"
#include "vorla-style-props.h"
#include "vorla-locale-chars.h"
#include "vorla-utf8-text.h"

namespace {

using vorla::kLibraryDomain;
using vorla::translate;

// The first checks of the public builder functions, made in each function
// so that the message names it.
// clang-format off
#define CHECK_APP_AND_UIINFO()                \
  vorla_return_if_fail(app != NULL);          \
  vorla_return_if_fail(VORLA_IS_APP (app));   \
  vorla_return_if_fail(uiinfo != NULL)
#define CHECK_MENU_SHELL_AND_UIINFO()                     \
  vorla_return_if_fail(menu_shell != NULL);               \
  vorla_return_if_fail(GTK_IS_MENU_SHELL (menu_shell));   \
  vorla_return_if_fail(uiinfo != NULL)
#define CHECK_TOOLBAR_AND_UIINFO()                \
  vorla_return_if_fail(toolbar != NULL);          \
  vorla_return_if_fail(GTK_IS_TOOLBAR (toolbar)); \
  vorla_return_if_fail(uiinfo != NULL)
// clang-format on

// --- Connections ---------------------------------------------------------

void do_ui_signal_connect(VorlaUIInfo *uiinfo, const gchar *signal_name,
                          VorlaUIBuilderData *uibdata) {
  // The builder's data wins over the entry's own. With default_builder() the data is NULL, so each
  // entry's user_data reaches its callback; the "with_data" functions pass one pointer that
  // replaces the user_data of the entries they build.
  gpointer data = uibdata->data ? uibdata->data : uiinfo->user_data;
  // The relay gets the signal whatever moreinfo holds. Without a relay, moreinfo is the callback
  // itself, and an entry that leaves it NULL is built but connected to nothing.
  if (uibdata->is_interp)
    vorla::connect_relay(GTK_OBJECT(uiinfo->widget), signal_name, uibdata->relay_func, data,
                         uibdata->destroy_func, FALSE);
  else if (uiinfo->moreinfo)
    gtk_signal_connect(GTK_OBJECT(uiinfo->widget), signal_name,
                       reinterpret_cast<GtkSignalFunc>(uiinfo->moreinfo), data);
}

// Callers keep the returned record on their own stack and pass its address down. That is enough
// because do_ui_signal_connect takes the fields out of it while the items are built and keeps no
// pointer to the record.
VorlaUIBuilderData default_builder(gpointer data = nullptr) {
  return {do_ui_signal_connect, data, FALSE, nullptr, nullptr};
}

// The same data and destroy_func go to connect_relay once for each connected item, so one array
// with five callbacks hands them over five times.
VorlaUIBuilderData interp_builder(GtkCallbackMarshal relay_func, gpointer data,
                                  GtkDestroyNotify destroy_func) {
  return {do_ui_signal_connect, data, TRUE, relay_func, destroy_func};
}

// The builder data in force after a builder-data entry: its record, or,
// when it has none, the data in force before, refused as the fill
// functions refuse a missing record.
VorlaUIBuilderData *builder_data_after(const VorlaUIInfo *entry, VorlaUIBuilderData *current) {
  auto *uibdata = static_cast<VorlaUIBuilderData *>(entry->moreinfo);
  vorla_return_val_if_fail(uibdata != NULL, current);
  return uibdata;
}

// --- Images ----------------------------------------------------------------

GtkWidget *create_pixmap(GtkWidget *window, VorlaUIPixmapType type, gconstpointer info) {
  // NULL means "no image" and is an ordinary result: the menu builder tests for it, and the
  // toolbar builder passes it on as an element without an icon. The meaning of info follows type:
  // a stock name, XPM lines or a file name.
  switch (type) {
    case VORLA_APP_PIXMAP_NONE: return nullptr;
    case VORLA_APP_PIXMAP_STOCK:
      return vorla_stock_pixmap_widget(window, static_cast<const char *>(info));
    case VORLA_APP_PIXMAP_DATA:
      if (!info) return nullptr;
      return vorla_pixmap_new_from_xpm_d(
          const_cast<char **>(static_cast<const char *const *>(info)));
    case VORLA_APP_PIXMAP_FILENAME: {
      const char *name = static_cast<const char *>(info);
      gchar *path = vorla_pixmap_file(name);
      // A missing file costs the entry its picture and nothing else; the item is still built with
      // its label.
      if (!path) {
        g_warning("Could not find VORLA pixmap file %s", name);
        return nullptr;
      }
      GtkWidget *w = vorla_pixmap_new_from_file(path);
      g_free(path);
      return w;
    }
  }
  vorla_assert_not_reached();
}

// --- The accelerator file ------------------------------------------------

guint accel_quit_handler = 0;

// Registered by create_menu_item for main loop level 1, so it runs when the outermost loop ends
// and not when a nested one, such as a modal dialog's, does.
gint accelerators_quit(gpointer) {
  vorla_accelerators_sync();
  return TRUE;  // stays registered for the next outermost loop
}

// The label shown by a menu item, without its mnemonic marker; NULL when
// the item's child is not a label.
const gchar *item_label_text(GtkWidget *item) {
  GtkWidget *child = GTK_BIN(item)->child;
  if (child && GTK_IS_LABEL(child)) return gtk_label_get_text(GTK_LABEL(child));
  return nullptr;
}

// "<app-id>/File/Open": one element per menu level from the top down.
std::string accel_path_of(GtkWidget *item) {
  // Climbs from the item to the top, putting each label in front. For Open in the File menu of a
  // bar: "/Open", then the menu's attach widget, the File item, gives "/File/Open", and the bar,
  // being neither item nor menu, ends the walk. A menu attached to nothing gives "/-Orphan/Open".
  // The item must already be labelled and in its shell, or the path comes out short.
  std::string path;
  GtkWidget *w = item;
  while (w) {
    if (GTK_IS_MENU_ITEM(w)) {
      const gchar *label = item_label_text(w);
      path = "/" + std::string(label ? label : "") + path;
      w = w->parent;
    } else if (GTK_IS_MENU(w)) {
      GtkWidget *attach = gtk_menu_get_attach_widget(GTK_MENU(w));
      if (!attach) {
        path = "/-Orphan" + path;
        break;
      }
      w = attach;
    } else {
      break;
    }
  }
  // The path starts with the application's id, or with the program name when no id is set. If
  // neither exists the result begins with "<>", which register_accelerator tests for.
  const char *id = vorla_app_id ? vorla_app_id : g_get_prgname();
  return "<" + std::string(id ? id : "") + ">" + path;
}

// Registers the item's accelerator under its path, so that start-up's
// accelerator file and the user's changes apply to it, and installs it.
void register_accelerator(GtkWidget *item, GtkAccelGroup *accel_group, guint key,
                          GdkModifierType mods) {
  std::string path = accel_path_of(item);
  if (path[1] == '>') return;  // no application id: nothing to register under
  // An entry with key 0 is registered too: it has no accelerator yet, but its path is known, so
  // one can be given to it through the accelerator map.
  gtk_accel_map_add_entry(path.c_str(), key, mods);
  if (accel_group) gtk_widget_set_accel_path(item, path.c_str(), accel_group);
}

// --- Building menus ------------------------------------------------------

void create_help_entries(GtkMenuShell *menu_shell, VorlaUIInfo *uiinfo, gint pos, gint *made);

// Shows text without its "_" marks ("__" stands for one "_") and with the
// marked characters underlined through the label's pattern. GTK 2's own
// parser of marks makes the letter a mnemonic as well, so it is not used.
void set_underlined_text(GtkWidget *label, const gchar *text) {
  // The pattern gets one mark per character, not per byte, since GTK matches it to the text by
  // characters. "Save _As" shows "Save As" with a pattern of five blanks, "_" and a blank; "a__b"
  // shows "a_b" with nothing underlined. A lone "_" at the very end has no letter to mark and is
  // shown as it is.
  std::string shown, pattern;
  for (const gchar *p = text; *p;) {
    bool marked = false;
    if (*p == '_' && p[1] == '_') {
      ++p;
    } else if (*p == '_' && p[1]) {
      marked = true;
      ++p;
    }
    const gchar *next = g_utf8_find_next_char(p, nullptr);
    shown.append(p, size_t(next - p));
    pattern += marked ? '_' : ' ';
    p = next;
  }
  gtk_label_set_text(GTK_LABEL(label), shown.c_str());
  gtk_label_set_pattern(GTK_LABEL(label), pattern.c_str());
}

// A menu label: the letter after the "_" is underlined. With underline
// accelerators it is the mnemonic: GTK 2 activates it itself while the
// menu is shown, and Alt with the letter opens an item of the menu bar
// through the window's mnemonics. Without them the letter is only shown
// underlined, and typing it chooses nothing.
GtkWidget *add_label(GtkWidget *item, const gchar *text, bool mnemonic) {
  GtkWidget *label = gtk_accel_label_new("");
  if (mnemonic)
    gtk_label_set_text_with_mnemonic(GTK_LABEL(label), text ? text : "");
  else
    set_underlined_text(label, text ? text : "");
  gtk_misc_set_alignment(GTK_MISC(label), 0.0, 0.5);
  gtk_widget_show(label);
  gtk_container_add(GTK_CONTAINER(item), label);
  // Ties the label to the item so that it displays the item's accelerator at its right edge. The
  // label holds a reference on the item from here on, which remove_menu_items has to undo.
  gtk_accel_label_set_accel_widget(GTK_ACCEL_LABEL(label), item);
  return label;
}

// Alt with the letter of an item of a menu chooses it from the window.
// GTK 2 takes an item's mnemonic only while its menu is shown, so the key
// goes into the window's accelerator group; through a closure of its own,
// since an accelerator of the item's own would take the place of the one
// its label shows. GTK 2 tries a window's accelerators before its focus
// widget, where GTK 1.2 let the focus widget have the key first: the key
// is offered to the focus widget before the item is chosen, so that a
// terminal or an editor keeps its Alt letters.
gboolean alt_letter_pressed(GtkWidget *item, GObject *acceleratable, guint, GdkModifierType) {
  // Returning FALSE here lets the key go on to other handlers. An item that is insensitive or
  // hidden therefore does not swallow its Alt letter.
  if (vorla::destroyed(GTK_OBJECT(item)) ||
      !gtk_widget_can_activate_accel(item, g_signal_lookup("activate", GTK_TYPE_MENU_ITEM)))
    return FALSE;
  // gtk_get_current_event() returns a copy that belongs to this function, hence the gdk_event_free
  // below. It is NULL when the accelerator was not started by an event, and then the item is
  // activated directly.
  GdkEvent *event = gtk_get_current_event();
  bool taken = event && event->type == GDK_KEY_PRESS && GTK_IS_WINDOW(acceleratable) &&
               gtk_window_propagate_key_event(GTK_WINDOW(acceleratable), &event->key);
  if (event) gdk_event_free(event);
  // The item is tested again because the focus widget's key handler has just run and may have
  // destroyed it. TRUE is returned in either case: the key was used by the focus widget or by the
  // item, and must not be offered a second time.
  if (!taken && !vorla::destroyed(GTK_OBJECT(item))) gtk_widget_activate(item);
  return TRUE;
}

void add_alt_letter(GtkWidget *item, GtkAccelGroup *accel_group, guint key) {
  // The "object_swap" form passes the item as first argument and ties the closure to it: when the
  // item is finalized the closure is invalidated, and the accelerator group drops its entry
  // without any explicit disconnect.
  GClosure *closure = g_cclosure_new_object_swap(G_CALLBACK(alt_letter_pressed), G_OBJECT(item));
  gtk_accel_group_connect(accel_group, key, GDK_MOD1_MASK, GtkAccelFlags(0), closure);
}

// TRUE when the item went into the shell at pos; an entry refused takes
// no place there.
bool create_menu_item(GtkMenuShell *menu_shell, VorlaUIInfo *uiinfo, bool is_radio,
                      GSList **radio_group, VorlaUIBuilderData *uibdata, GtkAccelGroup *accel_group,
                      gboolean uline_accels, gint pos) {
  // Must come before the type is looked at. It rewrites the entry in place as an ordinary
  // VORLA_APP_UI_ITEM with label, icon and keys filled in, so the switch below needs no case for
  // configurable entries.
  if (uiinfo->type == VORLA_APP_UI_ITEM_CONFIGURABLE) vorla_app_ui_configure_configurable(uiinfo);
  GtkWidget *item = nullptr;
  if (is_radio) {
    // A NULL group starts a new one. The group's list changes with every member, so it is read
    // back into *radio_group for the next call; passing a stale list would lose members.
    item = gtk_radio_menu_item_new(*radio_group);
    *radio_group = gtk_radio_menu_item_get_group(GTK_RADIO_MENU_ITEM(item));
  } else {
    switch (uiinfo->type) {
      case VORLA_APP_UI_ITEM:
      case VORLA_APP_UI_SUBTREE:
      case VORLA_APP_UI_SUBTREE_STOCK:
        // An icon needs three consents: the entry names one, the configuration key allows icons in
        // menus, and so does the preference. Otherwise a plain item is made and the entry's pixmap
        // is ignored.
        if (uiinfo->pixmap_type != VORLA_APP_PIXMAP_NONE &&
            vorla_config_get_bool("/Vorla/Icons/MenusUseIcons=true") &&
            vorla_preferences_get_menus_have_icons()) {
          item = gtk_pixmap_menu_item_new();
          GtkWidget *image = create_pixmap(item, uiinfo->pixmap_type, uiinfo->pixmap_info);
          if (image) {
            gtk_widget_show(image);
            gtk_pixmap_menu_item_set_pixmap(GTK_PIXMAP_MENU_ITEM(item), image);
          }
        } else {
          item = gtk_menu_item_new();
        }
        break;
      case VORLA_APP_UI_TOGGLEITEM: item = gtk_check_menu_item_new(); break;
      case VORLA_APP_UI_SEPARATOR: item = gtk_menu_item_new(); break;
      default:
        g_warning("Invalid VorlaUIInfo type %d passed to create_menu_item()", uiinfo->type);
        // Nothing was inserted and uiinfo->widget was not touched. The false result tells
        // vorla_app_fill_menu_custom not to advance its position, so that the next entry leaves no
        // gap.
        return false;
    }
  }
  // Recorded before anything is connected, because the connect function receives the entry and
  // finds the item through this field.
  uiinfo->widget = item;
  gtk_widget_show(item);
  // The item goes into the shell before its accelerator is registered: accel_path_of reads the
  // path from the item's parents.
  gtk_menu_shell_insert(menu_shell, item, pos);
  // A separator ends here without label, accelerator or callback. Having no child is also how
  // vorla_app_find_menu_pos recognises one, under the name "<Separator>".
  if (uiinfo->type == VORLA_APP_UI_SEPARATOR) {
    gtk_widget_set_sensitive(item, FALSE);
    return true;
  }
  const gchar *text = uiinfo->type == VORLA_APP_UI_SUBTREE_STOCK
                          ? translate(kLibraryDomain, uiinfo->label)
                          : vorla_app_helper_gettext(uiinfo->label);
  // Labels come in the locale's encoding from arrays and catalogues; GTK 2
  // shows only UTF-8.
  GtkWidget *label = add_label(item, vorla::utf8_text(text ? text : "").c_str(), uline_accels);
  // Read back from the label instead of being parsed out of the text a second time. It is
  // GDK_VoidSymbol when the text marks no letter or when the label was made without mnemonics, as
  // for radio items.
  guint mnemonic = gtk_label_get_mnemonic_keyval(GTK_LABEL(label));
  bool subtree = uiinfo->type == VORLA_APP_UI_SUBTREE || uiinfo->type == VORLA_APP_UI_SUBTREE_STOCK;
  // Items that sit directly in a menu bar are left out, since the window's own mnemonics reach
  // them. Subtrees are left out as well, because they open a menu and have no action to choose.
  if (uline_accels && accel_group && GTK_IS_MENU(menu_shell) && !subtree &&
      mnemonic != GDK_VoidSymbol)
    add_alt_letter(item, accel_group, mnemonic);
  register_accelerator(item, accel_group, uiinfo->accelerator_key, uiinfo->ac_mods);
  // One handler serves the whole process, whatever the number of windows and menus, so it is
  // installed with the first labelled item and never again.
  if (!accel_quit_handler) accel_quit_handler = gtk_quit_add(1, accelerators_quit, nullptr);
  // Done before the callback is connected, so that setting the initial state cannot call the
  // application.
  if (is_radio || uiinfo->type == VORLA_APP_UI_TOGGLEITEM)
    gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(item), FALSE);
  // A subtree's moreinfo is its array of entries, not a function. It must not reach connect_func,
  // which would connect that array as a callback.
  if (uiinfo->type == VORLA_APP_UI_SUBTREE || uiinfo->type == VORLA_APP_UI_SUBTREE_STOCK)
    return true;
  // The entry's own data and the builder's data stay readable from the item, whichever of the two
  // the callback was given.
  gtk_object_set_data(GTK_OBJECT(item), "uidata", uiinfo->user_data);
  gtk_object_set_data(GTK_OBJECT(item), "uibdata", uibdata->data);
  uibdata->connect_func(uiinfo, "activate", uibdata);
  return true;
}

// Builds one radio group from an array and returns how many items went in, by which the caller
// moves its position. At position 3, an item, a builder-data entry and another item give items at
// 3 and 4 and the result 2.
gint create_radio_menu_items(GtkMenuShell *menu_shell, VorlaUIInfo *uiinfo,
                             VorlaUIBuilderData *uibdata, GtkAccelGroup *accel_group, gint pos) {
  // A radio entry without an array is refused here with 0, so the caller goes on at the same
  // position with the entries that follow.
  vorla_return_val_if_fail(uiinfo != NULL, 0);
  GSList *group = nullptr;
  gint made = 0;
  VorlaUIBuilderData *bd = uibdata;
  for (; uiinfo->type != VORLA_APP_UI_ENDOFINFO; ++uiinfo) {
    switch (uiinfo->type) {
      // The change lasts to the end of this group: bd is a local pointer, and the caller's builder
      // data stays as it was.
      case VORLA_APP_UI_BUILDER_DATA: bd = builder_data_after(uiinfo, bd); break;
      case VORLA_APP_UI_ITEM:
        // The result needs no test, since refusal happens only on the path for items that are not
        // radio items. FALSE means that the letters of radio items are underlined but are not
        // mnemonics.
        create_menu_item(menu_shell, uiinfo, true, &group, bd, accel_group, FALSE, pos + made);
        ++made;
        break;
      default:
        g_warning("VorlaUIInfo element type %d is not valid inside a menu radio item group",
                  uiinfo->type);
    }
  }
  return made;
}

// The title of each submenu's tear-off window, built from its parent's.
void set_tearoff_titles(VorlaUIInfo *uiinfo, const std::string &parent_title) {
  // Works on an array that has been built, because it finds each submenu through the widget
  // recorded in its entry. Under the title "Editor" the label "_File" gives "Editor : File", and a
  // submenu "_Recent" inside it gives "Editor : File : Recent".
  for (; uiinfo->type != VORLA_APP_UI_ENDOFINFO; ++uiinfo) {
    if (uiinfo->type != VORLA_APP_UI_SUBTREE && uiinfo->type != VORLA_APP_UI_SUBTREE_STOCK)
      continue;
    // An entry that was never built has no submenu to name.
    if (!uiinfo->widget) continue;
    std::string title = parent_title + " : " + vorla::utf8_text(uiinfo->label ? uiinfo->label : "");
    std::string plain;
    for (char c : title)
      if (c != '_') plain += c;
    GtkWidget *submenu = gtk_menu_item_get_submenu(GTK_MENU_ITEM(uiinfo->widget));
    if (submenu) gtk_menu_set_title(GTK_MENU(submenu), plain.c_str());
    // A subtree without entries was refused by the fill and has none.
    if (uiinfo->moreinfo) set_tearoff_titles(static_cast<VorlaUIInfo *>(uiinfo->moreinfo), plain);
  }
}

// --- Toolbars ------------------------------------------------------------

void create_toolbar_item(GtkToolbar *toolbar, VorlaUIInfo *uiinfo, bool is_radio,
                         GtkWidget **radio_member, VorlaUIBuilderData *uibdata,
                         GtkAccelGroup *accel_group) {
  // GTK's toolbar space is not a widget, so there is none to record; clearing the field keeps a
  // pointer from an earlier use of the array from being taken for one.
  if (uiinfo->type == VORLA_APP_UI_SEPARATOR) {
    gtk_toolbar_append_space(toolbar);
    uiinfo->widget = nullptr;
    return;
  }
  GtkToolbarChildType kind;
  if (is_radio)
    kind = GTK_TOOLBAR_CHILD_RADIOBUTTON;
  else if (uiinfo->type == VORLA_APP_UI_ITEM)
    kind = GTK_TOOLBAR_CHILD_BUTTON;
  else if (uiinfo->type == VORLA_APP_UI_TOGGLEITEM)
    kind = GTK_TOOLBAR_CHILD_TOGGLEBUTTON;
  else {
    g_warning("Invalid VorlaUIInfo type %d passed to create_toolbar_item()", uiinfo->type);
    return;
  }
  GtkWidget *image = create_pixmap(GTK_WIDGET(toolbar), uiinfo->pixmap_type, uiinfo->pixmap_info);
  const gchar *label = vorla_app_helper_gettext(uiinfo->label);
  const gchar *hint = vorla_app_helper_gettext(uiinfo->hint);
  // GTK gets pointers into these strings, so they have to live until the append call has returned.
  // Whether a text exists at all is still judged by label and hint: NULL stays NULL and does not
  // become an empty label or tooltip.
  std::string label_utf8 = vorla::utf8_text(label ? label : "");
  std::string hint_utf8 = vorla::utf8_text(hint ? hint : "");
  // For radio buttons the third argument is an earlier button of the group, or NULL to start one.
  // No callback is passed here, because connect_func makes the connection below and can route it
  // through a relay.
  uiinfo->widget = gtk_toolbar_append_element(
      toolbar, kind, is_radio ? *radio_member : nullptr, label ? label_utf8.c_str() : nullptr,
      hint ? hint_utf8.c_str() : nullptr, nullptr, image, nullptr, nullptr);
  // Any member identifies the group, so the newest one serves for the next button.
  if (is_radio) *radio_member = uiinfo->widget;
  // GTK 2 has no "toggled" action signal on toggle buttons, so their
  // accelerators press the button instead.
  const char *signal = kind == GTK_TOOLBAR_CHILD_BUTTON ? "clicked" : "toggled";
  if (uiinfo->accelerator_key != 0 && accel_group)
    gtk_widget_add_accelerator(uiinfo->widget, "clicked", accel_group, uiinfo->accelerator_key,
                               uiinfo->ac_mods, static_cast<GtkAccelFlags>(0));
  uibdata->connect_func(uiinfo, signal, uibdata);
}

// --- Configurable items ------------------------------------------------

struct Configurable {
  // The middle part of the configuration keys "/Vorla/Menus/Menu-<name>-accelerator-key" and
  // "/Vorla/Menus/Menu-<name>-ac-mods"; renaming it would cut users off from their settings.
  const char *name;
  const char *label;
  const char *hint;
  const char *stock;
  // The key and modifiers used when the configuration holds none; key 0 means that the item has no
  // accelerator by default.
  guint key;
  GdkModifierType mods;
};

constexpr GdkModifierType kNone = static_cast<GdkModifierType>(0);
constexpr GdkModifierType kCtrl = GDK_CONTROL_MASK;

// Indexed by the number an entry carries in accelerator_key, so the order is part of the
// interface: a row added anywhere but at the end would shift the meaning of every number after it.
// The first row has no label or hint because such entries bring their own. Labels are stored
// untranslated and are translated when the item is built.
const Configurable kConfigurables[] = {
    {"new", nullptr, nullptr, "Menu_New", 0, kNone},
    {"open", VORLA_N_("_Open..."), VORLA_N_("Open a file"), "Menu_Open", GDK_F3, kNone},
    {"save", VORLA_N_("_Save"), VORLA_N_("Save the current file"), "Menu_Save", GDK_S, kCtrl},
    {"save-as", VORLA_N_("Save _As..."), VORLA_N_("Save the current file with a different name"),
     "Menu_Save As", 0, kNone},
    {"revert", VORLA_N_("_Revert"), VORLA_N_("Revert to a saved version of the file"),
     "Menu_Revert", 0, kNone},
    {"print", VORLA_N_("_Print"), VORLA_N_("Print the current file"), "Menu_Print", 0, kNone},
    {"print-setup", VORLA_N_("Print S_etup..."),
     VORLA_N_("Setup the page settings for your current printer"), "Menu_Print", 0, kNone},
    {"close", VORLA_N_("_Close"), VORLA_N_("Close the current file"), "Menu_Close", GDK_W, kCtrl},
    {"exit", VORLA_N_("E_xit"), VORLA_N_("Exit the program"), "Menu_Quit", GDK_Q, kCtrl},
    {"cut", VORLA_N_("C_ut"), VORLA_N_("Cut the selection"), "Menu_Cut", GDK_X, kCtrl},
    {"copy", VORLA_N_("_Copy"), VORLA_N_("Copy the selection"), "Menu_Copy", GDK_C, kCtrl},
    {"paste", VORLA_N_("_Paste"), VORLA_N_("Paste the clipboard"), "Menu_Paste", GDK_V, kCtrl},
    {"clear", VORLA_N_("C_lear"), VORLA_N_("Clear the selection"), "Menu_", 0, kNone},
    {"undo", VORLA_N_("_Undo"), VORLA_N_("Undo the last action"), "Menu_Undo", GDK_Z, kCtrl},
    {"redo", VORLA_N_("_Redo"), VORLA_N_("Redo the undone action"), "Menu_Redo", GDK_R, kCtrl},
    {"find", VORLA_N_("_Find..."), VORLA_N_("Search for a string"), "Menu_Search", GDK_F6, kNone},
    {"find-again", VORLA_N_("Find _Again"), VORLA_N_("Search again for the same string"),
     "Menu_Search", GDK_F6, GDK_SHIFT_MASK},
    {"replace", VORLA_N_("_Replace..."), VORLA_N_("Replace a string"), "Menu_Search/Replace",
     GDK_F7, kNone},
    {"properties", VORLA_N_("_Properties..."), VORLA_N_("Modify the file's properties"),
     "Menu_Properties", 0, kNone},
    {"preferences", VORLA_N_("_Preferences..."), VORLA_N_("Configure the application"),
     "Menu_Preferences", 0, kNone},
    {"about", VORLA_N_("_About..."), VORLA_N_("About this application"), "Menu_About", 0, kNone},
    {"select-all", VORLA_N_("_Select All"), VORLA_N_("Select everything"), "Menu_", 0, kNone},
    {"new-window", VORLA_N_("Create _New Window"), VORLA_N_("Create a new window"), "Menu_", 0,
     kNone},
    {"close-window", VORLA_N_("_Close This Window"), VORLA_N_("Close the current window"), "Menu_",
     0, kNone},
    {"new-game", VORLA_N_("_New game"), VORLA_N_("Start a new game"), "Menu_", GDK_N, kCtrl},
    {"pause-game", VORLA_N_("_Pause game"), VORLA_N_("Pause the game"), "Menu_Timer Stopped", 0,
     kNone},
    {"restart-game", VORLA_N_("_Restart game"), VORLA_N_("Restart the game"), "Menu_", 0, kNone},
    {"undo-move", VORLA_N_("_Undo move"), VORLA_N_("Undo the last move"), "Menu_Undo", GDK_Z,
     kCtrl},
    {"redo-move", VORLA_N_("_Redo move"), VORLA_N_("Redo the undone move"), "Menu_Redo", GDK_R,
     kCtrl},
    {"hint", VORLA_N_("_Hint"), VORLA_N_("Get a hint for your next move"), "Menu_", 0, kNone},
    {"scores", VORLA_N_("_Scores..."), VORLA_N_("View the scores"), "Menu_Scores", 0, kNone},
    {"end-game", VORLA_N_("_End game"), VORLA_N_("End the current game"), "Menu_", 0, kNone},
};

// --- Help-topic menus ----------------------------------------------------

void free_help_topic(GtkObject *, VorlaHelpMenuEntry *topic) {
  // Connected to each help item's "destroy" signal: the topic belongs to its item and has to stay
  // valid for as long as the item can be activated.
  g_free(topic->name);
  g_free(topic->path);
  g_free(topic);
}

// One line of the topics file, of at most 1023 characters of the locale's
// character set (newline included): a longer line is read in pieces, cut
// between characters. FALSE at the end of the file.
bool read_topic_line(FILE *f, std::string *line) {
  // Counts whole characters, not bytes, so a multibyte character is never split between two reads.
  // A line of 1500 characters comes back as 1023 and then as the remaining 477 with the newline;
  // the caller treats the second piece as a line of its own.
  constexpr int kMaxLine = 1023;
  line->clear();
  vorla::LocaleCharacters counter;
  for (int characters = 0; characters < kMaxLine;) {
    int c = getc(f);
    if (c == EOF) break;
    *line += char(c);
    if (c == '\n') break;
    if (counter.ends_character(char(c))) ++characters;
  }
  // A blank line still holds its newline and so counts as read; the string stays empty only when
  // the file has ended.
  return !line->empty();
}

void create_help_entries(GtkMenuShell *menu_shell, VorlaUIInfo *uiinfo, gint pos, gint *made) {
  *made = 0;
  if (!uiinfo->moreinfo) {
    g_warning("VorlaUIInfo->moreinfo cannot be NULL for VORLA_APP_UI_HELP");
    return;
  }
  // For a help entry moreinfo is neither function nor array but the name under which the help
  // files are looked up.
  const gchar *app = static_cast<const gchar *>(uiinfo->moreinfo);
  gchar *path = vorla_help_file_find_file(app, "topic.dat");
  FILE *f = path ? fopen(path, "rt") : nullptr;
  if (!f) {
    g_warning("Could not open help topics file %s", path ? path : "NULL");
    g_free(path);
    return;
  }
  std::string line;
  while (read_topic_line(f, &line)) {
    const char *buf = line.c_str();
    // The first word is the help file and the rest of the line is the title: "index.html  Getting
    // started" gives the file "index.html" and the label "Getting started". The skipping of blanks
    // stops at a newline, so a line with one word gives an empty title.
    size_t n = strcspn(buf, " \t\n\r\v\f");
    std::string file(buf, n);
    const char *rest = buf + n;
    while (*rest && g_ascii_isspace(*rest) && *rest != '\n') ++rest;
    std::string title(rest);
    if (!title.empty() && title.back() == '\n') title.pop_back();
    if (*rest == '\n') title.clear();
    // The topic is allocated per item, with its own copies of both strings, because app and file
    // do not outlast the building of the menu.
    auto *topic = g_new0(VorlaHelpMenuEntry, 1);
    topic->name = g_strdup(app);
    topic->path = g_strdup(file.c_str());
    GtkWidget *item = gtk_menu_item_new();
    add_label(item, vorla::utf8_text(title).c_str(), true);
    gtk_signal_connect(GTK_OBJECT(item), "activate", GTK_SIGNAL_FUNC(vorla_help_display), topic);
    gtk_signal_connect(GTK_OBJECT(item), "destroy", GTK_SIGNAL_FUNC(free_help_topic), topic);
    // Adding the count made so far keeps the topics in the order of the file, and leaves *made as
    // the number of places the caller has to step over.
    gtk_menu_shell_insert(menu_shell, item, pos + *made);
    ++*made;
    gtk_widget_show(item);
  }
  fclose(f);
  g_free(path);
  // One entry stands for any number of items, so no single widget can be recorded for it.
  uiinfo->widget = nullptr;
}

// --- Menu hints ----------------------------------------------------------

void statusbar_select(GtkWidget *item, GtkStatusbar *bar) {
  vorla_return_if_fail(bar != NULL);
  vorla_return_if_fail(GTK_IS_STATUSBAR(bar));
  auto *hint =
      static_cast<const gchar *>(gtk_object_get_data(GTK_OBJECT(item), "apphelper_statusbar_hint"));
  vorla_return_if_fail(hint != NULL);
  // The context id is derived from the description, so statusbar_deselect must use the very same
  // string. Its pop then takes off the hint and leaves messages pushed by other parts of the
  // program in place.
  gtk_statusbar_push(bar, gtk_statusbar_get_context_id(bar, "vorla-app-helper:menu-hint"), hint);
}

void statusbar_deselect(GtkWidget *, GtkStatusbar *bar) {
  vorla_return_if_fail(bar != NULL);
  vorla_return_if_fail(GTK_IS_STATUSBAR(bar));
  gtk_statusbar_pop(bar, gtk_statusbar_get_context_id(bar, "vorla-app-helper:menu-hint"));
}

void appbar_select(GtkWidget *item, VorlaAppBar *bar) {
  vorla_return_if_fail(bar != NULL);
  vorla_return_if_fail(VORLA_IS_APPBAR(bar));
  auto *hint =
      static_cast<const gchar *>(gtk_object_get_data(GTK_OBJECT(item), "apphelper_appbar_hint"));
  vorla_return_if_fail(hint != NULL);
  // The hint is set as the status and not pushed, so appbar_deselect has nothing to pop and
  // refreshes the bar instead.
  vorla_appbar_set_status(bar, hint);
}

void appbar_deselect(GtkWidget *, VorlaAppBar *bar) {
  vorla_return_if_fail(bar != NULL);
  vorla_return_if_fail(VORLA_IS_APPBAR(bar));
  vorla_appbar_refresh(bar);
}

// Gives one built entry its hint; for_appbar chooses the handlers.
void install_hint(VorlaUIInfo *uiinfo, GtkWidget *bar, bool for_appbar) {
  // Runs after the menus are built: an entry that has no widget yet, or whose widget is a toolbar
  // button, is refused by these checks.
  vorla_return_if_fail(uiinfo != NULL);
  vorla_return_if_fail(uiinfo->widget != NULL);
  vorla_return_if_fail(GTK_IS_MENU_ITEM(uiinfo->widget));
  if (!uiinfo->hint) return;
  // The two kinds of bar use separate keys, so one item can carry a hint for each without either
  // replacing the other.
  const char *key = for_appbar ? "apphelper_appbar_hint" : "apphelper_statusbar_hint";
  // The item owns a translated UTF-8 copy, freed with it, so the hint does not depend on the
  // entry's array staying alive.
  gtk_object_set_data_full(
      GTK_OBJECT(uiinfo->widget), key,
      g_strdup(vorla::utf8_text(vorla_app_helper_gettext(uiinfo->hint)).c_str()), g_free);
  // The items may outlive the bar (a popup's, a bar in another window):
  // the handlers go when the bar is destroyed.
  GtkObject *item = GTK_OBJECT(uiinfo->widget);
  if (for_appbar) {
    gtk_signal_connect_while_alive(item, "select", GTK_SIGNAL_FUNC(appbar_select), bar,
                                   GTK_OBJECT(bar));
    gtk_signal_connect_while_alive(item, "deselect", GTK_SIGNAL_FUNC(appbar_deselect), bar,
                                   GTK_OBJECT(bar));
  } else {
    gtk_signal_connect_while_alive(item, "select", GTK_SIGNAL_FUNC(statusbar_select), bar,
                                   GTK_OBJECT(bar));
    gtk_signal_connect_while_alive(item, "deselect", GTK_SIGNAL_FUNC(statusbar_deselect), bar,
                                   GTK_OBJECT(bar));
  }
}

void install_hints(VorlaUIInfo *uiinfo, GtkWidget *bar, bool for_appbar) {
  // A subtree or radio entry without its array was refused by the builder
  // and has nothing inside to give a hint.
  if (!uiinfo) return;
  for (; uiinfo->type != VORLA_APP_UI_ENDOFINFO; ++uiinfo) {
    switch (uiinfo->type) {
      // The menu builder turns configurable entries into plain items, so entries that were built
      // arrive here as VORLA_APP_UI_ITEM and take the next case.
      case VORLA_APP_UI_ITEM_CONFIGURABLE:
        if (!for_appbar) break;
        vorla_app_ui_configure_configurable(uiinfo);
        install_hint(uiinfo, bar, for_appbar);
        break;
      case VORLA_APP_UI_ITEM:
      case VORLA_APP_UI_TOGGLEITEM:
      case VORLA_APP_UI_SEPARATOR: install_hint(uiinfo, bar, for_appbar); break;
      case VORLA_APP_UI_RADIOITEMS:
        // A radio entry has no item of its own, only members, so nothing but its array is visited.
        // A subtree has both: its entries get their hints first and then the item that opens it.
        install_hints(static_cast<VorlaUIInfo *>(uiinfo->moreinfo), bar, for_appbar);
        break;
      case VORLA_APP_UI_SUBTREE:
      case VORLA_APP_UI_SUBTREE_STOCK:
        install_hints(static_cast<VorlaUIInfo *>(uiinfo->moreinfo), bar, for_appbar);
        install_hint(uiinfo, bar, for_appbar);
        break;
      default: break;
    }
  }
}

// --- Menus by path -------------------------------------------------------

// Equal with every "_" skipped on both sides.
bool label_matches(const char *label, const char *element, size_t element_len) {
  // "_Save _As" matches "Save As", because both run out together. "File" against "Files" fails,
  // since one side ends while the other still has a letter. The element comes with a length
  // because it need not end in a NUL.
  size_t i = 0, j = 0, label_len = strlen(label);
  for (;;) {
    while (i < label_len && label[i] == '_') ++i;
    while (j < element_len && element[j] == '_') ++j;
    if (i == label_len || j == element_len) return i == label_len && j == element_len;
    if (label[i] != element[j]) return false;
    ++i, ++j;
  }
}

void remove_menu_items(VorlaApp *app, const gchar *path, gint start, gint items) {
  gint pos = 0;
  // The lookup gives the place just after the named item, which suits insertion; removal has to
  // step back by one. If "File/Open" is the third child, pos is 3, and with start 0 the first item
  // to go has index 2, Open itself.
  GtkWidget *parent = vorla_app_find_menu_pos(app->menubar, path, &pos);
  if (!parent) {
    g_warning("vorla_app_remove_menus: couldn't find first item to remove!");
    return;
  }
  // A path ending in "/" names the start of a submenu, the empty path the
  // start of the bar: the first item to go is the one at that start.
  size_t len = strlen(path);
  // Here the lookup already gives the index of the first real item, so one is added to balance the
  // step back below. With a tear-off item in front, pos goes from 1 to 2 and first is 1, which
  // spares the tear-off.
  if (len == 0 || path[len - 1] == '/') ++pos;
  // Counted wide: a start however far before or past the items names none.
  gint64 first = static_cast<gint64>(pos) + start - 1;
  vorla::remove_menu_items(parent, first, items);
}

}  // namespace

namespace vorla {

void remove_menu_items(GtkWidget *shell, gint64 first, gint count) {
  GList *children = gtk_container_get_children(GTK_CONTAINER(shell));
  // The range is checked before the cast, since g_list_nth takes an unsigned number. An index
  // outside the list leaves l NULL, and then nothing is removed.
  GList *l =
      first >= 0 && first <= G_MAXINT ? g_list_nth(children, static_cast<guint>(first)) : nullptr;
  Held hold_shell(shell);
  std::vector<GtkWidget *> doomed;
  // The items are collected with a reference each before the first one is removed. Removal can run
  // handlers that change the menu, and a walk along the live list could then step onto freed
  // memory. A count larger than what is left simply stops at the end.
  for (; l && count > 0; l = l->next, --count) doomed.push_back(GTK_WIDGET(g_object_ref(l->data)));
  g_list_free(children);
  for (GtkWidget *item : doomed) {
    // A handler run by an earlier removal may already have taken this item out; it then needs
    // nothing but its reference dropped.
    if (item->parent == shell) {
      GtkWidget *child = GTK_BIN(item)->child;
      // The label holds a reference on the item and the item holds the label as its child. Unless
      // this circle is opened, the item would outlive its removal.
      if (child && GTK_IS_ACCEL_LABEL(child))
        gtk_accel_label_set_accel_widget(GTK_ACCEL_LABEL(child), nullptr);
      gtk_container_remove(GTK_CONTAINER(shell), item);
    }
    g_object_unref(item);
  }
  gtk_widget_queue_resize(shell);
}

// Each preference changes only what departs from the default: when buttons keep their relief or
// labels are wanted, the toolbar is left in the style it came with.
void apply_toolbar_preferences(GtkToolbar *toolbar) {
  GtkWidget *w = GTK_WIDGET(toolbar);
  if (vorla_preferences_get_toolbar_lines()) {
    set_style_property(w, "GtkToolbar", "space-style", "GTK_TOOLBAR_SPACE_LINE");
    set_style_property(w, "GtkToolbar", "space-size", "16");
  } else {
    set_style_property(w, "GtkToolbar", "space-size", "8");
  }
  if (!vorla_preferences_get_toolbar_relief_btn())
    set_style_property(w, "GtkToolbar", "button-relief", "GTK_RELIEF_NONE");
  if (!vorla_preferences_get_toolbar_labels()) gtk_toolbar_set_style(toolbar, GTK_TOOLBAR_ICONS);
}

}  // namespace vorla

const gchar *vorla_app_helper_gettext(const gchar *str) {
  const char *t = translate(nullptr, str);
  // Compares pointers, not texts: getting the same pointer back means that the application's
  // catalogue has no entry, and the library's is asked next.
  if (t == str) return translate(kLibraryDomain, str);
  return t;
}

namespace {

// One line of the accelerator file in GTK's form; an accelerator the user
// did not change is written as a comment.
void append_accel_line(gpointer data, const gchar *accel_path, guint accel_key,
                       GdkModifierType accel_mods, gboolean changed) {
  // Called once per path by the accelerator map, with the text being gathered as data. An
  // accelerator the user set to Control and S gives a line like (gtk_accel_path
  // "<editor>/File/Save" "<Control>s"). Path and name are escaped so that a quote or backslash in
  // a label cannot end the string early.
  std::string *text = static_cast<std::string *>(data);
  gchar *path = g_strescape(accel_path, nullptr);
  gchar *name = gtk_accelerator_name(accel_key, accel_mods);
  gchar *escaped = g_strescape(name, nullptr);
  *text +=
      std::string(changed ? "" : "; ") + "(gtk_accel_path \"" + path + "\" \"" + escaped + "\")\n";
  g_free(escaped);
  g_free(name);
  g_free(path);
}

}  // namespace

void vorla_accelerators_sync(void) try {
  // Without a directory or an application id there is no file name to write to, and the
  // accelerators simply last as long as the process.
  if (!vorla_user_accels_dir || !vorla_app_id) return;
  // GTK's own writer empties the file first and goes on past failed
  // writes: a full disk would leave the user's accelerators cut short.
  // The text is made here and replaces the file whole, or not at all.
  const gchar *program = g_get_prgname();
  std::string text = std::string("; ") + (program ? program : "") +
                     " GtkAccelMap rc-file         -*- scheme -*-\n"
                     "; this file is an automated accelerator map dump\n;\n";
  // The filtered walk, as GTK's writer: a module's menus that asked to
  // stay out of the application's file stay out.
  gtk_accel_map_foreach(&text, append_accel_line);
  gchar *file = vorla_concat_dir_and_file(vorla_user_accels_dir, vorla_app_id);
  GError *error = nullptr;
  if (!vorla::replace_file(file, text.data(), text.size(), &error)) {
    g_warning("cannot write the accelerator file %s: %s", file, error->message);
    g_error_free(error);
  }
  g_free(file);
} catch (...) {
  // The exception is stopped here because callers include C code, such as GTK when it runs the
  // quit handler, and nothing may unwind through its frames. The other public functions that build
  // strings or lists end in the same way.
  vorla::caught(__func__);
}

void vorla_app_fill_menu(GtkMenuShell *menu_shell, VorlaUIInfo *uiinfo, GtkAccelGroup *accel_group,
                         gboolean uline_accels, gint pos) {
  CHECK_MENU_SHELL_AND_UIINFO();
  vorla_return_if_fail(pos >= 0);
  VorlaUIBuilderData bd = default_builder();
  vorla_app_fill_menu_custom(menu_shell, uiinfo, &bd, accel_group, uline_accels, pos);
}

void vorla_app_fill_menu_with_data(GtkMenuShell *menu_shell, VorlaUIInfo *uiinfo,
                                   GtkAccelGroup *accel_group, gboolean uline_accels, gint pos,
                                   gpointer user_data) {
  CHECK_MENU_SHELL_AND_UIINFO();
  VorlaUIBuilderData bd = default_builder(user_data);
  vorla_app_fill_menu_custom(menu_shell, uiinfo, &bd, accel_group, uline_accels, pos);
}

void vorla_app_fill_menu_custom(GtkMenuShell *menu_shell, VorlaUIInfo *uiinfo,
                                VorlaUIBuilderData *uibdata, GtkAccelGroup *accel_group,
                                gboolean uline_accels, gint pos) try {
  CHECK_MENU_SHELL_AND_UIINFO();
  vorla_return_if_fail(uibdata != NULL);
  vorla_return_if_fail(pos >= 0);
  // A menu destroyed but still held would keep the items it took, unfreed,
  // for ever.
  if (vorla::menu_destroyed(GTK_WIDGET(menu_shell))) return;
  // A position past the end is the end; counting on from there stays in
  // range however large the caller's position.
  pos = std::min<gint>(pos, g_list_length(menu_shell->children));
  // Submenus are filled with the builder data this call started with, not with the data a
  // builder-data entry has put in force since. After such an entry the following plain and radio
  // items of this level use the new record, while the entries of a following subtree use the
  // original one.
  VorlaUIBuilderData *orig = uibdata;
  for (; uiinfo->type != VORLA_APP_UI_ENDOFINFO; ++uiinfo) {
    switch (uiinfo->type) {
      case VORLA_APP_UI_BUILDER_DATA: uibdata = builder_data_after(uiinfo, uibdata); break;
      case VORLA_APP_UI_RADIOITEMS:
        pos += create_radio_menu_items(menu_shell, static_cast<VorlaUIInfo *>(uiinfo->moreinfo),
                                       uibdata, accel_group, pos);
        break;
      case VORLA_APP_UI_HELP: {
        // The topics file decides how many items appear, so the count comes back through made and
        // may be 0.
        gint made = 0;
        create_help_entries(menu_shell, uiinfo, pos, &made);
        pos += made;
        break;
      }
      case VORLA_APP_UI_ITEM:
      case VORLA_APP_UI_TOGGLEITEM:
      case VORLA_APP_UI_SUBTREE:
      case VORLA_APP_UI_SEPARATOR:
      case VORLA_APP_UI_ITEM_CONFIGURABLE:
      case VORLA_APP_UI_SUBTREE_STOCK:
        if (!create_menu_item(menu_shell, uiinfo, false, nullptr, uibdata, accel_group,
                              uline_accels, pos))
          break;
        if (uiinfo->widget &&
            (uiinfo->type == VORLA_APP_UI_SUBTREE || uiinfo->type == VORLA_APP_UI_SUBTREE_STOCK)) {
          GtkWidget *menu = gtk_menu_new();
          // The submenu is attached before it is filled. The accelerator paths of its items are
          // found by climbing through the attach widget, and in an unattached menu they would all
          // begin with "/-Orphan".
          gtk_menu_item_set_submenu(GTK_MENU_ITEM(uiinfo->widget), menu);
          gtk_menu_set_accel_group(GTK_MENU(menu), accel_group);
          // A subtree without an array is refused by the checks of this call and keeps an empty
          // menu.
          vorla_app_fill_menu_custom(GTK_MENU_SHELL(menu),
                                     static_cast<VorlaUIInfo *>(uiinfo->moreinfo), orig,
                                     accel_group, uline_accels, 0);
          if (vorla_preferences_get_menus_have_tearoff()) {
            GtkWidget *tearoff = gtk_tearoff_menu_item_new();
            gtk_widget_show(tearoff);
            // Put in last, so that it lands at the top. Had it gone in before the fill, which
            // starts at position 0, the entries would have pushed it to the bottom.
            gtk_menu_shell_prepend(GTK_MENU_SHELL(menu), tearoff);
          }
        }
        ++pos;
        break;
      default: g_warning("Invalid VorlaUIInfo element type %d\n", uiinfo->type);
    }
  }
  // The loop has stopped on the end entry, whose widget field now holds the filled shell. The end
  // entry is thus written to like the others, so the array must not be in read-only memory.
  uiinfo->widget = GTK_WIDGET(menu_shell);
  if (!vorla_preferences_get_menubar_relief() && GTK_IS_MENU_BAR(menu_shell))
    vorla::set_style_property(GTK_WIDGET(menu_shell), "GtkMenuBar", "shadow-type",
                              "GTK_SHADOW_NONE");
} catch (...) {
  vorla::caught(__func__);
}

void vorla_app_create_menus(VorlaApp *app, VorlaUIInfo *uiinfo) {
  CHECK_APP_AND_UIINFO();
  VorlaUIBuilderData bd = default_builder();
  vorla_app_create_menus_custom(app, uiinfo, &bd);
}

void vorla_app_create_menus_interp(VorlaApp *app, VorlaUIInfo *uiinfo,
                                   GtkCallbackMarshal relay_func, gpointer data,
                                   GtkDestroyNotify destroy_func) {
  CHECK_APP_AND_UIINFO();
  VorlaUIBuilderData bd = interp_builder(relay_func, data, destroy_func);
  vorla_app_create_menus_custom(app, uiinfo, &bd);
}

void vorla_app_create_menus_with_data(VorlaApp *app, VorlaUIInfo *uiinfo, gpointer user_data) {
  CHECK_APP_AND_UIINFO();
  VorlaUIBuilderData bd = default_builder(user_data);
  vorla_app_create_menus_custom(app, uiinfo, &bd);
}

void vorla_app_create_menus_custom(VorlaApp *app, VorlaUIInfo *uiinfo,
                                   VorlaUIBuilderData *uibdata) try {
  CHECK_APP_AND_UIINFO();
  vorla_return_if_fail(uibdata != NULL);
  if (vorla::app_closed(app)) return;
  GtkWidget *menubar = gtk_menu_bar_new();
  // The bar is offered to the window before it is filled, so that a refusal is noticed while there
  // are no items, accelerators or connections to undo.
  vorla_app_set_menus(app, GTK_MENU_BAR(menubar));
  if (app->menubar != menubar) {
    // The window has its menu bar already and refused this one (its check
    // said so): nothing is built for a bar no window would show or free.
    vorla::destroy_unowned(menubar);
    return;
  }
  vorla_app_fill_menu_custom(GTK_MENU_SHELL(menubar), uiinfo, uibdata, app->accel_group, TRUE, 0);
  // Has to follow the fill, which creates the submenus and records the widgets that the titles are
  // set through. The titles start with the window's title, or with the application's name while it
  // has none.
  if (vorla_preferences_get_menus_have_tearoff()) {
    const gchar *title = gtk_window_get_title(GTK_WINDOW(app));
    set_tearoff_titles(uiinfo, title ? title : (app->name ? app->name : ""));
  }
} catch (...) {
  vorla::caught(__func__);
}

void vorla_app_fill_toolbar(GtkToolbar *toolbar, VorlaUIInfo *uiinfo, GtkAccelGroup *accel_group) {
  CHECK_TOOLBAR_AND_UIINFO();
  VorlaUIBuilderData bd = default_builder();
  vorla_app_fill_toolbar_custom(toolbar, uiinfo, &bd, accel_group);
}

void vorla_app_fill_toolbar_with_data(GtkToolbar *toolbar, VorlaUIInfo *uiinfo,
                                      GtkAccelGroup *accel_group, gpointer user_data) {
  CHECK_TOOLBAR_AND_UIINFO();
  VorlaUIBuilderData bd = default_builder(user_data);
  vorla_app_fill_toolbar_custom(toolbar, uiinfo, &bd, accel_group);
}

void vorla_app_fill_toolbar_custom(GtkToolbar *toolbar, VorlaUIInfo *uiinfo,
                                   VorlaUIBuilderData *uibdata, GtkAccelGroup *accel_group) try {
  CHECK_TOOLBAR_AND_UIINFO();
  vorla_return_if_fail(uibdata != NULL);
  for (; uiinfo->type != VORLA_APP_UI_ENDOFINFO; ++uiinfo) {
    switch (uiinfo->type) {
      case VORLA_APP_UI_ITEM:
      case VORLA_APP_UI_TOGGLEITEM:
      case VORLA_APP_UI_SEPARATOR:
        create_toolbar_item(toolbar, uiinfo, false, nullptr, uibdata, accel_group);
        break;
      case VORLA_APP_UI_RADIOITEMS: {
        if (!uiinfo->moreinfo) {
          vorla_check_failed("uiinfo != NULL");  // refused as in a menu
          break;
        }
        // Shared by the buttons of this one entry: the first finds it NULL and starts a group,
        // later ones join. Declaring it inside the case gives the next radio entry a group of its
        // own.
        GtkWidget *member = nullptr;
        VorlaUIBuilderData *bd = uibdata;
        for (auto *r = static_cast<VorlaUIInfo *>(uiinfo->moreinfo);
             r->type != VORLA_APP_UI_ENDOFINFO; ++r) {
          if (r->type == VORLA_APP_UI_ITEM)
            create_toolbar_item(toolbar, r, true, &member, bd, accel_group);
          else if (r->type == VORLA_APP_UI_BUILDER_DATA)
            bd = builder_data_after(r, bd);
          else
            g_warning("VorlaUIInfo element type %d is not valid inside a toolbar radio item group",
                      r->type);
        }
        break;
      }
      case VORLA_APP_UI_BUILDER_DATA: uibdata = builder_data_after(uiinfo, uibdata); break;
      // Subtrees, help entries and configurable entries that no menu has converted yet have no
      // form in a toolbar: each is reported and skipped, and the rest are still built.
      default: g_warning("Invalid VorlaUIInfo element type %d\n", uiinfo->type);
    }
  }
  // As in a menu, the end entry records the container that was filled.
  uiinfo->widget = GTK_WIDGET(toolbar);
  vorla::apply_toolbar_preferences(toolbar);
} catch (...) {
  vorla::caught(__func__);
}

void vorla_app_create_toolbar(VorlaApp *app, VorlaUIInfo *uiinfo) {
  CHECK_APP_AND_UIINFO();
  VorlaUIBuilderData bd = default_builder();
  vorla_app_create_toolbar_custom(app, uiinfo, &bd);
}

void vorla_app_create_toolbar_interp(VorlaApp *app, VorlaUIInfo *uiinfo,
                                     GtkCallbackMarshal relay_func, gpointer data,
                                     GtkDestroyNotify destroy_func) {
  CHECK_APP_AND_UIINFO();
  VorlaUIBuilderData bd = interp_builder(relay_func, data, destroy_func);
  vorla_app_create_toolbar_custom(app, uiinfo, &bd);
}

void vorla_app_create_toolbar_with_data(VorlaApp *app, VorlaUIInfo *uiinfo, gpointer user_data) {
  CHECK_APP_AND_UIINFO();
  VorlaUIBuilderData bd = default_builder(user_data);
  vorla_app_create_toolbar_custom(app, uiinfo, &bd);
}

void vorla_app_create_toolbar_custom(VorlaApp *app, VorlaUIInfo *uiinfo,
                                     VorlaUIBuilderData *uibdata) {
  CHECK_APP_AND_UIINFO();
  vorla_return_if_fail(uibdata != NULL);
  if (vorla::app_closed(app)) return;
  GtkWidget *toolbar = gtk_toolbar_new();
  gtk_toolbar_set_orientation(GTK_TOOLBAR(toolbar), GTK_ORIENTATION_HORIZONTAL);
  // Set before the fill, because the fill ends by applying the user's preferences. Set afterwards,
  // it would bring back the labels of a user who asked for icons alone.
  gtk_toolbar_set_style(GTK_TOOLBAR(toolbar), GTK_TOOLBAR_BOTH);
  vorla_app_fill_toolbar_custom(GTK_TOOLBAR(toolbar), uiinfo, uibdata, app->accel_group);
  vorla_app_set_toolbar(app, GTK_TOOLBAR(toolbar));
}

void vorla_app_ui_configure_configurable(VorlaUIInfo *uiinfo) {
  vorla_return_if_fail(uiinfo != NULL);
  if (uiinfo->type != VORLA_APP_UI_ITEM_CONFIGURABLE) return;
  // In a configurable entry accelerator_key holds the row number in kConfigurables, and further
  // down the same field receives the real key. The number must therefore be read first. Number 1,
  // for example, yields "_Open..." with F3 unless the configuration says otherwise.
  guint n = uiinfo->accelerator_key;
  vorla_return_if_fail(n < G_N_ELEMENTS(kConfigurables));
  const Configurable &c = kConfigurables[n];
  // What is new differs between applications, so this entry keeps the label and hint its array
  // gave it and takes just the icon and the keys.
  if (n != VORLA_APP_CONFIGURABLE_ITEM_NEW) {
    uiinfo->label = c.label;
    uiinfo->hint = c.hint;
  }
  uiinfo->pixmap_type = VORLA_APP_PIXMAP_STOCK;
  uiinfo->pixmap_info = c.stock;
  gboolean def = FALSE;
  gchar *path = g_strdup_printf("/Vorla/Menus/Menu-%s-accelerator-key", c.name);
  gint key = vorla_config_get_int_with_default(path, &def);
  g_free(path);
  // Key and modifiers are decided separately. A configuration that sets only the key for "save"
  // still gets Control from the table.
  uiinfo->accelerator_key = def ? c.key : static_cast<guint>(key);
  path = g_strdup_printf("/Vorla/Menus/Menu-%s-ac-mods", c.name);
  gint mods = vorla_config_get_int_with_default(path, &def);
  g_free(path);
  uiinfo->ac_mods = def ? c.mods : static_cast<GdkModifierType>(mods);
  // Changing the type last marks the entry as done. A second call returns at the top, where it
  // would otherwise read the real key as a row number.
  uiinfo->type = VORLA_APP_UI_ITEM;
}

void vorla_app_install_menu_hints(VorlaApp *app, VorlaUIInfo *uiinfo) {
  vorla_return_if_fail(app != NULL);
  vorla_return_if_fail(uiinfo != NULL);
  // Tested before the status bar, so that a call on a closed window returns quietly instead of
  // failing the check on the next line.
  if (VORLA_IS_APP(app) && vorla::app_closed(app)) return;
  vorla_return_if_fail(app->statusbar != NULL);
  vorla_return_if_fail(VORLA_IS_APP (app));
  if (VORLA_IS_APPBAR(app->statusbar))
    vorla_app_install_appbar_menu_hints(VORLA_APPBAR(app->statusbar), uiinfo);
  else if (GTK_IS_STATUSBAR(app->statusbar))
    vorla_app_install_statusbar_menu_hints(GTK_STATUSBAR(app->statusbar), uiinfo);
}

void vorla_app_install_statusbar_menu_hints(GtkStatusbar *bar, VorlaUIInfo *uiinfo) try {
  vorla_return_if_fail(bar != NULL);
  vorla_return_if_fail(uiinfo != NULL);
  vorla_return_if_fail(GTK_IS_STATUSBAR (bar));
  // A status bar always holds the frame of its text until it is destroyed:
  // one destroyed but still held would show hints in its freed label.
  if (!GTK_BOX(bar)->children) return;
  install_hints(uiinfo, GTK_WIDGET(bar), false);
} catch (...) {
  vorla::caught(__func__);
}

void vorla_app_install_appbar_menu_hints(VorlaAppBar *appbar, VorlaUIInfo *uiinfo) try {
  vorla_return_if_fail(appbar != NULL);
  vorla_return_if_fail(uiinfo != NULL);
  vorla_return_if_fail(VORLA_IS_APPBAR (appbar));
  if (vorla::destroyed(GTK_OBJECT(appbar))) return;  // held past its destroy
  install_hints(uiinfo, GTK_WIDGET(appbar), true);
} catch (...) {
  vorla::caught(__func__);
}

// Follows path one label at a time and returns the shell that holds the last one, with *pos set to
// the place just after it. "File/Open" gives the File menu and the place below Open; "File/" gives
// the same menu and its start. If a label is not found, or an inner one has no submenu, the result
// is NULL and *pos is left alone.
GtkWidget *vorla_app_find_menu_pos(GtkWidget *parent, const gchar *path, gint *pos) try {
  vorla_return_val_if_fail(parent != NULL, NULL);
  vorla_return_val_if_fail(path != NULL, NULL);
  vorla_return_val_if_fail(pos != NULL, NULL);
  for (;;) {
    const char *slash = strchr(path, '/');
    size_t len = slash ? static_cast<size_t>(slash - path) : strlen(path);
    // An empty element ends the walk at the shell reached so far. This covers the empty path,
    // which means the start of the bar, and a path ending in "/". The start lies after a tear-off
    // item if there is one.
    if (len == 0) {
      GList *children = GTK_MENU_SHELL(parent)->children;
      *pos = children && GTK_IS_TEAROFF_MENU_ITEM(children->data) ? 1 : 0;
      return parent;
    }
    // Callers pass translated labels, in the locale's encoding; the
    // labels are shown in UTF-8.
    std::string element = vorla::utf8_text(std::string(path, len));
    GtkWidget *match = nullptr;
    gint count = 0;
    for (GList *l = GTK_MENU_SHELL(parent)->children; l; l = l->next) {
      GtkWidget *item = GTK_WIDGET(l->data);
      // Counted before any item is skipped, so that the result is a true position among all
      // children. With a tear-off, New and Open in the menu, Open gives 3.
      ++count;
      if (GTK_IS_TEAROFF_MENU_ITEM(item)) continue;
      GtkWidget *child = GTK_BIN(item)->child;
      const char *label;
      if (!child)
        label = "<Separator>";
      else if (GTK_IS_LABEL(child))
        label = gtk_label_get_text(GTK_LABEL(child));
      else
        continue;
      if (label_matches(label, element.c_str(), element.size())) {
        match = item;
        break;
      }
    }
    if (!match) return nullptr;
    if (!slash) {
      *pos = count;
      return parent;
    }
    // More path follows, so the matched item has to open a menu for the search to go on in.
    GtkWidget *submenu = gtk_menu_item_get_submenu(GTK_MENU_ITEM(match));
    if (!submenu) return nullptr;
    parent = submenu;
    path = slash + 1;
  }
} catch (...) {
  return vorla::caught(__func__, nullptr);
}

void vorla_app_insert_menus_custom(VorlaApp *app, const gchar *path, VorlaUIInfo *menuinfo,
                                   VorlaUIBuilderData *uibdata) {
  vorla_return_if_fail(app != NULL);
  vorla_return_if_fail(VORLA_IS_APP(app));
  if (vorla::app_closed(app)) return;
  vorla_return_if_fail(app->menubar != NULL);
  gint pos = 0;
  // New items go below the item that path names, or to the top of a menu when it ends in "/". A
  // path that leads nowhere inserts nothing.
  GtkWidget *shell = vorla_app_find_menu_pos(app->menubar, path, &pos);
  if (!shell) {
    g_warning("vorla_app_insert_menus_custom: couldn't find insertion point for menus!");
    return;
  }
  vorla_app_fill_menu_custom(GTK_MENU_SHELL(shell), menuinfo, uibdata, app->accel_group, TRUE, pos);
}

void vorla_app_insert_menus(VorlaApp *app, const gchar *path, VorlaUIInfo *menuinfo) {
  VorlaUIBuilderData bd = default_builder();
  vorla_app_insert_menus_custom(app, path, menuinfo, &bd);
}

void vorla_app_insert_menus_with_data(VorlaApp *app, const gchar *path, VorlaUIInfo *menuinfo,
                                      gpointer data) {
  VorlaUIBuilderData bd = default_builder(data);
  vorla_app_insert_menus_custom(app, path, menuinfo, &bd);
}

void vorla_app_insert_menus_interp(VorlaApp *app, const gchar *path, VorlaUIInfo *menuinfo,
                                   GtkCallbackMarshal relay_func, gpointer data,
                                   GtkDestroyNotify destroy_func) {
  VorlaUIBuilderData bd = interp_builder(relay_func, data, destroy_func);
  vorla_app_insert_menus_custom(app, path, menuinfo, &bd);
}

void vorla_app_remove_menus(VorlaApp *app, const gchar *path, gint items) {
  vorla_return_if_fail(app != NULL);
  vorla_return_if_fail(VORLA_IS_APP(app));
  if (vorla::app_closed(app)) return;
  // Start 0 means the item that path names, so "File/Open" with 2 items removes Open and the one
  // after it.
  remove_menu_items(app, path, 0, items);
}

void vorla_app_remove_menu_range(VorlaApp *app, const gchar *path, gint start, gint items) {
  vorla_return_if_fail(app != NULL);
  vorla_return_if_fail(VORLA_IS_APP (app));
  if (vorla::app_closed(app)) return;
  // Here start counts from the named item: "File/Open" with start 1 and 2 items keeps Open and
  // removes the two below it.
  remove_menu_items(app, path, start, items);
}
