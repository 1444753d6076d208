// The fixture of the user-interface library's widget tests: a scratch home
// and a fresh configuration store, with the library's types registered;
// and the widget helpers. Include it in one file of a test program.
#ifndef VORLA_WIDGET_TEST_H
#define VORLA_WIDGET_TEST_H

#include <gtest/gtest.h>

#include "test-support.h"
#include "vorla-config.h"
#include "vorlatypes.h"
#include "widget-helpers.h"

namespace vorla_test {

// Registered types, a temporary HOME and an empty configuration store.
class WidgetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vorla_type_init();
    vorla_config_drop_all();
  }
  void TearDown() override { vorla_config_drop_all(); }
  ScratchHome home_;
};

}  // namespace vorla_test

#endif
