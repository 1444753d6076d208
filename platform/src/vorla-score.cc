// Score tables, read from the configuration store.

#include "vorla-score.h"

#include <stdlib.h>

#include <string>
#include <vector>

#include "vorla-check.h"
#include "vorla-config.h"
#include "vorla-guard.h"

namespace {

// A name that would change the path or break the file's lines is refused.
bool usable_name(const char *name) {
  for (const char *c = name; *c; ++c)
    if (*c == '/' || *c == '=' || *c == '[' || *c == ']' || *c == '\n' || *c == '\r') return false;
  // The loop lets an empty name through, so it is refused here.
  return *name != '\0';
}

// A null from the store becomes empty text, which the number parsers below read as 0.
std::string value_of(const std::string &section, const std::string &key) {
  gchar *v = vorla_config_get_string((section + "/" + key).c_str());
  std::string s = v ? v : "";
  g_free(v);
  return s;
}

}  // namespace

// Fills three parallel arrays, where one index describes one entry, and returns their length. The
// names end with an extra null, so g_strfreev can free them; the other two take g_free. With no
// entries the result is 0 and all three stay null.
gint vorla_score_get_table(const gchar *app_name, const gchar *level, gchar ***names,
                           gfloat **scores, time_t **scoretimes) try {
  vorla_return_val_if_fail(names != NULL && scores != NULL && scoretimes != NULL, 0);
  *names = nullptr;
  *scores = nullptr;
  *scoretimes = nullptr;
  vorla_return_val_if_fail(app_name != NULL, 0);
  if (!usable_name(app_name) || (level && !usable_name(level))) return 0;

  std::string section = std::string("/Scores/") + app_name;
  // App "chess" with level "hard" reads "/Scores/chess.hard"; without a level it reads
  // "/Scores/chess".
  if (level) section += std::string(".") + level;
  gint count = vorla_config_get_int((section + "/Count=0").c_str());

  std::vector<std::string> who;
  std::vector<gfloat> what;
  std::vector<time_t> when;
  // The count is only an upper bound, as reading stops at the first missing name: a count of 10
  // with Name0 to Name2 present gives three entries. A negative count gives none.
  for (gint i = 0; i < count; ++i) {
    std::string n = std::to_string(i);
    gboolean missing = FALSE;
    gchar *name = vorla_config_get_string_with_default((section + "/Name" + n).c_str(), &missing);
    if (missing || !name) {
      g_free(name);
      break;
    }
    who.push_back(name);
    g_free(name);
    // The ASCII parser expects a decimal point in every locale, so "1.5" is read alike for all
    // users.
    what.push_back(gfloat(g_ascii_strtod(value_of(section, "Score" + n).c_str(), nullptr)));
    when.push_back(time_t(g_ascii_strtoll(value_of(section, "Time" + n).c_str(), nullptr, 10)));
  }
  if (who.empty()) return 0;

  *names = g_new0(gchar *, who.size() + 1);
  *scores = g_new(gfloat, who.size());
  *scoretimes = g_new(time_t, who.size());
  for (size_t i = 0; i < who.size(); ++i) {
    (*names)[i] = g_strdup(who[i].c_str());
    (*scores)[i] = what[i];
    (*scoretimes)[i] = when[i];
  }
  return gint(who.size());
} catch (...) {
  return vorla::caught(__func__, 0);
}
