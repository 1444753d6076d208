// The closure adapter that gives GTK 1.2 marshalled connections to GTK 2
// signals: parameters arrive as a GtkArg array, the return value is
// written through the element after the last, and the destroy function
// runs when the connection goes.

#include "vorla-relay-closure.h"

#include <gtest/gtest.h>

#include <string>

#include "widget-test.h"
#include "x-test.h"

namespace {

// What a connection's callbacks recorded. A test hands the address of its own Seen over as the
// data pointer, the relays and count_destroy write through it, and the test reads it afterwards,
// so it has to outlive the connection.
struct Seen {
  int calls = 0;
  GtkObject *object = nullptr;
  guint n_args = 0;
  std::string text;
  gint length = 0;
  gpointer position = nullptr;
  gboolean flag = FALSE;
  int destroyed = 0;
};

void insert_relay(GtkObject *object, gpointer data, guint n_args, GtkArg *args) {
  auto *seen = static_cast<Seen *>(data);
  ++seen->calls;
  seen->object = object;
  seen->n_args = n_args;
  // A failed ASSERT returns from the relay only, before args is read with a wrong count; the test
  // itself runs on.
  ASSERT_EQ(n_args, 3u);
  EXPECT_EQ(G_TYPE_FUNDAMENTAL(args[0].type), G_TYPE_STRING);
  seen->text = GTK_VALUE_STRING(args[0]);
  seen->length = GTK_VALUE_INT(args[1]);
  seen->position = GTK_VALUE_POINTER(args[2]);
  // args holds one element more than n_args. insert_text returns nothing, so that element has no
  // type to write.
  EXPECT_EQ(args[3].type, G_TYPE_NONE);
}

void mnemonic_relay(GtkObject *, gpointer data, guint n_args, GtkArg *args) {
  auto *seen = static_cast<Seen *>(data);
  ++seen->calls;
  ASSERT_EQ(n_args, 1u);
  seen->flag = GTK_VALUE_BOOL(args[0]);
  EXPECT_EQ(args[1].type, G_TYPE_BOOLEAN);
  *GTK_RETLOC_BOOL(args[1]) = TRUE;
}

void count_destroy(gpointer data) { ++static_cast<Seen *>(data)->destroyed; }

class RelayClosureTest : public vorla_test::WidgetTest {};

TEST_F(RelayClosureTest, ParametersArriveAsArgumentsAndDestroyRunsOnce) {
  GtkWidget *entry = gtk_entry_new();
  Seen seen;
  vorla::connect_relay(GTK_OBJECT(entry), "insert_text", insert_relay, &seen, count_destroy, FALSE);
  gint pos = 0;
  gtk_editable_insert_text(GTK_EDITABLE(entry), "abc", 3, &pos);
  EXPECT_EQ(seen.calls, 1);
  EXPECT_EQ(seen.object, GTK_OBJECT(entry));
  EXPECT_EQ(seen.text, "abc");
  EXPECT_EQ(seen.length, 3);
  // The same address, not just an equal number: a handler can move the caller's position through
  // it.
  EXPECT_EQ(seen.position, &pos);
  EXPECT_EQ(seen.destroyed, 0);
  vorla_test::destroy(entry);
  EXPECT_EQ(seen.destroyed, 1);
}

TEST_F(RelayClosureTest, ReturnValueComesBackThroughTheLastArgument) {
  GtkWidget *label = gtk_label_new("x");
  Seen seen;
  vorla::connect_relay(GTK_OBJECT(label), "mnemonic_activate", mnemonic_relay, &seen, nullptr,
                       FALSE);
  // The TRUE passed in arrives as args[0] and ends up in seen.flag; the TRUE that comes back is
  // the one the relay wrote through args[1].
  EXPECT_TRUE(gtk_widget_mnemonic_activate(label, TRUE));
  EXPECT_EQ(seen.calls, 1);
  EXPECT_TRUE(seen.flag);
  vorla_test::destroy(label);
}

}  // namespace
