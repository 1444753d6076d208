// A command given as words, written back as one line: the inverse of
// vorla_config_make_vector, which splits at unescaped blanks and takes the
// character after a backslash literally.
#ifndef VORLA_COMMAND_WORDS_H
#define VORLA_COMMAND_WORDS_H

#include <string.h>

#include <string>

namespace vorla {

// The words of a NULL-terminated vector (NULL for none) joined by single
// blanks, each blank, tab and backslash inside a word escaped, so that
// splitting the line gives the same words again.
inline std::string joined_command(char *const *words) {
  std::string command;
  for (char *const *w = words; w && *w; ++w) {
    if (!command.empty()) command += ' ';
    for (const char *c = *w; *c; ++c) {
      if (*c == ' ' || *c == '\t' || *c == '\\') command += '\\';
      command += *c;
    }
  }
  return command;
}

// True when joined_command gives a line that splits into the same words
// again: no word is empty (it would vanish and shift the words after it)
// and none holds a line break (it would end the line).
inline bool fits_one_command_line(char *const *words) {
  for (char *const *w = words; w && *w; ++w)
    if (!**w || strpbrk(*w, "\r\n")) return false;
  return true;
}

}  // namespace vorla

#endif
