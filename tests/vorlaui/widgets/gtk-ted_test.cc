// The table layout editor on the pointer test server: a table laid out
// from a layout file; edit mode, asked for or started by a widget the
// layout does not know; and a layout made in edit mode with the pointer
// and the edit windows, saved, and read back by a fresh process.

#include "gtk-ted.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "dialog-test.h"
#include "vorla-config.h"
#include "second-display.h"
#include "session-peers.h"
#include "x-pointer.h"

using vorla_test::process_events;
using vorla_test::ScopedEnv;

namespace {

struct Cell {
  guint left, right, top, bottom;
};

Cell cell_of(GtkWidget *table, GtkWidget *child) {
  Cell c;
  gtk_container_child_get(GTK_CONTAINER(table), child, "left-attach", &c.left, "right-attach",
                          &c.right, "top-attach", &c.top, "bottom-attach", &c.bottom, NULL);
  return c;
}

TedWidgetInfo *record(GtkTed *ted, const char *name) {
  return static_cast<TedWidgetInfo *>(g_hash_table_lookup(ted->widgets, name));
}

// The frame or label a decoration's alignment holds, through the event
// box edit mode drags it by.
GtkWidget *decoration_child(TedWidgetInfo *info) {
  GtkWidget *w = GTK_BIN(info->widget)->child;
  return GTK_IS_EVENT_BOX(w) ? GTK_BIN(w)->child : w;
}

// The first widget of the type below the container, depth first.
GtkWidget *find(GtkWidget *container, GType type, const char *label = nullptr) {
  for (GtkWidget *w : vorla_test::children(container)) {
    if (G_TYPE_CHECK_INSTANCE_TYPE(w, type) &&
        (!label ||
         (GTK_IS_BUTTON(w) && gtk_button_get_label(GTK_BUTTON(w)) &&
          strcmp(gtk_button_get_label(GTK_BUTTON(w)), label) == 0) ||
         (GTK_IS_FRAME(w) && gtk_frame_get_label(GTK_FRAME(w)) &&
          strcmp(gtk_frame_get_label(GTK_FRAME(w)), label) == 0)))
      return w;
    if (GTK_IS_CONTAINER(w))
      if (GtkWidget *found = find(w, type, label)) return found;
  }
  return nullptr;
}

// The pop-up windows on the screen.
int shown_popups() {
  int n = 0;
  GList *all = gtk_window_list_toplevels();
  for (GList *l = all; l; l = l->next)
    if (GTK_WINDOW(l->data)->type == GTK_WINDOW_POPUP && GTK_WIDGET_VISIBLE(l->data)) ++n;
  g_list_free(all);
  return n;
}

// Answers the edit mode's question with the text and Enter.
vorla_test::OnShow *answer(const char *question, const std::string &text) {
  return new vorla_test::OnShow(question, [text](GtkWidget *window) {
    GtkWidget *entry = find(window, GTK_TYPE_ENTRY);
    gtk_entry_set_text(GTK_ENTRY(entry), text.c_str());
    gtk_widget_activate(entry);
  });
}

class TedTest : public vorla_test::WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    // "layout" in the current directory is the last place looked in.
    old_dir_ = g_get_current_dir();
    ASSERT_EQ(chdir(home_.path().c_str()), 0);
    layout_ = home_.path() + "/prefs.layout";
  }
  void TearDown() override {
    if (window_) gtk_widget_destroy(window_);
    process_events();
    EXPECT_EQ(chdir(old_dir_), 0);
    g_free(old_dir_);
    WidgetTest::TearDown();
  }
  GtkTed *make(const char *file) {
    ted_ = GTK_TED(gtk_ted_new_layout("prefs", file));
    return ted_;
  }
  GtkWidget *add(const char *name) {
    GtkWidget *button = gtk_button_new_with_label(name);
    gtk_ted_add(ted_, button, name);
    return button;
  }
  void show() {
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_move(GTK_WINDOW(window_), 300, 100);
    gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(ted_));
    vorla_test::show_and_wait(window_);
  }
  GtkWidget *editor() { return gtk_widget_get_toplevel(GTK_WIDGET(ted_->editor_table)); }
  // A table in edit mode with the one widget named name, and the options
  // window of that widget open.
  GtkWidget *options_of(const char *name) {
    make((home_.path() + "/missing.layout").c_str());
    add(name);
    gtk_ted_prepare(ted_);
    show();
    gtk_button_clicked(GTK_BUTTON(find(editor(), GTK_TYPE_BUTTON, "Options...")));
    return vorla_test::toplevel_titled(name);
  }
  // Drags the widget of the record, by its box, with the pointer to the
  // middle of the table's column k and row m.
  void drag_to(TedWidgetInfo *info, int k, int m) {
    GtkWidget *box = GTK_BIN(info->widget)->child;
    gint bx, by;
    gdk_window_get_origin(box->window, &bx, &by);
    GtkWidget *table = GTK_WIDGET(ted_);
    gint tx, ty;
    gdk_window_get_origin(table->window, &tx, &ty);
    tx += table->allocation.x + GTK_CONTAINER(ted_)->border_width;
    ty += table->allocation.y + GTK_CONTAINER(ted_)->border_width;
    auto middle_of = [](const GtkTableRowCol *parts, int i) {
      int pos = 0;
      for (int j = 0; j < i; ++j) pos += parts[j].allocation + parts[j].spacing;
      return pos + parts[i].allocation / 2;
    };
    vorla_test::XTest pointer;
    pointer.drag(bx + 3, by + 3, tx + middle_of(GTK_TABLE(ted_)->cols, k),
                 ty + middle_of(GTK_TABLE(ted_)->rows, m), 10);
    process_events();
  }

  gchar *old_dir_ = nullptr;
  std::string layout_;
  GtkTed *ted_ = nullptr;
  GtkWidget *window_ = nullptr;
};

TEST_F(TedTest, TheLayoutPlacesWidgetsAndDecorations) {
  vorla_test::write_file(layout_,
                         "[prefs-Widget-name]\ngeometry=0,0,1,1\nflags=ew\n"
                         "[prefs-Widget-value]\ngeometry=1,0,2,1\nflags=n\n"
                         "[prefs-Frame-Frame-0]\ngeometry=0,1,3,1\nflags=snew\ntext=Colours\n"
                         "[prefs-Label-Label-0]\ngeometry=0,2,1,1\ntext=Hello\n"
                         "[prefs-Separator-Separator-0]\ngeometry=1,2\n"
                         "[other-Widget-name]\ngeometry=5,5,1,1\n");
  make(layout_.c_str());
  add("name|The name to show");
  add("value");
  gtk_ted_prepare(ted_);
  EXPECT_FALSE(ted_->in_edit);
  EXPECT_EQ(ted_->cols, 3);
  EXPECT_EQ(ted_->rows, 3);
  TedWidgetInfo *name = record(ted_, "name"), *value = record(ted_, "value");
  ASSERT_NE(name, nullptr);
  ASSERT_NE(value, nullptr);
  Cell c = cell_of(GTK_WIDGET(ted_), value->widget);
  EXPECT_EQ(std::vector<guint>({c.left, c.right, c.top, c.bottom}),
            std::vector<guint>({1, 3, 0, 1}));
  // "ew" stretches across the cell; "n" alone is at the top, centred.
  EXPECT_EQ(GTK_ALIGNMENT(name->widget)->xscale, 1.0f);
  EXPECT_EQ(GTK_ALIGNMENT(value->widget)->yalign, 0.0f);
  EXPECT_EQ(GTK_ALIGNMENT(value->widget)->xalign, 0.5f);
  EXPECT_EQ(GTK_ALIGNMENT(value->widget)->xscale, 0.0f);
  TedWidgetInfo *frame = record(ted_, "Frame-0");
  ASSERT_NE(frame, nullptr);
  EXPECT_STREQ(gtk_frame_get_label(GTK_FRAME(GTK_BIN(frame->widget)->child)), "Colours");
  EXPECT_EQ(cell_of(GTK_WIDGET(ted_), frame->widget).right, 3u);
  TedWidgetInfo *label = record(ted_, "Label-0");
  ASSERT_NE(label, nullptr);
  EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(GTK_BIN(label->widget)->child)), "Hello");
  TedWidgetInfo *separator = record(ted_, "Separator-0");
  ASSERT_NE(separator, nullptr);
  EXPECT_EQ(separator->xspan, 1);  // a geometry without spans has spans of 1
  EXPECT_EQ(record(ted_, "other"), nullptr);
  EXPECT_EQ(gtk_table_get_default_row_spacing(GTK_TABLE(ted_)), 5u);
  vorla_test::destroy(GTK_WIDGET(ted_));  // never put in a window
  ted_ = nullptr;
}

// A layout file is outside input: geometries far beyond any dialog's
// (near the integers' limit, where a cell's end overflows) are brought
// within the largest grid a layout reaches, and the table still shows.
TEST_F(TedTest, HugeGeometriesInTheLayoutStayWithinTheLargestGrid) {
  vorla_test::write_file(layout_,
                         "[prefs-Widget-name]\ngeometry=2147483647,99999999999,2147483647,5\n"
                         "[prefs-Widget-value]\ngeometry=1,0,1,1\n");
  make(layout_.c_str());
  add("name");
  add("value");
  gtk_ted_prepare(ted_);
  TedWidgetInfo *name = record(ted_, "name");
  ASSERT_NE(name, nullptr);
  Cell c = cell_of(GTK_WIDGET(ted_), name->widget);
  EXPECT_LT(c.left, c.right);
  EXPECT_LE(c.right, 256u);
  EXPECT_LE(c.bottom, 256u);
  EXPECT_LE(ted_->cols, 256);
  EXPECT_LE(ted_->rows, 256);
  EXPECT_EQ(cell_of(GTK_WIDGET(ted_), record(ted_, "value")->widget).left, 1u);
  vorla_test::destroy(GTK_WIDGET(ted_));
  ted_ = nullptr;
}

// A layout file written in the locale's encoding, here Latin-1: its frame
// titles and label texts show in GTK 2's UTF-8.
TEST_F(TedTest, LayoutTextsInTheLocalesEncodingShowInUtf8) {
  vorla_test::write_file(layout_,
                         "[prefs-Frame-Frame-0]\ngeometry=0,0,1,1\ntext=Gr\xf6\xdf"
                         "e\n"
                         "[prefs-Label-Label-0]\ngeometry=0,1,1,1\ntext=caf\xe9\n");
  make(layout_.c_str());
  gtk_ted_prepare(ted_);
  TedWidgetInfo *frame = record(ted_, "Frame-0"), *label = record(ted_, "Label-0");
  ASSERT_NE(frame, nullptr);
  ASSERT_NE(label, nullptr);
  EXPECT_STREQ(gtk_frame_get_label(GTK_FRAME(GTK_BIN(frame->widget)->child)),
               "Gr\xc3\xb6\xc3\x9f"
               "e");
  EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(GTK_BIN(label->widget)->child)), "caf\xc3\xa9");
  vorla_test::destroy(GTK_WIDGET(ted_));  // never put in a window
  ted_ = nullptr;
}

// The dialog's and the widgets' names come from the application in its
// own encoding: the edit mode's windows and frames show them in UTF-8.
TEST_F(TedTest, EditModeShowsNamesInTheLocalesEncodingInUtf8) {
  vorla_test::LogCapture log;
  ted_ =
      GTK_TED(gtk_ted_new_layout("pr\xe9"
                                 "fs",
                                 (home_.path() + "/missing.layout").c_str()));
  gtk_ted_add(ted_, gtk_button_new_with_label("coffee"), "caf\xe9");
  gtk_ted_prepare(ted_);
  show();
  ASSERT_TRUE(ted_->in_edit);
  EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(editor())),
               "pr\xc3\xa9"
               "fs");
  EXPECT_NE(find(editor(), GTK_TYPE_FRAME, "caf\xc3\xa9"), nullptr);
  gtk_button_clicked(GTK_BUTTON(find(editor(), GTK_TYPE_BUTTON, "Options...")));
  EXPECT_NE(vorla_test::toplevel_titled("caf\xc3\xa9"), nullptr);
  process_events();
  for (const auto &r : log.records()) ADD_FAILURE() << r.message;
}

// The application ends its main loop while a question of the edit mode is
// open: the question still waits for its answer, and the application's
// loop ends once it is done.
TEST_F(TedTest, TheApplicationsQuitLeavesAnOpenQuestionWaiting) {
  make((home_.path() + "/missing.layout").c_str());
  add("name");
  gtk_ted_prepare(ted_);
  ASSERT_TRUE(ted_->in_edit);
  show();
  auto run = +[](gpointer f) -> gboolean { return (*static_cast<std::function<bool()> *>(f))(); };
  bool stuck = false;
  std::function<bool()> unstick = [&stuck] {
    stuck = true;
    gtk_main_quit();
    return false;
  };
  std::function<bool()> reply = [] {
    if (GtkWidget *window = vorla_test::toplevel_titled("Type in label text:")) {
      GtkWidget *entry = find(window, GTK_TYPE_ENTRY);
      gtk_entry_set_text(GTK_ENTRY(entry), "Late");
      gtk_widget_activate(entry);
    }
    return false;
  };
  std::function<bool()> new_label = [this] {
    gtk_button_clicked(GTK_BUTTON(find(editor(), GTK_TYPE_BUTTON, "New label")));
    return false;
  };
  vorla_test::OnShow question("Type in label text:", [&](GtkWidget *) {
    gtk_main_quit();
    g_timeout_add(100, run, &reply);
  });
  guint guard = g_timeout_add(8000, run, &unstick);
  g_idle_add(run, &new_label);
  gtk_main();
  if (!stuck) g_source_remove(guard);
  EXPECT_FALSE(stuck);
  const char *text = nullptr;
  GHashTableIter it;
  gpointer key, value;
  g_hash_table_iter_init(&it, ted_->widgets);
  while (g_hash_table_iter_next(&it, &key, &value)) {
    auto *info = static_cast<TedWidgetInfo *>(value);
    if (info->kind == 2) text = gtk_label_get_text(GTK_LABEL(decoration_child(info)));
  }
  EXPECT_STREQ(text, "Late");
}

// The application destroys the table while a question of the edit mode
// waits for its answer, keeping a reference to it or not: the answer
// given then adds and writes nothing.
TEST_F(TedTest, ATableDestroyedDuringAQuestionTakesNoAnswer) {
  const struct {
    const char *button, *question;
    bool kept;
  } kQuestions[] = {
      {"New frame", "Type in frame title:", true},
      {"New label", "Type in label text:", false},
      {"Save layout", "Output file name (use 'layout' for quickly load/save testing)", false}};
  for (const auto &q : kQuestions) {
    SCOPED_TRACE(q.button);
    make((home_.path() + "/missing.layout").c_str());
    add("name");
    gtk_ted_prepare(ted_);
    show();
    if (q.kept) g_object_ref(ted_);
    vorla_test::OnShow question(q.question, [this](GtkWidget *window) {
      gtk_widget_destroy(window_);
      window_ = nullptr;
      GtkWidget *entry = find(window, GTK_TYPE_ENTRY);
      gtk_entry_set_text(GTK_ENTRY(entry), layout_.c_str());
      gtk_widget_activate(entry);
    });
    gtk_button_clicked(GTK_BUTTON(find(editor(), GTK_TYPE_BUTTON, q.button)));
    EXPECT_TRUE(question.ran());
    process_events();
    EXPECT_FALSE(g_file_test(layout_.c_str(), G_FILE_TEST_EXISTS));
    if (q.kept) {
      GList *children = gtk_container_get_children(GTK_CONTAINER(ted_));
      EXPECT_EQ(children, nullptr);
      g_list_free(children);
      g_object_unref(ted_);
    }
  }
}

// The application destroys the question's window while it waits (it
// closes every window it has, say): the question ends as one closed, and
// nothing is added. A wait that never ends fails the test.
TEST_F(TedTest, AQuestionWhoseWindowIsDestroyedEndsUnanswered) {
  make((home_.path() + "/missing.layout").c_str());
  add("name");
  gtk_ted_prepare(ted_);
  show();
  vorla_test::WaitDeadline deadline("the question's wait");
  vorla_test::LogCapture logs;
  vorla_test::OnShow question("Type in label text:",
                              [](GtkWidget *window) { gtk_widget_destroy(window); });
  gtk_button_clicked(GTK_BUTTON(find(editor(), GTK_TYPE_BUTTON, "New label")));
  EXPECT_TRUE(question.ran());
  EXPECT_EQ(gtk_grab_get_current(), nullptr);
  GHashTableIter it;
  gpointer key, value;
  g_hash_table_iter_init(&it, ted_->widgets);
  while (g_hash_table_iter_next(&it, &key, &value))
    EXPECT_NE(static_cast<TedWidgetInfo *>(value)->kind, 2) << "a label was added";
  EXPECT_EQ(logs.count(GLogLevelFlags(G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING)), 0u);
}

// An application that shows the table alone, as it shows any other
// widget: a column the layout leaves empty still keeps its 5 pixels.
TEST_F(TedTest, AnEmptyColumnKeepsItsSizeWhenTheTableIsShownAlone) {
  vorla_test::write_file(layout_,
                         "[prefs-Widget-left]\ngeometry=0,0,1,1\n"
                         "[prefs-Widget-right]\ngeometry=2,0,1,1\n");
  make(layout_.c_str());
  add("left");
  add("right");
  gtk_ted_prepare(ted_);
  ASSERT_FALSE(ted_->in_edit);
  window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(ted_));
  gtk_widget_show(GTK_WIDGET(ted_));
  GtkRequisition req;
  gtk_widget_size_request(GTK_WIDGET(ted_), &req);
  ASSERT_EQ(GTK_TABLE(ted_)->ncols, 3u);
  EXPECT_EQ(GTK_TABLE(ted_)->cols[1].requisition, 5u);
}

TEST_F(TedTest, AWidgetTheLayoutDoesNotKnowStartsEditMode) {
  make((home_.path() + "/missing.layout").c_str());
  add("name");
  gtk_ted_prepare(ted_);
  EXPECT_TRUE(ted_->in_edit);
  ASSERT_NE(ted_->editor_table, nullptr);
  show();
  GtkWidget *edit_window = editor();
  EXPECT_TRUE(GTK_WIDGET_VISIBLE(edit_window));
  for (const char *b : {"New frame", "New separator", "New label", "Save layout"})
    EXPECT_NE(find(edit_window, GTK_TYPE_BUTTON, b), nullptr) << b;
  EXPECT_NE(find(edit_window, GTK_TYPE_FRAME, "name"), nullptr);
  // The edit windows go with the table.
  g_object_add_weak_pointer(G_OBJECT(edit_window), reinterpret_cast<gpointer *>(&edit_window));
  gtk_widget_destroy(window_);
  window_ = nullptr;
  process_events();
  EXPECT_EQ(edit_window, nullptr);
}

// Every top-level window on show with this title.
std::vector<GtkWidget *> windows_titled(const char *title) {
  std::vector<GtkWidget *> found;
  GList *all = gtk_window_list_toplevels();
  for (GList *l = all; l; l = l->next) {
    const char *t = gtk_window_get_title(GTK_WINDOW(l->data));
    if (t && strcmp(t, title) == 0 && GTK_WIDGET_VISIBLE(l->data))
      found.push_back(GTK_WIDGET(l->data));
  }
  g_list_free(all);
  return found;
}

// A table is prepared once: preparing it again, placed or in edit mode,
// places nothing twice, adds no cells and opens no second editor.
TEST_F(TedTest, PreparedAgainTheTableStaysAsItWas) {
  vorla_test::write_file(layout_,
                         "[prefs-Widget-left]\ngeometry=0,0,1,1\n"
                         "[prefs-Widget-right]\ngeometry=2,0,1,1\n");
  for (bool edit : {false, true}) {
    SCOPED_TRACE(edit ? "edit mode" : "placed");
    make(edit ? (home_.path() + "/missing.layout").c_str() : layout_.c_str());
    add("left");
    add("right");
    gtk_ted_prepare(ted_);
    ASSERT_EQ(ted_->in_edit, edit ? TRUE : FALSE);
    show();
    std::vector<GtkWidget *> before = vorla_test::children(GTK_WIDGET(ted_));
    GtkTable *editor_table = ted_->editor_table;
    GtkWidget *first_editor = edit ? editor() : nullptr;
    std::vector<GtkWidget *> editors_before = windows_titled("prefs");
    {
      vorla_test::LogCapture log;
      gtk_ted_prepare(ted_);
      process_events();
      EXPECT_EQ(log.records().size(), 0u);
    }
    EXPECT_EQ(vorla_test::children(GTK_WIDGET(ted_)), before);
    EXPECT_EQ(ted_->editor_table, editor_table);
    EXPECT_EQ(windows_titled("prefs"), editors_before);
    if (first_editor) {
      EXPECT_EQ(editor(), first_editor);
    }
    gtk_widget_destroy(window_);
    window_ = nullptr;
    process_events();
    EXPECT_TRUE(windows_titled("prefs").empty());
  }
}

// The editor window lists the widgets five to a row; with more widgets
// than the rows above its button row hold, the list goes on below the
// buttons, and no entry covers them.
TEST_F(TedTest, TheEditorsListOfManyWidgetsLeavesItsButtonsClear) {
  make((home_.path() + "/missing.layout").c_str());
  for (int i = 0; i < 32; ++i) add(("w" + std::to_string(i)).c_str());
  gtk_ted_prepare(ted_);
  ASSERT_TRUE(ted_->in_edit);
  show();
  GtkWidget *table = GTK_WIDGET(ted_->editor_table);
  GtkWidget *buttons = gtk_widget_get_parent(find(editor(), GTK_TYPE_BUTTON, "Save layout"));
  process_events();
  ASSERT_TRUE(GTK_WIDGET_MAPPED(buttons));
  GdkRectangle b = buttons->allocation;
  int frames = 0;
  for (GtkWidget *w : vorla_test::children(table)) {
    if (!GTK_IS_FRAME(w)) continue;
    ++frames;
    GdkRectangle f = w->allocation, overlap;
    EXPECT_FALSE(gdk_rectangle_intersect(&f, &b, &overlap))
        << gtk_frame_get_label(GTK_FRAME(w)) << " at row " << cell_of(table, w).top;
  }
  EXPECT_EQ(frames, 32);
}

TEST_F(TedTest, TeditNamingTheDialogAsksForEditMode) {
  vorla_test::write_file(layout_, "[prefs-Widget-name]\ngeometry=0,0,1,1\n");
  {
    make(layout_.c_str());
    add("name");
    gtk_ted_prepare(ted_);
    EXPECT_FALSE(ted_->in_edit);
    vorla_test::destroy(GTK_WIDGET(ted_));
  }
  ScopedEnv tedit("TEDIT", "prefs");
  make(layout_.c_str());
  add("name");
  gtk_ted_prepare(ted_);
  EXPECT_TRUE(ted_->in_edit);
  vorla_test::destroy(GTK_WIDGET(ted_));
  ted_ = nullptr;
}

// A caller may hold the table past its destroy, which frees its records:
// a widget added then is let go as the table's widgets were, preparing
// does nothing (also when TEDIT names the dialog), and a second destroy is
// harmless.
TEST_F(TedTest, ATableHeldPastItsDestroyTakesEveryCall) {
  vorla_test::write_file(layout_, "[prefs-Widget-name]\ngeometry=0,0,1,1\n");
  make(layout_.c_str());
  add("name");
  gtk_ted_prepare(ted_);
  show();
  g_object_ref(ted_);
  gtk_widget_destroy(window_);
  window_ = nullptr;
  process_events();
  vorla_test::LogCapture log;
  GtkWidget *late = gtk_button_new_with_label("late");
  g_object_add_weak_pointer(G_OBJECT(late), reinterpret_cast<gpointer *>(&late));
  gtk_ted_add(ted_, late, "late");
  EXPECT_EQ(late, nullptr);
  gtk_ted_prepare(ted_);
  {
    ScopedEnv tedit("TEDIT", "prefs");
    gtk_ted_prepare(ted_);
  }
  gtk_widget_destroy(GTK_WIDGET(ted_));
  EXPECT_EQ(log.count(GLogLevelFlags(G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING)), 0u);
  g_object_unref(ted_);
  ted_ = nullptr;
}

TEST_F(TedTest, SpansDoNotGoBelowOne) {
  GtkWidget *options = options_of("name");
  ASSERT_NE(options, nullptr);
  GtkWidget *span_x = find(options, GTK_TYPE_FRAME, "span x");
  GtkWidget *minus = find(span_x, GTK_TYPE_BUTTON, "-"), *plus = find(span_x, GTK_TYPE_BUTTON, "+");
  TedWidgetInfo *info = record(ted_, "name");
  gtk_button_clicked(GTK_BUTTON(minus));
  EXPECT_EQ(info->xspan, 1);
  gtk_button_clicked(GTK_BUTTON(plus));
  gtk_button_clicked(GTK_BUTTON(plus));
  EXPECT_EQ(info->xspan, 3);
  EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(info->x_span_label)), "3");
  // Re-attached at once over the three cells of the edit grid.
  EXPECT_EQ(cell_of(GTK_WIDGET(ted_), info->widget).right, 6u);
  for (int i = 0; i < 4; ++i) gtk_button_clicked(GTK_BUTTON(minus));
  EXPECT_EQ(info->xspan, 1);
}

// A second options window for the same widget: closing the first leaves
// the second showing the spans it changes.
TEST_F(TedTest, ClosingOneOptionsWindowKeepsTheOthersSpans) {
  make((home_.path() + "/missing.layout").c_str());
  add("name");
  gtk_ted_prepare(ted_);
  show();
  GtkWidget *open = find(editor(), GTK_TYPE_BUTTON, "Options...");
  gtk_button_clicked(GTK_BUTTON(open));
  GtkWidget *first = vorla_test::toplevel_titled("name");
  ASSERT_NE(first, nullptr);
  gtk_button_clicked(GTK_BUTTON(open));
  GtkWidget *second = nullptr;
  GList *all = gtk_window_list_toplevels();
  for (GList *l = all; l; l = l->next) {
    const gchar *title = gtk_window_get_title(GTK_WINDOW(l->data));
    if (l->data != first && title && strcmp(title, "name") == 0) second = GTK_WIDGET(l->data);
  }
  g_list_free(all);
  ASSERT_NE(second, nullptr);
  gtk_widget_destroy(first);
  GtkWidget *span_x = find(second, GTK_TYPE_FRAME, "span x");
  gtk_button_clicked(GTK_BUTTON(find(span_x, GTK_TYPE_BUTTON, "+")));
  EXPECT_EQ(record(ted_, "name")->xspan, 2);
  // "-", the span, "+".
  GtkWidget *shown = vorla_test::children(GTK_BIN(span_x)->child)[1];
  ASSERT_TRUE(GTK_IS_LABEL(shown));
  EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(shown)), "2");
  gtk_widget_destroy(second);
  EXPECT_EQ(record(ted_, "name")->x_span_label, nullptr);
  EXPECT_EQ(record(ted_, "name")->y_span_label, nullptr);
}

// The developer closes the editor window and goes on: an options window
// still open keeps changing its widget, and a widget added later is
// placed without an editor window to list it in.
TEST_F(TedTest, ClosingTheEditorWindowLeavesTheOptionsWorking) {
  GtkWidget *options = options_of("name");
  ASSERT_NE(options, nullptr);
  gtk_widget_destroy(editor());
  process_events();
  vorla_test::LogCapture log;
  GtkWidget *span_x = find(options, GTK_TYPE_FRAME, "span x");
  gtk_button_clicked(GTK_BUTTON(find(span_x, GTK_TYPE_BUTTON, "+")));
  TedWidgetInfo *info = record(ted_, "name");
  EXPECT_EQ(info->xspan, 2);
  EXPECT_EQ(cell_of(GTK_WIDGET(ted_), info->widget).right, 4u);
  add("later");
  ASSERT_NE(record(ted_, "later"), nullptr);
  EXPECT_EQ(record(ted_, "later")->widget->parent, GTK_WIDGET(ted_));
  EXPECT_EQ(log.count(GLogLevelFlags(G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING)), 0u)
      << log.records().front().message;
}

// A layout file may be shared with other dialogs and edited by hand: a
// save changes only this dialog's entries, texts come back exactly as they
// were typed, and a name the file cannot hold is refused, not mangled.
TEST_F(TedTest, SavingKeepsTheRestOfTheFileAndTextsExactly) {
  vorla_test::write_file(layout_,
                         "# arranged by hand\n[other-Widget-name]\ngeometry=5,5,1,1\n\n"
                         "[prefs-Widget-name]\ngeometry=1,1,1,1\nflags=n\n");
  make(layout_.c_str());
  add("name");
  add("odd/name");  // unknown: edit mode
  gtk_ted_prepare(ted_);
  ASSERT_TRUE(ted_->in_edit);
  show();
  const std::string text = " C:\\dir\\ = [x] ";
  std::unique_ptr<vorla_test::OnShow> question(answer("Type in label text:", text));
  gtk_button_clicked(GTK_BUTTON(find(editor(), GTK_TYPE_BUTTON, "New label")));
  EXPECT_TRUE(question->ran());
  {
    vorla_test::LogCapture log;
    std::unique_ptr<vorla_test::OnShow> file(
        answer("Output file name (use 'layout' for quickly load/save testing)", layout_));
    gtk_button_clicked(GTK_BUTTON(find(editor(), GTK_TYPE_BUTTON, "Save layout")));
    EXPECT_TRUE(file->ran());
    EXPECT_TRUE(log.contains("prefs-Widget-odd/name is not saved")) << "no warning";
  }
  const std::string saved = vorla_test::read_file(layout_);
  EXPECT_EQ(saved.rfind("# arranged by hand\n[other-Widget-name]\ngeometry=5,5,1,1\n\n"
                        "[prefs-Widget-name]\ngeometry=1,1,1,1\nflags=n\n",
                        0),
            0u)
      << saved;
  EXPECT_EQ(saved.find("odd"), std::string::npos) << saved;
  EXPECT_NE(saved.find("text=\\sC:\\\\dir\\\\ = [x]\\s\n"), std::string::npos) << saved;

  // Read again from the file alone.
  vorla_config_drop_all();
  GtkWidget *again = gtk_ted_new_layout("prefs", layout_.c_str());
  const char *read_back = nullptr;
  GHashTableIter it;
  gpointer key, value;
  g_hash_table_iter_init(&it, GTK_TED(again)->widgets);
  while (g_hash_table_iter_next(&it, &key, &value)) {
    auto *info = static_cast<TedWidgetInfo *>(value);
    if (info->kind == 2) read_back = gtk_label_get_text(GTK_LABEL(GTK_BIN(info->widget)->child));
  }
  EXPECT_STREQ(read_back, text.c_str());
  EXPECT_EQ(record(GTK_TED(again), "name")->row, 1);
  vorla_test::destroy(again);
}

// A widget left lifted in its pop-up window is still the table's: saving
// writes it at the cell it was last dropped on, beside the others.
TEST_F(TedTest, SavingWritesAWidgetLeftLiftedAtItsLastCell) {
  make((home_.path() + "/missing.layout").c_str());
  add("name");
  add("other");
  gtk_ted_prepare(ted_);
  ASSERT_TRUE(ted_->in_edit);
  show();
  TedWidgetInfo *info = record(ted_, "name");
  drag_to(info, 3, 3);
  ASSERT_EQ(info->widget->parent, GTK_WIDGET(ted_));
  gdk_window_process_all_updates();
  drag_to(info, 3, 0);
  ASSERT_NE(info->widget->parent, GTK_WIDGET(ted_)) << "dropped on a heading, it stays lifted";
  const std::string out = home_.path() + "/lifted.layout";
  std::unique_ptr<vorla_test::OnShow> file(
      answer("Output file name (use 'layout' for quickly load/save testing)", out));
  gtk_button_clicked(GTK_BUTTON(find(editor(), GTK_TYPE_BUTTON, "Save layout")));
  EXPECT_TRUE(file->ran());
  const std::string saved = vorla_test::read_file(out);
  EXPECT_NE(saved.find("[prefs-Widget-name]\ngeometry=1,1,1,1\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find("[prefs-Widget-other]\n"), std::string::npos) << saved;
}

// A widget dropped on the headings stays lifted in its pop-up window; the
// developer picks it up there again and drops it on a cell, and no
// pop-up window is left behind.
TEST_F(TedTest, AWidgetLeftLiftedCanBeDraggedAgain) {
  make((home_.path() + "/missing.layout").c_str());
  add("name");
  gtk_ted_prepare(ted_);
  ASSERT_TRUE(ted_->in_edit);
  show();
  TedWidgetInfo *info = record(ted_, "name");
  const int popups_before = shown_popups();
  drag_to(info, 3, 0);
  ASSERT_NE(info->widget->parent, GTK_WIDGET(ted_)) << "dropped on a heading, it stays lifted";
  EXPECT_EQ(shown_popups(), popups_before + 1);

  // The table has laid itself out again without the widget.
  gdk_window_process_all_updates();
  drag_to(info, 3, 3);
  EXPECT_EQ(info->widget->parent, GTK_WIDGET(ted_));
  EXPECT_EQ(info->col, 1);
  EXPECT_EQ(info->row, 1);
  EXPECT_EQ(shown_popups(), popups_before);
}

// A widget or a frame spanning two cells lies over the bar between them,
// which the grid keeps under everything, also when it is drawn again
// after a column was added: a press there, where the widget or frame is
// seen, lifts it and adds no column.
TEST_F(TedTest, APressOverABarIsTheWidgetsOrFramesSeenThere) {
  struct Row {
    const char *layout, *name;
    bool add;
  };
  for (const Row &r : {Row{"[prefs-Widget-wide]\ngeometry=0,0,2,1\nflags=snew\n", "wide", true},
                       Row{"[prefs-Frame-Frame-0]\ngeometry=0,0,2,1\nflags=snew\ntext=Group\n",
                           "Frame-0", false}}) {
    SCOPED_TRACE(r.name);
    // A file of its own for each: the store keeps a file it has read.
    std::string file = home_.path() + "/" + r.name + ".layout";
    vorla_test::write_file(file, r.layout);
    ScopedEnv tedit("TEDIT", "prefs");
    make(file.c_str());
    if (r.add) add(r.name);
    gtk_ted_prepare(ted_);
    ASSERT_TRUE(ted_->in_edit);
    show();
    GtkWidget *table = GTK_WIDGET(ted_);
    auto bar_at = [&](guint left) -> GtkWidget * {
      for (GtkWidget *w : vorla_test::children(table))
        if (GTK_IS_BUTTON(w) && cell_of(table, w).left == left) return w;
      return nullptr;
    };
    for (int drawn = 0; drawn < 2; ++drawn) {
      SCOPED_TRACE(drawn ? "grid drawn again" : "grid drawn first");
      if (drawn) {
        ASSERT_NE(bar_at(4), nullptr);
        gtk_button_clicked(GTK_BUTTON(bar_at(4)));
        process_events();
        gdk_window_process_all_updates();
      }
      // The bar between the two cells it spans (the first drop may have
      // put it one cell further on).
      ASSERT_NE(record(ted_, r.name), nullptr);
      GtkWidget *bar = bar_at(guint(2 * record(ted_, r.name)->col + 2));
      ASSERT_NE(bar, nullptr);
      GtkWidget *box = GTK_BIN(record(ted_, r.name)->widget)->child;
      int x = bar->allocation.x + bar->allocation.width / 2;
      int y = box->allocation.y + box->allocation.height / 2;
      ASSERT_TRUE(x > box->allocation.x && x < box->allocation.x + box->allocation.width);
      gint ox, oy;
      gdk_window_get_origin(table->window, &ox, &oy);
      const int cols = ted_->cols;
      vorla_test::XTest pointer;
      pointer.move(ox + x, oy + y);
      pointer.button(1, true);
      process_events();
      EXPECT_NE(record(ted_, r.name)->widget->parent, table) << "the press lifts it";
      pointer.button(1, false);
      process_events();
      EXPECT_EQ(ted_->cols, cols);
      EXPECT_EQ(record(ted_, r.name)->widget->parent, table);
    }
    // A bar that nothing covers still takes its click.
    GtkWidget *free_bar = bar_at(guint(2 * record(ted_, r.name)->col + 6));
    ASSERT_NE(free_bar, nullptr);
    gint ox, oy;
    gdk_window_get_origin(table->window, &ox, &oy);
    const int cols = ted_->cols;
    vorla_test::XTest pointer;
    pointer.move(ox + free_bar->allocation.x + free_bar->allocation.width / 2,
                 oy + free_bar->allocation.y + free_bar->allocation.height / 2);
    pointer.button(1, true);
    pointer.button(1, false);
    process_events();
    EXPECT_EQ(ted_->cols, cols + 1);
    gtk_widget_destroy(window_);
    window_ = nullptr;
    process_events();
  }
}

// A lift the widget sees no release of (the widget made insensitive, a
// modal window or a popup menu taking the application's input) lets go of
// the pointer: the other windows take clicks again, and the widget stays
// lifted in its pop-up window, to be dropped on a cell later.
TEST_F(TedTest, ALiftCutShortLetsGoOfThePointer) {
  using vorla_test::DragCutter;
  make((home_.path() + "/missing.layout").c_str());
  add("name");
  gtk_ted_prepare(ted_);
  show();
  vorla_test::OtherWindow other(40, 500);
  DragCutter cutter(200, 500);
  TedWidgetInfo *info = record(ted_, "name");
  vorla_test::XTest pointer;
  for (auto way : DragCutter::kWays) {
    SCOPED_TRACE(DragCutter::name(way));
    GtkWidget *box = GTK_BIN(info->widget)->child;
    gint bx, by;
    gdk_window_get_origin(box->window, &bx, &by);
    pointer.move(bx + 3, by + 3);
    pointer.button(1, true);
    pointer.move(bx + 20, by + 20);
    ASSERT_TRUE(gdk_pointer_is_grabbed());
    cutter.cut(way, box);
    pointer.button(1, false);
    cutter.undo(way, box);
    EXPECT_FALSE(gdk_pointer_is_grabbed());
    EXPECT_TRUE(other.takes_a_click(pointer));
  }
  drag_to(info, 3, 3);
  EXPECT_EQ(info->widget->parent, GTK_WIDGET(ted_));
}

// A table on another display, on a screen that is not its default one:
// a widget lifted there stays on that screen in its pop-up window, the
// lift's grab of that display's pointer ends with the release, and it is
// dropped on a cell there.
TEST_F(TedTest, OnAnotherDisplayAWidgetIsLiftedAndDroppedThere) {
  GdkScreen *screen = vorla_test::second_display_screen();
  GdkDisplay *display = gdk_screen_get_display(screen);
  vorla_test::XErrors errors;
  make((home_.path() + "/missing.layout").c_str());
  add("name");
  gtk_ted_prepare(ted_);
  window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_screen(GTK_WINDOW(window_), screen);
  gtk_window_move(GTK_WINDOW(window_), 20, 20);
  gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(ted_));
  vorla_test::show_and_wait(window_);
  TedWidgetInfo *info = record(ted_, "name");
  GtkWidget *box = GTK_BIN(info->widget)->child;
  gint bx, by;
  gdk_window_get_origin(box->window, &bx, &by);
  vorla_test::PointerOn pointer(screen);
  pointer.move(bx + 3, by + 3);
  pointer.button(1, true);
  pointer.move(bx + 20, by + 20);
  ASSERT_NE(info->widget->parent, GTK_WIDGET(ted_));
  EXPECT_EQ(gtk_widget_get_screen(info->widget), screen);
  EXPECT_FALSE(vorla_test::pointer_free(display));
  // Released outside the table: still lifted, and the pointer free.
  pointer.move(600, 450);
  pointer.button(1, false);
  gdk_display_sync(display);
  process_events();
  EXPECT_NE(info->widget->parent, GTK_WIDGET(ted_));
  EXPECT_TRUE(vorla_test::pointer_free(display));
  EXPECT_EQ(errors.seen(display), 0);
}

// The options of a lifted widget change its record; it takes them to the
// cell it is dropped on.
TEST_F(TedTest, OptionsOfALiftedWidgetWaitForTheDrop) {
  make((home_.path() + "/missing.layout").c_str());
  add("name");
  gtk_ted_prepare(ted_);
  show();
  TedWidgetInfo *info = record(ted_, "name");
  drag_to(info, 3, 0);
  ASSERT_NE(info->widget->parent, GTK_WIDGET(ted_));
  gtk_button_clicked(GTK_BUTTON(find(editor(), GTK_TYPE_BUTTON, "Options...")));
  GtkWidget *options = vorla_test::toplevel_titled("name");
  ASSERT_NE(options, nullptr);
  {
    vorla_test::LogCapture log;
    gtk_button_clicked(
        GTK_BUTTON(find(find(options, GTK_TYPE_FRAME, "span x"), GTK_TYPE_BUTTON, "+")));
    gtk_button_clicked(GTK_BUTTON(find(options, GTK_TYPE_CHECK_BUTTON, "North")));
    EXPECT_EQ(log.count(G_LOG_LEVEL_CRITICAL) + log.count(G_LOG_LEVEL_WARNING), 0u);
  }
  EXPECT_EQ(info->xspan, 2);
  EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(info->x_span_label)), "2");
  EXPECT_NE(info->widget->parent, GTK_WIDGET(ted_)) << "still lifted";
  gdk_window_process_all_updates();
  drag_to(info, 3, 3);
  ASSERT_EQ(info->widget->parent, GTK_WIDGET(ted_));
  Cell c = cell_of(GTK_WIDGET(ted_), info->widget);
  EXPECT_EQ(std::vector<guint>({c.left, c.right}), std::vector<guint>({3, 6}));
  EXPECT_EQ(GTK_ALIGNMENT(info->widget)->yalign, 0.0f);
}

TEST_F(TedTest, ALiftedWidgetsPopUpGoesWithTheTable) {
  make((home_.path() + "/missing.layout").c_str());
  add("name");
  gtk_ted_prepare(ted_);
  show();
  const int popups_before = shown_popups();
  drag_to(record(ted_, "name"), 3, 0);
  ASSERT_EQ(shown_popups(), popups_before + 1);
  gtk_widget_destroy(window_);
  window_ = nullptr;
  process_events();
  EXPECT_EQ(shown_popups(), popups_before);
}

// The layout made with the pointer and the edit windows, as a developer
// makes one.
TEST_F(TedTest, ALayoutMadeInEditModeIsReadBackByAFreshProcess) {
  make(layout_.c_str());
  add("name");
  add("value");
  gtk_ted_prepare(ted_);
  ASSERT_TRUE(ted_->in_edit);
  show();

  // Drag the widget on top (both start in cell 0,0) to cell 2,1 of the
  // grid.
  drag_to(record(ted_, "value"), 5, 3);
  const char *moved = record(ted_, "value")->col == 2 ? "value" : "name";
  const char *stayed = strcmp(moved, "value") == 0 ? "name" : "value";
  TedWidgetInfo *info = record(ted_, moved);
  EXPECT_EQ(info->col, 2);
  EXPECT_EQ(info->row, 1);
  EXPECT_EQ(info->widget->parent, GTK_WIDGET(ted_));
  EXPECT_EQ(record(ted_, stayed)->col, 0);

  // Stretch it across two cells.
  GtkWidget *entry = find(editor(), GTK_TYPE_FRAME, moved);
  ASSERT_NE(entry, nullptr);
  gtk_button_clicked(GTK_BUTTON(GTK_BIN(entry)->child));
  GtkWidget *options = vorla_test::toplevel_titled(moved);
  ASSERT_NE(options, nullptr);
  for (const char *side : {"East", "West"})
    gtk_button_clicked(GTK_BUTTON(find(options, GTK_TYPE_CHECK_BUTTON, side)));
  gtk_button_clicked(
      GTK_BUTTON(find(find(options, GTK_TYPE_FRAME, "span x"), GTK_TYPE_BUTTON, "+")));
  EXPECT_EQ(info->flags, 4 | 8);

  // A frame with a title, then the layout saved.
  std::unique_ptr<vorla_test::OnShow> title(answer("Type in frame title:", "Colours"));
  gtk_button_clicked(GTK_BUTTON(find(editor(), GTK_TYPE_BUTTON, "New frame")));
  EXPECT_TRUE(title->ran());
  std::unique_ptr<vorla_test::OnShow> file(
      answer("Output file name (use 'layout' for quickly load/save testing)", layout_));
  gtk_button_clicked(GTK_BUTTON(find(editor(), GTK_TYPE_BUTTON, "Save layout")));
  EXPECT_TRUE(file->ran());
  std::string text = vorla_test::read_file(layout_);
  EXPECT_NE(text.find("[prefs-Widget-" + std::string(moved) + "]\ngeometry=2,1,2,1\nflags=ew\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("[prefs-Widget-" + std::string(stayed) + "]\ngeometry=0,0,1,1\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("text=Colours\n"), std::string::npos) << text;

  // A fresh process lays the same table out from the file, and shows it.
  vorla_test::Peer peer({VORLA_TEST_TED_PEER, layout_, "prefs", "name", "value"});
  ASSERT_TRUE(peer.started()) << peer.spawn_error();
  EXPECT_EQ(peer.wait_exit(10000), 0);
  std::map<std::string, std::vector<std::string>> entries, at;
  bool in_edit = true;
  for (const std::string &line : peer.lines()) {
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string s; words >> s;) w.push_back(s);
    if (w.size() > 1 && w[0] == "edit") in_edit = w[1] == "1";
    if (w.size() > 2 && w[0] == "entry") entries[w[2]] = w;
    if (w.size() > 2 && w[0] == "at") at[w[1]] = w;
  }
  EXPECT_FALSE(in_edit);
  ASSERT_EQ(entries.count(moved), 1u);
  ASSERT_EQ(entries.count(stayed), 1u);
  EXPECT_EQ(std::vector<std::string>(entries[moved].begin() + 3, entries[moved].begin() + 11),
            (std::vector<std::string>{"2", "4", "1", "2", "1.0", "0.5", "1.0", "0.0"}));
  EXPECT_EQ(std::vector<std::string>(entries[stayed].begin() + 3, entries[stayed].begin() + 7),
            (std::vector<std::string>{"0", "1", "0", "1"}));
  bool frame_found = false;
  for (const auto &e : entries)
    if (e.second[1] == "1" && e.second.back() == "Colours") frame_found = true;
  EXPECT_TRUE(frame_found);
  // On show, the moved widget lies right of and below the other.
  ASSERT_EQ(at.count(moved), 1u);
  EXPECT_GT(std::stoi(at[moved][2]), std::stoi(at[stayed][2]));
  EXPECT_GT(std::stoi(at[moved][3]), std::stoi(at[stayed][3]));
}

}  // namespace
