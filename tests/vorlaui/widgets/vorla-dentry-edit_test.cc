// The desktop-entry editor on the test X server: a desktop file through
// its two pages and back unchanged, the record it builds, and the signals
// of each change.

#include "vorla-dentry-edit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "dialog-test.h"
#include "image-files.h"
#include "library-texts.h"
#include "vorla-config.h"
#include "vorla-icon-entry.h"
#include "x-test.h"

using vorla_test::process_events;

namespace {

std::vector<std::string> words(const VorlaDesktopEntry *d) {
  std::vector<std::string> w;
  for (char **p = d->exec; p && *p; ++p) w.push_back(*p);
  return w;
}

std::string text_of(GtkWidget *entry) { return gtk_entry_get_text(GTK_ENTRY(entry)); }

class DEntryEditTest : public vorla_test::WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    icon_ = home_.path() + "/editor.png";
    ASSERT_TRUE(vorla_test::write_png(icon_, 32, 32));
    path_ = home_.path() + "/editor.desktop";
    launcher_ =
        "[Desktop Entry]\n"
        "Name=Text Editor\n"
        "Comment=Edit plain text\n"
        "Exec=tedit --new-window %F\n"
        "TryExec=tedit\n"
        "Icon=" +
        icon_ +
        "\n"
        "DocPath=tedit/index.html\n"
        "Terminal=true\n"
        "Type=Application\n"
        "Categories=Utility;TextEditor;\n";
    vorla_test::write_file(path_, launcher_);
    dee_ = VORLA_DENTRY_EDIT(vorla_dentry_edit_new());
    g_object_ref_sink(dee_);
    for (const char *name : {"changed", "icon_changed", "name_changed"})
      g_signal_connect(dee_, name, G_CALLBACK(note), &signals_);
    // The pages in a notebook on show, as an application places them.
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWidget *notebook = gtk_notebook_new();
    gtk_notebook_append_page(GTK_NOTEBOOK(notebook), dee_->child1, gtk_label_new("Basic"));
    gtk_notebook_append_page(GTK_NOTEBOOK(notebook), dee_->child2, gtk_label_new("Advanced"));
    gtk_container_add(GTK_CONTAINER(window_), notebook);
    vorla_test::show_and_wait(window_);
    signals_.clear();
  }
  void TearDown() override {
    if (window_) gtk_widget_destroy(window_);
    gtk_object_destroy(GTK_OBJECT(dee_));
    g_object_unref(dee_);
    process_events();
    WidgetTest::TearDown();
  }
  static void note(VorlaDEntryEdit *dee, std::vector<std::string> *signals) {
    signals->push_back(g_signal_name(g_signal_get_invocation_hint(dee)->signal_id));
  }

  std::string icon_, path_, launcher_;
  VorlaDEntryEdit *dee_ = nullptr;
  GtkWidget *window_ = nullptr;
  std::vector<std::string> signals_;
};

TEST_F(DEntryEditTest, ADesktopFileRoundTripsThroughThePages) {
  vorla_dentry_edit_load_file(dee_, path_.c_str());
  EXPECT_EQ(text_of(dee_->name_entry), "Text Editor");
  EXPECT_EQ(text_of(dee_->exec_entry), "tedit --new-window %F");
  EXPECT_EQ(text_of(dee_->tryexec_entry), "tedit");
  EXPECT_EQ(text_of(dee_->doc_entry), "tedit/index.html");
  EXPECT_EQ(text_of(GTK_COMBO(dee_->type_combo)->entry), "Application");
  EXPECT_TRUE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(dee_->terminal_button)));
  gchar *icon = vorla_dentry_edit_get_icon(dee_);
  EXPECT_EQ(icon, icon_);
  g_free(icon);

  VorlaDesktopEntry *loaded = vorla_desktop_entry_load(path_.c_str());
  VorlaDesktopEntry *edited = vorla_dentry_get_dentry(dee_);
  ASSERT_NE(edited, nullptr);
  for (auto field :
       {&VorlaDesktopEntry::name, &VorlaDesktopEntry::comment, &VorlaDesktopEntry::tryexec,
        &VorlaDesktopEntry::icon, &VorlaDesktopEntry::docpath, &VorlaDesktopEntry::type})
    EXPECT_STREQ(edited->*field, loaded->*field);
  EXPECT_EQ(words(edited), words(loaded));
  EXPECT_EQ(edited->exec_length, 3);
  EXPECT_EQ(edited->terminal, loaded->terminal);
  EXPECT_EQ(edited->location, nullptr);
  // Saved where it came from, the file is as it was.
  edited->location = g_strdup(path_.c_str());
  ASSERT_TRUE(vorla_desktop_entry_save(edited));
  EXPECT_EQ(vorla_test::read_file(path_), launcher_);
  vorla_desktop_entry_free(loaded);
  vorla_desktop_entry_free(edited);
}

// A word of the command may hold blanks (or backslashes), escaped in the
// file: the command field shows it so, and reads back as the same words.
TEST_F(DEntryEditTest, CommandWordsWithBlanksComeBackWhole) {
  const std::string command = "player --dir My\\ Music C:\\\\Songs\\\ttab";
  vorla_test::write_file(path_, "[Desktop Entry]\nName=Player\nExec=" + command + "\n");
  VorlaDesktopEntry *loaded = vorla_desktop_entry_load(path_.c_str());
  ASSERT_EQ(words(loaded),
            (std::vector<std::string>{"player", "--dir", "My Music", "C:\\Songs\ttab"}));
  vorla_dentry_edit_set_dentry(dee_, loaded);
  EXPECT_EQ(text_of(dee_->exec_entry), command);
  VorlaDesktopEntry *edited = vorla_dentry_get_dentry(dee_);
  EXPECT_EQ(words(edited), words(loaded));
  EXPECT_EQ(edited->exec_length, 4);
  vorla_desktop_entry_free(edited);
  vorla_desktop_entry_free(loaded);
}

TEST_F(DEntryEditTest, EmptyTextsAreNoFields) {
  VorlaDesktopEntry *d = vorla_dentry_get_dentry(dee_);
  EXPECT_EQ(d->name, nullptr);
  EXPECT_EQ(d->comment, nullptr);
  EXPECT_EQ(d->exec, nullptr);
  EXPECT_EQ(d->exec_length, 0);
  EXPECT_EQ(d->icon, nullptr);
  EXPECT_STREQ(d->type, "Directory");  // the combo's first choice
  vorla_desktop_entry_free(d);
  gtk_entry_set_text(GTK_ENTRY(GTK_COMBO(dee_->type_combo)->entry), "");  // any text goes
  d = vorla_dentry_get_dentry(dee_);
  EXPECT_EQ(d->type, nullptr);
  vorla_desktop_entry_free(d);
  // An icon that names no image is no icon.
  vorla_icon_entry_set_icon(VORLA_ICON_ENTRY(dee_->icon_entry), path_.c_str());
  d = vorla_dentry_get_dentry(dee_);
  EXPECT_EQ(d->icon, nullptr);
  vorla_desktop_entry_free(d);
}

TEST_F(DEntryEditTest, EveryChangeSignals) {
  // GLib gives the names in their canonical form, with dashes.
  using Signals = std::vector<std::string>;
  gtk_entry_set_text(GTK_ENTRY(dee_->name_entry), "T");
  EXPECT_EQ(signals_, (Signals{"changed", "name-changed"}));
  for (GtkWidget *entry : {dee_->comment_entry, dee_->exec_entry, dee_->tryexec_entry,
                           dee_->doc_entry, GTK_COMBO(dee_->type_combo)->entry}) {
    signals_.clear();
    gtk_entry_set_text(GTK_ENTRY(entry), "x");
    EXPECT_EQ(signals_, (Signals{"changed"}));
  }
  signals_.clear();
  gtk_button_clicked(GTK_BUTTON(dee_->terminal_button));
  EXPECT_EQ(signals_, (Signals{"changed"}));
  signals_.clear();
  vorla_icon_entry_set_icon(VORLA_ICON_ENTRY(dee_->icon_entry), icon_.c_str());
  EXPECT_EQ(signals_, (Signals{"changed", "icon-changed"}));
}

TEST_F(DEntryEditTest, ClearEmptiesTheTextsAndKeepsTypeAndTerminal) {
  vorla_dentry_edit_load_file(dee_, path_.c_str());
  signals_.clear();
  vorla_dentry_edit_clear(dee_);
  // Five texts and the icon were not empty.
  EXPECT_EQ(std::count(signals_.begin(), signals_.end(), "changed"), 6);
  EXPECT_EQ(text_of(dee_->name_entry), "");
  EXPECT_EQ(text_of(dee_->doc_entry), "");
  EXPECT_EQ(text_of(vorla_icon_entry_gtk_entry(VORLA_ICON_ENTRY(dee_->icon_entry))), "");
  EXPECT_EQ(text_of(GTK_COMBO(dee_->type_combo)->entry), "Application");
  EXPECT_TRUE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(dee_->terminal_button)));
}

// A handler of the fields' signals may put another entry into the editor
// while one is being shown (the name picked names a known launcher, say),
// or empty it: the editor then shows what the handler put in, not a mix
// of that with the rest of the entry that was being shown.
TEST_F(DEntryEditTest, AHandlerMayReplaceTheEntryBeingShown) {
  const std::string other = home_.path() + "/viewer.desktop";
  vorla_test::write_file(other,
                         "[Desktop Entry]\nName=Viewer\nComment=Show images\nExec=viewer %f\n"
                         "Type=Directory\n");
  struct Case {
    const char *what;
    void (*replace)(VorlaDEntryEdit *, const std::string &);
    std::vector<std::string> texts;  // name, comment, command, try, doc, type
  };
  const Case cases[] = {
      {"load",
       [](VorlaDEntryEdit *dee, const std::string &path) {
         vorla_dentry_edit_load_file(dee, path.c_str());
       },
       {"Viewer", "Show images", "viewer %f", "", "", "Directory"}},
      {"clear",
       [](VorlaDEntryEdit *dee, const std::string &) { vorla_dentry_edit_clear(dee); },
       {"", "", "", "", "", "Directory"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    vorla_dentry_edit_clear(dee_);
    gtk_entry_set_text(GTK_ENTRY(GTK_COMBO(dee_->type_combo)->entry), "Directory");
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(dee_->terminal_button), FALSE);
    struct Replace {
      const Case *c;
      std::string path;
      bool done;
    } replace{&c, other, false};
    gulong id =
        g_signal_connect(dee_, "name_changed", G_CALLBACK(+[](VorlaDEntryEdit *dee, Replace *r) {
                           if (r->done) return;
                           r->done = true;
                           r->c->replace(dee, r->path);
                         }),
                         &replace);
    vorla_dentry_edit_load_file(dee_, path_.c_str());
    g_signal_handler_disconnect(dee_, id);
    EXPECT_TRUE(replace.done);
    std::vector<std::string> texts;
    for (GtkWidget *entry :
         {dee_->name_entry, dee_->comment_entry, dee_->exec_entry, dee_->tryexec_entry,
          dee_->doc_entry, GTK_COMBO(dee_->type_combo)->entry})
      texts.push_back(text_of(entry));
    EXPECT_EQ(texts, c.texts);
    EXPECT_EQ(text_of(vorla_icon_entry_gtk_entry(VORLA_ICON_ENTRY(dee_->icon_entry))), "");
    EXPECT_FALSE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(dee_->terminal_button)));
  }
}

// A record an application fills in its Latin-1 days: its name and comment
// show in UTF-8, the one encoding GTK 2's entries take, and read back so.
TEST_F(DEntryEditTest, NameAndCommentInOtherEncodingsShowAsUtf8) {
  VorlaDesktopEntry *d = g_new0(VorlaDesktopEntry, 1);
  d->name = g_strdup("Bloc-notes \xe9l\xe9gant");
  d->comment = g_strdup(
      "\xc9"
      "dite du texte");
  vorla_dentry_edit_set_dentry(dee_, d);
  vorla_desktop_entry_free(d);
  EXPECT_EQ(text_of(dee_->name_entry), "Bloc-notes \xc3\xa9l\xc3\xa9gant");
  EXPECT_EQ(text_of(dee_->comment_entry),
            "\xc3\x89"
            "dite du texte");
  VorlaDesktopEntry *edited = vorla_dentry_get_dentry(dee_);
  EXPECT_STREQ(edited->name, "Bloc-notes \xc3\xa9l\xc3\xa9gant");
  vorla_desktop_entry_free(edited);
}

// The command, the program to try and the documentation path name files,
// in the user's file-name encoding: they show as the UTF-8 text GTK 2
// takes, and the record read back names the same files again.
TEST_F(DEntryEditTest, FileNamesInTheirOwnEncodingComeBackWhole) {
  vorla_test::ScopedEnv latin1_names("G_FILENAME_ENCODING", "ISO-8859-1");
  VorlaDesktopEntry *d = g_new0(VorlaDesktopEntry, 1);
  vorla_config_make_vector("player /home/m\xfcsik/list.m3u", &d->exec_length, &d->exec);
  d->tryexec = g_strdup("/opt/m\xfcsik/player");
  d->docpath = g_strdup("m\xfcsik/index.html");
  vorla_dentry_edit_set_dentry(dee_, d);
  EXPECT_EQ(text_of(dee_->exec_entry), "player /home/m\xc3\xbcsik/list.m3u");
  EXPECT_EQ(text_of(dee_->tryexec_entry), "/opt/m\xc3\xbcsik/player");
  EXPECT_EQ(text_of(dee_->doc_entry), "m\xc3\xbcsik/index.html");
  VorlaDesktopEntry *edited = vorla_dentry_get_dentry(dee_);
  EXPECT_EQ(words(edited), words(d));
  EXPECT_EQ(edited->exec_length, 2);
  EXPECT_STREQ(edited->tryexec, d->tryexec);
  EXPECT_STREQ(edited->docpath, d->docpath);
  vorla_desktop_entry_free(edited);
  vorla_desktop_entry_free(d);
}

TEST_F(DEntryEditTest, AFileThatDoesNotLoadChangesNothing) {
  gtk_entry_set_text(GTK_ENTRY(dee_->name_entry), "kept");
  vorla_test::LogCapture log;
  vorla_dentry_edit_load_file(dee_, (home_.path() + "/missing.desktop").c_str());
  EXPECT_TRUE(log.contains("Failed to load file into VorlaDEntryEdit"));
  EXPECT_EQ(text_of(dee_->name_entry), "kept");
}

// The pages may go before the editor: their window closed while the
// application still holds the editor, which it goes on asking and
// filling. The editor's fields are still there to read and write, and
// the record read back holds nothing.
TEST_F(DEntryEditTest, TheEditorOutlivesItsPages) {
  vorla_dentry_edit_load_file(dee_, path_.c_str());
  vorla_test::close_held_window(&window_);
  process_events();
  vorla_test::LogCapture log;
  VorlaDesktopEntry *d = vorla_dentry_get_dentry(dee_);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->name, nullptr);
  EXPECT_EQ(d->icon, nullptr);
  vorla_desktop_entry_free(d);
  EXPECT_EQ(vorla_dentry_edit_get_icon(dee_), nullptr);
  g_free(vorla_dentry_edit_get_name(dee_));
  vorla_dentry_edit_clear(dee_);
  vorla_dentry_edit_load_file(dee_, path_.c_str());
  for (GtkWidget *field : {vorla_dentry_get_name_entry(dee_), vorla_dentry_get_comment_entry(dee_),
                           vorla_dentry_get_exec_entry(dee_), vorla_dentry_get_tryexec_entry(dee_),
                           vorla_dentry_get_doc_entry(dee_)})
    EXPECT_TRUE(GTK_IS_ENTRY(field));
  EXPECT_TRUE(VORLA_IS_ICON_ENTRY(vorla_dentry_get_icon_entry(dee_)));
  EXPECT_EQ(log.count(G_LOG_LEVEL_CRITICAL), 0u);
  EXPECT_EQ(log.count(G_LOG_LEVEL_WARNING), 0u);
}

TEST_F(DEntryEditTest, PagesAreLaidOutWithTheirLabels) {
  GtkWidget *basic = GTK_BIN(dee_->child1)->child;
  std::vector<std::string> labels;
  for (GtkWidget *w : vorla_test::children(basic))
    if (GTK_IS_LABEL(w)) labels.insert(labels.begin(), gtk_label_get_text(GTK_LABEL(w)));
  EXPECT_EQ(labels, (std::vector<std::string>{"Name:", "Comment:", "Command:", "Type:", "Icon:"}));
  EXPECT_EQ(gtk_entry_get_max_length(GTK_ENTRY(dee_->doc_entry)), 255);
  EXPECT_EQ(vorla_dentry_get_icon_entry(dee_), dee_->icon_entry);
  EXPECT_EQ(
      VORLA_ENTRY(vorla_icon_entry_vorla_entry(VORLA_ICON_ENTRY(dee_->icon_entry)))->history_id,
      std::string("icon"));
}

// The type's choices are shown in the user's language, but a desktop file
// names its type in the format's own words: a stored type shows as its
// translation, a translated choice reads back in the format's words, and
// any other type stays as it is.
TEST(DEntryEditLanguage, TypesShowTranslatedAndReadBackInTheFormatsWords) {
  vorla_test::ScratchHome home;
  vorla_test::SpanishLibraryTexts es(
      "msgid \"Application\"\nmsgstr \"Aplicaci\xc3\xb3n\"\n"
      "msgid \"Directory\"\nmsgstr \"Directorio\"\n");
  ASSERT_TRUE(es.ready());
  GtkObject *object = vorla_dentry_edit_new();
  g_object_ref_sink(object);
  VorlaDEntryEdit *dee = VORLA_DENTRY_EDIT(object);
  GtkWidget *type = GTK_COMBO(dee->type_combo)->entry;
  const struct {
    const char *stored, *shown;
  } rows[] = {{"Application", "Aplicaci\xc3\xb3n"}, {"Directory", "Directorio"}, {"Link", "Link"}};
  for (const auto &r : rows) {
    VorlaDesktopEntry *d = g_new0(VorlaDesktopEntry, 1);
    d->type = g_strdup(r.stored);
    vorla_dentry_edit_set_dentry(dee, d);
    vorla_desktop_entry_free(d);
    EXPECT_EQ(text_of(type), r.shown);
    gtk_entry_set_text(GTK_ENTRY(type), "");
    gtk_entry_set_text(GTK_ENTRY(type), r.shown);
    d = vorla_dentry_get_dentry(dee);
    EXPECT_STREQ(d->type, r.stored);
    vorla_desktop_entry_free(d);
  }
  vorla_test::destroy(dee->child1);
  vorla_test::destroy(dee->child2);
  gtk_object_destroy(object);
  g_object_unref(object);
}

TEST(DEntryEditNotebook, TheEditorGoesWithItsNotebook) {
  vorla_test::ScratchHome home;
  GtkWidget *notebook = gtk_notebook_new();
  g_object_ref_sink(notebook);
  GtkObject *dee = vorla_dentry_edit_new_notebook(GTK_NOTEBOOK(notebook));
  ASSERT_NE(dee, nullptr);
  EXPECT_EQ(gtk_notebook_get_n_pages(GTK_NOTEBOOK(notebook)), 2);
  EXPECT_STREQ(
      gtk_notebook_get_tab_label_text(GTK_NOTEBOOK(notebook), VORLA_DENTRY_EDIT(dee)->child2),
      "Advanced");
  bool destroyed = false;
  g_signal_connect(dee, "destroy", G_CALLBACK(+[](GtkObject *, bool *d) { *d = true; }),
                   &destroyed);
  // Nobody took the editor, so going with the notebook also frees it:
  // data set on an object is let go only when the object is freed.
  bool freed = false;
  g_object_set_data_full(
      G_OBJECT(dee), "test-freed", &freed, +[](gpointer f) { *static_cast<bool *>(f) = true; });
  gtk_widget_destroy(notebook);
  EXPECT_TRUE(destroyed);
  EXPECT_TRUE(freed);
  g_object_unref(notebook);
  vorla_test::LogCapture log;
  EXPECT_EQ(vorla_dentry_edit_new_notebook(nullptr), nullptr);
  EXPECT_TRUE(log.contains("assertion `notebook != NULL' failed."));
}

// An application may close the editor's window at the first change of a
// record being shown (the editor tied to the window's notebook): showing
// the record stops there, before the fields that went with the window.
TEST(DEntryEditNotebook, AChangeMayCloseTheEditorsWindow) {
  vorla_test::ScratchHome home;
  const std::string path = home.path() + "/e.desktop";
  vorla_test::write_file(path,
                         "[Desktop Entry]\nName=Editor\nComment=Edits\nExec=tedit %F\n"
                         "TryExec=tedit\nDocPath=tedit/index.html\nType=Application\n");
  for (const char *first_change : {"changed", "name_changed"}) {
    SCOPED_TRACE(first_change);
    GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWidget *notebook = gtk_notebook_new();
    gtk_container_add(GTK_CONTAINER(window), notebook);
    GtkObject *dee = vorla_dentry_edit_new_notebook(GTK_NOTEBOOK(notebook));
    vorla_test::show_and_wait(window);
    g_signal_connect_swapped(dee, first_change, G_CALLBACK(vorla_test::close_held_window), &window);
    vorla_test::LogCapture log;
    vorla_dentry_edit_load_file(VORLA_DENTRY_EDIT(dee), path.c_str());
    process_events();
    EXPECT_EQ(window, nullptr);
    EXPECT_EQ(log.count(G_LOG_LEVEL_CRITICAL), 0u);
    EXPECT_EQ(log.count(G_LOG_LEVEL_WARNING), 0u);
  }
}

// The same when the user edits a field whose change has a signal of its
// own after "changed": closing the window at "changed" frees the editor
// tied to the notebook, and the second signal is not sent to it.
TEST(DEntryEditNotebook, ATypedChangeMayCloseTheEditorsWindow) {
  vorla_test::ScratchHome home;
  struct Case {
    const char *second;
    GtkWidget *(*entry)(VorlaDEntryEdit *);
  };
  const Case cases[] = {
      {"name_changed", [](VorlaDEntryEdit *dee) { return dee->name_entry; }},
      {"icon_changed",
       [](VorlaDEntryEdit *dee) {
         return vorla_icon_entry_gtk_entry(VORLA_ICON_ENTRY(dee->icon_entry));
       }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.second);
    GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWidget *notebook = gtk_notebook_new();
    gtk_container_add(GTK_CONTAINER(window), notebook);
    GtkObject *dee = vorla_dentry_edit_new_notebook(GTK_NOTEBOOK(notebook));
    struct Watch {
      gpointer editor;
      bool finalized;
      int late;  // emissions on the editor after it was freed
    } watch = {dee, false, 0};
    g_object_weak_ref(
        G_OBJECT(dee), +[](gpointer w, GObject *) { static_cast<Watch *>(w)->finalized = true; },
        &watch);
    // An emission hook sees every emission of the signal, also one sent
    // to an editor that is gone and has no handlers left.
    guint signal = g_signal_lookup(c.second, vorla_dentry_edit_get_type());
    gulong hook = g_signal_add_emission_hook(
        signal, 0,
        +[](GSignalInvocationHint *, guint, const GValue *values, gpointer w) -> gboolean {
          auto *watch = static_cast<Watch *>(w);
          if (watch->finalized && g_value_peek_pointer(&values[0]) == watch->editor) ++watch->late;
          return TRUE;
        },
        &watch, nullptr);
    vorla_test::show_and_wait(window);
    GtkWidget *entry = c.entry(VORLA_DENTRY_EDIT(dee));
    g_object_ref(entry);
    g_signal_connect_swapped(dee, "changed", G_CALLBACK(vorla_test::close_held_window), &window);
    vorla_test::LogCapture log;
    gtk_entry_set_text(GTK_ENTRY(entry), "x");
    g_signal_remove_emission_hook(signal, hook);
    EXPECT_EQ(window, nullptr);
    EXPECT_TRUE(watch.finalized);
    EXPECT_EQ(watch.late, 0);
    EXPECT_EQ(log.count(G_LOG_LEVEL_CRITICAL) + log.count(G_LOG_LEVEL_WARNING), 0u);
    g_object_unref(entry);
    process_events();
  }
}

// An application that holds the editor may let it go while its pages stay
// on show: editing them afterwards, and closing their window, must not
// reach the editor that is gone.
TEST(DEntryEditNotebook, PagesLeftBehindNoLongerReachTheEditor) {
  vorla_test::ScratchHome home;
  GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWidget *notebook = gtk_notebook_new();
  gtk_container_add(GTK_CONTAINER(window), notebook);
  GtkObject *object = vorla_dentry_edit_new_notebook(GTK_NOTEBOOK(notebook));
  g_object_ref_sink(object);
  VorlaDEntryEdit *dee = VORLA_DENTRY_EDIT(object);
  GtkWidget *name = dee->name_entry, *terminal = dee->terminal_button;
  GtkWidget *icon_text = vorla_icon_entry_gtk_entry(VORLA_ICON_ENTRY(dee->icon_entry));
  vorla_test::show_and_wait(window);
  bool finalized = false;
  g_object_weak_ref(
      G_OBJECT(object), +[](gpointer f, GObject *) { *static_cast<bool *>(f) = true; }, &finalized);
  gtk_object_destroy(object);
  g_object_unref(object);
  ASSERT_TRUE(finalized);

  vorla_test::LogCapture log;
  gtk_entry_set_text(GTK_ENTRY(name), "still editable");
  gtk_button_clicked(GTK_BUTTON(terminal));
  gtk_entry_set_text(GTK_ENTRY(icon_text), "/nowhere.png");
  gtk_widget_destroy(window);
  process_events();
  EXPECT_EQ(log.count(G_LOG_LEVEL_CRITICAL), 0u);
  EXPECT_EQ(log.count(G_LOG_LEVEL_WARNING), 0u);
}

}  // namespace
