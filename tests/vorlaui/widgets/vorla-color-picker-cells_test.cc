// The colour picker on an 8-bit PseudoColor screen, whose colormap the
// screen's clients share: the library starts on that screen, so the
// picker's image layer takes its cells there.

#include <gtest/gtest.h>

#include "private-x-server.h"
#include "vorla-color-picker.h"

namespace {

// The solid sample (no dithering, no opacity) holds the one cell of the
// colour it shows: a picker whose colour is dragged through many values,
// or set to one value again and again, keeps no cell of an earlier
// colour, and a picker that goes gives its cell back.
TEST(ColorPickerCells, TheSolidSampleHoldsOnlyTheCellItShows) {
  GdkDisplay *display = vorla_test::use_x_server(100, 8, 3);
  ASSERT_EQ(GDK_VISUAL_PSEUDO_COLOR, gdk_colormap_get_visual(gdk_imlib_get_colormap())->type);
  auto new_picker = [] {
    GtkWidget *cp = vorla_color_picker_new();
    g_object_ref_sink(cp);
    vorla_color_picker_set_dither(VORLA_COLOR_PICKER(cp), FALSE);
    return VORLA_COLOR_PICKER(cp);
  };
  auto end_picker = [](VorlaColorPicker *cp) {
    gtk_widget_destroy(GTK_WIDGET(cp));
    g_object_unref(cp);
  };
  // A first picker starts the image layer, which keeps its own cells.
  end_picker(new_picker());
  const int before = vorla_test::free_colormap_cells(display);
  ASSERT_GT(before, 4);  // fewer than the colours below

  VorlaColorPicker *cp = new_picker();
  for (int i = 0; i < 40; i++) {
    vorla_color_picker_set_i8(cp, guint8(1 + 6 * i), guint8(250 - 5 * i), 77, 255);
    ASSERT_GE(vorla_test::free_colormap_cells(display), before - 1) << i;
  }
  for (int i = 0; i < 60; i++) vorla_color_picker_set_i8(cp, 10, 200, 30, 255);
  EXPECT_GE(vorla_test::free_colormap_cells(display), before - 1);
  end_picker(cp);
  EXPECT_EQ(before, vorla_test::free_colormap_cells(display));
}

// A picker greyed out on another screen than its sample's lays the
// grey on in the sample's own colormap: it gives that cell back too.
TEST(ColorPickerCells, TheGreyOnAnotherScreenIsGivenBack) {
  vorla_test::XServerKind kind;
  kind.depth = 8;
  kind.visual_class = 3;
  kind.second_depth = 16;
  GdkDisplay *display = vorla_test::PrivateXServers::get().use(kind);
  ASSERT_EQ(2, gdk_display_get_n_screens(display));
  auto show_picker = [display](bool sensitive) {
    GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_screen(GTK_WINDOW(window), gdk_display_get_screen(display, 1));
    VorlaColorPicker *cp = VORLA_COLOR_PICKER(vorla_color_picker_new());
    vorla_color_picker_set_dither(cp, FALSE);
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(cp));
    gtk_widget_show_all(window);
    gtk_widget_set_sensitive(GTK_WIDGET(cp), sensitive);
    for (int i = 0; i < 5; i++) vorla_color_picker_set_i8(cp, guint8(40 * i), 90, 30, 255);
    while (gtk_events_pending()) gtk_main_iteration();
    gtk_widget_destroy(window);
    while (gtk_events_pending()) gtk_main_iteration();
  };
  // A first picker starts the image layer, which keeps its own cells.
  show_picker(true);
  const int before = vorla_test::free_colormap_cells(display);
  show_picker(false);
  EXPECT_EQ(before, vorla_test::free_colormap_cells(display));
}

}  // namespace
