// Which symbolic links a program may follow to write a file where they
// lead. A folder that every user may write and that keeps their files
// apart (the sticky bit, as on /tmp) lets any user put a link in it under
// a name another user's program is about to write: followed, such a link
// has the program replace any file of its own user. Like the system's
// protected links, a link there is followed only when it belongs to the
// user who follows it or to the folder's owner.
#ifndef VORLA_LINKS_H
#define VORLA_LINKS_H

#include <sys/stat.h>
#include <unistd.h>

#include <string>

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

}  // namespace vorla

#endif
