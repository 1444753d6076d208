// The configuration store: files of sections and keys under the per-user
// directory, cached in memory, changed in memory and written on sync.
//
// Every change is also remembered as an operation. A sync takes a lock on
// the per-user directory, reads the file as it is on disk now, replays the
// operations on it and replaces the file atomically, so two processes that
// change different keys of one file both keep their keys, and a crash leaves
// either the old file or the new one.

#include "vorla-config.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "config-text.h"
#include "vorla-check.h"

using vorla::config::Document;

namespace {

struct Change {
  enum Kind { kSet, kCleanSection } kind;
  std::string section;
  std::string key;
  std::string value;
};

struct CachedFile {
  Document doc;                  // what was read, with this process's changes
  std::vector<Change> pending;   // changes not yet written
  bool unreadable = false;       // the file exists but could not be read
};

struct Store {
  std::map<std::string, CachedFile> files;
  std::vector<std::string> prefixes;
};

Store &store() {
  static Store *s = new Store;  // lives as long as the process
  return *s;
}

struct Path {
  std::string file;
  std::string section;
  std::string key;
  std::optional<std::string> def;
};

// Joins a relative path to the current prefix.
std::string absolute_path(const char *path) {
  if (path[0] == '/') return path;
  const auto &prefixes = store().prefixes;
  std::string base = prefixes.empty() ? std::string("/") : prefixes.back();
  if (base.empty() || base.back() != '/') base += '/';
  return base + path;
}

bool valid_file_name(const std::string &file, const std::string &path) {
  if (file.empty() || file[0] == '/' || file.find("..") != std::string::npos) {
    g_warning("configuration path \"%s\" does not name a file in the per-user directory; refused",
              path.c_str());
    return false;
  }
  return true;
}

enum class PathKind { kKey, kSection, kFile };

// Splits "/File/Section/Key=default" (or a shorter form for sections and
// files). Returns nullopt, with a warning, for a path that names nothing.
std::optional<Path> parse_path(const char *raw, PathKind kind) {
  std::string full = absolute_path(raw);
  Path p;
  if (kind == PathKind::kKey) {
    size_t eq = full.find('=');
    if (eq != std::string::npos) {
      p.def = full.substr(eq + 1);
      full.erase(eq);
    }
  }
  std::string rest = full.substr(1);
  size_t slash = rest.find('/');
  p.file = rest.substr(0, slash);
  if (!valid_file_name(p.file, full)) return std::nullopt;
  rest = slash == std::string::npos ? std::string() : rest.substr(slash + 1);
  switch (kind) {
    case PathKind::kFile:
      return p;
    case PathKind::kSection:
      if (!rest.empty() && rest.back() == '/') rest.pop_back();
      p.section = rest;
      break;
    case PathKind::kKey:
      slash = rest.find('/');
      if (slash == std::string::npos) {
        g_warning("configuration path \"%s\" names no key", full.c_str());
        return std::nullopt;
      }
      p.section = rest.substr(0, slash);
      p.key = rest.substr(slash + 1);
      if (p.key.empty()) {
        g_warning("configuration path \"%s\" names no key", full.c_str());
        return std::nullopt;
      }
      break;
  }
  return p;
}

std::string config_dir() {
  const char *home = g_getenv("HOME");
  if (!home || !*home) home = g_get_home_dir();
  return std::string(home) + "/.vorla";
}

std::string file_path(const std::string &file) { return config_dir() + "/" + file; }

enum class ReadResult { kOk, kMissing, kError };

ReadResult read_file(const std::string &path, std::string *out, int *err) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    *err = errno;
    // No file, or no directory to hold it: nothing stored yet.
    return errno == ENOENT || errno == ENOTDIR ? ReadResult::kMissing : ReadResult::kError;
  }
  out->clear();
  char buf[16384];
  for (;;) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      *err = errno;
      close(fd);
      return ReadResult::kError;
    }
    if (n == 0) break;
    out->append(buf, static_cast<size_t>(n));
  }
  close(fd);
  return ReadResult::kOk;
}

CachedFile &load(const std::string &file) {
  auto &files = store().files;
  auto it = files.find(file);
  if (it != files.end()) return it->second;
  CachedFile &cf = files[file];
  std::string path = file_path(file);
  std::string text;
  int err = 0;
  switch (read_file(path, &text, &err)) {
    case ReadResult::kMissing:
      break;
    case ReadResult::kError:
      cf.unreadable = true;
      g_warning("cannot read configuration file %s: %s; its values are not used and it will "
                "not be overwritten",
                path.c_str(), g_strerror(err));
      break;
    case ReadResult::kOk:
      cf.doc = vorla::config::parse(text);
      if (cf.doc.had_unreadable)
        g_warning("configuration file %s holds lines that are not readable settings; "
                  "they are kept as they are",
                  path.c_str());
      break;
  }
  return cf;
}

void apply(Document &doc, const Change &c) {
  if (c.kind == Change::kSet)
    doc.set(c.section, c.key, c.value);
  else
    doc.remove_section(c.section);
}

bool write_all(int fd, const std::string &data) {
  size_t done = 0;
  while (done < data.size()) {
    ssize_t n = write(fd, data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

// Holds the per-user directory's lock while a file is merged and replaced.
class DirLock {
 public:
  explicit DirLock(const std::string &dir) {
    fd_ = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ >= 0) {
      while (flock(fd_, LOCK_EX) < 0 && errno == EINTR) {
      }
    }
  }
  ~DirLock() {
    if (fd_ >= 0) close(fd_);  // closing releases the lock
  }
  bool ok() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

bool sync_one(const std::string &file, CachedFile &cf) {
  if (cf.pending.empty()) return true;
  std::string dir = config_dir();
  std::string path = file_path(file);
  if (cf.unreadable) {
    g_warning("not writing configuration file %s: it could not be read, and writing it would "
              "lose its contents",
              path.c_str());
    return false;
  }
  if (g_mkdir_with_parents(dir.c_str(), 0700) != 0) {
    g_warning("cannot create the configuration directory %s: %s; changes are kept in memory",
              dir.c_str(), g_strerror(errno));
    return false;
  }
  DirLock lock(dir);
  if (!lock.ok()) {
    g_warning("cannot open the configuration directory %s: %s; changes are kept in memory",
              dir.c_str(), g_strerror(errno));
    return false;
  }

  std::string text;
  int err = 0;
  Document merged;
  struct stat st;
  mode_t mode = 0600;
  switch (read_file(path, &text, &err)) {
    case ReadResult::kMissing:
      break;
    case ReadResult::kError:
      g_warning("cannot read configuration file %s: %s; changes are kept in memory",
                path.c_str(), g_strerror(err));
      return false;
    case ReadResult::kOk:
      merged = vorla::config::parse(text);
      if (stat(path.c_str(), &st) == 0) mode = st.st_mode & 07777;
      break;
  }
  for (const Change &c : cf.pending) apply(merged, c);
  std::string out = vorla::config::serialize(merged);

  std::string tmpl = dir + "/." + file + ".XXXXXX";
  std::vector<char> name(tmpl.begin(), tmpl.end());
  name.push_back('\0');
  int fd = mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) {
    g_warning("cannot write configuration file %s: %s; changes are kept in memory",
              path.c_str(), g_strerror(errno));
    return false;
  }
  bool ok = fchmod(fd, mode) == 0 && write_all(fd, out) && fsync(fd) == 0;
  err = errno;
  if (close(fd) != 0 && ok) {
    ok = false;
    err = errno;
  }
  if (ok && rename(name.data(), path.c_str()) != 0) {
    ok = false;
    err = errno;
  }
  if (!ok) {
    unlink(name.data());
    g_warning("cannot write configuration file %s: %s; changes are kept in memory",
              path.c_str(), g_strerror(err));
    return false;
  }
  cf.doc = std::move(merged);
  cf.pending.clear();
  return true;
}

// Adds a change to the file's pending list. An earlier set of the same key,
// or any earlier set in a section now cleaned, would be overridden on replay
// anyway, so it is dropped: the list stays as long as the number of keys
// changed, however often they change.
void add_change(CachedFile &cf, Change c) {
  apply(cf.doc, c);
  auto &pending = cf.pending;
  for (auto it = pending.begin(); it != pending.end();) {
    bool overridden = it->kind == Change::kSet && it->section == c.section &&
                      (c.kind == Change::kCleanSection || it->key == c.key);
    it = overridden ? pending.erase(it) : it + 1;
  }
  pending.push_back(std::move(c));
}

void set_value(const char *path, const std::string &value) {
  auto p = parse_path(path, PathKind::kKey);
  if (!p) return;
  add_change(load(p->file), Change{Change::kSet, p->section, p->key, value});
}

// The stored text of a key, or the path's default (nullopt when there is
// neither). *def tells which.
std::optional<std::string> get_value(const char *path, gboolean *def) {
  if (def) *def = TRUE;
  auto p = parse_path(path, PathKind::kKey);
  if (!p) return std::nullopt;
  CachedFile &cf = load(p->file);
  auto v = cf.doc.get(p->section, p->key);
  if (v) {
    if (def) *def = FALSE;
    return v;
  }
  return p->def;
}

bool parse_int(const std::string &s, gint *out) {
  const char *start = s.c_str();
  char *end = nullptr;
  errno = 0;
  long v = strtol(start, &end, 10);
  if (end == start || errno == ERANGE || v < G_MININT || v > G_MAXINT) return false;
  while (*end == ' ' || *end == '\t') ++end;
  if (*end) return false;
  *out = static_cast<gint>(v);
  return true;
}

gboolean parse_bool(const std::string &s) {
  const char c = s.empty() ? '\0' : g_ascii_tolower(s[0]);
  return c == 't' || c == 'y' || atoi(s.c_str()) != 0;
}

struct SectionIterator {
  std::vector<std::string> names;
  size_t next = 0;
};

}  // namespace

char *vorla_config_get_string_with_default(const char *path, gboolean *def) {
  if (def) *def = TRUE;
  vorla_return_val_if_fail(path != NULL, NULL);
  auto v = get_value(path, def);
  return v ? g_strdup(v->c_str()) : NULL;
}

char *vorla_config_get_string(const char *path) {
  vorla_return_val_if_fail(path != NULL, NULL);
  return vorla_config_get_string_with_default(path, NULL);
}

gint vorla_config_get_int_with_default(const char *path, gboolean *def) {
  if (def) *def = TRUE;
  vorla_return_val_if_fail(path != NULL, 0);
  gboolean used_default = TRUE;
  auto v = get_value(path, &used_default);
  gint result = 0;
  if (v && !parse_int(*v, &result)) {
    // A stored text that is not a number counts as absent.
    result = 0;
    auto p = parse_path(path, PathKind::kKey);
    used_default = TRUE;
    if (p && p->def) parse_int(*p->def, &result);
  }
  if (def) *def = used_default;
  return result;
}

gint vorla_config_get_int(const char *path) {
  vorla_return_val_if_fail(path != NULL, 0);
  return vorla_config_get_int_with_default(path, NULL);
}

gboolean vorla_config_get_bool_with_default(const char *path, gboolean *def) {
  if (def) *def = TRUE;
  vorla_return_val_if_fail(path != NULL, FALSE);
  auto v = get_value(path, def);
  return v ? parse_bool(*v) : FALSE;
}

gboolean vorla_config_get_bool(const char *path) {
  vorla_return_val_if_fail(path != NULL, FALSE);
  return vorla_config_get_bool_with_default(path, NULL);
}

void vorla_config_set_string(const char *path, const char *value) {
  vorla_return_if_fail(path != NULL);
  set_value(path, value ? value : "");
}

void vorla_config_set_int(const char *path, gint value) {
  vorla_return_if_fail(path != NULL);
  set_value(path, std::to_string(value));
}

void vorla_config_set_bool(const char *path, gboolean value) {
  vorla_return_if_fail(path != NULL);
  set_value(path, value ? "true" : "false");
}

gboolean vorla_config_has_section(const char *path) {
  vorla_return_val_if_fail(path != NULL, FALSE);
  auto p = parse_path(path, PathKind::kSection);
  if (!p) return FALSE;
  return load(p->file).doc.find_section(p->section) != nullptr;
}

void vorla_config_clean_section(const char *path) {
  vorla_return_if_fail(path != NULL);
  auto p = parse_path(path, PathKind::kSection);
  if (!p) return;
  add_change(load(p->file), Change{Change::kCleanSection, p->section, std::string(), std::string()});
}

void *vorla_config_init_section_iterator(const char *path) {
  vorla_return_val_if_fail(path != NULL, NULL);
  auto p = parse_path(path, PathKind::kFile);
  if (!p) return NULL;
  auto *it = new SectionIterator;
  for (const auto &s : load(p->file).doc.sections) it->names.push_back(s.name);
  return it;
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
  store().prefixes.push_back(absolute_path(path));
}

void vorla_config_pop_prefix(void) {
  auto &prefixes = store().prefixes;
  vorla_return_if_fail(!prefixes.empty());
  prefixes.pop_back();
}

gboolean vorla_config_sync(void) {
  gboolean ok = TRUE;
  for (auto &entry : store().files)
    if (!sync_one(entry.first, entry.second)) ok = FALSE;
  return ok;
}

gboolean vorla_config_sync_file(const char *path) {
  vorla_return_val_if_fail(path != NULL, FALSE);
  auto p = parse_path(path, PathKind::kFile);
  if (!p) return FALSE;
  auto &files = store().files;
  auto it = files.find(p->file);
  if (it == files.end()) return TRUE;
  return sync_one(it->first, it->second) ? TRUE : FALSE;
}

void vorla_config_drop_all(void) { store().files.clear(); }

void vorla_config_make_vector(const char *string, int *argcp, char ***argvp) {
  vorla_return_if_fail(string != NULL);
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
}
