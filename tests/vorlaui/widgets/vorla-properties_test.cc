// Property objects: the actions over objects and their sub-objects, the
// pages they add to a real property box, and the font and colour entries
// edited as a user edits them, down to the values an application saves in
// its configuration.

#include "vorla-properties.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app-test.h"
#include "dialog-test.h"
#include "font-test.h"
#include "private-x-server.h"
#include "second-display.h"
#include "vorla-color-picker.h"
#include "vorla-config.h"
#include "x-pointer.h"

using vorla_test::process_events;

namespace {

// What the callbacks saw, in order.
std::vector<std::string> calls;

// Property objects are never freed: the tests keep every one they make,
// as an application keeps its pages.
std::vector<VorlaPropertyObject *> &kept() {
  // The vector is made once on the heap and never deleted, so no destructor at exit takes away the
  // pointers that keep the objects reachable.
  static auto *objects = new std::vector<VorlaPropertyObject *>;
  return *objects;
}

// Makes an object through the library and keeps it. The load function runs inside this call, so a
// test that wants to see only later callbacks clears calls afterwards. With null data the object
// gets a block of its own of d->size bytes; otherwise it works on the caller's block, which must
// then outlive its use.
VorlaPropertyObject *new_object(VorlaPropertyDescriptor *d, gpointer data) {
  VorlaPropertyObject *o = vorla_property_object_new(d, data);
  kept().push_back(o);
  return o;
}

// Sample page data. The spare numbers make the block larger than the one value the tests edit, so
// a block cleared only in its first bytes can be told from a fully cleared one.
struct Counter {
  int value;
  int spare[3];
};

// Makes a callback that adds "name:label" to calls, such as "apply:A" for NOTE("apply") on an
// object labelled A. The name is pasted in as a literal, so the lambda captures nothing and
// converts to the plain function pointer a descriptor takes.
#define NOTE(name) \
  [](VorlaPropertyObject *o) { calls.push_back(std::string(name) + ":" + o->descriptor->label); }

// Descriptor whose callbacks note themselves in calls. init_func and save_temp_func stay null from
// the zero initialisation: such an object cannot be registered until a test sets init_func, and
// saving its temporary copy uses the plain copy of bytes.
VorlaPropertyDescriptor noting(const char *label) {
  VorlaPropertyDescriptor d = {};
  d.size = sizeof(Counter);
  d.label = label;
  d.apply_func = NOTE("apply");
  d.update_func = NOTE("update");
  d.load_func = NOTE("load");
  d.save_func = NOTE("save");
  d.load_temp_func = NOTE("load_temp");
  d.discard_temp_func = NOTE("discard_temp");
  d.changed_func = NOTE("changed");
  return d;
}

// Base of the fixtures here. The call log is global, since the callbacks are plain functions
// without room for a pointer to the test, so it is emptied before each test.
class PropertiesTest : public vorla_test::WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    calls.clear();
  }
};

TEST_F(PropertiesTest, ANewObjectLoadsOverAZeroFilledBlock) {
  VorlaPropertyDescriptor d = noting("General");
  // Replaces the noting callback, to look at the block at the moment of loading: anything left in
  // its first, second or last number would show in the sum.
  d.load_func = [](VorlaPropertyObject *o) {
    auto *c = static_cast<Counter *>(o->prop_data);
    calls.push_back("load saw " + std::to_string(c->value + c->spare[0] + c->spare[2]));
  };
  VorlaPropertyObject *o = new_object(&d, nullptr);
  EXPECT_EQ(calls, (std::vector<std::string>{"load saw 0"}));
  d.label = "changed afterwards";  // the object has its own copy
  EXPECT_STREQ(o->descriptor->label, "General");
  EXPECT_EQ(o->temp_data, nullptr);
  Counter mine = {7, {}};
  // The object points at the caller's block itself and makes no copy of it, as the comparison of
  // addresses shows.
  VorlaPropertyObject *over_mine = new_object(&d, &mine);
  EXPECT_EQ(over_mine->prop_data, &mine);
}

TEST_F(PropertiesTest, TheTemporaryCopyComesAndGoes) {
  VorlaPropertyDescriptor d = noting("Page");
  Counter data = {1, {}};
  // Loading over the caller's block leaves it as it is here, because the noting load function only
  // writes to the log.
  VorlaPropertyObject *o = new_object(&d, &data);
  calls.clear();
  vorla_property_object_discard_temp(o);  // none yet: nothing runs
  EXPECT_TRUE(calls.empty());
  vorla_property_object_load_temp(o);
  vorla_property_object_load_temp(o);  // the first copy is discarded
  EXPECT_EQ(calls,
            (std::vector<std::string>{"load_temp:Page", "discard_temp:Page", "load_temp:Page"}));
  static_cast<Counter *>(o->temp_data)->value = 5;
  // Saving copies the bytes back but leaves the temporary copy in place, so a page can be applied
  // several times while its dialog stays open. Only a discard ends the copy.
  vorla_property_object_save_temp(o);  // without save_temp_func the bytes go back
  EXPECT_EQ(data.value, 5);
  EXPECT_NE(o->temp_data, nullptr);

  // A save_temp_func that returns FALSE still stands in for the plain copy: data keeps the 5 from
  // before and the 9 stays in the temporary copy. The first object is not affected, since it holds
  // its own copy of the descriptor.
  d.save_temp_func = [](VorlaPropertyObject *) -> gboolean { return FALSE; };
  VorlaPropertyObject *keeps = new_object(&d, &data);
  vorla_property_object_load_temp(keeps);
  static_cast<Counter *>(keeps->temp_data)->value = 9;
  vorla_property_object_save_temp(keeps);
  EXPECT_EQ(data.value, 5);
  vorla_property_object_discard_temp(keeps);
  EXPECT_EQ(keeps->temp_data, nullptr);
}

// A page with no data of its own (its entries edit the application's
// variables) still has its temporary copy made and discarded.
TEST_F(PropertiesTest, APageWithoutDataStillHasATemporaryCopy) {
  VorlaPropertyDescriptor d = noting("Empty");
  // Even with no bytes to copy, temp_data must become non-null. It is what tells that a copy
  // exists, so a null here would make the second load skip its discard and the last discard do
  // nothing.
  d.size = 0;
  VorlaPropertyObject *o = new_object(&d, nullptr);
  calls.clear();
  vorla_property_object_load_temp(o);
  EXPECT_NE(o->temp_data, nullptr);
  vorla_property_object_load_temp(o);
  vorla_property_object_save_temp(o);
  vorla_property_object_discard_temp(o);
  EXPECT_EQ(o->temp_data, nullptr);
  EXPECT_EQ(calls, (std::vector<std::string>{"load_temp:Empty", "discard_temp:Empty",
                                             "load_temp:Empty", "discard_temp:Empty"}));
}

TEST_F(PropertiesTest, SaveSyncsTheStoreEvenWithoutASaveFunction) {
  VorlaPropertyDescriptor d = {};
  d.size = sizeof(Counter);
  VorlaPropertyObject *o = new_object(&d, nullptr);
  // Setting a value changes only the store in memory; the file is read directly below, so the text
  // can be there only if the save wrote it out.
  vorla_config_set_string("/props-test/Window/title", "unsynced");
  vorla_property_object_save(o);
  EXPECT_NE(vorla_test::read_file(home_.config_file("props-test")).find("title=unsynced"),
            std::string::npos);
}

// The expected order is depth first: A, then its sub-objects in list order, then B. The
// sub-objects are not in the list itself and are reached only through A.
TEST_F(PropertiesTest, AListWalkVisitsEachObjectThenItsSubObjects) {
  VorlaPropertyDescriptor a = noting("A"), b = noting("B"), s1 = noting("S1"), s2 = noting("S2");
  VorlaPropertyObject *oa = new_object(&a, nullptr);
  VorlaPropertyObject *ob = new_object(&b, nullptr);
  oa->subobjects = g_list_append(oa->subobjects, new_object(&s1, nullptr));
  oa->subobjects = g_list_append(oa->subobjects, new_object(&s2, nullptr));
  // The inner append makes the list with A and the outer one adds B at its end; each call returns
  // the head.
  GList *list = g_list_append(g_list_append(nullptr, oa), ob);
  calls.clear();
  vorla_property_object_list_walk(list, VORLA_PROPERTY_ACTION_APPLY);
  EXPECT_EQ(calls, (std::vector<std::string>{"apply:A", "apply:S1", "apply:S2", "apply:B"}));
  calls.clear();
  // Neither 0 nor 9 is an action the walk knows, so it must call nothing, not fall into a
  // neighbouring action.
  for (int action : {0, 9}) vorla_property_object_list_walk(list, VorlaPropertyAction(action));
  EXPECT_TRUE(calls.empty());
  vorla_property_object_list_walk(list, VORLA_PROPERTY_ACTION_CHANGED);
  vorla_property_object_list_walk(list, VORLA_PROPERTY_ACTION_UPDATE);
  // Two actions over four objects make eight calls. The last one is B's update, so the second walk
  // also ended with the second object of the list.
  EXPECT_EQ(calls.size(), 8u);
  EXPECT_EQ(calls.back(), "update:B");
  // Frees the links only; the objects stay in kept().
  g_list_free(list);
}

// Adds a real property box to the fixture. A test that destroys the box itself must set box_ to
// null, or TearDown would destroy it a second time.
class RegisterTest : public PropertiesTest {
 protected:
  void SetUp() override {
    PropertiesTest::SetUp();
    box_ = VORLA_PROPERTY_BOX(vorla_property_box_new());
  }
  void TearDown() override {
    if (box_) gtk_widget_destroy(GTK_WIDGET(box_));
    PropertiesTest::TearDown();
  }
  int pages() { return gtk_notebook_get_n_pages(GTK_NOTEBOOK(box_->notebook)); }
  VorlaPropertyBox *box_ = nullptr;
};

TEST_F(RegisterTest, APageIsBuiltAndAppendedWithItsTab) {
  VorlaPropertyDescriptor d = noting("Colours");
  // The page is built by this callback during registration, not when the object is made.
  d.init_func = [](VorlaPropertyObject *) { return gtk_label_new("the page"); };
  VorlaPropertyObject *o = new_object(&d, nullptr);
  vorla_property_object_register(box_, o);
  ASSERT_EQ(pages(), 1);
  ASSERT_NE(o->label, nullptr);
  EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(o->label)), "Colours");
  GtkWidget *page = gtk_notebook_get_nth_page(GTK_NOTEBOOK(box_->notebook), 0);
  EXPECT_EQ(gtk_notebook_get_tab_label(GTK_NOTEBOOK(box_->notebook), page), o->label);
  // The library keeps a reference of its own on the tab.
  EXPECT_EQ(G_OBJECT(o->label)->ref_count, 2u);

  VorlaPropertyObject *own = new_object(&d, nullptr);
  // A tab set before registration is used as it is, so the descriptor's label "Colours" does not
  // replace it.
  own->label = gtk_label_new("My tab");
  vorla_property_object_register(box_, own);
  ASSERT_EQ(pages(), 2);
  EXPECT_EQ(gtk_notebook_get_tab_label(GTK_NOTEBOOK(box_->notebook),
                                       gtk_notebook_get_nth_page(GTK_NOTEBOOK(box_->notebook), 1)),
            own->label);
}

// Tab labels, frame titles, colour texts and the font dialog's title come
// from the program's catalogue in the locale's encoding (here Latin-1,
// which the C locale cannot name); GTK 2 shows only UTF-8, so each shows
// converted.
TEST_F(RegisterTest, TextsInTheLocalesEncodingAreShownInUtf8) {
  // The byte f6 is "ö" in Latin-1 and becomes c3 b6 in UTF-8. A hex escape runs on over any hex
  // digits that follow it, so when these texts are changed, the letter after an escape must not be
  // one of a to f.
  VorlaPropertyDescriptor d = noting("Farbt\xf6ne");
  d.init_func = [](VorlaPropertyObject *o) {
    // The callback can capture nothing, and the entries keep the addresses of the colours, font
    // name and font beyond this call, so these have static storage.
    static GdkColor colors[1] = {{0, 0xffff, 0, 0}};
    static const gchar *texts[1] = {"R\xf6tlich"};
    static gchar *font_name = nullptr;
    static GdkFont *font = nullptr;
    GtkWidget *box = gtk_vbox_new(FALSE, 0);
    gtk_box_pack_start(GTK_BOX(box),
                       vorla_property_entry_colors(o, "Gr\xfcne", 1, 1, nullptr, colors, texts),
                       FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(box),
                       vorla_property_entry_font(o, "Schrift f\xfcr Text", &font_name, &font),
                       FALSE, FALSE, 0);
    return box;
  };
  VorlaPropertyObject *o = new_object(&d, nullptr);
  vorla_property_object_register(box_, o);
  ASSERT_EQ(pages(), 1);
  EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(o->label)), "Farbt\xc3\xb6ne");
  GtkWidget *page = gtk_notebook_get_nth_page(GTK_NOTEBOOK(box_->notebook), 0);
  std::vector<GtkWidget *> parts = vorla_test::children(page);
  ASSERT_EQ(parts.size(), 2u);
  EXPECT_STREQ(gtk_frame_get_label(GTK_FRAME(parts[0])), "Gr\xc3\xbcne");
  std::vector<std::string> texts;
  // The frame's child is the table, which holds pickers as well as labels; only the labels carry
  // the colour texts.
  for (GtkWidget *w : vorla_test::children(GTK_BIN(parts[0])->child))
    if (GTK_IS_LABEL(w)) texts.push_back(gtk_label_get_text(GTK_LABEL(w)));
  EXPECT_EQ(texts, std::vector<std::string>{"R\xc3\xb6tlich"});
  GtkWidget *select = nullptr;
  // The font entry's parts are not named, so the one button among its children is taken to be the
  // one that opens the dialog.
  for (GtkWidget *w : vorla_test::children(parts[1]))
    if (GTK_IS_BUTTON(w)) select = w;
  ASSERT_NE(select, nullptr);
  // The dialog is found by its title, so finding it at all proves that the title was converted.
  gtk_button_clicked(GTK_BUTTON(select));
  GtkWidget *dialog = vorla_test::toplevel_titled("Schrift f\xc3\xbcr Text");
  EXPECT_NE(dialog, nullptr);
  // The dialog is a window of its own, so it is closed here and its events are handled before the
  // fixture takes the box down.
  if (dialog) gtk_widget_destroy(dialog);
  process_events();
}

TEST_F(RegisterTest, ChecksRefuseAnObjectWithoutAPage) {
  // noting() sets no init_func, which is what the first check refuses.
  VorlaPropertyDescriptor d = noting("No page");
  VorlaPropertyObject *o = new_object(&d, nullptr);
  vorla_test::LogCapture log;
  // The three calls each fail a different check, so the log must hold three different messages.
  vorla_property_object_register(box_, o);
  vorla_property_object_register(box_, nullptr);
  vorla_property_object_register(nullptr, o);
  EXPECT_TRUE(log.contains("assertion `object->descriptor->init_func != NULL' failed."));
  EXPECT_TRUE(log.contains("assertion `object != NULL' failed."));
  EXPECT_TRUE(log.contains("assertion `property_box != NULL' failed."));
  EXPECT_EQ(pages(), 0);
  // The checks run before the tab is made, so a refused object can still be given a page later.
  EXPECT_EQ(o->label, nullptr);
}

// An object has one page and one tab: registered again, in the same box
// or another, it fails its check and builds no second page, so no two
// pages share its tab and each box is destroyed cleanly.
TEST_F(RegisterTest, AnObjectRegisteredAgainBuildsNoSecondPage) {
  VorlaPropertyDescriptor d = noting("Once");
  d.init_func = [](VorlaPropertyObject *) {
    calls.push_back("init");
    return gtk_label_new("the page");
  };
  // The second registration goes first to the same box and then to a new one. In the first round
  // the box already has one page, in the second the new box has none; either count must stay the
  // same.
  for (bool same_box : {true, false}) {
    SCOPED_TRACE(same_box ? "same box" : "another box");
    VorlaPropertyObject *o = new_object(&d, nullptr);
    calls.clear();
    vorla_property_object_register(box_, o);
    GtkWidget *other = same_box ? nullptr : vorla_property_box_new();
    VorlaPropertyBox *again = other ? VORLA_PROPERTY_BOX(other) : box_;
    int pages_before = gtk_notebook_get_n_pages(GTK_NOTEBOOK(again->notebook));
    {
      vorla_test::LogCapture log;
      vorla_property_object_register(again, o);
      // Exactly one record: the failed check ends the call before GTK can complain about a tab
      // that already has a parent.
      ASSERT_EQ(log.records().size(), 1u);
      EXPECT_EQ(log.records()[0].domain, "VorlaUI");
      EXPECT_TRUE(log.contains("assertion `object->label->parent == NULL' failed."))
          << log.records()[0].message;
    }
    // The single "init" comes from the first registration, so the refused one did not build a page
    // and drop it.
    EXPECT_EQ(calls, std::vector<std::string>{"init"});
    EXPECT_EQ(gtk_notebook_get_n_pages(GTK_NOTEBOOK(again->notebook)), pages_before);
    // The tab still belongs to the first box's notebook, even after an attempt to register the
    // object elsewhere.
    EXPECT_EQ(o->label->parent, box_->notebook);
    if (other) gtk_widget_destroy(other);
  }
  // The box is destroyed inside the test, with its pages still in it, to show that the refused
  // calls left nothing that upsets its end.
  gtk_widget_destroy(GTK_WIDGET(box_));
  box_ = nullptr;
  process_events();
}

// A program may hold its property box past the user's close, which takes
// the notebook with it, and still register a page: the object then builds
// no page and makes no tab, and the box is left as it is.
TEST_F(RegisterTest, AClosedBoxTakesNoObject) {
  VorlaPropertyDescriptor d = noting("Late");
  d.init_func = [](VorlaPropertyObject *) {
    calls.push_back("init");
    return gtk_label_new("the page");
  };
  VorlaPropertyObject *o = new_object(&d, nullptr);
  calls.clear();
  VorlaPropertyBox *held = box_;
  // From here the test owns the box, so TearDown must not destroy it again.
  box_ = nullptr;
  // The extra reference keeps the box's memory valid after the destroy, which otherwise would let
  // go of it.
  g_object_ref(held);
  gtk_widget_destroy(GTK_WIDGET(held));
  vorla_test::LogCapture log;
  vorla_property_object_register(held, o);
  // A closed box is no error of the caller: the call returns quietly, unlike the refusals that log
  // a failed check.
  EXPECT_TRUE(log.records().empty());
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(o->label, nullptr);
  g_object_unref(held);
}

// --- The colour entry ----------------------------------------------------

struct Cell {
  int left, top;
};

// Reads where a table's child sits from its child properties. The variables must be of type guint,
// the type of these properties, because the variable argument list does no conversion; the closing
// NULL ends the list of names.
Cell cell_of(GtkWidget *table, GtkWidget *child) {
  guint left = 0, top = 0;
  gtk_container_child_get(GTK_CONTAINER(table), child, "left-attach", &left, "top-attach", &top,
                          NULL);
  return {int(left), int(top)};
}

// Builds a colour entry over arrays that live as long as the fixture, since the entry writes
// confirmed colours into colors_. The frame is held by a reference of the fixture's own, so a test
// may put it in a window and take it out again. The pixel values 11 to 15 are all different and
// serve as marks: a writer that replaces the whole colour and not just its red, green and blue is
// noticed.
class ColorEntryTest : public PropertiesTest {
 protected:
  GtkWidget *entry(int n, int columns, gint *positions) {
    VorlaPropertyDescriptor d = noting("Colours");
    object_ = new_object(&d, nullptr);
    frame_ =
        vorla_property_entry_colors(object_, "Palette", n, columns, positions, colors_, texts_);
    // Turns the new frame's floating reference into the fixture's own. Without it the frame would
    // go as soon as a test removes it from its window.
    g_object_ref_sink(frame_);
    return GTK_BIN(frame_)->child;
  }
  void TearDown() override {
    // Destroyed while the fixture's reference still holds it, then released; the other way round
    // the pointer could be stale by the time of the destroy.
    if (frame_) vorla_test::destroy(frame_);
    if (frame_) g_object_unref(frame_);
    PropertiesTest::TearDown();
  }
  // The pickers in the order of colors_, so that index i is the picker of colour i. Each one found
  // is put in front to undo the table's own order.
  std::vector<GtkWidget *> pickers(GtkWidget *table) {
    std::vector<GtkWidget *> out;
    for (GtkWidget *w : vorla_test::children(table))
      if (VORLA_IS_COLOR_PICKER(w)) out.insert(out.begin(), w);  // children come newest first
    return out;
  }
  GdkColor colors_[5] = {{11, 0xffff, 0, 0},
                         {12, 0, 0xffff, 0},
                         {13, 0, 0, 0xffff},
                         {14, 0x8000, 0x8000, 0x8000},
                         {15, 0, 0, 0}};
  const gchar *texts_[5] = {"Red", "Green", "Blue", "Grey", "Black"};
  VorlaPropertyObject *object_ = nullptr;
  GtkWidget *frame_ = nullptr;
};

TEST_F(ColorEntryTest, ColoursFillTheGridLineByLine) {
  GtkWidget *table = entry(5, 4, nullptr);
  EXPECT_STREQ(gtk_frame_get_label(GTK_FRAME(frame_)), "Palette");
  guint rows = 0, columns = 0;
  g_object_get(table, "n-rows", &rows, "n-columns", &columns, NULL);
  // Five colours in four columns need two lines, and a line takes two table rows, which makes
  // four.
  EXPECT_EQ(rows, 4u);
  EXPECT_EQ(columns, 4u);
  std::vector<GtkWidget *> p = pickers(table);
  ASSERT_EQ(p.size(), 5u);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(cell_of(table, p[i]).top, 0);
  EXPECT_EQ(cell_of(table, p[3]).left, 3);
  EXPECT_EQ(cell_of(table, p[4]).left, 0);
  // The fifth colour starts the second line, whose first row is row 2 and not row 1.
  EXPECT_EQ(cell_of(table, p[4]).top, 2);
  // Each picker shows its colour, without opacity.
  gushort r, g, b;
  vorla_color_picker_get_i16(VORLA_COLOR_PICKER(p[2]), &r, &g, &b, nullptr);
  EXPECT_EQ(std::vector<int>({r, g, b}), std::vector<int>({0, 0, 0xffff}));
  EXPECT_FALSE(VORLA_COLOR_PICKER(p[2])->use_alpha);
}

TEST_F(ColorEntryTest, FewerColoursThanColumnsTakeTwoRows) {
  GtkWidget *table = entry(3, 4, nullptr);
  guint rows = 0;
  g_object_get(table, "n-rows", &rows, NULL);
  // Three colours fit on one line of four, and one line is two rows.
  EXPECT_EQ(rows, 2u);
}

TEST_F(ColorEntryTest, PositionsPlaceTheColours) {
  gint positions[3] = {5, 0, 2};
  GtkWidget *table = entry(3, 2, positions);
  std::vector<GtkWidget *> p = pickers(table);
  ASSERT_EQ(p.size(), 3u);
  EXPECT_EQ(cell_of(table, p[0]).left, 1);
  EXPECT_EQ(cell_of(table, p[0]).top, 4);
  EXPECT_EQ(cell_of(table, p[1]).top, 0);
  EXPECT_EQ(cell_of(table, p[2]).top, 2);
}

// GTK 2's tables hold at most 65535 rows and columns. A position that is
// negative or whose two rows lie past them, and more columns than that,
// are refused: GTK would keep the picker attached outside its table, and
// the largest position's rows overflowed. The last line that fits is
// taken.
TEST_F(ColorEntryTest, PositionsAndColumnsBeyondTheGridAreRefused) {
  // The library logs the text of its condition, so this string must follow any change to that
  // expression, down to the spaces.
  const std::string position_check =
      "assertion `on_the_grid(positions ? positions[i] : i, columns)' failed.";
  struct Case {
    gint columns, position;
    std::string check;
  } cases[] = {
      {2, -1, position_check},        {1, 32767, position_check},
      {3, 3 * 32767, position_check}, {70000, 0, "assertion `columns <= kMostTableCells' failed."},
      {1, G_MAXINT, position_check},
  };
  VorlaPropertyDescriptor d = noting("Colours");
  object_ = new_object(&d, nullptr);
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.position << " in " << c.columns << " columns");
    vorla_test::LogCapture log;
    // The first position is good and only the second is bad, so the check must look beyond the
    // first. The whole entry is refused, not just the colour that does not fit.
    gint positions[] = {0, c.position};
    EXPECT_EQ(
        vorla_property_entry_colors(object_, "Palette", 2, c.columns, positions, colors_, texts_),
        nullptr);
    EXPECT_TRUE(log.contains(c.check));
  }
  gint last[] = {32766 * 4 + 3};
  GtkWidget *table = entry(1, 4, last);
  guint rows = 0;
  g_object_get(table, "n-rows", &rows, NULL);
  EXPECT_EQ(rows, 65534u);
  EXPECT_EQ(cell_of(table, pickers(table)[0]).left, 3);
}

TEST_F(ColorEntryTest, AConfirmedColourIsWrittenAtOnce) {
  GtkWidget *table = entry(2, 2, nullptr);
  GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_container_add(GTK_CONTAINER(window), frame_);
  // The clicks below go through the pointer, so the picker must be on the screen first.
  vorla_test::show_and_wait(window);
  auto *cp = VORLA_COLOR_PICKER(pickers(table)[1]);
  vorla_test::click(GTK_WIDGET(cp));
  ASSERT_NE(cp->dialog, nullptr);
  // The pixel is 0 here and 12 in colors_[1], so the check below can tell whether the pixel was
  // copied along.
  GdkColor chosen = {0, 0x1234, 0x5678, 0x9abc};
  gtk_color_selection_set_current_color(
      GTK_COLOR_SELECTION(GTK_COLOR_SELECTION_DIALOG(cp->dialog)->colorsel), &chosen);
  // Cleared just before the confirmation, so the one "changed" below comes from it.
  calls.clear();
  vorla_test::click(GTK_COLOR_SELECTION_DIALOG(cp->dialog)->ok_button);
  EXPECT_EQ(std::vector<int>({colors_[1].red, colors_[1].green, colors_[1].blue}),
            std::vector<int>({0x1234, 0x5678, 0x9abc}));
  EXPECT_EQ(colors_[1].pixel, 12u);  // left alone
  EXPECT_EQ(calls, (std::vector<std::string>{"changed:Colours"}));
  // The frame leaves the window before the window is destroyed, so it reaches TearDown still whole
  // and is destroyed there.
  gtk_container_remove(GTK_CONTAINER(window), frame_);
  gtk_widget_destroy(window);
}

// --- The font entry ---------------------------------------------------------

constexpr char kFixed[] = "-misc-fixed-medium-r-normal--13-120-75-75-c-70-iso8859-1";

// Shows a font entry over font_name_ and font_, which stand for the application's variables. The
// entry works through a sub-object that it adds to object_: edits go to that sub-object's
// temporary copy and reach the two variables only when the copy is saved. The tests therefore
// compare temp_name() and temp_font() with the members.
class FontEntryTest : public PropertiesTest {
 protected:
  void SetUp() override {
    PropertiesTest::SetUp();
    font_name_ = g_strdup(kFixed);
    font_ = gdk_font_load(kFixed);
    VorlaPropertyDescriptor d = noting("Fonts");
    object_ = new_object(&d, nullptr);
    table_ = vorla_property_entry_font(object_, "Text font", &font_name_, &font_);
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    // The screen is set before the window is shown. SetUp runs after construction, so a derived
    // fixture's window_screen() is the one called.
    if (GdkScreen *screen = window_screen()) gtk_window_set_screen(GTK_WINDOW(window_), screen);
    gtk_container_add(GTK_CONTAINER(window_), table_);
    vorla_test::show_and_wait(window_);
    // The entry and the button have no names to look them up by, so they are told apart by type;
    // the table is expected to hold one of each.
    for (GtkWidget *w : vorla_test::children(table_)) {
      if (GTK_IS_ENTRY(w)) entry_ = w;
      if (GTK_IS_BUTTON(w)) select_ = w;
    }
    // Drops the notes from making the object, so the tests see only what their edits cause.
    calls.clear();
  }
  void TearDown() override {
    // The page goes first, because it works on the addresses of font_name_ and font_, which are
    // released after it.
    gtk_widget_destroy(window_);
    process_events();
    g_free(font_name_);
    if (font_) gdk_font_unref(font_);
    PropertiesTest::TearDown();
  }
  // The screen of the entry's window; NULL for the default one.
  virtual GdkScreen *window_screen() { return nullptr; }
  // The sub-object the font entry added, the first in the list; null if there is none.
  VorlaPropertyObject *sub() {
    return static_cast<VorlaPropertyObject *>(g_list_nth_data(object_->subobjects, 0));
  }
  GtkWidget *open_dialog() {
    gtk_button_clicked(GTK_BUTTON(select_));
    GtkWidget *dialog = vorla_test::toplevel_titled("Text font");
    // A fatal assertion needs a function that returns nothing, so this one only records the
    // failure and callers test the result before they use it.
    EXPECT_NE(dialog, nullptr);
    return dialog;
  }
  // Setting the text alone loads nothing; the activation, which the Enter key would cause, makes
  // the entry take the name.
  void type_and_enter(const char *text) {
    gtk_entry_set_text(GTK_ENTRY(entry_), text);
    gtk_widget_activate(entry_);
    process_events();
  }
  // The temporary copy's name and font: the sub-object's data is a block of
  // four pointers, the last two the copy's own.
  const char *temp_name() { return static_cast<gchar **>(sub()->temp_data)[3]; }
  // Reads the copy by its place in the block, so a change to the order of the library's four
  // pointers must be followed here and in temp_name().
  GdkFont *temp_font() { return static_cast<GdkFont **>(sub()->temp_data)[2]; }

  gchar *font_name_ = nullptr;
  GdkFont *font_ = nullptr;
  VorlaPropertyObject *object_ = nullptr;
  GtkWidget *table_ = nullptr, *window_ = nullptr, *entry_ = nullptr, *select_ = nullptr;
};

TEST_F(FontEntryTest, TheEntryShowsTheFontAndAddsASubObject) {
  EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(entry_)), kFixed);
  EXPECT_STREQ(gtk_button_get_label(GTK_BUTTON(select_)), "Select");
  ASSERT_EQ(g_list_length(object_->subobjects), 1u);
  EXPECT_EQ(sub()->parent, object_);
  // Without init_func the sub-object cannot be registered as a page: it exists to take part in the
  // list walks under its parent.
  EXPECT_EQ(sub()->descriptor->init_func, nullptr);
}

TEST_F(FontEntryTest, ATypedFontIsEditedInTheCopyAndSavedBack) {
  GList *list = g_list_append(nullptr, object_);
  // The walk is given only the parent and reaches the font's sub-object through it, as it would
  // for an application's pages.
  vorla_property_object_list_walk(list, VORLA_PROPERTY_ACTION_LOAD_TEMP);
  EXPECT_STREQ(temp_name(), kFixed);
  // Loading the copy does not load the font again: copy and application share one GdkFont until an
  // edit replaces the copy's.
  EXPECT_EQ(temp_font(), font_);
  calls.clear();
  const char *courier = "-*-courier-bold-r-normal-*-20-*-*-*-*-*-iso8859-1";
  type_and_enter(courier);
  EXPECT_STREQ(temp_name(), courier);
  EXPECT_NE(temp_font(), nullptr);
  EXPECT_STREQ(font_name_, kFixed);  // the application's values wait for save-temp
  // The edit happens in the sub-object, but the change is reported on the page's object, whose
  // label is "Fonts".
  EXPECT_EQ(calls, (std::vector<std::string>{"changed:Fonts"}));
  vorla_property_object_list_walk(list, VORLA_PROPERTY_ACTION_SAVE_TEMP);
  EXPECT_STREQ(font_name_, courier);
  // Saving passes on the loaded font itself, with its name, so the application need not load it
  // again.
  EXPECT_EQ(font_, temp_font());
  vorla_property_object_list_walk(list, VORLA_PROPERTY_ACTION_DISCARD_TEMP);
  EXPECT_EQ(sub()->temp_data, nullptr);
  // The application's name must survive the discard, so the save cannot have lent it the copy's
  // own string.
  EXPECT_STREQ(font_name_, courier);
  g_list_free(list);
}

// X font names are Latin-1: the entry shows the name of a font of the
// family "café" in UTF-8, as GTK 2 takes text, and that text typed back
// loads the font by its own name.
TEST_F(PropertiesTest, AFontEntryShowsALatin1NameInUtf8AndLoadsItTyped) {
  // The font path is changed below, so the test uses a server started for it and leaves the shared
  // one's fonts alone.
  GdkDisplay *display = vorla_test::use_x_server(100);
  const std::string dir = home_.path() + "/fonts";
  ASSERT_EQ(g_mkdir_with_parents(dir.c_str(), 0755), 0);
  const char latin1[] = "-vorl\xe4-caf\xe9-medium-r-normal--13-120-75-75-c-70-iso8859-1",
             utf8[] = "-vorl\xc3\xa4-caf\xc3\xa9-medium-r-normal--13-120-75-75-c-70-iso8859-1";
  // The directory holds no font files, hence the count of 0. The alias alone gives the accented
  // name to the fixed font, and it is in quotes in the alias file.
  vorla_test::write_file(dir + "/fonts.dir", "0\n");
  vorla_test::write_file(dir + "/fonts.alias", std::string("\"") + latin1 + "\" " + kFixed + "\n");
  vorla_test::append_font_path(display, dir);
  gchar *font_name = g_strdup(latin1);
  GdkFont *font = gdk_font_load(latin1);
  // Makes sure that the alias works before the entry is tested with it.
  ASSERT_NE(font, nullptr);
  VorlaPropertyDescriptor d = noting("Fonts");
  VorlaPropertyObject *object = new_object(&d, nullptr);
  GtkWidget *table = vorla_property_entry_font(object, "Text font", &font_name, &font);
  GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL), *entry = nullptr;
  gtk_container_add(GTK_CONTAINER(window), table);
  vorla_test::show_and_wait(window);
  for (GtkWidget *w : vorla_test::children(table))
    if (GTK_IS_ENTRY(w)) entry = w;
  ASSERT_NE(entry, nullptr);
  calls.clear();
  EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(entry)), utf8);
  // Emptied first, so that the next line really changes the text, even though it sets what was
  // already shown.
  gtk_entry_set_text(GTK_ENTRY(entry), "");
  gtk_entry_set_text(GTK_ENTRY(entry), utf8);
  gtk_widget_activate(entry);
  process_events();
  GList *list = g_list_append(nullptr, object);
  // No copy was loaded beforehand; the edit made one, and this brings it back to font_name, where
  // the name must again be in Latin-1 bytes.
  vorla_property_object_list_walk(list, VORLA_PROPERTY_ACTION_SAVE_TEMP);
  g_list_free(list);
  EXPECT_STREQ(font_name, latin1);
  EXPECT_EQ(calls, (std::vector<std::string>{"changed:Fonts"}));
  gtk_widget_destroy(window);
  process_events();
  g_free(font_name);
  if (font) gdk_font_unref(font);
}

TEST_F(FontEntryTest, ATypedNameThatDoesNotLoadBeeps) {
  vorla_property_object_load_temp(sub());
  vorla_test::BellWatch bells;
  ASSERT_TRUE(bells.ok());
  // Reads off any ring from before the typing, so that the 1 expected below belongs to the name
  // that fails.
  bells.rung();
  type_and_enter("-nobody-no-such-font-*-*-*-*-*-*-*-*-*-*-*");
  EXPECT_EQ(bells.rung(), 1);
  // The failed name changes neither the copy nor the application's view of the page: the copy
  // keeps its font and no change is reported.
  EXPECT_STREQ(temp_name(), kFixed);
  EXPECT_TRUE(calls.empty());
}

TEST_F(FontEntryTest, EditingBeforeLoadTempMakesTheCopyFirst) {
  // The precondition of this test: nobody has asked for a copy yet, so the edit itself has to make
  // one.
  ASSERT_EQ(sub()->temp_data, nullptr);
  type_and_enter("fixed");
  ASSERT_NE(sub()->temp_data, nullptr);
  EXPECT_STREQ(temp_name(), "fixed");
  vorla_property_object_save_temp(sub());
  EXPECT_STREQ(font_name_, "fixed");
}

// An application that applies a page it never copied: the font entry has
// nothing edited to hand back and keeps the application's font and name.
TEST_F(FontEntryTest, SaveTempWithoutACopyKeepsTheApplicationsFont) {
  ASSERT_EQ(sub()->temp_data, nullptr);
  // The pointer is compared, not just the name, so a font loaded afresh under the same name would
  // also be noticed.
  GdkFont *before = font_;
  GList *list = g_list_append(nullptr, object_);
  // Neither the page nor its font sub-object has a copy at this point, so the save must hold up on
  // both.
  vorla_property_object_list_walk(list, VORLA_PROPERTY_ACTION_SAVE_TEMP);
  g_list_free(list);
  EXPECT_STREQ(font_name_, kFixed);
  EXPECT_EQ(font_, before);
  EXPECT_EQ(sub()->temp_data, nullptr);
}

TEST_F(FontEntryTest, AFontChosenInTheDialogLoads) {
  vorla_property_object_load_temp(sub());
  GtkWidget *dialog = open_dialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(gtk_window_get_modal(GTK_WINDOW(dialog)));
  // The dialog takes a Pango font name, such as a family with "Italic 16", while the entry must
  // end up with an X font name that loads.
  GtkFontSelectionDialog *fsd = GTK_FONT_SELECTION_DIALOG(dialog);
  std::string chosen =
      vorla_test::font_name(vorla_test::fontconfig_family("helvetica"), "Italic 16");
  ASSERT_TRUE(gtk_font_selection_dialog_set_font_name(fsd, chosen.c_str()));
  // GObject sets the pointer to null once the dialog is finalized, so the check below proves that
  // it is gone and not merely hidden.
  g_object_add_weak_pointer(G_OBJECT(dialog), reinterpret_cast<gpointer *>(&dialog));
  // The press alone must do the work, as no release follows it.
  gtk_button_pressed(GTK_BUTTON(fsd->ok_button));
  process_events();
  EXPECT_EQ(dialog, nullptr);
  std::string name = gtk_entry_get_text(GTK_ENTRY(entry_));
  EXPECT_TRUE(vorla_test::xlfd_loads(name)) << name;
  EXPECT_NE(name.find("-helvetica-"), std::string::npos) << name;
  // The entry's text and the copy must name the same font, or saving would hand over another one
  // than the user sees.
  EXPECT_EQ(name, temp_name());
  EXPECT_EQ(calls, (std::vector<std::string>{"changed:Fonts"}));
}

// An entry on another display, on a screen that is not its default one,
// opens its font dialog there.
using FontEntryElsewhere = vorla_test::OnSecondDisplay<FontEntryTest>;

TEST_F(FontEntryElsewhere, TheDialogOpensOnTheEntrysScreen) {
  GdkScreen *screen = gtk_widget_get_screen(entry_);
  // Mixing objects of two displays shows up as X errors, so they are counted from before the
  // dialog opens to after it closes.
  vorla_test::XErrors errors;
  GtkWidget *dialog = open_dialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(gtk_widget_get_screen(dialog), screen);
  gtk_button_pressed(GTK_BUTTON(GTK_FONT_SELECTION_DIALOG(dialog)->cancel_button));
  process_events();
  EXPECT_EQ(errors.seen(gdk_screen_get_display(screen)), 0);
}

// A font typed in such an entry, or chosen in its dialog, is loaded on
// the entry's display, where the application draws with it.
TEST_F(FontEntryElsewhere, ItsFontsLoadOnTheEntrysDisplay) {
  GdkDisplay *display = gtk_widget_get_display(entry_);
  vorla_test::XErrors errors;
  // Typed and chosen names are both tried in one window, the typed one first, so the second round
  // starts from an edited copy.
  for (bool typed : {true, false}) {
    SCOPED_TRACE(typed ? "typed" : "chosen in the dialog");
    if (typed) {
      type_and_enter("fixed");
    } else {
      GtkWidget *dialog = open_dialog();
      ASSERT_NE(dialog, nullptr);
      GtkFontSelectionDialog *fsd = GTK_FONT_SELECTION_DIALOG(dialog);
      std::string chosen =
          vorla_test::font_name(vorla_test::fontconfig_family("helvetica"), "Italic 16");
      ASSERT_TRUE(gtk_font_selection_dialog_set_font_name(fsd, chosen.c_str()));
      gtk_button_pressed(GTK_BUTTON(fsd->ok_button));
      process_events();
    }
    ASSERT_NE(temp_font(), nullptr);
    // A GdkFont belongs to one display. Loaded on the default one it would not be null, so only
    // this comparison shows the mistake.
    EXPECT_EQ(gdk_font_get_display(temp_font()), display);
  }
  EXPECT_EQ(errors.seen(display), 0);
}

// A typed name that does not load there rings the bell of the entry's
// display, not the default one's.
TEST_F(FontEntryElsewhere, ATypedNameThatDoesNotLoadBeepsOnTheEntrysDisplay) {
  vorla_property_object_load_temp(sub());
  vorla_test::BellWatch here;
  // Watches the entry's display by name, while the watch above it is on the default one. Both are
  // needed: a ring on the wrong display must be seen as well as one on the right display.
  vorla_test::BellWatch there(gdk_display_get_name(gtk_widget_get_display(entry_)));
  ASSERT_TRUE(here.ok() && there.ok());
  // Both watches are emptied, so the counts below start at the typing.
  here.rung();
  there.rung();
  type_and_enter("-nobody-no-such-font-*-*-*-*-*-*-*-*-*-*-*");
  EXPECT_EQ(there.rung(), 1);
  EXPECT_EQ(here.rung(), 0);
  EXPECT_STREQ(temp_name(), kFixed);
}

TEST_F(FontEntryTest, CancelInTheDialogChangesNothing) {
  vorla_property_object_load_temp(sub());
  GtkWidget *dialog = open_dialog();
  ASSERT_NE(dialog, nullptr);
  // Becomes null when the dialog is finalized, so cancelling must destroy it and not only hide it.
  g_object_add_weak_pointer(G_OBJECT(dialog), reinterpret_cast<gpointer *>(&dialog));
  gtk_button_pressed(GTK_BUTTON(GTK_FONT_SELECTION_DIALOG(dialog)->cancel_button));
  process_events();
  EXPECT_EQ(dialog, nullptr);
  EXPECT_STREQ(temp_name(), kFixed);
  EXPECT_TRUE(calls.empty());
}

// An application whose changed callback takes the page down while OK in
// the font dialog is handled: the dialog goes with the page, and the
// accept step does not touch it again.
GtkWidget *doomed_page = nullptr;

TEST_F(FontEntryTest, APageDestroyedWhenTheDialogsFontChangesTakesTheDialogOnce) {
  VorlaPropertyDescriptor d = {};
  d.size = sizeof(Counter);
  // Runs in the middle of the handling of OK. The page to destroy is a global because the callback
  // captures nothing, and it is set to null so that the test can see that the callback ran.
  d.changed_func = [](VorlaPropertyObject *) {
    gtk_widget_destroy(doomed_page);
    doomed_page = nullptr;
  };
  VorlaPropertyObject *o = new_object(&d, nullptr);
  gchar *name = g_strdup(kFixed);
  // The font starts as null, so the entry is also built here from a name without a loaded font.
  GdkFont *font = nullptr;
  doomed_page = vorla_property_entry_font(o, "Doomed font", &name, &font);
  GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_container_add(GTK_CONTAINER(window), doomed_page);
  vorla_test::show_and_wait(window);
  VorlaPropertyObject *doomed_sub =
      static_cast<VorlaPropertyObject *>(g_list_nth_data(o->subobjects, 0));
  vorla_property_object_load_temp(doomed_sub);
  for (GtkWidget *w : vorla_test::children(doomed_page))
    if (GTK_IS_BUTTON(w)) gtk_button_clicked(GTK_BUTTON(w));
  GtkWidget *dialog = vorla_test::toplevel_titled("Doomed font");
  ASSERT_NE(dialog, nullptr);
  GtkFontSelectionDialog *fsd = GTK_FONT_SELECTION_DIALOG(dialog);
  std::string chosen =
      vorla_test::font_name(vorla_test::fontconfig_family("helvetica"), "Italic 16");
  ASSERT_TRUE(gtk_font_selection_dialog_set_font_name(fsd, chosen.c_str()));
  g_object_add_weak_pointer(G_OBJECT(dialog), reinterpret_cast<gpointer *>(&dialog));
  vorla_test::LogCapture log;
  gtk_button_pressed(GTK_BUTTON(fsd->ok_button));
  process_events();
  EXPECT_EQ(dialog, nullptr);
  EXPECT_EQ(doomed_page, nullptr);
  // A second destroy of the dialog, or a call on it after it is gone, would show as a critical
  // message or a warning from GTK. The first record is read only when this check fails, so an
  // empty log does no harm.
  EXPECT_EQ(log.count(GLogLevelFlags(G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING)), 0u)
      << log.records().front().message;
  gtk_widget_destroy(window);
  // The copy was never saved back, so name is still the string made above and font is still null;
  // the copy's own values go with this discard.
  vorla_property_object_discard_temp(doomed_sub);
  g_free(name);
}

// --- A page as an application writes one ------------------------------------

// The settings of a terminal page, kept in the application's configuration.
// The page's own data is the number of lines; the font and colour entries
// edit the font and the colours where they are.
struct TerminalSettings {
  gchar *font_name;
  GdkFont *font;
  GdkColor colors[2];
  gint lines;
};

TerminalSettings settings;

// Fills the settings from the configuration. The part after "=" in a path is the default, so an
// empty configuration gives the font "fixed" and 24 lines. The colours are fixed values and are
// not read back. font_name and font are owned by settings, and the test releases them at its end.
void load_settings(VorlaPropertyObject *) {
  gboolean def = FALSE;
  settings.font_name = vorla_config_get_string_with_default("/props-app/Terminal/font=fixed", &def);
  settings.font = gdk_font_load(settings.font_name);
  settings.lines = vorla_config_get_int("/props-app/Terminal/lines=24");
  settings.colors[0] = {0, 0, 0, 0};
  settings.colors[1] = {0, 0xffff, 0xffff, 0xffff};
}

void save_settings(VorlaPropertyObject *) {
  vorla_config_set_string("/props-app/Terminal/font", settings.font_name);
  vorla_config_set_int("/props-app/Terminal/lines", settings.lines);
  // Four hex digits for each 16-bit part keep the full value: 0xffff, 0x8000 and 0 give
  // "#ffff80000000". The background colour is not saved.
  gchar *fg = g_strdup_printf("#%04x%04x%04x", settings.colors[0].red, settings.colors[0].green,
                              settings.colors[0].blue);
  vorla_config_set_string("/props-app/Terminal/foreground", fg);
  g_free(fg);
}

// Builds the page from the library's two entries, which get the addresses of the fields in
// settings. The font is edited in a temporary copy, the colours directly, so discarding the copy
// does not undo a colour already picked.
GtkWidget *terminal_page(VorlaPropertyObject *o) {
  GtkWidget *box = gtk_vbox_new(FALSE, 4);
  gtk_box_pack_start(GTK_BOX(box),
                     vorla_property_entry_font(o, "Font", &settings.font_name, &settings.font),
                     FALSE, FALSE, 0);
  static const gchar *texts[] = {"Text", "Background"};
  gtk_box_pack_start(
      GTK_BOX(box),
      vorla_property_entry_colors(o, "Colours", 2, 2, nullptr, settings.colors, texts), FALSE,
      FALSE, 0);
  gtk_widget_show_all(box);
  return box;
}

TEST_F(RegisterTest, APageLoadsEditsAppliesAndSaves) {
  // The configuration is filled before the object is made, since making it runs load_settings.
  vorla_config_set_string("/props-app/Terminal/font", kFixed);
  vorla_config_set_int("/props-app/Terminal/lines", 40);
  VorlaPropertyDescriptor d = {};
  // The page's own data is just the number of lines, so its temporary copy is a single gint; the
  // font has a copy of its own in its sub-object.
  d.size = sizeof(settings.lines);
  d.label = "Terminal";
  d.init_func = terminal_page;
  d.load_func = load_settings;
  d.save_func = save_settings;
  d.apply_func = [](VorlaPropertyObject *) { calls.push_back("apply"); };
  VorlaPropertyObject *o = new_object(&d, &settings.lines);
  EXPECT_STREQ(settings.font_name, kFixed);
  EXPECT_EQ(settings.lines, 40);
  vorla_property_object_register(box_, o);
  GList *list = g_list_append(nullptr, o);
  // Copies are made for both the page and the font's sub-object, which exists only since the page
  // was registered.
  vorla_property_object_list_walk(list, VORLA_PROPERTY_ACTION_LOAD_TEMP);
  vorla_test::show_and_wait(GTK_WIDGET(box_));

  // The user types a font and picks the text colour.
  GtkWidget *page = gtk_notebook_get_nth_page(GTK_NOTEBOOK(box_->notebook), 0);
  GtkWidget *font_table = vorla_test::children(page)[0];
  GtkWidget *entry = nullptr;
  for (GtkWidget *w : vorla_test::children(font_table))
    if (GTK_IS_ENTRY(w)) entry = w;
  ASSERT_NE(entry, nullptr);
  gtk_entry_set_text(GTK_ENTRY(entry), "-*-times-medium-r-normal-*-18-*-*-*-*-*-iso8859-1");
  gtk_widget_activate(entry);
  GtkWidget *colours = GTK_BIN(vorla_test::children(page)[1])->child;
  // The table lists its newest child first, so the last one is the first picker added, the one for
  // "Text".
  GtkWidget *text_picker = vorla_test::children(colours).back();
  ASSERT_TRUE(VORLA_IS_COLOR_PICKER(text_picker));
  vorla_color_picker_set_i16(VORLA_COLOR_PICKER(text_picker), 0xffff, 0x8000, 0, 0xffff);
  // The signal is emitted by hand with the same parts, as a colour confirmed in the picker's
  // dialog would announce itself to the entry.
  g_signal_emit_by_name(text_picker, "color_set", 0xffff, 0x8000, 0, 0xffff);
  // And the page's own control sets the lines in the temporary copy.
  *static_cast<gint *>(o->temp_data) = 50;

  // Apply: the temporary copies go back, and the application applies them.
  vorla_property_object_list_walk(list, VORLA_PROPERTY_ACTION_SAVE_TEMP);
  // Applied after the copies are saved, because an application's apply function reads its
  // settings, which until then hold the old font and number of lines.
  vorla_property_object_list_walk(list, VORLA_PROPERTY_ACTION_APPLY);
  EXPECT_EQ(calls, (std::vector<std::string>{"apply"}));
  EXPECT_STREQ(settings.font_name, "-*-times-medium-r-normal-*-18-*-*-*-*-*-iso8859-1");
  vorla_property_object_list_walk(list, VORLA_PROPERTY_ACTION_SAVE);
  vorla_property_object_list_walk(list, VORLA_PROPERTY_ACTION_DISCARD_TEMP);

  // Forgets the values held in memory, so what is read below comes from the file that the save
  // wrote.
  vorla_config_drop_all();
  for (auto key : {std::pair<const char *, const char *>{"font",
                                                         "-*-times-medium-r-normal-*-18-*-*-*-*-*-"
                                                         "iso8859-1"},
                   {"foreground", "#ffff80000000"}}) {
    gchar *value =
        vorla_config_get_string((std::string("/props-app/Terminal/") + key.first).c_str());
    EXPECT_STREQ(value, key.second) << key.first;
    g_free(value);
  }
  // The 50 was written only to the temporary copy, so it has gone through the save of the copy,
  // the settings and the file.
  EXPECT_EQ(vorla_config_get_int("/props-app/Terminal/lines"), 50);
  g_list_free(list);
  g_free(settings.font_name);
  if (settings.font) gdk_font_unref(settings.font);
  // The settings are global and outlive the test, so the released pointers are cleared.
  settings = {};
}

}  // namespace
