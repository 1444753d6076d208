// The LZW stream: rewrites the LZW codes of one GIF image as a compress(1)
// file with 13-bit codes at most, has an outside command expand it and
// reads the result back. GIF and compress build their string tables the
// same way, so each GIF code maps to one compress code: literals stay,
// table codes move so that the first free code becomes 257, and each side
// widens its codes by its own rule.
//
// The command runs without a shell, from words split once out of the
// setting, on a file in a directory of the stream's own (mode 0700); the
// result is read up to a limit, and every file goes with the stream.

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <glib.h>
#include <glib/gstdio.h>

#include "pagrix-debug.h"
#include "pagrix-lzw.h"
#include "vorla-guard.h"

int LZW_DEBUG = 0;

namespace {

constexpr const char *kDefaultCommand = "compress -d";
constexpr const char *kFileName = "image.Z";
// compress(1) header: magic and block mode with 13-bit codes at most.
constexpr guint8 kHeader[3] = {0x1F, 0x9D, 0x80 | 13};
constexpr int kMaxBits = 13;
constexpr int kMaxMaxCode = 1 << kMaxBits;
constexpr int kClear = 256;
constexpr int kMaxGifCodes = 4096;
constexpr int kFirst = 257;
// Without a limit from the caller: the largest picture the 16-bit image
// records can hold, and one byte more to tell a longer result.
constexpr size_t kDefaultLimit = size_t(65535) * 65535 + 1;

// One error text for all streams, as callers read it right after a call.
char error_text[1024];

void set_error(LZWStream *lzw, const char *fmt, ...) G_GNUC_PRINTF(2, 3);
void set_error(LZWStream *lzw, const char *fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  g_vsnprintf(error_text, sizeof error_text, fmt, ap);
  va_end(ap);
  lzw->error = error_text;
}

std::string z_path(const LZWStream *lzw) { return std::string(lzw->temp_dir) + "/" + kFileName; }

std::string result_path(const LZWStream *lzw) {
  std::string z = z_path(lzw);
  return z.substr(0, z.size() - 2);
}

void remove_files(LZWStream *lzw) {
  if (!lzw->temp_dir) return;
  g_unlink(z_path(lzw).c_str());
  g_unlink(result_path(lzw).c_str());
}

void close_files(LZWStream *lzw) {
  if (lzw->result_file) fclose(lzw->result_file);
  if (lzw->z_file) fclose(lzw->z_file);
  lzw->result_file = lzw->z_file = nullptr;
}

/* ------------------------------------------------------ reading codes */

// The next GIF code of cur_size bits, least significant bit first; -1
// when the sub-blocks are exhausted.
int read_code(LZWStream *lzw) {
  if (lzw->first_or_failed) {
    lzw->first_or_failed = 0;
    return lzw->clear_code;
  }
  if (lzw->cur_bit + lzw->cur_size >= lzw->last_bit) {
    if (lzw->done) return -1;
    // A code may go on over several short sub-blocks: the bits not read
    // yet are fewer than a code's and always lie in the last two bytes.
    do {
      lzw->code_buffer[0] = lzw->code_buffer[lzw->last_byte - 2];
      lzw->code_buffer[1] = lzw->code_buffer[lzw->last_byte - 1];
      size_t count = lzw->get_data(lzw->user_data, &lzw->code_buffer[2]);
      if (count > 255) count = 255;
      if (count == 0) lzw->done = 1;
      lzw->last_byte = 2 + int(count);
      lzw->cur_bit = lzw->cur_bit - lzw->last_bit + 16;
      lzw->last_bit = (2 + int(count)) * 8;
    } while (lzw->cur_bit + lzw->cur_size > lzw->last_bit && !lzw->done);
    // A code the data does not hold: the raster ends here.
    if (lzw->cur_bit + lzw->cur_size > lzw->last_bit) return -1;
  }
  int byte = lzw->cur_bit >> 3;
  guint32 bits = guint32(lzw->code_buffer[byte]) | guint32(lzw->code_buffer[byte + 1]) << 8 |
                 guint32(lzw->code_buffer[byte + 2]) << 16;
  int code = int((bits >> (lzw->cur_bit & 7)) & ((1u << lzw->cur_size) - 1));
  lzw->cur_bit += lzw->cur_size;
  return code;
}

/* ------------------------------------------------------ writing codes */

void write_bytes(LZWStream *lzw, const guint8 *bytes, size_t n) {
  if (n && lzw->z_file) fwrite(bytes, 1, n, lzw->z_file);
}

void flush_out_buffer(LZWStream *lzw) {
  write_bytes(lzw, lzw->out_buffer, size_t(lzw->out_count));
  lzw->out_count = 0;
}

void trace_code(LZWStream *lzw, int code) {
  static int column = 0;
  if (code < 0) {
    fputs("\n", stderr);
    column = 0;
    return;
  }
  if (lzw->clear_pending) {
    fputs("clear\n", stderr);
    column = 0;
    return;
  }
  column++;
  fprintf(stderr, "%5d%c", code, column % 13 == 0 ? '\n' : ' ');
}

// The compress(1) output routine: codes of n_bits bits packed in groups
// of eight codes; a width change or a clear writes the group out whole.
void output(LZWStream *lzw, int code) {
  if (LZW_DEBUG == 2) trace_code(lzw, code);
  if (code >= 0) {
    int offset = lzw->group_offset;
    int bits = lzw->n_bits;
    guint32 value = guint32(code);
    int byte = offset >> 3;
    int shift = offset & 7;
    while (bits > 0) {
      int take = 8 - shift < bits ? 8 - shift : bits;
      guint8 keep = guint8(lzw->group[byte] & ((1u << shift) - 1));
      lzw->group[byte] = guint8(keep | ((value & ((1u << take) - 1)) << shift));
      value >>= take;
      bits -= take;
      shift = 0;
      byte++;
    }
    lzw->group_offset += lzw->n_bits;
    if (lzw->group_offset == lzw->n_bits * 8) {
      if (lzw->out_count + lzw->n_bits > int(sizeof lzw->out_buffer)) flush_out_buffer(lzw);
      memcpy(lzw->out_buffer + lzw->out_count, lzw->group, size_t(lzw->n_bits));
      lzw->out_count += lzw->n_bits;
      lzw->group_offset = 0;
    }
    if (lzw->free_entry > lzw->max_entry || lzw->clear_pending) {
      flush_out_buffer(lzw);
      if (lzw->group_offset > 0) write_bytes(lzw, lzw->group, size_t(lzw->n_bits));
      lzw->group_offset = 0;
      if (lzw->clear_pending) {
        lzw->n_bits = 9;
        lzw->max_entry = 511;
        lzw->clear_pending = 0;
      } else {
        lzw->n_bits++;
        lzw->max_entry = lzw->n_bits == kMaxBits ? kMaxMaxCode : (1 << lzw->n_bits) - 1;
        if (LZW_DEBUG == 2) fprintf(stderr, "\nChange to %d bits\n", lzw->n_bits);
      }
    }
  } else {
    flush_out_buffer(lzw);
    if (lzw->group_offset > 0) write_bytes(lzw, lzw->group, size_t((lzw->group_offset + 7) / 8));
    lzw->group_offset = 0;
    if (lzw->z_file) fflush(lzw->z_file);
  }
}

void reset_gif_side(LZWStream *lzw) {
  lzw->cur_size = lzw->code_size + 1;
  lzw->clear_code = 1 << lzw->code_size;
  lzw->end_code = lzw->clear_code + 1;
  lzw->first_free = lzw->clear_code + 2;
  lzw->max_code = 2 * lzw->clear_code;
  lzw->next_code = lzw->clear_code + 1;
}

/* ---------------------------------------------------- the command */

enum class Ran { kFailed, kSucceeded, kUnknown };

// Runs argv in dir with standard input and output on /dev/null, no
// descriptor but standard error inherited and a clean signal state;
// kSucceeded when it exited with 0, kUnknown when it ended but its status
// went to someone else (an application that ignores SIGCHLD has the
// system reap its children).
// posix_spawn starts the program without copying the page tables of the
// caller, which in a browser may hold many decoded images: fork costs
// milliseconds per hundred megabytes, paid once per GIF image.
Ran run_program(const char *dir, char **argv) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  posix_spawn_file_actions_addchdir_np(&actions, dir);
  // The command starts with every signal at its default action and none
  // blocked, whatever the application ignores or blocks.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t signals;
  sigfillset(&signals);
  posix_spawnattr_setsigdefault(&attributes, &signals);
  sigemptyset(&signals);
  posix_spawnattr_setsigmask(&attributes, &signals);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, argv[0], &actions, &attributes, argv, environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return Ran::kFailed;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    // The child was reaped elsewhere: it has ended.
    if (errno == ECHILD) return Ran::kUnknown;
    if (errno != EINTR) return Ran::kFailed;
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? Ran::kSucceeded : Ran::kFailed;
}

// Opens the expanded file for reading; FALSE with the error set.
bool open_result(LZWStream *lzw) {
  lzw->result_file = fopen(result_path(lzw).c_str(), "rb");
  if (lzw->result_file) return true;
  set_error(lzw, "LZWStream Error: Couldn't open uncompress file '%s'. Corrupt data?", lzw->z_name);
  return false;
}

// Runs the command on the ".Z" file; FALSE with the error set when it
// could not run or failed.
bool run_command(LZWStream *lzw) {
  fflush(nullptr);
  bool ok = false;
  if (lzw->argv && lzw->argv[0]) {
    std::string file = z_path(lzw);
    guint n = g_strv_length(lzw->argv);
    std::vector<char *> argv(lzw->argv, lzw->argv + n);
    argv.push_back(&file[0]);
    argv.push_back(nullptr);
    Ran ran = run_program(lzw->temp_dir, argv.data());
    // Without its status the command is judged as the commands work: the
    // ".Z" file replaced by the expanded one.
    ok = ran == Ran::kSucceeded || (ran == Ran::kUnknown && access(file.c_str(), F_OK) != 0 &&
                                    access(result_path(lzw).c_str(), F_OK) == 0);
  }
  if (!ok) {
    set_error(lzw, "LZWStream Error: Couldn't execute '%s'.", lzw->command);
    remove_files(lzw);
    lzw->first_or_failed = 1;
    return false;
  }
  size_t len = strlen(lzw->z_name);
  if (len >= 2 && strcmp(lzw->z_name + len - 2, ".Z") == 0) lzw->z_name[len - 2] = '\0';
  if (!open_result(lzw)) {
    remove_files(lzw);
    lzw->first_or_failed = 1;
    return false;
  }
  lzw->ready = 1;
  return true;
}

}  // namespace

/* ------------------------------------------------------------ public */

LZWStream *LZWStreamCreate(gpointer user_data, const char *command) try {
  const char *cmd = command ? command : kDefaultCommand;
  // The command line as messages show it; the file name follows the two
  // blanks once the stream has a file.
  std::string line = std::string(cmd) + "  ";
  auto *lzw = static_cast<LZWStream *>(__wzl_calloc(1, sizeof(LZWStream), __FILE__, __LINE__));
  lzw->user_data = user_data;
  // Split once like a shell would, but the words are never run by one: a
  // setting that cannot be split leaves no program, and running fails.
  if (!g_shell_parse_argv(cmd, nullptr, &lzw->argv, nullptr)) lzw->argv = nullptr;
  lzw->command = __wzl_strdup(line.c_str(), __FILE__, __LINE__);
  lzw->z_name = lzw->command + line.size();
  return lzw;
} catch (...) {
  return vorla::caught(__func__, static_cast<LZWStream *>(nullptr));
}

int LZWStreamInit(LZWStream *lzw) try {
  lzw->error = nullptr;
  if (!lzw->read_ok || !lzw->get_data) {
    set_error(lzw, "LZWStream Error: no read functions attached!");
    return -2;
  }
  lzw->cur_bit = lzw->last_bit = lzw->done = 0;
  lzw->last_byte = 2;
  memset(lzw->code_buffer, 0, sizeof lzw->code_buffer);
  memset(lzw->group, 0, sizeof lzw->group);
  memset(lzw->out_buffer, 0, sizeof lzw->out_buffer);
  lzw->out_count = 0;
  close_files(lzw);
  remove_files(lzw);
  lzw->first_or_failed = lzw->ready = 0;

  if (!lzw->temp_dir) lzw->temp_dir = g_dir_make_tmp("pagrix-lzw-XXXXXX", nullptr);
  int fd = -1;
  if (lzw->temp_dir)
    fd = open(z_path(lzw).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
  if (fd >= 0) lzw->z_file = fdopen(fd, "wb");
  if (!lzw->z_file) {
    if (fd >= 0) close(fd);
    std::string name = lzw->temp_dir ? z_path(lzw) : std::string(kFileName);
    set_error(lzw, "LZWStream Error: couldn't open temporary file '%s'.", name.c_str());
    return -1;
  }
  std::string line(lzw->command, size_t(lzw->z_name - lzw->command));
  size_t at = line.size();
  line += z_path(lzw);
  free(lzw->command);
  lzw->command = __wzl_strdup(line.c_str(), __FILE__, __LINE__);
  lzw->z_name = lzw->command + at;

  guint8 c;
  if (lzw->read_ok(lzw->user_data, &c, 1) != 1) {
    set_error(lzw, "LZWStream Error: couldn't read GIF codesize.");
    return 0;
  }
  lzw->code_size = c;
  // Bad code sizes are refused before the shift below could overflow.
  if (lzw->code_size >= 12) {
    set_error(lzw, "LZWStream Error: corrupt raster data: bad GIF codesize (%i).", lzw->code_size);
    return 0;
  }
  reset_gif_side(lzw);
  lzw->next_code = lzw->first_free;
  lzw->group_offset = lzw->clear_pending = 0;
  lzw->n_bits = 9;
  lzw->max_entry = 511;
  lzw->free_entry = kFirst;
  write_bytes(lzw, kHeader, sizeof kHeader);
  return 1;
} catch (...) {
  return vorla::caught(__func__, 0);
}

void LZWStreamConvert(LZWStream *lzw) try {
  if (!lzw->z_file) return;
  lzw->first_or_failed = 1;  // the conversion begins with a silent clear
  int offset = 255 - lzw->clear_code;
  lzw->next_code = lzw->first_free;
  lzw->free_entry = kFirst;
  bool first_clear = true;
  // The pixels the codes stand for, so that the command is given no more
  // codes than the stream will read the expansion of: a few kilobytes of
  // codes may stand for gigabytes. Each table entry is one pixel longer
  // than the code before the one that defined it.
  std::vector<guint32> lengths(kMaxGifCodes, 1);
  int table_next = lzw->first_free, previous = -1;
  size_t pixels = 0, limit = lzw->result_limit ? lzw->result_limit : kDefaultLimit;
  for (;;) {
    int code = read_code(lzw);
    if (code == -1) break;
    bool last = false;
    if (code == lzw->clear_code) {
      reset_gif_side(lzw);
      table_next = lzw->first_free;
      previous = -1;
      if (!first_clear) {
        lzw->free_entry = kFirst;
        lzw->clear_pending = 1;
        output(lzw, kClear);
      }
      first_clear = false;
      do code = read_code(lzw);
      while (code == lzw->clear_code);
      if (code == -1) {
        code = lzw->end_code;
        last = true;
      }
    }
    if (code == lzw->end_code) break;
    lzw->next_code++;
    if (lzw->next_code >= lzw->max_code && lzw->max_code <= 4095) {
      lzw->max_code *= 2;
      lzw->cur_size++;
    }
    output(lzw, code < lzw->clear_code ? code : code + offset);
    if (lzw->free_entry < kMaxMaxCode) lzw->free_entry++;
    // A code past the table (corrupt data, which the command refuses)
    // counts as one pixel.
    guint32 length = code < lzw->clear_code ? 1
                     : code < table_next    ? lengths[size_t(code)]
                     : previous >= 0        ? lengths[size_t(previous)] + 1
                                            : 1;
    if (previous >= 0 && table_next < kMaxGifCodes)
      lengths[size_t(table_next++)] = lengths[size_t(previous)] + 1;
    previous = code;
    pixels += length;
    if (last || pixels >= limit) break;
  }
  output(lzw, -1);
  fclose(lzw->z_file);
  lzw->z_file = nullptr;
} catch (...) {
  vorla::caught(__func__);
}

guint8 *LZWStreamUncompress(LZWStream *lzw, int *size) try {
  *size = 0;
  if (lzw->first_or_failed) return nullptr;
  if (!lzw->ready && !run_command(lzw)) return nullptr;
  // An earlier call read and closed the expanded file, which stays on
  // disk until the stream goes.
  if (!lzw->result_file && !open_result(lzw)) return nullptr;
  struct stat st;
  if (fstat(fileno(lzw->result_file), &st) != 0 || st.st_size <= 0) {
    set_error(lzw, "LZWStream Error: zero-length data file.");
    return nullptr;
  }
  size_t limit = lzw->result_limit ? lzw->result_limit : kDefaultLimit;
  size_t want = size_t(st.st_size) < limit ? size_t(st.st_size) : limit;
  if (want > size_t(G_MAXINT)) want = size_t(G_MAXINT);
  auto *data = static_cast<guint8 *>(__wzl_malloc(want, __FILE__, __LINE__));
  size_t got = 0;
  while (got < want) {
    size_t n = fread(data + got, 1, want - got, lzw->result_file);
    if (n == 0) break;
    got += n;
  }
  fclose(lzw->result_file);
  lzw->result_file = nullptr;
  *size = int(got);
  return data;
} catch (...) {
  return vorla::caught(__func__, static_cast<guint8 *>(nullptr));
}

int LZWStreamFillBuffer(LZWStream *lzw, guint8 *data, int size) {
  if (lzw->first_or_failed || size <= 0) return 0;
  if (!lzw->ready && !run_command(lzw)) return 0;
  if (!lzw->result_file) return 0;
  return int(fread(data, 1, size_t(size), lzw->result_file));
}

int LZWStreamGetCodeSize(LZWStream *lzw) { return lzw->code_size; }

void LZWStreamDestroy(LZWStream *lzw) {
  if (!lzw) return;
  close_files(lzw);
  remove_files(lzw);
  if (lzw->temp_dir) g_rmdir(lzw->temp_dir);
  g_free(lzw->temp_dir);
  g_strfreev(lzw->argv);
  free(lzw->command);
  free(lzw);
}
