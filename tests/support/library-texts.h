// The library's texts in another language, for the tests that show them.
#ifndef VORLA_LIBRARY_TEXTS_H
#define VORLA_LIBRARY_TEXTS_H

#include <glib.h>
#include <libintl.h>
#include <locale.h>
#include <stdlib.h>

#include <string>

#include "test-support.h"

namespace vorla_test {

// A Spanish catalogue of the library's texts (its entries given in UTF-8,
// the header is added), compiled with msgfmt into a scratch folder and in
// use (in UTF-8, as the library binds it) while the object lives.
class SpanishLibraryTexts {
 public:
  explicit SpanishLibraryTexts(const char *po) : language_("LANGUAGE", "es") {
    gchar *dir = g_dir_make_tmp("vorla-texts-XXXXXX", nullptr);
    dir_ = dir;
    g_free(dir);
    std::string messages = dir_ + "/es/LC_MESSAGES";
    g_mkdir_with_parents(messages.c_str(), 0700);
    std::string source = dir_ + "/es.po";
    const std::string text =
        std::string("msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n") + po;
    g_file_set_contents(source.c_str(), text.c_str(), -1, nullptr);
    std::string mo = messages + "/vorla-libs.mo";
    const char *argv[] = {"msgfmt", "-o", mo.c_str(), source.c_str(), nullptr};
    gint status = -1;
    g_spawn_sync(nullptr, const_cast<gchar **>(argv), nullptr, G_SPAWN_SEARCH_PATH, nullptr,
                 nullptr, nullptr, nullptr, &status, nullptr);
    compiled_ = status == 0;
    const char *old_dir = bindtextdomain("vorla-libs", nullptr);
    old_dir_ = old_dir ? old_dir : "";
    const char *old_codeset = bind_textdomain_codeset("vorla-libs", nullptr);
    old_codeset_ = old_codeset ? old_codeset : "";
    old_messages_ = setlocale(LC_MESSAGES, nullptr);
    bindtextdomain("vorla-libs", dir_.c_str());
    bind_textdomain_codeset("vorla-libs", "UTF-8");
    // The C locale takes no translations; its UTF-8 form does.
    setlocale(LC_MESSAGES, "C.UTF-8");
  }
  ~SpanishLibraryTexts() {
    setlocale(LC_MESSAGES, old_messages_.c_str());
    bindtextdomain("vorla-libs", old_dir_.c_str());
    if (!old_codeset_.empty()) bind_textdomain_codeset("vorla-libs", old_codeset_.c_str());
    std::string command = "rm -rf '" + dir_ + "'";
    (void)!system(command.c_str());
  }
  bool ready() const { return compiled_ && dgettext("vorla-libs", "Warning: ") != nullptr; }

 private:
  vorla_test::ScopedEnv language_;
  std::string dir_, old_dir_, old_codeset_, old_messages_;
  bool compiled_ = false;
};

}  // namespace vorla_test

#endif
