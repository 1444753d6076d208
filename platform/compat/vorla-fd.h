// A file descriptor that is closed when its scope ends, and the reading of
// a regular file that never waits on what may stand in its place.
#ifndef VORLA_FD_H
#define VORLA_FD_H

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <string>

namespace vorla {

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) close(fd_);
  }
  Fd(const Fd &) = delete;
  Fd &operator=(const Fd &) = delete;
  int get() const { return fd_; }
  // Hands the descriptor over: it is no longer closed here.
  int release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_;
};

// Holds each of the standard descriptors 0, 1 and 2 that is closed with the
// null device, so that no file, pipe or socket opened later (the X
// connection, say) takes its number and receives what the process prints,
// or is read as its input. The null device is opened the other way round,
// so that using the stream still fails as on a closed one (a result printed
// to a closed output is still reported lost).
inline void keep_standard_descriptors_open() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    int opened = open("/dev/null", (fd == 0 ? O_WRONLY : O_RDONLY) | O_NOCTTY);
    if (opened >= 0 && opened != fd) close(opened);  // fd was taken meanwhile
  }
}

// Opens path for reading, without blocking, so that a FIFO or a device in
// a file's place never hangs the caller, and keeps it only when what was
// opened is a regular file: the descriptor, or -1.
inline int open_regular_file(const char *path) {
  Fd fd(open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  struct stat st;
  if (fd.get() < 0 || fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  return fd.release();
}

// Writes all length bytes of data to fd, going on after a write that a
// signal interrupted or cut short; false, with errno set, when a write
// fails.
inline bool write_all(int fd, const char *data, size_t length) {
  while (length > 0) {
    ssize_t n = write(fd, data, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    length -= size_t(n);
  }
  return true;
}

// Appends to out what fd holds, up to max bytes, going on after
// interruptions; false on a read error (out then holds what came before).
inline bool read_up_to(int fd, size_t max, std::string *out) {
  char chunk[4096];
  for (size_t got = 0; got < max;) {
    size_t want = max - got < sizeof chunk ? max - got : sizeof chunk;
    ssize_t n = read(fd, chunk, want);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    out->append(chunk, size_t(n));
    got += size_t(n);
  }
  return true;
}

// Reads the regular file at path, up to max bytes, into *text, opening it
// as open_regular_file does. False when it cannot be read, with *err the
// failure's errno, or 0 when what stands at path is no regular file.
inline bool read_regular_file(const char *path, size_t max, std::string *text, int *err) {
  errno = 0;
  Fd fd(open_regular_file(path));
  if (fd.get() >= 0 && read_up_to(fd.get(), max, text)) return true;
  *err = errno;
  return false;
}

}  // namespace vorla

#endif
