// The directory of installable servers: which description files count, in
// which order, what each field becomes, and a list with no servers.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "fifo-test.h"
#include "orb-peers.h"
#include "test-support.h"
#include "vorlorb.h"

namespace {

using vorla_test::write_file;

// Builds a user's and a system's description directory under one scratch directory and points HOME
// and VORLA_DATADIR at them, so that servers installed on the machine do not show up in the lists.
class ServerList : public ::testing::Test {
 protected:
  void SetUp() override {
    home_ = dir_.path() + "/home";
    data_ = dir_.path() + "/data";
    g_mkdir_with_parents((home_ + "/.vorla/servers").c_str(), 0700);
    g_mkdir_with_parents((data_ + "/vorla/servers").c_str(), 0700);
    g_setenv("HOME", home_.c_str(), TRUE);
    g_setenv("VORLA_DATADIR", data_.c_str(), TRUE);
  }
  // "id type repo,ids description location" per entry.
  std::vector<std::string> entries() {
    VoadServerList *list = vorlorb_server_list_get();
    std::vector<std::string> out;
    // The array ends at the entry whose repo_ids is NULL, and the array itself is NULL when there
    // are no servers. A server without repo_id has an empty vector instead, so it does not end the
    // walk.
    for (VoadServerEntry *e = list->list; e && e->repo_ids; ++e) {
      gchar *ids = g_strjoinv(",", e->repo_ids);
      out.push_back(std::string(e->server_id) + " " + std::to_string(e->type) + " " + ids + " " +
                    e->description + " " + e->location_info);
      g_free(ids);
    }
    // The strings have been copied into out by now; the entries go away with the list.
    vorlorb_server_list_free(list);
    return out;
  }
  vorla_test::ScratchDir dir_;
  std::string home_, data_;
};

// Having no servers is not a failure: the caller still gets a list to free, and only its array is
// NULL. Freeing NULL is allowed too.
TEST_F(ServerList, NoDescriptionsGiveAListWithoutArray) {
  VoadServerList *list = vorlorb_server_list_get();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->list, nullptr);
  vorlorb_server_list_free(list);
  vorlorb_server_list_free(nullptr);
}

TEST_F(ServerList, UserDescriptionsComeFirstAndTheFirstOfAnIdCounts) {
  // b.voad is written before a.voad, yet alpha is expected first: files are taken in order of
  // name, and the groups within a file keep their order.
  write_file(home_ + "/.vorla/servers/b.voad",
             "[beta]\ntype=exe\nrepo_id=IDL:B:1.0\ndescription=Beta\nlocation_info=/bin/b\n");
  write_file(home_ + "/.vorla/servers/a.voad",
             "[alpha]\ntype=shlib\nrepo_id=IDL:A:1.0;IDL:A2:1.0\ndescription=Alpha\n"
             "location_info=/lib/a.so\n"
             "[gamma]\ntype=relay\nrepo_id=IDL:G:1.0\ndescription=Gamma\nlocation_info=alpha\n");
  write_file(home_ + "/.vorla/servers/ignored.txt", "[ignored]\ntype=exe\n");
  // This beta comes after the user's and is dropped whole, while delta is still added.
  write_file(data_ + "/vorla/servers/system.voad",
             "[beta]\ntype=exe\nrepo_id=IDL:Other:1.0\ndescription=Other\nlocation_info=/x\n"
             "[delta]\ntype=thing\ndescription=Delta\n");
  std::vector<std::string> expected = {
      "alpha 1 IDL:A:1.0,IDL:A2:1.0 Alpha /lib/a.so",
      "gamma 3 IDL:G:1.0 Gamma alpha",
      "beta 2 IDL:B:1.0 Beta /bin/b",
      // An unknown type is 0; missing fields are empty.
      "delta 0  Delta ",
  };
  EXPECT_EQ(entries(), expected);
}

// What stands in a description file's place without being one (a FIFO
// nobody writes to) is skipped with the warning, and never waited on.
TEST_F(ServerList, AFifoAmongTheDescriptionsIsNeverWaitedOn) {
  vorla_test::LogCapture log;
  // "good" sorts before "stuck", and its entry must survive the file that cannot be read.
  write_file(home_ + "/.vorla/servers/good.voad", "[good]\ntype=exe\nrepo_id=IDL:G:1.0\n");
  const std::string fifo = home_ + "/.vorla/servers/stuck.voad";
  std::vector<std::string> listed;
  // The callback keeps its result in listed, so the contents can be checked once the call has
  // returned.
  EXPECT_TRUE(vorla_test::returns_on_a_silent_fifo(fifo, [&](const char *) { listed = entries(); }))
      << "the list waits for a writer to the FIFO";
  // The two spaces at the end stand before an empty description and an empty location.
  EXPECT_EQ(listed, std::vector<std::string>{"good 2 IDL:G:1.0  "});
  EXPECT_TRUE(log.contains("cannot read the server descriptions " + fifo));
}

TEST_F(ServerList, UnreadableDescriptionIsSkippedWithAWarning) {
  vorla_test::LogCapture log;
  // Text outside any group makes the file unparsable. "bad" sorts before "good", so this also
  // shows that reading goes on after a failure.
  write_file(home_ + "/.vorla/servers/bad.voad", "this is no key file\n");
  write_file(home_ + "/.vorla/servers/good.voad", "[good]\ntype=exe\nrepo_id=IDL:G:1.0\n");
  EXPECT_EQ(entries(), std::vector<std::string>{"good 2 IDL:G:1.0  "});
  EXPECT_TRUE(
      log.contains("cannot read the server descriptions " + home_ + "/.vorla/servers/bad.voad"));
}

}  // namespace
