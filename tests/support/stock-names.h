// The names of the stock table as the public header lists them (its
// VORLA_STOCK_PIXMAP_, VORLA_STOCK_BUTTON_ and VORLA_STOCK_MENU_ macros),
// read from the header itself so that a test covers every name.
#ifndef VORLA_STOCK_NAMES_H
#define VORLA_STOCK_NAMES_H

#include <regex>
#include <string>
#include <vector>

#include "test-support.h"

namespace vorla_test {

inline std::vector<std::string> stock_names() {
  const std::string header = read_file(VORLA_SOURCE_DIR "/include/vorlaui/vorla-stock.h");
  static const std::regex define("#define VORLA_STOCK_(PIXMAP|BUTTON|MENU)_(\\w+) \"([^\"]*)\"");
  std::vector<std::string> names;
  for (auto it = std::sregex_iterator(header.begin(), header.end(), define);
       it != std::sregex_iterator(); ++it) {
    const std::string kind = (*it)[2];
    // The subtypes share the prefix but name no image.
    if (kind == "REGULAR" || kind == "DISABLED" || kind == "FOCUSED") continue;
    names.push_back((*it)[3]);
  }
  return names;
}

}  // namespace vorla_test

#endif
