/* Preloaded into the daemon by its tests: the system-log calls append one
 * line per message to the file named by VORLA_TEST_SYSLOG, as
 * "<priority>|<identity>|<message>", a newline in the message written as
 * the two characters "\n". */
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <syslog.h>
#include <unistd.h>

static char identity[64];

void openlog(const char *ident, int option, int facility) {
  (void)option;
  (void)facility;
  snprintf(identity, sizeof identity, "%s", ident ? ident : "");
}

void closelog(void) {}

void vsyslog(int priority, const char *format, va_list args) {
  const char *path = getenv("VORLA_TEST_SYSLOG");
  if (!path) return;
  char message[1024];
  vsnprintf(message, sizeof message, format, args);
  FILE *f = fopen(path, "a");
  if (!f) return;
  fprintf(f, "%d|%s|", LOG_PRI(priority), identity);
  for (const char *p = message; *p; ++p) {
    if (*p == '\n')
      fputs("\\n", f);
    else
      fputc(*p, f);
  }
  fputc('\n', f);
  fclose(f);
}

void syslog(int priority, const char *format, ...) {
  va_list args;
  va_start(args, format);
  vsyslog(priority, format, args);
  va_end(args);
}

/* The forms that fortified builds call. */
void __vsyslog_chk(int priority, int flag, const char *format, va_list args) {
  (void)flag;
  vsyslog(priority, format, args);
}

void __syslog_chk(int priority, int flag, const char *format, ...) {
  (void)flag;
  va_list args;
  va_start(args, format);
  vsyslog(priority, format, args);
  va_end(args);
}
