// The crash dialog's question, apart from the dialog: the faulting
// address as the crashed application passes it, and the text shown.
#ifndef VORLA_SEGV_QUESTION_H
#define VORLA_SEGV_QUESTION_H

#include <glib.h>

namespace vorla_segv {

// The address argument: a decimal number; 0 when it is missing or does not
// begin with a digit.
unsigned long parse_address(const char *text);

// The translated question for the application (NULL when the argument is
// missing; in UTF-8 whatever its encoding), the address argument and the
// crashed process's id; caller frees with g_free.
gchar *question(const char *app_name, const char *address_text, int pid);

}  // namespace vorla_segv

#endif
