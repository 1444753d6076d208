// The GIF-to-GZF converter. A GZF file is a GIF file whose image data
// holds the colour indices compressed with zlib in place of GIF's LZW
// codes, so that the widget shows it without an outside uncompress
// command. Everything but the image data is copied as it stands; each
// image's raster is expanded once through the LZW stream and written as
// one zlib stream in sub-blocks of 254 bytes.
//
// The output is written to a temporary file beside the target and renamed
// over it only when the conversion succeeded, so a failed conversion
// leaves no half-written file under the target's name; a target that is
// the input file itself is refused.

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <string>

#include "images-private.h"
#include "pagrix-debug.h"
#include "pagrix-images.h"
#include "vorla-guard.h"

namespace {

constexpr size_t kSubBlock = 254;

bool copy(PagrixImageBuffer *ib, FILE *out, size_t n) {
  guint8 buf[256];
  while (n > 0) {
    size_t k = n < sizeof buf ? n : sizeof buf;
    if (_PagrixGifReadOK(ib, buf, int(k)) != k) return false;
    if (fwrite(buf, 1, k, out) != k) return false;
    n -= k;
  }
  return true;
}

// Sub-blocks up to and with the empty one; false when the data ends first.
bool copy_blocks(PagrixImageBuffer *ib, FILE *out) {
  for (;;) {
    guint8 count;
    if (_PagrixGifReadOK(ib, &count, 1) != 1) return false;
    fputc(count, out);
    if (count == 0) return true;
    if (!copy(ib, out, count)) return false;
  }
}

// A temporary file in the target's folder, opened for writing.
FILE *open_temp(const char *target, std::string *temp) {
  std::string t = target;
  size_t slash = t.rfind('/');
  std::string dir = slash == std::string::npos ? "" : t.substr(0, slash + 1);
  std::string base = slash == std::string::npos ? t : t.substr(slash + 1);
  *temp = dir + "." + base + ".XXXXXX";
  int fd = mkstemp(&(*temp)[0]);
  if (fd < 0) return nullptr;
  // mkstemp makes the file private; it gets the mode a new file would.
  mode_t mask = umask(0);
  umask(mask);
  fchmod(fd, 0644 & ~mask);
  FILE *f = fdopen(fd, "wb");
  if (!f) {
    close(fd);
    unlink(temp->c_str());
  }
  return f;
}

bool same_file(const char *a, const char *b) {
  struct stat sa, sb;
  return a && b && stat(a, &sa) == 0 && stat(b, &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

}  // namespace

void CopyColormap(PagrixImageBuffer *ib, FILE *out, int n) { copy(ib, out, size_t(n) * 3); }

void writeImage(guint8 *indices, FILE *out, int count, int code_size) {
  fputc(code_size, out);
  uLongf size = uLongf(0.15 * count) + uLongf(count) + 12;
  auto *dest = static_cast<Bytef *>(__wzl_malloc(size, __FILE__, __LINE__));
  if (compress(dest, &size, indices, uLong(count)) != Z_OK) {
    __PagrixWarning(nullptr, __FILE__, __LINE__, "writeImage", "Error: compress failed!\n");
    fputc(0, out);
    free(dest);
    return;
  }
  size_t pos = 0;
  while (size - pos >= kSubBlock) {
    fputc(int(kSubBlock), out);
    fwrite(dest + pos, 1, kSubBlock, out);
    pos += kSubBlock;
  }
  if (pos < size) {
    fputc(int(size - pos), out);
    fwrite(dest + pos, 1, size - pos, out);
  }
  fputc(0, out);
  free(dest);
}

int GifToGzf(PagrixImageBuffer *ib, const char *outfile) try {
  std::string temp;
  FILE *out = open_temp(outfile, &temp);
  if (!out) {
    perror(outfile);
    return 0;
  }
  auto discard = [&] {
    fclose(out);
    unlink(temp.c_str());
  };
  guint8 sig[6];
  ib->next = 0;
  ib->curr_pos = ib->buffer;
  if (_PagrixGifReadOK(ib, sig, 6) != 6 ||
      (memcmp(sig, "GIF87a", 6) != 0 && memcmp(sig, "GIF89a", 6) != 0)) {
    discard();
    return 0;
  }
  fwrite(sig[4] == '7' ? "GZF87a" : "GZF89a", 1, 6, out);
  guint8 screen[7];
  bool corrupt = _PagrixGifReadOK(ib, screen, 7) != 7;
  if (!corrupt) {
    fwrite(screen, 1, 7, out);
    if (screen[4] & 0x80) corrupt = !copy(ib, out, size_t(3) * size_t(2 << (screen[4] & 7)));
  }
  bool done = false;
  while (!done && !corrupt) {
    guint8 c;
    if (_PagrixGifReadOK(ib, &c, 1) != 1) {
      corrupt = true;
      break;
    }
    fputc(c, out);
    if (c == ';') {
      done = true;
    } else if (c == '!') {
      corrupt = !copy(ib, out, 1) || !copy_blocks(ib, out);
    } else if (c == ',') {
      guint8 d[9];
      if (_PagrixGifReadOK(ib, d, 9) != 9) {
        corrupt = true;
        break;
      }
      fwrite(d, 1, 9, out);
      if ((d[8] & 0x80) && !copy(ib, out, size_t(3) << ((d[8] & 7) + 1))) {
        corrupt = true;
        break;
      }
      int width = d[4] | d[5] << 8, height = d[6] | d[7] << 8;
      guint8 code_size;
      if (!pagrix_image_size_ok(width, height) || _PagrixGifReadOK(ib, &code_size, 1) != 1) {
        corrupt = true;
        break;
      }
      ib->next--;
      ib->curr_pos--;
      size_t expected = size_t(width) * size_t(height), size = 0;
      guint8 *indices = InflateGIFInternal(ib, expected, &size);
      if (!indices || size != expected) {
        free(indices);
        corrupt = true;
        break;
      }
      // The expansion took the raster up to its empty sub-block.
      writeImage(indices, out, int(size), code_size);
      free(indices);
    }
  }
  if (corrupt) {
    __PagrixWarning(nullptr, __FILE__, __LINE__, "GifToGzf",
                    "Error: %s is a corrupt GIF file.\n    Cannot convert to GZF format.",
                    ib->file ? ib->file : "<unknown image>");
    discard();
    return 0;
  }
  if (fflush(out) != 0 || ferror(out) || fsync(fileno(out)) != 0) {
    perror(outfile);
    discard();
    return 0;
  }
  fclose(out);
  if (rename(temp.c_str(), outfile) != 0) {
    perror(outfile);
    unlink(temp.c_str());
    return 0;
  }
  return 1;
} catch (...) {
  return vorla::caught(__func__, 0);
}

int PagrixGIFtoGZF(const char *infile, unsigned char *buf, int size, const char *outfile) {
  if (!outfile) return 0;
  PagrixImageBuffer local;
  PagrixImageBuffer *ib;
  if (size == 0) {
    if (!infile) return 0;
    // The input is never replaced by its own conversion.
    if (same_file(infile, outfile)) {
      __PagrixWarning(nullptr, __FILE__, __LINE__, "PagrixGIFtoGZF",
                      "Error: %s is the input file.\n    Cannot convert to GZF format.", outfile);
      return 0;
    }
    ib = _PagrixImageFileToBuffer(infile);
    if (!ib) return 0;
  } else {
    if (!buf || size < 0) return 0;
    memset(&local, 0, sizeof local);
    local.file = const_cast<char *>("<internally buffered image>");
    local.buffer = local.curr_pos = buf;
    local.size = guint32(size);
    ib = &local;
  }
  int result = GifToGzf(ib, outfile);
  if (result && PAGRIX_DEBUG_LEVELS_DEFINED[4]) {
    struct stat st;
    if (stat(outfile, &st) == 0 && ib->size)
      __wzl_fprintf("PagrixGIFtoGZF: size reduction: %5.2f%%\n",
                    (1.0 - double(st.st_size) / double(ib->size)) * 100.0);
  }
  if (ib != &local) _PagrixFreeImageBuffer(ib);
  return result;
}
