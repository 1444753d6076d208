// The multiple-document interface on the test X server: its vetoable
// signals, the active view, titles, the child list and child menus in the
// windows' menus, the three modes and the changes between them, and
// closing windows.

#include "vorla-mdi.h"

#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "dialog-test.h"
#include "mdi-test-docs.h"
#include "x-test.h"

namespace {

using mdi_test::new_doc;
using mdi_test::pages;
using mdi_test::view_name;
using mdi_test::windows;
using vorla_test::LogCapture;
using vorla_test::process_events;
using Names = std::vector<std::string>;

constexpr GdkModifierType kNoMods = static_cast<GdkModifierType>(0);

VorlaUIInfo entry(VorlaUIInfoType type, const char *label, gpointer moreinfo = nullptr) {
  return {type,    label, nullptr, moreinfo, nullptr, nullptr, VORLA_APP_PIXMAP_NONE,
          nullptr, 0,     kNoMods, nullptr};
}
VorlaUIInfo end() { return entry(VORLA_APP_UI_ENDOFINFO, nullptr); }

gboolean refuse(VorlaMDI *, gpointer, gpointer) { return FALSE; }
gboolean allow(VorlaMDI *, gpointer, gpointer) { return TRUE; }

// A window of the interface is closed as by the window manager.
void send_delete(VorlaApp *app) {
  GdkEvent *event = gdk_event_new(GDK_DELETE);
  event->any.window = GDK_WINDOW(g_object_ref(GTK_WIDGET(app)->window));
  gtk_main_do_event(event);
  gdk_event_free(event);
  process_events();
}

std::vector<std::string> item_labels(GtkWidget *shell) {
  std::vector<std::string> labels;
  for (GtkWidget *item : vorla_test::children(shell)) {
    if (GTK_IS_TEAROFF_MENU_ITEM(item)) continue;
    GtkWidget *child = GTK_BIN(item)->child;
    labels.push_back(child && GTK_IS_LABEL(child) ? gtk_label_get_text(GTK_LABEL(child)) : "-");
  }
  return labels;
}

class MdiTest : public vorla_test::WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    // The active view follows the toplevel that has the focus.
    vorla_test::keep_pointer_away();
    vorla_preferences_set_mdi_mode(VORLA_MDI_NOTEBOOK);
    mdi_ = VORLA_MDI(vorla_mdi_new("mditest", "App"));
    g_object_ref_sink(mdi_);
    g_signal_connect(mdi_, "destroy", G_CALLBACK(+[](GtkObject *, bool *d) { *d = true; }),
                     &destroyed_);
  }
  void TearDown() override {
    mdi_test::dispose(mdi_);
    process_events();
    WidgetTest::TearDown();
  }

  VorlaMDIChild *add(const char *name) {
    VorlaMDIChild *child = new_doc(name);
    EXPECT_TRUE(vorla_mdi_add_child(mdi_, child));
    return child;
  }
  GtkWidget *view(VorlaMDIChild *child, bool toplevel = false) {
    EXPECT_TRUE(toplevel ? vorla_mdi_add_toplevel_view(mdi_, child)
                         : vorla_mdi_add_view(mdi_, child));
    return GTK_WIDGET(g_list_last(child->views)->data);
  }
  // The children listed in each window's "Documents" menu.
  std::vector<Names> child_lists() {
    std::vector<Names> lists;
    for (VorlaApp *app : windows(mdi_)) {
      gint pos = 0;
      GtkWidget *shell = vorla_app_find_menu_pos(app->menubar, "Documents/", &pos);
      Names names;
      for (GtkWidget *item : vorla_test::children(shell))
        if (gtk_object_get_data(GTK_OBJECT(item), "VorlaMDIChild"))
          names.push_back(
              VORLA_MDI_CHILD(gtk_object_get_data(GTK_OBJECT(item), "VorlaMDIChild"))->name);
      lists.push_back(names);
    }
    return lists;
  }

  // Counts the "add_view" emissions, allowing each.
  void count_add_view(int *asked) {
    g_signal_connect(mdi_, "add_view", G_CALLBACK(+[](VorlaMDI *, GtkWidget *, int *n) -> gboolean {
                       ++*n;
                       return TRUE;
                     }),
                     asked);
  }

  VorlaMDI *mdi_ = nullptr;
  bool destroyed_ = false;
};

// What the change signals carried.
struct Changes {
  std::vector<VorlaMDIChild *> children;
  std::vector<GtkWidget *> views;
  static void child(VorlaMDI *, VorlaMDIChild *previous, Changes *c) {
    c->children.push_back(previous);
  }
  static void view(VorlaMDI *, GtkWidget *previous, Changes *c) { c->views.push_back(previous); }
};

TEST_F(MdiTest, WithoutHandlersEveryActionGoesAhead) {
  VorlaMDIChild *child = new_doc("Doc");
  ASSERT_TRUE(g_object_is_floating(child));
  EXPECT_TRUE(vorla_mdi_add_child(mdi_, child));
  // The interface took over the reference the child was made with.
  EXPECT_FALSE(g_object_is_floating(child));
  EXPECT_EQ(G_OBJECT(child)->ref_count, 1u);
  EXPECT_EQ(child->parent, GTK_OBJECT(mdi_));
  GtkWidget *v = view(child);
  EXPECT_EQ(vorla_mdi_get_active_view(mdi_), v);
  EXPECT_TRUE(vorla_mdi_remove_view(mdi_, v, FALSE));
  EXPECT_TRUE(vorla_mdi_remove_child(mdi_, child, FALSE));
  EXPECT_EQ(mdi_->children, nullptr);
}

TEST_F(MdiTest, RefusingHandlersKeepThingsAsTheyWere) {
  gulong id = g_signal_connect(mdi_, "add_child", G_CALLBACK(refuse), nullptr);
  VorlaMDIChild *child = new_doc("Doc");
  EXPECT_FALSE(vorla_mdi_add_child(mdi_, child));
  EXPECT_EQ(mdi_->children, nullptr);
  EXPECT_EQ(child->parent, nullptr);
  g_signal_handler_disconnect(mdi_, id);
  ASSERT_TRUE(vorla_mdi_add_child(mdi_, child));

  // A refused view leaves the child without it, and no window appears.
  g_signal_connect(mdi_, "add_view", G_CALLBACK(refuse), nullptr);
  EXPECT_FALSE(vorla_mdi_add_view(mdi_, child));
  EXPECT_FALSE(vorla_mdi_add_toplevel_view(mdi_, child));
  EXPECT_EQ(child->views, nullptr);
  EXPECT_EQ(mdi_->windows, nullptr);
  EXPECT_EQ(mdi_->active_window, nullptr);

  // A handler that allows lets the action go ahead.
  g_signal_connect(mdi_, "remove_child", G_CALLBACK(allow), nullptr);
  EXPECT_TRUE(vorla_mdi_remove_child(mdi_, child, FALSE));
}

TEST_F(MdiTest, WindowTitleNamesTheDocumentOnlyInTheSingleViewModes) {
  const struct {
    VorlaMDIMode mode;
    const char *title, *renamed;
  } rows[] = {
      {VORLA_MDI_TOPLEVEL, "Doc - App", "Letter - App"},
      {VORLA_MDI_MODAL, "Doc - App", "Letter - App"},
      {VORLA_MDI_NOTEBOOK, "App", "App"},
  };
  for (const auto &row : rows) {
    vorla_mdi_set_mode(mdi_, row.mode);
    VorlaMDIChild *child = add("Doc");
    GtkWidget *v = view(child);
    VorlaApp *app = vorla_mdi_get_app_from_view(v);
    ASSERT_NE(app, nullptr);
    EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(app)), row.title) << row.mode;
    vorla_mdi_child_set_name(child, "Letter");
    EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(app)), row.renamed) << row.mode;
    if (row.mode == VORLA_MDI_NOTEBOOK) {
      GtkWidget *tab = gtk_notebook_get_tab_label(GTK_NOTEBOOK(app->contents), v);
      EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(tab)), "Letter");
    }
    vorla_mdi_remove_all(mdi_, TRUE);
  }
}

// Document names and the interface's title come from callers (file names)
// and catalogues in the locale's encoding (here Latin-1, which the C locale
// cannot name); GTK 2 shows only UTF-8, so titles, tabs and the "Documents"
// list show them converted.
TEST_F(MdiTest, NamesInTheLocalesEncodingAreShownInUtf8) {
  auto *mdi = VORLA_MDI(vorla_mdi_new("mditest", "K\xe4se"));
  g_object_ref_sink(mdi);
  VorlaUIInfo docs[] = {end()};
  VorlaUIInfo menus[] = {entry(VORLA_APP_UI_SUBTREE, "_Documents", docs), end()};
  vorla_mdi_set_menubar_template(mdi, menus);
  vorla_mdi_set_child_list_path(mdi, "Documents/");
  const struct {
    VorlaMDIMode mode;
    const char *title;
  } rows[] = {
      {VORLA_MDI_TOPLEVEL,
       "Br\xc3\xbc"
       "cke - K\xc3\xa4se"},
      {VORLA_MDI_MODAL,
       "Br\xc3\xbc"
       "cke - K\xc3\xa4se"},
      {VORLA_MDI_NOTEBOOK, "K\xc3\xa4se"},
  };
  for (const auto &row : rows) {
    vorla_mdi_set_mode(mdi, row.mode);
    VorlaMDIChild *child = new_doc(
        "Br\xfc"
        "cke");
    ASSERT_TRUE(vorla_mdi_add_child(mdi, child));
    ASSERT_TRUE(vorla_mdi_add_view(mdi, child));
    GtkWidget *v = GTK_WIDGET(g_list_last(child->views)->data);
    VorlaApp *app = vorla_mdi_get_app_from_view(v);
    ASSERT_NE(app, nullptr);
    EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(app)), row.title) << row.mode;
    if (row.mode == VORLA_MDI_NOTEBOOK) {
      GtkWidget *tab = gtk_notebook_get_tab_label(GTK_NOTEBOOK(app->contents), v);
      EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(tab)),
                   "Br\xc3\xbc"
                   "cke");
    }
    gint pos = 0;
    GtkWidget *shell = vorla_app_find_menu_pos(app->menubar, "Documents/", &pos);
    std::vector<std::string> listed;
    for (GtkWidget *item : vorla_test::children(shell))
      if (gtk_object_get_data(GTK_OBJECT(item), "VorlaMDIChild"))
        listed.push_back(gtk_label_get_text(GTK_LABEL(GTK_BIN(item)->child)));
    EXPECT_EQ(listed, std::vector<std::string>{"Br\xc3\xbc"
                                               "cke"})
        << row.mode;
    vorla_mdi_remove_all(mdi, TRUE);
  }
  mdi_test::dispose(mdi);
}

TEST_F(MdiTest, ChangeSignalsCarryThePreviousChildAndView) {
  Changes changes;
  g_signal_connect(mdi_, "child_changed", G_CALLBACK(Changes::child), &changes);
  g_signal_connect(mdi_, "view_changed", G_CALLBACK(Changes::view), &changes);
  VorlaMDIChild *a = add("A");
  VorlaMDIChild *b = add("B");
  GtkWidget *a1 = view(a);
  GtkWidget *a2 = view(a);
  GtkWidget *b1 = view(b);
  EXPECT_EQ(mdi_->active_view, b1);
  changes = Changes();

  vorla_mdi_set_active_view(mdi_, a1);
  EXPECT_EQ(changes.children, std::vector<VorlaMDIChild *>({b}));
  EXPECT_EQ(changes.views, std::vector<GtkWidget *>({b1}));
  // Another view of the same child: only the view changed.
  vorla_mdi_set_active_view(mdi_, a2);
  EXPECT_EQ(changes.children.size(), 1u);
  EXPECT_EQ(changes.views, std::vector<GtkWidget *>({b1, a1}));
  // The active view again: nothing.
  vorla_mdi_set_active_view(mdi_, a2);
  EXPECT_EQ(changes.views.size(), 2u);
  EXPECT_EQ(vorla_mdi_get_active_child(mdi_), a);
  GtkWidget *notebook = vorla_mdi_get_active_window(mdi_)->contents;
  EXPECT_EQ(gtk_notebook_get_current_page(GTK_NOTEBOOK(notebook)), 1);
}

TEST_F(MdiTest, ChildListShowsTheNewestFirstInEveryWindow) {
  VorlaUIInfo docs[] = {end()};
  VorlaUIInfo menus[] = {entry(VORLA_APP_UI_SUBTREE, "_Documents", docs), end()};
  vorla_mdi_set_menubar_template(mdi_, menus);
  vorla_mdi_set_child_list_path(mdi_, "Documents/");
  vorla_mdi_open_toplevel(mdi_);
  VorlaMDIChild *a = add("A");
  add("B");
  add("C");
  vorla_mdi_open_toplevel(mdi_);
  EXPECT_EQ(child_lists(), std::vector<Names>({{"C", "B", "A"}, {"C", "B", "A"}}));
  vorla_mdi_child_set_name(a, "Z");
  EXPECT_EQ(child_lists(), std::vector<Names>({{"Z", "C", "B"}, {"Z", "C", "B"}}));

  // Picking an entry shows the document, with a new view when it has none.
  gint pos = 0;
  GtkWidget *shell = vorla_app_find_menu_pos(windows(mdi_)[0]->menubar, "Documents/", &pos);
  gtk_menu_item_activate(GTK_MENU_ITEM(vorla_test::children(shell)[pos]));
  ASSERT_NE(a->views, nullptr);
  EXPECT_EQ(mdi_->active_view, a->views->data);

  // Its only view emptied a window, which closed.
  vorla_mdi_remove_child(mdi_, a, TRUE);
  EXPECT_EQ(child_lists(), std::vector<Names>({{"C", "B"}}));
}

TEST_F(MdiTest, EachWindowBuildsFromItsOwnCopyOfTheTemplates) {
  VorlaUIInfo open[] = {entry(VORLA_APP_UI_ITEM, "_Open"), end()};
  VorlaUIInfo help[] = {entry(VORLA_APP_UI_ITEM, "_About"), end()};
  VorlaUIInfo menus[] = {entry(VORLA_APP_UI_SUBTREE, "_File", open),
                         entry(VORLA_APP_UI_SUBTREE_STOCK, "_Help", help), end()};
  VorlaUIInfo tools[] = {entry(VORLA_APP_UI_ITEM, "Open"), end()};
  vorla_mdi_set_menubar_template(mdi_, menus);
  vorla_mdi_set_toolbar_template(mdi_, tools);
  vorla_mdi_open_toplevel(mdi_);
  vorla_mdi_open_toplevel(mdi_);
  auto wins = windows(mdi_);
  ASSERT_EQ(wins.size(), 2u);
  VorlaUIInfo *one = vorla_mdi_get_menubar_info(wins[0]);
  VorlaUIInfo *two = vorla_mdi_get_menubar_info(wins[1]);
  ASSERT_TRUE(one && two);
  EXPECT_NE(one, menus);
  EXPECT_NE(one[0].widget, two[0].widget);
  auto *file_one = static_cast<VorlaUIInfo *>(one[0].moreinfo);
  auto *file_two = static_cast<VorlaUIInfo *>(two[0].moreinfo);
  EXPECT_NE(file_one, file_two);
  EXPECT_NE(file_one[0].widget, file_two[0].widget);
  EXPECT_EQ(file_one[0].widget->parent,
            one[0].widget ? GTK_MENU_ITEM(one[0].widget)->submenu : nullptr);
  // A library-catalogue subtree stays the template's own: its entries name
  // the widgets of the window built last.
  EXPECT_EQ(one[1].moreinfo, help);
  EXPECT_EQ(two[1].moreinfo, help);
  EXPECT_NE(vorla_mdi_get_toolbar_info(wins[0])[0].widget,
            vorla_mdi_get_toolbar_info(wins[1])[0].widget);
  EXPECT_EQ(vorla_mdi_get_child_menu_info(wins[0]), nullptr);
}

GList *two_items(VorlaMDIChild *, GtkWidget *, gpointer) {
  GList *items = nullptr;
  for (const char *label : {"First", "Second"}) {
    GtkWidget *item = gtk_menu_item_new_with_label(label);
    gtk_widget_show(item);
    items = g_list_append(items, item);
  }
  return items;
}

// Windows with an "Edit" menu holding "Undo", after which the active
// view's child menu items go.
void child_menu_after_undo(VorlaMDI *mdi) {
  static VorlaUIInfo edit[] = {entry(VORLA_APP_UI_ITEM, "_Undo"), end()};
  static VorlaUIInfo menus[] = {entry(VORLA_APP_UI_SUBTREE, "_Edit", edit), end()};
  vorla_mdi_set_menubar_template(mdi, menus);
  vorla_mdi_set_child_menu_path(mdi, "Edit/Undo");
}

// The submenu of the first menu of the window's menu bar.
GtkWidget *first_submenu(VorlaApp *app) {
  return GTK_MENU_ITEM(vorla_mdi_get_menubar_info(app)[0].widget)->submenu;
}

TEST_F(MdiTest, ChildMenuFollowsTheActiveView) {
  child_menu_after_undo(mdi_);
  VorlaUIInfo own[] = {entry(VORLA_APP_UI_ITEM, "_Fold"), end()};
  VorlaMDIChild *with_template = add("T");
  vorla_mdi_child_set_menu_template(with_template, own);
  VorlaMDIChild *with_creator = add("M");
  vorla_mdi_generic_child_set_menu_creator(VORLA_MDI_GENERIC_CHILD(with_creator), two_items,
                                           nullptr);
  VorlaMDIChild *plain = add("P");
  GtkWidget *t = view(with_template);
  GtkWidget *m = view(with_creator);
  GtkWidget *p = view(plain);
  VorlaApp *app = vorla_mdi_get_active_window(mdi_);
  GtkWidget *edit_menu = first_submenu(app);
  auto count = [&] {
    return GPOINTER_TO_INT(gtk_object_get_data(GTK_OBJECT(app), "MDIChildMenuItems"));
  };

  vorla_mdi_set_active_view(mdi_, t);
  EXPECT_EQ(item_labels(edit_menu), Names({"Undo", "Fold"}));
  EXPECT_EQ(count(), 1);
  ASSERT_NE(vorla_mdi_get_child_menu_info(app), nullptr);
  EXPECT_NE(vorla_mdi_get_child_menu_info(app), own);
  vorla_mdi_set_active_view(mdi_, m);
  EXPECT_EQ(item_labels(edit_menu), Names({"Undo", "First", "Second"}));
  EXPECT_EQ(count(), 2);
  EXPECT_EQ(vorla_mdi_get_child_menu_info(app), nullptr);
  vorla_mdi_set_active_view(mdi_, p);
  EXPECT_EQ(item_labels(edit_menu), Names({"Undo"}));
  EXPECT_EQ(count(), 0);
  vorla_mdi_set_active_view(mdi_, t);
  vorla_mdi_remove_view(mdi_, t, TRUE);
  vorla_mdi_remove_view(mdi_, m, TRUE);
  vorla_mdi_remove_view(mdi_, p, TRUE);
  EXPECT_EQ(item_labels(edit_menu), Names({"Undo"}));
}

// Two child menu items, the first taking the second with it as it goes.
GList *paired_items(VorlaMDIChild *child, GtkWidget *view, gpointer data) {
  GList *items = two_items(child, view, data);
  g_signal_connect_swapped(items->data, "destroy", G_CALLBACK(gtk_widget_destroy),
                           items->next->data);
  return items;
}

// The "destroy" handlers of a child menu item that goes with its view may
// destroy the items after it: the next view's menu replaces the items
// still there, and no item gone is touched.
TEST_F(MdiTest, AChildMenuItemGoingMayTakeTheNextWithIt) {
  child_menu_after_undo(mdi_);
  VorlaMDIChild *paired = add("M");
  vorla_mdi_generic_child_set_menu_creator(VORLA_MDI_GENERIC_CHILD(paired), paired_items, nullptr);
  VorlaMDIChild *plain = add("P");
  GtkWidget *m = view(paired);
  GtkWidget *p = view(plain);
  VorlaApp *app = vorla_mdi_get_active_window(mdi_);
  GtkWidget *edit_menu = first_submenu(app);
  vorla_mdi_set_active_view(mdi_, m);
  ASSERT_EQ(item_labels(edit_menu), Names({"Undo", "First", "Second"}));
  vorla_test::LogCapture logs;
  vorla_mdi_set_active_view(mdi_, p);
  EXPECT_EQ(item_labels(edit_menu), Names({"Undo"}));
  for (const auto &r : logs.records()) ADD_FAILURE() << r.message;
}

TEST_F(MdiTest, DefaultModeTakesThePreference) {
  for (VorlaMDIMode preferred : {VORLA_MDI_TOPLEVEL, VORLA_MDI_MODAL, VORLA_MDI_NOTEBOOK}) {
    vorla_preferences_set_mdi_mode(preferred);
    vorla_mdi_set_mode(mdi_, VORLA_MDI_DEFAULT_MODE);
    EXPECT_EQ(mdi_->mode, preferred);
  }
}

// Three views of two documents, the middle one active, go through every
// change of mode between notebook and toplevel.
TEST_F(MdiTest, ChangingModesKeepsEveryViewAndTheActiveOne) {
  VorlaMDIChild *a = add("A");
  VorlaMDIChild *b = add("B");
  GtkWidget *a1 = view(a);
  GtkWidget *b1 = view(b);
  GtkWidget *a2 = view(a);
  vorla_mdi_set_active_view(mdi_, b1);
  for (VorlaMDIMode mode : {VORLA_MDI_TOPLEVEL, VORLA_MDI_NOTEBOOK, VORLA_MDI_TOPLEVEL,
                            VORLA_MDI_TOPLEVEL, VORLA_MDI_NOTEBOOK}) {
    vorla_mdi_set_mode(mdi_, mode);
    process_events();
    EXPECT_EQ(g_list_length(a->views), 2u) << mode;
    EXPECT_EQ(g_list_length(b->views), 1u) << mode;
    EXPECT_EQ(mdi_->active_view, b1) << mode;
    EXPECT_EQ(vorla_mdi_get_active_child(mdi_), b) << mode;
    auto wins = windows(mdi_);
    if (mode == VORLA_MDI_TOPLEVEL) {
      ASSERT_EQ(wins.size(), 3u);
      for (GtkWidget *v : {a1, b1, a2}) {
        VorlaApp *app = vorla_mdi_get_app_from_view(v);
        ASSERT_NE(app, nullptr);
        EXPECT_EQ(app->contents, v);
        EXPECT_EQ(vorla_mdi_get_view_from_window(mdi_, app), v);
        EXPECT_TRUE(GTK_WIDGET_VISIBLE(app));
      }
      EXPECT_EQ(mdi_->active_window, vorla_mdi_get_app_from_view(b1));
    } else {
      ASSERT_EQ(wins.size(), 1u);
      EXPECT_EQ(pages(wins[0]->contents), std::vector<GtkWidget *>({a1, a2, b1}));
      EXPECT_EQ(vorla_mdi_get_view_from_window(mdi_, wins[0]), b1);
    }
  }
}

TEST_F(MdiTest, ModalModeShowsOneViewAtATime) {
  vorla_mdi_set_mode(mdi_, VORLA_MDI_MODAL);
  VorlaMDIChild *a = add("A");
  VorlaMDIChild *b = add("B");
  GtkWidget *a1 = view(a);
  Changes changes;
  g_signal_connect(mdi_, "view_changed", G_CALLBACK(Changes::view), &changes);
  int asked = 0;
  count_add_view(&asked);
  // The active child's view is on show already: nothing happens.
  EXPECT_TRUE(vorla_mdi_add_view(mdi_, a));
  EXPECT_EQ(asked, 0);
  EXPECT_TRUE(changes.views.empty());
  GtkWidget *b1 = view(b);
  VorlaApp *app = vorla_mdi_get_active_window(mdi_);
  EXPECT_EQ(app->contents, b1);
  EXPECT_EQ(a1->parent, nullptr);
  EXPECT_EQ(g_list_length(a->views), 1u);
  // Showing A again reuses its view and puts B's away.
  EXPECT_TRUE(vorla_mdi_add_view(mdi_, a));
  EXPECT_EQ(app->contents, a1);
  EXPECT_EQ(g_list_length(a->views), 1u);
  EXPECT_EQ(g_list_length(b->views), 1u);
  EXPECT_EQ(b1->parent, nullptr);
  EXPECT_EQ(mdi_->windows->next, nullptr);
}

// The view on show leaves the window, and its document stays the last
// one signalled as active: asking for the document again, by call or from
// the child list, shows it again.
TEST_F(MdiTest, DocumentWhoseViewLeftTheWindowComesBackOnRequest) {
  VorlaUIInfo docs[] = {end()};
  VorlaUIInfo menus[] = {entry(VORLA_APP_UI_SUBTREE, "_Documents", docs), end()};
  vorla_mdi_set_menubar_template(mdi_, menus);
  vorla_mdi_set_child_list_path(mdi_, "Documents/");
  for (VorlaMDIMode mode : {VORLA_MDI_MODAL, VORLA_MDI_NOTEBOOK}) {
    vorla_mdi_set_mode(mdi_, mode);
    VorlaMDIChild *a = add("A");
    GtkWidget *a1 = view(a);
    VorlaApp *app = vorla_mdi_get_app_from_view(a1);
    ASSERT_TRUE(vorla_mdi_remove_view(mdi_, a1, TRUE));
    ASSERT_EQ(vorla_mdi_get_active_view(mdi_), nullptr);

    if (mode == VORLA_MDI_MODAL) {
      // The view waits, hidden, in its document.
      ASSERT_EQ(g_list_length(a->views), 1u);
      EXPECT_TRUE(vorla_mdi_add_view(mdi_, a));
      EXPECT_EQ(app->contents, a1);
      EXPECT_EQ(vorla_mdi_get_active_view(mdi_), a1);
      vorla_mdi_remove_view(mdi_, a1, TRUE);
    }
    gint pos = 0;
    GtkWidget *shell = vorla_app_find_menu_pos(app->menubar, "Documents/", &pos);
    gtk_menu_item_activate(GTK_MENU_ITEM(vorla_test::children(shell)[pos]));
    ASSERT_NE(a->views, nullptr) << mode;
    EXPECT_EQ(vorla_mdi_get_active_view(mdi_), a->views->data) << mode;
    EXPECT_EQ(vorla_mdi_get_view_from_window(mdi_, app), a->views->data) << mode;
    vorla_mdi_remove_all(mdi_, TRUE);
  }
}

// A refused view of modal mode that was not new, but the one the
// document keeps hidden, stays with its document.
TEST_F(MdiTest, RefusingToShowAKeptViewKeepsIt) {
  vorla_mdi_set_mode(mdi_, VORLA_MDI_MODAL);
  VorlaMDIChild *a = add("A");
  VorlaMDIChild *b = add("B");
  GtkWidget *a1 = view(a);
  GtkWidget *b1 = view(b);
  g_object_add_weak_pointer(G_OBJECT(a1), reinterpret_cast<gpointer *>(&a1));
  g_signal_connect(mdi_, "add_view", G_CALLBACK(refuse), nullptr);
  EXPECT_FALSE(vorla_mdi_add_view(mdi_, a));
  ASSERT_NE(a1, nullptr);
  EXPECT_EQ(a->views, g_list_find(a->views, a1));
  EXPECT_EQ(vorla_mdi_get_active_window(mdi_)->contents, b1);
}

TEST_F(MdiTest, ChangingToModalKeepsOnlyTheActiveView) {
  VorlaMDIChild *a = add("A");
  VorlaMDIChild *b = add("B");
  view(a);
  GtkWidget *b1 = view(b);
  view(a);
  vorla_mdi_set_active_view(mdi_, b1);
  vorla_mdi_set_mode(mdi_, VORLA_MDI_MODAL);
  EXPECT_EQ(a->views, nullptr);
  ASSERT_EQ(g_list_length(b->views), 1u);
  auto wins = windows(mdi_);
  ASSERT_EQ(wins.size(), 1u);
  EXPECT_EQ(wins[0]->contents, b1);
  EXPECT_EQ(mdi_->active_view, b1);
}

// The active page leaves its notebook first, with another page behind
// it: the active document is still the one whose view stays on show, and
// asking again for a view of it changes nothing.
TEST_F(MdiTest, ChangingToModalKeepsTheActiveChildOfTheView) {
  VorlaMDIChild *a = add("A");
  VorlaMDIChild *b = add("B");
  GtkWidget *a1 = view(a);
  view(b);
  vorla_mdi_set_active_view(mdi_, a1);
  ASSERT_EQ(mdi_->active_child, a);
  vorla_mdi_set_mode(mdi_, VORLA_MDI_MODAL);
  ASSERT_EQ(mdi_->active_view, a1);
  EXPECT_EQ(mdi_->active_child, a);

  Changes changes;
  g_signal_connect(mdi_, "child_changed", G_CALLBACK(Changes::child), &changes);
  g_signal_connect(mdi_, "view_changed", G_CALLBACK(Changes::view), &changes);
  int asked = 0;
  count_add_view(&asked);
  EXPECT_TRUE(vorla_mdi_add_view(mdi_, a));
  EXPECT_EQ(asked, 0);
  EXPECT_TRUE(changes.children.empty());
  EXPECT_TRUE(changes.views.empty());
  EXPECT_EQ(vorla_mdi_get_active_window(mdi_)->contents, a1);
}

// The pages of the other window leave first, the current one with a page
// behind it; the window that stays is still the active one.
TEST_F(MdiTest, ChangingModesKeepsTheActiveWindow) {
  VorlaMDIChild *a = add("A");
  VorlaMDIChild *b = add("B");
  VorlaMDIChild *c = add("C");
  GtkWidget *a1 = view(a);
  view(b);
  GtkWidget *c1 = view(c, true);
  VorlaApp *first = vorla_mdi_get_app_from_view(a1);
  VorlaApp *second = vorla_mdi_get_app_from_view(c1);
  gtk_notebook_set_current_page(GTK_NOTEBOOK(first->contents), 0);
  vorla_mdi_set_active_view(mdi_, c1);
  ASSERT_EQ(mdi_->active_window, second);
  vorla_mdi_set_mode(mdi_, VORLA_MDI_NOTEBOOK);
  EXPECT_EQ(windows(mdi_), std::vector<VorlaApp *>({second}));
  EXPECT_EQ(mdi_->active_view, c1);
  EXPECT_EQ(mdi_->active_child, c);
}

// With no view active, the change to modal mode drops every view; taking
// the current page out of a notebook makes the next page active on the
// way, and that view goes too: the interface must not keep naming it.
TEST_F(MdiTest, ChangingToModalWithoutActiveViewKeepsNoDroppedView) {
  VorlaMDIChild *a = add("A");
  VorlaMDIChild *b = add("B");
  VorlaMDIChild *c = add("C");
  GtkWidget *a1 = view(a);
  GtkWidget *b1 = view(b);
  GtkWidget *c1 = view(c, true);
  // The first window shows A, the second C; then C's window goes.
  VorlaApp *first = vorla_mdi_get_app_from_view(a1);
  gtk_notebook_set_current_page(GTK_NOTEBOOK(first->contents), 0);
  vorla_mdi_set_active_view(mdi_, c1);
  ASSERT_TRUE(vorla_mdi_remove_view(mdi_, c1, TRUE));
  ASSERT_EQ(mdi_->active_view, nullptr);
  g_object_add_weak_pointer(G_OBJECT(b1), reinterpret_cast<gpointer *>(&b1));

  vorla_mdi_set_mode(mdi_, VORLA_MDI_MODAL);
  EXPECT_EQ(b1, nullptr);
  EXPECT_EQ(a->views, nullptr);
  EXPECT_EQ(b->views, nullptr);
  EXPECT_EQ(vorla_mdi_get_active_view(mdi_), nullptr);
  EXPECT_EQ(vorla_mdi_get_active_child(mdi_), nullptr);
}

TEST_F(MdiTest, ClosingTheLastWindowEndsTheInterfaceUnlessRefusedOrRegistered) {
  for (VorlaMDIMode mode : {VORLA_MDI_NOTEBOOK, VORLA_MDI_TOPLEVEL}) {
    vorla_mdi_set_mode(mdi_, mode);
    VorlaMDIChild *a = add("A");
    view(a);
    gulong veto = g_signal_connect(mdi_, "remove_child", G_CALLBACK(refuse), nullptr);
    VorlaApp *app = windows(mdi_)[0];
    send_delete(app);
    ASSERT_EQ(windows(mdi_), std::vector<VorlaApp *>({app})) << mode;
    EXPECT_EQ(g_list_length(mdi_->children), 1u);
    EXPECT_EQ(g_list_length(a->views), 1u);
    EXPECT_FALSE(destroyed_);
    g_signal_handler_disconnect(mdi_, veto);

    // An object registered with the interface keeps it alive.
    GtkObject *keeper = GTK_OBJECT(gtk_adjustment_new(0, 0, 1, 1, 1, 1));
    vorla_mdi_register(mdi_, keeper);
    vorla_mdi_register(mdi_, keeper);
    send_delete(app);
    EXPECT_EQ(mdi_->windows, nullptr);
    EXPECT_EQ(mdi_->children, nullptr);
    EXPECT_FALSE(destroyed_);
    vorla_mdi_unregister(mdi_, keeper);
    EXPECT_EQ(mdi_->registered, nullptr);
    g_object_ref_sink(keeper);
    g_object_unref(keeper);
  }
  add("B");
  view(VORLA_MDI_CHILD(mdi_->children->data));
  send_delete(windows(mdi_)[0]);
  EXPECT_TRUE(destroyed_);
  EXPECT_EQ(mdi_->windows, nullptr);
}

// An application that never took a reference on its interface leaves it
// to its windows: closing the last one ends the interface and frees it,
// in every mode; one that holds a reference keeps the object (above).
TEST_F(MdiTest, ClosingTheLastWindowFreesAnInterfaceNobodyHolds) {
  for (VorlaMDIMode mode : {VORLA_MDI_NOTEBOOK, VORLA_MDI_TOPLEVEL, VORLA_MDI_MODAL}) {
    auto *mdi = VORLA_MDI(vorla_mdi_new("mditest", "Own"));
    vorla_mdi_set_mode(mdi, mode);
    // Object data goes when the object is freed (weak pointers would
    // already hear of the destroy).
    static int freed = 0;
    freed = 0;
    g_object_set_data_full(G_OBJECT(mdi), "test-freed", &freed,
                           [](gpointer count) { ++*static_cast<int *>(count); });
    VorlaMDIChild *child = new_doc("A");
    ASSERT_TRUE(vorla_mdi_add_child(mdi, child));
    ASSERT_TRUE(vorla_mdi_add_view(mdi, child));
    send_delete(VORLA_APP(mdi->windows->data));
    EXPECT_EQ(freed, 1) << mode;
  }
}

// An interface of the test's own, held by it, in the mode.
VorlaMDI *held_interface(VorlaMDIMode mode) {
  auto *mdi = VORLA_MDI(vorla_mdi_new("mditest", "Held"));
  g_object_ref_sink(mdi);
  vorla_mdi_set_mode(mdi, mode);
  return mdi;
}

// A program may hold its interface past its destroy, which took its
// children and let its windows go: it then adopts no document and opens
// no window, in any mode; nor does one that an "add_child" handler
// destroyed while it asked.
TEST_F(MdiTest, InterfaceHeldPastItsDestroyTakesNoChildAndOpensNoWindow) {
  for (VorlaMDIMode mode : {VORLA_MDI_NOTEBOOK, VORLA_MDI_TOPLEVEL, VORLA_MDI_MODAL}) {
    for (bool by_handler : {false, true}) {
      VorlaMDI *mdi = held_interface(mode);
      VorlaMDIChild *a = new_doc("A");
      ASSERT_TRUE(vorla_mdi_add_child(mdi, a));
      ASSERT_TRUE(vorla_mdi_add_view(mdi, a));
      std::vector<VorlaApp *> left = windows(mdi);
      VorlaMDIChild *b = new_doc("B");
      g_object_ref_sink(b);
      if (by_handler)
        g_signal_connect(mdi, "add_child",
                         G_CALLBACK(+[](VorlaMDI *m, VorlaMDIChild *, gpointer) -> gboolean {
                           gtk_object_destroy(GTK_OBJECT(m));
                           return TRUE;
                         }),
                         nullptr);
      else
        gtk_object_destroy(GTK_OBJECT(mdi));
      EXPECT_FALSE(vorla_mdi_add_child(mdi, b)) << mode;
      EXPECT_EQ(b->parent, nullptr) << mode;
      EXPECT_FALSE(vorla_mdi_add_view(mdi, b)) << mode;
      EXPECT_FALSE(vorla_mdi_add_toplevel_view(mdi, b)) << mode;
      vorla_mdi_open_toplevel(mdi);
      EXPECT_EQ(mdi->windows, nullptr) << mode;
      EXPECT_EQ(mdi->children, nullptr) << mode;
      EXPECT_EQ(b->views, nullptr) << mode;
      for (VorlaApp *app : windows(mdi)) left.push_back(app);
      gtk_object_destroy(GTK_OBJECT(b));
      g_object_unref(b);
      for (VorlaApp *app : left) gtk_widget_destroy(GTK_WIDGET(app));
      g_object_unref(mdi);
      process_events();
    }
  }
}

// An "app_created" handler may destroy the interface while a view is
// added, before the new window got the view: the call then ends there,
// answering FALSE, and the new view goes again; the window, which the
// interface no longer watches, stays as its other windows do.
TEST_F(MdiTest, AppCreatedHandlerThatDestroysTheInterfaceEndsTheAddition) {
  for (VorlaMDIMode mode : {VORLA_MDI_NOTEBOOK, VORLA_MDI_TOPLEVEL, VORLA_MDI_MODAL}) {
    for (bool in_new_window : {false, true}) {
      VorlaMDI *mdi = held_interface(mode);
      std::vector<GtkWidget *> made;
      g_signal_connect(mdi, "app_created",
                       G_CALLBACK(+[](VorlaMDI *m, VorlaApp *app, std::vector<GtkWidget *> *out) {
                         out->push_back(GTK_WIDGET(app));
                         gtk_object_destroy(GTK_OBJECT(m));
                       }),
                       &made);
      VorlaMDIChild *a = new_doc("A");
      g_object_ref_sink(a);
      ASSERT_TRUE(vorla_mdi_add_child(mdi, a));
      GtkWidget *view = nullptr;
      g_signal_connect(mdi, "add_view",
                       G_CALLBACK(+[](VorlaMDI *, GtkWidget *v, GtkWidget **out) -> gboolean {
                         *out = v;
                         g_object_add_weak_pointer(G_OBJECT(v), reinterpret_cast<gpointer *>(out));
                         return TRUE;
                       }),
                       &view);
      LogCapture logs;
      EXPECT_FALSE(in_new_window ? vorla_mdi_add_toplevel_view(mdi, a) : vorla_mdi_add_view(mdi, a))
          << mode;
      EXPECT_EQ(logs.count(G_LOG_LEVEL_CRITICAL) + logs.count(G_LOG_LEVEL_WARNING), 0u) << mode;
      EXPECT_EQ(mdi->windows, nullptr) << mode;
      EXPECT_EQ(a->views, nullptr) << mode;
      EXPECT_EQ(a->parent, nullptr) << mode;
      EXPECT_EQ(made.size(), 1u) << mode;
      for (GtkWidget *w : made) gtk_widget_destroy(w);
      EXPECT_EQ(view, nullptr) << mode;
      if (view) g_object_remove_weak_pointer(G_OBJECT(view), reinterpret_cast<gpointer *>(&view));
      g_object_unref(a);
      g_object_unref(mdi);
      process_events();
    }
  }
}

// A "remove_view" handler that refuses keeps the window open and listed;
// a window destroyed by anyone leaves the list.
TEST_F(MdiTest, RefusedViewRemovalKeepsTheWindow) {
  vorla_mdi_set_mode(mdi_, VORLA_MDI_TOPLEVEL);
  VorlaMDIChild *a = add("A");
  view(a);
  GtkWidget *second = view(a);
  VorlaApp *app = vorla_mdi_get_app_from_view(second);
  GtkWidget *watched = GTK_WIDGET(app);
  g_object_add_weak_pointer(G_OBJECT(watched), reinterpret_cast<gpointer *>(&watched));
  gulong veto = g_signal_connect(mdi_, "remove_view", G_CALLBACK(refuse), nullptr);
  send_delete(app);
  ASSERT_NE(watched, nullptr);
  EXPECT_EQ(windows(mdi_).size(), 2u);
  EXPECT_EQ(app->contents, second);
  g_signal_handler_disconnect(mdi_, veto);
  send_delete(app);
  EXPECT_EQ(watched, nullptr);
  ASSERT_EQ(windows(mdi_).size(), 1u);
  EXPECT_EQ(g_list_length(a->views), 1u);

  // Switching modes afterwards touches only live windows.
  vorla_mdi_open_toplevel(mdi_);
  VorlaApp *extra = windows(mdi_).back();
  gtk_widget_destroy(GTK_WIDGET(extra));
  EXPECT_EQ(windows(mdi_).size(), 1u);
  vorla_mdi_set_mode(mdi_, VORLA_MDI_NOTEBOOK);
  EXPECT_EQ(pages(windows(mdi_)[0]->contents).size(), 1u);
}

TEST_F(MdiTest, ClosingAnEmptyWindowJustClosesIt) {
  vorla_mdi_set_mode(mdi_, VORLA_MDI_TOPLEVEL);
  VorlaMDIChild *a = add("A");
  view(a);
  vorla_mdi_open_toplevel(mdi_);
  auto wins = windows(mdi_);
  ASSERT_EQ(wins.size(), 2u);
  EXPECT_EQ(wins[1]->contents, nullptr);
  send_delete(wins[1]);
  EXPECT_EQ(windows(mdi_), std::vector<VorlaApp *>({wins[0]}));
  EXPECT_EQ(mdi_->active_window, wins[0]);
  EXPECT_EQ(g_list_length(a->views), 1u);
}

TEST_F(MdiTest, NotebookWindowClosesOnlyWhenItsDocumentsMayGo) {
  VorlaMDIChild *a = add("A");
  VorlaMDIChild *b = add("B");
  view(a);
  view(b, true);
  GtkWidget *a2 = view(a);  // into the second, active window
  VorlaApp *second = vorla_mdi_get_app_from_view(a2);
  ASSERT_EQ(pages(second->contents).size(), 2u);
  // B lives only in the second window: its refusal keeps the window.
  gulong veto = g_signal_connect(mdi_, "remove_child", G_CALLBACK(refuse), nullptr);
  send_delete(second);
  EXPECT_EQ(windows(mdi_).size(), 2u);
  EXPECT_EQ(pages(second->contents).size(), 2u);
  g_signal_handler_disconnect(mdi_, veto);
  send_delete(second);
  EXPECT_EQ(windows(mdi_).size(), 1u);
  EXPECT_EQ(mdi_->children, g_list_find(mdi_->children, a));
  EXPECT_EQ(g_list_length(a->views), 1u);
}

TEST_F(MdiTest, DestroyedChildLeavesTheInterface) {
  VorlaUIInfo docs[] = {end()};
  VorlaUIInfo menus[] = {entry(VORLA_APP_UI_SUBTREE, "_Documents", docs), end()};
  vorla_mdi_set_menubar_template(mdi_, menus);
  vorla_mdi_set_child_list_path(mdi_, "Documents/");
  VorlaMDIChild *a = add("A");
  VorlaMDIChild *b = add("B");
  view(a);
  view(b);
  g_object_add_weak_pointer(G_OBJECT(b), reinterpret_cast<gpointer *>(&b));
  gtk_object_destroy(GTK_OBJECT(b));
  EXPECT_EQ(b, nullptr);
  EXPECT_EQ(g_list_length(mdi_->children), 1u);
  EXPECT_EQ(child_lists(), std::vector<Names>({{"A"}}));
  VorlaApp *app = windows(mdi_)[0];
  ASSERT_EQ(pages(app->contents).size(), 1u);
  EXPECT_EQ(view_name(pages(app->contents)[0]), "A");
  EXPECT_EQ(vorla_mdi_get_active_child(mdi_), a);
  vorla_mdi_set_mode(mdi_, VORLA_MDI_TOPLEVEL);
  EXPECT_EQ(windows(mdi_).size(), 1u);
}

// A window that the application destroys takes the active view out of
// it; once the view's child goes, the view is freed, and the interface
// no longer names it as active.
TEST_F(MdiTest, ActiveViewGoesWithItsChildAfterItsWindow) {
  VorlaMDIChild *a = add("A");
  GtkWidget *v = view(a);
  ASSERT_EQ(vorla_mdi_get_active_view(mdi_), v);
  g_object_add_weak_pointer(G_OBJECT(v), reinterpret_cast<gpointer *>(&v));
  gtk_widget_destroy(GTK_WIDGET(windows(mdi_)[0]));
  process_events();
  EXPECT_TRUE(vorla_mdi_remove_child(mdi_, a, TRUE));
  EXPECT_EQ(v, nullptr);
  EXPECT_EQ(vorla_mdi_get_active_view(mdi_), nullptr);
  EXPECT_EQ(vorla_mdi_get_active_child(mdi_), nullptr);
}

TEST_F(MdiTest, ViewsOutsideWindowsAndNoActiveView) {
  VorlaMDIChild *a = add("A");
  EXPECT_EQ(vorla_mdi_get_active_child(mdi_), nullptr);
  // A view made by the child alone has no parent: removing it is a no-op.
  GtkWidget *loose = vorla_mdi_child_add_view(a);
  EXPECT_TRUE(vorla_mdi_remove_view(mdi_, loose, FALSE));
  EXPECT_EQ(g_list_length(a->views), 1u);
  EXPECT_EQ(vorla_mdi_find_child(mdi_, "A"), a);
  EXPECT_EQ(vorla_mdi_find_child(mdi_, "a"), nullptr);
  // The active child stays as signalled; the getter asks the active view.
  GtkWidget *v = view(a);
  vorla_mdi_remove_view(mdi_, v, TRUE);
  EXPECT_EQ(mdi_->active_view, nullptr);
  EXPECT_EQ(vorla_mdi_get_active_child(mdi_), nullptr);
}

// A child is held by one interface once: adding it again, to the same
// interface or another, is refused, and the one hold it has stays whole.
TEST_F(MdiTest, ChildThatAnInterfaceHoldsIsNotAddedAgain) {
  VorlaUIInfo docs[] = {end()};
  VorlaUIInfo menus[] = {entry(VORLA_APP_UI_SUBTREE, "_Documents", docs), end()};
  vorla_mdi_set_menubar_template(mdi_, menus);
  vorla_mdi_set_child_list_path(mdi_, "Documents/");
  VorlaMDI *other = VORLA_MDI(vorla_mdi_new("mditest", "Other"));
  g_object_ref_sink(other);
  VorlaMDIChild *a = add("A");
  view(a);
  int asked = 0;
  for (VorlaMDI *mdi : {mdi_, other}) {
    g_signal_connect(mdi, "add_child", G_CALLBACK(+[](VorlaMDI *, VorlaMDIChild *, int *n) {
                       ++*n;
                       return TRUE;
                     }),
                     &asked);
    LogCapture log;
    EXPECT_FALSE(vorla_mdi_add_child(mdi, a));
    EXPECT_TRUE(log.contains("assertion `child->parent == NULL' failed"));
  }
  EXPECT_EQ(asked, 0);
  EXPECT_EQ(a->parent, GTK_OBJECT(mdi_));
  EXPECT_EQ(g_list_length(mdi_->children), 1u);
  EXPECT_EQ(other->children, nullptr);
  EXPECT_EQ(G_OBJECT(a)->ref_count, 1u);
  EXPECT_EQ(child_lists(), std::vector<Names>({{"A"}}));
  LogCapture log;
  g_object_add_weak_pointer(G_OBJECT(a), reinterpret_cast<gpointer *>(&a));
  EXPECT_TRUE(vorla_mdi_remove_child(mdi_, a, FALSE));
  EXPECT_EQ(a, nullptr);
  EXPECT_EQ(mdi_->children, nullptr);
  EXPECT_EQ(log.count(G_LOG_LEVEL_CRITICAL), 0u);
  EXPECT_EQ(log.count(G_LOG_LEVEL_WARNING), 0u);
  mdi_test::dispose(other);
}

// A "remove_child" handler may end the document itself (after asking
// the user, say) and let the removal go on: the removal then finds the
// child gone, and the other children are still asked and removed.
TEST_F(MdiTest, RemoveChildHandlerThatDestroysTheChildEndsTheRemoval) {
  g_signal_connect(mdi_, "remove_child",
                   G_CALLBACK(+[](VorlaMDI *, VorlaMDIChild *child, gpointer) -> gboolean {
                     gtk_object_destroy(GTK_OBJECT(child));
                     return TRUE;
                   }),
                   nullptr);
  LogCapture log;
  VorlaMDIChild *a = add("A");
  view(a);
  g_object_add_weak_pointer(G_OBJECT(a), reinterpret_cast<gpointer *>(&a));
  EXPECT_TRUE(vorla_mdi_remove_child(mdi_, a, FALSE));
  EXPECT_EQ(a, nullptr);
  EXPECT_EQ(mdi_->children, nullptr);

  std::vector<VorlaMDIChild *> docs = {add("B"), add("C"), add("D")};
  for (VorlaMDIChild *&doc : docs) {
    view(doc);
    g_object_add_weak_pointer(G_OBJECT(doc), reinterpret_cast<gpointer *>(&doc));
  }
  EXPECT_TRUE(vorla_mdi_remove_all(mdi_, FALSE));
  EXPECT_EQ(docs, std::vector<VorlaMDIChild *>(3, nullptr));
  EXPECT_EQ(mdi_->children, nullptr);

  // Closing a notebook window asks for the documents that live only
  // there: B with two pages and C, ended by the handler one by one.
  VorlaMDIChild *kept = add("A");
  view(kept);
  docs = {add("B"), add("C")};
  view(docs[0], true);
  view(docs[0]);
  view(docs[1]);
  VorlaApp *second = windows(mdi_).back();
  ASSERT_EQ(pages(second->contents).size(), 3u);
  for (VorlaMDIChild *&doc : docs)
    g_object_add_weak_pointer(G_OBJECT(doc), reinterpret_cast<gpointer *>(&doc));
  send_delete(second);
  EXPECT_EQ(docs, std::vector<VorlaMDIChild *>(2, nullptr));
  EXPECT_EQ(windows(mdi_).size(), 1u);
  EXPECT_EQ(mdi_->children, g_list_find(mdi_->children, kept));
  EXPECT_EQ(log.count(G_LOG_LEVEL_CRITICAL), 0u);
  EXPECT_EQ(log.count(G_LOG_LEVEL_WARNING), 0u);
}

// A "remove_view" handler may end the view itself and let the removal go
// on: the window the view leaves empty still closes, and neither the
// child nor the interface keeps naming the view.
TEST_F(MdiTest, RemoveViewHandlerThatDestroysTheViewEndsTheRemoval) {
  g_signal_connect(mdi_, "remove_view", G_CALLBACK(+[](VorlaMDI *, GtkWidget *v, gpointer) {
                     gtk_widget_destroy(v);
                     return TRUE;
                   }),
                   nullptr);
  LogCapture log;
  VorlaMDIChild *kept = add("A");
  view(kept);
  VorlaMDIChild *b = add("B");
  view(b);
  GtkWidget *alone = view(b, true);
  vorla_mdi_set_active_view(mdi_, alone);
  ASSERT_EQ(windows(mdi_).size(), 2u);
  ASSERT_EQ(mdi_->active_view, alone);
  g_object_add_weak_pointer(G_OBJECT(alone), reinterpret_cast<gpointer *>(&alone));
  EXPECT_TRUE(vorla_mdi_remove_view(mdi_, alone, FALSE));
  process_events();
  EXPECT_EQ(alone, nullptr);
  EXPECT_EQ(windows(mdi_).size(), 1u);
  EXPECT_EQ(g_list_length(b->views), 1u);
  if (alone) g_object_remove_weak_pointer(G_OBJECT(alone), reinterpret_cast<gpointer *>(&alone));
  EXPECT_EQ(log.count(G_LOG_LEVEL_CRITICAL), 0u);
  EXPECT_EQ(log.count(G_LOG_LEVEL_WARNING), 0u);
}

// A handler asked about a view may end the view's whole document, and
// then answer either way: the call stops short of the document that is
// gone, and a view that was to be added is not shown.
TEST_F(MdiTest, ViewHandlerThatEndsTheDocumentEndsTheCall) {
  const struct {
    const char *signal;
    gboolean answer, result;
  } rows[] = {
      {"add_view", TRUE, FALSE},
      {"add_view", FALSE, FALSE},
      {"remove_view", TRUE, TRUE},
  };
  LogCapture log;
  VorlaMDIChild *kept = add("A");
  view(kept);
  for (const auto &row : rows) {
    SCOPED_TRACE(std::string(row.signal) + (row.answer ? " allowed" : " refused"));
    VorlaMDIChild *doc = add("B");
    const bool removing = strcmp(row.signal, "remove_view") == 0;
    GtkWidget *shown = removing ? view(doc, true) : nullptr;
    g_object_add_weak_pointer(G_OBJECT(doc), reinterpret_cast<gpointer *>(&doc));
    gulong id = g_signal_connect(
        mdi_, row.signal, G_CALLBACK(+[](VorlaMDI *mdi, GtkWidget *v, const gboolean *answer) {
          vorla_mdi_remove_child(mdi, vorla_mdi_get_child_from_view(v), TRUE);
          return *answer;
        }),
        const_cast<gboolean *>(&row.answer));
    EXPECT_EQ(removing ? vorla_mdi_remove_view(mdi_, shown, FALSE) : vorla_mdi_add_view(mdi_, doc),
              row.result);
    g_signal_handler_disconnect(mdi_, id);
    process_events();
    EXPECT_EQ(doc, nullptr);
    if (doc) g_object_remove_weak_pointer(G_OBJECT(doc), reinterpret_cast<gpointer *>(&doc));
    EXPECT_EQ(mdi_->children, g_list_find(mdi_->children, kept));
    ASSERT_EQ(windows(mdi_).size(), 1u);
    EXPECT_EQ(pages(windows(mdi_)[0]->contents).size(), 1u);
  }
  EXPECT_EQ(log.count(G_LOG_LEVEL_CRITICAL), 0u);
  EXPECT_EQ(log.count(G_LOG_LEVEL_WARNING), 0u);
}

TEST_F(MdiTest, ChecksRefuseBadArguments) {
  LogCapture log;
  VorlaMDIChild *a = add("A");
  EXPECT_FALSE(vorla_mdi_add_child(nullptr, a));
  EXPECT_TRUE(log.contains("assertion `mdi != NULL' failed"));
  EXPECT_FALSE(vorla_mdi_add_view(mdi_, nullptr));
  EXPECT_TRUE(log.contains("assertion `child != NULL' failed"));
  vorla_mdi_set_active_view(mdi_, nullptr);
  EXPECT_TRUE(log.contains("assertion `view != NULL' failed"));
  EXPECT_EQ(vorla_mdi_get_view_from_window(mdi_, nullptr), nullptr);
  EXPECT_TRUE(log.contains("assertion `app != NULL' failed"));
  GtkObject *other = GTK_OBJECT(gtk_adjustment_new(0, 0, 1, 1, 1, 1));
  g_object_ref_sink(other);
  vorla_mdi_set_mode(reinterpret_cast<VorlaMDI *>(other), VORLA_MDI_TOPLEVEL);
  EXPECT_TRUE(log.contains("assertion `VORLA_IS_MDI(mdi)' failed"));
  g_object_unref(other);
  EXPECT_EQ(log.count(G_LOG_LEVEL_CRITICAL), 5u);
  // A child of no interface, or of another one, is not removed.
  VorlaMDIChild *stray = new_doc("S");
  g_object_ref_sink(stray);
  EXPECT_FALSE(vorla_mdi_remove_child(mdi_, stray, TRUE));
  g_object_unref(stray);
}

// A "remove_view" handler may change the mode, or end the view, before
// it lets the removal go on: the view is taken out of where it is then,
// and every other view stays on show, the active one still active.
TEST_F(MdiTest, RemoveViewHandlerThatChangesTheModeKeepsTheOtherViews) {
  struct Case {
    VorlaMDIMode from, to;
    bool remove_active;
    bool destroy;  // the handler ends the view instead
  };
  const Case cases[] = {
      {VORLA_MDI_NOTEBOOK, VORLA_MDI_MODAL, false, false},
      {VORLA_MDI_NOTEBOOK, VORLA_MDI_MODAL, true, false},
      {VORLA_MDI_NOTEBOOK, VORLA_MDI_TOPLEVEL, false, false},
      {VORLA_MDI_NOTEBOOK, VORLA_MDI_TOPLEVEL, true, false},
      {VORLA_MDI_TOPLEVEL, VORLA_MDI_NOTEBOOK, false, false},
      {VORLA_MDI_TOPLEVEL, VORLA_MDI_NOTEBOOK, true, false},
      {VORLA_MDI_TOPLEVEL, VORLA_MDI_MODAL, false, false},
      {VORLA_MDI_TOPLEVEL, VORLA_MDI_TOPLEVEL, false, true},
      {VORLA_MDI_MODAL, VORLA_MDI_MODAL, true, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.from << " to " << c.to << (c.remove_active ? " active" : "")
                 << (c.destroy ? " destroyed" : ""));
    LogCapture log;
    vorla_mdi_set_mode(mdi_, c.from);
    VorlaMDIChild *a = add("A");
    VorlaMDIChild *b = add("B");
    GtkWidget *a1 = view(a);
    GtkWidget *b1 = c.from == VORLA_MDI_MODAL ? nullptr : view(b);
    vorla_mdi_set_active_view(mdi_, a1);
    process_events();
    ASSERT_EQ(mdi_->active_view, a1);
    GtkWidget *gone = c.remove_active ? a1 : b1;
    GtkWidget *kept = c.remove_active ? b1 : a1;
    gulong id = g_signal_connect(mdi_, "remove_view",
                                 G_CALLBACK(+[](VorlaMDI *mdi, GtkWidget *v, const Case *c) {
                                   if (c->destroy)
                                     gtk_widget_destroy(v);
                                   else
                                     vorla_mdi_set_mode(mdi, c->to);
                                   return TRUE;
                                 }),
                                 const_cast<Case *>(&c));
    g_object_ref(gone);
    if (kept) g_object_ref(kept);
    EXPECT_TRUE(vorla_mdi_remove_view(mdi_, gone, FALSE));
    g_signal_handler_disconnect(mdi_, id);
    process_events();
    EXPECT_EQ(mdi_->mode, c.to);
    EXPECT_EQ(gone->parent, nullptr);
    ASSERT_EQ(windows(mdi_).size(), 1u);
    VorlaApp *app = windows(mdi_)[0];
    // In modal mode only the active view outlives the change.
    if (c.to == VORLA_MDI_MODAL && c.remove_active) {
      EXPECT_EQ(app->contents, nullptr);
    } else if (c.to == VORLA_MDI_NOTEBOOK) {
      EXPECT_EQ(pages(app->contents), std::vector<GtkWidget *>{kept});
    } else {
      EXPECT_EQ(app->contents, kept);
    }
    if (kept && kept->parent) {
      EXPECT_TRUE(GTK_WIDGET_MAPPED(kept));
    }
    if (!c.remove_active) {
      EXPECT_EQ(mdi_->active_view, a1);
    }
    EXPECT_EQ(log.count(G_LOG_LEVEL_CRITICAL), 0u);
    EXPECT_EQ(log.count(G_LOG_LEVEL_WARNING), 0u);
    g_object_unref(gone);
    if (kept) g_object_unref(kept);
    vorla_mdi_remove_all(mdi_, TRUE);
    process_events();
  }
}

// An interface made by type alone (as an interface builder makes it) has
// no application name: its windows are made without one, and views,
// mode changes and the end go as for an interface with a name.
TEST_F(MdiTest, InterfaceMadeByTypeAloneShowsViewsInWindowsWithoutAName) {
  LogCapture logs;
  auto *mdi = VORLA_MDI(g_object_new(vorla_mdi_get_type(), nullptr));
  g_object_ref_sink(mdi);
  VorlaMDIChild *child = new_doc("doc");
  ASSERT_TRUE(vorla_mdi_add_child(mdi, child));
  ASSERT_TRUE(vorla_mdi_add_view(mdi, child));
  process_events();
  ASSERT_EQ(windows(mdi).size(), 1u);
  VorlaApp *app = windows(mdi)[0];
  EXPECT_EQ(app->name, nullptr);
  EXPECT_TRUE(GTK_WIDGET_VISIBLE(app));
  vorla_mdi_set_mode(mdi, VORLA_MDI_TOPLEVEL);
  process_events();
  ASSERT_EQ(windows(mdi).size(), 1u);
  EXPECT_EQ(windows(mdi)[0]->contents, GTK_WIDGET(child->views->data));
  mdi_test::dispose(mdi);
  process_events();
  EXPECT_TRUE(logs.records().empty()) << logs.records()[0].message;
}

}  // namespace
