// Runs the parser fuzz target without libFuzzer: every corpus file as it
// is, then a bounded number of seeded mutations of them (byte flips,
// inserted markup characters, cut and doubled stretches), so the default
// build exercises the target in a few seconds.

#include <dirent.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

int main(int argc, char **argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: %s corpus-dir [mutations]\n", argv[0]);
    return 2;
  }
  int mutations = argc > 2 ? atoi(argv[2]) : 2000;
  std::vector<std::string> corpus;
  if (DIR *d = opendir(argv[1])) {
    while (struct dirent *e = readdir(d)) {
      if (e->d_name[0] == '.') continue;
      std::ifstream in(std::string(argv[1]) + "/" + e->d_name, std::ios::binary);
      std::stringstream ss;
      ss << in.rdbuf();
      corpus.push_back(ss.str());
    }
    closedir(d);
  }
  if (corpus.empty()) {
    fprintf(stderr, "%s: no corpus files in %s\n", argv[0], argv[1]);
    return 2;
  }
  for (const std::string &c : corpus)
    for (int flags = 0; flags < 32; flags++) {
      std::string input = std::string(1, (char)flags) + c;
      LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(input.data()), input.size());
    }
  std::mt19937 rng(20261221);
  static const char markup[] = "<>/\"!-&;= \n#";
  for (int i = 0; i < mutations; i++) {
    std::string input = corpus[rng() % corpus.size()];
    int edits = 1 + (int)(rng() % 8);
    for (int k = 0; k < edits && !input.empty(); k++) {
      size_t pos = rng() % input.size();
      switch (rng() % 4) {
        case 0: input[pos] = (char)(rng() & 0xff); break;
        case 1: input.insert(pos, 1, markup[rng() % (sizeof markup - 1)]); break;
        case 2: input.erase(pos, rng() % 16); break;
        default: input.insert(pos, input.substr(pos, rng() % 32)); break;
      }
    }
    input.insert(0, 1, (char)(rng() & 0x1f));
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(input.data()), input.size());
  }
  printf("%zu corpus files, %d mutations: no fault\n", corpus.size(), mutations);
  return 0;
}
