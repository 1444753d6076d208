// File names from dropped URI lists: which lines count and how names are
// decoded.

#include "vorla-uri-list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> names_of(const char *text) {
  GList *list = vorla_uri_list_extract_filenames(text);
  std::vector<std::string> out;
  for (GList *l = list; l; l = l->next) out.push_back(static_cast<const char *>(l->data));
  vorla_uri_list_free_strings(list);
  return out;
}

TEST(UriList, KeepsLocalFilesInOrderAndDropsTheRest) {
  std::string host = std::string("file://") + g_get_host_name() + "/etc/hosts";
  std::string text =
      "# a comment\r\n"
      "file:///tmp/a%20b.txt\r\n"
      "http://example.invalid/index.html\r\n"
      "file://localhost/home/x\r\n"
      "file://elsewhere.invalid/srv/y\r\n" +
      host + "\r\n" +
      "\r\n"
      "  file:/var/log  \n"
      "file:///last";  // no line end after the last URI
  std::vector<std::string> expected = {"/tmp/a b.txt", "/home/x", "/etc/hosts", "/var/log",
                                       "/last"};
  EXPECT_EQ(names_of(text.c_str()), expected);
}

TEST(UriList, NothingLocalGivesAnEmptyList) {
  EXPECT_TRUE(names_of("").empty());
  EXPECT_TRUE(names_of("http://example.invalid/\r\nftp://example.invalid/f\r\n").empty());
  // A broken escape is no file name.
  EXPECT_TRUE(names_of("file:///tmp/%zz\r\n").empty());
}

}  // namespace
