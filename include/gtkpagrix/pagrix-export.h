/* Symbol export for the HTML widget library, which stands on GTK alone. */
#ifndef PAGRIX_EXPORT_H
#define PAGRIX_EXPORT_H

#if defined(__GNUC__)
#define PAGRIX_EXPORT __attribute__((visibility("default")))
#else
#define PAGRIX_EXPORT
#endif

#ifdef __cplusplus
#define PAGRIX_BEGIN_DECLS extern "C" {
#define PAGRIX_END_DECLS }
#else
#define PAGRIX_BEGIN_DECLS
#define PAGRIX_END_DECLS
#endif

#endif
