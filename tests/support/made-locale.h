// Locales of the tests' own, made with localedef in a scratch directory:
// one for the times of day (and, for another character set than UTF-8,
// for the characters) and one whose decimal separator is ",", each set
// while it lives.
#ifndef VORLA_TEST_MADE_LOCALE_H
#define VORLA_TEST_MADE_LOCALE_H

#include <glib.h>
#include <gtest/gtest.h>
#include <locale.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "test-support.h"

namespace vorla_test {

// Makes the locale name.charset in dir and points LOCPATH at dir; the
// full name to set, or "" when localedef could not make it.
inline std::string make_locale(const std::string &dir, const char *name, const char *charset) {
  std::string full = std::string(name) + "." + charset;
  std::string locale = dir + "/" + full;
  const gchar *argv[] = {"localedef", "-i", name, "-f", charset, locale.c_str(), nullptr};
  gint status = -1;
  g_spawn_sync(nullptr, const_cast<gchar **>(argv), nullptr,
               GSpawnFlags(G_SPAWN_SEARCH_PATH | G_SPAWN_STDOUT_TO_DEV_NULL), nullptr, nullptr,
               nullptr, nullptr, &status, nullptr);
  setenv("LOCPATH", dir.c_str(), 1);
  return status == 0 ? full : std::string();
}

class TimeLocale {
 public:
  explicit TimeLocale(const char *name, const char *charset = "UTF-8") {
    std::string full = make_locale(home_.path(), name, charset);
    made_ = !full.empty() && setlocale(LC_TIME, full.c_str()) != nullptr &&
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

// German numbers: "2,5" for two and a half.
class CommaLocale {
 public:
  CommaLocale() {
    std::string full = make_locale(home_.path(), "de_DE", "UTF-8");
    made_ = !full.empty() && setlocale(LC_NUMERIC, full.c_str()) != nullptr &&
            strcmp(localeconv()->decimal_point, ",") == 0;
  }
  ~CommaLocale() {
    setlocale(LC_NUMERIC, "C");
    unsetenv("LOCPATH");
  }
  CommaLocale(const CommaLocale &) = delete;
  CommaLocale &operator=(const CommaLocale &) = delete;
  bool made() const { return made_; }

 private:
  ScratchHome home_;
  bool made_ = false;
};

}  // namespace vorla_test

// The test's own skip when no such locale can be made here.
#define VORLA_NEED_COMMA_LOCALE(locale)                                           \
  do {                                                                            \
    if (!(locale).made()) GTEST_SKIP() << "localedef could not make de_DE.UTF-8"; \
  } while (0)

#endif
