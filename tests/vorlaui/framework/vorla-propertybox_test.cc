// The property box: its buttons as the preferences say, changed pages
// applied in order with real clicks, Help, and a box without pages.

#include "vorla-propertybox.h"

#include <gtest/gtest.h>

#include <vector>

#include "dialog-test.h"
#include "vorla-preferences.h"
#include "x-pointer.h"

using vorla_test::click;
using vorla_test::LogCapture;
using vorla_test::nth_button;
using vorla_test::process_events;
using vorla_test::wait_drawn;

namespace {

class PropertyBoxTest : public vorla_test::WidgetTest {
 protected:
  void SetUp() override {
    vorla_test::WidgetTest::SetUp();
    saved_apply_ = vorla_preferences_get_property_box_apply();
  }
  void TearDown() override {
    if (box_) {
      g_object_remove_weak_pointer(G_OBJECT(box_), reinterpret_cast<gpointer *>(&box_));
      gtk_widget_destroy(GTK_WIDGET(box_));
    }
    process_events();
    vorla_preferences_set_property_box_button_apply(saved_apply_);
    vorla_test::WidgetTest::TearDown();
  }
  // A box with the given number of pages, on show, its signals recorded.
  VorlaPropertyBox *make(int pages) {
    box_ = VORLA_PROPERTY_BOX(vorla_property_box_new());
    g_object_add_weak_pointer(G_OBJECT(box_), reinterpret_cast<gpointer *>(&box_));
    for (int i = 0; i < pages; ++i) {
      gchar *name = g_strdup_printf("Page %d", i);
      GtkWidget *child = gtk_label_new(name);
      gtk_widget_show(child);
      EXPECT_EQ(vorla_property_box_append_page(box_, child, gtk_label_new(name)), i);
      g_free(name);
    }
    g_signal_connect(box_, "apply", G_CALLBACK(+[](GtkWidget *, gint page, gpointer p) {
                       static_cast<std::vector<gint> *>(p)->push_back(page);
                     }),
                     &applied_);
    g_signal_connect(box_, "help", G_CALLBACK(+[](GtkWidget *, gint page, gpointer p) {
                       static_cast<std::vector<gint> *>(p)->push_back(page);
                     }),
                     &helped_);
    gtk_widget_show(GTK_WIDGET(box_));
    EXPECT_TRUE(wait_drawn(GTK_WIDGET(box_)));
    return box_;
  }
  void change_page(int page) {
    gtk_notebook_set_current_page(GTK_NOTEBOOK(box_->notebook), page);
    vorla_property_box_changed(box_);
  }
  bool dirty(int page) {
    GtkWidget *child = gtk_notebook_get_nth_page(GTK_NOTEBOOK(box_->notebook), page);
    return g_object_get_data(G_OBJECT(child), "vorla_property_box_dirty") != nullptr;
  }
  VorlaPropertyBox *box_ = nullptr;
  std::vector<gint> applied_, helped_;
  gboolean saved_apply_ = TRUE;
};

TEST_F(PropertyBoxTest, OkApplyCloseHelpWithOkAndApplyInsensitive) {
  vorla_preferences_set_property_box_button_apply(TRUE);
  VorlaPropertyBox *box = make(1);
  GtkWidget *w = GTK_WIDGET(box);
  ASSERT_EQ(g_list_length(VORLA_DIALOG(box)->buttons), 4u);
  EXPECT_EQ(box->ok_button, nth_button(w, 0));
  EXPECT_EQ(box->apply_button, nth_button(w, 1));
  EXPECT_EQ(box->cancel_button, nth_button(w, 2));
  EXPECT_EQ(box->help_button, nth_button(w, 3));
  EXPECT_EQ(GTK_WINDOW(box)->default_widget, box->help_button);
  EXPECT_FALSE(GTK_WIDGET_SENSITIVE(box->ok_button));
  EXPECT_FALSE(GTK_WIDGET_SENSITIVE(box->apply_button));
  // An insensitive Apply cannot be pressed.
  click(box->apply_button);
  EXPECT_TRUE(applied_.empty());
}

TEST_F(PropertyBoxTest, OkAppliesTheChangedPagesInOrderAndCloses) {
  vorla_preferences_set_property_box_button_apply(TRUE);
  VorlaPropertyBox *box = make(3);
  change_page(2);
  change_page(0);
  EXPECT_TRUE(GTK_WIDGET_SENSITIVE(box->ok_button));
  EXPECT_TRUE(GTK_WIDGET_SENSITIVE(box->apply_button));
  click(box->ok_button);
  EXPECT_EQ(applied_, (std::vector<gint>{0, 2, -1}));
  EXPECT_EQ(box_, nullptr);
}

TEST_F(PropertyBoxTest, ApplyClearsTheMarksAndKeepsTheBoxOpen) {
  vorla_preferences_set_property_box_button_apply(TRUE);
  VorlaPropertyBox *box = make(3);
  change_page(1);
  EXPECT_TRUE(dirty(1));
  click(box->apply_button);
  EXPECT_EQ(applied_, (std::vector<gint>{1, -1}));
  EXPECT_FALSE(dirty(1));
  ASSERT_NE(box_, nullptr);
  EXPECT_FALSE(GTK_WIDGET_SENSITIVE(box->ok_button));
  EXPECT_FALSE(GTK_WIDGET_SENSITIVE(box->apply_button));
  // Close closes without applying.
  click(box->cancel_button);
  EXPECT_EQ(applied_.size(), 2u);
  EXPECT_EQ(box_, nullptr);
}

TEST_F(PropertyBoxTest, SetModifiedFalseUndoesTheChange) {
  VorlaPropertyBox *box = make(2);
  change_page(1);
  vorla_property_box_set_modified(box, FALSE);
  EXPECT_FALSE(dirty(1));
  EXPECT_FALSE(GTK_WIDGET_SENSITIVE(box->ok_button));
  vorla_property_box_set_state(box, 2);
  EXPECT_TRUE(dirty(1));
  EXPECT_TRUE(GTK_WIDGET_SENSITIVE(box->ok_button));
}

TEST_F(PropertyBoxTest, HelpReportsThePageOnShowAndLeavesTheBoxOpen) {
  vorla_preferences_set_property_box_button_apply(TRUE);
  VorlaPropertyBox *box = make(3);
  gtk_notebook_set_current_page(GTK_NOTEBOOK(box->notebook), 2);
  click(box->help_button);
  EXPECT_EQ(helped_, std::vector<gint>{2});
  EXPECT_NE(box_, nullptr);
}

TEST_F(PropertyBoxTest, WithoutApplyTheButtonsAreOkCancelHelp) {
  vorla_preferences_set_property_box_button_apply(FALSE);
  VorlaPropertyBox *box = make(2);
  GtkWidget *w = GTK_WIDGET(box);
  ASSERT_EQ(g_list_length(VORLA_DIALOG(box)->buttons), 3u);
  EXPECT_EQ(box->apply_button, nullptr);
  EXPECT_EQ(box->ok_button, nth_button(w, 0));
  EXPECT_EQ(box->cancel_button, nth_button(w, 1));
  EXPECT_EQ(box->help_button, nth_button(w, 2));
  click(box->help_button);
  EXPECT_EQ(helped_, std::vector<gint>{0});
  change_page(1);
  click(box->cancel_button);
  EXPECT_TRUE(applied_.empty());
  EXPECT_EQ(box_, nullptr);
}

// Pages are often filled and marked before anything is shown, and the box
// is shown whole afterwards; the change made then is not lost.
TEST_F(PropertyBoxTest, ChangeMadeBeforeTheBoxIsShownIsApplied) {
  vorla_preferences_set_property_box_button_apply(TRUE);
  box_ = VORLA_PROPERTY_BOX(vorla_property_box_new());
  g_object_add_weak_pointer(G_OBJECT(box_), reinterpret_cast<gpointer *>(&box_));
  for (const char *name : {"General", "Colours"})
    vorla_property_box_append_page(box_, gtk_label_new(name), gtk_label_new(name));
  g_signal_connect(box_, "apply", G_CALLBACK(+[](GtkWidget *, gint page, gpointer p) {
                     static_cast<std::vector<gint> *>(p)->push_back(page);
                   }),
                   &applied_);
  vorla_property_box_changed(box_);
  EXPECT_TRUE(dirty(0));
  EXPECT_TRUE(GTK_WIDGET_SENSITIVE(box_->apply_button));
  gtk_widget_show_all(GTK_WIDGET(box_));
  ASSERT_TRUE(wait_drawn(GTK_WIDGET(box_)));
  click(box_->apply_button);
  EXPECT_EQ(applied_, (std::vector<gint>{0, -1}));
}

// An "apply" handler may destroy the box, on a page or on the final -1;
// applying then stops without touching the pages or buttons that went
// with it.
TEST_F(PropertyBoxTest, ApplyHandlerMayDestroyTheBox) {
  vorla_preferences_set_property_box_button_apply(TRUE);
  for (gint last : {1, -1}) {
    for (bool ok : {true, false}) {
      VorlaPropertyBox *box = make(3);
      change_page(2);
      change_page(1);
      g_signal_connect(box, "apply", G_CALLBACK(+[](GtkWidget *w, gint page, gpointer last) {
                         if (page == GPOINTER_TO_INT(last)) gtk_widget_destroy(w);
                       }),
                       GINT_TO_POINTER(last));
      applied_.clear();
      LogCapture log;
      click(ok ? box->ok_button : box->apply_button);
      EXPECT_EQ(log.count(G_LOG_LEVEL_WARNING) + log.count(G_LOG_LEVEL_CRITICAL), 0u)
          << last << " " << ok;
      EXPECT_EQ(box_, nullptr);
      EXPECT_EQ(applied_.back(), last);
    }
  }
}

// An "apply" handler may rebuild the notebook while applying: take the
// page it was given out, or put a new page in front of it. Every page
// that was changed is still applied once, under the number it has when
// its turn comes, and no page is left marked.
TEST_F(PropertyBoxTest, ApplyHandlerMayRemoveOrAddPages) {
  vorla_preferences_set_property_box_button_apply(TRUE);
  struct Case {
    const char *what;
    void (*rebuild)(GtkNotebook *, gint page);
    std::vector<gint> numbers;
  };
  const Case cases[] = {
      {"removes the page",
       [](GtkNotebook *nb, gint page) { gtk_notebook_remove_page(nb, page); },
       {0, 0, 2, -1}},
      {"adds a page before it",
       [](GtkNotebook *nb, gint page) {
         gtk_notebook_insert_page(nb, gtk_label_new("new"), gtk_label_new("new"), page);
       },
       {0, 2, 4, -1}},
  };
  for (const Case &c : cases) {
    VorlaPropertyBox *box = make(4);
    for (int page : {3, 1, 0}) change_page(page);
    std::vector<GtkWidget *> changed;
    for (int page : {0, 1, 3})
      changed.push_back(gtk_notebook_get_nth_page(GTK_NOTEBOOK(box->notebook), page));
    struct Seen {
      const Case *c;
      std::vector<GtkWidget *> pages;
    } seen{&c, {}};
    // Connected after the recorder, so the page is the one applied.
    g_signal_connect(box, "apply", G_CALLBACK(+[](VorlaPropertyBox *b, gint page, Seen *s) {
                       if (page < 0) return;
                       GtkNotebook *nb = GTK_NOTEBOOK(b->notebook);
                       s->pages.push_back(gtk_notebook_get_nth_page(nb, page));
                       if (s->pages.size() == 1) s->c->rebuild(nb, page);
                     }),
                     &seen);
    applied_.clear();
    click(box->apply_button);
    EXPECT_EQ(applied_, c.numbers) << c.what;
    EXPECT_EQ(seen.pages, changed) << c.what;
    for (gint i = 0; i < gtk_notebook_get_n_pages(GTK_NOTEBOOK(box->notebook)); ++i)
      EXPECT_FALSE(dirty(i)) << c.what << " " << i;
    gtk_widget_destroy(GTK_WIDGET(box));
    EXPECT_EQ(box_, nullptr);
  }
}

// The handler of a later page may take out that page and one before it:
// the changed page that followed them is still applied, under its new
// number, and left unmarked.
TEST_F(PropertyBoxTest, ApplyHandlerMayRemoveItsPageAndAnEarlierOne) {
  vorla_preferences_set_property_box_button_apply(TRUE);
  VorlaPropertyBox *box = make(4);
  for (int page : {2, 1, 0}) change_page(page);
  GtkWidget *third = gtk_notebook_get_nth_page(GTK_NOTEBOOK(box->notebook), 2);
  int applies = 0;
  g_signal_connect(box, "apply", G_CALLBACK(+[](VorlaPropertyBox *b, gint page, int *n) {
                     if (page < 0 || ++*n != 2) return;
                     GtkNotebook *nb = GTK_NOTEBOOK(b->notebook);
                     gtk_notebook_remove_page(nb, page);
                     gtk_notebook_remove_page(nb, 0);
                   }),
                   &applies);
  applied_.clear();
  click(box->apply_button);
  EXPECT_EQ(applied_, (std::vector<gint>{0, 1, 0, -1}));
  EXPECT_EQ(gtk_notebook_get_nth_page(GTK_NOTEBOOK(box->notebook), 0), third);
  EXPECT_FALSE(dirty(0));
  EXPECT_FALSE(dirty(1));
  gtk_widget_destroy(GTK_WIDGET(box));
  EXPECT_EQ(box_, nullptr);
}

// A program may hold its box past the user's closing it, and its pages'
// code may still report a change or add a page. The notebook and the
// buttons went with the box: the closed box marks nothing and takes no
// page, and what was offered to it goes as it would have with the box.
TEST_F(PropertyBoxTest, ClosedBoxStillHeldMarksAndTakesNothing) {
  vorla_preferences_set_property_box_button_apply(TRUE);
  VorlaPropertyBox *box = make(2);
  g_object_ref(box);
  click(box->cancel_button);
  ASSERT_EQ(box_, nullptr);
  LogCapture log;
  vorla_property_box_changed(box);
  vorla_property_box_set_modified(box, FALSE);
  vorla_property_box_set_state(box, TRUE);
  GtkWidget *page = gtk_label_new("late");
  g_object_add_weak_pointer(G_OBJECT(page), reinterpret_cast<gpointer *>(&page));
  EXPECT_EQ(vorla_property_box_append_page(box, page, gtk_label_new("late")), -1);
  EXPECT_EQ(log.count(G_LOG_LEVEL_WARNING) + log.count(G_LOG_LEVEL_CRITICAL), 0u);
  EXPECT_EQ(page, nullptr);
  g_object_unref(box);
}

TEST_F(PropertyBoxTest, BoxWithoutPagesHasNothingToApply) {
  VorlaPropertyBox *box = make(0);
  vorla_property_box_changed(box);
  EXPECT_FALSE(GTK_WIDGET_SENSITIVE(box->ok_button));
  LogCapture log;
  gtk_widget_set_sensitive(box->ok_button, TRUE);
  click(box->ok_button);
  EXPECT_TRUE(
      log.contains("assertion `GTK_NOTEBOOK(property_box->notebook)->children != NULL' "
                   "failed."));
  EXPECT_TRUE(applied_.empty());
}

TEST_F(PropertyBoxTest, AppendPageChecksItsArguments) {
  VorlaPropertyBox *box = make(1);
  LogCapture log;
  GtkWidget *child = gtk_label_new("y");
  g_object_ref_sink(child);
  EXPECT_EQ(vorla_property_box_append_page(box, nullptr, child), -1);
  EXPECT_TRUE(log.contains("assertion `child != NULL' failed."));
  EXPECT_EQ(vorla_property_box_append_page(box, child, nullptr), -1);
  EXPECT_TRUE(log.contains("assertion `tab_label != NULL' failed."));
  g_object_unref(child);
  vorla_property_box_changed(nullptr);
  EXPECT_TRUE(log.contains("assertion `property_box != NULL' failed."));
}

// A widget that another container holds, or one of the box's own pages
// again, is refused: the notebook is left as it was and the call reports
// -1, not the number of the last page.
TEST_F(PropertyBoxTest, PageWidgetHeldElsewhereIsRefused) {
  VorlaPropertyBox *box = make(1);
  GtkWidget *holder = GTK_WIDGET(g_object_ref_sink(gtk_vbox_new(FALSE, 0)));
  GtkWidget *held = gtk_label_new("held");
  gtk_container_add(GTK_CONTAINER(holder), held);
  GtkWidget *own = gtk_notebook_get_nth_page(GTK_NOTEBOOK(box->notebook), 0);
  LogCapture log;
  for (GtkWidget *child : {held, own}) {
    GtkWidget *tab = GTK_WIDGET(g_object_ref_sink(gtk_label_new("tab")));
    EXPECT_EQ(vorla_property_box_append_page(box, child, tab), -1);
    g_object_unref(tab);
  }
  EXPECT_TRUE(log.contains("assertion `child->parent == NULL' failed."));
  EXPECT_EQ(gtk_notebook_get_n_pages(GTK_NOTEBOOK(box->notebook)), 1);
  gtk_widget_destroy(holder);
  g_object_unref(holder);
}

}  // namespace
