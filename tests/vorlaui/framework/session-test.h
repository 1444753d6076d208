// What the tests of the session client in the test process share: the
// test session manager for one test, named by SESSION_MANAGER while it
// runs (the client is served while the test waits for the manager's
// lines), and the clients the test made, destroyed before it ends.
// Include it in one file of a test program.
#ifndef VORLA_SESSION_TEST_H
#define VORLA_SESSION_TEST_H

#include <gtest/gtest.h>
#include <stdlib.h>

#include <memory>
#include <string>
#include <vector>

#include "session-peers.h"
#include "vorla-client.h"

// libSM keeps the record of a requested second save phase, and of a
// requested interaction, until the phase or the turn comes; a shutdown
// cancelled meanwhile leaves it behind, and libSM frees it nowhere else.
// Only the leak checker of the sanitizer build reads this.
extern "C" __attribute__((visibility("default"))) const char *__lsan_default_suppressions() {
  return "leak:SmcRequestSaveYourselfPhase2\nleak:SmcInteractRequest\n";
}

namespace vorla_test {

class ManagedSession {
 public:
  ManagedSession() {
    unsetenv("ICEAUTHORITY");
    sm_ = std::make_unique<TestSessionManager>(pump);
    if (!sm_->address().empty()) setenv("SESSION_MANAGER", sm_->address().c_str(), 1);
  }
  ~ManagedSession() {
    for (VorlaClient *c : clients_) {
      gtk_object_destroy(GTK_OBJECT(c));
      g_object_unref(c);
    }
    unsetenv("SESSION_MANAGER");
  }
  ManagedSession(const ManagedSession &) = delete;
  ManagedSession &operator=(const ManagedSession &) = delete;

  bool started() const { return !sm_->address().empty(); }
  TestSessionManager &sm() { return *sm_; }

  // A client that is not connected yet.
  VorlaClient *new_client() {
    VorlaClient *c = vorla_client_new_without_connection();
    clients_.push_back(c);
    return c;
  }
  // Connects the client and lets it answer the manager's first request;
  // returns the id the manager gave it.
  std::string register_client(VorlaClient *c) {
    vorla_client_connect(c);
    std::string id = sm().expect("registered ").substr(11);
    sm().expect("set UserID");
    sm().send("save local 0 none 0");
    EXPECT_EQ(sm().expect("save-done"), "save-done 1");
    return id;
  }

  // A "save_yourself" handler that destroys its client and drops the
  // reference the client was kept by.
  static gboolean release_on_save(VorlaClient *client, gint, VorlaSaveStyle, gboolean,
                                  VorlaInteractStyle, gboolean, gpointer) {
    gtk_object_destroy(GTK_OBJECT(client));
    g_object_unref(client);
    return TRUE;
  }

  static void pump() {
    while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
  }

 private:
  std::unique_ptr<TestSessionManager> sm_;
  std::vector<VorlaClient *> clients_;
};

}  // namespace vorla_test

#endif
