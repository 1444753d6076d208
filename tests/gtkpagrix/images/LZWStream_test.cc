// The LZW stream and the GIF and GZF reader: codes rewritten for compress,
// run through a recording fake command and the real gzip and compress, the
// failures with their texts, the application's decoding procedure and GZF
// through zlib.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "debug-file.h"
#include "image-buffer.h"
#include "image-fixtures.h"
#include "pagrix-images.h"
#include "pagrix-lzw.h"

namespace {

using pagrix_test::GifFrame;
using pagrix_test::Rgb;
using pagrix_test::TempDir;

using pagrix_test::buffer_of;

// The stream over a raster (code size byte and sub-blocks).
struct Stream {
  // The raster is copied into data before the buffer is made over it, so the bytes last as long as
  // the stream. The stream is given the address of ib, which both read procedures get back as p; a
  // Stream must therefore not be copied or moved.
  Stream(const std::string &raster, const char *command) : data(raster) {
    ib = buffer_of(data);
    lzw = LZWStreamCreate(&ib, command);
    // The lambdas capture nothing, so they convert to the plain function pointers the stream
    // holds; what they need comes through p.
    lzw->read_ok = [](gpointer p, guint8 *d, int n) {
      return _PagrixGifReadOK(static_cast<PagrixImageBuffer *>(p), d, n);
    };
    lzw->get_data = [](gpointer p, guint8 *d) {
      return _PagrixGifGetDataBlock(static_cast<PagrixImageBuffer *>(p), d);
    };
  }
  // A test that destroys the stream itself must set lzw to null afterwards, or it would be
  // destroyed a second time here. Destroying null is allowed.
  ~Stream() { LZWStreamDestroy(lzw); }
  std::string data;
  PagrixImageBuffer ib;
  LZWStream *lzw;
};

// The codes of a compress(1) file: 9 bits and up, least significant bit
// first, in groups of eight codes (a width change starts a new group).
std::vector<int> compress_codes(const std::string &z) {
  std::vector<int> codes;
  // The codes start after the three header bytes. Each code raises free_entry by one, in step with
  // the table the decompressor builds, and that count alone decides when the codes get wider.
  size_t pos = 3;
  int bits = 9, free_entry = 257;
  while (pos < z.size()) {
    // Eight codes of `bits` bits fill exactly `bits` bytes, so a group's length in bytes equals
    // its code width. The last group may be shorter.
    size_t group = std::min<size_t>(size_t(bits), z.size() - pos);
    int width = bits;
    // Only whole codes are read from a short last group. With 4 bytes at 9 bits, codes end at bits
    // 9, 18 and 27 of 32; a fourth would need 36, so the 5 bits left over are padding.
    for (int i = 0; i < 8 && (i + 1) * width <= int(group) * 8; i++) {
      int code = 0;
      for (int b = 0; b < width; b++) {
        // Bit b of code i lies i * width + b bits into the group, counted from the low end of each
        // byte. At 9 bits, the second code starts at bit 9, which is bit 1 of byte 1.
        int bit = i * width + b;
        if (z[pos + size_t(bit / 8)] & (1 << (bit % 8))) code |= 1 << b;
      }
      codes.push_back(code);
      // Code 256 clears the table. The rest of its group is padding, so the loop ends here while
      // pos still moves past the whole group, and the next group starts again at 9 bits.
      if (code == 256) {
        free_entry = 256;
        break;
      }
      free_entry++;
    }
    pos += group;
    // The width changes between groups only. Starting from 257, the count is 505 after 31 groups
    // and 513 after 32, which is past 511, so the 257th code is the first one of 10 bits. It stops
    // at 13 bits.
    if (codes.back() == 256)
      bits = 9;
    else if (free_entry > (1 << bits) - 1 && bits < 13)
      bits++;
  }
  return codes;
}

// With code size 2, GIF's codes 4 and 5 are clear and end, and its table starts at 6. The table of
// compress starts at 257, so code 6 has to come out as 6 + 251 = 257.
TEST(LZWStream, CodeSizeTwoWritesTableCodeSixAs257) {
  TempDir dir;
  std::string cmd = pagrix_test::fake_command(dir);
  // clear, 1, 1, then table code 6 (the string "1 1"), end.
  Stream s(pagrix_test::gif_raster(2, {{4, 3}, {1, 3}, {1, 3}, {6, 3}, {5, 3}}), cmd.c_str());
  ASSERT_EQ(1, LZWStreamInit(s.lzw));
  LZWStreamConvert(s.lzw);
  int size = 0;
  guint8 *out = LZWStreamUncompress(s.lzw, &size);
  ASSERT_NE(nullptr, out) << s.lzw->error;
  // Codes 1 and 1 give one pixel each and code 6 gives two, which makes four.
  EXPECT_EQ(std::string(4, '\1'), std::string(reinterpret_cast<char *>(out), size_t(size)));
  free(out);
  // The fake command leaves a copy of the \".Z\" file in its own folder, where the header and the
  // codes can be read whatever becomes of the stream's file.
  std::string z = pagrix_test::read_file(dir.path() + "/record-copy.Z");
  ASSERT_GE(z.size(), 3u);
  EXPECT_EQ(std::string("\x1F\x9D\x8D", 3), z.substr(0, 3));
  // GIF's clear and end codes have no counterpart in the output: the file simply starts with an
  // empty table and stops after the last code.
  EXPECT_EQ((std::vector<int>{1, 1, 257}), compress_codes(z));
}

// The data bytes of a raster (code size byte, sub-blocks, empty
// sub-block), without the sub-blocks' counts.
std::string raster_data(const std::string &raster) {
  std::string data;
  // Each step jumps over a count byte and the bytes it counts, from just after the code size byte
  // to the zero count or the end of the string. The bytes 2, 2, A, B, 1, C, 0 give \"ABC\". The
  // cast matters where char is signed: a count of 255 would otherwise be -1.
  for (size_t at = 1; at < raster.size() && raster[at]; at += 1 + guint8(raster[at]))
    data += raster.substr(at + 1, guint8(raster[at]));
  return data;
}

// The raster's data cut again into sub-blocks of the given sizes (the
// last size repeats).
std::string rechunk(const std::string &raster, const std::vector<size_t> &sizes) {
  // Sizes must lie between 1 and 255 and there must be at least one: a size of 0 would never
  // advance, and a larger one does not fit the count byte. Cut by {9, 1, 255}, 300 bytes become
  // sub-blocks of 9, 1, 255 and 35.
  std::string data = raster_data(raster);
  std::string out(1, raster[0]);
  for (size_t at = 0, i = 0; at < data.size(); i++) {
    size_t n = std::min(sizes[std::min(i, sizes.size() - 1)], data.size() - at);
    out += char(n);
    out += data.substr(at, n);
    at += n;
  }
  // The zero byte is the empty sub-block that ends the raster; the old one was dropped along with
  // the counts.
  return out + '\0';
}

// A code may continue over more than one short sub-block: one byte holds
// less than a code of 9 bits and more.
TEST(LZWStream, CodesSpanningOneByteSubBlocks) {
  std::vector<uint8_t> literal, grown;
  for (int i = 0; i < 40; i++) literal.push_back(uint8_t(i * 37));
  // These 6000 values vary enough to fill the table past 9-bit codes, so codes of several widths
  // are cut by the sub-blocks.
  for (int i = 0; i < 6000; i++) grown.push_back(uint8_t((i * 7 + i / 13) % 251));
  const struct {
    std::string raster;
    // Left empty for the raster that is one long run of index 3; the loop then builds the expected
    // pixels itself.
    std::vector<uint8_t> pixels;
    std::vector<size_t> cut;
  } cases[] = {
      {pagrix_test::gif_literal_raster(8, literal), literal, {1}},
      {pagrix_test::gif_literal_raster(8, literal), literal, {9, 1, 255}},
      {pagrix_test::gif_lzw_raster(8, grown), grown, {1}},
      {pagrix_test::gif_lzw_raster(4, std::vector<uint8_t>(grown.size(), 3)), {}, {1}},
  };
  for (const auto &c : cases) {
    Stream s(rechunk(c.raster, c.cut), "gzip -d");
    ASSERT_EQ(1, LZWStreamInit(s.lzw));
    LZWStreamConvert(s.lzw);
    int size = 0;
    guint8 *out = LZWStreamUncompress(s.lzw, &size);
    ASSERT_NE(nullptr, out) << s.lzw->error;
    std::string want = c.pixels.empty() ? std::string(grown.size(), '\3')
                                        : std::string(c.pixels.begin(), c.pixels.end());
    EXPECT_EQ(want, std::string(reinterpret_cast<char *>(out), size_t(size)))
        << c.raster.size() << " bytes cut by " << c.cut[0];
    free(out);
  }
}

// What a conversion traces to standard error with LZW_DEBUG at 2.
std::string traced(const std::string &raster) {
  TempDir dir;
  std::string path = dir.path() + "/stderr";
  // Text still buffered for the real standard error has to leave before descriptor 2 is
  // redirected, or it would land in the trace.
  fflush(stderr);
  int saved = dup(2);
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  dup2(fd, 2);
  // Descriptor 2 now refers to the same open file, so fd is no longer needed.
  close(fd);
  LZW_DEBUG = 2;
  {
    // The stream lives in a block of its own, so it is destroyed while tracing and redirection
    // still hold. LZWStreamUncompress is not called: the text comes from the stream and not from
    // gzip.
    Stream s(raster, "gzip -d");
    if (LZWStreamInit(s.lzw) == 1) LZWStreamConvert(s.lzw);
  }
  LZW_DEBUG = 0;
  // Flushed before descriptor 2 is put back, so that the last of the trace reaches the file. The
  // file is then read before dir goes out of scope.
  fflush(stderr);
  dup2(saved, 2);
  close(saved);
  return pagrix_test::read_file(path);
}

TEST(LZWStream, DebugTracesCodesAndWidthChanges) {
  // Each code takes five columns and a space. The clear and end codes of the raster do not appear,
  // and 6 is shown as the 257 that is written.
  EXPECT_EQ("    1     1   257 \n",
            traced(pagrix_test::gif_raster(2, {{4, 3}, {1, 3}, {1, 3}, {6, 3}, {5, 3}})));
  std::vector<uint8_t> pixels;
  for (int i = 0; i < 6000; i++) pixels.push_back(uint8_t((i * 7 + i / 13) % 251));
  std::string text = traced(pagrix_test::gif_lzw_raster(8, pixels));
  EXPECT_NE(std::string::npos, text.find("\nChange to 10 bits\n")) << text.substr(0, 200);
  EXPECT_NE(std::string::npos, text.find("\nChange to 11 bits\n"));
}

TEST(LZWStream, RunsTheCommandWithoutAShell) {
  TempDir dir;
  std::string cmd = pagrix_test::fake_command(dir);
  std::string marker = dir.path() + "/made-by-a-shell";
  // The quotes, the semicolon and the $( ) would all mean something to a shell. Here only the
  // quotes count, since they keep \"two words\" together as one argument.
  std::string setting = cmd + " --opt 'two words' ;touch " + marker + " $(touch " + marker + ")";
  Stream s(pagrix_test::gif_literal_raster(2, {0, 1, 2, 3}), setting.c_str());
  ASSERT_EQ(1, LZWStreamInit(s.lzw));
  // Taken as a string of its own, because it is compared again after the command has run.
  std::string file = s.lzw->z_name;
  EXPECT_EQ(setting + "  " + file, s.lzw->command);
  struct stat st;
  ASSERT_EQ(0, stat(s.lzw->temp_dir, &st));
  // The mask leaves out the file type bits. Only the owner may enter the folder or list it.
  EXPECT_EQ(0700u, st.st_mode & 0777);
  LZWStreamConvert(s.lzw);
  int size = 0;
  guint8 *out = LZWStreamUncompress(s.lzw, &size);
  ASSERT_NE(nullptr, out);
  EXPECT_EQ(std::string("\0\1\2\3", 4), std::string(reinterpret_cast<char *>(out), size_t(size)));
  free(out);
  // One argument per line: the quotes are gone, \";touch\" and \"$(touch\" are ordinary words, and
  // the stream has added its file as the last argument.
  EXPECT_EQ("--opt\ntwo words\n;touch\n" + marker + "\n$(touch\n" + marker + ")\n" + file + "\n",
            pagrix_test::read_file(dir.path() + "/record-argv"));
  // With /dev/null as its input, a command that reads standard input meets the end at once instead
  // of waiting for the application's terminal.
  EXPECT_EQ("/dev/null\n", pagrix_test::read_file(dir.path() + "/record-stdin"));
  // A shell would have made this file, either through the command after the semicolon or through
  // the substitution.
  EXPECT_NE(0, access(marker.c_str(), F_OK));
  std::string temp_dir = s.lzw->temp_dir;
  LZWStreamDestroy(s.lzw);
  s.lzw = nullptr;
  EXPECT_NE(0, access(temp_dir.c_str(), F_OK)) << "the stream's folder stays";
}

// The command starts with the signal state a program expects, whatever
// the application has blocked or ignored: nothing blocked, nothing
// ignored (SIGPIPE at its default).
TEST(LZWStream, CommandStartsWithNoSignalBlockedOrIgnored) {
  struct Altered {
    // Blocked and ignored signals both pass through fork and exec, so without a reset the command
    // would inherit them. The old state is saved here and restored by the destructor, which also
    // runs when an ASSERT leaves the test early.
    Altered() {
      sigset_t block;
      sigemptyset(&block);
      sigaddset(&block, SIGUSR1);
      sigaddset(&block, SIGTERM);
      sigprocmask(SIG_BLOCK, &block, &mask);
      pipe_action = signal(SIGPIPE, SIG_IGN);
      hup_action = signal(SIGHUP, SIG_IGN);
    }
    ~Altered() {
      signal(SIGHUP, hup_action);
      signal(SIGPIPE, pipe_action);
      sigprocmask(SIG_SETMASK, &mask, nullptr);
    }
    sigset_t mask;
    sighandler_t pipe_action, hup_action;
  } altered;
  // sed reads its own state and records it; what it then makes of the
  // ".Z" file does not matter here.
  TempDir dir;
  std::string record = dir.path() + "/signals";
  // /proc/self is the sed process itself, so the lines show the state the command was started
  // with. The pattern picks SigBlk and SigIgn, and sed's w command writes them to the record. The
  // setting is split at spaces, so the script contains none.
  std::string command = "sed -n -e /^Sig[BI]/w" + record + " /proc/self/status";
  Stream s(pagrix_test::gif_literal_raster(2, {1, 2}), command.c_str());
  ASSERT_EQ(1, LZWStreamInit(s.lzw));
  LZWStreamConvert(s.lzw);
  int size = 0;
  // This call runs the command. The result is of no interest and may be null, which free accepts.
  free(LZWStreamUncompress(s.lzw, &size));
  unsigned long long blocked = ~0ull, ignored = ~0ull;
  // A space in the format matches the tab after each colon as well as the line end between the two
  // lines. Both masks must be found, or the checks below would mean nothing.
  ASSERT_EQ(2, sscanf(pagrix_test::read_file(record).c_str(), "SigBlk: %llx SigIgn: %llx", &blocked,
                      &ignored))
      << pagrix_test::read_file(record);
  // In these masks signal n is bit n - 1: SIGHUP, number 1, is 0x1 and SIGPIPE, number 13, is
  // 0x1000.
  auto bit = [](int signo) { return 1ull << (signo - 1); };
  // Just the signals altered above are looked at, so a signal that was already blocked when the
  // tests were started does not make this fail.
  EXPECT_EQ(0ull, blocked & (bit(SIGUSR1) | bit(SIGTERM))) << std::hex << blocked;
  EXPECT_EQ(0ull, ignored & (bit(SIGPIPE) | bit(SIGHUP))) << std::hex << ignored;
}

// The expanded file stays until the stream goes: a second call reads it
// again.
TEST(LZWStream, UncompressingTwiceGivesTheDataTwice) {
  Stream s(pagrix_test::gif_literal_raster(2, {3, 1, 2}), "gzip -d");
  ASSERT_EQ(1, LZWStreamInit(s.lzw));
  LZWStreamConvert(s.lzw);
  for (int round = 0; round < 2; round++) {
    int size = 0;
    // Each call hands out a buffer that the caller frees; the second one must not depend on the
    // first.
    guint8 *out = LZWStreamUncompress(s.lzw, &size);
    ASSERT_NE(nullptr, out) << round << " " << (s.lzw->error ? s.lzw->error : "");
    EXPECT_EQ(std::string("\3\1\2", 3), std::string(reinterpret_cast<char *>(out), size_t(size)));
    free(out);
  }
}

TEST(LZWStream, RefusesCodeSizeTwelve) {
  // Code size 12 would make the first codes 13 bits wide, as the one written here is, while GIF
  // codes end at 12 bits. The size is refused at the start, before a command is chosen or run.
  Stream s(pagrix_test::gif_raster(12, {{0, 13}}), nullptr);
  EXPECT_EQ(0, LZWStreamInit(s.lzw));
  EXPECT_STREQ("LZWStream Error: corrupt raster data: bad GIF codesize (12).", s.lzw->error);
}

TEST(LZWStream, NeedsItsReadProcedures) {
  LZWStream *lzw = LZWStreamCreate(nullptr, nullptr);
  // Missing read procedures give -2, apart from the 0 for bad data and the 1 for success.
  EXPECT_EQ(-2, LZWStreamInit(lzw));
  EXPECT_STREQ("LZWStream Error: no read functions attached!", lzw->error);
  LZWStreamDestroy(lzw);
  LZWStreamDestroy(nullptr);
}

TEST(LZWStream, MissingCommandFailsAndLeavesNoFile) {
  Stream s(pagrix_test::gif_literal_raster(2, {0, 1}), "pagrix-no-such-uncompress -d");
  ASSERT_EQ(1, LZWStreamInit(s.lzw));
  // Both names are copied now, since they are needed after the failure and after the stream has
  // been destroyed.
  std::string z = s.lzw->z_name, temp_dir = s.lzw->temp_dir;
  EXPECT_EQ("pagrix-no-such-uncompress -d  " + z, s.lzw->command);
  LZWStreamConvert(s.lzw);
  // A missing command is not noticed by the conversion, which still writes its file. The failure
  // comes with LZWStreamUncompress, which then removes the file.
  EXPECT_EQ(0, access(z.c_str(), F_OK));
  // Starts at 7 so that the 0 expected below must have been written by the failing call.
  int size = 7;
  EXPECT_EQ(nullptr, LZWStreamUncompress(s.lzw, &size));
  EXPECT_EQ(0, size);
  EXPECT_EQ("LZWStream Error: Couldn't execute 'pagrix-no-such-uncompress -d  " + z + "'.",
            std::string(s.lzw->error));
  EXPECT_NE(0, access(z.c_str(), F_OK));
  // After the failure there is nothing to read. size serves merely as a place for the one byte
  // asked for.
  EXPECT_EQ(0, LZWStreamFillBuffer(s.lzw, reinterpret_cast<guint8 *>(&size), 1));
  LZWStreamDestroy(s.lzw);
  s.lzw = nullptr;
  EXPECT_NE(0, access(temp_dir.c_str(), F_OK));
}

TEST(LZWStream, NullCommandRunsCompress) {
  Stream s(pagrix_test::gif_literal_raster(2, {3, 2, 1}), nullptr);
  ASSERT_EQ(1, LZWStreamInit(s.lzw));
  EXPECT_EQ(std::string("compress -d  ") + s.lzw->z_name, s.lzw->command);
  LZWStreamConvert(s.lzw);
  int size = 0;
  guint8 *out = LZWStreamUncompress(s.lzw, &size);
  ASSERT_NE(nullptr, out) << s.lzw->error;
  EXPECT_EQ(std::string("\3\2\1", 3), std::string(reinterpret_cast<char *>(out), size_t(size)));
  free(out);
}

TEST(LZWStream, ReadsNoMoreThanItsLimit) {
  std::vector<uint8_t> px(1000, 1);
  Stream s(pagrix_test::gif_lzw_raster(2, px), "gzip -d");
  // The limit has to be in place before the data is expanded. Of the 1000 pixels, exactly 11 come
  // back.
  s.lzw->result_limit = 11;
  ASSERT_EQ(1, LZWStreamInit(s.lzw));
  LZWStreamConvert(s.lzw);
  int size = 0;
  guint8 *out = LZWStreamUncompress(s.lzw, &size);
  EXPECT_EQ(11, size);
  free(out);
}

// An application that ignores SIGCHLD has its children reaped by the
// system: the command's status cannot be had, and its result tells.
TEST(LZWStream, CommandOfAnApplicationIgnoringChildrenIsJudgedByItsResult) {
  struct Ignoring {
    Ignoring() {
      // The previous action is kept whole and put back by the destructor, so later tests can wait
      // for their children again.
      struct sigaction ignore;
      memset(&ignore, 0, sizeof ignore);
      ignore.sa_handler = SIG_IGN;
      sigemptyset(&ignore.sa_mask);
      sigaction(SIGCHLD, &ignore, &previous);
    }
    ~Ignoring() { sigaction(SIGCHLD, &previous, nullptr); }
    struct sigaction previous;
  } ignoring;
  // The last two fail differently, one by running without making a result and one by not being
  // found. With no exit status to tell them apart, both must give the same message.
  struct {
    const char *command;
    bool expands;
  } cases[] = {{"gzip -d", true},
               {"compress -d", true},
               {"false", false},
               {"pagrix-no-such-uncompress -d", false}};
  for (auto &c : cases) {
    Stream s(pagrix_test::gif_literal_raster(2, {3, 1, 2, 0}), c.command);
    ASSERT_EQ(1, LZWStreamInit(s.lzw));
    std::string z = s.lzw->z_name;
    LZWStreamConvert(s.lzw);
    int size = 0;
    guint8 *out = LZWStreamUncompress(s.lzw, &size);
    if (c.expands) {
      ASSERT_NE(nullptr, out) << c.command << ": " << (s.lzw->error ? s.lzw->error : "");
      EXPECT_EQ(std::string("\3\1\2\0", 4),
                std::string(reinterpret_cast<char *>(out), size_t(size)));
    } else {
      EXPECT_EQ(nullptr, out) << c.command;
      EXPECT_EQ(std::string("LZWStream Error: Couldn't execute '") + c.command + "  " + z + "'.",
                std::string(s.lzw->error ? s.lzw->error : ""));
      EXPECT_NE(0, access(z.c_str(), F_OK)) << c.command;
    }
    // Null in the failing cases, which free accepts.
    free(out);
  }
}

// A raster whose codes expand far beyond the picture (a few kilobytes of
// codes give megabytes) has the command write no more than the stream
// will read, instead of filling the temporary folder.
TEST(LZWStream, ExpandedFileKeepsToTheLimit) {
  std::vector<uint8_t> px(3000000, 1);
  for (const char *command : {"gzip -d", "compress -d"}) {
    Stream s(pagrix_test::gif_lzw_raster(2, px), command);
    s.lzw->result_limit = 11;
    ASSERT_EQ(1, LZWStreamInit(s.lzw));
    LZWStreamConvert(s.lzw);
    int size = 0;
    guint8 *out = LZWStreamUncompress(s.lzw, &size);
    ASSERT_NE(nullptr, out) << command;
    EXPECT_EQ(std::string(11, '\1'), std::string(reinterpret_cast<char *>(out), size_t(size)));
    free(out);
    struct stat st;
    // The expanded file is named \"image\" in the stream's folder and is still there, since the
    // stream has not been destroyed yet.
    ASSERT_EQ(0, stat((std::string(s.lzw->temp_dir) + "/image").c_str(), &st)) << command;
    EXPECT_GE(st.st_size, 11) << command;
    // The file need not stop exactly at the limit of 11: up to 4096 bytes more are accepted, still
    // far from the 3,000,000 of the whole expansion.
    EXPECT_LE(st.st_size, 11 + 4096) << command;
  }
}

// Pixels that exercise the table: runs, repeats and noise.
std::vector<uint8_t> picture(int width, int height, int colours) {
  std::vector<uint8_t> px(size_t(width * height));
  // The fixed seed gives the same picture in every run, so a failure can be repeated. The
  // multiplication below wraps at 32 bits, which is well defined for an unsigned value.
  guint32 seed = 7;
  for (int y = 0; y < height; y++)
    for (int x = 0; x < width; x++) {
      seed = seed * 1103515245 + 12345;
      // Blocks 5 pixels wide and 3 high step through the colours: with 4 colours, x = 12 and y = 4
      // give 2 + 1 = 3. About one pixel in seven is then replaced by noise. All values stay below
      // colours, which must be at most 256.
      int v = (x / 5 + y / 3) % colours;
      if ((seed >> 16) % 7 == 0) v = int((seed >> 8) % guint32(colours));
      px[size_t(y * width + x)] = uint8_t(v);
    }
  return px;
}

std::vector<Rgb> palette(int n) {
  std::vector<Rgb> p;
  // Green alone differs for each i up to 255, so no two entries are equal. Entry 1 is (7, 254, 3).
  // The entries are not grey, which the colour class checks rely on.
  for (int i = 0; i < n; i++) p.push_back(Rgb{uint8_t(i * 7), uint8_t(255 - i), uint8_t(i * 3)});
  return p;
}

TEST(ReadGIF, DecodesThroughGzipAndCompress) {
  pagrix_test::DebugFile out;
  struct {
    int width, height, colours;
    bool interlace, lzw;
    const char *command;
  } cases[] = {{7, 5, 4, false, false, "gzip -d"},      {31, 17, 16, true, true, "gzip -d"},
               {200, 150, 256, false, true, "gzip -d"}, {300, 211, 256, true, true, "compress -d"},
               {64, 64, 2, false, true, "compress -d"}, {1, 1, 2, false, false, "gzip -d"}};
  for (auto &c : cases) {
    GifFrame f;
    f.width = c.width;
    f.height = c.height;
    f.pixels = picture(c.width, c.height, c.colours);
    f.interlace = c.interlace;
    std::string gif =
        pagrix_test::make_gif(c.width, c.height, palette(c.colours), {f}, -1, false, c.lzw);
    PagrixImageBuffer ib = buffer_of(gif);
    PAGRIXIMAGEGIFZCMD_PLUGIN = const_cast<char *>(c.command);
    PagrixRawImage *raw = _PagrixReadGIF(nullptr, &ib);
    // The setting is global, so it is reset before the first ASSERT can leave the test and pass it
    // on to others.
    PAGRIXIMAGEGIFZCMD_PLUGIN = nullptr;
    ASSERT_NE(nullptr, raw) << c.width << "x" << c.height << " " << out.text();
    EXPECT_EQ(c.width, raw->width);
    EXPECT_EQ(c.height, raw->height);
    // f.pixels holds the rows as the reader must return them, for the interlaced pictures too.
    EXPECT_EQ(0, memcmp(f.pixels.data(), raw->data, f.pixels.size())) << c.width;
    EXPECT_EQ(2, raw->color_class);
    EXPECT_EQ(-1, raw->transparent_index);
    _PagrixFreeRawImage(raw);
  }
}

// A raster whose encoder lets the string table fill up and goes on with
// 12-bit codes without a clear code (valid GIF: the table then stays as
// it is) decodes to its pixels, whatever the code size.
TEST(ReadGIF, FullTableWithoutAClearCodeKeepsItsCodes) {
  pagrix_test::DebugFile out;
  for (int colours : {4, 256}) {
    for (const char *command : {"gzip -d", "compress -d"}) {
      SCOPED_TRACE(std::to_string(colours) + " colours, " + command);
      GifFrame f;
      f.width = 300;
      f.height = 200;
      // Noise: the table is full long before the last pixel.
      guint32 seed = 12345;
      for (int i = 0; i < f.width * f.height; i++) {
        seed = seed * 1103515245u + 12345u;
        // The higher bits are used because the low bits of such a generator repeat after a short
        // period.
        f.pixels.push_back(uint8_t((seed >> 16) % unsigned(colours)));
      }
      // The code size is the number of bits of a pixel: 2 for 4 colours and 8 for 256.
      int code_size = colours == 4 ? 2 : 8;
      // GIF's table stops at 4096 codes, while a compress file with its 13 bits lets the table go
      // on growing. The codes written after that point must still mean the same strings to the
      // decompressor.
      f.raster = pagrix_test::gif_lzw_raster(code_size, f.pixels, true);
      std::string gif = pagrix_test::make_gif(f.width, f.height, palette(colours), {f});
      PagrixImageBuffer ib = buffer_of(gif);
      PAGRIXIMAGEGIFZCMD_PLUGIN = const_cast<char *>(command);
      PagrixRawImage *raw = _PagrixReadGIF(nullptr, &ib);
      PAGRIXIMAGEGIFZCMD_PLUGIN = nullptr;
      ASSERT_NE(nullptr, raw) << out.text();
      EXPECT_EQ(0, memcmp(f.pixels.data(), raw->data, f.pixels.size()));
      _PagrixFreeRawImage(raw);
    }
  }
}

TEST(ReadGIF, FirstImageSizeAndGraphicControlBeforeIt) {
  GifFrame first, second;
  // The image is smaller than the 10 by 10 screen and set off from its corner, so the sizes
  // checked below can only be the image's own.
  first.x = first.y = 2;
  first.width = 3;
  first.height = 2;
  first.pixels = {0, 1, 2, 3, 0, 1};
  first.transparent = 2;
  second = first;
  // The second image differs in its transparent index alone; a reader that went on to it would
  // report 1 instead of 2.
  second.transparent = 1;
  std::string gif = pagrix_test::make_gif(10, 10, palette(4), {first, second});
  PagrixImageBuffer ib = buffer_of(gif);
  PAGRIXIMAGEGIFZCMD_PLUGIN = const_cast<char *>("gzip -d");
  PagrixRawImage *raw = _PagrixReadGIF(nullptr, &ib);
  PAGRIXIMAGEGIFZCMD_PLUGIN = nullptr;
  ASSERT_NE(nullptr, raw);
  EXPECT_EQ(3, raw->width);
  EXPECT_EQ(2, raw->height);
  EXPECT_EQ(2, raw->transparent_index);
  EXPECT_EQ(2, ib.depth);  // the LZW code size
  _PagrixFreeRawImage(raw);
}

TEST(ReadGIF, GreyTableGivesColourClassOne) {
  GifFrame f;
  f.width = f.height = 2;
  f.pixels = {0, 1, 1, 0};
  // Both entries have equal red, green and blue, which makes the class 1 where a coloured table
  // gives 2.
  std::string gif = pagrix_test::make_gif(2, 2, {{0, 0, 0}, {9, 9, 9}}, {f}, -1, true);
  PagrixImageBuffer ib = buffer_of(gif);
  // The type chooses the way of decoding: a GZF raster is inflated through zlib, so no command is
  // set here.
  ib.type = PagrixIMAGE_TYPE_GZF;
  PagrixRawImage *raw = _PagrixReadGIF(nullptr, &ib);
  ASSERT_NE(nullptr, raw);
  EXPECT_EQ(1, raw->color_class);
  EXPECT_EQ(0, memcmp(f.pixels.data(), raw->data, 4));
  _PagrixFreeRawImage(raw);
}

TEST(ReadGIF, CorruptFilesWarnAndGiveNothing) {
  pagrix_test::DebugFile out;
  // The lengths are given because the data contains zero bytes. The first file announces a global
  // table and ends before it; the next three have none and fail at their first block. A null
  // warning, for the header cut short, means that no text is checked.
  struct {
    std::string data;
    const char *warning;
  } cases[] = {
      {std::string("GIF89a\x02\0\x02\0\x80\0\0", 13),
       "test.gif: bad gif\n    Image contains no global colormap."},
      {std::string("GIF89a\x02\0\x02\0\0\0\0;", 14),
       "test.gif: corrupt gif\n    Image contains no data."},
      {std::string("GIF89a\x02\0\x02\0\0\0\0,\0\0", 16),
       "test.gif: corrupt gif\n    Bad image descriptor."},
      {std::string("GIF89a\x02\0\x02\0\0\0\0!", 14),
       "test.gif: corrupt gif\n    Bad extension block."},
      {std::string("GIF89a\x02\0", 8), nullptr},
  };
  for (auto &c : cases) {
    PagrixImageBuffer ib = buffer_of(c.data);
    EXPECT_EQ(nullptr, _PagrixReadGIF(nullptr, &ib));
    if (c.warning) {
      EXPECT_NE(std::string::npos, out.text().find(c.warning)) << c.warning;
    }
  }
}

TEST(ReadGIF, MissingCommandWarns) {
  pagrix_test::DebugFile out;
  GifFrame f;
  f.width = f.height = 1;
  f.pixels = {1};
  std::string gif = pagrix_test::make_gif(1, 1, palette(2), {f});
  PagrixImageBuffer ib = buffer_of(gif);
  PAGRIXIMAGEGIFZCMD_PLUGIN = const_cast<char *>("pagrix-no-such-uncompress");
  EXPECT_EQ(nullptr, _PagrixReadGIF(nullptr, &ib));
  PAGRIXIMAGEGIFZCMD_PLUGIN = nullptr;
  std::string text = out.text();
  // The text is compared up to the two spaces, since the temporary file's name after them differs
  // from run to run.
  EXPECT_NE(std::string::npos,
            text.find("LZWStream Error: Couldn't execute 'pagrix-no-such-uncompress  "));
  EXPECT_NE(std::string::npos, text.find("Read Error on image test.gif:\n    uncompress returned 0 "
                                         "bytes while 1 bytes are expected."));
}

// A decoding procedure that writes index 5 everywhere, short by `short_by`.
int short_by = 0;
int calls = 0;
// Returning 2 asks to be called again and 1 says that the image is done. The amount written is
// reported through output_total: for 12 pixels and short_by 1 it is 11, which the reader compares
// with what it expects.
int filling_decoder(PagrixGIFStream *s) {
  calls++;
  if (s->state == -1 || s->state == 1) return 2;
  // Compared before subtracting, because the difference is unsigned and would wrap to a huge
  // length for memset.
  guint32 want = s->output_left > guint32(short_by) ? s->output_left - guint32(short_by) : 0;
  memset(s->output, 5, want);
  s->output_total += want;
  return want ? 1 : 2;
}

// Takes no input, writes no output and never reports an end; only the count of calls shows what
// the reader did.
int stubborn_decoder(PagrixGIFStream *) {
  calls++;
  return 2;
}

TEST(ReadGIF, ApplicationDecoderOneByteShortFailsWithReadError) {
  pagrix_test::DebugFile out;
  GifFrame f;
  f.width = 4;
  f.height = 3;
  f.pixels = std::vector<uint8_t>(12, 1);
  std::string gif = pagrix_test::make_gif(4, 3, palette(8), {f});
  for (int s : {0, 1}) {
    short_by = s;
    PagrixImageBuffer ib = buffer_of(gif);
    PAGRIXIMAGEGIFPROC_PLUGIN = filling_decoder;
    PagrixRawImage *raw = _PagrixReadGIF(nullptr, &ib);
    PAGRIXIMAGEGIFPROC_PLUGIN = nullptr;
    if (s == 0) {
      ASSERT_NE(nullptr, raw);
      // The raster contains index 1 throughout, so the fives prove that the pixels came from the
      // application's procedure.
      EXPECT_EQ(std::string(12, '\5'), std::string(reinterpret_cast<char *>(raw->data), 12));
      _PagrixFreeRawImage(raw);
    } else {
      EXPECT_EQ(nullptr, raw);
      EXPECT_NE(std::string::npos,
                out.text().find("Read Error on image test.gif:\n    uncompress returned 11 bytes "
                                "while 12 bytes are expected."));
    }
  }
}

TEST(ReadGIF, DecoderThatNeverFinishesIsStopped) {
  pagrix_test::DebugFile out;
  GifFrame f;
  f.width = f.height = 2;
  f.pixels = {0, 1, 1, 0};
  std::string gif = pagrix_test::make_gif(2, 2, palette(2), {f});
  PagrixImageBuffer ib = buffer_of(gif);
  calls = 0;
  PAGRIXIMAGEGIFPROC_PLUGIN = stubborn_decoder;
  EXPECT_EQ(nullptr, _PagrixReadGIF(nullptr, &ib));
  PAGRIXIMAGEGIFPROC_PLUGIN = nullptr;
  // The exact number of calls is left open. What matters is that the reader gives up on a decoder
  // that makes no progress.
  EXPECT_LT(calls, 20);
}

TEST(ReadGIF, ClassifiesImagesAnimationsAndLoops) {
  GifFrame f;
  f.width = f.height = 1;
  f.pixels = {0};
  struct {
    std::string gif;
    int type;
  } cases[] = {
      {pagrix_test::make_gif(1, 1, palette(2), {f}), PagrixIMAGE_TYPE_GIF},
      {pagrix_test::make_gif(1, 1, palette(2), {f, f}), PagrixIMAGE_TYPE_GIF_ANIM},
      {pagrix_test::make_gif(1, 1, palette(2), {f, f}, 3), PagrixIMAGE_TYPE_GIF_ANIM_LOOP},
      {std::string("GIF89a\1\0\1\0\x80\0", 12), PagrixIMAGE_TYPE_UNKNOWN},
  };
  for (auto &c : cases) {
    PagrixImageBuffer ib = buffer_of(c.gif);
    EXPECT_EQ(c.type, _PagrixIsGifAnimated(&ib));
  }
  // A loop extension after the second image is not seen.
  std::string two = pagrix_test::make_gif(1, 1, palette(2), {f, f});
  // Inserted before the last byte, the file's trailer, and so after both images. The length of 19
  // keeps the zero bytes: 3 to introduce the block, 11 for the name and 5 for the loop data.
  two.insert(two.size() - 1, std::string("!\xFF\x0BNETSCAPE2.0\x03\x01\0\0\0", 19));
  PagrixImageBuffer ib = buffer_of(two);
  EXPECT_EQ(PagrixIMAGE_TYPE_GIF_ANIM, _PagrixIsGifAnimated(&ib));
}

TEST(ReadGIF, AnimationFramesTheirTablesAndTimeouts) {
  GifFrame a, b, c;
  a.width = a.height = b.width = b.height = c.width = c.height = 2;
  a.pixels = b.pixels = c.pixels = {0, 1, 1, 0};
  a.delay = 7;
  a.dispose = 2;
  b.local = palette(4);  // the global table exactly
  c.local = {{1, 2, 3}, {4, 5, 6}};
  std::string gif = pagrix_test::make_gif(2, 2, palette(4), {a, b, c}, 0, true);
  PagrixImageBuffer ib = buffer_of(gif);
  ib.type = PagrixIMAGE_TYPE_GZF_ANIM_LOOP;
  PagrixRawImage screen, frame;
  // A file with loop count 0 gives 0 here, while one without a loop extension gives 1. A negative
  // result means that the animation cannot be used.
  EXPECT_EQ(0, _PagrixGifAnimInit(nullptr, &ib, &screen));
  EXPECT_EQ(4, screen.cmap_size);
  int x, y, timeout, dispose;
  ASSERT_EQ(1, _PagrixGifAnimNextFrame(&ib, &frame, &x, &y, &timeout, &dispose));
  // GIF counts delays in hundredths of a second and the timeout is in milliseconds, so 7 becomes
  // 70.
  EXPECT_EQ(70, timeout);
  EXPECT_EQ(2, dispose);
  // The caller owns each frame's pixels, and its colour table where there is one. A null table
  // means that the global one applies.
  free(frame.data);
  ASSERT_EQ(1, _PagrixGifAnimNextFrame(&ib, &frame, &x, &y, &timeout, &dispose));
  EXPECT_EQ(nullptr, frame.cmap) << "a local table equal to the global one";
  EXPECT_EQ(10, timeout) << "no graphic control";
  free(frame.data);
  ASSERT_EQ(1, _PagrixGifAnimNextFrame(&ib, &frame, &x, &y, &timeout, &dispose));
  ASSERT_EQ(2, frame.cmap_size);
  EXPECT_EQ(4, frame.cmap[1].red);
  free(frame.data);
  free(frame.cmap);
  EXPECT_EQ(0, _PagrixGifAnimNextFrame(&ib, &frame, &x, &y, &timeout, &dispose));
  _PagrixGifAnimTerminate(&ib);
  // Ending the animation also puts the read position back to the start of the buffer.
  EXPECT_EQ(0u, ib.next);
  free(screen.cmap);
}

}  // namespace

namespace {

// A frame whose raster has a data sub-block after its end code (holding
// the bytes of an image and an extension introducer): the sub-block
// belongs to that frame, and the next frame is read after it.
TEST(ReadGIF, SubBlocksAfterTheEndCodeBelongToTheirFrame) {
  GifFrame a = pagrix_test::frame_with_block_after_end({0, 1, 1, 0}), b;
  b.width = b.height = 2;
  b.pixels = {3, 2, 2, 3};
  std::string gif = pagrix_test::make_gif(2, 2, palette(4), {a, b}, -1, false, true);
  PagrixImageBuffer ib = buffer_of(gif);
  ib.type = PagrixIMAGE_TYPE_GIF_ANIM;
  // Stays set until the last frame, since each call for a frame decodes its own raster.
  PAGRIXIMAGEGIFZCMD_PLUGIN = const_cast<char *>("gzip -d");
  PagrixRawImage screen, frame;
  EXPECT_EQ(1, _PagrixGifAnimInit(nullptr, &ib, &screen));
  int x, y, timeout, dispose;
  for (const GifFrame *f : {&a, &b}) {
    // A reader that stopped at the end code would take the extra sub-block for the next image, and
    // the second round would not get b's pixels.
    ASSERT_EQ(1, _PagrixGifAnimNextFrame(&ib, &frame, &x, &y, &timeout, &dispose));
    EXPECT_EQ(2, frame.width);
    EXPECT_EQ(0, memcmp(f->pixels.data(), frame.data, 4));
    free(frame.data);
    free(frame.cmap);
  }
  EXPECT_EQ(0, _PagrixGifAnimNextFrame(&ib, &frame, &x, &y, &timeout, &dispose));
  PAGRIXIMAGEGIFZCMD_PLUGIN = nullptr;
  _PagrixGifAnimTerminate(&ib);
  free(screen.cmap);
}

// A decoding procedure that takes the sub-blocks and writes index 5
// everywhere once it is told the input has ended (or, stubborn, never).
size_t bytes_taken = 0;
bool finish_at_end = true;
// Each call counts its whole input as taken and asks for more, so a sub-block handed over twice
// would show in bytes_taken. No input left in state 2 is the sign that the raster has ended.
int decoder_at_end(PagrixGIFStream *s) {
  if (s->state != 2) return 2;
  bytes_taken += s->input_left;
  if (s->input_left || !finish_at_end) return 2;
  memset(s->output, 5, s->output_left);
  s->output_total += s->output_left;
  return 1;
}

// The decoder is handed its raster's sub-blocks up to the empty one and
// never a byte of what follows: the next frame stays whole.
TEST(ReadGIF, ApplicationDecoderGetsOnlyItsOwnRaster) {
  pagrix_test::DebugFile out;
  GifFrame a, b;
  a.width = a.height = b.width = b.height = 3;
  a.pixels.assign(9, 1);
  b.pixels.assign(9, 2);
  b.delay = 4;
  std::string gif = pagrix_test::make_gif(3, 3, palette(4), {a, b});
  // The expected count leaves out the code size byte and the sub-blocks' counts. Both frames have
  // nine pixels coded alike, so two frames take twice this number.
  size_t raster = raster_data(pagrix_test::gif_literal_raster(2, a.pixels)).size();
  PAGRIXIMAGEGIFPROC_PLUGIN = decoder_at_end;
  for (bool finish : {true, false}) {
    finish_at_end = finish;
    bytes_taken = 0;
    PagrixImageBuffer ib = buffer_of(gif);
    ib.type = PagrixIMAGE_TYPE_GIF_ANIM;
    PagrixRawImage screen, frame;
    ASSERT_EQ(1, _PagrixGifAnimInit(nullptr, &ib, &screen));
    int x, y, timeout, dispose;
    if (finish) {
      for (int i = 0; i < 2; i++) {
        ASSERT_EQ(1, _PagrixGifAnimNextFrame(&ib, &frame, &x, &y, &timeout, &dispose)) << i;
        EXPECT_EQ(std::string(9, '\5'), std::string(reinterpret_cast<char *>(frame.data), 9));
        free(frame.data);
        free(frame.cmap);
      }
      EXPECT_EQ(40, timeout) << "the second frame's own graphic control";
      EXPECT_EQ(2 * raster, bytes_taken);
    } else {
      // A decoder that still asks for more after its raster's end loses its frame, and it is not
      // fed the next frame's bytes to satisfy it.
      EXPECT_EQ(0, _PagrixGifAnimNextFrame(&ib, &frame, &x, &y, &timeout, &dispose));
      EXPECT_EQ(raster, bytes_taken) << "only the first frame's data";
    }
    _PagrixGifAnimTerminate(&ib);
    free(screen.cmap);
  }
  PAGRIXIMAGEGIFPROC_PLUGIN = nullptr;
}

// An extension whose first sub-block is already the empty one ends there;
// the blocks after it are read as blocks.
TEST(ReadGIF, ExtensionWithOnlyItsEmptySubBlock) {
  GifFrame f;
  f.width = f.height = 2;
  f.pixels = {0, 1, 1, 0};
  for (const char *ext : {"!\xF9", "!\xFF"}) {
    std::string gif = pagrix_test::make_gif(2, 2, palette(2), {f, f}, -1, true);
    // The first comma introduces the first image; no byte of the header or of this two-entry table
    // has that value. If the empty sub-block were not taken as the end, the comma would be read as
    // a count of 44.
    gif.insert(gif.find(','), std::string(ext) + std::string(1, '\0'));
    PagrixImageBuffer ib = buffer_of(gif);
    EXPECT_EQ(PagrixIMAGE_TYPE_GIF_ANIM, _PagrixIsGifAnimated(&ib)) << ext + 1;
    ib.type = PagrixIMAGE_TYPE_GZF;
    PagrixRawImage *raw = _PagrixReadGIF(nullptr, &ib);
    ASSERT_NE(nullptr, raw) << ext + 1;
    EXPECT_EQ(0, memcmp(f.pixels.data(), raw->data, 4));
    _PagrixFreeRawImage(raw);
  }
}

// Decoding procedures that fail: at the initialization with a message, and
// while decoding with a message or without one.
int failing_init(PagrixGIFStream *s) {
  // Returning 0 reports a failure, and message carries its reason into the warning.
  if (s->state != -1) return 2;
  s->message = const_cast<char *>("no room for the table");
  return 0;
}
int failing_decode(PagrixGIFStream *s) {
  if (s->state != 2) return 2;
  s->message = const_cast<char *>("code out of range");
  return 0;
}
// A negative result counts as a failure too. With no message set, the warning says \"(unknown
// error)\".
int failing_silently(PagrixGIFStream *s) { return s->state == 2 ? -3 : 2; }

// Each failure of a decoder or of an animation's start and frames gives
// its warning (and the image or frame nothing).
TEST(ReadGIF, FailuresOfDecodersAndAnimationsWarn) {
  GifFrame f;
  f.width = f.height = 2;
  f.pixels = {0, 1, 1, 0};
  std::string gif = pagrix_test::make_gif(2, 2, palette(2), {f});
  GifFrame bad_zlib = f;
  // Code size 2 and one sub-block of 5 bytes, \"hello\", which does not start with a valid zlib
  // header, so inflating fails at once.
  bad_zlib.raster = std::string("\x02\x05hello\0", 8);
  std::string gzf = pagrix_test::make_gif(2, 2, palette(2), {bad_zlib}, -1, true);
  std::string no_global = pagrix_test::make_gif(2, 2, {}, {f});
  std::string screen = std::string("GIF89a\x02\0\x02\0\x80\0\0", 13);
  // The flag byte 0x80 announces a table of two entries, which is 6 bytes; 3 follow.
  std::string cut_global = screen + std::string("\1\2\3", 3);
  using pagrix_test::le16;
  // The global table is complete here. The image's flag byte 0x81 announces a local table of 4
  // entries, which is 12 bytes, and 5 follow.
  std::string cut_local = screen + std::string(6, '\7') + "," + le16(0) + le16(0) + le16(2) +
                          le16(2) + "\x81" + std::string(5, '\1');
  enum Call { Read, Anim };
  const struct {
    // A reference, so the strings above must live as long as the rows do.
    const std::string &data;
    int type;
    PagrixDecodeGIFProc proc;
    Call call;
    const char *warning;
  } rows[] = {
      {gzf, PagrixIMAGE_TYPE_GZF, nullptr, Read, "inflate failed: incorrect header check\n"},
      {gif, PagrixIMAGE_TYPE_GIF, failing_init, Read,
       "PagrixNdecodeGIFProc initalization failed for image\n    test.gif:\n    no room for the "
       "table"},
      {gif, PagrixIMAGE_TYPE_GIF, failing_decode, Read,
       "external GIF decoder failed: code out of range\n"},
      {gif, PagrixIMAGE_TYPE_GIF, failing_silently, Read,
       "external GIF decoder failed: (unknown error)\n"},
      {no_global, PagrixIMAGE_TYPE_GIF_ANIM, nullptr, Anim,
       "No global colormap found in GIF animation test.gif, animation ignored."},
      {cut_global, PagrixIMAGE_TYPE_GIF_ANIM, nullptr, Anim,
       "Error reading global colormap in GIF animation test.gif, animation ignored."},
      {cut_local, PagrixIMAGE_TYPE_GIF_ANIM, nullptr, Anim,
       "Error reading local colormap, ignoring remaining frames"},
  };
  for (const auto &row : rows) {
    // Opened anew for each row, so a warning left by an earlier row cannot satisfy this one.
    pagrix_test::DebugFile out;
    std::string data = row.data;
    PagrixImageBuffer ib = buffer_of(data);
    ib.type = guint8(row.type);
    PAGRIXIMAGEGIFPROC_PLUGIN = row.proc;
    if (row.call == Read) {
      EXPECT_EQ(nullptr, _PagrixReadGIF(nullptr, &ib)) << row.warning;
    } else {
      PagrixRawImage screen_raw, frame;
      int x, y, timeout, dispose;
      int loop = _PagrixGifAnimInit(nullptr, &ib, &screen_raw);
      // Files with a bad global table fail at the start and have no frames to ask for. The one
      // with the cut local table starts well and fails at its first frame, which must leave both
      // pointers null.
      if (loop >= 0) {
        EXPECT_EQ(0, _PagrixGifAnimNextFrame(&ib, &frame, &x, &y, &timeout, &dispose));
        EXPECT_EQ(nullptr, frame.data);
        EXPECT_EQ(nullptr, frame.cmap);
      }
      // Reached after a failed start as well, so _PagrixGifAnimInit has to set cmap even when it
      // fails.
      free(screen_raw.cmap);
      _PagrixGifAnimTerminate(&ib);
    }
    PAGRIXIMAGEGIFPROC_PLUGIN = nullptr;
    EXPECT_NE(std::string::npos, out.text().find(row.warning)) << row.warning << "\n" << out.text();
  }
}

}  // namespace
