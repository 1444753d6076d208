#include "cookie-file.h"

#include <errno.h>
#include <fcntl.h>
#include <glib.h>
#include <string.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include "vorla-fd.h"

namespace vorlorb {

namespace {

constexpr const char kCookieName[] = "cookie";
constexpr mode_t kDirMode = 0700;
constexpr mode_t kFileMode = 0600;

// A cookie file is used only when it is a plain file of its user; its mode
// is brought back to owner-only when it was looser.
bool file_is_trusted(int fd, uid_t uid) {
  struct stat st;
  if (fstat(fd, &st) < 0 || !S_ISREG(st.st_mode) || st.st_uid != uid) return false;
  if ((st.st_mode & 07777) != kFileMode && fchmod(fd, kFileMode) < 0) return false;
  return true;
}

int open_cookie(int dirfd, const char *name, int flags, uid_t uid) {
  // O_NONBLOCK: a FIFO planted under the name must not hang the open.
  vorla::Fd fd(openat(dirfd, name, flags | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, kFileMode));
  if (fd.get() < 0) return -1;
  if (!file_is_trusted(fd.get(), uid)) {
    g_warning("cookie file %s is not a plain file of its own user; not used", name);
    errno = EPERM;
    return -1;
  }
  int fl = fcntl(fd.get(), F_GETFL);
  if (fl >= 0) fcntl(fd.get(), F_SETFL, fl & ~O_NONBLOCK);
  return fd.release();
}

// A name in the folder for a cookie being written, unique to this process
// and this write.
std::string temporary_name() {
  return std::string(kCookieName) + ".new-" + std::to_string(getpid()) + "-" +
         std::to_string(g_random_int());
}

}  // namespace

std::string cookie_dir_path(const char *tmp, const char *login) {
  return std::string(tmp ? tmp : "") + "/orbit-" + login;
}

std::string cookie_file_path(const char *tmp, const char *login) {
  return cookie_dir_path(tmp, login) + "/" + kCookieName;
}

std::string cookie_make() {
  unsigned char random[kCookieLength];
  size_t got = 0;
  while (got < sizeof random) {
    ssize_t n = getrandom(random + got, sizeof random - got, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return std::string();
    got += static_cast<size_t>(n);
  }
  std::string cookie(kCookieLength, '\0');
  for (size_t i = 0; i < kCookieLength; ++i)
    cookie[i] = static_cast<char>(kCookieFirstChar + random[i] % kCookieCharCount);
  return cookie;
}

int cookie_dir_open(const std::string &dir, uid_t uid) {
  const int flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
  int raw = open(dir.c_str(), flags);
  if (raw < 0 && errno == ENOENT) {
    if (mkdir(dir.c_str(), kDirMode) < 0 && errno != EEXIST) {
      int saved = errno;
      g_warning("cannot create the cookie folder %s: %s", dir.c_str(), g_strerror(saved));
      errno = saved;
      return -1;
    }
    raw = open(dir.c_str(), flags);
  }
  if (raw < 0) {
    int saved = errno;
    g_warning("cannot open the cookie folder %s: %s", dir.c_str(), g_strerror(saved));
    errno = saved;
    return -1;
  }
  vorla::Fd fd(raw);
  struct stat st;
  if (fstat(fd.get(), &st) < 0 || !S_ISDIR(st.st_mode) || st.st_uid != uid) {
    g_warning("cookie folder %s does not belong to its user; refused", dir.c_str());
    errno = EPERM;
    return -1;
  }
  if ((st.st_mode & 07777) != kDirMode && fchmod(fd.get(), kDirMode) < 0) {
    int saved = errno;
    g_warning("cannot restrict the cookie folder %s: %s", dir.c_str(), g_strerror(saved));
    errno = saved;
    return -1;
  }
  return fd.release();
}

bool cookie_file_write(int dirfd, uid_t uid, const std::string &cookie) {
  // A file in place that is not the user's own is left untouched.
  {
    vorla::Fd old(open_cookie(dirfd, kCookieName, O_RDONLY, uid));
    if (old.get() < 0 && errno != ENOENT) return false;
  }
  // Written whole under a name of this process, then renamed over the
  // file: a write that fails midway leaves the old cookie as it was.
  std::string tmp = temporary_name();
  vorla::Fd fd(open_cookie(dirfd, tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL, uid));
  if (fd.get() < 0) return false;
  bool replaced = vorla::write_all(fd.get(), cookie.data(), cookie.size()) &&
                  renameat(dirfd, tmp.c_str(), dirfd, kCookieName) == 0;
  if (!replaced) unlinkat(dirfd, tmp.c_str(), 0);
  return replaced;
}

std::optional<std::string> cookie_file_read(int dirfd, uid_t uid) {
  vorla::Fd fd(open_cookie(dirfd, kCookieName, O_RDONLY, uid));
  if (fd.get() < 0) return std::nullopt;
  char buf[kCookieLength];
  size_t got = 0;
  while (got < sizeof buf) {
    ssize_t n = read(fd.get(), buf + got, sizeof buf - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  return std::string(buf, strnlen(buf, got));
}

std::optional<std::string> cookie_file_create_or_read(int dirfd, uid_t uid) {
  std::string cookie = cookie_make();
  if (!cookie.empty()) {
    // Written whole under a name of this process, then linked to the final
    // name: the link fails when another process made the file first.
    std::string tmp = temporary_name();
    vorla::Fd fd(open_cookie(dirfd, tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL, uid));
    if (fd.get() >= 0) {
      bool written = vorla::write_all(fd.get(), cookie.data(), cookie.size());
      bool linked = written && linkat(dirfd, tmp.c_str(), dirfd, kCookieName, 0) == 0;
      unlinkat(dirfd, tmp.c_str(), 0);
      if (linked) return cookie;
    }
  }
  return cookie_file_read(dirfd, uid);
}

}  // namespace vorlorb
