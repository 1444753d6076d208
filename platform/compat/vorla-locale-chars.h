// Counting the characters of a text in the locale's character set, whose
// characters may take several bytes each, as its bytes come one by one:
// lines that hold at most so many characters are cut between them.
#ifndef VORLA_LOCALE_CHARS_H
#define VORLA_LOCALE_CHARS_H

#include <wchar.h>

namespace vorla {

class LocaleCharacters {
 public:
  // TRUE when the byte ends a character; a byte that makes none counts
  // as one of its own.
  bool ends_character(char byte) {
    size_t made = mbrlen(&byte, 1, &state_);
    if (made == size_t(-2)) return false;
    if (made == size_t(-1)) state_ = mbstate_t();
    return true;
  }

 private:
  mbstate_t state_ = {};
};

}  // namespace vorla

#endif
