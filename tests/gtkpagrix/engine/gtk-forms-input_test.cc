// Forms driven as a user drives them, with real clicks and typed keys:
// text typed into entries and submitted, radios of one name, check boxes,
// the option menu, the list, reset, an image input's click position and
// the file dialog, and the order Tab walks the controls in.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "form-record.h"
#include "gtk-pagrix.h"
#include "pagrix-format.h"
#include "pagrix-forms.h"
#include "x-pointer.h"

namespace {

using pagrix_test::component;
using pagrix_test::FormEntry;
using pagrix_test::FormListener;

class FormInput : public ::testing::Test {
 protected:
  void show(const std::string &controls) {
    window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWidget *widget = gtk_pagrix_new();
    html = GTK_PAGRIX(widget);
    gtk_widget_set_size_request(widget, 420, 320);
    gtk_container_add(GTK_CONTAINER(window), widget);
    std::string doc = "<body bgcolor=white><form action=\"/send\">" + controls + "</form></body>";
    gtk_pagrix_source(html, doc.c_str());
    listener.reset(new FormListener(html));
    vorla_test::show_and_wait(window);
  }
  PagrixFormComponent *pick_file(const char *file);
  void TearDown() override {
    listener.reset();
    if (window) gtk_widget_destroy(window);
  }

  // Root coordinates of a point of a widget inside a control's window,
  // (dx, dy) from its top left corner, or its middle.
  void at(GtkWidget *w, int *x, int *y, int dx = -1, int dy = -1) {
    GtkWidget *windowed = w;
    while (windowed && !gtk_widget_get_has_window(windowed)) windowed = windowed->parent;
    gdk_window_get_origin(windowed->window, x, y);
    if (windowed != w) {
      *x += w->allocation.x;
      *y += w->allocation.y;
    }
    *x += dx < 0 ? w->allocation.width / 2 : dx;
    *y += dy < 0 ? w->allocation.height / 2 : dy;
  }
  void click(GtkWidget *w, int dx = -1, int dy = -1) {
    int x, y;
    at(w, &x, &y, dx, dy);
    xt.move(x, y);
    xt.button(1, true);
    xt.button(1, false);
  }
  GtkWidget *control(const char *name, int n = 0) { return component(html, name, n)->child; }
  const std::vector<FormEntry> &last_entries() {
    static const std::vector<FormEntry> none;
    return listener->submissions.empty() ? none : listener->submissions.back().entries;
  }

  GtkWidget *window = nullptr;
  GtkPagrix *html = nullptr;
  std::unique_ptr<FormListener> listener;
  vorla_test::XTest xt;
};

TEST_F(FormInput, TypedTextIsSubmittedByTheSubmitButton) {
  show("<input name=q><input type=submit name=go value=Send>");
  click(component(html, "q")->inner);
  xt.type("hello world");
  EXPECT_STREQ("hello world", gtk_entry_get_text(GTK_ENTRY(component(html, "q")->inner)));
  click(control("go"));
  ASSERT_EQ(1u, listener->submissions.size());
  EXPECT_EQ("/send", listener->submissions[0].action);
  // The text, then the submit button with its value, then the empty slot.
  EXPECT_EQ((std::vector<FormEntry>{{PAGRIX_FORM_TEXT, "q", "hello world"},
                                    {PAGRIX_FORM_SUBMIT, "go", "Send"},
                                    {0, "-", "-"}}),
            last_entries());
}

TEST_F(FormInput, TypedPasswordIsSubmittedAndShownHidden) {
  show("<input type=password name=pw value=preset><input type=submit name=go>");
  PagrixFormComponent *pw = component(html, "pw");
  click(pw->inner);
  xt.type("s3cret");
  EXPECT_STREQ("s3cret", pw->content);
  EXPECT_FALSE(gtk_entry_get_visibility(GTK_ENTRY(pw->inner)));
  click(control("go"));
  EXPECT_EQ(
      (std::vector<FormEntry>{
          {PAGRIX_FORM_PASSWD, "pw", "s3cret"}, {PAGRIX_FORM_SUBMIT, "go", "-"}, {0, "-", "-"}}),
      last_entries());
}

TEST_F(FormInput, RadiosOfOneNameTurnEachOtherOff) {
  show(
      "<input type=radio name=r value=1 checked><input type=radio name=R value=2>"
      "<input type=radio name=other value=3 checked><input type=submit name=go>");
  PagrixFormComponent *first = component(html, "r"), *second = component(html, "R");
  PagrixFormComponent *other = component(html, "other");
  click(second->child);
  EXPECT_FALSE(first->checked);
  EXPECT_FALSE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(first->child)));
  EXPECT_TRUE(second->checked);
  EXPECT_TRUE(other->checked);  // another name is left alone
  // Clicking the radio that is on leaves it on.
  click(second->child);
  EXPECT_TRUE(second->checked);
  EXPECT_TRUE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(second->child)));
  click(first->child);
  EXPECT_TRUE(first->checked);
  EXPECT_FALSE(second->checked);
  click(control("go"));
  EXPECT_EQ((std::vector<FormEntry>{{PAGRIX_FORM_RADIO, "r", "1"},
                                    {PAGRIX_FORM_RADIO, "other", "3"},
                                    {PAGRIX_FORM_SUBMIT, "go", "-"},
                                    {0, "-", "-"}}),
            last_entries());
}

// Two groups laid out side by side in a table come in turns in the
// document: each radio still turns off every other of its own name.
TEST_F(FormInput, RadiosOfInterleavedGroupsTurnTheirOwnNamesOff) {
  show(
      "<table><tr><td><input type=radio name=a value=a1><td><input type=radio name=b value=b1>"
      "<tr><td><input type=radio name=a value=a2 checked>"
      "<td><input type=radio name=b value=b2 checked></table><input type=submit name=go>");
  PagrixFormComponent *a1 = component(html, "a"), *a2 = component(html, "a", 1);
  PagrixFormComponent *b1 = component(html, "b"), *b2 = component(html, "b", 1);
  click(a1->child);
  click(b1->child);
  for (PagrixFormComponent *off : {a2, b2}) {
    EXPECT_FALSE(off->checked) << off->value;
    EXPECT_FALSE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(off->child))) << off->value;
  }
  click(control("go"));
  EXPECT_EQ((std::vector<FormEntry>{{PAGRIX_FORM_RADIO, "a", "a1"},
                                    {PAGRIX_FORM_RADIO, "b", "b1"},
                                    {PAGRIX_FORM_SUBMIT, "go", "-"},
                                    {0, "-", "-"}}),
            last_entries());
}

// A group can have one radio on: of two CHECKED radios of one name the
// later one is on, as if it had been clicked after the first, also after
// a reset; a radio of another form keeps its own.
TEST_F(FormInput, TwoCheckedRadiosOfOneNameGiveOneValue) {
  show(
      "<input type=radio name=r value=1 checked><input type=radio name=t value=t1 checked>"
      "<input type=radio name=R value=2 checked><input type=radio name=r value=3>"
      "<input type=reset name=rs><input type=submit name=go></form>"
      "<form action=/other><input type=radio name=r value=4 checked>");
  PagrixFormComponent *first = component(html, "r"), *second = component(html, "R");
  PagrixFormComponent *third = component(html, "r", 1), *other = component(html, "r", 2);
  const std::vector<FormEntry> expected = {{PAGRIX_FORM_RADIO, "t", "t1"},
                                           {PAGRIX_FORM_RADIO, "R", "2"},
                                           {PAGRIX_FORM_SUBMIT, "go", "-"},
                                           {0, "-", "-"}};
  EXPECT_FALSE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(first->child)));
  EXPECT_TRUE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(second->child)));
  EXPECT_TRUE(other->checked);
  click(control("go"));
  EXPECT_EQ(expected, last_entries());
  click(third->child);
  click(control("rs"));
  for (PagrixFormComponent *c : {first, second, third})
    EXPECT_EQ(bool(c->checked), bool(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(c->child))))
        << c->value;
  click(control("go"));
  EXPECT_EQ(2u, listener->submissions.size());
  EXPECT_EQ(expected, last_entries());
}

// A VALUE is HTML text: its character entities stand for their
// characters, in the entry and in the record alike, whatever the control.
TEST_F(FormInput, EntitiesOfAValueAreItsCharacters) {
  show(
      "<input name=t value=\"Tom &amp; Jerry\"><input type=hidden name=h value=\"&quot;q&quot;\">"
      "<input type=checkbox name=c value=\"a&lt;b\" checked>"
      "<select name=s><option value=\"x&gt;y\">x</select>"
      "<input type=submit name=go value=\"Caf&eacute;\">");
  EXPECT_STREQ("Tom & Jerry", gtk_entry_get_text(GTK_ENTRY(component(html, "t")->inner)));
  click(control("go"));
  EXPECT_EQ((std::vector<FormEntry>{{PAGRIX_FORM_TEXT, "t", "Tom & Jerry"},
                                    {PAGRIX_FORM_HIDDEN, "h", "\"q\""},
                                    {PAGRIX_FORM_CHECK, "c", "a<b"},
                                    {PAGRIX_FORM_OPTION, "s", "x>y"},
                                    {PAGRIX_FORM_SUBMIT, "go", "Caf\xe9"},
                                    {0, "-", "-"}}),
            last_entries());
}

// A text area shows the characters its text's entities stand for, at
// first and after a reset, and hands them over.
TEST_F(FormInput, ATextAreaShowsTheCharactersOfItsEntities) {
  show(
      "<textarea name=ta rows=2 cols=12>a &lt; b &amp;&amp; c</textarea>"
      "<input type=reset name=rs><input type=submit name=go>");
  const std::vector<FormEntry> initial = {
      {PAGRIX_FORM_TEXTAREA, "ta", "a < b && c"}, {PAGRIX_FORM_SUBMIT, "go", "-"}, {0, "-", "-"}};
  click(control("go"));
  EXPECT_EQ(initial, last_entries());
  click(control("ta"));
  xt.type("typed");
  click(control("go"));
  ASSERT_EQ(2u, listener->submissions.size());
  EXPECT_NE(std::string::npos, last_entries().at(0).value.find("typed"));
  click(control("rs"));
  click(control("go"));
  EXPECT_EQ(initial, last_entries());
}

// An ACTION written empty is still an ACTION (the form goes back where
// it came from): the form keeps its controls and is submitted with an
// empty action; empty METHOD and ENCTYPE take their defaults.
TEST_F(FormInput, AFormWithAnEmptyActionIsSubmitted) {
  show(
      "</form><form action=\"\" method=\"\" enctype=\"\"><input name=q value=v>"
      "<input type=submit name=go>");
  ASSERT_NE(nullptr, component(html, "go"));
  click(control("go"));
  ASSERT_EQ(1u, listener->submissions.size());
  const pagrix_test::Submission &s = listener->submissions[0];
  EXPECT_EQ("", s.action);
  EXPECT_EQ(PAGRIX_FORM_GET, s.method);
  EXPECT_EQ("application/x-www-form-urlencoded", s.enctype);
  EXPECT_EQ((std::vector<FormEntry>{
                {PAGRIX_FORM_TEXT, "q", "v"}, {PAGRIX_FORM_SUBMIT, "go", "-"}, {0, "-", "-"}}),
            s.entries);
}

// A VALUE written empty is the empty text: an option of an empty VALUE
// (the "choose one" of a list) submits nothing chosen, not its number.
TEST_F(FormInput, AnEmptyValueIsTheEmptyText) {
  show(
      "<select name=s><option value=\"\">Choose<option value=de>Germany</select>"
      "<select name=l size=2><option value=\"\" selected>none<option>x</select>"
      "<input type=hidden name=h value=\"\"><input type=submit name=go value=\"\">");
  click(control("go"));
  EXPECT_EQ((std::vector<FormEntry>{{PAGRIX_FORM_OPTION, "s", ""},
                                    {PAGRIX_FORM_OPTION, "l", ""},
                                    {PAGRIX_FORM_HIDDEN, "h", ""},
                                    {PAGRIX_FORM_SUBMIT, "go", ""},
                                    {0, "-", "-"}}),
            last_entries());
}

// The entries show the document's text in UTF-8; what they hand over is
// in the document's own encoding again, as its other values are: Latin-1
// for a Latin-1 document, UTF-8 for a UTF-8 one, typed text included.
TEST_F(FormInput, TextsAreHandedOverInTheDocumentsEncoding) {
  const struct {
    const char *e_acute;  // the character in the document's encoding
  } cases[] = {{"\xe9"}, {"\xc3\xa9"}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.e_acute);
    const std::string cafe = std::string("caf") + c.e_acute;
    show("<input name=a value=\"" + cafe + "\"><input type=hidden name=h value=\"" + cafe +
         "\"><input name=b><input type=password name=p>"
         "<textarea name=ta rows=1 cols=8>" +
         cafe + "</textarea><input type=submit name=go>");
    EXPECT_STREQ("caf\xc3\xa9", gtk_entry_get_text(GTK_ENTRY(component(html, "a")->inner)));
    click(component(html, "b")->inner);
    xt.type("caf");
    xt.type_hex_character("e9");
    click(component(html, "p")->inner);
    xt.type_hex_character("e9");
    click(control("go"));
    EXPECT_EQ((std::vector<FormEntry>{{PAGRIX_FORM_TEXT, "a", cafe},
                                      {PAGRIX_FORM_HIDDEN, "h", cafe},
                                      {PAGRIX_FORM_TEXT, "b", cafe},
                                      {PAGRIX_FORM_PASSWD, "p", c.e_acute},
                                      {PAGRIX_FORM_TEXTAREA, "ta", cafe},
                                      {PAGRIX_FORM_SUBMIT, "go", "-"},
                                      {0, "-", "-"}}),
              last_entries());
    TearDown();
    window = nullptr;
  }
}

// A NAME is HTML text as a VALUE is: a button shows the characters its
// entities stand for, and the record names every control by them.
TEST_F(FormInput, EntitiesOfANameAreItsCharacters) {
  show(
      "<input name=\"q&amp;a\" value=v><select name=\"&lt;s&gt;\"><option>x</select>"
      "<textarea name=\"t&quot;\" rows=1 cols=4>w</textarea>"
      "<input type=submit name=\"Save &amp; go\">");
  PagrixFormComponent *go = component(html, "Save & go");
  ASSERT_NE(nullptr, go);
  EXPECT_STREQ("Save & go", gtk_button_get_label(GTK_BUTTON(go->child)));
  click(go->child);
  EXPECT_EQ((std::vector<FormEntry>{{PAGRIX_FORM_TEXT, "q&a", "v"},
                                    {PAGRIX_FORM_OPTION, "<s>", "0"},
                                    {PAGRIX_FORM_TEXTAREA, "t\"", "w"},
                                    {PAGRIX_FORM_SUBMIT, "Save & go", "-"},
                                    {0, "-", "-"}}),
            last_entries());
}

// Choices made with the pointer in an option menu and in lists go back
// to the SELECTED options with a reset, and the next submit says so.
TEST_F(FormInput, ResetPutsTheChoicesOfSelectsBack) {
  show(
      "<select name=m><option>a<option selected>b<option>c</select>"
      "<select name=l size=3><option>x<option selected>y<option>z</select>"
      "<select name=k multiple><option selected>p<option>q<option selected>r</select>"
      "<input type=reset name=rs><input type=submit name=go>");
  const std::vector<FormEntry> initial = {
      {PAGRIX_FORM_OPTION, "m", "1"},  {PAGRIX_FORM_OPTION, "l", "1"},
      {PAGRIX_FORM_OPTION, "k", "0"},  {PAGRIX_FORM_OPTION, "k", "2"},
      {PAGRIX_FORM_SUBMIT, "go", "-"}, {0, "-", "-"}};
  click(control("go"));
  EXPECT_EQ(initial, last_entries());
  PagrixFormComponent *m = component(html, "m");
  click(m->child);
  click(m->options->next->next->child);
  click(component(html, "l")->options->child);
  PagrixFormComponent *k = component(html, "k");
  // Control and a click take a chosen option out of a list of several.
  xt.key(XK_Control_L, true);
  click(k->options->child);
  xt.key(XK_Control_L, false);
  click(k->options->next->child);
  click(control("go"));
  EXPECT_EQ((std::vector<FormEntry>{{PAGRIX_FORM_OPTION, "m", "2"},
                                    {PAGRIX_FORM_OPTION, "l", "0"},
                                    {PAGRIX_FORM_OPTION, "k", "1"},
                                    {PAGRIX_FORM_OPTION, "k", "2"},
                                    {PAGRIX_FORM_SUBMIT, "go", "-"},
                                    {0, "-", "-"}}),
            last_entries());
  click(control("rs"));
  EXPECT_EQ(1, gtk_option_menu_get_history(GTK_OPTION_MENU(m->child)));
  click(control("go"));
  EXPECT_EQ(initial, last_entries());
}

TEST_F(FormInput, ClickedCheckBoxesAreSubmittedWhenOn) {
  show(
      "<input type=checkbox name=a value=A><input type=checkbox name=b checked>"
      "<input type=submit name=go>");
  click(control("a"));
  click(control("b"));
  EXPECT_TRUE(component(html, "a")->checked);
  EXPECT_FALSE(component(html, "b")->checked);
  click(control("go"));
  EXPECT_EQ((std::vector<FormEntry>{
                {PAGRIX_FORM_CHECK, "a", "A"}, {PAGRIX_FORM_SUBMIT, "go", "-"}, {0, "-", "-"}}),
            last_entries());
}

TEST_F(FormInput, OptionMenuAndListChoicesAreSubmitted) {
  show(
      "<select name=size><option>small<option value=M>medium<option>large</select>"
      "<select name=colour multiple><option>red<option>green<option>blue</select>"
      "<input type=submit name=go>");
  PagrixFormComponent *size = component(html, "size");
  click(size->child);
  // The menu pops up over the option menu; its second item is chosen.
  GtkWidget *medium = size->options->next->child;
  ASSERT_TRUE(GTK_WIDGET_MAPPED(medium));
  click(medium);
  EXPECT_EQ(1, gtk_option_menu_get_history(GTK_OPTION_MENU(size->child)));
  EXPECT_TRUE(size->options->next->checked);
  PagrixFormComponent *colour = component(html, "colour");
  click(colour->options->child);
  click(colour->options->next->next->child);
  click(control("go"));
  EXPECT_EQ((std::vector<FormEntry>{{PAGRIX_FORM_OPTION, "size", "M"},
                                    {PAGRIX_FORM_OPTION, "colour", "0"},
                                    {PAGRIX_FORM_OPTION, "colour", "2"},
                                    {PAGRIX_FORM_SUBMIT, "go", "-"},
                                    {0, "-", "-"}}),
            last_entries());
}

TEST_F(FormInput, ResetButtonPutsTheInitialValuesBack) {
  show(
      "<input name=t value=start><input type=checkbox name=c checked>"
      "<input type=radio name=r value=1 checked><input type=radio name=r value=2>"
      "<input type=reset name=rs><input type=submit name=go>");
  click(component(html, "t")->inner);
  xt.type("more");
  click(control("c"));
  click(control("r", 1));
  click(control("rs"));
  EXPECT_STREQ("start", gtk_entry_get_text(GTK_ENTRY(component(html, "t")->inner)));
  click(control("go"));
  EXPECT_EQ((std::vector<FormEntry>{{PAGRIX_FORM_TEXT, "t", "start"},
                                    {PAGRIX_FORM_CHECK, "c", "-"},
                                    {PAGRIX_FORM_RADIO, "r", "1"},
                                    {PAGRIX_FORM_SUBMIT, "go", "-"},
                                    {0, "-", "-"}}),
            last_entries());
}

// An image input has no control: a click on its picture in the work area
// submits the form with the position of the click.
TEST_F(FormInput, ImageInputSubmitsWhereItWasClicked) {
  show("<input name=q value=v> <input type=image name=map src=absent.gif width=60 height=30>");
  PagrixFormComponent *image = component(html, "map");
  ASSERT_NE(nullptr, image->owner);
  const PagrixLayoutWord &word = image->owner->words[0];
  int ox, oy;
  gdk_window_get_origin(html->work_area->window, &ox, &oy);
  xt.move(ox + word.x - html->scroll_x + 7, oy + word.y - html->scroll_y + 5);
  xt.button(1, true);
  xt.button(1, false);
  ASSERT_EQ(1u, listener->submissions.size());
  EXPECT_TRUE(listener->submissions[0].had_event);
  EXPECT_EQ((std::vector<FormEntry>{{PAGRIX_FORM_TEXT, "q", "v"},
                                    {PAGRIX_FORM_IMAGE, "map.x", "7"},
                                    {PAGRIX_FORM_IMAGE, "map.y", "5"},
                                    {0, "-", "-"}}),
            last_entries());
}

// A click on an image input whose handler replaces the document, or
// closes the window, leaves nothing of the old document in use: the
// pointer moves and clicks on over the new one.
TEST_F(FormInput, ImageInputHandlerMayReplaceTheDocumentOrCloseTheWindow) {
  for (bool close : {false, true}) {
    SCOPED_TRACE(close ? "close" : "replace");
    show("<input type=image name=map src=absent.gif width=60 height=30>");
    PagrixFormComponent *image = component(html, "map");
    ASSERT_NE(nullptr, image->owner);
    const PagrixLayoutWord &word = image->owner->words[0];
    int ox, oy;
    gdk_window_get_origin(html->work_area->window, &ox, &oy);
    const int x = ox + word.x - html->scroll_x + 5, y = oy + word.y - html->scroll_y + 5;
    listener->then_data = &window;
    listener->then = close ? +[](GtkPagrix *, void *w) {
      gtk_widget_destroy(*static_cast<GtkWidget **>(w));
      *static_cast<GtkWidget **>(w) = nullptr;
    }
                           : +[](GtkPagrix *h, void *) {
                               gtk_pagrix_source(
                                   h, "<body><a href=x>a link where the image was</a></body>");
                             };
    GtkWidget *widget = GTK_WIDGET(g_object_ref(html));
    xt.move(x, y);
    xt.button(1, true);
    xt.button(1, false);
    ASSERT_EQ(1u, listener->submissions.size());
    xt.move(x + 2, y + 1);
    g_usleep(500000);
    xt.button(1, true);
    xt.button(1, false);
    EXPECT_EQ(nullptr, html->forms);
    TearDown();
    window = nullptr;
    g_object_unref(widget);
  }
}

// The first and last pixel of an image input's picture are its own, with
// the positions 0 and one less than its size; the pixels past it are not.
TEST_F(FormInput, ImageInputEdgePixelsGiveTheirPositions) {
  show("<input type=image name=map src=absent.gif width=60 height=30>");
  PagrixFormComponent *image = component(html, "map");
  ASSERT_NE(nullptr, image->owner);
  const PagrixLayoutWord &word = image->owner->words[0];
  const int w = word.width, h = word.height;
  ASSERT_GT(w, 1);
  ASSERT_GT(h, 1);
  int ox, oy;
  gdk_window_get_origin(html->work_area->window, &ox, &oy);
  const struct {
    int x, y;
    bool submits;
  } cases[] = {{0, 0, true}, {w - 1, h - 1, true}, {w, h / 2, false}, {w / 2, h, false}};
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    listener->submissions.clear();
    xt.move(ox + word.x - html->scroll_x + c.x, oy + word.y - html->scroll_y + c.y);
    xt.button(1, true);
    xt.button(1, false);
    // Past the double-click time, so that each click stands alone.
    g_usleep(500000);
    if (!c.submits) {
      EXPECT_TRUE(listener->submissions.empty());
      continue;
    }
    ASSERT_EQ(1u, listener->submissions.size());
    EXPECT_EQ((std::vector<FormEntry>{{PAGRIX_FORM_IMAGE, "map.x", std::to_string(c.x)},
                                      {PAGRIX_FORM_IMAGE, "map.y", std::to_string(c.y)},
                                      {0, "-", "-"}}),
              last_entries());
  }
}

// A click on the scrollbar's lower arrow scrolls the document a step; the
// entry moves with it and still takes what is typed where it is shown.
TEST_F(FormInput, ScrollbarClicksMoveTheControls) {
  std::string lines;
  for (int i = 0; i < 40; i++) lines += "<p>line " + std::to_string(i);
  show("<p>top <input name=q>" + lines);
  PagrixFormComponent *q = component(html, "q");
  const PagrixLayoutWord &word = q->owner->words[0];
  ASSERT_TRUE(GTK_WIDGET_VISIBLE(html->vsb));
  click(html->vsb, -1, html->vsb->allocation.height - 4);
  int step = int(html->vadj->step_increment);
  ASSERT_GT(step, 0);
  EXPECT_EQ(step, html->scroll_y);
  EXPECT_EQ(step, int(html->vadj->value));
  EXPECT_EQ(word.y - step, q->y);
  EXPECT_EQ(q->y, q->child->parent->allocation.y);
  click(q->inner);
  xt.type("moved");
  EXPECT_STREQ("moved", gtk_entry_get_text(GTK_ENTRY(q->inner)));
}

// A file input and a submit button, and the file picked in the input's
// file dialog; the file input's component.
PagrixFormComponent *FormInput::pick_file(const char *file) {
  show("<input type=file name=f><input type=submit name=go>");
  PagrixFormComponent *f = component(html, "f");
  click(pagrix_test::browse_button(f));
  GtkWidget *dialog = pagrix_test::file_dialog();
  EXPECT_NE(nullptr, dialog);
  if (!dialog) return f;
  vorla_test::show_and_wait(dialog);
  gtk_file_selection_set_filename(GTK_FILE_SELECTION(dialog), file);
  click(GTK_FILE_SELECTION(dialog)->ok_button);
  return f;
}

TEST_F(FormInput, FileDialogFillsTheEntry) {
  PagrixFormComponent *f = pick_file("/tmp/picked");
  EXPECT_STREQ("/tmp/picked", gtk_entry_get_text(GTK_ENTRY(f->inner)));
  click(control("go"));
  EXPECT_EQ((FormEntry{PAGRIX_FORM_FILE, "f", "/tmp/picked"}), last_entries().at(0));
}

// The entry shows the picked file's name as UTF-8 text; the form gives
// the application the file's own name back, in the user's file-name
// encoding, so that the file it names is found.
TEST_F(FormInput, APickedFileOfAnotherEncodingIsSubmittedByItsOwnName) {
  vorla_test::ScopedEnv encoding("G_FILENAME_ENCODING", "ISO-8859-1");
  PagrixFormComponent *f = pick_file("/tmp/caf\xe9");
  EXPECT_STREQ("/tmp/caf\xc3\xa9", gtk_entry_get_text(GTK_ENTRY(f->inner)));
  click(control("go"));
  EXPECT_EQ((FormEntry{PAGRIX_FORM_FILE, "f", "/tmp/caf\xe9"}), last_entries().at(0));
}

// The wheel over a text field, a check box or a button of a form in a
// long document scrolls the document, as over its text; back at the top
// a turn up leaves it there.
TEST_F(FormInput, TheWheelOverAControlScrollsTheDocument) {
  std::string lines;
  for (int i = 0; i < 80; i++) lines += "<br>line";
  show("<input name=q><input type=checkbox name=c><input type=submit name=go>" + lines);
  ASSERT_TRUE(html->needs_vsb);
  for (const char *name : {"q", "c", "go"}) {
    SCOPED_TRACE(name);
    int x, y;
    at(control(name), &x, &y);
    xt.move(x, y);
    xt.button(5, true);
    xt.button(5, false);
    EXPECT_GT(html->scroll_y, 0);
    xt.button(4, true);
    xt.button(4, false);
    EXPECT_EQ(html->scroll_y, 0);
    xt.button(4, true);
    xt.button(4, false);
    EXPECT_EQ(html->scroll_y, 0);
  }
}

// Tab and Shift+Tab walk the controls in the order the document gives
// them, whatever their heights on a line or their places in table cells.
TEST_F(FormInput, TabWalksTheControlsInDocumentOrder) {
  const char *const documents[] = {
      "<input name=a size=5><input type=checkbox name=b><input name=c size=5>",
      "<table><tr><td><input name=a size=5><br><input name=b size=5></td>"
      "<td><input name=c size=5></td></tr></table>",
  };
  for (const char *doc : documents) {
    SCOPED_TRACE(doc);
    show(doc);
    auto focused = [&]() -> std::string {
      GtkWidget *f = gtk_window_get_focus(GTK_WINDOW(window));
      for (const char *name : {"a", "b", "c"}) {
        PagrixFormComponent *c = component(html, name);
        if (f && (f == c->child || f == c->inner)) return name;
      }
      return "?";
    };
    click(component(html, "a")->inner);
    EXPECT_EQ("a", focused());
    xt.key(XK_Tab);
    EXPECT_EQ("b", focused());
    xt.key(XK_Tab);
    EXPECT_EQ("c", focused());
    xt.key(XK_Shift_L, true);
    xt.key(XK_Tab);
    xt.key(XK_Shift_L, false);
    EXPECT_EQ("b", focused());
    listener.reset();
    gtk_widget_destroy(window);
    window = nullptr;
  }
}

// What the user typed, ticked and chose stays when the same document is
// formatted again (another font, images turned off): the submission
// after it gives it.
TEST_F(FormInput, WhatTheUserEnteredOutlivesAReformat) {
  show(
      "<input name=q value=preset><input type=password name=pw>"
      "<input type=checkbox name=c><input type=radio name=r value=1 checked>"
      "<input type=radio name=r value=2><select name=s><option>one<option>two</select>"
      "<select name=l multiple><option>x<option>y</select>"
      "<textarea name=t rows=2 cols=8>old</textarea><input type=submit name=go>");
  click(component(html, "q")->inner);
  xt.key(XK_End);
  xt.type(" more");
  click(component(html, "pw")->inner);
  xt.type("pass");
  click(control("c"));
  click(control("r", 1));
  click(control("s"));
  click(component(html, "s")->options->next->child);
  click(component(html, "l")->options->next->child);
  click(control("t"));
  xt.key(XK_End);
  xt.type(" new");
  const std::vector<FormEntry> expected = {{PAGRIX_FORM_TEXT, "q", "preset more"},
                                           {PAGRIX_FORM_PASSWD, "pw", "pass"},
                                           {PAGRIX_FORM_CHECK, "c", "-"},
                                           {PAGRIX_FORM_RADIO, "r", "2"},
                                           {PAGRIX_FORM_OPTION, "s", "1"},
                                           {PAGRIX_FORM_OPTION, "l", "1"},
                                           {PAGRIX_FORM_TEXTAREA, "t", "old new"},
                                           {PAGRIX_FORM_SUBMIT, "go", "-"},
                                           {0, "-", "-"}};
  click(control("go"));
  ASSERT_EQ(expected, last_entries());
  for (auto reformat :
       {+[](GtkPagrix *h) { gtk_pagrix_set_allow_images(h, 0); },
        +[](GtkPagrix *h) { gtk_pagrix_set_font_familty(h, (char *)"courier", nullptr); }}) {
    reformat(html);
    while (gtk_events_pending()) gtk_main_iteration();
    click(control("go"));
    EXPECT_EQ(expected, last_entries());
  }
}

}  // namespace
