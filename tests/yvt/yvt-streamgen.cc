// Writes one generated stream to standard output, to replay a seed of the
// outside comparison by hand or to run longer comparisons elsewhere.
//
//   yvt-streamgen SEED [OPS] [--tmux | --rich]
//
// Without an option it writes our copy of a comparable stream, with
// --tmux the copy for tmux, with --rich an escape-rich stream.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "stream-gen.h"

int main(int argc, char **argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: yvt-streamgen SEED [OPS] [--tmux | --rich]\n");
    return 2;
  }
  uint32_t seed = static_cast<uint32_t>(strtoul(argv[1], NULL, 10));
  int ops = 400;
  bool tmux = false, rich = false;
  for (int i = 2; i < argc; i++) {
    if (!strcmp(argv[i], "--tmux"))
      tmux = true;
    else if (!strcmp(argv[i], "--rich"))
      rich = true;
    else
      ops = atoi(argv[i]);
  }
  yvt_test::StreamGen gen(seed);
  std::string out;
  if (rich) {
    out = gen.rich(ops);
  } else {
    yvt_test::ComparableStream s = gen.comparable(ops);
    out = tmux ? s.theirs : s.ours;
  }
  fwrite(out.data(), 1, out.size(), stdout);
  return 0;
}
