// The parser against libxml2's HTML parser, used with SAX callbacks and no
// tree (the fair peer of a flat object list) and building its tree.
//
// Speed: a generated document (paragraphs, inline markup, lists, anchors,
// pre and nested tables) and a tag-soup variant of it with the end tags
// dropped. Each side does the same work: it parses the text and delivers
// the counts of start tags by element, of end tags and of text runs that
// are not blank (our parser and the tree by a walk over their result, SAX
// in its callbacks), then frees what it made. On the document the counts
// must be the same on all sides; on the tag soup the two parsers repair
// differently (ours drops block tags that cannot be placed, libxml2 closes
// what is open), so there the texts and the inline elements must be the
// same. Otherwise the program fails. The sides run in alternating rounds
// of one run; each ratio is printed as median, minimum and maximum.
//
// Memory: the peak of each parse over the process it starts in, against
// the size of the input: the document, the tag soup, a document of 50 MB
// and runs of empty tags. Every parse runs in a fresh process (this
// program again) that makes its input itself, so that no other parse and
// no heap of a parent counts in its peak.
//
//   pagrix-parse-bench [MEGABYTES [ROUNDS]]   (Release, -O2)
#include <libxml/HTMLparser.h>
#include <libxml/parserInternals.h>
#include <malloc.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <unordered_map>
#include <random>
#include <string>
#include <vector>

#include "bench-spread.h"
#include "pagrix-parse.h"

using vorla_test::print_spread;
using vorla_test::wall_seconds;

namespace {

/* ------------------------------------------------------------- inputs */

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

std::string repeated(const std::string &head, const std::string &unit, size_t bytes) {
  std::string out = head;
  out.reserve(bytes + unit.size());
  while (out.size() < bytes) out += unit;
  return out;
}

/* ------------------------------------------------------------ results */

struct Counts {
  std::map<std::string, long> starts;  // start tags by lower-case name
  // While a side runs it counts by what it has at hand, cheaply: our
  // parser by element id, libxml2 by the name, which its dictionary keeps
  // once; the counts by name are made at the end.
  long by_id[PAGRIX_NUM_TOKENS] = {};
  std::unordered_map<const void *, long> by_name;
  long ends = 0;
  long texts = 0;       // text runs that are not blank
  long text_chars = 0;  // their characters other than white space, entities as one
  // SAX delivers a run of text in pieces.
  bool in_text = false, blank = true;

  bool operator==(const Counts &o) const {
    return starts == o.starts && ends == o.ends && texts == o.texts && text_chars == o.text_chars;
  }
};

bool is_blank_char(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Adds the characters of a piece of text, our parser's "&amp;" counting as
// the one character libxml2 makes of it.
void add_text(Counts *c, const char *s, size_t n, bool raw_entities) {
  c->in_text = true;
  for (size_t i = 0; i < n; i++) {
    if (is_blank_char(s[i])) continue;
    c->blank = false;
    c->text_chars++;
    if (raw_entities && s[i] == '&' && strncmp(s + i, "&amp;", 5) == 0) i += 4;
  }
}

// The counts by name, at the end of a run.
void name_counts(Counts *c) {
  for (int id = 0; id < PAGRIX_NUM_TOKENS; id++)
    if (c->by_id[id]) c->starts[HTML_TOKENS[id]] += c->by_id[id];
  for (const auto &kv : c->by_name) c->starts[static_cast<const char *>(kv.first)] += kv.second;
}

void end_text(Counts *c) {
  if (c->in_text && !c->blank) c->texts++;
  c->in_text = false;
  c->blank = true;
}

// The first difference of two results, or "" when they agree; on tag soup
// only the texts and the inline elements are compared.
std::string difference(const Counts &ours, const Counts &theirs, bool soup) {
  char text[160];
  if (ours.texts != theirs.texts || ours.text_chars != theirs.text_chars) {
    snprintf(text, sizeof text, "texts %ld (%ld characters) against %ld (%ld characters)",
             ours.texts, ours.text_chars, theirs.texts, theirs.text_chars);
    return text;
  }
  if (soup) {
    for (const char *name : {"a", "b", "i", "tt"}) {
      long a = ours.starts.count(name) ? ours.starts.at(name) : 0;
      long b = theirs.starts.count(name) ? theirs.starts.at(name) : 0;
      if (a != b) {
        snprintf(text, sizeof text, "%ld start tags %s against %ld", a, name, b);
        return text;
      }
    }
    return "";
  }
  if (!(ours == theirs)) return "the counts of start or end tags differ";
  return "";
}

/* ---------------------------------------------------------- the sides */

Counts run_pagrix(const std::string &doc) {
  PagrixParserSettings s;
  _PagrixParserSettingsInit(&s);
  s.bad_html_warnings = 0;
  PagrixObject *list = _PagrixParseWithSettings(&s, nullptr, doc.c_str());
  Counts c;
  for (PagrixObject *obj = list; obj; obj = obj->next) {
    if (obj->id == PAGRIX_TAG_TEXT) {
      add_text(&c, obj->element, strlen(obj->element), true);
      end_text(&c);
    } else if (obj->is_end) {
      c.ends++;
    } else {
      c.by_id[obj->id]++;
    }
  }
  _PagrixFreeObjects(list);
  name_counts(&c);
  return c;
}

// Without the "huge" option libxml2 stops at a nesting depth of 256, which
// the tag soup passes at once; with it both parsers read the whole input.
const int kLibxml2Options = HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING |
                            HTML_PARSE_NONET | XML_PARSE_HUGE;

void sax_start(void *ctx, const xmlChar *name, const xmlChar **) {
  auto *c = static_cast<Counts *>(ctx);
  end_text(c);
  c->by_name[name]++;
}

void sax_end(void *ctx, const xmlChar *) {
  auto *c = static_cast<Counts *>(ctx);
  end_text(c);
  c->ends++;
}

void sax_text(void *ctx, const xmlChar *ch, int len) {
  add_text(static_cast<Counts *>(ctx), reinterpret_cast<const char *>(ch), static_cast<size_t>(len),
           false);
}

// libxml2 with SAX callbacks only: no tree is built.
Counts run_sax(const std::string &doc) {
  Counts c;
  htmlParserCtxtPtr ctxt = htmlCreateMemoryParserCtxt(doc.data(), static_cast<int>(doc.size()));
  memset(ctxt->sax, 0, sizeof(htmlSAXHandler));
  ctxt->sax->startElement = sax_start;
  ctxt->sax->endElement = sax_end;
  ctxt->sax->characters = sax_text;
  ctxt->sax->ignorableWhitespace = sax_text;
  ctxt->sax->cdataBlock = sax_text;
  ctxt->userData = &c;
  htmlCtxtUseOptions(ctxt, kLibxml2Options);
  xmlSwitchEncoding(ctxt, XML_CHAR_ENCODING_8859_1);
  htmlParseDocument(ctxt);
  end_text(&c);
  // The names live in the parser's dictionary.
  name_counts(&c);
  if (ctxt->myDoc) xmlFreeDoc(ctxt->myDoc);
  htmlFreeParserCtxt(ctxt);
  return c;
}

// The walk goes without recursion: the tag soup nests thousands deep.
void count_tree(xmlNodePtr root, Counts *c) {
  xmlNodePtr node = root;
  while (node) {
    if (node->type == XML_ELEMENT_NODE) {
      end_text(c);
      c->by_name[node->name]++;
      if (node->children) {
        node = node->children;
        continue;
      }
      c->ends++;
    } else if (node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE) {
      const char *text = reinterpret_cast<const char *>(node->content);
      add_text(c, text, strlen(text), false);
    }
    // Up past the elements that end here, to the next sibling.
    while (node && node != root && node->next == nullptr) {
      node = node->parent;
      if (node && node->type == XML_ELEMENT_NODE) {
        end_text(c);
        c->ends++;
      }
    }
    node = node && node != root ? node->next : nullptr;
  }
}

// libxml2 building its tree, walked for the counts.
Counts run_tree(const std::string &doc) {
  Counts c;
  htmlDocPtr d = htmlReadMemory(doc.data(), static_cast<int>(doc.size()), nullptr, "iso-8859-1",
                                kLibxml2Options);
  if (d) {
    count_tree(xmlDocGetRootElement(d), &c);
    end_text(&c);
    name_counts(&c);
    xmlFreeDoc(d);
  }
  return c;
}

/* ------------------------------------------------------------ memory */

// The inputs of the memory part; the child process that measures one of
// them makes it afresh from its number and the size of the document.
const char *const kMemoryCases[] = {
    "the document",        "the tag soup",        "a document of 50 MB",  "10 MB of <>",
    "<p> and 10 MB of <>", "<b> and 10 MB of <>", "<br> and 10 MB of <>", "10 MB of x<>",
};
const int kNumMemoryCases = sizeof kMemoryCases / sizeof kMemoryCases[0];

std::string memory_input(int which, size_t document_bytes) {
  switch (which) {
    case 0: return make_document(document_bytes);
    case 1: return drop_end_tags(make_document(document_bytes));
    case 2: return make_document(50u << 20);
    case 3: return repeated("", "<>", 10u << 20);
    case 4: return repeated("<p>", "<>", 10u << 20);
    case 5: return repeated("<b>", "<>", 10u << 20);
    case 6: return repeated("<br>", "<>", 10u << 20);
    default: return repeated("", "x<>", 10u << 20);
  }
}

// The resident size of this process now, and its peak, in bytes.
double resident_bytes() {
  long pages = 0, resident = 0;
  FILE *f = fopen("/proc/self/statm", "r");
  if (f == nullptr) return -1;
  if (fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = -1;
  fclose(f);
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE));
}

double peak_resident_bytes() {
  FILE *f = fopen("/proc/self/status", "r");
  if (f == nullptr) return -1;
  char line[256];
  double kb = -1;
  while (fgets(line, sizeof line, f))
    if (strncmp(line, "VmHWM:", 6) == 0) kb = atof(line + 6);
  fclose(f);
  return kb * 1024.0;
}

// The child of the memory part, a fresh process: it makes the input, gives
// back what making it freed, starts its peak afresh (clear_refs 5), runs
// one side and writes to standard output the growth of its peak over its
// size before the parse, then the counts of the parse:
//   GROWTH TEXTS TEXT_CHARS ENDS NAME=COUNT...
int memory_child(int which, size_t document_bytes, int side) {
  Counts (*const sides[3])(const std::string &) = {run_pagrix, run_sax, run_tree};
  xmlInitParser();
  std::string input = memory_input(which, document_bytes);
  malloc_trim(0);
  FILE *f = fopen("/proc/self/clear_refs", "w");
  if (f == nullptr || fputs("5", f) < 0 || fclose(f) != 0) return 1;
  double before = resident_bytes();
  Counts c = sides[side](input);
  double peak = peak_resident_bytes();
  if (before < 0 || peak < 0) return 1;
  printf("%.0f %ld %ld %ld", peak - before, c.texts, c.text_chars, c.ends);
  for (const auto &kv : c.starts) printf(" %s=%ld", kv.first.c_str(), kv.second);
  printf("\n");
  return fflush(stdout) == 0 ? 0 : 1;
}

// Runs the child for one input and side; returns the growth in bytes and
// fills *counts, or -1 when the child failed.
double peak_growth(const char *self, int which, size_t document_bytes, int side, Counts *counts) {
  char command[4200];
  snprintf(command, sizeof command, "'%s' --memory-child %d %zu %d", self, which, document_bytes,
           side);
  fflush(stdout);
  FILE *child = popen(command, "r");
  if (child == nullptr) return -1;
  std::string out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, child)) > 0) out.append(buf, n);
  int status = pclose(child);
  if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  double growth = -1;
  int used = 0;
  if (sscanf(out.c_str(), "%lf %ld %ld %ld%n", &growth, &counts->texts, &counts->text_chars,
             &counts->ends, &used) != 4)
    return -1;
  const char *p = out.c_str() + used;
  char name[64];
  long count;
  while (sscanf(p, " %63[^=]=%ld%n", name, &count, &used) == 2) {
    counts->starts[name] = count;
    p += used;
  }
  return growth;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc == 5 && strcmp(argv[1], "--memory-child") == 0)
    return memory_child(atoi(argv[2]), strtoul(argv[3], nullptr, 10), atoi(argv[4]) % 3);
  double megabytes = argc > 1 ? atof(argv[1]) : 10.0;
  int rounds = argc > 2 ? atoi(argv[2]) : 5;
  if (megabytes <= 0 || rounds <= 0) {
    fprintf(stderr, "usage: %s [MEGABYTES [ROUNDS]]\n", argv[0]);
    return 2;
  }
  xmlInitParser();
  std::string doc = make_document(static_cast<size_t>(megabytes * 1024 * 1024));
  std::string soup = drop_end_tags(doc);
  printf("speed: document %.1f MB, tag soup %.1f MB, %d rounds\n", doc.size() / 1048576.0,
         soup.size() / 1048576.0, rounds);

  bool same = true;
  struct Input {
    const char *name;
    const std::string *text;
    bool soup;
    std::vector<double> ours_s, sax_s, tree_s, over_sax, over_tree;
  } inputs[] = {{"document", &doc, false, {}, {}, {}, {}, {}},
                {"tag soup", &soup, true, {}, {}, {}, {}, {}}};
  Counts (*const sides[3])(const std::string &) = {run_pagrix, run_sax, run_tree};
  for (int round = 0; round < rounds; round++) {
    for (Input &in : inputs) {
      double t[3] = {0, 0, 0};
      Counts c[3];
      // The order of the three sides turns every round.
      for (int k = 0; k < 3; k++) {
        int side = (round + k) % 3;
        // The C library sorts and gives back what the last side freed
        // before the next starts: otherwise the next side's allocations
        // pay for sorting the other's garbage (after libxml2's tree, three
        // times the time of our parse). Every side starts on a tidy heap.
        malloc_trim(0);
        double start = wall_seconds();
        c[side] = sides[side](*in.text);
        t[side] = wall_seconds() - start;
      }
      for (int side = 1; side < 3; side++) {
        std::string diff = difference(c[0], c[side], in.soup);
        if (!diff.empty()) {
          fprintf(stderr, "pagrix-parse-bench: %s, round %d: gtkpagrix and libxml2 %s differ: %s\n",
                  in.name, round, side == 1 ? "SAX" : "tree", diff.c_str());
          same = false;
        }
      }
      in.ours_s.push_back(t[0]);
      in.sax_s.push_back(t[1]);
      in.tree_s.push_back(t[2]);
      in.over_sax.push_back(t[0] / t[1]);
      in.over_tree.push_back(t[0] / t[2]);
    }
  }
  for (Input &in : inputs) {
    printf("%s\n", in.name);
    print_spread("gtkpagrix seconds", in.ours_s, "%.3f");
    print_spread("libxml2 SAX seconds", in.sax_s, "%.3f");
    print_spread("libxml2 tree seconds", in.tree_s, "%.3f");
    print_spread("gtkpagrix / libxml2 SAX (time)", in.over_sax, "%.2f");
    print_spread("gtkpagrix / libxml2 tree (time)", in.over_tree, "%.2f");
  }
  for (Input &in : inputs) {
    double median = vorla_test::spread_of(in.over_sax).median;
    printf("target: faster than libxml2 without a tree on the %s: %s (median %.2f)\n", in.name,
           median < 1 ? "met" : "missed", median);
  }

  // Each parse runs in a fresh process of its own, which makes its input
  // itself: its peak is then its own, not one that an earlier parse or the
  // heap of this process left.
  printf("memory: the peak of a parse over the process it starts in, against the input\n");
  size_t document_bytes = static_cast<size_t>(megabytes * 1024 * 1024);
  char self[4096];
  ssize_t self_len = readlink("/proc/self/exe", self, sizeof self - 1);
  if (self_len <= 0) {
    perror("pagrix-parse-bench: /proc/self/exe");
    return 1;
  }
  self[self_len] = '\0';
  double worst = 0;
  for (int which = 0; which < kNumMemoryCases; which++) {
    double size = static_cast<double>(memory_input(which, document_bytes).size());
    double growth[3];
    Counts c[3];
    bool ok = true;
    for (int side = 0; side < 3; side++) {
      growth[side] = peak_growth(self, which, document_bytes, side, &c[side]);
      ok = ok && growth[side] >= 0;
    }
    if (!ok) {
      fprintf(stderr, "pagrix-parse-bench: %s: a parse failed\n", kMemoryCases[which]);
      same = false;
      worst = 1e30;
      continue;
    }
    // The documents must give what the speed part checks; libxml2 keeps
    // "<>" as text, so the runs of empty tags are not compared.
    for (int side = 1; side < 3 && which < 3; side++) {
      std::string diff = difference(c[0], c[side], which == 1);
      if (!diff.empty()) {
        fprintf(stderr, "pagrix-parse-bench: memory, %s: gtkpagrix and libxml2 %s differ: %s\n",
                kMemoryCases[which], side == 1 ? "SAX" : "tree", diff.c_str());
        same = false;
      }
    }
    // The object records alone (the size the public header gives them)
    // set a floor under our parser's figure.
    double objects = static_cast<double>(c[0].ends + c[0].texts);
    for (const auto &kv : c[0].starts) objects += static_cast<double>(kv.second);
    printf(
        "  %-22s %5.1f MB: gtkpagrix %5.1fx (its object records alone %5.1fx), libxml2 SAX "
        "%4.1fx, libxml2 tree %4.1fx\n",
        kMemoryCases[which], size / 1048576.0, growth[0] / size,
        objects * sizeof(PagrixObject) / size, growth[1] / size, growth[2] / size);
    worst = std::max(worst, growth[0] / size);
  }
  printf("target: gtkpagrix's memory at most 20x the input on every input: %s (at most %.1fx)\n",
         worst <= 20 ? "met" : "missed", worst);
  xmlCleanupParser();
  return same ? 0 : 1;
}
