/* The arrangement of a multiple-document interface in the configuration
 * store: its mode, its children as each describes itself, and which views
 * of them stood in which windows, where and how large. Restoring makes the
 * children again through a function of the application. */
#ifndef VORLA_MDI_SESSION_H
#define VORLA_MDI_SESSION_H

#include <gtk/gtk.h>
#include "vorla-export.h"
#include "vorla-mdi.h"

VORLA_BEGIN_DECLS

/* A new child from the description its get_config_string gave, or NULL.
 * The string belongs to the caller. */
typedef VorlaMDIChild *(*VorlaMDIChildCreator)(const gchar *config);

/* Writes the state under the section ("/File/Section"), which is emptied
 * first; the caller syncs the store. */
VORLA_EXPORT void vorla_mdi_save_state(VorlaMDI *mdi, const gchar *section);
/* FALSE, changing nothing, when the section holds no saved state. */
VORLA_EXPORT gboolean vorla_mdi_restore_state(VorlaMDI *mdi, const gchar *section,
                                              VorlaMDIChildCreator create_child_func);

VORLA_END_DECLS

#endif
