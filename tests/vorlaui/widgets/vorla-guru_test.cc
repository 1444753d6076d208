// The wizard's page order, the states of its Back, Next and Finish
// buttons, its two signals, and the wizard inside a dialog.

#include "vorla-guru.h"

#include <gdk/gdkkeysyms.h>

#include <gtest/gtest.h>

#include "dialog-test.h"
#include "vorla-dialog.h"
#include "x-test.h"

using vorla_test::children;
using vorla_test::LogCapture;
using vorla_test::process_events;

namespace {

void count(GtkWidget *, int *n) { ++*n; }

// The button row in the order it lays its buttons out.
std::vector<GtkWidget *> row_of(GtkWidget *box) {
  std::vector<GtkWidget *> out;
  for (GList *l = GTK_BOX(box)->children; l; l = l->next)
    out.push_back(static_cast<GtkBoxChild *>(l->data)->widget);
  return out;
}

bool shows(GtkWidget *w) { return GTK_WIDGET_VISIBLE(w) && w->parent; }

bool has_label_text(GtkWidget *w, const char *text) {
  if (GTK_IS_LABEL(w)) return strcmp(gtk_label_get_text(GTK_LABEL(w)), text) == 0;
  if (!GTK_IS_CONTAINER(w)) return false;
  for (GtkWidget *c : children(w))
    if (has_label_text(c, text)) return true;
  return false;
}

class GuruTest : public vorla_test::WidgetTest {
 protected:
  void TearDown() override {
    if (window_) gtk_widget_destroy(window_);
    WidgetTest::TearDown();
  }
  VorlaGuru *standalone(const char *name = "Set-up") {
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWidget *guru = vorla_guru_new(name, nullptr, nullptr);
    gtk_container_add(GTK_CONTAINER(window_), guru);
    g_signal_connect(guru, "finished", G_CALLBACK(count), &finished_);
    g_signal_connect(guru, "cancelled", G_CALLBACK(count), &cancelled_);
    return VORLA_GURU(guru);
  }
  static GtkWidget *page(const char *text) { return gtk_label_new(text); }

  GtkWidget *window_ = nullptr;
  int finished_ = 0, cancelled_ = 0;
};

TEST_F(GuruTest, NoPageBeforeTheFirstIsAppended) {
  VorlaGuru *guru = standalone();
  EXPECT_EQ(vorla_guru_current_page(guru), nullptr);
  // Next without a page is refused and changes nothing.
  LogCapture log;
  gtk_button_clicked(GTK_BUTTON(guru->next));
  EXPECT_EQ(log.count(G_LOG_LEVEL_CRITICAL), 1u);
  EXPECT_EQ(finished_, 0);
}

TEST_F(GuruTest, SinglePageShowsFinishWithoutBack) {
  VorlaGuru *guru = standalone();
  GtkWidget *first = page("one");
  vorla_guru_append_page(guru, "Welcome", first);
  EXPECT_EQ(vorla_guru_current_page(guru), first);
  EXPECT_TRUE(shows(first));
  EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(guru->page_title)), "Welcome");
  EXPECT_STREQ(gtk_widget_get_name(guru->page_title), "PageTitle");
  EXPECT_FALSE(GTK_WIDGET_VISIBLE(guru->back));
  EXPECT_TRUE(shows(guru->finish));
  EXPECT_FALSE(GTK_WIDGET_VISIBLE(guru->next));
}

TEST_F(GuruTest, PagesFollowInOrderWithNextAndBack) {
  VorlaGuru *guru = standalone();
  GtkWidget *pages[] = {page("one"), page("two"), page("three")};
  vorla_guru_append_page(guru, "First", pages[0]);
  vorla_guru_append_page(guru, "Second", pages[1]);
  vorla_guru_append_page(guru, "Third", pages[2]);
  // Still on the first page, now with Next instead of Finish.
  EXPECT_EQ(vorla_guru_current_page(guru), pages[0]);
  EXPECT_TRUE(shows(guru->next));
  EXPECT_FALSE(GTK_WIDGET_VISIBLE(guru->finish));
  EXPECT_FALSE(GTK_WIDGET_VISIBLE(guru->back));

  gtk_button_clicked(GTK_BUTTON(guru->next));
  EXPECT_EQ(vorla_guru_current_page(guru), pages[1]);
  EXPECT_EQ(pages[0]->parent, nullptr);  // taken out, kept by the guru
  EXPECT_TRUE(shows(guru->back));
  EXPECT_TRUE(shows(guru->next));
  EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(guru->page_title)), "Second");

  gtk_button_clicked(GTK_BUTTON(guru->next));
  EXPECT_EQ(vorla_guru_current_page(guru), pages[2]);
  EXPECT_TRUE(shows(guru->finish));
  EXPECT_FALSE(GTK_WIDGET_VISIBLE(guru->next));
  // Cancel, Back, Next, then Finish in the fourth place.
  std::vector<GtkWidget *> row = row_of(guru->buttonbox);
  ASSERT_EQ(row.size(), 4u);
  EXPECT_EQ(row[1], guru->back);
  EXPECT_EQ(row[2], guru->next);
  EXPECT_EQ(row[3], guru->finish);

  gtk_button_clicked(GTK_BUTTON(guru->back));
  gtk_button_clicked(GTK_BUTTON(guru->back));
  EXPECT_EQ(vorla_guru_current_page(guru), pages[0]);
  EXPECT_FALSE(GTK_WIDGET_VISIBLE(guru->back));
  EXPECT_EQ(finished_, 0);
}

TEST_F(GuruTest, ShowingTheWholeWindowKeepsTheButtonsTheGuruHid) {
  VorlaGuru *guru = standalone();
  vorla_guru_append_page(guru, "First", page("one"));
  vorla_guru_append_page(guru, "Second", page("two"));
  gtk_widget_show_all(window_);
  EXPECT_FALSE(GTK_WIDGET_VISIBLE(guru->back));
  EXPECT_FALSE(GTK_WIDGET_VISIBLE(guru->finish));
  EXPECT_TRUE(GTK_WIDGET_VISIBLE(guru->next));
  gtk_button_clicked(GTK_BUTTON(guru->next));
  EXPECT_TRUE(GTK_WIDGET_VISIBLE(guru->back));
  EXPECT_TRUE(GTK_WIDGET_VISIBLE(guru->finish));
}

TEST_F(GuruTest, FinishOnTheLastPageEmitsFinishedAndStays) {
  VorlaGuru *guru = standalone();
  GtkWidget *last = page("only");
  vorla_guru_append_page(guru, "Only", last);
  gtk_button_clicked(GTK_BUTTON(guru->finish));
  gtk_button_clicked(GTK_BUTTON(guru->finish));
  EXPECT_EQ(finished_, 2);
  EXPECT_EQ(vorla_guru_current_page(guru), last);
  EXPECT_EQ(cancelled_, 0);
}

TEST_F(GuruTest, CancelEmitsCancelled) {
  VorlaGuru *guru = standalone();
  vorla_guru_append_page(guru, "Only", page("only"));
  GtkWidget *cancel = row_of(guru->buttonbox)[0];
  gtk_button_clicked(GTK_BUTTON(cancel));
  EXPECT_EQ(cancelled_, 1);
  EXPECT_EQ(finished_, 0);
}

TEST_F(GuruTest, NextSensitivityCoversFinishButNotBack) {
  VorlaGuru *guru = standalone();
  vorla_guru_next_set_sensitive(guru, FALSE);
  EXPECT_FALSE(GTK_WIDGET_SENSITIVE(guru->next));
  EXPECT_FALSE(GTK_WIDGET_SENSITIVE(guru->finish));
  EXPECT_TRUE(GTK_WIDGET_SENSITIVE(guru->back));
  vorla_guru_back_set_sensitive(guru, FALSE);
  EXPECT_FALSE(GTK_WIDGET_SENSITIVE(guru->back));
}

TEST_F(GuruTest, ShownWidgetIsRefusedAsAPage) {
  VorlaGuru *guru = standalone();
  GtkWidget *shown = page("shown");
  g_object_ref_sink(shown);
  gtk_widget_show(shown);
  LogCapture log;
  vorla_guru_append_page(guru, "Shown", shown);
  EXPECT_TRUE(log.contains("assertion `!GTK_WIDGET_VISIBLE(widget)' failed."));
  EXPECT_EQ(guru->pages, nullptr);
  GtkWidget *refused = GTK_WIDGET(g_object_ref_sink(page("x")));
  vorla_guru_append_page(guru, nullptr, refused);
  EXPECT_TRUE(log.contains("assertion `name != NULL' failed."));
  vorla_guru_append_page(nullptr, "x", refused);
  EXPECT_TRUE(log.contains("assertion `guru != NULL' failed."));
  g_object_unref(refused);
  g_object_unref(shown);
}

TEST_F(GuruTest, NameStandsAboveTheButtonRow) {
  VorlaGuru *guru = standalone("Printer set-up");
  EXPECT_TRUE(has_label_text(GTK_WIDGET(guru), "Printer set-up"));
  EXPECT_FALSE(guru->has_dialog);
}

// The guru shows what it builds, as it shows its buttons and pages: a
// caller that shows the guru alone sees the name too.
TEST_F(GuruTest, TheNameLineShowsWithTheGuruAlone) {
  VorlaGuru *guru = standalone("Printer set-up");
  vorla_guru_append_page(guru, "First", page("one"));
  gtk_widget_show(GTK_WIDGET(guru));
  gtk_widget_show(window_);
  GtkWidget *name = nullptr;
  for (GtkWidget *c : children(GTK_WIDGET(guru)))
    if (GTK_IS_HBOX(c) && has_label_text(c, "Printer set-up")) name = c;
  ASSERT_NE(name, nullptr);
  EXPECT_TRUE(GTK_WIDGET_VISIBLE(name));
  for (GtkWidget *c : children(name)) EXPECT_TRUE(GTK_WIDGET_VISIBLE(c));
  EXPECT_TRUE(GTK_WIDGET_MAPPED(name));
}

// The guru's name and the page names come from callers and catalogues in
// the locale's encoding (here Latin-1, which the C locale cannot name);
// GTK 2 shows only UTF-8, so both show converted.
TEST_F(GuruTest, NamesInTheLocalesEncodingAreShown) {
  VorlaGuru *guru = standalone("Drucker einrichten f\xfcr alle");
  vorla_guru_append_page(guru,
                         "Gr\xfc\xdf"
                         "e",
                         page("one"));
  EXPECT_TRUE(has_label_text(GTK_WIDGET(guru), "Drucker einrichten f\xc3\xbcr alle"));
  EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(guru->page_title)),
               "Gr\xc3\xbc\xc3\x9f"
               "e");
}

TEST_F(GuruTest, GraphicStandsBesideThePages) {
  window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWidget *graphic = gtk_label_new("[picture]");
  VorlaGuru *guru = VORLA_GURU(vorla_guru_new(nullptr, graphic, nullptr));
  gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(guru));
  GtkWidget *frame = graphic->parent;
  ASSERT_TRUE(GTK_IS_FRAME(frame));
  EXPECT_EQ(gtk_frame_get_shadow_type(GTK_FRAME(frame)), GTK_SHADOW_IN);
  EXPECT_EQ(frame->parent, guru->page_box->parent);
  EXPECT_EQ(frame->parent->parent, GTK_WIDGET(guru));
}

class GuruInDialogTest : public GuruTest {
 protected:
  void SetUp() override {
    GuruTest::SetUp();
    dialog_ = vorla_dialog_new("Assistant", "Button_Help", NULL);
    window_ = dialog_;
    guru_ = VORLA_GURU(vorla_guru_new("Hidden name", nullptr, VORLA_DIALOG(dialog_)));
    g_signal_connect(guru_, "cancelled", G_CALLBACK(count), &cancelled_);
    vorla_guru_append_page(guru_, "First", page("one"));
    vorla_guru_append_page(guru_, "Second", page("two"));
  }
  GtkWidget *dialog_ = nullptr;
  VorlaGuru *guru_ = nullptr;
};

TEST_F(GuruInDialogTest, SharesTheDialogsRowAndHidesTheName) {
  EXPECT_TRUE(guru_->has_dialog);
  EXPECT_EQ(guru_->buttonbox, VORLA_DIALOG(dialog_)->action_area);
  std::vector<GtkWidget *> row = row_of(guru_->buttonbox);
  // The dialog's Help, then Cancel and Back; Finish went to the fourth
  // place when the first page was also the last, before Next.
  ASSERT_EQ(row.size(), 5u);
  EXPECT_EQ(row[0], vorla_test::nth_button(dialog_, 0));
  EXPECT_EQ(row[2], guru_->back);
  EXPECT_EQ(row[3], guru_->finish);
  EXPECT_EQ(row[4], guru_->next);
  EXPECT_FALSE(GTK_WIDGET_VISIBLE(guru_->finish));
  EXPECT_FALSE(has_label_text(dialog_, "Hidden name"));
  EXPECT_EQ(guru_->page_box->parent, VORLA_DIALOG(dialog_)->vbox);
}

// However many buttons the dialog brings, the wizard's own stand after
// them as Back and then Next, and on the last page Finish takes Next's
// place beside Back.
TEST_F(GuruTest, FinishTakesNextsPlaceBesideBackInADialogOfAnyButtons) {
  struct Row {
    const char *first, *second, *third;
  };
  for (const Row &r :
       {Row{"Button_Help", nullptr, nullptr}, Row{"Button_Help", "Button_Apply", nullptr},
        Row{"Button_Help", "Button_Apply", "Button_Close"}}) {
    GtkWidget *dialog = vorla_dialog_new("Assistant", r.first, r.second, r.third, NULL);
    auto *guru = VORLA_GURU(vorla_guru_new(nullptr, nullptr, VORLA_DIALOG(dialog)));
    vorla_guru_append_page(guru, "First", page("one"));
    vorla_guru_append_page(guru, "Second", page("two"));
    vorla_guru_append_page(guru, "Third", page("three"));
    // The wizard's buttons on show, in the order the row lays them out.
    auto shown_order = [&] {
      std::vector<GtkWidget *> out;
      for (GtkWidget *w : row_of(guru->buttonbox))
        if (GTK_WIDGET_VISIBLE(w) && (w == guru->back || w == guru->next || w == guru->finish))
          out.push_back(w);
      return out;
    };
    gtk_button_clicked(GTK_BUTTON(guru->next));
    EXPECT_EQ(shown_order(), (std::vector<GtkWidget *>{guru->back, guru->next})) << r.second;
    gtk_button_clicked(GTK_BUTTON(guru->next));
    EXPECT_EQ(shown_order(), (std::vector<GtkWidget *>{guru->back, guru->finish})) << r.second;
    // On the screen too: Finish stands to the right of Back.
    vorla_test::show_and_wait(dialog);
    EXPECT_LT(guru->back->allocation.x, guru->finish->allocation.x) << r.second;
    gtk_widget_destroy(dialog);
  }
}

TEST_F(GuruInDialogTest, CloseRequestCancelsAndKeepsTheDialogOpen) {
  vorla_test::show_and_wait(dialog_);
  // Escape, delivered to the dialog as GTK delivers a key press (without
  // moving the pointer there, which would take the focus from the windows
  // of other tests on the server).
  GdkEvent *escape = gdk_event_new(GDK_KEY_PRESS);
  escape->key.window = GDK_WINDOW(g_object_ref(dialog_->window));
  escape->key.keyval = GDK_Escape;
  escape->key.send_event = TRUE;
  escape->key.time = GDK_CURRENT_TIME;
  gtk_main_do_event(escape);
  gdk_event_free(escape);
  EXPECT_EQ(cancelled_, 1);
  vorla_dialog_close(VORLA_DIALOG(dialog_));
  EXPECT_EQ(cancelled_, 2);
  EXPECT_TRUE(GTK_WIDGET_VISIBLE(dialog_));
}

// The application decides what a cancel means: a "cancelled" handler that
// closes the host dialog, however the cancel came, closes it, and is not
// asked again by that close.
TEST_F(GuruInDialogTest, ACancelHandlerMayCloseTheDialog) {
  struct Case {
    const char *how;
    void (*cancel)(VorlaGuru *, GtkWidget *);
  };
  const Case cases[] = {
      {"Cancel button",
       [](VorlaGuru *guru, GtkWidget *) {
         gtk_button_clicked(GTK_BUTTON(row_of(guru->buttonbox)[1]));
       }},
      {"close request",
       [](VorlaGuru *, GtkWidget *dialog) { vorla_dialog_close(VORLA_DIALOG(dialog)); }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.how);
    if (!dialog_) {
      dialog_ = window_ = vorla_dialog_new("Assistant", "Button_Help", NULL);
      guru_ = VORLA_GURU(vorla_guru_new("Hidden name", nullptr, VORLA_DIALOG(dialog_)));
      vorla_guru_append_page(guru_, "First", page("one"));
    }
    vorla_test::show_and_wait(dialog_);
    g_object_add_weak_pointer(G_OBJECT(dialog_), reinterpret_cast<gpointer *>(&dialog_));
    struct Closer {
      GtkWidget *dialog;
      int asked;
    } closer = {dialog_, 0};
    g_signal_connect(guru_, "cancelled", G_CALLBACK(+[](VorlaGuru *, Closer *c) {
                       // Bounded, so that a close that asks again cannot
                       // go on for ever.
                       if (++c->asked < 5) vorla_dialog_close(VORLA_DIALOG(c->dialog));
                     }),
                     &closer);
    c.cancel(guru_, dialog_);
    EXPECT_EQ(closer.asked, 1);
    EXPECT_EQ(dialog_, nullptr);
    if (dialog_) gtk_widget_destroy(dialog_);
    dialog_ = window_ = nullptr;
  }
}

// A caller may hold a wizard past its destroy, which takes its pages and
// buttons with it: the calls then do nothing, a page given then is let go
// as the wizard's pages were, and a second destroy is harmless.
TEST_F(GuruTest, AWizardHeldPastItsDestroyTakesEveryCall) {
  VorlaGuru *guru = standalone();
  vorla_guru_append_page(guru, "One", page("first"));
  vorla_guru_append_page(guru, "Two", page("second"));
  vorla_test::show_and_wait(window_);
  g_object_ref(guru);
  gtk_widget_destroy(window_);
  window_ = nullptr;
  process_events();
  LogCapture log;
  vorla_guru_next_set_sensitive(guru, FALSE);
  vorla_guru_back_set_sensitive(guru, FALSE);
  GtkWidget *late = page("late");
  g_object_add_weak_pointer(G_OBJECT(late), reinterpret_cast<gpointer *>(&late));
  vorla_guru_append_page(guru, "Late", late);
  EXPECT_EQ(late, nullptr);
  EXPECT_EQ(vorla_guru_current_page(guru), nullptr);
  gtk_widget_destroy(GTK_WIDGET(guru));
  EXPECT_TRUE(log.records().empty());
  g_object_unref(guru);
}

TEST_F(GuruInDialogTest, ButtonsLeftInTheDialogForgetADestroyedGuru) {
  GtkWidget *next = guru_->next, *back = guru_->back;
  gtk_widget_destroy(GTK_WIDGET(guru_));
  LogCapture log;
  gtk_button_clicked(GTK_BUTTON(next));
  gtk_button_clicked(GTK_BUTTON(back));
  // Without the guru's handler the close goes ahead.
  g_object_add_weak_pointer(G_OBJECT(dialog_), reinterpret_cast<gpointer *>(&window_));
  vorla_dialog_close(VORLA_DIALOG(dialog_));
  EXPECT_EQ(window_, nullptr);
  EXPECT_TRUE(log.records().empty());
  EXPECT_EQ(cancelled_, 0);
}

// A wizard made by type alone (as an interface builder makes it) has its
// buttons without a row: shown and destroyed, it lets go of the buttons
// it holds, without a complaint.
TEST_F(GuruTest, WizardMadeByTypeAloneGoesWithItsButtons) {
  LogCapture log;
  GtkWidget *guru = gtk_widget_new(vorla_guru_get_type(), nullptr);
  GtkWidget *finish = VORLA_GURU(guru)->finish, *next = VORLA_GURU(guru)->next;
  g_object_add_weak_pointer(G_OBJECT(finish), reinterpret_cast<gpointer *>(&finish));
  g_object_add_weak_pointer(G_OBJECT(next), reinterpret_cast<gpointer *>(&next));
  window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_container_add(GTK_CONTAINER(window_), guru);
  vorla_test::show_and_wait(window_);
  EXPECT_NE(finish, nullptr);
  gtk_widget_destroy(window_);
  window_ = nullptr;
  EXPECT_EQ(finish, nullptr);
  EXPECT_EQ(next, nullptr);
  EXPECT_TRUE(log.records().empty()) << log.records()[0].message;
}

}  // namespace

// Back and the page box are the application's to destroy too: the wizard
// forgets them, and its own destroy reaches neither, whether it was made
// by vorla_guru_new or by type alone.
TEST_F(GuruTest, APartTheApplicationDestroyedFirstIsForgotten) {
  enum Part { kBack, kPageBox };
  for (bool by_type : {false, true})
    for (Part part : {kBack, kPageBox}) {
      SCOPED_TRACE(testing::Message() << (by_type ? "by type " : "new ") << part);
      LogCapture log;
      VorlaGuru *guru =
          by_type ? VORLA_GURU(gtk_widget_new(vorla_guru_get_type(), nullptr)) : standalone();
      if (by_type) {
        window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
        gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(guru));
      }
      vorla_test::show_and_wait(window_);
      GtkWidget **field = part == kBack ? &guru->back : &guru->page_box;
      GtkWidget *widget = *field;
      // Made by type alone, the part has no parent: the application that
      // destroys it takes it first.
      if (by_type) g_object_ref_sink(widget);
      gtk_widget_destroy(widget);
      if (by_type) g_object_unref(widget);
      EXPECT_EQ(*field, nullptr);
      gtk_widget_destroy(window_);
      window_ = nullptr;
      process_events();
      EXPECT_TRUE(log.records().empty()) << log.records()[0].message;
    }
}
