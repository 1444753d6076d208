// The calculator: a display drawn from a glyph strip, a grid of buttons,
// and a stack that evaluates strictly from left to right.

#include "vorla-calculator.h"

#include <errno.h>
#include <math.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>

#include <initializer_list>

#include <gdk/gdkkeysyms.h>

#include "gdk_imlib.h"
#include "vorla-check.h"
#include "vorla-destroy.h"
#include "vorla-files.h"
#include "vorla-i18n.h"
#include "vorla-pixmap.h"
#include "vorla-screen-copy.h"
#include "vorla-type-register.h"

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kE = 2.718281828459045;

// The display: 13 slots of one glyph each; slot 0 holds the memory mark,
// the text ends in slot 12. The glyph strip has one 20 x 30 cell a glyph.
constexpr int kGlyphWidth = 20;
constexpr int kGlyphHeight = 30;
constexpr int kSlots = 13;
constexpr int kDisplayWidth = kSlots * kGlyphWidth;
constexpr int kPointGlyph = 200, kPlusGlyph = 220, kMinusGlyph = 240;
constexpr int kMemoryGlyph = 260, kExponentGlyph = 280;
constexpr int kDisplayChars = 12;  // result_string holds one more, the NUL
constexpr int kStartPrecision = 12;

constexpr int kRows = 8, kColumns = 5;
constexpr int kButtonPadding = 2;

const char kGlyphFile[] = "calculator-font.png";

enum ItemType { kNumber = 0, kOperator = 1, kParenthesis = 2 };

using Unary = gdouble (*)(gdouble);
using Binary = gdouble (*)(gdouble, gdouble);

// One entry of the stack: a number, an operator waiting for its right
// operand, or an open parenthesis.
struct StackItem {
  int type;
  union {
    gdouble number;
    Binary func;
  } d;
};

struct Key;
using Handler = void (*)(VorlaCalculator *, const Key *);

// One button of the grid. Its handler reads what it needs of the rest.
struct Key {
  const char *label;
  Handler handler;
  Unary unary, unary_inverse;
  Binary binary, binary_inverse;
  const char *digit;
  gdouble constant;
  bool angles;  // the argument is an angle in the calculator's mode
  guint key, key2;
};

enum { RESULT_CHANGED, LAST_SIGNAL };

guint klass_signals[LAST_SIGNAL] = {0};
GtkVBoxClass *parent_class = nullptr;

// The glyph strip, loaded once and shared by all calculators.
VorlaPixmap *glyphs = nullptr;

// ---- the stack

StackItem *top_item(VorlaCalculator *gc) {
  return gc->stack ? static_cast<StackItem *>(gc->stack->data) : nullptr;
}

StackItem *item_below_top(VorlaCalculator *gc) {
  return gc->stack && gc->stack->next ? static_cast<StackItem *>(gc->stack->next->data) : nullptr;
}

bool top_is(VorlaCalculator *gc, int type) {
  StackItem *top = top_item(gc);
  return top && top->type == type;
}

void push_item(VorlaCalculator *gc, int type, gdouble number = 0, Binary func = nullptr) {
  auto *item = g_new0(StackItem, 1);
  item->type = type;
  if (type == kOperator)
    item->d.func = func;
  else
    item->d.number = number;
  gc->stack = g_list_prepend(gc->stack, item);
}

void pop_item(VorlaCalculator *gc) {
  if (!gc->stack) {
    g_warning("Stack underflow!");
    return;
  }
  g_free(gc->stack->data);
  gc->stack = g_list_delete_link(gc->stack, gc->stack);
}

void free_stack(VorlaCalculator *gc) {
  while (gc->stack) pop_item(gc);
}

// The number being typed goes on the stack.
void push_input(VorlaCalculator *gc) {
  if (!gc->add_digit) return;
  push_item(gc, kNumber, gc->result);
  gc->add_digit = 0;
}

// ---- arithmetic

// A computation runs with errno cleared and a SIGFPE turned into ERANGE;
// the previous handler comes back afterwards.
class FpeGuard {
 public:
  FpeGuard() {
    struct sigaction sa;
    memset(&sa, 0, sizeof sa);
    sa.sa_handler = [](int) { errno = ERANGE; };
    sigemptyset(&sa.sa_mask);
    sigaction(SIGFPE, &sa, &previous_);
    errno = 0;
  }
  ~FpeGuard() { sigaction(SIGFPE, &previous_, nullptr); }
  FpeGuard(const FpeGuard &) = delete;
  FpeGuard &operator=(const FpeGuard &) = delete;

 private:
  struct sigaction previous_;
};

// errno above 0 or a result that is no finite number is an error.
bool failed(gdouble value) {
  if (errno > 0 || !isfinite(value)) {
    errno = 0;
    return true;
  }
  return false;
}

gdouble c_add(gdouble a, gdouble b) { return a + b; }
gdouble c_sub(gdouble a, gdouble b) { return a - b; }
gdouble c_mul(gdouble a, gdouble b) { return a * b; }
gdouble c_div(gdouble a, gdouble b) {
  if (b == 0) {
    errno = ERANGE;
    return 0;
  }
  return a / b;
}
gdouble c_pow(gdouble a, gdouble b) { return pow(a, b); }
gdouble c_inv(gdouble x) {
  if (x == 0) {
    errno = ERANGE;
    return 0;
  }
  return 1 / x;
}
gdouble c_square(gdouble x) { return pow(x, 2.0); }
gdouble c_sqrt(gdouble x) { return sqrt(x); }
gdouble c_pow10(gdouble x) { return pow(10.0, x); }
gdouble c_powe(gdouble x) { return pow(kE, x); }
gdouble c_neg(gdouble x) { return -x; }
// The product stops growing once it is infinite, so a huge argument does
// not loop for ever: the result is the same overflow.
gdouble c_fact(gdouble x) {
  if (x < 0 || x != floor(x)) {
    errno = ERANGE;
    return 0;
  }
  gdouble product = 1;
  for (gdouble i = x; i > 1 && isfinite(product); --i) product *= i;
  return product;
}

gdouble convert_angle(gdouble value, VorlaCalculatorMode from, VorlaCalculatorMode to) {
  if (from == to) return value;
  switch (from) {
    case VORLA_CALCULATOR_DEG:
      return to == VORLA_CALCULATOR_RAD ? value * kPi / 180 : value * 200 / 180;
    case VORLA_CALCULATOR_RAD:
      return to == VORLA_CALCULATOR_DEG ? value * 180 / kPi : value * 200 / kPi;
    case VORLA_CALCULATOR_GRAD:
      return to == VORLA_CALCULATOR_RAD ? value * kPi / 200 : value * 180 / 200;
  }
  return value;
}

// ---- the display

int glyph_x(char c) {
  if (c >= '0' && c <= '9') return (c - '0') * kGlyphWidth;
  switch (c) {
    case '.': return kPointGlyph;
    case '+': return kPlusGlyph;
    case '-': return kMinusGlyph;
    case 'e': return kExponentGlyph;
    default: return -1;
  }
}

bool load_glyphs() {
  if (glyphs) return true;
  gchar *path = vorla_pixmap_path(kGlyphFile);
  if (path && vorla_file_exists(path)) {
    GtkWidget *strip = vorla_pixmap_new_from_file(path);
    g_object_ref_sink(strip);
    if (VORLA_PIXMAP(strip)->pixmap)
      glyphs = VORLA_PIXMAP(strip);
    else
      g_object_unref(strip);
  }
  g_free(path);
  return glyphs != nullptr;
}

// The object data key of a calculator's own copy of the strip.
constexpr const char *kOwnStrip = "vorla-calculator-glyphs";

// The strip to draw a calculator's display from: the shared one on its
// screen, else a copy of it made for the calculator on the calculator's
// own screen (a pixmap of another screen cannot be drawn there).
GdkPixmap *strip_for(GtkWidget *widget) {
  if (gdk_drawable_get_screen(glyphs->pixmap) == gtk_widget_get_screen(widget))
    return glyphs->pixmap;
  auto *own = static_cast<GdkPixmap *>(gtk_object_get_data(GTK_OBJECT(widget), kOwnStrip));
  if (own) return own;
  own = GDK_PIXMAP(g_object_ref(glyphs->pixmap));
  vorla::move_pixmap_to_screen(&own, nullptr, gdk_imlib_get_colormap(),
                               gtk_widget_get_colormap(widget));
  gtk_object_set_data_full(GTK_OBJECT(widget), kOwnStrip, own, g_object_unref);
  return own;
}

void put_glyph(GdkPixmap *target, GdkPixmap *strip, GdkGC *gc, int glyph, int slot) {
  gdk_draw_drawable(target, gc, strip, glyph, 0, slot * kGlyphWidth, 0, kGlyphWidth, kGlyphHeight);
}

// The text is drawn from its last character backwards into the slots
// 12, 11, ...; a character without a glyph leaves its slot black.
void draw_display(VorlaCalculator *gc) {
  if (!GTK_WIDGET_REALIZED(gc) || !gc->display) return;
  GdkPixmap *pixmap = nullptr;
  gtk_pixmap_get(GTK_PIXMAP(gc->display), &pixmap, nullptr);
  GdkGC *black = GTK_WIDGET(gc)->style->black_gc;
  gdk_draw_rectangle(pixmap, black, TRUE, 0, 0, kDisplayWidth, kGlyphHeight);
  GdkPixmap *strip = strip_for(GTK_WIDGET(gc));
  if (gc->memory != 0) put_glyph(pixmap, strip, black, kMemoryGlyph, 0);
  int len = int(strlen(gc->result_string));
  for (int i = len - 1, slot = kSlots - 1; i >= 0 && slot >= 0; --i, --slot) {
    int x = glyph_x(gc->result_string[i]);
    if (x >= 0) put_glyph(pixmap, strip, black, x, slot);
  }
  gtk_widget_queue_draw(gc->display);
}

void set_error(VorlaCalculator *gc) {
  gc->error = 1;
  strcpy(gc->result_string, "e");
  draw_display(gc);
}

// The display's numbers have the "." of its glyph strip whatever the
// locale writes: they are written and read in the C locale's form.
gdouble display_number(const char *text) { return g_ascii_strtod(text, nullptr); }

// The precision goes down from 12 until the text, sign position
// included, fits the display.
void format_result(VorlaCalculator *gc) {
  char text[64];
  for (int precision = kStartPrecision; precision >= 1; --precision) {
    char format[16];
    snprintf(format, sizeof format, "%%.%dg", precision);
    text[0] = ' ';
    g_ascii_formatd(text + 1, sizeof text - 1, format, gc->result);
    if (text[1] == '-') memmove(text, text + 1, strlen(text));
    if (strlen(text) <= size_t(kDisplayChars)) break;
  }
  g_strlcpy(gc->result_string, text, sizeof gc->result_string);
}

void show_result(VorlaCalculator *gc) {
  if (!top_is(gc, kNumber)) return;
  gc->result = top_item(gc)->d.number;
  format_result(gc);
  draw_display(gc);
  gtk_signal_emit(GTK_OBJECT(gc), klass_signals[RESULT_CHANGED], gc->result);
}

// One computation, its value stored: FALSE when it failed and the error
// state was entered.
template <class Compute>
bool computed(VorlaCalculator *gc, gdouble *value, Compute compute) {
  {
    FpeGuard guard;
    *value = compute();
  }
  if (!failed(*value)) return true;
  set_error(gc);
  return false;
}

// One reduction: number, operator, number on top become their result.
// FALSE when that computation failed and the error state was entered.
bool reduce(VorlaCalculator *gc) {
  if (!top_is(gc, kNumber)) return true;
  StackItem *below = item_below_top(gc);
  if (!below || below->type == kParenthesis) return true;
  GList *third_link = gc->stack->next->next;
  auto *third = third_link ? static_cast<StackItem *>(third_link->data) : nullptr;
  if (below->type != kOperator || !third || third->type != kNumber) {
    g_warning("Corrupt VorlaCalculator stack!");
    return true;
  }
  gdouble right = top_item(gc)->d.number, value;
  bool ok =
      computed(gc, &value, [below, third, right] { return below->d.func(third->d.number, right); });
  pop_item(gc);
  pop_item(gc);
  third->d.number = value;
  return ok;
}

// Makes value the number on top of the stack; returns the previous value.
// Whatever was being typed is replaced, so it is not pushed again later.
gdouble set_value(VorlaCalculator *gc, gdouble value) {
  gdouble previous;
  if (top_is(gc, kNumber)) {
    previous = top_item(gc)->d.number;
    top_item(gc)->d.number = value;
  } else {
    previous = gc->result;
    gc->result = value;
    push_item(gc, kNumber, value);
  }
  gc->add_digit = 0;
  show_result(gc);
  return previous;
}

// A calculator destroyed by a handler of "result_changed" has no toggle
// any more.
void leave_inverse(VorlaCalculator *gc) {
  if (gc->invert_button) gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(gc->invert_button), FALSE);
  gc->invert = 0;
}

// Every handler but the digits' ends by leaving inverse mode, whatever it
// did; in the error state the handlers do nothing at all.
class LeavesInverse {
 public:
  explicit LeavesInverse(VorlaCalculator *gc) : gc_(gc) {}
  ~LeavesInverse() { leave_inverse(gc_); }
  LeavesInverse(const LeavesInverse &) = delete;
  LeavesInverse &operator=(const LeavesInverse &) = delete;

 private:
  VorlaCalculator *gc_;
};

// ---- the buttons

// The number being typed always reads as the number the display shows:
// a key that takes the text beyond the largest double, or below the
// smallest (where digits that are not all 0 read as 0), is ignored, the
// text put back as it was before.
void take_typed(VorlaCalculator *gc, const char *before) {
  const char *text = gc->result_string;
  gdouble typed = display_number(text);
  const char *exponent = strchr(text, 'e');
  size_t mantissa = exponent ? size_t(exponent - text) : strlen(text);
  bool underflow = typed == 0 && strcspn(text, "123456789") < mantissa;
  if (!isfinite(typed) || underflow) {
    g_strlcpy(gc->result_string, before, sizeof gc->result_string);
    return;
  }
  gc->result = typed;
  draw_display(gc);
}

// Digits, "." and "EE" ("e+") extend the number being typed.
void key_digit(VorlaCalculator *gc, const Key *k) {
  const char *digit = k->digit;
  vorla_return_if_fail(digit!=NULL);
  if (gc->error) return;
  if (!gc->add_digit) {
    if (top_is(gc, kNumber)) pop_item(gc);
    gc->add_digit = 1;
    gc->result_string[0] = '\0';
  }
  leave_inverse(gc);
  char *text = gc->result_string;
  size_t len = strlen(text);
  char before[sizeof gc->result_string];
  g_strlcpy(before, text, sizeof before);
  if (strcmp(digit, "e+") == 0) {
    if (strchr(text, 'e') || len > 9) return;
    if (!len) strcpy(text, " 1");
  } else if (strcmp(digit, ".") == 0) {
    // An exponent is whole: a point after the "e" would be shown but not
    // read, and the display would show another number than the one kept.
    if (strchr(text, '.') || strchr(text, 'e') || len > 10) return;
    if (!len) strcpy(text, " 0");
  } else {
    if (len > 11) return;
    if (!len) strcpy(text, " ");
  }
  g_strlcat(text, digit, sizeof gc->result_string);
  // A digit that takes the number beyond the largest double is ignored
  // like one beyond the display.
  take_typed(gc, before);
}

void key_operator(VorlaCalculator *gc, const Key *k) {
  Binary func = k->binary;
  vorla_return_if_fail(func!=NULL);
  if (gc->error) return;
  LeavesInverse leaves(gc);
  push_input(gc);
  if (top_is(gc, kNumber) && !reduce(gc)) return;
  show_result(gc);
  Binary chosen = gc->invert && k->binary_inverse ? k->binary_inverse : func;
  // A second operator in a row takes the place of the first, as a change
  // of mind: two operators on the stack would have no operand between them.
  if (top_is(gc, kOperator))
    top_item(gc)->d.func = chosen;
  else
    push_item(gc, kOperator, 0, chosen);
}

// A pending operation is completed first; the function then works on the
// number on top of the stack.
void apply_unary(VorlaCalculator *gc, const Key *k) {
  push_input(gc);
  if (!top_is(gc, kNumber) || !reduce(gc)) return;
  StackItem *top = top_item(gc);
  gdouble x = top->d.number;
  if (k->angles && !gc->invert) x = convert_angle(x, gc->mode, VORLA_CALCULATOR_RAD);
  gdouble y;
  auto compute = [gc, k, x] {
    return gc->invert && k->unary_inverse ? k->unary_inverse(x) : k->unary(x);
  };
  if (!computed(gc, &y, compute)) return;
  if (k->angles && gc->invert) y = convert_angle(y, VORLA_CALCULATOR_RAD, gc->mode);
  top->d.number = y;
  show_result(gc);
}

void key_unary(VorlaCalculator *gc, const Key *k) {
  Unary func = k->unary;
  vorla_return_if_fail(func!=NULL);
  if (gc->error) return;
  LeavesInverse leaves(gc);
  apply_unary(gc, k);
}

// "+/-" flips the sign of the number being typed (of its exponent once
// it has one), or negates the value like a unary function.
void key_negate(VorlaCalculator *gc, const Key *k) {
  if (gc->error) return;
  LeavesInverse leaves(gc);
  if (!gc->add_digit) {
    apply_unary(gc, k);
    return;
  }
  char *text = gc->result_string;
  char before[sizeof gc->result_string];
  g_strlcpy(before, text, sizeof before);
  if (char *e = strchr(text, 'e'))
    e[1] = e[1] == '-' ? '+' : '-';
  else
    text[0] = text[0] == '-' ? ' ' : '-';
  // 1e-309 holds, 1e+309 is beyond the largest double.
  take_typed(gc, before);
}

void key_equals(VorlaCalculator *gc, const Key *) {
  if (gc->error) return;
  LeavesInverse leaves(gc);
  push_input(gc);
  if (reduce(gc)) show_result(gc);
}

void key_open(VorlaCalculator *gc, const Key *) {
  if (gc->error) return;
  LeavesInverse leaves(gc);
  if (top_is(gc, kNumber))
    top_item(gc)->type = kParenthesis;
  else
    push_item(gc, kParenthesis);
}

void key_close(VorlaCalculator *gc, const Key *) {
  if (gc->error) return;
  LeavesInverse leaves(gc);
  push_input(gc);
  if (!reduce(gc)) return;
  show_result(gc);
  if (top_is(gc, kParenthesis)) {
    pop_item(gc);
  } else if (StackItem *below = item_below_top(gc); below && below->type == kParenthesis) {
    g_free(below);
    gc->stack = g_list_delete_link(gc->stack, gc->stack->next);
  }
}

void key_store(VorlaCalculator *gc, const Key *) {
  if (gc->error) return;
  LeavesInverse leaves(gc);
  push_input(gc);
  gc->memory = gc->result;
  draw_display(gc);
}

void key_sum(VorlaCalculator *gc, const Key *) {
  if (gc->error) return;
  LeavesInverse leaves(gc);
  push_input(gc);
  // A sum beyond the largest number leaves the memory as it was.
  gdouble sum;
  if (!computed(gc, &sum, [gc] { return gc->memory + gc->result; })) return;
  gc->memory = sum;
  draw_display(gc);
}

void key_recall(VorlaCalculator *gc, const Key *) {
  if (gc->error) return;
  LeavesInverse leaves(gc);
  set_value(gc, gc->memory);
}

void key_exchange(VorlaCalculator *gc, const Key *) {
  if (gc->error) return;
  LeavesInverse leaves(gc);
  gc->memory = set_value(gc, gc->memory);
  draw_display(gc);
}

void key_constant(VorlaCalculator *gc, const Key *k) {
  if (gc->error) return;
  LeavesInverse leaves(gc);
  set_value(gc, k->constant);
}

const char *const kModeLabels[] = {VORLA_N_("DEG"), VORLA_N_("RAD"), VORLA_N_("GRAD")};

// Steps the angle mode; with INV the number on top is converted too.
void key_angle_mode(VorlaCalculator *gc, const Key *, GtkWidget *button) {
  if (gc->error) return;
  LeavesInverse leaves(gc);
  VorlaCalculatorMode old = gc->mode;
  gc->mode = VorlaCalculatorMode((gc->mode + 1) % 3);
  gtk_label_set_text(GTK_LABEL(GTK_BIN(button)->child),
                     vorla::translate(vorla::kLibraryDomain, kModeLabels[gc->mode]));
  if (!gc->invert) return;
  push_input(gc);
  if (!top_is(gc, kNumber)) return;
  gdouble converted;
  auto convert = [gc, old] { return convert_angle(top_item(gc)->d.number, old, gc->mode); };
  if (!computed(gc, &converted, convert)) return;
  top_item(gc)->d.number = converted;
  show_result(gc);
}

void key_clear_entry(VorlaCalculator *gc, const Key *) { vorla_calculator_clear(gc, FALSE); }
void key_all_clear(VorlaCalculator *gc, const Key *) { vorla_calculator_clear(gc, TRUE); }

// The angle-mode button changes its own label, so it is told apart.
void key_mode_marker(VorlaCalculator *, const Key *) {}

constexpr Key digit(const char *label, const char *text, guint key = 0, guint key2 = 0) {
  return {label, key_digit, nullptr, nullptr, nullptr, nullptr, text, 0, false, key, key2};
}
constexpr Key op(const char *label, Binary f, guint key, guint key2 = 0) {
  return {label, key_operator, nullptr, nullptr, f, nullptr, nullptr, 0, false, key, key2};
}
constexpr Key fn(const char *label, Unary f, Unary inverse, bool angles = false, guint key = 0) {
  return {label, key_unary, f, inverse, nullptr, nullptr, nullptr, 0, angles, key, 0};
}
constexpr Key act(const char *label, Handler h, guint key = 0, guint key2 = 0) {
  return {label, h, nullptr, nullptr, nullptr, nullptr, nullptr, 0, false, key, key2};
}
constexpr Key constant(const char *label, gdouble value) {
  return {label, key_constant, nullptr, nullptr, nullptr, nullptr, nullptr, value, false, 0, 0};
}
constexpr Key negate() {
  return {VORLA_N_("+/-"), key_negate, c_neg, nullptr, nullptr, nullptr, nullptr, 0, false, 0, 0};
}
constexpr Key none() { return act(nullptr, nullptr); }

// The grid, row by row; the empty cell is the "INV" toggle's.
const Key kGrid[kRows][kColumns] = {
    {fn("1/x", c_inv, nullptr), fn("x^2", c_square, c_sqrt), fn("SQRT", c_sqrt, c_square),
     act("CE/C", key_clear_entry), act("AC", key_all_clear)},
    {none(), fn("sin", sin, asin, true), fn("cos", cos, acos, true), fn("tan", tan, atan, true),
     act("DEG", key_mode_marker)},
    {constant("e", kE), digit("EE", "e+"), fn("log", log10, c_pow10), fn("ln", log, c_powe),
     op("x^y", c_pow, GDK_asciicircum)},
    {constant("PI", kPi), fn("x!", c_fact, nullptr, false, GDK_exclam),
     act("(", key_open, GDK_parenleft), act(")", key_close, GDK_parenright),
     op("/", c_div, GDK_slash, GDK_KP_Divide)},
    {act("STO", key_store), digit("7", "7", GDK_7, GDK_KP_7), digit("8", "8", GDK_8, GDK_KP_8),
     digit("9", "9", GDK_9, GDK_KP_9), op("*", c_mul, GDK_asterisk, GDK_KP_Multiply)},
    {act("RCL", key_recall), digit("4", "4", GDK_4, GDK_KP_4), digit("5", "5", GDK_5, GDK_KP_5),
     digit("6", "6", GDK_6, GDK_KP_6), op("-", c_sub, GDK_minus, GDK_KP_Subtract)},
    {act("SUM", key_sum), digit("1", "1", GDK_1, GDK_KP_1), digit("2", "2", GDK_2, GDK_KP_2),
     digit("3", "3", GDK_3, GDK_KP_3), op("+", c_add, GDK_plus, GDK_KP_Add)},
    {act("EXC", key_exchange), digit("0", "0", GDK_0, GDK_KP_0),
     digit(".", ".", GDK_period, GDK_KP_Decimal), negate(),
     act("=", key_equals, GDK_equal, GDK_KP_Enter)},
};

void button_clicked(GtkWidget *button, const Key *k) {
  auto *gc = static_cast<VorlaCalculator *>(gtk_object_get_user_data(GTK_OBJECT(button)));
  // The handlers' check texts are the library's own, spacing included.
  vorla_return_if_fail(gc!=NULL);
  // "result_changed" reaches the application in the middle of a key's
  // work, and its handler may destroy the calculator: the hold keeps the
  // calculator to finish on.
  vorla::Held held(gc);
  if (k->handler == key_mode_marker)
    key_angle_mode(gc, k, button);
  else
    k->handler(gc, k);
}

void invert_toggled(GtkToggleButton *toggle, VorlaCalculator *gc) {
  gc->invert = gtk_toggle_button_get_active(toggle) ? 1 : 0;
}

// A key works with no modifier, with Shift and with Caps Lock.
void add_key(GtkWidget *button, GtkAccelGroup *accel, guint key, GtkAccelFlags flags) {
  for (GdkModifierType mods : {GdkModifierType(0), GDK_SHIFT_MASK, GDK_LOCK_MASK})
    gtk_widget_add_accelerator(button, "clicked", accel, key, mods, flags);
}

void build_grid(VorlaCalculator *gc) {
  GtkWidget *table = gtk_table_new(kRows, kColumns, TRUE);
  gtk_box_pack_end(GTK_BOX(gc), table, TRUE, TRUE, 0);
  gtk_widget_show(table);
  for (int row = 0; row < kRows; ++row)
    for (int col = 0; col < kColumns; ++col) {
      const Key *k = &kGrid[row][col];
      if (!k->label) continue;
      GtkWidget *button =
          gtk_button_new_with_label(vorla::translate(vorla::kLibraryDomain, k->label));
      gtk_object_set_user_data(GTK_OBJECT(button), gc);
      gtk_signal_connect(GTK_OBJECT(button), "clicked", GTK_SIGNAL_FUNC(button_clicked),
                         const_cast<Key *>(k));
      if (k->key) add_key(button, gc->accel, k->key, GTK_ACCEL_VISIBLE);
      if (k->key2) add_key(button, gc->accel, k->key2, GtkAccelFlags(0));
      gtk_table_attach(GTK_TABLE(table), button, col, col + 1, row, row + 1,
                       GtkAttachOptions(GTK_EXPAND | GTK_SHRINK | GTK_FILL), GtkAttachOptions(0),
                       kButtonPadding, kButtonPadding);
      gtk_widget_show(button);
    }
  gc->invert_button =
      gtk_toggle_button_new_with_label(vorla::translate(vorla::kLibraryDomain, "INV"));
  gtk_signal_connect(GTK_OBJECT(gc->invert_button), "toggled", GTK_SIGNAL_FUNC(invert_toggled), gc);
  gtk_table_attach_defaults(GTK_TABLE(table), gc->invert_button, 0, 1, 1, 2);
  gtk_widget_show(gc->invert_button);
}

// The display is made once the calculator has a window to take the depth
// from; a calculator realized again keeps the one it has.
void realized(GtkWidget *widget) {
  VorlaCalculator *gc = VORLA_CALCULATOR(widget);
  if (gc->display) {
    draw_display(gc);
    return;
  }
  if (!load_glyphs()) {
    g_warning("Can't find calculator-font.png");
    return;
  }
  GdkPixmap *pixmap = gdk_pixmap_new(widget->window, kDisplayWidth, kGlyphHeight, -1);
  // The image widget takes the calculator's colours, which fit the
  // pixmap of the calculator's screen, before it is given the pixmap.
  gc->display = GTK_WIDGET(g_object_new(GTK_TYPE_PIXMAP, nullptr));
  gtk_widget_set_colormap(gc->display, gtk_widget_get_colormap(widget));
  gtk_pixmap_set(GTK_PIXMAP(gc->display), pixmap, nullptr);
  gdk_pixmap_unref(pixmap);
  gtk_box_pack_start(GTK_BOX(gc), gc->display, FALSE, FALSE, 0);
  gtk_widget_show(gc->display);
  draw_display(gc);
}

void vorla_calculator_class_init(VorlaCalculatorClass *klass);
void vorla_calculator_init(VorlaCalculator *gc);

}  // namespace

VORLA_DEFINE_TYPE(vorla_calculator_get_type, VorlaCalculator, VorlaCalculatorClass, GTK_TYPE_VBOX,
                  vorla_calculator_class_init, vorla_calculator_init)

namespace {

void vorla_calculator_destroy(GtkObject *object);

void vorla_calculator_class_init(VorlaCalculatorClass *klass) {
  GtkObjectClass *object_class = GTK_OBJECT_CLASS(klass);
  parent_class = static_cast<GtkVBoxClass *>(gtk_type_class(GTK_TYPE_VBOX));
  klass_signals[RESULT_CHANGED] =
      gtk_signal_new("result_changed", GTK_RUN_LAST, GTK_CLASS_TYPE(object_class),
                     GTK_SIGNAL_OFFSET(VorlaCalculatorClass, result_changed),
                     g_cclosure_marshal_VOID__DOUBLE, GTK_TYPE_NONE, 1, GTK_TYPE_DOUBLE);
  klass->result_changed = nullptr;
  object_class->destroy = vorla_calculator_destroy;
}

void vorla_calculator_init(VorlaCalculator *gc) {
  gc->result = 0;
  strcpy(gc->result_string, "0");
  gc->memory = 0;
  gc->display = nullptr;
  gc->mode = VORLA_CALCULATOR_DEG;
  gc->add_digit = gc->error = gc->invert = 0;
  gc->stack = nullptr;
  // The 0 on show is the first operand, as after "AC": an operator
  // pressed first works on it instead of finding no left operand.
  push_item(gc, kNumber, 0);
  gc->accel = gtk_accel_group_new();
  gtk_signal_connect_after(GTK_OBJECT(gc), "realize", GTK_SIGNAL_FUNC(realized), nullptr);
  build_grid(gc);
}

// GTK 2 runs destroy again when the last reference goes: the stack and
// the group are released by then.
void vorla_calculator_destroy(GtkObject *object) {
  vorla_return_if_fail(object != NULL);
  vorla_return_if_fail(VORLA_IS_CALCULATOR (object));
  VorlaCalculator *gc = VORLA_CALCULATOR(object);
  free_stack(gc);
  vorla::clear(gc->accel, g_object_unref);
  // The toggle and the display go with the calculator's children.
  gc->invert_button = nullptr;
  gc->display = nullptr;
  vorla::chain_destroy(GTK_OBJECT_CLASS(parent_class), object);
}

}  // namespace

GtkWidget *vorla_calculator_new(void) {
  return GTK_WIDGET(gtk_type_new(vorla_calculator_get_type()));
}

// "CE/C" replaces the entry by 0; a number on top of the stack is that
// entry, so it is dropped first and the stack keeps one operand there.
void vorla_calculator_clear(VorlaCalculator *gc, const gboolean reset) {
  vorla_return_if_fail(gc != NULL);
  vorla_return_if_fail(VORLA_IS_CALCULATOR (gc));
  vorla::Held held(gc);
  if (reset) {
    free_stack(gc);
    gc->memory = 0;
    gc->mode = VORLA_CALCULATOR_DEG;
  } else if (top_is(gc, kNumber)) {
    pop_item(gc);
  }
  gc->result = 0;
  strcpy(gc->result_string, "0");
  gc->error = 0;
  gc->invert = 0;
  gc->add_digit = 1;
  push_input(gc);
  show_result(gc);
  leave_inverse(gc);
}

void vorla_calculator_set(VorlaCalculator *gc, gdouble result) {
  vorla_return_if_fail(gc != NULL);
  vorla_return_if_fail(VORLA_IS_CALCULATOR (gc));
  // The display cannot show infinity or "not a number": like the result
  // of a failed computation, such a value is the error state.
  if (!isfinite(result)) {
    set_error(gc);
    return;
  }
  // The number shown is one the keys can work on again.
  gc->error = 0;
  set_value(gc, result);
}
