// Texts for GTK 2 labels, hints and Pango layouts. GTK 1.2 showed a
// label's bytes as they came, in the locale's encoding; GTK 2 wants UTF-8
// and shows nothing of a string that is not, so texts from catalogues and
// callers are converted on their way in.
#ifndef VORLA_UTF8_TEXT_H
#define VORLA_UTF8_TEXT_H

#include <string>

namespace vorla {

// The text in UTF-8: unchanged when it is UTF-8 already, else converted
// from the locale's encoding or, failing that, from Latin-1 (with "?" for
// what cannot be converted).
std::string utf8_text(const std::string &raw);

// A file name, in the encoding GLib takes file names in (the
// G_FILENAME_ENCODING of the user), as the UTF-8 text an entry shows; and
// back. Either way a string that does not convert is kept as it is, so
// that the file it names is still found.
std::string file_name_text(const std::string &file_name);
std::string text_file_name(const std::string &text);

// A text as GTK holds it, in UTF-8, in the locale's encoding for a peer
// that reads that; kept as it is when it does not convert.
std::string locale_text(const std::string &text);

}  // namespace vorla

#endif
