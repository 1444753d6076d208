// The configuration store against GKeyFile on the same work: one file of
// many keys, every key set, the file written, and every key read back. The
// store sets through its paths, syncs (which merges with the file on disk
// under its lock and replaces the file durably), forgets its cache and
// reads the file again for the gets; GKeyFile loads the file, sets, saves
// and gets, as a program that keeps its settings with it does. Both sides
// run in alternating rounds in one process, each round with new values, and
// every value read back is compared with the one set; the program fails
// when a side reads back something else or the two files, read afresh at
// the end, hold different values.
//
//   vorla-config-bench [--keys N] [--sections N] [--rounds N] [--named]
//
// With --named the store's paths name their file ("=FILE=/Section/Key")
// instead of a file of the per-user directory.
//
// Not a test: build it in Release at -O2 and run it by hand.

#include <glib.h>
#include <glib/gstdio.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "config-workload.h"
#include "vorla-config.h"

namespace {

using vorla_test::ConfigKey;

struct Times {
  double wall, cpu;  // seconds
};

double cpu_now() {
  struct timespec ts;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return ts.tv_sec + ts.tv_nsec * 1e-9;
}

template <typename Work>
Times timed(Work &&work) {
  auto wall0 = std::chrono::steady_clock::now();
  double cpu0 = cpu_now();
  work();
  std::chrono::duration<double> wall = std::chrono::steady_clock::now() - wall0;
  return Times{wall.count(), cpu_now() - cpu0};
}

bool key_file_round(const std::string &file, const std::vector<ConfigKey> &keys,
                    const std::vector<std::string> &values) {
  GKeyFile *kf = g_key_file_new();
  GError *error = nullptr;
  // The first round starts without a file.
  if (!g_key_file_load_from_file(kf, file.c_str(), G_KEY_FILE_KEEP_COMMENTS, &error))
    g_clear_error(&error);
  for (size_t i = 0; i < keys.size(); ++i)
    g_key_file_set_string(kf, keys[i].section.c_str(), keys[i].key.c_str(), values[i].c_str());
  bool same = g_key_file_save_to_file(kf, file.c_str(), &error);
  if (!same) {
    fprintf(stderr, "GKeyFile cannot save %s: %s\n", file.c_str(), error->message);
    g_clear_error(&error);
  }
  for (size_t i = 0; i < keys.size(); ++i) {
    char *v = g_key_file_get_string(kf, keys[i].section.c_str(), keys[i].key.c_str(), nullptr);
    if (!v || strcmp(v, values[i].c_str()) != 0) same = false;
    g_free(v);
  }
  g_key_file_free(kf);
  return same;
}

// Reads both files afresh and compares every value with the last round's.
bool both_hold(const std::string &key_file, const std::vector<ConfigKey> &keys,
               const std::vector<std::string> &values) {
  GKeyFile *kf = g_key_file_new();
  bool same = g_key_file_load_from_file(kf, key_file.c_str(), G_KEY_FILE_NONE, nullptr);
  vorla_config_drop_all();
  for (size_t i = 0; same && i < keys.size(); ++i) {
    char *theirs = g_key_file_get_string(kf, keys[i].section.c_str(), keys[i].key.c_str(), nullptr);
    char *ours = vorla_config_get_string(keys[i].path.c_str());
    same = theirs && ours && strcmp(theirs, ours) == 0 && values[i] == ours;
    if (!same)
      fprintf(stderr, "%s: store \"%s\", GKeyFile \"%s\", set \"%s\"\n", keys[i].path.c_str(),
              ours ? ours : "(none)", theirs ? theirs : "(none)", values[i].c_str());
    g_free(theirs);
    g_free(ours);
  }
  g_key_file_free(kf);
  return same;
}

struct Spread {
  double median, min, max;
};

Spread spread(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  size_t n = v.size();
  double median = n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
  return Spread{median, v.front(), v.back()};
}

void remove_tree(const std::string &path) {
  if (GDir *dir = g_dir_open(path.c_str(), 0, nullptr)) {
    while (const char *name = g_dir_read_name(dir)) {
      std::string child = path + "/" + name;
      if (g_file_test(child.c_str(), G_FILE_TEST_IS_DIR))
        remove_tree(child);
      else
        g_unlink(child.c_str());
    }
    g_dir_close(dir);
  }
  g_rmdir(path.c_str());
}

bool flag_option(int argc, char **argv, const char *name) {
  for (int i = 1; i < argc; ++i)
    if (strcmp(argv[i], name) == 0) return true;
  return false;
}

long number_option(int argc, char **argv, const char *name, long fallback) {
  for (int i = 1; i + 1 < argc; ++i)
    if (strcmp(argv[i], name) == 0) return strtol(argv[i + 1], nullptr, 10);
  return fallback;
}

}  // namespace

int main(int argc, char **argv) {
  const long count = number_option(argc, argv, "--keys", 10000);
  const long sections = number_option(argc, argv, "--sections", 20);
  const long rounds = number_option(argc, argv, "--rounds", 21);
  const bool named = flag_option(argc, argv, "--named");
  if (count < 1 || sections < 1 || rounds < 1) {
    fprintf(stderr, "usage: %s [--keys N] [--sections N] [--rounds N] [--named]\n", argv[0]);
    return 2;
  }
  char tmpl[] = "/tmp/vorla-config-bench-XXXXXX";
  if (!mkdtemp(tmpl)) return 2;
  const std::string home = tmpl, key_file = home + "/bench.ini";
  setenv("HOME", home.c_str(), 1);
  auto keys = vorla_test::make_config_keys("Bench", static_cast<size_t>(count),
                                           static_cast<size_t>(sections));
  if (named)
    for (auto &k : keys) k.path = "=" + home + "/bench.conf=/" + k.section + "/" + k.key;

  // Round 0 makes both files; each timed round changes every key of a file
  // that holds them all.
  bool same = true;
  std::vector<std::string> values = vorla_test::make_config_values(keys.size(), 0);
  same = vorla_test::run_config_round(keys, values) && key_file_round(key_file, keys, values);
  std::vector<double> wall_ratio, cpu_ratio, ours_wall, theirs_wall;
  for (int round = 1; same && round <= rounds; ++round) {
    values = vorla_test::make_config_values(keys.size(), round);
    Times ours{}, theirs{};
    auto run_ours = [&] {
      ours = timed([&] { same &= vorla_test::run_config_round(keys, values); });
    };
    auto run_theirs = [&] {
      theirs = timed([&] { same &= key_file_round(key_file, keys, values); });
    };
    if (round % 2) {
      run_ours();
      run_theirs();
    } else {
      run_theirs();
      run_ours();
    }
    wall_ratio.push_back(ours.wall / theirs.wall);
    cpu_ratio.push_back(ours.cpu / theirs.cpu);
    ours_wall.push_back(ours.wall * 1e3);
    theirs_wall.push_back(theirs.wall * 1e3);
  }
  if (same) same = both_hold(key_file, keys, values);
  remove_tree(home);
  if (!same) {
    fprintf(stderr, "the two sides do not hold the same values\n");
    return 1;
  }

  Spread w = spread(wall_ratio), c = spread(cpu_ratio), o = spread(ours_wall),
         t = spread(theirs_wall);
  printf(
      "%ld keys in %ld sections of a %s, %ld rounds: set, sync, load and get against "
      "GKeyFile's load, set, save and get\n",
      count, sections, named ? "named file" : "per-user file", rounds);
  printf("  store    wall ms: median %8.2f  min %8.2f  max %8.2f\n", o.median, o.min, o.max);
  printf("  GKeyFile wall ms: median %8.2f  min %8.2f  max %8.2f\n", t.median, t.min, t.max);
  printf("  store / GKeyFile, wall: median %.3f  min %.3f  max %.3f\n", w.median, w.min, w.max);
  printf("  store / GKeyFile, CPU:  median %.3f  min %.3f  max %.3f\n", c.median, c.min, c.max);
  return 0;
}
