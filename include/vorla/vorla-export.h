/* Symbol export for the core library, the image layer and the libraries
 * built on them (the user-interface library among them). The HTML and
 * terminal libraries need neither, so each has an export header of its
 * own. */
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
