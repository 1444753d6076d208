// Paper sizes and units: two fixed tables, and the lookup of the system's
// paper through the environment and the system's paper files.

#include "vorla-paper.h"

#include <math.h>

#include <string>

#include "vorla-check.h"
#include "vorla-guard.h"

struct _VorlaPaper {
  const char *name;
  double width, height;  // points, portrait
  double margin;         // all four sides, points
};

struct _VorlaUnit {
  const char *name;
  double points;  // points in one unit
};

namespace {

constexpr double kInch = 72.0;
constexpr double kMillimetre = 72.0 / 25.4;
// Metric papers keep a centimetre free on each side, the American ones
// half an inch.
constexpr double kMetricMargin = 10 * kMillimetre;
constexpr double kInchMargin = 0.5 * kInch;
// Sizes typed in any unit with one decimal still find their paper: the
// coarsest step, a tenth of an inch, is twice this. A size shown at a
// tie (7.25 inches as 7.2) lies just this far off, give or take the
// rounding of its conversion to points: the slack takes that in.
constexpr double kSizeTolerance = 0.05 * kInch + 1e-9;

constexpr double mm(double v) { return v * kMillimetre; }
constexpr double in(double v) { return v * kInch; }

const VorlaPaper kPapers[] = {
    {"A4", mm(210), mm(297), kMetricMargin},
    {"A3", mm(297), mm(420), kMetricMargin},
    {"A5", mm(148), mm(210), kMetricMargin},
    {"A6", mm(105), mm(148), kMetricMargin},
    {"B4", mm(250), mm(353), kMetricMargin},
    {"B5", mm(176), mm(250), kMetricMargin},
    {"Letter", in(8.5), in(11), kInchMargin},
    {"Legal", in(8.5), in(14), kInchMargin},
    {"Executive", in(7.25), in(10.5), kInchMargin},
    {"Tabloid", in(11), in(17), kInchMargin},
    {"Half-Letter", in(5.5), in(8.5), kInchMargin},
    {"Envelope-DL", mm(110), mm(220), kMetricMargin},
    {"Envelope-C5", mm(162), mm(229), kMetricMargin},
    {"Envelope-10", in(4.125), in(9.5), kInchMargin},
};

const VorlaUnit kUnits[] = {
    {"Millimeters", kMillimetre},
    {"Centimeters", 10 * kMillimetre},
    {"Inches", kInch},
    {"Points", 1.0},
    {"Picas", 12.0},
};

constexpr char kBuiltinPaper[] = "A4";
const char *const kSystemPaperFiles[] = {"/etc/paperconf", "/etc/papersize"};

template <typename Record, size_t N>
GList *name_list(const Record (&table)[N]) {
  GList *names = nullptr;
  for (size_t i = N; i-- > 0;) names = g_list_prepend(names, const_cast<char *>(table[i].name));
  return names;
}

template <typename Record, size_t N>
const Record *find_by_name(const Record (&table)[N], const gchar *name) {
  for (const Record &r : table)
    if (g_ascii_strcasecmp(r.name, name) == 0) return &r;
  return nullptr;
}

// The paper name a paper file holds: its first word outside comment
// lines; empty when there is none or the file cannot be read.
std::string name_in_file(const char *path) {
  gchar *contents = nullptr;
  if (!g_file_get_contents(path, &contents, nullptr, nullptr)) return {};
  std::string name;
  gchar **lines = g_strsplit(contents, "\n", -1);
  for (gchar **line = lines; *line && name.empty(); ++line) {
    const char *p = *line;
    while (g_ascii_isspace(*p)) ++p;
    if (*p == '#') continue;
    const char *end = p;
    while (*end && !g_ascii_isspace(*end)) ++end;
    name.assign(p, end);
  }
  g_strfreev(lines);
  g_free(contents);
  return name;
}

const VorlaPaper *paper_in_file(const char *path) {
  std::string name = name_in_file(path);
  return name.empty() ? nullptr : vorla_paper_find_by_name(name.c_str());
}

// A variable that holds a paper's name or the name of a file holding one;
// which of the two it is tried first is the variable's usual meaning.
const VorlaPaper *paper_of_variable(const char *variable, bool file_first) {
  const gchar *value = g_getenv(variable);
  if (!value || !*value) return nullptr;
  const VorlaPaper *as_name = vorla_paper_find_by_name(value);
  if (as_name && !file_first) return as_name;
  const VorlaPaper *in_file =
      g_file_test(value, G_FILE_TEST_IS_REGULAR) ? paper_in_file(value) : nullptr;
  return in_file ? in_file : as_name;
}

}  // namespace

GList *vorla_paper_name_list(void) {
  static GList *names = name_list(kPapers);
  return names;
}

const gchar *vorla_paper_default_name(void) try {
  const VorlaPaper *paper = paper_of_variable("PAPERCONF", false);
  if (!paper) paper = paper_of_variable("PAPERSIZE", true);
  for (const char *file : kSystemPaperFiles)
    if (!paper) paper = paper_in_file(file);
  if (!paper) paper = vorla_paper_find_by_name(kBuiltinPaper);
  return paper ? paper->name : nullptr;
} catch (...) {
  return vorla::caught(__func__, nullptr);
}

const VorlaPaper *vorla_paper_find_by_name(const gchar *name) {
  vorla_return_val_if_fail(name != NULL, NULL);
  return find_by_name(kPapers, name);
}

const VorlaPaper *vorla_paper_find_by_size(gdouble width, gdouble height) {
  const VorlaPaper *best = nullptr;
  double best_distance = 0;
  for (const VorlaPaper &p : kPapers) {
    double dw = fabs(p.width - width), dh = fabs(p.height - height);
    // Written so that a size that is not a number (NaN) matches no paper.
    if (!(dw <= kSizeTolerance && dh <= kSizeTolerance)) continue;
    if (!best || dw + dh < best_distance) best = &p, best_distance = dw + dh;
  }
  return best;
}

const gchar *vorla_paper_get_name(const VorlaPaper *paper) {
  vorla_return_val_if_fail(paper != NULL, NULL);
  return paper->name;
}

gdouble vorla_paper_width(const VorlaPaper *paper) {
  vorla_return_val_if_fail(paper != NULL, 0.0);
  return paper->width;
}

gdouble vorla_paper_height(const VorlaPaper *paper) {
  vorla_return_val_if_fail(paper != NULL, 0.0);
  return paper->height;
}

gdouble vorla_paper_left_margin(const VorlaPaper *paper) {
  vorla_return_val_if_fail(paper != NULL, 0.0);
  return paper->margin;
}

gdouble vorla_paper_right_margin(const VorlaPaper *paper) {
  vorla_return_val_if_fail(paper != NULL, 0.0);
  return paper->margin;
}

gdouble vorla_paper_top_margin(const VorlaPaper *paper) {
  vorla_return_val_if_fail(paper != NULL, 0.0);
  return paper->margin;
}

gdouble vorla_paper_bottom_margin(const VorlaPaper *paper) {
  vorla_return_val_if_fail(paper != NULL, 0.0);
  return paper->margin;
}

GList *vorla_unit_name_list(void) {
  static GList *names = name_list(kUnits);
  return names;
}

const VorlaUnit *vorla_unit_find_by_name(const gchar *name) {
  vorla_return_val_if_fail(name != NULL, NULL);
  return find_by_name(kUnits, name);
}

gdouble vorla_paper_points_to_unit(const VorlaUnit *unit, gdouble points) {
  vorla_return_val_if_fail(unit != NULL, 0.0);
  return points / unit->points;
}

gdouble vorla_paper_unit_to_points(const VorlaUnit *unit, gdouble value) {
  vorla_return_val_if_fail(unit != NULL, 0.0);
  return value * unit->points;
}
