// MIME types by content: reading the rules file and its compiled form, and
// the lookup over the installed rules.
//
// The rules come from files that users write, so each line is parsed on its
// own (magic-rules.h) and a bad one costs only that line; a compiled file is
// checked record by record before any of it is used.

#include "vorla-magic.h"

#include <errno.h>
#include <string.h>

#include <string>
#include <string_view>
#include <vector>

#include "magic-rules.h"
#include "vorla-check.h"
#include "vorla-fd.h"
#include "vorla-files.h"
#include "vorla-guard.h"

namespace {

// The installed rules, read on first use; they live as long as the process,
// since the types handed out point into them.
struct InstalledRules {
  std::vector<VorlaMagicEntry> entries;
  size_t bytes_needed = 0;  // the longest head of a file any rule looks at
  bool read = false;        // the file was read, is none, or can never be
};

// Reads a rules file or a compiled one whole. Only a regular file is read:
// it is opened without blocking, so that a FIFO or a device in its place
// never hangs the caller. False, with *why, when it cannot be read; *passing
// then tells a failure that may pass (no descriptor or memory free at the
// time, an interrupted call) from one that lasts (no such file, a folder in
// its place).
bool read_whole_file(const char *filename, std::string *text, std::string *why, bool *passing) {
  int err = 0;
  if (vorla::read_regular_file(filename, std::string::npos, text, &err)) return true;
  *passing = err == EMFILE || err == ENFILE || err == ENOMEM || err == EINTR || err == EAGAIN;
  *why = err != 0 ? g_strerror(err) : "not a regular file";
  return false;
}

// unread, when given, is set when the file could not be read for a
// reason that may pass.
std::vector<VorlaMagicEntry> parse_rules_file(const char *filename, bool *unread = nullptr) {
  std::vector<VorlaMagicEntry> entries;
  std::string text, why;
  bool passing = false;
  if (!read_whole_file(filename, &text, &why, &passing)) {
    g_warning("cannot read the MIME-magic file %s: %s", filename, why.c_str());
    if (unread) *unread = passing;
    return entries;
  }
  std::string_view rest(text);
  int number = 0;
  while (!rest.empty()) {
    size_t nl = rest.find('\n');
    std::string_view line = rest.substr(0, nl);
    rest = nl == std::string_view::npos ? std::string_view() : rest.substr(nl + 1);
    ++number;
    VorlaMagicEntry entry;
    std::string reason;
    switch (vorla::magic::parse_line(line, &entry, &reason)) {
      case vorla::magic::LineKind::kRule: entries.push_back(entry); break;
      case vorla::magic::LineKind::kSkip: break;
      case vorla::magic::LineKind::kBad:
        g_warning("%s:%d: %s; the line is skipped", filename, number, reason.c_str());
        break;
    }
  }
  return entries;
}

std::vector<VorlaMagicEntry> read_compiled_file(const char *filename, bool *unread) {
  std::vector<VorlaMagicEntry> entries;
  std::string text, why;
  bool passing = false;
  if (!read_whole_file(filename, &text, &why, &passing)) {
    *unread = passing;
    return entries;
  }
  const char *data = text.data();
  const size_t len = text.size();
  if (len % sizeof(VorlaMagicEntry) != 0) {
    g_warning("%s is no compiled MIME-magic file: %lu bytes", filename,
              static_cast<unsigned long>(len));
  } else {
    size_t bad = 0;
    for (size_t at = 0; at < len; at += sizeof(VorlaMagicEntry)) {
      VorlaMagicEntry entry;
      memcpy(&entry, data + at, sizeof entry);
      if (vorla::magic::record_is_sound(entry))
        entries.push_back(entry);
      else
        ++bad;
    }
    if (bad)
      g_warning("%s: %lu damaged records skipped", filename, static_cast<unsigned long>(bad));
  }
  return entries;
}

// The rules file "mime-magic" of the first place that has one, or its
// compiled form beside it. Rules once read stay; while the file could not
// be read for a reason that may pass (no descriptor was free, say), each
// use tries again, so that the process is not left without types for
// good. A lasting failure is warned about once and not tried again.
InstalledRules &installed_rules() {
  static auto *rules = new InstalledRules;
  if (rules->read) return *rules;
  gchar *text = vorla_config_file("mime-magic");
  gchar *compiled = text ? g_strconcat(text, ".dat", NULL) : vorla_config_file("mime-magic.dat");
  bool unread = false;
  if (compiled && g_file_test(compiled, G_FILE_TEST_EXISTS))
    rules->entries = read_compiled_file(compiled, &unread);
  else if (text)
    rules->entries = parse_rules_file(text, &unread);
  g_free(compiled);
  g_free(text);
  rules->read = !unread;
  for (const VorlaMagicEntry &e : rules->entries)
    rules->bytes_needed = MAX(rules->bytes_needed, size_t(e.last) + e.length);
  return *rules;
}

}  // namespace

VorlaMagicEntry *vorla_magic_parse(const char *filename, int *nents) try {
  vorla_return_val_if_fail(nents != NULL, NULL);
  *nents = 0;
  vorla_return_val_if_fail(filename != NULL, NULL);
  std::vector<VorlaMagicEntry> entries = parse_rules_file(filename);
  if (entries.empty() || entries.size() > size_t(G_MAXINT)) return NULL;
  auto *out = g_new(VorlaMagicEntry, entries.size());
  memcpy(out, entries.data(), entries.size() * sizeof *out);
  *nents = int(entries.size());
  return out;
} catch (...) {
  return vorla::caught(__func__, nullptr);
}

const char *vorla_magic_match(const VorlaMagicEntry *entries, int nents, const guint8 *data,
                              size_t len) {
  vorla_return_val_if_fail(entries != NULL || nents == 0, NULL);
  vorla_return_val_if_fail(data != NULL || len == 0, NULL);
  for (int i = 0; i < nents; ++i)
    if (vorla::magic::matches(entries[i], data, len)) return entries[i].mime_type;
  return NULL;
}

const char *vorla_mime_type_from_magic(const char *filename) try {
  vorla_return_val_if_fail(filename != NULL, NULL);
  InstalledRules &rules = installed_rules();
  if (rules.entries.empty()) return NULL;
  // Only a regular file has a type by content. It is opened without
  // blocking, so that a FIFO or a device in its place never hangs the
  // caller, and looked at once open.
  vorla::Fd fd(vorla::open_regular_file(filename));
  if (fd.get() < 0) return NULL;
  std::string head;
  vorla::read_up_to(fd.get(), rules.bytes_needed, &head);
  return vorla_magic_match(rules.entries.data(), int(rules.entries.size()),
                           reinterpret_cast<const guint8 *>(head.data()), head.size());
} catch (...) {
  return vorla::caught(__func__, nullptr);
}
