/* A C application of the HTML library, built with gtkpagrix.pc alone: it
 * parses a fragment, which the repair completes, and rebuilds its text. */
#include <stdio.h>
#include <string.h>

#include <pagrix-debug.h>
#include <pagrix-parse.h>

int main(void) {
  if (strcmp(HTML_TOKENS[PAGRIX_TAG_P], "p") != 0) return 1;
  PagrixParserSettings settings;
  _PagrixParserSettingsInit(&settings);
  settings.bad_html_warnings = 0;
  PagrixObject *list = _PagrixParseWithSettings(&settings, NULL, "<p>one");
  char *text = _PagrixTextGetString(list);
  int ok = text && strcmp(text, "<body><p>one</p></body>") == 0;
  __wzl_free(text, __FILE__, __LINE__);
  _PagrixFreeObjects(list);
  if (!ok) return 2;
  printf("ok\n");
  return 0;
}
