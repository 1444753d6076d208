// Runs the parser's fuzz target without libFuzzer: on the files given,
// or for a number of seconds on generated inputs (escape-rich streams,
// randomly damaged). Usage: yvt-parse-fuzz SECONDS | FILE...
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "stream-gen.h"

// Both modes build each input as one string and pass it to the fuzz entry point through run_one,
// which ignores the result, so a failure shows only if the target itself ends the process.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

static void run_one(const std::string &input) {
  LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(input.data()), input.size());
}

int main(int argc, char **argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: %s SECONDS | FILE...\n", argv[0]);
    return 2;
  }
  char *end = NULL;
  long seconds = strtol(argv[1], &end, 10);
  // A lone argument that is wholly a number is a duration: "10" runs ten seconds, while "10 20"
  // names two files.
  if (argc > 2 || *end != 0) {
    for (int i = 1; i < argc; i++) {
      std::ifstream in(argv[i], std::ios::binary);
      run_one(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
    }
    return 0;
  }

  time_t stop = time(NULL) + seconds;
  // The fixed seed repeats the same inputs in each run; time decides only how many.
  std::mt19937 rng(12345);
  unsigned long runs = 0;
  for (uint32_t seed = 1; time(NULL) < stop; seed++, runs++) {
    std::string input;
    input += static_cast<char>(rng());
    input += static_cast<char>(rng());
    std::string body = yvt_test::StreamGen(seed, 80, 24).rich(50 + static_cast<int>(rng() % 200));
    // A random byte precedes each piece of 1 to 64 bytes; substr shortens the last one.
    for (size_t i = 0; i < body.size();) {
      size_t chunk = 1 + rng() % 64;
      input += static_cast<char>(rng());
      input += body.substr(i, chunk);
      i += chunk;
    }
    // Overwrites up to 7 bytes, the inserted ones included.
    for (int flips = static_cast<int>(rng() % 8); flips > 0 && !input.empty(); flips--)
      input[rng() % input.size()] = static_cast<char>(rng());
    run_one(input);
  }
  printf("%lu inputs\n", runs);
  return 0;
}
