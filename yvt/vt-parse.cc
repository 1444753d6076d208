// The escape parser: a ten-state machine driven by the dispatch table.
// Its state lives in the terminal record, so a sequence split across two
// calls continues where it stopped.
#include <string.h>

#include "vorla-check.h"
#include "vt-internal.h"

namespace {

// Parameters stop growing here: larger values mean the same to every
// function, and the accumulator cannot overflow.
const int ARG_LIMIT = 9999999;

constexpr VtJump P = {NULL, VT_PRINTABLE};
constexpr VtJump N = {NULL, 0};

}  // namespace

const VtJump VTJUMPS[128] = {
    // 0-15
    N, N, N, N, N, N, N, {vt_bell, VT_CONTROL},
    {vt_bs, VT_CONTROL}, {vt_tab, VT_CONTROL}, {vt_lf, VT_CONTROL}, N,
    N, {vt_cr, VT_CONTROL}, {vt_so, VT_CONTROL}, {vt_si, VT_CONTROL},
    // 16-31
    N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N,
    // 32-47:  ! " # $ % & ' ( ) * + , - . /
    P, P, P, {vt_nothing, 0x41}, P, P, P, P,
    {vt_designate, 0x41}, {vt_designate, 0x41}, {vt_designate, 0x41}, {vt_designate, 0x41}, P, P, P, P,
    // 48-63: 0-9 : ; < = > ?
    {NULL, 0x21}, {NULL, 0x21}, {NULL, 0x21}, {NULL, 0x21}, {NULL, 0x21}, {NULL, 0x21}, {NULL, 0x21},
    {vt_save_cursor, 0x31}, {vt_restore_cursor, 0x31}, {NULL, 0x21}, P, P, P,
    {vt_keypad_application, 0x11}, {vt_keypad_numeric, 0x11}, P,
    // 64-79: @ A-O
    {vt_insert_char_fn, 0x05}, {vt_cursor_up, 0x0D}, {vt_cursor_down, 0x0D}, {vt_cursor_forward, 0x0D},
    {vt_cursor_back, 0x1D}, {vt_next_line, 0x11}, P, {vt_cursor_column, 0x05},
    {vt_cursor_position, 0x05}, P, {vt_erase_display, 0x05}, {vt_erase_line, 0x05},
    {vt_insert_line_fn, 0x05}, {vt_delete_line_fn, 0x15}, P, P,
    // 80-95: P-Z [ \ ] ^ _
    {vt_delete_char_fn, 0x05}, P, P, {vt_scroll_up_fn, 0x05}, {vt_scroll_down_fn, 0x05}, P, P, P,
    {vt_erase_char_fn, 0x05}, P, {vt_back_tab, 0x05}, P, P, P, {vt_scroll_down_fn, 0x05}, P,
    // 96-111: ` a-o
    P, P, P, {vt_device_attributes, 0x15}, {vt_line_position, 0x05}, P, {vt_cursor_position, 0x05}, P,
    {vt_set_mode, 0x05}, P, P, {vt_nothing, 0x05}, {vt_reset_mode, 0x05}, {vt_graphic_rendition, 0x05},
    {vt_status_report, 0x05}, P,
    // 112-127: p-z { | } ~ DEL
    {vt_device_attributes, 0x05}, P, {vt_scroll_region, 0x05}, P, P, P, P, P,
    P, P, P, P, P, {vt_insert_columns, 0x05}, {vt_delete_columns, 0x05}, P,
};

static_assert(sizeof(VTJUMPS) / sizeof(VTJUMPS[0]) == 128, "one entry per 7-bit code");

// Reads the title kind before the ';' by the C library's atoi rules,
// without its overflow.
static int title_kind(const char *text) {
  const char *p = text;
  while (*p == ' ' || (*p >= '\t' && *p <= '\r'))
    p++;
  bool negative = false;
  if (*p == '+' || *p == '-')
    negative = *p++ == '-';
  long value = 0;
  for (; *p >= '0' && *p <= '9'; p++)
    if (value < 1000000)
      value = value * 10 + (*p - '0');
  return static_cast<int>(negative ? -value : value);
}

static void dispatch_title(VtTerminalState *vt) {
  if (vt->change_title == NULL)
    return;
  const char *semicolon = strchr(vt->title, ';');
  if (semicolon == NULL)
    return;
  int kind = title_kind(vt->title);
  if (kind >= 0 && kind <= 2)
    vt->change_title(vt->user_data, kind, semicolon + 1);
}

// Prints one byte at the cursor, wrapping first when the last column was
// written by the previous one.
static inline void print_byte(VtTerminalState *vt, unsigned int c) {
  if (vt->charset)
    c = vt->charset[c];
  if (vt->mode & VTMODE_INSERT)
    vt_insert_chars(vt, 1);
  if (vt->cursor_x >= vt->width) {
    if (vt->mode & VTMODE_WRAPOFF) {
      vt->cursor_x = vt->width - 1;
    } else {
      vt_lf(vt);
      vt->cursor_x = 0;
    }
  }
  VtScreenLine *l = vt->this_line;
  l->cells[vt->cursor_x] = c | (vt->attr & VTATTR_MASK);
  l->modcount++;
  vt->cursor_x++;
}

static void call(VtTerminalState *vt, const VtJump &e) {
  if (e.process)
    e.process(vt);
}

void vt_parse_vt(VtTerminalState *vt, const char *ptr, int length) {
  vorla_return_if_fail(vt != NULL);
  vorla_return_if_fail(ptr != NULL || length <= 0);

  const unsigned char *p = reinterpret_cast<const unsigned char *>(ptr);
  const unsigned char *end = p + (length > 0 ? length : 0);
  while (p < end) {
    unsigned int c = *p++;
    const VtJump &e = VTJUMPS[c & 0x7F];
    switch (vt->state) {
    case VT_STATE_GROUND:
      if (e.modes & VT_PRINTABLE)
        print_byte(vt, c);
      else if (e.modes & VT_CONTROL)
        call(vt, e);
      else if (c == 27)
        vt->state = VT_STATE_ESCAPE;
      break;

    case VT_STATE_ESCAPE:
      if (e.modes & VT_SINGLE) {
        vt->arg_count = 0;
        vt->args[0] = 0;
        call(vt, e);
        vt->state = VT_STATE_GROUND;
      } else if (c == '[') {
        vt->arg_acc = 0;
        vt->arg_count = 0;
        vt->state = VT_STATE_CSI;
      } else if (c == 'O') {
        vt->state = VT_STATE_ESCAPE_O;
      } else if (c == ']') {
        vt->title_pos = vt->title;
        vt->state = VT_STATE_TITLE;
      } else if (e.modes & VT_INTERMEDIATE) {
        vt->args[0] = static_cast<int>(c & 0x7F);
        vt->state = VT_STATE_INTERMEDIATE;
      } else {
        vt->state = VT_STATE_GROUND;
      }
      break;

    case VT_STATE_CSI:
    case VT_STATE_CSI_QUESTION:
    case VT_STATE_CSI_SPACE:
    case VT_STATE_CSI_BANG:
    case VT_STATE_CSI_APOSTROPHE:
      if (vt->state == VT_STATE_CSI && c == '?') {
        vt->state = VT_STATE_CSI_QUESTION;
      } else if (vt->state == VT_STATE_CSI && c == '!') {
        vt->state = VT_STATE_CSI_BANG;
      } else if (e.modes & VT_DIGIT) {
        if (vt->arg_acc < ARG_LIMIT)
          vt->arg_acc = vt->arg_acc * 10 + static_cast<int>(c) - 48;
      } else if ((e.modes & VT_PARAMETER) || c == ':' || c == ';') {
        if (vt->arg_count < VTPARAM_MAXARGS)
          vt->args[vt->arg_count++] = vt->arg_acc;
        vt->arg_acc = 0;
        if (e.modes & VT_PARAMETER) {
          call(vt, e);
          vt->state = VT_STATE_GROUND;
        }
      } else if (e.modes & VT_CONTROL) {
        call(vt, e);
      } else if (c == ' ') {
        vt->state = VT_STATE_CSI_SPACE;
      } else if (c == '\'') {
        vt->state = VT_STATE_CSI_APOSTROPHE;
      } else {
        vt->state = VT_STATE_GROUND;
      }
      break;

    case VT_STATE_ESCAPE_O:
      if (e.modes & VT_ESCAPE_O) {
        vt->args[0] = 0;
        call(vt, e);
      }
      vt->state = VT_STATE_GROUND;
      break;

    case VT_STATE_TITLE:
      if (c == 7) {
        *vt->title_pos = 0;
        vt->state = VT_STATE_GROUND;
        dispatch_title(vt);
      } else if (c == 10) {
        vt->state = VT_STATE_GROUND;
      } else if (vt->title_pos - vt->title < VTTITLE_MAX) {
        *vt->title_pos++ = static_cast<char>(c);
      }
      break;

    case VT_STATE_INTERMEDIATE:
      vt->args[1] = static_cast<int>(c);
      vt->arg_count = 0;
      call(vt, VTJUMPS[vt->args[0] & 0x7F]);
      vt->state = VT_STATE_GROUND;
      break;

    default:
      vt->state = VT_STATE_GROUND;
      break;
    }
  }
}
