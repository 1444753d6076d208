// MIME types told from file names.

#include "vorla-mime.h"

#include <gtest/gtest.h>

#include "test-support.h"

namespace {

// Only the text after the last dot of the last path component decides, in either case:
// "/some/dir.png/mask.xbm" is told by "xbm", while "/dir.png/plain" has no extension. A name that
// is nothing but an extension still counts.
TEST(MimeType, TellsImagesByTheirExtension) {
  const struct {
    const char *name;
    const char *type;  // NULL for none
  } cases[] = {
      {"photo.jpg", "image/jpeg"},
      {"PHOTO.JPEG", "image/jpeg"},
      {"icon.png", "image/png"},
      {"dot.xpm", "image/x-xpixmap"},
      {"anim.gif", "image/gif"},
      {"/some/dir.png/mask.xbm", "image/x-xbitmap"},
      {"archive.tar.gz", nullptr},
      {"notes.txt", nullptr},
      {"README", nullptr},
      {"trailing.", nullptr},
      {"/dir.png/plain", nullptr},  // the directory's dot does not count
      {".png", "image/png"},
  };
  for (const auto &c : cases) {
    const char *type = vorla_mime_type(c.name);
    // A row without a type passes only on NULL, not on an empty string.
    if (c.type)
      EXPECT_STREQ(type, c.type) << c.name;
    else
      EXPECT_EQ(type, nullptr) << c.name;
  }
}

TEST(MimeType, RefusesNoName) {
  vorla_test::LogCapture log;
  EXPECT_EQ(vorla_mime_type(nullptr), nullptr);
  EXPECT_TRUE(log.contains("assertion `filename != NULL' failed."));
}

}  // namespace
