// Texts converted to UTF-8 for GTK 2.

#include "vorla-utf8-text.h"

#include <glib.h>

namespace vorla {

// Converts strings between UTF-8 and the encodings of the locale and of file names through GLib,
// which returns newly allocated text or NULL. utf8_text tries its sources in turn and ends with an
// empty string when the last one fails too; the other three share converted_or_kept.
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

namespace {

// The converted string, or the one given when conversion fails.
std::string converted_or_kept(const std::string &from, gchar *to) {
  std::string out = to ? to : from;
  // The converted string is owned here, and g_free accepts NULL, so a failed conversion needs no
  // branch.
  g_free(to);
  return out;
}

}  // namespace

std::string file_name_text(const std::string &file_name) {
  return converted_or_kept(file_name,
                           g_filename_to_utf8(file_name.c_str(), -1, nullptr, nullptr, nullptr));
}

std::string text_file_name(const std::string &text) {
  return converted_or_kept(text, g_filename_from_utf8(text.c_str(), -1, nullptr, nullptr, nullptr));
}

std::string locale_text(const std::string &text) {
  return converted_or_kept(text, g_locale_from_utf8(text.c_str(), -1, nullptr, nullptr, nullptr));
}

}  // namespace vorla
