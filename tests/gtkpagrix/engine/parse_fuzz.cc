// Fuzz target for the parser. The first byte picks the mime type and the
// settings; the rest is the document. Every object's attributes and text go
// through the attribute getters and the entity expansion, and the list is
// regenerated and parsed again.

#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "pagrix-debug.h"
#include "pagrix-parse.h"
#include "pagrix-stringutil.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size == 0) return 0;
  static const char *const mime_types[] = {"text/html", "text/html-perfect", "text/plain",
                                           "image/gif"};
  uint8_t flags = data[0];
  std::string text(reinterpret_cast<const char *>(data + 1), size - 1);
  text = text.c_str();  // the parser reads a C string

  PagrixParserSettings settings;
  _PagrixParserSettingsInit(&settings);
  settings.mime_type = mime_types[flags & 3];
  settings.strict_checking = (flags >> 2) & 1;
  settings.string_direction = !((flags >> 3) & 1);
  settings.bad_html_warnings = (flags & 0x10) ? 0x7f : 0;

  PagrixObject *objects = _PagrixParseWithSettings(&settings, nullptr, text.c_str());
  for (PagrixObject *obj = objects; obj; obj = obj->next) {
    if (obj->attributes) {
      char *v = _PagrixTagGetValue(obj->attributes, "src");
      free(v);
      (void)_PagrixTagCheckNumber(obj->attributes, "width", 0);
      (void)_PagrixGetHorizontalAlignment(obj->attributes, 0);
      (void)_PagrixTagCheck(obj->attributes, "noshade");
    }
    if (obj->id == PAGRIX_TAG_TEXT && obj->element) {
      std::string copy = obj->element;
      _PagrixExpandEscapes(&copy[0], 0);
      (void)ToRomanUpper((int)copy.size() * 977);
    }
  }
  char *again = _PagrixTextGetString(objects);
  (void)_PagrixObjectsMaxLineLength(objects, 1280);
  settings.mime_type = "text/html";
  objects = _PagrixParseWithSettings(&settings, objects, again);
  free(again);
  _PagrixFreeObjects(objects);
  return 0;
}
