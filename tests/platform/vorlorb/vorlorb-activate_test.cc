// Activation inside the calling process: a shlib server runs from the
// library its description names, and from no other.

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <string>

#include "orbitgtk.h"
#include "test-support.h"
#include "vorla-factory.hh"
#include "vorlorb.h"

namespace {

#define VORLA_VOAD_PLUGIN VORLA_BINARY_DIR "/tests/platform/vorlorb/vorla-test-voad-plugin.so"

TEST(ShlibActivation, RunsOnlyTheLibraryTheDescriptionNames) {
  // The plugin is in the process's global scope, as a library that the
  // program links is.
  void *library = dlopen(VORLA_VOAD_PLUGIN, RTLD_NOW | RTLD_GLOBAL);
  ASSERT_NE(library, nullptr) << dlerror();
  int argc = 1;
  char name[] = "vorlorb-activate-test";
  char *argv[] = {name, nullptr};
  CORBA::Environment ev;
  ASSERT_FALSE(CORBA::is_nil(vorlorb_CORBA_init(&argc, argv, VORLORB_INIT_NO_FILE_COOKIE, &ev)));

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

}  // namespace
