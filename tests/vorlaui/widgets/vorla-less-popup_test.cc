// The text pager's buttons, pressed through the X server: the right one
// opens the one-item menu, the left one is the text area's own, and the
// wheel scrolls the text.

// The text area is GTK 2's old text widget, kept behind this switch; the
// wheel test reads its adjustment.
#define GTK_ENABLE_BROKEN

#include <gtest/gtest.h>

#include <string>

#include "vorla-less.h"
#include "x-pointer.h"

using vorla_test::process_events;
using vorla_test::XTest;

namespace {

class LessPopupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_move(GTK_WINDOW(window_), 30, 30);
    gl_ = VORLA_LESS(vorla_less_new());
    gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(gl_));
    gtk_window_set_default_size(GTK_WINDOW(window_), 320, 160);
    vorla_less_show_string(gl_, "Some text to press on.\n");
    vorla_test::show_and_wait(window_);
    GtkWidget *text = GTK_WIDGET(gl_->text);
    gdk_window_get_origin(text->window, &x_, &y_);
    x_ += text->allocation.width / 2;
    y_ += text->allocation.height / 2;
    xtest_.move(x_, y_);
  }
  void TearDown() override {
    gtk_widget_destroy(window_);
    process_events();
  }
  bool menu_up() const { return gtk_widget_get_mapped(GTK_WIDGET(gl_->popup)); }

  XTest xtest_;
  GtkWidget *window_ = nullptr;
  VorlaLess *gl_ = nullptr;
  int x_ = 0, y_ = 0;
};

TEST_F(LessPopupTest, RightButtonOpensTheMenu) {
  xtest_.button(3, true);
  ASSERT_TRUE(menu_up());
  GList *items = gtk_container_get_children(GTK_CONTAINER(gl_->popup));
  ASSERT_EQ(g_list_length(items), 1u);
  GtkWidget *label = GTK_BIN(items->data)->child;
  EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(label)), "Doesn't do anything yet");
  g_list_free(items);
  xtest_.button(3, false);
  gtk_menu_popdown(gl_->popup);
  process_events();
}

TEST_F(LessPopupTest, LeftButtonIsTheTextAreasOwn) {
  gtk_window_set_focus(GTK_WINDOW(window_), nullptr);
  // A drag over the first line selects, as in any text area.
  GtkWidget *text = GTK_WIDGET(gl_->text);
  int left = x_ - text->allocation.width / 2 + 4, top = y_ - text->allocation.height / 2 + 6;
  xtest_.drag(left, top, left + 80, top);
  EXPECT_FALSE(menu_up());
  EXPECT_TRUE(GTK_WIDGET_HAS_FOCUS(text));
  gint start = 0, end = 0;
  EXPECT_TRUE(gtk_editable_get_selection_bounds(GTK_EDITABLE(text), &start, &end));
  EXPECT_LT(start, end);
}

// The wheel over the text scrolls it, and opens no menu.
TEST_F(LessPopupTest, TheWheelScrollsTheText) {
  std::string lines;
  for (int i = 0; i < 200; i++) lines += "line " + std::to_string(i) + "\n";
  vorla_less_show_string(gl_, lines.c_str());
  process_events();
  GtkAdjustment *vadj = gl_->text->vadj;
  ASSERT_GT(vadj->upper - vadj->page_size, 0.0);
  ASSERT_EQ(vadj->value, 0.0);
  xtest_.button(5, true);
  xtest_.button(5, false);
  EXPECT_FALSE(menu_up());
  EXPECT_GT(vadj->value, 0.0);
  double down = vadj->value;
  xtest_.button(4, true);
  xtest_.button(4, false);
  EXPECT_LT(vadj->value, down);
}

}  // namespace
