// The menu and toolbar builder, the configurable items, help-topic menus,
// menu hints and menus by path, on real windows. Items are activated with
// accelerator keys sent through GTK's event dispatch; the library is
// started with vorla_init once, in a scratch home, as an application with
// the id "editor".

#include "vorla-app-helper.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "app-test.h"
#include "gtkpixmapmenuitem.h"
#include "vorla-config.h"
#include "vorla-init.h"
#include "vorla-lib.h"
#include "vorla-pixmap.h"
#include "vorla-preferences.h"
#include "widget-test.h"
#include "x-test.h"

namespace {

using vorla_test::item_label;
using vorla_test::LogCapture;
using vorla_test::send_key;

// C++ does not turn a plain 0 into an enum, so the cast is made once here and the value serves as
// default argument and in the initialisers below.
constexpr GdkModifierType kNoMods = static_cast<GdkModifierType>(0);

// Makes a plain item entry. A null callback is meant for entries that a test looks at but does not
// activate. The entry holds the label pointer as given, so the tests pass literals, which outlive
// the array.
VorlaUIInfo item(const char *label, void (*cb)(GtkWidget *, gpointer), gpointer data, guint key = 0,
                 GdkModifierType mods = kNoMods) {
  // The values go by position and must follow the order of the struct's fields. The callback
  // travels in moreinfo, and the last field, the widget, starts null so that a test can tell from
  // it whether a fill built something.
  return {VORLA_APP_UI_ITEM,
          label,
          nullptr,
          reinterpret_cast<gpointer>(cb),
          data,
          nullptr,
          VORLA_APP_PIXMAP_NONE,
          nullptr,
          key,
          mods,
          nullptr};
}
// Makes an entry whose moreinfo depends on its type: the child array of a subtree or radio group,
// the record of a builder-data entry, the application name of a help entry, or the callback of a
// configurable one. Several tests leave it null to see the entry refused.
VorlaUIInfo entry(VorlaUIInfoType type, const char *label = nullptr, gpointer moreinfo = nullptr) {
  return {type,    label, nullptr, moreinfo, nullptr, nullptr, VORLA_APP_PIXMAP_NONE,
          nullptr, 0,     kNoMods, nullptr};
}
// Ends each array; without it the walk over the entries would run on past the array. Its widget
// field is used too: after a fill it names the shell or toolbar that was filled, which tests read
// as bar[1].widget or tools[4].widget.
VorlaUIInfo end() { return entry(VORLA_APP_UI_ENDOFINFO); }
// An entry with a hint and no callback. The hint shows in a status bar for a menu item and becomes
// the tooltip of a toolbar button.
VorlaUIInfo hinted(const char *label, const char *hint) {
  VorlaUIInfo i = item(label, nullptr, nullptr);
  i.hint = hint;
  return i;
}

// What the callbacks saw.
struct Calls {
  // One pair for each callback run, in the order they ran: the widget that emitted the signal and
  // the data it was connected with.
  std::vector<std::pair<GtkWidget *, gpointer>> seen;
};
// The callbacks are plain functions with no way to the fixture, so they reach the running test's
// record through this pointer. It is set in SetUp and null again after TearDown; record() follows
// it unchecked, so it may run only between the two.
Calls *calls = nullptr;
void record(GtkWidget *w, gpointer data) { calls->seen.push_back({w, data}); }

// The library is started once per process, in a home removed at the end.
class LibraryEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    // The scratch home has to exist before vorla_init, so that start-up finds it as the home
    // directory. The arguments are static, which keeps the pointers valid after SetUp returns, and
    // arg0 is an array because argv needs writable strings.
    home = new vorla_test::ScratchHome;
    static char arg0[] = "editor";
    static char *argv[] = {arg0, nullptr};
    ASSERT_EQ(vorla_init("editor", "1.0", 1, argv), 0);
  }
  void TearDown() override {
    delete home;
    home = nullptr;
  }
  // Static because GoogleTest owns the environment object and the tests have no pointer to it;
  // they take paths below the home through the class name. It is null before SetUp and after
  // TearDown.
  static vorla_test::ScratchHome *home;
};
vorla_test::ScratchHome *LibraryEnvironment::home = nullptr;
::testing::Environment *const library_environment =
    ::testing::AddGlobalTestEnvironment(new LibraryEnvironment);

// Base of the tests here. The preferences are process-wide, so they are loaded anew both before
// and after a test, to keep what one test sets from reaching the next. The window in app_ is
// destroyed at the end unless the test has done so itself, in which case it must set app_ to null.
class AppHelperTest : public ::testing::Test {
 protected:
  void SetUp() override {
    calls = &calls_;
    vorla_preferences_load();
  }
  void TearDown() override {
    // The window goes before calls is cleared, so a callback that runs during the destruction
    // would still find its record.
    if (app_) vorla_test::destroy(app_);
    vorla_preferences_load();
    calls = nullptr;
  }
  // Makes the test's window and keeps it in app_ for TearDown. It does not destroy an earlier one:
  // a test that calls it in a loop destroys the window and nulls app_ in each round. The title
  // matters, since tear-off menus are titled after it.
  VorlaApp *new_app(const char *title = "Editor") {
    app_ = vorla_app_new("editor", title);
    gtk_container_set_border_width(GTK_CONTAINER(app_), 2);
    gtk_window_set_default_size(GTK_WINDOW(app_), 300, 200);
    return VORLA_APP(app_);
  }
  // Tests that send keys or clicks call this first, as the events go to a window on the screen.
  void show() { vorla_test::show_and_wait(app_); }
  // A non-interactive app bar as the window's status bar.
  GtkWidget *add_appbar(VorlaApp *app) {
    GtkWidget *appbar = vorla_appbar_new(FALSE, TRUE, VORLA_PREFERENCES_NEVER);
    vorla_app_set_statusbar(app, appbar);
    return appbar;
  }
  GtkWidget *app_ = nullptr;
  Calls calls_;
};

TEST_F(AppHelperTest, MenuItemIsRegisteredUnderItsPathAndItsAcceleratorActivatesIt) {
  VorlaApp *app = new_app();
  int data = 0;
  // Inner arrays are declared before the bar, whose entries point to them. The underscores mark
  // mnemonics and are not part of the accelerator path, so "_File" and "_Open" give
  // "<editor>/File/Open".
  VorlaUIInfo file[] = {item("_Open", record, &data, GDK_o, GDK_CONTROL_MASK), end()};
  VorlaUIInfo bar[] = {entry(VORLA_APP_UI_SUBTREE, "_File", file), end()};
  vorla_app_create_menus(app, bar);
  show();
  GtkAccelKey key;
  ASSERT_TRUE(gtk_accel_map_lookup_entry("<editor>/File/Open", &key));
  EXPECT_EQ(key.accel_key, static_cast<guint>(GDK_o));
  EXPECT_EQ(key.accel_mods, GDK_CONTROL_MASK);
  // The terminator of each array names the shell its entries went into: the menu bar for the outer
  // array, the submenu of "File" for the inner one.
  EXPECT_EQ(bar[1].widget, app->menubar);
  EXPECT_EQ(file[1].widget, gtk_menu_item_get_submenu(GTK_MENU_ITEM(bar[0].widget)));
  EXPECT_EQ(gtk_object_get_data(GTK_OBJECT(file[0].widget), "uidata"), &data);

  send_key(app_, GDK_o, GDK_CONTROL_MASK);
  // An assertion that stops the test, since the next lines index into the vector. The same pattern
  // recurs wherever a size is checked before an element is read.
  ASSERT_EQ(calls_.seen.size(), 1u);
  EXPECT_EQ(calls_.seen[0].first, file[0].widget);
  EXPECT_EQ(calls_.seen[0].second, &data);

  // The accelerator file holds the path, and a changed accelerator is
  // written as a setting of its own.
  ASSERT_TRUE(gtk_accel_map_change_entry("<editor>/File/Open", GDK_F5, kNoMods, TRUE));
  vorla_accelerators_sync();
  std::string saved = vorla_test::read_file(std::string(vorla_user_accels_dir) + "/editor");
  EXPECT_NE(saved.find("(gtk_accel_path \"<editor>/File/Open\" \"F5\")"), std::string::npos)
      << saved;
  vorla_test::process_events();  // the window learns of the change from an idle
  send_key(app_, GDK_F5);
  // The count goes from 1 to 2: the new key reaches the same item, which shows that the change in
  // the map took effect on the live window and not just in the file.
  EXPECT_EQ(calls_.seen.size(), 2u);
}

// The accelerator file is written whenever the outermost main loop ends,
// the first time and again later.
TEST_F(AppHelperTest, EndOfTheMainLoopWritesTheAcceleratorFile) {
  VorlaApp *app = new_app();
  VorlaUIInfo file[] = {item("_Print", nullptr, nullptr), end()};
  VorlaUIInfo bar[] = {entry(VORLA_APP_UI_SUBTREE, "_File", file), end()};
  vorla_app_create_menus(app, bar);
  std::string path = std::string(vorla_user_accels_dir) + "/editor";
  // Two rounds with different keys: the second shows that the write at the end of the loop is not
  // a one-time act, and a new key makes the expected line differ from the first round's.
  for (guint key : {GDK_F7, GDK_F8}) {
    // With the old file gone, what is read after the loop can only have been written during this
    // round.
    unlink(path.c_str());
    ASSERT_TRUE(gtk_accel_map_change_entry("<editor>/File/Print", key, kNoMods, TRUE));
    // The idle function is queued before gtk_main, so the loop starts, runs it once and ends.
    // Returning FALSE removes the source, which leaves the second round with just its own.
    g_idle_add(
        [](gpointer) {
          gtk_main_quit();
          return FALSE;
        },
        nullptr);
    gtk_main();
    std::string saved = vorla_test::read_file(path);
    std::string line =
        std::string("(gtk_accel_path \"<editor>/File/Print\" \"") + gdk_keyval_name(key) + "\")";
    EXPECT_NE(saved.find(line), std::string::npos) << saved;
  }
}

// Writing the accelerator file where files cannot grow past a few bytes
// fails and leaves the file that was there whole, with no stray file
// beside it; once the system is sound the next write succeeds.
TEST_F(AppHelperTest, FailedAcceleratorWriteKeepsTheFileThatWasThere) {
  VorlaApp *app = new_app();
  VorlaUIInfo file[] = {item("_Save", nullptr, nullptr), end()};
  VorlaUIInfo bar[] = {entry(VORLA_APP_UI_SUBTREE, "_File", file), end()};
  vorla_app_create_menus(app, bar);
  std::string dir = vorla_user_accels_dir, path = dir + "/editor";
  ASSERT_TRUE(gtk_accel_map_change_entry("<editor>/File/Save", GDK_F9, kNoMods, TRUE));
  vorla_accelerators_sync();
  // The file with F9 is the reference: after the failed write both its content and the directory
  // listing must be the same as here.
  std::string saved = vorla_test::read_file(path);
  ASSERT_NE(saved.find("\"<editor>/File/Save\" \"F9\""), std::string::npos) << saved;
  std::string listing = vorla_test::dir_listing(dir);

  ASSERT_TRUE(gtk_accel_map_change_entry("<editor>/File/Save", GDK_F10, kNoMods, TRUE));
  // The limit is half the size of the good file; a file of 300 bytes would give 150. The new
  // content differs only in F10 for F9, so it cannot fit. The write runs in a child, so the limit
  // does not stay on the test process, and the child returns 0 if a warning was logged and 1 if
  // not.
  int status = vorla_test::in_child_with_file_limit(saved.size() / 2, [] {
    LogCapture capture;
    vorla_accelerators_sync();
    return capture.count(G_LOG_LEVEL_WARNING) > 0 ? 0 : 1;
  });
  EXPECT_EQ(status, 0) << "the failure is reported";
  EXPECT_EQ(vorla_test::read_file(path), saved);
  // An equal listing shows that no partly written file was left next to the real one.
  EXPECT_EQ(vorla_test::dir_listing(dir), listing);

  // The child changed only its own copy of the state, so this process still has F10 to write and
  // now succeeds without the limit.
  vorla_accelerators_sync();
  EXPECT_NE(vorla_test::read_file(path).find("\"<editor>/File/Save\" \"F10\""), std::string::npos);
}

// A module's menus that asked to stay out of the application's
// accelerator map (by a filter on their paths) are not written to the
// accelerator file; the application's own are.
TEST_F(AppHelperTest, FilteredAcceleratorPathsStayOutOfTheAcceleratorFile) {
  VorlaApp *app = new_app();
  VorlaUIInfo file[] = {item("_Close", nullptr, nullptr), end()};
  VorlaUIInfo bar[] = {entry(VORLA_APP_UI_SUBTREE, "_File", file), end()};
  vorla_app_create_menus(app, bar);
  // GTK has no call to take a filter back, so it holds for the rest of the process. The pattern
  // therefore names a prefix that no other test uses.
  gtk_accel_map_add_filter("<editor-module>/*");
  gtk_accel_map_add_entry("<editor-module>/Tools/Run", GDK_F11, kNoMods);
  // Both the module's path and the application's are changed by hand, so that the filter is the
  // difference between them when one is missing from the file.
  ASSERT_TRUE(gtk_accel_map_change_entry("<editor-module>/Tools/Run", GDK_F12, kNoMods, TRUE));
  ASSERT_TRUE(gtk_accel_map_change_entry("<editor>/File/Close", GDK_F6, kNoMods, TRUE));
  vorla_accelerators_sync();
  std::string saved = vorla_test::read_file(std::string(vorla_user_accels_dir) + "/editor");
  EXPECT_NE(saved.find("\"<editor>/File/Close\" \"F6\""), std::string::npos) << saved;
  EXPECT_EQ(saved.find("<editor-module>"), std::string::npos) << saved;
}

TEST_F(AppHelperTest, TearOffsComeFirstAndAreTitledAfterTheirParents) {
  // The preference is read while the menus are built, so it is set before vorla_app_create_menus.
  vorla_preferences_set_menus_have_tearoff(TRUE);
  // The underscore in the title is there to show that it is dropped: the titles below begin with
  // "Editor". Each level adds its label after " : ", which gives "Editor : File : Recent" for the
  // inner menu.
  VorlaApp *app = new_app("_Editor");
  VorlaUIInfo recent[] = {item("Last", nullptr, nullptr), end()};
  VorlaUIInfo file[] = {entry(VORLA_APP_UI_SUBTREE, "_Recent", recent), end()};
  VorlaUIInfo bar[] = {entry(VORLA_APP_UI_SUBTREE, "_File", file), end()};
  vorla_app_create_menus(app, bar);
  GtkWidget *file_menu = gtk_menu_item_get_submenu(GTK_MENU_ITEM(bar[0].widget));
  GtkWidget *recent_menu = gtk_menu_item_get_submenu(GTK_MENU_ITEM(file[0].widget));
  for (GtkWidget *menu : {file_menu, recent_menu}) {
    GList *children = GTK_MENU_SHELL(menu)->children;
    ASSERT_NE(children, nullptr);
    EXPECT_TRUE(GTK_IS_TEAROFF_MENU_ITEM(children->data));
  }
  EXPECT_STREQ(gtk_menu_get_title(GTK_MENU(file_menu)), "Editor : File");
  EXPECT_STREQ(gtk_menu_get_title(GTK_MENU(recent_menu)), "Editor : File : Recent");
}

// An image of 2 by 2 pixels with one colour and one character per pixel. The character is the
// space, defined as red, so each of the two pixel rows is a string of two spaces.
const char *const kDotXpm[] = {"2 2 1 1", "  c #FF0000", "  ", "  "};

TEST_F(AppHelperTest, EntryImagesComeByTheirKindAndAMissingFileWarns) {
  std::string png = LibraryEnvironment::home->path() + "/dot.png";
  GdkPixbuf *pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, 4, 4);
  gdk_pixbuf_fill(pixbuf, 0x00ff00ff);
  // The file must be there before the fills, and png must stay unchanged while the rows hold its
  // c_str().
  ASSERT_TRUE(gdk_pixbuf_save(pixbuf, png.c_str(), "png", nullptr, NULL));
  g_object_unref(pixbuf);
  // One row for each way to give an image, with whether an image results and which warning is
  // expected. Null data quietly gives no image, while a file that is not found gives none and
  // warns.
  struct {
    VorlaUIPixmapType type;
    gconstpointer info;
    bool image;
    const char *warning;
  } rows[] = {
      {VORLA_APP_PIXMAP_STOCK, "Menu_Open", true, nullptr},
      {VORLA_APP_PIXMAP_DATA, kDotXpm, true, nullptr},
      {VORLA_APP_PIXMAP_DATA, nullptr, false, nullptr},
      {VORLA_APP_PIXMAP_FILENAME, png.c_str(), true, nullptr},
      {VORLA_APP_PIXMAP_FILENAME, "no-such-image.png", false,
       "Could not find VORLA pixmap file no-such-image.png"},
  };
  // With icons on, an item is a pixmap menu item even when its image could not be made; the loop
  // tells the two cases apart by the pixmap field.
  vorla_preferences_set_menus_have_icons(TRUE);
  for (const auto &row : rows) {
    VorlaUIInfo items[] = {item("_Open", nullptr, nullptr), end()};
    items[0].pixmap_type = row.type;
    items[0].pixmap_info = row.info;
    GtkWidget *menu = gtk_menu_new();
    // The capture begins after the menu is made and before the fill, so the records are those of
    // the fill. They are checked before the toolbar is filled from the same entry, which may log
    // again.
    LogCapture logs;
    vorla_app_fill_menu(GTK_MENU_SHELL(menu), items, nullptr, FALSE, 0);
    ASSERT_TRUE(GTK_IS_PIXMAP_MENU_ITEM(items[0].widget));
    EXPECT_EQ(GTK_PIXMAP_MENU_ITEM(items[0].widget)->pixmap != nullptr, row.image) << row.type;
    EXPECT_EQ(item_label(items[0].widget), "Open");
    if (row.warning) {
      ASSERT_EQ(logs.records().size(), 1u);
      EXPECT_EQ(logs.records()[0].message, row.warning);
      EXPECT_EQ(logs.records()[0].level, G_LOG_LEVEL_WARNING);
    } else {
      // The message after << is evaluated only when the expectation fails, and then there is a
      // first record to show.
      EXPECT_TRUE(logs.records().empty()) << logs.records()[0].message;
    }
    // The menu goes before the same array fills a toolbar, because that fill replaces the widget
    // pointers in the array.
    vorla_test::destroy(menu);

    // A toolbar button carries the same image as its icon.
    GtkWidget *toolbar = gtk_toolbar_new();
    vorla_app_fill_toolbar(GTK_TOOLBAR(toolbar), items, nullptr);
    ASSERT_TRUE(GTK_IS_BUTTON(items[0].widget));
    GList *images = nullptr;
    // Where in the button the image sits is left open: the whole widget tree is walked with an
    // explicit stack, and each pixmap found is put on the list. The test then needs to know only
    // whether the list is empty.
    std::vector<GtkWidget *> stack{items[0].widget};
    while (!stack.empty()) {
      GtkWidget *w = stack.back();
      stack.pop_back();
      if (VORLA_IS_PIXMAP(w)) images = g_list_prepend(images, w);
      if (GTK_IS_CONTAINER(w)) {
        GList *children = gtk_container_get_children(GTK_CONTAINER(w));
        for (GList *l = children; l; l = l->next) stack.push_back(GTK_WIDGET(l->data));
        g_list_free(children);
      }
    }
    EXPECT_EQ(images != nullptr, row.image) << row.type;
    g_list_free(images);
    vorla_test::destroy(toolbar);
  }
  unlink(png.c_str());

  // Menus without icons, by either setting, make plain items.
  for (bool store : {false, true}) {
    // The preference and the stored key are given opposite values: in the first round the
    // preference is off and the key on, in the second the other way round. Either one being off
    // has to be enough for plain items.
    vorla_preferences_set_menus_have_icons(store);
    vorla_config_set_bool("/Vorla/Icons/MenusUseIcons", !store);
    VorlaUIInfo items[] = {item("_Open", nullptr, nullptr), end()};
    items[0].pixmap_type = VORLA_APP_PIXMAP_STOCK;
    items[0].pixmap_info = "Menu_Open";
    GtkWidget *menu = gtk_menu_new();
    vorla_app_fill_menu(GTK_MENU_SHELL(menu), items, nullptr, FALSE, 0);
    EXPECT_FALSE(GTK_IS_PIXMAP_MENU_ITEM(items[0].widget)) << store;
    vorla_test::destroy(menu);
  }
  // The stored key would outlast the test, since the home is shared by the whole process, so its
  // section is removed.
  vorla_config_clean_section("/Vorla/Icons");
}

// A subtree without its array is refused by the fill's check; the titles
// that follow the fill name its empty submenu and go on with the rest.
TEST_F(AppHelperTest, SubtreeWithoutEntriesIsRefusedAlsoWithTearOffs) {
  vorla_preferences_set_menus_have_tearoff(TRUE);
  VorlaApp *app = new_app();
  VorlaUIInfo edit[] = {item("Undo", nullptr, nullptr), end()};
  VorlaUIInfo bar[] = {entry(VORLA_APP_UI_SUBTREE, "_File", nullptr),
                       entry(VORLA_APP_UI_SUBTREE, "_Edit", edit), end()};
  LogCapture logs;
  vorla_app_create_menus(app, bar);
  // The text is the condition of the failed check as GLib logs it. Both titles are compared
  // afterwards to show that neither the empty submenu nor the entry after it was skipped.
  EXPECT_TRUE(logs.contains("uiinfo != NULL"));
  GtkWidget *file_menu = gtk_menu_item_get_submenu(GTK_MENU_ITEM(bar[0].widget));
  GtkWidget *edit_menu = gtk_menu_item_get_submenu(GTK_MENU_ITEM(bar[1].widget));
  EXPECT_STREQ(gtk_menu_get_title(GTK_MENU(file_menu)), "Editor : File");
  EXPECT_STREQ(gtk_menu_get_title(GTK_MENU(edit_menu)), "Editor : Edit");
}

// Subtree and radio entries refused for want of their arrays.
TEST_F(AppHelperTest, HintsPassOverEntriesWithoutTheirArrays) {
  VorlaApp *app = new_app();
  GtkWidget *appbar = add_appbar(app);
  VorlaUIInfo edit[] = {hinted("Undo", "Undo the last change"), end()};
  VorlaUIInfo bar[] = {entry(VORLA_APP_UI_SUBTREE, "_File", nullptr),
                       entry(VORLA_APP_UI_RADIOITEMS), entry(VORLA_APP_UI_SUBTREE, "_Edit", edit),
                       end()};
  // The subtree has a hint though its array is missing: the item itself exists, so its hint is
  // still expected to show.
  bar[0].hint = "Files";
  LogCapture logs;
  vorla_app_create_menus(app, bar);
  vorla_app_install_menu_hints(app, bar);
  GtkLabel *label = GTK_LABEL(VORLA_APPBAR(appbar)->status);
  // Selecting and deselecting through GTK's calls emits the signals the hints hang on, without a
  // pointer or an open menu. Each select is paired with a deselect, as the hint is taken away on
  // the latter.
  gtk_menu_item_select(GTK_MENU_ITEM(bar[0].widget));
  EXPECT_STREQ(gtk_label_get_text(label), "Files");
  gtk_menu_item_deselect(GTK_MENU_ITEM(bar[0].widget));
  gtk_menu_item_select(GTK_MENU_ITEM(edit[0].widget));
  EXPECT_STREQ(gtk_label_get_text(label), "Undo the last change");
  gtk_menu_item_deselect(GTK_MENU_ITEM(edit[0].widget));
}

// The first label in the widget, depth first.
GtkWidget *first_label(GtkWidget *w) {
  // The widget itself counts, so a label passed in is returned at once. A widget that is neither
  // label nor container ends its branch with null, and the loop over the children stops at the
  // first one that yields a label.
  if (GTK_IS_LABEL(w)) return w;
  if (!GTK_IS_CONTAINER(w)) return nullptr;
  GList *children = gtk_container_get_children(GTK_CONTAINER(w));
  GtkWidget *found = nullptr;
  for (GList *l = children; l && !found; l = l->next) found = first_label(GTK_WIDGET(l->data));
  g_list_free(children);
  return found;
}

// Labels, tooltips and tear-off titles that come in the locale's encoding
// (Latin-1 here) reach GTK in UTF-8, as hints do.
TEST_F(AppHelperTest, LabelsTooltipsAndTitlesReachGtkInUtf8) {
  vorla_preferences_set_menus_have_tearoff(TRUE);
  VorlaApp *app = new_app();
  // The byte e9 is an e with acute accent in Latin-1 and fc a u with diaeresis; in UTF-8 they
  // become c3 a9 and c3 bc. A hex escape takes in all hex digits that follow it, so here each one
  // is followed by the closing quote or by a slash.
  VorlaUIInfo drinks[] = {item("_Caf\xe9", nullptr, nullptr), end()};
  VorlaUIInfo bar[] = {entry(VORLA_APP_UI_SUBTREE, "_Men\xfc", drinks), end()};
  vorla_app_create_menus(app, bar);
  EXPECT_EQ(item_label(bar[0].widget), "Men\xc3\xbc");
  EXPECT_EQ(item_label(drinks[0].widget), "Caf\xc3\xa9");
  GtkWidget *menu = gtk_menu_item_get_submenu(GTK_MENU_ITEM(bar[0].widget));
  EXPECT_STREQ(gtk_menu_get_title(GTK_MENU(menu)), "Editor : Men\xc3\xbc");
  // Paths name them in the same encoding.
  gint pos = 0;
  EXPECT_EQ(vorla_app_find_menu_pos(app->menubar, "Men\xfc/Caf\xe9", &pos), menu);
  EXPECT_EQ(pos, 2);  // after the tear-off and the item

  // The label and the hint are both non-ASCII, because they take different ways into GTK: one to
  // the label in the button, the other to the tooltip.
  VorlaUIInfo tools[] = {hinted("Caf\xe9", "Un caf\xe9"), end()};
  vorla_app_create_toolbar(app, tools);
  GtkWidget *label = first_label(tools[0].widget);
  ASSERT_NE(label, nullptr);
  EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(label)), "Caf\xc3\xa9");
  GtkTooltipsData *tip = gtk_tooltips_data_get(tools[0].widget);
  ASSERT_NE(tip, nullptr);
  EXPECT_STREQ(tip->tip_text, "Un caf\xc3\xa9");
}

TEST_F(AppHelperTest, DataOfFillWithDataReachesEveryCallback) {
  new_app();
  GtkWidget *bar = gtk_menu_bar_new();
  // The entries carry &own or null as data of their own, while the fill is given &d. Expecting &d
  // in all three calls shows that the fill's data takes precedence, also in the subtree and where
  // the entry has none.
  int d = 0, own = 0;
  VorlaUIInfo sub[] = {item("_Deep", record, &own, GDK_F3), end()};
  VorlaUIInfo items[] = {item("_A", record, &own, GDK_F1), item("_B", record, nullptr, GDK_F2),
                         entry(VORLA_APP_UI_SUBTREE, "_Sub", sub), end()};
  // The bar is filled before it belongs to the window, so the window's accelerator group is passed
  // explicitly; otherwise the keys sent below would not reach the items.
  vorla_app_fill_menu_with_data(GTK_MENU_SHELL(bar), items, VORLA_APP(app_)->accel_group, TRUE, 0,
                                &d);
  vorla_app_set_menus(VORLA_APP(app_), GTK_MENU_BAR(bar));
  show();
  for (guint key : {GDK_F1, GDK_F2, GDK_F3}) send_key(app_, key);
  ASSERT_EQ(calls_.seen.size(), 3u);
  for (const auto &c : calls_.seen) EXPECT_EQ(c.second, &d);
  EXPECT_EQ(gtk_object_get_data(GTK_OBJECT(items[0].widget), "uibdata"), &d);
}

TEST_F(AppHelperTest, BuilderDataEntryChangesItsOwnLevelButNotSubtrees) {
  new_app();
  int other = 0, own_a = 0, own_b = 0;
  // Its connect function is left null here and filled in below, once the lambda exists. That has
  // to happen before the fill, which calls the function.
  VorlaUIBuilderData changed = {nullptr, &other, FALSE, nullptr, nullptr};
  VorlaUIInfo sub[] = {item("_Inner", record, &own_b, GDK_F4), end()};
  VorlaUIInfo items[] = {entry(VORLA_APP_UI_BUILDER_DATA, nullptr, &changed),
                         item("_Outer", record, &own_a, GDK_F6),
                         entry(VORLA_APP_UI_SUBTREE, "_Sub", sub), end()};
  // A custom connect function records which builder data it was given.
  static std::vector<VorlaUIBuilderData *> *seen_list = nullptr;
  std::vector<VorlaUIBuilderData *> seen;
  seen_list = &seen;
  auto connect = [](VorlaUIInfo *, const gchar *, VorlaUIBuilderData *bd) {
    seen_list->push_back(bd);
  };
  changed.connect_func = connect;
  VorlaUIBuilderData base = {connect, nullptr, FALSE, nullptr, nullptr};
  GtkWidget *bar = gtk_menu_bar_new();
  vorla_app_fill_menu_custom(GTK_MENU_SHELL(bar), items, &base, nullptr, TRUE, 0);
  // Two calls from four entries: the builder-data entry and the subtree connect nothing, which
  // leaves _Outer and _Inner.
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0], &changed);  // _Outer, after the builder-data entry
  // A change of builder data holds for the array it stands in. The subtree gets the data its
  // parent fill was started with, although it comes after the change.
  EXPECT_EQ(seen[1], &base);     // _Inner, inside the subtree
  EXPECT_EQ(gtk_object_get_data(GTK_OBJECT(items[1].widget), "uibdata"), &other);
  vorla_test::destroy(bar);
}

// A position past the end appends, also the largest one, which callers
// pass to append since no negative position is taken.
TEST_F(AppHelperTest, PositionPastTheEndAppendsInOrder) {
  VorlaUIInfo radios[] = {item("R1", nullptr, nullptr), item("R2", nullptr, nullptr), end()};
  // The menu holds one item, so 5 lies past its end. G_MAXINT is the harder case: adding even 1 to
  // it would overflow a gint, so the place cannot simply be counted on for each new item.
  for (gint pos : {5, G_MAXINT}) {
    GtkWidget *menu = gtk_menu_new();
    VorlaUIInfo first[] = {item("First", nullptr, nullptr), end()};
    vorla_app_fill_menu(GTK_MENU_SHELL(menu), first, nullptr, FALSE, 0);
    // A radio group puts its items straight into the menu and takes as many places as it has
    // items. With two radios, B has to come after R2 and not between R1 and R2.
    VorlaUIInfo items[] = {item("A", nullptr, nullptr),
                           entry(VORLA_APP_UI_RADIOITEMS, nullptr, radios),
                           item("B", nullptr, nullptr), end()};
    vorla_app_fill_menu(GTK_MENU_SHELL(menu), items, nullptr, FALSE, pos);
    std::vector<std::string> labels;
    for (GList *l = GTK_MENU_SHELL(menu)->children; l; l = l->next)
      labels.push_back(item_label(GTK_WIDGET(l->data)));
    EXPECT_EQ(labels, (std::vector<std::string>{"First", "A", "R1", "R2", "B"})) << pos;
    vorla_test::destroy(menu);
  }
}

// A configurable entry of a number the table does not hold is refused and
// takes no place: the entries after it go where it would have gone.
TEST_F(AppHelperTest, RefusedConfigurableEntryTakesNoPlaceInTheMenu) {
  GtkWidget *menu = gtk_menu_new();
  VorlaUIInfo around[] = {item("First", nullptr, nullptr), item("Last", nullptr, nullptr), end()};
  vorla_app_fill_menu(GTK_MENU_SHELL(menu), around, nullptr, FALSE, 0);
  VorlaUIInfo bad = entry(VORLA_APP_UI_ITEM_CONFIGURABLE);
  // In a configurable entry this field holds the number of the table row and not a key, so 99 asks
  // for a row that does not exist.
  bad.accelerator_key = 99;
  VorlaUIInfo items[] = {bad, item("A", nullptr, nullptr), item("B", nullptr, nullptr), end()};
  LogCapture logs;
  // Filling starts at place 1, after First. The refused entry uses no place, so A goes to 1 and B
  // to 2, and Last moves to 3. Had it counted, A would have gone to place 2, after Last.
  vorla_app_fill_menu(GTK_MENU_SHELL(menu), items, nullptr, FALSE, 1);
  EXPECT_TRUE(logs.contains("n < G_N_ELEMENTS(kConfigurables)"));
  std::vector<std::string> labels;
  for (GList *l = GTK_MENU_SHELL(menu)->children; l; l = l->next)
    labels.push_back(item_label(GTK_WIDGET(l->data)));
  EXPECT_EQ(labels, (std::vector<std::string>{"First", "A", "B", "Last"}));
  vorla_test::destroy(menu);
}

// A radio entry without its array is refused as a subtree without one is,
// and the entries after it are built, in menus and toolbars alike.
TEST_F(AppHelperTest, RadioEntryWithoutItemsIsRefusedAndTheRestBuilt) {
  for (bool toolbar : {false, true}) {
    VorlaUIInfo items[] = {entry(VORLA_APP_UI_RADIOITEMS), item("_After", nullptr, nullptr), end()};
    GtkWidget *shell = toolbar ? gtk_toolbar_new() : gtk_menu_new();
    LogCapture logs;
    if (toolbar)
      vorla_app_fill_toolbar(GTK_TOOLBAR(shell), items, nullptr);
    else
      vorla_app_fill_menu(GTK_MENU_SHELL(shell), items, nullptr, FALSE, 0);
    EXPECT_TRUE(logs.contains("uiinfo != NULL")) << toolbar;
    EXPECT_NE(items[1].widget, nullptr) << toolbar;
    // The terminator's widget is set at the end of a fill, so this shows that the walk reached it
    // in spite of the refusal.
    EXPECT_EQ(items[2].widget, shell) << toolbar;
    vorla_test::destroy(shell);
  }
}

// A builder-data entry without its record is refused as the fill
// functions refuse one; the builder data in force stays, at the top level
// and inside a radio group, in menus and toolbars.
TEST_F(AppHelperTest, BuilderDataEntryWithoutRecordKeepsTheDataInForce) {
  int d = 0;
  for (bool toolbar : {false, true}) {
    for (bool in_radio : {false, true}) {
      VorlaUIInfo radios[] = {entry(VORLA_APP_UI_BUILDER_DATA), item("_Radio", record, nullptr),
                              end()};
      VorlaUIInfo items[] = {entry(VORLA_APP_UI_BUILDER_DATA), item("_After", record, nullptr),
                             end()};
      // In the radio case the faulty entry moves into the group: the top-level one is replaced by
      // the group, whose own first entry lacks its record. The entry after it in the same array is
      // the one activated below.
      if (in_radio) items[0] = entry(VORLA_APP_UI_RADIOITEMS, nullptr, radios);
      GtkWidget *shell = toolbar ? gtk_toolbar_new() : gtk_menu_new();
      LogCapture logs;
      if (toolbar)
        vorla_app_fill_toolbar_with_data(GTK_TOOLBAR(shell), items, nullptr, &d);
      else
        vorla_app_fill_menu_with_data(GTK_MENU_SHELL(shell), items, nullptr, FALSE, 0, &d);
      EXPECT_TRUE(logs.contains("uibdata != NULL")) << toolbar << in_radio;
      GtkWidget *built = in_radio ? radios[1].widget : items[1].widget;
      ASSERT_NE(built, nullptr) << toolbar << in_radio;
      // The record is shared by the four rounds and is emptied so that the count below is that of
      // this round.
      calls_.seen.clear();
      // The signal is emitted by name instead of pressing the button, which also works for a
      // toolbar that is not on the screen. Radio buttons are connected to "toggled" and plain ones
      // to "clicked".
      if (toolbar)
        g_signal_emit_by_name(built, in_radio ? "toggled" : "clicked");
      else
        gtk_menu_item_activate(GTK_MENU_ITEM(built));
      ASSERT_EQ(calls_.seen.size(), 1u) << toolbar << in_radio;
      EXPECT_EQ(calls_.seen[0].second, &d);
      EXPECT_EQ(items[2].widget, shell);
      vorla_test::destroy(shell);
    }
  }
}

TEST_F(AppHelperTest, RadioEntriesFormOneGroupInMenusAndToolbars) {
  int other = 0;
  VorlaUIBuilderData changed = {nullptr, &other, FALSE, nullptr, nullptr};
  // The group mixes two radios with a builder-data entry, which is valid there, and a separator,
  // which is not. The change applies from the entry on, so only _Right gets the data of changed.
  VorlaUIInfo radios[] = {item("_Left", nullptr, nullptr),
                          entry(VORLA_APP_UI_BUILDER_DATA, nullptr, &changed),
                          item("_Right", nullptr, nullptr), entry(VORLA_APP_UI_SEPARATOR), end()};
  VorlaUIInfo items[] = {entry(VORLA_APP_UI_RADIOITEMS, nullptr, radios),
                         item("_After", nullptr, nullptr), end()};
  // The function must be set before the fill calls it. It connects nothing, as the test looks only
  // at the groups and the data.
  changed.connect_func = [](VorlaUIInfo *, const gchar *, VorlaUIBuilderData *) {};
  GtkWidget *menu = gtk_menu_new();
  LogCapture logs;
  vorla_app_fill_menu(GTK_MENU_SHELL(menu), items, nullptr, FALSE, 0);
  ASSERT_EQ(logs.records().size(), 1u);
  // The number in the message is the type of the separator entry. One record in all means that the
  // builder-data entry inside the group was accepted.
  EXPECT_EQ(logs.records()[0].message,
            "VorlaUIInfo element type 5 is not valid inside a menu radio item group");
  ASSERT_TRUE(GTK_IS_RADIO_MENU_ITEM(radios[0].widget));
  ASSERT_TRUE(GTK_IS_RADIO_MENU_ITEM(radios[2].widget));
  // GTK hands out one shared list for a group, so equal pointers mean that both radios are in the
  // same one.
  EXPECT_EQ(gtk_radio_menu_item_get_group(GTK_RADIO_MENU_ITEM(radios[0].widget)),
            gtk_radio_menu_item_get_group(GTK_RADIO_MENU_ITEM(radios[2].widget)));
  EXPECT_EQ(gtk_object_get_data(GTK_OBJECT(radios[2].widget), "uibdata"), &other);
  std::vector<std::string> labels;
  for (GList *l = GTK_MENU_SHELL(menu)->children; l; l = l->next)
    labels.push_back(item_label(GTK_WIDGET(l->data)));
  EXPECT_EQ(labels, (std::vector<std::string>{"Left", "Right", "After"}));
  vorla_test::destroy(menu);

  // The same arrays are used again, and the toolbar fill replaces the widgets of the destroyed
  // menu. The log is emptied so that the separator's refusal is once more the single record.
  logs.clear();
  GtkWidget *toolbar = gtk_toolbar_new();
  vorla_app_fill_toolbar(GTK_TOOLBAR(toolbar), items, nullptr);
  ASSERT_EQ(logs.records().size(), 1u);
  EXPECT_EQ(logs.records()[0].message,
            "VorlaUIInfo element type 5 is not valid inside a toolbar radio item group");
  ASSERT_TRUE(GTK_IS_RADIO_BUTTON(radios[0].widget));
  EXPECT_EQ(gtk_radio_button_get_group(GTK_RADIO_BUTTON(radios[0].widget)),
            gtk_radio_button_get_group(GTK_RADIO_BUTTON(radios[2].widget)));
  vorla_test::destroy(toolbar);
}

void toggled(GtkWidget *w, gpointer data) { record(w, data); }

TEST_F(AppHelperTest, ToolbarRecordsItsWidgetsSkipsSubtreesAndButtonsCallBack) {
  VorlaApp *app = new_app();
  int d1 = 0, d2 = 0;
  // The subtree has a valid, empty array, so the warning below is about the type of the entry in a
  // toolbar and not about missing children.
  VorlaUIInfo sub[] = {end()};
  VorlaUIInfo tools[] = {
      item("_New", record, &d1),
      entry(VORLA_APP_UI_SEPARATOR),
      entry(VORLA_APP_UI_SUBTREE, "Sub", sub),
      {VORLA_APP_UI_TOGGLEITEM, "_Bold", "Bold text", reinterpret_cast<gpointer>(toggled), &d2,
       nullptr, VORLA_APP_PIXMAP_NONE, nullptr, GDK_b, GDK_CONTROL_MASK, nullptr},
      end()};
  LogCapture logs;
  vorla_app_create_toolbar(app, tools);
  ASSERT_EQ(logs.records().size(), 1u);
  // The message is compared whole, with the line break that belongs to it. Its number is the type
  // of the subtree entry.
  EXPECT_EQ(logs.records()[0].message, "Invalid VorlaUIInfo element type 4\n");
  EXPECT_EQ(logs.records()[0].level, G_LOG_LEVEL_WARNING);
  EXPECT_TRUE(GTK_IS_TOOLBAR(tools[4].widget));
  // A separator leaves no widget in its entry, so code that walks the array must expect null
  // there.
  EXPECT_EQ(tools[1].widget, nullptr);
  EXPECT_TRUE(GTK_IS_BUTTON(tools[0].widget));
  EXPECT_TRUE(GTK_IS_TOGGLE_BUTTON(tools[3].widget));
  show();

  GtkWidget *button = tools[0].widget;
  vorla_test::click_button(button);
  ASSERT_EQ(calls_.seen.size(), 1u);
  EXPECT_EQ(calls_.seen[0].first, button);
  EXPECT_EQ(calls_.seen[0].second, &d1);

  // The toggle button's accelerator presses it, which toggles it.
  send_key(app_, GDK_b, GDK_CONTROL_MASK);
  ASSERT_EQ(calls_.seen.size(), 2u);
  EXPECT_EQ(calls_.seen[1].second, &d2);
  EXPECT_TRUE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(tools[3].widget)));
}

TEST_F(AppHelperTest, ToolbarPreferencesReachItsStyle) {
  struct {
    gboolean lines;
    gint space_size;
    GtkToolbarSpaceStyle space_style;
  } rows[] = {{FALSE, 8, GTK_TOOLBAR_SPACE_EMPTY}, {TRUE, 16, GTK_TOOLBAR_SPACE_LINE}};
  for (const auto &row : rows) {
    // The three preferences are set before the fill, which applies them to the toolbar; the checks
    // then read them back through its style properties.
    vorla_preferences_set_toolbar_lines(row.lines);
    vorla_preferences_set_toolbar_relief_btn(FALSE);
    vorla_preferences_set_toolbar_labels(FALSE);
    GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWidget *toolbar = gtk_toolbar_new();
    gtk_container_add(GTK_CONTAINER(window), toolbar);
    VorlaUIInfo tools[] = {item("A", nullptr, nullptr), end()};
    vorla_app_fill_toolbar(GTK_TOOLBAR(toolbar), tools, nullptr);
    gtk_widget_show_all(window);
    vorla_test::process_events();
    // The size and the relief start at values that the checks do not expect, so a property that
    // was not read would show up. The space style is compared only in the row with lines.
    gint size = 0;
    GtkToolbarSpaceStyle style = GTK_TOOLBAR_SPACE_EMPTY;
    GtkReliefStyle relief = GTK_RELIEF_NORMAL;
    gtk_widget_style_get(toolbar, "space-size", &size, "space-style", &style, "button-relief",
                         &relief, NULL);
    EXPECT_EQ(size, row.space_size);
    if (row.lines) {
      EXPECT_EQ(style, row.space_style);
    }
    EXPECT_EQ(relief, GTK_RELIEF_NONE);
    EXPECT_EQ(gtk_toolbar_get_style(GTK_TOOLBAR(toolbar)), GTK_TOOLBAR_ICONS);
    vorla_test::destroy(window);
  }
}

TEST_F(AppHelperTest, MenuBarWithoutReliefHasNoShadow) {
  vorla_preferences_set_menubar_relief(FALSE);
  GtkWidget *bar = gtk_menu_bar_new();
  GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_container_add(GTK_CONTAINER(window), bar);
  VorlaUIInfo items[] = {item("_A", nullptr, nullptr), end()};
  vorla_app_fill_menu(GTK_MENU_SHELL(bar), items, nullptr, TRUE, 0);
  gtk_widget_show_all(window);
  // Starts as a shadow that is not the expected one, so the check passes only if the property was
  // really read.
  GtkShadowType shadow = GTK_SHADOW_OUT;
  gtk_widget_style_get(bar, "shadow-type", &shadow, NULL);
  EXPECT_EQ(shadow, GTK_SHADOW_NONE);
  vorla_test::destroy(window);
}

// What the relay was called with. The number of arguments is kept because the signals of an item
// and of a button carry none, and 0 is what the relay must be told.
struct RelayCall {
  GtkObject *object;
  gpointer data;
  guint n_args;
};
// Filled by plain functions, so the lists are global and outlast a test; one that uses them
// empties them first.
std::vector<RelayCall> relay_calls;
std::vector<gpointer> destroyed;
void relay(GtkObject *object, gpointer data, guint n_args, GtkArg *) {
  relay_calls.push_back({object, data, n_args});
}
void relay_destroy(gpointer data) { destroyed.push_back(data); }

TEST_F(AppHelperTest, InterpreterEntryPointsCallTheRelayAndReleaseTheData) {
  VorlaApp *app = new_app();
  relay_calls.clear();
  destroyed.clear();
  int d = 0;
  VorlaUIInfo file[] = {item("_Quit", nullptr, nullptr, GDK_q, GDK_CONTROL_MASK), end()};
  VorlaUIInfo bar[] = {entry(VORLA_APP_UI_SUBTREE, "_File", file), end()};
  VorlaUIInfo tools[] = {item("_Run", nullptr, nullptr, GDK_F9), end()};
  // The relay, its data and the release function are handed over instead of a callback for each
  // entry. The entries have none of their own, so the calls recorded below can only have come
  // through the relay.
  vorla_app_create_menus_interp(app, bar, relay, &d, relay_destroy);
  vorla_app_create_toolbar_interp(app, tools, relay, &d, relay_destroy);
  show();
  send_key(app_, GDK_q, GDK_CONTROL_MASK);
  send_key(app_, GDK_F9);
  ASSERT_EQ(relay_calls.size(), 2u);
  EXPECT_EQ(relay_calls[0].object, GTK_OBJECT(file[0].widget));
  EXPECT_EQ(relay_calls[1].object, GTK_OBJECT(tools[0].widget));
  for (const auto &c : relay_calls) {
    EXPECT_EQ(c.data, &d);
    EXPECT_EQ(c.n_args, 0u);
  }
  // The window is destroyed here and not in TearDown, because the data is released with the
  // widgets and the release is what is checked next. Setting app_ to null keeps TearDown from
  // destroying it again.
  vorla_test::destroy(app_);
  app_ = nullptr;
  // The menu and the toolbar each connected one item with &d, so it is released twice, once for
  // each.
  EXPECT_EQ(destroyed, (std::vector<gpointer>{&d, &d}));
}

TEST_F(AppHelperTest, ConfigurableItemsComeFromTheTableAndTheStore) {
  VorlaUIInfo save = entry(VORLA_APP_UI_ITEM_CONFIGURABLE);
  // Before the call this field is the number of the table row; afterwards it holds the accelerator
  // key. The call also changes the type to a plain item, so an entry can be configured only once
  // and the test makes a new one each time.
  save.accelerator_key = VORLA_APP_CONFIGURABLE_ITEM_SAVE;
  vorla_app_ui_configure_configurable(&save);
  EXPECT_EQ(save.type, VORLA_APP_UI_ITEM);
  EXPECT_STREQ(save.label, "_Save");
  EXPECT_STREQ(save.hint, "Save the current file");
  EXPECT_EQ(save.pixmap_type, VORLA_APP_PIXMAP_STOCK);
  EXPECT_STREQ(static_cast<const char *>(save.pixmap_info), "Menu_Save");
  EXPECT_EQ(save.accelerator_key, static_cast<guint>(GDK_S));
  EXPECT_EQ(save.ac_mods, GDK_CONTROL_MASK);

  // A stored key of 0 removes the key but keeps the table's modifiers.
  vorla_config_set_int("/Vorla/Menus/Menu-save-accelerator-key", 0);
  // The key and the modifiers are stored under separate names and looked up separately. With just
  // the key stored as 0, the entry has no key but still Control from the table; storing the
  // modifiers as well then replaces Control with Mod1.
  VorlaUIInfo stored = entry(VORLA_APP_UI_ITEM_CONFIGURABLE);
  stored.accelerator_key = VORLA_APP_CONFIGURABLE_ITEM_SAVE;
  vorla_app_ui_configure_configurable(&stored);
  EXPECT_EQ(stored.accelerator_key, 0u);
  EXPECT_EQ(stored.ac_mods, GDK_CONTROL_MASK);
  vorla_config_set_int("/Vorla/Menus/Menu-save-ac-mods", GDK_MOD1_MASK);
  stored = entry(VORLA_APP_UI_ITEM_CONFIGURABLE);
  stored.accelerator_key = VORLA_APP_CONFIGURABLE_ITEM_SAVE;
  vorla_app_ui_configure_configurable(&stored);
  EXPECT_EQ(stored.ac_mods, GDK_MOD1_MASK);
  // The stored keys would change the Save item for later tests in the same home.
  vorla_config_clean_section("/Vorla/Menus");

  // A label and a hint that the entry brings along are kept; the table fills in what is missing,
  // here the stock image.
  VorlaUIInfo mine = entry(VORLA_APP_UI_ITEM_CONFIGURABLE, "_Make");
  mine.hint = "Make one";
  mine.accelerator_key = VORLA_APP_CONFIGURABLE_ITEM_NEW;
  vorla_app_ui_configure_configurable(&mine);
  EXPECT_STREQ(mine.label, "_Make");
  EXPECT_STREQ(mine.hint, "Make one");
  EXPECT_STREQ(static_cast<const char *>(mine.pixmap_info), "Menu_New");

  // Built into a menu, the item shows its label and answers its key.
  VorlaApp *app = new_app();
  int d = 0;
  VorlaUIInfo find =
      entry(VORLA_APP_UI_ITEM_CONFIGURABLE, nullptr, reinterpret_cast<gpointer>(record));
  // The data is set by hand because entry() leaves that field null. The callback goes in moreinfo,
  // as in a plain item, and survives the configuring.
  find.user_data = &d;
  find.accelerator_key = VORLA_APP_CONFIGURABLE_ITEM_FIND_AGAIN;
  VorlaUIInfo edit[] = {find, end()};
  VorlaUIInfo bar[] = {entry(VORLA_APP_UI_SUBTREE, "_Edit", edit), end()};
  vorla_app_create_menus(app, bar);
  show();
  EXPECT_EQ(item_label(edit[0].widget), "Find Again");
  send_key(app_, GDK_F6, GDK_SHIFT_MASK);
  ASSERT_EQ(calls_.seen.size(), 1u);
  EXPECT_EQ(calls_.seen[0].second, &d);
}

// Adds a data directory of its own below the scratch home, found through VORLA_DATADIR. The
// variable belongs to the whole process, so its earlier state is noted and put back after each
// test.
class HelpTopicsTest : public AppHelperTest {
 protected:
  void SetUp() override {
    AppHelperTest::SetUp();
    const char *old = g_getenv("VORLA_DATADIR");
    // The value is copied because the pointer from g_getenv may not survive the g_setenv below.
    // The flag tells an unset variable from an empty one, as both give an empty string here.
    old_datadir_ = old ? old : "";
    had_datadir_ = old != nullptr;
    datadir_ = LibraryEnvironment::home->path() + "/share";
    g_setenv("VORLA_DATADIR", datadir_.c_str(), TRUE);
  }
  void TearDown() override {
    if (had_datadir_)
      g_setenv("VORLA_DATADIR", old_datadir_.c_str(), TRUE);
    else
      g_unsetenv("VORLA_DATADIR");
    AppHelperTest::TearDown();
  }
  // Writes the topics where the builder looks for them: for "edhelp" that is
  // vorla/help/edhelp/C/topic.dat below the data directory, with C as the locale. The directory is
  // made first, and an earlier file of the same application is replaced.
  void write_topics(const std::string &app, const std::string &text) {
    std::string dir = datadir_ + "/vorla/help/" + app + "/C";
    g_mkdir_with_parents(dir.c_str(), 0755);
    vorla_test::write_file(dir + "/topic.dat", text);
  }
  std::string datadir_, old_datadir_;
  bool had_datadir_ = false;
};

TEST_F(HelpTopicsTest, TopicLinesBecomeItemsAtTheirPlace) {
  // The lines cover the forms a topic can take: with a title, a name alone, an empty line, several
  // spaces between name and title, and a Latin-1 title. The name ends at the first blank, and the
  // rest is the title.
  write_topics("edhelp",
               "index.html Introduction to _editing\nfile.html\n\n"
               "spaced.html   Spaced   title\nlatin.html Caf\xe9\n");
  GtkWidget *menu = gtk_menu_new();
  VorlaUIInfo items[] = {item("First", nullptr, nullptr),
                         entry(VORLA_APP_UI_HELP, nullptr, const_cast<char *>("edhelp")),
                         item("Last", nullptr, nullptr), end()};
  vorla_app_fill_menu(GTK_MENU_SHELL(menu), items, nullptr, FALSE, 0);
  std::vector<std::string> labels;
  for (GList *l = GTK_MENU_SHELL(menu)->children; l; l = l->next)
    labels.push_back(item_label(GTK_WIDGET(l->data)));
  // A line without a title and an empty line each still make an item, hence the two empty labels.
  // The spaces before a title are dropped and those inside it kept, and the underscore in
  // "_editing" is taken as a mnemonic. The topics stand between First and Last, where the help
  // entry was.
  EXPECT_EQ(labels, (std::vector<std::string>{"First", "Introduction to editing", "", "",
                                              "Spaced   title", "Caf\xc3\xa9", "Last"}));
  // A help entry can make many items or none, so its own widget field stays null.
  EXPECT_EQ(items[1].widget, nullptr);
  vorla_test::destroy(menu);
}

// A topic line holds at most 1023 characters: a UTF-8 title of more bytes
// than that, but fewer characters, is one title, whole.
TEST_F(HelpTopicsTest, ATitleOfMoreBytesThanCharactersIsOneTitle) {
  std::string title;
  // The letter takes two bytes, so 600 of them make 1200 bytes. With "long.html " in front, the
  // line has 610 characters but 1210 bytes: under the limit of 1023 when characters are counted,
  // over it when bytes are.
  for (int i = 0; i < 600; ++i) title += "\xc3\xa9";
  write_topics("longhelp", "long.html " + title + "\n");
  // Bytes are joined into characters by the process's locale, so a UTF-8 one has to be in force
  // during the fill. It is set back to C right after, before an assertion could leave the test
  // early and carry it into the next one.
  ASSERT_NE(setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
  GtkWidget *menu = gtk_menu_new();
  VorlaUIInfo items[] = {entry(VORLA_APP_UI_HELP, nullptr, const_cast<char *>("longhelp")),
                         item("Last", nullptr, nullptr), end()};
  vorla_app_fill_menu(GTK_MENU_SHELL(menu), items, nullptr, FALSE, 0);
  setlocale(LC_CTYPE, "C");
  std::vector<std::string> labels;
  for (GList *l = GTK_MENU_SHELL(menu)->children; l; l = l->next)
    labels.push_back(item_label(GTK_WIDGET(l->data)));
  EXPECT_EQ(labels, (std::vector<std::string>{title, "Last"}));
  vorla_test::destroy(menu);
}

TEST_F(HelpTopicsTest, MissingTopicsFileOrNameWarnsAndBuildsTheRest) {
  struct {
    const char *app;
    const char *warning;
  } rows[] = {{"nohelp", "Could not open help topics file NULL"},
              {nullptr, "VorlaUIInfo->moreinfo cannot be NULL for VORLA_APP_UI_HELP"}};
  for (const auto &row : rows) {
    GtkWidget *menu = gtk_menu_new();
    VorlaUIInfo items[] = {entry(VORLA_APP_UI_HELP, nullptr, const_cast<char *>(row.app)),
                           item("After", nullptr, nullptr), end()};
    LogCapture logs;
    vorla_app_fill_menu(GTK_MENU_SHELL(menu), items, nullptr, FALSE, 0);
    ASSERT_EQ(logs.records().size(), 1u);
    EXPECT_EQ(logs.records()[0].message, row.warning);
    EXPECT_EQ(g_list_length(GTK_MENU_SHELL(menu)->children), 1u);
    vorla_test::destroy(menu);
  }
}

TEST_F(AppHelperTest, HintsShowWhileAnItemIsSelected) {
  VorlaApp *app = new_app();
  GtkWidget *appbar = add_appbar(app);
  VorlaUIInfo file[] = {hinted("_Open", "Open a document"), end()};
  VorlaUIInfo bar[] = {entry(VORLA_APP_UI_SUBTREE, "_File", file), end()};
  vorla_app_create_menus(app, bar);
  vorla_app_install_menu_hints(app, bar);
  // A standing text below the hint: after the deselect it must be back, which shows that the hint
  // was laid over it and then removed.
  vorla_appbar_push(VORLA_APPBAR(appbar), "Ready");
  GtkLabel *label = GTK_LABEL(VORLA_APPBAR(appbar)->status);
  gtk_menu_item_select(GTK_MENU_ITEM(file[0].widget));
  EXPECT_STREQ(gtk_label_get_text(label), "Open a document");
  gtk_menu_item_deselect(GTK_MENU_ITEM(file[0].widget));
  EXPECT_STREQ(gtk_label_get_text(label), "Ready");

  // A plain status bar gets the hint pushed and popped.
  GtkWidget *status = gtk_statusbar_new();
  // The handlers for the window's bar stay connected, so from here on the item has two sets and a
  // select shows the hint in both bars.
  vorla_app_install_statusbar_menu_hints(GTK_STATUSBAR(status), file);
  gtk_menu_item_select(GTK_MENU_ITEM(file[0].widget));
  GtkWidget *status_label = GTK_STATUSBAR(status)->label;
  EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(status_label)), "Open a document");
  gtk_menu_item_deselect(GTK_MENU_ITEM(file[0].widget));
  EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(status_label)), "");
  vorla_test::destroy(status);
}

// A popup's hints may go to the bar of a window that closes before the
// popup: the items then show nothing, and touch no bar.
// A held menu built from the items, and a new bar of either kind.
GtkWidget *held_menu_of(VorlaUIInfo *items) {
  GtkWidget *menu = gtk_menu_new();
  // The helper takes the menu's floating reference, so the caller owns one. It has to destroy the
  // menu and then drop that reference, as the tests below do.
  g_object_ref_sink(menu);
  vorla_app_fill_menu(GTK_MENU_SHELL(menu), items, nullptr, FALSE, 0);
  return menu;
}
// The bar comes back with its floating reference: a test that wants to hold it past its
// destruction has to take that reference first.
GtkWidget *new_bar(bool appbar) {
  return appbar ? vorla_appbar_new(FALSE, TRUE, VORLA_PREFERENCES_NEVER) : gtk_statusbar_new();
}
void install_hints_in(bool appbar, GtkWidget *bar, VorlaUIInfo *items) {
  if (appbar)
    vorla_app_install_appbar_menu_hints(VORLA_APPBAR(bar), items);
  else
    vorla_app_install_statusbar_menu_hints(GTK_STATUSBAR(bar), items);
}

TEST_F(AppHelperTest, HintsOfABarThatIsGoneShowNothing) {
  for (bool appbar : {false, true}) {
    VorlaUIInfo items[] = {hinted("_Open", "Open a document"), end()};
    GtkWidget *menu = held_menu_of(items);
    GtkWidget *bar = new_bar(appbar);
    install_hints_in(appbar, bar, items);
    // The hints are installed while the bar is alive and the bar goes afterwards, with nobody
    // holding it. The select and deselect then run whatever handlers are left on the item.
    vorla_test::destroy(bar);
    LogCapture logs;
    gtk_menu_item_select(GTK_MENU_ITEM(items[0].widget));
    gtk_menu_item_deselect(GTK_MENU_ITEM(items[0].widget));
    EXPECT_EQ(logs.count(static_cast<GLogLevelFlags>(G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING)),
              0u)
        << appbar;
    vorla_test::destroy(menu);
    g_object_unref(menu);
  }
}

// A bar destroyed while its program still holds it takes no hints: the
// items get no handlers that would show a hint in the bar's freed parts.
TEST_F(AppHelperTest, HintsForABarDestroyedButHeldAreNotInstalled) {
  for (bool appbar : {false, true}) {
    VorlaUIInfo items[] = {hinted("_Open", "Open a document"), end()};
    GtkWidget *menu = held_menu_of(items);
    GtkWidget *bar = new_bar(appbar);
    // The reference keeps the object's memory valid after the destroy. So, unlike in the test
    // before, the pointer may still be passed to the install call, which has to see for itself
    // that the bar is finished.
    g_object_ref_sink(bar);
    gtk_widget_destroy(bar);
    LogCapture logs;
    install_hints_in(appbar, bar, items);
    gtk_menu_item_select(GTK_MENU_ITEM(items[0].widget));
    gtk_menu_item_deselect(GTK_MENU_ITEM(items[0].widget));
    EXPECT_TRUE(logs.records().empty())
        << appbar << ": " << (logs.records().empty() ? "" : logs.records()[0].message);
    // Looks for a handler on the item connected with the bar as its data. The mask asks for the
    // data alone, so the zeros and nulls for the other fields are ignored; a result of 0 means no
    // such handler.
    EXPECT_EQ(
        g_signal_handler_find(items[0].widget, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, bar),
        0u)
        << appbar;
    gtk_widget_destroy(bar);
    g_object_unref(bar);
    vorla_test::destroy(menu);
    g_object_unref(menu);
  }
}

// The window of the path cases: _File (Open, separator, Close), _Edit
// without a submenu.
class MenuPathTest : public AppHelperTest {
 protected:
  // Makes a new window from the arrays below, whose widget fields then name the new widgets. Those
  // of an earlier build are lost, so a test that builds in a loop first destroys the old window
  // and sets app_ to null. The preference comes first, as the menus read it while they are built.
  void build(bool tearoff) {
    vorla_preferences_set_menus_have_tearoff(tearoff);
    app = new_app();
    vorla_app_create_menus(app, bar);
  }
  // The labels of the shell's children in order, with a tear-off item written as "<tearoff>"
  // because it has no label to read. A separator shows as "<Separator>", the name that paths use
  // for it as well.
  std::vector<std::string> labels(GtkWidget *shell) {
    std::vector<std::string> out;
    for (GList *l = GTK_MENU_SHELL(shell)->children; l; l = l->next)
      out.push_back(GTK_IS_TEAROFF_MENU_ITEM(l->data) ? "<tearoff>"
                                                      : item_label(GTK_WIDGET(l->data)));
    return out;
  }
  // Looked up anew on each call, since a new build gives a new submenu. It may be called only
  // after build(), when bar[0] has its widget.
  GtkWidget *file_menu() { return gtk_menu_item_get_submenu(GTK_MENU_ITEM(bar[0].widget)); }
  VorlaApp *app = nullptr;
  // The size is written out because a member array cannot take it from its initialiser. The arrays
  // are members so that their entries can be read after build() has returned.
  VorlaUIInfo file[4] = {item("_Open", nullptr, nullptr), entry(VORLA_APP_UI_SEPARATOR),
                         item("_Close", nullptr, nullptr), end()};
  VorlaUIInfo bar[3] = {entry(VORLA_APP_UI_SUBTREE, "_File", file), item("_Edit", nullptr, nullptr),
                        end()};
};

TEST_F(MenuPathTest, PathsNameShellsAndPositions) {
  for (bool tearoff : {false, true}) {
    build(tearoff);
    // The tear-off item takes place 0 of a submenu, which moves the places in it up by one. The
    // menu bar has none, so its positions are the same in both rounds.
    int t = tearoff ? 1 : 0;
    // A position is the place just after the named item, where an insertion goes: "File" gives 1
    // and "File/_Close" 3, or 4 with a tear-off. An empty path or a trailing slash names the
    // start, after any tear-off. Underscores may be left out, but case counts.
    struct {
      const char *path;
      GtkWidget *shell;
      gint pos;
    } rows[] = {
        {"", app->menubar, 0},
        {"File", app->menubar, 1},
        {"_File", app->menubar, 1},
        {"Edit", app->menubar, 2},
        {"File/", file_menu(), t},
        {"File/Open", file_menu(), 1 + t},
        {"File/<Separator>", file_menu(), 2 + t},
        {"File/_Close", file_menu(), 3 + t},
        {"file", nullptr, 0},
        {"File/Quit", nullptr, 0},
        {"Edit/Paste", nullptr, 0},
        // A label matches as a whole, not as the start of a longer one.
        {"Fil", nullptr, 0},
        {"Editor", nullptr, 0},
        {"File/Op", nullptr, 0},
        {"File/Close_Window", nullptr, 0},
    };
    for (const auto &row : rows) {
      // No row expects -7, so a position that was not written would show. For a path that is not
      // found only the null shell is checked.
      gint pos = -7;
      GtkWidget *shell = vorla_app_find_menu_pos(app->menubar, row.path, &pos);
      EXPECT_EQ(shell, row.shell) << row.path << " tearoff " << tearoff;
      if (row.shell) {
        EXPECT_EQ(pos, row.pos) << row.path << " tearoff " << tearoff;
      }
    }
    vorla_test::destroy(app_);
    app_ = nullptr;
  }
}

TEST_F(MenuPathTest, InsertAndRemoveByPath) {
  build(true);
  VorlaUIInfo view[] = {item("_View", nullptr, nullptr), end()};
  // "File" names the place after that item, so View goes to place 1 and Edit moves on to 2.
  vorla_app_insert_menus(app, "File", view);
  EXPECT_EQ(labels(app->menubar), (std::vector<std::string>{"File", "View", "Edit"}));
  VorlaUIInfo top[] = {item("_New", nullptr, nullptr), end()};
  vorla_app_insert_menus(app, "File/", top);
  EXPECT_EQ(labels(file_menu()),
            (std::vector<std::string>{"<tearoff>", "New", "Open", "<Separator>", "Close"}));

  // Removal begins with the named item itself, whereas an insertion at the same path would go
  // after it.
  vorla_app_remove_menus(app, "File/Open", 1);
  EXPECT_EQ(labels(file_menu()),
            (std::vector<std::string>{"<tearoff>", "New", "<Separator>", "Close"}));
  // The trailing slash names the first item after the tear-off, which by now is New; the tear-off
  // itself stays.
  vorla_app_remove_menus(app, "File/", 1);
  EXPECT_EQ(labels(file_menu()), (std::vector<std::string>{"<tearoff>", "<Separator>", "Close"}));
  // Here the start counts from the named item: 0 would be View, 1 is Edit. Five are asked for and
  // one is there, so the count ends with the menu.
  vorla_app_remove_menu_range(app, "View", 1, 5);  // more than there are
  EXPECT_EQ(labels(app->menubar), (std::vector<std::string>{"File", "View"}));

  LogCapture logs;
  VorlaUIInfo more[] = {item("Paste", nullptr, nullptr), end()};
  // Edit is a plain item without a submenu, so no path leads below it. The next call fails because
  // "file" differs from "File" in case. Both leave the menus alone and warn once each.
  vorla_app_insert_menus(app, "Edit/Paste", more);
  vorla_app_remove_menus(app, "file", 1);
  ASSERT_EQ(logs.records().size(), 2u);
  EXPECT_EQ(logs.records()[0].message,
            "vorla_app_insert_menus_custom: couldn't find insertion point for menus!");
  EXPECT_EQ(logs.records()[1].message,
            "vorla_app_remove_menus: couldn't find first item to remove!");
  EXPECT_EQ(more[0].widget, nullptr);
}

// The empty path names the start of the menu bar, as a path ending in "/"
// names the start of a submenu: removing there takes the bar's first
// items.
TEST_F(MenuPathTest, AnEmptyPathRemovesFromTheStartOfTheMenuBar) {
  // On a bar of File and Edit, removing one item from the start takes File and leaves Edit, by
  // either call. A start of 1 skips File and takes Edit instead.
  struct {
    gint start;  // -1: vorla_app_remove_menus
    std::vector<std::string> left;
  } rows[] = {
      {-1, {"Edit"}},
      {0, {"Edit"}},
      {1, {"File"}},
  };
  for (const auto &row : rows) {
    build(false);
    if (row.start < 0)
      vorla_app_remove_menus(app, "", 1);
    else
      vorla_app_remove_menu_range(app, "", row.start, 1);
    EXPECT_EQ(labels(app->menubar), row.left) << row.start;
    vorla_test::destroy(app_);
    app_ = nullptr;
  }
}

// A range that starts past the end removes nothing, however far past.
TEST_F(MenuPathTest, RangeStartingPastTheEndRemovesNothing) {
  build(false);
  // The submenu has places 0 to 2 and the path names the first, so 3 is the nearest start past the
  // end. G_MAXINT added to any place above 0 would overflow a gint and could come out negative.
  for (gint start : {3, G_MAXINT}) {
    vorla_app_remove_menu_range(app, "File/Open", start, 1);
    EXPECT_EQ(labels(file_menu()), (std::vector<std::string>{"Open", "<Separator>", "Close"}))
        << start;
  }
}

// An item's "destroy" handlers, run as it is removed, may destroy the item
// after it: the removal goes on past that one, as one of those it was
// asked to remove, to the items still there.
TEST_F(MenuPathTest, AnItemRemovedMayTakeTheNextWithIt) {
  build(false);
  GList *children = gtk_container_get_children(GTK_CONTAINER(file_menu()));
  ASSERT_EQ(g_list_length(children), 3u);
  // The swapped connection calls gtk_widget_destroy with the separator when Open is destroyed. The
  // list is a copy made by GTK, so it can be freed at once; the connection holds the widgets
  // themselves and not the list nodes.
  g_signal_connect_swapped(children->data, "destroy", G_CALLBACK(gtk_widget_destroy),
                           children->next->data);
  g_list_free(children);
  LogCapture logs;
  // Two items are asked for, Open and the separator. The separator goes along with Open and still
  // counts as the second; if it did not, Close would be removed in its place.
  vorla_app_remove_menus(app, "File/Open", 2);
  EXPECT_EQ(labels(file_menu()), (std::vector<std::string>{"Close"}));
  for (const auto &r : logs.records()) ADD_FAILURE() << r.message;
}

// A window takes one menu bar: a second vorla_app_create_menus is refused
// by the window and builds nothing, so the array is not pointed at widgets
// that no window shows (and that would never be freed).
TEST_F(AppHelperTest, SecondMenuBarIsRefusedAndBuildsNothing) {
  VorlaApp *app = new_app();
  VorlaUIInfo first[] = {item("_File", nullptr, nullptr), end()};
  vorla_app_create_menus(app, first);
  GtkWidget *menubar = app->menubar;
  VorlaUIInfo second[] = {item("_Edit", record, nullptr), end()};
  LogCapture logs;
  vorla_app_create_menus(app, second);
  EXPECT_TRUE(logs.contains("app->menubar == NULL"));
  EXPECT_EQ(app->menubar, menubar);
  // The widgets stay null, also that of the terminator: the refusal came before the fill and not
  // after it.
  EXPECT_EQ(second[0].widget, nullptr);
  EXPECT_EQ(second[1].widget, nullptr);
}

// A program may still hold a window it has closed (a loader finishing
// late): the builder, the menu calls by path and the hints then build and
// change nothing, quietly, and point no array entry at a widget. The
// window also takes a second destroy.
TEST_F(AppHelperTest, ClosedWindowStillHeldTakesNoMenusToolbarsOrHints) {
  VorlaApp *app = new_app();
  VorlaUIInfo file[] = {hinted("_Open", "Open a file"), end()};
  VorlaUIInfo bar[] = {entry(VORLA_APP_UI_SUBTREE, "_File", file), end()};
  vorla_app_create_menus(app, bar);
  add_appbar(app);
  // Without this reference the destroy would free the window, and app could no longer be passed to
  // the calls below. It is given back at the end of the test.
  g_object_ref(app);
  gtk_widget_destroy(app_);
  // TearDown would otherwise destroy the window again; the test goes on with app instead.
  app_ = nullptr;
  // Each row wraps one call in a lambda without captures, so that calls with different parameters
  // fit one function type. The name is kept for the failure messages.
  struct {
    const char *call;
    void (*run)(VorlaApp *, VorlaUIInfo *);
  } calls[] = {
      {"create_menus", [](VorlaApp *a, VorlaUIInfo *u) { vorla_app_create_menus(a, u); }},
      {"create_menus_with_data",
       [](VorlaApp *a, VorlaUIInfo *u) { vorla_app_create_menus_with_data(a, u, a); }},
      {"create_toolbar", [](VorlaApp *a, VorlaUIInfo *u) { vorla_app_create_toolbar(a, u); }},
      {"create_toolbar_with_data",
       [](VorlaApp *a, VorlaUIInfo *u) { vorla_app_create_toolbar_with_data(a, u, a); }},
      {"insert_menus", [](VorlaApp *a, VorlaUIInfo *u) { vorla_app_insert_menus(a, "File", u); }},
      {"insert_menus_with_data",
       [](VorlaApp *a, VorlaUIInfo *u) { vorla_app_insert_menus_with_data(a, "", u, a); }},
      {"remove_menus", [](VorlaApp *a, VorlaUIInfo *) { vorla_app_remove_menus(a, "File", 1); }},
      {"remove_menu_range",
       [](VorlaApp *a, VorlaUIInfo *) { vorla_app_remove_menu_range(a, "File/", 0, 1); }},
      {"install_menu_hints",
       [](VorlaApp *a, VorlaUIInfo *u) { vorla_app_install_menu_hints(a, u); }},
  };
  for (const auto &c : calls) {
    // A new array for each call, so that a widget set by one would not be laid to the next.
    VorlaUIInfo items[] = {hinted("_Save", "Save the file"), entry(VORLA_APP_UI_SEPARATOR), end()};
    LogCapture logs;
    c.run(app, items);
    EXPECT_TRUE(logs.records().empty())
        << c.call << ": " << (logs.records().empty() ? "" : logs.records()[0].message);
    for (const VorlaUIInfo &i : items) EXPECT_EQ(i.widget, nullptr) << c.call;
    EXPECT_EQ(app->menubar, nullptr) << c.call;
  }
  LogCapture logs;
  // The second destroy is made while the reference is still held, as the program that holds the
  // window might do; dropping the reference then frees it.
  gtk_widget_destroy(GTK_WIDGET(app));
  EXPECT_TRUE(logs.records().empty());
  g_object_unref(app);
}

// A menu destroyed while its program still holds it takes no items: they
// would never be freed, and the array would name them.
TEST_F(AppHelperTest, MenuDestroyedButHeldTakesNoItems) {
  GtkWidget *menu = gtk_menu_new();
  g_object_ref_sink(menu);
  gtk_widget_destroy(menu);
  VorlaUIInfo sub[] = {item("_Open", record, nullptr), end()};
  // The subtree is there to check the nested array too: neither level may be given a widget.
  VorlaUIInfo items[] = {item("_Save", record, nullptr), entry(VORLA_APP_UI_SUBTREE, "_More", sub),
                         end()};
  LogCapture logs;
  vorla_app_fill_menu(GTK_MENU_SHELL(menu), items, nullptr, FALSE, 0);
  EXPECT_TRUE(logs.records().empty());
  EXPECT_EQ(GTK_MENU_SHELL(menu)->children, nullptr);
  for (const VorlaUIInfo &i : items) EXPECT_EQ(i.widget, nullptr);
  EXPECT_EQ(sub[0].widget, nullptr);
  gtk_widget_destroy(menu);
  g_object_unref(menu);
}

TEST_F(AppHelperTest, BadArgumentsAreRefusedWithTheirChecks) {
  // The array is valid and empty, so each refusal below is due to the one bad argument of its
  // call.
  VorlaUIInfo items[] = {end()};
  GtkWidget *label = gtk_label_new("x");
  LogCapture logs;
  vorla_app_fill_menu(nullptr, items, nullptr, TRUE, 0);
  vorla_app_fill_menu(GTK_MENU_SHELL(gtk_menu_new()), items, nullptr, TRUE, -1);
  // A reinterpret_cast is used because GTK's cast macro would log a complaint of its own about the
  // label before the call is made.
  vorla_app_fill_toolbar(reinterpret_cast<GtkToolbar *>(label), items, nullptr);
  gint pos;
  EXPECT_EQ(vorla_app_find_menu_pos(label, "x", nullptr), nullptr);
  for (const char *text :
       {"menu_shell != NULL", "pos >= 0", "GTK_IS_TOOLBAR (toolbar)", "pos != NULL"})
    EXPECT_TRUE(logs.contains(text)) << text;
  (void)pos;
  vorla_test::destroy(label);
}

}  // namespace
