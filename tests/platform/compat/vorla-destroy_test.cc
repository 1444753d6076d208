// Surviving a second destroy: GTK 2 runs a destroy slot on
// gtk_object_destroy and again when the last reference goes.

#include "vorla-destroy.h"

#include <gtest/gtest.h>

#include "vorla-type-register.h"

namespace {

struct Probe {
  GtkObject object;
  int *once_runs;  // work done under first_destroy
  int *slot_runs;  // every run of the slot
  char *name;      // released through clear
};

struct ProbeClass {
  GtkObjectClass parent_class;
};

GtkObjectClass *probe_parent_class;

void probe_destroy(GtkObject *object) {
  Probe *probe = reinterpret_cast<Probe *>(object);
  ++*probe->slot_runs;
  if (vorla::first_destroy(object)) ++*probe->once_runs;
  vorla::clear(probe->name, g_free);
  vorla::chain_destroy(probe_parent_class, object);
}

void probe_class_init(ProbeClass *klass) {
  probe_parent_class = static_cast<GtkObjectClass *>(gtk_type_class(GTK_TYPE_OBJECT));
  GTK_OBJECT_CLASS(klass)->destroy = probe_destroy;
}

VORLA_DEFINE_TYPE(probe_get_type, Probe, ProbeClass, GTK_TYPE_OBJECT, probe_class_init, nullptr)

TEST(Destroy, OnceOnlyWorkRunsOnceThoughTheSlotRunsTwice) {
  int once = 0, slot = 0;
  auto *probe = reinterpret_cast<Probe *>(gtk_type_new(probe_get_type()));
  probe->once_runs = &once;
  probe->slot_runs = &slot;
  probe->name = g_strdup("probe");
  g_object_ref_sink(probe);
  EXPECT_FALSE(vorla::destroyed(GTK_OBJECT(probe)));
  gtk_object_destroy(GTK_OBJECT(probe));
  EXPECT_TRUE(vorla::destroyed(GTK_OBJECT(probe)));
  EXPECT_EQ(probe->name, nullptr);
  g_object_unref(probe);  // the last reference: destroy runs again
  EXPECT_EQ(slot, 2);
  EXPECT_EQ(once, 1);
}

TEST(Destroy, ClearReleasesOnceAndLeavesTheFieldEmptyFirst) {
  static char *field;
  static int releases;
  static bool empty_during_release;
  field = g_strdup("x");
  releases = 0;
  auto release = [](char *value) {
    ++releases;
    empty_during_release = field == nullptr;
    g_free(value);
  };
  vorla::clear(field, release);
  vorla::clear(field, release);
  EXPECT_EQ(field, nullptr);
  EXPECT_EQ(releases, 1);
  EXPECT_TRUE(empty_during_release);
}

}  // namespace
