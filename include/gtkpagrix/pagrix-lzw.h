/* The LZW stream: the LZW codes of one GIF image rewritten as a compress(1)
 * ".Z" file, expanded by an outside uncompress command and read back as
 * width x height colour indices. The library decodes no LZW data itself.
 *
 * The command setting ("gzip -d" by default in the widget, "compress -d"
 * here) is split into words once, like a shell would, but never run by a
 * shell: the program is started directly with its words and the file name
 * as its arguments and standard input from /dev/null. The file lives in a
 * directory of its own that only the user can enter; both go when the
 * stream is destroyed.
 *
 * Calling order: create, set read_ok and get_data, init, convert,
 * uncompress (or fill buffer), destroy. */
#ifndef PAGRIX_LZW_H
#define PAGRIX_LZW_H

#include <stdio.h>

#include <glib.h>

#include "pagrix-export.h"

PAGRIX_BEGIN_DECLS

typedef struct _LZWStream {
  FILE *result_file; /* the expanded file, once the command has run */
  FILE *z_file;      /* the ".Z" file being written */
  char *command;     /* the command line shown in messages: command, two blanks, file */
  char *z_name;      /* inside command: the file's name */
  int first_or_failed;
  int ready;
  gpointer user_data; /* handed to the read procedures */
  guint8 out_buffer[512];
  int out_count;
  guint8 code_buffer[280];
  int cur_bit, last_bit;
  int last_byte;
  int done;
  int next_code;
  int code_size;
  int cur_size;
  int clear_code, end_code, first_free;
  int max_code;
  guint8 group[16];
  int group_offset;
  int free_entry;
  int n_bits;
  int max_entry;
  int clear_pending;
  size_t (*read_ok)(gpointer user_data, guint8 *dest, int n);
  size_t (*get_data)(gpointer user_data, guint8 *dest);
  char *error; /* the last error (shared by all streams), NULL for none */
  /* The program and its words from the command setting; NULL when the
   * setting could not be split. */
  char **argv;
  char *temp_dir; /* the stream's private directory */
  /* Most bytes the expanded data may have; 0 for the library's bound. */
  size_t result_limit;
} LZWStream;

/* 2: every code the general conversion writes is traced to stderr. */
extern PAGRIX_EXPORT int LZW_DEBUG;

PAGRIX_EXPORT LZWStream *LZWStreamCreate(gpointer user_data, const char *command);
/* 1 ready, -2 no read procedures, -1 no temporary file, 0 bad code size. */
PAGRIX_EXPORT int LZWStreamInit(LZWStream *lzw);
PAGRIX_EXPORT void LZWStreamConvert(LZWStream *lzw);
/* The expanded data (caller frees with free) and its size; NULL with
 * error set on failure. */
PAGRIX_EXPORT guint8 *LZWStreamUncompress(LZWStream *lzw, int *size);
PAGRIX_EXPORT int LZWStreamFillBuffer(LZWStream *lzw, guint8 *data, int size);
PAGRIX_EXPORT int LZWStreamGetCodeSize(LZWStream *lzw);
/* Closes and removes every file of the stream and frees it; NULL is
 * accepted. */
PAGRIX_EXPORT void LZWStreamDestroy(LZWStream *lzw);

PAGRIX_END_DECLS

#endif
