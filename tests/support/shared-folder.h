// A folder that every user may write and that keeps their files apart
// (the sticky bit, as on /tmp), and links in it that belong to a given
// user: what a program meets when another user put a link under the name
// of a file it is about to write. Giving files to another user needs the
// privilege to do so; without it the helpers fail and the tests skip.
#ifndef VORLA_TEST_SHARED_FOLDER_H
#define VORLA_TEST_SHARED_FOLDER_H

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace vorla_test {

// A user other than the one running the tests.
constexpr uid_t kOtherUser = 65534;

// Makes folder a shared folder of owner, or gives an existing one to owner.
inline bool make_shared_folder(const std::string &folder, uid_t owner) {
  struct stat st;
  if (stat(folder.c_str(), &st) != 0 && mkdir(folder.c_str(), 0700) != 0) return false;
  return chmod(folder.c_str(), 01777) == 0 && chown(folder.c_str(), owner, gid_t(-1)) == 0;
}

// Puts a link to target at link, belonging to owner.
inline bool plant_link(const std::string &target, const std::string &link, uid_t owner) {
  return symlink(target.c_str(), link.c_str()) == 0 && lchown(link.c_str(), owner, gid_t(-1)) == 0;
}

// The links a writer meets there: another user's, which it must not
// follow; its own user's and the folder owner's, which it follows.
struct SharedLink {
  const char *name;
  uid_t link_owner, folder_owner;
  bool followed;
};
inline std::vector<SharedLink> shared_links() {
  return {{"planted", kOtherUser, geteuid(), false},
          {"mine", geteuid(), geteuid(), true},
          {"folder-owners", kOtherUser, kOtherUser, true}};
}

}  // namespace vorla_test

#endif
