// Where this installation of the libraries lies. The data and catalogue
// folders are found from the folder the core library was loaded from, as
// the pkg-config files find the headers, so that an installation made with
// cmake --install --prefix DIR, or moved, keeps its stock icons, message
// box icons and translations.
#ifndef VORLA_INSTALL_LOCATION_H
#define VORLA_INSTALL_LOCATION_H

#include <string>

namespace vorla {

// The folder at relative (a path from the installation's library folder,
// fixed when the library is built) seen from the folder this library was
// loaded from, when that folder exists; otherwise fallback, the folder the
// build was configured to install to (a library run from its build tree
// has no installation around it).
std::string installed_folder(const char *relative, const char *fallback);

}  // namespace vorla

#endif
