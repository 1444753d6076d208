// Image files dragged onto the image entry's preview and the previewed
// file dragged out of it, between top-level windows with the pointer the
// X server moves.

#include <gtest/gtest.h>

#include <string>

#include "image-files.h"
#include "vorla-pixmap-entry.h"
#include "vorla-pixmap.h"
#include "vorla-uri-list.h"
#include "widget-test.h"
#include "x-drag.h"
#include "x-pointer.h"

using vorla_test::process_events;

namespace {

// Fixture with one 64 by 40 image on disk and an entry that previews it. The image's name holds a
// space and a "#" on purpose: both must be escaped in a URI, so a drag that passes the bare path
// on shows up as a wrong text or a missing file.
class PixmapEntryDragTest : public vorla_test::WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    image_ = home_.path() + "/my picture #1.png";
    ASSERT_TRUE(vorla_test::write_png(image_, 64, 40));
    pentry_ = VORLA_PIXMAP_ENTRY(vorla_pixmap_entry_new(nullptr, nullptr, TRUE));
    window_ = vorla_test::window_at(GTK_WIDGET(pentry_), 500, 300);
  }
  void TearDown() override {
    gtk_widget_destroy(window_);
    process_events();
    WidgetTest::TearDown();
  }
  std::string text() {
    // The text is copied into a string, so a later change of the entry cannot alter a value
    // already read.
    return gtk_entry_get_text(GTK_ENTRY(vorla_pixmap_entry_gtk_entry(pentry_)));
  }

  std::string image_;
  VorlaPixmapEntry *pentry_ = nullptr;
  GtkWidget *window_ = nullptr;
};

TEST_F(PixmapEntryDragTest, AnImageDroppedOnThePreviewIsTaken) {
  vorla_test::UriSource source(100, 100);
  gchar *uri = g_filename_to_uri(image_.c_str(), nullptr, nullptr);
  // A dropped URI list ends its lines with CR LF. The entry must strip that and undo the escapes
  // to arrive at the plain path compared below.
  ASSERT_TRUE(source.drag_to(pentry_->preview_sw, std::string(uri) + "\r\n"));
  g_free(uri);
  EXPECT_EQ(text(), image_);
  EXPECT_TRUE(source.succeeded());
  ASSERT_TRUE(VORLA_IS_PIXMAP(pentry_->preview));
  // The width is the image's own, so the file was really loaded and not merely named in the text.
  EXPECT_EQ(vorla_test::size_of(pentry_->preview).width, 64);
}

TEST_F(PixmapEntryDragTest, ADropWithoutLocalFilesChangesNothing) {
  vorla_test::UriSource source(100, 100);
  gtk_entry_set_text(GTK_ENTRY(vorla_pixmap_entry_gtk_entry(pentry_)), "before");
  ASSERT_TRUE(source.drag_to(pentry_->preview_sw, "http://example.invalid/a.png\r\n"));
  EXPECT_EQ(text(), "before");
  EXPECT_FALSE(source.succeeded());  // the source learns that nothing was taken
}

TEST_F(PixmapEntryDragTest, ThePreviewedFileDragsOutAsAnEscapedUri) {
  gtk_entry_set_text(GTK_ENTRY(vorla_pixmap_entry_gtk_entry(pentry_)), image_.c_str());
  process_events();
  ASSERT_TRUE(VORLA_IS_PIXMAP(pentry_->preview));
  vorla_test::UriTarget target(100, 100);
  ASSERT_TRUE(target.drag_from(pentry_->preview->parent));
  gchar *uri = g_filename_to_uri(image_.c_str(), nullptr, nullptr);
  // The URI, its line end and, as the length counts it, the NUL.
  EXPECT_EQ(target.data(), std::string(uri) + "\r\n" + std::string(1, '\0'));
  EXPECT_NE(target.data().find("%20"), std::string::npos);
  EXPECT_NE(target.data().find("%23"), std::string::npos);  // "#" would start a fragment
  g_free(uri);
  // c_str() ends at the NUL that the data counts, so the parser gets the URI and its line end. The
  // list and its strings belong to the test.
  GList *names = vorla_uri_list_extract_filenames(target.data().c_str());
  ASSERT_NE(names, nullptr);
  EXPECT_EQ(static_cast<const char *>(names->data), image_);
  vorla_uri_list_free_strings(names);
}

}  // namespace
