// The icon selection over real directories of image files made by the
// tests: which files it lists, the thumbnails it makes, loading with its
// progress, stopping and destruction while it loads, and the selection.

#include "vorla-icon-sel.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "test-support.h"
#include "vorla-icon-list.h"
#include "vorla-mime.h"
#include "vorlatypes.h"
#include "x-test.h"

namespace {

using vorla_test::LogCapture;
using vorla_test::ScratchHome;

// The picture is one flat opaque colour, since the tests look at names and sizes and not at
// pixels. A failed save is a fatal failure that leaves this helper alone: the test is marked
// failed, but the calling test body goes on.
void write_png(const std::string &path, int w, int h) {
  GdkPixbuf *pb = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, w, h);
  gdk_pixbuf_fill(pb, 0x336699ff);
  ASSERT_TRUE(gdk_pixbuf_save(pb, path.c_str(), "png", nullptr, NULL));
  g_object_unref(pb);
}

// Gives a test its own home directory with an empty icons folder, and a selection shown in an
// offscreen window. The destructor body runs before the members go, so the widgets are destroyed
// while the directory they read from still exists.
class IconSelection : public ::testing::Test {
 protected:
  // The library is initialised before the first widget is made. The container takes over the new
  // selection's floating reference, so gis_ is a borrowed pointer that is good for as long as the
  // window lives, unless a test takes a reference of its own.
  IconSelection() {
    vorla_type_init();
    dir_ = home_.path() + "/icons";
    mkdir(dir_.c_str(), 0755);
    window_ = gtk_offscreen_window_new();
    gis_ = VORLA_ICON_SELECTION(vorla_icon_selection_new());
    gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(gis_));
    vorla_test::show_and_wait(window_);
  }
  // A test that has destroyed the window itself sets window_ to null, or it would be destroyed
  // twice here. The events are then processed, so that work queued by the destroy runs now and not
  // in the next test.
  ~IconSelection() override {
    if (window_) gtk_widget_destroy(window_);
    vorla_test::process_events();
  }
  VorlaIconList *gil() { return VORLA_ICON_LIST(gis_->gil); }
  // Copies the paths still waiting to be loaded, in list order. A load takes files off this list
  // and makes icons of them, so pending() and captions() together show how far it has come.
  std::vector<std::string> pending() {
    std::vector<std::string> out;
    for (GList *l = gis_->file_list; l; l = l->next) out.push_back(static_cast<char *>(l->data));
    return out;
  }
  // Reads the captions of the icons already made, in the order of the icon list, which is how the
  // tests see the loading order.
  std::vector<std::string> captions() {
    std::vector<std::string> out;
    for (GList *l = gil()->icon_records; l; l = l->next)
      out.push_back(
          vorla_icon_text_item_get_text(static_cast<VorlaIconListIcon *>(l->data)->caption));
    return out;
  }
  // There is no range check: past the end g_list_nth_data gives NULL, which is then dereferenced.
  // Check the number of icons first.
  GdkImlibImage *image(int i) {
    return static_cast<VorlaIconListIcon *>(g_list_nth_data(gil()->icon_records, i))->image->image;
  }

  ScratchHome home_;
  std::string dir_;
  GtkWidget *window_ = nullptr;
  VorlaIconSelection *gis_ = nullptr;
};

TEST_F(IconSelection, ListsTheImageFilesOnly) {
  // Written in reverse order of name, so that the sorted result expected below cannot come from
  // the order of creation.
  write_png(dir_ + "/b.png", 4, 4);
  write_png(dir_ + "/a.png", 4, 4);
  write_png(dir_ + "/.hidden.png", 4, 4);
  vorla_test::write_file(dir_ + "/notes.txt", "not an image\n");
  vorla_test::write_file(dir_ + "/noext", "no extension\n");
  // A directory with an image's extension. Going by the name alone would list it, so it shows that
  // the kind of the entry counts too.
  mkdir((dir_ + "/folder.png").c_str(), 0755);
  vorla_icon_selection_add_directory(gis_, dir_.c_str());
  EXPECT_EQ(pending(), (std::vector<std::string>{dir_ + "/a.png", dir_ + "/b.png"}));
}

TEST_F(IconSelection, MergesDirectoriesInOneOrder) {
  std::string other = home_.path() + "/more";
  mkdir(other.c_str(), 0755);
  write_png(dir_ + "/b.png", 4, 4);
  write_png(other + "/a.png", 4, 4);
  write_png(other + "/c.png", 4, 4);
  // The directory that sorts last is added first: the expected order must come from the merge and
  // not from the order of the calls.
  vorla_icon_selection_add_directory(gis_, other.c_str());
  vorla_icon_selection_add_directory(gis_, dir_.c_str());
  vorla_icon_selection_add_directory(gis_, dir_.c_str());  // twice: its files twice
  vorla_icon_selection_show_icons(gis_);
  // The order is that of the full paths, not of the captions: "icons/b.png" comes before
  // "more/a.png", so both copies of b.png stand before a.png.
  EXPECT_EQ(captions(), (std::vector<std::string>{"b.png", "b.png", "a.png", "c.png"}));
  // An icon's data is the full path of its file, which tells apart icons of the same caption from
  // different directories. Index 2 is the first icon after the two copies of b.png.
  EXPECT_STREQ(static_cast<char *>(vorla_icon_list_get_icon_data(gil(), 2)),
               (other + "/a.png").c_str());
}

TEST_F(IconSelection, RefusesWhatIsNoDirectory) {
  // One good file is waiting before the bad calls, so the count of 1 below shows that they neither
  // add anything nor drop what was there.
  write_png(dir_ + "/a.png", 4, 4);
  vorla_icon_selection_add_directory(gis_, dir_.c_str());
  LogCapture log;
  vorla_icon_selection_add_directory(gis_, (dir_ + "/a.png").c_str());
  EXPECT_TRUE(log.contains("VorlaIconSelection: not a directory"));
  vorla_icon_selection_add_directory(gis_, (dir_ + "/missing").c_str());
  EXPECT_TRUE(log.contains("VorlaIconSelection: Couldn't stat directory"));
  EXPECT_EQ(pending().size(), 1u);
  vorla_icon_selection_add_directory(gis_, nullptr);
  EXPECT_TRUE(log.contains("assertion `dir != NULL' failed."));
}

TEST_F(IconSelection, MakesThumbnailsOfAtMost48Pixels) {
  // The letters in front keep the sorted order equal to the table's, so that icon i belongs to
  // cases[i]. The longer side shrinks to 48 and the other keeps the proportion: 100x50 gives 48x24
  // and 20x96 gives 10x48. 30x40 fits and is not enlarged. For 1000x10 the height would be 10 * 48
  // / 1000 = 0.48, which is held at 1, as an image cannot have zero rows.
  const struct {
    const char *name;
    int w, h, tw, th;
  } cases[] = {
      {"a-wide.png", 100, 50, 48, 24},
      {"b-small.png", 30, 40, 30, 40},
      {"c-thin.png", 1000, 10, 48, 1},
      {"d-tall.png", 20, 96, 10, 48},
  };
  for (const auto &c : cases) write_png(dir_ + "/" + c.name, c.w, c.h);
  vorla_icon_selection_add_directory(gis_, dir_.c_str());
  vorla_icon_selection_show_icons(gis_);
  // Fatal, because image(i) below may not be asked for an icon that is not there.
  ASSERT_EQ(gil()->icons, 4);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(image(i)->rgb_width, cases[i].tw) << cases[i].name;
    EXPECT_EQ(image(i)->rgb_height, cases[i].th) << cases[i].name;
  }
  EXPECT_EQ(gis_->file_list, nullptr);
}

TEST_F(IconSelection, SkipsFilesThatDoNotLoad) {
  write_png(dir_ + "/a.png", 4, 4);
  // Its name gets this file onto the list, as listing does not look at the contents; it is the
  // loading that has to turn it away without making an icon.
  vorla_test::write_file(dir_ + "/broken.png", "not really a PNG");
  vorla_icon_selection_add_directory(gis_, dir_.c_str());
  vorla_icon_selection_show_icons(gis_);
  EXPECT_EQ(captions(), (std::vector<std::string>{"a.png"}));
}

// Shared between a test and its idle callback. It lives on the test's stack, so the callback has
// to run before the test returns; it does so inside show_icons, which lets the main loop run while
// it loads.
struct Watch {
  VorlaIconSelection *gis;
  bool saw_label = false;
  int idles = 0;
  bool stop = false, destroy = false;
};

// Looks at the selection while it loads, and stops or destroys it.
gboolean during_load(gpointer data) {
  auto *w = static_cast<Watch *>(data);
  ++w->idles;
  // The returned list belongs to the caller but the widgets in it do not, so g_list_free is all
  // the cleaning up it needs.
  GList *children = gtk_container_get_children(GTK_CONTAINER(w->gis->box));
  for (GList *l = children; l; l = l->next)
    if (GTK_IS_LABEL(l->data) &&
        strcmp(gtk_label_get_text(GTK_LABEL(l->data)), "Loading Icons...") == 0)
      w->saw_label = true;
  g_list_free(children);
  if (w->stop) vorla_icon_selection_stop_loading(w->gis);
  // Destroying the toplevel may take the selection with it, so this is the last use of w->gis. The
  // label has to be looked for before it.
  if (w->destroy) gtk_widget_destroy(gtk_widget_get_toplevel(GTK_WIDGET(w->gis)));
  // FALSE removes the idle source, so one g_idle_add gives one run.
  return FALSE;
}

TEST_F(IconSelection, ShowsItsProgressWhileLoadingAndStopsWhenAsked) {
  for (const char *name : {"a.png", "b.png", "c.png", "d.png"}) write_png(dir_ + "/" + name, 8, 8);
  vorla_icon_selection_add_directory(gis_, dir_.c_str());
  Watch watch{gis_};
  watch.stop = true;
  // Queued before the load starts, since show_icons returns only when loading has ended or was
  // stopped, and the callback has to run in between.
  g_idle_add(during_load, &watch);
  vorla_icon_selection_show_icons(gis_);
  EXPECT_TRUE(watch.saw_label);
  EXPECT_EQ(gil()->icons, 1);  // stopped after the first file
  EXPECT_EQ(pending().size(), 3u);
  // A load that is stopped early must still undo its freeze of the icon list.
  EXPECT_EQ(gil()->frozen, 0);
  // The progress bar and the label are gone again.
  GList *children = gtk_container_get_children(GTK_CONTAINER(gis_->box));
  EXPECT_EQ(g_list_length(children), 1u);
  g_list_free(children);
  // A later call loads the rest.
  vorla_icon_selection_show_icons(gis_);
  // Four captions without a repeat: the second call goes on with the three files left and does not
  // load a.png again.
  EXPECT_EQ(captions(), (std::vector<std::string>{"a.png", "b.png", "c.png", "d.png"}));
}

TEST_F(IconSelection, DestroyedWhileLoadingItStopsAtOnce) {
  for (const char *name : {"a.png", "b.png", "c.png"}) write_png(dir_ + "/" + name, 8, 8);
  vorla_icon_selection_add_directory(gis_, dir_.c_str());
  bool finalized = false;
  // A weak reference tells of the selection's end without keeping it alive, as a real reference
  // would. The flag has to outlive the selection, and it does: the destroy happens inside
  // show_icons below.
  g_object_weak_ref(
      G_OBJECT(gis_), [](gpointer flag, GObject *) { *static_cast<bool *>(flag) = true; },
      &finalized);
  Watch watch{gis_};
  watch.destroy = true;
  g_idle_add(during_load, &watch);
  vorla_icon_selection_show_icons(gis_);
  EXPECT_TRUE(finalized);
  EXPECT_EQ(watch.idles, 1);
  // The callback has destroyed the window, so the fixture's destructor must not do it again. The
  // checks above are not fatal, so this line is reached even when they fail.
  window_ = nullptr;
}

// Adds a second directory while the first loads, and follows the share
// the progress bar shows from then on.
struct Growth {
  VorlaIconSelection *gis;
  std::string more;
  std::vector<double> shares;
};

// The progress bar a load shows, or NULL.
GtkProgress *progress_bar(VorlaIconSelection *gis) {
  // The bar stays owned by its box: the pointer is good only while the load that made it goes on,
  // so callers look it up afresh.
  GtkProgress *bar = nullptr;
  GList *children = gtk_container_get_children(GTK_CONTAINER(gis->box));
  for (GList *l = children; l; l = l->next)
    if (GTK_IS_PROGRESS_BAR(l->data)) bar = GTK_PROGRESS(l->data);
  g_list_free(children);
  return bar;
}

// Called at each change of the bar's value. It stores the share as a fraction between 0 and 1, not
// in percent.
void note_share(GtkAdjustment *, gpointer data) {
  auto *g = static_cast<Growth *>(data);
  g->shares.push_back(gtk_progress_get_current_percentage(progress_bar(g->gis)));
}

// Has to run while a load is going on, as there is no bar to connect to otherwise. The handler is
// connected before the directory is added, so that a change of the value made by the adding itself
// would be recorded too.
gboolean add_while_loading(gpointer data) {
  auto *g = static_cast<Growth *>(data);
  g_signal_connect(progress_bar(g->gis)->adjustment, "value_changed", G_CALLBACK(note_share), g);
  vorla_icon_selection_add_directory(g->gis, g->more.c_str());
  return FALSE;
}

TEST_F(IconSelection, FilesAddedWhileLoadingCountInItsProgress) {
  std::string more = home_.path() + "/more";
  mkdir(more.c_str(), 0755);
  for (const char *name : {"a.png", "b.png"}) write_png(dir_ + "/" + name, 8, 8);
  for (const char *name : {"c.png", "d.png", "e.png", "f.png"}) write_png(more + "/" + name, 8, 8);
  vorla_icon_selection_add_directory(gis_, dir_.c_str());
  // The four new files sort after the waiting b.png, because "icons" comes before "more", so the
  // loading order stays a to f although they are added in the middle.
  Growth growth{gis_, more, {}};
  g_idle_add(add_while_loading, &growth);
  LogCapture log;
  vorla_icon_selection_show_icons(gis_);
  // Any message logged during the load fails the test and is shown with its text.
  for (const auto &r : log.records()) ADD_FAILURE() << r.message;
  EXPECT_EQ(captions(),
            (std::vector<std::string>{"a.png", "b.png", "c.png", "d.png", "e.png", "f.png"}));
  // One image of two was done when the four more came: from then on the
  // bar shows the share of all six done before each image.
  ASSERT_EQ(growth.shares.size(), 5u);
  // With a.png done out of six the first share is 1/6, and before the last image it is 5/6. That
  // makes five values; a sixth of 6/6 is not expected.
  for (size_t i = 0; i < growth.shares.size(); ++i)
    EXPECT_NEAR(growth.shares[i], (i + 1) / 6.0, 1e-6) << i;
}

// In browse mode each icon loaded selects the first: a handler of that
// selection may clear the icons, the one just loaded among them.
struct FirstClear {
  VorlaIconSelection *gis;
  int runs = 0;
};
// Clears at the first selection and merely counts later ones. FALSE keeps the waiting files, so
// the load has something to go on with: a.png is loaded, selected and cleared away, then b.png and
// c.png are loaded and stay.
void clear_on_first_select(VorlaIconList *, gint, GdkEvent *, gpointer data) {
  auto *c = static_cast<FirstClear *>(data);
  if (c->runs++ == 0) vorla_icon_selection_clear(c->gis, FALSE);
}

TEST_F(IconSelection, ASelectHandlerMayClearTheIconsWhileTheyLoad) {
  for (const char *name : {"a.png", "b.png", "c.png"}) write_png(dir_ + "/" + name, 8, 8);
  vorla_icon_selection_add_directory(gis_, dir_.c_str());
  // Set before the load, since the selection has to happen while the icons are being added.
  vorla_icon_list_set_selection_mode(gil(), GTK_SELECTION_BROWSE);
  FirstClear clear{gis_};
  // Connected to run after the list's own handling of the signal, so the icons vanish at the end
  // of the emission, just before control goes back to the code that added the icon.
  g_signal_connect_after(gil(), "select_icon", G_CALLBACK(clear_on_first_select), &clear);
  LogCapture log;
  vorla_icon_selection_show_icons(gis_);
  for (const auto &r : log.records()) ADD_FAILURE() << r.message;
  EXPECT_EQ(captions(), (std::vector<std::string>{"b.png", "c.png"}));
  // The paths are checked beside the captions: a path attached by an index from before the clear
  // would end up on the wrong icon or on none.
  for (int i = 0; i < 2; ++i)
    EXPECT_STREQ(static_cast<char *>(vorla_icon_list_get_icon_data(gil(), i)),
                 (dir_ + "/" + captions()[i]).c_str());
}

// Listing a directory of many image files takes time by their number:
// eight times the files may cost at most 32 times the processor time (a
// walk of the sorted list for each file costs 64 times and more). The
// directory is listed twice, so that the second listing's files go
// between the first's; the list holds every file twice, in order.
TEST_F(IconSelection, ListingManyFilesGrowsWithTheirNumber) {
  auto make_dir = [this](int n) {
    std::string dir = home_.path() + "/many-" + std::to_string(n);
    mkdir(dir.c_str(), 0755);
    std::vector<std::string> paths;
    for (int i = 0; i < n; ++i) {
      // 7919 has no factor in common with 2000 or 16000, so i * 7919 % n gives each number below n
      // once, in mixed order: for n = 2000 it starts 0, 1919, 1838. The largest product, 15999 *
      // 7919, still fits an int.
      paths.push_back(dir + "/icon-" + std::to_string(i * 7919 % n) + ".png");
      // Empty files will do, because this test lists them and does not load them.
      vorla_test::write_file(paths.back(), "");
    }
    // Plain byte order of the whole path, so "icon-10.png" comes before "icon-2.png". The listing
    // has to agree with it.
    std::sort(paths.begin(), paths.end());
    return std::make_pair(dir, paths);
  };
  const auto small = make_dir(2000), large = make_dir(16000);
  auto run = [&](int n) {
    // Any size other than 2000 gets the large directory, so run fits just the two sizes made
    // above.
    const auto &made = n == 2000 ? small : large;
    double start = vorla_test::thread_cpu_seconds();
    for (int twice = 0; twice < 2; ++twice)
      vorla_icon_selection_add_directory(gis_, made.first.c_str());
    // The clock stops before the expected list is built and compared, which would otherwise count
    // as listing time.
    double took = vorla_test::thread_cpu_seconds() - start;
    std::vector<std::string> expected;
    for (const std::string &path : made.second) expected.insert(expected.end(), 2, path);
    EXPECT_EQ(pending(), expected);
    // Empties the waiting list, so that another run starts from nothing. Files left over would
    // break its comparison and add to its time.
    vorla_icon_selection_clear(gis_, TRUE);
    return took;
  };
  double ratio = vorla_test::cost_ratio(run, 2000, 16000);
  // Sorting costs about n log n, so eight times the files should cost near 8 * 14 / 11, or 10
  // times as much; the limit leaves room for noise above that.
  EXPECT_LE(ratio, 32.0) << "16000 files cost " << ratio << " times as much as 2000";
}

TEST_F(IconSelection, ClearKeepsOrDropsTheWaitingFiles) {
  for (const char *name : {"a.png", "b.png"}) write_png(dir_ + "/" + name, 8, 8);
  vorla_icon_selection_add_directory(gis_, dir_.c_str());
  vorla_icon_selection_show_icons(gis_);
  // The same files again, this time left waiting, so that there are two icons and two waiting
  // files to tell the two kinds of clear apart.
  vorla_icon_selection_add_directory(gis_, dir_.c_str());
  vorla_icon_selection_clear(gis_, FALSE);
  EXPECT_EQ(gil()->icons, 0);
  EXPECT_EQ(pending().size(), 2u);
  vorla_icon_selection_clear(gis_, TRUE);
  EXPECT_EQ(pending().size(), 0u);
}

TEST_F(IconSelection, TellsAndSelectsIconsByTheirFileNames) {
  for (const char *name : {"a.png", "b.png", "c.png"}) write_png(dir_ + "/" + name, 8, 8);
  vorla_icon_selection_add_directory(gis_, dir_.c_str());
  vorla_icon_selection_show_icons(gis_);
  EXPECT_EQ(vorla_icon_selection_get_icon(gis_, TRUE), nullptr);
  vorla_icon_selection_select_icon(gis_, "b.png");
  // TRUE asks for the full path and FALSE for the base name. Selecting goes by base name.
  EXPECT_STREQ(vorla_icon_selection_get_icon(gis_, TRUE), (dir_ + "/b.png").c_str());
  EXPECT_STREQ(vorla_icon_selection_get_icon(gis_, FALSE), "b.png");
  // A full path is no base name: nothing changes.
  vorla_icon_selection_select_icon(gis_, (dir_ + "/c.png").c_str());
  EXPECT_STREQ(vorla_icon_selection_get_icon(gis_, FALSE), "b.png");
}

TEST_F(IconSelection, DefaultsAreTheLibrarysImages) {
  char *pixmaps = g_build_filename(g_getenv("VORLA_DATADIR"), "pixmaps", nullptr);
  GDir *d = g_dir_open(pixmaps, 0, nullptr);
  ASSERT_NE(d, nullptr);
  // Every image file of the folder, whatever its format.
  int images = 0;
  while (const char *name = g_dir_read_name(d)) {
    const char *type = vorla_mime_type(name);
    // The type may be NULL for an unknown extension, so it is tested before its prefix. Hidden
    // files are left out, as the listing leaves them out.
    if (name[0] != '.' && type && g_str_has_prefix(type, "image/")) ++images;
  }
  g_dir_close(d);
  g_free(pixmaps);
  // Without this an empty folder would pass, with 0 icons equal to 0 images.
  ASSERT_GT(images, 0);
  vorla_icon_selection_add_defaults(gis_);
  vorla_icon_selection_show_icons(gis_);
  // Equal counts also mean that each of these images loads, since a file that fails to load gives
  // no icon.
  EXPECT_EQ(gil()->icons, images);
}

// An application may hold the selection past its window (a chooser that
// goes on after the user closed it): its box, its icon list and the files
// waiting went with the destroy, and every call then does nothing, returns
// nothing and says nothing. A second destroy is one of those calls.
TEST_F(IconSelection, ADestroyedSelectionStillHeldTakesEveryCall) {
  for (const char *name : {"a.png", "b.png"}) write_png(dir_ + "/" + name, 8, 8);
  const std::string dir = dir_;
  const struct {
    const char *name;
    std::function<void(VorlaIconSelection *)> call;
  } calls[] = {
      {"add_directory",
       [&](VorlaIconSelection *g) { vorla_icon_selection_add_directory(g, dir.c_str()); }},
      {"add_defaults", [](VorlaIconSelection *g) { vorla_icon_selection_add_defaults(g); }},
      {"show_icons", [](VorlaIconSelection *g) { vorla_icon_selection_show_icons(g); }},
      {"stop_loading", [](VorlaIconSelection *g) { vorla_icon_selection_stop_loading(g); }},
      {"clear keeping", [](VorlaIconSelection *g) { vorla_icon_selection_clear(g, FALSE); }},
      {"clear dropping", [](VorlaIconSelection *g) { vorla_icon_selection_clear(g, TRUE); }},
      {"get_icon path",
       [](VorlaIconSelection *g) { EXPECT_EQ(vorla_icon_selection_get_icon(g, TRUE), nullptr); }},
      {"get_icon name",
       [](VorlaIconSelection *g) { EXPECT_EQ(vorla_icon_selection_get_icon(g, FALSE), nullptr); }},
      {"select_icon", [](VorlaIconSelection *g) { vorla_icon_selection_select_icon(g, "b.png"); }},
      {"destroy again", [](VorlaIconSelection *g) { gtk_object_destroy(GTK_OBJECT(g)); }},
  };
  // Each call gets a fresh selection, so that what one call does to a destroyed selection cannot
  // hide what the next one does.
  for (const auto &c : calls) {
    SCOPED_TRACE(c.name);
    GtkWidget *window = gtk_offscreen_window_new();
    auto *gis = VORLA_ICON_SELECTION(vorla_icon_selection_new());
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(gis));
    vorla_test::show_and_wait(window);
    vorla_icon_selection_add_directory(gis, dir.c_str());
    vorla_icon_selection_show_icons(gis);
    // An icon is selected before the destroy; otherwise the get_icon rows would get their NULL
    // even from a living selection.
    vorla_icon_selection_select_icon(gis, "a.png");
    vorla_icon_selection_add_directory(gis, dir.c_str());  // files waiting
    // This reference keeps the memory valid after the window is gone: the destroy takes the
    // selection apart but cannot free it until the unref at the end.
    g_object_ref(gis);
    gtk_widget_destroy(window);
    vorla_test::process_events();
    {
      LogCapture log;
      // Made twice, so that the first call may not leave something behind on which the second one
      // trips.
      c.call(gis);
      c.call(gis);
      // Still inside the capture, so that messages from work the calls queued for the main loop
      // count as well.
      vorla_test::process_events();
      for (const auto &r : log.records()) ADD_FAILURE() << r.message;
    }
    // For the add rows this also shows that no file was queued on a selection that has no list to
    // show it in.
    EXPECT_EQ(gis->file_list, nullptr);
    g_object_unref(gis);
  }
}

TEST_F(IconSelection, ChecksItsArguments) {
  LogCapture log;
  // A live widget of the wrong type gets past the NULL check and reaches the type check. The plain
  // cast is used because the VORLA_ICON_SELECTION macro could log a complaint of its own.
  vorla_icon_selection_clear(reinterpret_cast<VorlaIconSelection *>(window_), TRUE);
  EXPECT_TRUE(log.contains("assertion `VORLA_IS_ICON_SELECTION(gis)' failed."));
  vorla_icon_selection_stop_loading(nullptr);
  EXPECT_TRUE(log.contains("assertion `gis != NULL' failed."));
  vorla_icon_selection_select_icon(gis_, nullptr);
  EXPECT_TRUE(log.contains("assertion `filename != NULL' failed."));
}

}  // namespace
