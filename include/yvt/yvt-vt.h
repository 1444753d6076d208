/* The terminal emulator: state record, screen primitives and the escape
 * parser with its dispatch table. Plain data; nothing here draws. */
#ifndef YVT_VT_H
#define YVT_VT_H

#include "yvt-lists.h"

YVT_BEGIN_DECLS

/* Cell attribute bits. */
#define VTATTR_BOLD 0x40000000u
#define VTATTR_UNDERLINE 0x20000000u
#define VTATTR_BLINK 0x10000000u
#define VTATTR_REVERSE 0x08000000u
#define VTATTR_CONCEALED 0x04000000u
#define VTATTR_FORECOLOURM 0x03E00000u
#define VTATTR_BACKCOLOURM 0x001F0000u
#define VTATTR_FORECOLOURB 21
#define VTATTR_BACKCOLOURB 16
#define VTATTR_DATAMASK 0x0000FFFFu
#define VTATTR_MASK 0xFFFF0000u
/* Foreground 16, background 17 (the default colours), no flags. */
#define VTATTR_DEFAULT 0x02110000u
/* The blank fill keeps the colours and concealed, drops the other flags. */
#define VTATTR_CLEARMASK 0x87FFFFFFu

/* Mode bits. */
#define VTMODE_INSERT 0x01u
#define VTMODE_SEND_MOUSE 0x02u
#define VTMODE_WRAPOFF 0x04u
#define VTMODE_APP_CURSOR 0x08u
#define VTMODE_RELATIVE 0x10u
#define VTMODE_APP_KEYPAD 0x20u
#define VTMODE_ALTSCREEN 0x80000000u

#define VTPARAM_MAXARGS 20
#define VTTITLE_MAX 98

typedef struct _VtTerminalState VtTerminalState;

struct _VtTerminalState {
  int cursor_x, cursor_y; /* cursor_x may equal width: pending wrap */
  int width, height;
  int scroll_top, scroll_bottom; /* rows, inclusive */

  int child_pid; /* -1 when none */
  int child_fd;  /* pty master read from, -1 when none */
  int key_fd;    /* keys and replies are written here, -1 when none */
  int msg_fd;    /* read end of the child-death pipe */

  int save_x, save_y;
  uint32_t save_mode;
  uint32_t save_attr;
  unsigned char *save_charset;

  unsigned char *charset; /* translation of printed bytes, NULL for none */
  int charset_index;      /* always 0 */
  unsigned char *g0, *g1, *g2, *g3;

  uint32_t attr;
  uint32_t mode;

  int args[VTPARAM_MAXARGS];
  int arg_acc;
  char title[VTTITLE_MAX + 1];
  char *title_pos;
  int arg_count;
  int state; /* parser state 0-9 */

  VtScreenLine *this_line; /* the screen line at cursor_y */

  VtLineList lines;      /* the displayed screen */
  VtLineList lines_back; /* what the window shows */
  VtLineList lines_alt;  /* the other screen */
  VtLineList scrollback; /* oldest first */

  int scrollback_lines;
  int scrollback_offset; /* 0 at the bottom, -n shows n lines of history */
  int scrollback_old;    /* the offset at the last update */
  int scrollback_max;

  void (*ring_bell)(void *user_data);
  void (*change_title)(void *user_data, int kind, const char *text);
  void *user_data;

  /* The emulator's own index of the lines of `lines` by row, so that a row
   * is found without walking the list. Only the primitives below relink
   * `lines`, and they keep it. */
  struct _VtRowIndex *rows;
};

/* One entry of the dispatch table: the control function, or NULL, and
 * what roles the character plays. */
typedef struct _VtJump {
  void (*process)(VtTerminalState *vt);
  uint32_t modes;
} VtJump;

#define VT_PRINTABLE 0x01u
#define VT_CONTROL 0x02u
#define VT_PARAMETER 0x04u /* final character of ESC [ ... */
#define VT_ESCAPE_O 0x08u  /* final character after ESC O */
#define VT_SINGLE 0x10u    /* ESC x */
#define VT_DIGIT 0x20u
#define VT_INTERMEDIATE 0x40u

/* Indexed by the low 7 bits of a byte. */
YVT_EXPORT extern const VtJump VTJUMPS[128];

YVT_EXPORT void vt_init(VtTerminalState *vt, int width, int height);
/* A detached line of width blank cells; free it with g_free. */
YVT_EXPORT VtScreenLine *vt_newline(VtTerminalState *vt);
/* Frees the lines and the scrollback, not the record. */
YVT_EXPORT void vt_destroy(VtTerminalState *vt);
YVT_EXPORT void vt_scrollback_set(VtTerminalState *vt, int lines);

YVT_EXPORT void vt_scroll_up(VtTerminalState *vt, int count);
YVT_EXPORT void vt_scroll_down(VtTerminalState *vt, int count);
YVT_EXPORT void vt_insert_chars(VtTerminalState *vt, int count);
YVT_EXPORT void vt_delete_chars(VtTerminalState *vt, int count);
YVT_EXPORT void vt_erase_chars(VtTerminalState *vt, int count);
YVT_EXPORT void vt_insert_lines(VtTerminalState *vt, int count);
YVT_EXPORT void vt_delete_lines(VtTerminalState *vt, int count);
YVT_EXPORT void vt_clear_lines(VtTerminalState *vt, int top, int count);
YVT_EXPORT void vt_clear_line_portion(VtTerminalState *vt, int start_col, int end_col);
YVT_EXPORT void vt_reset_terminal(VtTerminalState *vt, int hard);
YVT_EXPORT void vt_resize(VtTerminalState *vt, int width, int height, int pixwidth, int pixheight);

/* Consumes all bytes; a sequence split across calls continues. */
YVT_EXPORT void vt_parse_vt(VtTerminalState *vt, const char *ptr, int length);

/* Writes a mouse report when reporting is on; 1 when written, else 0. */
YVT_EXPORT int vt_report_button(VtTerminalState *vt, int button, int qual, int x, int y);

YVT_END_DECLS

#endif
