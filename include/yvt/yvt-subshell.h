/* The emulator's calls towards its child on the pseudo-terminal. */
#ifndef YVT_SUBSHELL_H
#define YVT_SUBSHELL_H

#include "yvt-vt.h"

YVT_BEGIN_DECLS

/* Plain write to key_fd; returns the result of write. */
YVT_EXPORT int vt_writechild(VtTerminalState *vt, const char *data, int length);
/* -1 when there is no pty, else the result of yvt_shutdown_subshell. */
YVT_EXPORT int vt_closepty(VtTerminalState *vt);
YVT_EXPORT int yvt_shutdown_subshell(VtTerminalState *vt);
/* Sets the pty's window size; returns the driver's result (-1 on error). */
YVT_EXPORT int yvt_resize_subshell(int fd, int col, int row, int xpixel, int ypixel);

YVT_END_DECLS

#endif
