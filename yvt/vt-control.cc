// The control functions: cursor movement, erasing, inserting and
// deleting, scrolling, tabs, character sets, graphic rendition, modes,
// cursor save and restore, and the answers written back to the child.
#include <stdio.h>
#include <string.h>

#include <algorithm>

#include "vorla-check.h"
#include "vt-internal.h"
#include "yvt-subshell.h"

// The count parameter: none or 0 counts as 1.
static int count_arg(VtTerminalState *vt) { return vt->args[0] > 0 ? vt->args[0] : 1; }

// A 1-based position parameter, stored 0-based (0 stays 0).
static int position_arg(int value) { return value > 0 ? value - 1 : 0; }

static void reply(VtTerminalState *vt, const char *text, size_t length) {
  if (vt->rows != NULL && vt->rows->reply != NULL) {
    vt->rows->reply(vt->rows->reply_data, text, static_cast<int>(length));
    return;
  }
  // A reply that cannot be written is dropped; the child asked, it may ask
  // again.
  (void)vt_writechild(vt, text, static_cast<int>(length));
}

// Moves the cursor for the absolute positioning functions: the column to
// the screen, the row to the screen or, in origin mode, to the region.
static void vt_goto(VtTerminalState *vt, int x, int y) {
  int top = 0, bottom = vt->height - 1;
  if (vt->mode & VTMODE_RELATIVE) {
    top = vt->scroll_top;
    bottom = vt->scroll_bottom;
  }
  vt->cursor_x = std::max(0, std::min(x, vt->width - 1));
  vt->cursor_y = std::max(top, std::min(y, bottom));
  vt_refresh_this_line(vt);
}

// A move up or down, and a line inserted or deleted at the cursor, end a
// pending wrap: the cursor stays on the last column, so the next
// character lands on the cursor's row rather than wrapping on to the
// start of the row below it.
static void end_pending_wrap(VtTerminalState *vt) {
  vt->cursor_x = std::min(vt->cursor_x, vt->width - 1);
}

// Runs an insert or delete of cells at one column on every screen line.
static void each_line_at(VtTerminalState *vt, int column, void (*edit)(VtTerminalState *, int),
                         int count) {
  VtScreenLine *saved_line = vt->this_line;
  int saved_x = vt->cursor_x;
  vt->cursor_x = column;
  for (VtScreenLine *l = vt->lines.head; l->next != NULL; l = l->next) {
    vt->this_line = l;
    edit(vt, count);
  }
  vt->this_line = saved_line;
  vt->cursor_x = saved_x;
}

// BEL – bell, 0x07: the ring_bell callback.
void vt_bell(VtTerminalState *vt) {
  if (vt->ring_bell) vt->ring_bell(vt->user_data);
}

// BS – backspace, 0x08: one column left, never past the first.
void vt_bs(VtTerminalState *vt) {
  if (vt->cursor_x > 0) vt->cursor_x = std::min(vt->cursor_x - 1, vt->width - 1);
}

// LF – line feed, 0x0A, as a new line: column 0, then one row down or the region scrolls.
void vt_lf(VtTerminalState *vt) {
  vt->cursor_x = 0;
  if (vt->cursor_y < vt->scroll_bottom) {
    vt->cursor_y++;
    vt->this_line = vt->this_line->next;
    if (vt->this_line == NULL || vt->this_line->next == NULL) vt_refresh_this_line(vt);
  } else {
    vt_scroll_up(vt, 1);
  }
}

// HT – character tabulation, 0x09: to the next column that is a multiple of 8.
void vt_tab(VtTerminalState *vt) {
  bool wrap = !(vt->mode & VTMODE_WRAPOFF);
  if (vt->cursor_x >= vt->width) {
    if (!wrap) return;
    vt_lf(vt);
  }
  // A tab over empty cells leaves a tab cell, so a selection copies the
  // tab rather than spaces.
  VtCell *cell = &vt->this_line->cells[vt->cursor_x];
  if ((*cell & 0xFF) == 0) {
    *cell = VTATTR_DEFAULT | 9;
    vt_touch_line(vt->this_line);
    vt->this_line->modcount++;
  }
  vt->cursor_x = (vt->cursor_x + 8) & ~7;
  if (vt->cursor_x > vt->width) {
    if (!wrap)
      vt->cursor_x = vt->width - 1;
    else
      vt_lf(vt);
  }
}

// CR – carriage return, 0x0D.
void vt_cr(VtTerminalState *vt) { vt->cursor_x = 0; }

// SO – shift out, 0x0E: the G1 set.
void vt_so(VtTerminalState *vt) { vt->charset = vt->g1; }

// SI – shift in, 0x0F: the G0 set.
void vt_si(VtTerminalState *vt) { vt->charset = vt->g0; }

// ESC # x (DEC line size and alignment) and ESC [ Ps k: read and ignored.
void vt_nothing(VtTerminalState *) {}

// SCS – designate a character set, ESC ( C, ESC ) C, ESC * C, ESC + C for G0 to G3:
// C 0 is the DEC special graphics set, anything else the default.
void vt_designate(VtTerminalState *vt) {
  int set = vt->args[0] - '(';
  if (set < 0 || set > 3) return;
  unsigned char *table = vt->args[1] == '0' ? vt_dec_graphics() : NULL;
  unsigned char **slots[] = {&vt->g0, &vt->g1, &vt->g2, &vt->g3};
  *slots[set] = table;
  if (set == vt->charset_index) vt->charset = table;
}

// DECSC – save cursor, ESC 7: position, modes, rendition and character set.
void vt_save_cursor(VtTerminalState *vt) {
  vt->save_x = vt->cursor_x;
  vt->save_y = vt->cursor_y;
  vt->save_mode = vt->mode;
  vt->save_attr = vt->attr;
  vt->save_charset = vt->charset;
}

// DECRC – restore cursor, ESC 8.
void vt_restore_cursor(VtTerminalState *vt) {
  const uint32_t restored = VTMODE_INSERT | VTMODE_WRAPOFF | VTMODE_APP_CURSOR | VTMODE_RELATIVE;
  vt->cursor_x = std::max(0, std::min(vt->save_x, vt->width));
  vt->cursor_y = std::max(0, std::min(vt->save_y, vt->height - 1));
  vt->attr = vt->save_attr;
  vt->charset = vt->save_charset;
  // The alternate-screen bit stays: the line lists are not swapped back.
  vt->mode = (vt->mode & VTMODE_ALTSCREEN) | (vt->save_mode & restored);
  vt_refresh_this_line(vt);
}

// DECKPAM – keypad application mode, ESC =.
void vt_keypad_application(VtTerminalState *vt) { vt->mode |= VTMODE_APP_KEYPAD; }

// DECKPNM – keypad numeric mode, ESC >.
void vt_keypad_numeric(VtTerminalState *vt) { vt->mode &= ~VTMODE_APP_KEYPAD; }

// ICH – insert characters, ESC [ Pn @; after a space, SL – scroll left, ESC [ Pn SP @.
void vt_insert_char_fn(VtTerminalState *vt) {
  int n = count_arg(vt);
  if (vt->state == VT_STATE_CSI_SPACE)
    each_line_at(vt, 0, vt_delete_chars, n);
  else
    vt_insert_chars(vt, n);
}

// CUU – cursor up, ESC [ Pn A, and ESC O A; after a space, SR – scroll right, ESC [ Pn SP A.
void vt_cursor_up(VtTerminalState *vt) {
  int n = count_arg(vt);
  if (vt->state == VT_STATE_CSI_SPACE) {
    each_line_at(vt, 0, vt_insert_chars, n);
    return;
  }
  // Stops at the region's top; a cursor above the region stops at row 0,
  // it never moves down.
  int top = vt->cursor_y >= vt->scroll_top ? vt->scroll_top : 0;
  vt->cursor_y = std::max(vt->cursor_y - n, top);
  end_pending_wrap(vt);
  vt_refresh_this_line(vt);
}

// CUD – cursor down, ESC [ Pn B, and ESC O B.
void vt_cursor_down(VtTerminalState *vt) {
  int n = count_arg(vt);
  // Stops at the region's bottom; a cursor below the region stops at the
  // last row, it never moves up.
  int bottom = vt->cursor_y <= vt->scroll_bottom ? vt->scroll_bottom : vt->height - 1;
  vt->cursor_y = std::min(vt->cursor_y + n, bottom);
  end_pending_wrap(vt);
  vt_refresh_this_line(vt);
}

// CUF – cursor forward, ESC [ Pn C, and ESC O C.
void vt_cursor_forward(VtTerminalState *vt) {
  vt->cursor_x = std::min(vt->cursor_x + count_arg(vt), vt->width - 1);
}

// CUB – cursor backward, ESC [ Pn D, and ESC O D; IND – index, ESC D, moves as LF does.
void vt_cursor_back(VtTerminalState *vt) {
  if (vt->state == VT_STATE_ESCAPE) {
    vt_lf(vt);
    return;
  }
  vt->cursor_x = std::max(vt->cursor_x - count_arg(vt), 0);
}

// NEL – next line, ESC E.
void vt_next_line(VtTerminalState *vt) {
  vt->cursor_x = 0;
  vt_lf(vt);
}

// CHA – cursor character absolute, ESC [ Pn G.
void vt_cursor_column(VtTerminalState *vt) { vt_goto(vt, position_arg(vt->args[0]), vt->cursor_y); }

// CUP – cursor position, ESC [ Pn ; Pn H, and HVP, ESC [ Pn ; Pn f; in origin mode rows
// count from the region's top.
void vt_cursor_position(VtTerminalState *vt) {
  int row = position_arg(vt->args[0]);
  int col = vt->arg_count >= 2 ? position_arg(vt->args[1]) : 0;
  if (vt->mode & VTMODE_RELATIVE) row += vt->scroll_top;
  vt_goto(vt, col, row);
}

// ED – erase in display, ESC [ Ps J: from the cursor (0), up to it (1) or all (2).
void vt_erase_display(VtTerminalState *vt) {
  switch (vt->args[0]) {
    case 0:
      vt_clear_line_portion(vt, vt->cursor_x, vt->width);
      vt_clear_lines(vt, vt->cursor_y + 1, vt->height - vt->cursor_y - 2);
      break;
    case 1:
      vt_clear_lines(vt, 0, vt->cursor_y - 1);
      vt_clear_line_portion(vt, 0, vt->cursor_x + 1);
      break;
    case 2: vt_clear_lines(vt, 0, vt->height - 1); break;
    default: break;
  }
}

// EL – erase in line, ESC [ Ps K: from the cursor (0), up to it (1) or all (2).
void vt_erase_line(VtTerminalState *vt) {
  switch (vt->args[0]) {
    case 0: vt_clear_line_portion(vt, vt->cursor_x, vt->width); break;
    case 1: vt_clear_line_portion(vt, 0, vt->cursor_x + 1); break;
    case 2: vt_clear_line_portion(vt, 0, vt->width); break;
    default: break;
  }
}

// IL – insert lines, ESC [ Pn L.
void vt_insert_line_fn(VtTerminalState *vt) {
  end_pending_wrap(vt);
  vt_insert_lines(vt, count_arg(vt));
}

// DL – delete lines, ESC [ Pn M; RI – reverse index, ESC M.
void vt_delete_line_fn(VtTerminalState *vt) {
  if (vt->state == VT_STATE_ESCAPE) {
    // Reverse index.
    end_pending_wrap(vt);
    if (vt->cursor_y > vt->scroll_top) {
      vt->cursor_y--;
      vt_refresh_this_line(vt);
    } else {
      vt_scroll_down(vt, 1);
    }
    return;
  }
  end_pending_wrap(vt);
  vt_delete_lines(vt, count_arg(vt));
}

// DCH – delete characters, ESC [ Pn P.
void vt_delete_char_fn(VtTerminalState *vt) { vt_delete_chars(vt, count_arg(vt)); }

// SU – scroll up, ESC [ Pn S.
void vt_scroll_up_fn(VtTerminalState *vt) { vt_scroll_up(vt, count_arg(vt)); }

// SD – scroll down, ESC [ Pn T, and ESC [ Pn ^.
void vt_scroll_down_fn(VtTerminalState *vt) { vt_scroll_down(vt, count_arg(vt)); }

// ECH – erase characters, ESC [ Pn X.
void vt_erase_char_fn(VtTerminalState *vt) { vt_erase_chars(vt, count_arg(vt)); }

// CBT – cursor backward tabulation, ESC [ Z: one tab stop back.
void vt_back_tab(VtTerminalState *vt) {
  if (vt->cursor_x > 0) vt->cursor_x = (vt->cursor_x - 1) & ~7;
}

// DA – device attributes, ESC [ c (and ESC [ p): the answer of a VT100-family terminal.
// Reached from another state – RIS, ESC c; DECSTR, ESC [ ! p – it resets the terminal.
void vt_device_attributes(VtTerminalState *vt) {
  if (vt->state == VT_STATE_CSI) {
    // A VT100-family terminal, identification 61, in one write.
    static const char answer[] = "\033[?61c";
    reply(vt, answer, sizeof answer - 1);
  } else {
    vt_reset_terminal(vt, 0);
  }
}

// VPA – line position absolute, ESC [ Pn d.
void vt_line_position(VtTerminalState *vt) { vt_goto(vt, vt->cursor_x, position_arg(vt->args[0])); }

// The modes of SM / RM (4: insert) and of DECSET / DECRST (1: application
// cursor keys, 6: origin, 7: autowrap, 47: alternate screen, 1000: mouse
// reports); other numbers are ignored.
static void change_modes(VtTerminalState *vt, bool set) {
  for (int i = 0; i < vt->arg_count; i++) {
    int p = vt->args[i];
    if (vt->state == VT_STATE_CSI) {
      if (p == 4) {
        if (set)
          vt->mode |= VTMODE_INSERT;
        else
          vt->mode &= ~VTMODE_INSERT;
      }
      continue;
    }
    if (vt->state != VT_STATE_CSI_QUESTION) return;
    switch (p) {
      case 1:
        if (set)
          vt->mode |= VTMODE_APP_CURSOR;
        else
          vt->mode &= ~VTMODE_APP_CURSOR;
        break;
      case 6:
        if (set) {
          vt->mode |= VTMODE_RELATIVE;
          vt_goto(vt, 0, vt->scroll_top);
        } else {
          vt->mode &= ~VTMODE_RELATIVE;
          vt_goto(vt, 0, 0);
        }
        break;
      case 7:
        if (set)
          vt->mode &= ~VTMODE_WRAPOFF;
        else
          vt->mode |= VTMODE_WRAPOFF;
        break;
      case 47: vt_set_screen(vt, set); break;
      case 1000:
        if (set)
          vt->mode |= VTMODE_SEND_MOUSE;
        else
          vt->mode &= ~VTMODE_SEND_MOUSE;
        break;
      default: break;
    }
  }
}

// SM – set mode, ESC [ Pm h; DECSET, ESC [ ? Pm h.
void vt_set_mode(VtTerminalState *vt) { change_modes(vt, true); }

// RM – reset mode, ESC [ Pm l; DECRST, ESC [ ? Pm l.
void vt_reset_mode(VtTerminalState *vt) { change_modes(vt, false); }

static void set_foreground(VtTerminalState *vt, uint32_t index) {
  vt->attr = (vt->attr & ~VTATTR_FORECOLOURM) | (index << VTATTR_FORECOLOURB);
}

static void set_background(VtTerminalState *vt, uint32_t index) {
  vt->attr = (vt->attr & ~VTATTR_BACKCOLOURM) | (index << VTATTR_BACKCOLOURB);
}

// SGR – select graphic rendition, ESC [ Pm m.
void vt_graphic_rendition(VtTerminalState *vt) {
  static const uint32_t flag_bits[9] = {
      0, VTATTR_BOLD, 0, 0, VTATTR_UNDERLINE, VTATTR_BLINK, 0, VTATTR_REVERSE, VTATTR_CONCEALED};
  for (int i = 0; i < vt->arg_count; i++) {
    int p = vt->args[i];
    if (p == 38 || p == 48) {
      // An extended colour, 38 or 48 then 5 and an index or 2 and three
      // components: the colour is none of the palette's and is not
      // taken, and its numbers are not renditions of their own.
      if (i + 1 < vt->arg_count && vt->args[i + 1] == 5)
        i += 2;
      else if (i + 1 < vt->arg_count && vt->args[i + 1] == 2)
        i += 4;
    } else if (p == 0 || p == 27)
      vt->attr = VTATTR_DEFAULT;
    else if (p >= 1 && p <= 8)
      vt->attr |= flag_bits[p];
    else if (p == 21 || p == 22)
      vt->attr &= ~VTATTR_BOLD;
    else if (p == 24)
      vt->attr &= ~VTATTR_UNDERLINE;
    else if (p == 25)
      vt->attr &= ~VTATTR_BLINK;
    else if (p == 28)
      vt->attr &= ~VTATTR_CONCEALED;
    else if (p >= 30 && p <= 37)
      set_foreground(vt, static_cast<uint32_t>(p - 30));
    else if (p == 39)
      set_foreground(vt, 16);
    else if (p >= 40 && p <= 47)
      set_background(vt, static_cast<uint32_t>(p - 40));
    else if (p == 49)
      set_background(vt, 17);
    else if (p >= 90 && p <= 97)
      set_foreground(vt, static_cast<uint32_t>(p - 82));
    else if (p >= 100 && p <= 107)
      set_background(vt, static_cast<uint32_t>(p - 92));
  }
}

// DSR – device status report, ESC [ 5 n (status) and ESC [ 6 n (cursor position).
void vt_status_report(VtTerminalState *vt) {
  if (vt->args[0] == 5) {
    static const char ok[] = "\033[0n";
    reply(vt, ok, sizeof ok - 1);
  } else if (vt->args[0] == 6) {
    char answer[32];
    int n = snprintf(answer, sizeof answer, "\033[%d;%dR", vt->cursor_y + 1, vt->cursor_x + 1);
    if (n > 0 && static_cast<size_t>(n) < sizeof answer) reply(vt, answer, static_cast<size_t>(n));
  }
}

// DECSTBM – set top and bottom margins, ESC [ Pt ; Pb r. A bottom of 0 (or
// none after the separator) is the default, the last row, as for a
// missing one: taken as row 0 it would cut the region to the first row,
// which every line feed then scrolls.
void vt_scroll_region(VtTerminalState *vt) {
  if (vt->state != VT_STATE_CSI) return;
  int top = position_arg(vt->args[0]);
  int bottom = vt->arg_count >= 2 && vt->args[1] > 0 ? position_arg(vt->args[1]) : vt->height - 1;
  bottom = std::min(bottom, vt->height - 1);
  if (bottom < top) top = bottom;
  vt->scroll_top = top;
  vt->scroll_bottom = bottom;
  vt_goto(vt, 0, vt->scroll_top);
}

// DECIC – insert columns, ESC [ Pn ' } (also without the apostrophe).
void vt_insert_columns(VtTerminalState *vt) {
  if (vt->cursor_x < vt->width) each_line_at(vt, vt->cursor_x, vt_insert_chars, count_arg(vt));
}

// DECDC – delete columns, ESC [ Pn ' ~.
void vt_delete_columns(VtTerminalState *vt) {
  if (vt->state == VT_STATE_CSI_APOSTROPHE && vt->cursor_x < vt->width)
    each_line_at(vt, vt->cursor_x, vt_delete_chars, count_arg(vt));
}

// The mouse report, ESC [ M Cb Cx Cy, of a button while reports are on (DECSET 1000).
int vt_report_button(VtTerminalState *vt, int button, int qual, int x, int y) {
  vorla_return_val_if_fail(vt != NULL, 0);
  (void)qual;
  if (!(vt->mode & VTMODE_SEND_MOUSE) || y < 0) return 0;
  // One byte per coordinate: positions past 222 are reported as 222, the
  // farthest the protocol can say.
  auto coordinate = [](int v) { return static_cast<char>(std::max(0, std::min(v, 222)) + 33); };
  char report[6] = {'\033',        '[',          'M', static_cast<char>(((button - 1) & 3) | 0x20),
                    coordinate(x), coordinate(y)};
  reply(vt, report, sizeof report);
  return 1;
}
