// The per-user cookie file: where it lives, how a new cookie is made, and
// how the file is read and written without trusting the shared temporary
// folder it sits in.
//
// The folder TMP/orbit-<login> is created by its user with mode 0700; one
// that is a symbolic link, not a folder, or owned by someone else is refused,
// and the file inside is opened relative to the opened folder, never through
// a symbolic link, and only when its user owns it. A new cookie is written
// under a temporary name and linked into place, so a reader never sees a
// partly written one.
#ifndef VORLORBGTK_COOKIE_FILE_H
#define VORLORBGTK_COOKIE_FILE_H

#include <sys/types.h>

#include <optional>
#include <string>

namespace vorlorb {

// A cookie made here has this many characters, each from '!' to '}'.
constexpr size_t kCookieLength = 63;
constexpr int kCookieFirstChar = 33;
constexpr int kCookieCharCount = 93;

// "<tmp>/orbit-<login>" and that folder's "cookie"; a null tmp (TMP unset)
// gives a folder at the root of the file system.
std::string cookie_dir_path(const char *tmp, const char *login);
std::string cookie_file_path(const char *tmp, const char *login);

// A new cookie from the system's secure random source; empty when that
// source fails.
std::string cookie_make();

// The cookie folder, opened (and created when missing) for the given user,
// or -1 with errno set and a warning logged. The caller closes it.
int cookie_dir_open(const std::string &dir, uid_t uid);

// Replaces the file with one holding the cookie. False when the file cannot be
// opened safely or the new one written whole; the old cookie then stays.
bool cookie_file_write(int dirfd, uid_t uid, const std::string &cookie);

// The existing cookie, at most kCookieLength bytes ended at the first NUL;
// nothing when the file is missing, unsafe or unreadable.
std::optional<std::string> cookie_file_read(int dirfd, uid_t uid);

// Makes the file with a new cookie unless it exists. The cookie in the file
// afterwards: the new one, or the one another process made first; nothing
// when neither could be had.
std::optional<std::string> cookie_file_create_or_read(int dirfd, uid_t uid);

}  // namespace vorlorb

#endif
