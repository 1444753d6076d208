// Translation: the one call that looks a text up in a message catalogue,
// named by its domain, so that every library says which catalogue its texts
// come from.
#ifndef VORLA_I18N_H
#define VORLA_I18N_H

#include <libintl.h>

namespace vorla {

// The catalogue of the libraries' own texts, bound (with UTF-8 output) by
// vorla_lib_init.
constexpr char kLibraryDomain[] = "vorla-libs";

// Marks a text that is translated where it is used, not where it is
// written (a table's, an option's), so that the build takes it into the
// catalogue's template (po/vorla-libs.pot) with the texts passed to
// translate directly.
#define VORLA_N_(text) (text)

// The text translated in the catalogue of the domain; NULL for the
// program's own (textdomain's). NULL and the empty string come back as
// they are: gettext would answer "" with the catalogue's header.
inline const char *translate(const char *domain, const char *text) {
  if (!text || !*text) return text;
  return dgettext(domain, text);
}

// A format string translated like translate does, or the format itself
// when the translation's conversions would take other arguments than the
// format's (other types, another number): a catalogue compiled without
// its format checks must not have printf read arguments nobody passed.
// Numbered conversions ("%2$s") that take the same arguments in another
// order are kept.
const char *translate_format(const char *domain, const char *format);

}  // namespace vorla

#endif
