// Berkeley DB 1.85 hash files through libdb1.
//
// The 1.85 header of the DB 5 development files describes the 1.85 records
// and flags, but renames dbopen to the DB 5 compatibility call, which
// writes DB 5 files. The real 1.85 call is libdb1's dbopen, declared here
// under its own name.

#include "db185.h"

#include <errno.h>
#include <fcntl.h>
#include <stdint.h>
#include <sys/stat.h>

#include <algorithm>

#include <db_185.h>
#undef dbopen
extern "C" DB *dbopen(const char *file, int flags, int mode, DBTYPE type, const void *openinfo);

namespace db185 {

namespace {

DB *as_db(void *db) { return static_cast<DB *>(db); }

// The mode a new file gets; reading never creates one.
constexpr int kCreationMode = 0700;

// The size of the file under the database (SIZE_MAX when it cannot be
// told).
size_t file_size(DB *db) {
  struct stat st;
  int fd = db->fd(db);
  return fd >= 0 && fstat(fd, &st) == 0 ? size_t(st.st_size) : SIZE_MAX;
}

}  // namespace

HashFile *HashFile::open(const char *path, bool writable) {
  int flags = writable ? O_RDWR | O_CREAT : O_RDONLY;
  DB *db = dbopen(path, flags, kCreationMode, DB_HASH, nullptr);
  return db ? new HashFile(db) : nullptr;
}

HashFile::~HashFile() { as_db(db_)->close(as_db(db_)); }

Step HashFile::step(bool first, Record *record) {
  DBT key = {nullptr, 0}, value = {nullptr, 0};
  DB *db = as_db(db_);
  int rc = db->seq(db, &key, &value, first ? R_FIRST : R_NEXT);
  if (rc == 1) return Step::kEnd;
  if (rc != 0) return Step::kError;
  // On a damaged page the library computes item sizes from offsets past
  // the page, which can wrap around to sizes larger than the whole file:
  // such a record cannot be real, and reading it would run past the page.
  if (std::max(key.size, value.size) > file_size(db)) {
    errno = EINVAL;
    return Step::kError;
  }
  record->key = static_cast<const char *>(key.data);
  record->key_length = key.size;
  record->value = static_cast<const char *>(value.data);
  record->value_length = value.size;
  return Step::kRecord;
}

bool HashFile::put(const std::string &key, const std::string &value) {
  DBT k = {const_cast<char *>(key.data()), key.size()};
  DBT v = {const_cast<char *>(value.data()), value.size()};
  DB *db = as_db(db_);
  return db->put(db, &k, &v, 0) == 0;
}

}  // namespace db185
