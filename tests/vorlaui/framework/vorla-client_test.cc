// The session client inside the test process against the test session
// manager, a separate process speaking XSMP.

#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "second-display.h"
#include "session-peers.h"  // the test session manager is built first
#include "session-test.h"
#include "vorla-client.h"
#include "vorla-ice.h"
#include "vorla-lib.h"
#include "x-pointer.h"  // a save waits for the application's pointer grab

namespace {

using vorla_test::LogCapture;
using vorla_test::ScratchHome;
using vorla_test::TestSessionManager;
using Words = std::vector<std::string>;

// What the client's signals report, one word line each.
struct Recorder {
  Words events;
  bool request_phase_2 = false;
  bool answer = true;

  static gboolean on_save(VorlaClient *client, gint phase, VorlaSaveStyle style, gboolean shutdown,
                          VorlaInteractStyle interact, gboolean fast, Recorder *r) {
    r->events.push_back("save_yourself " + std::to_string(phase) + " " + std::to_string(style) +
                        " " + std::to_string(shutdown) + " " + std::to_string(interact) + " " +
                        std::to_string(fast));
    if (phase == 1 && r->request_phase_2) vorla_client_request_phase_2(client);
    return r->answer;
  }
  static void on_connect(VorlaClient *, gboolean restarted, Recorder *r) {
    r->events.push_back("connect " + std::to_string(restarted));
  }
};

// The handlers of the signals without arguments: one per signal, as a
// handler cannot tell which signal ran it.
template <int N>
void named_handler(VorlaClient *, Recorder *r) {
  static const char *const names[] = {"die", "save_complete", "shutdown_cancelled", "disconnect"};
  r->events.push_back(names[N]);
}

void attach_plain(VorlaClient *client, Recorder *r) {
  gtk_signal_connect(GTK_OBJECT(client), "die", GTK_SIGNAL_FUNC(named_handler<0>), r);
  gtk_signal_connect(GTK_OBJECT(client), "save_complete", GTK_SIGNAL_FUNC(named_handler<1>), r);
  gtk_signal_connect(GTK_OBJECT(client), "shutdown_cancelled", GTK_SIGNAL_FUNC(named_handler<2>),
                     r);
  gtk_signal_connect(GTK_OBJECT(client), "disconnect", GTK_SIGNAL_FUNC(named_handler<3>), r);
}

class SessionClient : public ::testing::Test {
 protected:
  void SetUp() override {
    vorla_lib_init("client-test", "1.0");
    vorla_ice_init();
    session_ = std::make_unique<vorla_test::ManagedSession>();
    ASSERT_TRUE(session_->started());
  }
  void TearDown() override { session_.reset(); }

  // A client with the recorder on its connect, die, save_complete,
  // shutdown_cancelled and disconnect signals (and on save_yourself unless
  // told otherwise), not yet connected.
  VorlaClient *make_client(bool with_save_handler = true) {
    VorlaClient *c = session_->new_client();
    if (with_save_handler)
      gtk_signal_connect(GTK_OBJECT(c), "save_yourself", GTK_SIGNAL_FUNC(Recorder::on_save), &rec_);
    gtk_signal_connect(GTK_OBJECT(c), "connect", GTK_SIGNAL_FUNC(Recorder::on_connect), &rec_);
    attach_plain(c, &rec_);
    return c;
  }

  // Connects and answers the manager's first save request.
  VorlaClient *registered_client(bool with_save_handler = true) {
    VorlaClient *c = make_client(with_save_handler);
    id_ = session_->register_client(c);
    rec_.events.clear();
    return c;
  }

  TestSessionManager &sm() { return session_->sm(); }

  std::unique_ptr<vorla_test::ManagedSession> session_;
  Recorder rec_;
  std::string id_;
};

TEST_F(SessionClient, InitialSaveIsAnsweredWithoutTheApplication) {
  VorlaClient *c = make_client();
  vorla_client_connect(c);
  sm().expect("registered ");
  EXPECT_EQ(c->state, VORLA_CLIENT_REGISTERING);
  EXPECT_EQ(rec_.events, Words({"connect 0"}));
  sm().send("save local 0 none 0");
  EXPECT_EQ(sm().expect("save-done"), "save-done 1");
  EXPECT_EQ(rec_.events, Words({"connect 0"}));
  EXPECT_EQ(c->state, VORLA_CLIENT_IDLE);
  EXPECT_EQ(vorla_client_get_flags(c), VORLA_CLIENT_IS_CONNECTED);
  // Programs the application starts do not inherit the connection.
  int fd = IceConnectionNumber(SmcGetIceConnection(c->smc_conn));
  EXPECT_TRUE(fcntl(fd, F_GETFD) & FD_CLOEXEC);
}

// Any other first request is a real save.
TEST_F(SessionClient, FirstRequestOfAnotherKindIsASave) {
  VorlaClient *c = make_client();
  vorla_client_connect(c);
  sm().expect("registered ");
  sm().send("save both 0 any 0");
  EXPECT_EQ(sm().expect("save-done"), "save-done 1");
  EXPECT_EQ(rec_.events, Words({"connect 0", "save_yourself 1 2 0 2 0"}));
  EXPECT_EQ(c->state, VORLA_CLIENT_IDLE);
}

TEST_F(SessionClient, PropertiesAtConnectionComeInOrder) {
  VorlaClient *c = make_client();
  char *restart[] = {const_cast<char *>("/bin/prog"), const_cast<char *>("-x"), nullptr};
  char *discard[] = {const_cast<char *>("rm"), const_cast<char *>("state"), nullptr};
  vorla_client_set_restart_command(c, 2, restart);
  vorla_client_set_discard_command(c, 2, discard);
  vorla_client_set_current_directory(c, "/tmp");
  vorla_client_set_environment(c, "A", "1");
  vorla_client_set_environment(c, "B", "2");
  vorla_client_set_restart_style(c, VORLA_RESTART_ANYWAY);
  vorla_client_set_priority(c, 40);
  vorla_client_add_static_arg(c, "--display", ":5", nullptr);
  vorla_client_connect(c);
  std::string id = sm().expect("registered ").substr(11);

  Words sent;
  for (const auto &line : sm().lines_until("set UserID")) sent.push_back(line);
  sent.push_back("set UserID");
  EXPECT_EQ(sent, Words({"set CurrentDirectory", "set DiscardCommand", "set Environment",
                         "set ProcessID", "set Program", "set CloneCommand", "set RestartCommand",
                         "set RestartStyleHint", "set UserID"}));

  std::string program = c->program;
  auto props = sm().properties();
  std::vector<Words> expected = {
      {"CurrentDirectory ARRAY8", "/tmp"},
      {"DiscardCommand LISTofARRAY8", "rm", "state"},
      {"Environment LISTofARRAY8"},
      {"ProcessID ARRAY8", std::to_string(getpid())},
      {"Program ARRAY8", program},
      {"CloneCommand LISTofARRAY8", "/bin/prog", "--display", ":5", "-x"},
      {"RestartCommand LISTofARRAY8", "/bin/prog", "--sm-client-id", id, "--display", ":5", "-x"},
      {"RestartStyleHint CARD8", "1"},
      {"UserID ARRAY8", g_get_user_name()}};
  ASSERT_EQ(props.size(), expected.size());
  for (size_t i = 0; i < props.size(); ++i) {
    if (i == 2) {
      // Two variables: four values, each name followed by its value, in
      // the table's order.
      ASSERT_EQ(props[i].size(), 5u);
      Words pairs(props[i].begin() + 1, props[i].end());
      EXPECT_TRUE(pairs == Words({"A", "1", "B", "2"}) || pairs == Words({"B", "2", "A", "1"}));
      continue;
    }
    EXPECT_EQ(props[i], expected[i]);
  }
}

TEST_F(SessionClient, EverySaveGetsAFreshConfigPrefix) {
  VorlaClient *c = registered_client();
  char *restart[] = {const_cast<char *>("prog"), nullptr};
  vorla_client_set_restart_command(c, 1, restart);
  // The name is the program's base name.
  std::string name = program_invocation_short_name;
  std::vector<std::string> prefixes;
  for (int i = 0; i < 2; ++i) {
    sm().send("save local 0 none 0");
    EXPECT_EQ(sm().expect("save-done"), "save-done 1");
    prefixes.push_back(c->config_prefix ? c->config_prefix : "");
    EXPECT_TRUE(std::regex_match(prefixes.back(), std::regex("/" + name + "-[A-Za-z0-9]{6}/")))
        << prefixes.back();
    EXPECT_EQ(sm().property("RestartCommand"),
              Words({"RestartCommand LISTofARRAY8", "prog", "--sm-config-prefix", prefixes.back(),
                     "--sm-client-id", id_}));
    EXPECT_EQ(sm().property("CloneCommand"),
              Words({"CloneCommand LISTofARRAY8", "prog", "--sm-config-prefix", prefixes.back()}));
  }
  EXPECT_NE(prefixes[0], prefixes[1]);
  EXPECT_EQ(rec_.events, Words({"save_yourself 1 1 0 0 0", "save_yourself 1 1 0 0 0"}));
}

TEST_F(SessionClient, SaveAnswersWhatTheHandlerSays) {
  VorlaClient *c = registered_client();
  rec_.answer = false;
  sm().send("save global 0 none 0");
  EXPECT_EQ(sm().expect("save-done"), "save-done 0");
  EXPECT_FALSE(c->save_successful);
  rec_.answer = true;
  sm().send("save global 0 none 0");
  EXPECT_EQ(sm().expect("save-done"), "save-done 1");
}

TEST_F(SessionClient, SaveWithoutHandlerIsReportedFailed) {
  VorlaClient *c = registered_client(false);
  sm().send("save both 0 none 0");
  EXPECT_EQ(sm().expect("save-done"), "save-done 0");
  EXPECT_FALSE(c->save_yourself_emitted);
  // The signal itself says FALSE when no handler ran.
  gboolean result = TRUE;
  gtk_signal_emit_by_name(GTK_OBJECT(c), "save_yourself", 1, VORLA_SAVE_BOTH, FALSE,
                          VORLA_INTERACT_NONE, FALSE, &result);
  EXPECT_FALSE(result);
}

gboolean always_saved(VorlaClient *, gint, VorlaSaveStyle, gboolean, VorlaInteractStyle, gboolean,
                      gpointer) {
  return TRUE;
}

// One part of the application that could not save its state fails the
// save, whatever the handlers after it or the second phase answer.
TEST_F(SessionClient, SaveFailsWhenAnyHandlerFails) {
  VorlaClient *c = registered_client();
  gtk_signal_connect(GTK_OBJECT(c), "save_yourself", GTK_SIGNAL_FUNC(always_saved), nullptr);
  rec_.answer = false;
  sm().send("save local 0 none 0");
  EXPECT_EQ(sm().expect("save-done"), "save-done 0");
  EXPECT_FALSE(c->save_successful);

  // A phase-1 failure stands after a second phase that succeeds.
  rec_.request_phase_2 = true;
  sm().send("save local 0 none 0");
  sm().expect("phase2-request");
  rec_.answer = true;
  sm().send("phase2");
  EXPECT_EQ(sm().expect("save-done"), "save-done 0");

  // Every handler content: the next save succeeds.
  rec_.request_phase_2 = false;
  sm().send("save local 0 none 0");
  EXPECT_EQ(sm().expect("save-done"), "save-done 1");
}

TEST_F(SessionClient, HandlerGetsASecondPhaseWhenItAsks) {
  VorlaClient *c = registered_client();
  rec_.request_phase_2 = true;
  sm().send("save global 1 none 0");
  EXPECT_EQ(sm().expect("phase2-request"), "phase2-request");
  EXPECT_EQ(c->state, VORLA_CLIENT_WAITING_FOR_PHASE_2);
  sm().send("phase2");
  EXPECT_EQ(sm().expect("save-done"), "save-done 1");
  EXPECT_EQ(rec_.events, Words({"save_yourself 1 0 1 0 0", "save_yourself 2 0 1 0 0"}));
  // A save before a shutdown leaves the client frozen.
  EXPECT_EQ(c->state, VORLA_CLIENT_FROZEN);
  sm().send("cancel");
  ASSERT_TRUE(vorla_test::run_until(
      [](void *p) { return static_cast<VorlaClient *>(p)->state == VORLA_CLIENT_IDLE; }, c));
  EXPECT_EQ(rec_.events.back(), "shutdown_cancelled");
}

TEST_F(SessionClient, FirstPhaseHandlerMayReleaseItsClient) {
  VorlaClient *c = vorla_client_new_without_connection();
  gtk_signal_connect(GTK_OBJECT(c), "save_yourself",
                     GTK_SIGNAL_FUNC(vorla_test::ManagedSession::release_on_save), nullptr);
  session_->register_client(c);
  sm().send("save global 0 none 0");
  EXPECT_EQ(sm().expect("close"), "close");
  sm().settle(200);
  EXPECT_TRUE(sm().remaining("save-done").empty());
}

// A handler of the second phase may destroy and release its client. As
// the record is freed, the canary makes it look like a save under way on
// the connection of another client, whose own save waits for its second
// phase: a save finished on the freed record would answer there.
struct Canary {
  VorlaClient *dying;
  VorlaClient *witness;
};

TEST_F(SessionClient, SecondPhaseHandlerMayReleaseItsClient) {
  VorlaClient *witness = registered_client();
  rec_.request_phase_2 = true;
  sm().send("save local 0 none 0");
  EXPECT_EQ(sm().expect("phase2-request"), "phase2-request");

  VorlaClient *c = vorla_client_new_without_connection();
  Canary canary{c, witness};
  g_object_set_data_full(G_OBJECT(c), "canary", &canary, [](gpointer data) {
    auto *k = static_cast<Canary *>(data);
    k->dying->state = VORLA_CLIENT_SAVING_PHASE_2;
    k->dying->smc_conn = k->witness->smc_conn;
    k->dying->shutdown = FALSE;
  });
  gtk_signal_connect(GTK_OBJECT(c), "save_yourself",
                     GTK_SIGNAL_FUNC(+[](VorlaClient *client, gint phase, VorlaSaveStyle, gboolean,
                                         VorlaInteractStyle, gboolean, gpointer) -> gboolean {
                       if (phase == 1) {
                         vorla_client_request_phase_2(client);
                       } else {
                         gtk_object_destroy(GTK_OBJECT(client));
                         g_object_unref(client);
                       }
                       return TRUE;
                     }),
                     nullptr);
  // Registered last: the manager's commands go to it from now on.
  session_->register_client(c);
  sm().send("save local 0 none 0");
  EXPECT_EQ(sm().expect("phase2-request"), "phase2-request");
  sm().send("phase2");
  // The manager reads its two connections in either order.
  sm().settle(400);
  EXPECT_EQ(sm().remaining("close"), Words({"close"}));
  EXPECT_TRUE(sm().remaining("save-done").empty());
  EXPECT_EQ(witness->state, VORLA_CLIENT_WAITING_FOR_PHASE_2);
}

// A handler of any of the client's signals may destroy and release the
// client, whatever message of the manager or call emitted the signal: the
// client closes its connection and is freed, and nothing reads it after.
TEST_F(SessionClient, SignalHandlersMayReleaseTheirClient) {
  // How the registered client is led to the signal: the manager's save
  // request (answered first) and message, or, without a message, the
  // client's own disconnect or the manager's death.
  enum Lead { kConnect, kMessage, kDisconnect, kKill };
  const struct {
    const char *signal;
    Lead lead;
    const char *save, *message;
  } cases[] = {
      {"connect", kConnect, nullptr, nullptr},
      {"die", kMessage, nullptr, "die"},
      {"save_complete", kMessage, "save local 0 any 0", "complete"},
      {"shutdown_cancelled", kMessage, "save global 1 none 0", "cancel"},
      {"disconnect", kDisconnect, nullptr, nullptr},
      {"disconnect", kKill, nullptr, nullptr},
  };
  for (const auto &k : cases) {
    SCOPED_TRACE(std::string(k.signal) + " " + std::to_string(k.lead));
    session_.reset();
    session_ = std::make_unique<vorla_test::ManagedSession>();
    ASSERT_TRUE(session_->started());
    VorlaClient *c = vorla_client_new_without_connection();
    bool freed = false;
    g_object_set_data_full(G_OBJECT(c), "test-freed", &freed,
                           [](gpointer f) { *static_cast<bool *>(f) = true; });
    g_signal_connect_swapped(c, k.signal, G_CALLBACK(+[](VorlaClient *client) {
                               gtk_object_destroy(GTK_OBJECT(client));
                               g_object_unref(client);
                             }),
                             c);
    if (k.lead == kConnect) {
      vorla_client_connect(c);
    } else {
      session_->register_client(c);
      if (k.save) {
        sm().send(k.save);
        EXPECT_FALSE(sm().expect("save-done").empty());
      }
      if (k.message) sm().send(k.message);
      if (k.lead == kDisconnect) vorla_client_disconnect(c);
      if (k.lead == kKill) sm().signal(SIGKILL);
    }
    ASSERT_TRUE(vorla_test::run_until([](void *f) { return *static_cast<bool *>(f); }, &freed));
    if (k.lead != kKill) {
      EXPECT_EQ(sm().expect("close"), "close");
    }
    vorla_test::ManagedSession::pump();
  }
}

// The descriptors the process has open.
int open_descriptors() {
  int n = 0;
  if (DIR *d = opendir("/proc/self/fd")) {
    while (readdir(d)) ++n;
    closedir(d);
  }
  return n;
}

// Runs a bounded number of main-loop iterations (a source that stays
// ready does not hang the test); TRUE when nothing is ready after them.
bool main_loop_settles() {
  for (int i = 0; i < 50; ++i) {
    for (int j = 0; j < 20 && g_main_context_iteration(nullptr, FALSE); ++j) {
    }
    g_usleep(2000);
  }
  return !g_main_context_pending(nullptr);
}

// The manager closes the connection instead of answering the client's
// registration: the client stays disconnected, and the connection libICE
// opened for it is closed, its watch gone from the main loop.
TEST_F(SessionClient, ConnectionLostDuringRegistrationIsClosed) {
  sm().send("drop-at-register");
  ASSERT_EQ(sm().expect("ok"), "ok");
  ASSERT_TRUE(main_loop_settles());
  int before = open_descriptors();
  VorlaClient *c = make_client();
  {
    LogCapture log;
    vorla_client_connect(c);
    EXPECT_EQ(log.count(G_LOG_LEVEL_WARNING), 1u);
  }
  EXPECT_EQ(sm().expect("dropped"), "dropped");
  EXPECT_EQ(c->smc_conn, nullptr);
  EXPECT_EQ(c->state, VORLA_CLIENT_DISCONNECTED);
  EXPECT_TRUE(main_loop_settles());
  EXPECT_EQ(open_descriptors(), before);
  EXPECT_TRUE(rec_.events.empty());
  // The manager takes the next client as before.
  session_->register_client(make_client());
}

// A client that asks for an id the manager does not know registers
// again without one and gets a new id: it is neither restarted nor
// answered as one, and its restart command names the new id.
TEST_F(SessionClient, RefusedIdRegistersAfresh) {
  sm().send("refuse-ids");
  ASSERT_EQ(sm().expect("ok"), "ok");
  VorlaClient *c = make_client();
  char *restart[] = {const_cast<char *>("prog"), nullptr};
  vorla_client_set_restart_command(c, 1, restart);
  vorla_client_set_id(c, "1old-id");
  vorla_client_connect(c);
  EXPECT_EQ(sm().expect("register "), "register 1old-id");
  EXPECT_EQ(sm().expect("refused"), "refused");
  EXPECT_EQ(sm().expect("register "), "register -");
  std::string id = sm().expect("registered ").substr(11);
  EXPECT_NE(id, "1old-id");
  ASSERT_NE(c->client_id, nullptr);
  EXPECT_EQ(c->client_id, id);
  EXPECT_STREQ(c->previous_id, "1old-id");
  EXPECT_EQ(c->state, VORLA_CLIENT_REGISTERING);
  EXPECT_EQ(vorla_client_get_flags(c), VORLA_CLIENT_IS_CONNECTED);
  sm().expect("set UserID");
  EXPECT_EQ(sm().property("RestartCommand"),
            Words({"RestartCommand LISTofARRAY8", "prog", "--sm-client-id", id}));
  // The manager's first request of a new client is answered at once.
  sm().send("save local 0 none 0");
  EXPECT_EQ(sm().expect("save-done"), "save-done 1");
  EXPECT_EQ(rec_.events, Words({"connect 0"}));
}

// The manager goes away in the middle of a save: while the client waits
// for its turn to interact, while it interacts, while it waits for the
// second phase, and after a save before a shutdown. The client is told
// once, gives the input back, keeps nothing in the main loop, and a key
// returned afterwards tells nobody.
TEST_F(SessionClient, ManagerGoneInTheMiddleOfASave) {
  enum Stage { kWaitingForTurn, kInteracting, kWaitingForPhase2, kFrozen };
  const struct {
    const char *name;
    Stage stage;
    const char *save;
  } cases[] = {
      {"waiting for its turn", kWaitingForTurn, "save global 1 errors 0"},
      {"interacting", kInteracting, "save both 1 any 1"},
      {"waiting for phase 2", kWaitingForPhase2, "save local 0 none 0"},
      {"frozen", kFrozen, "save global 1 none 1"},
  };
  for (const auto &k : cases) {
    SCOPED_TRACE(k.name);
    session_.reset();
    session_ = std::make_unique<vorla_test::ManagedSession>();
    ASSERT_TRUE(session_->started());
    rec_ = Recorder();
    VorlaClient *c = registered_client();
    rec_.request_phase_2 = k.stage == kWaitingForPhase2;
    gint key = 0;
    if (k.stage == kWaitingForTurn || k.stage == kInteracting)
      g_signal_connect(c, "save_yourself",
                       G_CALLBACK(+[](VorlaClient *client, gint, VorlaSaveStyle, gboolean,
                                      VorlaInteractStyle, gboolean, gint *key) -> gboolean {
                         vorla_client_request_interaction(
                             client, VORLA_DIALOG_ERROR,
                             [](VorlaClient *, gint tag, VorlaDialogType, gpointer key) {
                               *static_cast<gint *>(key) = tag;
                             },
                             key);
                         return TRUE;
                       }),
                       &key);
    sm().send(k.save);
    switch (k.stage) {
      case kWaitingForTurn: EXPECT_EQ(sm().expect("interact-request"), "interact-request 0"); break;
      case kInteracting:
        EXPECT_EQ(sm().expect("interact-request"), "interact-request 0");
        sm().send("interact");
        ASSERT_TRUE(
            vorla_test::run_until([](void *k) { return *static_cast<gint *>(k) != 0; }, &key));
        break;
      case kWaitingForPhase2: EXPECT_EQ(sm().expect("phase2-request"), "phase2-request"); break;
      case kFrozen: EXPECT_EQ(sm().expect("save-done"), "save-done 1"); break;
    }
    ASSERT_TRUE(
        vorla_test::run_until([](void *) { return gtk_grab_get_current() != nullptr; }, nullptr));
    sm().signal(SIGKILL);
    sm().wait_exit(5000);
    ASSERT_TRUE(vorla_test::run_until(
        [](void *p) { return static_cast<VorlaClient *>(p)->state == VORLA_CLIENT_DISCONNECTED; },
        c));
    EXPECT_TRUE(main_loop_settles());
    EXPECT_EQ(c->smc_conn, nullptr);
    EXPECT_EQ(gtk_grab_get_current(), nullptr);
    EXPECT_EQ(c->interaction_keys, nullptr);
    if (key) {
      LogCapture log;
      vorla_interaction_key_return(key, TRUE);
      EXPECT_TRUE(log.records().empty());
    }
    EXPECT_TRUE(main_loop_settles());
    ASSERT_FALSE(rec_.events.empty());
    EXPECT_EQ(rec_.events.back(), "disconnect");
    EXPECT_EQ(std::count(rec_.events.begin(), rec_.events.end(), "disconnect"), 1);
    EXPECT_EQ(c->state, VORLA_CLIENT_DISCONNECTED);
  }
}

// Takes the granted key of an interaction request.
void keep_key(VorlaClient *, gint tag, VorlaDialogType, gpointer key) {
  *static_cast<gint *>(key) = tag;
}

gboolean request_error_turn(VorlaClient *client, gint, VorlaSaveStyle, gboolean, VorlaInteractStyle,
                            gboolean, gint *key) {
  vorla_client_request_interaction(client, VORLA_DIALOG_ERROR, keep_key, key);
  return TRUE;
}

// A shutdown cancelled while the client waits for its turn answers that
// save as failed, once; the turn asked for in the next save is the one the
// manager grants, and that save is answered when its key comes back.
TEST_F(SessionClient, TurnAfterAShutdownCancelledWhileWaitingForIt) {
  VorlaClient *c = registered_client();
  gint key = 0;
  g_signal_connect(c, "save_yourself", G_CALLBACK(request_error_turn), &key);
  sm().send("save global 1 errors 0");
  EXPECT_EQ(sm().expect("interact-request"), "interact-request 0");
  sm().send("cancel");
  EXPECT_EQ(sm().expect("save-done"), "save-done 0");
  EXPECT_EQ(c->interaction_keys, nullptr);
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    key = 0;
    sm().send(round == 0 ? "save local 0 errors 0" : "save both 1 any 0");
    EXPECT_EQ(sm().expect("interact-request"), "interact-request 0");
    sm().settle(100);
    EXPECT_EQ(key, 0);
    EXPECT_TRUE(sm().remaining("save-done").empty());
    sm().send("interact");
    ASSERT_TRUE(vorla_test::run_until([](void *k) { return *static_cast<gint *>(k) != 0; }, &key));
    vorla_interaction_key_return(key, TRUE);
    EXPECT_EQ(sm().expect("interact-done"), round == 0 ? "interact-done 0" : "interact-done 1");
    EXPECT_EQ(sm().expect("save-done"), "save-done 1");
    sm().settle(100);
    EXPECT_TRUE(sm().remaining("save-done").empty());
    EXPECT_TRUE(sm().remaining("interact-done").empty());
  }
  EXPECT_EQ(rec_.events, Words({"save_yourself 1 0 1 1 0", "shutdown_cancelled",
                                "save_yourself 1 1 0 1 0", "save_yourself 1 2 1 2 0"}));
}

// The second phase may ask for a turn as the first may: the save is
// answered, once, after the turn's key comes back.
TEST_F(SessionClient, SecondPhaseAsksForATurn) {
  VorlaClient *c = registered_client();
  rec_.request_phase_2 = true;
  gint key = 0;
  g_signal_connect(c, "save_yourself",
                   G_CALLBACK(+[](VorlaClient *client, gint phase, VorlaSaveStyle s, gboolean sd,
                                  VorlaInteractStyle i, gboolean f, gint *key) -> gboolean {
                     if (phase == 2) request_error_turn(client, phase, s, sd, i, f, key);
                     return TRUE;
                   }),
                   &key);
  sm().send("save both 1 errors 0");
  EXPECT_EQ(sm().expect("phase2-request"), "phase2-request");
  EXPECT_TRUE(sm().remaining("interact-request").empty());
  sm().send("phase2");
  EXPECT_EQ(sm().expect("interact-request"), "interact-request 0");
  sm().settle(100);
  EXPECT_TRUE(sm().remaining("save-done").empty());
  sm().send("interact");
  ASSERT_TRUE(vorla_test::run_until([](void *k) { return *static_cast<gint *>(k) != 0; }, &key));
  EXPECT_EQ(c->state, VORLA_CLIENT_SAVING_PHASE_2);
  vorla_interaction_key_return(key, TRUE);
  EXPECT_EQ(sm().expect("interact-done"), "interact-done 1");
  EXPECT_EQ(sm().expect("save-done"), "save-done 1");
  sm().settle(100);
  EXPECT_TRUE(sm().remaining("save-done").empty());
  EXPECT_EQ(c->state, VORLA_CLIENT_FROZEN);
  EXPECT_EQ(rec_.events, Words({"save_yourself 1 2 1 1 0", "save_yourself 2 2 1 1 0"}));
}

// Words of every kind reach the manager exactly as given: blanks, quotes,
// backslashes, control characters, bytes that are no ASCII and empty words.
TEST_F(SessionClient, PropertyTextsArriveByteForByte) {
  VorlaClient *c = registered_client();
  static char w0[] =
      "/opt/my prog/bin/\xe9"
      "dit\xc3\xa9",
              w1[] = "a \"quoted\" word", w2[] = "it's", w3[] = "", w4[] = "tab\there\nnewline",
              w5[] = "\xff\x01\x7f";
  char *words[] = {w0, w1, w2, w3, w4, w5, nullptr};
  auto esc = [](const char *text) {
    gchar *e = g_strescape(text, nullptr);
    std::string r = e;
    g_free(e);
    return r;
  };
  vorla_client_set_restart_command(c, 6, words);
  vorla_client_set_clone_command(c, 6, words);
  vorla_client_set_discard_command(c, 6, words);
  vorla_client_set_current_directory(c, w0);
  vorla_client_set_program(c, w1);
  vorla_client_set_user_id(c, w5);
  vorla_client_set_environment(c, w1, w4);
  sm().expect("set Environment");
  Words all;
  for (char **w = words + 1; *w; ++w) all.push_back(esc(*w));
  Words restart = {"RestartCommand LISTofARRAY8", esc(w0), "--sm-client-id", id_};
  restart.insert(restart.end(), all.begin(), all.end());
  Words clone = {"CloneCommand LISTofARRAY8", esc(w0)};
  clone.insert(clone.end(), all.begin(), all.end());
  Words discard = {"DiscardCommand LISTofARRAY8", esc(w0)};
  discard.insert(discard.end(), all.begin(), all.end());
  EXPECT_EQ(sm().property("RestartCommand"), restart);
  EXPECT_EQ(sm().property("CloneCommand"), clone);
  EXPECT_EQ(sm().property("DiscardCommand"), discard);
  EXPECT_EQ(sm().property("CurrentDirectory"), Words({"CurrentDirectory ARRAY8", esc(w0)}));
  EXPECT_EQ(sm().property("Program"), Words({"Program ARRAY8", esc(w1)}));
  EXPECT_EQ(sm().property("UserID"), Words({"UserID ARRAY8", esc(w5)}));
  EXPECT_EQ(sm().property("Environment"), Words({"Environment LISTofARRAY8", esc(w1), esc(w4)}));
}

// A "die" handler that runs a main loop of its own (a last dialog, say)
// after the connection ended, the manager gone or the handler having
// disconnected the client itself: the message being handled outside that
// loop ends without touching the closed connection, and the connection
// keeps nothing ready in the loop meanwhile.
TEST_F(SessionClient, ConnectionEndedWhileADieHandlerRunsAMainLoop) {
  for (bool killed : {true, false}) {
    SCOPED_TRACE(killed ? "manager killed" : "client disconnected");
    session_.reset();
    session_ = std::make_unique<vorla_test::ManagedSession>();
    ASSERT_TRUE(session_->started());
    rec_ = Recorder();
    VorlaClient *c = registered_client();
    struct Seen {
      TestSessionManager *sm;
      bool killed;
      bool settled = false;
    } seen{&sm(), killed};
    g_signal_connect(
        c, "die", G_CALLBACK(+[](VorlaClient *client, Seen *seen) {
          if (seen->killed) {
            seen->sm->signal(SIGKILL);
            seen->sm->wait_exit(5000);
          } else {
            vorla_client_disconnect(client);
            seen->sm->expect("close");
          }
          vorla_test::run_until(
              [](void *p) { return static_cast<VorlaClient *>(p)->smc_conn == nullptr; }, client);
          seen->settled = main_loop_settles();
        }),
        &seen);
    sm().send("die");
    ASSERT_TRUE(vorla_test::run_until(
        [](void *p) { return static_cast<VorlaClient *>(p)->state == VORLA_CLIENT_DISCONNECTED; },
        c));
    EXPECT_TRUE(seen.settled);
    EXPECT_TRUE(main_loop_settles());
    EXPECT_EQ(rec_.events, Words({"die", "disconnect"}));
  }
}

TEST_F(SessionClient, CancelledShutdownAnswersAWaitingSaveAsFailed) {
  VorlaClient *c = registered_client();
  rec_.request_phase_2 = true;
  sm().send("save global 1 none 0");
  sm().expect("phase2-request");
  sm().send("cancel");
  EXPECT_EQ(sm().expect("save-done"), "save-done 0");
  EXPECT_EQ(c->state, VORLA_CLIENT_IDLE);
}

TEST_F(SessionClient, SaveCompleteMakesTheClientIdle) {
  VorlaClient *c = registered_client();
  sm().send("save local 0 any 0");
  sm().expect("save-done");
  sm().send("complete");
  ASSERT_TRUE(vorla_test::run_until(
      [](void *p) {
        return !static_cast<Recorder *>(p)->events.empty() &&
               static_cast<Recorder *>(p)->events.back() == "save_complete";
      },
      &rec_));
  EXPECT_EQ(c->state, VORLA_CLIENT_IDLE);
}

TEST_F(SessionClient, DieDisconnectsAndTheProcessGoesOn) {
  VorlaClient *c = registered_client();
  sm().send("die");
  EXPECT_EQ(sm().expect("close"), "close");
  EXPECT_EQ(rec_.events, Words({"die", "disconnect"}));
  EXPECT_EQ(c->state, VORLA_CLIENT_DISCONNECTED);
  EXPECT_EQ(vorla_client_get_flags(c), 0);
}

TEST_F(SessionClient, KilledManagerGivesOneDisconnect) {
  VorlaClient *c = registered_client();
  sm().signal(SIGKILL);
  sm().wait_exit(5000);
  ASSERT_TRUE(vorla_test::run_until(
      [](void *p) { return static_cast<VorlaClient *>(p)->state == VORLA_CLIENT_DISCONNECTED; },
      c));
  EXPECT_EQ(c->smc_conn, nullptr);
  // The hang-up is served once: nothing stays ready in the loop.
  for (int i = 0; i < 20; ++i) {
    vorla_test::ManagedSession::pump();
    g_usleep(5000);
  }
  EXPECT_FALSE(g_main_context_pending(nullptr));
  EXPECT_EQ(rec_.events, Words({"disconnect"}));
}

// A manager gone while the main loop has not yet heard of it: what the
// client sends next meets a closed socket, which must not end the
// application (SIGPIPE at its default, as in an application); the client
// is disconnected once and the application runs on.
TEST_F(SessionClient, SendingToAGoneManagerIsNoSigpipeDeath) {
  struct sigaction dfl = {}, previous = {};
  dfl.sa_handler = SIG_DFL;
  sigaction(SIGPIPE, &dfl, &previous);
  VorlaClient *c = registered_client();
  sm().signal(SIGKILL);
  g_usleep(200000);  // it is gone; the main loop does not run meanwhile
  vorla_client_set_priority(c, 10);
  vorla_client_set_priority(c, 20);
  EXPECT_TRUE(vorla_test::run_until(
      [](void *p) { return static_cast<VorlaClient *>(p)->state == VORLA_CLIENT_DISCONNECTED; },
      c));
  EXPECT_EQ(c->smc_conn, nullptr);
  EXPECT_EQ(rec_.events, Words({"disconnect"}));
  sigaction(SIGPIPE, &previous, nullptr);
}

// During a save the client holds GTK's grab until the manager says the
// save is over; a connection that ends first gives the input back, for a
// client made by the application as for the master client, and also when
// a modal window of the application holds GTK's grab above the save's:
// once that window lets go, the input is the application's again.
TEST_F(SessionClient, LostManagerGivesTheInputBack) {
  struct Case {
    bool killed;
    bool modal;
  } cases[] = {{false, false}, {true, false}, {false, true}, {true, true}};
  bool first = true;
  for (const Case &k : cases) {
    SCOPED_TRACE(std::string("killed ") + (k.killed ? "1" : "0") + " modal " +
                 (k.modal ? "1" : "0"));
    if (!first) {
      session_.reset();
      session_ = std::make_unique<vorla_test::ManagedSession>();
      ASSERT_TRUE(session_->started());
    }
    first = false;
    VorlaClient *c = registered_client();
    ASSERT_EQ(gtk_grab_get_current(), nullptr);
    sm().send("save local 0 none 0");
    EXPECT_EQ(sm().expect("save-done"), "save-done 1");
    GtkWidget *save_grab = gtk_grab_get_current();
    EXPECT_NE(save_grab, nullptr);
    GtkWidget *modal = k.modal ? gtk_window_new(GTK_WINDOW_TOPLEVEL) : nullptr;
    if (modal) gtk_grab_add(modal);
    if (k.killed) {
      sm().signal(SIGKILL);
      sm().wait_exit(5000);
      ASSERT_TRUE(vorla_test::run_until(
          [](void *p) { return static_cast<VorlaClient *>(p)->state == VORLA_CLIENT_DISCONNECTED; },
          c));
    } else {
      vorla_client_disconnect(c);
    }
    if (modal) {
      EXPECT_EQ(gtk_grab_get_current(), modal);
      gtk_grab_remove(modal);
    }
    EXPECT_EQ(gtk_grab_get_current(), nullptr);
    // Left to the next case: the input given back, the window gone.
    if (save_grab) gtk_grab_remove(save_grab);
    if (modal) gtk_widget_destroy(modal);
  }
}

// A shown window that holds the pointer grab for the next 400 ms; NULL
// when the grab fails.
GtkWidget *grab_pointer_briefly() {
  GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  vorla_test::show_and_wait(window);
  if (gdk_pointer_grab(window->window, FALSE, GDK_BUTTON_PRESS_MASK, nullptr, nullptr,
                       GDK_CURRENT_TIME) != GDK_GRAB_SUCCESS) {
    gtk_widget_destroy(window);
    return nullptr;
  }
  g_timeout_add(
      400,
      [](gpointer) -> gboolean {
        gdk_pointer_ungrab(GDK_CURRENT_TIME);
        return FALSE;
      },
      nullptr);
  return window;
}

TEST_F(SessionClient, SaveWaitsForTheApplicationsPointerGrab) {
  VorlaClient *c = registered_client();
  // Two requests arrive while the grab lasts; the grab ends a little later.
  GtkWidget *window = grab_pointer_briefly();
  ASSERT_NE(window, nullptr);
  gint64 start = g_get_monotonic_time();
  sm().send("save local 0 none 0");
  sm().send("save local 0 none 0");
  EXPECT_EQ(sm().expect("save-done"), "save-done 1");
  EXPECT_GE(g_get_monotonic_time() - start, 350 * 1000);
  sm().settle(300);
  EXPECT_TRUE(sm().remaining("save-done").empty());
  EXPECT_EQ(rec_.events, Words({"save_yourself 1 1 0 0 0"}));
  EXPECT_EQ(c->state, VORLA_CLIENT_IDLE);
  gtk_widget_destroy(window);
}

// The application's grab may be on another of its displays: the save
// waits for it there too, and past the wait ends it there, so that the
// user can answer the manager's questions on that display.
TEST_F(SessionClient, SaveWaitsForAndEndsAGrabOnAnotherDisplay) {
  VorlaClient *c = registered_client();
  GdkScreen *screen = vorla_test::second_display_screen();
  GdkDisplay *display = gdk_screen_get_display(screen);
  GtkWidget *window = vorla_test::window_on(screen);
  vorla_test::show_and_wait(window);
  ASSERT_EQ(gdk_pointer_grab(window->window, FALSE, GDK_BUTTON_PRESS_MASK, nullptr, nullptr,
                             GDK_CURRENT_TIME),
            GDK_GRAB_SUCCESS);
  ASSERT_FALSE(vorla_test::pointer_free(display));
  gint64 start = g_get_monotonic_time();
  sm().send("save local 0 none 0");
  EXPECT_EQ(sm().expect("save-done", 8000), "save-done 1");
  EXPECT_GE(g_get_monotonic_time() - start, 3900 * 1000);
  EXPECT_TRUE(vorla_test::pointer_free(display));
  EXPECT_EQ(rec_.events, Words({"save_yourself 1 1 0 0 0"}));
  EXPECT_EQ(c->state, VORLA_CLIENT_IDLE);
  gtk_widget_destroy(window);
}

// The deepest dispatch of the main loop a save handler ran in.
gboolean note_dispatch_depth(VorlaClient *, gint, VorlaSaveStyle, gboolean, VorlaInteractStyle,
                             gboolean, gint *deepest) {
  *deepest = std::max(*deepest, g_main_depth());
  return TRUE;
}

// Requests that the manager sends while a save waits for the grab are
// served from the main loop as it runs, not each in a wait nested inside
// the one before: the manager decides how many come, and every nested
// wait takes stack.
TEST_F(SessionClient, RequestsDuringTheGrabWaitDoNotNest) {
  VorlaClient *c = registered_client(false);
  gint deepest = 0;
  gtk_signal_connect(GTK_OBJECT(c), "save_yourself", GTK_SIGNAL_FUNC(note_dispatch_depth),
                     &deepest);
  GtkWidget *window = grab_pointer_briefly();
  ASSERT_NE(window, nullptr);
  // Sent while the main loop runs here, one every 5 ms for the first
  // 200 ms of the grab.
  std::thread manager([this] {
    for (int i = 0; i < 40; ++i) {
      sm().send("save local 0 none 0");
      g_usleep(5000);
    }
  });
  EXPECT_EQ(sm().expect("save-done"), "save-done 1");
  manager.join();
  sm().settle(300);
  EXPECT_TRUE(sm().remaining("save-done").empty());
  EXPECT_LE(deepest, 2) << "the save ran in a main loop nested " << deepest << " deep";
  EXPECT_EQ(c->state, VORLA_CLIENT_IDLE);
  gtk_widget_destroy(window);
}

// The manager's messages are served while a save waits for the grab; one
// that ends the connection meanwhile leaves the save with nothing to do.
TEST_F(SessionClient, ConnectionClosedWhileASaveWaitsForTheGrab) {
  VorlaClient *c = registered_client();
  GtkWidget *window = grab_pointer_briefly();
  ASSERT_NE(window, nullptr);
  sm().send("save local 0 none 0");
  sm().send("die");
  EXPECT_EQ(sm().expect("close"), "close");
  ASSERT_TRUE(vorla_test::run_until([](void *) { return !gdk_pointer_is_grabbed(); }, nullptr));
  vorla_test::ManagedSession::pump();
  EXPECT_EQ(rec_.events, Words({"die", "disconnect"}));
  EXPECT_EQ(c->state, VORLA_CLIENT_DISCONNECTED);
  EXPECT_EQ(gtk_grab_get_current(), nullptr);
  gtk_widget_destroy(window);
}

TEST_F(SessionClient, PropertySettersSendWhileConnected) {
  VorlaClient *c = registered_client();
  vorla_client_set_priority(c, 150);
  sm().expect("set _VSM_Priority");
  EXPECT_EQ(sm().property("_VSM_Priority"), Words({"_VSM_Priority CARD8", "99"}));

  char *discard[] = {const_cast<char *>("rm"), nullptr};
  vorla_client_set_discard_command(c, 1, discard);
  sm().expect("set DiscardCommand");
  vorla_client_set_discard_command(c, 0, nullptr);
  EXPECT_EQ(sm().expect("delete "), "delete DiscardCommand");
  EXPECT_EQ(c->discard_command, nullptr);
  // A NULL command with a count is refused by the setter called, which
  // the message names, and the command stays.
  vorla_client_set_resign_command(c, 1, discard);
  const struct {
    const char *name;
    void (*set)(VorlaClient *, gint, gchar **);
  } setters[] = {{"vorla_client_set_discard_command", vorla_client_set_discard_command},
                 {"vorla_client_set_resign_command", vorla_client_set_resign_command},
                 {"vorla_client_set_shutdown_command", vorla_client_set_shutdown_command}};
  for (const auto &setter : setters) {
    LogCapture log;
    setter.set(c, 2, nullptr);
    EXPECT_TRUE(log.contains(std::string("(") + setter.name + "): assertion `argc == 0' failed."))
        << setter.name;
  }
  EXPECT_STREQ(c->resign_command[0], "rm");

  vorla_client_set_environment(c, "A", "1");
  vorla_client_set_environment(c, "A", nullptr);
  sm().expect("set Environment");
  sm().expect("set Environment");
  EXPECT_EQ(sm().property("Environment"), Words({"Environment LISTofARRAY8"}));

  vorla_client_set_current_directory(c, nullptr);
  EXPECT_EQ(sm().expect("delete "), "delete CurrentDirectory");

  vorla_client_set_process_id(c, 4242);
  vorla_client_set_user_id(c, "someone");
  sm().expect("set UserID");
  EXPECT_EQ(sm().property("ProcessID"), Words({"ProcessID ARRAY8", "4242"}));
  EXPECT_EQ(sm().property("UserID"), Words({"UserID ARRAY8", "someone"}));

  char *clone[] = {const_cast<char *>("clone-me"), nullptr};
  vorla_client_set_clone_command(c, 1, clone);
  sm().expect("set CloneCommand");
  EXPECT_EQ(sm().property("CloneCommand"), Words({"CloneCommand LISTofARRAY8", "clone-me"}));
}

// A clone command of no words is no command: as after clearing it, the
// manager is given the clone command made from the restart command, not
// left with the one the application replaced.
TEST_F(SessionClient, ACloneCommandOfNoWordsIsClonedFromTheRestartCommand) {
  VorlaClient *c = registered_client();
  char *restart[] = {const_cast<char *>("prog"), nullptr};
  vorla_client_set_restart_command(c, 1, restart);
  sm().expect("set RestartCommand");
  Words from_restart = {"CloneCommand LISTofARRAY8", "prog"};
  if (c->config_prefix) {
    from_restart.push_back("--sm-config-prefix");
    from_restart.push_back(c->config_prefix);
  }
  char *clone[] = {const_cast<char *>("clone-me"), nullptr};
  for (gchar **cleared : {static_cast<gchar **>(nullptr), clone}) {
    vorla_client_set_clone_command(c, 1, clone);
    ASSERT_EQ(sm().expect("set CloneCommand"), "set CloneCommand");
    vorla_client_set_clone_command(c, 0, cleared);
    EXPECT_EQ(sm().expect("set CloneCommand", 1000), "set CloneCommand") << (cleared != nullptr);
    EXPECT_EQ(sm().property("CloneCommand"), from_restart) << (cleared != nullptr);
  }
}

TEST_F(SessionClient, ChecksRefuseCallsOutOfTurn) {
  VorlaClient *c = registered_client();
  LogCapture log;
  vorla_client_set_id(c, "other");
  EXPECT_TRUE(log.contains("assertion `!VORLA_CLIENT_CONNECTED (client)' failed"));
  vorla_client_request_phase_2(c);
  EXPECT_TRUE(log.contains("assertion `client->state == VORLA_CLIENT_SAVING_PHASE_1' failed"));
  EXPECT_FALSE(c->save_phase_2_requested);
  vorla_client_connect(nullptr);
  EXPECT_TRUE(log.contains("vorla_client_connect): assertion `client != NULL' failed"));
  GtkObject *stranger = GTK_OBJECT(g_object_ref_sink(gtk_adjustment_new(0, 0, 1, 1, 1, 1)));
  vorla_client_flush(reinterpret_cast<VorlaClient *>(stranger));
  g_object_unref(stranger);
  EXPECT_TRUE(log.contains("assertion `VORLA_IS_CLIENT (client)' failed"));
  EXPECT_EQ(log.count(G_LOG_LEVEL_CRITICAL), 4u);
}

TEST(SessionClientDeath, RestartStyleOutOfRangeIsImpossible) {
  EXPECT_DEATH(
      {
        VorlaClient *c = vorla_client_new_without_connection();
        vorla_client_set_restart_style(c, static_cast<VorlaRestartStyle>(4));
      },
      "should not be reached");
}

TEST(SessionClientAlone, WithoutSessionManagerNothingConnects) {
  unsetenv("SESSION_MANAGER");
  VorlaClient *c = vorla_client_new();
  EXPECT_EQ(c->smc_conn, nullptr);
  EXPECT_EQ(vorla_client_get_flags(c), 0);
  EXPECT_EQ(c->state, VORLA_CLIENT_DISCONNECTED);
  // -1, never set (read through its bits: the enumeration has no -1).
  int style;
  memcpy(&style, &c->restart_style, sizeof style);
  EXPECT_EQ(style, -1);
  EXPECT_EQ(c->process_id, getpid());
  gtk_object_destroy(GTK_OBJECT(c));
  g_object_unref(c);
}

// The setters of the command vectors, with the field each sets.
struct VectorCase {
  const char *name;
  gchar ***field;
  void (*set)(VorlaClient *, gint, gchar **);
};
std::vector<VectorCase> vector_setters(VorlaClient *c) {
  return {
      {"restart", &c->restart_command, vorla_client_set_restart_command},
      {"clone", &c->clone_command, vorla_client_set_clone_command},
      {"discard", &c->discard_command, vorla_client_set_discard_command},
      {"resign", &c->resign_command, vorla_client_set_resign_command},
      {"shutdown", &c->shutdown_command, vorla_client_set_shutdown_command},
  };
}

// A setter given the client's own value, as its getter or field hands it
// out, keeps that value.
TEST(SessionClientAlone, SettersTakeTheClientsOwnValue) {
  VorlaClient *c = vorla_client_new_without_connection();
  const char *text = "a value long enough to be worth reusing";
  struct StringCase {
    const char *name;
    gchar **field;
    void (*set)(VorlaClient *, const gchar *);
  } strings[] = {
      {"id", &c->client_id, vorla_client_set_id},
      {"directory", &c->current_directory, vorla_client_set_current_directory},
      {"program", &c->program, vorla_client_set_program},
      {"user", &c->user_id, vorla_client_set_user_id},
      {"global prefix", &c->global_config_prefix, vorla_client_set_global_config_prefix},
  };
  for (const StringCase &sc : strings) {
    sc.set(c, text);
    sc.set(c, *sc.field);
    EXPECT_STREQ(*sc.field, text) << sc.name;
  }
  char *words[] = {const_cast<char *>("/usr/bin/a-program-with-a-long-name"),
                   const_cast<char *>("--an-option-long-enough-as-well"), nullptr};
  const std::vector<VectorCase> vectors = vector_setters(c);
  for (const VectorCase &vc : vectors) {
    vc.set(c, 2, words);
    vc.set(c, 2, *vc.field);
    ASSERT_NE(*vc.field, nullptr) << vc.name;
    EXPECT_STREQ((*vc.field)[0], words[0]) << vc.name;
    EXPECT_STREQ((*vc.field)[1], words[1]) << vc.name;
    EXPECT_EQ((*vc.field)[2], nullptr) << vc.name;
  }
  gtk_object_destroy(GTK_OBJECT(c));
  g_object_unref(c);
}

// A command vector with a negative count has no words to copy: each
// setter refuses it and keeps the command it had.
TEST(SessionClientAlone, CommandsWithANegativeCountAreRefused) {
  VorlaClient *c = vorla_client_new_without_connection();
  char *words[] = {const_cast<char *>("/usr/bin/program"), const_cast<char *>("--option"), nullptr};
  const std::vector<VectorCase> vectors = vector_setters(c);
  for (const VectorCase &vc : vectors) {
    vc.set(c, 2, words);
    for (gint argc : {-1, -2, G_MININT}) {
      LogCapture log;
      vc.set(c, argc, words);
      EXPECT_TRUE(log.contains("assertion `argc >= 0' failed.")) << vc.name << " " << argc;
      ASSERT_NE(*vc.field, nullptr) << vc.name << " " << argc;
      EXPECT_STREQ((*vc.field)[1], words[1]) << vc.name << " " << argc;
      EXPECT_EQ((*vc.field)[2], nullptr) << vc.name << " " << argc;
    }
  }
  gtk_object_destroy(GTK_OBJECT(c));
  g_object_unref(c);
}

TEST(SessionClientAlone, ClonedClientIsGone) {
  LogCapture log;
  EXPECT_EQ(vorla_cloned_client(), nullptr);
  ASSERT_EQ(log.count(G_LOG_LEVEL_WARNING), 1u);
  EXPECT_EQ(log.records()[0].message,
            "'vorla_cloned_client' is not working as expected anymore.\n");
}

TEST(SessionClientAlone, UnreachableManagerLeavesTheClientDisconnected) {
  vorla_test::ScratchHome home;
  unsetenv("ICEAUTHORITY");
  vorla_ice_init();
  setenv("SESSION_MANAGER", "local/nowhere:/nonexistent/socket", 1);
  VorlaClient *c = vorla_client_new_without_connection();
  {
    LogCapture log;
    vorla_client_connect(c);
    ASSERT_EQ(log.count(G_LOG_LEVEL_WARNING), 1u);
    EXPECT_EQ(log.records()[0].domain, "VorlaUI");
    EXPECT_EQ(log.records()[0].message.rfind("While connecting to session manager:\n", 0), 0u);
    EXPECT_EQ(log.records()[0].message.back(), '.');
  }
  EXPECT_EQ(c->smc_conn, nullptr);
  EXPECT_EQ(c->state, VORLA_CLIENT_DISCONNECTED);
  unsetenv("SESSION_MANAGER");
  gtk_object_destroy(GTK_OBJECT(c));
  g_object_unref(c);
}

// The test session manager takes only clients with the cookie of its own
// ICE authority, which only its user can read, makes no socket file anyone
// may write to, and leaves nothing behind, not even when it is killed.
TEST(SessionClientAlone, TestManagerWantsItsCookieAndLeavesNothingBehind) {
  ScratchHome home;
  unsetenv("ICEAUTHORITY");
  vorla_ice_init();
  auto pump = [] {
    while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
  };
  for (bool killed : {false, true}) {
    std::string socket_file, authority, folder;
    {
      TestSessionManager sm(pump);
      ASSERT_FALSE(sm.address().empty());
      socket_file = "/tmp/.ICE-unix/" + std::to_string(sm.pid());
      authority = sm.authority();
      folder = authority.substr(0, authority.rfind('/'));
      struct stat st;
      EXPECT_NE(stat(socket_file.c_str(), &st), 0) << socket_file;
      ASSERT_EQ(stat(authority.c_str(), &st), 0) << authority;
      EXPECT_EQ(st.st_mode & 0777, 0600u);
      ASSERT_EQ(stat(folder.c_str(), &st), 0);
      EXPECT_EQ(st.st_mode & 0777, 0700u);
      EXPECT_EQ(getenv("ICEAUTHORITY"), authority);

      setenv("SESSION_MANAGER", sm.address().c_str(), 1);
      {
        // Without the cookie the manager turns the client away.
        setenv("ICEAUTHORITY", (home.path() + "/no-authority").c_str(), 1);
        VorlaClient *stranger = vorla_client_new_without_connection();
        LogCapture log;
        vorla_client_connect(stranger);
        EXPECT_EQ(stranger->smc_conn, nullptr);
        EXPECT_EQ(log.count(G_LOG_LEVEL_WARNING), 1u);
        gtk_object_destroy(GTK_OBJECT(stranger));
        g_object_unref(stranger);
      }
      setenv("ICEAUTHORITY", authority.c_str(), 1);
      VorlaClient *c = vorla_client_new_without_connection();
      vorla_client_connect(c);
      EXPECT_NE(c->smc_conn, nullptr);
      EXPECT_FALSE(sm.expect("registered ").empty());
      if (killed) sm.signal(SIGKILL);
      gtk_object_destroy(GTK_OBJECT(c));
      g_object_unref(c);
      unsetenv("SESSION_MANAGER");
    }
    struct stat st;
    EXPECT_NE(stat(socket_file.c_str(), &st), 0) << socket_file << " killed " << killed;
    EXPECT_NE(stat(authority.c_str(), &st), 0) << authority << " killed " << killed;
    EXPECT_NE(stat(folder.c_str(), &st), 0) << folder << " killed " << killed;
    EXPECT_EQ(getenv("ICEAUTHORITY"), nullptr);
  }
}

TEST(SessionClientAlone, ConfigPrefixesFollowTheProgram) {
  VorlaClient *c = vorla_client_new_without_connection();
  vorla_client_set_program(c, "/usr/bin/editor");
  EXPECT_STREQ(vorla_client_get_global_config_prefix(c), "/editor/");
  EXPECT_STREQ(vorla_client_get_config_prefix(c), "/editor/");
  vorla_client_set_program(c, "viewer");
  EXPECT_EQ(c->config_prefix, nullptr);
  EXPECT_STREQ(vorla_client_get_global_config_prefix(c), "/viewer/");
  vorla_client_set_global_config_prefix(c, "/custom/");
  EXPECT_STREQ(vorla_client_get_global_config_prefix(c), "/custom/");
  // Without a master client the process default serves.
  std::string fallback = std::string("/") + program_invocation_short_name + "/";
  EXPECT_EQ(vorla_client_get_config_prefix(nullptr), fallback);
  gtk_object_destroy(GTK_OBJECT(c));
  g_object_unref(c);
}

}  // namespace
