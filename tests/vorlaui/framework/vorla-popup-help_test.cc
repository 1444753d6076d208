// Popup help on real widgets: the composed menu on button 3, the
// clipboard items of editable widgets, and the help window with its
// pointer grab. The menus and the help window grab the pointer, so these
// tests run alone on their own server.

#include "vorla-popup-help.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app-test.h"
#include "second-display.h"
#include "widget-test.h"
#include "x-pointer.h"
#include "x-test.h"

namespace {

using vorla_test::item_label;
using vorla_test::press_button;
using vorla_test::send_key;
using vorla_test::shown_menu;

constexpr GdkModifierType kNoMods = static_cast<GdkModifierType>(0);

std::vector<gpointer> *seen = nullptr;
void record(GtkWidget *, gpointer data) { seen->push_back(data); }

// The help window on show, or NULL.
GtkWidget *shown_help_window() {
  GtkWidget *found = nullptr;
  GList *tops = gtk_window_list_toplevels();
  for (GList *l = tops; l; l = l->next) {
    GtkWidget *child = GTK_BIN(l->data)->child;
    if (child && GTK_IS_DRAWING_AREA(child) && GTK_WIDGET_MAPPED(l->data))
      found = GTK_WIDGET(l->data);
  }
  g_list_free(tops);
  return found;
}

GtkWidget *labelled_box(const char *text) {
  GtkWidget *box = gtk_event_box_new();
  gtk_container_add(GTK_CONTAINER(box), gtk_label_new(text));
  return box;
}

class PopupHelpTest : public vorla_test::WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    seen = &seen_;
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_container_set_border_width(GTK_CONTAINER(window_), 4);
    box_ = gtk_vbox_new(FALSE, 2);
    gtk_container_add(GTK_CONTAINER(window_), box_);
  }
  void TearDown() override {
    if (GtkWidget *menu = shown_menu()) gtk_menu_popdown(GTK_MENU(menu));
    vorla_test::destroy(window_);
    seen = nullptr;
    WidgetTest::TearDown();
  }
  GtkWidget *add(GtkWidget *w) {
    gtk_box_pack_start(GTK_BOX(box_), w, FALSE, FALSE, 0);
    return w;
  }
  // Opens the widget's popup with button 3 and gives its labels.
  std::vector<std::string> open_labels(GtkWidget *w) {
    press_button(w, 3);
    std::vector<std::string> out;
    GtkWidget *menu = shown_menu();
    if (!menu) return out;
    for (GList *l = GTK_MENU_SHELL(menu)->children; l; l = l->next)
      out.push_back(item_label(GTK_WIDGET(l->data)));
    return out;
  }
  // A box with a help text of several lines, shown near the top left.
  GtkWidget *shown_target() {
    GtkWidget *w = add(labelled_box("Target"));
    vorla_widget_add_help_with_uidata(w, "Target\nPress it to start the whole long process.",
                                      nullptr, nullptr);
    gtk_window_move(GTK_WINDOW(window_), 100, 100);
    vorla_test::show_and_wait(window_);
    return w;
  }
  // Opens the help window of w through its popup's first item.
  GtkWidget *open_help(GtkWidget *w) {
    open_labels(w);
    if (!shown_menu()) {
      ADD_FAILURE() << "no popup menu";
      return nullptr;
    }
    send_key(shown_menu(), GDK_Down);
    send_key(shown_menu(), GDK_Return);
    return shown_help_window();
  }
  GtkWidget *menu_item(const char *label) {
    GtkWidget *menu = shown_menu();
    if (!menu) return nullptr;
    for (GList *l = GTK_MENU_SHELL(menu)->children; l; l = l->next)
      if (item_label(GTK_WIDGET(l->data)) == label) return GTK_WIDGET(l->data);
    return nullptr;
  }
  std::vector<gpointer> seen_;
  GtkWidget *window_ = nullptr;
  GtkWidget *box_ = nullptr;
  int data_ = 0, own_ = 0;
  VorlaUIInfo mine_[2] = {{VORLA_APP_UI_ITEM, "_Mine", nullptr, reinterpret_cast<gpointer>(record),
                           &own_, nullptr, VORLA_APP_PIXMAP_NONE, nullptr, 0, kNoMods, nullptr},
                          {VORLA_APP_UI_ENDOFINFO, nullptr, nullptr, nullptr, nullptr, nullptr,
                           VORLA_APP_PIXMAP_NONE, nullptr, 0, kNoMods, nullptr}};
};

TEST_F(PopupHelpTest, MenuComposesHelpClipboardAndCallerEntries) {
  struct {
    bool editable;
    const char *help;
    bool entries;
    std::vector<std::string> labels;
  } rows[] = {
      {true,
       "Some help",
       true,
       {"Help with this", "<Separator>", "Cut", "Copy", "Paste", "<Separator>", "Mine"}},
      {false, nullptr, true, {"Mine"}},
      {false, "Some help", true, {"Help with this", "<Separator>", "Mine"}},
      {true, nullptr, false, {"Cut", "Copy", "Paste"}},
      {false, nullptr, false, {}},
  };
  std::vector<GtkWidget *> widgets;
  for (const auto &row : rows) {
    GtkWidget *w = row.editable ? gtk_entry_new() : gtk_event_box_new();
    gtk_widget_set_size_request(w, 80, 20);
    vorla_widget_add_help_with_uidata(add(w), row.help, row.entries ? mine_ : nullptr, &data_);
    widgets.push_back(w);
  }
  vorla_test::show_and_wait(window_);
  for (size_t i = 0; i < G_N_ELEMENTS(rows); ++i) {
    EXPECT_EQ(open_labels(widgets[i]), rows[i].labels) << "row " << i;
    if (GtkWidget *menu = shown_menu()) {
      send_key(menu, GDK_Escape);
    }
  }
  // The caller's array is copied, not written into.
  EXPECT_EQ(mine_[0].widget, nullptr);
  // Without anything to show, the widget has no handler at all.
  EXPECT_FALSE(g_signal_has_handler_pending(
      widgets.back(), g_signal_lookup("button_press_event", GTK_TYPE_WIDGET), 0, FALSE));
}

TEST_F(PopupHelpTest, CallerEntriesGetTheGivenData) {
  GtkWidget *w = add(gtk_event_box_new());
  gtk_widget_set_size_request(w, 80, 20);
  vorla_widget_add_help_with_uidata(w, nullptr, mine_, &data_);
  vorla_test::show_and_wait(window_);
  open_labels(w);
  send_key(shown_menu(), GDK_Down);
  send_key(shown_menu(), GDK_Return);
  EXPECT_EQ(seen_, (std::vector<gpointer>{&data_}));
}

TEST_F(PopupHelpTest, ClipboardItemsFollowSelectionAndEditability) {
  struct {
    bool select;
    bool editable;
    bool cut_copy;
    bool paste;
  } rows[] = {{false, true, false, true}, {true, true, true, true}, {true, false, true, false}};
  for (const auto &row : rows) {
    GtkWidget *entry = add(gtk_entry_new());
    gtk_entry_set_text(GTK_ENTRY(entry), "hello world");
    gtk_editable_set_editable(GTK_EDITABLE(entry), row.editable);
    vorla_widget_add_help_with_uidata(entry, nullptr, nullptr, nullptr);
    vorla_test::show_and_wait(window_);
    if (row.select)
      gtk_editable_select_region(GTK_EDITABLE(entry), 0, 5);
    else
      gtk_editable_select_region(GTK_EDITABLE(entry), 0, 0);
    open_labels(entry);
    ASSERT_NE(shown_menu(), nullptr);
    EXPECT_EQ(GTK_WIDGET_SENSITIVE(menu_item("Cut")), row.cut_copy);
    EXPECT_EQ(GTK_WIDGET_SENSITIVE(menu_item("Copy")), row.cut_copy);
    EXPECT_EQ(GTK_WIDGET_SENSITIVE(menu_item("Paste")), row.paste);
    send_key(shown_menu(), GDK_Escape);
  }
}

TEST_F(PopupHelpTest, CutFromTheMenuMovesTheSelectionToTheClipboard) {
  GtkWidget *entry = add(gtk_entry_new());
  gtk_entry_set_text(GTK_ENTRY(entry), "hello world");
  vorla_widget_add_help_with_uidata(entry, nullptr, nullptr, nullptr);
  vorla_test::show_and_wait(window_);
  gtk_editable_select_region(GTK_EDITABLE(entry), 0, 6);
  open_labels(entry);
  send_key(shown_menu(), GDK_Down);
  send_key(shown_menu(), GDK_Return);
  EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(entry)), "world");
  gchar *clip = gtk_clipboard_wait_for_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD));
  EXPECT_STREQ(clip, "hello ");
  g_free(clip);
}

TEST_F(PopupHelpTest, HelpWindowOpensBelowGrabsAndHidesOnAClick) {
  GtkWidget *w = shown_target();
  for (int use = 0; use < 2; ++use) {
    GtkWidget *help = open_help(w);
    ASSERT_NE(help, nullptr) << "use " << use;
    EXPECT_TRUE(gdk_pointer_is_grabbed());
    gint hx, hy, wx, wy;
    gdk_window_get_origin(help->window, &hx, &hy);
    gdk_window_get_origin(w->window, &wx, &wy);
    EXPECT_GE(hy, wy + w->allocation.y + w->allocation.height) << "use " << use;
    // The title fixes the wrap width: the sentence takes several lines.
    EXPECT_GT(help->allocation.height, 3 * 8);
    // The text is painted: some pixels differ from the background corner.
    GdkPixbuf *shot = vorla_test::snapshot(help);
    ASSERT_NE(shot, nullptr);
    const guchar *px = gdk_pixbuf_get_pixels(shot);
    int n = gdk_pixbuf_get_n_channels(shot), stride = gdk_pixbuf_get_rowstride(shot);
    int inked = 0;
    for (int y = 0; y < gdk_pixbuf_get_height(shot); ++y)
      for (int x = 0; x < gdk_pixbuf_get_width(shot); ++x)
        if (abs(px[y * stride + x * n] - px[stride + n]) > 64) ++inked;
    EXPECT_GT(inked, 20);
    g_object_unref(shot);
    press_button(GTK_BIN(help)->child, 1);
    EXPECT_EQ(shown_help_window(), nullptr);
    EXPECT_FALSE(gdk_pointer_is_grabbed());
  }
}

// Under a modal window's GTK grab (the help opened from inside a modal
// dialog, or a modal window opened while the help is up) the next click
// still hides the help and lets go of the pointer: the other windows
// take clicks again.
TEST_F(PopupHelpTest, TheNextClickHidesTheHelpUnderAModalWindow) {
  GtkWidget *w = shown_target();
  vorla_test::OtherWindow other(500, 400);
  GtkWidget *modal = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_move(GTK_WINDOW(modal), 500, 100);
  gtk_widget_set_size_request(modal, 60, 60);
  vorla_test::XTest pointer;
  const struct {
    const char *name;
    bool modal_first;
  } cases[] = {{"help opened in a modal window", true}, {"modal window opened later", false}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    GtkWidget *grabber = c.modal_first ? window_ : modal;
    if (c.modal_first) gtk_grab_add(grabber);
    ASSERT_NE(open_help(w), nullptr);
    if (!c.modal_first) {
      vorla_test::show_and_wait(modal);
      gtk_grab_add(grabber);
    }
    pointer.move(450, 300);
    pointer.button(1, true);
    pointer.button(1, false);
    EXPECT_EQ(shown_help_window(), nullptr);
    EXPECT_FALSE(gdk_pointer_is_grabbed());
    gtk_grab_remove(grabber);
    gtk_widget_hide(modal);
    vorla_test::process_events();
    EXPECT_TRUE(other.takes_a_click(pointer));
    gdk_pointer_ungrab(GDK_CURRENT_TIME);
    if (GtkWidget *help = shown_help_window()) gtk_widget_hide(help);
  }
  gtk_widget_destroy(modal);
}

// A popup menu opened while the help is up (from the keyboard, say) hides
// the help and keeps the pointer grab it took: without it, a click
// outside the application would not close the menu.
TEST_F(PopupHelpTest, APopupMenuOpenedOverTheHelpKeepsItsPointerGrab) {
  using vorla_test::DragCutter;
  GtkWidget *w = shown_target();
  vorla_test::OtherWindow other(500, 400);
  DragCutter cutter(500, 100);
  vorla_test::XTest pointer;
  ASSERT_NE(open_help(w), nullptr);
  cutter.cut(DragCutter::kPopupMenu, w);
  EXPECT_EQ(shown_help_window(), nullptr);
  EXPECT_TRUE(gdk_pointer_is_grabbed());
  cutter.undo(DragCutter::kPopupMenu, w);
  EXPECT_FALSE(gdk_pointer_is_grabbed());
  EXPECT_TRUE(other.takes_a_click(pointer));
}

// The help window is made once and shown again at each use: a theme that
// changed the font meanwhile makes it measure its text anew, so that the
// text in the new font fits the window.
TEST_F(PopupHelpTest, HelpWindowTakesTheSizeOfANewFont) {
  GtkWidget *w = shown_target();
  GtkWidget *help = open_help(w);
  ASSERT_NE(help, nullptr);
  const GtkAllocation small = help->allocation;
  press_button(GTK_BIN(help)->child, 1);
  gchar *usual = nullptr;
  g_object_get(gtk_settings_get_default(), "gtk-font-name", &usual, nullptr);
  auto set_font = [](const char *style, const char *font) {
    gchar *rc = g_strdup_printf(
        "style \"%s\" { font_name = \"%s\" } widget_class \"GtkWindow.GtkDrawingArea\" style "
        "\"%s\"",
        style, font, style);
    gtk_rc_parse_string(rc);
    g_free(rc);
    gtk_rc_reset_styles(gtk_settings_get_default());
  };
  set_font("big-help", "Sans 30");
  ASSERT_EQ(open_help(w), help);
  EXPECT_GT(help->allocation.width, small.width);
  EXPECT_GT(help->allocation.height, small.height);
  press_button(GTK_BIN(help)->child, 1);
  set_font("usual-help", usual);
  g_free(usual);
}

// A widget on another display, on a screen that is not its default one,
// opens its help there, beside it; near the bottom of that screen, which
// is smaller than the default display's, the help opens above it.
TEST_F(PopupHelpTest, HelpWindowOpensOnTheWidgetsScreen) {
  GdkScreen *screen = vorla_test::second_display_screen();
  gtk_window_set_screen(GTK_WINDOW(window_), screen);
  GtkWidget *w = add(labelled_box("Far"));
  vorla_widget_add_help_with_uidata(w, "Far button", nullptr, nullptr);
  gtk_window_move(GTK_WINDOW(window_), 100, gdk_screen_get_height(screen) - 40);
  vorla_test::show_and_wait(window_);
  GtkWidget *help = open_help(w);
  ASSERT_NE(help, nullptr);
  EXPECT_EQ(gtk_widget_get_screen(help), screen);
  gint hx, hy, wx, wy;
  gdk_window_get_origin(help->window, &hx, &hy);
  gdk_window_get_origin(w->window, &wx, &wy);
  EXPECT_LE(hy + help->allocation.height, wy + w->allocation.y);
  press_button(GTK_BIN(help)->child, 1);
  EXPECT_EQ(shown_help_window(), nullptr);
}

TEST_F(PopupHelpTest, HelpWindowOpensAboveNearTheBottomOfTheScreen) {
  GtkWidget *w = add(labelled_box("Low"));
  vorla_widget_add_help_with_uidata(w, "Low button", nullptr, nullptr);
  gtk_window_move(GTK_WINDOW(window_), 100, gdk_screen_height() - 40);
  vorla_test::show_and_wait(window_);
  open_labels(w);
  send_key(shown_menu(), GDK_Down);
  send_key(shown_menu(), GDK_Return);
  GtkWidget *help = shown_help_window();
  ASSERT_NE(help, nullptr);
  gint hx, hy, wx, wy;
  gdk_window_get_origin(help->window, &hx, &hy);
  gdk_window_get_origin(w->window, &wx, &wy);
  EXPECT_LE(hy + help->allocation.height, wy + w->allocation.y);
  EXPECT_GE(help->allocation.height, 9);
  press_button(GTK_BIN(help)->child, 1);
}

}  // namespace
