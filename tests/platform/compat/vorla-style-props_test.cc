// Style properties given to one widget: the widget shows them, others of
// its class do not, and giving them to widget after widget (every window
// an application opens has its menu bar and toolbar) adds nothing to
// GTK's rc store once each combination of settings has been seen.

#include "vorla-style-props.h"

#include <gtest/gtest.h>
#include <malloc.h>

#include "x-test.h"

namespace {

size_t heap_in_use() {
  struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
}

gint space_size_of(GtkWidget *toolbar) {
  gint size = -1;
  gtk_widget_ensure_style(toolbar);
  gtk_widget_style_get(toolbar, "space-size", &size, NULL);
  return size;
}

GtkShadowType shadow_of(GtkWidget *bar) {
  GtkShadowType shadow = GTK_SHADOW_ETCHED_IN;
  gtk_widget_ensure_style(bar);
  gtk_widget_style_get(bar, "shadow-type", &shadow, NULL);
  return shadow;
}

// The widget in a window of its own, where rc styles reach it.
GtkWidget *new_held(GtkWidget *widget) {
  GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_container_add(GTK_CONTAINER(window), widget);
  return widget;
}

void release(GtkWidget *widget) { gtk_widget_destroy(gtk_widget_get_toplevel(widget)); }

TEST(StyleProps, SettingsReachOnlyTheirWidgetAndAccumulate) {
  GtkWidget *plain = new_held(gtk_toolbar_new());
  GtkWidget *wide = new_held(gtk_toolbar_new());
  GtkWidget *narrow = new_held(gtk_toolbar_new());
  GtkWidget *bar = new_held(gtk_menu_bar_new());
  gint default_size = space_size_of(plain);
  vorla::set_style_property(wide, "GtkToolbar", "space-size", "16");
  vorla::set_style_property(narrow, "GtkToolbar", "space-size", "8");
  vorla::set_style_property(bar, "GtkMenuBar", "shadow-type", "GTK_SHADOW_NONE");
  EXPECT_EQ(16, space_size_of(wide));
  EXPECT_EQ(8, space_size_of(narrow));
  EXPECT_EQ(GTK_SHADOW_NONE, shadow_of(bar));
  // A later setting of another property keeps the earlier one; a later
  // value of the same property replaces it.
  vorla::set_style_property(wide, "GtkToolbar", "space-style", "GTK_TOOLBAR_SPACE_LINE");
  EXPECT_EQ(16, space_size_of(wide));
  vorla::set_style_property(narrow, "GtkToolbar", "space-size", "12");
  EXPECT_EQ(12, space_size_of(narrow));
  // The same settings again, on another widget, after the first went.
  release(wide);
  GtkWidget *again = new_held(gtk_toolbar_new());
  vorla::set_style_property(again, "GtkToolbar", "space-size", "16");
  EXPECT_EQ(16, space_size_of(again));
  EXPECT_EQ(default_size, space_size_of(plain));
  for (GtkWidget *w : {plain, narrow, bar, again}) release(w);
}

// Four times the widgets must not cost four times the memory: what each
// leaves behind would grow an application's rc store (and the time every
// style lookup takes) for as long as it runs.
TEST(StyleProps, WidgetAfterWidgetLeavesNothingBehind) {
  auto rounds = [](int n) {
    size_t before = heap_in_use();
    for (int i = 0; i < n; i++) {
      GtkWidget *toolbar = new_held(gtk_toolbar_new());
      vorla::set_style_property(toolbar, "GtkToolbar", "space-size", "8");
      vorla::set_style_property(toolbar, "GtkToolbar", "button-relief", "GTK_RELIEF_NONE");
      gtk_widget_ensure_style(toolbar);
      release(toolbar);
    }
    return long(heap_in_use()) - long(before);
  };
  rounds(50);
  long small = rounds(250), large = rounds(1000);
  EXPECT_LT(large, 2 * std::max(small, 0L) + 64 * 1024) << small << " bytes vs " << large;
}

}  // namespace
