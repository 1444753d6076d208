/* ORB start-up in the GLib main loop, and the session cookie.
 *
 * vorlorb_CORBA_init starts the process's CORBA ORB (omniORB) so that every
 * call to a servant of the process runs in the thread that runs the GLib
 * main loop, and, unless asked otherwise, sets up the per-user cookie: from
 * then on the process sends the cookie as the principal of each request and
 * accepts only requests that carry it. The ORB speaks GIOP 1.1 (the last
 * version with a request principal) and listens on the loopback interface,
 * unless -ORBmaxGIOPVersion or -ORBendPoint options say otherwise.
 *
 * The types are those of the CORBA C++ mapping: this header is for C++. */
#ifndef VORLORBGTK_ORBITGTK_H
#define VORLORBGTK_ORBITGTK_H

#include <X11/Xlib.h>
#include <omniORB4/CORBA.h>

#include "vorlorbgtk-export.h"

/* The start-up flag that leaves the cookie to the caller: the process
 * accepts every request until it calls _vorla_vorlorb_cookie_setup. */
#define VORLORB_INIT_NO_FILE_COOKIE 2

VORLORBGTK_BEGIN_DECLS

/* Starts the ORB with the ORB options of the command line, which are taken
 * out of argc/argv, and keeps it for vorla_CORBA_ORB. A failure (an unknown
 * -ORB option among them) is stored in ev, when ev is not nil, and gives a
 * nil ORB. Without VORLORB_INIT_NO_FILE_COOKIE in flags the cookie comes from
 * the per-user file (made when missing); the process ends when no cookie can
 * be had. The ORB belongs to the library. */
VORLORBGTK_EXPORT CORBA::ORB_ptr vorlorb_CORBA_init(int *argc, char **argv, int flags,
                                                    CORBA::Environment_ptr ev);

/* The ORB of the last vorlorb_CORBA_init, or nil before the first one. Not
 * duplicated. */
VORLORBGTK_EXPORT CORBA::ORB_ptr vorla_CORBA_ORB(void);

/* Exchanges the cookie with the display: adopts the one published on the
 * root window (and writes it to the user's cookie file), or publishes the
 * user's file cookie there when none is. */
VORLORBGTK_EXPORT void _vorla_vorlorb_cookie_setup(Display *display, Window root_window);

VORLORBGTK_END_DECLS

#endif
