// The history entry on the test X server: Enter confirms a text, the save
// order and limit in the configuration store, loading with gaps, and a
// second process that reads and extends the same history.

#include "vorla-entry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app-test.h"
#include "vorla-config.h"
#include "vorla-lib.h"
#include "widget-test.h"
#include "x-test.h"

using vorla_test::process_events;

namespace {

constexpr char kApp[] = "vorla-entry-test";

class EntryTest : public vorla_test::WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    vorla_lib_init(kApp, "1.0");
  }
  void TearDown() override {
    if (window_) gtk_widget_destroy(window_);
    process_events();
    WidgetTest::TearDown();
  }
  // An entry in a window of its own, shown, with the keyboard focus.
  VorlaEntry *shown_entry(const char *id) {
    GtkWidget *entry = vorla_entry_new(id);
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_container_add(GTK_CONTAINER(window_), entry);
    vorla_test::show_and_wait(window_);
    gtk_widget_grab_focus(vorla_entry_gtk_entry(VORLA_ENTRY(entry)));
    return VORLA_ENTRY(entry);
  }
  void type_and_enter(VorlaEntry *e, const std::string &text) {
    gtk_entry_set_text(GTK_ENTRY(vorla_entry_gtk_entry(e)), "");
    vorla_test::type_text(window_, text);
    vorla_test::send_key(window_, GDK_Return);
  }
  // Destroys the entry's window, which saves the history, and forgets the
  // cached store so that what follows reads the file.
  void close_window() {
    gtk_widget_destroy(window_);
    window_ = nullptr;
    process_events();
    vorla_config_drop_all();
  }
  GtkWidget *window_ = nullptr;
};

std::vector<std::string> list_texts(VorlaEntry *e) {
  std::vector<std::string> out;
  for (GList *l = GTK_LIST(GTK_COMBO(e)->list)->children; l; l = l->next)
    out.push_back(gtk_label_get_text(GTK_LABEL(GTK_BIN(l->data)->child)));
  return out;
}

// The stored history of the id, key by key up to the first gap.
std::vector<std::string> stored(const char *id) {
  std::vector<std::string> out;
  for (int i = 0;; ++i) {
    std::string path = std::string("/") + kApp + "/History: " + id + "/" + std::to_string(i);
    gchar *v = vorla_config_get_string(path.c_str());
    if (!v) break;
    out.push_back(v);
    g_free(v);
  }
  return out;
}

void store(const char *id, const std::vector<std::pair<std::string, std::string>> &keys) {
  for (const auto &kv : keys)
    vorla_config_set_string((std::string("/") + kApp + "/History: " + id + "/" + kv.first).c_str(),
                            kv.second.c_str());
  vorla_config_sync();
  vorla_config_drop_all();
}

using Texts = std::vector<std::string>;

TEST_F(EntryTest, EnterAddsAnEditedTextOnce) {
  VorlaEntry *e = shown_entry("find");
  type_and_enter(e, "first");
  type_and_enter(e, "second");
  EXPECT_EQ(list_texts(e), (Texts{"second", "first"}));
  // Enter again on the unchanged text, and on an empty one, adds nothing.
  vorla_test::send_key(window_, GDK_Return);
  gtk_entry_set_text(GTK_ENTRY(vorla_entry_gtk_entry(e)), "");
  vorla_test::send_key(window_, GDK_Return);
  EXPECT_EQ(list_texts(e), (Texts{"second", "first"}));
  // Adding to the list keeps what the entry shows.
  gtk_entry_set_text(GTK_ENTRY(vorla_entry_gtk_entry(e)), "shown");
  vorla_entry_prepend_history(e, TRUE, "other");
  EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(vorla_entry_gtk_entry(e))), "shown");
  EXPECT_FALSE(e->changed);
  close_window();
  EXPECT_EQ(stored("find"), (Texts{"other", "second", "first"}));
}

TEST_F(EntryTest, SavingDropsRepeatsAndUnsavedItemsAndKeepsNoGaps) {
  VorlaEntry *e = shown_entry("h");
  // Oldest first: the history reads a, b, a, c from the newest.
  for (const char *t : {"c", "a", "b", "a"}) vorla_entry_prepend_history(e, TRUE, t);
  close_window();
  EXPECT_EQ(stored("h"), (Texts{"a", "b", "c"}));

  e = shown_entry("h");
  EXPECT_EQ(list_texts(e), (Texts{"a", "b", "c"}));
  // An unsaved item shows but is never written, and still takes one of the
  // positions a save examines.
  vorla_entry_prepend_history(e, FALSE, "secret");
  vorla_entry_set_max_saved(e, 3);
  EXPECT_EQ(list_texts(e), (Texts{"secret", "a", "b", "c"}));
  close_window();
  EXPECT_EQ(stored("h"), (Texts{"a", "b"}));
}

TEST_F(EntryTest, SaveKeepsTheNewestTenAndCleansALongerOldHistory) {
  store("n", {{"0", "x0"}, {"1", "x1"}, {"2", "x2"}, {"3", "x3"}});
  VorlaEntry *e = shown_entry("n");
  EXPECT_EQ(e->max_saved, 10u);
  for (int i = 0; i < 12; ++i) vorla_entry_prepend_history(e, TRUE, std::to_string(i).c_str());
  close_window();
  EXPECT_EQ(stored("n"), (Texts{"11", "10", "9", "8", "7", "6", "5", "4", "3", "2"}));

  e = shown_entry("n");
  vorla_entry_load_history(e);
  vorla_entry_set_max_saved(e, 1);
  close_window();
  EXPECT_EQ(stored("n"), (Texts{"11"}));
  EXPECT_FALSE(vorla_config_has_section((std::string("/") + kApp + "/History: n/1").c_str()));
  gchar *gone = vorla_config_get_string((std::string("/") + kApp + "/History: n/1").c_str());
  EXPECT_EQ(gone, nullptr);
  g_free(gone);
}

TEST_F(EntryTest, AppendShowsLastButSavesFirst) {
  VorlaEntry *e = shown_entry("a");
  vorla_entry_prepend_history(e, TRUE, "old");
  vorla_entry_append_history(e, TRUE, "appended");
  EXPECT_EQ(list_texts(e), (Texts{"old", "appended"}));
  close_window();
  EXPECT_EQ(stored("a"), (Texts{"appended", "old"}));
}

TEST_F(EntryTest, LoadingStopsAtTheFirstMissingKey) {
  store("gap", {{"0", "zero"}, {"1", "one"}, {"3", "three"}});
  VorlaEntry *e = shown_entry("gap");
  EXPECT_EQ(list_texts(e), (Texts{"zero", "one"}));
  EXPECT_EQ(g_list_length(e->items), 2u);
}

// A history kept in Latin-1, and a text the application adds in it, are
// shown by GTK 2's list in UTF-8, the one encoding it takes, and stored so.
TEST_F(EntryTest, TextsInOtherEncodingsBecomeUtf8) {
  store("latin", {{"0", "caf\xe9"}, {"1", "plain"}});
  VorlaEntry *e = shown_entry("latin");
  vorla_entry_prepend_history(e, TRUE, "na\xefve");
  const Texts utf8{"na\xc3\xafve", "caf\xc3\xa9", "plain"};
  EXPECT_EQ(list_texts(e), utf8);
  close_window();
  EXPECT_EQ(stored("latin"), utf8);
}

// Changing the drop-down list runs the text's "changed" (the list writes
// its new selection into the text, which is then put back), and the
// application's handler may close the entry's window then.
TEST_F(EntryTest, ChangingTheListMayCloseTheEntrysWindow) {
  store("closing", {{"0", "stored"}});
  enum Way { kPrepend, kAppend, kLoad };
  for (Way way : {kPrepend, kAppend, kLoad}) {
    SCOPED_TRACE(way);
    VorlaEntry *e = shown_entry(nullptr);
    vorla_entry_set_history_id(e, "closing");
    gtk_entry_set_text(GTK_ENTRY(vorla_entry_gtk_entry(e)), "typed");
    g_signal_connect_swapped(vorla_entry_gtk_entry(e), "changed",
                             G_CALLBACK(vorla_test::close_held_window), &window_);
    vorla_test::LogCapture log;
    if (way == kPrepend) vorla_entry_prepend_history(e, TRUE, "one");
    if (way == kAppend) vorla_entry_append_history(e, TRUE, "one");
    if (way == kLoad) vorla_entry_load_history(e);
    process_events();
    EXPECT_EQ(window_, nullptr);
    EXPECT_EQ(log.count(G_LOG_LEVEL_CRITICAL), 0u);
  }
}

// An application may hold a history entry past its destroy, which saved
// the history and let go of it with the entry's parts: what it calls on
// the entry then does nothing, and the saved history stays as it was.
TEST_F(EntryTest, ADestroyedEntryStillHeldIsLeftAlone) {
  store("held", {{"0", "stored"}});
  VorlaEntry *e = shown_entry("held");
  g_object_ref(e);
  close_window();
  vorla_test::LogCapture log;
  vorla_entry_prepend_history(e, TRUE, "late");
  vorla_entry_append_history(e, TRUE, "later");
  vorla_entry_set_history_id(e, "held");
  vorla_entry_load_history(e);
  vorla_entry_save_history(e);
  EXPECT_EQ(vorla_entry_gtk_entry(e), nullptr);
  EXPECT_EQ(e->items, nullptr);
  EXPECT_EQ(e->history_id, nullptr);
  EXPECT_EQ(log.count(G_LOG_LEVEL_CRITICAL), 0u);
  g_object_unref(e);
  vorla_config_drop_all();
  EXPECT_EQ(stored("held"), (Texts{"stored"}));
}

TEST_F(EntryTest, DestroyKeepsAnEditedUnconfirmedText) {
  VorlaEntry *e = shown_entry("d");
  type_and_enter(e, "confirmed");
  gtk_entry_set_text(GTK_ENTRY(vorla_entry_gtk_entry(e)), "");
  vorla_test::type_text(window_, "typed");
  close_window();
  EXPECT_EQ(stored("d"), (Texts{"typed", "confirmed"}));
}

TEST_F(EntryTest, WithoutHistoryIdOrApplicationIdTheStoreIsUntouched) {
  VorlaEntry *e = shown_entry(nullptr);
  type_and_enter(e, "kept in memory");
  EXPECT_EQ(list_texts(e), (Texts{"kept in memory"}));
  close_window();
  EXPECT_FALSE(g_file_test(home_.config_file(kApp).c_str(), G_FILE_TEST_EXISTS));

  // A history stored before, in a program that has no application id.
  store("x", {{"0", "stored"}});
  char *app = vorla_app_id;
  vorla_app_id = nullptr;
  e = shown_entry("x");
  EXPECT_TRUE(list_texts(e).empty());
  type_and_enter(e, "not saved");
  close_window();
  vorla_app_id = app;
  EXPECT_EQ(stored("x"), (Texts{"stored"}));
}

TEST_F(EntryTest, FailedChecksNameTheArgument) {
  vorla_test::LogCapture log;
  vorla_entry_prepend_history(nullptr, TRUE, "t");
  GtkWidget *entry = vorla_entry_new(nullptr);
  vorla_entry_append_history(VORLA_ENTRY(entry), TRUE, nullptr);
  GtkWidget *label = gtk_label_new("not an entry");
  EXPECT_EQ(vorla_entry_gtk_entry(reinterpret_cast<VorlaEntry *>(label)), nullptr);
  EXPECT_TRUE(log.contains("assertion `gentry != NULL' failed."));
  EXPECT_TRUE(log.contains("assertion `text != NULL' failed."));
  EXPECT_TRUE(log.contains("assertion `VORLA_IS_ENTRY (gentry)' failed."));
  vorla_test::destroy(entry);
  vorla_test::destroy(label);
}

// A history id is part of the store's paths, where "/" parts the section
// from the key and "=" begins a default: an id holding either named
// another history's section, or none, and what was typed was lost or
// written among that history's keys. Such an id is refused; the entry
// keeps its history in memory only, and the other history is untouched.
TEST_F(EntryTest, AnIdHoldingTheStoresSeparatorsIsRefused) {
  store("a", {{"0", "of a"}});
  const std::string check =
      "assertion `history_id == NULL || strpbrk(history_id, \"/=\") == NULL' failed.";
  for (const char *id : {"a/b", "a/0", "a=b", "/", "="}) {
    SCOPED_TRACE(id);
    vorla_test::LogCapture log;
    VorlaEntry *e = shown_entry(id);
    EXPECT_TRUE(log.contains(check));
    EXPECT_EQ(e->history_id, nullptr);
    type_and_enter(e, "typed");
    EXPECT_EQ(list_texts(e), (Texts{"typed"}));
    close_window();
    EXPECT_EQ(stored("a"), (Texts{"of a"}));
    gchar *stray = vorla_config_get_string((std::string("/") + kApp + "/History: a/b/0").c_str());
    EXPECT_EQ(stray, nullptr);
    g_free(stray);
  }
  // An entry given such an id later keeps the one it has.
  VorlaEntry *e = shown_entry("a");
  vorla_test::LogCapture log;
  vorla_entry_set_history_id(e, "a/b");
  EXPECT_TRUE(log.contains(check));
  EXPECT_STREQ(e->history_id, "a");
}

// Another application process finds the history this one saved, and what
// it adds is read back here.
TEST_F(EntryTest, AFreshProcessReadsAndExtendsTheSameHistory) {
  VorlaEntry *e = shown_entry("shared");
  type_and_enter(e, "/etc/passwd");
  type_and_enter(e, "/tmp");
  close_window();

  gchar *out = nullptr;
  gint status = -1;
  const gchar *argv[] = {VORLA_TEST_HISTORY_PEER, kApp, "shared", "from the peer", nullptr};
  ASSERT_TRUE(g_spawn_sync(nullptr, const_cast<gchar **>(argv), nullptr, G_SPAWN_DEFAULT, nullptr,
                           nullptr, &out, nullptr, &status, nullptr));
  EXPECT_EQ(status, 0);
  EXPECT_STREQ(out, "/tmp\n/etc/passwd\n");
  g_free(out);

  e = shown_entry("shared");
  EXPECT_EQ(list_texts(e), (Texts{"from the peer", "/tmp", "/etc/passwd"}));
}

// Two entries of one history, open at once: each was made before the other
// saved, and the one saved last keeps what the first one added.
TEST_F(EntryTest, TwoOpenAtOnceNeitherSaveLosesTheOthersTexts) {
  store("both", {{"0", "old"}});
  window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWidget *box = gtk_vbox_new(FALSE, 0);
  gtk_container_add(GTK_CONTAINER(window_), box);
  GtkWidget *first = vorla_entry_new("both");
  GtkWidget *second = vorla_entry_new("both");
  gtk_box_pack_start(GTK_BOX(box), first, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(box), second, FALSE, FALSE, 0);
  vorla_entry_prepend_history(VORLA_ENTRY(first), TRUE, "from the first");
  vorla_entry_prepend_history(VORLA_ENTRY(second), TRUE, "from the second");
  gtk_widget_destroy(first);
  gtk_widget_destroy(second);
  close_window();

  Texts saved = stored("both");
  ASSERT_FALSE(saved.empty());
  EXPECT_EQ(saved.front(), "from the second");
  std::sort(saved.begin(), saved.end());
  EXPECT_EQ(saved, (Texts{"from the first", "from the second", "old"}));
}

// Saving a long history grows with its length: eight times the texts may
// cost at most 32 times the processor time, where comparing each text
// with every other costs 64 times and more. The history is read from the
// store and saved back unchanged, every text kept.
TEST_F(EntryTest, SavingALongHistoryGrowsWithItsLength) {
  auto run = [](int n) {
    std::string id = "long " + std::to_string(n);
    std::vector<std::pair<std::string, std::string>> keys;
    Texts texts;
    for (int i = 0; i < n; ++i) {
      texts.push_back("/home/someone/document number " + std::to_string(i));
      keys.emplace_back(std::to_string(i), texts.back());
    }
    store(id.c_str(), keys);
    GtkWidget *entry = g_object_ref_sink(vorla_entry_new(id.c_str()));
    vorla_entry_set_max_saved(VORLA_ENTRY(entry), guint(n));
    double start = vorla_test::thread_cpu_seconds();
    vorla_entry_save_history(VORLA_ENTRY(entry));
    double took = vorla_test::thread_cpu_seconds() - start;
    gtk_widget_destroy(entry);
    g_object_unref(entry);
    EXPECT_EQ(stored(id.c_str()), texts);
    vorla_config_drop_all();
    return took;
  };
  double ratio = vorla_test::cost_ratio(run, 1000, 8000);
  EXPECT_LE(ratio, 32.0) << "8000 texts cost " << ratio << " times as much as 1000";
}

}  // namespace
