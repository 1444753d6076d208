// Talking to the user during a save, against the test session manager (a
// separate process speaking XSMP): interaction requests and their keys,
// the save dialogs and their "Cancel Logout", messages of the manager that
// arrive while a dialog runs its own main loop, and the question before a
// logout, also under a window manager that honours window layers.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app-test.h"
#include "dialog-test.h"
#include "orb-peers.h"      // a private X server
#include "session-peers.h"  // the test session manager is built first
#include "session-test.h"
#include "vorla-client.h"
#include "vorla-config.h"
#include "vorla-events.h"
#include "vorla-messagebox.h"
#include "vorla-winhints.h"
#include "x-test.h"

namespace {

using vorla_test::click_button;
using vorla_test::LogCapture;
using vorla_test::nth_button;
using vorla_test::Peer;
using vorla_test::process_events;
using vorla_test::TestSessionManager;
using vorla_test::WhenShown;
using Words = std::vector<std::string>;

// The logout question on show, or NULL.
GtkWidget *logout_box() {
  GList *all = gtk_window_list_toplevels();
  GtkWidget *found = nullptr;
  for (GList *l = all; l; l = l->next) {
    const char *role = gtk_window_get_role(GTK_WINDOW(l->data));
    if (role && std::string(role) == "Vorla Logout Dialog") found = GTK_WIDGET(l->data);
  }
  g_list_free(all);
  return found;
}

GtkWidget *logout_check(GtkWidget *box) {
  for (GtkWidget *w : vorla_test::children(VORLA_DIALOG(box)->vbox))
    if (GTK_IS_CHECK_BUTTON(w)) return w;
  return nullptr;
}

// What the save handler does, and what the interaction functions saw.
struct Script {
  std::vector<VorlaDialogType> requests;  // made in phase 1
  VorlaDialog *dialog = nullptr;          // shown with save_any_dialog
  std::vector<gint> granted;
  bool return_at_once = false;
};

void on_interact(VorlaClient *, gint key, VorlaDialogType, gpointer data) {
  auto *s = static_cast<Script *>(data);
  s->granted.push_back(key);
  if (s->return_at_once) vorla_interaction_key_return(key, FALSE);
}

gboolean on_save(VorlaClient *client, gint phase, VorlaSaveStyle, gboolean, VorlaInteractStyle,
                 gboolean, Script *s) {
  if (phase != 1) return TRUE;
  for (VorlaDialogType type : s->requests)
    vorla_client_request_interaction(client, type, on_interact, s);
  if (s->dialog) vorla_client_save_any_dialog(client, s->dialog);
  return TRUE;
}

class Interaction : public vorla_test::WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    session_ = std::make_unique<vorla_test::ManagedSession>();
    ASSERT_TRUE(session_->started());
  }
  void TearDown() override {
    session_.reset();
    process_events();
    WidgetTest::TearDown();
  }

  // A client that registered and answered the manager's first request,
  // with the script on its "save_yourself".
  VorlaClient *registered_client() {
    VorlaClient *c = session_->new_client();
    gtk_signal_connect(GTK_OBJECT(c), "save_yourself", GTK_SIGNAL_FUNC(on_save), &script_);
    session_->register_client(c);
    return c;
  }

  TestSessionManager &sm() { return session_->sm(); }
  // A save in which errors may interact: the manager grants the one turn
  // asked for, and the turn and then the save are over.
  void save_with_one_error_turn() {
    sm().send("save local 0 errors 0");
    EXPECT_EQ(sm().expect("interact-request"), "interact-request 0");
    sm().send("interact");
    EXPECT_EQ(sm().expect("interact-done"), "interact-done 0");
    EXPECT_EQ(sm().expect("save-done"), "save-done 1");
  }
  // A save in which anything may interact, before a shutdown or not: the
  // save dialog's turn is granted, and the dialog's answer (the shutdown
  // cancelled only before a shutdown) and then the save are over.
  void save_with_the_dialogs_turn(bool shutdown) {
    sm().send(std::string("save local ") + (shutdown ? "1" : "0") + " any 0");
    EXPECT_EQ(sm().expect("interact-request"), "interact-request 1");
    sm().send("interact");
    EXPECT_EQ(sm().expect("interact-done"), shutdown ? "interact-done 1" : "interact-done 0");
    EXPECT_EQ(sm().expect("save-done"), "save-done 1");
  }
  bool no_more(const std::string &prefix) {
    sm().settle(300);
    return sm().remaining(prefix).empty();
  }

  std::unique_ptr<vorla_test::ManagedSession> session_;
  Script script_;
};

TEST_F(Interaction, RequestOutsideItsTurnFailsItsCheck) {
  VorlaClient *c = registered_client();
  {
    LogCapture log;
    vorla_client_request_interaction(c, VORLA_DIALOG_NORMAL, on_interact, &script_);
    EXPECT_TRUE(log.contains(
        "assertion `(client->state == VORLA_CLIENT_SAVING_PHASE_1) || (client->state == "
        "VORLA_CLIENT_SAVING_PHASE_2)' failed"));
  }
  // Only errors may interact: a normal dialog fails the second check.
  LogCapture log;
  script_.requests = {VORLA_DIALOG_NORMAL};
  sm().send("save local 0 errors 0");
  EXPECT_EQ(sm().expect("save-done"), "save-done 1");
  EXPECT_TRUE(log.contains(
      "assertion `(client->interact_style != VORLA_INTERACT_NONE) && ((client->interact_style == "
      "VORLA_INTERACT_ANY) || (dialog_type == VORLA_DIALOG_ERROR))' failed"));
  EXPECT_TRUE(sm().remaining("interact-request").empty());
}

// A save dialog asked for after the save is over fails the check and is
// not held: destroying it frees it.
TEST_F(Interaction, RefusedSaveDialogIsNotHeld) {
  VorlaClient *c = registered_client();
  sm().send("save local 0 any 0");
  EXPECT_EQ(sm().expect("save-done"), "save-done 1");
  const gchar *ok[] = {"Button_Ok", nullptr};
  GtkWidget *dialog = vorla_dialog_newv("Unsaved", ok);
  // Object data goes when the object is freed, after every reference.
  bool freed = false;
  g_object_set_data_full(G_OBJECT(dialog), "test-freed", &freed,
                         [](gpointer f) { *static_cast<bool *>(f) = true; });
  {
    LogCapture log;
    vorla_client_save_any_dialog(c, VORLA_DIALOG(dialog));
    EXPECT_TRUE(log.contains("(client->state == VORLA_CLIENT_SAVING_PHASE_1)"));
  }
  gtk_widget_destroy(dialog);
  EXPECT_TRUE(freed);
  if (!freed) g_object_steal_data(G_OBJECT(dialog), "test-freed");
}

TEST_F(Interaction, TwoRequestsAreGrantedInTurnAndTheSaveWaitsForBoth) {
  VorlaClient *c = registered_client();
  script_.requests = {VORLA_DIALOG_ERROR, VORLA_DIALOG_NORMAL};
  sm().send("save both 0 any 0");
  EXPECT_EQ(sm().expect("interact-request"), "interact-request 0");
  EXPECT_EQ(sm().expect("interact-request"), "interact-request 1");
  EXPECT_TRUE(no_more("save-done"));

  sm().send("interact");
  ASSERT_TRUE(vorla_test::run_until(
      [](void *s) { return static_cast<Script *>(s)->granted.size() == 1; }, &script_));
  EXPECT_TRUE(no_more("save-done"));
  vorla_interaction_key_return(script_.granted[0], TRUE);
  // Outside a shutdown the key never cancels.
  EXPECT_EQ(sm().expect("interact-done"), "interact-done 0");
  EXPECT_TRUE(no_more("save-done"));

  sm().send("interact");
  ASSERT_TRUE(vorla_test::run_until(
      [](void *s) { return static_cast<Script *>(s)->granted.size() == 2; }, &script_));
  EXPECT_NE(script_.granted[0], script_.granted[1]);
  vorla_interaction_key_return(script_.granted[1], FALSE);
  EXPECT_EQ(sm().expect("interact-done"), "interact-done 0");
  EXPECT_EQ(sm().expect("save-done"), "save-done 1");
  EXPECT_EQ(c->state, VORLA_CLIENT_IDLE);

  LogCapture log;
  vorla_interaction_key_return(script_.granted[1], FALSE);
  EXPECT_TRUE(log.contains("assertion `key' failed"));
}

// The binding's marshaller gets the key's fields by address, after an
// empty first argument; the key's data goes to its notifier.
struct Bound {
  VorlaClient *client = nullptr;
  gint tag = 0;
  VorlaDialogType type = VORLA_DIALOG_NORMAL;
  std::vector<GType> types;
  int notified = 0;
  static void marshal(GtkObject *object, gpointer data, guint n, GtkArg *args) {
    auto *b = static_cast<Bound *>(data);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(n, 3u);
    for (int i = 0; i < 4; ++i) b->types.push_back(args[i].type);
    b->client = *static_cast<VorlaClient **>(GTK_VALUE_POINTER(args[1]));
    b->tag = *static_cast<gint *>(GTK_VALUE_POINTER(args[2]));
    b->type = *static_cast<VorlaDialogType *>(GTK_VALUE_POINTER(args[3]));
    vorla_interaction_key_return(b->tag, FALSE);
  }
  static void notify(gpointer data) { ++static_cast<Bound *>(data)->notified; }
  GtkDestroyNotify notifier = notify;
  // The "save_yourself" handler that asks for the bound interaction.
  static gboolean request(VorlaClient *client, gint, VorlaSaveStyle, gboolean, VorlaInteractStyle,
                          gboolean, Bound *b) {
    vorla_client_request_interaction_interp(client, VORLA_DIALOG_ERROR, marshal, b, b->notifier);
    return TRUE;
  }
};

TEST_F(Interaction, BindingsGetTheKeyThroughAMarshaller) {
  VorlaClient *c = registered_client();
  Bound bound;
  gtk_signal_connect(GTK_OBJECT(c), "save_yourself", GTK_SIGNAL_FUNC(Bound::request), &bound);
  save_with_one_error_turn();
  EXPECT_EQ(bound.client, c);
  EXPECT_GT(bound.tag, 0);
  EXPECT_EQ(bound.type, VORLA_DIALOG_ERROR);
  EXPECT_EQ(bound.types, std::vector<GType>({GTK_TYPE_NONE, GTK_TYPE_OBJECT, GTK_TYPE_INT,
                                             GTK_TYPE_VORLA_DIALOG_TYPE}));
  EXPECT_EQ(bound.notified, 1);
}

// A binding may keep the only reference to its client with the key's data:
// the notifier run when the key is returned releases the client, which
// still tells the manager that the turn and the save are over.
TEST_F(Interaction, KeyNotifierMayReleaseItsClient) {
  VorlaClient *c = vorla_client_new_without_connection();
  session_->register_client(c);
  Bound bound;
  bound.notifier = [](gpointer data) { g_object_unref(static_cast<Bound *>(data)->client); };
  gtk_signal_connect(GTK_OBJECT(c), "save_yourself", GTK_SIGNAL_FUNC(Bound::request), &bound);
  save_with_one_error_turn();
  EXPECT_EQ(sm().expect("close"), "close");
}

// The function of a granted turn may destroy and release its client, as
// an application quitting from its question does, and then return the key:
// the connection is closed, and the return tells nobody.
TEST_F(Interaction, TurnFunctionMayReleaseItsClientAndThenReturnTheKey) {
  VorlaClient *c = vorla_client_new_without_connection();
  session_->register_client(c);
  gtk_signal_connect(GTK_OBJECT(c), "save_yourself",
                     GTK_SIGNAL_FUNC(+[](VorlaClient *client, gint, VorlaSaveStyle, gboolean,
                                         VorlaInteractStyle, gboolean, gpointer) -> gboolean {
                       vorla_client_request_interaction(
                           client, VORLA_DIALOG_ERROR,
                           [](VorlaClient *x, gint key, VorlaDialogType, gpointer) {
                             gtk_object_destroy(GTK_OBJECT(x));
                             g_object_unref(x);
                             vorla_interaction_key_return(key, FALSE);
                           },
                           nullptr);
                       return TRUE;
                     }),
                     nullptr);
  LogCapture log;
  sm().send("save local 0 errors 0");
  EXPECT_EQ(sm().expect("interact-request"), "interact-request 0");
  sm().send("interact");
  EXPECT_EQ(sm().expect("close"), "close");
  EXPECT_TRUE(no_more("interact-done"));
  EXPECT_TRUE(sm().remaining("save-done").empty());
  EXPECT_TRUE(log.records().empty()) << log.records()[0].message;
}

// A cancelled shutdown drops the keys still waiting for their turn; the
// notifier of one may destroy the client, which drops the others itself.
// Each key goes once.
TEST_F(Interaction, KeyNotifierMayDestroyItsClientWhileTheKeysAreDropped) {
  VorlaClient *c = session_->new_client();
  session_->register_client(c);
  Bound first, second;
  first.client = c;
  first.notifier = [](gpointer data) {
    auto *b = static_cast<Bound *>(data);
    ++b->notified;
    gtk_object_destroy(GTK_OBJECT(b->client));
  };
  gtk_signal_connect(GTK_OBJECT(c), "save_yourself", GTK_SIGNAL_FUNC(Bound::request), &first);
  gtk_signal_connect(GTK_OBJECT(c), "save_yourself", GTK_SIGNAL_FUNC(Bound::request), &second);
  sm().send("save global 1 errors 0");
  sm().expect("interact-request");
  sm().expect("interact-request");
  sm().send("cancel");
  EXPECT_EQ(sm().expect("save-done"), "save-done 0");
  EXPECT_EQ(sm().expect("close"), "close");
  EXPECT_EQ(first.notified, 1);
  EXPECT_EQ(second.notified, 1);
}

// A save dialog gains "Cancel Logout" in a save before a shutdown only;
// that button cancels the shutdown.
TEST_F(Interaction, CancelLogoutComesOnlyWithAShutdownAndCancelsIt) {
  registered_client();
  for (bool shutdown : {false, true}) {
    const gchar *ok[] = {"Button_Ok", nullptr};
    GtkWidget *dialog = vorla_dialog_newv("Unsaved", ok);
    script_.dialog = VORLA_DIALOG(dialog);
    std::vector<std::string> labels;
    WhenShown answer(dialog, [&] {
      for (GList *l = VORLA_DIALOG(dialog)->buttons; l; l = l->next)
        labels.push_back(gtk_button_get_label(GTK_BUTTON(l->data)) ?: "");
      EXPECT_EQ(vorla_win_hints_get_layer(dialog), WIN_LAYER_ABOVE_DOCK);
      click_button(nth_button(dialog, shutdown ? 1 : 0));
    });
    save_with_the_dialogs_turn(shutdown);
    EXPECT_TRUE(answer.ran());
    ASSERT_EQ(labels.size(), shutdown ? 2u : 1u);
    if (shutdown) {
      EXPECT_EQ(labels[1], "Cancel Logout");
      sm().send("cancel");
    }
  }
}

// A save dialog that closing only hides may be shown in save after save:
// it has "Cancel Logout" once in each save before a shutdown, none in a
// plain save, and that one button cancels the shutdown every time.
TEST_F(Interaction, AKeptSaveDialogHasOneCancelLogoutInEachShutdown) {
  registered_client();
  const gchar *ok[] = {"Button_Ok", nullptr};
  GtkWidget *dialog = vorla_dialog_newv("Unsaved", ok);
  vorla_dialog_close_hides(VORLA_DIALOG(dialog), TRUE);
  script_.dialog = VORLA_DIALOG(dialog);
  for (bool shutdown : {true, false, true}) {
    SCOPED_TRACE(shutdown ? "shutdown" : "plain save");
    std::vector<std::string> shown;
    WhenShown answer(dialog, [&] {
      // The buttons on show after OK; the first of them is pressed, or OK.
      GtkWidget *press = nth_button(dialog, 0);
      for (GList *l = VORLA_DIALOG(dialog)->buttons->next; l; l = l->next) {
        if (!GTK_WIDGET_VISIBLE(l->data)) continue;
        shown.push_back(gtk_button_get_label(GTK_BUTTON(l->data)) ?: "");
        if (shown.size() == 1) press = GTK_WIDGET(l->data);
      }
      click_button(press);
    });
    save_with_the_dialogs_turn(shutdown);
    EXPECT_TRUE(answer.ran());
    EXPECT_EQ(shown, shutdown ? Words{"Cancel Logout"} : Words{});
    if (shutdown) sm().send("cancel");
  }
  gtk_widget_destroy(dialog);
}

// A save dialog that the application destroyed while it waited for its
// turn is not shown: the turn goes back to the manager at once, and the
// shutdown goes on.
TEST_F(Interaction, DialogDestroyedBeforeItsTurnGivesTheTurnBack) {
  registered_client();
  const gchar *ok[] = {"Button_Ok", nullptr};
  GtkWidget *dialog = vorla_dialog_newv("Unsaved", ok);
  script_.dialog = VORLA_DIALOG(dialog);
  sm().send("save local 1 any 0");
  EXPECT_EQ(sm().expect("interact-request"), "interact-request 1");
  script_.dialog = nullptr;
  gtk_widget_destroy(dialog);
  sm().send("interact");
  EXPECT_EQ(sm().expect("interact-done"), "interact-done 0");
  EXPECT_EQ(sm().expect("save-done"), "save-done 1");
  sm().send("cancel");
}

// The dialog runs a main loop of its own while the manager takes the turn
// back: the shutdown is cancelled, or the client told to die, meanwhile.
// The key returned afterwards is only freed.
TEST_F(Interaction, ManagerMessagesWhileADialogRuns) {
  for (const char *message : {"cancel", "die"}) {
    VorlaClient *c = registered_client();
    const gchar *ok[] = {"Button_Ok", nullptr};
    GtkWidget *dialog = vorla_dialog_newv("Unsaved", ok);
    script_.dialog = VORLA_DIALOG(dialog);
    WhenShown answer(dialog, [&] {
      sm().send(message);
      bool taken_back = vorla_test::run_until(
          [](void *p) {
            auto state = static_cast<VorlaClient *>(p)->state;
            return state == VORLA_CLIENT_IDLE || state == VORLA_CLIENT_DISCONNECTED;
          },
          c);
      EXPECT_TRUE(taken_back) << message;
      click_button(nth_button(dialog, 0));
    });
    sm().send("save global 1 any 0");
    sm().expect("interact-request");
    sm().send("interact");
    ASSERT_TRUE(vorla_test::run_until([](void *a) { return static_cast<WhenShown *>(a)->ran(); },
                                      &answer, 10000))
        << message;
    process_events();
    EXPECT_TRUE(no_more("interact-done")) << message;
    if (std::string(message) == "cancel") {
      EXPECT_EQ(sm().expect("save-done"), "save-done 0");
      EXPECT_EQ(c->state, VORLA_CLIENT_IDLE);
      EXPECT_EQ(c->interaction_keys, nullptr);
      // The next save is answered as any other.
      script_.dialog = nullptr;
      sm().send("save local 0 none 0");
      EXPECT_EQ(sm().expect("save-done"), "save-done 1");
    } else {
      EXPECT_EQ(sm().expect("close"), "close");
      EXPECT_EQ(c->state, VORLA_CLIENT_DISCONNECTED);
    }
  }
}

// What the desktop heard of.
struct Announced {
  std::vector<std::string> events;
  static void listen(const char *message, const char *, const char *const *supinfo, gpointer data) {
    std::string e = message;
    for (const char *const *s = supinfo; s && *s; ++s) e += std::string(" ") + *s;
    static_cast<Announced *>(data)->events.push_back(e);
  }
};

TEST_F(Interaction, LogoutAsksFirstAndNoMakesItAPlainSave) {
  VorlaClient *c = registered_client();
  Announced announced;
  VorlaEventListener previous = vorla_event_set_listener(Announced::listen, &announced);
  for (int button : {1, 0}) {
    bool asked = false;
    std::pair<bool *, int> state{&asked, button};
    guint poll = g_timeout_add(
        20,
        +[](gpointer p) -> gboolean {
          auto *state = static_cast<std::pair<bool *, int> *>(p);
          GtkWidget *box = logout_box();
          if (!box || !vorla_test::is_drawn(box)) return TRUE;
          *state->first = true;
          GtkWidget *label = nullptr;
          for (GtkWidget *w :
               vorla_test::children(vorla_test::children(VORLA_DIALOG(box)->vbox)[0]))
            if (GTK_IS_LABEL(w)) label = w;
          EXPECT_STREQ(label ? gtk_label_get_text(GTK_LABEL(label)) : "", "Really log out?");
          EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(box)), "Question");
          click_button(nth_button(box, state->second));
          return FALSE;
        },
        &state);
    vorla_client_request_save(c, VORLA_SAVE_BOTH, TRUE, VORLA_INTERACT_ANY, FALSE, TRUE);
    EXPECT_TRUE(asked);
    if (!asked) g_source_remove(poll);
    EXPECT_EQ(sm().expect("save-request"),
              button == 1 ? "save-request 2 0 2 0 1" : "save-request 2 1 2 0 1");
  }
  vorla_event_set_listener(previous, nullptr);
  // The box announces itself when it is made; the logout only after Yes.
  EXPECT_EQ(
      std::count(announced.events.begin(), announced.events.end(), "Session shutdown vorla logout"),
      1);
}

// Escape and the window manager's close answer the question as No: the
// logout becomes a plain save, and the box, only hidden, asks again the
// next time. The test server's pointer, shared with the tests beside this
// one, stays in the corner where no window lies: closing the box does not
// leave it over their windows.
TEST_F(Interaction, ClosingTheLogoutQuestionMakesItAPlainSave) {
  VorlaClient *c = registered_client();
  GdkDisplay *display = gdk_display_get_default();
  GdkScreen *screen = gdk_display_get_default_screen(display);
  const int corner_x = gdk_screen_get_width(screen) - 1;
  const int corner_y = gdk_screen_get_height(screen) - 1;
  gdk_display_warp_pointer(display, screen, corner_x, corner_y);
  using Way = void (*)(GtkWidget * box);
  struct Case {
    const char *way;
    Way close;
  } cases[] = {
      {"Escape", [](GtkWidget *box) { vorla_test::press_key(box, GDK_Escape); }},
      {"window manager",
       [](GtkWidget *box) { EXPECT_TRUE(vorla_test::send_window_manager_close(box->window)); }},
  };
  for (const Case &c_ : cases) {
    SCOPED_TRACE(c_.way);
    std::pair<bool, Way> state{false, c_.close};
    guint poll = g_timeout_add(
        20,
        +[](gpointer p) -> gboolean {
          auto *state = static_cast<std::pair<bool, Way> *>(p);
          GtkWidget *box = logout_box();
          if (!box || !vorla_test::is_drawn(box)) return TRUE;
          state->first = true;
          state->second(box);
          return FALSE;
        },
        &state);
    vorla_client_request_save(c, VORLA_SAVE_BOTH, TRUE, VORLA_INTERACT_ANY, FALSE, TRUE);
    EXPECT_TRUE(state.first);
    if (!state.first) g_source_remove(poll);
    EXPECT_EQ(sm().expect("save-request"), "save-request 2 0 2 0 1");
    GtkWidget *box = logout_box();
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(GTK_WIDGET_VISIBLE(box));
    EXPECT_EQ(gtk_grab_get_current(), nullptr);
    gint x = 0, y = 0;
    gdk_display_get_pointer(display, nullptr, &x, &y, nullptr);
    EXPECT_EQ(x, corner_x) << "the pointer moved";
    EXPECT_EQ(y, corner_y) << "the pointer moved";
  }
}

TEST_F(Interaction, UncheckingAskNextTimeStopsTheQuestion) {
  VorlaClient *c = registered_client();
  bool asked = false;
  g_timeout_add(
      20,
      +[](gpointer p) -> gboolean {
        GtkWidget *box = logout_box();
        if (!box || !vorla_test::is_drawn(box)) return TRUE;
        *static_cast<bool *>(p) = true;
        GtkWidget *check = logout_check(box);
        EXPECT_TRUE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(check)));
        click_button(check);
        click_button(nth_button(box, 0));
        return FALSE;
      },
      &asked);
  vorla_client_request_save(c, VORLA_SAVE_LOCAL, TRUE, VORLA_INTERACT_NONE, FALSE, FALSE);
  ASSERT_TRUE(asked);
  EXPECT_EQ(sm().expect("save-request"), "save-request 1 1 0 0 0");
  // Written and synced: the file says so.
  EXPECT_NE(vorla_test::read_file(home_.config_file("Vorla")).find("Prompt_for_logout=false"),
            std::string::npos);
  vorla_config_drop_all();
  EXPECT_FALSE(vorla_config_get_bool("/Vorla/Session/Prompt_for_logout=true"));
  // The next logout goes ahead without a question.
  vorla_client_request_save(c, VORLA_SAVE_LOCAL, TRUE, VORLA_INTERACT_NONE, FALSE, FALSE);
  EXPECT_EQ(sm().expect("save-request"), "save-request 1 1 0 0 0");
  EXPECT_FALSE(vorla_test::is_drawn(logout_box()));
}

// The box is kept between logouts; one that something destroyed is made
// again.
TEST_F(Interaction, DestroyedLogoutBoxIsMadeAgain) {
  unsetenv("SESSION_MANAGER");
  VorlaClient *c = session_->new_client();
  for (int round = 0; round < 2; ++round) {
    g_timeout_add(
        20,
        +[](gpointer) -> gboolean {
          GtkWidget *box = logout_box();
          if (!box || !vorla_test::is_drawn(box)) return TRUE;
          click_button(nth_button(box, 1));
          return FALSE;
        },
        nullptr);
    vorla_client_request_save(c, VORLA_SAVE_LOCAL, TRUE, VORLA_INTERACT_NONE, FALSE, FALSE);
    GtkWidget *box = logout_box();
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(GTK_WIDGET_VISIBLE(box));
    gtk_widget_destroy(box);
    EXPECT_EQ(logout_box(), nullptr);
  }
}

// Without a manager the client itself emits the save and, for a shutdown,
// "die".
TEST_F(Interaction, WithoutManagerTheClientEmitsTheSaveItself) {
  unsetenv("SESSION_MANAGER");
  vorla_config_set_bool("/Vorla/Session/Prompt_for_logout", FALSE);
  VorlaClient *c = session_->new_client();
  Words events;
  gtk_signal_connect(
      GTK_OBJECT(c), "save_yourself",
      GTK_SIGNAL_FUNC(+[](VorlaClient *, gint phase, VorlaSaveStyle style, gboolean shutdown,
                          VorlaInteractStyle interact, gboolean fast, Words *e) -> gboolean {
        e->push_back("save " + std::to_string(phase) + std::to_string(style) +
                     std::to_string(shutdown) + std::to_string(interact) + std::to_string(fast));
        return TRUE;
      }),
      &events);
  gtk_signal_connect(GTK_OBJECT(c), "die",
                     GTK_SIGNAL_FUNC(+[](VorlaClient *, Words *e) { e->push_back("die"); }),
                     &events);
  vorla_client_request_save(c, VORLA_SAVE_GLOBAL, FALSE, VORLA_INTERACT_ERRORS, TRUE, FALSE);
  vorla_client_request_save(c, VORLA_SAVE_BOTH, TRUE, VORLA_INTERACT_ANY, FALSE, FALSE);
  EXPECT_EQ(events, Words({"save 10011", "save 12120", "die"}));
  // The handler's answer is the save's result.
  EXPECT_TRUE(c->save_successful);
  EXPECT_TRUE(c->save_yourself_emitted);
}

// A save handler may destroy and free its client: a logout without a
// manager then goes on to "die" only on a client that is still there.
TEST_F(Interaction, WithoutManagerASaveHandlerMayFreeItsClient) {
  unsetenv("SESSION_MANAGER");
  vorla_config_set_bool("/Vorla/Session/Prompt_for_logout", FALSE);
  VorlaClient *c = vorla_client_new_without_connection();
  gtk_signal_connect(GTK_OBJECT(c), "save_yourself",
                     GTK_SIGNAL_FUNC(vorla_test::ManagedSession::release_on_save), nullptr);
  LogCapture log;
  vorla_client_request_save(c, VORLA_SAVE_BOTH, TRUE, VORLA_INTERACT_NONE, FALSE, FALSE);
  EXPECT_TRUE(log.records().empty()) << log.records()[0].message;
}

// A client destroyed while its caller still holds it has closed its
// connection and let go of its state: every call on it does nothing, with
// no check failing, no connection opened again, no question asked of the
// user and nothing kept. A second destroy is as quiet.
TEST_F(Interaction, DestroyedClientStillHeldTakesEveryCallQuietly) {
  VorlaClient *c = registered_client();
  // A save in which any dialog may interact leaves that style behind.
  sm().send("save local 0 any 0");
  EXPECT_EQ(sm().expect("save-done"), "save-done 1");
  g_object_ref(c);
  gtk_object_destroy(GTK_OBJECT(c));
  EXPECT_EQ(sm().expect("close"), "close");
  vorla_config_set_bool("/Vorla/Session/Prompt_for_logout", TRUE);
  const gchar *ok[] = {"Button_Ok", nullptr};
  GtkWidget *dialog = vorla_dialog_newv("Unsaved", ok);
  g_object_ref_sink(dialog);
  static char word[] = "word";
  static char *command[] = {word, nullptr};
  const struct {
    const char *name;
    void (*call)(VorlaClient *, VorlaDialog *);
  } calls[] = {
      {"connect", [](VorlaClient *x, VorlaDialog *) { vorla_client_connect(x); }},
      {"disconnect", [](VorlaClient *x, VorlaDialog *) { vorla_client_disconnect(x); }},
      {"flush", [](VorlaClient *x, VorlaDialog *) { vorla_client_flush(x); }},
      {"set_id", [](VorlaClient *x, VorlaDialog *) { vorla_client_set_id(x, "again"); }},
      {"request_phase_2", [](VorlaClient *x, VorlaDialog *) { vorla_client_request_phase_2(x); }},
      {"set_current_directory",
       [](VorlaClient *x, VorlaDialog *) { vorla_client_set_current_directory(x, "/tmp"); }},
      {"set_discard_command",
       [](VorlaClient *x, VorlaDialog *) { vorla_client_set_discard_command(x, 1, command); }},
      {"set_resign_command",
       [](VorlaClient *x, VorlaDialog *) { vorla_client_set_resign_command(x, 1, command); }},
      {"set_shutdown_command",
       [](VorlaClient *x, VorlaDialog *) { vorla_client_set_shutdown_command(x, 1, command); }},
      {"set_restart_command",
       [](VorlaClient *x, VorlaDialog *) { vorla_client_set_restart_command(x, 1, command); }},
      {"set_clone_command",
       [](VorlaClient *x, VorlaDialog *) { vorla_client_set_clone_command(x, 1, command); }},
      {"set_environment",
       [](VorlaClient *x, VorlaDialog *) { vorla_client_set_environment(x, "A", "1"); }},
      {"set_process_id", [](VorlaClient *x, VorlaDialog *) { vorla_client_set_process_id(x, 7); }},
      {"set_program", [](VorlaClient *x, VorlaDialog *) { vorla_client_set_program(x, "prog"); }},
      {"set_restart_style",
       [](VorlaClient *x, VorlaDialog *) {
         vorla_client_set_restart_style(x, VORLA_RESTART_NEVER);
       }},
      {"set_priority", [](VorlaClient *x, VorlaDialog *) { vorla_client_set_priority(x, 10); }},
      {"set_user_id",
       [](VorlaClient *x, VorlaDialog *) { vorla_client_set_user_id(x, "someone"); }},
      {"add_static_arg",
       [](VorlaClient *x, VorlaDialog *) { vorla_client_add_static_arg(x, "-a", nullptr); }},
      {"request_interaction",
       [](VorlaClient *x, VorlaDialog *) {
         vorla_client_request_interaction(x, VORLA_DIALOG_NORMAL, on_interact, nullptr);
       }},
      {"request_interaction_interp",
       [](VorlaClient *x, VorlaDialog *) {
         vorla_client_request_interaction_interp(x, VORLA_DIALOG_ERROR, nullptr, nullptr, nullptr);
       }},
      {"save_any_dialog",
       [](VorlaClient *x, VorlaDialog *d) { vorla_client_save_any_dialog(x, d); }},
      {"save_error_dialog",
       [](VorlaClient *x, VorlaDialog *d) { vorla_client_save_error_dialog(x, d); }},
      {"request_save",
       [](VorlaClient *x, VorlaDialog *) {
         vorla_client_request_save(x, VORLA_SAVE_BOTH, FALSE, VORLA_INTERACT_ANY, FALSE, FALSE);
       }},
      {"request_save shutdown",
       [](VorlaClient *x, VorlaDialog *) {
         vorla_client_request_save(x, VORLA_SAVE_BOTH, TRUE, VORLA_INTERACT_ANY, FALSE, FALSE);
       }},
      {"destroy", [](VorlaClient *x, VorlaDialog *) { gtk_object_destroy(GTK_OBJECT(x)); }},
  };
  for (const auto &call : calls) {
    // A question asked of the user is answered by closing it.
    bool asked = false;
    guint watch = g_timeout_add(
        300,
        [](gpointer data) -> gboolean {
          if (GtkWidget *box = logout_box()) {
            *static_cast<bool *>(data) = true;
            gtk_widget_destroy(box);
          }
          return TRUE;
        },
        &asked);
    LogCapture log;
    call.call(c, VORLA_DIALOG(dialog));
    process_events();
    g_source_remove(watch);
    EXPECT_TRUE(log.records().empty()) << call.name << ": " << log.records()[0].message;
    EXPECT_FALSE(asked) << call.name;
    EXPECT_EQ(c->smc_conn, nullptr) << call.name;
  }
  EXPECT_TRUE(no_more("registered"));
  EXPECT_TRUE(no_more("set "));
  for (gchar *text : {c->client_id, c->current_directory, c->program, c->user_id})
    EXPECT_EQ(text, nullptr);
  for (gchar **v : {c->discard_command, c->resign_command, c->shutdown_command, c->restart_command,
                    c->clone_command})
    EXPECT_EQ(v, nullptr);
  EXPECT_EQ(c->static_args, nullptr);
  EXPECT_EQ(c->environment, nullptr);
  EXPECT_EQ(c->interaction_keys, nullptr);
  // The dialog is held by nobody else.
  bool freed = false;
  g_object_set_data_full(G_OBJECT(dialog), "test-freed", &freed,
                         [](gpointer f) { *static_cast<bool *>(f) = true; });
  gtk_widget_destroy(dialog);
  g_object_unref(dialog);
  EXPECT_TRUE(freed);
  if (!freed) g_object_steal_data(G_OBJECT(dialog), "test-freed");
  g_object_unref(c);
}

TEST(InteractionDeath, StylesOutOfRangeAreImpossible) {
  EXPECT_DEATH(
      {
        VorlaClient *c = vorla_client_new_without_connection();
        vorla_client_request_save(c, static_cast<VorlaSaveStyle>(3), FALSE, VORLA_INTERACT_NONE,
                                  FALSE, FALSE);
      },
      "should not be reached");
  EXPECT_DEATH(
      {
        VorlaClient *c = vorla_client_new_without_connection();
        vorla_client_request_save(c, VORLA_SAVE_LOCAL, FALSE, static_cast<VorlaInteractStyle>(-1),
                                  FALSE, FALSE);
      },
      "should not be reached");
}

// icewm on an X server of the test's own: the logout question stands in
// layer 10, above windows of the dock layer mapped after it.
TEST(LogoutUnderIcewm, QuestionStandsAboveTheDockLayer) {
  vorla_test::ScratchHome home;
  vorla_test::XServer xvfb;
  ASSERT_FALSE(xvfb.name().empty());
  Peer icewm({"icewm"}, {"DISPLAY=" + xvfb.name(), "HOME=" + home.path()});
  ASSERT_TRUE(icewm.started()) << icewm.spawn_error();
  Peer app({VORLA_TEST_SESSION_CLIENT, "--logout-layer"},
           {"DISPLAY=" + xvfb.name(), "HOME=" + home.path(), "SESSION_MANAGER",
            vorla_test::kLeakSuppressions});
  EXPECT_EQ(app.wait_exit(30000), 0);
  EXPECT_EQ(app.expect("layer"), "layer 10");
  EXPECT_EQ(app.expect("above-dock"), "above-dock 1");
  EXPECT_EQ(app.expect("answered"), "answered");
  icewm.signal(SIGTERM);
}

}  // namespace
