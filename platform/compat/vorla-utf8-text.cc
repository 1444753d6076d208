// Texts converted to UTF-8 for GTK 2.

#include "vorla-utf8-text.h"

#include <glib.h>

namespace vorla {

std::string utf8_text(const std::string &raw) {
  if (g_utf8_validate(raw.c_str(), -1, nullptr)) return raw;
  gchar *s = g_locale_to_utf8(raw.c_str(), -1, nullptr, nullptr, nullptr);
  if (!s)
    s = g_convert_with_fallback(raw.c_str(), -1, "UTF-8", "ISO-8859-1", "?", nullptr, nullptr,
                                nullptr);
  std::string out = s ? s : "";
  g_free(s);
  return out;
}

}  // namespace vorla
