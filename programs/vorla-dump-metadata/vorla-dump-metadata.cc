// vorla-dump-metadata [database]: lists the records of the metadata
// database ($HOME/.vorla/metadata.db unless exactly one argument names
// another) on standard output.
//
// Keys and list values are runs of NUL-terminated strings; every string is
// printed bounded by the length of its record, so a record without its
// final NUL, or with fewer strings than a line shows, prints what it has
// and nothing beyond it.

#include <errno.h>
#include <glib.h>
#include <stdio.h>
#include <string.h>

#include <memory>
#include <string_view>

#include "db185.h"

namespace {

// Walks a run of NUL-terminated strings within its length.
class Strings {
 public:
  Strings(const char *data, size_t length) : rest_(data, length) {}
  bool done() const { return rest_.empty(); }
  // The next string, or an empty one past the end.
  std::string_view next() {
    size_t nul = rest_.find('\0');
    std::string_view s = rest_.substr(0, nul);
    rest_ = nul == std::string_view::npos ? std::string_view() : rest_.substr(nul + 1);
    return s;
  }

 private:
  std::string_view rest_;
};

int width(std::string_view s) { return int(MIN(s.size(), size_t(G_MAXINT))); }

bool is_list_key(std::string_view first) {
  return first.size() > 4 && first.substr(first.size() - 4) == "list";
}

void print_record(const db185::Record &r) {
  Strings key(r.key, r.key_length);
  std::string_view first = key.next();
  printf("%.*s ", width(first), first.data());
  if (is_list_key(first)) {
    std::string_view second = key.next();
    printf(" %.*s\n", width(second), second.data());
    Strings value(r.value, r.value_length);
    while (!value.done()) {
      std::string_view item = value.next();
      printf("    %.*s\n", width(item), item.data());
    }
    printf("\n");
  } else {
    std::string_view second = key.next();
    std::string_view third = key.next();
    printf("%.*s %.*s  (value not printed)\n", width(second), second.data(), width(third),
           third.data());
  }
}

// A listing that did not reach its reader (a full disk, say) is a
// failure: 1 with the system's error text, 0 otherwise.
int finish_output() {
  bool flushed = fflush(stdout) == 0;
  if (flushed && !ferror(stdout)) return 0;
  fprintf(stderr, "Error writing output: %s\n", g_strerror(flushed ? EIO : errno));
  return 1;
}

}  // namespace

int main(int argc, char **argv) {
  gchar *path = argc == 2 ? g_strdup(argv[1])
                          : g_strconcat(g_get_home_dir(), "/.vorla/", "metadata.db", NULL);
  std::unique_ptr<db185::HashFile> db(db185::HashFile::open(path, false));
  if (!db) {
    fprintf(stderr, "Couldn't open `%s' for reading: %s\n", path, g_strerror(errno));
    g_free(path);
    return 1;
  }
  g_free(path);
  db185::Record record;
  for (bool first = true;; first = false) {
    switch (db->step(first, &record)) {
      case db185::Step::kRecord: print_record(record); break;
      case db185::Step::kEnd: return finish_output();
      case db185::Step::kError: {
        // The cursor's error, not that of flushing what was printed.
        int error = errno;
        fflush(stdout);
        fprintf(stderr, "Error reading database: %s\n", g_strerror(error));
        return 1;
      }
    }
  }
}
