// An image buffer over a string the test keeps, as the readers take it.
#ifndef PAGRIX_TEST_IMAGE_BUFFER_H
#define PAGRIX_TEST_IMAGE_BUFFER_H

#include <string.h>

#include <string>

#include "pagrix-images.h"

namespace pagrix_test {

inline PagrixImageBuffer buffer_of(std::string &data, const char *name = "test.gif") {
  PagrixImageBuffer ib;
  memset(&ib, 0, sizeof ib);
  ib.file = const_cast<char *>(name);
  ib.buffer = ib.curr_pos = reinterpret_cast<guint8 *>(&data[0]);
  ib.size = guint32(data.size());
  ib.depth = 8;
  return ib;
}

}  // namespace pagrix_test

#endif
