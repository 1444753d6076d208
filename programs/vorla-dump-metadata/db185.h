// Berkeley DB 1.85 hash files, through the 1.85 library itself (libdb1).
// This is the one place that includes the 1.85 header and calls the
// library; the lister and the tests that write its fixtures use it.
#ifndef VORLA_DUMP_METADATA_DB185_H
#define VORLA_DUMP_METADATA_DB185_H

#include <stddef.h>

#include <string>

namespace db185 {

// One record as the library hands it out: valid until the next call on the
// file.
struct Record {
  const char *key;
  size_t key_length;
  const char *value;
  size_t value_length;
};

enum class Step { kRecord, kEnd, kError };

class HashFile {
 public:
  // Opens a hash file, read-only or (with writable) for writing, made when
  // it is missing. NULL on failure, with errno set by the library.
  static HashFile *open(const char *path, bool writable);
  ~HashFile();
  HashFile(const HashFile &) = delete;
  HashFile &operator=(const HashFile &) = delete;

  // The first record (first) or the one after the last handed out, in the
  // file's own order. kError leaves errno set.
  Step step(bool first, Record *record);
  bool put(const std::string &key, const std::string &value);

 private:
  explicit HashFile(void *db) : db_(db) {}
  void *db_;  // the library's DB record
};

}  // namespace db185

#endif
