/* A C application of the terminal library, built with yvt.pc alone: it
 * feeds text with an escape sequence to the emulator and reads the cells
 * back. */
#include <stdio.h>

#include <yvt-update.h>

int main(void) {
  VtxState *vx = vtx_new(20, 4, NULL);
  vt_parse_vt(&vx->vt, "ab\033[2Dc", 7);
  VtCell *cells = vx->vt.this_line->cells;
  int ok = (cells[0] & 0xffff) == 'c' && (cells[1] & 0xffff) == 'b' && vx->vt.cursor_x == 1;
  vt_update(vx, 0);
  vtx_destroy(vx);
  if (!ok) return 1;
  printf("ok\n");
  return 0;
}
