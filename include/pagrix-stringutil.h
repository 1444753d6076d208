/* String and attribute utilities of the HTML widget library: case
 * conversion, case-insensitive search, character entities, list numbering
 * and the getters that read a parser object's raw attribute text. */
#ifndef PAGRIX_STRINGUTIL_H
#define PAGRIX_STRINGUTIL_H

#include <glib.h>

#include "vorla-export.h"

VORLA_BEGIN_DECLS

/* Alignment codes returned by the alignment getters. */
enum {
  PAGRIX_ALIGN_NONE = 0,
  PAGRIX_ALIGN_LEFT = 1,
  PAGRIX_ALIGN_CENTER = 2,
  PAGRIX_ALIGN_RIGHT = 3,
  PAGRIX_ALIGN_JUSTIFY = 4,
  PAGRIX_ALIGN_TOP = 9,
  PAGRIX_ALIGN_MIDDLE = 10,
  PAGRIX_ALIGN_BOTTOM = 11,
  PAGRIX_ALIGN_BASELINE = 12
};

/* Table frame codes. */
enum {
  PAGRIX_FRAME_VOID,
  PAGRIX_FRAME_ABOVE,
  PAGRIX_FRAME_BELOW,
  PAGRIX_FRAME_LHS,
  PAGRIX_FRAME_RHS,
  PAGRIX_FRAME_HSIDES,
  PAGRIX_FRAME_VSIDES,
  PAGRIX_FRAME_BOX,
  PAGRIX_FRAME_BORDER
};

/* Table rule codes. */
enum { PAGRIX_RULE_NONE, PAGRIX_RULE_GROUPS, PAGRIX_RULE_ROWS, PAGRIX_RULE_COLS, PAGRIX_RULE_ALL };

/* Maps A to Z onto a to z, every other byte onto itself. */
extern VORLA_EXPORT const unsigned char __my_translation_table[256];

VORLA_EXPORT void my_locase(char *string);
VORLA_EXPORT void my_upcase(char *string);
/* First occurrence of pattern in s ignoring case, or NULL. */
VORLA_EXPORT char *my_strcasestr(const char *s, const char *pattern);

/* Replaces the character entities of string in place. */
VORLA_EXPORT void _PagrixExpandEscapes(char *string, int warn);

/* List numbering; each returns a static buffer that the next call of the
 * same function overwrites. */
VORLA_EXPORT char *ToAsciiLower(int val);
VORLA_EXPORT char *ToAsciiUpper(int val);
VORLA_EXPORT char *ToRomanLower(int val);
VORLA_EXPORT char *ToRomanUpper(int val);

/* Attribute getters over the raw attribute text of a start tag. */
VORLA_EXPORT gboolean _PagrixTagCheck(const char *attributes, const char *tag);
/* Copy of the value or NULL; caller frees. */
VORLA_EXPORT char *_PagrixTagGetValue(const char *attributes, const char *tag);
VORLA_EXPORT int _PagrixTagGetNumber(const char *attributes, const char *tag, int def);
/* As _PagrixTagGetNumber; a value with "%" or "*" comes back negated. */
VORLA_EXPORT int _PagrixTagCheckNumber(const char *attributes, const char *tag, int def);
VORLA_EXPORT gboolean _PagrixTagCheckValue(const char *attributes, const char *tag,
                                           const char *check);
VORLA_EXPORT int _PagrixGetImageAlignment(const char *attributes);
VORLA_EXPORT int _PagrixGetHorizontalAlignment(const char *attributes, int def_align);
VORLA_EXPORT int _PagrixGetVerticalAlignment(const char *attributes, int def_align);
VORLA_EXPORT int _PagrixGetFraming(const char *attributes, int def_frame);
VORLA_EXPORT int _PagrixGetRuling(const char *attributes, int def_rule);

VORLA_END_DECLS

#endif
