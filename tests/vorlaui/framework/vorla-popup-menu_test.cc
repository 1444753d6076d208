// Popup menus shown modally, on button 3 over attached widgets, and
// chosen from with keys sent to the grabbing menu. The menus grab the
// pointer, so these tests run alone on their own server.

#include "vorla-popup-menu.h"

#include <gtest/gtest.h>

#include <vector>

#include "app-test.h"
#include "widget-test.h"
#include "x-pointer.h"
#include "x-test.h"

namespace {

using vorla_test::LogCapture;
using vorla_test::send_key;
using vorla_test::shown_menu;

constexpr GdkModifierType kNoMods = static_cast<GdkModifierType>(0);

std::vector<std::pair<GtkWidget *, gpointer>> *seen = nullptr;
void record(GtkWidget *w, gpointer data) { seen->push_back({w, data}); }

VorlaUIInfo item(const char *label, gpointer user_data = nullptr) {
  return {VORLA_APP_UI_ITEM,
          label,
          nullptr,
          reinterpret_cast<gpointer>(record),
          user_data,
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

// Keys for the modal loop, sent once the menu is up.
struct Script {
  std::vector<guint> keys;
};
gboolean play(gpointer p) {
  auto *script = static_cast<Script *>(p);
  GtkWidget *menu = shown_menu();
  if (!menu) return TRUE;  // not up yet
  for (guint key : script->keys) {
    GtkWidget *target = shown_menu();
    if (!target) break;
    send_key(target, key);
  }
  return FALSE;
}

class PopupMenuTest : public vorla_test::WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    seen = &seen_;
  }
  void TearDown() override {
    if (menu_) vorla_test::destroy(menu_);
    seen = nullptr;
    WidgetTest::TearDown();
  }
  gint run_modal(std::vector<guint> keys, gpointer data) {
    Script script{std::move(keys)};
    guint id = g_timeout_add(20, play, &script);
    gint r = vorla_popup_menu_do_popup_modal(menu_, nullptr, nullptr, nullptr, data);
    g_source_remove_by_user_data(&script);
    (void)id;
    return r;
  }
  std::vector<std::pair<GtkWidget *, gpointer>> seen_;
  GtkWidget *menu_ = nullptr;
  int own_ = 0, given_ = 0;
  VorlaUIInfo sub_[2] = {item("_Deep", &own_), entry(VORLA_APP_UI_ENDOFINFO)};
  VorlaUIInfo items_[5] = {item("_First", &own_), entry(VORLA_APP_UI_SEPARATOR),
                           item("_Third", &own_), entry(VORLA_APP_UI_SUBTREE, "_More", sub_),
                           entry(VORLA_APP_UI_ENDOFINFO)};
};

TEST_F(PopupMenuTest, ModalPopupReturnsTheChosenChildAndPassesThePopupData) {
  menu_ = vorla_popup_menu_new(items_);
  EXPECT_EQ(g_list_length(GTK_MENU_SHELL(menu_)->children), 4u);
  // The separator is skipped by the keys but counts among the children.
  EXPECT_EQ(run_modal({GDK_Down, GDK_Down, GDK_Return}, &given_), 2);
  ASSERT_EQ(seen_.size(), 1u);
  EXPECT_EQ(seen_[0].first, items_[2].widget);
  EXPECT_EQ(seen_[0].second, &given_);
  EXPECT_EQ(gtk_object_get_data(GTK_OBJECT(items_[2].widget), "uidata"), &own_);
}

TEST_F(PopupMenuTest, SubmenuChoiceRunsItsCallbackButReturnsMinusOne) {
  menu_ = vorla_popup_menu_new(items_);
  EXPECT_EQ(run_modal({GDK_Up, GDK_Right, GDK_Return}, &given_), -1);
  ASSERT_EQ(seen_.size(), 1u);
  EXPECT_EQ(seen_[0].first, sub_[0].widget);
  EXPECT_EQ(seen_[0].second, &given_);
}

GtkWidget *doomed = nullptr;
void destroy_doomed(GtkWidget *, gpointer) { gtk_widget_destroy(doomed); }

// The popup attached to a new widget, doomed, that takes the popup along
// when it goes; watch is NULLed when the popup is freed.
void attach_to_doomed(gpointer *watch) {
  auto *popup = static_cast<GtkWidget *>(*watch);
  doomed = gtk_label_new("doomed");
  g_object_ref_sink(doomed);
  vorla_popup_menu_attach(popup, doomed, nullptr);
  g_object_add_weak_pointer(G_OBJECT(popup), watch);
}

// A context menu's "Delete" may destroy the widget that the menu is
// attached to, and the popup with it, while the modal popup waits: the wait
// must end without touching the popup again.
TEST_F(PopupMenuTest, ModalChoiceMayDestroyThePopup) {
  VorlaUIInfo items[] = {item("_Delete"), entry(VORLA_APP_UI_ENDOFINFO)};
  items[0].moreinfo = reinterpret_cast<gpointer>(destroy_doomed);
  menu_ = vorla_popup_menu_new(items);
  gpointer watch = menu_;
  attach_to_doomed(&watch);
  LogCapture logs;
  gint chosen = run_modal({GDK_Down, GDK_Return}, nullptr);
  menu_ = nullptr;  // it went with the widget
  EXPECT_EQ(watch, nullptr);
  EXPECT_EQ(chosen, -1);  // nothing is left to count it among
  EXPECT_EQ(logs.count(static_cast<GLogLevelFlags>(G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING)),
            0u);
  g_object_unref(doomed);
  doomed = nullptr;
}

// The widget a context menu is attached to goes while the modal popup is
// up and nothing was chosen (a timer closing the document, the window
// manager closing its window): the popup goes with it, and the wait ends
// with -1, leaving no grab behind. A wait that never ends fails the test.
gboolean destroy_doomed_when_shown(gpointer) {
  if (!shown_menu()) return TRUE;
  gtk_widget_destroy(doomed);
  return FALSE;
}
TEST_F(PopupMenuTest, PopupDestroyedWhileWaitingEndsTheWait) {
  menu_ = vorla_popup_menu_new(items_);
  gpointer watch = menu_;
  attach_to_doomed(&watch);
  guint destroyer = g_timeout_add(20, destroy_doomed_when_shown, nullptr);
  vorla_test::WaitDeadline deadline("the modal popup's wait");
  LogCapture logs;
  gint chosen = vorla_popup_menu_do_popup_modal(menu_, nullptr, nullptr, nullptr, &given_);
  if (g_main_context_find_source_by_id(nullptr, destroyer)) g_source_remove(destroyer);
  menu_ = nullptr;  // it went with the widget
  EXPECT_EQ(watch, nullptr);
  EXPECT_EQ(chosen, -1);
  vorla_test::process_events();
  EXPECT_EQ(gtk_grab_get_current(), nullptr);
  EXPECT_FALSE(gdk_pointer_is_grabbed());
  EXPECT_TRUE(seen_.empty());
  EXPECT_EQ(logs.count(static_cast<GLogLevelFlags>(G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING)),
            0u);
  g_object_unref(doomed);
  doomed = nullptr;
}

// A second modal popup is run while the first is up (a timer of the
// application opens another context menu, or the same one again): each
// wait ends with its own answer, and neither leaves a grab behind.
struct Nested {
  GtkWidget *inner;
  std::vector<guint> inner_keys, outer_keys;
  gint inner_chosen = -2;
  bool started = false;
};
gboolean run_inner_modal(gpointer p) {
  auto *n = static_cast<Nested *>(p);
  if (!shown_menu()) return TRUE;
  n->started = true;
  Script inner{n->inner_keys};
  g_timeout_add(20, play, &inner);
  n->inner_chosen = vorla_popup_menu_do_popup_modal(n->inner, nullptr, nullptr, nullptr, nullptr);
  g_source_remove_by_user_data(&inner);
  Script *outer = new Script{n->outer_keys};
  g_timeout_add_full(G_PRIORITY_DEFAULT, 20, play, outer,
                     [](gpointer s) { delete static_cast<Script *>(s); });
  return FALSE;
}
TEST_F(PopupMenuTest, ModalPopupRunInsideAnotherAnswersEachWait) {
  const struct {
    const char *what;
    bool same;
    std::vector<guint> inner_keys, outer_keys;
    gint inner_chosen, outer_chosen;
  } cases[] = {
      {"another, both chosen", false, {GDK_Down, GDK_Return}, {GDK_Down, GDK_Return}, 0, 0},
      {"another, escaped", false, {GDK_Escape}, {GDK_Escape}, -1, -1},
      {"the same", true, {GDK_Down, GDK_Return}, {}, 0, 0},
  };
  for (const auto &c : cases) {
    menu_ = vorla_popup_menu_new(items_);
    GtkWidget *inner = c.same ? menu_ : vorla_popup_menu_new(items_);
    Nested nested{inner, c.inner_keys, c.outer_keys};
    guint starter = g_timeout_add(20, run_inner_modal, &nested);
    vorla_test::WaitDeadline deadline("the outer modal popup's wait");
    gint outer_chosen = vorla_popup_menu_do_popup_modal(menu_, nullptr, nullptr, nullptr, nullptr);
    if (!nested.started) g_source_remove(starter);
    vorla_test::process_events();
    EXPECT_TRUE(nested.started) << c.what;
    EXPECT_EQ(nested.inner_chosen, c.inner_chosen) << c.what;
    EXPECT_EQ(outer_chosen, c.outer_chosen) << c.what;
    EXPECT_EQ(shown_menu(), nullptr) << c.what;
    EXPECT_EQ(gtk_grab_get_current(), nullptr) << c.what;
    EXPECT_FALSE(gdk_pointer_is_grabbed()) << c.what;
    if (!c.same) vorla_test::destroy(inner);
    vorla_test::destroy(menu_);
    menu_ = nullptr;
  }
}

// The application ends its main loop while a modal popup is up: from a
// timer during the wait (a session manager's "die"), or from the chosen
// item ("Quit"). The popup's wait ends only when the popup closes, and the
// application's loop ends after it.
struct OuterRun {
  GtkWidget *menu;
  bool quit_by_timer;
  gint chosen = -2;
  bool timed_out = false;
};
gboolean quit_outer(gpointer) {
  gtk_main_quit();
  return FALSE;
}
void record_and_quit(GtkWidget *w, gpointer data) {
  record(w, data);
  gtk_main_quit();
}
gboolean run_modal_in_outer_loop(gpointer p) {
  auto *r = static_cast<OuterRun *>(p);
  if (r->quit_by_timer) g_timeout_add(30, quit_outer, nullptr);
  // The keys come well after the timer's quit.
  Script script{{GDK_Down, GDK_Return}};
  g_timeout_add(300, play, &script);
  r->chosen = vorla_popup_menu_do_popup_modal(r->menu, nullptr, nullptr, nullptr, nullptr);
  g_source_remove_by_user_data(&script);
  return FALSE;
}
TEST_F(PopupMenuTest, ApplicationsQuitEndsItsOwnLoopNotTheModalWait) {
  for (bool by_timer : {true, false}) {
    seen_.clear();
    VorlaUIInfo items[] = {item("_Quit"), entry(VORLA_APP_UI_ENDOFINFO)};
    if (!by_timer) items[0].moreinfo = reinterpret_cast<gpointer>(record_and_quit);
    menu_ = vorla_popup_menu_new(items);
    OuterRun run{menu_, by_timer};
    g_idle_add(run_modal_in_outer_loop, &run);
    guint guard = g_timeout_add(
        5000,
        [](gpointer p) -> gboolean {
          static_cast<OuterRun *>(p)->timed_out = true;
          gtk_main_quit();
          return FALSE;
        },
        &run);
    gtk_main();
    if (!run.timed_out) g_source_remove(guard);
    EXPECT_EQ(run.chosen, 0) << by_timer;
    EXPECT_FALSE(run.timed_out) << by_timer;
    EXPECT_EQ(shown_menu(), nullptr) << by_timer;
    EXPECT_EQ(seen_.size(), 1u) << by_timer;
    vorla_test::destroy(menu_);
    menu_ = nullptr;
  }
}

TEST_F(PopupMenuTest, EscapeReturnsMinusOneAndForgetsTheEarlierChoice) {
  menu_ = vorla_popup_menu_new(items_);
  EXPECT_EQ(run_modal({GDK_Down, GDK_Return}, nullptr), 0);
  EXPECT_EQ(run_modal({GDK_Escape}, nullptr), -1);
  EXPECT_EQ(seen_.size(), 1u);
}

bool has_underline(GtkWidget *item) {
  PangoAttrList *attrs =
      pango_layout_get_attributes(gtk_label_get_layout(GTK_LABEL(GTK_BIN(item)->child)));
  if (!attrs) return false;
  PangoAttrIterator *it = pango_attr_list_get_iterator(attrs);
  bool found = false;
  do {
    PangoAttribute *a = pango_attr_iterator_get(it, PANGO_ATTR_UNDERLINE);
    if (a && reinterpret_cast<PangoAttrInt *>(a)->value != PANGO_UNDERLINE_NONE) found = true;
  } while (!found && pango_attr_iterator_next(it));
  pango_attr_iterator_destroy(it);
  return found;
}

// A popup is built without underline accelerators: its labels show the
// marked letter underlined, but typing that letter in the shown popup
// chooses nothing.
TEST_F(PopupMenuTest, UnderlinedLettersAreShownButDoNotChoose) {
  menu_ = vorla_popup_menu_new(items_);
  for (int i : {0, 2}) {
    GtkWidget *label = GTK_BIN(items_[i].widget)->child;
    EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(label)), i == 0 ? "First" : "Third");
    EXPECT_TRUE(has_underline(items_[i].widget)) << i;
  }
  EXPECT_EQ(run_modal({GDK_t, GDK_f, GDK_m, GDK_Escape}, nullptr), -1);
  EXPECT_TRUE(seen_.empty());
  EXPECT_EQ(shown_menu(), nullptr);
}

TEST_F(PopupMenuTest, ModalPopupThatCannotGrabReturnsAtOnce) {
  menu_ = vorla_popup_menu_new(items_);
  // Another client holds the pointer: the menu cannot be shown.
  Display *other = XOpenDisplay(nullptr);
  ASSERT_NE(other, nullptr);
  ASSERT_EQ(XGrabPointer(other, DefaultRootWindow(other), False, ButtonPressMask, GrabModeAsync,
                         GrabModeAsync, None, None, CurrentTime),
            GrabSuccess);
  XSync(other, False);
  gint64 start = g_get_monotonic_time();
  EXPECT_EQ(vorla_popup_menu_do_popup_modal(menu_, nullptr, nullptr, nullptr, nullptr), -1);
  EXPECT_LT(g_get_monotonic_time() - start, 3 * G_USEC_PER_SEC);
  XUngrabPointer(other, CurrentTime);
  XCloseDisplay(other);
}

gboolean count_press(GtkWidget *, GdkEventButton *event, std::vector<guint> *buttons) {
  buttons->push_back(event->button);
  return FALSE;
}

TEST_F(PopupMenuTest, ButtonThreeOverAnAttachedWidgetPopsUpWithTheAttachData) {
  GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_container_set_border_width(GTK_CONTAINER(window), 2);
  GtkWidget *area = gtk_event_box_new();
  gtk_widget_set_size_request(area, 60, 40);
  gtk_container_add(GTK_CONTAINER(window), area);
  std::vector<guint> buttons;
  GtkWidget *popup = vorla_popup_menu_new(items_);
  vorla_popup_menu_attach(popup, area, &given_);
  // Connected after the popup's handler, so it sees what that lets pass.
  g_signal_connect(area, "button_press_event", G_CALLBACK(count_press), &buttons);
  vorla_test::show_and_wait(window);

  vorla_test::press_button(area, 1);
  vorla_test::press_button(area, 2);
  EXPECT_EQ(shown_menu(), nullptr);
  vorla_test::press_button(area, 3);
  EXPECT_EQ(buttons, (std::vector<guint>{1, 2}));
  ASSERT_EQ(shown_menu(), popup);
  send_key(popup, GDK_Down);
  send_key(popup, GDK_Return);
  EXPECT_EQ(shown_menu(), nullptr);
  ASSERT_EQ(seen_.size(), 1u);
  EXPECT_EQ(seen_[0].first, items_[0].widget);
  EXPECT_EQ(seen_[0].second, &given_);
  vorla_test::destroy(window);
}

TEST_F(PopupMenuTest, PopupLivesUntilTheLastAttachedWidgetGoes) {
  GtkWidget *popup = vorla_popup_menu_new(items_);
  gpointer watch = popup;
  g_object_add_weak_pointer(G_OBJECT(popup), &watch);
  GtkWidget *a = gtk_label_new("a"), *b = gtk_label_new("b");
  vorla_popup_menu_attach(popup, a, nullptr);
  vorla_popup_menu_attach(popup, b, nullptr);
  vorla_test::destroy(a);
  EXPECT_NE(watch, nullptr);
  vorla_test::destroy(b);
  EXPECT_EQ(watch, nullptr);
}

// A program may hold a popup past its destroy: here the widget it was
// attached to went and took it along. Popped up, plainly or modally, it
// shows nothing and answers -1 at once; attached to another widget, or
// destroyed while attached there, it takes none of that widget's presses.
TEST_F(PopupMenuTest, PopupHeldPastItsDestroyShowsNothing) {
  GtkWidget *popup = vorla_popup_menu_new(items_);
  g_object_ref(popup);
  GtkWidget *label = gtk_label_new("gone");
  vorla_popup_menu_attach(popup, label, nullptr);
  GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_container_set_border_width(GTK_CONTAINER(window), 2);
  GtkWidget *area = gtk_event_box_new();
  gtk_widget_set_size_request(area, 60, 40);
  gtk_container_add(GTK_CONTAINER(window), area);
  vorla_test::show_and_wait(window);
  LogCapture logs;
  vorla_test::destroy(label);
  vorla_popup_menu_do_popup(popup, nullptr, nullptr, nullptr, &given_);
  vorla_test::process_events();
  EXPECT_EQ(shown_menu(), nullptr);
  gint64 start = g_get_monotonic_time();
  EXPECT_EQ(vorla_popup_menu_do_popup_modal(popup, nullptr, nullptr, nullptr, &given_), -1);
  EXPECT_LT(g_get_monotonic_time() - start, 3 * G_USEC_PER_SEC);
  // One destroyed before it is attached, one while attached.
  std::vector<guint> buttons;
  vorla_popup_menu_attach(popup, area, &given_);
  GtkWidget *attached = vorla_popup_menu_new(items_);
  vorla_popup_menu_attach(attached, area, &given_);
  gtk_widget_destroy(attached);
  g_signal_connect(area, "button_press_event", G_CALLBACK(count_press), &buttons);
  vorla_test::press_button(area, 3);
  EXPECT_EQ(shown_menu(), nullptr);
  EXPECT_EQ(buttons, (std::vector<guint>{3}));
  EXPECT_EQ(logs.count(static_cast<GLogLevelFlags>(G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING)),
            0u);
  vorla_test::destroy(window);
  g_object_unref(popup);
}

TEST_F(PopupMenuTest, AccelGroupIsNeverLookedUpAndChecksAreKept) {
  GtkAccelGroup *group = gtk_accel_group_new();
  menu_ = vorla_popup_menu_new_with_accelgroup(items_, group);
  g_object_unref(group);
  EXPECT_EQ(gtk_menu_get_accel_group(GTK_MENU(menu_)), group);
  EXPECT_EQ(vorla_popup_menu_get_accel_group(GTK_MENU(menu_)), nullptr);
  LogCapture logs;
  EXPECT_EQ(vorla_popup_menu_new_with_accelgroup(items_, nullptr), nullptr);
  EXPECT_EQ(vorla_popup_menu_do_popup_modal(nullptr, nullptr, nullptr, nullptr, nullptr), -1);
  EXPECT_TRUE(logs.contains("accelgroup != NULL"));
  EXPECT_TRUE(logs.contains("popup != NULL"));
}

}  // namespace
