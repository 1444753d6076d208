// A "dns-helper" for the name-lookup tests: it reads host names ended by a
// NUL byte on standard input and answers each with four address bytes on
// standard output, from the table in the file $VORLA_TEST_DNS_TABLE. Each
// line of the table is a name and what to do:
//
//   name 1.2.3.4        answer the address
//   name split 1.2.3.4  answer in two halves, 50 ms apart
//   name short 1.2.3.4  write half of the answer, then end
//   name die            end without answering
//   name stall          never answer (end when the input ends)
//   name hold 1.2.3.4   wait until the file <table>.release-<name> exists;
//                       answer, or end when the file says "die"
//
// Names not in the table are answered with 0.0.0.0. Every start and every
// request is logged, one line each, to $VORLA_TEST_DNS_LOG.

#include <arpa/inet.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

void log_line(const std::string &line) {
  const char *path = getenv("VORLA_TEST_DNS_LOG");
  if (!path) return;
  int fd = open(path, O_WRONLY | O_APPEND | O_CREAT, 0600);
  if (fd < 0) return;
  std::string l = line + "\n";
  if (write(fd, l.data(), l.size()) < 0) _exit(2);
  close(fd);
}

std::string table_path() {
  const char *p = getenv("VORLA_TEST_DNS_TABLE");
  return p ? p : "";
}

// The table's line for the name, without the name; empty when none.
std::string action_for(const std::string &name) {
  std::ifstream in(table_path());
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string first;
    words >> first;
    if (first == name) {
      std::string rest;
      std::getline(words, rest);
      return rest.substr(rest.find_first_not_of(' ') == std::string::npos
                             ? rest.size()
                             : rest.find_first_not_of(' '));
    }
  }
  return "";
}

void answer(const unsigned char *bytes, size_t n) {
  if (write(1, bytes, n) != ssize_t(n)) _exit(2);
}

bool read_name(std::string *name) {
  name->clear();
  char c;
  for (;;) {
    ssize_t n = read(0, &c, 1);
    if (n <= 0) return false;
    if (c == '\0') return true;
    *name += c;
  }
}

void wait_for_end_of_input() {
  char c;
  while (read(0, &c, 1) > 0) {
  }
  _exit(0);
}

}  // namespace

int main() {
  std::string me = std::to_string(getpid());
  log_line("start " + me);
  std::string name;
  while (read_name(&name)) {
    log_line("ask " + me + " " + name);
    std::istringstream words(action_for(name));
    std::string verb, address;
    words >> verb >> address;
    if (address.empty()) address = verb;
    unsigned char bytes[4] = {0, 0, 0, 0};
    inet_pton(AF_INET, address.c_str(), bytes);
    if (verb == "die") _exit(1);
    if (verb == "stall") wait_for_end_of_input();
    if (verb == "short") {
      answer(bytes, 2);
      _exit(1);
    }
    if (verb == "split") {
      answer(bytes, 2);
      usleep(50000);
      answer(bytes + 2, 2);
      continue;
    }
    if (verb == "hold") {
      std::string release = table_path() + ".release-" + name;
      while (access(release.c_str(), F_OK) != 0) usleep(5000);
      std::ifstream in(release);
      std::string what;
      in >> what;
      if (what == "die") _exit(1);
    }
    answer(bytes, 4);
  }
  return 0;
}
