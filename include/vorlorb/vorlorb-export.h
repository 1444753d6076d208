/* Symbol export for the CORBA support layer, whose interface is C++ (the
 * CORBA C++ mapping) with C linkage for its own calls. */
#ifndef VORLORB_EXPORT_H
#define VORLORB_EXPORT_H

#if defined(__GNUC__)
#define VORLORB_EXPORT __attribute__((visibility("default")))
#else
#define VORLORB_EXPORT
#endif

#define VORLORB_BEGIN_DECLS extern "C" {
#define VORLORB_END_DECLS }

#endif
