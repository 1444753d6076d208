// Stock buttons and menu items as the configuration says, and the
// accelerators of the standard menu items.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "widget-test.h"
#include "x-test.h"
#include "vorla-stock.h"

using vorla_test::destroy;
using vorla_test::LogCapture;

namespace {

// The widgets in the inner box of a button built by vorla_pixmap_button.
std::vector<GtkWidget *> button_parts(GtkWidget *button) {
  // Expects two nested containers: the button's child holds one box, and that box holds the image
  // and label. A button whose child is a bare label, as vorla_stock_or_ordinary_button makes for
  // an unregistered name, does not fit here.
  GtkWidget *outer = GTK_BIN(button)->child;
  GList *kids = gtk_container_get_children(GTK_CONTAINER(outer));
  EXPECT_EQ(g_list_length(kids), 1u);
  GtkWidget *inner = GTK_WIDGET(kids->data);
  // Only the list nodes belong to the caller. The widgets are not referenced, so the pointers
  // returned below are good only until the button is destroyed, and callers look at them before
  // that.
  g_list_free(kids);
  std::vector<GtkWidget *> parts;
  kids = gtk_container_get_children(GTK_CONTAINER(inner));
  for (GList *l = kids; l; l = l->next) parts.push_back(GTK_WIDGET(l->data));
  g_list_free(kids);
  return parts;
}

int count_labels(const std::vector<GtkWidget *> &parts, const char *text) {
  int n = 0;
  for (GtkWidget *w : parts)
    if (GTK_IS_LABEL(w) && strcmp(gtk_label_get_text(GTK_LABEL(w)), text) == 0) ++n;
  return n;
}

int count_images(const std::vector<GtkWidget *> &parts) {
  int n = 0;
  // The type check yields 0 or 1, so adding the results counts the stock images.
  for (GtkWidget *w : parts) n += VORLA_IS_STOCK(w);
  return n;
}

class StockButtonTest : public vorla_test::WidgetTest {};

// Walks the four combinations of the two settings. The last row matters most: with both images and
// labels off the button would be empty, so the label is shown all the same (1 label, 0 images).
TEST_F(StockButtonTest, ShowsImageAndLabelAsConfigured) {
  struct {
    bool icons, labels;
    int want_labels, want_images;
  } cases[] = {
      {true, true, 1, 1},
      {false, true, 1, 0},
      {true, false, 0, 1},
      {false, false, 1, 0},
  };
  for (const auto &c : cases) {
    // Both settings are written before the button is made, since the expectations are about a
    // button built under them; nothing here asks that a finished button change.
    vorla_config_set_bool("/Vorla/Icons/ButtonUseIcons", c.icons);
    vorla_config_set_bool("/Vorla/Icons/ButtonUseLabels", c.labels);
    GtkWidget *b = vorla_stock_button("Button_Ok");
    ASSERT_TRUE(GTK_IS_BUTTON(b));
    std::vector<GtkWidget *> parts = button_parts(b);
    EXPECT_EQ(count_labels(parts, "OK"), c.want_labels) << c.icons << c.labels;
    EXPECT_EQ(count_images(parts), c.want_images) << c.icons << c.labels;
    // A button without an image always shows its text.
    GtkWidget *plain = vorla_pixmap_button(nullptr, "Plain");
    EXPECT_EQ(count_labels(button_parts(plain), "Plain"), 1);
    destroy(b);
    destroy(plain);
  }
}

TEST_F(StockButtonTest, ImageComesFirstAndLabelAfter) {
  GtkWidget *b = vorla_stock_button("Button_Cancel");
  std::vector<GtkWidget *> parts = button_parts(b);
  // A fatal check, because the lines below index both parts.
  ASSERT_EQ(parts.size(), 2u);
  EXPECT_TRUE(VORLA_IS_STOCK(parts[0]));
  EXPECT_STREQ(VORLA_STOCK(parts[0])->icon, "Button_Cancel");
  EXPECT_TRUE(GTK_IS_LABEL(parts[1]));
  destroy(b);
}

// With images switched off a button has no place for the image it is
// given: the image is let go of, not left behind, and one that the caller
// holds stays the caller's.
TEST_F(StockButtonTest, ButtonWithoutImagesLetsGoOfTheImage) {
  vorla_config_set_bool("/Vorla/Icons/ButtonUseIcons", FALSE);
  GtkWidget *image = vorla_stock_new_with_icon("Button_Ok");
  // The weak pointer sets image to NULL when the object goes away, which is how the test learns
  // that the floating image was let go of without touching freed memory.
  g_object_add_weak_pointer(G_OBJECT(image), reinterpret_cast<gpointer *>(&image));
  GtkWidget *b = vorla_pixmap_button(image, "OK");
  EXPECT_EQ(count_labels(button_parts(b), "OK"), 1);
  EXPECT_EQ(image, nullptr);
  destroy(b);
  // Reached with a live image only when the expectation above failed. The weak pointer must then
  // be taken back, or a later end of the image would write into this function's dead stack
  // variable.
  if (image) g_object_remove_weak_pointer(G_OBJECT(image), reinterpret_cast<gpointer *>(&image));

  // Sinking the floating reference makes the test an owner, so the button may drop the image but
  // not end it.
  GtkWidget *held = GTK_WIDGET(g_object_ref_sink(vorla_stock_new_with_icon("Button_Ok")));
  destroy(vorla_pixmap_button(held, "OK"));
  EXPECT_TRUE(VORLA_IS_STOCK(held));
  // The held reference keeps the object's memory in either case, so the type check alone proves
  // little. A pixmap still in place shows that the image was not destroyed along with the button.
  EXPECT_NE(VORLA_PIXMAP(held)->pixmap, nullptr);
  g_object_unref(held);
  // Put back so that what runs later in the same process finds images switched on again.
  vorla_config_set_bool("/Vorla/Icons/ButtonUseIcons", TRUE);
}

TEST_F(StockButtonTest, UnregisteredNamesGiveLabelButtons) {
  GtkWidget *b = vorla_stock_button("Not A Stock Name");
  std::vector<GtkWidget *> parts = button_parts(b);
  EXPECT_EQ(count_labels(parts, "Not A Stock Name"), 1);
  EXPECT_EQ(count_images(parts), 0);
  destroy(b);
  GtkWidget *o = vorla_stock_or_ordinary_button("Hello");
  // Here the label is the button's direct child, without the nested boxes, so button_parts cannot
  // be used. The registered name further down does get the boxes, and shows its entry's label
  // "Yes" instead of the name.
  ASSERT_TRUE(GTK_IS_LABEL(GTK_BIN(o)->child));
  EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(GTK_BIN(o)->child)), "Hello");
  destroy(o);
  GtkWidget *s = vorla_stock_or_ordinary_button("Button_Yes");
  EXPECT_EQ(count_labels(button_parts(s), "Yes"), 1);
  destroy(s);
}

// The texts of the labels anywhere inside a widget.
void collect_label_texts(GtkWidget *w, gpointer texts) {
  // Calls itself through gtk_container_forall, whose callback has this same signature, and so
  // reaches labels at any depth. An accelerator label is a GtkLabel too, so menu items are
  // covered.
  if (GTK_IS_LABEL(w))
    static_cast<std::vector<std::string> *>(texts)->push_back(gtk_label_get_text(GTK_LABEL(w)));
  if (GTK_IS_CONTAINER(w)) gtk_container_forall(GTK_CONTAINER(w), collect_label_texts, texts);
}

// Button and item texts come from callers and catalogues in the locale's
// encoding (here Latin-1, which the C locale cannot name); GTK 2 shows only
// UTF-8, so each maker shows them converted.
TEST_F(StockButtonTest, TextsInTheLocalesEncodingAreShown) {
  // The byte 0xf6 is o with two dots in Latin-1. In UTF-8 it becomes two bytes: 0xc0 | (0xf6 >> 6)
  // = 0xc3 and 0x80 | (0xf6 & 0x3f) = 0xb6, as expected below. The letter s after the escape is no
  // hex digit, so the escape ends there.
  const char *latin1 = "L\xf6schen";
  struct {
    const char *maker;
    GtkWidget *widget;
  } rows[] = {
      {"vorla_pixmap_button", vorla_pixmap_button(nullptr, latin1)},
      {"vorla_stock_button", vorla_stock_button(latin1)},
      {"vorla_stock_or_ordinary_button", vorla_stock_or_ordinary_button(latin1)},
      {"vorla_stock_menu_item", vorla_stock_menu_item("Menu_Open", latin1)},
  };
  // The item without icons takes another path to its label, so it is built apart from the table,
  // between the two changes of the setting.
  vorla_config_set_bool("/Vorla/Icons/MenusUseIcons", FALSE);
  GtkWidget *plain_item = vorla_stock_menu_item("Menu_Open", latin1);
  vorla_config_set_bool("/Vorla/Icons/MenusUseIcons", TRUE);
  for (auto &row : rows) {
    std::vector<std::string> texts;
    collect_label_texts(row.widget, &texts);
    // Comparing with a list of one also demands that the widget holds exactly one label.
    EXPECT_EQ(texts, std::vector<std::string>{"L\xc3\xb6schen"}) << row.maker;
    destroy(row.widget);
  }
  std::vector<std::string> texts;
  collect_label_texts(plain_item, &texts);
  EXPECT_EQ(texts, std::vector<std::string>{"L\xc3\xb6schen"}) << "menu item without icons";
  destroy(plain_item);
}

TEST_F(StockButtonTest, PlainImagesBecomeStockImagesOfTheirOwn) {
  // Each button keeps the image it was given, even when the widget it came
  // from is gone and a new one takes its place.
  const guchar colours[2][3] = {{250, 0, 0}, {0, 0, 250}};
  std::vector<guchar> rgb(8 * 8 * 3);
  std::vector<GtkWidget *> buttons;
  bool first = true;
  for (const auto &c : colours) {
    // One buffer serves both passes, so the blue pass overwrites the red pixels the first image
    // was made from.
    for (size_t i = 0; i < rgb.size(); i += 3) memcpy(&rgb[i], c, 3);
    GtkWidget *plain = vorla_pixmap_new_from_rgb_d(rgb.data(), nullptr, 8, 8);
    GtkWidget *b = vorla_pixmap_button(plain, "Mine");
    std::vector<GtkWidget *> parts = button_parts(b);
    ASSERT_EQ(count_images(parts), 1);
    EXPECT_NE(parts[0], plain);
    // The red button goes before the blue image is made, so the new widget may land at the old
    // one's memory address. If the stock image were found again by that address alone, the blue
    // button would show red.
    if (first)
      destroy(b);
    else
      buttons.push_back(b);
    first = false;
  }
  GtkWidget *image = button_parts(buttons[0])[0];
  GdkPixbuf *pb = gdk_pixbuf_get_from_drawable(nullptr, VORLA_PIXMAP(image)->pixmap,
                                               gdk_imlib_get_colormap(), 0, 0, 0, 0, 1, 1);
  // Byte 2 of an RGB pixel is blue. The blue picture has 250 there and the red one 0, so this
  // single value tells the two apart.
  EXPECT_EQ(gdk_pixbuf_get_pixels(pb)[2], 250);
  g_object_unref(pb);
  destroy(buttons[0]);
}

// A caller may hand a button an image it holds past the image's destroy
// (a loader's image whose window closed): nothing is left to show, and the
// button shows its label alone, as without an image.
TEST_F(StockButtonTest, ImageHeldPastItsDestroyGivesALabelButton) {
  // The initialiser sets the first byte only and the rest are zero, so this is one red pixel on
  // black. The colours play no part in the test.
  const guchar red[8 * 8 * 3] = {250};
  for (GtkWidget *image : {vorla_pixmap_new_from_rgb_d(const_cast<guchar *>(red), nullptr, 8, 8),
                           vorla_stock_new_with_icon("Button_Ok")}) {
    // Owning a reference lets the object outlive gtk_widget_destroy, which gives the state wanted
    // here: a valid object that has already been destroyed.
    g_object_ref_sink(image);
    gtk_widget_destroy(image);
    // Started after the destroy, so that the record covers just the making and inspecting of the
    // button.
    LogCapture logs;
    GtkWidget *b = vorla_pixmap_button(image, "OK");
    std::vector<GtkWidget *> parts = button_parts(b);
    EXPECT_EQ(parts.size(), 1u);
    EXPECT_EQ(count_labels(parts, "OK"), 1);
    // With no parent the image was never packed, and the reference released at the end of the pass
    // is the test's own.
    EXPECT_EQ(image->parent, nullptr);
    EXPECT_EQ(logs.count(G_LOG_LEVEL_CRITICAL) + logs.count(G_LOG_LEVEL_WARNING), 0u);
    destroy(b);
    g_object_unref(image);
  }
}

TEST_F(StockButtonTest, DeprecatedCallsAnnounceThemselves) {
  GtkWidget *b = gtk_button_new();
  // Started after gtk_button_new, so that the single record expected below can come only from the
  // deprecated call.
  LogCapture log;
  vorla_button_can_default(GTK_BUTTON(b), TRUE);
  ASSERT_EQ(log.records().size(), 1u);
  EXPECT_EQ(log.records()[0].message, "vorla_button_can_default() is now deprecated.\n");
  // The level may carry flag bits beside the level itself, so the warning bit is picked out
  // instead of comparing the whole value.
  EXPECT_EQ(log.records()[0].level & G_LOG_LEVEL_WARNING, G_LOG_LEVEL_WARNING);
  destroy(b);
}

TEST_F(StockButtonTest, MenuItemShowsImageAndAcceleratorLabel) {
  GtkWidget *item = vorla_stock_menu_item("Menu_Open", "Open");
  ASSERT_TRUE(GTK_IS_MENU_ITEM(item));
  GtkWidget *box = GTK_BIN(item)->child;
  ASSERT_TRUE(GTK_IS_HBOX(box));
  GList *kids = gtk_container_get_children(GTK_CONTAINER(box));
  ASSERT_EQ(g_list_length(kids), 2u);
  EXPECT_TRUE(VORLA_IS_STOCK(kids->data));
  ASSERT_TRUE(GTK_IS_ACCEL_LABEL(kids->next->data));
  // An accelerator label shows the accelerators of the widget it points at. It has to point at the
  // item, or a shortcut added to the item would not be shown.
  EXPECT_EQ(GTK_ACCEL_LABEL(kids->next->data)->accel_widget, item);
  g_list_free(kids);
  destroy(item);

  vorla_config_set_bool("/Vorla/Icons/MenusUseIcons", FALSE);
  item = vorla_stock_menu_item("Menu_Open", "Open");
  EXPECT_TRUE(GTK_IS_LABEL(GTK_BIN(item)->child));
  destroy(item);

  // An unregistered type yields NULL and a logged check. The message quotes the condition as
  // written in the source, macro name unexpanded, so rewording that condition means changing the
  // text below.
  LogCapture log;
  EXPECT_EQ(vorla_stock_menu_item("Not A Stock Name", "x"), nullptr);
  EXPECT_TRUE(
      log.contains("assertion `vorla_stock_pixmap_checkfor(type, VORLA_STOCK_PIXMAP_REGULAR)'"));
}

TEST_F(StockButtonTest, DefaultAccelerators) {
  struct {
    const char *name;
    gboolean found;
    guchar key;
    guint8 mods;
  } cases[] = {
      {"Menu_New", TRUE, 'N', GDK_CONTROL_MASK},
      {"Menu_Save As", TRUE, 'S', GDK_CONTROL_MASK | GDK_SHIFT_MASK},
      {"Menu_About", TRUE, 'A', GDK_MOD1_MASK},
      {"Menu_Search", TRUE, 'S', GDK_MOD1_MASK},
      {"Menu_Down", TRUE, 'D', GDK_CONTROL_MASK},
      {"Menu_Properties", FALSE, 0, 0},
      {"Menu_Send Mail", FALSE, 0, 0},
      {"Menu_Nothing", FALSE, 0, 0},
  };
  for (const auto &c : cases) {
    // Both start at 1, a value no row expects, so the rows that find nothing also prove that the
    // call writes zeros to its outputs.
    guchar key = 1;
    guint8 mods = 1;
    EXPECT_EQ(vorla_stock_menu_accel(c.name, &key, &mods), c.found) << c.name;
    EXPECT_EQ(key, c.key) << c.name;
    EXPECT_EQ(mods, c.mods) << c.name;
  }
}

// The setting is stored before the first lookup in the child. The child reports through its exit
// code, 0 when key and modifier are both as stored, because an expectation failing there would not
// reach the parent.
TEST_F(StockButtonTest, StoredAcceleratorReplacesTheDefaultAtCreation) {
  // The table is made once a process, so a fresh one is made in a child.
  EXPECT_EXIT(
      {
        vorla_config_set_string("/Vorla/Accelerators/Menu_Print", "Alt+P");
        guchar key = 0;
        guint8 mods = 0;
        bool ok = vorla_stock_menu_accel("Menu_Print", &key, &mods) && key == 'P' &&
                  mods == GDK_MOD1_MASK;
        exit(ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(StockButtonTest, ParseRereadsUnderTheGivenSection) {
  // The key keeps the case it was written in, an unknown modifier such as Hyper is passed over,
  // and a text without a key clears the modifiers too. The Ctl+P row stays last, because the check
  // after the loop relies on the value it leaves.
  struct {
    const char *text;
    gboolean found;
    guchar key;
    guint8 mods;
  } cases[] = {
      {"ctl+alt+x", TRUE, 'x', GDK_CONTROL_MASK | GDK_MOD1_MASK},
      {"Ctl+", FALSE, 0, 0},
      {"Hyper+Q", TRUE, 'Q', 0},
      {"Ctl+P", TRUE, 'P', GDK_CONTROL_MASK},
  };
  for (const auto &c : cases) {
    // The parser looks up the section followed by the item name, so the section passed to it ends
    // in a slash.
    vorla_config_set_string("/Test/Keys/Menu_Print", c.text);
    vorla_stock_menu_accel_parse("/Test/Keys/");
    guchar key = 1;
    guint8 mods = 1;
    EXPECT_EQ(vorla_stock_menu_accel("Menu_Print", &key, &mods), c.found) << c.text;
    EXPECT_EQ(key, c.key) << c.text;
    EXPECT_EQ(mods, c.mods) << c.text;
  }
  // A section without the key leaves the value as it is.
  vorla_stock_menu_accel_parse("/Test/Empty/");
  guchar key = 0;
  guint8 mods = 0;
  EXPECT_TRUE(vorla_stock_menu_accel("Menu_Print", &key, &mods));
  EXPECT_EQ(key, 'P');
  LogCapture log;
  vorla_stock_menu_accel_parse(nullptr);
  EXPECT_TRUE(log.contains("section != NULL"));
}

}  // namespace
