// A locale of the test's own, made with localedef in a scratch directory
// and set for the times of day (and, for another character set than
// UTF-8, for the characters) while it lives.
#ifndef VORLA_TEST_TIME_LOCALE_H
#define VORLA_TEST_TIME_LOCALE_H

#include <glib.h>
#include <locale.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "test-support.h"

namespace vorla_test {

class TimeLocale {
 public:
  explicit TimeLocale(const char *name, const char *charset = "UTF-8") {
    std::string full = std::string(name) + "." + charset;
    std::string locale = home_.path() + "/" + full;
    const gchar *argv[] = {"localedef", "-i", name, "-f", charset, locale.c_str(), nullptr};
    gint status = -1;
    g_spawn_sync(nullptr, const_cast<gchar **>(argv), nullptr,
                 GSpawnFlags(G_SPAWN_SEARCH_PATH | G_SPAWN_STDOUT_TO_DEV_NULL), nullptr, nullptr,
                 nullptr, nullptr, &status, nullptr);
    setenv("LOCPATH", home_.path().c_str(), 1);
    made_ = status == 0 && setlocale(LC_TIME, full.c_str()) != nullptr &&
            (strcmp(charset, "UTF-8") == 0 || setlocale(LC_CTYPE, full.c_str()) != nullptr);
  }
  ~TimeLocale() {
    setlocale(LC_TIME, "C");
    setlocale(LC_CTYPE, "C");
    unsetenv("LOCPATH");
  }
  TimeLocale(const TimeLocale &) = delete;
  TimeLocale &operator=(const TimeLocale &) = delete;
  bool made() const { return made_; }

 private:
  ScratchHome home_;
  bool made_ = false;
};

}  // namespace vorla_test

#endif
