// The emulator's calls towards its child: replies and keys go to key_fd,
// the window size to the pty.
#include "yvt-subshell.h"

#include <errno.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "vorla-check.h"

int vt_writechild(VtTerminalState *vt, const char *data, int length) {
  vorla_return_val_if_fail(vt != NULL, -1);
  vorla_return_val_if_fail(data != NULL || length <= 0, -1);
  if (length <= 0)
    return 0;
  if (vt->key_fd < 0) {
    errno = EBADF;
    return -1;
  }
  return static_cast<int>(write(vt->key_fd, data, static_cast<size_t>(length)));
}

int yvt_shutdown_subshell(VtTerminalState *vt) {
  vorla_return_val_if_fail(vt != NULL, -1);
  return -1;
}

int vt_closepty(VtTerminalState *vt) {
  vorla_return_val_if_fail(vt != NULL, -1);
  if (vt->child_fd == -1)
    return -1;
  return yvt_shutdown_subshell(vt);
}

int yvt_resize_subshell(int fd, int col, int row, int xpixel, int ypixel) {
  if (fd < 0) {
    errno = EBADF;
    return -1;
  }
  struct winsize size = {};
  size.ws_row = static_cast<unsigned short>(row);
  size.ws_col = static_cast<unsigned short>(col);
  size.ws_xpixel = static_cast<unsigned short>(xpixel);
  size.ws_ypixel = static_cast<unsigned short>(ypixel);
  return ioctl(fd, TIOCSWINSZ, &size);
}
