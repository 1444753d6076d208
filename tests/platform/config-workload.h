// The store's work on many keys of one file, shared by the growth test and
// the benchmark: set every key, sync, forget the cache, then read every key
// back (the first get loads the file again) and compare.
#ifndef VORLA_CONFIG_WORKLOAD_H
#define VORLA_CONFIG_WORKLOAD_H

#include <glib.h>
#include <string.h>

#include <string>
#include <vector>

#include "vorla-config.h"

namespace vorla_test {

struct ConfigKey {
  std::string section;
  std::string key;
  std::string path;  // "/File/section/key"
};

// count keys spread evenly over sections (at least one key per section).
inline std::vector<ConfigKey> make_config_keys(const std::string &file, size_t count,
                                               size_t sections) {
  std::vector<ConfigKey> keys;
  keys.reserve(count);
  char section[32], key[32];
  for (size_t i = 0; i < count; ++i) {
    snprintf(section, sizeof section, "Section%03zu", i % sections);
    snprintf(key, sizeof key, "key%06zu", i);
    keys.push_back(ConfigKey{section, key, "/" + file + "/" + section + "/" + key});
  }
  return keys;
}

// The values of a round: texts of varied length, some with characters the
// file format escapes, some beyond ASCII, each naming its round.
inline std::vector<std::string> make_config_values(size_t count, int round) {
  static const char *const tails[] = {"",        " with blanks", "\ttab and\nnewline",
                                      "Grüße ✓", " padded ",     "C:\\path\\to\\file"};
  std::vector<std::string> values;
  values.reserve(count);
  for (size_t i = 0; i < count; ++i)
    values.push_back("value " + std::to_string(round) + "-" + std::to_string(i) +
                     tails[i % G_N_ELEMENTS(tails)]);
  return values;
}

// One round through the store; false when a value read back differs.
inline bool run_config_round(const std::vector<ConfigKey> &keys,
                             const std::vector<std::string> &values) {
  for (size_t i = 0; i < keys.size(); ++i)
    vorla_config_set_string(keys[i].path.c_str(), values[i].c_str());
  if (!vorla_config_sync()) return false;
  vorla_config_drop_all();
  bool same = true;
  for (size_t i = 0; i < keys.size(); ++i) {
    char *v = vorla_config_get_string(keys[i].path.c_str());
    if (!v || strcmp(v, values[i].c_str()) != 0) same = false;
    g_free(v);
  }
  return same;
}

}  // namespace vorla_test

#endif
