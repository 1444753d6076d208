// Forms as the formatter makes them: the method of a form, controls
// outside a form, the input types and the controls they give, selects and
// their options, text areas, what activation collects, what reset puts
// back, the controls freed with their forms, the file dialog of a freed
// form, and a form's picture against its reference.

#include <gtest/gtest.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "debug-file.h"
#include "form-record.h"
#include "gtk-pagrix.h"
#include "pagrix-fixture.h"
#include "pagrix-forms.h"
#include "pagrix-layout.h"
#include "screenshot.h"
#include "second-display.h"

namespace {

using pagrix_test::browse_button;
using pagrix_test::component;
using pagrix_test::file_dialog;
using pagrix_test::FormEntry;
using pagrix_test::FormListener;
using pagrix_test::Shown;
using pagrix_test::Widget;

std::string in_form(const std::string &controls) {
  return "<body><form action=\"/go\">" + controls + "</form></body>";
}

TEST(Forms, MethodIsReadFromItsFirstLetters) {
  struct {
    const char *method;
    int expected;
  } cases[] = {{"get", PAGRIX_FORM_GET},   {"GETTER", PAGRIX_FORM_GET},
               {"post", PAGRIX_FORM_POST}, {"POSTAL", PAGRIX_FORM_POST},
               {"pipe", PAGRIX_FORM_PIPE}, {"got", PAGRIX_FORM_GET},
               {"", PAGRIX_FORM_GET}};
  for (const auto &c : cases) {
    Widget w;
    w.format(std::string("<body><form action=a method=\"") + c.method + "\"></form></body>");
    ASSERT_NE(nullptr, w.html->forms) << c.method;
    EXPECT_EQ(c.expected, w.html->forms->method) << c.method;
    EXPECT_STREQ("a", w.html->forms->action);
    EXPECT_STREQ("application/x-www-form-urlencoded", w.html->forms->enctype);
  }
  Widget w;
  w.format("<body><form action=b enctype=text/plain></form></body>");
  EXPECT_STREQ("text/plain", w.html->forms->enctype);
  EXPECT_EQ(PAGRIX_FORM_GET, w.html->forms->method);
}

TEST(Forms, ControlsOutsideAFormAreReportedAndLeftOut) {
  struct {
    const char *document;
    const char *warning;
  } cases[] = {
      {"<body><form action=a></form><input name=late></body>",
       "Bad HTML form: <INPUT> not within form."},
      {"<body><form><input name=q></form></body>", "Bad HTML form: <INPUT> not within form."},
      {"<body><select name=s><option>x</select></body>",
       "Bad HTML form: <SELECT> not within form."},
      {"<body><textarea name=t>x</textarea></body>", "Bad HTML form: <TEXTAREA> not within form."},
  };
  for (const auto &c : cases) {
    Widget w;
    pagrix_test::DebugFile out;
    PagrixObjectElement *list = w.format(c.document);
    EXPECT_NE(std::string::npos, out.text().find(c.warning)) << c.document;
    for (PagrixObjectElement *el = list; el; el = el->next)
      EXPECT_FALSE(el->text_data & PAGRIX_TEXT_FORM) << c.document;
    for (PagrixFormInfo *f = w.html->forms; f; f = f->next) EXPECT_EQ(0, f->ncomponents);
  }
}

TEST(Forms, InputTypesGiveTheirControls) {
  struct {
    const char *type;
    int kind;
    const char *name;  // the default name
    GType control;     // 0: no control
  } cases[] = {
      {"text", PAGRIX_FORM_TEXT, "text", GTK_TYPE_HBOX},
      {"button", PAGRIX_FORM_TEXT, "text", GTK_TYPE_HBOX},
      {"", PAGRIX_FORM_TEXT, "text", GTK_TYPE_HBOX},
      {"Password", PAGRIX_FORM_PASSWD, "Password", GTK_TYPE_HBOX},
      {"Checkbox", PAGRIX_FORM_CHECK, "CheckBox", GTK_TYPE_CHECK_BUTTON},
      {"RADIO", PAGRIX_FORM_RADIO, "RadioBox", GTK_TYPE_RADIO_BUTTON},
      {"reset", PAGRIX_FORM_RESET, "Reset", GTK_TYPE_BUTTON},
      {"submit", PAGRIX_FORM_SUBMIT, "Submit", GTK_TYPE_BUTTON},
      {"file", PAGRIX_FORM_FILE, "File", GTK_TYPE_HBOX},
      {"image", PAGRIX_FORM_IMAGE, "Image", 0},
      {"hidden", PAGRIX_FORM_HIDDEN, "Hidden", 0},
  };
  for (const auto &c : cases) {
    Widget w;
    w.format(in_form(std::string("<input type=\"") + c.type + "\">"));
    ASSERT_NE(nullptr, w.html->forms);
    PagrixFormComponent *comp = w.html->forms->components;
    ASSERT_NE(nullptr, comp) << c.type;
    EXPECT_EQ(1, w.html->forms->ncomponents);
    EXPECT_EQ(c.kind, comp->type) << c.type;
    EXPECT_STREQ(c.name, comp->name) << c.type;
    EXPECT_EQ(w.html->forms, comp->form);
    if (!c.control) {
      EXPECT_EQ(nullptr, comp->child) << c.type;
      EXPECT_EQ(0, comp->width);
      continue;
    }
    ASSERT_NE(nullptr, comp->child) << c.type;
    EXPECT_EQ(c.control, G_OBJECT_TYPE(comp->child)) << c.type;
    // The control, in its own window's box, is a managed child of the
    // widget, not one of its added children.
    EXPECT_EQ(GTK_WIDGET(w.html), comp->child->parent->parent);
    EXPECT_EQ(nullptr, w.html->children);
    GtkRequisition r;
    gtk_widget_size_request(comp->child, &r);
    EXPECT_EQ(r.width, comp->width) << c.type;
    EXPECT_EQ(r.height, comp->height) << c.type;
  }
}

TEST(Forms, TextInputsShowTheirValueAndPasswordsStartEmpty) {
  Widget w;
  w.format(
      in_form("<input name=a value=\"caf\xe9\"><input name=b>"
              "<input type=password name=p value=secret maxlength=4 size=6>"
              "<input type=file name=f><input type=file name=g value=Pick>"));
  PagrixFormComponent *a = component(w.html, "a"), *b = component(w.html, "b");
  PagrixFormComponent *p = component(w.html, "p"), *f = component(w.html, "f");
  // The document's Latin-1 text shown in UTF-8.
  EXPECT_STREQ("caf\xc3\xa9", gtk_entry_get_text(GTK_ENTRY(a->inner)));
  EXPECT_STREQ("", b->value);
  EXPECT_EQ(25, b->size);
  EXPECT_EQ(-1, b->maxlength);
  EXPECT_STREQ("", p->value);
  EXPECT_STREQ("", gtk_entry_get_text(GTK_ENTRY(p->inner)));
  EXPECT_FALSE(gtk_entry_get_visibility(GTK_ENTRY(p->inner)));
  EXPECT_EQ(4, gtk_entry_get_max_length(GTK_ENTRY(p->inner)));
  EXPECT_EQ(6, gtk_entry_get_width_chars(GTK_ENTRY(p->inner)));
  EXPECT_EQ(nullptr, p->content);
  EXPECT_EQ(20, f->size);
  // The file input's button says Browse... without a VALUE.
  GList *kids = gtk_container_get_children(GTK_CONTAINER(f->child));
  ASSERT_EQ(2u, g_list_length(kids));
  EXPECT_EQ(f->inner, kids->data);
  EXPECT_STREQ("Browse...", gtk_button_get_label(GTK_BUTTON(kids->next->data)));
  g_list_free(kids);
  kids = gtk_container_get_children(GTK_CONTAINER(component(w.html, "g")->child));
  EXPECT_STREQ("Pick", gtk_button_get_label(GTK_BUTTON(kids->next->data)));
  g_list_free(kids);
}

TEST(Forms, SelectsAreOptionMenusOrScrolledLists) {
  Widget w;
  w.format(
      in_form("<select name=m><option>zero<option selected>one<option>two</select>"
              "<select name=l size=3><option value=x>a<option>b</select>"
              "<select name=n multiple><option>a</select>"));
  PagrixFormComponent *m = component(w.html, "m"), *l = component(w.html, "l");
  PagrixFormComponent *n = component(w.html, "n");
  EXPECT_EQ(3, w.html->forms->ncomponents);
  ASSERT_TRUE(GTK_IS_OPTION_MENU(m->child));
  EXPECT_EQ(gtk_option_menu_get_menu(GTK_OPTION_MENU(m->child)), m->inner);
  // The option menu shows the selected option.
  EXPECT_EQ(1, gtk_option_menu_get_history(GTK_OPTION_MENU(m->child)));
  std::vector<std::string> values;
  for (PagrixFormComponent *o = m->options; o; o = o->next) {
    values.push_back(o->value);
    EXPECT_EQ(PAGRIX_FORM_OPTION, o->type);
    EXPECT_EQ(nullptr, o->form);
    EXPECT_TRUE(GTK_IS_MENU_ITEM(o->child));
  }
  EXPECT_EQ((std::vector<std::string>{"0", "1", "2"}), values);
  EXPECT_EQ(3, m->maxlength);
  EXPECT_EQ(1, m->size);
  for (PagrixFormComponent *list : {l, n}) {
    ASSERT_TRUE(GTK_IS_SCROLLED_WINDOW(list->child));
    ASSERT_TRUE(GTK_IS_LIST(list->inner));
    EXPECT_EQ(80, list->width);
    EXPECT_EQ(80, list->height);
  }
  EXPECT_EQ(GTK_SELECTION_SINGLE, GTK_LIST(l->inner)->selection_mode);
  EXPECT_EQ(GTK_SELECTION_MULTIPLE, GTK_LIST(n->inner)->selection_mode);
  EXPECT_TRUE(n->multiple);
  EXPECT_STREQ("x", l->options->value);
  EXPECT_STREQ("1", l->options->next->value);
}

// Closing a select again leaves the form's chain as it was: the select
// is in it once.
TEST(Forms, ASelectClosedAgainIsChainedOnce) {
  Widget w;
  w.format(in_form("<select name=m><option>a</select><input name=t>"));
  PagrixFormComponent *m = component(w.html, "m");
  ASSERT_NE(nullptr, m);
  _PagrixFormSelectClose(w.html, m);
  EXPECT_EQ(2, w.html->forms->ncomponents);
  std::vector<PagrixFormComponent *> chain;
  for (PagrixFormComponent *c = w.html->forms->components; c && chain.size() < 4; c = c->next)
    chain.push_back(c);
  EXPECT_EQ((std::vector<PagrixFormComponent *>{m, component(w.html, "t")}), chain);
  EXPECT_EQ(nullptr, m->prev);
}

TEST(Forms, TextAreasNeedANameAndAreSizedByRowsAndColumns) {
  Widget w;
  pagrix_test::DebugFile out;
  w.format(
      in_form("<textarea rows=2 cols=3>no name</textarea>"
              "<textarea name=t rows=3 cols=10>hello &amp; bye</textarea>"
              "<textarea name=u>x</textarea>"));
  EXPECT_NE(std::string::npos, out.text().find("Bad <TEXTAREA>: missing name attribute."));
  EXPECT_NE(std::string::npos,
            out.text().find("Bad <TEXTAREA>: invalid or missing ROWS and/or COLS attribute."));
  EXPECT_EQ(2, w.html->forms->ncomponents);
  PagrixFormComponent *t = component(w.html, "t");
  ASSERT_NE(nullptr, t);
  EXPECT_EQ(10, t->size);
  EXPECT_EQ(3, t->maxlength);
  EXPECT_EQ(160, t->width);
  EXPECT_EQ(60, t->height);
  // The text between the tags as it stands, entities kept.
  EXPECT_STREQ("hello &amp; bye", t->value);
  ASSERT_TRUE(GTK_IS_TEXT_VIEW(t->child));
  // Used as they are: the text area asks for no size (GTK makes 0 one
  // pixel).
  int width = -1, height = -1;
  gtk_widget_get_size_request(component(w.html, "u")->child, &width, &height);
  EXPECT_LE(width, 1);
  EXPECT_LE(height, 1);
}

// A shown form with a listener; its controls are driven through their
// own signals here (the pointer tests click them).
// The names of a widget's controls, form by form.
std::vector<std::vector<std::string>> control_names(GtkPagrix *html) {
  std::vector<std::vector<std::string>> out;
  for (PagrixFormInfo *f = html->forms; f; f = f->next) {
    out.emplace_back();
    for (PagrixFormComponent *c = f->components; c; c = c->next) {
      out.back().push_back(c->name);
      EXPECT_EQ(f, c->form);
    }
  }
  return out;
}

// A handler the formatter calls may give another widget its document,
// one whose form is never closed: each widget's controls stay in its own
// forms.
GtkPagrix *load_from_image_proc;

struct _PagrixImageInfo *loading_image_proc(GtkWidget *, char *, gpointer) {
  if (GtkPagrix *other = std::exchange(load_from_image_proc, nullptr))
    gtk_pagrix_source(other, "<body><form action=\"/b\"><input name=z></body>");
  return nullptr;
}

TEST(Forms, AWidgetFormattedFromAHandlerKeepsItsFormsApart) {
  Shown other(200, 100);
  Shown shown(300, 200);
  gtk_pagrix_set_image_procs(shown.html, loading_image_proc, nullptr, nullptr, nullptr);
  load_from_image_proc = other.html;
  gtk_pagrix_source(shown.html, in_form("<input name=x><img src=\"i.png\"><input name=y>").c_str());
  EXPECT_EQ(nullptr, load_from_image_proc);
  EXPECT_EQ((std::vector<std::vector<std::string>>{{"x", "y"}}), control_names(shown.html));
  EXPECT_EQ((std::vector<std::vector<std::string>>{{"z"}}), control_names(other.html));
  // The later run starts with no form open.
  gtk_pagrix_source(other.html, "<body><input name=w></body>");
  EXPECT_EQ(nullptr, other.html->forms);
}

// Each form of a document goes after the one before it in the widget's
// list without a walk of the list from its head: eight times as many forms
// take about eight times as long to format, not sixty-four times.
TEST(Forms, ManyFormsAreListedInTimeLinearInTheirNumber) {
  auto seconds = [](int n) {
    std::string doc = "<body>";
    for (int i = 0; i < n; i++) doc += "<form action=f></form>";
    doc += "</body>";
    Widget w;
    gint64 start = g_get_monotonic_time();
    w.format(doc);
    double s = double(g_get_monotonic_time() - start) / 1e6;
    int count = 0;
    bool linked = true;
    PagrixFormInfo *prev = nullptr;
    for (PagrixFormInfo *f = w.html->forms; f; prev = f, f = f->next, count++)
      linked = linked && f->prev == prev;
    EXPECT_TRUE(linked);
    EXPECT_EQ(n, count);
    return s;
  };
  // The best of three runs: a loaded machine slows some of them down.
  auto best = [&](int n) { return std::min({seconds(n), seconds(n), seconds(n)}); };
  const double small = best(4000), large = best(32000);
  EXPECT_LT(large, small * 24) << "4000 forms: " << small << " s, 32000: " << large << " s";
}

class ShownForm : public ::testing::Test {
 protected:
  void show(const std::string &controls) {
    shown.reset(new Shown(400, 300, in_form(controls)));
    listener.reset(new FormListener(shown->html));
  }
  GtkPagrix *html() { return shown->html; }
  void TearDown() override {
    listener.reset();
    shown.reset();
  }
  std::unique_ptr<Shown> shown;
  std::unique_ptr<FormListener> listener;
};

TEST_F(ShownForm, SubmitCollectsTheValuesInComponentOrder) {
  show("<input name=q value=start><input type=submit name=go value=Go>");
  gtk_entry_set_text(GTK_ENTRY(component(html(), "q")->inner), "typed");
  gtk_button_clicked(GTK_BUTTON(component(html(), "go")->child));
  ASSERT_EQ(1u, listener->submissions.size());
  const pagrix_test::Submission &s = listener->submissions[0];
  EXPECT_EQ(PAGRIX_CR_FORM, s.reason);
  EXPECT_FALSE(s.had_event);
  EXPECT_EQ("/go", s.action);
  EXPECT_EQ("application/x-www-form-urlencoded", s.enctype);
  // Two filled entries and the one slot more that is always counted.
  EXPECT_EQ((std::vector<FormEntry>{
                {PAGRIX_FORM_TEXT, "q", "typed"}, {PAGRIX_FORM_SUBMIT, "go", "Go"}, {0, "-", "-"}}),
            s.entries);
}

TEST_F(ShownForm, ActivationCollectsEveryKindOfControl) {
  show(
      "<input name=empty><input type=password name=pw><input type=password name=pw2>"
      "<input type=checkbox name=c1 checked><input type=checkbox name=c2 value=v checked>"
      "<input type=checkbox name=c3 value=off><input type=radio name=r value=1>"
      "<input type=radio name=r value=2 checked><input type=hidden name=h value=hv>"
      "<input type=reset name=rs value=R><input type=file name=f>"
      "<textarea name=ta rows=2 cols=4>area</textarea>"
      "<select name=m><option>a<option value=B>b</select>"
      "<select name=l multiple><option value=x>x<option value=y selected>y<option "
      "value=z>z</select>"
      "<input type=submit name=s1 value=one><input type=submit name=s2 value=two>");
  gtk_entry_set_text(GTK_ENTRY(component(html(), "pw")->inner), "secret");
  EXPECT_STREQ("secret", component(html(), "pw")->content);
  // Choosing the second option of the option menu.
  PagrixFormComponent *m = component(html(), "m");
  gtk_menu_item_activate(GTK_MENU_ITEM(m->options->next->child));
  PagrixFormComponent *l = component(html(), "l");
  gtk_list_select_child(GTK_LIST(l->inner), l->options->next->next->child);
  gtk_button_clicked(GTK_BUTTON(component(html(), "s2")->child));
  ASSERT_EQ(1u, listener->submissions.size());
  EXPECT_EQ((std::vector<FormEntry>{{PAGRIX_FORM_TEXT, "empty", ""},
                                    {PAGRIX_FORM_PASSWD, "pw", "secret"},
                                    {PAGRIX_FORM_CHECK, "c1", "-"},
                                    {PAGRIX_FORM_CHECK, "c2", "v"},
                                    {PAGRIX_FORM_RADIO, "r", "2"},
                                    {PAGRIX_FORM_HIDDEN, "h", "hv"},
                                    {PAGRIX_FORM_FILE, "f", ""},
                                    {PAGRIX_FORM_TEXTAREA, "ta", "area"},
                                    {PAGRIX_FORM_OPTION, "m", "B"},
                                    {PAGRIX_FORM_OPTION, "l", "y"},
                                    {PAGRIX_FORM_OPTION, "l", "z"},
                                    {PAGRIX_FORM_SUBMIT, "s2", "two"},
                                    {0, "-", "-"}}),
            listener->submissions[0].entries);
}

// What a page quotes in a value (a server may put a visitor's text there)
// stays that value: it names no field, sets no type and checks nothing.
TEST_F(ShownForm, AttributesInsideAQuotedValueAreOnlyText) {
  show(
      "<input value=\"x type=password name=admin\" name=q>"
      "<input type=checkbox value=\"on checked\" name=c>"
      "<input type=hidden value=\"1 name=role\" name=id>"
      "<input type=submit value=\"Go name=other\" name=go>");
  PagrixFormComponent *go = component(html(), "go");
  ASSERT_NE(nullptr, go);
  gtk_button_clicked(GTK_BUTTON(go->child));
  ASSERT_EQ(1u, listener->submissions.size());
  EXPECT_EQ((std::vector<FormEntry>{{PAGRIX_FORM_TEXT, "q", "x type=password name=admin"},
                                    {PAGRIX_FORM_HIDDEN, "id", "1 name=role"},
                                    {PAGRIX_FORM_SUBMIT, "go", "Go name=other"},
                                    {0, "-", "-"}}),
            listener->submissions[0].entries);
}

// An option menu always shows a choice: without a SELECTED option it is
// the first, and that one is submitted, also after a reset.
TEST_F(ShownForm, AnOptionMenuSubmitsTheChoiceItShows) {
  show(
      "<select name=m><option>a<option value=B>b</select>"
      "<input type=reset name=rs><input type=submit name=go>");
  PagrixFormComponent *m = component(html(), "m");
  EXPECT_EQ(0, gtk_option_menu_get_history(GTK_OPTION_MENU(m->child)));
  GtkWidget *go = component(html(), "go")->child;
  gtk_button_clicked(GTK_BUTTON(go));
  gtk_menu_item_activate(GTK_MENU_ITEM(m->options->next->child));
  gtk_option_menu_set_history(GTK_OPTION_MENU(m->child), 1);
  gtk_button_clicked(GTK_BUTTON(component(html(), "rs")->child));
  EXPECT_EQ(0, gtk_option_menu_get_history(GTK_OPTION_MENU(m->child)));
  gtk_button_clicked(GTK_BUTTON(go));
  ASSERT_EQ(2u, listener->submissions.size());
  for (const pagrix_test::Submission &s : listener->submissions)
    EXPECT_EQ((std::vector<FormEntry>{
                  {PAGRIX_FORM_OPTION, "m", "0"}, {PAGRIX_FORM_SUBMIT, "go", "-"}, {0, "-", "-"}}),
              s.entries);
}

TEST_F(ShownForm, ActivationWithoutAHandlerDoesNothing) {
  show("<input name=q><input type=submit name=go>");
  listener.reset();  // a handler that is blocked does not count either
  gulong id = g_signal_connect(html(), "form", G_CALLBACK(+[](GtkPagrix *, gpointer, gpointer) {
                                 ADD_FAILURE() << "a blocked handler ran";
                               }),
                               nullptr);
  g_signal_handler_block(html(), id);
  gtk_button_clicked(GTK_BUTTON(component(html(), "go")->child));
  _PagrixFormActivate(html(), nullptr, component(html(), "q"));
  g_signal_handler_disconnect(html(), id);
}

TEST_F(ShownForm, ResetRestoresEveryInitialValue) {
  show(
      "<input name=t value=first><input type=password name=p><input type=file name=f>"
      "<input type=checkbox name=c checked><input type=checkbox name=d>"
      "<input type=radio name=r value=1 checked><input type=radio name=r value=2>"
      "<textarea name=ta rows=2 cols=4>area</textarea>"
      "<select name=m><option>a<option selected>b<option>c</select>"
      "<select name=l size=3><option>x<option selected>y<option>z</select>"
      "<input type=reset name=rs>");
  auto toggle = [&](const char *name, int n = 0) {
    GtkWidget *b = component(html(), name, n)->child;
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(b),
                                 !gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(b)));
  };
  gtk_entry_set_text(GTK_ENTRY(component(html(), "t")->inner), "changed");
  gtk_entry_set_text(GTK_ENTRY(component(html(), "p")->inner), "pw");
  gtk_entry_set_text(GTK_ENTRY(component(html(), "f")->inner), "/tmp/x");
  toggle("c");
  toggle("d");
  gtk_button_clicked(GTK_BUTTON(component(html(), "r", 1)->child));
  GtkTextBuffer *area = gtk_text_view_get_buffer(GTK_TEXT_VIEW(component(html(), "ta")->child));
  gtk_text_buffer_set_text(area, "other", -1);
  PagrixFormComponent *m = component(html(), "m"), *l = component(html(), "l");
  gtk_menu_item_activate(GTK_MENU_ITEM(m->options->next->next->child));
  gtk_option_menu_set_history(GTK_OPTION_MENU(m->child), 2);
  gtk_list_select_child(GTK_LIST(l->inner), l->options->next->next->child);
  EXPECT_FALSE(component(html(), "r", 0)->checked);

  gtk_button_clicked(GTK_BUTTON(component(html(), "rs")->child));
  EXPECT_STREQ("first", gtk_entry_get_text(GTK_ENTRY(component(html(), "t")->inner)));
  EXPECT_STREQ("", gtk_entry_get_text(GTK_ENTRY(component(html(), "p")->inner)));
  EXPECT_EQ(nullptr, component(html(), "p")->content);
  EXPECT_STREQ("", gtk_entry_get_text(GTK_ENTRY(component(html(), "f")->inner)));
  struct {
    const char *name;
    int n;
    bool on;
  } buttons[] = {{"c", 0, true}, {"d", 0, false}, {"r", 0, true}, {"r", 1, false}};
  for (const auto &b : buttons) {
    PagrixFormComponent *c = component(html(), b.name, b.n);
    EXPECT_EQ(b.on, bool(c->checked)) << b.name << b.n;
    EXPECT_EQ(b.on, bool(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(c->child))))
        << b.name << b.n;
  }
  GtkTextIter start, end;
  gtk_text_buffer_get_bounds(area, &start, &end);
  char *text = gtk_text_buffer_get_text(area, &start, &end, FALSE);
  EXPECT_STREQ("area", text);
  g_free(text);
  EXPECT_EQ(1, gtk_option_menu_get_history(GTK_OPTION_MENU(m->child)));
  EXPECT_TRUE(m->options->next->checked);
  EXPECT_FALSE(m->options->next->next->checked);
  std::vector<bool> selected;
  for (PagrixFormComponent *o = l->options; o; o = o->next)
    selected.push_back(GTK_WIDGET_STATE(o->child) == GTK_STATE_SELECTED);
  EXPECT_EQ((std::vector<bool>{false, true, false}), selected);
}

// Every control and every record of a form goes when its document does:
// no widget is left in the widget (and nothing leaks in the sanitizer
// build).
TEST_F(ShownForm, FreeingTheDocumentDestroysEveryControl) {
  show(
      "<input name=t><input type=checkbox name=c><select name=m><option>a</select>"
      "<select name=l size=2><option>a</select><textarea name=ta rows=1 cols=1></textarea>"
      "<input type=file name=f><input type=submit>");
  std::vector<GtkWidget *> boxes;
  boxes.reserve(16);  // the weak pointers point into it
  for (PagrixFormComponent *c = html()->forms->components; c; c = c->next) {
    boxes.push_back(c->child->parent);
    g_object_add_weak_pointer(G_OBJECT(boxes.back()), reinterpret_cast<gpointer *>(&boxes.back()));
  }
  ASSERT_EQ(7u, boxes.size());
  for (GtkWidget *box : boxes) EXPECT_TRUE(GTK_WIDGET_MAPPED(box));
  gtk_pagrix_source(html(), "<body>no form</body>");
  Shown::settle();
  EXPECT_EQ(nullptr, html()->forms);
  for (GtkWidget *box : boxes) EXPECT_EQ(nullptr, box);
  // Only the work area and the scrollbars are left.
  GList *all = nullptr;
  gtk_container_forall(
      GTK_CONTAINER(html()),
      [](GtkWidget *w, gpointer l) {
        *static_cast<GList **>(l) = g_list_prepend(*static_cast<GList **>(l), w);
      },
      &all);
  EXPECT_EQ(3u, g_list_length(all));
  g_list_free(all);
}

// A submit handler may replace the document: the form it was told about
// is gone when the emission returns.
TEST_F(ShownForm, SubmitHandlerMayReplaceTheDocument) {
  show("<input name=q value=v><input type=submit name=go>");
  listener->then = [](GtkPagrix *h, void *) { gtk_pagrix_source(h, "<body>thanks</body>"); };
  gtk_button_clicked(GTK_BUTTON(component(html(), "go")->child));
  ASSERT_EQ(1u, listener->submissions.size());
  EXPECT_EQ((FormEntry{PAGRIX_FORM_TEXT, "q", "v"}), listener->submissions[0].entries[0]);
  EXPECT_EQ(nullptr, html()->forms);
}

// The record lives for the whole emission: a handler connected after one
// that replaced the document still reads every name and value.
TEST_F(ShownForm, LaterHandlerReadsTheRecordAfterTheDocumentWasReplaced) {
  show(
      "<input name=q value=v><input type=checkbox name=c value=on checked>"
      "<input type=hidden name=h value=hv><select name=m><option value=o1>a</select>"
      "<input type=submit name=go value=Go>");
  listener->then = [](GtkPagrix *h, void *) { gtk_pagrix_source(h, "<body>thanks</body>"); };
  FormListener later(html());
  gtk_button_clicked(GTK_BUTTON(component(html(), "go")->child));
  ASSERT_EQ(1u, later.submissions.size());
  EXPECT_EQ(listener->submissions[0].entries, later.submissions[0].entries);
  EXPECT_EQ((FormEntry{PAGRIX_FORM_CHECK, "c", "on"}), later.submissions[0].entries[1]);
  EXPECT_EQ("/go", later.submissions[0].action);
}

// A submit handler may close the window: the widget and its controls go
// during the emission (GTK 2 drops the handlers after it), and nothing of
// the form or of its record is touched afterwards.
TEST_F(ShownForm, SubmitHandlerMayDestroyTheWidget) {
  show("<input name=q value=v><input type=password name=p><input type=submit name=go>");
  listener.reset();
  struct Closing {
    GtkWidget *window;
    std::string action, first;
  } closing = {shown->window, "", ""};
  shown->window = nullptr;
  auto close = [](GtkPagrix *, PagrixFormCallbackInfo *info, Closing *c) {
    c->action = info->action;
    c->first = std::string(info->components[0].name) + "=" + info->components[0].value;
    gtk_widget_destroy(c->window);
  };
  g_signal_connect(html(), "form", G_CALLBACK(+close), &closing);
  GtkWidget *widget = shown->widget;
  g_object_ref(widget);
  gtk_button_clicked(GTK_BUTTON(component(html(), "go")->child));
  Shown::settle();
  EXPECT_EQ("/go", closing.action);
  EXPECT_EQ("q=v", closing.first);
  EXPECT_EQ(nullptr, html()->forms);
  g_object_unref(widget);
}

TEST_F(ShownForm, FileDialogWritesItsChoiceIntoTheEntry) {
  show("<input type=file name=f>");
  PagrixFormComponent *f = component(html(), "f");
  gtk_button_clicked(GTK_BUTTON(browse_button(f)));
  GtkWidget *dialog = file_dialog();
  ASSERT_NE(nullptr, dialog);
  EXPECT_STREQ("file selection dialog", gtk_window_get_title(GTK_WINDOW(dialog)));
  EXPECT_EQ(f->inner, gtk_object_get_data(GTK_OBJECT(dialog), "my_entry"));
  gtk_file_selection_set_filename(GTK_FILE_SELECTION(dialog), "/tmp/chosen.txt");
  gtk_button_clicked(GTK_BUTTON(GTK_FILE_SELECTION(dialog)->ok_button));
  EXPECT_STREQ("/tmp/chosen.txt", gtk_entry_get_text(GTK_ENTRY(f->inner)));
  EXPECT_EQ(nullptr, file_dialog());
  // A second press while the dialog shows closes it.
  gtk_button_clicked(GTK_BUTTON(browse_button(f)));
  ASSERT_NE(nullptr, file_dialog());
  gtk_button_clicked(GTK_BUTTON(browse_button(f)));
  EXPECT_EQ(nullptr, file_dialog());
}

// The one file dialog opens on the screen of the form that asked, on
// another display too.
TEST_F(ShownForm, FileDialogOpensOnTheFormsScreen) {
  show("<input type=file name=f>");
  vorla_test::XErrors errors;
  GdkScreen *screen = vorla_test::second_display_screen();
  gtk_window_set_screen(GTK_WINDOW(shown->window), screen);
  Shown::settle();
  PagrixFormComponent *f = component(html(), "f");
  ASSERT_EQ(screen, gtk_widget_get_screen(f->inner));
  gtk_button_clicked(GTK_BUTTON(browse_button(f)));
  GtkWidget *dialog = file_dialog();
  ASSERT_NE(nullptr, dialog);
  EXPECT_EQ(screen, gtk_widget_get_screen(dialog));
  gtk_button_clicked(GTK_BUTTON(GTK_FILE_SELECTION(dialog)->cancel_button));
  EXPECT_EQ(nullptr, file_dialog());
  EXPECT_EQ(0, errors.seen(gdk_screen_get_display(screen)));
}

TEST_F(ShownForm, FileDialogOfAFreedFormGoesWithIt) {
  show("<input type=file name=f>");
  gtk_button_clicked(GTK_BUTTON(browse_button(component(html(), "f"))));
  ASSERT_NE(nullptr, file_dialog());
  gtk_pagrix_source(html(), "<body>other</body>");
  // Nothing is left that could write into the destroyed entry.
  EXPECT_EQ(nullptr, file_dialog());
}

bool same_pictures(GdkPixbuf *a, GdkPixbuf *b) {
  int h = gdk_pixbuf_get_height(a), stride = gdk_pixbuf_get_rowstride(a);
  if (h != gdk_pixbuf_get_height(b) || stride != gdk_pixbuf_get_rowstride(b)) return false;
  return memcmp(gdk_pixbuf_get_pixels(a), gdk_pixbuf_get_pixels(b), size_t(h * stride)) == 0;
}

// Scrolling moves the controls with the document and leaves no trace of
// where they were: what it shows is what a full repaint shows.
TEST(FormScrolling, ControlsMoveWithTheDocumentWithoutTrails) {
  std::string doc =
      "<body bgcolor=white><p>top<form action=x><input type=submit name=go> "
      "<input type=checkbox name=c checked></form>";
  for (int i = 0; i < 30; i++) doc += "<p>line " + std::to_string(i);
  Shown s(300, 200, doc + "</body>");
  PagrixFormComponent *go = component(s.html, "go");
  GtkWidget *box = go->child->parent;
  const PagrixLayoutWord &word = go->owner->words[0];
  ASSERT_TRUE(go->mapped);
  EXPECT_EQ(word.y, go->y);
  EXPECT_EQ(go->y, box->allocation.y);
  EXPECT_EQ(word.x, box->allocation.x);
  int step = go->y + go->height / 2;  // half the button goes out of view
  for (int scroll : {step, step + 13, 3}) {
    _PagrixMoveToPos(s.html->vsb, s.html, scroll);
    GdkPixbuf *scrolled = s.picture();
    EXPECT_TRUE(go->mapped) << scroll;
    EXPECT_EQ(word.y - scroll, go->y) << scroll;
    EXPECT_EQ(go->y, box->allocation.y) << scroll;
    _PagrixClearArea(s.html, 0, 0, 300, 200);
    GdkPixbuf *repainted = s.picture();
    EXPECT_TRUE(same_pictures(scrolled, repainted)) << "trails after scrolling to " << scroll;
    g_object_unref(scrolled);
    g_object_unref(repainted);
  }
  // Out of view it is hidden and keeps its last place; back in view it
  // shows again.
  _PagrixMoveToPos(s.html->vsb, s.html, 150);
  Shown::settle();
  EXPECT_FALSE(go->mapped);
  EXPECT_FALSE(GTK_WIDGET_VISIBLE(box));
  EXPECT_EQ(word.y - 3, go->y);
  _PagrixMoveToPos(s.html->vsb, s.html, 0);
  Shown::settle();
  EXPECT_TRUE(go->mapped);
  EXPECT_TRUE(GTK_WIDGET_MAPPED(box));
  EXPECT_EQ(word.y, go->y);
}

// A control whose font grows with a new style (a theme's, the resource
// files') asks for more room: the document is laid out again around it,
// and the control is given the whole size it asks for.
TEST(FormScrolling, ControlsTakeTheSizeOfALargerFont) {
  Shown s(400, 300,
          "<body bgcolor=white><form action=x><input type=text name=t><br>"
          "<input type=submit name=go value=Go> after</form></body>");
  PagrixFormComponent *go = component(s.html, "go");
  GtkWidget *box = go->child->parent;
  const int old_width = box->allocation.width;
  GtkWidget *typed = component(s.html, "t")->inner;
  gtk_entry_set_text(GTK_ENTRY(typed), "typed");
  pagrix_test::restyle(s.widget, "large-form", "font_name = \"Sans 30\"", "*");
  Shown::settle();
  // The controls are those of the document as it was: what was typed stays.
  ASSERT_EQ(go, component(s.html, "go"));
  EXPECT_STREQ("typed", gtk_entry_get_text(GTK_ENTRY(typed)));
  GtkRequisition wanted;
  gtk_widget_size_request(box, &wanted);
  ASSERT_GT(wanted.width, old_width);
  EXPECT_EQ(wanted.width, go->width);
  EXPECT_EQ(wanted.height, go->height);
  EXPECT_EQ(wanted.width, box->allocation.width);
  EXPECT_EQ(wanted.height, box->allocation.height);
  // The word after the control comes after its new width.
  const PagrixLayoutWord &button = go->owner->words[0];
  PagrixObjectElement *after = go->owner->next;
  while (after && after->n_words == 0) after = after->next;
  ASSERT_NE(nullptr, after);
  EXPECT_GE(after->words[0].x, button.x + wanted.width);
}

// A repaint asked for a rectangle that reaches past the work area, up to
// the ends of the int range, repaints what the work area shows of it: in
// a document with controls (repainted at once) it shows what it showed.
TEST(FormScrolling, ARepaintFarBeyondTheWorkAreaRepaintsWhatItShows) {
  std::string doc = "<body bgcolor=white><p>top<form action=x><input type=submit name=go></form>";
  for (int i = 0; i < 30; i++) doc += "<p>line " + std::to_string(i);
  Shown s(300, 200, doc + "</body>");
  GdkPixbuf *shown = s.picture();
  ASSERT_NE(shown, nullptr);
  const struct {
    int x, y, width, height;
  } areas[] = {
      {0, 0, 300, 200},
      {0, 0, G_MAXINT, G_MAXINT},
      {10, 10, G_MAXINT, G_MAXINT},
      {G_MININT, G_MININT, G_MAXINT, G_MAXINT},
      {G_MININT, 0, G_MAXINT, 200},
      {0, G_MAXINT, 300, G_MAXINT},
  };
  for (const auto &a : areas) {
    _PagrixClearArea(s.html, a.x, a.y, a.width, a.height);
    GdkPixbuf *repainted = s.picture();
    EXPECT_TRUE(same_pictures(shown, repainted))
        << a.x << "," << a.y << " " << a.width << "x" << a.height;
    g_object_unref(repainted);
  }
  g_object_unref(shown);
}

const char *const kFormPicture =
    "<body bgcolor=white><form action=/order>Name <input name=n value=Ann size=12> "
    "<input type=checkbox name=c checked> tea <input type=radio name=r checked> one "
    "<input type=radio name=r> two<br><select name=s><option>small<option>large</select> "
    "<select name=l size=3><option>red<option selected>green<option>blue</select> "
    "<textarea name=t rows=2 cols=6>notes</textarea><br>"
    "<input type=submit name=go> <input type=reset></form></body>";

TEST(FormPicture, FormLooksAsItsReference) {
  Shown s(360, 260, kFormPicture);
  // No control has the focus (no cursor, no selected text): the entry
  // that took the focus first keeps its text selected.
  gtk_window_set_focus(GTK_WINDOW(s.window), nullptr);
  gtk_editable_select_region(GTK_EDITABLE(component(s.html, "n")->inner), 0, 0);
  GdkPixbuf *shot = s.picture();
  vorla_test::compare_with_reference(shot, VORLA_TEST_DATA_DIR, "pagrix-form-24");
  g_object_unref(shot);
}

}  // namespace
