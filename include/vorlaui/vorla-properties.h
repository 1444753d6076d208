/* Property objects: one page of settings described once, as a record of
 * callbacks, over the data it edits. The library runs each step (apply,
 * update, load, save, and a temporary copy of the data that the page edits
 * until it is saved back or discarded) over a list of pages at once.
 * Registering an object adds its page to a VorlaPropertyBox.
 *
 * Two ready-made entries build common controls of a page: the font entry
 * (the X font name typed or chosen in GTK's font dialog), which adds a
 * sub-object keeping its own temporary font, and the colour entry (a grid
 * of colour pickers), which writes straight into the caller's colours.
 * Texts are translated in the application's own catalogue. */
#ifndef VORLA_PROPERTIES_H
#define VORLA_PROPERTIES_H

#include <gtk/gtk.h>
#include "vorla-export.h"
#include "vorla-propertybox.h"

VORLA_BEGIN_DECLS

typedef struct _VorlaPropertyObject VorlaPropertyObject;

/* Registered as GTK_TYPE_VORLA_PROPERTY_ACTION. */
typedef enum {
  VORLA_PROPERTY_ACTION_APPLY = 1,
  VORLA_PROPERTY_ACTION_UPDATE,
  VORLA_PROPERTY_ACTION_LOAD,
  VORLA_PROPERTY_ACTION_SAVE,
  VORLA_PROPERTY_ACTION_LOAD_TEMP,
  VORLA_PROPERTY_ACTION_SAVE_TEMP,
  VORLA_PROPERTY_ACTION_DISCARD_TEMP,
  VORLA_PROPERTY_ACTION_CHANGED
} VorlaPropertyAction;

/* Filled in by the application and copied whole into each object. Every
 * callback takes the object and may be NULL. */
typedef struct _VorlaPropertyDescriptor {
  gint size;          /* bytes of the property data */
  const gchar *label; /* the page's tab, translated at registration */
  GtkWidget *(*init_func)(VorlaPropertyObject *object); /* builds the page */
  void (*apply_func)(VorlaPropertyObject *object);
  void (*update_func)(VorlaPropertyObject *object);
  void (*load_func)(VorlaPropertyObject *object);
  void (*save_func)(VorlaPropertyObject *object);
  /* Runs after the temporary copy is made. */
  void (*load_temp_func)(VorlaPropertyObject *object);
  /* Runs before the copy back; FALSE: it saved the values itself and the
   * bytes are not copied back. */
  gboolean (*save_temp_func)(VorlaPropertyObject *object);
  /* Runs before the temporary copy is freed. */
  void (*discard_temp_func)(VorlaPropertyObject *object);
  void (*changed_func)(VorlaPropertyObject *object);
  gpointer user_data; /* copied with the rest; the library does not read it */
} VorlaPropertyDescriptor;

/* A plain record, not a GTK object; the library never frees it. */
struct _VorlaPropertyObject {
  GtkWidget *label;                    /* the tab; made at registration unless set */
  VorlaPropertyDescriptor *descriptor; /* the object's own copy; owned */
  gpointer prop_data;                  /* the data edited */
  gpointer temp_data;                  /* its temporary copy, or NULL; owned */
  VorlaPropertyObject *parent;         /* a sub-object's page, or NULL */
  GList *subobjects;                   /* added by font entries, in order */
};

/* A new object over prop_data (NULL: a zero-filled block of the
 * descriptor's size); its load action runs at once. */
VORLA_EXPORT VorlaPropertyObject *vorla_property_object_new(VorlaPropertyDescriptor *descriptor,
                                                            gpointer prop_data);
/* Builds the object's page and appends it, with its tab, to the box. */
VORLA_EXPORT void vorla_property_object_register(VorlaPropertyBox *property_box,
                                                 VorlaPropertyObject *object);
/* Runs the action on each object of the list and then its sub-objects. */
VORLA_EXPORT void vorla_property_object_list_walk(GList *property_objects,
                                                  VorlaPropertyAction action);
VORLA_EXPORT void vorla_property_object_apply(VorlaPropertyObject *object);
VORLA_EXPORT void vorla_property_object_update(VorlaPropertyObject *object);
VORLA_EXPORT void vorla_property_object_load(VorlaPropertyObject *object);
/* Also syncs the configuration store. */
VORLA_EXPORT void vorla_property_object_save(VorlaPropertyObject *object);
/* Discards the temporary copy there is, then makes a new one. */
VORLA_EXPORT void vorla_property_object_load_temp(VorlaPropertyObject *object);
/* The copy stays. */
VORLA_EXPORT void vorla_property_object_save_temp(VorlaPropertyObject *object);
VORLA_EXPORT void vorla_property_object_discard_temp(VorlaPropertyObject *object);
VORLA_EXPORT void vorla_property_object_changed(VorlaPropertyObject *object);

/* A table with an entry for an X font name and a "Select" button that
 * opens GTK's font dialog titled label. The values *font_name_ptr and
 * *font_ptr (either may be NULL; the pointers may not) are what the page
 * edits: save-temp stores the edited font and name there. */
VORLA_EXPORT GtkWidget *vorla_property_entry_font(VorlaPropertyObject *object, const gchar *label,
                                                  gchar **font_name_ptr, GdkFont **font_ptr);
/* A frame titled label with a grid of num_colors colour pickers in
 * columns (at least 1) columns, each with its label below; positions (or
 * NULL: in order) place colour i at position positions[i]. A colour the
 * user confirms is written into colors[i] at once. */
VORLA_EXPORT GtkWidget *vorla_property_entry_colors(VorlaPropertyObject *object, const gchar *label,
                                                    gint num_colors, gint columns, gint *positions,
                                                    GdkColor *colors, const gchar **texts);

VORLA_END_DECLS

#endif
