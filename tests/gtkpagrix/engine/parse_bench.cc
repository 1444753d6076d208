// Parser benchmark: parses a large generated document (paragraphs, inline
// markup, lists, anchors, pre and nested tables) and a tag-soup variant of
// it with the end tags dropped, with our parser and with libxml2's HTML
// parser, and reports throughput and peak memory of each run side by side.
// Each run happens in its own child process so that its peak memory is its
// own. Usage: pagrix-parse-bench [megabytes] [repeats]

#include <libxml/HTMLparser.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <string>

#include "pagrix-parse.h"

namespace {

std::string make_document(size_t bytes) {
  std::mt19937 rng(42);
  static const char *const words[] = {"lorem", "ipsum",       "dolor",      "sit",
                                      "amet",  "consectetur", "adipiscing", "elit",
                                      "sed",   "do",          "eiusmod",    "&amp;"};
  auto word = [&] { return std::string(words[rng() % 12]); };
  auto sentence = [&] {
    std::string s;
    int n = 4 + (int)(rng() % 12);
    for (int i = 0; i < n; i++) {
      switch (rng() % 10) {
        case 0: s += "<b>" + word() + "</b> "; break;
        case 1: s += "<i>" + word() + " <tt>" + word() + "</tt></i> "; break;
        case 2:
          s += "<a href=\"http://example.org/" + word() + ".html\">" + word() + "</a> ";
          break;
        default: s += word() + " "; break;
      }
    }
    return s;
  };
  std::string out = "<html><head><title>Benchmark</title></head><body>\n";
  while (out.size() < bytes) {
    switch (rng() % 6) {
      case 0:
      case 1: out += "<p>" + sentence() + "</p>\n"; break;
      case 2:
        out += "<ul>";
        for (int i = 0; i < 4; i++) out += "<li>" + sentence() + "</li>";
        out += "</ul>\n";
        break;
      case 3: out += "<pre>" + word() + "\t" + word() + "\n" + word() + "</pre>\n"; break;
      case 4:
        out += "<table border=1><tr><td>" + sentence() + "</td><td><table><tr><td>" + word() +
               "</td></tr></table></td></tr></table>\n";
        break;
      default: out += "<h2><a name=\"" + word() + "\">" + word() + "</a></h2>\n"; break;
    }
  }
  out += "</body></html>\n";
  return out;
}

// The same document with every end tag removed.
std::string drop_end_tags(const std::string &doc) {
  std::string out;
  out.reserve(doc.size());
  for (size_t i = 0; i < doc.size(); i++) {
    if (doc[i] == '<' && i + 1 < doc.size() && doc[i + 1] == '/') {
      size_t gt = doc.find('>', i);
      if (gt == std::string::npos) break;
      i = gt;
      continue;
    }
    out += doc[i];
  }
  return out;
}

void parse_pagrix(const std::string &doc) {
  PagrixParserSettings s;
  _PagrixParserSettingsInit(&s);
  s.bad_html_warnings = 0;
  _PagrixFreeObjects(_PagrixParseWithSettings(&s, nullptr, doc.c_str()));
}

// Without the "huge" option libxml2 stops at a nesting depth of 256, which
// the tag soup passes at once; with it both parsers read the whole input.
void parse_libxml2(const std::string &doc) {
  htmlDocPtr d = htmlReadMemory(doc.data(), (int)doc.size(), NULL, "iso-8859-1",
                                HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING |
                                    HTML_PARSE_NONET | XML_PARSE_HUGE);
  if (d) xmlFreeDoc(d);
}

// Runs one parser in a child process; prints seconds and peak memory.
void measure(const char *label, const std::string &doc, void (*parse)(const std::string &),
             int repeats) {
  fflush(stdout);
  int fds[2];
  if (pipe(fds) != 0) return;
  long base_kb = 0;
  {
    struct rusage ru;
    getrusage(RUSAGE_SELF, &ru);
    base_kb = ru.ru_maxrss;
  }
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    double best = 1e30;
    for (int i = 0; i < repeats; i++) {
      auto start = std::chrono::steady_clock::now();
      parse(doc);
      double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      if (t < best) best = t;
    }
    ssize_t n = write(fds[1], &best, sizeof best);
    _exit(n == (ssize_t)sizeof best ? 0 : 1);
  }
  close(fds[1]);
  double seconds = 0;
  ssize_t got = read(fds[0], &seconds, sizeof seconds);
  close(fds[0]);
  int status = 0;
  struct rusage ru;
  wait4(pid, &status, 0, &ru);
  if (got != (ssize_t)sizeof seconds) {
    printf("%-28s failed\n", label);
    return;
  }
  double mb = doc.size() / (1024.0 * 1024.0);
  // The child starts as a copy of this process, input included, so its
  // growth over this process's size is what the parse needed.
  printf("%-28s %8.3f s %8.1f MB/s   peak %7.1f MB (parse %7.1f MB)\n", label, seconds,
         mb / seconds, ru.ru_maxrss / 1024.0, (ru.ru_maxrss - base_kb) / 1024.0);
}

}  // namespace

int main(int argc, char **argv) {
  double megabytes = argc > 1 ? atof(argv[1]) : 10.0;
  int repeats = argc > 2 ? atoi(argv[2]) : 3;
  if (megabytes <= 0 || repeats <= 0) {
    fprintf(stderr, "usage: %s [megabytes] [repeats]\n", argv[0]);
    return 2;
  }
  xmlInitParser();
  std::string doc = make_document((size_t)(megabytes * 1024 * 1024));
  std::string soup = drop_end_tags(doc);
  printf("document %.1f MB, tag soup %.1f MB, best of %d\n", doc.size() / 1048576.0,
         soup.size() / 1048576.0, repeats);
  measure("gtkpagrix document", doc, parse_pagrix, repeats);
  measure("libxml2 document", doc, parse_libxml2, repeats);
  measure("gtkpagrix tag soup", soup, parse_pagrix, repeats);
  measure("libxml2 tag soup", soup, parse_libxml2, repeats);
  xmlCleanupParser();
  return 0;
}
