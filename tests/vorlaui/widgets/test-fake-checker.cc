// vorla-test-fake-checker: a stand-in for ispell that shows what the spell
// checker cannot learn from the real one. It appends its pid, its argument
// vector and every line it reads to $VORLA_FAKE_CHECKER_LOG, and behaves
// as $VORLA_FAKE_CHECKER_MODE says:
//   answer         the banner, then an empty answer to every "^" line, and
//                  "& wrng 1 <offset>: wrong" first for a line holding "wrng"
//                  (the offset counts the "^" as position 0, as ispell does)
//   banner:TEXT    TEXT as the banner, then as "answer"
//   silent         no banner and no answers; it waits for the end of input
//   die-on-check   the banner, then it ends at the first "^" line
//   deaf           the banner, then it reads nothing more and waits to be
//                  ended by a signal
//   corrupt        the banner, then "x garbage" before every empty answer
//   latin1         as "answer", and "& caf\xe9 2 <offset>: caf\xe8, d\xe9j\xe0"
//                  first for a line holding "caf\xe9" (Latin-1 bytes)
//   offset:N       as "answer", with N as the offset of "wrng" wherever it is
//   many           as "answer", with 120 alternatives "\xc3\xa9\xc3\xa9\xc3\xa9000" to
//                  "...119" for "wrng": a line of more bytes than characters
//   flood          the banner, then answer lines for "wrng" without end at
//                  the first "^" line

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>

namespace {

FILE *log_file = nullptr;

void log_line(const std::string &text) {
  if (!log_file) return;
  fprintf(log_file, "%s\n", text.c_str());
  fflush(log_file);
}

void say(const char *text) {
  fputs(text, stdout);
  fflush(stdout);
}

}  // namespace

int main(int argc, char **argv) {
  const char *log = getenv("VORLA_FAKE_CHECKER_LOG");
  if (log) log_file = fopen(log, "a");
  const char *env = getenv("VORLA_FAKE_CHECKER_MODE");
  std::string mode = env ? env : "answer";
  log_line("pid " + std::to_string(getpid()));
  for (int i = 0; i < argc; ++i) log_line(std::string("argv ") + argv[i]);

  std::string banner = "@(#) Fake International Ispell Version 0.1\n";
  if (mode.rfind("banner:", 0) == 0) {
    banner = mode.substr(7) + "\n";
    mode = "answer";
  }
  std::string forced_offset;
  if (mode.rfind("offset:", 0) == 0) {
    forced_offset = mode.substr(7);
    mode = "answer";
  }
  if (mode != "silent") say(banner.c_str());
  if (mode == "deaf")
    for (;;) pause();
  char line[4096];
  while (fgets(line, sizeof line, stdin)) {
    line[strcspn(line, "\n")] = '\0';
    log_line(std::string("line ") + line);
    if (line[0] != '^' || mode == "silent") continue;
    if (mode == "die-on-check") return 3;
    if (mode == "flood")
      for (;;) say("& wrng 1 1: wrong\n");
    if (mode == "corrupt") say("x garbage\n");
    if (const char *w = mode == "latin1" ? strstr(line, "caf\xe9") : nullptr) {
      std::string answer = "& caf\xe9 2 " + std::to_string(w - line) + ": caf\xe8, d\xe9j\xe0\n";
      say(answer.c_str());
    }
    if (const char *w = strstr(line, "wrng")) {
      std::string offset = forced_offset.empty() ? std::to_string(w - line) : forced_offset;
      std::string alternatives = "wrong";
      if (mode == "many") {
        alternatives.clear();
        for (int i = 0; i < 120; ++i) {
          char number[8];
          snprintf(number, sizeof number, "%03d", i);
          alternatives += std::string(i ? ", " : "") + "\xc3\xa9\xc3\xa9\xc3\xa9" + number;
        }
      }
      std::string answer = "& wrng " + std::string(mode == "many" ? "120 " : "1 ") + offset + ": " +
                           alternatives + "\n";
      say(answer.c_str());
    }
    say("\n");
  }
  log_line("end of input");
  return 0;
}
