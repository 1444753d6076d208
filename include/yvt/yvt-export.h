/* Symbol export for the terminal library. */
#ifndef YVT_EXPORT_H
#define YVT_EXPORT_H

#if defined(__GNUC__)
/* Default visibility keeps a marked symbol exported even when the library is built with
   -fvisibility=hidden. */
#define YVT_EXPORT __attribute__((visibility("default")))
#else
#define YVT_EXPORT
#endif

#ifdef __cplusplus
#define YVT_BEGIN_DECLS extern "C" {
#define YVT_END_DECLS }
#else
#define YVT_BEGIN_DECLS
#define YVT_END_DECLS
#endif

#endif
