// Every text the libraries look up in their catalogue ("vorla-libs") is in
// the template the build extracts (po/vorla-libs.pot), so a translator
// sees it. The program's own dgettext and dcgettext (made visible: the
// build hides names) stand before the C library's and note each text
// looked up in that domain, from our code
// and from popt's help alike; the test then shows what the libraries
// translate: options' help, message boxes, stock buttons, the standard
// menu items, the application bar's prompts, the progress and accelerator
// dialogs, the calculator, the entries, the about box and the scores.

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <libintl.h>
#include <popt.h>
#include <stdio.h>
#include <string.h>

#include <set>
#include <string>

#include "dialog-test.h"
#include "vorla-about.h"
#include "stock-names.h"
#include "vorla-app-helper.h"
#include "vorla-app-util.h"
#include "vorla-appbar.h"
#include "vorla-calculator.h"
#include "vorla-file-entry.h"
#include "vorla-lib.h"
#include "vorla-messagebox.h"
#include "vorla-number-entry.h"
#include "vorla-popup-help.h"
#include "vorla-preferences.h"
#include "vorla-scores.h"
#include "vorla-stock.h"
#include "x-test.h"

namespace {

std::set<std::string> &looked_up() {
  static auto *texts = new std::set<std::string>;
  return *texts;
}

void note(const char *domain, const char *msgid) {
  if (domain && msgid && *msgid && strcmp(domain, "vorla-libs") == 0) looked_up().insert(msgid);
}

}  // namespace

extern "C" __attribute__((visibility("default"))) char *dgettext(const char *domain,
                                                                 const char *msgid) noexcept {
  using Real = char *(*)(const char *, const char *);
  static Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "dgettext"));
  note(domain, msgid);
  return real(domain, msgid);
}

extern "C" __attribute__((visibility("default"))) char *dcgettext(const char *domain,
                                                                  const char *msgid,
                                                                  int category) noexcept {
  using Real = char *(*)(const char *, const char *, int);
  static Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "dcgettext"));
  note(domain, msgid);
  return real(domain, msgid, category);
}

namespace {

// The msgids of a catalogue file, escapes undone.
std::set<std::string> msgids(const std::string &text) {
  std::set<std::string> ids;
  std::string id;
  bool in_id = false;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(pos, end - pos);
    pos = end + 1;
    bool continued = in_id && !line.empty() && line[0] == '"';
    if (line.rfind("msgid \"", 0) == 0 || continued) {
      if (!continued) {
        id.clear();
        in_id = true;
      }
      std::string quoted = line.substr(line.find('"') + 1);
      quoted.pop_back();
      for (size_t i = 0; i < quoted.size(); ++i) {
        char c = quoted[i];
        if (c == '\\' && i + 1 < quoted.size()) {
          c = quoted[++i];
          if (c == 'n') c = '\n';
          if (c == 't') c = '\t';
        }
        id += c;
      }
      continue;
    }
    if (in_id) ids.insert(id);
    in_id = false;
  }
  return ids;
}

// The crash dialog and the server browser take the libraries' catalogue as
// their own (their gettext, _ and N_): a translator sees their texts too.
TEST(CatalogueTemplate, HoldsTheTextsOfTheProgramsThatShareIt) {
  const std::set<std::string> ids =
      msgids(vorla_test::read_file(VORLA_BINARY_DIR "/po/vorla-libs.pot"));
  for (const char *text : {
           "No, and ignore\nfuture SIGSEGV's",
           "Application \"%s\" has a bug.\nSIGSEGV received at PC %#lx in PID %d.\n\n\n"
           "Do you want to exit this program?",
           "(unknown)",
           "VORLA Object Activation Directory Browser",
           "Server ID",
           "Location Info",
           "E_xit",
           "Start this server",
           "VOAD ID of the server to activate",
       })
    EXPECT_TRUE(ids.count(text)) << '"' << text << '"';
}

class CatalogueTest : public vorla_test::WidgetTest {};

TEST_F(CatalogueTest, EveryTextLookedUpIsInTheTemplate) {
  const std::set<std::string> ids =
      msgids(vorla_test::read_file(VORLA_BINARY_DIR "/po/vorla-libs.pot"));
  ASSERT_GT(ids.size(), 100u);

  // The options' help, as --help prints it.
  char name[] = "catalogue-test";
  char *argv[] = {name, nullptr};
  poptContext ctx = vorla_lib_parse_args(1, argv, 0);
  ASSERT_NE(ctx, nullptr);
  FILE *sink = fopen("/dev/null", "w");
  poptPrintHelp(ctx, sink, 0);
  fclose(sink);
  poptFreeContext(ctx);

  std::vector<GtkWidget *> made;
  for (const char *type : {"info", "warning", "error", "question", "generic"})
    made.push_back(vorla_message_box_new("text", type, "Button_Ok", NULL));
  // Stock buttons of every image a button shows (the menu images are for
  // menu items, whose texts are the caller's).
  for (const std::string &stock : vorla_test::stock_names())
    if (stock.rfind("Menu_", 0) != 0) made.push_back(vorla_stock_button(stock.c_str()));

  VorlaApp *app = VORLA_APP(vorla_app_new("catalogue", "Catalogue"));
  vorla_app_enable_layout_config(app, FALSE);
  vorla_app_set_statusbar(app, vorla_appbar_new(TRUE, TRUE, VORLA_PREFERENCES_ALWAYS));
  std::vector<VorlaUIInfo> menu;
  for (guint n = VORLA_APP_CONFIGURABLE_ITEM_OPEN; n <= VORLA_APP_CONFIGURABLE_ITEM_END_GAME; ++n)
    menu.push_back({VORLA_APP_UI_ITEM_CONFIGURABLE, nullptr, nullptr, nullptr, nullptr, nullptr,
                    VORLA_APP_PIXMAP_NONE, nullptr, n, GdkModifierType(0), nullptr});
  const VorlaUIInfo end = {VORLA_APP_UI_ENDOFINFO,
                           nullptr,
                           nullptr,
                           nullptr,
                           nullptr,
                           nullptr,
                           VORLA_APP_PIXMAP_NONE,
                           nullptr,
                           0,
                           GdkModifierType(0),
                           nullptr};
  menu.push_back(end);
  // An empty label is the application's and looked up nowhere.
  VorlaUIInfo tree[] = {{VORLA_APP_UI_SUBTREE, "", nullptr, menu.data(), nullptr, nullptr,
                         VORLA_APP_PIXMAP_NONE, nullptr, 0, GdkModifierType(0), nullptr},
                        end};
  vorla_app_create_menus(app, tree);
  vorla_app_install_menu_hints(app, menu.data());
  vorla_preferences_set_statusbar_dialog(TRUE);
  vorla_preferences_set_statusbar_interactive(TRUE);
  vorla_test::show_and_wait(GTK_WIDGET(app));
  vorla_app_question(
      app, "q", [](gint, gpointer) {}, nullptr);
  vorla_app_ok_cancel(
      app, "o", [](gint, gpointer) {}, nullptr);
  vorla_app_message(app, "m");
  vorla_app_error(app, "e");
  vorla_app_warning(app, "w");
  vorla_appbar_clear_prompt(VORLA_APPBAR(app->statusbar));
  vorla_preferences_set_statusbar_dialog(FALSE);
  vorla_app_progress_done(vorla_app_progress_manual(app, "p", nullptr, nullptr));
  vorla_preferences_load();

  vorla_stock_menu_accel_dlg("catalogue-test");
  // The popup help's own items: help and the clipboard of an entry.
  GtkWidget *entry = gtk_entry_new();
  vorla_widget_add_help_with_uidata(entry, "help", nullptr, nullptr);
  made.push_back(entry);
  made.push_back(vorla_calculator_new());
  made.push_back(vorla_file_entry_new(nullptr, nullptr));
  made.push_back(vorla_number_entry_new(nullptr, nullptr));
  const gchar *authors[] = {"One", "Two", nullptr};
  GtkWidget *about = vorla_about_new("App", "1.0", "(C)", authors, "comments", nullptr);
  vorla_test::show_and_wait(about);
  made.push_back(about);
  gchar name_text[] = "someone", *names[] = {name_text};
  gfloat scores[] = {1.5f};
  time_t times[] = {0};
  made.push_back(vorla_scores_new(1, names, scores, times, 0));

  ASSERT_GT(looked_up().size(), 50u);
  for (const std::string &text : looked_up()) EXPECT_TRUE(ids.count(text)) << '"' << text << '"';

  for (GtkWidget *w : made) vorla_test::destroy(w);
  vorla_test::destroy(GTK_WIDGET(app));
  // The dialogs the calls opened (the accelerator dialog among them).
  GList *tops = gtk_window_list_toplevels();
  for (GList *t = tops; t; t = t->next) g_object_ref(t->data);
  for (GList *t = tops; t; t = t->next) {
    if (GTK_WIDGET_VISIBLE(t->data)) gtk_widget_destroy(GTK_WIDGET(t->data));
    g_object_unref(t->data);
  }
  g_list_free(tops);
}

}  // namespace
