// Forms: the formatter reports every form start and end and every control
// as it walks the document; each control becomes a component record with
// a GTK control, chained into the current form. The controls keep the
// components' current state; a submit button or an image input collects
// it into the "form" record, a reset button puts the initial state back.
//
// The current form and its last component are process-wide and live only
// while a formatting run is in progress; the one file selection dialog of
// the process is remembered beside them. Every control of a form is
// destroyed with the form, so no handler of a control outlives the record
// it was connected with.

#include <stdlib.h>
#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include "work-area-child.h"
#include "gtk-pagrix.h"
#include "pagrix-debug.h"
#include "pagrix-format.h"
#include "pagrix-forms.h"
#include "pagrix-private.h"
#include "pagrix-stringutil.h"
#include "vorla-guard.h"
#include "vorla-utf8-text.h"

namespace {

const char *const kDefaultEnctype = "application/x-www-form-urlencoded";
const int kDefaultTextSize = 25, kDefaultFileSize = 20;
// Entries are at most this many characters wide, whatever SIZE says.
const int kMaxEntryWidth = 1000;
// A list select is a scrolled list this many pixels square.
const int kListSize = 80;
// A text area's pixels per column and per row.
const int kColumnWidth = 16, kRowHeight = 20;
// The click position of an image input: two texts of up to 15 characters.
const size_t kPositionText = 16;
const int kTraceLevel = 12;

PagrixFormInfo *current_form = nullptr;
// The form last added to a widget's list: the next form of that widget
// goes after it, without a walk of the list from its head for each form.
PagrixFormInfo *last_form = nullptr;
PagrixFormComponent *last_component = nullptr;
// The select whose options are being added, and its last option.
PagrixFormComponent *open_select = nullptr, *last_option = nullptr;
// The file selection dialog; it remembers its entry as "my_entry".
GtkWidget *file_dialog = nullptr;
const char *const kDialogEntry = "my_entry";
// The runs in hand, innermost first; the outer ones keep their state.
PagrixFormRun *active_runs = nullptr;

// Forgets a freed form or component wherever a run in hand keeps it.
void forget(PagrixFormInfo *form, PagrixFormComponent *c) {
  auto drop = [&](PagrixFormInfo *&f, PagrixFormComponent *&last, PagrixFormComponent *&select,
                  PagrixFormComponent *&option) {
    if (form && form == f) {
      f = nullptr;
      last = nullptr;
    }
    if (c && c == select) select = option = nullptr;
    if (c && c == last) last = nullptr;
  };
  drop(current_form, last_component, open_select, last_option);
  if (form && form == last_form) last_form = nullptr;
  for (PagrixFormRun *r = active_runs; r; r = r->outer)
    drop(r->form, r->last, r->select, r->option);
}

struct InputType {
  const char *type_value;
  guint8 type;
  const char *default_name;
};
const InputType kInputTypes[] = {
    {"text", PAGRIX_FORM_TEXT, "text"},          {"password", PAGRIX_FORM_PASSWD, "Password"},
    {"checkbox", PAGRIX_FORM_CHECK, "CheckBox"}, {"radio", PAGRIX_FORM_RADIO, "RadioBox"},
    {"reset", PAGRIX_FORM_RESET, "Reset"},       {"file", PAGRIX_FORM_FILE, "File"},
    {"image", PAGRIX_FORM_IMAGE, "Image"},       {"hidden", PAGRIX_FORM_HIDDEN, "Hidden"},
    {"submit", PAGRIX_FORM_SUBMIT, "Submit"}};

void trace(const char *what, const char *name) {
  if (PAGRIX_DEBUG_LEVELS_DEFINED[kTraceLevel]) __wzl_fprintf("gtk-forms: %s %s\n", what, name);
}

char *copy(const char *s) { return s ? __wzl_strdup(s, __FILE__, __LINE__) : nullptr; }

void set_text(char **field, const char *s) {
  free(*field);
  *field = copy(s);
}

const InputType &input_type(const char *attributes) {
  char *value = _PagrixTagGetValue(attributes, "type");
  const InputType *found = &kInputTypes[0];
  if (value)
    for (const InputType &t : kInputTypes)
      if (g_ascii_strcasecmp(value, t.type_value) == 0) found = &t;
  free(value);
  return *found;
}

PagrixFormComponent *new_component(PagrixFormInfo *form, guint8 type) {
  auto *c = static_cast<PagrixFormComponent *>(
      __wzl_calloc(1, sizeof(PagrixFormComponent), __FILE__, __LINE__));
  c->form = form;
  c->type = type;
  return c;
}

// An attribute's value as the text it stands for, its character entities
// expanded as in the document's text; NULL without a value.
char *text_of(GtkPagrix *html, const char *attributes, const char *attribute) {
  char *text = _PagrixTagGetValue(attributes, attribute);
  if (text && html && html->is_html) _PagrixExpandEscapes(text, html->bad_html_warnings);
  return text;
}

char *name_or(GtkPagrix *html, const char *attributes, const char *def) {
  char *name = text_of(html, attributes, "name");
  return name ? name : copy(def);
}

// The VALUE attribute as the text it stands for; one written empty is the
// empty text; NULL without one.
char *value_of(GtkPagrix *html, const char *attributes) {
  char *value = text_of(html, attributes, "value");
  if (!value && _PagrixTagCheck(attributes, "value")) value = copy("");
  return value;
}

// The text a text area shows for its value: the text between its tags
// with its character entities expanded, in UTF-8.
std::string area_text(PagrixFormComponent *c) {
  std::string text = c->value ? c->value : "";
  GtkPagrix *html = c->form ? c->form->widget : nullptr;
  if (html && html->is_html && !text.empty()) {
    _PagrixExpandEscapes(&text[0], html->bad_html_warnings);
    text.resize(strlen(text.c_str()));
  }
  return vorla::utf8_text(text);
}

// The size the control asks for; chained at the end of its form when
// asked to.
void finish(PagrixFormComponent *c, bool chain) {
  if (GtkWidget *box = FormControlWindowOf(c->child)) {
    GtkRequisition r = {0, 0};
    gtk_widget_size_request(box, &r);
    c->width = pagrix_clamp16(r.width);
    c->height = pagrix_clamp16(r.height);
  } else {
    c->width = c->height = 0;
  }
  if (!chain || !c->form) return;
  PagrixFormInfo *form = c->form;
  // A select closed again is in the chain already.
  if (c->prev || form->components == c) return;
  PagrixFormComponent *last =
      last_component && last_component->form == form ? last_component : form->components;
  while (last && last->next) last = last->next;
  c->prev = last;
  if (last)
    last->next = c;
  else
    form->components = c;
  last_component = c;
  form->ncomponents++;
}

GtkPagrix *widget_of(PagrixFormComponent *c) { return c->form ? c->form->widget : nullptr; }

std::string utf8(const char *s) { return vorla::utf8_text(s ? s : ""); }

// A control's UTF-8 text in the encoding of the document's text, as its
// other values are: kept for a UTF-8 document; else back into what a
// text that is not UTF-8 is shown from, the locale's encoding or Latin-1.
// A text that does not convert is kept as it is.
std::string document_text(GtkPagrix *html, const char *text) {
  if (!text) return "";
  if (!html->source || g_utf8_validate(html->source, -1, nullptr)) return text;
  gchar *out = nullptr;
  if (!g_get_charset(nullptr)) out = g_locale_from_utf8(text, -1, nullptr, nullptr, nullptr);
  if (!out) out = g_convert(text, -1, "ISO-8859-1", "UTF-8", nullptr, nullptr, nullptr);
  std::string converted = out ? out : text;
  g_free(out);
  return converted;
}

// Sets a check or radio button's state. A radio button alone in its group
// refuses to be turned off through a click, so the state is set as it is
// shown and told as a click would tell it.
void set_active(GtkWidget *button, bool active) {
  GtkToggleButton *toggle = GTK_TOGGLE_BUTTON(button);
  if (bool(toggle->active) == active) return;
  toggle->active = active;
  gtk_toggle_button_toggled(toggle);
  g_object_notify(G_OBJECT(button), "active");
  gtk_widget_queue_draw(button);
}

// Changes a button's state without its own handler seeing the change.
void set_active_quietly(PagrixFormComponent *c, GCallback handler, bool active) {
  g_signal_handlers_block_by_func(c->child, reinterpret_cast<gpointer>(handler), c);
  set_active(c->child, active);
  g_signal_handlers_unblock_by_func(c->child, reinterpret_cast<gpointer>(handler), c);
}

bool same_name(const PagrixFormComponent *a, const PagrixFormComponent *b) {
  return g_ascii_strcasecmp(a->name ? a->name : "", b->name ? b->name : "") == 0;
}

/* ---------------------------------------------------- control handlers */

void radio_toggled(GtkToggleButton *, PagrixFormComponent *c);

// Turns off every other radio of the radio's name in its form; with
// initial, also their initial state.
void turn_namesakes_off(PagrixFormComponent *c, bool initial) {
  for (PagrixFormComponent *p = c->form ? c->form->components : nullptr; p; p = p->next) {
    if (p == c || p->type != PAGRIX_FORM_RADIO || !same_name(p, c)) continue;
    set_active_quietly(p, G_CALLBACK(radio_toggled), false);
    p->checked = 0;
    if (initial) p->selected = 0;
  }
}

void check_toggled(GtkToggleButton *, PagrixFormComponent *c) { c->checked = !c->checked; }

// A radio turned on turns every other radio of its name in the form off,
// wherever it stands: groups laid out side by side come in turns in the
// document. One cannot be turned off by itself.
void radio_toggled(GtkToggleButton *, PagrixFormComponent *c) {
  c->checked = !c->checked;
  if (!c->checked) {
    set_active_quietly(c, G_CALLBACK(radio_toggled), true);
    c->checked = 1;
    return;
  }
  turn_namesakes_off(c, false);
}

void password_changed(GtkEditable *editable, PagrixFormComponent *c) {
  const char *text = gtk_entry_get_text(GTK_ENTRY(editable));
  set_text(&c->content, text && *text ? text : nullptr);
}

void submit_clicked(GtkButton *, PagrixFormComponent *c) {
  if (GtkPagrix *html = widget_of(c)) _PagrixFormActivate(html, nullptr, c);
}

void reset_clicked(GtkButton *, PagrixFormComponent *c) {
  if (GtkPagrix *html = widget_of(c)) _PagrixFormReset(html, c);
}

void option_activated(GtkMenuItem *item, PagrixFormComponent *select) {
  for (PagrixFormComponent *o = select->options; o; o = o->next)
    o->checked = o->child == GTK_WIDGET(item);
}

/* ------------------------------------------------- the file dialog */

void file_dialog_ok(GtkButton *, GtkWidget *dialog) {
  auto *entry = static_cast<GtkWidget *>(gtk_object_get_data(GTK_OBJECT(dialog), kDialogEntry));
  const char *file = gtk_file_selection_get_filename(GTK_FILE_SELECTION(dialog));
  if (entry && file) {
    gtk_entry_set_text(GTK_ENTRY(entry), vorla::file_name_text(file).c_str());
  }
  gtk_widget_destroy(dialog);
}

void file_dialog_destroyed(GtkWidget *dialog, gpointer) {
  if (file_dialog == dialog) file_dialog = nullptr;
}

void browse_clicked(GtkButton *button, PagrixFormComponent *c) {
  // The one dialog shows on the screen of the form that asks for it.
  GdkScreen *screen = gtk_widget_get_screen(GTK_WIDGET(button));
  if (file_dialog) {
    if (GTK_WIDGET_VISIBLE(file_dialog)) {
      gtk_widget_destroy(file_dialog);
    } else {
      gtk_window_set_screen(GTK_WINDOW(file_dialog), screen);
      gtk_widget_show(file_dialog);
    }
    return;
  }
  GtkWidget *dialog = gtk_file_selection_new("file selection dialog");
  file_dialog = dialog;
  gtk_window_set_screen(GTK_WINDOW(dialog), screen);
  GtkFileSelection *fs = GTK_FILE_SELECTION(dialog);
  gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_MOUSE);
  gtk_object_set_data(GTK_OBJECT(dialog), kDialogEntry, c->inner);
  gtk_signal_connect(GTK_OBJECT(fs->ok_button), "clicked", GTK_SIGNAL_FUNC(file_dialog_ok), dialog);
  gtk_signal_connect_object(GTK_OBJECT(fs->cancel_button), "clicked",
                            GTK_SIGNAL_FUNC(gtk_widget_destroy), GTK_OBJECT(dialog));
  gtk_signal_connect(GTK_OBJECT(dialog), "destroy", GTK_SIGNAL_FUNC(file_dialog_destroyed),
                     nullptr);
  gtk_widget_show(dialog);
}

/* ---------------------------------------------------------- controls */

GtkWidget *text_entry(PagrixFormComponent *c, bool with_text) {
  GtkWidget *entry = gtk_entry_new();
  gtk_entry_set_width_chars(GTK_ENTRY(entry), CLAMP(c->size, 1, kMaxEntryWidth));
  if (with_text) gtk_entry_set_text(GTK_ENTRY(entry), utf8(c->value).c_str());
  c->inner = entry;
  return entry;
}

void make_input_control(GtkPagrix *html, PagrixFormComponent *c) {
  GtkWidget *control = nullptr;
  switch (c->type) {
    case PAGRIX_FORM_TEXT:
    case PAGRIX_FORM_PASSWD: {
      control = gtk_hbox_new(FALSE, 0);
      GtkWidget *entry = text_entry(c, c->type == PAGRIX_FORM_TEXT);
      if (c->maxlength > 0) gtk_entry_set_max_length(GTK_ENTRY(entry), c->maxlength);
      if (c->type == PAGRIX_FORM_PASSWD) {
        gtk_entry_set_visibility(GTK_ENTRY(entry), FALSE);
        gtk_signal_connect(GTK_OBJECT(entry), "changed", GTK_SIGNAL_FUNC(password_changed), c);
      }
      gtk_box_pack_start(GTK_BOX(control), entry, FALSE, FALSE, 0);
      gtk_widget_show(entry);
      break;
    }
    case PAGRIX_FORM_CHECK:
      control = gtk_check_button_new_with_label("");
      set_active(control, c->selected != 0);
      gtk_signal_connect(GTK_OBJECT(control), "toggled", GTK_SIGNAL_FUNC(check_toggled), c);
      break;
    case PAGRIX_FORM_RADIO:
      // Alone in its group: the radio rule of the form ties it to its
      // namesakes.
      control = gtk_radio_button_new_with_label(nullptr, "");
      set_active(control, c->selected != 0);
      gtk_signal_connect(GTK_OBJECT(control), "toggled", GTK_SIGNAL_FUNC(radio_toggled), c);
      break;
    case PAGRIX_FORM_RESET:
    case PAGRIX_FORM_SUBMIT:
      control = gtk_button_new_with_label(utf8(c->name).c_str());
      gtk_signal_connect(GTK_OBJECT(control), "clicked",
                         c->type == PAGRIX_FORM_RESET ? GTK_SIGNAL_FUNC(reset_clicked)
                                                      : GTK_SIGNAL_FUNC(submit_clicked),
                         c);
      break;
    case PAGRIX_FORM_FILE: {
      control = gtk_hbox_new(FALSE, 0);
      GtkWidget *entry = text_entry(c, false);
      GtkWidget *button =
          gtk_button_new_with_label(c->value ? utf8(c->value).c_str() : "Browse...");
      gtk_signal_connect(GTK_OBJECT(button), "clicked", GTK_SIGNAL_FUNC(browse_clicked), c);
      gtk_box_pack_start(GTK_BOX(control), entry, FALSE, FALSE, 0);
      gtk_box_pack_start(GTK_BOX(control), button, FALSE, FALSE, 0);
      gtk_widget_show(entry);
      gtk_widget_show(button);
      break;
    }
    default: return;  // image and hidden inputs have no control
  }
  c->child = control;
  FormControlWindowNew(html, control);
}

bool is_list(const PagrixFormComponent *select) { return GTK_IS_LIST(select->inner); }

// An option menu shows its first checked option; without one it shows its
// first option, which is then the chosen one, so that what the menu shows
// is what the form submits.
void show_choice(PagrixFormComponent *select) {
  if (!select->options) return;
  int index = 0, chosen = -1;
  for (PagrixFormComponent *o = select->options; o && chosen < 0; o = o->next, index++)
    if (o->checked) chosen = index;
  if (chosen < 0) {
    select->options->checked = 1;
    chosen = 0;
  }
  gtk_option_menu_set_history(GTK_OPTION_MENU(select->child), guint(chosen));
}

// The GTK 2 text of an entry or a text area, for a "form" record; caller
// frees with g_free.
char *control_text(PagrixFormComponent *c) {
  if (c->type == PAGRIX_FORM_TEXTAREA) {
    GtkTextBuffer *buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(c->child));
    GtkTextIter start, end;
    gtk_text_buffer_get_bounds(buffer, &start, &end);
    return gtk_text_buffer_get_text(buffer, &start, &end, FALSE);
  }
  return g_strdup(c->inner ? gtk_entry_get_text(GTK_ENTRY(c->inner)) : "");
}

// Whether an option of a list select is selected in the list. GTK 2's
// list does not keep its selection list in every selection mode; the
// items' states tell.
bool in_selection(const PagrixFormComponent *o) {
  return o->child && GTK_WIDGET_STATE(o->child) == GTK_STATE_SELECTED;
}

// The number of entries a component gives the "form" record.
int slots_of(PagrixFormComponent *c, PagrixFormComponent *activator) {
  switch (c->type) {
    case PAGRIX_FORM_TEXT:
    case PAGRIX_FORM_FILE:
    case PAGRIX_FORM_TEXTAREA:
    case PAGRIX_FORM_HIDDEN: return 1;
    case PAGRIX_FORM_PASSWD: return c->content ? 1 : 0;
    case PAGRIX_FORM_CHECK:
    case PAGRIX_FORM_RADIO: return c->checked ? 1 : 0;
    case PAGRIX_FORM_RESET:
    case PAGRIX_FORM_SUBMIT: return c == activator ? 1 : 0;
    case PAGRIX_FORM_IMAGE: return c == activator ? 2 : 0;
    case PAGRIX_FORM_SELECT: {
      int n = 0;
      for (PagrixFormComponent *o = c->options; o; o = o->next)
        n += (is_list(c) ? in_selection(o) : o->checked) ? 1 : 0;
      return n;
    }
    default: return 0;
  }
}

// Where the pointer released an image input, relative to its image.
void click_position(GtkPagrix *html, GdkEvent *event, PagrixFormComponent *c, char *x, char *y) {
  int px = 0, py = 0;
  if (event && (event->type == GDK_BUTTON_RELEASE || event->type == GDK_BUTTON_PRESS) && c->owner &&
      c->owner->n_words > 0) {
    const PagrixLayoutWord &w = c->owner->words[0];
    px = int(event->button.x) + html->scroll_x - w.x;
    py = int(event->button.y) + html->scroll_y - w.y;
  }
  g_snprintf(x, kPositionText, "%d", px);
  g_snprintf(y, kPositionText, "%d", py);
}

void free_options(PagrixFormComponent *o) {
  while (o) {
    PagrixFormComponent *next = o->next;
    free(o->name);
    free(o->value);
    free(o);
    o = next;
  }
}

void free_component(PagrixFormComponent *c) {
  // An open file dialog of this input would write into a destroyed entry.
  if (file_dialog && c->inner &&
      gtk_object_get_data(GTK_OBJECT(file_dialog), kDialogEntry) == c->inner)
    gtk_widget_destroy(file_dialog);
  forget(nullptr, c);
  // The option menu's menu is the select's own (it was made before the
  // option menu took it). Told apart before the box goes: a list select's
  // list is freed with the box.
  GtkWidget *menu =
      c->type == PAGRIX_FORM_SELECT && c->inner && GTK_IS_MENU(c->inner) ? c->inner : nullptr;
  if (GtkWidget *box = FormControlWindowOf(c->child)) DestroyManagedChild(box);
  if (menu) {
    gtk_widget_destroy(menu);
    g_object_unref(menu);
  }
  free_options(c->options);
  free(c->name);
  free(c->value);
  free(c->content);
  free(c);
}

}  // namespace

/* ------------------------------------------------------ the formatter */

PagrixFormRun::PagrixFormRun()
    : outer(active_runs),
      form(current_form),
      last(last_component),
      select(open_select),
      option(last_option) {
  active_runs = this;
  current_form = nullptr;
  last_component = open_select = last_option = nullptr;
}

PagrixFormRun::~PagrixFormRun() {
  active_runs = outer;
  current_form = form;
  last_component = last;
  open_select = select;
  last_option = option;
}

void _PagrixStartForm(GtkPagrix *html, const char *attributes) {
  if (!attributes) return;
  auto *form =
      static_cast<PagrixFormInfo *>(__wzl_calloc(1, sizeof(PagrixFormInfo), __FILE__, __LINE__));
  form->widget = html;
  form->action = _PagrixTagGetValue(attributes, "action");
  // An ACTION written empty is one: the empty text, not a missing value.
  if (!form->action && _PagrixTagCheck(attributes, "action")) form->action = copy("");
  if (!form->action) {
    free(form);
    current_form = nullptr;
    last_component = nullptr;
    return;
  }
  char *method = _PagrixTagGetValue(attributes, "method");
  form->method = PAGRIX_FORM_GET;
  if (method && g_ascii_strncasecmp(method, "get", 3) != 0) {
    if (g_ascii_strncasecmp(method, "post", 4) == 0)
      form->method = PAGRIX_FORM_POST;
    else if (g_ascii_strncasecmp(method, "pipe", 4) == 0)
      form->method = PAGRIX_FORM_PIPE;
  }
  free(method);
  form->enctype = _PagrixTagGetValue(attributes, "enctype");
  if (!form->enctype) form->enctype = copy(kDefaultEnctype);
  PagrixFormInfo *prev = last_form && last_form->widget == html ? last_form : html->forms;
  while (prev && prev->next) prev = prev->next;
  form->prev = prev;
  if (prev)
    prev->next = form;
  else
    html->forms = form;
  last_form = current_form = form;
  last_component = nullptr;
  trace("form", form->action);
}

void _PagrixEndForm(GtkPagrix *) {
  current_form = nullptr;
  last_component = nullptr;
}

PagrixFormComponent *_PagrixFormAddInput(GtkPagrix *html, const char *attributes) try {
  if (!attributes) return nullptr;
  if (!current_form) {
    __PagrixWarning(GTK_WIDGET(html), __FILE__, __LINE__, "_PagrixFormAddInput",
                    "Bad HTML form: <INPUT> not within form.");
    return nullptr;
  }
  const InputType &t = input_type(attributes);
  PagrixFormComponent *c = new_component(current_form, t.type);
  c->name = name_or(html, attributes, t.default_name);
  c->value = value_of(html, attributes);
  c->selected = c->checked = _PagrixTagCheck(attributes, "checked") ? 1 : 0;
  c->align = _PagrixGetImageAlignment(attributes);
  if (c->type == PAGRIX_FORM_TEXT || c->type == PAGRIX_FORM_PASSWD) {
    c->size = _PagrixTagGetNumber(attributes, "size", kDefaultTextSize);
    c->maxlength = _PagrixTagGetNumber(attributes, "maxlength", -1);
    if (c->type == PAGRIX_FORM_PASSWD) set_text(&c->value, nullptr);
    if (!c->value) c->value = copy("");
  } else if (c->type == PAGRIX_FORM_FILE) {
    c->size = _PagrixTagGetNumber(attributes, "size", kDefaultFileSize);
  }
  make_input_control(html, c);
  finish(c, true);
  // A radio made CHECKED is on as if clicked after every namesake before
  // it: a group has one radio on, at first and after a reset.
  if (c->type == PAGRIX_FORM_RADIO && c->checked) turn_namesakes_off(c, true);
  trace("input", c->name);
  return c;
} catch (...) {
  return vorla::caught(__func__, static_cast<PagrixFormComponent *>(nullptr));
}

PagrixFormComponent *_PagrixFormAddSelect(GtkPagrix *html, const char *attributes) {
  if (!attributes) return nullptr;
  if (!current_form) {
    __PagrixWarning(GTK_WIDGET(html), __FILE__, __LINE__, "_PagrixFormAddSelect",
                    "Bad HTML form: <SELECT> not within form.");
    return nullptr;
  }
  PagrixFormComponent *c = new_component(current_form, PAGRIX_FORM_SELECT);
  c->name = name_or(html, attributes, "Select");
  c->size = _PagrixTagGetNumber(attributes, "size", 1);
  c->multiple = _PagrixTagCheck(attributes, "multiple") ? 1 : 0;
  if (c->multiple || c->size > 1) {
    GtkWidget *scrolled = gtk_scrolled_window_new(nullptr, nullptr);
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scrolled), GTK_POLICY_AUTOMATIC,
                                   GTK_POLICY_AUTOMATIC);
    gtk_widget_set_size_request(scrolled, kListSize, kListSize);
    GtkWidget *list = gtk_list_new();
    if (c->multiple) gtk_list_set_selection_mode(GTK_LIST(list), GTK_SELECTION_MULTIPLE);
    gtk_scrolled_window_add_with_viewport(GTK_SCROLLED_WINDOW(scrolled), list);
    gtk_widget_show(list);
    c->child = scrolled;
    c->inner = list;
  } else {
    c->child = gtk_option_menu_new();
    // The select keeps a reference of its own: the option menu takes the
    // menu only when the select is closed.
    c->inner = gtk_menu_new();
    g_object_ref_sink(c->inner);
  }
  FormControlWindowNew(html, c->child);
  finish(c, false);
  open_select = c;
  last_option = nullptr;
  trace("select", c->name);
  return c;
}

void _PagrixFormSelectAddOption(GtkPagrix *html, PagrixFormComponent *select,
                                const char *attributes, const char *label) try {
  if (!select) return;
  PagrixFormComponent *o = new_component(nullptr, PAGRIX_FORM_OPTION);
  o->value = value_of(html, attributes);
  if (!o->value) {
    char number[32];
    g_snprintf(number, sizeof number, "%d", select->maxlength);
    o->value = copy(number);
  }
  o->selected = o->checked = _PagrixTagCheck(attributes, "selected") ? 1 : 0;
  std::string text = utf8(label);
  if (is_list(select)) {
    GtkWidget *item = gtk_list_item_new_with_label(text.c_str());
    // GTK 2's list keeps its selection only for items given through its
    // container add.
    gtk_container_add(GTK_CONTAINER(select->inner), item);
    gtk_widget_show(item);
    if (o->selected) gtk_list_select_child(GTK_LIST(select->inner), item);
    o->child = item;
  } else if (select->inner) {
    GtkWidget *item = gtk_menu_item_new_with_label(text.c_str());
    gtk_menu_shell_append(GTK_MENU_SHELL(select->inner), item);
    gtk_widget_show(item);
    gtk_signal_connect(GTK_OBJECT(item), "activate", GTK_SIGNAL_FUNC(option_activated), select);
    o->child = item;
  }
  PagrixFormComponent *last = select == open_select ? last_option : nullptr;
  if (!last) {
    last = select->options;
    while (last && last->next) last = last->next;
  }
  if (last)
    last->next = o;
  else
    select->options = o;
  if (select == open_select) last_option = o;
  select->maxlength++;
} catch (...) {
  vorla::caught(__func__);
}

void _PagrixFormSelectClose(GtkPagrix *, PagrixFormComponent *select) {
  if (!select) return;
  if (GTK_IS_OPTION_MENU(select->child) && select->inner &&
      !gtk_option_menu_get_menu(GTK_OPTION_MENU(select->child))) {
    gtk_option_menu_set_menu(GTK_OPTION_MENU(select->child), select->inner);
    show_choice(select);
  }
  // A GTK 2 list resizes itself: the scrolled window around it learns of
  // the new items only when asked.
  if (is_list(select)) gtk_widget_queue_resize(select->inner);
  if (select == open_select) open_select = last_option = nullptr;
  finish(select, true);
}

PagrixFormComponent *_PagrixFormAddTextArea(GtkPagrix *html, const char *attributes,
                                            const char *text) try {
  if (!attributes) return nullptr;
  GtkWidget *widget = GTK_WIDGET(html);
  if (!current_form) {
    __PagrixWarning(widget, __FILE__, __LINE__, "_PagrixFormAddTextArea",
                    "Bad HTML form: <TEXTAREA> not within form.");
    return nullptr;
  }
  char *name = text_of(html, attributes, "name");
  if (!name) {
    __PagrixWarning(widget, __FILE__, __LINE__, "_PagrixFormAddTextArea",
                    "Bad <TEXTAREA>: missing name attribute.");
    return nullptr;
  }
  int rows = _PagrixTagGetNumber(attributes, "rows", 0);
  int cols = _PagrixTagGetNumber(attributes, "cols", 0);
  if (rows <= 0 || cols <= 0)
    __PagrixWarning(widget, __FILE__, __LINE__, "_PagrixFormAddTextArea",
                    "Bad <TEXTAREA>: invalid or missing ROWS and/or COLS attribute.");
  PagrixFormComponent *c = new_component(current_form, PAGRIX_FORM_TEXTAREA);
  c->name = name;
  c->size = cols;
  c->maxlength = rows;
  c->value = copy(text);
  GtkWidget *view = gtk_text_view_new();
  gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(view)), area_text(c).c_str(), -1);
  // Sizes within what a window can have.
  auto pixels = [](int n, int per) { return n <= 0 ? 0 : n > 32767 / per ? 32767 : n * per; };
  gtk_widget_set_size_request(view, pixels(cols, kColumnWidth), pixels(rows, kRowHeight));
  c->child = view;
  FormControlWindowNew(html, view);
  finish(c, true);
  trace("textarea", c->name);
  return c;
} catch (...) {
  return vorla::caught(__func__, static_cast<PagrixFormComponent *>(nullptr));
}

/* -------------------------------------------------- activation, reset */

void _PagrixFormActivate(GtkPagrix *html, GdkEvent *event, PagrixFormComponent *activator) try {
  if (!html || !activator || !activator->form) return;
  if (!_PagrixHasHandler(html, GTK_PAGRIX_FORM)) return;
  PagrixFormInfo *form = activator->form;
  trace("activate", form->action);
  int slots = 1;
  for (PagrixFormComponent *c = form->components; c; c = c->next) slots += slots_of(c, activator);
  auto *entries = static_cast<PagrixFormDataInfo *>(
      __wzl_calloc(size_t(slots), sizeof(PagrixFormDataInfo), __FILE__, __LINE__));
  // The record's own copies: a handler that replaces the document frees
  // the components while the handlers after it still read the record.
  std::vector<char *> texts;
  int n = 0;
  auto add = [&](int type, const char *name, const char *value) {
    if (n >= slots) return;
    texts.push_back(copy(name));
    texts.push_back(copy(value));
    entries[n++] = {type, texts[texts.size() - 2], texts.back()};
  };
  for (PagrixFormComponent *c = form->components; c && n < slots; c = c->next) {
    switch (c->type) {
      case PAGRIX_FORM_TEXT:
      case PAGRIX_FORM_FILE:
      case PAGRIX_FORM_TEXTAREA: {
        char *text = control_text(c);
        // The file entry shows a file name as UTF-8 text; the form gives
        // the name back in the user's file-name encoding.
        add(c->type, c->name,
            (c->type == PAGRIX_FORM_FILE ? vorla::text_file_name(text) : document_text(html, text))
                .c_str());
        g_free(text);
        break;
      }
      case PAGRIX_FORM_PASSWD:
        if (c->content) add(c->type, c->name, document_text(html, c->content).c_str());
        break;
      case PAGRIX_FORM_CHECK:
      case PAGRIX_FORM_RADIO:
        if (c->checked) add(c->type, c->name, c->value);
        break;
      case PAGRIX_FORM_HIDDEN: add(c->type, c->name, c->value); break;
      case PAGRIX_FORM_RESET:
      case PAGRIX_FORM_SUBMIT:
        if (c == activator) add(c->type, c->name, c->value);
        break;
      case PAGRIX_FORM_IMAGE:
        if (c == activator) {
          char x[kPositionText], y[kPositionText];
          click_position(html, event, c, x, y);
          std::string name = c->name ? c->name : "";
          add(c->type, (name + ".x").c_str(), x);
          add(c->type, (name + ".y").c_str(), y);
        }
        break;
      case PAGRIX_FORM_SELECT:
        if (is_list(c)) {
          for (PagrixFormComponent *o = c->options; o; o = o->next)
            if (in_selection(o)) add(PAGRIX_FORM_OPTION, c->name, o->value);
        } else {
          for (PagrixFormComponent *o = c->options; o; o = o->next)
            if (o->checked) {
              add(PAGRIX_FORM_OPTION, c->name, o->value);
              break;
            }
        }
        break;
      default: break;
    }
  }
  PagrixFormCallbackInfo info = {
      PAGRIX_CR_FORM, event, copy(form->action), copy(form->enctype), form->method, slots, entries};
  // The handler may replace the document: nothing of the form is touched
  // after the emission.
  gtk_signal_emit(GTK_OBJECT(html), GTK_PAGRIX_SIGNALS[GTK_PAGRIX_FORM], &info);
  for (char *s : texts) free(s);
  free(entries);
  free(info.action);
  free(info.enctype);
} catch (...) {
  vorla::caught(__func__);
}

void _PagrixFormReset(GtkPagrix *, PagrixFormComponent *component) try {
  if (!component || !component->form) return;
  for (PagrixFormComponent *c = component->form->components; c; c = c->next) {
    switch (c->type) {
      case PAGRIX_FORM_TEXT: gtk_entry_set_text(GTK_ENTRY(c->inner), utf8(c->value).c_str()); break;
      case PAGRIX_FORM_PASSWD:
        gtk_entry_set_text(GTK_ENTRY(c->inner), "");
        set_text(&c->content, nullptr);
        break;
      case PAGRIX_FORM_CHECK:
        set_active_quietly(c, G_CALLBACK(check_toggled), c->selected != 0);
        c->checked = c->selected != 0;
        break;
      case PAGRIX_FORM_RADIO:
        set_active_quietly(c, G_CALLBACK(radio_toggled), c->selected != 0);
        c->checked = c->selected != 0;
        break;
      case PAGRIX_FORM_FILE: gtk_entry_set_text(GTK_ENTRY(c->inner), ""); break;
      case PAGRIX_FORM_TEXTAREA:
        gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(c->child)),
                                 area_text(c).c_str(), -1);
        break;
      case PAGRIX_FORM_SELECT:
        if (is_list(c)) {
          for (PagrixFormComponent *o = c->options; o; o = o->next)
            if (in_selection(o)) gtk_list_unselect_child(GTK_LIST(c->inner), o->child);
          for (PagrixFormComponent *o = c->options; o; o = o->next)
            if (o->selected) gtk_list_select_child(GTK_LIST(c->inner), o->child);
        } else {
          for (PagrixFormComponent *o = c->options; o; o = o->next) o->checked = o->selected != 0;
          show_choice(c);
        }
        break;
      default: break;
    }
  }
} catch (...) {
  vorla::caught(__func__);
}

void _PagrixFreeForm(GtkPagrix *, PagrixFormInfo *forms) {
  while (forms) {
    PagrixFormInfo *next = forms->next;
    forget(forms, nullptr);
    PagrixFormComponent *c = forms->components;
    while (c) {
      PagrixFormComponent *after = c->next;
      free_component(c);
      c = after;
    }
    free(forms->action);
    free(forms->enctype);
    free(forms);
    forms = next;
  }
}

/* ----------------------------------------------------- for the widget */

void ForEachFormControl(GtkPagrix *html, void (*callback)(GtkWidget *, gpointer),
                        gpointer data) try {
  std::vector<GtkWidget *> boxes;
  for (PagrixFormInfo *form = html->forms; form; form = form->next)
    for (PagrixFormComponent *c = form->components; c; c = c->next)
      if (GtkWidget *box = FormControlWindowOf(c->child)) boxes.push_back(box);
  for (GtkWidget *box : boxes) callback(box, data);
} catch (...) {
  vorla::caught(__func__);
}

// One component's part of what the user entered, with its type and name
// to find it again among the controls of the same document made anew.
struct PagrixFormEntries {
  struct Entry {
    int type;
    std::string name, text;
    bool checked;
    std::vector<bool> options;
  };
  std::vector<Entry> entries;
};

PagrixFormEntries *TakeFormEntries(GtkPagrix *html) try {
  auto *taken = new PagrixFormEntries;
  for (PagrixFormInfo *form = html->forms; form; form = form->next)
    for (PagrixFormComponent *c = form->components; c; c = c->next) {
      PagrixFormEntries::Entry e = {c->type, c->name ? c->name : "", "", c->checked != 0, {}};
      if ((c->type == PAGRIX_FORM_TEXT || c->type == PAGRIX_FORM_PASSWD ||
           c->type == PAGRIX_FORM_FILE || c->type == PAGRIX_FORM_TEXTAREA) &&
          (c->inner || c->child)) {
        char *text = control_text(c);
        e.text = text;
        g_free(text);
      }
      if (c->type == PAGRIX_FORM_SELECT)
        for (PagrixFormComponent *o = c->options; o; o = o->next)
          e.options.push_back(is_list(c) ? in_selection(o) : o->checked != 0);
      taken->entries.push_back(std::move(e));
    }
  return taken;
} catch (...) {
  return vorla::caught(__func__, static_cast<PagrixFormEntries *>(nullptr));
}

void DropFormEntries(PagrixFormEntries *entries) { delete entries; }

void GiveBackFormEntries(GtkPagrix *html, PagrixFormEntries *taken) try {
  std::unique_ptr<PagrixFormEntries> owned(taken);
  if (!taken) return;
  size_t i = 0;
  for (PagrixFormInfo *form = html->forms; form; form = form->next)
    for (PagrixFormComponent *c = form->components; c; c = c->next, i++) {
      // Another document, or one formatted otherwise: what follows is not
      // what the user entered into.
      if (i >= taken->entries.size()) return;
      const PagrixFormEntries::Entry &e = taken->entries[i];
      if (e.type != c->type || e.name != (c->name ? c->name : "")) return;
      switch (c->type) {
        case PAGRIX_FORM_TEXT:
        case PAGRIX_FORM_PASSWD:
        case PAGRIX_FORM_FILE:
          if (c->inner) gtk_entry_set_text(GTK_ENTRY(c->inner), e.text.c_str());
          break;
        case PAGRIX_FORM_TEXTAREA:
          gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(c->child)),
                                   e.text.c_str(), -1);
          break;
        case PAGRIX_FORM_CHECK:
        case PAGRIX_FORM_RADIO:
          set_active_quietly(
              c,
              c->type == PAGRIX_FORM_CHECK ? G_CALLBACK(check_toggled) : G_CALLBACK(radio_toggled),
              e.checked);
          c->checked = e.checked;
          break;
        case PAGRIX_FORM_SELECT: {
          size_t n = 0;
          for (PagrixFormComponent *o = c->options; o; o = o->next) n++;
          if (n != e.options.size()) break;
          n = 0;
          for (PagrixFormComponent *o = c->options; o; o = o->next, n++) {
            if (!is_list(c))
              o->checked = e.options[n];
            else if (e.options[n] != in_selection(o))
              (e.options[n] ? gtk_list_select_child : gtk_list_unselect_child)(GTK_LIST(c->inner),
                                                                               o->child);
          }
          if (!is_list(c)) show_choice(c);
          break;
        }
        default: break;
      }
    }
} catch (...) {
  vorla::caught(__func__);
}
