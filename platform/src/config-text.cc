#include "config-text.h"

#include <glib.h>

#include <cstring>

namespace vorla::config {
namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

std::string trim_blanks(const std::string &s) {
  size_t b = 0, e = s.size();
  while (b < e && is_blank(s[b])) ++b;
  while (e > b && is_blank(s[e - 1])) --e;
  return s.substr(b, e - b);
}

std::string escape(const std::string &s, const char *specials) {
  std::string out;
  out.reserve(s.size() + 8);
  for (size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    switch (c) {
      case '\\': out += "\\\\"; continue;
      case '\n': out += "\\n"; continue;
      case '\r': out += "\\r"; continue;
      case '\t': out += "\\t"; continue;
      default: break;
    }
    if (c == ' ' && (i == 0 || i + 1 == s.size())) {
      out += "\\s";
      continue;
    }
    if (specials && c != '\0' && std::char_traits<char>::find(specials, strlen(specials), c)) {
      out += '\\';
    }
    out += c;
  }
  return out;
}

// The position of the first '=' that is not escaped, or npos.
size_t find_separator(const std::string &line) {
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '\\') {
      ++i;
    } else if (line[i] == '=') {
      return i;
    }
  }
  return std::string::npos;
}

// A section header is "[name]" with the name escaped; returns false for
// anything else.
bool parse_header(const std::string &line, std::string *name) {
  if (line.size() < 2 || line[0] != '[') return false;
  size_t end = line.size();
  while (end > 0 && is_blank(line[end - 1])) --end;
  if (end < 2 || line[end - 1] != ']') return false;
  std::string inner = line.substr(1, end - 2);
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

}  // namespace

std::string escape_value(const std::string &s) { return escape(s, nullptr); }
std::string escape_name(const std::string &s) { return escape(s, "=[]#;"); }

std::string unescape(const std::string &s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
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
      default: out += c; break;
    }
  }
  return out;
}

Section *Document::find_section(const std::string &name) {
  for (auto &s : sections)
    if (s.name == name) return &s;
  return nullptr;
}

const Section *Document::find_section(const std::string &name) const {
  for (auto &s : sections)
    if (s.name == name) return &s;
  return nullptr;
}

std::optional<std::string> Document::get(const std::string &section, const std::string &key) const {
  const Section *s = find_section(section);
  if (!s) return std::nullopt;
  for (auto &l : s->lines)
    if (l.kind == Line::kEntry && l.key == key) return l.value;
  return std::nullopt;
}

void Document::set(const std::string &section, const std::string &key, const std::string &value) {
  Section *s = find_section(section);
  if (!s) {
    sections.push_back(Section{section, std::string(), {}});
    s = &sections.back();
  }
  for (auto &l : s->lines) {
    if (l.kind == Line::kEntry && l.key == key) {
      l.value = value;
      return;
    }
  }
  // New keys go after the last entry, before trailing raw lines (blank
  // lines that separate sections stay at the end).
  size_t pos = s->lines.size();
  while (pos > 0 && s->lines[pos - 1].kind == Line::kRaw) --pos;
  Line l;
  l.kind = Line::kEntry;
  l.key = key;
  l.value = value;
  s->lines.insert(s->lines.begin() + pos, l);
}

void Document::remove_section(const std::string &name) {
  for (auto it = sections.begin(); it != sections.end(); ++it) {
    if (it->name == name) {
      sections.erase(it);
      return;
    }
  }
}

Document parse(const std::string &text) {
  Document doc;
  Section *current = nullptr;
  size_t start = 0;
  while (start < text.size()) {
    size_t nl = text.find('\n', start);
    std::string line = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
    start = nl == std::string::npos ? text.size() : nl + 1;

    auto keep_raw = [&](bool unreadable) {
      if (unreadable) doc.had_unreadable = true;
      if (current) {
        Line l;
        l.raw = line;
        current->lines.push_back(l);
      } else {
        doc.preamble.push_back(line);
      }
    };

    bool valid = g_utf8_validate(line.data(), line.size(), nullptr);
    std::string name;
    if (!valid) {
      keep_raw(true);
    } else if (parse_header(line, &name)) {
      // A second header with the same name continues the first section, so
      // a person's duplicate never hides keys.
      current = doc.find_section(name);
      if (!current) {
        doc.sections.push_back(Section{name, line, {}});
        current = &doc.sections.back();
      }
    } else {
      size_t first = 0;
      while (first < line.size() && is_blank(line[first])) ++first;
      bool comment = first == line.size() || line[first] == '#' || line[first] == ';';
      size_t eq = comment ? std::string::npos : find_separator(line);
      if (comment || !current || eq == std::string::npos || eq == 0) {
        keep_raw(!comment);
      } else {
        Line l;
        l.kind = Line::kEntry;
        // Blanks around the "=" are a person's layout ("Key = value");
        // blanks that belong to a key or value are written escaped.
        l.key = unescape(trim_blanks(line.substr(0, eq)));
        l.value = unescape(trim_blanks(line.substr(eq + 1)));
        // A key that appears twice: the first one counts, the later one is
        // kept as it is.
        bool seen = false;
        for (auto &o : current->lines)
          if (o.kind == Line::kEntry && o.key == l.key) seen = true;
        if (seen) {
          keep_raw(false);
        } else {
          current->lines.push_back(l);
        }
      }
    }
  }
  return doc;
}

std::string serialize(const Document &doc) {
  std::string out;
  for (auto &p : doc.preamble) {
    out += p;
    out += '\n';
  }
  for (size_t i = 0; i < doc.sections.size(); ++i) {
    const Section &s = doc.sections[i];
    if (i > 0 || !doc.preamble.empty()) {
      // Keep sections apart by one blank line unless one is already there.
      if (out.size() >= 2 && !(out[out.size() - 1] == '\n' && out[out.size() - 2] == '\n'))
        out += '\n';
    }
    out += s.header_raw.empty() ? "[" + escape_name(s.name) + "]" : s.header_raw;
    out += '\n';
    for (auto &l : s.lines) {
      if (l.kind == Line::kRaw) {
        out += l.raw;
      } else {
        out += escape_name(l.key);
        out += '=';
        out += escape_value(l.value);
      }
      out += '\n';
    }
  }
  return out;
}

}  // namespace vorla::config
