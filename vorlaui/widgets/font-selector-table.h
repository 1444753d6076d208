// The font selector's logic over plain data: the font table made from a
// list of X font names, the fitting of the other attributes to a chosen
// one, and the font name composed from a choice. No GTK, no X: the
// selector feeds it the server's list, the tests lists of their own.
#ifndef VORLA_FONT_SELECTOR_TABLE_H
#define VORLA_FONT_SELECTOR_TABLE_H

#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <array>
#include <string>
#include <vector>

namespace vorla_fontsel {

constexpr int kAttributes = 5;  // foundry, weight, slant, set width, spacing
// Their XLFD fields, and the family's, counted from the leading dash.
constexpr int kAttributeFields[kAttributes] = {1, 3, 4, 5, 11};
constexpr int kFamilyField = 2;
constexpr int kXlfdDashes = 14;
constexpr char kAny[] = "*";
// An empty field as the table writes it.
constexpr char kEmptyField[] = "(nil)";

using Choice = std::array<int, kAttributes>;  // index into each name array

struct Family {
  std::string name;
  std::array<std::vector<int>, kAttributes> offered;  // per name: 1 if a font has it
  std::vector<Choice> combos;                         // per font, in fontnames order
  std::vector<std::string> fontnames;                 // newest first
};

struct Table {
  std::vector<Family> families;  // sorted byte-wise by name
  // Per attribute: kAny, then the distinct values sorted byte-wise.
  std::array<std::vector<std::string>, kAttributes> names;
};

constexpr int kPixelSizeField = 7;

// Field n (1 to 14) of an XLFD with exactly 14 dashes, as it is.
inline std::string raw_field(const std::string &xlfd, int n) {
  size_t start = 0;
  for (int i = 0; i < n; ++i) start = xlfd.find('-', start) + 1;
  size_t end = xlfd.find('-', start);
  return xlfd.substr(start, end == std::string::npos ? end : end - start);
}

// The same as the table keeps it: kEmptyField for an empty one.
inline std::string field(const std::string &xlfd, int n) {
  std::string f = raw_field(xlfd, n);
  return f.empty() ? kEmptyField : f;
}

inline int index_of(const std::vector<std::string> &names, const std::string &value) {
  auto it = std::find(names.begin(), names.end(), value);
  return it == names.end() ? -1 : int(it - names.begin());
}

// The table of the names with exactly 14 dashes.
inline Table build_table(const std::vector<std::string> &font_names) {
  Table table;
  std::array<std::vector<std::string>, kAttributes> values;
  auto by_name = [](const Family &f, const std::string &name) { return f.name < name; };
  for (const std::string &name : font_names) {
    if (std::count(name.begin(), name.end(), '-') != kXlfdDashes) continue;
    std::string family = field(name, kFamilyField);
    auto it = std::lower_bound(table.families.begin(), table.families.end(), family, by_name);
    if (it == table.families.end() || it->name != family) {
      it = table.families.insert(it, Family{});
      it->name = family;
    }
    it->fontnames.insert(it->fontnames.begin(), name);
    for (int a = 0; a < kAttributes; ++a) {
      std::vector<std::string> &v = values[a];
      std::string value = field(name, kAttributeFields[a]);
      auto pos = std::lower_bound(v.begin(), v.end(), value);
      if (pos == v.end() || *pos != value) v.insert(pos, value);
    }
  }
  for (int a = 0; a < kAttributes; ++a) {
    table.names[a].push_back(kAny);
    table.names[a].insert(table.names[a].end(), values[a].begin(), values[a].end());
  }
  for (Family &f : table.families) {
    for (int a = 0; a < kAttributes; ++a) {
      f.offered[a].assign(table.names[a].size(), 0);
      f.offered[a][0] = 1;
    }
    for (const std::string &name : f.fontnames) {
      Choice c;
      for (int a = 0; a < kAttributes; ++a) {
        c[a] = index_of(table.names[a], field(name, kAttributeFields[a]));
        f.offered[a][c[a]] = 1;
      }
      f.combos.push_back(c);
    }
  }
  return table;
}

// After attribute k was set to chosen[k], the attributes that no font of
// the family has together with it become "*" (index 0): the fonts with
// that value of k are compared with the choice, and the first one that
// agrees in the most attributes ("*" agrees with all) decides. Nothing
// changes when one agrees in all five, or when no font has the value.
// Returns a bit per attribute that was reset.
inline unsigned fit_attributes(const int *const *combos, int combo_count, int k, Choice &chosen) {
  int best = -1, best_count = -1;
  for (int i = 0; i < combo_count; ++i) {
    const int *c = combos[i];
    if (c[k] != chosen[k]) continue;
    int agree = 0;
    for (int a = 0; a < kAttributes; ++a)
      if (chosen[a] == 0 || chosen[a] == c[a]) ++agree;
    if (agree == kAttributes) return 0;
    if (agree > best_count) best = i, best_count = agree;
  }
  if (best < 0) return 0;
  unsigned reset = 0;
  for (int a = 0; a < kAttributes; ++a)
    if (chosen[a] != 0 && chosen[a] != combos[best][a]) {
      chosen[a] = 0;
      reset |= 1u << a;
    }
  return reset;
}

// The size truncated to a whole number, in decimal: what "%d" prints for
// every size an int holds, and the same digits for any larger one.
inline std::string whole_number(double size) {
  char text[320];  // the digits of the largest double
  snprintf(text, sizeof text, "%.0f", std::trunc(size));
  return text;
}

// The text read as an integer, as atoi reads it (leading blanks, a sign,
// the digits up to the first other character; "0" when there are none),
// in decimal: what "%d" prints of it for every integer an int holds, and
// the same digits for any larger one.
inline std::string typed_integer(const char *text) {
  const char *p = text;
  while (isspace(static_cast<unsigned char>(*p))) ++p;
  bool negative = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  while (*p == '0') ++p;
  const char *digits = p;
  while (isdigit(static_cast<unsigned char>(*p))) ++p;
  if (p == digits) return "0";
  return (negative ? "-" : "") + std::string(digits, p);
}

// The font name of a choice: size in pixels (size_type 0) or points (1);
// empty when the size is not above 0, or is no finite number in the unit
// the name writes (pixels, tenths of a point): "inf" is no size. An
// attribute named kEmptyField contributes nothing; the family is used as
// it is.
inline std::string compose_name(const std::string &family,
                                const std::array<std::string, kAttributes> &attributes, double size,
                                int size_type) {
  if (!(size > 0) || !std::isfinite(size_type == 0 ? size : size * 10)) return {};
  std::array<std::string, kAttributes> a = attributes;
  for (std::string &v : a)
    if (v == kEmptyField) v.clear();
  std::string pixels = "*", points = "*";
  if (size_type == 0)
    pixels = whole_number(size);
  else
    points = whole_number(size * 10);
  return "-" + a[0] + "-" + family + "-" + a[1] + "-" + a[2] + "-" + a[3] + "-*-" + pixels + "-" +
         points + "-75-75-" + a[4] + "-*-*-*";
}

}  // namespace vorla_fontsel

#endif
