// The configuration store: files of sections and keys under the per-user
// directory or named by the caller, cached in memory, changed in memory and
// written on sync.
//
// Every change is also remembered as an operation. A sync takes a lock on
// the folder the file is replaced in, reads the file as it is on disk now,
// replays the operations on it and replaces the file atomically, so two
// processes that change different keys of one file both keep their keys,
// and a crash leaves either the old file or the new one.

#include "vorla-config.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "config-text.h"
#include "home-folder.h"
#include "vorla-check.h"
#include "vorla-fd.h"
#include "vorla-guard.h"
#include "vorla-links.h"

using vorla::config::Document;
using vorla::config::Line;
using vorla::config::Section;

namespace {

// A store file larger than this is not read (a link to a device or a
// runaway writer must not exhaust memory) and therefore never replaced.
constexpr size_t kMaxFileSize = size_t{64} << 20;
constexpr const char *kMaxFileSizeText = "64 MB";

// Every public function runs its body guarded: the exception that comes
// (in practice std::bad_alloc) is logged and the function returns its
// neutral value.
using vorla::guarded;

// The changes made since the last sync, in the order a replay applies
// them. A set refers to the entry of the cached document that it wrote and
// writes that entry's key and value again; the entry's tag numbers its
// change, so setting a key again adds nothing, and cleaning a section drops
// the changes of its entries and the section's earlier clean. The list
// grows with the keys changed, not with the calls.
class PendingChanges {
 public:
  bool empty() const { return changes_.empty(); }

  // After line, an entry of section in the cached document, was set.
  void set(const Section &section, Line &line) {
    if (line.tag) return;
    changes_.push_back(Change{&section, &line, std::string(), false});
    line.tag = changes_.size();
  }

  // Before the cached document's section of that name (nullptr when it has
  // none) is removed.
  void clean(const Section *section, std::string_view name) {
    if (section)
      for (const Line &l : section->lines)
        if (l.tag) drop(l.tag);
    auto earlier = cleans_.find(std::string(name));
    if (earlier != cleans_.end()) {
      drop(earlier->second);
      cleans_.erase(earlier);
    }
    changes_.push_back(Change{nullptr, nullptr, std::string(name), false});
    cleans_.emplace(changes_.back().cleaned, changes_.size());
    if (dropped_ > 64 && dropped_ > changes_.size() / 2) compact();
  }

  // Applies every change to doc, in one pass.
  void replay(Document *doc) const {
    const Section *source = nullptr;  // the section of the previous set
    Section *target = nullptr;
    for (const Change &c : changes_) {
      if (c.dropped) continue;
      if (!c.line) {
        doc->remove_section(c.cleaned);
        source = target = nullptr;
        continue;
      }
      if (c.section != source) {
        target = &doc->section(c.section->name);
        source = c.section;
      }
      target->set(c.line->key, c.line->value);
    }
  }

  // Forgets every change; the entries they refer to must still exist.
  void clear() {
    for (Change &c : changes_)
      if (c.line && !c.dropped) c.line->tag = 0;
    changes_.clear();
    cleans_.clear();
    dropped_ = 0;
  }

 private:
  struct Change {
    const Section *section;  // a set: the cached entry and its section
    Line *line;              // nullptr for a clean
    std::string cleaned;     // a clean: the section's name
    bool dropped;
  };

  void drop(size_t tag) {
    Change &c = changes_[tag - 1];
    c.dropped = true;
    if (c.line) c.line->tag = 0;
    ++dropped_;
  }

  // Forgets the dropped changes, keeping the order of the others.
  void compact() {
    std::vector<Change> kept;
    kept.reserve(changes_.size() - dropped_);
    for (Change &c : changes_)
      if (!c.dropped) kept.push_back(std::move(c));
    changes_ = std::move(kept);
    cleans_.clear();
    for (size_t i = 0; i < changes_.size(); ++i) {
      if (changes_[i].line)
        changes_[i].line->tag = i + 1;
      else
        cleans_.emplace(changes_[i].cleaned, i + 1);
    }
    dropped_ = 0;
  }

  std::vector<Change> changes_;
  // The live clean of each section, by number. std::string keys: the
  // changes' own strings move when the vector grows.
  std::unordered_map<std::string, size_t> cleans_;
  size_t dropped_ = 0;
};

struct CachedFile {
  Document doc;            // what was read, with this process's changes
  PendingChanges pending;  // changes not yet written
  // The file existed but could not be read when first used; cleared by
  // the first sync that reads it.
  bool unreadable = false;
  // The file as this process last read or wrote it. While the file on disk
  // is still exactly that, the document already is what replaying the
  // changes on it would make, and a sync writes the document as it is.
  bool known_missing = true;
  std::string known_text;
};

// A cached file's key is its name in the per-user directory ("App"), or, for
// a file the caller names, its absolute path ("/home/u/src/layout"): the
// one never starts with "/", the other always does.
bool is_named_file(std::string_view file) { return !file.empty() && file[0] == '/'; }

struct Store {
  std::map<std::string, CachedFile, std::less<>> files;
  std::vector<std::string> prefixes;
};

Store &store() {
  static Store *s = new Store;  // lives as long as the process
  return *s;
}

// A path split into its parts. The parts refer to the caller's text or to
// storage, so a Path is filled in place and never copied.
struct Path {
  Path() = default;
  Path(const Path &) = delete;
  Path &operator=(const Path &) = delete;

  std::string storage;       // the absolute form of a relative path
  std::string file_storage;  // a named file's absolute path, when made here
  std::string_view full;     // the absolute path, without the default
  std::string_view file, section, key;
  bool has_default = false;
  std::string_view def;  // ends where the caller's text ends
};

// "/File/..." names a file in the per-user directory, "=FILE=/..." any file.
bool is_absolute(const char *path) { return path[0] == '/' || path[0] == '='; }

// Joins a relative path to the current prefix.
std::string absolute_path(const char *path) {
  if (is_absolute(path)) return path;
  const auto &prefixes = store().prefixes;
  std::string base = prefixes.empty() ? std::string("/") : prefixes.back();
  if (base.empty() || base.back() != '/') base += '/';
  return base + path;
}

bool valid_file_name(std::string_view file, std::string_view path) {
  if (file.empty() || file[0] == '/' || file.find("..") != std::string_view::npos) {
    g_warning("configuration path \"%s\" does not name a file in the per-user directory; refused",
              std::string(path).c_str());
    return false;
  }
  return true;
}

void refuse_path(std::string_view path, const char *why) {
  g_warning("configuration path \"%s\" %s; refused", std::string(path).c_str(), why);
}

// The file a path names between its two "=", as the store keeps it:
// absolute (a relative name is taken in the current folder, now) and
// without empty or "." parts, so that "./layout" and "layout" are one
// cached file. ".." parts stay: where a link leads, "a/.." need not be the
// folder that holds a. *file is name itself when that already has this
// form (no copy is made), else it refers to *storage.
bool named_file(std::string_view name, std::string_view path, std::string *storage,
                std::string_view *file) {
  const size_t last = name.rfind('/');
  const std::string_view base = last == std::string_view::npos ? name : name.substr(last + 1);
  if (name.empty()) {
    refuse_path(path, "has an empty file name");
    return false;
  }
  if (base.empty() || base == "." || base == "..") {
    refuse_path(path, "names a folder, not a file");
    return false;
  }
  if (name[0] == '/' && name.find("//") == std::string_view::npos &&
      name.find("/./") == std::string_view::npos) {
    *file = name;
    return true;
  }
  std::string joined;
  if (name[0] != '/') {
    char *cwd = getcwd(nullptr, 0);
    if (!cwd) {
      g_warning(
          "configuration path \"%s\" names a file in the current folder, which cannot be "
          "found: %s; refused",
          std::string(path).c_str(), g_strerror(errno));
      return false;
    }
    joined = cwd;
    free(cwd);
    joined += '/';
  }
  joined.append(name);
  storage->clear();
  for (size_t start = 0; start < joined.size();) {
    size_t end = joined.find('/', start);
    if (end == std::string::npos) end = joined.size();
    const std::string_view part(joined.data() + start, end - start);
    if (!part.empty() && part != ".") {
      *storage += '/';
      storage->append(part);
    }
    start = end + 1;
  }
  *file = *storage;
  return true;
}

enum class PathKind { kKey, kSection, kFile };

// Splits "/File/Section/Key=default" or "=FILE=/Section/Key=default" (or a
// shorter form for sections and files). Returns false, with a warning, for
// a path that names nothing.
bool parse_path(const char *raw, PathKind kind, Path *p) {
  std::string_view full;
  if (is_absolute(raw)) {
    full = raw;
  } else {
    p->storage = absolute_path(raw);
    full = p->storage;
  }
  // A named file's name ends at the next "=", so the default is looked
  // for after it.
  const bool named = full[0] == '=';
  const size_t close = named ? full.find('=', 1) : 0;
  if (close == std::string_view::npos) {
    refuse_path(full, "does not end its file name with \"=\"");
    return false;
  }
  std::string_view rest = named ? full.substr(close + 1) : full;
  if (kind == PathKind::kKey) {
    size_t eq = rest.find('=');
    if (eq != std::string_view::npos) {
      p->has_default = true;
      p->def = rest.substr(eq + 1);
      rest = rest.substr(0, eq);
      full = full.substr(0, full.size() - p->def.size() - 1);
    }
  }
  p->full = full;
  if (named) {
    if (!named_file(full.substr(1, close - 1), full, &p->file_storage, &p->file)) return false;
    if (!rest.empty() && rest[0] != '/') {
      refuse_path(full, "does not go on with \"/\" after its file name");
      return false;
    }
  } else {
    size_t slash = rest.find('/', 1);
    p->file = rest.substr(1, slash == std::string_view::npos ? slash : slash - 1);
    if (!valid_file_name(p->file, full)) return false;
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
  }
  // What follows the file: "", or "/Section/Key".
  if (!rest.empty()) rest.remove_prefix(1);
  switch (kind) {
    case PathKind::kFile: return true;
    case PathKind::kSection:
      if (!rest.empty() && rest.back() == '/') rest.remove_suffix(1);
      p->section = rest;
      return true;
    case PathKind::kKey: {
      const size_t slash = rest.find('/');
      if (slash == std::string_view::npos || slash + 1 == rest.size()) {
        g_warning("configuration path \"%s\" names no key", std::string(full).c_str());
        return false;
      }
      p->section = rest.substr(0, slash);
      p->key = rest.substr(slash + 1);
      return true;
    }
  }
  return false;
}

std::string config_dir() { return vorla::home_folder() + "/.vorla"; }

std::string file_path(std::string_view file) {
  if (is_named_file(file)) return std::string(file);
  return config_dir() + "/" + std::string(file);
}

enum class ReadResult { kOk, kSame, kMissing, kError };

// Reads a store file whole. Only a regular file is read: what stands in its
// place is looked at before it is opened, and it is opened without
// blocking, so that a FIFO or a device never hangs the process. When known
// is given and the file holds exactly that text, the result is kSame and
// nothing is copied. *why says what went wrong; *mode is the file's mode.
ReadResult read_file(const std::string &path, std::string *out, std::string *why, mode_t *mode,
                     const std::string *known = nullptr) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) {
    // No file, or no directory to hold it: nothing stored yet.
    if (errno == ENOENT || errno == ENOTDIR) return ReadResult::kMissing;
    *why = g_strerror(errno);
    return ReadResult::kError;
  }
  if (!S_ISREG(st.st_mode)) {
    *why = "not a regular file";
    return ReadResult::kError;
  }
  vorla::Fd fd(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (fd.get() < 0) {
    if (errno == ENOENT) return ReadResult::kMissing;
    *why = g_strerror(errno);
    return ReadResult::kError;
  }
  // Whatever replaced the file between the look and the open is looked at too.
  if (fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
    *why = "not a regular file";
    return ReadResult::kError;
  }
  auto failed = [&](const char *reason) {
    *why = reason;
    return ReadResult::kError;
  };
  const std::string too_large = std::string("larger than ") + kMaxFileSizeText;
  if (static_cast<unsigned long long>(st.st_size) > kMaxFileSize) return failed(too_large.c_str());
  *mode = st.st_mode & 07777;
  out->clear();
  size_t got = 0;
  if (known && static_cast<size_t>(st.st_size) == known->size()) {
    // Compared as it comes, and copied only from the first difference on.
    std::vector<char> chunk(size_t{1} << 16);
    bool same = true;
    while (same) {
      ssize_t n = read(fd.get(), chunk.data(), chunk.size());
      if (n < 0) {
        if (errno == EINTR) continue;
        return failed(g_strerror(errno));
      }
      if (n == 0) {
        if (got == known->size()) return ReadResult::kSame;
        out->assign(*known, 0, got);  // the file was cut meanwhile
        return ReadResult::kOk;
      }
      const size_t len = static_cast<size_t>(n);
      same = got + len <= known->size() && memcmp(chunk.data(), known->data() + got, len) == 0;
      if (!same) {
        out->assign(*known, 0, got);
        out->append(chunk.data(), len);
      }
      got += len;
    }
  }
  // One byte more than the size, to see the end at once; a file that grows
  // meanwhile is read on up to the limit.
  out->resize(std::max(got, static_cast<size_t>(st.st_size)) + 1);
  for (;;) {
    if (got == out->size()) {
      if (got > kMaxFileSize) return failed(too_large.c_str());
      out->resize(std::min(got * 2, kMaxFileSize + 1));
    }
    ssize_t n = read(fd.get(), &(*out)[got], out->size() - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      return failed(g_strerror(errno));
    }
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  out->resize(got);
  return ReadResult::kOk;
}

CachedFile &load(std::string_view file) {
  auto &files = store().files;
  auto it = files.find(file);
  if (it != files.end()) return it->second;
  // Read before the entry is made, so that a failure leaves no half entry.
  CachedFile cf;
  std::string path = file_path(file);
  std::string text, why;
  mode_t mode = 0;
  switch (read_file(path, &text, &why, &mode)) {
    case ReadResult::kSame:  // not asked for
    case ReadResult::kMissing: break;
    case ReadResult::kError:
      cf.unreadable = true;
      g_warning(
          "cannot read configuration file %s: %s; its values are not used, and changes "
          "are written only once it can be read",
          path.c_str(), why.c_str());
      break;
    case ReadResult::kOk:
      cf.doc = vorla::config::parse(text);
      if (cf.doc.had_unreadable)
        g_warning(
            "configuration file %s holds lines that are not readable settings; "
            "they are kept as they are",
            path.c_str());
      cf.known_missing = false;
      cf.known_text = std::move(text);
      break;
  }
  return files.emplace(std::string(file), std::move(cf)).first->second;
}

// How long a sync waits for a folder's lock, and how often it looks.
constexpr int kLockWaitSeconds = 10;
constexpr gulong kLockPollMicroseconds = 10000;

// Holds the lock of the folder a store file is replaced in while the file
// is merged and replaced. The folder is locked, not the file: the replace
// puts a new file in the old one's place, and a lock on the old file would
// not keep out a writer that opened the new one.
class FolderLock {
 public:
  FolderLock() = default;
  ~FolderLock() { release(); }
  FolderLock(const FolderLock &) = delete;
  FolderLock &operator=(const FolderLock &) = delete;

  // Waits for the folder's lock, giving up any other one held; false, with
  // errno set, when the folder cannot be opened, and false with errno
  // EWOULDBLOCK when the lock stays taken for kLockWaitSeconds. Writers
  // hold it only while they merge and replace a file, but any user who
  // may open the folder may take it and keep it.
  bool take(const std::string &folder) {
    release();
    fd_ = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0) return false;
    const gint64 end = g_get_monotonic_time() + gint64(kLockWaitSeconds) * G_USEC_PER_SEC;
    while (flock(fd_, LOCK_EX | LOCK_NB) < 0) {
      if (errno != EWOULDBLOCK && errno != EINTR) return true;  // no locks here: go on
      if (g_get_monotonic_time() >= end) {
        release();
        errno = EWOULDBLOCK;
        return false;
      }
      g_usleep(kLockPollMicroseconds);
    }
    return true;
  }

 private:
  void release() {
    if (fd_ >= 0) close(fd_);  // closing releases the lock
    fd_ = -1;
  }
  int fd_ = -1;
};

// The folder and the name of the file at path.
void split_path(const std::string &path, std::string *folder, std::string *base) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) {
    *folder = ".";
    *base = path;
    return;
  }
  *folder = slash == 0 ? std::string("/") : path.substr(0, slash);
  *base = path.substr(slash + 1);
}

// Temporary files are named "." + the file's name + "..vorla-" + six
// characters of mkstemp: no file in the per-user directory can have such a
// name (names holding ".." are refused), and in a folder of the caller's
// choosing none is likely to, so removing them never removes a store file
// or a person's. A name too long for that is cut, so that its temporary
// file's name fits in the folder: the temporary files of two long names
// may then look alike, which is harmless, as stale ones are removed only
// under the folder's lock, when no writer of the folder is midway.
constexpr std::string_view kTemporaryMark = "..vorla-";

std::string temporary_stem(const std::string &folder, const std::string &base) {
  long name_max = pathconf(folder.c_str(), _PC_NAME_MAX);
  if (name_max <= 0) name_max = 255;
  const size_t room = size_t(MAX(name_max - long(1 + kTemporaryMark.size() + 6), 1L));
  return base.substr(0, room);
}

std::string temporary_template(const std::string &folder, const std::string &stem) {
  return folder + "/." + stem + std::string(kTemporaryMark) + "XXXXXX";
}

bool is_temporary_of(std::string_view name, const std::string &stem) {
  if (name.size() != 1 + stem.size() + kTemporaryMark.size() + 6 || name[0] != '.' ||
      name.compare(1, stem.size(), stem) != 0 ||
      name.compare(1 + stem.size(), kTemporaryMark.size(), kTemporaryMark) != 0)
    return false;
  for (char c : name.substr(name.size() - 6))
    if (!g_ascii_isalnum(c)) return false;
  return true;
}

// Every writer of a file holds the lock of its folder, so under that lock
// no writer is midway, and every temporary file of the stem in folder is
// left from a writer that was killed.
void remove_stale_temporaries(const std::string &folder, const std::string &stem) {
  DIR *dir = opendir(folder.c_str());
  if (!dir) return;
  while (struct dirent *e = readdir(dir)) {
    struct stat st;
    if (is_temporary_of(e->d_name, stem) &&
        fstatat(dirfd(dir), e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
      unlinkat(dirfd(dir), e->d_name, 0);
  }
  closedir(dir);
}

// Makes a rename in folder survive a power cut.
bool sync_folder(const std::string &folder, int *err) {
  vorla::Fd fd(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.get() < 0 || fsync(fd.get()) != 0) {
    *err = errno;
    // A file system that cannot sync a folder has nothing to sync there.
    return *err == EINVAL;
  }
  return true;
}

// Follows path's links to the file they end at and locks that file's
// folder. The links are followed again under the lock, and a link changed
// meanwhile moves the lock to the folder it now leads to.
bool lock_target(const std::string &path, FolderLock *lock, std::string *target,
                 std::string *folder, std::string *base) {
  constexpr int kMaxLooks = 8;
  std::string locked;
  for (int looks = 0;; ++looks) {
    int err = 0;
    std::string planted;
    if (!vorla::resolve_links(path, target, &err, &planted)) {
      if (!planted.empty())
        g_warning(
            "configuration file %s leads through %s, a link of another user in a shared folder; "
            "changes are kept in memory",
            path.c_str(), planted.c_str());
      else
        g_warning("cannot read configuration file %s: %s; changes are kept in memory", path.c_str(),
                  g_strerror(err));
      return false;
    }
    split_path(*target, folder, base);
    if (*folder == locked) return true;
    if (looks == kMaxLooks) {
      g_warning("configuration file %s keeps leading elsewhere; changes are kept in memory",
                path.c_str());
      return false;
    }
    if (!lock->take(*folder)) {
      if (errno == EWOULDBLOCK)
        g_warning(
            "cannot lock the folder %s of configuration file %s: another process has held its "
            "lock for %d seconds; changes are kept in memory",
            folder->c_str(), path.c_str(), kLockWaitSeconds);
      else
        g_warning(
            "cannot lock the folder %s of configuration file %s: %s; changes are kept in memory",
            folder->c_str(), path.c_str(), g_strerror(errno));
      return false;
    }
    locked = *folder;
  }
}

bool sync_one(const std::string &file, CachedFile &cf) {
  if (cf.pending.empty()) return true;
  const bool named = is_named_file(file);
  std::string path = file_path(file);
  // A file that could not be read when it was first used is read here
  // again, like any other: while it still cannot be, nothing is written,
  // and once it can be, the changes are merged into what it holds.
  // The per-user directory is made when first needed, inside an existing
  // home; a named file's folder, like a missing home, is the caller's to
  // make.
  if (!named) {
    std::string dir = config_dir();
    if (int err = vorla::make_user_folder(dir.c_str())) {
      g_warning("cannot create the configuration directory %s: %s; changes are kept in memory",
                dir.c_str(), g_strerror(err));
      return false;
    }
  }
  FolderLock lock;
  std::string target, folder, base;
  if (!lock_target(path, &lock, &target, &folder, &base)) return false;

  std::string text, why;
  int err = 0;
  mode_t mode = 0600;
  const ReadResult read =
      read_file(target, &text, &why, &mode, cf.known_missing ? nullptr : &cf.known_text);
  if (read == ReadResult::kError) {
    g_warning("cannot read configuration file %s: %s; changes are kept in memory", path.c_str(),
              why.c_str());
    return false;
  }
  // Unless the file is as this process left it, another one wrote it: its
  // text is read and this process's changes are replayed on it.
  const bool unchanged = !cf.unreadable && (read == ReadResult::kSame ||
                                            (read == ReadResult::kMissing && cf.known_missing));
  Document merged;
  if (!unchanged) {
    if (read == ReadResult::kOk) merged = vorla::config::parse(text);
    cf.pending.replay(&merged);
  }
  std::string out = vorla::config::serialize(unchanged ? cf.doc : merged,
                                             std::max(text.size(), cf.known_text.size()));
  // A file larger than the limit would never be read again, and every
  // value in it would be lost.
  if (out.size() > kMaxFileSize) {
    g_warning(
        "cannot write configuration file %s: it would be larger than %s; changes are kept in "
        "memory",
        path.c_str(), kMaxFileSizeText);
    return false;
  }

  const std::string stem = temporary_stem(folder, base);
  remove_stale_temporaries(folder, stem);
  // A file keeps its mode and a new per-user file is private: the
  // temporary file is made private and given that mode. A new named file
  // gets the mode the umask leaves, as any file a program makes.
  const bool set_mode = read == ReadResult::kOk || read == ReadResult::kSame || !named;
  std::string name = temporary_template(folder, stem);
  int fd = g_mkstemp_full(&name[0], O_RDWR | O_CLOEXEC, set_mode ? 0600 : 0666);
  if (fd < 0) {
    g_warning("cannot write configuration file %s: %s; changes are kept in memory", path.c_str(),
              g_strerror(errno));
    return false;
  }
  bool ok = (!set_mode || fchmod(fd, mode) == 0) && vorla::write_all(fd, out.data(), out.size()) &&
            fsync(fd) == 0;
  err = errno;
  if (close(fd) != 0 && ok) {
    ok = false;
    err = errno;
  }
  if (ok && rename(name.c_str(), target.c_str()) != 0) {
    ok = false;
    err = errno;
  }
  if (!ok) {
    unlink(name.c_str());
    g_warning("cannot write configuration file %s: %s; changes are kept in memory", path.c_str(),
              g_strerror(err));
    return false;
  }
  cf.pending.clear();  // while the entries it refers to still exist
  if (!unchanged) cf.doc = std::move(merged);
  cf.unreadable = false;
  cf.known_missing = false;
  cf.known_text = std::move(out);
  if (!sync_folder(folder, &err)) {
    g_warning("configuration file %s is written but may not survive a power cut: %s", path.c_str(),
              g_strerror(err));
    return false;
  }
  return true;
}

void set_value(const char *path, std::string_view value) {
  Path p;
  if (!parse_path(path, PathKind::kKey, &p)) return;
  CachedFile &cf = load(p.file);
  Section &section = cf.doc.section(p.section);
  cf.pending.set(section, section.set(p.key, value));
}

// What a get finds: the stored text (nullptr when the key is absent) and
// the path's default.
struct Lookup {
  const std::string *stored = nullptr;
  bool has_default = false;
  std::string def;
};

bool look_up(const char *path, Lookup *out) {
  Path p;
  if (!parse_path(path, PathKind::kKey, &p)) return false;
  out->stored = load(p.file).doc.get(p.section, p.key);
  out->has_default = p.has_default;
  out->def.assign(p.def);
  return true;
}

bool parse_int(const std::string &s, gint *out) {
  const char *start = s.c_str();
  char *end = nullptr;
  errno = 0;
  long v = strtol(start, &end, 10);
  if (end == start || errno == ERANGE || v < G_MININT || v > G_MAXINT) return false;
  while (*end == ' ' || *end == '\t') ++end;
  if (end != start + s.size()) return false;
  *out = static_cast<gint>(v);
  return true;
}

gboolean parse_bool(const std::string &s) {
  const char c = s.empty() ? '\0' : g_ascii_tolower(s[0]);
  return c == 't' || c == 'y' || atoi(s.c_str()) != 0;
}

// A copy for the caller, freed with g_free (the text ends at its first NUL
// for a C caller, as with g_strdup, without measuring it again).
char *copy_text(const std::string &s) {
  char *copy = static_cast<char *>(g_malloc(s.size() + 1));
  memcpy(copy, s.data(), s.size() + 1);
  return copy;
}

struct SectionIterator {
  std::vector<std::string> names;
  size_t next = 0;
};

}  // namespace

char *vorla_config_get_string_with_default(const char *path, gboolean *def) {
  if (def) *def = TRUE;
  vorla_return_val_if_fail(path != NULL, NULL);
  return guarded(__func__, static_cast<char *>(NULL), [&]() -> char * {
    Lookup l;
    if (!look_up(path, &l)) return NULL;
    if (l.stored) {
      if (def) *def = FALSE;
      return copy_text(*l.stored);
    }
    return l.has_default ? g_strdup(l.def.c_str()) : NULL;
  });
}

char *vorla_config_get_string(const char *path) {
  vorla_return_val_if_fail(path != NULL, NULL);
  return vorla_config_get_string_with_default(path, NULL);
}

gint vorla_config_get_int_with_default(const char *path, gboolean *def) {
  if (def) *def = TRUE;
  vorla_return_val_if_fail(path != NULL, 0);
  return guarded(__func__, 0, [&] {
    Lookup l;
    gint result = 0;
    if (!look_up(path, &l)) return result;
    // A stored text that is not a number counts as absent.
    if (l.stored && parse_int(*l.stored, &result)) {
      if (def) *def = FALSE;
      return result;
    }
    if (!l.has_default || !parse_int(l.def, &result)) result = 0;
    return result;
  });
}

gint vorla_config_get_int(const char *path) {
  vorla_return_val_if_fail(path != NULL, 0);
  return vorla_config_get_int_with_default(path, NULL);
}

gboolean vorla_config_get_bool_with_default(const char *path, gboolean *def) {
  if (def) *def = TRUE;
  vorla_return_val_if_fail(path != NULL, FALSE);
  return guarded(__func__, FALSE, [&] {
    Lookup l;
    if (!look_up(path, &l)) return FALSE;
    if (l.stored) {
      if (def) *def = FALSE;
      return parse_bool(*l.stored);
    }
    return l.has_default ? parse_bool(l.def) : FALSE;
  });
}

gboolean vorla_config_get_bool(const char *path) {
  vorla_return_val_if_fail(path != NULL, FALSE);
  return vorla_config_get_bool_with_default(path, NULL);
}

void vorla_config_set_string(const char *path, const char *value) {
  vorla_return_if_fail(path != NULL);
  vorla_return_if_fail(value != NULL);
  guarded(__func__, [&] { set_value(path, value); });
}

void vorla_config_set_int(const char *path, gint value) {
  vorla_return_if_fail(path != NULL);
  guarded(__func__, [&] { set_value(path, std::to_string(value)); });
}

void vorla_config_set_bool(const char *path, gboolean value) {
  vorla_return_if_fail(path != NULL);
  guarded(__func__, [&] { set_value(path, value ? "true" : "false"); });
}

gboolean vorla_config_has_section(const char *path) {
  vorla_return_val_if_fail(path != NULL, FALSE);
  return guarded(__func__, FALSE, [&] {
    Path p;
    if (!parse_path(path, PathKind::kSection, &p)) return FALSE;
    return load(p.file).doc.find_section(p.section) != nullptr ? TRUE : FALSE;
  });
}

void vorla_config_clean_section(const char *path) {
  vorla_return_if_fail(path != NULL);
  guarded(__func__, [&] {
    Path p;
    if (!parse_path(path, PathKind::kSection, &p)) return;
    CachedFile &cf = load(p.file);
    cf.pending.clean(cf.doc.find_section(p.section), p.section);
    cf.doc.remove_section(p.section);
  });
}

void *vorla_config_init_section_iterator(const char *path) {
  vorla_return_val_if_fail(path != NULL, NULL);
  return guarded(__func__, static_cast<void *>(NULL), [&]() -> void * {
    Path p;
    if (!parse_path(path, PathKind::kFile, &p)) return NULL;
    auto it = std::make_unique<SectionIterator>();
    for (const auto &s : load(p.file).doc.sections())
      if (s.readable) it->names.push_back(s.name);
    return it.release();
  });
}

void *vorla_config_iterator_next(void *iterator, char **key, char **value) {
  if (key) *key = NULL;
  if (value) *value = NULL;
  vorla_return_val_if_fail(iterator != NULL, NULL);
  auto *it = static_cast<SectionIterator *>(iterator);
  if (it->next >= it->names.size()) {
    delete it;
    return NULL;
  }
  if (key) *key = g_strdup(it->names[it->next].c_str());
  ++it->next;
  return it;
}

void vorla_config_push_prefix(const char *path) {
  vorla_return_if_fail(path != NULL);
  guarded(__func__, [&] { store().prefixes.push_back(absolute_path(path)); });
}

void vorla_config_pop_prefix(void) {
  auto &prefixes = store().prefixes;
  vorla_return_if_fail(!prefixes.empty());
  prefixes.pop_back();
}

gboolean vorla_config_sync(void) {
  gboolean ok = TRUE;
  for (auto &entry : store().files)
    if (!guarded(__func__, false, [&] { return sync_one(entry.first, entry.second); })) ok = FALSE;
  return ok;
}

gboolean vorla_config_sync_file(const char *path) {
  vorla_return_val_if_fail(path != NULL, FALSE);
  return guarded(__func__, FALSE, [&]() -> gboolean {
    Path p;
    if (!parse_path(path, PathKind::kFile, &p)) return FALSE;
    auto &files = store().files;
    auto it = files.find(p.file);
    if (it == files.end()) return TRUE;
    return sync_one(it->first, it->second) ? TRUE : FALSE;
  });
}

void vorla_config_drop_all(void) { store().files.clear(); }

void vorla_config_make_vector(const char *string, int *argcp, char ***argvp) {
  vorla_return_if_fail(string != NULL);
  guarded(__func__, [&] {
    std::vector<std::string> words;
    std::string word;
    bool in_word = false;
    for (const char *s = string; *s; ++s) {
      if (*s == '\\' && s[1]) {
        word += *++s;
        in_word = true;
      } else if (*s == ' ' || *s == '\t') {
        if (in_word) words.push_back(word);
        word.clear();
        in_word = false;
      } else {
        word += *s;
        in_word = true;
      }
    }
    if (in_word) words.push_back(word);
    if (argcp) *argcp = static_cast<int>(words.size());
    if (argvp) {
      char **argv = g_new0(char *, words.size() + 1);
      for (size_t i = 0; i < words.size(); ++i) argv[i] = g_strdup(words[i].c_str());
      *argvp = argv;
    }
  });
}
