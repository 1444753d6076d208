// Helpers shared by the emulator's source files; not exported.
#ifndef YVT_VT_INTERNAL_H
#define YVT_VT_INTERNAL_H

#include <wchar.h>

#include <vector>

#include "yvt-vt.h"

// Parser states. A function called for a final character reads the
// state to tell the kinds of sequence apart.
enum {
  VT_STATE_GROUND = 0,
  VT_STATE_ESCAPE = 1,         // after ESC
  VT_STATE_CSI = 2,            // after ESC [
  VT_STATE_ESCAPE_O = 3,       // after ESC O
  VT_STATE_TITLE = 4,          // the text of ESC ]
  VT_STATE_INTERMEDIATE = 5,   // after ESC and an intermediate
  VT_STATE_CSI_QUESTION = 6,   // after ESC [ ?
  VT_STATE_CSI_SPACE = 7,      // inside a sequence, after a space
  VT_STATE_CSI_BANG = 8,       // after ESC [ !
  VT_STATE_CSI_APOSTROPHE = 9  // inside a sequence, after an apostrophe
};

// Sets n cells to one value. wmemset is the C library's fill of 32-bit
// words, vectorised there as a loop of cells is not at -O2.
static_assert(sizeof(wchar_t) == sizeof(VtCell), "cells are filled as wide characters");
inline void vt_fill_cells(VtCell *cells, int n, VtCell value) {
  if (n > 0)
    wmemset(reinterpret_cast<wchar_t *>(cells), static_cast<wchar_t>(value),
            static_cast<size_t>(n));
}

// Every line carries one hidden cell after its last: the fill that the
// whole line is known to hold, or VT_NOT_BLANK. Blanking a whole line sets
// it and every other write to the cells clears it, so that blanking a line
// that is blank already (as the lines are that huge counts turn over and
// over) costs nothing.
const VtCell VT_NOT_BLANK = 0xFFFFFFFFu;  // no fill: a fill has character 0
inline VtCell &vt_blank_mark(VtScreenLine *l) { return l->cells[l->width]; }
inline void vt_touch_line(VtScreenLine *l) { l->cells[l->width] = VT_NOT_BLANK; }

// The row index of a terminal: the lines of its rows in order, as a window
// of height entries from base in a larger array. Turning the whole screen
// (a line feed at the bottom) slides the window over the array instead of
// moving the entries; a slide that reaches an end moves the window back to
// the middle first.
struct _VtRowIndex {
  std::vector<VtScreenLine *> slots;
  size_t base = 0;
  // The lines the top of the screen gave the scrollback (or dropped, with
  // no scrollback to keep them), counting from the start, less those a
  // taller screen took back: the rows of the text left on the screen moved
  // up by as many.
  long long pushed = 0;
  // Where the emulator's writes to the child go (the answers to its
  // requests and the mouse reports), when set: a widget that keeps what
  // the child cannot take yet waiting gives its queue, and they take
  // their place behind the keys and pastes waiting there. Else they are
  // written to the pty at once.
  void (*reply)(void *data, const char *text, int length) = nullptr;
  void *reply_data = nullptr;
};

// Sends the emulator's writes to the child through func (NULL: straight
// to the pty).
void vt_set_reply(VtTerminalState *vt, void (*func)(void *data, const char *text, int length),
                  void *data);

// How many lines the top of the screen gave the scrollback so far.
inline long long vt_lines_pushed(const VtTerminalState *vt) {
  return vt->rows ? vt->rows->pushed : 0;
}

// The lines of the rows 0 to height-1, in order.
inline VtScreenLine **vt_rows(VtTerminalState *vt) { return &vt->rows->slots[vt->rows->base]; }

// The screen line at a row (as vt_list_index counts: -1 is the last row);
// a missing line ends the process.
VtScreenLine *vt_line_at(VtTerminalState *vt, int row);
// Turns the lines of rows [first, last] of a list by shift rows up (shift
// > 0) or down (shift < 0), with rows, its lines by row, in step: the lines
// that wrap around are relinked as one block, whatever the count.
void vt_turn_rows(VtScreenLine **rows, int first, int last, int shift);
// The same for the terminal's screen and its row index.
void vt_turn_screen_rows(VtTerminalState *vt, int first, int last, int shift);
void vt_refresh_this_line(VtTerminalState *vt);
// Shows the alternate (non-zero) or the normal screen.
void vt_set_screen(VtTerminalState *vt, int alternate);
// The shared DEC special graphics table (built by vt_init).
unsigned char *vt_dec_graphics();
// Line feed: back to column 0, down one row or scroll the region.
void vt_lf(VtTerminalState *vt);

// The control functions that the dispatch table names. Each reads the
// parameters and, where one function serves several sequences, the
// parser state at the final character.
void vt_bell(VtTerminalState *vt);
void vt_bs(VtTerminalState *vt);
void vt_tab(VtTerminalState *vt);
void vt_cr(VtTerminalState *vt);
void vt_so(VtTerminalState *vt);
void vt_si(VtTerminalState *vt);
void vt_nothing(VtTerminalState *vt);
void vt_designate(VtTerminalState *vt);
void vt_save_cursor(VtTerminalState *vt);
void vt_restore_cursor(VtTerminalState *vt);
void vt_keypad_application(VtTerminalState *vt);
void vt_keypad_numeric(VtTerminalState *vt);
void vt_insert_char_fn(VtTerminalState *vt);
void vt_cursor_up(VtTerminalState *vt);
void vt_cursor_down(VtTerminalState *vt);
void vt_cursor_forward(VtTerminalState *vt);
void vt_cursor_back(VtTerminalState *vt);
void vt_next_line(VtTerminalState *vt);
void vt_cursor_column(VtTerminalState *vt);
void vt_cursor_position(VtTerminalState *vt);
void vt_erase_display(VtTerminalState *vt);
void vt_erase_line(VtTerminalState *vt);
void vt_insert_line_fn(VtTerminalState *vt);
void vt_delete_line_fn(VtTerminalState *vt);
void vt_delete_char_fn(VtTerminalState *vt);
void vt_scroll_up_fn(VtTerminalState *vt);
void vt_scroll_down_fn(VtTerminalState *vt);
void vt_erase_char_fn(VtTerminalState *vt);
void vt_back_tab(VtTerminalState *vt);
void vt_device_attributes(VtTerminalState *vt);
void vt_line_position(VtTerminalState *vt);
void vt_set_mode(VtTerminalState *vt);
void vt_reset_mode(VtTerminalState *vt);
void vt_graphic_rendition(VtTerminalState *vt);
void vt_status_report(VtTerminalState *vt);
void vt_scroll_region(VtTerminalState *vt);
void vt_insert_columns(VtTerminalState *vt);
void vt_delete_columns(VtTerminalState *vt);

#endif
