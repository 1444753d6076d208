// The text form of one configuration file, without any file system access.
//
// A file is a list of lines. Lines before the first section header and
// lines that cannot be read (no "=") are kept as they are, and so is every
// entry line that writing its key and value again would not give back, so
// that writing a file back never loses or reshapes what a person put in it.
// Sections and keys are found through hash indexes kept beside the ordered
// lines, so a lookup costs the same in a file of ten keys as in one of a
// hundred thousand.
#ifndef VORLA_CONFIG_TEXT_H
#define VORLA_CONFIG_TEXT_H

#include <deque>
#include <list>
#include <string>
#include <string_view>
#include <vector>

#include "name-index.h"

namespace vorla::config {

struct Line {
  enum Kind { kRaw, kEntry } kind = kRaw;
  std::string key;    // kEntry: unescaped; never changes once indexed
  std::string value;  // kEntry: unescaped
  // kRaw: the line exactly as read. kEntry: the line as read when writing
  // key and value again would give other text; empty once the value changes.
  std::string raw;
  // Free for the document's owner (the store numbers its pending changes
  // here); 0 in every line the parser makes.
  size_t tag = 0;
};

struct KeyOf {
  std::string_view operator()(const Line *l) const { return l->key; }
};

struct Section {
  std::string name;        // unescaped; never changes once indexed
  std::string header_raw;  // the header line as read; empty for a new section
  // False for the lines under a line that looks like a header but cannot be
  // read as one ("[Name] ; a note"): they are kept as they are, in no
  // section, so that they are neither read as keys of the section before
  // them nor removed with it.
  bool readable = true;
  // Entries and the raw lines among them. A deque, so that the index's
  // pointers to the entries stay valid as lines are added.
  std::deque<Line> lines;
  std::vector<std::string> tail;  // raw lines after the last entry
  NameIndex<Line *, KeyOf> keys;

  const std::string *get(std::string_view key) const;
  // The entry of key, made (after the last entry) if it is missing.
  Line &set(std::string_view key, std::string_view value);
};

class Document {
 public:
  Document() = default;
  // The indexes point into the document's own nodes: moving keeps them
  // valid, a copy would not.
  Document(const Document &) = delete;
  Document &operator=(const Document &) = delete;
  Document(Document &&) = default;
  Document &operator=(Document &&) = default;

  std::vector<std::string> preamble;  // raw lines before the first section
  bool had_unreadable = false;        // some line was kept raw for want of sense

  // Every section in file order, the unreadable ones among them.
  const std::list<Section> &sections() const { return sections_; }
  Section *find_section(std::string_view name);
  const Section *find_section(std::string_view name) const;
  // The section of that name, made (at the end of the file) if it is missing.
  Section &section(std::string_view name);
  // A section that is not readable, headed by that line, at the end of the
  // file; no lookup finds it.
  Section &unreadable_section(std::string_view header);
  // The stored value, or nullptr.
  const std::string *get(std::string_view section, std::string_view key) const;
  void remove_section(std::string_view name);

 private:
  std::list<Section> sections_;
  struct NameOf {
    std::string_view operator()(std::list<Section>::iterator s) const { return s->name; }
  };
  NameIndex<std::list<Section>::iterator, NameOf> index_;
};

// Reads a whole file in one pass; the cost grows with the text's length.
Document parse(std::string_view text);

// Writes keys, values and section names escaped, so that every byte string
// comes back and the file is UTF-8 text: backslash, newline, carriage
// return and tab become \\ \n \r \t, a blank at either end becomes \s, a
// byte that is not part of valid UTF-8 (and NUL) becomes \xNN, and, in
// keys and section names, the characters that would change how the line is
// read ('=', '[', ']', '#', ';') are preceded by a backslash.
// size_hint, when known (the length of the text read), saves regrowing.
std::string serialize(const Document &doc, size_t size_hint = 0);

}  // namespace vorla::config

#endif
