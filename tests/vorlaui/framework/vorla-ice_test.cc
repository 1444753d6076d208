// The ICE connection watch: an application's own I/O error handler,
// installed before the watch, is still called when the session manager
// goes away, and the process lives on. Its own program, since the watch is
// installed once per process.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <X11/ICE/ICElib.h>

#include "session-peers.h"
#include "vorla-client.h"
#include "vorla-ice.h"
#include "vorla-lib.h"
#include "x-test.h"

namespace {

int own_handler_calls = 0;
void own_handler(IceConn) { ++own_handler_calls; }

int disconnects = 0;
void on_disconnect(VorlaClient *, gpointer) { ++disconnects; }

void pump() {
  while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
}

TEST(IceWatch, ApplicationHandlerStillRunsWhenTheManagerDies) {
  vorla_test::ScratchHome home;
  unsetenv("ICEAUTHORITY");
  vorla_lib_init("ice-test", "1.0");
  IceSetIOErrorHandler(own_handler);
  vorla_ice_init();
  vorla_ice_init();

  vorla_test::TestSessionManager sm(pump);
  ASSERT_FALSE(sm.address().empty());
  setenv("SESSION_MANAGER", sm.address().c_str(), 1);
  VorlaClient *client = vorla_client_new_without_connection();
  gtk_signal_connect(GTK_OBJECT(client), "disconnect", GTK_SIGNAL_FUNC(on_disconnect), nullptr);
  vorla_client_connect(client);
  sm.expect("set UserID");
  ASSERT_NE(client->smc_conn, nullptr);

  sm.signal(SIGKILL);
  sm.wait_exit(5000);
  ASSERT_TRUE(vorla_test::run_until(
      [](void *c) { return static_cast<VorlaClient *>(c)->smc_conn == nullptr; }, client));
  for (int i = 0; i < 20; ++i) {
    pump();
    g_usleep(5000);
  }
  EXPECT_EQ(disconnects, 1);
  EXPECT_GE(own_handler_calls, 1);
  EXPECT_EQ(client->state, VORLA_CLIENT_DISCONNECTED);
  unsetenv("SESSION_MANAGER");
  gtk_object_destroy(GTK_OBJECT(client));
  g_object_unref(client);
}

}  // namespace
