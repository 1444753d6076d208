/* Window-manager hints: the _WIN_* properties and client messages that tell
 * a window manager how to treat a window, and the root-window properties in
 * which the manager describes its workspaces and clients.
 *
 * Functions that take a window take the GtkWidget of a realized top-level
 * window. X errors caused by windows that vanished are not reported. */
#ifndef VORLA_WINHINTS_H
#define VORLA_WINHINTS_H

#include <gtk/gtk.h>
#include "vorla-export.h"

VORLA_BEGIN_DECLS

typedef enum {
  WIN_LAYER_DESKTOP = 0,
  WIN_LAYER_BELOW = 2,
  WIN_LAYER_NORMAL = 4,
  WIN_LAYER_ONTOP = 6,
  WIN_LAYER_DOCK = 8,
  WIN_LAYER_ABOVE_DOCK = 10
} VorlaWinLayer;

typedef enum {
  WIN_STATE_STICKY = 1 << 0,
  WIN_STATE_MINIMIZED = 1 << 1,
  WIN_STATE_MAXIMIZED_VERT = 1 << 2,
  WIN_STATE_MAXIMIZED_HORIZ = 1 << 3,
  WIN_STATE_HIDDEN = 1 << 4,
  WIN_STATE_SHADED = 1 << 5,
  WIN_STATE_HID_WORKSPACE = 1 << 6,
  WIN_STATE_HID_TRANSIENT = 1 << 7,
  WIN_STATE_FIXED_POSITION = 1 << 8,
  WIN_STATE_ARRANGE_IGNORE = 1 << 9
} VorlaWinState;

typedef enum {
  WIN_HINTS_SKIP_FOCUS = 1 << 0,
  WIN_HINTS_SKIP_WINLIST = 1 << 1,
  WIN_HINTS_SKIP_TASKBAR = 1 << 2,
  WIN_HINTS_GROUP_TRANSIENT = 1 << 3,
  WIN_HINTS_FOCUS_ON_CLICK = 1 << 4,
  WIN_HINTS_DO_NOT_COVER = 1 << 5
} VorlaWinHints;

typedef enum {
  WIN_APP_STATE_NONE,
  WIN_APP_STATE_ACTIVE1,
  WIN_APP_STATE_ACTIVE2,
  WIN_APP_STATE_ERROR1,
  WIN_APP_STATE_ERROR2,
  WIN_APP_STATE_FATAL_ERROR1,
  WIN_APP_STATE_FATAL_ERROR2,
  WIN_APP_STATE_IDLE1,
  WIN_APP_STATE_IDLE2,
  WIN_APP_STATE_WAITING1,
  WIN_APP_STATE_WAITING2,
  WIN_APP_STATE_WORKING1,
  WIN_APP_STATE_WORKING2,
  WIN_APP_STATE_NEED_USER_INPUT1,
  WIN_APP_STATE_NEED_USER_INPUT2,
  WIN_APP_STATE_STRUGGLING1,
  WIN_APP_STATE_STRUGGLING2,
  WIN_APP_STATE_DISK_TRAFFIC1,
  WIN_APP_STATE_DISK_TRAFFIC2,
  WIN_APP_STATE_NETWORK_TRAFFIC1,
  WIN_APP_STATE_NETWORK_TRAFFIC2,
  WIN_APP_STATE_OVERLOADED1,
  WIN_APP_STATE_OVERLOADED2,
  WIN_APP_STATE_PERCENT000_1,
  WIN_APP_STATE_PERCENT000_2,
  WIN_APP_STATE_PERCENT010_1,
  WIN_APP_STATE_PERCENT010_2,
  WIN_APP_STATE_PERCENT020_1,
  WIN_APP_STATE_PERCENT020_2,
  WIN_APP_STATE_PERCENT030_1,
  WIN_APP_STATE_PERCENT030_2,
  WIN_APP_STATE_PERCENT040_1,
  WIN_APP_STATE_PERCENT040_2,
  WIN_APP_STATE_PERCENT050_1,
  WIN_APP_STATE_PERCENT050_2,
  WIN_APP_STATE_PERCENT060_1,
  WIN_APP_STATE_PERCENT060_2,
  WIN_APP_STATE_PERCENT070_1,
  WIN_APP_STATE_PERCENT070_2,
  WIN_APP_STATE_PERCENT080_1,
  WIN_APP_STATE_PERCENT080_2,
  WIN_APP_STATE_PERCENT090_1,
  WIN_APP_STATE_PERCENT090_2,
  WIN_APP_STATE_PERCENT100_1,
  WIN_APP_STATE_PERCENT100_2
} VorlaWinAppState;

/* Interns the hint atoms; library start-up calls it once GDK is open. */
VORLA_EXPORT void vorla_win_hints_init(void);

/* On a mapped window the layer, state and hints are asked of the window
 * manager with a client message; on a window not yet mapped they are
 * written as properties for the manager to read when it maps the window. */
VORLA_EXPORT void vorla_win_hints_set_layer(GtkWidget *window, VorlaWinLayer layer);
VORLA_EXPORT VorlaWinLayer vorla_win_hints_get_layer(GtkWidget *window);
VORLA_EXPORT void vorla_win_hints_set_state(GtkWidget *window, VorlaWinState state);
VORLA_EXPORT VorlaWinState vorla_win_hints_get_state(GtkWidget *window);
VORLA_EXPORT void vorla_win_hints_set_hints(GtkWidget *window, VorlaWinHints skip);
VORLA_EXPORT VorlaWinHints vorla_win_hints_get_hints(GtkWidget *window);
VORLA_EXPORT void vorla_win_hints_set_workspace(GtkWidget *window, gint workspace);
VORLA_EXPORT gint vorla_win_hints_get_workspace(GtkWidget *window);
VORLA_EXPORT void vorla_win_hints_set_current_workspace(gint workspace);
VORLA_EXPORT gint vorla_win_hints_get_current_workspace(void);
/* The workspace names as new strings in a list the caller frees (each
 * string with g_free, the list with g_list_free); NULL when unknown. */
VORLA_EXPORT GList *vorla_win_hints_get_workspace_names(void);
VORLA_EXPORT gint vorla_win_hints_get_workspace_count(void);
VORLA_EXPORT void vorla_win_hints_set_expanded_size(GtkWidget *window, gint x, gint y, gint width,
                                                    gint height);
VORLA_EXPORT gboolean vorla_win_hints_get_expanded_size(GtkWidget *window, gint *x, gint *y,
                                                        gint *width, gint *height);
VORLA_EXPORT void vorla_win_hints_set_moving(GtkWidget *window, gboolean moving);
VORLA_EXPORT void vorla_win_hints_set_app_state(GtkWidget *window, VorlaWinAppState state);
VORLA_EXPORT VorlaWinAppState vorla_win_hints_get_app_state(GtkWidget *window);
/* TRUE when a window manager that keeps these hints is running. */
VORLA_EXPORT gboolean vorla_win_hints_wm_exists(void);
/* The managed clients' X window ids (GUINT_TO_POINTER); caller frees the
 * list with g_list_free. */
VORLA_EXPORT GList *vorla_win_hints_get_client_window_ids(void);

VORLA_END_DECLS

#endif
