// The answer lines of the spell-checking program, read into the records
// of misspelt words. Pure text handling, tested on its own.
//
//   & word count offset: alt, alt, ...   a word with suggestions
//   ? word count offset: guess, ...      a word with guesses
//   # word offset                        a word without suggestions
//
// The offset counts from 1, the "^" in front of the checked line
// included, so the record keeps it less one.
#ifndef VORLA_SPELL_ANSWER_H
#define VORLA_SPELL_ANSWER_H

#include <glib.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "vorla-spell.h"

namespace vorla_spell {

inline void empty_info(VorlaSpellInfo *info) {
  info->offset = 0;
  info->text = nullptr;
  g_free(info->word);
  info->word = nullptr;
  g_free(info->replacement);
  info->replacement = nullptr;
  g_slist_free_full(info->alternatives, g_free);
  info->alternatives = nullptr;
}

// The next token of text at pos, split at the answer's separators; empty
// when none is left. pos moves past the separator that ends it.
inline std::string next_token(const std::string &text, size_t *pos) {
  static const char kSeparators[] = " ,\t\n\r\v:";
  size_t start = text.find_first_not_of(kSeparators, *pos);
  if (start == std::string::npos) {
    *pos = text.size();
    return std::string();
  }
  size_t end = text.find_first_of(kSeparators, start);
  if (end == std::string::npos) end = text.size();
  *pos = end < text.size() ? end + 1 : end;
  return text.substr(start, end - start);
}

// Empties the record, then fills it from the line (nothing for NULL).
// FALSE when the line is no answer at all.
inline bool parse_answer(const char *line, VorlaSpellInfo *info) {
  empty_info(info);
  if (!line) return true;
  while (g_ascii_isspace(*line)) ++line;
  char kind = *line;
  if (kind != '&' && kind != '?' && kind != '#') return false;
  std::string rest(line + 1);
  size_t pos = 0;
  std::string word = next_token(rest, &pos);
  if (word.empty()) return true;
  info->word = g_strdup(word.c_str());
  if (kind != '#' && next_token(rest, &pos).empty()) return true;  // the count
  std::string offset = next_token(rest, &pos);
  if (offset.empty()) return true;
  // Read in the widest integer, which stops at its ends: a number past the
  // largest int is taken as the largest, not as what is left of it.
  long long value = strtoll(offset.c_str(), nullptr, 10);
  info->offset = value > 0 ? gint(MIN(value, G_MAXINT + 1LL) - 1) : 0;
  if (kind == '#') return true;
  GSList *alternatives = nullptr;
  std::string pieces = rest.substr(pos);
  size_t p = 0;
  while (p < pieces.size()) {
    size_t end = pieces.find_first_of(",\n\t", p);
    if (end == std::string::npos) end = pieces.size();
    std::string piece = pieces.substr(p, end - p);
    p = end + 1;
    size_t first = piece.find_first_not_of(" \t\r\v");
    if (first == std::string::npos) continue;
    alternatives = g_slist_prepend(alternatives, g_strdup(piece.c_str() + first));
  }
  info->alternatives = g_slist_reverse(alternatives);
  return true;
}

}  // namespace vorla_spell

#endif
