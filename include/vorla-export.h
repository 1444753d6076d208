/* Symbol export for the libraries of the vorla family. */
#ifndef VORLA_EXPORT_H
#define VORLA_EXPORT_H

#if defined(__GNUC__)
#define VORLA_EXPORT __attribute__((visibility("default")))
#else
#define VORLA_EXPORT
#endif

#ifdef __cplusplus
#define VORLA_BEGIN_DECLS extern "C" {
#define VORLA_END_DECLS }
#else
#define VORLA_BEGIN_DECLS
#define VORLA_END_DECLS
#endif

#endif
