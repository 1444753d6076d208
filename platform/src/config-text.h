// The text form of one configuration file, without any file system access.
//
// A file is a list of lines. Lines before the first section header and
// lines that cannot be read (no "=", or not valid UTF-8) are kept as they
// are, so that writing a file back never loses what a person put in it.
#ifndef VORLA_CONFIG_TEXT_H
#define VORLA_CONFIG_TEXT_H

#include <optional>
#include <string>
#include <vector>

namespace vorla::config {

struct Line {
  enum Kind { kRaw, kEntry } kind = kRaw;
  std::string raw;    // kRaw: the line exactly as read
  std::string key;    // kEntry: unescaped
  std::string value;  // kEntry: unescaped
};

struct Section {
  std::string name;  // unescaped
  std::string header_raw;  // the header line as read; empty for a new section
  std::vector<Line> lines;
};

struct Document {
  std::vector<std::string> preamble;  // raw lines before the first section
  std::vector<Section> sections;
  bool had_unreadable = false;        // some line was kept raw for want of sense

  Section *find_section(const std::string &name);
  const Section *find_section(const std::string &name) const;
  std::optional<std::string> get(const std::string &section, const std::string &key) const;
  void set(const std::string &section, const std::string &key, const std::string &value);
  void remove_section(const std::string &name);
};

Document parse(const std::string &text);
std::string serialize(const Document &doc);

// Escaping keeps every byte of a value: backslash, newline, carriage return
// and tab become \\ \n \r \t, a blank at either end becomes \s, and, in
// keys and section names, the characters that would change how the line is
// read ('=', '[', ']', '#', ';') are preceded by a backslash.
std::string escape_value(const std::string &s);
std::string escape_name(const std::string &s);
std::string unescape(const std::string &s);

}  // namespace vorla::config

#endif
