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
#include <unistd.h>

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

// The library sizes its tables from the file's header without looking at
// the values: a damaged header makes dbopen write past its tables or
// divide by zero. The header (stored big-endian) of a file that claims to
// be a hash file is checked first for the values that open relies on:
// block and segment sizes that are the powers of two their shifts say, a
// directory that holds every segment of the buckets, and overflow
// bitmaps that fit in their table. False for such a header that fails,
// and for what is no regular file (a FIFO, a device), which the library
// would open blocking and wait on.
bool header_is_sound(const char *path) {
  enum {
    kMagic,
    kVersion,
    kLorder,
    kBsize,
    kBshift,
    kDsize,
    kSsize,
    kSshift,
    kOvflPoint,
    kLastFreed,
    kMaxBucket,
    kHighMask,
    kLowMask,
    kFfactor,
    kNkeys,
    kHdrpages,
    kCharkey,
    kSpares
  };
  constexpr int kCached = 32;  // spare and bitmap slots of the header
  unsigned char bytes[(kSpares + kCached) * 4];
  int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return true;  // the library reports it
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return false;
  }
  ssize_t n = read(fd, bytes, sizeof bytes);
  close(fd);
  if (n != ssize_t(sizeof bytes)) return true;
  auto field = [&](int i) {
    const unsigned char *b = bytes + 4 * i;
    return int32_t(uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3]);
  };
  if (field(kMagic) != 0x061561) return true;  // not a hash file: the library says so
  int64_t bshift = field(kBshift), sshift = field(kSshift);
  if (bshift < 0 || bshift > 16 || field(kBsize) != 1 << bshift) return false;
  if (sshift < 0 || sshift > 30 || field(kSsize) != 1 << sshift) return false;
  int64_t max_bucket = field(kMaxBucket), dsize = field(kDsize);
  if (max_bucket < 0 || dsize < 1 || (max_bucket + field(kSsize)) >> sshift > dsize) return false;
  int64_t ovfl_point = field(kOvflPoint);
  if (ovfl_point < 0 || ovfl_point >= kCached) return false;
  int64_t spares = field(kSpares + int(ovfl_point));
  if (spares < 0) return false;
  int64_t bitmaps = (spares + (int64_t(1) << (bshift + 3)) - 1) >> (bshift + 3);
  return bitmaps <= kCached;
}

}  // namespace

HashFile *HashFile::open(const char *path, bool writable) {
  if (!header_is_sound(path)) {
    errno = EINVAL;
    return nullptr;
  }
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
