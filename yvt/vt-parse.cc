// The escape parser: a ten-state machine driven by the dispatch table.
// Its state lives in the terminal record, so a sequence split across two
// calls continues where it stopped.
#include <string.h>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include <algorithm>

#include "vorla-check.h"
#include "vt-internal.h"

namespace {

// Parameters stop growing here: larger values mean the same to every
// function, and the accumulator cannot overflow.
const int ARG_LIMIT = 9999999;

// The flag words of the table's entries, from the VT_* bits of yvt-vt.h:
// what the byte may be, by parser state. Every byte from 32 up is also
// printable on the ground state.
constexpr uint32_t CTL = VT_CONTROL;                        // BEL BS HT LF CR SO SI
constexpr uint32_t DIG = VT_PRINTABLE | VT_DIGIT;           // a parameter digit
constexpr uint32_t DIG_ESC = DIG | VT_SINGLE;               // ... and the final of ESC x
constexpr uint32_t INTER = VT_PRINTABLE | VT_INTERMEDIATE;  // ESC I x: intermediate I
constexpr uint32_t ESC = VT_PRINTABLE | VT_SINGLE;          // the final of ESC x
constexpr uint32_t CSI = VT_PRINTABLE | VT_PARAMETER;       // the final of ESC [ ... x
constexpr uint32_t CSI_ESC = CSI | VT_SINGLE;               // ... and of ESC x
constexpr uint32_t CSI_SS3 = CSI | VT_ESCAPE_O;             // ... and of ESC O x
constexpr uint32_t CSI_SS3_ESC = CSI_SS3 | VT_SINGLE;       // all three

// An entry of a printable byte that no sequence ends with, and of a byte
// that is nothing at all.
constexpr VtJump P = {NULL, VT_PRINTABLE};
constexpr VtJump N = {NULL, 0};

}  // namespace

const VtJump VTJUMPS[128] = {
    // 0-15
    N,
    N,
    N,
    N,
    N,
    N,
    N,
    {vt_bell, CTL},
    {vt_bs, CTL},
    {vt_tab, CTL},
    {vt_lf, CTL},
    N,
    N,
    {vt_cr, CTL},
    {vt_so, CTL},
    {vt_si, CTL},
    // 16-31
    N,
    N,
    N,
    N,
    N,
    N,
    N,
    N,
    N,
    N,
    N,
    N,
    N,
    N,
    N,
    N,
    // 32-47:  ! " # $ % & ' ( ) * + , - . /
    P,
    P,
    P,
    {vt_nothing, INTER},
    P,
    P,
    P,
    P,
    {vt_designate, INTER},
    {vt_designate, INTER},
    {vt_designate, INTER},
    {vt_designate, INTER},
    P,
    P,
    P,
    P,
    // 48-63: 0-9 : ; < = > ?
    {NULL, DIG},
    {NULL, DIG},
    {NULL, DIG},
    {NULL, DIG},
    {NULL, DIG},
    {NULL, DIG},
    {NULL, DIG},
    {vt_save_cursor, DIG_ESC},
    {vt_restore_cursor, DIG_ESC},
    {NULL, DIG},
    P,
    P,
    P,
    {vt_keypad_application, ESC},
    {vt_keypad_numeric, ESC},
    P,
    // 64-79: @ A-O
    {vt_insert_char_fn, CSI},
    {vt_cursor_up, CSI_SS3},
    {vt_cursor_down, CSI_SS3},
    {vt_cursor_forward, CSI_SS3},
    {vt_cursor_back, CSI_SS3_ESC},
    {vt_next_line, ESC},
    P,
    {vt_cursor_column, CSI},
    {vt_cursor_position, CSI},
    P,
    {vt_erase_display, CSI},
    {vt_erase_line, CSI},
    {vt_insert_line_fn, CSI},
    {vt_delete_line_fn, CSI_ESC},
    P,
    P,
    // 80-95: P-Z [ \ ] ^ _
    {vt_delete_char_fn, CSI},
    P,
    P,
    {vt_scroll_up_fn, CSI},
    {vt_scroll_down_fn, CSI},
    P,
    P,
    P,
    {vt_erase_char_fn, CSI},
    P,
    {vt_back_tab, CSI},
    P,
    P,
    P,
    {vt_scroll_down_fn, CSI},
    P,
    // 96-111: ` a-o
    P,
    P,
    P,
    {vt_device_attributes, CSI_ESC},
    {vt_line_position, CSI},
    P,
    {vt_cursor_position, CSI},
    P,
    {vt_set_mode, CSI},
    P,
    P,
    {vt_nothing, CSI},
    {vt_reset_mode, CSI},
    {vt_graphic_rendition, CSI},
    {vt_status_report, CSI},
    P,
    // 112-127: p-z { | } ~ DEL
    {vt_device_attributes, CSI},
    P,
    {vt_scroll_region, CSI},
    P,
    P,
    P,
    P,
    P,
    P,
    P,
    P,
    P,
    P,
    {vt_insert_columns, CSI},
    {vt_delete_columns, CSI},
    P,
};

static_assert(sizeof(VTJUMPS) / sizeof(VTJUMPS[0]) == 128, "one entry per 7-bit code");

// Reads the title kind before the ';' by the C library's atoi rules,
// without its overflow.
static int title_kind(const char *text) {
  const char *p = text;
  while (*p == ' ' || (*p >= '\t' && *p <= '\r')) p++;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  long value = 0;
  for (; *p >= '0' && *p <= '9'; p++)
    if (value < 1000000) value = value * 10 + (*p - '0');
  return static_cast<int>(negative ? -value : value);
}

// OSC – set text parameters, ESC ] Ps ; text BEL: the title kind Ps (0 to 2,
// icon and window title, icon title, window title) and the text go to the
// change_title callback.
static void dispatch_title(VtTerminalState *vt) {
  if (vt->change_title == NULL) return;
  const char *semicolon = strchr(vt->title, ';');
  if (semicolon == NULL) return;
  int kind = title_kind(vt->title);
  if (kind >= 0 && kind <= 2) vt->change_title(vt->user_data, kind, semicolon + 1);
}

// Prints one byte at the cursor, wrapping first when the last column was
// written by the previous one.
static inline void print_byte(VtTerminalState *vt, unsigned int c) {
  if (vt->charset) c = vt->charset[c];
  if (vt->cursor_x >= vt->width) {
    if (vt->mode & VTMODE_WRAPOFF) {
      vt->cursor_x = vt->width - 1;
    } else {
      vt_lf(vt);
      vt->cursor_x = 0;
    }
  }
  // In insert mode the blank goes where the character lands, after a
  // wrap on the line it wraps to.
  if (vt->mode & VTMODE_INSERT) vt_insert_chars(vt, 1);
  VtScreenLine *l = vt->this_line;
  l->cells[vt->cursor_x] = c | (vt->attr & VTATTR_MASK);
  vt_touch_line(l);
  l->modcount++;
  vt->cursor_x++;
}

// The bytes that the table marks printable: all whose low seven bits are
// 32 or more (bit 5 or 6 set).
static inline bool printable(unsigned int c) { return (c & 0x60) != 0; }

// Writes the cells of the printable bytes from q on, up to stop, in the
// attribute attr, and returns where it stopped; the line's cells end at
// line_end. With SSE2 the bytes are looked at sixteen at a time (the input
// ends at end, which may lie beyond stop): a block of printable bytes
// becomes its cells at once, and the block that holds the end of the run
// is blended into the cells it reaches, without a branch per cell.
static const unsigned char *plain_cells(const unsigned char *q, const unsigned char *stop,
                                        const unsigned char *end, VtCell *cell,
                                        const VtCell *line_end, VtCell attr) {
#ifdef __SSE2__
  const __m128i zero = _mm_setzero_si128(), low_bits = _mm_set1_epi8(0x60);
  const __m128i fill = _mm_set1_epi32(static_cast<int>(attr));
  while (q < stop && end - q >= 16) {
    __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(q));
    int controls = _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(bytes, low_bits), zero));
    int k =
        static_cast<int>(std::min<ptrdiff_t>(controls ? __builtin_ctz(controls) : 16, stop - q));
    __m128i words[2] = {_mm_unpacklo_epi8(bytes, zero), _mm_unpackhi_epi8(bytes, zero)};
    __m128i cells[4] = {_mm_or_si128(_mm_unpacklo_epi16(words[0], zero), fill),
                        _mm_or_si128(_mm_unpackhi_epi16(words[0], zero), fill),
                        _mm_or_si128(_mm_unpacklo_epi16(words[1], zero), fill),
                        _mm_or_si128(_mm_unpackhi_epi16(words[1], zero), fill)};
    __m128i *out = reinterpret_cast<__m128i *>(cell);
    if (k == 16) {
      for (int g = 0; g < 4; g++) _mm_storeu_si128(out + g, cells[g]);
      q += 16;
      cell += 16;
      continue;
    }
    if (line_end - cell >= 16) {
      // The cells from k on keep what they held.
      static const int kLanes[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
      const __m128i count = _mm_set1_epi32(k);
      for (int g = 0; g < 4; g++) {
        __m128i lanes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(kLanes + 4 * g));
        __m128i mine = _mm_cmpgt_epi32(count, lanes);
        __m128i old = _mm_loadu_si128(out + g);
        _mm_storeu_si128(out + g,
                         _mm_or_si128(_mm_and_si128(mine, cells[g]), _mm_andnot_si128(mine, old)));
      }
    } else {
      for (int i = 0; i < k; i++) cell[i] = q[i] | attr;
    }
    return q + k;
  }
#else
  (void)end;
  (void)line_end;
#endif
  for (; q < stop && printable(*q); q++) *cell++ = *q | attr;
  return q;
}

// Prints the run of printable bytes that starts at p, as print_byte would
// one by one outside insert mode, and returns where it ends: the stretch
// that fits on the line is written in one pass, and the byte after the
// last column wraps (without autowrap, every further byte lands on the
// last column).
static const unsigned char *print_run(VtTerminalState *vt, const unsigned char *p,
                                      const unsigned char *end) {
  const VtCell attr = vt->attr & VTATTR_MASK;
  const unsigned char *charset = vt->charset;
  while (p < end && printable(*p)) {
    if (vt->cursor_x >= vt->width) {
      if (vt->mode & VTMODE_WRAPOFF) {
        const unsigned char *last = p;
        while (last + 1 < end && printable(last[1])) last++;
        VtScreenLine *l = vt->this_line;
        l->cells[vt->width - 1] = (charset ? charset[*last] : *last) | attr;
        vt_touch_line(l);
        l->modcount += static_cast<int>(last - p) + 1;
        vt->cursor_x = vt->width;
        return last + 1;
      }
      vt_lf(vt);
      vt->cursor_x = 0;
    }
    VtScreenLine *l = vt->this_line;
    VtCell *cell = &l->cells[vt->cursor_x];
    const unsigned char *stop = p + std::min<ptrdiff_t>(vt->width - vt->cursor_x, end - p);
    const unsigned char *q = p;
    if (charset) {
      for (; q < stop && printable(*q); q++) *cell++ = charset[*q] | attr;
    } else {
      q = plain_cells(q, stop, end, cell, l->cells + vt->width, attr);
    }
    int k = static_cast<int>(q - p);
    vt_touch_line(l);
    l->modcount += k;
    vt->cursor_x += k;
    p = q;
    if (q < stop) break;
  }
  return p;
}

static void call(VtTerminalState *vt, const VtJump &e) {
  if (e.process) e.process(vt);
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
        if (e.modes & VT_PRINTABLE) {
          if (vt->mode & VTMODE_INSERT) {
            print_byte(vt, c);
          } else {
            p = print_run(vt, p - 1, end);
          }
        } else if (e.modes & VT_CONTROL)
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
          if (vt->arg_acc < ARG_LIMIT) vt->arg_acc = vt->arg_acc * 10 + static_cast<int>(c) - 48;
        } else if ((e.modes & VT_PARAMETER) || c == ':' || c == ';') {
          if (vt->arg_count < VTPARAM_MAXARGS) vt->args[vt->arg_count++] = vt->arg_acc;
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

      default: vt->state = VT_STATE_GROUND; break;
    }
  }
}
