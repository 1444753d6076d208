#include "config-text.h"

#include <glib.h>
#include <string.h>

namespace vorla::config {
namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

std::string_view trim_blanks(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && is_blank(s[b])) ++b;
  while (e > b && is_blank(s[e - 1])) --e;
  return s.substr(b, e - b);
}

// What escaping does with each byte: nothing, a backslash form in every
// text, a backslash form in names only, or a look at the UTF-8 sequence
// the byte starts.
enum ByteClass : unsigned char { kPlain, kEscaped, kEscapedInNames, kHigh };

struct ByteTable {
  ByteClass of[256];
  constexpr ByteTable() : of() {
    for (int c = 0; c < 256; ++c) of[c] = c >= 0x80 ? kHigh : kPlain;
    for (unsigned char c : {'\\', '\n', '\r', '\t', '\0'}) of[c] = kEscaped;
    for (unsigned char c : {'=', '[', ']', '#', ';'}) of[c] = kEscapedInNames;
  }
};
constexpr ByteTable kBytes;

// The length of the valid UTF-8 sequence at s[i], or 0 when the byte does
// not start one (the same judgement g_utf8_validate makes).
size_t utf8_length(std::string_view s, size_t i) {
  size_t len = static_cast<unsigned char>(g_utf8_skip[static_cast<unsigned char>(s[i])]);
  if (len < 2 || len > 4 || i + len > s.size()) return 0;
  return g_utf8_validate(s.data() + i, static_cast<gssize>(len), nullptr) ? len : 0;
}

void append_escaped(std::string *out, std::string_view s, bool name) {
  const size_t n = s.size();
  size_t run = 0;  // start of the bytes not yet copied
  size_t i = 0;
  while (i < n) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    const ByteClass cls = kBytes.of[c];
    if (cls == kPlain && !(c == ' ' && (i == 0 || i + 1 == n))) {
      ++i;
      continue;
    }
    if (cls == kHigh) {
      if (size_t len = utf8_length(s, i)) {
        i += len;
        continue;
      }
    } else if (cls == kEscapedInNames && !name) {
      ++i;
      continue;
    }
    out->append(s.data() + run, i - run);
    switch (c) {
      case '\\': out->append("\\\\"); break;
      case '\n': out->append("\\n"); break;
      case '\r': out->append("\\r"); break;
      case '\t': out->append("\\t"); break;
      case ' ': out->append("\\s"); break;
      default:
        if (cls == kEscapedInNames) {
          out->push_back('\\');
          out->push_back(static_cast<char>(c));
        } else {
          static const char hex[] = "0123456789ABCDEF";
          const char form[4] = {'\\', 'x', hex[c >> 4], hex[c & 15]};
          out->append(form, 4);
        }
        break;
    }
    run = ++i;
  }
  out->append(s.data() + run, n - run);
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string unescape(std::string_view s) {
  const char *slash = static_cast<const char *>(memchr(s.data(), '\\', s.size()));
  if (!slash) return std::string(s);
  std::string out;
  out.reserve(s.size());
  size_t i = static_cast<size_t>(slash - s.data());
  out.append(s.data(), i);
  for (; i < s.size(); ++i) {
    if (s[i] != '\\' || i + 1 == s.size()) {
      out += s[i];
      continue;
    }
    char c = s[++i];
    switch (c) {
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case 't': out += '\t'; break;
      case 's': out += ' '; break;
      case 'x': {
        int hi = i + 2 < s.size() ? hex_digit(s[i + 1]) : -1;
        int lo = hi >= 0 ? hex_digit(s[i + 2]) : -1;
        if (lo >= 0) {
          out += static_cast<char>(hi << 4 | lo);
          i += 2;
        } else {
          out += c;
        }
        break;
      }
      default: out += c; break;
    }
  }
  return out;
}

// The position of the first '=' that is not escaped, or npos.
size_t find_separator(std::string_view line) {
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '\\') {
      ++i;
    } else if (line[i] == '=') {
      return i;
    }
  }
  return std::string_view::npos;
}

// A section header is "[name]" with the name escaped, between blanks of a
// person's layout; returns false for anything else.
bool parse_header(std::string_view line, std::string *name) {
  const std::string_view text = trim_blanks(line);
  if (text.size() < 2 || text[0] != '[' || text.back() != ']') return false;
  std::string_view inner = text.substr(1, text.size() - 2);
  // An unescaped ']' inside means this is not a header we wrote.
  for (size_t i = 0; i < inner.size(); ++i) {
    if (inner[i] == '\\') {
      ++i;
    } else if (inner[i] == ']') {
      return false;
    }
  }
  *name = unescape(inner);
  return true;
}

// True when the text holds nothing that escaping would write otherwise:
// then unescaping it changes nothing either.
bool writes_as_itself(std::string_view s, bool name) {
  bool high = false;
  for (char ch : s) {
    switch (kBytes.of[static_cast<unsigned char>(ch)]) {
      case kPlain: break;
      case kHigh: high = true; break;
      case kEscapedInNames:
        if (name) return false;
        break;
      case kEscaped: return false;
    }
  }
  return !high || g_utf8_validate(s.data(), static_cast<gssize>(s.size()), nullptr);
}

// True when writing the entry again gives back the line as read, so the
// line itself need not be kept.
bool written_as_read(std::string_view line, std::string_view key_text, std::string_view value_text,
                     const Line &entry) {
  const bool trimmed = key_text.data() != line.data() ||
                       value_text.data() + value_text.size() != line.data() + line.size() ||
                       key_text.size() + 1 + value_text.size() != line.size();
  if (!trimmed && writes_as_itself(key_text, true) && writes_as_itself(value_text, false))
    return true;
  std::string again;
  append_escaped(&again, entry.key, true);
  again += '=';
  append_escaped(&again, entry.value, false);
  return again == line;
}

class Parser {
 public:
  explicit Parser(Document *doc) : doc_(doc) {}

  void line(std::string_view raw) {
    // A line ended by CR LF (a file edited elsewhere) is read without its
    // CR and kept with it.
    std::string_view line = raw;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::string name;
    if (parse_header(line, &name)) {
      // A second header with the same name continues the first section, so
      // a person's duplicate never hides keys.
      current_ = doc_->find_section(name);
      if (!current_) {
        current_ = &doc_->section(name);
        current_->header_raw.assign(raw);
      }
      return;
    }
    const std::string_view text = trim_blanks(line);
    if (!text.empty() && text[0] == '[' && find_separator(line) == std::string_view::npos) {
      // A header that cannot be read: the lines under it belong to no
      // section until the next header.
      doc_->had_unreadable = true;
      current_ = &doc_->unreadable_section(raw);
      return;
    }
    if (current_ && !current_->readable) {
      keep_raw(raw, false);
      return;
    }
    size_t first = 0;
    while (first < line.size() && is_blank(line[first])) ++first;
    if (first == line.size() || line[first] == '#' || line[first] == ';') {
      keep_raw(raw, false);
      return;
    }
    size_t eq = current_ ? find_separator(line) : std::string_view::npos;
    // Blanks around the "=" are a person's layout ("Key = value"); blanks
    // that belong to a key or value are written escaped.
    std::string_view key_text =
        eq == std::string_view::npos ? line : trim_blanks(line.substr(0, eq));
    if (eq == std::string_view::npos || key_text.empty()) {
      keep_raw(raw, true);
      return;
    }
    std::string key = unescape(key_text);
    const uint32_t hash = current_->keys.hash_of(key);
    if (current_->keys.find(key, hash)) {
      // A key that appears twice: the first one counts, the later one is
      // kept as it is.
      keep_raw(raw, false);
      return;
    }
    std::string_view value_text = trim_blanks(line.substr(eq + 1));
    // The raw lines between two entries stay between them.
    for (auto &raw : current_->tail) {
      current_->lines.emplace_back();
      current_->lines.back().raw = std::move(raw);
    }
    current_->tail.clear();
    current_->lines.emplace_back();
    Line &entry = current_->lines.back();
    entry.kind = Line::kEntry;
    entry.key = std::move(key);
    entry.value = unescape(value_text);
    if (!written_as_read(raw, key_text, value_text, entry)) entry.raw.assign(raw);
    current_->keys.insert(&entry, hash);
  }

 private:
  void keep_raw(std::string_view line, bool unreadable) {
    if (unreadable) doc_->had_unreadable = true;
    if (current_)
      current_->tail.emplace_back(line);
    else
      doc_->preamble.emplace_back(line);
  }

  Document *doc_;
  Section *current_ = nullptr;
};

}  // namespace

const std::string *Section::get(std::string_view key) const {
  Line *const *l = keys.find(key);
  return l ? &(*l)->value : nullptr;
}

Line &Section::set(std::string_view key, std::string_view value) {
  const uint32_t hash = keys.hash_of(key);
  if (Line **found = keys.find(key, hash)) {
    (*found)->value.assign(value);
    (*found)->raw.clear();
    return **found;
  }
  // New keys go after the last entry, before the trailing raw lines (blank
  // lines that separate sections stay at the end).
  lines.emplace_back();
  Line &l = lines.back();
  l.kind = Line::kEntry;
  try {
    l.key.assign(key);
    l.value.assign(value);
    keys.insert(&l, hash);
  } catch (...) {
    lines.pop_back();
    throw;
  }
  return l;
}

Section *Document::find_section(std::string_view name) {
  auto *found = index_.find(name);
  return found ? &**found : nullptr;
}

const Section *Document::find_section(std::string_view name) const {
  auto *found = index_.find(name);
  return found ? &**found : nullptr;
}

Section &Document::section(std::string_view name) {
  const uint32_t hash = index_.hash_of(name);
  if (auto *found = index_.find(name, hash)) return **found;
  sections_.emplace_back();
  auto node = std::prev(sections_.end());
  try {
    node->name.assign(name);
    index_.insert(node, hash);
  } catch (...) {
    sections_.pop_back();
    throw;
  }
  return *node;
}

Section &Document::unreadable_section(std::string_view header) {
  sections_.emplace_back();
  Section &s = sections_.back();
  s.readable = false;
  s.header_raw.assign(header);
  return s;
}

const std::string *Document::get(std::string_view section, std::string_view key) const {
  const Section *s = find_section(section);
  return s ? s->get(key) : nullptr;
}

void Document::remove_section(std::string_view name) {
  auto *found = index_.find(name);
  if (!found) return;
  auto node = *found;
  index_.erase(name);  // it compares with the section's name: erase it first
  sections_.erase(node);
}

Document parse(std::string_view text) {
  Document doc;
  Parser parser(&doc);
  size_t start = 0;
  while (start < text.size()) {
    const void *nl = memchr(text.data() + start, '\n', text.size() - start);
    size_t end =
        nl ? static_cast<size_t>(static_cast<const char *>(nl) - text.data()) : text.size();
    parser.line(text.substr(start, end - start));
    start = end + 1;
  }
  return doc;
}

std::string serialize(const Document &doc, size_t size_hint) {
  std::string out;
  out.reserve(size_hint + size_hint / 8 + 64);
  for (auto &p : doc.preamble) {
    out += p;
    out += '\n';
  }
  for (const Section &s : doc.sections()) {
    if (s.header_raw.empty()) {
      // A new section is kept apart from the text before it by one blank
      // line, unless one is already there; a section that was read stays
      // where it was, with the lines before it as they were.
      if (out.size() >= 2 && !(out[out.size() - 1] == '\n' && out[out.size() - 2] == '\n'))
        out += '\n';
      out += '[';
      append_escaped(&out, s.name, true);
      out += ']';
    } else {
      out += s.header_raw;
    }
    out += '\n';
    for (const Line &l : s.lines) {
      if (l.kind == Line::kRaw || !l.raw.empty()) {
        out += l.raw;
      } else {
        append_escaped(&out, l.key, true);
        out += '=';
        append_escaped(&out, l.value, false);
      }
      out += '\n';
    }
    for (auto &raw : s.tail) {
      out += raw;
      out += '\n';
    }
  }
  return out;
}

}  // namespace vorla::config
