// Fuzz target for the escape parser and what it drives: the input picks
// a terminal size, then is fed in chunks; between chunks the terminal is
// updated, sometimes resized, scrolled back or asked for a selection.
// Built with libFuzzer when VORLA_FUZZ is on; otherwise the driver of
// yvt-fuzz-driver.cc runs it on generated inputs.
#include <fcntl.h>
#include <stddef.h>
#include <stdint.h>
#include <unistd.h>

#include "yvt-update.h"

static void title(void *, int, const char *) {}
static void bell(void *) {}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 2) return 0;
  static int null_fd = open("/dev/null", O_WRONLY | O_CLOEXEC);
  VtxState *vx = vtx_new(1 + data[0] % 100, 1 + data[1] % 40, NULL);
  vx->vt.key_fd = null_fd;
  vx->vt.change_title = title;
  vx->vt.ring_bell = bell;
  vt_scrollback_set(&vx->vt, 1 + data[1] % 60);
  size_t pos = 2;
  while (pos < size) {
    uint8_t control = data[pos++];
    size_t chunk = 1 + control % 64;
    if (chunk > size - pos) chunk = size - pos;
    vt_parse_vt(&vx->vt, reinterpret_cast<const char *>(data + pos), static_cast<int>(chunk));
    pos += chunk;
    switch (control >> 5) {
      case 0:
        if (pos + 2 <= size) {
          vt_resize(&vx->vt, 1 + data[pos] % 100, 1 + data[pos + 1] % 40, 0, 0);
          pos += 2;
        }
        vt_update(vx, 3);
        break;
      case 1:
        vx->vt.scrollback_offset = -(control % (vx->vt.scrollback_lines + 1));
        vt_update(vx, 2);
        break;
      case 2:
        if (pos + 4 <= size) {
          vx->selected = 1;
          vx->selstartx = data[pos] % 110;
          vx->selstarty = data[pos + 1] % 50 - 25;
          vx->selendx = data[pos + 2] % 110;
          vx->selendy = data[pos + 3] % 50 - 25;
          vx->selection_type = 1 + control % 3;
          pos += 4;
          vt_fix_selection(vx);
          vt_draw_selection(vx);
          vt_get_selection(vx, NULL);
        }
        break;
      case 3: vt_draw_cursor(vx, control & 1); break;
      default: vt_update(vx, 0); break;
    }
  }
  vt_update(vx, 0);
  vtx_destroy(vx);
  return 0;
}
