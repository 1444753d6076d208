// Dialogs built from format strings, run on the test X server: each
// conversion read back typed, the ways a dialog ends (buttons, Enter,
// Escape, the window manager), groups, notebooks and scrolled groups,
// accelerators, and the error messages that end the process.

#include "gtkcauldron.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "app-test.h"
#include "dialog-test.h"
#include "x-pointer.h"

using vorla_test::click;
using vorla_test::LogCapture;
using vorla_test::OnShow;
using vorla_test::process_events;

namespace {

// Every widget of the type inside w, in packing order.
struct Collect {
  // Matched with a type check that also accepts subclasses, so asking for GTK_TYPE_BUTTON finds
  // check and radio buttons too.
  GType type;
  // Borrowed from the caller and appended to, so it must outlive the walk.
  std::vector<GtkWidget *> *out;
};

// Appends the widget before descending into it, so w itself is in the result when its type
// matches, and a parent comes ahead of its children. The tests rely on this order when they index
// the result.
void collect(GtkWidget *w, gpointer data) {
  auto *c = static_cast<Collect *>(data);
  if (G_TYPE_CHECK_INSTANCE_TYPE(w, c->type)) c->out->push_back(w);
  // gtk_container_forall also visits internal children, which gtk_container_foreach leaves out.
  // Notebook tab labels and the scroll bars of a scrolled window are reached only this way.
  if (GTK_IS_CONTAINER(w)) gtk_container_forall(GTK_CONTAINER(w), collect, c);
}

// The pointers are borrowed and hold no reference, so they are good only while the widgets live. A
// test that destroys widgets has to collect those it still needs beforehand.
std::vector<GtkWidget *> all(GtkWidget *w, GType type) {
  std::vector<GtkWidget *> out;
  Collect c = {type, &out};
  collect(w, &c);
  return out;
}

// Compares with the text as displayed, without the mark: a button made from "&Done" is found as
// "Done". If nothing matches, the test is marked failed and null comes back.
GtkWidget *button_labelled(GtkWidget *window, const std::string &text) {
  for (GtkWidget *b : all(window, GTK_TYPE_BUTTON)) {
    // The child may be null or something other than a label; GTK_IS_LABEL is false for both, so
    // such a button is passed over.
    GtkWidget *child = GTK_BIN(b)->child;
    if (GTK_IS_LABEL(child) && text == gtk_label_get_text(GTK_LABEL(child))) return b;
  }
  ADD_FAILURE() << "no button " << text;
  return nullptr;
}

// The state is the modifier mask held with the key, such as GDK_MOD1_MASK for Alt; 0 sends the
// bare key.
void press(GtkWidget *window, guint keyval, guint state = 0) {
  vorla_test::send_key(window, keyval, state);
}

// Callback for %X. It stores the dialog it is handed through data, so the test can check which
// window the caller's function was given, and returns the widget to be placed there.
GtkWidget *make_custom(GtkWidget *dialog, gpointer data) {
  *static_cast<GtkWidget **>(data) = dialog;
  return gtk_label_new("made by the caller");
}

class CauldronTest : public vorla_test::WidgetTest {};

// Gives every value a start, changes some through the widgets and leaves others alone, then checks
// both sorts after the button has written them back.
TEST_F(CauldronTest, EachConversionIsReadBackTyped) {
  gchar *plain = g_strdup("alpha"), *hist = g_strdup("beta"), *file = g_strdup("/tmp");
  gchar *number = g_strdup("12"), *pass = g_strdup("secret"), *text = g_strdup("some\ntext");
  // The radio buttons start with Two chosen. Clicking One must clear Two by itself, which is why 1
  // and 0 are expected at the end although just one of them is clicked.
  gint check = 1, one = 0, two = 1;
  gdouble value = 2.5;
  GtkWidget *custom_parent = nullptr;
  const gchar *done = "&Done";
  // Keeps the original pointers, since the call replaces those in the variables and the originals
  // would otherwise be lost and could not be freed.
  gchar *const before[] = {plain, hist, file, number, pass, text};

  // The hook has to exist before the call, because gtk_dialog_cauldron returns only when the
  // dialog has ended; whatever the user would do happens inside it.
  OnShow on("All", [&](GtkWidget *w) {
    EXPECT_EQ(custom_parent, w);
    std::vector<GtkWidget *> entries = all(w, GTK_TYPE_ENTRY);
    // Plain, history, file, number, hidden, and the spin button.
    ASSERT_EQ(entries.size(), 6u);
    EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(entries[0])), "alpha");
    EXPECT_FALSE(gtk_entry_get_visibility(GTK_ENTRY(entries[4])));
    gtk_entry_set_text(GTK_ENTRY(entries[0]), "alpha and more");
    gtk_entry_set_text(GTK_ENTRY(entries[3]), "42.5");
    std::vector<GtkWidget *> views = all(w, GTK_TYPE_TEXT_VIEW);
    ASSERT_EQ(views.size(), 1u);
    GtkTextBuffer *buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(views[0]));
    // The cursor stands behind the given text at the start, so the sign lands at the end:
    // "some\ntext" becomes "some\ntext>".
    gtk_text_buffer_insert_at_cursor(buffer, ">", -1);
    click(button_labelled(w, "Check me"));
    click(button_labelled(w, "One"));
    std::vector<GtkWidget *> spins = all(w, GTK_TYPE_SPIN_BUTTON);
    ASSERT_EQ(spins.size(), 1u);
    // 7.25 has an exact binary form and two decimals, so the result can be compared for equality
    // without a tolerance.
    gtk_spin_button_set_value(GTK_SPIN_BUTTON(spins[0]), 7.25);
    EXPECT_EQ(all(w, GTK_TYPE_HSEPARATOR).size(), 1u);
    click(button_labelled(w, "Done"));
  });
  // Arguments are taken in the order of the conversions. The g letter adds a history name after
  // the pointer, %Fgx and %Ngx then take a button text, %C and %R a label and a pointer, %SBj
  // eight values from 1.0 to the last 0.0, %S none, and %X a function with its data.
  gchar *r = gtk_dialog_cauldron(
      "All", 0, "%L / %Ex / %Egx / %Fgx / %Ngx / %P / %Te / %C / (%R | %R) / %SBj / %S / %X / %Bqr",
      "Name:", &plain, &hist, "cauldron-e", &file, "cauldron-f", "Pick", &number, "cauldron-n",
      "Calculate", &pass, &text, "Check &me", &check, "One", &one, "Two", &two, 1.0, 2, &value, 0.0,
      10.0, 0.5, 1.0, 0.0, make_custom, &custom_parent, done);
  EXPECT_TRUE(on.ran());
  // Compares addresses, not characters: the dialog returns the very pointer passed for the button,
  // with its mark still in the text.
  EXPECT_EQ(r, done);
  EXPECT_STREQ(plain, "alpha and more");
  EXPECT_STREQ(hist, "beta");
  EXPECT_STREQ(file, "/tmp");
  EXPECT_STREQ(number, "42.5");
  EXPECT_STREQ(pass, "secret");
  EXPECT_STREQ(text, "some\ntext>");
  EXPECT_EQ(check, 0);
  EXPECT_EQ(one, 1);
  EXPECT_EQ(two, 0);
  EXPECT_EQ(value, 7.25);
  // The texts written back are new copies; the old ones stay the caller's.
  for (gchar *old : before) {
    EXPECT_NE(old, plain);
    g_free(old);
  }
  for (gchar *s : {plain, hist, file, number, pass, text}) g_free(s);
}

// The same entry is ended in three ways. The key that ends the first dialog writes the text back;
// Escape and a button without r leave the pointer null.
TEST_F(CauldronTest, EnterWritesBackAndEscapeDoesNot) {
  gchar *t = nullptr;
  gint state = 0;
  {
    OnShow on("Keys", [](GtkWidget *w) {
      gtk_entry_set_text(GTK_ENTRY(all(w, GTK_TYPE_ENTRY)[0]), "typed");
      press(w, GDK_Return);
    });
    EXPECT_EQ(gtk_dialog_cauldron("Keys", 0, "%E / %C", &t, "c", &state), GTK_CAULDRON_ENTER);
  }
  EXPECT_STREQ(t, "typed");
  g_free(t);
  // Reset after freeing, so that a later write would show as a non-null pointer and nothing
  // dangling is handed to the next dialog as its initial text.
  t = nullptr;
  {
    OnShow on("Keys", [](GtkWidget *w) {
      gtk_entry_set_text(GTK_ENTRY(all(w, GTK_TYPE_ENTRY)[0]), "dropped");
      press(w, GDK_Escape);
    });
    EXPECT_EQ(gtk_dialog_cauldron("Keys", 0, "%E / %C", &t, "c", &state), GTK_CAULDRON_ESCAPE);
  }
  EXPECT_EQ(t, nullptr);
  // A button with q alone ends the dialog without writing anything back.
  {
    OnShow on("Keys", [](GtkWidget *w) {
      gtk_entry_set_text(GTK_ENTRY(all(w, GTK_TYPE_ENTRY)[0]), "dropped");
      click(button_labelled(w, "Stop"));
    });
    // Held in a variable because the result is compared by address, and two equal string literals
    // need not share one.
    const gchar *stop = "Stop";
    EXPECT_EQ(gtk_dialog_cauldron("Keys", 0, "%E / %Bq", &t, stop), stop);
  }
  EXPECT_EQ(t, nullptr);
}

// Enter and Escape typed while the input method composes a character in
// an entry (Control+Shift+U and hex digits, the modifiers held) are the
// input method's: Enter makes the character, Escape drops the sequence,
// and the dialog goes on until the next Enter.
TEST_F(CauldronTest, EnterAndEscapeEndAnInputMethodSequenceBeforeTheDialog) {
  // The typed sequence is u, e, 9, which is U+00E9, or the bytes c3 a9 in UTF-8. Return must leave
  // that character in the entry, Escape must leave it empty.
  const struct {
    guint keysym;
    const char *expected;
  } cases[] = {{XK_Return, "\xc3\xa9"}, {XK_Escape, ""}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.expected);
    // What the entry holds once the sequence has ended.
    static guint key;
    // Static, so the lambda can use it without a capture. It therefore keeps its value between
    // rounds and has to be set anew in each.
    static std::string held;
    key = c.keysym;
    // Differs from both expected texts. If the sequence is still open after the key, held stays
    // like this and the check fails, even in the Escape case where the empty string is expected.
    held = "<none>";
    gchar *t = nullptr;
    OnShow on("Compose", [](GtkWidget *w) {
      GtkWidget *entry = all(w, GTK_TYPE_ENTRY).at(0);
      vorla_test::XTest xtest;
      // Keys made through the X server go to the window that has the input focus, so the dialog
      // must have it before anything is typed.
      xtest.focus(w);
      xtest.hex_modifiers(true);
      xtest.type("ue9");
      xtest.key(key);
      // A preedit length of 0 means the input method has nothing pending, so the text read here is
      // what the sequence left behind.
      if (GTK_ENTRY(entry)->preedit_length == 0) held = gtk_entry_get_text(GTK_ENTRY(entry));
      xtest.hex_modifiers(false);
      // Sent after the modifiers are released, as a plain Enter. This one belongs to the dialog
      // and ends it.
      xtest.key(XK_Return);
    });
    // Enter is expected in the Escape case too: the earlier Escape went to the input method, and
    // had it reached the dialog the result would be GTK_CAULDRON_ESCAPE.
    EXPECT_EQ(gtk_dialog_cauldron("Compose", 0, "%E", &t), GTK_CAULDRON_ENTER);
    EXPECT_EQ(held, c.expected);
    EXPECT_STREQ(t, c.expected);
    g_free(t);
  }
}

// A widget of the dialog destroyed while it runs (by a handler the caller
// connected) has no value: Enter writes back the others and leaves its
// pointer as it was.
TEST_F(CauldronTest, AValueWidgetDestroyedDuringTheRunWritesNothingBack) {
  // The address is kept beside t, so the test can tell an untouched pointer from a fresh copy with
  // the same text.
  gchar *kept = g_strdup("kept"), *t = kept, *other = nullptr;
  gint state = 1;
  OnShow on("Gone", [](GtkWidget *w) {
    // Collected before anything is destroyed; entries.at(1) stays valid because only the first
    // entry goes.
    std::vector<GtkWidget *> entries = all(w, GTK_TYPE_ENTRY);
    gtk_entry_set_text(GTK_ENTRY(entries.at(1)), "typed");
    gtk_widget_destroy(entries.at(0));
    gtk_widget_destroy(all(w, GTK_TYPE_CHECK_BUTTON).at(0));
    press(w, GDK_Return);
  });
  EXPECT_EQ(gtk_dialog_cauldron("Gone", 0, "%E / %C / %E", &t, "c", &state, &other),
            GTK_CAULDRON_ENTER);
  EXPECT_EQ(t, kept);
  EXPECT_EQ(state, 1);
  EXPECT_STREQ(other, "typed");
  g_free(kept);
  g_free(other);
}

// The number the user typed into a spin button counts, also when Enter
// ends the dialog before the spin button has taken it in.
TEST_F(CauldronTest, ANumberTypedIntoASpinButtonIsReadBackOnEnter) {
  // The start value differs from the typed 7.25, so a dialog that returned the old number would be
  // caught.
  gdouble value = 2.5;
  OnShow on("Spin", [](GtkWidget *w) {
    std::vector<GtkWidget *> spins = all(w, GTK_TYPE_SPIN_BUTTON);
    ASSERT_EQ(spins.size(), 1u);
    // The o in %SBjo is what gives the spin button the focus; it takes no argument of its own.
    ASSERT_TRUE(gtk_widget_is_focus(spins[0]));
    // With the whole content selected, the typed digits replace the old number and are not added
    // to it.
    gtk_editable_select_region(GTK_EDITABLE(spins[0]), 0, -1);
    vorla_test::type_text(spins[0], "7.25");
    press(w, GDK_Return);
  });
  EXPECT_EQ(gtk_dialog_cauldron("Spin", 0, "%SBjo", 1.0, 2, &value, 0.0, 10.0, 0.5, 1.0, 0.0),
            GTK_CAULDRON_ENTER);
  EXPECT_EQ(value, 7.25);
}

// The entry marked to take the focus at the start keeps its text
// unselected: what the user types goes after the given text, and the
// primary selection he holds in another window stays his.
TEST_F(CauldronTest, TheFocusedEntryKeepsItsTextAndThePrimarySelection) {
  // A second window whose entry owns the primary selection; the dialog must not take it away. It
  // stays open for all three formats.
  GtkWidget *other = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWidget *elsewhere = gtk_entry_new();
  gtk_container_add(GTK_CONTAINER(other), elsewhere);
  vorla_test::show_and_wait(other);
  GtkClipboard *primary = gtk_clipboard_get(GDK_SELECTION_PRIMARY);
  for (const char *format : {"%Eo", "%Po", "%E / %Eo"}) {
    SCOPED_TRACE(format);
    // Done anew in each round, so every dialog starts with this entry as the owner of the
    // selection, whatever the round before left.
    gtk_entry_set_text(GTK_ENTRY(elsewhere), "chosen");
    gtk_editable_select_region(GTK_EDITABLE(elsewhere), 0, -1);
    ASSERT_EQ(gtk_clipboard_get_owner(primary), G_OBJECT(elsewhere));
    // Both are passed whatever the format. The one-entry formats never read the second, which C
    // allows for surplus variable arguments.
    gchar *first = g_strdup("abc"), *second = g_strdup("abc");
    // The texts written back are new copies; the given ones stay ours.
    gchar *given_first = first, *given_second = second;
    OnShow on("Focus", [&](GtkWidget *w) {
      GtkWidget *entry = gtk_window_get_focus(GTK_WINDOW(w));
      ASSERT_TRUE(entry && GTK_IS_ENTRY(entry));
      // By default a GTK 2 entry selects its text when it grabs the focus, and that would also
      // claim the primary selection. This and the next check cover the two effects.
      EXPECT_FALSE(gtk_editable_get_selection_bounds(GTK_EDITABLE(entry), nullptr, nullptr));
      EXPECT_EQ(gtk_clipboard_get_owner(primary), G_OBJECT(elsewhere));
      vorla_test::type_text(entry, "x");
      press(w, GDK_Return);
    });
    EXPECT_EQ(gtk_dialog_cauldron("Focus", 0, format, &first, &second), GTK_CAULDRON_ENTER);
    // The slash marks the format with two entries, where the second has the focus. The x typed
    // after "abc" gives "abcx" there, and in first otherwise.
    const bool two = std::string(format).find('/') != std::string::npos;
    EXPECT_STREQ(two ? second : first, "abcx");
    // Frees only pointers the dialog has replaced. In a one-entry round second still equals
    // given_second, which is freed once below; freeing it here as well would be a double free.
    for (gchar *s : {first, second, given_first, given_second})
      if (s != given_first && s != given_second) g_free(s);
    g_free(given_first);
    g_free(given_second);
  }
  vorla_test::destroy(other);
}

// With both options set, three key presses leave the window open, and only the button ends the
// run.
TEST_F(CauldronTest, KeepOptionsLetNeitherEnterNorEscapeEndIt) {
  bool pressed = false;
  OnShow on("Kept", [&](GtkWidget *w) {
    press(w, GDK_Return);
    press(w, GDK_KP_Enter);
    press(w, GDK_Escape);
    pressed = true;
    // The window is looked up by title after the keys, which shows that it still exists and not
    // merely that the call has not returned.
    EXPECT_NE(vorla_test::toplevel_titled("Kept"), nullptr);
    click(button_labelled(w, "Close"));
  });
  const gchar *close = "Close";
  EXPECT_EQ(
      gtk_dialog_cauldron("Kept", CAULDRON_KEEP_ON_ESCAPE | CAULDRON_KEEP_ON_ENTER, "%Bq", close),
      close);
  EXPECT_TRUE(pressed);
}

TEST_F(CauldronTest, AnEmptyFormatIsOneHorizontalBox) {
  OnShow on("Empty", [](GtkWidget *w) {
    GtkWidget *child = GTK_BIN(w)->child;
    EXPECT_TRUE(GTK_IS_HBOX(child));
    // The count includes the window itself, so 2 means the window and its box with nothing inside.
    EXPECT_EQ(all(w, GTK_TYPE_WIDGET).size(), 2u);
    press(w, GDK_Escape);
  });
  EXPECT_EQ(gtk_dialog_cauldron("Empty", 0, ""), GTK_CAULDRON_ESCAPE);
}

TEST_F(CauldronTest, ClosingTheWindowReturnsNull) {
  OnShow on("Closed", [](GtkWidget *w) {
    GdkEvent *event = gdk_event_new(GDK_DELETE);
    // gdk_event_free drops a reference on the event's window. The extra one taken here is for it
    // to release; without it the dialog would lose one it still needs.
    event->any.window = GDK_WINDOW(g_object_ref(w->window));
    // Handed to GTK as if it came from the window manager, so the dialog sees an ordinary
    // delete-event.
    gtk_main_do_event(event);
    gdk_event_free(event);
  });
  gchar *t = nullptr;
  EXPECT_EQ(gtk_dialog_cauldron("Closed", 0, "%E", &t), nullptr);
  EXPECT_EQ(t, nullptr);
  EXPECT_EQ(vorla_test::toplevel_titled("Closed"), nullptr);
}

TEST_F(CauldronTest, MarkedLabelsAndTheirMnemonics) {
  OnShow on("Marks", [](GtkWidget *w) {
    std::vector<std::string> texts;
    for (GtkWidget *l : all(w, GTK_TYPE_LABEL)) texts.push_back(gtk_label_get_text(GTK_LABEL(l)));
    // One mark disappears, a doubled one shows as a single &, and plain words in the format become
    // a label of their own. The label inside the button counts as well, so there are four.
    EXPECT_EQ(texts, (std::vector<std::string>{"File", "Fish & Chips", "inline", "Go"}));
    // Alt and the marked letter click the button.
    press(w, GDK_g, GDK_MOD1_MASK);
  });
  const gchar *go = "&Go";
  EXPECT_EQ(
      gtk_dialog_cauldron("Marks", 0, "%L / %L / (inline) / %Bq", "&File", "Fish && Chips", go),
      go);
}

// The byte where the label's underline starts, or -1.
int underline_start(GtkWidget *label) {
  // The attribute list belongs to the layout and is not released here; only the iterator made from
  // it is. A label without attributes has no list at all.
  PangoAttrList *attrs = pango_layout_get_attributes(gtk_label_get_layout(GTK_LABEL(label)));
  if (!attrs) return -1;
  int start = -1;
  PangoAttrIterator *it = pango_attr_list_get_iterator(attrs);
  // A new iterator already stands on the first range, so it has to be examined before moving on.
  // The loop stops at the first underline found.
  do {
    auto *a = reinterpret_cast<PangoAttrInt *>(pango_attr_iterator_get(it, PANGO_ATTR_UNDERLINE));
    if (a && a->value != PANGO_UNDERLINE_NONE) start = int(a->attr.start_index);
  } while (start < 0 && pango_attr_iterator_next(it));
  pango_attr_iterator_destroy(it);
  return start;
}

// Letters outside ASCII: the marked one is underlined, not one a few bytes
// further, and Alt with it clicks the check button.
TEST_F(CauldronTest, MarksInTextsBeyondAscii) {
  OnShow on("Umlauts", [](GtkWidget *w) {
    std::vector<GtkWidget *> labels = all(w, GTK_TYPE_LABEL);
    ASSERT_EQ(labels.size(), 2u);
    EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(labels[0])), "Gr\u00f6\u00dfe W\u00e4hlen");
    // Pango counts in bytes. The six characters before the marked letter take 8 bytes, since two
    // of them need two each, so the underline must start at 8 and not at 6.
    EXPECT_EQ(underline_start(labels[0]), int(strlen("Gr\u00f6\u00dfe ")));
    // The mark is on a capital letter, but the accelerator is asked for by the lower-case key. A
    // true result means something took it, and oil turning to 1 shows it was the check button.
    EXPECT_TRUE(gtk_accel_groups_activate(G_OBJECT(w), GDK_odiaeresis, GDK_MOD1_MASK));
    press(w, GDK_Return);
  });
  gint oil = 0;
  EXPECT_EQ(gtk_dialog_cauldron("Umlauts", 0, "%L / %C", "Gr\u00f6\u00dfe &W\u00e4hlen",
                                "&\u00d6lfarbe", &oil),
            GTK_CAULDRON_ENTER);
  EXPECT_EQ(oil, 1);
}

// Texts come from callers and catalogues in the locale's encoding (here
// Latin-1, which the C locale cannot name); GTK 2 shows only UTF-8, so the
// title and every text the format shows reach GTK converted, and a marked
// character beyond ASCII still accelerates its button.
TEST_F(CauldronTest, TextsInTheLocalesEncodingAreShownInUtf8) {
  gchar *name = g_strdup("M\xfcller"), *note = g_strdup("gr\xfcn");
  gchar *const given_name = name;
  gint oil = 0;
  // The hook waits for the title in UTF-8 while the call passes it in Latin-1, so on.ran() at the
  // end also depends on the title having been converted.
  OnShow on("W\u00e4hlen", [](GtkWidget *w) {
    EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(w)), "W\u00e4hlen");
    std::vector<std::string> labels;
    for (GtkWidget *l : all(w, GTK_TYPE_LABEL)) labels.push_back(gtk_label_get_text(GTK_LABEL(l)));
    // Searched for one by one, because the list also holds labels such as the one inside the
    // frame.
    for (const char *shown : {"Gr\u00f6\u00dfe", "\u00d6lfarbe", "\u00dcbernehmen"})
      EXPECT_NE(std::find(labels.begin(), labels.end(), shown), labels.end()) << shown;
    std::vector<GtkWidget *> frames = all(w, GTK_TYPE_FRAME);
    ASSERT_FALSE(frames.empty());
    EXPECT_STREQ(gtk_frame_get_label(GTK_FRAME(frames[0])), "Rahmen \u00fc");
    GtkNotebook *nb = GTK_NOTEBOOK(all(w, GTK_TYPE_NOTEBOOK).at(0));
    EXPECT_STREQ(gtk_notebook_get_tab_label_text(nb, gtk_notebook_get_nth_page(nb, 0)),
                 "Reiter \u00e4");
    EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(all(w, GTK_TYPE_ENTRY).at(0))), "M\u00fcller");
    GtkTextBuffer *buffer =
        gtk_text_view_get_buffer(GTK_TEXT_VIEW(all(w, GTK_TYPE_TEXT_VIEW).at(0)));
    GtkTextIter start, end;
    gtk_text_buffer_get_bounds(buffer, &start, &end);
    gchar *t = gtk_text_buffer_get_text(buffer, &start, &end, TRUE);
    EXPECT_STREQ(t, "gr\u00fcn");
    g_free(t);
    EXPECT_TRUE(gtk_accel_groups_activate(G_OBJECT(w), GDK_odiaeresis, GDK_MOD1_MASK));
    press(w, GDK_Return);
  });
  // The split literals are needed: a hex escape takes in every hex digit that follows, so the e
  // and the b would become part of the character. Note the order of titles: a frame's comes before
  // its content, a notebook page's after it.
  gtk_dialog_cauldron("W\xe4hlen", 0, "%L / %Ex / %C / %[ (%L) ] / (%L)n / %Thv / %Bqr",
                      "Gr\xf6\xdf"
                      "e",
                      &name, "&\xd6lfarbe", &oil, "Rahmen \xfc", "inside", "page", "Reiter \xe4",
                      &note,
                      "\xdc"
                      "bernehmen");
  EXPECT_TRUE(on.ran());
  EXPECT_EQ(oil, 1);
  // The entry's text comes back as GTK gives it, in a new copy.
  EXPECT_STREQ(name, "M\u00fcller");
  // The entry was written back as a new copy, so there are two strings to free. The text area is
  // %Thv, without e, so note still holds the caller's own string and is freed once.
  if (name != given_name) g_free(given_name);
  g_free(name);
  g_free(note);
}

TEST_F(CauldronTest, AcceleratorsAndTheWidgetCallback) {
  std::vector<GtkWidget *> seen;
  // The plus turns the lambda into a plain function pointer; a lambda object itself could not be
  // passed through variable arguments as a callback.
  auto note =
      +[](GtkWidget *w, gpointer d) { static_cast<std::vector<GtkWidget *> *>(d)->push_back(w); };
  const gchar *f5 = "F5 ends it", *zoom = "zoom";
  OnShow first("Accel", [](GtkWidget *w) { press(w, GDK_F5); });
  // With a, the button takes a signal, a key and its modifiers: F5 with 0 emits "clicked". The c
  // on the label takes a function and its data, and the function must have been called exactly
  // once.
  EXPECT_EQ(
      gtk_dialog_cauldron("Accel", 0, "%Lc / %Bqa", "label", note, &seen, f5, "clicked", GDK_F5, 0),
      f5);
  ASSERT_EQ(seen.size(), 1u);
  OnShow second("Accel", [](GtkWidget *w) { press(w, GDK_z, GDK_CONTROL_MASK); });
  // With u, the key comes from the marked letter of the text after the signal: "&Zoom" with the
  // control mask gives Control+z. The result is still the button's first argument.
  EXPECT_EQ(gtk_dialog_cauldron("Accel", 0, "%Bqu", zoom, "clicked", "&Zoom", GDK_CONTROL_MASK),
            zoom);
}

TEST_F(CauldronTest, SiblingGroupsClosedWithNBecomeOneNotebook) {
  OnShow on("Pages", [](GtkWidget *w) {
    std::vector<GtkWidget *> books = all(w, GTK_TYPE_NOTEBOOK);
    ASSERT_EQ(books.size(), 1u);
    GtkNotebook *nb = GTK_NOTEBOOK(books[0]);
    ASSERT_EQ(gtk_notebook_get_n_pages(nb), 2);
    EXPECT_EQ(gtk_notebook_get_current_page(nb), 0);
    EXPECT_STREQ(gtk_notebook_get_tab_label_text(nb, gtk_notebook_get_nth_page(nb, 0)), "First");
    EXPECT_STREQ(gtk_notebook_get_tab_label_text(nb, gtk_notebook_get_nth_page(nb, 1)), "Second");
    EXPECT_EQ(gtk_notebook_get_tab_pos(nb), GTK_POS_TOP);
    press(w, GDK_Escape);
  });
  // A page's title is read when its bracket closes, so it follows the content in the arguments:
  // "page one" is in the page and "&First" on its tab, shown without the mark.
  gtk_dialog_cauldron("Pages", 0, "(%L)n (%L)n", "page one", "&First", "page two", "Second");
  OnShow left("Pages", [](GtkWidget *w) {
    EXPECT_EQ(gtk_notebook_get_tab_pos(GTK_NOTEBOOK(all(w, GTK_TYPE_NOTEBOOK)[0])), GTK_POS_LEFT);
    press(w, GDK_Escape);
  });
  // The v after n puts the tabs on the left; without it they were on top.
  gtk_dialog_cauldron("Pages", 0, "(%L)nv", "page", "Tab");
}

TEST_F(CauldronTest, GroupsBoxesPanesFramesAndScrolledGroups) {
  OnShow on("Groups", [](GtkWidget *w) {
    GtkWidget *outer = GTK_BIN(w)->child;
    ASSERT_TRUE(GTK_IS_VBOX(outer));
    // A unit of 5: two blanks after the bracket, two after the first
    // conversion.
    EXPECT_EQ(gtk_container_get_border_width(GTK_CONTAINER(outer)), 10u);
    EXPECT_EQ(gtk_box_get_spacing(GTK_BOX(outer)), 10);
    // The doubled bar in the format makes the box homogeneous.
    EXPECT_TRUE(gtk_box_get_homogeneous(GTK_BOX(all(w, GTK_TYPE_HBOX)[0])));
    EXPECT_EQ(all(w, GTK_TYPE_HPANED).size(), 1u);
    std::vector<GtkWidget *> frames = all(w, GTK_TYPE_FRAME);
    // One frame comes from %[, which takes a title, the other from the plain bracket, which takes
    // none and so has a null label.
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_STREQ(gtk_frame_get_label(GTK_FRAME(frames[0])), "Titled");
    EXPECT_EQ(gtk_frame_get_label(GTK_FRAME(frames[1])), nullptr);
    EXPECT_EQ(gtk_frame_get_shadow_type(GTK_FRAME(frames[1])), GTK_SHADOW_ETCHED_OUT);
    std::vector<GtkWidget *> scrolled = all(w, GTK_TYPE_SCROLLED_WINDOW);
    ASSERT_EQ(scrolled.size(), 1u);
    GtkPolicyType h, v;
    gtk_scrolled_window_get_policy(GTK_SCROLLED_WINDOW(scrolled[0]), &h, &v);
    EXPECT_EQ(h, GTK_POLICY_AUTOMATIC);
    // The v after the closing bracket makes the vertical bar permanent, while the horizontal one
    // appears only when needed. The si that follows goes to the viewport's shadow.
    EXPECT_EQ(v, GTK_POLICY_ALWAYS);
    EXPECT_EQ(gtk_viewport_get_shadow_type(GTK_VIEWPORT(GTK_BIN(scrolled[0])->child)),
              GTK_SHADOW_IN);
    press(w, GDK_Escape);
  });
  // The spacing unit is passed in the options, shifted left by 3. Two blanks at a unit of 5 give
  // the border and spacing of 10 checked above.
  gtk_dialog_cauldron("Groups", 5 << 3,
                      "  %L  / (%L || %L) / {%L | %L} / %[ (%L) ] / [%L]seo / (%L)vsi", "a", "b",
                      "c", "d", "e", "Titled", "f", "g", "h");
}

TEST_F(CauldronTest, RadioButtonsAfterAClosingBracketFormANewGroup) {
  // Each bracket starts with one button chosen, a in the first and d in the second, so a single
  // shared group would show up as a lost choice.
  gint a = 1, b = 0, c = 0, d = 1;
  OnShow on("Radio", [](GtkWidget *w) {
    std::vector<GtkWidget *> radios = all(w, GTK_TYPE_RADIO_BUTTON);
    ASSERT_EQ(radios.size(), 4u);
    EXPECT_EQ(g_slist_length(gtk_radio_button_get_group(GTK_RADIO_BUTTON(radios[0]))), 2u);
    EXPECT_EQ(gtk_radio_button_get_group(GTK_RADIO_BUTTON(radios[0])),
              gtk_radio_button_get_group(GTK_RADIO_BUTTON(radios[1])));
    EXPECT_NE(gtk_radio_button_get_group(GTK_RADIO_BUTTON(radios[1])),
              gtk_radio_button_get_group(GTK_RADIO_BUTTON(radios[2])));
    // Choosing b clears a. The second group must not notice: c stays 0 and d stays 1.
    click(radios[1]);
    press(w, GDK_Return);
  });
  gtk_dialog_cauldron("Radio", 0, "(%R / %R) (%R / %R)", "a", &a, "b", &b, "c", &c, "d", &d);
  EXPECT_EQ((std::vector<int>{a, b, c, d}), (std::vector<int>{0, 1, 0, 1}));
}

TEST_F(CauldronTest, HistoryEntriesReturnOnlyWhatTheyWereGiven) {
  gchar *plain = nullptr, *history = nullptr;
  OnShow on("Hist", [](GtkWidget *w) {
    // Both entries get the same text, so the difference in what comes back is due to the
    // conversion alone: %E returns it and %Eg leaves its pointer null.
    for (GtkWidget *e : all(w, GTK_TYPE_ENTRY)) gtk_entry_set_text(GTK_ENTRY(e), "typed");
    press(w, GDK_Return);
  });
  gtk_dialog_cauldron("Hist", 0, "%E / %Eg", &plain, &history, "cauldron-history");
  EXPECT_STREQ(plain, "typed");
  EXPECT_EQ(history, nullptr);
  g_free(plain);
}

// A button with r but no q writes back and leaves the dialog open, so the effect of each click can
// be checked during the run. Which values it covers depends on where it stands in the format.
TEST_F(CauldronTest, AWriteBackButtonBeforeEveryValueWritesNothing) {
  gchar *text = nullptr;
  OnShow on("Order", [&text](GtkWidget *w) {
    gtk_entry_set_text(GTK_ENTRY(all(w, GTK_TYPE_ENTRY)[0]), "x");
    // Early stands before the entry in the format, so it has no value to write and text stays
    // null.
    click(button_labelled(w, "Early"));
    EXPECT_EQ(text, nullptr);
    click(button_labelled(w, "Late"));
    EXPECT_STREQ(text, "x");
    // Escape does not undo what Late has written; text is still "x" afterwards and has to be
    // freed.
    press(w, GDK_Escape);
  });
  gtk_dialog_cauldron("Order", 0, "%Br / %E / %Br", "Early", &text, "Late");
  g_free(text);
}

TEST_F(CauldronTest, ShadowOnAWidgetWithoutOneWarnsAndTakesTheLetter) {
  LogCapture log;
  OnShow on("Shadow", [](GtkWidget *w) { press(w, GDK_Escape); });
  // One warning each: two from labels, which have no shadow to set, and one from a frame whose
  // letters are ex, not a kind it knows such as eo. The dialog is shown all the same.
  gtk_dialog_cauldron("Shadow", 0, "%Lsz / %Lsi / [%L]sex", "a", "b", "c");
  EXPECT_EQ(log.count(G_LOG_LEVEL_WARNING), 3u);
  EXPECT_TRUE(log.contains("gtk_dialog_cauldron(): widget doesn't support setting of shadow type"));
}

// The container's own add takes none of the packing letters, the shadow
// among them: a frame keeps its shadow and a label draws no warning.
TEST_F(CauldronTest, APlainAddIgnoresTheShadow) {
  LogCapture log;
  OnShow on("Plain", [](GtkWidget *w) {
    std::vector<GtkWidget *> frames = all(w, GTK_TYPE_FRAME);
    ASSERT_EQ(frames.size(), 2u);
    // The si before d is passed over, so this is the shadow a GTK frame has by default. The second
    // frame has so without d and does take it.
    EXPECT_EQ(gtk_frame_get_shadow_type(GTK_FRAME(frames[0])), GTK_SHADOW_ETCHED_IN);
    EXPECT_EQ(gtk_frame_get_shadow_type(GTK_FRAME(frames[1])), GTK_SHADOW_OUT);
    press(w, GDK_Escape);
  });
  gtk_dialog_cauldron("Plain", 0, "[%L]sid / [%Lsod]so", "a", "b");
  EXPECT_EQ(log.count(G_LOG_LEVEL_WARNING), 0u);
}

TEST_F(CauldronTest, ACustomWidgetThatIsNotMadeWarns) {
  LogCapture log;
  OnShow on("Custom", [](GtkWidget *w) {
    EXPECT_EQ(all(w, GTK_TYPE_LABEL).size(), 0u);
    press(w, GDK_Escape);
  });
  // The return type has to be spelled out: from nullptr alone the lambda would return a different
  // type and not fit the callback.
  auto none = +[](GtkWidget *, gpointer) -> GtkWidget * { return nullptr; };
  gtk_dialog_cauldron("Custom", 0, "%X", none, nullptr);
  EXPECT_TRUE(log.contains("user callback GtkCauldronCustomCallback returned null"));
}

// Only the text with e is editable and comes back as a new copy. For the other, the pointer itself
// must be the one passed in.
TEST_F(CauldronTest, TextAreasWithScrollBarsReturnTheirTextOnlyWhenEditable) {
  gchar *shown = g_strdup("read only"), *edited = g_strdup("first\nsecond");
  gchar *const given = shown, *const first = edited;
  OnShow on("Texts", [](GtkWidget *w) {
    std::vector<GtkWidget *> views = all(w, GTK_TYPE_TEXT_VIEW);
    ASSERT_EQ(views.size(), 2u);
    EXPECT_FALSE(gtk_text_view_get_editable(GTK_TEXT_VIEW(views[0])));
    EXPECT_TRUE(gtk_text_view_get_editable(GTK_TEXT_VIEW(views[1])));
    EXPECT_EQ(all(w, GTK_TYPE_HSCROLLBAR).size(), 1u);
    // Both conversions have v but only the first has h, hence two vertical bars and one
    // horizontal.
    EXPECT_EQ(all(w, GTK_TYPE_VSCROLLBAR).size(), 2u);
    GtkTextIter start, end;
    GtkTextBuffer *buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(views[0]));
    gtk_text_buffer_get_bounds(buffer, &start, &end);
    gchar *t = gtk_text_buffer_get_text(buffer, &start, &end, TRUE);
    EXPECT_STREQ(t, "read only");
    g_free(t);
    press(w, GDK_Return);
  });
  gtk_dialog_cauldron("Texts", 0, "%Thv / %Tev", &shown, &edited);
  EXPECT_EQ(shown, given);
  EXPECT_STREQ(edited, "first\nsecond");
  // A new copy; the one given stays the caller's.
  EXPECT_NE(edited, first);
  g_free(shown);
  g_free(edited);
  g_free(first);
}

// Enter in an editable text with the focus is a new line of the text;
// the dialog goes on, and Enter elsewhere (here a read-only text) still
// ends it.
TEST_F(CauldronTest, EnterInAnEditableTextIsANewLineNotTheEnd) {
  gchar *shown = g_strdup("read only"), *edited = g_strdup("first");
  gchar *const first = edited;
  OnShow on("Lines", [](GtkWidget *w) {
    std::vector<GtkWidget *> views = all(w, GTK_TYPE_TEXT_VIEW);
    ASSERT_EQ(views.size(), 2u);
    ASSERT_TRUE(gtk_widget_is_focus(views[1]));
    GtkTextBuffer *buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(views[1]));
    GtkTextIter end;
    gtk_text_buffer_get_end_iter(buffer, &end);
    // The cursor is put at the end so that the new lines and the x are added after "first".
    gtk_text_buffer_place_cursor(buffer, &end);
    press(w, GDK_Return);
    vorla_test::type_text(views[1], "x");
    press(w, GDK_KP_Enter);
    // Moves the focus to the read-only text, so the next Enter is the dialog's. The text by then
    // has grown from "first" to "first\n", "first\nx" and "first\nx\n".
    gtk_widget_grab_focus(views[0]);
    press(w, GDK_Return);
  });
  EXPECT_EQ(gtk_dialog_cauldron("Lines", 0, "%T / %Teo", &shown, &edited), GTK_CAULDRON_ENTER);
  EXPECT_STREQ(edited, "first\nx\n");
  g_free(shown);
  // Guards against a double free when the dialog ended without writing back and edited still is
  // the given string.
  if (edited != first) g_free(edited);
  g_free(first);
}

TEST_F(CauldronTest, WindowKindsAndTheGrab) {
  struct {
    glong options;
    GdkWindowTypeHint hint;
    GtkWindowType type;
    bool grab;
  } cases[] = {
      {0, GDK_WINDOW_TYPE_HINT_DIALOG, GTK_WINDOW_TOPLEVEL, false},
      {CAULDRON_WIN_DIALOG, GDK_WINDOW_TYPE_HINT_DIALOG, GTK_WINDOW_TOPLEVEL, false},
      {CAULDRON_WIN_TOPLEVEL, GDK_WINDOW_TYPE_HINT_NORMAL, GTK_WINDOW_TOPLEVEL, false},
      {CAULDRON_WIN_POPUP | CAULDRON_GRAB, GDK_WINDOW_TYPE_HINT_NORMAL, GTK_WINDOW_POPUP, true},
  };
  for (const auto &c : cases) {
    OnShow on("Kind", [&c](GtkWidget *w) {
      EXPECT_EQ(gtk_window_get_type_hint(GTK_WINDOW(w)), c.hint);
      EXPECT_EQ(GTK_WINDOW(w)->type, c.type);
      EXPECT_EQ(gtk_grab_get_current() == w, c.grab);
      press(w, GDK_Escape);
    });
    EXPECT_EQ(gtk_dialog_cauldron("Kind", c.options, "%L", "kind"), GTK_CAULDRON_ESCAPE);
  }
}

// Two dialogs open at once, the second run from inside the first: the
// user ends the outer one first, then the inner one, and each call
// returns its own button once its own dialog is done.
TEST_F(CauldronTest, TwoDialogsOpenAtOnceEachEndOnlyTheirOwnRun) {
  const gchar *outer_done = "Outer done", *inner_done = "Inner done";
  // A start value no button has, so an inner dialog that never ran cannot pass for one that
  // returned its button.
  const gchar *inner_result = "not run";
  GtkWidget *outer = nullptr;
  bool inner_open_after_outer_ended = false;
  // Should a run wait for the wrong loop, end it so the test reports it.
  bool stuck = false;
  // Named objects in this frame, because the timers keep their addresses; they have to live until
  // the timers have fired or been removed.
  std::function<void()> unstick = [&stuck] {
    stuck = true;
    // Quits the innermost main loop, so a hanging run comes back and the checks below can fail in
    // the ordinary way.
    gtk_main_quit();
  };
  std::function<void()> end_inner = [&] {
    GtkWidget *inner = vorla_test::toplevel_titled("Inner");
    inner_open_after_outer_ended = inner != nullptr;
    if (inner) click(button_labelled(inner, inner_done));
  };
  // Adapter from a GLib timer to a std::function. Returning FALSE removes the timer, so each
  // function runs once.
  auto run = +[](gpointer f) -> gboolean {
    (*static_cast<std::function<void()> *>(f))();
    return FALSE;
  };
  guint guard = g_timeout_add(15000, run, &unstick);
  OnShow on_inner("Inner", [&](GtkWidget *) {
    // The inner dialog covers the outer one, which the pointer cannot
    // reach: its button is activated as the keyboard would.
    gtk_button_clicked(GTK_BUTTON(button_labelled(outer, outer_done)));
    // Delayed, so that the inner loop keeps running for a while after the outer dialog was told to
    // end. Only then does the timer look whether the inner one is still there, and click its
    // button.
    g_timeout_add(100, run, &end_inner);
  });
  OnShow on_outer("Outer", [&](GtkWidget *w) {
    outer = w;
    // Runs inside the outer dialog's own hook, so the outer call cannot return before this one
    // has, although its button is pressed first.
    inner_result = gtk_dialog_cauldron("Inner", 0, "%Bq", inner_done);
  });
  gchar *r = gtk_dialog_cauldron("Outer", 0, "%Bq", outer_done);
  // A guard that has fired is already gone from the main loop, and removing it again would draw a
  // GLib error.
  if (!stuck) g_source_remove(guard);
  EXPECT_FALSE(stuck);
  EXPECT_TRUE(inner_open_after_outer_ended);
  EXPECT_EQ(inner_result, inner_done);
  EXPECT_EQ(r, outer_done);
}

// More buttons than a fixed table of 256 would hold.
TEST_F(CauldronTest, ThreeHundredButtonsAllWork) {
  constexpr int kButtons = 300;
  std::string format;
  for (int i = 0; i < kButtons; ++i) format += i ? " / %Bq" : "%Bq";
  std::vector<std::string> labels;
  // Filled completely before the first pointer is given out: the dialog receives addresses inside
  // these strings, and a growing vector could move them.
  for (int i = 0; i < kButtons; ++i) labels.push_back("b" + std::to_string(i));
  struct Fetch {
    std::vector<std::string> *labels;
    // Counts the strings handed out, so the order of the requests decides which button gets which
    // label.
    size_t next = 0;
  } fetch{&labels};
  // Stands in for the variable arguments: the parser asks for one argument by type and this stores
  // it through out. These buttons need nothing but a string each.
  auto next = +[](gint type, gpointer data, gpointer out) {
    auto *f = static_cast<Fetch *>(data);
    ASSERT_EQ(type, CAULDRON_ARG_STRING);
    *static_cast<const gchar **>(out) = (*f->labels)[f->next++].c_str();
  };
  OnShow on("Many", [](GtkWidget *w) {
    std::vector<GtkWidget *> buttons = all(w, GTK_TYPE_BUTTON);
    ASSERT_EQ(buttons.size(), size_t(kButtons));
    // Emits the signal directly, so the last button need not lie on the screen where the pointer
    // could reach it.
    g_signal_emit_by_name(buttons.back(), "clicked");
  });
  gchar *r = gtk_dialog_cauldron_parse("Many", 0, format.c_str(), next, &fetch);
  // The address of "b299", the 300th label, so every request before it must have been answered
  // exactly once.
  EXPECT_EQ(r, labels.back().c_str());
}

using CauldronDeathTest = CauldronTest;

// EXPECT_DEATH runs its statement in a child process and matches the message as a regular
// expression, hence the escaped brackets and dots. The test process itself goes on.
TEST_F(CauldronDeathTest, FormatFaultsEndTheProcessWithTheirMessage) {
  std::string deep(250, '(');
  deep += "%L" + std::string(250, ')');
  std::string texts;
  for (int i = 0; i < 64; ++i) texts += "%T ";
  // The syntax message quotes the rest of the format from the faulty place, with ")xf " after the
  // caller's text: "%L\tx" stops at the tab and gives "\tx)xf ". A longer rest is cut after 30
  // characters and ends in three dots, as the last case shows.
  struct {
    std::string format;
    const char *message;
  } cases[] = {
      {"(%L", "bracketing error in call to gtk_dialog_cauldron\\(\\)"},
      {"%L)", "bracketing error in call to gtk_dialog_cauldron\\(\\)"},
      {"(inline", "bracketing error in call to gtk_dialog_cauldron\\(\\)"},
      {deep, "to many widget's in gtk_dialog_cauldron\\(\\)"},
      {"%L\tx", "bad syntax in call to gtk_dialog_cauldron\\(\\) at: \tx\\)xf "},
      {"(\t%L)", "bad syntax in call to gtk_dialog_cauldron\\(\\) at: \t%L\\)\\)xf "},
      {"%L abcdefghijklmnopqrstuvwxyz0123456789",
       "bad syntax in call to gtk_dialog_cauldron\\(\\) at: "
       "abcdefghijklmnopqrstuvwxyz0123\\.\\.\\."},
  };
  for (const auto &c : cases) {
    EXPECT_DEATH(
        {
          auto any = +[](gint type, gpointer, gpointer out) {
            // The formats above take nothing but strings, so one fixed text answers any request.
            if (type == CAULDRON_ARG_STRING) *static_cast<const gchar **>(out) = "x";
          };
          gtk_dialog_cauldron_parse("Fault", 0, c.format.c_str(), any, nullptr);
        },
        c.message)
        << c.format;
  }
  // Points at a literal, which must not be freed or written to. The process ends before any value
  // could be written back.
  gchar *text = const_cast<gchar *>("t");
  // All 64 text areas get the address of the same variable, which is enough since the fault is in
  // their number.
  EXPECT_DEATH(
      {
        auto texts_only = +[](gint, gpointer data, gpointer out) {
          *static_cast<gchar ***>(out) = static_cast<gchar **>(data);
        };
        gtk_dialog_cauldron_parse("Fault", 0, texts.c_str(), texts_only, &text);
      },
      "MAX_TEXT_WIDGETS exceeded in call to gtk_dialog_cauldron\\(\\)");
}

}  // namespace
