// The menu bar of an application window driven from the keyboard as a
// user does: Alt and the mnemonic letter open a menu, the arrow keys and
// Enter choose an item. Open menus grab the pointer, so these tests run
// alone on their own server.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app-test.h"
#include "library-texts.h"
#include "vorla-app-helper.h"
#include "vorla-appbar.h"
#include "widget-test.h"
#include "x-pointer.h"
#include "x-test.h"

namespace {

using vorla_test::send_key;
using vorla_test::shown_menu;

constexpr GdkModifierType kNoMods = static_cast<GdkModifierType>(0);

std::vector<gpointer> *seen = nullptr;
void record(GtkWidget *, gpointer data) { seen->push_back(data); }

VorlaUIInfo item(const char *label, gpointer data) {
  return {VORLA_APP_UI_ITEM,
          label,
          nullptr,
          reinterpret_cast<gpointer>(record),
          data,
          nullptr,
          VORLA_APP_PIXMAP_NONE,
          nullptr,
          0,
          kNoMods,
          nullptr};
}
VorlaUIInfo entry(VorlaUIInfoType type, const char *label = nullptr, gpointer moreinfo = nullptr) {
  return {type,    label, nullptr, moreinfo, nullptr, nullptr, VORLA_APP_PIXMAP_NONE,
          nullptr, 0,     kNoMods, nullptr};
}

class AppMenusTest : public vorla_test::WidgetTest {};

TEST_F(AppMenusTest, MnemonicOpensTheMenuAndKeysChooseAnItem) {
  std::vector<gpointer> got;
  seen = &got;
  int open = 0, close = 0, paste = 0;
  GtkWidget *window = vorla_app_new("menus", "Menus");
  gtk_container_set_border_width(GTK_CONTAINER(window), 2);
  VorlaUIInfo file[] = {item("_Open", &open), entry(VORLA_APP_UI_SEPARATOR), item("_Close", &close),
                        entry(VORLA_APP_UI_ENDOFINFO)};
  VorlaUIInfo edit[] = {item("_Paste", &paste), entry(VORLA_APP_UI_ENDOFINFO)};
  VorlaUIInfo bar[] = {entry(VORLA_APP_UI_SUBTREE, "_File", file),
                       entry(VORLA_APP_UI_SUBTREE, "_Edit", edit), entry(VORLA_APP_UI_ENDOFINFO)};
  vorla_app_create_menus(VORLA_APP(window), bar);
  vorla_app_set_contents(VORLA_APP(window), gtk_label_new("contents"));
  vorla_app_enable_layout_config(VORLA_APP(window), FALSE);
  vorla_test::show_and_wait(window);

  send_key(window, GDK_f, GDK_MOD1_MASK);
  GtkWidget *menu = shown_menu();
  ASSERT_EQ(menu, gtk_menu_item_get_submenu(GTK_MENU_ITEM(bar[0].widget)));
  // Opened from the keyboard, the menu selects its first item; the
  // separator is passed over.
  EXPECT_EQ(GTK_MENU_SHELL(menu)->active_menu_item, file[0].widget);
  send_key(menu, GDK_Down);
  EXPECT_EQ(GTK_MENU_SHELL(menu)->active_menu_item, file[2].widget);
  send_key(menu, GDK_Return);
  EXPECT_EQ(shown_menu(), nullptr);
  // In the open menu the letter alone chooses.
  send_key(window, GDK_e, GDK_MOD1_MASK);
  ASSERT_NE(shown_menu(), nullptr);
  send_key(shown_menu(), GDK_p);
  EXPECT_EQ(got, (std::vector<gpointer>{&close, &paste}));
  vorla_test::destroy(window);
  seen = nullptr;
}

// Entries built without underline accelerators keep their underlined
// letter on show but take no key: a menu bar filled so opens on no Alt and
// letter, and the items of a radio group choose nothing by their letter.
TEST_F(AppMenusTest, EntriesWithoutUnderlineAcceleratorsTakeNoLetter) {
  std::vector<gpointer> got;
  seen = &got;
  int open = 0, radio = 0, plain = 0;
  GtkWidget *window = vorla_app_new("menus", "Menus");
  VorlaUIInfo radios[] = {item("_Radio", &radio), entry(VORLA_APP_UI_ENDOFINFO)};
  VorlaUIInfo file[] = {entry(VORLA_APP_UI_RADIOITEMS, nullptr, radios), item("_Plain", &plain),
                        entry(VORLA_APP_UI_ENDOFINFO)};
  VorlaUIInfo bar[] = {entry(VORLA_APP_UI_SUBTREE, "_File", file), entry(VORLA_APP_UI_ENDOFINFO)};
  vorla_app_create_menus(VORLA_APP(window), bar);
  VorlaUIInfo other[] = {item("_Open", &open), entry(VORLA_APP_UI_ENDOFINFO)};
  VorlaUIInfo other_bar[] = {entry(VORLA_APP_UI_SUBTREE, "_Tools", other),
                             entry(VORLA_APP_UI_ENDOFINFO)};
  GtkWidget *plain_bar = gtk_menu_bar_new();
  vorla_app_fill_menu(GTK_MENU_SHELL(plain_bar), other_bar, VORLA_APP(window)->accel_group, FALSE,
                      0);
  gtk_widget_show(plain_bar);
  vorla_app_set_contents(VORLA_APP(window), plain_bar);
  vorla_app_enable_layout_config(VORLA_APP(window), FALSE);
  vorla_test::show_and_wait(window);

  EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(GTK_BIN(other_bar[0].widget)->child)), "Tools");
  send_key(window, GDK_t, GDK_MOD1_MASK);
  EXPECT_EQ(shown_menu(), nullptr);

  send_key(window, GDK_f, GDK_MOD1_MASK);
  GtkWidget *menu = shown_menu();
  ASSERT_EQ(menu, gtk_menu_item_get_submenu(GTK_MENU_ITEM(bar[0].widget)));
  send_key(menu, GDK_r);
  EXPECT_EQ(shown_menu(), menu);
  EXPECT_TRUE(got.empty());
  send_key(menu, GDK_p);
  EXPECT_EQ(shown_menu(), nullptr);
  EXPECT_EQ(got, std::vector<gpointer>{&plain});
  vorla_test::destroy(window);
  seen = nullptr;
}

gboolean take_alt_keys(GtkWidget *, GdkEventKey *event, int *taken) {
  if (!(event->state & GDK_MOD1_MASK)) return FALSE;
  ++*taken;
  return TRUE;
}

// Alt with an item's underlined letter chooses the item from the window,
// with its menu closed, while the item can be chosen and the focus widget
// does not take the key itself (a terminal sends it on); the item's label
// still shows the item's own accelerator, and the menu bar keeps its
// letters.
TEST_F(AppMenusTest, AltWithAnItemsLetterChoosesItFromTheWindow) {
  std::vector<gpointer> got;
  seen = &got;
  int open = 0, save = 0, taken = 0;
  GtkWidget *window = vorla_app_new("menus", "Menus");
  VorlaUIInfo file[] = {item("_Open", &open), item("_Save", &save), entry(VORLA_APP_UI_ENDOFINFO)};
  file[0].accelerator_key = GDK_o;
  file[0].ac_mods = GDK_CONTROL_MASK;
  VorlaUIInfo bar[] = {entry(VORLA_APP_UI_SUBTREE, "_File", file), entry(VORLA_APP_UI_ENDOFINFO)};
  vorla_app_create_menus(VORLA_APP(window), bar);
  GtkWidget *box = gtk_vbox_new(FALSE, 0);
  GtkWidget *text = gtk_entry_new(), *keys = gtk_drawing_area_new();
  GTK_WIDGET_SET_FLAGS(keys, GTK_CAN_FOCUS);
  gtk_widget_add_events(keys, GDK_KEY_PRESS_MASK);
  gtk_widget_set_size_request(keys, 20, 20);
  g_signal_connect(keys, "key_press_event", G_CALLBACK(take_alt_keys), &taken);
  gtk_box_pack_start(GTK_BOX(box), text, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(box), keys, FALSE, FALSE, 0);
  gtk_widget_show_all(box);
  vorla_app_set_contents(VORLA_APP(window), box);
  vorla_app_enable_layout_config(VORLA_APP(window), FALSE);
  vorla_test::show_and_wait(window);

  gtk_widget_grab_focus(text);
  send_key(window, GDK_s, GDK_MOD1_MASK);
  EXPECT_EQ(shown_menu(), nullptr);
  send_key(window, GDK_o, GDK_MOD1_MASK);
  EXPECT_EQ(got, (std::vector<gpointer>{&save, &open}));
  gtk_widget_grab_focus(keys);
  send_key(window, GDK_o, GDK_MOD1_MASK);
  EXPECT_EQ(taken, 1);
  EXPECT_EQ(got.size(), 2u);
  gtk_widget_grab_focus(text);
  gtk_widget_set_sensitive(file[1].widget, FALSE);
  send_key(window, GDK_s, GDK_MOD1_MASK);
  EXPECT_EQ(got.size(), 2u);
  send_key(window, GDK_f, GDK_MOD1_MASK);
  EXPECT_EQ(shown_menu(), gtk_menu_item_get_submenu(GTK_MENU_ITEM(bar[0].widget)));
  GtkAccelLabel *label = GTK_ACCEL_LABEL(GTK_BIN(file[0].widget)->child);
  ASSERT_NE(label->accel_string, nullptr);
  EXPECT_NE(std::string(label->accel_string).find("Ctrl+O"), std::string::npos)
      << label->accel_string;
  send_key(shown_menu(), GDK_Escape);
  EXPECT_EQ(got.size(), 2u);
  // An item destroyed while a program still holds it is chosen no more.
  GtkWidget *held = GTK_WIDGET(g_object_ref(file[0].widget));
  gtk_widget_destroy(held);
  send_key(window, GDK_o, GDK_MOD1_MASK);
  EXPECT_EQ(got.size(), 2u);
  g_object_unref(held);
  vorla_test::destroy(window);
  seen = nullptr;
}

// Under the application's translation the labels show the translated
// texts and their underlined letters are those of the translation, in its
// own script, wherever the translator put them; a translation without one
// takes no letter, and a text without translation keeps its own.
TEST_F(AppMenusTest, TranslatedLabelsTakeTheTranslationsLetters) {
  vorla_test::MessageCatalogue app(
      "menus-application", "ru",
      "msgid \"_File\"\nmsgstr \"\u0424\u0430\u0439_\u043b\"\n"
      "msgid \"_Open\"\nmsgstr \"\u041e\u0442_\u043a\u0440\u044b\u0442\u044c\"\n"
      "msgid \"_Save\"\nmsgstr \"\u0421\u043e\u0445\u0440\u0430\u043d\u0438\u0442\u044c\"\n",
      true);
  ASSERT_TRUE(app.compiled());
  std::vector<gpointer> got;
  seen = &got;
  int open = 0, save = 0, close = 0;
  GtkWidget *window = vorla_app_new("menus", "Menus");
  VorlaUIInfo file[] = {item("_Open", &open), item("_Save", &save), item("_Close", &close),
                        entry(VORLA_APP_UI_ENDOFINFO)};
  VorlaUIInfo bar[] = {entry(VORLA_APP_UI_SUBTREE, "_File", file), entry(VORLA_APP_UI_ENDOFINFO)};
  vorla_app_create_menus(VORLA_APP(window), bar);
  vorla_app_set_contents(VORLA_APP(window), gtk_label_new("contents"));
  vorla_app_enable_layout_config(VORLA_APP(window), FALSE);
  vorla_test::show_and_wait(window);

  auto shown = [](const VorlaUIInfo &e) {
    return std::string(gtk_label_get_text(GTK_LABEL(GTK_BIN(e.widget)->child)));
  };
  EXPECT_EQ(shown(bar[0]), "\u0424\u0430\u0439\u043b");
  EXPECT_EQ(shown(file[0]), "\u041e\u0442\u043a\u0440\u044b\u0442\u044c");
  EXPECT_EQ(shown(file[1]), "\u0421\u043e\u0445\u0440\u0430\u043d\u0438\u0442\u044c");
  EXPECT_EQ(shown(file[2]), "Close");
  // The English letters choose nothing.
  send_key(window, GDK_o, GDK_MOD1_MASK);
  send_key(window, GDK_s, GDK_MOD1_MASK);
  send_key(window, GDK_f, GDK_MOD1_MASK);
  EXPECT_EQ(shown_menu(), nullptr);
  EXPECT_TRUE(got.empty());
  // Alt and the translation's letter choose the item from the window and
  // open the menu. The test server's keyboard has no Cyrillic keys, so the
  // letters go to the window's accelerators and mnemonics as GTK hands
  // them over for a key that has them.
  EXPECT_TRUE(gtk_accel_groups_activate(G_OBJECT(window), GDK_Cyrillic_ka, GDK_MOD1_MASK));
  send_key(window, GDK_c, GDK_MOD1_MASK);
  EXPECT_EQ(got, (std::vector<gpointer>{&open, &close}));
  EXPECT_TRUE(gtk_window_mnemonic_activate(GTK_WINDOW(window), GDK_Cyrillic_el, GDK_MOD1_MASK));
  vorla_test::process_events();
  EXPECT_EQ(shown_menu(), gtk_menu_item_get_submenu(GTK_MENU_ITEM(bar[0].widget)));
  if (shown_menu()) send_key(shown_menu(), GDK_Escape);
  vorla_test::destroy(window);
  seen = nullptr;
}

// What the window's status bar shows, of either kind.
std::string status_text(GtkWidget *bar) {
  if (VORLA_IS_APPBAR(bar)) {
    GtkWidget *status = VORLA_APPBAR(bar)->status;
    return GTK_IS_ENTRY(status) ? gtk_entry_get_text(GTK_ENTRY(status))
                                : gtk_label_get_text(GTK_LABEL(status));
  }
  return gtk_label_get_text(GTK_LABEL(GTK_STATUSBAR(bar)->label));
}

// Menu hints follow the keys as they move over the items, in an app bar of
// either kind and in a plain status bar; a menu closed with Escape leaves
// the status as it was, and one closed by the chosen item leaves what the
// item's callback showed.
TEST_F(AppMenusTest, HintsFollowTheKeysAndAClosedMenuLeavesTheStatusAsItWas) {
  struct Case {
    const char *name;
    GtkWidget *(*make)();
  };
  const Case cases[] = {
      {"label bar", [] { return vorla_appbar_new(FALSE, TRUE, VORLA_PREFERENCES_NEVER); }},
      {"entry bar", [] { return vorla_appbar_new(FALSE, TRUE, VORLA_PREFERENCES_ALWAYS); }},
      {"status bar", [] { return gtk_statusbar_new(); }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<gpointer> got;
    seen = &got;
    GtkWidget *window = vorla_app_new("menus", "Menus");
    gtk_container_set_border_width(GTK_CONTAINER(window), 2);
    int open = 0, close = 0;
    VorlaUIInfo file[] = {item("_Open", &open), entry(VORLA_APP_UI_SEPARATOR),
                          item("_Close", &close), entry(VORLA_APP_UI_ENDOFINFO)};
    file[0].hint = "Open a <b>file</b> & more";
    file[2].hint = "Close it";
    VorlaUIInfo bar[] = {entry(VORLA_APP_UI_SUBTREE, "_File", file), entry(VORLA_APP_UI_ENDOFINFO)};
    vorla_app_create_menus(VORLA_APP(window), bar);
    GtkWidget *status = c.make();
    vorla_app_set_statusbar(VORLA_APP(window), status);
    if (VORLA_IS_APPBAR(status))
      vorla_appbar_push(VORLA_APPBAR(status), "Ready");
    else
      gtk_statusbar_push(GTK_STATUSBAR(status),
                         gtk_statusbar_get_context_id(GTK_STATUSBAR(status), "test"), "Ready");
    vorla_app_install_menu_hints(VORLA_APP(window), bar);
    vorla_app_set_contents(VORLA_APP(window), gtk_label_new("contents"));
    vorla_app_enable_layout_config(VORLA_APP(window), FALSE);
    vorla_test::show_and_wait(window);

    send_key(window, GDK_f, GDK_MOD1_MASK);
    GtkWidget *menu = shown_menu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(status_text(status), "Open a <b>file</b> & more");
    send_key(menu, GDK_Down);
    EXPECT_EQ(status_text(status), "Close it");
    send_key(menu, GDK_Up);
    EXPECT_EQ(status_text(status), "Open a <b>file</b> & more");
    send_key(menu, GDK_Escape);
    EXPECT_EQ(status_text(status), "Ready");
    if (shown_menu()) send_key(shown_menu(), GDK_Escape);
    send_key(window, GDK_Escape);

    send_key(window, GDK_f, GDK_MOD1_MASK);
    ASSERT_NE(shown_menu(), nullptr);
    EXPECT_EQ(status_text(status), "Open a <b>file</b> & more");
    send_key(shown_menu(), GDK_Return);
    EXPECT_EQ(got, std::vector<gpointer>{&open});
    EXPECT_EQ(shown_menu(), nullptr);
    EXPECT_EQ(status_text(status), "Ready");

    // An item removed while its hint is shown takes its hint with it.
    send_key(window, GDK_f, GDK_MOD1_MASK);
    ASSERT_NE(shown_menu(), nullptr);
    send_key(shown_menu(), GDK_Down);
    EXPECT_EQ(status_text(status), "Close it");
    gtk_widget_destroy(file[2].widget);
    EXPECT_EQ(status_text(status), "Ready");
    if (shown_menu()) send_key(shown_menu(), GDK_Escape);
    vorla_test::destroy(window);
    seen = nullptr;
  }
}

}  // namespace
