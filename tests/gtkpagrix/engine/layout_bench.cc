// Layout benchmark: a generated document of paragraphs, headings, lists,
// bold words and links, laid out for a widget 800 pixels wide and then
// again for 600, by the HTML widget (parse, format, layout; then layout
// alone) and by litehtml (document from the string, render; then render
// alone) through a container that measures text with the same X core
// fonts, on a private X server at 100 dots per inch. The two run in
// alternating rounds in one process; each round's ratio of litehtml's time
// to ours is printed as median, minimum and maximum, in wall and CPU time.
// Both must have laid out the same words in about the same lines, or the
// program fails.
//
// Usage: pagrix-layout-bench [megabytes] [rounds]

#include <litehtml/litehtml.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

#include <X11/Xlib.h>
#include <gdk/gdkx.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "gtk-pagrix.h"
#include "pagrix-fonts.h"
#include "pagrix-format.h"
#include "pagrix-layout.h"
#include "private-x-server.h"

namespace {

// The widget's text column for an allocation of width pixels: from the
// left margin to the work width, which leaves room for the scrollbar.
const int kMargin = 20, kScrollbar = 16;
// The right margin is as wide as the left one. Of 800 pixels 800 - 20 - 16 - 20 = 744 are left for
// text, of 600 pixels 544. Both sides must break their lines at this same width for the line
// counts to agree.
int text_width(int width) { return width - kMargin - kScrollbar - kMargin; }

std::string make_document(size_t bytes) {
  // A fixed seed gives the same document on each run of one build, so results can be set against
  // each other. An extra or reordered rng() call changes the whole text.
  std::mt19937 rng(17);
  static const char *const words[] = {"garden", "seed",   "winter", "sowing",  "compost",
                                      "bean",   "row",    "frost",  "harvest", "soil",
                                      "spade",  "potato", "a",      "the",     "of"};
  auto word = [&] { return std::string(words[rng() % 15]); };
  // Appends n pieces, not n words: of twelve draws one makes a bold word, one a link of two words,
  // and the rest a plain word. Each piece ends in a space, so no two words are glued and both
  // sides can count them alike.
  auto text = [&](int n) {
    std::string s;
    for (int i = 0; i < n; i++) {
      switch (rng() % 12) {
        case 0: s += "<b>" + word() + "</b> "; break;
        case 1: s += "<a href=\"#" + word() + "\">" + word() + " " + word() + "</a> "; break;
        default: s += word() + " "; break;
      }
    }
    return s;
  };
  std::string out = "<html><head><title>Benchmark</title></head><body>\n";
  // The size is tested before a block is added, so the document ends up somewhat larger than
  // asked; main takes its rates from the real size.
  while (out.size() < bytes) {
    switch (rng() % 8) {
      case 0: out += "<h2>" + text(3) + "</h2>\n"; break;
      case 1:
        out += "<ul>";
        for (int i = 0; i < 3; i++) out += "<li>" + text(8 + int(rng() % 20)) + "</li>";
        out += "</ul>\n";
        break;
      // Between 20 and 99 pieces, enough for paragraphs that wrap at either width.
      default: out += "<p>" + text(20 + int(rng() % 80)) + "</p>\n"; break;
    }
  }
  return out + "</body></html>\n";
}

// What a layout gave: its words and its lines (distinct baselines).
struct Result {
  long words = 0, lines = 0;
};

double now_wall() {
  // The clock is monotonic with an arbitrary start, so a single value means nothing; timed() uses
  // the difference of two.
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
double now_cpu() {
  timespec t;
  // Counts the processor time of this process alone. Time spent waiting, as for a reply from the X
  // server, shows in the wall time but not here.
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + t.tv_nsec * 1e-9;
}

struct Times {
  double wall = 0, cpu = 0;
};

template <class F>
Times timed(F f) {
  double w = now_wall(), c = now_cpu();
  f();
  // Runs f once and gives seconds. Whatever must stay out of the measurement, such as freeing a
  // document, has to happen outside f.
  return {now_wall() - w, now_cpu() - c};
}

/* ----------------------------------------------------------- gtkpagrix */

class Pagrix {
 public:
  Pagrix() {
    widget_ = gtk_pagrix_new();
    // Takes over the floating reference, so the object outlives gtk_widget_destroy in the
    // destructor and goes with the unref after it.
    g_object_ref_sink(widget_);
    html_ = GTK_PAGRIX(widget_);
    html_->bad_html_warnings = 0;
    // Must be set before list_indent() is called, which reads the font's metrics.
    html_->default_font = _PagrixSelectFontCache(html_, TRUE);
  }
  ~Pagrix() {
    gtk_widget_destroy(widget_);
    g_object_unref(widget_);
  }
  void load(const std::string &doc, int width) {
    // The parser is handed the present element list and returns the one to keep, so its result
    // must be stored back before formatting.
    html_->elements = _PagrixparseHTML(html_, html_->elements, doc.c_str(), nullptr);
    _PagrixFormatObjects(html_, html_);
    relayout(width);
  }
  void relayout(int width) {
    // work_width is the x of the right edge, not the length of a line: for 800 it is 764, and text
    // from the margin at 20 up to there has the 744 pixels of text_width(800). Parsing and
    // formatting are not repeated, so a document must be loaded first.
    html_->work_width = guint16(width - kMargin - kScrollbar);
    _PagrixComputeLayout(html_);
  }
  void unload() {
    // The same two steps as in load, without a text. Formatting has to run again because result()
    // walks the formatted list, not the parsed one.
    html_->elements = _PagrixparseHTML(html_, html_->elements, nullptr, nullptr);
    _PagrixFormatObjects(html_, html_);
  }
  Result result() const {
    Result r;
    std::set<int> baselines;
    for (PagrixObjectElement *el = html_->formatted; el; el = el->next)
      for (int i = 0; i < el->n_words; i++) {
        const PagrixLayoutWord &w = el->words[i];
        // Words of other types and empty ones have no counterpart in litehtml's count and would
        // make the totals differ.
        if (w.type != PAGRIX_WORD_TEXT || w.len == 0) continue;
        r.words++;
        // The set keeps one entry per y, so the words of a line count as one line, and so would
        // two lines that happened to share a baseline.
        baselines.insert(w.y);
      }
    r.lines = long(baselines.size());
    return r;
  }
  // The indent of a list item: three of the widest characters.
  int list_indent() const {
    auto *x = static_cast<XFontStruct *>(gdk_x11_font_get_xfont(html_->default_font->gdk_font));
    return 3 * x->max_bounds.width;
  }

 private:
  GtkWidget *widget_;
  GtkPagrix *html_;
};

/* ------------------------------------------------------------ litehtml */

// Fonts are the X core fonts the widget uses: Adobe Times at 100 dots per
// inch, named by pixel size.
class XFontsContainer : public litehtml::document_container {
 public:
  explicit XFontsContainer(Display *display) : display_(display) {}

  // The XFontStruct pointer itself serves as litehtml's font handle; text_width and delete_font
  // cast it back. The family name and the decoration are ignored. Size 25 with weight 700 asks for
  // "-adobe-times-bold-r-normal--25-*-100-100-p-*-iso8859-1"; a name the server does not have
  // falls back to "fixed".
  litehtml::uint_ptr create_font(const litehtml::tchar_t *, int size, int weight,
                                 litehtml::font_style italic, unsigned int,
                                 litehtml::font_metrics *fm) override {
    char name[160];
    g_snprintf(name, sizeof name, "-adobe-times-%s-%s-normal--%d-*-100-100-p-*-iso8859-1",
               weight >= 600 ? "bold" : "medium", italic == litehtml::fontStyleItalic ? "i" : "r",
               size);
    XFontStruct *f = XLoadQueryFont(display_, name);
    if (!f) f = XLoadQueryFont(display_, "fixed");
    if (fm) {
      fm->ascent = f->ascent;
      fm->descent = f->descent;
      fm->height = f->ascent + f->descent;
      fm->x_height = f->ascent / 2;
      fm->draw_spaces = false;
    }
    return reinterpret_cast<litehtml::uint_ptr>(f);
  }
  void delete_font(litehtml::uint_ptr font) override {
    XFreeFont(display_, reinterpret_cast<XFontStruct *>(font));
  }
  int text_width(const litehtml::tchar_t *text, litehtml::uint_ptr font) override {
    // XTextWidth adds up widths already held by the client, so measuring a word needs no round
    // trip to the server. It counts bytes as characters, which suits the plain ASCII text of
    // make_document.
    return XTextWidth(reinterpret_cast<XFontStruct *>(font), text, int(strlen(text)));
  }
  // Multiplies before dividing and drops the fraction: 18 points give 25 pixels, but 14 give 19,
  // from 19.4. The style sheet states its sizes in pixels and so does not depend on this rounding.
  int pt_to_px(int pt) const override { return pt * 100 / 72; }
  int get_default_font_size() const override { return 20; }
  const litehtml::tchar_t *get_default_font_name() const override { return "times"; }
  void get_client_rect(litehtml::position &client) const override {
    client = litehtml::position(0, 0, client_width, 600);
  }
  void get_media_features(litehtml::media_features &media) const override {
    media.type = litehtml::media_type_screen;
    media.width = media.device_width = client_width;
    media.height = media.device_height = 600;
    media.color = 8;
    media.resolution = 100;
  }
  void get_language(litehtml::tstring &language, litehtml::tstring &culture) const override {
    language = "en";
    culture = "";
  }
  // Nothing is drawn or loaded.
  void draw_text(litehtml::uint_ptr, const litehtml::tchar_t *, litehtml::uint_ptr,
                 litehtml::web_color, const litehtml::position &) override {}
  void draw_list_marker(litehtml::uint_ptr, const litehtml::list_marker &) override {}
  void load_image(const litehtml::tchar_t *, const litehtml::tchar_t *, bool) override {}
  void get_image_size(const litehtml::tchar_t *, const litehtml::tchar_t *,
                      litehtml::size &sz) override {
    sz.width = sz.height = 0;
  }
  void draw_background(litehtml::uint_ptr, const litehtml::background_paint &) override {}
  void draw_borders(litehtml::uint_ptr, const litehtml::borders &, const litehtml::position &,
                    bool) override {}
  void set_caption(const litehtml::tchar_t *) override {}
  void set_base_url(const litehtml::tchar_t *) override {}
  void link(const std::shared_ptr<litehtml::document> &, const litehtml::element::ptr &) override {}
  void on_anchor_click(const litehtml::tchar_t *, const litehtml::element::ptr &) override {}
  void set_cursor(const litehtml::tchar_t *) override {}
  void transform_text(litehtml::tstring &, litehtml::text_transform) override {}
  void import_css(litehtml::tstring &, const litehtml::tstring &, litehtml::tstring &) override {}
  void set_clip(const litehtml::position &, const litehtml::border_radiuses &, bool,
                bool) override {}
  void del_clip() override {}
  std::shared_ptr<litehtml::element> create_element(
      const litehtml::tchar_t *, const litehtml::string_map &,
      const std::shared_ptr<litehtml::document> &) override {
    // Null leaves the tag to litehtml, which then makes its own element for it.
    return nullptr;
  }

  // The whole width of the widget, not its text column; Lite::relayout sets it before rendering.
  int client_width = 800;

 private:
  Display *display_;
};

// The user agent's style sheet: the widget's sizes (text 14 points, bold
// words 12, second headings 18, at 100 dots per inch) and its list indent.
std::string master_css(int list_indent) {
  // Elements not named here, such as links, stay inline. The size of b is absolute, so a bold word
  // in a heading drops from 25 to 17 pixels too. Hiding the head keeps the title out of both the
  // layout and the word count.
  return "html, body, p, h2, ul, li {display: block}\n"
         "head, title, style, script {display: none}\n"
         "body {margin: 0; font-family: times; font-size: 20px}\n"
         "p {margin: 20px 0}\n"
         "h2 {font-size: 25px; font-weight: bold; margin: 20px 0}\n"
         "b {font-weight: bold; font-size: 17px}\n"
         "ul {margin: 20px 0; padding-left: " +
         std::to_string(list_indent) +
         "px}\n"
         "li {display: list-item; list-style-type: disc}\n";
}

class Lite {
 public:
  Lite(Display *display, int list_indent) : container_(display) {
    // The sheet is parsed once and the context reused for each document, so this cost is in no
    // measured time.
    context_.load_master_stylesheet(master_css(list_indent).c_str());
  }
  void load(const std::string &doc, int width) {
    // Frees the old document before the new one is built; the assignment alone would hold both for
    // a while.
    doc_.reset();
    doc_ = litehtml::document::createFromString(doc.c_str(), &container_, &context_);
    relayout(width);
  }
  void relayout(int width) {
    container_.client_width = width;
    // render gets the text column, 744 for 800, and starts at x 0, as the sheet gives the body no
    // margin. It needs a loaded document.
    doc_->render(text_width(width));
  }
  void unload() { doc_.reset(); }
  Result result() const {
    Result r;
    std::set<int> baselines;
    count(doc_->root(), &r, &baselines);
    r.lines = long(baselines.size());
    return r;
  }

 private:
  // Walks the tree down to its leaves, where litehtml keeps one text element per word, and skips
  // white space. Text with a '<' is not counted; the generated words contain none, so no word is
  // lost by it.
  static void count(const litehtml::element::ptr &el, Result *r, std::set<int> *baselines) {
    if (el->get_display() == litehtml::display_none) return;  // the head
    size_t n = el->get_children_count();
    if (n == 0 && !el->is_white_space() && !el->is_space()) {
      litehtml::tstring text;
      el->get_text(text);
      if (!text.empty() && text.find('<') == litehtml::tstring::npos) {
        litehtml::font_metrics fm;
        el->get_font(&fm);
        litehtml::position p = el->get_placement();
        r->words++;
        // The bottom of the word's box less the font's descent is its baseline: a box at y 40, 22
        // high, with a descent of 5 gives 57. Taking the top instead would split a line holding
        // both bold and plain words, whose heights differ.
        baselines->insert(p.y + p.height - fm.descent);
      }
      return;
    }
    for (size_t i = 0; i < n; i++) count(el->get_child(int(i)), r, baselines);
  }

  // The order of these members matters: they are destroyed from the last to the first, and the
  // document hands its fonts back to the container as it goes.
  XFontsContainer container_;
  litehtml::context context_;
  litehtml::document::ptr doc_;
};

/* ------------------------------------------------------------ statistics */

struct Ratios {
  std::vector<double> v;
  // Above 1 means litehtml took longer.
  void add(double ours, double theirs) { v.push_back(theirs / ours); }
  void print(const char *what) {
    // Sorts in place, so the order of the rounds is lost. At least one ratio must have been added.
    // With an even count the upper of the two middle values is taken: 1.1, 1.2, 1.4, 1.5 give 1.4.
    std::sort(v.begin(), v.end());
    printf("  %-34s median %5.2fx  min %5.2fx  max %5.2fx\n", what, v[v.size() / 2], v.front(),
           v.back());
  }
};

// Works on a copy, so the caller's list keeps its order; the list must not be empty.
double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

bool comparable(const char *when, const Result &ours, const Result &theirs) {
  printf("%s: gtkpagrix %ld words in %ld lines, litehtml %ld words in %ld lines\n", when,
         ours.words, ours.lines, theirs.words, theirs.lines);
  // Relative to litehtml's lines, with at least 1 as divisor so that an empty layout does not
  // divide by zero. Against 1000 lines, 1020 still pass and 1021 fail, while the word counts must
  // be equal.
  double diff = std::abs(double(ours.lines - theirs.lines)) / double(std::max(1L, theirs.lines));
  if (ours.words != theirs.words || diff > 0.02) {
    fprintf(stderr, "%s: the two layouts differ\n", when);
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char **argv) {
  double megabytes = argc > 1 ? atof(argv[1]) : 10.0;
  int rounds = argc > 2 ? atoi(argv[2]) : 5;
  // Arguments that are not numbers read as 0 and end here too. The exit status is 2 for bad usage
  // and 1 when the layouts differ.
  if (megabytes <= 0 || rounds <= 0) {
    fprintf(stderr, "usage: %s [megabytes] [rounds]\n", argv[0]);
    return 2;
  }
  // Must come before the widget is made; litehtml's container then loads its fonts over the same
  // connection.
  GdkDisplay *gdk_display = vorla_test::use_x_server(100, 24);
  Display *display = gdk_x11_display_get_xdisplay(gdk_display);
  std::string doc = make_document(size_t(megabytes * 1024 * 1024));
  double mb = double(doc.size()) / (1024.0 * 1024.0);
  printf("document %.1f MB; widths 800 and 600 (text columns %d and %d pixels); %d rounds\n", mb,
         text_width(800), text_width(600), rounds);

  Pagrix pagrix;
  // Built after the widget, whose measured list indent goes into the style sheet.
  Lite lite(display, pagrix.list_indent());
  Ratios full_wall, full_cpu, re_wall, re_cpu;
  std::vector<double> our_full, their_full, our_re, their_re;
  for (int round = 0; round < rounds; round++) {
    // of and tf take the first layout at 800, orl and trl the layout alone at 600.
    Times of, orl, tf, trl;
    // Each side works without the other's document in memory, but in
    // the first round, whose results are compared.
    auto ours = [&] {
      of = timed([&] { pagrix.load(doc, 800); });
      orl = timed([&] { pagrix.relayout(600); });
      // Outside timed(), so freeing the document is not counted.
      if (round) pagrix.unload();
    };
    auto theirs = [&] {
      tf = timed([&] { lite.load(doc, 800); });
      trl = timed([&] { lite.relayout(600); });
      if (round) lite.unload();
    };
    // Alternate which side goes first.
    if (round % 2) {
      // Even rounds start with the widget, odd ones with litehtml, so that going first or second
      // does not favour one side throughout.
      theirs();
      ours();
    } else {
      ours();
      theirs();
    }
    if (round == 0) {
      // Both sides still stand at 600 after their timed runs, so that width is compared first. The
      // layouts at 800 that follow are made for the comparison and are not timed.
      if (!comparable("at 600", pagrix.result(), lite.result())) return 1;
      pagrix.relayout(800);
      lite.relayout(800);
      if (!comparable("at 800", pagrix.result(), lite.result())) return 1;
    }
    // Drops the documents kept in the first round; in later rounds both are already unloaded and
    // this changes nothing.
    pagrix.unload();
    lite.unload();
    // Ratios pair the two times of the same round, so a slow spell of the machine that covers both
    // largely cancels out.
    full_wall.add(of.wall, tf.wall);
    full_cpu.add(of.cpu, tf.cpu);
    re_wall.add(orl.wall, trl.wall);
    re_cpu.add(orl.cpu, trl.cpu);
    our_full.push_back(of.wall);
    their_full.push_back(tf.wall);
    our_re.push_back(orl.wall);
    their_re.push_back(trl.wall);
    printf("round %d: gtkpagrix %.3f s + %.3f s, litehtml %.3f s + %.3f s\n", round + 1, of.wall,
           orl.wall, tf.wall, trl.wall);
  }
  // Rates use the median wall time: 10 MB in 0.5 s are 20 MB/s, or 1000 * 0.5 / 10 = 50 ms per MB.
  printf("gtkpagrix: parse+format+layout %.1f MB/s; re-layout %.1f MB/s, %.1f ms per MB\n",
         mb / median(our_full), mb / median(our_re), 1000 * median(our_re) / mb);
  printf("litehtml:  parse+render        %.1f MB/s; re-render %.1f MB/s, %.1f ms per MB\n",
         mb / median(their_full), mb / median(their_re), 1000 * median(their_re) / mb);
  printf("litehtml's time over gtkpagrix's (above 1: gtkpagrix is faster):\n");
  full_wall.print("first layout, wall");
  full_cpu.print("first layout, CPU");
  re_wall.print("re-layout at 600, wall");
  re_cpu.print("re-layout at 600, CPU");
  return 0;
}
