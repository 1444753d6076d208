/* MIME types by content: the rules of the MIME-magic file and their
 * compiled form.
 *
 * The rules file is text, one rule a line; blank lines and lines whose
 * first non-blank character is "#" are skipped. A rule has four or five
 * fields separated by blanks or tabs:
 *
 *   offset[:last]  type  value  [&mask]  mime/type
 *
 * offset is where the value is looked for (decimal, or hexadecimal after
 * "0x"); with ":last" every offset from offset to last is tried. type is
 * one of byte, short, long (the machine's byte order), beshort, belong,
 * leshort, lelong (big- or little-endian) or string. A number (decimal,
 * "0x" hexadecimal, or octal after a leading "0") must fit its type; a
 * string is taken byte for byte, with \\, "\ " (a blank), \t, \n, \r, \xHH
 * and \NNN (octal) as escapes. The optional mask has the form of the value
 * after a "&" (for a string, as many bytes as the value) and is ANDed with
 * the file's bytes before they are compared. The first rule that matches a
 * file gives its type.
 *
 * The compiled form ("<rules file>.dat", written by vorla-gen-mimedb) is
 * the parsed records one after another, VORLA_MAGIC_RECORD_SIZE bytes
 * each, in the machine's byte order. */
#ifndef VORLA_MAGIC_H
#define VORLA_MAGIC_H

#include <glib.h>
#include <stddef.h>
#include "vorla-export.h"

VORLA_BEGIN_DECLS

#define VORLA_MAGIC_RECORD_SIZE 120
#define VORLA_MAGIC_MAX_VALUE 32 /* bytes of a value or mask */
#define VORLA_MAGIC_MAX_TYPE 40  /* bytes of a MIME type with its NUL */
#define VORLA_MAGIC_MAX_OFFSET 1048575
#define VORLA_MAGIC_MAX_RANGE 4096 /* offsets tried by one rule */

/* The value's type as the rules file named it. Numbers are kept as the
 * bytes a file holds them in, so every type matches the same way. */
typedef enum {
  VORLA_MAGIC_BYTE = 1,
  VORLA_MAGIC_SHORT,
  VORLA_MAGIC_LONG,
  VORLA_MAGIC_BESHORT,
  VORLA_MAGIC_BELONG,
  VORLA_MAGIC_LESHORT,
  VORLA_MAGIC_LELONG,
  VORLA_MAGIC_STRING
} VorlaMagicType;

/* One rule; exactly VORLA_MAGIC_RECORD_SIZE bytes, no pointers. */
typedef struct {
  guint32 offset;     /* first offset tried */
  guint32 last;       /* last offset tried (>= offset) */
  guint16 type;       /* a VorlaMagicType */
  guint16 length;     /* bytes of value (and mask) used, 1 to 32 */
  guint8 has_mask;    /* mask applies */
  guint8 reserved[3]; /* 0 */
  guint8 value[VORLA_MAGIC_MAX_VALUE];
  guint8 mask[VORLA_MAGIC_MAX_VALUE];
  char mime_type[VORLA_MAGIC_MAX_TYPE]; /* NUL-terminated */
} VorlaMagicEntry;

/* Parses a rules file. Returns the rules in the file's order and stores
 * their number in *nents; the array is freed with g_free. A line that is
 * not a rule is skipped with a warning naming the file and the line. A
 * file that cannot be read, or holds no rule, gives NULL and 0. */
VORLA_EXPORT VorlaMagicEntry *vorla_magic_parse(const char *filename, int *nents);

/* The MIME type of the first of the rules that matches the data (the first
 * len bytes of a file), or NULL. The string belongs to the rules. */
VORLA_EXPORT const char *vorla_magic_match(const VorlaMagicEntry *entries, int nents,
                                           const guint8 *data, size_t len);

/* The MIME type of a file by its content, from the installed rules: the
 * compiled "mime-magic.dat" when there is one, else the rules file
 * "mime-magic" (both found with vorla_config_file, read once per
 * process). NULL when no rule matches or the file cannot be read. The
 * string belongs to the library. */
VORLA_EXPORT const char *vorla_mime_type_from_magic(const char *filename);

VORLA_END_DECLS

#endif
