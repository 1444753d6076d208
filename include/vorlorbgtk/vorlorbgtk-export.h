/* Symbol export for the ORB glue library, whose interface is C++ (the
 * CORBA C++ mapping) with C linkage for its own start-up calls. */
#ifndef VORLORBGTK_EXPORT_H
#define VORLORBGTK_EXPORT_H

#if defined(__GNUC__)
#define VORLORBGTK_EXPORT __attribute__((visibility("default")))
#else
#define VORLORBGTK_EXPORT
#endif

#define VORLORBGTK_BEGIN_DECLS extern "C" {
#define VORLORBGTK_END_DECLS }

#endif
