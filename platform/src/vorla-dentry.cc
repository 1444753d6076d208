// Desktop entries read from and written to desktop files, through GLib's
// key files, which keep every other key, group and comment of a file that
// is saved again.

#include "vorla-dentry.h"

#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include <string>

#include "vorla-check.h"
#include "vorla-command-words.h"
#include "vorla-config.h"
#include "vorla-fd.h"
#include "vorla-files.h"
#include "vorla-guard.h"
#include "vorla-replace-file.h"
#include "vorla-utf8-text.h"

namespace {

constexpr char kGroup[] = "Desktop Entry";

// A desktop file larger than a configuration store file may be is not read:
// a link to a disk image or a file that a runaway writer keeps growing must
// not exhaust memory.
constexpr size_t kMaxFileSize = size_t{64} << 20;

// The key a localised value is read from: the variant of the user's first
// language that the file has, else the plain key.
std::string localised_key(GKeyFile *file, const char *key) {
  for (const gchar *const *lang = g_get_language_names(); *lang; ++lang) {
    std::string variant = std::string(key) + "[" + *lang + "]";
    if (strcmp(*lang, "C") != 0 && g_key_file_has_key(file, kGroup, variant.c_str(), nullptr))
      return variant;
  }
  return key;
}

char *string_value(GKeyFile *file, const std::string &key) {
  return g_key_file_get_string(file, kGroup, key.c_str(), nullptr);
}

// A text for people (the name, the comment). Desktop files of older days
// hold such texts in the encoding of their locale, which GLib refuses as
// a string: the value is converted to UTF-8 and read again, escapes and
// all, so that it is kept (and saved again) rather than lost.
char *text_value(GKeyFile *file, const std::string &key) {
  if (char *text = string_value(file, key)) return text;
  char *raw = g_key_file_get_value(file, kGroup, key.c_str(), nullptr);
  if (!raw) return nullptr;
  g_key_file_set_value(file, kGroup, key.c_str(), vorla::utf8_text(raw).c_str());
  g_free(raw);
  return string_value(file, key);
}

// A file name (the program to try, the icon, the documentation path), in
// the user's file-name encoding, which need not be UTF-8 and which GLib
// then refuses as a string: it is taken as the file holds it, with the
// escapes of the format undone, so that it names the same file.
char *file_value(GKeyFile *file, const char *key) {
  if (char *name = string_value(file, key)) return name;
  char *raw = g_key_file_get_value(file, kGroup, key, nullptr);
  if (!raw) return nullptr;
  std::string name;
  for (const char *c = raw; *c; ++c) {
    if (*c != '\\' || !c[1]) {
      name += *c;
      continue;
    }
    switch (*++c) {
      case 's': name += ' '; break;
      case 'n': name += '\n'; break;
      case 't': name += '\t'; break;
      case 'r': name += '\r'; break;
      case '\\': name += '\\'; break;
      default: name += '\\', name += *c;
    }
  }
  g_free(raw);
  return g_strdup(name.c_str());
}

bool true_value(const char *value) {
  return value && (g_ascii_strcasecmp(value, "true") == 0 || strcmp(value, "1") == 0);
}

// An icon named without a directory is one of the installed images.
char *resolved_icon(char *icon) {
  if (!icon || g_path_is_absolute(icon)) return icon;
  char *installed = vorla_pixmap_file(icon);
  if (!installed) return icon;
  g_free(icon);
  return installed;
}

// True when the file names its icon without a directory and icon is the
// installed image that name was read as: the file's name is kept, as it
// finds the image wherever the images are installed.
bool names_installed_icon(GKeyFile *file, const char *icon) {
  char *stored = file_value(file, "Icon");
  bool same = false;
  if (stored && icon && !g_path_is_absolute(stored)) {
    char *installed = vorla_pixmap_file(stored);
    same = installed && strcmp(installed, icon) == 0;
    g_free(installed);
  }
  g_free(stored);
  return same;
}

// Sets the key, or removes it when the value is NULL.
void put_string(GKeyFile *file, const std::string &key, const char *value) {
  if (value)
    g_key_file_set_string(file, kGroup, key.c_str(), value);
  else
    g_key_file_remove_key(file, kGroup, key.c_str(), nullptr);
}

// Whether GLib reads text as a key file.
bool key_file_text(const std::string &text) {
  GKeyFile *file = g_key_file_new();
  const bool read =
      g_key_file_load_from_data(file, text.data(), text.size(), G_KEY_FILE_NONE, nullptr);
  g_key_file_free(file);
  return read;
}

// GLib refuses a whole key file for one line it cannot read (a line
// without "=", a key before the first group, a header left open). For
// reading, such a line is taken as a comment, and so is every line under
// a header that cannot be read: those belong to no group that can be
// named, and must not be read as keys of the group before.
std::string readable_text(const std::string &text) {
  std::string out;
  out.reserve(text.size() + 64);
  bool in_group = false;  // under a header that was read
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    start = end + 1;
    const size_t first = line.find_first_not_of(" \t\r\f\v");
    bool readable = true;
    if (first != std::string::npos && line[first] != '#') {
      if (line[first] == '[')
        readable = in_group = key_file_text(line);
      else
        readable = in_group && key_file_text("[G]\n" + line);
    }
    if (!readable) out += '#';
    out += line;
    out += '\n';
  }
  return out;
}

// Reads the desktop file at path into file. Only a regular file is read:
// it is opened without blocking, so that a FIFO or a device in its place
// never hangs the caller, and only up to the size bound. When lenient, the
// lines GLib cannot read are passed over; otherwise such a file is not read.
bool load_key_file(GKeyFile *file, const char *path, GKeyFileFlags flags, bool lenient = false) {
  std::string text;
  int err = 0;
  if (!vorla::read_regular_file(path, kMaxFileSize + 1, &text, &err) || text.size() > kMaxFileSize)
    return false;
  if (g_key_file_load_from_data(file, text.data(), text.size(), flags, nullptr)) return true;
  if (!lenient) return false;
  const std::string readable = readable_text(text);
  return g_key_file_load_from_data(file, readable.data(), readable.size(), flags, nullptr);
}

}  // namespace

VorlaDesktopEntry *vorla_desktop_entry_load(const char *path) try {
  vorla_return_val_if_fail(path != NULL, NULL);
  GKeyFile *file = g_key_file_new();
  if (!load_key_file(file, path, G_KEY_FILE_NONE, true) || !g_key_file_has_group(file, kGroup)) {
    g_key_file_free(file);
    return nullptr;
  }
  auto *dentry = g_new0(VorlaDesktopEntry, 1);
  dentry->name = text_value(file, localised_key(file, "Name"));
  dentry->comment = text_value(file, localised_key(file, "Comment"));
  // The command's own backslashes are its quoting: read it unescaped.
  if (char *exec = g_key_file_get_value(file, kGroup, "Exec", nullptr)) {
    vorla_config_make_vector(exec, &dentry->exec_length, &dentry->exec);
    g_free(exec);
  }
  dentry->tryexec = file_value(file, "TryExec");
  dentry->icon = resolved_icon(file_value(file, "Icon"));
  dentry->docpath = file_value(file, "DocPath");
  char *terminal = g_key_file_get_value(file, kGroup, "Terminal", nullptr);
  dentry->terminal = true_value(terminal);
  g_free(terminal);
  dentry->type = string_value(file, "Type");
  dentry->geometry = string_value(file, "Geometry");
  dentry->location = g_strdup(path);
  g_key_file_free(file);
  return dentry;
} catch (...) {
  return vorla::caught(__func__, nullptr);
}

gboolean vorla_desktop_entry_save(VorlaDesktopEntry *dentry) try {
  vorla_return_val_if_fail(dentry != NULL, FALSE);
  vorla_return_val_if_fail(dentry->location != NULL, FALSE);
  // A command the "Exec" line cannot carry would be saved as another one
  // (or as keys of its own): the file is left as it is.
  if (!vorla::fits_one_command_line(dentry->exec)) {
    g_warning(
        "not saving the desktop entry %s: a word of its command is empty or holds a line "
        "break",
        dentry->location);
    return FALSE;
  }
  GKeyFile *file = g_key_file_new();
  // The file's other keys, groups and comments are written back as they
  // were read: a file that is there but cannot be read would lose them all.
  if (!load_key_file(file, dentry->location,
                     GKeyFileFlags(G_KEY_FILE_KEEP_COMMENTS | G_KEY_FILE_KEEP_TRANSLATIONS)) &&
      g_file_test(dentry->location, G_FILE_TEST_EXISTS)) {
    g_warning(
        "not saving the desktop entry %s: the file there cannot be read as a desktop "
        "file, and saving would lose what it holds",
        dentry->location);
    g_key_file_free(file);
    return FALSE;
  }
  put_string(file, localised_key(file, "Name"), dentry->name);
  put_string(file, localised_key(file, "Comment"), dentry->comment);
  if (dentry->exec && dentry->exec[0])
    g_key_file_set_value(file, kGroup, "Exec", vorla::joined_command(dentry->exec).c_str());
  else
    g_key_file_remove_key(file, kGroup, "Exec", nullptr);
  put_string(file, "TryExec", dentry->tryexec);
  if (!names_installed_icon(file, dentry->icon)) put_string(file, "Icon", dentry->icon);
  put_string(file, "DocPath", dentry->docpath);
  // A file that never said how to run keeps saying nothing for the usual.
  if (dentry->terminal || g_key_file_has_key(file, kGroup, "Terminal", nullptr))
    g_key_file_set_value(file, kGroup, "Terminal", dentry->terminal ? "true" : "false");
  put_string(file, "Type", dentry->type);
  put_string(file, "Geometry", dentry->geometry);
  GError *error = nullptr;
  gsize length = 0;
  gchar *text = g_key_file_to_data(file, &length, nullptr);
  gboolean written = vorla::replace_file(dentry->location, text, length, &error);
  g_free(text);
  if (!written) {
    g_warning("could not write the desktop entry %s: %s", dentry->location, error->message);
    g_error_free(error);
  }
  g_key_file_free(file);
  return written;
} catch (...) {
  return vorla::caught(__func__, FALSE);
}

void vorla_desktop_entry_free(VorlaDesktopEntry *dentry) {
  if (!dentry) return;
  g_free(dentry->name);
  g_free(dentry->comment);
  g_strfreev(dentry->exec);
  g_free(dentry->tryexec);
  g_free(dentry->icon);
  g_free(dentry->docpath);
  g_free(dentry->type);
  g_free(dentry->location);
  g_free(dentry->geometry);
  g_free(dentry);
}
