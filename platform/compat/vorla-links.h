// Which symbolic links a program may follow to write a file where they
// lead. A folder that every user may write and that keeps their files
// apart (the sticky bit, as on /tmp) lets any user put a link in it under
// a name another user's program is about to write: followed, such a link
// has the program replace any file of its own user. Like the system's
// protected links, a link there is followed only when it belongs to the
// user who follows it or to the folder's owner.
#ifndef VORLA_LINKS_H
#define VORLA_LINKS_H

#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace vorla {

// Whether the link at path, whose own status (lstat) is link, may be
// followed.
inline bool link_may_be_followed(const std::string &path, const struct stat &link) {
  const size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string(".")
                             : slash == 0               ? "/"
                                                        : path.substr(0, slash);
  struct stat st;
  if (stat(folder.c_str(), &st) != 0) return false;
  const bool shared = (st.st_mode & S_ISVTX) && (st.st_mode & S_IWOTH);
  return !shared || link.st_uid == geteuid() || link.st_uid == st.st_uid;
}

// The file that path names at the end of its symbolic links (path itself
// when it is no link, or names nothing yet): a file a dotfile manager made
// a link is replaced where the link points, so that the link stays. A link
// that may not be followed ends the walk with false, errno EACCES in *err
// and the link in *planted; other failures give false with *err set.
inline bool resolve_links(const std::string &path, std::string *target, int *err,
                          std::string *planted) {
  std::string p = path;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st;
    if (lstat(p.c_str(), &st) != 0) {
      if (errno != ENOENT) {
        *err = errno;
        return false;
      }
      break;
    }
    if (!S_ISLNK(st.st_mode)) break;
    if (!link_may_be_followed(p, st)) {
      *err = EACCES;
      *planted = p;
      return false;
    }
    std::vector<char> buf(static_cast<size_t>(st.st_size > 0 ? st.st_size : 255) + 1);
    ssize_t n = readlink(p.c_str(), buf.data(), buf.size());
    if (n < 0 || static_cast<size_t>(n) >= buf.size()) {
      *err = n < 0 ? errno : ENAMETOOLONG;
      return false;
    }
    std::string link(buf.data(), static_cast<size_t>(n));
    p = link[0] == '/' ? link : p.substr(0, p.rfind('/') + 1) + link;
    if (hops == 39) {
      *err = ELOOP;
      return false;
    }
  }
  *target = std::move(p);
  return true;
}

// Whether writing at path would follow a link that may not be followed on
// the way; that link is then in *planted.
inline bool leads_through_planted_link(const std::string &path, std::string *planted) {
  std::string end;
  int err = 0;
  planted->clear();
  return !resolve_links(path, &end, &err, planted) && !planted->empty();
}

}  // namespace vorla

#endif
