/* The user's choices about the look and behaviour of vorlaui applications.
 *
 * One process-wide record is loaded from the configuration store at library
 * start-up and read through the getters below. Any record can be loaded and
 * saved with the _custom functions, so a preferences editor can work on a
 * copy. */
#ifndef VORLA_PREFERENCES_H
#define VORLA_PREFERENCES_H

#include <gtk/gtk.h>
#include "vorla-export.h"

/* Holds the settings as plain data and gives two ways to reach them. The getters and setters take
   no record argument, so they concern the one process-wide record, while the two _custom functions
   work on whichever record the caller passes. An editor that works on a copy therefore reads and
   writes the struct's fields directly, since no setter here can be pointed at that copy. */
VORLA_BEGIN_DECLS

/* The modes of the multiple-document interface. */
typedef enum {
  /* The three modes run from 0 to 2, but VORLA_MDI_DEFAULT_MODE lies outside that run. Code that
     switches on a mode needs a branch for it, and a three-entry table must not be indexed with it. */
  VORLA_MDI_NOTEBOOK = 0,
  VORLA_MDI_TOPLEVEL = 1,
  VORLA_MDI_MODAL = 2,
  VORLA_MDI_DEFAULT_MODE = 42
} VorlaMDIMode;

/* All fields are plain values with no pointers, so a struct assignment gives a full, independent
   copy with nothing to free. */
typedef struct {
  GtkButtonBoxStyle button_layout;
  /* One bit each; unsigned, so a set bit reads back as 1. */
  unsigned int property_box_button_ok : 1;
  /* A one-bit field keeps only the lowest bit of what is assigned: 1 stays 1, but 2 or 4 is stored
     as 0. Reduce a flag test to 0 or 1, for example with != 0, before storing it. */
  unsigned int property_box_button_apply : 1;
  unsigned int property_box_button_close : 1;
  unsigned int property_box_button_help : 1;
  unsigned int statusbar_not_dialog : 1;
  unsigned int statusbar_is_interactive : 1;
  unsigned int statusbar_meter_on_right : 1;
  unsigned int menubar_detachable : 1;
  unsigned int menubar_relief : 1;
  unsigned int toolbar_detachable : 1;
  unsigned int toolbar_relief : 1;
  unsigned int toolbar_relief_btn : 1;
  unsigned int toolbar_lines : 1;
  unsigned int toolbar_labels : 1;
  unsigned int dialog_centered : 1;
  unsigned int menus_have_tearoff : 1;
  unsigned int menus_have_icons : 1;
  unsigned int disable_imlib_cache : 1;
  GtkWindowType dialog_type;
  /* A separate field from dialog_centered; the record itself does not keep the two in agreement. */
  GtkWindowPosition dialog_position;
  VorlaMDIMode mdi_mode;
  GtkPositionType mdi_tab_pos;
} VorlaPreferences;

VORLA_EXPORT void vorla_preferences_load(void);
VORLA_EXPORT void vorla_preferences_save(void);
/* The caller provides the record. Nothing is returned, so a caller cannot learn from the call
   whether loading succeeded. */
VORLA_EXPORT void vorla_preferences_load_custom(VorlaPreferences *settings);
VORLA_EXPORT void vorla_preferences_save_custom(VorlaPreferences *settings);

/* The getters return values, not pointers into the record, so a result kept by the caller does not
   follow later changes. */
VORLA_EXPORT GtkButtonBoxStyle vorla_preferences_get_button_layout(void);
VORLA_EXPORT void vorla_preferences_set_button_layout(GtkButtonBoxStyle style);
VORLA_EXPORT gboolean vorla_preferences_get_statusbar_dialog(void);
VORLA_EXPORT void vorla_preferences_set_statusbar_dialog(gboolean statusbar);
VORLA_EXPORT gboolean vorla_preferences_get_statusbar_interactive(void);
VORLA_EXPORT void vorla_preferences_set_statusbar_interactive(gboolean b);
VORLA_EXPORT gboolean vorla_preferences_get_statusbar_meter_on_right(void);
VORLA_EXPORT void vorla_preferences_set_statusbar_meter_on_right(gboolean status_meter_on_right);
VORLA_EXPORT gboolean vorla_preferences_get_menubar_detachable(void);
VORLA_EXPORT void vorla_preferences_set_menubar_detachable(gboolean b);
VORLA_EXPORT gboolean vorla_preferences_get_menubar_relief(void);
VORLA_EXPORT void vorla_preferences_set_menubar_relief(gboolean b);
VORLA_EXPORT gboolean vorla_preferences_get_toolbar_detachable(void);
VORLA_EXPORT void vorla_preferences_set_toolbar_detachable(gboolean b);
VORLA_EXPORT gboolean vorla_preferences_get_toolbar_relief(void);
VORLA_EXPORT void vorla_preferences_set_toolbar_relief(gboolean b);
VORLA_EXPORT gboolean vorla_preferences_get_toolbar_relief_btn(void);
VORLA_EXPORT void vorla_preferences_set_toolbar_relief_btn(gboolean b);
VORLA_EXPORT gboolean vorla_preferences_get_toolbar_lines(void);
VORLA_EXPORT void vorla_preferences_set_toolbar_lines(gboolean b);
VORLA_EXPORT gboolean vorla_preferences_get_toolbar_labels(void);
VORLA_EXPORT void vorla_preferences_set_toolbar_labels(gboolean b);
VORLA_EXPORT gboolean vorla_preferences_get_dialog_centered(void);
VORLA_EXPORT void vorla_preferences_set_dialog_centered(gboolean b);
VORLA_EXPORT GtkWindowType vorla_preferences_get_dialog_type(void);
VORLA_EXPORT void vorla_preferences_set_dialog_type(GtkWindowType t);
VORLA_EXPORT GtkWindowPosition vorla_preferences_get_dialog_position(void);
VORLA_EXPORT void vorla_preferences_set_dialog_position(GtkWindowPosition p);
VORLA_EXPORT VorlaMDIMode vorla_preferences_get_mdi_mode(void);
VORLA_EXPORT void vorla_preferences_set_mdi_mode(VorlaMDIMode m);
VORLA_EXPORT GtkPositionType vorla_preferences_get_mdi_tab_pos(void);
VORLA_EXPORT void vorla_preferences_set_mdi_tab_pos(GtkPositionType p);
/* The getter's name lacks the "button" that its setter and the field property_box_button_apply
   have. The OK, Close and Help bits have no accessors here and are reached only through a record. */
VORLA_EXPORT gboolean vorla_preferences_get_property_box_apply(void);
VORLA_EXPORT void vorla_preferences_set_property_box_button_apply(gboolean b);
VORLA_EXPORT gboolean vorla_preferences_get_menus_have_tearoff(void);
VORLA_EXPORT void vorla_preferences_set_menus_have_tearoff(gboolean b);
VORLA_EXPORT gboolean vorla_preferences_get_menus_have_icons(void);
VORLA_EXPORT void vorla_preferences_set_menus_have_icons(gboolean b);
VORLA_EXPORT gboolean vorla_preferences_get_disable_imlib_cache(void);
VORLA_EXPORT void vorla_preferences_set_disable_imlib_cache(gboolean b);

VORLA_END_DECLS

#endif
