/* String and attribute utilities of the HTML widget library: case
 * conversion, case-insensitive search, character entities, list numbering
 * and the getters that read a parser object's raw attribute text. */
#ifndef PAGRIX_STRINGUTIL_H
#define PAGRIX_STRINGUTIL_H

#include <glib.h>

#include "pagrix-export.h"

PAGRIX_BEGIN_DECLS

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
extern PAGRIX_EXPORT const unsigned char __my_translation_table[256];

PAGRIX_EXPORT void my_locase(char *string);
PAGRIX_EXPORT void my_upcase(char *string);
/* First occurrence of pattern in s ignoring case, or NULL. */
PAGRIX_EXPORT char *my_strcasestr(const char *s, const char *pattern);

/* Replaces the character entities of string in place. */
PAGRIX_EXPORT void _PagrixExpandEscapes(char *string, int warn);

/* List numbering; each returns a static buffer that the next call of the
 * same function overwrites. */
PAGRIX_EXPORT char *ToAsciiLower(int val);
PAGRIX_EXPORT char *ToAsciiUpper(int val);
PAGRIX_EXPORT char *ToRomanLower(int val);
PAGRIX_EXPORT char *ToRomanUpper(int val);

/* Attribute getters over the raw attribute text of a start tag. */
PAGRIX_EXPORT gboolean _PagrixTagCheck(const char *attributes, const char *tag);
/* Copy of the value or NULL; caller frees. */
PAGRIX_EXPORT char *_PagrixTagGetValue(const char *attributes, const char *tag);
PAGRIX_EXPORT int _PagrixTagGetNumber(const char *attributes, const char *tag, int def);
/* As _PagrixTagGetNumber; a value with "%" or "*" comes back negated. */
PAGRIX_EXPORT int _PagrixTagCheckNumber(const char *attributes, const char *tag, int def);
PAGRIX_EXPORT gboolean _PagrixTagCheckValue(const char *attributes, const char *tag,
                                            const char *check);
PAGRIX_EXPORT int _PagrixGetImageAlignment(const char *attributes);
PAGRIX_EXPORT int _PagrixGetHorizontalAlignment(const char *attributes, int def_align);
PAGRIX_EXPORT int _PagrixGetVerticalAlignment(const char *attributes, int def_align);
PAGRIX_EXPORT int _PagrixGetFraming(const char *attributes, int def_frame);
PAGRIX_EXPORT int _PagrixGetRuling(const char *attributes, int def_rule);

PAGRIX_END_DECLS

#endif
