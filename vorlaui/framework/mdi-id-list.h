// The lists of the interface's saved state: identifiers (the addresses the
// objects had when the state was saved, in lower-case hexadecimal) joined
// by ":", with no separator at either end. Pure text work, without GTK,
// so that it is tested without a display.
#ifndef VORLA_MDI_ID_LIST_H
#define VORLA_MDI_ID_LIST_H

#include <stdio.h>
#include <stdlib.h>

#include <string>
#include <vector>

namespace vorla::mdi {

using Id = unsigned long;

inline std::string id_text(Id id) {
  char buffer[2 * sizeof(Id) + 1];
  snprintf(buffer, sizeof buffer, "%lx", id);
  return buffer;
}

inline std::string join_ids(const std::vector<Id> &ids) {
  std::string text;
  for (size_t i = 0; i < ids.size(); ++i) {
    if (i) text += ':';
    text += id_text(ids[i]);
  }
  return text;
}

// Reads one identifier as "%lx" does: leading hexadecimal digits (after
// optional blanks, sign and "0x"); false when there are none.
inline bool read_id(const char *text, Id *id) {
  char *end = nullptr;
  Id value = strtoul(text, &end, 16);
  if (end == text) return false;
  *id = value;
  return true;
}

// Each piece between ":" is read; pieces that do not read are skipped,
// and a ":" at the very end ends the list.
inline std::vector<Id> parse_ids(const char *text) {
  std::vector<Id> ids;
  if (!text) return ids;
  std::string rest = text;
  size_t start = 0;
  while (start < rest.size()) {
    size_t colon = rest.find(':', start);
    std::string piece = rest.substr(start, colon == std::string::npos ? colon : colon - start);
    Id id;
    if (read_id(piece.c_str(), &id)) ids.push_back(id);
    if (colon == std::string::npos) break;
    start = colon + 1;
  }
  return ids;
}

}  // namespace vorla::mdi

#endif
