/* Screen update and selection for the terminal emulator.
 *
 * vt_update compares the screen with the back buffer (what the window
 * shows) and draws the differences through the three drawing callbacks,
 * which the widget exports under the names below. */
#ifndef YVT_UPDATE_H
#define YVT_UPDATE_H

#include "yvt-vt.h"

YVT_BEGIN_DECLS

/* selection_type: low byte is the unit, the high bits track the drag. */
#define VT_SELTYPE_CHAR 1
#define VT_SELTYPE_WORD 2
#define VT_SELTYPE_LINE 3
#define VT_SELTYPE_MASK 0xFF
#define VT_SELTYPE_MOVED 0x2000
#define VT_SELTYPE_BYEND 0x4000
#define VT_SELTYPE_BYSTART 0x8000

typedef struct _VtxState {
  VtTerminalState vt;

  /* Hint for vt_draw_text: the run covers cells that were blank on the
   * window with the same background and flags. */
  unsigned int blank_run : 1;

  char *selection_data; /* not NUL-terminated */
  int selection_size;

  unsigned char wordclass[32]; /* one bit per byte value */

  char *render_buf; /* characters of one draw call */
  int render_size;

  int selected;
  int selection_type;
  /* Absolute rows: 0 to height-1 on the screen, negative in the
   * scrollback (-1 the newest line). */
  int selstartx, selstarty, selendx, selendy;
  int selstartxold, selstartyold, selendxold, selendyold;
} VtxState;

/* A zeroed record with an initialised emulator; free with vtx_destroy. */
YVT_EXPORT VtxState *vtx_new(int width, int height, void *user_data);
YVT_EXPORT void vtx_destroy(VtxState *vx);

/* Bit 0 of type: redraw everything without blits. Any non-zero type
 * redraws changed lines over their whole width. */
YVT_EXPORT void vt_update(VtxState *vx, int update_type);
/* Redraws window rows sy..ey and columns sx..ex-1 from the model. */
YVT_EXPORT void vt_update_rect(VtxState *vx, int sx, int sy, int ex, int ey);
/* The back-buffer cell at a window position; 0 outside the window. */
YVT_EXPORT uint32_t vt_get_attr_at(VtxState *vx, int col, int row);
/* Characters, and a-z style ranges, that make words; NULL for the
 * default (letters, digits and '_'). */
YVT_EXPORT void vt_set_wordclass(VtxState *vx, const unsigned char *classes);
YVT_EXPORT void vt_fix_selection(VtxState *vx);
YVT_EXPORT void vt_draw_selection(VtxState *vx);
/* The selected text, owned by vx (valid until the next call or
 * vt_clear_selection); its length goes to *len when len is not NULL. */
YVT_EXPORT char *vt_get_selection(VtxState *vx, int *len);
YVT_EXPORT void vt_clear_selection(VtxState *vx);
YVT_EXPORT void vt_draw_cursor(VtxState *vx, int state);

/* The drawing callbacks, supplied by the widget (yvt-term.h) with the
 * widget as user_data; with NULL user_data they draw nothing, for programs
 * that run the emulator without a window. A program's own definitions take
 * their place. */
YVT_EXPORT int vt_cursor_state(void *user_data, int state);
YVT_EXPORT void vt_draw_text(void *user_data, int col, int row, char *text, int len, uint32_t attr);
YVT_EXPORT void vt_scroll_area(void *user_data, int firstrow, int count, int offset, int fill);

YVT_END_DECLS

#endif
