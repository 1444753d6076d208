// The format-string dialog builder: one walk over the format builds the
// window, a nested main loop runs it, and the getters of the widgets that
// return values write them back through the caller's pointers.

#include "gtkcauldron.h"

#include <gdk/gdkkeysyms.h>
#include <stdarg.h>
#include <stdlib.h>
#include <string.h>

#include <deque>
#include <string>
#include <vector>

#include "vorla-check.h"
#include "vorla-entry-focus.h"
#include "vorla-entry.h"
#include "vorla-file-entry.h"
#include "vorla-guard.h"
#include "vorla-input-method.h"
#include "vorla-main-loop.h"
#include "vorla-number-entry.h"
#include "vorla-stock.h"
#include "vorla-utf8-text.h"
#include "widgets/cauldron-format.h"

const gchar *const GTK_CAULDRON_ENTER = "GTK_CAULDRON_ENTER";
const gchar *const GTK_CAULDRON_ESCAPE = "GTK_CAULDRON_ESCAPE";

namespace {

using vorla_cauldron::Direction;
using vorla_cauldron::Layout;
using vorla_cauldron::Marked;

constexpr int kDefaultUnit = 3;
constexpr size_t kMaxStack = 250;  // stacked containers, the window included
constexpr size_t kMaxTexts = 63;   // texts filled in once the window is shown
constexpr guint kTableSpacing = 2;
const char kOptionLetters[] = "xfpsieocrdqjhvaugn";

[[noreturn]] void fatal(const std::string &message) { vorla_fatal("%s", message.c_str()); }

[[noreturn]] void bracketing_error() { fatal("bracketing error in call to gtk_dialog_cauldron()"); }

// The letters that follow a conversion, a closing bracket or a label.
struct Options {
  bool expand = false, fill = false, plain_add = false, focus = false, editable = false;
  bool hscroll = false, vscroll = false, adjustment = false, stock = false;
  bool writes_back = false, quits = false, page = false;
  int padding = 0;
  bool has_shadow = false, bad_shadow = false;
  GtkShadowType shadow = GTK_SHADOW_NONE;
  int accelerators = 0, marked_accelerators = 0;
  bool callback = false;
};

// A widget that returns a value, and how its value is read. The widget
// is NULL once destroyed: a handler of the caller's may destroy it while
// the dialog runs.
struct Result {
  void (*get)(GtkWidget *widget, gpointer out);
  GtkWidget *widget;
  gpointer out;
};

struct Builder;

// One %B button. The table grows with the format: any number of buttons.
struct Button {
  Builder *builder;
  const gchar *label;  // as the caller passed it
  bool writes_back;    // option r, with values made before it
  bool quits;          // option q
};

struct Builder {
  glong options = 0;
  int unit = kDefaultUnit;
  GtkCauldronNextArgCallback next_arg = nullptr;
  gpointer fetch_data = nullptr;

  std::string format;
  size_t pos = 0;
  std::vector<GtkWidget *> stack;
  std::deque<Result> results;  // the records stay where they are
  std::deque<Button> buttons;
  std::vector<std::pair<GtkWidget *, const gchar *>> texts;
  GtkWidget *window = nullptr;
  GtkAccelGroup *accel = nullptr;
  GtkWidget *focus = nullptr;
  GSList *radio_group = nullptr;
  std::vector<GtkWidget *> made_notebooks;

  gchar *result = nullptr;
  // The dialog's own loop: ending it ends this dialog's run alone, also
  // while another dialog runs its loop inside it.
  GMainLoop *loop = nullptr;
  bool window_gone = false;

  // ---- arguments, each fetched with its real type
  template <typename T>
  T fetch(gint type) {
    T value{};
    next_arg(type, fetch_data, &value);
    return value;
  }
  const gchar *string() { return fetch<const gchar *>(CAULDRON_ARG_STRING); }
  gchar **string_ptr() { return fetch<gchar **>(CAULDRON_ARG_STRING_PTR); }
  gint integer() { return fetch<gint>(CAULDRON_ARG_INT); }
  gint *int_ptr() { return fetch<gint *>(CAULDRON_ARG_INT_PTR); }
  gpointer data() { return fetch<gpointer>(CAULDRON_ARG_DATA); }
  gdouble real() { return fetch<gdouble>(CAULDRON_ARG_DOUBLE); }
  gdouble *double_ptr() { return fetch<gdouble *>(CAULDRON_ARG_DOUBLE_PTR); }
  GCallback callback() { return fetch<GCallback>(CAULDRON_ARG_CALLBACK); }

  // ---- the container stack
  void push(GtkWidget *w) {
    if (stack.size() >= kMaxStack) fatal("to many widget's in gtk_dialog_cauldron()");
    stack.push_back(w);
  }
  GtkWidget *top() {
    if (stack.empty()) bracketing_error();
    return stack.back();
  }
  GtkWidget *pop() {
    GtkWidget *w = top();
    stack.pop_back();
    return w;
  }

  void end_loop() {
    if (loop) g_main_loop_quit(loop);
  }
  // A getter may run a handler (a spin button's "value_changed") that
  // destroys a widget whose turn comes later.
  void write_back() {
    for (const Result &r : results)
      if (r.widget) r.get(r.widget, r.out);
  }
  Builder() = default;
  Builder(const Builder &) = delete;
  Builder &operator=(const Builder &) = delete;
  ~Builder() { forget_results(); }
  // The widgets that outlive the dialog (held elsewhere) stop telling it
  // of their destroy.
  void forget_results() {
    for (Result &r : results)
      if (r.widget)
        g_signal_handlers_disconnect_by_func(
            r.widget, reinterpret_cast<gpointer>(gtk_widget_destroyed), &r.widget);
    results.clear();
  }

  void build();
  void walk_char();
  void open_box();
  void open_paned();
  void inline_label();
  void conversion();
  void close_group();
  Options read_options();
  void finish(GtkWidget *widget, const Options &o);
  void apply_accelerators(GtkWidget *widget, const Options &o);
  void add(GtkWidget *widget, const Options &o, GtkWidget *shadowed = nullptr);
  void add_result(void (*get)(GtkWidget *, gpointer), GtkWidget *widget, gpointer out) {
    if (!out) return;
    results.push_back({get, widget, out});
    g_signal_connect(widget, "destroy", G_CALLBACK(gtk_widget_destroyed), &results.back().widget);
  }
};

// ---- getters

void get_entry_text(GtkWidget *entry, gpointer out) {
  *static_cast<gchar **>(out) = g_strdup(gtk_entry_get_text(GTK_ENTRY(entry)));
}

void get_toggle(GtkWidget *toggle, gpointer out) {
  *static_cast<gint *>(out) = gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(toggle)) ? 1 : 0;
}

// A number still being typed goes into the spin button first: Enter ends
// the dialog before the spin button takes in its text.
void get_spin_value(GtkWidget *spin, gpointer out) {
  gtk_spin_button_update(GTK_SPIN_BUTTON(spin));
  *static_cast<gdouble *>(out) = gtk_spin_button_get_value(GTK_SPIN_BUTTON(spin));
}

void get_text(GtkWidget *view, gpointer out) {
  GtkTextBuffer *buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(view));
  GtkTextIter start, end;
  gtk_text_buffer_get_bounds(buffer, &start, &end);
  *static_cast<gchar **>(out) = gtk_text_buffer_get_text(buffer, &start, &end, TRUE);
}

// ---- the window's handlers

gboolean window_deleted(GtkWidget *, GdkEvent *, Builder *b) {
  b->end_loop();
  return TRUE;
}

void window_destroyed(GtkWidget *, Builder *b) {
  b->window_gone = true;
  b->end_loop();
}

bool is_enter(guint keyval) {
  return keyval == GDK_Return || keyval == GDK_KP_Enter || keyval == GDK_ISO_Enter ||
         keyval == GDK_3270_Enter;
}

// An editable text with the focus takes Enter as a new line of its own.
bool focus_takes_enter(GtkWidget *window) {
  GtkWidget *focus = GTK_WINDOW(window)->focus_widget;
  return focus && GTK_IS_TEXT_VIEW(focus) && gtk_text_view_get_editable(GTK_TEXT_VIEW(focus));
}

gboolean key_pressed(GtkWidget *window, GdkEventKey *event, Builder *b) {
  // Enter and Escape end an input method's sequence in the entry first.
  if (vorla::focus_entry_composing(GTK_WINDOW(window))) return FALSE;
  if (!(b->options & CAULDRON_KEEP_ON_ENTER) && is_enter(event->keyval) &&
      !focus_takes_enter(window)) {
    b->result = const_cast<gchar *>(GTK_CAULDRON_ENTER);
    b->write_back();
    b->end_loop();
    return TRUE;
  }
  if (!(b->options & CAULDRON_KEEP_ON_ESCAPE) && event->keyval == GDK_Escape) {
    b->result = const_cast<gchar *>(GTK_CAULDRON_ESCAPE);
    b->end_loop();
    return TRUE;
  }
  return FALSE;
}

void button_clicked(GtkWidget *, Button *button) {
  Builder *b = button->builder;
  if (button->writes_back) b->write_back();
  if (button->quits) {
    b->result = const_cast<gchar *>(button->label);
    b->end_loop();
  }
}

// ---- widgets

// The texts a format shows come from callers and catalogues in the
// locale's encoding; GTK 2 shows only UTF-8.
std::string shown(const gchar *text) { return vorla::utf8_text(text ? text : ""); }

// A label showing the marked text, its mnemonic underlined.
GtkWidget *marked_label(const gchar *text, Marked *marked = nullptr) {
  Marked m = vorla_cauldron::mark(shown(text).c_str());
  GtkWidget *label = gtk_label_new(m.text.c_str());
  if (!m.pattern.empty()) gtk_label_set_pattern(GTK_LABEL(label), m.pattern.c_str());
  if (marked) *marked = m;
  return label;
}

// A button of any kind with a marked label: its mnemonic, with Alt, clicks
// it.
void set_marked_child(Builder *b, GtkWidget *button, const gchar *text) {
  Marked m;
  GtkWidget *label = marked_label(text, &m);
  gtk_misc_set_alignment(GTK_MISC(label), GTK_IS_CHECK_BUTTON(button) ? 0.0 : 0.5, 0.5);
  gtk_container_add(GTK_CONTAINER(button), label);
  gtk_widget_show(label);
  if (m.mnemonic)
    gtk_widget_add_accelerator(button, "clicked", b->accel,
                               gdk_keyval_to_lower(gdk_unicode_to_keyval(m.mnemonic)),
                               GDK_MOD1_MASK, GTK_ACCEL_VISIBLE);
}

// The last text entry among the widget and everything inside it.
void find_entry(GtkWidget *widget, gpointer found) {
  if (GTK_IS_ENTRY(widget)) *static_cast<GtkWidget **>(found) = widget;
  if (GTK_IS_CONTAINER(widget)) gtk_container_forall(GTK_CONTAINER(widget), find_entry, found);
}

GtkWidget *text_entry_in(GtkWidget *widget) {
  GtkWidget *found = nullptr;
  find_entry(widget, &found);
  return found;
}

// The shadow letters after "s": i, o, ei, eo. The character after "s" is
// always taken, the second one only as part of "ei" or "eo".
void read_shadow(Builder *b, Options *o) {
  const std::string &f = b->format;
  char c = b->pos < f.size() ? f[b->pos++] : '\0';
  o->has_shadow = true;
  o->bad_shadow = false;
  if (c == 'i') {
    o->shadow = GTK_SHADOW_IN;
  } else if (c == 'o') {
    o->shadow = GTK_SHADOW_OUT;
  } else if (c == 'e' && b->pos < f.size() && (f[b->pos] == 'i' || f[b->pos] == 'o')) {
    o->shadow = f[b->pos++] == 'i' ? GTK_SHADOW_ETCHED_IN : GTK_SHADOW_ETCHED_OUT;
  } else {
    o->bad_shadow = true;
  }
}

Options Builder::read_options() {
  Options o;
  while (pos < format.size() && strchr(kOptionLetters, format[pos])) {
    switch (format[pos++]) {
      case 'x': o.expand = true; break;
      case 'f': o.fill = true; break;
      case 'p': o.padding += unit; break;
      case 's': read_shadow(this, &o); break;
      case 'd': o.plain_add = true; break;
      case 'o': o.focus = true; break;
      case 'e': o.editable = true; break;
      case 'h': o.hscroll = true; break;
      case 'v': o.vscroll = true; break;
      case 'j': o.adjustment = true; break;
      case 'g': o.stock = true; break;
      case 'r': o.writes_back = true; break;
      case 'q': o.quits = true; break;
      case 'n': o.page = true; break;
      case 'a': ++o.accelerators; break;
      case 'u': ++o.marked_accelerators; break;
      case 'c': o.callback = true; break;
      default: break;  // 'i' counts only as part of "s"
    }
  }
  return o;
}

// a: signal, key, modifiers; u: signal, marked text, modifiers; then c.
void Builder::apply_accelerators(GtkWidget *widget, const Options &o) {
  for (int i = 0; i < o.accelerators; ++i) {
    const gchar *signal = string();
    gint key = integer();
    gint mods = integer();
    gtk_widget_add_accelerator(widget, signal, accel, guint(key), GdkModifierType(mods),
                               GTK_ACCEL_VISIBLE);
  }
  for (int i = 0; i < o.marked_accelerators; ++i) {
    const gchar *signal = string();
    const gchar *text = string();
    gint mods = integer();
    Marked m = vorla_cauldron::mark(text ? text : "");
    if (m.mnemonic)
      gtk_widget_add_accelerator(widget, signal, accel,
                                 gdk_keyval_to_lower(gdk_unicode_to_keyval(m.mnemonic)),
                                 GdkModifierType(mods), GTK_ACCEL_VISIBLE);
  }
  if (o.callback) {
    auto f = reinterpret_cast<GtkCauldronWidgetCallback>(callback());
    gpointer d = data();
    if (f) f(widget, d);
  }
}

// The shadow goes to a frame, or to the viewport of a scrolled group.
void set_shadow(GtkWidget *widget, const Options &o) {
  if (!o.has_shadow) return;
  if (!o.bad_shadow && GTK_IS_FRAME(widget))
    gtk_frame_set_shadow_type(GTK_FRAME(widget), o.shadow);
  else if (!o.bad_shadow && GTK_IS_VIEWPORT(widget))
    gtk_viewport_set_shadow_type(GTK_VIEWPORT(widget), o.shadow);
  else
    g_warning("gtk_dialog_cauldron(): widget doesn't support setting of shadow type");
}

// With d a plain container add; into a box as the letters say (a
// notebook always expands and fills); into anything else a container add.
void Builder::add(GtkWidget *widget, const Options &o, GtkWidget *shadowed) {
  // The container's own add takes none of the packing letters, "s" among
  // them.
  if (!o.plain_add) set_shadow(shadowed ? shadowed : widget, o);
  GtkWidget *group = top();
  if (o.plain_add || !GTK_IS_BOX(group)) {
    gtk_container_add(GTK_CONTAINER(group), widget);
  } else if (GTK_IS_NOTEBOOK(widget)) {
    gtk_box_pack_start(GTK_BOX(group), widget, TRUE, TRUE, guint(o.padding));
  } else {
    gtk_box_pack_start(GTK_BOX(group), widget, o.expand, o.fill, guint(o.padding));
  }
  gtk_widget_show(widget);
}

void Builder::finish(GtkWidget *widget, const Options &o) {
  apply_accelerators(widget, o);
  add(widget, o);
}

// ---- the walk

// "(": a box, vertical or horizontal, homogeneous or not, as the scanner
// finds. Its border is a unit for each blank right after the bracket, its
// spacing a unit for each blank after the first conversion in it.
void Builder::open_box() {
  Layout layout;
  if (!vorla_cauldron::scan_group(format, pos, &layout)) bracketing_error();
  size_t after = pos + 1;
  int border = int(format.find_first_not_of(' ', after) - after);
  int blanks = 1;
  size_t percent = format.find('%', after);
  if (percent != std::string::npos) {
    size_t p = percent + 2;  // the "%" and the conversion's letter
    if (format.compare(percent + 1, 2, "SB") == 0) ++p;
    while (p < format.size() && strchr(kOptionLetters, format[p])) p += format[p] == 's' ? 2 : 1;
    blanks = 0;
    while (p < format.size() && format[p] == ' ') ++p, ++blanks;
  }
  gint spacing = unit * blanks;
  bool homogeneous = layout.homogeneous;
  GtkWidget *box = layout.direction == Direction::kVertical ? gtk_vbox_new(homogeneous, spacing)
                                                            : gtk_hbox_new(homogeneous, spacing);
  gtk_container_set_border_width(GTK_CONTAINER(box), guint(unit * border));
  push(box);
  ++pos;
}

void Builder::open_paned() {
  Layout layout;
  if (!vorla_cauldron::scan_group(format, pos, &layout)) bracketing_error();
  size_t after = pos + 1;
  int border = int(format.find_first_not_of(' ', after) - after);
  GtkWidget *paned = layout.direction == Direction::kVertical ? gtk_vpaned_new() : gtk_hpaned_new();
  gtk_container_set_border_width(GTK_CONTAINER(paned), guint(unit * border));
  push(paned);
  ++pos;
}

// "(text)": a label; its options follow the ")".
void Builder::inline_label() {
  size_t close = format.find(')', pos + 1);
  if (close == std::string::npos) bracketing_error();
  std::string text = format.substr(pos + 1, close - pos - 1);
  pos = close + 1;
  Options o = read_options();
  finish(marked_label(text.c_str()), o);
}

void Builder::close_group() {
  ++pos;
  radio_group = nullptr;
  GtkWidget *group = pop();
  for (auto it = made_notebooks.begin(); it != made_notebooks.end(); ++it) {
    if (*it != group) continue;
    // A notebook closes together with the group around it.
    made_notebooks.erase(it);
    gtk_notebook_set_current_page(GTK_NOTEBOOK(group), 0);
    group = pop();
    break;
  }
  Options o = read_options();
  if (o.page) {
    if (!GTK_IS_NOTEBOOK(top())) {
      GtkWidget *notebook = gtk_notebook_new();
      if (o.vscroll) gtk_notebook_set_tab_pos(GTK_NOTEBOOK(notebook), GTK_POS_LEFT);
      add(notebook, Options());
      push(notebook);
      made_notebooks.push_back(notebook);
    }
    GtkWidget *tab = marked_label(string());
    gtk_widget_show(tab);
    gtk_widget_show(group);
    gtk_notebook_append_page(GTK_NOTEBOOK(top()), group, tab);
    return;
  }
  if (o.hscroll || o.vscroll) {
    GtkWidget *scrolled = gtk_scrolled_window_new(nullptr, nullptr);
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scrolled),
                                   o.hscroll ? GTK_POLICY_ALWAYS : GTK_POLICY_AUTOMATIC,
                                   o.vscroll ? GTK_POLICY_ALWAYS : GTK_POLICY_AUTOMATIC);
    gtk_scrolled_window_add_with_viewport(GTK_SCROLLED_WINDOW(scrolled), group);
    gtk_widget_show(group);
    apply_accelerators(group, o);
    add(scrolled, o, GTK_BIN(scrolled)->child);
    return;
  }
  finish(group, o);
}

GtkWidget *text_area(Builder *b, const Options &o, gchar **text, GtkWidget **view_out) {
  GtkWidget *view = gtk_text_view_new();
  gtk_text_view_set_editable(GTK_TEXT_VIEW(view), o.editable);
  // Lines wrap unless there is a horizontal scroll bar to reach them.
  gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(view), o.hscroll ? GTK_WRAP_NONE : GTK_WRAP_CHAR);
  gtk_widget_show(view);
  *view_out = view;
  if (text && *text) {
    if (b->texts.size() >= kMaxTexts)
      fatal("MAX_TEXT_WIDGETS exceeded in call to gtk_dialog_cauldron()");
    b->texts.push_back({view, *text});
  }
  if (!o.hscroll && !o.vscroll) return view;
  GtkAdjustment *h = GTK_ADJUSTMENT(gtk_adjustment_new(0, 0, 0, 0, 0, 0));
  GtkAdjustment *v = GTK_ADJUSTMENT(gtk_adjustment_new(0, 0, 0, 0, 0, 0));
  gtk_widget_set_scroll_adjustments(view, h, v);
  GtkWidget *table = gtk_table_new(2, 2, FALSE);
  gtk_table_set_row_spacing(GTK_TABLE(table), 0, kTableSpacing);
  gtk_table_set_col_spacing(GTK_TABLE(table), 0, kTableSpacing);
  auto both = GtkAttachOptions(GTK_EXPAND | GTK_SHRINK | GTK_FILL);
  gtk_table_attach(GTK_TABLE(table), view, 0, 1, 0, 1, both, both, 0, 0);
  if (o.hscroll) {
    GtkWidget *bar = gtk_hscrollbar_new(h);
    gtk_table_attach(GTK_TABLE(table), bar, 0, 1, 1, 2, both, GTK_FILL, 0, 0);
    gtk_widget_show(bar);
  }
  if (o.vscroll) {
    GtkWidget *bar = gtk_vscrollbar_new(v);
    gtk_table_attach(GTK_TABLE(table), bar, 1, 2, 0, 1, GTK_FILL, both, 0, 0);
    gtk_widget_show(bar);
  }
  return table;
}

// An entry of some kind for %E, %F, %N and %P; the text entry inside it
// returns the value. The history-keeping entries return it only when
// they were given a text.
GtkWidget *entry_for(Builder *b, char kind, const Options &o) {
  gchar **text = b->string_ptr();
  GtkWidget *widget = nullptr;
  bool history = o.stock && kind != 'P';
  if (history && kind == 'E') {
    widget = vorla_entry_new(b->string());
  } else if (history && kind == 'F') {
    const gchar *id = b->string();
    widget = vorla_file_entry_new(id, b->string());
  } else if (history && kind == 'N') {
    const gchar *id = b->string();
    widget = vorla_number_entry_new(id, b->string());
  } else {
    widget = gtk_entry_new();
    if (kind == 'P') gtk_entry_set_visibility(GTK_ENTRY(widget), FALSE);
  }
  GtkWidget *entry = text_entry_in(widget);
  // Focused at the start or by Tab, the entry keeps its text unselected.
  if (entry) vorla::focus_entry_unselected(entry);
  bool given = text && *text;
  // The cursor goes after the given text, where typing continues it (GTK 2
  // leaves it at the start).
  if (given) {
    gtk_entry_set_text(GTK_ENTRY(entry), shown(*text).c_str());
    gtk_editable_set_position(GTK_EDITABLE(entry), -1);
  }
  if (!history || given) b->add_result(get_entry_text, entry, text);
  return widget;
}

void Builder::conversion() {
  ++pos;  // the "%"
  char kind = pos < format.size() ? format[pos++] : '\0';
  if (kind == '[') {
    const gchar *title = string();
    GtkWidget *frame = gtk_frame_new(title ? shown(title).c_str() : nullptr);
    push(frame);
    return;
  }
  bool spin = kind == 'S' && pos < format.size() && format[pos] == 'B';
  if (spin) ++pos;
  if (!strchr("LBCREFNPTSX", kind) || kind == '\0') return;  // skipped
  Options o = read_options();
  GtkWidget *widget = nullptr;
  GtkWidget *focus_target = nullptr;
  switch (kind) {
    case 'L': widget = marked_label(string()); break;
    case 'B': {
      const gchar *label = string();
      if (o.stock && label) {
        widget = vorla_stock_button(label);
      } else {
        widget = gtk_button_new();
        if (label) set_marked_child(this, widget, label);
      }
      buttons.push_back({this, label, o.writes_back && !results.empty(), o.quits});
      g_signal_connect(widget, "clicked", G_CALLBACK(button_clicked), &buttons.back());
      break;
    }
    case 'C':
    case 'R': {
      const gchar *label = string();
      gint *state = int_ptr();
      if (kind == 'C') {
        widget = gtk_check_button_new();
        // Set without signals: nothing listens yet, and none is sent.
        GTK_TOGGLE_BUTTON(widget)->active = state && (*state & 1);
      } else {
        widget = gtk_radio_button_new(radio_group);
        radio_group = gtk_radio_button_get_group(GTK_RADIO_BUTTON(widget));
        if (state) gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(widget), *state & 1);
      }
      if (label) set_marked_child(this, widget, label);
      add_result(get_toggle, widget, state);
      break;
    }
    case 'E':
    case 'F':
    case 'N':
    case 'P':
      widget = entry_for(this, kind, o);
      focus_target = text_entry_in(widget);
      break;
    case 'T': {
      gchar **text = string_ptr();
      GtkWidget *view = nullptr;
      widget = text_area(this, o, text, &view);
      if (o.editable) add_result(get_text, view, text);
      break;
    }
    case 'S':
      if (spin) {
        gdouble climb = real();
        gint digits = integer();
        GtkAdjustment *adj = nullptr;
        gdouble *value = nullptr;
        if (o.adjustment) {
          value = double_ptr();
          gdouble lower = real(), upper = real(), step = real(), page = real(), size = real();
          adj = GTK_ADJUSTMENT(
              gtk_adjustment_new(value ? *value : 0, lower, upper, step, page, size));
        }
        widget = gtk_spin_button_new(adj, climb, guint(digits));
        add_result(get_spin_value, widget, value);
      } else {
        widget = GTK_IS_HBOX(top()) ? gtk_vseparator_new() : gtk_hseparator_new();
      }
      break;
    case 'X': {
      auto make = reinterpret_cast<GtkCauldronCustomCallback>(callback());
      gpointer d = data();
      widget = make ? make(window, d) : nullptr;
      if (!widget) {
        g_warning("user callback GtkCauldronCustomCallback returned null");
        return;
      }
      if (o.focus) focus = widget;
      add(widget, o);
      return;
    }
  }
  // An entry's focus goes to the text entry inside it, if it has one.
  if (o.focus) focus = strchr("EFNP", kind) ? focus_target : widget;
  finish(widget, o);
}

void Builder::walk_char() {
  char c = format[pos];
  char next = pos + 1 < format.size() ? format[pos + 1] : '\0';
  switch (c) {
    case '(':
      if (next == '%' || next == ' ' || next == '\t' || (next && strchr("([{<>}])", next)))
        open_box();
      else
        inline_label();
      return;
    case '{': open_paned(); return;
    case '[':
      push(gtk_frame_new(nullptr));
      ++pos;
      return;
    case ')':
    case ']':
    case '}': close_group(); return;
    case ' ':
    case '/':
    case '|': ++pos; return;
    case '%': conversion(); return;
    default:
      fatal("bad syntax in call to gtk_dialog_cauldron() at: " +
            vorla_cauldron::excerpt(format, pos));
  }
}

GtkWidget *new_window(glong options) {
  bool popup =
      (options & CAULDRON_WIN_POPUP) && !(options & (CAULDRON_WIN_TOPLEVEL | CAULDRON_WIN_DIALOG));
  GtkWidget *window = gtk_window_new(popup ? GTK_WINDOW_POPUP : GTK_WINDOW_TOPLEVEL);
  // GTK 2 has no dialog window type: a dialog is a top-level window with
  // the dialog hint for the window manager.
  if (!popup && !(options & CAULDRON_WIN_TOPLEVEL))
    gtk_window_set_type_hint(GTK_WINDOW(window), GDK_WINDOW_TYPE_HINT_DIALOG);
  gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_MOUSE);
  return window;
}

void Builder::build() {
  window = new_window(options);
  accel = gtk_accel_group_new();
  gtk_window_add_accel_group(GTK_WINDOW(window), accel);
  g_signal_connect(window, "delete_event", G_CALLBACK(window_deleted), this);
  g_signal_connect(window, "key_press_event", G_CALLBACK(key_pressed), this);
  g_signal_connect(window, "destroy", G_CALLBACK(window_destroyed), this);
  push(window);
  while (pos < format.size()) walk_char();
  if (stack.size() != 1) bracketing_error();
  pop();
}

}  // namespace

gchar *gtk_dialog_cauldron_parse(const gchar *title, glong options, const gchar *format,
                                 GtkCauldronNextArgCallback next_arg, gpointer fetch_data) try {
  vorla_return_val_if_fail(format != NULL, NULL);
  vorla_return_val_if_fail(next_arg != NULL, NULL);
  Builder b;
  b.options = options;
  int unit = int((options & CAULDRON_SPACING_MASK) >> 3);
  b.unit = unit ? unit : kDefaultUnit;
  b.next_arg = next_arg;
  b.fetch_data = fetch_data;
  b.format = std::string("(") + format + ")xf ";
  b.build();
  if (title) gtk_window_set_title(GTK_WINDOW(b.window), shown(title).c_str());

  gtk_widget_show(b.window);
  // The texts go in once the window is shown, the last made first.
  for (auto it = b.texts.rbegin(); it != b.texts.rend(); ++it) {
    GtkTextBuffer *buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(it->first));
    gtk_text_buffer_set_text(buffer, shown(it->second).c_str(), -1);
  }
  if (options & CAULDRON_GRAB) gtk_grab_add(b.window);
  if (b.focus) gtk_widget_grab_focus(b.focus);
  vorla::run_own_loop(b.loop);

  if (!b.window_gone) {
    gtk_window_remove_accel_group(GTK_WINDOW(b.window), b.accel);
    g_signal_handlers_disconnect_by_data(b.window, &b);
    gtk_widget_destroy(b.window);
  }
  g_object_unref(b.accel);
  return b.result;
} catch (...) {
  return vorla::caught(__func__, nullptr);
}

namespace {

// The variable arguments, each taken with the type the format asks for.
struct VariableArguments {
  va_list ap;
};

void next_variable_argument(gint type, gpointer fetch_data, gpointer out) {
  va_list &ap = static_cast<VariableArguments *>(fetch_data)->ap;
  switch (type) {
    case CAULDRON_ARG_STRING: *static_cast<const gchar **>(out) = va_arg(ap, const gchar *); break;
    case CAULDRON_ARG_STRING_PTR: *static_cast<gchar ***>(out) = va_arg(ap, gchar **); break;
    case CAULDRON_ARG_INT: *static_cast<gint *>(out) = va_arg(ap, gint); break;
    case CAULDRON_ARG_INT_PTR: *static_cast<gint **>(out) = va_arg(ap, gint *); break;
    case CAULDRON_ARG_DATA: *static_cast<gpointer *>(out) = va_arg(ap, gpointer); break;
    case CAULDRON_ARG_DOUBLE: *static_cast<gdouble *>(out) = va_arg(ap, gdouble); break;
    case CAULDRON_ARG_DOUBLE_PTR: *static_cast<gdouble **>(out) = va_arg(ap, gdouble *); break;
    case CAULDRON_ARG_CALLBACK: *static_cast<GCallback *>(out) = va_arg(ap, GCallback); break;
    default: vorla_assert_not_reached();
  }
}

}  // namespace

gchar *gtk_dialog_cauldron(const gchar *title, glong options, const gchar *format, ...) {
  VariableArguments args;
  va_start(args.ap, format);
  gchar *result = gtk_dialog_cauldron_parse(title, options, format, next_variable_argument, &args);
  va_end(args.ap);
  return result;
}
