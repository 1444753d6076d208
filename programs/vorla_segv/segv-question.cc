// The crash dialog's question.

#include "segv-question.h"

#include <libintl.h>
#include <stdlib.h>

#include <string>

#include "vorla-i18n.h"
#include "vorla-utf8-text.h"

namespace vorla_segv {

unsigned long parse_address(const char *text) {
  if (!text) return 0;
  while (g_ascii_isspace(*text)) ++text;
  if (!g_ascii_isdigit(*text)) return 0;
  return strtoul(text, nullptr, 10);
}

gchar *question(const char *app_name, const char *address_text, int pid) {
  // The name comes from the crashed application's command line, in
  // whatever encoding; the label shows UTF-8 only.
  std::string name = app_name ? vorla::utf8_text(app_name) : gettext("(unknown)");
  // A translation that would take other arguments gives way to the original.
  return g_strdup_printf(vorla::translate_format(nullptr,
                                                 "Application \"%s\" has a bug.\n"
                                                 "SIGSEGV received at PC %#lx in PID %d.\n\n\n"
                                                 "Do you want to exit this program?"),
                         name.c_str(), parse_address(address_text), pid);
}

}  // namespace vorla_segv
