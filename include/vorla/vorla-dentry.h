/* Desktop entries: the description of a launchable item (its name,
 * comment, command, icon and the like) in the "[Desktop Entry]" group of
 * a desktop file. */
#ifndef VORLA_DENTRY_H
#define VORLA_DENTRY_H

#include <glib.h>
#include "vorla-export.h"

VORLA_BEGIN_DECLS

/* Every string is owned by the record, NULL when absent. */
typedef struct _VorlaDesktopEntry {
  char *name;      /* "Name", in the user's language when the file has it */
  char *comment;   /* "Comment", likewise */
  int exec_length; /* words in exec */
  char **exec;     /* "Exec" split into words (vorla_config_make_vector);
                      NULL-terminated */
  char *tryexec;   /* "TryExec" */
  char *icon;      /* "Icon": an installed image's full path when the file
                      names one by a relative name */
  char *docpath;   /* "DocPath" */
  int terminal;    /* "Terminal": run in a terminal */
  char *type;      /* "Type": "Application", "Directory", ... */
  char *location;  /* the file the entry was loaded from and is saved to */
  char *geometry;  /* "Geometry" */
} VorlaDesktopEntry;

/* The entry of the desktop file, or NULL when the file cannot be read or
 * has no "[Desktop Entry]" group. Free it with vorla_desktop_entry_free. */
VORLA_EXPORT VorlaDesktopEntry *vorla_desktop_entry_load(const char *file);
/* Writes the entry to its location. The file's other keys, groups and
 * comments are kept; each key the record leaves NULL is removed. TRUE
 * when the file was written. */
VORLA_EXPORT gboolean vorla_desktop_entry_save(VorlaDesktopEntry *dentry);
/* Frees the record and everything it holds; NULL does nothing. */
VORLA_EXPORT void vorla_desktop_entry_free(VorlaDesktopEntry *dentry);

VORLA_END_DECLS

#endif
