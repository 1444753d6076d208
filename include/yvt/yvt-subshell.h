/* The child process on a pseudo-terminal: the pty calls, the subshell start
 * with its child-exit handler, and the emulator's calls towards its child.
 *
 * openpty, forkpty and login_tty carry the C library's names, so they take
 * the place of the C library's own in every program that links this
 * library: they behave as the C library's do (login_tty makes the caller a
 * session leader with the terminal as its controlling terminal). */
#ifndef YVT_SUBSHELL_H
#define YVT_SUBSHELL_H

#include <sys/ioctl.h>
#include <sys/types.h>
#include <termios.h>

#include "yvt-vt.h"

YVT_BEGIN_DECLS

#ifndef __THROW
#define __THROW
#endif

/* A new pty pair: 0, or -1 with errno set. The slave's name is copied into
 * name when it is not NULL; termp and winp, when given, are set on the
 * slave. */
YVT_EXPORT int openpty(int *amaster, int *aslave, char *name, const struct termios *termp,
                       const struct winsize *winp) __THROW;
/* openpty and fork: the child's pid in the parent (which keeps the master),
 * 0 in the child (which runs on the slave), -1 on failure. */
YVT_EXPORT pid_t forkpty(int *amaster, char *name, const struct termios *termp,
                         const struct winsize *winp) __THROW;
/* Makes fd the caller's controlling terminal in a new session and its
 * standard input, output and error; 0, or -1 when it cannot. */
YVT_EXPORT int login_tty(int fd) __THROW;
/* Reads until length bytes have come or the end of the file; repeats reads
 * that a signal interrupted. The count read, or -1 on an error. */
YVT_EXPORT int n_read(int fd, void *buffer, int length);

/* Starts a child on a new pty whose slave name goes into pty_name (at
 * least 256 bytes): its pid in the parent, 0 in the child, -1 on failure.
 * The log flag is not used. */
YVT_EXPORT int yvt_init_subshell(VtTerminalState *vt, char *pty_name, int log);
/* Closes the master and the child-death pipe and forgets the child (who is
 * not killed): 0, or -1 when the terminal has no pty. */
YVT_EXPORT int yvt_shutdown_subshell(VtTerminalState *vt);
/* Sets the pty's window size; returns the driver's result (-1 on error). */
YVT_EXPORT int yvt_resize_subshell(int fd, int col, int row, int xpixel, int ypixel);

/* yvt_init_subshell, and in the parent a non-blocking master and a window
 * size of width by height cells of 8 pixels. */
YVT_EXPORT int vt_forkpty(VtTerminalState *vt, int log);
/* Plain write to key_fd; returns the result of write. */
YVT_EXPORT int vt_writechild(VtTerminalState *vt, const char *data, int length);
/* Plain read from child_fd; returns the result of read. */
YVT_EXPORT int vt_readchild(VtTerminalState *vt, char *buffer, int length);
/* Sends the signal to the child; -1 with errno ENOENT when there is none. */
YVT_EXPORT int vt_killchild(VtTerminalState *vt, int signo);
/* -1 when there is no pty, else the result of yvt_shutdown_subshell. */
YVT_EXPORT int vt_closepty(VtTerminalState *vt);

YVT_END_DECLS

#endif
