// The user's home folder, as the core library's per-user files find it.
#ifndef VORLA_HOME_FOLDER_H
#define VORLA_HOME_FOLDER_H

#include <string>

namespace vorla {

// HOME when it is set and not empty; otherwise the home of the password
// entry of the real user, read afresh (GLib's own answer follows HOME and
// is kept from its first call, so an empty HOME would stay empty and make
// every per-user path relative to the current folder). GLib's answer when
// there is no such entry.
std::string home_folder();

// Makes the per-user folder dir (mode 0700) inside its own folder, which
// must exist already: a home that does not exist is the user's to make,
// not the library's. 0 when dir is a folder afterwards, else the reason
// it is not (ENOTDIR for a file in its place).
int make_user_folder(const char *dir);

}  // namespace vorla

#endif
