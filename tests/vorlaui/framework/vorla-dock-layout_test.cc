// The dock layout: its records and the layout string, written and read
// back. Dock items are created but never realized, so no display is used.

#include "vorla-dock-layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test-support.h"

namespace {

// Builds dock layouts through the C calls, writes them to a string, parses strings back and
// compares the records that result. In the string each record is a name, a backslash and four
// comma-separated numbers, with records joined by further backslashes. Parsing only updates
// records the layout already holds, so a round trip first fills a second layout with the same
// items and then parses into it. The fixture owns one layout and a reference to each item it
// makes, while the records hold references of their own. The last part covers duplicate records,
// removal and reference counts.
struct Numbers {
  int placement, a, b, c;
  bool operator==(const Numbers &o) const {
    return placement == o.placement && a == o.a && b == o.b && c == o.c;
  }
};

// Found by GoogleTest when an EXPECT_EQ on Numbers fails, so the message shows the four values in
// the layout string's own order.
std::ostream &operator<<(std::ostream &os, const Numbers &n) {
  return os << n.placement << "," << n.a << "," << n.b << "," << n.c;
}

// Reads through the docked member whatever the placement. A floating record's x, y and orientation
// come out in the same three slots, which is why a row below can expect {4, 10, 10, 1} for a
// floating record.
Numbers numbers(const VorlaDockLayoutItem *r) {
  return {static_cast<int>(r->placement), r->position.docked.band_num,
          r->position.docked.band_position, r->position.docked.offset};
}

// A layout without records gives NULL, which std::string cannot be built from. The marker "<null>"
// also keeps that case apart from an empty string, which a layout gives when all its records were
// left out.
std::string string_of(VorlaDockLayout *layout) {
  gchar *s = vorla_dock_layout_create_string(layout);
  std::string r = s ? s : "<null>";
  g_free(s);
  return r;
}

// A layout and the items it names; everything is dropped at the end.
class LayoutTest : public ::testing::Test {
 protected:
  // The fixture drops only its own references. A test that makes further layouts must unref those
  // itself.
  void TearDown() override {
    if (layout) gtk_object_unref(GTK_OBJECT(layout));
    for (VorlaDockItem *item : items) gtk_object_unref(GTK_OBJECT(item));
  }
  VorlaDockItem *item(const char *name) {
    auto *i = VORLA_DOCK_ITEM(vorla_dock_item_new(name, VORLA_DOCK_ITEM_BEH_NORMAL));
    // Turns the new item's floating reference into one the fixture owns, so the item outlives its
    // removal from a layout and TearDown has exactly one reference to drop.
    g_object_ref_sink(i);
    items.push_back(i);
    return i;
  }
  VorlaDockLayout *layout = vorla_dock_layout_new();
  std::vector<VorlaDockItem *> items;
};

TEST_F(LayoutTest, WritesGroupsInListOrderNewestFirst) {
  vorla_dock_layout_add_floating_item(layout, item("Extra"), 120, 80, GTK_ORIENTATION_VERTICAL);
  vorla_dock_layout_add_item(layout, item("Toolbar"), VORLA_DOCK_TOP, 1, 0, 0);
  vorla_dock_layout_add_item(layout, item("Menubar"), VORLA_DOCK_TOP, 0, 0, 0);
  // The last record added comes first. Each doubled backslash is one character in the string.
  // Extra shows the floating form: placement 4, then x 120, y 80 and 1 for vertical.
  EXPECT_EQ(string_of(layout), "Menubar\\0,0,0,0\\Toolbar\\0,1,0,0\\Extra\\4,120,80,1");
}

TEST_F(LayoutTest, EmptyLayoutWritesNoString) { EXPECT_EQ(string_of(layout), "<null>"); }

// Each row pairs a text with the parser's result and the numbers Menubar holds afterwards. The
// numbers of a name not held are skipped unchecked, so "not numbers" after Other still passes, and
// a fifth number is ignored: 1,2,3,4,5 stores 1,2,3,4. A value one past the int range, 2147483648,
// is refused and changes nothing.
TEST_F(LayoutTest, ParseUpdatesOnlyHeldNamesAndRefusesMalformedText) {
  // The last three numbers are distinct and not zero, so a partial or misplaced write shows up in
  // the comparison.
  const Numbers start = {0, 3, 4, 5};
  struct Row {
    const char *text;
    gboolean result;
    Numbers menubar;  // afterwards
  } rows[] = {
      {"", TRUE, start},
      {"Toolbar", FALSE, start},
      {"Menubar", FALSE, start},
      {"Menubar\\0,1,2", FALSE, start},
      {"Menubar\\7,0,0,0", FALSE, start},
      {"Menubar\\-1,0,0,0", FALSE, start},
      {"Menubar\\0,0,0,0", TRUE, {0, 0, 0, 0}},
      {"Menubar\\2,-7,8,-9", TRUE, {2, -7, 8, -9}},
      {"Other\\1,2,3,4", TRUE, start},
      {"Other\\not numbers\\Menubar\\1,1,1,1", TRUE, {1, 1, 1, 1}},
      {"Menubar\\0,0,0,0\\", FALSE, {0, 0, 0, 0}},
      {"Menubar\\0,2147483647,-2147483648,0", TRUE, {0, 2147483647, -2147483648, 0}},
      {"Menubar\\0,2147483648,0,0", FALSE, start},
      {"Menubar\\0,99999999999999999999,0,0", FALSE, start},
      {"Menubar\\0,,1,2", FALSE, start},
      {"Menubar\\0;1;2;3", FALSE, start},
      {"Menubar\\1,2,3,4,5", TRUE, {1, 2, 3, 4}},
      {"menubar\\1,2,3,4", TRUE, start},
      // A name is held only when it is the whole name.
      {"Menu\\1,2,3,4", TRUE, start},
      {"Menubars\\1,2,3,4", TRUE, start},
      // A floating record's last number is its orientation: 0 or 1 only.
      {"Menubar\\4,10,10,1", TRUE, {4, 10, 10, 1}},
      {"Menubar\\4,10,10,0", TRUE, {4, 10, 10, 0}},
      {"Menubar\\4,10,10,99", FALSE, start},
      {"Menubar\\4,10,10,-1", FALSE, start},
      {"Menubar\\4,10,10,2", FALSE, start},
      // Blanks and a sign before a number are read, as %d reads them; a
      // blank before a comma is not.
      {"Menubar\\ 1, 2,\t3,+4", TRUE, {1, 2, 3, 4}},
      {"Menubar\\1 ,2,3,4", FALSE, start},
  };
  VorlaDockItem *menubar = item("Menubar");
  vorla_dock_layout_add_item(layout, menubar, VORLA_DOCK_TOP, 3, 4, 5);
  // Fetched once and used for all rows, since parsing changes the record in place.
  VorlaDockLayoutItem *record = vorla_dock_layout_get_item(layout, menubar);
  for (const Row &row : rows) {
    // Accepted rows overwrite the record, so it goes back to the start values before each parse;
    // otherwise a refused row would be compared with the leftovers of the one before.
    record->placement = VORLA_DOCK_TOP;
    record->position.docked = {3, 4, 5};
    EXPECT_EQ(vorla_dock_layout_parse_string(layout, row.text), row.result) << row.text;
    EXPECT_EQ(numbers(record), row.menubar) << row.text;
  }
  EXPECT_FALSE(vorla_dock_layout_parse_string(layout, nullptr));
  // Names such as Other, menubar and Menu were accepted above, yet none of them added a record.
  EXPECT_EQ(g_list_length(layout->items), 1u);
}

TEST_F(LayoutTest, ParseFaultKeepsRecordsUpdatedBeforeIt) {
  vorla_dock_layout_add_item(layout, item("A"), VORLA_DOCK_TOP, 0, 0, 0);
  vorla_dock_layout_add_item(layout, item("B"), VORLA_DOCK_TOP, 1, 0, 0);
  // A is complete and stored before B is reached. B's placement 9 lies outside 0 to 4, so the call
  // fails, but A keeps 2,1,0,5 and B its old 0,1,0,0: a failed parse is not rolled back.
  EXPECT_FALSE(vorla_dock_layout_parse_string(layout, "A\\2,1,0,5\\B\\9,0,0,0"));
  EXPECT_EQ(numbers(vorla_dock_layout_get_item_by_name(layout, "A")), (Numbers{2, 1, 0, 5}));
  EXPECT_EQ(numbers(vorla_dock_layout_get_item_by_name(layout, "B")), (Numbers{0, 1, 0, 0}));
}

TEST_F(LayoutTest, StringRoundTripRestoresEveryRecord) {
  VorlaDockItem *m = item("Menubar"), *t = item("Toolbar"), *e = item("Extra"), *f = item("Far");
  vorla_dock_layout_add_item(layout, m, VORLA_DOCK_LEFT, 2, 3, 17);
  vorla_dock_layout_add_item(layout, t, VORLA_DOCK_BOTTOM, 0, 1, 0);
  vorla_dock_layout_add_floating_item(layout, e, -120, -80, GTK_ORIENTATION_VERTICAL);
  // Coordinates near the ends of the int range, both still inside it, must survive the trip
  // through text.
  vorla_dock_layout_add_floating_item(layout, f, 2000000000, -2000000000,
                                      GTK_ORIENTATION_HORIZONTAL);
  std::string text = string_of(layout);

  VorlaDockLayout *back = vorla_dock_layout_new();
  // Without a record for each name the parser would skip it. These start at top 0,0,0, which
  // differs from all four saved records, so a match can only come from the string.
  for (VorlaDockItem *i : {m, t, e, f})
    vorla_dock_layout_add_item(back, i, VORLA_DOCK_TOP, 0, 0, 0);
  EXPECT_TRUE(vorla_dock_layout_parse_string(back, text.c_str()));
  for (VorlaDockItem *i : {m, t, e, f})
    EXPECT_EQ(numbers(vorla_dock_layout_get_item(back, i)),
              numbers(vorla_dock_layout_get_item(layout, i)))
        << i->name;
  // The loop compared through the docked view; this checks that the same record also reads
  // correctly as a floating one.
  VorlaDockLayoutItem *r = vorla_dock_layout_get_item(back, e);
  EXPECT_EQ(r->placement, VORLA_DOCK_FLOATING);
  EXPECT_EQ(r->position.floating.x, -120);
  EXPECT_EQ(r->position.floating.y, -80);
  EXPECT_EQ(r->position.floating.orientation, GTK_ORIENTATION_VERTICAL);
  gtk_object_unref(GTK_OBJECT(back));
}

// Reading a string back into a layout of many items takes time by their
// number: eight times the items may cost at most 32 times the processor
// time (a search of all the records for each name costs 64 times and
// more). Every record reads back.
TEST(LayoutScale, ReadingTheStringOfManyItemsGrowsWithTheirNumber) {
  auto run = [](int n) {
    VorlaDockLayout *written = vorla_dock_layout_new(), *read = vorla_dock_layout_new();
    for (int i = 0; i < n; ++i) {
      std::string name = "Toolbar " + std::to_string(i);
      auto *item = VORLA_DOCK_ITEM(vorla_dock_item_new(name.c_str(), VORLA_DOCK_ITEM_BEH_NORMAL));
      // The offset i differs for every record, so numbers given to the wrong name would show in
      // the final comparison.
      vorla_dock_layout_add_item(written, item, VORLA_DOCK_BOTTOM, i % 7, i % 5, i);
      // Added in the same order as in the other layout, because the string follows list order and
      // the two strings are compared whole.
      vorla_dock_layout_add_item(read, item, VORLA_DOCK_TOP, 0, 0, 0);
    }
    std::string text = string_of(written);
    // Only the parse is timed; creating the items and writing the string stay outside the
    // measurement.
    double start = vorla_test::thread_cpu_seconds();
    EXPECT_TRUE(vorla_dock_layout_parse_string(read, text.c_str()));
    double took = vorla_test::thread_cpu_seconds() - start;
    EXPECT_EQ(string_of(read), text);
    gtk_object_unref(GTK_OBJECT(read));
    gtk_object_unref(GTK_OBJECT(written));
    return took;
  };
  double ratio = vorla_test::cost_ratio(run, 2000, 16000, 5);
  EXPECT_LE(ratio, 32.0) << "16000 items cost " << ratio << " times as much as 2000";
}

// The string splits at every backslash, so a name holding one cannot be
// carried: that record is left out, with a warning, and every other record
// still reads back.
TEST_F(LayoutTest, ARecordWhoseNameHoldsABackslashIsLeftOutOfTheString) {
  VorlaDockItem *m = item("Menubar"), *odd = item("Tool\\bar"), *t = item("Toolbar");
  vorla_dock_layout_add_item(layout, m, VORLA_DOCK_LEFT, 2, 3, 17);
  vorla_dock_layout_add_item(layout, odd, VORLA_DOCK_BOTTOM, 1, 0, 0);
  vorla_dock_layout_add_item(layout, t, VORLA_DOCK_RIGHT, 1, 2, 3);
  std::string text;
  {
    // The capture lives only in this block, so the warning is looked for in what writing the
    // string logged.
    vorla_test::LogCapture log;
    text = string_of(layout);
    EXPECT_TRUE(log.contains("Tool\\bar"));
  }
  // Toolbar contains "bar" but no backslash before it, so only the odd record could match this
  // search.
  EXPECT_EQ(text.find("\\bar"), std::string::npos) << text;

  VorlaDockLayout *back = vorla_dock_layout_new();
  // The odd item gets a record here too, so the check after the parse can show that it kept its
  // starting numbers.
  for (VorlaDockItem *i : {m, odd, t}) vorla_dock_layout_add_item(back, i, VORLA_DOCK_TOP, 0, 0, 0);
  EXPECT_TRUE(vorla_dock_layout_parse_string(back, text.c_str())) << text;
  for (VorlaDockItem *i : {m, t})
    EXPECT_EQ(numbers(vorla_dock_layout_get_item(back, i)),
              numbers(vorla_dock_layout_get_item(layout, i)))
        << i->name;
  EXPECT_EQ(numbers(vorla_dock_layout_get_item(back, odd)), (Numbers{VORLA_DOCK_TOP, 0, 0, 0}));
  gtk_object_unref(GTK_OBJECT(back));

  // A layout of such records only writes an empty string, which reads as
  // nothing to change.
  VorlaDockLayout *only = vorla_dock_layout_new();
  vorla_dock_layout_add_item(only, odd, VORLA_DOCK_BOTTOM, 1, 0, 0);
  {
    vorla_test::LogCapture log;
    EXPECT_EQ(string_of(only), "");
  }
  gtk_object_unref(GTK_OBJECT(only));
}

TEST_F(LayoutTest, LookupRemovalAndParseActOnTheNewestRecordOfAnItem) {
  VorlaDockItem *t = item("Toolbar");
  vorla_dock_layout_add_item(layout, t, VORLA_DOCK_TOP, 1, 0, 0);
  // A second record for the same item is accepted and goes to the head of the list, ahead of the
  // older one.
  vorla_dock_layout_add_item(layout, t, VORLA_DOCK_RIGHT, 2, 0, 0);
  EXPECT_EQ(vorla_dock_layout_get_item(layout, t)->placement, VORLA_DOCK_RIGHT);
  EXPECT_EQ(vorla_dock_layout_get_item_by_name(layout, "Toolbar")->placement, VORLA_DOCK_RIGHT);

  // 3 is the left side. Only the head record changes; the older one behind it stays at the top.
  EXPECT_TRUE(vorla_dock_layout_parse_string(layout, "Toolbar\\3,0,0,0"));
  EXPECT_EQ(static_cast<VorlaDockLayoutItem *>(layout->items->data)->placement, VORLA_DOCK_LEFT);
  EXPECT_EQ(static_cast<VorlaDockLayoutItem *>(layout->items->next->data)->placement,
            VORLA_DOCK_TOP);

  // Takes away the newest record only, so the next lookup finds the older one, still at the top.
  EXPECT_TRUE(vorla_dock_layout_remove_item_by_name(layout, "Toolbar"));
  EXPECT_EQ(vorla_dock_layout_get_item(layout, t)->placement, VORLA_DOCK_TOP);
  EXPECT_TRUE(vorla_dock_layout_remove_item(layout, t));
  // Both records are gone by now, so removal by item and by name report FALSE and the lookup gives
  // NULL.
  EXPECT_FALSE(vorla_dock_layout_remove_item(layout, t));
  EXPECT_FALSE(vorla_dock_layout_remove_item_by_name(layout, "Toolbar"));
  EXPECT_EQ(vorla_dock_layout_get_item(layout, t), nullptr);
}

TEST_F(LayoutTest, RemovingTheFirstRecordKeepsTheRestInOrder) {
  vorla_dock_layout_add_item(layout, item("C"), VORLA_DOCK_TOP, 2, 0, 0);
  vorla_dock_layout_add_item(layout, item("B"), VORLA_DOCK_TOP, 1, 0, 0);
  vorla_dock_layout_add_item(layout, item("A"), VORLA_DOCK_TOP, 0, 0, 0);
  // A was added last and is therefore the list head, so this removal has to move the layout's list
  // pointer on to B.
  EXPECT_TRUE(vorla_dock_layout_remove_item_by_name(layout, "A"));
  EXPECT_EQ(string_of(layout), "B\\0,1,0,0\\C\\0,2,0,0");
  EXPECT_NE(vorla_dock_layout_get_item_by_name(layout, "C"), nullptr);
}

TEST_F(LayoutTest, RecordsHoldAReferenceUntilRemovedOrDestroyed) {
  VorlaDockItem *a = item("A"), *b = item("B");
  // Read after item() has taken the fixture's reference, so any rise from here belongs to the
  // layout's record.
  guint before = G_OBJECT(a)->ref_count;
  vorla_dock_layout_add_item(layout, a, VORLA_DOCK_TOP, 0, 0, 0);
  vorla_dock_layout_add_item(layout, b, VORLA_DOCK_TOP, 0, 0, 0);
  EXPECT_EQ(G_OBJECT(a)->ref_count, before + 1);
  vorla_dock_layout_remove_item(layout, a);
  EXPECT_EQ(G_OBJECT(a)->ref_count, before);
  // Destroying releases the records, but the fixture's reference keeps the layout object itself
  // alive. Its list can therefore still be read below, and TearDown can still unref it.
  gtk_object_destroy(GTK_OBJECT(layout));
  EXPECT_EQ(layout->items, nullptr);
  // B was never removed by a call, so its reference must have been released by the destroy.
  EXPECT_EQ(G_OBJECT(b)->ref_count, before);
}

}  // namespace
