// Texts in another language, for the tests that show them: a message
// catalogue written by the test, compiled with msgfmt into a scratch
// folder and in use while the object lives.
#ifndef VORLA_LIBRARY_TEXTS_H
#define VORLA_LIBRARY_TEXTS_H

#include <glib.h>
#include <libintl.h>
#include <locale.h>
#include <stdlib.h>

#include <string>

#include "test-support.h"

namespace vorla_test {

// The catalogue of domain in language, its entries given in UTF-8 (the
// header is added, with header_lines such as a "Plural-Forms: ...\n"),
// bound in UTF-8 as the library binds its own. With current set the
// domain is also the program's current one (textdomain), as an
// application makes its own catalogue. Everything is put back at the end.
class MessageCatalogue {
 public:
  MessageCatalogue(const char *domain, const char *language, const char *po, bool current = false,
                   const char *header_lines = "")
      : domain_(domain), language_("LANGUAGE", language) {
    gchar *dir = g_dir_make_tmp("vorla-texts-XXXXXX", nullptr);
    dir_ = dir;
    g_free(dir);
    std::string messages = dir_ + "/" + language + "/LC_MESSAGES";
    g_mkdir_with_parents(messages.c_str(), 0700);
    std::string source = dir_ + "/" + language + ".po";
    const std::string text = std::string(
                                 "msgid \"\"\nmsgstr \"Content-Type: text/plain; "
                                 "charset=UTF-8\\n\"\n\"") +
                             header_lines + "\"\n" + po;
    g_file_set_contents(source.c_str(), text.c_str(), -1, nullptr);
    std::string mo = messages + "/" + domain + ".mo";
    const char *argv[] = {"msgfmt", "-o", mo.c_str(), source.c_str(), nullptr};
    gint status = -1;
    g_spawn_sync(nullptr, const_cast<gchar **>(argv), nullptr, G_SPAWN_SEARCH_PATH, nullptr,
                 nullptr, nullptr, nullptr, &status, nullptr);
    compiled_ = status == 0;
    const char *old_dir = bindtextdomain(domain, nullptr);
    old_dir_ = old_dir ? old_dir : "";
    const char *old_codeset = bind_textdomain_codeset(domain, nullptr);
    old_codeset_ = old_codeset ? old_codeset : "";
    old_messages_ = setlocale(LC_MESSAGES, nullptr);
    bindtextdomain(domain, dir_.c_str());
    bind_textdomain_codeset(domain, "UTF-8");
    if (current) {
      old_current_ = textdomain(nullptr);
      textdomain(domain);
    }
    // The C locale takes no translations; its UTF-8 form does.
    setlocale(LC_MESSAGES, "C.UTF-8");
  }
  ~MessageCatalogue() {
    setlocale(LC_MESSAGES, old_messages_.c_str());
    if (!old_current_.empty()) textdomain(old_current_.c_str());
    bindtextdomain(domain_.c_str(), old_dir_.c_str());
    if (!old_codeset_.empty()) bind_textdomain_codeset(domain_.c_str(), old_codeset_.c_str());
    std::string command = "rm -rf '" + dir_ + "'";
    (void)!system(command.c_str());
  }
  MessageCatalogue(const MessageCatalogue &) = delete;
  MessageCatalogue &operator=(const MessageCatalogue &) = delete;
  bool compiled() const { return compiled_; }

 private:
  std::string domain_;
  vorla_test::ScopedEnv language_;
  std::string dir_, old_dir_, old_codeset_, old_messages_, old_current_;
  bool compiled_ = false;
};

// A Spanish catalogue of the library's texts.
class SpanishLibraryTexts : public MessageCatalogue {
 public:
  explicit SpanishLibraryTexts(const char *po) : MessageCatalogue("vorla-libs", "es", po) {}
  bool ready() const { return compiled() && dgettext("vorla-libs", "Warning: ") != nullptr; }
};

}  // namespace vorla_test

#endif
