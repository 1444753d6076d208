/* Checking allocators, debug levels and output, and the warning and error
 * printers of the HTML widget library.
 *
 * Every allocation of the library goes through the __wzl_* allocators: they
 * never return a null block for a non-zero request, and they end the process
 * (abort) on an invalid size or pointer or when memory runs out. Memory they
 * return is released with __wzl_free or the C library's free. */
#ifndef PAGRIX_DEBUG_H
#define PAGRIX_DEBUG_H

#include <gtk/gtk.h>
#include <stddef.h>
#include <stdio.h>

#include "pagrix-export.h"

PAGRIX_BEGIN_DECLS

/* Highest debug level; the switch array has one entry per level 0 to it. */
#define PAGRIX_MAX_DEBUG_LEVELS 64

/* Where debug output and copies of warnings go; no stream until the widget
 * class is initialised, which sets it to standard output. */
extern PAGRIX_EXPORT FILE *__WZL_DEBUG_FILE;
/* Non-zero: warnings and errors that name a widget are suppressed. */
extern PAGRIX_EXPORT int DEBUG_DISABLE_WARNINGS;
/* 1: modules print their bulky dumps when their level is on. */
extern PAGRIX_EXPORT int PAGRIX_DEBUG_FULL;
/* Switch of each debug level 0 to 64; level 0 is never switched on. */
extern PAGRIX_EXPORT int PAGRIX_DEBUG_LEVELS_DEFINED[PAGRIX_MAX_DEBUG_LEVELS + 1];

/* The caller's file and line are accepted and ignored. */
PAGRIX_EXPORT void *__wzl_malloc(size_t size, const char *file, int line);
PAGRIX_EXPORT void *__wzl_calloc(size_t nmemb, size_t size, const char *file, int line);
/* Size 0 frees the block and returns NULL; a NULL block is a fresh allocation. */
PAGRIX_EXPORT void *__wzl_realloc(void *ptr, size_t size, const char *file, int line);
PAGRIX_EXPORT void __wzl_free(void *ptr, const char *file, int line);
PAGRIX_EXPORT char *__wzl_strdup(const char *s1, const char *file, int line);
/* At most the first len characters of s in a block of len + 1 bytes, padded
 * with NULs; NULL for a NULL or empty s. Caller frees. */
PAGRIX_EXPORT char *my_strndup(const char *s, size_t len);

/* printf into the debug stream, flushed after every call. */
PAGRIX_EXPORT void __wzl_fprintf(const char *fmt, ...) G_GNUC_PRINTF(1, 2);
/* Clears levels 0 to 63, then sets level (1 to 63) or all of them (64). */
PAGRIX_EXPORT void __wzl_initDebug(int level);
/* Turns levels on from "all", "full", "pagrix" or a comma list of numbers,
 * with or without a leading "-d"; non-zero when the text was understood. */
PAGRIX_EXPORT int __wzl_selectDebugLevels(const char *levels);
/* Takes the -d and -dfile: switches out of a command line and applies them. */
PAGRIX_EXPORT void __wzl_setDebugLevels(int *argc, char **argv);

PAGRIX_EXPORT void __PagrixWarning(GtkWidget *widget, const char *file, int line, const char *func,
                                   const char *fmt, ...) G_GNUC_PRINTF(5, 6);
/* Ends the process with exit status 1 (unless suppressed, see above). */
PAGRIX_EXPORT void __PagrixError(GtkWidget *widget, const char *file, int line, const char *func,
                                 const char *fmt, ...) G_GNUC_PRINTF(5, 6);
/* Reports a failed allocation and ends the process with exit status 1. */
PAGRIX_EXPORT void _PagrixAllocError(GtkWidget *widget, const char *file, const char *func,
                                     const char *what, int size);
/* The warning "NULL parent passed to func." or "Invalid parent ...". */
PAGRIX_EXPORT void __PagrixBadParent(GtkWidget *widget, const char *file, int line,
                                     const char *func);

PAGRIX_END_DECLS

#endif
