// Activation inside the calling process: a shlib server runs from the
// library its description names, and from no other; an exe server is a
// real program started by the calling process.

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <string>

#include "child-signals-test.h"
#include "orbitgtk.h"
#include "test-support.h"
#include "voad-fixture.h"
#include "vorla-factory.hh"
#include "vorlorb.h"

namespace {

#define VORLA_VOAD_PLUGIN VORLA_VOAD_PEERS "vorla-test-voad-plugin.so"

// The process's ORB, started on the first call.
bool orb_started() {
  if (!CORBA::is_nil(vorla_CORBA_ORB())) return true;
  int argc = 1;
  char name[] = "vorlorb-activate-test";
  char *argv[] = {name, nullptr};
  CORBA::Environment ev;
  return !CORBA::is_nil(vorlorb_CORBA_init(&argc, argv, VORLORB_INIT_NO_FILE_COOKIE, &ev));
}

TEST(ShlibActivation, RunsOnlyTheLibraryTheDescriptionNames) {
  // The plugin is in the process's global scope, as a library that the
  // program links is.
  void *library = dlopen(VORLA_VOAD_PLUGIN, RTLD_NOW | RTLD_GLOBAL);
  ASSERT_NE(library, nullptr) << dlerror();
  ASSERT_TRUE(orb_started());

  char repo_id[] = "IDL:T/Plugin:1.0";
  char *repo_ids[] = {repo_id, nullptr};
  char server_id[] = "test-plugin", empty[] = "", path[] = VORLA_VOAD_PLUGIN;
  struct Case {
    char *location;
    bool made;
    const char *log;
  } cases[] = {
      {path, true, nullptr},
      // dlopen takes an empty name for the program itself, whose global
      // scope holds the plugin.
      {empty, false, "the server test-plugin names no library"},
      {nullptr, false, "entry->location_info != NULL"},
  };
  for (const Case &c : cases) {
    VoadServerEntry entry = {VOAD_SERVER_SHLIB, 0, repo_ids, server_id, empty, c.location};
    vorla_test::LogCapture log;
    CORBA::Object_var made = vorlorb_server_activate(&entry, VOAD_ACTIVATE_SHLIB, nullptr);
    EXPECT_EQ(!CORBA::is_nil(made), c.made) << (c.location ? c.location : "NULL");
    if (c.made) {
      VORLA::GenericFactory_var factory = VORLA::GenericFactory::_narrow(made);
      EXPECT_TRUE(factory->supports("yes"));
    }
    if (c.log) {
      EXPECT_TRUE(log.contains(c.log)) << (c.location ? c.location : "NULL");
    }
  }
}

// The server's command here is a shell that writes the signal state it
// began with and ends without a reference.
TEST(ExeActivation, TheServerTakesNoneOfTheApplicationsSignalState) {
  ASSERT_TRUE(orb_started());
  vorla_test::ScratchHome home;
  std::string out = home.path() + "/state";
  std::string command = std::string("sh -c '") + vorla_test::print_own_signal_state() + " > " +
                        out + ".tmp; mv " + out + ".tmp " + out + "'";
  char repo_id[] = "IDL:T/Exe:1.0";
  char *repo_ids[] = {repo_id, nullptr};
  char server_id[] = "test-state", empty[] = "";
  VoadServerEntry entry = {VOAD_SERVER_EXE, 0, repo_ids, server_id, empty, &command[0]};
  {
    vorla_test::LogCapture log;
    vorla_test::BlockedAndIgnoredSignals held;
    CORBA::Object_var made = vorlorb_server_activate(&entry, 0, nullptr);
    EXPECT_TRUE(CORBA::is_nil(made));
    EXPECT_TRUE(log.contains("the server test-state printed no reference"));
  }
  for (int i = 0; i < 500 && !g_file_test(out.c_str(), G_FILE_TEST_EXISTS); ++i) g_usleep(10000);
  vorla_test::expect_neither_blocked_nor_ignored(vorla_test::read_file(out));
}

}  // namespace
